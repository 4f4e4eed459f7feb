// Linear dimensions: the four layouts (points worked out with numpy and
// recorded here), the fixed-length push, the automatic choice, creation,
// drawing, exploding and the outline of a stored one, and the baseline and
// extended chains.
#include "dimension/kd_dim.h"

#include "commands/completion/krd_cmd_save.h"
#include "entities/explode_primitives.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"
#include "render/dimension_previews.h"
#include "render/text_output.h"

#include "../text/text_test_support.h"
#include "dim_test_support.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

using dim_test::DimTest;
using text_test::Canvas;

// Direction modes of a linear dimension. They go to the engine as WORD and into the settings as
// short; the values lie below 32767, so the casts keep them.
constexpr WORD kFree = 10317;
constexpr WORD kAlongX = 10326;
constexpr WORD kAlongY = 10327;
constexpr WORD kAuto = 10589;

// Lets the case tables give points as plain pairs of numbers; z is filled in as 0 on conversion.
struct Pt {
    double x, y;
};

// A drawing whose linear settings give h = 2, gap 2, overshoot 1 and the
// text above the middle of the dimension line, aligned with it.
class DimLinearTest : public DimTest {
protected:
    DimLinearTest()
    {
        doc.SetDrawingUnit(1.0);
        // A test of another kind of linear dimension sets its own command before it builds an
        // engine.
        doc.SetCurrentCommand(kDimLinearCommand);
        app->SetDimTextSize(2.0);
        app->SetDimTextLocation(1);
        app->SetDimTextOrientation(0);
        // Gap, length and overshoot count in text heights. With h = 2 the gap is 1.0 x 2 = 2 and
        // the overshoot 0.5 x 2 = 1.
        app->SetDimExtGap(1.0);
        app->SetDimExtLength(2.0);
        app->SetDimExtOvershoot(0.5);
        // Under type 1 the extension lines start one gap from the measured points. Tests of the
        // fixed-length lines switch to type 2, where the length set above takes effect.
        app->SetDimExtType(1);
        app->SetDimDirectionMode(short(kAlongX));
        doc.AddView(&view);
    }
    // Takes out the view registered by address in the constructor, before the inherited members
    // are destroyed.
    ~DimLinearTest() override { doc.RemoveView(&view); }

    static std::vector<CPoint3D> Points(std::initializer_list<Pt> list)
    {
        std::vector<CPoint3D> points;
        for (const Pt& p : list)
            points.emplace_back(p.x, p.y, 0);
        // The layouts write twelve points into the array they are given, so it must have that size
        // beforehand. The number of real points therefore has to be passed separately and cannot
        // be read from the vector.
        points.resize(12);
        return points;
    }

    // Ids of the entities made since `first`, with their type codes.
    std::vector<int> TypesSince(int first)
    {
        std::vector<int> types;
        for (int id = first; id < doc.GetNextEntityID(); ++id)
            if (CEntity* e = doc.GetEntity(id); e && !e->IsErased())
                types.push_back(e->GetTypeCode());
        return types;
    }

    std::vector<CPoint3D> StoredPoints(int id)
    {
        std::vector<CPoint3D> points(std::size_t(doc.GetEntity(id)->GetPointCount()));
        doc.GetEntityPointRange(id, 0, points.data(), int(points.size()));
        return points;
    }

    // Creates through the engine as command completion does.
    int Create(std::initializer_list<Pt> list)
    {
        CKdDim dim(&doc, &view, "", nullptr);
        // 75 is the type a linear dimension is stored under and later exploded by.
        dim.m_attr.SetTypeCode(75);
        std::vector<CPoint3D> points = Points(list);
        // Counted from the list, since the vector has been padded to twelve.
        int count = int(list.size());
        return dim.CreateLinear(nullptr, points.data(), &count);
    }
};

// Checks as many points as are expected, so a caller may give just the first few of the twelve.
void ExpectPoints(const std::vector<Pt>& expected, const CPoint3D* actual)
{
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << "point " << i;
    }
}

// ---- Layouts: the twelve points, from numpy ----

struct LayoutCase {
    const char* name;
    WORD mode;
    std::vector<Pt> input;
    std::vector<Pt> expected;
};

void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

class DimLayoutTest : public DimLinearTest, public ::testing::WithParamInterface<LayoutCase> { };

// How the twelve points are used: 0 and 1 are the measured points, 2-3 and 4-5 the two extension
// lines, 7 and 9 the ends of the dimension line, 6 and 8 its inner ends beside the text, 10 and 11
// the base and up points of the text. With the text above the line, 6 and 8 coincide in the
// middle.
TEST_P(DimLayoutTest, LaysOutTheTwelvePoints)
{
    const LayoutCase& c = GetParam();
    app->SetDimDirectionMode(short(c.mode));
    CKdDim dim(&doc, &view, "", nullptr);
    std::vector<CPoint3D> points(12);
    for (std::size_t i = 0; i < c.input.size(); ++i)
        points[i] = CPoint3D(c.input[i].x, c.input[i].y, 0);
    ASSERT_EQ(dim.LayoutLinear(c.mode, nullptr, points.data(), int(c.input.size()), FALSE), 1);
    // Case X traced: the line goes through the text point at y 60. The first extension line starts
    // at 20 + 2 = 22, the second at 35 + 2 = 37, and both end at 60 + 1 = 61. The text's base is
    // 60 + 2 / 2 = 61 and its up point 61 + 2 = 63.
    ExpectPoints(c.expected, points.data());
    EXPECT_EQ(dim.m_nTextAlign, 1);
}

