// Curves and shapes turned into line entities, the counter-clockwise order of
// elliptic arcs and stars, and pie slices cut from a circle.
#include "../support/test_app_context.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/line_style.h"
#include "geometry/shape_outlines.h"
#include "geometry/sketch_geometry.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Checks that entities turned into lines keep their look, their place in the selection and their
// exact point order. The point functions build one definition per kind, Add puts it into the
// document, and each test then calls one conversion or ordering routine and reads the result back.
// New entities are found by id alone: the next free id is read before the call, and what the call
// adds is counted up from there, so the order in which pieces are added is under test too.
std::vector<CPoint3D> FacePoints()
{
    CPoint3D box[2] = { { 0, 200, 0 }, { 200, 0, 0 } };
    std::vector<CPoint3D> out;
    int count = 0;
    GenerateFacePoints(box, out, &count);
    // The generator reports the number of points in use through count. The resize makes the vector
    // agree with it, because Add passes size() on as the entity's point count.
    out.resize(std::size_t(count));
    return out;
}

std::vector<CPoint3D> SunPoints()
{
    CPoint3D box[2] = { { 0, 200, 0 }, { 200, 0, 0 } };
    std::vector<CPoint3D> out;
    int count = 0;
    GenerateSunPoints(box, out, &count);
    out.resize(std::size_t(count));
    return out;
}

// Centre, rim point at radius 100 along +x, then the two five-point hands.
std::vector<CPoint3D> ClockPoints()
{
    std::vector<CPoint3D> points { { 50, 60, 0 }, { 150, 60, 0 }, { 50, 160, 0 } };
    // i from 0 to 4 gives the first hand, (50, 60) to (54, 68), and 5 to 9 the second, (55, 70) to
    // (59, 78), 13 points in all with the three above.
    for (int i = 0; i < 10; ++i)
        points.emplace_back(50.0 + i, 60.0 + 2 * i, 0.0);
    return points;
}

// Also stored under the moon, star, sketch and line codes, where a test depends on the kind and
// not on the outline. The first and last points differ, (0, 0) against (0, 40), so the list itself
// is open.
std::vector<CPoint3D> CirclePoints()
{
    return { { 0, 0, 0 }, { 40, 0, 0 }, { 40, 0, 0 }, { 0, 40, 0 } };
}

// A circle as a seven-point ellipse definition: point 5 on the rim.
std::vector<CPoint3D> EllipseCircle()
{
    // Centre (10, 20) and radius 100: the rim points are at angle 0, (110, 20), and a quarter turn
    // on, (10, 120). The rim points expected of the pie slices follow from these numbers.
    return { { 10, 20, 0 }, { 110, 20, 0 }, { 110, 20, 0 }, { 0, 0, 0 }, { 0, 0, 0 },
        { 110, 20, 0 }, { 10, 120, 0 } };
}

// The points come from a function, so they are built when a test body runs and not when the suite
// is registered. lines is the exact number of entities the conversion must add.
struct ConversionCase {
    const char* name;
    int type;
    std::vector<CPoint3D> (*points)();
    int lines;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages;
// without it the struct would be shown as raw bytes.
void PrintTo(const ConversionCase& c, std::ostream* os)
{
    *os << c.name;
}

class LineConversion : public ::testing::Test {
protected:

    CDrawEntity* Add(int type, std::vector<CPoint3D> points)
    {
        // Read before AddEntity, this is the id the new entity is going to get, so it can be
        // looked up afterwards.
        const int id = doc.GetNextEntityID();
        doc.AddEntity(type, points.data(), int(points.size()), "");
        return dynamic_cast<CDrawEntity*>(doc.GetEntity(id));
    }

    // Declared ahead of doc, so the settings are constructed before the document and destroyed
    // after it.
    TestAppContext settings;
    CKrdDoc doc;
};

class LineConversionByType : public LineConversion,
                             public ::testing::WithParamInterface<ConversionCase> { };

} // namespace

