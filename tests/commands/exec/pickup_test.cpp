// Attribute pick-up (an attribute of the picked entity becomes the current
// setting) and Apply to Selection of the line-style bar, run the way the
// document runs an immediate command.
#include "exec_fill_support.h"

#include "../../support/test_view_port.h"
#include "app/krd_app.h"
#include "commands/exec/exec_rows_fills.h"
#include "entities/draw_entity.h"
#include "entities/group.h"
#include "geometry/type_codes.h"
#include "platform/clipboard.h"
#include "platform/global_memory.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Runs immediate commands against a small drawing and checks what they answer and what they leave
// behind. A test adds entities, hands RunFull a command number with its pick points, then compares
// the application's current settings, the calls it recorded, the entities and the undo steps.
// Pick-ups move values from an entity to the settings; the apply and recolour commands go the
// other way and work on the selection, whose flags must be set before the list is rebuilt. The
// picture tests read the clipboard back and need the GUI application that is registered ahead of
// them.
constexpr WORD kSameColor = 10338;
constexpr WORD kSameLineStyle = 10061;
constexpr WORD kApplyLineStyle = 10062;
constexpr WORD kSamePointMark = 10022;
constexpr WORD kSameTextStyle = 10032;
constexpr WORD kSameTextStyle2 = 10085;
constexpr WORD kSameCircle = 10319;

// Parts the words of a text from the font tag behind them; the tag ends in the face name.
const char kTag = '\x14';

// A snapshot of the settings the pick-ups write.
struct Settings {
    COLORREF color;
    int lineType;
    float lineScale;
    float lineThickness;
    int markType;
    double markSize;
    int justification;
    double textSize;
    double circleRadius;
    // Compares every member exactly, floats included. That suits checking that nothing was
    // written, but a NaN in a setting would make a snapshot differ from itself.
    bool operator==(const Settings&) const = default;
};

// GoogleTest finds this by its argument's namespace and prints readable settings on a failure.
// std::hex stays on the stream, so std::dec has to follow the colour or the line type and the
// other integers would come out in hex too.
void PrintTo(const Settings& s, std::ostream* os)
{
    *os << "{colour " << std::hex << s.color << std::dec << ", line " << s.lineType << "/"
        << s.lineScale << "/" << s.lineThickness << ", mark " << s.markType << "/" << s.markSize
        << ", text " << s.justification << "/" << s.textSize << ", circle " << s.circleRadius
        << "}";
}

class PickUpTest : public FillExecTest {
protected:
    // Gives the entity id. The line spans x from 0 to 100, so a pick at x = 50 near its y meets
    // its middle.
    int HorizontalLine(double y) { return Add(kLineType, { { 0, y, 0 }, { 100, y, 0 } }); }
    Settings Current() const
    {
        // The values fill Settings by position, so their order must follow the order of its
        // fields.
        return { app.GetCurrentColor(), app.GetLineType(), app.GetLineScale(),
            app.GetLineThickness(), app.GetPointMarkType(), app.GetPointMarkSize(),
            app.GetTextAlign(), app.GetTextSize(), app.GetCircleRadius() };
    }
};

TEST_F(PickUpTest, SameColorAsTakesThePickedColour)
{
    const int line = HorizontalLine(0);
    doc.SetEntityColor(line, PaletteColor(1, 2, 3));
    // A current colour unlike the line's, so that the match below can only come from the pick.
    app.SetCurrentColor(PaletteColor(9, 9, 9));
    // The pick is 2 units above the line: it need not be exactly on the entity.
    EXPECT_EQ(RunFull(kSameColor, { { 40, 2, 0 } }), 1);
    EXPECT_EQ(app.GetCurrentColor(), PaletteColor(1, 2, 3));
}

TEST_F(PickUpTest, SameColorAsOnAGroupMemberTakesTheMembersColour)
{
    // Group and member get different colours, so the result tells which of the two was read.
    CDrawEntity groupParams(&doc);
    groupParams.SetColor(PaletteColor(0, 200, 0));
    CGroup* group = doc.AddGroup(&groupParams, nullptr);
    CDrawEntity memberParams(&doc);
    memberParams.SetColor(PaletteColor(200, 0, 0));
    const CPoint3D member[] = { { 0, 50, 0 }, { 100, 50, 0 } };
    doc.AddLineToGroup(&memberParams, member, 2, group);
    // The extents are worked out again once the member is in the group and before anything is
    // picked.
    group->RecalcExtents(1, 0);

    EXPECT_EQ(RunFull(kSameColor, { { 50, 52, 0 } }), 1);
    EXPECT_EQ(app.GetCurrentColor(), PaletteColor(200, 0, 0));
}

