// The user's toolboxes in a real main window: read from the profile with
// their limits, made with their buttons, closed by their command and written
// back at close (read again by Python's configparser, which we did not
// write), a button click that posts its work, and a broken bitmap file
// refused with a message.
#include "../support/drawing_window.h"

#include "frame/bars/hot_tool_bar.h"
#include "platform/profile.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kReloadToolboxes = 10088;

// The values Python's configparser reads from the profile for the keys
// asked, "section/key=value" a line ("-" for a missing one).
std::string ReadWithConfigparser(const std::string& path, const std::string& keys, bool* skipped)
{
    const char* script = R"(
import configparser, sys
p = configparser.RawConfigParser(strict=False)
p.optionxform = str
p.read(sys.argv[1], encoding='utf-8')
for item in sys.argv[2].split(';'):
    section, key = item.split('/')
    print('%s/%s=%s' % (section, key, p.get(section, key) if p.has_option(section, key) else '-'))
print('sections=%d' % len([s for s in p.sections() if s.startswith('Smartline') and s != 'Smartline Drawing']))
)";
    QProcess python;
    python.start("/usr/bin/python3",
        { "-c", script, QString::fromStdString(path), QString::fromStdString(keys) });
    if (!python.waitForFinished(60000)) {
        *skipped = true;
        return {};
    }
    if (python.exitCode() != 0)
        return "FAILED " + python.readAllStandardError().toStdString();
    return python.readAllStandardOutput().toStdString();
}

class ToolboxWindowTest : public test_support::DrawingWindowTest {
protected:
    void TearDown() override
    {
        DrawingWindowTest::TearDown();
        static QTemporaryDir rest;
        SetProfilePath((rest.path() + "/tessaly.ini").toUtf8().constData());
    }
    void Menu(WORD id)
    {
        Command(id);
        test_support::LetTheLoopRun();
    }
    std::string ProfilePath() const { return (dir.path() + "/tessaly.ini").toStdString(); }
};

// A button count of 60 is 48 buttons, one of -3 a single button with the
// idle command; texts keep their first eight characters and '*' stands for
// the program's folder.
TEST_F(ToolboxWindowTest, TheProfilesToolboxesAreReadWithTheirLimits)
{
    app->programDirectory = "/opt/tessaly";
    WriteProfileInt("Hot Toolboxes", "Number", 2);
    WriteProfileString("Hot Tool1", "Name", "Mine");
    WriteProfileInt("Hot Tool1", "Show", 1);
    WriteProfileInt("Hot Tool1", "HotToolNo", 60);
    WriteProfileInt("Hot Tool1", "HotToolCmd1", 10025);
    WriteProfileInt("Hot Tool1", "HotToolCmd2", 10357);
    WriteProfileString("Hot Tool1", "HotToolPath2", "*/symbols/door.sym");
    WriteProfileString("Hot Tool1", "HotToolBmpType2", "2");
    WriteProfileString("Hot Tool1", "HotToolBmpText2", "Doorway123");
    WriteProfileInt("Hot Tool2", "HotToolNo", -3);
    Menu(kReloadToolboxes);

    ASSERT_EQ(frame->GetToolboxCount(), 2);
    CKdHotToolBar* first = frame->GetToolbox(0);
    CKdHotToolBar* second = frame->GetToolbox(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetToolCount(), 48);
    EXPECT_EQ(first->GetCount(), 48);
    EXPECT_STREQ(first->GetName().GetString(), "Mine");
    EXPECT_TRUE(first->IsWindowVisible());
    EXPECT_EQ(first->GetRecord(0).command, 10025);
    EXPECT_EQ(first->GetRecord(1).filePath, "/opt/tessaly/symbols/door.sym");
    EXPECT_EQ(first->GetRecord(1).imageText, "Doorway1");
    EXPECT_EQ(second->GetToolCount(), 1);
    EXPECT_EQ(second->GetRecord(0).command, 10000);
    EXPECT_STREQ(second->GetName().GetString(), "2") << "an empty name is the number";
    EXPECT_FALSE(second->IsWindowVisible());

    // The toggle shows the hidden one; its check follows.
    Menu(10632);
    EXPECT_TRUE(second->IsWindowVisible());
    CTestCmdUI check(10632);
    frame->OnCmdMsg(10632, CN_UPDATE_COMMAND_UI, &check, nullptr);
    EXPECT_EQ(check.m_nCheck, 1);
}