TEST_P(LineConversionByType, OutlineBecomesSelectedLinesWithTheObjectsAttributes)
{
    const ConversionCase& c = GetParam();
    const int other = doc.GetNextEntityID();
    doc.AddEntity(kLineType, std::vector<CPoint3D> { { 0, 0, 0 }, { 5, 5, 0 } }.data(), 2, "");
    // A line selected beforehand shows whether the conversion adds to the selection or replaces
    // it; it is the extra 1 in the selected count below.
    doc.GetEntity(other)->SetMark(1);
    CDrawEntity* shape = Add(c.type, c.points());
    ASSERT_NE(shape, nullptr);
    // Colour, line type, scale, thickness and fill kind must turn up again on each line. The group
    // key must not: 7 is set here and 0 is expected there.
    shape->SetColor(RGB(200, 10, 20));
    shape->SetLineType(-2);
    shape->SetLineScale(2.5f);
    shape->SetLineThickness(1.5f);
    shape->SetGroupKey(7);
    shape->SetFill("", 1);
    // Taken after the setup, so that changes journaled while the shape was being prepared do not
    // count against the conversion.
    const std::size_t journal = doc.GetChangedEntityIDs().size();

    const int before = doc.GetNextEntityID();
    shape->ConvertToLines();
    const int after = doc.GetNextEntityID();

    // Ids are handed out without gaps, so the difference is the number of lines: a face moves the
    // next id on by 4.
    EXPECT_EQ(after - before, c.lines);
    for (int id = before; id < after; ++id) {
        CEntity* line = doc.GetEntity(id);
        ASSERT_NE(line, nullptr) << id;
        EXPECT_EQ(line->GetTypeCode(), kLineType);
        EXPECT_GE(line->GetPointCount(), 2);
        EXPECT_EQ(line->GetColor(), RGB(200, 10, 20));
        EXPECT_EQ(line->GetLineType(), -2);
        EXPECT_FLOAT_EQ(line->GetLineScale(), 2.5f);
        EXPECT_FLOAT_EQ(line->GetLineThickness(), 1.5f);
        EXPECT_EQ(line->GetGroupKey(), 0);
        EXPECT_EQ(line->GetFillKind(), 1);
        EXPECT_EQ(line->GetMark(), 1);
        EXPECT_FALSE(line->IsErased());
    }
    // The object is erased and unselected but not journaled; the lines join
    // the selection, and what was selected before stays so.
    EXPECT_TRUE(shape->IsErased());
    EXPECT_EQ(shape->GetMark(), 8);
    EXPECT_EQ(doc.GetChangedEntityIDs().size(), journal);
    // For the face this is 4 new lines plus the one marked earlier, 5; the shape with its mark of
    // 8 is not counted.
    EXPECT_EQ(doc.CountSelected(), c.lines + 1);
    EXPECT_EQ(doc.GetEntity(other)->GetMark(), 1);
    EXPECT_TRUE(doc.IsModified());
}

