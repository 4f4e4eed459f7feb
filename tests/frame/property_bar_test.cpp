// The property bar's ten kinds, its place kept through a kind change, the
// Property menu, and both following the selection in a drawing window.
#include "../support/drawing_window.h"
#include "../support/test_app_context.h"
#include "commands/dispatch/command_map.h"
#include "context/context_menu.h"
#include "entities/entity_types.h"
#include "entities/grid_entity.h"
#include "entities/text_entity.h"
#include "frame_test_support.h"
#include "geometry/type_codes.h"
#include "items/draw_item_entity.h"
#include "items/text_box_item.h"
#include "platform/menu.h"
#include "text/editing/format_bar.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr UINT kPropertyBar = 10947;
constexpr WORD kLine = 10025;
constexpr WORD kRectangle = 10029;

// The commands of pop-up `popup` of menu 4368 after its title (0 for a
// separator).
std::vector<UINT> PopupItems(int popup)
{
    std::vector<UINT> ids;
    CMenu menu;
    CMenu* items = menu.LoadMenu(4368) ? menu.GetSubMenu(popup) : nullptr;
    for (int pos = 1; items && pos < int(items->GetMenuItemCount()); ++pos)
        ids.push_back(items->GetMenuItemID(pos));
    return ids;
}

std::vector<UINT> BarItems(const CToolBar& bar)
{
    std::vector<UINT> ids;
    for (int i = 0; i < bar.GetCount(); ++i)
        ids.push_back(bar.GetItemID(i));
    return ids;
}

// The menu bar's "&Property" menu.
CMenu* PropertyMenuOf(CFrameWnd* frame)
{
    CMenu* bar = frame->GetMenu();
    for (int pos = 0; bar && pos < int(bar->GetMenuItemCount()); ++pos) {
        CString text;
        bar->GetMenuString(UINT(pos), text, MF_BYPOSITION);
        if (text == "&Property")
            return bar->GetSubMenu(pos);
    }
    return nullptr;
}

// The commands of a menu (0 for a separator) and their texts.
std::vector<UINT> MenuIds(CMenu* menu, int from = 0)
{
    std::vector<UINT> ids;
    for (int pos = from; menu && pos < int(menu->GetMenuItemCount()); ++pos)
        ids.push_back(menu->GetMenuItemID(pos));
    return ids;
}
std::vector<std::string> MenuTexts(CMenu* menu, int from = 0)
{
    std::vector<std::string> texts;
    for (int pos = from; menu && pos < int(menu->GetMenuItemCount()); ++pos) {
        CString text;
        menu->GetMenuString(UINT(pos), text, MF_BYPOSITION);
        texts.emplace_back(text.GetString());
    }
    return texts;
}

std::vector<UINT> PropertyMenuItems(CFrameWnd* frame)
{
    return MenuIds(PropertyMenuOf(frame));
}

QDockWidget* FrameOf(CControlBar& bar)
{
    for (QWidget* w = bar.GetWidget(); w; w = w->parentWidget())
        if (auto* dock = qobject_cast<QDockWidget*>(w))
            return dock;
    return nullptr;
}

int Cells(const std::vector<UINT>& buttons)
{
    int n = 0;
    for (UINT id : buttons)
        n += id != 0;
    return n;
}

// --- The kinds ------------------------------------------------------------------------

struct KindCase {
    const char* name;
    BOOL (CMainFrame::*build)();
    int kind;
    const char* title;
    int popup; // of menu 4368: the buttons
};
void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << c.name;
}

const KindCase kKinds[] = {
    { "General", &CMainFrame::SetPropertyBarGeneral, 1, "Property", 9 },
    { "Line", &CMainFrame::SetPropertyBarLine, 2, "Line Property", 6 },
    { "Shape2D", &CMainFrame::SetPropertyBar2DShape, 3, "2-D Shape Property", 3 },
    { "Shape3D", &CMainFrame::SetPropertyBar3DShape, 4, "3-D Shape Property", 7 },
    { "Picture", &CMainFrame::SetPropertyBarPicture, 5, "Picture Property", 4 },
    { "TextArt", &CMainFrame::SetPropertyBarTextArt, 6, "TextArt Property", 2 },
    { "TextBox", &CMainFrame::SetPropertyBarTextBox, 7, "Textbox Property", 1 },
    { "Group", &CMainFrame::SetPropertyBarGroup, 8, "Group", 8 },
    { "Multiple", &CMainFrame::SetPropertyBarMultiple, 9, "Multiple", 5 },
    { "ClipArt", &CMainFrame::SetPropertyBarClipArt, 10, "Clip Art Property", 10 },
};

class PropertyBarKinds : public MainFrameTest, public ::testing::WithParamInterface<KindCase> { };

