// CDrawEntity: construction and destruction, archive part, copies and
// clones, names, the closed-outline test, extents and the text read.
#include "entities/draw_entity.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/archive_fields.h"
#include "entities/draw_entity_scratch.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "geometry/arc_definitions.h"
#include "geometry/arc_points.h"
#include "geometry/entity_tessellation.h"
#include "geometry/point_arrays.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"
#include "platform/archive.h"
#include "platform/gdi_objects.h"
#include "render/dimension_previews.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

IMPLEMENT_SERIAL(CDrawEntity, CEntity, VERSIONABLE_SCHEMA | 5)

namespace {

// Schemas from which the shadow offset and reference point, then the
// arrowheads, travel in this part.
constexpr int kReferencePointSchema = 1;
constexpr int kArrowheadSchema = 3;
// The fill kind of a texture fill, whose pattern name is a picture file.
constexpr BYTE kTextureFillKind = 4;
// Outline ends nearer than this in x and in y meet.
constexpr double kClosedTolerance = 0.01;
constexpr int kArcSteps = 18;

// The kinds drawn as a line, which a smart line type renames.
bool IsLineKind(int code)
{
    switch (code) {
    case kLineType:
    case kEllipseType:
    case kCurveType:
    case kBackArcType:
    case kEllipseArcType:
    case kSketchType:
    case kBezierType:
    case kBezierCurveType:
    case kCircleArcType:
    case kMoonType:
    case kCloudType:
    case kHeartType:
    case kFaceType:
    case kSunType:
    case kNewBezierType:
        return true;
    default:
        return false;
    }
}

bool EndsMeet(const CPoint3D& first, const CPoint3D& last)
{
    return std::fabs(first.x - last.x) < kClosedTolerance
        && std::fabs(first.y - last.y) < kClosedTolerance;
}

// The same for the first and last of the stored points the count reaches.
bool EndsMeet(int pointCount, const std::vector<CPoint3D>& points)
{
    const int count = std::clamp(pointCount, 0, int(points.size()));
    return count > 0 && EndsMeet(points[0], points[std::size_t(count - 1)]);
}

double ZoomOf(const CViewPort* view)
{
    return view ? ViewPortOf(view).GetZoomFactor() : kNoView;
}

// The document's view that takes input, else the main frame's.
CViewPort* InputView(const CKrdDoc* document)
{
    CViewPort* view = document ? document->GetActiveView() : nullptr;
    return view ? view : GetAppContext().GetCurrentView();
}

// x, y and z of the stored points in a zeroed buffer; the count copied.
int CopyStoredPoints(const CEntity& entity, std::vector<CPoint3D>& points)
{
    points.assign(std::size_t(std::max<int>(entity.GetPointCount(), 0)), CPoint3D());
    int count = 0;
    if (!points.empty())
        entity.GetAllPoints(points.data(), &count);
    return count;
}

// The point mark's box: with d the distance from point 1 to point 2, point
// 1 goes d/2 below point 0 in x and y and point 2 d beyond that.
void PointMarkBox(std::vector<CPoint3D>& points, int count)
{
    if (count < 3)
        return;
    const double d = std::hypot(
        points[2].x - points[1].x, points[2].y - points[1].y, points[2].z - points[1].z);
    points[1] = points[0].Difference(d / 2, d / 2, 0.0);
    points[2] = points[1].Offset(d, d, 0.0);
}

// The three points of a circle through three points, as the ellipse that
// draws it; a definition the builder refuses keeps its points.
void ThreePointCircle(std::vector<CPoint3D>& points, int* count)
{
    *count = std::min(*count, 3);
    const std::vector<CPoint3D> kept(points.begin(), points.begin() + *count);
    int n = *count;
    if (NormalizeEllipseDefinition(kCircleEllipseCommand, points, &n)
        && GenerateEllipsePoints(kEllipseType, points, &n, kArcSteps)) {
        *count = n;
        return;
    }
    std::copy(kept.begin(), kept.end(), points.begin());
}

// The points whose box is the entity's extents: the wide outline of a wide
// line, else the outline by type code.
int ExtentsOutline(CEntity& entity, CViewPort* view, std::vector<CPoint3D>& points)
{
    int count = CopyStoredPoints(entity, points);
    if (count == 0)
        return 0;
    if (entity.IsWideLine(view)) {
        // The band's outline; a band too thin to build leaves the points.
        std::vector<CPoint3D> band;
        int bandCount = 0;
        int secondCount = 0;
        entity.GetWideLineOutline(band, &bandCount, &secondCount, view);
        const int total = std::min(bandCount + secondCount, int(band.size()));
        if (total <= 0)
            return count;
        points = std::move(band);
        return total;
    }
    const int type = entity.GetTypeCode();
    if (type == kClockType) {
        ThreePointCircle(points, &count);
    } else if (type == kPointMarkType) {
        PointMarkBox(points, count);
    } else if (type >= kFirstDimensionType && type <= kLastDimensionType) {
        // What the dimension draws: its lines, arcs and text box.
        const auto* stored = dynamic_cast<const CDrawEntity*>(&entity);
        DimensionOutline(entity.GetDocument(), view, type,
            stored ? stored->GetText().GetString() : "", points, &count);
    } else {
        TessellateEntity(WORD(type), points, &count, ZoomOf(view));
    }
    return count;
}

// The box of the points turned back by the object's angle about its
// reference point.
void RotatedBox(std::vector<CPoint3D>& points, int count, const CEntity& turned, CPoint3D& minimum,
    CPoint3D& maximum)
{
    RotatePointsXY(points.data(), count, -turned.GetAngle(), turned.GetReferencePoint());
    minimum = CPoint3D(kNoExtents, kNoExtents, kNoExtents);
    maximum = CPoint3D(-kNoExtents, -kNoExtents, -kNoExtents);
    for (int i = 0; i < count; ++i) {
        const CPoint3D& p = points[std::size_t(i)];
        ExtendBoxByPoint(minimum, maximum, p.x, p.y, p.z);
    }
}

} // namespace

