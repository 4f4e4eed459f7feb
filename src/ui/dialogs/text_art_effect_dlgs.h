// The Spacing Between Characters and Shadow dialogs. Each works on the
// Text Art dialog's sample when that dialog is its parent (and then posts
// nothing), else on the active drawing's selected object, ending the
// running command when it closes.
#pragma once

#include "platform/dialog.h"
#include "platform/types.h"

class CEntity;
class CKrdDoc;
class CTextArtDlg;
class CTextEntity;

class CSpacingDlg : public CDialog {
public:
    static constexpr UINT IDD = 900;
    static constexpr int IDC_VERY_TIGHT = 7095;
    static constexpr int IDC_TIGHT = 7096;
    static constexpr int IDC_NORMAL = 7097;
    static constexpr int IDC_LOOSE = 7098;
    static constexpr int IDC_VERY_LOOSE = 7185;
    static constexpr int IDC_CUSTOM = 7186;
    static constexpr int IDC_PERCENT = 7099;
    static constexpr int IDC_SPIN = 7187;
    static constexpr int kCustomChoice = 5;

    // `document`: the drawing whose selected Text Art object changes when
    // the parent is not the Text Art dialog.
    CSpacingDlg(CWnd* parent, CKrdDoc* document);

    // The number at the start of the percent field.
    static int LeadingNumber(const CString& text);

    int m_choice = 0;
    CString m_percentText;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void OnVScroll(UINT code, UINT pos, CWnd* from) override;

private:
    CTextEntity* Target() const;
    void Preset(int percent);
    void OnPercentChanged();
    void OnPercentFocus();

    CTextArtDlg* m_textArtDlg = nullptr;
    CKrdDoc* m_document = nullptr;
    bool m_fromSpin = false;
};

class CShadowDlg : public CDialog {
public:
    static constexpr UINT IDD = 4346;
    static constexpr int IDC_STYLES = 7104;
    static constexpr int IDC_DISTANCE_LABEL = 7190;
    static constexpr int IDC_DISTANCE = 7099;
    static constexpr int IDC_DISTANCE_SPIN = 7187;
    static constexpr int IDC_PERCENT_SIGN = 7191;
    static constexpr int IDC_BLUR_LABEL = 7223;
    static constexpr int IDC_BLUR = 6984;
    static constexpr int IDC_BLUR_SPIN = 6983;
    static constexpr int IDC_COLOR = 7195;
    static constexpr int kStyleCount = 7;
    // Each style is a picture of kStyleItemSize pixels square, bitmap
    // kFirstStylePicture + style (kStylePictureSize square) on the button face.
    static constexpr int kStyleItemSize = 50;
    static constexpr int kStylePictureSize = 40;
    static constexpr int kFirstStylePicture = 5376;

    CShadowDlg(CWnd* parent, CKrdDoc* document);

    // Whether a shadow style moves the shadow by the distance.
    static bool UsesDistance(int style);

    int m_distance = 10;
    int m_blur = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void OnVScroll(UINT code, UINT pos, CWnd* from) override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;

private:
    CEntity* Target() const;
    int SelectedStyle() const;
    void ShowFor(int style);
    void ApplyShadow(CEntity* object, int style, int distance, COLORREF color, int blur);
    void SetShadow(CEntity* object, int style, int distance, COLORREF color, int blur);
    void OnStyleChanged();
    void OnDistanceChanged();

    CTextArtDlg* m_textArtDlg = nullptr;
    CKrdDoc* m_document = nullptr;
    int m_initialStyle = 0;
    int m_initialDistance = 25;
    int m_initialBlur = 0;
    COLORREF m_initialColor = 0;
    COLORREF m_color = 0;
};

// The starts of Character Spacing (10993) and Shadow (10927): the dialog,
// modal, on the active drawing's selection. The dialog's result.
int RunSpacingStart(CKrdDoc& document);
int RunShadowStart(CKrdDoc& document);
