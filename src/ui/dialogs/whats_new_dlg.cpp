// The What's New dialog and the plain rendering of its rich text.
#include "ui/dialogs/whats_new_dlg.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "platform/ddx.h"
#include "platform/resources.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cctype>
#include <cstdlib>
#include <vector>

namespace {

// The leading colon makes this a Qt resource path, so the text is read from the program itself and
// not from disk.
constexpr const char* kWhatsNewText = ":/tessaly/text/whatsnew.rtf";
// Groups nested deeper than this are read as plain text of the outer one.
constexpr int kDeepestGroup = 100;

// The Unicode character of a Windows-1252 byte.
char32_t FromWindows1252(unsigned char byte)
{
    static constexpr char16_t kHigh[32]
        = { 0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
              0x2039, 0x0152, 0x8D, 0x017D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
              0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178 };
    // Only 0x80 to 0x9F need the table; other bytes equal their code point. Byte 0x93 takes entry
    // 19, U+201C, while 0xE9 stays U+00E9.
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : char32_t(byte);
}

// Appends one character as one to four UTF-8 bytes, chosen by its size. U+2014 falls in the
// three-byte range and becomes E2 80 94. Values from 0x110000 up append nothing.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Gives 0 to 15, or -1 for a character that is no hex digit; the \'hh branch relies on the -1 to
// detect a broken escape.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Compares the whole control word, without its backslash and with case respected.
bool IsSkippedDestination(const std::string& word)
{
    static const char* const kSkipped[] = { "fonttbl", "colortbl", "stylesheet", "info", "pict",
        "object", "header", "footer", "headerl", "headerr", "footerl", "footerr", "listtable",
        "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "themedata", "datastore" };
    for (const char* skipped : kSkipped)
        if (word == skipped)
            return true;
    return false;
}

} // namespace

// One pass over the input with a stack of skip flags, one for each open group. Each branch moves i
// forward by at least one character, so the loop ends on malformed input too.
std::string RtfToPlainText(std::string_view rtf)
{
    std::string out;
    // For each open group: whether its text is left out.
    std::vector<bool> skipping { false };
    std::size_t i = 0;
    const std::size_t n = rtf.size();
    // Characters to pass over after a \uN (its ANSI stand-in).
    int skipAfterUnicode = 0;
    while (i < n) {
        const char c = rtf[i];
        if (c == '{') {
            // A new group inherits the flag of the one around it, so groups nested inside a font
            // table are left out as well.
            if (skipping.size() < kDeepestGroup)
                skipping.push_back(skipping.back());
            ++i;
            continue;
        }
        if (c == '}') {
            // The bottom entry stays even when there are more closing than opening braces, because
            // skipping.back() needs an element.
            if (skipping.size() > 1)
                skipping.pop_back();
            ++i;
            continue;
        }
        // Line breaks in the RTF source only lay out the file; those of the text come from control
        // words such as \par.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            if (skipAfterUnicode > 0)
                --skipAfterUnicode;
            else if (!skipping.back())
                out += c;
            ++i;
            continue;
        }
        // A control word or symbol.
        ++i;
        if (i >= n)
            break;
        const char next = rtf[i];
        if (next == '\\' || next == '{' || next == '}') {
            if (!skipping.back())
                out += next;
            ++i;
            continue;
        }
        // The flag holds until the group's closing brace, which uncovers the outer group's own
        // flag again.
        if (next == '*') {
            // An optional destination: left out.
            skipping.back() = true;
            ++i;
            continue;
        }
        if (next == '\'') {
            const int high = i + 1 < n ? HexDigit(rtf[i + 1]) : -1;
            const int low = i + 2 < n ? HexDigit(rtf[i + 2]) : -1;
            // Steps over the quote and just the valid digits: \'e9 moves three places, while in
            // \'zz only the quote goes and zz is read as ordinary text.
            i += 1 + (high >= 0 ? 1 : 0) + (high >= 0 && low >= 0 ? 1 : 0);
            if (skipAfterUnicode > 0)
                --skipAfterUnicode;
            else if (high >= 0 && low >= 0 && !skipping.back())
                AppendUtf8(out, FromWindows1252((unsigned char)(high * 16 + low)));
            continue;
        }
        // The non-breaking space becomes an ordinary one.
        if (next == '~') {
            if (!skipping.back())
                out += ' ';
            ++i;
            continue;
        }
        // Other control symbols, such as the optional hyphen \-, leave nothing in the text.
        if (!std::isalpha((unsigned char)next)) {
            ++i;
            continue;
        }
        std::string word;
        // At most 32 letters are kept; the next loop passes over the rest, so the tail of an
        // overlong word does not turn into text.
        while (i < n && std::isalpha((unsigned char)rtf[i]) && word.size() < 32)
            word += rtf[i++];
        while (i < n && std::isalpha((unsigned char)rtf[i]))
            ++i;
        bool hasNumber = false;
        long number = 0;
        bool negative = false;
        if (i < n && rtf[i] == '-') {
            negative = true;
            ++i;
        }
        while (i < n && std::isdigit((unsigned char)rtf[i])) {
            hasNumber = true;
            // Further digits are read but not added once the number has nine, so it stays at or
            // below 999999999 and fits a 32-bit long.
            if (number < 100000000)
                number = number * 10 + (rtf[i] - '0');
            ++i;
        }
        if (negative)
            number = -number;
        // One space after a control word belongs to the word; a second one is text.
        if (i < n && rtf[i] == ' ')
            ++i;
        if (IsSkippedDestination(word)) {
            skipping.back() = true;
            continue;
        }
        if (skipping.back())
            continue;
        if (word == "par" || word == "line" || word == "sect" || word == "page")
            out += '\n';
        else if (word == "tab")
            out += '\t';
        else if (word == "u" && hasNumber) {
            AppendUtf8(out, char32_t(number < 0 ? number + 65536 : number));
            skipAfterUnicode = 1;
        } else if (word == "emdash")
            AppendUtf8(out, 0x2014);
        else if (word == "endash")
            AppendUtf8(out, 0x2013);
        else if (word == "bullet")
            AppendUtf8(out, 0x2022);
        else if (word == "lquote")
            AppendUtf8(out, 0x2018);
        else if (word == "rquote")
            AppendUtf8(out, 0x2019);
        else if (word == "ldblquote")
            AppendUtf8(out, 0x201C);
        else if (word == "rdblquote")
            AppendUtf8(out, 0x201D);
    }
    return out;
}

