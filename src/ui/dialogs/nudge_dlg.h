// The Nudge Objects dialog: arrow buttons step where the selection is to
// go, by a typed distance or by one pixel of the active view; Close moves
// it there once.
#pragma once

#include "geometry/point3d.h"
#include "platform/dialog.h"

class CKrdDoc;

// Template 4373.
class CNudgeDlg : public CDialog {
public:
    static constexpr UINT IDD = 4373;
    static constexpr int IDC_UP = 7100;
    static constexpr int IDC_LEFT = 7101;
    static constexpr int IDC_DOWN = 7102;
    static constexpr int IDC_RIGHT = 7124;
    static constexpr int IDC_NUDGE_BY = 6228;
    static constexpr int IDC_DISTANCE = 3025;

    explicit CNudgeDlg(CKrdDoc& document, CWnd* parent = nullptr);

    int m_nudgeBy = 0;
    double m_distance = 0.0; // drawing units
    CPoint3D m_start;
    CPoint3D m_current;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    // The arrow buttons show their arrows, sunk while pressed.
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;

private:
    // One step up (0, 1), down (0, -1), left (-1, 0) or right (1, 0).
    void Step(int dx, int dy, bool reformat);
    void ReadDistance();
    // The selection's picture where the steps have led, in every view, drawn
    // or taken away again (the same operation).
    void InvertPreview();

    bool m_previewShown = false;

    CKrdDoc& m_document;
};

// Nudge (10994): the dialog on the document's selection, run to its end; a
// dialog that cannot be shown says so.
void RunNudgeDialog(CKrdDoc& document);
