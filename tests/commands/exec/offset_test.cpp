// Contour offset against mitred buffers, and the contour utilities.
#include "../../support/command_app_context.h"

#include "commands/exec/krd_cmd_exec.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Ring = std::vector<CPoint3D>;

// Distance in the XY plane from p to the nearest point of segment a-b. For a (0,0), b (10,0) and p
// (13,4), t is 130 / 100 = 1.3, clamped to 1, so the result is hypot(3, 4) = 5.
double SegmentDistance(const CPoint3D& p, const CPoint3D& a, const CPoint3D& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // This is the squared length, so dividing the dot product by it gives t directly as a fraction
    // of the segment. A segment of zero length takes t = 0 and measures to a.
    const double length = dx * dx + dy * dy;
    double t = length > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The largest distance from a point of one outline (sampled along every
// side) to the other outline.
double DirectedHausdorff(const Ring& from, const Ring& to)
{
    double worst = 0.0;
    for (std::size_t i = 0; i + 1 < from.size(); ++i) {
        // 101 samples a side, with k = 0 and k = 100 falling on the corners themselves.
        for (int k = 0; k <= 100; ++k) {
            const double t = k / 100.0;
            const CPoint3D p(from[i].x + t * (from[i + 1].x - from[i].x),
                from[i].y + t * (from[i + 1].y - from[i].y), 0);
            // If the other outline has no sides this value stays, so a missing outline counts as
            // hugely far away and not as a match.
            double nearest = 1e300;
            for (std::size_t j = 0; j + 1 < to.size(); ++j)
                nearest = std::min(nearest, SegmentDistance(p, to[j], to[j + 1]));
            worst = std::max(worst, nearest);
        }
    }
    return worst;
}

// Both directions are needed. One side of a 10 by 10 square lies entirely on the square, distance
// 0, but the square's opposite side is 10 away from it.
double Hausdorff(const Ring& a, const Ring& b)
{
    return std::max(DirectedHausdorff(a, b), DirectedHausdorff(b, a));
}

struct OffsetCase {
    const char* name;
    Ring contour; // clockwise: the outside lies on the left
    // 1 moves the contour outwards, 0 inwards.
    int outside;
    double distance;
    // Closed by repeating the first point. It is compared by distance, so its direction and
    // starting corner need not match the result's: most of these rings run counter-clockwise, the
    // notch's clockwise.
    Ring expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in place
// of the struct's raw bytes.
void PrintTo(const OffsetCase& c, std::ostream* os)
{
    *os << c.name;
}

// The expected outlines are the exteriors of Shapely's mitred buffers
// (Polygon(contour).buffer(+-distance, join_style=2, mitre_limit=100)).
const Ring kSquare { { 0, 0, 0 }, { 0, 10, 0 }, { 10, 10, 0 }, { 10, 0, 0 }, { 0, 0, 0 } };
// The inner corner at (1,1) moves opposite to the usual sense: 0.25 outwards takes it to
// (1.25,1.25), inwards to (0.75,0.75).
const Ring kL { { 0, 0, 0 }, { 0, 3, 0 }, { 1, 3, 0 }, { 1, 1, 0 }, { 4, 1, 0 }, { 4, 0, 0 },
    { 0, 0, 0 } };

const Ring kRoofWithNotch { { 0, 0, 0 }, { 0, 10, 0 }, { 4.6, 12, 0 }, { 5, 6, 0 }, { 5.4, 12, 0 },
    { 10, 10, 0 }, { 10, 0, 0 }, { 0, 0, 0 } };

const OffsetCase kOffsetCases[] = {
    { "square_outside", kSquare, 1, 1.0,
        { { -1, -1, 0 }, { 11, -1, 0 }, { 11, 11, 0 }, { -1, 11, 0 }, { -1, -1, 0 } } },
    { "square_inside", kSquare, 0, 1.0,
        { { 1, 1, 0 }, { 9, 1, 0 }, { 9, 9, 0 }, { 1, 9, 0 }, { 1, 1, 0 } } },
    { "l_outside", kL, 1, 0.25,
        { { -0.25, -0.25, 0 }, { 4.25, -0.25, 0 }, { 4.25, 1.25, 0 }, { 1.25, 1.25, 0 },
            { 1.25, 3.25, 0 }, { -0.25, 3.25, 0 }, { -0.25, -0.25, 0 } } },
    { "l_inside", kL, 0, 0.25,
        { { 0.25, 0.25, 0 }, { 3.75, 0.25, 0 }, { 3.75, 0.75, 0 }, { 0.75, 0.75, 0 },
            { 0.75, 2.75, 0 }, { 0.25, 2.75, 0 }, { 0.25, 0.25, 0 } } },
    // Points repeated within 1e-5 make no segments of their own.
    { "square_with_repeats",
        { { 0, 0, 0 }, { 0, 10, 0 }, { 0, 10.000001, 0 }, { 10, 10, 0 }, { 10, 10, 0 },
            { 10, 0, 0 }, { 0.000002, 0, 0 }, { 0, 0, 0 } },
        1, 1.0, { { -1, -1, 0 }, { 11, -1, 0 }, { 11, 11, 0 }, { -1, 11, 0 }, { -1, -1, 0 } } },
    // A roof with a notch 0.8 wide at the top, offset by 1: the notch's
    // sides cross on the way out and their loop must go, leaving the wedge
    // where they cross above the notch.
    { "notch_outside", kRoofWithNotch, 1, 1.0,
        { { -1.0, -1.0, 0 }, { -1.0, 10.655646626433, 0 }, { 4.466609121509, 13.032433201002, 0 },
            { 4.496659311846, 13.483186056066, 0 }, { 5.0, 13.264342278607, 0 },
            { 5.503340688154, 13.483186056066, 0 }, { 5.533390878491, 13.032433201002, 0 },
            { 11.0, 10.655646626433, 0 }, { 11.0, -1.0, 0 }, { -1.0, -1.0, 0 } } },
};

// Members are built in the order declared and destroyed in reverse, so app exists for the whole
// life of frame and doc.
class ContourOffsetTest : public ::testing::TestWithParam<OffsetCase> {
protected:
    CommandAppContext app;
    CFrameContext frame;
    CKrdDoc doc;
};

TEST_P(ContourOffsetTest, MatchesTheMitredBuffer)
{
    const OffsetCase& c = GetParam();
    // A copy, so the shared constant case stays as it is whatever the call does to its points.
    Ring points = c.contour;
    int id = -1;
    // Read before the call, so the checks below can tell which entities the offset added.
    const int first = doc.GetNextEntityID();
    ASSERT_EQ(CKrdCmdExec(&doc).OffsetContourSide(
                  points, int(points.size()), &id, c.outside, c.distance, 0),
        1);
    ASSERT_GT(id, 0);
    EXPECT_EQ(doc.GetEntityType(id), kLineType);
    // The loops are gone and what is left closes into one outline.
    EXPECT_EQ(id, first);
    // Exactly one ID was used. A leftover loop stored as an entity of its own would push the next
    // ID further.
    EXPECT_EQ(doc.GetNextEntityID(), first + 1);
    Ring outline(std::size_t(doc.GetEntityPointCount(id)));
    doc.GetEntityPoints(id, 0, int(outline.size()), outline.data());
    // The smallest closed outline is a triangle: three corners and the first one repeated.
    ASSERT_GE(outline.size(), 4u);
    // Exact comparison on purpose: the last point must repeat the first, not just lie near it.
    EXPECT_EQ(outline.front().x, outline.back().x);
    EXPECT_EQ(outline.front().y, outline.back().y);
    EXPECT_LT(Hausdorff(outline, c.expected), 1e-6);
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, ContourOffsetTest, ::testing::ValuesIn(kOffsetCases),
    [](const ::testing::TestParamInfo<OffsetCase>& info) { return std::string(info.param.name); });

TEST(ContourUtilities, OrientationAndSortingAlongASegment)
{
    // Clockwise -1, counter-clockwise 1.
    EXPECT_EQ(CKrdCmdExec::ContourOrientation(kSquare.data(), int(kSquare.size())), -1);
    Ring reversed(kSquare.rbegin(), kSquare.rend());
    EXPECT_EQ(CKrdCmdExec::ContourOrientation(reversed.data(), int(reversed.size())), 1);
    // Points on one line enclose no area, so there is no orientation to report and the result is
    // 0.
    const Ring flat { { 0, 0, 0 }, { 1, 1, 0 }, { 2, 2, 0 } };
    EXPECT_EQ(CKrdCmdExec::ContourOrientation(flat.data(), 3), 0);

    // Sorted in place by distance from the given start (0,0), so x goes from 4, 1, 3, 2 to 1, 2,
    // 3, 4.
    CPoint3D along[] = { { 4, 4, 0 }, { 1, 1, 0 }, { 3, 3, 0 }, { 2, 2, 0 } };
    CKrdCmdExec::SortAlongSegment(CPoint3D(0, 0, 0), along, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(along[i].x, i + 1.0, 1e-12);
}

TEST(ContourUtilities, AContourOfTooFewPointsFails)
{
    CommandAppContext app;
    CKrdDoc doc;
    const int next = doc.GetNextEntityID();
    // In the first case the points lie 1e-6 apart, within the 1e-5 at which repeats are dropped,
    // so no side is left.
    const Ring cases[] = {
        { { 0, 0, 0 }, { 1e-6, 0, 0 }, { 0, 0, 0 } },
        // Two distinct points: a line there and back.
        { { 0, 0, 0 }, { 5, 0, 0 }, { 0, 0, 0 } },
    };
    for (const Ring& contour : cases) {
        Ring points = contour;
        int id = -1;
        EXPECT_EQ(CKrdCmdExec(&doc).OffsetContour(points, int(points.size()), &id, 1, 1.0, 0), 0);
        // On failure the caller's id keeps its initial value.
        EXPECT_EQ(id, -1);
    }
    // Neither failed call may use up an entity ID, so nothing half-built stays in the document.
    EXPECT_EQ(doc.GetNextEntityID(), next);
}

} // namespace
