// Dialog templates: the text form read and refused, every shipped template
// loaded and built, and dialog units turned into pixels.
#include "platform/dialog.h"
#include "platform/resources.h"

#include "wnd_test_support.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Three things are checked here: that the template parser turns text into the expected fields or
// refuses it with a line number, that the shipped templates build into windows, and that dialog
// units become the right pixels. Parser tests work on strings held in the code, while the others
// load templates by name or number and create real dialogs from them. The pixel tests first set
// the screen to 96 dpi, because their expected numbers hold for that setting. Tests on shipped
// templates swap in a recording message handler, so a complaint becomes a value to check.
std::string Text(const CRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right)
        + "," + std::to_string(r.bottom);
}

// Puts its own handler in place for as long as the object lives and gives the earlier one back in
// the destructor. Recorders that overlap must therefore end in the reverse order of their making.
class MessageRecorder {
public:
    MessageRecorder() { m_previous = SetMessageHandler(&handler); }
    ~MessageRecorder() { SetMessageHandler(m_previous); }
    // A copy's destructor would put the earlier handler back a second time, and the handler
    // registered is the member of one particular object, so copying is ruled out.
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    RecordingMessageHandler handler;

private:
    MessageHandler* m_previous = nullptr;
};

constexpr const char* kGood = R"(# a comment
DIALOG 300
CAPTION "Two \"words\""
SIZE 100 50
FONT 10 "Arial"
STYLE WS_POPUP | WS_CAPTION | DS_MODALFRAME
STATIC -1 "&Name:" 4 4 30 8
EDIT 10 "" 36 2 60 12 WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL
BUTTON 11 "Go" 0x10 20 30 14 BS_DEFPUSHBUTTON NOT WS_VISIBLE
)";

