// The extrusion of the selection (15435): straight along the clicked path
// and along a picked curve, the scales of the sections, the caps, and what
// a run that cannot finish leaves.
#include "commands/completion/cmd_save_rows.h"
#include "commands/completion/krd_cmd_save.h"

#include "../../support/test_app_context.h"
#include "../../support/test_view_port.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/grid_entity.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Builds small drawings, runs the extrusion on them through RunCmdSaveRow with the points a user
// would click, and examines the entities whose ids follow the one noted before the run. Drawing
// supplies the application, view, document and selected section. MadeSince finds the results by
// type, ProfilesOf reads the sections out of a grid, and ExpectShifted compares them with the
// scaled and moved source. The AlongCurve tests switch the run to a path that is already in the
// drawing. The section scales live in the frame context, outside Drawing, so they are reset at
// both ends of each test.
struct Drawing {
    Drawing()
    {
        view.FlipY(120);
        doc.SetActiveView(view.handle());
        scales().assign(200, 1.0f);
        // ExpectShifted scales about (0, 0), so the expected values hold for a reference point at
        // the origin.
        const CPoint3D origin(0, 0, 0);
        doc.SetReferencePoints(&origin, 1);
    }
    // The list outlives this struct. Without the reset a scale of 0 or 2 set by one test would
    // reach whatever runs next. The body runs before the members are destroyed, so the application
    // context is still there.
    ~Drawing() { scales().assign(200, 1.0f); }
    static std::vector<float>& scales() { return GetFrameContext().GetExtrudeScales(); }
    // A selected entity of the points; its id.
    int AddSelected(int type, std::vector<CPoint3D> points)
    {
        // The id is read before the entity is added, since the document gives the new entity its
        // next free id. Flag 1 is what selects it.
        const int id = doc.GetNextEntityID();
        doc.AddEntity(type, points.data(), int(points.size()), "");
        doc.SetEntityFlags(id, 1);
        return id;
    }
    // Members are destroyed in reverse order, so the document goes first, while the view and the
    // application still exist.
    TestAppContext app;
    TestViewPort view;
    CKrdDoc doc;
};

std::vector<CPoint3D> PointsOf(const CEntity& entity)
{
    // A negative point count is taken as none, which keeps the conversion to an unsigned size from
    // giving a huge vector.
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    if (!points.empty())
        entity.GetPoints(points.data(), int(points.size()), 0);
    return points;
}

// Entities owned by a grid are left out, so a grid's own profiles are not mistaken for separate
// lines or caps. The result is in id order, the order of making, and the tests index into it on
// that ground.
std::vector<CEntity*> MadeSince(CKrdDoc& doc, int first, int type)
{
    std::vector<CEntity*> made;
    for (int id = first; id < doc.GetNextEntityID(); ++id) {
        CEntity* entity = doc.GetEntity(id);
        if (entity && entity->GetTypeCode() == type
            && !dynamic_cast<C3DGridEntity*>(entity->GetOwnerGroup()))
            made.push_back(entity);
    }
    return made;
}

// Profile positions start at 1, not 0. A position without an entity is skipped, so a missing
// profile shows as a size that is too small.
std::vector<std::vector<CPoint3D>> ProfilesOf(const C3DGridEntity& grid)
{
    std::vector<std::vector<CPoint3D>> out;
    for (int position = 1; position <= int(grid.GetProfileIDs().size()); ++position)
        if (CEntity* profile = grid.GetProfile(position))
            out.push_back(PointsOf(*profile));
    return out;
}

// A closed square: the fifth point repeats the first. It lies away from the origin, so a scale
// moves it as well as resizing it: at scale 3 the corner (10, 60) goes to (30, 180).
const std::vector<CPoint3D> kSquare { { 10, 60, 0 }, { 30, 60, 0 }, { 30, 80, 0 }, { 10, 80, 0 },
    { 10, 60, 0 } };

void ExpectShifted(const std::vector<CPoint3D>& points, const std::vector<CPoint3D>& source,
    double scale, double dx, double dy)
{
    // A failed size check leaves this helper at once, so the loop never reads past the shorter
    // list.
    ASSERT_EQ(points.size(), source.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].x, source[i].x * scale + dx, 1e-9) << i;
        EXPECT_NEAR(points[i].y, source[i].y * scale + dy, 1e-9) << i;
    }
}

