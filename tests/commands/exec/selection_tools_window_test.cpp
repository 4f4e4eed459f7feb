// The selection tools in a real drawing window, given as a person gives
// them: Rotate from the Modify menu with its ribbon, Group and Ungroup,
// Combine Lines, Pick Up and Apply Formatting, and the dialogs that size,
// place, nudge, align and inspect the selection.
#include "../../support/drawing_window.h"
#include "../../support/modal_answer.h"
#include "../../support/user_fields.h"

#include "document/length_text.h"
#include "frame/child_frame.h"
#include "geometry/type_codes.h"
#include "platform/dialog_controls.h"
#include "ui/dialogs/ribbons/rotate_ribbon.h"
#include "ui/dialogs/whats_new_dlg.h"
#include "ui/framework/ruler_bar.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kIdle = 10000;
constexpr WORD kRectangle = 10029;
constexpr WORD kRotate = 10171;
constexpr WORD kLine = 10025;
constexpr WORD kCombineLines = 10302;
constexpr WORD kSizePosition = 10152;
constexpr WORD kAlignLeftAt = 10543;
constexpr WORD kAlignDistribute = 10761;
constexpr WORD kCircle = 10030;
constexpr WORD kDrawingInfo = 10042;
constexpr WORD kSelectByType = 10413;
constexpr WORD kUndoStack = 10898;
constexpr WORD kRedoStack = 10899;
constexpr WORD kWhatsNew = 57672;
constexpr WORD kGroupObjects = 10702;
constexpr WORD kNudge = 10994;
constexpr WORD kPickUpFormatting = 11087;
constexpr WORD kApplyFormatting = 11088;
constexpr WORD kUngroup = 10703;
constexpr WORD kUndo = 57643;
constexpr WORD kRedo = 57644;

std::vector<CPoint3D> PointsOf(const CEntity& entity)
{
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    entity.GetPoints(points.data(), int(points.size()), 0);
    return points;
}

void ExpectPoints(const std::vector<CPoint3D>& actual, const std::vector<CPoint3D>& expected,
    const char* what, double tolerance = 1e-9)
{
    SCOPED_TRACE(what);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << "point " << i;
    }
}

// The watch still waiting for a modal dialog; a test that shows none ends it.
QTimer* g_watch = nullptr;

void EndModalWatch()
{
    delete g_watch;
    g_watch = nullptr;
}

// Once a modal dialog is up, `act` gets it (once); a dialog still up three
// seconds later fails the test and is closed with Escape.
void WhenModalShown(std::function<void(QWidget*)> act)
{
    EndModalWatch();
    auto* timer = new QTimer;
    g_watch = timer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* dialog = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowModality() != Qt::NonModal)
                dialog = window;
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        g_watch = nullptr;
        act(dialog);
        QTimer::singleShot(3000, dialog, [dialog] {
            if (!dialog->isVisible())
                return;
            ADD_FAILURE() << "the dialog stayed open";
            test_support::UserKey(dialog, Qt::Key_Escape);
        });
    });
    timer->start();
}

void Press(QWidget* dialog, const QString& text)
{
    QAbstractButton* button = test_support::ButtonOf(dialog, text);
    ASSERT_TRUE(button) << text.toStdString();
    test_support::UserPressButton(button);
}

// The field of the shown page whose text is `shown` (the first such).
QLineEdit* FieldShowing(QWidget* dialog, const QString& shown)
{
    for (auto* edit : dialog->findChildren<QLineEdit*>())
        if (edit->isVisible() && edit->text() == shown)
            return edit;
    return nullptr;
}

// Types over a field as a person does: all of it taken, then the keys.
void TypeOver(QLineEdit* field, const QString& text)
{
    test_support::UserClickInto(field);
    test_support::UserKeyInto(field, Qt::Key_A, Qt::ControlModifier);
    test_support::UserTypeInto(field, text);
}

class SelectionToolsWindowTest : public test_support::DrawingWindowTest {
protected:
    void TearDown() override
    {
        EndModalWatch();
        DrawingWindowTest::TearDown();
    }
    void Menu(WORD id)
    {
        Command(id);
        QApplication::processEvents();
    }
    void ClickAt(QPoint at)
    {
        Click(at);
        QApplication::processEvents();
    }
    // A rectangle drawn with two clicks at the widget positions a and b.
    CEntity* Rectangle(QPoint a, QPoint b)
    {
        Menu(kRectangle);
        ClickAt(a);
        ClickAt(b);
        EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
        return Entities().empty() ? nullptr : Entities().back();
    }
    // A line through the widget positions, clicked one by one and ended
    // with Enter.
    CEntity* Polyline(const std::vector<QPoint>& at)
    {
        Menu(kLine);
        for (QPoint p : at)
            ClickAt(p);
        Key(Qt::Key_Return);
        QApplication::processEvents();
        Menu(kIdle);
        return Entities().empty() ? nullptr : Entities().back();
    }
    // Selects by a window dragged from a to b with no command running.
    void SelectWindow(QPoint a, QPoint b)
    {
        Drag(a, b);
        QApplication::processEvents();
    }
    std::vector<int> TopLevelIds() const
    {
        std::vector<int> ids;
        for (CEntity* entity : Entities())
            ids.push_back(entity->GetID());
        return ids;
    }
    QWidget* RibbonControl(int control) const
    {
        auto* window = dynamic_cast<CWnd*>(doc->GetCommandRibbon());
        if (!window || !window->GetSafeHwnd())
            return nullptr;
        auto* item = dynamic_cast<CDialogControl*>(window->GetDlgItem(control));
        return item ? item->GetControlWidget() : nullptr;
    }
};

