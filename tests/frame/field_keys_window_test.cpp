// Keys typed into the fields of the bars and ribbons, given to the main
// window as a person types them: a key goes to the field it is typed into
// (Ctrl+A takes the field's text, Home and End move its caret, Delete takes a
// character), not to the main window's key table, which would select the
// drawing, move the drawing cursor or erase what is edited; the keys a field
// hands on to the drawing or the bar on purpose still do what they do; and
// keys typed in the drawing window still reach the key table.
#include "../support/drawing_window.h"
#include "frame/bars/coordinate_bar.h"
#include "items/draw_item_entity.h"
#include "items/text_box_item.h"
#include "text/editing/format_bar.h"
#include "text/editing/txtbxctl.h"
#include "text/rich/frame.h"
#include "ui/framework/kd_dialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

#include <ostream>
#include <utility>
#include <vector>

namespace {

constexpr WORD kIdle = 10000;
constexpr WORD kLine = 10025;
constexpr WORD kPolygon = 10077;
constexpr WORD kCoordinateBar = 10034;
constexpr UINT kPolygonSides = 3011;

enum class Field { CoordinateX, FontSizeBox, PolygonRibbon };

class FieldKeysWindowTest : public test_support::DrawingWindowTest {
protected:
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // Lines that Select All would select.
        CPoint3D first[] = { WorldAt(QPoint(600, 400)), WorldAt(QPoint(900, 400)) };
        CPoint3D second[] = { WorldAt(QPoint(600, 400)), WorldAt(QPoint(600, 600)) };
        ASSERT_TRUE(NewEntity(1, first, 2));
        ASSERT_TRUE(NewEntity(1, second, 2));
    }

    // The field made ready as a person reaches it, with the keyboard in it.
    QLineEdit* Reach(Field field)
    {
        switch (field) {
        case Field::CoordinateX: {
            // Points collected by Line; View > Coordinate Bar, F6 in the
            // drawing takes the keyboard to X.
            Command(kLine);
            Command(kCoordinateBar);
            Key(Qt::Key_F6);
            CKdEdit* x = frame->GetCoordinateBar()->GetField(CCoordinateBar::kFieldX);
            return x ? qobject_cast<QLineEdit*>(x->GetControlWidget()) : nullptr;
        }
        case Field::FontSizeBox: {
            EditATextBox();
            if (!view->GetTextBoxEditor())
                return nullptr;
            auto* combo = qobject_cast<QComboBox*>(SizeBox().GetControlWidget());
            return combo ? combo->lineEdit() : nullptr;
        }
        case Field::PolygonRibbon: {
            Command(kPolygon);
            test_support::LetTheLoopRun();
            auto* ribbon = dynamic_cast<CCommandRibbonDialog*>(doc->GetCommandRibbon());
            auto* sides = ribbon ? dynamic_cast<CDialogControl*>(ribbon->GetDlgItem(kPolygonSides))
                                 : nullptr;
            return sides ? qobject_cast<QLineEdit*>(sides->GetControlWidget()) : nullptr;
        }
        }
        return nullptr;
    }

    CFontSizeCombo& SizeBox() const { return frame->GetTextFormatBar()->GetFontSizeBox(); }

