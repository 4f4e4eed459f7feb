// The option ribbons of the drawing commands and of the cookie cutter, used
// as a person uses them: each built from its template with its controls
// where the template puts them, values typed into the fields and read back
// into the settings, and the commands started, given points and ended with
// Enter through the application.
#include "../../app/app_test_support.h"
#include "../../support/test_app_context.h"
#include "../../support/test_view_port.h"
#include "../../support/user_input.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "geometry/type_codes.h"
#include "platform/dialog_controls.h"
#include "platform/resources.h"
#include "ui/dialogs/ribbons/cookie_cutter_ribbon.h"
#include "ui/dialogs/ribbons/drawing_ribbons.h"
#include "ui/dialogs/ribbons/ribbon_factory.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// --- shared helpers ------------------------------------------------------------

QWidget* WidgetOf(CWnd* ribbon, int id)
{
    // A missing item and one that is not a CDialogControl both give null here. The callers'
    // qobject_cast passes that null on, so their ASSERT reports the control's number instead of
    // the test crashing.
    auto* control = dynamic_cast<CDialogControl*>(ribbon->GetDlgItem(id));
    return control ? control->GetControlWidget() : nullptr;
}

// Reads the text through the window interface, so it serves edits and check boxes alike. A missing
// control reads as "(none)", which keeps it apart from a control whose text is empty.
std::string TextOf(CWnd* ribbon, int id)
{
    CWnd* control = ribbon->GetDlgItem(id);
    if (!control)
        return "(none)";
    CString text;
    control->GetWindowText(text);
    return text.GetString();
}

// Replaces the field's text by typing, as a person does.
void TypeInto(CWnd* ribbon, int id, const char* text)
{
    // The ASSERT below leaves this helper and not the test that called it: after a missing edit
    // the test goes on and its later checks fail as well.
    auto* edit = qobject_cast<QLineEdit*>(WidgetOf(ribbon, id));
    ASSERT_NE(edit, nullptr) << "no edit " << id;
    // Select all and Delete come first because typing inserts at the cursor: with "5" still in the
    // field, typing "37" would leave a number made of both.
    test_support::UserKeyInto(edit, Qt::Key_A, Qt::ControlModifier);
    test_support::UserKey(edit, Qt::Key_Delete);
    test_support::UserType(edit, text);
}

// Serves check boxes, radio buttons and picture buttons alike, since Qt derives them all from
// QAbstractButton. The press goes through the user-input helper, so the ribbon hears of it as of a
// real click.
void ClickButton(CWnd* ribbon, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(WidgetOf(ribbon, id));
    ASSERT_NE(button, nullptr) << "no button " << id;
    test_support::UserPressButton(button);
}

// A null ribbon gives null as well, so the result for a document without a running ribbon can be
// tested directly.
CCommandRibbonDialog* DialogOf(CCommandRibbon* ribbon)
{
    return dynamic_cast<CCommandRibbonDialog*>(ribbon);
}

// A main frame that is shown, holds the data-exchange guard and records the
// commands posted to it and its cancel request.
class RibbonFrame : public CFrameContext {
public:
    // The frame registers itself for its own lifetime. The destructor puts null back and not an
    // earlier frame, so two of these must not be alive at the same time.
    RibbonFrame() { SetFrameContext(this); }
    ~RibbonFrame() override { SetFrameContext(nullptr); }
    BOOL IsFrameVisible() const override { return TRUE; }
    // The guard is plain state that the ribbons set and clear through this pair. The tests look at
    // it after an exchange to see that it was let go, also when the value was refused.
    BOOL IsDialogInitialising() const override { return guard; }
    void SetDialogInitialising(BOOL on) override { guard = on; }
    void PostCommand(WORD command, int code) override
    {
        (void)code;
        // The command is noted and not run, so a test sees what a click asked for without its
        // effects on the document.
        posted.push_back(command);
    }
    BOOL GetCancelRequest() const override { return cancel; }
    void SetCancelRequest(BOOL request) override { cancel = request; }

    BOOL guard = FALSE;
    // Starts raised, so a ribbon that lowers the request leaves a visible change.
    BOOL cancel = TRUE;
    std::vector<WORD> posted;
};

// A view that records the rubber-band refreshes and focus requests.
class RecordingView : public TestViewPort {
public:
    // One call of RefreshRubberBand with its arguments, kept in call order, so a test can tell how
    // often the band was redrawn, with which points and in which mode.
    struct Refresh {
        CPoint3D oldPoint;
        CPoint3D newPoint;
        int mode;
    };
    void RefreshRubberBand(CPoint3D oldPoint, CPoint3D newPoint, int mode) override
    {
        refreshes.push_back({ oldPoint, newPoint, mode });
    }
    CPoint3D GetCurrentPoint() const override { return current; }
    void TakeFocus() override { ++focusTaken; }

    std::vector<Refresh> refreshes;
    // x and y differ, so a test that finds 12 in x and 34 in y knows that this point was passed on
    // and that its coordinates were not swapped.
    CPoint3D current { 12.0, 34.0, 0.0 };
    int focusTaken = 0;
};

// The settings store alone: what the ribbons read and write, the active
// document, and the reads of the running command's ribbon.
class RibbonAppContext : public TestAppContext {
public:
    // Stands in for the reading of the running command's ribbon: it notes the command, leaves the
    // output parameters alone and returns 1. An entry in `reads` shows that a ribbon took this way
    // instead of refreshing the view itself.
    int ReadCommandRibbon(CKrdDoc&, WORD id, WORD*, int*, int, WORD*, int*) override
    {
        reads.push_back(id);
        return 1;
    }
    std::vector<WORD> reads;
};

// A ribbon made by the family's factory for one command, with its window.
class RibbonTest : public ::testing::Test {
protected:
    // Points the globals at this fixture's own objects before a ribbon exists. The drawing unit
    // starts at 1.0, where a setting and its field show the same number; a test that wants another
    // unit must set it before Open.
    RibbonTest()
    {
        // A floating ribbon keeps its place in the profile when it closes.
        SetProfilePath((profileDir.path() + "/tessaly.ini").toStdString().c_str());
        // The earlier handler is kept so that the destructor can put it back. Until then each
        // message lands in `messages`, and no box waits for an answer.
        previousHandler = SetMessageHandler(&messages);
        app.activeDocument = &doc;
        doc.SetActiveView(&view);
        doc.SetDrawingUnit(1.0);
    }
    ~RibbonTest() override
    {
        // The ribbon goes first, while the frame, view and document it works with still live and
        // the profile path still names the temporary directory, because closing a floating ribbon
        // writes its place there. A test may therefore end with its ribbon open.
        if (ribbon)
            ribbon->CloseRibbonWindow();
        ribbon.reset();
        SetMessageHandler(previousHandler);
        SetProfilePath(nullptr);
    }

