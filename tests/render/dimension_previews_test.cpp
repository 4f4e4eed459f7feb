// The dimension engine's drawers are reached through the rendering layer's
// hook: stored dimensions and the dimension commands' bands call them only
// with the points each kind needs.
#include "render/dimension_previews.h"

#include "../support/test_app_context.h"
#include "entities/draw_entity.h"
#include "platform/dc.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Both recorders append to `counts`, so its entries follow call order across stored draws and
// previews, while `drawn` and `previewed` each hold one sort only.
struct Calls {
    std::vector<DimensionDrawKind> drawn;
    std::vector<DimensionPreviewKind> previewed;
    std::vector<int> counts;
};
// The drawers are plain functions with no argument for caller data, so they find the running
// fixture's record through this pointer. It is null outside a DimensionHook test, and the
// recorders do not check for that.
Calls* g_calls = nullptr;

void RecordDraw(
    DimensionDrawKind kind, CDC*, CViewPort*, CPoint3D*, int count, const char*, CEntity*)
{
    g_calls->drawn.push_back(kind);
    g_calls->counts.push_back(count);
}

void RecordPreview(DimensionPreviewKind kind, CDC*, CViewPort*, CPoint3D*, int count)
{
    g_calls->previewed.push_back(kind);
    g_calls->counts.push_back(count);
}

// The hook takes this table by address, so it has static storage and outlives each test that
// installs it.
constexpr DimensionDrawers kRecording { &RecordDraw, &RecordPreview };

class DimensionHook : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_calls = &calls;
        // The record is in place before the recorders can be called; TearDown undoes the two steps
        // in reverse. The table returned here is kept so that later tests get back the drawers
        // they had.
        previous = SetDimensionDrawers(&kRecording);
    }
    void TearDown() override
    {
        SetDimensionDrawers(previous);
        g_calls = nullptr;
    }
    TestAppContext app;
    Calls calls;
    const DimensionDrawers* previous = nullptr;
    CDC dc;
    // Sixteen points cover the largest count passed below, 12, so a count never claims more than
    // the storage holds.
    std::vector<CPoint3D> points = std::vector<CPoint3D>(16);
};

TEST_F(DimensionHook, AStoredLinearDimensionNeedsTwelvePoints)
{
    DrawDimension(&dc, nullptr, points.data(), 11, "", nullptr, 75);
    EXPECT_TRUE(calls.drawn.empty());
    DrawDimension(&dc, nullptr, points.data(), 12, "", nullptr, 75);
    ASSERT_EQ(calls.drawn.size(), 1u);
    EXPECT_EQ(calls.drawn[0], DimensionDrawKind::Linear);
    // No device context, or a code that is no dimension kind: nothing.
    DrawDimension(nullptr, nullptr, points.data(), 12, "", nullptr, 75);
    // Code 82 is one past the last dimension code, 81, so even twelve points draw nothing and the
    // record stays at one call.
    DrawDimension(&dc, nullptr, points.data(), 12, "", nullptr, 82);
    EXPECT_EQ(calls.drawn.size(), 1u);
}

TEST_F(DimensionHook, TheMinimumOfEveryStoredKind)
{
    // Indexed by code - 74: code 75, the linear dimension, reads fewest[1] = 12, the limit the
    // test above meets from both sides.
    const int fewest[8] = { 9, 12, 12, 11, 7, 9, 6, 6 };
    for (int code = 74; code <= 81; ++code)
        EXPECT_EQ(DimensionMinimumPoints(code), fewest[code - 74]) << code;
    EXPECT_EQ(DimensionMinimumPoints(73), 0);
}

TEST_F(DimensionHook, AnAngularPreviewNeedsThreePoints)
{
    PreviewDimension(&dc, nullptr, 10121, points.data(), 2);
    EXPECT_TRUE(calls.previewed.empty());
    PreviewDimension(&dc, nullptr, 10121, points.data(), 3);
    ASSERT_EQ(calls.previewed.size(), 1u);
    EXPECT_EQ(calls.previewed[0], DimensionPreviewKind::Angular);
}

