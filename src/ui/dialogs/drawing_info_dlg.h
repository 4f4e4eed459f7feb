// The Drawing Information dialog: the drawing's file, size, layers in use,
// points and the count of its top-level objects by kind.
#pragma once

#include "platform/dialog.h"

class CKrdDoc;

// Template 4055.
class CDrawingInfoDlg : public CDialog {
public:
    static constexpr UINT IDD = 4055;
    static constexpr int IDC_FILE = 1152;
    static constexpr int IDC_LAYERS = 6731;
    static constexpr int IDC_SIZE = 3120;
    static constexpr int IDC_TOTAL_OBJECTS = 6723;
    static constexpr int IDC_TOTAL_POINTS = 6724;

    explicit CDrawingInfoDlg(CWnd* parent = nullptr);

    CKrdDoc* m_document = nullptr;

protected:
    BOOL OnInitDialog() override;
};

// Drawing Info (10042): the dialog on the document, run to its end; a
// dialog that cannot be shown says so.
void RunDrawingInfoDialog(CKrdDoc& document);
