// Section Cutoff and Section Delete on small drawings.
#include "../../support/command_app_context.h"

#include "commands/exec/krd_cmd_exec.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr WORD kCutoff = 10312;
constexpr WORD kSectionDelete = 10313;

class SectionTest : public ::testing::Test {
protected:
    int AddLine(std::vector<CPoint3D> points, int type = kLineType)
    {
        const int id = doc.GetNextEntityID();
        doc.AddEntity(type, points.data(), int(points.size()), "");
        return id;
    }
    // The visible top-level ids and their points.
    std::vector<int> Ids()
    {
        std::vector<int> ids;
        for (const int id : doc.GetRootGroup()->GetMemberIDs()) {
            const CEntity* entity = doc.GetEntity(id);
            if (entity && !entity->IsErased())
                ids.push_back(id);
        }
        return ids;
    }
    std::vector<CPoint3D> Points(int id)
    {
        std::vector<CPoint3D> points(std::size_t(doc.GetEntityPointCount(id)));
        doc.GetEntityPoints(id, 0, int(points.size()), points.data());
        return points;
    }
    // Cut objects leave the drawing erased, so that Undo can bring them back.
    bool Gone(int id)
    {
        const CEntity* entity = doc.GetEntity(id);
        return !entity || entity->IsErased();
    }
    int Cut(WORD command, CPoint3D a, CPoint3D b)
    {
        const CPoint3D corners[] = { a, b };
        return CKrdCmdExec(&doc).SectionCutoff(command, corners, 2);
    }

    CommandAppContext app;
    CFrameContext frame;
    CKrdDoc doc;
};

void ExpectSegment(const std::vector<CPoint3D>& points, double x0, double y0, double x1, double y1)
{
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[0].x, x0, 1e-9);
    EXPECT_NEAR(points[0].y, y0, 1e-9);
    EXPECT_NEAR(points[1].x, x1, 1e-9);
    EXPECT_NEAR(points[1].y, y1, 1e-9);
}

TEST_F(SectionTest, ALineThroughTheBoxGivesThreePieces)
{
    const int through = AddLine({ { 0, 5, 0 }, { 20, 5, 0 } });
    const int outside = AddLine({ { 0, 30, 0 }, { 20, 30, 0 } });
    const int inside = AddLine({ { 7, 2, 0 }, { 12, 8, 0 } });
    const int first = doc.GetNextEntityID();

    EXPECT_EQ(Cut(kCutoff, { 15, 10, 0 }, { 5, 0, 0 }), 1);
    EXPECT_TRUE(Gone(through));
    const std::vector<int> ids = Ids();
    // The objects not cut keep their ids; the pieces follow in order.
    ASSERT_EQ(ids, (std::vector<int> { outside, inside, first, first + 1, first + 2 }));
    ExpectSegment(Points(first), 0, 5, 5, 5);
    ExpectSegment(Points(first + 1), 5, 5, 15, 5);
    ExpectSegment(Points(first + 2), 15, 5, 20, 5);
    EXPECT_EQ(doc.GetEntityType(first + 1), kLineType);
}

TEST_F(SectionTest, SectionDeleteRemovesTheMiddlePieceAndWhatIsInside)
{
    AddLine({ { 0, 5, 0 }, { 20, 5, 0 } });
    const int outside = AddLine({ { 0, 30, 0 }, { 20, 30, 0 } });
    AddLine({ { 7, 2, 0 }, { 12, 8, 0 } });
    const int first = doc.GetNextEntityID();

    EXPECT_EQ(Cut(kSectionDelete, { 5, 0, 0 }, { 15, 10, 0 }), 1);
    ASSERT_EQ(Ids(), (std::vector<int> { outside, first, first + 2 }));
    EXPECT_TRUE(Gone(first + 1));
    ExpectSegment(Points(first), 0, 5, 5, 5);
    ExpectSegment(Points(first + 2), 15, 5, 20, 5);
}

TEST_F(SectionTest, CrossingsOfPolylinesAndSidesGiveTheirPieces)
{
    // A polyline that enters the box once: two pieces meeting on the side.
    const int enters = AddLine({ { 0, 5, 0 }, { 8, 5, 0 }, { 8, 8, 0 } });
    const int first = doc.GetNextEntityID();
    EXPECT_EQ(Cut(kCutoff, { 5, 0, 0 }, { 15, 10, 0 }), 1);
    EXPECT_TRUE(Gone(enters));
    ASSERT_EQ(Ids(), (std::vector<int> { first, first + 1 }));
    ExpectSegment(Points(first), 0, 5, 5, 5);
    const std::vector<CPoint3D> rest = Points(first + 1);
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_EQ(rest[0].x, 5.0);
    EXPECT_EQ(rest[2].y, 8.0);
}

