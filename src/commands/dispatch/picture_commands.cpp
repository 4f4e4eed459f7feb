// Picture commands: placement starters, adjustments of the selected picture
// and their update rules.
#include "commands/dispatch/picture_commands.h"

#include "commands/dispatch/command_map.h"
#include "commands/dispatch/snap_commands.h"
#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/shade_entity.h"
#include "items/draw_item_entity.h"
#include "items/enh_meta_item.h"
#include "items/picture_item.h"
#include "items/picture_placement.h"
#include "platform/clipboard.h"
#include "platform/cmd_target.h"
#include "platform/dc.h"
#include "platform/resources.h"
#include "platform/scanner_source.h"
#include "platform/win_app.h"
#include "platform/wnd.h"
#include "raster/dib_utils.h"
#include "raster/pics.h"
#include "raster/picture_adjust.h"

#include <QFileInfo>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Places pictures from files, the scanner or the clipboard, and changes the selected picture's
// pixels or the crop mode. Placement has two steps: a starter works out the size and stores it in
// the document as a picture rectangle or placement record, and a completion later builds the
// entity from the points. Adjustments act at once on the selection: the command starts, the undo
// copy gets its own item, the pixels change and the views are redrawn. The update handlers look at
// the same selection to set the menu state.
constexpr WORD kLoadBitmap = 10209;
constexpr WORD kInsertPicture = 10855;
constexpr WORD kAcquire = 10511;
constexpr WORD kSelectSource = 10512;
constexpr int kOrdinary = 0x0008;
constexpr int kNested = 0x0040;
constexpr WORD kTransparentColor = 10882;
constexpr WORD kImmediate = 0x2000;
constexpr WORD kEndOnly = 0x0004;
// The main frame's last command code of a command posted while it runs.
constexpr int kStartedByCaller = 2;
constexpr UINT kNotFoundString = 64009;

CCmdUI& Ui(void* extra)
{
    return *static_cast<CCmdUI*>(extra);
}

CDrawItemEntity* SelectedItemEntity(CKrdDoc& document)
{
    return dynamic_cast<CDrawItemEntity*>(document.GetFirstSelectedEntity());
}

// Returns the item and, through `entity`, the entity that holds it. Both are set or both are null:
// a selected entity whose item is of another kind gives null for the two, so callers need to test
// just the item before they use the entity.
CPictureItem* SelectedPicture(CKrdDoc& document, CDrawItemEntity** entity = nullptr)
{
    CDrawItemEntity* placed = SelectedItemEntity(document);
    auto* item = placed ? dynamic_cast<CPictureItem*>(placed->GetItem()) : nullptr;
    if (entity)
        *entity = item ? placed : nullptr;
    return item;
}

void ShowNotFound(const std::string& path)
{
    CString text;
    text.Format(LoadStringOr(kNotFoundString, "%s was not found!"), path.c_str());
    const BOOL was = GetFrameContext().SetModalActive(TRUE);
    AfxMessageBox(text, MB_OK);
    GetFrameContext().SetModalActive(was);
}

// The picture's file and size chosen: it waits for its placement points,
// or, with no size (cancelled, or no picture), the command ends.
BOOL WaitForPlacement(CKrdDoc& document, WORD id, const CString& path, const CRect& size)
{
    if (size.IsRectEmpty()) {
        document.ExecuteCommand(id, kEndOnly);
        return FALSE;
    }
    document.SetCommandFilePath(path);
    document.SetWorkPath(path, 1);
    document.SetPictureRect(0, 0, size.Width(), size.Height());
    document.UpdateViewWindows();
    DrawInitialRubberBand(document, id);
    return TRUE;
}

