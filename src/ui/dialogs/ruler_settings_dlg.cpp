// Ruler Settings: the four sample rulers and the choice among them.
#include "ui/dialogs/ruler_settings_dlg.h"

#include "context/app_context.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "platform/resources.h"
#include "platform/sys_colors.h"

#include <cmath>
#include <cstring>

CRulerSettingsDlg::CRulerSettingsDlg(CWnd* parent)
    : CDialog(kTemplate, parent)
{
    // Sample i and radio button i share an index into kDivisions, so a click on either makes the
    // same choice.
    for (int i = 0; i < 4; ++i) {
        OnClicked(kFirstSample + i, [this, i] { Select(i); });
        OnClicked(kFirstRadio + i, [this, i] { Select(i); });
    }
}

BOOL CRulerSettingsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Any other setting is the ruler's ten.
    m_selected = 2;
    for (int i = 0; i < 4; ++i)
        if (kDivisions[i] == GetAppContext().GetRulerDivision())
            m_selected = i;
    Select(m_selected);
    return TRUE;
}

void CRulerSettingsDlg::OnOK()
{
    GetAppContext().rulerDivision = kDivisions[m_selected];
    EndDialog(IDOK);
}

// All four samples are redrawn, since the one chosen before has to turn from red back to blue.
void CRulerSettingsDlg::Select(int index)
{
    m_selected = index;
    for (int i = 0; i < 4; ++i) {
        CheckDlgButton(kFirstRadio + i, i == index ? BST_CHECKED : BST_UNCHECKED);
        if (CWnd* sample = GetDlgItem(kFirstSample + i))
            sample->Invalidate(TRUE);
    }
}

void CRulerSettingsDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    const int index = id - kFirstSample;
    if (index < 0 || index > 3 || !dis || !dis->pDC)
        return;
    CDC* dc = dis->pDC;
    const CRect r(dis->rcItem);
    dc->FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
    const int n = kDivisions[index];
    // The 18 pixels left free on each side give the labels 0 and 3 room, as they are centred on
    // the end ticks. In a box 336 wide and 52 high, w is 300, a unit u is 100 pixels and t is 20,
    // which serves as both the tall tick's height and the text's height.
    const int w = r.Width() - 36;
    const double t = (r.Height() - 12) / 2.0;
    const int x0 = r.left + 18;
    const int y0 = r.bottom - 5;
    const double u = w / 3.0;
    LOGFONT lf;
    std::memset(&lf, 0, sizeof lf);
    // A negative height asks GDI for the character height without the internal leading.
    lf.lfHeight = -LONG(std::floor(t + 0.5));
    lf.lfWeight = 100;
    // The copy stops one short of the array, and the memset above supplies the closing zero.
    std::strncpy(lf.lfFaceName, LoadStringOr(102, "Arial").GetString(), LF_FACESIZE - 1);
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* oldFont = dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextAlign(TA_BOTTOM | TA_CENTER);
    const COLORREF colour = index == m_selected ? RGB(255, 0, 0) : RGB(0, 0, 255);
    // Drawn in white, then in its colour a pixel up and to the left: an
    // engraved look.
    for (int pass = 0; pass < 2; ++pass) {
        const int d = pass;
        const COLORREF c = pass == 0 ? RGB(255, 255, 255) : colour;
        CPen pen(PS_SOLID, 1, c);
        CPen* oldPen = dc->SelectObject(&pen);
        dc->SetTextColor(c);
        auto tick = [&](double x, double height) {
            dc->MoveTo(int(x) - d, y0 - d);
            // LineTo leaves out its end point, hence the extra pixel here and in the base line
            // below.
            dc->LineTo(int(x) - d, y0 - int(height) - d - 1);
        };
        dc->MoveTo(x0 - d, y0 - d);
        dc->LineTo(x0 + int(3 * u) - d + 1, y0 - d);
        for (int unit = 0; unit <= 3; ++unit) {
            const double x = x0 + unit * u;
            tick(x, t);
            CString label;
            label.Format("%d", unit);
            dc->TextOut(int(x) - d, y0 - int(t) - 2 - d, label);
            // The tick at 3 closes the ruler; nothing is divided beyond it.
            if (unit == 3)
                break;
            // The half unit gets a tall tick, so the loop skips the k that falls on it. With n =
            // 10 that is k = 5, which leaves eight short ticks in each unit.
            tick(x + u / 2, t);
            for (int k = 1; k < n; ++k)
                if (2 * k != n)
                    tick(x + u * k / n, t / 2);
        }
        // The pen is local to the pass and must leave the device context before it is destroyed.
        dc->SelectObject(oldPen);
    }
    dc->SelectObject(oldFont);
}
