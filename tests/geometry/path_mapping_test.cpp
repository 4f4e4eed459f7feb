// Paths: the length table, box-relative coordinates, points mapped along a
// path and across it, and the mitred offset of closed outlines. Shapely
// (python3-shapely for /usr/bin/python3) gives the reference for the plain
// mapping (LineString.interpolate) and for the offsets (a mitred buffer).
#include "geometry/path_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// In drawing units; tight enough to tell a snapped end point from one merely close to it.
constexpr double kTolerance = 1e-9;

// A buffer holding the points from 0 on and their table after them.
std::vector<CPoint3D> PathBuffer(const std::vector<CPoint3D>& points, int lengthMode = 0)
{
    // For n points the path takes entries 0 to n - 1 and the table n to 2n - 1.
    std::vector<CPoint3D> buffer = points;
    buffer.resize(2 * points.size());
    // A helper that returns a value cannot use the ASSERT macros, so a failure is recorded here
    // and the test goes on.
    EXPECT_EQ(FillPathLengthTable(buffer, 0, int(points.size()), lengthMode), 1);
    return buffer;
}

// The starting values match no expected outcome: -1 is neither return value, and a NaN left in
// place fails the near comparisons.
struct Mapped {
    int result = -1;
    double x = std::nan("");
    double y = std::nan("");
};

// Builds the path and its table in one buffer, then passes the point count, the start of the path
// and the start of the table, in that order.
Mapped Map(const std::vector<CPoint3D>& points, double u, double v, int mode)
{
    const std::vector<CPoint3D> buffer = PathBuffer(points);
    const int n = int(points.size());
    Mapped m;
    m.result = MapPointAlongPath(n, 0, n, buffer, u, v, &m.x, &m.y, mode);
    return m;
}

// Runs a Python program with /usr/bin/python3 and returns what it prints;
// nothing when Shapely is not there.
std::optional<std::string> RunPython(const std::string& program)
{
    // mkstemps replaces the six X characters in place, so this must be a writable array; the 3
    // passed below is the length of the ".py" suffix it has to keep.
    char path[] = "/tmp/tessaly_shapely_XXXXXX.py";
    const int fd = mkstemps(path, 3);
    if (fd < 0)
        return std::nullopt;
    // Only the unique name is needed; the file is reopened by name as a stream.
    close(fd);
    // The temporary stream is destroyed at the end of this statement, which writes the program out
    // before Python is started on it.
    std::ofstream(path) << "try:\n    import shapely.geometry as g\nexcept ImportError:\n"
                           "    print('missing')\n    raise SystemExit\n"
                        << program;
    // Error output is dropped, so a run without an interpreter shows up simply as empty output.
    const std::string command = std::string("/usr/bin/python3 ") + path + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    if (pipe) {
        char chunk[4096];
        std::size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
            out.append(chunk, got);
        pclose(pipe);
    }
    // Reached whether or not the pipe opened, so the temporary file does not stay behind.
    std::remove(path);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test for the word the program prints when the import fails.
    if (out.empty() || out.rfind("missing", 0) == 0)
        return std::nullopt;
    return out;
}

std::string PythonPoints(const std::vector<CPoint3D>& points)
{
    std::ostringstream text;
    // Seventeen significant digits carry a double through text unchanged, so Python works on the
    // same coordinates as the C++ code.
    text.precision(17);
    // The separator left after the last point is harmless, since Python accepts a trailing comma
    // in a list.
    text << "[";
    for (const CPoint3D& p : points)
        text << "(" << p.x << ", " << p.y << "), ";
    text << "]";
    return text.str();
}

// Reading stops at the first word that is not a number, so callers check how many values came back
// before they index them.
std::vector<double> Numbers(const std::string& text)
{
    std::istringstream in(text);
    return { std::istream_iterator<double>(in), std::istream_iterator<double>() };
}

} // namespace

