// Menus over QMenu: the handle table, items, loading from templates and
// tracking pop-ups.
#include "platform/menu.h"

#include "platform/cstring_qt.h"
#include "platform/dc.h"
#include "platform/dialog_controls.h"
#include "platform/wnd.h"
#include "platform/wnd_widget.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QWidgetAction>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

// Keeps each menu as a live handle record whose item list mirrors the actions of a QMenu. Handles
// are checked against a set of live ones before use, so a stale handle makes a call fail rather
// than touch freed memory. Edits first find the item, then change the list and the Qt side
// together, and structural edits end by calling the hook of the menu that changed. Clicks,
// pointing and opening travel from Qt signals up the parent chain to the nearest owner window as
// messages, or into the waiting TrackPopupMenu call as a chosen id.
struct HMENU__ {
    struct Item {
        UINT flags = 0; // MF_ state and type flags, MF_POPUP for a pop-up
        UINT id = 0;
        CString text;
        HMENU popup = nullptr;
        // Placed by placeItem. The action of a pop-up item is the pop-up's own menuAction and
        // belongs to that QMenu; other actions are children of this menu's QMenu and are deleted
        // by takeItem.
        QAction* action = nullptr;
        std::uintptr_t data = 0; // an owner-drawn item's value for its owner
    };

    // Turns null by itself if Qt deletes the menu first, so it can be null while the handle is
    // still live.
    QPointer<QMenu> qmenu;
    std::vector<Item> items;
    HMENU parent = nullptr; // the menu that holds this one as a pop-up
    HWND owner = nullptr;
    void (*changed)(HMENU, void*) = nullptr;
    void* changedContext = nullptr;
    CMenu wrapper; // what FromHandle returns
    // While TrackPopupMenu with TPM_RETURNCMD runs: the id chosen.
    UINT* trackedChoice = nullptr;
};

namespace {

std::unordered_set<HMENU>& liveMenus()
{
    static std::unordered_set<HMENU> live;
    return live;
}

// Compares only the pointer value and never reads through it, so it may be asked about a handle
// that is already deleted.
bool live(HMENU menu)
{
    return menu && liveMenus().contains(menu);
}

// Qt reads '&' as Windows does; a text after a tab is shown as the key.
QString qtText(const CString& text)
{
    return ToQString(text);
}

// The nearest menu with an owner wins, starting at `menu` itself. Setting the owner on a top menu
// therefore serves the pop-ups below it.
HWND ownerOf(HMENU menu)
{
    for (HMENU m = menu; live(m); m = m->parent)
        if (m->owner)
            return m->owner;
    return nullptr;
}

// TrackPopupMenu sets the pointer on the tracked menu only; the walk upwards lets a click in a
// nested pop-up find it.
UINT* choiceOf(HMENU menu)
{
    for (HMENU m = menu; live(m); m = m->parent)
        if (m->trackedChoice)
            return m->trackedChoice;
    return nullptr;
}

// Reads `menu` unchecked, so it must be live. Only this menu's own hook runs; a change in a pop-up
// does not reach the hooks of its parents.
void notifyChanged(HMENU menu)
{
    if (menu->changed)
        menu->changed(menu, menu->changedContext);
}

// Copies the item's flags to its action; the flags are the truth and the action follows them.
void applyState(const HMENU__::Item& item)
{
    QAction* a = item.action;
    if (!a || (item.flags & MF_SEPARATOR))
        return;
    a->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
    const bool checked = item.flags & MF_CHECKED;
    // An unchecked item is made not checkable at all, so that Qt treats it as a plain item.
    // Checkable comes first because a check mark needs it.
    a->setCheckable(checked);
    a->setChecked(checked);
    // Qt does not know what the owner paints, so a changed state needs a repaint of the item's
    // widget.
    if (auto* drawn = qobject_cast<QWidgetAction*>(a))
        if (QWidget* w = drawn->defaultWidget())
            w->update();
}

void destroyMenu(HMENU menu);

// The position of the item `item` names, in `menu` itself or (by command)
// in one of its pop-ups; the menu that holds it comes back in `holder`.
int findItem(HMENU menu, UINT item, UINT flags, HMENU& holder)
{
    if (!live(menu))
        return -1;
    if (flags & MF_BYPOSITION) {
        // Positions never reach into pop-ups: in a menu of three items, position 2 is the last and
        // 3 gives -1.
        holder = menu;
        return item < menu->items.size() ? int(item) : -1;
    }
    // Depth first, and the first match wins. With a pop-up holding ids 10 and 11 followed by item
    // 12, looking for 11 gives position 1 with the pop-up as `holder`. A pop-up item itself is
    // never matched by command, only by position.
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        const auto& it = menu->items[i];
        if (it.popup) {
            const int found = findItem(it.popup, item, flags, holder);
            if (found >= 0)
                return found;
        } else if (!(it.flags & MF_SEPARATOR) && it.id == item) {
            holder = menu;
            return int(i);
        }
    }
    return -1;
}