TEST_P(PropertyBarKinds, TakeTheirStripButtonsAndTitle)
{
    const KindCase& c = GetParam();
    CPaletteBar& bar = frame->GetPropertyBar();
    // From another kind, so that every switch changes something.
    ASSERT_TRUE(c.kind == 9 ? frame->SetPropertyBarLine() : frame->SetPropertyBarMultiple());
    ASSERT_TRUE(std::invoke(c.build, frame));
    EXPECT_EQ(frame->GetPropertyBarKind(), c.kind);
    CString title;
    bar.GetWindowText(title);
    EXPECT_STREQ(title.GetString(), c.title);
    EXPECT_EQ(bar.GetDlgCtrlID(), int(kPropertyBar));
    const std::vector<UINT> buttons = PopupItems(c.popup);
    ASSERT_FALSE(buttons.empty());
    // The Text Art and text box kinds end with their boxes: a separator,
    // then one over which each box stands.
    std::vector<UINT> shown = buttons;
    const std::vector<UINT> boxes = c.kind == 6 ? std::vector<UINT> { 3585, 3584 }
        : c.kind == 7                           ? std::vector<UINT> { 3589 }
                                                : std::vector<UINT> {};
    if (!boxes.empty())
        shown.insert(shown.end(), boxes.size() + 1, ID_SEPARATOR);
    EXPECT_EQ(BarItems(bar), shown);
    for (UINT box : boxes)
        EXPECT_TRUE(bar.GetDlgItem(int(box))) << box;
    // One cell a button in the large set's size.
    ASSERT_TRUE(bar.GetBitmap());
    EXPECT_EQ(bar.GetBitmap()->size(), QSize(24 * Cells(buttons), 23));
}

INSTANTIATE_TEST_SUITE_P(All, PropertyBarKinds, ::testing::ValuesIn(kKinds),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainFrameTest, PropertyBarKindsTakeTheSmallSetsStrips)
{
    TestAppContext context;
    context.largeButtons = 0;
    for (const KindCase& c : kKinds) {
        ASSERT_TRUE(std::invoke(c.build, frame)) << c.name;
        const QImage* strip = frame->GetPropertyBar().GetBitmap();
        ASSERT_TRUE(strip) << c.name;
        EXPECT_EQ(strip->size(), QSize(16 * Cells(PopupItems(c.popup)), 15)) << c.name;
    }
}

// Floated by the user, the bar stays where it was through a change of kind,
// its frame captioned with the kind's title; the place it had is the
// profile's "test" layout, which Python's configparser reads.
TEST_F(MainFrameTest, AFloatingPropertyBarKeepsItsPlaceThroughASwitch)
{
    CPaletteBar& bar = frame->GetPropertyBar();
    frame->FloatControlBar(&bar, CPoint(260, 180));
    ProcessPending();
    QDockWidget* dock = FrameOf(bar);
    ASSERT_TRUE(dock && dock->isFloating());
    const QPoint at = dock->pos();

    ASSERT_TRUE(frame->SetPropertyBarTextArt());
    ProcessPending();
    EXPECT_TRUE(bar.IsFloating());
    EXPECT_TRUE(bar.IsWindowVisible());
    EXPECT_EQ(FrameOf(bar)->pos(), at);
    EXPECT_EQ(FrameOf(bar)->windowTitle(), QString("TextArt Property"));

    ASSERT_TRUE(frame->SetPropertyBarGroup());
    ProcessPending();
    EXPECT_EQ(FrameOf(bar)->pos(), at);
    EXPECT_EQ(FrameOf(bar)->windowTitle(), QString("Group"));

    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QProcess p;
    p.start(python,
        { "-c",
            "import configparser,sys\n"
            "c=configparser.ConfigParser(interpolation=None,strict=True)\n"
            "c.read(sys.argv[1])\n"
            "s=c['test-Bar0']\n"
            "print(c['test-Summary']['Bars'],s['BarID'],s['MRUWidth'],s['Floating'],"
            "s['XPos'],s['YPos'])",
            dir.path() + "/tessaly.ini" });
    ASSERT_TRUE(p.waitForFinished(10000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
        QString("1 10947 800 1 %1 %2").arg(at.x()).arg(at.y()));
}

// Docked at the bottom, the bar stays there; the record names no floating
// place.
TEST_F(MainFrameTest, ADockedPropertyBarStaysAtItsSide)
{
    CPaletteBar& bar = frame->GetPropertyBar();
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_BOTTOM);
    ProcessPending();
    ASSERT_TRUE(frame->SetPropertyBarLine());
    ProcessPending();
    EXPECT_FALSE(bar.IsFloating());
    EXPECT_TRUE(bar.IsWindowVisible());
    EXPECT_EQ(frame->GetMainWindow()->dockWidgetArea(FrameOf(bar)), Qt::BottomDockWidgetArea);
    EXPECT_EQ(GetProfileInt("test-Bar0", "Floating", 0), 0u);
    EXPECT_EQ(GetProfileInt("test-Bar0", "BarID", 0), kPropertyBar);
}

// --- The Property menu -----------------------------------------------------------------

struct PopupCase {
    int popup;
    const char* name;
};
void PrintTo(const PopupCase& c, std::ostream* os)
{
    *os << c.popup << " " << c.name;
}

class PropertyMenu : public MainFrameTest, public ::testing::WithParamInterface<PopupCase> { };

TEST_P(PropertyMenu, HoldsThePopupsItemsWithoutItsTitle)
{
    ASSERT_TRUE(OpenDrawing());
    // Filled twice: the second fill replaces the first.
    ASSERT_TRUE(frame->SetPropertyMenu(GetParam().popup == 0 ? 5 : 0));
    CMenu* popup = frame->SetPropertyMenu(GetParam().popup);
    ASSERT_TRUE(popup);
    EXPECT_EQ(PropertyMenuItems(frame), PopupItems(GetParam().popup));
    // The items keep their texts; the returned pop-up lost its title.
    CMenu source;
    ASSERT_TRUE(source.LoadMenu(4368));
    EXPECT_EQ(MenuTexts(PropertyMenuOf(frame)), MenuTexts(source.GetSubMenu(GetParam().popup), 1));
    EXPECT_EQ(MenuIds(popup), PopupItems(GetParam().popup));
}

