// Clicks that select lines in a real drawing window of the main frame, made
// as a person makes them (the mouse moved there, pressed and released): after
// each the drawing holds the selection the click asked for, the main frame
// has been told the new count once, and the window shows what a full redraw
// shows, whatever rectangles the click gave the window on the way.
#include "../support/drawing_window.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kIdle = 10000;
constexpr WORD kRegenerateAllViews = 10350;

// The main frame notes every selection count it is told.
class CountingFrame : public CMainFrame {
public:
    std::vector<int> counts;
    void PostSelectionCount(int count, CKrdDoc* document) override
    {
        counts.push_back(count);
        CMainFrame::PostSelectionCount(count, document);
    }
};

enum Line { kFirst, kSecond, kThird };

// A step at this point presses Esc instead of clicking.
const QPoint kEscapeKey(-1, -1);

struct ClickStep {
    QPoint at;
    bool shift;
    std::vector<Line> selected; // the lines selected after it, first selected first
};

struct ClickCase {
    const char* name;
    std::vector<ClickStep> steps;
};

void PrintTo(const ClickCase& c, std::ostream* out)
{
    *out << c.name;
}

class ClickSelect : public test_support::RecordingDrawingWindowTest<CKrdView, CountingFrame>,
                    public ::testing::WithParamInterface<ClickCase> {
protected:
    void SetUp() override
    {
        RecordingDrawingWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // Three lone lines, the third crossing the second's end, and a field
        // of short lines, so that a redraw of the whole window differs from
        // one of a corner.
        lines[kFirst] = AddLine(QPoint(120, 120), QPoint(220, 120));
        lines[kSecond] = AddLine(QPoint(620, 480), QPoint(720, 480));
        lines[kThird] = AddLine(QPoint(700, 450), QPoint(740, 510));
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 10; ++column) {
                const QPoint at(300 + column * 25, 220 + row * 30);
                AddLine(at, at + QPoint(12, 9));
            }
        Command(kIdle);
        QApplication::processEvents();
        // The lines came behind the window's back: the window draws them
        // when the user asks for it.
        Command(kRegenerateAllViews);
        Shown();
        frame->counts.clear();
    }
    int AddLine(QPoint a, QPoint b)
    {
        CPoint3D points[2] = { WorldAt(a), WorldAt(b) };
        return NewEntity(kLineType, points, 2);
    }
    std::vector<int> SelectedIds()
    {
        std::vector<int> ids;
        for (int n = 1; const int id = doc->GetNthSelectedId(n); ++n)
            ids.push_back(id - 1);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    int lines[3] = {};
};

TEST_P(ClickSelect, EachClickSelectsReportsOnceAndShowsWhatAFullRedrawShows)
{
    const ClickCase& c = GetParam();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        SCOPED_TRACE("click " + std::to_string(i));
        const ClickStep& step = c.steps[i];
        // Apart in time, as a person's clicks: two presses at one place in
        // quick succession make a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        frame->counts.clear();
        if (step.at == kEscapeKey)
            Key(Qt::Key_Escape);
        else
            Click(step.at, step.shift ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::processEvents();
        ASSERT_EQ(doc->GetCurrentCommand(), kIdle);
        ASSERT_EQ(doc->GetInputPointCount(), 0);

        std::vector<int> expected;
        for (Line line : step.selected)
            expected.push_back(lines[line]);
        CEntity* first = step.selected.empty() ? nullptr : doc->GetEntity(lines[step.selected[0]]);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(SelectedIds(), expected);
        EXPECT_EQ(doc->CountSelected(), int(expected.size()));
        EXPECT_EQ(doc->GetFirstSelectedEntity(), first);
        EXPECT_EQ(frame->counts, std::vector<int> { int(expected.size()) })
            << "the frame is told the count once";

        // What the screen shows, against what View > Regenerate All Views
        // then draws.
        const QImage shown = Shown();
        Command(kRegenerateAllViews);
        EXPECT_EQ(shown, Shown());
    }
}

INSTANTIATE_TEST_SUITE_P(Clicks, ClickSelect,
    ::testing::Values(ClickCase { "OneLine", { { QPoint(150, 120), false, { kFirst } } } },
        ClickCase { "AnotherLineTakesTheSelection",
            { { QPoint(150, 120), false, { kFirst } }, { QPoint(650, 480), false, { kSecond } },
                { QPoint(160, 120), false, { kFirst } } } },
        ClickCase { "TheSelectedLineAgain",
            { { QPoint(150, 120), false, { kFirst } }, { QPoint(190, 120), false, { kFirst } } } },
        ClickCase { "ShiftAddsAndReleases",
            { { QPoint(150, 120), false, { kFirst } },
                { QPoint(650, 480), true, { kSecond, kFirst } },
                { QPoint(140, 120), true, { kSecond } },
                { QPoint(160, 120), true, { kSecond, kFirst } },
                { QPoint(690, 480), true, { kFirst } } } },
        ClickCase { "BesideClearsTheSelection",
            { { QPoint(650, 480), false, { kSecond } },
                { QPoint(150, 120), true, { kSecond, kFirst } }, { QPoint(100, 400), false, {} },
                { QPoint(110, 420), false, {} } } },
        // A click on a lone line marks the point clicked. A Shift-click that
        // releases a line leaves the mark there, drawn with the selection that
        // is left; a click beside takes it away with that selection.
        ClickCase { "AMarkLeftByAReleaseGoesWithTheSelection",
            { { QPoint(150, 120), false, { kFirst } },
                { QPoint(735, 502), true, { kThird, kFirst } },
                { QPoint(150, 120), true, { kThird } }, { QPoint(100, 400), false, {} } } },
        ClickCase { "AMarkLeftOnTheCrossedLineGoesWithTheSelection",
            { { QPoint(650, 480), false, { kSecond } },
                { QPoint(735, 502), true, { kThird, kSecond } },
                { QPoint(660, 480), true, { kThird } }, { QPoint(160, 120), false, { kFirst } },
                { QPoint(100, 400), false, {} } } },
        ClickCase { "EscapeTakesAMarkLeftByAReleaseAway",
            { { QPoint(150, 120), false, { kFirst } },
                { QPoint(735, 502), true, { kThird, kFirst } },
                { QPoint(150, 120), true, { kThird } }, { kEscapeKey, false, {} } } },
        ClickCase { "ShiftAddsTwoReleasesThemAndClicksBeside",
            { { QPoint(150, 120), false, { kFirst } },
                { QPoint(650, 480), true, { kSecond, kFirst } },
                { QPoint(735, 502), true, { kThird, kFirst, kSecond } },
                { QPoint(150, 120), true, { kThird, kSecond } },
                { QPoint(660, 480), true, { kThird } }, { QPoint(100, 400), false, {} } } },
        ClickCase { "WhereTwoLinesMeetTheOneBelowTheSelectedComesNext",
            { { QPoint(720, 480), false, { kThird } }, { QPoint(721, 480), false, { kSecond } },
                { QPoint(722, 481), false, { kThird } } } }),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

} // namespace