    // A text box in the drawing, opened for editing as a person opens it: a
    // click on its edge selects it, a double click there opens it.
    void EditATextBox()
    {
        const CPoint3D a = WorldAt(QPoint(150, 150));
        const CPoint3D c = WorldAt(QPoint(450, 310));
        const CPoint3D corners[4]
            = { { a.x, a.y, 0 }, { c.x, a.y, 0 }, { c.x, c.y, 0 }, { a.x, c.y, 0 } };
        auto* item = new CTextBoxItem(doc);
        ASSERT_EQ(item->CreateContents(), 1);
        item->GetFrame()->InsertText("text");
        new CDrawItemEntity(doc, doc->GetRootGroup(), item, corners, 4);
        // Saved and opened again, so that the drawing holds it as it holds
        // any stored box.
        SaveAndReopen("box.tsy");
        ASSERT_TRUE(TextBox());
        const QPoint left = WidgetAt(TextBox()->FramePoint(0));
        const QPoint right = WidgetAt(TextBox()->FramePoint(1));
        const QPoint edge((left.x() + right.x()) / 2, left.y() + 2);
        // A first click that only takes the focus back selects nothing; a
        // person clicks again.
        for (int i = 0; i < 2 && !(doc->GetEntityFlags(TextBox()->GetID()) & 1); ++i) {
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            Click(edge);
        }
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        DoubleClick(edge);
        test_support::LetTheLoopRun();
        ASSERT_TRUE(view->GetTextBoxEditor());
    }
    CDrawItemEntity* TextBox() const
    {
        for (int id = 1; id < doc->GetNextEntityID(); ++id)
            if (auto* box = dynamic_cast<CDrawItemEntity*>(doc->GetEntity(id)))
                return box;
        return nullptr;
    }

    // What the drawing is like, to see that a key left it alone.
    struct DrawingState {
        bool selection;
        std::size_t entities;
        WORD command;
        CPoint3D cursor;
        bool editing;
    };
    DrawingState State() const
    {
        return { doc->HasSelection() != FALSE, Entities().size(), doc->GetCurrentCommand(),
            view->GetCurrentPoint(), view->GetTextBoxEditor() != nullptr };
    }
    void ExpectUnchanged(const DrawingState& before) const
    {
        const DrawingState now = State();
        EXPECT_EQ(now.selection, before.selection) << "the selection changed";
        EXPECT_EQ(now.entities, before.entities) << "entities made or erased";
        EXPECT_EQ(now.command, before.command);
        EXPECT_EQ(now.cursor.x, before.cursor.x) << "the drawing cursor moved";
        EXPECT_EQ(now.cursor.y, before.cursor.y) << "the drawing cursor moved";
        EXPECT_EQ(now.editing, before.editing) << "the text box editing ended or began";
    }
};

// --- keys that are the field's -------------------------------------------------

enum class FieldEffect { AllSelected, CaretAtStart, CaretAtEnd, FirstCharacterGone };

struct FieldKey {
    const char* name;
    Field field;
    // Keys typed before the one that is looked at.
    std::vector<Qt::Key> before;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    FieldEffect effect;
};
void PrintTo(const FieldKey& k, std::ostream* os)
{
    *os << k.name;
}

class FieldKeys : public FieldKeysWindowTest, public ::testing::WithParamInterface<FieldKey> { };

TEST_P(FieldKeys, GoToTheFieldAndLeaveTheDrawingAlone)
{
    const FieldKey& k = GetParam();
    QLineEdit* field = Reach(k.field);
    ASSERT_TRUE(field);
    ASSERT_FALSE(HasFatalFailure());
    // A person types a number into the field first.
    test_support::UserTypeInto(field, "25");
    for (Qt::Key key : k.before)
        test_support::UserKeyInto(field, key);
    const QString typed = field->text();
    ASSERT_GE(typed.size(), 2) << typed.toStdString();
    const DrawingState before = State();

    test_support::UserKeyInto(field, k.key, k.modifiers);
    test_support::LetTheLoopRun();

    ExpectUnchanged(before);
    EXPECT_TRUE(field->hasFocus()) << "the keyboard left the field";
    switch (k.effect) {
    case FieldEffect::AllSelected:
        EXPECT_EQ(field->selectedText(), typed);
        break;
    case FieldEffect::CaretAtStart:
        EXPECT_EQ(field->cursorPosition(), 0);
        break;
    case FieldEffect::CaretAtEnd:
        EXPECT_EQ(field->cursorPosition(), typed.size());
        break;
    case FieldEffect::FirstCharacterGone:
        EXPECT_EQ(field->text(), typed.mid(1));
        break;
    }
    if (k.field == Field::FontSizeBox) {
        ASSERT_TRUE(TextBox()) << "the edited box is gone";
        EXPECT_FALSE(TextBox()->IsErased()) << "the edited box is erased";
    }
}

