// Clip thumbnails: one clip file drawn into a cell of any device context (a
// metafile stretched over the cell, a raster picture fitted to it), the frame
// and shadow of a list cell, and the cells of one preview page.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <vector>

struct CPicture;
class CDC;

// Draws the rectangle with a white pen and brush, shrinks it by 1 on every
// side and draws it again; the caller goes on with the shrunk rectangle.
void FillClipCellWhite(CDC* dc, RECT& rect);
// Shrinks the rectangle to the proportions of a w x h picture: centred
// vertically when the width limits, from the left edge when the height does.
void FitRectToPicture(int width, int height, RECT& rect);
// A placeable Windows metafile or an enhanced metafile stretched over the
// cell through an off-screen picture. False, drawing nothing, for a file
// that is neither or does not read.
bool DrawMetafileThumbnail(const CString& path, CDC* dc, const RECT& rect);
// A raster picture: with `naturalSize` at its own size from the rectangle's
// top-left corner, else fitted into the rectangle, on a white cell. False,
// drawing nothing, for a file that does not open or has no pixels.
bool DrawPictureThumbnail(const CString& path, CDC* dc, RECT rect, bool naturalSize);
// A drawing's stored preview fitted into the rectangle on a white cell, as a
// raster picture is. False, drawing nothing, for a file without one.
bool DrawDrawingThumbnail(const CString& path, CDC* dc, RECT rect);
// DrawMetafileThumbnail for a ".wmf" or ".emf" name, DrawDrawingThumbnail
// for a ".tsy" one, else DrawPictureThumbnail.
bool DrawClipThumbnail(const CString& path, CDC* dc, const RECT& rect);

enum class CellLook { kFlat, kRaised };
// The frame of a list cell: blue when selected; white when not; raised: a
// blue-framed face with a black shadow 4 pixels wide along its right and
// bottom. The rectangle is left shrunk to the face's inside.
void DrawClipCellFrame(CDC* dc, RECT& rect, bool selected, CellLook look);
// The thumbnails of preview page `page` of `clips` (names in `sourceFolder`,
// in the clip table's order), cell j at (left + j / 10 * 86, top + j % 10 * 89).
void DrawPreviewPageCells(CDC* dc, int left, int top, const CString& sourceFolder,
    const std::vector<CString>& clips, int page);
