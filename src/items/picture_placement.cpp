// Picture placement: file sizes, the bitmap entity of Load Bitmap and the
// picture entities of Insert Picture and Acquire.
#include "items/picture_placement.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/group.h"
#include "geometry/point3d.h"
#include "geometry/type_codes.h"
#include "items/draw_item_entity.h"
#include "items/enh_meta_item.h"
#include "items/picture_item.h"
#include "platform/dc.h"
#include "platform/file.h"
#include "raster/dib_utils.h"
#include "raster/pics.h"
#include "raster/placeable_metafile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>

namespace {

// Turns one or two world points and a picture source into a new drawing entity. A size in pixels
// is read from the file or taken from the document, the points become a device box, and the box's
// corners go back to world coordinates for the entity. The bitmap completion hands the document a
// path through AddEntity, while the other two build an item through CreatePictureEntity. The
// completions refuse an empty box before anything is created, and the document's active view
// supplies the zoom and both conversions.
constexpr double kDeviceLimit = 15000.0;

// An enhanced metafile's bounds (inclusive, in device units of the
// picture): the first record is the header, type 1, with " EMF" at 40.
bool EnhancedMetafileSize(const char* path, int& width, int& height)
{
    // All 44 bytes must be there, since the signature occupies bytes 40 to 43; a shorter file is
    // refused before any field is read.
    std::ifstream file(path, std::ios::binary);
    unsigned char header[44] {};
    if (!file.read(reinterpret_cast<char*>(header), sizeof header))
        return false;
    auto dword = [&](int at) {
        // The bytes are joined lowest first and widened to unsigned before the shift, so a high
        // top byte cannot spill into the sign of an int. The result is signed because bounds may
        // lie left of or above zero.
        return std::int32_t(std::uint32_t(header[at]) | std::uint32_t(header[at + 1]) << 8
            | std::uint32_t(header[at + 2]) << 16 | std::uint32_t(header[at + 3]) << 24);
    };
    if (dword(0) != 1 || std::memcmp(header + 40, " EMF", 4) != 0)
        return false;
    // With left 0 and right 99 the width is 99 - 0 + 1 = 100. The 64-bit subtraction keeps extreme
    // bounds from overflowing before the range check below.
    const std::int64_t w = std::int64_t(dword(16)) - dword(8) + 1;
    const std::int64_t h = std::int64_t(dword(20)) - dword(12) + 1;
    if (w <= 0 || h <= 0 || w > 32767 || h > 32767)
        return false;
    width = int(w);
    height = int(h);
    return true;
}

// A zoom within rounding error of 1 becomes exactly 1, so a picture at that zoom keeps its whole
// pixel size.
double ZoomOf(const CViewPort& view)
{
    const double zoom = view.GetZoomFactor();
    return std::fabs(zoom - 1.0) > std::numeric_limits<double>::epsilon() ? zoom : 1.0;
}

// The device box of a placement: one point is its bottom-left corner with
// the size given, two points its opposite corners.
void PlacementBox(const CViewPort& view, const CPoint3D* points, int count, double width,
    double height, double box[4])
{
    // At least one point is required, and no more than two are converted because the array holds
    // two. Device y grows downwards, so the top is y minus the height: a point at (100, 400) with
    // size 200 by 150 gives left 100, top 250, right 300, bottom 400.
    CPoint3D device[2];
    view.WorldToDeviceExact(points, device, std::min(count, 2));
    if (count < 2) {
        box[0] = device[0].x;
        box[1] = device[0].y - height;
        box[2] = device[0].x + width;
        box[3] = device[0].y;
        return;
    }
    // The given size is ignored here and the points may come in either order: (300, 50) and (100,
    // 200) give left 100, top 50, right 300, bottom 200.
    box[0] = std::min(device[0].x, device[1].x);
    box[1] = std::min(device[0].y, device[1].y);
    box[2] = box[0] + std::fabs(device[1].x - device[0].x);
    box[3] = box[1] + std::fabs(device[1].y - device[0].y);
}

// The world corners of a device box: top left, top right, bottom right,
// bottom left (the order of a drawing-item entity's frame).
void BoxCorners(const CViewPort& view, const double box[4], CPoint3D corners[4])
{
    const CPoint3D device[4] = { { box[0], box[1], 0 }, { box[2], box[1], 0 },
        { box[2], box[3], 0 }, { box[0], box[3], 0 } };
    view.DeviceToWorld(device, corners, 4);
}

// The command's own file wins over the working path. The result may be empty, which the caller
// takes as the sign to ask the user.
std::string CommandOrWorkPath(const CKrdDoc& document)
{
    std::string path;
    if (document.GetCommandFilePath(path) && !path.empty())
        return path;
    return document.GetWorkPath(1);
}

// The BMP file's pixel size, or false when it is no readable BMP file.
bool BmpPixelSize(const char* path, LONG& width, LONG& height)
{
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead))
        return false;
    // Both headers are read in one go. The buffer starts as zeros, but a file too short to fill it
    // is refused, so those zeros never pass for a size.
    BYTE header[kBmpFileHeaderBytes + kInfoHeaderBytes] {};
    const UINT got = file.Read(header, UINT(sizeof header));
    if (got < kBmpFileHeaderBytes || WORD(header[0] | header[1] << 8) != kBmpFileType)
        return false;
    if (got < sizeof header)
        return false;
    const BYTE* info = header + kBmpFileHeaderBytes;
    auto dword = [&](int at) {
        return std::int32_t(std::uint32_t(info[at]) | std::uint32_t(info[at + 1]) << 8
            | std::uint32_t(info[at + 2]) << 16 | std::uint32_t(info[at + 3]) << 24);
    };
    width = dword(4);
    // A BMP stores a negative height when its rows run from top to bottom, so -480 still means 480
    // rows. Zero sizes are left for the callers to reject.
    height = std::abs(dword(8));
    return true;
}

} // namespace

