#pragma once

#include <QLabel>
#include <QPointer>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeyDownEvent.h"
#include "platform/ui/SkinnableContainer.h"
#include "platform/ui/SpinnerList.h"
#include "platform/ui/View.h"

class CustomPopComponent;

namespace platform::ui {
class BusyIndicator;
}

// What the branch and cheque-data screens share: their framed form centred on the longer side of
// the screen in landscape, the back key while they are the active screen, the sign-out (by the back
// key, and after a long idle stretch through the application's UserSession), and the wait for a
// remote call: the control that started it disabled, the busy indicator turning beside it and the
// status line saying what is awaited, all inside the form where the user is looking.
//
// A screen builds its form inside form(), connects activated to its own init, which starts with
// TrunelFormView::init(), and says in backKey() what the back key does.
class TrunelFormView : public platform::ui::View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrunelFormView)

public:
    static constexpr double formHeight = 520; // layout units
    // The least a finger can hit: 48 dp, which is 96 units of the 320-dpi authoring density.
    static constexpr double tapSize = 96;
    static constexpr double fieldFont = 24;
    static constexpr double captionFont = 20;
    static constexpr double captionHeight = 26;

    ~TrunelFormView() override;

    [[nodiscard]] const platform::model::Value& datosUsuario() const { return data(); }

    QWidget* grupo = nullptr;
    platform::ui::SkinnableContainer* skGgrupo = nullptr;
    platform::ui::Image* logo = nullptr;
    QLabel* infoL = nullptr; // the status line
    platform::ui::BusyIndicator* biCarga = nullptr; // turns while a remote call is awaited
    CustomPopComponent* alerta = nullptr;

    // Deferred steps, one frame apart; public so that a test can run one with given sizes.
    void rotar();
    void mover();
    void mover2(double width, double height);

    // A remote call is awaited.
    [[nodiscard]] bool waiting() const { return m_waitingFor != nullptr; }

protected:
    TrunelFormView(platform::ui::ViewNavigator& navigator, double formWidth);

    [[nodiscard]] QWidget* form() const { return skGgrupo->contentGroup(); }

    void init();
    void destruir();
    void keyDown(const platform::ui::KeyDownEvent& event);
    virtual void backKey() = 0;
    // Runs first in mover(); a screen may resize its form there.
    virtual void beforePlacement() { }

    // Form controls both screens have, at a place in the form: the next button, and a spinner list
    // filling a container of its own.
    platform::ui::Button* addNextButton(double x, double y);
    platform::ui::SpinnerList* addSpinner(QWidget*& container, const QString& containerName, const QRectF& geometry);
    // A caption that stays over its field whatever the field holds.
    QLabel* addCaption(const QString& text, const QString& name, double x, double y, double width);
    // The status line and the busy indicator: the line across the form at y, the indicator left of x.
    void placeStatus(const QRectF& line, QPointF indicator);

    // The control started a remote call: it takes no tap until endWait, and the status line says what
    // is awaited. A second tap therefore sends no second call.
    void beginWait(QWidget* control, const QString& status);
    void endWait();

    void signOut(const QString& text);
    // The screens' message routine.
    void msj(const QString& text);

private:
    void showSigningOut(const QString& text);
    void showSignOutFailed(const QString& message);

    QMetaObject::Connection m_keyDown;
    QPointer<QWidget> m_waitingFor;
};
