#pragma once

#include <QString>
#include <QStringView>

#include "platform/ui/MultiDensitySource.h"

// The app's embedded pictures (assets/), by name without the .png ending.
class Assets final
{
public:
    Assets() = delete;

    // ":/assets/<name>.png"
    [[nodiscard]] static QString path(QStringView name);
    // The three pictures <stem>160<suffix>, <stem>240<suffix> and <stem>320<suffix>.
    [[nodiscard]] static platform::ui::MultiDensitySource densities(QStringView stem, QStringView suffix = {});
};
