// Arrangement previews: the Rotate snap, slant, circular and rectangular
// arrays over the handle box, and stretching a box by a handle.
#include "../entities/test_entity.h"
#include "document/krd_doc.h"
#include "geometry/type_codes.h"
#include "render/edit_previews.h"
#include "render_test_support.h"

#include "../support/test_app_context.h"

#include <cmath>
#include <vector>

namespace {

using render_test::Canvas;

// Six copies rotated with the array over a full turn, a 3 x 4 array.
class TestSettings : public TestAppContext {
public:
    TestSettings()
    {
        circularArrayCount = 6;
        circularArrayNoRotate = 0;
        SetArrayCopies(3, 4);
    }
};

// Each test puts the box or the hit into the document, calls a preview and judges the ink or the
// returned points. World units serve directly as pixel positions in the expected values.
class EditPreviewTest : public render_test::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        SetHandleBox({ 10, 10, 0 }, { 20, 20, 0 }, { 10, 10, 0 });
    }
    void TearDown() override { RenderTest::TearDown(); }
    // The previews take no box as an argument, so this must run before the draw call. a is the
    // lower-left corner, b the upper-right one, and r the reference point R that drags are
    // measured from.
    void SetHandleBox(CPoint3D a, CPoint3D b, CPoint3D r)
    {
        CHandleRecord& record = *doc.GetHandlePoints();
        record.corners[0] = a;
        record.corners[1] = b;
        record.points[0] = r;
    }
    // A 10 x 10 box with its lower-left corner at (x, y) has ink there.
    static bool BoxAt(const Canvas& canvas, double x, double y)
    {
        // Turned copies land on fractions of a pixel, so ink one pixel off in either direction
        // still counts.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (canvas.Inked(int(std::lround(x)) + dx, int(std::lround(y)) + dy))
                    return true;
        return false;
    }

    TestSettings settings;
    CKrdDoc doc;
};

TEST_F(EditPreviewTest, RotateSnapsToFiveDegrees)
{
    const double degree = 3.1415926535898 / 180.0;
    // The snap is not symmetric: 7.6 goes up to 10 but -7.6 goes to -5, not -10. Adding half a
    // step and cutting toward zero gives this: -1.52 + 0.5 = -1.02, which becomes -1 step.
    const std::pair<double, double> cases[] = { { 7.4, 5 }, { 7.6, 10 }, { -7.6, -5 }, { 0, 0 } };
    for (const auto& [drag, snapped] : cases)
        EXPECT_NEAR(SnapRotateAngle(drag * degree), snapped * degree, 1e-12) << drag;
}

TEST_F(EditPreviewTest, SlantShearsTheHandleBox)
{
    Canvas canvas;
    CPoint3D level[2] = { { 15, 10, 0 }, { 25, 10, 0 } };
    DrawSlantFeedback(&canvas.dc, &view, doc, level, 2);
    EXPECT_TRUE(canvas.InkBox().isNull()) << "a point level with R gives no shear";

    // The drag starts 10 above R and goes 10 to the right, a shear of 1 per unit of height. The
    // canvas can be reused because the level drag left it blank.
    CPoint3D drag[2] = { { 15, 20, 0 }, { 25, 20, 0 } };
    DrawSlantFeedback(&canvas.dc, &view, doc, drag, 2);
    // The top edge moves 10 to the right, the bottom edge stays.
    EXPECT_EQ(canvas.InkBox(), QRect(QPoint(10, 10), QPoint(30, 20)));
    EXPECT_TRUE(canvas.Inked(30, 20));
    // The top-left corner has moved from (10, 20) to (20, 20), so its old place stays blank.
    EXPECT_FALSE(canvas.Inked(10, 20));
}

