// Move Point: the rules by shape, the preview's start from the saved copy,
// and a cancel that puts the entity back as it was.
#include "../entities/test_entity.h"
#include "document/krd_doc.h"
#include "geometry/type_codes.h"
#include "render/move_point.h"
#include "render_test_support.h"

#include "../support/test_app_context.h"

#include <cmath>
#include <vector>

namespace {

using render_test::Canvas;

// Drags single points of entities and checks which other points follow. Most tests call
// MoveEntityPoint directly on an entity with a given type code; the first two go through the
// preview and its end, which find the entity and point in the document's last hit record and the
// original points in a saved copy. That record and copy must therefore be set up before any
// preview is drawn. The application context's point selection setting and the view's Ctrl state
// also affect the outcome.
class ClosableEntity : public CTestEntity {
public:
    using CTestEntity::CTestEntity;
    int IsClosed() override { return closed; }
    // Set by a test to choose what IsClosed answers, independently of whether the end points
    // coincide.
    int closed = 0;
};

// The context is declared before the document, so it is constructed first and destroyed last.
class MovePointTest : public render_test::RenderTest {
protected:
    CTestEntity* Add(int type, std::vector<CPoint3D> points)
    {
        CTestEntity* e = AddTestEntity(doc, nullptr);
        e->ReplacePoints(points.data(), int(points.size()));
        // The count is set explicitly after the points are replaced, and it is narrowed to a
        // short, so the lists must stay small.
        e->SetPointCount(short(points.size()));
        e->SetTypeCode(BYTE(type));
        return e;
    }
    // An entity under Move Point: its saved copy made, the hit on `index`.
    CTestEntity* Start(int type, std::vector<CPoint3D> points, int index)
    {
        CTestEntity* e = Add(type, points);
        // The saved copy is a second entity in the same document with the same type and points,
        // linked by its ID. A preview changes only the first one.
        e->SetUndoCopyID(Add(type, points)->GetID());
        doc.GetLastHitRecord()->id = e->GetID();
        doc.GetLastHitRecord()->index = index;
        return e;
    }
    static std::vector<CPoint3D> Points(const CEntity* e)
    {
        // The buffer is sized from the entity's own count before GetAllPoints fills it; the count
        // returned in n is not needed.
        std::vector<CPoint3D> p(std::size_t(e->GetPointCount()));
        int n = 0;
        e->GetAllPoints(p.data(), &n);
        return p;
    }

    TestAppContext app;
    CKrdDoc doc;
};

// A size mismatch returns from this helper before any element is indexed. Only x and y are
// compared, so a change in z would go unnoticed.
void ExpectPoints(const std::vector<CPoint3D>& actual, const std::vector<CPoint3D>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << "point " << i;
    }
}

const std::vector<CPoint3D> kPolyline { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 } };

TEST_F(MovePointTest, CancelPutsTheEntityBack)
{
    CTestEntity* e = Start(1, kPolyline, 1);
    Canvas canvas;
    DrawMovePointFeedback(&canvas.dc, &view, doc, { 30, 5, 0 });
    DrawMovePointFeedback(&canvas.dc, &view, doc, { 40, -5, 0 });
    EXPECT_EQ(Points(e)[1].x, 40.0);
    // True means cancel: both previews are undone, not just the last one.
    EndMovePoint(doc, true);
    ExpectPoints(Points(e), kPolyline);

    // The hit record and the saved copy still serve for another preview after the cancel; this
    // time the move is kept.
    DrawMovePointFeedback(&canvas.dc, &view, doc, { 40, -5, 0 });
    EndMovePoint(doc, false);
    EXPECT_EQ(Points(e)[1].x, 40.0);
}

// Every preview starts again from the saved points: listed points move once.
TEST_F(MovePointTest, ListedPointsMoveAlongOnce)
{
    app.pointSelect = 1;
    doc.GetSelectedPointIndices() = { 1, 2 };
    CTestEntity* e = Start(1, kPolyline, 1);
    Canvas canvas;
    for (int i = 0; i < 3; ++i)
        DrawMovePointFeedback(&canvas.dc, &view, doc, { 15, 0, 0 });
    // Point 1 is both dragged and listed, yet it moves by 5 to x = 15, not by 10 to 20. Point 2
    // takes the same offset, and the unlisted points stay.
    ExpectPoints(Points(e), { { 0, 0, 0 }, { 15, 0, 0 }, { 15, 10, 0 }, { 0, 10, 0 } });
}

TEST_F(MovePointTest, ClosedEntityMovesBothEnds)
{
    const std::vector<CPoint3D> square { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 0, 0 } };
    for (int type : { kLineType, kMoonType }) {
        SCOPED_TRACE(type);
        ClosableEntity e(&doc);
        e.ReplacePoints(square.data(), 4);
        e.SetPointCount(4);
        e.SetTypeCode(BYTE(type));
        e.closed = 1;
        app.pointSelect = 1;
        MoveEntityPoint(nullptr, { -5, -5, 0 }, &e, 6, 0);
        // The first point is dragged to (-5, -5). For the line type the coinciding last point goes
        // with it; for the moon type it stays at 0 although the entity reports itself closed.
        EXPECT_EQ(Points(&e)[3].x, type == kLineType ? -5.0 : 0.0);
    }
}