CRect BitmapFileSize(const char* path)
{
    LONG width = 0, height = 0;
    if (!BmpPixelSize(path, width, height) || width <= 0 || height <= 0)
        return CRect();
    return CRect(0, 0, int(width), int(height));
}

CRect PictureFileSize(const char* path)
{
    if (!path || !*path)
        return CRect();
    // The raster kinds are tried first, then the enhanced metafile header, then the placeable one;
    // the first that matches decides the size.
    const short kind = CPics::PictureType(path);
    if (kind >= 1 && kind <= 8) {
        // The picture is opened just to be measured, so its size is copied out before it is
        // closed.
        CPicture* picture = CPics::OpenPicture(path, 0);
        CRect size;
        if (picture && picture->width >= 0 && picture->height >= 0)
            size = CRect(0, 0, picture->width, picture->height);
        CPics::ClosePicture(picture);
        return size;
    }
    int width = 0, height = 0;
    if (EnhancedMetafileSize(path, width, height))
        return CRect(0, 0, width, height);
    PlaceableMetafile placeable;
    if (IsPlaceableMetafileFile(path) && ReadPlaceableMetafile(path, placeable)
        && placeable.inch > 0) {
        // The box is in units of which `inch` make one inch: 2880 units at 1440 per inch on a 96
        // dpi screen give 2880 * 96 / 1440 = 192 pixels. Multiplying first, in 64 bits, keeps the
        // fraction of an inch, and the check on `inch` above prevents a division by zero.
        const int dpi = GetScreenDpi();
        return CRect(0, 0, int(std::int64_t(std::abs(placeable.width)) * dpi / placeable.inch),
            int(std::int64_t(std::abs(placeable.height)) * dpi / placeable.inch));
    }
    return CRect();
}

CRect AskBitmapFile(CString& path)
{
    CString chosen;
    // Cancelling leaves the caller's path as it was. A chosen file that cannot be measured does
    // replace it, so callers must test the returned rectangle and not the path.
    if (!GetAppContext().PromptOpenPicture(chosen, FALSE))
        return CRect();
    path = chosen;
    return BitmapFileSize(chosen);
}

CRect AskPictureFile(CString& path)
{
    CString chosen;
    if (!GetAppContext().PromptOpenPicture(chosen, TRUE))
        return CRect();
    path = chosen;
    return PictureFileSize(chosen);
}

