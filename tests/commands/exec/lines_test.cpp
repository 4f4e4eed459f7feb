// The line-editing commands run as the dispatcher runs them (start through
// the application's gate, the points, the end of the command): what they
// leave in the drawing, what they select and the one undo step each leaves.
// Geometry is checked against values recorded from Shapely 1.8 and numpy.
#include "exec_test_support.h"

#include "commands/exec/krd_cmd_exec.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "entities/grid_entity.h"
#include "entities/group.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr WORD kTrim = 10155;
constexpr WORD kTrimTwo = 10156;
constexpr WORD kTrimBetween = 10424;
constexpr WORD kUndo = 57643;
constexpr WORD kRedo = 57644;

class LinesTest : public ExecTest {
protected:
    // The whole command as the dispatcher ends it.
    void Command(WORD id, std::vector<CPoint3D> points = {})
    {
        app.StartCommand(doc, id, 8);
        for (const CPoint3D& point : points)
            doc.AddCommandPoint(point);
        doc.ExecuteCommand(id, 0x2000);
    }
    int Add(int type, std::vector<CPoint3D> points)
    {
        const int id = doc.GetNextEntityID();
        doc.AddEntity(type, points.data(), int(points.size()), "");
        return id;
    }
    // The entities on show, oldest first.
    std::vector<int> Shown() const
    {
        std::vector<int> ids;
        for (int id = 1; id < doc.GetNextEntityID(); ++id)
            if (const CEntity* e = doc.GetEntity(id); e && !e->IsErased())
                ids.push_back(id);
        return ids;
    }
    std::vector<CPoint3D> Points(int id) const
    {
        std::vector<CPoint3D> points(std::size_t(doc.GetEntity(id)->GetPointCount()));
        doc.GetEntity(id)->GetPoints(points.data(), int(points.size()), 0);
        return points;
    }
    double Length(int id) const
    {
        const std::vector<CPoint3D> p = Points(id);
        double length = 0.0;
        for (std::size_t i = 1; i < p.size(); ++i)
            length += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
        return length;
    }
    std::size_t Steps() const { return doc.GetUndoSteps().size(); }
};

// A line crossed twice by an open U: Trim with the U gives three pieces
// cut where it crosses, the two shorter ones selected; one Undo brings the
// line back alone, Redo the pieces. (The window session trims against a
// circle.)
TEST_F(LinesTest, TrimCutsTheSelectedLineWhereTheCutterCrossesIt)
{
    const int line = Add(kLineType, { { 0, 100, 0 }, { 200, 100, 0 } });
    Add(kLineType, { { 60, 50, 0 }, { 60, 150, 0 }, { 140, 150, 0 }, { 140, 50, 0 } });
    Select({ line });
    const std::size_t steps = Steps();
    Command(kTrim, { { 100, 150, 0 } });

    const std::vector<int> shown = Shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_TRUE(doc.GetEntity(line)->IsErased());
    const int a = shown[1], b = shown[2], c = shown[3];
    EXPECT_EQ(Points(a).front().x, 0.0);
    EXPECT_EQ(Points(a).back().x, 60.0);
    EXPECT_EQ(Points(b).back().x, 140.0);
    EXPECT_EQ(Points(c).back().x, 200.0);
    EXPECT_EQ(Length(b), 80.0);
    EXPECT_EQ(Selected(), (std::vector<int> { a, c }));

    // One step: the line erased and each piece made, once.
    ASSERT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc.GetUndoSteps().back().size(), 4u);
    Command(kUndo);
    EXPECT_EQ(Shown(), (std::vector<int> { line, 2 }));
    Command(kRedo);
    EXPECT_EQ(Shown(), shown);
}

// With Trim Shorter End off only the longest piece is selected; Trim Two
// Lines does the same and leaves one undo step too.
TEST_F(LinesTest, TrimTwoLinesSelectsTheLongestPieceWithTheSettingOff)
{
    app.SetTrimShortEnd(0);
    const int line = Add(kLineType, { { 0, 100, 0 }, { 200, 100, 0 } });
    const int cutter = Add(kLineType, { { 50, 50, 0 }, { 50, 150, 0 } });
    Select({ line });
    const std::size_t steps = Steps();
    Command(kTrimTwo, { { 50, 120, 0 }, { 50, 120, 0 } });
    const std::vector<int> shown = Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], cutter);
    EXPECT_NEAR(Length(shown[1]), 50.0, 1e-9);
    EXPECT_NEAR(Length(shown[2]), 150.0, 1e-9);
    EXPECT_EQ(Selected(), (std::vector<int> { shown[2] }));
    ASSERT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc.GetUndoSteps().back().size(), 3u);
    Command(kUndo);
    EXPECT_EQ(Shown(), (std::vector<int> { line, cutter }));
}

// Trim refuses without a listed entity, without a cutter at the point and
// when the two do not cross; nothing changes.
TEST_F(LinesTest, TrimRefusesAndLeavesTheDrawing)
{
    const int line = Add(kLineType, { { 0, 100, 0 }, { 200, 100, 0 } });
    Add(kLineType, { { 50, 150, 0 }, { 60, 190, 0 } });
    const int next = doc.GetNextEntityID();
    struct Case {
        const char* name;
        bool select;
        CPoint3D at;
    };
    for (const Case& c : { Case { "nothing selected", false, { 55, 170, 0 } },
             Case { "no cutter at the point", true, { 150, 20, 0 } },
             Case { "no crossing", true, { 55, 170, 0 } } }) {
        doc.DeselectAll(0);
        if (c.select)
            Select({ line });
        EXPECT_EQ(Run(kTrim, { c.at }), 0) << c.name;
        EXPECT_EQ(Shown(), (std::vector<int> { 1, 2 })) << c.name;
        EXPECT_EQ(doc.GetNextEntityID(), next) << c.name;
    }
}

// Trim between Two Lines on a full circle keeps one arc from the first
// crossing to the second; the circle goes with one undo step.
TEST_F(LinesTest, TrimBetweenTwoLinesKeepsOneArcOfAFullCircle)
{
    const int circle = Add(kCircleArcType, { { 100, 100, 0 }, { 140, 100, 0 }, { 140, 100, 0 } });
    Add(kLineType, { { 80, 60, 0 }, { 80, 160, 0 } });
    Add(kLineType, { { 120, 60, 0 }, { 120, 160, 0 } });
    doc.SetEntityColor(circle, RGB(200, 0, 0));
    const std::size_t steps = Steps();
    // The plain view measures a circle by its stored points: it is picked
    // at its centre.
    Command(kTrimBetween, { { 100, 100, 0 }, { 80, 136, 0 }, { 120, 136, 0 } });
    const std::vector<int> shown = Shown();
    ASSERT_EQ(shown.size(), 3u);
    const int arc = shown.back();
    EXPECT_EQ(doc.GetEntityType(arc), kCircleArcType);
    EXPECT_EQ(doc.GetEntityColor(arc), RGB(200, 0, 0));
    const std::vector<CPoint3D> p = Points(arc);
    ASSERT_GE(p.size(), 3u);
    // sqrt(40^2 - 20^2) above the centre.
    const double h = std::sqrt(1200.0);
    EXPECT_NEAR(p[0].x, 100.0, 1e-9);
    EXPECT_NEAR(p[1].x, 80.0, 1e-9);
    EXPECT_NEAR(p[1].y, 100.0 + h, 1e-9);
    EXPECT_NEAR(p[2].x, 120.0, 1e-9);
    EXPECT_NEAR(p[2].y, 100.0 + h, 1e-9);
    ASSERT_EQ(Steps(), steps + 1);
    Command(kUndo);
    EXPECT_EQ(Shown(), (std::vector<int> { circle, 2, 3 }));
}

