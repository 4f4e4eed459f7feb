// Dialog bars: a dialog template's controls in a control bar of a frame (the
// coordinate bar, ribbons). The bar docks at the frame's sides, floats, is
// saved with the frame's bar state and takes part in its layout as a tool
// bar does; what its controls report goes to the bar's owner, as a frame's
// commands do.
#pragma once

#include "platform/bar_styles.h"
#include "platform/control_bar.h"
#include "platform/dialog.h"

#include <memory>
#include <optional>
#include <vector>

class CDialogBar : public CControlBar {
    DECLARE_DYNAMIC(CDialogBar)

public:
    CDialogBar();
    ~CDialogBar() override;

    // Builds the template's controls in a bar of the frame `parent` with
    // control id `id`, docked at the side the CBRS_ALIGN_ bits of `style`
    // name (the top without one); FALSE when `parent` is no frame or the
    // template cannot be built. The bar shows when the template or `style`
    // has WS_VISIBLE.
    BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT id);
    BOOL Create(CWnd* parent, LPCTSTR templateName, UINT style, UINT id);

    // The window the controls' notifications go to: the frame unless set.
    void SetOwner(CWnd* owner) { m_owner = owner; }
    CWnd* GetOwner() const;
    // The template's size in pixels.
    CSize m_sizeDefault;

    // Data exchange with the members, as a dialog's (DoDataExchange).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    const DialogTemplate* GetTemplate() const;

    // Enter and Esc typed in a control: IDOK and IDCANCEL to the owner.
    void HandleBarKey(UINT vk);

    // Controls with an update handler follow it (enabled, checked, text);
    // push buttons without a command handler are disabled when
    // `disableIfNoHandler` is set, other controls keep their state.
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

protected:
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* dx);
    int OnCreate(LPCREATESTRUCT cs) override;
    // Notifications, owner drawing and scrolling go to the owner.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    BOOL CreateFrom(CWnd* parent, std::optional<DialogTemplate> t, UINT style, UINT id);

    CWnd* m_owner = nullptr;
    std::optional<DialogTemplate> m_template;
    DialogBaseUnits m_units;
    std::vector<std::unique_ptr<CDialogControl>> m_controls;
};
