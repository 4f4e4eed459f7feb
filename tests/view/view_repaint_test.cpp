// What the drawing window paints again when little changes, in a real
// drawing window: a click that selects a line draws the damaged rectangles
// alone, a window selection draws the lines it selects and the one it
// deselects apart, in one paint, a scroll-bar arrow
// step or a pan moves the picture and draws only the strip it uncovers, and a
// command chosen from a menu puts the kept picture back instead of drawing
// every line again. Each time the window then shows exactly what a full
// redraw shows.
#include "../support/drawing_window.h"
#include "document/draw_hooks.h"
#include "entities/draw_entity.h"
#include "geometry/type_codes.h"
#include "platform/cursor.h"
#include "platform/gdi_objects.h"

#include <QScrollBar>

#include <array>
#include <climits>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kPan = 10041;
constexpr WORD kIdle = 10000;
constexpr WORD kRegenerateAllViews = 10350;

// The view notes every paint and the rectangles it drew again.
class RepaintView : public CKrdView {
    DECLARE_DYNCREATE(RepaintView)
public:
    int paints = 0;
    std::vector<CRect> drawn; // client coordinates

protected:
    void ExecuteMouseCommand(WORD id, WORD flags, int keyFlags) override
    {
        CKrdView::ExecuteMouseCommand(id, flags, keyFlags);
    }
    void OnDraw(CDC* dc) override
    {
        CKrdView::OnDraw(dc);
        ++paints;
        const CPoint scroll = GetScrollPosition();
        for (CRect r : GetRepaintedRects()) {
            r.OffsetRect(-scroll.x, -scroll.y);
            drawn.push_back(r);
        }
    }
};
IMPLEMENT_DYNCREATE(RepaintView, CKrdView)

class RepaintTest : public test_support::RecordingDrawingWindowTest<RepaintView> {
protected:
    // The mouse leaves the drawing for the menu bar and the command the
    // drawing was in is chosen again there, which hides the drawing cursor;
    // the window is then drawn whole.
    void LeaveForTheMenu()
    {
        const QPoint away = frame->GetWidget()->mapToGlobal(QPoint(2, 2));
        SetCursorPos(away.x(), away.y());
        Command(kIdle);
        QApplication::processEvents();
        Shown();
    }
    void SetUp() override
    {
        RecordingDrawingWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // Two lone lines to click, and a field of short lines elsewhere, so
        // that a redraw of the whole window differs from one of a corner.
        first = Line(QPoint(120, 120), QPoint(220, 120));
        second = Line(QPoint(620, 480), QPoint(720, 480));
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 12; ++column) {
                const QPoint at(300 + column * 25, 220 + row * 30);
                Line(at, at + QPoint(12, 9));
            }
        // Object Select Mode, as its menu item gives it; the lines came
        // behind the window's back, and the user has them drawn.
        Command(kIdle);
        Regenerated();
        Forget();
    }
    // What the window shows once View > Regenerate All Views, chosen from
    // the menu, has drawn everything again: what a full redraw shows.
    QImage Regenerated()
    {
        Command(kRegenerateAllViews);
        return Shown();
    }
    int Line(QPoint a, QPoint b)
    {
        CPoint3D points[2] = { WorldAt(a), WorldAt(b) };
        return NewEntity(kLineType, points, 2);
    }
    void Forget()
    {
        view->paints = 0;
        view->drawn.clear();
    }
    // The client rectangle around a line between two widget positions.
    CRect Around(QPoint a, QPoint b, int margin) const
    {
        const CPoint p = ClientAt(a), q = ClientAt(b);
        CRect r(std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y));
        r.InflateRect(margin, margin);
        return r;
    }
    // A blue shape through widget positions, its outline `width` pixels
    // wide, filled orange when `filled`.
    bool AddShape(BYTE type, const std::vector<QPoint>& at, double width, bool filled)
    {
        const double pixel = std::fabs(WorldAt(QPoint(100, 0)).x - WorldAt(QPoint(0, 0)).x) / 100.0;
        std::vector<CPoint3D> points;
        for (const QPoint& p : at)
            points.push_back(WorldAt(p));
        CDrawEntity params(doc);
        params.SetTypeCode(type);
        params.SetLineScale(32.0f);
        params.SetPointCount(short(points.size()));
        params.SetLayer(1);
        params.SetColor(RGB(30, 90, 200));
        params.SetLineThickness(float(width * pixel));
        params.SetWideLineFill(BYTE(filled));
        if (filled) {
            params.SetFillKind(1);
            params.SetFillColor(RGB(240, 180, 40), 0);
        }
        return doc->AddEntityFromParams(&params, nullptr, points.data()) != FALSE;
    }
    static bool Inside(const CRect& inner, const CRect& outer)
    {
        CRect common;
        return common.IntersectRect(inner, outer) && common == inner;
    }
    QScrollBar* Bar(Qt::Orientation orientation) const
    {
        QWidget* top = view->GetParentFrame()->GetWidget();
        for (QScrollBar* bar : top->findChildren<QScrollBar*>())
            if (bar->orientation() == orientation && bar->isVisible())
                return bar;
        return nullptr;
    }

    int first = 0;
    int second = 0;
};

// A part of the window waiting for its paint (as one uncovered does) when a
// click selects a line is drawn in the click's paint too, not only the
// line's rectangle.
TEST_F(RepaintTest, AClickWhileAnotherPartWaitsForItsPaintDrawsThatPartToo)
{
    const QPoint at(170, 120);
    Move(at);
    MousePress(at);
    // The line is selected at the release.
    const CRect waiting = Around(QPoint(300, 220), QPoint(400, 280), 0);
    {
        CClientDC dc(view);
        dc.FillSolidRect(&waiting, RGB(255, 0, 255));
    }
    view->InvalidateRect(&waiting, FALSE);
    MouseRelease(at);
    QApplication::processEvents();
    ASSERT_EQ(doc->GetFirstSelectedEntity(), doc->GetEntity(first));
    EXPECT_EQ(view->paints, 1) << "the waiting part and the line's rectangle in one paint";
    const QImage shown = Shown();
    EXPECT_EQ(shown, Regenerated());
}

