// The smart mouse and Smart Sketch of the drawing view. While snap modes are
// on, every mouse move tests the cursor against them in the user's order: the
// cursor shape tells which mode would catch the point, the alignment modes
// draw thin guides to what the point lines up with, and the next click is
// corrected by the mode that caught last. Smart Sketch turns each stroke
// between two clicks into a straight piece or a three-point arc.
#include "commands/dispatch/command_input_spec.h"
#include "context/app_context.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "geometry/sketch_geometry.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "view/command_feedback.h"
#include "view/krd_view.h"
#include "view/point_snap.h"

#include <cmath>
#include <vector>

namespace {

constexpr WORD kIdle = 10000;
constexpr WORD kSmartSketch = 10998;
constexpr WORD kLine = 10025;
constexpr WORD kArc3 = 10076;
constexpr WORD kSelectionMove = 10342;
constexpr WORD kDuplicate = 10169;
constexpr WORD kDuplicateMove = 10170;
constexpr WORD kMoveByGrid = 10341;
constexpr int kGroupType = 92;

// Mode ids of the smart mouse tool bar.
constexpr int kLinesnapEdge = 15425;
constexpr int kLineSnap = 10072;
constexpr int kCorner = 15426;
constexpr int kCenter = 15427;
constexpr int kAngle = 15428;
constexpr int kHorizontal = 15430;
constexpr int kHorizontal2 = 15431;
constexpr int kVertical = 15432;
constexpr int kDiagonal = 15433;
constexpr int kCenterAlign = 15437;
constexpr int kMidpoint = 15438;
constexpr int kMidpoint2 = 15446;
constexpr int kGravity = 10071;
constexpr int kCenterOfGravity = 10315;
constexpr int kSnapGrid = 10212;

// Cursors shown on a catch.
constexpr WORD kEdgeCursor = 4189;
constexpr WORD kCornerCursor = 4187;
constexpr WORD kCentreCursor = 4188;
constexpr WORD kMidpointCursor = 1025;
constexpr WORD kGravityCursor = 1012;
constexpr WORD kFallbackCursor = 4243;

// Tolerances in device units.
constexpr double kEdgeAcceptance = 10.0;
constexpr double kEdgeAlignTolerance = 6.0;
constexpr double kCentreAlignTolerance = 3.0;
constexpr double kPointToPointTolerance = 12.0;

constexpr double kAngleStep = 0.26179938779915; // 15 degrees
constexpr double kTwoPi = 6.283185307179586;

// Smart Sketch's distance classes and tolerances, in device units.
constexpr double kFlatTolerance = 1.5;
constexpr double kSampleLeftTolerance = 5.0;

bool IsResizeCommand(WORD c)
{
    // Both ends of the range belong to it. Its upper half, from 10499, is also the part that
    // SkipsSelected tests for.
    return c >= 10495 && c <= 10502;
}

bool MovesSelection(WORD c)
{
    return c == kDuplicate || c == kDuplicateMove || c == kSelectionMove;
}

// While these run the selection itself moves and is not aligned with.
bool SkipsSelected(WORD c)
{
    return MovesSelection(c) || (c >= 10499 && c <= 10502);
}

// Needs minimum <= maximum on both axes. The box is widened by `grow` on all four sides, points on
// the border count as inside, and z is ignored.
bool Contains(const CPoint3D& minimum, const CPoint3D& maximum, double grow, const CPoint3D& p)
{
    return p.x >= minimum.x - grow && p.x <= maximum.x + grow && p.y >= minimum.y - grow
        && p.y <= maximum.y + grow;
}

std::vector<CPoint3D> EntityPoints(const CKrdDoc& doc, const CEntity& entity)
{
    // The buffer has room for one point more than the entity reports and is then cut to the count
    // actually written. A negative count is treated as zero.
    std::vector<CPoint3D> points(size_t(std::max<int>(entity.GetPointCount(), 0)) + 1);
    int count = 0;
    doc.GetAllEntityPoints(entity.GetID(), points.data(), &count);
    points.resize(size_t(std::max(count, 0)));
    return points;
}

} // namespace

BOOL CKrdView::AnySnapActive() const
{
    // The priority list is itself the switch: an empty list means that no snap mode is on.
    return GetAppContext().smartMousePriority.empty() ? FALSE : TRUE;
}

// --- Guides ----------------------------------------------------------------------

