// CKrdCmdExec: Select All, Copy, Erase (Cut is Copy then Erase), and the
// drawing's own clipboard format with the least paste of it.
#include "commands/exec/exec_clipboard.h"

#include "commands/exec/exec_select_support.h"
#include "commands/exec/krd_cmd_exec.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/direct_change_step.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "document/selection_presentation.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "platform/archive.h"
#include "platform/clipboard.h"
#include "platform/dc.h"
#include "platform/dib.h"
#include "platform/file.h"
#include "platform/global_memory.h"

#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <iterator>

namespace {

constexpr BYTE kSelected = 1;
// The clipboard format's name: the MIME type of the program's drawings, the
// type under which other programs and another copy of this one find it.
constexpr const char* kNativeFormatName = "application/x-tessaly";
// The selection's pictures for other programs, under their MIME types.
constexpr const char* kPngFormatName = "image/png";
constexpr const char* kSvgFormatName = "image/svg+xml";
// Reading as Paste keeps the drawing's unit (the document's store does not
// take the unit of what it pastes).
constexpr WORD kPasteCommand = 57637;

// What storing the selection changes of the document for a moment.
class SelectionStoreScope {
public:
    explicit SelectionStoreScope(CKrdDoc& document)
        : m_doc(document)
        , m_command(document.GetCurrentCommand())
        , m_saveSelection(document.GetSaveSelection())
        , m_selectedOnly(GetFileCommandState().saveSelectedOnly)
    {
        m_doc.SetSaveSelection(TRUE);
        GetFileCommandState().saveSelectedOnly = TRUE;
    }
    ~SelectionStoreScope()
    {
        m_doc.SetSaveSelection(m_saveSelection);
        GetFileCommandState().saveSelectedOnly = m_selectedOnly;
        m_doc.SetCurrentCommand(m_command);
    }
    SelectionStoreScope(const SelectionStoreScope&) = delete;
    SelectionStoreScope& operator=(const SelectionStoreScope&) = delete;

private:
    CKrdDoc& m_doc;
    WORD m_command;
    BOOL m_saveSelection;
    BOOL m_selectedOnly;
};

// Pixels around the selection in its picture, and the largest side of a
// picture (a selection zoomed far in is not copied as a picture).
constexpr int kPictureMargin = 2;
constexpr int kLargestPictureSide = 8192;

// The selection as the active view shows it, cut to its screen extents, as
// a packed 24-bit bitmap; empty without a view or a visible selection.
std::vector<BYTE> SelectionPicture(CKrdDoc& document)
{
    CViewPort* view = document.GetActiveView();
    CRect box;
    if (!view || !document.GetScreenExtents(&box, TRUE, view, nullptr))
        return {};
    box.InflateRect(kPictureMargin, kPictureMargin);
    if (box.Width() <= 0 || box.Height() <= 0 || box.Width() > kLargestPictureSide
        || box.Height() > kLargestPictureSide)
        return {};
    QImage image(box.Width(), box.Height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        CDC dc;
        dc.AttachImage(&image);
        dc.SetViewportOrg(-box.left, -box.top);
        const double clip[4]
            = { double(box.left), double(box.top), double(box.right), double(box.bottom) };
        // No selection marks: the picture shows the drawing only.
        document.DrawEntities(&dc, view, clip, 0, TRUE, 1);
    }
    return PackedDibFromImage(image, 24);
}

bool PutBlock(UINT format, const std::vector<BYTE>& bytes)
{
    if (bytes.empty())
        return false;
    GlobalBlock block(bytes.size());
    if (!block)
        return false;
    if (GlobalBlock::Guard lock = block.Lock(); lock)
        std::memcpy(lock.data(), bytes.data(), bytes.size());
    if (!SetClipboardData(format, block.handle()))
        return false;
    block.Detach();
    return true;
}

bool PutBlock(UINT format, const QByteArray& bytes)
{
    return PutBlock(format,
        std::vector<BYTE>(reinterpret_cast<const BYTE*>(bytes.constData()),
            reinterpret_cast<const BYTE*>(bytes.constData()) + bytes.size()));
}

std::vector<BYTE> ReadClipboardBytes(UINT format)
{
    std::vector<BYTE> bytes;
    if (!IsClipboardFormatAvailable(format) || !OpenClipboard(nullptr))
        return bytes;
    if (HGLOBAL block = GetClipboardData(format)) {
        const std::size_t size = GlobalSize(block);
        if (const void* data = GlobalLock(block)) {
            bytes.assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return bytes;
}

} // namespace

UINT GetNativeClipboardFormat()
{
    static const UINT format = RegisterClipboardFormat(kNativeFormatName);
    return format;
}

std::vector<BYTE> WriteSelectionArchive(CKrdDoc& document)
{
    SelectionStoreScope scope(document);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.m_pDocument = &document;
        document.Serialize(ar);
        ar.Close();
    }
    return file.Detach();
}

int PasteNativeDrawing(CKrdDoc& document, const CPoint3D* placement, int placementType)
{
    return PasteDrawingBytes(
        document, ReadClipboardBytes(GetNativeClipboardFormat()), placement, placementType);
}

int PasteDrawingBytes(
    CKrdDoc& document, std::vector<BYTE> bytes, const CPoint3D* placement, int placementType)
{
    if (bytes.empty())
        return 0;
    const int firstNew = document.GetNextEntityID();
    const WORD command = document.GetCurrentCommand();
    document.SetCurrentCommand(kPasteCommand);
    // Another program's bytes: a drawing that does not read whole leaves the
    // document as it was, selection and reference points included.
    CMemFile file(std::move(bytes));
    const BOOL read = document.ReadHandedDrawing(file, placement, placementType);
    document.SetCurrentCommand(command);
    if (!read || document.GetNextEntityID() == firstNew)
        return 0;
    document.SetModifiedFlag();
    document.UpdateViewWindows();
    return 1;
}

PasteSource GetPasteSource()
{
    if (IsClipboardFormatAvailable(GetNativeClipboardFormat()))
        return PasteSource::Drawing;
    // Another program's Windows metafile.
    if (IsClipboardFormatAvailable(kForeignMetafileFormat))
        return PasteSource::Metafile;
    if (IsClipboardFormatAvailable(CF_DIB))
        return PasteSource::Bitmap;
    if (IsClipboardFormatAvailable(CF_METAFILEPICT))
        return PasteSource::Picture;
    if (IsClipboardFormatAvailable(CF_TEXT))
        return PasteSource::Text;
    return PasteSource::Nothing;
}

int PreparePasteDrawing(CKrdDoc& document)
{
    std::vector<BYTE> bytes = ReadClipboardBytes(GetNativeClipboardFormat());
    if (bytes.empty())
        return 0;
    CMemFile file(std::move(bytes));
    return PreparePlacementFromDrawing(document, file);
}

int PreparePlacementFromDrawing(CKrdDoc& document, CFile& file)
{
    const WORD command = document.GetCurrentCommand();
    // Read as Paste: the drawing keeps its own unit.
    document.SetCurrentCommand(kPasteCommand);
    CPoint3D low;
    CPoint3D high;
    CPoint3D references[5];
    int count = 0;
    try {
        CArchive ar(&file, CArchive::load);
        ar.m_pDocument = &document;
        document.SerializeHeader(ar);
        document.SerializeScale(ar);
        document.SerializeReferencePoints(ar);
        document.GetHeaderCorners(&low, &high);
        count = document.GetLoadedReferencePoints(references);
    } catch (const std::exception&) {
        document.SetCurrentCommand(command);
        return 0;
    }
    document.SetCurrentCommand(command);
    if (!std::isfinite(low.x) || !std::isfinite(low.y) || !std::isfinite(high.x)
        || !std::isfinite(high.y))
        return 0;
    CHandleRecord& placement = *document.GetPlacementRecord();
    placement.corners[0] = CPoint3D(0.0, 0.0, 0.0);
    placement.corners[1] = CPoint3D(high.x - low.x, high.y - low.y, 0.0);
    placement.count = std::min(count, int(std::size(placement.points)));
    for (int i = 0; i < placement.count; ++i) {
        placement.points[i] = references[i];
        placement.points[i].x -= low.x;
        placement.points[i].y -= low.y;
    }
    return 1;
}

namespace {

// The pasted entities (every id from `firstNew` on) go on the current layer,
// selected.
void TakePastedEntities(CKrdDoc& document, int firstNew, DirectChangeStep* step)
{
    const BYTE layer = BYTE(document.GetCurrentLayer());
    for (int id = firstNew; id < document.GetNextEntityID(); ++id) {
        if (!document.GetEntity(id))
            continue;
        document.SetEntityFlags(id, kSelected);
        document.SetEntityLayer(id, layer);
        if (step)
            step->Created(id);
    }
    document.RebuildSelection();
}

} // namespace

int CompletePasteDrawing(CKrdDoc& document, const CPoint3D* placement, int count)
{
    if (!placement || count < 1)
        return 0;
    const int firstNew = document.GetNextEntityID();
    if (!PasteNativeDrawing(document, placement, std::min(count, 2)))
        return 0;
    document.SetReferencePoints(placement, count);
    TakePastedEntities(document, firstNew, nullptr);
    return 1;
}

int DropNativeDrawing(CKrdDoc& document, std::vector<BYTE> bytes, const CPoint3D& at)
{
    const int firstNew = document.GetNextEntityID();
    DirectChangeStep step(document, kPasteCommand);
    if (!PasteDrawingBytes(document, std::move(bytes), &at, 1))
        return 0;
    document.SetReferencePoints(&at, 1);
    TakePastedEntities(document, firstNew, &step);
    return 1;
}

void CKrdCmdExec::SelectAll()
{
    CKrdDoc& doc = *m_document;
    {
        CEntityWalker walk(
            &doc, doc.GetRootGroup(), FALSE, CKrdDoc::kWalkSkipClosedGroups, nullptr);
        while (CEntity* entity = doc.NextWalkEntity()) {
            if (IsSelectableLayer(doc, *entity))
                doc.SetEntityFlags(entity->GetID(), kSelected);
        }
    }
    m_handles->count = 0;
    doc.RebuildSelection();
    // Every view is drawn again with the handles: nothing above asked a
    // view to paint.
    doc.SetFullRedraw(1);
    if (CViewPort* view = doc.GetViews().empty() ? nullptr : doc.GetViews().front())
        view->RedrawAllAndFeedback();
    CPoint3D low;
    CPoint3D high;
    doc.GetDrawingExtents(&low, &high, TRUE, FALSE, FALSE);
    m_handles->count = 1;
    m_handles->points[0].x = (low.x + high.x) / 2.0;
    m_handles->points[0].y = (low.y + high.y) / 2.0;
    doc.ReportSelectionCount();
}

void CKrdCmdExec::CopySelection()
{
    CKrdDoc& doc = *m_document;
    if (!doc.HasSelection())
        return;
    std::vector<BYTE> bytes;
    std::vector<BYTE> picture;
    SelectionPresentation presented;
    try {
        bytes = WriteSelectionArchive(doc);
        presented = PresentSelection(doc);
        // Every picture on the clipboard is the same one; without one at the
        // presented scale (a view that cannot zoom) the view's own.
        picture = presented.image.isNull() ? SelectionPicture(doc)
                                           : PackedDibFromImage(presented.image, 24);
    } catch (const std::exception&) {
        // The clipboard keeps what it held.
        return;
    }
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    PutBlock(GetNativeClipboardFormat(), bytes);
    PutBlock(CF_DIB, picture);
    PutBlock(RegisterClipboardFormat(kPngFormatName), presented.png);
    PutBlock(RegisterClipboardFormat(kSvgFormatName), presented.svg);
    CloseClipboard();
}

void CKrdCmdExec::EraseSelection()
{
    CKrdDoc& doc = *m_document;
    {
        CEntityWalker walk(
            &doc, doc.GetRootGroup(), FALSE, CKrdDoc::kWalkSkipClosedGroups, nullptr);
        while (CEntity* entity = doc.NextWalkEntity()) {
            if (!(entity->GetMark() & kSelected))
                continue;
            doc.SetEntityDeleted(entity->GetID(), 1);
            // A member erased from a group opened for member editing closes
            // the group again.
            CGroup* owner = entity->GetOwnerGroup();
            if (owner && owner->GetID() > 0 && !owner->GetOwnsMembers()) {
                owner->SetOwnsMembers(1);
                owner->RecalcExtents(1, 0);
            }
        }
    }
    doc.SetFirstSelectedEntity(nullptr);
    const int updating = doc.GetUpdatingViews();
    doc.SetUpdatingViews(1);
    doc.InvalidateHandleFrames(TRUE);
    doc.SetUpdatingViews(updating);
    doc.LockSelectionList()[0] = 0;
    doc.UnlockSelectionList();
    m_handles->count = 0;
    doc.ReportSelectionCount();
}