TEST_F(SectionTest, ASegmentOnASideIsCutAtTheBoxCorners)
{
    const int onSide = AddLine({ { 0, 0, 0 }, { 20, 0, 0 } });
    const int first = doc.GetNextEntityID();
    EXPECT_EQ(Cut(kCutoff, { 5, 0, 0 }, { 15, 10, 0 }), 1);
    EXPECT_TRUE(Gone(onSide));
    ASSERT_EQ(Ids(), (std::vector<int> { first, first + 1, first + 2 }));
    ExpectSegment(Points(first), 0, 0, 5, 0);
    ExpectSegment(Points(first + 1), 5, 0, 15, 0);
    ExpectSegment(Points(first + 2), 15, 0, 20, 0);
}

TEST_F(SectionTest, AnArrowKeepsItsHeadOnThePieceAtTheTip)
{
    // Shaft from (0,5) to the tip (20,5), then the two head points.
    const int arrow = AddLine({ { 0, 5, 0 }, { 20, 5, 0 }, { 18, 6, 0 }, { 18, 4, 0 } });
    doc.SetEntityType(arrow, BYTE(kArrowType));
    const int first = doc.GetNextEntityID();
    EXPECT_EQ(Cut(kCutoff, { 5, 0, 0 }, { 15, 10, 0 }), 1);
    ASSERT_EQ(Ids(), (std::vector<int> { first, first + 1, first + 2 }));
    EXPECT_EQ(doc.GetEntityType(first), kLineType);
    EXPECT_EQ(doc.GetEntityLineType(first), 0);
    EXPECT_EQ(doc.GetEntityType(first + 2), kArrowType);
    const std::vector<CPoint3D> head = Points(first + 2);
    ASSERT_EQ(head.size(), 4u);
    EXPECT_EQ(head[1].x, 20.0);
    EXPECT_EQ(head[2].x, 18.0);
}

TEST_F(SectionTest, HiddenLayersAreNotCutButSectionDeleteStillDeletesInside)
{
    const int hidden = AddLine({ { 0, 5, 0 }, { 20, 5, 0 } });
    const int inside = AddLine({ { 7, 2, 0 }, { 12, 8, 0 } });
    doc.SetLayerFlags(doc.GetEntityLayer(hidden), 0);
    EXPECT_EQ(Cut(kSectionDelete, { 5, 0, 0 }, { 15, 10, 0 }), 1);
    EXPECT_FALSE(Gone(hidden));
    EXPECT_TRUE(Gone(inside));
}

void ExpectArc(const std::vector<CPoint3D>& points, CPoint3D centre, CPoint3D from, CPoint3D to)
{
    ASSERT_EQ(points.size(), 4u);
    const CPoint3D expected[] = { centre, from, to, centre };
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(points[std::size_t(i)].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(points[std::size_t(i)].y, expected[i].y, 1e-9) << i;
    }
}

TEST_F(SectionTest, ACircleAcrossASideBecomesTwoArcs)
{
    const int circle = AddLine({ { 10, 5, 0 }, { 13, 5, 0 }, { 13, 5, 0 } }, kCircleArcType);
    const int first = doc.GetNextEntityID();
    EXPECT_EQ(Cut(kCutoff, { 10, 0, 0 }, { 20, 10, 0 }), 1);
    EXPECT_TRUE(Gone(circle));
    ASSERT_EQ(Ids(), (std::vector<int> { first, first + 1 }));
    EXPECT_EQ(doc.GetEntityType(first), kCircleArcType);
    // Counter-clockwise from the first crossing found.
    ExpectArc(Points(first), { 10, 5, 0 }, { 10, 2, 0 }, { 10, 8, 0 });
    ExpectArc(Points(first + 1), { 10, 5, 0 }, { 10, 8, 0 }, { 10, 2, 0 });
}

TEST_F(SectionTest, SectionDeleteKeepsTheArcOutsideTheBox)
{
    AddLine({ { 10, 5, 0 }, { 13, 5, 0 }, { 13, 5, 0 } }, kCircleArcType);
    const int first = doc.GetNextEntityID();
    EXPECT_EQ(Cut(kSectionDelete, { 10, 0, 0 }, { 20, 10, 0 }), 1);
    ASSERT_EQ(Ids(), std::vector<int> { first + 1 });
    ExpectArc(Points(first + 1), { 10, 5, 0 }, { 10, 8, 0 }, { 10, 2, 0 });
}

