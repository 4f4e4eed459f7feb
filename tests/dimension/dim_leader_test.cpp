// Texts at the end of a leader: chamfer dimensions (the picked segment's
// length), pullouts (lines of a note) and balloons (a text in a circle),
// against points worked out apart (numpy).
#include "dimension/kd_dim.h"

#include "entities/explode_primitives.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"

#include "../text/text_test_support.h"
#include "dim_test_support.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using dim_test::DimTest;

// A segment from the origin to (kRoot2, kRoot2) is sqrt(2 + 2) = 2 long, so the chamfer text of
// such a segment reads 2.000.
constexpr double kRoot2 = 1.4142135623730951;

// Shared ground for the chamfer, pullout and balloon tests. Chamfer() runs the layout alone and
// leaves the engine in `dim` for its text and alignment to be read. Make() goes through the
// creating routines, and its effect is read back from the drawing by entity id.
class DimLeaderTest : public DimTest {
protected:
    DimLeaderTest()
    {
        // The expected numbers rest on these settings: with unit 1.0 a text size of 2.0 is a
        // height of 2 in the same units as the points.
        doc.SetDrawingUnit(1.0);
        app->SetDimTextSize(2.0);
        app->SetDimChTextPrecision(3);
        app->SetDimChTextLocation(0);
        app->SetDimChTextOrientation(0);
        // The drawing is given the view's address, so the destructor takes it out again while the
        // inherited view still exists.
        doc.AddView(&view);
    }
    ~DimLeaderTest() override { doc.RemoveView(&view); }

    int AddLine(std::vector<CPoint3D> points)
    {
        // Read before the entity is added, because the next free id is the one the new line
        // receives.
        const int id = doc.GetNextEntityID();
        doc.AddEntity(kLineType, points.data(), int(points.size()), "");
        return id;
    }
    // The chamfer layout without drawing; the stored points come back.
    int Chamfer(std::vector<CPoint3D>& points)
    {
        // The command is set before the engine is built, the same order as in Make, so that the
        // engine works under the chamfer command from its construction on.
        doc.SetCurrentCommand(kDimChamferCommand);
        // Replaces the engine of an earlier call, so text, alignment and point count in `dim`
        // belong to the latest layout.
        dim = std::make_unique<CKdDim>(&doc, &view, "", nullptr);
        // Taken before the resize: the layout must see the picked points only, not the room added
        // for its results. Two picked points come back as six and four as eight, which uses the
        // four extra places exactly.
        const int count = int(points.size());
        points.resize(points.size() + 4);
        return dim->LayoutChamfer(nullptr, points.data(), count, FALSE);
    }
    // Made through the engine as command completion makes it; the id of
    // the first entity.
    int Make(WORD command, std::vector<CPoint3D> points)
    {
        doc.SetCurrentCommand(command);
        // Declared before the engine, which holds its address, so that it is destroyed after it.
        CDrawEntity record;
        CKdDim engine(&doc, &view, "", &record);
        int count = int(points.size());
        points.resize(points.size() + 10);
        // If nothing gets made, this id stays unused and a list of types from here on is empty.
        // The tests for refused input rely on that.
        const int first = doc.GetNextEntityID();
        int done = 0;
        if (command == kDimChamferCommand) {
            // A chamfer is stored as a single entity of type 80 and needs the code in both the
            // record and the engine's attributes. The other two commands leave separate arrow,
            // circle and text entities instead.
            record.SetTypeCode(80);
            engine.m_attr.SetTypeCode(80);
            done = engine.CreateChamfer(nullptr, points.data(), &count);
        } else if (command == kDimPulloutCommand) {
            done = engine.CreatePullout(nullptr, points.data(), &count);
        } else {
            done = engine.CreateBalloon(nullptr, points.data(), &count);
        }
        // 1 means the command did not fail, not that something was stored: an empty note or two
        // equal points also give 1. Tests of such input look at the entities.
        EXPECT_EQ(done, 1);
        return first;
    }
    // Cuts the stored text at the character \x14, behind which more than the visible text follows.
    // Without that character the whole text is returned, and an id that is no drawing entity gives
    // an empty string.
    std::string TextOf(int id) const
    {
        auto* e = dynamic_cast<CDrawEntity*>(doc.GetEntity(id));
        const std::string text = e ? e->GetText().GetString() : "";
        return text.substr(0, text.find('\x14'));
    }