void CKrdView::DrawGuideLine(const Guide& guide)
{
    // The pen inverts what is under it, so drawing the same line a second time removes it; this
    // one method both shows and erases guides. That works while the view's transform and the
    // colours are unchanged between the two calls, so guides should be taken off before either
    // changes.
    if (!HasWindow() || !m_ready)
        return;
    const CAppContext& app = GetAppContext();
    const COLORREF paper = app.GetPaperColor();
    // The comparison below leaves out the high byte, where a palette colour carries a flag, and
    // looks at red, green and blue alone.
    COLORREF band = app.GetSelectRubberbandColor();
    // A band in the paper colour would not show: take a colour of its own.
    if ((band & 0x00FFFFFF) == (paper & 0x00FFFFFF))
        band = PaletteColor(BYTE(255 - GetRValue(paper)), BYTE(255 - GetBValue(paper)),
            BYTE(255 - GetGValue(paper)));
    if (m_document)
        m_document->SetOffscreenDrawFlag(1);
    {
        // The braces release the device context before the document's flag is cleared again.
        CClientDC dc(this);
        OnPrepareDC(&dc);
        CPen pen(PS_INSIDEFRAME, 1, FeedbackPenColour(band, paper));
        CPen* oldPen = dc.SelectObject(&pen);
        const int oldMode = dc.SetROP2(R2_NOTXORPEN);
        const CPoint3D ends[2] = { guide.first, guide.second };
        POINT device[2] {};
        if (WorldToDevicePoints(ends, device, 2)) {
            dc.MoveTo(device[0].x, device[0].y);
            dc.LineTo(device[1].x, device[1].y);
        }
        dc.SetROP2(oldMode);
        // The old pen goes back before `pen` is destroyed, because GDI does not delete a pen that
        // is still selected into a context.
        dc.SelectObject(oldPen);
    }
    if (m_document)
        m_document->SetOffscreenDrawFlag(0);
}

void CKrdView::DrawGuide(std::vector<Guide>& list, CPoint3D first, CPoint3D second, int eraseAll)
{
    // Drawing each recorded guide again erases it. `first` and `second` are not used in this case,
    // which is why RefreshGuides can pass empty points.
    if (eraseAll) {
        for (const Guide& guide : list)
            DrawGuideLine(guide);
        list.clear();
        return;
    }
    // The list grows as far as a pass needs, so that every guide drawn is
    // recorded and erased exactly once.
    list.push_back({ first, second });
    DrawGuideLine(list.back());
}

// List A belongs to the cursor itself. TrySnapsAtCursor clears it at the start of a pass, and
// ApplySnapOnClick looks at it before list B.
void CKrdView::DrawAlignmentGuide(CPoint3D first, CPoint3D second, int eraseAll)
{
    DrawGuide(m_guidesA, first, second, eraseAll);
}

// List B belongs to a selection being moved, and SnapMovingSelection clears it before lining the
// entity up again.
void CKrdView::DrawMoveGuide(CPoint3D first, CPoint3D second, int eraseAll)
{
    DrawGuide(m_guidesB, first, second, eraseAll);
}

// The guides of the last pass go before a new pass draws its own; a pass at
// the same point draws them again.
void CKrdView::RefreshGuides(std::vector<Guide>& list)
{
    DrawGuide(list, CPoint3D(), CPoint3D(), 1);
}

void CKrdView::TakeMoveGuidesOff()
{
    RefreshGuides(m_guidesB);
}

// --- Alignment with the extents of other objects --------------------------------------

std::vector<std::pair<CPoint3D, CPoint3D>> CKrdView::AlignmentBoxes() const
{
    // Plain groups are skipped, and while the selection moves, its own
    // entities.
    std::vector<std::pair<CPoint3D, CPoint3D>> boxes;
    // The callers have already checked m_document. The boxes are copied out so that the walk is
    // over before a guide is drawn.
    const WORD c = m_document->GetCurrentCommand();
    CEntityWalker walk(m_document, m_document->GetRootGroup(), FALSE, 0, nullptr);
    while (CEntity* entity = m_document->NextWalkEntity()) {
        if (entity->GetTypeCode() == kGroupType)
            continue;
        if (SkipsSelected(c) && (entity->GetMark() & 1))
            continue;
        CPoint3D a, b;
        entity->GetExtents(a, b);
        boxes.emplace_back(a, b);
    }
    return boxes;
}

// Drawn after the walk, which must not nest a device context: list B while
// the selection moves, list A otherwise.
void CKrdView::DrawFoundGuides(const std::vector<Guide>& found)
{
    const bool listB = MovesSelection(m_document->GetCurrentCommand());
    for (const Guide& guide : found) {
        if (listB)
            DrawMoveGuide(guide.first, guide.second, 0);
        else
            DrawAlignmentGuide(guide.first, guide.second, 0);
    }
}