// A pick-up starts on top of the running command (transparently), and that
// command resumes afterwards with the points it had.
TEST_F(PickUpTest, TheInterruptedCommandResumesWithItsPoints)
{
    const int line = HorizontalLine(0);
    doc.SetEntityColor(line, PaletteColor(4, 5, 6));
    constexpr WORD kLineCommand = 10025;
    constexpr int kTransparentStart = 0x40;
    // The line command gets two points before it is interrupted.
    app.StartCommand(doc, kLineCommand, 0);
    doc.AddCommandPoint({ 5, 5, 0 });
    doc.AddCommandPoint({ 7, 9, 0 });

    // From here the added point belongs to the pick-up. Without the transparent flag this start
    // would not be a test of resuming.
    app.StartCommand(doc, kSameColor, kTransparentStart);
    doc.AddCommandPoint({ 50, 1, 0 });
    doc.ExecuteCommand(kSameColor, kImmediateRun);

    EXPECT_EQ(app.GetCurrentColor(), PaletteColor(4, 5, 6));
    EXPECT_EQ(doc.GetCurrentCommand(), kLineCommand);
    std::vector<CPoint3D> points;
    // Still two points, the second with y = 9: the pick at (50, 1) has not been added to the line
    // command's own.
    ASSERT_EQ(doc.GetCommandPoints(points), 2);
    EXPECT_EQ(points[1].y, 9.0);
}

// Every pick-up on empty space answers 0 and changes no setting, nothing
// in the drawing and nothing in the undo list.
TEST_F(PickUpTest, APickOnNothingReturnsZeroAndChangesNothing)
{
    const int line = HorizontalLine(0);
    doc.SetEntityColor(line, PaletteColor(1, 2, 3));
    doc.SetEntityLineType(line, 4);
    const Settings before = Current();
    const EntityState lineBefore = State(line);
    const int next = doc.GetNextEntityID();
    // The point (150, 150) is 50 beyond the line's right end and 150 above it, well out of reach
    // of a pick.
    for (const WORD command : { kSameColor, kSameLineStyle, kSamePointMark, kSameTextStyle,
             kSameTextStyle2, kSameCircle, WORD(10591), WORD(10596) }) {
        SCOPED_TRACE(command);
        EXPECT_EQ(RunFull(command, { { 150, 150, 0 } }), 0);
        EXPECT_EQ(Current(), before);
        EXPECT_EQ(State(line), lineBefore);
        EXPECT_EQ(doc.GetNextEntityID(), next);
        // Also shows that the colour and line type set directly on the document above made no undo
        // step.
        EXPECT_TRUE(doc.GetUndoSteps().empty());
        EXPECT_TRUE(app.calls.empty());
    }
}

TEST_F(PickUpTest, SameLineStyleCopiesTypeScaleAndWidthOfPathsOnly)
{
    const int polyline = Add(kLineType, { { 0, 0, 0 }, { 50, 40, 0 }, { 100, 0, 0 } });
    doc.SetEntityLineType(polyline, 6);
    doc.SetEntityLineScale(polyline, 2.5);
    doc.SetEntityLineThickness(polyline, 1.5);
    // The text carries a line type and scale of its own, so copying them by mistake would show in
    // the settings.
    const int text = Add(kTextType, { { 0, 150, 0 }, { 100, 150, 0 } }, "words");
    doc.SetEntityLineType(text, 2);
    doc.SetEntityLineScale(text, 9.0);

    const Settings before = Current();
    // A text gives nothing, yet the answer is 1: something was picked, and the command counts as
    // done.
    EXPECT_EQ(RunFull(kSameLineStyle, { { 50, 148, 0 } }), 1);
    EXPECT_EQ(Current(), before);

    // (25, 20) is the middle of the first segment, which runs from (0, 0) to (50, 40).
    EXPECT_EQ(RunFull(kSameLineStyle, { { 25, 20, 0 } }), 1);
    EXPECT_EQ(app.GetLineType(), 6);
    EXPECT_EQ(app.GetLineScale(), 2.5f);
    EXPECT_EQ(app.GetLineThickness(), 1.5f);
    // A pick-up writes settings, not the drawing, so there is nothing to undo.
    EXPECT_TRUE(doc.GetUndoSteps().empty());
}