// Modify > Rotate shows the rotate ribbon; its Rotate Left button turns the
// selected rectangle a quarter turn about the centre of its box.
TEST_F(SelectionToolsWindowTest, RotateFromTheMenuTurnsTheSelectionWithItsRibbon)
{
    CEntity* box = Rectangle(QPoint(500, 400), QPoint(560, 440));
    ASSERT_TRUE(box);
    ClickAt(QPoint(500, 420));
    ASSERT_EQ(doc->GetFirstSelectedEntity(), box);
    const std::vector<CPoint3D> before = PointsOf(*box);
    CPoint3D low, high;
    box->GetExtents(low, high);
    const CPoint3D centre((low.x + high.x) / 2, (low.y + high.y) / 2, 0.0);

    Menu(kRotate);
    ASSERT_EQ(doc->GetCurrentCommand(), kRotate);
    ASSERT_TRUE(dynamic_cast<CRotateRibbon*>(doc->GetCommandRibbon()));
    QWidget* left = RibbonControl(CRotateRibbon::IDC_LEFT);
    ASSERT_TRUE(left);
    test_support::UserPressButton(left);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();

    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    std::vector<CPoint3D> turned = before;
    for (CPoint3D& p : turned)
        p = CPoint3D(centre.x - (p.y - centre.y), centre.y + (p.x - centre.x), p.z);
    ExpectPoints(PointsOf(*box), turned, "turned a quarter left", 1e-6);
}

// Group Objects then Ungroup gives back the very entities: the same ids, the
// same points, standing on their own again. Undo of the Group puts the two
// back where they stood; Redo groups them again.
TEST_F(SelectionToolsWindowTest, GroupThenUngroupGivesBackTheSameEntities)
{
    CEntity* first = Rectangle(QPoint(300, 200), QPoint(360, 240));
    CEntity* second = Rectangle(QPoint(420, 260), QPoint(500, 300));
    ASSERT_TRUE(first && second);
    const std::vector<int> ids { first->GetID(), second->GetID() };
    const std::vector<CPoint3D> firstPoints = PointsOf(*first), secondPoints = PointsOf(*second);
    ASSERT_EQ(TopLevelIds(), ids);
    SelectWindow(QPoint(280, 180), QPoint(520, 320));
    ASSERT_TRUE(doc->HasSelection());

    Menu(kGroupObjects);
    std::vector<CEntity*> top = Entities();
    ASSERT_EQ(top.size(), 1u);
    auto* group = dynamic_cast<CGroup*>(top[0]);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetUserGroup(), 1);
    EXPECT_EQ(group->GetMemberIDs(), ids);
    EXPECT_EQ(doc->GetFirstSelectedEntity(), group);
    EXPECT_EQ(doc->FindOutermostUserGroup(ids[0]), group->GetID());

    Menu(kUndo);
    EXPECT_EQ(TopLevelIds(), ids);
    ExpectPoints(PointsOf(*doc->GetEntity(ids[0])), firstPoints, "first after undo");
    ExpectPoints(PointsOf(*doc->GetEntity(ids[1])), secondPoints, "second after undo");
    Menu(kRedo);
    top = Entities();
    ASSERT_EQ(top.size(), 1u);
    group = dynamic_cast<CGroup*>(top[0]);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetMemberIDs(), ids);

    SelectWindow(QPoint(280, 180), QPoint(520, 320));
    ASSERT_EQ(doc->GetFirstSelectedEntity(), group);
    Menu(kUngroup);
    EXPECT_EQ(TopLevelIds(), ids);
    EXPECT_TRUE(group->IsErased());
    ExpectPoints(PointsOf(*doc->GetEntity(ids[0])), firstPoints, "first after ungroup");
    ExpectPoints(PointsOf(*doc->GetEntity(ids[1])), secondPoints, "second after ungroup");
    EXPECT_EQ(doc->FindOutermostUserGroup(ids[0]), 0);
    EXPECT_TRUE(doc->GetEntity(ids[0])->GetMark() & 1) << "the freed members are selected";

    // Undo of the Ungroup: the group again, holding the two under their
    // own ids, and nothing beside it.
    const int groupId = group->GetID();
    Menu(kUndo);
    EXPECT_EQ(TopLevelIds(), (std::vector<int> { groupId }));
    auto* again = dynamic_cast<CGroup*>(doc->GetEntity(groupId));
    ASSERT_TRUE(again);
    std::vector<int> standing;
    for (const int id : again->GetMemberIDs())
        if (CEntity* e = doc->GetEntity(id); e && !e->IsErased())
            standing.push_back(id);
    EXPECT_EQ(standing, ids);
    ExpectPoints(PointsOf(*doc->GetEntity(ids[0])), firstPoints, "first after undo of ungroup");
}

// Combine Lines of a line of three points (selected first) and one of four
// that meets it at one end: one line of 3 + 4 - 1 points, selected, in the
// place of the two, the second reversed where its ends call for it; Undo
// gives the two back.
struct CombineCase {
    const char* name;
    std::vector<QPoint> second; // the first is (200, 300) (260, 250) (320, 300)
    QPoint box; // the centre of the dragged box, on the common end
    bool secondFirst; // the joined line runs through the second line first
    bool reversed; // the second line runs backwards in it
};

void PrintTo(const CombineCase& c, std::ostream* os)
{
    *os << c.name;
}

class CombineLinesWindowTest : public SelectionToolsWindowTest,
                               public ::testing::WithParamInterface<CombineCase> { };

