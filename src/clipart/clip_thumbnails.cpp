// Thumbnails of clip files, list cell frames and preview page cells.
#include "clipart/clip_thumbnails.h"

#include "clipart/clip_catalog.h"
#include "platform/compound_file.h"
#include "platform/cstring_qt.h"
#include "platform/dc.h"
#include "platform/file.h"
#include "platform/gdi_objects.h"
#include "platform/global_memory.h"
#include "raster/dib_image.h"
#include "raster/dib_utils.h"
#include "raster/metafile_player.h"
#include "raster/pics.h"
#include "raster/placeable_metafile.h"

#include <QFile>

#include <cstdlib>
#include <memory>

namespace {

// Draws clip files as thumbnails, both straight into list cells and into the cells of a preview
// page. DrawClipThumbnail picks a reader by file name: metafile, drawing with a stored preview, or
// plain picture. Each reader whitens its cell and, except for metafiles, fits the picture to it in
// proportion. The frame and whitening helpers shrink the caller's rectangle as they draw, so later
// steps work inside what is already painted. A false result means that nothing was drawn or that
// the painting failed.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

void Shrink(RECT& rect, int by)
{
    rect.left += by;
    rect.top += by;
    rect.right -= by;
    rect.bottom -= by;
}

// A white rectangle outlined in `color`.
void WhiteRectangle(CDC* dc, const RECT& rect, COLORREF color)
{
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, color);
    CBrush brush;
    brush.CreateSolidBrush(kWhite);
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    dc->Rectangle(&rect);
    // The old objects go back before the pen and brush are destroyed at the end of the scope.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

// Draws the rectangle, shrinks it by 1 and draws it again with `color`.
void DrawTwice(CDC* dc, RECT& rect, COLORREF color)
{
    WhiteRectangle(dc, rect, color);
    // The caller's rectangle stays one pixel smaller on each side, and DrawCell counts on that
    // offset.
    Shrink(rect, 1);
    WhiteRectangle(dc, rect, color);
}

// The metafile of a clip file: an enhanced metafile, or a placeable Windows
// metafile whose sizes are checked against the file.
bool ReadClipMetafile(const CString& path, CMetafile& metafile)
{
    QFile file(ToQString(path));
    // Files above 64 MiB are refused before any of their bytes are read.
    if (!file.open(QIODevice::ReadOnly) || file.size() > (64 << 20))
        return false;
    const QByteArray bytes = file.readAll();
    const auto* data = reinterpret_cast<const BYTE*>(bytes.constData());
    PlaceableMetafile placeable;
    // The placeable form is tried first; whatever lacks its key is handed on as an enhanced
    // metafile.
    if (ReadPlaceableMetafileBytes(data, std::size_t(bytes.size()), placeable)
        && placeable.header.key == kPlaceableKey)
        return metafile.SetWindowsBits(
            placeable.bits.data(), placeable.bits.size(), &placeable.header);
    return metafile.SetEnhancedBits(data, std::size_t(bytes.size()));
}

} // namespace

void FillClipCellWhite(CDC* dc, RECT& rect)
{
    // Drawn once: the second, smaller white rectangle lies on white already.
    WhiteRectangle(dc, rect, kWhite);
    Shrink(rect, 1);
}

void FitRectToPicture(int width, int height, RECT& rect)
{
    // Sizes of zero or less leave the rectangle as it is and avoid a division by zero.
    if (width <= 0 || height <= 0)
        return;
    const double sx = double(rect.right - rect.left) / width;
    const double sy = double(rect.bottom - rect.top) / height;
    // The smaller scale wins. In an 80 by 80 cell, a 200 by 100 picture becomes 80 by 40 and is
    // centred from 20 to 60, while a 100 by 200 one becomes 40 by 80 and stays at the left edge.
    if (sx < sy) {
        const int fitted = int(height * sx);
        rect.top += (rect.bottom - rect.top - fitted) / 2;
        rect.bottom = rect.top + fitted;
    } else {
        rect.right = rect.left + int(width * sy);
    }
}

bool DrawMetafileThumbnail(const CString& path, CDC* dc, const RECT& rect)
{
    CMetafile metafile;
    if (!ReadClipMetafile(path, metafile))
        return false;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // Whitening takes one pixel off each side, so a smaller cell would have no room left.
    if (width <= 2 || height <= 2)
        return false;
    CDibSection section;
    section.Create(width, height, 24);
    CDC* memory = section.GetDC();
    if (!memory)
        return false;
    RECT cell { 0, 0, width, height };
    FillClipCellWhite(memory, cell);
    // The metafile is played into a memory bitmap and copied over in one step. The playing area
    // ends one pixel short at the right and bottom, where the whitened cell ends.
    metafile.Play(memory, RECT { 0, 0, cell.right, cell.bottom });
    section.Draw(dc, rect.left, rect.top, 0);
    return true;
}