TEST_F(RepaintTest, AClickThatSelectsALineDrawsItsRectangleAlone)
{
    const CRect nearFirst = Around(QPoint(120, 120), QPoint(220, 120), 24);
    Click(QPoint(170, 120));
    QApplication::processEvents();
    ASSERT_TRUE(doc->HasSelection());
    ASSERT_EQ(doc->GetFirstSelectedEntity(), doc->GetEntity(first));
    ASSERT_FALSE(view->drawn.empty());
    for (const CRect& r : view->drawn)
        EXPECT_TRUE(Inside(r, nearFirst))
            << r.left << "," << r.top << " " << r.Width() << "x" << r.Height();
    const QImage shown = Shown();
    EXPECT_EQ(shown, Regenerated());
}

TEST_F(RepaintTest, SelectingAnotherLineDrawsTheTwoRectanglesApart)
{
    // Not where the test before pressed: two presses at one place in quick
    // succession make a double click.
    Click(QPoint(190, 120));
    QApplication::processEvents();
    ASSERT_EQ(doc->GetFirstSelectedEntity(), doc->GetEntity(first));
    Shown();
    Forget();

    Click(QPoint(670, 480));
    QApplication::processEvents();
    ASSERT_EQ(doc->GetFirstSelectedEntity(), doc->GetEntity(second));

    const CRect nearFirst = Around(QPoint(120, 120), QPoint(220, 120), 24);
    const CRect nearSecond = Around(QPoint(620, 480), QPoint(720, 480), 24);
    bool firstDrawn = false, secondDrawn = false;
    for (const CRect& r : view->drawn) {
        // Never one box over both lines and the field between them.
        EXPECT_TRUE(Inside(r, nearFirst) || Inside(r, nearSecond))
            << r.left << "," << r.top << " " << r.Width() << "x" << r.Height();
        firstDrawn = firstDrawn || Inside(r, nearFirst);
        secondDrawn = secondDrawn || Inside(r, nearSecond);
    }
    EXPECT_TRUE(firstDrawn) << "the line that lost the selection";
    EXPECT_TRUE(secondDrawn) << "the line that took it";
    const QImage shown = Shown();
    EXPECT_EQ(shown, Regenerated());
}

// Deselecting one line, selecting another and marking it the first selected
// each damage a rectangle: the window paints them together, once.
TEST_F(RepaintTest, AClickThatMovesTheSelectionPaintsTheWindowOnce)
{
    Click(QPoint(150, 120));
    QApplication::processEvents();
    ASSERT_EQ(doc->GetFirstSelectedEntity(), doc->GetEntity(first));
    Shown();
    Forget();

    Click(QPoint(650, 480));
    QApplication::processEvents();
    ASSERT_EQ(doc->GetFirstSelectedEntity(), doc->GetEntity(second));
    EXPECT_EQ(view->paints, 1);
    const QImage shown = Shown();
    EXPECT_EQ(shown, Regenerated());
}

TEST_F(RepaintTest, AWindowSelectionDrawsTheFieldAndTheLineThatLostTheSelectionApart)
{
    Click(QPoint(150, 120));
    QApplication::processEvents();
    ASSERT_EQ(doc->GetFirstSelectedEntity(), doc->GetEntity(first));
    Shown();
    Forget();

    // The field of 72 lines, selected by a window around it: the line
    // selected before loses the selection in the same step.
    Drag(QPoint(290, 210), QPoint(600, 400));
    QApplication::processEvents();
    ASSERT_EQ(doc->GetCurrentCommand(), kIdle);
    ASSERT_EQ(doc->CountSelected(), 72);
    // The line that lost the selection and the lines that took it are
    // painted together, once.
    EXPECT_EQ(view->paints, 1);
    const CRect nearFirst = Around(QPoint(120, 120), QPoint(220, 120), 24);
    const CRect nearField = Around(QPoint(290, 210), QPoint(600, 400), 24);
    bool firstDrawn = false;
    for (const CRect& r : view->drawn) {
        EXPECT_TRUE(Inside(r, nearFirst) || Inside(r, nearField))
            << r.left << "," << r.top << " " << r.Width() << "x" << r.Height();
        firstDrawn = firstDrawn || Inside(r, nearFirst);
    }
    EXPECT_TRUE(firstDrawn);
    const QImage shown = Shown();
    EXPECT_EQ(shown, Regenerated());
}

// The handle record's mark moves to the middle of a selection window, here
// above the one line the window takes, away from every rectangle the
// selection change draws: the window shows it there, as a full redraw does.
TEST_F(RepaintTest, AWindowSelectionShowsTheMarkAtTheMiddleOfItsWindow)
{
    Click(QPoint(150, 120));
    QApplication::processEvents();
    ASSERT_EQ(doc->GetFirstSelectedEntity(), doc->GetEntity(first));
    Shown();
    Forget();

    Drag(QPoint(600, 400), QPoint(740, 500));
    QApplication::processEvents();
    ASSERT_EQ(doc->CountSelected(), 1);
    ASSERT_EQ(doc->GetFirstSelectedEntity(), doc->GetEntity(second));
    const QImage shown = Shown();
    EXPECT_EQ(shown, Regenerated());
}

