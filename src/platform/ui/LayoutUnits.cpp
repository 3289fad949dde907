/*
 * Converts between layout units and device pixels through a single scale factor, found by walking
 * from a widget up to its application.
 */
#include "platform/ui/LayoutUnits.h"

#include <cmath>

#include <QWidget>

#include "platform/ui/DeviceProfile.h"
#include "platform/ui/NavigatorApplication.h"

namespace platform::ui {

LayoutUnits LayoutUnits::of(const QWidget* widget)
{
    if (const NavigatorApplication* app = NavigatorApplication::of(widget))
        return app->units();
    return LayoutUnits(0, DeviceProfile {}.density);
}

int LayoutUnits::toPixels(double units) const
{
    // Rounds to the nearest pixel, halves away from zero: at a scale of 1.5, 3 units make 4.5 and
    // so 5 pixels.
    return static_cast<int>(std::lround(units * scale()));
}

QPoint LayoutUnits::toPixels(QPointF units) const
{
    return {toPixels(units.x()), toPixels(units.y())};
}

QSize LayoutUnits::toPixels(QSizeF units) const
{
    return {toPixels(units.width()), toPixels(units.height())};
}

QRect LayoutUnits::toPixels(const QRectF& units) const
{
    // Corner and size are rounded separately: at scale 1.5, x = 1 and width = 1 both become 2,
    // ending at 4, not 3.
    return {toPixels(units.topLeft()), toPixels(units.size())};
}

QSizeF LayoutUnits::toUnits(QSize pixels) const
{
    return {toUnits(pixels.width()), toUnits(pixels.height())};
}

} // namespace platform::ui
