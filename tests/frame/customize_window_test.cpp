// The Customize window used as a person uses it: a key assigned in Customize
// Keyboard, buttons dragged between bars, a bar of the user's own made and
// deleted; each checked in the window and again after a restart on the same
// profile.
#include "../support/drawing_window.h"
#include "../support/modal_answer.h"
#include "../support/user_fields.h"
#include "frame/bars/cust_tool_bar.h"
#include "frame/customize/key_menu_files.h"
#include "frame/customize/profile_bytes.h"
#include "platform/profile.h"
#include "ui/dialogs/customize/customize_window.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QTabBar>
#include <QToolBar>

#include <functional>

namespace {

using namespace test_support;

constexpr WORD kCustomize = 10415;
constexpr WORD kLine = 10025;
constexpr WORD kSmartmouseBar = 10955;

// A python3 reader of the profile's byte blocks ('A' + nibble, low first):
// the block of `key` in `section`, printed as numbers.
QString PythonDecode(const QString& profile, const QString& section, const QString& key)
{
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        return {};
    QProcess p;
    p.start(python,
        { "-c",
            "import configparser,sys\n"
            "c=configparser.ConfigParser(interpolation=None,strict=False)\n"
            "c.optionxform=str\n"
            "c.read(sys.argv[1])\n"
            "t=c[sys.argv[2]][sys.argv[3]]\n"
            "b=bytes((ord(t[i])-65)|((ord(t[i+1])-65)<<4) for i in range(0,len(t),2))\n"
            "print(' '.join(str(x) for x in b))",
            profile, section, key });
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return "python failed: " + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

class CustomizeWindow : public DrawingWindowTest {
protected:
    CCustomizeSheet* OpenCustomize()
    {
        Command(kCustomize);
        LetTheLoopRun();
        auto* sheet = dynamic_cast<CCustomizeSheet*>(frame->GetCustomizeWindow());
        EXPECT_TRUE(sheet && sheet->IsWindowVisible());
        return sheet;
    }
    static QWidget* ControlOf(CWnd* parent, int id)
    {
        auto* control = dynamic_cast<CDialogControl*>(parent ? parent->GetDlgItem(id) : nullptr);
        return control ? control->GetControlWidget() : nullptr;
    }
    void CloseCustomize(CCustomizeSheet* sheet)
    {
        UserPressButton(ControlOf(sheet, IDOK));
        LetTheLoopRun();
        ASSERT_FALSE(sheet->IsWindowVisible());
    }
    // The list item with this text clicked.
    static void ClickItem(QListWidget* list, const QString& text)
    {
        ASSERT_TRUE(list);
        const auto found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        list->scrollToItem(found[0]);
        UserClick(list->viewport(), list->visualItemRect(found[0]).center());
    }
    // Closes the main window as the user does and makes a new one on the
    // same profile, with a new drawing.
    void Restart()
    {
        frame->SendMessage(WM_CLOSE);
        LetTheLoopRun();
        ASSERT_NE(CWnd::FromHandle(frame->GetSafeHwnd()), frame) << "the frame did not close";
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadFrame(kMainFrameResource));
        app->m_pMainWnd = frame;
        frame->GetWidget()->resize(1000, 760);
        frame->ShowWindow(SW_SHOW);
        LetTheLoopRun();
        frame->SetStartupFinished(TRUE);
        frame->SendMessage(WM_COMMAND, 57600);
        LetTheLoopRun();
        TakeCurrentDrawing();
    }
    QString MenuItemText(const QString& menu, const QString& item) const
    {
        for (QAction* top : frame->GetMainWindow()->menuBar()->actions())
            if (top->text() == menu && top->menu())
                for (QAction* a : top->menu()->actions())
                    if (a->text().section('\t', 0, 0) == item)
                        return a->text();
        return {};
    }
    // A button's centre on the screen.
    static QPoint ButtonAt(CToolBar& bar, int index, int dx = 0)
    {
        QWidget* button = bar.GetButtonWidget(index);
        EXPECT_TRUE(button);
        return button ? button->mapToGlobal(button->rect().center() + QPoint(dx, 0)) : QPoint();
    }
    // A person's drag of a bar's button with Alt held to a screen point:
    // the press and the moves go to the window the button is in, which
    // holds the mouse until the release.
    static void DragButton(CToolBar& bar, int index, QPoint to)
    {
        QWidget* button = bar.GetButtonWidget(index);
        ASSERT_TRUE(button);
        UserDrag(button, button->rect().center(), button->mapFromGlobal(to), 4, Qt::AltModifier);
        LetTheLoopRun();
    }
    std::vector<int> Commands(const CCustToolBar& bar) const
    {
        std::vector<int> ids;
        for (const CustButton& b : bar.GetButtonArray())
            ids.push_back(b.command);
        return ids;
    }
    std::vector<int> StoredCommands(const char* key) const
    {
        std::vector<int> ids;
        const auto block = ReadProfileBytes("CustTool-State", key);
        if (!block)
            return { -1 };
        const auto buttons = UnpackButtons(*block);
        if (!buttons)
            return { -2 };
        for (const CustButton& b : *buttons)
            ids.push_back(b.command);
        return ids;
    }
    // Customize Keyboard opened from the Customize window; `act` runs in it.
    void InKeyboardDialog(CCustomizeSheet* sheet, std::function<void(QWidget*)> act)
    {
        int shown = 0;
        WhenModalShown("Customize Keyboard", act, &shown);
        UserPressButton(ControlOf(sheet, 12321));
        LetTheLoopRun();
        ASSERT_EQ(shown, 1);
    }
    // A user bar made with New... of the Toolbars page, named as offered.
    CUserDefinedToolBar* NewBar(CCustomizeSheet* sheet, const QString& expectedName)
    {
        QString offered;
        WhenModalShown("New Toolbar", [&](QWidget* window) {
            auto* edit = window->findChild<QLineEdit*>();
            if (edit)
                offered = edit->text();
            Press(window, "OK");
        });
        UserPressButton(ControlOf(&sheet->GetToolBarsPage(), 7100));
        LetTheLoopRun();
        EXPECT_EQ(offered.toStdString(), expectedName.toStdString());
        return frame->GetUserToolBars().empty() ? nullptr : frame->GetUserToolBars().back().get();
    }
};

// Ctrl+M assigned to Line in Customize Keyboard and Close: the key starts
// Line, the menu shows it, ZTKEY.SYS and the profile hold it, and all of it
// is there after a restart.
TEST_F(CustomizeWindow, AKeyAssignedInCustomizeKeyboardRunsItsCommandAfterARestart)
{
    CCustomizeSheet* sheet = OpenCustomize();
    ASSERT_TRUE(sheet);
    int shown = 0;
    WhenModalShown(
        "Customize Keyboard",
        [&](QWidget* window) {
            const auto lists = window->findChildren<QListWidget*>();
            ASSERT_EQ(lists.size(), 3);
            ClickItem(lists[0], "Draw");
            ClickItem(lists[1], "Line");
            auto* shortcut = window->findChild<QKeySequenceEdit*>("shortcut");
            ASSERT_TRUE(shortcut);
            UserKeyInto(shortcut, Qt::Key_M, Qt::ControlModifier);
            QApplication::processEvents();
            EXPECT_EQ(shortcut->keySequence().toString().toStdString(), "Ctrl+M");
            // The key is free: the assignment line says so.
            auto assignment = [window] {
                for (QLabel* label : window->findChildren<QLabel*>())
                    if (label->isVisible() && label->text().startsWith("Currently assigned to:"))
                        return label->text().toStdString();
                return std::string();
            };
            EXPECT_NE(assignment().find("[Unassigned]"), std::string::npos) << assignment();
            EXPECT_EQ(lists[1]->currentItem() ? lists[1]->currentItem()->text().toStdString() : "",
                "Line");
            ASSERT_TRUE(ButtonOf(window, "Assign"));
            EXPECT_TRUE(ButtonOf(window, "Assign")->isEnabled());
            Press(window, "Assign");
            EXPECT_EQ(lists[2]->count(), 1);
            if (lists[2]->count() == 1) {
                EXPECT_EQ(lists[2]->item(0)->text().toStdString(), "Ctrl+M");
            }
            // Typed again, the key is Line's.
            UserKeyInto(shortcut, Qt::Key_M, Qt::ControlModifier);
            EXPECT_NE(assignment().find("Line"), std::string::npos) << assignment();
            Press(window, "Close");
        },
        &shown);
    UserPressButton(ControlOf(sheet, 12321));
    LetTheLoopRun();
    ASSERT_EQ(shown, 1);
    CloseCustomize(sheet);

    EXPECT_EQ(MenuItemText("&Draw", "&Line").toStdString(), "&Line\tCtrl+M");
    Key(Qt::Key_M, Qt::ControlModifier);
    LetTheLoopRun();
    EXPECT_EQ(doc->GetCurrentCommand(), kLine);
    Key(Qt::Key_Escape);
    LetTheLoopRun();

    // ZTKEY.SYS lies beside the profile: the count, then the new entry first.
    QFile keys(dir.path() + "/ZTKEY.SYS");
    ASSERT_TRUE(keys.open(QIODevice::ReadOnly));
    const QByteArray text = keys.readAll();
    EXPECT_TRUE(text.contains("\r\n11,77,10025\r\n")) << text.left(80).toStdString();
    EXPECT_TRUE(
        text.startsWith(QByteArray::number(frame->GetKeyTable().size()) + "\r\n11,77,10025\r\n"));
    // The profile's block read by an outside reader: count, then flags 11,
    // a spare byte, 'M', Line.
    const QString decoded = PythonDecode(
        dir.path() + "/tessaly.ini", "class vectorACCEL", "class vectorACCELMainFrameAccel");
    if (!decoded.isEmpty()) {
        const QStringList bytes = decoded.split(' ');
        ASSERT_GE(bytes.size(), 10) << decoded.toStdString();
        EXPECT_EQ(bytes.mid(4, 6).join(' ').toStdString(), "11 0 77 0 41 39");
        EXPECT_EQ(bytes.size(), 4 + 6 * bytes[0].toInt());
    }

    Restart();
    EXPECT_EQ(MenuItemText("&Draw", "&Line").toStdString(), "&Line\tCtrl+M");
    Key(Qt::Key_M, Qt::ControlModifier);
    LetTheLoopRun();
    EXPECT_EQ(doc->GetCurrentCommand(), kLine);
}

// A button dragged with Alt from the Smartmouse bar onto a bar the user
// made: both bars' blocks are written again; the user bar's last button
// dragged off leaves "Empty toolbar"; after a restart the bars hold what
// they held.
TEST_F(CustomizeWindow, ButtonsDraggedBetweenBarsAreKeptInTheirBlocksAndComeBack)
{
    CCustomizeSheet* sheet = OpenCustomize();
    ASSERT_TRUE(sheet);
    CUserDefinedToolBar* user = NewBar(sheet, "Custom 1");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->GetDlgCtrlID(), 4572);
    CloseCustomize(sheet);
    EXPECT_EQ(Commands(*user), std::vector<int> { int(CCustToolBar::kPlaceholder) });
    EXPECT_EQ(GetProfileString("CustTool-State", "BarID0x11DC CAPTION", "").GetString(),
        std::string("Custom 1"));
    EXPECT_EQ(GetProfileInt("User Defined ToolBars", "Bar Count", 0), 1u);

