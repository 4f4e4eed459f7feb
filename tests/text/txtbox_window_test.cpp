// A text box in the real drawing window, edited as a person edits it: a
// saved box is opened with a double click, typed into, made bold through the
// main frame's command gate and closed with Esc; the window shows the text,
// the drawing keeps it, and the format commands live only with an editor.
#include "entities/group.h"
#include "items/draw_item_entity.h"
#include "items/text_box_item.h"
#include "platform/cmd_target.h"
#include "platform/dc.h"
#include "platform/printer_selection.h"
#include "text/editing/txtbxctl.h"
#include "text/rich/frame.h"
#include "text/rich/tree.h"

#include "../support/drawing_window.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr WORD kBold = 10780;
constexpr WORD kNewWindow = 57648;
constexpr WORD kTileHorizontally = 57651;
constexpr WORD kTextBox = 10760;
constexpr WORD kRedraw = 10040;
constexpr WORD kUndo = 57643;
constexpr WORD kRedo = 57644;
constexpr WORD kZoomIn = 10054;
constexpr WORD kRegenerateAllViews = 10350;
constexpr QPoint kBoxTopLeft(200, 150);
constexpr QPoint kBoxBottomRight(520, 330);

class TextBoxWindow : public test_support::DrawingWindowTest {
protected:
    // A box over the widget rectangle, in the drawing, not being edited.
    CDrawItemEntity* PlaceBox(COLORREF fill = RGB(255, 255, 255))
    {
        const CPoint3D a = WorldAt(kBoxTopLeft);
        const CPoint3D c = WorldAt(kBoxBottomRight);
        const CPoint3D corners[4]
            = { { a.x, a.y, 0 }, { c.x, a.y, 0 }, { c.x, c.y, 0 }, { a.x, c.y, 0 } };
        auto* item = new CTextBoxItem(doc);
        EXPECT_EQ(item->CreateContents(), 1);
        item->SetFillColor(fill);
        auto* entity = new CDrawItemEntity(doc, doc->GetRootGroup(), item, corners, 4);
        entity->RecalcExtents(1, 0);
        return entity;
    }
    CDrawItemEntity* Box() const
    {
        for (int id = 1; id < doc->GetNextEntityID(); ++id)
            if (auto* entity = dynamic_cast<CDrawItemEntity*>(doc->GetEntity(id)))
                return entity;
        return nullptr;
    }
    // The click that selects the box (a first click that only takes the
    // focus back to the window selects nothing: the person clicks again),
    // then the double click.
    void DoubleClick(QPoint at)
    {
        for (int i = 0; i < 2 && !(doc->GetEntityFlags(Box()->GetID()) & 1); ++i) {
            test_support::UserClick(widget, at);
            QApplication::processEvents();
        }
        test_support::UserDoubleClick(widget, at);
        QApplication::processEvents();
    }
    // A double click just inside the box's top edge, where it is picked.
    void OpenBox()
    {
        CDrawItemEntity* box = Box();
        ASSERT_TRUE(box);
        const QPoint left = WidgetAt(box->FramePoint(0));
        const QPoint right = WidgetAt(box->FramePoint(1));
        DoubleClick(QPoint((left.x() + right.x()) / 2, left.y() + 2));
    }
    // Keys to whatever has the keyboard focus in the main window.
    void Type(const char* text)
    {
        test_support::UserType(widget, text);
        QApplication::processEvents();
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        test_support::UserKey(widget, key, modifiers);
        QApplication::processEvents();
    }
    bool Enabled(WORD id)
    {
        CTestCmdUI ui(id);
        frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui.m_bEnabled != FALSE;
    }
    // Dark pixels inside the box (its border left out) in a picture of
    // the view's client area.
    static int InkInBox(const QImage& picture)
    {
        int ink = 0;
        for (int y = kBoxTopLeft.y() + 4; y < kBoxBottomRight.y() - 4; ++y)
            for (int x = kBoxTopLeft.x() + 4; x < kBoxBottomRight.x() - 4; ++x)
                ink += qGray(picture.pixel(x, y)) < 128 ? 1 : 0;
        return ink;
    }
    // The box's inside in the view's client picture, two pixels off its
    // border.
    QRect InsideOf(CDrawItemEntity* box) const
    {
        const CPoint a = ClientAt(WidgetAt(box->FramePoint(0)));
        const CPoint c = ClientAt(WidgetAt(box->FramePoint(2)));
        return QRect(QPoint(a.x + 2, a.y + 2), QPoint(c.x - 2, c.y - 2));
    }
    static int InkIn(const QImage& picture, QRect area)
    {
        int ink = 0;
        area &= picture.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ink += qGray(picture.pixel(x, y)) < 128 ? 1 : 0;
        return ink;
    }
    // What the window shows of the view's client area with the editor
    // over the box.
    QImage EditorPicture(CTxtBxCtl*) { return Shown(); }
};

