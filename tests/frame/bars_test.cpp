// The frame's bars: the button-size sets and strip ids, the command picture
// tables, the fixed palette, the strip holder's colours, column wrapping,
// the button hit test, the right-click "Toolbars" menu, and the strips'
// cell sizes as an outside program reads them.
#include "../support/test_app_context.h"
#include "../support/user_input.h"
#include "frame/bars/bar_support.h"
#include "frame/bars/button_tables.h"
#include "frame/bars/palette_bar.h"
#include "frame_test_support.h"
#include "platform/gdi_objects.h"
#include "platform/sys_colors.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <ostream>
#include <string>

namespace {

// --- Strip ids of the two button-size sets ------------------------------------

struct StripCase {
    int id;
    BOOL large;
    // What MapToolbarBitmapId returns for the id in that set. The small set answers -1 for an id
    // it has no strip for, while the large set hands an id it does not map back unchanged, as
    // 12345 shows.
    int expected;
};
// googletest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as StripCase. A failing case then prints as "4250 small -> 5402" instead of a dump of
// bytes.
void PrintTo(const StripCase& c, std::ostream* os)
{
    *os << c.id << (c.large ? " large" : " small") << " -> " << c.expected;
}

class StripIds : public ::testing::TestWithParam<StripCase> { };

// The set is an argument here, so no application context is built. GetToolbarBitmapId, tested
// further down, takes only the id and follows the largeButtons setting.
TEST_P(StripIds, MapToTheSetsStrip)
{
    const StripCase& c = GetParam();
    EXPECT_EQ(MapToolbarBitmapId(c.id, c.large), c.expected);
}

// The mapping runs one way. 10789 becomes 191 in the large set and 168 in the small one, but 191
// itself is no input the small set knows and gives -1, so a mapped id must not be mapped a second
// time.
INSTANTIATE_TEST_SUITE_P(BothSets, StripIds,
    ::testing::Values(StripCase { 4266, TRUE, 4266 }, StripCase { 4250, TRUE, 4250 },
        StripCase { 10789, TRUE, 191 }, StripCase { 12345, TRUE, 12345 },
        StripCase { 191, TRUE, 191 }, StripCase { 10789, FALSE, 168 },
        StripCase { 4250, FALSE, 5402 }, StripCase { 4266, FALSE, 5404 },
        StripCase { 4363, FALSE, 10977 }, StripCase { 11010, FALSE, 11011 },
        StripCase { 10947, FALSE, 10975 }, StripCase { 12345, FALSE, -1 },
        StripCase { 191, FALSE, -1 }));

TEST(ButtonSizes, FollowTheSetting)
{
    // The functions called below get no context argument, yet they answer by this object's
    // largeButtons. It therefore has to be built first and outlive the calls.
    TestAppContext app;
    SIZE button {};
    SIZE image {};
    app.largeButtons = 1;
    GetToolbarButtonSizes(&button, &image);
    // In either set the button is 7 pixels larger than its picture each way: 31 x 30 around 24 x
    // 23 here, 23 x 22 around 16 x 15 for the small set.
    EXPECT_EQ(CSize(button), CSize(31, 30));
    EXPECT_EQ(CSize(image), CSize(24, 23));
    EXPECT_EQ(GetToolbarBitmapId(10789), 191);
    app.largeButtons = 0;
    GetToolbarButtonSizes(&button, &image);
    EXPECT_EQ(CSize(button), CSize(23, 22));
    EXPECT_EQ(CSize(image), CSize(16, 15));
    EXPECT_EQ(GetToolbarBitmapId(10789), 168);
    EXPECT_EQ(GetToolbarBitmapId(4260), 5406);
}

// --- The command picture tables ---------------------------------------------------

struct PictureCase {
    // The generator lambda below turns this into the test's name, so it must be unique within the
    // suite and hold only letters, digits or underscores.
    const char* name;
    UINT command;
    int large;
    int colour;
    BOOL found;
    // Filled in even when no picture is found: a command that only heads a row of the Command bar
    // gives that row with found FALSE, as 10092 gives 10. A command in no table gives -1.
    int row;
    int cell; // -99: not written
    int strip;
};
void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << c.name;
}

class CommandPictures : public ::testing::TestWithParam<PictureCase> {
protected:
    TestAppContext app;
};

TEST_P(CommandPictures, FindStripRowAndCell)
{
    const PictureCase& c = GetParam();
    app.largeButtons = c.large;
    app.colorButtons = c.colour;
    // Built only after both settings are in place, so the result is the same whether the tables
    // read them on construction or at the look-up.
    const CommandButtonTables tables;
    // No case has -99 as a real result, so an output that still holds it proves FindCommandImage
    // did not write it. Row is written in each case, cell and strip only when a picture is found.
    int strip = -99;
    int row = -99;
    int cell = -99;
    EXPECT_EQ(tables.FindCommandImage(c.command, &strip, &row, &cell), c.found);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(cell, c.cell);
    EXPECT_EQ(strip, c.strip);
}

