// CKrdDoc: entity creation from a template entity or the current settings,
// and reading an entity back into a template.
#include "document/krd_doc.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "entities/draw_entity.h"
#include "entities/group.h"
#include "entities/smart_line_entity.h"
#include "geometry/entity_tessellation.h"
#include "geometry/smart_line_pieces.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr BYTE kGradientFill = 2;
// Curves wider than this many pixels are stored as polylines.
constexpr double kWideCurvePixels = 3.0;

bool IsTessellatedWhenWide(int type)
{
    return type == kCurveType || type == kEllipseArcType || type == kMoonType || type == kCloudType
        || type == kNewBezierType;
}

bool IsFillable(int type, const CPoint3D& first, const CPoint3D& last)
{
    if (IsClosedShapeType(type))
        return true;
    switch (type) {
    case kEllipseType:
    case kUnnamedClosedType:
    case kCircleArcType:
    case kPlaneType:
        return true;
    case kLineType:
    case kCurveType:
    case kSketchType:
    case kBezierCurveType:
    case kNewBezierType:
        return first.x == last.x && first.y == last.y;
    default:
        return false;
    }
}

// An entity stores its point count in 16 bits, as the file does.
bool FitsOneEntity(int count)
{
    return count >= 0 && count <= SHRT_MAX;
}

void CopyPoints(CEntity& entity, const CPoint3D* points, int count)
{
    // The stored point codes are always 0.
    entity.ReplacePoints(points, count);
    entity.SetPointCount(short(count));
}

} // namespace

BOOL CKrdDoc::EnterEntity(CEntity* entity, CEntity* parent)
{
    const int id = m_nextEntityID;
    entity->SetID(id);
    // An id already taken would make the group list another entity.
    if (!RegisterEntity(id, entity))
        return FALSE;
    parent->AddMember(id);
    entity->SetOwnerID(parent->GetID());
    return TRUE;
}

void CKrdDoc::MarkLayerInUse(BYTE layer)
{
    if (m_layerFlags[layer] & 1)
        return;
    m_layerFlags[layer] |= 1;
    GetFrameContext().InvalidateLayerList();
}

// SetNewEntityFill: what a new entity of the template's type is filled with.
void CKrdDoc::PrepareTemplateFill(CDrawEntity& params, const CPoint3D& first, const CPoint3D& last)
{
    const CAppContext& app = GetAppContext();
    params.SetFill(params.GetFillName(), 0);
    params.SetHatchScale(0.0f);
    if (params.GetTypeCode() == kArrowType) {
        params.SetTypeCode(kLineType);
    } else {
        params.SetArrowheads(kNoArrowhead, kNoArrowhead);
        params.SetArrowheadSize(0.0);
    }
    if (IsFillable(params.GetTypeCode(), first, last)) {
        const int mode = app.GetCurrentFillMode();
        params.SetFill(params.GetFillName(), BYTE(mode));
        if (mode == 1)
            params.SetFillColor(app.GetCurrentFillColor(), 0);
        if (mode == kGradientFill) {
            params.SetFillColor(app.GetCurrentColor(), 0);
            params.SetFillColor(app.GetCurrentColor(), 1);
        }
    }
    params.SetWideLineFill(m_fillWideLine ? 1 : 0);
}

bool CKrdDoc::ArePointsUsable(const CPoint3D* points, int count)
{
    for (int i = 0; i < count; ++i) {
        const CPoint3D& p = points[i];
        // Written so that NaN fails too.
        if (!(std::fabs(p.x) <= kFarthestCoordinate && std::fabs(p.y) <= kFarthestCoordinate
                && std::fabs(p.z) <= kFarthestCoordinate))
            return false;
    }
    return true;
}

