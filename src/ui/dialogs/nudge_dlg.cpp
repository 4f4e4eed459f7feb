// The Nudge Objects dialog.
#include "ui/dialogs/nudge_dlg.h"

#include "commands/exec/krd_cmd_exec.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "document/length_text.h"
#include "geometry/draw_3d_frame.h"
#include "platform/dc.h"
#include "platform/ddx.h"
#include "platform/dialog_controls.h"
#include "platform/gdi_objects.h"
#include "platform/resources.h"
#include "platform/sys_colors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Moves the selection step by step without touching the document until the dialog is accepted.
// m_start is fixed when the dialog opens, each arrow button shifts m_current, and the distance
// between the two is shown as an inverted picture in the document's views. OnOK passes both points
// to one MoveSelection call, while OnCancel inverts the picture once more to take it away.
// m_previewShown tells whether a picture is on the screen, so it has to change together with the
// drawing.
CNudgeDlg::CNudgeDlg(CKrdDoc& document, CWnd* parent)
    : CDialog(IDD, parent)
    , m_document(document)
{
    OnClicked(IDC_UP, [this] { Step(0, 1, false); });
    OnClicked(IDC_DOWN, [this] { Step(0, -1, true); });
    OnClicked(IDC_LEFT, [this] { Step(-1, 0, true); });
    OnClicked(IDC_RIGHT, [this] { Step(1, 0, true); });
    OnClicked(IDC_NUDGE_BY, [this] {
        m_nudgeBy = IsDlgButtonChecked(IDC_NUDGE_BY) ? 1 : 0;
        if (CWnd* edit = GetDlgItem(IDC_DISTANCE))
            edit->EnableWindow(m_nudgeBy != 0);
    });
}

BOOL CNudgeDlg::OnInitDialog()
{
    // The members are filled before the base call, because its data exchange puts m_nudgeBy into
    // the check box.
    m_nudgeBy = m_document.GetNudgeByDistance();
    m_distance = m_document.GetNudgeDistance();
    // Start and current are equal until the first step, so accepting without a step hands over a
    // move of zero length.
    m_start = m_current = m_document.GetHandlePoints()->points[0];
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_DISTANCE, FormatLengthWithUnit(m_distance));
    if (CWnd* edit = GetDlgItem(IDC_DISTANCE))
        edit->EnableWindow(m_nudgeBy != 0);
    // The picture is built once for each view here; the steps then only invert it at new offsets.
    for (CViewPort* view : m_document.GetViews())
        view->BuildSelectionImage();
    return TRUE;
}

void CNudgeDlg::InvertPreview()
{
    // Both points are converted and then subtracted, so a view's origin cancels out and only its
    // scale counts. Rounding comes last: 100.4 and 110.2 give 9.8, which is drawn as 10 pixels.
    const CPoint3D world[2] = { m_start, m_current };
    for (CViewPort* view : m_document.GetViews()) {
        CPoint3D device[2];
        ViewPortOf(view).WorldToDeviceExact(world, device, 2);
        view->InvertSelectionImage(int(std::lround(device[1].x - device[0].x)),
            int(std::lround(device[1].y - device[0].y)));
    }
}

void CNudgeDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_NUDGE_BY, m_nudgeBy);
}

// The number at the start of the field; text that is no number keeps the
// distance it had.
void CNudgeDlg::ReadDistance()
{
    CString text;
    GetDlgItemText(IDC_DISTANCE, text);
    const char* start = text;
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    // Text such as "2.5 in" gives 2.5. The finite test is needed because strtod also accepts "inf"
    // and "nan" and returns infinity for a number too large for a double.
    if (end != start && std::isfinite(value))
        m_distance = value;
}