CWhatsNewDlg::CWhatsNewDlg(CWnd* parent)
    : CDialog(IDD, parent)
{
    // Next has nothing further to show.
    OnClicked(IDC_NEXT, [] {});
}

BOOL CWhatsNewDlg::OnInitDialog()
{
    // Set before the base call, whose data exchange puts it into the check box.
    m_showAtStartup = GetAppContext().whatNewCheck;
    CDialog::OnInitDialog();
    QFile file(kWhatsNewText);
    // If the resource does not open, the dialog still shows, without this text.
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray bytes = file.readAll();
        // The text ends at its first NUL, if it has one.
        if (const int nul = bytes.indexOf('\0'); nul >= 0)
            bytes.truncate(nul);
        // The view points into bytes, which must stay alive and unchanged until the call returns.
        std::string text = RtfToPlainText(std::string_view(bytes.constData(), bytes.size()));
        // A multi-line field breaks its lines at CR LF.
        std::string shown;
        for (const char c : text) {
            if (c == '\n')
                shown += '\r';
            shown += c;
        }
        SetDlgItemText(IDC_TEXT, shown.c_str());
    }
    return TRUE;
}

void CWhatsNewDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_SHOW_AT_STARTUP, m_showAtStartup);
}

void CWhatsNewDlg::OnClose()
{
    // Ending through OnOK makes DoModal return IDOK, so RunWhatsNewDialog keeps the check box's
    // state here too.
    OnOK();
}

void RunWhatsNewDialog()
{
    CWhatsNewDlg dialog;
    CFrameContext& frame = GetFrameContext();
    const BOOL modal = frame.SetModalActive(TRUE);
    const int result = dialog.DoModal();
    // The earlier flag is put back before the result is looked at, so the error message does not
    // appear with the dialog's own modal mark still set.
    frame.SetModalActive(modal);
    // The dialog's window is gone by now, but its member still holds the exchanged value. A
    // cancelled dialog leaves the application's setting alone, and -1 means DoModal could not
    // create the window.
    if (result == IDOK)
        GetAppContext().whatNewCheck = dialog.m_showAtStartup;
    else if (result == -1)
        AfxMessageBox("The What's New dialog could not be shown.", MB_OK | MB_ICONEXCLAMATION);
}