TEST(DialogTemplateText, ReadsHeaderAndControls)
{
    CString error;
    // An empty result means refusal; the reason is then in error, which the assertion prints.
    auto t = ParseDialogTemplate(kGood, "300", error);
    ASSERT_TRUE(t) << error.GetString();
    EXPECT_EQ(t->id, 300);
    EXPECT_EQ(t->name, "300");
    EXPECT_EQ(t->caption, "Two \"words\"");
    EXPECT_EQ(t->cx, 100);
    EXPECT_EQ(t->cy, 50);
    EXPECT_EQ(t->pointSize, 10);
    EXPECT_EQ(t->faceName, "Arial");
    EXPECT_EQ(t->style, WS_POPUP | WS_CAPTION | DS_MODALFRAME);
    ASSERT_EQ(t->controls.size(), 3u);
    const DialogControlTemplate& button = t->controls[2];
    EXPECT_EQ(button.cls, ControlClass::Button);
    EXPECT_EQ(button.id, 11);
    EXPECT_EQ(button.text, "Go");
    // The text gives this position as 0x10, so hexadecimal numbers are read as well as decimal
    // ones.
    EXPECT_EQ(button.x, 16);
    // Comment lines count too, which keeps the number in step with what an editor shows.
    EXPECT_EQ(button.line, 9);
    // Controls are visible children unless the line takes WS_VISIBLE out.
    EXPECT_EQ(button.style, WS_CHILD | BS_DEFPUSHBUTTON);
    EXPECT_EQ(
        t->controls[1].style, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    EXPECT_EQ(t->controls[0].id, -1);
}

// One faulty text with the line, counted from 1, and a fragment of the message it must produce.
// The field what also becomes part of the test's name, so it must be unique and hold just letters,
// digits and underscores.
struct BadTemplate {
    const char* what;
    const char* text;
    int line;
    const char* says;
};
// GoogleTest finds this by the argument's type and prints the case's name instead of its raw
// bytes.
void PrintTo(const BadTemplate& b, std::ostream* os)
{
    *os << b.what;
}

class RefusedTemplate : public ::testing::TestWithParam<BadTemplate> { };

TEST_P(RefusedTemplate, NamesTheTemplateAndTheLine)
{
    const BadTemplate& b = GetParam();
    CString error;
    EXPECT_FALSE(ParseDialogTemplate(b.text, "Broken", error));
    const std::string e = error.GetString();
    // The name in the message is the one passed to the parser, "Broken", not the 1 on the DIALOG
    // line.
    EXPECT_NE(
        e.find("Dialog template Broken, line " + std::to_string(b.line) + ":"), std::string::npos)
        << e;
    EXPECT_NE(e.find(b.says), std::string::npos) << e;
}

INSTANTIATE_TEST_SUITE_P(DialogTemplateText, RefusedTemplate,
    ::testing::Values(BadTemplate { "unknown_class",
                          "DIALOG 1\nSIZE 10 10\nSLIDER 5 \"\" 0 0 1 1\n", 3, "unknown keyword" },
        BadTemplate { "unknown_style", "DIALOG 1\nSIZE 10 10\nEDIT 5 \"\" 0 0 1 1 ES_BOLD\n", 3,
            "unknown style \"ES_BOLD\"" },
        BadTemplate { "text_not_closed", "DIALOG 1\nSIZE 10 10\n\nSTATIC 5 \"abc 0 0 1 1\n", 4,
            "not closed" },
        BadTemplate { "missing_height", "DIALOG 1\nSIZE 10 10\nBUTTON 1 \"OK\" 0 0 50\n", 3,
            "expected class id" },
        BadTemplate { "letters_for_a_number", "DIALOG 1\nSIZE 10 1O\n", 2, "must be a number" },
        BadTemplate {
            "unquoted_text", "DIALOG 1\nSIZE 10 10\nBUTTON 1 OK 0 0 5 5\n", 3, "must be quoted" },
        BadTemplate {
            "control_before_size", "DIALOG 1\nBUTTON 1 \"OK\" 0 0 5 5\n", 2, "must come before" },
        BadTemplate { "header_after_controls",
            "DIALOG 1\nSIZE 9 9\nBUTTON 1 \"\" 0 0 5 5\nFONT 8 \"Arial\"\n", 4,
            "before the controls" },
        BadTemplate { "id_used_twice",
            "DIALOG 1\nSIZE 9 9\nEDIT 4 \"\" 0 0 5 5\nEDIT 4 \"\" 0 0 5 5\n", 4, "used twice" },
        BadTemplate { "size_given_twice", "DIALOG 1\nSIZE 9 9\nSIZE 9 9\n", 3, "given twice" },
        BadTemplate { "huge_width", "DIALOG 1\nSIZE 99999999 9\n", 2, "out of range" },
        BadTemplate { "no_dialog_line", "SIZE 9 9\n", 1, "no DIALOG line" },
        BadTemplate { "empty", "# nothing\n", 1, "no DIALOG line" }),
    [](const auto& info) { return std::string(info.param.what); });

// Every template the program ships is read without complaint and builds a
// window holding each of its controls.
TEST(ShippedTemplates, EveryOneLoadsAndBuilds)
{
    // Installed before the first load, so the check after the loop covers the whole run.
    MessageRecorder messages;
    const std::vector<CString> names = DialogTemplateNames();
    ASSERT_FALSE(names.empty());
    for (const CString& name : names) {
        SCOPED_TRACE(name.GetString());
        auto t = LoadDialogTemplate(name);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->name, name);
        // A page of a sheet (a child template) is built inside a window, as
        // its sheet builds it.
        DialogTemplate hostTemplate = *t;
        // The host borrows the page's other settings but becomes a popup without controls, so it
        // can stand alone and adds no ids of its own.
        hostTemplate.style = WS_POPUP;
        hostTemplate.controls.clear();
        CDialog host;
        const bool child = t->style & WS_CHILD;
        if (child) {
            ASSERT_TRUE(host.CreateIndirect(hostTemplate));
        }
        // Declared after host, so it is destroyed before its parent in each pass.
        CDialog dialog;
        ASSERT_TRUE(dialog.CreateIndirect(*t, child ? &host : nullptr));
        for (const DialogControlTemplate& c : t->controls) {
            // Controls with id -1, such as labels, cannot be told apart by id, so they are not
            // looked up.
            if (c.id == -1)
                continue;
            CWnd* item = dialog.GetDlgItem(c.id);
            ASSERT_NE(item, nullptr) << "control " << c.id;
            // Both sides are reduced to yes or no before comparing, as the mask leaves a large bit
            // value and not 1.
            EXPECT_EQ(bool(item->GetStyle() & WS_VISIBLE), bool(c.style & WS_VISIBLE));
        }
        dialog.DestroyWindow();
    }
    EXPECT_TRUE(messages.handler.requests().empty());
}