    CSmartmouseBar& smart = frame->GetSmartmouseBar();
    Command(kSmartmouseBar);
    LetTheLoopRun();
    ASSERT_TRUE(smart.IsWindowVisible());
    const std::vector<int> before = Commands(smart);
    ASSERT_GE(before.size(), 3u);

    // Two buttons onto the user bar, the second behind the first.
    DragButton(smart, 0, ButtonAt(*user, 0));
    EXPECT_EQ(Commands(*user), std::vector<int> { before[0] });
    DragButton(smart, 0, ButtonAt(*user, 0, user->GetButtonWidget(0)->width() / 2 - 1));
    EXPECT_EQ(Commands(*user), (std::vector<int> { before[0], before[1] }));
    const std::vector<int> smartNow(before.begin() + 2, before.end());
    EXPECT_EQ(Commands(smart), smartNow);
    EXPECT_EQ(StoredCommands("BarID0x11DC"), (std::vector<int> { before[0], before[1] }));
    EXPECT_EQ(StoredCommands("BarID0x2ACB"), smartNow);
    // A plain press is the button's own click, no drag.
    UserPressButton(user->GetButtonWidget(0));
    LetTheLoopRun();
    EXPECT_EQ(Commands(*user), (std::vector<int> { before[0], before[1] }));

    // Both off the bars: the placeholder stands in, greyed.
    // Over the drawing: no customisable bar there.
    const QPoint desktop = widget->mapToGlobal(QPoint(500, 400));
    DragButton(*user, 1, desktop);
    DragButton(*user, 0, desktop);
    EXPECT_EQ(Commands(*user), std::vector<int> { int(CCustToolBar::kPlaceholder) });
    ASSERT_TRUE(user->GetButtonAction(0));
    EXPECT_EQ(user->GetButtonAction(0)->text().toStdString(), "Empty toolbar");
    EXPECT_FALSE(user->GetButtonAction(0)->isEnabled());
    // One back again, dropped on the placeholder: it goes.
    DragButton(smart, 0, ButtonAt(*user, 0));
    EXPECT_EQ(Commands(*user), std::vector<int> { before[2] });

    Restart();
    ASSERT_EQ(frame->GetUserToolBars().size(), 1u);
    CUserDefinedToolBar* back = frame->GetUserToolBars()[0].get();
    EXPECT_EQ(back->GetDlgCtrlID(), 4572);
    CString title;
    back->GetWindowText(title);
    EXPECT_EQ(std::string(title.GetString()), "Custom 1");
    EXPECT_EQ(Commands(*back), std::vector<int> { before[2] });
    const std::vector<int> smartLeft(before.begin() + 3, before.end());
    EXPECT_EQ(Commands(frame->GetSmartmouseBar()), smartLeft);
    // Reset gives the Smartmouse bar the buttons it was made with.
    frame->GetSmartmouseBar().OnResetButtons(TRUE);
    EXPECT_EQ(Commands(frame->GetSmartmouseBar()), before);
    EXPECT_EQ(StoredCommands("BarID0x2ACB"), before);
}

// Three user bars, the first deleted on the Toolbars page: the other two take
// ids 4572 and 4573 and their buttons are saved under those keys; the third
// key and the count follow, and so it is after a restart.
TEST_F(CustomizeWindow, DeletingTheFirstOfThreeUserBarsRenumbersTheOthers)
{
    CCustomizeSheet* sheet = OpenCustomize();
    ASSERT_TRUE(sheet);
    CUserDefinedToolBar* first = NewBar(sheet, "Custom 1");
    NewBar(sheet, "Custom 2");
    CUserDefinedToolBar* third = NewBar(sheet, "Custom 3");
    ASSERT_TRUE(first && third);
    ASSERT_EQ(frame->GetUserToolBars().size(), 3u);
    EXPECT_EQ(third->GetDlgCtrlID(), 4574);
    // A button for the third bar, put there as a drag would.
    CustButton button;
    button.command = kLine;
    button.state = CustButton::kButtonEnabled;
    third->InsertButton(-1, button);
    third->OnToolbarChange();
    EXPECT_EQ(StoredCommands("BarID0x11DE"), std::vector<int> { kLine });

    auto* list = qobject_cast<QListWidget*>(ControlOf(&sheet->GetToolBarsPage(), 7093));
    ClickItem(list, "Custom 1");
    const std::size_t asked = messages.requests().size();
    UserPressButton(ControlOf(&sheet->GetToolBarsPage(), 7102));
    // The question answered with its default, OK.
    ASSERT_EQ(messages.requests().size(), asked + 1);
    EXPECT_EQ(std::string(messages.requests().back().text.GetString()),
        "Do you really want to delete this toolbar?");
    LetTheLoopRun();
    ASSERT_EQ(frame->GetUserToolBars().size(), 2u);
    EXPECT_EQ(frame->GetUserToolBars()[0]->GetDlgCtrlID(), 4572);
    EXPECT_EQ(frame->GetUserToolBars()[1]->GetDlgCtrlID(), 4573);
    EXPECT_EQ(StoredCommands("BarID0x11DD"), std::vector<int> { kLine });
    EXPECT_EQ(GetProfileString("CustTool-State", "BarID0x11DD CAPTION", "").GetString(),
        std::string("Custom 3"));
    EXPECT_EQ(StoredCommands("BarID0x11DE"), std::vector<int> { -1 });
    EXPECT_TRUE(GetProfileString("CustTool-State", "BarID0x11DE CAPTION", "").IsEmpty());
    EXPECT_EQ(GetProfileInt("User Defined ToolBars", "Bar Count", 0), 2u);
    EXPECT_TRUE(list->findItems("Custom 1", Qt::MatchExactly).isEmpty());
    CloseCustomize(sheet);

    Restart();
    ASSERT_EQ(frame->GetUserToolBars().size(), 2u);
    CString title;
    frame->GetUserToolBars()[1]->GetWindowText(title);
    EXPECT_EQ(std::string(title.GetString()), "Custom 3");
    EXPECT_EQ(Commands(*frame->GetUserToolBars()[1]), std::vector<int> { kLine });
    // The next name goes on from the last offered.
    CCustomizeSheet* again = OpenCustomize();
    ASSERT_TRUE(again);
    NewBar(again, "Custom 4");
    CloseCustomize(again);
}

// Reset All gives the program's keys back at once: Esc after it keeps the
// reset, the profile holds the built-in table's marker, ZTKEY.SYS is gone,
// and a restart keeps the program's keys.
TEST_F(CustomizeWindow, ResetAllGivesTheProgramsKeysBackForGood)
{
    CCustomizeSheet* sheet = OpenCustomize();
    ASSERT_TRUE(sheet);
    InKeyboardDialog(sheet, [&](QWidget* window) {
        const auto lists = window->findChildren<QListWidget*>();
        ASSERT_EQ(lists.size(), 3);
        ClickItem(lists[0], "Draw");
        ClickItem(lists[1], "Line");
        UserKeyInto(
            window->findChild<QKeySequenceEdit*>("shortcut"), Qt::Key_M, Qt::ControlModifier);
        Press(window, "Assign");
        Press(window, "Close");
    });
    ASSERT_TRUE(QFile::exists(dir.path() + "/ZTKEY.SYS"));
    const std::size_t keys = frame->GetKeyTable().size();
    InKeyboardDialog(sheet, [&](QWidget* window) {
        Press(window, "Reset All...");
        const auto lists = window->findChildren<QListWidget*>();
        ASSERT_EQ(lists.size(), 3);
        ClickItem(lists[0], "Draw");
        ClickItem(lists[1], "Line");
        EXPECT_EQ(lists[2]->count(), 0);
        UserKeyInto(lists[1], Qt::Key_Escape);
    });
    CloseCustomize(sheet);
    EXPECT_EQ(frame->GetKeyTable().size(), keys - 1);
    EXPECT_EQ(MenuItemText("&Draw", "&Line").toStdString(), "&Line");
    EXPECT_FALSE(QFile::exists(dir.path() + "/ZTKEY.SYS"));
    const auto marker = ReadProfileBytes("class vectorACCEL", "class vectorACCELMainFrameAccel");
    EXPECT_EQ(
        marker, (std::optional<std::vector<BYTE>>(std::vector<BYTE> { 0xFF, 0xFF, 0xFF, 0xFF })));
    Key(Qt::Key_M, Qt::ControlModifier);
    LetTheLoopRun();
    EXPECT_NE(doc->GetCurrentCommand(), kLine);

    Restart();
    EXPECT_EQ(frame->GetKeyTable().size(), keys - 1);
    Key(Qt::Key_M, Qt::ControlModifier);
    LetTheLoopRun();
    EXPECT_NE(doc->GetCurrentCommand(), kLine);
}