// Trim between Two Lines on a polyline: the part between the crossings
// goes; a cutter that crosses another segment than the picked one, a Back
// Arc, or an ellipse against a circle change nothing.
TEST_F(LinesTest, TrimBetweenTwoLinesCutsOnlyThePickedSegment)
{
    const int poly = Add(kLineType, { { 0, 100, 0 }, { 100, 100, 0 }, { 100, 180, 0 } });
    Add(kLineType, { { 30, 60, 0 }, { 30, 140, 0 } });
    Add(kLineType, { { 60, 60, 0 }, { 60, 140, 0 } });
    Command(kTrimBetween, { { 45, 100, 0 }, { 30, 120, 0 }, { 60, 120, 0 } });
    std::vector<int> shown = Shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_TRUE(doc.GetEntity(poly)->IsErased());
    EXPECT_NEAR(Length(shown[2]), 30.0, 1e-9);
    EXPECT_NEAR(Length(shown[3]), 40.0 + 80.0, 1e-9);
    Command(kUndo);

    // The second cutter meets the polyline's other segment.
    const int across = Add(kLineType, { { 60, 150, 0 }, { 140, 150, 0 } });
    const int next = doc.GetNextEntityID();
    EXPECT_EQ(Run(kTrimBetween, { { 45, 100, 0 }, { 30, 120, 0 }, { 80, 150, 0 } }), 0);
    EXPECT_FALSE(doc.GetEntity(poly)->IsErased());
    EXPECT_EQ(doc.GetNextEntityID(), next);
    (void)across;
}

TEST_F(LinesTest, TrimBetweenTwoLinesRefusesABackArcAndAnEllipseAgainstACircle)
{
    // An ellipse of axes 40 and 20 about (100, 100), a circle beside it and
    // below them the lower half of the same ellipse as a back arc.
    const int ellipse = Add(kEllipseType,
        { { 100, 100, 0 }, { 140, 100, 0 }, { 140, 100, 0 }, { 100, 100, 0 }, { 0, 0, 0 },
            { 140, 100, 0 }, { 100, 120, 0 } });
    Add(kCircleArcType, { { 170, 100, 0 }, { 190, 100, 0 }, { 190, 100, 0 } });
    Add(kLineType, { { 80, 0, 0 }, { 80, 200, 0 } });
    const int back = Add(kBackArcType,
        { { 100, 40, 0 }, { 140, 40, 0 }, { 60, 40, 0 }, { 100, 40, 0 }, { 0, 0, 0 },
            { 140, 40, 0 }, { 100, 60, 0 } });
    Add(kLineType, { { 120, 0, 0 }, { 120, 200, 0 } });
    const int next = doc.GetNextEntityID();
    const std::vector<int> shown = Shown();

    EXPECT_EQ(Run(kTrimBetween, { { 100, 120, 0 }, { 80, 150, 0 }, { 190, 100, 0 } }), 0);
    EXPECT_EQ(app.GetCommandErrorId(), 64367);

    // The back arc is picked and crossed twice, and still nothing is made.
    EXPECT_EQ(Run(kTrimBetween, { { 100, 20, 0 }, { 80, 170, 0 }, { 120, 170, 0 } }), 0);
    EXPECT_EQ(app.GetCommandErrorId(), 0);
    EXPECT_EQ(Shown(), shown);
    EXPECT_EQ(doc.GetNextEntityID(), next);
    (void)ellipse;
    (void)back;
}

constexpr WORD kSegment = 10052;

// Segment: pieces of equal length along the path, the first from its start
// and the last to its end, inner vertices kept; a selected source gives
// selected pieces with its colour but not its group key, and one undo step
// brings the source back.
TEST_F(LinesTest, SegmentDividesAPolylineIntoEqualPieces)
{
    app.SetSegmentCount(4);
    const int poly = Add(kLineType, { { 10, 10, 0 }, { 14, 10, 0 }, { 14, 16, 0 } });
    doc.SetEntityColor(poly, RGB(0, 0, 200));
    doc.SetEntityGroupKey(poly, 7);
    Select({ poly });
    const std::size_t steps = Steps();
    Command(kSegment, { { 12, 10, 0 } });
    const std::vector<int> pieces = Shown();
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_TRUE(doc.GetEntity(poly)->IsErased());
    for (const int id : pieces) {
        SCOPED_TRACE(id);
        EXPECT_NEAR(Length(id), 2.5, 1e-9);
        EXPECT_EQ(doc.GetEntityColor(id), RGB(0, 0, 200));
        EXPECT_EQ(doc.GetEntityGroupKey(id), 0);
    }
    EXPECT_EQ(Points(pieces[0]).front().x, 10.0);
    EXPECT_EQ(Points(pieces.back()).back().y, 16.0);
    // The corner stays in the second piece: (12.5, 10), (14, 10), (14, 11).
    ASSERT_EQ(Points(pieces[1]).size(), 3u);
    EXPECT_EQ(Points(pieces[1])[1].x, 14.0);
    EXPECT_EQ(Selected(), pieces);
    ASSERT_EQ(Steps(), steps + 1);
    Command(kUndo);
    EXPECT_EQ(Shown(), (std::vector<int> { poly }));
}

// A closed path gives N pieces, the last ending at the closing point; an
// unselected source gives unselected pieces.
TEST_F(LinesTest, SegmentOfAClosedPathEndsAtTheClosingPoint)
{
    app.SetSegmentCount(3);
    const int square = Add(
        kLineType, { { 10, 10, 0 }, { 20, 10, 0 }, { 20, 20, 0 }, { 10, 20, 0 }, { 10, 10, 0 } });
    Command(kSegment, { { 15, 10, 0 } });
    const std::vector<int> pieces = Shown();
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_TRUE(doc.GetEntity(square)->IsErased());
    for (const int id : pieces)
        EXPECT_NEAR(Length(id), 40.0 / 3.0, 1e-9);
    EXPECT_EQ(Points(pieces.back()).back().x, 10.0);
    EXPECT_EQ(Points(pieces.back()).back().y, 10.0);
    EXPECT_TRUE(Selected().empty());
}