TEST(PathLengthTable, HoldsCumulativeAndSegmentLengthsInEitherMode)
{
    // Two 3-4-5 steps with a repeated point between them: plane lengths 5, 0, 5 and lengths along
    // x 3, 0, 3.
    const std::vector<CPoint3D> points { { 0, 0, 0 }, { 3, 4, 0 }, { 3, 4, 0 }, { 6, 8, 0 } };
    const struct {
        int mode;
        double cumulative[4];
        double segment[4];
    } cases[] = {
        { kPlaneLengths, { 0, 5, 5, 10 }, { 0, 5, 0, 5 } },
        { kLengthsAlongX, { 0, 3, 3, 6 }, { 0, 3, 0, 3 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Nine entries hold one spare, four points and four table entries. The sevens make a write
        // outside the table's x and y visible.
        std::vector<CPoint3D> buffer(9, CPoint3D(7, 7, 7));
        std::copy(points.begin(), points.end(), buffer.begin() + 1);
        ASSERT_EQ(FillPathLengthTable(buffer, 1, 4, c.mode), 1);
        for (int k = 0; k < 4; ++k) {
            // Table entry k holds the length from the start up to point k in x, and the length of
            // the segment ending at point k in y, which is 0 for the first.
            EXPECT_DOUBLE_EQ(buffer[std::size_t(5 + k)].x, c.cumulative[k]) << k;
            EXPECT_DOUBLE_EQ(buffer[std::size_t(5 + k)].y, c.segment[k]) << k;
            // Only x and y of the table are written.
            EXPECT_EQ(buffer[std::size_t(5 + k)].z, 7.0);
        }
        EXPECT_EQ(buffer[0].x, 7.0);
    }
    // A buffer one entry short of path and table is left alone.
    std::vector<CPoint3D> shortBuffer(7, CPoint3D(7, 7, 7));
    // Four points and their table need eight entries and there are seven; the call must return 0
    // before writing anything.
    EXPECT_EQ(FillPathLengthTable(shortBuffer, 0, 4, kPlaneLengths), 0);
    EXPECT_EQ(shortBuffer[4].x, 7.0);
    // A negative start is refused as well, though the count itself would fit.
    EXPECT_EQ(FillPathLengthTable(shortBuffer, -1, 2, kPlaneLengths), 0);
}

namespace {

// The point x, y is measured from the corner x0, y0 of the box that reaches to x1, y1; u and v are
// the expected results.
struct BoxCase {
    const char* name;
    double x, y, x0, y0, x1, y1;
    int mode;
    double u, v;
};

void PrintTo(const BoxCase& c, std::ostream* os)
{
    *os << c.name;
}

class BoxRelative : public ::testing::TestWithParam<BoxCase> { };

TEST_P(BoxRelative, GivesDistancesOrFractions)
{
    const BoxCase& c = GetParam();
    // Starting from NaN makes an output that was left unset fail the comparison.
    double u = std::nan("");
    double v = std::nan("");
    BoxRelativeCoords(c.x, c.y, c.x0, c.y0, c.x1, c.y1, &u, &v, c.mode);
    EXPECT_DOUBLE_EQ(u, c.u);
    EXPECT_DOUBLE_EQ(v, c.v);
}

// For the point (15, 30) in the box from (10, 20) to (30, 60), the fractions are 5 / 20 and 10 /
// 40, both 0.25. In the mode with an offset, v is instead the rise over the run in drawing units,
// 10 / 5 = 2. A box without width or height, or a run of 0, gives 0 rather than a division by
// zero.
const BoxCase kBoxCases[] = {
    { "distances", 13, 27, 10, 20, 30, 60, kMapByLength, 3, 7 },
    { "fractions", 15, 30, 10, 20, 30, 60, kMapByFraction, 0.25, 0.25 },
    { "zero_width_box", 15, 30, 10, 20, 10, 60, kMapByFraction, 0, 0.25 },
    { "zero_height_box", 15, 30, 10, 20, 30, 20, kMapByFraction, 0.25, 0 },
    { "rise_over_run", 15, 30, 10, 20, 30, 60, kMapByFractionWithOffset, 0.25, 2 },
    { "rise_over_no_run", 10, 30, 10, 20, 30, 60, kMapByFractionWithOffset, 0, 0 },
};

// The names go to GoogleTest unchanged, so the ones in the table must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BoxRelative, ::testing::ValuesIn(kBoxCases),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

struct MapCase {
    const char* name;
    std::vector<CPoint3D> path;
    double u, v;
    int mode;
    // In the table 0 stands only for a length past the end. A length before the start and a
    // fraction of 1.5 are extrapolated too, yet give 1.
    int result;
    double x, y;
};

void PrintTo(const MapCase& c, std::ostream* os)
{
    *os << c.name;
}

class MapAlongPath : public ::testing::TestWithParam<MapCase> { };

TEST_P(MapAlongPath, GivesThePointAndWhetherItLiesOnThePath)
{
    const MapCase& c = GetParam();
    const Mapped m = Map(c.path, c.u, c.v, c.mode);
    EXPECT_EQ(m.result, c.result);
    EXPECT_NEAR(m.x, c.x, kTolerance);
    EXPECT_NEAR(m.y, c.y, kTolerance);
}

// Two sides of 10 with a left turn between them, 20 long in all, so the side a point falls on and
// the direction of its offset both show in the result.
const std::vector<CPoint3D> kBend { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 } };
const std::vector<CPoint3D> kStraight { { 0, 0, 0 }, { 10, 0, 0 } };
// Three copies of one point: the path has no length, so neither a fraction nor a direction can be
// worked out from it.
const std::vector<CPoint3D> kOnePoint { { 4, 5, 0 }, { 4, 5, 0 }, { 4, 5, 0 } };
// Repeats at the start, in the middle and at the end, where the zero-length segments give no
// direction and a neighbour with a length must supply it.
const std::vector<CPoint3D> kRepeats { { 0, 0, 0 }, { 0, 0, 0 }, { 10, 0, 0 }, { 10, 0, 0 },
    { 20, 0, 0 }, { 20, 0, 0 } };

// A positive v moves to the left of travel. Length 15 on the bend is (10, 5) going up, so v = 2
// gives (8, 5). By fraction with offset, u = 0.25 is 5 along and v = 0.5 is half of a 10-unit
// side, giving (5, 5). The values 5e-7 and 1 - 1e-7 must snap to the ends: 1e-7 of 20 is 2e-6,
// well outside the tolerance.
const MapCase kMapCases[] = {
    { "length_on_first_side_moved_left", kBend, 5, 2, kMapByLength, 1, 5, 2 },
    { "length_on_second_side_moved_left", kBend, 15, 2, kMapByLength, 1, 8, 5 },
    { "length_at_a_corner", kBend, 10, 0, kMapByLength, 1, 10, 0 },
    { "ten_past_the_end_of_a_straight_path", kStraight, 20, 0, kMapByLength, 0, 20, 0 },
    { "past_the_end_moved_left", kBend, 25, 3, kMapByLength, 0, 7, 15 },
    { "fraction_exactly_one_is_the_last_point", kBend, 1 - 1e-7, 0.5, kMapByFractionWithOffset, 1,
        10, 10 },
    { "fraction_with_offset_of_the_last_side", kBend, 0.25, 0.5, kMapByFractionWithOffset, 1, 5,
        5 },
    { "plain_fraction_ignores_the_offset", kBend, 0.75, 0.5, kMapByFraction, 1, 10, 5 },
    { "plain_fraction_past_the_end_extrapolates", kStraight, 1.5, 0, kMapByFraction, 1, 15, 0 },
    { "zero_is_the_first_point", kBend, 5e-7, 0, kMapByLength, 1, 0, 0 },
    { "the_first_point_moved_left", kBend, 0, 3, kMapByLength, 1, 0, 3 },
    { "the_first_point_moved_left_of_the_first_side_with_a_length", kRepeats, 0, 2, kMapByLength, 1,
        0, 2 },
    { "fraction_zero_moved_by_a_share_of_the_last_side", kBend, 0, 0.5, kMapByFractionWithOffset, 1,
        0, 5 },
    { "no_length_by_fraction", kOnePoint, 0.5, 0.5, kMapByFraction, 1, 4, 5 },
    { "no_length_by_fraction_with_offset", kOnePoint, 0.3, 0.5, kMapByFractionWithOffset, 1, 4, 5 },
    { "no_length_by_length_at_zero", kOnePoint, 0, 2, kMapByLength, 1, 4, 5 },
    { "no_length_past_its_end_goes_along_x", kOnePoint, 3, 2, kMapByLength, 0, 7, 5 },
    { "over_repeated_points", kRepeats, 15, 1, kMapByLength, 1, 15, 1 },
    { "at_a_repeated_point", kRepeats, 10, 1, kMapByLength, 1, 10, 1 },
    { "past_trailing_repeats", kRepeats, 25, 1, kMapByLength, 0, 25, 1 },
    { "before_leading_repeats", kRepeats, -5, 1, kMapByLength, 1, -5, 1 },
    { "before_the_start", kStraight, -4, 0, kMapByLength, 1, -4, 0 },
};

INSTANTIATE_TEST_SUITE_P(Cases, MapAlongPath, ::testing::ValuesIn(kMapCases),
    [](const ::testing::TestParamInfo<MapCase>& info) { return std::string(info.param.name); });

} // namespace

TEST(MapAlongPathBuffer, ReadsPathAndTableWhereTheyLieAndRefusesABufferTooShort)
{
    // Two unused entries, then the path, a gap, and the table.
    std::vector<CPoint3D> table = PathBuffer(kBend);
    std::vector<CPoint3D> buffer(2, CPoint3D(99, 99, 0));
    buffer.insert(buffer.end(), kBend.begin(), kBend.end());
    buffer.push_back(CPoint3D(99, 99, 0));
    // Only the second half of the helper's buffer is copied, which puts the table at entries 6 to
    // 8, the last of the nine.
    buffer.insert(buffer.end(), table.begin() + 3, table.end());
    double x = 0.0;
    double y = 0.0;
    EXPECT_EQ(MapPointAlongPath(3, 2, 6, buffer, 15, 0, &x, &y, kMapByLength), 1);
    EXPECT_DOUBLE_EQ(x, 10);
    EXPECT_DOUBLE_EQ(y, 5);

    // Known values are set first, so the checks at the end show that refused calls leave the
    // outputs alone.
    x = y = -1.0;
    // A table starting at 7 would need entry 9, one past the end. The next two calls try a count
    // of zero and a negative path start.
    EXPECT_EQ(MapPointAlongPath(3, 2, 7, buffer, 15, 0, &x, &y, kMapByLength), 0);
    EXPECT_EQ(MapPointAlongPath(0, 0, 0, buffer, 15, 0, &x, &y, kMapByLength), 0);
    EXPECT_EQ(MapPointAlongPath(3, -1, 6, buffer, 15, 0, &x, &y, kMapByLength), 0);
    EXPECT_EQ(x, -1.0);
    EXPECT_EQ(y, -1.0);
}

// Without an offset, a distance along the path in drawing units gives the
// point Shapely's LineString.interpolate gives, repeated points and all.
TEST(MapAlongPathShapely, ByLengthWithoutOffsetIsInterpolate)
{
    const std::vector<CPoint3D> path { { 0, 0, 0 }, { 3, 4, 0 }, { 3, 4, 0 }, { 10, 4, 0 },
        { 12.5, -1.25, 0 }, { 12.5, -1.25, 0 }, { 12.5, -1.25, 0 }, { 2, -7, 0 }, { -6, 3.5, 0 } };
    const std::vector<CPoint3D> buffer = PathBuffer(path);
    // The last table entry's x is the cumulative length at the last point, which is the whole
    // length of the path.
    const double total = buffer.back().x;
    std::vector<double> distances;
    for (int k = 0; k <= 40; ++k)
        distances.push_back(total * k / 40.0);
    // Adds two exact corners, 5 at the repeated point (3, 4) and 12 at (10, 4), and a distance
    // just inside each end.
    distances.insert(distances.end(), { 5.0, 12.0, 1e-3, total - 1e-3 });

    std::ostringstream program;
    program.precision(17);
    program << "line = g.LineString(" << PythonPoints(path) << ")\nfor d in [";
    for (double d : distances)
        program << d << ", ";
    // repr prints enough digits to read the same double back, so the text adds no error to the
    // comparison.
    program << "]:\n    p = line.interpolate(d)\n    print(repr(p.x), repr(p.y))\n";
    const std::optional<std::string> out = RunPython(program.str());
    if (!out)
        GTEST_SKIP() << "Shapely for /usr/bin/python3 is missing";
    const std::vector<double> expected = Numbers(*out);
    // Two numbers per distance; a shorter reply must stop the test before the loop indexes past
    // it.
    ASSERT_EQ(expected.size(), 2 * distances.size());
    const int n = int(path.size());
    for (std::size_t k = 0; k < distances.size(); ++k) {
        double x = 0.0;
        double y = 0.0;
        EXPECT_EQ(MapPointAlongPath(n, 0, n, buffer, distances[k], 0.0, &x, &y, kMapByLength), 1);
        EXPECT_NEAR(x, expected[2 * k], 1e-9) << "at " << distances[k];
        EXPECT_NEAR(y, expected[2 * k + 1], 1e-9) << "at " << distances[k];
    }
}

namespace {

struct OutlineCase {
    const char* name;
    std::vector<CPoint3D> outline;
    // Positive moves to the right of the direction of travel, which grows a counter-clockwise
    // outline and shrinks a clockwise one. Shapely's buffer grows for a positive distance in
    // either direction, so the two signs differ for the clockwise square.
    double distance;
    double buffer; // the Shapely buffer distance that gives the same ring
};

void PrintTo(const OutlineCase& c, std::ostream* os)
{
    *os << c.name;
}

class OffsetOutlineShapely : public ::testing::TestWithParam<OutlineCase> { };

// The offset ring has the corners of Shapely's mitred buffer of the outline,
// each once (the closing point repeats the first).
TEST_P(OffsetOutlineShapely, IsTheMitredBuffer)
{
    const OutlineCase& c = GetParam();
    std::vector<CPoint3D> out;
    int count = -1;
    OffsetClosedOutline(out, &count, c.outline, c.distance);
    // One output point for each input point, the closing one included, so indexes still correspond
    // between the two lists.
    ASSERT_EQ(count, int(c.outline.size()));
    ASSERT_EQ(out.size(), c.outline.size());
    EXPECT_NEAR(out.front().x, out.back().x, kTolerance);
    EXPECT_NEAR(out.front().y, out.back().y, kTolerance);

    std::ostringstream program;
    program.precision(17);
    // Join style 2 is the mitred one, and [:-1] leaves out the closing point that Shapely repeats.
    program << "ring = g.Polygon(" << PythonPoints(c.outline) << ").buffer(" << c.buffer
            << ", join_style=2).exterior\nfor x, y in list(ring.coords)[:-1]:\n"
               "    print(repr(x), repr(y))\n";
    const std::optional<std::string> printed = RunPython(program.str());
    if (!printed)
        GTEST_SKIP() << "Shapely for /usr/bin/python3 is missing";
    const std::vector<double> corners = Numbers(*printed);
    ASSERT_EQ(corners.size() % 2, 0u);
    // Corners are matched by position and not by index, because Shapely's ring may start at
    // another corner or run the other way round.
    const auto near = [](double x, double y, const CPoint3D& p) {
        return std::fabs(p.x - x) < 1e-9 && std::fabs(p.y - y) < 1e-9;
    };
    // Every corner of the buffer is one of the offset points, and every
    // offset point that is not on a straight run is a corner of the buffer.
    for (std::size_t k = 0; k < corners.size(); k += 2) {
        bool found = false;
        for (const CPoint3D& p : out)
            found = found || near(corners[k], corners[k + 1], p);
        EXPECT_TRUE(found) << "buffer corner " << corners[k] << ", " << corners[k + 1];
    }
    // Counts matches from the side of the offset points, leaving out the closing one. Each corner
    // was found above, so an equal total means none was matched twice: the square has 4 corners
    // and 4 matches from its 5 points.
    std::size_t distinct = 0;
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
        for (std::size_t k = 0; k < corners.size(); k += 2)
            distinct += near(corners[k], corners[k + 1], out[i]) ? 1 : 0;
    }
    EXPECT_EQ(distinct, corners.size() / 2);
}

// With distance 2 the clockwise square's corner (0, 0) moves in to (2, 2), as a buffer of -2 does.
// The L shape adds an inner corner: (5, 5) moves to (6.5, 6.5).
const OutlineCase kOutlineCases[] = {
    { "counter_clockwise_square_grows",
        { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 }, { 0, 0, 0 } }, 2, 2 },
    { "clockwise_square_shrinks",
        { { 0, 0, 0 }, { 0, 10, 0 }, { 10, 10, 0 }, { 10, 0, 0 }, { 0, 0, 0 } }, 2, -2 },
    { "l_shape_grows",
        { { 0, 0, 0 }, { 20, 0, 0 }, { 20, 5, 0 }, { 5, 5, 0 }, { 5, 20, 0 }, { 0, 20, 0 },
            { 0, 0, 0 } },
        1.5, 1.5 },
    { "slanted_quadrilateral_grows",
        { { 0, 0, 0 }, { 12, 3, 0 }, { 9, 11, 0 }, { -2, 7, 0 }, { 0, 0, 0 } }, 0.75, 0.75 },
};

