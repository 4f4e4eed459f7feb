// The typed-command box as a person uses it: a command name typed and
// confirmed runs that command, a point command's values set its point, and
// the box keeps the last twenty lines, newest first.
#include "dialog_app_fixture.h"

#include "../../support/comma_locale.h"

#include "geometry/command_names.h"
#include "ui/dialogs/command_box_dlg.h"

#include <QFile>

#include <cmath>
#include <ostream>

namespace {

// Types lines into the modal command box and checks the command that then runs, the points it
// receives and the history the box keeps. Most window tests go through TypeCommand, which answers
// the box and, where a command asks for more, the dialog that follows it. Refusals are seen in the
// recorded beeps and messages, and typed points in the document's input points and the
// application's pending point. The last tests leave the window out and call the history and name
// lookup functions directly.
[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kTypedCommand = 10159;
constexpr WORD kLine = 10025;
// What GetCurrentCommand returns while no drawing command is running.
constexpr WORD kIdle = 10000;
constexpr int kStandardBar = 4266;

// Turns the history into standard strings, which compare directly with the expected lists and
// print readably when a check fails.
std::vector<std::string> Strings(const std::vector<CString>& lines)
{
    std::vector<std::string> out;
    for (const CString& line : lines)
        out.emplace_back(line.GetString());
    return out;
}

class CommandBoxTest : public DialogAppTest {
protected:
    // Opens the box, types `line` over what it shows and confirms it;
    // `next`, when given, answers the dialog the command then shows.
    void TypeCommand(const char* line, std::function<void(CDialog&)> next = nullptr,
        int* nextSeen = nullptr)
    {
        int seen = 0;
        // The callback must be in place before the command is sent, because the box is modal and
        // holds up Command until it is closed.
        WhenDialogShows(
            [line, next, nextSeen](CDialog& box) {
                TypeInto(box, CCommandBoxDlg::IDC_COMMAND, line);
                PressEnter(box);
                // The second callback is set only after Enter, so that it meets the dialog the
                // command opens and not the box itself.
                if (next)
                    WhenDialogShows(next, nextSeen);
            },
            &seen);
        Command(kTypedCommand);
        // Runs events still queued when the box's command returns, so that the tests look at a
        // settled state.
        QApplication::processEvents();
        EXPECT_EQ(seen, 1) << "the box did not show";
    }
    // The frame's own list, oldest line first, and not a copy: a test that assigns to it sets what
    // the box will show.
    std::vector<CString>& History() { return *frame->GetCommandHistoryLines(); }
};

TEST_F(CommandBoxTest, ACommandNameRunsThatCommand)
{
    ASSERT_EQ(doc->GetCurrentCommand(), kIdle);
    TypeCommand("line");
    EXPECT_EQ(doc->GetCurrentCommand(), kLine);
    EXPECT_EQ(Strings(History()), (std::vector<std::string> { "line" }));
    // The frame must not stay in its modal state once the box has closed.
    EXPECT_FALSE(frame->IsModal());
}

// A command is typed by any of its names in ZTCMD.INI: the name on its
// tip, its symbol, or the macro name keystroke macros write.
struct TypedNameCase {
    const char* name;
    const char* line;
    WORD command;
};

void PrintTo(const TypedNameCase& c, std::ostream* os)
{
    *os << c.name;
}

class TypedNameTest : public CommandBoxTest,
                      public ::testing::WithParamInterface<TypedNameCase> { };

TEST_P(TypedNameTest, RunsItsCommand)
{
    ASSERT_EQ(doc->GetCurrentCommand(), kIdle);
    TypeCommand(GetParam().line);
    EXPECT_EQ(doc->GetCurrentCommand(), GetParam().command);
    // An unknown name beeps, so silence here means the name was recognised.
    EXPECT_TRUE(messages.beeps().empty());
}

// Different kinds of name may lead to one command: both \"rectangle\" and \"ID_RECTANGLE\" must
// give 10029. The small-letter case shows that symbols are matched without regard to case.
INSTANTIATE_TEST_SUITE_P(Names, TypedNameTest,
    ::testing::Values(TypedNameCase { "TipName", "rectangle", 10029 },
        TypedNameCase { "Symbol", "ID_RECTANGLE", 10029 },
        TypedNameCase { "SymbolInSmallLetters", "id_bezier_curve", 10028 },
        TypedNameCase { "MacroName", "SemiCircle", 10304 },
        TypedNameCase { "MacroNameOfASecondCommandOfOneName", "BezierCurve2", 10520 }),
    [](const ::testing::TestParamInfo<TypedNameCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(CommandBoxTest, AnUnknownNameBeepsAndRunsNothing)
{
    TypeCommand("NOSUCHCOMMAND");
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    EXPECT_FALSE(messages.beeps().empty());
    // The line is kept: it may be corrected from the list.
    EXPECT_EQ(History().size(), 1u);
}

TEST_F(CommandBoxTest, APointCommandLineSetsThePointWithoutItsDialog)
{
    doc->SetDrawingUnit(10.0);
    Command(kLine);
    // The click supplies the Line's first point, so the typed one has to arrive as the next point
    // of a command already running.
    Click(QPoint(200, 200));
    ASSERT_EQ(doc->GetInputPointCount(), 1);
    TypeCommand("pointxy 3, 4");
    // Only the box was shown.
    EXPECT_EQ(ShownModalDialog(), nullptr);
    // The Line took the point: it is its last one (a Line started again
    // from a typed line goes on from there).
    EXPECT_EQ(doc->GetCurrentCommand(), kLine);
    CPoint3D last;
    ASSERT_TRUE(doc->GetCommandLastPoint(&last));
    // With a drawing unit of 10, the typed 3 and 4 become 30 and 40 in the document's coordinates.
    EXPECT_NEAR(last.x, 30.0, 1e-9);
    EXPECT_NEAR(last.y, 40.0, 1e-9);
    // Nothing may stay pending once the Line has taken the point, or a later command could receive
    // it again.
    EXPECT_EQ(app->GetPendingTypedPoint(TypedPointKind::Absolute).pending, 0);
}

// The numbers of a typed line are read with a decimal point whatever the
// user's locale; under a decimal comma the comma still separates them.
struct TypedPointCase {
    const char* name;
    const char* line;
    // False means that the values do not read and the command's own dialog is expected; x and y
    // are then unused.
    bool taken;
    double x; // drawing units
    double y;
};
// Prints the typed line in quotes, so that its blanks and commas can be seen in a failure message.
void PrintTo(const TypedPointCase& c, std::ostream* os)
{
    *os << '"' << c.line << '"';
}

class TypedPointUnderACommaTest : public CommandBoxTest,
                                  public ::testing::WithParamInterface<TypedPointCase> { };

TEST_P(TypedPointUnderACommaTest, ThePointIsTheNumbersTyped)
{
    const TypedPointCase& c = GetParam();
    // Held in a named local so that the decimal comma is in force while the line is typed and
    // read.
    const test_support::CommaLocale comma;
    ASSERT_TRUE(comma.IsSet()) << "no de_DE.UTF-8: run tools/install-deps";
    doc->SetDrawingUnit(10.0);
    Command(kLine);
    // A line whose values do not read leaves the point to the command's
    // own dialog, which the user cancels.
    int asked = 0;
    if (c.taken)
        TypeCommand(c.line);
    else
        TypeCommand(c.line, [](CDialog& point) { PressEscape(point); }, &asked);

    // The typed point is the Line's first point.
    EXPECT_EQ(doc->GetCurrentCommand(), kLine);
    EXPECT_TRUE(messages.beeps().empty());
    if (c.taken) {
        ASSERT_EQ(doc->GetInputPointCount(), 1);
        CPoint3D last;
        ASSERT_TRUE(doc->GetCommandLastPoint(&last));
        EXPECT_NEAR(last.x, c.x * 10.0, 1e-9);
        EXPECT_NEAR(last.y, c.y * 10.0, 1e-9);
    } else {
        // The dialog must have come up exactly once, and cancelling it must leave the Line running
        // without a point.
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(doc->GetInputPointCount(), 0);
    }
    // Holds for both outcomes: a point taken is used up, and a refused line leaves none behind.
    EXPECT_EQ(app->GetPendingTypedPoint(TypedPointKind::Absolute).pending, 0);
}

// \"10,20\" is the telling case: read with a decimal comma it would be the single number 10.2, but
// it must give 10 and 20, which the test scales to 100 and 200. \"[2*3], 1+1\" shows that each
// value may be an expression, here 6 and 2.
INSTANTIATE_TEST_SUITE_P(Lines, TypedPointUnderACommaTest,
    ::testing::Values(TypedPointCase { "CommaBetween", "POINTXY 10,20", true, 10, 20 },
        TypedPointCase { "CommaAndBlank", "POINTXY 10, 20", true, 10, 20 },
        TypedPointCase { "DecimalPoints", "POINTXY 1.5,2.25", true, 1.5, 2.25 },
        TypedPointCase { "SignAndExponent", "POINTXY -1.5, 2e1", true, -1.5, 20 },
        TypedPointCase { "Arithmetic", "POINTXY [2*3], 1+1", true, 6, 2 },
        // Blanks do not separate the values (not -1.5 and 20).
        TypedPointCase { "BlankBetween", "POINTXY -1.5 2e1", false, 0, 0 },
        // The third value says whether the cursor only moves: 0 or 1.
        TypedPointCase { "ThirdValueOutOfRange", "POINTXY 10,20,30", false, 0, 0 }),
    [](const ::testing::TestParamInfo<TypedPointCase>& info) {
        return std::string(info.param.name);
    });

// The Arc typed with its direction and angle: two clicks draw an arc of 90
// degrees around the first, the picture of that arc drawn straight into the
// drawing.
TEST_F(CommandBoxTest, ATypedArcTakesItsAngleAndTwoClicksDrawIt)
{
    // The two clicks give the centre and the start; the end has to come from the typed 90 alone.
    constexpr WORD kArc = 10068;
    TypeCommand("ARC 1,90");
    ASSERT_EQ(doc->GetCurrentCommand(), kArc);
    Click(QPoint(200, 200));
    Click(QPoint(260, 200));
    std::vector<int> made;
    for (int id : doc->GetRootGroup()->GetMemberIDs())
        if (CEntity* e = doc->GetEntity(id); e && !e->IsErased())
            made.push_back(id);
    // Erased members were skipped above, so this counts just what the command left visible in the
    // drawing.
    ASSERT_EQ(made.size(), 1u);
    CEntity* arc = doc->GetEntity(made[0]);
    ASSERT_EQ(arc->GetTypeCode(), 16);
    ASSERT_GE(arc->GetPointCount(), 3);
    CPoint3D p[3];
    arc->GetPoints(p, 3, 0);
    // The arc's points are stored as centre, start and end, and the array built further down keeps
    // the same order.
    const CPoint3D center = p[0];
    const CPoint3D start = p[1];
    const double r = std::hypot(start.x - center.x, start.y - center.y);
    ASSERT_GT(r, 0.0);
    // The end must lie on the circle through the start. The tolerance grows with the radius, so
    // the check does not depend on the drawing's scale.
    EXPECT_NEAR(std::hypot(p[2].x - center.x, p[2].y - center.y), r, 1e-6 * r);
    // The end is the start turned a quarter about the centre (the Arc's own
    // span is 30 degrees).
    const double turned = std::atan2(p[2].y - p[0].y, p[2].x - p[0].x)
        - std::atan2(p[1].y - p[0].y, p[1].x - p[0].x);
    // The difference of two atan2 angles can be off by a full turn: from 170 to -100 degrees it is
    // -270, which remainder folds to 90. The absolute value accepts either direction.
    EXPECT_NEAR(std::fabs(std::remainder(turned, 2 * M_PI)), M_PI / 2, 1e-6);
    // Taken before the arc is erased, as the picture to compare with.
    const QImage drawn = Shown();

    // Erased so that the second picture holds only the arc built by hand; otherwise the typed one
    // would still show beneath it and hide a difference.
    arc->SetErased(TRUE);
    // The sign of the turn found above. A quarter turn takes an offset (dx, dy) to (-dy, dx) for 1
    // and to (dy, -dx) for -1, so (60, 0) becomes (0, 60) or (0, -60).
    const double side = std::remainder(turned, 2 * M_PI) > 0 ? 1.0 : -1.0;
    CPoint3D expected[3] = { center, start,
        CPoint3D(center.x - side * (start.y - center.y), center.y + side * (start.x - center.x),
            0) };
    ASSERT_NE(NewEntity(16, expected, 3), 0);
    EXPECT_EQ(Shown(), drawn);
}

TEST_F(CommandBoxTest, APolarPointWithoutItsDistanceIsLeftToItsDialog)
{
    Command(kLine);
    int asked = 0;
    // The value before the comma is empty. The 45 alone makes no point, so the dialog must ask,
    // and Escape leaves the Line with nothing added.
    TypeCommand("POINTPOLAR ,45", [](CDialog& point) { PressEscape(point); }, &asked);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(doc->GetCurrentCommand(), kLine);
    EXPECT_TRUE(CommandPoints().empty());
    // An incomplete value is no unknown command: it leads to the dialog without a beep.
    EXPECT_TRUE(messages.beeps().empty());
    EXPECT_EQ(app->GetPendingTypedPoint(TypedPointKind::Polar).pending, 0);
}

TEST_F(CommandBoxTest, TheBoxListsTheHistoryNewestFirstAndEnterRepeatsTheNewest)
{
    // Stored oldest first, so the box has to list it in reverse.
    History() = { "CIRCLE", "ARC", "LINE" };
    std::vector<std::string> listed;
    std::string shown, selected;
    int seen = 0;
    WhenDialogShows(
        [&](CDialog& box) {
            auto* control
                = dynamic_cast<CDialogControl*>(box.GetDlgItem(CCommandBoxDlg::IDC_COMMAND));
            ASSERT_NE(control, nullptr);
            auto* combo = qobject_cast<QComboBox*>(control->GetControlWidget());
            ASSERT_NE(combo, nullptr);
            for (int i = 0; i < combo->count(); ++i)
                listed.push_back(combo->itemText(i).toStdString());
            shown = combo->currentText().toStdString();
            // The whole line must be selected, so that typing replaces it and Enter alone repeats
            // it.
            selected = combo->lineEdit()->selectedText().toStdString();
            PressEnter(box);
        },
        &seen);
    Command(kTypedCommand);
    QApplication::processEvents();
    ASSERT_EQ(seen, 1);

    EXPECT_EQ(listed, (std::vector<std::string> { "LINE", "ARC", "CIRCLE" }));
    EXPECT_EQ(shown, "LINE");
    EXPECT_EQ(selected, "LINE");
    EXPECT_EQ(doc->GetCurrentCommand(), kLine);
    // Repeating the newest line adds no second copy and leaves the order as it was.
    EXPECT_EQ(Strings(History()), (std::vector<std::string> { "CIRCLE", "ARC", "LINE" }));
}

TEST_F(CommandBoxTest, AnEmptyLineIsCancel)
{
    // The box opens showing this line, so the test must clear it: an Enter on the line as shown
    // would run LINE.
    History() = { "LINE" };
    TypeCommand("");
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    EXPECT_EQ(Strings(History()), (std::vector<std::string> { "LINE" }));
    EXPECT_TRUE(messages.beeps().empty());
}

TEST_F(CommandBoxTest, ALineLongerThan256CharactersIsRefusedAndTheBoxStaysOpen)
{
    bool stayedOpen = false;
    int seen = 0;
    WhenDialogShows(
        [&](CDialog& box) {
            // One character over the limit of 256.
            TypeInto(box, CCommandBoxDlg::IDC_COMMAND, std::string(257, 'X').c_str());
            PressEnter(box);
            // Checked right after Enter, while the callback still runs: the same box must still be
            // the modal dialog.
            stayedOpen = ShownModalDialog() == &box;
            // A valid line follows in the same box, both to show that it still works and to close
            // it, since the command below cannot return before that.
            TypeInto(box, CCommandBoxDlg::IDC_COMMAND, "LINE");
            PressEnter(box);
        },
        &seen);
    Command(kTypedCommand);
    QApplication::processEvents();

    ASSERT_EQ(seen, 1);
    EXPECT_TRUE(stayedOpen);
    // Exactly one message: the long line is reported once and the good line not at all. The
    // history check below shows that the refused line was not kept.
    EXPECT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(doc->GetCurrentCommand(), kLine);
    EXPECT_EQ(Strings(History()), (std::vector<std::string> { "LINE" }));
}

TEST_F(CommandBoxTest, TheBoxLiesOverTheTopOfTheFramesClientArea)
{
    CRect placed;
    int seen = 0;
    WhenDialogShows(
        [&](CDialog& box) {
            box.GetWindowRect(&placed);
            PressEscape(box);
        },
        &seen);
    Command(kTypedCommand);
    ASSERT_EQ(seen, 1);
    CRect client;
    frame->GetClientRect(&client);
    // The box's rectangle is in screen coordinates, so the client area is converted before the two
    // are compared.
    frame->ClientToScreen(&client);
    EXPECT_EQ(placed.left, client.left);
    EXPECT_EQ(placed.top, client.top);
    EXPECT_EQ(placed.Width(), client.Width());
    // As tall as the Standard bar it covers.
    CWnd* standardBar = frame->GetDlgItem(kStandardBar);
    ASSERT_NE(standardBar, nullptr);
    // The expected height is measured on the bar itself, which has to be on screen for the
    // comparison to mean anything.
    ASSERT_TRUE(standardBar->IsWindowVisible());
    CRect bar;
    standardBar->GetClientRect(&bar);
    EXPECT_EQ(placed.Height(), bar.Height());
}

// The history on its own.
struct HistoryCase {
    const char* name;
    // Oldest first, as the history is stored; `after` uses the same order.
    std::vector<std::string> before;
    const char* line;
    std::vector<std::string> after;
};
void PrintTo(const HistoryCase& c, std::ostream* os)
{
    *os << c.name;
}

// Both ends are included, so Numbered(1, 20) is a full history of twenty lines.
std::vector<std::string> Numbered(int from, int to)
{
    std::vector<std::string> lines;
    for (int i = from; i <= to; ++i)
        lines.push_back("LINE" + std::to_string(i));
    return lines;
}

// Works on its own copy and returns it with `line` as the newest entry.
std::vector<std::string> Plus(std::vector<std::string> lines, const char* line)
{
    lines.emplace_back(line);
    return lines;
}

class CommandHistoryTest : public ::testing::TestWithParam<HistoryCase> { };

TEST_P(CommandHistoryTest, EnteringALine)
{
    std::vector<CString> history;
    for (const std::string& line : GetParam().before)
        history.emplace_back(line.c_str());
    // Changes the given list in place and needs no open box, so the rules of the history can be
    // tried without the application.
    CCommandBoxDlg::EnterLine(history, GetParam().line);
    EXPECT_EQ(Strings(history), GetParam().after);
}

// At twenty lines, LINE21 pushes out LINE1 and leaves LINE2 to LINE21. Typing \"line1\" instead
// matches the held LINE1 whatever its case: that entry goes and the new spelling is added at the
// end, so the count stays at twenty and LINE2 is not lost.
INSTANTIATE_TEST_SUITE_P(Lines, CommandHistoryTest,
    ::testing::Values(HistoryCase { "FirstLine", {}, "LINE", { "LINE" } },
        HistoryCase { "NewLineIsAppended", { "ARC" }, "LINE", { "ARC", "LINE" } },
        HistoryCase { "SameLineInOtherCaseMovesToNewestAsTyped", { "LINE", "ARC", "CIRCLE" },
            "line", { "ARC", "CIRCLE", "line" } },
        HistoryCase { "TwentyFirstLineDropsTheOldest", Numbered(1, 20), "LINE21", Numbered(2, 21) },
        HistoryCase { "AHeldLineWithTwentyHeldDropsNothing", Numbered(1, 20), "line1",
            Plus(Numbered(2, 20), "line1") }),
    [](const ::testing::TestParamInfo<HistoryCase>& info) { return std::string(info.param.name); });

// The names of ZTCMD.INI.
class CommandNamesTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a folder to write to.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    std::string Write(const char* text)
    {
        const QString path = dir.filePath("ZTCMD.INI");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        // Closed before the path is returned, so that the lookup reads the complete text.
        file.close();
        return path.toStdString();
    }
    QTemporaryDir dir;
};

TEST_F(CommandNamesTest, NamesResolveThroughBothSectionsAndSymbols)
{
    // A name may have its number directly, as LINE does, or lead to a symbol first: CIRC gives
    // ID_DRAW_CIRCLE, which gives 10030. BROKEN has a value that is no number.
    const std::string file = Write("[Tessaly Command Name]\n"
                                   "CIRC=ID_DRAW_CIRCLE\n"
                                   "UNDOIT=ID_EDIT_UNDO\n"
                                   "[Tessaly Command ID]\n"
                                   "LINE=10025\n"
                                   "ID_DRAW_CIRCLE=10030\n"
                                   "ID_EDIT_UNDO=57643\n"
                                   "BROKEN=abc\n");
    EXPECT_EQ(LookupCommandId("line", 0, file.c_str()), 10025);
    EXPECT_EQ(LookupCommandId("Circ", 0, file.c_str()), 10030);
    // The framework's Undo is the program's own, unless asked for raw.
    EXPECT_EQ(LookupCommandId("UNDOIT", 0, file.c_str()), 10007);
    // The second argument 1 asks for the number as the file has it; with 0 the same name gives
    // 10007.
    EXPECT_EQ(LookupCommandId("UNDOIT", 1, file.c_str()), 57643);
    // 0 is the answer for every failure: a value that does not read, a name not listed and, below,
    // a file that does not exist.
    EXPECT_EQ(LookupCommandId("BROKEN", 0, file.c_str()), 0);
    EXPECT_EQ(LookupCommandId("NOTLISTED", 0, file.c_str()), 0);
    EXPECT_EQ(LookupCommandId("LINE", 0, dir.filePath("MISSING.INI").toUtf8().constData()), 0);
}

TEST(ShippedCommandNames, TheDrawingCommandsAndThePointCommandsAreNamed)
{
    // Reads the command file from the source tree, not a sample, so a name removed or renumbered
    // there fails here, with the name in the message.
    const std::string file = std::string(TESSALY_SOURCE_DIR) + "/resources/ZTCMD.INI";
    for (auto [name, id] : std::vector<std::pair<const char*, WORD>> { { "LINE", 10025 },
             { "CIRCLE", 10030 }, { "ARC", 10068 }, { "RECTANGLE", 10029 }, { "POINTXY", 10128 },
             { "POINTRELATIVE", 10129 }, { "POINTPOLAR", 10130 }, { "CUSTOMANGLE", 10093 },
             { "CUSTOMDISTANCE", 10099 } })
        EXPECT_EQ(LookupCommandId(name, 0, file.c_str()), id) << name;
}

} // namespace
