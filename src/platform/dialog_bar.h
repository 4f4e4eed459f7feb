// Dialog bars: a dialog template's controls in a bar along an edge of a
// frame (the coordinate bar, ribbons). The bar is a child window of the
// frame; what its controls report goes to the bar's owner, as a frame's
// commands do.
#pragma once

#include "platform/bar_styles.h"
#include "platform/dialog.h"

class CDialogBar;

// Puts a new bar where the frame keeps its bars (the frame's docking code
// installs one). Without one the bar lies along its edge of the parent's
// client area, as wide (or as high) as the parent.
using DialogBarDocker = void (*)(CDialogBar* bar, DWORD style);
void SetDialogBarDocker(DialogBarDocker docker);

class CDialogBar : public CDialog {
public:
    CDialogBar();
    ~CDialogBar() override;

    // Builds the template's controls in a child window of `parent` with
    // control id `id`; FALSE when the template cannot be built.
    BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT id);
    BOOL Create(CWnd* parent, LPCTSTR templateName, UINT style, UINT id);

    // The window the controls' notifications go to: the parent unless set.
    void SetOwner(CWnd* owner) { m_owner = owner; }
    CWnd* GetOwner() const;
    DWORD GetBarStyle() const { return m_barStyle; }
    // The template's size in pixels.
    CSize m_sizeDefault;

protected:
    // Notifications, owner drawing and scrolling go to the owner.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A bar has no OK or Cancel of its own.
    void OnOK() override;
    void OnCancel() override;

private:
    BOOL Place(CWnd* parent, UINT style, UINT id);

    CWnd* m_owner = nullptr;
    DWORD m_barStyle = 0;
};
