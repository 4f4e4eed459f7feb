// Text boxes in the view's window: the format commands live only with an
// editor and show the edited selection's state, the view hands its focus to
// its editor, opening a second box ends the first, and the wrap switch
// follows 10547.
#include "entities/group.h"
#include "items/draw_item_entity.h"
#include "items/text_box_item.h"
#include "platform/cmd_target.h"
#include "text/editing/txtbxctl.h"
#include "text/rich/frame.h"

#include "../support/drawing_window.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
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
        const std::string path = (dir.path() + "/boxes.tsy").toStdString();
        ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
        doc->SetModifiedFlag(FALSE);
        doc->OnFileClose();
        for (int i = 0; i < 50 && app->GetCurrentDocument(); ++i)
            QApplication::processEvents();
        ASSERT_TRUE(app->OpenDocumentFile(path.c_str()));
        QApplication::processEvents();
        doc = app->GetCurrentDocument();
        ASSERT_TRUE(doc);
        view = dynamic_cast<CKrdView*>(doc->GetViews()[0]);
        ASSERT_TRUE(view);
        widget = view->GetWidget();
        widget->activateWindow();
        widget->setFocus();
        QApplication::processEvents();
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
        const int apart = QApplication::doubleClickInterval() + 100;
        for (int i = 0; i < 2 && !(doc->GetEntityFlags(box->GetID()) & 1); ++i) {
            QTest::mouseMove(widget, EdgeOf(box));
            QTest::mousePress(widget, Qt::LeftButton, {}, EdgeOf(box), apart);
            QTest::mouseRelease(widget, Qt::LeftButton, {}, EdgeOf(box));
            QApplication::processEvents();
        }
        QTest::mouseDClick(widget, Qt::LeftButton, {}, EdgeOf(box));
        QApplication::processEvents();
    }
    // A key as the focused window gets it.
    void FocusKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QApplication::processEvents();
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

} // namespace
