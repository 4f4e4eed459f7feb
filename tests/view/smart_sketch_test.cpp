// Smart Sketch's recogniser without a window: the distance classes of the
// cursor from the last point, the flatness test at the view's zoom, and the
// shape decided from the last point, the sample and the cursor.
#include "document/krd_doc.h"
#include "view/krd_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace {

struct DistanceCase {
    const char* name;
    double zoom;
    // The second point is the first plus this offset, so the device distance is the offset's
    // length times the zoom: 10 units at zoom 2 are 20 pixels, past the last bound of 15.56, hence
    // class 4.
    double dx, dy; // world offset of the second point
    int expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of the struct's raw bytes.
void PrintTo(const DistanceCase& c, std::ostream* os)
{
    *os << c.name;
}

class SketchDistance : public ::testing::TestWithParam<DistanceCase> { };

TEST_P(SketchDistance, ClassesFollowTheDeviceDistance)
{
    const DistanceCase& c = GetParam();
    CKrdView view;
    view.ResetCamera();
    // Set after the camera reset and before the transform update, so that the distance is measured
    // at the case's zoom.
    view.SetZoomFactor(c.zoom);
    view.UpdateViewTransform();
    EXPECT_EQ(view.ClassifySketchDistance(CPoint3D(10, 10, 0), CPoint3D(10 + c.dx, 10 + c.dy, 0)),
        c.expected);
}

// Bounds 4 sqrt 2 = 5.66, 6 sqrt 2 = 8.49, 9 sqrt 2 = 12.73, 11 sqrt 2 = 15.56.
INSTANTIATE_TEST_SUITE_P(Classes, SketchDistance,
    ::testing::Values(DistanceCase { "Touching", 1.0, 0.0, 0.0, 0 },
        DistanceCase { "JustBelowFirstBound", 1.0, 5.6, 0.0, 0 },
        DistanceCase { "DiagonalAtFourPixelsEachWay", 1.0, 4.0, 4.0, 1 },
        DistanceCase { "SixPixelsEachWayIsStillOne", 1.0, 6.0, 6.0, 1 },
        DistanceCase { "Ten", 1.0, 10.0, 0.0, 2 },
        DistanceCase { "TenEachWayIsThree", 1.0, 10.0, 10.0, 3 },
        DistanceCase { "Fifteen", 1.0, 0.0, -15.0, 3 },
        DistanceCase { "Sixteen", 1.0, 16.0, 0.0, 4 },
        DistanceCase { "TenWorldUnitsAtTwiceZoomIsTwenty", 2.0, 10.0, 0.0, 4 },
        DistanceCase { "TenWorldUnitsAtHalfZoomIsFive", 0.5, 10.0, 0.0, 0 }),
    [](const ::testing::TestParamInfo<DistanceCase>& info) {
        // GoogleTest builds the test's name from this, so the names in the list must be unique and
        // hold only letters, digits and underscores.
        return std::string(info.param.name);
    });

struct ShapeCase {
    const char* name;
    double zoom;
    // `last` reaches the view through the document's command points; `sample` and `cursor` are
    // passed to it directly.
    CPoint3D last, sample, cursor;
    // 10025 for a line, 10076 for an arc.
    WORD shape;
};
void PrintTo(const ShapeCase& c, std::ostream* os)
{
    *os << c.name;
}

class SketchShape : public ::testing::TestWithParam<ShapeCase> { };

TEST_P(SketchShape, TheStrokeIsALineWhenItsSampleLiesOnTheChord)
{
    const ShapeCase& c = GetParam();
    CKrdDoc doc;
    CKrdView view(&doc);
    view.ResetCamera();
    view.SetZoomFactor(c.zoom);
    view.UpdateViewTransform();
    doc.PushCommandRecord(10998, 0);
    // DecideSketchShape takes no last point as an argument; without this one the shape would stay
    // undecided.
    doc.AddCommandPoint(c.last);

    EXPECT_EQ(view.GetSketchShape(), CKrdView::kSketchUndecided);
    view.DecideSketchShape(c.sample, c.cursor);
    EXPECT_EQ(view.GetSketchShape(), c.shape);
    EXPECT_EQ(view.IsSketchShapeDecided(), 1);
    const CPoint3D three[3] = { c.last, c.sample, c.cursor };
    // The flatness test must agree with the decision: 1 for the same three points exactly when the
    // shape is the line.
    EXPECT_EQ(view.IsThreePointArcFlat(three, 3), c.shape == 10025 ? 1 : 0);

    view.ResetSmartSketch();
    EXPECT_EQ(view.GetSketchShape(), CKrdView::kSketchUndecided);
    EXPECT_EQ(view.IsSketchShapeDecided(), 0);
}

// The sample's distance from the chord counts in pixels, on either side. With the chord along x, a
// sample at y 1 is still straight and one at y 2 is bent. The last two cases share their points:
// the offset of 2 units is 1 pixel at zoom 0.5 but 8 at zoom 4.
INSTANTIATE_TEST_SUITE_P(Strokes, SketchShape,
    ::testing::Values(
        ShapeCase { "StraightEast", 1.0, { 0, 0, 0 }, { 8, 0, 0 }, { 40, 0, 0 }, 10025 },
        ShapeCase { "StraightNorthWest", 1.0, { 5, 5, 0 }, { -1, 11, 0 }, { -25, 35, 0 }, 10025 },
        ShapeCase {
            "OnePixelOffIsStillStraight", 1.0, { 0, 0, 0 }, { 8, 1, 0 }, { 40, 0, 0 }, 10025 },
        ShapeCase { "TwoPixelsOffIsBent", 1.0, { 0, 0, 0 }, { 8, 2, 0 }, { 40, 0, 0 }, 10076 },
        ShapeCase { "TurningNorth", 1.0, { 0, 0, 0 }, { 8, 0, 0 }, { 20, 20, 0 }, 10076 },
        ShapeCase {
            "SampleBelowTheChordIsBent", 1.0, { 0, 0, 0 }, { 8, -3, 0 }, { 40, 0, 0 }, 10076 },
        // The same world points: flat at a low zoom, curved at a high one.
        ShapeCase { "SlightBendAtLowZoom", 0.5, { 0, 0, 0 }, { 10, 2, 0 }, { 60, 0, 0 }, 10025 },
        ShapeCase { "SlightBendAtHighZoom", 4.0, { 0, 0, 0 }, { 10, 2, 0 }, { 60, 0, 0 }, 10076 }),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST(SmartSketchPoints, CloseMeansWithinTheToleranceInBothAxesAfterRounding)
{
    CKrdView view;
    view.ResetCamera();
    view.SetZoomFactor(2.0);
    view.UpdateViewTransform();
    const CPoint3D a(0, 0, 0);
    // At zoom 2, 2.5 units make 5 pixels, and a distance equal to the tolerance still counts as
    // close.
    EXPECT_EQ(view.ArePointsClose(a, CPoint3D(2.5, 0, 0), 5.0), 1);
    // The diagonal is about 7.07 pixels, yet the points are close because each axis is compared by
    // itself.
    EXPECT_EQ(view.ArePointsClose(a, CPoint3D(2.5, 2.5, 0), 5.0), 1);
    // 3 units make 6 pixels, one over the tolerance.
    EXPECT_EQ(view.ArePointsClose(a, CPoint3D(3.0, 0, 0), 5.0), 0);
    EXPECT_EQ(view.ArePointsClose(a, CPoint3D(0, -3.0, 0), 5.0), 0);
}

TEST(SmartSketchPoints, NoLastPointLeavesTheShapeUndecided)
{
    CKrdDoc doc;
    CKrdView view(&doc);
    view.ResetCamera();
    view.UpdateViewTransform();
    // The sample and cursor of StraightEast, which decide a line there; here the document holds no
    // command point to start the chord.
    view.DecideSketchShape(CPoint3D(8, 0, 0), CPoint3D(40, 0, 0));
    EXPECT_EQ(view.GetSketchShape(), CKrdView::kSketchUndecided);
    EXPECT_EQ(view.IsSketchShapeDecided(), 0);
}

} // namespace
