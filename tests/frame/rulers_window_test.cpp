// The drawing window's rulers in the real window: shown as a fresh profile
// has them, hidden and shown again with View > Ruler, following the cursor
// and the zoom, and the origin moved by a drag from the origin box or by the
// Origin command.
#include "../support/drawing_window.h"
#include "frame/child_frame.h"
#include "ui/framework/ruler_bar.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr WORD kRuler = 10215;
constexpr WORD kZoomIn = 10038;
constexpr WORD kOrigin = 10127;

class Rulers : public test_support::DrawingWindowTest {
protected:
    bool ShowsRulers() const override { return true; }

    CKrdFrame* DrawingFrame() const { return dynamic_cast<CKrdFrame*>(view->GetParentFrame()); }
    // The ruler position (client coordinates along the ruler) of a world
    // point's place in the view.
    int TopRulerAt(const CPoint3D& world) const
    {
        const QPoint at = WidgetAt(world);
        CRulerBar& ruler = DrawingFrame()->GetTopRuler();
        CPoint p(widget->mapToGlobal(at).x(), 0);
        ruler.ScreenToClient(&p);
        return p.x;
    }
    // Whether the top ruler shows a major tick (dark from the base line 10
    // pixels up) at ruler x.
    bool MajorTickAt(int x) const
    {
        const QImage shown = test_support::ShownPicture(DrawingFrame()->GetTopRuler().GetWidget());
        auto dark = [&](int y) { return qGray(shown.pixel(x, y)) < 100; };
        return x >= 0 && x < shown.width() && dark(24) && dark(15);
    }
};

TEST_F(Rulers, AFreshProfileShowsBothRulersAndViewRulerTogglesThem)
{
    CKrdFrame* frame = DrawingFrame();
    ASSERT_TRUE(frame);
    CRulerBar& top = frame->GetTopRuler();
    CRulerBar& left = frame->GetLeftRuler();
    ASSERT_TRUE(top.IsWindowVisible());
    ASSERT_TRUE(left.IsWindowVisible());
    // The view lies right of the left ruler and below the top one.
    const QPoint viewAt = widget->mapTo(frame->GetWidget(), QPoint(0, 0));
    EXPECT_GE(viewAt.x(), CRulerBar::kThickness);
    EXPECT_GE(viewAt.y(), CRulerBar::kThickness);
    EXPECT_EQ(top.GetWidget()->height(), CRulerBar::kThickness);
    EXPECT_EQ(left.GetWidget()->width(), CRulerBar::kThickness);

    Command(kRuler);
    QApplication::processEvents();
    EXPECT_FALSE(top.IsWindowVisible());
    EXPECT_FALSE(left.IsWindowVisible());
    EXPECT_EQ(widget->mapTo(frame->GetWidget(), QPoint(0, 0)).x(), viewAt.x() - 29);
    EXPECT_EQ(GetProfileInt("Ruler", "Show", 1), 0u);

    Command(kRuler);
    QApplication::processEvents();
    EXPECT_TRUE(top.IsWindowVisible());
    EXPECT_TRUE(left.IsWindowVisible());
    EXPECT_EQ(widget->mapTo(frame->GetWidget(), QPoint(0, 0)), viewAt);
    EXPECT_EQ(GetProfileInt("Ruler", "Show", 0), 1u);
}

TEST_F(Rulers, TheMarksFollowTheCursor)
{
    CRulerBar& top = DrawingFrame()->GetTopRuler();
    CRulerBar& left = DrawingFrame()->GetLeftRuler();
    for (QPoint at : { QPoint(200, 150), QPoint(420, 310) }) {
        Move(at);
        QApplication::processEvents();
        CPoint screen(widget->mapToGlobal(at).x(), widget->mapToGlobal(at).y());
        CPoint onTop = screen, onLeft = screen;
        top.ScreenToClient(&onTop);
        left.ScreenToClient(&onLeft);
        EXPECT_EQ(top.CursorMarkAt(), onTop.x) << at.x();
        EXPECT_EQ(left.CursorMarkAt(), onLeft.y) << at.y();
    }
}

