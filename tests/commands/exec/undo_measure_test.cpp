// Undo and Redo over the document's steps, and the measuring commands, run
// the way the document's immediate-command path runs them.
#include "../../support/command_app_context.h"

#include "commands/exec/krd_cmd_exec.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "geometry/type_codes.h"
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr WORD kLineCommand = 10025;
constexpr WORD kMoveCommand = 10170;
constexpr WORD kEraseCommand = 10111;
constexpr WORD kUndo = 57643;
constexpr WORD kRedo = 57644;

// Keeps the texts of the message boxes instead of showing them.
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

// Keeps the results the measuring commands hand to the application's result
// dialogs, and whether the main frame's modal flag was set around them.
class MeasureAppContext : public CommandAppContext {
public:
    void ShowAreaResult(double area) override { Record({ area }); }
    void ShowAngleDistanceResult(double degrees, double distance) override
    {
        Record({ degrees, distance });
    }
    void ShowLineAngleResult(double degrees) override { Record({ degrees }); }

    std::vector<std::vector<double>> results;
    std::vector<BOOL> modal;

private:
    void Record(std::vector<double> values)
    {
        results.push_back(std::move(values));
        modal.push_back(GetFrameContext().SetModalActive(TRUE));
    }
};

// A main frame that keeps its modal flag.
class ModalFrame : public CFrameContext {
public:
    ModalFrame() { SetFrameContext(this); }
    ~ModalFrame() override { SetFrameContext(nullptr); }
    BOOL SetModalActive(BOOL active) override
    {
        const BOOL previous = flag;
        flag = active;
        return previous;
    }
    BOOL flag = FALSE;
};

class ExecUndoTest : public ::testing::Test {
protected:
    // One Line command that made the lines, journalled as the dispatcher
    // journals what a command created.
    std::vector<int> CreateLines(const std::vector<std::vector<CPoint3D>>& lines)
    {
        doc.BeginCommand(kLineCommand, 0, 0);
        const int start = doc.GetNextEntityID();
        std::vector<int> ids;
        for (std::vector<CPoint3D> points : lines) {
            ids.push_back(doc.GetNextEntityID());
            doc.AddEntity(kLineType, points.data(), int(points.size()), "");
        }
        doc.JournalNewEntities(kLineCommand, start);
        doc.CommitUndoStep(kLineCommand);
        return ids;
    }
    // A command on the selection: the entity is selected, saved for undo at
    // the start and given new points.
    void Move(int id, double dx, double dy)
    {
        doc.DeselectAll(1);
        doc.SetEntityFlags(id, 1);
        doc.BeginCommand(kMoveCommand, 0, 0);
        doc.SaveSelectionForUndo(kMoveCommand);
        std::vector<CPoint3D> points(std::size_t(doc.GetEntityPointCount(id)));
        doc.GetEntityPoints(id, 0, int(points.size()), points.data());
        for (CPoint3D& point : points) {
            point.x += dx;
            point.y += dy;
        }
        doc.SetEntityPoints(points.data(), int(points.size()), id, 0, 0);
        doc.CommitUndoStep(kMoveCommand);
        doc.DeselectAll(1);
    }
    void Erase(int id)
    {
        doc.BeginCommand(kEraseCommand, 0, 0);
        doc.SetEntityDeleted(id, 1);
        doc.CommitUndoStep(kEraseCommand);
    }
    int Run(WORD id)
    {
        app.StartCommand(doc, id, 8);
        return doc.RunImmediateCommand(id, 0);
    }
    CPoint3D FirstPoint(int id)
    {
        CPoint3D point;
        doc.GetEntityPoints(id, 0, 1, &point);
        return point;
    }
    // The ids a walk of the drawing shows.
    std::vector<int> Visible()
    {
        std::vector<int> ids;
        doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, 0, nullptr, FALSE);
        while (CEntity* entity = doc.NextWalkEntity())
            ids.push_back(entity->GetID());
        doc.EndEntityWalk(nullptr);
        return ids;
    }

    MeasureAppContext app;
    ModalFrame frame;
    RecordingMessages messages;
    CKrdDoc doc;
};

