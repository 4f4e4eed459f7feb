// The rulers: ticks and labels chosen for the zoom (worked out with no
// window), the ruler drawn against its expected picture, the cursor mark, and
// the origin box clicked or dragged from.
#include "../../support/expected_picture.h"
#include "../../support/user_input.h"
#include "framework_test_support.h"
#include "platform/bar_styles.h"
#include "platform/dc.h"
#include "ui/framework/ruler_bar.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using framework_test::WindowsTest;

std::vector<double> ValuesOf(const std::vector<RulerTick>& ticks, RulerTickKind kind)
{
    std::vector<double> v;
    for (const RulerTick& t : ticks)
        if (t.kind == kind)
            v.push_back(t.world);
    return v;
}

TEST(RulerScale, DivisionTenAtTwelvePixelsAUnitLabelsEveryFifthUnit)
{
    // One ruler unit 12 pixels wide: unit ticks, no half ticks (6 < 10).
    RulerMetrics m { 0, 1, 12, 10 };
    const RulerScale scale = ComputeRulerScale(0, 40, m);
    EXPECT_TRUE(scale.unitTicks);
    EXPECT_FALSE(scale.halfTicks);
    EXPECT_FALSE(scale.subTicks);
    EXPECT_DOUBLE_EQ(scale.minimumSpacing, 60);
    EXPECT_DOUBLE_EQ(scale.majorStep, 5);
    EXPECT_EQ(scale.subdivisions, 50);
    EXPECT_EQ(scale.tickStep, 10);

    const std::vector<RulerTick> ticks = RulerTicks(-0.5, 21, m);
    EXPECT_EQ(ValuesOf(ticks, RulerTickKind::kMajor), (std::vector<double> { 0, 5, 10, 15, 20 }));
    EXPECT_EQ(ValuesOf(ticks, RulerTickKind::kMinor).size(), 16u); // every other unit
    EXPECT_TRUE(ValuesOf(ticks, RulerTickKind::kSub).empty());
    std::vector<std::string> labels;
    for (const RulerTick& t : ticks)
        if (t.kind == RulerTickKind::kMajor)
            labels.emplace_back(t.label.GetString());
    EXPECT_EQ(labels, (std::vector<std::string> { "0", "5", "10", "15", "20" }));
}

TEST(RulerScale, DivisionSixteenAtSixtyPixelsAUnitShowsSubTicks)
{
    RulerMetrics m { 0, 1, 60, 16 };
    const RulerScale scale = ComputeRulerScale(0, 10, m);
    EXPECT_TRUE(scale.subTicks); // 60 / 16 >= 3
    EXPECT_EQ(scale.tickStep, 1);
    EXPECT_DOUBLE_EQ(scale.majorStep, 1);
    const std::vector<RulerTick> ticks = RulerTicks(0.01, 2.99, m);
    EXPECT_EQ(ValuesOf(ticks, RulerTickKind::kMajor), (std::vector<double> { 1, 2 }));
    // Half units are minor ticks, the other sixteenths sub ticks.
    EXPECT_EQ(ValuesOf(ticks, RulerTickKind::kMinor), (std::vector<double> { 0.5, 1.5, 2.5 }));
    const std::vector<double> sub = ValuesOf(ticks, RulerTickKind::kSub);
    ASSERT_EQ(sub.size(), 47u - 2 - 3); // the sixteenths 1 to 47
    EXPECT_DOUBLE_EQ(sub.front(), 1.0 / 16);
}

TEST(RulerScale, TheOriginAndTheUnitMoveTheLabels)
{
    // Millimetres (a unit of 2.5 world units) measured from an origin at 100.
    RulerMetrics m { 100, 2.5, 4, 10 };
    const std::vector<RulerTick> ticks = RulerTicks(90, 160, m);
    std::vector<std::string> labels;
    for (const RulerTick& t : ticks)
        if (t.kind == RulerTickKind::kMajor)
            labels.emplace_back(t.label.GetString());
    EXPECT_EQ(labels, (std::vector<std::string> { "0", "10", "20" }));
}

TEST(RulerScale, ZoomedFarOutTheWalkStaysShort)
{
    RulerMetrics m { 0, 1, 1e-9, 10 };
    const std::vector<RulerTick> ticks = RulerTicks(-1e12, 1e12, m);
    EXPECT_LT(ticks.size(), 100u);
    EXPECT_FALSE(ticks.empty());
    EXPECT_TRUE(RulerTicks(5, 5, m).empty());
}

TEST(RulerScale, NumbersAreTidied)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = { { "12.500", "12.5" }, { "3.000", "3" }, { "-0", "0" }, { "-0.000", "0" },
        { "120", "120" }, { "", "0" }, { "0.", "0" } };
    for (const Case& c : cases) {
        char text[32];
        std::strcpy(text, c.in);
        TrimNumberText(text);
        EXPECT_STREQ(text, c.out) << c.in;
    }
    EXPECT_STREQ(RulerLabel(-0.4), "0");
    EXPECT_STREQ(RulerLabel(-12.6), "-13");
}

// A view 12 pixels a unit, its world x = 0 at screen x0 and world y = 0 at
// screen y0 (y grows upwards).
class LinearSource : public RulerSource {
public:
    bool GetRulerMetrics(bool, RulerMetrics& m) override
    {
        m = RulerMetrics { 0, 1, zoom, division };
        return true;
    }
    double ScreenToWorld(bool vertical, double s) override
    {
        return vertical ? (y0 - s) / zoom : (s - x0) / zoom;
    }
    double WorldToScreen(bool vertical, double w) override
    {
        return vertical ? y0 - w * zoom : x0 + w * zoom;
    }
    void MoveOriginTo(CPoint screen) override { moves.push_back(screen); }