// The drawing menus written to ZTMENU.SYS (CR LF, the command's token at
// column 41, the key text as \t), edited there, come back at the next
// start; Reset gives the program's menus back and the file goes.
TEST_F(CustomizeWindow, TheMenuFileGivesTheMenusAtStartAndResetGivesTheProgramsBack)
{
    ASSERT_TRUE(frame->SaveMenuFile());
    QFile file(dir.path() + "/ZTMENU.SYS");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    EXPECT_TRUE(text.startsWith("KORDALYNE MENU\r\nBEGIN\r\n    POPUP \"&File\"\r\n    BEGIN\r\n"));
    EXPECT_TRUE(text.endsWith("    END\r\nEND\r\n"));
    const QByteArray item = "        MENUITEM \"&Line\",";
    const int at = text.indexOf(item);
    ASSERT_GE(at, 0);
    const QByteArray line = text.mid(at, text.indexOf("\r\n", at) - at);
    ASSERT_GT(line.size(), 48);
    EXPECT_EQ(line.mid(item.size(), 48 - item.size()).trimmed(), QByteArray());
    EXPECT_NE(line[48], ' ') << line.toStdString();
    // Undo shows its key as \t and its text.
    EXPECT_TRUE(text.contains("MENUITEM \"&Undo\\tCtrl+Z\",")) << text.left(2000).toStdString();

    text.replace(item, "        MENUITEM \"&Straight Line\",");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    Restart();
    EXPECT_FALSE(MenuItemText("&Draw", "&Straight Line").isEmpty());
    EXPECT_TRUE(MenuItemText("&Draw", "&Line").isEmpty());
    EXPECT_FALSE(MenuItemText("&Edit", "&Undo").isEmpty());

    ASSERT_TRUE(frame->CanResetMenus());
    EXPECT_TRUE(frame->ResetMenus());
    EXPECT_FALSE(MenuItemText("&Draw", "&Line").isEmpty());
    EXPECT_TRUE(MenuItemText("&Draw", "&Straight Line").isEmpty());
    EXPECT_FALSE(QFile::exists(dir.path() + "/ZTMENU.SYS"));
    Restart();
    EXPECT_FALSE(MenuItemText("&Draw", "&Line").isEmpty());
}

// A menu file naming a command ZTCMD.INI does not know is refused at start
// with a message; the menus stay the program's.
TEST_F(CustomizeWindow, AMenuFileWithAnUnknownCommandIsRefusedAtStart)
{
    QFile file(dir.path() + "/ZTMENU.SYS");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("KORDALYNE MENU\r\nBEGIN\r\n    POPUP \"&Draw\"\r\n    BEGIN\r\n"
               "        MENUITEM \"&Line\",                      ID_NO_SUCH_COMMAND\r\n"
               "    END\r\nEND\r\n");
    file.close();
    const std::size_t asked = messages.requests().size();
    Restart();
    ASSERT_EQ(messages.requests().size(), asked + 1);
    EXPECT_NE(std::string(messages.requests().back().text.GetString()).find("ID_NO_SUCH_COMMAND"),
        std::string::npos);
    EXPECT_FALSE(MenuItemText("&Draw", "&Line").isEmpty());
    EXPECT_FALSE(MenuItemText("&File", "&New").isEmpty());
}

// An empty name makes no bar: it is refused with a message.
TEST_F(CustomizeWindow, AnEmptyBarNameIsRefused)
{
    CCustomizeSheet* sheet = OpenCustomize();
    ASSERT_TRUE(sheet);
    WhenModalShown("New Toolbar", [&](QWidget* window) {
        auto* edit = window->findChild<QLineEdit*>();
        ASSERT_TRUE(edit);
        edit->selectAll();
        UserKeyInto(edit, Qt::Key_Delete);
        Press(window, "OK");
    });
    const std::size_t asked = messages.requests().size();
    UserPressButton(ControlOf(&sheet->GetToolBarsPage(), 7100));
    LetTheLoopRun();
    EXPECT_TRUE(frame->GetUserToolBars().empty());
    ASSERT_EQ(messages.requests().size(), asked + 1);
    EXPECT_EQ(std::string(messages.requests().back().text.GetString()), "A tool bar needs a name.");
    EXPECT_EQ(GetProfileInt("User Defined ToolBars", "Bar Count", 0), 0u);
    CloseCustomize(sheet);
}

} // namespace

namespace {

using namespace test_support;

// A command dragged from the Commands page onto a user bar: the bar gets a
// copy of its button (the bar it came from keeps it); dropped off the bars
// it changes nothing; after a restart the user bar still holds it.
TEST_F(CustomizeWindow, ACommandDraggedFromTheCommandsPageLandsOnAUserBar)
{
    CCustomizeSheet* sheet = OpenCustomize();
    ASSERT_TRUE(sheet);
    CUserDefinedToolBar* user = NewBar(sheet, "Custom 1");
    ASSERT_TRUE(user);
    auto* tabs = qobject_cast<QTabBar*>(sheet->GetTabWidget());
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(1).toStdString(), "Commands");
    UserClick(tabs, tabs->tabRect(1).center());
    LetTheLoopRun();
    CCommandsPage* page = dynamic_cast<CCommandsPage*>(sheet->GetActivePage());
    ASSERT_TRUE(page);
    auto* bars = qobject_cast<QListWidget*>(ControlOf(page, 7093));
    auto* commands = qobject_cast<QListWidget*>(ControlOf(page, 7094));
    ASSERT_TRUE(bars && commands);
    // Only the program's own bars: no customisable one.
    EXPECT_TRUE(bars->findItems("Smartmouse Priority List", Qt::MatchExactly).isEmpty());
    EXPECT_TRUE(bars->findItems("Custom 1", Qt::MatchExactly).isEmpty());
    ClickItem(bars, "Standard");
    ASSERT_GT(commands->count(), 2);
    CPaletteBar& standard = frame->GetStandardBar();
    const std::vector<int> standardBefore = [&] {
        std::vector<int> ids;
        for (int i = 0; i < standard.GetCount(); ++i)
            ids.push_back(int(standard.GetItemID(i)));
        return ids;
    }();
    auto* lines = dynamic_cast<CListBox*>(page->GetDlgItem(7094));
    ASSERT_TRUE(lines);
    const int shown = int(standard.GetItemID(int(lines->GetItemData(1))));
    const QRect line = commands->visualItemRect(commands->item(1));
    UserClick(commands->viewport(), line.center());
    const QPoint to = commands->viewport()->mapFromGlobal(ButtonAt(*user, 0));
    UserDrag(commands->viewport(), line.center(), to);
    LetTheLoopRun();
    ASSERT_EQ(user->GetCount(), 1);
    const int dropped = int(user->GetItemID(0));
    EXPECT_EQ(dropped, shown);
    EXPECT_EQ(StoredCommands("BarID0x11DC"), std::vector<int> { dropped });
    // Off the bars: nothing changes.
    UserDrag(commands->viewport(), line.center(),
        commands->viewport()->mapFromGlobal(widget->mapToGlobal(QPoint(500, 400))));
    LetTheLoopRun();
    EXPECT_EQ(Commands(*user), std::vector<int> { dropped });
    std::vector<int> standardAfter;
    for (int i = 0; i < standard.GetCount(); ++i)
        standardAfter.push_back(int(standard.GetItemID(i)));
    EXPECT_EQ(standardAfter, standardBefore);
    CloseCustomize(sheet);

    Restart();
    ASSERT_EQ(frame->GetUserToolBars().size(), 1u);
    EXPECT_EQ(Commands(*frame->GetUserToolBars()[0]), std::vector<int> { dropped });
}

} // namespace