// Lines the point up with the sides of other objects' boxes. The return value tells whether a
// guide was found, not whether the point changed: a catch close to the box itself moves the point
// and still returns 0.
int CKrdView::SnapToExtentsEdges(CPoint3D& point)
{
    if (!m_document)
        return 0;
    // Device units divided by the zoom give world units, so the catch feels the same at any zoom:
    // at zoom 2 the 6 units become 3.
    const double t = kEdgeAlignTolerance / m_zoom;
    // Each test uses this unchanged cursor, and a catch replaces the whole result. The last one
    // caught therefore wins, and an x catch is not combined with a y catch.
    const CPoint3D cursor = point;
    CPoint3D result = cursor;
    int drawn = 0;
    std::vector<Guide> found;
    for (const auto& [a, b] : AlignmentBoxes()) {
        const CPoint3D m((a.x + b.x) / 2, (a.y + b.y) / 2, 0.0);
        struct Candidate {
            bool caught;
            CPoint3D r, q;
        };
        // In each row, r is the corrected point and q the middle of the side it lines up with. For
        // a box from (0,0) to (10,10), a tolerance of 3 and a cursor at (0.5,30), the left side
        // catches: r is (0,30), q is (0,5), and the guide runs between them.
        const Candidate candidates[4] = {
            { std::fabs(cursor.x - a.x) < t, CPoint3D(a.x, cursor.y, cursor.z),
                CPoint3D(a.x, m.y, 0.0) },
            { std::fabs(cursor.x - b.x) < t, CPoint3D(b.x, cursor.y, cursor.z),
                CPoint3D(b.x, m.y, 0.0) },
            { std::fabs(cursor.y - a.y) < t, CPoint3D(cursor.x, a.y, cursor.z),
                CPoint3D(m.x, a.y, 0.0) },
            { std::fabs(cursor.y - b.y) < t, CPoint3D(cursor.x, b.y, cursor.z),
                CPoint3D(m.x, b.y, 0.0) },
        };
        for (const Candidate& candidate : candidates) {
            if (!candidate.caught)
                continue;
            result = candidate.r;
            // Next to or inside the box the alignment is plain to see, so the corrected point is
            // kept but no guide is recorded.
            if (Contains(a, b, t, candidate.r))
                continue;
            found.push_back({ candidate.r, candidate.q });
            drawn = 1;
        }
    }
    DrawFoundGuides(found);
    point = result;
    return drawn;
}

// Lines the point up with the centres of other boxes. Unlike SnapToExtentsEdges it corrects the
// point as it goes, so x and y can both be caught, and later boxes are compared with the corrected
// point.
int CKrdView::SnapToExtentsCentre(CPoint3D& point)
{
    if (!m_document)
        return 0;
    const double t = kCentreAlignTolerance / m_zoom;
    CPoint3D p = point;
    int caught = 0;
    std::vector<Guide> found;
    for (const auto& [a, b] : AlignmentBoxes()) {
        const CPoint3D m((a.x + b.x) / 2, (a.y + b.y) / 2, 0.0);
        // With a centre at (5,5), a tolerance of 1 and a cursor at (5.5,20), x becomes 5 and the
        // guide runs from (5,20) to (5,5).
        if (std::fabs(p.x - m.x) < t) {
            p.x = m.x;
            found.push_back({ p, m });
            caught = 1;
        }
        if (std::fabs(p.y - m.y) < t) {
            p.y = m.y;
            found.push_back({ p, m });
            caught = 1;
        }
    }
    DrawFoundGuides(found);
    point = p;
    return caught;
}

// Looks for a point of the moving entity that lies close to a point of another one. With `apply` 0
// it answers at the first close pair and changes nothing; otherwise it shifts `point` by the gap
// and leaves moving the entity to the caller.
int CKrdView::SnapSelectionPointToPoint(CPoint3D& point, int apply)
{
    if (!m_document)
        return 0;
    const double t = kPointToPointTolerance / m_zoom;
    CDrawEntity* moving = nullptr;
    std::vector<CEntity*> others;
    {
        CEntityWalker walk(m_document, m_document->GetRootGroup(), FALSE, 0, nullptr);
        while (CEntity* entity = m_document->NextWalkEntity()) {
            // The first marked drawing entity is the one whose points are matched. The others are
            // gathered in a list, so that their points are read after this walk has ended.
            if (!moving && entity->GetMark() == 1)
                if (auto* draw = dynamic_cast<CDrawEntity*>(entity)) {
                    moving = draw;
                    continue;
                }
            if (entity->GetTypeCode() != kGroupType)
                others.push_back(entity);
        }
    }
    if (!moving)
        return 0;
    // The search stops at the first moving point that finds a partner. The partner is the nearest
    // point within that one object, not the nearest in the whole drawing.
    for (const CPoint3D& s : EntityPoints(*m_document, *moving)) {
        for (CEntity* other : others) {
            if (other == moving)
                continue;
            CPoint3D a, b;
            other->GetExtents(a, b);
            // A cheap test of the box first, so that the points of distant objects are not
            // collected.
            if (!Contains(a, b, 4 * t, s))
                continue;
            // Larger than any distance that passes the test below: two points less than t apart on
            // both axes are less than 1.42 t from each other, so the first of them is always
            // taken.
            double best = 4 * t;
            const CPoint3D* nearest = nullptr;
            const std::vector<CPoint3D> points = EntityPoints(*m_document, *other);
            for (const CPoint3D& o : points) {
                if (std::fabs(o.x - s.x) >= t || std::fabs(o.y - s.y) >= t)
                    continue;
                if (!apply)
                    return 1;
                const double d = std::hypot(o.x - s.x, o.y - s.y);
                if (d < best) {
                    best = d;
                    nearest = &o;
                }
            }
            if (nearest) {
                // If the moving point is (10,10) and its partner (11,9), `point` shifts by +1 and
                // -1, the step that brings the two together.
                point.x += nearest->x - s.x;
                point.y += nearest->y - s.y;
                return 1;
            }
        }
    }
    return 0;
}

