// Digitizer menus on a real main window: menu files written and read back,
// menus placed on the tablet by a pen press, a press in a command area
// running its command, menus made with pen presses through the two dialogs,
// and files that are no menu files refused with the reason.
#include "../support/drawing_window.h"
#include "../support/file_dialog_answer.h"
#include "../support/modal_answer.h"
#include "frame/digitizer_menu_file.h"
#include "platform/tablet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointingDevice>
#include <QTabletEvent>

#include <ostream>
#include <string>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kIdle = 10000;
constexpr WORD kLine = 10025;
constexpr WORD kRectangle = 10029;

// A menu of three command areas, 2000 x 1000 counts (200 x 100 pixels of
// pen travel), its reference point at its lower-left corner.
const char* const kGolden = "In 0, 0, 2000, 1000\n"
                            "m_itemCount 3\n"
                            "m_refPoint x 0, y 0\n"
                            "m_itemList.m_bound top 400, left 100, bottom 100, right 600\n"
                            "m_itemList.m_command LINE\n"
                            "m_itemList.m_bound top 400, left 700, bottom 100, right 1200\n"
                            "m_itemList.m_command RECTANGLE\n"
                            "m_itemList.m_bound top 400, left 1300, bottom 100, right 1800\n"
                            "m_itemList.m_command CIRCLE\n";

TEST(DigitizerMenuFileTest, TheTextReadBackIsWrittenAgainByteForByte)
{
    DigitizerMenuLayout menu;
    CString why;
    ASSERT_TRUE(ParseDigitizerMenu(kGolden, &menu, &why)) << why.GetString();
    ASSERT_EQ(menu.items.size(), 3u);
    EXPECT_EQ(menu.items[1].command, "RECTANGLE");
    EXPECT_EQ(menu.items[1].left, 700);
    EXPECT_EQ(menu.items[1].top, 400);
    EXPECT_EQ(menu.inExtX, 2000);
    EXPECT_EQ(FormatDigitizerMenu(menu), kGolden);
}

// Files the reader refuses, each with its reason.
struct Hostile {
    const char* name;
    std::string text;
    const char* reason;
};

[[maybe_unused]] void PrintTo(const Hostile& h, std::ostream* os)
{
    *os << h.name;
}

class HostileMenuFileTest : public ::testing::TestWithParam<Hostile> { };

TEST_P(HostileMenuFileTest, IsRefusedWithItsReason)
{
    DigitizerMenuLayout menu;
    menu.refX = 77;
    CString why;
    EXPECT_FALSE(ParseDigitizerMenu(GetParam().text, &menu, &why));
    EXPECT_NE(std::string(why.GetString()).find(GetParam().reason), std::string::npos)
        << why.GetString();
    EXPECT_EQ(menu.refX, 77) << "a refused file leaves the menu as it was";
}

const std::string kHead = "In 0, 0, 2000, 1000\n";
const std::string kItem = "m_itemList.m_bound top 400, left 100, bottom 100, right 600\n"
                          "m_itemList.m_command LINE\n";