namespace {

using namespace test_support;

// A key bound in Customize Keyboard to a Plexscript file of the Plexscript
// folder runs it; ZTKEY.INI beside the profile names the file; after a
// restart the key still runs it; removing the key removes the file's values.
TEST_F(CustomizeWindow, AKeyBoundToAFileRunsItAndItsRemovalLeavesNoBinding)
{
    const QString folder = dir.path() + "/programs";
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* name : { "lines.PXS", "notes.txt" }) {
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    app->paths[kPlexscriptDir] = folder.toUtf8().constData();
    const std::string program = (folder + "/lines.PXS").toStdString();

    auto bind = [&](QWidget* window) {
        const auto lists = window->findChildren<QListWidget*>();
        ASSERT_EQ(lists.size(), 3);
        ClickItem(lists[0], "Plexscript");
        ASSERT_EQ(lists[1]->count(), 1); // the text file is no program
        ClickItem(lists[1], "lines.PXS");
        UserKeyInto(window->findChild<QKeySequenceEdit*>("shortcut"), Qt::Key_L,
            Qt::ControlModifier | Qt::ShiftModifier);
        Press(window, "Assign");
        EXPECT_EQ(lists[2]->count(), 1);
        Press(window, "Close");
    };
    CCustomizeSheet* sheet = OpenCustomize();
    ASSERT_TRUE(sheet);
    InKeyboardDialog(sheet, bind);
    CloseCustomize(sheet);
    const CString keys = (dir.path() + "/ZTKEY.INI").toUtf8().constData();
    EXPECT_EQ(std::string(GetPrivateProfileString("Command-File", "25001", "", keys).GetString()),
        program);
    EXPECT_EQ(
        std::string(GetPrivateProfileString("File-Command", "lines.PXS", "", keys).GetString()),
        "25001");
    Key(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    LetTheLoopRun();
    EXPECT_EQ(std::string(doc->GetRepeatPath().GetString()), program);

    Restart();
    app->paths[kPlexscriptDir] = folder.toUtf8().constData();
    doc->SetRepeatPath(CString());
    Key(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    LetTheLoopRun();
    EXPECT_EQ(std::string(doc->GetRepeatPath().GetString()), program);

    sheet = OpenCustomize();
    ASSERT_TRUE(sheet);
    InKeyboardDialog(sheet, [&](QWidget* window) {
        const auto lists = window->findChildren<QListWidget*>();
        ASSERT_EQ(lists.size(), 3);
        ClickItem(lists[0], "Plexscript");
        ClickItem(lists[1], "lines.PXS");
        ASSERT_EQ(lists[2]->count(), 1);
        ClickItem(lists[2], "Ctrl+Shift+L");
        Press(window, "Remove");
        Press(window, "Close");
    });
    CloseCustomize(sheet);
    EXPECT_TRUE(GetPrivateProfileString("Command-File", "25001", "", keys).IsEmpty());
    EXPECT_TRUE(GetPrivateProfileString("File-Command", "lines.PXS", "", keys).IsEmpty());
    // Nothing went into the program's folder.
    const QString programFolder = QString::fromUtf8(app->programDirectory.GetString());
    if (!programFolder.isEmpty() && QDir(programFolder) != QDir(dir.path())) {
        for (const char* name : { "ZTKEY.INI", "ZTKEY.SYS", "ZTMENU.SYS" }) {
            EXPECT_FALSE(QFile::exists(programFolder + "/" + name)) << name;
        }
    }
}

// With every id of the Plexscript range bound, one more file is refused with
// a message: no earlier binding is written over.
TEST_F(CustomizeWindow, AFullRangeOfFileCommandsIsRefusedWithAMessage)
{
    const QString folder = dir.path() + "/programs";
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile f(folder + "/last.pxs");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    app->paths[kPlexscriptDir] = folder.toUtf8().constData();
    const CString keys = (dir.path() + "/ZTKEY.INI").toUtf8().constData();
    {
        ProfileWriteBatch batch(keys);
        for (int id = 25001; id <= 25499; ++id)
            WritePrivateProfileString("Command-File", std::to_string(id).c_str(),
                ("/plans/p" + std::to_string(id) + ".pxs").c_str(), keys);
    }
    CCustomizeSheet* sheet = OpenCustomize();
    ASSERT_TRUE(sheet);
    const std::size_t asked = messages.requests().size();
    InKeyboardDialog(sheet, [&](QWidget* window) {
        const auto lists = window->findChildren<QListWidget*>();
        ASSERT_EQ(lists.size(), 3);
        ClickItem(lists[0], "Plexscript");
        ClickItem(lists[1], "last.pxs");
        UserKeyInto(window->findChild<QKeySequenceEdit*>("shortcut"), Qt::Key_L,
            Qt::ControlModifier | Qt::ShiftModifier);
        Press(window, "Assign");
        EXPECT_EQ(lists[2]->count(), 0);
        Press(window, "Close");
    });
    CloseCustomize(sheet);
    ASSERT_EQ(messages.requests().size(), asked + 1);
    EXPECT_NE(std::string(messages.requests().back().text.GetString()).find("25001 to 25499"),
        std::string::npos);
    EXPECT_EQ(std::string(GetPrivateProfileString("Command-File", "25499", "", keys).GetString()),
        "/plans/p25499.pxs");
    EXPECT_TRUE(GetPrivateProfileString("File-Command", "last.pxs", "", keys).IsEmpty());
}

} // namespace

namespace {

using namespace test_support;

// Line added at the top of the File menu on the Menu page: the menu bar shows
// it, ZTMENU.SYS keeps it, a restart brings it back; the page's Reset gives
// the program's menus back.
TEST_F(CustomizeWindow, AMenuEditedOnTheMenuPageComesBackAfterARestart)
{
    auto firstFileItem = [&] {
        for (QAction* top : frame->GetMainWindow()->menuBar()->actions())
            if (top->text() == "&File" && top->menu() && !top->menu()->actions().isEmpty())
                return top->menu()->actions().first()->text().toStdString();
        return std::string();
    };
    ASSERT_EQ(firstFileItem(), "&New\tCtrl+N");
    auto openMenuPage = [&](CCustomizeSheet* sheet) -> CPropertyPage* {
        auto* tabs = qobject_cast<QTabBar*>(sheet->GetTabWidget());
        EXPECT_TRUE(tabs && tabs->count() == 4);
        if (!tabs || tabs->count() != 4)
            return nullptr;
        EXPECT_EQ(tabs->tabText(2).toStdString(), "Menu");
        UserClick(tabs, tabs->tabRect(2).center());
        LetTheLoopRun();
        return sheet->GetActivePage();
    };
    CCustomizeSheet* sheet = OpenCustomize();
    ASSERT_TRUE(sheet);
    CPropertyPage* page = openMenuPage(sheet);
    ASSERT_TRUE(page);
    ClickItem(qobject_cast<QListWidget*>(ControlOf(page, 3165)), "Draw");
    ClickItem(qobject_cast<QListWidget*>(ControlOf(page, 3170)), "Line");
    auto* name = qobject_cast<QLineEdit*>(ControlOf(page, 3169));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text().toStdString(), "&Line");
    UserPressButton(ControlOf(page, 3167)); // Add, at the File menu's first place
    LetTheLoopRun();
    EXPECT_EQ(firstFileItem(), "&Line");
    QFile file(dir.path() + "/ZTMENU.SYS");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        file.readAll().contains("    POPUP \"&File\"\r\n    BEGIN\r\n        MENUITEM \"&Line\","));
    file.close();
    CloseCustomize(sheet);

    Restart();
    EXPECT_EQ(firstFileItem(), "&Line");
    sheet = OpenCustomize();
    ASSERT_TRUE(sheet);
    page = openMenuPage(sheet);
    ASSERT_TRUE(page);
    UserPressButton(ControlOf(page, 3160)); // Reset
    LetTheLoopRun();
    EXPECT_EQ(firstFileItem(), "&New\tCtrl+N");
    EXPECT_FALSE(QFile::exists(dir.path() + "/ZTMENU.SYS"));
    CloseCustomize(sheet);
}

} // namespace

namespace {

using namespace test_support;

// Large buttons and tool tips on the Toolbars page apply to every bar: the
// customisable ones keep their buttons in the other size.
TEST_F(CustomizeWindow, LargeButtonsAndToolTipsApplyToTheBars)
{
    CCustomizeSheet* sheet = OpenCustomize();
    ASSERT_TRUE(sheet);
    CUserDefinedToolBar* user = NewBar(sheet, "Custom 1");
    ASSERT_TRUE(user);
    CSmartmouseBar& smart = frame->GetSmartmouseBar();
    const CSize before = smart.GetButtonSize();
    const std::vector<int> buttons = Commands(smart);
    auto* large = qobject_cast<QAbstractButton*>(ControlOf(&sheet->GetToolBarsPage(), 6228));
    ASSERT_TRUE(large);
    const bool wasLarge = large->isChecked();
    UserPressButton(large);
    LetTheLoopRun();
    EXPECT_NE(large->isChecked(), wasLarge);
    EXPECT_NE(smart.GetButtonSize(), before);
    EXPECT_EQ(user->GetButtonSize(), smart.GetButtonSize());
    EXPECT_EQ(frame->GetStandardBar().GetButtonSize(), smart.GetButtonSize());
    EXPECT_EQ(Commands(smart), buttons);
    UserPressButton(large);
    LetTheLoopRun();
    EXPECT_EQ(smart.GetButtonSize(), before);

    auto* tips = qobject_cast<QAbstractButton*>(ControlOf(&sheet->GetToolBarsPage(), 6229));
    ASSERT_TRUE(tips);
    ASSERT_TRUE(tips->isChecked());
    UserPressButton(tips);
    LetTheLoopRun();
    EXPECT_FALSE(smart.GetBarStyle() & CBRS_TOOLTIPS);
    EXPECT_FALSE(frame->GetStandardBar().GetBarStyle() & CBRS_TOOLTIPS);
    UserPressButton(tips);
    LetTheLoopRun();
    EXPECT_TRUE(frame->GetStandardBar().GetBarStyle() & CBRS_TOOLTIPS);
    CloseCustomize(sheet);
}

} // namespace