int Extrude(Drawing& d, std::vector<CPoint3D> path)
{
    return RunCmdSaveRow(d.doc, 15435, path, int(path.size()));
}

// Only the far end gets a new plane, at x + 100; the source plane itself stays at the near end.
TEST(ExtrudeTest, PlaneAlongTwoPointsGetsAGridAndACap)
{
    Drawing d;
    d.AddSelected(kPlaneType, kSquare);
    const int first = d.doc.GetNextEntityID();
    ASSERT_EQ(Extrude(d, { { 0, 0, 0 }, { 100, 0, 0 } }), 1);
    const auto grids = MadeSince(d.doc, first, kGridType);
    ASSERT_EQ(grids.size(), 1u);
    auto* grid = static_cast<C3DGridEntity*>(grids[0]);
    EXPECT_EQ(grid->GetPointCount(), 2);
    const auto profiles = ProfilesOf(*grid);
    ASSERT_EQ(profiles.size(), 2u);
    ExpectShifted(profiles[0], kSquare, 1.0, 0, 0);
    ExpectShifted(profiles[1], kSquare, 1.0, 100, 0);
    const auto caps = MadeSince(d.doc, first, kPlaneType);
    ASSERT_EQ(caps.size(), 1u);
    ExpectShifted(PointsOf(*caps[0]), kSquare, 1.0, 100, 0);
    // The source stays selected; the run's own grid is not extruded again.
    EXPECT_EQ(d.doc.GetEntity(1)->GetMark() & 1, 1);
}

TEST(ExtrudeTest, ScaleZeroCollapsesTheFarSectionAndMakesNoCap)
{
    Drawing d;
    // With two path points the first scale belongs to the far section. At 0 each point p lands on
    // p * 0 + (100, 0), the path's end, so no area is left for a cap.
    d.scales()[0] = 0.0f;
    d.AddSelected(kPlaneType, kSquare);
    const int first = d.doc.GetNextEntityID();
    ASSERT_EQ(Extrude(d, { { 0, 0, 0 }, { 100, 0, 0 } }), 1);
    EXPECT_TRUE(MadeSince(d.doc, first, kPlaneType).empty());
    const auto grids = MadeSince(d.doc, first, kGridType);
    ASSERT_EQ(grids.size(), 1u);
    const auto profiles = ProfilesOf(*static_cast<C3DGridEntity*>(grids[0]));
    ASSERT_EQ(profiles.size(), 2u);
    for (const CPoint3D& p : profiles[1]) {
        EXPECT_NEAR(p.x, 100.0, 1e-9);
        EXPECT_NEAR(p.y, 0.0, 1e-9);
    }
}

TEST(ExtrudeTest, CircleSectionsGrowWithThePathLength)
{
    Drawing d;
    d.scales()[0] = 2.0f;
    d.AddSelected(kCircleArcType, { { 20, 20, 0 }, { 30, 20, 0 } });
    const int first = d.doc.GetNextEntityID();
    // Segments of 30 and 10: the middle section has scale 1 + 30 / 40.
    ASSERT_EQ(Extrude(d, { { 0, 0, 0 }, { 30, 0, 0 }, { 30, 10, 0 } }), 1);
    const auto grids = MadeSince(d.doc, first, kGridType);
    ASSERT_EQ(grids.size(), 1u);
    const auto profiles = ProfilesOf(*static_cast<C3DGridEntity*>(grids[0]));
    ASSERT_EQ(profiles.size(), 3u);
    // The scale runs from 1 at the start to 2 at the end by path length: 1 + 30 / 40 = 1.75 at the
    // corner and 1 + 40 / 40 = 2 at the end.
    const double scales[] = { 1.0, 1.75, 2.0 };
    const double dx[] = { 0, 30, 30 }, dy[] = { 0, 0, 10 };
    for (std::size_t k = 0; k < 3; ++k) {
        // The first section serves as the source, because the circle was given by two points while
        // its profile may hold another number of them.
        ExpectShifted(profiles[k], profiles[0], scales[k], dx[k], dy[k]);
    }
    // A circle is no plane: no cap.
    EXPECT_TRUE(MadeSince(d.doc, first, kPlaneType).empty());
}