// The field, selected by a window, is dragged by one of its lines and
// dropped: the window draws again where the field was and where it lands,
// never the lone lines apart from it, and once the selection is cleared it
// shows what a full redraw shows.
TEST_F(RepaintTest, TheDropOfADraggedFieldDrawsWhereItWasAndWhereItLands)
{
    Drag(QPoint(290, 210), QPoint(600, 400));
    QApplication::processEvents();
    ASSERT_EQ(doc->CountSelected(), 72);
    CEntity* held = doc->GetFirstSelectedEntity();
    ASSERT_TRUE(held);
    std::vector<CPoint3D> before(2);
    int count = 0;
    held->GetAllPoints(before.data(), &count);
    ASSERT_EQ(count, 2);
    Shown();
    Forget();

    // The middle of the line of column 5, row 2, away from its handles.
    const QPoint from(431, 284);
    const QPoint by(40, 30);
    Drag(from, from + by);
    QApplication::processEvents();
    ASSERT_EQ(doc->GetCurrentCommand(), kIdle);
    ASSERT_EQ(doc->CountSelected(), 72);
    std::vector<CPoint3D> after(2);
    held->GetAllPoints(after.data(), &count);
    const CPoint3D start = WorldAt(from), end = WorldAt(from + by);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(after[i].x, before[i].x + end.x - start.x, 1e-6) << "point " << i;
        EXPECT_NEAR(after[i].y, before[i].y + end.y - start.y, 1e-6) << "point " << i;
    }
    ASSERT_FALSE(view->drawn.empty());
    const CRect nearField = Around(QPoint(290, 210), QPoint(600, 400) + by, 24);
    for (const CRect& r : view->drawn)
        EXPECT_TRUE(Inside(r, nearField))
            << r.left << "," << r.top << " " << r.Width() << "x" << r.Height();

    // Deselecting draws the field again without its handles and mark.
    Click(QPoint(150, 600));
    QApplication::processEvents();
    ASSERT_FALSE(doc->HasSelection());
    const QImage shown = Shown();
    EXPECT_EQ(shown, Regenerated());
}

// Undo of the drop, by its key: the field goes back where it was, only
// where it lay and where it was put back is drawn again, and the window shows
// what a full redraw shows.
TEST_F(RepaintTest, TheUndoOfADropDrawsWhereTheFieldLayAndWhereItGoesBack)
{
    Drag(QPoint(290, 210), QPoint(600, 400));
    QApplication::processEvents();
    ASSERT_EQ(doc->CountSelected(), 72);
    const int held = doc->GetFirstSelectedEntity()->GetID();
    std::vector<CPoint3D> before(2);
    int count = 0;
    doc->GetEntity(held)->GetAllPoints(before.data(), &count);
    const QPoint from(431, 284);
    const QPoint by(40, 30);
    Drag(from, from + by);
    QApplication::processEvents();
    ASSERT_EQ(doc->GetCurrentCommand(), kIdle);
    Shown();
    Forget();

    Key(Qt::Key_Z, Qt::ControlModifier);
    std::vector<CPoint3D> after(2);
    doc->GetEntity(held)->GetAllPoints(after.data(), &count);
    ASSERT_EQ(count, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(after[i].x, before[i].x) << "point " << i;
        EXPECT_DOUBLE_EQ(after[i].y, before[i].y) << "point " << i;
    }
    EXPECT_EQ(view->paints, 1);
    ASSERT_FALSE(view->drawn.empty());
    const CRect nearField = Around(QPoint(290, 210), QPoint(600, 400) + by, 24);
    for (const CRect& r : view->drawn)
        EXPECT_TRUE(Inside(r, nearField))
            << r.left << "," << r.top << " " << r.Width() << "x" << r.Height();
    const QImage shown = Shown();
    EXPECT_EQ(shown, Regenerated());
}

// Rectangles a dropped selection damages are given to the window all at
// once: they leave it the invalid area and the damage that giving them one by
// one leaves, and the paint that follows draws the same rectangles, with the
// view where it began and scrolled.
TEST_F(RepaintTest, RectanglesGivenAtOnceDamageTheWindowAsGivenOneByOne)
{
    struct DamageCase {
        const char* name;
        std::vector<CRect> before; // given one by one first, either way
        std::vector<CRect> given;
    };
    const CRect client = view->GetClientRect();
    const int w = client.Width(), h = client.Height();
    const DamageCase cases[] = {
        { "one", {}, { { 100, 100, 140, 130 } } },
        { "a growing chain", {},
            { { 100, 100, 140, 130 }, { 130, 120, 170, 150 }, { 160, 140, 200, 180 },
                { 110, 105, 120, 115 } } },
        { "near ones merge, far ones stay apart", {},
            { { 100, 100, 140, 130 }, { 150, 100, 190, 130 }, { 600, 400, 640, 430 } } },
        { "more than four apart", {},
            { { 10, 10, 20, 20 }, { 100, 10, 110, 20 }, { 200, 10, 210, 20 }, { 300, 10, 310, 20 },
                { 400, 10, 410, 20 }, { 500, 500, 510, 510 } } },
        { "beside damage given before", { { 600, 400, 640, 430 }, { 10, 10, 30, 30 } },
            { { 620, 410, 700, 450 }, { 300, 300, 320, 320 } } },
        { "partly or wholly outside the window", {},
            { { w - 20, 50, w + 40, 80 }, { -50, -50, -10, -10 }, { -30, h - 10, 40, h + 30 } } },
        { "the drawing's own group", {},
            { { INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2 }, { 100, 100, 140, 130 } } },
    };
    struct Damage {
        QRegion invalid;
        CRect pending;
        std::vector<CRect> drawn;
        int paints = 0;
        QImage shown;
    };
    const auto give = [&](const DamageCase& c, bool atOnce) {
        Regenerated();
        Forget();
        for (const CRect& r : c.before)
            view->InvalidateDrawingRect(r);
        if (atOnce) {
            view->InvalidateDrawingRects(c.given.data(), int(c.given.size()));
        } else {
            for (const CRect& r : c.given)
                view->InvalidateDrawingRect(r);
        }
        Damage d;
        CRgn region;
        view->GetUpdateRgn(&region);
        d.invalid = *region.GetRegion();
        d.pending = view->GetPendingInvalidRect();
        // Painted as after an entity's own update.
        doc->SetUpdatingViews(1);
        view->UpdateWindow();
        doc->SetUpdatingViews(0);
        d.drawn = view->drawn;
        d.paints = view->paints;
        d.shown = Picture();
        return d;
    };
    for (const char* where : { "where it began", "scrolled" }) {
        if (std::string(where) == "scrolled") {
            // A drawing larger than the window, scrolled into.
            view->SetScrollSizes(MM_TEXT, CSize(4000, 3000));
            view->ScrollToPosition(CPoint(40, 30));
            QApplication::processEvents();
            ASSERT_EQ(view->GetScrollPosition(), CPoint(40, 30));
        }
        for (const DamageCase& c : cases) {
            SCOPED_TRACE(std::string(where) + ", " + c.name);
            const Damage one = give(c, false);
            const Damage all = give(c, true);
            EXPECT_FALSE(one.invalid.isEmpty());
            EXPECT_EQ(all.invalid, one.invalid);
            EXPECT_EQ(all.pending, one.pending);
            EXPECT_EQ(all.drawn, one.drawn);
            EXPECT_EQ(all.paints, one.paints);
            EXPECT_EQ(all.shown, one.shown);
        }
    }
}

