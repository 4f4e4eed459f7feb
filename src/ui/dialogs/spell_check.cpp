// The spell check through a Hunspell dictionary.
#include "ui/dialogs/spell_check.h"

#include "context/frame_context.h"
#include "platform/cstring_qt.h"
#include "platform/ddx.h"
#include "platform/resources.h"
#include "platform/win_app.h"

#include <hunspell.h>

#include <QFileInfo>

#include <memory>
#include <optional>
#include <string>

namespace {

// The string resources SpellCheckText shows: the first when no dictionary is open, the second
// after a check that ran to its end.
constexpr UINT kNoDictionaryMessage = 64390;
constexpr UINT kCompleteMessage = 64391;

// The folders Debian and most other systems keep the dictionaries in.
constexpr const char* kDictionaryFolders[]
    = { "/usr/share/hunspell", "/usr/share/myspell/dicts", "/usr/share/myspell" };

// Hunspell's C interface hands out a raw handle that must go back through Hunspell_destroy; with
// this deleter, replacing or resetting the unique_ptr frees it.
struct HunspellDeleter {
    void operator()(Hunhandle* handle) const { Hunspell_destroy(handle); }
};

// The open dictionary. A null handle means none is open; TryOpen sets the fields together and
// CloseSpellDictionary clears them together.
struct Dictionary {
    std::unique_ptr<Hunhandle, HunspellDeleter> handle;
    QString name;
    // The dictionary's own encoding when it is not UTF-8 (old dictionaries
    // are in ISO 8859 code pages).
    std::optional<QStringConverter::Encoding> legacy;
};

// Opens nothing itself: it returns the one instance the whole program shares, made on the first
// call and possibly without a handle.
Dictionary& OpenDictionary()
{
    static Dictionary dictionary;
    return dictionary;
}

// The language part of a locale name ("de_DE" of "de_DE.UTF-8@euro"); only
// letters, digits, '_' and '-' are kept, so the name cannot lead outside the
// dictionary folders.
QString DictionaryBaseName(const QString& localeName)
{
    // Both cuts are needed, as a locale can carry a modifier without an encoding: "de_DE@euro" has
    // no dot and is shortened by the second. A name with any other character is refused as a whole
    // and comes back empty, which TryOpen turns down.
    QString name = localeName.section('.', 0, 0).section('@', 0, 0);
    for (QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != '_' && c != '-')
            return {};
    return name;
}

// Tries the folders in order and takes the first that has both the .aff and the .dic file and that
// Hunspell accepts. The shared dictionary is changed only after that, so a failed try leaves it as
// it was.
bool TryOpen(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const char* folder : kDictionaryFolders) {
        const QString base = QString::fromUtf8(folder) + '/' + name;
        if (!QFileInfo::exists(base + ".aff") || !QFileInfo::exists(base + ".dic"))
            continue;
        const QByteArray aff = (base + ".aff").toLocal8Bit();
        const QByteArray dic = (base + ".dic").toLocal8Bit();
        std::unique_ptr<Hunhandle, HunspellDeleter> handle(
            Hunspell_create(aff.constData(), dic.constData()));
        if (!handle)
            continue;
        Dictionary& dictionary = OpenDictionary();
        const QByteArray encoding = QByteArray(Hunspell_get_dic_encoding(handle.get())).toUpper();
        dictionary.legacy.reset();
        if (encoding != "UTF-8")
            dictionary.legacy = QStringConverter::Latin1;
        dictionary.handle = std::move(handle);
        dictionary.name = name;
        return true;
    }
    return false;
}

QByteArray ToDictionary(const QString& word)
{
    if (OpenDictionary().legacy)
        return word.toLatin1();
    return word.toUtf8();
}

QString FromDictionary(const char* word)
{
    if (OpenDictionary().legacy)
        return QString::fromLatin1(word);
    return QString::fromUtf8(word);
}