namespace {

using namespace test_support;

// Rename.. gives a user bar a new title, kept in the profile; an empty one is
// refused with a message and the bar keeps its title.
TEST_F(CustomizeWindow, RenameKeepsANewTitleAndRefusesAnEmptyOne)
{
    CCustomizeSheet* sheet = OpenCustomize();
    ASSERT_TRUE(sheet);
    CUserDefinedToolBar* user = NewBar(sheet, "Custom 1");
    ASSERT_TRUE(user);
    auto* list = qobject_cast<QListWidget*>(ControlOf(&sheet->GetToolBarsPage(), 7093));
    auto rename = [&](const QString& to) {
        ClickItem(list,
            list->findItems("Custom", Qt::MatchStartsWith).value(0)
                ? list->findItems("Custom", Qt::MatchStartsWith)[0]->text()
                : QString("Custom 1"));
        WhenModalShown("Rename Toolbar", [to](QWidget* window) {
            auto* edit = window->findChild<QLineEdit*>();
            ASSERT_TRUE(edit);
            edit->selectAll();
            if (to.isEmpty())
                UserKeyInto(edit, Qt::Key_Delete);
            else
                UserTypeInto(edit, to);
            Press(window, "OK");
        });
        UserPressButton(ControlOf(&sheet->GetToolBarsPage(), 7101));
        LetTheLoopRun();
    };
    rename("Custom Plans");
    CString title;
    user->GetWindowText(title);
    EXPECT_EQ(std::string(title.GetString()), "Custom Plans");
    EXPECT_EQ(
        std::string(GetProfileString("CustTool-State", "BarID0x11DC CAPTION", "").GetString()),
        "Custom Plans");
    const std::size_t asked = messages.requests().size();
    rename("");
    ASSERT_EQ(messages.requests().size(), asked + 1);
    user->GetWindowText(title);
    EXPECT_EQ(std::string(title.GetString()), "Custom Plans");
    CloseCustomize(sheet);
}

} // namespace

namespace {

using namespace test_support;

// Menu Bar... on the Menu page adds a menu to the drawing windows' bar, which
// ZTMENU.SYS brings back after a restart; renamed and removed there again.
TEST_F(CustomizeWindow, AMenuOfTheBarAddedInMenuBarComesBackAfterARestart)
{
    auto barTitles = [&] {
        std::vector<std::string> titles;
        for (QAction* top : frame->GetMainWindow()->menuBar()->actions())
            titles.push_back(top->text().toStdString());
        return titles;
    };
    auto inMenuBar = [&](std::function<void(QWidget*)> act) {
        CCustomizeSheet* sheet = OpenCustomize();
        ASSERT_TRUE(sheet);
        auto* tabs = qobject_cast<QTabBar*>(sheet->GetTabWidget());
        ASSERT_TRUE(tabs && tabs->count() == 4);
        UserClick(tabs, tabs->tabRect(2).center());
        LetTheLoopRun();
        int shown = 0;
        WhenModalShown("Menu Bar", act, &shown);
        UserPressButton(ControlOf(sheet->GetActivePage(), 3178));
        LetTheLoopRun();
        EXPECT_EQ(shown, 1);
        CloseCustomize(sheet);
    };
    const std::vector<std::string> before = barTitles();
    ASSERT_FALSE(before.empty());
    inMenuBar([&](QWidget* window) {
        auto* list = window->findChild<QListWidget*>();
        ASSERT_TRUE(list);
        ClickItem(list, "------- End Menu Bar -------");
        UserTypeInto(window->findChild<QLineEdit*>(), "&Plans");
        Press(window, "Add");
        Press(window, "Close");
    });
    std::vector<std::string> added = before;
    added.push_back("&Plans");
    EXPECT_EQ(barTitles(), added);

    Restart();
    EXPECT_EQ(barTitles(), added);
    inMenuBar([&](QWidget* window) {
        auto* list = window->findChild<QListWidget*>();
        ASSERT_TRUE(list);
        ClickItem(list, "&Plans");
        auto* edit = window->findChild<QLineEdit*>();
        edit->selectAll();
        UserTypeInto(edit, "&Drawings");
        Press(window, "Rename");
        EXPECT_FALSE(list->findItems("&Drawings", Qt::MatchExactly).isEmpty());
        ClickItem(list, "&Drawings");
        Press(window, "Remove");
        Press(window, "Close");
    });
    EXPECT_EQ(barTitles(), before);
    Restart();
    EXPECT_EQ(barTitles(), before);
}

} // namespace

namespace {

using namespace test_support;

// A Plexscript file added to the File menu on the Menu page: its item runs
// the file (its binding in "Menu-Command-File" beside the profile); removed,
// the item takes its binding with it.
TEST_F(CustomizeWindow, AFileAddedToAMenuRunsItAndItsRemovalLeavesNoBinding)
{
    const QString folder = dir.path() + "/programs";
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile f(folder + "/lines.PXS");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    app->paths[kPlexscriptDir] = folder.toUtf8().constData();
    const std::string program = (folder + "/lines.PXS").toStdString();
    const CString keys = (dir.path() + "/ZTKEY.INI").toUtf8().constData();

    CCustomizeSheet* sheet = OpenCustomize();
    ASSERT_TRUE(sheet);
    auto* tabs = qobject_cast<QTabBar*>(sheet->GetTabWidget());
    ASSERT_TRUE(tabs && tabs->count() == 4);
    UserClick(tabs, tabs->tabRect(2).center());
    LetTheLoopRun();
    CPropertyPage* page = sheet->GetActivePage();
    ClickItem(qobject_cast<QListWidget*>(ControlOf(page, 3165)), "Plexscript");
    ClickItem(qobject_cast<QListWidget*>(ControlOf(page, 3170)), "lines.PXS");
    EXPECT_EQ(qobject_cast<QLineEdit*>(ControlOf(page, 3169))->text().toStdString(), "lines");
    UserPressButton(ControlOf(page, 3167)); // Add, first in the File menu
    LetTheLoopRun();
    EXPECT_EQ(
        std::string(GetPrivateProfileString("Menu-Command-File", "25001", "", keys).GetString()),
        program);
    EXPECT_EQ(MenuItemText("&File", "lines").toStdString(), "lines");
    CloseCustomize(sheet);
    Command(25001);
    LetTheLoopRun();
    EXPECT_EQ(std::string(doc->GetRepeatPath().GetString()), program);

    sheet = OpenCustomize();
    ASSERT_TRUE(sheet);
    page = sheet->GetActivePage();
    ASSERT_TRUE(page);
    UserPressButton(ControlOf(page, 3162)); // Remove, the first place
    LetTheLoopRun();
    EXPECT_TRUE(MenuItemText("&File", "lines").isEmpty());
    EXPECT_TRUE(GetPrivateProfileString("Menu-Command-File", "25001", "", keys).IsEmpty());
    CloseCustomize(sheet);
}

} // namespace

namespace {

using namespace test_support;

// While a button is dragged the target bar shows the insertion mark where the
// drop would go: across the left edge of the button under the cursor's left
// half, across the right edge of the last button past its middle; the mark
// goes with the drop.
TEST_F(CustomizeWindow, ADragShowsWhereTheButtonWouldGo)
{
    CCustomizeSheet* sheet = OpenCustomize();
    ASSERT_TRUE(sheet);
    CUserDefinedToolBar* user = NewBar(sheet, "Custom 1");
    ASSERT_TRUE(user);
    CloseCustomize(sheet);
    CSmartmouseBar& smart = frame->GetSmartmouseBar();
    Command(kSmartmouseBar);
    LetTheLoopRun();
    DragButton(smart, 0, ButtonAt(*user, 0));
    DragButton(smart, 0, ButtonAt(*user, 0, user->GetButtonWidget(0)->width() / 2 - 1));
    ASSERT_EQ(user->GetCount(), 2);

    QWidget* source = smart.GetButtonWidget(0);
    ASSERT_TRUE(source);
    const QPoint from = source->rect().center();
    auto markOn = [&]() -> QWidget* {
        auto* mark = user->GetWidget()->findChild<QWidget*>("insert mark");
        return mark && mark->isVisible() ? mark : nullptr;
    };
    auto buttonRect = [&](int i) {
        CRect r;
        user->GetItemRect(i, &r);
        return r;
    };
    UserPress(source, from, Qt::LeftButton, Qt::AltModifier);
    UserMove(source,
        source->mapFromGlobal(ButtonAt(*user, 1, -user->GetButtonWidget(1)->width() / 4)),
        Qt::AltModifier);
    LetTheLoopRun();
    QWidget* mark = markOn();
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->geometry(),
        QRect(buttonRect(1).left - 3, buttonRect(1).top + 1, 6, buttonRect(1).Height() - 2));
    UserMove(source,
        source->mapFromGlobal(ButtonAt(*user, 1, user->GetButtonWidget(1)->width() / 4)),
        Qt::AltModifier);
    LetTheLoopRun();
    ASSERT_TRUE(markOn());
    EXPECT_EQ(markOn()->geometry().left(), buttonRect(1).right - 3);
    UserRelease(source,
        source->mapFromGlobal(ButtonAt(*user, 1, user->GetButtonWidget(1)->width() / 4)),
        Qt::LeftButton, Qt::AltModifier);
    LetTheLoopRun();
    EXPECT_FALSE(markOn());
    EXPECT_EQ(user->GetCount(), 3);
}

} // namespace

