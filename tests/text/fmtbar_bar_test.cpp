// The text format bar in a frame that records what the bar tells it: the
// formats it shows, the sizes, names and colours the user types or chooses,
// and the refusals of sizes that are not numbers or out of range.
#include "platform/frame.h"
#include "platform/resources.h"
#include "platform/wnd_widget.h"
#include "text/editing/format_bar.h"
#include "ui/framework/color_picker.h"

#include "../support/user_fields.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Several turns are run because an event handled in one turn can post another, such as a layout or
// paint request. The tests call it between an action and the checks that depend on it.
void Pump()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// The bar's owner: every notification it gets, and the answers it gives.
class OwnerFrame : public CFrameWnd {
public:
    // One notification as WindowProc() recorded it. Which fields count depends on `code`: `cf` is
    // filled for FBN_SET_CHAR_FORMAT, `value` for the border style and fill colour settings, and
    // for other codes both keep their defaults.
    struct Heard {
        int code = 0;
        CTCharFormat cf;
        DWORD value = 0;
    };
    // In order of arrival. The FBN_GET_ queries are not recorded, so the bar may ask for its state
    // as often as it likes without changing what a test counts. Tests usually clear it after
    // Show(), to drop what the showing itself caused.
    std::vector<Heard> heard;
    std::optional<CTCharFormat> selection; // answers FBN_GET_CHAR_FORMAT
    std::optional<DWORD> border; // answers FBN_GET_BORDER_STYLE
    std::optional<DWORD> fill; // answers FBN_GET_FILL_COLOR

    // What it was asked to set, in order.
    std::vector<Heard> Sets() const
    {
        // Focus and Return notifications are left out, so a test can demand an exact number of
        // settings even when the focus moved on the way.
        std::vector<Heard> sets;
        for (const Heard& h : heard)
            if (h.code == FBN_SET_CHAR_FORMAT || h.code == FBN_SET_BORDER_STYLE
                || h.code == FBN_SET_FILL_COLOR)
                sets.push_back(h);
        return sets;
    }
    // Unlike Sets(), this keeps the plain notifications too, such as NM_KILLFOCUS and NM_RETURN.
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const Heard& h : heard)
            codes.push_back(h.code);
        return codes;
    }

protected:
    // Plays the owner's half of the conversation: settings are recorded and answered with 1,
    // queries are answered from the optionals, and the remaining codes are recorded and answered
    // with 0. WM_NOTIFY does not reach the base class.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_NOTIFY)
            return CFrameWnd::WindowProc(message, wParam, lParam);
        // The notification structures are read through their common header first; its code then
        // decides which larger structure lParam is cast to. A new code with data of its own needs
        // its own case here.
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // This check covers each WM_NOTIFY the frame receives, so a notification from another
        // control fails the running test.
        EXPECT_EQ(hdr->idFrom, CTextFormatBar::kBarId);
        Heard h;
        h.code = hdr->code;
        switch (hdr->code) {
        case FBN_SET_CHAR_FORMAT:
            // The format is copied into the record, which therefore does not depend on how long
            // the sender keeps its structure.
            h.cf = reinterpret_cast<FormatBarCharNotify*>(lParam)->cf;
            heard.push_back(h);
            return 1;
        case FBN_GET_CHAR_FORMAT:
            // An empty optional returns 0 and leaves the sender's structure untouched, which is
            // how a test plays an owner with nothing selected.
            if (!selection)
                return 0;
            reinterpret_cast<FormatBarCharNotify*>(lParam)->cf = *selection;
            return 1;
        case FBN_SET_BORDER_STYLE:
        case FBN_SET_FILL_COLOR:
            h.value = reinterpret_cast<FormatBarValueNotify*>(lParam)->value;
            heard.push_back(h);
            return 1;
        case FBN_GET_BORDER_STYLE:
        case FBN_GET_FILL_COLOR: {
            // Both queries use the same structure and differ only in which optional answers them.
            const auto& answer = hdr->code == FBN_GET_BORDER_STYLE ? border : fill;
            if (!answer)
                return 0;
            reinterpret_cast<FormatBarValueNotify*>(lParam)->value = *answer;
            return 1;
        }
        default:
            heard.push_back(h);
            return 0;
        }
    }
};

