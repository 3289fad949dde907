#pragma once

#include <QString>
#include <QStringView>

#include "platform/ui/PictureSource.h"

// The app's embedded pictures (assets/), by name without the .png ending.
class Assets final
{
public:
    Assets() = delete;

    // ":/assets/<name>.png"
    [[nodiscard]] static QString path(QStringView name);
    // The three pictures <stem>160<suffix>, <stem>240<suffix> and <stem>320<suffix>.
    [[nodiscard]] static platform::ui::PictureSource densities(QStringView stem, QStringView suffix = {});
    // "FondoLogin", the dark screens' background, drawn as it shows rather than decoded from
    // FondoLogin160/240/320.png: held decoded, it was the largest block of the sign-in form's memory.
    [[nodiscard]] static platform::ui::PictureSource loginBackground();
};
