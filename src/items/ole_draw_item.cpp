// COleDrawItem and COleDrawEntity: the embedded object on the drawing, its
// record, drawing, copies and insertion.
#include "items/ole_draw_item.h"

#include "context/view_port.h"
#include "document/direct_change_step.h"
#include "document/krd_doc.h"
#include "entities/group.h"
#include "platform/archive.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "render/polyline.h"

#include <algorithm>
#include <memory>
#include <vector>

// Ties an embedded object to the entity that shows it, and carries the pair through loading,
// drawing, copying, insertion and changes made in the object's own program. The two point at each
// other: SetOleItem makes the link, and either destructor clears the other side's pointer. IsInUse
// checks the link from both ends and asks the document about the entity; OnCopyChanged uses the
// answer to choose between an undoable change, a plain one and a hand-over to another object.
// Copies get an item of their own that shares the stored data.
IMPLEMENT_SERIAL(COleDrawItem, COleClientItem, VERSIONABLE_SCHEMA | 5)
IMPLEMENT_SERIAL(COleDrawEntity, CDrawItemEntity, VERSIONABLE_SCHEMA | 5)

namespace {

// The command an object's change is journalled under: Insert Object.
constexpr WORD kInsertObjectCommand = 57856;
// The device rectangle a new object fills.
constexpr int kInsertLow = 100;
constexpr int kInsertHigh = 200;

} // namespace

COleDrawItem::COleDrawItem(CKrdDoc* document, COleDrawEntity* owner)
    : COleClientItem(document)
    , m_pOwner(owner)
{
}

COleDrawItem::~COleDrawItem()
{
    // SetOleItem leaves the back pointer of a replaced item as it was, so the owner may by now
    // hold another object. Without the comparison this would cut that one off.
    if (m_pOwner && m_pOwner->GetOleItem() == this)
        m_pOwner->ClearOleItem();
}

bool COleDrawItem::IsInUse() const
{
    if (!m_pOwner || m_pOwner->IsErased() || m_pOwner->GetOleItem() != this)
        return false;
    const CKrdDoc* document = GetDrawingDocument();
    // Finding some entity under the id is not enough. It must be this very one, or an object whose
    // entity was set aside would count as placed too.
    return document && document->GetEntity(m_pOwner->GetID()) == m_pOwner;
}

void COleDrawItem::InvalidateItem()
{
    if (m_pOwner)
        m_pOwner->InvalidateInViews(nullptr, 1);
}

void COleDrawItem::OnCopyChanged(std::vector<BYTE> bytes)
{
    CKrdDoc* document = GetDrawingDocument();
    if (document && !IsInUse()) {
        // An Undo of the last change put the object as it was back in the
        // drawing: the copy now belongs to that one.
        for (std::size_t position = document->GetFirstDrawItemPosition(); position != 0;) {
            // The list holds other kinds of items as well, hence the checked cast.
            auto* shown = dynamic_cast<COleDrawItem*>(document->GetNextDrawItem(position));
            if (shown && shown != this && shown->IsInUse() && HeldDataBefore(*shown)) {
                HandOpenCopyTo(*shown);
                // The copy is handed over first, then the call runs again on the object found.
                // That one is in use, so it skips the search and takes the bytes as an undoable
                // step.
                shown->OnCopyChanged(std::move(bytes));
                return;
            }
        }
    }
    // With no entity in the drawing there is nothing to record for Undo, so the bytes simply
    // replace the contents.
    if (!document || !IsInUse()) {
        ReplaceContents(std::move(bytes));
        return;
    }
    {
        // The entity as it was goes aside with an object sharing the old
        // data; this object takes the new.
        DirectChangeStep step(*document, kInsertObjectCommand);
        // Must come before the replacement; recorded afterwards, the state set aside would already
        // hold the new bytes.
        step.Changing(m_pOwner);
        ReplaceContents(std::move(bytes));
    }
    InvalidateItem();
}

COleDrawEntity::COleDrawEntity(
    CKrdDoc* document, CGroup* group, COleDrawItem* item, const CPoint3D* points, int count)
    : CDrawItemEntity(document, group, nullptr, points, count)
{
    SetOleItem(item);
    UpdateExtents();
}

COleDrawEntity::~COleDrawEntity()
{
    // An item that SetOwner has since given to another entity keeps that owner. The item itself is
    // not deleted here, as the document's list owns it.
    if (m_pOleItem && m_pOleItem->GetOwner() == this)
        m_pOleItem->SetOwner(nullptr);
    m_pOleItem = nullptr;
}

void COleDrawEntity::SetOleItem(COleDrawItem* item)
{
    m_pOleItem = item;
    if (item)
        item->SetOwner(this);
}

void COleDrawEntity::Serialize(CArchive& ar)
{
    CDrawItemEntity::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteObject(m_pOleItem);
        return;
    }
    // The cast is unchecked and relies on ReadObject being told which class to accept.
    auto* item = static_cast<COleDrawItem*>(ar.ReadObject(RUNTIME_CLASS(COleDrawItem)));
    if (item && item->GetOwner() && item->GetOwner() != this) {
        // A file that gives one object to two entities: each gets its own,
        // so that an object always names the one entity that holds it.
        auto* copy = new COleDrawItem(item->GetDrawingDocument(), nullptr);
        copy->CopyDataFrom(*item);
        item = copy;
    }
    SetOleItem(item);
}

