// Arrowheads, control points, point handles and reference marks of draw
// entities, the wide-line outline builders, and the Slant markers.
#include "../support/test_app_context.h"
#include "../support/expected_picture.h"
#include "../support/test_view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/group.h"
#include "geometry/matrix4.h"
#include "geometry/polygon_tests.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "render/line_settings.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <numbers>
#include <ostream>
#include <vector>

namespace {

using Points = std::vector<CPoint3D>;

constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kInk = qRgb(255, 0, 0); // select-point colour
constexpr QRgb kYellow = qRgb(255, 255, 0);
constexpr QRgb kGrey = qRgb(192, 192, 192);
// A triangle with side 10 is 5 * kRoot3, about 8.66, long and 5 wide on either side of its axis,
// which gives the equilateral heads' expected points.
const double kRoot3 = std::sqrt(3.0);

class MarksHost : public TestAppContext {
public:
    MarksHost()
    {
        // Fixed colours let the pixel tests tell the marks from the background. Red is the outline
        // of handles and marks; the paper colour serves when marks are painted over.
        paperColor = RGB(255, 255, 255);
        selectPointColor = RGB(255, 0, 0);
    }
};

// A white picture with a context drawing straight into it. The context keeps the image's address,
// so the image is declared first: it is then destroyed after the context.
struct Canvas {
    Canvas(int width, int height)
        : image(width, height, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        dc.AttachImage(&image);
    }
    // Forces the alpha to 255, as the qRgb constants have it, so that a comparison depends on the
    // colour alone.
    QRgb At(int x, int y) const { return image.pixel(x, y) | 0xFF000000; }
    QImage image;
    CDC dc;
};

// One active identity view: world units, device units and pixels coincide.
class MarksTest : public ::testing::Test {
protected:
    MarksTest()
    {
        doc.SetActiveView(&view);
        doc.AddView(&view);
        // Line settings and end caps are reached through functions that return references to
        // shared state. Resetting both here keeps one test's settings from changing the picture of
        // the next.
        CurrentLineSettings() = LineSettings {};
        ThickLineEndCaps() = kStartCap | kEndCap;
    }

    // Puts an entity into the document the way drawing code expects to find it: registered under a
    // fresh id, owned by the root group and listed among its members. By default there are no
    // arrowheads. ReplacePoints and SetPointCount are called as a pair, so that the array and the
    // count agree.
    CDrawEntity* Add(BYTE type, const Points& points, short start = kNoArrowhead,
        short end = kNoArrowhead, double size = 0.0)
    {
        auto* entity = new CDrawEntity(&doc);
        entity->SetTypeCode(type);
        entity->ReplacePoints(points.data(), int(points.size()));
        entity->SetPointCount(short(points.size()));
        entity->SetArrowheads(start, end);
        entity->SetArrowheadSize(size);
        CGroup* root = doc.GetRootGroup();
        // The id is taken once and used for the entity, the document's map and the root's list;
        // the three must agree for lookups by id to work.
        const int id = doc.GetNextEntityID();
        entity->SetID(id);
        entity->SetOwnerID(root->GetID());
        doc.RegisterEntity(id, entity);
        root->AddMember(id);
        return entity;
    }

    // Members are destroyed in reverse order, so the document goes first, while the view it points
    // to still exists.
    TestViewPort view;
    MarksHost host;
    CKrdDoc doc;
};

struct XY {
    double x, y;
};
using Expected = std::vector<XY>;

void ExpectPoints(const Points& actual, const Expected& expected)
{
    // The size is checked first because the loop indexes both arrays. A failure leaves this helper
    // but not the calling test. Just x and y are compared, with room for rounding in the
    // trigonometry; z is ignored.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << "point " << i;
    }
}

// Heads of size 10 on a line ending at (100, 0), or starting at (0, 0) on a
// line that leaves downwards.
struct HeadCase {
    const char* name;
    short style;
    // 1 asks for the head at the last point, 0 for the one at the first.
    int end;
    float thickness;
    Expected expected;
};

// GoogleTest finds this function by argument-dependent lookup and prints the case's name in place
// of its raw bytes.
void PrintTo(const HeadCase& c, std::ostream* os)
{
    *os << c.name;
}

const Points kAlongX = { { 0, 0, 0 }, { 100, 0, 0 } };
const Points kDownY = { { 0, 0, 0 }, { 0, 50, 0 }, { 30, 50, 0 } };
// The slash is as long as the head size, 10, and lies at 45 degrees, so its ends are 5 * cos 45,
// about 3.54, from the tip in x and in y.
const double kSlash = 5 * std::cos(std::numbers::pi / 4);

// Read against the tip (100, 0) and size 10: plain heads reach 10 back and 2 to either side, large
// ones 15 back and 1.5 to either side. Closed heads repeat their first point. Round ones give the
// centre and two rim points at a quarter of the size, 2.5. A style that has no head, known or not,
// returns the line's own end points.
const HeadCase kHeads[] = {
    { "open", 1, 1, 0, { { 90, 2 }, { 100, 0 }, { 90, -2 } } },
    { "slash", 2, 1, 0, { { 100 + kSlash, kSlash }, { 100 - kSlash, -kSlash } } },
    { "dot", 3, 1, 0, { { 100, 0 }, { 102.5, 0 }, { 100, 2.5 } } },
    { "closed", 4, 1, 0, { { 90, 2 }, { 100, 0 }, { 90, -2 }, { 90, 2 } } },
    { "large", 5, 1, 0, { { 85, 1.5 }, { 100, 0 }, { 85, -1.5 }, { 85, 1.5 } } },
    { "none", 6, 1, 0, { { 0, 0 }, { 100, 0 } } },
    { "circle", 7, 1, 0, { { 100, 0 }, { 102.5, 0 }, { 100, 2.5 } } },
    { "hollow", 8, 1, 0, { { 90, 2 }, { 100, 0 }, { 90, -2 }, { 90, 2 } } },
    { "hollow_large", 9, 1, 0, { { 85, 1.5 }, { 100, 0 }, { 85, -1.5 }, { 85, 1.5 } } },
    { "open_equilateral", 10, 1, 0,
        { { 100 - 5 * kRoot3, 5 }, { 100, 0 }, { 100 - 5 * kRoot3, -5 } } },
    { "equilateral", 11, 1, 0,
        { { 100 - 5 * kRoot3, 5 }, { 100, 0 }, { 100 - 5 * kRoot3, -5 },
            { 100 - 5 * kRoot3, 5 } } },
    { "hollow_equilateral", 12, 1, 0,
        { { 100 - 5 * kRoot3, 5 }, { 100, 0 }, { 100 - 5 * kRoot3, -5 },
            { 100 - 5 * kRoot3, 5 } } },
    { "unknown_style", 13, 1, 0, { { 0, 0 }, { 100, 0 } } },
    { "style_zero", 0, 1, 0, { { 0, 0 }, { 100, 0 } } },
    // Thickness 3 spans 3 device units: the tip moves 3 * 10 / 4 forward and
    // the barbs widen by 3. Thickness 1 is not visible and changes nothing.
    { "thick_visible", 4, 1, 3, { { 90, 5 }, { 107.5, 0 }, { 90, -5 }, { 90, 5 } } },
    { "thick_invisible", 4, 1, 1, { { 90, 2 }, { 100, 0 }, { 90, -2 }, { 90, 2 } } },
};