// Reset on the Toolbars page gives the buttons the bar had when the window
// opened, even after they changed in it; with Ctrl the ones it was made
// with. The result is the bar's saved state after a restart.
TEST_F(CustomizeWindow, ResetGivesTheButtonsAsTheWindowOpenedAndWithCtrlTheProgramsOwn)
{
    CSmartmouseBar& smart = frame->GetSmartmouseBar();
    Command(kSmartmouseBar);
    LetTheLoopRun();
    ASSERT_TRUE(smart.IsWindowVisible());
    const std::vector<int> made = Commands(smart);
    ASSERT_GE(made.size(), 3u);
    const QPoint desktop = widget->mapToGlobal(QPoint(500, 400));

    // One button off in a first session: the second opens on the rest.
    CCustomizeSheet* sheet = OpenCustomize();
    ASSERT_TRUE(sheet);
    DragButton(smart, 0, desktop);
    CloseCustomize(sheet);
    const std::vector<int> opened(made.begin() + 1, made.end());
    ASSERT_EQ(Commands(smart), opened);

    sheet = OpenCustomize();
    ASSERT_TRUE(sheet);
    DragButton(smart, 0, desktop);
    DragButton(smart, 0, desktop);
    ASSERT_EQ(Commands(smart), std::vector<int>(made.begin() + 3, made.end()));
    CString title;
    smart.GetWindowText(title);
    auto* list = qobject_cast<QListWidget*>(ControlOf(&sheet->GetToolBarsPage(), 7093));
    ClickItem(list, QString::fromUtf8(title.GetString()));
    QWidget* reset = ControlOf(&sheet->GetToolBarsPage(), 7103);
    ASSERT_TRUE(reset && reset->isEnabled());

    UserPressButton(reset);
    LetTheLoopRun();
    EXPECT_EQ(Commands(smart), opened);
    EXPECT_EQ(StoredCommands("BarID0x2ACB"), opened);
    // Again: the copy is the bar's own, the reset did not use it up.
    DragButton(smart, 0, desktop);
    UserPressButton(reset);
    LetTheLoopRun();
    EXPECT_EQ(Commands(smart), opened);

    UserClick(reset, reset->rect().center(), Qt::LeftButton, Qt::ControlModifier);
    LetTheLoopRun();
    EXPECT_EQ(Commands(smart), made);
    EXPECT_EQ(StoredCommands("BarID0x2ACB"), made);
    DragButton(smart, 0, desktop);
    UserPressButton(reset);
    LetTheLoopRun();
    EXPECT_EQ(Commands(smart), opened);
    CloseCustomize(sheet);

    Restart();
    EXPECT_EQ(Commands(frame->GetSmartmouseBar()), opened);
}

namespace {

using namespace test_support;

class ShortcutKeysPage : public CustomizeWindow {
protected:
    CPropertyPage* OpenPage(CCustomizeSheet* sheet)
    {
        auto* tabs = qobject_cast<QTabBar*>(sheet->GetTabWidget());
        EXPECT_TRUE(tabs && tabs->count() == 4);
        if (!tabs || tabs->count() != 4)
            return nullptr;
        EXPECT_EQ(tabs->tabText(3).toStdString(), "Shortcut Keys");
        UserClick(tabs, tabs->tabRect(3).center());
        LetTheLoopRun();
        return sheet->GetActivePage();
    }
    QListWidget* List(CPropertyPage* page, int id) const
    {
        return qobject_cast<QListWidget*>(ControlOf(page, id));
    }
    // The New Key list stepped through with the arrow keys to the key.
    static void ChooseKey(CPropertyPage* page, const QString& key)
    {
        auto* combo = qobject_cast<QComboBox*>(ControlOf(page, 3146));
        ASSERT_TRUE(combo);
        UserKeyInto(combo, Qt::Key_Home);
        for (int i = 0; i < combo->count() && combo->currentText() != key; ++i)
            UserKeyInto(combo, Qt::Key_Down);
        ASSERT_EQ(combo->currentText().toStdString(), key.toStdString());
    }
    static void SetBox(CPropertyPage* page, int id, bool on)
    {
        auto* box = qobject_cast<QAbstractButton*>(ControlOf(page, id));
        ASSERT_TRUE(box);
        if (box->isChecked() != on)
            UserPressButton(box);
    }
    static std::string NewKeyText(CPropertyPage* page)
    {
        auto* label = qobject_cast<QLabel*>(ControlOf(page, 3151));
        return label ? label->text().toStdString() : "?";
    }
    static std::vector<std::string> Items(QListWidget* list)
    {
        std::vector<std::string> texts;
        for (int i = 0; list && i < list->count(); ++i)
            texts.push_back(list->item(i)->text().toStdString());
        return texts;
    }
};

// The New Key list holds the letters, F1 to F12, the digits and the named
// keys; a key chosen with Ctrl and Shift shows its text, "-IN USE-" when it
// runs something; Assign binds it to Line at once (the menu shows it, the key
// runs Line) and Save as Default writes ZTKEY.SYS; after a restart the key
// still runs Line.
TEST_F(ShortcutKeysPage, AKeyChosenFromTheListRunsItsCommandAtOnceAndAfterARestart)
{
    CCustomizeSheet* sheet = OpenCustomize();
    ASSERT_TRUE(sheet);
    CPropertyPage* page = OpenPage(sheet);
    ASSERT_TRUE(page);
    auto* combo = qobject_cast<QComboBox*>(ControlOf(page, 3146));
    ASSERT_TRUE(combo);
    ASSERT_EQ(combo->count(), 66);
    EXPECT_EQ(combo->itemText(0).toStdString(), "A");
    EXPECT_EQ(combo->itemText(26).toStdString(), "F1");
    EXPECT_EQ(combo->itemText(37).toStdString(), "F12");
    EXPECT_EQ(combo->itemText(38).toStdString(), "0");
    EXPECT_EQ(combo->itemText(48).toStdString(), "Del");
    EXPECT_EQ(combo->itemText(65).toStdString(), "Down");
    // The categories: the menus, the line, the files' categories.
    const std::vector<std::string> categories = Items(List(page, 3140));
    ASSERT_GE(categories.size(), 6u);
    EXPECT_EQ(categories[0], "File");
    EXPECT_EQ(std::vector<std::string>(categories.end() - 5, categories.end()),
        (std::vector<std::string> {
            "----------------------------------", "Plexscript", "Executable", "Macro", "Symbol" }));

    ClickItem(List(page, 3140), "Draw");
    ClickItem(List(page, 3141), "Line");
    QWidget* assign = ControlOf(page, 3143);
    ASSERT_TRUE(assign);
    EXPECT_FALSE(assign->isEnabled()); // no key chosen yet
    ChooseKey(page, "N");
    SetBox(page, 3149, true);
    EXPECT_EQ(NewKeyText(page), "Ctrl+N   -IN USE-"); // New's key
    SetBox(page, 3150, true);
    ChooseKey(page, "M");
    EXPECT_EQ(NewKeyText(page), "Ctrl+Shift+M");
    EXPECT_TRUE(assign->isEnabled());
    SetBox(page, 6221, true); // Save as Default
    UserPressButton(assign);
    LetTheLoopRun();
    EXPECT_EQ(Items(List(page, 3147)), std::vector<std::string> { "Ctrl+Shift+M" });
    EXPECT_EQ(NewKeyText(page), "Ctrl+Shift+M   -IN USE-");
    EXPECT_EQ(MenuItemText("&Draw", "&Line").toStdString(), "&Line\tCtrl+Shift+M");
    QFile file(dir.path() + "/ZTKEY.SYS");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("\r\n15,77,10025\r\n"));
    file.close();
    CloseCustomize(sheet);
    Key(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    LetTheLoopRun();
    EXPECT_EQ(doc->GetCurrentCommand(), kLine);
    Key(Qt::Key_Escape);
    LetTheLoopRun();

    Restart();
    EXPECT_EQ(MenuItemText("&Draw", "&Line").toStdString(), "&Line\tCtrl+Shift+M");
    Key(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    LetTheLoopRun();
    EXPECT_EQ(doc->GetCurrentCommand(), kLine);
    Key(Qt::Key_Escape);
    LetTheLoopRun();

    // Removed on the page: the key runs nothing, the menu shows none.
    sheet = OpenCustomize();
    ASSERT_TRUE(sheet);
    page = OpenPage(sheet);
    ASSERT_TRUE(page);
    ClickItem(List(page, 3140), "Draw");
    ClickItem(List(page, 3141), "Line");
    ClickItem(List(page, 3147), "Ctrl+Shift+M");
    UserPressButton(ControlOf(page, 3144));
    LetTheLoopRun();
    EXPECT_TRUE(Items(List(page, 3147)).empty());
    CloseCustomize(sheet);
    EXPECT_EQ(MenuItemText("&Draw", "&Line").toStdString(), "&Line");
}

// Reset All on the page gives the program's keys back at once, without a
// question: the key assigned runs nothing, ZTKEY.SYS goes, and so it stays
// after a restart.
TEST_F(ShortcutKeysPage, ResetAllGivesTheProgramsKeysBackAndRemovesTheKeyFile)
{
    CCustomizeSheet* sheet = OpenCustomize();
    ASSERT_TRUE(sheet);
    CPropertyPage* page = OpenPage(sheet);
    ASSERT_TRUE(page);
    ClickItem(List(page, 3140), "Draw");
    ClickItem(List(page, 3141), "Line");
    ChooseKey(page, "F8");
    SetBox(page, 6221, true);
    UserPressButton(ControlOf(page, 3143));
    LetTheLoopRun();
    ASSERT_EQ(MenuItemText("&Draw", "&Line").toStdString(), "&Line\tF8");
    ASSERT_TRUE(QFile::exists(dir.path() + "/ZTKEY.SYS"));
    const std::size_t asked = messages.requests().size();
    UserPressButton(ControlOf(page, 3145));
    LetTheLoopRun();
    EXPECT_EQ(messages.requests().size(), asked);
    EXPECT_TRUE(Items(List(page, 3147)).empty());
    EXPECT_EQ(NewKeyText(page), "F8");
    EXPECT_FALSE(QFile::exists(dir.path() + "/ZTKEY.SYS"));
    EXPECT_EQ(MenuItemText("&Draw", "&Line").toStdString(), "&Line");
    CloseCustomize(sheet);
    Key(Qt::Key_F8);
    LetTheLoopRun();
    EXPECT_NE(doc->GetCurrentCommand(), kLine);

    Restart();
    EXPECT_EQ(MenuItemText("&Draw", "&Line").toStdString(), "&Line");
    Key(Qt::Key_F8);
    LetTheLoopRun();
    EXPECT_NE(doc->GetCurrentCommand(), kLine);
}

// A file category lists its folder's files; Directory... chooses another
// folder (the field shows it, the list its files, and so after a restart); a
// key assigned to a file runs it and names it in ZTKEY.INI; the same key
// given to a menu command takes the file's values away.
TEST_F(ShortcutKeysPage, DirectoryChoosesTheFolderAndAKeyRunsAFileThere)
{
    const QString first = dir.path() + "/first";
    const QString other = dir.path() + "/other";
    ASSERT_TRUE(QDir().mkpath(first) && QDir().mkpath(other));
    for (const QString& path : { first + "/old.pxs", other + "/lines.PXS", other + "/notes.txt" }) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    app->paths[kPlexscriptDir] = first.toUtf8().constData();
    const std::string program = (other + "/lines.PXS").toStdString();
    const CString keys = (dir.path() + "/ZTKEY.INI").toUtf8().constData();

    CCustomizeSheet* sheet = OpenCustomize();
    ASSERT_TRUE(sheet);
    CPropertyPage* page = OpenPage(sheet);
    ASSERT_TRUE(page);
    QWidget* directory = ControlOf(page, 6290);
    ASSERT_TRUE(directory);
    EXPECT_FALSE(directory->isEnabled()); // a menu is chosen
    EXPECT_FALSE(ControlOf(page, 6291)->isVisible());
    ClickItem(List(page, 3140), "Plexscript");
    EXPECT_TRUE(directory->isEnabled());
    EXPECT_TRUE(ControlOf(page, 6291)->isVisible());
    EXPECT_EQ(Items(List(page, 3141)), std::vector<std::string> { "old.pxs" });
    auto* label = qobject_cast<QLabel*>(ControlOf(page, 6293));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text().toStdString(), "Files:");

    int shown = 0;
    WhenShown<QFileDialog>(
        [&](QFileDialog* d) {
            ++shown;
            EXPECT_EQ(QDir(d->directory()), QDir(first));
            auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(edit);
            UserTypeInto(edit, other);
            UserKeyInto(edit, Qt::Key_Return);
        },
        {}, 5000);
    UserPressButton(directory);
    LetTheLoopRun();
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(QDir(QString::fromUtf8(app->paths[kPlexscriptDir].GetString())), QDir(other));
    EXPECT_EQ(Items(List(page, 3141)), std::vector<std::string> { "lines.PXS" });
    auto* field = qobject_cast<QLineEdit*>(ControlOf(page, 6291));
    ASSERT_TRUE(field);
    EXPECT_EQ(QDir(field->text()), QDir(other));

    ClickItem(List(page, 3141), "lines.PXS");
    ChooseKey(page, "F7");
    UserPressButton(ControlOf(page, 3143));
    LetTheLoopRun();
    EXPECT_EQ(Items(List(page, 3147)), std::vector<std::string> { "F7" });
    EXPECT_EQ(std::string(GetPrivateProfileString("Command-File", "25001", "", keys).GetString()),
        program);
    EXPECT_EQ(
        std::string(GetPrivateProfileString("File-Command", "lines.PXS", "", keys).GetString()),
        "25001");
    CloseCustomize(sheet);
    Key(Qt::Key_F7);
    LetTheLoopRun();
    EXPECT_EQ(std::string(doc->GetRepeatPath().GetString()), program);

    Restart();
    doc->SetRepeatPath(CString());
    Key(Qt::Key_F7);
    LetTheLoopRun();
    EXPECT_EQ(std::string(doc->GetRepeatPath().GetString()), program);
    sheet = OpenCustomize();
    ASSERT_TRUE(sheet);
    page = OpenPage(sheet);
    ASSERT_TRUE(page);
    ClickItem(List(page, 3140), "Plexscript");
    EXPECT_EQ(Items(List(page, 3141)), std::vector<std::string> { "lines.PXS" });

    // F7 given to Line: the file is no key's any more.
    ClickItem(List(page, 3140), "Draw");
    ClickItem(List(page, 3141), "Line");
    ChooseKey(page, "F7");
    EXPECT_EQ(NewKeyText(page), "F7   -IN USE-");
    UserPressButton(ControlOf(page, 3143));
    LetTheLoopRun();
    EXPECT_TRUE(GetPrivateProfileString("Command-File", "25001", "", keys).IsEmpty());
    EXPECT_TRUE(GetPrivateProfileString("File-Command", "lines.PXS", "", keys).IsEmpty());
    CloseCustomize(sheet);
    Key(Qt::Key_F7);
    LetTheLoopRun();
    EXPECT_EQ(doc->GetCurrentCommand(), kLine);
}

} // namespace