INSTANTIATE_TEST_SUITE_P(Popups, PropertyMenu,
    ::testing::Values(PopupCase { 0, "Standard" }, PopupCase { 1, "TextBox" },
        PopupCase { 2, "TextArt" }, PopupCase { 3, "Shape" }, PopupCase { 4, "Picture" },
        PopupCase { 5, "Multiple" }, PopupCase { 6, "Line" }, PopupCase { 7, "ThreeD" },
        PopupCase { 8, "Group" }, PopupCase { 9, "NoSelect" }, PopupCase { 10, "WMF" }),
    [](const auto& info) { return std::string(info.param.name); });

// Opened with a click before anything was selected, the Property menu
// shows what applies with nothing selected.
TEST_F(MainFrameTest, ThePropertyMenuOpensWithTheItemsOfTheBarsKind)
{
    ASSERT_TRUE(OpenDrawing());
    ASSERT_TRUE(PropertyMenuItems(frame).empty());
    QMenu* menu = OpenMenu("&Property");
    ASSERT_TRUE(menu);
    std::vector<std::string> texts;
    for (QAction* a : menu->actions())
        texts.push_back(a->text().toStdString());
    menu->close();
    EXPECT_EQ(texts, (std::vector<std::string> { "&Paste", "Select &All", "&Object Select Mode" }));
}

TEST_F(MainFrameTest, APropertyMenuThatIsNotThereEmptiesTheMenu)
{
    ASSERT_TRUE(OpenDrawing());
    ASSERT_TRUE(frame->SetPropertyMenu(5));
    EXPECT_EQ(frame->SetPropertyMenu(11), nullptr);
    EXPECT_TRUE(PropertyMenuItems(frame).empty());
    EXPECT_EQ(frame->SetPropertyMenu(-1), nullptr);
}

// --- The choice by selection -------------------------------------------------------------

struct ChoiceCase {
    const char* name;
    int count;
    int entity; // 0 none, 1 text art, 2 text box item, 3 other item, 4 3-D grid,
                // 5 group, 6 cookie-cut group, 7 group of its own (owning its members)
    int kind;
    int popup;
    int otherFramePopup;
};
void PrintTo(const ChoiceCase& c, std::ostream* os)
{
    *os << c.name;
}

class SelectionChoice : public ::testing::TestWithParam<ChoiceCase> { };

TEST_P(SelectionChoice, GivesTheKindAndThePopup)
{
    const ChoiceCase& c = GetParam();
    CTextEntity text;
    CTextBoxItem box;
    CDrawItemEntity boxEntity(nullptr, nullptr, &box);
    CDrawItemEntity otherItem;
    C3DGridEntity grid;
    grid.SetTypeCode(kGridType);
    CGroup group;
    CGroup cut;
    CGroup owning;
    for (CGroup* g : { &group, &cut, &owning })
        g->SetTypeCode(kGroupTypeCode);
    cut.SetOwnsMembers(1);
    cut.SetCookieCut(1);
    owning.SetOwnsMembers(1);
    CEntity* entities[] = { nullptr, &text, &boxEntity, &otherItem, &grid, &group, &cut, &owning };
    CEntity* first = entities[c.entity];
    int popup = -1;
    EXPECT_EQ(CMainFrame::ChoosePropertyBarKind(c.count, first, &popup), c.kind);
    if (c.kind != 0) {
        EXPECT_EQ(popup, c.popup);
    }
    EXPECT_EQ(CMainFrame::ChooseOtherFramePropertyMenu(c.count, first), c.otherFramePopup);
}

INSTANTIATE_TEST_SUITE_P(Table, SelectionChoice,
    ::testing::Values(ChoiceCase { "Nothing", 0, 0, 1, 9, 9 },
        ChoiceCase { "TwoObjects", 2, 1, 9, 5, 5 }, ChoiceCase { "Many", 7, 0, 9, 5, 5 },
        ChoiceCase { "OneNotFound", 1, 0, 0, 0, -1 }, ChoiceCase { "TextArt", 1, 1, 6, 2, 2 },
        ChoiceCase { "TextBox", 1, 2, 7, 1, 1 }, ChoiceCase { "OtherItem", 1, 3, 10, 10, 5 },
        ChoiceCase { "Grid3D", 1, 4, 4, 7, 7 }, ChoiceCase { "Group", 1, 5, 8, 8, -1 },
        ChoiceCase { "CookieCut", 1, 6, 3, 3, 3 }, ChoiceCase { "OwningGroup", 1, 7, 8, 8, 5 }),
    [](const auto& info) { return std::string(info.param.name); });

// --- In the drawing window ------------------------------------------------------------