class ArrowheadShape : public MarksTest, public ::testing::WithParamInterface<HeadCase> { };

TEST_P(ArrowheadShape, PointsFollowTheStyle)
{
    const HeadCase& c = GetParam();
    CDrawEntity* entity = Add(kLineType, kAlongX, kNoArrowhead, c.style, 10.0);
    entity->SetLineThickness(c.thickness);
    Points head;
    // The final 0 keeps round heads as centre and rim points; with 1 they are turned into a
    // polygon, as a later test checks.
    EXPECT_EQ(entity->GetArrowheadPoints(head, c.end, 0), int(c.expected.size()));
    ExpectPoints(head, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Styles, ArrowheadShape, ::testing::ValuesIn(kHeads),
    [](const auto& info) { return info.param.name; });

TEST_F(MarksTest, StartHeadPointsBackAlongTheFirstSegment)
{
    // The first segment runs from (0, 0) up to (0, 50); the tip is (0, 0).
    CDrawEntity* entity = Add(kLineType, kDownY, 4, kNoArrowhead, 10.0);
    Points head;
    ASSERT_EQ(entity->GetArrowheadPoints(head, 0, 0), 4);
    // The head of the end case turned by a quarter: there the first barb lies at (-10, 2) from the
    // tip, here at (2, 10).
    ExpectPoints(head, { { 2, 10 }, { 0, 0 }, { -2, 10 }, { 2, 10 } });
}

TEST_F(MarksTest, ThicknessIsNotVisibleWithoutAView)
{
    // With the view in place the same line, 3 thick, has its tip at 107.5 and barbs at 5. Without
    // one there is no scale to turn the thickness into device units, so the thin shape is
    // expected.
    doc.RemoveView(&view); // a drawing without a view has no active view
    CDrawEntity* entity = Add(kLineType, kAlongX, kNoArrowhead, 4, 10.0);
    entity->SetLineThickness(3.0f);
    Points head;
    ASSERT_EQ(entity->GetArrowheadPoints(head, 1, 0), 4);
    ExpectPoints(head, { { 90, 2 }, { 100, 0 }, { 90, -2 }, { 90, 2 } });
}

TEST_F(MarksTest, RoundHeadsBecomeACircleAboutTheTip)
{
    CDrawEntity* entity = Add(kLineType, kAlongX, kNoArrowhead, 3, 10.0);
    Points head;
    const int count = entity->GetArrowheadPoints(head, 1, 1);
    ASSERT_GT(count, 8);
    ASSERT_EQ(int(head.size()), count);
    for (const CPoint3D& p : head)
        EXPECT_NEAR(std::hypot(p.x - 100, p.y), 2.5, 1e-9);
}

TEST_F(MarksTest, ShortLinesHaveNoEndSegment)
{
    CDrawEntity* entity = Add(kLineType, { { 5, 5, 0 } }, kNoArrowhead, 4, 10.0);
    // Filled with ones beforehand, so the zeros in the check must have been written by the call.
    // One point makes no segment.
    CPoint3D segment[2] = { { 1, 1, 1 }, { 1, 1, 1 } };
    entity->GetEndSegment(segment, 1);
    ExpectPoints({ segment[0], segment[1] }, { { 0, 0 }, { 0, 0 } });
}

// Tip and size handle: the end head wins, the start head serves when the end
// has none.
TEST_F(MarksTest, TipAndHandleFollowTheHeadInUse)
{
    // The expected handle is the last point of the head's outline. An open head ends at the barb
    // (90, -2); a closed one returns to its first, (90, 2). At the start of the line the closed
    // head is turned about, which gives (10, -2).
    const struct {
        short start, end;
        XY tip, handle;
    } cases[] = {
        { 4, 4, { 100, 0 }, { 90, 2 } },
        { 4, kNoArrowhead, { 0, 0 }, { 10, -2 } },
        { kNoArrowhead, 1, { 100, 0 }, { 90, -2 } },
        { kNoArrowhead, kNoArrowhead, { 0, 0 }, { 0, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "/" << c.end);
        CDrawEntity* entity = Add(kLineType, { { 0, 0, 0 }, { 100, 0, 0 } }, c.start, c.end, 10.0);
        // Preset to 9 so that the case without heads shows both points being set to zero, not left
        // alone.
        CPoint3D tip(9, 9, 9), handle(9, 9, 9);
        entity->GetArrowTipPoint(&tip);
        entity->GetArrowheadHandlePoint(&handle);
        ExpectPoints({ tip, handle }, { c.tip, c.handle });
    }
}

TEST_F(MarksTest, DraggingTheSizeHandleSetsTheSize)
{
    CDrawEntity* entity = Add(kLineType, kAlongX, kNoArrowhead, 4, 10.0);
    Canvas canvas(8, 8);
    // The new size is the distance from the tip: from (100, 0) to (115, 20) it is the root of 15 *
    // 15 + 20 * 20, which is 25.
    entity->SetArrowheadSizeFromPoint(&canvas.dc, view.handle(), 115.0, 20.0);
    EXPECT_DOUBLE_EQ(entity->GetArrowheadSize(), 25.0);

    CMatrix4 scale;
    scale.SetIdentity();
    scale(0, 0) = 2.0;
    scale(0, 3) = 5.0;
    // The size is mapped like an x coordinate, with the translation included: 2 * 25 + 5 = 55.
    entity->TransformArrowheadSize(scale);
    EXPECT_DOUBLE_EQ(entity->GetArrowheadSize(), 55.0);
}

// Control points: within 4 device units in x and y; the drag record names
// the entity and the point.
struct ControlCase {
    const char* name;
    BYTE type;
    int pointCount;
    // The reach is a square and includes its edge. (34, 24) is 4 off point 2 in both directions,
    // about 5.7 away in a straight line, and still hits; (35, 20) is 5 off both neighbours and
    // misses.
    CPoint3D probe;
    // 6 for a hit, 0 for none.
    int result;
    // Compared just on a hit. Which points answer depends on the type: 1 and 2 for the elliptic
    // arc but not its centre 0, the second last point for the face and the round box.
    int index;
};

void PrintTo(const ControlCase& c, std::ostream* os)
{
    *os << c.name;
}

// Point i of every test entity lies at (10 + 10 i, 20).
const ControlCase kControls[] = {
    { "arc_end_within_4", kEllipseArcType, 5, { 34, 24, 0 }, 6, 2 },
    { "arc_end_5_away", kEllipseArcType, 5, { 35, 20, 0 }, 0, 0 },
    { "arc_start_point", kEllipseArcType, 5, { 20, 17, 0 }, 6, 1 },
    { "arc_centre_is_no_control", kEllipseArcType, 5, { 10, 20, 0 }, 0, 0 },
    { "ellipse_has_none", kEllipseType, 5, { 20, 20, 0 }, 0, 0 },
    { "moon_first", kMoonType, 4, { 10, 20, 0 }, 6, 0 },
    { "face_second_last", kFaceType, 6, { 50, 20, 0 }, 6, 4 },
    { "round_box_radius", kRoundBoxType, 7, { 60, 20, 0 }, 6, 5 },
    { "clock_second_hand", kClockType, 9, { 90, 20, 0 }, 6, 8 },
    { "clock_short_of_points", kClockType, 6, { 90, 20, 0 }, 0, 0 },
    { "other_type", kLineType, 5, { 20, 20, 0 }, 0, 0 },
};

class ControlPoints : public MarksTest, public ::testing::WithParamInterface<ControlCase> { };

// Three points come out as (10, 20), (20, 20) and (30, 20), so a probe's x tells which index it
// aims at.
Points Row(int count)
{
    Points points;
    for (int i = 0; i < count; ++i)
        points.push_back(CPoint3D(10 + 10 * i, 20, 0));
    return points;
}

TEST_P(ControlPoints, HitWithinFourUnits)
{
    const ControlCase& c = GetParam();
    CDrawEntity* entity = Add(c.type, Row(c.pointCount));
    *doc.GetControlPointDrag() = { -5, -5, -5 };
    // The drag record was filled with -5, a value no hit produces. On a miss the id must still be
    // -5: the test writes to the record when it finds something and leaves it alone otherwise.
    EXPECT_EQ(entity->HitTestControlPoints(c.probe), c.result);
    const CControlPointDrag& drag = *doc.GetControlPointDrag();
    if (c.result) {
        EXPECT_EQ(drag.id, entity->GetID());
        EXPECT_EQ(drag.index, c.index);
        EXPECT_EQ(drag.part, 0);
    } else {
        EXPECT_EQ(drag.id, -5);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, ControlPoints, ::testing::ValuesIn(kControls),
    [](const auto& info) { return info.param.name; });

TEST_F(MarksTest, ArrowheadsHideTheControlPointsFromTheHandleTest)
{
    // An elliptic arc with a head: only the size handle answers, and its
    // drag record names the point count.
    CDrawEntity* arc
        = Add(kEllipseArcType, { { 0, 0, 0 }, { 20, 0, 0 }, { 0, 20, 0 } }, kNoArrowhead, 4, 5.0);
    CPoint3D handle;
    arc->GetArrowheadHandlePoint(&handle);
    // The handle's position is rounded to the nearest whole device unit, so that the probes at
    // exactly 4 and 5 units do not depend on its fraction.
    const int hx = int(std::floor(handle.x + 0.5)), hy = int(std::floor(handle.y + 0.5));
    // Keeps the handle well away from control point 1 at (20, 0). Otherwise the next probe could
    // hit the handle and would say nothing about the control point.
    ASSERT_GT(std::hypot(hx - 20, hy), 10.0);
    EXPECT_EQ(arc->HitTestControlPoints(CPoint3D(20, 0, 0)), 0);
    EXPECT_EQ(arc->HitTestControlPoints(CPoint3D(hx + 4, hy - 4, 0)), 6);
    EXPECT_EQ(doc.GetControlPointDrag()->id, arc->GetID());
    // The arc's own points are 0 to 2, so the point count 3 cannot be confused with one of them
    // and marks the size handle.
    EXPECT_EQ(doc.GetControlPointDrag()->index, 3);
    EXPECT_EQ(arc->HitTestControlPoints(CPoint3D(hx + 5, hy, 0)), 0);
    EXPECT_EQ(arc->HitTestArrowheadHandle(hx, hy + 5), 0);
}

TEST_F(MarksTest, ReferenceMarksAreDiamondsAtTheControlPoints)
{
    // Elliptic arc: control points 1 (20, 20) and 2 (40, 20). The arrowhead
    // handle is not marked for it.
    CDrawEntity* arc = Add(
        kEllipseArcType, { { 0, 0, 0 }, { 20, 20, 0 }, { 40, 20, 0 } }, kNoArrowhead, 4, 10.0);
    Canvas canvas(64, 40);
    // With 0 the mark is filled yellow and edged in the select colour; with 1, further down, it is
    // painted wholly in the paper colour to take it away.
    arc->DrawReferencePoints(&canvas.dc, view.handle(), 0);
    for (const int x : { 20, 40 }) {
        EXPECT_EQ(canvas.At(x, 20), kYellow);
        EXPECT_EQ(canvas.At(x, 16), kInk);
        EXPECT_EQ(canvas.At(x + 4, 20), kInk);
        EXPECT_EQ(canvas.At(x, 24), kInk);
        EXPECT_EQ(canvas.At(x - 4, 20), kInk);
        // 3 off in both directions: inside a square of half width 4, but outside the diamond,
        // whose x and y distances may add up to 4 at most.
        EXPECT_EQ(canvas.At(x - 3, 17), kWhite) << "outside the diamond";
        EXPECT_EQ(canvas.At(x, 15), kWhite);
    }
    EXPECT_EQ(canvas.At(0, 0), kWhite);

    // Blue paper makes the erased mark visible on the white canvas; with white paper the check
    // could not tell painting from leaving out.
    host.paperColor = RGB(0, 0, 255);
    arc->DrawReferencePoints(&canvas.dc, view.handle(), 1);
    EXPECT_EQ(canvas.At(20, 20), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.At(20, 16), qRgb(0, 0, 255));
}

TEST_F(MarksTest, ReferenceMarkOfOtherTypesIsTheSizeHandle)
{
    Canvas canvas(64, 40);
    Add(kLineType, { { 0, 20, 0 }, { 50, 20, 0 } })
        ->DrawReferencePoints(&canvas.dc, view.handle(), 0);
    // An untouched canvas of the same size serves as the expected picture.
    EXPECT_EQ(Canvas(64, 40).image, canvas.image) << "no arrowheads, no mark";
    // Head of size 10 at (50, 20): handle at (40, 22).
    Add(kLineType, { { 0, 20, 0 }, { 50, 20, 0 } }, kNoArrowhead, 4, 10.0)
        ->DrawReferencePoints(&canvas.dc, view.handle(), 0);
    EXPECT_EQ(canvas.At(40, 22), kYellow);
    EXPECT_EQ(canvas.At(40, 18), kInk);
}

TEST_F(MarksTest, PointHandlesShowTheEditedPoints)
{
    CDrawEntity* line = Add(kLineType, { { 10, 10, 0 }, { 30, 10, 0 }, { 50, 10, 0 } });
    CDrawEntity* arc = Add(kEllipseArcType, Row(5));
    Canvas canvas(100, 30);
    // Names the entity whose points are being edited. The selected index 1 applies to it alone:
    // the arc has a point 1 too, at (20, 20), and that one stays hollow.
    doc.SetPointEditEntityID(line->GetID());
    doc.GetSelectedPointIndices() = { 1 };
    line->DrawPointHandles(&canvas.dc, view.handle());
    arc->DrawPointHandles(&canvas.dc, view.handle());
    // Squares from (x - 2, y - 2) to (x + 3, y + 3), right and bottom
    // excluded; the selected point's is filled.
    EXPECT_EQ(canvas.At(10, 10), kWhite);
    EXPECT_EQ(canvas.At(8, 8), kInk);
    EXPECT_EQ(canvas.At(12, 12), kInk);
    EXPECT_EQ(canvas.At(13, 13), kWhite);
    EXPECT_EQ(canvas.At(30, 10), kInk);
    EXPECT_EQ(canvas.At(50, 10), kWhite);
    EXPECT_EQ(canvas.At(48, 10), kInk);
    // The arc shows its first three points only, none of them filled.
    for (const int x : { 10, 20, 30 }) {
        EXPECT_EQ(canvas.At(x - 2, 20), kInk);
        EXPECT_EQ(canvas.At(x, 20), kWhite);
    }
    // The arc's fourth and fifth points are at x 40 and 50, so their squares would have left edges
    // at 38 and 48.
    EXPECT_EQ(canvas.At(38, 20), kWhite);
    EXPECT_EQ(canvas.At(48, 20), kWhite);
}

// Point handles and the selection's reference marks on a picture with the
// copy mix are solid rectangles; on a context that scales (here by 1) they
// are outlined squares. Both paint the same pixels, over edited points,
// every reference mark, clips and a moved origin.
struct PointHandlesCase {
    const char* name;
    Points points;
    std::vector<int> edited; // indices of the edited points, filled
    // At most 4, the number of mark positions the test provides.
    int references; // reference marks in the document's handle record
    // 1 clips to a single rectangle, 2 to the union of two overlapping ones, whose shape is no
    // longer a rectangle.
    int clipRects; // 0: no clip
    // The window origin in x. With 1000 here, a point at x 1010 is drawn at pixel 10.
    int originX;
};

void PrintTo(const PointHandlesCase& c, std::ostream* os)
{
    *os << c.name;
}

class PointHandleSquares : public MarksTest, public ::testing::WithParamInterface<PointHandlesCase> {
protected:
    // Gives neighbouring pixels different colours, so that a stray or missing pixel shows
    // anywhere. On the 64 x 48 picture the components reach 252, 188 and 220, within the range of
    // a byte.
    static QRgb Pattern(int x, int y) { return qRgb(x * 4, y * 4, (x + y) * 2); }

    // Draws the handles once on the patterned picture, through either path. The flag changes
    // nothing but the mapping mode, so clip, origin and handles are the same for both pictures.
    QImage Draw(CDrawEntity* entity, bool scalable)
    {
        const PointHandlesCase& c = GetParam();
        QImage image(64, 48, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, Pattern(x, y));
        CDC dc;
        dc.AttachImage(&image);
        if (scalable) {
            // Equal window and viewport extents scale by 3 / 3 = 1. The coordinates stay as they
            // were, but the context now counts as scaling, which selects the outlined squares.
            dc.SetMapMode(MM_ANISOTROPIC);
            dc.SetWindowExt(3, 3);
            dc.SetViewportExt(3, 3);
        }
        dc.SetWindowOrg(c.originX, 0);
        CRgn clip;
        if (c.clipRects > 0) {
            clip.CreateRectRgn(4, 3, 30, 40);
            if (c.clipRects > 1) {
                CRgn second;
                second.CreateRectRgn(24, 20, 60, 46);
                clip.CombineRgn(&clip, &second, RGN_OR);
            }
            dc.SelectClipRgn(&clip);
        }
        entity->DrawPointHandles(&dc, view.handle());
        // The context's pen and brush are as they were.
        EXPECT_EQ(dc.GetCurrentPen(), dc.SelectStockObject(BLACK_PEN));
        EXPECT_EQ(dc.GetCurrentBrush(), dc.SelectStockObject(WHITE_BRUSH));
        return image;
    }
};

TEST_P(PointHandleSquares, SolidRectanglesPaintWhatOutlinedSquaresPaint)
{
    const PointHandlesCase& c = GetParam();
    CDrawEntity* line = Add(kLineType, c.points);
    if (!c.edited.empty()) {
        doc.SetPointEditEntityID(line->GetID());
        doc.GetSelectedPointIndices() = c.edited;
    }
    CHandleRecord& record = *doc.GetHandlePoints();
    const CPoint3D marks[4] = { { 20, 24, 0 }, { 40, 10, 0 }, { 44, 36, 0 }, { 12, 40, 0 } };
    // The handle record lives in the document, so the marks are set once here and both drawings
    // below read the same ones.
    record.count = c.references;
    for (int i = 0; i < c.references; ++i)
        record.points[i] = marks[i];
    const QImage solid = Draw(line, false);
    const QImage outlined = Draw(line, true);
    int changed = 0, differ = 0;
    for (int y = 0; y < solid.height(); ++y)
        for (int x = 0; x < solid.width(); ++x) {
            changed += solid.pixel(x, y) != Pattern(x, y);
            differ += solid.pixel(x, y) != outlined.pixel(x, y);
        }
    // Two untouched pictures would also be equal; this makes sure that handles were painted inside
    // the picture and the clip.
    EXPECT_GT(changed, 20);
    EXPECT_EQ(differ, 0);
}

INSTANTIATE_TEST_SUITE_P(Handles, PointHandleSquares,
    ::testing::Values(
        PointHandlesCase { "TwoPoints", { { 10, 10, 0 }, { 50, 30, 0 } }, {}, 0, 0, 0 },
        PointHandlesCase { "EditedMiddle", { { 10, 10, 0 }, { 30, 10, 0 }, { 50, 10, 0 } }, { 1 }, 0, 0, 0 },
        PointHandlesCase { "EditedAll", { { 10, 10, 0 }, { 30, 30, 0 }, { 50, 10, 0 } }, { 0, 1, 2 }, 0, 0, 0 },
        PointHandlesCase { "Overlapping", { { 10, 10, 0 }, { 12, 11, 0 }, { 14, 13, 0 } }, { 1 }, 0, 0, 0 },
        PointHandlesCase { "AtTheEdges", { { 0, 0, 0 }, { 63, 47, 0 }, { -1, 47, 0 } }, {}, 0, 0, 0 },
        PointHandlesCase { "OneReference", { { 10, 10, 0 }, { 50, 30, 0 } }, {}, 1, 0, 0 },
        PointHandlesCase { "FourReferences", { { 10, 10, 0 }, { 50, 30, 0 } }, { 0 }, 4, 0, 0 },
        PointHandlesCase { "ClipRect", { { 6, 6, 0 }, { 28, 38, 0 } }, {}, 4, 1, 0 },
        PointHandlesCase { "TwoClipRects", { { 6, 6, 0 }, { 28, 22, 0 }, { 58, 44, 0 } }, { 2 }, 3, 2, 0 },
        PointHandlesCase { "MovedOrigin", { { 1010, 10, 0 }, { 1050, 30, 0 } }, { 1 }, 0, 0, 1000 }),
    [](const ::testing::TestParamInfo<PointHandlesCase>& info) { return std::string(info.param.name); });

// Drawn entities with their selection: a box and a line with an arrowhead,
// each with its eight frame handles, kept as a reference picture.
TEST_F(MarksTest, SelectionFramesWithHandles)
{
    CDrawEntity* box = Add(
        kLineType, { { 20, 20, 0 }, { 70, 20, 0 }, { 70, 60, 0 }, { 20, 60, 0 }, { 20, 20, 0 } });
    CDrawEntity* line = Add(kLineType, { { 90, 20, 0 }, { 126, 60, 0 } }, kNoArrowhead, 1, 8.0);
    Canvas canvas(140, 80);
    for (CDrawEntity* entity : { box, line }) {
        // Add does not compute extents, and the frame handles are placed about them, so this comes
        // before drawing. The selection goes last and lies over the entity's own lines.
        entity->RecalcExtents(0, 0);
        entity->Draw(&canvas.dc, view.handle(), 0, 1);
        entity->DrawSelection(&canvas.dc, view.handle());
    }
    // Handle squares span x - 4 .. x + 2 around each corner and midpoint.
    for (const auto& [x, y] :
        { std::pair { 20, 20 }, { 70, 20 }, { 70, 60 }, { 20, 60 }, { 45, 20 }, { 20, 40 } }) {
        EXPECT_EQ(canvas.At(x - 4, y - 4), kInk) << x << ", " << y;
        EXPECT_EQ(canvas.At(x + 2, y + 2), kInk) << x << ", " << y;
        EXPECT_NE(canvas.At(x - 5, y - 5), kInk) << x << ", " << y;
    }
    // The line's frame starts at (90, 20), and its corner square 4 before that. Its top side runs
    // to x 126, so the middle handle is centred at 108 and starts at 104.
    EXPECT_EQ(canvas.At(86, 16), kInk);
    EXPECT_EQ(canvas.At(104, 16), kInk) << "the top edge handle";

    const QString path = QString(TESSALY_TEST_DATA) + "/entities/selection.png";
    const QImage expected(path);
    if (expected.isNull()) {
        // Leaves the drawn picture in the working directory, so that it can be looked at and used
        // as the new reference. The test still fails.
        canvas.image.save("selection.png");
        FAIL() << "no reference image " << path.toStdString();
    }
    // A picture read from a file may have another pixel format, and images of different formats do
    // not compare equal, so it is converted first.
    EXPECT_EQ(expected.convertToFormat(QImage::Format_RGB32), canvas.image);
}

TEST_F(MarksTest, EllipseHandlesSitOnItsFrameSides)
{
    CDrawEntity* ellipse = Add(kEllipseType, Row(3));
    // The frame runs from (10, 10) to (50, 30), apart from the entity's own points.
    // UpdateScreenFrame has to follow, as the handles are taken from the frame on the screen.
    ellipse->SetFrameBox(CPoint3D(10, 10, 0), CPoint3D(50, 30, 0));
    ellipse->UpdateScreenFrame(view.handle());
    Canvas canvas(64, 40);
    ellipse->DrawPointHandles(&canvas.dc, view.handle());
    // Midpoints of the sides 1-2 (50, 20) and 2-3 (30, 30).
    EXPECT_EQ(canvas.At(48, 20), kInk);
    EXPECT_EQ(canvas.At(30, 28), kInk);
    // (28, 20) would be the edge of a square about the ellipse's own point (30, 20), and (30, 8)
    // that of one about the middle of side 0-1. Neither is shown.
    EXPECT_EQ(canvas.At(28, 20), kWhite);
    EXPECT_EQ(canvas.At(30, 8), kWhite);
}

TEST_F(MarksTest, BezierHandleLinesJoinAnchorsToTheirHandles)
{
    // Anchors 0, 3 and 6 with handles 1, 2, 4 and 5, on a row 10 apart.
    Points points;
    // Gives (10, 10), (30, 20), (50, 20), (70, 10), (90, 20), (110, 20) and (130, 10): anchors at
    // y 10, handles at y 20. The pixels checked below are the middles of the six segments.
    for (int i = 0; i < 7; ++i)
        points.push_back(CPoint3D(10 + 20 * i, 10 + (i % 3 == 0 ? 0 : 10), 0));
    CDrawEntity* curve = Add(kNewBezierType, points);
    Canvas canvas(160, 30);
    curve->DrawPointHandles(&canvas.dc, view.handle());
    // 0-1 rises to (30, 20); 1-2 runs flat at y 20 and is not drawn.
    EXPECT_EQ(canvas.At(20, 15), kGrey);
    EXPECT_EQ(canvas.At(40, 20), kWhite);
    EXPECT_EQ(canvas.At(60, 15), kGrey);
    EXPECT_EQ(canvas.At(80, 15), kGrey);
    EXPECT_EQ(canvas.At(100, 20), kWhite);
    EXPECT_EQ(canvas.At(120, 15), kGrey);
}

TEST_F(MarksTest, FarHandlesAreNotDrawn)
{
    // The device context shows device x from 3000 on at pixel 0, so the
    // square about x 2999 ends at pixel 1.
    const struct {
        double x;
        bool drawn;
    } cases[] = { { 2999, true }, { 3000, false }, { -3000, false } };
    for (const auto& c : cases) {
        Canvas canvas(16, 16);
        // Moves the limit at 3000 into view. A square about 2999 covers 2997 to 3001, which is up
        // to pixel 1. One about 3000 would reach pixel 2, so an empty canvas shows that it was
        // left out.
        canvas.dc.SetWindowOrg(3000, 0);
        Add(kLineType, { { c.x, 8, 0 } })->DrawPointHandles(&canvas.dc, view.handle());
        EXPECT_EQ(canvas.image != Canvas(16, 16).image, c.drawn) << c.x;
        if (c.drawn) {
            EXPECT_EQ(canvas.At(1, 8), kInk);
        }
    }
}

// Each style drawn in a 40 x 30 cell, tip at (cell + 35, 15), size 20.
QImage DrawAllStyles(const std::vector<CDrawEntity*>& entities, CViewPort* view)
{
    Canvas canvas(480, 30);
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* old = canvas.dc.SelectObject(&pen);
    for (CDrawEntity* entity : entities)
        entity->DrawArrowheads(&canvas.dc, view);
    // The pen is destroyed before the canvas, so the context gets its old pen back while this one
    // still exists.
    canvas.dc.SelectObject(old);
    return canvas.image;
}

TEST_F(MarksTest, AllTwelveStylesDrawn)
{
    std::vector<CDrawEntity*> entities;
    // Style n fills the cell from x 40 * (n - 1), so twelve styles take 480 pixels. DrawArrowheads
    // leaves out the line itself, and what is inked belongs to the heads.
    for (int style = 1; style <= 12; ++style) {
        const double x = 40.0 * (style - 1);
        entities.push_back(Add(
            kLineType, { { x + 2, 15, 0 }, { x + 35, 15, 0 } }, kNoArrowhead, short(style), 20.0));
    }
    const QImage actual = DrawAllStyles(entities, view.handle());
    // Reads a pixel by its distance from a style's tip, with the alpha masked off. For style 4 and
    // dx -20 that is x 120 + 35 - 20 = 135.
    auto at = [&](int style, int dx, int dy) {
        return actual.pixel(40 * (style - 1) + 35 + dx, 15 + dy) & 0xFFFFFF;
    };
    const QRgb white = kWhite & 0xFFFFFF, black = kBlack & 0xFFFFFF;
    // Inside the triangle (base 20 back, half width 4): filled styles only.
    for (const int style : { 4, 8 })
        EXPECT_EQ(at(style, -14, 0), style == 4 ? black : white) << style;
    // The base of the closed triangles, absent from the open ones.
    for (const int style : { 1, 4, 8 })
        EXPECT_EQ(at(style, -20, 0), style == 1 ? white : black) << style;
    EXPECT_EQ(at(1, -20, 4), black);
    EXPECT_EQ(at(1, 0, 0), black);
    // Large heads reach 30 back; equilateral ones 17.3 back, 10 wide.
    EXPECT_EQ(at(5, -28, 0), black);
    EXPECT_EQ(at(9, -28, 0), white);
    EXPECT_EQ(at(9, -30, 0), black);
    // 12 back lies inside a triangle 17.3 long: inked when the style is filled, white when it is
    // hollow.
    EXPECT_EQ(at(11, -12, 0), black);
    EXPECT_EQ(at(12, -12, 0), white);
    EXPECT_EQ(at(10, -17, 10), black);
    EXPECT_EQ(at(10, -17, 0), white);
    // Round heads of radius 5: filled dot, hollow circle.
    EXPECT_EQ(at(3, 0, 0), black);
    EXPECT_EQ(at(7, 0, 0), white);
    EXPECT_EQ(at(7, 5, 0), black);
    // The slash crosses the tip at 45 degrees: (7, 7) off it is inked.
    EXPECT_EQ(at(2, 6, 6), black);
    EXPECT_EQ(at(2, -6, -6), black);
    EXPECT_EQ(at(2, 6, -6), white);
    // No head draws nothing.
    for (int x = 200; x < 240; ++x)
        ASSERT_EQ(actual.pixel(x, 0) & 0xFFFFFF, white);
    // Column 220 crosses the middle of the style 6 cell, where any head or shaft would show.
    for (int y = 0; y < 30; ++y)
        ASSERT_EQ(actual.pixel(40 * 5 + 20, y) & 0xFFFFFF, white) << "style 6 cell";

    // The single pixels above say what went wrong; the picture as a whole catches changes they
    // miss.
    test_support::ExpectPicture(actual, "entities/arrowheads");
}

TEST_F(MarksTest, SlantMarkersCrossTheMiddleOfEachSide)
{
    CDrawEntity* entity = Add(kLineType, { { 10, 10, 0 }, { 50, 40, 0 } });
    entity->SetFrameBox(CPoint3D(10, 10, 0), CPoint3D(50, 40, 0));
    // The markers are placed by the screen frame, so it must be brought up to date after the box
    // is set and before they are drawn.
    entity->UpdateScreenFrame(view.handle());
    Canvas canvas(64, 50);
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* old = canvas.dc.SelectObject(&pen);
    entity->DrawSlantMarkers(&canvas.dc, view.handle());
    canvas.dc.SelectObject(old);
    // Side 0-1 along +x: the shaft (20, 13)-(40, 13), heads back to (23, 10)
    // and (37, 10) and on to (23, 16) and (37, 16).
    for (int x = 20; x < 40; ++x)
        EXPECT_EQ(canvas.At(x, 13), kBlack) << x;
    EXPECT_EQ(canvas.At(22, 11), kBlack);
    EXPECT_EQ(canvas.At(22, 15), kBlack);
    EXPECT_EQ(canvas.At(38, 11), kBlack);
    // The side itself, y 10, is not drawn, and neither is the gap between it and the shaft 3
    // further in. The shaft is 20 long and centred on the side: 30 plus and minus 10.
    EXPECT_EQ(canvas.At(30, 10), kWhite);
    EXPECT_EQ(canvas.At(30, 12), kWhite);
    // Side 1-2 along +y: the shaft turned with it, at x 47 from y 15 to 35.
    for (int y = 15; y < 35; ++y)
        EXPECT_EQ(canvas.At(47, y), kBlack) << y;
    EXPECT_EQ(canvas.At(50, 25), kWhite);
}

// Outline builders.

struct OutlineCase {
    const char* name;
    Points input;
    // The full width, so the sides lie half of it from the line: 1 for a width of 2.
    double width;
    // The left side follows the input and the right side runs back, so that left, right and the
    // first point again form one closed ring. A closed input gives two closed sides: for the
    // square 5 + 5 + 1 = 11 points. Repeated points count once, and an input with fewer than two
    // different points gives nothing.
    Expected left, right, outline;
};

void PrintTo(const OutlineCase& c, std::ostream* os)
{
    *os << c.name;
}

const OutlineCase kOutlines[] = {
    { "straight", { { 0, 0, 0 }, { 10, 0, 0 } }, 2, { { 0, 1 }, { 10, 1 } },
        { { 10, -1 }, { 0, -1 } }, { { 0, 1 }, { 10, 1 }, { 10, -1 }, { 0, -1 }, { 0, 1 } } },
    { "repeated_points", { { 0, 0, 0 }, { 0, 0, 0 }, { 10, 0, 0 }, { 10, 0, 0 } }, 2,
        { { 0, 1 }, { 10, 1 } }, { { 10, -1 }, { 0, -1 } },
        { { 0, 1 }, { 10, 1 }, { 10, -1 }, { 0, -1 }, { 0, 1 } } },
    { "right_angle", { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 } }, 2,
        { { 0, 1 }, { 9, 1 }, { 9, 10 } }, { { 11, 10 }, { 11, -1 }, { 0, -1 } },
        { { 0, 1 }, { 9, 1 }, { 9, 10 }, { 11, 10 }, { 11, -1 }, { 0, -1 }, { 0, 1 } } },
    { "closed_square", { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 }, { 0, 0, 0 } }, 2,
        { { 1, 1 }, { 9, 1 }, { 9, 9 }, { 1, 9 }, { 1, 1 } },
        { { -1, -1 }, { -1, 11 }, { 11, 11 }, { 11, -1 }, { -1, -1 } },
        { { 1, 1 }, { 9, 1 }, { 9, 9 }, { 1, 9 }, { 1, 1 }, { -1, -1 }, { -1, 11 }, { 11, 11 },
            { 11, -1 }, { -1, -1 }, { 1, 1 } } },
    { "one_point_repeated", { { 3, 3, 0 }, { 3, 3, 0 }, { 3, 3, 0 } }, 2, {}, {}, {} },
    { "no_points", {}, 2, {}, {}, {} },
};

class WideOutline : public ::testing::TestWithParam<OutlineCase> { };

TEST_P(WideOutline, SidesAndClosedOutline)
{
    const OutlineCase& c = GetParam();
    // A stale point and a count of -1 show that the builders clear the output and set the count
    // even when there is nothing to build.
    Points side { { 7, 7, 7 } };
    int count = -1;
    Points input = c.input;
    OffsetPolylineLeft(input.data(), int(input.size()), c.width, side, &count);
    EXPECT_EQ(count, int(c.left.size()));
    ExpectPoints(side, c.left);
    // The input is copied again before each call because the builders take repeated points out of
    // it in place.
    input = c.input;
    OffsetPolylineRight(input.data(), int(input.size()), c.width, side, &count);
    EXPECT_EQ(count, int(c.right.size()));
    ExpectPoints(side, c.right);
    input = c.input;
    BuildWidePolylineOutline(input.data(), int(input.size()), c.width, side, &count);
    EXPECT_EQ(count, int(c.outline.size()));
    ExpectPoints(side, c.outline);
}

INSTANTIATE_TEST_SUITE_P(Polylines, WideOutline, ::testing::ValuesIn(kOutlines),
    [](const auto& info) { return info.param.name; });

TEST(WideOutlineInput, RepeatedPointsAreDroppedFromTheInput)
{
    Points input = { { 0, 0, 0 }, { 0, 0, 0 }, { 5, 0, 0 }, { 5, 0, 0 }, { 5, 5, 0 } };
    Points outline;
    int count = 0;
    BuildWidePolylineOutline(input.data(), int(input.size()), 2, outline, &count);
    // The builder gets a bare pointer and cannot shorten the vector. It moves the three different
    // points to the front; what remains behind them is not to be relied on.
    ExpectPoints(Points(input.begin(), input.begin() + 3), { { 0, 0 }, { 5, 0 }, { 5, 5 } });
}

// Segments i and j (not neighbours on the ring) of a closed ring cross.
bool RingCrossesItself(const Points& ring)
{
    // The last point repeats the first, so there is one segment fewer than points. Starting j at i
    // + 2 skips the next segment, and the first and last pair is skipped as they meet at the
    // closing point. For a square, pairs (0, 2) and (1, 3) remain.
    const int n = int(ring.size()) - 1;
    for (int i = 0; i < n; ++i) {
        for (int j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1)
                continue;
            CPoint3D at;
            if (IntersectSegments(ring[i], ring[i + 1], ring[j], ring[j + 1], &at))
                return true;
        }
    }
    return false;
}

