// Extruded text wrapped on a 3-D solid: the frames of a sphere, a box, a
// cylinder and a cone, the box bend (centred on the front, folded back
// along the sides), the push-back of each further face, and the refusals.
#include "exec_test_support.h"

#include "commands/completion/krd_cmd_save.h"
#include "commands/exec/extrude_depth.h"
#include "entities/draw_entity.h"
#include "entities/grid_entity.h"
#include "entities/text_entity.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<CPoint3D> PointsOf(const CEntity* entity)
{
    std::vector<CPoint3D> points(
        std::size_t(entity ? std::max<int>(entity->GetPointCount(), 0) : 0));
    if (!points.empty())
        entity->GetPoints(points.data(), int(points.size()), 0);
    return points;
}

// A grid of the given kind whose faces are the given point lists.
C3DGridEntity* Grid(CKrdDoc& doc, short kind, const std::vector<std::vector<CPoint3D>>& faces)
{
    CDrawEntity record(nullptr);
    record.SetPointCount(short(faces.size()));
    C3DGridEntity* grid = doc.AddGridEntity(&record, nullptr);
    if (!grid)
        return nullptr;
    grid->SetSolidKind(kind);
    for (const std::vector<CPoint3D>& face : faces) {
        record.SetTypeCode(1);
        record.SetPointCount(short(face.size()));
        doc.AddDrawEntity(&record, face.data(), grid);
    }
    grid->RecalcExtents(1, 0);
    return grid;
}

TEST(SolidWrap, ABoxBendCentresANarrowTextAndFoldsAWideOne)
{
    const CPoint3D m(0, 0, 0);
    const CPoint3D M(40, 10, 0);
    const CPoint3D in[3] = { { 0, 0, 0 }, { 20, 5, 0 }, { 40, 10, 0 } };
    CPoint3D out[3];
    // A front 60 wide from x 100 at z 7: the text sits 10 in from each side.
    WrapPointsAroundBox(in, 3, m, M, out, 50, 60, 100, 7);
    EXPECT_DOUBLE_EQ(out[0].x, 110);
    EXPECT_DOUBLE_EQ(out[1].x, 130);
    EXPECT_DOUBLE_EQ(out[2].x, 150);
    EXPECT_DOUBLE_EQ(out[1].y, 55);
    for (const CPoint3D& p : out)
        EXPECT_DOUBLE_EQ(p.z, 7);
    // A front 20 wide: 10 hangs over each side and turns back along it.
    WrapPointsAroundBox(in, 3, m, M, out, 0, 20, 100, 7);
    EXPECT_DOUBLE_EQ(out[0].x, 100);
    EXPECT_DOUBLE_EQ(out[0].z, 7 - 10);
    EXPECT_DOUBLE_EQ(out[1].x, 110);
    EXPECT_DOUBLE_EQ(out[1].z, 7);
    EXPECT_DOUBLE_EQ(out[2].x, 120);
    EXPECT_DOUBLE_EQ(out[2].z, 7 - 10);
}

class SolidWrapDoc : public ExecTest { };