TEST_F(ExecUndoTest, UndoAndRedoOfACreateKeepTheIds)
{
    const std::vector<int> ids = CreateLines({ { { 0, 0, 0 }, { 10, 0, 0 } },
        { { 0, 5, 0 }, { 10, 5, 0 } }, { { 0, 9, 0 }, { 10, 9, 0 } } });
    ASSERT_EQ(Visible(), ids);

    EXPECT_EQ(Run(kUndo), 1);
    EXPECT_TRUE(Visible().empty());
    for (const int id : ids)
        EXPECT_TRUE(doc.GetEntity(id)->IsErased());
    EXPECT_TRUE(doc.GetUndoSteps().empty());

    EXPECT_EQ(Run(kRedo), 1);
    EXPECT_EQ(Visible(), ids);
    EXPECT_EQ(doc.GetUndoSteps().size(), 1u);
    EXPECT_EQ(FirstPoint(ids[1]).y, 5.0);
}

TEST_F(ExecUndoTest, UndoOfAMoveShowsTheFormerLineUnderItsIdAndPlace)
{
    const std::vector<int> ids = CreateLines({ { { 0, 0, 0 }, { 10, 0, 0 } },
        { { 0, 5, 0 }, { 10, 5, 0 } }, { { 0, 9, 0 }, { 10, 9, 0 } } });
    const int moved = ids[1];
    doc.SetEntityColor(moved, RGB(200, 0, 0));
    Move(moved, 3, 4);
    ASSERT_EQ(FirstPoint(moved).x, 3.0);

    // Alternating runs: the id the user knows keeps its place in the drawing
    // order and names the unmoved line after Undo, the moved one after Redo;
    // exactly one version is on show.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(Run(kUndo), 1);
        EXPECT_EQ(Visible(), ids);
        EXPECT_EQ(FirstPoint(moved).x, 0.0);
        EXPECT_EQ(FirstPoint(moved).y, 5.0);
        EXPECT_EQ(doc.GetEntity(moved)->GetID(), moved);
        EXPECT_EQ(doc.GetEntityColor(moved), RGB(200, 0, 0));

        EXPECT_EQ(Run(kRedo), 1);
        EXPECT_EQ(Visible(), ids);
        EXPECT_EQ(FirstPoint(moved).x, 3.0);
        EXPECT_EQ(FirstPoint(moved).y, 9.0);
        EXPECT_EQ(doc.GetEntity(moved)->GetID(), moved);
    }
    // Undo of the move, then of the creation.
    EXPECT_EQ(Run(kUndo), 1);
    EXPECT_EQ(Run(kUndo), 1);
    EXPECT_TRUE(Visible().empty());
    EXPECT_EQ(Run(kRedo), 1);
    EXPECT_EQ(Run(kRedo), 1);
    EXPECT_EQ(Visible(), ids);
    EXPECT_EQ(FirstPoint(moved).x, 3.0);
}

TEST_F(ExecUndoTest, UndoOfAnEraseShowsTheLineAgainWithItsAttributes)
{
    const std::vector<int> ids
        = CreateLines({ { { 0, 0, 0 }, { 10, 0, 0 } }, { { 0, 5, 0 }, { 10, 5, 0 } } });
    doc.SetEntityLayer(ids[0], 3);
    doc.SetEntityColor(ids[0], RGB(0, 0, 255));
    Erase(ids[0]);
    EXPECT_EQ(Visible(), std::vector<int> { ids[1] });

    EXPECT_EQ(Run(kUndo), 1);
    EXPECT_EQ(Visible(), ids);
    EXPECT_EQ(doc.GetEntityLayer(ids[0]), 3);
    EXPECT_EQ(doc.GetEntityColor(ids[0]), RGB(0, 0, 255));
    EXPECT_EQ(Run(kRedo), 1);
    EXPECT_EQ(Visible(), std::vector<int> { ids[1] });
}

TEST_F(ExecUndoTest, EmptyListsChangeNothing)
{
    const std::vector<int> ids = CreateLines({ { { 0, 0, 0 }, { 10, 0, 0 } } });
    EXPECT_EQ(Run(kRedo), 1);
    EXPECT_EQ(Visible(), ids);
    EXPECT_EQ(Run(kUndo), 1);
    EXPECT_EQ(Run(kUndo), 1);
    EXPECT_TRUE(Visible().empty());
    EXPECT_EQ(doc.GetRedoList().size(), 1u);
    EXPECT_TRUE(app.failures.empty());
}

