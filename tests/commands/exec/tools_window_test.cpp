// The executor's tools in a real drawing window, given as a person gives
// them: Text Alignment by two clicks, Units with its dialog (and typed, as a
// macro replays it), Erase Last and Undo, the Options sheet opened on a
// chosen page, and Align && Distribute with the commands it posts.
#include "../../support/drawing_window.h"
#include "../../support/expected_picture.h"

#include "commands/completion/krd_cmd_save.h"
#include "commands/exec/exec_dialogs.h"
#include "entities/text_entity.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"
#include "text/text_block.h"
#include "ui/dialogs/options_dlgs.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kIdle = 10000;
constexpr WORD kLine = 10025;
constexpr WORD kTextArt = 10110;
constexpr WORD kTextAlignment = 10623;
constexpr WORD kTextBlock = 10314;
constexpr WORD kUnits = 10137;
constexpr WORD kEraseLast = 10371;
constexpr WORD kGroupDefine = 10190;
constexpr WORD kUndo = 57643;
constexpr WORD kOptions = 10300;
constexpr WORD kAlignDistribute = 10761;
constexpr WORD kRegenerateAllViews = 10350;
constexpr BYTE kCurvePathType = 104;

// A main frame that keeps the commands posted to it instead of running them.
class PostRecordingFrame : public CMainFrame {
public:
    void PostCommand(WORD command, int code) override
    {
        posted.push_back(command);
        (void)code;
    }
    std::vector<WORD> posted;
};

// Once a modal dialog is up, `act` gets it (once); a dialog still up after
// five seconds fails the test and is closed.
// The watch still waiting for a dialog; a test that shows none ends it.
QTimer* g_watch = nullptr;

void EndModalWatch()
{
    delete g_watch;
    g_watch = nullptr;
}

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
            QStringList texts;
            for (auto* button : dialog->findChildren<QAbstractButton*>())
                texts << button->text();
            ADD_FAILURE() << "the dialog stayed open; its buttons: "
                          << texts.join(", ").toStdString();
            test_support::UserKey(dialog, Qt::Key_Escape);
        });
    });
    timer->start();
}

