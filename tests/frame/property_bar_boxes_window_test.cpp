// The property bar's font-name and size boxes of a selected Text Art and the
// border-style box of a selected text box in a real drawing window, used as
// a person uses them: the text selected, another font typed or a size chosen
// from the list, the text changed at once, and Undo taking each change back
// in one step.
#include "../support/drawing_window.h"
#include "../support/user_fields.h"

#include "commands/completion/krd_cmd_save.h"
#include "entities/text_entity.h"
#include "frame/bars/swatch_bar.h"
#include "items/draw_item_entity.h"
#include "items/text_box_item.h"
#include "platform/wnd_widget.h"
#include "text/rich/frame.h"
#include "ui/framework/color_picker.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kIdle = 10000;
constexpr WORD kUndo = 57643;
constexpr WORD kSelectAll = 10133;
constexpr WORD kTextArt = 10110;

class PropertyBarBoxesWindowTest : public test_support::DrawingWindowTest {
protected:
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        LOGFONT font {};
        std::strcpy(font.lfFaceName, "DejaVu Sans");
        app->SetDefaultFont(font);
        CKrdCmdSave save(doc);
        std::vector<CPoint3D> at { WorldAt(QPoint(300, 300)) };
        const int first = doc->GetNextEntityID();
        ASSERT_EQ(save.SaveTextCommand(at, 1, "Tessaly", kTextArt, 0, 0, 1.0f), 1);
        for (int id = first; id < doc->GetNextEntityID(); ++id)
            if (auto* text = dynamic_cast<CTextEntity*>(doc->GetEntity(id));
                text && !text->IsErased())
                textId = id;
        ASSERT_GT(textId, 0);
        Menu(kIdle);
        Menu(kSelectAll);
        test_support::LetTheLoopRun();
        ASSERT_EQ(frame->GetPropertyBarKind(), 6);
    }
    void Menu(WORD id)
    {
        Command(id);
        test_support::LetTheLoopRun();
    }
    CTextEntity* Text() const { return dynamic_cast<CTextEntity*>(doc->GetEntity(textId)); }
    CString Face() const
    {
        CTextEntity* text = Text();
        return text ? CString(GetTextFont(*text).lfFaceName) : CString();
    }
    QComboBox* Box(CComboBox& box) const
    {
        auto* combo = qobject_cast<QComboBox*>(box.GetControlWidget());
        EXPECT_TRUE(combo && combo->isVisible());
        return combo;
    }
    CPropertyBar& Bar() { return frame->GetPropertyBar(); }

    int textId = 0;
};

// Selecting the text shows its font and size in the boxes.
TEST_F(PropertyBarBoxesWindowTest, TheBoxesShowTheSelectedTextsFontAndSize)
{
    QComboBox* name = Box(Bar().GetFontNameCombo());
    QComboBox* size = Box(Bar().GetFontSizeCombo());
    ASSERT_TRUE(name && size);
    EXPECT_EQ(name->currentText(), QString("DejaVu Sans"));
    ASSERT_GT(Text()->GetPointSize(), 0);
    EXPECT_EQ(size->currentText(), QString::number(Text()->GetPointSize()));
    // Nothing selected: the Property kind, and the boxes are gone.
    Menu(kIdle);
    Click(QPoint(900, 600));
    test_support::LetTheLoopRun();
    EXPECT_EQ(frame->GetPropertyBarKind(), 1);
    EXPECT_FALSE(Bar().GetFontNameCombo().GetSafeHwnd());
    EXPECT_FALSE(Bar().GetFontSizeCombo().GetSafeHwnd());
}

// Another font typed into the name box and Enter: the selected text takes
// it, one undo step, and Undo gives the old font back.
TEST_F(PropertyBarBoxesWindowTest, ATypedFontChangesTheSelectedTextInOneStep)
{
    QComboBox* name = Box(Bar().GetFontNameCombo());
    ASSERT_TRUE(name && name->lineEdit());
    ASSERT_EQ(Face(), CString("DejaVu Sans"));
    const std::size_t steps = doc->GetUndoSteps().size();
    test_support::UserClickInto(name->lineEdit());
    name->lineEdit()->selectAll();
    test_support::UserTypeInto(name->lineEdit(), "Liberation Serif");
    test_support::UserKeyInto(name->lineEdit(), Qt::Key_Return);
    test_support::LetTheLoopRun();
    EXPECT_EQ(Face(), CString("Liberation Serif"));
    EXPECT_EQ(doc->GetUndoSteps().size(), steps + 1);
    EXPECT_EQ(name->currentText(), QString("Liberation Serif"));
    LOGFONT current {};
    app->GetCurrentFont(current);
    EXPECT_STREQ(current.lfFaceName, "DejaVu Sans") << "the new texts' font is kept";

    Menu(kUndo);
    EXPECT_EQ(Face(), CString("DejaVu Sans"));
}

