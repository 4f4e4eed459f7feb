// The tutorial recorder and the demonstration player in a real drawing
// window: a recording of the user's input written to tutor.rec and played
// back into the window, record files that are refused, and a training card's
// section of the demonstration script played through the menus.
#include "app/tutor_player.h"

#include "../support/drawing_window.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using test_support::DrawingWindowTest;
using test_support::LetTheLoopRun;

constexpr WORD kLine = 10025;
constexpr WORD kOrthoLine = 10211;

class TutorWindowTest : public DrawingWindowTest {
protected:
    // The record file lives in the user's data folder: here, the test's own.
    void PrepareApplication() override
    {
        previousDataHome = qgetenv("XDG_DATA_HOME");
        // qgetenv gives an empty array for an unset variable and for an empty one alike, so this
        // flag is kept beside the value; TearDown uses it to choose between putting the value back
        // and unsetting the variable.
        hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", (dir.path() + "/data").toUtf8());
        // The program's folder, where the demonstration script lies.
        app->SetConfigurationPaths(dir.path());
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the application may not
        // exist. A test may also end while its playback still runs, so the player is stopped
        // before the base class takes the window down.
        if (app)
            app->GetTutorPlayer().StopTutorPlayback();
        // The variable is restored after the base class has finished, so whatever is written while
        // closing still goes to the test's own folder.
        DrawingWindowTest::TearDown();
        if (hadDataHome)
            qputenv("XDG_DATA_HOME", previousDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
    }

    CTutorPlayer& Player() { return app->GetTutorPlayer(); }
    // Must match the value given to XDG_DATA_HOME in PrepareApplication: the player adds
    // "tessaly/tutor.rec" to that folder.
    QString RecordPath() const { return dir.path() + "/data/tessaly/tutor.rec"; }

    // Lets the loop run until the playback has ended (a minute at most).
    void WaitForPlaybackEnd()
    {
        // Running into the limit is not reported here. The caller notices it by checking IsPlaying
        // or the result of the playback.
        QDeadlineTimer limit(60000);
        while (Player().IsPlaying() && !limit.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        // One more run of the loop, for whatever the last events left queued.
        LetTheLoopRun();
    }

    void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        // An ASSERT returns from this helper alone: after a failed write the test goes on, already
        // marked as failed.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    std::vector<CString> Messages() const
    {
        std::vector<CString> texts;
        // Text and caption are joined by a bar, so one string checks both: "Demo is complete!"
        // under the caption "Bye" becomes "Demo is complete!|Bye".
        for (const auto& request : messages.requests())
            texts.push_back(request.text + "|" + request.caption);
        return texts;
    }

    QByteArray previousDataHome;
    bool hadDataHome = false;
};

std::vector<CPoint3D> PointsOf(const CEntity& entity)
{
    // A negative count is raised to 0 first; converted straight to size_t, -1 would ask for an
    // enormous vector.
    std::vector<CPoint3D> points(std::size_t(std::max<short>(entity.GetPointCount(), 0)));
    entity.GetPoints(points.data(), int(points.size()), 0);
    return points;
}

// One record of the file as python's struct reads it.
struct ParsedRecord {
    // The fifth number of a record, w in the script below, is unpacked but not passed on.
    unsigned message = 0;
    unsigned paramL = 0;
    unsigned paramH = 0;
    unsigned time = 0;
};

// The file read by python3 with struct: the signature's first six bytes in
// hex, the count, the start time and every record, one a line.
bool ParseWithPython(const QString& path, std::string& signature, unsigned& count, unsigned& start,
    std::vector<ParsedRecord>& records)
{
    // "<" means little-endian without padding, so the header is 8 + 4 + 4 = 16 bytes and a record
    // 5 * 4 = 20. A count larger than the file makes unpack_from raise, and python then ends with
    // a non-zero exit code.
    const char* script = R"(import struct, sys
data = open(sys.argv[1], 'rb').read()
sig, count, start = struct.unpack_from('<8sII', data, 0)
print(sig[:6].hex(), count, start, (len(data) - 16) // 20)
for i in range(count):
    m, l, h, t, w = struct.unpack_from('<IIIII', data, 16 + 20 * i)
    print(m, l, h, t)
)";
    QProcess python;
    python.start("python3", { "-c", script, path });
    // Also false when python3 could not be started, so a machine without it fails the tests that
    // read the file back.
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return false;
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split('\n');
    // value(0) and the size test below cover empty output: it splits into a single empty field,
    // not four.
    const QStringList head = lines.value(0).split(' ');
    if (head.size() != 4)
        return false;
    signature = head[0].toStdString();
    count = head[1].toUInt();
    start = head[2].toUInt();
    // Holds the header's count against the file size: 76 bytes give (76 - 16) // 20 = 3 records.
    if (head[3].toUInt() != count)
        return false;
    // The output ends in a newline, so the split leaves an empty last line; it has one field and
    // is passed over.
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(' ');
        if (f.size() == 4)
            records.push_back({ f[0].toUInt(), f[1].toUInt(), f[2].toUInt(), f[3].toUInt() });
    }
    // Records are appended, so the caller must hand in an empty vector for this comparison to
    // hold.
    return records.size() == count;
}

TEST_F(TutorWindowTest, ARecordingOfALineIsWrittenToTheDataFolderAndPlaysTheLineAgain)
{
    Move(QPoint(190, 190));
    Move(QPoint(200, 200));
    // The command is chosen before the recording starts and is therefore not part of the file. The
    // playback below has to choose it again before the recorded clicks can draw a line.
    Command(kLine);
    const QPoint a(200, 200);
    const QPoint b(320, 260);
    ASSERT_EQ(Player().StartTutorRecording(), 1);
    EXPECT_TRUE(Player().IsRecording());
    Click(a);
    Click(b);
    Key(Qt::Key_Return);
    Player().StopTutorRecording();
    EXPECT_FALSE(Player().IsRecording());
    ASSERT_EQ(Entities().size(), 1u);
    const std::vector<CPoint3D> drawn = PointsOf(*Entities()[0]);

    // The file, as an outside reader sees it.
    std::string signature;
    unsigned count = 0;
    unsigned start = 0;
    std::vector<ParsedRecord> records;
    ASSERT_TRUE(ParseWithPython(RecordPath(), signature, count, start, records));
    EXPECT_EQ(signature, "5475746f7200"); // "Tutor" and a NUL
    ASSERT_GT(count, 0u);
    EXPECT_EQ(start, records[0].time);
    // The clicks at their screen points, the Enter key down and up.
    std::vector<std::pair<unsigned, QPoint>> presses;
    int downs = 0;
    int ups = 0;
    int enters = 0;
    for (const ParsedRecord& r : records) {
        // Mouse records carry screen coordinates, x in paramL and y in paramH, which is why they
        // are compared with mapToGlobal of the widget points further down.
        if (r.message == WM_LBUTTONDOWN)
            presses.push_back({ r.message, QPoint(int(r.paramL), int(r.paramH)) });
        downs += r.message == WM_LBUTTONDOWN;
        ups += r.message == WM_LBUTTONUP;
        // For a key the low byte of paramL is the virtual key and the next byte the scan code, so
        // the scan code is masked off before comparing.
        if ((r.message == WM_KEYDOWN || r.message == WM_KEYUP) && (r.paramL & 0xFF) == VK_RETURN)
            ++enters;
    }
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(ups, 2);
    EXPECT_EQ(enters, 2);
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0].second, widget->mapToGlobal(a));
    EXPECT_EQ(presses[1].second, widget->mapToGlobal(b));

    // Played back into the window, the same input draws the line again.
    Command(kLine);
    ASSERT_EQ(Player().StartTutorPlayback(), 1);
    // Each record of the file became one queued event; nothing was dropped or added on loading.
    EXPECT_EQ(Player().GetEvents().size(), count);
    WaitForPlaybackEnd();
    EXPECT_FALSE(Player().IsPlaying());
    ASSERT_EQ(Entities().size(), 2u);
    const std::vector<CPoint3D> again = PointsOf(*Entities()[1]);
    ASSERT_EQ(again.size(), drawn.size());
    // Two empty point lists would have equal sizes and pass the loop below without a single
    // comparison.
    ASSERT_FALSE(drawn.empty());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_DOUBLE_EQ(again[i].x, drawn[i].x);
        EXPECT_DOUBLE_EQ(again[i].y, drawn[i].y);
    }
    EXPECT_EQ(Messages(), std::vector<CString> { "Demo is complete!|Bye" });
}

