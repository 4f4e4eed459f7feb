// Shadow and the 3-D effects run as the document's immediate run runs them:
// the attributes they give the picked entity, the faces those attributes
// put the effect at, and their undo.
#include "exec_test_support.h"

#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "entities/transformed_feedback.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr WORD kShadow = 10471;
constexpr WORD kWireframe = 10482;
constexpr WORD kSolid = 10483;
constexpr WORD kGradient = 10484;
constexpr WORD kUndo = 57643;
constexpr WORD kRedo = 57644;

constexpr COLORREF kCurrent = 0x02000000 | RGB(10, 20, 30);
constexpr COLORREF kStart = 0x02000000 | RGB(255, 255, 0);
constexpr COLORREF kEnd = 0x02000000 | RGB(0, 0, 128);

class EffectsTest : public ExecTest {
protected:
    EffectsTest()
    {
        app.SetCurrentColor(kCurrent);
        app.effectColors[0] = kStart;
        app.effectColors[1] = kEnd;
        app.effectAngle = 30.0;
        app.effectOption = 1;
    }
    // The closed outline of the box from (0, 0) to (40, 20).
    int Rectangle()
    {
        return Line({ { 0, 0, 0 }, { 40, 0, 0 }, { 40, 20, 0 }, { 0, 20, 0 }, { 0, 0, 0 } });
    }
    const CDrawEntity& Draw(int id) { return *dynamic_cast<const CDrawEntity*>(doc.GetEntity(id)); }
    // A click on the right side of the rectangle with the mouse moved on by
    // (dx, dy).
    int Apply(WORD command, double dx, double dy)
    {
        const CPoint3D click(40, 10, 0);
        view.currentPoint = CPoint3D(click.x + dx, click.y + dy, 0);
        return Run(command, { click, view.currentPoint });
    }
};

TEST_F(EffectsTest, ShadowLiesAtTheMouseOffsetWithoutPerspective)
{
    const int id = Rectangle();
    ASSERT_EQ(Apply(kShadow, 10, 5), 1);

    const CDrawEntity& e = Draw(id);
    EXPECT_EQ(e.Get3DEffect(), 4);
    EXPECT_FLOAT_EQ(e.Get3DEffectOffsetX(), 10.0f);
    EXPECT_FLOAT_EQ(e.Get3DEffectOffsetY(), 5.0f);
    // The Perspective option is on, yet a shadow is never drawn in it.
    EXPECT_EQ(e.Get3DEffectOption(), 0);
    EXPECT_FLOAT_EQ(e.Get3DEffectValue(), 30.0f);
    EXPECT_EQ(e.Get3DEffectColor(0), 0u);

    // The shadow face is the outline moved by the offset.
    double m[4][4];
    MakeEntityOffsetTransform(e, CPoint3D(20, 10, 0), m);
    const CPoint3D corners[] = { { 0, 0, 0 }, { 40, 0, 0 }, { 40, 20, 0 }, { 0, 20, 0 } };
    const CPoint3D shadow[] = { { 10, 5, 0 }, { 50, 5, 0 }, { 50, 25, 0 }, { 10, 25, 0 } };
    for (int i = 0; i < 4; ++i) {
        const CPoint3D& c = corners[i];
        EXPECT_DOUBLE_EQ(m[0][0] * c.x + m[0][1] * c.y + m[0][3], shadow[i].x) << i;
        EXPECT_DOUBLE_EQ(m[1][0] * c.x + m[1][1] * c.y + m[1][3], shadow[i].y) << i;
    }
}

struct EffectCase {
    const char* name;
    WORD command;
    BYTE kind;
    COLORREF color0;
    COLORREF color1;
};

void PrintTo(const EffectCase& c, std::ostream* os)
{
    *os << c.name;
}

class EffectKindTest : public EffectsTest, public ::testing::WithParamInterface<EffectCase> { };

