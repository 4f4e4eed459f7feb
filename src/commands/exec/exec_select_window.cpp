// CKrdCmdExec: selection by a window dragged in a view (by enclosure, or by
// crossing with Control), the vertex selection of an opened line, and the
// selection-by-type dialog.
#include "commands/exec/exec_select_support.h"
#include "commands/exec/krd_cmd_exec.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "entities/view_update_batch.h"
#include "geometry/type_codes.h"
#include "platform/dialog.h"
#include "platform/resources.h"

#include <algorithm>
#include <vector>

namespace {

constexpr BYTE kSelected = 1;
// An entity with this flag bit met by a crossing window ends it with
// nothing selected.
constexpr BYTE kCrossingCancels = 0x10;
constexpr UINT kSelectTypeDialog = 4073;

// Strict comparison means that rectangles sharing just an edge do not meet: spans 0 to 10 and 10
// to 20 give 10 < 10, which is false. A rectangle of no width or height meets nothing.
bool Intersects(const CRect& a, const CRect& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right)
        && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// The dialog reads its check boxes while its controls still exist.
class CSelectTypeDialog : public CDialog {
public:
    // The mask is borrowed, not copied. It must hold kSelectTypeMaskSize bytes and outlive the
    // dialog, as the local array in SelectByType does.
    CSelectTypeDialog(BYTE* mask, CKrdDoc& document)
        : CDialog(kSelectTypeDialog)
        , m_mask(mask)
        , m_document(document)
    {
    }

    // Only the kinds the drawing holds at its top level can be ticked.
    BOOL OnInitDialog() override
    {
        // All boxes start disabled, and the walk over the members then enables the ones it finds a
        // type for.
        for (const SelectTypeBox& box : kSelectTypeBoxes)
            if (CWnd* check = GetDlgItem(box.control))
                check->EnableWindow(FALSE);
        for (const int id : m_document.GetRootGroup()->GetMemberIDs()) {
            const CEntity* entity = id > 0 ? m_document.GetEntity(id) : nullptr;
            if (!entity || entity->IsErased())
                continue;
            const int code = entity->GetTypeCode();
            // Zero must be skipped here: it fills the unused places of each codes array, so a code
            // of 0 would match almost every box.
            if (code <= 0)
                continue;
            for (const SelectTypeBox& box : kSelectTypeBoxes)
                if (std::find(std::begin(box.codes), std::end(box.codes), code)
                    != std::end(box.codes))
                    if (CWnd* check = GetDlgItem(box.control))
                        check->EnableWindow(TRUE);
        }
        return CDialog::OnInitDialog();
    }

    void OnOK() override
    {
        // The mask is written only on OK, so cancelling leaves it as the caller set it up.
        BuildSelectTypeMask(m_mask, [this](int control) { return IsDlgButtonChecked(control); });
        CDialog::OnOK();
    }

private:
    BYTE* m_mask;
    CKrdDoc& m_document;
};

} // namespace

// Codes not listed in a row are zero-filled by the language, and BuildSelectTypeMask ignores those
// zeros. One box can stand for several types, as the three Bezier codes under 3223 show.
const SelectTypeBox kSelectTypeBoxes[24] = {
    { 3220, { kLineType } },
    { 3225, { kEllipseType } },
    { 3229, { kTextType } },
    { 3222, { kCurveType } },
    { 3234, { kBackArcType } },
    { 3241, { kEllipseArcType } },
    { 3223, { kBezierType, kBezierCurveType, kNewBezierType } },
    { 3228, { kAttributeType } },
    { 3224, { kCircleArcType } },
    { 3242, { kHatchType } },
    { 3230, { kTextArcType } },
    { 3221, { kArrowType } },
    { 3231, { kSymbolType } },
    { 3573, { kTextArtType } },
    { 3243, { kPointMarkType } },
    { 3227, { 74 } },
    { 3226, { 75 } },
    { 3238, { 76 } },
    { 3235, { 77 } },
    { 3240, { 78 } },
    { 3239, { 79 } },
    { 3236, { 80 } },
    { 3237, { 81 } },
    { 3233, { kPictureType } },
};

