// Every item of the drawing's menu bar chosen once in a fresh program, as a
// new user would: through the main frame's command gate, with one line drawn
// and selected. An item either does its work (a command starts, a dialog or
// message shows, the drawing changes) or shows greyed in its menu; no item
// only beeps, and a command whose handler still waits is never offered.
#include "../support/drawing_window.h"
#include "commands/dispatch/command_map.h"
#include "platform/menu.h"
#include "platform/menu_template.h"

#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

constexpr UINT kDrawingMenu = 3;
constexpr WORD kLine = 10025;
constexpr WORD kSelectAll = 10133;
constexpr WORD kEsc = 10070;
constexpr WORD kNewWindow = 57648;

struct MenuCase {
    UINT id;
    std::string path; // the pop-ups above it and the item, for the name
};

void PrintTo(const MenuCase& c, std::ostream* os)
{
    *os << c.id << " " << c.path;
}

void Collect(
    const std::vector<MenuItemTemplate>& items, const std::string& path, std::vector<MenuCase>& out)
{
    for (const MenuItemTemplate& item : items) {
        std::string text = item.text.GetString();
        if (const auto tab = text.find('\t'); tab != std::string::npos)
            text.resize(tab);
        if (item.flags & MF_POPUP) {
            Collect(item.items, path + text + "_", out);
            continue;
        }
        if (item.flags & MF_SEPARATOR || item.id == 0)
            continue;
        out.push_back({ item.id, path + text });
    }
}

std::vector<MenuCase> MenuItems()
{
    std::vector<MenuCase> items;
    if (const std::optional<MenuTemplate> parsed = LoadMenuTemplate(kDrawingMenu))
        Collect(parsed->items, "", items);
    return items;
}

std::string CaseName(const ::testing::TestParamInfo<MenuCase>& info)
{
    std::string name;
    for (char c : info.param.path) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    return name + "_" + std::to_string(info.param.id) + "_" + std::to_string(info.index);
}

// The pop-up of `menu` (or one below it) that holds `id`.
CMenu* PopupHolding(CMenu* menu, UINT id)
{
    const int count = int(menu->GetMenuItemCount());
    for (int pos = 0; pos < count; ++pos) {
        if (menu->GetMenuItemID(pos) == id)
            return menu;
        if (CMenu* sub = menu->GetSubMenu(pos))
            if (CMenu* found = PopupHolding(sub, id))
                return found;
    }
    return nullptr;
}

class MenuItemChosen : public test_support::DrawingWindowTest,
                       public ::testing::WithParamInterface<MenuCase> {
protected:
    // The mail commands reach a mail tool of the test's own, which takes the
    // message and ends: no mail program of the machine starts.
    void SetUp() override
    {
        ASSERT_TRUE(tools.isValid());
        QFile mail(tools.filePath("xdg-email"));
        ASSERT_TRUE(mail.open(QIODevice::WriteOnly));
        mail.write("#!/bin/sh\nexit 0\n");
        mail.close();
        mail.setPermissions(mail.permissions() | QFileDevice::ExeOwner);
        savedPath = qgetenv("PATH");
        qputenv("PATH", (tools.path() + ":" + QString::fromLocal8Bit(savedPath)).toLocal8Bit());
        DrawingWindowTest::SetUp();
    }
    // Answers every dialog the command opens with Cancel and closes any
    // pop-up menu it tracks, counting the dialogs.
    void WatchDialogs()
    {
        poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [this] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (!window->isVisible() || window->windowModality() == Qt::NonModal)
                    continue;
                ++dialogs;
                // The program's own dialogs end on Esc (their Cancel).
                if (auto* dialog = qobject_cast<QDialog*>(window))
                    dialog->reject();
                else
                    test_support::UserKey(window, Qt::Key_Escape);
                if (window->isVisible())
                    window->close();
                return;
            }
        });
        poll->start();
    }
    void TearDown() override
    {
        delete poll;
        DrawingWindowTest::TearDown();
        qputenv("PATH", savedPath);
    }
    QTemporaryDir tools;
    QByteArray savedPath;

    // Whether the item shows greyed when its pop-up opens.
    bool Greyed(UINT id)
    {
        CMenu* bar = frame->GetMenu();
        CMenu* popup = bar ? PopupHolding(bar, id) : nullptr;
        if (!popup)
            return false;
        frame->SendMessage(WM_INITMENUPOPUP, WPARAM(popup->GetSafeHmenu()), 0);
        return (popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) != 0;
    }

    QTimer* poll = nullptr;
    int dialogs = 0;
};

