// Hatch patterns: the names and their brushes, the rings of a name's suffix,
// fills on the device, and the hatch entities of Hatch and Hatch Line.
#include "render_test_support.h"

#include "../support/test_app_context.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "geometry/type_codes.h"
#include "platform/gdi_objects.h"
#include "render/hatch.h"

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

using render_test::Canvas;
using render_test::kWhite;

// Checks hatch patterns at two levels. Table tests call the name, brush and ring functions
// directly, with no document behind them; the HatchDrawing tests put a hatch entity into a
// document, draw it through a flipped view into a small canvas and count or sample the pixels.
// CreateHatch looks at the points, scale and text stored for an outline, and HatchLine reuses the
// drawing fixture to hatch lines picked by a point. Ids are predicted by reading the document's
// next entity id just before something is added, so nothing else may be added in between.
constexpr QRgb kRed = 0xFFFF0000;

struct NameCase {
    const char* label;
    std::string name;
    int code;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.label;
}

class HatchNames : public ::testing::TestWithParam<NameCase> { };

// The resolved number is the built-in code plus 1000: "WIN_CROSS" gives 5 and 1005, while an
// unknown or empty name gives 0 and 1000, the same as solid. The last check ties the data to the
// label: a row whose name holds the byte 1 must have "suffix" in its label, and other rows must
// not.
TEST_P(HatchNames, ResolveToTheirCodeAndNumber)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(CKrdHatch::GetBuiltInHatchCode(c.name.c_str()), c.code);
    EXPECT_EQ(CKrdHatch::ResolveHatchName(c.name.c_str()), 1000 + c.code);
    // The name itself is left as it was (the suffix's byte stays).
    EXPECT_EQ(c.name.find('\x01') != std::string::npos,
        std::string(c.label).find("suffix") != std::string::npos);
}

// Case is ignored, but the whole name has to match: one letter more or one fewer than "WIN_CROSS"
// falls back to 0. The byte 1 ends the name, so the suffixed row still gives 5. Its length of 13
// is the 9 letters plus 4 suffix bytes.
INSTANTIATE_TEST_SUITE_P(Table, HatchNames,
    ::testing::Values(NameCase { "solid", "WIN_SOLID", 0 },
        NameCase { "horizontal", "WIN_HORIZONTAL", 1 }, NameCase { "vertical", "WIN_VERTICAL", 2 },
        NameCase { "fwdiagonal", "WIN_FWDIAGONAL", 3 },
        NameCase { "bkdiagonal", "WIN_BKDIAGONAL", 4 },
        NameCase { "cross_lower_case", "win_cross", 5 },
        NameCase { "diagcross", "Win_DiagCross", 6 }, NameCase { "empty", "", 0 },
        NameCase { "foreign_NET3", "NET3", 0 }, NameCase { "longer_name", "WIN_CROSSX", 0 },
        NameCase { "prefix_only", "WIN_CROS", 0 },
        NameCase { "cross_with_suffix", std::string("WIN_CROSS\x01\x02\x05\x04", 13), 5 }),
    [](const auto& info) { return std::string(info.param.label); });

// Valid positions run from 0 to 6; 7 and -1 are the nearest ones outside on either side.
TEST(HatchPatternList, PositionsOutsideTheListGiveSolid)
{
    EXPECT_EQ(std::string(CKrdHatch::GetHatchName(5)), "WIN_CROSS");
    EXPECT_EQ(std::string(CKrdHatch::GetHatchName(0)), "WIN_SOLID");
    EXPECT_EQ(std::string(CKrdHatch::GetHatchName(6)), "WIN_DIAGCROSS");
    EXPECT_EQ(std::string(CKrdHatch::GetHatchName(7)), "WIN_SOLID");
    EXPECT_EQ(std::string(CKrdHatch::GetHatchName(-1)), "WIN_SOLID");
}

