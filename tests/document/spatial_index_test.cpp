// The document's spatial index in views of several kinds: after a drawing is
// made, reopened from its file and changed, the walk narrowed to the index's
// candidates finds every entity whose screen rectangle holds a point, in the
// whole walk's order; a view that is not a plain 2-D one walks everything.
#include "doc_test_support.h"

#include "../support/test_view_port.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "document/spatial_index.h"
#include "entities/draw_entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "geometry/type_codes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Ids = std::vector<int>;

struct ViewCase {
    const char* name;
    CMatrix4 forward;
    CPoint scroll;
    bool plain; // the index answers
};

void PrintTo(const ViewCase& c, std::ostream* os)
{
    *os << c.name;
}

CMatrix4 Affine(double zoom, double degrees, double dx, double dy)
{
    const double c = zoom * std::cos(degrees * M_PI / 180.0);
    const double s = zoom * std::sin(degrees * M_PI / 180.0);
    return CMatrix4(c, -s, 0, dx, s, c, 0, dy, 0, 0, 1, 0, 0, 0, 0, 1);
}

CMatrix4 Perspective()
{
    CMatrix4 m = Affine(1.0, 0.0, 0.0, 0.0);
    m(3, 2) = 0.001;
    m(0, 2) = 0.5;
    return m;
}

// Every entity of the walk (narrowed to `candidates` when given) whose
// screen rectangle holds the point.
Ids Hits(CKrdDoc& doc, CViewPort* view, CPoint at, const Ids* candidates)
{
    Ids ids;
    CEntityWalker walk(
        &doc, doc.GetRootGroup(), FALSE, CKrdDoc::kWalkSkipClosedGroups, view, candidates);
    while (CEntity* entity = doc.NextWalkEntity()) {
        CRect rect(0, 0, 0, 0);
        entity->GetScreenRect(&rect, view, 1);
        if (rect.PtInRect(at))
            ids.push_back(entity->GetID());
    }
    return ids;
}

// The entities a repaint of `clip` draws, as the drawing pass finds them:
// those whose outline rectangle (GetScreenRect without extents) or extents
// rectangle meets it.
Ids Repainted(CKrdDoc& doc, CViewPort* view, const CRect& clip, const Ids* candidates)
{
    Ids ids;
    CEntityWalker walk(&doc, doc.GetRootGroup(), FALSE,
        CKrdDoc::kWalkSkipClosedGroups | CKrdDoc::kWalkLeaveOutOpenGroups, view, candidates);
    while (CEntity* entity = doc.NextWalkEntity()) {
        CRect outline(0, 0, 0, 0);
        entity->GetScreenRect(&outline, view, 0);
        CRect extents(0, 0, 0, 0);
        entity->GetScreenRect(&extents, view, 1);
        CRect common;
        if (common.IntersectRect(outline, clip) || common.IntersectRect(extents, clip))
            ids.push_back(entity->GetID());
    }
    return ids;
}

class SpatialIndexViews : public ::testing::TestWithParam<ViewCase> {
protected:
    void Attach(CKrdDoc& doc)
    {
        view.forward = GetParam().forward;
        view.scroll = GetParam().scroll;
        doc.AddView(&view);
        doc.SetActiveView(&view);
    }

    // Over a grid of device points around the drawing.
    void ExpectAgreement(CKrdDoc& doc, const std::string& step)
    {
        SCOPED_TRACE(step);
        CPoint3D world[2] = { { -60, -60, 0 }, { 260, 260, 0 } };
        CPoint3D device[2];
        view.WorldToDeviceExact(world, device, 2);
        const int left = int(std::min(device[0].x, device[1].x)) - 20;
        const int right = int(std::max(device[0].x, device[1].x)) + 20;
        const int top = int(std::min(device[0].y, device[1].y)) - 20;
        const int bottom = int(std::max(device[0].y, device[1].y)) + 20;
        const int step_x = std::max(1, (right - left) / 60);
        const int step_y = std::max(1, (bottom - top) / 60);
        int hits = 0;
        for (int y = top; y <= bottom; y += step_y) {
            for (int x = left; x <= right; x += step_x) {
                const CPoint at(x, y);
                const auto candidates
                    = doc.CollectRootCandidates(nullptr, &view, CRect(x, y, x, y));
                ASSERT_EQ(candidates.has_value(), GetParam().plain);
                const Ids all = Hits(doc, &view, at, nullptr);
                ASSERT_EQ(Hits(doc, &view, at, candidates ? &*candidates : nullptr), all)
                    << "at " << x << ", " << y;
                hits += all.empty() ? 0 : 1;
            }
        }
        EXPECT_GT(hits, 0);
        // The searches in world units: every root member not erased whose
        // extents come within the tolerance is offered, in the root's order,
        // and no erased one (every search passes over those).
        for (double y = -60; y <= 260; y += 5.5) {
            for (double x = -60; x <= 260; x += 5.5) {
                for (const double tolerance : { 0.0, 2.0, 9.0 }) {
                    const CPoint3D point(x, y, 0);
                    const auto found = doc.CollectRootCandidatesNear(nullptr, point, tolerance);
                    ASSERT_TRUE(found.has_value());
                    const Ids& near = *found;
                    Ids expected;
                    for (int id : doc.GetRootGroup()->GetMemberIDs()) {
                        CEntity* entity = id > 0 ? doc.GetEntity(id) : nullptr;
                        if (entity && !entity->IsErased()
                            && entity->ExtentsContainPoint(x, y, tolerance))
                            expected.push_back(id);
                    }
                    Ids offered;
                    for (int id : near) {
                        ASSERT_FALSE(doc.GetEntity(id)->IsErased()) << id;
                        if (doc.GetEntity(id)->ExtentsContainPoint(x, y, tolerance))
                            offered.push_back(id);
                    }
                    ASSERT_EQ(offered, expected) << "near " << x << ", " << y;
                }
            }
        }
    }