TEST_P(MenuItemChosen, RunsOrShowsGreyed)
{
    const MenuCase& item = GetParam();
    // A line drawn with Line (two clicks and Enter) and selected with
    // Select All.
    Command(kLine);
    Click(QPoint(300, 300));
    Click(QPoint(500, 400));
    Key(Qt::Key_Return);
    Command(kEsc);
    Command(kSelectAll);
    QApplication::processEvents();
    ASSERT_EQ(Entities().size(), 1u);
    ASSERT_TRUE(doc->HasSelection());

    const bool greyed = Greyed(item.id);
    if (const DocCommandRow* row = FindDocumentCommandRow(item.id, DocEntryKind::Command);
        row && IsWaitingCommand(*row)) {
        EXPECT_TRUE(greyed) << "waits for " << row->waitsFor << " but is offered";
    }
    if (greyed)
        return;

    WatchDialogs();
    const std::size_t beeps = messages.beeps().size();
    const std::size_t shown = messages.requests().size();
    const int depth = doc->GetCommandDepth();
    const WORD running = doc->GetCurrentCommand();
    const int nextId = doc->GetNextEntityID();
    const std::size_t entities = Entities().size();
    const bool modified = doc->IsModified();
    const HWND self = frame->GetSafeHwnd();

    Command(WORD(item.id));
    QApplication::processEvents();

    if (CWnd::FromHandle(self) != frame)
        return; // the program or its window closed: Exit, Close
    const bool acted = dialogs > 0 || messages.requests().size() != shown
        || doc != app->GetCurrentDocument() || doc->GetCommandDepth() != depth
        || doc->GetCurrentCommand() != running || doc->GetNextEntityID() != nextId
        || Entities().size() != entities || doc->IsModified() != modified;
    EXPECT_FALSE(messages.beeps().size() != beeps && !acted) << "only beeps";
    for (std::size_t i = shown; i < messages.requests().size(); ++i)
        EXPECT_FALSE(messages.requests()[i].text.IsEmpty()) << "an empty message box";
}

INSTANTIATE_TEST_SUITE_P(DrawingMenu, MenuItemChosen, ::testing::ValuesIn(MenuItems()), CaseName);

using NewWindow = test_support::DrawingWindowTest;

// Window > New Window opens a second window on the same drawing, which
// shows the drawing; closing it leaves the first.
TEST_F(NewWindow, OpensASecondWindowOnTheDrawing)
{
    Command(kLine);
    Click(QPoint(300, 300));
    Click(QPoint(500, 400));
    Key(Qt::Key_Return);
    Command(kEsc);
    QApplication::processEvents();
    ASSERT_EQ(Entities().size(), 1u);
    const std::size_t beeps = messages.beeps().size();

    Command(kNewWindow);
    QApplication::processEvents();
    EXPECT_EQ(messages.beeps().size(), beeps);
    ASSERT_EQ(doc->GetViews().size(), 2u);
    auto* second = dynamic_cast<CKrdView*>(doc->GetViews()[1]);
    ASSERT_TRUE(second);
    ASSERT_NE(second, view);
    EXPECT_EQ(frame->MDIGetActive(), second->GetParentFrame());
    EXPECT_EQ(app->GetCurrentDocument(), doc);

    // The new window fits the paper to its own size and shows the line.
    second->RedrawWindow();
    QApplication::processEvents();
    const QImage other = second->GetClientImage().copy();
    int ink = 0;
    for (int y = 0; y < other.height(); ++y)
        for (int x = 0; x < other.width(); ++x)
            ink += other.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
    EXPECT_GT(ink, 100);

    second->GetParentFrame()->SendMessage(WM_CLOSE, 0, 0);
    QApplication::processEvents();
    EXPECT_EQ(doc->GetViews().size(), 1u);
    EXPECT_EQ(app->GetCurrentDocument(), doc);
}

} // namespace

// ---------------------------------------------------------------------------
// Every enabled item of the main window's menus, chosen through the command
// gate, does something a person sees within the loop's next turns: a window
// or a pop-up menu shows (answered with Esc, which must close it), a message
// box says something, a command starts, the drawing or its modified mark
// changes, the view zooms or scrolls, the screen shows something else (a
// bar, the prompt line, the drawing), or an item of the menus turns its check
// or grey. "Command failed!" with nothing more, or with "This command is not
// available in this version.", is no answer: such an item shows greyed.