// A full circle gives N arcs from the direction of the click (here 180
// degrees from the centre: the plain view picks by the stored points).
TEST_F(LinesTest, SegmentOfAFullCircleStartsAtTheClickedDirection)
{
    app.SetSegmentCount(4);
    Add(kCircleArcType, { { 100, 100, 0 }, { 120, 100, 0 }, { 120, 100, 0 } });
    Command(kSegment, { { 95, 100, 0 } });
    const std::vector<int> arcs = Shown();
    ASSERT_EQ(arcs.size(), 4u);
    const double corners[5][2]
        = { { 80, 100 }, { 100, 80 }, { 120, 100 }, { 100, 120 }, { 80, 100 } };
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(doc.GetEntityType(arcs[k]), kCircleArcType);
        const std::vector<CPoint3D> p = Points(arcs[k]);
        ASSERT_GE(p.size(), 3u);
        EXPECT_NEAR(p[1].x, corners[k][0], 1e-9);
        EXPECT_NEAR(p[1].y, corners[k][1], 1e-9);
        EXPECT_NEAR(p[2].x, corners[k + 1][0], 1e-9);
        EXPECT_NEAR(p[2].y, corners[k + 1][1], 1e-9);
    }
}

// No sections, or nothing to pick, divide nothing.
TEST_F(LinesTest, SegmentRefusesNoSectionsAndAMissedPick)
{
    const int poly = Add(kLineType, { { 10, 10, 0 }, { 20, 10, 0 } });
    const int next = doc.GetNextEntityID();
    app.SetSegmentCount(0);
    EXPECT_EQ(Run(kSegment, { { 15, 10, 0 } }), 0);
    app.SetSegmentCount(2);
    EXPECT_EQ(Run(kSegment, { { 150, 150, 0 } }), 0);
    EXPECT_EQ(app.GetCommandErrorId(), 64361);
    EXPECT_EQ(Shown(), (std::vector<int> { poly }));
    EXPECT_EQ(doc.GetNextEntityID(), next);
}

constexpr WORD kJoin = 10195;
constexpr WORD kStretch = 10196;

// Join Endpoints: the ends inside the section meet at their mean with z 0;
// one Undo puts them back.
TEST_F(LinesTest, JoinEndpointsMeetAtTheirMean)
{
    const int a = Add(kLineType, { { 10, 10, 0 }, { 50, 50, 3 } });
    const int b = Add(kLineType, { { 52, 54, 0 }, { 90, 10, 0 } });
    const std::size_t steps = Steps();
    Command(kJoin, { { 45, 45, 0 }, { 55, 55, 0 } });
    EXPECT_EQ(Points(a)[1].x, 51.0);
    EXPECT_EQ(Points(a)[1].y, 52.0);
    EXPECT_EQ(Points(a)[1].z, 0.0);
    EXPECT_EQ(Points(b)[0].x, 51.0);
    EXPECT_EQ(Points(b)[0].y, 52.0);
    EXPECT_EQ(Points(a)[0].x, 10.0);
    ASSERT_EQ(Steps(), steps + 1);
    Command(kUndo);
    EXPECT_EQ(Points(a)[1].x, 50.0);
    EXPECT_EQ(Points(a)[1].z, 3.0);
    EXPECT_EQ(Points(b)[0].y, 54.0);
}

// Which points a section takes: inner vertices only with the endpoints-only
// option off, never a Bezier's inner controls or an arrow's head, nothing
// 0.01 outside the corner.
struct SectionCase {
    const char* name;
    int type;
    int endsOnly;
    std::vector<CPoint3D> points;
    std::vector<bool> moved; // by Stretch
};

void PrintTo(const SectionCase& c, std::ostream* os)
{
    *os << c.name;
}

class SectionPointsTest : public LinesTest, public ::testing::WithParamInterface<SectionCase> { };

TEST_P(SectionPointsTest, StretchAndJoinMoveOnlyThePointsTheyMay)
{
    const SectionCase& c = GetParam();
    app.SetEndpointOnly(c.endsOnly);
    const int id = Add(c.type == kArrowType ? kLineType : c.type, c.points);
    if (c.type == kArrowType)
        doc.SetEntityType(id, kArrowType);
    // The section is (20, 20) to (40, 40); the offset (5, -5).
    Command(kStretch, { { 20, 20, 0 }, { 40, 40, 0 }, { 0, 0, 0 }, { 5, -5, 0 } });
    const std::vector<CPoint3D> after = Points(id);
    ASSERT_EQ(after.size(), c.points.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i].x, c.points[i].x + (c.moved[i] ? 5.0 : 0.0));
        EXPECT_EQ(after[i].y, c.points[i].y - (c.moved[i] ? 5.0 : 0.0));
    }
}

const SectionCase kSectionCases[] = {
    { "polyline_inner_vertex", kLineType, 1, { { 0, 0, 0 }, { 30, 30, 0 }, { 60, 0, 0 } },
        { false, true, false } },
    { "bezier_controls", kBezierType, 1,
        { { 25, 25, 0 }, { 30, 30, 0 }, { 35, 35, 0 }, { 60, 60, 0 } },
        { true, true, true, false } },
    { "arrow_head", kArrowType, 0, { { 0, 0, 0 }, { 30, 30, 0 }, { 32, 28, 0 }, { 28, 32, 0 } },
        { false, true, false, false } },
    { "just_outside", kLineType, 1, { { 40.01, 30, 0 }, { 39.99, 19.991, 0 } }, { false, true } },
};

INSTANTIATE_TEST_SUITE_P(Kinds, SectionPointsTest, ::testing::ValuesIn(kSectionCases),
    [](const ::testing::TestParamInfo<SectionCase>& info) { return std::string(info.param.name); });