CDrawEntity::CDrawEntity(CKrdDoc* document)
    : CEntity(document)
{
    // A fresh entity draws its wide lines filled.
    m_patternName[0] = 1;
}

CDrawEntity::~CDrawEntity()
{
    if (m_cachedGdiObject)
        m_cachedGdiObject->DeleteObject();
}

void CDrawEntity::SetCachedGdiObject(std::unique_ptr<CGdiObject> object)
{
    if (m_cachedGdiObject)
        m_cachedGdiObject->DeleteObject();
    m_cachedGdiObject = std::move(object);
}

CString CDrawEntity::GetSmartLineTypeName(int lineType, const char* name)
{
    static constexpr const char* kNames[] = { "Road", "RailRoad", "River", "Box Line type", "Pulse",
        "Star Line Type", "Chain", "Lightning", "People" };
    constexpr int kBuiltInTypes = int(std::size(kNames));
    return lineType >= 1 && lineType <= kBuiltInTypes ? kNames[lineType - 1] : name;
}

void CDrawEntity::SetPatternName(const char* name)
{
    // A shorter text is read only up to its end: the rest of the field is 0.
    m_patternName.fill(0);
    if (name)
        std::memcpy(m_patternName.data(), name, strnlen(name, m_patternName.size()));
}

int CDrawEntity::GetPointFlags(int index) const
{
    if (index < 0 || index >= int(m_points.size()))
        return 0;
    // A value read from a file may be anything; NaN fails both tests.
    const double flags = m_points[std::size_t(index)].flag;
    return flags >= INT_MIN && flags <= INT_MAX ? int(flags) : 0;
}

void CDrawEntity::SetPointFlags(int index, int flags)
{
    if (index >= 0 && index < int(m_points.size()))
        m_points[std::size_t(index)].flag = flags;
}

void CDrawEntity::CopyTemplateFrom(CEntity& source)
{
    source.CopyTo(this, 0);
    m_mark = source.GetMark();
    NoteMarked();
    m_angle = source.GetAngle();
    if (!source.IsKindOf(RUNTIME_CLASS(CDrawEntity)))
        return;
    const auto& other = static_cast<const CDrawEntity&>(source);
    m_fillColors = other.m_fillColors;
    m_patternName = other.m_patternName;
    m_hatchScale = other.m_hatchScale;
    m_hatchAngle = other.m_hatchAngle;
    m_gradientX = other.m_gradientX;
    m_gradientY = other.m_gradientY;
    m_effectKind = other.m_effectKind;
    m_effectColors = other.m_effectColors;
    m_effectValue = other.m_effectValue;
    m_effectOffsetX = other.m_effectOffsetX;
    m_effectOffsetY = other.m_effectOffsetY;
    m_effectOption = other.m_effectOption;
    m_smartLineColors = other.m_smartLineColors;
}