// --- Angle modes -----------------------------------------------------------------

BOOL CKrdView::IsAngleSnapMode(int id)
{
    return id == kAngle || id == kHorizontal || id == kHorizontal2 || id == kVertical
        || id == kDiagonal;
}

void CKrdView::SetAngleCursor(int step)
{
    static constexpr WORD kCursors[7] = { 1027, 1033, 1034, 1029, 1031, 1036, 1028 };
    // The step's angle folded onto 0..90 degrees from the horizontal axis.
    int k = ((step % 24) + 24) % 24;
    // Two mirrorings bring any direction into the first quarter, whose seven steps of 15 degrees
    // index the table. Step 16, 240 degrees, becomes 8 and then 4, the entry for 60 degrees. The
    // double modulo above keeps negative steps in range.
    if (k > 12)
        k = 24 - k;
    if (k > 6)
        k = 12 - k;
    m_pendingCommand = kCursors[k];
    GetAppContext().UpdateCursor(m_pendingCommand, 0);
}

// Turns the line from the command's last point onto a multiple of 15 degrees. It needs such a last
// point, and each return of 0 leaves `point` as it was.
int CKrdView::AngleSnap(int mode, CPoint3D& point, int atClick)
{
    CPoint3D last;
    if (!m_document || !m_document->GetCommandLastPoint(&last))
        return 0;
    double a = std::atan2(point.y - last.y, point.x - last.x);
    if (a < 0)
        a += kTwoPi;
    const double d = std::hypot(point.x - last.x, point.y - last.y);
    // The nearest step, from 0 to 24. An angle just short of a full turn, such as 359 degrees,
    // gives 24 and not 0, so both stand for the same direction in the tests below.
    const int k = int(a / kAngleStep + 0.5);
    // A tenth of a step is 1.5 degrees: 44 degrees is caught by 45, while 43 is not.
    if (std::fabs(a - k * kAngleStep) >= kAngleStep / 10)
        return 0;
    double angle = k * kAngleStep;
    switch (mode) {
    case kAngle:
        break;
    case kHorizontal:
    case kHorizontal2:
        if (k != 0 && k != 12 && k != 24)
            return 0;
        break;
    case kVertical:
        if (k != 6 && k != 18)
            return 0;
        break;
    case kDiagonal:
        // Steps 3, 9, 15 and 21 are the four diagonals; the steps between them are refused.
        switch (k) {
        case 3:
            angle = 0.78539816339745;
            break;
        case 9:
            angle = 2.35619449019235;
            break;
        case 15:
            angle = 3.9269908169872503;
            break;
        case 21:
            angle = 5.49778714378215;
            break;
        default:
            return 0;
        }
        break;
    default:
        return 0;
    }
    // The distance from the last point is kept, so the point swings along a circle and does not
    // drop straight onto the line. From (0,0), a point at (10,0.2) goes to about (10.002,0).
    CPoint3D snapped = point;
    snapped.x = last.x + d * std::cos(angle);
    snapped.y = last.y + d * std::sin(angle);
    // Sine and cosine of a rounded angle leave a tiny remainder, so on the axes the shared
    // coordinate is copied to make the line exactly level or upright.
    if (k == 0 || k == 12 || k == 24)
        snapped.y = last.y;
    if (k == 6 || k == 18)
        snapped.x = last.x;
    point = snapped;
    // A click moves the real cursor to the corrected point; a hover just shows the direction by
    // the cursor's shape.
    if (atClick)
        MoveCursorToPoint(point);
    else
        SetAngleCursor(k);
    return 1;
}