TEST_F(LinesTest, JoinTakesInnerVerticesOnlyWithTheOptionOff)
{
    const std::vector<CPoint3D> poly { { 0, 0, 0 }, { 30, 30, 0 }, { 60, 0, 0 } };
    const int line = Add(kLineType, poly);
    const int other = Add(kLineType, { { 0, 100, 0 }, { 34, 34, 0 } });
    app.SetEndpointOnly(1);
    Command(kJoin, { { 20, 20, 0 }, { 40, 40, 0 } });
    EXPECT_EQ(Points(line)[1].x, 30.0);
    EXPECT_EQ(Points(other)[1].x, 34.0);
    app.SetEndpointOnly(0);
    Command(kJoin, { { 20, 20, 0 }, { 40, 40, 0 } });
    EXPECT_EQ(Points(line)[1].x, 32.0);
    EXPECT_EQ(Points(other)[1].x, 32.0);
    // A Bezier's inner controls and an arrow's head never join.
    const int bezier
        = Add(kBezierType, { { 0, 50, 0 }, { 30, 30, 0 }, { 31, 31, 0 }, { 90, 90, 0 } });
    const int arrow
        = Add(kLineType, { { 100, 100, 0 }, { 150, 150, 0 }, { 31, 29, 0 }, { 29, 31, 0 } });
    doc.SetEntityType(arrow, kArrowType);
    Command(kJoin, { { 20, 20, 0 }, { 40, 40, 0 } });
    EXPECT_EQ(Points(bezier)[1].x, 30.0);
    EXPECT_EQ(Points(bezier)[2].x, 31.0);
    EXPECT_EQ(Points(arrow)[2].x, 31.0);
    EXPECT_EQ(Points(arrow)[3].x, 29.0);
    // Nothing inside: refused.
    EXPECT_EQ(Run(kJoin, { { 160, 160, 0 }, { 170, 170, 0 } }), 0);
    EXPECT_EQ(app.GetCommandErrorId(), 64360);
}

// A 20,000-point polyline is segmented, trimmed, joined and stretched
// whole: no point past a fixed block is left behind.
TEST_F(LinesTest, ALongPolylineIsHandledWhole)
{
    constexpr int kCount = 20000;
    std::vector<CPoint3D> zigzag;
    for (int i = 0; i < kCount; ++i)
        zigzag.emplace_back(10.0 + i * 0.009, (i % 2) ? 11.0 : 10.0, 0.0);
    const auto make = [&] {
        const int id = Add(kLineType, { zigzag[0], zigzag[1] });
        doc.SetEntityPoints(zigzag.data(), kCount, id, 0, 0);
        return id;
    };
    const double total = [&] {
        double length = 0.0;
        for (int i = 1; i < kCount; ++i)
            length += std::hypot(zigzag[i].x - zigzag[i - 1].x, zigzag[i].y - zigzag[i - 1].y);
        return length;
    }();

    // Stretch of a window round the last 100 points moves each of them.
    const int line = make();
    const double lastX = zigzag.back().x;
    Command(kStretch, { { lastX - 0.9, 0, 0 }, { lastX + 1, 20, 0 }, { 0, 0, 0 }, { 0, 5, 0 } });
    std::vector<CPoint3D> p = Points(line);
    EXPECT_EQ(p[kCount - 1].y, zigzag.back().y + 5.0);
    EXPECT_EQ(p[kCount - 100].y, zigzag[kCount - 100].y + 5.0);
    EXPECT_EQ(p[kCount - 110].y, zigzag[kCount - 110].y);
    // Join at the last point alone takes the end.
    const int stub = Add(kLineType, { { lastX + 0.5, 40, 0 }, { lastX + 0.5, 16.5, 0 } });
    Command(kJoin, { { lastX - 0.001, 15, 0 }, { lastX + 1, 17, 0 } });
    EXPECT_NEAR(Points(line)[kCount - 1].x, lastX + 0.25, 1e-9);
    EXPECT_NEAR(Points(stub)[1].x, lastX + 0.25, 1e-9);
    doc.GetEntity(stub)->SetErased(TRUE);
    doc.GetEntity(line)->SetErased(TRUE);

    // Segment into 4: the pieces together are the whole length.
    app.SetSegmentCount(4);
    const int whole = make();
    const int first = doc.GetNextEntityID();
    Command(kSegment, { zigzag[0] });
    EXPECT_TRUE(doc.GetEntity(whole)->IsErased());
    double sum = 0.0;
    CPoint3D end;
    for (int id = first; id < doc.GetNextEntityID(); ++id) {
        sum += Length(id);
        end = Points(id).back();
    }
    EXPECT_NEAR(sum, total, 1e-6);
    EXPECT_EQ(end.x, zigzag.back().x);

    // Trim near the far end: the pieces hold every point.
    for (int id = first; id < doc.GetNextEntityID(); ++id)
        doc.GetEntity(id)->SetErased(TRUE);
    const int trimmed = make();
    const double cutX = zigzag[kCount - 50].x + 0.001;
    Add(kLineType, { { cutX, 0, 0 }, { cutX, 30, 0 } });
    Select({ trimmed });
    const int pieces = doc.GetNextEntityID();
    Command(kTrim, { { cutX, 25, 0 } });
    ASSERT_TRUE(doc.GetEntity(trimmed)->IsErased());
    double trimmedSum = 0.0;
    for (int id = pieces; id < doc.GetNextEntityID(); ++id)
        if (doc.GetEntity(id) && !doc.GetEntity(id)->IsErased())
            trimmedSum += Length(id);
    EXPECT_NEAR(trimmedSum, total, 1e-6);
}

constexpr WORD kSmooth = 10079;
constexpr WORD kOrtho = 10050;
constexpr WORD kBreak = 10067;
constexpr WORD kCurveToLine = 10064;
constexpr WORD kLineToCurve = 10065;

std::vector<CPoint3D> Wobbly(int n)
{
    std::vector<CPoint3D> points;
    for (int i = 0; i < n; ++i)
        points.emplace_back(10.0 + i, 10.0 + (i * i) % 7, 0.0);
    return points;
}

// Smooth keeps the ends and the mean of each run of five inner points (a
// run of one dropped, of two kept) and makes a curve; Undo brings the
// polyline back.
TEST_F(LinesTest, SmoothKeepsTheEndsAndTheMeansOfFivePointRuns)
{
    const std::vector<CPoint3D> p13 = Wobbly(13);
    const std::vector<CPoint3D> p9 = Wobbly(9);
    const int a = Add(kLineType, p13);
    const int b = Add(kLineType, p9);
    Select({ a, b });
    const std::size_t steps = Steps();
    Command(kSmooth);
    const auto mean = [](const std::vector<CPoint3D>& p, int from, int to) {
        double y = 0.0;
        for (int i = from; i <= to; ++i)
            y += p[std::size_t(i)].y;
        return y / (to - from + 1);
    };
    std::vector<CPoint3D> s = Points(a);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(doc.GetEntityType(a), kCurveType);
    EXPECT_EQ(s[0].y, p13[0].y);
    EXPECT_DOUBLE_EQ(s[1].y, mean(p13, 1, 5));
    EXPECT_DOUBLE_EQ(s[2].y, mean(p13, 6, 10));
    EXPECT_EQ(s[3].y, p13[12].y);
    s = Points(b);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_DOUBLE_EQ(s[1].x, 13.0);
    EXPECT_DOUBLE_EQ(s[2].y, mean(p9, 6, 7));
    EXPECT_EQ(s[3].x, p9[8].x);
    ASSERT_EQ(Steps(), steps + 1);
    Command(kUndo);
    EXPECT_EQ(Points(a).size(), 13u);
    EXPECT_EQ(doc.GetEntityType(a), kLineType);
    doc.DeselectAll(0);
    EXPECT_EQ(Run(kSmooth), 0);
    EXPECT_EQ(app.GetCommandErrorId(), 64362);
}

