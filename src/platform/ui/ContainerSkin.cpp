/*
 * Supplies defaults for container skins: the state names, and a content area that fills the
 * container unless a skin overrides it.
 */
#include "platform/ui/ContainerSkin.h"

namespace platform::ui {

ContainerSkin::~ContainerSkin() = default;

QString ContainerSkin::nameOf(State state)
{
    return state == State::Disabled ? QStringLiteral("disabled") : QStringLiteral("normal");
}

QRect ContainerSkin::contentArea(const QRect& area, const LayoutUnits& /*units*/) const
{
    return area;
}

} // namespace platform::ui