INSTANTIATE_TEST_SUITE_P(Cases, OffsetOutlineShapely, ::testing::ValuesIn(kOutlineCases),
    [](const ::testing::TestParamInfo<OutlineCase>& info) { return std::string(info.param.name); });

} // namespace

TEST(OffsetOutline, CornersOfASquareAndAStraightCornerMovedSquare)
{
    // (10, 5) lies on the right side: a straight corner.
    const std::vector<CPoint3D> square { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 5, 0 }, { 10, 10, 0 },
        { 0, 10, 0 }, { 0, 0, 0 } };
    // The z of 42 is a marker that must survive, since the offset writes only x and y into
    // existing entries.
    std::vector<CPoint3D> out(6, CPoint3D(0, 0, 42));
    int count = 0;
    OffsetClosedOutline(out, &count, square, 2.0);
    ASSERT_EQ(count, 6);
    // (10, 5) lies between two edges on one line, whose shifted copies have no single crossing, so
    // it moves 2 square to them, to (12, 5). The true corners move by 2 on both axes.
    const CPoint3D expected[] = { { -2, -2, 42 }, { 12, -2, 42 }, { 12, 5, 42 }, { 12, 12, 42 },
        { -2, 12, 42 }, { -2, -2, 42 } };
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(out[std::size_t(i)].x, expected[i].x, kTolerance) << i;
        EXPECT_NEAR(out[std::size_t(i)].y, expected[i].y, kTolerance) << i;
        // Only x and y are written.
        EXPECT_EQ(out[std::size_t(i)].z, 42.0) << i;
    }
}