QAbstractButton* ButtonNamed(QWidget* dialog, const QString& text)
{
    for (auto* button : dialog->findChildren<QAbstractButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

void Press(QWidget* dialog, const QString& text)
{
    QAbstractButton* button = ButtonNamed(dialog, text);
    ASSERT_TRUE(button) << text.toStdString();
    test_support::UserPressButton(button);
}

class ToolsWindowTest
    : public test_support::RecordingDrawingWindowTest<CKrdView, PostRecordingFrame> {
protected:
    void TearDown() override
    {
        EndModalWatch();
        RecordingDrawingWindowTest::TearDown();
        static QTemporaryDir rest;
        SetProfilePath((rest.path() + "/tessaly.ini").toUtf8().constData());
    }
    void Menu(WORD id)
    {
        Command(id);
        QApplication::processEvents();
    }
    void Click(QPoint at)
    {
        DrawingWindowTest::Click(at);
        QApplication::processEvents();
    }
    std::vector<CPoint3D> PointsOf(int id) const
    {
        const int n = doc->GetEntityPointCount(id);
        std::vector<CPoint3D> points(static_cast<std::size_t>(std::max(n, 0)));
        if (n > 0)
            doc->GetEntityPoints(id, 0, n, points.data());
        return points;
    }
    // A Text Art object as its command makes it, with its path.
    CTextEntity* MakeTextArt(const CPoint3D& at, const char* text)
    {
        CKrdCmdSave save(doc);
        std::vector<CPoint3D> points { at };
        const int first = doc->GetNextEntityID();
        EXPECT_EQ(save.SaveTextCommand(points, 1, text, kTextArt, 0, 0, 1.0f), 1);
        for (int id = first; id < doc->GetNextEntityID(); ++id)
            if (auto* art = dynamic_cast<CTextEntity*>(doc->GetEntity(id));
                art && art->GetTypeCode() == kTextArtType)
                return art;
        return nullptr;
    }
    // The path of a text laid along the points (a curve path of control
    // points with type 104).
    void LayPath(CTextEntity& art, std::vector<CPoint3D> points, BYTE type)
    {
        const int path = art.GetChildID(1);
        ASSERT_GT(path, 0);
        // Grown by the points first; a count of its own then shortens.
        doc->SetEntityPoints(points.data(), int(points.size()), path, 0, 0);
        doc->SetEntityPointCount(path, short(points.size()));
        doc->SetEntityType(path, type);
        art.RecalcExtents(1, 0);
        // The view picks what it has drawn: the user has it drawn (View >
        // Regenerate All Views).
        Command(kRegenerateAllViews);
        Shown();
    }
    // A point on the text where a click picks it.
    QPoint OnText(CTextEntity& art) const
    {
        CPoint3D minimum, maximum;
        art.GetExtents(minimum, maximum);
        return WidgetAt(CPoint3D((minimum.x + maximum.x) / 2, (minimum.y + maximum.y) / 2, 0));
    }
    static double Degrees(const CPoint3D& from, const CPoint3D& to)
    {
        return std::atan2(to.y - from.y, to.x - from.x) * 180.0 / std::numbers::pi;
    }
};

// Two clicks 50 world units apart at unit 1, the dialog answered with the
// value it shows times `factor` (0: OK on the value shown): the unit becomes
// `unit`.
struct UnitsCase {
    std::string name;
    double factor;
    double unit;
};

void PrintTo(const UnitsCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnitsWindowTest : public ToolsWindowTest, public ::testing::WithParamInterface<UnitsCase> {
protected:
    void SetUp() override
    {
        ToolsWindowTest::SetUp();
        // A drawing read from a file at unit 1.
        doc->SetDrawingUnit(1.0);
    }
};

TEST_P(UnitsWindowTest, KnownDistanceSetsTheUnit)
{
    const UnitsCase& c = GetParam();
    const QPoint a(300, 300);
    const QPoint b = WidgetAt(WorldAt(a).Offset(50, 0, 0));
    bool shown = false;
    WhenModalShown([&](QWidget* dialog) {
        shown = true;
        auto* edit = dialog->findChild<QLineEdit*>();
        ASSERT_TRUE(edit);
        if (c.factor != 0.0)
            edit->setText(QString::number(edit->text().toDouble() * c.factor, 'f', 6));
        Press(dialog, "OK");
    });
    doc->SetModifiedFlag(FALSE);
    Menu(kUnits);
    Click(a);
    Click(b);
    Menu(kIdle);
    EXPECT_TRUE(shown);
    EXPECT_NEAR(doc->GetDrawingUnit(), c.unit, 1e-4);
    EXPECT_TRUE(messages.requests().empty());
    if (c.factor == 0.0) {
        EXPECT_FALSE(doc->IsModified()) << "the value shown changes nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(Values, UnitsWindowTest,
    ::testing::Values(UnitsCase { "TwiceTheDistanceHalvesTheUnit", 2.0, 0.5 },
        UnitsCase { "ValueShownChangesNothing", 0.0, 1.0 }),
    [](const ::testing::TestParamInfo<UnitsCase>& info) { return info.param.name; });

TEST_F(ToolsWindowTest, UnitsTypedWithTheCommandAsksNoDialog)
{
    doc->SetDrawingUnit(1.0);
    bool shown = false;
    WhenModalShown([&](QWidget* dialog) {
        shown = true;
        Press(dialog, "Cancel");
    });
    const QPoint a(300, 300);
    const CPoint3D first = WorldAt(a);
    const QPoint b = WidgetAt(first.Offset(50, 0, 0));
    const double apart = WorldAt(b).x - first.x;
    Menu(kUnits);
    // What a recorded macro or a typed command brings with it.
    doc->SetCommandFilePath("100.0000");
    Click(a);
    Click(b);
    Menu(kIdle);
    EXPECT_FALSE(shown);
    EXPECT_NEAR(doc->GetDrawingUnit(), apart / 100.0, 1e-9);
    for (const char* refused : { "nan", "0", "-3" }) {
        doc->SetDrawingUnit(1.0);
        Menu(kUnits);
        doc->SetCommandFilePath(refused);
        Click(a);
        Click(b);
        Menu(kIdle);
        EXPECT_EQ(doc->GetDrawingUnit(), 1.0) << refused;
    }
    // Two clicks on one spot give no length to scale by.
    doc->SetDrawingUnit(1.0);
    Menu(kUnits);
    Click(a);
    Click(a);
    Menu(kIdle);
    EXPECT_FALSE(shown);
    EXPECT_EQ(doc->GetDrawingUnit(), 1.0);
}

TEST_F(ToolsWindowTest, EraseLastTakesTheGroupKeysObjectsAndUndoBringsThemBack)
{
    for (int y : { 200, 300, 400 }) {
        Menu(kLine);
        Click(QPoint(200, y));
        Click(QPoint(400, y));
        Menu(kIdle);
    }
    ASSERT_EQ(Entities().size(), 3u);
    const std::vector<CEntity*> lines = Entities();
    // The last two become one group.
    lines[1]->SetMark(1);
    lines[2]->SetMark(1);
    doc->RebuildSelection();
    Menu(kGroupDefine);
    ASSERT_NE(lines[2]->GetGroupKey(), 0);
    ASSERT_EQ(lines[1]->GetGroupKey(), lines[2]->GetGroupKey());
    // A click on empty space leaves nothing selected.
    Menu(kIdle);
    Click(QPoint(900, 560));
    const auto inkOn = [](const QImage& image, int y) {
        int n = 0;
        for (int x = 220; x < 380; ++x)
            for (int dy = -2; dy <= 2; ++dy)
                n += (image.pixel(x, y + dy) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
        return n;
    };
    Menu(kEraseLast);
    EXPECT_EQ(Entities().size(), 1u);
    EXPECT_EQ(Entities()[0], lines[0]);
    QImage picture = Shown();
    EXPECT_GT(inkOn(picture, 200), 100);
    EXPECT_EQ(inkOn(picture, 300), 0);
    EXPECT_EQ(inkOn(picture, 400), 0);
    Menu(kUndo);
    EXPECT_EQ(Entities().size(), 3u);
    picture = Shown();
    EXPECT_GT(inkOn(picture, 300), 100);
    EXPECT_GT(inkOn(picture, 400), 100);
    // A single object: only that one.
    Menu(kIdle);
    Menu(kLine);
    Click(QPoint(200, 500));
    Click(QPoint(400, 500));
    Menu(kIdle);
    Menu(kEraseLast);
    EXPECT_EQ(Entities().size(), 3u);
}

// Text Alignment by two clicks, on the first text and then on the second,
// gap 0. The second text's path is the straight one from (100, 100) to
// (142, 156) or the curve through (100, 100), (130, 160), (170, 100), laid
// around a spot of the window at 2.5 pixels a unit. Values from numpy: the
// straight path runs at 53.1301 degrees; the curve's last drawn segment (12
// points a span) at -65.4714 degrees (its exact end tangent -65.5167, its
// last control segment -56.3099).
struct AlignWindowCase {
    std::string name;
    std::vector<CPoint3D> target;
    BYTE type;
    CPoint3D end;
    double degrees;
};

void PrintTo(const AlignWindowCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextAlignmentWindowTest : public ToolsWindowTest,
                                public ::testing::WithParamInterface<AlignWindowCase> {
protected:
    // The world point of (x, y) of the numbers above.
    CPoint3D At(double x, double y) const
    {
        return CPoint3D(origin.x + (x - 100) * unit, origin.y + (y - 100) * unit, 0);
    }
    void SetUp() override
    {
        ToolsWindowTest::SetUp();
        origin = WorldAt(QPoint(300, 450));
        unit = 2.5 * std::abs(WorldAt(QPoint(400, 450)).x - origin.x) / 100;
    }
    // The text between the path and the path raised by its height, as the
    // text is drawn between two lines.
    void LayBand(CTextEntity& art, const std::vector<CPoint3D>& path, BYTE type, double height)
    {
        std::vector<CPoint3D> top = path;
        for (CPoint3D& p : top)
            p.y += height;
        const int upper = art.GetChildID(2);
        ASSERT_GT(upper, 0);
        doc->SetEntityPoints(top.data(), int(top.size()), upper, 0, 0);
        doc->SetEntityPointCount(upper, short(top.size()));
        doc->SetEntityType(upper, type);
        LayPath(art, path, type);
    }
    CPoint3D origin;
    double unit = 1.0;
};

TEST_P(TextAlignmentWindowTest, TwoClicksContinueTheSecondText)
{
    const AlignWindowCase& c = GetParam();
    app->SetTextSize(12 * unit);
    CTextEntity* moved = MakeTextArt(At(200, 60), "Go");
    CTextEntity* target = MakeTextArt(At(100, 100), "On");
    ASSERT_TRUE(moved && target);
    std::vector<CPoint3D> path;
    for (const CPoint3D& p : c.target)
        path.push_back(At(p.x, p.y));
    LayBand(*target, path, c.type, 12 * unit);
    const std::vector<CPoint3D> movedBefore = PointsOf(moved->GetChildID(1));
    ASSERT_EQ(movedBefore.size(), 2u);
    const CPoint3D topBefore = PointsOf(moved->GetChildID(2))[0];
    // The first click on the middle of the first text's letters, the second
    // on the second text's path.
    const QPoint first = OnText(*moved);
    const QPoint second
        = WidgetAt(At((c.target[0].x + c.target[1].x) / 2, (c.target[0].y + c.target[1].y) / 2));
    Menu(kTextAlignment);
    ASSERT_EQ(doc->GetCurrentCommand(), kTextAlignment);
    Click(first);
    Click(second);
    Menu(kIdle);
    EXPECT_TRUE(messages.requests().empty()) << "no failure box";
    const std::vector<CPoint3D> after = PointsOf(moved->GetChildID(1));
    ASSERT_EQ(after.size(), 2u);
    const CPoint3D end = At(c.end.x, c.end.y);
    EXPECT_NEAR(after[0].x, end.x, 1e-6 * unit);
    EXPECT_NEAR(after[0].y, end.y, 1e-6 * unit);
    EXPECT_NEAR(Degrees(after[0], after[1]), c.degrees, 1e-3);
    const CPoint3D top = PointsOf(moved->GetChildID(2))[0];
    EXPECT_NEAR(std::hypot(top.x - after[0].x, top.y - after[0].y),
        std::hypot(topBefore.x - movedBefore[0].x, topBefore.y - movedBefore[0].y), 1e-6 * unit);
    // What the window shows, against its expected picture.
    test_support::ExpectPicture(
        Shown().copy(QRect(260, 160, 340, 420)), "view/text_alignment_" + c.name);
}

INSTANTIATE_TEST_SUITE_P(Paths, TextAlignmentWindowTest,
    ::testing::Values(AlignWindowCase { "Straight", { { 100, 100, 0 }, { 142, 156, 0 } }, 101,
                          { 142, 156, 0 }, 53.1301 },
        AlignWindowCase { "Curve", { { 100, 100, 0 }, { 130, 160, 0 }, { 170, 100, 0 } },
            kCurvePathType, { 170, 100, 0 }, -65.4714 }),
    [](const ::testing::TestParamInfo<AlignWindowCase>& info) { return info.param.name; });

// Text Block in the window: until the click the block's outline follows the
// pointer, from the measure kept for the command (the view reads the ribbon
// at every move); the click places the rows, and the next command forgets
// the measure.
TEST_F(ToolsWindowTest, TextBlockBandFollowsThePointerFromItsKeptMeasure)
{
    app->SetTextSize(
        10 * std::abs(WorldAt(QPoint(400, 300)).x - WorldAt(QPoint(300, 300)).x) / 100);
    app->SetTextBlockText("Hello\r\n\r\nWorld");
    Menu(kTextBlock);
    ASSERT_EQ(doc->GetCurrentCommand(), kTextBlock);
    Move(QPoint(300, 300));
    QApplication::processEvents();
    const QImage first = Shown();
    EXPECT_TRUE(IsTextBlockCacheValid(1));
    Move(QPoint(350, 320));
    QApplication::processEvents();
    EXPECT_TRUE(IsTextBlockCacheValid(1));
    // The outline moved along: what the first one covered is clear again
    // and the new one shows.
    const QImage moved = Shown();
    EXPECT_NE(moved, first);
    const auto inked = [](const QImage& image, QRect box) {
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
        return n;
    };
    // The middle of the outline's bottom edge, away from the cursor's lines.
    const TextBlockOutlineCache& kept = GetTextBlockCache();
    const auto bottomMiddle = [&](QPoint pointer) {
        const QPoint at = WidgetAt(WorldAt(pointer).Offset(kept.width / 2, -kept.height, 0));
        return QRect(at - QPoint(2, 2), QSize(5, 5));
    };
    ASSERT_GT(bottomMiddle(QPoint(300, 300)).top(), 310);
    EXPECT_GT(inked(first, bottomMiddle(QPoint(300, 300))), 0) << "the first outline";
    EXPECT_EQ(inked(moved, bottomMiddle(QPoint(300, 300))), 0) << "gone after the move";
    EXPECT_GT(inked(moved, bottomMiddle(QPoint(350, 320))), 0) << "the outline moved";
    // The click places the block; Enter makes it (a second click would
    // turn it towards that point).
    Click(QPoint(350, 320));
    ASSERT_EQ(doc->GetCurrentCommand(), kTextBlock);
    Key(Qt::Key_Return);
    Menu(kIdle);
    EXPECT_FALSE(IsTextBlockCacheValid(1));
    int texts = 0;
    for (CEntity* entity : Entities())
        texts += entity->GetTypeCode() == kTextArtType ? 1 : 0;
    EXPECT_EQ(texts, 2) << "the empty row makes nothing";
}

TEST_F(ToolsWindowTest, OptionsOpensOnTheAskedPage)
{
    GetFrameContext().SetOptionsStartPage(3);
    QString caption;
    int pages = 0;
    WhenModalShown([&](QWidget* sheet) {
        auto* tabs = sheet->findChild<QTabBar*>();
        ASSERT_TRUE(tabs);
        pages = tabs->count();
        caption = tabs->tabText(tabs->currentIndex());
        Press(sheet, "OK");
    });
    doc->SetFullRedraw(0);
    Menu(kOptions);
    EXPECT_EQ(pages, 5);
    // The doubled ampersand shows as one.
    EXPECT_EQ(caption.simplified(), "Grid && Ruler");
    // OK on the page makes it the page the sheet opens on next.
    EXPECT_EQ(GetOptionsSheetStartPage(), 3);
}

TEST_F(ToolsWindowTest, AlignAndDistributePostsTheChosenCommandsInOrder)
{
    WhenModalShown([&](QWidget* dialog) {
        Press(dialog, "C&enters");
        Press(dialog, "&Centers");
        Press(dialog, "&Vertically");
        Press(dialog, "&Horizontally");
        Press(dialog, "OK");
    });
    Menu(kAlignDistribute);
    // Choosing an alignment takes the distribution of its direction away.
    EXPECT_EQ(frame->posted, (std::vector<WORD> { 10763, 10767 }));

    frame->posted.clear();
    WhenModalShown([&](QWidget* dialog) {
        Press(dialog, "&Vertically");
        Press(dialog, "&Horizontally");
        Press(dialog, "C&enters");
        Press(dialog, "&Centers");
        Press(dialog, "OK");
    });
    Menu(kAlignDistribute);
    EXPECT_EQ(frame->posted, (std::vector<WORD> { 10763, 10767 }));

    frame->posted.clear();
    WhenModalShown([&](QWidget* dialog) {
        Press(dialog, "C&enters");
        Press(dialog, "&Centers");
        Press(dialog, "Cancel");
    });
    Menu(kAlignDistribute);
    EXPECT_TRUE(frame->posted.empty());
}

int ChooseEverything(AlignDistributeChoice& choice)
{
    choice = AlignDistributeChoice { 6999, 7005, 1, 1 };
    return IDOK;
}

// The executor posts what the dialog answered, in its order, whatever the
// dialog allows.
TEST_F(ToolsWindowTest, AlignAndDistributePostsAlignmentsBeforeDistributions)
{
    const ExecDialogs* installed = GetExecDialogs();
    ASSERT_TRUE(installed);
    ExecDialogs answering = *installed;
    answering.alignDistribute = &ChooseEverything;
    SetExecDialogs(&answering);
    Menu(kAlignDistribute);
    SetExecDialogs(installed);
    EXPECT_EQ(frame->posted, (std::vector<WORD> { 10763, 10767, 10765, 10769 }));
}

TEST(AlignDistributeSample, LeftEdgesAndCentresLineTheRectanglesUp)
{
    CAlignDistributeDlg dialog;
    dialog.ArrangeSample(6998, 7003, 0, 0);
    for (const RECT& r : dialog.m_sample)
        EXPECT_EQ(r.left, 15);
    dialog.ArrangeSample(6997, 7003, 0, 0);
    EXPECT_EQ(dialog.m_sample[0].left, 35);
    dialog.ArrangeSample(6999, 7003, 0, 0);
    for (const RECT& r : dialog.m_sample)
        EXPECT_EQ((r.left + r.right) / 2, 60);
}

} // namespace