// The clock's 14 lines are its two hands and twelve marks, three to a quarter turn. The lambda
// turns each name into part of a test name, so names must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, LineConversionByType,
    ::testing::Values(ConversionCase { "Face", kFaceType, FacePoints, 4 },
        ConversionCase { "Sun", kSunType, SunPoints, 9 },
        ConversionCase { "Clock", kClockType, ClockPoints, 14 },
        ConversionCase { "Circle", kCircleArcType, CirclePoints, 1 },
        ConversionCase { "Ellipse", kEllipseType, EllipseCircle, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

// A ready-made shape cannot draw a thickness itself: a thick style turns it
// into lines, and the shape goes with journaling; a sketch keeps its kind.
TEST_F(LineConversion, AThickLineStyleTurnsAShapeIntoLines)
{
    LineStyleRecord thick;
    thick.styleID = 0;
    thick.lineScale = 1.0;
    thick.lineThickness = 2.0;
    CDrawEntity* face = Add(kFaceType, FacePoints());
    const int before = doc.GetNextEntityID();
    face->SetLineStyle(0, &thick, 0, 0, 0);

    EXPECT_EQ(doc.GetNextEntityID() - before, 4);
    EXPECT_TRUE(face->IsErased());
    EXPECT_EQ(face->GetJournalState(), 1);
    CEntity* last = doc.GetEntity(doc.GetNextEntityID() - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetTypeCode(), kLineType);
    // The record's thickness is multiplied by the document's drawing unit on its way into the line
    // and kept as a float, hence the cast.
    EXPECT_FLOAT_EQ(last->GetLineThickness(), float(2.0 * doc.GetDrawingUnit()));

    CDrawEntity* sketch = Add(kSketchType, CirclePoints());
    const int next = doc.GetNextEntityID();
    sketch->SetLineStyle(0, &thick, 0, 0, 0);
    EXPECT_EQ(doc.GetNextEntityID(), next);
    EXPECT_FALSE(sketch->IsErased());
}

// Pieces are picked by their place in the order of creation: the mouth is the face's fourth line,
// first + 3, and the clock's marks begin after its two hands, at first + 2. A change of that order
// breaks the test even if the drawing looks the same.
TEST_F(LineConversion, FaceMouthIsClosedAndClockMarksSitOnTheRim)
{
    CDrawEntity* face = Add(kFaceType, FacePoints());
    int first = doc.GetNextEntityID();
    face->ConvertToLines();
    CEntity* mouth = doc.GetEntity(first + 3);
    ASSERT_NE(mouth, nullptr);
    std::vector<CPoint3D> points(std::size_t(mouth->GetPointCount()));
    mouth->GetPoints(points.data(), int(points.size()), 0);
    // A closed outline repeats its first point at the end, so four points are the least that can
    // enclose an area.
    EXPECT_GT(points.size(), 3u);
    EXPECT_EQ(points.front().x, points.back().x);
    EXPECT_EQ(points.front().y, points.back().y);

    CDrawEntity* clock = Add(kClockType, ClockPoints());
    first = doc.GetNextEntityID();
    clock->ConvertToLines();
    // The two hands as they are, then the mark at angle 0: a closed square
    // of half side 10 about (150, 60).
    CEntity* hand = doc.GetEntity(first);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->GetPointCount(), 5);
    CEntity* mark = doc.GetEntity(first + 2);
    ASSERT_NE(mark, nullptr);
    ASSERT_EQ(mark->GetPointCount(), 5);
    CPoint3D square[5];
    mark->GetPoints(square, 5, 0);
    // Corner 0 is the mark's centre moved by (+10, -10), corner 2 the opposite one, (-10, +10),
    // and corner 4 repeats corner 0.
    EXPECT_DOUBLE_EQ(square[0].x, 160.0);
    EXPECT_DOUBLE_EQ(square[0].y, 50.0);
    EXPECT_DOUBLE_EQ(square[2].x, 140.0);
    EXPECT_DOUBLE_EQ(square[2].y, 70.0);
    EXPECT_DOUBLE_EQ(square[4].x, square[0].x);
    // The fourth mark, a quarter turn on, lies straight above the centre.
    CEntity* top = doc.GetEntity(first + 2 + 3);
    // Mark 3 sits at 3 x 30 = 90 degrees, centre (50, 160). The squares do not turn with the rim,
    // so corner 0 keeps its (+10, -10) offset and lands on (60, 150), within rounding of the sine
    // and cosine.
    CPoint3D corner;
    top->GetPoints(&corner, 1, 0);
    EXPECT_NEAR(corner.x, 60.0, 1e-9);
    EXPECT_NEAR(corner.y, 150.0, 1e-9);
}

TEST_F(LineConversion, KindsWithoutAnOutlineToConvertStayAsTheyAre)
{
    for (int type : { kLineType, kStarType, kUnnamedClosedType, kBezierType }) {
        // The four kinds get the same closed points, so the type code alone makes the difference
        // from a shape that converts.
        CDrawEntity* entity = Add(type, { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 0, 0 } });
        entity->SetMark(1);
        const int before = doc.GetNextEntityID();
        entity->ConvertToLines();
        EXPECT_EQ(doc.GetNextEntityID(), before) << type;
        EXPECT_FALSE(entity->IsErased()) << type;
        EXPECT_EQ(entity->GetMark(), 1) << type;
    }
}

