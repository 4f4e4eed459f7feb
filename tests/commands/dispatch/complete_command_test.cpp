// The completion of interactive commands: the shapes the document makes
// itself, refusals that leave the drawing and its counters as they were, and
// the failures that are reported.
#include "dispatch_test_support.h"

#include "commands/completion/krd_cmd_save.h"
#include "commands/dispatch/complete_command.h"
#include "commands/dispatch/completion_rows.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class CompleteCommandTest : public DispatchTest {
protected:
    std::vector<CPoint3D> PointsOf(int id)
    {
        CEntity* entity = doc.GetEntity(id);
        std::vector<CPoint3D> points(std::size_t(entity ? entity->GetPointCount() : 0));
        if (entity && !points.empty())
            entity->GetPoints(points.data(), int(points.size()), 0);
        return points;
    }
};

void ExpectXY(const CPoint3D& actual, double x, double y, int index)
{
    EXPECT_NEAR(actual.x, x, 1e-9) << "point " << index;
    EXPECT_NEAR(actual.y, y, 1e-9) << "point " << index;
}

TEST_F(CompleteCommandTest, RoundBoxMakesItsOutlineAndRoundingPoint)
{
    Start(11146, { CPoint3D(0, 0, 0), CPoint3D(100, 50, 0) });
    const int id = doc.GetNextEntityID();
    doc.ExecuteCommand(11146, 3);

    ASSERT_EQ(EntityCount(), 1);
    EXPECT_EQ(doc.GetEntity(id)->GetTypeCode(), kRoundBoxType);
    const std::vector<CPoint3D> p = PointsOf(id);
    ASSERT_EQ(p.size(), 6u);
    const double expected[6][2]
        = { { 100, 0 }, { 100, 50 }, { 0, 50 }, { 0, 0 }, { 100, 0 }, { 90, 5 } };
    for (int i = 0; i < 6; ++i)
        ExpectXY(p[std::size_t(i)], expected[i][0], expected[i][1], i);
    EXPECT_TRUE(app.failures.empty());
}

TEST_F(CompleteCommandTest, ClockMakesItsDialAndHandsInTheSquareOfItsLargerSide)
{
    // A box 40 wide and 100 high, drawn from the bottom right: the square of
    // side 100 hangs from the top-left corner (60, 100).
    Start(11195, { CPoint3D(100, 0, 0), CPoint3D(60, 100, 0) });
    const int id = doc.GetNextEntityID();
    doc.ExecuteCommand(11195, 3);

    ASSERT_EQ(EntityCount(), 1);
    EXPECT_EQ(doc.GetEntity(id)->GetTypeCode(), kClockType);
    const std::vector<CPoint3D> p = PointsOf(id);
    ASSERT_EQ(p.size(), 13u);
    const double cx = 110, cy = 50, r = 50;
    // The short hand: half the radius at 120 degrees.
    const double sx = r / 2 * std::cos(2 * std::acos(-1.0) / 3);
    const double sy = r / 2 * std::sin(std::acos(-1.0) / 3);
    const double expected[13][2] = { { cx, cy }, { cx + r, cy }, { cx, cy + r }, { cx + r, cy },
        { cx, cy - r / 8 }, { cx - r / 8, cy }, { cx, cy + r / 8 }, { cx + r, cy },
        { cx + sx, cy + sy }, { cx + sy / 4, cy - sx / 4 }, { cx - sx / 4, cy - sy / 4 },
        { cx - sy / 4, cy + sx / 4 }, { cx + sx, cy + sy } };
    for (int i = 0; i < 13; ++i)
        ExpectXY(p[std::size_t(i)], expected[i][0], expected[i][1], i);
}

TEST_F(CompleteCommandTest, LightningBoltIsALineOfItsOutline)
{
    Start(10730, { CPoint3D(0, 100, 0), CPoint3D(60, 0, 0) });
    const int id = doc.GetNextEntityID();
    doc.ExecuteCommand(10730, 3);

    ASSERT_EQ(EntityCount(), 1);
    EXPECT_EQ(doc.GetEntity(id)->GetTypeCode(), kLineType);
    const std::vector<CPoint3D> p = PointsOf(id);
    ASSERT_EQ(p.size(), 12u);
    // The outline closes on its first point, the box's bottom-right corner.
    ExpectXY(p.front(), 60, 0, 0);
    ExpectXY(p.back(), 60, 0, 11);
}

