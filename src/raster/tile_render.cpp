// Tiled rendering over the current drawing context.
#include "raster/tile_render.h"

#include "raster/gl_context.h"

#include <new>

// Null when memory runs out, which the other functions here accept. Setup and Ortho follow in
// either order, then pairs of BeginTile and EndTile until EndTile returns 0.
TileRenderContext* TileRenderCreate()
{
    return new (std::nothrow) TileRenderContext {};
}

void TileRenderDelete(TileRenderContext* state)
{
    delete state;
}

void TileRenderSetup(
    TileRenderContext* state, int imageWidth, int imageHeight, int tileWidth, int tileHeight)
{
    // A refused tile size leaves the earlier setup in force and keeps the divisions below from
    // dividing by zero.
    if (!state || tileWidth < 1 || tileHeight < 1)
        return;
    state->imageWidth = imageWidth;
    state->imageHeight = imageHeight;
    state->tileWidth = tileWidth;
    state->tileHeight = tileHeight;
    // Rounded up so that a partial tile counts: 1000 pixels in tiles of 256 give 1255 / 256 = 4
    // columns.
    state->columns = (imageWidth + tileWidth - 1) / tileWidth;
    state->rows = (imageHeight + tileHeight - 1) / tileHeight;
    state->currentTile = 0;
}

void TileRenderOrtho(TileRenderContext* state, double left, double right, double bottom, double top,
    double zNear, double zFar)
{
    if (!state)
        return;
    state->left = left;
    state->right = right;
    state->bottom = bottom;
    state->top = top;
    state->zNear = zNear;
    state->zFar = zFar;
    // New bounds restart the run at the first tile, as a new setup does.
    state->currentTile = 0;
}

void TileRenderBeginTile(TileRenderContext* state)
{
    if (!state || state->columns < 1 || state->rows < 1)
        return;
    CGLContext* context = CGLContext::Current();
    // Saved at the first tile only; later the current viewport is already a tile's own.
    if (state->currentTile == 0 && context)
        state->savedViewport = context->GetViewport();
    // Tiles run along a row, starting with the bottom one: with 4 columns, tile 5 is row 1, column
    // 1.
    state->currentRow = state->currentTile / state->columns;
    state->currentColumn = state->currentTile % state->columns;
    // The last column takes what is left: 1000 - 3 * 256 = 232 pixels.
    const int tw = state->currentColumn == state->columns - 1
        ? state->imageWidth - (state->columns - 1) * state->tileWidth
        : state->tileWidth;
    const int th = state->currentRow == state->rows - 1
        ? state->imageHeight - (state->rows - 1) * state->tileHeight
        : state->tileHeight;
    // Stored before the context test, so the tile's size is known even without a current context.
    state->currentTileWidth = tw;
    state->currentTileHeight = th;
    if (!context)
        return;
    context->SetViewport(0, 0, tw, th);
    const double w = state->right - state->left;
    const double h = state->top - state->bottom;
    // The start counts full tiles and the end adds this tile's real width, so neighbours meet
    // exactly. For 0 to 10 over 1000 pixels, column 3 spans 7.68 to 10.
    const double left
        = state->left + w * double(state->currentColumn) * state->tileWidth / state->imageWidth;
    const double right = left + w * tw / state->imageWidth;
    const double bottom
        = state->bottom + h * double(state->currentRow) * state->tileHeight / state->imageHeight;
    const double top = bottom + h * th / state->imageHeight;
    context->SetOrtho(left, right, bottom, top);
}

// Returns 1 while tiles remain.
int TileRenderEndTile(TileRenderContext* state)
{
    if (!state)
        return 0;
    ++state->currentTile;
    if (state->currentTile < state->rows * state->columns)
        return 1;
    // The caller's viewport comes back only after the last tile; a run stopped early keeps the
    // tile's viewport.
    if (CGLContext* context = CGLContext::Current()) {
        const auto& v = state->savedViewport;
        context->SetViewport(v[0], v[1], v[2], v[3]);
    }
    return 0;
}