// An entity whose outline reaches into the rectangle a click on the first
// line damages, beyond the box of its points.
struct BesideCase {
    const char* name;
    BYTE type;
    std::vector<QPoint> points;
    double width; // pixels
    bool filled;
    // Where the first line is clicked: each case elsewhere, as two presses
    // at one place make a double click.
    int clickX;
};

void PrintTo(const BesideCase& c, std::ostream* os)
{
    *os << c.name;
}

class BesideRepaint : public RepaintTest, public ::testing::WithParamInterface<BesideCase> { };

// The repaint draws it as a full redraw does.
TEST_P(BesideRepaint, AClickBesideItDrawsItAsAFullRedrawDoes)
{
    const BesideCase& shape = GetParam();
    ASSERT_TRUE(AddShape(shape.type, shape.points, shape.width, shape.filled));
    ASSERT_EQ(doc->CountSelected(), 0);
    Regenerated();
    Forget();

    Click(QPoint(shape.clickX, 120));
    QApplication::processEvents();
    ASSERT_TRUE(doc->HasSelection());
    ASSERT_FALSE(view->drawn.empty());
    const QImage shown = Shown();
    const QImage full = Regenerated();
    EXPECT_EQ(shown, full);
}

INSTANTIATE_TEST_SUITE_P(Shapes, BesideRepaint,
    ::testing::Values(
        BesideCase { "WideFilledTriangle", kLineType,
            { { 100, 134 }, { 240, 134 }, { 170, 200 }, { 100, 134 } }, 24, true, 170 },
        BesideCase { "WideOpenTriangle", kLineType,
            { { 60, 60 }, { 150, 104 }, { 60, 104 }, { 60, 60 } }, 20, false, 130 },
        BesideCase { "FilledTriangle", kLineType,
            { { 100, 126 }, { 240, 126 }, { 170, 200 }, { 100, 126 } }, 0, true, 145 },
        BesideCase { "WideLine", kLineType, { { 100, 134 }, { 240, 134 } }, 24, false, 185 },
        BesideCase { "WideCurve", kCurveType,
            { { 230, 40 }, { 250, 170 }, { 270, 60 }, { 290, 150 } }, 16, false, 200 },
        BesideCase { "Curve", kCurveType, { { 150, 60 }, { 200, 180 }, { 250, 60 }, { 300, 180 } },
            0, false, 158 }),
    [](const ::testing::TestParamInfo<BesideCase>& info) { return info.param.name; });

// A scroll-bar arrow step, as the bar's arrow gives it.
// An entity drawn after the first line, over some of the handles the line
// shows once a click selects it.
struct OverHandlesCase {
    const char* name;
    std::vector<QPoint> points;
    double width; // pixels
    bool filled;
    int clickX; // where the first line is clicked, away from the entity
};

void PrintTo(const OverHandlesCase& c, std::ostream* os)
{
    *os << c.name;
}

class OverHandlesRepaint : public RepaintTest,
                           public ::testing::WithParamInterface<OverHandlesCase> {
protected:
    // The pixels of the selected line's handles: they are drawn in the
    // selection's colour, which nothing else of this drawing has.
    std::vector<QPoint> Handles(const QImage& picture) const
    {
        const COLORREF c = app->GetSelectPointColor();
        const QRgb wanted = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        std::vector<QPoint> found;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y) == wanted)
                    found.emplace_back(x, y);
        return found;
    }
};

// The handles of the first selected entity stay on top of what is drawn
// after it, in the damaged rectangle a click draws and in a full redraw.
TEST_P(OverHandlesRepaint, TheFirstSelectedLineShowsItsHandlesOverLaterEntities)
{
    const OverHandlesCase& shape = GetParam();
    Click(QPoint(shape.clickX, 120));
    QApplication::processEvents();
    ASSERT_EQ(doc->GetFirstSelectedEntity(), doc->GetEntity(first));
    const std::vector<QPoint> alone = Handles(Shown());
    ASSERT_FALSE(alone.empty());
    Click(QPoint(500, 80)); // where nothing is
    QApplication::processEvents();
    ASSERT_EQ(doc->CountSelected(), 0);

    ASSERT_TRUE(AddShape(kLineType, shape.points, shape.width, shape.filled));
    Regenerated();
    Forget();

    // The handle of the point clicked sits where the first click put it;
    // the click where nothing is keeps the two from making a double click.
    Click(QPoint(shape.clickX, 120));
    QApplication::processEvents();
    ASSERT_EQ(doc->GetFirstSelectedEntity(), doc->GetEntity(first));
    ASSERT_FALSE(view->drawn.empty()) << "a repaint of the damaged rectangles";
    EXPECT_EQ(Handles(Shown()), alone);
    EXPECT_EQ(Handles(Regenerated()), alone);
}

