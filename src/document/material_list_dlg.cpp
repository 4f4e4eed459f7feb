/*
 * Shows a list of counted names in a dialog and lets the user save it to a file or print it. The
 * rows come from m_material, which the caller sets beforehand; without it the dialog shows only
 * its heading and the buttons do nothing. Printing first obtains a printer context from the print
 * dialog, then hands it to PrintMaterialList, which lays out the pages itself. That function calls
 * back after each row, and the callback moves the progress display and decides whether the job
 * goes on.
 */
#include "document/material_list_dlg.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_mat.h"
#include "document/printing_dlg.h"
#include "platform/dc.h"
#include "platform/file_dialog.h"
#include "platform/gdi_objects.h"
#include "platform/print_dialog.h"
#include "platform/resources.h"
#include "platform/win_app.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr UINT kTemplate = 4066;
constexpr int kListBox = 6381;
constexpr int kSaveButton = 6382;
constexpr int kPrintButton = 6383;

constexpr UINT kCountHeader = 64138; // "Count"
constexpr UINT kListNameHeader = 64139; // "  Attribute"
constexpr UINT kPrintNameHeader = 64317; // "Attribute"
constexpr UINT kFilter = 64140;
constexpr UINT kSaveTitle = 64141;
constexpr UINT kJobName = 64142; // "Material List"

// printf into a string, for the fixed-column lines of the list.
template <class... Args> std::string Printf(const char* format, Args... args)
{
    // The first call only measures the text and the second writes it. The extra byte in the second
    // size is the terminating NUL, which lands on the string's own terminator. A format error
    // gives an empty string.
    const int n = std::snprintf(nullptr, 0, format, args...);
    std::string out(std::size_t(std::max(n, 0)), '\0');
    std::snprintf(out.data(), out.size() + 1, format, args...);
    return out;
}

void DrawText(CDC& dc, int x, int y, UINT align, const std::string& text)
{
    // The alignment decides what x means: the left edge, the right edge or the middle of the text.
    dc.SetTextAlign(align);
    dc.TextOut(x, y, text.c_str(), int(text.size()));
}

} // namespace

CMaterialListDlg::CMaterialListDlg(CWnd* parent)
    : CDialog(kTemplate, parent)
{
    OnClicked(kSaveButton, [this] { OnSave(); });
    OnClicked(kPrintButton, [this] { OnPrint(); });
}

std::vector<std::string> CMaterialListDlg::ListLines(const std::vector<MaterialCount>& list)
{
    std::vector<std::string> lines;
    const std::string header
        = Printf("%6s  %-245s", LoadStringOr(kCountHeader, "Count").GetString(),
            LoadStringOr(kListNameHeader, "  Attribute").GetString());
    lines.push_back(header);
    // The underline takes its length from the finished header, so it follows translated headings
    // of another length. With the default texts that is 6 + 2 + 245 = 253 characters.
    lines.emplace_back(header.size(), '-');
    for (const MaterialCount& entry : list)
        lines.push_back(Printf("%10d    ", entry.count) + entry.name);
    return lines;
}

BOOL CMaterialListDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    GetFrameContext().CenterWindowOnFrame(this);
    // The list box scrolls sideways by itself as far as its longest line.
    auto* box = dynamic_cast<CListBox*>(GetDlgItem(kListBox));
    // Stands in when there is no material object. It is bound by reference below, so it must live
    // as long as `list`.
    const std::vector<MaterialCount> none;
    const std::vector<MaterialCount>& list = m_material ? m_material->GetList() : none;
    if (box) {
        box->ResetContent();
        for (const std::string& line : ListLines(list))
            box->AddString(line.c_str());
    }
    if (list.empty()) {
        for (int id : { kSaveButton, kPrintButton })
            if (CWnd* button = GetDlgItem(id))
                button->EnableWindow(FALSE);
    }
    return TRUE;
}