// Builds a format whose mask marks size, weight, face, character set, colour and offset as known.
// Italic stays out of the mask on purpose, as one test expects an indeterminate button for it.
// Sizes are in twips, 20 to the point, so 220 is 11 pt.
CTCharFormat Format(LONG twips, bool bold)
{
    CTCharFormat cf;
    cf.dwMask = CFM_SIZE | CFM_BOLD | CFM_FACE | CFM_CHARSET | CFM_COLOR | CFM_OFFSET;
    cf.dwEffects = bold ? CFE_BOLD : 0;
    cf.yHeight = twips;
    cf.bCharSet = DEFAULT_CHARSET;
    cf.crTextColor = RGB(0, 0, 0);
    cf.SetFaceName("Liberation Sans");
    return cf;
}

// Gives each test a visible owner frame, a bar made in it and a handler that collects message
// texts. Tests put formats in through Show() or through the owner's answers, act on the bar, and
// then read what the owner heard.
class FormatBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the windows are made, so that messages raised during creation are
        // caught as well. The former handler is kept for TearDown().
        previous = SetMessageHandler(&messages);
        frame = new OwnerFrame;
        // The frame has to be visible: the input helpers refuse a hidden field and need the
        // platform window behind it.
        ASSERT_TRUE(frame->Create(
            nullptr, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 400)));
        frame->EnableDocking(CBRS_ALIGN_ANY);
        bar = new CTextFormatBar;
        ASSERT_TRUE(bar->CreateFormatBar(frame, FALSE));
        Pump();
    }
    void TearDown() override
    {
        // The window is destroyed while the bar object still exists, and the former message
        // handler comes back last because `messages` dies with the fixture. This also runs when
        // SetUp() stopped early; `bar` may then be null, which delete accepts.
        frame->DestroyWindow();
        delete bar;
        Pump();
        SetMessageHandler(previous);
    }

    // Hands the formats straight to the bar, past the owner's `selection`. A null `pf` means that
    // no paragraph formats are given.
    void Show(const CTCharFormat& cf, const CTParaFormat* pf = nullptr)
    {
        bar->Update(&cf, pf);
        Pump();
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& r : messages.requests())
            texts.emplace_back(r.text.GetString());
        return texts;
    }
    // Reads the state from the button's style bits: 0 for unchecked, 1 for checked, 2 for
    // indeterminate. FormatCheck() uses the same numbers, which lets a test compare both with one
    // expected value. Checked wins if both bits are set.
    int Check(UINT command) const
    {
        const UINT style = bar->GetButtonStyle(bar->CommandToIndex(command));
        return (style & TBBS_CHECKED) ? 1 : (style & TBBS_INDETERMINATE) ? 2 : 0;
    }
    // The result is null when the box's control is not a QComboBox.
    QComboBox* Combo(CFormatCombo& box) const
    {
        return qobject_cast<QComboBox*>(box.GetControlWidget());
    }

    RecordingMessageHandler messages;
    MessageHandler* previous = nullptr;
    OwnerFrame* frame = nullptr;
    CTextFormatBar* bar = nullptr;
};

TEST_F(FormatBarTest, ShowsTheFormatsItIsGivenAndHidesWithout)
{
    EXPECT_FALSE(bar->IsWindowVisible()) << "made hidden";
    const CTCharFormat cf = Format(220, true);
    Show(cf);
    EXPECT_TRUE(bar->IsWindowVisible());
    EXPECT_STREQ(bar->GetFontSizeBox().GetText().GetString(), "11");
    EXPECT_STREQ(bar->GetFontNameBox().GetText().GetString(), "Liberation Sans");
    EXPECT_EQ(Check(CTextFormatBar::kBold), 1);
    EXPECT_EQ(Check(CTextFormatBar::kItalic), 2) << "italic is not in the mask";
    // The state is checked on the Qt action too, since the style bits alone would not show that
    // the visible button follows them.
    EXPECT_TRUE(bar->GetButtonAction(bar->CommandToIndex(CTextFormatBar::kBold))->isChecked());
    Show(Format(210, false));
    EXPECT_STREQ(bar->GetFontSizeBox().GetText().GetString(), "10.5");
    EXPECT_EQ(Check(CTextFormatBar::kBold), 0);
    // Null formats stand for nothing to format, and the bar hides itself.
    bar->Update(nullptr, nullptr);
    Pump();
    EXPECT_FALSE(bar->IsWindowVisible());
}