INSTANTIATE_TEST_SUITE_P(Shapes, OverHandlesRepaint,
    ::testing::Values(OverHandlesCase { "WideLineOverTheRightEnd", { { 220, 70 }, { 220, 170 } },
                          16, false, 140 },
        OverHandlesCase { "FilledBoxOverTheLeftEnd",
            { { 100, 100 }, { 140, 100 }, { 140, 140 }, { 100, 140 }, { 100, 100 } }, 0, true,
            170 },
        OverHandlesCase {
            "ThinLineOverTheRightEnd", { { 220, 95 }, { 220, 145 } }, 0, false, 150 }),
    [](const ::testing::TestParamInfo<OverHandlesCase>& info) { return info.param.name; });

struct StripCase {
    const char* name;
    Qt::Orientation orientation;
    QAbstractSlider::SliderAction action;
};

void PrintTo(const StripCase& c, std::ostream* os)
{
    *os << c.name;
}

class ArrowRepaint : public RepaintTest, public ::testing::WithParamInterface<StripCase> { };

TEST_P(ArrowRepaint, MovesThePictureAndDrawsTheUncoveredStrip)
{
    QScrollBar* bar = Bar(GetParam().orientation);
    ASSERT_TRUE(bar);
    for (int step = 0; step < 3; ++step) {
        bar->triggerAction(GetParam().action);
        QApplication::processEvents();
        const std::vector<CRect> strips = view->GetRepaintedRects();
        ASSERT_EQ(strips.size(), 1u) << "step " << step;
        const int thickness
            = GetParam().orientation == Qt::Horizontal ? strips[0].Width() : strips[0].Height();
        EXPECT_EQ(thickness, 10) << "step " << step;
        const QImage shown = Shown();
        EXPECT_EQ(shown, Regenerated()) << "step " << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, ArrowRepaint,
    ::testing::Values(StripCase { "Left", Qt::Horizontal, QAbstractSlider::SliderSingleStepSub },
        StripCase { "Right", Qt::Horizontal, QAbstractSlider::SliderSingleStepAdd },
        StripCase { "Up", Qt::Vertical, QAbstractSlider::SliderSingleStepSub },
        StripCase { "Down", Qt::Vertical, QAbstractSlider::SliderSingleStepAdd }),
    [](const ::testing::TestParamInfo<StripCase>& info) { return info.param.name; });

// Filled triangles keep screen regions, which a pan moves with the picture
// instead of building them again: one in the drawing, one in a group. After
// three arrow steps each region still lies where its points are.
TEST_F(RepaintTest, AnArrowStepMovesTheScreenRegionsOfFilledShapesAndGroupedOnes)
{
    auto filled = [&](std::vector<QPoint> corners) {
        std::vector<CPoint3D> points;
        for (const QPoint& at : corners)
            points.push_back(WorldAt(at));
        CDrawEntity params(doc);
        params.SetTypeCode(kLineType);
        params.SetPointCount(short(points.size()));
        params.SetLayer(1);
        params.SetColor(RGB(30, 90, 200));
        params.SetWideLineFill(1);
        params.SetFillKind(1);
        params.SetFillColor(RGB(240, 180, 40), 0);
        EXPECT_TRUE(doc->AddEntityFromParams(&params, nullptr, points.data()));
        return doc->GetNextEntityID() - 1;
    };
    const int alone = filled({ { 480, 90 }, { 600, 90 }, { 540, 170 }, { 480, 90 } });
    const int member = filled({ { 650, 200 }, { 760, 200 }, { 700, 300 }, { 650, 200 } });
    ASSERT_TRUE(doc->GroupEntities(&member, 1));
    Regenerated();

    // The region's box less the box of the entity's points in device units:
    // left, top, right, bottom.
    auto offset = [&](int id) -> std::array<int, 4> {
        CEntity* entity = doc->GetEntity(id);
        CRgn* region = entity ? entity->GetScreenRegion() : nullptr;
        CRect box;
        if (!region || !entity->IsRegionCurrent(view) || region->GetRgnBox(&box) == ERROR)
            return { -1, -1, -1, -1 };
        std::vector<CPoint3D> world(std::size_t(entity->GetPointCount()));
        entity->GetPoints(world.data(), int(world.size()), 0);
        std::vector<POINT> device(world.size());
        view->WorldToDevicePoints(world.data(), device.data(), int(world.size()));
        CRect points(device[0].x, device[0].y, device[0].x, device[0].y);
        for (const POINT& p : device)
            points.UnionRect(points, CRect(p.x, p.y, p.x + 1, p.y + 1));
        return { box.left - points.left, box.top - points.top, box.right - points.right,
            box.bottom - points.bottom };
    };
    const std::array<int, 4> none = { -1, -1, -1, -1 };
    const std::array<int, 4> before[2] = { offset(alone), offset(member) };
    ASSERT_NE(before[0], none) << "no region drawn";
    ASSERT_NE(before[1], none) << "no region drawn";

    QScrollBar* bar = Bar(Qt::Horizontal);
    ASSERT_TRUE(bar);
    for (int step = 0; step < 3; ++step) {
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QApplication::processEvents();
    }
    ASSERT_EQ(view->GetRepaintedRects().size(), 1u) << "a strip, not a regeneration";
    EXPECT_EQ(offset(alone), before[0]);
    EXPECT_EQ(offset(member), before[1]);
    const QImage shown = Shown();
    EXPECT_EQ(shown, Regenerated());
}

TEST_F(RepaintTest, APanByTheMouseDrawsTheTwoStripsItUncovers)
{
    Command(kPan);
    Click(QPoint(400, 300));
    Click(QPoint(437, 279));
    QApplication::processEvents();
    ASSERT_EQ(doc->GetCurrentCommand(), kIdle);
    const std::vector<CRect> strips = view->GetRepaintedRects();
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_EQ(strips[0].Height(), 21);
    EXPECT_EQ(strips[1].Width(), 37);
    const QImage shown = Shown();
    EXPECT_EQ(shown, Regenerated());
}

// Counts the passes of the drawing that cover the whole client area, through
// the hook the document draws by; the hook is put back afterwards.
class FullPassCounter {
public:
    explicit FullPassCounter(CRect client)
    {
        s_client = client;
        s_passes = 0;
        s_saved = GetDocumentDrawHooks();
        DocumentDrawHooks hooks = s_saved;
        hooks.drawEntities = &Count;
        SetDocumentDrawHooks(hooks);
    }
    ~FullPassCounter() { SetDocumentDrawHooks(s_saved); }
    int Passes() const { return s_passes; }

private:
    static void Count(CKrdDoc& document, CDC* dc, CViewPort* view, const double* clip, int flags,
        int selectedOnly, int selectionMarks)
    {
        if (clip && clip[0] <= s_client.left && clip[1] <= s_client.top && clip[2] >= s_client.right
            && clip[3] >= s_client.bottom)
            ++s_passes;
        if (s_saved.drawEntities)
            s_saved.drawEntities(document, dc, view, clip, flags, selectedOnly, selectionMarks);
    }
    static inline CRect s_client;
    static inline int s_passes = 0;
    static inline DocumentDrawHooks s_saved;
};

struct MenuStartCase {
    const char* name;
    WORD id;
    int passes; // full passes of the drawing the start costs
};

void PrintTo(const MenuStartCase& c, std::ostream* os)
{
    *os << c.name;
}

class MenuStartRepaint : public RepaintTest,
                         public ::testing::WithParamInterface<MenuStartCase> { };

// With the mouse away on a menu the drawing cursor is hidden: the command's
// start repaints the window under its feedback from the kept picture, so a
// zoom draws the lines once and a drawing command not at all.
TEST_P(MenuStartRepaint, PutsTheKeptPictureBackAndShowsWhatAFullRedrawShows)
{
    const MenuStartCase& c = GetParam();
    LeaveForTheMenu();
    ASSERT_TRUE(doc->IsCursorHidden());
    int passes = 0;
    {
        const FullPassCounter counter(view->GetClientRect());
        Command(c.id);
        QApplication::processEvents();
        passes = counter.Passes();
    }
    EXPECT_EQ(doc->GetCurrentCommand(), c.id == 10025 || c.id == 10029 ? c.id : kIdle);
    EXPECT_EQ(passes, c.passes);
    const QImage shown = Shown();
    EXPECT_EQ(shown, Regenerated());
}

INSTANTIATE_TEST_SUITE_P(Commands, MenuStartRepaint,
    ::testing::Values(MenuStartCase { "ZoomInStep", 10054, 1 },
        MenuStartCase { "ZoomOutStep", 10055, 1 }, MenuStartCase { "FitToWindow", 10063, 1 },
        MenuStartCase { "Line", 10025, 0 }, MenuStartCase { "Rectangle", 10029, 0 },
        MenuStartCase { "SelectAll", 10133, 1 }),
    [](const ::testing::TestParamInfo<MenuStartCase>& info) { return info.param.name; });

// The mouse back on the drawing from a menu shows the drawing cursor again
// on the kept picture: with nothing changed, no entity is drawn.
TEST_F(RepaintTest, TheMouseBackFromAMenuPutsTheKeptPictureBack)
{
    LeaveForTheMenu();
    ASSERT_TRUE(doc->IsCursorHidden());
    int passes = 0;
    {
        const FullPassCounter counter(view->GetClientRect());
        Move(QPoint(400, 300));
        QApplication::processEvents();
        passes = counter.Passes();
    }
    EXPECT_FALSE(doc->IsCursorHidden());
    EXPECT_EQ(passes, 0);
    const QImage shown = Shown();
    EXPECT_EQ(shown, Regenerated());
}

// A line placed against the page as the window shows it (widget
// positions): its damaged rectangle meets the page's border, its margins'
// outline (the page's own edges here) or its shadow, or lies beside them.
struct PageEdgeCase {
    const char* name;
    std::array<QPoint, 2> (*place)(const QRect& page);
};

void PrintTo(const PageEdgeCase& c, std::ostream* os)
{
    *os << c.name;
}

class PageEdgeRepaint : public RepaintTest, public ::testing::WithParamInterface<PageEdgeCase> {
protected:
    // The page's rectangle in widget positions, as the last pass drew it.
    QRect PageOnWidget() const
    {
        CRect page = view->GetPageDeviceRect();
        page.NormalizeRect();
        const CPoint scroll = view->GetScrollPosition();
        page.OffsetRect(-scroll.x, -scroll.y);
        CPoint corners[2] = { page.TopLeft(), page.BottomRight() };
        for (CPoint& c : corners)
            view->ClientToScreen(&c);
        return QRect(widget->mapFromGlobal(QPoint(corners[0].x, corners[0].y)),
            widget->mapFromGlobal(QPoint(corners[1].x, corners[1].y)));
    }
};

// A click that selects the line, and one that selects the fixture's first
// line again (two damaged rectangles, the line's and the first line's):
// each time the window shows what a full redraw shows.
TEST_P(PageEdgeRepaint, AClickShowsThePageAsAFullRedrawDoes)
{
    const QRect page = PageOnWidget();
    ASSERT_TRUE(QRect(QPoint(), widget->size()).intersects(page));
    const std::array<QPoint, 2> ends = GetParam().place(page);
    ASSERT_TRUE(QRect(QPoint(), widget->size()).contains(ends[0]));
    ASSERT_TRUE(QRect(QPoint(), widget->size()).contains(ends[1]));
    const int line = Line(ends[0], ends[1]);
    ASSERT_NE(line, 0);
    Regenerated();
    Forget();

    Click((ends[0] + ends[1]) / 2);
    QApplication::processEvents();
    ASSERT_EQ(doc->GetFirstSelectedEntity(), doc->GetEntity(line));
    ASSERT_FALSE(view->drawn.empty()) << "a repaint of the damaged rectangles";
    QImage shown = Shown();
    EXPECT_EQ(shown, Regenerated());
    Forget();

    Click(QPoint(160, 120));
    QApplication::processEvents();
    ASSERT_EQ(doc->GetFirstSelectedEntity(), doc->GetEntity(first));
    ASSERT_GE(view->drawn.size(), 2u) << "the two lines' rectangles apart";
    shown = Shown();
    EXPECT_EQ(shown, Regenerated());
}

INSTANTIATE_TEST_SUITE_P(Places, PageEdgeRepaint,
    ::testing::Values(PageEdgeCase { "AcrossTheLeftBorder",
                          [](const QRect& p) {
                              return std::array { QPoint(p.left() - 30, p.center().y()),
                                  QPoint(p.left() + 30, p.center().y()) };
                          } },
        PageEdgeCase { "AcrossTheRightBorderAndShadow",
            [](const QRect& p) {
                return std::array { QPoint(p.right() - 15, p.center().y() + 40),
                    QPoint(p.right() + 15, p.center().y() + 40) };
            } },
        PageEdgeCase { "AlongTheBottomShadow",
            [](const QRect& p) {
                return std::array { QPoint(p.left() + 200, p.bottom() + 3),
                    QPoint(p.left() + 300, p.bottom() + 3) };
            } },
        PageEdgeCase { "OffThePageBesideTheRightShadow",
            [](const QRect& p) {
                return std::array { QPoint(p.right() + 25, p.center().y() - 60),
                    QPoint(p.right() + 70, p.center().y() - 60) };
            } },
        PageEdgeCase { "InsideThePageNearTheTopBorder",
            [](const QRect& p) {
                return std::array { QPoint(p.center().x() - 100, p.top() + 14),
                    QPoint(p.center().x() - 40, p.top() + 14) };
            } },
        PageEdgeCase { "InsideThePageAwayFromItsEdges",
            [](const QRect& p) {
                return std::array { p.center() + QPoint(120, 160), p.center() + QPoint(180, 160) };
            } }),
    [](const ::testing::TestParamInfo<PageEdgeCase>& info) { return info.param.name; });

} // namespace

