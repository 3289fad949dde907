#include "views/TrunelSelSucursal.h"

#include "comp/CustomPopComponent.h"

TrunelSelSucursal::TrunelSelSucursal(platform::ui::ViewNavigator& navigator)
    : View(navigator)
{
    setObjectName(QStringLiteral("TrunelSelSucursal"));
    setTitle(QStringLiteral("Ovrana"));
    setActionBarVisible(false);
    alerta = new CustomPopComponent(this);
}

TrunelSelSucursal::~TrunelSelSucursal() = default;