    // Null until Chamfer() has run.
    std::unique_ptr<CKdDim> dim;
};

// Compares x and y within 1e-9 and goes on after a failure, so one run reports all points that are
// off.
void ExpectAt(const CPoint3D& got, double x, double y, const std::string& what)
{
    EXPECT_NEAR(got.x, x, 1e-9) << what;
    EXPECT_NEAR(got.y, y, 1e-9) << what;
}

// ---- Chamfer ----

TEST_F(DimLeaderTest, ChamferOfAFortyFiveDegreeSegmentShowsItsLength)
{
    AddLine({ CPoint3D(0, 0, 0), CPoint3D(kRoot2, kRoot2, 0) });
    // The foot of the text point on the line y = x has both coordinates (5 + 0.7071) / 2 = 2.8536.
    // Moving the text point by middle minus foot gives (5 + 0.7071 - 2.8536, 0.7071 + 0.7071 -
    // 2.8536) = (2.8536, -1.4393), the leader end expected below.
    std::vector<CPoint3D> points { CPoint3D(kRoot2 / 2, kRoot2 / 2, 0), CPoint3D(5, kRoot2 / 2, 0) };
    ASSERT_EQ(Chamfer(points), 1);
    EXPECT_STREQ(dim->m_szText, "2.000x45\xC2\xB0");
    // Two segment ends, the leader from its text end to the arrowhead, then the base and up points
    // of the text.
    ASSERT_EQ(dim->m_nOutPoints, 6);
    ExpectAt(points[0], 0, 0, "segment start");
    ExpectAt(points[1], kRoot2, kRoot2, "segment end");
    // The first leg leaves the middle at right angles (numpy: the text
    // point moved by the middle minus its foot on the segment).
    ExpectAt(points[2], 2.853553390593274, -1.4393398282201786, "leader end");
    ExpectAt(points[3], kRoot2 / 2, kRoot2 / 2, "arrowhead at the middle");

    const int id = Make(kDimChamferCommand, { CPoint3D(kRoot2 / 2, kRoot2 / 2, 0), CPoint3D(5, 0.7, 0) });
    ASSERT_EQ(doc.GetEntity(id)->GetTypeCode(), 80);
    const int first = doc.GetNextEntityID();
    // The types to explode are given as a string of character codes, here the single type 80. The
    // pieces get the ids from `first` on.
    ExplodeToPrimitives(std::string { char(80) }.c_str(), 0, &doc);
    EXPECT_EQ(TypesFrom(first), (std::vector<int> { 24, 3 }));
    // The text is made last, so it has the highest id.
    EXPECT_EQ(TextOf(doc.GetNextEntityID() - 1), "2.000x45\xC2\xB0");
    const std::vector<CPoint3D> arrow = PointsOf(first);
    ASSERT_EQ(arrow.size(), 4u);
    ExpectAt(arrow[1], kRoot2 / 2, kRoot2 / 2, "the head at the middle");
}

TEST_F(DimLeaderTest, ChamferOnAPolylineMeasuresTheNearestSegment)
{
    AddLine({ CPoint3D(0, 0, 0), CPoint3D(10, 0, 0), CPoint3D(10, 10, 0) });
    // The pick at (10, 6) lies on the second segment. The arrowhead still goes to that segment's
    // middle (10, 5), not to the picked place.
    std::vector<CPoint3D> points { CPoint3D(10, 6, 0), CPoint3D(20, 5, 0) };
    ASSERT_EQ(Chamfer(points), 1);
    EXPECT_STREQ(dim->m_szText, "10.000x45\xC2\xB0");
    ExpectAt(points[0], 10, 0, "segment start");
    ExpectAt(points[1], 10, 10, "segment end");
    ExpectAt(points[3], 10, 5, "arrowhead at that segment's middle");
}

