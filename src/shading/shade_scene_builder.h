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

// False when the object has no document or the view cannot map it.
bool BuildShadeScene(CShadeEntity& object, CViewPort* view, ShadeScene& scene);

// A digest of everything a render reads, so that two scenes that would
// render alike are told apart from two that would not.
std::uint64_t SceneDigest(const ShadeScene& scene);