// The shared pattern of Load Bitmap and Insert Picture.
BOOL StartPicturePlacement(CKrdDoc& document, WORD id)
{
    // A command already started by the caller must not be started a second time. Otherwise it is
    // started here, and the handler stops if another command is current afterwards, since the
    // steps below would then set a file and rectangle for the wrong one.
    if (GetFrameContext().GetLastCommandCode() != kStartedByCaller) {
        if (!GetAppContext().StartCommand(document, id, kOrdinary))
            return TRUE;
        if (document.GetCurrentCommand() != id)
            return TRUE;
    }
    std::string given;
    CString path;
    CRect size;
    if (document.GetCommandFilePath(given) && !given.empty()) {
        // A typed or recorded name without an ending may stand for a BMP
        // file; the name is otherwise taken as it is.
        if (id == kLoadBitmap && !QFileInfo::exists(QString::fromStdString(given))
            && QFileInfo(QString::fromStdString(given)).suffix().isEmpty())
            given += ".bmp";
        // A folder of that name exists but is not a file, so it is reported as not found as well.
        if (!QFileInfo(QString::fromStdString(given)).isFile()) {
            ShowNotFound(given);
            document.ExecuteCommand(id, kEndOnly);
            return TRUE;
        }
        path = given.c_str();
        size = id == kLoadBitmap ? BitmapFileSize(path) : PictureFileSize(path);
    } else {
        CViewPort* view = document.GetActiveView();
        if (view)
            view->SetCommandCursor(view->GetCurrentPoint());
        // The focus hold is released while the dialog is up and taken again afterwards, also when
        // the user cancels; the cancel shows as an empty size, which WaitForPlacement turns into
        // the end of the command.
        document.SetFocusHold(0);
        size = id == kLoadBitmap ? AskBitmapFile(path) : AskPictureFile(path);
        document.UpdateViewWindows();
        document.SetFocusHold(1);
    }
    return WaitForPlacement(document, id, path, size);
}

// Redraws the picture's entity after its pixels changed.
void ShowChangedPicture(CPictureItem& item, CDrawItemEntity& entity)
{
    // The cached drawing goes first, so that the repaint asked for next is made from the changed
    // pixels.
    item.DropCachedDrawing();
    entity.InvalidateInViews(nullptr, 1);
}

// The start of the command saved a copy of the selected entity for its undo
// step; the copy shares the entity's item, so it gets an item of its own
// that holds the picture as it is before the change.
void KeepPictureForUndo(CKrdDoc& document, CDrawItemEntity& entity, CPictureItem& item)
{
    // The copy was added after the entity, so its id is higher; the search runs from the newest id
    // down and stops above the entity's own. Sharing the same item pointer is what identifies the
    // copy. This has to run after StartCommand, which makes the copy, and before any pixel
    // changes, as the clone takes the picture as it is now.
    for (int id = document.GetNextEntityID() - 1; id > entity.GetID(); --id) {
        auto* copy = dynamic_cast<CDrawItemEntity*>(document.GetEntity(id));
        if (!copy || copy->GetItem() != &item)
            continue;
        auto* before = static_cast<CPictureItem*>(item.Clone());
        // The flag goes with the old pixels, so that Reset Picture, which is enabled by it,
        // matches the picture an undo brings back.
        before->SetModified(item.IsModified());
        copy->SetItem(before);
        return;
    }
}

// The bitmap on the clipboard as a picture; null when there is none or it
// does not read.
CPicture* ClipboardPicture()
{
    // The format is tested first, so the clipboard is not opened when it holds no bitmap. Once it
    // is open, all paths lead through CloseClipboard below.
    if (!IsClipboardFormatAvailable(CF_DIB) || !OpenClipboard(nullptr))
        return nullptr;
    GlobalBlock copy;
    if (HGLOBAL block = GetClipboardData(CF_DIB)) {
        const std::size_t size = GlobalSize(block);
        const void* data = GlobalLock(block);
        if (data && size > 0) {
            // The block from GetClipboardData belongs to the clipboard and may not be used after
            // it is closed, so its bytes are copied into a block of our own and the picture is
            // made from that.
            copy = GlobalBlock(size);
            if (GlobalBlock::Guard lock = copy.Lock(); lock)
                std::memcpy(lock.data(), data, size);
        }
        if (data)
            GlobalUnlock(block);
    }
    CloseClipboard();
    return copy ? CPics::CreatePicture(copy.handle(), 1, 0) : nullptr;
}

// Device units per world unit in the document's active view; 1 without one.
double DeviceUnitsPerWorldUnit(CKrdDoc& document)
{
    CViewPort* view = document.GetActiveView();
    if (!view)
        return 1.0;
    // The scale is the length on the device of one world unit along x. Taking the distance keeps
    // it right in a turned view: ends at (100, 200) and (103, 204) give 5.
    const CPoint3D world[2] = { { 0.0, 0.0, 0.0 }, { 1.0, 0.0, 0.0 } };
    CPoint3D device[2];
    view->WorldToDeviceExact(world, device, 2);
    const double d = std::hypot(device[1].x - device[0].x, device[1].y - device[0].y);
    // Callers divide by this value, so a zero or non-finite length falls back to 1.
    return d > 0.0 && std::isfinite(d) ? d : 1.0;
}