// The versions a new step ends for good leave the top level's member list,
// and only they: the others keep their order, and the drawing shows what it
// showed. Here a move of every other line of twelve is undone; the moved
// versions, hidden, go when a new line is drawn.
TEST_F(ExecUndoTest, VersionsANewStepEndsLeaveTheMemberListAndTheRestKeepTheirOrder)
{
    std::vector<std::vector<CPoint3D>> lines;
    for (int i = 0; i < 12; ++i)
        lines.push_back({ { 0, double(i), 0 }, { 10, double(i), 0 } });
    const std::vector<int> ids = CreateLines(lines);
    doc.DeselectAll(1);
    for (std::size_t i = 0; i < ids.size(); i += 2)
        doc.SetEntityFlags(ids[i], 1);
    doc.BeginCommand(kMoveCommand, 0, 0);
    doc.SaveSelectionForUndo(kMoveCommand);
    for (std::size_t i = 0; i < ids.size(); i += 2) {
        CPoint3D points[2] = { { 3, double(i), 0 }, { 13, double(i), 0 } };
        doc.SetEntityPoints(points, 2, ids[i], 0, 0);
    }
    doc.CommitUndoStep(kMoveCommand);
    doc.DeselectAll(1);
    EXPECT_EQ(Run(kUndo), 1);
    ASSERT_EQ(doc.GetRedoList().size(), 1u);
    // The moved versions, hidden under the ids of their saved copies (each
    // named by the copy's record and by the change's).
    std::vector<int> hidden;
    for (const CUndoRecord& record : doc.GetRedoList().back())
        hidden.push_back(record.firstId);
    std::sort(hidden.begin(), hidden.end());
    hidden.erase(std::unique(hidden.begin(), hidden.end()), hidden.end());
    ASSERT_EQ(hidden.size(), 6u);
    const std::vector<int> before = doc.GetRootGroup()->GetMemberIDs();

    const int added = CreateLines({ { { 0, 20, 0 }, { 10, 20, 0 } } })[0];
    std::vector<int> expected;
    for (const int id : before)
        if (std::find(hidden.begin(), hidden.end(), id) == hidden.end())
            expected.push_back(id);
    expected.push_back(added);
    EXPECT_EQ(doc.GetRootGroup()->GetMemberIDs(), expected);
    for (const int id : hidden)
        EXPECT_EQ(doc.GetEntity(id), nullptr) << id;
    std::vector<int> shown = ids;
    shown.push_back(added);
    EXPECT_EQ(Visible(), shown);
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(FirstPoint(ids[i]).x, 0.0) << i;
}

// A new step after an Undo empties the redo list: Redo cannot put back an
// undone creation over the drawing that came after it, and the undone line,
// which nothing can bring back any more, is deleted for good.
TEST_F(ExecUndoTest, ANewStepEmptiesTheRedoList)
{
    const int first = CreateLines({ { { 0, 0, 0 }, { 10, 0, 0 } } })[0];
    EXPECT_EQ(Run(kUndo), 1);
    ASSERT_EQ(doc.GetRedoList().size(), 1u);
    const int second = CreateLines({ { { 0, 5, 0 }, { 10, 5, 0 } } })[0];
    EXPECT_TRUE(doc.GetRedoList().empty());
    EXPECT_EQ(doc.GetEntity(first), nullptr);

    EXPECT_EQ(Run(kRedo), 1);
    EXPECT_EQ(Visible(), std::vector<int> { second });
    EXPECT_EQ(Run(kUndo), 1);
    EXPECT_TRUE(Visible().empty());
}

// After an Undo of a move and a new command, the moved version (hidden) goes;
// the line the user sees stays under its id.
TEST_F(ExecUndoTest, ANewStepAfterUndoOfAMoveKeepsTheLineOnShow)
{
    const int line = CreateLines({ { { 0, 0, 0 }, { 10, 0, 0 } } })[0];
    Move(line, 3, 4);
    const int copyId = doc.GetUndoSteps().back().back().firstId;
    EXPECT_EQ(Run(kUndo), 1);
    CreateLines({ { { 0, 5, 0 }, { 10, 5, 0 } } });
    EXPECT_EQ(doc.GetEntity(copyId), nullptr);
    ASSERT_NE(doc.GetEntity(line), nullptr);
    EXPECT_FALSE(doc.GetEntity(line)->IsErased());
    EXPECT_EQ(FirstPoint(line).x, 0.0);
    // Undo of the new line, then of the creation of the first.
    EXPECT_EQ(Run(kUndo), 1);
    EXPECT_EQ(Run(kUndo), 1);
    EXPECT_TRUE(Visible().empty());
}