    // Made, primed from the settings and shown, as a starting command does.
    CCommandRibbonDialog* Open(WORD command)
    {
        // The fixture owns the ribbon, and the pointer returned is just a view of it. The next
        // Open destroys the old ribbon, so pointers to it or to its controls must be fetched again
        // afterwards.
        ribbon = CreateCommandRibbon(command, nullptr);
        if (!ribbon)
            return nullptr;
        // The settings are loaded before the window is made, so the fields already hold them when
        // the window comes up. A setting changed after this line needs a new Open to show.
        ribbon->LoadSettings(doc, 8);
        if (!ribbon->CreateRibbonWindow())
            return nullptr;
        return DialogOf(ribbon.get());
    }
    // Enter: the ribbon is read and, if it takes its values, stored.
    BOOL ReadBack()
    {
        // Needs a ribbon from Open. The exchange with TRUE moves the fields into the ribbon's
        // members; the settings change only in the second step, so a refused value leaves them as
        // they were.
        const BOOL taken = ribbon->ExchangeRibbon(TRUE);
        if (taken)
            ribbon->StoreSettings(doc);
        return taken;
    }

    // Members are destroyed from the last to the first. The document therefore goes before the
    // view and the application context that were tied to it, and the temporary directory goes
    // last.
    QTemporaryDir profileDir;
    RibbonAppContext app;
    RibbonFrame frame;
    RecordingView view;
    CKrdDoc doc;
    RecordingMessageHandler messages;
    MessageHandler* previousHandler = nullptr;
    std::unique_ptr<CCommandRibbon> ribbon;
};

// --- the templates -------------------------------------------------------------

struct Placed {
    // An expected place inside the ribbon's client area. A height of -1 says that the height is
    // not compared; the combo boxes 3201 and 3206 use it.
    int id;
    int x, y, cx, cy; // dialog units
};

// One ribbon class with the template it must ask for and the layout it must get. `make` builds the
// class directly, so the layout check does not depend on which commands the factory knows.
struct LayoutRow {
    std::string name;
    UINT templateId;
    std::function<std::unique_ptr<CCommandRibbonDialog>()> make;
    int cx, cy; // the window's client size in dialog units
    std::vector<Placed> controls;
};

// googletest finds this by argument type and prints the row's name with it; without it a failing
// row would appear as a dump of its bytes. The other PrintTo functions do the same for their rows.
void PrintTo(const LayoutRow& row, std::ostream* os)
{
    *os << row.name;
}

// The command is captured by value because the function outlives this call inside its row. A
// ribbon class used here must be constructible from a command and a null second argument.
template <class Ribbon> std::function<std::unique_ptr<CCommandRibbonDialog>()> Maker(WORD command)
{
    return [command] { return std::make_unique<Ribbon>(command, nullptr); };
}

// Each control reads id, x, y, width, height. In the first row field 3005 stands at (52, 3) and is
// 50 by 12 in a client area of 200 by 18. The rows hold makers and not ribbons because googletest
// evaluates the list while it registers the tests; the windows are made later, inside each test.
std::vector<LayoutRow> LayoutRows()
{
    return {
        { "ZoomFactor", 4006, Maker<CZoomFactorRibbon>(10229), 200, 18,
            { { 3005, 52, 3, 50, 12 }, { 6409, 110, 4, 84, 10 } } },
        { "PolygonSides", 4007, Maker<CPolygonSidesRibbon>(10077), 216, 18,
            { { 3011, 50, 3, 30, 12 }, { 7035, 80, 3, 10, 12 }, { 3201, 144, 3, 64, -1 } } },
        { "CircleRadius", 4052, Maker<CCircleRadiusRibbon>(10201), 296, 18,
            { { 3402, 4, 4, 82, 10 }, { 3043, 120, 3, 56, 12 }, { 6159, 184, 4, 88, 10 },
                { 6859, 276, 1, 18, 16 } } },
        { "PerpendicularLength", 4054, Maker<CPerpendicularLengthRibbon>(10204), 100, 18,
            { { 3044, 32, 3, 62, 12 } } },
        { "RectangleMode", 4048, Maker<CRectangleModeRibbon>(10029), 104, 18,
            { { 3091, 4, 4, 10, 10 }, { 7160, 16, 1, 32, 16 }, { 7161, 56, 4, 10, 10 },
                { 7162, 68, 1, 32, 16 } } },
        { "Arrow", 4032, Maker<CArrowRibbon>(10018), 206, 20,
            { { 3015, 48, 4, 48, 12 }, { 3206, 146, 3, 56, -1 } } },
        { "AngleAway", 4038, Maker<CAngleAwayRibbon>(10096), 96, 18, { { 3026, 30, 3, 60, 12 } } },
        { "VectorForm", 4011, Maker<CVectorFormRibbon>(10202), 184, 18,
            { { 3402, 4, 4, 84, 10 }, { 6159, 92, 4, 88, 10 } } },
        { "ArcRadius", 4009, Maker<CArcRadiusRibbon>(10219), 258, 18,
            { { 6161, 4, 5, 26, 8 }, { 3043, 32, 3, 50, 12 }, { 6162, 90, 5, 24, 8 },
                { 3031, 116, 3, 50, 12 }, { 3402, 172, 4, 82, 10 } } },
        { "ArcLength", 4132, Maker<CArcLengthRibbon>(10220), 258, 18,
            { { 3043, 32, 3, 50, 12 }, { 6380, 116, 3, 50, 12 }, { 3402, 172, 4, 82, 10 } } },
        { "CancelOnly", 4035, Maker<CCancelOnlyRibbon>(10000), 60, 18, { { 2, 5, 2, 50, 14 } } },
        { "CookieCutter", 30749, Maker<CCookieCutterRibbon>(10965), 83, 17,
            { { 7181, 9, 3, 64, 10 } } },
    };
}

// Has no shared fixture state: the test sets up its own context and frame, and needs no document
// since nothing is loaded from the settings.
class RibbonLayout : public ::testing::TestWithParam<LayoutRow> { };

TEST_P(RibbonLayout, ControlsStandAtTheirDialogUnitPositions)
{
    // Context and frame are declared before the ribbon, so they are destroyed after it and are
    // there for as long as it is.
    TestAppContext app;
    RibbonFrame frame;
    const LayoutRow& row = GetParam();
    std::unique_ptr<CCommandRibbonDialog> ribbon = row.make();
    // The template is checked twice: here the number the class asks for, below the template the
    // window was really made from.
    ASSERT_EQ(ribbon->GetWindowTemplate(), row.templateId);
    ASSERT_TRUE(ribbon->CreateRibbonWindow());
    const DialogTemplate* made = ribbon->GetTemplate();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->id, int(row.templateId));
    EXPECT_EQ(made->cx, row.cx);
    EXPECT_EQ(made->cy, row.cy);

    CRect client;
    ribbon->GetClientRect(&client);
    // MapDialogRect turns dialog units into pixels with the ribbon's own scale. The expected size
    // thus follows the font in use, and the table needs no pixel numbers.
    CRect size(0, 0, row.cx, row.cy);
    ribbon->MapDialogRect(&size);
    EXPECT_EQ(client.Width(), size.Width());
    EXPECT_EQ(client.Height(), size.Height());

    for (const Placed& placed : row.controls) {
        SCOPED_TRACE("control " + std::to_string(placed.id));
        CWnd* control = ribbon->GetDlgItem(placed.id);
        ASSERT_NE(control, nullptr);
        // The table gives sizes and the rectangle wants edges: 3005 becomes left 52, top 3, right
        // 102, bottom 15. For combo 3201 the -1 makes the bottom 2, above its top of 3, which does
        // no harm because the height is then left out of the comparison.
        CRect expected(placed.x, placed.y, placed.x + placed.cx, placed.y + placed.cy);
        ribbon->MapDialogRect(&expected);
        CRect actual;
        // The control's rectangle comes in screen coordinates. It has to be moved into the
        // ribbon's client area, where the template's positions count, before the two can be
        // compared.
        control->GetWindowRect(&actual);
        ribbon->ScreenToClient(&actual);
        EXPECT_EQ(actual.left, expected.left);
        EXPECT_EQ(actual.top, expected.top);
        EXPECT_EQ(actual.Width(), expected.Width());
        // A combo box is as high as its selection field.
        if (placed.cy > 0) {
            EXPECT_EQ(actual.Height(), expected.Height());
        }
    }
    ribbon->CloseRibbonWindow();
}

