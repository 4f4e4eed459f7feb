// Parallel, Parallel by Distance and Tickmark: the copies and marks each
// makes, and the settings and drawings they refuse without making anything.
// Expected values worked out apart (sympy) and recorded here.
#include "commands/completion/cmd_save_rows.h"
#include "commands/completion/krd_cmd_save.h"

#include "../../support/test_app_context.h"
#include "../../support/test_view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "geometry/type_codes.h"
#include "view/entity_pick.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the parallel and tickmark commands on small drawings and compares the new entities with
// known coordinates. PickingView hands picks and distance questions to the program's own
// hit-testing functions, so the commands find entities by geometry. Drawing joins that view to a
// document and makes the source figures; RunRow passes the clicked points to a command. Parallels
// work on an entity that Select has marked beforehand, while tickmarks find theirs from the first
// click. The tests note the next free id before a run: whatever is made takes ids from there, and
// a refusal leaves that id unchanged.
class PickingView : public TestViewPort {
public:
    int PickEntityAsDrawn(CPoint3D* point, int* id, int* segment, int* extra, int flags,
        double tolerance, const char* kinds, int onlyId) override
    {
        return ::PickEntity(this, point, id, segment, extra, flags, tolerance, kinds, onlyId) ? 1
                                                                                              : 0;
    }
    BOOL MeasureEntityOutline(CEntity& entity, const CPoint3D& point, double* distance) override
    {
        // The hit test gets an array of three points, each set to the asked point.
        CPoint3D at[3] = { point, point, point };
        double best = -1.0;
        // A miss gives -1, also when the hit test has already written to `best`. The return value
        // stays TRUE, so a caller tells a miss from the distance and not from the result.
        if (!::HitTestEntity(this, entity, 0, at, &best, 0.0, nullptr, nullptr, nullptr))
            best = -1.0;
        *distance = best;
        return TRUE;
    }
};

struct Drawing {
    Drawing()
    {
        // The view needs the document to search for entities, and the document needs the view to
        // pick through. Both exist by now, since members are built before the constructor's body
        // runs.
        view.document = &doc;
        doc.SetActiveView(view.handle());
    }
    int Line(std::vector<CPoint3D> points)
    {
        const int id = doc.GetNextEntityID();
        doc.AddEntity(kLineType, points.data(), int(points.size()), "");
        return id;
    }
    int Circle(double x, double y, double r)
    {
        // A circle is given as its centre and a point on the rim, at distance r to the right.
        std::vector<CPoint3D> points { { x, y, 0 }, { x + r, y, 0 } };
        const int id = doc.GetNextEntityID();
        CKrdCmdSave(&doc).SaveCircleArc(10030, points, 2, 1);
        return id;
    }
    int Arc(double x, double y, double r, double from, double to)
    {
        // The angles are in degrees. Arc(0, 0, 5, 0, 90) gives the centre, the start (5, 0) and
        // the end (0, 5).
        const double k = 3.14159265358979 / 180.0;
        std::vector<CPoint3D> points { { x, y, 0 },
            { x + r * std::cos(from * k), y + r * std::sin(from * k), 0 },
            { x + r * std::cos(to * k), y + r * std::sin(to * k), 0 } };
        const int id = doc.GetNextEntityID();
        CKrdCmdSave(&doc).SaveCircleArc(10220, points, 3, 1);
        return id;
    }
    void Select(int id)
    {
        // The flag is set first, so the rebuilt selection includes the entity.
        doc.SetEntityFlags(id, 1);
        doc.RebuildSelection();
    }
    std::vector<CPoint3D> PointsOf(int id) const
    {
        CEntity* entity = doc.GetEntity(id);
        // An id without an entity gives an empty list, so the caller's size check fails and no
        // null pointer is followed.
        std::vector<CPoint3D> points(std::size_t(entity ? entity->GetPointCount() : 0));
        if (!points.empty())
            entity->GetPoints(points.data(), int(points.size()), 0);
        return points;
    }

    // The order matters at the end of a test: the document is destroyed first, then the view it
    // was given, then the application context.
    TestAppContext app;
    PickingView view;
    CKrdDoc doc;
};

int RunRow(Drawing& d, WORD id, std::vector<CPoint3D> points)
{
    const int count = int(points.size());
    return RunCmdSaveRow(d.doc, id, points, count);
}

