#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

// The colours the screens draw text and indicators in, chosen to read against what lies behind
// them: the light panel of the forms (ImagenFondo, almost white) or the dark background picture.
// Each reaches 4.5:1 against its backdrop, the busy indicator 3:1 (a graphic, not text).
namespace brand {

inline const QColor navy {0x0B, 0x3C, 0x5D}; // status text on the light panel
inline const QColor ocean {0x1D, 0x6A, 0x8A}; // busy indicators on the light panel
inline const QColor caption {0x3C, 0x42, 0x48}; // field captions
inline const QColor disabledText {0x5F, 0x64, 0x69}; // a control the user cannot change now
inline const QColor alertRed {0xBE, 0x00, 0x00}; // the unreachable address

// The text colour of a widget, the same whether it is enabled or not: a status line stays readable
// when the screen stops taking input.
inline void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette p = widget->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::WindowText, colour);
        p.setColor(group, QPalette::Text, colour);
        p.setColor(group, QPalette::ButtonText, colour);
    }
    widget->setPalette(p);
}

// A control that can be disabled keeps a readable caption while it is.
inline void setDisabledTextColour(QWidget* widget, const QColor& colour = disabledText)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Disabled, QPalette::WindowText, colour);
    p.setColor(QPalette::Disabled, QPalette::Text, colour);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, colour);
    widget->setPalette(p);
}

} // namespace brand
