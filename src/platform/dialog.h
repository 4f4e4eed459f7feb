// CDialog: a window built from a dialog template, shown modal (DoModal) or
// modeless (Create), with the item helpers, the notification table and data
// exchange.
#pragma once

#include "platform/dialog_controls.h"
#include "platform/dialog_template.h"
#include "platform/flex_layout.h"
#include "platform/wnd.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CDataExchange;

// Builds the template's controls as children of `parent` (in the template's
// font, on the dialog colour), adding them to `controls`; `defaultId` gets
// the default push button's id. False when a control cannot be made (its
// message is shown) or `parent` went while they were made.
bool BuildDialogControls(CWnd* parent, const DialogTemplate& dialogTemplate,
    const DialogBaseUnits& units, std::vector<std::unique_ptr<CDialogControl>>& controls,
    int* defaultId);
// An item's text read as GetDlgItemInt reads it.
UINT ParseDlgItemInt(const CString& text, BOOL* translated, BOOL isSigned);

class CDialog : public CWnd {
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(const char* templateName, CWnd* parent = nullptr);
    ~CDialog() override;

    // Shows the dialog and returns when EndDialog is called, with its result;
    // -1 when the template cannot be loaded or the window not created.
    virtual int DoModal();
    // Ends a modal dialog with `result`; hides a modeless one.
    void EndDialog(int result);
    // Creates the dialog modeless; it shows if its template says WS_VISIBLE.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL Create(const char* templateName, CWnd* parent = nullptr);
    // The same from a template already in memory.
    BOOL CreateIndirect(const DialogTemplate& dialogTemplate, CWnd* parent = nullptr);

    // Runs the data exchange: TRUE saves the controls into the members (and
    // validates), FALSE loads the controls from the members. FALSE when a
    // value is refused.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // Moves the focus to `control` (an edit gets its text selected).
    void GotoDlgCtrl(CWnd* control);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    // Dialog units of this dialog's template font to pixels.
    void MapDialogRect(LPRECT rect) const;
    int GetDefID() const;
    void SetDefID(int id);

    // The template the window was built from (null before creation).
    const DialogTemplate* GetTemplate() const;
    // Whether a modal loop of this dialog is running.
    bool IsModalRunning() const;

    // Enter and Esc as a dialog treats them: Enter presses the focused push
    // button or else the default one, Esc presses Cancel. `from` is the
    // control the key was typed in. TRUE when the key was used.
    BOOL HandleDialogKey(UINT vk, CWnd* from);

    // A resizable dialog (a top-level window with a title and a sizing
    // frame) never shrinks below its first size, moves and sizes the
    // controls registered here by their behaviours as it grows, shows a size
    // grip, and keeps its size and place in the profile under its own key.
    // Controls may be registered before the window exists.
    void AddFlexItem(int id, const CQvFlexHorizontal& horz, const CQvFlexVertical& vert);
    bool IsResizable() const;
    // The key of the dialog's placement: its template id, else its template
    // name.
    virtual CString PlacementKey() const;

protected:
    // A notification from a control or a command, handled by `handler`:
    // the dialog's message map.
    using Handler = std::function<void()>;
    void OnNotification(int id, UINT code, Handler handler);
    // The usual clicked handler of a button.
    void OnClicked(int id, Handler handler) { OnNotification(id, 0, std::move(handler)); }
    bool HasNotificationHandler(int id, UINT code) const
    {
        return m_handlers.find({ id, code }) != m_handlers.end();
    }

    // The registered controls of a child dialog (a page of a resizable
    // sheet) placed for the client size (cx, cy) as grown from `base`; the
    // first call after the window is made takes the controls' places.
    void LayOutFlexItems(const CSize& base, int cx, int cy);
    void ForgetFlexPlaces();

    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* dx);
    // Saves and validates the data, then ends the dialog with IDOK.
    virtual void OnOK();
    virtual void OnCancel();
    // Owner-drawn controls (WM_DRAWITEM, WM_MEASUREITEM).
    virtual void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
    virtual void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis);
    // Up-down controls and scroll bars (WM_VSCROLL, WM_HSCROLL).
    virtual void OnVScroll(UINT code, UINT pos, CWnd* from);
    virtual void OnHScroll(UINT code, UINT pos, CWnd* from);

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Closing the window is Cancel.
    void OnClose() override;
    // Enter and Esc on the dialog itself: HandleDialogKey.
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;

    UINT m_nIDHelp = 0; // the template id
    CWnd* m_pParentWnd = nullptr;

private:
    BOOL Build(CWnd* parent, const DialogTemplate* given = nullptr);
    void FocusFirstControl();
    void SetUpResizing();
    void PlaceGrip();

    std::optional<DialogTemplate> m_template;
    CString m_templateName;
    DialogBaseUnits m_units;
    std::vector<std::unique_ptr<CDialogControl>> m_controls;
    std::map<std::pair<int, UINT>, Handler> m_handlers;
    int m_defaultId = 1; // IDOK
    bool m_modal = false;
    bool m_ended = false;
    int m_result = 0;
    struct Loop;
    std::unique_ptr<Loop> m_loop;
    std::unique_ptr<CQvFlexLayout> m_flex;
    QWidget* m_grip = nullptr; // owned by the window
};
