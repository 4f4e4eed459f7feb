// The drawing's point and snap methods: points handed to the next command
// in user units (absolute, relative, polar, many at once), picks of points
// by the user, and snaps onto the drawing.
#include "app/krd_app.h"
#include "commands/dispatch/auto_parameter.h"
#include "context/view_port.h"
#include "document/automation_points.h"
#include "document/krd_doc.h"
#include "frame/main_frame.h"
#include "platform/resources.h"
#include "scripting/automation/auto_objects.h"
#include "scripting/automation/automation_bus.h"
#include "scripting/automation/doc_method_steps.h"
#include "ui/dialogs/point_entry_dlg.h"
#include "view/entity_pick.h"
#include "view/point_snap.h"

#include <QDBusArgument>
#include <QDBusObjectPath>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

namespace method_steps {

constexpr WORD kPickPoints = 10444;
constexpr WORD kPointCommand = 10445;
constexpr WORD kPointRelative = 10129;
constexpr WORD kPointPolar = 10130;
constexpr int kPromptLimit = 259;

// --- Points --------------------------------------------------------------------------------

// The point command takes the drawing's automation point.
void HandOver(MethodCall& c, double x, double y)
{
    c.doc.SetAutomationPoint(CPoint3D(x, y, 0.0));
    c.app.StartCommand(c.doc, kPointCommand, kAutomationStart);
}

// The drawing point of a client's point in user units.
CPoint3D FromUserPoint(MethodCall& c, double ux, double uy)
{
    CPoint3D point;
    FromUser(c.doc, ux, uy, &point.x, &point.y);
    return point;
}

// The base of relative and polar input: the running command's last point,
// else the origin.
CPoint3D BasePoint(CKrdDoc& doc, bool* hasLast)
{
    const int n = doc.GetCommandPointCount(0);
    *hasLast = n > 0;
    if (n > 0) {
        CPoint3D last;
        doc.GetCommandPoint(&last, n - 1);
        return last;
    }
    return *doc.GetOriginPoint();
}

// The accepted point moves the cursor and becomes the automation point;
// one that is not cursor-only is handed over. A point that is not finite or
// is absurdly far is refused, and nothing changes.
MethodOutcome AcceptPoint(MethodCall& c, const CPoint3D& point, bool cursorOnly, const char* member)
{
    const QString refused = HandedPointRefusal(QLatin1String(member), point.x, point.y);
    if (!refused.isEmpty())
        return InvalidArguments(refused);
    if (CViewPort* view = c.doc.GetActiveView())
        view->MoveCursorToPoint(point);
    if (cursorOnly)
        c.doc.SetAutomationPoint(point);
    else
        HandOver(c, point.x, point.y);
    return NoReply();
}

// The relative or polar point dialog, modal over the main frame. It opens
// with the base choice of the case that applies (by a shortcut key with a
// last point: the one remembered; by key without: 1; otherwise 0); on OK the
// offset starts at the base point for choice 0 (always when there is no
// last point and no key), else at the view's current point, and the choice
// is remembered. FALSE on Cancel.
bool RunPointDialog(MethodCall& c, WORD command, TypedPoint& entry, bool hasLast,
    const CPoint3D& base, CPoint3D* start)
{
    const bool byKey = c.frame && c.frame->GetLastCommandCode() == 1;
    entry.fromCurrentPoint = byKey ? (hasLast ? c.app.GetRelativeFromLastPoint() : 1) : 0;
    if (RunPointEntryDialog(command, entry) != IDOK)
        return false;
    int choice = entry.fromCurrentPoint;
    if (!byKey && !hasLast)
        choice = 0;
    c.app.SetRelativeFromLastPoint(choice);
    *start = choice == 0 ? base : ViewPortOf(c.doc.GetActiveView()).GetCurrentPoint();
    return true;
}

MethodOutcome SetPointRelative(MethodCall& c)
{
    if (!std::isfinite(c.Double(0)) || !std::isfinite(c.Double(1)))
        return InvalidArguments(
            QStringLiteral("SetPointRelative takes finite offsets, not (%1, %2).")
                .arg(c.Double(0))
                .arg(c.Double(1)));
    const double unit = c.doc.GetDrawingUnit();
    bool hasLast = false;
    const CPoint3D base = BasePoint(c.doc, &hasLast);
    TypedPoint& pending = c.app.GetPendingTypedPoint(TypedPointKind::Relative);
    if (pending.pending) {
        pending.pending = 0;
        const CPoint3D start = hasLast ? base : ViewPortOf(c.doc.GetActiveView()).GetCurrentPoint();
        return AcceptPoint(c,
            CPoint3D(start.x + pending.first * unit, start.y + pending.second * unit, 0.0),
            pending.moveCursorOnly != 0, "SetPointRelative");
    }
    if (c.Bool(2)) {
        TypedPoint entry;
        entry.first = c.Double(0);
        entry.second = c.Double(1);
        CPoint3D start;
        if (!RunPointDialog(c, kPointRelative, entry, hasLast, base, &start))
            return NoReply();
        return AcceptPoint(c,
            CPoint3D(start.x + entry.first * unit, start.y + entry.second * unit, 0.0),
            entry.moveCursorOnly != 0, "SetPointRelative");
    }
    return AcceptPoint(c, CPoint3D(base.x + c.Double(0) * unit, base.y + c.Double(1) * unit, 0.0),
        false, "SetPointRelative");
}

MethodOutcome SetPointPolar(MethodCall& c)
{
    CAutoParameter* p = c.Parameter(0);
    if (!p)
        return NoReply();
    const double unit = c.doc.GetDrawingUnit();
    bool hasLast = false;
    CPoint3D base = BasePoint(c.doc, &hasLast);
    BOOL toOrigin = FALSE;
    if (p->relativeToOrigin.set && p->relativeToOrigin.value == 1) {
        p->relativeToOrigin.Take(&toOrigin);
        base = *c.doc.GetOriginPoint();
    }
    TypedPoint& pending = c.app.GetPendingTypedPoint(TypedPointKind::Polar);
    if (pending.pending) {
        pending.pending = 0;
        const CPoint3D start = hasLast ? base : ViewPortOf(c.doc.GetActiveView()).GetCurrentPoint();
        double angle = pending.second;
        if (!c.app.IsMathematicalAngle())
            angle = 90.0 - angle;
        const double a = angle * kPi / 180.0;
        return AcceptPoint(c,
            CPoint3D(start.x + std::cos(a) * pending.first * unit,
                start.y + std::sin(a) * pending.first * unit, 0.0),
            pending.moveCursorOnly != 0, "SetPointPolar");
    }
    float f = 0.0f;
    const double distance = p->distance.Take(&f) ? double(f) : c.app.GetPolarDistance();
    const double angle = p->angle.Take(&f) ? double(f) : c.app.GetPolarAngle();
    if (c.Bool(1)) {
        // The dialog shows the angle in the user's convention.
        const bool mathematical = c.app.IsMathematicalAngle() != 0;
        TypedPoint entry;
        entry.first = distance;
        entry.second = mathematical ? angle : 90.0 - angle;
        CPoint3D start;
        if (!RunPointDialog(c, kPointPolar, entry, hasLast, base, &start))
            return NoReply();
        c.app.SetPolarDistance(entry.first);
        const double turned = mathematical ? entry.second : 90.0 - entry.second;
        const double r = turned * kPi / 180.0;
        return AcceptPoint(c,
            CPoint3D(start.x + std::cos(r) * entry.first * unit,
                start.y + std::sin(r) * entry.first * unit, 0.0),
            entry.moveCursorOnly != 0, "SetPointPolar");
    }
    BOOL cursorOnly = FALSE;
    p->moveCursorOnly.Take(&cursorOnly);
    const double a = angle * kPi / 180.0;
    return AcceptPoint(c,
        CPoint3D(
            base.x + std::cos(a) * distance * unit, base.y + std::sin(a) * distance * unit, 0.0),
        cursorOnly != 0, "SetPointPolar");
}

// The pick of `count` points through the point request 10444: the block
// the clicks fill is attached to the drawing while the command runs; `done`
// gets the points picked (world units).
MethodOutcome PickPoints(MethodCall& c, int count, const QString& prompt,
    std::function<QList<QVariant>(const std::vector<CPoint3D>&)> done, QList<QVariant> closed)
{
    auto block = std::make_shared<AutomationPointBlock>();
    block->wanted = count;
    CKrdDoc* doc = &c.doc;
    c.doc.SetCurrentCommand(kPickPoints);
    c.doc.SetAutomationDone(0);
    if (c.frame)
        c.frame->ShowPrompt(kPickPoints, prompt.toUtf8().constData());
    SetAutomationPointBlock(doc, block.get());
    const auto collect = [doc, block, done] {
        if (GetAutomationPointBlock(doc) == block.get())
            SetAutomationPointBlock(doc, nullptr);
        doc->SetAutomationDone(1);
        return done(block->points);
    };
    MethodOutcome out;
    if (!c.app.StartCommand(c.doc, kPickPoints, kAutomationStart)) {
        SetAutomationPointBlock(doc, nullptr);
        out.reply = closed;
        return out;
    }
    c.doc.SetCommandFilePath(prompt.toUtf8().constData());
    // The start showed the command's own prompt: the pick's stands.
    if (c.frame)
        c.frame->ShowPrompt(kPickPoints, prompt.toUtf8().constData());
    if (RunAutomationCommand(c.app, c.frame, c.doc, kPickPoints, false)) {
        out.waits = true;
        out.closed = closed;
        out.finish = collect;
        // A drawing closed meanwhile: its key lets go of the block (the
        // drawing itself is not touched).
        out.release = [doc, block] {
            if (GetAutomationPointBlock(doc) == block.get())
                SetAutomationPointBlock(doc, nullptr);
        };
        return out;
    }
    out.reply = collect();
    return out;
}

// SetPoints' arrays: doubles in, the same lengths out.
QList<double> Doubles(const QVariant& value)
{
    QList<double> out;
    if (value.canConvert<QDBusArgument>()) {
        const QDBusArgument arg = value.value<QDBusArgument>();
        arg >> out;
        return out;
    }
    for (const QVariant& v : value.toList())
        out << v.toDouble();
    return out;
}

QVariant DoublesVariant(const QList<double>& values)
{
    return QVariant::fromValue(values);
}

MethodOutcome SetPoints(MethodCall& c)
{
    const bool pick = c.Bool(0) != 0;
    const int count = c.Short(1);
    QList<double> xs = Doubles(c.args.value(2));
    QList<double> ys = Doubles(c.args.value(3));
    const auto reply = [](int n, const QList<double>& x, const QList<double>& y) {
        return QList<QVariant> { QVariant::fromValue<qint16>(qint16(n)), DoublesVariant(x),
            DoublesVariant(y) };
    };
    // A count below 0 or beyond the arrays hands nothing over.
    if (count < 0 || count > xs.size() || count > ys.size()) {
        MethodOutcome out;
        out.reply = reply(0, xs, ys);
        return out;
    }
    if (!pick) {
        // One point that cannot go into the drawing refuses them all.
        for (int i = 0; i < count; ++i) {
            const CPoint3D point = FromUserPoint(c, xs[i], ys[i]);
            const QString refused = HandedPointRefusal(
                QStringLiteral("SetPoints (point %1)").arg(i + 1), point.x, point.y);
            if (!refused.isEmpty())
                return InvalidArguments(refused);
        }
        for (int i = 0; i < count; ++i) {
            const CPoint3D point = FromUserPoint(c, xs[i], ys[i]);
            HandOver(c, point.x, point.y);
        }
        MethodOutcome out;
        out.reply = reply(count, xs, ys);
        return out;
    }
    const QString prompt = PointsPrompt(PointsPromptOf(c.doc), count);
    CKrdDoc* doc = &c.doc;
    return PickPoints(
        c, count, prompt,
        [doc, xs, ys, reply](const std::vector<CPoint3D>& points) mutable {
            const int n = std::min<int>(int(points.size()), int(xs.size()));
            for (int i = 0; i < n; ++i) {
                const UserPoint u
                    = ToUser(*doc, points[std::size_t(i)].x, points[std::size_t(i)].y);
                xs[i] = u.x;
                ys[i] = u.y;
            }
            return reply(n, xs, ys);
        },
        reply(0, xs, ys));
}

MethodOutcome GetPoint(MethodCall& c)
{
    SetResult(c.doc, 0);
    const QString path = c.args.value(0).canConvert<QDBusObjectPath>()
        ? c.args.value(0).value<QDBusObjectPath>().path()
        : QString();
    CAutomationBus* bus = &c.bus;
    CKrdDoc* doc = &c.doc;
    return PickPoints(
        c, 1, c.String(1),
        [bus, doc, path](const std::vector<CPoint3D>& points) {
            if (CAutoPoint* point = bus->PointAt(path); point && !points.empty()) {
                const UserPoint u = ToUser(*doc, points[0].x, points[0].y);
                point->x = u.x;
                point->y = u.y;
            }
            return ShortReply(ResultOf(*doc));
        },
        ShortReply(-1));
}

// --- Snaps ------------------------------------------------------------------------------------

// Where a snap lands: the point moved by the snap, or not.
using SnapRoutine = int (*)(CViewPort& view, CPoint3D& point);

int Gravity(CViewPort& view, CPoint3D& point)
{
    return SnapGravity(view, point, FALSE);
}
int Line(CViewPort& view, CPoint3D& point)
{
    return SnapToLine(view, point);
}

// The snapped point into the client's point; handed over or the cursor
// moved there.
void SnapDone(MethodCall& c, const CPoint3D& snapped, std::initializer_list<CAutoPoint*> points,
    bool setPoint)
{
    const UserPoint u = ToUser(c.doc, snapped.x, snapped.y);
    for (CAutoPoint* p : points) {
        p->x = u.x;
        p->y = u.y;
    }
    if (setPoint)
        HandOver(c, snapped.x, snapped.y);
    else if (CViewPort* view = c.doc.GetActiveView())
        view->MoveCursorToPoint(snapped);
}

// A snap at the client's point in the active view; -1 with no point
// object, no view or nothing to snap to.
MethodOutcome SnapWith(MethodCall& c, SnapRoutine routine)
{
    SetResult(c.doc, 0);
    CAutoPoint* point = c.Point(0);
    CViewPort* view = c.doc.GetActiveView();
    if (!point || !view)
        return ShortReply(-1);
    CPoint3D p;
    FromUser(c.doc, point->x, point->y, &p.x, &p.y);
    if (!routine(*view, p))
        return ShortReply(-1);
    SnapDone(c, p, { point }, c.Bool(1) != 0);
    return ShortReply(ResultOf(c.doc));
}

MethodOutcome Intersect2Snap(MethodCall& c)
{
    SetResult(c.doc, 0);
    CAutoPoint* first = c.Point(0);
    CAutoPoint* second = c.Point(1);
    CViewPort* view = c.doc.GetActiveView();
    if (!first || !second || !view)
        return { ShortReply(-1) };
    CPoint3D p1;
    CPoint3D p2;
    FromUser(c.doc, first->x, first->y, &p1.x, &p1.y);
    FromUser(c.doc, second->x, second->y, &p2.x, &p2.y);
    if (!SnapIntersectionTwoPicks(*view, p1) || !SnapIntersectionTwoPicks(*view, p2))
        return { ShortReply(-1) };
    SnapDone(c, p2, { first, second }, c.Bool(2) != 0);
    return { ShortReply(ResultOf(c.doc)) };
}

MethodOutcome GetNearestSegment(MethodCall& c)
{
    CAutoPoint* point = c.Point(0);
    CAutoPoint* start = c.Point(1);
    CAutoPoint* end = c.Point(2);
    CViewPort* view = c.doc.GetActiveView();
    const QList<QVariant> none { QVariant::fromValue<qint32>(-1) };
    if (!point || !start || !end || !view)
        return { none };
    CPoint3D found[3];
    FromUser(c.doc, point->x, point->y, &found[0].x, &found[0].y);
    int id = -1;
    int segment = 0;
    int extra = 0;
    if (!PickEntity(view, found, &id, &segment, &extra, 0x1001, 20.0, nullptr, -1) || id < 0)
        return { none };
    CAutoPoint* outs[3] = { point, start, end };
    for (int i = 0; i < 3; ++i) {
        const UserPoint u = ToUser(c.doc, found[i].x, found[i].y);
        outs[i]->x = u.x;
        outs[i]->y = u.y;
    }
    return { { QVariant::fromValue<qint32>(id) } };
}

MethodOutcome SetPoint(MethodCall& c)
{
    const CPoint3D point = FromUserPoint(c, c.Double(0), c.Double(1));
    const QString refused = HandedPointRefusal(QStringLiteral("SetPoint"), point.x, point.y);
    if (!refused.isEmpty())
        return InvalidArguments(refused);
    HandOver(c, point.x, point.y);
    return NoReply();
}

MethodOutcome GravitySnap(MethodCall& c)
{
    return SnapWith(c, &Gravity);
}
MethodOutcome LineSnap(MethodCall& c)
{
    return SnapWith(c, &Line);
}
MethodOutcome MidpointSnap(MethodCall& c)
{
    return SnapWith(c, &SnapMidpoint);
}
MethodOutcome Intersect1Snap(MethodCall& c)
{
    return SnapWith(c, &SnapIntersection);
}

} // namespace method_steps