// A window needs two corners, so with fewer points the selection stays untouched.
void CKrdCmdExec::SelectByWindow(CPoint3D* points, int count, int keyState)
{
    if (count < 2)
        return;
    SelectInWindow(m_document->GetActiveView(), points, count, keyState);
}

// Vertex selection gets the first chance at the window, and only if it declines are whole entities
// marked. The marks are set during the walk, and the selection list is rebuilt from them
// afterwards.
void CKrdCmdExec::SelectInWindow(CViewPort* view, CPoint3D* points, int count, int keyState)
{
    if (count < 2)
        return;
    CKrdDoc& doc = *m_document;
    CViewPort& port = ViewPortOf(view);
    CPoint3D device[2];
    port.WorldToDeviceExact(points, device, 2);
    const double lowX = std::min(device[0].x, device[1].x);
    const double lowY = std::min(device[0].y, device[1].y);
    const double highX = std::max(device[0].x, device[1].x);
    const double highY = std::max(device[0].y, device[1].y);
    // The conversion to int drops fractions, so 10.7 becomes 10. This rectangle serves the
    // candidate search and the crossing test, while enclosure is judged against the unrounded
    // corners in box.
    const CRect window { int(lowX), int(lowY), int(highX), int(highY) };
    if (SelectPointsInWindow(&doc, points, window, keyState))
        return;

    const bool shift = (keyState & kShiftKeyState) != 0;
    const bool crossing = (keyState & kControlKeyState) != 0;
    // Read before anything is deselected: a Shift window added to an existing selection keeps the
    // old reference point.
    const bool setReference = !(shift && doc.HasSelection());
    const CPoint3D centre(
        (points[0].x + points[1].x) / 2.0, (points[0].y + points[1].y) / 2.0, 0.0);
    doc.SelectPrevious(nullptr);
    bool cancelled = false;
    {
        // Closing a group and deselecting ask for repaints of their
        // rectangles; the views paint them with the window's, once.
        CViewUpdateBatch repaintOnce(&doc);
        doc.CloseOpenedGroup();
        if (!shift)
            doc.DeselectAll(0);

        const CPoint3D box[2] = { { lowX, lowY, 0.0 }, { highX, highY, 0.0 } };
        FindInWindow(doc, view, box, window, crossing, [&](CEntity& entity) {
            // The cancel bit is tested before SetMark changes the mark. The walk still runs to its
            // end, and the deselection after the rebuild then clears what it marked.
            if (crossing && (entity.GetMark() & kCrossingCancels))
                cancelled = true;
            // With Shift an already selected entity is released and an unselected one is added.
            // Without Shift each one taken becomes selected.
            const BYTE state = shift && (entity.GetMark() & kSelected) ? 0 : kSelected;
            entity.SetMark(state);
            entity.InvalidateInViews(nullptr, 0);
        });
        // The callback changes only marks, so the list has to be rebuilt before the first selected
        // entity or HasSelection is asked for.
        doc.RebuildSelection();
        doc.RefreshFirstSelectedEntity();
        if (cancelled)
            doc.DeselectAll(0);
        // The record's marks move to the middle of the window (or go): the
        // views draw where they stood and where they stand with the rest.
        const CHandleRecord former = *doc.GetHandlePoints();
        if (doc.HasSelection()) {
            if (setReference)
                doc.SetReferencePoints(&centre, 1);
            // The first selected entity becomes the one whose vertices a later window can select
            // through SelectPointsInWindow.
            CEntity* first = doc.GetFirstSelectedEntity();
            doc.SetPointEditEntityID(first ? first->GetID() : 0);
        } else {
            doc.SetReferencePoints(nullptr, 0);
        }
        InvalidateRecordMarks(doc, former);
        InvalidateRecordMarks(doc, *doc.GetHandlePoints());
        doc.UpdateViewWindows();
    }
}

