// Join Endpoints and Stretch: the points of lines inside a window spanned by
// two points are joined at their mean, or moved by an offset.
#include "commands/exec/exec_lines_support.h"
#include "commands/exec/krd_cmd_exec.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/grid_entity.h"
#include "entities/group.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <vector>

using namespace exec_lines;

namespace {

constexpr WORD kJoinCommand = 10195;
constexpr WORD kStretchCommand = 10196;
constexpr int kNothingToJoinReason = 64360;
constexpr double kSectionMargin = 0.01;
constexpr BYTE kSelectedBit = 1;
// An arrow's last two stored points are its head.
constexpr int kArrowHeadPoints = 2;

// The window of two corners grown by the margin; inside is strict.
struct Section {
    double minX, minY, maxX, maxY;
    Section(const CPoint3D& a, const CPoint3D& b)
        : minX(std::min(a.x, b.x) - kSectionMargin)
        , minY(std::min(a.y, b.y) - kSectionMargin)
        , maxX(std::max(a.x, b.x) + kSectionMargin)
        , maxY(std::max(a.y, b.y) + kSectionMargin)
    {
    }
    bool Holds(const CPoint3D& p) const
    {
        return p.x > minX && p.x < maxX && p.y > minY && p.y < maxY;
    }
};

bool IsJoinable(int type)
{
    return type == kLineType || type == kCurveType || type == kArrowType || type == kBezierType
        || type == kBezierCurveType || type == kNewBezierType;
}

// Every vertex of these may be joined when not only the ends are.
bool JoinsInnerVertices(int type)
{
    return type == kLineType || type == kCurveType || type == kArrowType;
}

// The entities a section command looks at: on a visible, editable layer and,
// when only selected objects count, selected. Groups are walked into, not
// taken.
std::vector<CEntity*> SectionEntities(CKrdDoc& doc)
{
    const bool selectedOnly = doc.HasSelection() && GetAppContext().GetUseSelectionOption();
    std::vector<CEntity*> taken;
    doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, 0, nullptr, FALSE);
    while (CEntity* entity = doc.NextWalkEntity()) {
        // A 3-D grid takes part through its profiles; other groups do not.
        if (entity->IsErased()
            || (entity->IsKindOf(RUNTIME_CLASS(CGroup)) && entity->GetTypeCode() != kGridType))
            continue;
        if (selectedOnly && !(entity->GetMark() & kSelectedBit))
            continue;
        if (!entity->IsOnVisibleLayer() || !entity->IsOnEditableLayer())
            continue;
        taken.push_back(entity);
    }
    doc.EndEntityWalk(nullptr);
    return taken;
}

// The number of points a section command may move: an arrow's head stays.
int MovablePoints(const CEntity& entity, int count)
{
    return entity.GetTypeCode() == kArrowType ? std::max(count - kArrowHeadPoints, 0) : count;
}

} // namespace

int CKrdCmdExec::JoinEndpoints(const CPoint3D* points, int count)
{
    if (!m_document || !points || count < 2)
        return 0;
    CKrdDoc& doc = *m_document;
    const Section section(points[0], points[1]);
    const bool endsOnly = GetAppContext().GetEndpointOnly() != 0;

    struct Joined {
        CEntity* entity;
        std::vector<int> indices;
    };
    std::vector<Joined> joined;
    double sumX = 0.0, sumY = 0.0;
    int total = 0;
    for (CEntity* entity : SectionEntities(doc)) {
        const int type = entity->GetTypeCode();
        if (!IsJoinable(type))
            continue;
        const std::vector<CPoint3D> stored = ReadPoints(*entity);
        const int n = MovablePoints(*entity, int(stored.size()));
        Joined marks { entity, {} };
        for (int i = 0; i < n; ++i) {
            const bool candidate = i == 0 || i == n - 1 || (!endsOnly && JoinsInnerVertices(type));
            if (candidate && section.Holds(stored[std::size_t(i)])) {
                marks.indices.push_back(i);
                sumX += stored[std::size_t(i)].x;
                sumY += stored[std::size_t(i)].y;
                ++total;
            }
        }
        if (!marks.indices.empty())
            joined.push_back(std::move(marks));
    }
    if (total == 0) {
        GetAppContext().SetCommandErrorId(kNothingToJoinReason);
        return 0;
    }
    const double x = sumX / total;
    const double y = sumY / total;
    doc.OnSelectionChanged(2, nullptr);
    for (Joined& j : joined) {
        const int id = j.entity->GetID();
        // The lines as they were go back with Undo.
        SaveForUndo(id);
        CEntity* entity = doc.GetEntity(id);
        if (!entity)
            continue;
        entity->InvalidateInViews(nullptr, 0);
        for (const int i : j.indices) {
            const CPoint3D at(x, y, 0.0);
            doc.SetEntityPoints(&at, 1, id, i, 1);
        }
        entity->RecalcExtents(1, 0);
        entity->InvalidateInViews(nullptr, 0);
    }
    doc.OnSelectionChanged(0x81, nullptr);
    RecordUndoStep(kJoinCommand);
    doc.SetModifiedFlag(TRUE);
    return 1;
}

