// The Print command's dialog used as a person uses it: the labels, Fit to
// Paper, the copies, the margin markers and corner handles dragged in the
// preview, and Select Panel with the click that picks a panel.
#include "ui/dialogs/print_command_dlg.h"

#include "../support/expected_picture.h"
#include "../support/test_app_context.h"
#include "../support/user_input.h"
#include "platform/dialog_controls.h"
#include "platform/resources.h"
#include "wnd_test_support.h"

#include <QAbstractButton>
#include <QLabel>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

namespace {

constexpr int kPreview = 3513;
constexpr int kPanelLabel = 3519;
constexpr int kDrawingLabel = 6086;
constexpr int kSelectPanel = 6111;
constexpr int kFitToPaper = 6092;
constexpr int kCopies = 6096;

QWidget* ControlOf(CDialog& dialog, int id)
{
    auto* control = dynamic_cast<CDialogControl*>(dialog.GetDlgItem(id));
    return control ? control->GetControlWidget() : nullptr;
}

std::string Text(CDialog& dialog, int id)
{
    CString text;
    dialog.GetDlgItemText(id, text);
    return text.GetString();
}

void Click(CDialog& dialog, int id)
{
    auto* button = dynamic_cast<QAbstractButton*>(ControlOf(dialog, id));
    ASSERT_NE(button, nullptr);
    test_support::UserPressButton(button);
}

class PrintCommandDlgTest : public ::testing::Test {
protected:
    void SetUp() override { m_previous = SetMessageHandler(&messages); }
    void TearDown() override
    {
        if (dialog.GetSafeHwnd())
            dialog.DestroyWindow();
        SetMessageHandler(m_previous);
    }
    // Letter paper, half-inch margins on a printer with a quarter-inch
    // border, and a drawing of `width` x `height` inches at full size.
    void Open(float width, float height)
    {
        PrintDialogValues& v = dialog.v;
        v.paperWidth = 8.5f;
        v.paperHeight = 11;
        v.printableWidth = 8;
        v.printableHeight = 10.5f;
        v.unprintableLeft = v.unprintableTop = v.unprintableRight = v.unprintableBottom = 0.25f;
        v.marginLeft = v.marginTop = v.marginRight = v.marginBottom = 0.5f;
        v.usableWidth = 7.5f;
        v.usableHeight = 10;
        v.drawingWidth = width;
        v.drawingHeight = height;
        v.printedWidth = width;
        v.printedHeight = height;
        v.panelsAcross = width / 7.5f;
        v.panelsDown = height / 10;
        v.deviceName = "PDF";
        v.portName = "FILE:";
        ASSERT_TRUE(dialog.Create(CPrintCommandDlg::IDD))
            << (messages.requests().empty() ? "" : messages.requests().back().text.GetString());
        dialog.ShowWindow(SW_SHOW);
        preview = ControlOf(dialog, kPreview);
        ASSERT_NE(preview, nullptr);
    }
    // The preview is a disabled control: the mouse over it is the dialog's.
    void Press(QPoint at)
    {
        test_support::UserMove(preview, at);
        test_support::UserPress(preview, at);
    }
    void Release(QPoint at) { test_support::UserRelease(preview, at); }
    void Drag(QPoint from, QPoint to)
    {
        Press(from);
        // A pixel a step, as a slow hand moves it.
        const int steps = std::max({ 1, std::abs(to.x() - from.x()), std::abs(to.y() - from.y()) });
        for (int i = 1; i <= steps; ++i)
            test_support::UserMove(preview, from + (to - from) * i / steps);
        Release(to);
    }