class PropertyBarSelection : public test_support::DrawingWindowTest {
protected:
    CEntity* Draw(WORD command, QPoint a, QPoint b)
    {
        Command(command);
        Click(a);
        Click(b);
        // Line takes points until Enter.
        if (command == kLine)
            Key(Qt::Key_Return);
        QApplication::processEvents();
        return Entities().empty() ? nullptr : Entities().back();
    }
    void Pick(QPoint at, Qt::KeyboardModifiers keys = {})
    {
        Click(at, keys);
        QApplication::processEvents();
    }
    void Expect(const char* what, int kind, const char* title, int popup)
    {
        SCOPED_TRACE(what);
        EXPECT_EQ(frame->GetPropertyBarKind(), kind);
        CString text;
        frame->GetPropertyBar().GetWindowText(text);
        EXPECT_STREQ(text.GetString(), title);
        EXPECT_TRUE(frame->GetPropertyBar().IsWindowVisible());
        EXPECT_EQ(BarItems(frame->GetPropertyBar()), PopupItems(popup));
        EXPECT_EQ(PropertyMenuItems(frame), PopupItems(popup));
        ExpectWaitingCommandsDisabled();
    }
    // A command still waiting for its handler shows disabled on the bar;
    // how many the bar holds.
    int ExpectWaitingCommandsDisabled()
    {
        int waiting = 0;
        CPaletteBar& bar = frame->GetPropertyBar();
        bar.OnUpdateCmdUI(frame, TRUE);
        for (int i = 0; i < bar.GetCount(); ++i) {
            const UINT id = bar.GetItemID(i);
            const DocCommandRow* row
                = id ? FindDocumentCommandRow(id, DocEntryKind::Command) : nullptr;
            if (row && IsWaitingCommand(*row)) {
                ++waiting;
                EXPECT_TRUE(bar.GetButtonStyle(i) & TBBS_DISABLED)
                    << id << " waits for " << row->waitsFor << " but is offered";
            }
        }
        return waiting;
    }
};

// A line, a rectangle, both, a group and nothing, picked with the mouse.
TEST_F(PropertyBarSelection, FollowsWhatIsPicked)
{
    // A new drawing's Property menu opens with what applies with nothing
    // selected.
    CMenu* property = PropertyMenuOf(frame);
    ASSERT_TRUE(property);
    frame->SendMessage(WM_INITMENUPOPUP, WPARAM(property->GetSafeHmenu()), 0);
    EXPECT_EQ(PropertyMenuItems(frame), PopupItems(9));
    // The property bar hidden by its toggle comes back with a selection.
    Command(WORD(kPropertyBar));
    QApplication::processEvents();
    ASSERT_FALSE(frame->GetPropertyBar().IsWindowVisible());

    CEntity* line = Draw(kLine, QPoint(200, 300), QPoint(400, 300));
    Command(10070); // Esc
    ASSERT_TRUE(line);
    CEntity* box = Draw(kRectangle, QPoint(500, 400), QPoint(560, 440));
    ASSERT_TRUE(box && box != line);

    Pick(QPoint(300, 300));
    ASSERT_EQ(doc->GetFirstSelectedEntity(), line);
    Expect("a line", 2, "Line Property", 6);

    Pick(QPoint(500, 420));
    ASSERT_EQ(doc->GetFirstSelectedEntity(), box);
    Expect("a rectangle", 3, "2-D Shape Property", 3);

    Pick(QPoint(300, 300), Qt::ShiftModifier);
    Expect("the line and the rectangle", 9, "Multiple", 5);
    // A third object changes nothing: the bar is not built again.
    const QAction* first = frame->GetPropertyBar().GetButtonAction(0);
    frame->SendMessage(CMainFrame::kSelectionKindMessage, 3, 0);
    EXPECT_EQ(frame->GetPropertyBar().GetButtonAction(0), first);

    Pick(QPoint(700, 150));
    ASSERT_FALSE(doc->HasSelection());
    Expect("nothing", 1, "Property", 9);

    const int ids[] = { line->GetID(), box->GetID() };
    ASSERT_TRUE(doc->GroupEntities(ids, 2));
    Pick(QPoint(300, 300));
    ASSERT_TRUE(doc->GetFirstSelectedEntity());
    ASSERT_EQ(doc->GetFirstSelectedEntity()->GetTypeCode(), 92);
    Expect("a group", 8, "Group", 8);
}

TEST_F(PropertyBarSelection, EveryKindShowsItsWaitingCommandsDisabled)
{
    int waiting = 0;
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(std::invoke(c.build, frame));
        waiting += ExpectWaitingCommandsDisabled();
    }
    EXPECT_GT(waiting, 1); // the commands of the bars still waiting for their handlers
}

// --- Every bar's buttons and the bars' menu in a drawing --------------------------------

// The bars a drawing window shows or pops up, by name.
std::vector<std::pair<std::string, CToolBar*>> AllButtonBars(CMainFrame* frame)
{
    std::vector<std::pair<std::string, CToolBar*>> bars {
        { "Standard", &frame->GetStandardBar() },
        { "Command", &frame->GetCommandBar() },
        { "Smartmouse", &frame->GetSmartmouseBar() },
        { "Property", &frame->GetPropertyBar() },
        { "Text format", frame->GetTextFormatBar() },
    };
    for (int b = 1; b <= 4; ++b)
        bars.emplace_back("Tool palette " + std::to_string(b), frame->GetToolPalette(b));
    for (UINT id : { 4268u, 4270u, 4272u })
        bars.emplace_back("Colour palette " + std::to_string(id), frame->GetColourPalette(id));
    return bars;
}