// A size chosen from the size box's list scales the selected text to it,
// one undo step; Undo gives the old size back.
TEST_F(PropertyBarBoxesWindowTest, ASizeFromTheListScalesTheSelectedText)
{
    QComboBox* size = Box(Bar().GetFontSizeCombo());
    ASSERT_TRUE(size);
    const int before = Text()->GetPointSize();
    ASSERT_NE(before, 48);
    const std::size_t steps = doc->GetUndoSteps().size();
    test_support::UserClick(size, QPoint(size->width() - 5, size->height() / 2));
    test_support::LetTheLoopRun();
    QAbstractItemView* list = size->view();
    ASSERT_TRUE(list && list->isVisible());
    EXPECT_EQ(size->count(), 19) << "8 to 128 points";
    const int row = size->findText("48");
    ASSERT_GE(row, 0);
    list->scrollTo(list->model()->index(row, 0));
    test_support::UserClick(
        list->viewport(), list->visualRect(list->model()->index(row, 0)).center());
    test_support::LetTheLoopRun();
    EXPECT_NEAR(Text()->GetPointSize(), 48, 1);
    EXPECT_EQ(doc->GetUndoSteps().size(), steps + 1);

    Menu(kUndo);
    EXPECT_EQ(Text()->GetPointSize(), before);
}

// A size typed and Enter: the same, once, however the box is left.
TEST_F(PropertyBarBoxesWindowTest, ATypedSizeScalesTheSelectedTextOnce)
{
    QComboBox* size = Box(Bar().GetFontSizeCombo());
    ASSERT_TRUE(size && size->lineEdit());
    const std::size_t steps = doc->GetUndoSteps().size();
    test_support::UserClickInto(size->lineEdit());
    size->lineEdit()->selectAll();
    test_support::UserTypeInto(size->lineEdit(), "30");
    test_support::UserKeyInto(size->lineEdit(), Qt::Key_Return);
    test_support::LetTheLoopRun();
    EXPECT_NEAR(Text()->GetPointSize(), 30, 1);
    EXPECT_EQ(doc->GetUndoSteps().size(), steps + 1);
    // The drawing has the keyboard again.
    EXPECT_FALSE(size->hasFocus() || size->lineEdit()->hasFocus());
}

// A size that is no number, or out of range, says so and changes nothing.
TEST_F(PropertyBarBoxesWindowTest, ASizeThatIsNoSizeIsRefused)
{
    QComboBox* size = Box(Bar().GetFontSizeCombo());
    ASSERT_TRUE(size && size->lineEdit());
    const int before = Text()->GetPointSize();
    struct Case {
        const char* typed;
        const char* says;
    };
    for (const Case c : { Case { "abc", "not a valid number" },
             Case { "0.5", "between 1 and 1638" }, Case { "2000", "between 1 and 1638" } }) {
        SCOPED_TRACE(c.typed);
        const std::size_t shown = messages.requests().size();
        test_support::UserClickInto(size->lineEdit());
        size->lineEdit()->selectAll();
        test_support::UserTypeInto(size->lineEdit(), c.typed);
        test_support::UserKeyInto(size->lineEdit(), Qt::Key_Return);
        test_support::LetTheLoopRun();
        EXPECT_EQ(Text()->GetPointSize(), before);
        ASSERT_EQ(messages.requests().size(), shown + 1);
        EXPECT_NE(std::string(messages.requests().back().text.GetString()).find(c.says),
            std::string::npos)
            << messages.requests().back().text.GetString();
    }
}

