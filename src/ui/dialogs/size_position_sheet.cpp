// The Size Position sheet and its two pages.
#include "ui/dialogs/size_position_sheet.h"

#include "commands/exec/krd_cmd_exec.h"
#include "context/frame_context.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "document/length_text.h"
#include "entities/entity.h"
#include "geometry/matrix4.h"
#include "platform/dialog_controls.h"
#include "platform/resources.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr BYTE kSelected = 1;
// The spins carry a value as a whole position of this many steps.
constexpr double kLengthStep = double(0.1f);
// Scales are factors, 1.0 being the original size, so one step is one percent.
constexpr double kScaleStep = double(0.01f);
// A flat selection is measured as this high (or wide), so that a ratio to
// it stays finite.
constexpr double kLeastSize = 0.0001;

// The number at the start of the text; false when it does not start with
// one (spaces aside) or the number is not finite.
bool LeadingNumber(const CString& text, double& value)
{
    // Reading stops at the first character that isn't part of the number, so "12.5 mm" gives 12.5
    // and "150%" gives 150. This lets the pages read back the texts they format themselves. On
    // failure value is left as it was.
    const char* start = text;
    char* end = nullptr;
    const double parsed = std::strtod(start, &end);
    // The finite check matters because strtod also accepts words such as "inf" and "nan".
    if (end == start || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// The percentage is cut, not rounded: 1.257 shows as "125%", while the caller's factor keeps its
// fraction.
CString ScaleText(double scale)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d%s", int(scale * 100.0), "%");
    return CString(buffer);
}

// Document coordinates divided by this give the lengths shown, and entered lengths are multiplied
// by it. The result is positive and finite even without a document, so callers divide without
// checking.
double Unit(const CKrdDoc* document)
{
    const double unit = document ? document->GetDrawingUnit() : 1.0;
    return unit > 0.0 && std::isfinite(unit) ? unit : 1.0;
}

// The range is set before the position, because an up-down control holds its position within the
// current range. Values are cut to whole steps: a height of 2.55 at a step of 0.1 becomes position
// 25.
void SetupSpin(CWnd* page, int id, double lower, double upper, double value, double step)
{
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(page->GetDlgItem(id))) {
        spin->SetRange32(int(lower / step), int(upper / step));
        spin->SetPos32(int(value / step));
    }
}

} // namespace

// --- Size page -------------------------------------------------------------------

CSizePage::CSizePage()
    : CPropertyPage(IDD)
{
    const std::pair<int, Field> edits[] = { { IDC_HEIGHT, kHeight }, { IDC_WIDTH, kWidth },
        { IDC_HEIGHT_SCALE, kHeightScale }, { IDC_WIDTH_SCALE, kWidthScale } };
    for (const auto& [id, field] : edits) {
        // A structured binding can't be captured by a lambda before C++20, so the field is copied
        // to a plain variable.
        const Field f = field;
        OnNotification(id, EN_CHANGE, [this, f] { Edited(f); });
        // The partner field is recalculated only when the focus leaves, not at each keystroke. A
        // bad entry is passed over quietly here; the field stays pending, and OnApply then reports
        // it.
        OnNotification(id, EN_KILLFOCUS, [this, f] {
            if (m_pending[f])
                Leave(f);
        });
    }
    // Reset runs the page's reset step, which keeps everything as it is.
    OnClicked(IDC_RESET, [] {});
}

CKrdDoc* CSizePage::Document() const
{
    const auto* sheet = dynamic_cast<const CSizePositionSheet*>(GetSheet());
    return sheet ? sheet->GetDocument() : nullptr;
}

BOOL CSizePage::OnInitDialog()
{
    // Filling the edits raises EN_CHANGE; while this flag is set, Edited ignores it and the page
    // doesn't count as changed.
    m_loading = true;
    CPropertyPage::OnInitDialog();
    CKrdDoc* document = Document();
    CPoint3D low, high, centre;
    if (document) {
        document->RecalcSelectionBox();
        document->GetSelectionBox(&low, &high, &centre);
    }
    const double unit = Unit(document);
    // The initial sizes are the base of every ratio on this page. A box from y 10 to 60 with a
    // drawing unit of 10 gives a height of 5.
    m_initialHeight = (high.y - low.y) / unit;
    m_initialWidth = (high.x - low.x) / unit;
    m_height = m_initialHeight;
    m_width = m_initialWidth;
    m_heightScale = m_widthScale = 1.0;
    for (int& pending : m_pending)
        pending = 0;
    SetDlgItemText(IDC_INITIAL_HEIGHT, FormatLengthWithUnit(m_initialHeight));
    SetDlgItemText(IDC_INITIAL_WIDTH, FormatLengthWithUnit(m_initialWidth));
    ShowValues();
    m_loading = false;
    return TRUE;
}