// Here the bar fetches its state from the owner instead of being given it by Show(). The first
// half leaves the owner's optionals empty, so its queries return 0.
TEST_F(FormatBarTest, WithoutASelectionTheBoxesAreDisabledAndTheBorderBoxFollowsTheOwner)
{
    bar->SyncFromView();
    bar->SyncBorderStyle();
    EXPECT_FALSE(bar->GetFontNameBox().IsWindowEnabled());
    EXPECT_FALSE(bar->GetFontSizeBox().IsWindowEnabled());
    EXPECT_FALSE(bar->GetBorderStyleBox().IsWindowEnabled());
    // An owner that answers is read each time.
    frame->selection = Format(480, false);
    frame->border = kBorderDotted;
    bar->SyncFromView();
    bar->SyncBorderStyle();
    EXPECT_TRUE(bar->GetFontSizeBox().IsWindowEnabled());
    EXPECT_STREQ(bar->GetFontSizeBox().GetText().GetString(), "24");
    EXPECT_TRUE(bar->GetBorderStyleBox().IsWindowEnabled());
    EXPECT_EQ(bar->GetBorderStyleBox().GetStyle(), kBorderDotted);
}

// `setUp` changes a base of 10 pt, not bold, left aligned text, and `check` is the expected state
// in the numbering of Check().
struct CheckCase {
    const char* name;
    std::function<void(CTCharFormat&, CTParaFormat&)> setUp;
    UINT command;
    int check;
};
// GoogleTest finds this overload by the argument's type and prints the case's name instead of the
// raw bytes of the struct.
[[maybe_unused]] void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

class FormatCheckTest : public FormatBarTest, public ::testing::WithParamInterface<CheckCase> { };

TEST_P(FormatCheckTest, ButtonStateFollowsTheFormats)
{
    CTCharFormat cf = Format(200, false);
    CTParaFormat pf;
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = PFA_LEFT;
    GetParam().setUp(cf, pf);
    Show(cf, &pf);
    // The computed state and the state that reached the button are compared separately, so a
    // failure tells whether the rule or the button update is wrong.
    EXPECT_EQ(bar->FormatCheck(GetParam().command), GetParam().check);
    EXPECT_EQ(Check(GetParam().command), GetParam().check);
}

