// The spell check of the texts the text commands place. The program has no
// dictionary of its own: it opens a Hunspell dictionary at start-up (the
// locale's, else American English) and asks the user about each word the
// dictionary does not know, in a dialog of its own.
#pragma once

#include "platform/cstring.h"
#include "platform/dialog.h"

#include <QString>
#include <QStringList>

// Opens the dictionary of `localeName` ("de_DE", "en_US.UTF-8"...) from the
// system's Hunspell folders, else the American English one; the one opened
// before is closed. TRUE when one opened.
BOOL OpenSpellDictionary(const QString& localeName);
void CloseSpellDictionary();
BOOL HasSpellDictionary();
// The name of the dictionary open ("en_US"), empty without one.
QString SpellDictionaryName();
// Whether the open dictionary knows `word` (TRUE without a dictionary), and
// its suggestions for it.
BOOL IsKnownWord(const QString& word);
QStringList SuggestWords(const QString& word);

// The question about one unknown word: the word (read only), the text it is
// changed to, the dictionary's suggestions. Change ends it with IDOK and the
// replacement, Ignore with IDIGNORE, Cancel with IDCANCEL.
class CSpellCheckDlg : public CDialog {
public:
    static constexpr UINT IDD = 4190;
    static constexpr int IDC_WORD = 7401;
    static constexpr int IDC_REPLACEMENT = 7402;
    static constexpr int IDC_SUGGESTIONS = 7403;
    static constexpr int IDC_CHANGE = 7404;
    static constexpr int IDC_IGNORE = 7405;

    CSpellCheckDlg(const QString& word, const QStringList& suggestions, CWnd* parent = nullptr);

    CString m_word;
    CString m_replacement; // the first suggestion, else the word itself
    QStringList m_suggestions;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

// Checks `text` (UTF-8) word by word with the dialog above and gives back the
// whole text with the changes made, also when the user cancels part way
// (the changes made before the cancel stay). A check run to the end says
// "Spell check is complete" (64391), a cancelled one nothing. Without a
// dictionary: message 64390 and FALSE, `text` untouched.
BOOL SpellCheckText(CString& text);

// The corrected text as a single-line field takes it: carriage returns and
// line feeds become blanks and the text is cut to `maxChars` characters
// (never inside a character's UTF-8 bytes).
CString MakeSingleLineText(const CString& text, int maxChars = 200);

// The corrected text as the multi-line text block takes it: every carriage
// return not followed by a line feed gets one, also at the very end.
CString MakeCrLfText(const CString& text);
