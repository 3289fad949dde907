#include "Trunel.h"

#include "platform/ui/ApplicationServices.h"
#include "platform/ui/Stage.h"
#include "skins/ImagenFondo.h"
#include "views/TrunelHomeView.h"

Trunel::Trunel(platform::ui::ApplicationServices& services, QWidget* parent)
    : NavigatorApplication(services, parent)
{
    setObjectName(QStringLiteral("Trunel"));
    setApplicationDpi(authoringDpi);
    setFirstView(platform::ui::viewFactory<TrunelHomeView>());
    setSplashScreenScaleMode(platform::ui::SplashScreenScaleMode::Letterbox);
    services.setVersion(QString::fromUtf16(TRUNEL_VERSION));
    stylesInit();
    connect(this, &NavigatorApplication::addedToStage, this, &Trunel::onAddedToStage);
}

Trunel::~Trunel() = default;

void Trunel::stylesInit()
{
    if (m_stylesInitDone)
        return;
    m_stylesInitDone = true;
    styleManager().setSkinClass(
        QStringLiteral("platform::ui::SkinnableContainer"), [] { return std::make_unique<ImagenFondo>(); });
}

void Trunel::onAddedToStage()
{
    connect(stage(), &platform::ui::Stage::resized, this, &Trunel::checkForOrientationChange, Qt::UniqueConnection);
    connect(&services(), &platform::ui::ApplicationServices::activated, this, &Trunel::checkForOrientationChange,
        Qt::UniqueConnection);
}

void Trunel::checkForOrientationChange()
{
    if (navigator().length() == 1)
        return;
    if (height() <= width())
        return;
    if (platform::ui::Stage* s = stage()) {
        s->setOrientation(platform::ui::StageOrientation::RotatedRight);
        return;
    }
    services().frames().callLater(this, [this] { checkForOrientationChange(); });
}

void Trunel::backKeyHandler() { }
