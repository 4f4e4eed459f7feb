// The text format bar in the real main frame: shown and hidden through the
// frame seam as the editor calls it, a click on a format button going
// through the command gate, and the bar's questions answered by the view.
#include "frame_test_support.h"
#include "text/editing/format_bar.h"

#include "../support/user_input.h"

#include <QAction>
#include <QTest>
#include <QToolBar>

namespace {

// A drawing whose Bold and Italic handlers record what reached them.
class FormatDrawing : public RecordingDrawing {
    DECLARE_DYNCREATE(FormatDrawing)

public:
    void OnBold() { Record(CTextFormatBar::kBold); }
    void OnItalic() { Record(CTextFormatBar::kItalic); }

protected:
    const CommandMap* GetCommandMap() const override
    {
        using E = CommandEntries<FormatDrawing>;
        static const CommandMap map(RecordingDrawing::GetCommandMap(),
            {
                E::Command(CTextFormatBar::kBold, &FormatDrawing::OnBold),
                E::Command(CTextFormatBar::kItalic, &FormatDrawing::OnItalic),
            });
        return &map;
    }
};
IMPLEMENT_DYNCREATE(FormatDrawing, RecordingDrawing)

// A view that answers the bar's border question as an editing view does.
class FormatView : public CViewBase {
    DECLARE_DYNCREATE(FormatView)

public:
    static inline int borderAsked = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            auto* hdr = reinterpret_cast<NMHDR*>(lParam);
            if (hdr->code == FBN_GET_BORDER_STYLE) {
                ++borderAsked;
                reinterpret_cast<FormatBarValueNotify*>(lParam)->value = kBorderDotted;
                return 1;
            }
            return 0;
        }
        return CViewBase::WindowProc(message, wParam, lParam);
    }
};
IMPLEMENT_DYNCREATE(FormatView, CViewBase)

class FormatBarWindowTest : public MainFrameTest {
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        formatTemplate = new CMultiDocTemplate(3, RUNTIME_CLASS(FormatDrawing),
            RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(FormatView));
        app->AddDocTemplate(formatTemplate);
        FormatView::borderAsked = 0;
    }

    FormatDrawing* OpenFormatDrawing()
    {
        auto* doc = dynamic_cast<FormatDrawing*>(formatTemplate->OpenDocumentFile(nullptr));
        ProcessPending();
        return doc;
    }

    // The format bar shown for a bold 11-point selection, as the editor
    // shows it through the seam.
    CTextFormatBar* ShowBold11()
    {
        CTCharFormat cf;
        cf.dwMask = CFM_BOLD | CFM_SIZE | CFM_FACE | CFM_CHARSET;
        cf.dwEffects = CFE_BOLD;
        cf.yHeight = 220;
        cf.bCharSet = DEFAULT_CHARSET;
        cf.SetFaceName("Liberation Sans");
        CTParaFormat pf;
        CFrameContext& seam = *frame;
        seam.UpdateTextFormatBar(&cf, &pf);
        ProcessPending();
        return frame->GetTextFormatBar();
    }

    CMultiDocTemplate* formatTemplate = nullptr;
};

TEST_F(FormatBarWindowTest, TheSeamShowsTheBarWithTheFormatsAndNullHidesIt)
{
    ASSERT_NE(OpenFormatDrawing(), nullptr);
    CTextFormatBar* bar = frame->GetTextFormatBar();
    ASSERT_NE(bar, nullptr) << "the frame makes the bar at start-up";
    EXPECT_FALSE(bar->IsWindowVisible()) << "hidden until a text box is edited";
    ShowBold11();
    EXPECT_TRUE(bar->IsWindowVisible());
    EXPECT_STREQ(bar->GetFontSizeBox().GetText().GetString(), "11");
    QAction* bold = bar->GetButtonAction(bar->CommandToIndex(CTextFormatBar::kBold));
    ASSERT_NE(bold, nullptr);
    EXPECT_TRUE(bold->isChecked()) << "the Bold button is down";
    EXPECT_TRUE(bold->isEnabled());
    // The view answered the border question that the frame passed on.
    EXPECT_GT(FormatView::borderAsked, 0);
    EXPECT_TRUE(bar->GetBorderStyleBox().IsWindowEnabled());
    EXPECT_EQ(bar->GetBorderStyleBox().GetStyle(), kBorderDotted);

    CFrameContext& seam = *frame;
    seam.UpdateTextFormatBar(nullptr, nullptr);
    ProcessPending();
    EXPECT_FALSE(bar->IsWindowVisible());
}

TEST_F(FormatBarWindowTest, AClickOnBoldGoesThroughTheCommandGate)
{
    ASSERT_NE(OpenFormatDrawing(), nullptr);
    CTextFormatBar* bar = ShowBold11();
    ASSERT_NE(bar, nullptr);
    QAction* bold = bar->GetButtonAction(bar->CommandToIndex(CTextFormatBar::kBold));
    QWidget* button = bar->GetToolBarWidget()->widgetForAction(bold);
    ASSERT_NE(button, nullptr);
    g_reached.clear();
    test_support::UserPressButton(button);
    ProcessPending();
    EXPECT_EQ(g_reached, (std::vector<Reached> { { CTextFormatBar::kBold, kCommandFromBar } }));
    // The check follows the formats, not the click.
    EXPECT_TRUE(bold->isChecked());
}

TEST_F(FormatBarWindowTest, WithoutAnAnsweringViewTheBorderBoxIsDisabled)
{
    OpenDrawing();
    CTextFormatBar* bar = ShowBold11();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsWindowVisible());
    EXPECT_FALSE(bar->GetBorderStyleBox().IsWindowEnabled());
    EXPECT_TRUE(bar->GetFontSizeBox().IsWindowEnabled());
}

} // namespace
