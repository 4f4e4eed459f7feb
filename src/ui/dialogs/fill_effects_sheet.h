// The Fill Effects sheet: a gradient page and a picture page that change the
// fill of the selected objects (or, with nothing selected, the fill new
// objects start with), and a preview at the sheet's right that shows the
// active page's choice. Each page applies its own changes on Apply and OK;
// the page's values become the current settings only then.
#pragma once

#include "platform/property_sheet.h"
#include "raster/dib_image.h"
#include "raster/gradient_renderer.h"

#include <array>
#include <memory>
#include <vector>

class CColorButton;
class CEntity;
class CGradAngleButton;
class CGradRadialButton;
class CKrdDoc;
class CScrollBar;
class CTextArtDlg;

class CGradientPage : public CPropertyPage {
public:
    static constexpr UINT IDD = 133;
    static constexpr int IDC_ONE_COLOR = 7107;
    static constexpr int IDC_TWO_COLORS = 7108;
    static constexpr int IDC_PRESET = 7109;
    static constexpr int IDC_HORIZONTAL = 7117;
    static constexpr int IDC_VERTICAL = 7112;
    static constexpr int IDC_DIAGONAL_UP = 7113;
    static constexpr int IDC_DIAGONAL_DOWN = 7114;
    static constexpr int IDC_FROM_CORNER = 7115;
    static constexpr int IDC_FROM_CENTER = 7116;
    static constexpr int IDC_CUSTOM_DIRECTION = 7120;
    static constexpr int IDC_RADIAL = 7124;
    static constexpr int IDC_COLOR1_LABEL = 3531;
    static constexpr int IDC_COLOR2_LABEL = 3532;
    static constexpr int IDC_PRESET_LABEL = 3533;
    static constexpr int IDC_COLOR1 = 7176;
    static constexpr int IDC_COLOR2 = 7177;
    static constexpr int IDC_PRESETS = 7118;
    static constexpr int IDC_DARKNESS = 7121;
    static constexpr int IDC_DARK_LABEL = 7122;
    static constexpr int IDC_LIGHT_LABEL = 7123;
    static constexpr int IDC_VARIANTS = 7119;
    static constexpr int IDC_ANGLE = 7180;
    static constexpr int IDC_RADIAL_CENTER = 7224;
    static constexpr int IDC_REVERSE = 6228;
    // Samples 0 to 3 are the variant cells, 4 the preview of the variant
    // chosen.
    static constexpr int kSamples = 5;

    CGradientPage();
    ~CGradientPage() override;

    // The current gradient settings: what new objects start with and what
    // the next sheet opens with. Apply and OK set them, nothing else does.
    static int s_nShadingStyle;
    static int s_nColorType;
    static COLORREF s_crColor1;
    static COLORREF s_crColor2;
    static int s_nColorPreset;

    // The page's values, which its controls show and its samples draw.
    int m_nShadingStyle;
    int m_nColorType;
    COLORREF m_crColor1;
    COLORREF m_crColor2;
    int m_nColorPreset;
    int m_nVariant = 0; // -1 when the list has no selection
    int m_nDarkness = 0;
    int m_bRadialReverse = 0;
    int m_nAngle = 0;
    float m_fRadialX = 0.5f;
    float m_fRadialY = 0.5f;

    // Renders sample i (when it is not kept) and copies it to `rect`.
    void DrawSample(int i, CDC* dc, const CRect& rect);
    // Drops samples first to last: the next paint renders them afresh.
    void InvalidateSamples(int first, int last);
    CGradAngleButton* GetAngleButton() const { return m_btnAngle.get(); }
    CGradRadialButton* GetRadialButton() const { return m_btnRadial.get(); }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnSetActive() override;
    BOOL OnApply() override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) override;
    void OnHScroll(UINT code, UINT pos, CWnd* from) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void MakeOwnControls();
    void ShowColorControls(int colorType);
    void ShowDirectionControls(int style);
    void ShowItem(int id, bool show);
    bool IsItemShown(int id) const;
    void OnSettingChanged();
    void OnFromCenter();
    void OnDirectionStyle();
    void OnVariantChanged();
    void OnCloseUp();
    void RepaintVariants();
    void UpdatePreview();
    CListBox* VariantList() const;

    std::array<int, 4> m_variantOf { 0, 1, 2, 3 };
    std::array<std::unique_ptr<CGradientRenderer>, kSamples> m_pVariantRenderer;
    std::array<CDibSection, kSamples> m_dibVariant;
    std::unique_ptr<CColorButton> m_btnColor1;
    std::unique_ptr<CColorButton> m_btnColor2;
    std::unique_ptr<CGradAngleButton> m_btnAngle;
    std::unique_ptr<CGradRadialButton> m_btnRadial;
    CEntity* m_editedEntity = nullptr;
};

