// A drawing made the way a person makes it: each command reaches the
// document as the main frame routes a menu item or key to it, points arrive
// as the view appends its clicks, Enter ends the command, and the drawing
// goes through its native file and back.
#include "app/krd_app.h"
#include "dispatch_fakes.h"

#include "document/krd_doc.h"
#include "entities/entity.h"
#include "platform/cmd_target.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace map_fakes;

constexpr WORD kIdle = 10000;
constexpr WORD kLine = 10025;
constexpr UINT kEnter = 10073;
constexpr UINT kZoomIn = 10054;
constexpr WORD kRoundBox = 11146;
constexpr BYTE kLineType = 1;

class DrawingFlow : public ::testing::Test {
protected:
    // The members exist by the time this body runs, so the application and the view are registered
    // only once they are built. The frame registers itself in its own constructor.
    DrawingFlow()
    {
        SetAppContext(&app);
        doc.AddView(&view);
    }
    // Runs before the members are destroyed, so the context pointer is cleared while the
    // application it names is still there.
    ~DrawingFlow() override { SetAppContext(nullptr); }

    // What the main frame does with a menu item or key once it reaches the
    // active document.
    void Route(UINT id) { ASSERT_TRUE(doc.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)) << id; }
    void Click(double x, double y) { doc.AddCommandPoint(CPoint3D(x, y, 0)); }

    // Walks the ids from 1 up to, but not including, the next free one. Both gaps and entities
    // marked erased are left out, so the result holds what is still in the drawing, in ascending
    // id order.
    std::vector<int> EntityIds(CKrdDoc& document)
    {
        std::vector<int> ids;
        for (int id = 1; id < document.GetNextEntityID(); ++id) {
            if (CEntity* entity = document.GetEntity(id); entity && !entity->IsErased())
                ids.push_back(id);
        }
        return ids;
    }

    QuietMessages quiet;
    CKrdApp app;
    RecordingFrame frame;
    CKrdDoc doc;
    BandView view;
};

TEST_F(DrawingFlow, LineWithTwoPointsAndEnter)
{
    Route(kLine);
    ASSERT_EQ(doc.GetCurrentCommand(), kLine);
    Click(0, 0);
    Click(100, 0);
    Route(kEnter);

    const std::vector<int> ids = EntityIds(doc);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(doc.GetEntityType(ids[0]), kLineType);
    // Checked with ASSERT because back() on an empty list is undefined.
    ASSERT_FALSE(doc.GetUndoSteps().empty());
    const CUndoStep& step = doc.GetUndoSteps().back();
    ASSERT_EQ(step.size(), 1u);
    EXPECT_EQ(step[0].firstId, ids[0]);
    EXPECT_EQ(step[0].action, 2);
    EXPECT_EQ(step[0].commandId, kLine);
    // Enter never keeps the Line running.
    EXPECT_EQ(doc.GetCurrentCommand(), kIdle);
    // The idle document still holds one record, with id 0 and no points, so the depth is 1 and not
    // 0.
    EXPECT_EQ(doc.GetCommandDepth(), 1);
    EXPECT_EQ(doc.GetTopCommandId(0), 0);
    EXPECT_EQ(doc.GetCommandPointCount(0), 0);
}

TEST_F(DrawingFlow, ZoomOverARunningLineResumesIt)
{
    Route(kLine);
    Click(0, 0);
    Route(kZoomIn);
    EXPECT_EQ(doc.GetCurrentCommand(), kLine);
    // The point must survive the zoom both in the command's record and in the input points. If it
    // were lost, the click below would be the only point and Enter would have too few for a line.
    EXPECT_EQ(doc.GetCommandPointCount(0), 1);
    EXPECT_EQ(doc.GetInputPointCount(), 1);
    Click(100, 0);
    Route(kEnter);
    EXPECT_EQ(EntityIds(doc).size(), 1u);
}

TEST_F(DrawingFlow, RoundBoxWithOnePointMakesNothing)
{
    const int nextId = doc.GetNextEntityID();
    Route(kRoundBox);
    Click(0, 0);
    Route(kEnter);
    // The next free id shows that no entity was made at all; the list of ids alone would also be
    // empty if one had been made and erased.
    EXPECT_EQ(doc.GetNextEntityID(), nextId);
    EXPECT_TRUE(EntityIds(doc).empty());
    EXPECT_EQ(doc.GetCurrentCommand(), kIdle);
}

TEST_F(DrawingFlow, TheDrawingComesBackFromItsFile)
{
    Route(kLine);
    Click(0, 0);
    Click(100, 0);
    Route(kEnter);
    Route(kLine);
    Click(0, 50);
    Click(100, 50);
    // A third point goes on with the same entity: the five clicks of both commands give two
    // entities, not three.
    Click(100, 80);
    Route(kEnter);

    QTemporaryDir dir;
    const std::string path = (dir.path() + "/flow.tsy").toStdString();
    ASSERT_TRUE(doc.SaveDrawingFile(path.c_str()));
    // A second document, so that what is compared can only have come from the file.
    CKrdDoc reopened;
    ASSERT_TRUE(reopened.LoadDrawingFile(path.c_str()));

    const std::vector<int> before = EntityIds(doc);
    const std::vector<int> after = EntityIds(reopened);
    ASSERT_EQ(before.size(), 2u);
    ASSERT_EQ(after.size(), before.size());
    // Entities are paired by their place in the lists, so the test does not ask that the ids
    // themselves survive the file.
    for (std::size_t n = 0; n < before.size(); ++n) {
        EXPECT_EQ(reopened.GetEntityType(after[n]), doc.GetEntityType(before[n]));
        // GetAllEntityPoints is not told the size of the buffer. Eight places are enough for the
        // longest line here, which has three points.
        std::vector<CPoint3D> original(8), read(8);
        int originalCount = 0, readCount = 0;
        doc.GetAllEntityPoints(before[n], original.data(), &originalCount);
        reopened.GetAllEntityPoints(after[n], read.data(), &readCount);
        // Stops the test on unequal counts, so the loop below reads the same number of points from
        // both.
        ASSERT_EQ(readCount, originalCount);
        for (int p = 0; p < readCount; ++p) {
            EXPECT_EQ(read[p].x, original[p].x);
            EXPECT_EQ(read[p].y, original[p].y);
        }
    }
}

} // namespace