    // Over a grid of small device rectangles around the drawing: the
    // outline candidates hold every entity a repaint of the rectangle draws.
    void ExpectRepaintAgreement(CKrdDoc& doc, const std::string& step)
    {
        SCOPED_TRACE(step);
        CPoint3D world[2] = { { -60, -60, 0 }, { 260, 260, 0 } };
        CPoint3D device[2];
        view.WorldToDeviceExact(world, device, 2);
        const int left = int(std::min(device[0].x, device[1].x)) - 40;
        const int right = int(std::max(device[0].x, device[1].x)) + 40;
        const int top = int(std::min(device[0].y, device[1].y)) - 40;
        const int bottom = int(std::max(device[0].y, device[1].y)) + 40;
        const int stepX = std::max(1, (right - left) / 50);
        const int stepY = std::max(1, (bottom - top) / 50);
        int drawn = 0;
        for (int y = top; y <= bottom; y += stepY) {
            for (int x = left; x <= right; x += stepX) {
                const CRect clip(x, y, x + 4, y + 3);
                const auto candidates = doc.CollectRootCandidates(nullptr, &view, clip, true);
                ASSERT_EQ(candidates.has_value(), GetParam().plain);
                const Ids all = Repainted(doc, &view, clip, nullptr);
                ASSERT_EQ(Repainted(doc, &view, clip, candidates ? &*candidates : nullptr), all)
                    << "at " << x << ", " << y;
                drawn += all.empty() ? 0 : 1;
            }
        }
        // Lines of no length have their outline rectangles at the device
        // origin, which the grid may step over.
        for (int y = -7; y <= 3; y += 2) {
            for (int x = -7; x <= 3; x += 2) {
                const CRect clip(x, y, x + 4, y + 3);
                const auto candidates = doc.CollectRootCandidates(nullptr, &view, clip, true);
                ASSERT_EQ(Repainted(doc, &view, clip, candidates ? &*candidates : nullptr),
                    Repainted(doc, &view, clip, nullptr))
                    << "at " << x << ", " << y;
            }
        }
        EXPECT_GT(drawn, 0);
    }

    // Entities whose outline rectangles reach past their extents' image:
    // closed outlines with wide bands, filled or not, a wide open line, a
    // curve and an arc, beside a thin line.
    static void BuildOutlines(CKrdDoc& doc)
    {
        struct Shape {
            BYTE type;
            std::vector<CPoint3D> points;
            float width;
            bool filled;
        };
        const Shape shapes[] = {
            { kLineType, { { 0, 0, 0 }, { 60, 0, 0 }, { 60, 50, 0 }, { 0, 0, 0 } }, 14.0f, true },
            { kLineType, { { 90, 10, 0 }, { 150, 10, 0 }, { 120, 60, 0 }, { 90, 10, 0 } }, 9.0f,
                false },
            { kLineType, { { 170, 0, 0 }, { 230, 40, 0 }, { 170, 80, 0 } }, 18.0f, false },
            { kLineType, { { 10, 120, 0 }, { 50, 120, 0 }, { 50, 160, 0 }, { 10, 120, 0 } }, 0.0f,
                true },
            { kCurveType, { { 80, 110, 0 }, { 110, 200, 0 }, { 140, 100, 0 }, { 170, 190, 0 } },
                6.0f, false },
            { kCircleArcType, { { 210, 150, 0 }, { 240, 150, 0 }, { 240, 150, 0 } }, 8.0f, true },
            { kLineType, { { -40, 220, 0 }, { 240, 230, 0 } }, 0.0f, false },
            // Lines of no length, whose ends meet: thin, wide, and of one point.
            { kLineType, { { 100, 90, 0 }, { 100, 90, 0 } }, 0.0f, false },
            { kLineType, { { 190, 110, 0 }, { 190, 110, 0 } }, 12.0f, true },
            { kLineType, { { 30, 200, 0 } }, 0.0f, false },
        };
        for (const Shape& shape : shapes) {
            CDrawEntity params(&doc);
            params.SetTypeCode(shape.type);
            params.SetLineScale(32.0f);
            params.SetPointCount(short(shape.points.size()));
            params.SetLayer(1);
            params.SetLineThickness(shape.width);
            params.SetWideLineFill(BYTE(shape.filled));
            if (shape.filled)
                params.SetFillKind(1);
            doc.AddEntityFromParams(&params, nullptr, shape.points.data());
        }
    }

