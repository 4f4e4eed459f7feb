// The user's toolboxes ("hot toolboxes"): tool bars whose buttons the user
// composes, each a command, a command with a file, or a macro, program or
// executable of the ranges from 20000 up. The bar keeps the button records,
// shows the running tool pressed and turns a click into the message that
// starts the button's work at the main frame.
#pragma once

#include "frame/bars/palette_bar.h"

#include <array>
#include <string>

class QImage;

// One button of a toolbox.
struct HotToolRecord {
    int command = 0;
    std::string filePath; // at most 259 bytes
    int imageType = 0; // 0 none, 1 toolbox strip cell, 2 text, 3 bitmap file, 4 drawing file
    int imageCell = 0;
    std::string imageText; // at most 8 bytes
    std::string imagePath; // at most 259 bytes
};

class CKdHotToolBar : public CKdToolBar {
public:
    static constexpr int kMaxButtons = 48;
    // The messages a click posts to the main frame (wParam the button,
    // lParam's low word the toolbox's slot): a file command (its id in the
    // high word), a keystroke macro (20000-20999), a macro-language program
    // (21000-21999) and an executable (22000 and up).
    static constexpr UINT kFileCommandMessage = WM_USER + 9323;
    static constexpr UINT kMacroMessage = WM_USER + 9379;
    static constexpr UINT kProgramMessage = WM_USER + 9380;
    static constexpr UINT kExecutableMessage = WM_USER + 9592;

    CKdHotToolBar();

    int GetToolCount() const { return m_count; }
    // At most 48; a negative count is 1.
    void SetToolCount(int count);
    HotToolRecord& GetRecord(int index) { return m_records[std::size_t(Clamp(index))]; }
    const HotToolRecord& GetRecord(int index) const { return m_records[std::size_t(Clamp(index))]; }
    BOOL IsShown() const { return m_shown; }
    void SetShown(BOOL shown) { m_shown = shown; }
    int GetNumber() const { return m_number; }
    void SetNumber(int number) { m_number = number; }
    // Whether it showed when the last drawing closed (it comes back with the
    // next one).
    BOOL WasVisibleBeforeHiding() const { return m_visibleBeforeHiding; }
    void SetVisibleBeforeHiding(BOOL visible) { m_visibleBeforeHiding = visible; }
    const CString& GetName() const { return m_name; }
    void SetName(const CString& name) { m_name = name; }
    // Whether a button counts as bound to a file.
    static BOOL IsFileCommand(UINT command);
    BOOL IsFileBound(int index) const;

    int GetPressedButton() const { return m_pressedButton; }
    int GetLockedButton() const { return m_lockedButton; }
    // The button shown pressed; ignored outside the buttons.
    void PressButton(int index);
    void ReleasePressedButton() override;
    // The running command's button pressed (the first that carries it), the
    // one pressed before released unless it carries it already.
    void PressButtonForCommand(UINT command);
    // A double click locks a tool: the frame's lock flag set, the button
    // locked unless it is disabled.
    void LockButton(int index);
    // Presses on the buttons end a tool lock and double clicks lock their
    // tools (watched once the buttons are made or made again).
    void WatchDoubleClicks();
    void EndToolLock();
    // The cell of a picture into the bar's button cell.
    void CopyButtonImage(const QImage& source, int sourceCell, int targetCell);

    // The buttons' states from their commands (a button without a handler
    // of its own stays offered: its work is the frame's), the pressed and
    // the locked tool kept pressed.
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

protected:
    // A click posts the button's work to the frame (see the messages).
    void Pressed(int index) override;

private:
    static int Clamp(int index)
    {
        return index < 0 ? 0 : index >= kMaxButtons ? kMaxButtons - 1 : index;
    }

    std::array<HotToolRecord, kMaxButtons> m_records;
    int m_count = 1;
    BOOL m_shown = TRUE;
    int m_number = 0;
    CString m_name;
    int m_lockedButton = -1;
    BOOL m_visibleBeforeHiding = FALSE;
};