// The row's name becomes part of the test's name, so names must be unique within the table and
// hold just letters, digits and underscores. The same goes for the other parameter tables.
INSTANTIATE_TEST_SUITE_P(Templates, RibbonLayout, ::testing::ValuesIn(LayoutRows()),
    [](const ::testing::TestParamInfo<LayoutRow>& info) { return info.param.name; });

// The ribbons are constructed and asked for their numbers, but get no window, so no fixture is set
// up here.
TEST(RibbonFactory, EachDrawingCommandGetsItsRibbonAndOthersNone)
{
    struct Row {
        WORD command;
        UINT templateId;
    };
    // Several commands share one template: 10229 and 10329 both use 4006, and 10077, 10078 and
    // 10729 all use 4007. The check of GetCommand makes sure the ribbon still knows which of them
    // it was made for.
    const std::vector<Row> rows { { 10229, 4006 }, { 10329, 4006 }, { 10077, 4007 },
        { 10078, 4007 }, { 10729, 4007 }, { 10201, 4052 }, { 10306, 4052 }, { 10204, 4054 },
        { 10029, 4048 }, { 11146, 4048 }, { 10018, 4032 }, { 10096, 4038 }, { 10097, 4038 },
        { 10965, 30749 } };
    for (const Row& row : rows) {
        std::unique_ptr<CCommandRibbon> ribbon = CreateCommandRibbon(row.command, nullptr);
        ASSERT_NE(ribbon, nullptr) << row.command;
        EXPECT_EQ(ribbon->GetCommand(), row.command);
        ASSERT_NE(DialogOf(ribbon.get()), nullptr) << row.command;
        EXPECT_EQ(DialogOf(ribbon.get())->GetWindowTemplate(), row.templateId) << row.command;
    }
    // Each family's maker answers null for a command that is not its own: 10965 is refused by the
    // drawing maker and 10229 by the cookie cutter's, although CreateCommandRibbon made a ribbon
    // for both above.
    EXPECT_EQ(MakeDrawingRibbon(10025, nullptr), nullptr);
    EXPECT_EQ(MakeDrawingRibbon(10965, nullptr), nullptr);
    EXPECT_EQ(MakeCookieCutterRibbon(10229, nullptr), nullptr);
}

// --- typing into the fields ---------------------------------------------------

struct FieldRow {
    // One typed value and its whole outcome. An empty `message` also means that the exchange must
    // succeed, so a row needs no separate flag for it.
    std::string name;
    WORD command;
    int control;
    std::string typed;
    // Length fields show the setting divided by this unit and store the typed number multiplied by
    // it: 2.5 typed at a unit of 2.0 is stored as 5.0.
    double drawingUnit;
    // Runs before the ribbon opens, so it decides both what the field first shows and what a
    // refused value falls back to.
    std::function<void(CAppContext&)> setUp;
    // The setting read after Enter, and what it must hold.
    std::function<double(const CAppContext&)> setting;
    // For a refused value this is the number `setUp` stored, which shows that the refusal changed
    // nothing.
    double expected;
    // Empty when the value is taken; else the range message.
    std::string message;
    // What the field shows after Enter.
    std::string shown;
};

void PrintTo(const FieldRow& row, std::ostream* os)
{
    *os << row.name;
}

std::vector<FieldRow> FieldRows()
{
    // These readers all return double so that one row type fits them all; the side count is an int
    // and is widened for it.
    const auto zoom = [](const CAppContext& a) { return a.GetZoomFactorSetting(); };
    const auto sides = [](const CAppContext& a) { return double(a.GetPolygonSides()); };
    const auto radius = [](const CAppContext& a) { return a.GetCircleRadius(); };
    const auto perpendicular = [](const CAppContext& a) { return a.GetPerpendicularLength(); };
    const auto arrow = [](const CAppContext& a) { return a.GetArrowHeadSize(); };
    const auto away = [](const CAppContext& a) { return a.GetAngleAwayOffset(); };
    const auto setZoom = [](CAppContext& a) { a.SetZoomFactor(2.0); };
    const auto setSides = [](CAppContext& a) { a.SetPolygonSides(5); };
    // The rows sit on both sides of the limits: -1 is a valid zoom and -2 is not, 36 sides pass
    // and 37 or 2 do not. A radius of 0 is refused although the message shows 0.000 as the lower
    // number. The star takes 9 but leaves the polygon's 5 alone. The arrow size stays 5.0 at a
    // unit of 2.0, and 400 degrees are stored as 400 - 360 = 40.
    return {
        { "ZoomFactorTaken", 10229, 3005, "2.5", 1.0, setZoom, zoom, 2.5, "", "2.500" },
        { "ZoomFactorMinusOneAccepted", 10229, 3005, "-1", 1.0, setZoom, zoom, -1.0, "", "-1.000" },
        { "ZoomFactorBelowMinusOneRefused", 10329, 3005, "-2", 1.0, setZoom, zoom, 2.0,
            "Please enter a number between -1.000 and 10000000000.000", "2.000" },
        { "PolygonThirtySixSides", 10077, 3011, "36", 1.0, setSides, sides, 36.0, "", "36" },
        { "PolygonThirtySevenRefused", 10077, 3011, "37", 1.0, setSides, sides, 5.0,
            "Please enter a number between 3 and 36", "5" },
        { "PolygonTwoRefused", 10078, 3011, "2", 1.0, setSides, sides, 5.0,
            "Please enter a number between 3 and 36", "5" },
        { "StarPointsLeavePolygonSides", 10729, 3011, "9", 1.0, setSides, sides, 5.0, "", "9" },
        { "CircleRadiusInDrawingUnits", 10306, 3043, "2.5", 2.0,
            [](CAppContext& a) { a.SetTangentCircleRadius(8.0); }, radius, 5.0, "", "2.50" },
        { "CircleRadiusZeroRefused", 10201, 3043, "0", 2.0,
            [](CAppContext& a) { a.SetTangentCircleRadius(8.0); }, radius, 8.0,
            "Please enter a number between 0.000 and 10000000000.000", "4.00" },
        { "PerpendicularLengthInDrawingUnits", 10204, 3044, "3", 2.0,
            [](CAppContext& a) { a.SetPerpendicularLength(10.0); }, perpendicular, 6.0, "",
            "3.000" },
        { "ArrowSizeNotScaledByTheDrawingUnit", 10018, 3015, "5", 2.0,
            [](CAppContext& a) { a.SetArrowSize(4.0); }, arrow, 5.0, "", "5.00" },
        { "ArrowSizeNegativeRefused", 10018, 3015, "-1", 2.0,
            [](CAppContext& a) { a.SetArrowSize(4.0); }, arrow, 4.0,
            "Please enter a number between 0.000 and 10000000000.000", "4.00" },
        { "AngleAwayWrapsByWholeTurns", 10097, 3026, "400", 1.0,
            [](CAppContext& a) { a.SetAngleAwayOffset(15.0); }, away, 40.0, "", "40.000" },
    };
}