    static void Build(CKrdDoc& doc)
    {
        for (int i = 0; i < 12; ++i) {
            const double x = 15.0 * i;
            AddLine(doc, { CPoint3D(x, 10.0 * (i % 4), 0), CPoint3D(x + 30, 150 - 7.0 * i, 0) });
        }
        CDrawEntity params;
        params.SetTypeCode(kGroupTypeCode);
        CGroup* group = doc.AddGroup(&params, nullptr);
        const CPoint3D a[2] = { CPoint3D(120, 120, 0), CPoint3D(200, 180, 0) };
        doc.AddLineToGroup(&params, a, 2, group);
        const CPoint3D b[2] = { CPoint3D(-40, 200, 0), CPoint3D(10, 240, 0) };
        doc.AddLineToGroup(&params, b, 2, group);
    }

    QTemporaryDir dir;
    TestViewPort view;
};

// Where the document's index is held to one built afresh from the same
// drawing: near the points of a world grid and in the small device
// rectangles of a device grid.
struct FreshGrid {
    double nearLow[2];
    double nearHigh[2];
    double nearStep;
    double tolerance;
    int rectLow[2];
    int rectHigh[2];
    int rectStep;
    int rectSize[2];
};

// Every answer of the document's index equals a fresh index's; near a point
// it holds every root member not erased whose extents hold the point, and
// no answer holds an erased entity.
void ExpectAsFresh(CKrdDoc& doc, TestViewPort& view, const FreshGrid& grid)
{
    CSpatialIndex fresh;
    const auto erased = [&](int id) { return doc.GetEntity(id)->IsErased() != FALSE; };
    for (double y = grid.nearLow[1]; y <= grid.nearHigh[1]; y += grid.nearStep) {
        for (double x = grid.nearLow[0]; x <= grid.nearHigh[0]; x += grid.nearStep) {
            const double reach = grid.tolerance;
            const auto found = doc.CollectRootCandidatesNear(nullptr, CPoint3D(x, y, 0), reach);
            ASSERT_TRUE(found.has_value());
            Ids afresh;
            ASSERT_TRUE(fresh.CandidatesNear(doc, x, y, reach, afresh));
            ASSERT_EQ(*found, afresh) << "near " << x << ", " << y;
            Ids expected;
            for (int id : doc.GetRootGroup()->GetMemberIDs())
                if (!erased(id) && doc.GetEntity(id)->ExtentsContainPoint(x, y, reach))
                    expected.push_back(id);
            Ids offered;
            for (int id : *found) {
                ASSERT_FALSE(erased(id)) << id << " near " << x << ", " << y;
                if (doc.GetEntity(id)->ExtentsContainPoint(x, y, reach))
                    offered.push_back(id);
            }
            ASSERT_EQ(offered, expected) << "near " << x << ", " << y;
        }
    }
    for (int y = grid.rectLow[1]; y <= grid.rectHigh[1]; y += grid.rectStep) {
        for (int x = grid.rectLow[0]; x <= grid.rectHigh[0]; x += grid.rectStep) {
            const CRect clip(x, y, x + grid.rectSize[0], y + grid.rectSize[1]);
            const auto candidates = doc.CollectRootCandidates(nullptr, &view, clip, true);
            ASSERT_TRUE(candidates.has_value());
            Ids afresh;
            ASSERT_TRUE(fresh.Candidates(doc, &view, clip, afresh, true));
            ASSERT_EQ(*candidates, afresh) << "at " << x << ", " << y;
            for (int id : *candidates)
                ASSERT_FALSE(erased(id)) << id << " at " << x << ", " << y;
        }
    }
}

} // namespace

TEST_P(SpatialIndexViews, CandidatesHoldEveryHitAfterLoadAndChanges)
{
    ASSERT_TRUE(dir.isValid());
    const std::string path = (dir.path() + "/index.tsy").toStdString();
    {
        CKrdDoc made;
        Attach(made);
        Build(made);
        ExpectAgreement(made, "made");
        ASSERT_TRUE(made.SaveDrawingFile(path.c_str()));
    }
    CKrdDoc doc;
    Attach(doc);
    ASSERT_TRUE(doc.LoadDrawingFile(path.c_str()));
    ExpectAgreement(doc, "reopened");

    const Ids top = doc.GetRootGroup()->GetMemberIDs();
    ASSERT_GE(top.size(), 12u);
    const std::pair<const char*, std::function<void()>> changes[] = {
        { "points set",
            [&] {
                const CPoint3D moved[2] = { CPoint3D(200, 20, 0), CPoint3D(240, 60, 0) };
                doc.SetEntityPoints(moved, 2, top[2], 0, 0);
            } },
        { "moved", [&] { doc.GetEntity(top[5])->Move(CPoint3D(70, -30, 0), 0); } },
        { "erased and back",
            [&] {
                doc.GetEntity(top[6])->SetErased(TRUE);
                doc.GetEntity(top[7])->SetErased(TRUE);
                doc.GetEntity(top[7])->SetErased(FALSE);
            } },
        { "angled", [&] { doc.GetEntity(top[8])->SetAngle(0.5); } },
        { "arrowheads",
            [&] {
                CEntity* line = doc.GetEntity(top[9]);
                line->SetArrowheadSize(40.0);
                line->SetArrowheads(1, 2);
            } },
        { "added",
            [&] {
                AddLine(doc, { CPoint3D(-50, -50, 0), CPoint3D(250, 250, 0) });
            } },
        { "the oldest brought to the front",
            [&] {
                doc.GetRootGroup()->RemoveChildID(top[0]);
                doc.GetRootGroup()->AddChildID(top[0]);
            } },
        { "taken into a group and out again",
            [&] {
                CGroup* group = static_cast<CGroup*>(doc.GetEntity(top.back()));
                ASSERT_TRUE(group->IsKindOf(RUNTIME_CLASS(CGroup)));
                doc.GetRootGroup()->RemoveChildID(top[10]);
                group->AddChildID(top[10]);
                doc.GetEntity(top[10])->SetOwnerID(group->GetID());
                const int member = group->GetMemberIDs().front();
                group->RemoveChildID(member);
                doc.GetRootGroup()->AddChildID(member);
                doc.GetEntity(member)->SetOwnerID(doc.GetRootGroup()->GetID());
            } },
    };
    for (const auto& [name, change] : changes) {
        change();
        if (HasFatalFailure())
            return;
        ExpectAgreement(doc, name);
        if (HasFatalFailure())
            return;
    }
}

