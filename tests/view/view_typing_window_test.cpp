// Text typed straight onto the drawing in the real window, as a person types
// it: Text Art from its menu item, a click, keys, Enter for the next line, a
// click elsewhere to finish; Esc gives the keys back; a Text Art object
// opened in place (10105) is rebuilt with its new text.
#include "commands/dispatch/command_ribbon.h"
#include "entities/group.h"
#include "entities/text_entity.h"
#include "platform/dialog_controls.h"
#include "text/editing/text_input.h"
#include "ui/dialogs/ribbons/text_ribbons.h"

#include "../support/drawing_window.h"
#include "../support/expected_picture.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr WORD kTextArt = 10110;
constexpr WORD kEditInPlace = 10105;
constexpr WORD kIdle = 10000;
constexpr BYTE kTextArtType = 43;
constexpr QPoint kStart(200, 300);
constexpr QPoint kElsewhere(700, 600);

class ViewTyping : public test_support::DrawingWindowTest {
protected:
    void Type(const char* text)
    {
        TypeText(text);
        QApplication::processEvents();
    }
    void Press(Qt::Key key)
    {
        Key(key);
        QApplication::processEvents();
    }
    std::vector<CTextEntity*> TextArts() const
    {
        std::vector<CTextEntity*> list;
        for (CEntity* entity : Entities())
            if (entity->GetTypeCode() == kTextArtType)
                if (auto* art = dynamic_cast<CTextEntity*>(entity))
                    list.push_back(art);
        return list;
    }
    // The text without its font suffix.
    static std::string TextOf(CTextEntity* art)
    {
        std::string text = art->GetText().GetString();
        return text.substr(0, text.find('\x14'));
    }
    // The start of the object's base line.
    CPoint3D BaseOf(CTextEntity* art) const
    {
        CPoint3D first;
        if (CEntity* line = GetTextArtMember(*doc, *art, 1))
            line->GetPoints(&first, 1, 0);
        return first;
    }
    std::vector<CPoint3D> PointsOf(const CEntity* entity) const
    {
        std::vector<CPoint3D> points(std::size_t(std::max<int>(entity->GetPointCount(), 0)));
        if (!points.empty())
            entity->GetPoints(points.data(), int(points.size()), 0);
        return points;
    }
    // Text Art typed as a person types it, finished by a click elsewhere.
    void TypeTextArt(const char* text)
    {
        Command(kTextArt);
        QApplication::processEvents();
        Click(kStart);
        QApplication::processEvents();
        Type(text);
        Click(kElsewhere);
        QApplication::processEvents();
    }
    // Compares with tests/data/view/<name>.png.
    void ExpectPicture(const QImage& actual, const std::string& name)
    {
        test_support::ExpectPicture(actual, "view/" + name);
    }
};

