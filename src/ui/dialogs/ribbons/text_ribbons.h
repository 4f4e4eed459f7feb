// The ribbons of the commands that place a single line of text along lines,
// arcs and areas: Text Line (and Text Fit-1/-2, Text Patch, Attribute,
// Balloon), Text Arc (and Text Contour), Text Art typed on the drawing and
// Text Fit, which chooses one of the line commands at the first click.
// Text Line and Text Arc offer the recent texts and keep the text they close
// with among them.
#pragma once

#include "ui/dialogs/text_option_dlg.h"
#include "ui/framework/kd_dialog.h"

#include <functional>
#include <memory>
#include <vector>

class CKrdDoc;
class CViewPort;
struct TextListBlock;

// The recent texts: a text used again moves to the newest place (the older
// entry that matches it goes, `matchCase` deciding what matches); a new one
// is added, the oldest dropping out of a full list. An empty text is kept
// too. A text longer than a slot is cut at a character boundary.
void RememberRecentText(TextListBlock& list, const CString& text, bool matchCase);
// The list's texts, newest first.
std::vector<CString> RecentTextsNewestFirst(const TextListBlock& list);

// The text command Text Fit turns into: `lines` is the radio choice (0 one
// line, 1 two lines, 2 four lines), then the two check boxes.
WORD TextFitCommand(int lines, BOOL eraseLines, BOOL fitToLength);

// What Text Line and Text Arc share: the text with the recent texts, the
// option window and the style pick.
class CSingleLineTextRibbon : public CKdDialog {
public:
    static constexpr int IDC_TEXT = 3014;
    static constexpr int IDC_OPTION = 3009;
    static constexpr int IDC_PICK_STYLE = 6146;
    static constexpr int IDC_VERTICAL = 3567;
    static constexpr int IDC_SPELL_CHECK = 3508;
    static constexpr int kMostChars = 200;

    CSingleLineTextRibbon(WORD command, CWnd* parent);
    ~CSingleLineTextRibbon() override;

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    // Drops the option window and keeps the text shown among the recent
    // texts, whether the command completed or not.
    void CloseRibbonWindow() override;

    // The option button: opens the option window, or shows it again.
    void OpenOptions();
    CTextOptionDlg* GetOptionsDialog() const { return m_options.get(); }
    // The option window's values into the settings; nothing without it.
    void ApplyTextOptions();

    CString m_text;
    CViewPort* m_view = nullptr;
    CKrdDoc* m_document = nullptr;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;
    // Whether "road" and "Road" are two recent texts.
    virtual bool RecentTextsMatchCase() const = 0;
    // Stores the text as the command's text and the current text.
    void StoreText(CKrdDoc& document);
    void SelectWholeText();

private:
    std::unique_ptr<CTextOptionDlg> m_options;
};

class CTextLineRibbon : public CSingleLineTextRibbon {
public:
    CTextLineRibbon(WORD command, CWnd* parent);

    // Attribute and Balloon take the ribbon's text; the line commands take
    // theirs from the drawing, so they never store it here.
    void StoreSettings(CKrdDoc& document) override;
    // The spell check of the text; the result is made a single line.
    void SpellCheck();

    int m_verticalText = 0;

protected:
    BOOL OnInitDialog() override;
    bool RecentTextsMatchCase() const override { return false; }
};

class CTextArcRibbon : public CSingleLineTextRibbon {
public:
    CTextArcRibbon(WORD command, CWnd* parent);

    // Text Arc takes the text and the options; Text Contour nothing.
    void StoreSettings(CKrdDoc& document) override;

protected:
    BOOL OnInitDialog() override;
    bool RecentTextsMatchCase() const override { return true; }
};

// Text Art typed on the drawing (10110): font, size, the style and
// alignment toggles and vertical text. A toggle, the vertical box or a font
// chosen redraws the text being typed in its new form at once.
class CTextArtRibbon : public CKdDialog {
public:
    static constexpr int IDC_FONT = 3202;
    static constexpr int IDC_SIZE = 3015;
    static constexpr int IDC_BOLD = 6904;
    static constexpr int IDC_ITALIC = 6907;
    static constexpr int IDC_UNDERLINE = 6905;
    static constexpr int IDC_LEFT = 6906;
    static constexpr int IDC_CENTRE = 6903;
    static constexpr int IDC_RIGHT = 3096;
    static constexpr int IDC_PICK_STYLE = 6146;
    static constexpr int IDC_VERTICAL = 3567;
    static constexpr int IDC_SPELL_CHECK = 3508;

    CTextArtRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    // Vertical text, the font face, then the values (ReadSettings).
    void StoreSettings(CKrdDoc& document) override;

    // A press of a toggle button (one of the six ids above).
    void PressToggle(int id);
    // Exchanges the fields and writes them, with the toggles, into the
    // settings.
    void ApplySettings();
    // The values into the settings (the fields already exchanged).
    void ReadSettings();
    // The text being typed drawn again after `change`: erased in the form it
    // was drawn in, the ribbon read, drawn in the new form. Without typing
    // under way only `change` runs.
    void RedrawTypedTextAround(const std::function<void()>& change);
    void RefreshTypedText();
    // The spell check of the text typed on the drawing.
    void SpellCheck();

    int m_verticalText = 0;
    double m_size = 1.0; // drawing units
    int m_sizeEdited = 0;
    double m_angle = 0.0;
    int m_style = 0;
    int m_alignment = 0;
    int m_saveAsVector = 0;
    CString m_fontFace;
    int m_oneLine = 0;
    int m_twoLines = 1;
    int m_fourLines = 0;
    CViewPort* m_view = nullptr;
    CKrdDoc* m_document = nullptr;
    WORD m_commandId = 0;
    BOOL m_bold = FALSE;
    BOOL m_italic = FALSE;
    BOOL m_underline = FALSE;
    BOOL m_left = FALSE;
    BOOL m_right = FALSE;
    BOOL m_centre = FALSE;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;
    // Enter takes the values (the typed text redrawn in them), then gives
    // the focus back to the view.
    void OnOK() override;

private:
    BOOL* ToggleState(int id);
};

// Text Fit (15420): the choice read at the first click in the drawing.
class CTextFitRibbon : public CKdDialog {
public:
    static constexpr int IDC_ONE_LINE = 6908;
    static constexpr int IDC_TWO_LINES = 6909;
    static constexpr int IDC_FOUR_LINES = 6910;
    static constexpr int IDC_FIT = 6911;
    static constexpr int IDC_ERASE = 6912;

    CTextFitRibbon(WORD command, CWnd* parent);

    // The fields exchanged and the text command they choose.
    WORD CommandForClick() override;

    int m_fitToLength = 0;
    int m_eraseLines = 0;
    int m_lines = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// The factory's answer for the text commands above, else null.
std::unique_ptr<CCommandRibbon> MakeTextRibbon(WORD command, CWnd* parent);