// A moon or clock counts as closed by its type, even with points that do not meet, and a star or
// circle arc as not closed. For a sketch the points decide: loop ends where it began, open stops
// at (0, 9).
TEST_F(LineConversion, ClosedShapeTypes)
{
    EXPECT_EQ(IsClosedShapeType(*Add(kMoonType, CirclePoints())), 1);
    EXPECT_EQ(IsClosedShapeType(*Add(kClockType, ClockPoints())), 1);
    EXPECT_EQ(IsClosedShapeType(*Add(kStarType, CirclePoints())), 0);
    EXPECT_EQ(IsClosedShapeType(*Add(kCircleArcType, CirclePoints())), 0);
    const std::vector<CPoint3D> loop { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 0, 0 } };
    const std::vector<CPoint3D> open { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 9, 0 } };
    EXPECT_EQ(IsClosedShapeType(*Add(kSketchType, loop)), 1);
    EXPECT_EQ(IsClosedShapeType(*Add(kSketchType, open)), 0);
}

TEST_F(LineConversion, CounterClockwiseOrder)
{
    // A clockwise star comes back reversed; a counter-clockwise one stays.
    const std::vector<CPoint3D> clockwise { { 0, 0, 0 }, { 0, 10, 0 }, { 5, 12, 0 }, { 10, 10, 0 },
        { 10, 0, 0 }, { 0, 0, 0 } };
    CDrawEntity* star = Add(kStarType, clockwise);
    star->MakeCounterClockwise();
    CPoint3D points[6];
    star->GetPoints(points, 6, 0);
    // Reversal moves index i to 5 - i: (10, 0) goes from 4 to 1 and (0, 10) from 1 to 4, while the
    // shared first and last point looks the same.
    EXPECT_EQ(points[1].x, 10.0);
    EXPECT_EQ(points[1].y, 0.0);
    EXPECT_EQ(points[4].x, 0.0);
    EXPECT_EQ(points[4].y, 10.0);
    // A second call must change nothing; a blind reversal would bring (0, 10) back to index 1.
    star->MakeCounterClockwise();
    star->GetPoints(points, 6, 0);
    EXPECT_EQ(points[1].x, 10.0);

    // An elliptic arc whose ends turn clockwise about point 6 swaps them.
    std::vector<CPoint3D> arc { { 0, 0, 0 }, { 10, 0, 0 }, { 0, 10, 0 }, { 0, 0, 0 }, { 0, 0, 0 },
        { 10, 0, 0 }, { 0, 0, 0 } };
    CDrawEntity* ellipseArc = Add(kEllipseArcType, arc);
    ellipseArc->MakeCounterClockwise();
    CPoint3D stored[3];
    ellipseArc->GetPoints(stored, 3, 0);
    // Points 1 and 2, the arc's ends, have traded places: (0, 10) now comes before (10, 0).
    EXPECT_EQ(stored[1].y, 10.0);
    EXPECT_EQ(stored[2].x, 10.0);

    // Other kinds keep their order.
    CDrawEntity* line = Add(kLineType, clockwise);
    line->MakeCounterClockwise();
    line->GetPoints(points, 6, 0);
    // These are the star's clockwise points, yet (0, 10) is still at index 1.
    EXPECT_EQ(points[1].y, 10.0);
}