TEST_F(DimensionHook, ALinearPreviewFollowsTheDirectionSubMode)
{
    app.SetDimDirectionMode(0);
    PreviewDimension(&dc, nullptr, 10120, points.data(), 2);
    EXPECT_TRUE(calls.previewed.empty());
    app.SetDimDirectionMode(10327);
    // The command carries a bit above its low 16 bits (10316 + 65536 = 75852) and must still be
    // recognised; the kind expected comes from the sub-mode set just before.
    PreviewDimension(&dc, nullptr, 10316 | 0x10000, points.data(), 2);
    ASSERT_EQ(calls.previewed.size(), 1u);
    EXPECT_EQ(calls.previewed[0], DimensionPreviewKind::LinearMode10327);
}


// The regeneration entry hands the stored dimension to the engine's
// regenerator unchanged; without one, an entity or enough points it answers 0.
struct RegenCall {
    // The tests pass 0 or 1 for `draw`, so -1 left in a record shows that the regenerator was not
    // called.
    int count = 0;
    CPoint3D from, to;
    int draw = -1;
    std::string style;
};
RegenCall* g_regen = nullptr;

// Copies its arguments, since the references and the style pointer need not outlive the call. It
// returns 7 to stand apart from the 0 given when no regenerator is reached. `style` must not be
// null, as it becomes a std::string.
int RecordRegenerate(CDC*, CViewPort*, const char* style, CEntity*, std::vector<CPoint3D>&,
    int* count, const CPoint3D& from, const CPoint3D& to, int draw, std::string* styleOut)
{
    *g_regen = RegenCall { *count, from, to, draw, style };
    if (styleOut)
        *styleOut = "rewritten";
    return 7;
}

TEST(DimensionRegeneration, ReachesTheInstalledRegeneratorOnly)
{
    TestAppContext app;
    CDrawEntity entity;
    std::vector<CPoint3D> points(12);
    int count = 12;
    const DimensionRegenerator recording { &RecordRegenerate };
    // Clears the hook for the first check and keeps what was installed. With no fixture to restore
    // it, the checks are EXPECTs: a failing ASSERT would leave the test before the last lines put
    // it back.
    const DimensionRegenerator* installed = SetDimensionRegenerator(nullptr);
    EXPECT_EQ(DrawDimensionWithEngine(nullptr, nullptr, "s", &entity, points, &count, CPoint3D(),
                  CPoint3D(1, 2, 0), 0),
        0)
        << "none installed";
    RegenCall call;
    g_regen = &call;
    SetDimensionRegenerator(&recording);
    std::string written;
    EXPECT_EQ(DrawDimensionWithEngine(nullptr, nullptr, "s", &entity, points, &count,
                  CPoint3D(3, 4, 0), CPoint3D(1, 2, 0), 1, &written),
        7);
    EXPECT_EQ(call.count, 12);
    EXPECT_EQ(call.from.x, 3);
    EXPECT_EQ(call.to.y, 2);
    EXPECT_EQ(call.draw, 1);
    EXPECT_EQ(call.style, "s");
    EXPECT_EQ(written, "rewritten");
    // Wipes the successful call, so that the -1 checked at the end can only mean that both
    // refusals below stopped short of the recorder.
    call = RegenCall {};
    int tooMany = 13;
    EXPECT_EQ(DrawDimensionWithEngine(nullptr, nullptr, "s", &entity, points, &tooMany,
                  CPoint3D(), CPoint3D(), 0),
        0)
        << "more points counted than given";
    // `count` is still 12, as the recorder only reads it, so the missing entity is the sole reason
    // for the 0.
    EXPECT_EQ(DrawDimensionWithEngine(nullptr, nullptr, "s", nullptr, points, &count, CPoint3D(),
                  CPoint3D(), 0),
        0)
        << "no entity";
    EXPECT_EQ(call.draw, -1) << "neither reached the regenerator";
    SetDimensionRegenerator(installed);
    g_regen = nullptr;
}

} // namespace
