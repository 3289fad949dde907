/*
 * Supplies only the stem "Enviar"; states and painting are inherited.
 */
#pragma once

#include "skins/PictureButtonSkin.h"

// Send.
class SkinButtonEnviar final : public PictureButtonSkin
{
public:
    SkinButtonEnviar()
        : PictureButtonSkin(u"Enviar")
    { }
};
