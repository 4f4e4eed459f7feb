// A real drawing window for tests that use the program as a person does: a
// Qt application on the offscreen platform, the application object with a
// profile of its own, the main frame sized for a 1000 x 650 drawing area, one new drawing with
// its view, which has the keyboard focus. Clicks and keys go to the main
// window's QWindow as the platform delivers them (user_input.h), at the
// view widget's positions; the helpers turn widget positions into the view's
// world points and read back what the drawing and the screen show after the
// event loop's next paint.
//
// Use: derive the test fixture from DrawingWindowTest (override MakeFrame or
// ViewClass for a recording main frame or view, or derive from
// RecordingDrawingWindowTest, which also types `view` and `frame` as such),
// or call RegisterQtEnvironment() (qt_environment.h) alone where only the Qt
// application is needed.
#pragma once

#include "app/krd_app.h"
#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "frame/child_frame.h"
#include "frame/main_frame.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "qt_environment.h"
#include "shading/shade_service.h"
#include "user_input.h"
#include "view/krd_view.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace test_support {

class DrawingWindowTest : public ::testing::Test {
protected:
    static constexpr QSize kDrawingArea { 1000, 650 };

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previousHandler = SetMessageHandler(&messages);
        SetProfilePath((dir.path() + "/tessaly.ini").toUtf8().constData());
        // The drawing windows' rulers are off unless a test asks for them:
        // the view's pictures are those of the whole drawing window.
        if (!ShowsRulers())
            WriteProfileInt("Ruler", "Show", 0);
        app = std::make_unique<CKrdApp>();
        SetAppContext(app.get());
        PrepareApplication();
        app->CreateDocTemplate(RUNTIME_CLASS(CKrdFrame), ViewClass());
        frame = MakeFrame();
        ASSERT_TRUE(frame->LoadFrame(kMainFrameResource));
        frameHandle = frame->GetSafeHwnd();
        app->m_pMainWnd = frame;
        frame->GetWidget()->resize(1000, 760);
        frame->ShowWindow(SW_SHOW);
        // Bars that take their buttons as the loop first runs grow then.
        LetTheLoopRun();
        // The drawing area keeps its size whichever bars the profile shows:
        // the main window takes what its bars need on top of it.
        const QSize area = frame->GetMdiArea()->size();
        frame->GetWidget()->resize(frame->GetWidget()->size() + kDrawingArea - area);
        LetTheLoopRun();
        ASSERT_EQ(frame->GetMdiArea()->size(), kDrawingArea);
        frame->SetStartupFinished(TRUE);
        QApplication::processEvents();
        // No button is held from an earlier test; one that was is let go
        // over the menu bar's left end.
        UserSitsDown(frame->GetWidget(), QPoint(2, 2));
        frame->SendMessage(WM_COMMAND, 57600);
        QApplication::processEvents();
        TakeCurrentDrawing();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(view->IsReady());
        app->smartMousePriority.clear();
    }
    void TearDown() override
    {
        // A test may have closed the main window: the frame object is gone
        // then, and only its handle may be asked after.
        if (frame && frameHandle && CWnd::FromHandle(frameHandle) == frame)
            frame->DestroyWindow();
        QApplication::processEvents();
        SetFrameContext(nullptr);
        app.reset();
        SetAppContext(nullptr);
        SetProfilePath(nullptr);
        SetMessageHandler(previousHandler);
    }

    // A step of the test's own once the application object is installed,
    // before the drawing's template and the main frame are made.
    virtual void PrepareApplication() { }
    // The view class of the drawing's windows and the main frame object.
    virtual CRuntimeClass* ViewClass() const { return RUNTIME_CLASS(CKrdView); }
    virtual CMainFrame* MakeFrame() { return new CMainFrame; }
    // Whether the drawing windows start with their rulers, as a fresh
    // profile has them.
    virtual bool ShowsRulers() const { return false; }

    // A command as the menu gives it (source 0), or as its key does.
    void Command(WORD id) { frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0)); }
    void KeyCommand(WORD id) { frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 1)); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        UserKey(widget, key, modifiers);
    }
    void TypeText(const QString& text) { UserType(widget, text); }
    void Move(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        UserMove(widget, at, modifiers);
    }
    void MousePress(QPoint at, Qt::MouseButton button = Qt::LeftButton,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        UserPress(widget, at, button, modifiers);
    }
    void MouseRelease(QPoint at, Qt::MouseButton button = Qt::LeftButton,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        UserRelease(widget, at, button, modifiers);
    }
    void Click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        UserClick(widget, at, Qt::LeftButton, modifiers);
    }
    void RightClick(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        UserClick(widget, at, Qt::RightButton, modifiers);
    }
    void DoubleClick(QPoint at) { UserDoubleClick(widget, at); }
    // A press, moves to `to` in `steps` and a release there.
    void Drag(QPoint from, QPoint to, int steps = 4,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        UserDrag(widget, from, to, steps, modifiers);
    }
    void Wheel(QPoint at, int notches, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        UserWheel(widget, at, notches, modifiers);
    }

    // The view's client position and world point under a widget position.
    CPoint ClientAt(QPoint at) const
    {
        const QPoint screen = widget->mapToGlobal(at);
        CPoint client(screen.x(), screen.y());
        view->ScreenToClient(&client);
        return client;
    }
    CPoint3D WorldAt(QPoint at) const { return view->ClientToWorld(ClientAt(at)); }
    // The widget position of a world point.
    QPoint WidgetAt(const CPoint3D& world) const
    {
        POINT logical {};
        view->WorldToDevicePoints(&world, &logical, 1);
        const CPoint scroll = view->GetScrollPosition();
        CPoint client(logical.x - scroll.x, logical.y - scroll.y);
        view->ClientToScreen(&client);
        return widget->mapFromGlobal(QPoint(client.x, client.y));
    }

    // Adds an entity to the drawing behind the view's back; its id (the
    // document's AddEntity answers only 1 or 0), 0 when it was not made.
    int NewEntity(int type, CPoint3D* points, int count)
    {
        return doc->AddEntity(type, points, count, "") ? doc->GetNextEntityID() - 1 : 0;
    }

    std::vector<CPoint3D> CommandPoints() const
    {
        std::vector<CPoint3D> points;
        doc->GetCommandPoints(points);
        return points;
    }
    // The drawing's top-level entities that are not erased, oldest first.
    std::vector<CEntity*> Entities() const
    {
        std::vector<CEntity*> list;
        for (int id : doc->GetRootGroup()->GetMemberIDs())
            if (CEntity* e = doc->GetEntity(id); e && !e->IsErased())
                list.push_back(e);
        return list;
    }
    // The application's current drawing and its one view become the
    // fixture's; the view takes the keyboard focus.
    void TakeCurrentDrawing()
    {
        doc = app->GetCurrentDocument();
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->GetViews().size(), 1u);
        view = dynamic_cast<CKrdView*>(doc->GetViews()[0]);
        ASSERT_TRUE(view);
        widget = view->GetWidget();
        widget->activateWindow();
        widget->setFocus();
        QApplication::processEvents();
    }
    // Saves the drawing as `name` in the test's folder, closes it and opens
    // the file again in a new window.
    void SaveAndReopen(const char* name)
    {
        const std::string path = (dir.path() + "/" + name).toStdString();
        ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
        doc->SetModifiedFlag(FALSE);
        doc->OnFileClose();
        for (int i = 0; i < 50 && app->GetCurrentDocument(); ++i)
            QApplication::processEvents();
        ASSERT_TRUE(app->OpenDocumentFile(path.c_str()));
        QApplication::processEvents();
        TakeCurrentDrawing();
    }

    // The view's client image as it stands (what the window's own picture
    // holds, painted or not).
    QImage Picture() const { return view->GetClientImage().copy(); }
    // What the screen shows of the view's client area after the event loop's
    // next turns: the ordinary paint that follows a command or an input.
    // Nothing is invalidated for it.
    QImage Shown() const
    {
        WaitForShadedRenders();
        CRect client;
        view->GetClientRect(&client);
        CPoint origin(0, 0);
        view->ClientToScreen(&origin);
        const QPoint at = widget->mapFromGlobal(QPoint(origin.x, origin.y));
        return ShownPicture(widget, QRect(at, QSize(client.Width(), client.Height())));
    }

    // Shaded objects are rendered off the user-interface thread and shown
    // by the paint after their image came back: the loop runs until no
    // render is on its way (a hung render gives up after a minute).
    static void WaitForShadedRenders()
    {
        LetTheLoopRun();
        QDeadlineTimer limit(60000);
        while (RunningShadedRenders() > 0 && !limit.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    QTemporaryDir dir;
    RecordingMessageHandler messages;
    MessageHandler* previousHandler = nullptr;
    std::unique_ptr<CKrdApp> app;
    CMainFrame* frame = nullptr;
    HWND frameHandle = nullptr; // the main window's, kept to ask whether it still exists
    CKrdDoc* doc = nullptr;
    CKrdView* view = nullptr;
    QWidget* widget = nullptr;
};

// A drawing window whose view or main frame is of the test's own class (one
// that records what it is asked, say): `view` and `frame` are those objects
// with their own types.
template <class View, class Frame = CMainFrame>
class RecordingDrawingWindowTest : public DrawingWindowTest {
protected:
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        view = dynamic_cast<View*>(DrawingWindowTest::view);
        frame = dynamic_cast<Frame*>(DrawingWindowTest::frame);
        ASSERT_TRUE(view);
        ASSERT_TRUE(frame);
    }

    CRuntimeClass* ViewClass() const override { return View::GetThisClass(); }
    CMainFrame* MakeFrame() override { return new Frame; }

    View* view = nullptr;
    Frame* frame = nullptr;
};

} // namespace test_support
