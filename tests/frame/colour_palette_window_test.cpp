// The colour palettes, the fill buttons and the Line Type and Line Width
// menus in a real drawing window, used as a person uses them: a line or a box
// selected by a click, a palette popped up from its command, a colour cell or
// a menu item clicked; what the screen shows after the loop's ordinary paint,
// and Undo taking each change back.
#include "../support/drawing_window.h"
#include "../support/expected_picture.h"

#include "entities/draw_entity.h"
#include "entities/smart_line_entity.h"
#include "exchange/export/kd_export.h"
#include "frame/bars/colour_palette_bar.h"
#include "geometry/type_codes.h"
#include "platform/profile.h"

#include <QColorDialog>
#include <QMenu>
#include <QProcess>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kIdle = 10000;
constexpr WORD kUndo = 57643;
constexpr WORD kFillColor = 10091;
constexpr WORD kLineColor = 11066;
constexpr WORD kNoFill = 10522;
constexpr WORD kSolidFill = 10523;
constexpr WORD kLineStyle = 10406;
constexpr WORD kLineWidth = 10189;
constexpr UINT kFillPalette = 4268;
constexpr UINT kLinePalette = 4272;

// What a pop-up menu showed when it opened: its items' texts, the checked
// ones, and the item then chosen (by a click, through a sub-menu on the way).
struct MenuVisit {
    std::vector<std::string> items;
    std::vector<std::string> checked;
    std::vector<std::string> disabled;
    bool shown = false;
    QPoint at; // where the first menu opened, on the screen
};

// Watches for the pop-up menus the program opens while the test waits and
// clicks the items named in `path`, one a menu (the first menu's items are
// recorded). A menu still open after the path is closed.
class MenuChooser {
public:
    explicit MenuChooser(std::vector<QString> path)
        : m_path(std::move(path))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start(5);
    }
    MenuVisit visit;

private:
    void Look()
    {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || menu == m_last || !menu->isVisible())
            return;
        m_last = menu;
        if (!visit.shown) {
            visit.shown = true;
            visit.at = menu->pos();
            for (QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                visit.items.push_back(action->text().toStdString());
                if (action->isChecked())
                    visit.checked.push_back(action->text().toStdString());
                if (!action->isEnabled())
                    visit.disabled.push_back(action->text().toStdString());
            }
        }
        if (m_step >= m_path.size()) {
            menu->close();
            return;
        }
        const QString wanted = m_path[m_step++];
        for (QAction* action : menu->actions())
            if (action->text() == wanted) {
                test_support::UserClick(menu, menu->actionGeometry(action).center());
                return;
            }
        ADD_FAILURE() << "no item " << wanted.toStdString();
        menu->close();
    }

    std::vector<QString> m_path;
    std::size_t m_step = 0;
    QMenu* m_last = nullptr;
    QTimer m_timer;
};