namespace {

constexpr UINT kMainMenu = 2;
constexpr WORD kClose = 57602;
constexpr UINT kCommandFailedString = 64045;
constexpr UINT kNotAvailableString = 65100;

// The items whose work a test window cannot show, each with the reason.
constexpr UINT kUnseenInATest[] = {
    // They paint again what the window shows already.
    10040, // Redraw
    10106, // Refresh
    10350, // Regenerate All Views
    // Nothing is minimised to arrange.
    57649, // Arrange Icons
    // Two lines leave nothing to distribute between them.
    10765, // Distribute Vertical
    10769, // Distribute Horizontal
    // The message is the mail program's to show, not this one's.
    10422, // Send...
    10423, // Send All Documents...
    // The program is in that mode already: it is the idle command.
    10000, // Object Select Mode
    // The drawing is selected already.
    10133, // Select All
    // Kept for Apply Formatting, which shows it; and nothing is picked up
    // yet for Apply Formatting.
    11087, // Pick Up Formatting
    11088, // Apply Formatting
    // The whole drawing is selected: its order stays as it is.
    10617, // To Front
    10619, // Forward One
    // The lines have the current colour already, and no fill to take away.
    10407, // Change Color
    10410, // Change Outline Color
    10044, // Color Apply to Selection
    10522, // No Fill
    // The line style of the next objects: nothing drawn shows it.
    10537, // No Line
    // Two straight lines give them nothing to do: nothing to break, to
    // convert to lines, to explode or to order for a cutter, no point picked
    // on a line to add or remove, and no text.
    10067, // Break Line
    10437, // Explode Selected Objects
    10438, // Vector Convert
    10475, // Optimize Cutter Path
    10625, // Remove a Point
    10627, // Add a Point
    10791, // Decrease Size (a selected text's)
    10792, // Increase Size
    // Even spacing of the two selected lines: the first and last stay, and
    // there is nothing between them to move (the selection tools' window
    // tests space three).
    10765, // Distribute Vertical
    10769, // Distribute Horizontal
    // Snaps of the next click, and the snap modes whose items show no check:
    // the next click shows them.
    10072, // Line Snap
    10163, // Intersect-1
    10222, // Disable Snap Mode
    10375, // Linesnap Move
    10376, // Intersect-1 Move
    10377, // Intersect-2 Move
    10379, // Midpoint Move
};

bool UnseenInATest(UINT id)
{
    return std::find(std::begin(kUnseenInATest), std::end(kUnseenInATest), id)
        != std::end(kUnseenInATest);
}

std::vector<MenuCase> MenuItemsOf(UINT menu)
{
    std::vector<MenuCase> items;
    if (const std::optional<MenuTemplate> parsed = LoadMenuTemplate(menu))
        Collect(parsed->items, "", items);
    return items;
}

// "Command failed!" alone, or with the reason that the command is not built.
bool IsRefusal(const CString& text)
{
    CString failed;
    CString notAvailable;
    if (!LoadString(kCommandFailedString, failed) || !LoadString(kNotAvailableString, notAvailable))
        return false;
    return text == failed || text == failed + "\n" + notAvailable;
}

// Each item of the menu and its pop-ups with its grey and check, as the
// menu shows them when it drops down.
void MenuStates(CWnd* frame, CMenu* menu, std::vector<UINT>& out)
{
    const int count = int(menu->GetMenuItemCount());
    for (int pos = 0; pos < count; ++pos) {
        if (CMenu* sub = menu->GetSubMenu(pos)) {
            frame->SendMessage(WM_INITMENUPOPUP, WPARAM(sub->GetSafeHmenu()), 0);
            MenuStates(frame, sub, out);
            continue;
        }
        out.push_back(menu->GetMenuItemID(pos));
        out.push_back(menu->GetMenuState(UINT(pos), MF_BYPOSITION) & (MF_GRAYED | MF_CHECKED));
    }
}

// An entity as the drawing holds it: its id, kind, colour, fill, group key
// and points.
void DescribeEntity(CEntity& entity, std::vector<double>& out)
{
    out.push_back(entity.GetID());
    out.push_back(entity.GetTypeCode());
    out.push_back(double(entity.GetColor()));
    out.push_back(entity.GetFillKind());
    out.push_back(entity.GetGroupKey());
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    if (!points.empty())
        entity.GetPoints(points.data(), int(points.size()), 0);
    for (const CPoint3D& p : points)
        out.insert(out.end(), { p.x, p.y, p.z });
}

// What a person sees of the program.
struct Sight {
    std::vector<QWidget*> windows;
    QImage screen;
    std::vector<UINT> menus;
    CDocument* document = nullptr;
    std::size_t views = 0;
    int depth = 0;
    WORD running = 0;
    std::vector<double> entities;
    bool modified = false;
    double zoom = 0.0;
    CPoint scroll;

