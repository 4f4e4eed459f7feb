// Circles: GDI ellipse, tessellated polyline or wedge, by size and style.
#include "render/arcs.h"
#include "render_test_support.h"

#include <vector>

namespace {

using render_test::Canvas;
using render_test::kBlack;

// Checks which way DrawCircleArc draws a circle by comparing its image with reference images.
// Tessellated gives the segment form through DrawCenterArc and GdiEllipse the single GDI call, all
// on canvases of one size so that whole images can be compared. The choice depends on the radius,
// the view's flags and the shared line settings, so tests set those before they draw. Drawing can
// change the line settings, and later drawings in the same test see that.
class CircleTest : public render_test::RenderTest {
protected:
    // A full circle about (100, 70) given by its centre and start.
    QImage Circle(double radius, double cy = 70) const
    {
        Canvas canvas(200, 140);
        std::vector<CPoint3D> points { { 100, cy, 0 }, { 100 + radius, cy, 0 } };
        DrawCircleArc(&canvas.dc, &view, points, 2);
        return canvas.image;
    }

    QImage Tessellated(double radius, double cy = 70) const
    {
        Canvas canvas(200, 140);
        std::vector<CPoint3D> points { { 100, cy, 0 }, { 100 + radius, cy, 0 } };
        DrawCenterArc(&canvas.dc, &view, points, 2);
        return canvas.image;
    }

    // The hollow brush leaves just the outline. GDI excludes the right and bottom edges of the
    // box.
    static QImage GdiEllipse(int left, int top, int right, int bottom)
    {
        Canvas canvas(200, 140);
        canvas.dc.SelectStockObject(HOLLOW_BRUSH);
        canvas.dc.Ellipse(left, top, right, bottom);
        return canvas.image;
    }
};

// Walks the area of the first image, so the second must be at least as large.
int Differences(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST_F(CircleTest, DeviceRadiusFiftyIsOneGdiEllipse)
{
    QImage circle = Circle(50);
    // The box is 100 - 50 and 70 - 50 to 100 + 50 + 1 and 70 + 50 + 1, the extra one making up for
    // the excluded edge.
    EXPECT_EQ(circle, GdiEllipse(50, 20, 151, 121));
    // Shows that the two forms differ at this radius; otherwise the equality above would not tell
    // them apart.
    EXPECT_GT(Differences(circle, Tessellated(50)), 0);
}

TEST_F(CircleTest, LargeAndTinyCirclesAreSegments)
{
    // Radius 1,500 about (100, 1570): only its top shows, at y = 70.
    QImage large = Circle(1500, 1570);
    EXPECT_EQ(large, Tessellated(1500, 1570));
    // Two blank images would also be equal, so this proves that something was drawn.
    EXPECT_EQ(large.pixel(100, 70), kBlack);
    EXPECT_EQ(Circle(2), Tessellated(2));
}

TEST_F(CircleTest, StyledOrStretchedCirclesAreSegments)
{
    view.unitAspect = false;
    EXPECT_EQ(Circle(50), Tessellated(50));
    view.unitAspect = true;
    CurrentLineSettings().dashPattern = 2;
    CurrentLineSettings().dashUnit = 36;
    QImage dashed = Circle(50);
    // The dash position carries over from one drawing to the next. Without this reset the
    // reference would start in the middle of a dash and differ.
    CurrentLineSettings().dashElement = 0;
    CurrentLineSettings().dashCarry = 0;
    EXPECT_EQ(dashed, Tessellated(50));
    EXPECT_GT(Differences(dashed, GdiEllipse(50, 20, 151, 121)), 0);
}

TEST_F(CircleTest, BandReachingTheCentreIsAWedge)
{
    // Radius 10 drawn 30 wide: a disc of radius 25.
    CurrentLineSettings().lineThickness = 30;
    // The band reaches from 10 - 15 = -5 to 10 + 15 = 25, so its inner edge passes the centre and
    // no hole is left.
    view.fillWideLine = 1;
    Canvas filled(200, 140);
    filled.dc.SelectStockObject(BLACK_BRUSH);
    std::vector<CPoint3D> points { { 100, 70, 0 }, { 110, 70, 0 } };
    DrawCircleArc(&filled.dc, &view, points, 2);
    EXPECT_EQ(filled.image.pixel(100, 70), kBlack);
    // 20 from the centre: outside the nominal radius of 10 but within the outer 25.
    EXPECT_EQ(filled.image.pixel(120, 70), kBlack);
    QRect box = filled.InkBox();
    EXPECT_NEAR(box.left(), 75, 1);
    EXPECT_NEAR(box.right(), 125, 1);
    EXPECT_EQ(CurrentLineSettings().lineThickness, 30.0);

    // Outlined: the thin outer circle with a radius from the centre.
    view.fillWideLine = 0;
    Canvas outlined(200, 140);
    points = { { 100, 70, 0 }, { 110, 70, 0 } };
    DrawCircleArc(&outlined.dc, &view, points, 2);
    EXPECT_EQ(outlined.image.pixel(112, 70), kBlack);
    // Inside the outer circle but off the radius line, so it must stay blank.
    EXPECT_NE(outlined.image.pixel(100, 80), kBlack);
    EXPECT_NEAR(outlined.InkBox().left(), 75, 1);
    // The filled form leaves the shared thickness at 30, while the outlined form leaves it at 0,
    // so a later wide line needs it set again.
    EXPECT_EQ(CurrentLineSettings().lineThickness, 0.0);
}

TEST_F(CircleTest, DegenerateDefinitionsDrawNothing)
{
    Canvas canvas(200, 140);
    // The centre and the start coincide, which gives a radius of 0.
    std::vector<CPoint3D> points { { 100, 70, 0 }, { 100, 70, 0 }, { 120, 70, 0 } };
    DrawCircleArc(&canvas.dc, &view, points, 3);
    DrawCircleArc(&canvas.dc, &view, points, 1);
    // The count claims more points than the vector holds, so it cannot be taken at its word.
    DrawCircleArc(&canvas.dc, &view, points, 9);
    EXPECT_TRUE(canvas.InkBox().isNull());
}

} // namespace