// The drawing pass of a repaint walks the outline candidates: wide, closed
// and curved entities are among them wherever their outlines reach, also
// once the view is zoomed after their extents were taken.
TEST_P(SpatialIndexViews, OutlineCandidatesHoldEveryEntityARepaintDraws)
{
    CKrdDoc doc;
    Attach(doc);
    BuildOutlines(doc);
    ExpectRepaintAgreement(doc, "made");
    if (HasFatalFailure())
        return;
    view.forward = view.forward * Affine(3.0, 0.0, 0.0, 0.0);
    view.zoom = 3.0;
    ExpectRepaintAgreement(doc, "zoomed in");
}

// A line of no length counts as closed, and its outline rectangle is the
// empty region's box at the device origin: a repaint elsewhere that does not
// reach the line does not walk it.
TEST(SpatialIndexRepaint, LineOfNoLengthIsOfferedWhereItIsAndAtTheOrigin)
{
    TestViewPort view;
    view.forward = Affine(2.0, 0.0, 40.0, 30.0);
    view.scroll = CPoint(5, -8);
    CKrdDoc doc;
    doc.AddView(&view);
    doc.SetActiveView(&view);
    const int dot = AddLine(doc, { CPoint3D(300, 200, 0), CPoint3D(300, 200, 0) });
    AddLine(doc, { CPoint3D(0, 0, 0), CPoint3D(500, 400, 0) });
    ASSERT_TRUE(doc.GetEntity(dot)->IsClosed());
    CPoint3D at;
    const CPoint3D world(300, 200, 0);
    view.WorldToDeviceExact(&world, &at, 1);
    const int x = int(at.x);
    const int y = int(at.y);
    const struct {
        const char* where;
        CRect clip;
        bool offered;
    } cases[] = {
        { "at the line", CRect(x - 2, y - 2, x + 2, y + 2), true },
        { "at the device origin", CRect(0, 0, 4, 3), true },
        { "away from both", CRect(x - 200, y + 150, x - 196, y + 153), false },
        { "beside the line", CRect(x + 40, y, x + 44, y + 3), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const auto candidates = doc.CollectRootCandidates(nullptr, &view, c.clip, true);
        ASSERT_TRUE(candidates.has_value());
        EXPECT_EQ(std::count(candidates->begin(), candidates->end(), dot), c.offered ? 1 : 0);
        EXPECT_EQ(
            Repainted(doc, &view, c.clip, &*candidates), Repainted(doc, &view, c.clip, nullptr));
    }
}

// Many lines scattered so that the index's tree holds them in no order of
// the drawing's: a repaint's candidates, few or many for the drawing, come in
// the root's order, each once, and the repaint draws what the whole walk does.
TEST(SpatialIndexRepaint, ManyCandidatesComeInTheRootsOrder)
{
    TestViewPort view;
    view.forward = Affine(1.0, 0.0, 0.0, 0.0);
    CKrdDoc doc;
    doc.AddView(&view);
    doc.SetActiveView(&view);
    for (int i = 0; i < 3000; ++i) {
        const double x = (i * 7919) % 1000, y = (i * 104729) % 800;
        AddLine(doc, { CPoint3D(x, y, 0), CPoint3D(x + 3 + i % 5, y + i % 7, 0) });
    }
    const Ids& members = doc.GetRootGroup()->GetMemberIDs();
    const struct {
        const char* name;
        CRect clip;
    } cases[] = {
        { "the whole drawing", CRect(-20, -20, 1020, 820) },
        { "half of it", CRect(-20, -20, 520, 820) },
        { "a small part", CRect(300, 200, 340, 230) },
        { "a point", CRect(500, 400, 501, 401) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto candidates = doc.CollectRootCandidates(nullptr, &view, c.clip, true);
        ASSERT_TRUE(candidates.has_value());
        auto next = members.begin();
        for (int id : *candidates) {
            next = std::find(next, members.end(), id);
            ASSERT_NE(next, members.end()) << id << " out of the root's order or twice";
            ++next;
        }
        EXPECT_EQ(
            Repainted(doc, &view, c.clip, &*candidates), Repainted(doc, &view, c.clip, nullptr));
    }
}

// Thousands of candidates spread thinly over a long root list (every ninth
// line lies in one corner) still come in the root's order, each once.
TEST(SpatialIndexRepaint, ThousandsOfScatteredCandidatesComeInTheRootsOrder)
{
    TestViewPort view;
    view.forward = Affine(1.0, 0.0, 0.0, 0.0);
    CKrdDoc doc;
    doc.AddView(&view);
    doc.SetActiveView(&view);
    for (int i = 0; i < 54000; ++i) {
        const double x = (i % 9 == 0) ? (i * 13) % 100 : 200 + (i * 7919) % 800;
        const double y = (static_cast<long long>(i) * 104729) % 100 + ((i % 9 == 0) ? 0 : 300);
        AddLine(doc, { CPoint3D(x, y, 0), CPoint3D(x + 1 + i % 3, y + i % 2, 0) });
    }
    const struct {
        const char* name;
        CRect clip;
    } cases[] = {
        { "the corner", CRect(-10, -10, 110, 110) },
        { "a part of the corner", CRect(20, 30, 70, 80) },
    };
    const Ids& members = doc.GetRootGroup()->GetMemberIDs();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto candidates = doc.CollectRootCandidates(nullptr, &view, c.clip, true);
        ASSERT_TRUE(candidates.has_value());
        // The ids whose extents meet the clip (the view is the identity).
        const auto meeting = [&](const Ids& ids) {
            Ids met;
            for (int id : ids) {
                CPoint3D low, high;
                doc.GetEntity(id)->GetExtents(low, high);
                if (high.x >= c.clip.left && low.x <= c.clip.right && high.y >= c.clip.top
                    && low.y <= c.clip.bottom)
                    met.push_back(id);
            }
            return met;
        };
        EXPECT_EQ(meeting(*candidates), meeting(members));
        EXPECT_GT(candidates->size(), std::size_t(1000));
        auto next = members.begin();
        for (int id : *candidates) {
            next = std::find(next, members.end(), id);
            ASSERT_NE(next, members.end()) << id << " out of the root's order or twice";
            ++next;
        }
    }
}

// A drawing of many lines whose entities change by the hundred: the boxes
// changed since the tree was last built wait in a tree of their own beside
// the old ones until there are many of them or the old tree holds mostly
// boxes no longer current. Through all of it a search near a point offers
// exactly the lines whose extents come that near, each once, in the root's
// order, and the device search misses no hit.
TEST(SpatialIndexChanges, AnswersStayExactWhileManyEntitiesMoveAndLeave)
{
    TestViewPort view;
    view.forward = Affine(1.5, 0.0, 20.0, 10.0);
    CKrdDoc doc;
    doc.AddView(&view);
    doc.SetActiveView(&view);
    constexpr int kCount = 1500;
    for (int i = 0; i < kCount; ++i) {
        const double x = double((i * 37) % 300), y = double((i * 53) % 290);
        AddLine(doc, { CPoint3D(x, y, 0), CPoint3D(x + 3 + i % 7, y + (i % 5) - 2, 0) });
    }
    const Ids lines = doc.GetRootGroup()->GetMemberIDs();
    ASSERT_EQ(lines.size(), std::size_t(kCount));
    const auto expectExact = [&](const std::string& step) {
        SCOPED_TRACE(step);
        for (double y = -10.5; y <= 320; y += 13.0) {
            for (double x = -10.5; x <= 330; x += 13.0) {
                const auto found = doc.CollectRootCandidatesNear(nullptr, CPoint3D(x, y, 0), 4.0);
                ASSERT_TRUE(found.has_value());
                Ids expected;
                for (int id : doc.GetRootGroup()->GetMemberIDs())
                    if (doc.GetEntity(id)->ExtentsContainPoint(x, y, 4.0))
                        expected.push_back(id);
                ASSERT_EQ(*found, expected) << "near " << x << ", " << y;
            }
        }
        for (int y = -20; y <= 470; y += 35) {
            for (int x = -20; x <= 500; x += 35) {
                const auto candidates = doc.CollectRootCandidates(nullptr, &view, CRect(x, y, x, y));
                ASSERT_TRUE(candidates.has_value());
                ASSERT_EQ(Hits(doc, &view, CPoint(x, y), &*candidates),
                    Hits(doc, &view, CPoint(x, y), nullptr))
                    << "at " << x << ", " << y;
            }
        }
    };
    expectExact("made");
    if (HasFatalFailure())
        return;
    const auto move = [&](std::size_t first, std::size_t count, CPoint3D offset) {
        for (std::size_t i = first; i < first + count; ++i)
            doc.GetEntity(lines[i])->Move(offset, 1);
    };
    const std::pair<const char*, std::function<void()>> changes[] = {
        { "a few hundred moved", [&] { move(0, 200, CPoint3D(40, 25, 0)); } },
        { "others moved", [&] { move(700, 200, CPoint3D(-30, 12, 0)); } },
        { "moved back and more beside them",
            [&] {
                move(0, 200, CPoint3D(-40, -25, 0));
                move(100, 300, CPoint3D(-15, 30, 0));
            } },
        { "a few of them moved again", [&] { move(700, 20, CPoint3D(5, -40, 0)); } },
        { "most moved", [&] { move(100, 1300, CPoint3D(7, -9, 0)); } },
        { "moved again after that", [&] { move(50, 200, CPoint3D(-20, 0, 0)); } },
        { "most taken out of the drawing",
            [&] {
                for (std::size_t i = 500; i < lines.size(); ++i)
                    doc.GetRootGroup()->RemoveChildID(lines[i]);
            } },
        { "the rest moved", [&] { move(0, 500, CPoint3D(3, 3, 0)); } },
    };
    for (const auto& [name, change] : changes) {
        change();
        expectExact(name);
        if (HasFatalFailure())
            return;
    }
}

// Lines added after the index is made are noted when they are made and
// again when the root's positions are taken; some of them move before the
// trees are asked, some move again in a later round. Each is taken once a
// round however often it was noted, and after each round the index answers
// as one built afresh: near points and in device rectangles.
TEST(SpatialIndexChanges, LinesNotedTwiceARoundAreFoundWhereTheyEnd)
{
    TestViewPort view;
    view.forward = Affine(1.0, 0.0, 5.0, 5.0);
    CKrdDoc doc;
    doc.AddView(&view);
    doc.SetActiveView(&view);
    for (int i = 0; i < 400; ++i) {
        const double x = double((i * 31) % 200), y = double((i * 17) % 150);
        AddLine(doc, { CPoint3D(x, y, 0), CPoint3D(x + 2 + i % 3, y + 1, 0) });
    }
    ASSERT_TRUE(doc.CollectRootCandidatesNear(nullptr, CPoint3D(0, 0, 0), 1.0));
    struct Round {
        const char* name;
        int added;         // lines added this round
        bool orderAsked;   // the selection's order asked before the move
        int moved;         // of the newest lines, how many move
        CPoint3D offset;
    };
    const Round rounds[] = {
        { "added, never moved", 50, false, 0, CPoint3D() },
        { "added, their order asked, half moved", 60, true, 30, CPoint3D(40, 30, 0) },
        { "added and all moved at once", 80, false, 80, CPoint3D(-25, 60, 0) },
        { "none added, the last ones moved back", 0, true, 80, CPoint3D(25, -60, 0) },
        { "added, order asked, all moved far", 40, true, 40, CPoint3D(300, 200, 0) },
    };
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.name);
        for (int id : doc.GetRootGroup()->GetMemberIDs())
            doc.GetEntity(id)->SetMark(0);
        for (int i = 0; i < round.added; ++i) {
            const double x = double((i * 13) % 190), y = double((i * 29) % 140);
            const int id = AddLine(doc, { CPoint3D(x, y, 0), CPoint3D(x + 4, y + 3, 0) });
            doc.GetEntity(id)->Select(0);
        }
        if (round.orderAsked) {
            std::vector<CEntity*> marked;
            ASSERT_TRUE(doc.CollectMarkedRootMembers(marked, false));
        }
        const Ids members = doc.GetRootGroup()->GetMemberIDs();
        for (std::size_t i = members.size() - std::size_t(round.moved); i < members.size(); ++i)
            doc.GetEntity(members[i])->Move(round.offset, 1);
        ExpectAsFresh(doc, view,
            { { -10.5, -10.5 }, { 520, 380 }, 9.0, 3.0, { -20, -20 }, { 540, 400 }, 30, { 25, 20 } });
        if (HasFatalFailure())
            return;
    }
}