// A text box selected: the border-style box shows its border; another
// style chosen from the list borders the box with it.
class PropertyBarBorderWindowTest : public test_support::DrawingWindowTest {
protected:
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        const CPoint3D a = WorldAt(QPoint(200, 150));
        const CPoint3D c = WorldAt(QPoint(500, 310));
        const CPoint3D corners[4]
            = { { a.x, a.y, 0 }, { c.x, a.y, 0 }, { c.x, c.y, 0 }, { a.x, c.y, 0 } };
        auto* item = new CTextBoxItem(doc);
        ASSERT_EQ(item->CreateContents(), 1);
        item->GetFrame()->InsertText("text");
        new CDrawItemEntity(doc, doc->GetRootGroup(), item, corners, 4);
        SaveAndReopen("box.tsy");
        ASSERT_TRUE(Item());
        Command(kIdle);
        Command(kSelectAll);
        test_support::LetTheLoopRun();
        ASSERT_EQ(frame->GetPropertyBarKind(), 7);
    }
    // The text box the drawing shows.
    CTextBoxItem* Item() const
    {
        for (CEntity* entity : Entities())
            if (auto* box = dynamic_cast<CDrawItemEntity*>(entity))
                return box->GetTextBoxItem();
        return nullptr;
    }
};

TEST_F(PropertyBarBorderWindowTest, AStyleFromTheListBordersTheSelectedBox)
{
    CBorderStyleCombo& styles = frame->GetPropertyBar().GetBorderStyleCombo();
    auto* combo = qobject_cast<QComboBox*>(styles.GetControlWidget());
    ASSERT_TRUE(combo && combo->isVisible());
    ASSERT_TRUE(Item());
    EXPECT_TRUE(styles.IsWindowEnabled());
    EXPECT_EQ(styles.GetStyle(), Item()->GetBorderStyle());
    const int wanted = Item()->GetBorderStyle() == CTextBoxItem::kBorderDotted
        ? CTextBoxItem::kBorderSolid
        : CTextBoxItem::kBorderDotted;
    const int before = Item()->GetBorderStyle();
    test_support::UserClick(combo, combo->rect().center());
    test_support::LetTheLoopRun();
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list && list->isVisible());
    int row = -1;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i).toInt() == wanted || int(styles.GetItemData(i)) == wanted)
            row = i;
    ASSERT_GE(row, 0);
    test_support::UserClick(
        list->viewport(), list->visualRect(list->model()->index(row, 0)).center());
    test_support::LetTheLoopRun();
    EXPECT_EQ(Item()->GetBorderStyle(), wanted);
    EXPECT_NE(Item()->GetBorderStyle(), before);
    EXPECT_EQ(styles.GetStyle(), wanted);
}

// The text box kind's Fill Color button opens the colour pop-up under it; a
// cell picked there fills the selected box and shows on the button's swatch.
TEST_F(PropertyBarBorderWindowTest, FillColorOpensThePopupAndFillsTheBox)
{
    CPropertyBar& bar = frame->GetPropertyBar();
    const int index = bar.CommandToIndex(CPropertyBar::kFillColorButton);
    ASSERT_GE(index, 0);
    QWidget* button = bar.GetButtonWidget(index);
    ASSERT_TRUE(button && button->isVisible());
    const auto shown = [] {
        std::vector<QWidget*> list;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                list.push_back(top);
        return list;
    };
    const std::vector<QWidget*> before = shown();
    test_support::UserClick(button, button->rect().center());
    test_support::LetTheLoopRun();
    CColorPopup* popup = nullptr;
    for (QWidget* top : shown())
        if (std::find(before.begin(), before.end(), top) == before.end())
            if (auto* w = dynamic_cast<WndWidget*>(top))
                popup = dynamic_cast<CColorPopup*>(w->owner());
    ASSERT_TRUE(popup) << "the pop-up is open";
    // It opens under the button.
    const QPoint under = button->mapToGlobal(QPoint(0, button->height()));
    CRect placed;
    popup->GetWindowRect(&placed);
    EXPECT_NEAR(placed.left, under.x(), 2);
    EXPECT_NEAR(placed.top, under.y(), 2);
    // Column 1, row 2.
    const CSize cell = popup->GetGrid().GetCellSize();
    test_support::UserClick(
        popup->GetGrid().GetWidget(), QPoint(cell.cx + cell.cx / 2, 2 * cell.cy + cell.cy / 2));
    test_support::LetTheLoopRun();
    ASSERT_TRUE(Item());
    const COLORREF chosen = Item()->GetFillColor();
    EXPECT_NE(chosen, COLORREF(-1));
    EXPECT_EQ(bar.GetSwatchFillColour(), chosen);
    const QImage picture = test_support::ShownPicture(button);
    bool swatch = false;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            swatch = swatch
                || (picture.pixel(x, y) & 0xFFFFFF)
                    == (qRgb(GetRValue(chosen), GetGValue(chosen), GetBValue(chosen)) & 0xFFFFFF);
    EXPECT_TRUE(swatch) << "the button shows the box's fill";
}

} // namespace