// A cleared mask bit means that the selection is mixed, whatever the value field holds: in the
// MixedAlignments cases wAlignment is still PFA_LEFT, yet Left and Center both give 2. The
// superscript and subscript cases change only yOffset because Format() already sets CFM_OFFSET.
INSTANTIATE_TEST_SUITE_P(States, FormatCheckTest,
    ::testing::Values(CheckCase { "MixedAlignmentsLeft",
                          [](CTCharFormat&, CTParaFormat& pf) { pf.dwMask &= ~PFM_ALIGNMENT; },
                          CTextFormatBar::kAlignLeft, 2 },
        CheckCase { "MixedAlignmentsCenter",
            [](CTCharFormat&, CTParaFormat& pf) { pf.dwMask &= ~PFM_ALIGNMENT; },
            CTextFormatBar::kCenter, 2 },
        CheckCase { "CenteredCenter",
            [](CTCharFormat&, CTParaFormat& pf) { pf.wAlignment = PFA_CENTER; },
            CTextFormatBar::kCenter, 1 },
        CheckCase { "CenteredLeft",
            [](CTCharFormat&, CTParaFormat& pf) { pf.wAlignment = PFA_CENTER; },
            CTextFormatBar::kAlignLeft, 0 },
        CheckCase { "Justified",
            [](CTCharFormat&, CTParaFormat& pf) { pf.wAlignment = PFA_JUSTIFY; },
            CTextFormatBar::kJustify, 1 },
        CheckCase { "PartlyBold", [](CTCharFormat& cf, CTParaFormat&) { cf.dwMask &= ~CFM_BOLD; },
            CTextFormatBar::kBold, 2 },
        CheckCase { "Superscript", [](CTCharFormat& cf, CTParaFormat&) { cf.yOffset = 100; },
            CTextFormatBar::kSuperscript, 1 },
        CheckCase { "SuperscriptIsNotNormal",
            [](CTCharFormat& cf, CTParaFormat&) { cf.yOffset = 100; }, CTextFormatBar::kNormalText,
            0 },
        CheckCase { "Subscript", [](CTCharFormat& cf, CTParaFormat&) { cf.yOffset = -48; },
            CTextFormatBar::kSubscript, 1 },
        CheckCase { "Bulleted",
            [](CTCharFormat&, CTParaFormat& pf) {
                // The base paragraph mask holds only PFM_ALIGNMENT, so the numbering bit has to be
                // added for wNumbering to count.
                pf.dwMask |= PFM_NUMBERING;
                pf.wNumbering = 1;
            },
            CTextFormatBar::kBullets, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

// One typed text with its outcome. `applied` is in twips, so "10.5" gives 10.5 * 20 = 210.
struct SizeCase {
    const char* name;
    const char* typed;
    LONG applied; // 0: nothing applied
    const char* message; // null: none
};
[[maybe_unused]] void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ApplySizeTest : public FormatBarTest, public ::testing::WithParamInterface<SizeCase> { };

TEST_P(ApplySizeTest, AppliesValidSizesAndRefusesTheRest)
{
    Show(Format(200, false));
    frame->heard.clear();
    // The text is set directly, without keys or focus changes, so that ApplyFontSize() alone
    // decides what happens.
    bar->GetFontSizeBox().SetWindowText(GetParam().typed);
    bar->ApplyFontSize();
    const auto sets = frame->Sets();
    if (GetParam().applied) {
        ASSERT_EQ(sets.size(), 1u);
        // The whole mask is compared: a further bit would make the owner overwrite other
        // attributes of the selected text along with the size.
        EXPECT_EQ(sets[0].cf.dwMask, CFM_SIZE);
        EXPECT_EQ(sets[0].cf.yHeight, GetParam().applied);
    } else {
        EXPECT_TRUE(sets.empty());
    }
    if (GetParam().message)
        EXPECT_EQ(Messages(), std::vector<std::string> { GetParam().message });
    else
        EXPECT_TRUE(Messages().empty());
    // This holds for refused and cleared sizes too: the owner gets a notification even when
    // nothing is applied.
    ASSERT_FALSE(frame->heard.empty());
    EXPECT_EQ(frame->heard.front().code, NM_KILLFOCUS) << "the owner hears of the leave first";
}

constexpr const char* kNotANumber = "This is not a valid number.";
constexpr const char* kOutOfRange = "The number must be between 1 and 1638.";

// "1e300" is a number and fails on its range, while the trailing letters of "12pt" make it no
// number at all. A cleared box is neither applied nor complained about. The bounds themselves are
// valid: 1 gives 20 twips and 1638 gives 32760.
INSTANTIATE_TEST_SUITE_P(Typed, ApplySizeTest,
    ::testing::Values(SizeCase { "HalfPoint", "10.5", 210, nullptr },
        SizeCase { "Largest", "1638", 32760, nullptr }, SizeCase { "Smallest", "1", 20, nullptr },
        SizeCase { "TooSmall", "0.5", 0, kOutOfRange },
        SizeCase { "TooLarge", "1639", 0, kOutOfRange },
        SizeCase { "Huge", "1e300", 0, kOutOfRange }, SizeCase { "Letters", "abc", 0, kNotANumber },
        SizeCase { "Unit", "12pt", 0, kNotANumber }, SizeCase { "Cleared", "", 0, nullptr }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormatBarTest, TypingASizeAndTabbingOnAppliesIt)
{
    // With a border to show, the border box is enabled and can take the focus that Tab passes on.
    frame->border = kBorderSolid;
    Show(Format(200, false));
    frame->heard.clear();
    QComboBox* combo = Combo(bar->GetFontSizeBox());
    ASSERT_NE(combo, nullptr);
    // Into the field with the mouse, as a person goes there.
    test_support::UserClickInto(combo->lineEdit());
    Pump();
    test_support::UserTypeOver(combo->lineEdit(), "14");
    test_support::UserKey(combo->lineEdit(), Qt::Key_Tab);

    Pump();
    const auto sets = frame->Sets();
    // Tab both ends the typing and takes the focus away, and the size must still be applied once,
    // not twice.
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].cf.yHeight, 280);
    EXPECT_TRUE(bar->GetBorderStyleBox().GetWidget()->isAncestorOf(QApplication::focusWidget())
        || CWnd::GetFocus() == &bar->GetBorderStyleBox())
        << "Tab moves on to the next box";
}

TEST_F(FormatBarTest, TabPassesOverADisabledBox)
{
    // No border to show: the border box is disabled, and Tab from the size
    // box comes round to the name box.
    Show(Format(200, false));
    // Makes sure that the box Tab should pass over really is disabled; otherwise the final check
    // would prove nothing about skipping.
    ASSERT_FALSE(bar->GetBorderStyleBox().IsWindowEnabled());
    QComboBox* combo = Combo(bar->GetFontSizeBox());
    test_support::UserClickInto(combo->lineEdit());
    Pump();
    test_support::UserKey(combo->lineEdit(), Qt::Key_Tab);
    Pump();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(bar->GetFontNameBox().GetWidget()->isAncestorOf(focus));
}

TEST_F(FormatBarTest, EscThrowsAwayWhatWasTypedAndGivesTheDrawingBack)
{
    Show(Format(240, false));
    frame->heard.clear();
    QComboBox* combo = Combo(bar->GetFontSizeBox());
    test_support::UserClickInto(combo->lineEdit());
    Pump();
    test_support::UserTypeOver(combo->lineEdit(), "30");
    test_support::UserKey(combo->lineEdit(), Qt::Key_Escape);
    Pump();
    // 240 twips are 12 pt, so the box is back at the size shown before the typing.
    EXPECT_STREQ(bar->GetFontSizeBox().GetText().GetString(), "12");
    const auto codes = frame->Codes();
    // The code is looked for anywhere in the list, because the click and the focus changes bring
    // notifications of their own.
    EXPECT_NE(std::find(codes.begin(), codes.end(), NM_RETURN), codes.end());
}

// `shown` and `applied` are twips; `up` chooses the increase or the decrease message.
struct StepMessageCase {
    const char* name;
    LONG shown;
    bool up;
    LONG applied;
};
[[maybe_unused]] void PrintTo(const StepMessageCase& c, std::ostream* os)
{
    *os << c.name;
}

class StepMessageTest : public FormatBarTest,
                        public ::testing::WithParamInterface<StepMessageCase> { };

TEST_P(StepMessageTest, TheViewsStepMessagesApplyTheNextLadderSize)
{
    Show(Format(GetParam().shown, false));
    frame->heard.clear();
    const UINT message = GetParam().up ? CTextFormatBar::IncreaseFontSizeMessage()
                                       : CTextFormatBar::DecreaseFontSizeMessage();
    EXPECT_EQ(bar->SendMessage(message, 0, 0), 1);
    const auto sets = frame->Sets();
    // A setting is expected even at the ends of the ladder, where the size does not change: 1440
    // stepped up is applied as 1440 again.
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].cf.yHeight, GetParam().applied);
}

