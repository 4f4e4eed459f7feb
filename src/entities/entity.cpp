// CEntity: construction and destruction, ownership, points, extents,
// copying, selection and the layer tests.
#include "entities/entity.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "geometry/smart_line_size.h"
#include "platform/gdi_objects.h"
#include "raster/dib_image.h"
#include "render/smart_line.h"

#include <algorithm>
#include <cmath>

// Implements the state and bookkeeping shared by drawing entities. An entity holds ids, not
// pointers, for its owner and undo copy, and resolves them through its document, so these lookups
// give null when it has no document. Methods that change the extents or the frame box end in
// NoteExtentsChanged, which reports the entity to the document's spatial index. Selecting and
// erasing go the same way: the entity's own mark or flag changes here, and the document updates
// its selection list. The layer tests read the document's layer flags, and the group tests check
// the class before casting.
IMPLEMENT_DYNAMIC(CEntity, CObject)

void ExtendBoxByPoint(CPoint3D& minimum, CPoint3D& maximum, double x, double y, double z)
{
    // A NaN coordinate fails both comparisons and leaves the box as it was.
    if (x > maximum.x)
        maximum.x = x;
    if (x < minimum.x)
        minimum.x = x;
    if (y > maximum.y)
        maximum.y = y;
    if (y < minimum.y)
        minimum.y = y;
    if (z > maximum.z)
        maximum.z = z;
    if (z < minimum.z)
        minimum.z = z;
}

double GetSmartLineHalfWidth(const CKrdDoc* document, int type, double scale)
{
    SmartLinePatternSource source;
    // Declared outside the if because source keeps a pointer to it, which the final call still
    // reads.
    CBox3D extents;
    if (document)
        source.drawingUnit = document->GetDrawingUnit();
    if (const CEntity* pattern = FindSmartLinePattern(document, type)) {
        pattern->GetExtents(extents.min, extents.max);
        source.customExtents = &extents;
    }
    // Goes to the overload that takes a pattern source, not back to this function.
    return GetSmartLineHalfWidth(source, type, scale);
}

CEntity::CEntity(CKrdDoc* document)
    : m_pDocument(document ? document : GetAppContext().GetActiveDocument())
{
    // Only these five fields come from the application's defaults; variant, shade, angle and the
    // radial values keep the initialisers in CFillEffect, such as variant -1.
    const FillEffectDefaults defaults = GetAppContext().GetFillEffectDefaults();
    m_fill.gradientStyle = defaults.gradientStyle;
    m_fill.colorMode = defaults.colorMode;
    m_fill.firstColor = defaults.firstColor;
    m_fill.secondColor = defaults.secondColor;
    m_fill.preset = defaults.preset;
}

CEntity::~CEntity()
{
    if (!m_pDocument)
        return;
    CGroup* owner = GetOwnerGroup();
    // An entity never entered in the map is in no member list; the root
    // group names itself as owner.
    if (m_pDocument->UnregisterEntity(m_id, this) && owner && owner != this)
        owner->RemoveChildID(m_id);
}

CEntity* CEntity::FindOther(int id) const
{
    // The -1 of an entity without an undo copy stops here and is not looked up.
    return id > 0 && m_pDocument ? m_pDocument->GetEntity(id) : nullptr;
}

CGroup* CEntity::GetOwnerGroup() const
{
    // The owner id goes to the map unfiltered, whereas FindOther refuses ids of 0 and below.
    CEntity* owner = m_pDocument ? m_pDocument->GetEntity(m_ownerID) : nullptr;
    if (!owner)
        return nullptr;
    // The root group, which owns most entities, is a group without asking.
    if (CGroup* root = m_pDocument->GetRootGroup(); owner == root)
        return root;
    return owner->IsKindOf(RUNTIME_CLASS(CGroup)) ? static_cast<CGroup*>(owner) : nullptr;
}

CEntity* CEntity::GetUndoCopy() const
{
    return FindOther(m_undoCopyID);
}

void CEntity::SetFill(const char* name, BYTE kind)
{
    m_fillName = name;
    m_fillKind = kind;
}

BOOL CEntity::HasFillEffect() const
{
    return m_fillKind == 2 || m_fillKind == 101 || m_fillKind == 102;
}

void CEntity::SetFillAttributes(COLORREF firstColor, COLORREF secondColor, int colorMode,
    int gradientStyle, int variant, int shade, int preset, int angle, float radialX, float radialY,
    int radialParameter)
{
    // The values follow the member order of CFillEffect, not the parameter order. Many neighbours
    // are plain ints, so a swapped pair would still compile.
    m_fill = { gradientStyle, colorMode, firstColor, secondColor, preset, variant, shade, angle,
        radialX, radialY, radialParameter };
    // The cached gradient was rendered from the old attributes and must not be drawn again.
    m_fillImage.reset();
}