void CDrawEntity::CopyTo(CDrawEntity* target, int full)
{
    CEntity::CopyTo(target, full);
    if (!full)
        return;
    target->m_shadowStyle = m_shadowStyle;
    target->m_shadowColor = m_shadowColor;
    target->m_fillColors = m_fillColors;
    target->m_patternName[0] = m_patternName[0];
    target->m_hatchScale = m_hatchScale;
    target->m_hatchAngle = m_hatchAngle;
    target->m_effectKind = m_effectKind;
    target->m_effectColors = m_effectColors;
    target->m_effectValue = m_effectValue;
    target->m_effectOffsetX = m_effectOffsetX;
    target->m_effectOffsetY = m_effectOffsetY;
    target->m_effectOption = m_effectOption;
    target->m_smartLineColors = m_smartLineColors;
    target->m_text = m_text;
}

void CDrawEntity::SetPartColor(COLORREF color, int part)
{
    if (HasArrowheads())
        m_color = color;
    SetFillColor(color, part);
}

void CDrawEntity::Serialize(CArchive& ar)
{
    if (ar.IsLoading())
        TakeObjectSchema(ar);
    CEntity::Serialize(ar);
    if (ar.IsStoring()) {
        // Fixed-size fields are written a run at a time, as they are read.
        archive_fields::Write(ar, m_fillColors[0], m_fillColors[1]);
        ar.Write(m_patternName.data(), UINT(m_patternName.size()));
        archive_fields::Write(ar, m_hatchScale, m_hatchAngle, m_effectKind, m_effectColors[0],
            m_effectColors[1], m_effectValue, m_effectOffsetX, m_effectOffsetY,
            WORD(m_effectOption), m_smartLineColors[0], m_smartLineColors[1]);
        ar << m_text;
        archive_fields::Write(ar, m_shadowStyle, m_shadowColor, m_shadowOffset, m_referencePoint.x,
            m_referencePoint.y, m_referencePoint.z, m_angle, m_startArrowhead, m_endArrowhead,
            m_arrowheadSize);
        return;
    }
    // Fixed-size fields are read a run at a time, as the entity's own are.
    WORD option = 0;
    archive_fields::Read(ar, m_fillColors[0], m_fillColors[1]);
    archive_fields::ReadBytes(
        ar, reinterpret_cast<BYTE*>(m_patternName.data()), m_patternName.size());
    // A texture fill names its picture in the texture folders: a name with
    // a folder in it, from a file made elsewhere, names none.
    if (m_fillKind == kTextureFillKind) {
        const std::string name(
            m_patternName.data(), strnlen(m_patternName.data(), m_patternName.size()));
        if (name == "." || name.find_first_of("/\\:") != std::string::npos
            || name.find("..") != std::string::npos)
            m_patternName.fill(0);
    }
    archive_fields::Read(ar, m_hatchScale, m_hatchAngle, m_effectKind, m_effectColors[0],
        m_effectColors[1], m_effectValue, m_effectOffsetX, m_effectOffsetY, option,
        m_smartLineColors[0], m_smartLineColors[1]);
    ar >> m_text;
    archive_fields::Read(ar, m_shadowStyle, m_shadowColor);
    m_effectOption = option;
    const int schema = GetLoadingSchema();
    if (schema >= kReferencePointSchema) {
        archive_fields::Read(ar, m_shadowOffset, m_referencePoint.x, m_referencePoint.y,
            m_referencePoint.z, m_angle);
    }
    if (schema >= kArrowheadSchema)
        archive_fields::Read(ar, m_startArrowhead, m_endArrowhead, m_arrowheadSize);
}

int CDrawEntity::IsClosed()
{
    // A plain draw entity, most of a drawing, is no draw item: its class is
    // compared once instead of walking the class chain.
    if (GetRuntimeClass() != RUNTIME_CLASS(CDrawEntity)) {
        const CRuntimeClass* drawItem = DrawItemEntityClass();
        if (drawItem && IsKindOf(drawItem))
            return 1;
    }
    // Lines, most of a drawing, are no closed kind: only their ends decide.
    if (m_typeCode == kLineType)
        return EndsMeet(m_pointCount, m_points) ? 1 : 0;
    if (m_typeCode == kUnnamedClosedType || IsClosedShapeType(m_typeCode))
        return 1;
    switch (m_typeCode) {
    case kSketchType:
    case kEllipseType:
    case kCurveType:
    case kEllipseArcType:
    case kBezierCurveType:
    case kCircleArcType:
    case kNewBezierType:
        break;
    default:
        return 0;
    }
    // Sketches, like lines, are tested on their stored points.
    if (m_typeCode == kSketchType)
        return EndsMeet(m_pointCount, m_points) ? 1 : 0;
    ScratchPoints scratch;
    std::vector<CPoint3D>& points = scratch.Get();
    int count = CopyStoredPoints(*this, points);
    const CViewPort* view = m_pDocument ? m_pDocument->GetActiveView() : nullptr;
    TessellateEntity(m_typeCode, points, &count, ZoomOf(view));
    return count > 0 && EndsMeet(points[0], points[std::size_t(count - 1)]) ? 1 : 0;
}

