// The drawing ribbons in the real program's windows: a command started from
// the main window shows its ribbon, the clicks in the drawing view give the
// points, a count typed into the ribbon is refused or taken when Enter is
// pressed in the view.
#include "app/krd_app.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "frame/child_frame.h"
#include "frame/main_frame.h"
#include "geometry/type_codes.h"
#include "platform/dialog_controls.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "ui/framework/kd_dialog.h"
#include "view/krd_view.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

class RibbonWindowTest : public ::testing::Test {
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
    void Click(QPoint at)
    {
        QTest::mouseMove(widget, at);
        QTest::mousePress(widget, Qt::LeftButton, {}, at);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    }
    // Enter pressed in the drawing view.
    void Enter()
    {
        QTest::keyClick(widget, Qt::Key_Return);
        QApplication::processEvents();
    }
    CCommandRibbonDialog* Ribbon() const
    {
        return dynamic_cast<CCommandRibbonDialog*>(doc->GetCommandRibbon());
    }
    QLineEdit* EditOf(int id) const
    {
        auto* control = dynamic_cast<CDialogControl*>(Ribbon()->GetDlgItem(id));
        return control ? qobject_cast<QLineEdit*>(control->GetControlWidget()) : nullptr;
    }
    void Type(int id, const char* text)
    {
        QLineEdit* edit = EditOf(id);
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    std::vector<CEntity*> Entities() const
    {
        std::vector<CEntity*> list;
        for (int id : doc->GetRootGroup()->GetMemberIDs())
            if (CEntity* e = doc->GetEntity(id); e && !e->IsErased())
                list.push_back(e);
        return list;
    }
    std::vector<CPoint3D> PointsOf(CEntity* entity) const
    {
        std::vector<CPoint3D> points(entity->GetPointCount() + 1);
        int count = 0;
        doc->GetAllEntityPoints(entity->GetID(), points.data(), &count);
        points.resize(count);
        return points;
    }

    QTemporaryDir dir;
    RecordingMessageHandler messages;
    MessageHandler* previousHandler = nullptr;
    std::unique_ptr<CKrdApp> app;
    CMainFrame* frame = nullptr;
    CKrdDoc* doc = nullptr;
    CKrdView* view = nullptr;
    QWidget* widget = nullptr;
};

// The view reads the ribbon as the mouse moves (for the rubber band) and
// when the last point is clicked: a refused count keeps the point back and
// the command waits with the last good count shown.
TEST_F(RibbonWindowTest, PolygonRibbonRefusesThirtySevenSidesThenDrawsSix)
{
    app->SetPolygonSides(5);
    Command(10077);
    ASSERT_EQ(doc->GetCurrentCommand(), 10077);
    ASSERT_NE(Ribbon(), nullptr);
    ASSERT_TRUE(Ribbon()->HasRibbonWindow());
    EXPECT_TRUE(Ribbon()->IsWindowVisible());
    ASSERT_NE(EditOf(3011), nullptr);
    EXPECT_EQ(EditOf(3011)->text().toStdString(), "5");

    const QPoint first(300, 300), second(400, 300);
    Click(first);
    ASSERT_EQ(doc->GetInputPointCount(), 1);
    QTest::mouseMove(widget, second);
    Type(3011, "37");
    widget->setFocus();
    QTest::mousePress(widget, Qt::LeftButton, {}, second);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, second);
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(std::string(messages.requests().back().text.GetString()),
        "Please enter a number between 3 and 36");
    EXPECT_EQ(doc->GetCurrentCommand(), 10077);
    EXPECT_EQ(doc->GetInputPointCount(), 1);
    EXPECT_TRUE(Entities().empty());
    ASSERT_NE(Ribbon(), nullptr);
    EXPECT_EQ(EditOf(3011)->text().toStdString(), "5");

    Type(3011, "6");
    widget->setFocus();
    QTest::mousePress(widget, Qt::LeftButton, {}, second);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, second);
    QApplication::processEvents();
    EXPECT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(app->GetPolygonSides(), 6);
    const std::vector<CEntity*> entities = Entities();
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(entities[0]->GetTypeCode(), kLineType);
    const std::vector<CPoint3D> points = PointsOf(entities[0]);
    ASSERT_EQ(points.size(), 7u);
    const double side = std::hypot(points[1].x - points[0].x, points[1].y - points[0].y);
    EXPECT_GT(side, 0.0);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(std::hypot(points[i + 1].x - points[i].x, points[i + 1].y - points[i].y), side,
            1e-6 * side)
            << "side " << i;
    EXPECT_EQ(doc->GetCommandRibbon(), nullptr);
}

} // namespace
