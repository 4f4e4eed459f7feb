// Resizable dialogs: the layout arithmetic of the controls' behaviours, the
// placement record in the profile, and a dialog resized by its grip, closed
// and opened again (also from the profile file alone, as after a restart);
// a resizable property sheet likewise.
#include "../support/user_input.h"
#include "platform/dialog.h"
#include "platform/frame.h"
#include "platform/profile.h"
#include "platform/property_sheet.h"
#include "platform/resources.h"
#include "platform/window_pos_store.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QSizeGrip>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Checks that resizable windows lay out their controls by shares of the growth and come back at
// their saved place. The first tests call the arithmetic directly: FlexPlace, the text form of a
// WINDOWPLACEMENT, and the clamping to screens. The rest run real windows through a fixture that
// points the profile at a temporary file: a window is opened, measured, dragged by its grip,
// closed, and opened again from a new object, so the place has to come from the profile.
// Measurements depend on the event loop having run after each change.
TEST(FlexLayout, GrowthIsSharedByTheBehaviours)
{
    const CRect r(10, 20, 60, 40);
    // A quarter of 7 is 1.75, cut down to 1 and not rounded to 2; both edges move by it, so the
    // width stays 50. Negative growth counts as none, so the last case returns the base rectangle.
    struct Case {
        const char* name;
        CQvFlexHorizontal horz;
        CQvFlexVertical vert;
        int dx, dy;
        CRect expected;
    } cases[] = {
        { "fixed", FlexHorzFixed, FlexVertFixed, 100, 50, CRect(10, 20, 60, 40) },
        { "move", FlexHorzMove, FlexVertMove, 100, 50, CRect(110, 70, 160, 90) },
        { "stretch", FlexHorzStretch, FlexVertStretch, 100, 50, CRect(10, 20, 160, 90) },
        { "a quarter of 7 is 1", CQvFlexHorizontal(0.25f, 0.25f), CQvFlexVertical(0.25f, 0.25f), 7,
            7, CRect(11, 21, 61, 41) },
        { "smaller than the base puts it back", FlexHorzMove, FlexVertStretch, -30, -10,
            CRect(10, 20, 60, 40) },
    };
    for (const Case& c : cases) {
        const CRect got = FlexPlace(r, c.horz, c.vert, c.dx, c.dy);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(WindowPosStore, TheRecordOfTenNumbersRoundTrips)
{
    WINDOWPLACEMENT p;
    // The text holds flags, show command, minimised point, maximised point and the normal
    // rectangle as left, top, right, bottom. The rectangle's four values differ, so a swapped pair
    // would show.
    p.flags = 2;
    p.showCmd = 3;
    p.ptMinPosition = { -1, -1 };
    p.ptMaxPosition = { -8, -30 };
    p.rcNormalPosition = { 120, 80, 560, 410 };
    const CString text = FormatWindowPos(p);
    EXPECT_STREQ(text, "2,3,-1,-1,-8,-30,120,80,560,410");
    const std::optional<WINDOWPLACEMENT> back = ParseWindowPos(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->flags, 2u);
    EXPECT_EQ(back->showCmd, 3u);
    EXPECT_EQ(back->ptMaxPosition.y, -30);
    EXPECT_EQ(CRect(back->rcNormalPosition), CRect(120, 80, 560, 410));

    // In turn: nine numbers, eleven, a letter for a number, no text, an empty field, and a number
    // too large for 32 bits. Each must give no placement at all, not a partly filled one.
    for (const char* bad : { "0,1,-1,-1,-1,-1,120,80,560", "0,1,-1,-1,-1,-1,120,80,560,410,7",
             "0,1,-1,-1,-1,-1,120,80,560,x", "", "0,1,-1,-1,-1,-1,120,80,,410",
             "0,1,-1,-1,-1,-1,120,80,560,99999999999" })
        EXPECT_FALSE(ParseWindowPos(bad)) << bad;
}

TEST(WindowPosStore, ARectangleIsKeptOnTheScreensThereAre)
{
    // The first two keep their size and only move: 400 wide against the right edge at 1024 gives
    // left 624, and a bottom of 900 is 132 too low, so the top goes from 600 to 468.
    const std::vector<CRect> screens { CRect(0, 0, 1024, 768), CRect(1024, 0, 2048, 768) };
    // Saved on a third screen that has gone: brought onto the first.
    EXPECT_EQ(ClampToScreens(CRect(3000, 100, 3400, 400), screens), CRect(624, 100, 1024, 400));
    // Mostly on the second screen: kept there, pulled in at the bottom.
    EXPECT_EQ(ClampToScreens(CRect(1200, 600, 1500, 900), screens), CRect(1200, 468, 1500, 768));
    // Larger than any screen: cut to it.
    EXPECT_EQ(ClampToScreens(CRect(-50, -50, 1200, 900), screens), CRect(0, 0, 1024, 768));
}

// The dialog's number, 9410, turns up again in the profile section DlgCtrlID:9410 that the tests
// read and write.
constexpr char kResizable[] = R"(DIALOG 9410
CAPTION "Resizable"
SIZE 200 100
FONT 8 "MS Sans Serif"
STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME
EDIT 10 "" 5 5 120 12 WS_BORDER | WS_TABSTOP
LISTBOX 11 "" 5 22 120 60 WS_BORDER
BUTTON 1 "OK" 150 5 40 14 BS_DEFPUSHBUTTON | WS_TABSTOP
BUTTON 2 "Cancel" 150 22 40 14 WS_TABSTOP
)";

constexpr char kOther[] = R"(DIALOG 9411
CAPTION "Other"
SIZE 150 80
FONT 8 "MS Sans Serif"
STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME
BUTTON 1 "OK" 100 5 40 14 BS_DEFPUSHBUTTON | WS_TABSTOP
BUTTON 2 "Cancel" 100 22 40 14 WS_TABSTOP
)";