// Size and colour choose the strip but leave row and cell alone: 10482 is row 18, cell 21 in both
// its cases, taken from strip 5314 for large colour buttons and from 5315 for small ones without
// colour. The image list cases share row 18.
INSTANTIATE_TEST_SUITE_P(Tables, CommandPictures,
    ::testing::Values(PictureCase { "LineHeadsRowTwo", 10025, 1, 1, TRUE, 2, 0, 4522 },
        PictureCase { "ImageListFirstSet", 10129, 1, 1, TRUE, 18, 55, 5304 },
        PictureCase { "ImageListSecondSet", 10429, 1, 1, TRUE, 18, 0, 5314 },
        PictureCase { "TwiceListedTakesFirst", 10125, 1, 1, TRUE, 18, 5, 5314 },
        PictureCase { "LastEntry", 10482, 1, 1, TRUE, 18, 21, 5314 },
        PictureCase { "SmallColourFirstSet", 10132, 0, 1, TRUE, 18, 0, 5055 },
        PictureCase { "SmallMonoSecondSet", 10482, 0, 0, TRUE, 18, 21, 5315 },
        PictureCase { "LargeMonoFirstSet", 10130, 1, 0, TRUE, 18, 56, 5312 },
        PictureCase { "SmallColourRowFour", 10673, 0, 1, TRUE, 4, 0, 4510 },
        PictureCase { "SmallColourRowTwo", 10204, 0, 1, TRUE, 2, 8, 4502 },
        PictureCase { "LargeMonoRowEight", 15435, 1, 0, TRUE, 8, 3, 4549 },
        PictureCase { "SmallMonoRowNineNotANumber", 10216, 0, 0, TRUE, 9, 7, 4560 },
        PictureCase { "LargeMonoRowElevenNone", 10522, 1, 0, TRUE, 11, 3, 4540 },
        PictureCase { "LargeColourRowTwelve", 10731, 1, 1, TRUE, 12, 3, 5326 },
        PictureCase { "LineStyleHeadsEmptyRow", 10092, 1, 1, FALSE, 10, -99, -99 },
        PictureCase { "IdleHeadsRowZero", 10000, 1, 1, FALSE, 0, -99, -99 },
        PictureCase { "FillColourLastOfBar", 10091, 1, 1, FALSE, 13, -99, -99 },
        PictureCase { "UnknownCommand", 12345, 1, 1, FALSE, -1, -99, -99 },
        PictureCase { "EmptyCellIsNoMatch", 0, 1, 1, FALSE, -1, -99, -99 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandPictureTables, RowsAndTheCommandBarListComeFromTheStringTable)
{
    TestAppContext app;
    const CommandButtonTables tables;
    // The index in this list is also the row number the look-up reports: 10134 is entry 8, and row
    // 8 below starts with 10134. Moving an entry would therefore shift the row of the commands
    // behind it.
    const std::vector<int> bar { 10000, 10041, 10025, 10029, 10673, 10068, 10030, 10155, 10134,
        10110, 10092, 10523, 10729, 10091 };
    EXPECT_EQ(tables.GetCommandBarList(), bar);
    // A length of 0 belongs to a bar button with no pictures in its row, such as entry 0 (10000),
    // 10 (10092) and 13 (10091). These are the commands for which FindCommandImage reports a row
    // but no cell.
    const int lengths[CommandButtonTables::kRows]
        = { 0, 9, 9, 9, 7, 9, 7, 8, 4, 8, 0, 4, 4, 0, 0, 0, 0, 0 };
    for (int r = 0; r < CommandButtonTables::kRows; ++r)
        EXPECT_EQ(tables.GetFlyoutRowLength(r), lengths[r]) << "row " << r;
    int cells[CommandButtonTables::kRowCells];
    // Row 8 has length 4, so cells 0 to 3 are filled, the last with 15435, and cell 4 is already
    // 0. The buffer has the full kRowCells, whatever the row's length.
    tables.GetFlyoutRow(8, cells);
    EXPECT_EQ(cells[0], 10134);
    EXPECT_EQ(cells[3], 15435);
    EXPECT_EQ(cells[4], 0);
    int colours[16];
    tables.GetColorRow(7, colours);
    EXPECT_EQ(colours[0], 10286);
    EXPECT_EQ(colours[7], 10293);
    EXPECT_EQ(colours[8], 0);
    // The buffer still holds row 7, with 10286 in front. The 0 expected next shows that an empty
    // row clears the caller's array instead of leaving the old ids in it.
    tables.GetColorRow(8, colours);
    EXPECT_EQ(colours[0], 0);
}

TEST(CommandPictureTables, TheStripIsLoadedInTheButtonColours)
{
    TestAppContext app;
    app.largeButtons = 1;
    app.colorButtons = 1;
    const CommandButtonTables tables;
    CBitmap bitmap;
    int row = -1;
    int cell = -1;
    ASSERT_TRUE(tables.GetCommandImage(10025, &bitmap, &row, &cell));
    // Row 2 has nine commands: nine cells of 24 x 23.
    EXPECT_EQ(bitmap.GetSize(), CSize(9 * 24, 23));
    const QImage* image = bitmap.GetImage();
    ASSERT_TRUE(image);
    // The corner of a cell is button face, in the user's colour.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // A COLORREF keeps red in its low byte and a QRgb keeps blue there, so the colour is taken
    // apart and put together again. The mask drops the alpha byte, which QImage sets and
    // GetSysColor does not.
    EXPECT_EQ(image->pixel(0, 0) & 0xFFFFFF,
        qRgb(GetRValue(face), GetGValue(face), GetBValue(face)) & 0xFFFFFF);
    // Command 0 loads nothing.
    CBitmap none;
    EXPECT_FALSE(tables.GetCommandImage(0, &none, &row, &cell));
    EXPECT_EQ(none.GetImage(), nullptr);
}

// --- The strip holder and the fixed palette -----------------------------------------

TEST(BitmapBar, CopiesOnlyALoadedStripAndOnlyOverItsRectangle)
{
    CBitmap destination;
    // Larger than the strip in both directions, 300 x 40 against 216 x 23, so that there are
    // pixels to the right of it and below it which the copy must not touch.
    QImage red(300, 40, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(destination.CreateFromImage(red));
    CKdBitmapBar empty;
    // Nothing was loaded into this bar. The copy must then leave the destination as it is and not
    // blank it.
    empty.CopyButtonBitmap(&destination);
    EXPECT_EQ(destination.GetImage()->pixel(5, 5) & 0xFFFFFF, 0xFF0000u);

    CKdBitmapBar bar;
    ASSERT_TRUE(bar.LoadBitmap(4522));
    EXPECT_FALSE(bar.LoadBitmap(1)); // no such strip: the loaded one stays
    ASSERT_EQ(bar.GetStrip().size(), QSize(9 * 24, 23));
    bar.CopyButtonBitmap(&destination);
    const QImage* out = destination.GetImage();
    // Both points lie inside the 216 x 23 strip: the corner, and (100, 12) in the fifth cell,
    // since 100 / 24 is 4. The two points checked afterwards are the first column and the first
    // row past its edge.
    EXPECT_EQ(out->pixel(0, 0), bar.GetStrip().pixel(0, 0));
    EXPECT_EQ(out->pixel(100, 12), bar.GetStrip().pixel(100, 12));
    // Outside the strip the destination keeps its own pixels.
    EXPECT_EQ(out->pixel(9 * 24, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(out->pixel(5, 23) & 0xFFFFFF, 0xFF0000u);
}

struct PaletteCase {
    int entry;
    int red, green, blue;
};
void PrintTo(const PaletteCase& c, std::ostream* os)
{
    *os << "entry " << c.entry;
}

class FixedPalette : public ::testing::TestWithParam<PaletteCase> { };

TEST_P(FixedPalette, Entry)
{
    const auto entries = CreateFixedPalette();
    const PaletteCase& c = GetParam();
    const FixedPaletteEntry& e = entries[std::size_t(c.entry)];
    EXPECT_EQ(int(e.red), c.red);
    EXPECT_EQ(int(e.green), c.green);
    EXPECT_EQ(int(e.blue), c.blue);
    EXPECT_EQ(int(e.flags), 0);
}

// The entries do not rise evenly: 8 is (0, 109, 170) and 9 is (0, 73, 170), so green falls while
// blue stays. A table computed as a plain rising ramp would fail here.
INSTANTIATE_TEST_SUITE_P(Entries, FixedPalette,
    ::testing::Values(PaletteCase { 0, 0, 0, 0 }, PaletteCase { 1, 0, 0, 85 },
        PaletteCase { 8, 0, 109, 170 }, PaletteCase { 9, 0, 73, 170 },
        PaletteCase { 15, 0, 109, 255 }, PaletteCase { 16, 36, 0, 0 },
        PaletteCase { 128, 0, 146, 0 }, PaletteCase { 255, 255, 255, 255 }));

// --- Bars in the main frame -----------------------------------------------------------

class FrameBars : public MainFrameTest {
protected:
    // A palette bar of five buttons in the frame.
    void MakePalette(CPaletteBar& bar)
    {
        // The ASSERT macros return from the function without a value, so this helper has to be
        // void and fills in a bar the caller owns.
        ASSERT_TRUE(
            bar.CreateEx(frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, RECT {}, 4262));
        // Five buttons over strip 4262, which is nine cells wide: the bar need not use up its
        // strip.
        const UINT ids[] = { 10025, 10211, 10018, 10026, 10028 };
        ASSERT_TRUE(bar.SetButtons(ids, 5));
        ASSERT_TRUE(bar.LoadBarBitmap());
        ProcessPending();
    }
    // Right-clicks `widget` at `at`; the titles of the pop-up menu that
    // opened (empty when none did).
    std::vector<std::string> RightClick(QWidget* widget, QPoint at)
    {
        std::vector<std::string> items;
        // Queued before the click, because an open pop-up menu can hold the calls below in its own
        // event loop. The timer fires inside that loop, copies the titles and closes the menu,
        // which lets the click go on. With no pop-up active it does nothing and the list stays
        // empty.
        QTimer::singleShot(50, [&items] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* a : menu->actions())
                    items.push_back(a->isSeparator() ? "-" : a->text().toStdString());
                menu->close();
            }
        });
        test_support::UserMove(widget, at);
        test_support::UserPress(widget, at, Qt::RightButton);
        test_support::UserRelease(widget, at, Qt::RightButton);
        ProcessPending();
        return items;
    }
};

TEST_F(FrameBars, SetColumnsWrapsAfterEveryNthButton)
{
    CPaletteBar bar;
    MakePalette(bar);
    bar.SetColumns(2);
    EXPECT_EQ(bar.GetColumns(), 2);
    // With two columns button i ends a row when i % 2 is 1. Button 4 begins a third row that is
    // not full and so carries no wrap.
    const bool wrapped[] = { false, true, false, true, false };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ((bar.GetButtonStyle(i) & TBBS_WRAPPED) != 0, wrapped[i]) << "button " << i;
    bar.SetColumns(5);
    // Button 4 now fills its row and is marked although nothing follows it. The marks on 1 and 3
    // from the first call must be gone, so SetColumns has to clear as well as set.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ((bar.GetButtonStyle(i) & TBBS_WRAPPED) != 0, i == 4) << "button " << i;
    // CBRS_GRIPPER is not among the styles MakePalette passes in, so the bar adds it by itself and
    // SetColumns must not lose it.
    EXPECT_TRUE(bar.GetBarStyle() & CBRS_GRIPPER);
}

// The buttons of `bar` by rows as they lie on screen: a new row starts
// where a button lies lower than the one before it.
std::vector<std::vector<int>> RowsOnScreen(CToolBar& bar)
{
    std::vector<std::vector<int>> rows;
    int lastTop = INT_MIN;
    for (int i = 0; i < bar.GetCount(); ++i) {
        CRect rect;
        // A button without a rectangle is left out of the result. It then is missing from its row,
        // and a comparison with the expected rows fails.
        if (!bar.GetItemRect(i, &rect))
            continue;
        // Compared with the button just before, not with the row's first. Tops of 0, 0, 32, 32, 64
        // give the rows {0, 1}, {2, 3}, {4}. A button that lies higher than its predecessor opens
        // no new row.
        if (rows.empty() || rect.top > lastTop)
            rows.emplace_back();
        rows.back().push_back(i);
        lastTop = rect.top;
    }
    return rows;
}

// Rows one under the other, each from the bar's left, every button of the
// large set's size, a row as high as a button with a pixel or two of edge.
void ExpectRowsLaidOut(
    CToolBar& bar, const std::vector<std::vector<int>>& expected, const char* where)
{
    // Checked first and with ASSERT, because the loops below take their button numbers from
    // `expected`. RowsOnScreen makes no empty row, so once the two are equal front() has an
    // element to return.
    ASSERT_EQ(RowsOnScreen(bar), expected) << where;
    CRect previous;
    for (std::size_t r = 0; r < expected.size(); ++r) {
        CRect first;
        ASSERT_TRUE(bar.GetItemRect(expected[r].front(), &first)) << where;
        for (int i : expected[r]) {
            CRect rect;
            ASSERT_TRUE(bar.GetItemRect(i, &rect)) << where;
            // The large set's size is written in here, so this helper suits only bars shown while
            // large buttons are on.
            EXPECT_EQ(rect.Size(), CSize(31, 30)) << where << " button " << i;
            EXPECT_EQ(rect.top, first.top) << where << " button " << i;
            EXPECT_TRUE(bar.GetButtonWidget(i)->isVisible()) << where << " button " << i;
        }
        // The first row has nothing above it, and `previous` is still an empty rectangle then.
        if (r > 0) {
            EXPECT_EQ(first.left, previous.left) << where << " row " << r;
            EXPECT_GE(first.top - previous.top, 30) << where << " row " << r;
            EXPECT_LE(first.top - previous.top, 36) << where << " row " << r;
        }
        previous = first;
    }
}

TEST_F(FrameBars, WrappedButtonsLieInRowsDockedAndFloating)
{
    CPaletteBar bar;
    MakePalette(bar);
    bar.SetColumns(2);
    bar.EnableDocking(CBRS_ALIGN_ANY);
    frame->RecalcLayout();
    ProcessPending();
    ExpectRowsLaidOut(bar, { { 0, 1 }, { 2, 3 }, { 4 } }, "docked at the top");
    frame->FloatControlBar(&bar, CPoint(300, 200));
    ProcessPending();
    ExpectRowsLaidOut(bar, { { 0, 1 }, { 2, 3 }, { 4 } }, "floating");
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_LEFT);
    ProcessPending();
    ExpectRowsLaidOut(bar, { { 0, 1 }, { 2, 3 }, { 4 } }, "docked at the left");
    // Five a row: one row; at the left without rows: one column.
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
    // This takes the wraps off buttons 1 and 3 and leaves only the one on the last button. With no
    // row ending inside the bar, docking it at the left below gives each button a line of its own.
    bar.SetColumns(5);
    ProcessPending();
    ExpectRowsLaidOut(bar, { { 0, 1, 2, 3, 4 } }, "five a row");
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_LEFT);
    ProcessPending();
    ASSERT_EQ(
        RowsOnScreen(bar), (std::vector<std::vector<int>> { { 0 }, { 1 }, { 2 }, { 3 }, { 4 } }));
}

