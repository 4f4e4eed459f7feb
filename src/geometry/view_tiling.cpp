#include "geometry/view_tiling.h"

#include "context/frame_context.h"

namespace {

struct Tile {
    int x, y, w, h;
    double zoom;
};

// The tiles of each layout, read off W and H with whole-number divisions
// that drop the remainder; the remainders go to the tiles on the right and
// at the bottom so that the tiles always fill the area.
int LayoutTiles(int W, int H, int layout, Tile* t)
{
    switch (layout) {
    case 1:
        t[0] = { 0, 0, W, H / 2, 1.0 };
        t[1] = { 0, H / 2, W, H - H / 2, 1.0 };
        return 2;
    case 2:
        t[0] = { 0, 0, W / 2, H, 1.0 };
        t[1] = { W / 2, 0, W - W / 2, H, 1.0 };
        return 2;
    case 3:
        t[0] = { 0, 0, W / 2, H / 3, 0.5 };
        t[1] = { W / 2, 0, W - W / 2, H / 3, 0.5 };
        t[2] = { 0, H / 3, W, H - H / 3, 1.0 };
        return 3;
    case 4:
        t[0] = { 0, 0, W / 3, H / 2, 0.5 };
        t[1] = { 0, H / 2, W / 3, H - H / 2, 0.5 };
        t[2] = { W / 3, 0, W - W / 3, H, 1.0 };
        return 3;
    case 5:
        t[0] = { 0, 0, W / 2, H / 2, 0.5 };
        t[1] = { 0, H / 2, W / 2, H - H / 2, 0.5 };
        t[2] = { W / 2, H / 2, W - W / 2, H - H / 2, 0.5 };
        t[3] = { W / 2, 0, W - W / 2, H / 2, 1.0 };
        return 4;
    case 6:
        t[0] = { 0, 0, W / 3, H / 3, 0.25 };
        t[1] = { W / 3, 0, W / 3, H / 3, 0.25 };
        t[2] = { 2 * (W / 3), 0, W - 2 * (W / 3), H / 3, 0.25 };
        t[3] = { 0, H / 3, W, H - H / 3, 1.0 };
        return 4;
    case 7:
        t[0] = { 0, 0, W / 3, H / 3, 0.25 };
        t[1] = { 0, H / 3, W / 3, H / 3, 0.25 };
        t[2] = { 0, 2 * (H / 3), W / 3, H - 2 * (H / 3), 0.25 };
        t[3] = { W / 3, 0, W - W / 3, H, 1.0 };
        return 4;
    case 8:
        t[0] = { 0, 0, W / 3, H / 3, 0.25 };
        t[1] = { W / 3, 0, W - 2 * (W / 3), H / 3, 0.25 };
        t[2] = { W - W / 3, 0, W / 3, H / 3, 0.25 };
        t[3] = { 0, H / 3, W / 2, H - H / 3, 0.5 };
        t[4] = { W / 2, H / 3, W - W / 2, H - H / 3, 1.0 };
        return 5;
    case 9:
        t[0] = { 0, 0, W / 3, H / 3, 0.25 };
        t[1] = { 0, H / 3, W / 3, H - 2 * (H / 3), 0.25 };
        t[2] = { 0, H - H / 3, W / 3, H / 3, 0.25 };
        t[3] = { W / 3, 0, W - W / 3, H / 2, 0.5 };
        t[4] = { W / 3, H / 2, W - W / 3, H - H / 2, 1.0 };
        return 5;
    case 10:
        for (int i = 0; i < 3; ++i)
            t[i] = { i * (W / 4), 0, W / 4, H / 4, 0.25 };
        t[3] = { 3 * (W / 4), 0, W - 3 * (W / 4), H / 4, 0.25 };
        t[4] = { 0, H / 4, W / 2, H - H / 4, 0.5 };
        t[5] = { W / 2, H / 4, W - W / 2, H - H / 4, 1.0 };
        return 6;
    case 11:
        for (int i = 0; i < 3; ++i)
            t[i] = { 0, i * (H / 4), W / 4, H / 4, 0.25 };
        t[3] = { 0, 3 * (H / 4), W / 4, H - 3 * (H / 4), 0.25 };
        t[4] = { W / 4, 0, W - W / 4, H / 2, 0.5 };
        t[5] = { W / 4, H / 2, W - W / 4, H - H / 2, 1.0 };
        return 6;
    default:
        t[0] = { 0, 0, W, H, 1.0 };
        return 1;
    }
}

} // namespace

int ComputeTileLayoutIn(
    int width, int height, int layout, CPoint* positions, int* heights, int* widths, double* zooms)
{
    Tile tiles[kMostTiles] {};
    const int count = LayoutTiles(width, height, layout, tiles);
    for (int i = 0; i < count; ++i) {
        positions[i] = CPoint(tiles[i].x, tiles[i].y);
        heights[i] = tiles[i].h;
        widths[i] = tiles[i].w;
        zooms[i] = tiles[i].zoom;
    }
    return count;
}

int ComputeTileLayout(CPoint* positions, int* heights, int* widths, double* zooms, int layout)
{
    const CRect area = GetFrameContext().GetMdiClientRect();
    return ComputeTileLayoutIn(
        int(area.Width()), int(area.Height()), layout, positions, heights, widths, zooms);
}