// Registers its controls by id in the constructor, before any control exists; the rectangles they
// start from are known only once the window is created from the template.
class ResizableDialog : public CDialog {
public:
    ResizableDialog()
    {
        AddFlexItem(10, FlexHorzStretch, FlexVertFixed);
        AddFlexItem(11, FlexHorzStretch, FlexVertStretch);
        AddFlexItem(1, FlexHorzMove, FlexVertFixed);
        AddFlexItem(2, FlexHorzMove, FlexVertFixed);
    }
};

// GoogleTest makes a new fixture for each test, so each starts with an empty folder and no saved
// places.
class ResizableDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SetProfilePath(QString(m_dir.path() + "/tessaly.ini").toUtf8().constData());
    }
    // Runs before the fixture, and with it the folder, is destroyed, so the profile is not left
    // pointing at a deleted file.
    void TearDown() override { SetProfilePath(nullptr); }

    static DialogTemplate Template(const char* text, const char* name)
    {
        CString error;
        auto t = ParseDialogTemplate(text, name, error);
        EXPECT_TRUE(t) << error.GetString();
        return *t;
    }

    // A failed ASSERT here leaves only this helper, not the calling test. The loop runs at the end
    // so that pending layout is done before the caller measures anything.
    static void Open(CDialog& dialog, const DialogTemplate& t)
    {
        ASSERT_TRUE(dialog.CreateIndirect(t));
        dialog.ShowWindow(SW_SHOW);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.GetWidget()));
        test_support::LetTheLoopRun();
    }

    // Converts to client coordinates, so moving the window alone does not change the result.
    static CRect ControlRect(CDialog& dialog, int id)
    {
        CRect r;
        dialog.GetDlgItem(id)->GetWindowRect(&r);
        dialog.ScreenToClient(&r);
        return r;
    }

    static QRect Place(CDialog& dialog) { return dialog.GetWidget()->geometry(); }

    // Drags the size grip by `by`, as a person does.
    static void DragGrip(CDialog& dialog, QPoint by)
    {
        auto* grip = dialog.GetWidget()->findChild<QSizeGrip*>();
        ASSERT_TRUE(grip);
        ASSERT_TRUE(grip->isVisible());
        // Points of the window as it was when the drag began: the grip
        // moves on with the corner.
        QWidget* window = dialog.GetWidget();
        const QPoint from = grip->mapTo(window, grip->rect().center());
        test_support::UserDrag(window, from, from + by, 4);
        test_support::LetTheLoopRun();
    }

    QTemporaryDir m_dir;
};