bool DrawPictureThumbnail(const CString& path, CDC* dc, RECT rect, bool naturalSize)
{
    std::unique_ptr<CPicture, void (*)(CPicture*)> picture(
        CPics::OpenPicture(path.GetString()), &CPics::ClosePicture);
    if (!picture || picture->width <= 0 || picture->height <= 0)
        return false;
    // At natural size only the top left corner of the given rectangle counts.
    if (naturalSize) {
        rect.right = rect.left + picture->width;
        rect.bottom = rect.top + picture->height;
    }
    FillClipCellWhite(dc, rect);
    FitRectToPicture(picture->width, picture->height, rect);
    CPics::DisplayPicture(picture.get(), dc, rect);
    return true;
}

bool DrawDrawingThumbnail(const CString& path, CDC* dc, RECT rect)
{
    // The stored preview is a BMP file image, read by the program's BMP
    // reader (its sizes checked against the stream) and painted as a DIB.
    CCompoundFileReader storage;
    std::unique_ptr<CFile> stream;
    if (storage.Open(path.GetString()))
        stream = storage.OpenStream("PREVIEW");
    if (!stream)
        return false;
    const GlobalBlock dib = GlobalBlock::Adopt(ReadDibFile(*stream));
    // The header pointer is good only while this guard holds the lock.
    const GlobalBlock::Guard header = dib.Lock();
    if (!header)
        return false;
    const int width = int(GetDibWidth(header.data()));
    // A DIB stored top-down has a negative height.
    const int height = int(std::abs(GetDibHeight(header.data())));
    if (width <= 0 || height <= 0)
        return false;
    FillClipCellWhite(dc, rect);
    FitRectToPicture(width, height, rect);
    const RECT whole { 0, 0, width, height };
    return PaintDib(dc, &rect, dib.handle(), &whole) > 0;
}

bool DrawClipThumbnail(const CString& path, CDC* dc, const RECT& rect)
{
    if (IsClipMetafileName(path))
        return DrawMetafileThumbnail(path, dc, rect);
    // The length test asks for at least one character before the extension, whose case does not
    // matter.
    if (path.GetLength() > 4 && path.Right(4).CompareNoCase(".tsy") == 0)
        return DrawDrawingThumbnail(path, dc, rect);
    return DrawPictureThumbnail(path, dc, rect, false);
}

// On return `rect` is the area inside the frame, where the caller draws the clip. Selection
// overrides the look, so a selected cell gets the plain blue frame.
void DrawClipCellFrame(CDC* dc, RECT& rect, bool selected, CellLook look)
{
    if (selected || look == CellLook::kFlat) {
        DrawTwice(dc, rect, selected ? kBlue : kWhite);
        return;
    }
    // For a cell from 0 to 100 the shadow spans 4 to 100 and the face 0 to 96; the caller gets
    // back 1 to 95.
    RECT shadow { rect.left + 4, rect.top + 4, rect.right, rect.bottom };
    const RECT face { rect.left, rect.top, rect.right - 4, rect.bottom - 4 };
    CPen black;
    black.CreatePen(PS_SOLID, 1, kBlack);
    CBrush white;
    white.CreateSolidBrush(kWhite);
    CPen* oldPen = dc->SelectObject(&black);
    CBrush* oldBrush = dc->SelectObject(&white);
    // Five nested one-pixel outlines make a solid black band. The face is drawn over it
    // afterwards, leaving the band visible at the right and bottom.
    for (int ring = 0; ring < 5; ++ring) {
        dc->Rectangle(&shadow);
        Shrink(shadow, 1);
    }
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    rect = face;
    DrawTwice(dc, rect, kBlue);
}

void DrawPreviewPageCells(CDC* dc, int left, int top, const CString& sourceFolder,
    const std::vector<CString>& clips, int page)
{
    CString folder = sourceFolder;
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '/')
        folder += '/';
    const std::size_t first = std::size_t(page) * kClipsPerPage;
    // Of 250 clips, page 1 takes numbers 200 to 249. Cells run down a column before moving right,
    // the same layout DrawCell uses to find them.
    for (std::size_t j = 0; first + j < clips.size() && j < kClipsPerPage; ++j) {
        const int column = int(j) / kClipCellsPerColumn;
        const int row = int(j) % kClipCellsPerColumn;
        const RECT cell { left + column * kClipCellWidth, top + row * kClipCellHeight,
            left + (column + 1) * kClipCellWidth, top + (row + 1) * kClipCellHeight };
        // The result is not needed: a clip that does not draw keeps its cell, so the ones after it
        // stay in place.
        DrawClipThumbnail(folder + clips[first + j], dc, cell);
    }
}