// A size between the steps moves to a ladder size: 210 (10.5 pt) goes up to 220 (11 pt) or down to
// 180 (9 pt). A size outside the ladder lands on its nearest end whatever the direction, so 2000
// stepped up comes down to 1440 (72 pt), and 120 stepped down rises to 160 (8 pt).
INSTANTIATE_TEST_SUITE_P(Ladder, StepMessageTest,
    ::testing::Values(StepMessageCase { "UpFromHalf", 210, true, 220 },
        StepMessageCase { "DownFromHalf", 210, false, 180 },
        StepMessageCase { "UpAt72", 1440, true, 1440 },
        StepMessageCase { "UpFrom100", 2000, true, 1440 },
        StepMessageCase { "DownAt8", 160, false, 160 },
        StepMessageCase { "DownFrom6", 120, false, 160 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormatBarTest, ATypedFaceIsCutAt31BytesOnACharacterBoundary)
{
    Show(Format(200, false));
    frame->heard.clear();
    // 30 letters and a two-byte letter: 32 bytes, and the last one may not
    // be split.
    const std::string typed = std::string(30, 'q') + "\xC3\xA9";
    bar->GetFontNameBox().SetWindowText(typed.c_str());
    bar->ApplyFontName();
    const auto sets = frame->Sets();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].cf.dwMask, CFM_FACE | CFM_CHARSET);
    // Byte 31 would be the first half of the two-byte letter, so the cut falls before it and 30
    // bytes remain.
    EXPECT_EQ(std::string(sets[0].cf.szFaceName), std::string(30, 'q'));
    // The typed name is not a listed face, so the character set is the default one and the pitch
    // is 0. The next test shows a listed face bringing its own character set.
    EXPECT_EQ(sets[0].cf.bCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(sets[0].cf.bPitchAndFamily, 0);
}

TEST_F(FormatBarTest, TheStartOfANameAppliesTheFirstListedFaceWithIt)
{
    Show(Format(200, false));
    frame->heard.clear();
    bar->GetFontNameBox().SetWindowText("Liberation S");
    bar->ApplyFontName();
    const auto sets = frame->Sets();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_STREQ(sets[0].cf.szFaceName, "Liberation Sans");
    const int at = bar->GetFontNameBox().FindStringExact(-1, "Liberation Sans");
    // The test needs Liberation Sans in the box's list; the index is checked before GetEntry()
    // uses it.
    ASSERT_GE(at, 0);
    EXPECT_EQ(sets[0].cf.bCharSet, bar->GetFontNameBox().GetEntry(at)->charSet);
}

TEST_F(FormatBarTest, ChosenColoursAreAppliedAndPaintedOnTheButtons)
{
    Show(Format(200, false));
    frame->heard.clear();
    const ColorPickerMessages& m = GetColorPickerMessages();
    const COLORREF red = RGB(200, 10, 20);
    const COLORREF green = RGB(10, 190, 30);
    // The colour travels in wParam and the id of the button it is meant for in lParam. One colour
    // is sent as a finished selection and the other through the "more colours" message, as both
    // have to end in a setting.
    EXPECT_EQ(bar->SendMessage(m.selectionEndOK, red, CTextFormatBar::kFontColor), 1);
    EXPECT_EQ(bar->SendMessage(m.moreColor, green, CTextFormatBar::kFillColor), 1);
    const auto sets = frame->Sets();
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].code, FBN_SET_CHAR_FORMAT);
    EXPECT_EQ(sets[0].cf.dwMask, CFM_COLOR);
    EXPECT_EQ(sets[0].cf.dwEffects, 0u) << "automatic colour off";
    EXPECT_EQ(sets[0].cf.crTextColor, red);
    EXPECT_EQ(sets[1].code, FBN_SET_FILL_COLOR);
    EXPECT_EQ(sets[1].value, green);
    // The strips: Font Color rows 12-14 of its image, Fill Color rows 11-13
    // of the next one.
    const QImage& images = bar->GetBarImage();
    EXPECT_EQ(images.pixelColor(5, 13), QColor(200, 10, 20));
    // The button images stand side by side, 16 pixels wide each, so x = 16 + 4 is column 4 of the
    // second image.
    EXPECT_EQ(images.pixelColor(16 + 4, 12), QColor(10, 190, 30));
    EXPECT_EQ(bar->GetTextColor(), red);
    EXPECT_EQ(bar->GetFillColor(), green);
}

