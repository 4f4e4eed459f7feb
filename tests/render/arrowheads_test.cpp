// Arrowheads and point marks: drawn heads by style, the arrow entity's size
// rule, and the plain entities an explode creates.
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/entity_types.h"
#include "render/arrowheads.h"
#include "render/polyline.h"
#include "render_test_support.h"

#include <vector>

namespace {

using render_test::Canvas;

// The document's entities but its root group as (type code, point count).
std::vector<std::pair<int, int>> Pieces(const CKrdDoc& document)
{
    std::vector<std::pair<int, int>> pieces;
    // Ids can have gaps, so a null entity is skipped. The pieces come out in id order, and the
    // expected lists below depend on that.
    for (int id = 0; id < document.GetNextEntityID(); ++id)
        if (const CEntity* e = document.GetEntity(id); e && e->GetTypeCode() != kGroupTypeCode)
            pieces.emplace_back(e->GetTypeCode(), e->GetPointCount());
    return pieces;
}

// The same functions are tested in two modes: with a device context and no view they paint on a
// canvas, and with a view but no device context they add entities to the view's document.
class ArrowTest : public render_test::RenderTest {
protected:
    void SetUp() override
    {
        // The base goes first, so nothing it does to the view can drop the document set next.
        RenderTest::SetUp();
        view.document = &doc;
    }

    std::vector<std::pair<int, int>> Created() const { return Pieces(doc); }

    // The black brush makes a filled head solid, so a probe inside it tells filled from open
    // styles.
    static QImage Arrow(std::vector<CPoint3D> points, int style)
    {
        Canvas canvas;
        canvas.dc.SelectStockObject(BLACK_BRUSH);
        DrawArrowHead(&canvas.dc, nullptr, points, int(points.size()), style);
        return canvas.image;
    }
    // The reference for an arrow without a head: the same line as in kArrow.
    static QImage Shaft()
    {
        Canvas canvas;
        CPoint3D shaft[2] = { { 10, 30, 0 }, { 80, 30, 0 } };
        DrawPolyline(&canvas.dc, nullptr, shaft, 2);
        return canvas.image;
    }