TEST_F(TextBoxWindow, ASavedBoxIsEditedAsAPersonEditsIt)
{
    PlaceBox();
    SaveAndReopen("box.tsy");
    CDrawItemEntity* box = Box();
    ASSERT_TRUE(box);
    CTextBoxItem* item = box->GetTextBoxItem();
    ASSERT_TRUE(item);
    HACCEL accelerators = frame->m_hAccelTable;
    ASSERT_TRUE(accelerators);
    EXPECT_FALSE(Enabled(kBold));
    const int plainInk = InkInBox(Shown());

    OpenBox();
    CTxtBxCtl* editor = view->GetTextBoxEditor();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->IsWindowVisible());
    EXPECT_EQ(item->GetEditState(), 2);
    EXPECT_EQ(QApplication::focusWidget(), editor->GetWidget());
    EXPECT_EQ(frame->m_hAccelTable, nullptr);
    EXPECT_TRUE(Enabled(kBold));
    // The editor lies over the box.
    CRect over;
    editor->GetWindowRect(&over);
    view->ScreenToClient(&over);
    const CPoint topLeft = ClientAt(kBoxTopLeft);
    EXPECT_NEAR(over.left, topLeft.x, 1);
    EXPECT_NEAR(over.top, topLeft.y, 1);

    Type("Hello");
    Press(Qt::Key_Return);
    Type("World");
    CTFrame* text = item->GetFrame();
    ASSERT_EQ(text->ParagraphCount(), 2);
    EXPECT_EQ(text->Paragraph(0)->Text().substr(0, 5), "Hello");
    EXPECT_EQ(text->Paragraph(1)->Text().substr(0, 5), "World");
    const int typedInk = InkInBox(EditorPicture(editor));
    EXPECT_GT(typedInk, 40);

    Press(Qt::Key_A, Qt::ControlModifier);
    Command(kBold);
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < text->Paragraph(i)->LeafCount(); ++j) {
            if (text->Paragraph(i)->Leaf(j)->m_nLength > 0) {
                EXPECT_TRUE(text->Paragraph(i)->Leaf(j)->Format().dwEffects & CFE_BOLD);
            }
        }
    }
    // An arrow key drops the selection.
    Press(Qt::Key_Right);
    EXPECT_FALSE(text->HasSelection());
    const QImage boldInEditor = EditorPicture(editor);
    EXPECT_GT(InkInBox(boldInEditor), typedInk * 11 / 10);

    Press(Qt::Key_Escape);
    EXPECT_FALSE(editor->IsWindowVisible());
    EXPECT_EQ(view->GetTextBoxEditor(), nullptr);
    EXPECT_EQ(item->GetEditState(), 0);
    EXPECT_EQ(frame->m_hAccelTable, accelerators);
    EXPECT_FALSE(Enabled(kBold));
    // The view draws the box with its new text: the picture the editor showed.
    QApplication::processEvents();
    const QImage shown = Shown();
    EXPECT_GT(InkInBox(shown), plainInk + 40);
    int differ = 0, inked = 0;
    for (int y = kBoxTopLeft.y() + 4; y < kBoxBottomRight.y() - 4; ++y)
        for (int x = kBoxTopLeft.x() + 4; x < kBoxBottomRight.x() - 4; ++x) {
            const bool a = qGray(shown.pixel(x, y)) < 128;
            const bool b = qGray(boldInEditor.pixel(x, y)) < 128;
            inked += a || b;
            differ += a != b;
        }
    // The editor's picture also holds its caret.
    EXPECT_LT(differ, inked / 10 + 12) << differ << " of " << inked;

    // The drawing keeps the bold runs.
    SaveAndReopen("edited.tsy");
    CDrawItemEntity* again = Box();
    ASSERT_TRUE(again);
    CTFrame* read = again->GetTextBoxItem()->GetFrame();
    ASSERT_EQ(read->ParagraphCount(), 2);
    EXPECT_EQ(read->Paragraph(1)->Text().substr(0, 5), "World");
    EXPECT_TRUE(read->Paragraph(0)->Leaf(0)->Format().dwEffects & CFE_BOLD);
    EXPECT_TRUE(read->Paragraph(1)->Leaf(0)->Format().dwEffects & CFE_BOLD);
}

