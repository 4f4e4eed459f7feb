// The table of the fifty built-in fill textures: name and bitmap resource id.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

struct TextureInfo {
    CString name; // "Texture1" to "Texture50"
    UINT bitmapId = 0;
};

// 1 and the texture's record for numbers 1 to 50; else 0, record unchanged.
int GetTextureInfo(int number, TextureInfo* info);
