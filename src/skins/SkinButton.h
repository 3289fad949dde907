/*
 * Binds the stem "Aceptar" to the shared two-picture button behaviour.
 */
#pragma once

#include "skins/PictureButtonSkin.h"

// Accept.
class SkinButton final : public PictureButtonSkin
{
public:
    SkinButton()
        : PictureButtonSkin(u"Aceptar")
    { }
};