int CKrdCmdExec::StretchSection(const CPoint3D* points, int count)
{
    if (!m_document || !points || count < 4)
        return 0;
    CKrdDoc& doc = *m_document;
    const Section section(points[0], points[1]);
    const double dx = points[3].x - points[2].x;
    const double dy = points[3].y - points[2].y;
    doc.OnSelectionChanged(2, nullptr);
    bool changed = false;
    // A 3-D grid is stretched through its profiles: each moves the points it
    // holds inside the section; the grid is saved for Undo (its copy keeps
    // the profiles' points) and redrawn once.
    auto stretchGrid = [&](C3DGridEntity& grid) {
        const int gridId = grid.GetID();
        bool saved = false;
        for (int k = 1; k <= grid.GetPointCount(); ++k) {
            C3DGridEntity* owner = dynamic_cast<C3DGridEntity*>(doc.GetEntity(gridId));
            const int profileId = owner ? owner->GetFirstListID(k) : -1;
            CEntity* profile = profileId > 0 ? doc.GetEntity(profileId) : nullptr;
            if (!profile)
                continue;
            std::vector<CPoint3D> stored = ReadPoints(*profile);
            std::vector<int> inside;
            for (int i = 0; i < int(stored.size()); ++i)
                if (section.Holds(stored[std::size_t(i)]))
                    inside.push_back(i);
            if (inside.empty())
                continue;
            if (!saved) {
                SaveForUndo(gridId);
                owner = dynamic_cast<C3DGridEntity*>(doc.GetEntity(gridId));
                if (!owner)
                    return false;
                owner->InvalidateInViews(nullptr, 0);
                saved = true;
                profile = doc.GetEntity(owner->GetFirstListID(k));
                if (!profile)
                    continue;
            }
            for (const int i : inside) {
                stored[std::size_t(i)].x += dx;
                stored[std::size_t(i)].y += dy;
            }
            doc.SetEntityPoints(stored.data(), int(stored.size()), profile->GetID(), 0, 0);
        }
        if (!saved)
            return false;
        if (CEntity* owner = doc.GetEntity(gridId)) {
            owner->RecalcExtents(1, 0);
            owner->InvalidateInViews(nullptr, 0);
        }
        return true;
    };
    for (CEntity* entity : SectionEntities(doc)) {
        if (auto* grid = dynamic_cast<C3DGridEntity*>(entity)) {
            changed = stretchGrid(*grid) || changed;
            continue;
        }
        std::vector<CPoint3D> stored = ReadPoints(*entity);
        const int n = MovablePoints(*entity, int(stored.size()));
        std::vector<int> inside;
        for (int i = 0; i < n; ++i)
            if (section.Holds(stored[std::size_t(i)]))
                inside.push_back(i);
        if (inside.empty())
            continue;
        const int id = entity->GetID();
        SaveForUndo(id);
        entity = doc.GetEntity(id);
        if (!entity)
            continue;
        entity->InvalidateInViews(nullptr, 0);
        for (const int i : inside) {
            stored[std::size_t(i)].x += dx;
            stored[std::size_t(i)].y += dy;
        }
        doc.SetEntityPoints(stored.data(), int(stored.size()), id, 0, 0);
        entity->RecalcExtents(1, 0);
        entity->InvalidateInViews(nullptr, 0);
        changed = true;
    }
    doc.OnSelectionChanged(0x81, nullptr);
    if (changed) {
        RecordUndoStep(kStretchCommand);
        doc.SetModifiedFlag(TRUE);
    }
    return 1;
}