TEST_F(SectionTest, AnArcIsCutOnlyWhereItRuns)
{
    // The upper half from (13,5) to (7,5): x = 10 meets it at (10,8) only.
    const int arc = AddLine({ { 10, 5, 0 }, { 13, 5, 0 }, { 7, 5, 0 } }, kCircleArcType);
    const int first = doc.GetNextEntityID();
    EXPECT_EQ(Cut(kCutoff, { 10, 0, 0 }, { 20, 10, 0 }), 1);
    EXPECT_TRUE(Gone(arc));
    ASSERT_EQ(Ids(), (std::vector<int> { first, first + 1 }));
    ExpectArc(Points(first), { 10, 5, 0 }, { 13, 5, 0 }, { 10, 8, 0 });
    ExpectArc(Points(first + 1), { 10, 5, 0 }, { 10, 8, 0 }, { 7, 5, 0 });
    // A circle wholly inside the box crosses nothing and keeps its id.
    const int inside = AddLine({ { 15, 5, 0 }, { 16, 5, 0 }, { 16, 5, 0 } }, kCircleArcType);
    EXPECT_EQ(Cut(kCutoff, { 10, 0, 0 }, { 20, 10, 0 }), 1);
    EXPECT_FALSE(Gone(inside));
}

// An elliptic piece: centre, its two ends, centre, then the source's point 4
// and the axis ends (4 along x, 2 along y about (10, 5)).
void ExpectEllipseArc(const std::vector<CPoint3D>& points, CPoint3D from, CPoint3D to)
{
    ASSERT_EQ(points.size(), 7u);
    const CPoint3D expected[]
        = { { 10, 5, 0 }, from, to, { 10, 5, 0 }, { 0, 0, 0 }, { 14, 5, 0 }, { 10, 7, 0 } };
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(points[std::size_t(i)].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(points[std::size_t(i)].y, expected[i].y, 1e-9) << i;
    }
}

struct EllipseCase {
    const char* name;
    int type;
    CPoint3D start;
    CPoint3D end;
    // The pieces' ends in the order they are made.
    std::vector<std::pair<CPoint3D, CPoint3D>> pieces;
};

void PrintTo(const EllipseCase& c, std::ostream* os)
{
    *os << c.name;
}

class EllipseSectionTest : public SectionTest,
                           public ::testing::WithParamInterface<EllipseCase> { };

// The ellipse about (10, 5) with semi-axes 4 and 2 and a box whose left side
// x = 10 meets it at (10, 3) and (10, 7).
TEST_P(EllipseSectionTest, PiecesRunBetweenTheCrossings)
{
    const EllipseCase& c = GetParam();
    const int other = AddLine({ { 0, 30, 0 }, { 5, 30, 0 } });
    const int source = AddLine(
        { { 10, 5, 0 }, c.start, c.end, { 10, 5, 0 }, { 0, 0, 0 }, { 14, 5, 0 }, { 10, 7, 0 } },
        c.type);
    const int first = doc.GetNextEntityID();
    EXPECT_EQ(Cut(kCutoff, { 10, 0, 0 }, { 20, 10, 0 }), 1);
    EXPECT_TRUE(Gone(source));
    std::vector<int> expected { other };
    for (std::size_t k = 0; k < c.pieces.size(); ++k)
        expected.push_back(first + int(k));
    ASSERT_EQ(Ids(), expected);
    for (std::size_t k = 0; k < c.pieces.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(doc.GetEntityType(first + int(k)), kEllipseArcType);
        ExpectEllipseArc(Points(first + int(k)), c.pieces[k].first, c.pieces[k].second);
    }
}

const EllipseCase kEllipseCases[] = {
    { "ellipse", kEllipseType, { 14, 5, 0 }, { 14, 5, 0 },
        { { { 10, 3, 0 }, { 10, 7, 0 } }, { { 10, 7, 0 }, { 10, 3, 0 } } } },
    // The upper half, counter-clockwise from (14, 5) to (6, 5).
    { "elliptic_arc", kEllipseArcType, { 14, 5, 0 }, { 6, 5, 0 },
        { { { 14, 5, 0 }, { 10, 7, 0 } }, { { 10, 7, 0 }, { 6, 5, 0 } } } },
    // The same points as a back arc run clockwise: the lower half, whose
    // pieces are elliptic arcs from (6, 5) on.
    { "back_arc", kBackArcType, { 14, 5, 0 }, { 6, 5, 0 },
        { { { 6, 5, 0 }, { 10, 3, 0 } }, { { 10, 3, 0 }, { 14, 5, 0 } } } },
};

INSTANTIATE_TEST_SUITE_P(Kinds, EllipseSectionTest, ::testing::ValuesIn(kEllipseCases),
    [](const ::testing::TestParamInfo<EllipseCase>& info) { return std::string(info.param.name); });

