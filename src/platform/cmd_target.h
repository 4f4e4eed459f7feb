// Command routing: CCmdTarget, the per-class tables from command id to member
// function, and CCmdUI, through which update handlers enable, check and
// rename the menu items and buttons of a command.
#pragma once

#include "platform/object.h"
#include "platform/types.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class CCmdTarget;
class CCmdUI;
class CMenu;
class CWnd;

// The notification codes OnCmdMsg is asked with: a command, or its update
// request (the extra argument is then the CCmdUI). Other codes are control
// notifications (the high word of WM_COMMAND's wParam when it names a
// control).
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;

// Where a WM_COMMAND without a control came from: the high word of wParam.
constexpr WORD kCommandFromMenu = 0;
constexpr WORD kCommandFromAccelerator = 1;
constexpr WORD kCommandFromBar = 2;

// Filled by OnCmdMsg when it is only asked whether a handler exists.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget = nullptr;
};

// One class's table. Lookup runs from the first entry; the first entry whose
// kind and id range match is the only one called. A class's table names the
// table of its base class, which is searched after it.
class CommandMap {
public:
    enum class Kind { Command, CommandWithResult, Update, Notification };
    using Call = std::function<BOOL(CCmdTarget& target, UINT id, void* extra)>;

    struct Entry {
        Kind kind = Kind::Command;
        int code = CN_COMMAND; // control notification code for Kind::Notification
        UINT firstId = 0;
        UINT lastId = 0;
        Call call;
    };

    CommandMap(const CommandMap* base, std::initializer_list<Entry> entries);
    // A table built from rows of data rather than written out entry by entry.
    CommandMap(const CommandMap* base, std::vector<Entry> entries);

    const CommandMap* base() const { return m_base; }
    // The entry that answers `id` for `code` in this table alone, or null.
    const Entry* Find(UINT id, int code) const;

private:
    // Built once with the table: the entries of one id, ordered by id and then
    // by their place in the table, and the places of the entries that span a
    // range of ids, so that a look-up does not scan the whole table.
    struct IdSlot {
        UINT id;
        std::size_t index;
    };
    void BuildIndex();

    const CommandMap* m_base;
    std::vector<Entry> m_entries;
    std::vector<IdSlot> m_singles;
    std::vector<std::size_t> m_ranges;
};

// Entries of class T's table, from its member functions:
//   Command(id, &T::OnLine)                   void OnLine()
//   CommandRange(first, last, &T::OnColor)    void OnColor(UINT id)
//   CommandWithResult(first, last, &T::OnRun) BOOL OnRun(UINT id); FALSE
//                                             passes the id on to the next
//                                             command target
//   Update(id, &T::OnUpdateLine)              void OnUpdateLine(CCmdUI*)
//   UpdateRange(first, last, &T::OnUpdate...) the CCmdUI carries the id
//   Notification(id, code, &T::OnSelEnd)      void OnSelEnd()
template <class T> struct CommandEntries {
    using Entry = CommandMap::Entry;
    using Kind = CommandMap::Kind;

    static Entry Command(UINT id, void (T::*fn)())
    {
        return { Kind::Command, CN_COMMAND, id, id, [fn](CCmdTarget& t, UINT, void*) {
                    (static_cast<T&>(t).*fn)();
                    return TRUE;
                } };
    }
    static Entry CommandRange(UINT first, UINT last, void (T::*fn)(UINT))
    {
        return { Kind::Command, CN_COMMAND, first, last, [fn](CCmdTarget& t, UINT id, void*) {
                    (static_cast<T&>(t).*fn)(id);
                    return TRUE;
                } };
    }
    static Entry CommandWithResult(UINT first, UINT last, BOOL (T::*fn)(UINT))
    {
        return { Kind::CommandWithResult, CN_COMMAND, first, last,
            [fn](CCmdTarget& t, UINT id, void*) { return (static_cast<T&>(t).*fn)(id); } };
    }
    static Entry Update(UINT id, void (T::*fn)(CCmdUI*)) { return UpdateRange(id, id, fn); }
    static Entry UpdateRange(UINT first, UINT last, void (T::*fn)(CCmdUI*))
    {
        return { Kind::Update, CN_UPDATE_COMMAND_UI, first, last,
            [fn](CCmdTarget& t, UINT, void* extra) {
                (static_cast<T&>(t).*fn)(static_cast<CCmdUI*>(extra));
                return TRUE;
            } };
    }
    static Entry Notification(UINT id, int code, void (T::*fn)())
    {
        return { Kind::Notification, code, id, id, [fn](CCmdTarget& t, UINT, void*) {
                    (static_cast<T&>(t).*fn)();
                    return TRUE;
                } };
    }
};

// Anything that answers commands: windows, documents, document templates and
// the application.
class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)

public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Handles `id` with this object's own table. With `handlerInfo` given and
    // code CN_COMMAND, only says whether there is a handler. Derived classes
    // add the targets they pass commands on to (a view its document...).
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);

protected:
    // The class's table. A class with handlers overrides it and returns a
    // function-static CommandMap whose base is its base class's table.
    virtual const CommandMap* GetCommandMap() const;
};

// What an update handler is given: the command id and the item or button
// that shows it. The base records what the handler asked for; menus and bars
// derive their own that change the item.
class CCmdUI {
public:
    virtual ~CCmdUI() = default;

    UINT m_nID = 0;
    UINT m_nIndex = 0; // position of the item in its menu or bar
    UINT m_nIndexMax = 0;
    CMenu* m_pMenu = nullptr; // the menu of a menu item
    CMenu* m_pSubMenu = nullptr;
    CWnd* m_pOther = nullptr; // the bar of a button or pane
    BOOL m_bEnableChanged = FALSE; // a handler called Enable
    BOOL m_bContinueRouting = FALSE;

    virtual void Enable(BOOL on = TRUE);
    // 0 clear, 1 checked, 2 indeterminate.
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(BOOL on = TRUE);
    virtual void SetText(const char* text);
    // Lets the request go on to the next command target after this handler.
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Asks `target` for the state. When no handler called Enable and
    // `disableIfNoHandler` is set, the item is enabled exactly when some
    // target has a command handler for the id. TRUE when a handler answered.
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);
};

// Keeps what the handlers asked for, with nothing behind it: used to test
// whether a command is enabled before it runs.
class CTestCmdUI : public CCmdUI {
public:
    explicit CTestCmdUI(UINT id) { m_nID = id; }

    void Enable(BOOL on = TRUE) override;
    void SetCheck(int check = 1) override { m_nCheck = check; }
    void SetRadio(BOOL on = TRUE) override { m_nCheck = on ? 1 : 0; }
    void SetText(const char*) override { }

    BOOL m_bEnabled = TRUE;
    int m_nCheck = 0;
};