// Combining marks count as part of a word, so an "e" followed by a separate accent does not split
// it.
bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}
// Takes the typewriter apostrophe and the curly one (U+2019), which typeset text uses.
bool IsApostrophe(QChar c)
{
    return c == '\'' || c == QChar(0x2019);
}

// The next word of `text` from `from`: letters, digits and apostrophes
// between them. False when there is none.
bool NextWord(const QString& text, qsizetype from, qsizetype& start, qsizetype& length)
{
    // In "say 'don't' now" from 3, the blank and the opening quote are skipped and the word starts
    // at 5. The apostrophe at 8 has a letter after it and is stepped over with it; the one at 10
    // has none, so the word ends there with length 5.
    qsizetype i = from;
    while (i < text.size() && !IsWordChar(text[i]))
        ++i;
    if (i >= text.size())
        return false;
    start = i;
    while (i < text.size()) {
        if (IsWordChar(text[i]))
            ++i;
        else if (IsApostrophe(text[i]) && i + 1 < text.size() && IsWordChar(text[i + 1]))
            i += 2;
        else
            break;
    }
    length = i - start;
    return true;
}

// A word of digits only is a number, not a word to check.
bool IsNumber(const QString& word)
{
    // "2024" is passed over, while "3rd" still goes to the dictionary.
    for (QChar c : word)
        if (!c.isDigit())
            return false;
    return true;
}

} // namespace

BOOL OpenSpellDictionary(const QString& localeName)
{
    // Closing first means that when neither the locale's dictionary nor en_US opens, none is left
    // open, rather than the previous one.
    CloseSpellDictionary();
    if (TryOpen(DictionaryBaseName(localeName)))
        return TRUE;
    return TryOpen(QStringLiteral("en_US")) ? TRUE : FALSE;
}

void CloseSpellDictionary()
{
    Dictionary& dictionary = OpenDictionary();
    dictionary.handle.reset();
    dictionary.name.clear();
    dictionary.legacy.reset();
}

BOOL HasSpellDictionary()
{
    return OpenDictionary().handle != nullptr;
}

QString SpellDictionaryName()
{
    return OpenDictionary().name;
}

BOOL IsKnownWord(const QString& word)
{
    Hunhandle* handle = OpenDictionary().handle.get();
    if (!handle)
        return TRUE;
    // The converted bytes are a temporary that lives until the end of this call, so the pointer to
    // them must not be kept.
    return Hunspell_spell(handle, ToDictionary(word).constData()) != 0;
}

QStringList SuggestWords(const QString& word)
{
    QStringList words;
    Hunhandle* handle = OpenDictionary().handle.get();
    if (!handle)
        return words;
    // Hunspell allocates the list, so each entry is copied into a QString before
    // Hunspell_free_list releases it.
    char** list = nullptr;
    const int count = Hunspell_suggest(handle, &list, ToDictionary(word).constData());
    for (int i = 0; i < count; ++i)
        words << FromDictionary(list[i]);
    if (list)
        Hunspell_free_list(handle, &list, count);
    return words;
}

// --- CSpellCheckDlg ----------------------------------------------------------

CSpellCheckDlg::CSpellCheckDlg(const QString& word, const QStringList& suggestions, CWnd* parent)
    : CDialog(IDD, parent)
    , m_word(FromQString(word))
    , m_replacement(FromQString(suggestions.isEmpty() ? word : suggestions.front()))
    , m_suggestions(suggestions)
{
    // Choosing a suggestion only fills the replacement field, so the user can still edit it before
    // Change.
    OnNotification(IDC_SUGGESTIONS, LBN_SELCHANGE, [this] {
        auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_SUGGESTIONS));
        if (!list || list->GetCurSel() < 0)
            return;
        CString chosen;
        list->GetText(list->GetCurSel(), chosen);
        SetDlgItemText(IDC_REPLACEMENT, chosen);
    });
    // The first click of a double click has already selected the row and copied it to the
    // replacement field, so accepting is all that is left.
    OnNotification(IDC_SUGGESTIONS, LBN_DBLCLK, [this] { OnOK(); });
    OnClicked(IDC_CHANGE, [this] { OnOK(); });
    OnClicked(IDC_IGNORE, [this] { EndDialog(IDIGNORE); });
}