TEST(HatchPatternList, BrushesFollowTheCodes)
{
    // Indexed by pattern code. Entry 0 only keeps the positions aligned, since solid has no hatch
    // style and the loop skips that comparison.
    const UINT hatches[]
        = { 0, HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS };
    for (int code = 0; code < 7; ++code) {
        LOGBRUSH brush;
        // Set before the call, because the last check in the loop expects the colour to come
        // through unchanged.
        brush.lbColor = RGB(1, 2, 3);
        CKrdHatch::GetHatchBrush(code, &brush);
        EXPECT_EQ(brush.lbStyle, code == 0 ? BS_SOLID : BS_HATCHED) << code;
        // GDI ignores lbHatch for a solid brush, so it is compared for the hatched codes only.
        if (code != 0) {
            EXPECT_EQ(brush.lbHatch, hatches[code]) << code;
        }
        EXPECT_EQ(brush.lbColor, RGB(1, 2, 3)) << code;
    }
}

// A suffix is the byte 1, the number of rings, then one byte with the point count of each ring.
struct RingCase {
    const char* label;
    std::string suffix; // empty: no suffix
    // Number of points the rings have to fit into; it is also the size of the single ring expected
    // when the suffix is refused.
    int points;
    std::vector<int> rings;
};

void PrintTo(const RingCase& c, std::ostream* os)
{
    *os << c.label;
}

class RingSuffix : public ::testing::TestWithParam<RingCase> { };

// A suffix read from a file is trusted only when its rings fit the points.
TEST_P(RingSuffix, GivesTheRingsOrOneRing)
{
    const RingCase& c = GetParam();
    // A row with an empty suffix passes null, which stands for a name without a suffix.
    EXPECT_EQ(HatchRingCounts(c.suffix.empty() ? nullptr : c.suffix.c_str(), c.points), c.rings);
}

// With 9 points, rings of 5 and 4 fit exactly, and 3 and 3 are accepted although 3 points remain.
// 5 and 9 make 14 and are refused; 7 and 2 add up to 9 but are refused as well, because of the
// ring of two. Bytes count as signed, so 0xFE is -2 and 0xFC is -4. The last row uses 127, the
// largest positive signed byte: 127 rings of 3 points take 381.
INSTANTIATE_TEST_SUITE_P(Table, RingSuffix,
    ::testing::Values(RingCase { "none", "", 9, { 9 } },
        RingCase { "two_rings", std::string("\x01\x02\x05\x04", 4), 9, { 5, 4 } },
        RingCase { "rings_short_of_points", std::string("\x01\x02\x03\x03", 4), 9, { 3, 3 } },
        RingCase { "no_ring", std::string("\x01\x00", 2), 9, { 9 } },
        RingCase { "negative_ring_count", std::string("\x01\xFE\x05\x04", 4), 9, { 9 } },
        RingCase { "ring_of_two", std::string("\x01\x02\x07\x02", 4), 9, { 9 } },
        RingCase { "negative_ring", std::string("\x01\x02\x05\xFC", 4), 9, { 9 } },
        RingCase { "rings_past_the_points", std::string("\x01\x02\x05\x09", 4), 9, { 9 } },
        RingCase { "suffix_shorter_than_announced", std::string("\x01\x05\x04", 3), 20, { 20 } },
        RingCase { "more_rings_than_the_old_table",
            std::string("\x01\x7F") + std::string(127, '\x03'), 381, std::vector<int>(127, 3) }),
    [](const auto& info) { return std::string(info.param.label); });

// A document whose entities are drawn into a canvas through the test view
// (device y = 100 - world y).
class HatchDrawing : public render_test::RenderTest {
protected:
    // View and document are linked both ways before a test adds anything. The current colour is
    // set to red here because the tests look for kRed in what the new entities draw.
    HatchDrawing()
    {
        view.FlipY(100);
        view.document = &doc;
        doc.AddView(&view);
        settings.activeDocument = &doc;
        settings.currentColor = RGB(255, 0, 0);
    }
    // The body runs while both doc and the inherited view still exist, so the view is detached
    // before the document is destroyed.
    ~HatchDrawing() override { doc.RemoveView(&view); }