TEST_F(ViewTyping, TwoLinesBecomeTwoTextArtObjects)
{
    app->SetTextSize(10.0);
    const double spacing = app->GetTextLineSpacing();
    HACCEL keys = frame->m_hAccelTable;
    ASSERT_TRUE(keys);

    Command(kTextArt);
    QApplication::processEvents();
    ASSERT_EQ(doc->GetCurrentCommand(), kTextArt);
    EXPECT_NE(frame->m_hAccelTable, keys) << "plain keys must reach the view";
    Click(kStart);
    QApplication::processEvents();
    CTextInput* input = CTextInput::Find(doc);
    ASSERT_TRUE(input);
    EXPECT_EQ(input->GetState(), CTextInput::kTyping);
    const CPoint3D start = input->GetAnchor();

    Type("AB");
    Press(Qt::Key_Backspace);
    Type("B");
    EXPECT_EQ(input->GetText(), "AB");
    // Seen in the window before any object exists (the blinking caret
    // hidden).
    view->HideCaret();
    ExpectPicture(Shown().copy(QRect(kStart - QPoint(10, 40), QSize(120, 60))), "typing_line");
    view->ShowCaret();
    Press(Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(TextArts().size(), 1u);
    EXPECT_EQ(doc->GetCurrentCommand(), kTextArt) << "the command goes on at the next line";
    EXPECT_EQ(input->GetState(), CTextInput::kTyping);
    Type("C");
    Click(kElsewhere);
    QApplication::processEvents();

    const std::vector<CTextEntity*> arts = TextArts();
    ASSERT_EQ(arts.size(), 2u);
    EXPECT_EQ(TextOf(arts[0]), "AB");
    EXPECT_EQ(TextOf(arts[1]), "C");
    const CPoint3D first = BaseOf(arts[0]);
    const CPoint3D second = BaseOf(arts[1]);
    EXPECT_NEAR(first.x, start.x, 1e-6);
    EXPECT_NEAR(first.y, start.y, 1e-6);
    EXPECT_NEAR(second.x, first.x, 1e-6);
    EXPECT_NEAR(first.y - second.y, (1.0 + spacing) * 10.0, 1e-6);

    EXPECT_EQ(input->GetState(), CTextInput::kIdle);
    EXPECT_NE(doc->GetCurrentCommand(), kTextArt);
    EXPECT_EQ(frame->m_hAccelTable, keys) << "the keys are given back";
    ExpectPicture(Shown().copy(QRect(kStart - QPoint(10, 40), QSize(120, 80))), "typing_done");
}

TEST_F(ViewTyping, EscBeforeTheFirstClickGivesTheKeysBack)
{
    HACCEL keys = frame->m_hAccelTable;
    Command(kTextArt);
    QApplication::processEvents();
    ASSERT_NE(frame->m_hAccelTable, keys);
    Press(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(frame->m_hAccelTable, keys);
    EXPECT_NE(doc->GetCurrentCommand(), kTextArt);
}

TEST_F(ViewTyping, EscWhileTypingMakesNothing)
{
    HACCEL keys = frame->m_hAccelTable;
    const QImage before = Shown();
    Command(kTextArt);
    QApplication::processEvents();
    Click(kStart);
    Type("Gone");
    Press(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(TextArts().empty());
    EXPECT_EQ(frame->m_hAccelTable, keys);
    EXPECT_EQ(CTextInput::Find(doc)->GetState(), CTextInput::kIdle);
    EXPECT_EQ(Shown(), before);
}

// The box of the pixels where two pictures of one size differ.
QRect Changed(const QImage& before, const QImage& after)
{
    QRect box;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) != before.pixel(x, y))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// The ribbon's Vertical Text box ticked while the text is typed: the text
// stands vertically at once, and the object made of it too.
TEST_F(ViewTyping, VerticalTextTickedWhileTypingTakesEffectAtOnce)
{
    app->SetTextSize(10.0);
    const QImage blank = Shown();
    Command(kTextArt);
    QApplication::processEvents();
    Click(kStart);
    Type("HHHHHH");
    const QRect across = Changed(blank, Shown());
    ASSERT_GT(across.width(), 2 * across.height()) << "typed across before the tick";

    auto* ribbon = dynamic_cast<CWnd*>(doc->GetCommandRibbon());
    ASSERT_TRUE(ribbon);
    auto* box = dynamic_cast<CDialogControl*>(ribbon->GetDlgItem(CTextArtRibbon::IDC_VERTICAL));
    ASSERT_TRUE(box && box->GetControlWidget());
    test_support::UserPressButton(box->GetControlWidget());
    QApplication::processEvents();
    const QRect down = Changed(blank, Shown());
    EXPECT_GT(down.height(), 2 * down.width()) << "the tick shows the text vertical at once";

    Click(kElsewhere);
    QApplication::processEvents();
    ASSERT_EQ(TextArts().size(), 1u);
    const QRect made = Changed(blank, Shown());
    EXPECT_GT(made.height(), 2 * made.width()) << "the object is made vertical";
}

// Esc while typing over the drawing: the window shows the drawing as it was,
// and View > Redraw too; the typed text leaves no box of paper behind.
TEST_F(ViewTyping, EscWhileTypingOverTheDrawingLeavesItAsItWas)
{
    app->SetTextSize(10.0);
    Command(10025); // Line, through where the text goes
    QApplication::processEvents();
    Click(kStart + QPoint(-20, -8));
    Click(kStart + QPoint(160, -8));
    Press(Qt::Key_Return);
    ASSERT_EQ(Entities().size(), 1u);
    const QImage before = Shown();

    Command(kTextArt);
    QApplication::processEvents();
    Click(kStart);
    Type("Gone");
    Press(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(TextArts().empty());
    const QRect left = Changed(before, Shown());
    EXPECT_TRUE(left.isEmpty()) << "after Esc, changed " << left.width() << "x" << left.height();
    Command(10040); // View > Redraw
    QApplication::processEvents();
    EXPECT_TRUE(Changed(before, Shown()).isEmpty()) << "after View > Redraw";
}

TEST_F(ViewTyping, KeysEditInsideTheText)
{
    Command(kTextArt);
    QApplication::processEvents();
    Click(kStart);
    Type("ace");
    Press(Qt::Key_Left);
    Type("d");
    Press(Qt::Key_Left);
    Press(Qt::Key_Left);
    Type("b");
    Press(Qt::Key_Delete);
    CTextInput* input = CTextInput::Find(doc);
    ASSERT_TRUE(input);
    EXPECT_EQ(input->GetText(), "abde");
    Click(kElsewhere);
    QApplication::processEvents();
    ASSERT_EQ(TextArts().size(), 1u);
    EXPECT_EQ(TextOf(TextArts()[0]), "abde");
}

// A click on the typed text moves the insertion point there instead of
// finishing.
TEST_F(ViewTyping, ClickOnTheTextMovesTheInsertionPoint)
{
    app->SetTextSize(20.0);
    Command(kTextArt);
    QApplication::processEvents();
    Click(kStart);
    Type("HHHH");
    CTextInput* input = CTextInput::Find(doc);
    ASSERT_TRUE(input);
    const int width = input->GetTextWidth();
    ASSERT_GT(width, 20);
    // Left of the middle of the second character.
    Click(kStart + QPoint(width / 4 + width / 16, -4));
    QApplication::processEvents();
    EXPECT_EQ(input->GetState(), CTextInput::kTyping);
    EXPECT_EQ(input->GetInsertIndex(), 1);
    Type("x");
    EXPECT_EQ(input->GetText(), "HxHHH");
}

// 10105 opens the selected object; typing on and a click elsewhere rebuild
// it: one object, the new text, a record (1, 1, 0) for every character the
// text grew by, the stretched two lines of its shape, the old one gone.
TEST_F(ViewTyping, EditedObjectIsRebuiltWithItsNewText)
{
    app->SetControlLineCount(2);
    app->SetTextSize(10.0);
    TypeTextArt("AB");
    ASSERT_EQ(TextArts().size(), 1u);
    CTextEntity* old = TextArts()[0];
    const int oldId = old->GetID();
    const std::vector<CPoint3D> oldRecords = PointsOf(old);
    ASSERT_EQ(oldRecords.size(), 2u);
    ASSERT_EQ(GetTextArtMemberCount(*doc, *old), 2);
    const std::vector<CPoint3D> oldBottom = PointsOf(GetTextArtMember(*doc, *old, 1));
    ASSERT_EQ(oldBottom.size(), 2u);

    Command(10133); // Select All
    QApplication::processEvents();
    // The insertion point goes where the pointer is: right of the text.
    Move(kStart + QPoint(300, 0));
    Command(kEditInPlace);
    QApplication::processEvents();
    CTextInput* input = CTextInput::Find(doc);
    ASSERT_TRUE(input);
    ASSERT_EQ(input->GetState(), CTextInput::kEditing);
    EXPECT_EQ(input->GetText(), "AB");
    EXPECT_EQ(input->GetInsertIndex(), 2);
    const int startWidth = input->GetStartWidth();
    ASSERT_GT(startWidth, 0);
    Type("CD");
    const int newWidth = input->GetTextWidth();
    Click(kElsewhere);
    QApplication::processEvents();

    const std::vector<CTextEntity*> arts = TextArts();
    ASSERT_EQ(arts.size(), 1u);
    CTextEntity* art = arts[0];
    EXPECT_NE(art->GetID(), oldId);
    EXPECT_EQ(TextOf(art), "ABCD");
    const std::vector<CPoint3D> records = PointsOf(art);
    ASSERT_EQ(records.size(), 4u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(records[std::size_t(i)].x, oldRecords[std::size_t(i)].x);
        EXPECT_EQ(records[std::size_t(i)].y, oldRecords[std::size_t(i)].y);
    }
    for (int i = 2; i < 4; ++i) {
        EXPECT_EQ(records[std::size_t(i)].x, 1.0);
        EXPECT_EQ(records[std::size_t(i)].y, 1.0);
        EXPECT_EQ(records[std::size_t(i)].z, 0.0);
    }
    ASSERT_EQ(GetTextArtMemberCount(*doc, *art), 2);
    const std::vector<CPoint3D> bottom = PointsOf(GetTextArtMember(*doc, *art, 1));
    ASSERT_EQ(bottom.size(), 2u);
    const double ratio = double(newWidth) / startWidth;
    EXPECT_NEAR(bottom[0].x, oldBottom[0].x, 1e-9);
    EXPECT_NEAR(bottom[1].x - bottom[0].x, (oldBottom[1].x - oldBottom[0].x) * ratio, 1e-6);
    EXPECT_EQ(input->GetState(), CTextInput::kIdle);
    EXPECT_NE(doc->GetCurrentCommand(), kEditInPlace);
}

// Ctrl+Z after an edit in place brings back the object as it was, and
// nothing else goes: the typing that made it is a step of its own.
TEST_F(ViewTyping, UndoOfAnEditBringsBackTheObjectAsItWas)
{
    TypeTextArt("AB");
    ASSERT_EQ(TextArts().size(), 1u);
    const int oldId = TextArts()[0]->GetID();
    Command(10133); // Select All
    QApplication::processEvents();
    Move(kStart + QPoint(300, 0));
    Command(kEditInPlace);
    QApplication::processEvents();
    Type("CD");
    Click(kElsewhere);
    QApplication::processEvents();
    ASSERT_EQ(TextArts().size(), 1u);
    ASSERT_EQ(TextOf(TextArts()[0]), "ABCD");

    Key(Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    std::vector<CTextEntity*> arts = TextArts();
    ASSERT_EQ(arts.size(), 1u);
    EXPECT_EQ(arts[0]->GetID(), oldId);
    EXPECT_EQ(TextOf(arts[0]), "AB");
    Key(Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(TextArts().empty()) << "the second Undo takes back the typing";
}

// An object whose text measured nothing when it was opened keeps its lines
// (no ratio to stretch them by); the pieces removed are the object and its
// own lines, not the entities that follow its id.
TEST_F(ViewTyping, EditedEmptyObjectKeepsItsLinesAndItsNeighbours)
{
    app->SetControlLineCount(1);
    TypeTextArt("AB");
    ASSERT_EQ(TextArts().size(), 1u);
    CTextEntity* old = TextArts()[0];
    const int oldId = old->GetID();
    // The text emptied behind the view's back, its font kept.
    std::string stored = old->GetText().GetString();
    ASSERT_EQ(doc->SetEntityText(stored.substr(stored.find('\x14')).c_str(), oldId), 1);
    // Two lines made after a line of the drawing's own, as a command that
    // replaces an object's lines leaves them: that line's id lies within
    // the object's id plus its line count.
    CPoint3D a[2] = { WorldAt(QPoint(100, 500)), WorldAt(QPoint(300, 500)) };
    const int neighbour = NewEntity(1, a, 2);
    ASSERT_EQ(neighbour, oldId + 2);
    old->ReplaceControlLines(GetTextArtMember(*doc, *old, 1), doc->GetEntity(neighbour));
    old->SetLineThickness(2.0f);
    ASSERT_EQ(GetTextArtMemberCount(*doc, *old), 2);
    ASSERT_GT(GetTextArtMemberID(*doc, *old, 1), neighbour);
    const std::vector<CPoint3D> oldBottom = PointsOf(GetTextArtMember(*doc, *old, 1));
    const std::vector<CPoint3D> oldTop = PointsOf(GetTextArtMember(*doc, *old, 2));
    ASSERT_EQ(oldBottom.size(), 2u);
    ASSERT_EQ(oldTop.size(), 2u);

    doc->DeselectAll(1);
    doc->SetEntityFlags(old->GetID(), 1);
    doc->RebuildSelection();
    Command(kEditInPlace);
    QApplication::processEvents();
    CTextInput* input = CTextInput::Find(doc);
    ASSERT_TRUE(input);
    ASSERT_EQ(input->GetState(), CTextInput::kEditing);
    EXPECT_EQ(input->GetStartWidth(), 0);
    Type("XYZ");
    Click(kElsewhere);
    QApplication::processEvents();

    ASSERT_EQ(TextArts().size(), 1u);
    CTextEntity* art = TextArts()[0];
    EXPECT_EQ(TextOf(art), "XYZ");
    const std::vector<CPoint3D> bottom = PointsOf(GetTextArtMember(*doc, *art, 1));
    const std::vector<CPoint3D> top = PointsOf(GetTextArtMember(*doc, *art, 2));
    ASSERT_EQ(bottom.size(), oldBottom.size());
    ASSERT_EQ(top.size(), oldTop.size());
    for (std::size_t i = 0; i < bottom.size(); ++i) {
        EXPECT_EQ(bottom[i].x, oldBottom[i].x);
        EXPECT_EQ(bottom[i].y, oldBottom[i].y);
    }
    for (std::size_t i = 0; i < top.size(); ++i) {
        EXPECT_EQ(top[i].x, oldTop[i].x);
        EXPECT_EQ(top[i].y, oldTop[i].y);
    }
    CEntity* kept = doc->GetEntity(neighbour);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->IsErased()) << "an entity between the object and its lines stays";
}

} // namespace
