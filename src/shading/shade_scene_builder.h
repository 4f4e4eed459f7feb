// Reads a shaded object of the document into a scene (shade_scene.h): its
// walk (the object first, then every nested member; groups are opened and
// passed over, erased entities left out), each face and grid projected to
// device coordinates in the view.
#pragma once

#include "shading/shade_scene.h"

#include <cstdint>

class CShadeEntity;
class CViewPort;

// The material record of a material number; the default record for a
// number the table does not hold.
ShadeMaterial ShadeMaterialOf(int number);

// The texture picture of a shaded object: its texture file (a bare name in
// the user's texture folder or the program's), else its built-in texture;
// none when it has neither or the picture cannot be read.
std::shared_ptr<const TextureImage> LoadShadeTexture(const CShadeEntity& object);

// False when the object has no document or the view cannot map it.
bool BuildShadeScene(CShadeEntity& object, CViewPort* view, ShadeScene& scene);

// A digest of everything a render reads, so that two scenes that would
// render alike are told apart from two that would not.
std::uint64_t SceneDigest(const ShadeScene& scene);