// An item of a menu as it shows.
struct ShownItem {
    std::string text;
    bool enabled;
    bool checked;
    friend bool operator==(const ShownItem&, const ShownItem&) = default;
};
void PrintTo(const ShownItem& i, std::ostream* os)
{
    *os << i.text << (i.enabled ? "" : " (disabled)") << (i.checked ? " (checked)" : "");
}

// Does `open`, which opens a pop-up menu, and reads the menu; chooses the
// item `choose` when given, else closes the menu.
std::vector<ShownItem> MenuOpenedBy(const std::function<void()>& open, const char* choose)
{
    std::vector<ShownItem> items;
    // Asked until the menu shows (a busy click may take a while to open it).
    QTimer poll;
    poll.setInterval(20);
    int tries = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu && ++tries < 250)
            return;
        poll.stop();
        if (!menu)
            return;
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            items.push_back({ a->isSeparator() ? "-" : a->text().toStdString(), a->isEnabled(),
                a->isChecked() });
            if (choose && a->text() == choose)
                chosen = a;
        }
        if (!chosen) {
            menu->close();
            return;
        }
        test_support::UserClick(menu, menu->actionGeometry(chosen).center());
    });
    poll.start();
    open();
    QApplication::processEvents();
    return items;
}

// Right-clicks `widget` at `at` and reads the menu that opens; chooses the
// item `choose` when given, else closes the menu.
std::vector<ShownItem> RightClickMenu(
    QWidget* widget, const char* choose = nullptr, QPoint at = QPoint(2, 2))
{
    return MenuOpenedBy(
        [&] {
            test_support::UserMove(widget, at);
            test_support::UserPress(widget, at, Qt::RightButton);
            test_support::UserRelease(widget, at, Qt::RightButton);
        },
        choose);
}

class BarsInADrawing : public PropertyBarSelection {
protected:
    // A line from widget point (200, 300) to (400, 300) and a rectangle
    // from (500, 400) to (560, 440), drawn with their commands; then back to
    // Object Select Mode.
    std::pair<CEntity*, CEntity*> DrawLineAndRectangle()
    {
        CEntity* line = Draw(kLine, QPoint(200, 300), QPoint(400, 300));
        Command(10070); // Esc
        CEntity* box = Draw(kRectangle, QPoint(500, 400), QPoint(560, 440));
        Command(10070);
        Command(10000); // Object Select Mode
        return { line, box };
    }
    // A command offered enabled as `what` has a handler the command gate
    // finds, and not the drawing's row of a handler that still waits and
    // could only beep.
    void ExpectHandled(UINT id, const std::string& what)
    {
        AFX_CMDHANDLERINFO info {};
        EXPECT_TRUE(frame->OnCmdMsg(id, CN_COMMAND, nullptr, &info))
            << what << " offers " << id << ", which nobody handles";
        const DocCommandRow* row = FindDocumentCommandRow(id, DocEntryKind::Command);
        if (doc && info.pTarget == doc && row) {
            EXPECT_FALSE(row->IsRefused())
                << what << " offers " << id << ", which waits for " << row->waitsFor;
        }
    }
    // Every button that shows enabled has a handler that does its work: a
    // command nobody handles, or one whose handler still waits and only
    // beeps, shows disabled. How many buttons were enabled.
    int ExpectEnabledButtonsHandled(const char* selection)
    {
        int enabled = 0;
        for (const auto& [name, bar] : AllButtonBars(frame)) {
            if (!bar)
                continue;
            bar->OnUpdateCmdUI(frame, FALSE);
            for (int i = 0; i < bar->GetCount(); ++i) {
                const UINT id = bar->GetItemID(i);
                if (id == 0 || id == ID_SEPARATOR || (bar->GetButtonStyle(i) & TBBS_DISABLED))
                    continue;
                ++enabled;
                ExpectHandled(id, std::string(selection) + ": " + name);
            }
        }
        return enabled;
    }
    // Every command the drawing's update rules enable, as the frame asks
    // for a menu item, has a handler that does its work.
    void ExpectEnabledRulesHandled(const char* selection)
    {
        for (const DocCommandRow& row : GetDocumentCommandRows()) {
            if (row.kind != DocEntryKind::Update)
                continue;
            for (UINT id = row.firstId; id <= row.lastId; ++id) {
                CTestCmdUI ui(id);
                ui.DoUpdate(frame, TRUE);
                if (ui.m_bEnabled)
                    ExpectHandled(id, std::string(selection) + ": an enabled rule");
            }
        }
    }
    // Every item of `menu` and of the pop-ups in it as it shows when opened
    // (the frame hears of each pop-up first, as when the user opens it):
    // each enabled one is handled. How many were enabled.
    int ExpectEnabledItemsHandled(CMenu* menu, const std::string& where)
    {
        frame->SendMessage(WM_INITMENUPOPUP, WPARAM(menu->GetSafeHmenu()), 0);
        int enabled = 0;
        for (int pos = 0; pos < int(menu->GetMenuItemCount()); ++pos) {
            CString text;
            menu->GetMenuString(UINT(pos), text, MF_BYPOSITION);
            const std::string path = where + " > " + text.GetString();
            if (CMenu* sub = menu->GetSubMenu(pos)) {
                enabled += ExpectEnabledItemsHandled(sub, path);
                continue;
            }
            const UINT id = menu->GetMenuItemID(pos);
            if (id == 0 || (menu->GetMenuState(UINT(pos), MF_BYPOSITION) & MF_GRAYED))
                continue;
            ++enabled;
            ExpectHandled(id, path);
        }
        return enabled;
    }
    // The menu bar's pop-ups, each opened in turn.
    int ExpectMenuBarHandled(const char* state)
    {
        CMenu* bar = frame->GetMenu();
        EXPECT_TRUE(bar) << state;
        int enabled = 0;
        for (int pos = 0; bar && pos < int(bar->GetMenuItemCount()); ++pos) {
            CString text;
            bar->GetMenuString(UINT(pos), text, MF_BYPOSITION);
            if (CMenu* popup = bar->GetSubMenu(pos))
                enabled += ExpectEnabledItemsHandled(
                    popup, state + std::string(": ") + text.GetString());
        }
        return enabled;
    }
    // A right click on `widget` at `at` opens pop-up `popup` of menu
    // `menuId`; every item that shows enabled in it is handled.
    int ExpectRightClickMenuHandled(
        QWidget* widget, QPoint at, UINT menuId, int popup, const std::string& where)
    {
        const std::vector<ShownItem> shown = RightClickMenu(widget, nullptr, at);
        CMenu menu;
        CMenu* items = menu.LoadMenu(menuId) ? menu.GetSubMenu(popup) : nullptr;
        EXPECT_TRUE(items) << where;
        if (!items)
            return 0;
        CString title;
        items->GetMenuString(0, title, MF_BYPOSITION);
        EXPECT_EQ(shown.size(), std::size_t(items->GetMenuItemCount())) << where;
        if (shown.empty() || shown.size() != std::size_t(items->GetMenuItemCount()))
            return 0;
        EXPECT_EQ(shown[0].text, title.GetString()) << where;
        int enabled = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const UINT id = items->GetMenuItemID(int(i));
            if (!shown[i].enabled || id == 0 || id == menuId) // separators, the title
                continue;
            ++enabled;
            ExpectHandled(id, where + " > " + shown[i].text);
        }
        return enabled;
    }
};

