// Solid, gradient, pattern and texture fills of a picked shape, run the way
// the document runs an immediate command, with Undo and Redo after them.
#include "exec_fill_support.h"

#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr WORD kSolidFill = 10479;
constexpr WORD kGradientFill = 10480;
constexpr WORD kPatternFill = 10481;
constexpr WORD kTextureFill = 10701;

// Three different colours, so a fill that reads the wrong setting fails the comparison. Gradient
// takes kStart and kEnd, the other fills take kCurrent.
const COLORREF kCurrent = PaletteColor(10, 20, 30);
const COLORREF kStart = PaletteColor(200, 0, 0);
const COLORREF kEnd = PaletteColor(0, 0, 200);

class FillTest : public FillExecTest {
protected:
    FillTest()
    {
        app.SetCurrentColor(kCurrent);
        app.SetGradientColor1(kStart);
        app.SetGradientColor2(kEnd);
        app.patternScale = 2.5;
        app.SetPatternAngle(30.0);
        app.SetPatternNumber(3);
        app.SetTextureName("marble.bmp");
        // The 1 marks the scale as set, so 0.75 reaches the entity. With 0 there, a texture fill
        // stores a scale of 0 whatever the number.
        app.SetTextureScale(0.75, 1);
    }

    // An entity as Add makes it; text art gets the extents of its points,
    // which the text engine that lays it out (not part of this build) would
    // give it.
    int Shape(int type, const std::vector<CPoint3D>& points)
    {
        const int id = Add(type, points);
        // The extents run from the first point to the last, so text art needs at least one point
        // here.
        if (type == kTextArtType)
            doc.GetEntity(id)->SetExtents(points.front(), points.back());
        return id;
    }
    // A closed triangle drawn as a line.
    int Triangle()
    {
        // The first point is repeated at the end to close the outline. The base runs along y = 0,
        // so a pick at (50, 0) lands on the middle of it.
        return Add(kLineType, { { 0, 0, 0 }, { 100, 0, 0 }, { 50, 80, 0 }, { 0, 0, 0 } });
    }
};

// What one fill command writes into a triangle.
struct FillCase {
    const char* name;
    WORD command;
    std::vector<CPoint3D> points; // the pick point first
    // Read only for the attributes the command writes; the test takes the rest from the triangle's
    // state before the fill.
    EntityState expected;
};

void PrintTo(const FillCase& c, std::ostream* os)
{
    *os << c.name;
}

// Sets the fill attributes alone and leaves the others at their defaults, so the result is laid
// over a real state and not compared with one directly.
EntityState Filled(BYTE kind, COLORREF first, COLORREF second, const char* pattern, double scale,
    double angle, double gradientX, double gradientY)
{
    EntityState state;
    state.fillKind = kind;
    state.fillColor[0] = first;
    state.fillColor[1] = second;
    state.pattern = pattern;
    state.hatchScale = scale;
    state.hatchAngle = angle;
    state.gradientX = gradientX;
    state.gradientY = gradientY;
    return state;
}

class FillCommandTest : public FillTest, public ::testing::WithParamInterface<FillCase> { };