// Ortho puts a segment on its axis within the tolerance plus a quarter
// degree; 45 degrees counts as horizontal.
struct OrthoCase {
    const char* name;
    double tolerance;
    double degrees;
    bool snapped;
    bool vertical;
};

void PrintTo(const OrthoCase& c, std::ostream* os)
{
    *os << c.name;
}

class OrthoTest : public LinesTest, public ::testing::WithParamInterface<OrthoCase> { };

TEST_P(OrthoTest, SnapsWithinTheTolerance)
{
    const OrthoCase& c = GetParam();
    app.orthoTolerance = c.tolerance;
    const double r = c.degrees * 3.1415926535898 / 180.0;
    CPoint3D end(20.0 + 50.0 * std::cos(r), 20.0 + 50.0 * std::sin(r), 2.0);
    if (c.degrees == 45.0)
        end = CPoint3D(70.0, 70.0, 2.0);
    const int line = Add(kLineType, { { 20, 20, 0 }, end });
    Select({ line });
    Command(kOrtho);
    const CPoint3D after = Points(line)[1];
    if (!c.snapped) {
        EXPECT_EQ(after.x, end.x);
        EXPECT_EQ(after.y, end.y);
    } else if (c.vertical) {
        EXPECT_EQ(after.x, 20.0);
        EXPECT_EQ(after.y, end.y);
    } else {
        EXPECT_EQ(after.x, end.x);
        EXPECT_EQ(after.y, 20.0);
        EXPECT_EQ(after.z, 0.0);
    }
}

const OrthoCase kOrthoCases[] = {
    { "ten_degrees", 10.0, 10.0, true, false },
    { "ten_and_a_half", 10.0, 10.5, false, false },
    { "eighty_one_vertical", 10.0, 81.0, true, true },
    { "forty_five_horizontal", 50.0, 45.0, true, false },
};

INSTANTIATE_TEST_SUITE_P(Angles, OrthoTest, ::testing::ValuesIn(kOrthoCases),
    [](const ::testing::TestParamInfo<OrthoCase>& info) { return std::string(info.param.name); });

// Break Line: each segment of the selected polylines becomes a selected
// two-point line (none for a repeated point); two-point lines, lines of
// type 0xFF and what is not a polyline stay, and Undo brings it back.
TEST_F(LinesTest, BreakLineSplitsOnlyThePolylines)
{
    const int poly = Add(
        kLineType, { { 10, 10, 0 }, { 20, 10, 0 }, { 20, 10, 0 }, { 20, 20, 0 }, { 30, 30, 0 } });
    doc.SetEntityColor(poly, RGB(0, 90, 0));
    const int two = Add(kLineType, { { 50, 50, 0 }, { 60, 60, 0 } });
    const int excluded = Add(kLineType, { { 70, 70, 0 }, { 80, 70, 0 }, { 80, 80, 0 } });
    doc.SetEntityLineType(excluded, -1);
    const int circle = Add(kCircleArcType, { { 100, 100, 0 }, { 120, 100, 0 }, { 120, 100, 0 } });
    Select({ poly, two, excluded, circle });
    const int first = doc.GetNextEntityID();
    const std::size_t steps = Steps();
    Command(kBreak);
    EXPECT_TRUE(doc.GetEntity(poly)->IsErased());
    const std::vector<int> made { first, first + 1, first + 2 };
    EXPECT_EQ(Shown(), (std::vector<int> { two, excluded, circle, first, first + 1, first + 2 }));
    for (const int id : made) {
        EXPECT_EQ(Points(id).size(), 2u);
        EXPECT_EQ(doc.GetEntityColor(id), RGB(0, 90, 0));
    }
    EXPECT_EQ(
        Selected(), (std::vector<int> { two, excluded, circle, first, first + 1, first + 2 }));
    ASSERT_EQ(Steps(), steps + 1);
    Command(kUndo);
    EXPECT_EQ(Shown(), (std::vector<int> { poly, two, excluded, circle }));
}

// The Curve/Line swaps change the kind of the selected entities only, and
// Undo changes it back.
TEST_F(LinesTest, CurveAndLineSwapsKeepThePoints)
{
    const std::vector<CPoint3D> points { { 10, 10, 0 }, { 20, 30, 0 }, { 40, 10, 0 } };
    const int curve = Add(kCurveType, points);
    const int other = Add(kCurveType, points);
    Select({ curve });
    Command(kCurveToLine);
    EXPECT_EQ(doc.GetEntityType(curve), kLineType);
    EXPECT_EQ(doc.GetEntityType(other), kCurveType);
    EXPECT_EQ(Points(curve)[1].y, 30.0);
    Command(kUndo);
    EXPECT_EQ(doc.GetEntityType(curve), kCurveType);
    doc.SetEntityLineType(curve, -1);
    Select({ curve });
    Command(kCurveToLine);
    Command(kLineToCurve);
    EXPECT_EQ(doc.GetEntityType(curve), kLineType);
}

constexpr WORD kGroupDefine = 10190;
constexpr WORD kGroupExplode = 10188;
constexpr WORD kExplode = 10437;
constexpr WORD kVectorConvert = 10438;
constexpr WORD kAlign = 10624;

// Group Define keys every selected entity, past the 200 the selection list
// names; Undo takes the key away again.
TEST_F(LinesTest, GroupDefineKeysTheWholeSelection)
{
    std::vector<int> ids;
    for (int i = 0; i < 250; ++i)
        ids.push_back(Add(kLineType, { { double(i % 100), 10.0 + i / 100, 0 }, { 5, 5, 0 } }));
    const int outside = Add(kLineType, { { 0, 0, 0 }, { 1, 1, 0 } });
    Select(ids);
    Command(kGroupDefine);
    const WORD key = doc.GetEntityGroupKey(ids[0]);
    EXPECT_NE(key, 0);
    for (const int id : ids)
        ASSERT_EQ(doc.GetEntityGroupKey(id), key) << id;
    EXPECT_EQ(doc.GetEntityGroupKey(outside), 0);
    EXPECT_EQ(Selected().size(), 250u);
    Command(kUndo);
    EXPECT_EQ(doc.GetEntityGroupKey(ids[249]), 0);
    EXPECT_EQ(doc.GetEntityGroupKey(ids[0]), 0);
}