TEST_F(FrameBars, TheSmartmouseBarShowsFourRowsOfFive)
{
    CSmartmouseBar& smart = frame->GetSmartmouseBar();
    std::vector<std::vector<int>> rows(4);
    // Button i belongs to row i / 5: buttons 0 to 4 to row 0 and 15 to 19 to row 3.
    for (int i = 0; i < 20; ++i)
        rows[std::size_t(i / 5)].push_back(i);
    // Its toggle floats it beside the Command bar; its update puts the
    // smart-mouse list's modes first.
    std::vector<int>& list = GetAppContext().smartMousePriority;
    // `list` is a reference to the application's own setting, not a copy. The old order is kept
    // here and put back right after the update that reads the changed one.
    const std::vector<int> kept = list;
    list = { 15429, 10072, 15426 };
    frame->SendMessage(WM_COMMAND, 10955);
    // Called directly, so that the bar takes over the changed list now, before the old order
    // returns. The check on button 0 below proves that it did.
    smart.OnUpdateCmdUI(frame, TRUE);
    list = kept;
    ProcessPending();
    ASSERT_EQ(smart.GetItemID(0), 15429u);
    ASSERT_TRUE(smart.IsWindowVisible());
    ExpectRowsLaidOut(smart, rows, "popped up");
    frame->DockControlBar(&smart, AFX_IDW_DOCKBAR_RIGHT);
    // Docking alone is not relied on to leave the bar shown, and ExpectRowsLaidOut demands visible
    // buttons, so it is shown explicitly.
    frame->ShowControlBar(&smart, TRUE, FALSE);
    ProcessPending();
    ExpectRowsLaidOut(smart, rows, "docked at the right");
}

TEST_F(FrameBars, PaletteBarTakesTheSetsStripAndSizes)
{
    CPaletteBar bar;
    MakePalette(bar);
    EXPECT_EQ(bar.GetButtonSize(), CSize(31, 30));
    EXPECT_EQ(bar.GetImageSize(), CSize(24, 23));
    ASSERT_TRUE(bar.GetBitmap());
    EXPECT_EQ(bar.GetBitmap()->size(), QSize(9 * 24, 23));
    // Each button shows its own cell.
    QAction* first = bar.GetButtonAction(0);
    QAction* second = bar.GetButtonAction(1);
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->icon().isNull());
    // Both icons are drawn at the picture's own size, 24 x 23, so no scaling blurs the comparison.
    // If each button took the same cell of the strip, the two images would be equal.
    EXPECT_NE(first->icon().pixmap(24, 23).toImage(), second->icon().pixmap(24, 23).toImage());
}

TEST_F(FrameBars, ButtonFromPointFindsCommandButtonsOnly)
{
    CKdToolBar bar;
    ASSERT_TRUE(bar.CreateEx(frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, RECT {}, 4250));
    const UINT ids[] = { 10025, ID_SEPARATOR, 10029, 10030 };
    ASSERT_TRUE(bar.SetButtons(ids, 4));
    // Command id 0 with style TBBS_BUTTON: the button keeps its place and its rectangle, but a hit
    // on it has to count as no hit, just like the separator at index 1.
    bar.SetButtonInfo(3, 0, TBBS_BUTTON, 2); // a button without a command
    frame->RecalcLayout();
    ProcessPending();
    CRect rects[4];
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(bar.GetItemRect(i, &rects[i])) << i;
    EXPECT_EQ(bar.ButtonFromPoint(rects[0].CenterPoint().x, rects[0].CenterPoint().y), 0);
    // The result is an index among all items, separators included: 10029 is the second command but
    // stands at index 2.
    EXPECT_EQ(bar.ButtonFromPoint(rects[2].CenterPoint().x, rects[2].CenterPoint().y), 2);
    EXPECT_EQ(bar.ButtonFromPoint(rects[1].CenterPoint().x, rects[1].CenterPoint().y), -1);
    EXPECT_EQ(bar.ButtonFromPoint(rects[3].CenterPoint().x, rects[3].CenterPoint().y), -1);
    EXPECT_EQ(bar.ButtonFromPoint(-50, -50), -1);
    EXPECT_EQ(bar.GetBorders(), CRect(6, 6, 6, 6));
}

// The tool palettes hold their buttons 2 pixels in from their edges, the
// interactive bars 6: the first button stands that much further in than on
// a bar of the same buttons without borders.
TEST_F(FrameBars, BordersSetTheButtonsIn)
{
    const UINT ids[] = { 10025, 10211, 10018 };
    // Returns the first button's corner. It uses EXPECT and not ASSERT because a lambda that
    // returns a value cannot contain ASSERT, which returns without one.
    auto firstButton = [&](CToolBar& bar, bool palette) {
        EXPECT_TRUE(
            bar.CreateEx(frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, RECT {}, 4262));
        EXPECT_TRUE(bar.SetButtons(ids, 3));
        // The cast holds only because `palette` is passed as true for the two bars derived from
        // CPaletteBar. Passing true for a plain CToolBar or a CKdToolBar would be undefined
        // behaviour.
        if (palette) {
            EXPECT_TRUE(static_cast<CPaletteBar&>(bar).LoadBarBitmap());
        }
        frame->RecalcLayout();
        ProcessPending();
        CRect rect;
        // The rectangle is relative to the bar's own client area, so where the frame puts the bar,
        // among the others made before it, does not enter the result.
        EXPECT_TRUE(bar.GetItemRect(0, &rect));
        return rect.TopLeft();
    };
    CPaletteBar plainPalette;
    CToolPaletteBar toolPalette;
    CToolBar plainBar;
    CKdToolBar kdBar;
    // Each bar is measured against one of its own kind: palettes with their strip loaded against
    // each other, interactive bars without it against each other. The buttons are the same, so
    // what remains between the two corners is the border.
    const CPoint palette = firstButton(plainPalette, true);
    EXPECT_EQ(firstButton(toolPalette, true), palette + CSize(2, 2));
    const CPoint bar = firstButton(plainBar, false);
    EXPECT_EQ(firstButton(kdBar, false), bar + CSize(6, 6));
}

TEST_F(FrameBars, RightClickShowsTheToolbarsMenuAndOnlyBeepsWhileModal)
{
    CPaletteBar palette;
    MakePalette(palette);
    CKdToolBar kd;
    ASSERT_TRUE(kd.CreateEx(frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, RECT {}, 4250));
    const UINT ids[] = { 10025, 10029 };
    ASSERT_TRUE(kd.SetButtons(ids, 2));
    ProcessPending();
    ASSERT_TRUE(frame->GetCoordinateBar());
    // The coordinate bar starts hidden, as the FreshProfileBars cases show, and a hidden widget is
    // no target for a right click. So it is switched on before the targets are gathered.
    frame->SendMessage(WM_COMMAND, 10034);
    ProcessPending();
    ASSERT_TRUE(frame->IsCoordinateBarVisible());
    struct Target {
        const char* name;
        QWidget* widget;
        QPoint at;
    };
    QToolBar* paletteBar = palette.GetToolBarWidget();
    QWidget* paletteButton = paletteBar->widgetForAction(palette.GetButtonAction(0));
    const Target targets[] = {
        { "palette button", paletteButton, QPoint(5, 5) },
        { "kd bar", kd.GetToolBarWidget(), QPoint(2, 2) },
        { "coordinate bar", frame->GetCoordinateBar()->GetWidget(), QPoint(1, 1) },
    };
    for (const Target& t : targets) {
        ASSERT_TRUE(t.widget) << t.name;
        const auto items = RightClick(t.widget, t.at);
        ASSERT_FALSE(items.empty()) << t.name;
        EXPECT_EQ(items.front(), "&Standard") << t.name;
        EXPECT_NE(std::find(items.begin(), items.end(), "&Coordinate"), items.end()) << t.name;
        EXPECT_TRUE(messages.beeps().empty()) << t.name;
    }
    // No modal window is opened in this test. The frame's flag alone must be enough to hold back
    // the menu.
    frame->SetModalActive(TRUE);
    for (const Target& t : targets) {
        // The recorder keeps the beeps of earlier targets, so each target is measured from its own
        // starting count. Press and release together may add only one.
        const std::size_t before = messages.beeps().size();
        EXPECT_TRUE(RightClick(t.widget, t.at).empty()) << t.name;
        EXPECT_EQ(messages.beeps().size(), before + 1) << t.name;
    }
    frame->SetModalActive(FALSE);
}