// Points are compared index by index, so the direction of a line counts as well as its place. The
// size check comes first and leaves the helper on a mismatch, before the loop can read past the
// end.
void ExpectPoints(const std::vector<CPoint3D>& actual, const std::vector<CPoint3D>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-6) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-6) << "point " << i;
    }
}

// Parallel of a straight line through P, and by the distance setting.
struct LineCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // letters, digits or underscores.
    std::string name;
    WORD command;
    // The second click, which gives the side and, for the command that goes through a point, the
    // distance.
    CPoint3D position;
    std::vector<CPoint3D> expected;
};

// GoogleTest finds this by the argument's namespace and prints the case name in messages; without
// it the struct would appear as raw bytes.
void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParallelLineTest : public testing::TestWithParam<LineCase> { };

TEST_P(ParallelLineTest, OffsetsTheLineToThePositionSide)
{
    const LineCase& c = GetParam();
    Drawing d;
    // Only the command by distance uses this. For the click (5, 3) that one puts the copy at y =
    // 16, while the other puts it at y = 3.
    d.app.SetParallelDistance(16.0);
    d.Select(d.Line({ { 0, 0, 0 }, { 10, 0, 0 } }));
    const int next = d.doc.GetNextEntityID();
    // The first click, (99, 99), is far from the line: the source comes from the selection and not
    // from that point.
    ASSERT_EQ(RunRow(d, c.command, { { 99, 99, 0 }, c.position }), 1);
    ASSERT_EQ(d.doc.GetNextEntityID(), next + 1);
    EXPECT_EQ(d.doc.GetEntity(next)->GetTypeCode(), kLineType);
    ExpectPoints(d.PointsOf(next), c.expected);
}

// A copy below the line runs from x = 10 back to 0. In all four cases the source therefore lies on
// the right of the copy's own direction.
const LineCase kLineCases[] = {
    { "ThroughAbove", 10328, { 5, 3, 0 }, { { 0, 3, 0 }, { 10, 3, 0 } } },
    { "ThroughBelow", 10328, { 5, -3, 0 }, { { 10, -3, 0 }, { 0, -3, 0 } } },
    { "ByDistanceAbove", 10323, { 5, 3, 0 }, { { 0, 16, 0 }, { 10, 16, 0 } } },
    { "ByDistanceBelow", 10323, { 5, -3, 0 }, { { 10, -16, 0 }, { 0, -16, 0 } } },
};

