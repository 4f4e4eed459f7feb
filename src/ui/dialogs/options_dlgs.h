// The Options sheet with its five pages, the Align and Distribute dialog,
// and the dialogs the edit executor's Units, Options and Align && Distribute
// ask (installed into it when the program is loaded).
#pragma once

#include "platform/dialog.h"
#include "platform/property_sheet.h"

#include <array>

class CDataExchange;

// The Options sheet: five pages in a fixed order, opened on a chosen one.
class CKdPropertySheet : public CPropertySheet {
public:
    CKdPropertySheet(LPCTSTR caption, CWnd* parent, UINT selectPage);
};

// A page of the sheet: its template and caption. On OK it becomes the page
// the sheet opens on next. Its settings come with the page's own work.
class COptionsPage : public CPropertyPage {
public:
    COptionsPage(UINT templateId, int pageNumber);

protected:
    void OnOK() override;

private:
    int m_pageNumber;
};

class CGeneralPage : public COptionsPage {
public:
    CGeneralPage();
};
class CDirectoryPage : public COptionsPage {
public:
    CDirectoryPage();
};
class CGridPage : public COptionsPage {
public:
    CGridPage();
};
class CLayerPage : public COptionsPage {
public:
    CLayerPage();
};
class CSmartMousePage : public COptionsPage {
public:
    CSmartMousePage();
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