// Erased entities (the saved copies a move leaves where its entities stood,
// erased lines) are offered to no question, and one brought back is offered
// again: erasing and bringing back tell the index nothing. After each step
// the index answers as one built afresh, offers no erased entity, and offers
// every entity not erased whose extents hold the point.
TEST(SpatialIndexChanges, ErasedEntitiesAreOfferedOnlyOnceBroughtBack)
{
    TestViewPort view;
    view.forward = Affine(1.5, 0.0, 10.0, 4.0);
    CKrdDoc doc;
    doc.AddView(&view);
    doc.SetActiveView(&view);
    for (int i = 0; i < 600; ++i) {
        const double x = double((i * 37) % 240), y = double((i * 23) % 170);
        AddLine(doc, { CPoint3D(x, y, 0), CPoint3D(x + 3 + i % 4, y + (i % 3) - 1, 0) });
    }
    const Ids lines = doc.GetRootGroup()->GetMemberIDs();
    ASSERT_TRUE(doc.CollectRootCandidatesNear(nullptr, CPoint3D(0, 0, 0), 1.0));
    Ids copies;
    // Saved copies of a block, erased where the block stood, as a move's.
    const auto saveCopies = [&](std::size_t first, std::size_t count) {
        for (std::size_t i = first; i < first + count; ++i) {
            CEntity* line = doc.GetEntity(lines[i]);
            const int copy = line->Duplicate(line->GetOwnerID());
            ASSERT_GT(copy, 0);
            doc.GetEntity(copy)->SetErased(TRUE);
            copies.push_back(copy);
            line->Move(CPoint3D(6, 2, 0), 1);
        }
    };
    const auto setErased = [&](const Ids& ids, std::size_t first, std::size_t count, BOOL erased) {
        for (std::size_t i = first; i < first + count && i < ids.size(); ++i)
            doc.GetEntity(ids[i])->SetErased(erased);
    };
    const std::pair<const char*, std::function<void()>> steps[] = {
        { "a block's saved copies", [&] { saveCopies(100, 150); } },
        { "the same block's copies again", [&] { saveCopies(100, 150); } },
        { "lines erased after the index was asked", [&] { setErased(lines, 300, 80, TRUE); } },
        { "erased lines brought back", [&] { setErased(lines, 300, 40, FALSE); } },
        { "saved copies brought back", [&] { setErased(copies, 0, 100, FALSE); } },
        { "erased and back before a question",
            [&] {
                setErased(lines, 0, 50, TRUE);
                setErased(lines, 0, 50, FALSE);
            } },
        { "every line erased", [&] { setErased(lines, 0, lines.size(), TRUE); } },
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        if (HasFatalFailure())
            return;
        ExpectAsFresh(doc, view,
            { { -8.5, -8.5 }, { 270, 190 }, 7.0, 2.0, { -20, -20 }, { 420, 300 }, 25, { 30, 20 } });
        if (HasFatalFailure())
            return;
    }
}