    double zoom = 12;
    int division = 10;
    double x0 = 0, y0 = 0;
    std::vector<CPoint> moves;
};

class Rulers : public WindowsTest {
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        // The drawing window the rulers lie in.
        ASSERT_TRUE(host.Create(nullptr, "Drawing", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
            CRect(120, 100, 620, 400), nullptr, 0));
        ASSERT_TRUE(top.Create(&host, WS_VISIBLE | CBRS_ALIGN_TOP, 10101, &source));
        top.MoveWindow(0, 0, 400, CRulerBar::kThickness);
        ASSERT_TRUE(left.Create(&host, WS_VISIBLE | CBRS_ALIGN_LEFT, 10100, &source));
        left.MoveWindow(0, CRulerBar::kThickness, CRulerBar::kThickness, 200);
        ProcessPending();
        // World 0 at the ruler's x 40 and at the left ruler's y 150.
        CPoint p(40, 150);
        top.ClientToScreen(&p);
        source.x0 = p.x;
        CPoint q(0, 150);
        left.ClientToScreen(&q);
        source.y0 = q.y;
    }
    void TearDown() override
    {
        top.DestroyWindow();
        left.DestroyWindow();
        host.DestroyWindow();
        WindowsTest::TearDown();
    }

    static QImage Drawn(CRulerBar& ruler)
    {
        CRect client;
        ruler.GetClientRect(&client);
        QImage image(client.Width(), client.Height(), QImage::Format_RGB32);
        image.fill(Qt::gray);
        CDC dc;
        dc.AttachImage(&image);
        ruler.Draw(&dc);
        dc.DetachImage();
        return image;
    }

    LinearSource source;
    CWnd host;
    CRulerBar top;
    CRulerBar left;
};

TEST_F(Rulers, DrawnAsExpected)
{
    test_support::ExpectPicture(Drawn(top), "ui/ruler_top");
    test_support::ExpectPicture(Drawn(left), "ui/ruler_left");
}

TEST_F(Rulers, ALabelAtEveryMajorTickOfTheScale)
{
    // A major tick is 10 pixels long: its column is dark from the base line
    // up. World 0, 5 and 10 fall at x 40, 100 and 160.
    const QImage image = Drawn(top);
    auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 100; };
    for (int x : { 40, 100, 160, 220 })
        EXPECT_TRUE(dark(x, 24) && dark(x, 15)) << x;
    // A unit tick between them is shorter.
    EXPECT_TRUE(dark(52, 24));
    EXPECT_FALSE(dark(52, 15));
}

TEST_F(Rulers, TheCursorMarkFollowsTheCursor)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.GetWidget()));
    EXPECT_EQ(test_support::ShownPicture(top.GetWidget()).pixel(150, 12) & 0xffffff, 0xffffffu);
    CPoint at(120, 5);
    top.ClientToScreen(&at);
    top.MarkCursor(at);
    EXPECT_EQ(top.CursorMarkAt(), 120);
    at.x += 30;
    top.MarkCursor(at);
    EXPECT_EQ(top.CursorMarkAt(), 150);
    const QImage shown = test_support::ShownPicture(top.GetWidget());
    EXPECT_EQ(shown.pixel(150, 12) & 0xffffff, 0xff00ffu);
    EXPECT_NE(shown.pixel(120, 12) & 0xffffff, 0xff00ffu);

    // A repaint takes the mark off and the next move draws it alone.
    top.Invalidate(TRUE);
    test_support::ShownPicture(top.GetWidget());
    EXPECT_EQ(top.CursorMarkAt(), -1);
    at.x -= 10;
    top.MarkCursor(at);
    const QImage again = test_support::ShownPicture(top.GetWidget());
    EXPECT_EQ(again.pixel(140, 12) & 0xffffff, 0xff00ffu);
    EXPECT_NE(again.pixel(150, 12) & 0xffffff, 0xff00ffu);
}

TEST_F(Rulers, AClickOnTheOriginBoxSetsTheOriginAndADragFromItMovesIt)
{
    test_support::UserClick(top.GetWidget(), QPoint(16, 16));
    ProcessPending();
    ASSERT_FALSE(main->commands.empty());
    EXPECT_EQ(main->commands.back().id, 10127u);

    main->commands.clear();
    QWidget* window = host.GetWidget();
    const QPoint from = top.GetWidget()->mapTo(window, QPoint(16, 16));
    const QPoint to = top.GetWidget()->mapTo(window, QPoint(200, 120));
    test_support::UserDrag(window, from, to);
    ProcessPending();
    EXPECT_TRUE(main->commands.empty());
    ASSERT_EQ(source.moves.size(), 1u);
    CPoint expected(200, 120);
    top.ClientToScreen(&expected);
    EXPECT_EQ(source.moves[0], expected);

    // Not while a modal dialog is up.
    frame.modal = TRUE;
    test_support::UserClick(top.GetWidget(), QPoint(16, 16));
    ProcessPending();
    EXPECT_TRUE(main->commands.empty());
    EXPECT_FALSE(messages.beeps().empty());
}

} // namespace