// A line, a rectangle, a group and a text picked with the mouse; each of the
// property bar's kinds shown with each of them.
TEST_F(BarsInADrawing, EveryEnabledButtonOfEveryBarIsHandled)
{
    const auto [line, box] = DrawLineAndRectangle();
    ASSERT_TRUE(line && box && line != box);
    CPoint3D at[2] = { WorldAt(QPoint(700, 200)), WorldAt(QPoint(800, 200)) };
    ASSERT_TRUE(doc->AddEntity(kTextType, at, 2, "Text"));
    CEntity* text = Entities().back();
    ASSERT_EQ(text->GetTypeCode(), kTextType);

    struct Selection {
        const char* name;
        QPoint at;
        CEntity* first;
    };
    CPoint3D low, high;
    text->GetExtents(low, high);
    const QPoint textAt = WidgetAt(CPoint3D((low.x + high.x) / 2, (low.y + high.y) / 2, 0));
    const Selection selections[] = {
        { "a line", QPoint(300, 300), line },
        { "a rectangle", QPoint(500, 420), box },
        { "a text", textAt, text },
        { "nothing", QPoint(650, 600), nullptr },
    };
    int enabled = 0;
    for (const Selection& s : selections) {
        Pick(s.at);
        ASSERT_EQ(doc->GetFirstSelectedEntity(), s.first) << s.name;
        ExpectEnabledRulesHandled(s.name);
        for (const KindCase& c : kKinds) {
            ASSERT_TRUE(std::invoke(c.build, frame));
            enabled += ExpectEnabledButtonsHandled(
                (std::string(s.name) + ", " + c.name + " kind").c_str());
        }
    }
    const int ids[] = { line->GetID(), box->GetID() };
    ASSERT_TRUE(doc->GroupEntities(ids, 2));
    Pick(QPoint(300, 300));
    ASSERT_TRUE(doc->GetFirstSelectedEntity());
    ASSERT_EQ(doc->GetFirstSelectedEntity()->GetTypeCode(), 92);
    ExpectEnabledRulesHandled("a group");
    for (const KindCase& c : kKinds) {
        ASSERT_TRUE(std::invoke(c.build, frame));
        enabled
            += ExpectEnabledButtonsHandled((std::string("a group, ") + c.name + " kind").c_str());
    }
    EXPECT_GT(enabled, 100); // the drawing and viewing commands at least
}