TEST_F(FrameBars, TogglesShowTheCommandBarAndFloatAPaletteBesideItsButton)
{
    CPaletteBar& bar = frame->GetCommandBar();
    ASSERT_TRUE(bar.GetSafeHwnd());
    ASSERT_EQ(bar.GetCount(), 14);
    EXPECT_EQ(bar.GetItemID(2), 10025u);
    EXPECT_EQ(bar.GetItemID(13), 10091u);
    // Shown from the start: the toggle hides it and shows it again.
    EXPECT_TRUE(bar.IsWindowVisible());
    frame->SendMessage(WM_COMMAND, 10526);
    ProcessPending();
    EXPECT_FALSE(bar.IsWindowVisible());
    frame->SendMessage(WM_COMMAND, 10526);
    ProcessPending();
    ASSERT_TRUE(bar.IsWindowVisible());
    // Lines (button 2) floats beside its button.
    CToolPaletteBar* lines = frame->GetToolPalette(2);
    // The palette's number is that of the Command bar button it belongs to: palette 2 goes with
    // button 2, and both begin with 10025.
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->GetCount(), 9);
    EXPECT_EQ(lines->GetItemID(0), 10025u);
    EXPECT_FALSE(lines->IsWindowVisible());
    frame->SendMessage(WM_COMMAND, 10528);
    ProcessPending();
    EXPECT_TRUE(lines->IsWindowVisible());
    EXPECT_TRUE(lines->IsFloating());
    CRect button;
    ASSERT_TRUE(bar.GetItemRect(2, &button));
    // GetItemRect answers in the bar's client coordinates and GetWindowRect in screen coordinates.
    // Without this conversion the comparison of the two edges below would mean nothing.
    bar.ClientToScreen(&button);
    CRect floating;
    lines->GetWindowRect(&floating);
    EXPECT_GE(floating.left, button.right);
    frame->SendMessage(WM_COMMAND, 10528);
    ProcessPending();
    EXPECT_FALSE(lines->IsWindowVisible());
    frame->SendMessage(WM_COMMAND, 10526);
    ProcessPending();
    EXPECT_FALSE(bar.IsWindowVisible());
    const char* titles[] = { "Viewing", "Lines", "2-D Shapes", "3-D Objects" };
    // Palettes are numbered from 1, like the Command bar buttons they belong to, and the titles
    // from 0, hence b - 1.
    for (int b = 1; b <= 4; ++b) {
        CString title;
        frame->GetToolPalette(b)->GetWindowText(title);
        EXPECT_STREQ(title.GetString(), titles[b - 1]);
    }
}

// --- Floating windows kept on the screen ------------------------------------------

QDockWidget* DockOf(CControlBar* bar)
{
    // Starts at the bar's own widget and climbs through its parents to the nearest dock widget. A
    // bar that lies in none gives null.
    for (QWidget* w = bar->GetWidget(); w; w = w->parentWidget())
        if (auto* dock = qobject_cast<QDockWidget*>(w))
            return dock;
    return nullptr;
}

TEST(ClampWindowToScreen, StepsBackInsideTheMarginAndNeverBelowZero)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    // The cases are written relative to the screen's size, so they hold at different resolutions.
    // The "inside" window ends at 300 x 180 and must stay clear of the margin, which takes a
    // screen of at least 320 x 200.
    const int sw = screen->geometry().width();
    const int sh = screen->geometry().height();
    struct Case {
        const char* name;
        int x, y, width, height;
        int expectX, expectY;
    };
    // The margin is 20 pixels and a step is 10. At sw - 215 a 200 wide window ends at sw - 15,
    // which is 5 over, so one step gives sw - 225. At sw - 195 it ends at sw + 5, 25 over, and
    // three steps again give sw - 225. A window that never fits ends at 0, not at a negative
    // place.
    const Case cases[] = {
        { "inside", 100, 80, 200, 100, 100, 80 },
        { "right edge on the margin", sw - 220, 80, 200, 100, sw - 220, 80 },
        { "right edge 5 over: one step", sw - 215, 80, 200, 100, sw - 225, 80 },
        { "right edge 25 over: three steps", sw - 195, 80, 200, 100, sw - 225, 80 },
        { "bottom edge 1 over: one step", 100, sh - 119, 200, 100, 100, sh - 129 },
        { "left of the screen", -30, -5, 200, 100, 0, 0 },
        { "wider and taller than the screen", 50, 40, sw + 100, sh + 100, 0, 0 },
    };
    for (const Case& c : cases) {
        int x = c.x;
        int y = c.y;
        ClampWindowToScreen(c.width, c.height, &x, &y);
        EXPECT_EQ(x, c.expectX) << c.name;
        EXPECT_EQ(y, c.expectY) << c.name;
    }
}

TEST_F(FrameBars, APaletteBesideACommandBarAtTheScreensEdgeStaysOnTheScreen)
{
    ASSERT_TRUE(OpenDrawing());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The main window reaches past the screen's right edge, the Command bar
    // docked there.
    frame->GetWidget()->move(screen.width() - 400, 0);
    CPaletteBar& command = frame->GetCommandBar();
    frame->DockControlBar(&command, AFX_IDW_DOCKBAR_RIGHT);
    ProcessPending();
    // One palette of each kind: 10528 for a tool palette and 10091 for a colour palette. The two
    // come from different getters, and both must stay inside the screen.
    for (UINT toggle : { 10528u, 10091u }) {
        frame->SendMessage(WM_COMMAND, toggle);
        ProcessPending();
        // The two getters return different pointer types, and the conditional operator needs one
        // common type, hence the cast to the base class.
        CPaletteBar* palette = toggle == 10528 ? static_cast<CPaletteBar*>(frame->GetToolPalette(2))
                                               : frame->GetColourPalette(4268);
        ASSERT_TRUE(palette->IsWindowVisible()) << toggle;
        const QRect floating = DockOf(palette)->frameGeometry();
        // QRect::right() is the last pixel inside, left + width - 1, so 1 is added to get the edge
        // and 20 for the margin. A window from 700 with width 200 has right() 899 and needs a
        // screen of at least 920.
        EXPECT_LE(floating.right() + 1 + 20, screen.width()) << toggle;
        EXPECT_LE(floating.bottom() + 1 + 20, screen.height()) << toggle;
        EXPECT_GE(floating.left(), 0) << toggle;
        // Still where it popped up: a pop-up palette.
        EXPECT_TRUE(palette->IsPopup()) << toggle;
        // The same command hides the palette again, so the next one pops up with no other palette
        // in the way.
        frame->SendMessage(WM_COMMAND, toggle);
        ProcessPending();
        EXPECT_FALSE(palette->IsWindowVisible()) << toggle;
    }
}

// With a drawing open Smartmouse is the drawing's switch: it shows the bar
// where it lies, a floating one left past the screen's corner brought back
// onto the screen.
TEST_F(FrameBars, SmartmouseInADrawingBringsItsFloatingBarBackOntoTheScreen)
{
    ASSERT_TRUE(OpenDrawing());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    CSmartmouseBar& bar = frame->GetSmartmouseBar();
    // Only 40 x 30 pixels of the bar's corner are left on the screen. It is then hidden, so that
    // the command below has to show it and in doing so bring it back.
    frame->FloatControlBar(&bar, CPoint(screen.width() - 40, screen.height() - 30));
    frame->ShowControlBar(&bar, FALSE, FALSE);
    ProcessPending();
    ASSERT_FALSE(bar.IsWindowVisible());
    frame->SendMessage(WM_COMMAND, 10955);
    ProcessPending();
    ASSERT_TRUE(bar.IsWindowVisible());
    ASSERT_TRUE(bar.IsFloating());
    const QRect floating = DockOf(&bar)->frameGeometry();
    EXPECT_LE(floating.right() + 1 + 20, screen.width());
    EXPECT_LE(floating.bottom() + 1 + 20, screen.height());
    EXPECT_GE(floating.left(), 0);
    frame->ShowControlBar(&bar, FALSE, FALSE);
}

// --- The frame's bars at start-up and after a restart ------------------------------

struct BarCase {
    const char* name;
    UINT id;
    bool shown;
};
void PrintTo(const BarCase& c, std::ostream* os)
{
    *os << c.name;
}

class FreshProfileBars : public MainFrameTest, public ::testing::WithParamInterface<BarCase> { };

TEST_P(FreshProfileBars, ShowTheirFirstVisibility)
{
    const BarCase& c = GetParam();
    CControlBar* bar = frame->GetControlBar(c.id);
    ASSERT_TRUE(bar && bar->GetSafeHwnd());
    // BOOL is an int in which any nonzero value means true. The conversion to bool makes such a
    // value equal to `shown`.
    EXPECT_EQ(bool(bar->IsWindowVisible()), c.shown);
}