const FieldKey kFieldKeys[] = {
    { "CoordinateCtrlA", Field::CoordinateX, {}, Qt::Key_A, Qt::ControlModifier,
        FieldEffect::AllSelected },
    { "CoordinateHome", Field::CoordinateX, {}, Qt::Key_Home, {}, FieldEffect::CaretAtStart },
    { "CoordinateEnd", Field::CoordinateX, { Qt::Key_Home }, Qt::Key_End, {},
        FieldEffect::CaretAtEnd },
    { "CoordinateDelete", Field::CoordinateX, { Qt::Key_Home }, Qt::Key_Delete, {},
        FieldEffect::FirstCharacterGone },
    { "SizeBoxCtrlA", Field::FontSizeBox, {}, Qt::Key_A, Qt::ControlModifier,
        FieldEffect::AllSelected },
    { "SizeBoxHome", Field::FontSizeBox, {}, Qt::Key_Home, {}, FieldEffect::CaretAtStart },
    { "SizeBoxEnd", Field::FontSizeBox, { Qt::Key_Home }, Qt::Key_End, {},
        FieldEffect::CaretAtEnd },
    { "SizeBoxDelete", Field::FontSizeBox, { Qt::Key_Home }, Qt::Key_Delete, {},
        FieldEffect::FirstCharacterGone },
    { "RibbonCtrlA", Field::PolygonRibbon, {}, Qt::Key_A, Qt::ControlModifier,
        FieldEffect::AllSelected },
    { "RibbonHome", Field::PolygonRibbon, {}, Qt::Key_Home, {}, FieldEffect::CaretAtStart },
    { "RibbonDelete", Field::PolygonRibbon, { Qt::Key_Home }, Qt::Key_Delete, {},
        FieldEffect::FirstCharacterGone },
};

INSTANTIATE_TEST_SUITE_P(FieldKeysWindowTest, FieldKeys, ::testing::ValuesIn(kFieldKeys),
    [](const ::testing::TestParamInfo<FieldKey>& info) { return info.param.name; });

// --- keys a field hands on -------------------------------------------------------

// Enter in a coordinate field locks the typed point and the view clicks
// there: Line takes its first point.
TEST_F(FieldKeysWindowTest, EnterInACoordinateFieldGivesThePoint)
{
    QLineEdit* x = Reach(Field::CoordinateX);
    ASSERT_TRUE(x);
    test_support::UserTypeInto(x, "2");
    test_support::UserKeyInto(x, Qt::Key_Tab);
    QLineEdit* y = qobject_cast<QLineEdit*>(
        frame->GetCoordinateBar()->GetField(CCoordinateBar::kFieldY)->GetControlWidget());
    ASSERT_TRUE(y);
    EXPECT_TRUE(y->hasFocus()) << "Tab goes to Y";
    test_support::UserTypeInto(y, "3");
    test_support::UserKeyInto(y, Qt::Key_Return);
    test_support::LetTheLoopRun();
    EXPECT_EQ(CommandPoints().size(), 1u);
    EXPECT_EQ(doc->GetCurrentCommand(), kLine);
}

// Esc in a coordinate field drops what was typed and gives the drawing the
// keyboard; the command goes on.
TEST_F(FieldKeysWindowTest, EscInACoordinateFieldGoesBackToTheDrawing)
{
    QLineEdit* x = Reach(Field::CoordinateX);
    ASSERT_TRUE(x);
    test_support::UserTypeInto(x, "4");
    test_support::UserKeyInto(x, Qt::Key_Escape);
    test_support::LetTheLoopRun();
    EXPECT_EQ(frame->GetFocusPlace(), CFrameContext::FocusPlace::View);
    EXPECT_EQ(doc->GetCurrentCommand(), kLine);
    EXPECT_TRUE(CommandPoints().empty());
}

