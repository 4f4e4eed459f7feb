// The view file beside a drawing: its path, and the arrangement of the
// drawing's views written to it and read back through a main frame that
// records what it is asked.
#include "../support/test_app_context.h"
#include "../support/test_view_port.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "document/view_file.h"
#include "platform/resources.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct PathCase {
    const char* name;
    const char* drawing;
    // Either case of A selects the A2D ending; any other letter gives B2D.
    char kind;
    const char* expected;
};
void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.name;
}

class ViewFilePathCase : public ::testing::TestWithParam<PathCase> { };

// Compares the text of the two paths; no file has to exist.
TEST_P(ViewFilePathCase, ReplacesTheFileNamesExtension)
{
    const PathCase& c = GetParam();
    EXPECT_STREQ(ViewFilePath(c.drawing, c.kind).GetString(), c.expected);
}

// Only what follows the last dot of the file name is replaced, and that dot is kept. A name
// without one gets the three letters straight after it, so plan becomes planA2D. Dots in folders
// do not count, whether the path uses slashes or backslashes.
INSTANTIATE_TEST_SUITE_P(ViewFile, ViewFilePathCase,
    ::testing::Values(PathCase { "Ascii", "/home/ann/plan.tsy", 'A', "/home/ann/plan.A2D" },
        PathCase { "AsciiLowerCase", "/home/ann/plan.tsy", 'a', "/home/ann/plan.A2D" },
        PathCase { "Binary", "/home/ann/plan.tsy", 'B', "/home/ann/plan.B2D" },
        PathCase { "AnyOtherLetter", "/home/ann/plan.tsy", 'x', "/home/ann/plan.B2D" },
        PathCase { "LastDotOfTheName", "/home/ann/plan.v2.tsy", 'A', "/home/ann/plan.v2.A2D" },
        PathCase { "DotInAFolder", "/home/ann/v1.5/plan", 'A', "/home/ann/v1.5/planA2D" },
        PathCase { "DotInAWindowsFolder", "C:\\work.old\\plan", 'B', "C:\\work.old\\planB2D" },
        PathCase { "WindowsPath", "C:\\work.old\\plan.tsy", 'A', "C:\\work.old\\plan.A2D" },
        PathCase { "NoDot", "plan", 'A', "planA2D" }),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// A main frame with two views that records what a read applies and where
// the views are tiled.
class RecordingFrame : public CFrameContext {
public:
    // Each state is recorded before a view is looked for, so applied also counts states that reach
    // no view. A negative section means the state is addressed by tile index, which only finds
    // views that PlaceViewInTile has placed before.
    CViewPort* ApplyViewState(CKrdDoc&, int section, const CViewState& state) override
    {
        applied.push_back(state);
        if (section < 0) {
            for (std::size_t i = 0; i < 2; ++i)
                if (tileOf[i] == state.tileIndex)
                    return views[i];
            return nullptr;
        }
        // Sections past the second go to the second view, so a file with sixteen sections can be
        // read with only two views here.
        return views[std::size_t(std::clamp(section, 0, 1))];
    }
    // A fixed area of 900 by 600, from which the tile rectangles expected below are worked out:
    // thirds of 300 by 200 for layout 7, halves of 450 for layout 2.
    CRect GetMdiClientRect() const override { return CRect(0, 0, 900, 600); }
    void PlaceViewInTile(CViewPort& view, const CViewState& state) override
    {
        tiled.push_back({ &view, state });
        // Remembers the tile of the view, which ApplyViewState searches later; without this, the
        // rows of a tiled file would find no view.
        for (std::size_t i = 0; i < 2; ++i)
            if (views[i] == &view)
                tileOf[i] = state.tileIndex;
    }
    void ActivateViewWindow(CViewPort& view) override { activated = &view; }

    // Both states must be declared before the views built from them, since members are initialised
    // in order of declaration. The tests change them after the frame is built and expect the
    // written file to follow.
    CViewState first;
    CViewState second;
    StateView firstView { first };
    StateView secondView { second };
    CViewPort* views[2] = { &firstView, &secondView };
    // -1 marks a view that has not been placed in a tile yet.
    int tileOf[2] = { -1, -1 };
    std::vector<CViewState> applied;
    std::vector<std::pair<CViewPort*, CViewState>> tiled;
    CViewPort* activated = nullptr;
};

class ViewFile : public ::testing::Test {
protected:
    // The frame context is a global pointer to a member of this fixture, so it is set for each
    // test and TearDown clears it before the frame goes. The first view is made the active one,
    // which decides what lands in the main tile and what ReadViewFile returns.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SetFrameContext(&frame);
        doc.AddView(&frame.firstView);
        doc.AddView(&frame.secondView);
        doc.SetActiveView(&frame.firstView);
        drawing = (dir.path() + "/plan.tsy").toStdString();
    }
    void TearDown() override { SetFrameContext(nullptr); }
    // A missing file gives an empty string, which the tests use to show that the other kind was
    // not written.
    std::string Text(char kind) const
    {
        std::ifstream in(ViewFilePath(drawing.c_str(), kind).GetString());
        return { std::istreambuf_iterator<char>(in), {} };
    }
    void WriteText(char kind, const std::string& text) const
    {
        // The stream is a temporary, closed at the end of this statement, so the whole text is on
        // disk before a read follows.
        std::ofstream(ViewFilePath(drawing.c_str(), kind).GetString()) << text;
    }

    QTemporaryDir dir;
    TestAppContext app;
    // Declared before doc and therefore destroyed after it, so the views outlive the document that
    // holds pointers to them.
    RecordingFrame frame;
    CKrdDoc doc;
    std::string drawing;
};

