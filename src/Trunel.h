#pragma once

#include <QString>

#include "TrunelSettings.h"
#include "platform/ui/NavigatorApplication.h"

namespace platform::ui {
class ApplicationServices;
}

// The main application class. Its class-level settings come from the installation (cmake/Settings.cmake);
// they are plain statics so that a test can point the app at a gateway on an ephemeral port.
class Trunel final : public platform::ui::NavigatorApplication
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Trunel)

public:
    inline static QString ENDPOINT = QString::fromUtf16(TRUNEL_SETTING_ENDPOINT);
    inline static QString BANCO = QString::fromUtf16(TRUNEL_SETTING_BANCO);
    inline static QString FRASE_CLAVE = QString::fromUtf16(TRUNEL_SETTING_FRASE_CLAVE);
    inline static QString URL_MIRELT = QString::fromUtf16(TRUNEL_SETTING_URL_MIRELT);
    inline static QString URL_MONITOR = QString::fromUtf16(TRUNEL_SETTING_URL_MONITOR);

    static constexpr int authoringDpi = 320;

    explicit Trunel(platform::ui::ApplicationServices& services, QWidget* parent = nullptr);
    ~Trunel() override;

protected:
    // Each screen listens for the back key itself while it is active; the shell does nothing.
    void backKeyHandler() override;

private:
    static void trustInstallationCertificates();
    void stylesInit();
    void onAddedToStage();
    void checkForOrientationChange();

    bool m_stylesInitDone = false;
};
