// Text boxes in the view's window: the format commands live only with an
// editor and show the edited selection's state, the view hands its focus to
// its editor, opening a second box ends the first, and the wrap switch
// follows 10547.
#include "entities/group.h"
#include "geometry/type_codes.h"
#include "items/draw_item_entity.h"
#include "items/text_box_item.h"
#include "platform/cmd_target.h"
#include "text/editing/format_bar.h"
#include "text/editing/txtbxctl.h"
#include "text/rich/frame.h"

#include "../support/drawing_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QListWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr WORD kWrap = 10547;

class ViewTextBoxes : public test_support::DrawingWindowTest {
protected:
    // Boxes over widget rectangles, saved and opened again, so that the
    // drawing holds them as it holds any stored box.
    void PlaceBoxes(const std::vector<QRect>& rects)
    {
        for (const QRect& r : rects) {
            const CPoint3D a = WorldAt(r.topLeft());
            const CPoint3D c = WorldAt(r.bottomRight());
            const CPoint3D corners[4]
                = { { a.x, a.y, 0 }, { c.x, a.y, 0 }, { c.x, c.y, 0 }, { a.x, c.y, 0 } };
            auto* item = new CTextBoxItem(doc);
            ASSERT_EQ(item->CreateContents(), 1);
            item->GetFrame()->InsertText("text");
            new CDrawItemEntity(doc, doc->GetRootGroup(), item, corners, 4);
        }
        SaveAndReopen("boxes.tsy");
    }
    std::vector<CDrawItemEntity*> Boxes() const
    {
        std::vector<CDrawItemEntity*> boxes;
        for (int id = 1; id < doc->GetNextEntityID(); ++id)
            if (auto* entity = dynamic_cast<CDrawItemEntity*>(doc->GetEntity(id)))
                boxes.push_back(entity);
        return boxes;
    }
    // Just inside the top edge, where a box is picked.
    QPoint EdgeOf(CDrawItemEntity* box) const
    {
        const QPoint left = WidgetAt(box->FramePoint(0));
        const QPoint right = WidgetAt(box->FramePoint(1));
        return QPoint((left.x() + right.x()) / 2, left.y() + 2);
    }
    // A double click on the box after the click that selected it.
    void Open(CDrawItemEntity* box)
    {
        // Long enough after any earlier click not to pair with it.
        // A first click that only takes the focus back to the window
        // selects nothing; the person clicks again.
        // (The clicks' times lie apart: each release is followed by more
        // than the double-click interval.)
        for (int i = 0; i < 2 && !(doc->GetEntityFlags(box->GetID()) & 1); ++i) {
            Click(EdgeOf(box));
            QApplication::processEvents();
        }
        DoubleClick(EdgeOf(box));
        QApplication::processEvents();
    }
    // A key where the keyboard focus is.
    void FocusKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        test_support::UserKey(widget, key, modifiers);
    }
    struct State {
        bool enabled;
        int check;
    };
    State Item(WORD id)
    {
        CTestCmdUI ui(id);
        ui.m_nCheck = -1;
        frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return { ui.m_bEnabled != FALSE, ui.m_nCheck };
    }
};

struct FormatCommand {
    WORD id;
    const char* name;
};
void PrintTo(const FormatCommand& c, std::ostream* os)
{
    *os << c.id << " " << c.name;
}

class FormatCommands : public ViewTextBoxes,
                       public ::testing::WithParamInterface<FormatCommand> { };

TEST_P(FormatCommands, AreEnabledOnlyWhileABoxIsEdited)
{
    PlaceBoxes({ QRect(200, 150, 300, 160) });
    const WORD id = GetParam().id;
    EXPECT_FALSE(Item(id).enabled);
    Open(Boxes()[0]);
    ASSERT_TRUE(view->GetTextBoxEditor());
    EXPECT_TRUE(Item(id).enabled);
    FocusKey(Qt::Key_Escape);
    EXPECT_FALSE(Item(id).enabled);
}

INSTANTIATE_TEST_SUITE_P(ViewTextBoxes, FormatCommands,
    ::testing::Values(FormatCommand { 10778, "Font" }, FormatCommand { 10779, "Color" },
        FormatCommand { 10780, "Bold" }, FormatCommand { 10781, "Italic" },
        FormatCommand { 10782, "Underline" }, FormatCommand { 10783, "ColorToo" },
        FormatCommand { 10784, "AlignLeft" }, FormatCommand { 10785, "Center" },
        FormatCommand { 10786, "AlignRight" }, FormatCommand { 10787, "Justify" },
        FormatCommand { 10840, "NormalText" }, FormatCommand { 10841, "Superscript" },
        FormatCommand { 10842, "Subscript" }, FormatCommand { 23, "Bullets" },
        FormatCommand { 10793, "IncreaseSize" }, FormatCommand { 10794, "DecreaseSize" }),
    [](const ::testing::TestParamInfo<FormatCommand>& info) { return info.param.name; });