void CSizePage::ShowValues()
{
    // The former state is put back at the end, so a call from within OnInitDialog doesn't end the
    // loading early.
    const bool loading = m_loading;
    m_loading = true;
    SetDlgItemText(IDC_HEIGHT, FormatLengthWithUnit(m_height));
    SetDlgItemText(IDC_WIDTH, FormatLengthWithUnit(m_width));
    SetDlgItemText(IDC_HEIGHT_SCALE, ScaleText(m_heightScale));
    SetDlgItemText(IDC_WIDTH_SCALE, ScaleText(m_widthScale));
    SetupSpin(this, IDC_HEIGHT_SPIN, 0.0, 1500.0, m_height, kLengthStep);
    SetupSpin(this, IDC_WIDTH_SPIN, 0.0, 1500.0, m_width, kLengthStep);
    SetupSpin(this, IDC_HEIGHT_SCALE_SPIN, 0.0, 100.0, m_heightScale, kScaleStep);
    SetupSpin(this, IDC_WIDTH_SCALE_SPIN, 0.0, 100.0, m_widthScale, kScaleStep);
    m_loading = loading;
}

void CSizePage::Edited(Field field)
{
    if (m_loading)
        return;
    m_pending[field] = 1;
    SetModified(TRUE);
}

// Takes one field's text and derives its partner, then rewrites all the fields. With an initial
// height of 50, a height of 75 gives a scale of 1.5, and a scale of 150 gives a height of 75. Text
// without a number above zero returns false and changes nothing. The pending mark is left for
// OnApply to clear.
bool CSizePage::Leave(Field field)
{
    // Indexed by Field, so the order must follow that enum.
    static constexpr int kIds[] = { IDC_HEIGHT, IDC_WIDTH, IDC_HEIGHT_SCALE, IDC_WIDTH_SCALE };
    CString text;
    GetDlgItemText(kIds[field], text);
    double value = 0.0;
    if (!LeadingNumber(text, value) || value <= 0.0)
        return false;
    // For a selection of no height, an entered height of 2 gives a scale of 20000 rather than a
    // division by zero.
    const double height = std::max(m_initialHeight, kLeastSize);
    const double width = std::max(m_initialWidth, kLeastSize);
    switch (field) {
    case kHeight:
        m_height = value;
        m_heightScale = value / height;
        break;
    case kWidth:
        m_width = value;
        m_widthScale = value / width;
        break;
    case kHeightScale:
        m_heightScale = value / 100.0;
        m_height = m_heightScale * m_initialHeight;
        break;
    case kWidthScale:
        m_widthScale = value / 100.0;
        m_width = m_widthScale * m_initialWidth;
        break;
    default:
        return false;
    }
    ShowValues();
    return true;
}

// Each spin sets its own value and the one tied to it. Both are marked pending by hand, because
// ShowValues writes the edits with the loading flag set and Edited then ignores them.
void CSizePage::OnVScroll(UINT, UINT pos, CWnd* from)
{
    const int id = from ? from->GetDlgCtrlID() : 0;
    const double position = double(int(pos));
    switch (id) {
    case IDC_HEIGHT_SPIN:
        m_height = position * kLengthStep;
        m_heightScale = m_height / std::max(m_initialHeight, kLeastSize);
        m_pending[kHeight] = m_pending[kHeightScale] = 1;
        break;
    case IDC_HEIGHT_SCALE_SPIN:
        m_heightScale = position * kScaleStep;
        m_height = m_heightScale * m_initialHeight;
        m_pending[kHeight] = m_pending[kHeightScale] = 1;
        break;
    case IDC_WIDTH_SPIN:
        m_width = position * kLengthStep;
        m_widthScale = m_width / std::max(m_initialWidth, kLeastSize);
        m_pending[kWidth] = m_pending[kWidthScale] = 1;
        break;
    case IDC_WIDTH_SCALE_SPIN:
        m_widthScale = position * kScaleStep;
        m_width = m_widthScale * m_initialWidth;
        m_pending[kWidth] = m_pending[kWidthScale] = 1;
        break;
    default:
        break;
    }
    ShowValues();
    SetModified(TRUE);
}