    CKrdDoc doc;
};

// A shaft from (10, 30) to (80, 30) with a head of size 20.
const std::vector<CPoint3D> kArrow { { 10, 30, 0 }, { 80, 30, 0 }, { 0, 0, 0 }, { 20, 0, 0 } };

// Looks at the 3 x 3 pixels round the rounded position, so a corner may land one pixel off. The
// rounding assumes coordinates that are not negative.
bool InkedNear(const Canvas& canvas, double x, double y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (canvas.Inked(int(x + 0.5) + dx, int(y + 0.5) + dy))
                return true;
    return false;
}

TEST_F(ArrowTest, HeadsByStyle)
{
    struct Case {
        int style;
        double length, halfWidth; // times the size
        bool filled;
    };
    // The half-width 0.57735 is the tangent of 30 degrees, so those heads have a 60 degree tip.
    const Case cases[] = {
        { 1, 1.0, 0.2, false },
        { 4, 1.0, 0.2, true },
        { 5, 1.5, 0.15, true },
        { 8, 1.0, 0.2, false },
        { 9, 1.5, 0.15, false },
        { 10, 1.0, 0.57735, false },
        { 11, 1.0, 0.57735, true },
        { 12, 1.0, 0.57735, false },
    };
    // A head of size 40 at (80, 30).
    const std::vector<CPoint3D> arrow { { 10, 30, 0 }, { 80, 30, 0 }, { 0, 0, 0 }, { 40, 0, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        Canvas probe;
        probe.image = Arrow(arrow, c.style);
        // For style 5 the base lies at 80 - 40 x 1.5 = 20 and the corners 40 x 0.15 = 6 above and
        // below the shaft.
        const double baseX = 80 - 40 * c.length, w = 40 * c.halfWidth;
        EXPECT_TRUE(InkedNear(probe, baseX, 30 + w));
        EXPECT_TRUE(InkedNear(probe, baseX, 30 - w));
        // This point is 30 behind the tip and 2 off the shaft. Even the slimmest head is 3 to each
        // side there, so the point is inside every head and inked only by a fill.
        EXPECT_EQ(probe.Inked(50, 32), c.filled);
    }
    // The slash crosses the tip at 45 degrees.
    Canvas slash;
    slash.image = Arrow(kArrow, 2);
    // Half the size of 20 is 10, and 10 x 0.7071 = 7.07 along each axis.
    EXPECT_TRUE(InkedNear(slash, 80 + 7.07, 30 + 7.07));
    EXPECT_TRUE(InkedNear(slash, 80 - 7.07, 30 - 7.07));
}

TEST_F(ArrowTest, NoHeadWhenStyleSixOrSizeTooSmall)
{
    EXPECT_EQ(Arrow(kArrow, 6), Shaft());
    // The size is the distance between the last two points, here 0.005. The head is dropped but
    // the shaft stays.
    EXPECT_EQ(Arrow({ { 10, 30, 0 }, { 80, 30, 0 }, { 5, 5, 0 }, { 5.005, 5, 0 } }, 4), Shaft());
    Canvas none;
    // With three points there is no size, and not even the shaft is drawn.
    EXPECT_EQ(Arrow({ { 10, 30, 0 }, { 80, 30, 0 }, { 20, 0, 0 } }, 4), none.image);
}

TEST_F(ArrowTest, ExplodeCreatesOutlinesNotFills)
{
    std::vector<CPoint3D> points = kArrow;
    EXPECT_EQ(DrawArrowHead(nullptr, &view, points, 4, 4), 1);
    // The shaft has two points and the head four, as a triangle's outline takes when it returns to
    // its start. Style 4 is a filled head on screen, yet no separate piece appears for the fill.
    EXPECT_EQ(Created(), (std::vector<std::pair<int, int>> { { 1, 2 }, { 1, 4 } }));
}

TEST_F(ArrowTest, ExplodedPointMarks)
{
    struct Case {
        int style;
        std::vector<std::pair<int, int>> pieces;
    };
    const std::vector<Case> cases {
        { 0, { { 1, 2 }, { 1, 2 } } },
        { 1, { { 1, 2 }, { 1, 2 } } },
        { 4, { { 1, 2 }, { 1, 2 }, { 1, 5 }, { 16, 4 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // A new document for each style keeps the pieces of one case out of the next.
        CKrdDoc fresh;
        view.document = &fresh;
        std::vector<CPoint3D> points { { 50, 30, 0 }, { 0, 0, 0 }, { 10, 0, 0 } };
        EXPECT_EQ(DrawPointMark(nullptr, &view, points, 3, c.style), 1);
        EXPECT_EQ(Pieces(fresh), c.pieces);
    }
}

TEST_F(ArrowTest, PointMarkInDeviceUnits)
{
    Canvas canvas;
    std::vector<CPoint3D> points { { 50, 30, 0 }, { 0, 0, 0 }, { 10, 0, 0 } };
    // The size is 10, from the last two points. The level bar covers columns 45 to 54, leaving out
    // 55, and the upright one rows 26 to 35, leaving out 25.
    EXPECT_EQ(DrawPointMark(&canvas.dc, &view, points, 3, 2), 1);
    // Bars of half-length 5 and the square of half-side 3; GDI lines leave
    // out their last pixel.
    EXPECT_EQ(canvas.InkBox(), QRect(QPoint(45, 26), QPoint(54, 35)));
    EXPECT_TRUE(canvas.Inked(47, 27));
    EXPECT_TRUE(canvas.Inked(53, 33));
    // Inside the square but off both bars, so the square is only an outline.
    EXPECT_FALSE(canvas.Inked(52, 28));

    Canvas tiny;
    points = { { 50, 30, 0 }, { 0, 0, 0 }, { 0.2, 0, 0 } };
    DrawPointMark(&tiny.dc, &view, points, 3, 1);
    // The bars are 0.1 long on each side here, so at most one pixel may show, and an empty canvas
    // passes too.
    EXPECT_TRUE(tiny.InkBox().width() <= 1 && tiny.InkBox().height() <= 1);
    std::vector<CPoint3D> few(2);
    // Two points give a place but no size, so the call reports 0.
    EXPECT_EQ(DrawPointMark(&tiny.dc, &view, few, 2, 1), 0);
}

} // namespace
