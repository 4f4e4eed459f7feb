// CKrdDoc: the creation of 3-D grids and of their profiles, one by one or
// as the turned copies of a solid of revolution.
#include "document/krd_doc.h"

#include "entities/draw_entity.h"
#include "entities/grid_entity.h"
#include "geometry/solid_frames.h"
#include "geometry/type_codes.h"

#include <climits>
#include <memory>
#include <vector>

// Builds entities from a parameter entity and enters them in the document, which takes them over
// only on success; until then a unique_ptr holds them, so a failed entry destroys them. A grid
// starts with all its points at the origin. Profiles go either into an ordinary group or, when the
// parent is a grid, into that grid's own profile list, and a revolution creates its profiles one
// at a time through the same path.
C3DGridEntity* CKrdDoc::AddGridEntity(CDrawEntity* params, CGroup* parent)
{
    if (!params || params->GetPointCount() < 0)
        return nullptr;
    const int count = params->GetPointCount();
    auto grid = std::make_unique<C3DGridEntity>(this);
    grid->SetTypeCode(BYTE(kGridType));
    grid->SetColor(params->GetColor());
    grid->SetGroupKey(params->GetGroupKey());
    grid->SetPointCount(short(count));
    grid->SetLayer(params->GetLayer());
    grid->SetMark(params->GetMark());
    grid->SetAngle(params->GetAngle());
    grid->SetLineThickness(0.0f);
    grid->SetLineScale(0.0f);
    grid->SetLineType(0);
    const std::vector<CPoint3D> origin(std::size_t(count), CPoint3D(0.0, 0.0, 0.0));
    grid->ReplacePoints(origin.data(), count);
    if (!EnterEntity(grid.get(), parent ? parent : m_rootGroup.get()))
        return nullptr;
    SetModifiedFlag();
    return grid.release();
}

int CKrdDoc::AddDrawEntity(CDrawEntity* params, const CPoint3D* points, CGroup* parent)
{
    if (!params)
        return 0;
    const int count = params->GetPointCount();
    // Null points are accepted only together with a count of zero.
    if (count < 0 || (count > 0 && !points))
        return 0;
    auto entity = std::make_unique<CDrawEntity>(this);
    // The template is copied first and then partly overridden, so the line style, arrowheads,
    // angle and text of params have no effect on the new entity.
    entity->CopyTemplateFrom(*params);
    entity->SetLineThickness(0.0f);
    entity->SetLineScale(0.0f);
    entity->SetLineType(0);
    entity->SetArrowheads(kNoArrowhead, kNoArrowhead);
    entity->SetArrowheadSize(0.0);
    entity->SetAngle(0.0);
    entity->SetText("");
    entity->ReplacePoints(points, count);
    entity->SetPointCount(short(count));
    auto* grid = dynamic_cast<C3DGridEntity*>(parent);
    if (!grid) {
        if (!EnterEntity(entity.get(), parent ? parent : m_rootGroup.get()))
            return 0;
    } else {
        // A profile is drawn, moved and stored by its grid alone.
        const int id = m_nextEntityID;
        entity->SetID(id);
        // The id goes into the grid's list only after registration succeeds, so a failure leaves
        // no dangling id in the grid.
        if (!RegisterEntity(id, entity.get()))
            return 0;
        entity->SetOwnerID(grid->GetID());
        grid->AddProfileID(id);
    }
    entity.release();
    SetModifiedFlag();
    return 1;
}

int CKrdDoc::AddRevolvedProfiles(CDrawEntity* params, CPoint3D* profile, int count,
    const std::array<CPoint3D, 4>& frame, double totalAngle, int steps, CGroup* parent)
{
    // Counts are narrowed to short further on: 32768 would turn into -32768, which AddDrawEntity
    // refuses.
    if (!params || !profile || count < 1 || count > SHRT_MAX)
        return 0;
    // Keeps the points as they were passed in, since profile itself is handed to the builder as
    // writable and KeepPointsOnAxis needs the originals to compare with.
    const std::vector<CPoint3D> original(profile, profile + count);
    const int made = BuildRevolvedProfiles(
        [&](const CPoint3D* points, int n) {
            std::vector<CPoint3D> copy(points, points + n);
            KeepPointsOnAxis(original.data(), copy.data(), n, frame[0], frame[1]);
            // AddDrawEntity takes the number of points from params, so this must be set before the
            // call; params keeps the last count afterwards.
            params->SetPointCount(short(n));
            AddDrawEntity(params, copy.data(), parent);
        },
        profile, count, frame, totalAngle, steps);
    // The caller's own array gets the same treatment as the copies, once the builder has finished
    // with it.
    KeepPointsOnAxis(original.data(), profile, count, frame[0], frame[1]);
    return made;
}