    TestAppContext app;
    RecordingMessageHandler messages;
    CPrintCommandDlg dialog;
    QWidget* preview = nullptr;

private:
    MessageHandler* m_previous = nullptr;
};

TEST_F(PrintCommandDlgTest, LargeDrawingOpensOnAllPanels)
{
    Open(20, 18);
    EXPECT_EQ(Text(dialog, kPanelLabel), "Panel: All (3 x 2)");
    EXPECT_EQ(Text(dialog, kSelectPanel), "Se&lect Panel...");
    EXPECT_EQ(dialog.v.panelMode, 1);
}

TEST_F(PrintCommandDlgTest, SmallDrawingOpensOnItsOnePanel)
{
    Open(3, 2);
    EXPECT_EQ(Text(dialog, kPanelLabel), "Panel: 1x1 of 1x1");
    EXPECT_EQ(Text(dialog, kSelectPanel), "&All Panel...");
    EXPECT_EQ(dialog.v.panelMode, 2);
}

TEST_F(PrintCommandDlgTest, HugeDrawingSizeInExponents)
{
    dialog.v.scale = 0.0001f;
    Open(123456.7f, 50);
    EXPECT_EQ(Text(dialog, kDrawingLabel).rfind("Drawing Size: 1.23e+05 x 5.00e+01", 0), 0u)
        << Text(dialog, kDrawingLabel);
}

TEST_F(PrintCommandDlgTest, FitToPaperMakesOneCentredPanel)
{
    Open(20, 18);
    Click(dialog, kFitToPaper);
    const float limiting = std::min(7.5f / 20, 10.0f / 18);
    EXPECT_NEAR(dialog.v.scale, 0.99f * limiting, 1e-5);
    EXPECT_EQ(dialog.v.fitToPaper, 1);
    EXPECT_EQ(dialog.v.centreDrawing, 1);
    EXPECT_EQ(Text(dialog, kPanelLabel), "Panel: 1x1 of 1x1");
    EXPECT_LE(dialog.v.printedWidth, dialog.v.usableWidth);
}

TEST_F(PrintCommandDlgTest, CopiesOutsideTheRangeAreRefused)
{
    Open(3, 2);
    auto* copies = dynamic_cast<QLineEdit*>(ControlOf(dialog, kCopies));
    ASSERT_NE(copies, nullptr);
    for (const char* typed : { "0", "32001" }) {
        copies->setText(typed);
        Click(dialog, IDOK);
        EXPECT_EQ(dialog.m_copiesInvalid, 1) << typed;
        EXPECT_TRUE(dialog.IsWindowVisible()) << typed;
    }
    EXPECT_GE(messages.requests().size(), 2u);
    copies->setText("7");
    Click(dialog, IDOK);
    EXPECT_EQ(dialog.m_copiesInvalid, 0);
    EXPECT_EQ(dialog.v.copies, 7);
}

// The left margin's marker stops 8 pixels before the right one's, and at
// the printer's unprintable border.
TEST_F(PrintCommandDlgTest, LeftMarkerStopsAtTheRightOneAndAtTheBorder)
{
    Open(3, 2);
    const CRect left = dialog.GetMarkerRect(1);
    const CRect right = dialog.GetMarkerRect(2);
    Drag(QPoint(left.CenterPoint().x, 7), QPoint(right.CenterPoint().x + 40, 7));
    const double s = dialog.v.previewScale;
    const double cx = preview->width() / 2.0;
    const double rightX = cx + (8.5 / 2 - 0.5) / s;
    const double closest = (rightX - 8 - cx) * s + 8.5 / 2;
    EXPECT_NEAR(dialog.v.marginLeft, closest, 1.5 * s);
    EXPECT_LE(dialog.v.marginLeft, closest + 0.5 * s);

    const CRect moved = dialog.GetMarkerRect(1);
    Drag(QPoint(moved.CenterPoint().x, 7), QPoint(0, 7));
    EXPECT_NEAR(dialog.v.marginLeft, 0.25, 1.5 * s);
    EXPECT_GE(dialog.v.marginLeft, 0.25f - 0.5f * float(s));
    EXPECT_EQ(dialog.v.fitToPaper, 0);
}

// A corner handle scales the drawing about the opposite corner, keeping
// its proportions, and turns fit and centring off.
TEST_F(PrintCommandDlgTest, CornerDragKeepsProportions)
{
    dialog.v.centreDrawing = 1;
    Open(20, 18);
    const CRect drawing = dialog.GetDrawingRect();
    const float ratio = dialog.v.printedWidth / dialog.v.printedHeight;
    const float scale = dialog.v.scale;
    Drag(QPoint(drawing.right - 2, drawing.bottom - 2),
        QPoint(drawing.left + drawing.Width() / 2, drawing.top + drawing.Height() * 3 / 4));
    EXPECT_LT(dialog.v.scale, scale);
    EXPECT_NEAR(dialog.v.printedWidth / dialog.v.printedHeight, ratio, 1e-3);
    EXPECT_EQ(dialog.v.centreDrawing, 0);
    EXPECT_EQ(dialog.v.fitToPaper, 0);
}

TEST_F(PrintCommandDlgTest, SelectPanelThenAClickPicksIt)
{
    Open(20, 18);
    Click(dialog, kSelectPanel);
    EXPECT_TRUE(dialog.IsPickingPanel());
    EXPECT_FALSE(ControlOf(dialog, IDOK)->isEnabled());
    // The middle of the second panel of the first row.
    const CRect frame = dialog.GetFrameRect();
    const QPoint at(frame.left + frame.Width() * 3 / 6, frame.top + frame.Height() / 4);
    Press(at);
    Release(at);
    EXPECT_FALSE(dialog.IsPickingPanel());
    EXPECT_EQ(dialog.v.chosenColumn, 2);
    EXPECT_EQ(dialog.v.chosenRow, 1);
    EXPECT_EQ(dialog.v.panelMode, 2);
    EXPECT_EQ(Text(dialog, kPanelLabel), "Panel: 2x1 of 3x2");
    EXPECT_TRUE(ControlOf(dialog, IDOK)->isEnabled());
}

// Margins that leave nothing usable still lay out: one panel, no endless
// reduction of the offsets.
TEST_F(PrintCommandDlgTest, NoUsableAreaLaysOutOnePanel)
{
    dialog.v.drawingOffsetX = -3;
    dialog.v.drawingOffsetY = 1e30f;
    Open(3, 2);
    dialog.v.usableWidth = 0;
    dialog.v.usableHeight = 0;
    dialog.LayoutPanels();
    EXPECT_EQ(dialog.PanelsAcrossCount(), 1);
    EXPECT_EQ(dialog.PanelsDownCount(), 1);
    EXPECT_TRUE(std::isfinite(dialog.v.previewScale));
}

// The preview as the dialog shows it, against its expected picture in
// tests/data/ui (the actual picture is written beside it when they differ).
struct PreviewCase {
    const char* name;
    float width, height;
    bool fit; // Fit to Paper clicked
    bool pick; // Select Panel, then a click on the second panel of row 1
};

void PrintTo(const PreviewCase& c, std::ostream* os)
{
    *os << c.name;
}

class PrintPreviewPicture : public PrintCommandDlgTest,
                            public ::testing::WithParamInterface<PreviewCase> { };

TEST_P(PrintPreviewPicture, MatchesTheExpectedPicture)
{
    const PreviewCase& c = GetParam();
    Open(c.width, c.height);
    if (c.fit)
        Click(dialog, kFitToPaper);
    if (c.pick) {
        Click(dialog, kSelectPanel);
        const CRect frame = dialog.GetFrameRect();
        const QPoint at(frame.left + frame.Width() * 3 / 6, frame.top + frame.Height() / 4);
        Press(at);
        Release(at);
    }
    QApplication::processEvents();
    const QImage actual = preview->grab().toImage().convertToFormat(QImage::Format_RGB32);
    test_support::ExpectPicture(actual, std::string("ui/print_preview_") + c.name);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintPreviewPicture,
    ::testing::Values(PreviewCase { "all_panels", 20, 18, false, false },
        PreviewCase { "one_panel", 3, 2, false, false },
        PreviewCase { "fit_to_paper", 20, 18, true, false },
        PreviewCase { "picked_panel", 20, 18, false, true }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
