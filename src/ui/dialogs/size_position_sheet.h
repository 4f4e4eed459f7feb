// The Size Position sheet: the Size page scales the selection about the
// centre of its box to a typed height and width (lengths or percentages),
// the Position page moves it to typed coordinates and edits one point of
// the first selected entity.
#pragma once

#include "platform/property_sheet.h"

class CKrdDoc;

// Template 4369, tab "  Size".
class CSizePage : public CPropertyPage {
public:
    static constexpr UINT IDD = 4369;
    static constexpr int IDC_HEIGHT = 7130;
    static constexpr int IDC_WIDTH = 3047;
    static constexpr int IDC_HEIGHT_SCALE = 7014;
    static constexpr int IDC_WIDTH_SCALE = 7015;
    static constexpr int IDC_INITIAL_HEIGHT = 7138;
    static constexpr int IDC_INITIAL_WIDTH = 7139;
    static constexpr int IDC_HEIGHT_SPIN = 7129;
    static constexpr int IDC_WIDTH_SPIN = 7036;
    static constexpr int IDC_HEIGHT_SCALE_SPIN = 7038;
    static constexpr int IDC_WIDTH_SCALE_SPIN = 7039;
    static constexpr int IDC_RESET = 7070;

    CSizePage();

    // Drawing units.
    double m_initialHeight = 0.0;
    double m_initialWidth = 0.0;
    double m_height = 0.0;
    double m_width = 0.0;
    // 1.0 is 100 %.
    double m_heightScale = 1.0;
    double m_widthScale = 1.0;

protected:
    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    void OnVScroll(UINT code, UINT pos, CWnd* from) override;

private:
    enum Field { kHeight, kWidth, kHeightScale, kWidthScale, kFieldCount };
    void Edited(Field field);
    // What leaving a field with a pending change does; false when its text
    // is no usable value (not a number, or not above zero).
    bool Leave(Field field);
    void ShowValues();
    void SetSpin(int id, double value, double step);
    CKrdDoc* Document() const;

    int m_pending[kFieldCount] = { 0, 0, 0, 0 };
    bool m_loading = false;
};

// Template 30740, tab "  Position".
class CPositionPage : public CPropertyPage {
public:
    static constexpr UINT IDD = 30740;
    static constexpr int IDC_HORIZONTAL = 7135;
    static constexpr int IDC_VERTICAL = 7136;
    static constexpr int IDC_POINT_X = 7142;
    static constexpr int IDC_POINT_Y = 7143;
    static constexpr int IDC_POINT_NUMBER = 7148;
    static constexpr int IDC_HORIZONTAL_SPIN = 7141;
    static constexpr int IDC_VERTICAL_SPIN = 7037;

    CPositionPage();

    // Drawing units: where the selection box's top left goes.
    double m_horizontal = 0.0;
    double m_vertical = 0.0;
    int m_point = 0;

protected:
    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    void OnVScroll(UINT code, UINT pos, CWnd* from) override;

private:
    enum Field { kHorizontal, kVertical, kPointX, kPointY, kFieldCount };
    void Edited(Field field);
    void ShowPoint();
    CKrdDoc* Document() const;

    int m_pending[kFieldCount] = { 0, 0, 0, 0 };
    bool m_loading = false;
};

class CSizePositionSheet : public CPropertySheet {
public:
    CSizePositionSheet(LPCTSTR caption, CKrdDoc* document, CWnd* parent = nullptr);

    CKrdDoc* GetDocument() const { return m_document; }
    CSizePage m_sizePage;
    CPositionPage m_positionPage;

protected:
    BOOL OnInitDialog() override;
    void OnDestroy() override;

private:
    CKrdDoc* m_document;
    // The page shown when a sheet last closed.
    static int s_lastPage;
};

// Size && Position: the sheet on the document's selection, run to its end;
// a sheet that cannot be shown says so.
void RunSizePositionSheet(CKrdDoc& document);