// --- Record files that are refused ---------------------------------------------------

struct RefusedFile {
    const char* name;
    QByteArray bytes; // empty: no file at all
    const char* message;
};

// GoogleTest finds this overload through the type's namespace and prints the case name instead of
// the raw bytes of the structure.
void PrintTo(const RefusedFile& file, std::ostream* out)
{
    *out << file.name;
}

// Builds the 16-byte file header: signature in bytes 0 to 7, count in 8 to 11, start time left
// zero in 12 to 15.
QByteArray Header(const char* signature, std::uint32_t count)
{
    QByteArray bytes(16, '\0');
    // The terminating NUL is copied as well, at most eight bytes in total: "Tutor" gives six bytes
    // and two zeros.
    std::memcpy(bytes.data(), signature, std::min<std::size_t>(std::strlen(signature) + 1, 8));
    // The count goes in low byte first whatever the machine's byte order: 1000 (0x3E8) becomes E8
    // 03 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[8 + i] = char((count >> (8 * i)) & 0xFF);
    return bytes;
}

class RefusedRecordFile : public TutorWindowTest,
                          public ::testing::WithParamInterface<RefusedFile> { };

TEST_P(RefusedRecordFile, ShowsItsMessageAndPlaysNothing)
{
    const RefusedFile& file = GetParam();
    // No recording has made the folder here. Making it in every case means that "Missing" lacks
    // the file alone, not its folder.
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/data/tessaly"));
    if (!file.bytes.isEmpty())
        WriteFile(RecordPath(), file.bytes);
    EXPECT_EQ(Player().StartTutorPlayback(), 0);
    EXPECT_FALSE(Player().IsPlaying());
    EXPECT_EQ(Messages(), std::vector<CString> { CString(file.message) + "|Error" });
    // Any input queued by mistake gets its chance to reach the window before the drawing is
    // checked for entities.
    LetTheLoopRun();
    EXPECT_TRUE(Entities().empty());
}

