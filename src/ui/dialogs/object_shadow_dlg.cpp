// The Object Shadow dialog.
#include "ui/dialogs/object_shadow_dlg.h"

#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/direct_change_step.h"
#include "document/krd_doc.h"
#include "entities/grid_entity.h"
#include "entities/group.h"
#include "platform/ddx.h"
#include "platform/resources.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

// Edits the shadow of one object and stores style and offset together as a single undo step.
// RunObjectShadowDialog asks ObjectShadowTarget for the object and opens nothing when there is
// none. TransferObject carries the values both ways: from the object once the controls exist, and
// back after OnOK has checked the input.
constexpr WORD kObjectShadowCommand = 10759;
// The offset is a share of the object's height.
constexpr double kMaxOffsetPercent = 100.0;

} // namespace

CObjectShadowDlg::CObjectShadowDlg(CKrdDoc& document, CEntity* object, CWnd* parent)
    : CDialog(IDD, parent)
    , m_document(document)
    , m_object(object)
{
}

BOOL CObjectShadowDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_object)
        TransferObject(0);
    GetFrameContext().CenterWindowOnFrame(this);
    return TRUE;
}

void CObjectShadowDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_SHADOW, m_shadowOn);
    DDX_Text(dx, IDC_OFFSET, m_offset);
    // An offset outside 0 to 100 makes UpdateData fail, and OnOK then leaves the dialog open and
    // the object unchanged.
    DDV_MinMaxDouble(dx, m_offset, 0.0, kMaxOffsetPercent);
}

void CObjectShadowDlg::TransferObject(int toObject)
{
    if (!m_object)
        return;
    if (!toObject) {
        m_shadowOn = m_object->GetShadowStyle() != 0 ? 1 : 0;
        m_offset = m_object->GetShadowOffset();
        UpdateData(FALSE);
        return;
    }
    // A shadow that is already on keeps its own style: with the box ticked, style 3 stays 3, and
    // only style 0 becomes kDropShadowStyle.
    const int style = m_shadowOn
        ? (m_object->GetShadowStyle() != 0 ? m_object->GetShadowStyle() : kDropShadowStyle)
        : 0;
    // The object takes a whole percentage, so 12.5 typed is stored as 13. The comparison below
    // uses the rounded value, and an unchanged result makes no undo step and no redraw.
    const int offset = int(std::lround(m_offset));
    if (style == m_object->GetShadowStyle() && offset == m_object->GetShadowOffset())
        return;
    // Where the object and its old shadow show, cleared once it has changed.
    std::vector<std::pair<CViewPort*, CRect>> before;
    // The rectangles have to be taken before the setters run, as afterwards the object only knows
    // its new shadow.
    for (CViewPort* view : m_document.GetViews()) {
        CRect rect(0, 0, 0, 0);
        m_object->MakeRegionCurrent(view);
        m_object->GetScreenRect(&rect, view, 1);
        before.emplace_back(view, rect);
    }
    {
        // The block ends the step as soon as both values are set, before the redrawing below
        // starts.
        DirectChangeStep step(m_document, kObjectShadowCommand);
        step.Changing(m_object);
        m_object->SetShadowStyle(style);
        m_object->SetShadowOffset(offset);
    }
    // A shadow that shrinks or goes leaves a strip outside the new extents, so the old rectangle
    // is redrawn in each view as well as the new area.
    for (auto& [view, rect] : before) {
        rect.InflateRect(6, 6);
        view->InvalidateDrawingRect(rect);
    }
    CPoint3D box[2];
    m_object->GetExtents(box[0], box[1]);
    m_object->InvalidateInViews(box, 1);
    m_document.OnSelectionChanged(0, nullptr);
}

void CObjectShadowDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // UpdateData has already copied the fields into the members, and writing to the object needs
    // only those.
    EndDialog(IDOK);
    TransferObject(1);
}

CEntity* ObjectShadowTarget(CKrdDoc& document)
{
    C3DGridEntity* grid = nullptr;
    const int count = document.CountSelected();
    // Selection positions count from 1, and an id is one more than the entity's index: id 5 is
    // entity 4. The cast gives null for other kinds of object, so the loop goes on to the first
    // grid.
    for (int n = 1; n <= count && !grid; ++n)
        grid = dynamic_cast<C3DGridEntity*>(document.GetEntity(document.GetNthSelectedId(n) - 1));
    if (!grid)
        return nullptr;
    CGroup* owner = grid->GetOwnerGroup();
    if (owner && owner != document.GetRootGroup())
        return owner;
    return grid;
}

void RunObjectShadowDialog(CKrdDoc& document)
{
    CEntity* target = ObjectShadowTarget(document);
    if (!target)
        return;
    CObjectShadowDlg dialog(document, target);
    CFrameContext& frame = GetFrameContext();
    const BOOL modal = frame.SetModalActive(TRUE);
    const int result = dialog.DoModal();
    frame.SetModalActive(modal);
    if (result == -1)
        AfxMessageBox("The Object Shadow dialog could not be shown.", MB_OK | MB_ICONEXCLAMATION);
}
