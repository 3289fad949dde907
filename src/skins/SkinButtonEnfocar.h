#pragma once

#include "skins/PictureButtonSkin.h"

// Focus the picture: start or restart the camera.
class SkinButtonEnfocar final : public PictureButtonSkin
{
public:
    SkinButtonEnfocar()
        : PictureButtonSkin(u"EnfoqueFoto")
    { }
};
