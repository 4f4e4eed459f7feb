// Rubber-band previews of the drawing commands: each erases itself when
// drawn again in R2_NOTXORPEN, and the rectangle, Circle-4 and Bezier rules.
#include "render/command_previews.h"
#include "render_test_support.h"

#include "../support/test_app_context.h"
#include "document/krd_doc.h"

#include <random>
#include <vector>

namespace {

using render_test::Canvas;

// Workers of the command completion object that always succeed: a tangent
// circle about the first point, a perpendicular as given, a parallel circle.
int TangentCircle(CKrdDoc&, int, std::vector<CPoint3D>& points, int)
{
    // The list must already hold two points, since the second is overwritten in place: a first
    // point of 100, 60 gets 120, 60, a radius of 20 that stays on the 200 by 120 image.
    points[1] = { points[0].x + 20, points[0].y, 0 };
    return 1;
}
int Perpendicular(CKrdDoc&, int, std::vector<CPoint3D>&, int)
{
    return 1;
}
int Parallel(
    CKrdDoc&, int, std::vector<CPoint3D>& points, int* count, int* typeCode, CDC*, const CViewPort*)
{
    points[1] = { points[0].x + 25, points[0].y, 0 };
    *count = 2;
    *typeCode = 16;
    return 1;
}
// The members are filled by position. TangentCircle and Perpendicular share one signature, so
// exchanging them would still compile and hand each command the wrong worker.
constexpr PreviewBuilders kBuilding { &Parallel, &TangentCircle, &Perpendicular };

// Puts the succeeding workers in place around each test, so the previews that ask a worker have a
// figure to draw although the document holds no entities to be tangent or parallel to.
class PreviewTest : public render_test::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // Tests that pass only the view still reach the command state they set on doc through this
        // pointer.
        view.document = &doc;
        // The call hands back the table that was installed before, which TearDown needs.
        installed = SetPreviewBuilders(&kBuilding);
    }
    void TearDown() override
    {
        // The table is global to the tests, so without this the next one would run with these
        // workers too.
        SetPreviewBuilders(installed);
        RenderTest::TearDown();
    }

    CKrdDoc doc;
    const PreviewBuilders* installed = nullptr;
};

// The fixed seed gives the same pixels on every run, so a failure can be repeated. Mixed colours
// also expose a preview that paints over pixels instead of inverting them, which a plain
// background could hide.
QImage RandomImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(20261216);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFFu));
    return image;
}

// The number of points tells how far the command has come, so one command may appear in several
// cases, such as kCommandNewBezierCurve with five points and with three.
struct PreviewCase {
    int command;
    std::vector<CPoint3D> points;
};