TEST_F(ViewTextBoxes, ChecksFollowTheEditedSelection)
{
    PlaceBoxes({ QRect(200, 150, 300, 160) });
    Open(Boxes()[0]);
    CTxtBxCtl* editor = view->GetTextBoxEditor();
    ASSERT_TRUE(editor);
    // The view hands the focus it gets to its editor.
    view->SetFocus();
    QApplication::processEvents();
    EXPECT_EQ(CWnd::GetFocus(), static_cast<CWnd*>(editor));
    FocusKey(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Item(10780).check, 0);
    EXPECT_EQ(Item(10840).check, 1);
    Command(10780);
    Command(10842);
    EXPECT_EQ(Item(10780).check, 1);
    EXPECT_EQ(Item(10842).check, 1);
    EXPECT_EQ(Item(10841).check, 0);
    EXPECT_EQ(Item(10840).check, 0);
    Command(10785);
    EXPECT_EQ(Item(10785).check, 1);
    EXPECT_EQ(Item(10784).check, 0);
}

TEST_F(ViewTextBoxes, OpeningAnotherBoxEndsTheFirst)
{
    PlaceBoxes({ QRect(150, 120, 250, 120), QRect(450, 350, 250, 120) });
    const std::vector<CDrawItemEntity*> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    Open(boxes[0]);
    CTxtBxCtl* first = view->GetTextBoxEditor();
    ASSERT_TRUE(first);
    FocusKey(Qt::Key_Escape);
    Open(boxes[1]);
    CTxtBxCtl* second = view->GetTextBoxEditor();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->IsWindowVisible());
    EXPECT_EQ(boxes[0]->GetTextBoxItem()->GetEditState(), 0);
    EXPECT_EQ(boxes[1]->GetTextBoxItem()->GetEditState(), 2);
    // A box opened in code while another is edited ends that one first.
    boxes[0]->EditTextBox(view);
    QApplication::processEvents();
    EXPECT_EQ(view->GetTextBoxEditor(), first);
    EXPECT_FALSE(second->IsWindowVisible());
    EXPECT_EQ(boxes[1]->GetTextBoxItem()->GetEditState(), 0);
    EXPECT_EQ(boxes[0]->GetTextBoxItem()->GetEditState(), 2);
}

// Tabbing on in the format bar's fields and clicking into the drawing: that
// first click only takes the focus back; the next one is a click again.
TEST_F(ViewTextBoxes, AClickAfterABarFieldOnlyTakesTheFocusBack)
{
    PlaceBoxes({ QRect(200, 150, 300, 160) });
    Open(Boxes()[0]);
    CTxtBxCtl* editor = view->GetTextBoxEditor();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->IsWindowVisible());
    CTextFormatBar* bar = frame->GetTextFormatBar();
    ASSERT_TRUE(bar);
    bar->GetFontNameBox().SetFocus();
    QApplication::processEvents();
    FocusKey(Qt::Key_Tab);
    QWidget* field = QApplication::focusWidget();
    ASSERT_TRUE(field);
    ASSERT_TRUE(bar->GetWidget()->isAncestorOf(field)) << "a field of the bar has the focus";

    // Outside the box a click would end the editing (below the box and
    // left of it, in the view the format bar has made shorter).
    const QPoint outside(100, 400);
    Click(outside);
    QApplication::processEvents();
    EXPECT_TRUE(editor->IsWindowVisible()) << "the first click was taken as a click";
    EXPECT_EQ(doc->GetCurrentCommand(), 15448);
    EXPECT_FALSE(bar->GetWidget()->isAncestorOf(QApplication::focusWidget()));

    QTest::qWait(QApplication::doubleClickInterval() + 50);
    Click(outside);
    QApplication::processEvents();
    EXPECT_FALSE(editor->IsWindowVisible());
    EXPECT_EQ(doc->GetCurrentCommand(), 10000);
}