TEST_F(ResizableDialogTest, ControlsFollowTheGripAndTheWindowComesBackAtItsPlace)
{
    const DialogTemplate t = Template(kResizable, "9410");
    QRect resized;
    CRect edit, list, ok;
    {
        ResizableDialog dialog;
        Open(dialog, t);
        const QRect first = Place(dialog);
        const CRect edit0 = ControlRect(dialog, 10), list0 = ControlRect(dialog, 11),
                    ok0 = ControlRect(dialog, 1);
        DragGrip(dialog, QPoint(100, 60));
        resized = Place(dialog);
        ASSERT_EQ(resized.size(), first.size() + QSize(100, 60));
        edit = ControlRect(dialog, 10);
        list = ControlRect(dialog, 11);
        ok = ControlRect(dialog, 1);
        // The edit gains width only, the list width and height, and the button moves without
        // growing, as the constructor registered them.
        EXPECT_EQ(edit, CRect(edit0.left, edit0.top, edit0.right + 100, edit0.bottom));
        EXPECT_EQ(list, CRect(list0.left, list0.top, list0.right + 100, list0.bottom + 60));
        EXPECT_EQ(ok, CRect(ok0.left + 100, ok0.top, ok0.right + 100, ok0.bottom));

        // It never shrinks below its first size.
        DragGrip(dialog, QPoint(-300, -300));
        // The drag asks for far more than the 100 by 60 gained, so the minimum size must stop it,
        // and the button must be back exactly where it began.
        EXPECT_EQ(Place(dialog).size(), first.size());
        EXPECT_EQ(ControlRect(dialog, 1), ok0);
        DragGrip(dialog, QPoint(100, 60));
        ASSERT_EQ(Place(dialog).size(), resized.size());
        // Moved as well as resized.
        dialog.GetWidget()->move(dialog.GetWidget()->pos() + QPoint(30, 20));
        test_support::LetTheLoopRun();
        resized = Place(dialog);
        // Left by Cancel, so the place is expected to be saved even when the dialog's input is
        // dropped.
        test_support::UserPressButton(
            dynamic_cast<CDialogControl*>(dialog.GetDlgItem(2))->GetControlWidget());
        test_support::LetTheLoopRun();
        dialog.DestroyWindow();
    }
    const CString record = GetProfileString("DlgCtrlID:9410", "WindowPos", "");
    EXPECT_FALSE(record.IsEmpty());

    {
        ResizableDialog again;
        Open(again, t);
        EXPECT_EQ(Place(again), resized);
        EXPECT_EQ(ControlRect(again, 10), edit);
        EXPECT_EQ(ControlRect(again, 11), list);
        EXPECT_EQ(ControlRect(again, 1), ok);
        again.DestroyWindow();
    }

    // A new run reads nothing but the file.
    const QString copy = m_dir.path() + "/copy.ini";
    // A file under a new name cannot be answered from anything held in memory for the old one, and
    // the copy also shows that the record has reached the disk by now.
    ASSERT_TRUE(QFile::copy(m_dir.path() + "/tessaly.ini", copy));
    SetProfilePath(copy.toUtf8().constData());
    {
        ResizableDialog restarted;
        Open(restarted, t);
        EXPECT_EQ(Place(restarted), resized);
        EXPECT_EQ(ControlRect(restarted, 1), ok);
        restarted.DestroyWindow();
    }
}

TEST_F(ResizableDialogTest, EachDialogKeepsItsPlaceUnderItsOwnKey)
{
    const DialogTemplate one = Template(kResizable, "9410");
    const DialogTemplate other = Template(kOther, "9411");
    QRect otherFirst;
    {
        CDialog dialog;
        Open(dialog, other);
        otherFirst = Place(dialog);
        dialog.DestroyWindow();
    }
    {
        ResizableDialog dialog;
        Open(dialog, one);
        DragGrip(dialog, QPoint(80, 40));
        dialog.DestroyWindow();
    }
    // A dialog whose number went unused would have saved here, where such dialogs would share one
    // place.
    EXPECT_TRUE(GetProfileString("DlgCtrlID:0", "WindowPos", "").IsEmpty());
    CDialog dialog;
    Open(dialog, other);
    EXPECT_EQ(Place(dialog), otherFirst);
    dialog.DestroyWindow();
}