TEST_F(DimLeaderTest, ChamferOfACurveOrCircleGivesNothing)
{
    CPoint3D circle[2] = { CPoint3D(0, 0, 0), CPoint3D(10, 0, 0) };
    doc.AddEntity(kCircleArcType, circle, 2, "");
    std::vector<CPoint3D> points { CPoint3D(10, 0, 0), CPoint3D(20, 5, 0) };
    // The layout refuses with 0, while the creating command further down still returns 1 and just
    // stores nothing.
    EXPECT_EQ(Chamfer(points), 0);
    const int first = doc.GetNextEntityID();
    Make(kDimChamferCommand, { CPoint3D(10, 0, 0), CPoint3D(20, 5, 0) });
    EXPECT_TRUE(TypesFrom(first).empty());
}

// A line of 4,000 points is read whole: its segment 3,500 is measured.
TEST_F(DimLeaderTest, ChamferReadsALongLineWhole)
{
    std::vector<CPoint3D> zigzag;
    // y alternates between 0 and 1, so a segment is sqrt(2) = 1.414 long. Number 3500 starts at an
    // even index and runs from (3500, 0) to (3501, 1); the pick is its middle. If the points were
    // cut off earlier, another segment would be nearest.
    for (int i = 0; i < 4000; ++i)
        zigzag.emplace_back(i, i % 2, 0);
    AddLine(zigzag);
    std::vector<CPoint3D> points { CPoint3D(3500.5, 0.5, 0), CPoint3D(3498, 10, 0) };
    ASSERT_EQ(Chamfer(points), 1);
    ExpectAt(points[0], 3500, 0, "segment start");
    ExpectAt(points[1], 3501, 1, "segment end");
    EXPECT_STREQ(dim->m_szText, "1.414x45\xC2\xB0");
}

// A turning last leg becomes horizontal: numpy, the line through (4, 2)
// and (6, 6) meets y = 7 at x = 6.5.
TEST_F(DimLeaderTest, ChamferStraightensATurningLastLeg)
{
    AddLine({ CPoint3D(0, 0, 0), CPoint3D(0, 4, 0) });
    std::vector<CPoint3D> points { CPoint3D(0, 2, 0), CPoint3D(4, 2, 0), CPoint3D(6, 6, 0),
        CPoint3D(12, 7, 0) };
    ASSERT_EQ(Chamfer(points), 1);
    // Two segment ends, four leader points and two text points. The leader is stored backwards,
    // from the text end to the arrowhead, so the corner next to the text comes before the first
    // one.
    ASSERT_EQ(dim->m_nOutPoints, 8);
    ExpectAt(points[2], 12, 7, "text end");
    ExpectAt(points[3], 6.5, 7, "straightened corner");
    ExpectAt(points[4], 4, 2, "first corner");
    ExpectAt(points[5], 0, 2, "middle");
}

TEST_F(DimLeaderTest, ChamferAboveInNormalOrientationRunsOnUnderTheText)
{
    app->SetDimChTextLocation(1);
    AddLine({ CPoint3D(0, 0, 0), CPoint3D(0, 4, 0) });
    std::vector<CPoint3D> points { CPoint3D(0, 2, 0), CPoint3D(5, 2, 0) };
    ASSERT_EQ(Chamfer(points), 1);
    const double width = dim->TextWidth(dim->m_szText, 2.0);
    // Guards the checks that follow: with no measurable width a leader that was not lengthened
    // would pass as well.
    ASSERT_GT(width, 1.0);
    ExpectAt(points[2], 5 + width, 2, "leader end one text width on");
    // The leg lies at y 2 and the text is 2 high: the base is 2 + 2 / 2 = 3 and the up point one
    // height further, at 5.
    ExpectAt(points[4], 5 + width, 3, "base point half a height above");
    ExpectAt(points[5], 5 + width, 5, "up point");
    EXPECT_EQ(dim->m_nTextAlign, 2);
}

// Orientation codes above 7 (no page offers them) place as the value
// modulo 8, for chamfers and pullouts alike.
struct TurnCase {
    const char* name;
    int code, as;
};

// GoogleTest finds this by the argument's namespace and prints the case name in failures instead
// of the raw bytes, so it has to stay beside the struct.
void PrintTo(const TurnCase& c, std::ostream* os)
{
    *os << c.name;
}

// The fixture already derives from a GoogleTest class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class DimLeaderTurnTest : public DimLeaderTest, public ::testing::WithParamInterface<TurnCase> { };