// The custom filter of Emboss+.
constexpr ImageFilter5x5 kEmbossPlus
    = { { 0, 0, 0, 0, 0, 0, 1, -1, -1, 0, 0, 1, -2, -1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0 }, 1, 160 };

// The change of adjustment command `id` made on the picture in place.
void ApplyAdjustment(CPicture* picture, UINT id)
{
    switch (id) {
    case 10878:
        AdjustBrightnessContrast(picture, 0, 20);
        break;
    case 10879:
        AdjustBrightnessContrast(picture, 0, -20);
        break;
    case 10880:
        AdjustBrightnessContrast(picture, 60, 0);
        break;
    case 10881:
        AdjustBrightnessContrast(picture, -60, 0);
        break;
    case 10896:
        ApplyImageFilter(picture, 0, &kEmbossPlus);
        break;
    case 10897:
        ConvertPictureToGray(picture);
        break;
    // This branch takes any id without a case of its own, so a new adjustment needs a case above:
    // 10898 would otherwise be run as filter kind 13.
    default: {
        // 10885-10888 are the kinds 1 to 4, 10890-10895 the kinds 5 to 10.
        const int kind = id <= 10888 ? int(id) - 10884 : int(id) - 10885;
        ApplyImageFilter(picture, kind, nullptr);
        break;
    }
    }
}

// The shaded object alone in the selection, if that is what is selected.
CShadeEntity* SelectedShadedObject(CKrdDoc& document)
{
    // The list starts with its count and the ids follow, so list[0] == 1 means exactly one
    // selected entity. The id is copied out before the list is unlocked, and 0 stands for no
    // single selection.
    const int* list = document.LockSelectionList();
    const int id = list && list[0] == 1 ? list[1] : 0;
    document.UnlockSelectionList();
    return id > 0 ? dynamic_cast<CShadeEntity*>(document.GetEntity(id)) : nullptr;
}

} // namespace

BOOL OnLoadBitmap(CKrdDoc& document, UINT, void*)
{
    return StartPicturePlacement(document, kLoadBitmap);
}

// Takes the path from its caller, and opens the dialog when `ask` is set or the path is empty.
// Unlike OnLoadBitmap it does not start the command and adds no ".bmp" to a given name. Returns 1
// when the placement is waiting, 0 when an empty size has ended the command.
int PrepareLoadBitmap(CKrdDoc& document, const char* path, BOOL ask)
{
    CString chosen(path ? path : "");
    CRect size;
    if (ask || chosen.IsEmpty()) {
        document.SetFocusHold(0);
        size = AskBitmapFile(chosen);
        document.UpdateViewWindows();
        document.SetFocusHold(1);
    } else {
        size = BitmapFileSize(chosen);
    }
    return WaitForPlacement(document, kLoadBitmap, chosen, size) ? 1 : 0;
}

BOOL OnInsertPicture(CKrdDoc& document, UINT, void*)
{
    return StartPicturePlacement(document, kInsertPicture);
}

