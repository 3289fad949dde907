/*
 * Sets up the application shell in its constructor, then watches its orientation once it is on the
 * stage. From there each resize or activation repeats the check, which turns a portrait window to
 * landscape except when the navigator holds exactly one view.
 */
#include "Trunel.h"

#include "platform/net/NetworkModule.h"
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
    trustInstallationCertificates();
    stylesInit();
    connect(this, &NavigatorApplication::addedToStage, this, &Trunel::onAddedToStage);
}

Trunel::~Trunel() = default;

// An installation may trust its gateway through its own CA (the demo does); the system's CAs stay
// trusted. The file is read with the network module, on its worker thread after the first frame.
void Trunel::trustInstallationCertificates()
{
    // Static, so the file is added once per process even if several shells are created.
    static bool done = false;
    const QString path = QString::fromUtf16(TRUNEL_SETTING_EXTRA_CA_FILE);
    if (done || path.isEmpty())
        return;
    done = true;
    platform::net::NetworkModule::addInstallationCaFile(path);
}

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
    // addedToStage may come again; the unique connections keep one signal from running the check
    // twice.
    connect(stage(), &platform::ui::Stage::resized, this, &Trunel::checkForOrientationChange, Qt::UniqueConnection);
    connect(&services(), &platform::ui::ApplicationServices::activated, this, &Trunel::checkForOrientationChange,
        Qt::UniqueConnection);
}

void Trunel::checkForOrientationChange()
{
    if (navigator().length() == 1)
        return;
    // Already landscape or square: 800 by 600 needs no turn, 600 by 800 does.
    if (height() <= width())
        return;
    if (platform::ui::Stage* s = stage()) {
        s->setOrientation(platform::ui::StageOrientation::RotatedRight);
        return;
    }
    // Without a stage the check is put off and starts over from the top, so it ends as soon as a
    // condition above holds.
    services().frames().callLater(this, [this] { checkForOrientationChange(); });
}

void Trunel::backKeyHandler() { }