// `point` comes in by value, so the hover test leaves the caller's point alone.
int CKrdView::TryAngleSnap(int mode, CPoint3D point)
{
    if (!IsAngleSnapMode(mode))
        return 0;
    return AngleSnap(mode, point, 0);
}

// --- Hover and click -------------------------------------------------------------

int CKrdView::TrySnapsAtCursor(CPoint3D point)
{
    // Since `point` is passed by value, the results of a hover are the guides, the cursor id in
    // m_pendingCommand and the remembered mode that ApplySnapOnClick uses later.
    if (!m_document)
        return 0;
    CAppContext& app = GetAppContext();
    const WORD c = m_document->GetCurrentCommand();
    int hit = 0;
    if (AnySnapActive()) {
        // Asked before RefreshGuides, which empties list A.
        if (IsResizeCommand(c) && !m_guidesA.empty())
            m_pendingCommand = c;
        RefreshGuides(m_guidesA);
        // In Object Select Mode a selection handle under the cursor wins.
        CPoint3D probe = point;
        // The probe is a copy, so finding a handle does not shift the point.
        if (c == kIdle && SnapToSelectionHandle(probe))
            return 0;

        // A catch by one of the two edge modes passes its corrected point on to the modes after
        // it. The other modes change their own copy, which is then dropped.
        CPoint3D working = point;
        const std::vector<int> modes = app.smartMousePriority;
        for (int id : modes) {
            CPoint3D p = working;
            WORD cursor = 0;
            int remembered = id;
            bool caught = false;
            switch (id) {
            case kLinesnapEdge:
            case kLineSnap:
                // The edge found may be far from the cursor, so it counts only within 10 device
                // units on both axes.
                if (SnapToEntityEdge(p, 1) && ArePointsClose(p, point, kEdgeAcceptance)) {
                    caught = true;
                    cursor = kEdgeCursor;
                    working = p;
                }
                break;
            case kCorner:
                caught = SnapToExtentsEdges(p) != 0;
                cursor = kCornerCursor;
                break;
            case kCenter:
                caught = SnapToEntityCenter(p) != 0;
                cursor = kCentreCursor;
                break;
            case kAngle:
            case kHorizontal:
            case kHorizontal2:
            case kVertical:
            case kDiagonal:
                // Sets its own cursor.
                caught = TryAngleSnap(id, p) != 0;
                break;
            case kCenterAlign:
                caught = SnapToExtentsCentre(p) != 0;
                cursor = kCentreCursor;
                break;
            case kMidpoint:
            case kMidpoint2:
                caught = m_document->SnapMidpoint(this, p) != FALSE;
                cursor = kMidpointCursor;
                // Both midpoint ids are remembered as one, because ApplySnapOnClick has a case for
                // kMidpoint alone.
                remembered = kMidpoint;
                break;
            case kGravity:
                caught = SnapGravity(*this, p, FALSE) != 0;
                cursor = kGravityCursor;
                break;
            case kCenterOfGravity:
                caught = SnapCenterOfGravity(*this, p) || SnapToSelectionHandle(p);
                cursor = kGravityCursor;
                break;
            case kSnapGrid:
                // No cursor is set for the grid, so m_pendingCommand keeps what it held.
                caught = SnapToGrid(*m_document, p) != 0;
                break;
            default:
                break;
            }
            if (!caught)
                continue;
            if (cursor)
                m_pendingCommand = cursor;
            // Each catch overwrites the one before it, so the last mode in the list that catches
            // decides both the cursor and the correction at the click. If kCorner and then kCenter
            // catch, kCenter is applied.
            app.SetLastSnapHit(remembered);
            hit = 1;
        }
    }
    if (hit)
        return 1;
    if (c != kIdle)
        m_pendingCommand = c;
    return 0;
}

int CKrdView::ShowSnapFeedback(CPoint3D point, WORD command)
{
    if (!m_document || !AnySnapActive() || m_document->GetShowGrid())
        return 0;
    // Done before the commands are told apart, because it also clears and redraws the guides of
    // list A.
    const int caught = TrySnapsAtCursor(point);
    switch (command) {
    case 10168:
    case kDuplicate:
    case kDuplicateMove:
    case kSelectionMove:
        // The moving commands choose and show their cursor in SnapMovingSelection, so they return
        // before the common cursor update at the end.
        SnapMovingSelection(point);
        return 1;
    case kIdle:
    case 10080:
        return 1;
    case 10151:
    case 10153:
    case 10388:
    case 10627:
        if (!caught)
            m_pendingCommand = command;
        break;
    case 10171:
    case 10185:
        // Without a catch, these two show the general snap cursor until their first point is in,
        // and the command's own cursor after that.
        if (!caught)
            m_pendingCommand = m_document->GetInputPointCount() == 0 ? kFallbackCursor : command;
        break;
    default:
        if (command >= 10495 && command <= 10502) {
            if (!caught)
                m_pendingCommand = command;
        } else if (!caught) {
            m_pendingCommand = kFallbackCursor;
        }
        break;
    }
    GetAppContext().UpdateCursor(m_pendingCommand, 0);
    return 1;
}