// The size box of the format bar drops down the 16 sizes of the edited
// text's face; the default face, which is not an installed family, shows
// as the Liberation face that stands for it.
TEST_F(ViewTextBoxes, TheSizeListOfTheDefaultFaceDropsDown)
{
    PlaceBoxes({ QRect(200, 150, 300, 160) });
    Open(Boxes()[0]);
    CTxtBxCtl* editor = view->GetTextBoxEditor();
    ASSERT_TRUE(editor);
    ASSERT_STREQ(editor->GetSelCharFormat().szFaceName, "Times New Roman");
    CTextFormatBar* bar = frame->GetTextFormatBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->GetFontNameBox().GetText(), CString("Liberation Serif"));
    auto* sizes = qobject_cast<QComboBox*>(bar->GetFontSizeBox().GetWidget());
    if (!sizes)
        sizes = bar->GetFontSizeBox().GetWidget()->findChild<QComboBox*>();
    ASSERT_TRUE(sizes);
    ASSERT_TRUE(sizes->isVisible());
    // The arrow at the box's right end.
    test_support::UserClick(sizes, QPoint(sizes->width() - 4, sizes->height() / 2));
    test_support::LetTheLoopRun();
    EXPECT_TRUE(sizes->view()->isVisible()) << "the list is open";
    ASSERT_EQ(sizes->count(), int(CFontSizeCombo::kLadder.size()));
    for (int i = 0; i < sizes->count(); ++i)
        EXPECT_EQ(sizes->itemText(i).toInt(), CFontSizeCombo::kLadder[std::size_t(i)]) << i;
    test_support::UserKey(sizes->view(), Qt::Key_Escape);
    test_support::LetTheLoopRun();
    EXPECT_FALSE(sizes->view()->isVisible());
}

// Closing the window of the drawing whose box is edited hides the format
// bar: it is not left shown over another drawing with the closed one's
// states.
TEST_F(ViewTextBoxes, ClosingTheEditedDrawingsWindowHidesTheFormatBar)
{
    PlaceBoxes({ QRect(200, 150, 300, 160) });
    Open(Boxes()[0]);
    ASSERT_TRUE(view->GetTextBoxEditor());
    CTextFormatBar* bar = frame->GetTextFormatBar();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(bar->IsWindowVisible());
    CKrdDoc* edited = doc;
    Command(57600); // File > New
    test_support::LetTheLoopRun();
    ASSERT_NE(app->GetCurrentDocument(), edited);
    CWnd* editedFrame = view->GetParentFrame();
    ASSERT_TRUE(editedFrame);
    editedFrame->SendMessage(WM_CLOSE, 0, 0);
    test_support::LetTheLoopRun();
    EXPECT_FALSE(bar->IsWindowVisible());
    TakeCurrentDrawing();
}

TEST_F(ViewTextBoxes, TextWrappingTogglesTheSelectedBoxSwitch)
{
    PlaceBoxes({ QRect(200, 150, 300, 160) });
    CDrawItemEntity* box = Boxes()[0];
    ASSERT_EQ(box->GetTextWrap(), 1);
    // Nothing is the target yet: the command changes nothing.
    Command(kWrap);
    EXPECT_EQ(box->GetTextWrap(), 1);
    // Selected as a click on its outline selects it.
    box->Select(1);
    QApplication::processEvents();
    ASSERT_EQ(doc->GetEntityFlags(box->GetID()) & 1, 1);
    EXPECT_EQ(Item(kWrap).check, 1);
    Command(kWrap);
    EXPECT_EQ(box->GetTextWrap(), 0);
    EXPECT_EQ(Item(kWrap).check, 0);
    Command(kWrap);
    EXPECT_EQ(box->GetTextWrap(), 1);
}

// What the text format bar asks of the main frame, as the bar sends it: the
// notification with a value after its header; the answer and the value.
std::pair<LRESULT, DWORD> AskFrame(CMainFrame* frame, UINT bar, int code, DWORD value = 0)
{
    FormatBarValueNotify record;
    record.hdr = { nullptr, bar, code };
    record.value = value;
    const LRESULT answer = frame->SendMessage(WM_NOTIFY, bar, LPARAM(&record));
    return { answer, record.value };
}