// Calls take for each entity on a visible and editable layer that passes the test. It changes
// nothing itself, so the caller decides what being found means.
void CKrdCmdExec::FindInWindow(CKrdDoc& doc, CViewPort* view, const CPoint3D (&box)[2],
    const CRect& window, bool crossing, const std::function<void(CEntity&)>& take)
{
    // Only the entities whose rectangles may meet the window are looked at,
    // in the order of the whole walk.
    const CGroup::DeviceTransformReuse reuse;
    CEntityWalker walk(&doc, doc.GetRootGroup(), FALSE, CKrdDoc::kWalkSkipClosedGroups, view,
        doc.CollectRootCandidates(nullptr, view, window));
    while (CEntity* entity = doc.NextWalkEntity()) {
        if (!IsSelectableLayer(doc, *entity))
            continue;
        CRect rect;
        entity->GetScreenRect(&rect, view, 1);
        // For a window from x 10 to 50 and an entity from 40 to 60, crossing takes it because 40 <
        // 50, but enclosure refuses it because 60 > 50. Enclosure accepts an entity that exactly
        // touches the border.
        const bool taken = crossing ? Intersects(rect, window)
                                    : rect.left >= box[0].x && rect.top >= box[0].y
                && rect.right <= box[1].x && rect.bottom <= box[1].y;
        if (taken)
            take(*entity);
    }
}

// Returns 0 when the window is not a vertex selection, which sends the caller on to select
// entities. The device window serves only as a quick test against the entity's rectangle, and the
// vertices themselves are compared in world coordinates with corners.
int CKrdCmdExec::SelectPointsInWindow(
    CKrdDoc* document, const CPoint3D* corners, const CRect& window, int keyState)
{
    CKrdDoc& doc = *document;
    if (!GetAppContext().GetPointSelectMode())
        return 0;
    const int id = doc.GetPointEditEntityID();
    CEntity* entity = id > 0 ? doc.GetEntity(id) : nullptr;
    if (!entity || (entity->GetTypeCode() != kLineType && entity->GetTypeCode() != kCurveType))
        return 0;
    CViewPort* view = doc.GetActiveView();
    CRect rect;
    entity->GetScreenRect(&rect, view, 1);
    if (!Intersects(rect, window))
        return 0;

    const bool extend = (keyState & kShiftKeyState) != 0;
    std::vector<int>& selected = doc.GetSelectedPointIndices();
    std::vector<int> before;
    // Copied before the clear below, since selected refers to the document's own list. Without
    // Shift it stays empty, so nothing toggles.
    if (extend)
        before = selected;
    selected.clear();
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity->GetPointCount(), 0)));
    int count = 0;
    if (!points.empty())
        entity->GetAllPoints(points.data(), &count);
    count = std::clamp(count, 0, int(points.size()));
    const double lowX = std::min(corners[0].x, corners[1].x);
    const double highX = std::max(corners[0].x, corners[1].x);
    const double lowY = std::min(corners[0].y, corners[1].y);
    const double highY = std::max(corners[0].y, corners[1].y);
    // With Shift, vertices 1 and 3 selected before and a window around 3 and 4, the result is 4
    // alone: 3 toggles off and 1 lies outside.
    for (int i = 0; i < count; ++i) {
        const CPoint3D& p = points[std::size_t(i)];
        if (p.x < lowX || p.x > highX || p.y < lowY || p.y > highY)
            continue;
        // Vertices inside the window toggle; those selected before and
        // outside it are released.
        if (!extend || std::find(before.begin(), before.end(), i) == before.end())
            selected.push_back(i);
    }
    // Releasing the last vertices with Shift also counts as handled, so the entity selection does
    // not run after it.
    const int result = !before.empty() || !selected.empty() ? 1 : 0;
    if (result)
        entity->InvalidateInViews(nullptr, 1);
    return result;
}

int CKrdCmdExec::SelectByType()
{
    BYTE mask[kSelectTypeMaskSize] = {};
    CSelectTypeDialog dialog(mask, *m_document);
    CFrameContext& frame = GetFrameContext();
    // The former modal state is kept and put back, so running inside another modal state does not
    // end that one early.
    const BOOL modal = frame.SetModalActive(TRUE);
    const int result = dialog.DoModal();
    frame.SetModalActive(modal);
    if (result != IDOK) {
        // Cancelling returns 0 yet still sets the command's success flag, and the selection is
        // left alone.
        m_document->SetCommandSucceeded(1);
        return 0;
    }
    // OK with no box ticked passes an all-zero mask, which deselects everything and selects
    // nothing.
    SelectByTypeMask(mask);
    return 1;
}
