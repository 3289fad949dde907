#pragma once

#include <QString>

#include "AppSettings.h"
#include "platform/ui/NavigatorApplication.h"

namespace platform::ui {
class ApplicationServices;
}

// The main application class. Its class-level settings are the installation's (AppSettings), under the
// names the screens use.
class Trunel final : public platform::ui::NavigatorApplication
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Trunel)

public:
    inline static QString& ENDPOINT = AppSettings::ENDPOINT;
    inline static QString& BANCO = AppSettings::BANCO;
    inline static QString& FRASE_CLAVE = AppSettings::FRASE_CLAVE;
    inline static QString& URL_MIRELT = AppSettings::URL_MIRELT;
    inline static QString& URL_MONITOR = AppSettings::URL_MONITOR;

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
