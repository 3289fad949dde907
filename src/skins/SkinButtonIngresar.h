/*
 * Selects the "Ingresar" pictures, per density, for the inherited drawing.
 */
#pragma once

#include "skins/PictureButtonSkin.h"

// Sign in.
class SkinButtonIngresar final : public PictureButtonSkin
{
public:
    SkinButtonIngresar()
        : PictureButtonSkin(u"Ingresar")
    { }
};