// Closing a toolbox by its command takes its window away; closing the
// program still writes it, and every other, numbered from 1; configparser
// reads the limits back, and the 22 smart-line styles beside them.
TEST_F(ToolboxWindowTest, ClosingWritesEveryToolboxAndTheSmartLineStyles)
{
    WriteProfileInt("Hot Toolboxes", "Number", 2);
    WriteProfileInt("Hot Tool1", "HotToolNo", 60);
    WriteProfileInt("Hot Tool1", "Show", 1);
    WriteProfileInt("Hot Tool2", "HotToolNo", -3);
    WriteProfileInt("Hot Tool2", "Show", 1);
    Menu(kReloadToolboxes);
    ASSERT_TRUE(frame->GetToolbox(1));
    Menu(3305); // the second toolbox's close box
    EXPECT_FALSE(frame->GetToolbox(1)->GetSafeHwnd());
    Menu(10632); // no window: nothing happens
    EXPECT_FALSE(frame->GetToolbox(1)->GetSafeHwnd());

    app->LoadSmartLineStyles();
    frame->SendMessage(WM_CLOSE);
    test_support::LetTheLoopRun();
    app->SaveSmartLineStyles();
    if (!std::filesystem::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no /usr/bin/python3";
    bool skipped = false;
    const std::string read = ReadWithConfigparser(ProfilePath(),
        "Hot Toolboxes/Number;Hot Tool1/HotToolNo;Hot Tool1/HotToolCmd1;Hot Tool2/HotToolNo;"
        "Hot Tool2/HotToolCmd1;Hot Tool2/Show;Smartline   6/fillcolor;Smartline -12/type;"
        "Smartline   1/bkcolor;Smartline Drawing/nSmartLineFile",
        &skipped);
    if (skipped)
        GTEST_SKIP() << "python3 did not answer";
    EXPECT_EQ(read,
        "Hot Toolboxes/Number=2\n"
        "Hot Tool1/HotToolNo=48\n"
        "Hot Tool1/HotToolCmd1=10000\n"
        "Hot Tool2/HotToolNo=1\n"
        "Hot Tool2/HotToolCmd1=10000\n"
        "Hot Tool2/Show=0\n"
        "Smartline   6/fillcolor=255 0 0\n"
        "Smartline -12/type=-12\n"
        "Smartline   1/bkcolor=128 128 128\n"
        "Smartline Drawing/nSmartLineFile=0\n"
        "sections=22\n");
}

// The styles read back: a colour written plain comes back palette-relative;
// a number no style has gives the last style.
TEST_F(ToolboxWindowTest, SmartLineStylesReadBackFromTheProfile)
{
    app->LoadSmartLineStyles();
    ASSERT_EQ(app->lineStyles.size(), 22u);
    EXPECT_EQ(app->GetCustomLineStyle(6).foregroundColor, COLORREF(0x000000FF));
    app->SaveSmartLineStyles();
    WriteProfileString("Smartline   3", "scale", "2.500000");
    app->lineStyles.clear();
    app->LoadSmartLineStyles();
    ASSERT_EQ(app->lineStyles.size(), 22u);
    EXPECT_EQ(app->GetCustomLineStyle(6).foregroundColor, COLORREF(0x020000FF));
    EXPECT_DOUBLE_EQ(app->GetCustomLineStyle(3).lineScale, 2.5);
    EXPECT_DOUBLE_EQ(app->GetCustomLineStyle(9).lineThickness, 1.2);
    EXPECT_EQ(app->GetCustomLineStyle(12).styleID, 9);
    EXPECT_EQ(app->GetCustomLineStyle(-12).styleID, -12);
}

// A click on a file button posts its file command to the frame, which
// starts it with the button's file; a command button sends its command.
TEST_F(ToolboxWindowTest, AButtonClickStartsItsWork)
{
    WriteProfileInt("Hot Toolboxes", "Number", 1);
    WriteProfileInt("Hot Tool1", "Show", 1);
    WriteProfileInt("Hot Tool1", "HotToolNo", 2);
    WriteProfileInt("Hot Tool1", "HotToolCmd1", 10025);
    WriteProfileInt("Hot Tool1", "HotToolCmd2", 10029);
    Menu(kReloadToolboxes);
    CKdHotToolBar* bar = frame->GetToolbox(0);
    ASSERT_TRUE(bar && bar->IsWindowVisible());
    QWidget* button = bar->GetButtonWidget(1);
    ASSERT_TRUE(button && button->isVisible());
    test_support::UserClick(button, button->rect().center());
    test_support::LetTheLoopRun();
    EXPECT_EQ(doc->GetCurrentCommand(), 10029) << "Rectangle runs";
    EXPECT_EQ(bar->GetPressedButton(), 1);
    // A double click locks the tool; the next click on a toolbox ends it.
    test_support::UserDoubleClick(button, button->rect().center());
    test_support::LetTheLoopRun();
    EXPECT_EQ(frame->IsToolLocked(), 1);
    EXPECT_EQ(bar->GetLockedButton(), 1);
    QWidget* other = bar->GetButtonWidget(0);
    test_support::UserClick(other, other->rect().center());
    test_support::LetTheLoopRun();
    EXPECT_EQ(frame->IsToolLocked(), 0);
    EXPECT_EQ(bar->GetLockedButton(), -1);
    frame->MarkCommandInToolboxes(10025);
    EXPECT_EQ(bar->GetPressedButton(), 0);
    frame->MarkCommandInToolboxes(10111);
    EXPECT_EQ(bar->GetPressedButton(), -1) << "no button carries it";
}

// A button picture that is no bitmap file is refused with a message; the
// toolbox strip's first cell stands in, and the toolbox is made all the same.
TEST_F(ToolboxWindowTest, ABrokenBitmapFileIsRefusedWithAMessage)
{
    const QString broken = dir.path() + "/broken.bmp";
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // "BM", a size, then a header length far past the file's end.
        const char bytes[] = { 'B', 'M', 40, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, char(0xFF),
            char(0xFF), char(0xFF), 0x7F, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0 };
        file.write(bytes, sizeof bytes);
    }
    CString why;
    QImage picture;
    EXPECT_FALSE(ReadToolboxBitmap(broken.toUtf8().constData(), QSize(24, 23), &picture, &why));
    EXPECT_STREQ(why.GetString(), "is not a bitmap file");

    WriteProfileInt("Hot Toolboxes", "Number", 1);
    WriteProfileInt("Hot Tool1", "Show", 1);
    WriteProfileInt("Hot Tool1", "HotToolNo", 1);
    WriteProfileInt("Hot Tool1", "HotToolCmd1", 20001);
    WriteProfileString("Hot Tool1", "HotToolBmpType1", "3");
    WriteProfileString("Hot Tool1", "HotToolBmpPath1", broken.toUtf8().constData());
    Menu(kReloadToolboxes);
    ASSERT_TRUE(frame->GetToolbox(0) && frame->GetToolbox(0)->GetSafeHwnd());
    bool told = false;
    for (const auto& request : messages.requests())
        told = told
            || std::string(request.text.GetString()).find("broken.bmp is not a bitmap file")
                != std::string::npos;
    EXPECT_TRUE(told);

    // A real bitmap is read.
    QImage good(8, 8, QImage::Format_RGB32);
    good.fill(Qt::red);
    const QString goodPath = dir.path() + "/good.bmp";
    ASSERT_TRUE(good.save(goodPath, "BMP"));
    EXPECT_TRUE(ReadToolboxBitmap(goodPath.toUtf8().constData(), QSize(24, 23), &picture, &why));
    EXPECT_EQ(picture.size(), QSize(24, 23));
    EXPECT_EQ(picture.pixelColor(12, 11), QColor(Qt::red)) << "scaled to the button";
}