TEST_F(PickUpTest, SamePointMarkTakesTheMarkTypeAndSize)
{
    const struct {
        const char* name;
        int lineType;
        int expectedType;
    } cases[] = { { "mark type 3", 3, 3 }, { "type 7 is no mark type", 7, 1 },
        { "type 0 is no mark type", 0, 1 } };
    // The mark's type travels in the entity's line type. Its size is the distance between its two
    // points: (10, 10) to (13, 14) is 3 across and 4 up, so 5. For 7 and 0 the expected type is 1,
    // the value set before the pick.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.SetPointMarkType(1);
        app.SetPointMarkSize(16.0);
        const int mark = Add(kPointMarkType, { { 10, 10, 0 }, { 13, 14, 0 } });
        doc.SetEntityLineType(mark, static_cast<signed char>(c.lineType));
        EXPECT_EQ(RunFull(kSamePointMark, { { 10, 10, 0 } }), 1);
        EXPECT_EQ(app.GetPointMarkType(), c.expectedType);
        EXPECT_DOUBLE_EQ(app.GetPointMarkSize(), 5.0);
        // Taken away so that the next round's pick at the same spot meets only its own mark.
        doc.SetEntityDeleted(mark, 1);
    }

    // Another kind: nothing, but the command is done.
    HorizontalLine(0);
    app.SetPointMarkSize(16.0);
    EXPECT_EQ(RunFull(kSamePointMark, { { 50, 0, 0 } }), 1);
    EXPECT_EQ(app.GetPointMarkSize(), 16.0);
}

TEST_F(PickUpTest, SameCircleTakesTheRadiusOfACircleOnly)
{
    // The centre is (50, 50) and the second point lies on the circle, 30 across and 40 up, which
    // makes the radius 50. The first pick is made at that second point.
    Add(kCircleArcType, { { 50, 50, 0 }, { 80, 90, 0 } });
    HorizontalLine(180);
    app.SetTangentCircleRadius(160.0);
    EXPECT_EQ(RunFull(kSameCircle, { { 80, 90, 0 } }), 1);
    EXPECT_DOUBLE_EQ(app.GetCircleRadius(), 50.0);

    // A line is refused with 0 here, whereas the point mark pick-up answers 1 for one.
    EXPECT_EQ(RunFull(kSameCircle, { { 50, 180, 0 } }), 0);
    EXPECT_DOUBLE_EQ(app.GetCircleRadius(), 50.0);
}

TEST_F(PickUpTest, SameTextStyleTakesTheFontTagAndJustification)
{
    const std::string tagged = "Hello" + std::string(1, kTag) + "7001000034Arial";
    const int text = Add(kTextType, { { 0, 0, 0 }, { 100, 0, 0 } }, tagged.c_str());
    // For texts and attributes the line type holds the justification and the line scale holds the
    // size.
    doc.SetEntityLineType(text, 2);
    doc.SetEntityLineScale(text, 33.0);
    app.SetTextSize(16.0);

    EXPECT_EQ(RunFull(kSameTextStyle, { { 50, 0, 0 } }), 1);
    // The whole string is handed over, words and tag together; splitting it is left to the
    // receiver.
    EXPECT_EQ(app.calls, std::vector<std::string> { "font " + tagged });
    EXPECT_EQ(app.GetTextAlign(), 2);
    // Only an attribute gives its size.
    EXPECT_EQ(app.GetTextSize(), 16.0);

    // The recorder appends, so the first call has to go before the next comparison.
    app.calls.clear();
    const int attribute = Add(kAttributeType, { { 0, 100, 0 }, { 100, 100, 0 } }, "Part no.");
    doc.SetEntityLineType(attribute, 1);
    doc.SetEntityLineScale(attribute, 12.5);
    EXPECT_EQ(RunFull(kSameTextStyle2, { { 50, 100, 0 } }), 1);
    EXPECT_EQ(app.calls, std::vector<std::string> { "font Part no." });
    EXPECT_EQ(app.GetTextAlign(), 1);
    EXPECT_EQ(app.GetTextSize(), 12.5);
}