const CPoint3D& CEntity::PointAt(int index) const
{
    // Static, so the reference returned for an index out of range stays valid after the call.
    static const CPoint3D zero;
    return index >= 0 && index < int(m_points.size()) ? m_points[std::size_t(index)] : zero;
}

void CEntity::GetAllPoints(CPoint3D* points, int* count) const
{
    // Limited by both the count field and the array: a count of 5 over 3 stored points copies 3,
    // and a negative count copies none.
    const int n = std::clamp(int(m_pointCount), 0, int(m_points.size()));
    *count = n;
    for (int i = 0; i < n; ++i) {
        points[i].x = m_points[std::size_t(i)].x;
        points[i].y = m_points[std::size_t(i)].y;
        points[i].z = m_points[std::size_t(i)].z;
    }
}

int CEntity::GetPoints(CPoint3D* points, int count, int start) const
{
    for (int i = 0; i < count; ++i) {
        const int index = start + i;
        // A missing point leaves its slot untouched, and later points keep their places. With 5
        // points stored, start 3 and count 4 fill slots 0 and 1, leave 2 and 3 alone, and return
        // 7.
        if (index < 0 || index >= int(m_points.size()))
            continue;
        points[i].x = m_points[std::size_t(index)].x;
        points[i].y = m_points[std::size_t(index)].y;
        points[i].z = m_points[std::size_t(index)].z;
    }
    return start + count;
}

void CEntity::ReplacePoints(const CPoint3D* points, int count)
{
    // The array is overwritten before the source is read, so points must not lie inside this
    // entity's own array. A negative count leaves it empty.
    m_points.assign(std::size_t(std::max(count, 0)), CPoint3D());
    for (std::size_t i = 0; i < m_points.size(); ++i)
        m_points[i] = CPoint3D(points[i].x, points[i].y, points[i].z);
}

void CEntity::GetFrameBox(CPoint3D& minimum, CPoint3D& maximum) const
{
    minimum = m_frameMin;
    maximum = m_frameMax;
}

void CEntity::SetFrameBox(const CPoint3D& minimum, const CPoint3D& maximum)
{
    m_frameMin = minimum;
    m_frameMax = maximum;
    NoteExtentsChanged();
}

void CEntity::GetExtents(CPoint3D& minimum, CPoint3D& maximum) const
{
    minimum = m_extentsMin;
    maximum = m_extentsMax;
}

void CEntity::SetExtents(const CPoint3D& minimum, const CPoint3D& maximum)
{
    m_extentsMin = minimum;
    m_extentsMax = maximum;
    NoteExtentsChanged();
}

void CEntity::CopyExtents(CPoint3D* box) const
{
    box[0] = m_extentsMin;
    box[1] = m_extentsMax;
}

void CEntity::CopyExtentsFrom(int id)
{
    // An unknown id keeps the present extents.
    if (const CEntity* source = FindOther(id))
        source->GetExtents(m_extentsMin, m_extentsMax);
    NoteExtentsChanged();
}

void CEntity::SetInvertedExtents()
{
    m_extentsMin = CPoint3D(kNoExtents, kNoExtents, kNoExtents);
    m_extentsMax = CPoint3D(-kNoExtents, -kNoExtents, -kNoExtents);
    NoteExtentsChanged();
}

void CEntity::ExtendExtents(const CPoint3D& point)
{
    ExtendBoxByPoint(m_extentsMin, m_extentsMax, point.x, point.y, point.z);
    NoteExtentsChanged();
}

int CEntity::s_walksInPlace = 0;

void CEntity::SettleWalksInPlace()
{
    // Defined here because the header only declares CKrdDoc and cannot call into it.
    CKrdDoc::SettleWalksInPlace();
}

void CEntity::NoteExtentsChanged()
{
    // Once the flag is set, further changes stop here, so a run of them costs one call to the
    // document. This method does not set the flag itself.
    if (!m_indexStale && m_pDocument)
        m_pDocument->NoteEntityExtentsChanged(*this);
}