// An executable button starts its program itself, with no shell to read its
// path: a path that a shell would split into two commands starts nothing,
// and the failure is told.
TEST_F(ToolboxWindowTest, AnExecutableButtonStartsNoShellAndTellsAFailure)
{
    const QString made = dir.path() + "/made";
    const std::string path = "/bin/true; touch " + made.toStdString();
    WriteProfileInt("Hot Toolboxes", "Number", 1);
    WriteProfileInt("Hot Tool1", "Show", 1);
    WriteProfileInt("Hot Tool1", "HotToolNo", 1);
    WriteProfileInt("Hot Tool1", "HotToolCmd1", 22000);
    WriteProfileString("Hot Tool1", "HotToolPath1", path.c_str());
    Menu(kReloadToolboxes);
    CKdHotToolBar* bar = frame->GetToolbox(0);
    ASSERT_TRUE(bar && bar->IsWindowVisible());
    QWidget* button = bar->GetButtonWidget(0);
    ASSERT_TRUE(button && button->isVisible());
    const std::size_t said = messages.requests().size();
    test_support::UserClick(button, button->rect().center());
    test_support::LetTheLoopRun(20);
    ASSERT_GT(messages.requests().size(), said) << "the failure is told";
    EXPECT_NE(std::string(messages.requests().back().text.GetString()).find("/bin/true; touch"),
        std::string::npos);
    EXPECT_FALSE(QFile::exists(made)) << "no shell ran the path";
}