// Drops of a selection, as a drag makes them: the selection's order is
// asked again and again while its lines move, and the trees are asked only
// now and then. After each drop the document's index answers exactly as an
// index built afresh from the same drawing, and the selection comes in the
// root's order.
TEST(SpatialIndexChanges, AnswersAfterManyDropsEqualAFreshIndexs)
{
    TestViewPort view;
    view.forward = Affine(2.0, 0.0, 15.0, -5.0);
    CKrdDoc doc;
    doc.AddView(&view);
    doc.SetActiveView(&view);
    constexpr int kCount = 3000;
    for (int i = 0; i < kCount; ++i) {
        const double x = double((i * 41) % 400), y = double((i * 67) % 380);
        AddLine(doc, { CPoint3D(x, y, 0), CPoint3D(x + 2 + i % 6, y + (i % 5) - 2, 0) });
    }
    const Ids lines = doc.GetRootGroup()->GetMemberIDs();
    ASSERT_EQ(lines.size(), std::size_t(kCount));
    // The selection in the root's order, as a walk of the root finds it.
    const auto expectSelectionInOrder = [&] {
        std::vector<CEntity*> marked;
        ASSERT_TRUE(doc.CollectMarkedRootMembers(marked, false));
        std::vector<CEntity*> walked;
        for (int id : doc.GetRootGroup()->GetMemberIDs())
            if (CEntity* entity = doc.GetEntity(id); entity && (entity->GetMark() & 3))
                walked.push_back(entity);
        ASSERT_EQ(marked, walked);
    };
    const auto expectAsFresh = [&](const std::string& step) {
        SCOPED_TRACE(step);
        ExpectAsFresh(doc, view,
            { { -12.5, -12.5 }, { 420, 400 }, 11.0, 3.0, { -20, -20 }, { 850, 780 }, 45, { 30, 20 } });
    };
    struct Drop {
        const char* name;
        std::size_t first;
        std::size_t count;
        int times;        // drops of the block, to and fro
        int asks;         // the selection's order asked between two moves
        bool treesAsked;  // a tree question between the drops
    };
    const Drop drops[] = {
        { "a block of a hundred dropped once", 100, 100, 1, 3, false },
        { "the same block dropped again and again", 100, 100, 6, 4, false },
        { "a block of a thousand, the trees asked between drops", 500, 1000, 4, 2, true },
        { "most of the drawing, the trees asked between drops", 200, 2600, 3, 5, true },
        { "a few lines, never asked between moves", 2990, 10, 5, 0, false },
        { "half of the drawing, the trees asked once", 0, 1500, 7, 1, false },
    };
    for (const Drop& drop : drops) {
        SCOPED_TRACE(drop.name);
        for (int id : lines)
            doc.GetEntity(id)->SetMark(0);
        for (std::size_t i = drop.first; i < drop.first + drop.count; ++i)
            doc.GetEntity(lines[i])->Select(0);
        expectSelectionInOrder();
        for (int time = 0; time < drop.times; ++time) {
            const CPoint3D offset((time % 2) ? -9.0 : 9.0, 4.0 - time, 0);
            // A half of the block moves, the order is asked, the other half.
            for (std::size_t i = drop.first; i < drop.first + drop.count; ++i) {
                doc.GetEntity(lines[i])->Move(offset, 1);
                if (i == drop.first + drop.count / 2)
                    for (int ask = 0; ask < drop.asks; ++ask)
                        expectSelectionInOrder();
            }
            for (int ask = 0; ask < drop.asks; ++ask)
                expectSelectionInOrder();
            if (drop.treesAsked) {
                ASSERT_TRUE(doc.CollectRootCandidatesNear(nullptr, CPoint3D(50, 50, 0), 1.0));
            }
        }
        expectAsFresh(drop.name);
        if (HasFatalFailure())
            return;
    }
    // Lines of the selection, deselected, leave the drawing between the asks.
    for (std::size_t i = 0; i < 300; ++i) {
        doc.GetEntity(lines[i])->Move(CPoint3D(3, 3, 0), 1);
        if (i % 3 == 0) {
            doc.GetEntity(lines[i])->SetMark(0);
            doc.GetRootGroup()->RemoveChildID(lines[i]);
        }
        if (i % 50 == 0)
            expectSelectionInOrder();
    }
    expectAsFresh("lines moved and taken out");
}