// Each entry from 0 to 255 gets its own grey, so the applied colour tells which entry was picked:
// entry 11 is RGB(11, 11, 11).
COLORREF GreyTable(int entry)
{
    return RGB(BYTE(entry), BYTE(entry), BYTE(entry));
}

// The open colour popup, found among the top-level windows.
CColorPopup* OpenPopup()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // The popup is not a QWidget itself. The top-level widget is its host, and the popup is
        // reached as the host's owner; hidden hosts are passed over, so a closed popup is not
        // found.
        auto* host = dynamic_cast<WndWidget*>(w);
        if (host && w->isVisible())
            if (auto* popup = dynamic_cast<CColorPopup*>(host->owner()))
                return popup;
    }
    return nullptr;
}

TEST_F(FormatBarTest, TheFontColorPopupOpensUnderTheButtonAndItsChoiceIsApplied)
{
    SetColorTableSource(GreyTable);
    Show(Format(200, false));
    frame->heard.clear();
    // What the view posts back for a click on Font Color.
    bar->PostMessage(GetColorPickerMessages().dropDown, 0, CTextFormatBar::kFontColor);
    // The message was posted, not sent, so the popup opens only when the event loop runs here.
    Pump();
    CColorPopup* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    CRect button;
    bar->GetItemRect(bar->CommandToIndex(CTextFormatBar::kFontColor), &button);
    // The popup's rectangle is in screen coordinates, so the button's has to be converted before
    // the two are compared.
    bar->ClientToScreen(&button);
    CRect placed;
    popup->GetWindowRect(&placed);
    EXPECT_EQ(placed.left, button.left);
    // Cell 9 (column 1, row 1) is table entry 11.
    const CSize cell = popup->GetGrid().GetCellSize();
    // One and a half cells from the grid's left and top edges is the middle of the second cell in
    // the second row; with cells 20 wide, x would be 30.
    test_support::UserClick(
        popup->GetGrid().GetWidget(), QPoint(cell.cx + cell.cx / 2, cell.cy + cell.cy / 2));
    Pump();
    EXPECT_EQ(OpenPopup(), nullptr);
    const auto sets = frame->Sets();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].cf.dwMask, CFM_COLOR);
    EXPECT_EQ(sets[0].cf.crTextColor, GreyTable(11));
    SetColorTableSource(nullptr);
}