    bool operator==(const Sight&) const = default;
};

class MenuItemSeen : public MenuItemChosen {
protected:
    void TearDown() override
    {
        delete answer;
        MenuItemChosen::TearDown();
    }

    // Answers every window and pop-up menu the item opens with Esc, as a
    // person leaves what they did not want. A window's own loop ends on the
    // Esc, so one still up after many more turns of it did not take the Esc:
    // that fails the item, and the window is closed.
    void AnswerWithEsc()
    {
        answer = new QTimer;
        answer->setInterval(5);
        QObject::connect(answer, &QTimer::timeout, answer, [this] {
            QWidget* open = QApplication::activePopupWidget();
            for (QWidget* window : QApplication::topLevelWidgets())
                if (!open && window->isVisible() && window->windowModality() != Qt::NonModal)
                    open = window;
            if (!open)
                return;
            if (open != answered) {
                answered = open;
                turnsSinceEsc = 0;
                ++opened;
                test_support::UserKey(open, Qt::Key_Escape);
                return;
            }
            if (++turnsSinceEsc < 40)
                return;
            ADD_FAILURE() << "Esc leaves \"" << open->windowTitle().toStdString() << "\" open";
            answered = nullptr;
            open->close();
        });
        answer->start();
    }

    Sight Look()
    {
        Sight sight;
        test_support::LetTheLoopRun();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowType() != Qt::ToolTip)
                sight.windows.push_back(window);
        std::sort(sight.windows.begin(), sight.windows.end());
        sight.screen = test_support::ShownPicture(frame->GetWidget());
        if (CMenu* bar = frame->GetMenu())
            MenuStates(frame, bar, sight.menus);
        sight.document = app->GetCurrentDocument();
        if (!doc || sight.document != doc)
            return sight;
        sight.views = doc->GetViews().size();
        sight.depth = doc->GetCommandDepth();
        sight.running = doc->GetCurrentCommand();
        for (CEntity* entity : Entities())
            DescribeEntity(*entity, sight.entities);
        sight.modified = doc->IsModified();
        sight.zoom = view->GetZoomFactor();
        sight.scroll = view->GetScrollPosition();
        return sight;
    }

    // Chooses the item, when it is offered, and expects to see what it did.
    void ExpectSeen(const MenuCase& item)
    {
        if (Greyed(item.id) || UnseenInATest(item.id))
            return;
        const Sight before = Look();
        const std::size_t said = messages.requests().size();
        AnswerWithEsc();
        const HWND self = frame->GetSafeHwnd();
        Command(WORD(item.id));
        if (CWnd::FromHandle(self) != frame)
            return; // the program closed: Exit
        const Sight after = Look();
        bool told = false;
        for (std::size_t i = said; i < messages.requests().size(); ++i)
            told = told || !IsRefusal(messages.requests()[i].text);
        EXPECT_TRUE(opened > 0 || told || after != before)
            << item.path << " is offered and shows nothing";
    }

    QTimer* answer = nullptr;
    QWidget* answered = nullptr;
    int turnsSinceEsc = 0;
    int opened = 0;
};

// With two lines drawn, one nearly level (so that Selection Ortho has
// something to square), both selected, and nothing on the clipboard, as in a
// fresh session.
TEST_P(MenuItemSeen, ShowsWhatItDid)
{
    QGuiApplication::clipboard()->clear();
    Command(kLine);
    Click(QPoint(300, 300));
    Click(QPoint(500, 320));
    Key(Qt::Key_Return);
    Command(kEsc);
    Command(kLine);
    Click(QPoint(340, 380));
    Click(QPoint(460, 520));
    Key(Qt::Key_Return);
    Command(kEsc);
    Command(kSelectAll);
    QApplication::processEvents();
    ASSERT_EQ(Entities().size(), 2u);
    ASSERT_TRUE(doc->HasSelection());
    ExpectSeen(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    DrawingMenu, MenuItemSeen, ::testing::ValuesIn(MenuItemsOf(kDrawingMenu)), CaseName);

class MainMenuItemSeen : public MenuItemSeen { };

// With no drawing open.
TEST_P(MainMenuItemSeen, ShowsWhatItDid)
{
    Command(kClose);
    QApplication::processEvents();
    ASSERT_EQ(app->GetCurrentDocument(), nullptr);
    doc = nullptr;
    view = nullptr;
    ExpectSeen(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    MainMenu, MainMenuItemSeen, ::testing::ValuesIn(MenuItemsOf(kMainMenu)), CaseName);

} // namespace