// Joins the fixture with the table, so each row gets a fresh document, settings and message list.
class RibbonField : public RibbonTest, public ::testing::WithParamInterface<FieldRow> { };

TEST_P(RibbonField, TypedValueReachesTheSettingOrIsRefused)
{
    const FieldRow& row = GetParam();
    // The unit and the settings must be in place before Open, since the field is filled from both:
    // a radius of 8.0 at a unit of 2.0 shows as 4.00.
    doc.SetDrawingUnit(row.drawingUnit);
    if (row.setUp)
        row.setUp(app);
    CCommandRibbonDialog* dialog = Open(row.command);
    ASSERT_NE(dialog, nullptr);
    TypeInto(dialog, row.control, row.typed.c_str());
    const BOOL taken = ReadBack();
    EXPECT_EQ(taken, row.message.empty() ? TRUE : FALSE);
    EXPECT_DOUBLE_EQ(row.setting(app), row.expected);
    if (row.message.empty()) {
        EXPECT_TRUE(messages.requests().empty());
    } else {
        // The count is asserted and not just expected, because the next line takes the first
        // message from the list.
        ASSERT_EQ(messages.requests().size(), 1u);
        EXPECT_EQ(std::string(messages.requests()[0].text.GetString()), row.message);
    }
    // After a refusal the field itself falls back too: "37" typed over "5" must read "5" again. A
    // value that was taken is shown in the field's own format, "2.5" as "2.500".
    EXPECT_EQ(TextOf(dialog, row.control), row.shown);
    // Checked for rows that pass and rows that fail, because the refusing way out of the exchange
    // must release the guard as well.
    EXPECT_FALSE(frame.guard);
}

INSTANTIATE_TEST_SUITE_P(Fields, RibbonField, ::testing::ValuesIn(FieldRows()),
    [](const ::testing::TestParamInfo<FieldRow>& info) { return info.param.name; });

TEST_F(RibbonTest, FieldsShowTheSettingsInDrawingUnitsWhenOpened)
{
    // 10.0 divided by 4.0 gives the "2.50" expected below. Reading the field back multiplies
    // again, 2.50 * 4.0, and so returns the same 10.0.
    doc.SetDrawingUnit(4.0);
    app.SetTangentCircleRadius(10.0);
    app.SetCircleCreateAs(1);
    CCommandRibbonDialog* dialog = Open(10306);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(dialog, 3043), "2.50");
    EXPECT_EQ(dialog->IsDlgButtonChecked(3402), 1u);
    // Clearing the box is stored with the radius untouched.
    ClickButton(dialog, 3402);
    EXPECT_TRUE(ReadBack());
    EXPECT_EQ(app.GetCircleCreateAs(), 0);
    EXPECT_DOUBLE_EQ(app.GetCircleRadius(), 10.0);
}

TEST_F(RibbonTest, ZoomStartsWithTheDrawingSizeKeptAndStoresTheBox)
{
    app.SetZoomStatic(1);
    CCommandRibbonDialog* dialog = Open(10229);
    ASSERT_NE(dialog, nullptr);
    // Command 10229 opens with a clear box although the setting is 1 at this point, so the box has
    // to be ticked to store 1. Command 10329, opened further down, shows the setting instead.
    EXPECT_EQ(dialog->IsDlgButtonChecked(6409), 0u);
    ClickButton(dialog, 6409);
    EXPECT_TRUE(ReadBack());
    EXPECT_EQ(app.GetZoomStatic(), 1);
    // The static zoom keeps the setting it finds.
    ribbon->CloseRibbonWindow();
    // This Open replaces the ribbon, so `dialog` is no longer valid from here on.
    CCommandRibbonDialog* still = Open(10329);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->IsDlgButtonChecked(6409), 1u);
}

// Zoom, perpendicular and arrow read their field when it is left: a refused
// value shows its message at once and the field its previous value.
TEST_F(RibbonTest, LeavingAFieldWithARefusedValueSaysSoAtOnce)
{
    struct Row {
        WORD command;
        int control;
        const char* typed;
        const char* shown;
        const char* message;
    };
    const std::vector<Row> rows {
        { 10229, 3005, "-5", "1.000", "Please enter a number between -1.000 and 10000000000.000" },
        { 10204, 3044, "0", "2.000", "Please enter a number between 0.000 and 10000000000.000" },
        { 10018, 3015, "-1", "4.00", "Please enter a number between 0.000 and 10000000000.000" },
    };
    // These are the values the fields must fall back to, written in each field's own format in the
    // table: 1.000, 2.000 and 4.00.
    app.SetZoomFactor(1.0);
    app.SetPerpendicularLength(2.0);
    app.SetArrowSize(4.0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        // The message list grows over all the rows, so each row counts from where the one before
        // it stopped.
        const std::size_t before = messages.requests().size();
        CCommandRibbonDialog* dialog = Open(row.command);
        ASSERT_NE(dialog, nullptr);
        TypeInto(dialog, row.control, row.typed);
        // The notification an edit sends when it loses the focus, built by hand: control id in the
        // low word, EN_KILLFOCUS in the high word, the control's handle as the second parameter.
        // SendMessage returns after the ribbon has handled it, so the results can be checked on
        // the next lines.
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(row.control, EN_KILLFOCUS),
            reinterpret_cast<LPARAM>(dialog->GetDlgItem(row.control)->GetSafeHwnd()));
        ASSERT_EQ(messages.requests().size(), before + 1);
        EXPECT_EQ(std::string(messages.requests().back().text.GetString()), row.message);
        EXPECT_EQ(TextOf(dialog, row.control), row.shown);
        // Read once: leaving again says nothing more.
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(row.control, EN_KILLFOCUS),
            reinterpret_cast<LPARAM>(dialog->GetDlgItem(row.control)->GetSafeHwnd()));
        // The field shows its previous value again by now, and the second leave must not bring the
        // refusal back.
        EXPECT_EQ(messages.requests().size(), before + 1);
        EXPECT_FALSE(frame.guard);
        ribbon->CloseRibbonWindow();
    }
}

// --- the polygon ribbon -------------------------------------------------------

