// The text size and font commands as the menu gives them: the document's
// command table starts them only on a selected text and runs them at once;
// the text (a Text Art object and the members whose ids follow it) is
// scaled about the first point of its second member or takes the current
// font, and Undo puts it back.
#include "../../support/test_view_port.h"
#include "../dispatch/dispatch_test_support.h"

#include "commands/dispatch/command_map.h"
#include "commands/exec/krd_cmd_exec.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr WORD kDecreaseSize = 10791;
constexpr WORD kIncreaseSize = 10792;
constexpr WORD kCurrentFont = 10795;
constexpr WORD kTextScale = 10796;
constexpr WORD kUndo = 57643;
constexpr WORD kRedo = 57644;

// "AB" in a font of weight 400, upright, character set 0, pitch and family
// 34, face "Courier".
const std::string kCourierText = std::string("AB\x14") + "4000000034Courier";

class TextSizeTest : public DispatchTest {
protected:
    void SetUp() override
    {
        doc.AddView(&view);
        doc.SetActiveView(&view);
        // A text of two members: its frame points, then the two lines.
        text = Add(kTextArtType, { { 10, 50, 0 }, { 50, 70, 0 } }, kCourierText);
        doc.SetEntityLineThickness(text, 2.0);
        first = Add(kLineType, { { 12, 52, 0 }, { 20, 68, 0 } });
        second = Add(kLineType, { { 30, 55, 0 }, { 48, 65, 0 } });
        after = Add(kLineType, { { 0, 0, 0 }, { 5, 5, 0 } });
        doc.GetHandlePoints()->count = 1;
        doc.GetHandlePoints()->points[0] = CPoint3D(40, 60, 0);
    }
    void TearDown() override { doc.RemoveView(&view); }

    int Add(int type, std::vector<CPoint3D> points, const std::string& content = "")
    {
        const int id = doc.GetNextEntityID();
        doc.AddEntity(type, points.data(), int(points.size()), content.c_str());
        return id;
    }
    void Select(int id, BYTE mark = 1)
    {
        doc.DeselectAll(0);
        doc.GetEntity(id)->SetMark(mark);
        doc.RebuildSelection();
    }
    // The command as its menu item gives it.
    void Menu(WORD id)
    {
        const DocCommandRow* row = FindDocumentCommandRow(id, DocEntryKind::Command);
        ASSERT_NE(row, nullptr);
        ASSERT_FALSE(row->IsRefused()) << id;
        RunDocumentCommandRow(*row, doc, id, nullptr);
    }
    void Run(WORD id)
    {
        Start(id);
        doc.ExecuteCommand(id, 0x2000);
    }
    std::vector<CPoint3D> Points(int id) const
    {
        int n = doc.GetEntityPointCount(id);
        std::vector<CPoint3D> points(std::size_t(std::max(n, 1)));
        doc.GetAllEntityPoints(id, points.data(), &n);
        points.resize(std::size_t(n));
        return points;
    }
    std::string Text(int id) const
    {
        CString stored;
        doc.GetEntityText(stored, id);
        return stored.GetString();
    }
    // Every point of the text, its members and the line after them.
    std::vector<CPoint3D> Drawing() const
    {
        std::vector<CPoint3D> all;
        for (const int id : { text, first, second, after })
            for (const CPoint3D& p : Points(id))
                all.push_back(p);
        return all;
    }
    static void ExpectSame(const std::vector<CPoint3D>& a, const std::vector<CPoint3D>& b)
    {
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_NEAR(a[i].x, b[i].x, 1e-9) << "point " << i;
            EXPECT_NEAR(a[i].y, b[i].y, 1e-9) << "point " << i;
        }
    }

    TestViewPort view;
    int text = 0;
    int first = 0;
    int second = 0;
    int after = 0;
};

void ExpectPoint(const CPoint3D& p, double x, double y)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