// The bar's boxes and colour buttons change the edited box through the
// view: its border style, its fill, its selected text's colour; and what the
// bar asks is answered from the box.
TEST_F(ViewTextBoxes, FormatBarChangesTheEditedBox)
{
    PlaceBoxes({ QRect(200, 150, 300, 160) });
    CDrawItemEntity* box = Boxes()[0];
    CTextBoxItem* item = box->GetTextBoxItem();
    Open(box);
    CTxtBxCtl* editor = view->GetTextBoxEditor();
    ASSERT_TRUE(editor);
    CTextFormatBar* bar = frame->GetTextFormatBar();
    ASSERT_TRUE(bar);
    const QImage solid = Shown();

    // The border box: its style reaches the box, which draws it.
    bar->GetBorderStyleBox().SelectStyle(CTextBoxItem::kBorderDotted);
    bar->ApplyBorderStyle();
    QApplication::processEvents();
    EXPECT_EQ(item->GetBorderStyle(), CTextBoxItem::kBorderDotted);
    EXPECT_NE(Shown(), solid) << "the box is drawn with its new border";
    EXPECT_EQ(AskFrame(frame, CTextFormatBar::kBarId, FBN_GET_BORDER_STYLE),
        std::make_pair(LRESULT(1), DWORD(CTextBoxItem::kBorderDotted)));
    item->SetBorderStyle(CTextBoxItem::kBorderNone);
    bar->SyncBorderStyle();
    EXPECT_EQ(bar->GetBorderStyleBox().GetStyle(), CTextBoxItem::kBorderNone);

    // The colours chosen in the bar's popups.
    bar->ApplyColor(CTextFormatBar::kFillColor, RGB(255, 0, 0));
    EXPECT_EQ(item->GetFillColor(), RGB(255, 0, 0));
    EXPECT_EQ(AskFrame(frame, CTextFormatBar::kBarId, FBN_GET_FILL_COLOR),
        std::make_pair(LRESULT(1), DWORD(RGB(255, 0, 0))));
    FocusKey(Qt::Key_A, Qt::ControlModifier);
    bar->ApplyColor(CTextFormatBar::kFontColor, RGB(0, 0, 255));
    EXPECT_EQ(editor->GetSelCharFormat().crTextColor, RGB(0, 0, 255));
    FormatBarCharNotify asked;
    asked.hdr = { nullptr, CTextFormatBar::kBarId, FBN_GET_CHAR_FORMAT };
    EXPECT_EQ(frame->SendMessage(WM_NOTIFY, CTextFormatBar::kBarId, LPARAM(&asked)), 1);
    EXPECT_EQ(asked.cf.crTextColor, RGB(0, 0, 255));
}

// Without an editor the character formats have no answer; the selected box
// is still the target of its border and fill, from either bar.
TEST_F(ViewTextBoxes, BarsReachTheSelectedBoxWithoutAnEditor)
{
    PlaceBoxes({ QRect(200, 150, 300, 160) });
    CDrawItemEntity* box = Boxes()[0];
    CTextBoxItem* item = box->GetTextBoxItem();
    constexpr UINT kPropertyBar = 10947;
    EXPECT_EQ(AskFrame(frame, CTextFormatBar::kBarId, FBN_SET_FILL_COLOR, RGB(0, 255, 0)).first, 0)
        << "nothing selected, nothing edited";
    EXPECT_NE(item->GetFillColor(), RGB(0, 255, 0));
    FormatBarCharNotify asked;
    asked.hdr = { nullptr, CTextFormatBar::kBarId, FBN_GET_CHAR_FORMAT };
    EXPECT_EQ(frame->SendMessage(WM_NOTIFY, CTextFormatBar::kBarId, LPARAM(&asked)), 0);
    box->Select(1);
    QApplication::processEvents();
    EXPECT_EQ(AskFrame(frame, CTextFormatBar::kBarId, FBN_SET_FILL_COLOR, RGB(0, 255, 0)).first, 1);
    EXPECT_EQ(item->GetFillColor(), RGB(0, 255, 0));
    EXPECT_EQ(
        AskFrame(frame, CTextFormatBar::kBarId, FBN_SET_BORDER_STYLE, CTextBoxItem::kBorderNone)
            .first,
        1);
    EXPECT_EQ(item->GetBorderStyle(), CTextBoxItem::kBorderNone);
    // The property bar's notices reach the view only once the main frame
    // passes them on; the view answers them as the format bar's.
    FormatBarValueNotify record;
    record.hdr = { nullptr, kPropertyBar, FBN_GET_FILL_COLOR };
    EXPECT_EQ(view->SendMessage(WM_NOTIFY, kPropertyBar, LPARAM(&record)), 1);
    EXPECT_EQ(record.value, DWORD(RGB(0, 255, 0)));
    record.hdr = { nullptr, 12345, FBN_GET_FILL_COLOR };
    EXPECT_EQ(view->SendMessage(WM_NOTIFY, 12345, LPARAM(&record)), 0) << "another control";
}