// Other tests build on this table. BarToggles asserts that its bars are hidden before the first
// command, and the Command bar's toggle test expects that bar shown. A changed start-up state has
// to be followed there too.
INSTANTIATE_TEST_SUITE_P(StartUp, FreshProfileBars,
    ::testing::Values(BarCase { "Standard", 4266, true }, BarCase { "Command", 4250, true },
        BarCase { "Property", 10947, true }, BarCase { "Status", AFX_IDW_STATUS_BAR, true },
        BarCase { "Coordinate", 4039, false }, BarCase { "Smartmouse", 10955, false },
        BarCase { "Viewing", 4260, false }, BarCase { "Lines", 4262, false },
        BarCase { "Shapes2D", 4264, false }, BarCase { "Objects3D", 4252, false },
        BarCase { "TextBoxFormatting", 10789, false }, BarCase { "FillColor", 4268, false },
        BarCase { "ObjectColor3D", 4270, false }, BarCase { "LineColor", 4272, false },
        BarCase { "SymbolLibrary", 15421, false }),
    [](const auto& info) { return std::string(info.param.name); });

// --- The colour palettes and the symbol library ------------------------------------

struct ColourPaletteCase {
    const char* name;
    UINT id;
    const char* title;
    // The command buttons only, without the two separators that each of these bars puts in front.
    // The list may be empty, as for the 3-D Object Color palette.
    std::vector<UINT> buttons;
};
void PrintTo(const ColourPaletteCase& c, std::ostream* os)
{
    *os << c.name;
}

class ColourPalettes : public MainFrameTest,
                       public ::testing::WithParamInterface<ColourPaletteCase> { };

TEST_P(ColourPalettes, FloatHiddenWithTheirTitleButtonsAndStripInEitherSet)
{
    const ColourPaletteCase& c = GetParam();
    CPaletteBar* bar = frame->GetColourPalette(c.id);
    ASSERT_TRUE(bar);
    EXPECT_EQ(frame->GetControlBar(c.id), bar);
    CString title;
    bar->GetWindowText(title);
    EXPECT_STREQ(title.GetString(), c.title);
    EXPECT_FALSE(bar->IsWindowVisible());
    EXPECT_TRUE(bar->IsFloating());
    ASSERT_TRUE(DockOf(bar));
    EXPECT_EQ(DockOf(bar)->pos(), QPoint(100, 150));
    EXPECT_TRUE(bar->GetBarStyle() & CBRS_GRIPPER);
    EXPECT_TRUE(bar->GetBarStyle() & CBRS_SIZE_FIXED);
    // The colour grid and its separator strip stand first, each a row.
    ASSERT_EQ(bar->GetCount(), int(c.buttons.size()) + 2);
    // Items 0 and 1 are separators holding room for the grid, so the first command sits at index
    // 2. With four buttons, Fill Color has six items in all.
    EXPECT_EQ(bar->GetItemID(0), UINT(ID_SEPARATOR));
    EXPECT_EQ(bar->GetItemID(1), UINT(ID_SEPARATOR));
    EXPECT_TRUE(bar->GetButtonStyle(0) & TBBS_WRAPPED);
    EXPECT_TRUE(bar->GetButtonStyle(1) & TBBS_WRAPPED);
    ASSERT_TRUE(bar->GetDlgItem(3586));
    // The grid is a child control with id 3586, not a button of the bar. Its size goes with the
    // button set, 120 x 120 for the large one and 96 x 96 for the small one checked below.
    EXPECT_EQ(bar->GetDlgItem(3586)->GetWidget()->size(), QSize(120, 120));
    for (int i = 2; i < bar->GetCount(); ++i)
        EXPECT_EQ(bar->GetItemID(i), c.buttons[std::size_t(i - 2)]) << "button " << i;
    // A palette without buttons still has a strip of one cell: for 3-D Object Color the expected
    // width is 1 * 24, not 0.
    const int cells = std::max(1, int(c.buttons.size()));
    ASSERT_TRUE(bar->GetBitmap());
    EXPECT_EQ(bar->GetBitmap()->size(), QSize(cells * 24, 23));
    // The small set takes its own strip (large id + 1) in its own size.
    const auto large = GetAppContext().largeButtons;
    GetAppContext().largeButtons = 0;
    // The result and the strip's size are only stored while the small set is on and are asserted
    // after the setting is back. A failed ASSERT leaves the test at once and would otherwise leave
    // the small set switched on.
    const BOOL small = bar->LoadBarBitmap();
    const QSize smallSize = bar->GetBitmap() ? bar->GetBitmap()->size() : QSize();
    GetAppContext().largeButtons = large;
    ASSERT_TRUE(small);
    EXPECT_EQ(smallSize, QSize(cells * 16, 15));
    // The setting says large again, yet the bar still has small pictures: it changes size on
    // LoadBarBitmap, not when the setting changes. The call at the end of this test brings the
    // large ones back.
    EXPECT_EQ(bar->GetImageSize(), CSize(16, 15));
    // The small set's grid, in its own cell size.
    ASSERT_TRUE(bar->GetDlgItem(3586));
    EXPECT_EQ(bar->GetDlgItem(3586)->GetWidget()->size(), QSize(96, 96));
    ASSERT_TRUE(bar->LoadBarBitmap());
    EXPECT_EQ(bar->GetImageSize(), CSize(24, 23));
}

INSTANTIATE_TEST_SUITE_P(Bars, ColourPalettes,
    ::testing::Values(
        ColourPaletteCase { "FillColor", 4268, "Fill Color", { 10522, 10523, 10524, 10539 } },
        ColourPaletteCase { "ObjectColor3D", 4270, "3-D Object Color", {} },
        ColourPaletteCase { "LineColor", 4272, "Line Color", { 10540 } }),
    [](const auto& info) { return std::string(info.param.name); });

// A command through the frame's gate shows its bar, the second hides it.
struct ToggleCase {
    const char* name;
    UINT command;
    // The bar's control id, which need not be the command's: 10091 shows bar 4268, while the
    // symbol library uses 15421 for both.
    UINT bar;
    bool beside; // floats beside the Command bar's eighth button
};
void PrintTo(const ToggleCase& c, std::ostream* os)
{
    *os << c.name;
}

class BarToggles : public MainFrameTest, public ::testing::WithParamInterface<ToggleCase> { };

TEST_P(BarToggles, ShowAndHideTheirBar)
{
    const ToggleCase& c = GetParam();
    ASSERT_TRUE(OpenDrawing());
    auto* bar = dynamic_cast<CControlBar*>(frame->GetControlBar(c.bar));
    ASSERT_TRUE(bar);
    ASSERT_FALSE(bar->IsWindowVisible());
    frame->SendMessage(WM_COMMAND, c.command);
    ProcessPending();
    EXPECT_TRUE(messages.beeps().empty());
    ASSERT_TRUE(bar->IsWindowVisible());
    if (c.beside) {
        // The popped-up palette must begin at or to the right of this button's right edge. The
        // button's rectangle is turned into screen coordinates first, to match GetWindowRect.
        CPaletteBar& command = frame->GetCommandBar();
        CRect button;
        ASSERT_TRUE(command.GetItemRect(8, &button));
        command.ClientToScreen(&button);
        CRect floating;
        bar->GetWindowRect(&floating);
        EXPECT_TRUE(bar->IsFloating());
        EXPECT_GE(floating.left, button.right);
        // IsPopup belongs to CPaletteBar, while `bar` is held as a CControlBar. The result of the
        // cast is used without a test, so `beside` may be true only for bars that are palettes.
        EXPECT_TRUE(dynamic_cast<CPaletteBar*>(bar)->IsPopup());
    }
    frame->SendMessage(WM_COMMAND, c.command);
    ProcessPending();
    EXPECT_FALSE(bar->IsWindowVisible());
}

