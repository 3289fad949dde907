#pragma once

#include <QColor>
#include <QLabel>

#include "platform/ui/Button.h"
#include "platform/ui/PopUpContainer.h"

namespace platform::ui {
class View;
}

// The alert pop-up every screen shows its messages in: a grey panel with the message and a button
// that closes it. It is popWidth by popHeight, and taller when the message needs it.
class CustomPopComponent final : public platform::ui::PopUpContainer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomPopComponent)

public:
    static constexpr double popWidth = 400; // layout units
    static constexpr double popHeight = 216;
    static inline const QColor backgroundColor {112, 112, 112};
    static inline const QColor textColor {255, 255, 255};
    static constexpr double fontSize = 26;
    static constexpr double tapSize = 96; // 48 dp: the close button is never smaller

    explicit CustomPopComponent(QWidget* parent = nullptr);

    // The screens' message routine: opened over the screen without being modal, moved to the centre
    // of the application's full screen area as it stands now, and the text set. A message while it
    // is open only moves it back to the centre and replaces the text.
    void showMessage(platform::ui::View& owner, const QString& message);

    [[nodiscard]] platform::ui::Button* closeButton() const { return m_closeButton; }

    QLabel* texto = nullptr; // the message

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyUnits();
    void fitText(double screenHeight);

    platform::ui::Button* m_closeButton = nullptr;
};
