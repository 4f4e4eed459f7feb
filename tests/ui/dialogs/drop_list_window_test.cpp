// The drop-down option lists of Mirror and Sweep in a running program.
#include "dialog_app_fixture.h"

#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "platform/dialog_controls.h"
#include "ui/dialogs/drop_list_dlg.h"

#include <QListWidget>

namespace {

// Drives the drop-down option lists with simulated commands and clicks, then checks the cell
// layout, the popup's visibility and the command or setting that results. The Mirror and Sweep
// tests first draw and select a line through SelectedLine, while the direction test needs no
// selection. Popup and Cells look the list up afresh at each call, because opening another list
// replaces the one before. Pending events are processed after a command or click, before its
// effect is checked.
[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kMirrorList = 10941;
constexpr WORD kSweepList = 10995;
constexpr WORD kLine = 10025;
constexpr WORD kEsc = 10070;

class DropListWindowTest : public DialogAppTest {
protected:
    // A line drawn from widget (300, 300) to (500, 300) with the Line
    // command, and selected.
    void SelectedLine()
    {
        Command(kLine);
        Click(QPoint(300, 300));
        Click(QPoint(500, 300));
        Key(Qt::Key_Return);
        Command(kEsc);
        QApplication::processEvents();
        // The extra click, halfway along the line, is made only when drawing it has left nothing
        // selected.
        if (doc->CountSelected() == 0)
            Click(QPoint(400, 300));
        QApplication::processEvents();
    }
    CDropListDlg* Popup() { return GetDocumentPopup(doc); }
    QListWidget* Cells()
    {
        CDropListDlg* popup = Popup();
        auto* control = popup
            ? dynamic_cast<CDialogControl*>(popup->GetDlgItem(CDropListDlg::IDC_LIST))
            : nullptr;
        // Null means no popup, no such control or a widget of another kind, so the tests assert on
        // the result before using it.
        return control ? qobject_cast<QListWidget*>(control->GetControlWidget()) : nullptr;
    }
};

TEST_F(DropListWindowTest, MirrorShowsItsFourVariantsAndAClickRunsOne)
{
    SelectedLine();
    ASSERT_EQ(doc->CountSelected(), 1);
    Command(kMirrorList);
    QApplication::processEvents();
    CDropListDlg* popup = Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsWindowVisible());
    QListWidget* cells = Cells();
    ASSERT_NE(cells, nullptr);
    ASSERT_EQ(cells->count(), 4);
    // Four cells in one row.
    EXPECT_EQ(
        cells->visualItemRect(cells->item(0)).top(), cells->visualItemRect(cells->item(3)).top());
    EXPECT_GT(
        cells->visualItemRect(cells->item(3)).left(), cells->visualItemRect(cells->item(0)).left());

    test_support::UserClick(cells->viewport(), cells->visualItemRect(cells->item(1)).center());
    QApplication::processEvents();
    QApplication::processEvents();
    // The popup is read through the pointer taken before the click, so choosing a cell must hide
    // the object and not destroy it.
    EXPECT_FALSE(popup->IsWindowVisible());
    EXPECT_EQ(doc->GetCurrentCommand(), 10936);
}

TEST_F(DropListWindowTest, AClickOutsideHidesTheListWithoutACommand)
{
    SelectedLine();
    Command(kSweepList);
    QApplication::processEvents();
    CDropListDlg* popup = Popup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->IsWindowVisible());
    // Read after the list has opened, so the comparison at the end covers only the click outside.
    const WORD before = doc->GetCurrentCommand();
    widget->activateWindow();
    Click(QPoint(700, 500));
    QApplication::processEvents();
    EXPECT_FALSE(popup->IsWindowVisible());
    EXPECT_EQ(doc->GetCurrentCommand(), before);
}

TEST_F(DropListWindowTest, ANewListTakesThePlaceOfTheOneBefore)
{
    SelectedLine();
    Command(kMirrorList);
    QApplication::processEvents();
    ASSERT_NE(Popup(), nullptr);
    // The handle is kept instead of the pointer, because the first popup's window is expected to
    // be gone once the second list opens.
    const HWND mirror = Popup()->GetSafeHwnd();
    Command(kSweepList);
    QApplication::processEvents();
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(CWnd::FromHandle(mirror), nullptr);
    ASSERT_NE(Cells(), nullptr);
    // Two cells tell this list from Mirror's, which has four.
    EXPECT_EQ(Cells()->count(), 2);
}

} // namespace

namespace {

// Direction offers the nine view directions of new 3-D objects in three
// rows of three; a click sets the direction of the cell.
TEST_F(DropListWindowTest, DirectionSetsTheViewDirectionOfTheCellClicked)
{
    // Starting from 4 makes sure that the 2 expected at the end comes from the click.
    GetFrameContext().Set3DDirection(4);
    Command(10867);
    QApplication::processEvents();
    CDropListDlg* popup = Popup();
    ASSERT_NE(popup, nullptr);
    QListWidget* cells = Cells();
    ASSERT_NE(cells, nullptr);
    ASSERT_EQ(cells->count(), 9);
    // Entry 6 stands in the top row's right-hand cell.
    const QRect topRight = cells->visualItemRect(cells->item(6));
    EXPECT_EQ(topRight.top(), cells->visualItemRect(cells->item(0)).top());
    EXPECT_GT(topRight.left(), cells->visualItemRect(cells->item(3)).left());
    test_support::UserClick(cells->viewport(), topRight.center());
    QApplication::processEvents();
    // The direction is not the cell's index: entry 6 gives direction 2.
    EXPECT_EQ(GetFrameContext().Get3DDirection(), 2);
    EXPECT_FALSE(popup->IsWindowVisible());
}

} // namespace
