/*
 * Turns a left-button press and release within the widget into one clicked signal.
 */
#include "platform/ui/TapArea.h"

#include <QMouseEvent>

namespace platform::ui {

TapArea::~TapArea() = default;

void TapArea::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TapArea::mouseReleaseEvent(QMouseEvent* event)
{
    const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared before clicked is emitted, so a later release needs its own press.
    m_pressed = false;
    event->accept();
    if (tap)
        emit clicked();
}

} // namespace platform::ui
