/*
 * Fixes the stem to "Siguiente"; the base class does the rest.
 */
#pragma once

#include "skins/PictureButtonSkin.h"

// Next.
class SkinButtonSiguiente final : public PictureButtonSkin
{
public:
    SkinButtonSiguiente()
        : PictureButtonSkin(u"Siguiente")
    { }
};