TEST_F(LineConversion, PieSlicesFromAngleZero)
{
    CDrawEntity* circle = Add(kEllipseType, EllipseCircle());
    // Shares become angles one after another: 25, 25 and 50 percent are 90, 90 and 180 degrees.
    // The slices therefore start at 0, 90 and 180 degrees, which on this circle are (110, 20),
    // (10, 120) and (-90, 20).
    const double percentages[] = { 25, 25, 50 };
    const COLORREF colors[] = { RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255) };
    const int before = doc.GetNextEntityID();
    ASSERT_EQ(MakePieChart(&doc, circle, percentages, colors), 1);
    ASSERT_EQ(doc.GetNextEntityID(), before + 3);
    EXPECT_TRUE(circle->IsErased());
    EXPECT_EQ(circle->GetJournalState(), 1);

    // Each slice runs from its first rim point round to the centre and back.
    const double starts[3][2] = { { 110, 20 }, { 10, 120 }, { -90, 20 } };
    const double ends[3][2] = { { 10, 120 }, { -90, 20 }, { 110, 20 } };
    for (int i = 0; i < 3; ++i) {
        CEntity* slice = doc.GetEntity(before + i);
        ASSERT_NE(slice, nullptr);
        EXPECT_EQ(slice->GetFillKind(), 1);
        EXPECT_EQ(slice->GetColor(), colors[i]);
        EXPECT_EQ(doc.GetFillColor(before + i, 0), colors[i]);
        const int n = slice->GetPointCount();
        std::vector<CPoint3D> points(static_cast<std::size_t>(n));
        slice->GetPoints(points.data(), n, 0);
        // The checks below use n - 3 for the last rim point, n - 2 for the centre and n - 1 for
        // the repeated start. With fewer than four points these would fall on the first point or
        // below index zero.
        ASSERT_GE(n, 4);
        EXPECT_NEAR(points[0].x, starts[i][0], 1e-6) << i;
        EXPECT_NEAR(points[0].y, starts[i][1], 1e-6) << i;
        EXPECT_NEAR(points[std::size_t(n - 3)].x, ends[i][0], 1e-6) << i;
        EXPECT_NEAR(points[std::size_t(n - 3)].y, ends[i][1], 1e-6) << i;
        EXPECT_EQ(points[std::size_t(n - 2)].x, 10.0);
        EXPECT_EQ(points[std::size_t(n - 2)].y, 20.0);
        EXPECT_EQ(points[std::size_t(n - 1)].x, points[0].x);
    }

    CDrawEntity* other = Add(kEllipseType, EllipseCircle());
    const COLORREF one[] = { 0 };
    // Three percentages with a single colour are refused, as is an entity that is a line; a
    // refused call leaves its circle unerased.
    EXPECT_EQ(MakePieChart(&doc, other, percentages, one), 0);
    EXPECT_EQ(MakePieChart(&doc, Add(kLineType, CirclePoints()), percentages, colors), 0);
    EXPECT_FALSE(other->IsErased());
}

// A smart sketch of many bulging pieces has an outline far longer than its
// defining points plus a thousand: the line keeps all of it.
TEST_F(LineConversion, LongSketchOutlineIsKeptWhole)
{
    std::vector<CPoint3D> points { { 0, 0, 0 } };
    // Each turn adds the top of a bulge, alternately at y 10 and -10, and a point back on the
    // axis. That makes 1 + 2 x 100 = 201 points, ending at (2000, 0).
    for (int i = 0; i < 100; ++i) {
        points.emplace_back(20.0 * i + 10.0, (i % 2) ? -10.0 : 10.0, 0.0);
        points.emplace_back(20.0 * i + 20.0, 0.0, 0.0);
    }
    std::vector<CPoint3D> outline = points;
    int expected = int(outline.size());
    // expected goes in as the 201 defining points and comes back as the length of the outline. The
    // generator works on a copy, so points still holds the definition for the sketch below.
    GenerateSmartSketchPoints(kNoView, outline, &expected);
    // Guards the premise: with an outline of 1201 points or fewer, the final count would say
    // nothing about long outlines.
    ASSERT_GT(expected, int(points.size()) + 1000);

    CDrawEntity* sketch = Add(kSketchType, points);
    const int before = doc.GetNextEntityID();
    sketch->ConvertToLines();
    ASSERT_EQ(doc.GetNextEntityID(), before + 1);
    EXPECT_EQ(doc.GetEntity(before)->GetPointCount(), expected);
}