// Pending fields are committed through Leave, then the selection is scaled once about the centre
// of its box. Returning FALSE on a bad entry keeps the sheet open with the focus on that field.
BOOL CSizePage::OnApply()
{
    // The last field given decides its dimension's scale: widths and
    // heights first, then the scales.
    bool any = false;
    for (Field field : { kWidth, kHeight, kHeightScale, kWidthScale }) {
        if (!m_pending[field])
            continue;
        any = true;
        if (!Leave(field)) {
            AfxMessageBox("Please enter a number greater than zero.", MB_OK | MB_ICONEXCLAMATION);
            static constexpr int kIds[]
                = { IDC_HEIGHT, IDC_WIDTH, IDC_HEIGHT_SCALE, IDC_WIDTH_SCALE };
            if (CWnd* edit = GetDlgItem(kIds[field]))
                edit->SetFocus();
            return FALSE;
        }
    }
    CKrdDoc* document = Document();
    // A scale of 1 both ways would move nothing, so the document isn't marked as modified for it.
    if (any && document && (m_heightScale != 1.0 || m_widthScale != 1.0)
        && std::isfinite(m_heightScale) && std::isfinite(m_widthScale)) {
        CPoint3D low, high, centre;
        // The box is measured again, since the selection may have changed since the page was
        // filled.
        document->RecalcSelectionBox();
        document->GetSelectionBox(&low, &high, &centre);
        const CPoint3D c((low.x + high.x) / 2, (low.y + high.y) / 2, 0.0);
        CMatrix4 to, scale, back;
        to.SetTranslation(c.x, c.y, 0.0);
        scale.SetScale(m_widthScale, m_heightScale, 1.0);
        back.SetTranslation(-c.x, -c.y, 0.0);
        // Read from right to left: the centre goes to the origin, the scale is applied, and the
        // centre goes back, so it stays where it was. With the centre at x 30 and a width scale of
        // 2, a point at x 40 becomes 10, then 20, then 50.
        const CMatrix4 matrix = to * scale * back;
        std::vector<CEntity*> selected;
        {
            // The walk only collects. Its block ends the walker before any entity is changed
            // below.
            CEntityWalker walk(
                document, document->GetRootGroup(), FALSE, CKrdDoc::kWalkSkipClosedGroups, nullptr);
            while (CEntity* entity = document->NextWalkEntity())
                if (!entity->IsErased() && (entity->GetMark() & kSelected))
                    selected.push_back(entity);
        }
        for (CEntity* entity : selected) {
            // Invalidated before and after the change, so that both the old place and the new one
            // are redrawn.
            entity->InvalidateInViews(nullptr, 1);
            entity->TransformPoints(matrix, 1, 1);
            entity->InvalidateInViews(nullptr, 1);
        }
        document->RefreshSelectionHandles();
        document->SetModifiedFlag(TRUE);
    }
    for (int& pending : m_pending)
        pending = 0;
    // The scales now lie in the points. Left as they were, a later edit of the height alone would
    // apply the old width scale again.
    m_heightScale = m_widthScale = 1.0;
    SetModified(FALSE);
    return TRUE;
}

// --- Position page -----------------------------------------------------------------

CPositionPage::CPositionPage()
    : CPropertyPage(IDD)
{
    const std::pair<int, Field> edits[] = { { IDC_HORIZONTAL, kHorizontal },
        { IDC_VERTICAL, kVertical }, { IDC_POINT_X, kPointX }, { IDC_POINT_Y, kPointY } };
    for (const auto& [id, field] : edits) {
        const Field f = field;
        OnNotification(id, EN_CHANGE, [this, f] { Edited(f); });
    }
    // The selection index is -1 when nothing is chosen, which counts as point 0. ShowPoint then
    // replaces coordinates typed for the former point but not applied.
    OnNotification(IDC_POINT_NUMBER, CBN_SELCHANGE, [this] {
        if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_POINT_NUMBER)))
            m_point = std::max(combo->GetCurSel(), 0);
        ShowPoint();
        SetModified(TRUE);
    });
}

CKrdDoc* CPositionPage::Document() const
{
    const auto* sheet = dynamic_cast<const CSizePositionSheet*>(GetSheet());
    return sheet ? sheet->GetDocument() : nullptr;
}

