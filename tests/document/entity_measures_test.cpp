// What the measuring routines answer for lines, arrows, curves, arcs and
// ellipses, in drawing units and degrees.
#include "document/entity_measures.h"
#include "document/krd_doc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

TEST(EntityMeasures, LengthsAreInDrawingUnits)
{
    CKrdDoc doc;
    const struct {
        const char* name;
        double unit;
        int type;
        std::vector<CPoint3D> points;
        double length;
    } cases[] = {
        { "a line of 10 at unit 2", 2.0, 1, { CPoint3D(0, 0, 0), CPoint3D(6, 8, 0) }, 5.0 },
        { "a polyline", 1.0, 1, { CPoint3D(0, 0, 0), CPoint3D(3, 4, 0), CPoint3D(3, 10, 0) },
            11.0 },
        // Five points of an Arrow: its two segments, not the head's points.
        { "an arrow", 1.0, 24,
            { CPoint3D(0, 0, 0), CPoint3D(10, 0, 0), CPoint3D(10, 5, 0), CPoint3D(30, 0, 0),
                CPoint3D(40, 0, 0) },
            15.0 },
        { "one point", 1.0, 1, { CPoint3D(1, 1, 0) }, 0.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc.SetDrawingUnit(c.unit);
        EXPECT_NEAR(MeasurePolylineLength(doc, c.type, c.points), c.length, 1e-9);
    }
}

// A Bezier chain is measured along its segments: a straight one as long as
// its chord, a bent one longer than its chord and shorter than its control
// polygon.
TEST(EntityMeasures, BezierChainsAreMeasuredAlongTheirSegments)
{
    CKrdDoc doc;
    doc.SetDrawingUnit(1.0);
    const std::vector<CPoint3D> straight
        = { CPoint3D(0, 0, 0), CPoint3D(10, 0, 0), CPoint3D(20, 0, 0), CPoint3D(30, 0, 0),
              CPoint3D(40, 0, 0), CPoint3D(50, 0, 0), CPoint3D(60, 0, 0) };
    EXPECT_NEAR(MeasurePolylineLength(doc, 91, straight), 60.0, 1e-6);
    const std::vector<CPoint3D> bent
        = { CPoint3D(0, 0, 0), CPoint3D(0, 10, 0), CPoint3D(10, 10, 0), CPoint3D(10, 0, 0) };
    const double length = MeasurePolylineLength(doc, 91, bent);
    EXPECT_GT(length, 10.0);
    EXPECT_LT(length, 30.0);
}

TEST(EntityMeasures, AnArcWhoseEndsMeetIsAFullCircle)
{
    CKrdDoc doc;
    doc.SetDrawingUnit(2.0);
    ArcMeasures arc;
    ASSERT_TRUE(
        MeasureArc(doc, { CPoint3D(5, 5, 0), CPoint3D(15, 5, 0), CPoint3D(15, 5, 0) }, &arc));
    EXPECT_DOUBLE_EQ(arc.radius, 5.0);
    EXPECT_DOUBLE_EQ(arc.start, 0.0);
    EXPECT_NEAR(arc.sweep, 360.0, 1e-9);
    EXPECT_NEAR(arc.length, 2 * kPi * 5.0, 1e-9);

    // A quarter from 90 to 180 degrees.
    ASSERT_TRUE(
        MeasureArc(doc, { CPoint3D(0, 0, 0), CPoint3D(0, 4, 0), CPoint3D(-4, 0, 0) }, &arc));
    EXPECT_NEAR(arc.start, 90.0, 1e-9);
    EXPECT_NEAR(arc.sweep, 90.0, 1e-9);
    EXPECT_NEAR(arc.length, kPi, 1e-9);
    EXPECT_FALSE(MeasureArc(doc, { CPoint3D(0, 0, 0), CPoint3D(1, 0, 0) }, &arc));
}

TEST(EntityMeasures, AnEllipseGivesItsAxesAndPerimeter)
{
    CKrdDoc doc;
    doc.SetDrawingUnit(1.0);
    // Centre, start and end at the first axis end, the first axis along x
    // (10) and the second along y (5).
    const std::vector<CPoint3D> ellipse
        = { CPoint3D(0, 0, 0), CPoint3D(10, 0, 0), CPoint3D(10, 0, 0), CPoint3D(10, 0, 0),
              CPoint3D(0, 5, 0), CPoint3D(10, 0, 0), CPoint3D(0, 5, 0) };
    EllipseMeasures m;
    ASSERT_TRUE(MeasureEllipse(doc, 2, ellipse, &m));
    EXPECT_DOUBLE_EQ(m.axis1, 10.0);
    EXPECT_DOUBLE_EQ(m.axis2, 5.0);
    EXPECT_DOUBLE_EQ(m.angle, 0.0);
    EXPECT_DOUBLE_EQ(m.sweep, 360.0);
    // Ramanujan's perimeter of a 10 by 5 ellipse, which the tessellation
    // comes within a per cent of from below.
    const double perimeter = kPi * (45.0 - std::sqrt(35.0 * 25.0));
    EXPECT_LT(m.perimeter, perimeter);
    EXPECT_GT(m.perimeter, perimeter * 0.99);
    EXPECT_FALSE(MeasureEllipse(doc, 16, ellipse, &m));
    EXPECT_FALSE(MeasureEllipse(doc, 2, { CPoint3D(0, 0, 0), CPoint3D(1, 0, 0) }, &m));
}

} // namespace
