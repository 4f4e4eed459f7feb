// The Drawing Information dialog.
#include "ui/dialogs/drawing_info_dlg.h"

#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "platform/resources.h"

#include <cstdio>
#include <iterator>

namespace {

// The kinds counted and the static showing each count, with the type codes
// of each kind.
struct CountedKind {
    int control;
    // Places not filled in are zero, and the counting loop skips them by its kind > 0 test.
    int codes[3];
};

constexpr CountedKind kKinds[24] = {
    { 6450, { 1 } },
    { 6739, { 2 } },
    { 6452, { 4 } },
    { 3121, { 5 } },
    { 3130, { 7 } },
    { 6737, { 11, 12, 91 } },
    { 6732, { 3 } },
    { 6733, { 22 } },
    { 6736, { 15 } },
    { 6738, { 16 } },
    { 3132, { 17 } },
    { 6735, { 24 } },
    { 6449, { 26 } },
    { 3131, { 70 } },
    { 3122, { 74 } },
    { 3127, { 75 } },
    { 3126, { 76 } },
    { 3123, { 77 } },
    { 3129, { 78 } },
    { 3128, { 79 } },
    { 3124, { 80 } },
    { 3125, { 81 } },
    { 6369, { 90 } },
    { 3574, { 43 } },
};

constexpr int kFirstGroupCode = 101;
constexpr BYTE kLayerInUse = 1;

CString Number(long value)
{
    // Twenty characters hold the longest 64-bit value with its sign, so 32 never cuts the text.
    char text[32];
    std::snprintf(text, sizeof text, "%ld", value);
    return CString(text);
}

} // namespace

CDrawingInfoDlg::CDrawingInfoDlg(CWnd* parent)
    : CDialog(IDD, parent)
{
}

BOOL CDrawingInfoDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_document)
        return TRUE;
    CKrdDoc& doc = *m_document;
    double unit = doc.GetDrawingUnit();
    // Written as a negation so that a NaN unit is replaced too, along with zero and negative ones;
    // the sizes below are divided by it.
    if (!(unit > 0.0))
        unit = 1.0;
    SetDlgItemText(IDC_FILE, doc.GetPathName());
    CPoint3D low, high;
    doc.GetDrawingExtents(&low, &high, FALSE, FALSE, TRUE);
    char size[128];
    // A span of 50 with a unit of 10 is shown as 5.000.
    std::snprintf(size, sizeof size, "%.3lf x %.3lf x %.3lf", (high.x - low.x) / unit,
        (high.y - low.y) / unit, (high.z - low.z) / unit);
    SetDlgItemText(IDC_SIZE, size);
    long layers = 0;
    for (int layer = 0; layer < 256; ++layer)
        if (doc.GetLayerFlags(layer) & kLayerInUse)
            ++layers;
    SetDlgItemText(IDC_LAYERS, Number(layers));
    SetDlgItemText(IDC_TOTAL_POINTS, Number(doc.GetTotalPoints()));
    // The top-level objects by kind; a group is no object of its own, and
    // what lies inside it is not counted.
    long counts[std::size(kKinds)] = {};
    long total = 0;
    for (const int id : doc.GetRootGroup()->GetMemberIDs()) {
        const CEntity* entity = id > 0 ? doc.GetEntity(id) : nullptr;
        if (!entity || entity->IsErased())
            continue;
        const int code = entity->GetTypeCode();
        // Skipped codes reach neither the total nor a row: 91 is counted, 92 and 101 are not.
        if (code >= kFirstGroupCode || code == 92)
            continue;
        // Raised before the table is searched, so an object whose code has no row still counts,
        // and the total can exceed the sum of the rows.
        ++total;
        // Code 12 matches the second place of row 5 and raises counts[5], shown in control 6737.
        // The search does not stop at a match, so a code entered twice in the table would be
        // counted twice.
        for (std::size_t i = 0; i < std::size(kKinds); ++i)
            for (const int kind : kKinds[i].codes)
                if (kind > 0 && kind == code)
                    ++counts[i];
    }
    for (std::size_t i = 0; i < std::size(kKinds); ++i)
        if (GetDlgItem(kKinds[i].control))
            SetDlgItemText(kKinds[i].control, Number(counts[i]));
    SetDlgItemText(IDC_TOTAL_OBJECTS, Number(total));
    return TRUE;
}

void RunDrawingInfoDialog(CKrdDoc& document)
{
    CDrawingInfoDlg dialog;
    dialog.m_document = &document;
    CFrameContext& frame = GetFrameContext();
    // The earlier modal state is kept and put back after the dialog, so a call made while it is
    // already set does not clear it.
    const BOOL modal = frame.SetModalActive(TRUE);
    const int result = dialog.DoModal();
    frame.SetModalActive(modal);
    if (result == -1)
        AfxMessageBox(
            "The Drawing Information dialog could not be shown.", MB_OK | MB_ICONEXCLAMATION);
}