TEST_F(MovePointTest, ClockHandTurnsAboutTheCentre)
{
    std::vector<CPoint3D> clock(13, CPoint3D(0, 0, 0));
    clock[1] = { 0, 80, 0 };
    CTestEntity* e = Add(44, clock);
    // The target only gives the direction. It lies 50 from the centre, but the hand keeps the
    // length 80, the distance of point 1.
    MoveEntityPoint(nullptr, { 50, 0, 0 }, e, 6, 3);
    const std::vector<CPoint3D> p = Points(e);
    // Points 3 to 7 form the hand as a closed outline: tip, side, tail, side and the tip again,
    // with the other corners 10 from the centre.
    ExpectPoints({ p.begin() + 3, p.begin() + 8 },
        { { 80, 0, 0 }, { 0, -10, 0 }, { -10, 0, 0 }, { 0, 10, 0 }, { 80, 0, 0 } });
    // Any other point of a clock stays.
    MoveEntityPoint(nullptr, { 50, 50, 0 }, e, 6, 1);
    EXPECT_EQ(Points(e)[1].y, 80.0);
}

TEST_F(MovePointTest, StarInnerCornersFollowTheDraggedOne)
{
    std::vector<CPoint3D> star;
    // Outer corners at radius 50 take the even indexes and inner ones at radius 20 the odd
    // indexes, 36 degrees further on. The first corner is repeated at the end, making 11 points.
    for (int k = 0; k < 5; ++k) {
        const double a = 1.5707963267949 + k * 6.2831853071796 / 5;
        star.push_back({ 100 + 50 * std::cos(a), 100 + 50 * std::sin(a), 0 });
        const double b = a + 3.1415926535898 / 5;
        star.push_back({ 100 + 20 * std::cos(b), 100 + 20 * std::sin(b), 0 });
    }
    star.push_back(star[0]);
    CTestEntity* e = Add(27, star);
    // Dropping an outer corner where it already is must leave the whole star unchanged.
    MoveEntityPoint(nullptr, star[0], e, 6, 0);
    ExpectPoints(Points(e), star);

    const double b = 1.5707963267949 + 3.1415926535898 / 5;
    // Inner corner 1 is pulled outwards along its own direction from radius 20 to 30. The other
    // four must follow to 30 while the outer corners stay.
    MoveEntityPoint(nullptr, { 100 + 30 * std::cos(b), 100 + 30 * std::sin(b), 0 }, e, 6, 1);
    const std::vector<CPoint3D> p = Points(e);
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(std::hypot(p[2 * k + 1].x - 100, p[2 * k + 1].y - 100), 30, 1e-6) << k;
        EXPECT_NEAR(p[2 * k].x, star[2 * k].x, 1e-9) << k;
    }
}

TEST_F(MovePointTest, BezierAnchorCarriesItsHandles)
{
    // Two cubic pieces joined at point 3: the anchors are 0, 3 and 6, and points 2 and 4 are the
    // handles around the joint, mirror images about (30, 0).
    const std::vector<CPoint3D> curve { { 0, 0, 0 }, { 10, 10, 0 }, { 20, 10, 0 }, { 30, 0, 0 },
        { 40, -10, 0 }, { 50, -10, 0 }, { 60, 0, 0 } };
    struct Case {
        const char* name;
        bool control;
        int index;
        CPoint3D target;
        std::vector<int> moved; // indexes moved by d (+1) or by -d (-1), 0 for still
    };
    const Case cases[] = {
        { "anchor", false, 3, { 35, 0, 0 }, { 0, 0, 1, 1, 1, 0, 0 } },
        { "anchor with Ctrl", true, 3, { 35, 0, 0 }, { 0, 0, 0, 1, 0, 0, 0 } },
        { "outgoing handle", false, 4, { 45, -10, 0 }, { 0, 0, -1, 0, 1, 0, 0 } },
        { "incoming handle", false, 2, { 25, 10, 0 }, { 0, 0, 1, 0, -1, 0, 0 } },
    };
    app.pointSelect = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ctrl is read from the view, so this test passes one where the other direct calls pass
        // null.
        view.controlDown = c.control ? TRUE : FALSE;
        CTestEntity* e = Add(91, curve);
        MoveEntityPoint(&view, c.target, e, 6, c.index);
        std::vector<CPoint3D> expected = curve;
        // Each target lies 5 to the right of its point, so d is (5, 0) and only x can change.
        for (std::size_t i = 0; i < curve.size(); ++i)
            expected[i].x += 5 * c.moved[i];
        ExpectPoints(Points(e), expected);
    }
}

} // namespace