TEST_F(ViewFile, ArrangementComesBackAsItWasWritten)
{
    *doc.GetOriginPoint() = CPoint3D(100, 200, 0);
    // Stored relative to the origin: 150 - 100 = 50 and 260 - 200 = 60 are the numbers looked for
    // in the file, and reading adds the origin back.
    frame.first.target = CPoint3D(150, 260, 0);
    frame.first.eye = CPoint3D(1, 2, 750);
    frame.first.zoom = 2.5;
    frame.second.frame = CRect(40, 30, 300, 200);
    ASSERT_EQ(WriteViewFile(doc, drawing.c_str(), 'A'), 1);
    const std::string text = Text('A');
    // rfind with position 0 tests only the start of the text, so the heading must be the very
    // first line.
    EXPECT_EQ(text.rfind("[Tessaly 2-D] View Parameters. Drawing: [" + drawing + "]\n", 0), 0u);
    EXPECT_NE(text.find("\nView1=[plan.A2D:1]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nView2=[plan.A2D:2]\n"), std::string::npos) << text;
    // The target less the origin, in both forms of the row.
    EXPECT_NE(text.find("\n10006 50 60 0\n"), std::string::npos) << text;
    // The first number of this row is the tile index, -1 here because no view has been tiled.
    EXPECT_NE(text.find("\n10013 -1 50 60 0\n"), std::string::npos) << text;
    // The page is the drawing's, not the windows'.
    EXPECT_EQ(text.find("\n10019 "), std::string::npos) << text;
    EXPECT_TRUE(Text('B').empty());

    BOOL defaults = FALSE;
    EXPECT_EQ(ReadViewFile(doc, drawing.c_str(), 'A', &defaults), &frame.firstView);
    EXPECT_FALSE(defaults);
    EXPECT_EQ(frame.activated, &frame.firstView);
    // One state for each view, although the target is written in two rows: the rows of a section
    // are gathered before they are applied.
    ASSERT_EQ(frame.applied.size(), 2u);
    const CViewState& a = frame.applied[0];
    ASSERT_TRUE(a.hasTarget && a.hasEye && a.hasZoom);
    EXPECT_EQ(a.target.x, 150);
    EXPECT_EQ(a.target.y, 260);
    EXPECT_EQ(a.zoom, 2.5);
    EXPECT_EQ(frame.applied[1].frame, CRect(40, 30, 300, 200));
}

// A view file's page row (one written by another program, say) leaves the
// drawing's page alone.
TEST_F(ViewFile, PageRowOfAViewFileIsPassedOver)
{
    // Differs from the 8.5 by 11 in the row, so a page taken from the file would show.
    doc.SetPageSize(3.0, 4.0);
    WriteText('B',
        "[Tessaly 2-D] View Parameters. Drawing: [x]\nView1=[x:1]\n10001 1 0 0 0 300 200\n"
        "10019 8.5 11\n");
    ReadViewFile(doc, drawing.c_str(), 'B');
    EXPECT_EQ(doc.GetPageWidth(), 3.0);
    EXPECT_EQ(doc.GetPageHeight(), 4.0);
}

