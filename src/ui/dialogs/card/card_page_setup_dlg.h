// The Page Setup dialog of card drawings: the page's kind and size from the
// size list or typed, its orientation, and a small preview of the page on
// the printer sheet. Page Setup (10474) opens it on the current drawing and
// gives the drawing what OK leaves.
#pragma once

#include "platform/dialog.h"
#include "ui/dialogs/card/card_page_setup.h"

#include <QImage>

class CKrdDoc;

// Template 4141.
class CCardPageSetupDlg : public CDialog {
public:
    static constexpr UINT IDD = 4141;
    static constexpr int IDC_SIZE = 7197;
    static constexpr int IDC_WIDTH = 7198;
    static constexpr int IDC_HEIGHT = 7199;
    static constexpr int IDC_PICTURE = 7200;
    static constexpr int IDC_PORTRAIT = 7201;
    static constexpr int IDC_LANDSCAPE = 7202;
    static constexpr int IDC_PREVIEW = 7203;
    static constexpr UINT kLandscapeBitmap = 4474;
    static constexpr UINT kPortraitBitmap = 4475;

    // `documentKind`: the drawing's card kind, which the list shows.
    explicit CCardPageSetupDlg(int documentKind, CWnd* parent = nullptr);

    // Set before the dialog shows (the sheet as oriented), read after OK.
    card::CardPage m_page;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;

private:
    void OnSizeChosen();
    void OnOrientation(int orientation);
    // A field left after typing: the fields read, the matching entry and
    // its kind chosen. FALSE when a field's value is refused.
    BOOL TakeTypedSize();
    void RedrawPreview();
    void DrawPreview(CDC& dc, const CRect& rect) const;

    int m_documentKind = 0;
    // The width and the height field changed since they were last read.
    bool m_heightTyped = false;
    bool m_widthTyped = false;
    bool m_loading = false;
    QImage m_landscape;
    QImage m_portrait;
};

// Page Setup (10474): the dialog on `document`'s page and the printer's
// paper; OK gives the document the kind, the orientation and the page size.
// IDOK, IDCANCEL, or -1 when the dialog could not be shown.
int RunCardPageSetup(CKrdDoc& document);