TEST_P(CombineLinesWindowTest, JoinsTwoLinesAtTheirCommonEnd)
{
    const CombineCase& c = GetParam();
    const std::vector<QPoint> a { { 200, 300 }, { 260, 250 }, { 320, 300 } };
    CEntity* first = Polyline(a);
    CEntity* second = Polyline(c.second);
    ASSERT_TRUE(first && second && first != second);
    ASSERT_EQ(first->GetPointCount(), 3);
    ASSERT_EQ(second->GetPointCount(), 4);
    const std::vector<CPoint3D> pointsA = PointsOf(*first);
    std::vector<CPoint3D> pointsB = PointsOf(*second);
    if (c.reversed)
        std::reverse(pointsB.begin(), pointsB.end());
    std::vector<CPoint3D> expected;
    if (c.secondFirst) {
        expected.assign(pointsB.begin(), pointsB.end() - 1);
        expected.insert(expected.end(), pointsA.begin(), pointsA.end());
    } else {
        expected = pointsA;
        expected.insert(expected.end(), pointsB.begin() + 1, pointsB.end());
    }
    ClickAt(QPoint(230, 275));
    ASSERT_EQ(doc->GetFirstSelectedEntity(), first);

    Menu(kCombineLines);
    ASSERT_EQ(doc->GetCurrentCommand(), kCombineLines);
    Drag(c.box - QPoint(20, 20), c.box + QPoint(20, 20));
    QApplication::processEvents();

    const std::vector<CEntity*> top = Entities();
    ASSERT_EQ(top.size(), 1u);
    CEntity* joined = top[0];
    EXPECT_TRUE(first->IsErased());
    EXPECT_TRUE(second->IsErased());
    ASSERT_EQ(expected.size(), 3u + 4u - 1u);
    ExpectPoints(PointsOf(*joined), expected, "joined", 1e-9);
    EXPECT_EQ(doc->GetFirstSelectedEntity(), joined);

    Menu(kUndo);
    EXPECT_EQ(TopLevelIds(), (std::vector<int> { first->GetID(), second->GetID() }));
}

INSTANTIATE_TEST_SUITE_P(Ends, CombineLinesWindowTest,
    ::testing::Values(
        CombineCase { "EndToStart", { { 320, 300 }, { 380, 350 }, { 440, 300 }, { 500, 350 } },
            { 320, 300 }, false, false },
        CombineCase { "EndToEnd", { { 500, 350 }, { 440, 300 }, { 380, 350 }, { 320, 300 } },
            { 320, 300 }, false, true },
        CombineCase { "StartToEnd", { { 40, 350 }, { 80, 300 }, { 140, 350 }, { 200, 300 } },
            { 200, 300 }, true, false },
        CombineCase { "StartToStart", { { 200, 300 }, { 140, 350 }, { 80, 300 }, { 40, 350 } },
            { 200, 300 }, true, true }),
    [](const ::testing::TestParamInfo<CombineCase>& info) { return std::string(info.param.name); });

// Pick Up Formatting takes the first rectangle's attributes and leaves
// nothing in the drawing, however often it is given; Apply Formatting gives
// them to the second. Apply before any pick-up fails and says so.
TEST_F(SelectionToolsWindowTest, FormattingIsPickedUpWithoutHiddenEntitiesAndApplied)
{
    CEntity* source = Rectangle(QPoint(300, 200), QPoint(360, 240));
    CEntity* target = Rectangle(QPoint(500, 200), QPoint(560, 240));
    ASSERT_TRUE(source && target);
    // The first rectangle as the colour and line commands leave it.
    source->SetColor(RGB(200, 20, 40));
    source->SetLineThickness(3.0f);
    source->SetLineType(2);
    source->SetShadowStyle(1);
    ClickAt(QPoint(500, 220));
    ASSERT_EQ(doc->GetFirstSelectedEntity(), target);
    const std::size_t asked = messages.requests().size();
    Menu(kApplyFormatting);
    ASSERT_EQ(messages.requests().size(), asked + 1);
    EXPECT_STREQ(messages.requests().back().text, "Command failed!");
    EXPECT_NE(target->GetColor(), source->GetColor());

    ClickAt(QPoint(300, 220));
    ASSERT_EQ(doc->GetFirstSelectedEntity(), source);
    const std::vector<int> members = doc->GetRootGroup()->GetMemberIDs();
    const int next = doc->GetNextEntityID();
    Menu(kPickUpFormatting);
    Menu(kPickUpFormatting);
    Menu(kPickUpFormatting);
    EXPECT_EQ(doc->GetRootGroup()->GetMemberIDs(), members) << "no source copies in the drawing";
    EXPECT_EQ(doc->GetNextEntityID(), next);

    ClickAt(QPoint(500, 220));
    ASSERT_EQ(doc->GetFirstSelectedEntity(), target);
    Menu(kApplyFormatting);
    EXPECT_EQ(target->GetColor(), RGB(200, 20, 40));
    EXPECT_FLOAT_EQ(target->GetLineThickness(), 3.0f);
    EXPECT_EQ(target->GetLineType(), 2);
    EXPECT_EQ(target->GetShadowStyle(), 1);
    EXPECT_EQ(messages.requests().size(), asked + 1) << "no second failure";
}

// The Size page from Edit > Size && Position: 50 in the height scale and
// Apply halve the selection's height about the centre of its box and keep
// its width; OK closes the sheet and Undo takes the change back in one step.
TEST_F(SelectionToolsWindowTest, SizeSheetHalvesTheHeightAboutTheBoxCentre)
{
    CEntity* box = Rectangle(QPoint(300, 200), QPoint(400, 280));
    ASSERT_TRUE(box);
    ClickAt(QPoint(300, 240));
    ASSERT_EQ(doc->GetFirstSelectedEntity(), box);
    const int id = box->GetID();
    const std::vector<CPoint3D> before = PointsOf(*box);
    CPoint3D low, high;
    box->GetExtents(low, high);
    const double centreY = (low.y + high.y) / 2;

    bool answered = false;
    WhenModalShown([&](QWidget* sheet) {
        QLineEdit* scale = FieldShowing(sheet, "100%");
        ASSERT_TRUE(scale);
        TypeOver(scale, "50");
        Press(sheet, "Apply");
        answered = true;
        Press(sheet, "OK");
    });
    Menu(kSizePosition);
    ASSERT_TRUE(answered);
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    std::vector<CPoint3D> halved = before;
    for (CPoint3D& p : halved)
        p.y = centreY + (p.y - centreY) / 2;
    ExpectPoints(PointsOf(*box), halved, "halved", 1e-6);

    Menu(kUndo);
    // The id names the version on show.
    CEntity* shown = doc->GetEntity(id);
    ASSERT_TRUE(shown);
    ExpectPoints(PointsOf(*shown), before, "after undo", 1e-6);
}

