#pragma once

#include <QLabel>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeyDownEvent.h"
#include "platform/ui/SkinnableContainer.h"
#include "platform/ui/SpinnerList.h"
#include "platform/ui/View.h"

class CustomPopComponent;

// What the branch and cheque-data screens share: their framed form centred on the longer side of
// the screen in landscape, the back key while they are the active screen, and the sign-out (by the
// back key, and after a long idle stretch through the application's UserSession).
//
// A screen builds its form inside skGgrupo->contentGroup(), connects activated to its own init,
// which starts with TrunelFormView::init(), and says in backKey() what the back key does.
class TrunelFormView : public platform::ui::View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrunelFormView)

public:
    static constexpr double formWidth = 600; // layout units
    static constexpr double formHeight = 520;

    ~TrunelFormView() override;

    [[nodiscard]] const platform::model::Value& datosUsuario() const { return data(); }

    QWidget* grupo = nullptr;
    platform::ui::SkinnableContainer* skGgrupo = nullptr;
    platform::ui::Image* logo = nullptr;
    QLabel* infoL = nullptr;
    CustomPopComponent* alerta = nullptr;

    // Deferred steps, one frame apart; public so that a test can run one with given sizes.
    void rotar();
    void mover();
    void mover2(double width, double height);

protected:
    explicit TrunelFormView(platform::ui::ViewNavigator& navigator);

    void init();
    void destruir();
    void keyDown(const platform::ui::KeyDownEvent& event);
    virtual void backKey() = 0;
    // Runs first in mover(); a screen may resize its form there.
    virtual void beforePlacement() { }

    // Form controls both screens have: the next button at the form's right edge, and a spinner
    // list filling a container of its own.
    platform::ui::Button* addNextButton(double top);
    platform::ui::SpinnerList* addSpinner(QWidget*& container, const QString& containerName, const QRectF& geometry);

    void signOut(const QString& text);
    // The screens' message routine.
    void msj(const QString& text);

private:
    QMetaObject::Connection m_keyDown;
};
