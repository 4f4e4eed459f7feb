// The More Line sheet: one line-style record edited on its Smart Line page
// or its Dash Line page, each with its types as pictures and a live sample.
#pragma once

#include "geometry/line_style_record.h"
#include "platform/property_sheet.h"

class CDataExchange;
class CKrdDoc;

// The picture of a line style: kind 1, index 0-11: dash pattern index + 1;
// any other kind, index 0-8: smart type index + 1; else -1.
int GetLineStyleBitmapId(int index, int kind);

class CSmartLinePage : public CPropertyPage {
public:
    static constexpr UINT IDD = 30751;
    static constexpr int IDC_TYPE = 3084;
    static constexpr int IDC_SCALE = 7012;
    static constexpr int IDC_SPIN = 7035;
    static constexpr int IDC_SAMPLE = 6377;
    static constexpr int IDC_FOREGROUND = 7017;
    static constexpr int IDC_BACKGROUND = 7016;
    static constexpr int IDC_LINE_COLOR = 3511;

    CSmartLinePage();
    // The page starts from `record` (a smart type).
    void LoadRecord(const LineStyleRecord& record);

    int m_type = 1;
    double m_scale = 1.0;
    CString m_scaleText;
    LineStyleRecord m_record;
    COLORREF m_lineColor = 0;
    COLORREF m_background = 0;
    COLORREF m_foreground = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;
    void OnVScroll(UINT code, UINT pos, CWnd* from) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnTypeChosen();
    void OnScaleLeft();
    void OnColorButton(int id);
    void EnableColorButtons();
    void DrawColorButton(int id, LPDRAWITEMSTRUCT dis);
    void DrawSample(LPDRAWITEMSTRUCT dis);
};

class CDashLinePage : public CPropertyPage {
public:
    static constexpr UINT IDD = 30752;
    static constexpr int IDC_TYPE = 3084;
    static constexpr int IDC_WIDTH = 7012;
    static constexpr int IDC_SPIN = 7035;
    static constexpr int IDC_SAMPLE = 6377;
    static constexpr int IDC_SLIDER = 7172;
    static constexpr int IDC_SLIDER_TEXT = 7177;
    static constexpr int IDC_HOLLOW = 3087;

    CDashLinePage();
    // The page starts from `record` (a dash type).
    void LoadRecord(const LineStyleRecord& record);

    int m_type = 0;
    double m_width = 0.0;
    double m_dashLength = 40.0;
    CString m_widthText;
    int m_hollow = 0;
    LineStyleRecord m_record;
    COLORREF m_lineColor = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;
    void OnVScroll(UINT code, UINT pos, CWnd* from) override;
    void OnHScroll(UINT code, UINT pos, CWnd* from) override;

private:
    void OnTypeChosen();
    void OnWidthLeft();
    void ShowSlider(int selection);
    void DrawSample(LPDRAWITEMSTRUCT dis);
};

class CMoreLineSheet : public CPropertySheet {
public:
    // Both pages with their defaults; `record` is loaded into the page of
    // its kind, which the sheet opens on.
    CMoreLineSheet(LPCTSTR caption, const LineStyleRecord& record);

    CSmartLinePage m_smartPage;
    CDashLinePage m_dashPage;
    // The record of the page active when the sheet's window went.
    LineStyleRecord m_result;
    // Whether Hollow Line is ticked on the Dash Line page as it closed.
    int m_hollow = 0;

    // 0 the Smart Line page, 1 the Dash Line page.
    static int s_startPage;

protected:
    BOOL OnInitDialog() override;
    void OnDestroy() override;
};

// Command 11092 (More Line...): the sheet on the first selected drawing
// entity's style, whose result every selected drawing entity takes on OK;
// without a selection on the current line type's record, whose result
// becomes the current line style. The sheet's result code.
int RunMoreLineCommand(CKrdDoc& document);