namespace {

using namespace test_support;

class MenuPageChange : public CustomizeWindow {
protected:
    CPropertyPage* OpenPage(CCustomizeSheet* sheet)
    {
        auto* tabs = qobject_cast<QTabBar*>(sheet->GetTabWidget());
        EXPECT_TRUE(tabs && tabs->count() == 4);
        if (!tabs || tabs->count() != 4)
            return nullptr;
        UserClick(tabs, tabs->tabRect(2).center());
        LetTheLoopRun();
        return sheet->GetActivePage();
    }
    // A combo box's entry chosen with the arrow keys.
    static void Choose(CPropertyPage* page, int id, const QString& text)
    {
        auto* combo = qobject_cast<QComboBox*>(ControlOf(page, id));
        ASSERT_TRUE(combo);
        UserKeyInto(combo, Qt::Key_Home);
        for (int i = 0; i < combo->count() && combo->currentText() != text; ++i)
            UserKeyInto(combo, Qt::Key_Down);
        ASSERT_EQ(combo->currentText().toStdString(), text.toStdString());
    }
    static void TypeName(CPropertyPage* page, const QString& text)
    {
        QWidget* name = ControlOf(page, 3169);
        ASSERT_TRUE(name);
        UserClickInto(name);
        UserTypeOver(name, text);
    }
    static std::string Name(CPropertyPage* page)
    {
        auto* name = qobject_cast<QLineEdit*>(ControlOf(page, 3169));
        return name ? name->text().toStdString() : "?";
    }
    // The drawing menu of this title, its item's command at `text`.
    UINT DrawingItemId(const char* menu, const char* text) const
    {
        CMenu* bar = frame->GetDrawingMenuBar();
        for (int m = 0; bar && m < int(bar->GetMenuItemCount()); ++m) {
            CString title;
            bar->GetMenuString(UINT(m), title, MF_BYPOSITION);
            CMenu* popup = bar->GetSubMenu(m);
            if (!popup || title != menu)
                continue;
            for (int i = 0; i < int(popup->GetMenuItemCount()); ++i) {
                CString item;
                popup->GetMenuString(UINT(i), item, MF_BYPOSITION);
                if (item.Left(item.Find('\t') >= 0 ? item.Find('\t') : item.GetLength()) == text)
                    return popup->GetMenuItemID(i);
            }
        }
        return 0;
    }
};

// Directory... on the Menu page chooses the folder of a file category (it
// is greyed for the menus): the Commands list shows that folder's files.
TEST_F(MenuPageChange, DirectoryChoosesTheFolderAFileCategoryLists)
{
    const QString first = dir.path() + "/first";
    const QString other = dir.path() + "/other";
    ASSERT_TRUE(QDir().mkpath(first) && QDir().mkpath(other));
    for (const QString& path : { first + "/old.pxs", other + "/lines.PXS" }) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    app->paths[kPlexscriptDir] = first.toUtf8().constData();
    CCustomizeSheet* sheet = OpenCustomize();
    ASSERT_TRUE(sheet);
    CPropertyPage* page = OpenPage(sheet);
    ASSERT_TRUE(page);
    QWidget* directory = ControlOf(page, 3479);
    ASSERT_TRUE(directory);
    auto* categories = qobject_cast<QListWidget*>(ControlOf(page, 3165));
    auto* commands = qobject_cast<QListWidget*>(ControlOf(page, 3170));
    ClickItem(categories, "Draw");
    EXPECT_FALSE(directory->isEnabled());
    ClickItem(categories, "Plexscript");
    ASSERT_TRUE(directory->isEnabled());
    ASSERT_EQ(commands->count(), 1);
    EXPECT_EQ(commands->item(0)->text().toStdString(), "old.pxs");
    int shown = 0;
    WhenShown<QFileDialog>(
        [&](QFileDialog* d) {
            ++shown;
            EXPECT_EQ(QDir(d->directory()), QDir(first));
            auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(edit);
            UserTypeInto(edit, other);
            UserKeyInto(edit, Qt::Key_Return);
        },
        {}, 5000);
    UserPressButton(directory);
    LetTheLoopRun();
    ASSERT_EQ(shown, 1);
    ASSERT_EQ(commands->count(), 1);
    EXPECT_EQ(commands->item(0)->text().toStdString(), "lines.PXS");
    EXPECT_EQ(QDir(QString::fromUtf8(app->paths[kPlexscriptDir].GetString())), QDir(other));
    CloseCustomize(sheet);
}

// Change with Auto names an item anew and keeps its command; Popup Menu
// renames a pop-up, which keeps its items; a place at an end, or Auto at a
// pop-up, changes nothing (Change greyed), and Auto adds nothing. The names
// are there after a restart.
TEST_F(MenuPageChange, AutoRenamesAnItemKeepingItsCommandAndAPopUpKeepsItsItems)
{
    CCustomizeSheet* sheet = OpenCustomize();
    ASSERT_TRUE(sheet);
    CPropertyPage* page = OpenPage(sheet);
    ASSERT_TRUE(page);
    QWidget* change = ControlOf(page, 3161);
    QWidget* add = ControlOf(page, 3167);
    ASSERT_TRUE(change && add);
    ASSERT_EQ(DrawingItemId("&Draw", "&Line"), kLine);

    ClickItem(qobject_cast<QListWidget*>(ControlOf(page, 3165)), "Draw");
    Choose(page, 3477, "&Draw");
    Choose(page, 3478, "&Line");
    ClickItem(qobject_cast<QListWidget*>(ControlOf(page, 3170)), "< Auto >");
    EXPECT_EQ(Name(page), "&Line");
    EXPECT_FALSE(add->isEnabled());
    EXPECT_TRUE(change->isEnabled());
    TypeName(page, "Straight &Line");
    UserPressButton(change);
    LetTheLoopRun();
    EXPECT_EQ(DrawingItemId("&Draw", "Straight &Line"), kLine);
    EXPECT_EQ(DrawingItemId("&Draw", "&Line"), 0u);
    auto* places = qobject_cast<QComboBox*>(ControlOf(page, 3478));
    ASSERT_TRUE(places);
    EXPECT_EQ(places->currentText().toStdString(), "Straight &Line");

    // A pop-up made first in the menu, with a command in it.
    Choose(page, 3478, "Straight &Line");
    ClickItem(qobject_cast<QListWidget*>(ControlOf(page, 3170)), "< Popup Menu >");
    TypeName(page, "&Shapes");
    EXPECT_TRUE(add->isEnabled());
    UserPressButton(add);
    LetTheLoopRun();
    Choose(page, 3478, "--- < End Popup > ---");
    EXPECT_FALSE(change->isEnabled());
    ClickItem(qobject_cast<QListWidget*>(ControlOf(page, 3170)), "Line");
    UserPressButton(add);
    LetTheLoopRun();
    Choose(page, 3478, "< &Shapes >");
    ClickItem(qobject_cast<QListWidget*>(ControlOf(page, 3170)), "< Auto >");
    EXPECT_FALSE(change->isEnabled());
    ClickItem(qobject_cast<QListWidget*>(ControlOf(page, 3170)), "< Popup Menu >");
    TypeName(page, "&Forms");
    ASSERT_TRUE(change->isEnabled());
    UserPressButton(change);
    LetTheLoopRun();
    EXPECT_EQ(places->currentText().toStdString(), "< &Forms >");
    ASSERT_GE(places->count(), 3);
    EXPECT_EQ(places->itemText(places->currentIndex() + 1).toStdString(), "   &Line");
    Choose(page, 3478, "------- End Menu -------");
    EXPECT_FALSE(change->isEnabled());
    CloseCustomize(sheet);

    Restart();
    EXPECT_EQ(DrawingItemId("&Draw", "Straight &Line"), kLine);
    CMenu* bar = frame->GetDrawingMenuBar();
    ASSERT_TRUE(bar);
    bool forms = false;
    for (int m = 0; m < int(bar->GetMenuItemCount()); ++m) {
        CString title;
        bar->GetMenuString(UINT(m), title, MF_BYPOSITION);
        if (title != "&Draw" || !bar->GetSubMenu(m))
            continue;
        CMenu* draw = bar->GetSubMenu(m);
        CString first;
        draw->GetMenuString(0, first, MF_BYPOSITION);
        forms = first == "&Forms" && draw->GetSubMenu(0)
            && draw->GetSubMenu(0)->GetMenuItemID(0) == kLine;
    }
    EXPECT_TRUE(forms);
}

} // namespace