TEST_F(TextBoxWindow, AClickOutsideEndsTheEditing)
{
    PlaceBox();
    SaveAndReopen("box.tsy");
    OpenBox();
    CTxtBxCtl* editor = view->GetTextBoxEditor();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->IsWindowVisible());
    // Editing runs as the text box editing command.
    EXPECT_EQ(doc->GetCurrentCommand(), 15448);
    // Left of the box and inside the view, which the format bar shown for
    // the editing has made shorter.
    Click(QPoint(100, 450));
    QApplication::processEvents();
    EXPECT_FALSE(editor->IsWindowVisible());
    EXPECT_EQ(view->GetTextBoxEditor(), nullptr);
    EXPECT_EQ(doc->GetCurrentCommand(), 10000);
}

// The editor lays text out for the printer: it makes the printer's context
// when it is made, makes it again when the printer changes, and hears no
// more once it is closed.
TEST_F(TextBoxWindow, TheEditorFollowsThePrinterUntilItCloses)
{
    PlaceBox();
    SaveAndReopen("box.tsy");
    OpenBox();
    // A double click the window took for the end of the last test's click
    // is given again, as a person would.
    if (!view->GetTextBoxEditor())
        OpenBox();
    CTxtBxCtl* editor = view->GetTextBoxEditor();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->GetPrinterDC()) << "made with the window";
    app->RefreshPrinterSelection(TRUE);
    ASSERT_TRUE(app->LockDevMode());
    app->LockDevMode()->orientation = DMORIENT_PORTRAIT;
    app->LockDevMode()->paperWidth = 2100; // A4
    app->LockDevMode()->paperLength = 2970;
    app->NotifyPrinterChanged(FALSE);
    ASSERT_TRUE(editor->GetPrinterDC());
    const int dpi = editor->GetPrinterDC()->GetDeviceCaps(LOGPIXELSX);
    const auto paperWidth = [&] { return editor->GetPrinterDC()->GetDeviceCaps(PHYSICALWIDTH); };
    EXPECT_NEAR(paperWidth(), 210 / 25.4 * dpi, 2);

    app->LockDevMode()->paperWidth = 2159; // Letter
    app->LockDevMode()->paperLength = 2794;
    app->NotifyPrinterChanged(FALSE);
    ASSERT_TRUE(editor->GetPrinterDC());
    EXPECT_NEAR(paperWidth(), 8.5 * dpi, 2);

    editor->Close();
    app->LockDevMode()->paperWidth = 2970; // A3
    app->LockDevMode()->paperLength = 4200;
    app->NotifyPrinterChanged(FALSE);
    EXPECT_NEAR(paperWidth(), 8.5 * dpi, 2) << "a closed editor hears nothing";
}

