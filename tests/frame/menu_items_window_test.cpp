// Every item of the drawing's menu bar chosen once in a fresh program, as a
// new user would: through the main frame's command gate, with one line drawn
// and selected. An item either does its work (a command starts, a dialog or
// message shows, the drawing changes) or shows greyed in its menu; no item
// only beeps, and a command whose handler still waits is never offered.
#include "../support/drawing_window.h"
#include "commands/dispatch/command_map.h"
#include "platform/menu.h"
#include "platform/menu_template.h"

#include <QDialog>
#include <QTimer>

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
    }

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
