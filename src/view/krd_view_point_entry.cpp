// The typed point commands of the view: Point XY (10128), Point Relative
// (10129) and Point Polar (10130). Each runs on top of the running command,
// asks for its two values (or takes those a typed command line left),
// turns them into a world point and feeds it to the resumed command as a
// keyboard-made click.
#include "view/krd_view.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "platform/resources.h"
#include "view/krd_zoom.h"

#include <cmath>

namespace {

constexpr WORD kPointAbsolute = 10128;
constexpr WORD kPointRelative = 10129;
constexpr WORD kImmediateEnd = 0x2000;
constexpr int kFromAccelerator = 1;
// The key flags of a click the keyboard made.
constexpr UINT kKeyboardClickFlags = 1;
constexpr double kPi = 3.1415926535898;

TypedPointKind KindOf(WORD command)
{
    if (command == kPointAbsolute)
        return TypedPointKind::Absolute;
    return command == kPointRelative ? TypedPointKind::Relative : TypedPointKind::Polar;
}

// An angle in the user's convention (clockwise from north when angles are
// not mathematical) as a mathematical one, and the other way round.
double SwapAngleConvention(double degrees)
{
    return 90.0 - degrees;
}

bool CursorInAnyView(CKrdDoc& document)
{
    for (CViewPort* view : document.GetViews())
        if (view && view->IsScreenCursorInWindow())
            return true;
    return false;
}

} // namespace

void CKrdView::OnPointEntry(UINT id)
{
    EnterTypedPoint(WORD(id));
}

int CKrdView::EnterTypedPoint(WORD command)
{
    if (!m_document)
        return 0;
    CKrdDoc& doc = *m_document;
    CAppContext& app = GetAppContext();
    const TypedPointKind kind = KindOf(command);
    const bool polar = kind == TypedPointKind::Polar;
    const bool mathematical = app.IsMathematicalAngle() != FALSE;

    // The last point of the command being interrupted: once the point
    // command runs, its own empty record is on top.
    CPoint3D last;
    const bool hasLast = doc.GetCommandLastPoint(&last) != 0;
    if (!app.StartCommand(doc, command, CKrdDoc::kNestedStart))
        return 0;

    const double unit = doc.GetDrawingUnit();
    CPoint3D origin = *doc.GetOriginPoint();
    CPoint3D lastOrOrigin = origin;
    lastOrOrigin.flag = 0.0;
    if (hasLast)
        lastOrOrigin = last;
    const CPoint3D current = m_currentPoint;

    TypedPoint entry;
    CPoint3D base = origin;
    bool accepted = false;
    TypedPoint& pending = app.GetPendingTypedPoint(kind);
    if (pending.pending) {
        entry = pending;
        pending.pending = 0;
        if (kind != TypedPointKind::Absolute)
            base = hasLast ? last : current;
        if (polar && !mathematical)
            entry.second = SwapAngleConvention(entry.second);
        accepted = true;
    } else {
        if (kind != TypedPointKind::Absolute) {
            if (GetFrameContext().GetLastCommandCode() == kFromAccelerator)
                entry.fromCurrentPoint = hasLast ? app.GetRelativeFromLastPoint() : 1;
            else
                entry.fromCurrentPoint = 0;
        }
        if (polar) {
            entry.first = app.GetPolarDistance();
            entry.second = mathematical ? 0.0 : std::fmod(450.0 - 0.0, 360.0);
        }
        accepted = app.RunPointEntryDialog(command, entry) == IDOK;
        if (accepted && kind != TypedPointKind::Absolute) {
            base = entry.fromCurrentPoint ? current : lastOrOrigin;
            app.SetRelativeFromLastPoint(entry.fromCurrentPoint);
        }
        if (accepted && polar) {
            if (!mathematical)
                entry.second = SwapAngleConvention(entry.second);
            app.SetPolarDistance(entry.first);
        }
    }

    CPoint3D point;
    if (polar) {
        const double radians = entry.second * kPi / 180.0;
        point = CPoint3D(std::cos(radians) * entry.first * unit + base.x,
            std::sin(radians) * entry.first * unit + base.y, 0.0);
    } else {
        point = CPoint3D(entry.first * unit + base.x, entry.second * unit + base.y, 0.0);
    }

    CKrdZoom(&doc).UpdateAllViewsNow();

    doc.SetFocusHold(0);
    if (accepted)
        MoveCursorToPoint(point);
    doc.SetFocusHold(1);
    doc.ExecuteCommand(command, kImmediateEnd);
    if (accepted && !entry.moveCursorOnly)
        SimulateClick(point, kKeyboardClickFlags);

    if (!CursorInAnyView(doc))
        doc.SetFocusHold(0);
    return 1;
}