// At 50 % the editor's picture still covers the whole editor: it is made at
// the client size, not the client size times the zoom.
TEST_F(TextBoxWindow, TheEditorPaintsAllOfItselfBelowFullSize)
{
    PlaceBox(RGB(255, 255, 0));
    SaveAndReopen("yellow.tsy");
    view->SetZoomFactor(0.5);
    view->UpdateViewTransform();
    Shown();
    ASSERT_LT(view->GetZoomFactor(), 0.9);
    CDrawItemEntity* box = Box();
    ASSERT_TRUE(box);
    OpenBox();
    CTxtBxCtl* editor = view->GetTextBoxEditor();
    ASSERT_TRUE(editor);
    // What the screen shows of the editor.
    const QImage own = test_support::ShownPicture(editor->GetWidget());
    ASSERT_GT(own.width(), 50);
    ASSERT_GT(own.height(), 50);
    const QRgb yellow = qRgb(255, 255, 0);
    EXPECT_EQ(own.pixel(own.width() - 5, own.height() - 5) | 0xFF000000, yellow);
    EXPECT_EQ(own.pixel(own.width() * 3 / 4, own.height() * 3 / 4) | 0xFF000000, yellow);
    EXPECT_EQ(own.pixel(5, 5) | 0xFF000000, yellow);
}

TEST_F(TextBoxWindow, ClosingOneOfTwoViewsKeepsTheEditor)
{
    PlaceBox();
    SaveAndReopen("box.tsy");
    OpenBox();
    CTxtBxCtl* editor = view->GetTextBoxEditor();
    ASSERT_TRUE(editor);
    Type("kept");
    Command(kNewWindow);
    QApplication::processEvents();
    ASSERT_EQ(doc->GetViews().size(), 2u);
    auto* second = dynamic_cast<CKrdView*>(doc->GetViews()[1]);
    ASSERT_TRUE(second);
    CTextBoxItem* item = Box()->GetTextBoxItem();

    view->GetParentFrame()->SendMessage(WM_CLOSE, 0, 0);
    QApplication::processEvents();
    ASSERT_EQ(doc->GetViews().size(), 1u);
    ASSERT_TRUE(editor->GetSafeHwnd());
    EXPECT_EQ(editor->GetParent(), static_cast<CWnd*>(second));
    EXPECT_EQ(item->GetEditor(), editor);
    EXPECT_EQ(item->GetFrame()->Paragraph(0)->Text().substr(0, 4), "kept");
    // Editing goes on in the other window: a click at the end of the first
    // line gives the editor the keys again.
    widget = second->GetWidget();
    test_support::UserClick(editor->GetWidget(), QPoint(editor->GetWidget()->width() - 8, 10));
    QApplication::processEvents();
    Type("!");
    EXPECT_EQ(item->GetFrame()->Paragraph(0)->Text().substr(0, 5), "kept!");
}

// A box made with the Text Box command, typed into and left with Esc shows
// its text at once and after View > Redraw.
TEST_F(TextBoxWindow, ANewBoxLeftWithEscShowsItsText)
{
    Command(kTextBox);
    QApplication::processEvents();
    Drag(kBoxTopLeft, kBoxBottomRight);
    test_support::LetTheLoopRun();
    CDrawItemEntity* box = Box();
    ASSERT_TRUE(box);
    CTextBoxItem* item = box->GetTextBoxItem();
    ASSERT_TRUE(item && item->GetEditor());
    ASSERT_TRUE(item->GetEditor()->IsWindowVisible());
    const QRect inside = InsideOf(box);
    const int empty = InkIn(Shown(), inside);
    Type("abc def");
    ASSERT_EQ(item->GetFrame()->Paragraph(0)->Text().substr(0, 7), "abc def");
    Press(Qt::Key_Escape);
    ASSERT_FALSE(item->GetEditor()->IsWindowVisible());
    const int shown = InkIn(Shown(), inside);
    EXPECT_GT(shown, empty + 15) << "the text is drawn";
    Command(kRedraw);
    EXPECT_EQ(InkIn(Shown(), inside), shown);
}

