// View > 3-D View > Shadow in a real drawing window: a shaded box drawn with
// Draw > 3-D Objects > Box is given a drop shadow through the Object Shadow
// dialog; the screen shows the shadow beside the box and Undo takes it away
// in one step. With no 3-D object selected the menu item is greyed.
#include "../support/drawing_window.h"
#include "../support/modal_answer.h"
#include "../support/user_input.h"
#include "../support/when_shown.h"

#include "entities/grid_entity.h"
#include "platform/cmd_target.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kCreateAsWireframe = 10864;
constexpr WORD kCreateShaded = 10866;
constexpr WORD kBox = 10673;
constexpr WORD kRectangle = 10029;
constexpr WORD kEsc = 10070;
constexpr WORD kSelectAll = 10133;
constexpr WORD kShadow = 10759;
constexpr WORD kUndo = 57643;

class ObjectShadowWindow : public test_support::DrawingWindowTest {
protected:
    void DrawShadedBox()
    {
        Command(kCreateAsWireframe);
        Command(kCreateShaded);
        Command(kBox);
        Drag(QPoint(340, 240), QPoint(460, 360), 6);
        Command(kEsc);
        QApplication::processEvents();
    }
    C3DGridEntity* Box() const
    {
        for (CEntity* entity : Entities())
            if (auto* grid = dynamic_cast<C3DGridEntity*>(entity))
                return grid;
        return nullptr;
    }
    BOOL Enabled(UINT id)
    {
        CTestCmdUI ui(id);
        ui.DoUpdate(frame, FALSE);
        return ui.m_bEnabled;
    }
    // Answers the dialog: the switch set as asked, the offset typed over.
    static void Answer(bool on, const QString& offset, const char* button = "OK")
    {
        test_support::WhenShown<QWidget>(
            [on, offset, button](QWidget* dialog) {
                auto* check = dialog->findChild<QCheckBox*>();
                ASSERT_TRUE(check);
                if (check->isChecked() != on)
                    test_support::UserPressButton(check);
                auto* field = dialog->findChild<QLineEdit*>();
                ASSERT_TRUE(field);
                test_support::UserKeyInto(field, Qt::Key_A, Qt::ControlModifier);
                test_support::UserTypeInto(field, offset);
                QAbstractButton* press = test_support::ButtonOf(dialog, button);
                ASSERT_TRUE(press);
                test_support::UserPressButton(press);
            },
            "Object Shadow");
    }
    // The dark pixels of the strip right of the box's screen rectangle,
    // where a drop shadow down and to the right falls.
    static int DarkBesideTheBox(const QImage& shown)
    {
        int dark = 0;
        for (int y = 250; y < 420; ++y)
            for (int x = 474; x < 505; ++x)
                if (qGray(shown.pixel(x, y)) < 200)
                    ++dark;
        return dark;
    }
};

TEST_F(ObjectShadowWindow, TheDialogGivesTheBoxADropShadowThatUndoTakesAway)
{
    DrawShadedBox();
    C3DGridEntity* box = Box();
    ASSERT_TRUE(box);
    ASSERT_EQ(box->GetShadowStyle(), 0);
    Command(kSelectAll);
    ASSERT_TRUE(Enabled(kShadow));
    const QImage plain = Shown();
    EXPECT_EQ(DarkBesideTheBox(plain), 0);

    Answer(true, "20");
    Command(kShadow);
    box = Box();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetShadowStyle(), 1);
    EXPECT_EQ(box->GetShadowOffset(), 20);
    EXPECT_GT(DarkBesideTheBox(Shown()), 200);

    Command(kUndo);
    box = Box();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetShadowStyle(), 0);
    EXPECT_EQ(DarkBesideTheBox(Shown()), 0);
}

// The dialog shows the shadow the box has; switching it off removes it, and
// Cancel changes nothing.
TEST_F(ObjectShadowWindow, TheSwitchTurnsTheShadowOffAndCancelKeepsIt)
{
    DrawShadedBox();
    Command(kSelectAll);
    Answer(true, "20");
    Command(kShadow);
    ASSERT_EQ(Box()->GetShadowStyle(), 1);

    bool shownOn = false;
    QString shownOffset;
    test_support::WhenShown<QWidget>(
        [&](QWidget* dialog) {
            shownOn = dialog->findChild<QCheckBox*>()->isChecked();
            shownOffset = dialog->findChild<QLineEdit*>()->text();
            test_support::UserPressButton(dialog->findChild<QCheckBox*>());
            test_support::UserPressButton(test_support::ButtonOf(dialog, "Cancel"));
        },
        "Object Shadow");
    Command(kShadow);
    EXPECT_TRUE(shownOn);
    EXPECT_EQ(shownOffset.toDouble(), 20.0);
    EXPECT_EQ(Box()->GetShadowStyle(), 1);

    Answer(false, "20");
    Command(kShadow);
    EXPECT_EQ(Box()->GetShadowStyle(), 0);
    EXPECT_EQ(DarkBesideTheBox(Shown()), 0);
}

TEST_F(ObjectShadowWindow, TheItemIsGreyedWithoutA3DObjectSelected)
{
    EXPECT_FALSE(Enabled(kShadow));
    Command(kRectangle);
    Drag(QPoint(200, 200), QPoint(300, 280), 4);
    Command(kEsc);
    Command(kSelectAll);
    ASSERT_GE(doc->CountSelected(), 1);
    EXPECT_FALSE(Enabled(kShadow));
}

} // namespace
