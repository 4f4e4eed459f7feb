// The rectangles a pick gives the views: the drawing shown in two views, one
// of them scrolled; each view is given, before its one repaint, the
// rectangles of the entities whose selection or first-selected marking the
// click changed, as each entity gives them on its own, and where the handle
// record's marks stood and stand.
#include "exec_test_support.h"

#include "commands/exec/exec_select_support.h"
#include "entities/entity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A view that notes how many rectangles it held at each repaint.
class HeldAtUpdateView : public TestViewPort {
public:
    void UpdateWindow() override
    {
        TestViewPort::UpdateWindow();
        heldAtUpdate.push_back(invalidated.size());
    }
    std::vector<std::size_t> heldAtUpdate;
};

struct PickRectsCase {
    const char* name;
    const char* before; // the lines selected before the click
    CPoint3D point;
    int keyState;
};

void PrintTo(const PickRectsCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<CRect> Distinct(std::vector<CRect> rects)
{
    std::sort(rects.begin(), rects.end(), [](const CRect& a, const CRect& b) {
        return std::tie(a.left, a.top, a.right, a.bottom)
            < std::tie(b.left, b.top, b.right, b.bottom);
    });
    rects.erase(std::unique(rects.begin(), rects.end()), rects.end());
    return rects;
}

// A from (10, 10) to (30, 10), B from (50, 50) to (70, 70), C from (50, 70)
// to (70, 50), crossing B.
class PickRects : public ExecTest, public ::testing::WithParamInterface<PickRectsCase> {
protected:
    PickRects()
    {
        other.FlipY(200.0);
        other.clientRect = CRect(0, 0, 200, 200);
        other.scroll = CPoint(-15, 25);
        doc.AddView(&other);
        lines['A'] = Line({ { 10, 10, 0 }, { 30, 10, 0 } });
        lines['B'] = Line({ { 50, 50, 0 }, { 70, 70, 0 } });
        lines['C'] = Line({ { 50, 70, 0 }, { 70, 50, 0 } });
    }
    ~PickRects() override { doc.RemoveView(&other); }

    HeldAtUpdateView other;
    int lines[128] = {};
};

TEST_P(PickRects, EachViewGetsTheChangedEntitiesRectanglesBeforeItsRepaint)
{
    const PickRectsCase& c = GetParam();
    std::vector<int> before;
    for (const char letter : std::string(c.before))
        before.push_back(lines[int(letter)]);
    Select(before);
    CEntity* firstBefore = doc.GetFirstSelectedEntity();
    const std::vector<int> selectedBefore = Selected();
    const CHandleRecord recordBefore = *doc.GetHandlePoints();
    const bool marksBefore = doc.HasSelection() && recordBefore.count > 0;
    other.invalidated.clear();
    other.heldAtUpdate.clear();
    view.invalidated.clear();
    view.updates = 0;
    ASSERT_EQ(Run(10157, { c.point }, c.keyState), 1);

    // The entities whose mark or first-selected marking changed.
    std::vector<CEntity*> changed;
    const std::vector<int> selectedAfter = Selected();
    for (const char letter : std::string("ABC")) {
        const int id = lines[int(letter)];
        const bool was = std::count(selectedBefore.begin(), selectedBefore.end(), id) != 0;
        const bool is = std::count(selectedAfter.begin(), selectedAfter.end(), id) != 0;
        if (was != is)
            changed.push_back(doc.GetEntity(id));
    }
    CEntity* firstAfter = doc.GetFirstSelectedEntity();
    if (firstAfter)
        changed.push_back(firstAfter);
    if (firstBefore && firstBefore != firstAfter)
        changed.push_back(firstBefore);
    ASSERT_FALSE(changed.empty());

    const std::vector<CRect> givenHere = view.invalidated;
    const std::vector<CRect> givenThere = other.invalidated;
    EXPECT_EQ(view.updates, 1);
    EXPECT_EQ(other.heldAtUpdate, std::vector<std::size_t> { givenThere.size() })
        << "every rectangle before the one repaint";

    // The general route: each entity gives its own.
    view.invalidated.clear();
    other.invalidated.clear();
    GiveAsAPick(changed, recordBefore, marksBefore);
    EXPECT_EQ(Distinct(givenHere), Distinct(view.invalidated));
    EXPECT_EQ(Distinct(givenThere), Distinct(other.invalidated));
    EXPECT_NE(Distinct(view.invalidated), Distinct(other.invalidated)) << "the views differ";
}

INSTANTIATE_TEST_SUITE_P(Cases, PickRects,
    ::testing::Values(PickRectsCase { "ClickOnAWithNothingSelected", "", { 20, 10, 0 }, 0 },
        PickRectsCase { "ClickOnBReplacesA", "A", { 60, 60, 0 }, 0 },
        PickRectsCase { "ClickOnTheSelectedAAgain", "A", { 25, 10, 0 }, 0 },
        PickRectsCase { "ClickWhereBAndCCrossWithCSelected", "C", { 60, 60, 0 }, 0 },
        PickRectsCase { "ShiftClickAddsB", "A", { 60, 60, 0 }, kShiftKeyState },
        PickRectsCase { "ShiftClickReleasesTheFirstSelected", "AB", { 20, 10, 0 }, kShiftKeyState },
        PickRectsCase { "ShiftClickReleasesTheOther", "AB", { 60, 60, 0 }, kShiftKeyState },
        PickRectsCase { "ClickOnNothingClearsTwo", "AB", { 150, 20, 0 }, 0 }),
    [](const ::testing::TestParamInfo<PickRectsCase>& info) {
        return std::string(info.param.name);
    });

} // namespace