TEST_F(PreviewTest, EveryPreviewDrawnTwiceInNotXorLeavesTheImage)
{
    // Circles and arcs of a fixed size small enough for the canvas.
    TestAppContext app;
    app.circleRadius = 10.0;
    app.arcRadius = 10.0;
    app.arcLength = 10.0;
    // Drawn for no view: the workers are asked on the active document.
    app.activeDocument = &doc;
    // All coordinates lie within the 200 by 120 image. A new case must keep to it as well, or its
    // figure may be clipped away and fail the check that something was drawn.
    const std::vector<PreviewCase> cases {
        { kCommandBezierCurve,
            { { 20, 80, 0 }, { 40, 20, 0 }, { 100, 90, 0 }, { 120, 40, 0 }, { 160, 100, 0 },
                { 180, 60, 0 } } },
        { kCommandNewBezierCurve,
            { { 20, 80, 0 }, { 40, 20, 0 }, { 100, 90, 0 }, { 120, 40, 0 }, { 160, 100, 0 } } },
        { kCommandNewBezierCurve, { { 20, 80, 0 }, { 40, 20, 0 }, { 100, 90, 0 } } },
        { kCommandRectangle, { { 30, 20, 0 }, { 170, 110, 0 } } },
        { kCommandTextBox, { { 30, 20, 0 }, { 170, 20, 0 }, { 120, 90, 0 } } },
        { kCommandCircle, { { 100, 60, 0 }, { 140, 60, 0 } } },
        { kCommandArc, { { 100, 60, 0 }, { 140, 60, 0 } } },
        { kCommandCircle2, { { 60, 60, 0 }, { 140, 60, 0 } } },
        { kCommandCircle3, { { 60, 60, 0 }, { 100, 20, 0 }, { 140, 60, 0 } } },
        { kCommandArc2, { { 90, 60, 0 }, { 110, 60, 0 } } },
        { kCommandArc4, { { 100, 60, 0 }, { 140, 60, 0 }, { 100, 100, 0 } } },
        { kCommandArc5, { { 60, 60, 0 }, { 140, 60, 0 }, { 100, 30, 0 } } },
        { kCommandQuarterCircle, { { 60, 60, 0 }, { 140, 60, 0 } } },
        { kCommandSemiCircle, { { 60, 60, 0 }, { 140, 60, 0 } } },
        { kCommandCircle4, { { 100, 60, 0 }, { 130, 90, 0 } } },
        { kCommandArc6, { { 60, 60, 0 }, { 80, 60, 0 }, { 90, 80, 0 } } },
        { kCommandCircleEllipse, { { 100, 60, 0 }, { 140, 60, 0 } } },
        { kCommandCircleEllipse, { { 100, 60, 0 }, { 160, 60, 0 }, { 100, 90, 0 } } },
        { kCommandEllipticalArc, { { 100, 60, 0 }, { 160, 60, 0 }, { 100, 90, 0 } } },
        { kCommandEllipticalArc,
            { { 100, 60, 0 }, { 160, 60, 0 }, { 100, 90, 0 }, { 170, 70, 0 }, { 120, 100, 0 } } },
        { kCommandParallel, { { 100, 60, 0 }, { 130, 60, 0 } } },
        { kCommandParallelByDistance, { { 100, 60, 0 }, { 130, 60, 0 } } },
        { kCommandCircleTangent, { { 100, 60, 0 }, { 130, 60, 0 } } },
        { kCommandCircleTangent3, { { 100, 60, 0 }, { 130, 60, 0 }, { 100, 20, 0 } } },
        { kCommandPerpendicular1, { { 30, 20, 0 }, { 170, 110, 0 } } },
        { kCommandPerpendicular2, { { 30, 110, 0 }, { 170, 20, 0 } } },
        { kCommandStar, { { 40, 10, 0 }, { 160, 110, 0 } } },
        { kCommandFourPointStar, { { 40, 110, 0 }, { 160, 10, 0 } } },
    };
    const QImage random = RandomImage(200, 120);
    for (const PreviewCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << ", " << c.points.size());
        QImage image = random;
        CDC dc;
        dc.AttachImage(&image);
        // Each pixel becomes NOT (pen XOR pixel), which undoes itself: a black pen turns 0x123456
        // into 0xEDCBA9 and, drawn again, back into 0x123456.
        dc.SetROP2(R2_NOTXORPEN);
        std::vector<CPoint3D> points = c.points;
        ASSERT_TRUE(DrawDrawingCommandPreview(&dc, nullptr, c.command, points, int(points.size())));
        // Without this check a preview that draws nothing would pass, since it leaves the image
        // unchanged too.
        EXPECT_NE(image, random) << "nothing drawn";
        // Workers write into the point list they are given, so the second drawing starts from the
        // case's own points again; with others it would draw a different figure and not erase the
        // first.
        points = c.points;
        DrawDrawingCommandPreview(&dc, nullptr, c.command, points, int(points.size()));
        EXPECT_EQ(image, random);
    }
}

// A Road rubber band (the Rectangle's, in the current line type) shows in
// R2_NOTXORPEN and is gone when drawn again. At the application's first
// thickness, 0, all four of its lines fall on the path and took one another
// away; the path must show.
TEST_F(PreviewTest, RoadBandShowsAndGoesInNotXor)
{
    TestAppContext app;
    app.SetLineType(1);
    // DrawBoxFeedback takes no command code, so the document has to say that a Rectangle is being
    // drawn.
    doc.PushCommandRecord(kCommandRectangle, 0);
    doc.SetCurrentCommand(kCommandRectangle);
    const std::vector<CPoint3D> corners { { 30, 20, 0 }, { 170, 100, 0 } };
    // The middle of the side from 30, 20 to 170, 20, away from the corners where sides meet; it is
    // mapped to the device to find the pixel to probe.
    CPoint3D side(100, 20, 0), device;
    view.WorldToDeviceExact(&side, &device, 1);
    for (const float thickness : { 0.0f, 1.0f, 8.0f }) {
        SCOPED_TRACE(thickness);
        app.SetLineThickness(thickness);
        Canvas canvas(200, 120);
        // On the white canvas a black pen gives black first and white again on the second drawing,
        // so an empty ink box at the end means that the whole band is gone.
        canvas.dc.SetROP2(R2_NOTXORPEN);
        std::vector<CPoint3D> points = corners;
        DrawBoxFeedback(&canvas.dc, &view, points, 2);
        EXPECT_FALSE(canvas.InkBox().isNull());
        if (thickness == 0.0f) {
            EXPECT_TRUE(canvas.Inked(RoundDevice(device.x), RoundDevice(device.y)));
        }
        points = corners;
        DrawBoxFeedback(&canvas.dc, &view, points, 2);
        EXPECT_TRUE(canvas.InkBox().isNull());
    }
}

