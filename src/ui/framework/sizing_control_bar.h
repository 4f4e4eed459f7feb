// A dockable bar the user sizes: it keeps one thickness for docking along the
// top or bottom, one for docking at a side, and one size for floating, and
// keeps the three in the profile from one run to the next (section
// "DlgCtrlID:" and its id, key "TsControlBarSize", six numbers: the widths
// and heights of the three). The main window's separator beside a docked bar
// is its sizing edge; a floating bar is sized by its frame.
#pragma once

#include "platform/control_bar.h"

class CSizingControlBar2 : public CControlBar {
public:
    static constexpr int kEdge = 7; // the sizing edge
    static constexpr int kBorder = 3;
    static constexpr CSize kMinimum { 32, 32 };
    static constexpr CSize kFirstSize { 200, 200 };

    explicit CSizingControlBar2(BOOL autoDelete = FALSE);
    ~CSizingControlBar2() override;

    // The bar's window in the frame `parent`, docked where the CBRS_ALIGN_
    // bits of `style` say; the sizes are read from the profile.
    virtual BOOL Create(CWnd* parent, const char* title, UINT id, DWORD style);

    // The sizes from the profile: TRUE only when the record holds exactly
    // six numbers.
    BOOL LoadState();
    BOOL SaveState() const;
    // LoadState, or the first-run sizes: 200 x 200 each, the docked
    // thicknesses grown by the edge and the border.
    void LoadSizes();

    CSize GetHorzSize() const { return m_horz; }
    CSize GetVertSize() const { return m_vert; }
    CSize GetFloatSize() const { return m_float; }
    // Docked along the top or bottom; floating (or not docked at all).
    bool IsHorzDocked() const;
    bool IsFloatingBar() const;

    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

protected:
    // After the bar got a new size or side.
    virtual void OnSizedOrDocked(int cx, int cy, BOOL floating, int flags);
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;

private:
    class Watch;
    // The side the bar's dock lies at: 0 top, 1 left, 2 right, 3 bottom, -1
    // floating or none.
    int Side() const;
    void ApplySize();
    void NoteSize(int cx, int cy);
    CString Section() const;

    CSize m_horz = kFirstSize;
    CSize m_vert = kFirstSize;
    CSize m_float = kFirstSize;
    Watch* m_watch = nullptr;
    bool m_applying = false;
};