// The format bar's boxes keep Tab, Enter, Esc and the arrows for the bar:
// Tab to the next box, Down opens the list, Enter and Esc back to the edited
// box (Esc with the bar showing the box's formats again). The editing goes
// on.
TEST_F(FieldKeysWindowTest, FormatBarBoxesKeepTheirKeys)
{
    QLineEdit* size = Reach(Field::FontSizeBox);
    ASSERT_TRUE(size);
    const QString shown = size->text();
    QWidget* border = frame->GetTextFormatBar()->GetBorderStyleBox().GetControlWidget();

    test_support::UserKeyInto(size, Qt::Key_Tab);
    EXPECT_TRUE(border->hasFocus() || border->isAncestorOf(QApplication::focusWidget()))
        << "Tab goes to the border box";

    // The font name box has its list from the start.
    auto* fontCombo
        = qobject_cast<QComboBox*>(frame->GetTextFormatBar()->GetFontNameBox().GetControlWidget());
    ASSERT_TRUE(fontCombo && fontCombo->lineEdit());
    ASSERT_GT(fontCombo->count(), 0);
    test_support::UserKeyInto(fontCombo->lineEdit(), Qt::Key_Down);
    EXPECT_TRUE(fontCombo->view()->isVisible()) << "Down opens the list";
    EXPECT_TRUE(view->GetTextBoxEditor());
    if (fontCombo->view()->isVisible()) {
        test_support::UserKey(fontCombo->view(), Qt::Key_Escape);
        test_support::LetTheLoopRun();
        EXPECT_FALSE(fontCombo->view()->isVisible());
    }

    test_support::UserTypeInto(size, "7");
    test_support::UserKeyInto(size, Qt::Key_Escape);
    test_support::LetTheLoopRun();
    EXPECT_EQ(size->text(), shown) << "Esc shows the box's size again";
    EXPECT_FALSE(frame->GetTextFormatBar()->GetWidget()->isAncestorOf(QApplication::focusWidget()))
        << "Esc gives the keyboard back";
    EXPECT_TRUE(view->GetTextBoxEditor()) << "Esc ended the editing";

    test_support::UserKeyInto(size, Qt::Key_Return);
    test_support::LetTheLoopRun();
    EXPECT_FALSE(frame->GetTextFormatBar()->GetWidget()->isAncestorOf(QApplication::focusWidget()))
        << "Enter gives the keyboard back";
    EXPECT_TRUE(view->GetTextBoxEditor()) << "Enter ended the editing";
    ASSERT_TRUE(TextBox());
    EXPECT_FALSE(TextBox()->IsErased());
}

// Enter in a ribbon's field gives the drawing the keyboard and keeps the
// ribbon; Esc cancels the command, which takes the ribbon away.
TEST_F(FieldKeysWindowTest, EnterAndEscInARibbonField)
{
    QLineEdit* sides = Reach(Field::PolygonRibbon);
    ASSERT_TRUE(sides);
    test_support::UserKeyInto(sides, Qt::Key_Return);
    test_support::LetTheLoopRun();
    EXPECT_TRUE(widget->hasFocus());
    EXPECT_EQ(doc->GetCurrentCommand(), kPolygon);
    ASSERT_TRUE(doc->GetCommandRibbon());

    test_support::UserKeyInto(sides, Qt::Key_Escape);
    test_support::LetTheLoopRun();
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    EXPECT_FALSE(doc->GetCommandRibbon());
}

// In the drawing window the keys are the main window's: Ctrl+A selects the
// drawing.
TEST_F(FieldKeysWindowTest, CtrlAInTheDrawingSelectsAll)
{
    ASSERT_TRUE(widget->hasFocus());
    Key(Qt::Key_A, Qt::ControlModifier);
    test_support::LetTheLoopRun();
    EXPECT_EQ(doc->CountSelected(), 2);
}

} // namespace
