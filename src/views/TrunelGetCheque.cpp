#include "views/TrunelGetCheque.h"

#include "comp/CustomPopComponent.h"

TrunelGetCheque::TrunelGetCheque(platform::ui::ViewNavigator& navigator)
    : View(navigator)
{
    setObjectName(QStringLiteral("TrunelGetCheque"));
    setTitle(QStringLiteral("Ovrana"));
    setActionBarVisible(false);
    alerta = new CustomPopComponent(this);
}

TrunelGetCheque::~TrunelGetCheque() = default;