TEST_F(SectionTest, SectionDeleteKeepsTheEllipseOutsideTheBoxAndUncutOnesTheirIds)
{
    const int ellipse = AddLine({ { 10, 5, 0 }, { 14, 5, 0 }, { 14, 5, 0 }, { 10, 5, 0 },
                                    { 0, 0, 0 }, { 14, 5, 0 }, { 10, 7, 0 } },
        kEllipseType);
    const int away = AddLine({ { 40, 5, 0 }, { 44, 5, 0 }, { 44, 5, 0 }, { 40, 5, 0 }, { 0, 0, 0 },
                                 { 44, 5, 0 }, { 40, 7, 0 } },
        kEllipseType);
    const int first = doc.GetNextEntityID();
    EXPECT_EQ(Cut(kSectionDelete, { 10, 0, 0 }, { 20, 10, 0 }), 1);
    EXPECT_TRUE(Gone(ellipse));
    ASSERT_EQ(Ids(), (std::vector<int> { away, first + 1 }));
    ExpectEllipseArc(Points(first + 1), { 10, 7, 0 }, { 10, 3, 0 });
}

// A smooth Bezier curve: anchors at even indices, each followed by its
// control point; a segment's second control point mirrors the next one's.
struct Cubic {
    CPoint3D p[4];
    CPoint3D At(double t) const
    {
        const double s = 1 - t;
        const double w[] = { s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t };
        CPoint3D out(0, 0, 0);
        for (int i = 0; i < 4; ++i) {
            out.x += w[i] * p[i].x;
            out.y += w[i] * p[i].y;
        }
        return out;
    }
};

std::vector<Cubic> CubicsOf(const std::vector<CPoint3D>& s)
{
    std::vector<Cubic> cubics;
    for (std::size_t k = 0; k + 3 < s.size(); k += 2) {
        cubics.push_back({ { s[k], s[k + 1],
            CPoint3D(2 * s[k + 2].x - s[k + 3].x, 2 * s[k + 2].y - s[k + 3].y, 0), s[k + 2] } });
    }
    return cubics;
}

// The distance from p to the curve, sampled finely.
double DistanceToCurve(const std::vector<Cubic>& curve, const CPoint3D& p)
{
    double nearest = 1e300;
    for (const Cubic& cubic : curve) {
        for (int i = 0; i <= 20000; ++i) {
            const CPoint3D q = cubic.At(i / 20000.0);
            nearest = std::min(nearest, std::hypot(p.x - q.x, p.y - q.y));
        }
    }
    return nearest;
}

TEST_F(SectionTest, ABezierCurveIsSplitOnTheSidesAlongItself)
{
    // An arch from (0, 0) to (20, 0) through the box x 8 to 12.
    const std::vector<CPoint3D> arch { { 0, 0, 0 }, { 5, 10, 0 }, { 20, 0, 0 }, { 25, -10, 0 } };
    const int curve = AddLine(arch, kBezierCurveType);
    const int away
        = AddLine({ { 0, 50, 0 }, { 5, 55, 0 }, { 20, 50, 0 }, { 25, 45, 0 } }, kBezierCurveType);
    const int first = doc.GetNextEntityID();
    EXPECT_EQ(Cut(kCutoff, { 8, -5, 0 }, { 12, 20, 0 }), 1);
    EXPECT_TRUE(Gone(curve));
    // The curve that crosses nothing stays as it was.
    ASSERT_EQ(Ids(), (std::vector<int> { away, first, first + 1, first + 2 }));
    const double sides[] = { 8, 12 };
    const std::vector<Cubic> original = CubicsOf(arch);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(doc.GetEntityType(first + k), kBezierCurveType);
        const std::vector<CPoint3D> points = Points(first + k);
        ASSERT_EQ(points.size(), 4u);
        if (k > 0) {
            EXPECT_NEAR(points[0].x, sides[k - 1], 1e-9);
        }
        if (k < 2) {
            EXPECT_NEAR(points[2].x, sides[k], 1e-9);
        }
        // The piece runs along the curve it was cut from.
        const Cubic piece = CubicsOf(points)[0];
        for (const double t : { 0.25, 0.5, 0.75 })
            EXPECT_LT(DistanceToCurve(original, piece.At(t)), 1e-3);
    }
    EXPECT_EQ(Points(first).front().x, 0.0);
    EXPECT_EQ(Points(first + 2)[2].x, 20.0);
}