INSTANTIATE_TEST_SUITE_P(Parallel, ParallelLineTest, testing::ValuesIn(kLineCases),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// A circle's copy passes through P whatever the command, in the same group
// and with the same attributes.
TEST(ParallelCircle, IsConcentricThroughThePositionPoint)
{
    // The radius is 8 for both commands, the distance from the centre to the second click, so the
    // distance setting has no say for a circle.
    for (const WORD command : { WORD(10328), WORD(10323) }) {
        SCOPED_TRACE(command);
        Drawing d;
        const int circle = d.Circle(0, 0, 5);
        auto* source = dynamic_cast<CDrawEntity*>(d.doc.GetEntity(circle));
        ASSERT_NE(source, nullptr);
        // A colour of its own, set before the run, lets the check below tell a copied attribute
        // from a default one.
        source->SetColor(0x00123456);
        d.Select(circle);
        const int next = d.doc.GetNextEntityID();
        ASSERT_EQ(RunRow(d, command, { { 0, 0, 0 }, { 0, 8, 0 } }), 1);
        ASSERT_EQ(d.doc.GetNextEntityID(), next + 1);
        CEntity* copy = d.doc.GetEntity(next);
        EXPECT_EQ(copy->GetTypeCode(), kCircleArcType);
        EXPECT_EQ(copy->GetOwnerID(), source->GetOwnerID());
        EXPECT_EQ(dynamic_cast<CDrawEntity*>(copy)->GetColor(), COLORREF(0x00123456));
        const std::vector<CPoint3D> p = d.PointsOf(next);
        ASSERT_GE(p.size(), 2u);
        EXPECT_NEAR(p[0].x, 0.0, 1e-9);
        EXPECT_NEAR(std::hypot(p[1].x - p[0].x, p[1].y - p[0].y), 8.0, 1e-9);
    }
}

// An ellipse of semi-axes 10 and 5, P on the first axis 12 from the centre:
// semi-axes 12 and 7 about the same centre.
TEST(ParallelEllipse, GrowsBothAxesByTheOffset)
{
    Drawing d;
    // The centre, the end of the first axis and the end of the second. The click at 12 lies 2
    // outside the first axis, so the second grows from 5 to 7.
    std::vector<CPoint3D> axes { { 0, 0, 0 }, { 10, 0, 0 }, { 0, -5, 0 } };
    const int ellipse = d.doc.GetNextEntityID();
    ASSERT_EQ(CKrdCmdSave(&d.doc).SaveEllipse(10200, axes, 3), 1);
    d.Select(ellipse);
    const int next = d.doc.GetNextEntityID();
    ASSERT_EQ(RunRow(d, 10328, { { 0, 0, 0 }, { 12, 0, 0 } }), 1);
    const std::vector<CPoint3D> p = d.PointsOf(next);
    // Indices up to 6 are read below: point 0 is the centre, and points 5 and 6 are the ends of
    // the two axes.
    ASSERT_GE(p.size(), 7u);
    EXPECT_NEAR(std::hypot(p[5].x - p[0].x, p[5].y - p[0].y), 12.0, 1e-6);
    EXPECT_NEAR(std::hypot(p[6].x - p[0].x, p[6].y - p[0].y), 7.0, 1e-6);
    EXPECT_NEAR(p[0].x, 0.0, 1e-9);
    EXPECT_NEAR(p[0].y, 0.0, 1e-9);
    // At the centre the offset takes the whole second axis: nothing made.
    d.Select(ellipse);
    // Noted afresh, since the successful run above has used up ids.
    const int after = d.doc.GetNextEntityID();
    EXPECT_EQ(RunRow(d, 10328, { { 0, 0, 0 }, { 0, 0, 0 } }), 0);
    EXPECT_EQ(d.doc.GetNextEntityID(), after);
}

// A polyline's parallel: the offset lines of its segments meeting in mitres
// (the mitred offset of (0, 0) (10, 0) (10, 10) (20, 10) by 2 on its left).
TEST(ParallelPolyline, IsTheMitredOffset)
{
    Drawing d;
    d.Select(d.Line({ { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 20, 10, 0 } }));
    const int next = d.doc.GetNextEntityID();
    ASSERT_EQ(RunRow(d, 10328, { { 0, 0, 0 }, { 5, 2, 0 } }), 1);
    // The click is 2 above the first segment. The upright segment moves from x = 10 to 8 and the
    // last one from y = 10 to 12, so the corners meet at (8, 2) and (8, 12); the free ends move
    // straight up.
    ExpectPoints(d.PointsOf(next), { { 0, 2, 0 }, { 8, 2, 0 }, { 8, 12, 0 }, { 20, 12, 0 } });
}

// Runs a Python program with /usr/bin/python3 and returns what it prints;
// nothing when Shapely is not there.
std::optional<std::string> RunPython(const std::string& program)
{
    char path[] = "/tmp/tessaly_parallel_XXXXXX.py";
    // The 3 is the length of the ".py" ending, which mkstemps leaves alone while it fills in the
    // X's before it.
    const int fd = mkstemps(path, 3);
    if (fd < 0)
        return std::nullopt;
    // Only the name is needed from here on; the file is opened again by its path to be written.
    close(fd);
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before Python reads it. The opening lines import Shapely as `g`, the name the
    // given program has to use, or print the word tested for below and stop.
    std::ofstream(path) << "try:\n    import shapely.geometry as g\nexcept ImportError:\n"
                           "    print('missing')\n    raise SystemExit\n"
                        << program;
    const std::string command = std::string("/usr/bin/python3 ") + path + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    if (pipe) {
        char chunk[4096];
        std::size_t got = 0;
        // Reads until the output ends, whatever its length. pclose then waits for Python to
        // finish, so the script is removed only after its use.
        while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
            out.append(chunk, got);
        pclose(pipe);
    }
    std::remove(path);
    // Empty output is treated like a missing Shapely; it is what remains when Python cannot start,
    // since error messages are discarded.
    if (out.empty() || out.rfind("missing", 0) == 0)
        return std::nullopt;
    return out;
}

// The outside check: Shapely's mitred offset of a polyline that turns both
// ways lies within 1e-6 (Hausdorff) of the parallel. Skipped where Shapely
// is not installed.
TEST(ParallelPolyline, AgreesWithShapelysMitredOffset)
{
    // The bends go left, right, left and right, so mitres on both the inner and the outer side of
    // a corner are compared.
    const std::vector<CPoint3D> source { { 0, 0, 0 }, { 10, 0, 0 }, { 13, 6, 0 }, { 20, 4, 0 },
        { 26, 9, 0 }, { 32, 9, 0 } };
    Drawing d;
    d.Select(d.Line(source));
    const int next = d.doc.GetNextEntityID();
    // The click is 1 above the first segment, which runs to the right: a distance of 1 on the
    // left, the same offset the Python program asks for.
    ASSERT_EQ(RunRow(d, 10328, { { 0, 0, 0 }, { 5, 1, 0 } }), 1);
    const std::vector<CPoint3D> offset = d.PointsOf(next);
    // A LineString needs at least two points.
    ASSERT_GE(offset.size(), 2u);
    std::ostringstream program;
    // Seventeen digits carry a double through text without loss. The default of six would bring in
    // errors larger than the 1e-6 allowed below.
    program.precision(17);
    auto list = [&](const std::vector<CPoint3D>& points) {
        program << "[";
        for (const CPoint3D& p : points)
            program << "(" << p.x << ", " << p.y << "), ";
        program << "]";
    };
    program << "a = g.LineString(";
    list(source);
    program << ")\nb = g.LineString(";
    list(offset);
    // Join style 2 is the mitre, and the limit of 10 keeps the corners here from being cut off.
    // Shapely versions without offset_curve raise AttributeError and get the older call, where the
    // side is named instead of given by the sign.
    program << ")\ntry:\n    o = a.offset_curve(1.0, join_style=2, mitre_limit=10.0)\n"
               "except AttributeError:\n    o = a.parallel_offset(1.0, 'left', join_style=2, "
               "mitre_limit=10.0)\nprint(o.hausdorff_distance(b))\n";
    const std::optional<std::string> out = RunPython(program.str());
    if (!out)
        GTEST_SKIP() << "Shapely is not installed for /usr/bin/python3";
    EXPECT_LT(std::stod(*out), 1e-6);
}

// Refusals leave the drawing as it was: nothing listed, an entity on a
// locked layer (the hit test finds no segment), a position on the line.
TEST(ParallelRefusal, MakesNothing)
{
    {
        Drawing d;
        // The line is drawn but not selected, so the command has nothing to work on.
        d.Line({ { 0, 0, 0 }, { 10, 0, 0 } });
        const int next = d.doc.GetNextEntityID();
        EXPECT_EQ(RunRow(d, 10328, { { 0, 0, 0 }, { 5, 3, 0 } }), 0);
        EXPECT_EQ(d.doc.GetNextEntityID(), next);
    }
    {
        Drawing d;
        const int line = d.Line({ { 0, 0, 0 }, { 10, 0, 0 } });
        d.doc.GetEntity(line)->SetLayer(7);
        d.doc.SetLayerFlags(7, 2); // visible, not editable
        d.Select(line);
        const int next = d.doc.GetNextEntityID();
        EXPECT_EQ(RunRow(d, 10328, { { 0, 0, 0 }, { 5, 3, 0 } }), 0);
        EXPECT_EQ(d.doc.GetNextEntityID(), next);
    }
    {
        Drawing d;
        d.Select(d.Line({ { 0, 0, 0 }, { 10, 0, 0 } }));
        const int next = d.doc.GetNextEntityID();
        // The click lies on the line, which leaves an offset of 0 and no side to choose.
        EXPECT_EQ(RunRow(d, 10328, { { 0, 0, 0 }, { 5, 0, 0 } }), 0);
        EXPECT_EQ(d.doc.GetNextEntityID(), next);
    }
}

// The band's worker adds nothing to the drawing.
TEST(ParallelPreview, LeavesTheDrawingAsItWas)
{
    Drawing d;
    d.Select(d.Line({ { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 } }));
    const int next = d.doc.GetNextEntityID();
    // Building the drawing may already have marked it as modified, so the flag is compared with
    // its value here and not with FALSE.
    const BOOL modified = d.doc.IsModified();
    std::vector<CPoint3D> points { { 0, 0, 0 }, { 5, 2, 0 } };
    // Both are passed by address; `type` comes back as the kind of figure the points describe.
    int count = 2, type = 0;
    EXPECT_EQ(
        CKrdCmdSave(&d.doc).ComputeParallel(nullptr, &d.view, &type, points, &count, FALSE, TRUE),
        1);
    EXPECT_EQ(type, kLineType);
    EXPECT_EQ(d.doc.GetNextEntityID(), next);
    EXPECT_EQ(d.doc.IsModified(), modified);
}

// Tick marks.
struct TickSettings {
    // The defaults put ten sections on a line, which makes 11 marks, all of them large because one
    // division adds none between.
    int sections = 10;
    int divisions = 1;
    // 0 spaces the marks by the number of sections, 1 by `distance`.
    int byDistance = 0;
    double distance = 48.0;
};

void Apply(Drawing& d, const TickSettings& s)
{
    d.app.SetTickmarkCount(s.sections);
    d.app.SetTickmarkDivisions(s.divisions);
    d.app.SetTickmarkType(s.byDistance);
    d.app.SetTickmarkDistance(s.distance);
    // The sizes are whole lengths: a mark across the line reaches 8 to either side when large and
    // 4 when small.
    d.app.SetLargeTickmarkSize(16.0);
    d.app.SetSmallTickmarkSize(8.0);
}

// The marks made since `first`: each as its points.
std::vector<std::vector<CPoint3D>> MarksSince(const Drawing& d, int first)
{
    // Each id since `first` counts as a mark, so the size of the result also shows whether
    // anything else was made. An id without an entity would appear as an empty list.
    std::vector<std::vector<CPoint3D>> marks;
    for (int id = first; id < d.doc.GetNextEntityID(); ++id)
        marks.push_back(d.PointsOf(id));
    return marks;
}

// The mark must have at least one point. For a mark of three points this is the full length across
// the line, not the half up to the middle.
double Length(const std::vector<CPoint3D>& mark)
{
    return std::hypot(mark.back().x - mark.front().x, mark.back().y - mark.front().y);
}

TEST(Tickmarks, SectionModeOnAStraightLine)
{
    for (const int divisions : { 1, 5 }) {
        SCOPED_TRACE(divisions);
        Drawing d;
        Apply(d, { 10, divisions, 0, 48.0 });
        d.Line({ { 0, 0, 0 }, { 100, 0, 0 } });
        const int first = d.doc.GetNextEntityID();
        ASSERT_EQ(RunRow(d, 10393, { { 50, 0, 0 } }), 1);
        const auto marks = MarksSince(d, first);
        // A line of 100 in 10 sections: with 5 divisions the marks stand 2 apart and there are 51
        // of them, the one at the end included.
        const double spacing = 10.0 / divisions;
        ASSERT_EQ(marks.size(), std::size_t(10 * divisions + 1));
        for (std::size_t i = 0; i < marks.size(); ++i) {
            // Without a location point the mark crosses the line: end, point on the line, other
            // end.
            ASSERT_EQ(marks[i].size(), 3u);
            EXPECT_NEAR(marks[i][1].x, spacing * double(i), 1e-9) << i;
            EXPECT_NEAR(marks[i][1].y, 0.0, 1e-9);
            // The marks on section borders are large: with 5 divisions those at index 0, 5, 10 and
            // so on, at x = 0, 10, 20.
            const double expected = i % std::size_t(divisions) == 0 ? 16.0 : 8.0;
            EXPECT_NEAR(Length(marks[i]), expected, 1e-9) << i;
            EXPECT_NEAR(marks[i][0].x, marks[i][2].x, 1e-9);
        }
    }
}

TEST(Tickmarks, DistanceModeEndMarkOnlyWhenMoreThanHalfASpacingIsLeft)
{
    struct Case {
        double length;
        std::vector<double> at;
    };
    // Half the spacing is 24. After the mark at 96 a line of 100 has 4 left and one of 120 exactly
    // 24, neither enough for an end mark; 121 leaves 25 and gets one.
    for (const Case& c : { Case { 100, { 0, 48, 96 } }, Case { 120, { 0, 48, 96 } },
             Case { 121, { 0, 48, 96, 121 } } }) {
        SCOPED_TRACE(c.length);
        Drawing d;
        Apply(d, { 10, 1, 1, 48.0 });
        d.Line({ { 0, 0, 0 }, { c.length, 0, 0 } });
        const int first = d.doc.GetNextEntityID();
        ASSERT_EQ(RunRow(d, 10393, { { 20, 0, 0 } }), 1);
        const auto marks = MarksSince(d, first);
        ASSERT_EQ(marks.size(), c.at.size());
        for (std::size_t i = 0; i < marks.size(); ++i)
            EXPECT_NEAR(marks[i][1].x, c.at[i], 1e-9);
    }
}

TEST(Tickmarks, TheLocationPointChoosesTheSide)
{
    struct Case {
        CPoint3D location;
        double sign;
    };
    // (15, 3) lies beyond the end: mirrored through it, it is still above.
    for (const Case& c :
        { Case { { 50, 5, 0 }, 1.0 }, Case { { 50, -5, 0 }, -1.0 }, Case { { 115, 3, 0 }, 1.0 } }) {
        SCOPED_TRACE(c.location.x);
        Drawing d;
        Apply(d, {});
        d.Line({ { 0, 0, 0 }, { 100, 0, 0 } });
        const int first = d.doc.GetNextEntityID();
        ASSERT_EQ(RunRow(d, 10393, { { 50, 0, 0 }, c.location }), 1);
        const auto marks = MarksSince(d, first);
        ASSERT_EQ(marks.size(), 11u);
        for (const auto& mark : marks) {
            // With a side chosen the mark has two points and starts on the line. Its full 16 lies
            // on that side, where a crossing mark has 8 on each.
            ASSERT_EQ(mark.size(), 2u);
            EXPECT_NEAR(mark[0].y, 0.0, 1e-9);
            EXPECT_NEAR(mark[1].y, 16.0 * c.sign, 1e-9);
        }
    }
}

TEST(Tickmarks, CircleAndArcMarksAreRadial)
{
    {
        Drawing d;
        Apply(d, { 4, 3, 0, 48.0 });
        d.Circle(0, 0, 5);
        const int first = d.doc.GetNextEntityID();
        ASSERT_EQ(RunRow(d, 10393, { { 0, 5, 0 } }), 1);
        const auto marks = MarksSince(d, first);
        // 4 sections of 3 divisions give 12 marks and not 13, since on a closed circle the end
        // falls on the first mark.
        ASSERT_EQ(marks.size(), 12u);
        // The first in the pick's direction, large every third.
        EXPECT_NEAR(marks[0][0].x, 0.0, 1e-9);
        EXPECT_GT(marks[0][0].y, 0.0);
        for (std::size_t i = 0; i < marks.size(); ++i) {
            // Along the radius: the mark's direction crosses its base's at 0.
            const CPoint3D& a = marks[i][0];
            const CPoint3D& b = marks[i][1];
            // The cross product of the base's position and the mark's direction; it is 0 exactly
            // when the two are parallel.
            EXPECT_NEAR(a.x * (b.y - a.y) - a.y * (b.x - a.x), 0.0, 1e-9);
            EXPECT_NEAR(Length(marks[i]), i % 3 == 0 ? 16.0 : 8.0, 1e-9);
        }
    }
    {
        Drawing d;
        Apply(d, { 4, 3, 0, 48.0 });
        d.Arc(0, 0, 5, 0, 90);
        const int first = d.doc.GetNextEntityID();
        ASSERT_EQ(RunRow(d, 10393, { { 5, 0, 0 } }), 1);
        // The same settings on an open arc give one mark more, because both ends have their own.
        EXPECT_EQ(MarksSince(d, first).size(), 13u);
    }
}

// Section or Divisions below 1, a spacing not above 0: refused, nothing made
// (the ribbon lets 0 divisions through).
TEST(Tickmarks, RefuseSettingsOutsideTheirLimits)
{
    // In turn: no divisions, no sections, a spacing of 0 and a negative spacing. Each set spoils
    // one value and leaves the others usable.
    for (const TickSettings s : { TickSettings { 10, 0, 0, 48.0 }, TickSettings { 0, 1, 0, 48.0 },
             TickSettings { 10, 1, 1, 0.0 }, TickSettings { 10, 1, 1, -5.0 } }) {
        // Labels the case in messages: 10 for no divisions, 1000 for no sections, and 1010 for
        // both spacing cases.
        SCOPED_TRACE(s.divisions * 1000 + s.sections);
        Drawing d;
        Apply(d, s);
        d.Line({ { 0, 0, 0 }, { 100, 0, 0 } });
        const int next = d.doc.GetNextEntityID();
        EXPECT_EQ(RunRow(d, 10393, { { 50, 0, 0 } }), 0);
        EXPECT_EQ(d.doc.GetNextEntityID(), next);
    }
}

} // namespace
