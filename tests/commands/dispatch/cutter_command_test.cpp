// Optimize Cutter Path from the command gate: the cutting order of the
// drawing, and a drawing with too little to order that reports nothing.
#include "dispatch_test_support.h"

#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr WORD kOptimizeCutterPath = 10475;

class CutterCommandTest : public DispatchTest {
protected:
    // Returns the id the line will have: the next free id is read before AddEntity uses it, since
    // afterwards it would name the entity to come.
    int Line(CPoint3D a, CPoint3D b)
    {
        std::vector<CPoint3D> points { a, b };
        const int id = doc.GetNextEntityID();
        doc.AddEntity(kLineType, points.data(), 2, "");
        return id;
    }
};

TEST_F(CutterCommandTest, TheCommandOrdersTheDrawing)
{
    const int a = Line({ 0, 0, 0 }, { 10, 0, 0 });
    // Drawn between a and b, so the drawing order is a, far, b. The end of a at x 10 lies 1 from
    // the start of b at x 11, so the cut must leave far for last.
    const int far = Line({ 90, 90, 0 }, { 95, 90, 0 });
    const int b = Line({ 11, 0, 0 }, { 20, 0, 0 });
    Start(kOptimizeCutterPath);
    EXPECT_EQ(doc.RunImmediateCommand(kOptimizeCutterPath, 0), 1);
    std::vector<int> ids;
    for (const CuttingEntry& entry : doc.GetCuttingOrder())
        ids.push_back(entry.id);
    EXPECT_EQ(ids, (std::vector<int> { a, b, far }));
    EXPECT_TRUE(app.failures.empty());
    // Ordering changes no entity, so it must not leave a step for Undo.
    EXPECT_TRUE(doc.GetUndoSteps().empty());
}

TEST_F(CutterCommandTest, ADrawingOfOneEntityGivesZeroAndNoReport)
{
    Line({ 0, 0, 0 }, { 10, 0, 0 });
    doc.SetCommandSucceeded(0);
    Start(kOptimizeCutterPath);
    EXPECT_EQ(doc.RunImmediateCommand(kOptimizeCutterPath, 0), 0);
    EXPECT_TRUE(app.failures.empty());
    EXPECT_TRUE(doc.GetCuttingOrder().empty());
}

} // namespace