INSTANTIATE_TEST_SUITE_P(Files, HostileMenuFileTest,
    ::testing::Values(
        Hostile { "MoreItemsAnnouncedThanHeld",
            kHead + "m_itemCount 100000\nm_refPoint x 0, y 0\n" + kItem, "announces 100000" },
        Hostile {
            "NegativeCount", kHead + "m_itemCount -1\nm_refPoint x 0, y 0\n", "count of items" },
        Hostile { "OverLongName",
            kHead + "m_itemCount 1\nm_refPoint x 0, y 0\n"
                + "m_itemList.m_bound top 400, left 100, bottom 100, right 600\n"
                + "m_itemList.m_command " + std::string(256, 'L') + "\n",
            "longer than 255" },
        Hostile { "NumberOutOfRange",
            "In 0, 0, 99999999999, 1000\nm_itemCount 0\nm_refPoint x 0, y 0\n", "line 1" },
        Hostile {
            "WordsForNumbers", kHead + "m_itemCount 1\nm_refPoint x a, y b\n" + kItem, "line 3" },
        Hostile { "NoArea", "In 0, 0, 0, 1000\nm_itemCount 0\nm_refPoint x 0, y 0\n", "no area" },
        Hostile { "Truncated", kHead + "m_itemCount 1\n", "ends at line 3" }),
    [](const ::testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

class DigitizerMenuWindowTest : public test_support::DrawingWindowTest {
protected:
    // The command names the program ships, for the typed commands of the
    // menus' areas.
    void PrepareApplication() override
    {
        app->configPaths[1] = (std::string(TESSALY_SOURCE_DIR) + "/resources/ZTCMD.INI").c_str();
    }
    static const QPointingDevice* Stylus()
    {
        static const QPointingDevice stylus("menu stylus", 4712, QInputDevice::DeviceType::Stylus,
            QPointingDevice::PointerType::Pen,
            QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
        return &stylus;
    }
    // The pen pressed and lifted at a point of the view, delivered to the
    // main window's top-level window as the platform delivers it.
    // Whether a tablet context took the press.
    bool PenPress(QPoint at)
    {
        QWindow* window = test_support::PlatformWindowOf(widget);
        EXPECT_TRUE(window);
        if (!window)
            return false;
        const QPointF local(test_support::WindowPoint(widget, at));
        const QPointF global(widget->mapToGlobal(at));
        QTabletEvent press(QEvent::TabletPress, Stylus(), local, global, 0.5, 0.0f, 0.0f, 0.0f, 0.0,
            0.0f, Qt::NoModifier, Qt::LeftButton, Qt::LeftButton);
        press.setAccepted(false);
        QApplication::sendEvent(window, &press);
        const bool taken = press.isAccepted();
        QTabletEvent release(QEvent::TabletRelease, Stylus(), local, global, 0.0, 0.0f, 0.0f, 0.0f,
            0.0, 0.0f, Qt::NoModifier, Qt::LeftButton, Qt::NoButton);
        QApplication::sendEvent(window, &release);
        test_support::LetTheLoopRun();
        return taken;
    }
    // The tablet position under a point of the view.
    QPoint TabletAt(QPoint at) const
    {
        const QPointF global(widget->mapToGlobal(at));
        LONG x = 0, y = 0;
        TabletPointFromScreen(global.x(), global.y(), &x, &y);
        return QPoint(int(x), int(y));
    }
    // One folder for the menu files of every test: the file dialogs open
    // where the last one was left, which must not be a folder that is gone.
    static QString Files()
    {
        static QTemporaryDir files;
        return files.path();
    }
    std::string Write(const char* name, const std::string& text)
    {
        const std::string path = (Files() + "/" + name).toStdString();
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), qint64(text.size()));
        return path;
    }
    static std::string Read(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }
    // Digitizer Menu Load with the file chosen, then the pen press that
    // places the menu's reference point.
    void LoadMenuAt(const std::string& path, QPoint reference)
    {
        int shown = 0;
        QDir::setCurrent(Files());
        test_support::WhenFileDialogShownType(
            QFileInfo(QString::fromStdString(path)).fileName(), &shown);
        Command(10452);
        test_support::LetTheLoopRun();
        ASSERT_EQ(shown, 1);
        ASSERT_EQ(doc->GetCurrentCommand(), 10452);
        PenPress(reference);
    }
    std::string MessageTexts() const
    {
        std::string texts;
        for (const auto& r : messages.requests())
            texts += std::string(r.text.GetString()) + "\n";
        return texts;
    }

    // The menu's reference point goes here; its command areas lie above it
    // (tablet y grows upward), 10 counts a pixel.
    const QPoint kReference { 300, 400 };
    // The middle of the first command area (LINE), of the gap between the
    // first two, and a point on the second's left edge.
    QPoint InLine() const { return kReference + QPoint(35, -25); }
    QPoint InGap() const { return kReference + QPoint(65, -25); }
    QPoint OnRectangleEdge() const { return kReference + QPoint(70, -25); }
};

TEST_F(DigitizerMenuWindowTest, APenPressInACommandAreaRunsItsCommand)
{
    LoadMenuAt(Write("three.dgm", kGolden), kReference);
    ASSERT_EQ(frame->GetDigitizerMenuCount(), 1);
    EXPECT_EQ(frame->GetDigitizerPickMode(), 0);
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle) << "placing the menu ends its command";
    TabletContextRecord r;
    ASSERT_TRUE(TabletGetContext(frame->GetDigitizerMenu(0).context, &r));
    EXPECT_EQ(QPoint(r.inOrgX, r.inOrgY), TabletAt(kReference));
    EXPECT_EQ(r.inExtX, 2000);

    EXPECT_FALSE(PenPress(kReference + QPoint(35, 30))) << "below the menu the pen is not its";
    EXPECT_TRUE(PenPress(InGap()));
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle) << "a press between the areas runs nothing";
    PenPress(InLine());
    EXPECT_EQ(doc->GetCurrentCommand(), kLine);
    Key(Qt::Key_Escape);
    PenPress(OnRectangleEdge());
    EXPECT_EQ(doc->GetCurrentCommand(), kRectangle) << "an area's edge belongs to it";
}