class ColourPaletteWindowTest : public test_support::DrawingWindowTest {
protected:
    // The smart-line styles the program loads at start-up.
    void PrepareApplication() override { app->LoadSmartLineStyles(); }
    void TearDown() override
    {
        DrawingWindowTest::TearDown();
        static QTemporaryDir rest;
        SetProfilePath((rest.path() + "/tessaly.ini").toUtf8().constData());
    }
    void Menu(WORD id)
    {
        Command(id);
        test_support::LetTheLoopRun();
    }
    // A line through the widget points, black, unfilled; its entity.
    CEntity* AddLine(std::vector<QPoint> at)
    {
        std::vector<CPoint3D> points;
        for (QPoint p : at)
            points.push_back(WorldAt(p));
        const int id = NewEntity(kLineType, points.data(), int(points.size()));
        EXPECT_GT(id, 0);
        doc->SetEntityColor(id, PaletteColor(0, 0, 0));
        doc->SetEntityFillMode(id, 0);
        return doc->GetEntity(id);
    }
    CEntity* AddBox(QPoint a, QPoint b)
    {
        return AddLine({ a, QPoint(b.x(), a.y()), b, QPoint(a.x(), b.y()), a });
    }
    void Select(QPoint at)
    {
        Menu(kIdle);
        Click(at);
        test_support::LetTheLoopRun();
        ASSERT_TRUE(doc->HasSelection());
    }
    // The cell of the palette clicked through its window.
    void ClickCell(UINT palette, int cell)
    {
        CColorPaletteBar* bar = frame->GetColourPalette(palette);
        ASSERT_TRUE(bar);
        ASSERT_TRUE(bar->IsWindowVisible());
        QWidget* grid = bar->GetGrid().GetWidget();
        ASSERT_TRUE(grid && grid->isVisible());
        const int side = bar->GetGrid().GetCellSide();
        test_support::UserClick(
            grid, QPoint((cell % 8) * side + side / 2, (cell / 8) * side + side / 2));
        test_support::LetTheLoopRun();
    }
    COLORREF CellColour(int cell) const
    {
        return frame->GetPaletteColor(CColourPaletteGrid::EntryOfCell(cell));
    }
    // The property bar's button for `command` clicked, with `chooser`
    // answering the menu it pops up.
    void ClickPropertyButton(UINT command)
    {
        CPaletteBar& bar = frame->GetPropertyBar();
        const int index = bar.CommandToIndex(command);
        ASSERT_GE(index, 0) << command;
        QWidget* button = bar.GetButtonWidget(index);
        ASSERT_TRUE(button && button->isVisible());
        test_support::UserClick(button, button->rect().center());
        test_support::LetTheLoopRun();
    }
    std::vector<CEntity*> Visible() const { return Entities(); }
};

// A cell of the Line Color palette recolours the selected line at once, and
// Undo puts its colour back.
TEST_F(ColourPaletteWindowTest, ALineColourCellRecoloursTheSelectedLine)
{
    CEntity* line = AddLine({ QPoint(200, 300), QPoint(600, 300) });
    ASSERT_TRUE(line);
    Select(QPoint(400, 300));
    Menu(10350); // everything drawn afresh before the picture is taken
    const QImage before = Shown();
    const COLORREF current = app->GetCurrentColor();

    Menu(kLineColor);
    constexpr int kRed = 48; // row 6, column 0: 255, 0, 0
    ClickCell(kLinePalette, kRed);
    EXPECT_EQ(line->GetColor() & 0xFFFFFF, CellColour(kRed) & 0xFFFFFF);
    EXPECT_EQ(app->GetCurrentColor(), current) << "the current colour is left as it was";
    EXPECT_FALSE(frame->GetColourPalette(kLinePalette)->IsWindowVisible())
        << "a pop-up palette goes after a pick";
    Menu(kIdle);
    Click(QPoint(700, 500)); // nothing selected: the line shows its own colour
    test_support::LetTheLoopRun();
    test_support::ExpectPicture(Shown(), "frame/line_colour_picked");

    Menu(kUndo);
    ASSERT_EQ(Visible().size(), 1u);
    EXPECT_EQ(Visible()[0]->GetColor() & 0xFFFFFF, 0u);
    Select(QPoint(400, 300));
    Menu(10350);
    EXPECT_EQ(Shown(), before);
}