TEST_F(PreviewTest, ThinRectangleIsALineOrADot)
{
    struct Case {
        const char* name;
        CPoint3D a, b;
        QRect ink;
    };
    // The thin cases have corners that round to the same pixel: 30.1 and 30.4 both become column
    // 30. The last case must still leave a dot, though a line of no length would paint nothing.
    const Case cases[] = {
        { "box", { 20, 10, 0 }, { 60, 40, 0 }, QRect(QPoint(20, 10), QPoint(60, 40)) },
        // GDI lines leave out their last pixel.
        { "one column", { 30.1, 10, 0 }, { 30.4, 40, 0 }, QRect(QPoint(30, 10), QPoint(30, 39)) },
        { "one row", { 20, 25.1, 0 }, { 60, 25.4, 0 }, QRect(QPoint(20, 25), QPoint(59, 25)) },
        { "one pixel", { 30.1, 25.1, 0 }, { 30.4, 25.4, 0 }, QRect(30, 25, 1, 1) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        DrawBoxFeedback(&canvas.dc, &view, { c.a, c.b }, 2);
        EXPECT_EQ(canvas.InkBox(), c.ink);
        // Only the first case is wider and higher than one pixel; 40, 25 is its centre.
        if (c.ink.width() > 1 && c.ink.height() > 1) {
            EXPECT_FALSE(canvas.Inked(40, 25)) << "a box is hollow";
        }
    }
}

// With centre 50, 30 and radius 15 the ink spans 35 to 65 and 15 to 45. The cursors lie about 41
// and 47 units away, so a radius taken from the cursor would give another box.
TEST_F(PreviewTest, CircleFourHasTheFixedRadiusWhereverTheCursorIs)
{
    TestAppContext app;
    app.circleRadius = 15.0;
    for (const CPoint3D cursor : { CPoint3D(90, 40, 0), CPoint3D(10, 5, 0) }) {
        Canvas canvas;
        std::vector<CPoint3D> points { { 50, 30, 0 }, cursor };
        EXPECT_EQ(DrawArcFromCommandPoints(&canvas.dc, &view, kCommandCircle4, points, 2), 1);
        EXPECT_EQ(canvas.InkBox(), QRect(QPoint(35, 15), QPoint(65, 45)));
    }
}

// The last point is the cursor, the outgoing handle of the node at 100, 60. Its mirror image is 2
// * 100 - 130 = 70 and 2 * 60 - 30 = 90, which replaces the incoming handle at index 2.
TEST_F(PreviewTest, CursorOnOutgoingHandleMirrorsTheIncomingOne)
{
    Canvas canvas(200, 120);
    std::vector<CPoint3D> points { { 20, 80, 0 }, { 40, 20, 0 }, { 70, 70, 0 }, { 100, 60, 0 },
        { 130, 30, 0 } };
    doc.PushCommandRecord(kCommandNewBezierCurve, 0);
    // The stored handle starts at 70, 70, so reading back a y of 90 proves that the feedback wrote
    // to the document and not just to the screen.
    doc.SetCommandPoints(points.data(), 5);
    TestViewPort other;
    // Drawing is asked for one view only, yet the marker of the mirrored handle is expected once
    // in each view of the document.
    doc.AddView(&view);
    doc.AddView(&other);
    DrawBezierCurveFeedback(&canvas.dc, &view, points, 5);
    CPoint3D stored;
    doc.GetCommandPoint(&stored, 2);
    EXPECT_EQ(stored.x, 70.0);
    EXPECT_EQ(stored.y, 90.0);
    EXPECT_EQ(stored.flag, 1.0);
    for (const TestViewPort* shown : { &view, &other }) {
        ASSERT_EQ(shown->markers.size(), 1u);
        EXPECT_EQ(shown->markers[0].x, 70.0);
        EXPECT_EQ(shown->markers[0].y, 90.0);
    }
    // The document outlives the local view, so it must let go of it before the function ends.
    doc.RemoveView(&other);
    doc.RemoveView(&view);
}

} // namespace
