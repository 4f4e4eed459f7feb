// The dimension engine's drawers are reached through the rendering layer's
// hook: stored dimensions and the dimension commands' bands call them only
// with the points each kind needs.
#include "render/dimension_previews.h"

#include "../support/test_app_context.h"
#include "platform/dc.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct Calls {
    std::vector<DimensionDrawKind> drawn;
    std::vector<DimensionPreviewKind> previewed;
    std::vector<int> counts;
};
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

constexpr DimensionDrawers kRecording { &RecordDraw, &RecordPreview };

class DimensionHook : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_calls = &calls;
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
    DrawDimension(&dc, nullptr, points.data(), 12, "", nullptr, 82);
    EXPECT_EQ(calls.drawn.size(), 1u);
}

TEST_F(DimensionHook, TheMinimumOfEveryStoredKind)
{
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
    PreviewDimension(&dc, nullptr, 10316 | 0x10000, points.data(), 2);
    ASSERT_EQ(calls.previewed.size(), 1u);
    EXPECT_EQ(calls.previewed[0], DimensionPreviewKind::LinearMode10327);
}

} // namespace