// Group Explode of one member frees the key from every member, and the
// selection goes; Undo gives the keys back.
TEST_F(LinesTest, GroupExplodeOfOneMemberFreesTheKeyForAll)
{
    const int a = Add(kLineType, { { 10, 10, 0 }, { 20, 20, 0 } });
    const int b = Add(kLineType, { { 30, 10, 0 }, { 40, 20, 0 } });
    const int c = Add(kLineType, { { 50, 10, 0 }, { 60, 20, 0 } });
    Select({ a, b });
    Command(kGroupDefine);
    const WORD key = doc.GetEntityGroupKey(a);
    ASSERT_NE(key, 0);
    Select({ a });
    Command(kGroupExplode);
    EXPECT_EQ(doc.GetEntityGroupKey(a), 0);
    EXPECT_EQ(doc.GetEntityGroupKey(b), 0);
    EXPECT_EQ(doc.GetEntityGroupKey(c), 0);
    EXPECT_TRUE(Selected().empty());
    Command(kUndo);
    EXPECT_EQ(doc.GetEntityGroupKey(b), key);
}

// Vector Convert: a selected circle becomes a selected polyline, a selected
// line beside it stays as it is; Undo brings the circle back. Explode with
// none of its kinds makes nothing and keeps the selection.
TEST_F(LinesTest, VectorConvertReplacesOnlyWhatItConverts)
{
    const int circle = Add(kCircleArcType, { { 100, 100, 0 }, { 120, 100, 0 }, { 120, 100, 0 } });
    const int line = Add(kLineType, { { 10, 10, 0 }, { 20, 20, 0 } });
    Select({ circle, line });
    const int next = doc.GetNextEntityID();
    const std::size_t steps = Steps();
    Command(kExplode);
    EXPECT_EQ(doc.GetNextEntityID(), next);
    EXPECT_EQ(Selected(), (std::vector<int> { circle, line }));
    EXPECT_EQ(Steps(), steps);

    Command(kVectorConvert);
    EXPECT_TRUE(doc.GetEntity(circle)->IsErased());
    EXPECT_FALSE(doc.GetEntity(line)->IsErased());
    ASSERT_EQ(Shown(), (std::vector<int> { line, next }));
    EXPECT_EQ(doc.GetEntityType(next), kLineType);
    EXPECT_GT(Points(next).size(), 30u);
    for (const CPoint3D& p : Points(next))
        EXPECT_NEAR(std::hypot(p.x - 100.0, p.y - 100.0), 20.0, 1e-9);
    EXPECT_EQ(Selected(), (std::vector<int> { line, next }));
    ASSERT_EQ(Steps(), steps + 1);
    Command(kUndo);
    EXPECT_EQ(Shown(), (std::vector<int> { circle, line }));
}

// Stretch over part of a box grid moves the points of its profiles that lie
// in the section, in both profiles, and the grid's extents follow; one Undo
// puts them back.
TEST_F(LinesTest, StretchMovesAGridThroughItsProfiles)
{
    CDrawEntity params;
    params.SetPointCount(2);
    params.SetLayer(BYTE(doc.GetCurrentLayer()));
    C3DGridEntity* box = doc.AddGridEntity(&params, nullptr);
    ASSERT_TRUE(box);
    box->SetSolidKind(kGridBox);
    CDrawEntity line;
    line.SetTypeCode(BYTE(kLineType));
    line.SetPointCount(0);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(doc.AddDrawEntity(&line, nullptr, box), 1);
        CDrawEntity face;
        const double up[3] = { 0, 0, 1 };
        ASSERT_EQ(doc.AddShadeEntity(&face, nullptr, box, up), 1);
    }
    CPoint3D corners[2] = { { 0, 0, 0 }, { 40, 20, 0 } };
    box->BuildPrimitive(corners, 2);
    box->RecalcExtents(1, 0);
    const int grid = box->GetID();
    auto xs = [&] {
        std::vector<double> all;
        auto* g = dynamic_cast<C3DGridEntity*>(doc.GetEntity(grid));
        for (int k = 1; g && k <= 2; ++k)
            for (const CPoint3D& p : Points(g->GetFirstListID(k)))
                all.push_back(p.x);
        std::sort(all.begin(), all.end());
        return all;
    };
    const std::vector<double> before = xs();
    ASSERT_EQ(before, (std::vector<double> { 0, 0, 0, 0, 0, 0, 40, 40, 40, 40 }));
    const std::size_t steps = Steps();

    Command(kStretch, { { 30, -5, 0 }, { 50, 25, 0 }, { 0, 0, 0 }, { 10, 0, 0 } });
    EXPECT_EQ(xs(), (std::vector<double> { 0, 0, 0, 0, 0, 0, 50, 50, 50, 50 }));
    CPoint3D low, high;
    doc.GetEntity(grid)->GetExtents(low, high);
    EXPECT_DOUBLE_EQ(high.x, 50.0);
    ASSERT_EQ(Steps(), steps + 1);
    Command(kUndo);
    EXPECT_EQ(xs(), before);
}

// Align Drawing: two points only move the drawing; four double it, turn it
// by 90 degrees about the new location and double the drawing unit, z 0;
// a Text Art object stays. Points 0 and 2 equal change nothing.
TEST_F(LinesTest, AlignDrawingMovesScalesAndTurns)
{
    const int line = Add(kLineType, { { 10, 10, 4 }, { 20, 10, 0 } });
    const int art = Add(kTextArtType, { { 50, 50, 0 }, { 60, 50, 0 } });
    const double unit = doc.GetDrawingUnit();
    Command(kAlign, { { 10, 10, 0 }, { 30, 40, 0 } });
    EXPECT_EQ(Points(line)[0].x, 30.0);
    EXPECT_EQ(Points(line)[0].y, 40.0);
    EXPECT_EQ(Points(line)[1].x, 40.0);
    EXPECT_EQ(doc.GetDrawingUnit(), unit);

    Command(kAlign, { { 30, 40, 0 }, { 100, 100, 0 }, { 40, 40, 0 }, { 100, 120, 0 } });
    EXPECT_NEAR(Points(line)[0].x, 100.0, 1e-9);
    EXPECT_NEAR(Points(line)[0].y, 100.0, 1e-9);
    EXPECT_EQ(Points(line)[0].z, 0.0);
    EXPECT_NEAR(Points(line)[1].x, 100.0, 1e-9);
    EXPECT_NEAR(Points(line)[1].y, 120.0, 1e-9);
    EXPECT_EQ(doc.GetDrawingUnit(), 2.0 * unit);
    EXPECT_EQ(Points(art)[0].x, 50.0);
    Command(kUndo);
    EXPECT_EQ(Points(line)[1].x, 40.0);

    Command(kAlign, { { 30, 40, 0 }, { 100, 100, 0 }, { 30, 40, 0 }, { 100, 120, 0 } });
    EXPECT_EQ(Points(line)[0].x, 30.0);
}

constexpr WORD kCookie = 10965;