TEST_F(DigitizerMenuWindowTest, AMenuPlacedByItsReferencePointIsSavedWhereItLies)
{
    const std::string path = Write("moved.dgm", kGolden);
    LoadMenuAt(path, kReference);
    const QPoint t = TabletAt(kReference);

    // Remove Command, then a press in the second area.
    Command(10450);
    EXPECT_EQ(doc->GetCurrentCommand(), 10450);
    PenPress(OnRectangleEdge());
    // Save, then a press inside the menu: its own file is written.
    Command(10448);
    PenPress(InGap());
    char head[200];
    std::snprintf(head, sizeof head,
        "In %d, %d, 2000, 1000\nm_itemCount 2\nm_refPoint x %d, y %d\n", t.x(), t.y(), t.x(),
        t.y());
    EXPECT_EQ(Read(path),
        std::string(head)
            + "m_itemList.m_bound top 400, left 100, bottom 100, right 600\n"
              "m_itemList.m_command LINE\n"
              "m_itemList.m_bound top 400, left 1300, bottom 100, right 1800\n"
              "m_itemList.m_command CIRCLE\n");
    EXPECT_TRUE(messages.requests().empty()) << MessageTexts();

    // Loaded again, the menu holds the two areas left.
    LoadMenuAt(path, kReference);
    ASSERT_EQ(frame->GetDigitizerMenuCount(), 2);
    EXPECT_EQ(frame->GetDigitizerMenu(1).layout.items.size(), 2u);
}

TEST_F(DigitizerMenuWindowTest, AFileThatIsNoMenuIsRefusedWithItsReason)
{
    const std::string path
        = Write("hostile.dgm", kHead + "m_itemCount 100000\nm_refPoint x 0, y 0\n" + kItem);
    LoadMenuAt(path, kReference);
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_NE(MessageTexts().find("announces 100000 items but holds 1"), std::string::npos)
        << MessageTexts();
    EXPECT_NE(MessageTexts().find("hostile.dgm"), std::string::npos) << MessageTexts();
    ASSERT_EQ(frame->GetDigitizerMenuCount(), 1);
    EXPECT_TRUE(frame->GetDigitizerMenu(0).layout.items.empty());
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
}

TEST_F(DigitizerMenuWindowTest, ASaveThatCannotBeWrittenIsReported)
{
    const std::string path = Write("kept.dgm", kGolden);
    LoadMenuAt(path, kReference);
    ASSERT_TRUE(QFile::remove(QString::fromStdString(path)));
    // The file's place becomes a folder: the save cannot replace it.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path)));
    Command(10448);
    PenPress(InGap());
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_NE(MessageTexts().find("could not be saved to"), std::string::npos) << MessageTexts();
}

// Create, From Digitizer: two corners, the reference point and the two
// screen-area corners pressed on the tablet; then each command named in the
// command dialog and its area pressed; Done saves the menu.
TEST_F(DigitizerMenuWindowTest, AMenuMadeWithThePenAndTheDialogsIsSaved)
{
    int menuDialog = 0;
    test_support::WhenModalShown(
        "Digitizer Menu",
        [](QWidget* w) { test_support::UserPressButton(test_support::ButtonOf(w, "OK")); },
        &menuDialog);
    Command(10446);
    test_support::LetTheLoopRun();
    ASSERT_EQ(menuDialog, 1);
    ASSERT_EQ(frame->GetDigitizerMenuCount(), 1);
    EXPECT_EQ(frame->GetDigitizerCreateMode(), CMainFrame::kFromDigitizer);
    EXPECT_EQ(doc->GetCurrentCommand(), 10446);

    const QPoint lowLeft(200, 500), upRight(400, 300);
    const QPoint t0 = TabletAt(lowLeft), t1 = TabletAt(upRight);
    PenPress(lowLeft);
    PenPress(upRight);
    PenPress(lowLeft); // the reference point
    PenPress(QPoint(10, 10));
    // The fifth press defines the menu; the command dialog follows. A blank
    // name is refused; a name with more words is taken as its first word.
    int commandDialog = 0;
    std::string refused;
    test_support::WhenModalShown(
        "Digitizer Menu Command",
        [this, &refused](QWidget* w) {
            auto* edit = w->findChild<QLineEdit*>();
            ASSERT_TRUE(edit);
            test_support::UserTypeInto(edit, "   ");
            test_support::UserPressButton(test_support::ButtonOf(w, "Continue"));
            refused = MessageTexts();
            edit->selectAll();
            test_support::UserTypeInto(edit, "  Line and more");
            test_support::UserPressButton(test_support::ButtonOf(w, "Continue"));
        },
        &commandDialog);
    PenPress(QPoint(20, 20));
    ASSERT_EQ(commandDialog, 1);
    EXPECT_NE(refused.find("Given command not valid"), std::string::npos) << refused;
    EXPECT_EQ(doc->GetCurrentCommand(), 10453);

    // The area's corners; then Done, and the file is named.
    const std::string path = (Files() + "/made.dgm").toStdString();
    QDir::setCurrent(Files());
    test_support::WhenModalShown(
        "Digitizer Menu Command",
        [path](QWidget* w) {
            test_support::WhenFileDialogShownType(
                QFileInfo(QString::fromStdString(path)).fileName());
            test_support::UserPressButton(test_support::ButtonOf(w, "Done"));
        },
        &commandDialog);
    PenPress(lowLeft + QPoint(10, -10));
    PenPress(lowLeft + QPoint(60, -40));
    ASSERT_EQ(commandDialog, 2);

    const int w = std::abs(t1.x() - t0.x()), h = std::abs(t1.y() - t0.y());
    char expected[400];
    std::snprintf(expected, sizeof expected,
        "In %d, %d, %d, %d\nm_itemCount 1\nm_refPoint x %d, y %d\n"
        "m_itemList.m_bound top %d, left %d, bottom %d, right %d\n"
        "m_itemList.m_command Line\n",
        std::min(t0.x(), t1.x()), std::min(t0.y(), t1.y()), w, h, t0.x(), t0.y(), 400, 100, 100,
        600);
    EXPECT_EQ(Read(path), expected);
    EXPECT_EQ(frame->GetDigitizerPickMode(), 0);
}

} // namespace

