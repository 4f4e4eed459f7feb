// The system information sheet and the splash and About windows used as a
// person uses them: the sheet's figures are those uname -r, /proc/meminfo
// and df -k give; the splash closes by itself or at the first click; a click
// on the About box's spot shows the sheet and then the box closes.
#include "ui/dialogs/splash_about.h"
#include "ui/dialogs/system_info.h"

#include "platform/resources.h"

#include "../support/modal_answer.h"
#include "../support/test_app_context.h"
#include "../support/user_input.h"
#include "wnd_test_support.h"

#include <QListWidget>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// Checks the facts the information sheet lists against what the kernel and the system's tools
// report, then works the sheet, the splash and the About box through user input. Facts turns the
// sheet's lines into a map, while Output and MemInfo fetch the figures to compare with at run
// time, so the test is not tied to one machine's numbers. The window tests let the event loop run
// between an action and its check. For the modal About box the answers must be set up before
// DoModal, which returns only once the box has closed.
std::string Output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // False when the program could not be started or runs longer than 20 seconds. The empty text
    // returned then makes the callers' own checks fail.
    if (!process.waitForFinished(20000))
        return {};
    return process.readAllStandardOutput().toStdString();
}

// The sheet's lines as label -> value.
std::map<std::string, std::string> Facts(const std::vector<CString>& lines)
{
    std::map<std::string, std::string> facts;
    for (const CString& line : lines) {
        const std::string text = line.GetString();
        const std::size_t tab = text.find('\t');
        // A line without a tab holds no label and value, so it is left out.
        if (tab == std::string::npos)
            continue;
        // Skips the whole run of tabs: "Label:" followed by two tabs and "5 KB" gives the value "5
        // KB".
        std::string value = text.substr(text.find_first_not_of('\t', tab));
        // The label keeps its colon, so lookups must include it. If a label comes twice, the later
        // value wins.
        facts[text.substr(0, tab)] = value;
    }
    return facts;
}

// Gives the number /proc/meminfo holds for a key, named without its colon, or 0 when the file
// cannot be read or lacks the key.
unsigned long long MemInfo(const char* key)
{
    std::ifstream in("/proc/meminfo");
    std::string name;
    unsigned long long value = 0;
    std::string unit;
    while (in >> name >> value) {
        // Takes the rest of the line rather than one word, since some lines carry no unit and the
        // next line's name would be swallowed instead.
        std::getline(in, unit);
        if (name == std::string(key) + ":")
            return value;
    }
    return 0;
}

TEST(SystemInformation, FiguresAreTheSystemsOwn)
{
    const auto facts = Facts(SystemFactLines());
    std::string release = Output("uname", { "-r" });
    while (!release.empty() && (release.back() == '\n' || release.back() == ' '))
        release.pop_back();
    ASSERT_FALSE(release.empty());
    // A label missing from the sheet makes at() throw, which fails the test as well.
    EXPECT_EQ(facts.at("Kernel Version:"), release);
    EXPECT_EQ(facts.at("Operating System:"), "Linux");
    EXPECT_EQ(facts.at("Total Physical Memory:"), std::to_string(MemInfo("MemTotal")) + " KB");
    EXPECT_EQ(facts.at("Total Virtual Memory:"), std::to_string(MemInfo("SwapTotal")) + " KB");
    // What is free moves as the machine works: near enough is the same.
    const double available = std::stod(facts.at("Available Physical Memory:"));
    // The allowance is a twentieth of the whole memory: 800000 KB on a machine with 16000000 KB.
    EXPECT_NEAR(available, double(MemInfo("MemAvailable")), 0.05 * double(MemInfo("MemTotal")));
    EXPECT_FALSE(facts.at("Processor:").empty());

    // df -k: the free kilobytes of every disk it lists under /dev.
    std::istringstream df(Output("df", { "-k", "--output=source,avail,target" }));
    std::string line;
    std::getline(df, line); // the heading
    int compared = 0;
    while (std::getline(df, line)) {
        std::istringstream fields(line);
        std::string source, target;
        double avail = 0;
        // Drops rows whose free space is not a number and file systems without a device path, such
        // as tmpfs.
        if (!(fields >> source >> avail >> target) || source.compare(0, 5, "/dev/") != 0)
            continue;
        const auto shown = facts.find("Free Space On " + target + ":");
        // A mount the sheet does not list is passed over, not counted as an error.
        if (shown == facts.end())
            continue;
        // Other programs write meanwhile: a few megabytes either way.
        EXPECT_NEAR(std::stod(shown->second), avail, 64 * 1024.0) << target;
        EXPECT_NE(shown->second.find(" KB"), std::string::npos);
        ++compared;
    }
    // With no disk matched the loop would have proved nothing; this also catches a df that gave no
    // output.
    EXPECT_GT(compared, 0);
}