// A refusal leaves the drawing, the id counter and the modified flag as they
// were, and is reported with "Command failed!".
TEST_F(CompleteCommandTest, RoundBoxWithOnePointRefusesAndChangesNothing)
{
    Start(11146, { CPoint3D(0, 0, 0) });
    const int next = doc.GetNextEntityID();
    EXPECT_EQ(doc.CompleteCommand(11146), 0);

    EXPECT_EQ(doc.GetNextEntityID(), next);
    EXPECT_EQ(EntityCount(), 0);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(app.failures, std::vector<int> { 0 });
    EXPECT_TRUE(doc.GetUndoSteps().empty());
}

// A command whose completion has nothing to make has not done its work: it
// fails like any refusal instead of passing for a change of the drawing.
TEST_F(CompleteCommandTest, ACommandWithoutACreatorFailsAndLeavesTheDrawingUnmodified)
{
    for (const WORD id : { WORD(10999), WORD(11500) }) {
        SCOPED_TRACE(id);
        app.failures.clear();
        Start(id, { CPoint3D(0, 0, 0) });
        EXPECT_EQ(doc.CompleteCommand(id), 0);
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(app.failures.size(), 1u);
    }
}

// A creator that fails after it made entities must not get their ids handed
// out again; one that made nothing leaves the counters as they were. Either
// way the failure is reported and the completion returns 0.
TEST_F(CompleteCommandTest, AFailureRollsTheCountersBackOnlyWhenNothingWasMade)
{
    struct Case {
        const char* name;
        bool makesLine;
        int takenIds; // ids the creator moves on without entering entities
        int result;
        bool keepsIds;
    };
    const Case cases[] = {
        { "refused", false, 0, 0, false },
        { "ids taken, nothing made", false, 3, 0, false },
        { "failed after a line", true, 0, 0, true },
        { "failure value after a line", true, 0, 2, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.failures.clear();
        doc.SetModifiedFlag(FALSE);
        Start(10025, { CPoint3D(0, 0, 0), CPoint3D(10, 10, 0) });
        const int next = doc.GetNextEntityID();
        const int total = doc.GetTotalPoints();
        const int result = CompleteWithCreator(doc, 10025, [&](std::vector<CPoint3D>& p, int& n) {
            if (c.makesLine)
                doc.AddEntity(kLineType, p.data(), n, "");
            doc.SetNextEntityID(doc.GetNextEntityID() + c.takenIds);
            doc.SetEntityCount(doc.GetTotalPoints() + 10 * c.takenIds);
            return c.result;
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(app.failures.size(), 1u);
        if (c.keepsIds) {
            EXPECT_EQ(doc.GetNextEntityID(), next + 1);
            // The drawing did change.
            EXPECT_TRUE(doc.IsModified());
        } else {
            EXPECT_EQ(doc.GetNextEntityID(), next);
            EXPECT_EQ(doc.GetTotalPoints(), total);
            EXPECT_FALSE(doc.IsModified());
        }
    }
}

// A solid is made while its command runs; a completion that fails for want
// of points leaves it and its id alone.
TEST_F(CompleteCommandTest, AFailedSolidKeepsTheSolidMadeWhileItsCommandRan)
{
    Start(10673, { CPoint3D(0, 0, 0) });
    CPoint3D corners[] = { CPoint3D(0, 0, 0), CPoint3D(10, 10, 0) };
    const int solid = doc.GetNextEntityID();
    doc.AddEntity(kLineType, corners, 2, "");
    doc.SetCommandStartId(solid);
    doc.ExecuteCommand(10673, 3);

    ASSERT_EQ(app.failures.size(), 1u);
    EXPECT_EQ(doc.GetNextEntityID(), solid + 1);
    doc.AddEntity(kLineType, corners, 2, "");
    EXPECT_EQ(EntityCount(), 2);
    EXPECT_NE(doc.GetEntity(solid + 1), nullptr);
}

// Insert Clip Art without a clip chosen in the organizer (no file to place)
// makes nothing.
TEST_F(CompleteCommandTest, InsertClipArtWithoutAChosenClipMakesNothing)
{
    Start(10856, { CPoint3D(0, 0, 0), CPoint3D(10, 10, 0) });
    const int next = doc.GetNextEntityID();
    EXPECT_EQ(doc.CompleteCommand(10856), 0);
    EXPECT_EQ(doc.GetNextEntityID(), next);
}

// Acquire, Load Bitmap and Insert picture without a picture or a file to
// place (and no view to place it in) make nothing.
TEST_F(CompleteCommandTest, PictureRowsWithoutAPictureMakeNothing)
{
    for (const WORD id : { 10511, 10209, 10855 }) {
        SCOPED_TRACE(id);
        Start(id, { CPoint3D(0, 0, 0), CPoint3D(10, 10, 0) });
        const int next = doc.GetNextEntityID();
        EXPECT_EQ(doc.CompleteCommand(id), 0);
        EXPECT_EQ(doc.GetNextEntityID(), next);
    }
}

// Hatch makes a hatch entity of its points in the current pattern; Hatch
// Line one of the line under its point, and nothing where none is.
TEST_F(CompleteCommandTest, HatchRowsMakeHatchEntities)
{
    app.patternNumber = 5;
    app.patternAngle = 90;
    Start(10045, { CPoint3D(0, 0, 0), CPoint3D(10, 0, 0), CPoint3D(10, 10, 0) });
    const int hatch = doc.GetNextEntityID();
    EXPECT_EQ(doc.CompleteCommand(10045), 1);
    ASSERT_NE(doc.GetEntity(hatch), nullptr);
    EXPECT_EQ(doc.GetEntity(hatch)->GetTypeCode(), kHatchType);
    const std::vector<CPoint3D> p = PointsOf(hatch);
    ASSERT_EQ(p.size(), 5u);
    ExpectXY(p[3], 0, 0, 3);
    ExpectXY(p[4], 0, 1, 4);
    CString name;
    doc.GetEntityText(name, hatch);
    EXPECT_EQ(std::string(name), "WIN_CROSS");

    CPoint3D square[] = { CPoint3D(20, 0, 0), CPoint3D(40, 0, 0), CPoint3D(40, 20, 0),
        CPoint3D(20, 20, 0), CPoint3D(20, 0, 0) };
    const int line = doc.GetNextEntityID();
    doc.AddEntity(kLineType, square, 5, "");
    Start(10046, { CPoint3D(30, 0, 0) });
    EXPECT_EQ(doc.CompleteCommand(10046), 1);
    ASSERT_NE(doc.GetEntity(line + 1), nullptr);
    EXPECT_EQ(doc.GetEntity(line + 1)->GetTypeCode(), kHatchType);
    EXPECT_EQ(PointsOf(line + 1).size(), 6u);

    app.failures.clear();
    Start(10046, { CPoint3D(300, 300, 0) });
    const int next = doc.GetNextEntityID();
    EXPECT_EQ(doc.CompleteCommand(10046), 0);
    EXPECT_EQ(doc.GetNextEntityID(), next);
}

// Hatch Fill hatches the area around its point; outside every loop it fails
// with its reason and makes nothing.
TEST_F(CompleteCommandTest, HatchFillRowHatchesTheAreaAroundItsPoint)
{
    CPoint3D square[] = { CPoint3D(0, 0, 0), CPoint3D(40, 0, 0), CPoint3D(40, 20, 0),
        CPoint3D(0, 20, 0), CPoint3D(0, 0, 0) };
    doc.AddEntity(kLineType, square, 5, "");
    Start(10047, { CPoint3D(10, 10, 0) });
    const int hatch = doc.GetNextEntityID();
    EXPECT_EQ(doc.CompleteCommand(10047), 1);
    ASSERT_NE(doc.GetEntity(hatch), nullptr);
    EXPECT_EQ(doc.GetEntity(hatch)->GetTypeCode(), kHatchType);
    EXPECT_EQ(PointsOf(hatch).size(), 6u);

    app.failures.clear();
    Start(10047, { CPoint3D(100, 100, 0) });
    const int next = doc.GetNextEntityID();
    EXPECT_EQ(doc.CompleteCommand(10047), 0);
    EXPECT_EQ(doc.GetNextEntityID(), next);
    EXPECT_EQ(app.failures, std::vector<int> { 64374 });
}

// The completion rows of the plain drawing commands reach the completion
// object: each makes its entity.
TEST_F(CompleteCommandTest, PlainDrawingRowsMakeTheirEntities)
{
    const WORD made[] = { 10030, 10074, 10026, 10029, 10077, 10729 };
    for (const WORD id : made) {
        SCOPED_TRACE(id);
        app.failures.clear();
        const int before = EntityCount();
        Start(id, { CPoint3D(0, 0, 0), CPoint3D(10, 10, 0) });
        EXPECT_EQ(doc.CompleteCommand(id), 1);
        EXPECT_GT(EntityCount(), before);
        EXPECT_TRUE(app.failures.empty());
    }
}

TEST_F(CompleteCommandTest, ALineInAPatternedLineTypeGoesThroughTheCompletionObject)
{
    app.SetLineType(3);
    Start(10025, { CPoint3D(0, 0, 0), CPoint3D(10, 10, 0) });
    EXPECT_EQ(doc.CompleteCommand(10025), 1);
    EXPECT_EQ(EntityCount(), 1);
    // 99 is the solid line type, drawn plain.
    app.SetLineType(99);
    EXPECT_EQ(doc.CompleteCommand(10025), 1);
    EXPECT_EQ(EntityCount(), 2);
}

TEST_F(CompleteCommandTest, TextCommandsWithoutAPointTakeTheCurrentPoint)
{
    Start(10314);
    doc.CompleteCommand(10314);
    // The point stays in the record for the completion object.
    EXPECT_EQ(doc.GetCommandPointCount(0), 1);
}

TEST_F(CompleteCommandTest, APointmarkWithoutAPointMakesNothingAndSucceeds)
{
    Start(10021);
    EXPECT_EQ(doc.CompleteCommand(10021), 1);
    EXPECT_TRUE(app.failures.empty());
}

// A line too long for one entity (its point count is 16 bits) is kept whole
// in lines that continue one another, whichever way it is made; a kind that
// cannot be cut is refused with nothing made. Never an entity without its
// points reported as made.
TEST_F(CompleteCommandTest, ALineOfFortyThousandPointsKeepsEveryPointOrIsRefused)
{
    constexpr int kCount = 40000;
    enum class Entry { kCommand, kAddEntity, kCreateEntity };
    struct Case {
        const char* name;
        Entry entry;
        WORD command; // the command, or the entity kind of the direct entries
        signed char lineType;
        bool kept;
    };
    const Case cases[] = {
        { "Line command", Entry::kCommand, 10025, 0, true },
        { "Sketch command", Entry::kCommand, 10298, 0, true },
        { "Line command in a smart line type", Entry::kCommand, 10025, 3, true },
        { "Smart Sketch command", Entry::kCommand, 10998, 0, false },
        { "AddEntity, a line", Entry::kAddEntity, kLineType, 0, true },
        { "AddEntity, a curve", Entry::kAddEntity, kCurveType, 0, false },
        { "CreateEntity, a line", Entry::kCreateEntity, kLineType, 3, true },
        { "CreateEntity, a sketch", Entry::kCreateEntity, kSketchType, 3, false },
    };
    std::vector<CPoint3D> line;
    for (int i = 0; i < kCount; ++i)
        line.emplace_back(double(i), double(i % 7), 0.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.failures.clear();
        app.SetLineType(c.lineType);
        const int first = doc.GetNextEntityID();
        int result = 0;
        if (c.entry == Entry::kCommand) {
            Start(c.command, line);
            result = doc.CompleteCommand(c.command);
        } else if (c.entry == Entry::kAddEntity) {
            std::vector<CPoint3D> points = line;
            result = doc.AddEntity(c.command, points.data(), kCount, "");
        } else {
            result = CKrdCmdSave(&doc).CreateEntity(c.command, line.data(), kCount);
        }
        if (!c.kept) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(doc.GetNextEntityID(), first);
            if (c.entry == Entry::kCommand) {
                EXPECT_EQ(app.failures.size(), 1u);
            }
            continue;
        }
        ASSERT_EQ(result, 1);
        EXPECT_TRUE(app.failures.empty());
        // Each piece is a run of the line's points; together they hold all.
        std::vector<int> held(kCount, 0);
        int pieces = 0;
        for (int id = first; id < doc.GetNextEntityID(); ++id) {
            const std::vector<CPoint3D> points = PointsOf(id);
            ASSERT_GE(points.size(), 2u) << "piece " << id;
            ++pieces;
            const int start = int(points.front().x);
            for (std::size_t k = 0; k < points.size(); ++k) {
                ASSERT_EQ(points[k].x, double(start + int(k))) << "piece " << id;
                ASSERT_EQ(points[k].y, double((start + int(k)) % 7)) << "piece " << id;
                held[std::size_t(start) + k] = 1;
            }
        }
        EXPECT_GT(pieces, 1);
        EXPECT_EQ(std::count(held.begin(), held.end(), 1), kCount);
    }
}

} // namespace
