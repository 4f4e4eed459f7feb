// Tiled rendering: a picture larger than the drawing surface is rendered
// tile by tile, each tile with the part of the whole projection that falls
// on it. The functions act on the current drawing context (CGLContext) and
// do nothing when given a null state.
#pragma once

#include <array>

struct TileRenderContext {
    int imageWidth = 0;
    int imageHeight = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    double left = 0.0, right = 0.0, bottom = 0.0, top = 0.0, zNear = 0.0, zFar = 0.0;
    int rows = 0;
    int columns = 0;
    int currentTile = 0;
    int currentTileWidth = 0;
    int currentTileHeight = 0;
    int currentRow = 0;
    int currentColumn = 0;
    std::array<int, 4> savedViewport {};
};

// A new zero-filled state, null when memory runs out.
TileRenderContext* TileRenderCreate();
void TileRenderDelete(TileRenderContext* state);
// Columns and rows: the image size divided by the tile size, rounded up.
void TileRenderSetup(
    TileRenderContext* state, int imageWidth, int imageHeight, int tileWidth, int tileHeight);
// The orthographic projection of the whole image.
void TileRenderOrtho(TileRenderContext* state, double left, double right, double bottom, double top,
    double zNear, double zFar);
// Viewport and projection of the current tile; row 0 is at the image's
// bottom, column 0 at its left; the last row and column take what remains.
void TileRenderBeginTile(TileRenderContext* state);
// 1 while tiles remain; 0 after the last one (the viewport saved at the
// first tile is back) or for a null state.
int TileRenderEndTile(TileRenderContext* state);
