/*
 * Keeps the rotate angle in step between the edit field, m_angle and the application settings.
 * Loading and storing convert its sign between the stored angle and the user's convention. Typed
 * text reaches m_angle only through an exchange with the window, while the turn buttons change
 * m_angle and the setting directly. Typing and buttons both end in Done, which reads the field,
 * commits the undo step, hands focus back to the view and posts Enter.
 */
#include "ui/dialogs/ribbons/rotate_ribbon.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/draw_3d_frame.h"
#include "platform/cstring_qt.h"
#include "platform/dc.h"
#include "platform/dialog_controls.h"
#include "platform/gdi_objects.h"
#include "platform/sys_colors.h"
#include "ui/framework/edit_value.h"

#include <QImage>
#include <QWidget>

namespace {

constexpr WORD kRotate = 10171;
constexpr WORD kFirstHandleRotate = 10507;
constexpr WORD kLastHandleRotate = 10510;
constexpr WORD kEnter = 10073;

constexpr NumericField kAngleField { CRotateRibbon::IDC_ANGLE, -360.0, 360.0, kWrapTurns, 3,
    kEditAngle };

const char* PictureOf(int id)
{
    switch (id) {
    case CRotateRibbon::IDC_LEFT:
        return "LEFTROT";
    case CRotateRibbon::IDC_RIGHT:
        return "RIGHTROT";
    case CRotateRibbon::IDC_NO_ROTATE:
        return "NOROT";
    default:
        return nullptr;
    }
}

} // namespace

CRotateRibbon::CRotateRibbon(WORD command, CWnd* parent)
    : CRibbonDialog(30739, command, parent)
{
    OnNotification(IDC_ANGLE, EN_CHANGE, [this] { m_angleEdited = 1; });
    OnNotification(IDC_ANGLE, EN_SETFOCUS, [this] { SelectFocusedEditText(); });
    OnClicked(IDC_DONE, [this] { Done(); });
    OnClicked(IDC_LEFT, [this] { Turn(90.0, false); });
    OnClicked(IDC_RIGHT, [this] { Turn(-90.0, false); });
    OnClicked(IDC_NO_ROTATE, [this] { Turn(0.0, true); });
}

void CRotateRibbon::LoadSettings(CKrdDoc&, int startFlags)
{
    const CAppContext& app = GetAppContext();
    if (startFlags != -1) {
        m_angle = 0.0;
        return;
    }
    // A stored angle of 30 is shown as -30 when the user's convention is not the mathematical one.
    // StoreSettings negates it again, so a load and a store keep 30.
    m_angle = app.IsMathematicalAngle() ? app.GetRotateAngle() : -app.GetRotateAngle();
}

void CRotateRibbon::StoreSettings(CKrdDoc&)
{
    CAppContext& app = GetAppContext();
    app.SetRotateAngle(app.IsMathematicalAngle() ? m_angle : -m_angle);
}

// The angle is kept as given, not as the field rounds it.
void CRotateRibbon::ShowAngle(double degrees)
{
    m_angle = degrees;
    // Without a window there is no field to fill, and the new angle just waits in m_angle.
    if (!HasRibbonWindow())
        return;
    ExchangeRibbon(FALSE);
    // Filling the field can raise EN_CHANGE like typing does. The flag is cleared after the
    // exchange, or the next read would take the rounded text back over the exact angle.
    m_angleEdited = 0;
    RefreshRibbonWindow();
}

BOOL CRotateRibbon::OnInitDialog()
{
    // The handle rotations take their angle from the buttons only.
    if (GetCommand() >= kFirstHandleRotate && GetCommand() <= kLastHandleRotate)
        if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_ANGLE)))
            edit->SetReadOnly(TRUE);
    // Each button's control id is also the id of its tooltip string.
    for (int id : { IDC_LEFT, IDC_RIGHT, IDC_NO_ROTATE })
        if (auto* button = dynamic_cast<CDialogControl*>(GetDlgItem(id))) {
            CString tip;
            tip.LoadString(UINT(id));
            button->GetControlWidget()->setToolTip(ToQString(tip));
        }
    return CRibbonDialog::OnInitDialog();
}

void CRotateRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    ExchangeNumericField(dx, kAngleField, m_angle, &m_angleEdited);
}

void CRotateRibbon::Done()
{
    // The field must be read first, since the Enter posted at the end finishes the command with
    // this angle.
    ExchangeRibbon(TRUE);
    CAppContext& app = GetAppContext();
    CViewPort* view = app.GetCurrentView();
    // The step is committed under the plain rotate command, also when one of the handle rotations
    // is running.
    if (CKrdDoc* document = app.GetActiveDocument())
        document->CommitUndoStep(kRotate);
    if (view) {
        view->TakeFocus();
        view->SetFocusLostFlag(0);
    }
    GetFrameContext().PostCommand(kEnter, 0);
}

// The turn is not brought within a turn here: Done parses the field only
// when it was typed in.
void CRotateRibbon::Turn(double degrees, bool none)
{
    CAppContext& app = GetAppContext();
    CKrdDoc* document = app.GetActiveDocument();
    // The ribbon changed is the one the active document holds. If that is no rotate ribbon, a
    // quarter turn leaves the stored angle alone, while no turn still stores 0; Done runs either
    // way.
    auto* ribbon = document ? dynamic_cast<CRotateRibbon*>(document->GetCommandRibbon()) : nullptr;
    if (none) {
        if (ribbon) {
            ribbon->m_angle = 0.0;
            ribbon->ExchangeRibbon(FALSE);
            ribbon->UpdateWindow();
        }
        app.SetRotateAngle(0.0);
    } else if (ribbon) {
        // From 300, a left turn gives 390, beyond the 360 the field accepts.
        ribbon->m_angle += degrees;
        ribbon->ExchangeRibbon(FALSE);
        ribbon->UpdateWindow();
        app.SetRotateAngle(ribbon->m_angle);
    }
    Done();
}

void CRotateRibbon::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    const char* picture = PictureOf(id);
    if (!picture) {
        CRibbonDialog::OnDrawItem(id, dis);
        return;
    }
    CDC* dc = dis->pDC;
    const CRect rect(dis->rcItem);
    dc->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    const QImage image(QStringLiteral(":/tessaly/bitmaps/%1.png").arg(picture));
    CBitmap bitmap;
    CDC memory;
    // If the picture can't be loaded, the button still gets its face and frame.
    if (!image.isNull() && bitmap.CreateFromImage(image) && memory.CreateCompatibleDC(dc)) {
        CBitmap* old = memory.SelectObject(&bitmap);
        dc->BitBlt(rect.left + (rect.Width() - image.width()) / 2,
            rect.top + (rect.Height() - image.height()) / 2, image.width(), image.height(), &memory,
            0, 0, SRCCOPY);
        // The bitmap must be out of the memory DC before both are destroyed on return.
        memory.SelectObject(old);
    }
    Draw3DFrame(dc, rect.left, rect.top, rect.right, rect.bottom, dis->itemState & ~ODS_FOCUS, 2);
}
