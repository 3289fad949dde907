#pragma once

#include "skins/PictureButtonSkin.h"

// Undo the picture: take it again.
class SkinButtonDeshacer final : public PictureButtonSkin
{
public:
    SkinButtonDeshacer()
        : PictureButtonSkin(u"DeshacerFoto")
    { }
};