TEST_F(FormatBarTest, BorderChoiceIsToldToTheOwner)
{
    Show(Format(200, false));
    frame->heard.clear();
    // Index 2 of the list is the dotted style. ApplyBorderStyle() then reports the chosen entry to
    // the owner.
    bar->GetBorderStyleBox().SetCurSel(2);
    bar->ApplyBorderStyle();
    const auto sets = frame->Sets();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].code, FBN_SET_BORDER_STYLE);
    EXPECT_EQ(sets[0].value, DWORD(kBorderDotted));
}

TEST_F(FormatBarTest, ButtonsAndBoxesAreLaidOutInOrder)
{
    Show(Format(200, false));
    // A fatal check, because the loop below uses this count to index kButtons.
    ASSERT_EQ(bar->GetCount(), 27);
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(bar->GetItemID(i), CTextFormatBar::kButtons[std::size_t(i)]) << i;
    EXPECT_EQ(bar->GetButtonSize(), CSize(23, 22));
    // The boxes stand in the bar before the Font Color button.
    const int nameX = bar->GetFontNameBox().GetWidget()->mapTo(bar->GetWidget(), QPoint()).x();
    const int sizeX = bar->GetFontSizeBox().GetWidget()->mapTo(bar->GetWidget(), QPoint()).x();
    const int borderX = bar->GetBorderStyleBox().GetWidget()->mapTo(bar->GetWidget(), QPoint()).x();
    CRect colour;
    ASSERT_TRUE(bar->GetItemRect(bar->CommandToIndex(CTextFormatBar::kFontColor), &colour));
    EXPECT_LT(nameX, sizeX);
    EXPECT_LT(sizeX, borderX);
    EXPECT_LT(borderX, colour.left);
    CString caption;
    bar->GetWindowText(caption);
    EXPECT_STREQ(caption.GetString(), "Text Box Formatting");
}

} // namespace