BOOL CSpellCheckDlg::OnInitDialog()
{
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_SUGGESTIONS))) {
        list->ResetContent();
        for (const QString& word : m_suggestions)
            list->AddString(FromQString(word));
        // Selects the row that matches the first suggestion the constructor put in m_replacement.
        if (!m_suggestions.isEmpty())
            list->SetCurSel(0);
    }
    return CDialog::OnInitDialog();
}

void CSpellCheckDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_WORD, m_word);
    DDX_Text(dx, IDC_REPLACEMENT, m_replacement);
}

// --- The check ----------------------------------------------------------------

BOOL SpellCheckText(CString& text)
{
    if (!HasSpellDictionary()) {
        AfxMessageBox(kNoDictionaryMessage, MB_OK);
        return FALSE;
    }
    // The source is never altered; the corrected text grows in `result`. Replacements of another
    // length therefore cannot shift the positions, and a replacement is not itself checked again.
    const QString source = ToQString(text);
    QString result;
    qsizetype copied = 0;
    qsizetype start = 0;
    qsizetype length = 0;
    CFrameContext& frame = GetFrameContext();
    bool cancelled = false;
    // On each pass `result` holds the corrected form of the first `copied` units of the source.
    // For "teh 12", "teh" moves `copied` to 3, then the blank and "12" are taken over unasked and
    // it becomes 6.
    while (NextWord(source, copied, start, length)) {
        const QString word = source.mid(start, length);
        result += source.mid(copied, start - copied);
        copied = start + length;
        if (IsNumber(word) || IsKnownWord(word)) {
            result += word;
            continue;
        }
        CSpellCheckDlg question(word, SuggestWords(word), AfxGetMainWnd());
        const BOOL wasModal = frame.SetModalActive(TRUE);
        const int answer = question.DoModal();
        frame.SetModalActive(wasModal);
        if (answer == IDOK) {
            result += ToQString(question.m_replacement);
            continue;
        }
        // Ignore and Cancel both keep the word as it stands; any answer other than Ignore also
        // ends the loop.
        result += word;
        if (answer != IDIGNORE) {
            cancelled = true;
            break;
        }
    }
    // Adds what follows the last word handled: closing punctuation after a full run, or the whole
    // unchecked rest after a cancel.
    result += source.mid(copied);
    text = FromQString(result);
    if (!cancelled)
        AfxMessageBox(kCompleteMessage, MB_OK);
    return TRUE;
}

CString MakeSingleLineText(const CString& text, int maxChars)
{
    // Each break character is replaced on its own, so a carriage return and line feed pair turns
    // into two blanks.
    QString line = ToQString(text);
    for (QChar& c : line)
        if (c == '\r' || c == '\n')
            c = ' ';
    // Cut by whole characters: a surrogate pair stays together.
    qsizetype units = 0;
    // `units` counts UTF-16 units and `chars` whole characters. With a limit of 2, a letter
    // followed by an emoji gives 1 + 2 = 3 units, so both are kept whole. A limit of zero or less
    // empties the text.
    for (int chars = 0; chars < maxChars && units < line.size(); ++chars)
        units += line[units].isHighSurrogate() && units + 1 < line.size() ? 2 : 1;
    line.truncate(units);
    return FromQString(line);
}

CString MakeCrLfText(const CString& text)
{
    // Working on bytes is sound in UTF-8, where a carriage return byte never occurs inside a
    // longer character. "a\rb\r\n" becomes "a\r\nb\r\n"; a line feed standing alone is passed
    // through unchanged.
    std::string out;
    const std::string in(text.GetString(), size_t(text.GetLength()));
    out.reserve(in.size() + 8);
    for (size_t i = 0; i < in.size(); ++i) {
        out += in[i];
        if (in[i] == '\r' && (i + 1 >= in.size() || in[i + 1] != '\n'))
            out += '\n';
    }
    return CString(out);
}
