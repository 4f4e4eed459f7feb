// The depth extrusion of the selection: faces, bevel, caps, the reversal of
// an outline facing the viewer, a new depth for a selected 3-D grid, and the
// bends of the Text Art shapes.
#include "exec_test_support.h"

#include "commands/exec/extrude_depth.h"
#include "entities/grid_entity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The document's selection list.
std::vector<int> SelectionList(CKrdDoc& doc)
{
    const int* list = doc.LockSelectionList();
    std::vector<int> ids(list + 1, list + 1 + list[0]);
    doc.UnlockSelectionList();
    return ids;
}

std::vector<CPoint3D> PointsOf(const CEntity* entity)
{
    std::vector<CPoint3D> points(std::size_t(entity ? std::max<int>(entity->GetPointCount(), 0) : 0));
    if (!points.empty())
        entity->GetPoints(points.data(), int(points.size()), 0);
    return points;
}

struct OutlineCase {
    const char* name;
    BYTE fill;
    int bevel;
    bool anticlockwise;
    int profiles;
    int caps;
    short solidKind;
    double bevelFactor; // 0: no bevel face
};
void PrintTo(const OutlineCase& c, std::ostream* os) { *os << c.name; }

class ExtrudeOutline : public ExecTest, public ::testing::WithParamInterface<OutlineCase> { };

