#pragma once

#include "platform/ui/ContainerSkin.h"

// The panel behind the screens' framed containers: a light rounded rectangle, then the content area.
class ImagenFondo final : public platform::ui::ContainerSkin
{
public:
    void paintBackground(QPainter& painter, const QRect& area, const platform::ui::LayoutUnits& units) const override;
    [[nodiscard]] QRect contentArea(const QRect& area, const platform::ui::LayoutUnits& units) const override;
};