// A Fill Color cell fills the selected box with its colour (solid), one undo
// step; with nothing selected it becomes the fill of new closed objects.
TEST_F(ColourPaletteWindowTest, AFillColourCellFillsTheSelectionOrSetsTheNewFill)
{
    CEntity* box = AddBox(QPoint(300, 200), QPoint(500, 400));
    ASSERT_TRUE(box);
    Select(QPoint(300, 300));
    const std::size_t steps = doc->GetUndoSteps().size();

    Menu(kFillColor);
    constexpr int kBlue = 16; // row 2, column 0: 0, 0, 255
    ClickCell(kFillPalette, kBlue);
    auto* drawn = dynamic_cast<CDrawEntity*>(doc->GetEntity(box->GetID()));
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->GetFillKind(), 1);
    EXPECT_EQ(drawn->GetFillColor(0) & 0xFFFFFF, CellColour(kBlue) & 0xFFFFFF);
    EXPECT_EQ(doc->GetUndoSteps().size(), steps + 1);
    Menu(kIdle);
    Click(QPoint(700, 550));
    test_support::LetTheLoopRun();
    test_support::ExpectPicture(Shown(), "frame/fill_colour_picked");

    Menu(kUndo);
    drawn = dynamic_cast<CDrawEntity*>(Visible().at(0));
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->GetFillKind(), 0);

    // Nothing selected: the pick is the new objects' fill, solid even after
    // No Fill.
    Menu(kNoFill);
    EXPECT_EQ(app->GetCurrentFillMode(), 0);
    Menu(kFillColor);
    ClickCell(kFillPalette, kBlue);
    EXPECT_EQ(app->GetCurrentFillMode(), 1);
    EXPECT_EQ(app->GetCurrentFillColor() & 0xFFFFFF, CellColour(kBlue) & 0xFFFFFF);
    EXPECT_EQ(Visible().size(), 1u);
}

// No Fill with nothing selected: new closed objects are drawn unfilled, the
// item shows checked, and the choice is kept in the profile.
TEST_F(ColourPaletteWindowTest, NoFillWithNothingSelectedIsTheNewObjectsFill)
{
    Menu(kNoFill);
    EXPECT_EQ(app->GetCurrentFillMode(), 0);
    AFX_CMDHANDLERINFO info;
    EXPECT_TRUE(frame->OnCmdMsg(kNoFill, CN_COMMAND, nullptr, &info));
    CTestCmdUI noFill(kNoFill);
    frame->OnCmdMsg(kNoFill, CN_UPDATE_COMMAND_UI, &noFill, nullptr);
    EXPECT_TRUE(noFill.m_bEnabled);
    EXPECT_EQ(noFill.m_nCheck, 1);
    CTestCmdUI solid(kSolidFill);
    frame->OnCmdMsg(kSolidFill, CN_UPDATE_COMMAND_UI, &solid, nullptr);
    EXPECT_EQ(solid.m_nCheck, 0);
    // The Fill Color palette's No Fill button shows it too.
    Menu(kFillColor);
    CColorPaletteBar* palette = frame->GetColourPalette(kFillPalette);
    ASSERT_TRUE(palette && palette->IsWindowVisible());
    palette->OnUpdateCmdUI(frame, TRUE);
    EXPECT_TRUE(palette->GetButtonAction(palette->CommandToIndex(kNoFill))->isChecked());
    EXPECT_FALSE(palette->GetButtonAction(palette->CommandToIndex(kSolidFill))->isChecked());
    Menu(kFillColor);

    // A rectangle drawn now is not filled.
    Menu(10029);
    Click(QPoint(300, 200));
    Click(QPoint(500, 400));
    test_support::LetTheLoopRun();
    ASSERT_EQ(Visible().size(), 1u);
    EXPECT_EQ(Visible()[0]->GetFillKind(), 0);

    app->SaveSettings(0x20);
    EXPECT_EQ(int(GetProfileInt("Fill Mode Info", "Fill Mode", -1)), 0);
    Menu(kSolidFill);
    EXPECT_EQ(app->GetCurrentFillMode(), 1);
}