struct SizeCase {
    const char* name;
    WORD id;
    double textScale; // the application's, for 10796
    // Expected, worked out by hand as c + f (p - c) with c = (30, 55), the
    // first point of the second member: the first member's first point, the
    // second member's last, the text's first frame point and handle 0
    // (from (40, 60)).
    double firstX, firstY, secondX, secondY, frameX, frameY, handleX, handleY;
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextSizeCases : public TextSizeTest, public ::testing::WithParamInterface<SizeCase> { };

TEST_P(TextSizeCases, ScaleTheSelectedTextAboutItsSecondMemberAndUndoPutsItBack)
{
    const SizeCase& c = GetParam();
    app.SetTextScale(c.textScale);
    Select(text);
    const std::vector<CPoint3D> before = Drawing();

    Menu(c.id);

    ASSERT_EQ(app.startedCommands.size(), 1u);
    EXPECT_EQ(app.startedCommands[0].id, c.id);
    EXPECT_TRUE(app.failures.empty());
    ExpectPoint(Points(first)[0], c.firstX, c.firstY);
    ExpectPoint(Points(second)[0], 30, 55);
    ExpectPoint(Points(second)[1], c.secondX, c.secondY);
    ExpectPoint(Points(text)[0], c.frameX, c.frameY);
    ExpectPoint(doc.GetHandlePoints()->points[0], c.handleX, c.handleY);
    ExpectPoint(Points(after)[1], 5, 5);
    EXPECT_EQ(Text(text), kCourierText);

    ASSERT_EQ(doc.GetUndoSteps().size(), 1u);
    Run(kUndo);
    ExpectSame(Drawing(), before);
    Run(kRedo);
    ExpectPoint(Points(first)[0], c.firstX, c.firstY);
    ExpectPoint(Points(second)[1], c.secondX, c.secondY);
}

INSTANTIATE_TEST_SUITE_P(Commands, TextSizeCases,
    ::testing::Values(SizeCase { "DecreaseSize", kDecreaseSize, 1.0, 14.7, 52.45, 45.3, 63.5, 13,
                          50.75, 38.5, 59.25 },
        SizeCase {
            "IncreaseSize", kIncreaseSize, 1.0, 9.3, 51.55, 50.7, 66.5, 7, 49.25, 41.5, 60.75 },
        SizeCase { "TextScaleTwo", kTextScale, 2.0, -6, 49, 66, 75, -10, 45, 50, 65 }),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// Increase then Decrease is not the way back: 1.15 x 0.85 = 0.9775.
TEST_F(TextSizeTest, IncreaseThenDecreaseLeavesTheTextSlightlySmaller)
{
    Select(text);
    Menu(kIncreaseSize);
    Menu(kDecreaseSize);
    const std::vector<CPoint3D> line = Points(second);
    EXPECT_NEAR(line[1].x - line[0].x, 18 * 0.9775, 1e-9);
    EXPECT_NEAR(line[1].y - line[0].y, 10 * 0.9775, 1e-9);
    EXPECT_EQ(doc.GetUndoSteps().size(), 2u);
}

// Without a selected text the commands do not start: nothing selected, a
// line selected, or the text carrying a further mark besides its selection.
TEST_F(TextSizeTest, NoSelectedTextStartsNothing)
{
    const std::vector<CPoint3D> before = Drawing();
    for (const WORD id : { kDecreaseSize, kIncreaseSize, kTextScale }) {
        SCOPED_TRACE(id);
        doc.DeselectAll(0);
        doc.RebuildSelection();
        Menu(id);
        Select(after);
        Menu(id);
        Select(text, 0x81);
        Menu(id);
    }
    EXPECT_TRUE(app.startedCommands.empty());
    ExpectSame(Drawing(), before);
    EXPECT_TRUE(doc.GetUndoSteps().empty());
}

// The immediate run itself, reached without a text (a start the table did
// not check), does nothing and reports no failure.
TEST_F(TextSizeTest, TheRunWithoutATextChangesNothingQuietly)
{
    Select(after);
    const std::vector<CPoint3D> before = Drawing();
    for (const WORD id : { kDecreaseSize, kIncreaseSize, kTextScale, kCurrentFont }) {
        Start(id);
        EXPECT_EQ(doc.RunImmediateCommand(id, 0), 1) << id;
    }
    EXPECT_TRUE(app.failures.empty());
    ExpectSame(Drawing(), before);
    EXPECT_EQ(Text(text), kCourierText);
}

// A text scale that is no usable factor leaves the text as it is rather
// than collapse or mirror it.
TEST_F(TextSizeTest, AnUnusableTextScaleChangesNothing)
{
    Select(text);
    const std::vector<CPoint3D> before = Drawing();
    for (const double scale : { 0.0, -1.5, std::numeric_limits<double>::quiet_NaN(),
             std::numeric_limits<double>::infinity() }) {
        SCOPED_TRACE(scale);
        app.SetTextScale(scale);
        Menu(kTextScale);
        EXPECT_TRUE(app.failures.empty());
        ExpectSame(Drawing(), before);
    }
}

// A text of one member is scaled about that member's first point.
TEST_F(TextSizeTest, ATextOfOneMemberScalesAboutItsFirstMember)
{
    doc.SetEntityLineThickness(text, 1.0);
    Select(text);
    Menu(kIncreaseSize);
    ExpectPoint(Points(first)[0], 12, 52);
    ExpectPoint(Points(first)[1], 12 + 8 * 1.15, 52 + 16 * 1.15);
    // The second line is no member now.
    ExpectPoint(Points(second)[1], 48, 65);
}

LOGFONT Font(LONG weight, BYTE italic, BYTE charset, BYTE pitch, const char* face)
{
    LOGFONT font {};
    font.lfWeight = weight;
    font.lfItalic = italic;
    font.lfCharSet = charset;
    font.lfPitchAndFamily = pitch;
    std::strncpy(font.lfFaceName, face, sizeof font.lfFaceName - 1);
    return font;
}

TEST_F(TextSizeTest, TheCurrentFontReplacesTheTextsFontAndUndoBringsItBack)
{
    app.SetDefaultFont(Font(700, 1, 2, 18, "Arial"));
    Select(text);
    const std::vector<CPoint3D> before = Drawing();

    Menu(kCurrentFont);

    ASSERT_EQ(app.startedCommands.size(), 1u);
    EXPECT_EQ(Text(text), std::string("AB\x14") + "7001002018Arial");
    ExpectSame(Drawing(), before);
    ASSERT_EQ(doc.GetUndoSteps().size(), 1u);
    Run(kUndo);
    EXPECT_EQ(Text(text), kCourierText);
}

struct FontCase {
    const char* name;
    std::string text;
    LOGFONT font;
    std::string expected;
};

void PrintTo(const FontCase& c, std::ostream* os)
{
    *os << c.name;
}

class FontEncoding : public ::testing::TestWithParam<FontCase> { };

TEST_P(FontEncoding, ReplacesWhatFollowsTheMarkAndKeepsTheTextWithin254Bytes)
{
    const FontCase& c = GetParam();
    const std::string encoded = CKrdCmdExec::EncodeTextFont(c.text, c.font);
    EXPECT_EQ(encoded, c.expected);
    EXPECT_LE(encoded.size(), 254u);
}

// A text whose two-byte character straddles the cut at byte 238.
std::string LongText()
{
    return std::string(237, 'x') + "\xC3\xA9" + std::string(20, 'y');
}

INSTANTIATE_TEST_SUITE_P(Texts, FontEncoding,
    ::testing::Values(FontCase { "NoFontYet", "Hello", Font(400, 0, 0, 34, "Times"),
                          std::string("Hello\x14") + "4000000034Times" },
        FontCase { "FontReplaced", kCourierText, Font(300, 1, 161, 2, "Sans"),
            std::string("AB\x14") + "3001161002Sans" },
        // Weights above 999 keep their three digits.
        FontCase {
            "HeaviestWeight", "A", Font(1000, 0, 0, 0, "F"), std::string("A\x14") + "9990000000F" },
        // 16 bytes of font leave room for 238 of the text; the two-byte
        // character that would be cut in half goes as a whole.
        FontCase { "LongTextCut", LongText(), Font(400, 0, 0, 0, "Serif"),
            std::string(237, 'x') + "\x14" + "4000000000Serif" }),
    [](const ::testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

} // namespace
