// The print and print set-up dialogs: Qt's print dialog choosing a printer
// (or a PDF file when there is none), its paper and the pages; Print Setup
// (set-up only) a page-setup dialog choosing the printer, the paper and the
// orientation. Either is handed on as a PrintSetup for CDC::CreatePrinterDC.
#pragma once

#include "platform/dc.h"
#include "platform/messages.h"

class CWnd;

constexpr DWORD PD_ALLPAGES = 0x0;
constexpr DWORD PD_SELECTION = 0x1;
constexpr DWORD PD_PAGENUMS = 0x2;
constexpr DWORD PD_NOSELECTION = 0x4;
constexpr DWORD PD_NOPAGENUMS = 0x8;
constexpr DWORD PD_COLLATE = 0x10;
constexpr DWORD PD_PRINTTOFILE = 0x20;
constexpr DWORD PD_PRINTSETUP = 0x40;
constexpr DWORD PD_RETURNDC = 0x100;
constexpr DWORD PD_RETURNDEFAULT = 0x400;
constexpr DWORD PD_USEDEVMODECOPIES = 0x40000;
constexpr DWORD PD_HIDEPRINTTOFILE = 0x100000;

struct PRINTDLG {
    DWORD lStructSize = sizeof(PRINTDLG);
    HWND hwndOwner = nullptr;
    DWORD Flags = 0;
    WORD nFromPage = 1;
    WORD nToPage = 1;
    WORD nMinPage = 1;
    WORD nMaxPage = 0xFFFF;
    WORD nCopies = 1;
};

class CPrintDialog {
public:
    explicit CPrintDialog(BOOL printSetupOnly,
        DWORD flags
        = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION,
        CWnd* parent = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();
    // The system's default printer, or a PDF file when there is none, without
    // showing anything; FALSE never happens as PDF is always there.
    BOOL GetDefaults();

    // What was chosen, for CDC::CreatePrinterDC (the set-up it started from
    // before DoModal).
    const PrintSetup& GetPrintSetup() const { return m_setup; }
    void SetPrintSetup(const PrintSetup& setup) { m_setup = setup; }
    BOOL CreatePrinterDC(CDC& dc) const { return dc.CreatePrinterDC(m_setup); }
    // The printer's name; empty for a PDF file.
    CString GetDeviceName() const { return m_setup.printerName; }
    int GetCopies() const { return m_pd.nCopies; }
    BOOL PrintAll() const { return !(m_pd.Flags & (PD_PAGENUMS | PD_SELECTION)); }
    BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
    BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
    int GetFromPage() const { return m_pd.nFromPage; }
    int GetToPage() const { return m_pd.nToPage; }

    PRINTDLG m_pd;

private:
    PrintSetup m_setup;
    CWnd* m_parent;
};

// Lets printer contexts print on the printers Qt knows; the program calls
// it once at start (the print dialogs call it too).
void InstallQtPrinters();