// Each file is wrong in one respect. Fifteen bytes is one short of a header, and the wrong
// signature comes with a full 20-byte record so that its size is in order. A count of 1000 would
// need 20000 bytes where 20 follow. 0xFFFFFFFF reads as -1 in a signed 32-bit number, and 20 times
// that is -20, which would seem to fit into the 40 bytes present; it must be refused all the same.
INSTANTIATE_TEST_SUITE_P(TutorWindowTest, RefusedRecordFile,
    ::testing::Values(RefusedFile { "Missing", QByteArray(), "Could not open file." },
        RefusedFile { "FifteenBytes", Header("Tutor", 1).left(15), "Invalid record file." },
        RefusedFile { "CountZero", Header("Tutor", 0), "Nothing to play back." },
        RefusedFile {
            "WrongSignature", Header("Tuter", 1) + QByteArray(20, '\0'), "Invalid signature." },
        // More records counted than the file holds.
        RefusedFile { "CountBeyondSize", Header("Tutor", 1000) + QByteArray(20, '\0'),
            "Invalid record file." },
        RefusedFile { "CountOfFourBillion", Header("Tutor", 0xFFFFFFFFu) + QByteArray(40, '\0'),
            "Invalid record file." }),
    [](const ::testing::TestParamInfo<RefusedFile>& info) { return std::string(info.param.name); });

// --- Training cards ----------------------------------------------------------------------

