// The colour bar beside the Command bar and the Command bar's swatches in a
// real drawing window, used as a person uses them: a colour button clicked
// (with Shift for the fill), double clicked to mix its colour anew in the
// Edit Color dialog; what the screen shows after the loop's ordinary paint,
// and Undo taking each change back.
#include "../support/drawing_window.h"
#include "../support/modal_answer.h"

#include "entities/draw_entity.h"
#include "frame/bars/colour_bar.h"
#include "geometry/type_codes.h"

#include <QLineEdit>

#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kIdle = 10000;
constexpr WORD kUndo = 57643;
constexpr WORD kRegenerate = 10350;

QRgb Rgb(COLORREF colour)
{
    return qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)) & 0xFFFFFF;
}

// Whether `picture` shows `colour` anywhere inside `area`.
bool Shows(const QImage& picture, QRect area, COLORREF colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (picture.valid(x, y) && (picture.pixel(x, y) & 0xFFFFFF) == Rgb(colour))
                return true;
    return false;
}

class ColourBarWindowTest : public test_support::DrawingWindowTest {
protected:
    void Menu(WORD id)
    {
        Command(id);
        test_support::LetTheLoopRun();
    }
    CKdColorBar& Bar() { return frame->GetColourBar(); }
    QWidget* Button(int index)
    {
        QWidget* button = Bar().GetButtonWidget(index);
        EXPECT_TRUE(button && button->isVisible()) << index;
        return button;
    }
    void ClickColour(int index, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* button = Button(index);
        ASSERT_TRUE(button);
        test_support::UserClick(button, button->rect().center(), Qt::LeftButton, modifiers);
        test_support::LetTheLoopRun();
    }
    COLORREF EntryColour(int index) const
    {
        return frame->GetPaletteColor(CKdColorBar::EntryOfButton(index));
    }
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
    void Select(QPoint at)
    {
        Menu(kIdle);
        Click(at);
        test_support::LetTheLoopRun();
        ASSERT_TRUE(doc->HasSelection());
    }
    void Deselect()
    {
        Menu(kIdle);
        Click(QPoint(900, 600));
        test_support::LetTheLoopRun();
        ASSERT_FALSE(doc->HasSelection());
    }
    // What the Command bar's button for `command` shows in its swatch.
    QImage SwatchOf(UINT command)
    {
        CCommandToolBar& bar = frame->GetCommandBar();
        QWidget* button = bar.GetButtonWidget(bar.CommandToIndex(command));
        EXPECT_TRUE(button);
        return button ? test_support::ShownPicture(button) : QImage();
    }
};

// The eight buttons show the first row of the colour table.
TEST_F(ColourBarWindowTest, TheButtonsShowTheColourTablesFirstRow)
{
    ASSERT_TRUE(Bar().IsWindowVisible());
    for (int i : { 0, 3, 7 }) {
        SCOPED_TRACE(i);
        QWidget* button = Button(i);
        ASSERT_TRUE(button);
        const QImage shown = test_support::ShownPicture(button);
        EXPECT_TRUE(Shows(shown, shown.rect(), EntryColour(i)));
    }
}

// A click recolours the selected line's outline as the Line Color palette
// does, one undo step; with nothing selected it is the drawing colour, which
// the Command bar shows on its Line Style button.
TEST_F(ColourBarWindowTest, AClickRecoloursTheSelectionOrSetsTheDrawingColour)
{
    CEntity* line = AddLine({ QPoint(200, 300), QPoint(600, 300) });
    ASSERT_TRUE(line);
    Select(QPoint(400, 300));
    const COLORREF current = app->GetCurrentColor();
    const std::size_t steps = doc->GetUndoSteps().size();

    constexpr int kOlive = 4; // 109, 109, 85
    ClickColour(kOlive);
    EXPECT_EQ(Rgb(line->GetColor()), Rgb(EntryColour(kOlive)));
    EXPECT_EQ(app->GetCurrentColor(), current) << "the drawing colour is left as it was";
    EXPECT_EQ(doc->GetUndoSteps().size(), steps + 1);
    Deselect();
    const QRect alongTheLine(350, 296, 100, 9);
    EXPECT_TRUE(Shows(Shown(), alongTheLine, EntryColour(kOlive)));

    Menu(kUndo);
    ASSERT_EQ(Entities().size(), 1u);
    EXPECT_EQ(Rgb(Entities()[0]->GetColor()), 0u);
    Menu(kRegenerate);
    EXPECT_FALSE(Shows(Shown(), alongTheLine, EntryColour(kOlive)));

    // Nothing selected: the colour of the next lines, shown on the Command
    // bar.
    constexpr int kSlate = 3; // 146, 146, 170
    ASSERT_FALSE(Shows(
        SwatchOf(CCommandToolBar::kLineStyleCommand), QRect(0, 0, 40, 40), EntryColour(kSlate)));
    ClickColour(kSlate);
    EXPECT_EQ(Rgb(app->GetCurrentColor()), Rgb(EntryColour(kSlate)));
    EXPECT_EQ(Rgb(Entities()[0]->GetColor()), 0u);
    EXPECT_TRUE(Shows(
        SwatchOf(CCommandToolBar::kLineStyleCommand), QRect(0, 0, 40, 40), EntryColour(kSlate)));
}

