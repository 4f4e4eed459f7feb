// Text > Text to Left and Zoom Text in a real drawing window: the Text Art
// inside the box the first two clicks draw moves so that its left edge
// stands at the third click, or grows about the third click so that its far
// corner goes to the fourth.
#include "../support/drawing_window.h"
#include "commands/completion/krd_cmd_save.h"
#include "commands/exec/krd_cmd_exec.h"
#include "entities/text_entity.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using test_support::DrawingWindowTest;

constexpr WORD kTextArt = 10110;
constexpr WORD kTextToLeft = 10459;
constexpr WORD kZoomText = 10462;
constexpr int kTextArtType = 43;

struct WorldBox {
    double x1, y1, x2, y2;
};

class TextArtFitWindow : public DrawingWindowTest {
protected:
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        CKrdCmdSave save(doc);
        std::vector<CPoint3D> at { WorldAt(QPoint(300, 300)) };
        const int first = doc->GetNextEntityID();
        ASSERT_EQ(save.SaveTextCommand(at, 1, "Fit", kTextArt, 0, 0, 1.0f), 1);
        for (int id = first; id < doc->GetNextEntityID(); ++id)
            if (auto* a = dynamic_cast<CTextEntity*>(doc->GetEntity(id));
                a && a->GetTypeCode() == kTextArtType)
                art = a;
        ASSERT_TRUE(art);
        test_support::LetTheLoopRun();
    }
    // The text's box as the commands take it: its path and its characters,
    // in world units.
    WorldBox Box()
    {
        CKrdCmdExec exec(doc);
        std::vector<CPoint3D> buffer;
        CPoint3D lo1, hi1, lo2, hi2;
        exec.GetEntityExtent(view, art->GetChildID(1), buffer, &lo1, &hi1);
        exec.GetEntityExtent(view, art->GetID(), buffer, &lo2, &hi2);
        const CPoint3D device[2] = { CPoint3D(std::min(lo1.x, lo2.x), std::min(lo1.y, lo2.y), 0),
            CPoint3D(std::max(hi1.x, hi2.x), std::max(hi1.y, hi2.y), 0) };
        CPoint3D world[2];
        view->DeviceToWorld(device, world, 2);
        return { std::min(world[0].x, world[1].x), std::min(world[0].y, world[1].y),
            std::max(world[0].x, world[1].x), std::max(world[0].y, world[1].y) };
    }
    QPoint Widget(double x, double y) const { return WidgetAt(CPoint3D(x, y, 0)); }
    double Pixel() const { return 1.0 / view->GetZoomFactor(); }
    CTextEntity* art = nullptr;
};

TEST_F(TextArtFitWindow, TextToLeftPutsTheLeftEdgeAtTheThirdClick)
{
    const WorldBox before = Box();
    ASSERT_LT(before.x1, before.x2);
    const double margin = 40 * Pixel();
    Command(kTextToLeft);
    Click(Widget(before.x1 - margin, before.y1 - margin));
    Click(Widget(before.x2 + margin, before.y2 + margin));
    const QPoint third = Widget(before.x1 - 150 * Pixel(), before.y1 - 80 * Pixel());
    const double to = WorldAt(third).x;
    Click(third);
    test_support::LetTheLoopRun();
    const WorldBox after = Box();
    EXPECT_NEAR(after.x1, to, 2 * Pixel());
    EXPECT_NEAR(after.x2 - after.x1, before.x2 - before.x1, 2 * Pixel());
    // y never changes.
    EXPECT_NEAR(after.y1, before.y1, 1e-6);
    EXPECT_FALSE(art->GetMark() & 1);
}

TEST_F(TextArtFitWindow, ZoomTextDoublesTheTextInBothDirections)
{
    const WorldBox before = Box();
    const double margin = 40 * Pixel();
    Command(kZoomText);
    Click(Widget(before.x1 - margin, before.y1 - margin));
    Click(Widget(before.x2 + margin, before.y2 + margin));
    // About the box's lower left corner, its far corner twice as far in x.
    Click(Widget(before.x1, before.y1));
    const CPoint3D r1 = CommandPoints().at(2);
    Click(Widget(r1.x + 2 * (before.x2 - r1.x), before.y2 + 100 * Pixel()));
    test_support::LetTheLoopRun();
    const WorldBox after = Box();
    const double w = before.x2 - before.x1, h = before.y2 - before.y1;
    EXPECT_NEAR(after.x2 - after.x1, 2 * w, 4 * Pixel());
    EXPECT_NEAR(after.y2 - after.y1, 2 * h, 4 * Pixel());
    EXPECT_NEAR(after.x1, r1.x + 2 * (before.x1 - r1.x), 4 * Pixel());
    EXPECT_TRUE(messages.requests().empty());
}

} // namespace