TEST_P(DimLeaderTurnTest, CodesAboveSevenPlaceModuloEight)
{
    AddLine({ CPoint3D(0, 0, 0), CPoint3D(0, 4, 0) });
    // ASSERT macros return without a value, so the lambda must be void and hands its results out
    // through pointers. A failed ASSERT leaves the lambda, not the test.
    const auto layout = [this](int code, std::vector<CPoint3D>* out, int* align) {
        app->SetDimChTextOrientation(code);
        // Three leader points with a sloping last leg, 4 across and 5 up.
        std::vector<CPoint3D> points { CPoint3D(0, 2, 0), CPoint3D(5, 3, 0), CPoint3D(9, 8, 0) };
        ASSERT_EQ(Chamfer(points), 1);
        *out = points;
        *align = dim->m_nTextAlign;
    };
    std::vector<CPoint3D> got, expected;
    int gotAlign = -1, expectedAlign = -1;
    layout(GetParam().code, &got, &gotAlign);
    layout(GetParam().as, &expected, &expectedAlign);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        ExpectAt(got[i], expected[i].x, expected[i].y, "point " + std::to_string(i));
    EXPECT_EQ(gotAlign, expectedAlign);
    // Three picked points give 2 + 3 + 2 = 7 results, so index 6 is the up point of the text.
    EXPECT_FALSE(std::isnan(got[6].x));
}

