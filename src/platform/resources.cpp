// String table loading and the message gate.
#include "platform/resources.h"

#include <QFile>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

using StringTable = std::unordered_map<UINT, std::string>;

// Resource string ids are 16-bit.
constexpr unsigned long kMaxStringId = 0xFFFF;

bool decodeEscapes(std::string_view text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Steps onto the character after the backslash; the loop's own ++i then moves past it. A
        // backslash at the very end fails the line.
        if (++i == text.size())
            return false;
        switch (text[i]) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            return false;
        }
    }
    return true;
}

// One "id<TAB>text" line; false for anything else.
bool parseLine(std::string_view line, UINT& id, std::string& text)
{
    std::size_t tab = line.find('\t');
    // An empty id (tab first) and a line without a tab, such as a blank one, are both refused.
    if (tab == 0 || tab == std::string_view::npos)
        return false;
    unsigned long n = 0;
    for (char c : line.substr(0, tab)) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + unsigned(c - '0');
        // Checking after each digit keeps n at 655,359 or less, so a long run of digits cannot
        // overflow it.
        if (n > kMaxStringId)
            return false;
    }
    id = UINT(n);
    return decodeEscapes(line.substr(tab + 1), text);
}

// Later lines replace earlier ones with the same id, which is how AddStringTableText overrides the
// embedded strings.
void parseTable(std::string_view text, StringTable& table)
{
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // The last line may lack a newline: find gives npos, substr takes the rest and the whole
        // remainder is dropped, which ends the loop.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        UINT id = 0;
        std::string decoded;
        if (!line.starts_with('#') && parseLine(line, id, decoded))
            table.insert_or_assign(id, std::move(decoded));
    }
}

// Guards the table returned by table(). It is not recursive, so code holding it must not call
// LoadString or AddStringTableText.
std::mutex g_tableMutex;

// The embedded table, read on first use. Caller holds g_tableMutex.
StringTable& table()
{
    // The lambda runs once. If the resource does not open, the table stays empty except for what
    // AddStringTableText adds.
    static StringTable strings = [] {
        StringTable t;
        QFile file(":/tessaly/strings.txt");
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray bytes = file.readAll();
            parseTable(std::string_view(bytes.constData(), std::size_t(bytes.size())), t);
        }
        return t;
    }();
    return strings;
}

class StderrMessageHandler : public MessageHandler {
public:
    int ShowMessage(const CString& text, const CString& caption, UINT type) override
    {
        std::fprintf(stderr, "%s: %s\n", caption.GetString(), text.GetString());
        return MessageBoxDefaultResult(type);
    }
    void Beep(UINT) override { }
};

StderrMessageHandler g_stderrHandler;
// Never null: SetMessageHandler swaps null for the built-in handler, so callers use the pointer
// unchecked.
std::atomic<MessageHandler*> g_handler { &g_stderrHandler };

CString programName()
{
    CString name;
    if (!LoadString(AFX_IDS_APP_TITLE, name))
        name = "Tessaly";
    return name;
}

} // namespace

BOOL LoadString(UINT id, CString& out)
{
    std::lock_guard lock(g_tableMutex);
    const StringTable& t = table();
    auto it = t.find(id);
    if (it == t.end()) {
        out.Empty();
        return FALSE;
    }
    out = CString(it->second);
    return TRUE;
}

CString LoadStringOr(UINT id, const char* fallback)
{
    CString text;
    // A string that is present but empty also gives way to the fallback.
    if (!LoadString(id, text) || text.IsEmpty())
        text = fallback;
    return text;
}

void AddStringTableText(const char* text)
{
    if (!text)
        return;
    std::lock_guard lock(g_tableMutex);
    parseTable(text, table());
}

std::vector<int> MessageBoxButtons(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return { IDOK, IDCANCEL };
    case MB_ABORTRETRYIGNORE:
        return { IDABORT, IDRETRY, IDIGNORE };
    case MB_YESNOCANCEL:
        return { IDYES, IDNO, IDCANCEL };
    case MB_YESNO:
        return { IDYES, IDNO };
    case MB_RETRYCANCEL:
        return { IDRETRY, IDCANCEL };
    default:
        return { IDOK };
    }
}

int MessageBoxDefaultResult(UINT type)
{
    std::vector<int> buttons = MessageBoxButtons(type);
    // MB_DEFBUTTON2 is 0x100, so the shift gives index 1: for MB_YESNOCANCEL that is IDNO.
    // MB_YESNO with MB_DEFBUTTON3 gives 2, past its two buttons, and falls back to IDYES.
    std::size_t index = (type & MB_DEFMASK) >> 8;
    return buttons[index < buttons.size() ? index : 0];
}

// The handler is neither owned nor deleted here, so it must outlive its installation; the returned
// pointer can be passed back to restore the former one.
MessageHandler* SetMessageHandler(MessageHandler* handler)
{
    return g_handler.exchange(handler ? handler : &g_stderrHandler);
}

int AfxMessageBox(const char* text, UINT type, UINT)
{
    return g_handler.load()->ShowMessage(CString(text), programName(), type);
}

int AfxMessageBox(UINT stringId, UINT type, UINT)
{
    CString text;
    // A missing string is reported, yet the box is still shown, so the caller gets an answer
    // either way.
    if (!text.LoadString(stringId))
        std::fprintf(stderr, "Tessaly: message string %u is missing\n", stringId);
    return AfxMessageBox(text, type);
}

int MessageBox(const char* text, const char* caption, UINT type)
{
    return g_handler.load()->ShowMessage(CString(text), CString(caption ? caption : "Error"), type);
}

BOOL MessageBeep(UINT type)
{
    g_handler.load()->Beep(type);
    return TRUE;
}

int RecordingMessageHandler::ShowMessage(const CString& text, const CString& caption, UINT type)
{
    m_requests.push_back({ text, caption, type });
    if (m_answers.empty())
        return MessageBoxDefaultResult(type);
    // Answers are taken in the order queued and are not checked against the buttons of the box.
    int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void RecordingMessageHandler::Beep(UINT type)
{
    m_beeps.push_back(type);
}