// A release that does not come where the last move left the band (no move
// reported on the way, the pointer jumping back): the band the last move
// drew is taken away and the drop shows, selected and once deselected, what
// a full redraw shows.
struct ReleaseCase {
    const char* name;
    QPoint lastMove;
    QPoint release;
};

void PrintTo(const ReleaseCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReleaseRepaint : public RepaintTest, public ::testing::WithParamInterface<ReleaseCase> { };

TEST_P(ReleaseRepaint, TheDropShowsWhatAFullRedrawShows)
{
    const ReleaseCase& c = GetParam();
    Drag(QPoint(290, 210), QPoint(600, 400));
    QApplication::processEvents();
    ASSERT_EQ(doc->CountSelected(), 72);
    Shown();
    // The middle of the line of column 5, row 2, away from its handles.
    const QPoint from(431, 284);
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    Move(from);
    MousePress(from);
    for (int i = 1; i <= 4; ++i)
        Move(from + c.lastMove * i / 4);
    MouseRelease(from + c.release);
    QApplication::processEvents();
    ASSERT_EQ(doc->GetCurrentCommand(), kIdle);
    ASSERT_EQ(doc->CountSelected(), 72);
    const QImage dropped = Shown();
    EXPECT_EQ(dropped, Regenerated()) << "selected";

    Click(QPoint(150, 600));
    QApplication::processEvents();
    ASSERT_FALSE(doc->HasSelection());
    const QImage shown = Shown();
    EXPECT_EQ(shown, Regenerated()) << "deselected";
}

INSTANTIATE_TEST_SUITE_P(Releases, ReleaseRepaint,
    ::testing::Values(ReleaseCase { "AtTheLastMove", QPoint(30, -40), QPoint(30, -40) },
        ReleaseCase { "ShortOfTheLastMove", QPoint(30, -40), QPoint(12, -18) },
        ReleaseCase { "BeyondTheLastMove", QPoint(20, 10), QPoint(60, 40) }),
    [](const ::testing::TestParamInfo<ReleaseCase>& info) { return std::string(info.param.name); });

// Clicks and Shift-clicks on the two lone lines and beside them: after each
// the window shows what a full redraw shows (the lines that lost or took the
// selection, and the first selected one's marks wherever they moved).
struct PickStep {
    QPoint at;
    bool shift;
    int selected; // how many lines are selected after it
};

struct PickSequenceCase {
    const char* name;
    std::vector<PickStep> steps;
};

void PrintTo(const PickSequenceCase& c, std::ostream* out)
{
    *out << c.name;
}

class PickSequenceRepaint : public RepaintTest,
                            public ::testing::WithParamInterface<PickSequenceCase> { };

TEST_P(PickSequenceRepaint, EachPickShowsWhatAFullRedrawShows)
{
    const PickSequenceCase& c = GetParam();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const PickStep& step = c.steps[i];
        Click(step.at, step.shift ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::processEvents();
        ASSERT_EQ(doc->GetCurrentCommand(), kIdle) << "step " << i;
        ASSERT_EQ(doc->CountSelected(), step.selected) << "step " << i;
        const QImage shown = Shown();
        EXPECT_EQ(shown, Regenerated()) << "step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Picks, PickSequenceRepaint,
    ::testing::Values(PickSequenceCase { "OneLine", { { QPoint(140, 120), false, 1 } } },
        PickSequenceCase {
            "AnotherLine", { { QPoint(150, 120), false, 1 }, { QPoint(650, 480), false, 1 } } },
        PickSequenceCase { "ShiftAddsTheOther",
            { { QPoint(160, 120), false, 1 }, { QPoint(660, 480), true, 2 } } },
        PickSequenceCase { "ShiftReleasesTheFirstPicked",
            { { QPoint(170, 120), false, 1 }, { QPoint(670, 480), true, 2 },
                { QPoint(180, 120), true, 1 } } },
        PickSequenceCase { "ShiftReleasesTheLaterPicked",
            { { QPoint(190, 120), false, 1 }, { QPoint(680, 480), true, 2 },
                { QPoint(690, 480), true, 1 } } },
        PickSequenceCase {
            "BesideClears", { { QPoint(130, 120), false, 1 }, { QPoint(100, 330), false, 0 } } },
        PickSequenceCase { "BesideClearsTwo",
            { { QPoint(135, 120), false, 1 }, { QPoint(640, 480), true, 2 },
                { QPoint(90, 340), false, 0 } } }),
    [](const ::testing::TestParamInfo<PickSequenceCase>& info) {
        return std::string(info.param.name);
    });

// A press in Object Select Mode over empty paper, moves that draw the
// selection window and a release: the window shows the band it spans (a box,
// a line of either direction, a pixel; nothing once the pointer is back at
// the press) while the button is held, and no trace of it once the button
// comes up, as a full redraw shows.
struct EmptyWindowCase {
    const char* name;
    QPoint press;
    std::vector<QPoint> moves; // the last is where the button comes up
    bool bandShows;
};

void PrintTo(const EmptyWindowCase& c, std::ostream* out)
{
    *out << c.name;
}

class EmptyWindowRepaint : public RepaintTest,
                           public ::testing::WithParamInterface<EmptyWindowCase> { };

TEST_P(EmptyWindowRepaint, ShowsTheBandAndLeavesNoTrace)
{
    const EmptyWindowCase& c = GetParam();
    const QImage before = Shown();
    Move(c.press);
    MousePress(c.press);
    for (const QPoint& at : c.moves)
        Move(at);
    QApplication::processEvents();
    ASSERT_EQ(doc->GetInputPointCount(), 1);
    const QImage held = Shown();
    EXPECT_EQ(held != before, c.bandShows);

    MouseRelease(c.moves.back());
    QApplication::processEvents();
    ASSERT_EQ(doc->GetCurrentCommand(), kIdle);
    ASSERT_EQ(doc->GetInputPointCount(), 0);
    ASSERT_FALSE(doc->HasSelection());
    const QImage shown = Shown();
    EXPECT_EQ(shown, before);
    EXPECT_EQ(shown, Regenerated());
}

INSTANTIATE_TEST_SUITE_P(Windows, EmptyWindowRepaint,
    ::testing::Values(
        EmptyWindowCase { "Box", QPoint(80, 260), { QPoint(150, 330), QPoint(250, 420) }, true },
        EmptyWindowCase {
            "StraightDown", QPoint(120, 260), { QPoint(120, 330), QPoint(120, 420) }, true },
        EmptyWindowCase {
            "StraightAcross", QPoint(80, 350), { QPoint(170, 350), QPoint(250, 350) }, true },
        EmptyWindowCase { "OnePixelDown", QPoint(100, 300), { QPoint(100, 301) }, true },
        EmptyWindowCase {
            "BackAtThePress", QPoint(120, 300), { QPoint(200, 380), QPoint(120, 300) }, false }),
    [](const ::testing::TestParamInfo<EmptyWindowCase>& info) {
        return std::string(info.param.name);
    });

// A drag of the selection draws its feedback from the saved copies at every
// move; each entity's reference point, which goes with its points, moves by
// the drag once when it is dropped and stays where it was when Esc ends the
// drag.
TEST_F(RepaintTest, ADragMovesEachReferencePointOnceAndEscPutsItBack)
{
    Drag(QPoint(290, 210), QPoint(600, 400));
    QApplication::processEvents();
    ASSERT_EQ(doc->CountSelected(), 72);
    CEntity* held = doc->GetFirstSelectedEntity();
    ASSERT_TRUE(held);
    const QPoint from(431, 284);
    const QPoint by(40, 30);
    const CPoint3D start = WorldAt(from), end = WorldAt(from + by);
    const CPoint3D delta(end.x - start.x, end.y - start.y, 0.0);
    for (const bool escape : { false, true }) {
        SCOPED_TRACE(escape ? "Esc" : "drop");
        const CPoint3D before = held->GetReferencePoint();
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        Move(from);
        MousePress(from);
        for (int i = 1; i <= 6; ++i)
            Move(from + by * i / 6);
        if (escape)
            Key(Qt::Key_Escape);
        MouseRelease(from + by);
        QApplication::processEvents();
        const CPoint3D after = held->GetReferencePoint();
        const CPoint3D moved = escape ? CPoint3D() : delta;
        EXPECT_NEAR(after.x - before.x, moved.x, 1e-6);
        EXPECT_NEAR(after.y - before.y, moved.y, 1e-6);
    }
}
