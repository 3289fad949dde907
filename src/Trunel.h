#pragma once

#include <QString>

#include "TrunelSettings.h"

// The main application class. Its class-level settings come from the installation (cmake/Settings.cmake);
// they are plain statics so that a test can point the app at a gateway on an ephemeral port.
class Trunel final
{
public:
    inline static QString ENDPOINT = QString::fromUtf16(TRUNEL_SETTING_ENDPOINT);
    inline static QString BANCO = QString::fromUtf16(TRUNEL_SETTING_BANCO);
    inline static QString FRASE_CLAVE = QString::fromUtf16(TRUNEL_SETTING_FRASE_CLAVE);
    inline static QString URL_MIRELT = QString::fromUtf16(TRUNEL_SETTING_URL_MIRELT);
    inline static QString URL_MONITOR = QString::fromUtf16(TRUNEL_SETTING_URL_MONITOR);
};