TEST_P(FillCommandTest, WritesItsColumnOfAttributes)
{
    const FillCase& c = GetParam();
    const int id = Triangle();
    const EntityState before = State(id);
    const int next = doc.GetNextEntityID();

    EXPECT_EQ(RunFull(c.command, c.points), 1);

    // Starting from the old state makes the comparison work both ways: what the command writes
    // must match the case, and what it does not write must be unchanged.
    EntityState expected = before;
    expected.fillKind = c.expected.fillKind;
    expected.fillColor[0] = c.expected.fillColor[0];
    // Only a gradient has a second colour and a direction. For the other commands the zeros in the
    // table are not read.
    if (c.command == kGradientFill) {
        expected.fillColor[1] = c.expected.fillColor[1];
        expected.gradientX = c.expected.gradientX;
        expected.gradientY = c.expected.gradientY;
    }
    // A texture shares the pattern's fields: its file name goes into pattern and its scale into
    // hatchScale.
    if (c.command == kPatternFill || c.command == kTextureFill) {
        expected.pattern = c.expected.pattern;
        expected.hatchScale = c.expected.hatchScale;
    }
    // A texture fill leaves the hatch angle alone, even though the application's pattern angle is
    // 30.
    if (c.command == kPatternFill)
        expected.hatchAngle = c.expected.hatchAngle;
    EXPECT_EQ(State(id), expected);
    // One undo copy, and one step naming it.
    EXPECT_EQ(doc.GetNextEntityID(), next + 1);
    ASSERT_EQ(doc.GetUndoSteps().size(), 1u);
    EXPECT_EQ(doc.GetUndoSteps().back().size(), 2u);
    // The undo copy has used up an id but must not show up in the drawing.
    EXPECT_EQ(Visible(), std::vector<int> { id });
}