// The Toolbars menu of a right click on the Standard bar: every bar's toggle
// checked while its bar shows (the drawing's Ruler too: the drawing windows
// here have their rulers off); Customize... enabled, and the aerial view
// enabled in a drawing only. In a
// drawing Smartmouse is the drawing's switch: on, it shows the bar where it
// is docked; off, it hides it and empties the smart-mouse list.
TEST_F(BarsInADrawing, TheToolbarsMenuShowsEveryToggleAsItsBarStands)
{
    QWidget* standard = frame->GetStandardBar().GetToolBarWidget();
    ASSERT_TRUE(standard);
    const std::vector<ShownItem> fresh {
        { "&Standard", true, true },
        { "&Coordinate", true, false },
        { "S&tatus", true, true },
        { "C&ommand", true, true },
        { "Smart&mouse", true, false },
        { "&Property", true, true },
        { "&Ruler", true, false },
        { "&Aerial View", true, false },
        { "S&ymbol Library", true, false },
        { "-", true, false },
        { "C&ustomize...", true, false },
    };
    EXPECT_EQ(RightClickMenu(standard, "&Coordinate"), fresh);
    EXPECT_TRUE(frame->IsCoordinateBarVisible());
    EXPECT_EQ(RightClickMenu(standard, "S&tatus")[1], (ShownItem { "&Coordinate", true, true }));
    EXPECT_FALSE(frame->GetStatusBar().IsWindowVisible());
    EXPECT_EQ(RightClickMenu(standard, "&Property")[2], (ShownItem { "S&tatus", true, false }));
    EXPECT_FALSE(frame->GetPropertyBar().IsWindowVisible());
    EXPECT_EQ(RightClickMenu(standard)[5], (ShownItem { "&Property", true, false }));
    std::vector<int>& list = GetAppContext().smartMousePriority;
    const std::vector<int> kept = list;
    list = { 15426, 15438 }; // End Point, Midpoint
    ASSERT_FALSE(doc->GetSmartMouse());
    RightClickMenu(standard, "Smart&mouse");
    EXPECT_TRUE(doc->GetSmartMouse());
    EXPECT_TRUE(frame->GetSmartmouseBar().IsWindowVisible());
    EXPECT_FALSE(frame->GetSmartmouseBar().IsFloating());
    EXPECT_EQ(list, (std::vector<int> { 15426, 15438 }));
    EXPECT_EQ(doc->GetSnapMode(CKrdDoc::SnapCommandToIndex(15426)), 1);
    EXPECT_EQ(
        RightClickMenu(standard, "Smart&mouse")[4], (ShownItem { "Smart&mouse", true, true }));
    EXPECT_FALSE(doc->GetSmartMouse());
    EXPECT_FALSE(frame->GetSmartmouseBar().IsWindowVisible());
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(doc->GetSnapMode(CKrdDoc::SnapCommandToIndex(15426)), 0);
    list = kept;
    EXPECT_TRUE(messages.beeps().empty());
    // Without a drawing the frame's own toggles: Smartmouse floats its bar.
    Command(57602); // Close
    QApplication::processEvents();
    ASSERT_FALSE(app->GetCurrentDocument());
    doc = nullptr;
    std::vector<ShownItem> shown = RightClickMenu(standard, "Smart&mouse");
    ASSERT_EQ(shown.size(), fresh.size());
    EXPECT_EQ(shown[4], (ShownItem { "Smart&mouse", true, false }));
    EXPECT_EQ(shown[6], (ShownItem { "&Ruler", false, false }));
    EXPECT_EQ(shown[7], (ShownItem { "&Aerial View", false, false }));
    EXPECT_EQ(shown[10], (ShownItem { "C&ustomize...", false, false }));
    EXPECT_TRUE(frame->GetSmartmouseBar().IsWindowVisible());
    shown = RightClickMenu(standard);
    ASSERT_EQ(shown.size(), fresh.size());
    EXPECT_EQ(shown[4], (ShownItem { "Smart&mouse", true, true }));
    EXPECT_TRUE(messages.beeps().empty());
}