class CookieTest : public LinesTest {
protected:
    // A 10 x 10 square cutter, selected; the click that puts its lower
    // left corner at (x, y).
    int Cutter()
    {
        const int id = Add(
            kLineType, { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 }, { 0, 0, 0 } });
        Select({ id });
        doc.RecalcViewHandles();
        return id;
    }
    CPoint3D StampAt(double x, double y)
    {
        const CPoint3D h = doc.GetHandlePoints()->points[0];
        CPoint3D corner;
        doc.GetEntity(cutter)->GetPoints(&corner, 1, 0);
        return CPoint3D(x + h.x - corner.x, y + h.y - corner.y, 0.0);
    }
    std::vector<BYTE> MemberFills(int group) const
    {
        std::vector<BYTE> fills;
        for (int id : static_cast<CGroup*>(doc.GetEntity(group))->GetMemberIDs())
            if (const CEntity* e = doc.GetEntity(id); e && !e->IsErased())
                fills.push_back(e->GetFillKind());
        return fills;
    }
    // The drawing's top-level entities on show, in drawing order.
    std::vector<int> TopLevel() const
    {
        std::vector<int> ids;
        for (int id : doc.GetRootGroup()->GetMemberIDs())
            if (const CEntity* e = doc.GetEntity(id); e && !e->IsErased())
                ids.push_back(id);
        return ids;
    }
    int cutter = 0;
};

// A square stamped over the edge of a circle and across a line: the circle
// becomes a cookie-cut group of its copy and the square's copy, the line
// loses its middle; one Undo brings both back. A second stamp adds a cutter
// to the group.
TEST_F(CookieTest, AStampCutsACircleIntoAGroupAndALineIntoPieces)
{
    const int circle = Add(kCircleArcType, { { 100, 100, 0 }, { 120, 100, 0 }, { 120, 100, 0 } });
    const int line = Add(kLineType, { { 60, 100, 0 }, { 140, 100, 0 } });
    cutter = Cutter();
    const std::size_t steps = Steps();
    const int first = doc.GetNextEntityID();
    Command(kCookie, { StampAt(115, 95) });
    EXPECT_TRUE(doc.GetEntity(circle)->IsErased());
    EXPECT_TRUE(doc.GetEntity(line)->IsErased());
    EXPECT_FALSE(doc.GetEntity(cutter)->IsErased());
    int group = 0;
    std::vector<double> pieces;
    for (const int id : TopLevel()) {
        if (id < first)
            continue;
        if (doc.GetEntity(id)->IsCookieCut())
            group = id;
        else
            pieces.push_back(Points(id).back().x);
    }
    ASSERT_NE(group, 0);
    EXPECT_EQ(MemberFills(group), (std::vector<BYTE> { 98, 99 }));
    EXPECT_EQ(pieces, (std::vector<double> { 115.0, 140.0 }));
    ASSERT_EQ(Steps(), steps + 1);

    // A second stamp on the top of the circle adds a cutter.
    Command(kCookie, { StampAt(95, 115) });
    EXPECT_EQ(MemberFills(group), (std::vector<BYTE> { 98, 99, 99 }));
    Command(kUndo);
    EXPECT_EQ(MemberFills(group), (std::vector<BYTE> { 98, 99 }));
    Command(kUndo);
    EXPECT_EQ(TopLevel(), (std::vector<int> { circle, line, cutter }));
}

// Twice the area a closed polyline encloses, by the shoelace formula: what
// a ring and a hole joined by a bridge enclose is the ring's area less the
// hole's.
double ShoelaceArea(const std::vector<CPoint3D>& ring)
{
    double sum = 0.0;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i)
        sum += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
    return std::fabs(sum) / 2.0;
}

// The outline of a cookie-cut group as one polyline: a 40 x 20 material
// with one stamp over its right edge (5 x 10 of it inside) and one wholly
// inside (a 10 x 10 hole) encloses 800 - 50 - 100; the group is unchanged.
TEST_F(CookieTest, TheOutlineOfACookieCutLeavesOutWhatTheStampsCut)
{
    Add(kLineType,
        { { 100, 100, 0 }, { 140, 100, 0 }, { 140, 120, 0 }, { 100, 120, 0 }, { 100, 100, 0 } });
    cutter = Cutter();
    Command(kCookie, { StampAt(135, 105) });
    int group = 0;
    for (const int id : TopLevel())
        if (doc.GetEntity(id)->IsCookieCut())
            group = id;
    ASSERT_NE(group, 0);
    Select({ cutter });
    doc.RecalcViewHandles();
    Command(kCookie, { StampAt(110, 105) });
    ASSERT_EQ(MemberFills(group), (std::vector<BYTE> { 98, 99, 99 }));
    const std::vector<BYTE> fills = MemberFills(group);

    CKrdCmdExec exec(&doc);
    const int outline = exec.BuildOutlineEntity(doc.GetEntity(group));
    ASSERT_GT(outline, 0);
    const std::vector<CPoint3D> ring = Points(outline);
    ASSERT_GE(ring.size(), 4u);
    EXPECT_EQ(ring.front().x, ring.back().x);
    EXPECT_EQ(ring.front().y, ring.back().y);
    EXPECT_NEAR(ShoelaceArea(ring), 800.0 - 50.0 - 100.0, 1e-6);
    EXPECT_EQ(MemberFills(group), fills);
    EXPECT_FALSE(doc.GetEntity(group)->IsErased());
    // Nothing else is a cookie cut.
    EXPECT_EQ(exec.BuildOutlineEntity(doc.GetEntity(cutter)), 0);
}

// Pulse turns a cookie-cut group by its outline as it shows: the grid's
// profile is the material less the stamp, and the group goes.
TEST_F(CookieTest, PulseTurnsACookieCutByItsOutline)
{
    Add(kLineType,
        { { 100, 100, 0 }, { 140, 100, 0 }, { 140, 120, 0 }, { 100, 120, 0 }, { 100, 100, 0 } });
    cutter = Cutter();
    Command(kCookie, { StampAt(135, 105) });
    int group = 0;
    for (const int id : TopLevel())
        if (doc.GetEntity(id)->IsCookieCut())
            group = id;
    ASSERT_NE(group, 0);
    Select({ group });
    const int first = doc.GetNextEntityID();
    Command(10996, { { 90, 110, 0 } });
    C3DGridEntity* grid = nullptr;
    for (const int id : TopLevel())
        if (id >= first)
            grid = grid ? grid : dynamic_cast<C3DGridEntity*>(doc.GetEntity(id));
    ASSERT_TRUE(grid);
    CEntity* profile = grid->GetProfile(1);
    ASSERT_TRUE(profile);
    std::vector<CPoint3D> ring(std::size_t(profile->GetPointCount()));
    profile->GetPoints(ring.data(), int(ring.size()), 0);
    // The notched outline: the rectangle's four corners and the notch's
    // four, closed.
    EXPECT_EQ(ring.size(), 9u);
    EXPECT_TRUE(doc.GetEntity(group)->IsErased());
}

