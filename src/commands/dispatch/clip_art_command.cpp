// Insert Clip Art: the organizer, the picture's size and its placement.
#include "commands/dispatch/clip_art_command.h"

#include "clipart/clip_catalog.h"
#include "clipart/clip_organizer_dlg.h"
#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "items/draw_item_entity.h"
#include "items/enh_meta_item.h"
#include "items/picture_item.h"
#include "platform/cstring.h"
#include "platform/resources.h"
#include "raster/metafile_player.h"
#include "raster/pics.h"
#include "raster/placeable_metafile.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace {

constexpr WORD kInsertClipArt = 10856;
constexpr int kOrdinary = 0x0008;
constexpr WORD kEndOnly = 0x0004;
constexpr int kStartedByCaller = 2;

void EndRunningCommand(CKrdDoc& document)
{
    document.ExecuteCommand(document.GetCurrentCommand(), kEndOnly);
}

int ScreenPixelsPerInch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // 96 is used when there is no screen; the lower bound of 1 keeps the result from being zero.
    return screen ? std::max(1, int(std::lround(screen->logicalDotsPerInchX()))) : 96;
}

} // namespace

// Returns the width and height as right and bottom. An empty rectangle means that no size could be
// read, and both callers test for it. The file is tried as a picture, then as a placeable
// metafile, then as an enhanced one.
RECT GetPictureFileSize(const CString& path)
{
    RECT size {};
    if (CPics::PictureType(path.GetString()) != kPictureNone) {
        std::unique_ptr<CPicture, void (*)(CPicture*)> picture(
            CPics::OpenPicture(path.GetString()), &CPics::ClosePicture);
        if (picture && picture->width > 0 && picture->height > 0)
            size = RECT { 0, 0, picture->width, picture->height };
        return size;
    }
    PlaceableMetafile placeable;
    if (ReadPlaceableMetafile(path.GetString(), placeable) && placeable.inch > 0
        && placeable.header.key == kPlaceableKey) {
        // `inch` is the number of file units to an inch: a width of 2880 at 1440 to the inch on a
        // 96 dpi screen gives 2880 * 96 / 1440 = 192 pixels. The product is taken in 64 bits to
        // avoid overflow, and abs accepts bounds stored the other way round.
        const int dpi = ScreenPixelsPerInch();
        size.right = int(std::abs(std::int64_t(placeable.width) * dpi / placeable.inch));
        size.bottom = int(std::abs(std::int64_t(placeable.height) * dpi / placeable.inch));
        return size;
    }
    if (CEnhMetaItem::MetafileKindOfFile(path.GetString()) == CEnhMetaItem::kEnhanced) {
        QFile file(QString::fromUtf8(path.GetString()));
        if (!file.open(QIODevice::ReadOnly) || file.size() < 40)
            return size;
        const QByteArray head = file.read(24);
        auto word = [&head](int at) {
            std::int32_t value = 0;
            std::memcpy(&value, head.constData() + at, 4);
            return value;
        };
        // The bounds of the header: left, top, right, bottom (inclusive).
        size.right = std::max(0, word(16) - word(8) + 1);
        // Both edges belong to the bounds, hence the added 1: top 0 and bottom 99 give 100.
        // Reversed bounds come out as 0, which counts as no size.
        size.bottom = std::max(0, word(20) - word(12) + 1);
    }
    return size;
}

BOOL OnInsertClipArt(CKrdDoc& document, UINT, void*)
{
    if (GetFrameContext().GetLastCommandCode() != kStartedByCaller) {
        GetAppContext().StartCommand(document, kInsertClipArt, kOrdinary);
        // If another command is current after the start, this one did not begin and the organizer
        // is not shown.
        if (document.GetCurrentCommand() != kInsertClipArt)
            return TRUE;
    }
    // The former flag is kept and put back after the dialog, so an outer modal state is not
    // cleared.
    const BOOL wasModal = GetFrameContext().SetModalActive(TRUE);
    CClipArtOrganizerDlg organizer(&document);
    const int result = organizer.DoModal();
    GetFrameContext().SetModalActive(wasModal);
    // The organizer's own choice, never a path left over from another command.
    const CString path = result == IDOK ? organizer.GetChosenPath() : CString();
    const RECT size = path.IsEmpty() ? RECT {} : GetPictureFileSize(path);
    if (size.right <= 0 || size.bottom <= 0) {
        // A chosen clip that is no picture (a drawing, a damaged file).
        if (!path.IsEmpty())
            MessageBeep(0);
        // The command is already running here; without this it would stay current with no picture
        // to place.
        EndRunningCommand(document);
        return TRUE;
    }
    // CompleteInsertClipArt reads this path back when it places the picture.
    document.SetCommandFilePath(path);
    document.SetWorkPath(path, 1);
    document.SetPictureRect(size.left, size.top, size.right, size.bottom);
    document.UpdateViewWindows();
    return TRUE;
}

int CompleteInsertClipArt(CKrdDoc& document, std::span<const CPoint3D> points)
{
    std::string path;
    CViewPort* view = document.GetActiveView();
    if (points.empty() || !view || !document.GetCommandFilePath(path) || path.empty())
        return 0;
    const CString file(path);
    RECT size = GetPictureFileSize(file);
    if (size.right <= 0 || size.bottom <= 0)
        return 0;
    double width = size.right;
    double height = size.bottom;
    const double zoom = view->GetZoomFactor();
    if (std::abs(zoom - 1.0) > std::numeric_limits<double>::epsilon()) {
        width *= zoom;
        height *= zoom;
    }
    CPoint3D device[2];
    view->WorldToDevice(points.data(), device, int(std::min<std::size_t>(points.size(), 2)));
    // A single point is the lower-left corner, as device y grows downwards. A 200 by 100 picture
    // at zoom 2 measures 400 by 200; placed at (50, 300) it spans x 50 to 450 and y 100 to 300.
    double left = device[0].x;
    double bottom = device[0].y;
    double right = left + width;
    double top = bottom - height;
    // Two points are opposite corners in either order; the picture is stretched to their box and
    // its own size no longer counts.
    if (points.size() >= 2) {
        left = std::min(device[0].x, device[1].x);
        top = std::min(device[0].y, device[1].y);
        right = left + std::abs(device[1].x - device[0].x);
        bottom = top + std::abs(device[1].y - device[0].y);
    }
    // Top-left, top-right, bottom-right, bottom-left, as the frame keeps them.
    const CPoint3D deviceCorners[4] = { { left, top, device[0].z }, { right, top, device[0].z },
        { right, bottom, device[0].z }, { left, bottom, device[0].z } };
    CPoint3D corners[4];
    view->DeviceToWorld(deviceCorners, corners, 4);
    // The corners take the depth of the first point, replacing what the conversion gave.
    for (CPoint3D& corner : corners)
        corner.z = points[0].z;

    const int kind = CEnhMetaItem::MetafileKindOfFile(file);
    std::unique_ptr<CDrawItem> item;
    if (IsClipMetafileName(file) && kind >= 0)
        item = std::make_unique<CEnhMetaItem>(file, &document, kind);
    else
        item = std::make_unique<CPictureItem>(file, &document);
    // On failure the unique_ptr frees the item and no entity is made.
    if (item->CreateContents() != 1)
        return 0;
    auto* entity
        = new CDrawItemEntity(&document, document.GetRootGroup(), item.release(), corners, 4);
    entity->RecalcExtents(1, 0);
    document.UpdateViewWindows();
    return 1;
}
