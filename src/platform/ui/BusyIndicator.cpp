/*
 * Draws a ring of spokes whose fading moves on by one spoke with each timer tick, which looks like
 * turning. Hiding stops the timer but keeps the step, so the spinner goes on from there when shown
 * again.
 */
#include "platform/ui/BusyIndicator.h"

#include <algorithm>

#include <QPainter>

#include "platform/ui/LayoutUnits.h"

namespace platform::ui {

BusyIndicator::BusyIndicator(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Twelve spokes at 80 ms each make a full turn in 960 ms.
    m_turn.setInterval(80);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % spokes;
        update();
    });
}

void BusyIndicator::setColor(QColor color)
{
    m_color = color;
    update();
}

QSize BusyIndicator::sizeHint() const
{
    const int side = LayoutUnits::of(this).toPixels(unitSize);
    return {side, side};
}

void BusyIndicator::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    // Reaches from 0.2 to 0.46 of the side, measured from the centre, so it stays inside the
    // widget at each angle.
    const QRectF spoke(side * 0.2, -side * 0.045, side * 0.26, side * 0.09);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < spokes; ++i) {
        QColor c = m_color;
        // Adding spokes keeps the remainder from going negative. At step 3, spoke 3 gets 0 and is
        // faintest at 0.15, while spoke 2 gets 11 and is fully opaque.
        c.setAlphaF(0.15 + 0.85 * ((i + spokes - m_step) % spokes) / (spokes - 1.0));
        painter.setBrush(c);
        painter.drawRoundedRect(spoke, spoke.height() / 2, spoke.height() / 2);
        painter.rotate(360.0 / spokes);
    }
}

void BusyIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_turn.start();
}

void BusyIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_turn.stop();
}

} // namespace platform::ui