TEST_F(ResizableDialogTest, ARecordOffTheScreensOrHiddenOrShortIsMadeGood)
{
    const DialogTemplate t = Template(kResizable, "9410");
    QRect first;
    {
        ResizableDialog dialog;
        Open(dialog, t);
        first = Place(dialog);
        dialog.DestroyWindow();
    }
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    // Nine numbers: ignored, the dialog opens where its template puts it.
    WriteProfileString("DlgCtrlID:9410", "WindowPos", "0,1,-1,-1,-1,-1,40,40,700");
    {
        ResizableDialog dialog;
        Open(dialog, t);
        EXPECT_EQ(Place(dialog).size(), first.size());
        dialog.DestroyWindow();
    }

    // Saved hidden, far beyond every screen: shown, and on the screen.
    CString off;
    // The second number, the show command, is 0, which is SW_HIDE. The rectangle is 50 wider and
    // 30 higher than the first size, so the check below can tell a restored size from the
    // template's.
    off.Format("0,0,-1,-1,-1,-1,%d,%d,%d,%d", screen.right() + 4000, screen.bottom() + 3000,
        screen.right() + 4000 + first.width() + 50, screen.bottom() + 3000 + first.height() + 30);
    WriteProfileString("DlgCtrlID:9410", "WindowPos", off);
    ResizableDialog dialog;
    Open(dialog, t);
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(Place(dialog).size(), first.size() + QSize(50, 30));
    EXPECT_TRUE(screen.contains(Place(dialog))) << Place(dialog).x() << "," << Place(dialog).y();
    dialog.DestroyWindow();
}

// ---- Resizable property sheets ---------------------------------------------

constexpr char kSheetPage[] = R"(DIALOG 9420
CAPTION "Sizes"
SIZE 160 60
STYLE WS_CHILD | WS_CAPTION
EDIT 101 "" 50 7 40 12 WS_BORDER | WS_TABSTOP
)";

// A page with one field that stretches both ways, so the field's growth shows whether the page
// passed its own growth on.
class SheetPage : public CPropertyPage {
public:
    SheetPage()
        : CPropertyPage(Parse(kSheetPage))
    {
        AddFlexItem(101, FlexHorzStretch, FlexVertStretch);
    }
    // Static because it runs in the initialiser of the base class, before the page object is
    // complete. A failed parse gives an empty template, so the base still gets a value.
    static DialogTemplate Parse(const char* text)
    {
        CString error;
        auto t = ParseDialogTemplate(text, "9420", error);
        EXPECT_TRUE(t) << error.GetString();
        return t ? *t : DialogTemplate {};
    }
};

class Sheet : public CQvFlexPropertySheet {
public:
    Sheet()
        : CQvFlexPropertySheet("Sizes", "TestSheet")
    {
        // The sheet gets a pointer to its own member, which is constructed by the time this body
        // runs.
        AddPage(&page);
    }
    ~Sheet() override
    {
        // The window has to go while `page` still exists, as members are destroyed right after
        // this body. A sheet without a window skips this.
        if (GetSafeHwnd())
            DestroyWindow();
    }
    CRect ButtonRect(int id)
    {
        CRect r;
        GetDlgItem(id)->GetWindowRect(&r);
        ScreenToClient(&r);
        return r;
    }
    CRect PageRect()
    {
        CRect r;
        page.GetWindowRect(&r);
        ScreenToClient(&r);
        return r;
    }
    // The page's field, in page client coordinates.
    CRect FieldRect()
    {
        CRect r;
        page.GetDlgItem(101)->GetWindowRect(&r);
        page.ScreenToClient(&r);
        return r;
    }
    QRect Place() { return GetWidget()->geometry(); }
    void Open()
    {
        ASSERT_TRUE(Create());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(GetWidget()));
        test_support::LetTheLoopRun();
    }
    void DragGrip(QPoint by)
    {
        auto* grip = GetWidget()->findChild<QSizeGrip*>();
        ASSERT_TRUE(grip);
        ASSERT_TRUE(grip->isVisible());
        QWidget* window = GetWidget();
        const QPoint from = grip->mapTo(window, grip->rect().center());
        test_support::UserDrag(window, from, from + by, 4);
        test_support::LetTheLoopRun();
    }

    SheetPage page;
};