// A tiled file tiles the views in layout 7 first (the active view in the
// main tile), then its rows reach the views by tile index; the target comes
// back relative to the origin, and rows of tiles without a view go nowhere.
TEST_F(ViewFile, TiledFileTilesTheViewsAndFindsThemByTile)
{
    *doc.GetOriginPoint() = CPoint3D(100, 200, 0);
    // The rows name tiles 3, 0 and 5, but only 3 and 0 will hold a view. Tile 5 checks that a row
    // without a view is dropped quietly.
    WriteText('A',
        "[Tessaly 2-D] View Parameters. Drawing: [x]\nKordalyneTile\nView1=[x:1]\n"
        "10011 3 2 1.25 0.8\n10013 3 50 60 0\n10011 0 4 1.25 0.8\n10013 0 7 8 0\n"
        "10011 5 3 1.25 0.8\n");
    EXPECT_EQ(ReadViewFile(doc, drawing.c_str(), 'A'), &frame.firstView);
    EXPECT_EQ(doc.GetAutoTile(), 7);
    ASSERT_EQ(frame.tiled.size(), 2u);
    EXPECT_EQ(frame.tiled[0].first, &frame.firstView);
    EXPECT_EQ(frame.tiled[0].second.tileIndex, 3);
    // The main tile takes the right two thirds of the 900 wide area at full height, while the
    // second view gets a small tile of 300 by 200 at the left.
    EXPECT_EQ(frame.tiled[0].second.frame, CRect(300, 0, 600, 600)); // left, top, width, height
    EXPECT_EQ(frame.tiled[0].second.zoom, 1.0);
    EXPECT_EQ(frame.tiled[1].first, &frame.secondView);
    EXPECT_EQ(frame.tiled[1].second.tileIndex, 0);
    EXPECT_EQ(frame.tiled[1].second.frame, CRect(0, 0, 300, 200));
    // The zoom set by the tiling itself. The file's zooms arrive later through ApplyViewState, so
    // the two are checked apart.
    EXPECT_EQ(frame.tiled[1].second.zoom, 0.25);
    // Six states, one for each tile from 0 to 5 and in that order, not one for each row. That is
    // why the main tile is found at index 3, with its target and zoom together.
    ASSERT_EQ(frame.applied.size(), 6u);
    const CViewState& main = frame.applied[3];
    ASSERT_TRUE(main.hasTarget && main.hasZoom);
    EXPECT_EQ(main.target.x, 150);
    EXPECT_EQ(main.target.y, 260);
    EXPECT_EQ(main.zoom, 2.0);
    // 100 from the origin plus the 7 in the row for tile 0.
    EXPECT_EQ(frame.applied[0].target.x, 107);
    EXPECT_EQ(frame.applied[0].zoom, 4.0);
}

// Without the file the views are tiled in the application's default layout,
// and the caller is told.
TEST_F(ViewFile, MissingFileTilesByTheDefaultLayout)
{
    app.defaultTile = 2;
    BOOL defaults = FALSE;
    EXPECT_EQ(ReadViewFile(doc, drawing.c_str(), 'A', &defaults), &frame.firstView);
    EXPECT_TRUE(defaults);
    EXPECT_EQ(doc.GetAutoTile(), 2);
    ASSERT_EQ(frame.tiled.size(), 2u);
    // The active view takes the right half and the other view the left one.
    EXPECT_EQ(frame.tiled[0].second.frame, CRect(450, 0, 450, 600));
    EXPECT_EQ(frame.tiled[1].second.frame, CRect(0, 0, 450, 600));
    EXPECT_TRUE(frame.applied.empty());
}

// Builds a well-formed file of the given length, with sections numbered from 1, so that only the
// count can be the reason for a refusal.
std::string ManyViews(int count)
{
    std::string text = "[Tessaly 2-D] View Parameters. Drawing: [x]\n";
    for (int i = 1; i <= count; ++i)
        text += "View" + std::to_string(i) + "=[x:" + std::to_string(i)
            + "]\n10001 0 0 0 0 300 200\n";
    return text;
}

// A file no view can come from: what it holds and the reason given.
struct OddFile {
    const char* name;
    std::string text;
    // Just the reason, without a full stop: the test puts it into the whole message and adds the
    // stop.
    const char* reason;
};

void PrintTo(const OddFile& file, std::ostream* out)
{
    *out << file.name;
}

// A valid heading with one view, to which a case adds its bad row. It must stay above kOddFiles,
// which reads it while being initialised.
const std::string kHead = "[Tessaly 2-D] View Parameters. Drawing: [x]\nView1=[x:1]\n";