TEST_F(TutorWindowTest, ATrainingCardPlaysItsSectionsMenuPathAndTheItemStarts)
{
    // In menu=3,1 the first number is the zero-based place on the menu bar, here Draw, and the
    // second the number of Down presses before Enter. The section with id=0 is there to be left
    // out.
    WriteFile(dir.path() + "/Tessdemo.ini",
        "; where the commands are\n[Ortho Line]\nid=10211\nmenu=3,1\n[Unused]\nid=0\nmenu=1\n");
    // The low word of the last argument is the command id, by which the player finds the section;
    // the section's name plays no part in the lookup here.
    frame->SendMessage(WM_TCARD, HELP_TCARD_DATA, 0x10000 + kOrthoLine);
    ASSERT_TRUE(Player().IsPlaying());
    EXPECT_EQ(Player().GetSections().count("Unused"), 0u);

    // A glide of five moves to the Draw menu's title, Alt+D, a pause, one
    // Down press and Enter, each after its delay.
    QMenuBar* bar = frame->GetMainWindow()->menuBar();
    // value(3) gives null when the bar has fewer menus. The title is checked as well, so a
    // rearranged menu bar fails here and not in the event comparison.
    QAction* draw = bar->actions().value(3);
    ASSERT_TRUE(draw);
    ASSERT_EQ(draw->text(), "&Draw");
    const QPoint title = bar->mapToGlobal(bar->actionGeometry(draw).center());
    const std::vector<TutorEvent>& events = Player().GetEvents();
    // An event holds its window in 32 bits, so the handle is cut to its low half in the same way
    // before comparing.
    const std::uint32_t window
        = std::uint32_t(reinterpret_cast<std::uintptr_t>(frame->GetSafeHwnd()));
    std::vector<TutorEvent> expected;
    // The moves are due at 800, 1600, 2400, 3200 and 4000. Their positions stay 0 here, except for
    // the last, which must land on the title.
    for (std::uint32_t i = 1; i <= 5; ++i)
        expected.push_back({ WM_MOUSEMOVE, 0, 0, 800 * i, window });
    expected.back().paramL = std::uint32_t(title.x());
    expected.back().paramH = std::uint32_t(title.y());
    // 0x3812 is scan code 0x38 with the virtual key 0x12 for Alt; adding 'D' to 0x2000 gives scan
    // code 0x20 with key 0x44. Both come 1000 after the last move.
    expected.push_back({ WM_SYSKEYDOWN, 0x3812, 1, 5000, window });
    expected.push_back({ WM_SYSKEYDOWN, 0x2000 + 'D', 1, 5000, window });
    // A pause is an event with message 0: it takes up time and sends nothing.
    expected.push_back({ 0, 0, 0, 6000, window });
    expected.push_back({ WM_KEYDOWN, 0x5028, 0x8001, 7000, window });
    expected.push_back({ WM_KEYUP, 0x5028, 0x8001, 7000, window });
    expected.push_back({ WM_KEYDOWN, 0x1C0D, 1, 8000, window });
    expected.push_back({ WM_KEYUP, 0x1C0D, 1, 8000, window });
    ASSERT_EQ(events.size(), expected.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].message, expected[i].message);
        EXPECT_EQ(events[i].time, expected[i].time);
        EXPECT_EQ(events[i].window, expected[i].window);
        // Of the five moves only the last, index 4, has a fixed position; where the others pass
        // depends on where the glide began.
        if (events[i].message != WM_MOUSEMOVE || i == 4) {
            EXPECT_EQ(events[i].paramL, expected[i].paramL);
            EXPECT_EQ(events[i].paramH, expected[i].paramH);
        }
    }

    WaitForPlaybackEnd();
    EXPECT_FALSE(Player().IsPlaying());
    EXPECT_EQ(doc->GetCurrentCommand(), kOrthoLine);
    // The end of a card's demonstration shows no message of its own.
    EXPECT_TRUE(messages.requests().empty());
}

TEST_F(TutorWindowTest, AMenuPathBeyondItsBoundsPlaysNothing)
{
    // A path out of bounds is refused as a whole, not cut down to the largest count allowed. The
    // 255 presses used further down are still accepted.
    WriteFile(dir.path() + "/Tessdemo.ini", "[Far]\nid=10211\nmenu=3,100000\n");
    frame->SendMessage(WM_TCARD, HELP_TCARD_DATA, 0x10000 + kOrthoLine);
    EXPECT_FALSE(Player().IsPlaying());
    EXPECT_TRUE(Player().GetEvents().empty());
    EXPECT_EQ(doc->GetCurrentCommand(), 10000);
}

