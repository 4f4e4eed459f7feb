// The four "Image File Output Setup" dialogs, one a picture format (BMP,
// JPEG, GIF, PNG), over one base with the resolution, colour translation and
// anti-aliasing; the process-wide options of the HTML image map; and the
// Graphics Format dialog, which asks the image map's picture format.
#pragma once

#include "platform/cstring.h"
#include "platform/dialog.h"
#include "raster/picture_export_options.h"

#include <memory>

class CImageOutputSetupDlg : public CDialog {
public:
    static constexpr int IDC_SCREEN = 7209;
    static constexpr int IDC_PRINTER = 7210;
    static constexpr int IDC_CUSTOM = 7211;
    static constexpr int IDC_RESOLUTION = 7099;
    static constexpr int IDC_NORMAL = 7185;
    static constexpr int IDC_INVERSE = 7186;
    static constexpr int IDC_GRAY = 7208;
    static constexpr int IDC_ANTI_ALIASING = 6228;

    explicit CImageOutputSetupDlg(UINT templateId, CWnd* parent = nullptr);
    // Copies the dialog's values into `options`; each class adds its own.
    virtual void StoreOptions(CPictureExportOptions& options) const;

    int m_colorTranslation = 0;
    int m_resolutionMode = 0;
    int m_customResolution; // the screen's pixels per inch
    int m_antiAliasing = 1;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void Enable(int id, bool enable);
};

// Template 4484.
class CBmpOutputSetupDlg : public CImageOutputSetupDlg {
public:
    static constexpr UINT IDD = 4484;
    explicit CBmpOutputSetupDlg(CWnd* parent = nullptr);
    void StoreOptions(CPictureExportOptions& options) const override;
    int m_colorDepth = 3; // 7095-7098: 1, 4, 8, 24 bits

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// Template 30761.
class CJpegOutputSetupDlg : public CImageOutputSetupDlg {
public:
    static constexpr UINT IDD = 30761;
    static constexpr int IDC_DEFAULT_QUALITY = 7097;
    static constexpr int IDC_CUSTOM_QUALITY = 7098;
    static constexpr int IDC_QUALITY = 7100;
    explicit CJpegOutputSetupDlg(CWnd* parent = nullptr);
    void StoreOptions(CPictureExportOptions& options) const override;
    int m_color = 1; // 7095 monochrome, 7096 YCC colour
    int m_qualityChoice = 0; // 7097 default, 7098 the edit's
    int m_operation = 0; // 7219 baseline, 7220 progressive
    int m_quality = 75;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

// Template 30763 (or the derived class's).
class CGifOutputSetupDlg : public CImageOutputSetupDlg {
public:
    static constexpr UINT IDD = 30763;
    static constexpr int IDC_DEFAULT_BACKGROUND = 7095;
    static constexpr int IDC_USER_BACKGROUND = 7096;
    static constexpr int IDC_NO_TRANSPARENT = 7097;
    static constexpr int IDC_TRANSPARENT = 7098;
    static constexpr int IDC_BACKGROUND_RED = 7100;
    static constexpr int IDC_TRANSPARENT_RED = 7103;
    static constexpr int IDC_INTERLACE = 7219;
    explicit CGifOutputSetupDlg(CWnd* parent = nullptr, UINT templateId = IDD);
    void StoreOptions(CPictureExportOptions& options) const override;
    int m_backgroundChoice = 0;
    int m_transparencyChoice = 0;
    int m_dataFormat = 0; // 0 interlace (7219), 1 non-interlace (7220)
    int m_background[3] = { 0, 0, 0 };
    int m_transparent[3] = { 0, 0, 0 };

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Bit 1: the background triple 7100-7102 enabled; bit 2: the
    // transparent triple 7103-7105.
    void EnableColorFields(int fields);
};

// Template 30762.
class CPngOutputSetupDlg : public CGifOutputSetupDlg {
public:
    static constexpr UINT IDD = 30762;
    explicit CPngOutputSetupDlg(CWnd* parent = nullptr);
    void StoreOptions(CPictureExportOptions& options) const override;
    int m_colorDepth = 3; // 7106-7109: 1, 4, 8, 24 bits

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// The dialog of the format (1 BMP, 2 GIF, 4 JPEG, 8 PNG) made without a
// parent, or null for any other format.
std::unique_ptr<CImageOutputSetupDlg> MakeImageOutputSetupDlg(UINT format);

// Stores the format into `options`, runs that format's dialog on its
// defaults and, unless it was cancelled, stores its values: IDOK or
// IDCANCEL (also, without a dialog, for any other format).
int ShowPictureOptionsDialog(CPictureExportOptions& options, UINT format);

// The process-wide options of the HTML image map, describing `format` (2, 4
// or 8) with its dialog's defaults whenever the format changes.
CPictureExportOptions& GetSharedPictureExportOptions(UINT format);

// Graphics Format (template 4378): the image map's picture format. The
// chosen entry is kept for the next run.
class CGraphicsFormatDlg : public CDialog {
public:
    static constexpr UINT IDD = 4378;
    static constexpr int IDC_FORMAT = 7157;
    explicit CGraphicsFormatDlg(CWnd* parent = nullptr);

    // The entry's text after OK: "GIF", "JPG" or "PNG".
    CString m_format;
    // The index of the chosen entry in the sorted list, 0 at program start.
    static int s_index;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
};