TEST_F(RibbonTest, UpDownChangesTheSidesAtOnce)
{
    // Six lies inside the range of 3 to 36, so the first press upwards has room to move.
    app.SetPolygonSides(6);
    CCommandRibbonDialog* dialog = Open(10077);
    ASSERT_NE(dialog, nullptr);
    auto* ribbonOf = dynamic_cast<CPolygonSidesRibbon*>(dialog);
    ASSERT_NE(ribbonOf, nullptr);
    EXPECT_EQ(TextOf(dialog, 3011), "6");
    QWidget* upDown = WidgetOf(dialog, 7035);
    ASSERT_NE(upDown, nullptr);
    QToolButton* up = nullptr;
    QToolButton* down = nullptr;
    // The two arrows are child buttons of the up-down control and have no dialog ids, so they are
    // told apart by the arrow they show.
    for (QToolButton* arrow : upDown->findChildren<QToolButton*>()) {
        if (arrow->arrowType() == Qt::UpArrow)
            up = arrow;
        if (arrow->arrowType() == Qt::DownArrow)
            down = arrow;
    }
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    // No ReadBack follows: the press alone must change both the ribbon's count and the field's
    // text from 6 to 7.
    test_support::UserPressButton(up);
    EXPECT_EQ(ribbonOf->m_count, 7);
    EXPECT_EQ(TextOf(dialog, 3011), "7");
    // It stops at the range's ends.
    app.SetPolygonSides(3);
    // The open ribbon took its count when it was loaded, so the setting of 3 shows only in a new
    // one.
    ribbon->CloseRibbonWindow();
    dialog = Open(10077);
    // Open has destroyed the first ribbon, so the typed pointer and the up-down widget are fetched
    // again and not reused.
    ribbonOf = dynamic_cast<CPolygonSidesRibbon*>(dialog);
    upDown = WidgetOf(dialog, 7035);
    for (QToolButton* arrow : upDown->findChildren<QToolButton*>())
        if (arrow->arrowType() == Qt::DownArrow)
            test_support::UserPressButton(arrow);
    // Three is the lower end of the range, so the press downwards leaves the count and the text
    // where they are.
    EXPECT_EQ(ribbonOf->m_count, 3);
    EXPECT_EQ(TextOf(dialog, 3011), "3");
}

// All three commands have the combo box, but 10077 opens it without a selection (-1) and does not
// store it. The other two open it at the setting and write the choice back.
TEST_F(RibbonTest, OrientationBelongsToPolygonTwoAndTheStarOnly)
{
    struct Row {
        WORD command;
        int shown; // the combo's selection when opened
        bool stored;
    };
    for (const Row& row :
        { Row { 10077, -1, false }, Row { 10078, 1, true }, Row { 10729, 1, true } }) {
        SCOPED_TRACE(row.command);
        // Set anew on each pass, because commands 10078 and 10729 leave 0 behind.
        app.SetPolygonOrientation(1);
        CCommandRibbonDialog* dialog = Open(row.command);
        ASSERT_NE(dialog, nullptr);
        auto* combo = qobject_cast<QComboBox*>(WidgetOf(dialog, 3201));
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->itemText(0).toStdString(), "Vertex");
        EXPECT_EQ(combo->itemText(1).toStdString(), "Midpoint");
        EXPECT_EQ(combo->currentIndex(), row.shown);
        // The choice moves from 1 to 0 in all three cases. After the read the setting is 0 where
        // the command stores it and still 1 for 10077.
        combo->setCurrentIndex(0);
        EXPECT_TRUE(ReadBack());
        EXPECT_EQ(app.GetPolygonOrientation(), row.stored ? 0 : 1);
        ribbon->CloseRibbonWindow();
    }
}

TEST_F(RibbonTest, LeavingTheSidesRedrawsTheRubberBandWithTheViewsPoint)
{
    CCommandRibbonDialog* dialog = Open(10077);
    ASSERT_NE(dialog, nullptr);
    TypeInto(dialog, 3011, "8");
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(3011, EN_KILLFOCUS),
        reinterpret_cast<LPARAM>(dialog->GetDlgItem(3011)->GetSafeHwnd()));
    // One leave gives one redraw, and both points of it come from the view's current point. The
    // empty `reads` below shows that the application was not asked to read the ribbon.
    ASSERT_EQ(view.refreshes.size(), 1u);
    EXPECT_EQ(view.refreshes[0].mode, 0);
    EXPECT_DOUBLE_EQ(view.refreshes[0].oldPoint.x, 12.0);
    EXPECT_DOUBLE_EQ(view.refreshes[0].newPoint.y, 34.0);
    EXPECT_TRUE(app.reads.empty());

    // With the cursor hidden the running command reads the ribbon itself.
    doc.BeginCommand(10077, 8, 0);
    // With a command begun and the focus hold at 0, the same notification goes the other way: the
    // refresh count stays at the one from before and 10077 appears in `reads`.
    doc.SetFocusHold(0);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(3011, EN_KILLFOCUS),
        reinterpret_cast<LPARAM>(dialog->GetDlgItem(3011)->GetSafeHwnd()));
    EXPECT_EQ(view.refreshes.size(), 1u);
    EXPECT_EQ(app.reads, std::vector<WORD> { 10077 });
}

// --- the circle radius ribbon -------------------------------------------------

TEST_F(RibbonTest, SelectedObjectsOnlyShowsForCircleTangentWithASelection)
{
    struct Row {
        std::string name;
        WORD command;
        bool selection;
        bool visible;
        bool enabled;
        int shown; // the box as opened, with the select-only setting on
    };
    const std::vector<Row> rows {
        { "TangentWithSelection", 10201, true, true, true, 1 },
        { "TangentWithoutSelection", 10201, false, true, false, 0 },
        { "CircleFourWithSelection", 10306, true, false, false, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The document is shared by all rows, so the selection of the row before has to be cleared
        // first.
        doc.DeselectAll(0);
        if (row.selection)
            doc.UpdateSelectionList(1, 1);
        ASSERT_EQ(doc.HasSelection(), row.selection ? TRUE : FALSE);
        // The setting is on in every row. Where the box still opens clear, that comes from the
        // missing selection or from the command and not from the setting.
        app.SetSelectOnly(1);
        CCommandRibbonDialog* dialog = Open(row.command);
        ASSERT_NE(dialog, nullptr);
        CWnd* box = dialog->GetDlgItem(6159);
        ASSERT_NE(box, nullptr);
        // BOOL is an int, so it is turned into a real bool before it is compared with the row.
        EXPECT_EQ(box->IsWindowVisible() != FALSE, row.visible);
        EXPECT_EQ(box->IsWindowEnabled() != FALSE, row.enabled);
        EXPECT_EQ(dialog->IsDlgButtonChecked(6159), UINT(row.shown));
        ribbon->CloseRibbonWindow();
    }
}

TEST_F(RibbonTest, CircleRadiusAppliesOnLeaveWithModeMinusOne)
{
    CCommandRibbonDialog* dialog = Open(10306);
    ASSERT_NE(dialog, nullptr);
    // Nothing is typed beforehand, so the band is redrawn on leaving even when the radius has not
    // changed. The mode is -1 here, where the polygon's field passes 0.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(3043, EN_KILLFOCUS),
        reinterpret_cast<LPARAM>(dialog->GetDlgItem(3043)->GetSafeHwnd()));
    ASSERT_EQ(view.refreshes.size(), 1u);
    EXPECT_EQ(view.refreshes[0].mode, -1);
}

TEST_F(RibbonTest, RadiusPictureButtonAsksForTheRadiusFromTheDrawing)
{
    CCommandRibbonDialog* dialog = Open(10201);
    ASSERT_NE(dialog, nullptr);
    ClickButton(dialog, 6859);
    // The click must post exactly one command through the frame. The ribbon does not start it
    // itself, and nothing in this fixture runs it.
    EXPECT_EQ(frame.posted, std::vector<WORD> { 10319 });
}