    // The last of the points is the angle point, not part of the outline. The name may carry a
    // ring suffix; it is passed as a C string, so a zero byte would end it.
    int AddHatch(std::vector<CPoint3D> points, const std::string& name)
    {
        const int id = doc.GetNextEntityID();
        doc.AddEntity(kHatchType, points.data(), int(points.size()), name.c_str());
        return id;
    }
    void Draw(int id) { doc.GetEntity(id)->Draw(&canvas.dc, &view, 0, 1); }
    // Gives an empty list for an id without an entity, so a test fails on the size instead of
    // reading through null.
    std::vector<CPoint3D> PointsOf(int id)
    {
        CEntity* entity = doc.GetEntity(id);
        std::vector<CPoint3D> points(std::size_t(entity ? entity->GetPointCount() : 0));
        if (!points.empty())
            entity->GetPoints(points.data(), int(points.size()), 0);
        return points;
    }
    // The square (10,10)-(50,50) in world units, closed, and its angle point.
    static std::vector<CPoint3D> Square()
    {
        // Five points close the ring; the sixth lies one unit to the right of the first, which
        // means a pattern angle of 0.
        return { { 10, 10, 0 }, { 50, 10, 0 }, { 50, 50, 0 }, { 10, 50, 0 }, { 10, 10, 0 },
            { 11, 10, 0 } };
    }
    // All four bounds are included: 11 to 49 is 39 pixels.
    int CountInside(QRgb colour, int left, int top, int right, int bottom) const
    {
        int n = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                n += canvas.image.pixel(x, y) == colour;
        return n;
    }

    // Declared before doc, so the settings are built first and outlive the document.
    TestAppContext settings;
    CKrdDoc doc;
    Canvas canvas { 120, 100 };
};

TEST_F(HatchDrawing, CrossNameCrossHatchesInTheEntityColour)
{
    const int id = AddHatch(Square(), "win_cross");
    Draw(id);
    // Inside the square (device 11..49 both ways) some pixels are the
    // pattern's and some stay white; whole rows and whole columns are inked.
    const int red = CountInside(kRed, 11, 51, 49, 89);
    // Device rows 51 to 89 are world y 49 down to 11, so the outline itself is left out of the
    // count.
    const int white = CountInside(kWhite, 11, 51, 49, 89);
    EXPECT_GT(red, 39 * 2);
    EXPECT_GT(white, 39 * 39 / 2);
    // Red and white together make up all 1521 pixels, so no third colour, such as a blended edge,
    // is present.
    EXPECT_EQ(red + white, 39 * 39);
    int fullRows = 0, fullColumns = 0;
    for (int i = 11; i <= 49; ++i) {
        // The row is 40 + i, which turns 11..49 into device rows 51..89; columns need no shift.
        fullRows += CountInside(kRed, 11, 40 + i, 49, 40 + i) == 39;
        fullColumns += CountInside(kRed, i, 51, i, 89) == 39;
    }
    // Any 39 pixels in a row hold at least three lines as long as the pattern repeats every 13
    // pixels or less.
    EXPECT_GE(fullRows, 3);
    EXPECT_GE(fullColumns, 3);
    // Nothing leaks out of the outline.
    EXPECT_EQ(canvas.InkBox(), QRect(QPoint(10, 50), QPoint(50, 90)));
}

TEST_F(HatchDrawing, UnknownEmptyAndSolidNamesFillSolid)
{
    for (const char* name : { "NET3", "", "WIN_SOLID" }) {
        SCOPED_TRACE(name);
        // Wiped for each name; otherwise the red of the previous round would satisfy the count.
        canvas.image.fill(kWhite);
        Draw(AddHatch(Square(), name));
        EXPECT_EQ(CountInside(kRed, 11, 51, 49, 89), 39 * 39);
    }
}

// Compares exactly, without a tolerance, so even a rounding of the stored points to device pixels
// would show.
TEST_F(HatchDrawing, DrawingLeavesTheEntityPointsAlone)
{
    const int id = AddHatch(Square(), "WIN_CROSS");
    const std::vector<CPoint3D> before = PointsOf(id);
    Draw(id);
    const std::vector<CPoint3D> after = PointsOf(id);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].x, before[i].x) << i;
        EXPECT_EQ(after[i].y, before[i].y) << i;
    }
}