void CDrawEntity::RecalcExtents(BYTE propagate, BYTE ownerAngle)
{
    m_regionValid = FALSE;
    if (m_pointCount > 0 && !m_points.empty()) {
        CViewPort* view = InputView(m_pDocument);
        // The frame box lies in the rotation of the entity, or of its owner
        // when the owner's rotation is asked for.
        const CEntity* owner = m_pDocument ? m_pDocument->GetEntity(m_ownerID) : nullptr;
        const CEntity* turned = ownerAngle && owner ? owner : this;
        const bool rotated = HasAngle() || (ownerAngle && owner && owner->HasAngle());
        const int type = m_typeCode;
        // A plain line, most of a drawing, is its own outline: the box of
        // its stored points, without copying them.
        if (!rotated && GetRuntimeClass() == RUNTIME_CLASS(CDrawEntity) && type != kClockType
            && type != kPointMarkType
            && !(type >= kFirstDimensionType && type <= kLastDimensionType)
            && TessellationKeepsPoints(WORD(type)) && !IsWideLine(view)) {
            const int count = std::clamp(int(m_pointCount), 0, int(m_points.size()));
            SetInvertedExtents();
            for (int i = 0; i < count; ++i)
                ExtendExtents(m_points[std::size_t(i)]);
            m_frameMin = m_extentsMin;
            m_frameMax = m_extentsMax;
        } else {
            ScratchPoints scratch;
            std::vector<CPoint3D>& outline = scratch.Get();
            const int count = ExtentsOutline(*this, view, outline);
            SetInvertedExtents();
            for (int i = 0; i < count; ++i)
                ExtendExtents(outline[std::size_t(i)]);
            m_frameMin = m_extentsMin;
            m_frameMax = m_extentsMax;
            if (rotated)
                RotatedBox(outline, count, *turned, m_frameMin, m_frameMax);
        }
    }
    CGroup* group = GetOwnerGroup();
    if (propagate && !IsInCookieCut() && m_ownerID > 0 && group && group->GetOwnsMembers())
        group->GrowExtentsBy(this);
}

int CDrawEntity::Duplicate(int ownerID)
{
    const CEntity* copy = CloneIntoDocument(ownerID, m_pDocument);
    if (!copy)
        return 0;
    m_undoCopyID = copy->GetID();
    return m_undoCopyID;
}

CEntity* CDrawEntity::CloneIntoDocument(int ownerID, CKrdDoc* document)
{
    if (!document)
        return nullptr;
    // A plain draw entity whatever this one's class.
    auto copy = std::make_unique<CDrawEntity>(document);
    CopyTo(copy.get(), 1);
    CDrawEntity* created = EnterClone(std::move(copy), ownerID, *document);
    if (created)
        document->SetModifiedFlag(TRUE);
    return created;
}

CDrawEntity* CDrawEntity::EnterClone(
    std::unique_ptr<CDrawEntity> copy, int ownerID, CKrdDoc& document)
{
    const int id = document.GetNextEntityID();
    copy->m_ownerID = ownerID;
    copy->m_id = id;
    if (!document.RegisterEntity(id, copy.get()))
        return nullptr;
    CDrawEntity* created = copy.release();
    if (CEntity* owner = document.GetEntity(ownerID))
        owner->AddMember(id);
    return created;
}

CString CDrawEntity::GetName()
{
    const EntityTypeInfo* info = m_typeCode >= 1 && m_typeCode <= kNewBezierType
        ? FindEntityTypeInfo(m_typeCode)
        : nullptr;
    const char* typeName = info && *info->name ? info->name : "Unknown Draw Entity";
    const CString base
        = IsLineKind(m_typeCode) ? GetSmartLineTypeName(m_lineType, typeName) : CString(typeName);
    CString name;
    name.Format("%s %d", base.GetString(), m_id);
    return name;
}

void CDrawEntity::GetText(int* length, char* buffer)
{
    if (!length)
        return;
    int copied = 0;
    // The symbol kind stores its file name as its text.
    if (IsTextBearingType(m_typeCode) || m_typeCode == kSymbolType) {
        copied = std::clamp(m_text.GetLength(), 0, std::max(*length, 0));
        std::memcpy(buffer, m_text.GetString(), std::size_t(copied));
    }
    *length = copied;
    buffer[copied] = '\0';
}
