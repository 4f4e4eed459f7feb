// The ribbons of Text Block (10314) and Auto Sign (10470): the multi-line
// text itself, the block's line spacing or the sign's layout, the text
// option window, the style pick, the spell check (Text Block) and a text
// file read into the text (Auto Sign). The text and values stay in the
// application settings for the next block.
#pragma once

#include "ui/dialogs/text_option_dlg.h"
#include "ui/framework/kd_dialog.h"

#include <memory>

class CKrdDoc;
class CViewPort;

// What the two ribbons share: the text, the option window and the
// "unchanged" flag, which lets the block's rubber band reuse its outline.
class CTextEntryRibbon : public CKdDialog {
public:
    static constexpr int IDC_TEXT = 6640;
    static constexpr int IDC_OPTION = 3009;
    static constexpr int IDC_PICK_STYLE = 6146;

    CTextEntryRibbon(WORD command, CWnd* parent);
    ~CTextEntryRibbon() override;

    // Keeps the ribbon's values in the settings, then closes the window.
    void CloseRibbonWindow() override;

    // Moves the option window's values into the settings (nothing without
    // it); any value that differs from the setting clears `unchanged`.
    void ApplyTextOptions();
    // The option button: opens the option window, or shows it again.
    void OpenOptions();
    CTextOptionDlg* GetOptionsDialog() const { return m_options.get(); }

    CString m_text;
    CViewPort* m_view = nullptr;
    CKrdDoc* m_document = nullptr;
    int m_unchanged = 0;

protected:
    BOOL OnInitDialog() override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;
    // The values kept when the window closes.
    virtual void KeepValues() = 0;
    // Exchanges the text, refusing one longer than the field takes.
    BOOL ExchangeText(CDataExchange* dx);

private:
    std::unique_ptr<CTextOptionDlg> m_options;
};

class CTextBlockRibbon : public CTextEntryRibbon {
public:
    static constexpr int IDC_LINE_SPACING = 6639;
    static constexpr int IDC_VERTICAL = 3567;
    static constexpr int IDC_SPELL_CHECK = 3508;

    CTextBlockRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    // The spell check of the text; its line breaks stay.
    void SpellCheck();

    double m_lineSpacing = 1.0;
    int m_lineSpacingEdited = 0;
    int m_verticalText = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void KeepValues() override;
};

class CTextSignRibbon : public CTextEntryRibbon {
public:
    static constexpr int IDC_SPACE_RATIO = 3505;
    static constexpr int IDC_WIDTH = 3503;
    static constexpr int IDC_HEIGHT = 3504;
    static constexpr int IDC_TEXT_SCALE = 3506;
    static constexpr int IDC_READ_FILE = 3507;

    CTextSignRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    // An empty text takes the last block's text first.
    void StoreSettings(CKrdDoc& document) override;

    // Reads a text file into the text at the caret (or over the selection).
    void ReadTextFile();
    // The same with the file already chosen; FALSE when it cannot be read
    // (message 64009).
    BOOL InsertTextFile(const CString& path);

    double m_spaceRatio = 1.0;
    double m_width = 10.0;
    double m_height = 5.0;
    double m_textScale = 1.0;
    int m_spaceRatioEdited = 0;
    int m_widthEdited = 0;
    int m_heightEdited = 0;
    int m_textScaleEdited = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void KeepValues() override;
};