namespace {

// The menus of the last run come back at start-up from the profile, where
// their files' paths are kept; a path whose file is gone is skipped.
class RestoredDigitizerMenuTest : public DigitizerMenuWindowTest {
protected:
    void PrepareApplication() override
    {
        DigitizerMenuWindowTest::PrepareApplication();
        WriteProfileInt("Digitizer Menu", "Count", 2);
        WriteProfileString("Digitizer Menu", "Menu1", Write("restored.dgm", kGolden).c_str());
        WriteProfileString("Digitizer Menu", "Menu2", (Files() + "/gone.dgm").toUtf8().constData());
    }
};

TEST_F(RestoredDigitizerMenuTest, TheMenusOfTheProfileAreOpenWhereTheyWereSaved)
{
    ASSERT_GE(frame->GetDigitizerMenuCount(), 1);
    const CMainFrame::DigitizerMenu& menu = frame->GetDigitizerMenu(0);
    EXPECT_EQ(menu.layout.items.size(), 3u);
    TabletContextRecord r;
    ASSERT_TRUE(TabletGetContext(menu.context, &r));
    EXPECT_EQ(QPoint(r.inOrgX, r.inOrgY), QPoint(0, 0));
    EXPECT_EQ(QPoint(r.inExtX, r.inExtY), QPoint(2000, 1000));
    EXPECT_NE(MessageTexts().find("gone.dgm cannot be read"), std::string::npos) << MessageTexts();
}

} // namespace

namespace {

// From Drawing: three clicks in the drawing give the menu's corners and its
// reference point; the menu's context waits, switched off, while the areas
// are named.
TEST_F(DigitizerMenuWindowTest, FromDrawingThreeClicksDefineTheMenuAndItsContextWaits)
{
    int menuDialog = 0;
    test_support::WhenModalShown(
        "Digitizer Menu",
        [](QWidget* w) {
            QAbstractButton* drawing = test_support::ButtonOf(w, "From Drawing");
            ASSERT_TRUE(drawing);
            test_support::UserPressButton(drawing);
            test_support::UserPressButton(test_support::ButtonOf(w, "OK"));
        },
        &menuDialog);
    Command(10446);
    test_support::LetTheLoopRun();
    ASSERT_EQ(menuDialog, 1);
    EXPECT_EQ(frame->GetDigitizerCreateMode(), CMainFrame::kFromDrawing);
    EXPECT_FALSE(PenPress(QPoint(300, 300))) << "the new menu's context is switched off";

    int commandDialog = 0;
    test_support::WhenModalShown(
        "Digitizer Menu Command",
        [](QWidget* w) { test_support::UserPressButton(test_support::ButtonOf(w, "Done")); },
        &commandDialog);
    const std::string path = (Files() + "/drawn.dgm").toStdString();
    QDir::setCurrent(Files());
    test_support::WhenFileDialogShownType(QFileInfo(QString::fromStdString(path)).fileName());
    Click(QPoint(200, 400));
    Click(QPoint(500, 200));
    Click(QPoint(200, 400));
    test_support::LetTheLoopRun();
    EXPECT_EQ(commandDialog, 1);
    DigitizerMenuLayout saved;
    CString why;
    ASSERT_TRUE(ReadDigitizerMenuFile(path.c_str(), &saved, &why)) << why.GetString();
    EXPECT_GT(saved.inExtX, saved.inExtY) << "300 x 200 pixels picked";
    EXPECT_TRUE(saved.items.empty());
}

} // namespace
