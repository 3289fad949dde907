#include "views/TrunelHomeView.h"

#include "comp/CustomPopComponent.h"
#include "skins/Assets.h"

TrunelHomeView::TrunelHomeView(platform::ui::ViewNavigator& navigator)
    : View(navigator)
{
    setObjectName(QStringLiteral("TrunelHomeView"));
    setTitle(QStringLiteral("Ovrana"));
    setActionBarVisible(false);

    m_background = new platform::ui::Image(Assets::densities(u"FondoLogin"), this);
    m_background->setFillMode(platform::ui::Image::FillMode::Cover);
    m_logoOvrana = new platform::ui::Image(Assets::path(u"Logo_Ovrana"), this);
    m_logoOvrana->setObjectName(QStringLiteral("logoOvrana"));
    m_makerLogo = new platform::ui::Image(Assets::path(u"LOGO_MIRELT_SMALL"), this);
    alerta = new CustomPopComponent(this);

    connect(this, &View::resized, this, &TrunelHomeView::place);
}

TrunelHomeView::~TrunelHomeView() = default;

void TrunelHomeView::place()
{
    const QSizeF area = screenSize();
    m_background->setGeometry(rect());
    setUnitGeometry(m_logoOvrana, area.width() / 2 - 220, area.height() * 0.22, 440, 132);
    setUnitGeometry(m_makerLogo, area.width() / 2 - 110, area.height() - 100, 220, 60);
}