void CMaterialListDlg::OnSave()
{
    if (!m_material)
        return;
    CAppContext& app = GetAppContext();
    CFrameContext& frame = GetFrameContext();
    const CString filter
        = LoadStringOr(kFilter, "Material List Files (*.lst)|*.lst|All Files (*.*)|*.*||");
    const CString title = LoadStringOr(kSaveTitle, "Save Material List");
    CFileDialog dialog(FALSE, "lst", "", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
    dialog.m_ofn.lpstrTitle = title;
    // m_ofn holds plain pointers, so the title and this folder must stay alive until DoModal has
    // returned.
    const CString folder = app.GetMatListDir();
    dialog.m_ofn.lpstrInitialDir = folder;
    // The earlier state is kept and put back, rather than cleared, so a modal state set further
    // out survives this dialog.
    const BOOL wasModal = frame.SetModalActive(TRUE);
    const int answer = dialog.DoModal();
    frame.SetModalActive(wasModal);
    const CString chosen = dialog.GetPathName();
    // The folder of a chosen file is where the next list is offered.
    if (!chosen.IsEmpty()) {
        // The later of the two separators counts, and -1 means there is none. For C:\lists\a.lst
        // the index is 8 and the stored folder is C:\lists; a bare file name stores an empty
        // folder.
        const int slash = std::max(chosen.ReverseFind('/'), chosen.ReverseFind('\\'));
        app.paths[kMatListDir] = slash < 0 ? CString() : chosen.Left(slash);
    }
    if (answer == IDOK && !chosen.IsEmpty())
        m_material->WriteListFile(chosen.GetString());
}

void CMaterialListDlg::OnPrint()
{
    if (!m_material || m_material->GetList().empty())
        return;
    const std::vector<MaterialCount>& list = m_material->GetList();
    CPrintDialog dialog(
        FALSE, PD_NOSELECTION | PD_NOPAGENUMS | PD_COLLATE | PD_RETURNDC | PD_USEDEVMODECOPIES);
    dialog.m_pd.nCopies = 1;
    CFrameContext& frame = GetFrameContext();
    const BOOL wasModal = frame.SetModalActive(TRUE);
    const int answer = dialog.DoModal();
    frame.SetModalActive(wasModal);
    if (answer != IDOK)
        return;
    CDC dc;
    if (!dialog.CreatePrinterDC(dc))
        return;

    const PrintSetup& setup = dialog.GetPrintSetup();
    CPrintingDlg printing(this);
    // An empty printer name is taken as output to a file, and the job lines then show PDF and
    // FILE: instead of a printer.
    const bool toFile = setup.printerName.IsEmpty();
    printing.SetJobLines(LoadStringOr(kJobName, "Material List"),
        toFile ? CString("PDF") : setup.printerName, toFile ? CString("FILE:") : setup.printerName);
    frame.ShowProgress(0, 0, 0, 100);

    // With collation the whole list is run through once per copy, otherwise once. Three copies of
    // 40 names give a progress total of 120, which matches the row count running on across copies.
    const int copies = (dialog.m_pd.Flags & PD_COLLATE) ? std::max(1, dialog.GetCopies()) : 1;
    const int total = std::max(1, dialog.GetCopies()) * int(list.size());
    PrintMaterialList(dc, list, copies, [&](int printed) {
        // A FALSE from the message pump becomes false here, and PrintMaterialList then cancels the
        // job.
        frame.ShowProgress(printed, total, 0, 100);
        return PumpPrintMessages() != FALSE;
    });
    frame.ShowProgress(0, 0, 0, 100);
}

int PrintMaterialList(CDC& dc, const std::vector<MaterialCount>& list, int copies,
    const std::function<bool(int printed)>& step)
{
    if (list.empty())
        return 1;
    // A printer has no font of its own here: a ten-point fixed-pitch one keeps
    // the columns and the underline lined up.
    CFont font;
    const int dpi = std::max(1, dc.GetDeviceCaps(LOGPIXELSY));
    // The negative height asks for a character height, without internal leading. Adding 36, half
    // of 72, rounds to the nearest unit: 300 dpi gives 3036 / 72, so 42.
    font.CreateFont(-(10 * dpi + 36) / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN,
        "Courier New");
    CFont* oldFont = dc.SelectObject(&font);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    // This and the line height are divisors below, so both are held to at least 1.
    const int average = std::max<int>(1, tm.tmAveCharWidth);
    const int lineHeight = std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
    const int width = dc.GetDeviceCaps(HORZRES);
    const int perLine = width / average;
    // Eight lines are kept free at the bottom, and the footer goes five below the last row line. A
    // page of 66 lines has its last row line at 58 and its footer at 63.
    const int lastLine = dc.GetDeviceCaps(VERTRES) / lineHeight - 8;
    const int centre = width / 2;
    // A name is broken every c - 9 characters; a page too narrow for that
    // still takes one character a line rather than none.
    const std::size_t slice = std::size_t(std::max(1, perLine - 9));

    const std::string count = Printf("%5s", LoadStringOr(kCountHeader, "Count").GetString());
    // With a five-character heading the counts end at column 7 and the names start at column 9,
    // the same 9 that `slice` takes off the line.
    const int countRight = int(count.size() + 2) * average;
    const int nameLeft = countRight + 2 * average;
    const std::string name
        = Printf("%-254s", LoadStringOr(kPrintNameHeader, "Attribute").GetString());
    std::string underline = name;
    std::fill_n(underline.begin(), std::min(underline.size(), slice), '-');

    // Each way out after the font is selected passes through here, because the font must leave the
    // context before the local CFont is destroyed.
    auto finish = [&](int result) {
        if (oldFont)
            dc.SelectObject(oldFont);
        return result;
    };
    if (dc.StartDoc(static_cast<LPCTSTR>(nullptr)) <= 0)
        return finish(0);

    bool cancelled = false;
    bool failed = false;
    int printed = 0;
    // Each copy starts again at page 1 and the first name, while `printed` runs on over all
    // copies.
    for (int copy = 0; copy < copies && !cancelled && !failed; ++copy) {
        int page = 1;
        std::size_t next = 0;
        while (next < list.size() && !cancelled && !failed) {
            if (dc.StartPage() <= 0) {
                failed = true;
                break;
            }
            // j is the line on the page: three blank lines, the heading on 3, the underline on 4
            // and rows from 5.
            int j = 3;
            DrawText(dc, countRight, j * lineHeight, TA_RIGHT, count);
            DrawText(dc, nameLeft, j * lineHeight, TA_LEFT, name);
            ++j;
            DrawText(dc, 0, j * lineHeight, TA_LEFT, underline);
            ++j;
            while (next < list.size() && j <= lastLine) {
                const MaterialCount& entry = list[next];
                DrawText(dc, countRight, j * lineHeight, TA_RIGHT, Printf("%5d", entry.count));
                const std::string& text = entry.name;
                for (std::size_t at = 0;; at += slice) {
                    DrawText(dc, nameLeft, j * lineHeight, TA_LEFT, text.substr(at, slice));
                    // Testing before moving on avoids an empty last line. With a slice of 71, a
                    // name of 142 characters takes two lines and one of 150 takes three; an empty
                    // name still takes one.
                    if (at + slice >= text.size())
                        break;
                    ++j;
                }
                ++next;
                ++printed;
                if (step && !step(printed)) {
                    // Leaves only the row loop. The footer is still drawn and the page ended
                    // before the document is aborted below.
                    cancelled = true;
                    break;
                }
                ++j;
            }
            DrawText(dc, centre, (lastLine + 5) * lineHeight, TA_CENTER, Printf("- %d -", page++));
            if (dc.EndPage() <= 0)
                failed = true;
        }
    }
    if (cancelled || failed) {
        dc.AbortDoc();
        return finish(0);
    }
    dc.EndDoc();
    return finish(1);
}