INSTANTIATE_TEST_SUITE_P(Bars, BarToggles,
    ::testing::Values(ToggleCase { "FillColor", 10091, 4268, true },
        ToggleCase { "LineColor", 11066, 4272, true },
        ToggleCase { "SymbolLibrary", 15421, 15421, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameBars, TheCommandBarsFillColorButtonPopsUpItsPalette)
{
    ASSERT_TRUE(OpenDrawing());
    CPaletteBar& command = frame->GetCommandBar();
    ASSERT_EQ(command.GetItemID(13), 10091u);
    // Brings the buttons' enabled state up to date now, with the drawing open, so that isEnabled()
    // does not show the state from before it.
    command.OnUpdateCmdUI(frame, TRUE);
    QAction* action = command.GetButtonAction(13);
    ASSERT_TRUE(action);
    EXPECT_TRUE(action->isEnabled());
    QWidget* button = command.GetToolBarWidget()->widgetForAction(action);
    ASSERT_TRUE(button);
    // A real click on the button's widget, where BarToggles sends the command straight to the
    // frame. This covers the way from the button to the command as well.
    test_support::UserClick(button, QPoint(5, 5));
    ProcessPending();
    CPaletteBar* fill = frame->GetColourPalette(4268);
    EXPECT_TRUE(fill->IsWindowVisible());
    EXPECT_TRUE(fill->IsPopup());
    CString title;
    fill->GetWindowText(title);
    EXPECT_STREQ(title.GetString(), "Fill Color");
    // The same button again hides it.
    test_support::UserClick(button, QPoint(5, 5));
    ProcessPending();
    EXPECT_FALSE(fill->IsWindowVisible());
    EXPECT_TRUE(messages.beeps().empty());
}

TEST_F(FrameBars, ToolbarsMenuTogglesTheSymbolLibraryAndChecksIt)
{
    CSymbolBar* library = frame->GetSymbolBar();
    ASSERT_TRUE(library);
    CString title;
    library->GetWindowText(title);
    EXPECT_STREQ(title.GetString(), "Symbol Library");
    EXPECT_FALSE(library->IsFloating());
    // The item as the menu shows it: its enabling and check, then chosen.
    QWidget* at = frame->GetStandardBar().GetToolBarWidget();
    // Opens the right-click menu and returns the item's enabled and checked state as they were
    // before any choice. With `choose` true it then clicks the item. `found` is a separate flag
    // because a missing item would look the same as one greyed and unchecked.
    auto item = [&](bool choose) {
        std::pair<bool, bool> state { false, false };
        bool found = false;
        // Queued ahead of the click for the same reason as in RightClick: the open menu may keep
        // control until something closes it. The lambda captures locals by reference, so it has to
        // run before `item` returns.
        QTimer::singleShot(50, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* a : menu->actions())
                if (a->text() == "S&ymbol Library") {
                    found = true;
                    state = { a->isEnabled(), a->isChecked() };
                    if (choose) {
                        // Choosing an item closes the menu by itself, so this branch returns
                        // without the close() below. That call is for the runs that only look, or
                        // that do not find the item.
                        test_support::UserClick(menu, menu->actionGeometry(a).center());
                        return;
                    }
                }
            menu->close();
        });
        test_support::UserMove(at, QPoint(2, 2));
        test_support::UserPress(at, QPoint(2, 2), Qt::RightButton);
        test_support::UserRelease(at, QPoint(2, 2), Qt::RightButton);
        ProcessPending();
        EXPECT_TRUE(found);
        return state;
    };
    // Three readings in a row: unchecked, and choosing shows the bar; checked, and choosing hides
    // it; unchecked again, this time only looked at. The pair is always the state before the
    // click, so each check mark reports the previous choice.
    EXPECT_EQ(item(true), std::make_pair(true, false));
    EXPECT_TRUE(library->IsWindowVisible());
    EXPECT_EQ(item(true), std::make_pair(true, true));
    EXPECT_FALSE(library->IsWindowVisible());
    EXPECT_EQ(item(false), std::make_pair(true, false));
}

TEST_F(FrameBars, EnableColorBarsTouchesOnlyTheShownCommandBarAndFillColor)
{
    CPaletteBar& command = frame->GetCommandBar();
    CPaletteBar* fill = frame->GetColourPalette(4268);
    CPaletteBar* line = frame->GetColourPalette(4272);
    // The palette starts hidden, and EnableColorBars passes over a hidden bar, so without this the
    // first half of the test would find it still enabled.
    frame->ShowControlBar(fill, TRUE, FALSE);
    ProcessPending();
    frame->EnableColorBars(FALSE);
    EXPECT_FALSE(command.IsWindowEnabled());
    EXPECT_FALSE(fill->IsWindowEnabled());
    EXPECT_TRUE(line->IsWindowEnabled()); // not one of them
    frame->EnableColorBars(TRUE);
    EXPECT_TRUE(command.IsWindowEnabled());
    EXPECT_TRUE(fill->IsWindowEnabled());
    // A hidden one is left as it is.
    frame->ShowControlBar(fill, FALSE, FALSE);
    // The palette was enabled when it was hidden, so it must still be enabled after this call,
    // while the shown Command bar is disabled. The last call of the test enables that bar again.
    frame->EnableColorBars(FALSE);
    EXPECT_TRUE(fill->IsWindowEnabled());
    EXPECT_FALSE(command.IsWindowEnabled());
    frame->EnableColorBars(TRUE);
}

TEST_F(FrameBars, AFillColorPaletteDockedAtTheTopTakesItsHeightFromTheWorkspace)
{
    CPaletteBar* fill = frame->GetColourPalette(4268);
    CRect before;
    frame->GetWorkspaceRect(&before);
    // Shown floating: the drawing windows keep their room.
    frame->ShowControlBar(fill, TRUE, FALSE);
    ProcessPending();
    CRect floating;
    frame->GetWorkspaceRect(&floating);
    EXPECT_EQ(floating, before);
    frame->DockControlBar(fill, AFX_IDW_DOCKBAR_TOP);
    ProcessPending();
    CRect docked;
    frame->GetWorkspaceRect(&docked);
    // At least the height of one large picture, 23 pixels, must go from the top. The exact amount
    // depends on the grid and the borders, so only a lower bound is given.
    EXPECT_GE(docked.top, before.top + 23);
    EXPECT_EQ(docked.bottom, before.bottom);
    frame->ShowControlBar(fill, FALSE, FALSE);
    ProcessPending();
    CRect hidden;
    frame->GetWorkspaceRect(&hidden);
    // The bar is still docked at the top but hidden, and must then give back all the room it took.
    EXPECT_EQ(hidden, before);
}

TEST_F(FrameBars, PropertyAndSmartmouseBarsHaveTheirPlacesButtonsAndTitles)
{
    CPaletteBar& property = frame->GetPropertyBar();
    EXPECT_EQ(frame->GetPropertyBarKind(), 1);
    CString title;
    property.GetWindowText(title);
    EXPECT_STREQ(title.GetString(), "Property");
    ASSERT_EQ(property.GetCount(), 3);
    EXPECT_EQ(property.GetItemID(0), 57637u);
    EXPECT_EQ(property.GetItemID(2), 10000u);
    ASSERT_TRUE(property.GetBitmap());
    // One cell for each of the three buttons: 72 x 23 in the large set.
    EXPECT_EQ(property.GetBitmap()->size(), QSize(3 * 24, 23));
    QMainWindow* main = frame->GetMainWindow();
    ASSERT_TRUE(DockOf(&property));
    EXPECT_EQ(main->dockWidgetArea(DockOf(&property)), Qt::TopDockWidgetArea);
    EXPECT_EQ(main->dockWidgetArea(DockOf(&frame->GetCommandBar())), Qt::LeftDockWidgetArea);
    // Docked top or bottom only: a request for the left takes the top.
    EXPECT_FALSE(DockOf(&property)->isAreaAllowed(Qt::LeftDockWidgetArea));

    CSmartmouseBar& smart = frame->GetSmartmouseBar();
    smart.GetWindowText(title);
    EXPECT_STREQ(title.GetString(), "Smartmouse Priority List");
    ASSERT_EQ(smart.GetCount(), 20);
    EXPECT_EQ(main->dockWidgetArea(DockOf(&smart)), Qt::RightDockWidgetArea);
    // Buttons 4, 9, 14 and 19 end a row, the last one included, which gives the four rows of five.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ((smart.GetButtonStyle(i) & TBBS_WRAPPED) != 0, i % 5 == 4) << "button " << i;
}

