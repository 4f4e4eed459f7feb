// What's New: the program's new features, kept in its resources as rich
// text and shown as plain text, and whether it shows at start-up.
#pragma once

#include "platform/dialog.h"

#include <string>
#include <string_view>

// Template 4186.
class CWhatsNewDlg : public CDialog {
public:
    static constexpr UINT IDD = 4186;
    static constexpr int IDC_TEXT = 7021;
    static constexpr int IDC_SHOW_AT_STARTUP = 6228;
    static constexpr int IDC_NEXT = 6223;

    explicit CWhatsNewDlg(CWnd* parent = nullptr);

    int m_showAtStartup = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Closing the window counts as Close.
    void OnClose() override;
};

// The text of an RTF document as plain text: paragraphs and line breaks as
// line feeds, tabs kept, escaped characters (\'hh as Windows-1252, \uN)
// decoded, font and colour tables, pictures and other destinations left
// out. Malformed input gives what could be read.
std::string RtfToPlainText(std::string_view rtf);

// New features (57672): the dialog, run to its end; Close (or the close
// box) keeps the start-up choice in the application.
void RunWhatsNewDialog();
