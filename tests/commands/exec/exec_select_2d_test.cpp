// The 2-D select commands: a pick (10417) and a window selection (10418)
// that take their keys from the application's 2-D select mode, not from the
// keys held, and start in mode 0.
#include "exec_test_support.h"

#include "commands/exec/exec_select_support.h"
#include "entities/entity.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Ids = std::vector<int>;

// A a horizontal line from (10, 10) to (30, 10), B a diagonal from (50, 50)
// to (70, 70).
class Select2DTest : public ExecTest {
protected:
    Select2DTest()
    {
        a = Line({ { 10, 10, 0 }, { 30, 10, 0 } });
        b = Line({ { 50, 50, 0 }, { 70, 70, 0 } });
    }
    Ids IdsOf(const std::string& letters) const
    {
        Ids ids;
        for (const char letter : letters)
            ids.push_back(letter == 'A' ? a : b);
        return ids;
    }
    // The command starts, its mode is given (as a parameter given with the
    // command would), its points arrive and it runs with the keys held.
    int RunInMode(WORD id, int mode, std::vector<CPoint3D> points, int keysHeld)
    {
        app.StartCommand(doc, id, 8);
        app.SetSelect2DMode(mode);
        for (const CPoint3D& point : points)
            doc.AddCommandPoint(point);
        return doc.RunImmediateCommand(id, keysHeld);
    }

    int a = 0;
    int b = 0;
};

struct Select2DCase {
    const char* name;
    WORD command;
    int mode;
    const char* before;
    std::vector<CPoint3D> points;
    int keysHeld;
    const char* after;
};

void PrintTo(const Select2DCase& c, std::ostream* os)
{
    *os << c.name;
}

class Select2DModes : public Select2DTest, public ::testing::WithParamInterface<Select2DCase> { };

TEST_P(Select2DModes, TheModeStandsForTheKeys)
{
    const Select2DCase& c = GetParam();
    Select(IdsOf(c.before));
    EXPECT_EQ(RunInMode(c.command, c.mode, c.points, c.keysHeld), 1);
    EXPECT_EQ(Selected(), IdsOf(c.after));
}

const CPoint3D kOnA { 20, 10, 0 };
const CPoint3D kOnB { 60, 60, 0 };
// A window over the left half of A: crossing takes A, enclosure does not.
const std::vector<CPoint3D> kHalfOfA { { 5, 5, 0 }, { 20, 15, 0 } };

INSTANTIATE_TEST_SUITE_P(Cases, Select2DModes,
    ::testing::Values(Select2DCase { "pick_mode_0_replaces", 10417, 0, "A", { kOnB }, 0, "B" },
        Select2DCase { "pick_mode_1_adds_as_Shift", 10417, 1, "A", { kOnB }, 0, "AB" },
        Select2DCase { "pick_mode_1_releases_as_Shift", 10417, 1, "AB", { kOnA }, 0, "B" },
        Select2DCase {
            "pick_ignores_the_Shift_held", 10417, 0, "A", { kOnB }, kShiftKeyState, "B" },
        Select2DCase { "window_mode_0_encloses", 10418, 0, "", kHalfOfA, 0, "" },
        Select2DCase { "window_mode_2_crosses_as_Ctrl", 10418, 2, "", kHalfOfA, 0, "A" },
        Select2DCase {
            "window_ignores_the_Ctrl_held", 10418, 0, "", kHalfOfA, kControlKeyState, "" },
        Select2DCase { "window_mode_3_crosses_and_adds", 10418, 3, "B", kHalfOfA, 0, "AB" }),
    [](const ::testing::TestParamInfo<Select2DCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(Select2DTest, EachStartBeginsInMode0)
{
    for (const WORD id : { WORD(10417), WORD(10418) }) {
        app.SetSelect2DMode(3);
        app.StartCommand(doc, id, 8);
        EXPECT_EQ(app.GetSelect2DMode(), 0) << id;
        EXPECT_EQ(app.GetSelect2DKeyFlags(), 0) << id;
        doc.OnCancelCommand();
    }
    // Other commands leave the mode as it is.
    app.SetSelect2DMode(2);
    app.StartCommand(doc, 10157, 8);
    EXPECT_EQ(app.GetSelect2DMode(), 2);
}

} // namespace