// --- the rectangle ribbon -----------------------------------------------------

struct RectangleRow {
    // The click, the points already given and what must follow. `completes` is true only where the
    // two-point choice meets a command that has both its points.
    std::string name;
    int clicked;
    int pointsSet;
    int twoPoint; // after the click
    bool completes;
};

void PrintTo(const RectangleRow& row, std::ostream* os)
{
    *os << row.name;
}

class RectangleRibbon : public RibbonTest, public ::testing::WithParamInterface<RectangleRow> { };

TEST_P(RectangleRibbon, TwoPointChoiceCompletesARectangleWithTwoPoints)
{
    const RectangleRow& row = GetParam();
    // Starts from the opposite choice, so the click is a real change: a row that ends with two
    // points opens with 7161 checked, and one that ends with three opens with 3091 checked.
    app.SetRegularBox(row.twoPoint ? 0 : 1);
    doc.BeginCommand(10029, 8, 0);
    // The points lie at (0, 5) and (10, 5). They are given before the ribbon opens, so what the
    // click does depends on the count it finds in the document.
    for (int i = 0; i < row.pointsSet; ++i)
        doc.AddCommandPoint(CPoint3D(10.0 * i, 5.0, 0.0));
    CCommandRibbonDialog* dialog = Open(10029);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->IsDlgButtonChecked(row.twoPoint ? 7161 : 3091), 1u);
    // A picture counts as its radio button: 7160 must check 3091, and 7162 must check 7161. Each
    // time the other radio button has to go off.
    ClickButton(dialog, row.clicked);
    EXPECT_EQ(dialog->IsDlgButtonChecked(3091), UINT(row.twoPoint));
    EXPECT_EQ(dialog->IsDlgButtonChecked(7161), UINT(1 - row.twoPoint));
    if (row.completes) {
        // The second point is already there, so no further click in the drawing is needed: the
        // ribbon posts 10073 and hands the focus back to the view once. With one point, or with
        // the three-point choice, nothing is posted.
        EXPECT_EQ(frame.posted, std::vector<WORD> { 10073 });
        EXPECT_EQ(view.focusTaken, 1);
    } else {
        EXPECT_TRUE(frame.posted.empty());
    }
    EXPECT_TRUE(ReadBack());
    EXPECT_EQ(app.GetRectangleTwoPoint(), row.twoPoint);
}

INSTANTIATE_TEST_SUITE_P(Choices, RectangleRibbon,
    ::testing::Values(RectangleRow { "RadioAfterTwoPoints", 3091, 2, 1, true },
        RectangleRow { "PictureAfterTwoPoints", 7160, 2, 1, true },
        RectangleRow { "RadioAfterOnePoint", 3091, 1, 1, false },
        RectangleRow { "ThreePointRadio", 7161, 2, 0, false },
        RectangleRow { "ThreePointPicture", 7162, 2, 0, false }),
    [](const ::testing::TestParamInfo<RectangleRow>& info) { return info.param.name; });

// --- the arrow ribbon -----------------------------------------------------------

TEST_F(RibbonTest, ArrowKindIsChosenFromTwelvePictures)
{
    // Arrow types count from 1 and the list from 0, so type 4 must select index 3.
    app.SetArrowType(4);
    CCommandRibbonDialog* dialog = Open(10018);
    ASSERT_NE(dialog, nullptr);
    auto* combo = qobject_cast<QComboBox*>(WidgetOf(dialog, 3206));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 12);
    EXPECT_EQ(combo->currentIndex(), 3);
    // Each item carries its kind's index, and shows a picture.
    auto* box = dynamic_cast<CComboBox*>(dialog->GetDlgItem(3206));
    ASSERT_NE(box, nullptr);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(box->GetItemData(i), std::uintptr_t(i));
    // Choosing the ninth picture makes arrow type 9.
    test_support::UserKeyInto(combo, Qt::Key_End);
    for (int i = 0; i < 3; ++i)
        test_support::UserKey(combo, Qt::Key_Up);
    EXPECT_EQ(combo->currentIndex(), 8);
    // The member follows the selection at once. The setting changes only with the ReadBack below.
    EXPECT_EQ(dynamic_cast<CArrowRibbon*>(dialog)->m_arrowType, 9);
    EXPECT_TRUE(ReadBack());
    EXPECT_EQ(app.GetArrowHeadType(), 9);
}

// --- the pictures ----------------------------------------------------------------

// The pixels of a control's picture in the pictures' marker red.
int MarkerPixels(CWnd* ribbon, int id)
{
    // Returns -1 when the control has no widget, a number no count can reach. The comparison wants
    // the exact colour, so pixels blended at a smooth edge do not count.
    QWidget* widget = WidgetOf(ribbon, id);
    if (!widget)
        return -1;
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == qRgb(200, 30, 30);
    return count;
}

TEST_F(RibbonTest, PictureButtonsShowTheirPictures)
{
    CCommandRibbonDialog* rectangle = Open(10029);
    ASSERT_NE(rectangle, nullptr);
    // The two-point picture marks two corners, the three-point one three.
    EXPECT_EQ(MarkerPixels(rectangle, 7160), 2 * 9);
    EXPECT_EQ(MarkerPixels(rectangle, 7162), 3 * 9);
    ribbon->CloseRibbonWindow();

    CCommandRibbonDialog* circle = Open(10201);
    ASSERT_NE(circle, nullptr);
    EXPECT_GT(MarkerPixels(circle, 6859), 10);
    ribbon->CloseRibbonWindow();
}

TEST_F(RibbonTest, ArrowListShowsTheChosenHead)
{
    // Kind 11 is a filled square at the shaft's end; kind 1 an open head.
    const auto inkIn = [this](int type) {
        // The type is set before Open, which loads it, and the ribbon is closed at the end so that
        // the second call starts from a fresh one.
        app.SetArrowType(type);
        CCommandRibbonDialog* dialog = Open(10018);
        const QImage image = WidgetOf(dialog, 3206)->grab().toImage();
        int ink = 0;
        // Black pixels are counted over the whole combo box and not just inside the head, so the
        // comparison of the two counts is what tells the filled head from the open one.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += image.pixel(x, y) == qRgb(0, 0, 0);
        ribbon->CloseRibbonWindow();
        return ink;
    };
    const int open = inkIn(1);
    const int square = inkIn(11);
    // The floor of 40 catches an empty picture, which could otherwise pass as the smaller of the
    // two counts.
    EXPECT_GT(open, 40);
    EXPECT_GT(square, open);
}

// --- the small ribbons ----------------------------------------------------------