// The palette opens on the cell of the colour that is current for it: the
// last cell whose colour matches, none when no cell does.
TEST_F(ColourPaletteWindowTest, APaletteOpensOnTheCurrentColoursCell)
{
    struct Case {
        int entry;
        int cell;
    };
    for (const Case c : { Case { 23, 19 }, Case { 12, 10 }, Case { 0, 0 } }) {
        SCOPED_TRACE(c.entry);
        app->SetCurrentColor(frame->GetPaletteColor(c.entry));
        Menu(kLineColor);
        CColorPaletteBar* bar = frame->GetColourPalette(kLinePalette);
        ASSERT_TRUE(bar && bar->IsWindowVisible());
        EXPECT_EQ(bar->GetGrid().GetCurSel(), c.cell);
        Menu(kLineColor); // toggles it away again
        EXPECT_FALSE(bar->IsWindowVisible());
    }
    app->SetCurrentColor(RGB(1, 2, 3));
    Menu(kLineColor);
    EXPECT_EQ(frame->GetColourPalette(kLinePalette)->GetGrid().GetCurSel(), -1);
}

// The property bar of a selected line opens the Line Type menu with the
// line's style checked; Road makes the line a smart line (a new entity, the
// old one erased), and Undo brings the plain line back.
TEST_F(ColourPaletteWindowTest, RoadFromThePropertyBarMakesTheLineASmartLine)
{
    CEntity* line = AddLine({ QPoint(200, 300), QPoint(600, 300) });
    ASSERT_TRUE(line);
    const int oldId = line->GetID();
    Select(QPoint(400, 300));
    ASSERT_EQ(frame->GetPropertyBarKind(), 2);

    MenuChooser chooser({ "Sm&art Line", "Road" });
    ClickPropertyButton(kLineStyle);
    ASSERT_TRUE(chooser.visit.shown);
    // An open line's menu has no "No Line".
    EXPECT_EQ(chooser.visit.items,
        (std::vector<std::string> {
            "S&olid Line", "Sm&art Line", "&Dash  Line", "&More Line ..." }));
    EXPECT_EQ(chooser.visit.checked, (std::vector<std::string> { "S&olid Line" }));
    EXPECT_TRUE(chooser.visit.disabled.empty()) << "More Line... opens its sheet";

    ASSERT_EQ(Visible().size(), 1u);
    CEntity* smart = Visible()[0];
    EXPECT_NE(smart->GetID(), oldId);
    EXPECT_TRUE(smart->IsKindOf(RUNTIME_CLASS(CSmartLineEntity)));
    EXPECT_EQ(smart->GetLineType(), 1);
    EXPECT_TRUE(doc->GetEntity(oldId)->IsErased());
    EXPECT_TRUE(smart->GetMark() & 1) << "the new line is selected";
    Menu(kIdle);
    Click(QPoint(700, 550));
    test_support::LetTheLoopRun();
    test_support::ExpectPicture(Shown(), "frame/road_line");

    Menu(kUndo);
    ASSERT_EQ(Visible().size(), 1u);
    EXPECT_EQ(Visible()[0]->GetID(), oldId);
    EXPECT_EQ(Visible()[0]->GetLineType(), 0);
    EXPECT_FALSE(Visible()[0]->IsKindOf(RUNTIME_CLASS(CSmartLineEntity)));
}

// The Line Width menu shows the line's width checked and sets another; Undo
// takes it back.
TEST_F(ColourPaletteWindowTest, TheLineWidthMenuChecksAndSetsTheWidth)
{
    CEntity* line = AddLine({ QPoint(200, 300), QPoint(600, 300) });
    ASSERT_TRUE(line);
    Select(QPoint(400, 300));
    const double unit = doc->GetDrawingUnit();

    {
        MenuChooser chooser({ "0.05" });
        ClickPropertyButton(kLineWidth);
        ASSERT_TRUE(chooser.visit.shown);
        EXPECT_EQ(chooser.visit.checked, (std::vector<std::string> { "&Hair Line" }));
    }
    ASSERT_EQ(Visible().size(), 1u);
    EXPECT_FLOAT_EQ(Visible()[0]->GetLineThickness(), float(0.05 * unit));

    // The menu now checks the width set.
    {
        MenuChooser again({});
        ClickPropertyButton(kLineWidth);
        EXPECT_EQ(again.visit.checked, (std::vector<std::string> { "0.05" }));
    }

    Menu(kUndo);
    ASSERT_EQ(Visible().size(), 1u);
    EXPECT_FLOAT_EQ(Visible()[0]->GetLineThickness(), 0.0f);
}