TEST_F(TutorWindowTest, ASectionOnAVisibleBarClicksItsButton)
{
    constexpr UINT kStandardBar = 4266;
    constexpr UINT kNew = 57600;
    CToolBar& bar = frame->GetStandardBar();
    // Ties the number in the script's tool= line to the bar whose button is measured below.
    ASSERT_EQ(frame->GetControlBar(kStandardBar), &bar);
    ASSERT_TRUE(bar.IsWindowVisible());
    WriteFile(dir.path() + "/Tessdemo.ini", "[New]\nid=57600\ntool=4266\nmenu=0\n");
    frame->SendMessage(WM_TCARD, HELP_TCARD_DATA, 0x10000 + kNew);
    ASSERT_TRUE(Player().IsPlaying());

    // A pause, a glide to the button's middle and a click there.
    CRect button;
    ASSERT_TRUE(bar.GetItemRect(bar.CommandToIndex(kNew), &button));
    bar.ClientToScreen(&button);
    // QRect::center counts the last pixel as inside: left 10 and width 24 give 21, not 22. The
    // player's click has to land on exactly this pixel.
    const QPoint middle = QRect(button.left, button.top, button.Width(), button.Height()).center();
    const std::vector<TutorEvent>& events = Player().GetEvents();
    // One pause, five moves, button down and button up.
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events[0].message, 0u);
    EXPECT_EQ(events[0].time, 1000u);
    for (std::size_t i = 1; i <= 5; ++i) {
        EXPECT_EQ(events[i].message, WM_MOUSEMOVE);
        EXPECT_EQ(events[i].time, 1000u + 800u * i);
    }
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> click
        = { { WM_LBUTTONDOWN, 5500u }, { WM_LBUTTONUP, 6000u } };
    // Event 5 is the last move, 6 the press and 7 the release; the three share one position. The
    // click table starts at event 6, hence i - 6.
    for (std::size_t i = 5; i < 8; ++i) {
        EXPECT_EQ(events[i].paramL, std::uint32_t(middle.x()));
        EXPECT_EQ(events[i].paramH, std::uint32_t(middle.y()));
        if (i > 5) {
            EXPECT_EQ(events[i].message, click[i - 6].first);
            EXPECT_EQ(events[i].time, click[i - 6].second);
        }
    }

    WaitForPlaybackEnd();
    // The button made a new drawing.
    EXPECT_NE(app->GetCurrentDocument(), doc);
}