// An erasure done again after its Undo erases what Redo would have erased:
// the new step keeps those lines for its own Undo, while the creation the
// Redo list also held goes for good.
TEST_F(ExecUndoTest, AnEraseDoneAgainAfterItsUndoKeepsItsLinesAndEndsTheUndoneCreation)
{
    const std::vector<int> lines = CreateLines({ { { 0, 0, 0 }, { 10, 0, 0 } }, { { 0, 5, 0 }, { 10, 5, 0 } } });
    const int created = CreateLines({ { { 0, 9, 0 }, { 10, 9, 0 } } })[0];
    Erase(lines[0]);
    EXPECT_EQ(Run(kUndo), 1);
    EXPECT_EQ(Run(kUndo), 1);
    ASSERT_EQ(doc.GetRedoList().size(), 2u);
    EXPECT_EQ(Visible(), lines);

    Erase(lines[0]);
    EXPECT_EQ(doc.GetEntity(created), nullptr);
    ASSERT_NE(doc.GetEntity(lines[0]), nullptr);
    EXPECT_EQ(Visible(), std::vector<int> { lines[1] });
    EXPECT_EQ(Run(kUndo), 1);
    EXPECT_EQ(Visible(), lines);
    EXPECT_EQ(FirstPoint(lines[0]).y, 0.0);
}

TEST_F(ExecUndoTest, ARecordWhoseEntityWentIsPassedOver)
{
    const std::vector<int> ids
        = CreateLines({ { { 0, 0, 0 }, { 10, 0, 0 } }, { { 0, 5, 0 }, { 10, 5, 0 } } });
    Move(ids[0], 1, 0);
    // The saved copy is gone (as when an older step left the history).
    const int copyId = doc.GetUndoSteps().back().back().firstId;
    doc.GetEntity(copyId)->Delete();
    EXPECT_EQ(Run(kUndo), 1);
    EXPECT_EQ(FirstPoint(ids[0]).x, 1.0);
    EXPECT_EQ(doc.GetRedoList().size(), 1u);
    EXPECT_EQ(Run(kUndo), 1);
    EXPECT_TRUE(Visible().empty());
}

// Measuring.

class ExecMeasureTest : public ExecUndoTest {
protected:
    void SetUp() override { doc.SetDrawingUnit(1.0); }
};

TEST_F(ExecMeasureTest, AreaOfASquareAndOfOtherPolygons)
{
    const struct {
        const char* name;
        std::vector<CPoint3D> points;
        double area;
    } cases[] = {
        { "open square", { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 } }, 100.0 },
        { "clockwise square", { { 0, 0, 0 }, { 0, 10, 0 }, { 10, 10, 0 }, { 10, 0, 0 } }, 100.0 },
        { "closed L",
            { { 0, 0, 0 }, { 4, 0, 0 }, { 4, 1, 0 }, { 1, 1, 0 }, { 1, 3, 0 }, { 0, 3, 0 },
                { 0, 0, 0 } },
            6.0 },
        { "collinear", { { 0, 0, 0 }, { 1, 1, 0 }, { 2, 2, 0 } }, 0.0 },
        { "no point", {}, 0.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.results.clear();
        app.modal.clear();
        std::vector<CPoint3D> points = c.points;
        CKrdCmdExec exec(&doc);
        EXPECT_EQ(exec.MeasureArea(points, int(points.size())), 1);
        ASSERT_EQ(app.results.size(), 1u);
        EXPECT_NEAR(app.results[0].at(0), c.area, 1e-9);
        // Shown modally, and the flag put back after.
        EXPECT_EQ(app.modal, std::vector<BOOL> { TRUE });
        EXPECT_FALSE(frame.flag);
    }
    // The area is given in square drawing units.
    doc.SetDrawingUnit(2.0);
    app.results.clear();
    std::vector<CPoint3D> square { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 } };
    EXPECT_EQ(CKrdCmdExec(&doc).MeasureArea(square, 4), 1);
    EXPECT_NEAR(app.results.at(0).at(0), 25.0, 1e-9);
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(ExecMeasureTest, AngleDistanceOfAQuarterTurn)
{
    CPoint3D points[] = { { 0, 0, 0 }, { 0, 10, 0 } };
    CKrdCmdExec exec(&doc);
    EXPECT_EQ(exec.MeasureAngleDistance(points, 1), 0);
    EXPECT_TRUE(app.results.empty());
    doc.SetDrawingUnit(2.0);
    EXPECT_EQ(exec.MeasureAngleDistance(points, 2), 1);
    EXPECT_NEAR(doc.GetMeasuredAngle(), 1.5707963267949, 1e-12);
    EXPECT_DOUBLE_EQ(doc.GetMeasuredDistance(), 10.0);
    // The dialog is given degrees and drawing units.
    ASSERT_EQ(app.results.size(), 1u);
    EXPECT_NEAR(app.results[0].at(0), 90.0, 1e-9);
    EXPECT_DOUBLE_EQ(app.results[0].at(1), 5.0);

    // Automation switches the results off and reads the document.
    doc.SetShowMeasureResults(0);
    CPoint3D diagonal[] = { { 1, 1, 0 }, { -2, -3, 0 } };
    EXPECT_EQ(exec.MeasureAngleDistance(diagonal, 2), 1);
    EXPECT_EQ(app.results.size(), 1u);
    EXPECT_DOUBLE_EQ(doc.GetMeasuredDistance(), 5.0);
    EXPECT_NEAR(doc.GetMeasuredAngle(), std::atan2(-4.0, -3.0) + 2 * 3.1415926535898, 1e-9);
}

