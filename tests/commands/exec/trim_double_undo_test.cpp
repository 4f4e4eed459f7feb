// Trim Double Lines run as the dispatcher runs it: one undo step, and
// "Command failed!" shown once when the area does not hold exactly four
// line segments.
#include "../../support/command_app_context.h"

#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr WORD kTrimDouble = 10016;
constexpr WORD kUndo = 57643;
constexpr WORD kRedo = 57644;

// Takes over the message handler for its own lifetime and puts the earlier one back in the
// destructor. ShowMessage keeps only the text and answers IDOK at once, so a test can count the
// boxes and none waits for a click.
class RecordingMessages : public MessageHandler {
public:
    RecordingMessages() { previous = SetMessageHandler(this); }
    ~RecordingMessages() override { SetMessageHandler(previous); }
    int ShowMessage(const CString& text, const CString&, UINT) override
    {
        texts.emplace_back(text.GetString());
        return IDOK;
    }
    void Beep(UINT) override { }
    std::vector<std::string> texts;
    MessageHandler* previous = nullptr;
};

class TrimDoubleCommand : public ::testing::Test {
protected:
    void Add(std::vector<CPoint3D> points)
    {
        doc.AddEntity(kLineType, points.data(), int(points.size()), "");
    }
    // Points go in between the start and the execution, in click order. Undo and redo pass an
    // empty list.
    void Run(WORD command, const std::vector<CPoint3D>& points)
    {
        app.StartCommand(doc, command, 8);
        for (const CPoint3D& point : points)
            doc.AddCommandPoint(point);
        doc.ExecuteCommand(command, 0x2000);
    }
    using Shown = std::pair<int, std::vector<std::pair<double, double>>>;
    // Takes a snapshot of the drawing: the id and x, y points of each entity, in walk order. Two
    // snapshots are equal only if ids, order and exact coordinates agree, so an undo that rebuilt
    // a line under a new id would fail the comparison. z is left out.
    std::vector<Shown> Drawing()
    {
        std::vector<Shown> shown;
        doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, 0, nullptr, FALSE);
        while (CEntity* entity = doc.NextWalkEntity()) {
            const int id = entity->GetID();
            // Sized to the point count first, because GetEntityPoints writes straight into this
            // buffer.
            std::vector<CPoint3D> points(std::size_t(doc.GetEntityPointCount(id)));
            doc.GetEntityPoints(id, 0, int(points.size()), points.data());
            Shown s { id, {} };
            for (const CPoint3D& p : points)
                s.second.emplace_back(p.x, p.y);
            shown.push_back(s);
        }
        doc.EndEntityWalk(nullptr);
        return shown;
    }
    // Two horizontals at y = 0 and 2 cross two verticals at x = 0 and 2. The area from (-1, -1) to
    // (3, 3) used by the tests holds all four crossings but no line end, as those lie at -10 and
    // 10.
    void AddCross()
    {
        Add({ { -10, 0, 0 }, { 10, 0, 0 } });
        Add({ { -10, 2, 0 }, { 10, 2, 0 } });
        Add({ { 0, -10, 0 }, { 0, 10, 0 } });
        Add({ { 2, -10, 0 }, { 2, 10, 0 } });
    }

    // Members are destroyed in reverse order, so the document goes first, while the message
    // handler, frame and app context still exist.
    CommandAppContext app;
    CFrameContext frame;
    RecordingMessages messages;
    CKrdDoc doc;
};

TEST_F(TrimDoubleCommand, TheAreaCollectsTwoPointsAndUndoBringsTheCrossBack)
{
    AddCross();
    const auto before = Drawing();
    Run(kTrimDouble, { { -1, -1, 0 }, { 3, 3, 0 } });
    const auto after = Drawing();
    // Four lines, each left as two pieces, make 8.
    ASSERT_EQ(after.size(), 8u);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_TRUE(app.failures.empty());
    Run(kUndo, {});
    EXPECT_EQ(Drawing(), before);
    Run(kRedo, {});
    EXPECT_EQ(Drawing(), after);
    Run(kUndo, {});
    EXPECT_EQ(Drawing(), before);
}

