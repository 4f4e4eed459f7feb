// The Bearing command's ribbon: the measured direction and distance between
// the first two points as the text the command places, "Reverse Text", and
// the modeless "Bearing Options" window (the text's font, size and
// alignment, the angle and distance formats).
#pragma once

#include "ui/framework/kd_dialog.h"

#include <memory>

class CKrdDoc;
class CViewPort;

class CBearingOptionsDlg : public CDialog {
public:
    static constexpr UINT IDD = 4034;
    static constexpr int IDC_FONT = 3202;
    static constexpr int IDC_STYLE = 3204;
    static constexpr int IDC_ALIGN = 3203;
    static constexpr int IDC_SIZE = 3015;
    static constexpr int IDC_VECTOR = 6114;
    static constexpr int IDC_ANGLE_FORMAT = 6823;
    static constexpr int IDC_ANGLE_PRECISION = 6824;
    static constexpr int IDC_DISTANCE_FORMAT = 6825;
    static constexpr int IDC_DISTANCE_PRECISION = 6826;

    explicit CBearingOptionsDlg(CWnd* parent = nullptr);

    // The ribbon's document: sizes are shown in its drawing unit.
    void SetDocument(CKrdDoc* document);
    // Writes the text settings (style, face, size, alignment, outlines) from
    // the fields as they stand.
    void WriteTextSettings() const;

    double m_size = 1.0; // drawing units
    int m_style = 0;
    int m_alignment = 0;
    int m_saveAsVector = 0;
    CString m_fontFace;
    int m_distanceFormat = 0;
    int m_distancePrecision = 0; // list index: setting + 7
    int m_angleFormat = 0;
    int m_anglePrecision = 0; // list index: setting + 1
    CViewPort* m_view = nullptr;
    CKrdDoc* m_document = nullptr;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Enter: the fields are read and the window hidden.
    void OnOK() override;
    // Esc and the close box: the text settings are written, the window goes
    // and the ribbon is told (command 10084).
    void OnCancel() override;
};

class CBearingRibbon : public CKdDialog {
public:
    static constexpr int IDC_TEXT = 6822;
    static constexpr int IDC_OPTION = 3009;
    static constexpr int IDC_REVERSE = 3090;

    CBearingRibbon(WORD command, CWnd* parent);
    ~CBearingRibbon() override;

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    // The text shown goes into the command record (the text the command
    // places), then the measurement is taken again.
    void StoreSettings(CKrdDoc& document) override;

    // Takes the options window's values and measures the first two points
    // of the running command into the text.
    void UpdateBearing();
    // The option button: opens the options window, or shows it again.
    void OpenOptions();
    CBearingOptionsDlg* GetOptionsDialog() const { return m_options.get(); }

    CViewPort* m_view = nullptr;
    CKrdDoc* m_document = nullptr;
    CString m_bearingText;
    int m_reverseText = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    std::unique_ptr<CBearingOptionsDlg> m_options;
};