// The direction is the third point minus the second, not scaled to unit length: (13, 14) - (10,
// 10) gives (3, 4). With fewer than three points it is (0, -1).
INSTANTIATE_TEST_SUITE_P(Fills, FillCommandTest,
    ::testing::Values(FillCase { "SolidTakesTheCurrentColour", kSolidFill, { { 50, 0, 0 } },
                          Filled(1, kCurrent, 0, "", 0, 0, 0, 0) },
        FillCase { "GradientWithOnlyThePickRunsDown", kGradientFill, { { 50, 0, 0 } },
            Filled(2, kStart, kEnd, "", 0, 0, 0, -1) },
        FillCase { "GradientRunsFromTheSecondPointToTheThird", kGradientFill,
            { { 50, 0, 0 }, { 10, 10, 0 }, { 13, 14, 0 } },
            Filled(2, kStart, kEnd, "", 0, 0, 3, 4) },
        FillCase { "GradientWithTwoPointsRunsDown", kGradientFill, { { 50, 0, 0 }, { 10, 10, 0 } },
            Filled(2, kStart, kEnd, "", 0, 0, 0, -1) },
        FillCase { "PatternNamesTheCurrentPattern", kPatternFill, { { 50, 0, 0 } },
            Filled(3, kCurrent, 0, "WIN_FWDIAGONAL", 2.5, 30, 0, 0) },
        FillCase { "TextureNamesTheCurrentTexture", kTextureFill, { { 50, 0, 0 } },
            Filled(4, kCurrent, 0, "marble.bmp", 0.75, 0, 0, 0) }),
    [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

TEST_F(FillTest, PatternNumbersNameTheWindowsStylesAndOthersTheSolidOne)
{
    // Both ends of the named range and the numbers just outside it: 1 and 6 have hatch names,
    // while 0, 7 and -1 fall back to WIN_SOLID.
    const struct {
        int number;
        const char* name;
    } cases[] = { { 0, "WIN_SOLID" }, { 1, "WIN_HORIZONTAL" }, { 6, "WIN_DIAGCROSS" },
        { 7, "WIN_SOLID" }, { -1, "WIN_SOLID" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const int id = Triangle();
        app.SetPatternNumber(c.number);
        ASSERT_EQ(RunFull(kPatternFill, { { 50, 0, 0 } }), 1);
        EXPECT_EQ(State(id).pattern, c.name);
        // The next triangle lies in the same place, so this one is removed first to leave the pick
        // a single candidate.
        doc.SetEntityDeleted(id, 1);
    }
}

TEST_F(FillTest, TextureScaleIsZeroWhenNoneWasSetAndALongNameIsCut)
{
    // A stored name holds at most 19 bytes and is cut between UTF-8 characters. After 18 bytes a
    // two-byte character would end at byte 20 and is dropped; after 17 it ends at byte 19 and
    // stays.
    const struct {
        const char* name;
        const char* texture;
        const char* stored;
    } cases[] = {
        { "19 bytes kept", "a-texture-file-named-at-length.bmp", "a-texture-file-name" },
        // "é" takes bytes 19 and 20: it goes whole.
        { "no half character", "eighteen-bytes-abc\xC3\xA9.bmp", "eighteen-bytes-abc" },
        { "a character that fits stays", "seventeen-bytes-a\xC3\xA9.bmp",
            "seventeen-bytes-a\xC3\xA9" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int id = Triangle();
        // A scale of 3 is given but marked as not set, so the 0.0 expected below cannot come from
        // the number itself.
        app.SetTextureScale(3.0, 0);
        app.SetTextureName(c.texture);
        ASSERT_EQ(RunFull(kTextureFill, { { 50, 0, 0 } }), 1);
        EXPECT_EQ(State(id).hatchScale, 0.0);
        EXPECT_EQ(State(id).pattern, c.stored);
        doc.SetEntityDeleted(id, 1);
    }
}

TEST_F(FillTest, UndoAndRedoRestoreIdsVisibilityAndAttributes)
{
    const int rectangle
        = Add(kLineType, { { 0, 0, 0 }, { 100, 0, 0 }, { 100, 60, 0 }, { 0, 60, 0 }, { 0, 0, 0 } });
    const int other = Triangle();
    // A colour of its own gives the rectangle an attribute that the fill does not write and Undo
    // must not lose.
    doc.SetEntityColor(rectangle, PaletteColor(1, 2, 3));
    const EntityState before = State(rectangle);

    // (100, 30) is on the rectangle's right edge. At that height the triangle reaches only to x =
    // 81.25, so the pick cannot mean it. The other two points give the direction (5, 0).
    ASSERT_EQ(RunFull(kGradientFill, { { 100, 30, 0 }, { 0, 0, 0 }, { 5, 0, 0 } }), 1);
    const EntityState filled = State(rectangle);
    ASSERT_EQ(filled.fillKind, 2);
    ASSERT_NE(filled, before);

    EXPECT_EQ(RunFull(kUndo), 1);
    EXPECT_EQ(State(rectangle), before);
    // The rectangle keeps its id and its place before the triangle, so Undo may not put it back as
    // a new entity at the end.
    EXPECT_EQ(Visible(), (std::vector<int> { rectangle, other }));
    EXPECT_TRUE(doc.GetUndoSteps().empty());

    EXPECT_EQ(RunFull(kRedo), 1);
    EXPECT_EQ(State(rectangle), filled);
    EXPECT_EQ(Visible(), (std::vector<int> { rectangle, other }));
    // Undo emptied the list of steps, and Redo puts one back, which the last Undo then uses.
    EXPECT_EQ(doc.GetUndoSteps().size(), 1u);

    EXPECT_EQ(RunFull(kUndo), 1);
    EXPECT_EQ(State(rectangle), before);
}

TEST_F(FillTest, ClosedCurvesCirclesAndEllipsesFill)
{
    // The Bezier curve runs from (0, 0) to (100, 0) without returning, yet it takes a fill. Text
    // art takes a solid fill here but refuses patterns and textures in the next test.
    const struct {
        const char* name;
        int type;
        std::vector<CPoint3D> points;
        CPoint3D pick;
    } cases[] = {
        { "curve", kCurveType, { { 0, 0, 0 }, { 100, 0, 0 }, { 50, 80, 0 }, { 0, 0, 0 } },
            { 100, 0, 0 } },
        { "circle", kCircleArcType, { { 50, 50, 0 }, { 90, 50, 0 } }, { 90, 50, 0 } },
        { "ellipse", kEllipseType, { { 0, 0, 0 }, { 100, 60, 0 } }, { 0, 0, 0 } },
        { "bezier curve", kBezierCurveType,
            { { 0, 0, 0 }, { 30, 90, 0 }, { 70, 90, 0 }, { 100, 0, 0 } }, { 0, 0, 0 } },
        { "text art", kTextArtType, { { 0, 0, 0 }, { 100, 0, 0 } }, { 50, 0, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int id = Shape(c.type, c.points);
        EXPECT_EQ(RunFull(kSolidFill, { c.pick }), 1);
        EXPECT_EQ(State(id).fillKind, 1);
        doc.SetEntityDeleted(id, 1);
    }
}

// Every refusal answers 0 and leaves the drawing, the next id and the undo
// list as they were.
TEST_F(FillTest, RefusalsChangeNothing)
{
    // The straight shapes have all their points on one line and enclose no area. The texture name
    // is "t" except in the last case, so that only there a missing texture can be the cause.
    const struct {
        const char* name;
        WORD command;
        int type;
        std::vector<CPoint3D> shape;
        std::vector<CPoint3D> points;
        const char* texture;
    } cases[] = {
        { "a two-point line", kSolidFill, kLineType, { { 0, 0, 0 }, { 100, 0, 0 } },
            { { 50, 0, 0 } }, "t" },
        { "a straight three-point line", kSolidFill, kLineType,
            { { 0, 0, 0 }, { 50, 0, 0 }, { 100, 0, 0 } }, { { 50, 0, 0 } }, "t" },
        { "a straight curve", kGradientFill, kCurveType,
            { { 0, 0, 0 }, { 50, 0, 0 }, { 100, 0, 0 } }, { { 50, 0, 0 } }, "t" },
        { "a straight new Bezier", kSolidFill, kNewBezierType,
            { { 0, 0, 0 }, { 30, 0, 0 }, { 60, 0, 0 }, { 100, 0, 0 } }, { { 50, 0, 0 } }, "t" },
        { "a click on empty space", kSolidFill, kLineType,
            { { 0, 0, 0 }, { 100, 0, 0 }, { 50, 80, 0 }, { 0, 0, 0 } }, { { 300, 300, 0 } }, "t" },
        { "no point", kSolidFill, kLineType,
            { { 0, 0, 0 }, { 100, 0, 0 }, { 50, 80, 0 }, { 0, 0, 0 } }, {}, "t" },
        { "a kind that takes no fill", kSolidFill, kTextType, { { 0, 0, 0 }, { 100, 0, 0 } },
            { { 50, 0, 0 } }, "t" },
        { "a pattern on text art", kPatternFill, kTextArtType, { { 0, 0, 0 }, { 100, 0, 0 } },
            { { 50, 0, 0 } }, "t" },
        { "a texture on text art", kTextureFill, kTextArtType, { { 0, 0, 0 }, { 100, 0, 0 } },
            { { 50, 0, 0 } }, "t" },
        { "a texture fill with no texture", kTextureFill, kLineType,
            { { 0, 0, 0 }, { 100, 0, 0 }, { 50, 80, 0 }, { 0, 0, 0 } }, { { 50, 0, 0 } }, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int id = Shape(c.type, c.shape);
        app.SetTextureName(c.texture);
        const EntityState before = State(id);
        const std::vector<int> visible = Visible();
        const int next = doc.GetNextEntityID();
        const std::size_t steps = doc.GetUndoSteps().size();
        // Cleared after the shape has been added, so that the flag tells of the fill command
        // alone. The failures are emptied for the same reason.
        doc.SetModifiedFlag(FALSE);
        app.failures.clear();

        EXPECT_EQ(RunFull(c.command, c.points), 0);
        EXPECT_EQ(State(id), before);
        EXPECT_EQ(Visible(), visible);
        // An unchanged next id means that no undo copy was made, so a refusal has to come before
        // the copy.
        EXPECT_EQ(doc.GetNextEntityID(), next);
        EXPECT_EQ(doc.GetUndoSteps().size(), steps);
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(app.failures.size(), 1u); // "Command failed!"
        doc.SetEntityDeleted(id, 1);
    }
}

} // namespace