// With nothing selected the menus set the style of new lines: a width while
// the style is Road makes it solid again.
TEST_F(ColourPaletteWindowTest, WithNothingSelectedTheMenusSetTheNewLinesStyle)
{
    {
        MenuChooser road({ "Sm&art Line", "Road" });
        Menu(10092);
        EXPECT_EQ(road.visit.checked, (std::vector<std::string> { "S&olid Line" }));
        ASSERT_FALSE(road.visit.items.empty());
        EXPECT_EQ(road.visit.items.front(), "&No Line");
    }
    EXPECT_EQ(app->GetLineType(), 1);
    // Road's record: its width and colours.
    EXPECT_FLOAT_EQ(app->GetLineThickness(), 1.0f);
    EXPECT_EQ(app->GetOutlineColor(), COLORREF(0x02808080));

    MenuChooser width({ "0.05" });
    Menu(11078);
    EXPECT_EQ(app->GetLineType(), 0);
    EXPECT_FLOAT_EQ(app->GetLineThickness(), float(doc->GetDrawingUnit() * 0.05f));
}

// The property bar of a selected line shows the line's colour on its Line
// Color button; that button's palette recolours the line, the stripe follows
// and Undo takes the colour back.
TEST_F(ColourPaletteWindowTest, ThePropertyBarShowsAndChangesTheLinesColour)
{
    CEntity* line = AddLine({ QPoint(200, 300), QPoint(600, 300) });
    ASSERT_TRUE(line);
    doc->SetEntityColor(line->GetID(), PaletteColor(0, 0, 255));
    Select(QPoint(400, 300));
    ASSERT_EQ(frame->GetPropertyBarKind(), 2);
    CPropertyBar& bar = frame->GetPropertyBar();
    const int button = bar.CommandToIndex(11067);
    ASSERT_GE(button, 0);
    EXPECT_EQ(bar.GetLineSwatchButton(), button);
    const auto stripe = [&] {
        const CRect r = bar.SwatchRect();
        const QRect swatch(r.left, r.top, r.Width(), r.Height());
        const QImage picture = bar.GetButtonAction(button)
                                   ->icon()
                                   .pixmap(QSize(bar.GetImageSize().cx, bar.GetImageSize().cy))
                                   .toImage();
        return picture.pixelColor(swatch.center()).rgb() & 0xFFFFFF;
    };
    EXPECT_EQ(stripe(), 0x0000FFu);

    ClickPropertyButton(11067);
    CColorPaletteBar* palette = frame->GetColourPalette(kLinePalette);
    ASSERT_TRUE(palette && palette->IsWindowVisible());
    EXPECT_EQ(palette->GetMode(), CColorPaletteBar::kSelectionOutline);
    EXPECT_EQ(palette->GetGrid().GetCurSel(), 16) << "the line's blue is chosen";
    constexpr int kRed = 48;
    ClickCell(kLinePalette, kRed);
    ASSERT_EQ(Visible().size(), 1u);
    EXPECT_EQ(Visible()[0]->GetColor() & 0xFFFFFF, 0x0000FFu) << "red is 255 in the low byte";
    EXPECT_EQ(stripe(), 0xFF0000u);

    Menu(kUndo);
    ASSERT_EQ(Visible().size(), 1u);
    EXPECT_EQ(Visible()[0]->GetColor() & 0xFFFFFF, 0xFF0000u) << "blue again";
}

