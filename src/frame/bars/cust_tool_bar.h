// Tool bars whose buttons the user rearranges: by dragging them with Alt held
// (or with any press while the Customize window shows) within a bar, to
// another such bar or off the bars, and from the Customize window's pages.
// Every change is written to the profile at once ("CustTool-State",
// "BarID0x%04X": the count, then 20 bytes a button), and a bar made with its
// restore flag takes its buttons from there when it is loaded.
#pragma once

#include "frame/bars/palette_bar.h"

#include <QImage>

#include <optional>
#include <vector>

// One button as it is stored.
struct CustButton {
    int image = 0; // image index, or a separator's width
    int command = 0; // 0 for a separator
    BYTE state = 0; // kButtonEnabled, kButtonWrap
    BYTE style = 0; // kButtonSeparator, kButtonCheck
    DWORD data = 0;
    int string = -1;

    static constexpr BYTE kButtonEnabled = 0x04;
    static constexpr BYTE kButtonWrap = 0x20;
    static constexpr BYTE kButtonSeparator = 0x01;
    static constexpr BYTE kButtonCheck = 0x02;
    bool IsSeparator() const { return style & kButtonSeparator; }
};

// The stored form of a bar's buttons; a block whose length is not 4 + 20 x
// its count, or whose count is negative or above kMaxStoredButtons, reads as
// nothing. Only the known state and style bits are kept; a separator's width
// is kept within 0-200 and commands within 0-65535.
constexpr int kMaxStoredButtons = 512;
std::vector<BYTE> PackButtons(const std::vector<CustButton>& buttons);
std::optional<std::vector<CustButton>> UnpackButtons(const std::vector<BYTE>& block);

class CCustToolBar : public CPaletteBar {
    DECLARE_DYNAMIC(CCustToolBar)

public:
    static constexpr UINT kPlaceholder = 11054; // "Empty toolbar"

    explicit CCustToolBar(BOOL restore);
    ~CCustToolBar() override;

    // The profile key of the bar's buttons: "BarID0x11DB" for bar 4571.
    CString GetStateKey() const;
    const CString& GetStateSection() const { return m_stateSection; }
    // The loading epilogue: the buttons the bar holds now become its initial
    // buttons (the set Reset with Ctrl gives back) and, with the restore
    // flag, the saved buttons replace them.
    void FinishLoading();
    BOOL GetRestoreFlag() const { return m_restore; }
    void SetRestoreFlag(BOOL restore) { m_restore = restore; }

    virtual void SaveState(const char* section);
    virtual void RestoreState(const char* section);
    // The bar laid out again in its frame; the images follow its buttons.
    virtual void RecalcBarLayout();
    // What follows every change of the buttons: the placeholder goes when
    // other buttons are there, the bar is laid out and its state saved.
    void OnToolbarChange();
    // Reset: with Ctrl the initial buttons, otherwise the buttons the bar
    // had when its last adjustment began; nothing when neither is there.
    void OnResetButtons(BOOL control);
    BOOL CanReset() const { return !m_initial.empty(); }
    // The adjustment: the buttons as it begins are kept (an owned copy)
    // for a plain Reset.
    void BeginAdjust() { m_adjust = GetButtonArray(); }

    std::vector<CustButton> GetButtonArray() const;
    // All buttons replaced; the placeholder stands in when none is left but
    // separators.
    void SetButtonArray(const std::vector<CustButton>& buttons);
    BOOL InsertButton(int index, const CustButton& button); // -1 or past the end appends
    BOOL DeleteButton(int index);
    BOOL IsSeparator(int index) const;
    void RemoveTrailingSeparators();
    const std::vector<CustButton>& GetInitialButtons() const { return m_initial; }

    // Where a drop at a screen point goes: the index of the button it lands
    // before, -1 after the last.
    int HitTestInsert(CPoint screen) const;
    // The drag of a button (Alt, or any press while the Customize window
    // shows); a press with Shift that starts no drag reaches no button.
    BOOL OnBarMouse(UINT message, CPoint screen, UINT keys, BOOL alt) override;
    BOOL IsDragging() const;
    // Ends a running drag without a drop (Esc).
    static void CancelDrag();

    // The customisable bar under a screen point, or null.
    static CCustToolBar* BarAt(CPoint screen);
    // The insertion mark before button `index` (-1: after the last): 6
    // pixels across the edge, a pixel short of the button at either end;
    // lying across when the buttons stand in a column.
    CRect GetInsertMarkRect(int index, bool* horizontal = nullptr) const;
    // The mark shown on `target` where a drop at the screen point would go;
    // hidden with a null target (one mark for the program).
    static void MoveInsertMark(CCustToolBar* target, CPoint screen);
    static void HideInsertMarks();

    // The strip for the bar's id in the current button-size set; the
    // buttons keep their pictures.
    BOOL LoadBarBitmap() override;

protected:
    // The strip as loaded, before cells for other commands are added.
    void SetBaseStrip(const QImage& strip);
    // The images of the buttons: a command of the bar's initial buttons
    // keeps its picture there, any other takes a cell added to the strip
    // with its picture from another bar.
    virtual void AssignImages(std::vector<CustButton>& buttons);

private:
    BOOL StartButtonDrag(CPoint screen);
    void EndButtonDrag(BOOL drop, CPoint screen);
    void DropOnSelf(int src, int dest);
    void DropOnOther(CCustToolBar& target, int src, int dest);

    CString m_stateSection = "CustTool-State";
    BOOL m_restore;
    int m_separatorWidth = -1;
    std::vector<CustButton> m_initial;
    std::optional<std::vector<CustButton>> m_adjust;
    QImage m_baseStrip; // the strip as loaded
    std::vector<int> m_extraCommands; // the commands of the cells added to it
};

// The Smartmouse Priority List bar: one toggle a snap mode, shown in the
// order of the application's smart-mouse list.
class CSmartmouseBar : public CCustToolBar {
public:
    // Its buttons come back from the profile when it is loaded.
    CSmartmouseBar()
        : CCustToolBar(TRUE)
    {
    }

    static constexpr UINT kBarId = 10955;
    // Its buttons, in the order of the snap modes.
    static const std::vector<UINT>& SnapButtons();

    // Every button a toggle; the listed snap modes moved to the front in the
    // list's order (up to the first one without a button); then the
    // buttons' states, a button without a handler left enabled.
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
};

// A bar the user made and named: any command's button, its picture taken
// from the bar that shows it. The k-th user bar (from 1) has id 4571 + k;
// its buttons are kept under "BarID0x%04X" and its title under
// "BarID0x%04X CAPTION".
class CUserDefinedToolBar : public CCustToolBar {
    DECLARE_DYNAMIC(CUserDefinedToolBar)

public:
    static constexpr UINT kFirstId = 4572;

    CUserDefinedToolBar();
    ~CUserDefinedToolBar() override;

    // Made in `frame` with `id`, the placeholder alone (or, with the
    // restore flag, the saved buttons), titled when a title is given.
    BOOL CreateBar(CFrameWnd* frame, UINT id, const char* title);
    BOOL LoadBarBitmap() override;
    void SaveState(const char* section) override;
    void RestoreState(const char* section) override;
    // Commands without a handler show greyed (the placeholder among them).
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
    // Its keys in the profile go (its buttons and its title).
    void DeleteState(const char* section) const;
};