TEST_F(SectionTest, SectionDeleteRemovesTheBezierPartInside)
{
    const int curve
        = AddLine({ { 0, 5, 0 }, { 5, 5, 0 }, { 20, 5, 0 }, { 25, 5, 0 } }, kBezierCurveType);
    const int first = doc.GetNextEntityID();
    EXPECT_EQ(Cut(kSectionDelete, { 5, 0, 0 }, { 15, 10, 0 }), 1);
    EXPECT_TRUE(Gone(curve));
    ASSERT_EQ(Ids(), (std::vector<int> { first, first + 2 }));
    EXPECT_NEAR(Points(first)[2].x, 5.0, 1e-9);
    EXPECT_NEAR(Points(first + 2)[0].x, 15.0, 1e-9);
}

// The pieces are made together: when the document refuses one (here its id
// is taken), the pieces made go again and every object stays as it was.
TEST_F(SectionTest, ARefusedPieceLeavesTheDrawingAsItWas)
{
    const int line = AddLine({ { 0, 5, 0 }, { 20, 5, 0 } });
    const int other = AddLine({ { 0, 8, 0 }, { 20, 8, 0 } });
    const int end = doc.GetNextEntityID();
    auto* blocker = new CDrawEntity(&doc);
    blocker->SetID(end + 1);
    ASSERT_TRUE(doc.RegisterEntity(end + 1, blocker));
    doc.SetNextEntityID(end);

    EXPECT_EQ(Cut(kCutoff, { 5, 0, 0 }, { 15, 10, 0 }), 0);
    EXPECT_EQ(Ids(), (std::vector<int> { line, other }));
    ExpectSegment(Points(line), 0, 5, 20, 5);
    ExpectSegment(Points(other), 0, 8, 20, 8);
    EXPECT_EQ(doc.GetNextEntityID(), end);
    doc.SetNextEntityID(end + 2);
    EXPECT_TRUE(Gone(end));
    EXPECT_EQ(doc.GetEntity(end + 1), blocker);
}

// A piece longer than one line entity holds comes as several; when a later
// piece is refused, every one of them goes before the next id is put back,
// so that no entity keeps an id the drawing will hand out again.
TEST_F(SectionTest, ARefusalTakesBackEveryChunkOfALongPiece)
{
    struct Case {
        const char* name;
        int points; // of the long line from (0, 5), one unit apart
    };
    for (const Case& c : { Case { "one entity each", 2001 }, Case { "chunked", 12001 } }) {
        SCOPED_TRACE(c.name);
        std::vector<CPoint3D> points;
        for (int i = 0; i < c.points; ++i)
            points.push_back(CPoint3D(i, 5, 0));
        const CPoint3D corners[] = { { 5.5, 0, 0 }, { 15.5, 10, 0 } };
        // The ids the long line's pieces take, counted in a drawing of it
        // alone.
        int longIds = 0;
        {
            CKrdDoc alone;
            alone.AddEntity(kLineType, points.data(), int(points.size()), "");
            const int first = alone.GetNextEntityID();
            ASSERT_EQ(CKrdCmdExec(&alone).SectionCutoff(kCutoff, corners, 2), 1);
            longIds = alone.GetNextEntityID() - first;
        }
        EXPECT_EQ(longIds, c.points > CKrdDoc::kMaxLinePoints ? 5 : 3);

        CKrdDoc drawing;
        const int line = drawing.GetNextEntityID();
        drawing.AddEntity(kLineType, points.data(), int(points.size()), "");
        CPoint3D other[] = { { 0, 8, 0 }, { 120, 8, 0 } };
        drawing.AddEntity(kLineType, other, 2, "");
        const int end = drawing.GetNextEntityID();
        // The other line's first piece finds its id taken.
        auto* blocker = new CDrawEntity(&drawing);
        blocker->SetID(end + longIds);
        ASSERT_TRUE(drawing.RegisterEntity(end + longIds, blocker));
        drawing.SetNextEntityID(end);

        EXPECT_EQ(CKrdCmdExec(&drawing).SectionCutoff(kCutoff, corners, 2), 0);

        EXPECT_EQ(drawing.GetNextEntityID(), end);
        // Looked up past the rewound counter, the ids hold nothing but the
        // blocker.
        drawing.SetNextEntityID(end + longIds + 1);
        for (int id = end; id < end + longIds; ++id)
            EXPECT_EQ(drawing.GetEntity(id), nullptr) << "id " << id;
        EXPECT_EQ(drawing.GetEntity(end + longIds), blocker);
        EXPECT_EQ(drawing.GetEntityPointCount(line), c.points);
        EXPECT_FALSE(drawing.GetEntity(line)->IsErased());
    }
}

TEST_F(SectionTest, FewerThanTwoPointsChangeNothing)
{
    const int line = AddLine({ { 0, 5, 0 }, { 20, 5, 0 } });
    const CPoint3D one[] = { { 5, 0, 0 } };
    EXPECT_EQ(CKrdCmdExec(&doc).SectionCutoff(kCutoff, one, 1), 0);
    EXPECT_EQ(Ids(), std::vector<int> { line });
}