TEST_P(EffectKindTest, StoresKindPerspectiveColoursAndAngle)
{
    const EffectCase& c = GetParam();
    const int id = Rectangle();
    ASSERT_EQ(Apply(c.command, 30, 40), 1);

    const CDrawEntity& e = Draw(id);
    EXPECT_EQ(e.Get3DEffect(), c.kind);
    EXPECT_FLOAT_EQ(e.Get3DEffectOffsetX(), 30.0f);
    EXPECT_FLOAT_EQ(e.Get3DEffectOffsetY(), 40.0f);
    EXPECT_EQ(e.Get3DEffectOption(), 1);
    EXPECT_EQ(e.Get3DEffectColor(0), c.color0);
    EXPECT_EQ(e.Get3DEffectColor(1), c.color1);
    EXPECT_FLOAT_EQ(e.Get3DEffectValue(), 30.0f);
    EXPECT_EQ(doc.GetUndoSteps().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectKindTest,
    ::testing::Values(EffectCase { "Wireframe", kWireframe, 1, 0, 0 },
        EffectCase { "Solid", kSolid, 2, kCurrent, 0 },
        EffectCase { "Gradient", kGradient, 3, kStart, kEnd }),
    [](const ::testing::TestParamInfo<EffectCase>& info) { return std::string(info.param.name); });

// The faces of an extrusion without perspective: the near face is the
// outline and the far face, which the side faces join to it edge by edge,
// is the outline moved by the offset the command stored.
TEST_F(EffectsTest, ExtrusionFacesFollowTheStoredOffset)
{
    app.effectOption = 0;
    const int id = Rectangle();
    ASSERT_EQ(Apply(kWireframe, 30, -40), 1);
    EXPECT_EQ(Draw(id).Get3DEffectOption(), 0);
    double m[4][4];
    MakeEntityOffsetTransform(Draw(id), CPoint3D(20, 10, 0), m);
    const CPoint3D near[] = { { 0, 0, 0 }, { 40, 0, 0 }, { 40, 20, 0 }, { 0, 20, 0 } };
    CPoint3D far[4];
    for (int i = 0; i < 4; ++i) {
        far[i] = CPoint3D(m[0][0] * near[i].x + m[0][1] * near[i].y + m[0][3],
            m[1][0] * near[i].x + m[1][1] * near[i].y + m[1][3], 0);
        EXPECT_DOUBLE_EQ(far[i].x, near[i].x + 30) << i;
        EXPECT_DOUBLE_EQ(far[i].y, near[i].y - 40) << i;
    }
}

TEST_F(EffectsTest, EmptySpaceOrTooFewPointsChangeNothingAndFail)
{
    const int id = Rectangle();
    view.currentPoint = CPoint3D(150, 150, 0);
    EXPECT_EQ(Run(kGradient, { { 120, 120, 0 }, { 150, 150, 0 } }), 0);
    // A refusal is reported as a failure of the command.
    const std::size_t reported = app.failures.size();
    EXPECT_EQ(Run(kShadow, { { 40, 10, 0 } }), 0);
    EXPECT_EQ(app.failures.size(), reported + 1);
    EXPECT_EQ(Draw(id).Get3DEffect(), 0);
    EXPECT_FLOAT_EQ(Draw(id).Get3DEffectOffsetX(), 0.0f);
    EXPECT_TRUE(doc.GetUndoSteps().empty());
}

TEST_F(EffectsTest, UndoRestoresTheEntityExactlyAndRedoReapplies)
{
    const int id = Rectangle();
    const int other = Line({ { 100, 100, 0 }, { 150, 100, 0 } });
    CPoint3D low0, high0;
    doc.GetEntityExtents(id, &low0, &high0);
    ASSERT_EQ(Apply(kShadow, 10, 5), 1);
    ASSERT_EQ(Apply(kGradient, -6, 8), 1);
    ASSERT_EQ(doc.GetUndoSteps().size(), 2u);

    EXPECT_EQ(Run(kUndo), 1);
    EXPECT_EQ(Draw(id).Get3DEffect(), 4);
    EXPECT_FLOAT_EQ(Draw(id).Get3DEffectOffsetX(), 10.0f);
    EXPECT_EQ(Draw(id).Get3DEffectColor(1), 0u);
    EXPECT_EQ(Run(kUndo), 1);
    const CDrawEntity& e = Draw(id);
    EXPECT_EQ(e.GetID(), id);
    EXPECT_FALSE(e.IsErased());
    EXPECT_EQ(e.Get3DEffect(), 0);
    EXPECT_FLOAT_EQ(e.Get3DEffectOffsetX(), 0.0f);
    EXPECT_FLOAT_EQ(e.Get3DEffectOffsetY(), 0.0f);
    EXPECT_FLOAT_EQ(e.Get3DEffectValue(), 0.0f);
    EXPECT_EQ(e.GetPointCount(), 5);
    CPoint3D low, high;
    doc.GetEntityExtents(id, &low, &high);
    EXPECT_EQ(low.x, low0.x);
    EXPECT_EQ(high.y, high0.y);
    EXPECT_EQ(Draw(other).Get3DEffect(), 0);

    EXPECT_EQ(Run(kRedo), 1);
    EXPECT_EQ(Run(kRedo), 1);
    EXPECT_EQ(Draw(id).Get3DEffect(), 3);
    EXPECT_FLOAT_EQ(Draw(id).Get3DEffectOffsetX(), -6.0f);
    EXPECT_EQ(Draw(id).Get3DEffectColor(0), kStart);
}

} // namespace
