#pragma once

#include "skins/PictureButtonSkin.h"

// Process the picture: accept the trimmed side.
class SkinButtonCortar final : public PictureButtonSkin
{
public:
    SkinButtonCortar()
        : PictureButtonSkin(u"ProcesarFoto")
    { }
};