// While the box is edited in one window of the drawing, the other window
// draws it with its text, also as it is typed.
TEST_F(TextBoxWindow, AnotherWindowShowsTheTextWhileTheBoxIsEdited)
{
    CDrawItemEntity* placed = PlaceBox();
    placed->GetTextBoxItem()->GetFrame()->InsertText("Hello World");
    SaveAndReopen("box.tsy");
    CKrdView* first = view;
    Command(kNewWindow);
    QApplication::processEvents();
    Command(kTileHorizontally);
    test_support::LetTheLoopRun();
    ASSERT_EQ(doc->GetViews().size(), 2u);
    auto* second = dynamic_cast<CKrdView*>(doc->GetViews()[1]);
    ASSERT_TRUE(second);
    CDrawItemEntity* box = Box();
    const QRect firstInside = InsideOf(box);
    const int before = InkIn(Shown(), firstInside);
    ASSERT_GT(before, 15);

    // Opened in the second window.
    view = second;
    widget = second->GetWidget();
    OpenBox();
    CTxtBxCtl* editor = second->GetTextBoxEditor();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->IsWindowVisible());
    view = first;
    widget = first->GetWidget();
    Command(kRegenerateAllViews);
    const QRect inside = InsideOf(box);
    EXPECT_GT(InkIn(Shown(), inside), 15) << "the first window draws the text";
    const int ink = InkIn(Shown(), inside);

    test_support::UserType(editor->GetWidget(), " and more words");
    QApplication::processEvents();
    EXPECT_GT(InkIn(Shown(), inside), ink + 15) << "and what is typed";
    test_support::UserKey(editor->GetWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    // The pointer is left where the other tests leave it.
    Move(QPoint(2, 2));
    QApplication::processEvents();
}

// Ending the editing of a box is one undo step: Undo takes the typing
// back, the next Undo the box the Text Box command made; Redo brings both
// back.
TEST_F(TextBoxWindow, UndoTakesBackTheTypingThenTheNewBox)
{
    Command(kTextBox);
    QApplication::processEvents();
    Drag(kBoxTopLeft, kBoxBottomRight);
    test_support::LetTheLoopRun();
    ASSERT_TRUE(Box());
    const QRect inside = InsideOf(Box());
    Type("abc def");
    Press(Qt::Key_Escape);
    const int typed = InkIn(Shown(), inside);
    ASSERT_GT(typed, 15);

    Command(kUndo);
    test_support::LetTheLoopRun();
    ASSERT_EQ(Entities().size(), 1u) << "the box stays";
    CDrawItemEntity* box = Box();
    ASSERT_TRUE(box);
    EXPECT_EQ(
        box->GetTextBoxItem()->GetFrame()->Paragraph(0)->Text().find("abc"), std::string::npos);
    EXPECT_LT(InkIn(Shown(), inside), 5);
    Command(kUndo);
    test_support::LetTheLoopRun();
    EXPECT_TRUE(Entities().empty()) << "then the box goes";

    Command(kRedo);
    Command(kRedo);
    test_support::LetTheLoopRun();
    ASSERT_EQ(Entities().size(), 1u);
    auto* again = dynamic_cast<CDrawItemEntity*>(Entities()[0]);
    ASSERT_TRUE(again && again->GetTextBoxItem());
    EXPECT_EQ(again->GetTextBoxItem()->GetFrame()->Paragraph(0)->Text().substr(0, 7), "abc def");
    EXPECT_EQ(InkIn(Shown(), inside), typed);
}

// A format change is an edit like typing: Bold on the whole text, Esc, and
// Undo gives the plain text back.
TEST_F(TextBoxWindow, UndoTakesBackAFormatChange)
{
    CDrawItemEntity* placed = PlaceBox();
    placed->GetTextBoxItem()->GetFrame()->InsertText("Hello");
    SaveAndReopen("box.tsy");
    OpenBox();
    ASSERT_TRUE(view->GetTextBoxEditor());
    Press(Qt::Key_A, Qt::ControlModifier);
    Command(kBold);
    ASSERT_TRUE(
        Box()->GetTextBoxItem()->GetFrame()->Paragraph(0)->Leaf(0)->Format().dwEffects & CFE_BOLD);
    Press(Qt::Key_Escape);
    ASSERT_TRUE(Enabled(kUndo));
    Command(kUndo);
    test_support::LetTheLoopRun();
    ASSERT_EQ(Entities().size(), 1u);
    CTFrame* text = Box()->GetTextBoxItem()->GetFrame();
    EXPECT_EQ(text->Paragraph(0)->Text().substr(0, 5), "Hello");
    EXPECT_FALSE(text->Paragraph(0)->Leaf(0)->Format().dwEffects & CFE_BOLD);
}