TEST_F(SolidWrapDoc, EachKindOfSolidGivesItsFrame)
{
    const CPoint3D m(0, 0, 0);
    const CPoint3D M(30, 10, 0);
    SolidWrapFrame f;
    // Sphere: the first profile runs from pole to pole.
    C3DGridEntity* sphere
        = Grid(doc, kGridSphere, { { { 50, -20, 0 }, { 70, 0, 0 }, { 50, 20, 0 } } });
    ASSERT_TRUE(ComputeSolidWrapFrame(*sphere, m, M, 10, &f));
    EXPECT_DOUBLE_EQ(f.centre.x, 50);
    EXPECT_DOUBLE_EQ(f.centre.y, 0);
    EXPECT_DOUBLE_EQ(f.radius, 20 * 1.2);
    EXPECT_DOUBLE_EQ(f.height, 40);
    EXPECT_DOUBLE_EQ(f.baseY, (40 - 10) / 2.0);
    EXPECT_DOUBLE_EQ(f.longitude0, 1.2 * kPi);
    EXPECT_DOUBLE_EQ(f.latitude1, 0.625 * kPi);
    // Box: from its extents.
    C3DGridEntity* box = Grid(doc, kGridBox,
        { { { 0, 0, 0 }, { 100, 0, 0 }, { 100, 50, 0 }, { 0, 50, 0 } },
            { { 0, 0, 20 }, { 100, 0, 20 }, { 100, 50, 20 }, { 0, 50, 20 } } });
    ASSERT_TRUE(ComputeSolidWrapFrame(*box, m, M, 10, &f));
    EXPECT_DOUBLE_EQ(f.boxWidth, 120);
    EXPECT_DOUBLE_EQ(f.boxDepth, 20);
    EXPECT_DOUBLE_EQ(f.height, 50);
    EXPECT_DOUBLE_EQ(f.centre.x, -10);
    EXPECT_DOUBLE_EQ(f.centre.z, 24);
    EXPECT_DOUBLE_EQ(f.baseY, 20);
    // Cylinder: p0 the base centre, p1 on its rim, p2 on the top rim.
    C3DGridEntity* cylinder = Grid(
        doc, kGridCylinder, { { { 10, 5, 0 }, { 40, 5, 0 }, { 40, 65, 0 }, { 10, 65, 0 } } });
    ASSERT_TRUE(ComputeSolidWrapFrame(*cylinder, m, M, 10, &f));
    EXPECT_DOUBLE_EQ(f.radius, 30 * 1.2);
    EXPECT_DOUBLE_EQ(f.height, 60);
    EXPECT_DOUBLE_EQ(f.centre.y, 5);
    EXPECT_DOUBLE_EQ(f.baseY, 25 + 5);
    // Cone: p2 the apex above p0.
    C3DGridEntity* cone = Grid(doc, kGridCone, { { { 10, 5, 0 }, { 40, 5, 0 }, { 10, 85, 0 } } });
    ASSERT_TRUE(ComputeSolidWrapFrame(*cone, m, M, 10, &f));
    EXPECT_DOUBLE_EQ(f.radius, 30 * 1.2);
    EXPECT_DOUBLE_EQ(f.height, 80);
    // A hemisphere, a donut, a plain grid, and a cylinder without its
    // points have no frame.
    for (short kind : { kGridHemisphere, kGridDonut, kGridGeneral })
        EXPECT_FALSE(ComputeSolidWrapFrame(
            *Grid(doc, kind, { { { 0, 0, 0 }, { 1, 1, 0 } } }), m, M, 10, &f));
    EXPECT_FALSE(ComputeSolidWrapFrame(
        *Grid(doc, kGridCylinder, { { { 0, 0, 0 }, { 1, 1, 0 } } }), m, M, 10, &f));
}

TEST_F(SolidWrapDoc, EachFurtherFaceIsPushedBackOneStep)
{
    const CPoint3D m(0, 0, 0);
    const CPoint3D M(40, 10, 0);
    SolidWrapFrame f;
    f.boxWidth = 60;
    f.boxDepth = 25;
    f.centre = CPoint3D(100, 0, 7);
    const std::vector<CPoint3D> face { { 0, 0, 0 }, { 40, 0, 0 }, { 40, 10, 0 }, { 0, 0, 0 } };
    C3DGridEntity* word = Grid(doc, kGridGeneral, { face, face, face });
    WrapGridOntoSolid(doc, *word, f, m, M, kGridBox);
    for (int k = 0; k < 3; ++k)
        for (const CPoint3D& p : PointsOf(word->GetProfile(k + 1)))
            EXPECT_DOUBLE_EQ(p.z, 7 - k * 5.0) << "face " << k + 1;
    // On a sphere every point of the first face lies on it.
    f.centre = CPoint3D(0, 0, 0);
    f.radius = 50;
    f.longitude0 = 1.2 * kPi;
    f.longitude1 = 1.8 * kPi;
    f.latitude0 = 0.375 * kPi;
    f.latitude1 = 0.625 * kPi;
    C3DGridEntity* round = Grid(doc, kGridGeneral, { face, face });
    WrapGridOntoSolid(doc, *round, f, m, M, kGridSphere);
    for (const CPoint3D& p : PointsOf(round->GetProfile(1)))
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 50, 1e-9);
    for (const CPoint3D& p : PointsOf(round->GetProfile(2)))
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + (p.z + 10) * (p.z + 10)), 50, 1e-9);
    // A face of 1,500 points is bent whole.
    std::vector<CPoint3D> long_;
    for (int i = 0; i < 1500; ++i)
        long_.emplace_back(40.0 * i / 1499, 10.0 * (i % 2), 0);
    C3DGridEntity* many = Grid(doc, kGridGeneral, { long_, long_ });
    WrapGridOntoSolid(doc, *many, f, m, M, kGridSphere);
    const std::vector<CPoint3D> bent = PointsOf(many->GetProfile(1));
    ASSERT_EQ(bent.size(), 1500u);
    EXPECT_NEAR(std::sqrt(bent[1499].x * bent[1499].x + bent[1499].y * bent[1499].y
                    + bent[1499].z * bent[1499].z),
        50, 1e-9);
}

