// Drawings that once froze the window or painted for many seconds, opened
// and painted in a real drawing window: a curve with one point far away,
// and a nest of groups ten thousand deep, which must paint what the same
// entities paint side by side.
#include "../support/drawing_window.h"
#include "../support/watchdog.h"

#include "entities/draw_entity.h"
#include "entities/entity_types.h"
#include "geometry/type_codes.h"

#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

using test_support::DrawingWindowTest;
using test_support::Watchdog;

constexpr WORD kRegenerateAllViews = 10350;

class DrawingFreezeTest : public DrawingWindowTest {
protected:
    // Opens the drawing as the recent-file list and the command line do and
    // lets its window paint as it is shown; its view.
    CKrdView* OpenAndPaint(const std::string& path)
    {
        if (!app->OpenDocumentFile(path.c_str()))
            return nullptr;
        QApplication::processEvents();
        CKrdDoc* opened = app->GetCurrentDocument();
        if (!opened || opened->GetViews().empty())
            return nullptr;
        auto* shown = dynamic_cast<CKrdView*>(opened->GetViews()[0]);
        if (!shown)
            return nullptr;
        test_support::ShownPicture(shown->GetWidget());
        return shown;
    }
    // What the window shows once View > Regenerate All Views, chosen from
    // the menu, has drawn everything again: what a full redraw shows.
    QImage Regenerated()
    {
        Command(kRegenerateAllViews);
        return Shown();
    }
};

// The curve's spline was sampled by adding a step to the parameter: next to
// a point 1e17 away (the parameter being the length along the knots) the
// step between knots some 50 apart is below the parameter's rounding gap, so
// the sampling never moved on and took memory until none was left. The
// drawing is saved (its preview draws the curve), opened and painted, each
// within the watchdog's time.
TEST_F(DrawingFreezeTest, ACurveWithAPointFarAwayIsSavedOpenedAndPainted)
{
    struct Case {
        const char* name;
        CPoint3D far;
    };
    const Case cases[] = {
        { "x -1e17", CPoint3D(-1e17, 2, 0) },
        { "y 1e17", CPoint3D(3, 1e17, 0) },
        { "x 3e17, y -2e16", CPoint3D(3e17, -2e16, 0) },
    };
    int drawing = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir.path() + QString("/far%1.tsy").arg(++drawing)).toStdString();
        const Watchdog guard(std::string("the drawing with a curve to ") + c.name, 30);
        {
            CKrdDoc written;
            CPoint3D curve[] = { { 0, 0, 0 }, { 50, 30, 0 }, c.far, { 100, 20, 0 }, { 150, 60, 0 },
                { 200, 10, 0 } };
            ASSERT_TRUE(written.AddEntity(kCurveType, curve, 6, ""));
            ASSERT_TRUE(written.SaveDrawingFile(path.c_str()));
        }
        CKrdView* shown = OpenAndPaint(path);
        ASSERT_TRUE(shown);
        CKrdDoc* opened = app->GetCurrentDocument();
        ASSERT_EQ(opened->GetRootGroup()->GetMemberIDs().size(), 1u);
        EXPECT_FALSE(shown->GetClientImage().isNull());
        opened->SetModifiedFlag(FALSE);
        opened->OnFileClose();
        for (int i = 0; i < 50 && app->GetCurrentDocument() == opened; ++i)
            QApplication::processEvents();
    }
}

// Ten thousand short lines, each in a group inside the group of the line
// before, paint exactly the picture the same lines paint side by side in
// the drawing. Each line's transform goes through the whole chain of its
// groups; it used to be composed afresh from every level for every group.
TEST_F(DrawingFreezeTest, ANestOfGroupsTenThousandDeepPaintsWhatItsLinesPaintFlat)
{
    constexpr int kDepth = 10000;
    std::vector<CPoint3D> ends;
    for (int i = 0; i < kDepth; ++i) {
        const QPoint at(30 + (i * 37) % 900, 30 + (i * 53) % 620);
        ends.push_back(WorldAt(at));
        ends.push_back(WorldAt(at + QPoint(5 + i % 17, 3 - i % 11)));
    }
    CDrawEntity line(doc);
    line.SetColor(RGB(0, 0, 128));
    CDrawEntity group(doc);
    group.SetTypeCode(kGroupTypeCode);

    for (int i = 0; i < kDepth; ++i)
        ASSERT_TRUE(doc->AddLineToGroup(&line, &ends[2 * std::size_t(i)], 2, nullptr));
    const QImage flat = Regenerated();
    doc->EraseAllEntities();
    const QImage empty = Regenerated();
    ASSERT_NE(flat, empty);

    CGroup* parent = nullptr;
    for (int i = 0; i < kDepth; ++i) {
        parent = doc->AddGroup(&group, parent);
        ASSERT_TRUE(doc->AddLineToGroup(&line, &ends[2 * std::size_t(i)], 2, parent));
    }
    ASSERT_EQ(doc->GetEntity(doc->GetNextEntityID() - 1)->GetOwnerID(), parent->GetID());
    const QImage nested = Regenerated();
    EXPECT_EQ(nested, flat);
}

} // namespace
