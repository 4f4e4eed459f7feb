// The weed border command (10476) in a real drawing window: borders at the
// drawing's weed distance around the objects no other object's box holds,
// marked 129 from the start; crossing borders joined; a border that cannot
// be made takes the run's borders away again.
#include "../support/drawing_window.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using test_support::DrawingWindowTest;

constexpr WORD kWeed = 10476;

class WeedWindow : public DrawingWindowTest {
protected:
    // d world units, as the print options keep it (in inches).
    void Weed(double d)
    {
        doc->SetWeedDistance(d / doc->GetDrawingUnit());
        Command(kWeed);
        test_support::LetTheLoopRun();
    }
    int Rectangle(double x1, double y1, double x2, double y2)
    {
        CPoint3D p[5] = { CPoint3D(x1, y1, 0), CPoint3D(x2, y1, 0), CPoint3D(x2, y2, 0),
            CPoint3D(x1, y2, 0), CPoint3D(x1, y1, 0) };
        return NewEntity(1, p, 5);
    }
    int Circle(double x, double y, double r)
    {
        CPoint3D p[2] = { CPoint3D(x, y, 0), CPoint3D(x + r, y, 0) };
        return NewEntity(16, p, 2);
    }
    std::vector<CEntity*> Borders() const
    {
        std::vector<CEntity*> borders;
        for (CEntity* e : Entities())
            if (e->GetMark() & 0x80)
                borders.push_back(e);
        return borders;
    }
    std::vector<CPoint3D> PointsOf(const CEntity* e) const
    {
        std::vector<CPoint3D> p(std::size_t(e->GetPointCount()));
        doc->GetEntityPoints(e->GetID(), 0, int(p.size()), p.data());
        return p;
    }
};

TEST_F(WeedWindow, ARectangleGetsItsBoxEnlargedByTheDistance)
{
    Rectangle(100, 100, 300, 200);
    Weed(10);
    const std::vector<CEntity*> borders = Borders();
    ASSERT_EQ(borders.size(), 1u);
    EXPECT_EQ(borders[0]->GetMark(), 0x81);
    EXPECT_EQ(borders[0]->GetTypeCode(), 1);
    const std::vector<CPoint3D> p = PointsOf(borders[0]);
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[0].x, 90);
    EXPECT_EQ(p[0].y, 90);
    EXPECT_EQ(p[2].x, 310);
    EXPECT_EQ(p[2].y, 210);
    EXPECT_EQ(p[4].x, p[0].x);
    EXPECT_EQ(p[4].y, p[0].y);
}

TEST_F(WeedWindow, ACircleInsideARectangleGetsNoBorderOfItsOwn)
{
    Rectangle(100, 100, 300, 200);
    Circle(150, 150, 20);
    Weed(10);
    ASSERT_EQ(Borders().size(), 1u);
    EXPECT_EQ(PointsOf(Borders()[0]).size(), 5u);
}

// Two circles 50 apart of radius 20 with borders 10 out: the borders
// cross and end as one outline around both.
TEST_F(WeedWindow, CrossingBordersBecomeOneOutline)
{
    Circle(100, 100, 20);
    Circle(150, 100, 20);
    Weed(10);
    const std::vector<CEntity*> borders = Borders();
    ASSERT_EQ(borders.size(), 1u);
    double left = 1e9, right = -1e9;
    for (const CPoint3D& p : PointsOf(borders[0])) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
    }
    EXPECT_NEAR(left, 70, 0.5);
    EXPECT_NEAR(right, 180, 0.5);
}

// A distance that would give a circle's border a radius below zero ends
// the run, and no border of it stays; the borders an earlier run left do.
TEST_F(WeedWindow, ABorderThatCannotBeMadeTakesTheRunsBordersAway)
{
    Rectangle(1000, 100, 1200, 200);
    Weed(10);
    ASSERT_EQ(Borders().size(), 1u);
    const int kept = Borders()[0]->GetID();
    Rectangle(400, 100, 600, 200);
    Circle(100, 100, 20);
    const std::size_t count = Entities().size();
    const int next = doc->GetNextEntityID();
    Weed(-30);
    ASSERT_EQ(Borders().size(), 1u);
    EXPECT_EQ(Borders()[0]->GetID(), kept);
    EXPECT_EQ(Entities().size(), count);
    EXPECT_EQ(doc->GetNextEntityID(), next);
}

} // namespace
