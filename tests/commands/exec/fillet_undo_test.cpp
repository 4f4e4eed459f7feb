// Chamfer, Fillet and Round off run as the dispatcher runs them: one undo
// step each, which brings back what the corner replaced and takes away
// what it made.
#include "../../support/command_app_context.h"

#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr WORD kUndo = 57643;
constexpr WORD kRedo = 57644;

// Undo is held to more than the same picture: the id is compared too, so an entity that comes back
// under a new number fails. Coordinates are compared exactly, with no tolerance.
struct Shown {
    int id;
    int type;
    std::vector<std::pair<double, double>> points;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& s, std::ostream* os)
{
    *os << s.id << ":" << s.type << "[";
    for (const auto& [x, y] : s.points)
        *os << "(" << x << "," << y << ")";
    *os << "]";
}

struct UndoCase {
    const char* name;
    WORD command;
    std::vector<std::vector<CPoint3D>> lines;
    std::vector<CPoint3D> points;
    // How many entities the walk finds once the command has run, arcs or chamfer lines and
    // remaining pieces together.
    std::size_t shownAfter;
};

void PrintTo(const UndoCase& c, std::ostream* os)
{
    *os << c.name;
}

class FilletUndo : public ::testing::TestWithParam<UndoCase> {
protected:
    // Points go in after the command starts and before it executes. Undo and Redo take the same
    // path with an empty list, so they run as commands of their own.
    void Run(WORD command, const std::vector<CPoint3D>& points)
    {
        app.StartCommand(doc, command, 8);
        for (const CPoint3D& point : points)
            doc.AddCommandPoint(point);
        doc.ExecuteCommand(command, 0x2000);
    }
    // Lists the root group's entities in walk order. The vectors are compared element by element,
    // so Undo has to restore that order as well.
    std::vector<Shown> Drawing()
    {
        std::vector<Shown> shown;
        doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, 0, nullptr, FALSE);
        while (CEntity* entity = doc.NextWalkEntity()) {
            const int id = entity->GetID();
            std::vector<CPoint3D> points(std::size_t(doc.GetEntityPointCount(id)));
            doc.GetEntityPoints(id, 0, int(points.size()), points.data());
            Shown s { id, doc.GetEntityType(id), {} };
            for (const CPoint3D& p : points)
                s.points.emplace_back(p.x, p.y);
            shown.push_back(s);
        }
        // The walk keeps its place in the document, so it is closed before the next Drawing()
        // starts another.
        doc.EndEntityWalk(nullptr);
        return shown;
    }

    CommandAppContext app;
    CFrameContext frame;
    CKrdDoc doc;
};

TEST_P(FilletUndo, UndoBringsTheDrawingBack)
{
    const UndoCase& c = GetParam();
    app.SetFilletRadius(1.0);
    app.SetChamferDepth(1.0);
    // Copied by value: the case is const, and data() on the copy gives a pointer to points that
    // may be written.
    for (std::vector<CPoint3D> line : c.lines)
        doc.AddEntity(kLineType, line.data(), int(line.size()), "");
    const std::vector<Shown> before = Drawing();
    Run(c.command, c.points);
    const std::vector<Shown> after = Drawing();
    ASSERT_EQ(after.size(), c.shownAfter);
    // Without this a command that did nothing would pass every comparison below.
    ASSERT_NE(after, before);
    Run(kUndo, {});
    EXPECT_EQ(Drawing(), before);
    Run(kRedo, {});
    EXPECT_EQ(Drawing(), after);
    // The second Undo shows that Redo left a step that can be undone again.
    Run(kUndo, {});
    EXPECT_EQ(Drawing(), before);
}

const std::vector<CPoint3D> kBottom { { 0, 0, 0 }, { 10, 0, 0 } };
const std::vector<CPoint3D> kRight { { 10, 0, 0 }, { 10, 10, 0 } };

// Fillet turns two lines into two shortened lines and an arc, 3 in all. The five-point line has
// four segments and three corners, so rounding it leaves four pieces and three arcs, 7 in all.
INSTANTIATE_TEST_SUITE_P(Commands, FilletUndo,
    ::testing::Values(
        UndoCase { "Fillet", 10325, { kBottom, kRight }, { { 5, 0, 0 }, { 10, 5, 0 } }, 3 },
        UndoCase { "Chamfer", 10324, { kBottom, kRight }, { { 5, 0, 0 }, { 10, 5, 0 } }, 3 },
        // Each corner divides what the one before made: those pieces go for
        // good, and Undo brings back the one line.
        UndoCase { "RoundOffLine", 10629,
            { { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 20, 10, 0 }, { 20, 20, 0 } } },
            { { 5, 0.5, 0 } }, 7 },
        UndoCase { "RoundOffCorners", 10630, { kBottom, kRight }, { { 9, 0.2, 0 } }, 3 }),
    [](const ::testing::TestParamInfo<UndoCase>& info) { return std::string(info.param.name); });

// Round off line stops at a corner it cannot round with 0; the corners
// before it stay, and one Undo still brings back the whole line.
TEST_F(FilletUndo, ARefusedCornerOfRoundOffLineIsReportedAndUndoneWhole)
{
    app.SetFilletRadius(1.0);
    // (10, 0), (10, 10) and (10, 20) lie on one straight line, so the second corner has no angle
    // to round. The first, at (10, 0), is a right angle and succeeds.
    std::vector<CPoint3D> line { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 10, 20, 0 },
        { 20, 20, 0 } };
    doc.AddEntity(kLineType, line.data(), int(line.size()), "");
    doc.SetCommandSucceeded(0);
    const std::vector<Shown> before = Drawing();
    Run(10629, { { 5, 0.5, 0 } });
    const std::vector<Shown> after = Drawing();
    EXPECT_EQ(after.size(), 4u);
    // One failure is reported for the whole command, although part of its work stays in the
    // drawing.
    EXPECT_EQ(app.failures.size(), 1u);
    Run(kUndo, {});
    EXPECT_EQ(Drawing(), before);
}

} // namespace