// Increase size (Ctrl+] in the editor) steps the bar's size box, which
// applies the size to the selection.
TEST_F(ViewTextBoxes, IncreaseSizeStepsTheBarsSizeBox)
{
    PlaceBoxes({ QRect(200, 150, 300, 160) });
    Open(Boxes()[0]);
    CTxtBxCtl* editor = view->GetTextBoxEditor();
    ASSERT_TRUE(editor);
    CTextFormatBar* bar = frame->GetTextFormatBar();
    ASSERT_TRUE(bar);
    FocusKey(Qt::Key_A, Qt::ControlModifier);
    const LONG before = editor->GetSelCharFormat().yHeight;
    FocusKey(Qt::Key_BracketRight, Qt::ControlModifier);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const LONG after = editor->GetSelCharFormat().yHeight;
    EXPECT_GT(after, before);
    EXPECT_EQ(bar->GetFontSizeBox().GetText(), CFontSizeCombo::FormatTwips(after));
    Command(10794);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(editor->GetSelCharFormat().yHeight, before);
}

// Font Color (1091) opens the bar's colour popup.
TEST_F(ViewTextBoxes, FontColorOpensTheBarsPopup)
{
    PlaceBoxes({ QRect(200, 150, 300, 160) });
    Open(Boxes()[0]);
    ASSERT_TRUE(view->GetTextBoxEditor());
    auto shown = [] {
        std::vector<QWidget*> list;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                list.push_back(top);
        return list;
    };
    const std::vector<QWidget*> before = shown();
    Command(1091);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const std::vector<QWidget*> after = shown();
    ASSERT_EQ(after.size(), before.size() + 1) << "the popup is open";
    for (QWidget* top : after)
        if (std::find(before.begin(), before.end(), top) == before.end())
            top->close();
    QApplication::processEvents();
}

// Date/Time types the line chosen in the date and time dialog.
TEST_F(ViewTextBoxes, DateTimeTypesTheChosenLine)
{
    PlaceBoxes({ QRect(200, 150, 300, 160) });
    Open(Boxes()[0]);
    CTxtBxCtl* editor = view->GetTextBoxEditor();
    ASSERT_TRUE(editor);
    FocusKey(Qt::Key_A, Qt::ControlModifier);
    std::string chosen;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->isModal())
                modal = top;
        if (!modal)
            return;
        timer.stop();
        if (auto* list = modal->findChild<QListWidget*>())
            if (list->currentItem())
                chosen = list->currentItem()->text().toStdString();
        for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
            if (button->text() == "OK") {
                test_support::UserPressButton(button);
                return;
            }
        ADD_FAILURE() << "no OK button";
    });
    timer.start();
    Command(9);
    QApplication::processEvents();
    ASSERT_FALSE(chosen.empty());
    CTFrame* text = editor->GetFrame();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Paragraph(0)->Text().substr(0, chosen.size()), chosen)
        << "the line replaced the selected text";
    EXPECT_EQ(text->Paragraph(0)->Text().find("text"), std::string::npos);
}

// Fit to shape from the menu: with the box selected, the click on a closed
// shape fits the box to it, and the box then draws its text inside it.
TEST_F(ViewTextBoxes, FitToShapeTakesTheShapeClickedAfterTheCommand)
{
    PlaceBoxes({ QRect(100, 100, 120, 60) });
    CDrawItemEntity* box = Boxes()[0];
    CTextBoxItem* item = box->GetTextBoxItem();
    const QRect square(400, 200, 200, 160);
    std::vector<CPoint3D> corners;
    for (const QPoint p : { square.topLeft(), square.topRight(), square.bottomRight(),
             square.bottomLeft(), square.topLeft() })
        corners.push_back(WorldAt(p));
    ASSERT_TRUE(doc->AddEntity(kLineType, corners.data(), 5, ""));
    box->Select(1);
    QApplication::processEvents();
    Command(11206);
    QApplication::processEvents();
    Click(QPoint(square.left(), square.center().y()));
    QApplication::processEvents();
    ASSERT_NE(item->GetShapeEntity(), nullptr);
    const QPoint left = WidgetAt(box->FramePoint(0));
    const QPoint right = WidgetAt(box->FramePoint(2));
    EXPECT_NEAR(right.x() - left.x(), square.width(), 3);
    EXPECT_NEAR(right.y() - left.y(), square.height(), 3);
}

} // namespace
