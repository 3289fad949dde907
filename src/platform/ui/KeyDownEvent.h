#pragma once

#include <Qt>

namespace platform::ui {

// A key pressed anywhere in the application. The device's back key has its own code; on a desktop
// Escape stands for it.
struct KeyDownEvent
{
    static constexpr int BACK = Qt::Key_Back;

    int keyCode = 0;
    Qt::KeyboardModifiers modifiers;

    [[nodiscard]] bool isBack() const { return keyCode == BACK; }
};

} // namespace platform::ui