TEST_F(SectionTest, CrossingsCloserThanHalfAScreenUnitCountAsOne)
{
    std::vector<CPoint3D> list;
    CKrdCmdExec exec(&doc);
    exec.InsertByDistance(list, 0, 0, 5, 0, 0.5);
    exec.InsertByDistance(list, 0, 0, 2, 0, 0.5);
    exec.InsertByDistance(list, 0, 0, 5.3, 0, 0.5);
    exec.InsertByDistance(list, 0, 0, 9, 0, 0.5);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].x, 2.0);
    EXPECT_EQ(list[1].x, 5.0);
    EXPECT_EQ(list[2].x, 9.0);
}

} // namespace

namespace {

// Extend on small drawings: the first point picks the line near one end,
// the second gives the foot of the perpendicular the end moves to.
class ExtendTest : public SectionTest {
protected:
    int Extend(CPoint3D pick, CPoint3D to, int feedback = 0)
    {
        app.StartCommand(doc, 10428, 8);
        CPoint3D points[] = { pick, to };
        return CKrdCmdExec(&doc).Extend(10428, points, 2, feedback);
    }
};

TEST_F(ExtendTest, TheNearerEndMovesOntoTheLine)
{
    const int line = AddLine({ { 0, 0, 0 }, { 10, 0, 0 } });
    EXPECT_EQ(Extend({ 9, 0.5, 0 }, { 15, 3, 0 }), 1);
    ExpectSegment(Points(line), 0, 0, 15, 0);
    // A second point between the ends shortens the line; the first end.
    EXPECT_EQ(Extend({ 1, 0.5, 0 }, { 6, -2, 0 }), 1);
    ExpectSegment(Points(line), 6, 0, 15, 0);
}

TEST_F(ExtendTest, APolylineMovesOnlyTheEndOfAnEndSegment)
{
    const int line = AddLine({ { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 20, 10, 0 } });
    EXPECT_EQ(Extend({ 10.5, 5, 0 }, { 30, 30, 0 }), 0);
    EXPECT_EQ(Extend({ 15, 10.5, 0 }, { 25, 4, 0 }), 1);
    const std::vector<CPoint3D> points = Points(line);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[3].x, 25.0);
    EXPECT_EQ(points[3].y, 10.0);
    EXPECT_EQ(points[2].x, 10.0);
}

TEST_F(ExtendTest, FeedbackGivesTheMovedSegmentAndChangesNothing)
{
    const int line = AddLine({ { 0, 0, 0 }, { 10, 0, 0 } });
    app.StartCommand(doc, 10428, 8);
    CPoint3D points[] = { { 9, 0.5, 0 }, { 12, 3, 0 } };
    EXPECT_EQ(CKrdCmdExec(&doc).Extend(10428, points, 2, 1), 1);
    ExpectSegment({ points[0], points[1] }, 0, 0, 12, 0);
    ExpectSegment(Points(line), 0, 0, 10, 0);
    // The stored pick serves the next call, wherever its first point lies.
    CPoint3D again[] = { { 50, 50, 0 }, { 14, 1, 0 } };
    EXPECT_EQ(CKrdCmdExec(&doc).Extend(10428, again, 2, 0), 1);
    ExpectSegment(Points(line), 0, 0, 14, 0);
}

TEST_F(ExtendTest, NoLineAtThePointRecordsTheReason)
{
    AddLine({ { 0, 0, 0 }, { 10, 0, 0 } });
    app.SetCommandErrorId(0);
    EXPECT_EQ(Extend({ 50, 50, 0 }, { 15, 3, 0 }), 0);
    EXPECT_EQ(app.GetCommandErrorId(), 64368);
}

} // namespace

