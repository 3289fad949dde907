#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include "platform/ui/DensityClass.h"

class QWidget;

namespace platform::ui {

// Screens are authored in the layout units of one density (the application's) and drawn at the
// device's: one unit is device/authoring pixels. Without an authoring density nothing is scaled.
class LayoutUnits final
{
public:
    LayoutUnits() = default;
    LayoutUnits(int authoringDpi, DensityClass device)
        : m_authoringDpi(authoringDpi)
        , m_device(device)
    { }

    // The units in force for a widget: those of the application that holds it, or unscaled units
    // of the default device when it is not inside one.
    [[nodiscard]] static LayoutUnits of(const QWidget* widget);

    [[nodiscard]] DensityClass device() const { return m_device; }
    [[nodiscard]] int authoringDpi() const { return m_authoringDpi > 0 ? m_authoringDpi : dpiOf(m_device); }
    [[nodiscard]] double scale() const { return static_cast<double>(dpiOf(m_device)) / authoringDpi(); }

    [[nodiscard]] int toPixels(double units) const;
    [[nodiscard]] QPoint toPixels(QPointF units) const;
    [[nodiscard]] QSize toPixels(QSizeF units) const;
    [[nodiscard]] QRect toPixels(const QRectF& units) const;
    [[nodiscard]] double toUnits(double pixels) const { return pixels / scale(); }
    [[nodiscard]] QSizeF toUnits(QSize pixels) const;

private:
    int m_authoringDpi = 0;
    DensityClass m_device = DensityClass::Dpi240;
};

} // namespace platform::ui