TEST_F(ExecMeasureTest, LineAngleOfParallelCrossingAndMissedLines)
{
    CreateLines({ { { 0, 0, 0 }, { 40, 0, 0 } }, { { 0, 5, 0 }, { 10, 5, 0 } },
        { { 2, -5, 0 }, { 2, 20, 0 } }, { { 20, 10, 0 }, { 30, 20, 0 } } });
    doc.SetShowMeasureResults(0);
    const struct {
        const char* name;
        CPoint3D a;
        CPoint3D b;
        double degrees;
    } cases[] = {
        { "parallel", { 5, 0.5, 0 }, { 5, 5.5, 0 }, 0.0 },
        { "perpendicular", { 6, 0.5, 0 }, { 2.5, 12, 0 }, 90.0 },
        { "at 45 degrees", { 25, 15.5, 0 }, { 35, 0.5, 0 }, 45.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPoint3D points[] = { c.a, c.b };
        EXPECT_EQ(CKrdCmdExec(&doc).MeasureLineAngle(points, 2), 1);
        EXPECT_NEAR(doc.GetMeasuredAngle(), c.degrees, 1e-9);
    }
    EXPECT_TRUE(app.results.empty());
    // With the results on, the angle goes to its dialog; a failed pick
    // shows none.
    doc.SetShowMeasureResults(1);
    CPoint3D crossing[] = { { 25, 15.5, 0 }, { 35, 0.5, 0 } };
    EXPECT_EQ(CKrdCmdExec(&doc).MeasureLineAngle(crossing, 2), 1);
    ASSERT_EQ(app.results.size(), 1u);
    EXPECT_NEAR(app.results[0].at(0), 45.0, 1e-9);
    app.SetCommandErrorId(0);
    CPoint3D beside[] = { { 5, 0.5, 0 }, { 50, 50, 0 } };
    EXPECT_EQ(CKrdCmdExec(&doc).MeasureLineAngle(beside, 2), 0);
    EXPECT_EQ(app.GetCommandErrorId(), 64368);
    EXPECT_EQ(app.results.size(), 1u);
}

TEST_F(ExecMeasureTest, TheDispatcherRunsTheMeasuringCommands)
{
    app.StartCommand(doc, 10425, 8);
    for (const CPoint3D& point :
        { CPoint3D(0, 0, 0), CPoint3D(10, 0, 0), CPoint3D(10, 10, 0), CPoint3D(0, 10, 0) })
        doc.AddCommandPoint(point);
    EXPECT_EQ(doc.RunImmediateCommand(10425, 0), 1);
    ASSERT_EQ(app.results.size(), 1u);
    EXPECT_NEAR(app.results[0].at(0), 100.0, 1e-9);
    EXPECT_TRUE(app.failures.empty());
}

} // namespace