// Shift and a click fill the selection with the colour as the Fill Color
// palette does; with nothing selected it is the fill of new closed objects,
// shown on the Command bar's Fill Color button.
TEST_F(ColourBarWindowTest, AShiftClickFillsTheSelectionOrSetsTheNewFill)
{
    CEntity* box = AddLine({ QPoint(300, 200), QPoint(500, 200), QPoint(500, 400), QPoint(300, 400),
        QPoint(300, 200) });
    ASSERT_TRUE(box);
    Select(QPoint(300, 300));
    const std::size_t steps = doc->GetUndoSteps().size();
    constexpr int kLavender = 1; // 219, 219, 255
    ClickColour(kLavender, Qt::ShiftModifier);
    auto* drawn = dynamic_cast<CDrawEntity*>(doc->GetEntity(box->GetID()));
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->GetFillKind(), 1);
    EXPECT_EQ(Rgb(drawn->GetFillColor(0)), Rgb(EntryColour(kLavender)));
    EXPECT_EQ(Rgb(drawn->GetColor()), 0u) << "the outline keeps its colour";
    EXPECT_EQ(doc->GetUndoSteps().size(), steps + 1);
    Deselect();
    EXPECT_TRUE(Shows(Shown(), QRect(395, 295, 10, 10), EntryColour(kLavender)));

    Menu(kUndo);
    drawn = dynamic_cast<CDrawEntity*>(Entities().at(0));
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->GetFillKind(), 0);

    constexpr int kDark = 5; // 73, 73, 85
    ClickColour(kDark, Qt::ShiftModifier);
    EXPECT_EQ(app->GetCurrentFillMode(), 1);
    EXPECT_EQ(Rgb(app->GetCurrentFillColor()), Rgb(EntryColour(kDark)));
    EXPECT_TRUE(Shows(
        SwatchOf(CCommandToolBar::kFillColorCommand), QRect(0, 0, 40, 40), EntryColour(kDark)));
}

// A double click mixes the button's colour anew: its first click made the
// colour current, and the Edit Color dialog opens on it; after OK the button's entry of the colour
// table holds the mixed colour, which is current and shown on the button. Cancel changes nothing.
TEST_F(ColourBarWindowTest, ADoubleClickMixesTheButtonsColourInEditColor)
{
    constexpr int kButton = 2;
    app->SetCurrentColor(PaletteColor(10, 20, 30));
    const COLORREF before = EntryColour(kButton); // 182, 182, 170
    int shown = 0;
    std::vector<QString> opened;
    test_support::WhenModalShown(
        "Edit Color",
        [&opened](QWidget* w) {
            const auto fields = w->findChildren<QLineEdit*>();
            ASSERT_GE(fields.size(), 3);
            for (int k = 0; k < 3; ++k)
                opened.push_back(fields[k]->text());
            const char* typed[] = { "200", "40", "0" };
            for (int k = 0; k < 3; ++k) {
                fields[k]->selectAll();
                test_support::UserTypeInto(fields[k], typed[k]);
            }
            test_support::UserPressButton(test_support::ButtonOf(w, "OK"));
        },
        &shown);
    QWidget* button = Button(kButton);
    ASSERT_TRUE(button);
    test_support::UserDoubleClick(button, button->rect().center());
    test_support::LetTheLoopRun();
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(opened, (std::vector<QString> { "182", "182", "170" }));
    EXPECT_EQ(Rgb(EntryColour(kButton)), qRgb(200, 40, 0) & 0xFFFFFF);
    EXPECT_EQ(Rgb(app->GetCurrentColor()), qRgb(200, 40, 0) & 0xFFFFFF);
    const QImage picture = test_support::ShownPicture(button);
    EXPECT_TRUE(Shows(picture, picture.rect(), PaletteColor(200, 40, 0)));
    EXPECT_FALSE(Shows(picture, picture.rect(), before));
    EXPECT_FALSE(frame->IsModal());

    // Cancel keeps the table.
    test_support::WhenModalShown(
        "Edit Color",
        [](QWidget* w) {
            const auto fields = w->findChildren<QLineEdit*>();
            ASSERT_GE(fields.size(), 1);
            fields[0]->selectAll();
            test_support::UserTypeInto(fields[0], "7");
            test_support::UserPressButton(test_support::ButtonOf(w, "Cancel"));
        },
        &shown);
    test_support::UserDoubleClick(button, button->rect().center());
    test_support::LetTheLoopRun();
    ASSERT_EQ(shown, 2);
    EXPECT_EQ(Rgb(EntryColour(kButton)), qRgb(200, 40, 0) & 0xFFFFFF);
}

} // namespace