// numpy: u = d/|d|, F = P1 + ((P3-P1).u) u, n = (P3-F)/|P3-F|, start1 = P1 +
// gap n, end1 = P1 + (m + over) n, S = foot of P3 on start1-end1, E = S + d,
// M = (S+E)/2, base = M + h/2 n', up = base + h n'.
INSTANTIATE_TEST_SUITE_P(Modes, DimLayoutTest,
    ::testing::Values(
        LayoutCase { "X", kAlongX, { { 10, 20 }, { 70, 35 }, { 40, 60 } },
            { { 10, 20 }, { 70, 20 }, { 10, 22 }, { 10, 61 }, { 70, 37 }, { 70, 61 }, { 40, 60 },
                { 10, 60 }, { 40, 60 }, { 70, 60 }, { 40, 61 }, { 40, 63 } } },
        LayoutCase { "Free", kFree, { { 0, 0 }, { 30, 40 }, { -16, 28 } },
            { { 0, 0 }, { 30, 40 }, { -1.6, 1.2 }, { -24.48, 18.36 }, { 28.4, 41.2 },
                { 5.52, 58.36 }, { -8.68, 37.76 }, { -23.68, 17.76 }, { -8.68, 37.76 },
                { 6.32, 57.76 }, { -9.48, 38.36 }, { -11.08, 39.56 } } },
        // The ends exchanged for a line that runs right to left: each
        // extension line stays with its measured point.
        LayoutCase { "XRightToLeft", kAlongX, { { 70, 35 }, { 10, 20 }, { 40, 60 } },
            { { 10, 35 }, { 70, 35 }, { 10, 22 }, { 10, 61 }, { 70, 37 }, { 70, 61 }, { 40, 60 },
                { 10, 60 }, { 40, 60 }, { 70, 60 }, { 40, 61 }, { 40, 63 } } },
        LayoutCase { "Y", kAlongY, { { 20, 10 }, { 35, 70 }, { 60, 40 } },
            { { 20, 10 }, { 20, 70 }, { 22, 10 }, { 61, 10 }, { 37, 70 }, { 61, 70 }, { 60, 40 },
                { 60, 10 }, { 60, 40 }, { 60, 70 }, { 59, 40 }, { 57, 40 } } }),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// ---- The fixed-length push ----

struct PushCase {
    const char* name;
    double textY;
    // Where the dimension line must end up after the push.
    double lineY;
};

void PrintTo(const PushCase& c, std::ostream* os)
{
    *os << c.name;
}

class DimPushTest : public DimLinearTest, public ::testing::WithParamInterface<PushCase> { };

TEST_P(DimPushTest, KeepsTheLineGapAndLengthBeyondBothPoints)
{
    // (gap + length) x h = (1 + 2) x 1 = 3.
    app->SetDimTextSize(1.0);
    // Fixed-length extension lines: the dimension line may have to leave the text point's height
    // so that gap and length fit beyond the measured points.
    app->SetDimExtType(2);
    CKdDim dim(&doc, &view, "", nullptr);
    std::vector<CPoint3D> points = Points({ { 0, 0 }, { 20, 10 }, { 10, GetParam().textY } });
    ASSERT_EQ(dim.LayoutLinearX(nullptr, points.data(), 3, FALSE), 1);
    // Both ends of the dimension line, as it has to stay horizontal.
    EXPECT_DOUBLE_EQ(points[7].y, GetParam().lineY);
    EXPECT_DOUBLE_EQ(points[9].y, GetParam().lineY);
}

// The measured points lie at y 0 and 10 and the reach is 3. Text at 5 lies between them, so the
// line goes to 0 - 3 = -3. Text at 11 is above but too near, so it goes to 10 + 3 = 13. Text at 30
// is beyond that and stays.
INSTANTIATE_TEST_SUITE_P(TextPoints, DimPushTest,
    ::testing::Values(PushCase { "BetweenGoesBelowTheLowerPoint", 5, -3 },
        PushCase { "JustAboveGoesOneReachAbove", 11, 13 }, PushCase { "FarAboveStays", 30, 30 }),
    [](const ::testing::TestParamInfo<PushCase>& info) { return std::string(info.param.name); });

// ---- Auto ----

struct AutoCase {
    const char* name;
    std::vector<Pt> input;
    // The value the layout returns: 1 when a direction was chosen, 0 when it could not be.
    int laid;
    Pt second; // point 1: (P2.x, P1.y) for X, (P1.x, P2.y) for Y
};

void PrintTo(const AutoCase& c, std::ostream* os)
{
    *os << c.name;
}

class DimAutoTest : public DimLinearTest, public ::testing::WithParamInterface<AutoCase> { };

TEST_P(DimAutoTest, ChoosesXOrYByTheTextPoint)
{
    const AutoCase& c = GetParam();
    CKdDim dim(&doc, &view, "", nullptr);
    std::vector<CPoint3D> points(12);
    for (std::size_t i = 0; i < c.input.size(); ++i)
        points[i] = CPoint3D(c.input[i].x, c.input[i].y, 0);
    ASSERT_EQ(dim.LayoutLinearAuto(nullptr, points.data(), int(c.input.size()), FALSE), c.laid);
    // After a refusal there is no laid out point to look at.
    if (c.laid) {
        EXPECT_DOUBLE_EQ(points[1].x, c.second.x);
        EXPECT_DOUBLE_EQ(points[1].y, c.second.y);
    }
}

// Text at (5, 60) is within the x range 0 to 20 but above the y range, which gives X; (60, 5) is
// the reverse and gives Y. Inside both ranges the larger extent decides, 40 against 20. With equal
// extents, or without a text point, nothing is laid out.
INSTANTIATE_TEST_SUITE_P(TextPoints, DimAutoTest,
    ::testing::Values(AutoCase { "AboveGivesX", { { 0, 0 }, { 20, 40 }, { 5, 60 } }, 1, { 20, 0 } },
        AutoCase { "BesideGivesY", { { 0, 0 }, { 40, 20 }, { 60, 5 } }, 1, { 0, 20 } },
        AutoCase { "InsideBothLargerXGivesX", { { 0, 0 }, { 40, 20 }, { 10, 10 } }, 1, { 40, 0 } },
        AutoCase { "EqualExtentsInsideBothGiveNothing", { { 0, 0 }, { 10, 10 }, { 5, 5 } }, 0, {} },
        AutoCase { "TwoPointsGiveNothing", { { 0, 0 }, { 10, 30 } }, 0, {} }),
    [](const ::testing::TestParamInfo<AutoCase>& info) { return std::string(info.param.name); });

// ---- Creation ----

TEST_F(DimLinearTest, StoresTypeSeventyFiveWithTheLaidOutPointsAndStyle)
{
    app->SetDimArrowSize(1.5);
    const int first = doc.GetNextEntityID();
    ASSERT_EQ(Create({ { 10, 20 }, { 70, 35 }, { 40, 60 } }), 1);
    ASSERT_EQ(TypesSince(first), std::vector<int> { 75 });
    const std::vector<CPoint3D> stored = StoredPoints(first);
    ASSERT_EQ(stored.size(), 12u);
    ExpectPoints({ { 10, 20 }, { 70, 20 }, { 10, 22 }, { 10, 61 }, { 70, 37 }, { 70, 61 },
                     { 40, 60 }, { 10, 60 }, { 40, 60 }, { 70, 60 }, { 40, 61 }, { 40, 63 } },
        stored.data());
    auto* entity = dynamic_cast<CDrawEntity*>(doc.GetEntity(first));
    ASSERT_NE(entity, nullptr);
    // The arrow size is kept in the entity's line scale, the line thickness being 0.
    EXPECT_FLOAT_EQ(entity->GetLineScale(), 1.5f);
    EXPECT_EQ(entity->GetLineThickness(), 0.0f);
    // Header: precision 3, arrow 4, format 0, group 1, position 2 (above).
    const std::string text = entity->GetText().GetString();
    ASSERT_GE(text.size(), 13u);
    // The header characters are the values plus 40: 43 is precision 3 and 44 is arrow 4. The last
    // of the five is 42, so the location setting 1 is stored as position 2.
    EXPECT_EQ(text.substr(0, 5), std::string({ char(43), char(44), char(40), char(41), char(42) }));
    // The character at which the readers of a text in these tests stop.
    EXPECT_NE(text.find('\x14'), std::string::npos);
}

struct OrientationCase {
    const char* name;
    int set;
    int stored;
};

void PrintTo(const OrientationCase& c, std::ostream* os)
{
    *os << c.name;
}

class DimXOrientationTest : public DimLinearTest,
                            public ::testing::WithParamInterface<OrientationCase> { };

// On a horizontal line a horizontal text looks like an aligned one and a vertical text like a
// perpendicular one. The X mode stores the equivalent it used instead of the setting, so 2 becomes
// 0, 3 becomes 1 and 7 becomes 5.
TEST_P(DimXOrientationTest, HorizontalModeStoresTheOrientationItUsed)
{
    app->SetDimTextOrientation(GetParam().set);
    const int first = doc.GetNextEntityID();
    ASSERT_EQ(Create({ { 0, 0 }, { 30, 0 }, { 15, 10 } }), 1);
    auto* entity = dynamic_cast<CDrawEntity*>(doc.GetEntity(first));
    ASSERT_NE(entity, nullptr);
    // The orientation is the sixth header character, again with 40 added.
    EXPECT_EQ(entity->GetText().GetString()[5] - 40, GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Orientations, DimXOrientationTest,
    ::testing::Values(OrientationCase { "HorizontalIsAligned", 2, 0 },
        OrientationCase { "VerticalIsPerpendicular", 3, 1 },
        OrientationCase { "TurnedVerticalIsTurnedPerpendicular", 7, 5 },
        OrientationCase { "AlignedStays", 0, 0 }),
    [](const ::testing::TestParamInfo<OrientationCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(DimLinearTest, ADistanceUnderThreePixelsMakesNothingUntilZoomedIn)
{
    const int first = doc.GetNextEntityID();
    // 2.9 units at zoom 1 are 2.9 pixels, just under the limit. The command still returns 1: too
    // short a distance is no failure.
    EXPECT_EQ(Create({ { 0, 0 }, { 2.9, 0 }, { 1, 5 } }), 1);
    EXPECT_TRUE(TypesSince(first).empty());
    // The same distance is now 5.8 pixels. The limit is measured on the screen, not in the
    // drawing.
    view.zoom = 2.0;
    EXPECT_EQ(Create({ { 0, 0 }, { 2.9, 0 }, { 1, 5 } }), 1);
    EXPECT_EQ(TypesSince(first), std::vector<int> { 75 });
}

// The rubber band: nothing for a distance under three pixels, and the
// extension lines, pieces and text box for a longer one.
TEST_F(DimLinearTest, TheBandShowsNothingUnderThreePixels)
{
    constexpr int kWidth = 200, kHeight = 120;
    text_test::SetZoom(view, 2.0, kHeight);
    // At zoom 2 these are 2.8 and 80 pixels, one on either side of the limit of three.
    for (const double length : { 1.4, 40.0 }) {
        Canvas canvas(kWidth, kHeight);
        CPen black(PS_SOLID, 1, RGB(0, 0, 0));
        canvas.dc.SelectObject(&black);
        std::vector<CPoint3D> points = Points({ { 10, 10 }, { 10 + length, 10 }, { 20, 30 } });
        PreviewDimension(&canvas.dc, &view, kDimLinearCommand, points.data(), 3);
        // Three pixels turned back into drawing units.
        if (length < 3.0 / 2.0) {
            EXPECT_EQ(canvas.Ink(), 0);
        } else {
            // The first extension line at x 10 (device 20) below the line.
            EXPECT_TRUE(canvas.Inked(20, kHeight - 40));
            EXPECT_GT(canvas.Ink(), 100);
        }
    }
}

// A sub-mode that is none of the linear four (none yet, or a radius
// ribbon's) lays out in the remembered direction: never unlaid points.
struct FallbackCase {
    const char* name;
    WORD command;
    short subMode;
    short remembered;
    // Stored point 1 tells the direction: (30, 0) for X, (0, 20) for Y, and the measured point
    // (30, 20) itself for Free.
    Pt second;
};

void PrintTo(const FallbackCase& c, std::ostream* os)
{
    *os << c.name;
}

class DimFallbackTest : public DimLinearTest,
                        public ::testing::WithParamInterface<FallbackCase> { };

TEST_P(DimFallbackTest, LaysOutInTheRememberedDirection)
{
    const FallbackCase& c = GetParam();
    doc.SetCurrentCommand(c.command);
    app->SetDimDirectionMode(c.subMode);
    // Both remembered settings get the same value, so a case does not depend on which of them its
    // command reads.
    app->SetDimLineType(c.remembered);
    app->SetDimBaseType(c.remembered);
    const int first = doc.GetNextEntityID();
    CKdDim dim(&doc, &view, "", nullptr);
    std::vector<CPoint3D> points = Points({ { 0, 0 }, { 30, 20 }, { 50, 40 } });
    const DimensionKindRoutine routine = GetDimensionKindRoutine(c.command);
    // Checked before the call, since the routine is looked up by command number.
    ASSERT_NE(routine, nullptr);
    int count = 3;
    ASSERT_EQ(routine(dim, points, count), 1);
    ASSERT_EQ(TypesSince(first), std::vector<int> { 75 });
    const std::vector<CPoint3D> stored = StoredPoints(first);
    EXPECT_DOUBLE_EQ(stored[1].x, c.second.x);
    EXPECT_DOUBLE_EQ(stored[1].y, c.second.y);
}

INSTANTIATE_TEST_SUITE_P(SubModes, DimFallbackTest,
    ::testing::Values(FallbackCase { "NoneYetLinearX", 10120, 0, kAlongX, { 30, 0 } },
        FallbackCase { "RadiusInsideLinearY", 10120, 10599, kAlongY, { 0, 20 } },
        FallbackCase { "DistanceOnlyFree", 10316, 10599, kFree, { 30, 20 } },
        FallbackCase { "BaselineMemberY", 10590, 10599, kAlongY, { 0, 20 } }),
    [](const ::testing::TestParamInfo<FallbackCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(DimLinearTest, ARefusedEntityFailsTheCommandARefusedLayoutDoesNot)
{
    const DimensionKindRoutine routine = GetDimensionKindRoutine(kDimLinearCommand);
    ASSERT_NE(routine, nullptr);
    // The last id a drawing can give is taken: the next entity is refused.
    doc.SetNextEntityID(INT_MAX);
    // This line uses up the last id, so the dimension that follows cannot be added.
    CPoint3D line[2] = { CPoint3D(0, 0, 0), CPoint3D(1, 1, 0) };
    ASSERT_TRUE(doc.AddEntity(kLineType, line, 2, ""));
    // Stored and static creation take different ways, one dimension against loose pieces, and both
    // must report the refusal.
    for (const int isStatic : { 0, 1 }) {
        app->SetStaticDimension(isStatic);
        CKdDim dim(&doc, &view, "", nullptr);
        std::vector<CPoint3D> points = Points({ { 0, 0 }, { 30, 0 }, { 15, 10 } });
        int count = 3;
        EXPECT_EQ(routine(dim, points, count), 0) << "static " << isStatic;
        CKdDim shortDim(&doc, &view, "", nullptr);
        // A distance of 1 is under three pixels at this zoom. Nothing is to be added, so the
        // missing ids do not matter and the result is 1.
        std::vector<CPoint3D> tooShort = Points({ { 0, 0 }, { 1, 0 }, { 15, 10 } });
        EXPECT_EQ(routine(shortDim, tooShort, count), 1) << "static " << isStatic;
    }
}

// ---- Stored dimensions: outline, explode, drawing ----

TEST_F(DimLinearTest, OutlineIsFourteenPointsEndingInTheTextBox)
{
    const int id = doc.GetNextEntityID();
    ASSERT_EQ(Create({ { 10, 20 }, { 70, 35 }, { 40, 60 } }), 1);
    auto* entity = dynamic_cast<CDrawEntity*>(doc.GetEntity(id));
    ASSERT_NE(entity, nullptr);
    std::vector<CPoint3D> points = StoredPoints(id);
    // Kept for comparison, as BuildOutlinePoints rewrites the vector it is given and also changes
    // the count.
    const std::vector<CPoint3D> stored = points;
    int count = int(points.size());
    CKdDim dim(&doc, &view, entity->GetText().GetString(), nullptr);
    dim.BuildOutlinePoints(75, points, &count);
    ASSERT_EQ(count, 14);
    const int order[10] = { 0, 2, 3, 7, 6, 8, 9, 5, 4, 1 };
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(points[std::size_t(i)].x, stored[std::size_t(order[i])].x) << i;
        EXPECT_EQ(points[std::size_t(i)].y, stored[std::size_t(order[i])].y) << i;
    }
    // The box of "60.000" centred on the text point, two high.
    const CPoint3D* box = &points[10];
    EXPECT_NEAR(box[0].y, 61, 1e-9);
    EXPECT_NEAR(box[1].y, 61, 1e-9);
    EXPECT_NEAR(box[2].y, 63, 1e-9);
    EXPECT_NEAR(box[3].y, 63, 1e-9);
    EXPECT_NEAR((box[0].x + box[1].x) / 2, 40, 1e-9);
    EXPECT_NEAR(box[1].x - box[0].x, dim.TextWidth("60.000", 2.0), 1e-9);
    // Keeps the width check from being met by a text measured as next to nothing.
    EXPECT_GT(box[1].x - box[0].x, 5.0);

    // The entity's extents are the outline's box.
    CPoint3D low, high;
    entity->GetExtents(low, high);
    // 63 is the top of the text box and 20 the lower measured point.
    EXPECT_NEAR(high.y, 63, 1e-9);
    EXPECT_NEAR(low.y, 20, 1e-9);
}

TEST_F(DimLinearTest, ExtentsReachTheTextBeyondTheStoredPoints)
{
    // Text beyond the second end, in line: the box lies right of every
    // stored point.
    app->SetDimTextLocation(3);
    const int id = doc.GetNextEntityID();
    ASSERT_EQ(Create({ { 0, 0 }, { 30, 0 }, { 15, 10 } }), 1);
    // Starts far to the left so that the first stored point replaces it.
    double storedRight = -1e9;
    for (const CPoint3D& p : StoredPoints(id))
        storedRight = std::max(storedRight, p.x);
    CPoint3D low, high;
    doc.GetEntity(id)->GetExtents(low, high);
    // The stored points give the base and up points of the text but not its width, so extents
    // taken from them alone would stop short of the box.
    EXPECT_GT(high.x, storedRight + 5.0);
}

TEST_F(DimLinearTest, ExplodesIntoLinesArrowsAndTextInOrder)
{
    // Differs from the size set after creation, so that the heads show which of the two settings
    // was used.
    app->SetDimArrowSize(1.0);
    const int id = doc.GetNextEntityID();
    ASSERT_EQ(Create({ { 10, 20 }, { 70, 35 }, { 40, 60 } }), 1);
    // A later size setting sets the size of the exploded heads.
    app->SetDimArrowSize(2.0);
    const int first = doc.GetNextEntityID();
    ExplodeToPrimitives(std::string { char(75) }.c_str(), 0, &doc);
    // Two extension lines, two arrows, then the text. The checks below find the pieces by this
    // order, counting from `first`.
    EXPECT_EQ(TypesSince(first), (std::vector<int> { 1, 1, 24, 24, 3 }));
    // Exploding must leave static creation switched off, or the next dimension would be made as
    // loose pieces.
    EXPECT_EQ(app->GetStaticDimension(), 0);
    // The ids must run on without gaps, because the pieces are read as first + 2 and first + 4.
    ASSERT_EQ(doc.GetNextEntityID(), first + 5);
    const std::vector<CPoint3D> line = StoredPoints(first);
    ExpectPoints({ { 10, 22 }, { 10, 61 } }, line.data());
    const std::vector<CPoint3D> arrow = StoredPoints(first + 2);
    ASSERT_EQ(arrow.size(), 4u);
    // 6, 7, 7, 7 + (S, 0) with S = 2 x the text height 2.
    ExpectPoints({ { 40, 60 }, { 10, 60 }, { 10, 60 }, { 14, 60 } }, arrow.data());
    // The head's code, the same 4 as in the stored header, is kept in the Arrow's line type.
    EXPECT_EQ(doc.GetEntity(first + 2)->GetLineType(), 4);
    const std::vector<CPoint3D> text = StoredPoints(first + 4);
    ASSERT_EQ(text.size(), 4u);
    // Bottom-left, bottom-right, top-left, top-right.
    EXPECT_NEAR(text[0].y, 61, 1e-9);
    EXPECT_NEAR(text[1].y, 61, 1e-9);
    EXPECT_NEAR(text[2].y, 63, 1e-9);
    EXPECT_NEAR(text[2].x, text[0].x, 1e-9);
    auto* label = dynamic_cast<CDrawEntity*>(doc.GetEntity(first + 4));
    ASSERT_NE(label, nullptr);
    // Seven characters: the six of the number and the \x14 behind them.
    EXPECT_EQ(std::string(label->GetText().GetString()).substr(0, 7), "60.000\x14");
    EXPECT_EQ(label->GetLineType(), 1);
    // The dimension stays in the drawing beside its pieces.
    EXPECT_EQ(doc.GetEntity(id)->GetTypeCode(), 75);
}

TEST_F(DimLinearTest, DistanceOnlyExplodesIntoTwoEmptyArrowsAndItsText)
{
    // Set before Create, which uses the same points and direction as the other tests; the command
    // alone makes the difference.
    doc.SetCurrentCommand(kDimDistanceOnlyCommand);
    ASSERT_EQ(Create({ { 10, 20 }, { 70, 35 }, { 40, 60 } }), 1);
    const int first = doc.GetNextEntityID();
    ExplodeToPrimitives(std::string { char(75) }.c_str(), 0, &doc);
    EXPECT_EQ(TypesSince(first), (std::vector<int> { 24, 24, 3 }));
    for (const int arrow : { first, first + 1 }) {
        const std::vector<CPoint3D> points = StoredPoints(arrow);
        // The arrows have no length: their first two points coincide, so just the number is left
        // to be seen. There are no extension lines either.
        EXPECT_EQ(points[0].x, points[1].x);
        EXPECT_EQ(points[0].y, points[1].y);
    }
}

TEST_F(DimLinearTest, StaticCreationMakesTheExplodedPiecesAndNoDimension)
{
    app->SetStaticDimension(1);
    const int first = doc.GetNextEntityID();
    ASSERT_EQ(Create({ { 10, 20 }, { 70, 35 }, { 40, 60 } }), 1);
    // The same sequence as exploding a stored dimension gives, with no 75 in it.
    EXPECT_EQ(TypesSince(first), (std::vector<int> { 1, 1, 24, 24, 3 }));
}

TEST_F(DimLinearTest, DeviationsStandRightOfTheMainTextOneAboveTheOther)
{
    app->SetDimTolerType(2);
    app->SetDimToler2U("0.2");
    app->SetDimToler2D("-0.1");
    app->SetTextJustification(1);
    ASSERT_EQ(Create({ { 10, 20 }, { 70, 35 }, { 40, 60 } }), 1);
    const int first = doc.GetNextEntityID();
    ExplodeToPrimitives(std::string { char(75) }.c_str(), 0, &doc);
    // The last three are the main text, the upper and the lower deviation.
    EXPECT_EQ(TypesSince(first), (std::vector<int> { 1, 1, 24, 24, 3, 3, 3 }));
    const std::vector<CPoint3D> main = StoredPoints(first + 4);
    const std::vector<CPoint3D> upper = StoredPoints(first + 5);
    const std::vector<CPoint3D> lower = StoredPoints(first + 6);
    // Main text moved back by half the deviation width, which is 0.5 of
    // "-0.1" at the text height (the tolerance size ratio).
    CKdDim dim(&doc, &view, "", nullptr);
    // Measured on "-0.1", the longer of the two deviations, at the full text height and then
    // halved by the size ratio.
    const double width2 = dim.TextWidth("-0.1", 2.0) * 0.5;
    // Moving the main text left by half the deviation width keeps number and deviations together
    // centred on x 40.
    EXPECT_NEAR((main[0].x + main[1].x) / 2, 40 - width2 / 2, 1e-6);
    // Middle line y = 62; upper from 62.4 to 63.4, lower from 60.6 to 61.6.
    EXPECT_NEAR(upper[0].x, main[1].x, 1e-9);
    // The deviations are 0.5 x 2 = 1 high and stand 0.4 clear of the middle line: 62 + 0.4 = 62.4
    // and 62 - 0.4 = 61.6.
    EXPECT_NEAR(upper[0].y, 62.4, 1e-9);
    EXPECT_NEAR(upper[2].y, 63.4, 1e-9);
    EXPECT_NEAR(lower[0].y, 60.6, 1e-9);
    EXPECT_NEAR(lower[2].y, 61.6, 1e-9);
}

// The stored dimension and its exploded pieces draw the same picture when
// the arrowhead setting is the stored ratio, whatever the head: a filled
// head (the circle 3, the default 4, the long 5 and the wide 11) is filled
// in the dimension's colour, as its Arrow pieces are, not in the context's
// brush; a hollow head (8) has no fill.
class DimHeadPictureTest : public DimLinearTest, public ::testing::WithParamInterface<int> { };

TEST_P(DimHeadPictureTest, DimensionAndExplodedPiecesDrawTheSamePicture)
{
    const int code = GetParam();
    constexpr int kWidth = 320, kHeight = 160;
    constexpr COLORREF kColour = RGB(200, 0, 0);
    const QRgb shownColour = qRgb(200, 0, 0);
    text_test::SetZoom(view, 4.0, kHeight);
    app->SetDimArrowType(code);
    // Heads some 20 pixels long, so that their insides show.
    app->SetDimArrowSize(5.0);
    const int id = doc.GetNextEntityID();
    {
        // Built by hand instead of through Create, because the colour has to be in the attributes
        // before the dimension is made.
        CKdDim dim(&doc, &view, "", nullptr);
        dim.m_attr.SetTypeCode(75);
        dim.m_attr.SetColor(kColour);
        std::vector<CPoint3D> points = Points({ { 10, 5 }, { 70, 12 }, { 40, 30 } });
        int count = 3;
        ASSERT_EQ(dim.CreateLinear(nullptr, points.data(), &count), 1);
    }
    ASSERT_EQ(doc.GetEntity(id)->GetColor(), kColour);
    const int first = doc.GetNextEntityID();
    ExplodeToPrimitives(std::string { char(75) }.c_str(), 0, &doc);
    // Exactly five pieces, which the drawing loop below counts on.
    ASSERT_EQ(doc.GetNextEntityID(), first + 5);

    Canvas stored(kWidth, kHeight), pieces(kWidth, kHeight);
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    // Both contexts start with the same pen and brush, so a difference in the pictures comes from
    // the entities and not from the setup.
    stored.dc.SelectObject(&black);
    pieces.dc.SelectObject(&black);
    // The context's brush is white, as a view's is.
    stored.dc.SelectStockObject(WHITE_BRUSH);
    pieces.dc.SelectStockObject(WHITE_BRUSH);
    doc.GetEntity(id)->Draw(&stored.dc, &view, 0, 1);
    for (int piece = first; piece < first + 5; ++piece)
        doc.GetEntity(piece)->Draw(&pieces.dc, &view, 0, 1);
    // Two empty pictures would match perfectly, so the stored one must show something first.
    EXPECT_GT(stored.Ink(), 300);
    // A mismatch over the whole picture is too coarse for the heads, which cover few pixels; the
    // count by colour below looks at them closely.
    EXPECT_LT(text_test::Mismatch(stored.image, pieces.image), 0.02);
    // The pixels one picture shows in the dimension's colour where the other
    // has none of it in reach (the rasterisers differ by a pixel).
    const auto unmatched = [&](const QImage& a, const QImage& b) {
        // Counts in one direction only, from a to b, so it is called both ways: one call finds
        // fill missing in the stored picture, the other finds fill it has too much of.
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                // The colour must match exactly, so blended pixels at edges are not counted.
                if (a.pixel(x, y) != shownColour)
                    continue;
                bool near = false;
                // Looks at the pixel and its eight neighbours and stops at the first match. The
                // valid() test keeps the search inside the picture at its borders.
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx)
                        near = b.valid(x + dx, y + dy) && b.pixel(x + dx, y + dy) == shownColour;
                n += near ? 0 : 1;
            }
        return n;
    };
    // With none of the colour in the pieces the first count below would be 0 for no good reason.
    EXPECT_GT(text_test::CountColour(pieces.image, shownColour), 0);
    EXPECT_LE(unmatched(pieces.image, stored.image), 2) << "the heads' fill";
    EXPECT_LE(unmatched(stored.image, pieces.image), 2);
}

INSTANTIATE_TEST_SUITE_P(Heads, DimHeadPictureTest, ::testing::Values(3, 4, 5, 8, 11),
    [](const ::testing::TestParamInfo<int>& info) { return "Code" + std::to_string(info.param); });

// Drawn for the drawing's embedded item, a stored dimension's text goes
// through the tagged text output, as the texts of that drawing do: the
// number in the dimension's own font, fitted to the text's box on the
// device, written in the dimension's colour.
TEST_F(DimLinearTest, AnEmbeddedItemWritesTheTextThroughTheTaggedTextOutput)
{
    constexpr int kWidth = 640, kHeight = 320;
    text_test::SetZoom(view, 8.0, kHeight);
    const int id = doc.GetNextEntityID();
    ASSERT_EQ(Create({ { 10, 5 }, { 70, 12 }, { 40, 30 } }), 1);
    auto* entity = dynamic_cast<CDrawEntity*>(doc.GetEntity(id));
    ASSERT_NE(entity, nullptr);
    // Switched on after creation and before drawing, so it affects the way the text is written and
    // not what is stored.
    doc.SetEmbeddedDrawing(1);
    Canvas drawn(kWidth, kHeight);
    entity->Draw(&drawn.dc, &view, 0, 1);

    // The text's box as the outline gives it (base start, base end, top
    // end, top start), and the number with the dimension's font tag.
    std::vector<CPoint3D> points = StoredPoints(id);
    int count = int(points.size());
    CKdDim dim(&doc, &view, entity->GetText().GetString(), entity);
    dim.BuildOutlinePoints(75, points, &count);
    ASSERT_EQ(count, 14);
    // The outline gives the top corners in the same left to right order as the base. The label
    // output wants them going round the box, so 13 comes before 12 and the first corner closes it.
    CPoint3D box[5] = { points[10], points[11], points[13], points[12], points[10] };
    dim.m_strStyle = "60.000";
    // Adds the tag to the text already in m_strStyle, so the number has to be assigned first. The
    // engine was built from the stored style, which is where the dimension's font comes from.
    dim.AppendFontTag(0);
    Canvas expected(kWidth, kHeight);
    // The label is written in the context's text colour, so the entity's colour is set here by
    // hand.
    expected.dc.SetTextColor(entity->GetColor());
    expected.dc.SetBkMode(TRANSPARENT);
    DrawLabelText(&expected.dc, &view, dim.m_strStyle, box, 4, kTextType);

    POINT corners[4];
    view.WorldToDevicePoints(box, corners, 4);
    QRect area;
    // Joining one-pixel rectangles to an empty one gives the smallest rectangle round the four
    // corners, whichever way the device's y axis runs.
    for (const POINT& c : corners)
        area |= QRect(int(c.x), int(c.y), 1, 1);
    // The base of the text is one unit, 8 pixels, above the dimension line, so a margin of 2 keeps
    // that line out of the comparison.
    area.adjust(-2, -2, 2, 2);
    const QImage want = expected.image.copy(area);
    int ink = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            ink += want.pixel(x, y) != text_test::kWhite;
    // Two blank cut-outs would be equal too, so there must be writing in the expected one.
    EXPECT_GT(ink, 60);
    // Pixel for pixel, without the tolerance of the head pictures: both texts are to come from the
    // same output.
    EXPECT_EQ(drawn.image.copy(area), want);
}

// ---- Refitting a stored text ----

class DimRefitTest : public DimLinearTest {
protected:
    DimRefitTest()
    {
        // Text in line, centred, on a line between the extension lines.
        app->SetDimTextLocation(0);
        id = doc.GetNextEntityID();
        // A constructor cannot use ASSERT, which returns from the function, so the checks are
        // EXPECTs and the style falls back to an empty string.
        EXPECT_EQ(Create({ { 0, 0 }, { 60, 0 }, { 30, 10 } }), 1);
        auto* entity = dynamic_cast<CDrawEntity*>(doc.GetEntity(id));
        EXPECT_NE(entity, nullptr);
        style = entity ? entity->GetText().GetString() : "";
        points = StoredPoints(id);
    }
    int id = 0;
    std::string style;
    std::vector<CPoint3D> points;
};

TEST_F(DimRefitTest, ATallerTextKeepsOneHeightClearOnEachSide)
{
    CKdDim dim(&doc, &view, style.c_str(), dynamic_cast<CDrawEntity*>(doc.GetEntity(id)));
    ASSERT_EQ(dim.RefitTextForHeight(points.data(), 12, 4.0), 1);
    // Base and up points are one text height apart, so their distance shows that the new height
    // was taken.
    EXPECT_NEAR(std::hypot(points[11].x - points[10].x, points[11].y - points[10].y), 4, 1e-9);
    // The inner ends stand half the new text width plus one text height, 4, from the middle at x
    // 30.
    const double half = dim.TextWidth("60.000", 4.0) / 2 + 4;
    EXPECT_NEAR(points[6].x, 30 - half, 1e-9);
    EXPECT_NEAR(points[8].x, 30 + half, 1e-9);
    EXPECT_DOUBLE_EQ(points[6].y, 10);

    // Too tall to fit: the inner ends go to the line's ends.
    ASSERT_EQ(dim.RefitTextForHeight(points.data(), 12, 20.0), 1);
    EXPECT_DOUBLE_EQ(points[6].x, points[7].x);
    EXPECT_DOUBLE_EQ(points[8].x, points[9].x);
}

TEST_F(DimRefitTest, AShorterNumberMovesTheInnerEndsInByHalfItsWidthEach)
{
    CKdDim dim(&doc, &view, style.c_str(), dynamic_cast<CDrawEntity*>(doc.GetEntity(id)));
    const std::vector<CPoint3D> before = points;
    // With these arguments the number is shown without decimals, so "60.000" becomes "60".
    ASSERT_EQ(dim.RefitTextForFormat(points.data(), 12, 0, 0), 1);
    // The text stays centred, so a narrower number frees half the difference in width on either
    // side.
    const double change = (dim.TextWidth("60.000", 2.0) - dim.TextWidth("60", 2.0)) / 2;
    ASSERT_GT(change, 1.0);
    EXPECT_NEAR(points[6].x, before[6].x + change, 1e-9);
    EXPECT_NEAR(points[8].x, before[8].x - change, 1e-9);
    // Another kind is not refitted.
    CKdDim other(&doc, &view, style.c_str(), nullptr);
    EXPECT_EQ(other.RefitTextForFormat(points.data(), 12, 0, 0), 0);
    EXPECT_EQ(other.RefitTextForHeight(points.data(), 12, 3.0), 0);
}

// ---- Chains ----

TEST_F(DimLinearTest, BaselineStacksFromTheTextPointOutward)
{
    doc.SetCurrentCommand(kDimBaselineCommand);
    app->SetDimLineOffset(2.0); // s = 4
    CKdDim dim(&doc, &view, "", nullptr);
    // The first point is the common base, the last the text point, and the three between them are
    // measured: three dimensions from five points.
    std::vector<CPoint3D> points
        = Points({ { 0, 0 }, { 10, 0 }, { 20, 5 }, { 30, 0 }, { 15, 20 } });
    const int first = doc.GetNextEntityID();
    // Although told not to draw, the chain layouts put their members into the drawing themselves.
    ASSERT_EQ(dim.LayoutBaseline(nullptr, points.data(), 5, FALSE), 1);
    ASSERT_EQ(TypesSince(first), (std::vector<int> { 75, 75, 75 }));
    // The outermost is made first. It measures the farthest point and lies two steps above the
    // text point, 20 + 2 x 4 = 28; the innermost lies at the text point's height, 20.
    const double measuredX[3] = { 30, 20, 10 };
    const double lineY[3] = { 28, 24, 20 };
    for (int i = 0; i < 3; ++i) {
        const std::vector<CPoint3D> stored = StoredPoints(first + i);
        EXPECT_DOUBLE_EQ(stored[1].x, measuredX[i]);
        EXPECT_DOUBLE_EQ(stored[7].y, lineY[i]);
        EXPECT_DOUBLE_EQ(stored[9].y, lineY[i]);
        // Only the outermost has the extension line at point 0.
        const bool hasFirst = stored[2].x != stored[3].x || stored[2].y != stored[3].y;
        EXPECT_EQ(hasFirst, i == 0) << i;
    }
    // The flags that leave out an extension line are set while the chain is laid out and must not
    // stay behind for the next layout.
    EXPECT_EQ(dim.m_wLayoutFlags, 0);
}

TEST_F(DimLinearTest, BaselineBelowTheBaseGrowsDownward)
{
    doc.SetCurrentCommand(kDimBaselineCommand);
    app->SetDimLineOffset(2.0);
    CKdDim dim(&doc, &view, "", nullptr);
    std::vector<CPoint3D> points = Points({ { 0, 0 }, { 10, 0 }, { 20, 0 }, { 5, -10 } });
    const int first = doc.GetNextEntityID();
    ASSERT_EQ(dim.LayoutBaseline(nullptr, points.data(), 4, FALSE), 1);
    ASSERT_EQ(TypesSince(first).size(), 2u);
    // The text point is below the base, so the step of 4 is taken downwards: -10 - 4 = -14 for the
    // outer one.
    EXPECT_DOUBLE_EQ(StoredPoints(first)[7].y, -14);
    EXPECT_DOUBLE_EQ(StoredPoints(first + 1)[7].y, -10);
}

TEST_F(DimLinearTest, ExtendedFixedLengthLinesAllSitOneReachAboveTheHighest)
{
    doc.SetCurrentCommand(kDimExtendedCommand);
    app->SetDimExtType(2); // reach (1 + 2) x 2 = 6
    CKdDim dim(&doc, &view, "", nullptr);
    // Three measured points and a text point give two dimensions, from x 0 to 10 and from 10 to
    // 20.
    std::vector<CPoint3D> points = Points({ { 0, 0 }, { 10, 4 }, { 20, 2 }, { 25, 5 } });
    const int first = doc.GetNextEntityID();
    ASSERT_EQ(dim.LayoutExtended(nullptr, points.data(), 4, FALSE), 1);
    ASSERT_EQ(TypesSince(first), (std::vector<int> { 75, 75 }));
    for (int i = 0; i < 2; ++i) {
        const std::vector<CPoint3D> stored = StoredPoints(first + i);
        // The highest measured point is at y 4, and 4 + 6 = 10. The text point at y 5 is too near
        // to count, and one common height keeps the chain in a straight row.
        EXPECT_DOUBLE_EQ(stored[7].y, 10) << i;
        EXPECT_DOUBLE_EQ(stored[9].y, 10) << i;
    }
    // The second leaves out its first extension line.
    const std::vector<CPoint3D> second = StoredPoints(first + 1);
    // The two members meet at x 10, where the first has already drawn the extension line.
    EXPECT_EQ(second[2].y, second[3].y);
}

// ---- Dragged points ----

// An X dimension of (0, 0)-(10, 0), its line at y 5: extension lines from
// y 2 to 6, text above.
class DimDragTest : public DimLinearTest {
protected:
    DimDragTest()
    {
        id = doc.GetNextEntityID();
        EXPECT_EQ(Create({ { 0, 0 }, { 10, 0 }, { 5, 5 } }), 1);
        auto* entity = dynamic_cast<CDrawEntity*>(doc.GetEntity(id));
        style = entity ? entity->GetText().GetString() : "";
        points = StoredPoints(id);
    }
    // Works on the fixture's own points, so a second drag would start from the result of the
    // first. The point is found by its position, not by an index.
    int Drag(const CPoint3D& from, const CPoint3D& to)
    {
        CKdDim dim(&doc, &view, style.c_str(), dynamic_cast<CDrawEntity*>(doc.GetEntity(id)));
        return dim.RegenerateLinear(nullptr, points.data(), from.x, from.y, to, FALSE, 12);
    }
    static double Shown(const std::vector<CPoint3D>& p)
    {
        // The length of the dimension line, which is the distance the number stands for.
        return std::hypot(p[9].x - p[7].x, p[9].y - p[7].y);
    }
    int id = 0;
    std::string style;
    std::vector<CPoint3D> points;
};

// The second point dragged to (9, 12): aligned along the new line, its
// extension lines turned with it (numpy: e = (-0.8, 0.6)).
TEST_F(DimDragTest, AMeasuredPointDraggedAlignsTheDimension)
{
    ASSERT_EQ(points.size(), 12u);
    ASSERT_NEAR(points[7].y, 5.0, 1e-9);
    ASSERT_EQ(Drag(CPoint3D(10, 0, 0), CPoint3D(9, 12, 0)), 1);
    // The new line is 15 long with direction (0.6, 0.8), so e is at right angles to it. The gap
    // gives 2e = (-1.6, 1.2), the line lies at 5e = (-4, 3) and the overshoot ends at 6e = (-4.8,
    // 3.6). The second line has the same offsets from (9, 12).
    ExpectPoints(
        { { 0, 0 }, { 9, 12 }, { -1.6, 1.2 }, { -4.8, 3.6 }, { 7.4, 13.2 }, { 4.2, 15.6 } },
        points.data());
    EXPECT_NEAR(points[7].x, -4.0, 1e-9);
    EXPECT_NEAR(points[7].y, 3.0, 1e-9);
    EXPECT_NEAR(Shown(points), 15.0, 1e-9);
    // The rebuilt dimension is aligned although the setting says X, so any change of mode made for
    // it must be undone.
    EXPECT_EQ(app->GetDimDirectionMode(), short(kAlongX)) << "the sub-mode is left as found";
}

TEST_F(DimDragTest, TheTextDraggedUpMovesTheLineAndKeepsTheNumber)
{
    // Copied first, because the drag overwrites the points it starts from.
    const CPoint3D text = points[10];
    ASSERT_EQ(Drag(text, CPoint3D(text.x, text.y + 5, 0)), 1);
    EXPECT_NEAR(points[7].y, 10.0, 1e-9);
    EXPECT_NEAR(points[9].y, 10.0, 1e-9);
    // The overshoot of 1 goes along with the line, 10 + 1, while the start of the extension line
    // depends on the measured point and stays.
    EXPECT_NEAR(points[3].y, 11.0, 1e-9);
    EXPECT_NEAR(points[2].y, 2.0, 1e-9) << "the extension starts stay";
    EXPECT_NEAR(points[10].y, text.y + 5, 1e-9);
    EXPECT_NEAR(Shown(points), 10.0, 1e-9);
}

TEST_F(DimDragTest, APositionMatchingNoPointDragsTheFirst)
{
    // No point lies at (100, 100), and the drag is not refused: the first measured point goes to
    // (-5, 0), which makes the distance 15. A chamfer refuses such a position.
    ASSERT_EQ(Drag(CPoint3D(100, 100, 0), CPoint3D(-5, 0, 0)), 1);
    ExpectPoints({ { -5, 0 }, { 10, 0 }, { -5, 2 } }, points.data());
    EXPECT_NEAR(Shown(points), 15.0, 1e-9);
}

// A coordinate dimension of (10, 5) from (0, 0): its leader runs up from
// y 7 to the text at y 20.
TEST_F(DimLinearTest, ACoordinateLeaderEndStaysBeyondItsStart)
{
    doc.SetCurrentCommand(kDimCoordinateCommand);
    const int id = doc.GetNextEntityID();
    {
        CKdDim dim(&doc, &view, "", nullptr);
        // A coordinate dimension is stored as type 81 and with six points, not twelve.
        dim.m_attr.SetTypeCode(81);
        std::vector<CPoint3D> made = Points({ { 0, 0 }, { 10, 5 }, { 10, 20 } });
        int count = 3;
        ASSERT_EQ(dim.CreateCoordinate(nullptr, made.data(), &count), 1);
    }
    auto* entity = dynamic_cast<CDrawEntity*>(doc.GetEntity(id));
    ASSERT_NE(entity, nullptr);
    const std::string style = entity->GetText().GetString();
    const std::vector<CPoint3D> stored = StoredPoints(id);
    ASSERT_EQ(stored.size(), 6u);
    // Point 1 is the text end of the leader, the one dragged below.
    ASSERT_NEAR(stored[1].y, 20.0, 1e-9);
    // Starts again from the stored points on each call, so the refused move leaves no trace in the
    // next one.
    const auto drag = [&](const CPoint3D& from, const CPoint3D& to, std::vector<CPoint3D>* p) {
        *p = stored;
        CKdDim dim(&doc, &view, style.c_str(), entity);
        return dim.RegenerateCoordinate(nullptr, p->data(), from.x, from.y, to, FALSE, 6);
    };
    std::vector<CPoint3D> p;
    // The leader starts at 5 + 2 = 7, so an end at y 3 would turn it round. The call still returns
    // 1, but the points stay as they were.
    EXPECT_EQ(drag(stored[1], CPoint3D(10, 3, 0), &p), 1);
    for (std::size_t i = 0; i < p.size(); ++i) {
        EXPECT_NEAR(p[i].x, stored[i].x, 1e-9) << "past the start: unchanged " << i;
        EXPECT_NEAR(p[i].y, stored[i].y, 1e-9) << "past the start: unchanged " << i;
    }
    EXPECT_EQ(drag(stored[1], CPoint3D(10, 30, 0), &p), 1);
    EXPECT_NEAR(p[1].y, 30.0, 1e-9);
    // The two text points follow the leader end by the same 30 - 20 = 10.
    EXPECT_NEAR(p[4].y, stored[4].y + 10, 1e-9);
    EXPECT_NEAR(p[5].y, stored[5].y + 10, 1e-9);
    EXPECT_EQ(drag(stored[4], CPoint3D(50, 50, 0), &p), 0) << "a text point";
}

} // namespace