// Packings of the trees made aside, held until the test lets them run. The
// boxes a packing takes in are those of its beginning; entities that move,
// leave, come or are erased while it runs, or after it is done but before
// a question takes its tree, are answered for exactly throughout.
TEST(SpatialIndexPacking, AnswersStayExactWhileAPackingRunsAsideAndOnceItIsTaken)
{
    std::vector<std::function<void()>> held;
    CSpatialIndex::SetPackingRunner([&](std::function<void()> job) { held.push_back(std::move(job)); });
    struct Restore {
        ~Restore() { CSpatialIndex::SetPackingRunner(nullptr); }
    } restore;
    const auto runHeld = [&] {
        for (auto& job : held)
            if (job)
                std::exchange(job, nullptr)();
    };
    TestViewPort view;
    view.forward = Affine(1.5, 0.0, 12.0, 6.0);
    auto doc = std::make_unique<CKrdDoc>();
    doc->AddView(&view);
    doc->SetActiveView(&view);
    constexpr int kCount = 3000;
    for (int i = 0; i < kCount; ++i) {
        const double x = double((i * 43) % 400), y = double((i * 59) % 360);
        AddLine(*doc, { CPoint3D(x, y, 0), CPoint3D(x + 3 + i % 5, y + (i % 7) - 3, 0) });
    }
    const Ids lines = doc->GetRootGroup()->GetMemberIDs();
    ASSERT_TRUE(doc->CollectRootCandidatesNear(nullptr, CPoint3D(0, 0, 0), 1.0));
    const auto move = [&](std::size_t first, std::size_t count, CPoint3D offset) {
        for (std::size_t i = first; i < first + count; ++i)
            doc->GetEntity(lines[i])->Move(offset, 1);
    };
    struct Step {
        const char* name;
        std::function<void()> change;
        bool runFirst;       // the held packings run before the change
        std::size_t packings; // packings begun once the index was asked
    };
    const Step steps[] = {
        { "half of the drawing moved: a packing begins", [&] { move(0, 1500, CPoint3D(30, 20, 0)); },
            false, 1 },
        { "some of them and others moved while it runs",
            [&] {
                move(0, 200, CPoint3D(-50, 10, 0));
                move(2000, 100, CPoint3D(25, -40, 0));
            },
            false, 1 },
        { "lines taken out and erased while it runs",
            [&] {
                for (std::size_t i = 2500; i < 2600; ++i)
                    doc->GetRootGroup()->RemoveChildID(lines[i]);
                for (std::size_t i = 2600; i < 2650; ++i)
                    doc->GetEntity(lines[i])->SetErased(TRUE);
            },
            false, 1 },
        { "lines added while it runs",
            [&] {
                for (int i = 0; i < 60; ++i)
                    AddLine(*doc, { CPoint3D(5.0 * i, 300, 0), CPoint3D(5.0 * i + 4, 305, 0) });
            },
            false, 1 },
        { "its tree made, then lines moved before a question takes it",
            [&] { move(300, 100, CPoint3D(15, 15, 0)); }, true, 1 },
        { "moved once its tree is taken", [&] { move(1000, 100, CPoint3D(-20, 5, 0)); }, false, 1 },
        { "most moved again: a second packing begins", [&] { move(0, 2400, CPoint3D(4, -6, 0)); }, false,
            2 },
        { "erased lines brought back while it runs",
            [&] {
                for (std::size_t i = 2600; i < 2650; ++i)
                    doc->GetEntity(lines[i])->SetErased(FALSE);
            },
            false, 2 },
        { "its tree made and taken", [] {}, true, 2 },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.runFirst)
            runHeld();
        step.change();
        ExpectAsFresh(*doc, view,
            { { -10.5, -10.5 }, { 440, 380 }, 11.0, 3.0, { -20, -20 }, { 700, 600 }, 40, { 30, 20 } });
        if (HasFatalFailure())
            return;
        EXPECT_EQ(held.size(), step.packings);
    }
    // A packing whose index is gone before it runs touches nothing of it.
    move(0, 2000, CPoint3D(1, 1, 0));
    ASSERT_TRUE(doc->CollectRootCandidatesNear(nullptr, CPoint3D(0, 0, 0), 1.0));
    EXPECT_EQ(held.size(), 3u);
    doc.reset();
    runHeld();
}

INSTANTIATE_TEST_SUITE_P(Views, SpatialIndexViews,
    ::testing::Values(ViewCase { "identity", Affine(1, 0, 0, 0), CPoint(0, 0), true },
        ViewCase { "flipped and scrolled",
            CMatrix4(1, 0, 0, 0, 0, -1, 0, 600, 0, 0, 1, 0, 0, 0, 0, 1), CPoint(30, -20), true },
        ViewCase { "zoomed and shifted", Affine(2.5, 0, 100, 50), CPoint(-15, 40), true },
        ViewCase { "a quarter turn",
            CMatrix4(0, -1.5, 0, 400, 1.5, 0, 0, 20, 0, 0, 1, 0, 0, 0, 0, 1), CPoint(10, 0), true },
        ViewCase { "turned", Affine(2.5, 30, 100, 50), CPoint(-15, 40), false },
        ViewCase { "zoomed far out", Affine(0.05, 0, 5, 5), CPoint(0, 0), true },
        ViewCase { "perspective", Perspective(), CPoint(0, 0), false }),
    [](const ::testing::TestParamInfo<ViewCase>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    });