// Change Outline Color and Change Color (from the selection's Line Color and
// Fill Color palettes) recolour every selected entity, as one undo step;
// Undo gives every one its colour back.
TEST_F(ColourPaletteWindowTest, ChangeColorsRecolourEverySelectedEntityInOneStep)
{
    struct Case {
        UINT button; // of the property bar, for the selection's palette
        UINT palette;
        bool fill;
    };
    for (const Case c :
        { Case { 11067, kLinePalette, false }, Case { 10914, kFillPalette, true } }) {
        SCOPED_TRACE(c.button);
        Menu(kIdle);
        // Three boxes of the case's own (Select All takes the others too).
        std::vector<int> ids;
        const int top = c.fill ? 380 : 100;
        for (int left : { 100, 400, 700 }) {
            CEntity* box = AddBox(QPoint(left, top), QPoint(left + 150, top + 150));
            ASSERT_TRUE(box);
            ids.push_back(box->GetID());
        }
        Menu(10133); // Select All
        ASSERT_TRUE(doc->HasSelection());
        const std::size_t steps = doc->GetUndoSteps().size();
        ClickPropertyButton(c.button);
        constexpr int kRed = 48;
        ClickCell(c.palette, kRed);
        EXPECT_EQ(doc->GetUndoSteps().size(), steps + 1);
        for (int id : ids) {
            auto* drawn = dynamic_cast<CDrawEntity*>(doc->GetEntity(id));
            ASSERT_TRUE(drawn) << id;
            const COLORREF now = c.fill ? drawn->GetFillColor(0) : drawn->GetColor();
            EXPECT_EQ(now & 0xFFFFFF, CellColour(kRed) & 0xFFFFFF) << id;
        }
        Menu(kUndo);
        for (int id : ids) {
            auto* drawn = dynamic_cast<CDrawEntity*>(doc->GetEntity(id));
            ASSERT_TRUE(drawn) << id;
            const COLORREF now = c.fill ? drawn->GetFillColor(0) : drawn->GetColor();
            EXPECT_NE(now & 0xFFFFFF, CellColour(kRed) & 0xFFFFFF) << id;
        }
    }
}

// Every fill and recolouring change made on the selection is one undo step
// that Undo takes back.
TEST_F(ColourPaletteWindowTest, EveryFillAndColourChangeIsOneUndoStep)
{
    struct Case {
        WORD command;
        const char* name;
    };
    int left = 100;
    for (const Case c : { Case { 10917, "Solid Fill (selection)" }, Case { 10523, "Solid Fill" },
             Case { 10044, "Color Apply to Selection" } }) {
        SCOPED_TRACE(c.name);
        // A box of its own, the only one selected.
        CEntity* box = AddBox(QPoint(left, 200), QPoint(left + 200, 400));
        ASSERT_TRUE(box);
        const int id = box->GetID();
        Select(QPoint(left, 300));
        left += 250;
        app->SetCurrentFillColor(PaletteColor(0, 0, 255));
        app->SetCurrentColor(PaletteColor(255, 0, 0));
        const std::size_t steps = doc->GetUndoSteps().size();
        Menu(c.command);
        EXPECT_EQ(doc->GetUndoSteps().size(), steps + 1);
        CEntity* changed = doc->GetEntity(id);
        ASSERT_TRUE(changed);
        if (c.command == 10044)
            EXPECT_EQ(changed->GetColor() & 0xFFFFFF, 0x0000FFu);
        else
            EXPECT_EQ(changed->GetFillKind(), 1);
        Menu(kUndo);
        CEntity* back = doc->GetEntity(id);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetFillKind(), 0);
        EXPECT_EQ(back->GetColor() & 0xFFFFFF, 0u);
    }
}