BOOL CPositionPage::OnInitDialog()
{
    m_loading = true;
    CPropertyPage::OnInitDialog();
    for (int& pending : m_pending)
        pending = 0;
    m_point = 0;
    CKrdDoc* document = Document();
    const double unit = Unit(document);
    CPoint3D low, high, centre;
    if (document) {
        document->RecalcSelectionBox();
        document->GetSelectionBox(&low, &high, &centre);
    }
    // The position is the corner with the smallest x and the greatest y; OnApply moves from the
    // same kind of corner.
    m_horizontal = low.x / unit;
    m_vertical = high.y / unit;
    SetDlgItemText(IDC_HORIZONTAL, FormatLengthWithUnit(m_horizontal));
    SetDlgItemText(IDC_VERTICAL, FormatLengthWithUnit(m_vertical));
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_POINT_NUMBER))) {
        combo->ResetContent();
        // The points offered are those of the first listed entity alone. They are numbered from 0,
        // so a row's index is also the point's index in GetPoints.
        CEntity* entity = document ? document->GetFirstListedEntity() : nullptr;
        const int count = entity ? entity->GetPointCount() : 0;
        for (int i = 0; i < count; ++i) {
            char number[16];
            std::snprintf(number, sizeof number, "%d", i);
            combo->AddString(number);
        }
        combo->SetCurSel(0);
    }
    ShowPoint();
    SetupSpin(this, IDC_HORIZONTAL_SPIN, -1500.0, 1500.0, m_horizontal, kLengthStep);
    SetupSpin(this, IDC_VERTICAL_SPIN, -1500.0, 1500.0, m_vertical, kLengthStep);
    m_loading = false;
    return TRUE;
}

// Without an entity, or with an index past its last point, the fields keep their text.
void CPositionPage::ShowPoint()
{
    CKrdDoc* document = Document();
    CEntity* entity = document ? document->GetFirstListedEntity() : nullptr;
    if (!entity || m_point >= entity->GetPointCount())
        return;
    CPoint3D point;
    entity->GetPoints(&point, 1, m_point);
    const double unit = Unit(document);
    const bool loading = m_loading;
    m_loading = true;
    SetDlgItemText(IDC_POINT_X, FormatLengthWithUnit(point.x / unit));
    SetDlgItemText(IDC_POINT_Y, FormatLengthWithUnit(point.y / unit));
    // The fields now show the stored point, so nothing in them waits to be applied.
    m_pending[kPointX] = m_pending[kPointY] = 0;
    m_loading = loading;
}

void CPositionPage::Edited(Field field)
{
    if (m_loading)
        return;
    m_pending[field] = 1;
    SetModified(TRUE);
}

void CPositionPage::OnVScroll(UINT, UINT pos, CWnd* from)
{
    const int id = from ? from->GetDlgCtrlID() : 0;
    // The position arrives unsigned, but this page's range goes below zero. The cast to int
    // restores the sign: position -15 becomes -1.5.
    const double value = double(int(pos)) * kLengthStep;
    const bool loading = m_loading;
    // Keeps the text written below from counting as typing; the pending mark is set directly
    // instead.
    m_loading = true;
    if (id == IDC_HORIZONTAL_SPIN) {
        m_horizontal = value;
        SetDlgItemText(IDC_HORIZONTAL, FormatLengthWithUnit(value));
        m_pending[kHorizontal] = 1;
    } else if (id == IDC_VERTICAL_SPIN) {
        m_vertical = value;
        SetDlgItemText(IDC_VERTICAL, FormatLengthWithUnit(value));
        m_pending[kVertical] = 1;
    }
    m_loading = loading;
    SetModified(TRUE);
}

