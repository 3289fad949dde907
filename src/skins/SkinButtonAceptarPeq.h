#pragma once

#include "skins/Assets.h"
#include "skins/PictureButtonSkin.h"

// Accept, small: the 160 dpi pictures on every device.
class SkinButtonAceptarPeq final : public PictureButtonSkin
{
public:
    SkinButtonAceptarPeq()
        : PictureButtonSkin(Assets::path(u"Aceptar160_on"), Assets::path(u"Aceptar160_off"))
    { }
};
