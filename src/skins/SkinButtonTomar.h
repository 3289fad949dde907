/*
 * Gives the base class the stem "TomarFoto" and adds nothing else.
 */
#pragma once

#include "skins/PictureButtonSkin.h"

// Take the picture.
class SkinButtonTomar final : public PictureButtonSkin
{
public:
    SkinButtonTomar()
        : PictureButtonSkin(u"TomarFoto")
    { }
};