// The rows sit close to the limits where they can: 17 views against the 16 that are allowed, and
// 2147483648, one more than the largest signed 32-bit integer.
const OddFile kOddFiles[] = {
    { "TenThousandViews", ManyViews(10000), "it names more than 16 views" },
    { "SeventeenViews", ManyViews(17), "it names more than 16 views" },
    { "NanZoom", kHead + "10001 1 0 0 0 300 200\n10004 nan 1.25 0.8\n",
        "it holds a number that is not finite" },
    { "InfiniteTiledZoom", kHead + "10011 0 inf 1.25 0.8\n",
        "it holds a number that is not finite" },
    { "ZeroZoom", kHead + "10004 0 1.25 0.8\n", "it holds a zoom that is not above zero" },
    { "NegativeTiledZoom", kHead + "10011 0 -2 1.25 0.8\n",
        "it holds a zoom that is not above zero" },
    { "ViewNumberPastTheIntegers",
        "[Tessaly 2-D] View Parameters. Drawing: [x]\nView2147483648=[x:1]\n10001 0 0 0 0 300 "
        "200\n",
        "it names a view number no drawing has" },
    { "ViewNumberZero", "[Tessaly 2-D] View Parameters. Drawing: [x]\nView0=[x:1]\n",
        "it names a view number no drawing has" },
    { "NegativeSize", kHead + "10001 1 0 0 0 -300 200\n", "it holds a window of a negative size" },
};

class OddViewFile : public ViewFile, public ::testing::WithParamInterface<OddFile> { };

// The file is refused whole with a message naming it and why; the views are
// tiled as without a file, and no view is made or changed from it.
TEST_P(OddViewFile, IsRefusedWithAMessage)
{
    RecordingMessageHandler messages;
    MessageHandler* previous = SetMessageHandler(&messages);
    app.defaultTile = 2;
    WriteText('A', GetParam().text);
    BOOL defaults = FALSE;
    EXPECT_EQ(ReadViewFile(doc, drawing.c_str(), 'A', &defaults), &frame.firstView);
    // Restored before the checks, because a failing ASSERT leaves the test at once and would leave
    // the global handler pointing at a destroyed local.
    SetMessageHandler(previous);
    EXPECT_TRUE(defaults);
    EXPECT_TRUE(frame.applied.empty());
    EXPECT_EQ(doc.GetAutoTile(), 2);
    // Exactly one message, and a fatal check, since the next line reads the first entry.
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(std::string(messages.requests()[0].text.GetString()),
        "The view file " + std::string(ViewFilePath(drawing.c_str(), 'A').GetString())
            + " was not used: " + GetParam().reason + ".");
}

INSTANTIATE_TEST_SUITE_P(Files, OddViewFile, ::testing::ValuesIn(kOddFiles),
    [](const auto& info) { return std::string(info.param.name); });

// Sixteen views are a drawing's many windows, not an odd file.
TEST_F(ViewFile, SixteenViewsAreRead)
{
    RecordingMessageHandler messages;
    MessageHandler* previous = SetMessageHandler(&messages);
    WriteText('A', ManyViews(16));
    ReadViewFile(doc, drawing.c_str(), 'A');
    SetMessageHandler(previous);
    EXPECT_TRUE(messages.requests().empty());
    // All sixteen are counted although the frame has only two views. With SeventeenViews above,
    // this pins the limit from both sides.
    EXPECT_EQ(frame.applied.size(), 16u);
}

TEST_F(ViewFile, FileThatCannotBeMadeWritesNothing)
{
    // The folder does not exist inside the new temporary one, so the file cannot be opened and the
    // result must be 0.
    const std::string nowhere = (dir.path() + "/missing/plan.tsy").toStdString();
    EXPECT_EQ(WriteViewFile(doc, nowhere.c_str(), 'A'), 0);
}

TEST_F(ViewFile, DocumentWithoutAViewReadsNothing)
{
    CKrdDoc bare;
    // The file itself is well formed, so the null result comes from the document having no view
    // and not from a refusal.
    WriteText('A', "[Tessaly 2-D] View Parameters. Drawing: [x]\nView1=[x:1]\n");
    EXPECT_EQ(ReadViewFile(bare, drawing.c_str(), 'A'), nullptr);
    EXPECT_TRUE(frame.applied.empty());
}

} // namespace