// A closed square from (0, 0) to (100, 50), clockwise unless asked otherwise.
TEST_P(ExtrudeOutline, MakesFacesBevelAndCaps)
{
    const OutlineCase& c = GetParam();
    std::vector<CPoint3D> square { { 0, 0, 0 }, { 0, 50, 0 }, { 100, 50, 0 }, { 100, 0, 0 },
        { 0, 0, 0 } };
    if (c.anticlockwise)
        square = { { 0, 0, 0 }, { 100, 0, 0 }, { 100, 50, 0 }, { 0, 50, 0 }, { 0, 0, 0 } };
    const int source = Line(square);
    doc.GetEntity(source)->SetFillKind(c.fill);
    Select({ source });
    ExtrudeSelection(doc, 7.0f, c.bevel);

    EXPECT_TRUE(doc.GetEntity(source)->IsErased());
    std::vector<C3DGridEntity*> grids;
    for (int id : doc.GetRootGroup()->GetMemberIDs())
        if (auto* grid = dynamic_cast<C3DGridEntity*>(doc.GetEntity(id)))
            grids.push_back(grid);
    ASSERT_EQ(grids.size(), 1u);
    C3DGridEntity& grid = *grids[0];
    EXPECT_EQ(SelectionList(doc), std::vector<int> { grid.GetID() });
    EXPECT_EQ(grid.GetSolidKind(), c.solidKind);
    ASSERT_EQ(grid.GetProfileCount(), c.profiles);
    EXPECT_EQ(grid.GetElementCount(), c.caps);

    const int front = c.bevel ? 2 : 1;
    const std::vector<CPoint3D> near = PointsOf(grid.GetProfile(front));
    const std::vector<CPoint3D> far = PointsOf(grid.GetProfile(front + 1));
    ASSERT_EQ(near.size(), square.size());
    ASSERT_EQ(far.size(), square.size());
    for (std::size_t i = 0; i < square.size(); ++i) {
        // Faces run clockwise seen from the viewer: an anticlockwise
        // outline is reversed first.
        const CPoint3D& expected = c.anticlockwise ? square[square.size() - 1 - i] : square[i];
        EXPECT_DOUBLE_EQ(near[i].x, expected.x) << i;
        EXPECT_DOUBLE_EQ(near[i].y, expected.y) << i;
        EXPECT_DOUBLE_EQ(near[i].z, 0.0) << i;
        EXPECT_DOUBLE_EQ(far[i].x, expected.x) << i;
        EXPECT_DOUBLE_EQ(far[i].z, 7.0) << i;
    }
    if (c.bevelFactor > 0) {
        const std::vector<CPoint3D> bevel = PointsOf(grid.GetProfile(1));
        ASSERT_EQ(bevel.size(), square.size());
        for (std::size_t i = 0; i < bevel.size(); ++i) {
            EXPECT_NEAR(bevel[i].x, 50 + c.bevelFactor * (near[i].x - 50), 1e-5) << i;
            EXPECT_NEAR(bevel[i].y, 25 + c.bevelFactor * (near[i].y - 25), 1e-5) << i;
            EXPECT_DOUBLE_EQ(bevel[i].z, -2.0) << i;
        }
    }
    if (c.caps == 2) {
        EXPECT_DOUBLE_EQ(PointsOf(grid.GetFace(1))[0].z, c.bevel ? -2.0 : 0.0);
        EXPECT_DOUBLE_EQ(PointsOf(grid.GetFace(2))[0].z, 7.0);
        EXPECT_EQ(grid.GetFace(1)->GetFillKind(), c.fill == 99 ? 99 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Depth, ExtrudeOutline,
    ::testing::Values(OutlineCase { "UnfilledGetsFacesOnly", 0, 0, false, 2, 0, 0, 0 },
        OutlineCase { "FilledGetsTwoCaps", 1, 0, false, 2, 2, 0, 0 },
        OutlineCase { "BevelIsAShrunkFaceInFront", 1, 1, false, 3, 2, 0, 0.85 },
        OutlineCase { "CutOutBevelGrowsAndKeepsItsFill", 99, 1, false, 3, 2, 7, 1.1 },
        OutlineCase { "AnticlockwiseIsReversed", 0, 0, true, 2, 0, 0, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

// A selected 3-D grid keeps its front face and takes the new depth on its
// back face; its caps stay; nothing new is made.
TEST_F(ExecTest, ASelectedGridTakesTheNewDepth)
{
    const int source = Line({ { 0, 0, 0 }, { 0, 50, 0 }, { 100, 50, 0 }, { 0, 0, 0 } });
    doc.GetEntity(source)->SetFillKind(1);
    Select({ source });
    ExtrudeSelection(doc, 7.0f, 0);
    ASSERT_EQ(SelectionList(doc).size(), 1u);
    auto* grid = dynamic_cast<C3DGridEntity*>(doc.GetEntity(SelectionList(doc)[0]));
    ASSERT_NE(grid, nullptr);
    const int next = doc.GetNextEntityID();
    ExtrudeSelection(doc, 0.0f, 0);
    EXPECT_EQ(doc.GetNextEntityID(), next);
    for (const CPoint3D& p : PointsOf(grid->GetProfile(1)))
        EXPECT_DOUBLE_EQ(p.z, 0.0);
    for (const CPoint3D& p : PointsOf(grid->GetProfile(2)))
        EXPECT_DOUBLE_EQ(p.z, 0.0);
    EXPECT_DOUBLE_EQ(PointsOf(grid->GetFace(2))[0].z, 7.0);
}

// Text Art shape 17 bends a flat outline of width w over 108 degrees of a
// sphere of radius w / (0.6 pi) + 5: every point of every face lies on it.
TEST_F(ExecTest, ShapeSeventeenBendsOntoASphere)
{
    const int source = Line({ { 0, 0, 0 }, { 0, 40, 0 }, { 100, 40, 0 }, { 100, 0, 0 },
        { 0, 0, 0 } });
    Select({ source });
    GetFrameContext().SetTextArtStyle(17);
    ExtrudeSelection(doc, 5.0f, 0);
    GetFrameContext().SetTextArtStyle(0);
    ASSERT_EQ(SelectionList(doc).size(), 1u);
    auto* grid = dynamic_cast<C3DGridEntity*>(doc.GetEntity(SelectionList(doc)[0]));
    ASSERT_NE(grid, nullptr);
    const double R = 100 / (0.6 * kPi) + 5;
    // The centre: 1.25 R right of the box's left edge, at its bottom.
    const CPoint3D C(1.25 * R, 0, 0);
    for (int face = 1; face <= 2; ++face)
        for (const CPoint3D& p : PointsOf(grid->GetProfile(face)))
            EXPECT_NEAR(std::hypot(std::hypot(p.x - C.x, p.y - C.y), p.z - C.z), R, 1e-6);
}

// The bends, point by point.
TEST(TextArtBends, CylinderConeSphereAndFold)
{
    const CPoint3D m(0, 0, 0);
    const CPoint3D M(100, 20, 0);
    const CPoint3D C(10, 0, 0);
    const CPoint3D in[3] = { { 0, 0, 0 }, { 50, 10, 0 }, { 100, 20, 0 } };
    CPoint3D out[3];
    WarpPointsToCylinder(in, 3, m, M, C, 40, 30, 0, kPi, 0, out);
    EXPECT_NEAR(out[0].x, 50, 1e-9);
    EXPECT_NEAR(out[0].z, 0, 1e-9);
    EXPECT_NEAR(out[1].x, 10, 1e-9);
    EXPECT_NEAR(out[1].z, 40, 1e-9);
    EXPECT_NEAR(out[1].y, 10, 1e-9);
    EXPECT_NEAR(out[2].x, -30, 1e-9);

    // The cone narrows with the height: at y 10 of 30 the radius is 2/3.
    WarpPointsToCone(in, 3, m, M, C, 30, 30, 0, kPi, 0, out);
    EXPECT_NEAR(out[0].x, 40, 1e-9);
    EXPECT_NEAR(out[1].z, 20, 1e-9);
    EXPECT_NEAR(out[2].x, 10 - 10, 1e-9);

    // Latitude from the bottom edge (pi - lat0) to the top (pi - lat1).
    WarpPointsToSphere(in, 3, m, M, C, 10, 0, kPi, 0.25 * kPi, 0.75 * kPi, out);
    EXPECT_NEAR(out[1].x, 10, 1e-9);
    EXPECT_NEAR(out[1].y, 0, 1e-9);
    EXPECT_NEAR(out[1].z, 10, 1e-9);
    EXPECT_NEAR(out[0].y, -10 * std::sqrt(0.5), 1e-9);

    // Folded at the quarters: the outer quarters go back by their distance.
    const CPoint3D flat[4] = { { 0, 5, 3 }, { 25, 5, 3 }, { 60, 5, 3 }, { 90, 5, 3 } };
    CPoint3D folded[4];
    FoldPointsAtQuarters(flat, 4, m, M, folded);
    EXPECT_DOUBLE_EQ(folded[0].x, 25);
    EXPECT_DOUBLE_EQ(folded[0].z, -25);
    EXPECT_DOUBLE_EQ(folded[1].z, 0);
    EXPECT_DOUBLE_EQ(folded[2].x, 60);
    EXPECT_DOUBLE_EQ(folded[3].x, 75);
    EXPECT_DOUBLE_EQ(folded[3].z, -15);
    EXPECT_DOUBLE_EQ(folded[3].y, 5);
}

} // namespace