TEST(SystemInformation, TheLoadedLibrariesAreListed)
{
    const std::vector<CString> names = LoadedLibraryNames();
    bool qt = false, c = false;
    for (const CString& name : names) {
        // Only the start of the name is compared, so the version after it may differ.
        qt = qt || std::string(name.GetString()).find("libQt6Core") == 0;
        c = c || std::string(name.GetString()).find("libc.so") == 0;
        // The names must be bare file names, without their directories.
        EXPECT_EQ(std::string(name.GetString()).find('/'), std::string::npos);
    }
    EXPECT_TRUE(qt);
    EXPECT_TRUE(c);
}

class AboutAndSplash : public ::testing::Test {
protected:
    // Lives in the fixture, so it outlasts the windows, which are locals of the tests.
    TestAppContext app;
};

TEST_F(AboutAndSplash, TheSheetShowsBothPages)
{
    CSystemInfoSheet sheet;
    ASSERT_TRUE(sheet.Create());
    test_support::LetTheLoopRun();
    auto* list = dynamic_cast<QListWidget*>(
        dynamic_cast<CDialogControl*>(sheet.m_system.GetDlgItem(CSystemPage::kList))
            ->GetControlWidget());
    ASSERT_TRUE(list);
    EXPECT_EQ(std::size_t(list->count()), SystemFactLines().size());
    // Rows count from 0, so this is the second line.
    EXPECT_TRUE(list->item(1)->text().startsWith("Kernel Version:"));
    ASSERT_TRUE(sheet.SetActivePage(1));
    test_support::LetTheLoopRun();
    auto* libraries = dynamic_cast<QListWidget*>(
        dynamic_cast<CDialogControl*>(sheet.m_libraries.GetDlgItem(CSystemDllPage::kList))
            ->GetControlWidget());
    ASSERT_TRUE(libraries);
    // Only a lower bound, because the number of libraries loaded depends on the machine.
    EXPECT_GT(libraries->count(), 3);
    sheet.DestroyWindow();
}

TEST_F(AboutAndSplash, TheSplashClosesAfterASecond)
{
    // Declared before the splash, so the variable the callback refers to outlives the window.
    int closed = 0;
    CSplashWnd splash;
    ASSERT_TRUE(splash.ShowSplash([&] { ++closed; }));
    EXPECT_TRUE(splash.IsOpen());
    EXPECT_EQ(splash.GetWidget()->size(), QSize(600, 384));
    // Its outline is the picture's: a corner is not part of the window.
    EXPECT_FALSE(splash.GetWidget()->mask().contains(QPoint(2, 2)));
    EXPECT_TRUE(splash.GetWidget()->mask().contains(QPoint(300, 200)));
    EXPECT_EQ(closed, 0);
    // Runs the event loop while waiting, which the closing timer needs. The ten seconds are an
    // upper limit; the wait ends as soon as the splash is closed.
    QTRY_VERIFY_WITH_TIMEOUT(!splash.IsOpen(), 10000);
    EXPECT_EQ(closed, 1);
}

TEST_F(AboutAndSplash, AClickClosesTheSplashAtOnceAndTheTimerLaterDoesNothing)
{
    int closed = 0;
    CSplashWnd splash;
    ASSERT_TRUE(splash.ShowSplash([&] { ++closed; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(splash.GetWidget()));
    // The press alone closes it.
    test_support::UserMove(splash.GetWidget(), QPoint(300, 200));
    test_support::UserPress(splash.GetWidget(), QPoint(300, 200));
    test_support::LetTheLoopRun(2);
    EXPECT_FALSE(splash.IsOpen());
    EXPECT_EQ(closed, 1);
    // Waits past the splash's own showing time with the loop running; a second closing would raise
    // the count to 2.
    QTest::qWait(CSplashWnd::kShowMs + 200);
    EXPECT_EQ(closed, 1);
}

TEST_F(AboutAndSplash, AClickOnTheSpotShowsTheSystemInformationThenTheBoxCloses)
{
    int sheets = 0;
    // The box appears first and its answer, set below, clicks the spot. That opens the sheet,
    // whose answer here presses OK and is counted in sheets.
    test_support::WhenModalShown(
        "System Information",
        [](QWidget* window) {
            if (QAbstractButton* ok = test_support::ButtonOf(window, "OK"))
                test_support::UserPressButton(ok);
        },
        &sheets);
    test_support::WhenModalShown(
        "",
        [](QWidget* window) {
            // The click is placed from the spot's own corner, ten pixels in, so it follows the
            // spot if that is moved.
            const CRect spot(CAboutDlg::kSystemInfoSpot);
            test_support::UserClick(window, QPoint(spot.left + 10, spot.top + 10));
        },
        nullptr);
    CAboutDlg about;
    // Nothing here presses a button of the box itself: it ends with IDOK after the sheet is
    // closed.
    EXPECT_EQ(about.DoModal(), IDOK);
    EXPECT_EQ(sheets, 1);

    // Anywhere else: it just closes.
    test_support::WhenModalShown(
        "", [](QWidget* window) { test_support::UserClick(window, QPoint(40, 300)); }, nullptr);
    CAboutDlg again;
    EXPECT_EQ(again.DoModal(), IDOK);
    // Still 1 from the first box, so this click opened no sheet.
    EXPECT_EQ(sheets, 1);
}

} // namespace