int CKrdDoc::AddEntity(int type, CPoint3D* points, int count, const char* text)
{
    if (count < 0 || (count > 0 && !points) || !ArePointsUsable(points, count))
        return 0;
    const CAppContext& app = GetAppContext();
    CDrawEntity params(this);
    params.SetLineType(app.GetLineType());
    params.SetColor(app.GetCurrentColor());
    // A clock never draws a wide line.
    params.SetLineThickness(type == kClockType ? 0.0f : app.GetLineThickness());
    params.SetLineScale(app.GetLineScale());
    // A curve drawn wider than 3 pixels is stored as the polyline it is
    // drawn as, so that its wide outline is built once from fixed points.
    std::vector<CPoint3D> outline;
    if (IsTessellatedWhenWide(type) && count > 0) {
        CViewPort* view = GetActiveView();
        const double zoom = ViewPortOf(view).GetZoomFactor();
        if (zoom > 0.0 && params.GetLineThickness() > kWideCurvePixels / zoom) {
            outline.assign(points, points + count);
            int n = count;
            TessellateEntity(WORD(type), outline, &n, view ? zoom : kNoView);
            if (n > 0 && n <= SHRT_MAX) {
                outline.resize(std::size_t(n));
                type = kLineType;
                count = n;
                points = outline.data();
            }
        }
    }
    // A line too long for one entity (a long sketch) goes in pieces; any
    // other kind cannot be cut and is refused rather than kept without its
    // points.
    const bool pieces = !FitsOneEntity(count);
    if (pieces && type != kLineType)
        return 0;
    params.SetTypeCode(BYTE(type));
    params.SetLayer(BYTE(m_currentLayer));
    if (count > 0)
        PrepareTemplateFill(params, points[0], points[count - 1]);
    if (pieces) {
        // No piece is closed, whatever the whole line is.
        params.SetFill(params.GetFillName(), 0);
        return AddEntityChunked(&params, text ? text : "", points, count);
    }
    params.SetPointCount(short(count));
    // Text art is made by the text engine, which is not part of this build;
    // it is stored as a plain entity with its text meanwhile.
    return AddEntityFromParams(&params, text ? text : "", points);
}

int CKrdDoc::AddEntityFromParams(CDrawEntity* params, const char* text, const CPoint3D* points)
{
    if (points && !ArePointsUsable(points, std::max<int>(params->GetPointCount(), 0)))
        return 0;
    auto entity = std::make_unique<CDrawEntity>(this);
    entity->CopyTemplateFrom(*params);
    if (entity->GetTypeCode() == kArrowType)
        entity->SetTypeCode(kLineType);
    const CAppContext& app = GetAppContext();
    if (entity->GetFillKind() == kGradientFill) {
        // The application's gradient goes in argument by argument; the
        // angle and the radial values start afresh.
        const AppSettings::Gradient& g = app.GetGradient();
        entity->SetFillAttributes(g.color1, g.color2, g.colorType, g.shadingStyle, g.variantType,
            g.darkness, g.colorPreset, 0, 0.5f, 0.0f, 0);
    } else if (entity->HasFillEffect()) {
        entity->SetFill(app.GetFillPictureName(), entity->GetFillKind());
    }
    entity->SetText(text ? text : "");
    CopyPoints(*entity, points, std::max<int>(params->GetPointCount(), 0));
    if (!EnterEntity(entity.get(), m_rootGroup.get()))
        return 0;
    CDrawEntity* created = entity.release();
    if (created->GetTypeCode() != kTextArtType)
        created->RecalcExtents(1, 0);
    SetModifiedFlag();
    MarkLayerInUse(created->GetLayer());
    return 1;
}

int CKrdDoc::AddSmartLineEntity(CDrawEntity* params, const CPoint3D* points)
{
    if (!params)
        return 0;
    auto entity = std::make_unique<CSmartLineEntity>(this);
    entity->SetTypeCode(params->GetTypeCode());
    entity->SetColor(params->GetColor());
    entity->SetLineThickness(params->GetLineThickness());
    entity->SetLineScale(params->GetLineScale());
    entity->SetLineType(params->GetLineType());
    entity->SetGroupKey(params->GetGroupKey());
    entity->SetLayer(params->GetLayer());
    entity->SetMark(params->GetMark());
    entity->SetLineStyleValue(params->GetLineStyleValue(0), 0);
    entity->SetLineStyleValue(params->GetLineStyleValue(1), 1);
    entity->SetFill(params->GetFillName(), params->GetFillKind());
    entity->SetFillColor(params->GetFillColor(0), 0);
    entity->SetFillColor(params->GetFillColor(1), 1);
    if (IsCustomSmartLineType(params->GetLineType()) && !m_smartLinePatternIDs.empty())
        entity->SetPatternEntityID(m_smartLinePatternIDs.front());
    CopyPoints(*entity, points, std::max<int>(params->GetPointCount(), 0));
    if (!EnterEntity(entity.get(), m_rootGroup.get()))
        return 0;
    CSmartLineEntity* created = entity.release();
    created->RecalcExtents(1, 0);
    SetModifiedFlag();
    MarkLayerInUse(created->GetLayer());
    return 1;
}