// A smart line given a width from a width list becomes a plain line that
// keeps its colour and fill, selected; Undo brings the smart line back.
TEST_F(ColourPaletteWindowTest, AWidthMakesASmartLinePlainKeepingItsColours)
{
    CEntity* line = AddLine({ QPoint(200, 300), QPoint(600, 300) });
    ASSERT_TRUE(line);
    Select(QPoint(400, 300));
    Menu(11094); // Road
    ASSERT_EQ(Visible().size(), 1u);
    CEntity* road = Visible()[0];
    ASSERT_TRUE(road->IsKindOf(RUNTIME_CLASS(CSmartLineEntity)));
    const int roadId = road->GetID();
    doc->SetEntityColor(roadId, PaletteColor(255, 0, 0));
    doc->SetEntityFillColor(roadId, PaletteColor(0, 255, 0), 0);

    frame->SendMessage(CMainFrame::kWidthListSelectionMessage, 4, 0); // 0.05
    test_support::LetTheLoopRun();
    ASSERT_EQ(Visible().size(), 1u);
    auto* plain = dynamic_cast<CDrawEntity*>(Visible()[0]);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->IsKindOf(RUNTIME_CLASS(CSmartLineEntity)));
    EXPECT_EQ(plain->GetLineType(), 0);
    EXPECT_FLOAT_EQ(plain->GetLineThickness(), float(doc->GetDrawingUnit() * 0.05f));
    EXPECT_EQ(plain->GetColor() & 0xFFFFFF, 0x0000FFu) << "still red";
    EXPECT_EQ(plain->GetFillColor(0) & 0xFFFFFF, 0x00FF00u) << "still green";
    EXPECT_TRUE(plain->GetMark() & 1);

    Menu(kUndo);
    ASSERT_EQ(Visible().size(), 1u);
    EXPECT_EQ(Visible()[0]->GetID(), roadId);
}

// A style list's row goes to every selected line: an entity that takes no
// line style (a text) is passed over, not the end of the walk.
TEST_F(ColourPaletteWindowTest, AStyleRowPassesOverWhatTakesNoLineStyle)
{
    std::vector<CPoint3D> corner { WorldAt(QPoint(300, 150)), WorldAt(QPoint(400, 150)),
        WorldAt(QPoint(300, 120)) };
    ASSERT_TRUE(doc->AddEntity(kTextArtType, corner.data(), 3, "Go"));
    const int textId = doc->GetNextEntityID() - 1;
    ASSERT_TRUE(doc->GetEntity(textId));
    ASSERT_EQ(doc->GetEntity(textId)->GetTypeCode(), kTextArtType);
    const int textLineType = doc->GetEntity(textId)->GetLineType();
    CEntity* line = AddLine({ QPoint(200, 300), QPoint(600, 300) });
    ASSERT_TRUE(line);
    const int lineId = line->GetID();
    Menu(10133); // Select All
    ASSERT_TRUE(doc->HasSelection());
    frame->SendMessage(CMainFrame::kStyleListSelectionMessage, 0, 0); // No Line
    test_support::LetTheLoopRun();
    ASSERT_TRUE(doc->GetEntity(lineId));
    EXPECT_EQ(doc->GetEntity(lineId)->GetLineType(), 99);
    EXPECT_EQ(doc->GetEntity(textId)->GetLineType(), textLineType) << "Text Art keeps its own";
    // A row no style has does nothing.
    const std::size_t steps = doc->GetUndoSteps().size();
    frame->SendMessage(CMainFrame::kStyleListSelectionMessage, 4, 0);
    EXPECT_EQ(doc->GetUndoSteps().size(), steps);
}

// With the property bar hidden, a drawing's Line Style pops the menu up at
// the drawing cursor, not at a button that does not show.
TEST_F(ColourPaletteWindowTest, LineStyleWithoutItsButtonOpensAtTheCursor)
{
    CEntity* line = AddLine({ QPoint(200, 300), QPoint(600, 300) });
    ASSERT_TRUE(line);
    Select(QPoint(400, 300));
    Menu(10947); // the property bar goes
    ASSERT_FALSE(frame->GetPropertyBar().IsWindowVisible());
    Move(QPoint(450, 350));
    test_support::LetTheLoopRun();
    MenuChooser chooser({});
    Menu(kLineStyle);
    ASSERT_TRUE(chooser.visit.shown);
    const QPoint cursor = widget->mapToGlobal(QPoint(450, 350));
    EXPECT_LE((chooser.visit.at - cursor).manhattanLength(), 4)
        << chooser.visit.at.x() << "," << chooser.visit.at.y();
}

