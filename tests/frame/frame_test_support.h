// The main frame with drawing windows, shown on the offscreen platform, and
// a drawing whose command handlers record what reached them.
#pragma once

#include "document/krd_doc.h"
#include "frame/main_frame.h"
#include "platform/resources.h"
#include "platform/view_base.h"
#include "platform/win_app.h"
#include "wnd_test_support.h"

#include <QMenu>
#include <QMenuBar>
#include <QSize>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// A command as its handler saw it: the id and the source the gate kept.
struct Reached {
    UINT id;
    int source;
    friend bool operator==(const Reached&, const Reached&) = default;
};
void PrintTo(const Reached& r, std::ostream* os);

// What reached the drawings' handlers, in order.
extern std::vector<Reached> g_reached;
// The update handler of Curve (10026) disables it once it has run.
extern BOOL g_curveStaysEnabled;

class RecordingDrawing : public CKrdDoc {
    DECLARE_DYNCREATE(RecordingDrawing)

public:
    void Record(UINT id);
    void OnIdle() { Record(10000); }
    // Starts Line the way the command start does: it becomes the running
    // command and its prompt shows.
    void OnLine();
    void OnCurve() { Record(10026); }
    void OnUpdateCurve(CCmdUI* ui) { ui->Enable(g_curveStaysEnabled); }
    void OnSave() { Record(10019); }
    void OnErase() { Record(10111); }
    void OnHatch() { Record(10045); }
    void OnUndo() { Record(57643); }
    void OnCopy() { Record(57634); }
    void OnCenterDrawing() { Record(10478); }
    void OnFileCommand(UINT id) { Record(id); }

protected:
    const CommandMap* GetCommandMap() const override;
};

class RecordingView : public CViewBase {
    DECLARE_DYNCREATE(RecordingView)
};

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a new drawing in a drawing window and makes it active.
    RecordingDrawing* OpenDrawing();
    QWidget* ActiveViewWidget() const;
    QMenuBar* MenuBar() const;
    // The menu bar's pop-up titled `title` opened with a click, or null.
    QMenu* OpenMenu(const QString& title);
    static QAction* ItemOf(QMenu* menu, const QString& text);
    // Clicks `item` of the pop-up `title`; false when either is missing.
    bool ChooseFromMenu(const QString& title, const QString& item);

    RecordingMessageHandler messages;
    MessageHandler* previousHandler = nullptr;
    QTemporaryDir dir;
    std::unique_ptr<CWinApp> app;
    CMultiDocTemplate* tmpl = nullptr;
    CMainFrame* frame = nullptr;
    HWND frameHandle = nullptr; // the main window's, kept to ask whether it still exists
};

// The width and height ImageMagick's identify reads from the strip
// resources/bitmaps/<id>.png (what an outside program sees); nullopt when
// identify is not installed, an empty size with `*error` saying why when it
// reads none.
std::optional<QSize> IdentifyStrip(int id, std::string* error);
