// Fill at a point: the area around the click that the drawn lines close,
// islands, the gap it closes, and a drawing left as it was.
#include "../support/test_app_context.h"
#include "../support/test_view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"
#include "render/fill_at_point.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

class FillAtPoint : public ::testing::Test {
protected:
    FillAtPoint()
    {
        view.document = &doc;
        doc.AddView(&view);
        settings.activeDocument = &doc;
    }
    ~FillAtPoint() override { doc.RemoveView(&view); }

    int Add(int type, std::vector<CPoint3D> points)
    {
        const int id = doc.GetNextEntityID();
        doc.AddEntity(type, points.data(), int(points.size()), "");
        return id;
    }
    int AddSquare(double x0, double y0, double side)
    {
        return Add(kLineType,
            { { x0, y0, 0 }, { x0 + side, y0, 0 }, { x0 + side, y0 + side, 0 },
                { x0, y0 + side, 0 }, { x0, y0, 0 } });
    }
    // Runs the fill; the id of the hatch it made, 0 when none.
    int Fill(double x, double y)
    {
        const int first = doc.GetNextEntityID();
        CHatchFill fill(&doc);
        const int result = fill.FillAtPoint(CPoint3D(x, y, 0));
        int hatch = 0;
        for (int id = first; id < doc.GetNextEntityID(); ++id)
            if (doc.GetEntity(id) && doc.GetEntity(id)->GetTypeCode() == kHatchType)
                hatch = id;
        EXPECT_EQ(result != 0, hatch != 0);
        return hatch;
    }
    // The outline of a hatch without its angle point.
    std::vector<CPoint3D> Outline(int id)
    {
        CEntity* entity = doc.GetEntity(id);
        std::vector<CPoint3D> points(std::size_t(entity->GetPointCount()));
        entity->GetPoints(points.data(), int(points.size()), 0);
        points.pop_back();
        return points;
    }
    static bool Has(const std::vector<CPoint3D>& points, double x, double y)
    {
        return std::any_of(points.begin(), points.end(), [&](const CPoint3D& p) {
            return std::abs(p.x - x) < 1e-6 && std::abs(p.y - y) < 1e-6;
        });
    }

    TestAppContext settings;
    TestViewPort view;
    CKrdDoc doc;
};

// Four lines crossing near the corners: the rectangle between the crossings.
TEST_F(FillAtPoint, FourCrossingLinesGiveTheRectangleBetweenTheCrossings)
{
    Add(kLineType, { { -10, 0, 0 }, { 110, 0, 0 } });
    Add(kLineType, { { 100, -10, 0 }, { 100, 60, 0 } });
    Add(kLineType, { { 110, 50, 0 }, { -10, 50, 0 } });
    Add(kLineType, { { 0, 60, 0 }, { 0, -10, 0 } });
    const int hatch = Fill(30, 20);
    ASSERT_NE(hatch, 0);
    const std::vector<CPoint3D> outline = Outline(hatch);
    ASSERT_EQ(outline.size(), 5u);
    for (const auto& [x, y] :
        { std::pair { 0.0, 0.0 }, { 100.0, 0.0 }, { 100.0, 50.0 }, { 0.0, 50.0 } })
        EXPECT_TRUE(Has(outline, x, y)) << x << "," << y;
    EXPECT_EQ(outline.front().x, outline.back().x);
    EXPECT_EQ(outline.front().y, outline.back().y);
}

TEST_F(FillAtPoint, InsideACircleTheCircleBetweenItAndTheSquareTheSquareWithTheCircleAsIsland)
{
    AddSquare(-100, -100, 200);
    Add(kCircleArcType, { { 0, 0, 0 }, { 40, 0, 0 }, { 40, 0, 0 } });
    const int inner = Fill(5, 5);
    ASSERT_NE(inner, 0);
    const std::vector<CPoint3D> circle = Outline(inner);
    ASSERT_GT(circle.size(), 12u);
    for (const CPoint3D& p : circle)
        EXPECT_NEAR(std::hypot(p.x, p.y), 40.0, 1e-6);

    const int outer = Fill(70, 70);
    ASSERT_NE(outer, 0);
    const std::vector<CPoint3D> region = Outline(outer);
    // The square, closed, then the circle, closed, then the square's first
    // point again.
    ASSERT_GE(region.size(), 5u + circle.size() + 1);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(std::max(std::abs(region[i].x), std::abs(region[i].y)), 100.0, 1e-9) << i;
    EXPECT_EQ(region[4].x, region[0].x);
    EXPECT_EQ(region[4].y, region[0].y);
    for (std::size_t i = 5; i + 1 < region.size(); ++i)
        EXPECT_NEAR(std::hypot(region[i].x, region[i].y), 40.0, 1e-6) << i;
    EXPECT_EQ(region.back().x, region[0].x);
    EXPECT_EQ(region.back().y, region[0].y);
}

TEST_F(FillAtPoint, OutsideEveryLoopNothingIsMadeAndTheReasonIsRecorded)
{
    AddSquare(0, 0, 50);
    Add(kCircleArcType, { { 200, 0, 0 }, { 240, 0, 0 }, { 240, 0, 0 } });
    const int before = doc.GetNextEntityID();
    EXPECT_EQ(Fill(100, 100), 0);
    EXPECT_EQ(settings.GetCommandErrorId(), kNoHatchAreaString);
    EXPECT_EQ(doc.GetNextEntityID(), before);
    // A point on a line is outside the area the line closes.
    settings.SetCommandErrorId(0);
    EXPECT_EQ(Fill(50, 20), 0);
    EXPECT_EQ(settings.GetCommandErrorId(), kNoHatchAreaString);
}

