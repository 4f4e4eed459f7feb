// Pulse and Film: the selected outline turned into a solid of revolution
// about the clicked point, the source erased in the same undo step.
#include "commands/exec/exec_pulse_film.h"
#include "commands/exec/krd_cmd_exec.h"

#include "exec_test_support.h"

#include "entities/grid_entity.h"
#include "geometry/type_codes.h"

#include <cmath>

namespace {

class PulseFilmTest : public ExecTest {
protected:
    // A circle of radius 10 about (50, 50), selected.
    int SelectedCircle()
    {
        std::vector<CPoint3D> circle { { 50, 50, 0 }, { 60, 50, 0 } };
        const int id = doc.GetNextEntityID();
        doc.AddEntity(kCircleArcType, circle.data(), 2, "");
        Select({ id });
        return id;
    }
    C3DGridEntity* GridAfter(int id) { return dynamic_cast<C3DGridEntity*>(doc.GetEntity(id + 1)); }
    std::vector<CPoint3D> ProfilePoints(C3DGridEntity& grid, int position)
    {
        CEntity* profile = grid.GetProfile(position);
        std::vector<CPoint3D> points(std::size_t(profile ? profile->GetPointCount() : 0));
        if (!points.empty())
            profile->GetPoints(points.data(), int(points.size()), 0);
        return points;
    }
};

struct Axis {
    WORD command;
    CPoint3D click;
    // The fixed coordinate of every turned point's distance: x for Film
    // (about a line parallel to x), y for Pulse.
    const char* name;
};

TEST_F(PulseFilmTest, TurnsTheCircleIntoNineteenProfiles)
{
    for (const Axis& axis :
        { Axis { 10996, { 40, 50, 0 }, "Pulse" }, Axis { 10997, { 50, 50, 0 }, "Film" } }) {
        SCOPED_TRACE(axis.name);
        const int source = SelectedCircle();
        ASSERT_EQ(Run(axis.command, { axis.click }), 1);
        // The end of the command makes its journal the undo step.
        doc.CommitUndoStep(axis.command);
        C3DGridEntity* grid = GridAfter(source);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->GetSolidKind(), kGridCylinder);
        EXPECT_EQ(grid->GetPointCount(), 19);
        ASSERT_EQ(grid->GetProfileIDs().size(), 19u);
        const auto first = ProfilePoints(*grid, 1);
        const auto last = ProfilePoints(*grid, 19);
        ASSERT_EQ(first.size(), last.size());
        ASSERT_GT(first.size(), 8u);
        for (std::size_t i = 0; i < first.size(); ++i) {
            EXPECT_NEAR(last[i].x, first[i].x, 1e-9);
            EXPECT_NEAR(last[i].y, first[i].y, 1e-9);
            EXPECT_NEAR(last[i].z, first[i].z, 1e-9);
        }
        // Every turned point keeps its distance from the axis line: for
        // Pulse the line x = 40 (z = 0), for Film y = 50.
        for (int position = 1; position <= 19; ++position)
            for (const CPoint3D& p : ProfilePoints(*grid, position)) {
                if (axis.command == 10996)
                    EXPECT_LE(std::hypot(p.x - 40.0, p.z), 20.0 + 1e-6);
                else
                    EXPECT_LE(std::hypot(p.y - 50.0, p.z), 10.0 + 1e-6);
            }
        EXPECT_TRUE(doc.GetEntity(source)->IsErased());
        // One Undo brings the circle back and takes the solid away.
        CKrdCmdExec(&doc).Undo();
        EXPECT_FALSE(doc.GetEntity(source)->IsErased());
        CEntity* after = doc.GetEntity(source + 1);
        EXPECT_TRUE(!after || after->IsErased());
    }
}

// A profile longer than the 1,000 points a fixed buffer held is turned
// whole.
TEST_F(PulseFilmTest, LongOutlineIsTurnedWhole)
{
    std::vector<CPoint3D> zigzag;
    for (int i = 0; i < 1500; ++i)
        zigzag.push_back(CPoint3D(50 + i * 0.02, 50.0 + (i % 2), 0));
    const int id = Line(zigzag);
    Select({ id });
    ASSERT_EQ(Run(10997, { CPoint3D(0, 40, 0) }), 1);
    C3DGridEntity* grid = GridAfter(id);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->GetProfileIDs().size(), 19u);
    const auto first = ProfilePoints(*grid, 1);
    const auto last = ProfilePoints(*grid, 19);
    ASSERT_EQ(first.size(), 1500u);
    ASSERT_EQ(last.size(), 1500u);
    // Turned about y = 40: every point keeps its distance from that line.
    for (std::size_t i = 0; i < last.size(); ++i) {
        EXPECT_NEAR(std::hypot(first[i].y - 40.0, first[i].z), zigzag[i].y - 40.0, 1e-9);
        EXPECT_NEAR(last[i].x, first[i].x, 1e-9);
        EXPECT_NEAR(last[i].y, first[i].y, 1e-9);
    }
}

TEST_F(PulseFilmTest, EmptySelectionListRefuses)
{
    std::vector<CPoint3D> circle { { 50, 50, 0 }, { 60, 50, 0 } };
    doc.AddEntity(kCircleArcType, circle.data(), 2, "");
    const int next = doc.GetNextEntityID();
    std::vector<CPoint3D> click { { 40, 50, 0 } };
    EXPECT_EQ(RunPulseFilm(doc, 10996, click, 1), 0);
    EXPECT_EQ(RunPulseFilm(doc, 10997, click, 1), 0);
    EXPECT_EQ(doc.GetNextEntityID(), next);
    EXPECT_FALSE(doc.GetEntity(1)->IsErased());
}

TEST_F(PulseFilmTest, ShapeWithoutOutlineRefuses)
{
    std::vector<CPoint3D> box { { 10, 10, 0 }, { 30, 30, 0 } };
    const int id = doc.GetNextEntityID();
    doc.AddEntity(kTextType, box.data(), 2, "text");
    Select({ id });
    const int next = doc.GetNextEntityID();
    std::vector<CPoint3D> click { { 40, 50, 0 } };
    EXPECT_EQ(RunPulseFilm(doc, 10996, click, 1), 0);
    EXPECT_EQ(doc.GetNextEntityID(), next);
}

} // namespace