namespace {

// Point editing at the last hit the view reported.
class PointEditTest : public SectionTest {
protected:
    void Hit(int id, int index, CPoint3D point = {})
    {
        CHitRecord* hit = doc.GetLastHitRecord();
        hit->id = id;
        hit->index = index;
        hit->kind = 0;
        hit->points[0] = point;
    }
};

TEST_F(PointEditTest, BreakHidesTheLineAndMakesThePiecesAtTheHit)
{
    const int line = AddLine({ { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 } });
    const int first = doc.GetNextEntityID();
    Hit(line, 1, { 4, 1, 0 });
    EXPECT_EQ(CKrdCmdExec(&doc).BreakAtHitPoint(), 1);
    ASSERT_NE(doc.GetEntity(line), nullptr);
    EXPECT_TRUE(doc.GetEntity(line)->IsErased());
    ASSERT_EQ(Ids(), (std::vector<int> { first, first + 1 }));
    ExpectSegment(Points(first), 0, 0, 4, 0);
    const std::vector<CPoint3D> rest = Points(first + 1);
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_EQ(rest[0].x, 4.0);
    EXPECT_EQ(rest[2].y, 10.0);
}

TEST_F(PointEditTest, BreakOfAnArrowGivesAPlainLineThenAnArrow)
{
    const int arrow = AddLine({ { 0, 0, 0 }, { 20, 0, 0 }, { 18, 1, 0 }, { 18, -1, 0 } });
    doc.SetEntityType(arrow, BYTE(kArrowType));
    const int first = doc.GetNextEntityID();
    Hit(arrow, 1, { 5, 0, 0 });
    EXPECT_EQ(CKrdCmdExec(&doc).BreakAtHitPoint(), 1);
    EXPECT_EQ(doc.GetEntityType(first), kLineType);
    EXPECT_EQ(doc.GetEntityLineType(first), 0);
    EXPECT_EQ(doc.GetEntityType(first + 1), kArrowType);
}

// Whatever flag byte the broken line carried (selected, a command's marks),
// the piece after the cut carries none, and neither does the piece before.
TEST_F(PointEditTest, BreakLeavesThePiecesWithoutFlags)
{
    const struct {
        const char* name;
        int type;
        BYTE flags;
    } cases[] = {
        { "selected line", kLineType, 1 },
        { "marked line", kLineType, 0x49 },
        { "selected arrow", kArrowType, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int line = AddLine({ { 0, 0, 0 }, { 20, 0, 0 }, { 18, 1, 0 }, { 18, -1, 0 } });
        doc.SetEntityType(line, BYTE(c.type));
        doc.SetEntityFlags(line, c.flags);
        const int first = doc.GetNextEntityID();
        Hit(line, 1, { 5, 2, 0 });
        EXPECT_EQ(CKrdCmdExec(&doc).BreakAtHitPoint(), 1);
        ASSERT_NE(doc.GetEntity(first + 1), nullptr);
        EXPECT_EQ(doc.GetEntityFlags(first), 0);
        EXPECT_EQ(doc.GetEntityFlags(first + 1), 0);
        EXPECT_EQ(doc.GetEntityType(first + 1), c.type);
        ExpectSegment(Points(first), 0, 0, 5, 0);
    }
}

TEST_F(PointEditTest, RemovingPointsKeepsOutlinesClosedAndArrowsWhole)
{
    const int square
        = AddLine({ { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 }, { 0, 0, 0 } });
    Hit(square, 0);
    EXPECT_EQ(CKrdCmdExec(&doc).RemoveHitPoint(), 1);
    std::vector<CPoint3D> points = Points(square);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points.front().x, points.back().x);
    EXPECT_EQ(points.front().y, points.back().y);

    const int arrow = AddLine({ { 0, 0, 0 }, { 18, 1, 0 }, { 18, -1, 0 } });
    doc.SetEntityType(arrow, BYTE(kArrowType));
    Hit(arrow, 1);
    EXPECT_EQ(CKrdCmdExec(&doc).RemoveHitPoint(), 1);
    EXPECT_EQ(Points(arrow).size(), 3u);
}

TEST_F(PointEditTest, AddAPointGoesBeforeTheHitIndex)
{
    const int line = AddLine({ { 0, 0, 0 }, { 10, 0, 0 } });
    Hit(line, 0);
    const CPoint3D added[] = { { 5, 3, 0 } };
    EXPECT_EQ(CKrdCmdExec(&doc).AddPointAtHit(added, 1), 1);
    const std::vector<CPoint3D> points = Points(line);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1].x, 5.0);
    EXPECT_EQ(points[1].y, 3.0);
}

// The point count is 16 bits: a point added to a line of 32,767 points made
// the count negative and the line lost every point. The full line refuses
// the point and stays as it was.
TEST_F(PointEditTest, AFullLineRefusesAnotherPoint)
{
    std::vector<CPoint3D> ends;
    for (int i = 0; i < 32767; ++i)
        ends.emplace_back(double(i), double(i % 3), 0.0);
    const int line = AddLine(ends);
    ASSERT_EQ(Points(line).size(), 32767u);
    Hit(line, 7);
    const CPoint3D added[] = { { 6.5, 9, 0 } };
    EXPECT_EQ(CKrdCmdExec(&doc).AddPointAtHit(added, 1), 0);
    const std::vector<CPoint3D> points = Points(line);
    ASSERT_EQ(points.size(), 32767u);
    EXPECT_EQ(points[7].x, 7.0);
    EXPECT_EQ(points.back().x, 32766.0);
}

} // namespace

