#include "Trunel.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSslCertificate>
#include <QThreadPool>

#include "platform/net/TrustStore.h"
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
    services.afterFirstFrame(this, [] { trustInstallationCertificates(); });
    stylesInit();
    connect(this, &NavigatorApplication::addedToStage, this, &Trunel::onAddedToStage);
}

Trunel::~Trunel() = default;

// An installation may trust its gateway through its own CA (the demo does); the system's CAs stay
// trusted. Reading a certificate loads TLS: the file is read after the first frame, on a worker thread.
void Trunel::trustInstallationCertificates()
{
    static bool done = false;
    const QString path = QString::fromUtf16(TRUNEL_SETTING_EXTRA_CA_FILE);
    if (done || path.isEmpty())
        return;
    done = true;
    QThreadPool::globalInstance()->start([path] {
        const auto certificates
            = QSslCertificate::fromPath(path, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [path, certificates] {
                if (certificates.isEmpty())
                    qWarning().noquote() << "no certificate could be read from" << path;
                else
                    platform::net::TrustStore::instance().addCaCertificates(certificates);
            },
            Qt::QueuedConnection);
    });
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