// Undo while a saved box is edited (Ctrl+Z in the editor) ends the editing
// and takes back what was typed; the box and its old text stay, and no
// editor is left over it.
TEST_F(TextBoxWindow, UndoWhileEditingTakesBackTheTyping)
{
    CDrawItemEntity* placed = PlaceBox();
    placed->GetTextBoxItem()->GetFrame()->InsertText("Hello");
    SaveAndReopen("box.tsy");
    OpenBox();
    CTxtBxCtl* editor = view->GetTextBoxEditor();
    ASSERT_TRUE(editor);
    Type("abc");
    ASSERT_EQ(Box()->GetTextBoxItem()->GetFrame()->Paragraph(0)->Text().find("abc"), 0u);
    EXPECT_TRUE(Enabled(kUndo));
    Press(Qt::Key_Z, Qt::ControlModifier);
    test_support::LetTheLoopRun();
    EXPECT_FALSE(editor->IsWindowVisible());
    EXPECT_EQ(view->GetTextBoxEditor(), nullptr);
    ASSERT_EQ(Entities().size(), 1u);
    CDrawItemEntity* box = Box();
    ASSERT_TRUE(box && !box->IsErased());
    EXPECT_EQ(box->GetTextBoxItem()->GetFrame()->Paragraph(0)->Text().substr(0, 6), "Hello ");

    Command(kRedo);
    test_support::LetTheLoopRun();
    ASSERT_EQ(Entities().size(), 1u);
    auto* redone = dynamic_cast<CDrawItemEntity*>(Entities()[0]);
    ASSERT_TRUE(redone);
    EXPECT_EQ(redone->GetTextBoxItem()->GetFrame()->Paragraph(0)->Text().substr(0, 8), "abcHello");
}

// Zooming while a box is edited: the editor lies over the box at its new
// size and shows the text at the new zoom.
TEST_F(TextBoxWindow, TheEditorFollowsTheBoxWhenTheViewZooms)
{
    CDrawItemEntity* placed = PlaceBox();
    placed->GetTextBoxItem()->GetFrame()->InsertText("Hello World");
    SaveAndReopen("box.tsy");
    OpenBox();
    CTxtBxCtl* editor = view->GetTextBoxEditor();
    ASSERT_TRUE(editor);
    const double before = view->GetZoomFactor();
    QImage own = test_support::ShownPicture(editor->GetWidget());
    const int inkBefore = InkIn(own, own.rect().adjusted(2, 2, -2, -2));
    Command(kZoomIn);
    test_support::LetTheLoopRun();
    ASSERT_GT(view->GetZoomFactor(), before * 1.1);
    ASSERT_TRUE(editor->IsWindowVisible());
    CDrawItemEntity* box = Box();
    const CPoint topLeft = ClientAt(WidgetAt(box->FramePoint(0)));
    const CPoint bottomRight = ClientAt(WidgetAt(box->FramePoint(2)));
    CRect over;
    editor->GetWindowRect(&over);
    view->ScreenToClient(&over);
    EXPECT_NEAR(over.left, topLeft.x, 1);
    EXPECT_NEAR(over.top, topLeft.y, 1);
    EXPECT_NEAR(over.right, bottomRight.x, 1);
    EXPECT_NEAR(over.bottom, bottomRight.y, 1);
    own = test_support::ShownPicture(editor->GetWidget());
    EXPECT_GT(InkIn(own, own.rect().adjusted(2, 2, -2, -2)), inkBefore * 5 / 4)
        << "the text at the new zoom";
}

