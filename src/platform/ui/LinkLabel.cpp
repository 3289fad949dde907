/*
 * Styles a label as a link and turns a left-button release into a click.
 */
#include "platform/ui/LinkLabel.h"

#include <QMouseEvent>

namespace platform::ui {

LinkLabel::LinkLabel(QWidget* parent)
    : QLabel(parent)
{
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setForegroundRole(QPalette::Link);
    setCursor(Qt::PointingHandCursor);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // A release after dragging off the label falls outside its rectangle and raises nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace platform::ui