TEST_F(TrimDoubleCommand, ThreeOrFiveSegmentsFailOnceWithNoChange)
{
    // -1 gives three lines, 1 gives five.
    for (const int extra : { -1, 1 }) {
        SCOPED_TRACE(extra);
        messages.texts.clear();
        app.failures.clear();
        Add({ { -10, 0, 0 }, { 10, 0, 0 } });
        Add({ { -10, 2, 0 }, { 10, 2, 0 } });
        Add({ { 0, -10, 0 }, { 0, 10, 0 } });
        if (extra > 0) {
            Add({ { 2, -10, 0 }, { 2, 10, 0 } });
            Add({ { 1, -10, 0 }, { 1, 10, 0 } });
        }
        const auto before = Drawing();
        Run(kTrimDouble, { { -1, -1, 0 }, { 3, 3, 0 } });
        EXPECT_EQ(Drawing(), before);
        EXPECT_EQ(messages.texts, std::vector<std::string> { "Command failed!" });
        EXPECT_TRUE(app.failures.empty());
        // Both rounds share one document. Without this the second round would start with the first
        // round's three lines and test eight segments instead of five.
        for (const auto& [id, points] : before)
            doc.GetEntity(id)->Erase(0);
    }
}

TEST_F(TrimDoubleCommand, TheLinesModePicksTheFourLines)
{
    app.SetTrimAreaOnly(0);
    AddCross();
    // A fifth line through the area is not picked.
    Add({ { 1, -10, 0 }, { 1, 10, 0 } });
    // The first two points are the area's corners; the other four pick one line each, outside the
    // area: y = 0, y = 2, x = 0, x = 2.
    Run(kTrimDouble,
        { { -1, -1, 0 }, { 3, 3, 0 }, { -5, 0, 0 }, { -5, 2, 0 }, { 0, -5, 0 }, { 2, -5, 0 } });
    EXPECT_TRUE(messages.texts.empty());
    // Eight pieces plus the untouched fifth line.
    EXPECT_EQ(Drawing().size(), 9u);
}

// A line on another layer than the current one, while editing on all
// layers is off: "Command failed!" once.
TEST_F(TrimDoubleCommand, ALineOnAnotherLayerFailsOnceWithNoChange)
{
    AddCross();
    // The newest id belongs to the line added last, the vertical at x = 2.
    const int other = doc.GetNextEntityID() - 1;
    doc.SetEntityLayer(other, 5);
    doc.SetLayerFlags(5, 1 | 2 | 4);
    doc.SetMultipleLayer(FALSE);
    const auto before = Drawing();
    Run(kTrimDouble, { { -1, -1, 0 }, { 3, 3, 0 } });
    EXPECT_EQ(Drawing(), before);
    EXPECT_EQ(messages.texts, std::vector<std::string> { "Command failed!" });
    EXPECT_TRUE(app.failures.empty());
}

// The lines mode does not pick a line on a locked layer: the line next to
// it, picked twice, is not trimmed twice over.
TEST_F(TrimDoubleCommand, ALinePickedTwiceRefusesWithNoChange)
{
    app.SetTrimAreaOnly(0);
    AddCross();
    const int locked = doc.GetNextEntityID() - 1;
    doc.SetEntityLayer(locked, 5);
    doc.SetLayerFlags(5, 1 | 2);
    doc.SetMultipleLayer(TRUE);
    const auto before = Drawing();
    // The last pick, (2, -5), lies on the locked line, which leaves x = 0, already picked by (0,
    // -5). Unlike the failures in area mode, this refusal shows no message.
    Run(kTrimDouble,
        { { -1, -1, 0 }, { 3, 3, 0 }, { -5, 0, 0 }, { -5, 2, 0 }, { 0, -5, 0 }, { 2, -5, 0 } });
    EXPECT_EQ(Drawing(), before);
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(TrimDoubleCommand, SelectedObjectsOnlyLeavesUnselectedLinesOut)
{
    AddCross();
    // Marks the four lines of the cross before the fifth is added, so that one stays unselected.
    // Counting it would give five segments in the area and the command would fail.
    for (int id = 1; id < doc.GetNextEntityID(); ++id)
        doc.SetEntityFlags(id, 1);
    doc.RebuildSelection();
    Add({ { 1, -10, 0 }, { 1, 10, 0 } });
    app.SetSelectOnly(1);
    Run(kTrimDouble, { { -1, -1, 0 }, { 3, 3, 0 } });
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(Drawing().size(), 9u);
}

} // namespace
