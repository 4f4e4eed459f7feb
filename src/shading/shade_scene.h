// What one render of a shaded object needs, as plain values: the object's
// faces and grid cells already projected to device coordinates, their
// colours and materials and the object's light. The document's entities are
// read once on the user-interface thread into a scene; the rasterisers work
// on the scene alone, so a render can run on another thread while the user
// edits or closes the drawing.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <array>
#include <memory>
#include <vector>

struct TextureImage;

// The bytes of a material record that shading reads (see material_table.h).
struct ShadeMaterial {
    std::array<BYTE, 32> bytes {};
};

// The record used for a material number the table does not hold (the
// built-in texture numbers 1001 to 1050 among them): a matte surface lit
// like the program's plain materials.
ShadeMaterial DefaultShadeMaterial();

// A planar polygon in device coordinates: x right, y down, z the device
// depth (smaller is nearer). Closed: the last point repeats the first.
struct ShadePolygon {
    std::vector<CPoint3D> points;
    WORD material = 0;
    ShadeMaterial record;
    BYTE fillKind = 1;
    // The view direction dotted with the face's light vector (cut-outs
    // turned away from the viewer cut nothing).
    double facing = 1.0;
    // The world points beside the device points (the procedural patterns
    // work on world positions); empty when not known.
    std::vector<CPoint3D> world;
    // A grid cell: its row (1-based, as the grid's first list) and column.
    int row = 0, column = -1;
};

// One entity of the object's walk (the object itself first).
struct ShadeWalkEntry {
    BYTE typeCode = 0;
    BYTE fillKind = 1;
    bool visibleLayer = true;
    // The entity's own colour and material, for the colour preparation.
    COLORREF color = 0;
    ShadeMaterial record;
    // A face (type 31): its polygon.
    ShadePolygon face;
    // A 3-D grid (type 32): its rows as device points (each row the first N
    // points of its profile, N the count of row 1), its cells (row by row,
    // repeated corners dropped, closed) and the faces of its second list.
    std::vector<std::vector<CPoint3D>> rows;
    // The same rows in world coordinates (the texture's spacing tables).
    std::vector<std::vector<CPoint3D>> worldRows;
    std::vector<ShadePolygon> cells;
    std::vector<ShadePolygon> faces;
};

struct ShadeScene {
    // The object's device rectangle, edges inclusive.
    int left = 0, top = 0, right = -1, bottom = -1;
    // The object's light preset (0 to 8) and intensity.
    int lightPreset = 4;
    float lightIntensity = 1.0f;
    // Render onto a display with a palette: error diffusion or the random
    // dither.
    bool palette = false;
    // The object's texture picture, read on the user-interface thread; none
    // for an untextured object.
    std::shared_ptr<const TextureImage> texture;
    // The document's drawing unit in device pixels (the texture's tiles).
    double drawingUnit = 1.0;
    // Textured surfaces are lit by material 10 of the table whatever their
    // own material.
    ShadeMaterial textureMaterial = DefaultShadeMaterial();
    std::vector<ShadeWalkEntry> walk;
};