int CompleteLoadBitmap(CKrdDoc& document, const CPoint3D* points, int count)
{
    CViewPort* view = document.GetActiveView();
    if (!view || !points || count < 1)
        return 0;
    count = std::min(count, 2);
    // The file as it was chosen: names are compared exactly on this system,
    // so neither its case nor its extension is touched.
    CString path(document.GetWorkPath(1).c_str());
    if (path.IsEmpty() && AskBitmapFile(path).IsRectEmpty())
        return 0;
    LONG width = 0, height = 0;
    // The size is read again because a path from the working slot has not been through the
    // dialog's check.
    if (!BmpPixelSize(path, width, height) || width <= 0 || height <= 0)
        return 0;
    if (GetAppContext().IsMacroRecording())
        document.SetCommandFilePath(path);
    const CViewPort& port = *view;
    double box[4];
    if (count < 2) {
        // The file's pixels at the view's zoom, as Insert Picture places.
        const double zoom = ZoomOf(port);
        PlacementBox(port, points, 1, double(width) * zoom, double(height) * zoom, box);
    } else {
        PlacementBox(port, points, 2, 0, 0, box);
        // The limit applies to the two-point box and moves its right and bottom edges while the
        // top-left corner stays: a box from 0 to 20000 ends at 15000.
        box[2] = std::min(box[2], box[0] + kDeviceLimit);
        box[3] = std::min(box[3], box[1] + kDeviceLimit);
    }
    if (box[2] <= box[0] || box[3] <= box[1])
        return 0;
    // Bottom-left, bottom-right, top-right, top-left.
    const CPoint3D device[4] = { { box[0], box[3], 0 }, { box[2], box[3], 0 },
        { box[2], box[1], 0 }, { box[0], box[1], 0 } };
    CPoint3D corners[4];
    // These corners start at the bottom left, unlike those of BoxCorners, so the two orders must
    // not be exchanged.
    port.DeviceToWorld(device, corners, 4);
    return document.AddEntity(kPictureType, corners, 4, path);
}

CDrawItemEntity* CreatePictureEntity(
    CKrdDoc& document, const char* path, const CPoint3D* corners, CPicture* picture)
{
    CDrawItem* item = nullptr;
    int made = 0;
    // A given picture takes precedence over the path. From this call on the item owns it, also on
    // failure, so the caller must not close it afterwards.
    if (picture) {
        auto* pictureItem = new CPictureItem(CString(), &document);
        made = pictureItem->CreateContentsFromPicture(picture);
        item = pictureItem;
    } else if (path && *path) {
        const short kind = CPics::PictureType(path);
        if (kind >= 1 && kind <= 8) {
            item = new CPictureItem(CString(path), &document);
        } else if (const int metafile = CEnhMetaItem::MetafileKindOfFile(path); metafile >= 0) {
            item = new CEnhMetaItem(CString(path), &document, metafile);
        }
        made = item ? item->CreateContents() : 0;
    }
    if (!item)
        return nullptr;
    // An item that exists but got no contents is disposed of through its own Delete, before any
    // entity refers to it.
    if (made != 1) {
        item->Delete(TRUE);
        return nullptr;
    }
    auto* entity = new CDrawItemEntity(&document, document.GetRootGroup(), item, corners, 4);
    entity->RecalcExtents(1, 0);
    entity->InvalidateInViews(nullptr, 1);
    return entity;
}

int CompleteInsertPicture(CKrdDoc& document, const CPoint3D* points, int count)
{
    CViewPort* view = document.GetActiveView();
    if (!view || !points || count < 1)
        return 0;
    count = std::min(count, 2);
    CString path(CommandOrWorkPath(document).c_str());
    if (path.IsEmpty() && AskPictureFile(path).IsRectEmpty())
        return 0;
    const CRect size = PictureFileSize(path);
    if (size.IsRectEmpty())
        return 0;
    const double zoom = ZoomOf(*view);
    double box[4];
    PlacementBox(*view, points, count, size.Width() * zoom, size.Height() * zoom, box);
    // Two points on one vertical or horizontal line enclose nothing, so no entity is made.
    if (box[2] <= box[0] || box[3] <= box[1])
        return 0;
    CPoint3D corners[4];
    BoxCorners(*view, box, corners);
    return CreatePictureEntity(document, path, corners, nullptr) ? 1 : 0;
}

int PlaceAcquiredImage(CKrdDoc& document, const CPoint3D* points, int count)
{
    CViewPort* view = document.GetActiveView();
    if (!document.GetAcquiredDib() || !view || !points || count < 1)
        return 0;
    count = std::min(count, 2);
    const CRect size = document.GetPictureRect();
    const double zoom = ZoomOf(*view);
    double box[4];
    PlacementBox(*view, points, count, size.Width() * zoom, size.Height() * zoom, box);
    if (box[2] <= box[0] || box[3] <= box[1])
        return 0;
    // The picture is created after the box has been accepted, so the earlier returns have nothing
    // to free.
    CPicture* picture = CPics::CreatePicture(document.GetAcquiredDib(), 1, 0);
    if (!picture)
        return 0;
    CPoint3D corners[4];
    BoxCorners(*view, box, corners);
    CDrawItemEntity* entity = CreatePictureEntity(document, "", corners, picture);
    // The document's acquired image is let go whether or not the entity was made; the item works
    // from the picture created above.
    document.SetAcquiredDib(nullptr);
    return entity ? 1 : 0;
}