TEST_F(FrameBars, SmartmouseBarFollowsTheSmartMouseList)
{
    CSmartmouseBar& smart = frame->GetSmartmouseBar();
    std::vector<int>& list = GetAppContext().smartMousePriority;
    const std::vector<int> kept = list;
    // 10072 shows as 15425; 12345 has no button and ends the walk.
    list = { 15429, 10072, 12345, 15426 };
    smart.OnUpdateCmdUI(frame, TRUE);
    list = kept;
    // 15429 leads and 10072 follows as 15425. The walk stops at 12345, so 15426 is not reached and
    // stands at index 4, behind 15438 and 15427, instead of coming third.
    const UINT order[] = { 15429, 15425, 15438, 15427, 15426, 15433 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(smart.GetItemID(i), order[i]) << "button " << i;
    UINT id = 0;
    UINT style = 0;
    int image = -1;
    smart.GetButtonInfo(0, id, style, image);
    EXPECT_EQ(image, 4); // the picture went with its command
    for (int i = 0; i < smart.GetCount(); ++i)
        EXPECT_TRUE(smart.GetButtonStyle(i) & TBBS_CHECKBOX) << "button " << i;
    // Without a handler a button stays enabled.
    EXPECT_FALSE(smart.GetButtonStyle(0) & TBBS_DISABLED);
    // The rows keep their ends: five a row.
    for (int i = 0; i < smart.GetCount(); ++i)
        EXPECT_EQ((smart.GetButtonStyle(i) & TBBS_WRAPPED) != 0, i % 5 == 4) << "button " << i;
}

TEST_F(FrameBars, ViewToolbarTogglesTheStandardBar)
{
    CStandardBar& standard = frame->GetStandardBar();
    ASSERT_TRUE(standard.IsWindowVisible());
    // The menu item and command 59392 work the same toggle: the first hides the bar and the second
    // shows it again.
    ASSERT_TRUE(ChooseFromMenu("&View", "&Toolbar"));
    ProcessPending();
    EXPECT_FALSE(standard.IsWindowVisible());
    frame->SendMessage(WM_COMMAND, 59392);
    ProcessPending();
    EXPECT_TRUE(standard.IsWindowVisible());
    frame->SendMessage(WM_COMMAND, 10947);
    ProcessPending();
    EXPECT_FALSE(frame->GetPropertyBar().IsWindowVisible());
    EXPECT_FALSE(frame->GetPropertyBar().IsShown());
}

TEST_F(FrameBars, BarsMovedFloatedAndHiddenReturnAfterARestart)
{
    // What a user did: the property bar to the bottom, Lines floated at
    // (300, 200), the Smartmouse bar shown, the Standard and Command bars
    // hidden, the status bar hidden.
    frame->DockControlBar(&frame->GetPropertyBar(), AFX_IDW_DOCKBAR_BOTTOM);
    frame->FloatControlBar(frame->GetToolPalette(2), CPoint(300, 200));
    frame->ShowControlBar(frame->GetToolPalette(2), TRUE, FALSE);
    // The Line Color palette floated at (420, 260) and shown, the symbol
    // library shown (before the Smartmouse pop-up: a window shown after it
    // would take the keyboard from it, and it would hide).
    frame->FloatControlBar(frame->GetColourPalette(4272), CPoint(420, 260));
    frame->ShowControlBar(frame->GetColourPalette(4272), TRUE, FALSE);
    frame->SendMessage(WM_COMMAND, 15421);
    frame->SendMessage(WM_COMMAND, 10955);
    frame->SendMessage(WM_COMMAND, 10526);
    frame->SendMessage(WM_COMMAND, 59392);
    frame->SendMessage(WM_COMMAND, 59393);
    ProcessPending();
    ASSERT_FALSE(frame->GetStatusBar().IsWindowVisible());
    ASSERT_TRUE(frame->GetSymbolBar()->IsWindowVisible());
    frame->SendMessage(WM_CLOSE);
    ProcessPending();
    // The frame may already be deleted, so the old pointer is only compared and never followed.
    // The handle must no longer lead to it.
    ASSERT_NE(CWnd::FromHandle(frameHandle), frame) << "the frame did not close";

    // Python reads the layout the frame left.
    const QString python = QStandardPaths::findExecutable("python3");
    if (!python.isEmpty()) {
        QProcess p;
        // Read by a parser that shares no code with the program. strict=True refuses a section or
        // key that occurs twice, and interpolation=None leaves percent signs alone. It prints the
        // count followed by one id for each bar.
        p.start(python,
            { "-c",
                "import configparser,sys\n"
                "c=configparser.ConfigParser(interpolation=None,strict=True)\n"
                "c.read(sys.argv[1])\n"
                "n=int(c['General-Summary']['Bars'])\n"
                "print(n, ' '.join(c['General-Bar%d' % i]['BarID'] for i in range(n)))",
                dir.path() + "/tessaly.ini" });
        ASSERT_TRUE(p.waitForFinished(10000));
        // A missing section or key raises an exception in the script and ends it with a nonzero
        // code, so this also proves that each bar from 0 to n - 1 has its section and its BarID.
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(' ');
        ASSERT_GE(out.size(), 2);
        EXPECT_GT(out[0].toInt(), 4);
        // The first word is the count and the others are ids, so n bars give n + 1 words.
        EXPECT_EQ(out.size() - 1, out[0].toInt());
        for (const char* id : { "10947", "4268", "4270", "4272", "15421" })
            EXPECT_TRUE(out.contains(id)) << id << " in " << out.join(' ').toStdString();
    }

    // The fixture's frame and frameHandle and the application's m_pMainWnd all still refer to the
    // closed frame. The three have to be moved to the new one together before anything else uses
    // them.
    frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrame(kMainFrameResource));
    frameHandle = frame->GetSafeHwnd();
    app->m_pMainWnd = frame;
    frame->GetWidget()->resize(900, 650);
    frame->ShowWindow(SW_SHOW);
    ProcessPending();
    QMainWindow* main = frame->GetMainWindow();
    CToolPaletteBar* lines = frame->GetToolPalette(2);
    EXPECT_TRUE(lines->IsWindowVisible());
    EXPECT_TRUE(lines->IsFloating());
    EXPECT_EQ(DockOf(lines)->pos(), QPoint(300, 200));
    EXPECT_EQ(main->dockWidgetArea(DockOf(&frame->GetPropertyBar())), Qt::BottomDockWidgetArea);
    EXPECT_TRUE(frame->GetSmartmouseBar().IsWindowVisible());
    EXPECT_FALSE(frame->GetStatusBar().IsWindowVisible());
    CPaletteBar* lineColour = frame->GetColourPalette(4272);
    ASSERT_TRUE(lineColour);
    EXPECT_TRUE(lineColour->IsWindowVisible());
    EXPECT_TRUE(lineColour->IsFloating());
    EXPECT_EQ(DockOf(lineColour)->pos(), QPoint(420, 260));
    EXPECT_FALSE(frame->GetColourPalette(4268)->IsWindowVisible());
    EXPECT_TRUE(frame->GetSymbolBar()->IsWindowVisible());
    // Always shown, whatever the layout kept.
    EXPECT_TRUE(frame->GetStandardBar().IsWindowVisible());
    EXPECT_TRUE(frame->GetCommandBar().IsWindowVisible());
    EXPECT_TRUE(frame->GetPropertyBar().IsWindowVisible());
}

TEST_F(FrameBars, APopupPaletteHidesAfterAPickAndOnEscUntilDraggedOut)
{
    ASSERT_TRUE(OpenDrawing());
    CToolPaletteBar* lines = frame->GetToolPalette(2);
    // The command is a toggle, so this may be called only while the palette is hidden; otherwise
    // it would hide it. Returns whether the palette is visible afterwards.
    auto show = [&] {
        frame->SendMessage(WM_COMMAND, 10528);
        // Updates the buttons' enabled state before `pick` clicks one, since a disabled button
        // would send no command.
        lines->OnUpdateCmdUI(frame, TRUE);
        ProcessPending();
        return lines->IsWindowVisible();
    };
    auto pick = [&] {
        QWidget* button = lines->GetToolBarWidget()->widgetForAction(lines->GetButtonAction(0));
        test_support::UserClick(button, QPoint(5, 5));
        ProcessPending();
    };
    ASSERT_TRUE(show());
    EXPECT_TRUE(lines->IsPopup());
    QDockWidget* dock = DockOf(lines);
    ASSERT_TRUE(dock && dock->isFloating());
    // A pop-up has no close button, while the same palette gets one once it is moved away and
    // counts as an ordinary floating bar.
    EXPECT_FALSE(dock->features() & QDockWidget::DockWidgetClosable);
    pick();
    ASSERT_FALSE(g_reached.empty());
    EXPECT_EQ(g_reached.back().id, 10025u);
    EXPECT_FALSE(lines->IsWindowVisible());

    ASSERT_TRUE(show());
    QWidget* button = lines->GetToolBarWidget()->widgetForAction(lines->GetButtonAction(0));
    test_support::UserKeyInto(button, Qt::Key_Escape);
    ProcessPending();
    EXPECT_FALSE(lines->IsWindowVisible());

    // Dragged by its caption to another place: an ordinary floating bar,
    // which a pick leaves open.
    ASSERT_TRUE(show());
    // Moves the dock widget from code. No mouse drag takes place, so it is the change of position
    // itself that must end the pop-up state.
    dock->move(dock->pos() + QPoint(40, 30));
    ProcessPending();
    EXPECT_FALSE(lines->IsPopup());
    EXPECT_TRUE(dock->features() & QDockWidget::DockWidgetClosable);
    pick();
    EXPECT_TRUE(lines->IsWindowVisible());
    // Esc hides it all the same.
    button = lines->GetToolBarWidget()->widgetForAction(lines->GetButtonAction(0));
    test_support::UserKeyInto(button, Qt::Key_Escape);
    ProcessPending();
    EXPECT_FALSE(lines->IsWindowVisible());
}

// Each toggle pops its palette up with every button in sight, none left
// over for the tool bar's overflow menu.
TEST_F(FrameBars, APoppedUpPaletteShowsAllItsButtons)
{
    struct Toggle {
        UINT command;
        CPaletteBar* bar;
    };
    // Commands 10527 to 10530 belong to palettes 1 to 4 in that order. The Smartmouse bar has its
    // own getter but must behave the same way.
    const Toggle toggles[] = { { 10527, frame->GetToolPalette(1) },
        { 10528, frame->GetToolPalette(2) }, { 10529, frame->GetToolPalette(3) },
        { 10530, frame->GetToolPalette(4) }, { 10955, &frame->GetSmartmouseBar() } };
    for (const Toggle& t : toggles) {
        frame->SendMessage(WM_COMMAND, t.command);
        ProcessPending();
        ASSERT_TRUE(t.bar->IsWindowVisible()) << t.command;
        ASSERT_TRUE(t.bar->IsFloating()) << t.command;
        for (int i = 0; i < t.bar->GetCount(); ++i)
            EXPECT_TRUE(t.bar->GetButtonWidget(i)->isVisible()) << t.command << " button " << i;
        // Hidden again before the next one opens, so each palette is looked at alone.
        frame->SendMessage(WM_COMMAND, t.command);
        ProcessPending();
    }
}

TEST_F(FrameBars, APopupPaletteHidesWhenTheKeyboardLeavesItUnlessDraggedOut)
{
    ASSERT_TRUE(OpenDrawing());
    CToolPaletteBar* lines = frame->GetToolPalette(2);
    QDockWidget* dock = DockOf(lines);
    ASSERT_TRUE(dock);
    auto show = [&] {
        frame->SendMessage(WM_COMMAND, 10528);
        ProcessPending();
        // True only if the keyboard focus is inside the palette as well. A palette that never had
        // it could not lose it, and the test would then say nothing about hiding.
        return lines->IsWindowVisible() && dock->isAncestorOf(QApplication::focusWidget());
    };
    // The user clicks into the drawing: the keyboard goes there.
    auto clickDrawing = [&] {
        QWidget* drawing = ActiveViewWidget();
        // A floating palette is a window of its own, and a widget has focus only while its window
        // is the active one, so the drawing's window is activated before the click.
        drawing->activateWindow();
        test_support::UserClick(drawing, QPoint(40, 40));
        ProcessPending();
        return drawing->hasFocus();
    };
    ASSERT_TRUE(show());
    ASSERT_TRUE(lines->IsPopup());
    ASSERT_TRUE(clickDrawing());
    EXPECT_FALSE(lines->IsWindowVisible());

    // Dragged out, it stays when the keyboard leaves it.
    ASSERT_TRUE(show());
    dock->move(dock->pos() + QPoint(40, 30));
    ProcessPending();
    ASSERT_FALSE(lines->IsPopup());
    // Puts the keyboard back into the palette after the move. Otherwise the click into the drawing
    // might take nothing from it, and that it stays open would prove nothing.
    lines->SetFocus();
    ProcessPending();
    ASSERT_TRUE(clickDrawing());
    EXPECT_TRUE(lines->IsWindowVisible());
}

