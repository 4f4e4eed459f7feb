// Handle-frame, dragged-picture, rotation and effect previews: each erases
// itself in R2_NOTXORPEN, and the angle, step, shift and extrusion rules.
#include "../entities/test_entity.h"
#include "../support/test_app_context.h"
#include "../support/test_view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/group.h"
#include "entities/transformed_feedback.h"
#include "geometry/shape_boxes.h"
#include "geometry/type_codes.h"
#include "platform/gdi_objects.h"
#include "render/edit_previews.h"
#include "render/matrix_functions.h"
#include "render/polyline.h"
#include "render_test_support.h"

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

using render_test::Canvas;

constexpr double kDegree = 3.1415926535898 / 180.0;
// The outline colour of turned entities: the rubber band's blue.
constexpr QRgb kRubberBlue = 0xFF0000FFu;

// Matches the whole pixel value, alpha included, and gives a null rectangle when the colour is
// absent; tests use that to show that no entity was drawn.
QRect BoxOf(const QImage& image, QRgb colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The application's rotation angle before a preview sets it.
constexpr double kUntouched = -1e9;

// Records the angles the previews put into the command ribbon.
class RibbonApp : public TestAppContext {
public:
    std::vector<double> ribbonAngles;
    // Keeps each reported angle in order, so a test can check how often a preview reports as well
    // as what it reports.
    void SetCommandRibbonAngle(CKrdDoc&, double degrees) override
    {
        ribbonAngles.push_back(degrees);
    }
};

// Sets up a running rotate command on a small drawing. The previews read the document, the view
// and the application context, so tests steer them through this shared state: the handle record,
// the selection, the remembered entity, the command point and the undo copies. The selected line
// has an undo copy, which the rotate preview needs before it draws anything.
class TransformPreviewTest : public render_test::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // A value no preview would produce, so a test can tell whether a preview set the angle at
        // all.
        app.rotateAngle = kUntouched;
        doc.SetActiveView(&view);
        // The frame the handle previews start from: 30 wide and 20 high, with a single handle on
        // its first corner.
        CHandleRecord& record = *doc.GetHandlePoints();
        record.corners[0] = { 10, 10, 0 };
        record.corners[1] = { 40, 30, 0 };
        record.count = 1;
        record.points[0] = { 10, 10, 0 };
        // A selected line from (20, 20) to (60, 20), turned about the origin,
        // with the undo copy the command saves when it starts.
        entity = AddLine({ 20, 20, 0 }, { 60, 20, 0 });
        Select(entity);
        StartCommand(kCommandRotate);
    }
    // Adds a line and finds it again as the id just before the next free one. With saved false the
    // line has no undo copy, for tests about that very case or those that must change the line
    // before it is saved.
    CEntity* AddLine(CPoint3D from, CPoint3D to, bool saved = true)
    {
        CPoint3D points[2] = { from, to };
        doc.AddEntity(kLineType, points, 2, nullptr);
        CEntity* line = doc.GetEntity(doc.GetNextEntityID() - 1);
        if (saved)
            doc.SaveEntityForUndo(line->GetID());
        return line;
    }
    // Sets the selection list and the first selected entity together, so that the two agree.
    void Select(CEntity* selected)
    {
        doc.UpdateSelectionList(selected->GetID(), 1);
        doc.SetFirstSelectedEntity(selected);
    }
    void StartCommand(int command)
    {
        doc.SetCurrentCommand(WORD(command));
        doc.PushCommandRecord(WORD(command), 0);
        // This command point is the centre that the rotate tests turn about.
        doc.AddCommandPoint({ 0, 0, 0 });
        // The command keeps no entity of its own.
        doc.SetRememberedEntityFlag(0);
    }
    // The entity the command keeps, and the flag that the previews work on it.
    void Remember(CEntity* kept)
    {
        // With no entity the id becomes -1 while the flag stays on: the command asks for its own
        // entity but has none.
        doc.SetRememberedEntityID(kept ? kept->GetID() : -1);
        doc.SetRememberedEntityFlag(1);
    }
    // Points 0 and 1 at these angles (degrees) and 50 from the origin.
    static std::vector<CPoint3D> Turn(double from, double to)
    {
        return { { 50 * std::cos(from * kDegree), 50 * std::sin(from * kDegree), 0 },
            { 50 * std::cos(to * kDegree), 50 * std::sin(to * kDegree), 0 } };
    }

    RibbonApp app;
    CKrdDoc doc;
    CEntity* entity = nullptr;
};

