#include "skins/LoginBackground.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

void paintLoginBackground(QPainter& painter, const QSize& size)
{
    const QColor navy(0x0B, 0x3C, 0x5D);
    const QColor ocean(0x1D, 0x6A, 0x8A);
    const QRect all(QPoint(0, 0), size);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, navy.darker(125));
    sky.setColorAt(0.55, navy);
    sky.setColorAt(1, ocean);
    painter.fillRect(all, sky);
    const double w = size.width();
    const double h = size.height();
    // Two wide soft arcs for depth.
    painter.setPen(Qt::NoPen);
    QRadialGradient glow(QPointF(w * 0.95, h * 0.08), w * 0.9);
    glow.setColorAt(0, QColor(0x1B, 0x99, 0x8B, 80));
    glow.setColorAt(1, QColor(0x1B, 0x99, 0x8B, 0));
    painter.fillRect(all, glow);
    QRadialGradient low(QPointF(w * 0.05, h * 1.02), w * 1.1);
    low.setColorAt(0, QColor(0xF2, 0xA5, 0x41, 46));
    low.setColorAt(1, QColor(0xF2, 0xA5, 0x41, 0));
    painter.fillRect(all, low);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 18), w * 0.012));
    painter.drawEllipse(QPointF(w * 1.05, h * 0.9), w * 0.75, w * 0.75);
    painter.drawEllipse(QPointF(w * 1.05, h * 0.9), w * 0.55, w * 0.55);
}
