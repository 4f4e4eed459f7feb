// The table of the fifty built-in fill textures: name and bitmap resource id;
// where the user's own texture pictures are kept and found.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

struct TextureInfo {
    CString name; // "Texture1" to "Texture50"
    UINT bitmapId = 0;
};

// 1 and the texture's record for numbers 1 to 50; else 0, record unchanged.
int GetTextureInfo(int number, TextureInfo* info);

// The folder of the user's texture pictures, of texture fills and shaded
// objects alike: "tessaly/textures/" in the XDG data home. Imported
// pictures go there, never into the program's folder.
CString UserTextureFolder();
// A texture name as an object stores it: a file name without any folder.
// A name that is not bare (a path, "..") gives "".
CString BareTextureFileName(const CString& name);
// The picture of a texture name: the user's folder first, then the
// program's texture folder `programFolder`; "" when neither holds it.
CString FindTextureFile(const CString& name, const CString& programFolder);