// Under a modal window a left click on any palette bar only beeps: no
// command goes and a pop-up stays.
TEST_F(FrameBars, ALeftClickOnAPaletteBarOnlyBeepsWhileModal)
{
    ASSERT_TRUE(OpenDrawing());
    frame->SendMessage(WM_COMMAND, 10528);
    ProcessPending();
    CToolPaletteBar* lines = frame->GetToolPalette(2);
    ASSERT_TRUE(lines->IsWindowVisible());
    struct Target {
        const char* name;
        CPaletteBar* bar;
        UINT command;
    };
    const Target targets[] = {
        { "pop-up palette", lines, 10025 },
        { "Command bar", &frame->GetCommandBar(), 10025 },
        { "Standard bar", &frame->GetStandardBar(), 10019 },
    };
    auto click = [&](const Target& t) {
        QWidget* button = t.bar->GetButtonWidget(t.bar->CommandToIndex(t.command));
        // The test for null follows because EXPECT does not stop the lambda: a missing button is
        // reported and the click is left out.
        EXPECT_TRUE(button) << t.name;
        if (button) {
            test_support::UserClick(button, QPoint(5, 5));
        }
        ProcessPending();
    };
    frame->SetModalActive(TRUE);
    for (const Target& t : targets) {
        const std::size_t beeps = messages.beeps().size();
        const std::size_t reached = g_reached.size();
        click(t);
        EXPECT_EQ(messages.beeps().size(), beeps + 1) << t.name;
        EXPECT_EQ(g_reached.size(), reached) << t.name;
    }
    // The clicks also went to the Command bar and the Standard bar, and neither may have hidden
    // the pop-up.
    EXPECT_TRUE(lines->IsWindowVisible());
    // The caption of a docked palette bar's frame: no drag starts.
    QDockWidget* commandDock = DockOf(&frame->GetCommandBar());
    ASSERT_TRUE(commandDock);
    // The click below lands 3 pixels from the top of the dock widget. It meets the caption only if
    // the bar inside begins lower than that.
    ASSERT_GT(commandDock->widget()->geometry().top(), 3) << "no caption above the bar";
    const std::size_t beeps = messages.beeps().size();
    test_support::UserClick(commandDock, QPoint(commandDock->width() / 2, 3));
    ProcessPending();
    EXPECT_EQ(messages.beeps().size(), beeps + 1);
    frame->SetModalActive(FALSE);
    // Afterwards a click runs its command.
    click(targets[1]);
    // Still the one beep from the caption: the click after the flag was cleared adds none, and its
    // command arrives as the last entry in g_reached.
    EXPECT_EQ(messages.beeps().size(), beeps + 1);
    ASSERT_FALSE(g_reached.empty());
    EXPECT_EQ(g_reached.back().id, 10025u);
}

TEST_F(FrameBars, TheCommandBarLeavesWithTheLastDrawingAndComesBack)
{
    RecordingDrawing* doc = OpenDrawing();
    ASSERT_TRUE(doc);
    CPaletteBar& bar = frame->GetCommandBar();
    ASSERT_TRUE(bar.IsWindowVisible());
    // `doc` is not touched after this call, because an MFC document normally deletes itself when
    // it closes.
    doc->OnCloseDocument();
    ProcessPending();
    EXPECT_TRUE(frame->AreFloatingBarsHidden());
    EXPECT_FALSE(bar.IsWindowVisible());
    ASSERT_TRUE(OpenDrawing());
    EXPECT_FALSE(frame->AreFloatingBarsHidden());
    EXPECT_TRUE(bar.IsWindowVisible());
}

// The Command bar and the Fill Color palette, shown or hidden when the last
// drawing closes: gone while no drawing is open, back as they were with the
// next one; the other palettes are left alone.
struct LeavingCase {
    const char* name;
    // Whether the bar is shown at the moment the last drawing closes, and so also what it must
    // return to with the next drawing.
    bool commandBar;
    bool fillColour;
};
void PrintTo(const LeavingCase& c, std::ostream* os)
{
    *os << c.name;
}

class FloatingBarsLeave : public MainFrameTest,
                          public ::testing::WithParamInterface<LeavingCase> { };

TEST_P(FloatingBarsLeave, WithTheLastDrawingAndComeBackAsTheyWere)
{
    const LeavingCase& c = GetParam();
    RecordingDrawing* doc = OpenDrawing();
    ASSERT_TRUE(doc);
    CPaletteBar& command = frame->GetCommandBar();
    CPaletteBar* fill = frame->GetColourPalette(4268);
    CPaletteBar* line = frame->GetColourPalette(4272);
    ASSERT_TRUE(fill && line);
    frame->ShowControlBar(&command, c.commandBar, FALSE);
    frame->ShowControlBar(fill, c.fillColour, FALSE);
    // Shown in each case as the counterpart: it must stay visible both while no drawing is open
    // and after the next one opens.
    frame->ShowControlBar(line, TRUE, FALSE);
    ProcessPending();
    doc->OnCloseDocument();
    ProcessPending();
    EXPECT_FALSE(command.IsWindowVisible());
    EXPECT_FALSE(fill->IsWindowVisible());
    EXPECT_TRUE(line->IsWindowVisible());
    ASSERT_TRUE(OpenDrawing());
    EXPECT_EQ(bool(command.IsWindowVisible()), c.commandBar);
    EXPECT_EQ(bool(fill->IsWindowVisible()), c.fillColour);
    EXPECT_TRUE(line->IsWindowVisible());
}

// The four combinations of two switches. The cases with a hidden bar matter as much as the others,
// since opening a drawing must not show a bar that was hidden before.
INSTANTIATE_TEST_SUITE_P(Bars, FloatingBarsLeave,
    ::testing::Values(LeavingCase { "BothShown", true, true },
        LeavingCase { "FillColourOnly", false, true },
        LeavingCase { "CommandBarOnly", true, false },
        LeavingCase { "NeitherShown", false, false }),
    [](const auto& info) { return std::string(info.param.name); });

// --- The strips as an outside program reads them --------------------------------------

struct StripFile {
    int id;
    // The width of one picture. A strip may hold any whole number of them side by side, so the
    // total width is not given.
    int cellWidth;
    int height;
};
void PrintTo(const StripFile& s, std::ostream* os)
{
    *os << s.id << ".png";
}

class StripFiles : public ::testing::TestWithParam<StripFile> { };

TEST_P(StripFiles, HaveTheirCellSize)
{
    const StripFile& s = GetParam();
    std::string error;
    // Two outcomes are kept apart: no size means the tool is not installed, and the test is
    // skipped; a message in `error` means the tool ran into trouble, and the test fails.
    const std::optional<QSize> size = IdentifyStrip(s.id, &error);
    if (!size)
        GTEST_SKIP() << "ImageMagick's identify is not installed";
    ASSERT_TRUE(error.empty()) << error;
    // Needed beside the remainder test, because a width of 0 also leaves no remainder. A strip of
    // 216 pixels passes as nine cells of 24.
    EXPECT_GT(size->width(), 0);
    EXPECT_EQ(size->width() % s.cellWidth, 0) << size->width();
    EXPECT_EQ(size->height(), s.height);
}

// Every strip the bars and the picture tables name.
std::vector<StripFile> AllStrips()
{
    std::vector<StripFile> list;
    // The large set, with pictures of 24 x 23. The list after it is the small set with 16 x 15,
    // where 4250 has its counterpart in 5402 and palette 4268 in 4269. A new strip has to be
    // entered under its own size.
    for (int id : { 4520, 4521, 4522, 4523, 4524, 4525, 4526, 4527, 4528, 4529, 4530, 5326, 4540,
             4541, 4542, 4543, 4544, 4545, 4546, 4547, 4549, 5304, 5314, 5312, 5316, 4266, 4250,
             4252, 4260, 4262, 4264, 11002, 10955, 4268, 4270, 4272 })
        list.push_back({ id, 24, 23 });
    for (int id : { 4500, 4501, 4502, 4503, 4510, 4504, 4505, 4506, 4507, 4508, 4531, 5325, 4560,
             4561, 4562, 4563, 4564, 4565, 4566, 4567, 4569, 5055, 5313, 5308, 5315, 5404, 5402,
             5399, 5406, 5401, 5403, 11006, 10978, 4269, 4271, 4273 })
        list.push_back({ id, 16, 15 });
    return list;
}

// AllStrips runs while googletest sets up its list of tests, before any fixture exists, so it may
// use constants only and no application context.
INSTANTIATE_TEST_SUITE_P(Bitmaps, StripFiles, ::testing::ValuesIn(AllStrips()));

} // namespace