BOOL CEntity::ExtentsContainPoint(double x, double y, double tolerance) const
{
    // The limits are inclusive: x extents of 0 to 10 with tolerance 2 accept -2 to 12. The
    // inverted box, with minimum 1e10 and maximum -1e10, holds no point at ordinary tolerances.
    return m_extentsMin.x - tolerance <= x && x <= m_extentsMax.x + tolerance
        && m_extentsMin.y - tolerance <= y && y <= m_extentsMax.y + tolerance;
}

void CEntity::CenterReferencePoint()
{
    // Must come first, since the centre is taken from the extents it refreshes. If they are still
    // inverted afterwards, 1e10 and -1e10 cancel and the centre is 0.
    RecalcExtents(1, 0);
    CPoint3D centre((m_extentsMin.x + m_extentsMax.x) / 2, (m_extentsMin.y + m_extentsMax.y) / 2,
        (m_extentsMin.z + m_extentsMax.z) / 2);
    // The new point starts with a flag of its own, so the old reference point's flag is carried
    // over.
    centre.flag = m_referencePoint.flag;
    SetReferencePoint(centre);
}

// In both modes the target keeps its own document, ids, hyperlink, shadow settings and erased
// state. With full set, the target must not be this entity, because its points are zeroed before
// they are read.
void CEntity::CopyTo(CEntity* target, int full)
{
    target->NoteExtentsChanged();
    target->m_typeCode = m_typeCode;
    target->m_color = m_color;
    target->m_lineThickness = m_lineThickness;
    target->m_lineScale = m_lineScale;
    target->m_lineType = m_lineType;
    target->m_groupKey = m_groupKey;
    target->m_startArrowhead = m_startArrowhead;
    target->m_endArrowhead = m_endArrowhead;
    target->m_arrowheadSize = m_arrowheadSize;
    // Without full the points stay behind, so the target's count may differ from its array length;
    // GetAllPoints copies the smaller number.
    target->m_pointCount = m_pointCount;
    target->m_layer = m_layer;
    target->m_fillKind = m_fillKind;
    target->m_reserved[0] = m_reserved[0];
    target->m_reserved[1] = m_reserved[1];
    target->m_mark = 0;
    if (!full)
        return;
    // The name as it is stored: an unnamed entity's copy stays unnamed.
    target->m_name = m_name;
    target->m_fillName = m_fillName;
    // Sized by the count field, not by the source array. PointAt supplies zero for what is
    // lacking, so a count of 4 over 3 stored points gives a fourth point at the origin.
    target->m_points.assign(std::size_t(std::max<int>(m_pointCount, 0)), CPoint3D());
    for (std::size_t i = 0; i < target->m_points.size(); ++i) {
        const CPoint3D& p = PointAt(int(i));
        target->m_points[i] = CPoint3D(p.x, p.y, p.z);
    }
    target->m_extentsMin = m_extentsMin;
    target->m_extentsMax = m_extentsMax;
    target->m_angle = m_angle;
    target->m_frameMin = m_frameMin;
    target->m_frameMax = m_frameMax;
    target->m_referencePoint = m_referencePoint;
    target->m_fill = m_fill;
}

void CEntity::Select(int mode)
{
    if (!m_pDocument)
        return;
    // Mode 0 adds this entity to the selection and leaves the marks of others alone; other modes
    // replace the selection.
    if (mode == 0) {
        m_mark = 1;
        // The mark was written directly, not through SetMark, so the document has to be told here.
        NoteMarked();
        m_pDocument->UpdateSelectionList(m_id, 1);
        return;
    }
    std::vector<CEntity*> previous;
    if (m_pDocument->CollectLastCreated(previous, nullptr) > 0) {
        m_pDocument->CloseOpenedGroup();
        m_pDocument->OnSelectionChanged(0x82, nullptr);
    }
    SetMark(1);
    InvalidateInViews(nullptr, 0);
    for (CEntity* entity : previous) {
        entity->SetMark(0);
        entity->InvalidateInViews(nullptr, 0);
    }
    // The marks are changed before the document rebuilds its selection, and the final notification
    // follows the view update.
    m_pDocument->RebuildSelection();
    m_pDocument->UpdateViewWindows();
    m_pDocument->OnSelectionChanged(0x81, nullptr);
}

// The object is flagged here, not destroyed. The journal argument decides whether the document is
// also told of the deletion; the flag is set even without a document.
void CEntity::Erase(int journal)
{
    SetMark(0);
    if (m_pDocument) {
        m_pDocument->UpdateSelectionList(m_id, 0);
        if (journal)
            m_pDocument->SetEntityDeleted(m_id, 1);
    }
    // SetErased lets walks in progress settle before the flag changes, and does nothing if it is
    // already set.
    SetErased(TRUE);
}

