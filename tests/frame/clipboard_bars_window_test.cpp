// The bars' update handlers ask at every pass whether Paste can work: the
// desktop's clipboard is asked again only once it changed, and Paste still
// follows what this program and others put on the clipboard.
#include "../support/drawing_window.h"
#include "platform/control_bar.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <dlfcn.h>

namespace {

int g_desktopReads = 0;

} // namespace

// Every question this program puts to the desktop's clipboard, counted on
// its way to Qt's own function.
const QMimeData* QClipboard::mimeData(QClipboard::Mode mode) const
{
    ++g_desktopReads;
    using Real = const QMimeData* (*)(const QClipboard*, QClipboard::Mode);
    static const Real real
        = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "_ZNK10QClipboard8mimeDataENS_4ModeE"));
    return real ? real(this, mode) : nullptr;
}

namespace {

constexpr UINT kStandardBar = 4266;
constexpr UINT kPaste = 57637;
constexpr WORD kCopy = 57634;
constexpr WORD kSelectAll = 10133;
constexpr WORD kLine = 10025;

class ClipboardBars : public test_support::DrawingWindowTest {
protected:
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        auto* bar = dynamic_cast<CToolBar*>(frame->GetControlBar(kStandardBar));
        ASSERT_TRUE(bar);
        const int index = bar->CommandToIndex(kPaste);
        ASSERT_GE(index, 0);
        paste = bar->GetButtonAction(index);
        ASSERT_TRUE(paste);
        OtherProgramEmptiesTheClipboard();
    }
    // The tests after find the clipboard empty, as the Paste button in their
    // pictures shows it.
    void TearDown() override
    {
        OtherProgramEmptiesTheClipboard();
        DrawingWindowTest::TearDown();
    }

    // What another program does to the desktop's clipboard, and the
    // notification reaching this one.
    static void OtherProgramPutsText(const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        QApplication::processEvents();
    }
    static void OtherProgramEmptiesTheClipboard()
    {
        QGuiApplication::clipboard()->clear();
        QApplication::processEvents();
    }
    // The questions one pass of the bars' update puts to the desktop.
    int ReadsOfOnePass()
    {
        const int before = g_desktopReads;
        frame->UpdateBarsCmdUI();
        return g_desktopReads - before;
    }
    bool PasteOffered()
    {
        frame->UpdateBarsCmdUI();
        return paste->isEnabled();
    }

    QAction* paste = nullptr;
};

TEST_F(ClipboardBars, APassAsksTheDesktopAgainOnlyAfterItsClipboardChanged)
{
    frame->UpdateBarsCmdUI();
    EXPECT_EQ(ReadsOfOnePass(), 0);
    EXPECT_EQ(ReadsOfOnePass(), 0);

    OtherProgramPutsText("12,34");
    EXPECT_GT(ReadsOfOnePass(), 0);
    EXPECT_EQ(ReadsOfOnePass(), 0);
}

TEST_F(ClipboardBars, PasteFollowsWhatIsPutOnTheClipboard)
{
    EXPECT_FALSE(PasteOffered());
    OtherProgramPutsText("12,34");
    EXPECT_TRUE(PasteOffered());
    OtherProgramEmptiesTheClipboard();
    EXPECT_FALSE(PasteOffered());

    // The program's own Copy of a line.
    Command(kLine);
    Click(QPoint(300, 300));
    Click(QPoint(500, 400));
    Key(Qt::Key_Return);
    QApplication::processEvents();
    Command(kSelectAll);
    ASSERT_GT(doc->CountSelected(), 0);
    Command(kCopy);
    EXPECT_TRUE(PasteOffered());
}

} // namespace
