/*
 * Stretches the clickable area to the whole widget and sizes the indicator through the widget's
 * own style sheet.
 */
#include "platform/ui/CheckBox.h"

namespace platform::ui {

CheckBox::CheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent)
{ }

CheckBox::~CheckBox() = default;

void CheckBox::setIndicatorSize(int pixels)
{
    // One arg() fills both %1, so 24 gives a 24px square; any style sheet set on this widget
    // before is replaced.
    setStyleSheet(QStringLiteral("QCheckBox::indicator { width: %1px; height: %1px; }").arg(pixels));
}

bool CheckBox::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

} // namespace platform::ui