// The application's own take-over answers the pick-up: the tag's face
// becomes the current font.
TEST(PickUpWithApplicationTest, SameTextStyleSetsTheApplicationsFont)
{
    CKrdApp app;
    SetAppContext(&app);
    {
        // The inner block ends the document and the view while the application is still the
        // context, which is cleared only afterwards.
        CKrdDoc doc;
        TestViewPort view;
        doc.AddView(&view);
        doc.SetActiveView(&view);
        std::vector<CPoint3D> points = { { 0, 0, 0 }, { 100, 0, 0 } };
        const std::string tagged = "Hi" + std::string(1, kTag) + "4000000034Courier";
        doc.AddEntity(kTextType, points.data(), 2, tagged.c_str());
        std::vector<CPoint3D> pick = { { 50, 0, 0 } };
        EXPECT_EQ(RunFillPickupCommand(doc, kSameTextStyle, pick, 1), 1);
        LOGFONT font;
        app.GetCurrentFont(font);
        EXPECT_STREQ(font.lfFaceName, "Courier");
        // The view is declared after the document and so is destroyed first; taking it out here
        // keeps the document from holding a pointer to a destroyed view.
        doc.RemoveView(&view);
    }
    SetAppContext(nullptr);
}

struct DimensionCase {
    const char* name;
    WORD command;
    // The calls expected, in the order they are made: the whole list is compared, so a swapped
    // pair fails.
    std::vector<std::string> calls;
};

void PrintTo(const DimensionCase& c, std::ostream* os)
{
    *os << c.name;
}

// Adds the parameter to the plain fixture, which stays usable for the tests that take none.
class DimensionPickUpTest : public PickUpTest,
                            public ::testing::WithParamInterface<DimensionCase> { };

TEST_P(DimensionPickUpTest, HandsTheStyleToTheTakeOver)
{
    const DimensionCase& c = GetParam();
    // A linear dimension of twelve points whose text is its style string.
    std::vector<CPoint3D> points;
    // Points at x = 0, 10, up to 110, all on y = 0. The pick at (55, 1) falls between the sixth
    // and the seventh.
    for (int i = 0; i < 12; ++i)
        points.push_back({ i * 10.0, 0, 0 });
    const int dimension = Add(75, points, "(+((((*tol");
    doc.SetEntityLineScale(dimension, 2.5);
    const int line = HorizontalLine(150);

    EXPECT_EQ(RunFull(c.command, { { 55, 1, 0 } }), 1);
    EXPECT_EQ(app.calls, c.calls);
    // The type, point count and line scale are noted apart from the call text, so these lines
    // check that the dimension's own values came along with the string.
    EXPECT_EQ(app.lastType, 75);
    EXPECT_EQ(app.lastPointCount, 12);
    EXPECT_EQ(app.lastLineScale, 2.5f);

    // Any other kind is refused.
    app.calls.clear();
    EXPECT_EQ(RunFull(c.command, { { 50, 150, 0 } }), 0);
    EXPECT_TRUE(app.calls.empty());
    (void)line;
}

// 10591 to 10595 make one call each and 10596 makes all five. There the tolerance goes before the
// affixes, so "(+((((*tol" has become "(+" by the time the affixes are read.
INSTANTIATE_TEST_SUITE_P(Dimensions, DimensionPickUpTest,
    ::testing::Values(DimensionCase { "Arrows", 10591, { "arrows (+((((*tol" } },
        DimensionCase { "ExtensionLines", 10592, { "extension (+((((*tol" } },
        DimensionCase { "Text", 10593, { "text (+((((*tol" } },
        DimensionCase { "PrefixAndSuffix", 10594, { "affixes (+((((*tol" } },
        DimensionCase { "Tolerance", 10595, { "tolerance (+((((*tol" } },
        // The affixes read the string the tolerance has cut.
        DimensionCase { "AllInOrder", 10596,
            { "arrows (+((((*tol", "extension (+((((*tol", "text (+((((*tol",
                "tolerance (+((((*tol", "affixes (+" } }),
    [](const ::testing::TestParamInfo<DimensionCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so unlike the
        // traced case names they have no spaces.
        return std::string(info.param.name);
    });