namespace {

using namespace test_support;

// A click with Shift on a button of a customisable bar goes nowhere (the
// command does not run); a plain click runs it.
TEST_F(CustomizeWindow, AShiftClickOnACustomisableBarRunsNothing)
{
    CCustomizeSheet* sheet = OpenCustomize();
    ASSERT_TRUE(sheet);
    CUserDefinedToolBar* user = NewBar(sheet, "Custom 1");
    ASSERT_TRUE(user);
    auto* tabs = qobject_cast<QTabBar*>(sheet->GetTabWidget());
    ASSERT_TRUE(tabs);
    UserClick(tabs, tabs->tabRect(1).center());
    LetTheLoopRun();
    CCommandsPage* page = dynamic_cast<CCommandsPage*>(sheet->GetActivePage());
    ASSERT_TRUE(page);
    auto* bars = qobject_cast<QListWidget*>(ControlOf(page, 7093));
    auto* commands = qobject_cast<QListWidget*>(ControlOf(page, 7094));
    auto* lines = dynamic_cast<CListBox*>(page->GetDlgItem(7094));
    ASSERT_TRUE(bars && commands && lines);
    // The Line button of a program's bar dragged onto the user bar.
    int found = -1;
    for (int b = 0; b < bars->count() && found < 0; ++b) {
        ClickItem(bars, bars->item(b)->text());
        CPaletteBar* bar = page->GetCurrentBar();
        for (int i = 0; bar && i < commands->count() && found < 0; ++i)
            if (bar->GetItemID(int(lines->GetItemData(i))) == kLine)
                found = i;
    }
    ASSERT_GE(found, 0);
    const QRect line = commands->visualItemRect(commands->item(found));
    UserClick(commands->viewport(), line.center());
    UserDrag(commands->viewport(), line.center(),
        commands->viewport()->mapFromGlobal(ButtonAt(*user, 0)));
    LetTheLoopRun();
    ASSERT_EQ(Commands(*user), std::vector<int> { kLine });
    CloseCustomize(sheet);

    QWidget* button = user->GetButtonWidget(0);
    ASSERT_TRUE(button && button->isVisible());
    ASSERT_NE(doc->GetCurrentCommand(), kLine);
    UserClick(button, button->rect().center(), Qt::LeftButton, Qt::ShiftModifier);
    LetTheLoopRun();
    EXPECT_NE(doc->GetCurrentCommand(), kLine);
    UserPressButton(button);
    LetTheLoopRun();
    EXPECT_EQ(doc->GetCurrentCommand(), kLine);
}

} // namespace

namespace {

using namespace test_support;

// While a button is dragged the cursor is the drag's own, 32 x 32 with the
// hot spot at (4, 2): the move's over a customisable bar, the removal's (a
// box with a cross added) elsewhere; the drop gives the cursor back.
TEST_F(CustomizeWindow, ADragShowsTheMoveCursorOverABarAndTheRemovalsElsewhere)
{
    CCustomizeSheet* sheet = OpenCustomize();
    ASSERT_TRUE(sheet);
    CUserDefinedToolBar* user = NewBar(sheet, "Custom 1");
    ASSERT_TRUE(user);
    CloseCustomize(sheet);
    CSmartmouseBar& smart = frame->GetSmartmouseBar();
    Command(kSmartmouseBar);
    LetTheLoopRun();
    ASSERT_GE(smart.GetCount(), 3);
    auto cursorShape = [] {
        const QCursor* c = QApplication::overrideCursor();
        return c ? int(c->shape()) : -1;
    };
    const int before = cursorShape();
    ASSERT_NE(before, int(Qt::BitmapCursor));
    QWidget* source = smart.GetButtonWidget(0);
    ASSERT_TRUE(source);
    const QPoint overBar = source->mapFromGlobal(ButtonAt(*user, 0));
    const QPoint offBars = source->mapFromGlobal(widget->mapToGlobal(QPoint(500, 400)));
    auto shown = [](QImage* picture, QImage* mask) {
        const QCursor* cursor = QApplication::overrideCursor();
        ASSERT_TRUE(cursor);
        EXPECT_EQ(cursor->shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor->hotSpot(), QPoint(4, 2));
        *picture = cursor->bitmap().toImage();
        *mask = cursor->mask().toImage();
        EXPECT_EQ(picture->size(), QSize(32, 32));
    };
    auto opaque = [](const QImage& mask) {
        int n = 0;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                n += mask.pixelIndex(x, y) != 0 ? 1 : 0;
        return n;
    };

    UserPress(source, source->rect().center(), Qt::LeftButton, Qt::AltModifier);
    UserMove(source, overBar, Qt::AltModifier);
    LetTheLoopRun();
    QImage move, moveMask, removal, removalMask, again, againMask;
    shown(&move, &moveMask);
    UserMove(source, offBars, Qt::AltModifier);
    LetTheLoopRun();
    shown(&removal, &removalMask);
    EXPECT_NE(removal, move);
    // The removal's box lies beside the arrow and its button: more of it
    // shows.
    EXPECT_GT(opaque(removalMask), opaque(moveMask));
    UserMove(source, overBar, Qt::AltModifier);
    LetTheLoopRun();
    shown(&again, &againMask);
    EXPECT_EQ(again, move);
    UserRelease(source, overBar, Qt::LeftButton, Qt::AltModifier);
    LetTheLoopRun();
    EXPECT_EQ(cursorShape(), before);
}

} // namespace
