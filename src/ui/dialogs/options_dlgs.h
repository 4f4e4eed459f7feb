// The Options sheet with its five pages, the Align and Distribute dialog,
// and the dialogs the edit executor's Units, Options and Align && Distribute
// ask (installed into it when the program is loaded).
#pragma once

#include "platform/dialog.h"
#include "platform/property_sheet.h"

#include <array>
#include <vector>

class CKrdDoc;

class CDataExchange;

// The Options sheet: five pages in a fixed order, opened on a chosen one.
class CKdPropertySheet : public CPropertySheet {
public:
    CKdPropertySheet(LPCTSTR caption, CWnd* parent, UINT selectPage);
};

// A page of the sheet: its template and caption. Its settings are committed
// by OK and Apply (in tab order, each page that was shown); a committed page
// becomes the page the sheet opens on next. A page whose values are refused
// keeps the sheet open.
class COptionsPage : public CPropertyPage {
public:
    COptionsPage(UINT templateId, int pageNumber);

protected:
    void OnOK() override;
    BOOL OnApply() override;
    // Stores the page's settings; false when a value is refused.
    virtual bool Commit();
    // Records the page as the one the sheet opens on next.
    void StoreStartPage() const;
    // The drawing the page edits (the main frame's current one), or null.
    static CKrdDoc* Document();

private:
    int m_pageNumber;
};

// "  General  ": tips, the cursor steps, the drawing's unit, automatic save
// and the wizard for new drawings.
class CGeneralPage : public COptionsPage {
public:
    CGeneralPage();

    int m_showTips = 0;
    double m_largeStep = 0.0;
    double m_smallStep = 0.0;
    CString m_unitText;
    int m_autoSave = 0;
    int m_autoSaveMinutes = 0;
    int m_wizard = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    bool Commit() override;

private:
    void OnStepKillFocus(int id);
    int m_largeChanged = 0;
    int m_smallChanged = 0;
    int m_validating = 0;
    int m_validationFailed = 0;
};

// "File Locations ": the drawing, symbol, clip-art and image folders.
class CDirectoryPage : public COptionsPage {
public:
    CDirectoryPage();

    CString m_drawingDir;
    CString m_symbolDir;
    CString m_clipArtDir;
    CString m_imageDir;

    // The location field left last (the one Modify changes).
    static int GetLastLocationField();
    static void SetLastLocationField(int id);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    bool Commit() override;

private:
    void OnLocationKillFocus(int id);
    void OnModify();
};

// "   Grid && Ruler   ": the drawing's grid, the snap strength and the
// rulers' division.
class CGridPage : public COptionsPage {
public:
    CGridPage();

    int m_snapStrength = 0;
    CString m_strengthText;
    CString m_spacingText;
    int m_rulerChoice = 1;
    COLORREF m_gridColor = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnHScroll(UINT code, UINT pos, CWnd* from) override;
    bool Commit() override;

private:
    void OnChange();
    void EnableSpacing();
    void MoveScrollBar();
};

// "  Layer  ": the drawing's 256 layers; most buttons act at once.
class CLayerPage : public COptionsPage {
public:
    CLayerPage();

protected:
    BOOL OnInitDialog() override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) override;
    bool Commit() override;

private:
    std::vector<int> SelectedLayers() const;
    void RefreshControls();
    void RedrawList();
    void MakeCurrent(int layer);
    void OnVisible();
    void OnEditable();
    void OnMultiLayer();
    void OnNameChange();
    void OnSetColor();
    void OnDeleteLayer();
    void OnSelectLayer();
    void OnMoveLayer();
    void OnSaveLayer();
    void OnSeparate();
    bool m_loading = false;
};

// Template 4074: the layer the objects of the chosen layers move to.
class CMoveLayerDlg : public CDialog {
public:
    static constexpr UINT IDD = 4074;
    explicit CMoveLayerDlg(CWnd* parent = nullptr);
    int m_layer = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

// " Smart Mouse": which snaps the smart mouse uses, in priority order.
class CSmartMousePage : public COptionsPage {
public:
    CSmartMousePage();

    // The snap mode a command stands for ("" for any other command), and
    // back (Gravity Mode for an unknown name).
    static CString SnapCommandToModeName(int command);
    static int SnapModeNameToCommand(const CString& name);

protected:
    BOOL OnInitDialog() override;
    bool Commit() override;

private:
    CListBox* List() const;
    void Swap(int a, int b);
    void OnRaisePriority();
    void OnLowerPriority();
    void OnClear();
};

// The 1-based page the sheet opens on next (the main frame keeps it here).
void SetOptionsSheetStartPage(int page);
int GetOptionsSheetStartPage();

// Runs the Options sheet modally, opened on the 1-based page (out of range:
// the first). The sheet's result.
int RunOptionsSheet(int startPage);

// Template 4249 "Align and Distribute".
class CAlignDistributeDlg : public CDialog {
public:
    static constexpr UINT IDD = 4249;
    explicit CAlignDistributeDlg(CWnd* parent = nullptr);

    int m_distributeHorizontally = 0;
    int m_distributeVertically = 0;
    int m_across = 6997;
    int m_upDown = 7003;
    // The sample rectangles A, B and C in pixels of the sample area.
    std::array<RECT, 3> m_sample {};

    // Moves the sample rectangles as the current choices say.
    void ArrangeSample(
        int across, int upDown, int distributeVertically, int distributeHorizontally);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;

private:
    void OnAcross(int id);
    void OnUpDown(int id);
};
