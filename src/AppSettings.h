#pragma once

#include <QString>

#include "TrunelSettings.h"

// The installation's class-level settings (cmake/Settings.cmake), for the shell and the service proxies.
// Plain statics, so that a test can point the app at a gateway on an ephemeral port.
struct AppSettings final
{
    inline static QString ENDPOINT = QString::fromUtf16(TRUNEL_SETTING_ENDPOINT);
    inline static QString BANCO = QString::fromUtf16(TRUNEL_SETTING_BANCO);
    inline static QString FRASE_CLAVE = QString::fromUtf16(TRUNEL_SETTING_FRASE_CLAVE);
    inline static QString URL_MIRELT = QString::fromUtf16(TRUNEL_SETTING_URL_MIRELT);
    inline static QString URL_MONITOR = QString::fromUtf16(TRUNEL_SETTING_URL_MONITOR);
};