TEST_F(RibbonTest, ArcLengthNeverExceedsTheFullCircle)
{
    CArcLengthRibbon arc(10220, nullptr);
    // The members are set before the window is made, so it starts from them. At radius 10 the full
    // circle is about 62.8, so a length of 50 is valid at first.
    arc.m_radius = 10.0;
    arc.m_length = 50.0;
    ASSERT_TRUE(arc.CreateRibbonWindow());
    TypeInto(&arc, 3043, "2");
    EXPECT_TRUE(arc.ExchangeRibbon(TRUE));
    EXPECT_DOUBLE_EQ(arc.m_radius, 2.0);
    // At radius 2 the full circle is 2 * pi * 2 = 12.566, so the old length of 50 is cut down to
    // it and the read succeeds without a refusal.
    EXPECT_NEAR(arc.m_length, 2.0 * 3.1415926535898 * 2.0, 1e-9);
    EXPECT_EQ(TextOf(&arc, 6380), "12.566");
    // A length beyond the full circle is refused.
    TypeInto(&arc, 6380, "13");
    EXPECT_FALSE(arc.ExchangeRibbon(TRUE));
    // The field shows 12.566, which is off by about 0.0004. The tolerance of 1e-6 therefore also
    // proves that the length kept its full precision and was not taken back from the rounded text.
    EXPECT_NEAR(arc.m_length, 12.566370614359, 1e-6);
    arc.CloseRibbonWindow();
}

TEST_F(RibbonTest, ArcRadiusShowsThePairItsCommandAsksFor)
{
    struct Row {
        WORD command;
        bool radius;
        bool span;
    };
    for (const Row& row :
        { Row { 10219, true, false }, Row { 10068, false, true }, Row { 10220, false, false } }) {
        SCOPED_TRACE(row.command);
        // Built on the stack and not through Open, so the fixture's destructor does not know it
        // and the test has to close the window itself. The other ribbons built directly in these
        // tests are closed the same way.
        CArcRadiusRibbon arc(row.command, nullptr);
        ASSERT_TRUE(arc.CreateRibbonWindow());
        // Control 6161 goes with field 3043, and 6162 with field 3031: both of a pair must be
        // shown and enabled, or hidden and disabled, together. Command 10220 shows neither pair.
        for (int id : { 3043, 6161 }) {
            EXPECT_EQ(arc.GetDlgItem(id)->IsWindowVisible() != FALSE, row.radius);
            EXPECT_EQ(arc.GetDlgItem(id)->IsWindowEnabled() != FALSE, row.radius);
        }
        for (int id : { 3031, 6162 }) {
            EXPECT_EQ(arc.GetDlgItem(id)->IsWindowVisible() != FALSE, row.span);
            EXPECT_EQ(arc.GetDlgItem(id)->IsWindowEnabled() != FALSE, row.span);
        }
        arc.CloseRibbonWindow();
    }
}

TEST_F(RibbonTest, VectorFormShowsSelectedOnlyForCircleThree)
{
    // The selection is there for both commands, so a hidden box can only come from the command.
    doc.UpdateSelectionList(1, 1);
    for (WORD command : { WORD(10202), WORD(10200) }) {
        SCOPED_TRACE(command);
        CVectorFormRibbon form(command, nullptr);
        ASSERT_TRUE(form.CreateRibbonWindow());
        CWnd* box = form.GetDlgItem(6159);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->IsWindowVisible() != FALSE, command == 10202);
        form.CloseRibbonWindow();
    }
}

TEST_F(RibbonTest, CancelOnlyRibbonRaisesTheCancelRequestInsteadOfCancelling)
{
    frame.cancel = TRUE;
    CCancelOnlyRibbon cancel(10000, nullptr);
    // Constructing the ribbon already lowers the request, before it has a window. A request left
    // from earlier is thus gone by the time the button can be pressed.
    EXPECT_FALSE(frame.cancel);
    ASSERT_TRUE(cancel.CreateRibbonWindow());
    ClickButton(&cancel, 2);
    // The click raises the request in the frame and posts no command, so whatever is running has
    // to look at the request and stop by itself.
    EXPECT_TRUE(frame.cancel);
    EXPECT_TRUE(frame.posted.empty());
    cancel.CloseRibbonWindow();
}

// --- through the application: start, points, Enter ----------------------------

// The application answering with the test's document as the active one.
class DocumentApp : public CKrdApp {
public:
    using CKrdApp::CKrdApp;
    // Answers with the document the fixture sets, and with null until then.
    CKrdDoc* GetActiveDocument() const override { return document; }
    CKrdDoc* document = nullptr;
};

// Runs the commands through the application and the document, from StartCommand to
// OnFinishCommand. RibbonTest in contrast drives a ribbon alone and loads and stores it by hand.
class RibbonCommand : public ::testing::Test {
protected:
    RibbonCommand()
    {
        // The profile, the defaults file and the program directory all point into the temporary
        // directory, so a test neither finds nor leaves settings outside it. The profile path is
        // set before the application is constructed.
        SetProfilePath(Path("tessaly.ini").c_str());
        app = std::make_unique<DocumentApp>(app_test::TestScreen());
        app->defaultsPath = Path("ZTDEF.INI").c_str();
        app->programDirectory = Path("program").c_str();
        SetAppContext(app.get());
        app->document = &doc;
        previousHandler = SetMessageHandler(&messages);
        view.FlipY(120);
        view.document = &doc;
        doc.AddView(&view);
        doc.SetActiveView(&view);
        doc.SetDrawingUnit(1.0);
    }
    ~RibbonCommand() override
    {
        // The ribbon of a command still running is dropped first, while the view, the frame and
        // the application context are in place. The context is cleared before the members are
        // destroyed, so it never names an application that is gone.
        doc.SetCommandRibbon(nullptr);
        doc.RemoveView(&view);
        SetMessageHandler(previousHandler);
        SetAppContext(nullptr);
        SetProfilePath(nullptr);
    }
    std::string Path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }

    // The document holds the ribbon, so this has to be asked again after a command ends or a new
    // one starts. It is null when no ribbon is there.
    CCommandRibbonDialog* Ribbon() const { return DialogOf(doc.GetCommandRibbon()); }
    std::vector<CDrawEntity*> MadeSince(int first)
    {
        // Entity numbers run upwards, so what a command made lies between the next number noted
        // before it and the next number now. Numbers without a drawing entity are skipped.
        std::vector<CDrawEntity*> made;
        for (int id = first; id < doc.GetNextEntityID(); ++id)
            if (auto* entity = dynamic_cast<CDrawEntity*>(doc.GetEntity(id)))
                made.push_back(entity);
        return made;
    }

    QTemporaryDir dir;
    std::unique_ptr<DocumentApp> app;
    RibbonFrame frame;
    TestViewPort view;
    CKrdDoc doc;
    RecordingMessageHandler messages;
    MessageHandler* previousHandler = nullptr;
};

