#pragma once

#include <QString>

#include "platform/ui/DensityClass.h"

namespace platform::ui {

// One picture per density class; the device's class picks the one that shows.
struct MultiDensitySource
{
    QString source160;
    QString source240;
    QString source320;

    [[nodiscard]] const QString& sourceFor(DensityClass density) const
    {
        switch (density) {
        case DensityClass::Dpi160:
            return source160;
        case DensityClass::Dpi240:
            return source240;
        case DensityClass::Dpi320:
            break;
        }
        return source320;
    }
};

} // namespace platform::ui