void CKrdView::SnapMovingSelection(CPoint3D point)
{
    if (!m_document)
        return;
    CEntity* entity = m_document->GetFirstSelectedEntity();
    if (!entity || !AnySnapActive())
        return;
    RefreshGuides(m_guidesB);
    // This value also serves as the mark for "nothing caught": the test at the end compares with
    // it before changing the cursor.
    m_pendingCommand = kSelectionMove;
    GetAppContext().UpdateCursor(m_pendingCommand, 0);

    // The entity follows the cursor; the executor puts it back from the
    // copy this command saved of it before the final move, and a cancel
    // does the same. One without such a copy could not be put back: it
    // stays where it is and is not lined up.
    if (!m_document->CommandUndoCopy(*entity))
        return;
    // It follows even while a handle wins below, so that it never falls
    // behind the cursor.
    entity->Move(CPoint3D(point.x - m_currentPoint.x, point.y - m_currentPoint.y, 0.0), 0);

    // A selection handle under the cursor wins over every alignment.
    CPoint3D probe = point;
    if (m_document->HasSelection() && SnapToSelectionHandle(probe))
        return;

    // Read after the move, so the box is where the entity now stands.
    CPoint3D a, b;
    entity->GetExtents(a, b);
    // The four corners and the centre are tried in this order as the point to be lined up.
    const CPoint3D box[5] = {
        CPoint3D(a.x, a.y, point.z),
        CPoint3D(b.x, a.y, point.z),
        CPoint3D(b.x, b.y, point.z),
        CPoint3D(a.x, b.y, point.z),
        CPoint3D((a.x + b.x) / 2, (a.y + b.y) / 2, point.z),
    };
    CAppContext& app = GetAppContext();
    const std::vector<int> modes = app.smartMousePriority;
    for (int id : modes) {
        WORD cursor = 0;
        switch (id) {
        case kCenterAlign:
        case kCorner:
            for (const CPoint3D& corner : box) {
                CPoint3D p = corner;
                const int caught = id == kCorner ? SnapToExtentsEdges(p) : SnapToExtentsCentre(p);
                // The loop stops at the first box point that catches. Each call draws its own
                // guides, so going on would add guides for further points.
                if (caught) {
                    cursor = id == kCorner ? kCornerCursor : kCentreCursor;
                    break;
                }
            }
            break;
        case kGravity: {
            CPoint3D p = point;
            // Passing 0 asks whether two points are close without shifting anything; the shift is
            // made at the click, where ApplySnapOnClick passes 1.
            if (SnapGravity(*this, p, FALSE) || SnapSelectionPointToPoint(p, 0))
                cursor = kGravityCursor;
            break;
        }
        case kCenterOfGravity: {
            CPoint3D p = point;
            if (SnapCenterOfGravity(*this, p) || SnapToSelectionHandle(p))
                cursor = kGravityCursor;
            break;
        }
        default:
            break;
        }
        if (!cursor)
            continue;
        m_pendingCommand = cursor;
        // As with the cursor's own test, a later mode in the list replaces an earlier one.
        app.SetLastSnapHit(id);
    }
    if (m_pendingCommand != kSelectionMove)
        app.UpdateCursor(m_pendingCommand, 0);
}

