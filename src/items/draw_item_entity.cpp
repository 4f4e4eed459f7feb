// CDrawItemEntity: record, drawing, region, copies and the text-box entry
// points of the commands and the view.
#include "items/draw_item_entity.h"

#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/group.h"
#include "geometry/type_codes.h"
#include "items/draw_item.h"
#include "items/text_box_item.h"
#include "platform/archive.h"
#include "platform/dc.h"
#include "platform/file.h"
#include "platform/gdi_objects.h"
#include "render/polyline.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

IMPLEMENT_SERIAL(CDrawItemEntity, CDrawEntity, VERSIONABLE_SCHEMA | 5)

namespace {

// The schema from which the crop state and the wrap switch are stored.
constexpr int kCropSchema = 2;
constexpr BYTE kItemFillKind = 102;

} // namespace

CDrawItemEntity::CDrawItemEntity(
    CKrdDoc* document, CGroup* group, CDrawItem* item, const CPoint3D* points, int count)
    : CDrawEntity(document)
    , m_pItem(item)
{
    m_typeCode = BYTE(kDrawItemType);
    m_fillKind = kItemFillKind;
    m_layer = BYTE(document ? document->GetCurrentLayer() : 1);
    if (points && count > 0) {
        m_points.assign(points, points + count);
        m_pointCount = short(count);
    }
    if (document) {
        const int id = document->GetNextEntityID();
        m_id = id;
        if (group)
            m_ownerID = group->GetID();
        if (document->RegisterEntity(id, this) && group)
            group->AddMember(id);
    }
    UpdateExtents();
}

CDrawItemEntity::~CDrawItemEntity() = default;

void CDrawItemEntity::UpdateExtents()
{
    if (m_pointCount > 0 && !m_points.empty())
        RecalcExtents(0, 0);
}

void CDrawItemEntity::FitFrameToShape(CEntity* shape, CViewPort* view)
{
    if (!shape || m_pointCount < 4 || m_points.size() < 4)
        return;
    CRgn* region = shape->MakeRegionCurrent(view);
    if (!region)
        return;
    CRect box;
    region->GetRgnBox(&box);
    const double zoom = ViewPortOf(view).GetZoomFactor();
    if (!(zoom > 0))
        return;
    const double w = std::max(1.0, std::trunc(box.Width() / zoom));
    const double h = std::max(1.0, std::trunc(box.Height() / zoom));
    CPoint3D world[3] = { m_points[0], m_points[1], m_points[2] };
    CPoint3D device[3];
    ViewPortOf(view).WorldToDeviceExact(world, device, 3);
    if (std::fabs(device[2].x - device[0].x) < box.Width()) {
        m_points[1].x = m_points[0].x + w;
        m_points[2].x = m_points[0].x + w;
    }
    if (std::fabs(device[2].y - device[0].y) < box.Height()) {
        m_points[2].y = m_points[0].y - h;
        m_points[3].y = m_points[0].y - h;
    }
}

int CDrawItemEntity::IsItemKindOf(const CRuntimeClass* runtimeClass) const
{
    return m_pItem && m_pItem->IsKindOf(runtimeClass) ? 1 : 0;
}

CTextBoxItem* CDrawItemEntity::GetTextBoxItem() const
{
    return dynamic_cast<CTextBoxItem*>(m_pItem);
}

void CDrawItemEntity::Serialize(CArchive& ar)
{
    CDrawEntity::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteObject(m_pItem);
        ar << m_fCropTop << m_fCropBottom << m_fCropLeft << m_fCropRight;
        ar << int(m_rcCropMargins.left) << int(m_rcCropMargins.top) << int(m_rcCropMargins.right)
           << int(m_rcCropMargins.bottom) << m_bTextWrap;
        return;
    }
    // Objects read inside the item (its shape) set their own schema.
    const int schema = CDrawItem::LoadingSchema();
    m_pItem = static_cast<CDrawItem*>(ar.ReadObject(RUNTIME_CLASS(CDrawItem)));
    if (schema >= kCropSchema) {
        int left = 0, top = 0, right = 0, bottom = 0;
        ar >> m_fCropTop >> m_fCropBottom >> m_fCropLeft >> m_fCropRight;
        ar >> left >> top >> right >> bottom >> m_bTextWrap;
        m_rcCropMargins.SetRect(left, top, right, bottom);
    }
    UpdateExtents();
}

