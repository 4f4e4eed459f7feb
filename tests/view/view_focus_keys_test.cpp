// Where the keyboard is while commands run, in a real drawing window: a
// command's ribbon opens without taking the keys from the view (except the
// ribbons that take typed text), and Esc, wherever the keys are, cancels the
// running command.
#include "../support/drawing_window.h"

#include "context/frame_context.h"

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

using FocusKeys = test_support::DrawingWindowTest;
using FocusPlace = CFrameContext::FocusPlace;

constexpr WORD kLine = 10025;
constexpr WORD kPolygon = 10077;
constexpr WORD kSelectionScale = 10192;

// A key as the person types it: to whatever window has the keyboard.
void Type(Qt::Key key)
{
    QWidget* target = QApplication::focusWidget();
    ASSERT_TRUE(target);
    test_support::UserKey(target, key);
}

TEST_F(FocusKeys, EscCancelsALineAfterItsFirstPoint)
{
    Command(kLine);
    Click(QPoint(200, 200));
    ASSERT_EQ(doc->GetCurrentCommand(), kLine);
    ASSERT_EQ(doc->GetInputPointCount(), 1);
    EXPECT_EQ(frame->GetFocusPlace(), FocusPlace::View);
    Type(Qt::Key_Escape);
    EXPECT_EQ(doc->GetInputPointCount(), 0);
    Click(QPoint(300, 260));
    Type(Qt::Key_Escape);
    Type(Qt::Key_Escape);
    EXPECT_EQ(doc->GetCurrentCommand(), 10000);
    EXPECT_TRUE(Entities().empty());
}

TEST_F(FocusKeys, AnOptionRibbonOpensWithoutTakingTheKeys)
{
    Command(kPolygon);
    ASSERT_EQ(doc->GetCurrentCommand(), kPolygon);
    ASSERT_TRUE(doc->GetCommandRibbon());
    QApplication::processEvents();
    EXPECT_EQ(frame->GetFocusPlace(), FocusPlace::View);
    EXPECT_EQ(CWnd::GetFocus(), view);
    EXPECT_TRUE(frame->IsRibbonVisible());
}

TEST_F(FocusKeys, ARibbonThatTakesTypedValuesKeepsTheKeysAndEscStillCancels)
{
    Command(10029);
    Click(QPoint(200, 200));
    Click(QPoint(320, 280));
    ASSERT_EQ(doc->GetCurrentCommand(), 10000);
    Click(QPoint(200, 240)); // on its left side: picked
    ASSERT_TRUE(doc->HasSelection());
    ASSERT_TRUE(app->StartCommand(*doc, kSelectionScale, 8));
    ASSERT_EQ(doc->GetCurrentCommand(), kSelectionScale);
    QApplication::processEvents();
    EXPECT_EQ(frame->GetFocusPlace(), FocusPlace::Ribbon);
    Type(Qt::Key_Escape);
    EXPECT_EQ(doc->GetCurrentCommand(), 10000);
}

} // namespace