// The text of a box keeps off its border: an inner margin on every side,
// in the view and in the editor alike.
TEST_F(TextBoxWindow, TheTextKeepsAMarginInsideTheBorder)
{
    CDrawItemEntity* placed = PlaceBox();
    placed->GetTextBoxItem()->GetFrame()->InsertText("Hello World");
    SaveAndReopen("box.tsy");
    CDrawItemEntity* box = Box();
    const CPoint a = ClientAt(WidgetAt(box->FramePoint(0)));
    const CPoint c = ClientAt(WidgetAt(box->FramePoint(2)));
    // The first inked column and row inside the border's lines lie the
    // margin (4 pixels at 100 %) inside the frame.
    const int margin = int(std::lround(CTextBoxItem::kTextMargin * view->GetZoomFactor()));
    ASSERT_GE(margin, 3);
    auto bandIsClear = [&](const QImage& picture, const char* where) {
        const QRect inside(QPoint(a.x + 2, a.y + 2), QPoint(c.x - 2, c.y - 2));
        int left = c.x, top = c.y;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (qGray(picture.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                }
        EXPECT_GE(left - a.x, margin) << where;
        EXPECT_GE(top - a.y, margin) << where;
        EXPECT_GT(InkIn(picture, inside), 15) << where;
    };
    bandIsClear(Shown(), "in the view");
    OpenBox();
    ASSERT_TRUE(view->GetTextBoxEditor());
    bandIsClear(Shown(), "in the editor");
}

// Another program reads a copy made in the editor from the X clipboard:
// the test runs itself again on the xcb platform under its own Xvfb.
std::string RunToEnd(QProcess& process)
{
    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning && clock.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        process.waitForFinished(10);
    }
    return process.readAllStandardOutput().toStdString();
}

TEST_F(TextBoxWindow, ACopyInTheEditorReachesOtherProgramsWithCrLf)
{
    if (QGuiApplication::platformName() == "xcb") {
        PlaceBox();
        SaveAndReopen("copied.tsy");
        // Without a window manager the application is never active, so the
        // box is opened the way a double click opens it.
        Box()->EditTextBox(view);
        CTxtBxCtl* editor = view->GetTextBoxEditor();
        ASSERT_TRUE(editor);
        QWidget* keys = editor->GetWidget();
        test_support::UserType(keys, "Hello");
        test_support::UserKey(keys, Qt::Key_Return);
        test_support::UserType(keys, "World");
        test_support::UserKey(keys, Qt::Key_A, Qt::ControlModifier);
        test_support::UserKey(keys, Qt::Key_C, Qt::ControlModifier);
        QApplication::processEvents();
        QProcess text;
        text.start("xclip", { "-selection", "clipboard", "-o", "-t", "text/plain" });
        const std::string copied = RunToEnd(text);
        EXPECT_EQ(copied.substr(0, 12), "Hello\r\nWorld") << copied;
        EXPECT_NE(copied.find("\r\n"), std::string::npos);
        return;
    }
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    const QString xclip = QStandardPaths::findExecutable("xclip");
    if (xvfb.isEmpty() || xclip.isEmpty())
        GTEST_SKIP() << "Xvfb or xclip is not installed (tools/install-deps)";
    const QString display = QString(":%1").arg(700 + QCoreApplication::applicationPid() % 500);
    QProcess server;
    server.start(xvfb, { display, "-nolisten", "tcp", "-screen", "0", "1280x1024x24" });
    ASSERT_TRUE(server.waitForStarted());
    const QString socket = "/tmp/.X11-unix/X" + display.mid(1);
    for (int i = 0; i < 100 && !QFile::exists(socket); ++i)
        QThread::msleep(50);
    QProcess inner;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", display);
    inner.setProcessEnvironment(env);
    inner.setProcessChannelMode(QProcess::MergedChannels);
    inner.start(QCoreApplication::applicationFilePath(),
        { "--gtest_filter=TextBoxWindow.ACopyInTheEditorReachesOtherProgramsWithCrLf" });
    const bool finished = inner.waitForFinished(60000);
    const std::string output = inner.readAll().toStdString();
    server.terminate();
    server.waitForFinished(5000);
    ASSERT_TRUE(finished) << output;
    EXPECT_EQ(inner.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

} // namespace
