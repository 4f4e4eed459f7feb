// CDrawItemEntity: record, drawing, region, copies and the text-box entry
// points of the commands and the view.
#include "items/draw_item_entity.h"

#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/group.h"
#include "geometry/matrix4.h"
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

// Places a drawing item on the drawing through a four-point frame and keeps the crop state that
// belongs to this placement. Drawing, naming and text editing are passed to the item, while the
// frame, its region and its extents are handled here. Several entities may point at one item:
// cloning copies the pointer and the crop values, and CopyItem gives an entity an item of its own.
// Cropping needs the frame from before a transformation, so TransformAndCrop saves the corners,
// moves the points and then lets CropToFrame compare both frames.
IMPLEMENT_SERIAL(CDrawItemEntity, CDrawEntity, VERSIONABLE_SCHEMA | 5)

namespace {

// The schema from which the crop state and the wrap switch are stored.
constexpr int kCropSchema = 2;
// Any value but 0 makes Draw hand over to the item; kind 0 draws just the frame outline.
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
        // The group lists the id only once the document has registered it. Without a document the
        // entity gets no id and joins no group, even if one is passed.
        if (document->RegisterEntity(id, this) && group)
            group->AddMember(id);
    }
    UpdateExtents();
}

// The item is not deleted here, since other entities may point at it and the document's list owns
// it.
CDrawItemEntity::~CDrawItemEntity() = default;

namespace {

// The device bounding rectangle of four world corners.
CRect DeviceBounds(CViewPort* view, const CPoint3D corners[4])
{
    POINT device[4] {};
    ViewPortOf(view).WorldToDevicePoints(corners, device, 4);
    // Starts from the first corner rather than from zeros, which would pull the origin into the
    // box.
    CRect box(device[0].x, device[0].y, device[0].x, device[0].y);
    for (const POINT& p : device) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    return box;
}

} // namespace

bool CDrawItemEntity::CanCrop() const
{
    // The cropping code reads frame points 0 to 3, hence the minimum of four.
    return m_pItem && !GetTextBoxItem() && GetPointCount() >= 4;
}

void CDrawItemEntity::TransformAndCrop(BOOL crop, const CMatrix4& matrix, BYTE recalcArgument)
{
    if (!crop || !CanCrop()) {
        TransformPoints(matrix, recalcArgument, 1);
        return;
    }
    CPoint3D before[4];
    for (int i = 0; i < 4; ++i)
        before[i] = FramePoint(i);
    TransformPoints(matrix, recalcArgument, 1);
    CropToFrame(before, m_pDocument ? m_pDocument->GetActiveView() : nullptr);
}