TEST_F(SolidWrapDoc, AnotherSolidOrASelectionWithoutTextIsRefused)
{
    C3DGridEntity* hemisphere = Grid(doc, kGridHemisphere, { { { 0, 0, 0 }, { 0, 20, 0 } } });
    C3DGridEntity* box = Grid(doc, kGridBox,
        { { { 0, 0, 0 }, { 100, 0, 0 }, { 100, 50, 0 }, { 0, 50, 0 } },
            { { 0, 0, 20 }, { 100, 0, 20 }, { 100, 50, 20 }, { 0, 50, 20 } } });
    const int line = Line({ { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 0, 0 } });
    Select({ line });
    const int next = doc.GetNextEntityID();
    EXPECT_EQ(ExtrudeTextOnSolid(doc, *hemisphere, 40.0f, 0), 0);
    EXPECT_EQ(ExtrudeTextOnSolid(doc, *box, 40.0f, 0), 0);
    EXPECT_EQ(doc.GetNextEntityID(), next);
    EXPECT_FALSE(doc.GetEntity(line)->IsErased());
}

// A text art word on a box: its letters become one shaded 3-D object whose
// front faces lie on the box's front, centred on it, each further face one
// step behind; the text is erased with an undo record.
TEST_F(SolidWrapDoc, AWordOnABoxLiesOnItsFront)
{
    C3DGridEntity* box = Grid(doc, kGridBox,
        { { { 0, 0, 0 }, { 100, 0, 0 }, { 100, 50, 0 }, { 0, 50, 0 } },
            { { 0, 0, 20 }, { 100, 0, 20 }, { 100, 50, 20 }, { 0, 50, 20 } } });
    std::vector<CPoint3D> a { { 0, 0, 0 }, { 60, 0, 0 } };
    std::vector<CPoint3D> b { { 0, 20, 0 }, { 60, 20, 0 } };
    doc.AddEntity(kLineType, a.data(), 2, "");
    doc.AddEntity(kLineType, b.data(), 2, "");
    const int first = doc.GetNextEntityID();
    std::vector<CPoint3D> points { { 5, 0, 0 }, { 5, 20, 0 } };
    ASSERT_EQ(CKrdCmdSave(&doc).SaveTextCommand(points, 2, "Hi", 10456, 0, 0, 1.0f), 1);
    CTextEntity* text = nullptr;
    for (int id = first; id < doc.GetNextEntityID() && !text; ++id)
        text = dynamic_cast<CTextEntity*>(doc.GetEntity(id));
    ASSERT_NE(text, nullptr);
    text->SetColor(RGB(10, 120, 200));
    Select({ text->GetID() });
    const int made = doc.GetNextEntityID();
    ASSERT_EQ(ExtrudeTextOnSolid(doc, *box, 40.0f, 0), 1);
    EXPECT_TRUE(text->IsErased());
    C3DGridEntity* word = nullptr;
    for (int id = made; id < doc.GetNextEntityID() && !word; ++id)
        if (auto* grid = dynamic_cast<C3DGridEntity*>(doc.GetEntity(id)); grid && !grid->IsErased())
            word = grid;
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->GetFillKind(), 1);
    EXPECT_EQ(word->GetColor() & 0xFFFFFF, RGB(10, 120, 200));
    EXPECT_EQ(word->GetUserGroup(), 1);
    const int* list = doc.LockSelectionList();
    const std::vector<int> selection(list + 1, list + 1 + list[0]);
    doc.UnlockSelectionList();
    EXPECT_EQ(selection, std::vector<int> { word->GetID() });
    // The front at z 20 + 20 / 5, the letters within the box's width.
    std::vector<C3DGridEntity*> letters { word };
    for (int id : word->GetMemberIDs())
        if (auto* grid = dynamic_cast<C3DGridEntity*>(doc.GetEntity(id)))
            letters.push_back(grid);
    int faces = 0;
    for (C3DGridEntity* letter : letters) {
        ASSERT_EQ(letter->GetProfileCount(), 2);
        EXPECT_EQ(letter->GetElementCount(), 2); // the caps
        for (const CPoint3D& p : PointsOf(letter->GetProfile(1))) {
            EXPECT_DOUBLE_EQ(p.z, 24.0);
            EXPECT_GE(p.x, -10.0);
            EXPECT_LE(p.x, 110.0);
        }
        for (const CPoint3D& p : PointsOf(letter->GetProfile(2)))
            EXPECT_DOUBLE_EQ(p.z, 20.0);
        ++faces;
    }
    EXPECT_GE(faces, 2); // "H" and "i" at least
}

} // namespace