TEST(ShippedTemplates, AMissingTemplateIsRefusedWithAMessage)
{
    MessageRecorder messages;
    CDialog dialog(424242);
    // -1 stands for a dialog that could not be made, which keeps it apart from IDOK and IDCANCEL.
    EXPECT_EQ(dialog.DoModal(), -1);
    ASSERT_EQ(messages.handler.requests().size(), 1u);
    EXPECT_EQ(messages.handler.requests()[0].text, "Dialog template 424242 is missing.");
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

// The stand-in for the dialog font gives the base units the layouts were
// drawn for; everything below hangs on them.
TEST(DialogUnits, TemplateFontBaseUnits)
{
    SetScreenDpi(96);
    const DialogBaseUnits units = GetDialogBaseUnits("MS Sans Serif", 8);
    EXPECT_EQ(units.cx, 6);
    EXPECT_EQ(units.cy, 12);
    // The face name is matched without regard to case, and a name with no substitute, like Symbol
    // below, comes back unchanged.
    EXPECT_EQ(SubstituteDialogFace("ms sans serif"), "Liberation Sans");
    EXPECT_EQ(SubstituteDialogFace("Courier New"), "Liberation Mono");
    EXPECT_EQ(SubstituteDialogFace("Symbol"), "Symbol");
}

struct Placement {
    UINT dialog;
    int id;
    // A height of 0, as in CRect(216, 5, 312, 5), means that the height is not checked.
    CRect pixels; // in the dialog's client area
};
void PrintTo(const Placement& p, std::ostream* os)
{
    *os << p.dialog << "/" << p.id;
}

class ControlPlacement : public ::testing::TestWithParam<Placement> { };

TEST_P(ControlPlacement, FollowsTheDialogUnits)
{
    const Placement& p = GetParam();
    SetScreenDpi(96);
    CDialog dialog;
    auto t = LoadDialogTemplate(p.dialog);
    ASSERT_TRUE(t);
    ASSERT_TRUE(dialog.CreateIndirect(*t));
    CWnd* item = dialog.GetDlgItem(p.id);
    ASSERT_NE(item, nullptr);
    CRect r;
    item->GetWindowRect(&r);
    // GetWindowRect answers in screen coordinates; without this step the result would depend on
    // where the window was placed.
    dialog.ScreenToClient(&r);
    EXPECT_EQ(r.left, p.pixels.left);
    EXPECT_EQ(r.top, p.pixels.top);
    EXPECT_EQ(r.Width(), p.pixels.Width());
    // A combo box is as high as its selection field, whatever the template
    // gives for its list.
    if (p.pixels.Height() > 0) {
        EXPECT_EQ(r.Height(), p.pixels.Height());
    }
    dialog.DestroyWindow();
}

// Base units 6 x 12: x * 6 / 4, y * 12 / 8, rounded half away from zero.
INSTANTIATE_TEST_SUITE_P(RibbonTemplates, ControlPlacement,
    ::testing::Values(
        // The polygon ribbon: sides edit, its arrows, the orientation combo.
        Placement { 4007, 3011, CRect(75, 5, 120, 23) },
        Placement { 4007, 7035, CRect(120, 5, 135, 23) },
        Placement { 4007, 3201, CRect(216, 5, 312, 5) },
        // The arrow ribbon: size edit and the picture combo.
        Placement { 4032, 3015, CRect(72, 6, 144, 24) },
        Placement { 4032, 3206, CRect(219, 5, 303, 5) },
        // The date and time dialog.
        Placement { 189, 1009, CRect(11, 11, 180, 23) },
        Placement { 189, 1018, CRect(11, 27, 180, 158) },
        Placement { 189, 1, CRect(192, 11, 267, 32) },
        Placement { 189, 2, CRect(192, 36, 267, 57) }),
    [](const auto& info) {
        // Gives names such as dialog4007_control3011, so each pair of dialog and control may be
        // listed once.
        return "dialog" + std::to_string(info.param.dialog) + "_control"
            + std::to_string(info.param.id);
    });

TEST(DialogUnits, DialogClientSizeAndMapDialogRect)
{
    SetScreenDpi(96);
    CDialog dialog;
    auto t = LoadDialogTemplate(189);
    ASSERT_TRUE(t);
    ASSERT_TRUE(dialog.CreateIndirect(*t));
    CRect client;
    dialog.GetClientRect(&client);
    // A width of 278 fits 185 units: 185 * 6 / 4 = 277.5, rounded up. The height fits 112 units:
    // 112 * 12 / 8 = 168.
    EXPECT_EQ(Text(client), "0,0,278,168");
    CRect r(4, 8, 8, 16);
    // Horizontal values go by 6 / 4 and vertical ones by 12 / 8: 4 becomes 6, 8 becomes 12 down
    // and 12 across, and 16 becomes 24.
    dialog.MapDialogRect(&r);
    EXPECT_EQ(Text(r), "6,12,12,24");
    CString caption;
    dialog.GetWindowText(caption);
    EXPECT_EQ(caption, "Date and Time");
    dialog.DestroyWindow();
}

} // namespace