// Two rings of 5 and 4 points: each ring is closed on its own first point
// (the stray last point of the outer ring is never reached), and the inner
// triangle, turning the other way, is a hole.
TEST_F(HatchDrawing, RingSuffixDrawsEachRingClosedOnItself)
{
    // Points 0 to 4 are the outer ring, 5 to 8 the triangle, and 9 is the angle point. Both
    // (110,90) and (0,0) sit where a ring's closing point belongs.
    std::vector<CPoint3D> points = { { 10, 10, 0 }, { 50, 10, 0 }, { 50, 50, 0 }, { 10, 50, 0 },
        { 110, 90, 0 }, { 20, 20, 0 }, { 20, 40, 0 }, { 40, 20, 0 }, { 0, 0, 0 }, { 11, 10, 0 } };
    Draw(AddHatch(points, std::string("NET3\x01\x02\x05\x04", 8)));
    // The stray point (110,90) would be at device (110,10) and would stretch this box if it were
    // drawn.
    EXPECT_EQ(canvas.InkBox(), QRect(QPoint(10, 50), QPoint(50, 90)));
    // Device (24,75) is world (24,25). The triangle's long side is x + y = 60, and 49 is below
    // that.
    EXPECT_EQ(canvas.image.pixel(24, 75), kWhite); // inside the triangle
    EXPECT_EQ(canvas.image.pixel(45, 55), kRed);
    EXPECT_EQ(canvas.image.pixel(15, 85), kRed);
}

// A suffix whose rings do not fit the points draws one ring of them all.
TEST_F(HatchDrawing, SuffixThatDoesNotFitDrawsOneRing)
{
    std::vector<CPoint3D> points = { { 10, 10, 0 }, { 50, 10, 0 }, { 50, 50, 0 }, { 10, 50, 0 },
        { 110, 90, 0 }, { 20, 20, 0 }, { 20, 40, 0 }, { 40, 20, 0 }, { 0, 0, 0 }, { 11, 10, 0 } };
    // 0x20 is 32, and 5 + 32 is more than the 9 outline points, so the same points as in the test
    // above now form one polygon through (110,90).
    Draw(AddHatch(points, std::string("NET3\x01\x02\x05\x20", 8)));
    EXPECT_GE(canvas.InkBox().right(), 100); // the polygon reaches the stray point
}

// An outline of far more points than the screen buffer of old, in far more
// rings than its ring table: every ring is drawn.
TEST_F(HatchDrawing, ManyRingsOfManyPointsAreAllDrawn)
{
    std::vector<CPoint3D> points;
    // The byte 0x7F announces 127 rings; the loop appends one length byte for each.
    std::string name = "WIN_SOLID\x01\x7F";
    for (int ring = 0; ring < 127; ++ring) {
        // Rings of 4 points: a square of side 3, closed, on a grid of 12.
        const double x = 2 + (ring % 12) * 9.0, y = 2 + (ring / 12) * 9.0;
        points.insert(
            points.end(), { { x, y, 0 }, { x + 3, y, 0 }, { x + 3, y + 3, 0 }, { x, y, 0 } });
        name += '\x04';
    }
    // The angle point, one unit right of the first point (2,2). It brings the total to 127 * 4 + 1
    // = 509.
    points.push_back({ 3, 2, 0 });
    ASSERT_GT(points.size(), 500u);
    Draw(AddHatch(points, name));
    // The last ring sits at grid (6, 10): world (56, 92).
    EXPECT_EQ(canvas.image.pixel(57, 100 - 93), kRed);
    // World (3,3) lies on the slanted side of the first ring, from (2,2) to (5,5); the pixel
    // tested for the last ring lies on its slanted side in the same way.
    EXPECT_EQ(canvas.image.pixel(3, 100 - 3), kRed);
}

TEST_F(HatchDrawing, FarPointsAreClampedNotWrapped)
{
    // A triangle whose tip lies far to the right: the band through the
    // canvas is filled to its right edge.
    std::vector<CPoint3D> points
        = { { 10, 40, 0 }, { 1e12, 50, 0 }, { 10, 60, 0 }, { 10, 40, 0 }, { 11, 40, 0 } };
    // 1e12 does not fit a 32-bit coordinate; wrapped, the tip could land anywhere. Device row 50
    // is the middle of the band, and 119 is the last column of the canvas.
    Draw(AddHatch(points, "NET3"));
    EXPECT_EQ(canvas.image.pixel(119, 50), kRed);
    EXPECT_EQ(canvas.image.pixel(60, 50), kRed);
}

