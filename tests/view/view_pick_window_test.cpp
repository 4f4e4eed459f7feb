// Picking in a real drawing window on the offscreen platform: the previews'
// pick and the document's pick both measure the outline the window draws.
#include "app/krd_app.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "frame/child_frame.h"
#include "frame/main_frame.h"
#include "geometry/type_codes.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "view/entity_pick.h"
#include "view/krd_view.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (QApplication::instance())
            return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[8] = "test";
    char* m_argv[2] = { m_name, nullptr };
    std::unique_ptr<QApplication> m_app;
};
[[maybe_unused]] auto* const g_qt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// A drawing window of the main frame, as the program opens it.
class PickWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previousHandler = SetMessageHandler(&messages);
        SetProfilePath((dir.path() + "/tessaly.ini").toUtf8().constData());
        app = std::make_unique<CKrdApp>();
        SetAppContext(app.get());
        app->CreateDocTemplate(RUNTIME_CLASS(CKrdFrame), RUNTIME_CLASS(CKrdView));
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadFrame(kMainFrameResource));
        app->m_pMainWnd = frame;
        frame->GetWidget()->resize(1000, 760);
        frame->ShowWindow(SW_SHOW);
        frame->SetStartupFinished(TRUE);
        QApplication::processEvents();
        frame->SendMessage(WM_COMMAND, 57600);
        QApplication::processEvents();
        doc = app->GetCurrentDocument();
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->GetViews().size(), 1u);
        view = dynamic_cast<CKrdView*>(doc->GetViews()[0]);
        ASSERT_TRUE(view);
        ASSERT_TRUE(view->IsReady());
        widget = view->GetWidget();
        // The drawing cursor shows, as after the first move over the view.
        doc->SetFocusHold(1);
        widget->activateWindow();
        widget->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (frame && CWnd::FromHandle(frame->GetSafeHwnd()) == frame)
            frame->DestroyWindow();
        QApplication::processEvents();
        SetFrameContext(nullptr);
        app.reset();
        SetAppContext(nullptr);
        SetProfilePath(nullptr);
        SetMessageHandler(previousHandler);
    }

    void Command(WORD id) { frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0)); }
    CPoint ClientAt(QPoint at) const
    {
        const QPoint screen = widget->mapToGlobal(at);
        CPoint client(screen.x(), screen.y());
        view->ScreenToClient(&client);
        return client;
    }
    CPoint3D WorldAt(QPoint at) const { return view->ClientToWorld(ClientAt(at)); }

    QTemporaryDir dir;
    RecordingMessageHandler messages;
    MessageHandler* previousHandler = nullptr;
    std::unique_ptr<CKrdApp> app;
    CMainFrame* frame = nullptr;
    CKrdDoc* doc = nullptr;
    CKrdView* view = nullptr;
    QWidget* widget = nullptr;
};

TEST_F(PickWindow, ACircleUnderTheMouseIsPickedOnItsOutline)
{
    // A circle of 60 pixels' radius around the window point (300, 300).
    const CPoint3D centre = WorldAt(QPoint(300, 300));
    const CPoint3D rim = WorldAt(QPoint(360, 300));
    CPoint3D circle[3] = { centre, rim, rim };
    const int id = doc->AddEntity(kCircleArcType, circle, 3, "");
    ASSERT_GT(id, 0);
    // On the left of the circle, far from its defining points.
    const CPoint3D left = WorldAt(QPoint(241, 300));
    EXPECT_EQ(view->PickEntity(left, nullptr, 0, 0.0), id);
    const char circles[] = { char(kCircleArcType), 0 };
    EXPECT_EQ(view->PickEntity(left, circles, kPickKindString, 0.0), id);
    const char lines[] = { char(kLineType), 0 };
    EXPECT_EQ(view->PickEntity(left, lines, kPickKindString, 0.0), 0);
    // The document's pick, as the edit commands call it, finds it too and
    // moves the point onto the circle.
    CPoint3D at = left;
    int picked = -1, segment = -1;
    ASSERT_TRUE(doc->PickEntity(view, at, &picked, &segment, 0, 0.0, nullptr));
    EXPECT_EQ(picked, id);
    // The centre is no part of the outline.
    EXPECT_EQ(view->PickEntity(WorldAt(QPoint(300, 300)), nullptr, 0, 0.0), 0);
}

} // namespace
