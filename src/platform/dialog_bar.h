// Dialog bars: a dialog template's controls in a bar along an edge of a
// frame (the coordinate bar, ribbons). The bar is a child window of the
// frame; what its controls report goes to the bar's owner, as a frame's
// commands do.
#pragma once

#include "platform/dialog.h"

// Bar styles: the edge a bar sits on and the border it draws.
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_BORDER_LEFT = 0x0100;
constexpr DWORD CBRS_BORDER_TOP = 0x0200;
constexpr DWORD CBRS_BORDER_RIGHT = 0x0400;
constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
constexpr DWORD CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT;
constexpr DWORD CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT;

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