BOOL OnAdjustPicture(CKrdDoc& document, UINT id, void*)
{
    // Comes before the change because the start saves the copy of the entity that
    // KeepPictureForUndo looks for.
    GetAppContext().StartCommand(document, WORD(id), kOrdinary);
    CDrawItemEntity* entity = nullptr;
    CPictureItem* item = SelectedPicture(document, &entity);
    if (item && item->GetPicture()) {
        KeepPictureForUndo(document, *entity, *item);
        ApplyAdjustment(item->GetPicture(), id);
        item->SetModified(TRUE);
        ShowChangedPicture(*item, *entity);
        document.SetModifiedFlag(TRUE);
    } else if (CShadeEntity* shaded = SelectedShadedObject(document)) {
        // The shaded object's rendered image, until it is rendered again.
        QImage* image = shaded->GetImagePicture();
        if (!image)
            image = shaded->CreateImagePicture();
        if (image && !image->isNull()) {
            // The rendered image is wrapped in a temporary picture so that the same adjustment
            // code serves both kinds of object; the result is copied back below.
            CPicture picture;
            picture.image = image->convertToFormat(QImage::Format_RGB32);
            picture.width = short(image->width());
            picture.height = short(image->height());
            picture.bitsPerPixel = 24;
            ApplyAdjustment(&picture, id);
            // White is where the image shows what lies below: it stays so.
            const QImage before = image->convertToFormat(QImage::Format_RGB32);
            // Converted again because the adjustment may leave the image in another format, while
            // the loop reads its rows as 32-bit QRgb values. The loop bounds also allow for a
            // changed size.
            QImage after = picture.image.convertToFormat(QImage::Format_RGB32);
            for (int y = 0; y < after.height() && y < before.height(); ++y) {
                const auto* was = reinterpret_cast<const QRgb*>(before.constScanLine(y));
                auto* row = reinterpret_cast<QRgb*>(after.scanLine(y));
                // The mask leaves out the alpha byte, so white counts as white whatever its alpha.
                // Without this step Brightness -60 (10881), for example, would darken the white
                // ground and hide what lies below it.
                for (int x = 0; x < after.width() && x < before.width(); ++x)
                    if ((was[x] & 0xFFFFFFu) == 0xFFFFFFu)
                        row[x] = was[x];
            }
            *image = std::move(after);
            shaded->InvalidateInViews(nullptr, 1);
        }
    }
    document.ExecuteCommand(WORD(id), kImmediate);
    return TRUE;
}

BOOL OnPictureColourCommand(CKrdDoc& document, UINT id, void*)
{
    // Starts the command and changes nothing yet; the work is done in RunPictureColourCommand once
    // a point is given.
    GetAppContext().StartCommand(document, WORD(id), kNested);
    return TRUE;
}

int RunPictureColourCommand(CKrdDoc& document, WORD id, const CPoint3D* points, int count)
{
    CDrawItemEntity* entity = nullptr;
    CPictureItem* item = SelectedPicture(document, &entity);
    if (!item || !item->GetPicture() || !points || count < 1)
        return 0;
    CViewPort* view = document.GetActiveView();
    // Any id other than 10882 picks the colour at the point and leaves the picture as it is, so it
    // needs no undo copy and does not mark the document changed.
    if (id != kTransparentColor)
        return item->PickColorAt(entity, points[0], view) ? 1 : 0;
    // The undo copy must have its own item before the transparent colour is set, or the change
    // would show in the copy too.
    KeepPictureForUndo(document, *entity, *item);
    if (!item->SetTransparentColorAt(entity, points[0], view))
        return 0;
    item->SetModified(TRUE);
    ShowChangedPicture(*item, *entity);
    document.SetModifiedFlag(TRUE);
    return 1;
}

BOOL OnCropPicture(CKrdDoc& document, UINT, void*)
{
    constexpr WORD kObjectSelectMode = 10000;
    CAppContext& app = GetAppContext();
    // The mode is flipped before 10000 is started and run, so that object selection begins with
    // the new setting.
    app.SetCropMode(!app.IsCropMode());
    app.StartCommand(document, kObjectSelectMode, kNested);
    document.ExecuteCommand(kObjectSelectMode, kImmediate);
    return TRUE;
}

BOOL OnPictureFilterMenu(CKrdDoc&, UINT, void*)
{
    // These ids must stay in step with ApplyAdjustment: 10896 and 10897 have their own cases, and
    // the rest become filter kinds by subtraction, with 10889 left out of the numbering.
    static const PopupItem items[] = { { 10885, "&Smooth" }, { 10886, "S&mooth+" },
        { 10887, "&Blur" }, { 10888, "Sha&rpen" }, { 10890, "&Detail" }, { 10891, "Edge &Enhance" },
        { 10892, "Edge Enh&ance+" }, { 10893, "&Find Edges" }, { 10894, "&Contour" },
        { 10895, "Emb&oss" }, { 10896, "Embo&ss+" }, { 10897, "Convert To &Gray" } };
    TrackPopupAtCursor(items, AfxGetMainWnd());
    return TRUE;
}

