// The import's own model of a DXF file: what the reader gathered, before
// anything is made in the drawing.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <map>
#include <string>
#include <vector>

struct DxfInsert {
    std::string block;
    CPoint3D at;
    CPoint3D scale { 1.0, 1.0, 1.0 };
    double rotation = 0.0; // radians
    double columnSpacing = 0.0;
    double rowSpacing = 0.0;
    long columns = 1;
    long rows = 1;
    CPoint3D extrusion { 0.0, 0.0, 1.0 };
};

// One entity to make (type 203: an insertion, `insert` indexes the model's
// insertions). Points keep their DXF z in z until they are made.
struct DxfShape {
    int type = 1;
    std::vector<CPoint3D> points;
    std::string text; // UTF-8
    BYTE layer = 0;
    COLORREF color = 0x02000000; // 0 by block, 256 by layer
    signed char lineType = 0;
    int insert = -1;
    // An ATTRIB's text height.
    double height = 0.0;
};

struct DxfBlock {
    CPoint3D base;
    std::vector<DxfShape> shapes;
};

struct DxfModel {
    // Layer slots 1 to 255 as first met: names, colours, line types.
    std::vector<std::string> layerNames = std::vector<std::string>(256);
    std::vector<COLORREF> layerColors = std::vector<COLORREF>(256, 0x02000000);
    std::vector<signed char> layerTypes = std::vector<signed char>(256, 0);
    int layerSlots = 1;
    // Of two blocks with one name the first counts.
    std::map<std::string, DxfBlock> blocks;
    std::vector<DxfInsert> inserts;
    std::vector<DxfShape> entities;
    // The records of kinds the reader does not take, by kind.
    std::map<std::string, long> skipped;
    // Whether the file had a section at all, and an ENTITIES section.
    bool hasSection = false;
    bool hasEntities = false;
};