// 9 - 8 = 1, 12 - 8 = 4 and 15 - 8 = 7.
INSTANTIATE_TEST_SUITE_P(Codes, DimLeaderTurnTest,
    ::testing::Values(TurnCase { "NineAsPerp", 9, 1 }, TurnCase { "TwelveAsTurnedNormal", 12, 4 },
        TurnCase { "FifteenAsTurnedVertical", 15, 7 }),
    [](const ::testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

// A stored chamfer of the segment (0, 0)-(0, 4), text above at (5, 2),
// rebuilt after one of its points moved.
class DimChamferMoveTest : public DimLeaderTest {
protected:
    DimChamferMoveTest()
    {
        // Has to come before Make, since the stored points and style are made from the settings in
        // force; the base fixture has just set location 0.
        app->SetDimChTextLocation(1);
        AddLine({ CPoint3D(0, 0, 0), CPoint3D(0, 4, 0) });
        id = Make(kDimChamferCommand, { CPoint3D(0, 2, 0), CPoint3D(5, 2, 0) });
        stored = PointsOf(id);
        style = dynamic_cast<CDrawEntity*>(doc.GetEntity(id))->GetText().GetString();
    }
    // Moves the stored point at `from` to `to`; the points come back.
    int Move(CPoint3D from, CPoint3D to, std::vector<CPoint3D>* points, CString* newStyle = nullptr)
    {
        auto* entity = dynamic_cast<CDrawEntity*>(doc.GetEntity(id));
        CKdDim engine(&doc, &view, style.c_str(), entity);
        *points = stored;
        // Starts again from the stored points, so several moves in one test do not add up. The
        // point to move is found by its position, and `count` comes back as the number of valid
        // points.
        points->resize(stored.size() + 4);
        int count = int(stored.size());
        CString written;
        const int done
            = engine.RegenerateChamfer(nullptr, points->data(), from.x, from.y, to, FALSE, &count, written);
        points->resize(std::size_t(count));
        // The width of the text before the move, the segment being 4 long, measured at the text
        // height 2.
        width = engine.TextWidth(("4.000x45\xC2\xB0"), 2.0);
        if (newStyle)
            *newStyle = written;
        return done;
    }
    // The text a stored chamfer of these points and style shows.
    std::string Shown(std::vector<CPoint3D> points, const CString& withStyle)
    {
        auto* entity = dynamic_cast<CDrawEntity*>(doc.GetEntity(id));
        CKdDim engine(&doc, &view, withStyle.GetString(), entity);
        // With this set and no device context, drawing leaves entities in the drawing, so the
        // shown text can be read from the newest one.
        engine.m_bEmit = 1;
        EXPECT_EQ(engine.DrawChamfer(nullptr, points.data(), int(points.size())), 1);
        return TextOf(doc.GetNextEntityID() - 1);
    }

    int id = 0;
    std::vector<CPoint3D> stored;
    std::string style;
    double width = 0.0;
};

TEST_F(DimChamferMoveTest, MovingTheArrowheadPointDragsTheSegment)
{
    ASSERT_EQ(stored.size(), 6u);
    std::vector<CPoint3D> points;
    // The arrowhead moves by (1, 1) and both segment ends move with it: (0, 0) to (1, 1) and (0,
    // 4) to (1, 5). The leader end keeps its x and takes the new y, so the last leg stays
    // horizontal.
    ASSERT_EQ(Move(CPoint3D(0, 2, 0), CPoint3D(1, 3, 0), &points), 1);
    ASSERT_EQ(points.size(), 6u);
    ExpectAt(points[0], 1, 1, "segment start");
    ExpectAt(points[1], 1, 5, "segment end");
    ExpectAt(points[3], 1, 3, "arrowhead point");
    ExpectAt(points[2], stored[2].x, 3, "leader end");
}

TEST_F(DimChamferMoveTest, MovingASegmentEndChangesTheLength)
{
    std::vector<CPoint3D> points;
    CString written;
    // The segment now runs from y -2 to 4: length 6, middle at y 1.
    ASSERT_EQ(Move(CPoint3D(0, 0, 0), CPoint3D(0, -2, 0), &points, &written), 1);
    ExpectAt(points[0], 0, -2, "moved end");
    ExpectAt(points[3], 0, 1, "arrowhead at the new middle");
    EXPECT_EQ(Shown(points, written), "6.000x45\xC2\xB0");
}

// Above the leg in Normal orientation the text needs one text width of leg:
// a shorter one is pushed out to it, a longer one stays.
TEST_F(DimChamferMoveTest, AShortenedLastLegIsPushedOutToTheTextWidth)
{
    std::vector<CPoint3D> points;
    ASSERT_EQ(Move(stored[2], CPoint3D(6, 2, 0), &points), 1);
    // Makes sure that the leg of 6 was too short, so that the push was really needed.
    ASSERT_GT(width, 6.0);
    ExpectAt(points[2], width, 2, "one text width beyond the middle");
    ASSERT_EQ(Move(stored[2], CPoint3D(20, 2, 0), &points), 1);
    ExpectAt(points[2], 20, 2, "long enough");
}

TEST_F(DimChamferMoveTest, TextPointsUnknownPointsAndNoMovementChangeNothing)
{
    std::vector<CPoint3D> points;
    // A text point, a position that matches no point and a move of no distance are refused with 0.
    // A linear dimension treats the second case differently: there the first point is dragged.
    EXPECT_EQ(Move(stored[4], CPoint3D(9, 9, 0), &points), 0);
    EXPECT_EQ(Move(CPoint3D(7, 7, 0), CPoint3D(9, 9, 0), &points), 0);
    EXPECT_EQ(Move(stored[1], stored[1], &points), 0);
    ASSERT_EQ(points.size(), stored.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        ExpectAt(points[i], stored[i].x, stored[i].y, "point " + std::to_string(i));
}

// A line from the origin to (x2, y2) and two points p and q. The results are 1 for opposite sides,
// 0 for the same side, -1 when p lies on the line, -2 when q does, and 27 when the line is too
// short to tell.
struct SideCase {
    const char* name;
    double x2, y2, px, py, qx, qy;
    int result;
};

void PrintTo(const SideCase& c, std::ostream* os)
{
    *os << c.name;
}

class DimSidesTest : public ::testing::TestWithParam<SideCase> { };

TEST_P(DimSidesTest, TellsTheSidesOfTwoPoints)
{
    const SideCase& c = GetParam();
    EXPECT_EQ(ClassifyPointsAboutLine(0, 0, c.x2, c.y2, c.px, c.py, c.qx, c.qy), c.result);
}

// In the steep case the line passes x = 0.5 at y = 5, so the points at x 0 and x 2 lie on either
// side of it.
INSTANTIATE_TEST_SUITE_P(Lines, DimSidesTest,
    ::testing::Values(SideCase { "Opposite", 10, 0, 5, 1, 5, -1, 1 },
        SideCase { "SameSide", 10, 0, 5, 1, 3, 2, 0 }, SideCase { "FirstOnTheLine", 10, 0, 5, 0, 5, 1, -1 },
        SideCase { "SecondOnTheLine", 10, 0, 5, 1, 7, 0, -2 },
        SideCase { "SteepLineOpposite", 1, 10, 0, 5, 2, 5, 1 },
        SideCase { "TooShortALine", 0.0005, 0.0005, 5, 1, 5, -1, 27 }),
    [](const ::testing::TestParamInfo<SideCase>& info) { return std::string(info.param.name); });

// ---- Pullout ----

class DimPulloutTest : public DimLeaderTest {
protected:
    DimPulloutTest()
    {
        app->SetPulloutLineSpace(1.0);
        app->SetDimPuTextLocation(0);
        app->SetDimPuTextOrientation(0);
    }
    // The lower-left corners of the texts made from `first` on.
    std::vector<CPoint3D> TextCorners(int first)
    {
        // Ids rise in the order of creation, so the corners come in the order of the note's lines,
        // top line first. Arrows are passed over.
        std::vector<CPoint3D> corners;
        for (int id = first; id < doc.GetNextEntityID(); ++id)
            if (doc.GetEntity(id)->GetTypeCode() == kTextType)
                corners.push_back(PointsOf(id)[0]);
        return corners;
    }
};

// Text height 2, pitch 1.5 h = 3, block 2.5 h = 5 centred on the leg's
// line at the leader end (numpy: T = A + 3.5 up, A = (11, -1)).
TEST_F(DimPulloutTest, TwoLinesStandOnePitchApartInABlockOfTwoAndAHalfHeights)
{
    app->SetPulloutText("AB\r\nCD");
    const int first = Make(kDimPulloutCommand, { CPoint3D(0, 0, 0), CPoint3D(10, 0, 0) });
    EXPECT_EQ(TypesFrom(first), (std::vector<int> { 24, 3, 3 }));
    const std::vector<CPoint3D> arrow = PointsOf(first);
    ASSERT_EQ(arrow.size(), 4u);
    ExpectAt(arrow[0], 10, 0, "from the text end");
    ExpectAt(arrow[1], 0, 0, "head at the first point");
    const std::vector<CPoint3D> corners = TextCorners(first);
    ASSERT_EQ(corners.size(), 2u);
    // The block reaches from y 2.5 down to -2.5. The first line's bottom is 2.5 - 2 = 0.5 and the
    // second lies a pitch of 3 lower, at -2.5.
    ExpectAt(corners[0], 11, 0.5, "first line");
    ExpectAt(corners[1], 11, -2.5, "second line");
    const std::vector<CPoint3D> top = PointsOf(first + 1);
    EXPECT_NEAR(top[2].y - corners[1].y, 5.0, 1e-9) << "block height";
    EXPECT_EQ(TextOf(first + 1), "AB");
    EXPECT_EQ(TextOf(first + 2), "CD");
}

TEST_F(DimPulloutTest, ABlankLineAddsAPitchAndNoEntity)
{
    app->SetPulloutText("AB\r\n\r\nCD");
    const int first = Make(kDimPulloutCommand, { CPoint3D(0, 0, 0), CPoint3D(10, 0, 0) });
    const std::vector<CPoint3D> corners = TextCorners(first);
    ASSERT_EQ(corners.size(), 2u);
    // Two pitches of 3: the blank line takes its place though no Text is made for it.
    EXPECT_NEAR(corners[0].y - corners[1].y, 6.0, 1e-9);
}

struct LongLineCase {
    const char* name;
    std::string unit; // one character
    int characters;
    std::vector<int> pieces; // characters per Text
};

void PrintTo(const LongLineCase& c, std::ostream* os)
{
    *os << c.name;
}

class DimPulloutLongTest : public DimPulloutTest,
                           public ::testing::WithParamInterface<LongLineCase> { };

// Lines over 200 characters are made a Text per 200 characters; the whole
// text takes part, also beyond 255 bytes.
TEST_P(DimPulloutLongTest, LongLinesAreMadeInPiecesAndKeptWhole)
{
    const LongLineCase& c = GetParam();
    std::string text;
    for (int i = 0; i < c.characters; ++i)
        text += c.unit;
    app->SetPulloutText(text.c_str());
    const int first = Make(kDimPulloutCommand, { CPoint3D(0, 0, 0), CPoint3D(10, 0, 0) });
    std::vector<int> pieces;
    // Bytes divided by the bytes of one character. For the two-byte case 200 characters are 400
    // bytes, so a cut made by bytes would show up here.
    for (int id = first; id < doc.GetNextEntityID(); ++id)
        if (doc.GetEntity(id)->GetTypeCode() == kTextType)
            pieces.push_back(int(TextOf(id).size() / c.unit.size()));
    EXPECT_EQ(pieces, c.pieces);
}

INSTANTIATE_TEST_SUITE_P(Lines, DimPulloutLongTest,
    ::testing::Values(LongLineCase { "TwoHundredFifty", "x", 250, { 200, 50 } },
        LongLineCase { "TwoHundredFiftySix", "x", 256, { 200, 56 } },
        LongLineCase { "TwoHundredFiftySixTwoByte", "\xC3\xA9", 256, { 200, 56 } }),
    [](const ::testing::TestParamInfo<LongLineCase>& info) {
        return std::string(info.param.name);
    });

// A pullout orientation above 7 places its lines as the value modulo 8.
TEST_F(DimPulloutTest, OrientationAboveSevenPlacesModuloEight)
{
    app->SetPulloutText("AB\r\nCD");
    // Starts from the id its own Make returned, so the texts left by earlier calls are not
    // counted.
    const auto corners = [this](int code) {
        app->SetDimPuTextOrientation(code);
        return TextCorners(Make(kDimPulloutCommand,
            { CPoint3D(0, 0, 0), CPoint3D(10, 4, 0), CPoint3D(14, 12, 0) }));
    };
    for (const auto& [code, as] : { std::pair { 9, 1 }, std::pair { 14, 6 } }) {
        const std::vector<CPoint3D> got = corners(code), expected = corners(as);
        ASSERT_EQ(got.size(), 2u) << code;
        ASSERT_EQ(expected.size(), 2u) << code;
        for (std::size_t i = 0; i < got.size(); ++i)
            ExpectAt(got[i], expected[i].x, expected[i].y, "code " + std::to_string(code));
    }
}

TEST_F(DimPulloutTest, NoTextOrOneDistinctPointMakesNothing)
{
    // Without text not even the arrow is made.
    app->SetPulloutText("");
    int first = Make(kDimPulloutCommand, { CPoint3D(0, 0, 0), CPoint3D(10, 0, 0) });
    EXPECT_TRUE(TypesFrom(first).empty());
    app->SetPulloutText("AB");
    first = Make(kDimPulloutCommand, { CPoint3D(3, 3, 0), CPoint3D(3, 3, 0) });
    EXPECT_TRUE(TypesFrom(first).empty());
}

// ---- Balloon ----

class DimBalloonTest : public DimLeaderTest {
protected:
    DimBalloonTest()
    {
        // Replaces the height 2 of the base fixture. The balloon size counts in text heights, so
        // the circle is 2 x 1 across and its radius is 1.
        app->SetDimTextSize(1.0);
        app->SetBalloonSize(2.0);
        app->SetTextContent("1");
    }
};

TEST_F(DimBalloonTest, ACircleAtTheLastPointAndALeaderToTheFirst)
{
    // The doubled first point is dropped: three distinct leader points and the size pair make the
    // five arrow points. The leader starts at 20 - 1 = 19, on the circle's edge.
    const int first = Make(kDimBalloonCommand,
        { CPoint3D(0, 0, 0), CPoint3D(0, 0, 0), CPoint3D(10, 0, 0), CPoint3D(20, 0, 0) });
    ASSERT_EQ(TypesFrom(first), (std::vector<int> { 24, 16, 3 }));
    const std::vector<CPoint3D> arrow = PointsOf(first);
    ASSERT_EQ(arrow.size(), 5u);
    ExpectAt(arrow[0], 19, 0, "leader from the circle");
    ExpectAt(arrow[1], 10, 0, "through the middle point");
    ExpectAt(arrow[2], 0, 0, "head at the first point");
    ExpectAt(arrow[3], 0, 0, "size pair");
    const std::vector<CPoint3D> circle = PointsOf(first + 1);
    ASSERT_EQ(circle.size(), 3u);
    ExpectAt(circle[0], 20, 0, "centre");
    ExpectAt(circle[1], 19, 0, "radius 1");
    const std::vector<CPoint3D> text = PointsOf(first + 2);
    EXPECT_NEAR((text[0].x + text[1].x) / 2, 20, 1e-9) << "centred";
    EXPECT_NEAR(text[0].y, -0.5, 1e-9);
    EXPECT_NEAR(text[2].y, 0.5, 1e-9);
}

struct FitCase {
    const char* name;
    const char* text;
    double size;
    double width;  // expected width of the text box, -1: as measured
    // -1 stands for the height the engine arrived at when it fitted the text.
    double height; // expected height of the text box
};

void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.name;
}

class DimBalloonFitTest : public DimBalloonTest, public ::testing::WithParamInterface<FitCase> { };

// A text wider than (size - 0.5) heights is made smaller to that width; a
// balloon of size 0.5 or less cannot take any and keeps the text height.
// Text height 1,000 device pixels: texts are measured at whole pixel
// heights, so the fitted width is that limit within one per cent.
TEST_P(DimBalloonFitTest, TheTextFitsTheBalloon)
{
    const FitCase& c = GetParam();
    app->SetDimTextSize(1000.0);
    app->SetBalloonSize(c.size);
    app->SetTextContent(c.text);
    const int first = Make(kDimBalloonCommand, { CPoint3D(0, 0, 0), CPoint3D(20000, 0, 0) });
    ASSERT_EQ(TypesFrom(first).size(), 3u);
    const std::vector<CPoint3D> made = PointsOf(first + 2);
    // The fit itself: the engine's box (measured to whole pixels).
    CKdDim engine(&doc, &view, "", nullptr);
    CPoint3D box[5];
    engine.FitBalloonText(CPoint3D(20000, 0, 0), box);
    // Read after FitBalloonText, which leaves the fitted height in the engine.
    const double height = c.height >= 0 ? c.height : engine.m_dTextHeight;
    if (c.width >= 0) {
        EXPECT_NEAR(box[1].x - box[0].x, c.width, c.width / 100);
        EXPECT_LT(height, 1000.0);
    }
    // The engine's box goes round the corners, so index 3 is the top one above index 0. A stored
    // Text has that corner at index 2.
    EXPECT_NEAR(box[3].y - box[0].y, height, 1e-6);
    EXPECT_NEAR(made[2].y - made[0].y, height, 1e-6) << "the Text made";
}

// Size 2 leaves (2 - 0.5) x 1000 = 1500. Size 0.5 leaves 0 and size 0.3 a negative width, so there
// is nothing to fit to.
INSTANTIATE_TEST_SUITE_P(Texts, DimBalloonFitTest,
    ::testing::Values(FitCase { "TooWideShrinks", "WWWWWWWW", 2.0, 1500.0, -1 },
        FitCase { "NarrowKeepsTheHeight", "1", 2.0, -1, 1000.0 },
        FitCase { "SizeBelowHalfKeepsTheHeight", "WW", 0.3, -1, 1000.0 },
        FitCase { "SizeOfHalfKeepsTheHeight", "WW", 0.5, -1, 1000.0 }),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

TEST_F(DimBalloonTest, AnEmptyTextShowsLeaderAndCircleButMakesNothing)
{
    app->SetTextContent("");
    doc.SetCurrentCommand(kDimBalloonCommand);
    CKdDim engine(&doc, &view, "", nullptr);
    text_test::Canvas canvas(200, 200);
    std::vector<CPoint3D> points { CPoint3D(0, 0, 0), CPoint3D(20, 0, 0) };
    points.resize(12);
    EXPECT_TRUE(engine.PreviewBalloon(&canvas.dc, points.data(), 2, TRUE));
    EXPECT_EQ(engine.m_dTextHeight, 1.0);
    const int first = Make(kDimBalloonCommand, { CPoint3D(0, 0, 0), CPoint3D(20, 0, 0) });
    EXPECT_TRUE(TypesFrom(first).empty());
    // A text is set again so that the equal points are the sole reason for nothing being made.
    app->SetTextContent("1");
    const int again = Make(kDimBalloonCommand, { CPoint3D(5, 5, 0), CPoint3D(5, 5, 0) });
    EXPECT_TRUE(TypesFrom(again).empty()) << "two clicks at one place";
}

} // namespace