// Repeats the test of the mode that caught last, this time on the caller's point, and returns 1 if
// the point was corrected. A remembered id of zero or less means there is nothing to apply.
int CKrdView::ApplySnapOnClick(CPoint3D& point, WORD command)
{
    const int hitId = GetAppContext().GetLastSnapHit();
    if (!m_document || !AnySnapActive() || hitId <= 0)
        return 0;
    switch (hitId) {
    case kCenter:
        return SnapToEntityCenter(point) ? 1 : 0;
    case kAngle:
    case kHorizontal:
    case kHorizontal2:
    case kVertical:
    case kDiagonal:
        return AngleSnap(hitId, point, 1);
    case kMidpoint:
        return m_document->SnapMidpoint(this, point) ? 1 : 0;
    case kLinesnapEdge:
    case kLineSnap:
        return SnapToEntityEdge(point, 1) ? 1 : 0;
    case kGravity:
        if (SnapGravity(*this, point, FALSE))
            return 1;
        return SnapSelectionPointToPoint(point, 1);
    case kSnapGrid:
        // For the two moving commands the selection is brought onto the grid; for the others it is
        // the clicked point.
        return command == kMoveByGrid || command == kSelectionMove ? GridSnapMovingSelection(point)
                                                                   : GridSnapPoint(point);
    case kCenterOfGravity:
        if (SnapCenterOfGravity(*this, point))
            return 1;
        return SnapToSelectionHandle(point) ? 1 : 0;
    default:
        break;
    }
    // Modes without a case above, such as kCorner and kCenterAlign, are applied through the guides
    // they left. A guide in list A starts at the corrected point, so its x and y are taken over
    // and z stays.
    if (!m_guidesA.empty()) {
        const CPoint3D first = m_guidesA.back().first;
        point.x = first.x;
        point.y = first.y;
        return 1;
    }
    if (!m_guidesB.empty()) {
        const Guide& guide = m_guidesB.back();
        CEntity* entity = m_document->GetFirstListedEntity();
        if (!entity)
            return 0;
        CPoint3D a, b;
        entity->GetExtents(a, b);
        // The side of the box nearest the guide goes onto it; the guide may
        // as well run through the box's centre (Center Align, or a centre
        // lined up with an edge), and then the centre goes onto it.
        const auto nearest = [](double low, double high, double target) {
            // For a box from 10 to 20 and a guide at 14, the distances are 4, 6 and, for the
            // centre, 1. The centre at 15 is chosen and the point moves by 14 - 15 = -1. On a tie
            // the earlier candidate stays.
            double best = low;
            for (const double line : { high, (low + high) / 2 })
                if (std::fabs(line - target) < std::fabs(best - target))
                    best = line;
            return best;
        };
        // A guide that is longer in y than in x is upright and corrects x; otherwise y is
        // corrected. The other coordinate is left alone.
        if (std::fabs(guide.first.y - guide.second.y) > std::fabs(guide.first.x - guide.second.x))
            point.x += guide.first.x - nearest(a.x, b.x, guide.first.x);
        else
            point.y += guide.first.y - nearest(a.y, b.y, guide.first.y);
        return 1;
    }
    return 0;
}

// --- Smart Sketch ----------------------------------------------------------------

int CKrdView::ArePointsClose(const CPoint3D& a, const CPoint3D& b, double tolerance) const
{
    // The points are rounded to whole device units and compared on each axis, so the tolerance is
    // a square and not a circle. Positions 10.6 and 21.4 round to 11 and 21 and pass a tolerance
    // of 10.
    const CPoint3D world[2] = { a, b };
    CPoint3D device[2];
    WorldToDeviceExact(world, device, 2);
    return std::fabs(std::round(device[0].x) - std::round(device[1].x)) <= tolerance
            && std::fabs(std::round(device[0].y) - std::round(device[1].y)) <= tolerance
        ? 1
        : 0;
}

int CKrdView::IsThreePointArcFlat(const CPoint3D* points, int count) const
{
    // Fewer than three points cannot bend, so they count as flat.
    if (count < 3)
        return 1;
    const CPoint3D& first = points[0];
    double angle = std::atan2(points[2].y - first.y, points[2].x - first.x);
    if (angle < 0)
        angle += kTwoPi;
    // Turned about the first point by minus that angle, the chord lies on
    // y = first.y; the middle point's offset from it is what counts.
    const double dx = points[1].x - first.x, dy = points[1].y - first.y;
    // With points (0,0), (5,1) and (10,0) the angle is 0 and the middle point is 1 off the chord.
    // At one device unit per world unit that is within 1.5 and flat; at twice the zoom it is 2 off
    // and makes an arc.
    const double c = std::cos(angle), s = std::sin(angle);
    const CPoint3D middle(first.x + dx * c + dy * s, first.y - dx * s + dy * c, 0.0);
    return ArePointsClose(CPoint3D(middle.x, first.y, 0.0), middle, kFlatTolerance);
}

int CKrdView::ClassifySketchDistance(const CPoint3D& a, const CPoint3D& b) const
{
    const CPoint3D world[2] = { a, b };
    CPoint3D device[2];
    WorldToDeviceExact(world, device, 2);
    const double d = std::hypot(device[1].x - device[0].x, device[1].y - device[0].y);
    // The limits are about 5.7, 8.5, 12.7 and 15.6 device units, so a distance of 10 is class 2.
    // They are measured on the screen, so the classes do not depend on the zoom.
    const double root2 = std::sqrt(2.0);
    if (d < 4 * root2)
        return 0;
    if (d <= 6 * root2)
        return 1;
    if (d < 9 * root2)
        return 2;
    if (d <= 11 * root2)
        return 3;
    return 4;
}