// Every menu a user reaches, walked item by item: the menu bar with nothing
// and with a line selected, the drawing's right-click pop-ups for what lies
// under the click, the bars' right-click menu, and the menu bar and the
// bars' menu with no drawing open. Every item that shows enabled has a
// handler the command gate finds, and not one that still waits.
TEST_F(BarsInADrawing, EveryEnabledMenuItemIsHandled)
{
    QWidget* standard = frame->GetStandardBar().GetToolBarWidget();
    ASSERT_TRUE(standard);
    EXPECT_GT(ExpectMenuBarHandled("nothing selected"), 100);
    EXPECT_GT(ExpectRightClickMenuHandled(widget, QPoint(650, 600), kContextMenuId, kStandardPopup,
                  "the drawing's right-click on nothing"),
        2);
    EXPECT_GT(ExpectRightClickMenuHandled(standard, QPoint(2, 2), 4369, 0, "the bars' menu"), 5);

    const auto [line, box] = DrawLineAndRectangle();
    ASSERT_TRUE(line && box && line != box);
    Pick(QPoint(300, 300));
    ASSERT_EQ(doc->GetFirstSelectedEntity(), line);
    EXPECT_GT(ExpectMenuBarHandled("a line selected"), 100);

    struct RightClick {
        const char* name;
        std::vector<QPoint> picks; // the first a plain click, the others with Shift
        QPoint at;
        int popup;
    };
    const RightClick clicks[] = {
        { "on the selected line", { QPoint(300, 300) }, QPoint(300, 300), kLinePopup },
        { "on the selected rectangle", { QPoint(500, 420) }, QPoint(500, 420), kShapePopup },
        { "on both selected", { QPoint(300, 300), QPoint(500, 420) }, QPoint(300, 300),
            kMultiplePopup },
        { "beside the selection", { QPoint(300, 300) }, QPoint(650, 600), kStandardPopup },
    };
    for (const RightClick& c : clicks) {
        for (std::size_t i = 0; i < c.picks.size(); ++i)
            Pick(c.picks[i], i == 0 ? Qt::NoModifier : Qt::ShiftModifier);
        EXPECT_GT(ExpectRightClickMenuHandled(widget, c.at, kContextMenuId, c.popup,
                      std::string("the drawing's right-click ") + c.name),
            0);
    }
    // Point Control pops up the angle and distance locks while a line has
    // its first point: the items in the order it shows them.
    Command(kLine);
    Click(QPoint(200, 500));
    QApplication::processEvents();
    ASSERT_EQ(doc->GetInputPointCount(), 1);
    const UINT locks[] = { 10430, 10431, 10432, 10135, 10433, 10308, 10136, 10309, 10434, 10435,
        10436, 0, 10093, 10094, 10095, 10096, 10097, 0, 10098, 10099 };
    const std::vector<ShownItem> shown = MenuOpenedBy([&] { Command(10429); }, nullptr);
    ASSERT_EQ(shown.size(), std::size(locks));
    int enabledLocks = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (locks[i] != 0 && shown[i].enabled) {
            ++enabledLocks;
            ExpectHandled(locks[i], "Point Control > " + shown[i].text);
        }
    }
    EXPECT_GT(enabledLocks, 2); // the product's unavailable locks show greyed
    Command(10070); // Esc: the line has no second point
    Command(10000);

    const int ids[] = { line->GetID(), box->GetID() };
    ASSERT_TRUE(doc->GroupEntities(ids, 2));
    Pick(QPoint(650, 600));
    Pick(QPoint(300, 300));
    ASSERT_TRUE(doc->GetFirstSelectedEntity());
    ASSERT_EQ(doc->GetFirstSelectedEntity()->GetTypeCode(), 92);
    EXPECT_GT(ExpectRightClickMenuHandled(widget, QPoint(300, 300), kContextMenuId, kGroupPopup,
                  "the drawing's right-click on a group"),
        0);

    doc->SetModifiedFlag(FALSE); // as after a save: Close asks nothing
    Command(57602); // Close
    QApplication::processEvents();
    ASSERT_FALSE(app->GetCurrentDocument());
    doc = nullptr;
    EXPECT_GT(ExpectMenuBarHandled("no drawing"), 5);
    EXPECT_GT(ExpectRightClickMenuHandled(
                  standard, QPoint(2, 2), 4369, 0, "the bars' menu without a drawing"),
        5);
}

// While a modal window runs, a report of the selection leaves the bar
// alone; every report ends the crop mode.
TEST_F(PropertyBarSelection, LeavesTheBarAloneWhileModal)
{
    CEntity* line = Draw(kLine, QPoint(200, 300), QPoint(400, 300));
    Command(10070); // Esc
    Command(10000); // Object Select Mode
    ASSERT_TRUE(line);
    Pick(QPoint(300, 300));
    ASSERT_EQ(doc->GetFirstSelectedEntity(), line);
    ASSERT_EQ(frame->GetPropertyBarKind(), 2);
    app->SetCropMode(TRUE);
    const BOOL was = frame->SetModalActive(TRUE);
    // What the drawing reports when its selection empties.
    frame->SendMessage(CMainFrame::kSelectionKindMessage, 0, 0);
    EXPECT_EQ(frame->GetPropertyBarKind(), 2);
    EXPECT_FALSE(app->IsCropMode());
    frame->SetModalActive(was);
    frame->SendMessage(CMainFrame::kSelectionKindMessage, 0, 0);
    EXPECT_EQ(frame->GetPropertyBarKind(), 1);
}

// --- The strips as an outside program reads them ------------------------------------------

struct PropertyStrip {
    int id;
    int cellWidth;
    int height;
    int popup;
};
void PrintTo(const PropertyStrip& s, std::ostream* os)
{
    *os << s.id << ".png";
}

class PropertyStripFiles : public ::testing::TestWithParam<PropertyStrip> { };

TEST_P(PropertyStripFiles, HoldACellForEveryButton)
{
    const PropertyStrip& s = GetParam();
    std::string error;
    const std::optional<QSize> size = IdentifyStrip(s.id, &error);
    if (!size)
        GTEST_SKIP() << "ImageMagick's identify is not installed";
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(*size, QSize(s.cellWidth * Cells(PopupItems(s.popup)), s.height));
}

std::vector<PropertyStrip> PropertyStrips()
{
    // Large strip, small strip and the pop-up of menu 4368 they show.
    const int kinds[][3] = { { 11002, 11006, 9 }, { 10946, 10971, 6 }, { 10947, 10975, 3 },
        { 10948, 10972, 7 }, { 10949, 10974, 4 }, { 10950, 10976, 2 }, { 4363, 10977, 1 },
        { 11003, 11005, 8 }, { 10951, 10973, 5 }, { 11010, 11011, 10 } };
    std::vector<PropertyStrip> list;
    for (const auto& k : kinds) {
        list.push_back({ k[0], 24, 23, k[2] });
        list.push_back({ k[1], 16, 15, k[2] });
    }
    return list;
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, PropertyStripFiles, ::testing::ValuesIn(PropertyStrips()));

} // namespace
