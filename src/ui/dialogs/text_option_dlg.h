// The small modeless "Text Option" window the text command ribbons open from
// their option button: font, style, alignment, size (or width scale), angle,
// the control lines of Text Art and whether the text is kept as outlines.
// It shows only the fields the running command uses, and its values reach
// the application's text settings when it closes (OK or Cancel alike) and
// whenever the ribbon that owns it is read back.
#pragma once

#include "platform/dialog.h"

class CKrdDoc;
class CViewPort;

// Places an option window at the mouse cursor (3 pixels lower), moved left
// or up by whole widths or heights while it would reach past the screen's
// right or bottom edge, and right or down while it lies at a negative
// position; then raises and shows it.
void PlaceOptionWindowAtCursor(CWnd& window);

// Makes the outline family `name` the current text font, keeping its weight,
// slant and size; nothing when there is no such family.
void SetTextFontFace(const CString& name);

// Fills `combo` with the outline font families the glyph service can draw.
void FillOutlineFontList(CComboBox* combo);

// The running command's values are taken at once when a field is left:
// read back directly while the document hides the cursor, else through the
// rubber band of its active view.
void ApplyOptionsToRunningCommand();

class CTextOptionDlg : public CDialog {
public:
    static constexpr UINT IDD = 4021;
    static constexpr int IDC_FONT = 3202;
    static constexpr int IDC_STYLE = 3204;
    static constexpr int IDC_ALIGN = 3203;
    static constexpr int IDC_ALIGN_LABEL = 3133;
    static constexpr int IDC_SIZE = 3015;
    static constexpr int IDC_SIZE_LABEL = 3134;
    static constexpr int IDC_WIDTH_SCALE = 3010;
    static constexpr int IDC_WIDTH_SCALE_LABEL = 3135;
    static constexpr int IDC_ANGLE = 3016;
    static constexpr int IDC_ANGLE_LABEL = 3136;
    static constexpr int IDC_VECTOR = 6114;
    static constexpr int IDC_ONE_LINE = 3564;
    static constexpr int IDC_TWO_LINES = 3565;
    static constexpr int IDC_FOUR_LINES = 3566;

    // Serves the active document's running command.
    explicit CTextOptionDlg(CWnd* parent = nullptr);

    // The opening ribbon's document: its running command decides the fields
    // and their values are taken again for it.
    void SetDocument(CKrdDoc* document);

    // The option button of a ribbon: creates the window the first time,
    // else shows it again (OK and Cancel only hide it) and raises it.
    BOOL OpenFrom(CWnd* ribbon);

    // Exchanges the fields and writes them into the application settings.
    void Apply();

    double m_size = 0.0; // drawing units
    double m_angle = 0.0; // degrees, as the user's angle convention shows it
    int m_style = 0; // 0 regular, 1 bold, 2 italic, 3 bold italic
    int m_alignment = 0; // 0 left, 1 centre, 2 right
    int m_saveAsVector = 0;
    BOOL m_vectorAllowed = FALSE;
    double m_widthScale = 1.0;
    CString m_fontFace;
    int m_oneLine = 0;
    int m_twoLines = 0;
    int m_fourLines = 0;
    CViewPort* m_view = nullptr;
    CKrdDoc* m_document = nullptr;
    BOOL m_angleDisabled = FALSE;
    WORD m_command = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void TakeSettings();
};