void CNudgeDlg::Step(int dx, int dy, bool reformat)
{
    m_nudgeBy = IsDlgButtonChecked(IDC_NUDGE_BY) ? 1 : 0;
    ReadDistance();
    // The typed distance counts drawing units, and the product is in world units: 0.5 with a
    // drawing unit of 72 makes a step of 36.
    double step = m_distance * m_document.GetDrawingUnit();
    if (!m_nudgeBy) {
        // One pixel of the active view.
        const CViewPort& view = ViewPortOf(m_document.GetActiveView());
        // Mapping two device points one pixel apart and subtracting gives the world width of a
        // pixel at the current zoom. That width serves vertical steps too.
        const CPoint3D a = view.DeviceToWorldPoint(CPoint3D(0.0, 0.0, 0.0));
        const CPoint3D b = view.DeviceToWorldPoint(CPoint3D(1.0, 0.0, 0.0));
        step = b.x - a.x;
    }
    // The old picture must go before m_current changes, since inverting removes it only at the
    // offset where it was drawn. The first step has nothing to remove.
    if (m_previewShown)
        InvertPreview();
    // Steps add up from m_current: two to the right and one to the left, each of 10, end 10 to the
    // right of the start.
    m_current.x += dx * step;
    m_current.y += dy * step;
    InvertPreview();
    m_previewShown = true;
    // The active view's rulers mark where the box goes.
    if (CViewPort* view = m_document.GetActiveView()) {
        const CPoint3D world[2] = { m_start, m_current };
        CPoint3D device[2];
        ViewPortOf(view).WorldToDeviceExact(world, device, 2);
        view->MarkMovedSelectionBox(int(std::lround(device[1].x - device[0].x)),
            int(std::lround(device[1].y - device[0].y)));
    }
    if (reformat)
        SetDlgItemText(IDC_DISTANCE, FormatLengthWithUnit(m_distance));
}

void CNudgeDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    // The arrow's direction: up, down, left, right.
    int dx = 0;
    // These are device directions, where y grows downwards, so up is -1 here although Step takes 1
    // for it.
    int dy = 0;
    switch (id) {
    case IDC_UP:
        dy = -1;
        break;
    case IDC_DOWN:
        dy = 1;
        break;
    case IDC_LEFT:
        dx = -1;
        break;
    case IDC_RIGHT:
        dx = 1;
        break;
    default:
        CDialog::OnDrawItem(id, dis);
        return;
    }
    if (!dis || !dis->pDC)
        return;
    CDC& dc = *dis->pDC;
    const CRect rect(dis->rcItem);
    const bool pressed = (dis->itemState & ODS_SELECTED) != 0;
    dc.FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    // A filled triangle pointing its way, a pixel further while pressed.
    const int size = std::max(2, std::min(rect.Width(), rect.Height()) / 2 - 2);
    const int shift = pressed ? 1 : 0;
    const CPoint centre(rect.CenterPoint().x + shift, rect.CenterPoint().y + shift);
    // In a 24 by 24 button size is 10 and half is 5, so the unpressed up arrow has its tip at (12,
    // 7) and its base from (2, 17) to (22, 17).
    const int half = size / 2;
    POINT tip {};
    POINT a {};
    POINT b {};
    if (dy != 0) {
        tip = { centre.x, centre.y + dy * half };
        a = { centre.x - size, centre.y - dy * half };
        b = { centre.x + size, centre.y - dy * half };
    } else {
        tip = { centre.x + dx * half, centre.y };
        a = { centre.x - dx * half, centre.y - size };
        b = { centre.x - dx * half, centre.y + size };
    }
    const COLORREF ink
        = GetSysColor((dis->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    CPen pen(PS_SOLID, 1, ink);
    CBrush brush(ink);
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&brush);
    const POINT arrow[3] = { tip, a, b };
    dc.Polygon(arrow, 3);
    // The old brush and pen go back before the local ones are destroyed, as a GDI object must not
    // be deleted while a device context holds it.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    Draw3DFrame(&dc, rect.left, rect.top, rect.right, rect.bottom,
        (pressed ? UINT(kFramePressed) : 0u)
            | ((dis->itemState & ODS_FOCUS) ? UINT(kFrameFocused) : 0u),
        2);
}

void CNudgeDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Picks up a distance typed after the last step. It is kept for the next use of the dialog and
    // does not shift m_current.
    ReadDistance();
    CKrdCmdExec(&m_document).MoveSelection(m_start, m_current);
    m_document.SetNudgeDistance(m_distance);
    m_document.OnSelectionChanged(0, nullptr);
    EndDialog(IDOK);
}

void CNudgeDlg::OnCancel()
{
    // Nothing moves: the picture of where it would have gone goes too.
    if (m_previewShown)
        InvertPreview();
    m_previewShown = false;
    CDialog::OnCancel();
}

void RunNudgeDialog(CKrdDoc& document)
{
    CNudgeDlg dialog(document);
    CFrameContext& frame = GetFrameContext();
    // SetModalActive returns the earlier state, which is put back after the dialog ends, so a call
    // from within another modal state leaves that state as it was.
    const BOOL modal = frame.SetModalActive(TRUE);
    const int result = dialog.DoModal();
    frame.SetModalActive(modal);
    if (result == -1)
        AfxMessageBox("The Nudge Objects dialog could not be shown.", MB_OK | MB_ICONEXCLAMATION);
}
