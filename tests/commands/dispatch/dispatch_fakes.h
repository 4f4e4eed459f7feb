// Stand-ins for what the command table and the Enter, Esc and focus keys
// ask: an application that records the commands started (and starts them on
// the document as a plain start does), a main frame whose focus and bars the
// test sets and whose moves it records, and a view that records its rubber
// bands.
#pragma once

#include "../../support/test_app_context.h"
#include "../../support/test_view_port.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "platform/resources.h"

#include <string>
#include <utility>
#include <vector>

// Apart from the other dispatch tests' stand-ins of the same names.
namespace map_fakes {

class RecordingApp : public TestAppContext {
public:
    struct Start {
        WORD id;
        int flags;
    };

    int StartCommand(CKrdDoc& document, WORD id, int flags) override
    {
        starts.push_back({ id, flags });
        if (!accept)
            return 0;
        // A resume after a nested command only makes the id current again.
        if (flags & 0x10000)
            document.SetCurrentCommand(id);
        else
            document.BeginCommand(id, WORD(flags), 0);
        return 1;
    }
    int ReadCommandRibbon(CKrdDoc& document, WORD id, WORD* completionId, int* points, int query,
        WORD* completionFlags, int* mostPoints) override
    {
        ribbonReads.push_back(id);
        if (!ribbonValid)
            return 0;
        return TestAppContext::ReadCommandRibbon(
            document, id, completionId, points, query, completionFlags, mostPoints);
    }

    bool accept = true;
    bool ribbonValid = true;
    std::vector<Start> starts;
    std::vector<WORD> ribbonReads;
};

class RecordingFrame : public CFrameContext {
public:
    RecordingFrame() { SetFrameContext(this); }
    ~RecordingFrame() override { SetFrameContext(nullptr); }

    FocusPlace GetFocusPlace() const override { return focus; }
    void FocusMainFrame() override { moves.push_back("frame"); }
    void FocusRibbon() override { moves.push_back("ribbon"); }
    void FocusCoordinateBar() override { moves.push_back("bar"); }
    BOOL HasCoordinateBar() const override { return hasBar; }
    BOOL IsCoordinateBarVisible() const override { return barVisible; }
    BOOL IsRibbonVisible() const override { return ribbonVisible; }
    BOOL HasLayerCombo() const override { return hasCombo; }
    int GetLayerComboSelection() const override { return comboSelection; }
    int SelectLayerComboItem(int index) override
    {
        comboSelection = index;
        return index;
    }
    int GetLayerComboState() const override { return comboState; }
    void SetLayerComboState(int state) override { comboState = state; }
    int GetRememberedLayerSelection() const override { return rememberedSelection; }
    void SetOptionsStartPage(int page) override { optionsStartPage = page; }
    void ReleasePressedToolboxButton(int which) override { released.push_back(which); }
    void PostCommand(WORD command, int code) override { posted.push_back({ command, code }); }

    FocusPlace focus = FocusPlace::View;
    BOOL hasBar = FALSE;
    BOOL barVisible = FALSE;
    BOOL ribbonVisible = FALSE;
    BOOL hasCombo = FALSE;
    int comboSelection = -1;
    int comboState = 0;
    int rememberedSelection = -1;
    int optionsStartPage = 0;
    std::vector<std::string> moves;
    std::vector<int> released;
    std::vector<std::pair<WORD, int>> posted;
};

class BandView : public TestViewPort {
public:
    struct Band {
        WORD command;
        int mode;
    };
    void DrawRubberBand(WORD command, const CPoint3D&, int mode) override
    {
        bands.push_back({ command, mode });
    }
    void ClearCoordinateLocks() override { ++locksCleared; }
    // The mouse rests in the drawing, where the commands are worked.
    BOOL IsScreenCursorInWindow() const override { return cursorInside; }
    std::vector<Band> bands;
    int locksCleared = 0;
    BOOL cursorInside = TRUE;
};

// Keeps message boxes and beeps from the screen and counts them.
class QuietMessages {
public:
    QuietMessages() { m_previous = SetMessageHandler(&messages); }
    ~QuietMessages() { SetMessageHandler(m_previous); }
    QuietMessages(const QuietMessages&) = delete;
    QuietMessages& operator=(const QuietMessages&) = delete;

    RecordingMessageHandler messages;

private:
    MessageHandler* m_previous = nullptr;
};

} // namespace map_fakes