// Lines restyled through the palettes and menus are written to DXF with
// their colours and line types; ezdxf (which we did not write) reads them
// back strictly.
TEST_F(ColourPaletteWindowTest, RestyledLinesReachDxfWithTheirColoursAndLineTypes)
{
    CEntity* first = AddLine({ QPoint(200, 200), QPoint(600, 200) });
    CEntity* second = AddLine({ QPoint(200, 400), QPoint(600, 400) });
    ASSERT_TRUE(first && second);
    const int secondId = second->GetID();
    Select(QPoint(400, 200));
    Menu(kLineColor);
    ClickCell(kLinePalette, 48); // red
    Select(QPoint(400, 400));
    Menu(11094); // Road: the second line is replaced by a smart line
    ASSERT_EQ(Visible().size(), 2u);
    ASSERT_TRUE(doc->GetEntity(secondId)->IsErased());
    ASSERT_EQ(Visible()[1]->GetLineType(), 1);

    app->programDirectory = TESSALY_SOURCE_DIR "/resources";
    const std::string path = (dir.path() + "/restyled.dxf").toStdString();
    CKdExport exporter(doc);
    ASSERT_TRUE(exporter.WriteDxfFile(path.c_str()));
    if (!std::filesystem::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no /usr/bin/python3";
    const char* script = R"(
import sys
try:
    import ezdxf
except ImportError:
    print('NO-EZDXF'); sys.exit(0)
doc = ezdxf.readfile(sys.argv[1])
if doc.audit().has_errors:
    print('AUDIT-ERRORS'); sys.exit(0)
for e in doc.modelspace():
    print(e.dxftype(), e.dxf.color, e.dxf.linetype)
)";
    QProcess python;
    python.start("/usr/bin/python3", { "-c", script, QString::fromStdString(path) });
    ASSERT_TRUE(python.waitForFinished(60000));
    const std::string out = python.readAllStandardOutput().toStdString();
    if (out.rfind("NO-EZDXF", 0) == 0)
        GTEST_SKIP() << "python3-ezdxf is missing (tools/install-deps)";
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(out.find("AUDIT"), std::string::npos) << out;
    std::istringstream lines(out);
    std::vector<std::string> read;
    for (std::string line; std::getline(lines, line);)
        read.push_back(line);
    ASSERT_EQ(read.size(), 2u) << out;
    EXPECT_EQ(read[0], "POLYLINE 1 CONTINUOUS") << "red is colour 1";
    // The smart line's line-type byte, 1, is the table's "DASHED".
    EXPECT_EQ(read[1].rfind("POLYLINE ", 0), 0u) << read[1];
    EXPECT_EQ(read[1].substr(read[1].rfind(' ') + 1), "DASHED") << read[1];
}

// The Custom Color... dialog of the selection's colour opens on a defined
// colour when there is no entity to start from: the current colour. A
// cancelled dialog changes nothing.
TEST_F(ColourPaletteWindowTest, TheEntityColourDialogOpensOnTheCurrentColour)
{
    app->SetCurrentColor(PaletteColor(0, 128, 255));
    QColor offered;
    bool seen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QColorDialog*>(window); dialog && dialog->isVisible()) {
                watch.stop();
                seen = true;
                offered = dialog->currentColor();
                test_support::UserKey(dialog, Qt::Key_Escape);
                return;
            }
    });
    watch.start(5);
    Menu(10036);
    watch.stop();
    ASSERT_TRUE(seen);
    EXPECT_EQ(offered, QColor(0, 128, 255));
    EXPECT_EQ(app->GetCurrentColor(), PaletteColor(0, 128, 255));
    EXPECT_EQ(doc->GetCurrentCommand(), 10000) << "the command ended";
}

} // namespace