// Section Cutoff, Section Delete and Extend run as the dispatcher runs them
// leave one undo step: Undo brings the drawing back as it was, Redo
// repeats the command's result.
class SectionUndoTest : public ExtendTest {
protected:
    void Run(WORD command, std::vector<CPoint3D> points)
    {
        app.StartCommand(doc, command, 8);
        for (const CPoint3D& point : points)
            doc.AddCommandPoint(point);
        doc.ExecuteCommand(command, 0x2000);
    }
    void RunUndo(WORD command)
    {
        app.StartCommand(doc, command, 8);
        doc.ExecuteCommand(command, 0x2000);
    }
    // The shown ids and their points.
    std::vector<std::pair<int, std::vector<CPoint3D>>> Drawing()
    {
        std::vector<std::pair<int, std::vector<CPoint3D>>> shown;
        for (const int id : Ids())
            shown.emplace_back(id, Points(id));
        return shown;
    }
};

bool operator==(const CPoint3D& a, const CPoint3D& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

void PrintTo(const CPoint3D& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}

TEST_F(SectionUndoTest, UndoAfterSectionCutoffAndSectionDelete)
{
    for (const WORD command : { kCutoff, kSectionDelete }) {
        SCOPED_TRACE(command);
        const int through = AddLine({ { 0, 5, 0 }, { 20, 5, 0 } });
        const int inside = AddLine({ { 7, 2, 0 }, { 12, 8, 0 } });
        const auto before = Drawing();
        Run(command, { { 5, 0, 0 }, { 15, 10, 0 } });
        const auto after = Drawing();
        EXPECT_TRUE(Gone(through));
        EXPECT_EQ(Gone(inside), command == kSectionDelete);

        RunUndo(57643);
        EXPECT_EQ(Drawing(), before);
        RunUndo(57644);
        EXPECT_EQ(Drawing(), after);
        RunUndo(57643);
        EXPECT_EQ(Drawing(), before);
        for (const int id : { through, inside })
            doc.GetEntity(id)->Erase(0);
    }
}

TEST_F(SectionUndoTest, UndoAfterExtend)
{
    const int line = AddLine({ { 0, 0, 0 }, { 10, 0, 0 } });
    Run(10428, { { 9, 0.5, 0 }, { 15, 3, 0 } });
    ExpectSegment(Points(line), 0, 0, 15, 0);
    RunUndo(57643);
    ExpectSegment(Points(line), 0, 0, 10, 0);
    RunUndo(57644);
    ExpectSegment(Points(line), 0, 0, 15, 0);
}

TEST_F(SectionTest, SegmentsMeetEllipsesAndArcsWhereTheyRun)
{
    // The ellipse about (10, 5) with semi-axes 4 along x and 2 along y, and
    // its upper half as an elliptic arc.
    const int ellipse = AddLine({ { 10, 5, 0 }, { 14, 5, 0 }, { 14, 5, 0 }, { 10, 5, 0 },
                                    { 0, 0, 0 }, { 14, 5, 0 }, { 10, 7, 0 } },
        kEllipseType);
    const int upper = AddLine({ { 10, 5, 0 }, { 14, 5, 0 }, { 6, 5, 0 }, { 10, 5, 0 },
                                  { 0, 0, 0 }, { 14, 5, 0 }, { 10, 7, 0 } },
        kEllipseArcType);
    CKrdCmdExec exec(&doc);
    // x = 10 from y 0 to 10: both crossings, the one nearer (10, 8) first.
    double x1 = 10, y1 = 8, x2 = 0, y2 = 0;
    EXPECT_EQ(exec.IntersectSegmentWithEntity(
                  { 10, 0, 0 }, { 10, 10, 0 }, x1, y1, x2, y2, ellipse),
        2);
    EXPECT_NEAR(x1, 10, 1e-12);
    EXPECT_NEAR(y1, 7, 1e-12);
    EXPECT_NEAR(y2, 3, 1e-12);
    // The arc runs over the top only.
    x1 = 10;
    y1 = 0;
    EXPECT_EQ(exec.IntersectSegmentWithEntity(
                  { 10, 0, 0 }, { 10, 10, 0 }, x1, y1, x2, y2, upper),
        1);
    EXPECT_NEAR(y1, 7, 1e-12);
    // A segment short of the ellipse meets nothing; a line beside it, 27.
    EXPECT_EQ(exec.IntersectSegmentWithEntity(
                  { 10, 0, 0 }, { 10, 2, 0 }, x1, y1, x2, y2, ellipse),
        0);
    EXPECT_EQ(exec.IntersectSegmentWithEntity(
                  { 20, 0, 0 }, { 20, 10, 0 }, x1, y1, x2, y2, ellipse),
        27);
}