// Curves take part as lines built for the search only: nothing of the
// drawing is erased, added (beside the hatch), journaled or left marked.
TEST_F(FillAtPoint, TheDrawingIsLeftAsItWas)
{
    const int square = AddSquare(-100, -100, 200);
    const int circle = Add(kCircleArcType, { { 0, 0, 0 }, { 40, 0, 0 }, { 40, 0, 0 } });
    const int arc = Add(kEllipseType, { { 0, 0, 0 }, { 60, 30, 0 } });
    const int before = doc.GetNextEntityID();
    const int hatch = Fill(90, 90);
    ASSERT_EQ(hatch, before);
    EXPECT_EQ(doc.GetNextEntityID(), before + 1);
    for (const int id : { square, circle, arc }) {
        ASSERT_NE(doc.GetEntity(id), nullptr) << id;
        EXPECT_FALSE(doc.GetEntity(id)->IsErased()) << id;
        EXPECT_EQ(doc.GetEntityFlags(id), 0) << id;
        EXPECT_EQ(doc.GetEntity(id)->GetJournalState(), 0) << id;
    }
    EXPECT_EQ(doc.GetEntity(circle)->GetTypeCode(), kCircleArcType);
    EXPECT_TRUE(doc.GetChangedEntityIDs().empty());
}

struct GapCase {
    const char* label;
    double gap; // in pixels of the view
    double zoom;
    bool hatched;
};

void PrintTo(const GapCase& c, std::ostream* os)
{
    *os << c.label;
}

class GapClosing : public FillAtPoint, public ::testing::WithParamInterface<GapCase> { };

// A polygon whose end misses its start by less than a pixel is closed (and
// journaled, so Undo opens it again); a wider gap is left and nothing made.
TEST_P(GapClosing, ClosesOnlyAGapUnderAPixel)
{
    const GapCase& c = GetParam();
    view.zoom = c.zoom;
    const double gap = c.gap / c.zoom;
    const int polygon = Add(
        kLineType, { { 0, 0, 0 }, { 100, 0, 0 }, { 100, 100, 0 }, { 0, 100, 0 }, { 0, gap, 0 } });
    const int hatch = Fill(50, 50);
    CPoint3D last;
    doc.GetEntityPoints(polygon, 4, 1, &last);
    const std::vector<int>& journal = doc.GetChangedEntityIDs();
    const bool journaled = std::find(journal.begin(), journal.end(), polygon) != journal.end();
    if (c.hatched) {
        EXPECT_NE(hatch, 0);
        EXPECT_EQ(last.y, 0.0);
        EXPECT_TRUE(journaled);
    } else {
        EXPECT_EQ(hatch, 0);
        EXPECT_EQ(last.y, gap);
        EXPECT_FALSE(journaled);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, GapClosing,
    ::testing::Values(GapCase { "half_pixel", 0.5, 1.0, true },
        GapCase { "half_pixel_zoomed_in", 0.5, 8.0, true },
        GapCase { "two_pixels", 2.0, 1.0, false },
        GapCase { "two_pixels_zoomed_out", 2.0, 0.25, false }),
    [](const auto& info) { return std::string(info.param.label); });

// Sizes the fixed work space of old could not hold: a boundary line of 400
// points, and 16 lines through one point (32 ways on from there).
TEST_F(FillAtPoint, LongLinesAndManyWaysOnFromOneCrossing)
{
    std::vector<CPoint3D> round;
    for (int i = 0; i <= 400; ++i) {
        const double a = 2 * std::acos(-1.0) * i / 400;
        round.push_back({ 100 * std::cos(a), 100 * std::sin(a), 0 });
    }
    round.back() = round.front();
    Add(kLineType, round);
    const int whole = Fill(50, 0.5);
    ASSERT_NE(whole, 0);
    EXPECT_LE(Outline(whole).size(), std::size_t(kMostRegionPoints));

    for (int i = 0; i < 16; ++i) {
        const double a = std::acos(-1.0) * (i + 0.5) / 16;
        Add(kLineType,
            { { -120 * std::cos(a), -120 * std::sin(a), 0 },
                { 120 * std::cos(a), 120 * std::sin(a), 0 } });
    }
    // A click in the wedge round the x axis: the centre and the arc between
    // the two lines on either side of it.
    const int wedge = Fill(50, 0.5);
    ASSERT_NE(wedge, 0);
    const std::vector<CPoint3D> outline = Outline(wedge);
    EXPECT_TRUE(Has(outline, 0, 0));
    for (const CPoint3D& p : outline) {
        if (std::hypot(p.x, p.y) < 1e-6)
            continue; // the centre
        EXPECT_GE(p.x, 0.0);
        EXPECT_LE(std::abs(std::atan2(p.y, p.x)), std::acos(-1.0) / 32 + 1e-9);
    }
}

TEST_F(FillAtPoint, WithTheSelectionOptionOnlySelectedLinesBound)
{
    const int outer = AddSquare(-100, -100, 200);
    AddSquare(-10, -10, 20);
    doc.SetEntityFlags(outer, 1);
    doc.RebuildSelection();
    settings.useSelection = 1;
    const int hatch = Fill(0, 0);
    ASSERT_NE(hatch, 0);
    EXPECT_TRUE(Has(Outline(hatch), 100, 100));
    EXPECT_EQ(Outline(hatch).size(), 5u);
}

} // namespace