// An outline of fewer than three points closes no corner: the first point's
// neighbour was read from before the array. It is copied as it is.
TEST(OffsetOutline, FewerThanThreePointsAreCopied)
{
    const std::vector<std::vector<CPoint3D>> outlines {
        {},
        { { 3, 4, 5 } },
        { { 3, 4, 5 }, { 7, 1, 2 } },
    };
    for (const auto& outline : outlines) {
        SCOPED_TRACE(outline.size());
        // Five entries to begin with, so the call has to shrink the list to the outline's size and
        // overwrite the nines. Here z is copied as well.
        std::vector<CPoint3D> out(5, CPoint3D(9, 9, 9));
        int count = -1;
        OffsetClosedOutline(out, &count, outline, 2.0);
        EXPECT_EQ(count, int(outline.size()));
        ASSERT_EQ(out.size(), outline.size());
        for (std::size_t i = 0; i < outline.size(); ++i) {
            EXPECT_EQ(out[i].x, outline[i].x);
            EXPECT_EQ(out[i].y, outline[i].y);
            EXPECT_EQ(out[i].z, outline[i].z);
        }
    }
}

// A repeated point gives its edges no direction: the corner moves square to
// the neighbouring edge, and no point is lost to the degenerate edge.
TEST(OffsetOutline, ARepeatedPointMovesWithItsNeighbouringEdge)
{
    // Points 1 and 2 coincide at (10, 0), which makes the edge between them zero long.
    const std::vector<CPoint3D> square { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 },
        { 0, 10, 0 }, { 0, 0, 0 } };
    std::vector<CPoint3D> out;
    int count = 0;
    OffsetClosedOutline(out, &count, square, 1.0);
    ASSERT_EQ(count, 6);
    for (const CPoint3D& p : out) {
        // Scaling a zero-length edge to unit length would divide 0 by 0 and spread NaN into the
        // corner.
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        // Every point lies on the grown square's outline.
        const bool onSide = std::fabs(p.x + 1) < kTolerance || std::fabs(p.x - 11) < kTolerance
            || std::fabs(p.y + 1) < kTolerance || std::fabs(p.y - 11) < kTolerance;
        // A looser check that also covers the two copies of the repeated point, without fixing
        // where along a grown side each lands.
        EXPECT_TRUE(onSide) << p.x << ", " << p.y;
    }
    // Corners 0 and 3 touch no zero-length edge in the square's unaffected corners at (0, 0) and
    // (10, 10), so their exact mitred positions are known.
    EXPECT_NEAR(out[0].x, -1, kTolerance);
    EXPECT_NEAR(out[0].y, -1, kTolerance);
    EXPECT_NEAR(out[3].x, 11, kTolerance);
    EXPECT_NEAR(out[3].y, 11, kTolerance);
}