namespace {

// Smart lines live above this layer, so their class is looked up by name,
// once it is found: a search of every class by name for each entity drawn
// cost more than drawing a short line.
bool IsSmartLine(const CEntity& entity)
{
    static const CRuntimeClass* smartLine = nullptr;
    // A failed lookup is not remembered: the search repeats on the next call, and until the class
    // is found every entity counts as a plain line.
    if (!smartLine)
        smartLine = CRuntimeClass::FromName("CSmartLineEntity");
    return smartLine && entity.IsKindOf(smartLine);
}

} // namespace

BOOL CEntity::IsWideLine(CViewPort* view) const
{
    // Tested before the class, so type 99 overrides even a smart line.
    if (m_lineType == 99)
        return FALSE;
    if (IsSmartLine(*this))
        return TRUE;
    // A plain line's width is judged at the view's scale, so a null view gives FALSE; a smart line
    // needs no view.
    return view && ViewPortOf(view).IsVisibleSize(m_lineThickness) ? TRUE : FALSE;
}

double CEntity::GetHalfLineWidth() const
{
    if (IsSmartLine(*this))
        return GetSmartLineHalfWidth(m_pDocument, m_lineType, m_lineThickness);
    return m_lineThickness / 2.0;
}

CRgn& CEntity::EnsureRegion()
{
    if (!m_region)
        m_region = std::make_unique<CRgn>();
    return *m_region;
}

// Call this once the region has been rebuilt, because it marks the cache valid for this view,
// origin and zoom. A null view is recorded with zoom 0.
void CEntity::RecordRegionCache(CViewPort* view)
{
    CRect paint;
    m_regionOrigin = view ? view->GetPaintRect(&paint)->TopLeft() : CPoint();
    m_regionView = view;
    m_regionValid = TRUE;
    m_regionZoom = view ? ViewPortOf(view).GetZoomFactor() : 0.0;
}

CRgn* CEntity::MakeRegionCurrent(CViewPort* view)
{
    // On this path the entity still owns the region, so the caller must not delete it.
    if (IsRegionCurrent(view))
        return m_region.get();
    return BuildScreenRegion(nullptr, view);
}

BOOL CEntity::IsOnVisibleLayer() const
{
    return m_pDocument && (m_pDocument->GetLayerFlags(m_layer) & 2) ? TRUE : FALSE;
}

BOOL CEntity::IsOnEditableLayer() const
{
    if (!m_pDocument)
        return FALSE;
    // With multiple layers on, bit 4 of the layer's flags decides. Otherwise only the current
    // layer is editable, whatever its flags say.
    if (m_pDocument->GetMultipleLayer())
        return (m_pDocument->GetLayerFlags(m_layer) & 4) ? TRUE : FALSE;
    return m_layer == m_pDocument->GetCurrentLayer() ? TRUE : FALSE;
}

BOOL CEntity::IsLocked() const
{
    // Both tests must pass, so an entity without a document is locked, and so is one on the
    // current layer when that layer's visible bit 2 is clear.
    return IsOnVisibleLayer() && IsOnEditableLayer() ? FALSE : TRUE;
}

BOOL CEntity::IsPointEditable() const
{
    // Visibility is not asked here, unlike in IsLocked.
    return IsPointEditableType(m_typeCode) && IsOnEditableLayer() ? TRUE : FALSE;
}

BOOL CEntity::IsCookieCut() const
{
    // The type code can be set on any entity, so it does not prove the class; the cast below
    // relies on IsKindOf.
    if (m_typeCode != kGroupTypeCode || !IsKindOf(RUNTIME_CLASS(CGroup)))
        return FALSE;
    const auto* group = static_cast<const CGroup*>(this);
    return group->GetOwnsMembers() && group->GetCookieCut() ? TRUE : FALSE;
}

BOOL CEntity::IsInCookieCut() const
{
    // GetOwnerGroup has already made sure the owner is a group.
    const CGroup* owner = GetOwnerGroup();
    // Only the direct owner is examined, so a cookie-cut group further up does not count.
    return owner && owner->GetTypeCode() == kGroupTypeCode && owner->GetOwnsMembers()
            && owner->GetCookieCut()
        ? TRUE
        : FALSE;
}

int CEntity::GetGroupOwnsMembers() const
{
    // A result of 0 means either no group or a group that does not own its members.
    if (m_typeCode != kGroupTypeCode || !IsKindOf(RUNTIME_CLASS(CGroup)))
        return 0;
    return static_cast<const CGroup*>(this)->GetOwnsMembers();
}