// A sheet dragged larger by its grip: the buttons keep to the corner, the
// tab row and the page grow, and so does the page's stretching field; it
// never shrinks below its first size; closed
// and opened again (also from the profile file alone, as after a restart)
// it comes back at its size and place, under its own key.
TEST_F(ResizableDialogTest, ASheetFollowsItsGripAndComesBackAtItsPlace)
{
    QRect resized;
    CRect ok, area, field;
    {
        Sheet sheet;
        sheet.Open();
        const QRect first = sheet.Place();
        const CRect ok0 = sheet.ButtonRect(IDOK), area0 = sheet.PageRect(),
                    field0 = sheet.FieldRect();
        auto* tabs = sheet.GetTabWidget();
        ASSERT_TRUE(tabs);
        const int tabs0 = tabs->width();
        sheet.DragGrip(QPoint(90, 50));
        resized = sheet.Place();
        ASSERT_EQ(resized.size(), first.size() + QSize(90, 50));
        ok = sheet.ButtonRect(IDOK);
        area = sheet.PageRect();
        // The buttons move by the full growth on both axes, while the page keeps its top left
        // corner and takes the growth as size.
        EXPECT_EQ(ok, CRect(ok0.left + 90, ok0.top + 50, ok0.right + 90, ok0.bottom + 50));
        EXPECT_EQ(area, CRect(area0.left, area0.top, area0.right + 90, area0.bottom + 50));
        EXPECT_EQ(tabs->width(), tabs0 + 90);
        field = sheet.FieldRect();
        // Measured inside the page, so its growth of 90 by 50 is the page's own layout and not the
        // sheet's.
        EXPECT_EQ(field, CRect(field0.left, field0.top, field0.right + 90, field0.bottom + 50));

        sheet.DragGrip(QPoint(-300, -300));
        EXPECT_EQ(sheet.Place().size(), first.size());
        EXPECT_EQ(sheet.ButtonRect(IDOK), ok0);
        EXPECT_EQ(sheet.FieldRect(), field0);
        sheet.DragGrip(QPoint(90, 50));
        sheet.GetWidget()->move(sheet.GetWidget()->pos() + QPoint(30, 20));
        test_support::LetTheLoopRun();
        resized = sheet.Place();
        test_support::UserPressButton(
            dynamic_cast<CDialogControl*>(sheet.GetDlgItem(IDCANCEL))->GetControlWidget());
        // The loop must handle the click before the window is destroyed.
        test_support::LetTheLoopRun();
        sheet.DestroyWindow();
    }
    EXPECT_FALSE(GetProfileString("DlgCtrlID:TestSheet", "WindowPos", "").IsEmpty());
    EXPECT_TRUE(GetProfileString("DlgCtrlID:0", "WindowPos", "").IsEmpty());
    {
        Sheet again;
        again.Open();
        EXPECT_EQ(again.Place(), resized);
        EXPECT_EQ(again.ButtonRect(IDOK), ok);
        EXPECT_EQ(again.PageRect(), area);
        EXPECT_EQ(again.FieldRect(), field);
    }
    const QString copy = m_dir.path() + "/copy.ini";
    ASSERT_TRUE(QFile::copy(m_dir.path() + "/tessaly.ini", copy));
    SetProfilePath(copy.toUtf8().constData());
    // Destroyed at the end of the test body, before TearDown, so the profile path still points at
    // the copy when its window closes.
    Sheet restarted;
    restarted.Open();
    EXPECT_EQ(restarted.Place(), resized);
    EXPECT_EQ(restarted.ButtonRect(IDOK), ok);
    EXPECT_EQ(restarted.PageRect(), area);
    EXPECT_EQ(restarted.FieldRect(), field);
}

} // namespace
