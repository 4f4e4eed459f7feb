// What the material and texture commands ask of a shaded 3-D object beyond
// CEntity::SetShadeMode. The shaded entity classes implement it beside
// CGroup; the document finds them by a cast to this interface.
#pragma once

#include "platform/types.h"

class ShadedObject {
public:
    // The material field: a material index below 1000, else 1000 plus a
    // built-in texture effect number.
    virtual WORD GetTextureCode() const = 0;
    // The material field minus 1000, as a 16-bit value.
    short GetEffectType() const { return short(GetTextureCode() - 1000); }
    // Stores 1000 plus the number and empties the texture name.
    virtual void SetEffectType(int number) = 0;
    virtual void SetTextureName(const char* name) = 0;
    // Drops the cached shaded image so that it is rendered again.
    virtual void FreeShadeBitmap() = 0;

protected:
    ~ShadedObject() = default;
};