QImage RandomImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The seed is fixed and the raw generator output is used without a distribution, so the
    // picture is the same on each run and with each standard library.
    std::mt19937 random(20261217);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFFu));
    return image;
}

// R2_NOTXORPEN sets a pixel to NOT (pen XOR pixel), and a second stroke with the same pen brings
// the old value back. This holds only if both passes touch the same pixels equally often. The
// random backdrop shows a stray pixel in any colour, where a plain one could hide it.
TEST_F(TransformPreviewTest, EveryPreviewDrawnTwiceInNotXorLeavesTheImage)
{
    // The picture is laid on by inversion, so white changes each pixel beneath it; a black picture
    // would leave no mark and the first pass would fail.
    QImage white(12, 8, QImage::Format_RGB32);
    white.fill(Qt::white);
    CBitmap picture;
    ASSERT_TRUE(picture.CreateFromImage(white));
    using Preview = std::function<void(CDC*, std::vector<CPoint3D>&)>;
    struct Case {
        const char* name;
        Preview draw;
    };
    const Case cases[] = {
        { "rotate",
            [&](CDC* dc, std::vector<CPoint3D>& p) {
                DrawRotateFeedback(dc, view.handle(), doc, p.data(), int(p.size()));
            } },
        { "handle frame",
            [&](CDC* dc, std::vector<CPoint3D>& p) {
                DrawHandleFrameFeedback(dc, view.handle(), doc, p.data(), int(p.size()));
            } },
        { "drag image",
            [&](CDC* dc, std::vector<CPoint3D>& p) {
                view.cacheBitmap = &picture;
                view.scrollBitmapRect = CRect(0, 0, 12, 8);
                // One point only: with two points the preview falls back to the handle frame and
                // the picture would go untested.
                DrawDragImageFeedback(dc, view.handle(), doc, p.data(), 1);
                // The bitmap is local to this test while the view belongs to the fixture, so the
                // pointer is cleared right after use.
                view.cacheBitmap = nullptr;
            } },
        { "effect",
            [&](CDC* dc, std::vector<CPoint3D>& p) {
                view.pickedId = entity->GetID();
                view.currentPoint = { 30, 40, 0 };
                app.effectOption = 1;
                // The effect preview writes the corners of a box into points 1 to 4 whatever count
                // it is given, so the array must have five entries. The caller's vector has two,
                // hence the larger copy.
                std::vector<CPoint3D> room(p);
                room.resize(5);
                DrawEffectFeedback(dc, view.handle(), doc, room.data(), int(p.size()));
            } },
    };
    view.page.drawingUnit = 25.0;
    const QImage random = RandomImage(200, 120);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = random;
        CDC dc;
        dc.AttachImage(&image);
        dc.SetROP2(R2_NOTXORPEN);
        for (int pass = 0; pass < 2; ++pass) {
            // Fresh points for each pass, because a preview may write into the array and the
            // second pass must draw exactly what the first did.
            std::vector<CPoint3D> points { { 70, 20, 0 }, { 50, 80, 0 } };
            c.draw(&dc, points);
            if (pass == 0) {
                // Without this check a preview that draws nothing would pass the test.
                EXPECT_NE(image, random) << "nothing drawn";
            }
        }
        EXPECT_EQ(image, random);
    }
}

