// The symbol library's sizing bar in the real window: its first-run sizes
// (210 pixels thick docked, 200 x 200 floating), a thickness the user drags
// kept, and the three sizes kept in the profile as six numbers from one run
// to the next.
#include "../support/drawing_window.h"
#include "frame/bars/symbol_bar.h"

#include <QDockWidget>
#include <QMainWindow>

#include <gtest/gtest.h>

namespace {

constexpr WORD kSymbolLibrary = 15421;
constexpr char kSection[] = "DlgCtrlID:15421";

class SizingBar : public test_support::DrawingWindowTest {
protected:
    CSymbolBar& Bar() { return *frame->GetSymbolBar(); }
    QDockWidget* Dock()
    {
        for (QWidget* w = Bar().GetWidget(); w; w = w->parentWidget())
            if (auto* dock = qobject_cast<QDockWidget*>(w))
                return dock;
        return nullptr;
    }
    void Show()
    {
        if (!Bar().IsWindowVisible())
            Command(kSymbolLibrary);
        test_support::LetTheLoopRun();
    }
    void DockAt(UINT side)
    {
        frame->DockControlBar(&Bar(), side);
        test_support::LetTheLoopRun();
    }
};

TEST_F(SizingBar, FirstRunSizes)
{
    Show();
    ASSERT_TRUE(Dock());
    DockAt(AFX_IDW_DOCKBAR_LEFT);
    EXPECT_EQ(Dock()->width(), 210);
    DockAt(AFX_IDW_DOCKBAR_TOP);
    EXPECT_EQ(Dock()->height(), 210);
    frame->FloatControlBar(&Bar(), CPoint(300, 300));
    test_support::LetTheLoopRun();
    ASSERT_TRUE(Dock()->isFloating());
    EXPECT_EQ(Dock()->size(), QSize(200, 200));
    EXPECT_EQ(Bar().GetHorzSize().cy, 210);
    EXPECT_EQ(Bar().GetVertSize().cx, 210);
    EXPECT_EQ(Bar().GetFloatSize(), CSize(200, 200));
}

TEST_F(SizingBar, AThicknessDraggedIsKeptAndSavedAsSixNumbers)
{
    Show();
    DockAt(AFX_IDW_DOCKBAR_LEFT);
    ASSERT_EQ(Dock()->width(), 210);
    // The separator right of the dock, dragged 50 pixels right.
    QMainWindow* main = frame->GetMainWindow();
    const QPoint edge = Dock()->mapTo(main, QPoint(Dock()->width() + 2, Dock()->height() / 2));
    test_support::UserDrag(main, edge, edge + QPoint(50, 0), 5);
    test_support::LetTheLoopRun();
    const int dragged = Dock()->width();
    EXPECT_GT(dragged, 240);
    EXPECT_EQ(Bar().GetVertSize().cx, dragged);
    // Docked along the top meanwhile and back: the side keeps its own.
    DockAt(AFX_IDW_DOCKBAR_TOP);
    EXPECT_EQ(Dock()->height(), 210);
    DockAt(AFX_IDW_DOCKBAR_LEFT);
    EXPECT_EQ(Dock()->width(), dragged);

    frame->DestroyWindow();
    QApplication::processEvents();
    CString expected;
    expected.Format("200,210,%d,200,200,200", dragged);
    EXPECT_STREQ(GetProfileString(kSection, "TsControlBarSize", ""), expected);
}

TEST_F(SizingBar, TheProfileGivesTheSizesOfTheNextRun)
{
    struct Case {
        const char* record;
        int left; // the width docked at the left
    } cases[] = { { "300,180,260,300,150,120", 260 }, { "300,180,260,300,150", 210 },
        { "300,180,260,300,150,120,9", 210 }, { "a,b,c,d,e,f", 210 } };
    for (const Case& c : cases) {
        WriteProfileString(kSection, "TsControlBarSize", c.record);
        ASSERT_TRUE(Bar().LoadState() == (c.left != 210)) << c.record;
        Bar().LoadSizes();
        EXPECT_EQ(Bar().GetVertSize().cx, c.left) << c.record;
    }
}

} // namespace