// With no toolboxes in the profile the defaults file's are made, and the
// next close writes them to the profile.
TEST_F(ToolboxWindowTest, WithoutToolboxesTheDefaultsFilesAreMadeAndKept)
{
    const QString defaults = dir.path() + "/ZTDEF.INI";
    {
        QFile file(defaults);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Hot Toolboxes]\nNumber=2\n[Hot Tool1]\nName=Shapes\nShow=1\nHotToolNo=2\n"
                   "HotToolCmd1=10029\nHotToolCmd2=10030\n[Hot Tool2]\nName=Lines\nHotToolNo=1\n"
                   "HotToolCmd1=10025\n");
    }
    app->defaultsPath = defaults.toUtf8().constData();
    Menu(kReloadToolboxes);
    ASSERT_EQ(frame->GetToolboxCount(), 2);
    ASSERT_TRUE(frame->GetToolbox(0) && frame->GetToolbox(1));
    EXPECT_STREQ(frame->GetToolbox(0)->GetName().GetString(), "Shapes");
    EXPECT_EQ(frame->GetToolbox(0)->GetRecord(1).command, 10030);
    EXPECT_EQ(int(GetProfileInt("Hot Toolboxes", "Number", 0)), 0) << "not written yet";
    frame->SaveToolboxes();
    EXPECT_EQ(int(GetProfileInt("Hot Toolboxes", "Number", 0)), 2);
    EXPECT_STREQ(GetProfileString("Hot Tool2", "Name", ""), "Lines");
    EXPECT_EQ(int(GetProfileInt("Hot Tool2", "HotToolCmd1", 0)), 10025);
}

// The toolboxes go with the last drawing, keeping what the user chose to
// show, and come back with the next one.
TEST_F(ToolboxWindowTest, ToolboxesGoWithTheLastDrawingAndComeBack)
{
    WriteProfileInt("Hot Toolboxes", "Number", 2);
    WriteProfileInt("Hot Tool1", "Show", 1);
    WriteProfileInt("Hot Tool2", "Show", 0);
    Menu(kReloadToolboxes);
    CKdHotToolBar* shown = frame->GetToolbox(0);
    CKdHotToolBar* hidden = frame->GetToolbox(1);
    ASSERT_TRUE(shown && hidden);
    ASSERT_TRUE(shown->IsWindowVisible());
    doc->OnFileClose();
    test_support::LetTheLoopRun();
    ASSERT_FALSE(app->GetCurrentDocument());
    EXPECT_FALSE(shown->IsWindowVisible());
    EXPECT_TRUE(shown->IsShown()) << "still the user's choice";
    Menu(57600);
    EXPECT_TRUE(shown->IsWindowVisible());
    EXPECT_FALSE(hidden->IsWindowVisible());
}

// A main frame that keeps the commands posted to it.
class PostRecordingFrame : public CMainFrame {
public:
    void PostCommand(WORD command, int code) override
    {
        posted.push_back(command);
        CMainFrame::PostCommand(command, code);
    }
    std::vector<WORD> posted;
};

class BarToggleWindowTest
    : public test_support::RecordingDrawingWindowTest<CKrdView, PostRecordingFrame> { };

// The bar toggles a macro-language program gives (source 4) resume the
// program once done; from the menu they do not.
TEST_F(BarToggleWindowTest, ABarToggleFromAProgramResumesIt)
{
    struct Case {
        WORD command;
        const char* name;
    };
    for (const Case c : { Case { 10013, "Status Bar" }, Case { 10012, "Standard Bar" },
             Case { 10034, "Coordinate Bar" } }) {
        SCOPED_TRACE(c.name);
        frame->posted.clear();
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(c.command, 0));
        EXPECT_TRUE(frame->posted.empty());
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(c.command, 4));
        EXPECT_EQ(frame->posted, (std::vector<WORD> { 10361 }));
        test_support::LetTheLoopRun();
    }
}

} // namespace