TEST_F(HatchDrawing, WithoutDeviceTheOutlineBecomesALine)
{
    CKrdHatch hatch(&doc);
    std::vector<CPoint3D> points = Square();
    const int id = doc.GetNextEntityID();
    // Six points go in, but the line made from them has five: the angle point is dropped and the
    // closing point stays.
    EXPECT_NE(hatch.Hatch(nullptr, &view, points.data(), 6, "WIN_CROSS"), 0);
    ASSERT_NE(doc.GetEntity(id), nullptr);
    EXPECT_EQ(doc.GetEntity(id)->GetTypeCode(), kLineType);
    const std::vector<CPoint3D> line = PointsOf(id);
    ASSERT_EQ(line.size(), 5u);
    EXPECT_EQ(line[4].x, 10.0);
    EXPECT_EQ(line[2].y, 50.0);
}

struct CreateCase {
    const char* label;
    std::vector<CPoint3D> outline;
    double angle;
    double scale;
    int pattern;
    // Counts everything stored, the closing point and the angle point included.
    int expectedCount;
    double expectedScale;
    const char* expectedName;
};

void PrintTo(const CreateCase& c, std::ostream* os)
{
    *os << c.label;
}

class CreateHatch : public ::testing::TestWithParam<CreateCase> {
protected:
    TestAppContext settings;
    CKrdDoc doc;
};

TEST_P(CreateHatch, ClosesTheOutlineAndAddsTheAnglePoint)
{
    const CreateCase& c = GetParam();
    // The call below passes only points and a count, so angle, scale and pattern have to reach it
    // through the settings.
    settings.patternAngle = c.angle;
    settings.patternScale = c.scale;
    settings.patternNumber = c.pattern;
    std::vector<CPoint3D> points = c.outline;
    // Room for the closing point and the angle point, behind the count that is passed.
    points.resize(points.size() + 2);
    CKrdHatch hatch(&doc);
    const int id = doc.GetNextEntityID();
    ASSERT_EQ(hatch.CreateHatchEntity(points.data(), int(c.outline.size())), 1);
    CEntity* entity = doc.GetEntity(id);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetTypeCode(), kHatchType);
    ASSERT_EQ(entity->GetPointCount(), c.expectedCount);
    std::vector<CPoint3D> stored(std::size_t(c.expectedCount));
    entity->GetPoints(stored.data(), c.expectedCount, 0);
    const CPoint3D& first = stored.front();
    const CPoint3D& anglePoint = stored.back();
    const double a = c.angle * std::acos(-1.0) / 180.0;
    // The angle point lies one unit from the first point in the direction of the angle: 90 degrees
    // from (3,4) gives (3,5).
    EXPECT_NEAR(anglePoint.x, first.x + std::cos(a), 1e-9);
    EXPECT_NEAR(anglePoint.y, first.y + std::sin(a), 1e-9);
    // The closing point, unless the angle point had to take its place.
    const CPoint3D& beforeAngle = stored[std::size_t(c.expectedCount - 2)];
    // At 4998 points there is no room for both extra points, so the one before the angle point is
    // the last of the outline as given.
    const CPoint3D& closing = c.expectedCount < 4998 ? first : c.outline.back();
    EXPECT_EQ(beforeAngle.x, closing.x);
    EXPECT_EQ(beforeAngle.y, closing.y);
    EXPECT_FLOAT_EQ(entity->GetLineScale(), float(c.expectedScale));
    CString text;
    doc.GetEntityText(text, id);
    EXPECT_EQ(std::string(text), c.expectedName);
}

// The last point stops one step short of the first, so the outline is open. With 4997 points that
// step is about 0.126 units, enough to tell the two apart.
std::vector<CPoint3D> LongOutline(int n)
{
    std::vector<CPoint3D> points;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * std::acos(-1.0) * i / n;
        points.push_back({ 100 * std::cos(t), 100 * std::sin(t), 0 });
    }
    return points;
}