class ApplyLineStyleTest : public PickUpTest {
protected:
    ApplyLineStyleTest()
    {
        app.SetLineType(5);
        app.SetLineScale(7.0f);
        app.SetLineThickness(2.0f);
    }
    // Replaces the selection. The flags only mark the entities; the list is made from them by the
    // rebuild, which therefore comes last.
    void SelectIds(const std::vector<int>& ids)
    {
        doc.DeselectAll(0);
        for (const int id : ids)
            doc.SetEntityFlags(id, 1);
        doc.RebuildSelection();
    }
};

TEST_F(ApplyLineStyleTest, AllOf250SelectedLinesChangeAndUndoTogether)
{
    std::vector<int> lines;
    // The lines are 0.5 apart, from y = 0 to y = 124.5.
    for (int i = 0; i < 250; ++i)
        lines.push_back(HorizontalLine(i * 0.5));
    SelectIds(lines);
    // The list holds only 200 of them.
    ASSERT_GE(doc.LockSelectionList()[0], CKrdDoc::kMaxListedSelection);
    // The last line's state stands for all 250 in the undo check, so State must leave out whatever
    // differs between them, such as their points.
    const EntityState before = State(lines.back());

    EXPECT_EQ(RunFull(kApplyLineStyle), 1);
    // Goes over all 250, so an apply that worked from the capped list alone would fail after its
    // 200 entries.
    for (const int id : lines) {
        ASSERT_EQ(doc.GetEntityLineType(id), 5) << id;
        ASSERT_EQ(doc.GetEntityLineScale(id), 7.0) << id;
        ASSERT_EQ(doc.GetEntityLineThickness(id), 2.0) << id;
    }
    ASSERT_EQ(doc.GetUndoSteps().size(), 1u);
    // Two records for each changed line, 250 times 2, all in one step so that a single undo takes
    // everything back.
    EXPECT_EQ(doc.GetUndoSteps().back().size(), 500u);

    EXPECT_EQ(RunFull(kUndo), 1);
    for (const int id : lines)
        ASSERT_EQ(State(id), before) << id;
    // The same ids in the same order: undo and redo neither lose a line nor leave an extra one
    // showing.
    EXPECT_EQ(Visible(), lines);

    EXPECT_EQ(RunFull(kRedo), 1);
    EXPECT_EQ(doc.GetEntityLineType(lines[0]), 5);
    EXPECT_EQ(doc.GetEntityLineType(lines[249]), 5);
    EXPECT_EQ(Visible(), lines);
}

TEST_F(ApplyLineStyleTest, TheTogglesChooseTheAttributes)
{
    const struct {
        const char* name;
        int type, scale, width;
        int expectedType;
        double expectedScale, expectedWidth;
    } cases[] = {
        { "type only", 1, 0, 0, 5, 32.0, 0.0 },
        { "scale only", 0, 1, 0, 0, 7.0, 0.0 },
        { "width only", 0, 0, 1, 0, 32.0, 2.0 },
        { "all three", 1, 1, 1, 5, 7.0, 2.0 },
    };
    // The line is made while the settings are 0, 32 and 0, then they become 5, 7 and 2. An
    // attribute whose toggle is off must still show the first value, one whose toggle is on the
    // second.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.SetLineType(0);
        app.SetLineScale(32.0f);
        app.SetLineThickness(0.0f);
        const int line = HorizontalLine(0);
        app.SetLineType(5);
        app.SetLineScale(7.0f);
        app.SetLineThickness(2.0f);
        app.SetApplyLineType(c.type);
        app.SetApplyLineScale(c.scale);
        app.SetApplyLineWidth(c.width);
        SelectIds({ line });
        EXPECT_EQ(RunFull(kApplyLineStyle), 1);
        EXPECT_EQ(doc.GetEntityLineType(line), c.expectedType);
        EXPECT_EQ(doc.GetEntityLineScale(line), c.expectedScale);
        EXPECT_EQ(doc.GetEntityLineThickness(line), c.expectedWidth);
        doc.SetEntityDeleted(line, 1);
    }
}

TEST_F(ApplyLineStyleTest, OtherKindsInTheSelectionAreLeftAlone)
{
    const int line = HorizontalLine(0);
    const int text = Add(kTextType, { { 0, 50, 0 }, { 100, 50, 0 } }, "words");
    const EntityState textBefore = State(text);
    SelectIds({ line, text });
    EXPECT_EQ(RunFull(kApplyLineStyle), 1);
    EXPECT_EQ(doc.GetEntityLineType(line), 5);
    EXPECT_EQ(State(text), textBefore);
    ASSERT_EQ(doc.GetUndoSteps().size(), 1u);
    // Two records, both for the line; the text adds none.
    EXPECT_EQ(doc.GetUndoSteps().back().size(), 2u);
}