// --- Coordinates and prompts -------------------------------------------------------------------

UserPoint ToUser(CKrdDoc& document, double x, double y)
{
    const CPoint3D& origin = *document.GetOriginPoint();
    const double unit = document.GetDrawingUnit();
    return { (x - origin.x) / unit, (y - origin.y) / unit };
}

void FromUser(CKrdDoc& document, double ux, double uy, double* x, double* y)
{
    const CPoint3D& origin = *document.GetOriginPoint();
    const double unit = document.GetDrawingUnit();
    *x = ux * unit + origin.x;
    *y = uy * unit + origin.y;
}

QString HandedPointRefusal(const QString& member, double x, double y)
{
    const auto fits
        = [](double v) { return std::isfinite(v) && std::fabs(v) <= kMostHandedCoordinate; };
    if (fits(x) && fits(y))
        return {};
    return QStringLiteral(
        "%1 takes a point within %2 drawing units of the zero point, not (%3, %4).")
        .arg(member, QString::number(kMostHandedCoordinate, 'g', 6), QString::number(x, 'g', 12),
            QString::number(y, 'g', 12));
}

MethodOutcome InvalidArguments(const QString& text)
{
    MethodOutcome out;
    out.errorName = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
    out.errorText = text;
    return out;
}

QString PointsPrompt(QString& stored, int count)
{
    QString prompt = stored.isEmpty() ? QStringLiteral("Set %1 points.").arg(count) : stored;
    stored.clear();
    if (prompt.toUtf8().size() > method_steps::kPromptLimit) {
        // Cut at a character boundary: whole characters only.
        QByteArray bytes = prompt.toUtf8().left(method_steps::kPromptLimit);
        while (!bytes.isEmpty() && (QString::fromUtf8(bytes).toUtf8() != bytes))
            bytes.chop(1);
        prompt = QString::fromUtf8(bytes);
    }
    return prompt;
}