// Works in two steps after the fields are checked: first the chosen point is changed, then the
// selection is moved. Without a listed entity there is nothing to apply, and TRUE lets the sheet
// close.
BOOL CPositionPage::OnApply()
{
    CKrdDoc* document = Document();
    CEntity* entity = document ? document->GetFirstListedEntity() : nullptr;
    if (!entity)
        return TRUE;
    const double unit = Unit(document);
    // Every pending field must hold a number before anything changes.
    static constexpr int kIds[] = { IDC_HORIZONTAL, IDC_VERTICAL, IDC_POINT_X, IDC_POINT_Y };
    // The starting values stand in for fields that aren't pending, so changing only the horizontal
    // position keeps the vertical one. The point's zeros are not used unless its field is pending
    // and has been read.
    double values[kFieldCount] = { m_horizontal, m_vertical, 0.0, 0.0 };
    for (int field = 0; field < kFieldCount; ++field) {
        if (!m_pending[field])
            continue;
        CString text;
        GetDlgItemText(kIds[field], text);
        if (!LeadingNumber(text, values[field])) {
            AfxMessageBox("Please enter a number.", MB_OK | MB_ICONEXCLAMATION);
            if (CWnd* edit = GetDlgItem(kIds[field]))
                edit->SetFocus();
            return FALSE;
        }
    }
    if ((m_pending[kPointX] || m_pending[kPointY]) && m_point < entity->GetPointCount()) {
        const int count = entity->GetPointCount();
        // The whole point list is copied, one point is changed, and the list is put back with the
        // same count.
        std::vector<CPoint3D> points(static_cast<std::size_t>(count));
        entity->GetPoints(points.data(), count, 0);
        CPoint3D& chosen = points[std::size_t(m_point)];
        if (m_pending[kPointX])
            chosen.x = values[kPointX] * unit;
        if (m_pending[kPointY])
            chosen.y = values[kPointY] * unit;
        // The first and last points of a closed entity must coincide, so changing either one
        // carries the other along. With five points, an edit of point 0 is copied to point 4.
        if (entity->IsClosed() && count > 1) {
            if (m_point == 0)
                points.back() = points.front();
            else if (m_point == count - 1)
                points.front() = points.back();
        }
        entity->InvalidateInViews(nullptr, 1);
        entity->ReplacePoints(points.data(), count);
        // The move below takes its starting corner from the extents, so they must already reflect
        // the changed point.
        entity->RecalcExtents(1, 0);
        entity->InvalidateInViews(nullptr, 1);
        m_pending[kPointX] = m_pending[kPointY] = 0;
        document->RefreshSelectionHandles();
        document->SetModifiedFlag(TRUE);
    }
    if (m_pending[kHorizontal] || m_pending[kVertical]) {
        m_horizontal = values[kHorizontal];
        m_vertical = values[kVertical];
        CPoint3D low, high;
        entity->GetExtents(low, high);
        const CPoint3D from(low.x, high.y, 0.0);
        // The move is the difference between the two corners. From (10, 60), with a drawing unit
        // of 10 and entries of 3 and 8, the target is (30, 80), a shift of 20 each way.
        const CPoint3D to(m_horizontal * unit, m_vertical * unit, 0.0);
        m_pending[kHorizontal] = m_pending[kVertical] = 0;
        CKrdCmdExec(document).MoveSelection(from, to);
        document->SetModifiedFlag(TRUE);
        // The move has changed the point's coordinates too, so its fields are read again.
        ShowPoint();
    }
    SetModified(FALSE);
    return TRUE;
}

// --- The sheet ---------------------------------------------------------------------

int CSizePositionSheet::s_lastPage = 0;

CSizePositionSheet::CSizePositionSheet(LPCTSTR caption, CKrdDoc* document, CWnd* parent)
    : CPropertySheet(caption, parent, 0)
    , m_document(document)
{
    // The order of adding gives the page indexes, size 0 and position 1, which s_lastPage
    // remembers.
    AddPage(&m_sizePage);
    AddPage(&m_positionPage);
}

BOOL CSizePositionSheet::OnInitDialog()
{
    const BOOL result = CPropertySheet::OnInitDialog();
    // Page 0 is active by default and needs no call; the upper check keeps the index within the
    // pages present.
    if (s_lastPage > 0 && s_lastPage < GetPageCount())
        SetActivePage(s_lastPage);
    return result;
}

void CSizePositionSheet::OnDestroy()
{
    // Read before the base class tears the sheet down. The value is static, so the next sheet
    // opens on the same page; an index of -1 is stored as 0.
    s_lastPage = std::max(GetActiveIndex(), 0);
    CPropertySheet::OnDestroy();
}

void RunSizePositionSheet(CKrdDoc& document)
{
    CSizePositionSheet sheet("Size Position", &document);
    CFrameContext& frame = GetFrameContext();
    // The former state is kept and put back after the sheet closes, so a modal state set by a
    // caller outlasts this one.
    const BOOL modal = frame.SetModalActive(TRUE);
    const int result = sheet.DoModal();
    frame.SetModalActive(modal);
    if (result == -1)
        AfxMessageBox("The Size Position sheet could not be shown.", MB_OK | MB_ICONEXCLAMATION);
}