TEST_F(RibbonCommand, PolygonRefusesThirtySevenSidesAndDrawsSix)
{
    app->SetPolygonSides(5);
    ASSERT_EQ(app->StartCommand(doc, 10077, 8), 1);
    CCommandRibbonDialog* ribbon = Ribbon();
    ASSERT_NE(ribbon, nullptr);
    ASSERT_TRUE(ribbon->HasRibbonWindow());
    EXPECT_TRUE(ribbon->IsWindowVisible());
    EXPECT_EQ(TextOf(ribbon, 3011), "5");

    // Noted before the points are given, so whatever the command creates from then on is found by
    // MadeSince.
    const int first = doc.GetNextEntityID();
    // The two points are 40 apart along x and give the first side, so all six sides must come out
    // 40 long.
    doc.AddCommandPoint(CPoint3D(80, 40, 0));
    doc.AddCommandPoint(CPoint3D(120, 40, 0));
    TypeInto(ribbon, 3011, "37");
    // Finishing reads the ribbon first. The refused 37 stops it there: the command goes on with
    // both its points, nothing is drawn and the setting stays at 5.
    doc.OnFinishCommand();
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(std::string(messages.requests()[0].text.GetString()),
        "Please enter a number between 3 and 36");
    EXPECT_EQ(doc.GetCurrentCommand(), 10077);
    EXPECT_EQ(doc.GetInputPointCount(), 2);
    EXPECT_TRUE(MadeSince(first).empty());
    // The same ribbon object must still be up, which is what lets the test type into it again
    // through the old pointer.
    ASSERT_EQ(Ribbon(), ribbon);
    EXPECT_EQ(TextOf(ribbon, 3011), "5");
    EXPECT_EQ(app->GetPolygonSides(), 5);

    TypeInto(ribbon, 3011, "6");
    doc.OnFinishCommand();
    // Still the one message from the first attempt; six sides bring no new one.
    EXPECT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(app->GetPolygonSides(), 6);
    const std::vector<CDrawEntity*> made = MadeSince(first);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->GetTypeCode(), kLineType);
    // Six sides: seven points, the last closing on the first.
    ASSERT_EQ(made[0]->GetPointCount(), 7);
    std::vector<CPoint3D> points(7);
    made[0]->GetPoints(points.data(), 7, 0);
    EXPECT_NEAR(points[6].x, points[0].x, 1e-9);
    EXPECT_NEAR(points[6].y, points[0].y, 1e-9);
    // Six distances between seven points: equal sides together with the closed end show that the
    // whole polygon was drawn and not just its first points.
    for (int i = 0; i < 6; ++i) {
        const double side
            = std::hypot(points[i + 1].x - points[i].x, points[i + 1].y - points[i].y);
        EXPECT_NEAR(side, 40.0, 1e-6) << "side " << i;
    }
    // A finished command gives up its ribbon, so `ribbon` must not be used past the second finish.
    EXPECT_EQ(doc.GetCommandRibbon(), nullptr);
}

// Polygon-2 lets the user choose where the first point lies; Polygon and
// the star show only the count.
TEST_F(RibbonCommand, OnlyPolygonTwoShowsTheOrientationBox)
{
    for (const auto& [command, shown] : { std::pair { WORD(10078), true },
             std::pair { WORD(10077), false }, std::pair { WORD(10729), false } }) {
        SCOPED_TRACE(command);
        ASSERT_EQ(app->StartCommand(doc, command, 8), 1);
        CCommandRibbonDialog* ribbon = Ribbon();
        ASSERT_NE(ribbon, nullptr);
        ASSERT_TRUE(ribbon->IsWindowVisible());
        // The controls exist for all three commands, since the template is shared; only their
        // visibility differs. That is why they are asserted as present before they are asked
        // whether they show.
        for (int id : { 3201, 6170 }) {
            ASSERT_NE(ribbon->GetDlgItem(id), nullptr) << id;
            EXPECT_EQ(bool(ribbon->GetDlgItem(id)->IsWindowVisible()), shown) << id;
        }
        EXPECT_TRUE(ribbon->GetDlgItem(3011)->IsWindowVisible());
        // Ends the command before the next pass starts another, so each pass gets its own ribbon.
        doc.OnCancelCommand();
    }
}

TEST_F(RibbonCommand, CircleFourDrawsTheTypedRadius)
{
    // At a unit of 2.0 the setting of 10.0 shows as 5.00, and the 12.5 typed below is stored as
    // 25.0.
    doc.SetDrawingUnit(2.0);
    app->SetTangentCircleRadius(10.0);
    ASSERT_EQ(app->StartCommand(doc, 10306, 8), 1);
    CCommandRibbonDialog* ribbon = Ribbon();
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(TextOf(ribbon, 3043), "5.00");
    EXPECT_FALSE(ribbon->GetDlgItem(6159)->IsWindowVisible());

    const int first = doc.GetNextEntityID();
    // The radius is typed before the point is given and is not left by hand, so the value has to
    // be picked up by the command itself.
    TypeInto(ribbon, 3043, "12.5");
    doc.AddCommandPoint(CPoint3D(100, 60, 0));
    doc.OnFinishCommand();
    EXPECT_TRUE(messages.requests().empty());
    EXPECT_DOUBLE_EQ(app->GetCircleRadius(), 25.0);
    const std::vector<CDrawEntity*> made = MadeSince(first);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->GetTypeCode(), kCircleArcType);
    std::vector<CPoint3D> points(2);
    // Two points are read below, so the entity must have at least that many.
    ASSERT_GE(made[0]->GetPointCount(), 2);
    made[0]->GetPoints(points.data(), 2, 0);
    EXPECT_NEAR(points[0].x, 100.0, 1e-9);
    EXPECT_NEAR(points[0].y, 60.0, 1e-9);
    // The first point is the centre, where the user clicked, and the second lies on the circle.
    // Their distance is the radius in the drawing's own measure, 25 and not the 12.5 typed.
    EXPECT_NEAR(std::hypot(points[1].x - points[0].x, points[1].y - points[0].y), 25.0, 1e-9);
}

TEST_F(RibbonCommand, CookieBoxTickedAndEnterStoresKeepCookie)
{
    ASSERT_EQ(app->GetKeepCookie(), 0);
    ASSERT_EQ(app->StartCommand(doc, 10965, 8), 1);
    CCommandRibbonDialog* ribbon = Ribbon();
    ASSERT_NE(ribbon, nullptr);
    // The text is compared as the template holds it, with its leading blanks and the & that marks
    // the shortcut key.
    EXPECT_EQ(TextOf(ribbon, 7181), "   Keep  &Cookie");
    EXPECT_EQ(ribbon->IsDlgButtonChecked(7181), 0u);
    ClickButton(ribbon, 7181);
    // The click changes the ribbon's member at once, while the setting waits for the finish below.
    EXPECT_EQ(dynamic_cast<CCookieCutterRibbon*>(ribbon)->m_keepCookie, 1);
    doc.OnFinishCommand();
    EXPECT_EQ(app->GetKeepCookie(), 1);
}

TEST_F(RibbonCommand, CookieBoxStartsClearEveryTimeTheSettingKeepsTheLastRead)
{
    ASSERT_EQ(app->StartCommand(doc, 10965, 8), 1);
    // A first full run leaves the setting at 1, so the clear box of the second run cannot come
    // from a setting that was 0 anyway.
    ClickButton(Ribbon(), 7181);
    doc.OnFinishCommand();
    ASSERT_EQ(app->GetKeepCookie(), 1);

    ASSERT_EQ(app->StartCommand(doc, 10965, 8), 1);
    ASSERT_NE(Ribbon(), nullptr);
    EXPECT_EQ(Ribbon()->IsDlgButtonChecked(7181), 0u);
    EXPECT_EQ(dynamic_cast<CCookieCutterRibbon*>(Ribbon())->m_keepCookie, 0);
    // Opening the ribbon with a clear box must not write that back: until the next finish the
    // setting still holds what was last read.
    EXPECT_EQ(app->GetKeepCookie(), 1);
    // Read again, the clear box is stored.
    doc.OnFinishCommand();
    EXPECT_EQ(app->GetKeepCookie(), 0);
}

} // namespace