void COleDrawEntity::Draw(CDC* dc, CViewPort* view, int erase, int noSelection)
{
    if (!dc)
        return;
    if (GetShadowStyle() != 0)
        DrawShadow(dc, view, erase);
    if (m_fillKind == 0) {
        if (m_pointCount >= 4 && m_points.size() >= 4) {
            // The first four points are the frame; repeating point 0 at the end closes it, giving
            // 0, 1, 2, 3, 0.
            std::vector<CPoint3D> outline(m_points.begin(), m_points.begin() + 4);
            outline.push_back(m_points[0]);
            DrawPolyline(dc, view, outline.data(), int(outline.size()));
        }
    } else if (m_pOleItem && m_pointCount >= 3 && m_points.size() >= 3) {
        // Points 0 and 2 are opposite corners: InsertObjectFromFile stores the bottom left first
        // and the top right third. That diagonal runs upward on the device, so the rectangle has
        // to be normalized.
        const CPoint3D corners[2] = { m_points[0], m_points[2] };
        POINT device[2] {};
        ViewPortOf(view).WorldToDevicePoints(corners, device, 2);
        CRect rect(device[0].x, device[0].y, device[1].x, device[1].y);
        rect.NormalizeRect();
        m_pOleItem->Draw(dc, rect);
        // An object open in its program shows hatched.
        if (m_pOleItem->IsOpen() && !dc->IsPrinting()) {
            CBrush hatch;
            hatch.CreateHatchBrush(HS_BDIAGONAL, RGB(0, 0, 0));
            // A transparent background lets the presentation show between the hatch lines; the old
            // mode is put back afterwards.
            const int mode = dc->SetBkMode(TRANSPARENT);
            dc->FillRect(&rect, &hatch);
            dc->SetBkMode(mode);
        }
    }
    const CGroup* owner = GetOwnerGroup();
    if ((m_mark & 1) && !noSelection && !(owner && owner->GetOwnsMembers()))
        DrawSelection(dc, view);
}

CEntity* COleDrawEntity::CloneIntoDocument(int ownerID, CKrdDoc* document)
{
    if (!document)
        return nullptr;
    auto copy = std::make_unique<COleDrawEntity>();
    CopyTo(copy.get(), 1);
    copy->m_fCropTop = m_fCropTop;
    copy->m_fCropBottom = m_fCropBottom;
    copy->m_fCropLeft = m_fCropLeft;
    copy->m_fCropRight = m_fCropRight;
    copy->m_rcCropMargins = m_rcCropMargins;
    copy->SetTextWrap(GetTextWrap());
    COleDrawEntity* raw = copy.get();
    // Ownership passes on here, so the entity is reached through the raw pointer from now on.
    CDrawEntity* created = EnterClone(std::move(copy), ownerID, *document);
    if (!created)
        return nullptr;
    // The object is made after the entity has been entered, because its constructor joins the
    // document's item list at once and a refused copy would leave it there.
    if (m_pOleItem) {
        auto* item = new COleDrawItem(document, nullptr);
        item->CopyDataFrom(*m_pOleItem);
        raw->SetOleItem(item);
    }
    document->SetModifiedFlag(TRUE);
    return created;
}

CString COleDrawEntity::GetName()
{
    if (m_name.IsEmpty() && m_pOleItem)
        return m_pOleItem->GetStorageName();
    return CDrawItemEntity::GetName();
}

COleDrawEntity* InsertObjectFromFile(
    CKrdDoc& document, CViewPort* view, const char* path, const CPoint* dropAt)
{
    // The item is in the document's list from here on; the unique_ptr deletes it on the early
    // returns.
    auto item = std::make_unique<COleDrawItem>(&document, nullptr);
    if (!item->CreateFromFile(path))
        return nullptr;
    const CViewPort& port = ViewPortOf(view);
    const CPoint scroll = view ? view->GetScrollPosition() : CPoint(0, 0);
    double left = kInsertLow + scroll.x;
    double right = kInsertHigh + scroll.x;
    double top = kInsertLow + scroll.y;
    double bottom = kInsertHigh + scroll.y;
    if (dropAt) {
        const CSize extent = item->GetExtent();
        const double side = kInsertHigh - kInsertLow;
        double width = side;
        double height = side;
        if (extent.cx > 0 && extent.cy > 0) {
            // The longer side gets the full 100 pixels and the other follows the shape: an extent
            // of 4000 by 1000 gives 100 by 25. At least one pixel remains for very thin pictures.
            if (extent.cx >= extent.cy)
                height = std::max(1.0, side * double(extent.cy) / double(extent.cx));
            else
                width = std::max(1.0, side * double(extent.cx) / double(extent.cy));
        }
        left = dropAt->x + scroll.x;
        top = dropAt->y + scroll.y;
        right = left + width;
        bottom = top + height;
    }
    // Bottom left, bottom right, top right, top left: Draw depends on the first and third being
    // opposite corners.
    const CPoint3D device[4] = { CPoint3D(left, bottom, 0), CPoint3D(right, bottom, 0),
        CPoint3D(right, top, 0), CPoint3D(left, top, 0) };
    CPoint3D world[4];
    for (int i = 0; i < 4; ++i)
        port.DeviceDoubleToWorld(device[i], &world[i]);
    const int id = document.GetNextEntityID();
    auto* entity = new COleDrawEntity(&document, document.GetRootGroup(), item.get(), world, 4);
    if (document.GetEntity(id) != entity) {
        // The id was refused: the entity is not the document's.
        delete entity;
        return nullptr;
    }
    // The entity was accepted, so the document's item list keeps the object.
    item.release();
    document.SetModifiedFlag(TRUE);
    return entity;
}
