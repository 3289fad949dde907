#include "views/TrunelDatosCheque.h"

#include "comp/CustomPopComponent.h"

TrunelDatosCheque::TrunelDatosCheque(platform::ui::ViewNavigator& navigator)
    : View(navigator)
{
    setObjectName(QStringLiteral("TrunelDatosCheque"));
    setTitle(QStringLiteral("Ovrana"));
    setActionBarVisible(false);
    alerta = new CustomPopComponent(this);
}

TrunelDatosCheque::~TrunelDatosCheque() = default;