void CKrdView::DecideSketchShape(const CPoint3D& sample, const CPoint3D& cursor)
{
    CPoint3D last;
    if (!m_document || !m_document->GetCommandLastPoint(&last))
        return;
    // The order matters: the flatness test takes the chord from the first point to the third and
    // measures how far the second is off it. The choice then holds until ResetSmartSketch clears
    // it.
    const CPoint3D three[3] = { last, sample, cursor };
    m_sketchShape = IsThreePointArcFlat(three, 3) ? kLine : kArc3;
    m_sketchDecided = 1;
}

void CKrdView::ResetSmartSketch()
{
    m_sketchSamples.clear();
    m_sketchShape = kSketchUndecided;
    m_sketchDecided = 0;
}

// A seed becomes the first sample of the new stroke; with a null pointer the stroke starts without
// one.
void CKrdView::RestartSketchStroke(const CPoint3D* seed)
{
    ResetSmartSketch();
    if (seed)
        m_sketchSamples.push_back(*seed);
}

int CKrdView::SmartSketchMouseMove(CPoint3D point)
{
    CKrdDoc* doc = m_document;
    CPoint3D last;
    if (!doc || !doc->GetCommandLastPoint(&last))
        return 0;
    const CommandInputSpec input
        = GetCommandInputSpec(kSmartSketch, kQueryMostPoints, CommandInputState());
    // These defaults are handed over by address, so ReadCommandRibbon can replace them. If it
    // returns 0, the move is dropped before anything is drawn or sampled.
    WORD id = input.completionId;
    int most = input.points;
    WORD flags = WORD(input.flags);
    int upper = input.mostPoints;
    if (!GetAppContext().ReadCommandRibbon(*doc, kSmartSketch, &id, &most, 1, &flags, &upper))
        return 0;

    const int k = ClassifySketchDistance(last, point);
    const size_t n = m_sketchSamples.size();
    // The band is asked for at the old point before the samples and the shape change, and at the
    // new point after that, so the two calls must stay on either side of the switch.
    DrawRubberBand(kSmartSketch, m_currentPoint, 0);
    switch (k) {
    case 0:
        if (n == 1)
            ResetSmartSketch();
        break;
    case 1:
    case 2:
        // Close to the last point, the sample is replaced at each move, so the list holds a single
        // point: the latest position before the cursor left this ring. Coming back into the ring
        // also drops a shape already decided, and the stroke is judged afresh.
        if (n >= 1)
            ResetSmartSketch();
        m_sketchSamples.push_back(point);
        break;
    default:
        if (n >= 1) {
            const CPoint3D sample = m_sketchSamples.back();
            // Farther out the sample stays fixed. The shape is decided once, when the cursor is
            // more than 5 device units from the sample on at least one axis.
            if (!m_sketchDecided && !ArePointsClose(point, sample, kSampleLeftTolerance))
                DecideSketchShape(sample, point);
        } else {
            // A fast move can jump over the near ring; the first far point then serves as the
            // sample.
            m_sketchSamples.push_back(point);
        }
        break;
    }
    DrawRubberBand(kSmartSketch, point, 0);
    StorePointInAllViews(point);
    if (doc->GetInputPointCount() >= most)
        ExecuteMouseCommand(id, flags, 0);
    return 1;
}

void CKrdView::SmartSketchClick(CPoint3D point)
{
    CKrdDoc* doc = m_document;
    if (!doc)
        return;
    CPoint3D last;
    // A stroke with a sample is stored as a middle point followed by the end point, whether it is
    // straight or curved. Without a last point or a sample, as at the first click, just the
    // clicked point is added.
    if (doc->GetCommandLastPoint(&last) && !m_sketchSamples.empty()) {
        const CPoint3D three[3] = { last, m_sketchSamples.back(), point };
        // A flat stroke takes the middle of its chord, so (0,0) to (10,0) gives (5,0); otherwise
        // the middle comes from the arc through the three points.
        const CPoint3D middle = IsThreePointArcFlat(three, 3)
            ? MidPoint(last, point)
            : ArcMidPoint(three[0], three[1], three[2]);
        doc->AddCommandPointWithCode(middle, 0);
        StorePointInAllViews(middle);
    }
    if (ApplySnapOnClick(point, kSketchUndecided))
        MoveCursorToPoint(point);
    doc->AddCommandPoint(point);
    StorePointInAllViews(point);
    // Cleared after both points are stored, because the middle point is worked out from the
    // sample; the next stroke then starts undecided.
    ResetSmartSketch();
}