TEST(ExtrudeTest, RepeatedPointAddsNoSection)
{
    Drawing d;
    d.AddSelected(kLineType, { { 10, 10, 0 }, { 20, 10, 0 } });
    const int first = d.doc.GetNextEntityID();
    // Three points but two distinct places: the second point equals the first, so the grid has
    // sections at (0, 0) and (0, 50) only.
    ASSERT_EQ(Extrude(d, { { 0, 0, 0 }, { 0, 0, 0 }, { 0, 50, 0 } }), 1);
    const auto grids = MadeSince(d.doc, first, kGridType);
    ASSERT_EQ(grids.size(), 1u);
    EXPECT_EQ(grids[0]->GetPointCount(), 2);
    EXPECT_EQ(ProfilesOf(*static_cast<C3DGridEntity*>(grids[0])).size(), 2u);
}

// A section longer than the 1,875 points a fixed buffer held is placed
// whole in every member.
TEST(ExtrudeTest, LongSectionIsPlacedWhole)
{
    Drawing d;
    // The points advance by 0.02 from x = 0 to 99.98 while y switches between 10 and 11, so a
    // point lost or out of place shows at its index.
    std::vector<CPoint3D> zigzag;
    for (int i = 0; i < 5000; ++i)
        zigzag.push_back(CPoint3D(i * 0.02, 10.0 + (i % 2), 0));
    d.AddSelected(kLineType, zigzag);
    const int first = d.doc.GetNextEntityID();
    ASSERT_EQ(Extrude(d, { { 0, 0, 0 }, { 0, 30, 0 } }), 1);
    const auto grids = MadeSince(d.doc, first, kGridType);
    ASSERT_EQ(grids.size(), 1u);
    const auto profiles = ProfilesOf(*static_cast<C3DGridEntity*>(grids[0]));
    ASSERT_EQ(profiles.size(), 2u);
    ExpectShifted(profiles[1], zigzag, 1.0, 0, 30);
}

// A cap plane the document refuses ends the run with nothing of it left:
// before, the grid stayed behind in no undo step.
TEST(ExtrudeTest, FailedCapLeavesNothingHalfMade)
{
    Drawing d;
    d.AddSelected(kPlaneType, kSquare);
    // The id the cap would take is held by another entity already.
    d.doc.SetNextEntityID(5);
    std::vector<CPoint3D> other { { 0, 0, 0 }, { 5, 5, 0 } };
    d.doc.AddEntity(kLineType, other.data(), 2, "");
    // The source is 1 and the line is 5. With the counter back at 2 the run takes 2, 3 and 4 for
    // the grid and its two profiles, and the cap then asks for 5, which is taken.
    d.doc.SetNextEntityID(2);
    EXPECT_EQ(Extrude(d, { { 0, 0, 0 }, { 100, 0, 0 } }), 0);
    for (int id = 2; id <= 4; ++id)
        EXPECT_EQ(d.doc.GetEntity(id), nullptr) << id;
    // Taking the run back must not remove the entity that held the id first, nor the source.
    ASSERT_NE(d.doc.GetEntity(5), nullptr);
    EXPECT_EQ(d.doc.GetEntity(5)->GetTypeCode(), kLineType);
    ASSERT_NE(d.doc.GetEntity(1), nullptr);
}

// Along a curve: the path is picked at the first point.
struct AlongCurve : ::testing::Test {
    AlongCurve()
    {
        // The setting belongs to the application context in this fixture's Drawing, so each test
        // starts with it on. The paths are added later without a selection flag; only the square
        // is a section.
        d.app.SetExtrudeAlongCurve(1);
        source = d.AddSelected(kPlaneType, kSquare);
    }
    Drawing d;
    int source = 0;
    // Lines the run made of its sections, in order (the path line aside).
    std::vector<std::vector<CPoint3D>> Sections(int first, int skip)
    {
        // Passes over the first `skip` lines and collects the rest in the order they were made.
        // Use 1 when the run also makes a path line ahead of the sections, 0 when it does not.
        std::vector<std::vector<CPoint3D>> out;
        for (CEntity* e : MadeSince(d.doc, first, kLineType))
            if (skip-- <= 0)
                out.push_back(PointsOf(*e));
        return out;
    }
};

