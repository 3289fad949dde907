#pragma once

#include <QSize>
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

// A size per density class, for a picture that is not read from a file.
struct MultiDensitySize
{
    QSize size160;
    QSize size240;
    QSize size320;

    [[nodiscard]] QSize sizeFor(DensityClass density) const
    {
        switch (density) {
        case DensityClass::Dpi160:
            return size160;
        case DensityClass::Dpi240:
            return size240;
        case DensityClass::Dpi320:
            break;
        }
        return size320;
    }
};

} // namespace platform::ui