// Works out where the whole content stands on the screen, from the old frame and crop state, and
// then measures the new frame against it. On each side, a frame inside the content gives a margin
// in content units, and a frame beyond it gives a fraction of the frame. The members are set only
// at the end, so each FALSE leaves the crop state untouched.
BOOL CDrawItemEntity::CropToFrame(const CPoint3D before[4], CViewPort* view)
{
    if (!CanCrop() || !before)
        return FALSE;
    // The content's natural size: a picture's pixels, a metafile's size,
    // else the frame's world size the first time.
    CSize natural = m_pItem->m_sizeExtent;
    if (natural.cx < 0 || natural.cy < 0)
        natural = CSize(int(std::floor(std::fabs(before[0].x - before[1].x) + 0.5)),
            int(std::floor(std::fabs(before[0].y - before[2].y) + 0.5)));
    const int W = int(natural.cx);
    const int H = int(natural.cy);
    CPoint3D after[4];
    for (int i = 0; i < 4; ++i)
        after[i] = FramePoint(i);
    const CRect F = DeviceBounds(view, before);
    const CRect N = DeviceBounds(view, after);
    // These sizes are divisors further down, so an empty one ends the work here.
    if (W <= 0 || H <= 0 || F.IsRectEmpty() || N.IsRectEmpty())
        return FALSE;
    float top = 0.0f, bottom = 1.0f, left = 0.0f, right = 1.0f;
    CRect margins(0, 0, 0, 0);
    if (HasCrop()) {
        top = m_fCropTop;
        bottom = m_fCropBottom;
        left = m_fCropLeft;
        right = m_fCropRight;
        margins = m_rcCropMargins;
    }
    // V: the visible part of the old frame; P: where the whole content
    // stands on the screen.
    auto thousandths = [](float f) { return int(std::trunc(double(f) * 1000.0)); };
    // Fractions become whole thousandths for MulDiv: with left at 0.25 and a frame 400 wide, the
    // visible part starts 100 to the right of the frame's edge.
    const int l = thousandths(left), r = thousandths(right);
    const int t = thousandths(top), b = thousandths(bottom);
    CRect V;
    V.left = F.left + MulDiv(F.Width(), l, 1000);
    V.top = F.top + MulDiv(F.Height(), t, 1000);
    V.right = V.left + MulDiv(F.Width(), r - l, 1000);
    V.bottom = V.top + MulDiv(F.Height(), b - t, 1000);
    const int shownW = W - int(margins.left) - int(margins.right);
    const int shownH = H - int(margins.top) - int(margins.bottom);
    if (shownW <= 0 || shownH <= 0 || V.IsRectEmpty())
        return FALSE;
    CRect P;
    // Scales the hidden margin by the visible part's scale. With W 200 and a left margin of 50,
    // 150 units are shown; if they cover 300 pixels, the content starts 100 pixels left of the
    // visible part.
    P.left = V.left - MulDiv(int(margins.left), V.Width(), shownW);
    P.right = V.right + MulDiv(int(margins.right), V.Width(), shownW);
    P.top = V.top - MulDiv(int(margins.top), V.Height(), shownH);
    P.bottom = V.bottom + MulDiv(int(margins.bottom), V.Height(), shownH);
    if (P.IsRectEmpty())
        return FALSE;
    const float nw = float(N.Width());
    const float nh = float(N.Height());
    CRect cut(0, 0, 0, 0);
    // Below zero, the frame starts above the content, and the gap is stored as a fraction of the
    // new height. Otherwise the fraction is 0 and the content above the frame is cut.
    int d = int(N.top - P.top);
    if (d < 0) {
        top = float(P.top - N.top) / nh;
    } else {
        top = 0.0f;
        cut.top = MulDiv(d, H, P.Height());
    }
    d = int(N.bottom - P.bottom);
    if (d <= 0) {
        bottom = 1.0f;
        // The distance is zero or negative here, so the sign is turned to give a positive margin:
        // -20 pixels on a content 100 pixels high with H 50 cuts 10 units.
        cut.bottom = -MulDiv(d, H, P.Height());
    } else {
        // Measured from the frame's top, not its bottom, because the value says where the content
        // ends within the frame.
        bottom = float(P.bottom - N.top) / nh;
    }
    d = int(N.left - P.left);
    if (d < 0) {
        left = float(P.left - N.left) / nw;
    } else {
        left = 0.0f;
        // For a content 400 pixels wide with W 200, a frame starting 140 pixels inside it cuts 70
        // units.
        cut.left = MulDiv(d, W, P.Width());
    }
    d = int(N.right - P.right);
    if (d <= 0) {
        right = 1.0f;
        cut.right = -MulDiv(d, W, P.Width());
    } else {
        right = float(P.right - N.left) / nw;
    }
    m_fCropTop = top;
    m_fCropBottom = bottom;
    m_fCropLeft = left;
    m_fCropRight = right;
    m_rcCropMargins = cut;
    return TRUE;
}

void CDrawItemEntity::UpdateExtents()
{
    if (m_pointCount > 0 && !m_points.empty())
        RecalcExtents(0, 0);
}

// Enlarges the frame to the shape's bounding box by moving the right and lower sides; point 0
// stays fixed. Width and height are tested separately, and a side that is already large enough is
// left alone.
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
    // Written as a negation so that a NaN zoom is refused along with zero and negative ones.
    if (!(zoom > 0))
        return;
    // Turns device pixels into world units, cut to a whole number and at least 1: a box 251 wide
    // at zoom 2 gives 125.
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
        // World y grows upwards, so the lower corners 2 and 3 lie h below point 0.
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
    // Older records end after the item, so reading on would take bytes of the next record; the
    // crop members then keep the values they had.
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
    // The shadow comes first so that the content paints over it.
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
    // Selection marks are left out for a member of a group that owns its members.
    if ((m_mark & 1) && !noSelection && !(owner && owner->GetOwnsMembers()))
        DrawSelection(dc, view);
}

int CDrawItemEntity::BuildFillRegion(CRgn* region, CViewPort* view)
{
    CRgn& own = EnsureRegion();
    own.DeleteObject();
    // Both regions are emptied before the point count is tested, so a frame with too few points
    // leaves an empty region rather than an old one. The caller may pass the entity's own region,
    // which must not be reset or copied twice.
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
    // The text layout is dropped before the views are told to repaint, so that it is not reused
    // for the changed box.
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
    // The clone shares the item; CopyItem is the way to separate them.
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
    // Without an item the base class's name is used, even when m_name is set.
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
    // With a scroll position of (100, 300), a click at (10, 20) is tested as (110, 320).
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

// Copies the item by storing it in memory and reading it back as a new object. Only this entity is
// pointed at the copy; the old item is not deleted, as others may still use it.
int CDrawItemEntity::CopyItem()
{
    if (!m_pItem)
        return 0;
    CMemFile file;
    {
        CArchive store(&file, CArchive::store);
        store.m_pDocument = m_pDocument;
        store.WriteObject(m_pItem);
        // Closing flushes the buffered bytes into the file before it is rewound and read.
        store.Close();
    }
    file.SeekToBegin();
    // The bytes were written in the newest layout, so they must not be read with the schema of
    // whatever entity was loaded last. The scope has to stand before ReadObject, and it ends on an
    // exception too.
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