BOOL OnResetPicture(CKrdDoc& document, UINT, void*)
{
    CDrawItemEntity* entity = nullptr;
    CPictureItem* item = SelectedPicture(document, &entity);
    if (!item)
        return TRUE;
    item->ReloadPicture();
    ShowChangedPicture(*item, *entity);
    return TRUE;
}

BOOL OnUpdateAdjustPicture(CKrdDoc& document, UINT, void* extra)
{
    CPictureItem* item = SelectedPicture(document);
    // Follows the choice made in OnAdjustPicture: a picture item needs its picture loaded, and a
    // shaded object counts when it is the one selected entity.
    Ui(extra).Enable(
        (item && item->GetPicture()) || (!item && SelectedShadedObject(document) != nullptr));
    return TRUE;
}

BOOL OnUpdatePictureSelected(CKrdDoc& document, UINT, void* extra)
{
    Ui(extra).Enable(SelectedPicture(document) != nullptr);
    return TRUE;
}

BOOL OnUpdateCropPicture(CKrdDoc& document, UINT, void* extra)
{
    Ui(extra).SetCheck(GetAppContext().IsCropMode() ? 1 : 0);
    const CDrawItemEntity* entity = SelectedItemEntity(document);
    const CDrawItem* item = entity ? entity->GetItem() : nullptr;
    const bool content
        = dynamic_cast<const CPictureItem*>(item) || dynamic_cast<const CEnhMetaItem*>(item);
    // `content` can be true only when the entity exists, so the angle is read safely after it.
    // Cropping is offered for pictures and metafiles that are not turned at all; the comparison
    // with 0.0 is exact.
    Ui(extra).Enable(content && entity->GetAngle() == 0.0);
    return TRUE;
}

BOOL OnUpdateSelectColor(CKrdDoc& document, UINT, void* extra)
{
    CPictureItem* item = SelectedPicture(document);
    Ui(extra).Enable(item && item->GetPicture());
    return TRUE;
}

BOOL OnUpdateTransparentColor(CKrdDoc& document, UINT, void* extra)
{
    // Only ever disables; with a picture selected the state is left as the caller set it.
    if (!SelectedPicture(document))
        Ui(extra).Enable(FALSE);
    return TRUE;
}

BOOL OnUpdateResetPicture(CKrdDoc& document, UINT, void* extra)
{
    CPictureItem* item = SelectedPicture(document);
    Ui(extra).Enable(item && item->IsModified());
    return TRUE;
}