TEST_F(ApplyLineStyleTest, RefusedWithoutASelectionOrWithEveryToggleOff)
{
    const int line = HorizontalLine(0);
    const EntityState before = State(line);
    const int next = doc.GetNextEntityID();
    // Refused for want of a selection, with all toggles still as they started; the second refusal
    // below has a selection but no toggle.
    EXPECT_EQ(RunFull(kApplyLineStyle), 0);

    SelectIds({ line });
    app.SetApplyLineType(0);
    app.SetApplyLineScale(0);
    app.SetApplyLineWidth(0);
    EXPECT_EQ(RunFull(kApplyLineStyle), 0);
    EXPECT_EQ(State(line), before);
    EXPECT_EQ(doc.GetNextEntityID(), next);
    EXPECT_TRUE(doc.GetUndoSteps().empty());

    // The selection list is free again: the next apply goes through.
    app.SetApplyLineWidth(1);
    EXPECT_EQ(RunFull(kApplyLineStyle), 1);
    EXPECT_EQ(doc.GetEntityLineThickness(line), 2.0);
}

// The desktop's clipboard needs a GUI application (offscreen in the tests).
class GuiApplication : public ::testing::Environment {
public:
    // GoogleTest runs this before the first test. An application that already exists is used as it
    // is, since Qt allows only one, and m_app then stays null.
    void SetUp() override
    {
        if (!QCoreApplication::instance())
            m_app = std::make_unique<QGuiApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    // QGuiApplication keeps references to argc and argv, so both must outlive it. As members
    // declared before m_app they are destroyed after it; the name is an array because argv needs
    // writable characters.
    int m_argc = 1;
    char m_name[16] = "test_exec";
    char* m_argv[2] = { m_name, nullptr };
    std::unique_ptr<QGuiApplication> m_app;
};

// The initializer registers the environment before main runs. GoogleTest owns the object and
// deletes it, so nothing here may.
[[maybe_unused]] ::testing::Environment* const g_gui
    = ::testing::AddGlobalTestEnvironment(new GuiApplication);

// Gives the raw bytes of a format, or an empty string when the clipboard cannot be opened or lacks
// that format. The length is the block's size, so a closing NUL is included and the block may be
// longer than its contents.
std::string ClipboardText(UINT format)
{
    std::string bytes;
    if (!OpenClipboard(nullptr))
        return bytes;
    if (HGLOBAL block = GetClipboardData(format)) {
        const auto* data = static_cast<const char*>(GlobalLock(block));
        bytes.assign(data, data + GlobalSize(block));
        // Unlocked but not freed: the block still belongs to the clipboard.
        GlobalUnlock(block);
    }
    CloseClipboard();
    return bytes;
}

// The page size of a one-page picture in points (1/72 inch); -1 when there
// is no page box.
std::pair<double, double> PageSize(const std::string& pdf)
{
    // Reads the first page box only. "/MediaBox [0 0 72 36]" gives 72 by 36.
    const std::size_t at = pdf.find("/MediaBox");
    double x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    if (at == std::string::npos
        || std::sscanf(pdf.c_str() + at, "/MediaBox [%lf %lf %lf %lf]", &x0, &y0, &x1, &y1) != 4)
        return { -1.0, -1.0 };
    return { x1 - x0, y1 - y0 };
}

class CopyImageTest : public FillExecTest {
protected:
    CopyImageTest()
    {
        Add(kLineType, { { 0, 0, 0 }, { 100, 100, 0 } });
        // An ASSERT returns from its function and cannot be used in a constructor, hence EXPECT.
        EXPECT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        // Seven bytes, the six letters and the closing NUL. This known text lets a test tell an
        // untouched clipboard from one that was emptied.
        GlobalBlock block(7);
        std::memcpy(block.Lock().data(), "before", 7);
        SetClipboardData(CF_TEXT, block.handle());
        // The clipboard owns the block once it is set, so the wrapper must let go or its
        // destructor would free memory still in use.
        block.Detach();
        CloseClipboard();
    }
};

TEST_F(CopyImageTest, ThePictureHasTheSizeOfTheRectangle)
{
    const struct {
        const char* name;
        std::vector<CPoint3D> points;
        double width, height; // in points at 96 pixels an inch
    } cases[] = {
        { "two corners", { { 10, 10, 0 }, { 106, 58, 0 } }, 72.0, 36.0 },
        { "corners the other way", { { 106, 58, 0 }, { 10, 10, 0 } }, 72.0, 36.0 },
        { "one point: the client area", { { 10, 10, 0 } }, 150.0, 150.0 },
        { "no point: the client area", {}, 150.0, 150.0 },
    };
    // From x = 10 to 106 is 96 pixels, at 72 points to 96 pixels 72 points; from y = 10 to 58 is
    // 48 pixels, so 36. The client area's 150 points are 200 pixels.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunFull(10131, c.points), 1);
        ASSERT_TRUE(IsClipboardFormatAvailable(CF_METAFILEPICT));
        const std::string pdf = ClipboardText(CF_METAFILEPICT);
        // A reverse search from position 0 can match only at the start, so this checks the prefix.
        ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
        const auto [width, height] = PageSize(pdf);
        EXPECT_NEAR(width, c.width, 0.01);
        EXPECT_NEAR(height, c.height, 0.01);
    }
}