// Text that is no number, and a scale of 0, are refused with a word and
// change nothing; the sheet stays up until Cancel.
TEST_F(SelectionToolsWindowTest, SizeSheetRefusesTextAndZero)
{
    CEntity* box = Rectangle(QPoint(300, 200), QPoint(400, 280));
    ASSERT_TRUE(box);
    ClickAt(QPoint(300, 240));
    const std::vector<CPoint3D> before = PointsOf(*box);
    for (const char* typed : { "abc", "0" }) {
        SCOPED_TRACE(typed);
        const std::size_t asked = messages.requests().size();
        WhenModalShown([&](QWidget* sheet) {
            QLineEdit* scale = FieldShowing(sheet, "100%");
            ASSERT_TRUE(scale);
            TypeOver(scale, typed);
            Press(sheet, "Apply");
            EXPECT_TRUE(sheet->isVisible());
            Press(sheet, "OK");
            EXPECT_TRUE(sheet->isVisible()) << "OK closed the sheet on a refused value";
            Press(sheet, "Cancel");
        });
        Menu(kSizePosition);
        EXPECT_GE(messages.requests().size(), asked + 1);
        ExpectPoints(PointsOf(*box), before, "unchanged");
    }
}

// A flat selection (a level line, no height) given a height keeps finite
// coordinates: the page measures it as a least height instead of 0.
TEST_F(SelectionToolsWindowTest, SizeSheetKeepsAFlatSelectionFinite)
{
    CEntity* line = Polyline({ { 300, 300 }, { 450, 300 } });
    ASSERT_TRUE(line);
    ClickAt(QPoint(375, 300));
    ASSERT_EQ(doc->GetFirstSelectedEntity(), line);
    WhenModalShown([&](QWidget* sheet) {
        QLineEdit* height = FieldShowing(sheet, "0.000\"");
        ASSERT_TRUE(height);
        TypeOver(height, "2");
        Press(sheet, "OK");
    });
    Menu(kSizePosition);
    for (const CPoint3D& p : PointsOf(*line)) {
        EXPECT_TRUE(std::isfinite(p.x));
        EXPECT_TRUE(std::isfinite(p.y));
    }
}

// The Nudge dialog's arrow buttons show their arrows: a triangle, widest at
// its base and narrowing to its tip, which points the button's way.
TEST_F(SelectionToolsWindowTest, NudgeArrowButtonsShowTheirArrows)
{
    CEntity* box = Rectangle(QPoint(300, 200), QPoint(400, 280));
    ASSERT_TRUE(box);
    ClickAt(QPoint(300, 240));
    struct Arrow {
        const char* name;
        int dx;
        int dy;
    };
    const Arrow arrows[]
        = { { "Up", 0, -1 }, { "Down", 0, 1 }, { "Left", -1, 0 }, { "Right", 1, 0 } };
    std::vector<std::string> failures;
    WhenModalShown([&](QWidget* dialog) {
        const QRgb ink = qRgb(0, 0, 0) & 0xFFFFFF;
        for (const Arrow& a : arrows) {
            QAbstractButton* button = test_support::ButtonOf(dialog, a.name);
            ASSERT_TRUE(button) << a.name;
            const QImage shown = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QPoint c(shown.width() / 2, shown.height() / 2);
            // The ink across the arrow's axis, a few pixels before and after
            // its middle.
            const auto across = [&](int along) {
                int count = 0;
                for (int t = -shown.height(); t <= shown.height(); ++t) {
                    const QPoint p = a.dy != 0 ? QPoint(c.x() + t, c.y() + a.dy * along)
                                               : QPoint(c.x() + a.dx * along, c.y() + t);
                    if (shown.valid(p) && (shown.pixel(p) & 0xFFFFFF) == ink)
                        ++count;
                }
                return count;
            };
            const int base = across(-2);
            const int tip = across(2);
            if (!(base > 0 && tip > 0 && base > tip))
                failures.push_back(std::string(a.name) + ": " + std::to_string(base) + " / "
                    + std::to_string(tip));
        }
        Press(dialog, "Close");
    });
    Menu(kNudge);
    EXPECT_TRUE(failures.empty()) << failures.front();
}

// Nudge from the Arrange menu: three clicks on Right and one on Left, then
// Close, move the selection by two steps to the right: of the typed
// distance with "Nudge by" checked, of one pixel of the window without.
struct NudgeCase {
    const char* name;
    bool byDistance;
};

void PrintTo(const NudgeCase& c, std::ostream* os)
{
    *os << c.name;
}

class NudgeWindowTest : public SelectionToolsWindowTest,
                        public ::testing::WithParamInterface<NudgeCase> { };

