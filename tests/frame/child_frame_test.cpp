// The drawing window on the offscreen platform: a new drawing opens in one
// window with its view in a dynamic splitter, moving the window by hand ends
// the automatic tiling, and the idle pass runs the frame's auto-save.
#include "../support/qt_environment.h"
#include "app/file_commands.h"
#include "app/krd_app.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "frame/auto_save.h"
#include "frame/child_frame.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "view/krd_view.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

// A main frame that answers the auto-save questions with its CAutoSave, and
// keeps the end of start-up.
class SavingFrame : public CMDIFrameWnd, public CFrameContext {
public:
    explicit SavingFrame(const CString& folder)
        : autoSave(folder)
    {
    }
    BOOL IsAutoSaveActive() const override { return autoSave.IsAutoSaveActive(); }
    BOOL IsAutoSavePending() const override { return autoSave.IsPending(); }
    void AutoSaveDocuments() override { autoSave.AutoSaveDocuments(); }
    void SetStartupFinished(BOOL finished) override { startupFinished = finished; }
    BOOL IsStartupFinished() const override { return startupFinished; }

    CAutoSave autoSave;
    BOOL startupFinished = FALSE;
};

class ChildFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previousHandler = SetMessageHandler(&messages);
        SetProfilePath((dir.path() + "/tessaly.ini").toUtf8().constData());
        app = std::make_unique<CKrdApp>();
        SetAppContext(app.get());
        app->CreateDocTemplate(RUNTIME_CLASS(CKrdFrame), RUNTIME_CLASS(CKrdView));
        frame = new SavingFrame((dir.path() + "/recovery").toUtf8().constData());
        ASSERT_TRUE(frame->LoadFrame(2));
        SetFrameContext(frame);
        app->m_pMainWnd = frame;
        frame->GetWidget()->resize(900, 700);
        frame->ShowWindow(SW_SHOW);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (CWnd::FromHandle(frame->GetSafeHwnd()))
            frame->DestroyWindow();
        QApplication::processEvents();
        SetFrameContext(nullptr);
        app.reset();
        SetAppContext(nullptr);
        SetProfilePath(nullptr);
        SetMessageHandler(previousHandler);
    }

    QTemporaryDir dir;
    RecordingMessageHandler messages;
    MessageHandler* previousHandler = nullptr;
    std::unique_ptr<CKrdApp> app;
    SavingFrame* frame = nullptr;
};

TEST_F(ChildFrameTest, ANewDrawingFillsTheMainWindowAndMovingItEndsTiling)
{
    app->OnFileNew();
    CMDIChildWnd* child = frame->MDIGetActive();
    ASSERT_TRUE(dynamic_cast<CKrdFrame*>(child));
    EXPECT_TRUE(child->IsZoomed());
    CKrdDoc* doc = app->GetCurrentDocument();
    ASSERT_TRUE(doc);

    child->MDIRestore();
    doc->SetAutoTile(3);
    child->MoveFrame(40, 30, 300, 200);
    QApplication::processEvents();
    EXPECT_EQ(doc->GetAutoTile(), 0);
}

TEST_F(ChildFrameTest, TheIdlePassSavesTheRecoveryCopyOnceStartUpHasFinished)
{
    const CString path = (dir.path() + "/plan.tsy").toUtf8().constData();
    {
        CKrdDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        ASSERT_TRUE(doc.SaveDrawingFile(path));
    }
    ASSERT_TRUE(app->OpenDrawingFile(path, FALSE));
    CKrdDoc* doc = app->GetCurrentDocument();
    ASSERT_TRUE(doc);
    CPoint3D points[2] = { CPoint3D(0, 0, 0), CPoint3D(5, 5, 0) };
    doc->AddEntity(1, points, 2, "");
    doc->SetModifiedFlag(TRUE);

    frame->autoSave.SetTimerWindow(frame);
    frame->autoSave.ChangeSettings(TRUE, 10);
    frame->autoSave.OnTimer(CAutoSave::kAutoSaveTimer);
    ASSERT_TRUE(frame->autoSave.IsPending());
    // Before start-up has finished the idle pass leaves it due.
    app->OnIdle(0);
    EXPECT_TRUE(frame->autoSave.IsPending());
    frame->SetStartupFinished(TRUE);
    app->StartIdleProcessing();
    // The event loop waits once: the idle pass runs before it does.
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(frame->autoSave.IsPending());
    // Beside the drawing, under this run's own name for it.
    const CString copy = frame->autoSave.GetRecoveryPath(doc);
    EXPECT_EQ(copy.Find(path + "."), 0);
    EXPECT_TRUE(QFile::exists(QString::fromUtf8(copy.GetString())));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(messages.requests().empty());
}

} // namespace