TEST_F(EditPreviewTest, CircularArrayCopies)
{
    // A full turn spaces six copies 360 / 6 = 60 degrees apart, the sixth landing back on the
    // handle box. A half turn counts the handle box as one of the six, leaving five new boxes 180
    // / 5 = 36 degrees apart.
    struct Case {
        double angle;
        int boxes;
    };
    for (const Case c : { Case { 360, 6 }, Case { 180, 5 } }) {
        SCOPED_TRACE(c.angle);
        settings.circularArrayAngle = float(c.angle);
        // R is the box's own corner, 40 to the right of the centre. However a copy is turned, that
        // corner stays on the circle of radius 40, where BoxAt looks for it.
        SetHandleBox({ 140, 100, 0 }, { 150, 110, 0 }, { 140, 100, 0 });
        Canvas canvas(220, 200);
        const CPoint3D centre { 100, 100, 0 };
        DrawCircularArrayFeedback(&canvas.dc, &view, doc, &centre, 1);
        const double step = c.angle / c.boxes * 3.1415926535898 / 180.0;
        for (int k = 1; k <= c.boxes; ++k)
            EXPECT_TRUE(BoxAt(canvas, 100 + 40 * std::cos(k * step), 100 + 40 * std::sin(k * step)))
                << k;
        if (c.boxes == 5) {
            EXPECT_FALSE(BoxAt(canvas, 140, 100)) << "no box over the handle box";
        }
    }
}

TEST_F(EditPreviewTest, ArrayOfThreeByFourLeavesOutTheHandleBox)
{
    Canvas canvas(200, 120);
    // One point lies 30 above R and the other 30 to its right, so rows and columns are both 30
    // apart.
    const CPoint3D steps[2] = { { 10, 40, 0 }, { 40, 10, 0 } };
    DrawArrayFeedback(&canvas.dc, &view, doc, steps, 2);
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(BoxAt(canvas, 10 + 30 * k, 10 + 30 * row), row != 0 || k != 0)
                << row << "," << k;
}

TEST_F(EditPreviewTest, StretchByHandle)
{
    CTestEntity* picture = AddTestEntity(doc, nullptr);
    const CPoint3D corners[4] = { { 10, 10, 0 }, { 50, 10, 0 }, { 50, 40, 0 }, { 10, 40, 0 } };
    picture->ReplacePoints(corners, 4);
    picture->SetPointCount(4);
    picture->SetTypeCode(kPictureType);
    doc.GetLastHitRecord()->id = picture->GetID();
    doc.GetLastHitRecord()->index = 5; // middle of the right edge
    // The array carries data both ways: the dragged position goes in as the first element, and all
    // four corners come back.
    CPoint3D points[4] = { { 70, 33, 0 } };
    StretchBoxByHandle(nullptr, &view, doc, points, 0);
    // A handle in the middle of an edge moves only that edge: x goes from 50 to 70, and the 33 in
    // y is ignored.
    const double expected[4][2] = { { 10, 10 }, { 70, 10 }, { 70, 40 }, { 10, 40 } };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(points[i].x, expected[i][0]) << i;
        EXPECT_EQ(points[i].y, expected[i][1]) << i;
    }

    // A turned rectangle stays one when its corner 0 is dragged.
    CTestEntity* box = AddTestEntity(doc, nullptr);
    // The sides run along (30, 30) and (-20, 20), a rectangle turned by 45 degrees.
    const CPoint3D stored[4] = { { 0, 0, 0 }, { 30, 30, 0 }, { -20, 20, 0 }, { 10, 50, 0 } };
    box->ReplacePoints(stored, 4);
    box->SetPointCount(4);
    box->SetTypeCode(kTextType);
    doc.GetLastHitRecord()->id = box->GetID();
    doc.GetLastHitRecord()->index = 0;
    CPoint3D moved[4] = { { -7, 3, 0 } };
    StretchBoxByHandle(nullptr, &view, doc, moved, 0);
    // Stored order 0, 1, 3, 2: around the box it is 0, 1, 3, 2.
    const CPoint3D around[4] = { moved[0], moved[1], moved[3], moved[2] };
    for (int i = 0; i < 4; ++i) {
        const CPoint3D& a = around[i];
        const CPoint3D& b = around[(i + 1) % 4];
        const CPoint3D& c = around[(i + 2) % 4];
        // The dot product of two neighbouring sides is zero at a right angle; the tolerance
        // absorbs rounding in the turned sides.
        EXPECT_NEAR((b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y), 0.0, 1e-9) << i;
    }
    EXPECT_EQ(moved[0].x, -7.0);
}

} // namespace
