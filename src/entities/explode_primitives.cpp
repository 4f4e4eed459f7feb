// Explode to primitives: curves replaced by lines of their outline, and
// arrows, point marks and symbols added again as the plain entities their
// drawing routines make when they have no device context.
#include "entities/explode_primitives.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity_types.h"
#include "entities/text_entity.h"
#include "geometry/entity_tessellation.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"
#include "platform/cstring.h"
#include "render/arrowheads.h"
#include "render/dimension_previews.h"
#include "render/hatch.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

constexpr BYTE kLayerMarked = 0x10;
constexpr BYTE kLayerVisible = 2;
constexpr BYTE kSelectedFlag = 1;

bool IsListed(const char* typeList, int type)
{
    if (type <= 0)
        return false;
    for (const char* c = typeList; *c; ++c) {
        if (static_cast<unsigned char>(*c) == type)
            return true;
    }
    return false;
}

bool IsCurveKind(int type)
{
    switch (type) {
    case kEllipseType:
    case kBackArcType:
    case kEllipseArcType:
    case kCurveType:
    case kBezierType:
    case kBezierCurveType:
    case kNewBezierType:
    case kCircleArcType:
        return true;
    default:
        return false;
    }
}

bool IsSkipped(CKrdDoc& document, const CEntity& entity, unsigned flags)
{
    const int id = entity.GetID();
    const BYTE layerFlags = document.GetLayerFlags(document.GetEntityLayer(id));
    if ((flags & kExplodeSelectedOnly) && document.GetEntityFlags(id) != kSelectedFlag)
        return true;
    if ((flags & kExplodeMarkedLayers) && !(layerFlags & kLayerMarked))
        return true;
    if (!(flags & kExplodeHiddenLayers) && !(layerFlags & kLayerVisible))
        return true;
    return entity.GetTypeCode() == kGroupTypeCode;
}

// The source is erased only once its outline is known, so a curve with no
// usable outline is never left erased without a line in its place.
void ReplaceCurveByLine(CKrdDoc& document, int id, const CDrawEntity& params,
    std::vector<CPoint3D>& points, CViewPort* view)
{
    int count = int(points.size());
    const double zoom = view ? view->GetZoomFactor() : kNoView;
    TessellateEntity(params.GetTypeCode(), points, &count, zoom);
    if (count < 2 || count > SHRT_MAX)
        return;
    document.SetEntityDeleted(id, 1);
    document.AddEntity(kLineType, points.data(), count, "");
    const int line = document.GetNextEntityID() - 1;
    document.SetEntityColor(line, params.GetColor());
    document.SetEntityLineType(line, params.GetLineType());
    document.SetEntityLineScale(line, params.GetLineScale());
    document.SetEntityLineThickness(line, params.GetLineThickness());
    document.SetEntityDeleted(line, 2);
}

// The pieces a rebuilt entity added take its colour and group key; plain
// paths among them are drawn solid and thin.
void DressRebuiltPieces(CKrdDoc& document, int firstNew, const CDrawEntity& params)
{
    for (int id = firstNew; id < document.GetNextEntityID(); ++id) {
        CEntity* piece = document.GetEntity(id);
        if (!piece || piece->IsErased())
            continue;
        document.SetEntityColor(id, params.GetColor());
        document.SetEntityGroupKey(id, WORD(params.GetGroupKey()));
        if (IsPathEntityType(piece->GetTypeCode())) {
            document.SetEntityLineType(id, 0);
            document.SetEntityLineScale(id, 1.0);
            document.SetEntityLineThickness(id, 0.0);
        }
    }
}

void ExplodeEntity(CKrdDoc& document, CEntity& entity, CViewPort* view)
{
    const int id = entity.GetID();
    const int type = entity.GetTypeCode();
    const int firstNew = document.GetNextEntityID();
    CDrawEntity params(&document);
    // The points go into a buffer of the entity's own size rather than a
    // fixed scratch block, so no point count is too large.
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    document.GetEntityData(id, &params, points.data(), nullptr, nullptr);
    const int count = int(points.size());
    const int lineTypeByte = BYTE(params.GetLineType());

    if (IsCurveKind(type)) {
        ReplaceCurveByLine(document, id, params, points, view);
        return;
    }
    switch (type) {
    case kUnnamedClosedType:
    case kSketchType:
        if (auto* draw = dynamic_cast<CDrawEntity*>(&entity))
            draw->ConvertToLines();
        return;
    case kSymbolType: {
        CString fileName;
        document.GetEntityText(fileName, id);
        document.InsertSymbolFile(nullptr, view, points.data(), count, -1, fileName);
        return;
    }
    case kTextType:
    case kAttributeType:
    case kTextArcType:
    case kTextArtType: {
        // The text engine adds the outlines; the text stays.
        const TextDrawers* drawers = GetTextDrawers();
        if (!drawers || !drawers->explodeText || !drawers->explodeText(&document, view, id))
            return;
        break;
    }
    case kConnectorType:
    case kDimensionType:
    case kArrowType:
        DrawArrowHead(nullptr, view, points, count, lineTypeByte);
        break;
    case kPointMarkType:
        DrawPointMark(nullptr, view, points, count, lineTypeByte);
        break;
    case kHatchType: {
        CString name;
        document.GetEntityText(name, id);
        CKrdHatch hatch(&document);
        hatch.Hatch(nullptr, view, points.data(), count, name);
        break;
    }
    default:
        // The dimension engine adds the pieces with the dimension's own
        // attributes; a kind it does not draw yet stays as it is.
        if (type >= kFirstDimensionType && type <= kLastDimensionType)
            ExplodeDimension(&document, view, &entity);
        return;
    }
    DressRebuiltPieces(document, firstNew, params);
}

} // namespace

void ExplodeToPrimitives(const char* typeList, unsigned flags, CKrdDoc* document)
{
    if (!document)
        document = GetAppContext().GetActiveDocument();
    if (!document || !typeList)
        return;
    CViewPort* view = document->GetActiveView();
    document->BeginEntityWalk(document->GetRootGroup(), FALSE, 0, view, FALSE);
    while (CEntity* entity = document->NextWalkEntityInView(view)) {
        if (IsSkipped(*document, *entity, flags) || !IsListed(typeList, entity->GetTypeCode()))
            continue;
        ExplodeEntity(*document, *entity, view);
    }
    document->EndEntityWalk(view);
}