// With Keep Cookie a stamp on a filled circle leaves the stamp's copy in
// the circle's fill, selected alone.
TEST_F(CookieTest, KeepCookieLeavesTheCookieSelectedInTheFill)
{
    app.keepCookie = 1;
    const int circle = Add(kCircleArcType, { { 100, 100, 0 }, { 120, 100, 0 }, { 120, 100, 0 } });
    doc.SetEntityFillMode(circle, 1);
    doc.SetEntityFillColor(circle, RGB(250, 0, 0), 0);
    cutter = Cutter();
    const int first = doc.GetNextEntityID();
    Command(kCookie, { StampAt(95, 95) });
    const std::vector<int> selected = Selected();
    ASSERT_EQ(selected.size(), 1u);
    const int cookie = selected[0];
    EXPECT_GE(cookie, first);
    EXPECT_EQ(doc.GetEntityFillMode(cookie), 1);
    EXPECT_EQ(doc.GetFillColor(cookie, 0), RGB(250, 0, 0));
    EXPECT_EQ(Points(cookie)[0].x, 95.0);
    EXPECT_TRUE(doc.GetEntity(circle)->IsErased());
}

// Nothing listed, an open cutter or a stamp on nothing cut nothing.
TEST_F(CookieTest, RefusesWithoutACutterOrATarget)
{
    const int circle = Add(kCircleArcType, { { 100, 100, 0 }, { 120, 100, 0 }, { 120, 100, 0 } });
    cutter = Cutter();
    const CPoint3D onCircle = StampAt(95, 95);
    const CPoint3D away = StampAt(160, 160);
    const int next = doc.GetNextEntityID();
    EXPECT_EQ(Run(kCookie, { away }), 0);
    const int open = Add(kLineType, { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 } });
    Select({ open });
    EXPECT_EQ(Run(kCookie, { onCircle }), 0);
    doc.DeselectAll(0);
    EXPECT_EQ(Run(kCookie, { onCircle }), 0);
    EXPECT_FALSE(doc.GetEntity(circle)->IsErased());
    EXPECT_EQ(doc.GetNextEntityID(), next + 1);
}

// A cookie-cut group cuts too: stamped on a second circle it leaves a new
// group of the circle's copy and a copy of itself with its members.
TEST_F(CookieTest, ACookieCutGroupCutsWithACopyOfItself)
{
    Add(kCircleArcType, { { 100, 100, 0 }, { 120, 100, 0 }, { 120, 100, 0 } });
    const int second = Add(kCircleArcType, { { 40, 150, 0 }, { 60, 150, 0 }, { 60, 150, 0 } });
    cutter = Cutter();
    const int first = doc.GetNextEntityID();
    Command(kCookie, { StampAt(115, 95) });
    int group = 0;
    for (const int id : TopLevel())
        if (id >= first && doc.GetEntity(id)->IsCookieCut())
            group = id;
    ASSERT_NE(group, 0);
    Select({ group });
    doc.RecalcViewHandles();
    cutter = group;
    const int before = doc.GetNextEntityID();
    // The group's handle 0 is its box's corner: the stamp moves it by
    // (-60, +40), over the second circle.
    const CPoint3D h = doc.GetHandlePoints()->points[0];
    Command(kCookie, { CPoint3D(h.x - 60.0, h.y + 40.0, 0.0) });
    EXPECT_TRUE(doc.GetEntity(second)->IsErased());
    int cut = 0;
    for (const int id : TopLevel())
        if (id >= before && doc.GetEntity(id)->IsCookieCut())
            cut = id;
    ASSERT_NE(cut, 0);
    EXPECT_EQ(MemberFills(cut), (std::vector<BYTE> { 98, 99 }));
    const auto* members = &static_cast<CGroup*>(doc.GetEntity(cut))->GetMemberIDs();
    const CEntity* stampCopy = doc.GetEntity(members->back());
    ASSERT_TRUE(stampCopy->IsCookieCut());
    EXPECT_EQ(MemberFills(stampCopy->GetID()), (std::vector<BYTE> { 98, 99 }));
    EXPECT_FALSE(doc.GetEntity(group)->IsErased());
}

// An elliptic arc across the stamp is split at its last crossing into two
// elliptic arcs; the arc goes with an undo record.
TEST_F(CookieTest, AnEllipticArcIsSplitIntoTwoArcs)
{
    const int arc = Add(kEllipseArcType,
        { { 100, 100, 0 }, { 140, 100, 0 }, { 60, 100, 0 }, { 100, 100, 0 }, { 0, 0, 0 },
            { 140, 100, 0 }, { 100, 120, 0 } });
    cutter = Cutter();
    const int first = doc.GetNextEntityID();
    Command(kCookie, { StampAt(95, 115) });
    EXPECT_TRUE(doc.GetEntity(arc)->IsErased());
    std::vector<int> arcs;
    for (const int id : TopLevel())
        if (id >= first)
            arcs.push_back(id);
    ASSERT_EQ(arcs.size(), 2u);
    for (const int id : arcs)
        EXPECT_EQ(doc.GetEntityType(id), kEllipseArcType);
    EXPECT_EQ(Points(arcs[0])[1].x, 140.0);
    EXPECT_EQ(Points(arcs[1])[2].x, 60.0);
    EXPECT_EQ(Points(arcs[0])[2].x, Points(arcs[1])[1].x);
    Command(kUndo);
    EXPECT_FALSE(doc.GetEntity(arc)->IsErased());
}

// With Selected Objects Only and a selection, unselected lines in the
// section are left alone; with the option and no selection all are taken.
TEST_F(LinesTest, JoinWithSelectedObjectsOnly)
{
    app.SetSelectOnly(1);
    const int a = Add(kLineType, { { 10, 10, 0 }, { 30, 30, 0 } });
    const int b = Add(kLineType, { { 32, 32, 0 }, { 60, 10, 0 } });
    const int c = Add(kLineType, { { 34, 28, 0 }, { 60, 60, 0 } });
    Select({ a, b });
    Command(kJoin, { { 25, 25, 0 }, { 40, 40, 0 } });
    EXPECT_EQ(Points(a)[1].x, 31.0);
    EXPECT_EQ(Points(b)[0].x, 31.0);
    EXPECT_EQ(Points(c)[0].x, 34.0);
    doc.DeselectAll(0);
    Command(kJoin, { { 25, 25, 0 }, { 40, 40, 0 } });
    EXPECT_EQ(Points(c)[0].x, Points(a)[1].x);
    EXPECT_NEAR(Points(c)[0].x, (31.0 + 31.0 + 34.0) / 3, 1e-9);
}

} // namespace