// An owner-drawn item: its owner measures it (WM_MEASUREITEM) and draws it
// (WM_DRAWITEM) into a picture of the item, selected while the pointer or
// the keys are on it. Clicks and keys fall through to the menu, which
// chooses the item as any other.
class OwnerDrawnItem : public QWidget {
public:
    OwnerDrawnItem(HMENU menu, QAction* action)
        : m_menu(menu)
        , m_action(action)
    {
        // Qt need not clear the background, because paintEvent covers the whole widget with its
        // picture.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // The selected look depends on the menu's active action, so a move to another item has to
        // repaint this one too. With `this` as context the connection ends with the widget.
        QObject::connect(menu->qmenu, &QMenu::hovered, this, [this] { update(); });
    }

    QSize sizeHint() const override
    {
        const HMENU__::Item* item = find();
        const HWND owner = ownerOf(m_menu);
        if (!item || !owner)
            return QSize(0, 0);
        MEASUREITEMSTRUCT mis;
        mis.CtlType = ODT_MENU;
        mis.itemID = item->id;
        mis.itemData = item->data;
        HandlerScope scope;
        SendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
        // The sizes are unsigned; the cap keeps a huge value from turning negative as an int. A
        // width of 0xFFFFFFFF becomes 32767.
        return QSize(int(std::min<UINT>(mis.itemWidth, 0x7FFF)),
            int(std::min<UINT>(mis.itemHeight, 0x7FFF)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect area = rect();
        QImage picture(area.size(), QImage::Format_RGB32);
        // Filled first, so that the item still paints as plain background when it has no owner to
        // draw it.
        picture.fill(palette().color(QPalette::Window));
        const HMENU__::Item* item = find();
        const HWND owner = ownerOf(m_menu);
        if (item && owner && !area.isEmpty()) {
            CDC dc;
            dc.AttachImage(&picture);
            DRAWITEMSTRUCT dis;
            dis.CtlType = ODT_MENU;
            dis.itemID = item->id;
            dis.itemAction = ODA_DRAWENTIRE;
            if (m_menu->qmenu && m_menu->qmenu->activeAction() == m_action)
                dis.itemState |= ODS_SELECTED;
            if (item->flags & MF_GRAYED)
                dis.itemState |= ODS_GRAYED;
            // A grayed item reports both grayed and disabled; one with only MF_DISABLED reports
            // disabled alone.
            if (item->flags & (MF_GRAYED | MF_DISABLED))
                dis.itemState |= ODS_DISABLED;
            if (item->flags & MF_CHECKED)
                dis.itemState |= ODS_CHECKED;
            dis.pDC = &dc;
            // The picture holds just this item, so the rectangle starts at 0,0 and not at the
            // item's place in the menu.
            dis.rcItem = CRect(0, 0, area.width(), area.height());
            dis.itemData = item->data;
            {
                HandlerScope scope;
                SendMessage(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
            }
            dc.DetachImage();
        }
        painter.drawImage(0, 0, picture);
    }

private:
    // Looks the item up by its action each time, since entries in the vector move when items are
    // inserted or removed and a kept pointer would go stale.
    const HMENU__::Item* find() const
    {
        if (!live(m_menu))
            return nullptr;
        for (const auto& it : m_menu->items)
            if (it.action == m_action)
                return &it;
        return nullptr;
    }

    HMENU m_menu;
    QAction* m_action;
};

// Returns a registered, empty menu without parent or owner. The caller must keep the handle or
// place it in another menu as a pop-up.
HMENU newMenu()
{
    auto* menu = new HMENU__;
    menu->qmenu = new QMenu;
    liveMenus().insert(menu);
    HMENU self = menu;
    // The handlers capture the handle by value and test it, because the QMenu can outlive the
    // handle's record.
    QObject::connect(menu->qmenu, &QMenu::aboutToShow, [self] {
        HWND owner = ownerOf(self);
        if (!owner || !live(self))
            return;
        HandlerScope scope;
        // The index is the pop-up's position in its parent, separators included: the third entry
        // gives 2. A menu without a parent sends 0.
        UINT index = 0;
        if (live(self->parent)) {
            const auto& siblings = self->parent->items;
            for (std::size_t i = 0; i < siblings.size(); ++i)
                if (siblings[i].popup == self)
                    index = UINT(i);
        }
        SendMessage(owner, WM_INITMENUPOPUP, WPARAM(self), MAKELPARAM(WORD(index), 0));
    });
    // The item pointed at shows its prompt in the owner's status bar; the
    // idle text comes back when the menu closes.
    QObject::connect(menu->qmenu, &QMenu::hovered, [self](QAction* action) {
        HWND owner = ownerOf(self);
        if (!owner || !live(self))
            return;
        // Only the menu's own items count. Pop-ups, separators and items with id 0 send nothing,
        // so the prompt shown before stays.
        for (const auto& it : self->items)
            if (it.action == action && !it.popup && !(it.flags & MF_SEPARATOR) && it.id) {
                HandlerScope scope;
                SendMessage(owner, WM_SETMESSAGESTRING, it.id, 0);
                return;
            }
    });
    QObject::connect(menu->qmenu, &QMenu::aboutToHide, [self] {
        HWND owner = ownerOf(self);
        if (!owner || !live(self))
            return;
        HandlerScope scope;
        SendMessage(owner, WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
    });
    return menu;
}

// Makes the Qt side of one item and puts it before position `pos`.
void placeItem(HMENU menu, std::size_t pos, HMENU__::Item item)
{
    QMenu* q = menu->qmenu;
    // Null at the end of the list, which makes insertAction append.
    QAction* before = pos < menu->items.size() ? menu->items[pos].action : nullptr;
    if (item.flags & MF_SEPARATOR) {
        item.action = new QAction(q);
        item.action->setSeparator(true);
    } else if (item.popup) {
        // The link to the parent is made only here, once the item is certain to go in, so a
        // refused item leaves its pop-up free for another menu.
        item.popup->parent = menu;
        item.action = item.popup->qmenu->menuAction();
        item.action->setText(qtText(item.text));
    } else {
        if (item.flags & MF_OWNERDRAW) {
            auto* drawn = new QWidgetAction(q);
            drawn->setDefaultWidget(new OwnerDrawnItem(menu, drawn));
            item.action = drawn;
        } else {
            item.action = new QAction(qtText(item.text), q);
        }
        HMENU self = menu;
        // The id is captured rather than the item, whose address changes as the vector grows or
        // shifts.
        const UINT id = item.id;
        QObject::connect(item.action, &QAction::triggered, [self, id] {
            if (!live(self))
                return;
            // A checkable action flips itself; the item's state is the menu's.
            for (const auto& it : self->items)
                if (it.id == id && !it.popup)
                    applyState(it);
            // Inside a TPM_RETURNCMD call the id goes to the waiting caller and no WM_COMMAND is
            // posted.
            if (UINT* choice = choiceOf(self)) {
                *choice = id;
                return;
            }
            // Posted, so that a handler may change or destroy the menu.
            if (HWND owner = ownerOf(self))
                PostMessage(owner, WM_COMMAND, MAKEWPARAM(WORD(id), kCommandFromMenu), 0);
        });
    }
    applyState(item);
    q->insertAction(before, item.action);
    menu->items.insert(menu->items.begin() + std::ptrdiff_t(pos), std::move(item));
}

// Takes item `pos` out of the menu; its pop-up, if any, is handed back.
HMENU takeItem(HMENU menu, std::size_t pos)
{
    HMENU__::Item item = std::move(menu->items[pos]);
    menu->items.erase(menu->items.begin() + std::ptrdiff_t(pos));
    if (item.popup) {
        // The action belongs to the pop-up's QMenu, which lives on, so it is only removed and not
        // deleted.
        menu->qmenu->removeAction(item.action);
        item.popup->parent = nullptr;
        return item.popup;
    }
    delete item.action;
    return nullptr;
}

// Destroys the menu with all pop-ups below it, unlinks it from a live parent and tells that
// parent's hook.
void destroyMenu(HMENU menu)
{
    if (!live(menu))
        return;
    // Leaves the live set before anything else. The pop-ups destroyed next then see a dead parent
    // and do not erase themselves from the vector being looped over, and the hide below sends no
    // idle message to the owner.
    liveMenus().erase(menu);
    for (auto& item : menu->items)
        if (item.popup)
            destroyMenu(item.popup);
    if (HMENU parent = menu->parent; live(parent)) {
        auto& siblings = parent->items;
        for (std::size_t i = 0; i < siblings.size(); ++i)
            if (siblings[i].popup == menu) {
                siblings.erase(siblings.begin() + std::ptrdiff_t(i));
                break;
            }
        // The Qt menu may only go later; its item leaves the parent now.
        if (parent->qmenu && menu->qmenu)
            parent->qmenu->removeAction(menu->qmenu->menuAction());
        notifyChanged(parent);
    }
    // The wrapper is a member and is destructed by the delete below; with a null handle its
    // destructor has nothing to destroy.
    menu->wrapper.m_hMenu = nullptr;
    if (menu->qmenu) {
        menu->qmenu->hide();
        DisposeOf(menu->qmenu);
    }
    delete menu;
}

// Builds an item from the flags and arguments of AppendMenu and friends.
bool makeItem(HMENU owner, UINT flags, UINT_PTR idOrPopup, const char* text, HMENU__::Item& item)
{
    item.flags = flags & ~(MF_BYPOSITION | MF_POPUP);
    // An owner-drawn item's "text" is a value for its owner, never read.
    const bool ownerDrawn = (flags & MF_OWNERDRAW) && !(flags & (MF_POPUP | MF_SEPARATOR));
    if (ownerDrawn)
        item.data = reinterpret_cast<std::uintptr_t>(text);
    else
        item.text = text ? text : "";
    // A separator wins over all other flags: its text is dropped and its id stays 0.
    if (flags & MF_SEPARATOR) {
        item.flags = MF_SEPARATOR;
        item.text.Empty();
        return true;
    }
    if (flags & MF_POPUP) {
        auto popup = reinterpret_cast<HMENU>(idOrPopup);
        // A pop-up belongs to one menu, and never to itself or its own items.
        if (!live(popup) || live(popup->parent))
            return false;
        // Refuses a loop. If A holds B, adding A to B walks from B up to A, finds the pop-up there
        // and returns false.
        for (HMENU m = owner; m; m = m->parent)
            if (m == popup)
                return false;
        item.popup = popup;
        item.flags |= MF_POPUP;
        return true;
    }
    item.id = UINT(idOrPopup);
    return true;
}

// Each pop-up is filled completely before it is placed in its parent. No change hook is called, as
// these menus are new.
void build(HMENU menu, const std::vector<MenuItemTemplate>& items)
{
    for (const MenuItemTemplate& t : items) {
        HMENU__::Item item;
        item.flags = t.flags & ~MF_POPUP;
        item.id = t.id;
        item.text = t.text;
        if (t.flags & MF_POPUP) {
            item.popup = newMenu();
            item.flags |= MF_POPUP;
            build(item.popup, t.items);
        }
        placeItem(menu, menu->items.size(), std::move(item));
    }
}

} // namespace

// A CMenu destroys the menu it holds, unless it is the menu's own wrapper, which does not own it.
// A handle destroyed elsewhere is skipped.
CMenu::~CMenu()
{
    if (m_hMenu && live(m_hMenu) && &m_hMenu->wrapper != this)
        destroyMenu(m_hMenu);
}

// The wrapper lives inside the menu: the same pointer comes back each time, and it dies with the
// menu, so callers must not delete or keep it beyond that. Its handle is set anew on each call,
// which undoes an earlier Detach on it.
CMenu* CMenu::FromHandle(HMENU menu)
{
    if (!live(menu))
        return nullptr;
    menu->wrapper.m_hMenu = menu;
    return &menu->wrapper;
}

BOOL IsMenu(HMENU menu)
{
    return live(menu);
}

// Takes ownership: this object's destructor will destroy the menu. Refused while another handle is
// held, which would otherwise be lost.
BOOL CMenu::Attach(HMENU menu)
{
    if (m_hMenu || !live(menu))
        return FALSE;
    m_hMenu = menu;
    return TRUE;
}

// The menu stays alive and the caller becomes responsible for it.
HMENU CMenu::Detach()
{
    return std::exchange(m_hMenu, nullptr);
}

BOOL CMenu::CreateMenu()
{
    if (m_hMenu)
        return FALSE;
    m_hMenu = newMenu();
    return TRUE;
}

// Bars and pop-ups are the same kind of object here; only their use differs.
BOOL CMenu::CreatePopupMenu()
{
    return CreateMenu();
}

BOOL CMenu::DestroyMenu()
{
    if (!live(m_hMenu))
        return FALSE;
    // The handle is copied out first because this object may be the menu's own wrapper, which is
    // freed with the menu; no member may be read afterwards.
    HMENU menu = Detach();
    destroyMenu(menu);
    return TRUE;
}

BOOL CMenu::LoadMenu(const char* name)
{
    if (m_hMenu)
        return FALSE;
    // The template is looked up before a menu is made, so a missing one leaves this object empty
    // and ready for another load.
    const auto t = LoadMenuTemplate(name);
    if (!t)
        return FALSE;
    m_hMenu = newMenu();
    build(m_hMenu, t->items);
    return TRUE;
}

// Numbered menus are looked up by their decimal name: 128 becomes "128".
BOOL CMenu::LoadMenu(UINT id)
{
    return LoadMenu(std::to_string(id).c_str());
}

UINT CMenu::GetMenuItemCount() const
{
    // -1 marks a dead or missing menu, as 0 is the count of an empty one.
    return live(m_hMenu) ? UINT(m_hMenu->items.size()) : UINT(-1);
}

UINT CMenu::GetMenuItemID(int pos) const
{
    if (!live(m_hMenu) || pos < 0 || std::size_t(pos) >= m_hMenu->items.size())
        return UINT(-1);
    const auto& item = m_hMenu->items[std::size_t(pos)];
    if (item.popup)
        return UINT(-1);
    // 0 means a separator, while -1 above means a pop-up or a bad position.
    return (item.flags & MF_SEPARATOR) ? 0 : item.id;
}

CMenu* CMenu::GetSubMenu(int pos) const
{
    if (!live(m_hMenu) || pos < 0 || std::size_t(pos) >= m_hMenu->items.size())
        return nullptr;
    return FromHandle(m_hMenu->items[std::size_t(pos)].popup);
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const
{
    HMENU holder = nullptr;
    const int pos = findItem(m_hMenu, item, flags, holder);
    if (pos < 0)
        return UINT(-1);
    const auto& it = holder->items[std::size_t(pos)];
    // For a pop-up the second byte is its item count: three items add 0x300. The count stops at
    // 255 so that it stays within that byte.
    if (it.popup)
        return (it.flags & 0xFF) | MF_POPUP
            | (UINT(std::min<std::size_t>(it.popup->items.size(), 0xFF)) << 8);
    return it.flags;
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const
{
    text.Empty();
    HMENU holder = nullptr;
    const int pos = findItem(m_hMenu, item, flags, holder);
    if (pos < 0)
        return 0;
    text = holder->items[std::size_t(pos)].text;
    return text.GetLength();
}

int CMenu::GetMenuString(UINT item, char* buffer, int maxCount, UINT flags) const
{
    CString text;
    GetMenuString(item, text, flags);
    // Without a usable buffer the full length is returned, so a caller can ask for the size first.
    if (!buffer || maxCount <= 0)
        return text.GetLength();
    // One place is kept for the closing zero: "Open" with maxCount 3 copies "Op" and returns 2.
    const int n = std::min(text.GetLength(), maxCount - 1);
    std::memcpy(buffer, text.GetString(), std::size_t(n));
    buffer[n] = '\0';
    return n;
}

UINT CMenu::CheckMenuItem(UINT item, UINT check)
{
    HMENU holder = nullptr;
    // `check` carries both the way to look up the item and the new state. The result is the old
    // check flag, or -1 when nothing is found.
    const int pos = findItem(m_hMenu, item, check, holder);
    if (pos < 0)
        return UINT(-1);
    auto& it = holder->items[std::size_t(pos)];
    const UINT previous = it.flags & MF_CHECKED;
    it.flags = (it.flags & ~MF_CHECKED) | (check & MF_CHECKED);
    applyState(it);
    return previous;
}

UINT CMenu::EnableMenuItem(UINT item, UINT enable)
{
    HMENU holder = nullptr;
    const int pos = findItem(m_hMenu, item, enable, holder);
    if (pos < 0)
        return UINT(-1);
    auto& it = holder->items[std::size_t(pos)];
    const UINT previous = it.flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together, so passing neither enables the item again.
    it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    applyState(it);
    // Only items directly in a top menu report this change; those inside pop-ups change silently.
    if (holder->parent == nullptr && holder->changed)
        notifyChanged(holder);
    return previous;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, const char* text)
{
    if (!live(m_hMenu))
        return FALSE;
    return InsertMenu(UINT(m_hMenu->items.size()), flags | MF_BYPOSITION, idOrPopup, text);
}

BOOL CMenu::InsertMenu(UINT item, UINT flags, UINT_PTR idOrPopup, const char* text)
{
    if (!live(m_hMenu))
        return FALSE;
    HMENU holder = m_hMenu;
    std::size_t pos = m_hMenu->items.size();
    if (flags & MF_BYPOSITION) {
        // A position past the end (as -1 is) appends.
        pos = std::min<std::size_t>(item, m_hMenu->items.size());
    } else {
        // By command, the new item goes before the found one, in whichever pop-up holds it.
        const int found = findItem(m_hMenu, item, flags, holder);
        if (found < 0)
            return FALSE;
        pos = std::size_t(found);
    }
    HMENU__::Item made;
    if (!makeItem(holder, flags, idOrPopup, text, made))
        return FALSE;
    placeItem(holder, pos, std::move(made));
    notifyChanged(holder);
    return TRUE;
}

BOOL CMenu::ModifyMenu(UINT item, UINT flags, UINT_PTR idOrPopup, const char* text)
{
    HMENU holder = nullptr;
    const int pos = findItem(m_hMenu, item, flags, holder);
    if (pos < 0)
        return FALSE;
    HMENU__::Item made;
    // The replacement is made before the old item is taken out, so a refusal leaves the menu as it
    // was. Nothing carries over from the old item: state and text come from the arguments.
    if (!makeItem(holder, flags, idOrPopup, text, made))
        return FALSE;
    // The old item goes; a pop-up that is replaced by another is destroyed.
    HMENU old = takeItem(holder, std::size_t(pos));
    if (old && old != made.popup)
        destroyMenu(old);
    placeItem(holder, std::size_t(pos), std::move(made));
    notifyChanged(holder);
    return TRUE;
}

BOOL CMenu::DeleteMenu(UINT item, UINT flags)
{
    HMENU holder = nullptr;
    const int pos = findItem(m_hMenu, item, flags, holder);
    if (pos < 0)
        return FALSE;
    // takeItem has already cut the pop-up's parent link, so destroying it does not notify the
    // parent; the hook runs once, below.
    if (HMENU popup = takeItem(holder, std::size_t(pos)))
        destroyMenu(popup);
    notifyChanged(holder);
    return TRUE;
}

BOOL CMenu::RemoveMenu(UINT item, UINT flags)
{
    HMENU holder = nullptr;
    const int pos = findItem(m_hMenu, item, flags, holder);
    if (pos < 0)
        return FALSE;
    // Unlike DeleteMenu, a pop-up taken out stays alive without a parent, and whoever holds its
    // handle must destroy it or place it again.
    takeItem(holder, std::size_t(pos));
    notifyChanged(holder);
    return TRUE;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT)
{
    if (!live(m_hMenu) || !m_hMenu->qmenu)
        return FALSE;
    // The handle is kept in a local because this object may be a wrapper that is freed with the
    // menu while exec runs.
    HMENU menu = m_hMenu;
    const HWND previousOwner = menu->owner;
    menu->owner = owner ? owner->GetSafeHwnd() : nullptr;
    // Stays 0 when the menu is closed without a choice, and that is then the result for
    // TPM_RETURNCMD.
    UINT choice = 0;
    if (flags & TPM_RETURNCMD)
        menu->trackedChoice = &choice;
    QPoint at(x, y);
    const QSize size = menu->qmenu->sizeHint();
    // With x 300 and a menu 120 wide, right alignment starts at 180 and centring at 240.
    if (flags & TPM_RIGHTALIGN)
        at.rx() -= size.width();
    else if (flags & TPM_CENTERALIGN)
        at.rx() -= size.width() / 2;
    // Blocks until the menu closes. A click looks up its owner or choice during this call, so both
    // must be set before it and restored only after.
    menu->qmenu->exec(at);
    // The owner's handlers may have destroyed the menu meanwhile.
    if (!live(menu))
        return (flags & TPM_RETURNCMD) ? BOOL(choice) : TRUE;
    menu->owner = previousOwner;
    menu->trackedChoice = nullptr;
    return (flags & TPM_RETURNCMD) ? BOOL(choice) : TRUE;
}

QMenu* CMenu::GetQMenu() const
{
    return live(m_hMenu) ? m_hMenu->qmenu.data() : nullptr;
}

void SetMenuOwner(HMENU menu, HWND owner)
{
    if (live(menu))
        menu->owner = owner;
}

// A menu has one hook; setting another replaces it and null removes it. `context` is handed back
// as given, so it must stay valid while the hook is set.
void SetMenuChangedHook(HMENU menu, void (*changed)(HMENU, void*), void* context)
{
    if (!live(menu))
        return;
    menu->changed = changed;
    menu->changedContext = context;
}