TEST_F(TutorWindowTest, ASectionWhoseBarIsHiddenTakesItsMenuPath)
{
    constexpr UINT kCommandBar = 4250;
    // The command is a toggle, so it is sent just when the bar shows; sent to a hidden bar it
    // would bring it back.
    constexpr WORD kToggleCommandBar = 10526;
    ASSERT_TRUE(frame->GetControlBar(kCommandBar));
    // The Command bar put away from the View menu.
    if (frame->GetControlBar(kCommandBar)->IsWindowVisible())
        Command(kToggleCommandBar);
    LetTheLoopRun();
    ASSERT_FALSE(frame->GetControlBar(kCommandBar)->IsWindowVisible());
    WriteFile(dir.path() + "/Tessdemo.ini", "[OrthoLine]\nid=10211\ntool=4250\nmenu=3,1\n");
    frame->SendMessage(WM_TCARD, HELP_TCARD_DATA, 0x10000 + kOrthoLine);
    ASSERT_TRUE(Player().IsPlaying());
    const std::vector<TutorEvent>& events = Player().GetEvents();
    // Twelve events are the menu path: five moves, two for Alt+D, a pause, two for Down and two
    // for Enter. A button click would have given eight.
    ASSERT_EQ(events.size(), 12u);
    EXPECT_EQ(events[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(events[5].message, WM_SYSKEYDOWN);
    EXPECT_EQ(events[11].paramL, 0x1C0Du);
}

TEST_F(TutorWindowTest, ADemonstrationCommandFilePlaysTheSectionsItNames)
{
    WriteFile(dir.path() + "/Tessdemo.ini",
        "[OrthoLine]\nid=10211\nmenu=3,1\n[New]\nid=57600\ntool=4266\n");
    const QString commands = dir.path() + "/demo.txt";
    // The first and last lines add no events. The comma after ActivateCmd separates the name just
    // as the blank does in the next test.
    WriteFile(commands, "SetPoint a 10 20\nActivateCmd,OrthoLine\nnothing here\n");
    ASSERT_EQ(Player().PlayDemoCommandFile(commands.toUtf8().constData()), 1);
    EXPECT_EQ(Player().GetEvents().size(), 12u);
    WaitForPlaybackEnd();
    EXPECT_EQ(doc->GetCurrentCommand(), kOrthoLine);
    // A file's demonstration ends as a record file's does.
    EXPECT_EQ(Messages(), std::vector<CString> { "Demo is complete!|Bye" });
}

TEST_F(TutorWindowTest, ALongDemonstrationCommandFileStopsAddingSectionsAtItsBound)
{
    // 520 events a line: 200 lines would give more than a hundred thousand.
    WriteFile(dir.path() + "/Tessdemo.ini", "[Far]\nid=10211\nmenu=3,255\n");
    const QString commands = dir.path() + "/demo.txt";
    WriteFile(commands, QByteArray("ActivateCmd Far\n").repeated(200));
    ASSERT_EQ(Player().PlayDemoCommandFile(commands.toUtf8().constData()), 1);
    // Five moves, three events for Alt+D and the pause, a down and an up for each of 255 presses,
    // two for Enter: 520. The last section added may run past the bound, but by less than its own
    // length.
    const std::size_t perLine = 5 + 3 + 2 * 255 + 2;
    EXPECT_LT(Player().GetEvents().size(), CTutorPlayer::kMaxDemoEvents + perLine);
    EXPECT_GE(Player().GetEvents().size(), CTutorPlayer::kMaxDemoEvents);
    Player().StopTutorPlayback();
}

TEST_F(TutorWindowTest, CtrlBreakEndsTheRecordingAndIsNotKept)
{
    Command(kLine);
    ASSERT_EQ(Player().StartTutorRecording(), 1);
    Click(QPoint(200, 200));
    // Ctrl+Pause is the Break key. It ends the recording and writes the file without a call to
    // StopTutorRecording.
    Key(Qt::Key_Pause, Qt::ControlModifier);
    LetTheLoopRun();
    EXPECT_FALSE(Player().IsRecording());
    // Made after the end, so the file must still hold one press and not two.
    Click(QPoint(300, 200));

    std::string signature;
    unsigned count = 0;
    unsigned start = 0;
    std::vector<ParsedRecord> records;
    ASSERT_TRUE(ParseWithPython(RecordPath(), signature, count, start, records));
    int presses = 0;
    for (const ParsedRecord& r : records) {
        presses += r.message == WM_LBUTTONDOWN;
        EXPECT_FALSE(r.message == WM_KEYDOWN && (r.paramL & 0xFF) == VK_PAUSE);
    }
    EXPECT_EQ(presses, 1);
}

TEST_F(TutorWindowTest, ARecordFileThatCannotBeMadeIsSaidAndNothingIsRecorded)
{
    // The data folder's "tessaly" is a plain file: no folder can be made there.
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/data"));
    WriteFile(dir.path() + "/data/tessaly", "not a folder");
    EXPECT_EQ(Player().StartTutorRecording(), 0);
    EXPECT_FALSE(Player().IsRecording());
    EXPECT_EQ(Messages(), std::vector<CString> { "Could not open file.|Error" });
}

// --- The script's section names ----------------------------------------------------------

struct SectionNamesCase {
    const char* name;
    const char* text;
    std::vector<std::string> names;
};

void PrintTo(const SectionNamesCase& c, std::ostream* os)
{
    *os << c.name;
}

class DemoScriptSectionNames : public ::testing::TestWithParam<SectionNamesCase> { };

TEST_P(DemoScriptSectionNames, AreFoundLineByLine)
{
    EXPECT_EQ(ReadIniSectionNames(GetParam().text), GetParam().names);
}

// A header has to open its line, though blanks may come before it, so "; [C]" and "x=[D]" give
// nothing. In the third case "[E" has no closing bracket and is ended by the form feed, yet its
// name counts. An empty name is dropped.
INSTANTIATE_TEST_SUITE_P(Tutor, DemoScriptSectionNames,
    ::testing::Values(SectionNamesCase { "TwoSections", "[A]\nid=1\n[B]\r\n", { "A", "B" } },
        // A header on a last line without its line end is lost.
        SectionNamesCase { "LastLineWithoutItsEnd", "[A]\nid=1\n[B]", { "A" } },
        SectionNamesCase {
            "CommentsValuesAndRunsOfEnds", "; [C]\nx=[D]\n [E\f\x1a[F] ;\n", { "E", "F" } },
        SectionNamesCase { "EmptyName", "[]\n\n\n", {} }),
    [](const ::testing::TestParamInfo<SectionNamesCase>& info) {
        return std::string(info.param.name);
    });

TEST(TutorDemoPath, NumbersAreSeparatedByCommasBarsAndBlanks)
{
    // A run of separators counts as one, so the comma with its blank does not produce an extra
    // number.
    EXPECT_EQ(ParseDemoPath("3, 2|1  4"), (std::vector<int> { 3, 2, 1, 4 }));
    EXPECT_EQ(ParseDemoPath(""), std::vector<int> {});
    // A number too large for an int stops at 2147483647 and does not wrap round to a small or
    // negative one.
    EXPECT_EQ(ParseDemoPath("99999999999"), std::vector<int> { 0x7FFFFFFF });
}

} // namespace