BOOL OnAcquireImage(CKrdDoc& document, UINT, void*)
{
    // Drops the bitmap of an earlier scan first, so that none is left behind if this one stops
    // early.
    document.SetAcquiredDib(nullptr);
    const std::string device = CScannerSource::DefaultDevice();
    if (device.empty()) {
        AfxMessageBox("No scanner is found.", MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
    }
    CWnd* main = AfxGetMainWnd();
    const ScanResult scan = CScannerSource::Scan(device, main ? main->GetSafeHwnd() : nullptr);
    if (scan.quitRequested)
        return TRUE;
    // A scan without a bitmap and without an error text ends quietly; a message appears only when
    // there is something to say.
    if (!scan.dib) {
        if (!scan.error.IsEmpty())
            AfxMessageBox(scan.error, MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
    }
    document.SetAcquiredDib(scan.dib);
    // While this is set, OnUpdateScanner keeps the scanner commands disabled. Each return below
    // has to clear it, and the failing ones also drop the bitmap stored above.
    document.SetAcquiring(1);
    const double xDpi = ResolutionToDpi(scan.units, scan.xResolution);
    const double yDpi = ResolutionToDpi(scan.units, scan.yResolution);
    if (main)
        main->ShowWindow(SW_SHOW);
    if (!GetAppContext().StartCommand(document, kAcquire, kOrdinary)) {
        document.SetAcquiredDib(nullptr);
        document.SetAcquiring(0);
        return TRUE;
    }
    const void* header = GlobalLock(scan.dib);
    double width = double(GetDibWidth(header));
    // A DIB stored from the top row down has a negative height, so the sign is removed before the
    // size is worked out.
    double height = double(std::abs(GetDibHeight(header)));
    GlobalUnlock(scan.dib);
    // A scan of known resolution comes at its size on the screen.
    if (scan.units != kScanPixels && xDpi > 0.0 && yDpi > 0.0) {
        // At 300 dpi on a 96 dpi screen, 2480 pixels become 793.6, which is rounded up to 794
        // below. A scan measured in plain pixels, or with a resolution of zero, keeps its pixel
        // size.
        width *= double(GetScreenDpi()) / xDpi;
        height *= double(GetScreenDpi()) / yDpi;
    }
    // Rounding up keeps a small scan from shrinking to an empty rectangle: 0.3 becomes 1.
    const CRect size(0, 0, int(std::ceil(width)), int(std::ceil(height)));
    if (size.IsRectEmpty()) {
        document.ExecuteCommand(kAcquire, kEndOnly);
        document.SetAcquiredDib(nullptr);
        document.SetAcquiring(0);
        return TRUE;
    }
    // The bitmap stays with the document from here on, as the command is now waiting for its
    // placement.
    document.SetPictureRect(0, 0, size.Width(), size.Height());
    document.UpdateViewWindows();
    DrawInitialRubberBand(document, kAcquire);
    document.SetAcquiring(0);
    return TRUE;
}

BOOL OnSelectScanner(CKrdDoc& document, UINT, void*)
{
    GetAppContext().RunDialogCommand(document, kSelectSource);
    return TRUE;
}

BOOL OnUpdateScanner(CKrdDoc& document, UINT, void* extra)
{
    Ui(extra).Enable(ScannerSupportBuilt() && !document.IsAcquiring());
    return TRUE;
}

// Reads the clipboard picture just to measure it and lets it go on return. The placement record
// receives a box in world units with its lower-left corner at the origin: 200 pixels at 4 device
// units per world unit make it 50 wide. Returns 0 and leaves the record alone when there is no
// usable picture.
int PreparePastePicture(CKrdDoc& document)
{
    const std::unique_ptr<CPicture> picture(ClipboardPicture());
    if (!picture || picture->width <= 0 || picture->height <= 0)
        return 0;
    const double perUnit = DeviceUnitsPerWorldUnit(document);
    CHandleRecord& placement = *document.GetPlacementRecord();
    placement.corners[0] = CPoint3D(0.0, 0.0, 0.0);
    placement.corners[1] = CPoint3D(picture->width / perUnit, picture->height / perUnit, 0.0);
    placement.count = 1;
    placement.points[0] = CPoint3D(0.0, 0.0, 0.0);
    return 1;
}

int CompletePastePicture(CKrdDoc& document, const CPoint3D* points, int count)
{
    if (!points || count < 1)
        return 0;
    // The size comes from the record filled by PreparePastePicture, which must therefore run
    // first; the pixels are read from the clipboard again.
    const CHandleRecord& box = *document.GetPlacementRecord();
    const double width = box.corners[1].x - box.corners[0].x;
    const double height = box.corners[1].y - box.corners[0].y;
    // Written as !(width > 0.0) so that a NaN is refused along with zero and negative sizes.
    if (!(width > 0.0) || !(height > 0.0) || !std::isfinite(width) || !std::isfinite(height))
        return 0;
    CPicture* picture = ClipboardPicture();
    if (!picture)
        return 0;
    // Top left, top right, bottom right, bottom left; the point is the
    // bottom-left corner.
    const CPoint3D& at = points[0];
    // For a point at (10, 20) and a box of 50 by 30 the corners are (10, 50), (60, 50), (60, 20)
    // and (10, 20), all at the height z of the point.
    const CPoint3D corners[4] = { { at.x, at.y + height, at.z },
        { at.x + width, at.y + height, at.z }, { at.x + width, at.y, at.z }, at };
    return CreatePictureEntity(document, "", corners, picture) ? 1 : 0;
}

int CompleteLoadBitmapCommand(CKrdDoc& document, std::vector<CPoint3D>& points, int& count)
{
    // The result is reduced to 1 or 0 here, with zero and negative values both counting as
    // failure; the two completions below pass theirs on unchanged.
    return CompleteLoadBitmap(document, points.data(), count) > 0 ? 1 : 0;
}

int CompleteInsertPictureCommand(CKrdDoc& document, std::vector<CPoint3D>& points, int& count)
{
    return CompleteInsertPicture(document, points.data(), count);
}

int CompleteAcquireCommand(CKrdDoc& document, std::vector<CPoint3D>& points, int& count)
{
    return PlaceAcquiredImage(document, points.data(), count);
}