TEST_P(NudgeWindowTest, ThreeRightsAndOneLeftMoveByTwoSteps)
{
    CEntity* box = Rectangle(QPoint(300, 200), QPoint(400, 280));
    ASSERT_TRUE(box);
    ClickAt(QPoint(300, 240));
    ASSERT_EQ(doc->GetFirstSelectedEntity(), box);
    const std::vector<CPoint3D> before = PointsOf(*box);
    const bool byDistance = GetParam().byDistance;
    WhenModalShown([&](QWidget* dialog) {
        if (byDistance) {
            Press(dialog, "Nudge by:");
            auto* distance = dialog->findChild<QLineEdit*>();
            ASSERT_TRUE(distance && distance->isEnabled());
            TypeOver(distance, "1.5");
        }
        for (const char* arrow : { "Right", "Right", "Right", "Left" })
            Press(dialog, arrow);
        Press(dialog, "Close");
    });
    Menu(kNudge);
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    const double step = byDistance ? 1.5 * doc->GetDrawingUnit()
                                   : WorldAt(QPoint(301, 0)).x - WorldAt(QPoint(300, 0)).x;
    std::vector<CPoint3D> moved = before;
    for (CPoint3D& p : moved)
        p.x += 2 * step;
    ExpectPoints(PointsOf(*box), moved, "nudged", 1e-6);
    if (byDistance) {
        EXPECT_DOUBLE_EQ(doc->GetNudgeDistance(), 1.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, NudgeWindowTest,
    ::testing::Values(NudgeCase { "ByDistance", true }, NudgeCase { "ByPixel", false }),
    [](const ::testing::TestParamInfo<NudgeCase>& info) { return std::string(info.param.name); });

// While the Nudge dialog is up each arrow shows where the selection would
// go: its picture moved by the steps, drawn over the drawing, nothing moved
// yet. Cancel takes the picture away and leaves the rectangle where it was.
TEST_F(SelectionToolsWindowTest, NudgeShowsWhereTheSelectionGoesAndCancelTakesItAway)
{
    CEntity* box = Rectangle(QPoint(300, 200), QPoint(400, 280));
    ASSERT_TRUE(box);
    ClickAt(QPoint(300, 240));
    ASSERT_EQ(doc->GetFirstSelectedEntity(), box);
    const std::vector<CPoint3D> before = PointsOf(*box);
    // The steps lead 30 pixels to the right: the picture then covers the
    // column 15 pixels right of the (filled) rectangle.
    const CPoint3D left = WorldAt(QPoint(300, 240));
    const CPoint3D moved = WorldAt(QPoint(330, 240));
    const double distance = (moved.x - left.x) / doc->GetDrawingUnit();
    // The dark pixels of a column of the view between the rectangle's top
    // and bottom edges.
    const auto darkIn = [this](const QImage& shown, int widgetX) {
        const CPoint at = ClientAt(QPoint(widgetX, 0));
        const int top = ClientAt(QPoint(0, 210)).y;
        const int bottom = ClientAt(QPoint(0, 270)).y;
        int dark = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = at.x - 1; x <= at.x + 1; ++x)
                if (qGray(shown.pixel(x, y)) < 128)
                    ++dark;
        return dark;
    };
    const QImage plain = Shown();
    ASSERT_GT(darkIn(plain, 350), 40);
    ASSERT_EQ(darkIn(plain, 415), 0);
    int previewDark = -1;
    WhenModalShown([&](QWidget* dialog) {
        Press(dialog, "Nudge by:");
        auto* field = dialog->findChild<QLineEdit*>();
        ASSERT_TRUE(field && field->isEnabled());
        TypeOver(field, QString::number(distance / 3.0, 'g', 12));
        for (int i = 0; i < 3; ++i)
            Press(dialog, "Right");
        previewDark = darkIn(Shown(), 415);
        test_support::UserKey(dialog, Qt::Key_Escape);
    });
    Menu(kNudge);
    EXPECT_GT(previewDark, 40);
    ExpectPoints(PointsOf(*box), before, "not moved", 1e-9);
    EXPECT_EQ(darkIn(Shown(), 415), 0);
}

// With the rulers shown, each step of the Nudge dialog marks on them where
// the selection's box goes.
class NudgeRulersWindowTest : public SelectionToolsWindowTest {
protected:
    bool ShowsRulers() const override { return true; }
};

TEST_F(NudgeRulersWindowTest, EachStepMarksTheBoxOnTheRulers)
{
    CEntity* box = Rectangle(QPoint(300, 200), QPoint(400, 280));
    ASSERT_TRUE(box);
    ClickAt(QPoint(300, 240));
    ASSERT_EQ(doc->GetFirstSelectedEntity(), box);
    auto* frame = dynamic_cast<CKrdFrame*>(view->GetParentFrame());
    ASSERT_TRUE(frame);
    CRulerBar& top = frame->GetTopRuler();
    CRulerBar& left = frame->GetLeftRuler();
    const CHandleRecord& handles = *doc->GetHandlePoints();
    const QRect area
        = QRect(WidgetAt(handles.corners[0]), WidgetAt(handles.corners[1])).normalized();
    const auto onTop = [&](QPoint at) {
        CPoint p(widget->mapToGlobal(at).x(), widget->mapToGlobal(at).y());
        top.ScreenToClient(&p);
        return p.x;
    };
    const auto onLeft = [&](QPoint at) {
        CPoint p(widget->mapToGlobal(at).x(), widget->mapToGlobal(at).y());
        left.ScreenToClient(&p);
        return p.y;
    };
    const CPoint3D a = WorldAt(QPoint(300, 240));
    const CPoint3D b = WorldAt(QPoint(310, 240));
    const double distance = (b.x - a.x) / doc->GetDrawingUnit();
    std::vector<int> marks;
    WhenModalShown([&](QWidget* dialog) {
        Press(dialog, "Nudge by:");
        auto* field = dialog->findChild<QLineEdit*>();
        ASSERT_TRUE(field && field->isEnabled());
        TypeOver(field, QString::number(distance, 'g', 12));
        for (int i = 0; i < 2; ++i)
            Press(dialog, "Right");
        Press(dialog, "Up");
        marks
            = { top.RangeMarkAt(0), top.RangeMarkAt(1), left.RangeMarkAt(0), left.RangeMarkAt(1) };
        test_support::UserKey(dialog, Qt::Key_Escape);
    });
    Menu(kNudge);
    // Two steps right, one up: 20 pixels right, 10 up.
    const QRect moved = area.translated(20, -10);
    EXPECT_EQ(marks,
        (std::vector<int> { onTop(moved.topLeft()), onTop(moved.bottomRight()),
            onLeft(moved.topLeft()), onLeft(moved.bottomRight()) }));
}

// Cookie cutter and Wrap around grid carry the selection's picture with the
// cursor until the click: moved 120 pixels to the right, the picture shows
// there over the paper; Escape takes it away again.
struct DragImageCase {
    const char* name;
    WORD command;
};

void PrintTo(const DragImageCase& c, std::ostream* os)
{
    *os << c.name;
}

class DragImageWindowTest : public SelectionToolsWindowTest,
                            public ::testing::WithParamInterface<DragImageCase> { };

TEST_P(DragImageWindowTest, TheSelectionsPictureFollowsTheCursor)
{
    CEntity* box = Rectangle(QPoint(300, 200), QPoint(400, 280));
    ASSERT_TRUE(box);
    ClickAt(QPoint(300, 240));
    ASSERT_EQ(doc->GetFirstSelectedEntity(), box);
    const auto darkAround = [this](const QImage& shown, QPoint widget) {
        const CPoint at = ClientAt(widget);
        int dark = 0;
        for (int y = at.y - 10; y < at.y + 10; ++y)
            for (int x = at.x - 10; x < at.x + 10; ++x)
                if (qGray(shown.pixel(x, y)) < 128)
                    ++dark;
        return dark;
    };
    ASSERT_EQ(darkAround(Shown(), QPoint(470, 240)), 0);
    Menu(GetParam().command);
    ASSERT_EQ(doc->GetCurrentCommand(), GetParam().command);
    Move(QPoint(300, 240));
    Move(QPoint(420, 240));
    QApplication::processEvents();
    // The middle of the moved rectangle, 120 pixels on from the middle of
    // the rectangle.
    EXPECT_EQ(darkAround(Shown(), QPoint(470, 240)), 400);
    Key(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(darkAround(Shown(), QPoint(470, 240)), 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, DragImageWindowTest,
    ::testing::Values(
        DragImageCase { "CookieCutter", 10965 }, DragImageCase { "WrapAroundGrid", 10952 }),
    [](const ::testing::TestParamInfo<DragImageCase>& info) {
        return std::string(info.param.name);
    });

// Arrange > Align && Distribute, chosen in its dialog and carried out on the
// drawing: Left Edges lines the three rectangles up on the leftmost edge;
// Centres up and down with even spacing across puts them on one middle
// line and the middle one halfway between the others.
TEST_F(SelectionToolsWindowTest, AlignAndDistributeMoveTheSelectedRectangles)
{
    CEntity* a = Rectangle(QPoint(250, 150), QPoint(320, 200));
    CEntity* b = Rectangle(QPoint(300, 260), QPoint(340, 300));
    CEntity* c = Rectangle(QPoint(520, 330), QPoint(600, 420));
    ASSERT_TRUE(a && b && c);
    SelectWindow(QPoint(230, 130), QPoint(620, 440));
    ASSERT_TRUE(doc->HasSelection());
    const double pixel = WorldAt(QPoint(301, 0)).x - WorldAt(QPoint(300, 0)).x;
    const auto lowOf = [](CEntity* e) {
        CPoint3D low, high;
        e->GetExtents(low, high);
        return low;
    };
    const auto centreOf = [](CEntity* e) {
        CPoint3D low, high;
        e->GetExtents(low, high);
        return CPoint3D((low.x + high.x) / 2, (low.y + high.y) / 2, 0.0);
    };
    const double left = lowOf(a).x;

    WhenModalShown([](QWidget* dialog) {
        Press(dialog, "Left Edges");
        Press(dialog, "OK");
    });
    Menu(kAlignDistribute);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    for (CEntity* e : { a, b, c })
        EXPECT_NEAR(lowOf(e).x, left, pixel / 2) << e->GetID();

    WhenModalShown([](QWidget* dialog) {
        // The second "Centers" is that of the up and down group.
        std::vector<QAbstractButton*> centres;
        for (auto* button : dialog->findChildren<QAbstractButton*>())
            if (QString(button->text()).remove('&') == "Centers")
                centres.push_back(button);
        ASSERT_EQ(centres.size(), 2u);
        test_support::UserPressButton(centres[1]);
        Press(dialog, "Horizontally");
        Press(dialog, "OK");
    });
    Menu(kAlignDistribute);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_NEAR(centreOf(a).y, centreOf(b).y, pixel);
    EXPECT_NEAR(centreOf(b).y, centreOf(c).y, pixel);
    // Across, the rectangles are ordered by their centres: a and b (both at
    // the left edge) and c; the middle one lies halfway.
    std::vector<double> xs { centreOf(a).x, centreOf(b).x, centreOf(c).x };
    std::sort(xs.begin(), xs.end());
    EXPECT_NEAR(xs[1], (xs[0] + xs[2]) / 2, pixel);
}

// The label that follows `caption` among the dialog's labels (the value
// shown beside it).
QString ValueBeside(QWidget* dialog, const QString& caption)
{
    const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
    for (int i = 0; i + 1 < labels.size(); ++i)
        if (labels[i]->text() == caption)
            return labels[i + 1]->text();
    return "(no " + caption + ")";
}

// Edit > Select Objects By Type offers only the kinds the drawing holds:
// with lines and a circle, Vector and Circle / Arc; ticking Vector selects
// the lines alone.
TEST_F(SelectionToolsWindowTest, SelectByTypeOffersOnlyTheKindsPresent)
{
    CEntity* first = Polyline({ { 200, 200 }, { 300, 240 } });
    CEntity* second = Polyline({ { 200, 300 }, { 300, 340 } });
    Menu(kCircle);
    ClickAt(QPoint(500, 300));
    ClickAt(QPoint(540, 300));
    Menu(kIdle);
    ASSERT_EQ(Entities().size(), 3u);
    CEntity* circle = Entities().back();
    ASSERT_TRUE(first && second && circle != second);

    QStringList enabled;
    WhenModalShown([&](QWidget* dialog) {
        for (auto* box : dialog->findChildren<QAbstractButton*>())
            if (box->isCheckable() && box->isEnabled())
                enabled << box->text();
        // A click on the box's own square, by its label.
        QAbstractButton* vector = test_support::ButtonOf(dialog, "Vector");
        ASSERT_TRUE(vector);
        test_support::UserClick(vector, QPoint(6, vector->height() / 2));
        EXPECT_TRUE(vector->isChecked());
        Press(dialog, "OK");
    });
    Menu(kSelectByType);
    enabled.sort();
    EXPECT_EQ(enabled.join(", ").toStdString(), "Circle / Arc, Vector");
    EXPECT_TRUE(first->GetMark() & 1);
    EXPECT_TRUE(second->GetMark() & 1);
    EXPECT_FALSE(circle->GetMark() & 1);
}

// File > Drawing Info shows the drawing's size as width x height x depth
// and counts its objects by kind; a group counts as none, and neither do
// the objects inside it.
TEST_F(SelectionToolsWindowTest, DrawingInfoCountsTopLevelObjectsWithoutGroups)
{
    Polyline({ { 200, 200 }, { 300, 240 } });
    Polyline({ { 400, 200 }, { 500, 240 } });
    Polyline({ { 200, 300 }, { 300, 400 } });
    SelectWindow(QPoint(180, 180), QPoint(520, 260));
    Menu(kGroupObjects);
    ASSERT_EQ(Entities().size(), 2u);
    CPoint3D low, high;
    doc->GetDrawingExtents(&low, &high, FALSE, FALSE, TRUE);
    const double unit = doc->GetDrawingUnit();
    char size[128];
    std::snprintf(size, sizeof size, "%.3lf x %.3lf x %.3lf", (high.x - low.x) / unit,
        (high.y - low.y) / unit, (high.z - low.z) / unit);

    QString shownSize, total, vectors;
    WhenModalShown([&](QWidget* dialog) {
        shownSize = ValueBeside(dialog, "Drawing Size:");
        total = ValueBeside(dialog, "Total Objects:");
        vectors = ValueBeside(dialog, "Vector");
        Press(dialog, "OK");
    });
    Menu(kDrawingInfo);
    EXPECT_EQ(shownSize.toStdString(), size);
    EXPECT_EQ(total.toStdString(), "1");
    EXPECT_EQ(vectors.toStdString(), "1");
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
}

// The history list shown now: the visible top-level window holding a list.
QListWidget* ShownHistoryList()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            if (auto* list = window->findChild<QListWidget*>(); list && list->isVisible())
                return list;
    return nullptr;
}

QString HistoryLabel(QListWidget* list)
{
    for (auto* label : list->window()->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            return label->text();
    return QString();
}

// The Undo Stack button's list: one row a step, newest first; pointing at
// the third row highlights the first three and reads "Undo 3 Actions"; a
// click there undoes exactly three steps. The Redo stack then lists those
// three, and pointing back at its first row reads "Redo 1 Action".
TEST_F(SelectionToolsWindowTest, HistoryListUndoesAsManyStepsAsItShows)
{
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Rectangle(QPoint(200 + 100 * i, 200), QPoint(260 + 100 * i, 240)));
    ASSERT_EQ(Entities().size(), 4u);
    const std::size_t steps = doc->GetUndoSteps().size();
    ASSERT_GE(steps, 4u);

    Menu(kUndoStack);
    QListWidget* list = ShownHistoryList();
    ASSERT_TRUE(list);
    ASSERT_EQ(std::size_t(list->count()), steps);
    EXPECT_EQ(HistoryLabel(list).toStdString(), "");
    const QPoint third = list->visualItemRect(list->item(2)).center();
    test_support::UserMove(list->viewport(), third);
    QApplication::processEvents();
    EXPECT_EQ(HistoryLabel(list).toStdString(), "Undo 3 Actions");
    for (int row = 0; row < list->count(); ++row)
        EXPECT_EQ(list->item(row)->isSelected(), row < 3) << row;
    test_support::UserClick(list->viewport(), third);
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_EQ(Entities().size(), 1u);
    EXPECT_EQ(doc->GetUndoSteps().size(), steps - 3);
    EXPECT_FALSE(ShownHistoryList()) << "the list goes after the choice";

    Menu(kRedoStack);
    list = ShownHistoryList();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 3);
    test_support::UserMove(list->viewport(), list->visualItemRect(list->item(1)).center());
    test_support::UserMove(list->viewport(), list->visualItemRect(list->item(0)).center());
    QApplication::processEvents();
    EXPECT_EQ(HistoryLabel(list).toStdString(), "Redo 1 Action");
    EXPECT_TRUE(list->item(0)->isSelected());
    EXPECT_FALSE(list->item(1)->isSelected());
    test_support::UserClick(list->viewport(), list->visualItemRect(list->item(0)).center());
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_EQ(Entities().size(), 2u);

    // A click into the drawing beside an open list takes it away and
    // plays nothing back.
    Menu(kUndoStack);
    ASSERT_TRUE(ShownHistoryList());
    ClickAt(QPoint(700, 500));
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_FALSE(ShownHistoryList());
    EXPECT_EQ(Entities().size(), 2u);
}

// Help > What's New shows the program's rich text as text; the close box
// counts as Close and keeps the start-up choice.
TEST_F(SelectionToolsWindowTest, WhatsNewShowsItsTextAndKeepsTheStartupChoice)
{
    ASSERT_EQ(app->whatNewCheck, 1);
    QString shown;
    WhenModalShown([&](QWidget* dialog) {
        if (auto* text = dialog->findChild<QPlainTextEdit*>())
            shown = text->toPlainText();
        else if (auto* rich = dialog->findChild<QTextEdit*>())
            shown = rich->toPlainText();
        QAbstractButton* startup = test_support::ButtonOf(dialog, "Show what's new at startup");
        ASSERT_TRUE(startup);
        ASSERT_TRUE(startup->isChecked());
        test_support::UserClick(startup, QPoint(6, startup->height() / 2));
        Press(dialog, "Next");
        dialog->close();
    });
    Menu(kWhatsNew);
    EXPECT_TRUE(shown.startsWith("What's New in Tessaly")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Selection tools"));
    EXPECT_FALSE(shown.contains("rtf1"));
    EXPECT_FALSE(shown.contains("Arial")) << "the font table is no text";
    EXPECT_EQ(app->whatNewCheck, 0);
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
}

// Rich text as plain text: paragraphs become lines, escapes are decoded,
// tables and optional destinations are left out, and malformed input gives
// what could be read.
struct RtfCase {
    const char* name;
    const char* rtf;
    const char* text;
};

void PrintTo(const RtfCase& c, std::ostream* os)
{
    *os << c.name;
}

class RtfText : public ::testing::TestWithParam<RtfCase> { };

TEST_P(RtfText, IsReadAsPlainText)
{
    EXPECT_EQ(RtfToPlainText(GetParam().rtf), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Documents, RtfText,
    ::testing::Values(
        RtfCase { "Paragraphs", R"({\rtf1 one\par two\line three})", "one\ntwo\nthree" },
        RtfCase { "Tables", R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red0;}\f0 text})", "text" },
        RtfCase { "Optional", R"({\rtf1{\*\generator X;}a\tab b})", "a\tb" },
        RtfCase { "Escapes", R"({\rtf1 \{x\} \\ caf\'e9 \u8364?})", "{x} \\ caf\u00e9 \u20ac" },
        RtfCase { "Unclosed", R"({\rtf1 {\b bold)", "bold" },
        RtfCase { "TrailingBackslash", "{\\rtf1 end\\", "end" }),
    [](const ::testing::TestParamInfo<RtfCase>& info) { return std::string(info.param.name); });

// The Position page: the horizontal field shows the selection box's left
// edge; a new value moves the selection across by the difference. The X of
// point 0 of a closed rectangle moves its closing point with it.
TEST_F(SelectionToolsWindowTest, PositionPageMovesTheSelectionAndEditsAPoint)
{
    CEntity* box = Rectangle(QPoint(300, 200), QPoint(400, 280));
    ASSERT_TRUE(box);
    ClickAt(QPoint(300, 240));
    ASSERT_EQ(doc->GetFirstSelectedEntity(), box);
    const int id = box->GetID();
    const std::vector<CPoint3D> before = PointsOf(*box);
    ASSERT_GE(before.size(), 4u);
    const double unit = doc->GetDrawingUnit();
    CPoint3D low, high;
    doc->RecalcSelectionBox();
    CPoint3D centre;
    doc->GetSelectionBox(&low, &high, &centre);
    const QString left = QString(FormatLengthWithUnit(low.x / unit).GetString());
    // Typed with three decimals, as the field shows lengths.
    const QString typed = QString::number(low.x / unit + 10.0, 'f', 3);
    const double shift = typed.toDouble() * unit - low.x;

    WhenModalShown([&](QWidget* sheet) {
        auto* tabs = sheet->findChild<QTabBar*>();
        ASSERT_TRUE(tabs);
        test_support::UserClick(tabs, tabs->tabRect(1).center());
        QApplication::processEvents();
        QLineEdit* horizontal = FieldShowing(sheet, left);
        ASSERT_TRUE(horizontal) << left.toStdString();
        TypeOver(horizontal, typed);
        Press(sheet, "OK");
    });
    Menu(kSizePosition);
    std::vector<CPoint3D> moved = before;
    for (CPoint3D& p : moved)
        p.x += shift;
    ExpectPoints(PointsOf(*doc->GetEntity(id)), moved, "moved across", 1e-6);

    const std::vector<CPoint3D> now = PointsOf(*doc->GetEntity(id));
    const bool closes = now.front().x == now.back().x && now.front().y == now.back().y;
    const QString pointX = QString(FormatLengthWithUnit(now[0].x / unit).GetString());
    WhenModalShown([&](QWidget* sheet) {
        // Point 0 lies on the left edge: the Horizontal field shows the same
        // text, and X is the later of the two.
        QLineEdit* x = nullptr;
        for (auto* edit : sheet->findChildren<QLineEdit*>())
            if (edit->isVisible() && edit->text() == pointX)
                x = edit;
        ASSERT_TRUE(x) << pointX.toStdString();
        TypeOver(x, QString::number(now[0].x / unit - 5.0, 'f', 3));
        Press(sheet, "OK");
    });
    Menu(kSizePosition);
    const std::vector<CPoint3D> edited = PointsOf(*doc->GetEntity(id));
    EXPECT_NEAR(
        edited[0].x, QString::number(now[0].x / unit - 5.0, 'f', 3).toDouble() * unit, 1e-6);
    EXPECT_NEAR(edited[1].x, now[1].x, 1e-9) << "the other points stay";
    if (closes) {
        EXPECT_NEAR(edited.back().x, edited[0].x, 1e-9) << "the closing point follows";
    }
}

// Align Left at an object: a click on an unselected rectangle lines the
// selected ones up on its left edge, and it stays unselected.
TEST_F(SelectionToolsWindowTest, AlignLeftAtAClickedObject)
{
    CEntity* a = Rectangle(QPoint(400, 150), QPoint(470, 200));
    CEntity* b = Rectangle(QPoint(450, 260), QPoint(520, 300));
    CEntity* mark = Rectangle(QPoint(200, 400), QPoint(260, 450));
    ASSERT_TRUE(a && b && mark);
    SelectWindow(QPoint(380, 130), QPoint(540, 320));
    ASSERT_TRUE((a->GetMark() & 1) && (b->GetMark() & 1));
    ASSERT_FALSE(mark->GetMark() & 1);
    const double pixel = WorldAt(QPoint(301, 0)).x - WorldAt(QPoint(300, 0)).x;
    CPoint3D low, high;
    mark->GetExtents(low, high);
    const double left = low.x;

    Menu(kAlignLeftAt);
    ASSERT_EQ(doc->GetCurrentCommand(), kAlignLeftAt);
    ClickAt(QPoint(200, 425));
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    for (CEntity* e : { a, b, mark }) {
        e->GetExtents(low, high);
        EXPECT_NEAR(low.x, left, pixel / 2) << e->GetID();
    }
    EXPECT_FALSE(mark->GetMark() & 1);
    EXPECT_TRUE(a->GetMark() & 1);
}

} // namespace