class CPicturePage : public CPropertyPage {
public:
    static constexpr UINT IDD = 135;
    static constexpr int IDC_PICTURES = 7106;
    static constexpr int IDC_IMPORT = 6917;
    static constexpr int IDC_REPEAT = 6920;
    // Thumbnails are twice the icon size square; cells leave room for the
    // name under them.
    static constexpr int kThumbnail = 64;
    static constexpr int kCellWidth = 84;
    static constexpr int kCellHeight = 84;

    CPicturePage();

    int m_bRepeat = 1;

    // The texture folder's picture files (BMP, JPG, PNG, GIF in any case)
    // in the order the folder lists them.
    static std::vector<CString> ListPictureFiles(const CString& folder);
    // The selected picture's name, empty when none is selected.
    CString GetSelectedName() const;
    // Draws the named picture of the texture folder stretched into `rect`.
    static void DrawPicture(CDC* dc, const CString& name, const CRect& rect);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnApply() override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) override;

private:
    void FillList();
    void OnImport();
    CListBox* PictureList() const;
};

// The preview at the sheet's right.
class CFillEffectsPreviewWnd : public CWnd {
protected:
    void OnPaint() override;
};

class CShapeFillEffectsPropSheet : public CPropertySheet {
public:
    static constexpr int IDC_PREVIEW = 6993;
    // Pixels the sheet is widened by for the preview.
    static constexpr int kPreviewRoom = 110;

    // `captionId` 64409 for the drawing's commands, 64438 from the Text Art
    // dialog (then `parent`).
    CShapeFillEffectsPropSheet(UINT captionId, CWnd* parent, UINT startPage);
    ~CShapeFillEffectsPropSheet() override;

    // The Text Art dialog the open sheet belongs to, or null; cleared when
    // the sheet closes.
    static CTextArtDlg* s_pTextArtDlg;
    // Whether Apply changes the selected objects (else the defaults).
    static BOOL s_bApplyToSelection;
    // The page active when the last sheet closed; the next opens on it.
    static int s_nLastPage;

    void UpdatePreview();
    void ShowPreview(int show);
    CGradientPage& GetGradientPage() { return m_pageGradient; }
    CPicturePage& GetPicturePage() { return m_pagePicture; }
    CFillEffectsPreviewWnd& GetPreview() { return m_wndPreview; }
    // The document the pages change.
    CKrdDoc* GetEditedDocument() const { return m_document; }

protected:
    BOOL OnInitDialog() override;
    void OnDestroy() override;

private:
    CGradientPage m_pageGradient;
    CPicturePage m_pagePicture;
    CFillEffectsPreviewWnd m_wndPreview;
    CKrdDoc* m_document = nullptr;
};

// The object whose fill the pages start from: the Text Art sample's text,
// else the active drawing's first selected object when it is closed; null
// otherwise.
CEntity* GetFillEffectsEntity();
// The objects Apply changes: the Text Art sample's text, else the active
// drawing's selected objects (only the first with `m_bFillEffectsSingle`).
std::vector<CEntity*> GetFillEffectsTargets(bool gradientPage);
// The folder of the picture fills: the program folder's TEXTURE folder.
CString GetTextureFolder();

// Gradient Fill (`singleObject` 0) and Fill effects (1): the sheet, modal,
// on the drawing. The sheet's result.
int RunFillEffectsSheet(CKrdDoc& document, BOOL singleObject);