TEST_F(AlongCurve, ClosedPathMakesNoCaps)
{
    const std::vector<CPoint3D> loop { { 0, 0, 0 }, { 100, 0, 0 }, { 100, 40, 0 }, { 0, 40, 0 },
        { 0, 0, 0 } };
    d.doc.AddEntity(kLineType, const_cast<CPoint3D*>(loop.data()), 5, "");
    const int first = d.doc.GetNextEntityID();
    // The click at the middle of the first side chooses the path but adds no node there, so the
    // count below stays at five.
    ASSERT_EQ(Extrude(d, { { 50, 0, 0 } }), 1);
    EXPECT_TRUE(MadeSince(d.doc, first, kPlaneType).empty());
    // A section at every node, the closing one too.
    EXPECT_EQ(Sections(first, 0).size(), 5u);
}

TEST_F(AlongCurve, OpenPathCapsAPlaneAtBothEnds)
{
    const std::vector<CPoint3D> path { { 0, 0, 0 }, { 50, 0, 0 }, { 100, 0, 0 } };
    d.doc.AddEntity(kLineType, const_cast<CPoint3D*>(path.data()), 3, "");
    const int first = d.doc.GetNextEntityID();
    ASSERT_EQ(Extrude(d, { { 25, 0, 0 } }), 1);
    const auto caps = MadeSince(d.doc, first, kPlaneType);
    // The caps come in path order: the one at the start of the path first, then the one at its
    // end.
    ASSERT_EQ(caps.size(), 2u);
    ExpectShifted(PointsOf(*caps[0]), kSquare, 1.0, 0, 0);
    ExpectShifted(PointsOf(*caps[1]), kSquare, 1.0, 100, 0);
    EXPECT_EQ(Sections(first, 0).size(), 3u);
}

TEST_F(AlongCurve, ClickNearANodeMarksIt)
{
    d.app.SetExtrudeVaryingScale(1);
    d.scales()[0] = 1.0f;
    d.scales()[1] = 3.0f;
    const std::vector<CPoint3D> path { { 0, 0, 0 }, { 40, 0, 0 }, { 80, 0, 0 }, { 120, 0, 0 } };
    d.doc.AddEntity(kLineType, const_cast<CPoint3D*>(path.data()), 4, "");
    const int first = d.doc.GetNextEntityID();
    // 1.1 from the node at 40 (squared 1.21): the node is marked, no node
    // is added.
    ASSERT_EQ(Extrude(d, { { 100, 0, 0 }, { 41.1, 0, 0 } }), 1);
    // The path line first, then one section per node.
    const auto sections = Sections(first, 1);
    ASSERT_EQ(sections.size(), 4u);
    // The second point's scale, 3, goes to the marked node: the corner (10, 60) becomes (10 * 3 +
    // 40, 60 * 3) = (70, 180). The next node, at 80, is back at 1.
    ExpectShifted(sections[1], kSquare, 3.0, 40, 0);
    ExpectShifted(sections[2], kSquare, 1.0, 80, 0);
}

// The only point is used up by picking the path, so no node is given a scale of its own.
TEST_F(AlongCurve, VaryingScaleWithOnePointKeepsScaleOne)
{
    d.app.SetExtrudeVaryingScale(1);
    const std::vector<CPoint3D> path { { 0, 0, 0 }, { 50, 0, 0 }, { 100, 0, 0 } };
    d.doc.AddEntity(kLineType, const_cast<CPoint3D*>(path.data()), 3, "");
    const int first = d.doc.GetNextEntityID();
    ASSERT_EQ(Extrude(d, { { 25, 0, 0 } }), 1);
    const auto sections = Sections(first, 0);
    ASSERT_EQ(sections.size(), 3u);
    ExpectShifted(sections[2], kSquare, 1.0, 100, 0);
    // Scale 1 at the end: the end cap is made too.
    EXPECT_EQ(MadeSince(d.doc, first, kPlaneType).size(), 2u);
}

TEST_F(AlongCurve, NothingPickedRefuses)
{
    const int next = d.doc.GetNextEntityID();
    // The click lies far from the square, which spans 10 to 30 by 60 to 80, and no path was added.
    // The unchanged next id shows that not even a temporary entity was numbered.
    EXPECT_EQ(Extrude(d, { { 150, 110, 0 } }), 0);
    EXPECT_EQ(d.doc.GetNextEntityID(), next);
}

} // namespace