TEST(WideOutlineClosing, BevelledStartCornerClosesWithoutCrossing)
{
    // A thin closed wedge with its sharp corner at the first point: both
    // sides get a bevel there when the ring is joined.
    const Points wedge = { { 0, 0, 0 }, { 100, 10, 0 }, { 100, -10, 0 }, { 0, 0, 0 } };
    for (const bool left : { true, false }) {
        SCOPED_TRACE(left ? "left" : "right");
        Points input = wedge, side;
        int count = 0;
        if (left)
            OffsetPolylineLeft(input.data(), 4, 4, side, &count);
        else
            OffsetPolylineRight(input.data(), 4, 4, side, &count);
        ASSERT_GE(count, 4);
        // The closing point must be the first one exactly, not just within rounding, so no
        // tolerance is allowed here.
        EXPECT_EQ(side.front().x, side.back().x);
        EXPECT_EQ(side.front().y, side.back().y);
        EXPECT_FALSE(RingCrossesItself(side));
    }
}

TEST(ClosedPolygonOffset, GrowsOutwardsWhateverTheTurn)
{
    const struct {
        const char* name;
        Points input;
    } cases[] = {
        { "clockwise", { { 0, 0, 0 }, { 0, 10, 0 }, { 10, 10, 0 }, { 10, 0, 0 }, { 0, 0, 0 } } },
        { "counter_clockwise",
            { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 }, { 0, 0, 0 } } },
        { "first_point_not_repeated", { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Points points = c.input;
        int count = int(points.size());
        OffsetClosedPolygon(points, &count, 2);
        ASSERT_EQ(count, 5);
        // The array may hold more than the reported count, so it is cut to it before the
        // comparison.
        points.resize(5);
        // The three cases share one expected ring: 1 outside the square, in one direction whatever
        // that of the input, with the first point repeated. The four-point input thus gains a
        // fifth point.
        ExpectPoints(points, { { -1, -1 }, { 11, -1 }, { 11, 11 }, { -1, 11 }, { -1, -1 } });
    }
}

TEST(ClosedPolygonOffset, RefusesCountsTheArrayDoesNotHold)
{
    const struct {
        Points input;
        int count;
    } cases[] = {
        { { { 1, 1, 0 }, { 1, 1, 0 } }, 2 },
        { { { 1, 1, 0 } }, 1 },
        { { { 0, 0, 0 }, { 5, 0, 0 }, { 5, 5, 0 } }, 40 },
        { { { 0, 0, 0 }, { 5, 0, 0 }, { 5, 5, 0 } }, -3 },
    };
    // Two equal points, one point, a count beyond the array and a negative count leave both the
    // count and the array's size as they were.
    for (const auto& c : cases) {
        Points points = c.input;
        int count = c.count;
        OffsetClosedPolygon(points, &count, 2);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(points.size(), c.input.size());
    }
}

TEST_F(MarksTest, EntityOutlineIsItsLineAtFullWidth)
{
    CDrawEntity* line = Add(kLineType, { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 } });
    line->SetLineThickness(2.0f);
    Points outline;
    int count = 0, second = -1;
    line->GetWideLineOutline(outline, &count, &second, view.handle());
    // The second count is 0 because the outline is a single ring. Its 7 points are those of the
    // right-angle case above: 3 on the left, 3 on the right and the first again.
    EXPECT_EQ(second, 0);
    EXPECT_EQ(count, 7);
    ExpectPoints(
        outline, { { 0, 1 }, { 9, 1 }, { 9, 10 }, { 11, 10 }, { 11, -1 }, { 0, -1 }, { 0, 1 } });

    // A circle (centre, rim point) is outlined along its tessellated rim.
    CDrawEntity* circle = Add(kCircleArcType, { { 50, 50, 0 }, { 70, 50, 0 } });
    circle->SetLineThickness(4.0f);
    circle->GetWideLineOutline(outline, &count, &second, view.handle());
    ASSERT_GT(count, 20);
    int outer = 0, inner = 0;
    for (const CPoint3D& p : outline) {
        // With radius 20 and thickness 4 the two rims lie near 22 and 18. The rim is a polygon,
        // and corners offset from it lie slightly more than 2 away, hence the wider band outside
        // 22.
        const double r = std::hypot(p.x - 50, p.y - 50);
        outer += r > 21.9 && r < 22.3;
        inner += r > 17.9 && r < 18.1;
    }
    EXPECT_GT(outer, 8);
    EXPECT_GT(inner, 8);
}

} // namespace