// An open triangle of 3 gains two points and a closed one of 4 gains one, so both end at 5. The
// 4997 points gain only the angle point. Scales of 0 and -3 become 1, and pattern 9, outside the
// list, is stored as solid.
INSTANTIATE_TEST_SUITE_P(Table, CreateHatch,
    ::testing::Values(CreateCase { "open_triangle", { { 0, 0, 0 }, { 10, 0, 0 }, { 5, 5, 0 } }, 0,
                          2.5, 5, 5, 2.5, "WIN_CROSS" },
        CreateCase { "closed_outline_gets_only_its_angle_point",
            { { 0, 0, 0 }, { 10, 0, 0 }, { 5, 5, 0 }, { 0, 0, 0 } }, 30, 1, 1, 5, 1,
            "WIN_HORIZONTAL" },
        CreateCase { "angle_90_is_one_unit_up_and_scale_0_is_1",
            { { 3, 4, 0 }, { 10, 0, 0 }, { 5, 5, 0 } }, 90, 0, 0, 5, 1, "WIN_SOLID" },
        CreateCase { "negative_scale_is_1", { { 0, 0, 0 }, { 10, 0, 0 }, { 5, 5, 0 } }, 0, -3, 9, 5,
            1, "WIN_SOLID" },
        CreateCase { "longest_outline_keeps_4998_points", LongOutline(4997), 45, 1, 6, 4998, 1,
            "WIN_DIAGCROSS" }),
    [](const auto& info) { return std::string(info.param.label); });

// Hatch Line: one point on each closed line, in the active view.
class HatchLine : public HatchDrawing {
protected:
    int AddSquareLine(double x, double y, double side)
    {
        std::vector<CPoint3D> points = { { x, y, 0 }, { x + side, y, 0 }, { x + side, y + side, 0 },
            { x, y + side, 0 }, { x, y, 0 } };
        const int id = doc.GetNextEntityID();
        doc.AddEntity(kLineType, points.data(), 5, "");
        return id;
    }
    // Walks every id handed out so far and skips those without an entity.
    int CountHatches()
    {
        int n = 0;
        for (int id = 1; id < doc.GetNextEntityID(); ++id)
            n += doc.GetEntity(id) && doc.GetEntity(id)->GetTypeCode() == kHatchType;
        return n;
    }
};

// The picks are on the bottom and the right side of the same square, so the line is found twice
// but must be hatched once.
TEST_F(HatchLine, TwoPointsOnOneLineMakeOneHatch)
{
    AddSquareLine(10, 10, 40);
    const CPoint3D picks[] = { { 30, 10, 0 }, { 50, 30, 0 } };
    CKrdHatch hatch(&doc);
    EXPECT_EQ(hatch.HatchPickedEntities(picks, 2), 1);
    EXPECT_EQ(CountHatches(), 1);
}

// The first pick is on the line, yet one miss makes the whole call fail: not even the line that
// was found gets a hatch.
TEST_F(HatchLine, APointOnEmptyPaperMakesNothing)
{
    AddSquareLine(10, 10, 40);
    const CPoint3D picks[] = { { 30, 10, 0 }, { 80, 80, 0 } };
    CKrdHatch hatch(&doc);
    EXPECT_EQ(hatch.HatchPickedEntities(picks, 2), 0);
    EXPECT_EQ(CountHatches(), 0);
}

TEST_F(HatchLine, MoreLinesThanTheOldIdBlockAreAllHatched)
{
    std::vector<CPoint3D> picks;
    for (int i = 0; i < 250; ++i) {
        // 25 columns and 10 rows, 40 units apart. Squares of side 20 leave gaps of 20, so a pick
        // in the middle of a bottom side is close to one line only.
        const double x = (i % 25) * 40.0, y = (i / 25) * 40.0;
        AddSquareLine(x, y, 20);
        picks.push_back({ x + 10, y, 0 });
    }
    CKrdHatch hatch(&doc);
    // The result says that it worked, not how many were made: 250 lines return 1 just as a single
    // line does.
    EXPECT_EQ(hatch.HatchPickedEntities(picks.data(), int(picks.size())), 1);
    EXPECT_EQ(CountHatches(), 250);
}

} // namespace