TEST_F(Rulers, TheScaleFollowsTheZoom)
{
    const CPoint3D origin = *doc->GetOriginPoint();
    const int before = TopRulerAt(origin);
    const double zoom = view->GetZoomFactor();
    ASSERT_TRUE(MajorTickAt(before)) << before;
    // Zoomed in about a point right of the origin: the origin's "0" tick
    // moves with the drawing.
    Command(kZoomIn);
    Click(WidgetAt(origin) + QPoint(100, 0));
    QApplication::processEvents();
    ASSERT_GT(view->GetZoomFactor(), zoom);
    const int after = TopRulerAt(origin);
    EXPECT_NE(after, before);
    ASSERT_GT(after, CRulerBar::kOriginRoom);
    EXPECT_TRUE(MajorTickAt(after)) << after;
}

TEST_F(Rulers, ADragFromTheOriginBoxMovesTheOrigin)
{
    CRulerBar& top = DrawingFrame()->GetTopRuler();
    QWidget* window = frame->GetWidget()->window();
    const QPoint from = top.GetWidget()->mapTo(window, QPoint(16, 16));
    const QPoint target(300, 200);
    const QPoint to = widget->mapTo(window, target);
    const CPoint3D expected = WorldAt(target);
    test_support::UserDrag(window, from, to);
    QApplication::processEvents();
    const CPoint3D* origin = doc->GetOriginPoint();
    EXPECT_NEAR(origin->x, expected.x, 1e-6);
    EXPECT_NEAR(origin->y, expected.y, 1e-6);
    // The ruler measures from there: its zero tick is under the point.
    EXPECT_TRUE(MajorTickAt(TopRulerAt(*origin)));
}

// Origin from the menu and a click on the drawing: the rulers measure from
// the clicked point on the next ordinary paint, their zero tick under it.
TEST_F(Rulers, TheOriginCommandMovesTheRulersZero)
{
    CRulerBar& top = DrawingFrame()->GetTopRuler();
    const QImage before = test_support::ShownPicture(top.GetWidget());
    const QPoint target(330, 240);
    const CPoint3D expected = WorldAt(target);
    ASSERT_FALSE(MajorTickAt(TopRulerAt(expected)));
    Command(kOrigin);
    Click(target);
    const CPoint3D* origin = doc->GetOriginPoint();
    ASSERT_NEAR(origin->x, expected.x, 1e-6);
    ASSERT_NEAR(origin->y, expected.y, 1e-6);
    EXPECT_NE(test_support::ShownPicture(top.GetWidget()), before);
    EXPECT_TRUE(MajorTickAt(TopRulerAt(*origin)));
}

} // namespace

namespace {

class RulerRange : public Rulers { };

// While the selection is dragged by its body, both rulers mark where its
// box goes: the marks move with the cursor, as far as it has gone from the
// press.
TEST_F(RulerRange, TheRulersMarkTheDraggedBox)
{
    constexpr WORD kRectangle = 10029;
    Command(kRectangle);
    Click(QPoint(300, 200));
    Click(QPoint(420, 290));
    Command(10070); // Esc
    Click(QPoint(300, 250));
    ASSERT_TRUE(doc->HasSelection());
    CRulerBar& top = DrawingFrame()->GetTopRuler();
    CRulerBar& left = DrawingFrame()->GetLeftRuler();
    const CHandleRecord& handles = *doc->GetHandlePoints();
    const QPoint a = WidgetAt(handles.corners[0]);
    const QPoint b = WidgetAt(handles.corners[1]);
    const QRect box = QRect(a, b).normalized();
    // The ruler positions of a widget point.
    const auto onTop = [&](QPoint at) {
        CPoint p(widget->mapToGlobal(at).x(), widget->mapToGlobal(at).y());
        top.ScreenToClient(&p);
        return p.x;
    };
    const auto onLeft = [&](QPoint at) {
        CPoint p(widget->mapToGlobal(at).x(), widget->mapToGlobal(at).y());
        left.ScreenToClient(&p);
        return p.y;
    };
    const QPoint press(300, 250);
    MousePress(press);
    for (QPoint by : { QPoint(10, 5), QPoint(25, 15), QPoint(40, 30) }) {
        Move(press + by);
        QApplication::processEvents();
        const QRect moved = box.translated(by);
        EXPECT_EQ(top.RangeMarkAt(0), onTop(moved.topLeft())) << by.x();
        EXPECT_EQ(top.RangeMarkAt(1), onTop(moved.bottomRight())) << by.x();
        EXPECT_EQ(left.RangeMarkAt(0), onLeft(moved.topLeft())) << by.y();
        EXPECT_EQ(left.RangeMarkAt(1), onLeft(moved.bottomRight())) << by.y();
    }
    MouseRelease(press + QPoint(40, 30));
    QApplication::processEvents();
}

} // namespace