// Pieces are cut from the end backwards; each shares its first point with
// the last point of the piece before it in the line. A refused piece takes
// the pieces made before it away again, so the drawing is as it was.
int CKrdDoc::AddEntityChunked(
    CDrawEntity* params, const char* text, const CPoint3D* points, int count)
{
    if (params->GetTypeCode() != kLineType || count <= kMaxLinePoints) {
        if (!FitsOneEntity(count))
            return 0;
        params->SetPointCount(short(count));
        return AddEntityFromParams(params, text, points);
    }
    const int firstID = m_nextEntityID;
    std::vector<int> made;
    int remaining = count;
    while (remaining > 1) {
        const int piece = std::min(remaining, kMaxLinePoints);
        params->SetPointCount(short(piece));
        const int id = m_nextEntityID;
        if (!AddEntityFromParams(params, text, points + (remaining - piece))) {
            for (auto it = made.rbegin(); it != made.rend(); ++it)
                if (CEntity* entity = GetEntity(*it))
                    entity->Delete();
            SetNextEntityID(firstID);
            return 0;
        }
        made.push_back(id);
        remaining -= piece - 1;
    }
    return 1;
}

CGroup* CKrdDoc::AddGroup(CDrawEntity* params, CGroup* parent)
{
    auto* group = new CGroup(this);
    params->CopyTo(group, 0);
    group->SetMark(params->GetMark());
    group->SetFill(group->GetFillName(), 0);
    group->SetArrowheads(kNoArrowhead, kNoArrowhead);
    group->SetArrowheadSize(0.0);
    group->SetReferencePoint(CPoint3D());
    EnterEntity(group, parent ? parent : m_rootGroup.get());
    SetModifiedFlag();
    return group;
}

int CKrdDoc::AddLineToGroup(CDrawEntity* params, const CPoint3D* points, int count, CGroup* parent)
{
    if (!FitsOneEntity(count))
        return 0;
    params->SetPointCount(short(count));
    auto* entity = new CDrawEntity(this);
    entity->CopyTemplateFrom(*params);
    entity->SetTypeCode(kLineType);
    entity->SetLineThickness(0.0f);
    entity->SetLineScale(1.0f);
    entity->SetLineType(0);
    entity->SetArrowheads(kNoArrowhead, kNoArrowhead);
    entity->SetArrowheadSize(0.0);
    entity->SetAngle(0.0);
    CopyPoints(*entity, points, std::max(count, 0));
    EnterEntity(entity, parent ? parent : m_rootGroup.get());
    SetModifiedFlag();
    return 1;
}

void CKrdDoc::GetEntityData(int id, CDrawEntity* params, CPoint3D* points, char* text, int* length)
{
    CEntity* entity = id >= 0 ? GetEntity(id) : nullptr;
    if (!entity)
        return;
    entity->GetPoints(points, entity->GetPointCount(), 0);
    if (length)
        entity->GetText(length, text);
    params->SetTypeCode(entity->GetTypeCode());
    params->SetColor(entity->GetColor());
    params->SetLineThickness(entity->GetLineThickness());
    params->SetLineScale(entity->GetLineScale());
    params->SetLineType(entity->GetLineType());
    params->SetGroupKey(entity->GetGroupKey());
    params->SetArrowheads(entity->GetStartArrowhead(), entity->GetEndArrowhead());
    params->SetArrowheadSize(entity->GetArrowheadSize());
    params->SetPointCount(entity->GetPointCount());
    params->SetLayer(entity->GetLayer());
    params->SetFill(params->GetFillName(), entity->GetFillKind());
    if (entity->IsKindOf(RUNTIME_CLASS(CDrawEntity))) {
        const auto* draw = static_cast<const CDrawEntity*>(entity);
        params->SetGradientPoint(draw->GetGradientX(), draw->GetGradientY());
    }
    params->SetMark(0);
}
