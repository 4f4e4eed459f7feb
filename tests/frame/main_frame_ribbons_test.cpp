// What the main frame does for ribbons and dialogs: the data-exchange guard,
// the key tables of the bars' fields loaded at start-up, a docked ribbon that
// follows the frame, and dialogs centred over it.
#include "../support/test_app_context.h"
#include "document/krd_doc.h"
#include "frame/main_frame.h"
#include "frame_test_support.h"
#include "platform/dialog_template.h"
#include "ui/framework/kd_dialog.h"
#include "wnd_test_support.h"

#include <QMdiArea>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The docked ribbon is laid out from dialog text held in memory, while the tests drive the frame
// of the shared fixture and read back its state or window rectangles. Where a test changes the
// frame or the ribbon, it lets pending events run before it measures, since docking may follow
// only then. The id 4006 here matches the one the ribbon's constructor passes to its base.
constexpr const char* kDockedTemplate = R"(DIALOG 4006
CAPTION ""
SIZE 160 18
STYLE WS_POPUP | WS_BORDER | WS_VISIBLE
EDIT 3005 "" 40 3 50 12 WS_BORDER | WS_TABSTOP
)";

class DockedRibbon : public CKdDialog {
public:
    DockedRibbon()
        : CKdDialog(4006, 10229, nullptr)
    {
    }
    // A template that does not parse returns false before any window is made. The parser's error
    // text is dropped, so the caller sees only the failed result.
    BOOL CreateRibbonWindow() override
    {
        CString error;
        auto t = ParseDialogTemplate(kDockedTemplate, "Docked", error);
        return t && CreateIndirect(*t);
    }
};

using MainFrameRibbons = MainFrameTest;

TEST_F(MainFrameRibbons, HoldsTheDataExchangeGuard)
{
    EXPECT_FALSE(GetFrameContext().IsDialogInitialising());
    {
        // The inner block sets the guard's lifetime: the flag must be up while it lives and down
        // again once its destructor has run.
        DataExchangeGuard guard;
        EXPECT_TRUE(frame->IsDialogInitialising());
    }
    EXPECT_FALSE(frame->IsDialogInitialising());
}

TEST_F(MainFrameRibbons, LoadsTheKeyTablesOfTheBarsFields)
{
    HACCEL edit = frame->GetEditAccelerators();
    HACCEL combo = frame->GetComboAccelerators();
    ASSERT_TRUE(edit && combo);
    // With a null destination and a count of zero, this call copies nothing and returns the number
    // of entries in the table.
    EXPECT_EQ(CopyAcceleratorTable(edit, nullptr, 0), 19);
    EXPECT_EQ(CopyAcceleratorTable(combo, nullptr, 0), 5);
    EXPECT_EQ(FindAccelerator(edit, VK_RETURN, 0), 10073);
    EXPECT_EQ(FindAccelerator(edit, VK_INSERT, FCONTROL | FSHIFT), 10184);
    EXPECT_EQ(FindAccelerator(combo, VK_DELETE, 0), 10390);
    EXPECT_EQ(FindAccelerator(combo, VK_ESCAPE, 0), 10391);
}

TEST_F(MainFrameRibbons, ADockedRibbonFollowsTheFrame)
{
    TestAppContext context;
    CKrdDoc doc;
    context.activeDocument = &doc;
    auto* ribbon = new DockedRibbon;
    doc.SetCommandRibbon(ribbon);
    ASSERT_TRUE(ribbon->CreateRibbonWindow());
    ProcessPending();
    // Taken before the checks, because docking may change the ribbon's width but must keep this
    // height.
    const int height = ribbon->GetRibbonWindowRect().Height();

    // Across the top of the drawing area, below the menu bar and the bars.
    auto expectDocked = [&](const char* when) {
        const QMdiArea* area = frame->GetMdiArea();
        ASSERT_TRUE(area);
        // The drawing area's corner is turned into screen coordinates to be comparable with the
        // ribbon's rectangle.
        const QPoint corner = area->mapToGlobal(QPoint(0, 0));
        const CRect placed = ribbon->GetRibbonWindowRect();
        EXPECT_EQ(placed.TopLeft(), CPoint(corner.x(), corner.y())) << when;
        EXPECT_EQ(placed.Width(), area->width()) << when;
        EXPECT_EQ(placed.Height(), height) << when;
    };
    expectDocked("created");
    frame->GetWidget()->resize(1000, 700);
    ProcessPending();
    expectDocked("resized");
    CRect before;
    frame->GetWindowRect(&before);
    frame->GetWidget()->move(before.left + 37, before.top + 23);
    ProcessPending();
    CRect after;
    frame->GetWindowRect(&after);
    // If the window had not really moved, the next check would pass without proving anything.
    ASSERT_NE(after.TopLeft(), before.TopLeft());
    expectDocked("moved");
    doc.SetCommandRibbon(nullptr);
}

TEST_F(MainFrameRibbons, CentresAWindowOverItselfWhenItFits)
{
    CWnd box;
    ASSERT_TRUE(box.Create(nullptr, "Box", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), frame, 0));
    frame->CenterWindowOnFrame(&box);
    CRect own;
    box.GetWindowRect(&own);
    CRect over;
    frame->GetWindowRect(&over);
    // Halving odd sizes in whole pixels can put the centres one apart, hence the tolerance.
    EXPECT_NEAR(own.CenterPoint().x, over.CenterPoint().x, 1);
    EXPECT_NEAR(own.CenterPoint().y, over.CenterPoint().y, 1);
    EXPECT_EQ(own.Width(), 200);
    EXPECT_EQ(own.Height(), 100);
    box.DestroyWindow();
}

} // namespace