void CDrawItemEntity::Draw(CDC* dc, CViewPort* view, int erase, int noSelection)
{
    if (!dc)
        return;
    if (GetShadowStyle() != 0)
        DrawShadow(dc, view, erase);
    if (m_fillKind == 0) {
        if (m_pointCount >= 4 && m_points.size() >= 4) {
            std::vector<CPoint3D> outline(m_points.begin(), m_points.begin() + 4);
            outline.push_back(m_points[0]);
            DrawPolyline(dc, view, outline.data(), int(outline.size()));
        }
    } else if (m_pItem) {
        m_pItem->Draw(this, dc, view);
    }
    const CGroup* owner = GetOwnerGroup();
    if ((m_mark & 1) && !noSelection && !(owner && owner->GetOwnsMembers()))
        DrawSelection(dc, view);
}

int CDrawItemEntity::BuildFillRegion(CRgn* region, CViewPort* view)
{
    CRgn& own = EnsureRegion();
    own.DeleteObject();
    own.CreateRectRgn(0, 0, 0, 0);
    if (region && region != &own) {
        region->DeleteObject();
        region->CreateRectRgn(0, 0, 0, 0);
    }
    if (m_pointCount < 4 || m_points.size() < 4)
        return 1;
    POINT device[4] {};
    ViewPortOf(view).WorldToDevicePoints(m_points.data(), device, 4);
    CRgn frame;
    frame.CreatePolygonRgn(device, 4, WINDING);
    own.CombineRgn(&own, &frame, RGN_OR);
    if (region && region != &own)
        region->CopyRgn(&own);
    return 1;
}

void CDrawItemEntity::InvalidateInViews(const CPoint3D* box, int update)
{
    if (CTextBoxItem* textBox = GetTextBoxItem())
        textBox->InvalidateLayout();
    CDrawEntity::InvalidateInViews(box, update);
}

CEntity* CDrawItemEntity::CloneIntoDocument(int ownerID, CKrdDoc* document)
{
    if (!document)
        return nullptr;
    auto copy = std::make_unique<CDrawItemEntity>();
    CopyTo(copy.get(), 1);
    copy->m_pItem = m_pItem;
    copy->m_fCropTop = m_fCropTop;
    copy->m_fCropBottom = m_fCropBottom;
    copy->m_fCropLeft = m_fCropLeft;
    copy->m_fCropRight = m_fCropRight;
    copy->m_rcCropMargins = m_rcCropMargins;
    copy->m_bTextWrap = m_bTextWrap;
    CDrawEntity* created = EnterClone(std::move(copy), ownerID, *document);
    if (created)
        document->SetModifiedFlag(TRUE);
    return created;
}

CString CDrawItemEntity::GetName()
{
    if (m_name.IsEmpty() && m_pItem)
        return m_pItem->GetItemName();
    if (!m_pItem)
        return CDrawEntity::GetName();
    return m_name;
}

void CDrawItemEntity::EditTextBox(CViewPort* view)
{
    if (CTextBoxItem* textBox = GetTextBoxItem())
        textBox->BeginEdit(this, view);
}

bool CDrawItemEntity::IsTextBoxAt(CViewPort* view, CPoint devicePoint)
{
    CTextBoxItem* textBox = GetTextBoxItem();
    if (!textBox || !view)
        return false;
    // The click arrives in client units; the frame is in device units.
    const CPoint scroll = view->GetScrollPosition();
    const CPoint point(devicePoint.x + scroll.x, devicePoint.y + scroll.y);
    CRect frame = textBox->GetItemRect(this, view);
    // A frame edge belongs to the box.
    frame.InflateRect(0, 0, 1, 1);
    return frame.PtInRect(point) != FALSE;
}

int CDrawItemEntity::EditTextBoxAt(CViewPort* view, CPoint devicePoint)
{
    if (!IsTextBoxAt(view, devicePoint))
        return 0;
    GetTextBoxItem()->BeginEdit(this, view);
    return 1;
}

int CDrawItemEntity::CopyItem()
{
    if (!m_pItem)
        return 0;
    CMemFile file;
    {
        CArchive store(&file, CArchive::store);
        store.m_pDocument = m_pDocument;
        store.WriteObject(m_pItem);
        store.Close();
    }
    file.SeekToBegin();
    const CDrawItem::CurrentSchemaScope current;
    CArchive load(&file, CArchive::load);
    load.m_pDocument = m_pDocument;
    auto* copy = static_cast<CDrawItem*>(load.ReadObject(RUNTIME_CLASS(CDrawItem)));
    load.Close();
    if (!copy)
        return 0;
    m_pItem = copy;
    return 1;
}