TEST_F(TransformPreviewTest, RotateSnapsTheTurnAndReportsTheAngle)
{
    struct Case {
        double from, to; // degrees of points 0 and 1 about the origin
        double ownAngle; // radians
        bool mathematical;
        double shown, ribbon;
    };
    // The turn goes in steps of 5 degrees. The figures fit adding 2.5 and cutting towards zero:
    // 7.6 gives 10.1 / 5, two steps, so 10; 7.4 gives 9.9 / 5, one step, so 5; -7.6 gives -5.1 /
    // 5, one step back, so -5. The entity's own angle is then added within a full circle: 300 + 90
    // = 390 shows as 30. Without mathematical angles the ribbon gets the opposite sign, while the
    // application's angle keeps its own.
    const Case cases[] = {
        { 0, 7.6, 0, true, 10, 10 },
        { 10, 17.4, 0, true, 5, 5 },
        { 10, 2.4, 0, true, -5, -5 },
        { 10, 2.4, 0, false, -5, 5 },
        { 0, 90, 300 * kDegree, true, 30, 30 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        entity->SetAngle(c.ownAngle);
        app.SetMathematicalAngle(c.mathematical ? 1 : 0);
        // Reset for each case, so that a preview that sets nothing cannot pass on the result of
        // the case before.
        app.rotateAngle = kUntouched;
        app.ribbonAngles.clear();
        Canvas canvas(200, 120);
        CPoint3D points[2]
            = { { 50 * std::cos(c.from * kDegree), 50 * std::sin(c.from * kDegree), 0 },
                  { 50 * std::cos(c.to * kDegree), 50 * std::sin(c.to * kDegree), 0 } };
        DrawRotateFeedback(&canvas.dc, view.handle(), doc, points, 2);
        EXPECT_NEAR(app.rotateAngle, c.shown, 1e-9);
        // Exactly one report for each preview; the check also guards the index below.
        ASSERT_EQ(app.ribbonAngles.size(), 1u);
        EXPECT_NEAR(app.ribbonAngles[0], c.ribbon, 1e-9);
    }
}

TEST_F(TransformPreviewTest, RotateDrawsTheGuideAndTheTurnedEntity)
{
    // 43 degrees snaps to 45 about the origin: the line (20, 20)-(60, 20)
    // turns to (0, 28.3)-(28.3, 56.6), drawn without its end pixel; the
    // grey guide runs to point 1.
    Canvas canvas(120, 120);
    std::vector<CPoint3D> points = Turn(0, 43);
    DrawRotateFeedback(&canvas.dc, view.handle(), doc, points.data(), 2);
    // The guide runs from the origin to about (36.6, 34.1) and so passes y = 9.3 at x = 10. It
    // follows the real cursor angle of 43 degrees, not the snapped 45. The mask drops the alpha
    // byte.
    EXPECT_EQ(canvas.image.pixel(10, 9) & 0xFFFFFFu, 0xC8C8C8u);
    EXPECT_EQ(BoxOf(canvas.image, kRubberBlue), QRect(QPoint(0, 28), QPoint(27, 56)));
    // This pixel lies on the line before the turn, so it shows that the preview does not draw the
    // line at its old place as well.
    EXPECT_FALSE(canvas.Inked(40, 20));
}

TEST_F(TransformPreviewTest, EachRotatePreviewStartsFromTheSavedEntity)
{
    // 45 degrees, then no turn: the second preview shows the line where it
    // was, not turned once more from where the first left it.
    Canvas first(120, 120);
    std::vector<CPoint3D> points = Turn(0, 45);
    DrawRotateFeedback(&first.dc, view.handle(), doc, points.data(), 2);
    Canvas second(120, 120);
    points = Turn(30, 30);
    DrawRotateFeedback(&second.dc, view.handle(), doc, points.data(), 2);
    // The right edge is 59 and not 60 because the last pixel of the line is left out.
    EXPECT_EQ(BoxOf(second.image, kRubberBlue), QRect(QPoint(20, 20), QPoint(59, 20)));
    // The saved copy itself never moves.
    CPoint3D saved[2];
    entity->GetUndoCopy()->GetPoints(saved, 2, 0);
    EXPECT_EQ(saved[0].x, 20.0);
    EXPECT_EQ(saved[1].y, 20.0);
}

TEST_F(TransformPreviewTest, RotateTurnsTheRememberedEntityWhenAskedTo)
{
    // A line (80, 0)-(100, 0) kept by the command turns by 45 degrees to
    // (56.6, 56.6)-(70.7, 70.7); the selected line is left out.
    CEntity* kept = AddLine({ 80, 0, 0 }, { 100, 0, 0 });
    // The selected line stays selected, so the test shows that the remembered entity takes
    // precedence over it.
    Remember(kept);
    std::vector<CPoint3D> points = Turn(0, 45);
    Canvas canvas(120, 120);
    DrawRotateFeedback(&canvas.dc, view.handle(), doc, points.data(), 2);
    EXPECT_EQ(BoxOf(canvas.image, kRubberBlue), QRect(QPoint(57, 57), QPoint(70, 70)));

    // The flag set but nothing kept: nothing but the guide.
    Remember(nullptr);
    Canvas none(120, 120);
    DrawRotateFeedback(&none.dc, view.handle(), doc, points.data(), 2);
    EXPECT_TRUE(BoxOf(none.image, kRubberBlue).isNull());
    EXPECT_TRUE(none.Inked(10, 10));
}

TEST_F(TransformPreviewTest, RotateLeavesAnEntityWithoutUndoCopyAlone)
{
    // Without a copy to start from, each preview would turn the entity a
    // little further; it is neither drawn nor moved.
    CEntity* unsaved = AddLine({ 20, 20, 0 }, { 60, 20, 0 }, false);
    // Only the first selected entity is switched; the selection list still holds the line that has
    // a copy. As no blue may appear, the preview must go by the first selected entity.
    doc.SetFirstSelectedEntity(unsaved);
    std::vector<CPoint3D> points = Turn(0, 45);
    for (int pass = 0; pass < 2; ++pass) {
        Canvas canvas(120, 120);
        DrawRotateFeedback(&canvas.dc, view.handle(), doc, points.data(), 2);
        EXPECT_TRUE(BoxOf(canvas.image, kRubberBlue).isNull());
    }
    CPoint3D kept[2];
    unsaved->GetPoints(kept, 2, 0);
    EXPECT_EQ(kept[0].x, 20.0);
    EXPECT_EQ(kept[0].y, 20.0);
    EXPECT_EQ(kept[1].x, 60.0);
}

TEST_F(TransformPreviewTest, RotateNeedsASelectionAPointAndForRotateTwo)
{
    CPoint3D points[2] = { { 50, 0, 0 }, { 0, 50, 0 } };
    Canvas one;
    // With a single point there is no turn to measure, and not even the guide is drawn.
    DrawRotateFeedback(&one.dc, view.handle(), doc, points, 1);
    EXPECT_TRUE(one.InkBox().isNull());

    CKrdDoc empty;
    empty.SetCurrentCommand(WORD(kCommandRotate));
    Canvas none;
    DrawRotateFeedback(&none.dc, view.handle(), empty, points, 2);
    EXPECT_TRUE(none.InkBox().isNull());
    // Checked after both calls: a preview that lacks its input returns before it touches the
    // application's angle.
    EXPECT_EQ(app.rotateAngle, kUntouched);
}

TEST_F(TransformPreviewTest, FreehandStepGrowsByHalfUnitsToFifteenDegrees)
{
    // The size is the number of whole halves in the value plus one: 1.2 holds two halves, so 3
    // degrees, and 3.9 holds seven, so 8. From 4.0 on it jumps to 15 and stays there. The sign is
    // opposite to the drag's, zero gives no turn, and the result is in radians.
    const std::pair<double, double> cases[] = { { 0.0, 0 }, { 0.3, -1 }, { 0.5, -2 }, { 3.9, -8 },
        { 4.0, -15 }, { 40.0, -15 }, { -0.3, 1 }, { -1.2, 3 } };
    for (const auto& [value, degrees] : cases)
        EXPECT_NEAR(FreehandRotateStep(value), degrees * 0.017453292519943334, 1e-15) << value;
    // A value that is not a number must give no turn, or it would spoil the group's rotation for
    // good.
    EXPECT_EQ(FreehandRotateStep(std::nan("")), 0.0);
}

TEST_F(TransformPreviewTest, FreehandTurnsTheSelectedGroupOnEachCall)
{
    CGroup* group = AddTestGroup(doc, nullptr, 1);
    Select(group);
    doc.SetCurrentCommand(kCommandFreehandRotate);
    struct Case {
        MouseDrag drag;
        double x, y; // degrees after two calls
    };
    // The second pair of a drag turns about x and the first about y. When both are set, only the
    // second counts: -1.2 gives 3 degrees a call, so 6 after two, and y stays at 0.
    const Case cases[] = {
        { { false, 0.0, true, 0.3 }, -2, 0 },
        { { true, 4.5, false, 0.0 }, 0, -30 },
        { { true, 4.5, true, -1.2 }, 6, 0 },
        { {}, 0, 0 },
    };
    for (const Case& c : cases) {
        // Needed for each case, because freehand turning adds to the group's present rotation;
        // unlike the other rotate preview it does not start from a saved copy.
        group->SetRotation(0, 0, 0);
        view.lastDrag = c.drag;
        Canvas canvas;
        // The drag comes from the view, so a null array with a count of 0 is valid for this
        // command.
        DrawRotateFeedback(&canvas.dc, view.handle(), doc, nullptr, 0);
        DrawRotateFeedback(&canvas.dc, view.handle(), doc, nullptr, 0);
        EXPECT_NEAR(group->GetRotation(0), c.x * kDegree, 1e-9);
        EXPECT_NEAR(group->GetRotation(1), c.y * kDegree, 1e-9);
    }
}

TEST_F(TransformPreviewTest, HandleFrameFollowsThePoints)
{
    // The frame (10, 10)-(40, 30) with H1 at (10, 10) and H2 taken 10 to its
    // right: point 0 carries H1, point 1 turns and scales the frame, point 2
    // slants it.
    struct Case {
        const char* name;
        std::vector<CPoint3D> points;
        int scaleMode;
        QRect ink;
        std::vector<QPoint> onFrame, offFrame;
    };
    // In the quarter turn, H1 goes to (50, 40) and H2 lies 20 above it instead of 10 to its right:
    // 90 degrees at scale 2. The width of 30 becomes 60 upwards, to y = 100, and the height of 20
    // becomes 40 to the left, to x = 10. Scale mode 1 keeps 30 and 20. The third point slants the
    // left side by 5 over its height of 20, so it passes (52, 48). In the last case all points
    // coincide, giving no direction, so the frame is only moved.
    const Case cases[] = {
        { "no point: the frame stays", {}, 0, QRect(QPoint(10, 10), QPoint(40, 30)), {}, {} },
        { "one point moves it", { { 50, 40, 0 } }, 0, QRect(QPoint(50, 40), QPoint(80, 60)),
            { { 65, 40 }, { 80, 50 } }, { { 25, 10 } } },
        { "a quarter turn at twice the size", { { 50, 40, 0 }, { 50, 60, 0 } }, 0,
            QRect(QPoint(10, 40), QPoint(50, 100)), { { 50, 70 }, { 30, 100 } }, {} },
        { "scale mode 1 only turns it", { { 50, 40, 0 }, { 50, 60, 0 } }, 1,
            QRect(QPoint(30, 40), QPoint(50, 70)), { { 40, 70 } }, {} },
        { "a third point slants it", { { 50, 40, 0 }, { 60, 40, 0 }, { 55, 60, 0 } }, 0,
            QRect(QPoint(50, 40), QPoint(85, 60)), { { 70, 60 }, { 52, 48 } }, { { 50, 55 } } },
        { "more than eight points", std::vector<CPoint3D>(10, CPoint3D(50, 40, 0)), 0,
            QRect(QPoint(50, 40), QPoint(80, 60)), {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.scaleMode = c.scaleMode;
        Canvas canvas(120, 120);
        std::vector<CPoint3D> points = c.points;
        DrawHandleFrameFeedback(&canvas.dc, view.handle(), doc, points.data(), int(points.size()));
        EXPECT_EQ(canvas.InkBox(), c.ink);
        for (const QPoint& p : c.onFrame)
            EXPECT_TRUE(canvas.Inked(p.x(), p.y())) << p.x() << ", " << p.y();
        for (const QPoint& p : c.offFrame)
            EXPECT_FALSE(canvas.Inked(p.x(), p.y())) << p.x() << ", " << p.y();
    }
}

// The picture moves from the first handle as it was when the picture was
// built, whatever the handles are now (a command that changes them takes
// its last band away where it drew it).
TEST_F(TransformPreviewTest, DragImageShiftsThePictureFromTheHandleItWasBuiltAt)
{
    QImage white(6, 4, QImage::Format_RGB32);
    white.fill(Qt::white);
    CBitmap picture;
    ASSERT_TRUE(picture.CreateFromImage(white));
    view.cacheBitmap = &picture;
    view.cacheBitmapAnchor = doc.GetHandlePoints()->points[0];
    view.scrollBitmapRect = CRect(5, 5, 11, 9);
    // The handle is moved far away after the anchor is stored, so a shift measured from the
    // present handle would put the picture elsewhere.
    doc.GetHandlePoints()->points[0] = CPoint3D(200, 200, 0);

    // White inverted on white is black; the shift of (20.9, 10.9) truncates.
    Canvas canvas;
    CPoint3D cursor[1] = { { 30.9, 20.9, 0 } };
    DrawDragImageFeedback(&canvas.dc, view.handle(), doc, cursor, 1);
    // The shift is (30.9 - 10, 20.9 - 10), cut to (20, 10), so the corner (5, 5) goes to (25, 15);
    // rounding would give (26, 16).
    EXPECT_EQ(canvas.InkBox(), QRect(25, 15, 6, 4));
    EXPECT_EQ(canvas.image.pixel(27, 17), render_test::kBlack);
    // Put back because the fallback below maps the frame from the present handles, not from the
    // anchor.
    doc.GetHandlePoints()->points[0] = view.cacheBitmapAnchor;

    // Two points, or no picture: the handle frame mapped onto the points.
    CPoint3D points[2] = { { 30, 20, 0 }, { 35, 25, 0 } };
    Canvas two, twoFrame;
    DrawDragImageFeedback(&two.dc, view.handle(), doc, points, 2);
    DrawHandleFrameFeedback(&twoFrame.dc, view.handle(), doc, points, 2);
    EXPECT_EQ(two.image, twoFrame.image);
    // H2 lies (5, 5) from H1 instead of (10, 0): a turn of 45 degrees at scale 0.707. The corners
    // go to (30, 20), (45, 35), (35, 45) and (20, 30), which span 20 to 45 both ways.
    EXPECT_EQ(two.InkBox(), QRect(QPoint(20, 20), QPoint(45, 45)));
    view.cacheBitmap = nullptr;
    Canvas without;
    DrawDragImageFeedback(&without.dc, view.handle(), doc, cursor, 1);
    // The frame's coordinates are rounded, not cut as the picture's shift is: 30.9 and 20.9 become
    // 31 and 21.
    EXPECT_EQ(without.InkBox(), QRect(QPoint(31, 21), QPoint(61, 41)));
}

TEST_F(TransformPreviewTest, EffectExtrudesThePickedExtents)
{
    CTestEntity* box = AddTestEntity(doc, nullptr, { { 20, 20, 0 }, { 40, 30, 0 } });
    CTestEntity* group = AddTestEntity(doc, nullptr, { { 0, 0, 0 }, { 90, 90, 0 } });
    group->SetTypeCode(120); // a 3-D group's code: its id one lower is taken
    // The group case depends on the two entities having neighbouring ids, so nothing may be added
    // between them.
    ASSERT_EQ(group->GetID(), box->GetID() + 1);
    view.page.drawingUnit = 5.0;
    const CPoint3D start = { 10, 10, 0 };
    doc.SetCommandPoints(&start, 1);
    view.currentPoint = { 40, 50, 0 }; // an offset of (30, 40), 50 long
    struct Case {
        const char* name;
        int command, option, picked;
        QRect ink;
    };
    const QRect near(QPoint(20, 20), QPoint(40, 30));
    // The unscaled far box is the near one moved by (30, 40), to (50, 60)-(70, 70), so the ink
    // reaches 70. The shadow stays unscaled even with the option on. At a scale of 0.1 the far box
    // is 2 by 1 about the centre. The group's own extents run from 0 to 90, so the ink also shows
    // that the lower id was used.
    const Case cases[] = {
        { "shadow", kCommandShadow, 1, box->GetID(), QRect(QPoint(20, 20), QPoint(70, 70)) },
        { "unscaled 3-D", 10482, 0, box->GetID(), QRect(QPoint(20, 20), QPoint(70, 70)) },
        // Scaled by 5 / 50 about the centre (30, 25): the far box lies inside.
        { "scaled 3-D", 10482, 1, box->GetID(), near },
        { "group picked", kCommandShadow, 0, group->GetID(),
            QRect(QPoint(20, 20), QPoint(70, 70)) },
        { "nothing picked", kCommandShadow, 0, 0, QRect() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.SetCurrentCommand(WORD(c.command));
        app.effectOption = c.option;
        view.pickedId = c.picked;
        Canvas canvas(120, 100);
        // Only the first point is input; the other four are room for the corners that the preview
        // writes.
        CPoint3D points[5] = { { 25, 25, 0 } };
        DrawEffectFeedback(&canvas.dc, view.handle(), doc, points, 1);
        EXPECT_EQ(canvas.InkBox(), c.ink);
        // With nothing picked no corners are computed, so there is nothing to compare.
        if (c.picked) {
            EXPECT_EQ(points[1].x, 40.0);
            EXPECT_EQ(points[1].y, 20.0);
            EXPECT_EQ(points[4].x, 20.0);
        }
    }
}

} // namespace

namespace {

CMatrix4 Shift(double dx, double dy)
{
    CMatrix4 m;
    m.SetTranslation(dx, dy, 0.0);
    return m;
}

} // namespace

TEST_F(TransformPreviewTest, HandleDragMovesTheRememberedEntityAndKeepsItsReferencePoint)
{
    // The line is saved only after its reference point is set, so the undo copy holds that point
    // too. Saving it in AddLine would leave the copy with the earlier one.
    CEntity* kept = AddLine({ 20, 50, 0 }, { 60, 50, 0 }, false);
    kept->SetReferencePoint({ 1, 2, 0 });
    doc.SaveEntityForUndo(kept->GetID());
    Remember(kept);
    for (int pass = 0; pass < 2; ++pass) {
        Canvas canvas(120, 120);
        DrawHandleEntityTransformed(&canvas.dc, view.handle(), doc, Shift(10, 5));
        // Each drag starts again from the saved copy.
        EXPECT_EQ(BoxOf(canvas.image, kRubberBlue), QRect(QPoint(30, 55), QPoint(69, 55)));
    }
    // The entity moves but its reference point does not, even after two drags.
    EXPECT_EQ(kept->GetReferencePoint().x, 1.0);
    EXPECT_EQ(kept->GetReferencePoint().y, 2.0);

    Canvas current(120, 120);
    DrawCurrentEntityTransformed(&current.dc, view.handle(), doc, Shift(0, 20));
    // Row 70 is the remembered line's saved row 50 plus 20. The selected line would show at 40,
    // and a shift added to the last drag at 75.
    EXPECT_EQ(BoxOf(current.image, kRubberBlue), QRect(QPoint(20, 70), QPoint(59, 70)));
}

TEST_F(TransformPreviewTest, EllipseArcOrientationIsMadeCounterClockwise)
{
    // Start (10, 0), end (0, 10) with the direction point below: clockwise,
    // so start and end change places.
    CPoint3D points[7] = { { 0, 0, 0 }, { 10, 0, 0 }, { 0, 10, 0 }, { 0, 0, 0 }, { 0, 0, 0 },
        { 10, 0, 0 }, { 0, -10, 0 } };
    doc.AddEntity(kEllipseArcType, points, 7, nullptr);
    CEntity* arc = doc.GetEntity(doc.GetNextEntityID() - 1);
    // Works on the entity itself, so the points are read back from it instead of from the array
    // above.
    NormalizeEllipseArcOrientation(arc);
    CPoint3D after[7];
    arc->GetPoints(after, 7, 0);
    EXPECT_EQ(after[1].x, 0.0);
    EXPECT_EQ(after[1].y, 10.0);
    EXPECT_EQ(after[2].x, 10.0);
    EXPECT_EQ(after[2].y, 0.0);
}

TEST(EntityOffsetTransform, ShrinksTheFarFaceOnlyWithTheOption)
{
    struct Case {
        double dx, dy;
        int option;
        double x, y; // where the point p itself goes
    };
    const CPoint3D p(100, 50, 0);
    // With the option on, an offset longer than 1 moves p by just 1 in its direction: 4 along x
    // gives 101 and 8 along y gives 51. A shorter one, like 0.5, is kept whole. With the option
    // off the full 4 applies.
    for (const Case& c : { Case { 4, 0, 1, 101, 50 }, Case { 0, 8, 1, 100, 51 },
             Case { 0.5, 0, 1, 100.5, 50 }, Case { 4, 0, 0, 104, 50 } }) {
        CDrawEntity entity;
        entity.Set3DEffectOffset(float(c.dx), float(c.dy));
        entity.Set3DEffectOption(c.option);
        double m[4][4];
        MakeEntityOffsetTransform(entity, p, m);
        // The last component is 1 so that the translation part of the matrix takes effect.
        const double v[4] = { p.x, p.y, 0, 1 };
        double out[4];
        Mat4MulVector(m, v, out);
        EXPECT_NEAR(out[0], c.x, 1e-12) << c.dx << " " << c.option;
        EXPECT_NEAR(out[1], c.y, 1e-12) << c.dy << " " << c.option;
    }
}