TEST_F(CopyImageTest, AnEmptyOrHugeRectangleLeavesTheClipboardAlone)
{
    // A zero width or height is refused, as is a width of ten million. NaN makes every ordered
    // comparison false, so a plain too-small or too-large check would let it through.
    const struct {
        const char* name;
        std::vector<CPoint3D> points;
    } cases[] = {
        { "one spot", { { 10, 10, 0 }, { 10, 10, 0 } } },
        { "no height", { { 10, 10, 0 }, { 90, 10, 0 } } },
        { "wider than a picture", { { 0, 0, 0 }, { 1e7, 50, 0 } } },
        { "not a number", { { 0, 0, 0 }, { std::nan(""), 50, 0 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunFull(10131, c.points), 0);
        EXPECT_FALSE(IsClipboardFormatAvailable(CF_METAFILEPICT));
        // Only the first six bytes are compared, as the text comes back with its NUL.
        EXPECT_EQ(ClipboardText(CF_TEXT).substr(0, 6), "before");
    }
}

} // namespace

namespace {

// Change Color and Change Outline Color give every selected entity the
// current colour: Change Color as its fill colour, Change Outline Color as
// its colour; an entity that is not selected keeps its colours; nothing
// selected is a refusal.
TEST_F(PickUpTest, ChangeColorRecoloursEverySelectedEntity)
{
    // The colour and fill expected on the selected lines after the command.
    struct Case {
        const char* name;
        WORD id;
        COLORREF colour;
        COLORREF fill;
    };
    const Case cases[] = {
        { "ChangeColorFills", 10407, PaletteColor(1, 1, 1), PaletteColor(7, 7, 7) },
        { "ChangeOutlineColorOutlines", 10410, PaletteColor(7, 7, 7), PaletteColor(2, 2, 2) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int line = HorizontalLine(10);
        const int second = HorizontalLine(20);
        const int unselected = HorizontalLine(30);
        // Colour, fill and current colour are three different values, so a command that writes the
        // wrong one, or both, is caught.
        for (int id : { line, second, unselected }) {
            doc.SetEntityColor(id, PaletteColor(1, 1, 1));
            doc.SetEntityFillColor(id, PaletteColor(2, 2, 2), 0);
        }
        for (int id : { line, second })
            doc.SetEntityFlags(id, 1);
        doc.RebuildSelection();
        app.SetCurrentColor(PaletteColor(7, 7, 7));
        EXPECT_EQ(RunFull(c.id), 1);
        for (int id : { line, second }) {
            EXPECT_EQ(doc.GetEntityColor(id), c.colour) << id;
            EXPECT_EQ(doc.GetFillColor(id, 0), c.fill) << id;
        }
        EXPECT_EQ(doc.GetEntityColor(unselected), PaletteColor(1, 1, 1));
        EXPECT_EQ(doc.GetFillColor(unselected, 0), PaletteColor(2, 2, 2));
        // Clears this round's selection so the next command touches only its own lines; after the
        // last round it also leaves nothing selected for the refusal below.
        doc.DeselectAll(0);
        doc.RebuildSelection();
    }
    EXPECT_EQ(RunFull(10407), 0);
}

} // namespace
