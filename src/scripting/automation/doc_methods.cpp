// The drawing's methods: the command each runs, the parameter members it
// applies, and the members that read the drawing or act on the windows.
#include "scripting/automation/doc_methods.h"

#include "app/command_failure.h"
#include "app/krd_app.h"
#include "commands/dispatch/auto_parameter.h"
#include "commands/exec/krd_cmd_exec.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "document/automation_points.h"
#include "entities/entity.h"
#include "frame/main_frame.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/view_base.h"
#include "scripting/plexscript/script_run_window.h"
#include "ui/dialogs/point_entry_dlg.h"
#include "scripting/automation/auto_member.h"
#include "scripting/automation/auto_objects.h"
#include "scripting/automation/automation_bus.h"
#include "scripting/automation/kd2app.h"
#include "view/entity_pick.h"
#include "view/point_snap.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <memory>

namespace {

constexpr int kAutomationStart = 0x4000;
constexpr int kImmediate = 0x2000;
constexpr WORD kRepeatFlag = 0x20;
constexpr WORD kObjectSelectMode = 10000;
constexpr WORD kSelectAtPoint = 10417;
constexpr WORD kSelectByWindow = 10418;
constexpr WORD kPickPoints = 10444;
constexpr WORD kPointCommand = 10445;
constexpr WORD kEraseLast = 10371;
constexpr WORD kSelectAll = 10133;
constexpr WORD kRunPlexscript = 10123;
constexpr WORD kResumeProgram = 10361;
constexpr WORD kSave = 10019;
constexpr WORD kSaveAs = 10020;
constexpr WORD kAutomationSave = 10440;
constexpr WORD kAutomationSaveAs = 10441;
constexpr WORD kCloseDrawing = 10387;
constexpr WORD kNewWindow = 57648;
constexpr WORD kLoadSymbol = 10357;
constexpr WORD kPointRelative = 10129;
constexpr WORD kPointPolar = 10130;
constexpr double kPi = 3.1415926535898;
constexpr int kPromptLimit = 259;

QVariant Short(int value)
{
    return QVariant::fromValue<qint16>(qint16(value));
}

QList<QVariant> ShortReply(int value)
{
    return { Short(value) };
}

bool IsOneOf(WORD id, std::initializer_list<WORD> ids)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The result the methods that report one keep per drawing: 0 before the
// command, -1 once its completion reported a failure.
std::map<const CKrdDoc*, std::pair<std::weak_ptr<int>, int>>& Results()
{
    static std::map<const CKrdDoc*, std::pair<std::weak_ptr<int>, int>> results;
    return results;
}

// The drawing's automation state beside its properties: the prompt of the
// next pick of points and the stored entity argument.
struct DocState {
    std::weak_ptr<int> alive;
    QString pointsPrompt;
    std::int32_t entityArgument = 0;
};

DocState& StateOf(CKrdDoc& doc)
{
    static std::map<const CKrdDoc*, DocState> states;
    const std::shared_ptr<int>& alive = doc.GetAutoProperties().alive;
    auto it = states.find(&doc);
    if (it == states.end() || it->second.alive.lock() != alive) {
        // A drawing made where a closed one was starts afresh.
        for (auto i = states.begin(); i != states.end();)
            i = i->second.alive.expired() ? states.erase(i) : std::next(i);
        DocState fresh;
        fresh.alive = alive;
        it = states.insert_or_assign(&doc, std::move(fresh)).first;
    }
    return it->second;
}

void SetResult(CKrdDoc& doc, int value)
{
    Results()[&doc] = { doc.GetAutoProperties().alive, value };
}

int ResultOf(CKrdDoc& doc)
{
    auto it = Results().find(&doc);
    if (it == Results().end() || it->second.first.lock() != doc.GetAutoProperties().alive)
        return 0;
    return it->second.second;
}

// --- Starting commands --------------------------------------------------------------

// The start of a method's command: through the main frame's availability
// filter as a menu pick would, then the application's start gate.
bool StartAutomation(MethodCall& c, WORD id)
{
    if (c.frame && id != kPointCommand && id != kPickPoints && c.frame->IsCommandDisabled(id))
        return false;
    return c.app.StartCommand(c.doc, id, kAutomationStart) != 0;
}

MethodOutcome NoReply()
{
    return {};
}

// The interactive body: the command starts and runs to its points.
MethodOutcome Interactive(MethodCall& c, WORD id, bool wait,
    std::function<QList<QVariant>()> finish = nullptr, QList<QVariant> closed = {})
{
    MethodOutcome out;
    out.closed = closed;
    if (!StartAutomation(c, id)) {
        out.reply = finish ? closed : QList<QVariant> {};
        return out;
    }
    if (RunAutomationCommand(c.app, c.frame, c.doc, id, wait)) {
        out.waits = true;
        out.finish = std::move(finish);
        return out;
    }
    if (finish)
        out.reply = finish();
    return out;
}

// The immediate body: started, then run at once.
void Immediate(MethodCall& c, WORD id)
{
    if (StartAutomation(c, id))
        c.doc.ExecuteCommand(id, kImmediate, 0, nullptr);
}

// --- Parameter members ---------------------------------------------------------------

using Apply = void (*)(CKrdApp& app, CAutoParameter& p, double unit);

// A member passed on only as 0 or 1; any other value is dropped, its flag
// lowered all the same.
template <class T> bool TakeZeroOrOne(AutoMember<T>& member, int* out)
{
    T value {};
    if (!member.Take(&value))
        return false;
    if (value != 0 && value != 1)
        return false;
    *out = int(value);
    return true;
}

void ApplyNothing(CKrdApp&, CAutoParameter&, double)
{
}

void ApplyCircle(CKrdApp& app, CAutoParameter& p, double)
{
    int v = 0;
    if (TakeZeroOrOne(p.createAs, &v))
        app.SetCircleCreateAs(v);
}

void ApplyArcCreateAs(CKrdApp& app, CAutoParameter& p, double)
{
    short s = 0;
    if (p.createAs.Take(&s))
        app.SetArcCreateAs(s);
}

void ApplyTextOptions(CKrdApp& app, CAutoParameter& p, double unit)
{
    float f = 0.0f;
    int v = 0;
    if (p.textSize.Take(&f))
        app.SetTextSize(double(f) * unit);
    if (TakeZeroOrOne(p.createAs, &v))
        app.SetTextCreateAs(v);
}

void ApplySelectOnly(CKrdApp& app, CAutoParameter& p, double)
{
    BOOL b = FALSE;
    if (p.selectOnly.Take(&b))
        app.SetSelectOnly(b);
}

void ApplyTrim(CKrdApp& app, CAutoParameter& p, double)
{
    int v = 0;
    if (TakeZeroOrOne(p.trimShortEnd, &v))
        app.SetTrimShortEnd(v);
}

// The dimension kinds' text settings.
struct DimSetters {
    void (CAppContext::*orientation)(int);
    void (CAppContext::*precision)(int);
    void (CAppContext::*format)(int);
    void (CAppContext::*location)(int); // null: not applied
};

void ApplyDimension(CKrdApp& app, CAutoParameter& p, const DimSetters& s)
{
    BOOL b = FALSE;
    short v = 0;
    float f = 0.0f;
    if (p.orientation.Take(&b))
        (app.*s.orientation)(b);
    if (p.precision.Take(&v))
        (app.*s.precision)(v);
    if (p.dimFormat.Take(&v))
        (app.*s.format)(v);
    if (s.location && p.textLocation.Take(&v))
        (app.*s.location)(v);
    if (p.gapSize.Take(&f))
        app.SetDimExtGap(f);
    if (p.overSize.Take(&f))
        app.SetDimExtOvershoot(f);
}

template <DimSetters const* S> void ApplyDim(CKrdApp& app, CAutoParameter& p, double)
{
    ApplyDimension(app, p, *S);
}

constexpr DimSetters kLinearDim { &CAppContext::SetDimTextOrientation,
    &CAppContext::SetDimTextPrecision, &CAppContext::SetDimTextFormat,
    &CAppContext::SetDimTextLocation };
constexpr DimSetters kAngleDim { &CAppContext::SetDimATextOrientation,
    &CAppContext::SetDimATextPrecision, &CAppContext::SetDimATextFormat,
    &CAppContext::SetDimATextLocation };
constexpr DimSetters kArcDim { &CAppContext::SetDimArTextOrientation,
    &CAppContext::SetDimArTextPrecision, &CAppContext::SetDimArTextFormat,
    &CAppContext::SetDimArTextLocation };
constexpr DimSetters kChamferDim { &CAppContext::SetDimChTextOrientation,
    &CAppContext::SetDimChTextPrecision, &CAppContext::SetDimChTextFormat,
    &CAppContext::SetDimChTextLocation };
constexpr DimSetters kDiameterDim { &CAppContext::SetDimDiTextOrientation,
    &CAppContext::SetDimDiTextPrecision, &CAppContext::SetDimDiTextFormat,
    &CAppContext::SetDimDiTextLocation };
constexpr DimSetters kRadiusDim { &CAppContext::SetDimRaTextOrientation,
    &CAppContext::SetDimRaTextPrecision, &CAppContext::SetDimRaTextFormat,
    &CAppContext::SetDimRaTextLocation };
// The coordinate kind has no location of its own: the linear one takes it.
constexpr DimSetters kCoordinateDim { &CAppContext::SetDimCoTextOrientation,
    &CAppContext::SetDimCoTextPrecision, &CAppContext::SetDimCoTextFormat,
    &CAppContext::SetDimTextLocation };
constexpr DimSetters kProgressiveDim { &CAppContext::SetDimPrTextOrientation,
    &CAppContext::SetDimPrTextPrecision, &CAppContext::SetDimPrTextFormat,
    &CAppContext::SetDimPrTextLocation };
constexpr DimSetters kRadiusProgressiveDim { &CAppContext::SetDimRpTextOrientation,
    &CAppContext::SetDimRpTextPrecision, &CAppContext::SetDimRpTextFormat, nullptr };

// The body of a drawing or edit method: show into the ribbon flag, the
// members applied, the command started and run.
MethodOutcome Drawing(MethodCall& c, WORD id, Apply apply, int showArg, int waitArg, int paramArg)
{
    if (showArg >= 0)
        c.doc.SetAutomationInteraction(c.Bool(showArg) ? 1 : 0);
    if (paramArg >= 0) {
        if (CAutoParameter* p = c.Parameter(paramArg))
            apply(c.app, *p, c.doc.GetDrawingUnit());
    }
    return Interactive(c, id, waitArg >= 0 && c.Bool(waitArg));
}

// Method factories.
std::function<MethodOutcome(MethodCall&)> Plain(WORD id)
{
    return [id](MethodCall& c) { return Drawing(c, id, &ApplyNothing, -1, -1, -1); };
}
std::function<MethodOutcome(MethodCall&)> Waiting(WORD id)
{
    return [id](MethodCall& c) { return Drawing(c, id, &ApplyNothing, -1, 0, -1); };
}
std::function<MethodOutcome(MethodCall&)> Shown(WORD id, Apply apply)
{
    return [id, apply](MethodCall& c) { return Drawing(c, id, apply, 1, -1, 0); };
}
std::function<MethodOutcome(MethodCall&)> ShownWaiting(WORD id, Apply apply)
{
    return [id, apply](MethodCall& c) { return Drawing(c, id, apply, 1, 2, 0); };
}
std::function<MethodOutcome(MethodCall&)> Now(WORD id)
{
    return [id](MethodCall& c) {
        Immediate(c, id);
        return NoReply();
    };
}

// A member that calls a menu handler of the document or the application
// directly, as the menu would.
std::function<MethodOutcome(MethodCall&)> Handler(WORD id)
{
    return [id](MethodCall& c) {
        if (c.frame && !c.frame->IsCommandDisabled(id))
            c.frame->SendMessage(WM_COMMAND, id, 0);
        return NoReply();
    };
}

// A member whose command or dialog is not built yet: it returns at once.
MethodOutcome NotBuilt(MethodCall&)
{
    return {};
}

// --- Text ---------------------------------------------------------------------------------

// Attribute and Text Arc take the text whenever the object is a parameter
// object; the others only a written one.
void TakeTextAlways(CKrdApp& app, CAutoParameter& p)
{
    app.SetTextContent(p.textContent.value);
}
void TakeWrittenText(CKrdApp& app, CAutoParameter& p)
{
    CString text;
    if (p.textContent.Take(&text))
        app.SetTextContent(text);
}

// --- Points --------------------------------------------------------------------------------

// The point command takes the drawing's automation point.
void HandOver(MethodCall& c, double x, double y)
{
    c.doc.SetAutomationPoint(CPoint3D(x, y, 0.0));
    c.app.StartCommand(c.doc, kPointCommand, kAutomationStart);
}

void SetUserPoint(MethodCall& c, double ux, double uy)
{
    double x = 0.0;
    double y = 0.0;
    FromUser(c.doc, ux, uy, &x, &y);
    HandOver(c, x, y);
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
// one that is not cursor-only is handed over.
void AcceptPoint(MethodCall& c, const CPoint3D& point, bool cursorOnly)
{
    if (CViewPort* view = c.doc.GetActiveView())
        view->MoveCursorToPoint(point);
    if (cursorOnly)
        c.doc.SetAutomationPoint(point);
    else
        HandOver(c, point.x, point.y);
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
    const double unit = c.doc.GetDrawingUnit();
    bool hasLast = false;
    const CPoint3D base = BasePoint(c.doc, &hasLast);
    TypedPoint& pending = c.app.GetPendingTypedPoint(TypedPointKind::Relative);
    if (pending.pending) {
        pending.pending = 0;
        const CPoint3D start
            = hasLast ? base : ViewPortOf(c.doc.GetActiveView()).GetCurrentPoint();
        AcceptPoint(c, CPoint3D(start.x + pending.first * unit, start.y + pending.second * unit, 0.0),
            pending.moveCursorOnly != 0);
        return NoReply();
    }
    if (c.Bool(2)) {
        TypedPoint entry;
        entry.first = c.Double(0);
        entry.second = c.Double(1);
        CPoint3D start;
        if (!RunPointDialog(c, kPointRelative, entry, hasLast, base, &start))
            return NoReply();
        AcceptPoint(c, CPoint3D(start.x + entry.first * unit, start.y + entry.second * unit, 0.0),
            entry.moveCursorOnly != 0);
        return NoReply();
    }
    AcceptPoint(
        c, CPoint3D(base.x + c.Double(0) * unit, base.y + c.Double(1) * unit, 0.0), false);
    return NoReply();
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
        const CPoint3D start
            = hasLast ? base : ViewPortOf(c.doc.GetActiveView()).GetCurrentPoint();
        double angle = pending.second;
        if (!c.app.IsMathematicalAngle())
            angle = 90.0 - angle;
        const double a = angle * kPi / 180.0;
        AcceptPoint(c,
            CPoint3D(start.x + std::cos(a) * pending.first * unit,
                start.y + std::sin(a) * pending.first * unit, 0.0),
            pending.moveCursorOnly != 0);
        return NoReply();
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
        AcceptPoint(c,
            CPoint3D(start.x + std::cos(r) * entry.first * unit,
                start.y + std::sin(r) * entry.first * unit, 0.0),
            entry.moveCursorOnly != 0);
        return NoReply();
    }
    BOOL cursorOnly = FALSE;
    p->moveCursorOnly.Take(&cursorOnly);
    const double a = angle * kPi / 180.0;
    AcceptPoint(c,
        CPoint3D(
            base.x + std::cos(a) * distance * unit, base.y + std::sin(a) * distance * unit, 0.0),
        cursorOnly != 0);
    return NoReply();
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
        return QList<QVariant> { Short(n), DoublesVariant(x), DoublesVariant(y) };
    };
    // A count below 0 or beyond the arrays hands nothing over.
    if (count < 0 || count > xs.size() || count > ys.size()) {
        MethodOutcome out;
        out.reply = reply(0, xs, ys);
        return out;
    }
    if (!pick) {
        for (int i = 0; i < count; ++i)
            SetUserPoint(c, xs[i], ys[i]);
        MethodOutcome out;
        out.reply = reply(count, xs, ys);
        return out;
    }
    const QString prompt = PointsPrompt(StateOf(c.doc).pointsPrompt, count);
    CKrdDoc* doc = &c.doc;
    return PickPoints(
        c, count, prompt,
        [doc, xs, ys, reply](const std::vector<CPoint3D>& points) mutable {
            const int n = std::min<int>(int(points.size()), int(xs.size()));
            for (int i = 0; i < n; ++i) {
                const UserPoint u = ToUser(*doc, points[std::size_t(i)].x, points[std::size_t(i)].y);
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

std::function<MethodOutcome(MethodCall&)> Snap(SnapRoutine routine)
{
    return [routine](MethodCall& c) {
        SetResult(c.doc, 0);
        CAutoPoint* point = c.Point(0);
        CViewPort* view = c.doc.GetActiveView();
        if (!point || !view)
            return MethodOutcome { ShortReply(-1) };
        CPoint3D p;
        FromUser(c.doc, point->x, point->y, &p.x, &p.y);
        if (!routine(*view, p))
            return MethodOutcome { ShortReply(-1) };
        SnapDone(c, p, { point }, c.Bool(1) != 0);
        return MethodOutcome { ShortReply(ResultOf(c.doc)) };
    };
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

// --- Selection, entities, layers --------------------------------------------------------------

void SelectOne(MethodCall& c, int id, bool add)
{
    if (id < 0 || id >= c.doc.GetNextEntityID())
        return;
    // An erased entity (or none under the id) is not selected.
    CEntity* entity = c.doc.GetEntity(id);
    if (!entity || entity->IsErased())
        return;
    CKrdCmdExec exec(&c.doc);
    if (add && c.doc.HasSelection()) {
        c.doc.OnSelectionChanged(2, nullptr);
        exec.SelectEntity(c.doc.GetActiveView(), id, 1, 0, nullptr);
        c.doc.OnSelectionChanged(0x81, nullptr);
        return;
    }
    c.doc.OnSelectionChanged(2, nullptr);
    c.doc.DeselectAll(1);
    exec.SelectEntity(c.doc.GetActiveView(), id, 1, 0, nullptr);
    CPoint3D first;
    c.doc.GetEntityPoints(id, 0, 1, &first);
    c.doc.SetReferencePoints(&first, 1);
    c.doc.OnSelectionChanged(0x81, nullptr);
}

std::function<MethodOutcome(MethodCall&)> Extent(int which)
{
    return [which](MethodCall& c) {
        if (c.doc.GetNextEntityID() <= 0)
            return MethodOutcome { { QVariant(0.0) } };
        CPoint3D lo;
        CPoint3D hi;
        c.doc.GetDrawingExtents(&lo, &hi, FALSE, FALSE, FALSE);
        const double values[4] = { lo.x, lo.y, hi.x, hi.y };
        return MethodOutcome { { QVariant(values[which] / c.doc.GetDrawingUnit()) } };
    };
}

MethodOutcome SetLayerStatus(MethodCall& c)
{
    const int layer = c.Short(0);
    if (layer == c.doc.GetCurrentLayer() || layer < 0 || layer > 255)
        return { ShortReply(-1) };
    BYTE flags = c.doc.GetLayerFlags(layer);
    if (!c.Bool(1))
        flags = BYTE(flags & ~6);
    else if (c.Bool(2))
        flags = BYTE(flags | 6);
    else
        flags = BYTE((flags | 2) & ~4);
    c.doc.SetLayerFlags(layer, flags);
    c.doc.UpdateLayerUsage();
    return { ShortReply(0) };
}

// --- Measuring -------------------------------------------------------------------------------

enum class Measure { LineAngle, AngleDistance, Bearing };

std::function<MethodOutcome(MethodCall&)> Measuring(WORD id, Measure kind)
{
    return [id, kind](MethodCall& c) {
        const BOOL show = c.Bool(1);
        c.doc.SetShowMeasureResults(show ? 1 : 0);
        CAutoParameter* p = c.Parameter(0);
        if (!p)
            return MethodOutcome { ShortReply(-1) };
        const QString path = c.args.value(0).value<QDBusObjectPath>().path();
        CAutomationBus* bus = &c.bus;
        CKrdDoc* doc = &c.doc;
        CKrdApp* app = &c.app;
        CMainFrame* frame = c.frame;
        const auto finish = [bus, doc, app, frame, path, kind, show] {
            if (CAutoParameter* param = bus->ParameterAt(path)) {
                const double angle = doc->GetMeasuredAngle();
                if (kind == Measure::AngleDistance) {
                    param->angle.value = float(angle * 180.0 / kPi);
                    param->distance.value
                        = float(doc->GetMeasuredDistance() / doc->GetDrawingUnit());
                } else {
                    param->angle.value = float(angle);
                }
            }
            if (kind == Measure::Bearing && !show
                && (!frame || !frame->IsCommandDisabled(kEraseLast))
                && app->StartCommand(*doc, kEraseLast, kAutomationStart))
                doc->ExecuteCommand(kEraseLast, kImmediate, 0, nullptr);
            doc->SetShowMeasureResults(1);
            return ShortReply(0);
        };
        return Interactive(c, id, false, finish, ShortReply(-1));
    };
}

// --- Files and windows --------------------------------------------------------------------------

QString AbsolutePath(const QString& path)
{
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

// Save As under a path (the drawing's own when empty and `ownWhenEmpty`).
void SaveUnder(MethodCall& c, const QString& path, bool ownWhenEmpty)
{
    if (!StartAutomation(c, kSaveAs))
        return;
    std::string target = path.isEmpty()
        ? (ownWhenEmpty ? std::string(c.doc.GetPathName().GetString()) : std::string())
        : AbsolutePath(path).toStdString();
    c.doc.SetCommandFilePathExpanded(target);
    c.doc.SaveDrawing(kAutomationSaveAs, 1);
}

MethodOutcome Save(MethodCall& c)
{
    std::string own = c.doc.GetPathName().GetString();
    if (!StartAutomation(c, kSave))
        return NoReply();
    c.doc.SetCommandFilePathExpanded(own);
    c.doc.SaveDrawing(kAutomationSave, 1);
    return NoReply();
}

// Save As with the client's save options: they hold for this save only
// (left set, a later save of the whole drawing would write only the
// selection over the user's file).
MethodOutcome SaveAsSpecial(MethodCall& c)
{
    c.doc.SetAutomationInteraction(c.Bool(1) ? 1 : 0);
    if (!StartAutomation(c, kSaveAs))
        return NoReply();
    CAutoParameter* p = c.Parameter(0);
    if (!p)
        return NoReply();
    CKrdFileCommandState& state = c.app.GetFileCommandState();
    const CKrdFileCommandState before = state;
    BOOL b = FALSE;
    if (p->saveDouble.Take(&b))
        state.saveDouble = b;
    if (p->saveSelect.Take(&b))
        state.saveSelectedOnly = b;
    CString name;
    if (p->fileName.Take(&name)) {
        std::string path = AbsolutePath(QString::fromUtf8(name.GetString())).toStdString();
        c.doc.SetCommandFilePathExpanded(path);
        c.doc.SaveDrawing(kAutomationSaveAs, 1);
    }
    state.saveDouble = before.saveDouble;
    state.saveSelectedOnly = before.saveSelectedOnly;
    return NoReply();
}

// Load Symbol: the file is read and waits to be placed at the client's
// points (a missing one is said and ends the command).
MethodOutcome LoadSymbol(MethodCall& c)
{
    SetResult(c.doc, 0);
    const BOOL show = c.Bool(1);
    c.doc.SetAutomationInteraction(show ? 1 : 0);
    CAutoParameter* p = c.Parameter(0);
    if (!p)
        return ShortReply(-1);
    BOOL b = FALSE;
    if (p->fixedScale.Take(&b))
        c.app.SetScaleMode(b);
    if (p->selectLoad.Take(&b))
        c.app.SetSelectLoaded(b);
    if (!StartAutomation(c, kLoadSymbol))
        return ShortReply(-1);
    CString name;
    if (p->fileName.Take(&name))
        c.doc.LoadSymbolFromPath(name.GetString(), show);
    // The preparation ended the command: nothing is left to place.
    if (c.doc.GetCurrentCommand() != kLoadSymbol)
        return ShortReply(ResultOf(c.doc));
    WORD completionId = kLoadSymbol;
    int points = 0;
    WORD flags = 0;
    int most = 0;
    c.app.ReadCommandRibbon(c.doc, kLoadSymbol, &completionId, &points, 0, &flags, &most);
    CKrdDoc* doc = &c.doc;
    if (c.Bool(2) && c.doc.GetCommandPointCount(0) < most) {
        c.doc.SetAutomationDone(0);
        MethodOutcome out;
        out.waits = true;
        out.finish = [doc] { return ShortReply(ResultOf(*doc)); };
        out.closed = ShortReply(-1);
        return out;
    }
    c.doc.ExecuteCommand(kLoadSymbol, flags, 0, nullptr);
    return ShortReply(ResultOf(c.doc));
}

MethodOutcome Close(MethodCall& c)
{
    if (c.Bool(0))
        SaveUnder(c, c.String(1), true);
    else
        c.doc.SetModifiedFlag(FALSE);
    if (c.frame)
        c.frame->PostMessage(WM_COMMAND, kCloseDrawing, 0);
    return NoReply();
}

MethodOutcome Open(MethodCall& c)
{
    CAutoParameter* p = c.Parameter(0);
    CString name;
    if (p && p->fileName.Take(&name))
        c.app.OpenDrawingFile(name.GetString(), c.Bool(1));
    return NoReply();
}

// The frames of the drawing's views with their titles' numbers.
struct ViewFrame {
    CFrameWnd* frame = nullptr;
    CViewBase* view = nullptr;
    int number = 0;
    bool hasNumber = false;
};

std::vector<ViewFrame> ViewFrames(CKrdDoc& doc)
{
    std::vector<ViewFrame> frames;
    POSITION pos = doc.GetFirstViewPosition();
    while (pos) {
        CViewBase* view = doc.GetNextView(pos);
        ViewFrame f;
        f.view = view;
        f.frame = view ? view->GetParentFrame() : nullptr;
        if (f.frame) {
            CString title;
            f.frame->GetWindowText(title);
            const QString text = QString::fromUtf8(title.GetString());
            const int colon = text.lastIndexOf(':');
            bool ok = false;
            const int n = colon < 0 ? 0 : text.mid(colon + 1).trimmed().toInt(&ok);
            f.hasNumber = colon >= 0 && ok;
            f.number = f.hasNumber ? n : 0;
        }
        frames.push_back(f);
    }
    return frames;
}

bool IsActiveView(CKrdDoc& doc, CViewBase* view)
{
    return view && dynamic_cast<CViewPort*>(view) == doc.GetActiveView();
}

MethodOutcome GetActiveView(MethodCall& c)
{
    for (const ViewFrame& f : ViewFrames(c.doc)) {
        if (IsActiveView(c.doc, f.view))
            return { ShortReply(f.number) };
    }
    return { ShortReply(0) };
}

MethodOutcome SetActiveView(MethodCall& c)
{
    const int number = c.Short(0);
    for (const ViewFrame& f : ViewFrames(c.doc)) {
        if (f.frame && f.hasNumber && f.number == number && !IsActiveView(c.doc, f.view)) {
            f.frame->ActivateFrame();
            break;
        }
    }
    return NoReply();
}

MethodOutcome CloseView(MethodCall& c)
{
    const int number = c.Short(0);
    for (const ViewFrame& f : ViewFrames(c.doc)) {
        if (f.frame && f.hasNumber && f.number == number) {
            f.frame->PostMessage(WM_CLOSE);
            break;
        }
    }
    return NoReply();
}

MethodOutcome ShowFrames(MethodCall& c)
{
    if (!c.frame)
        return NoReply();
    if (c.frame->IsIconic())
        c.frame->ShowWindow(SW_RESTORE);
    c.frame->ActivateFrame(SW_SHOW);
    for (const ViewFrame& f : ViewFrames(c.doc)) {
        if (f.frame) {
            f.frame->ActivateFrame(SW_SHOW);
        }
        break;
    }
    return NoReply();
}

MethodOutcome BringToTop(MethodCall& c)
{
    if (!c.frame)
        return NoReply();
    c.bus.Application().BringToTop();
    if (CViewPort* view = c.doc.GetActiveView())
        view->SetFocusLostFlag(0);
    return NoReply();
}

MethodOutcome RunPlexscript(MethodCall& c)
{
    c.doc.SetAutomationInteraction(c.Bool(1) ? 1 : 0);
    CAutoParameter* p = c.Parameter(0);
    if (!p || !StartAutomation(c, kRunPlexscript))
        return NoReply();
    CString name;
    if (p->fileName.Take(&name)) {
        std::string path = name.GetString();
        c.doc.SetCommandFilePathExpanded(path);
    }
    c.doc.ExecuteCommand(kRunPlexscript, kImmediate, 0, nullptr);
    return NoReply();
}

MethodOutcome ResumePlexscript(MethodCall& c)
{
    plexscript::CScriptRunWindow* run = c.app.GetScriptRunDlg();
    if (!run)
        return NoReply();
    const int code = run->GetWaitMode();
    if (code == 6 || (code == 5 && c.frame && c.frame->IsAppActive())) {
        run->ClearWaitMode();
        c.app.PostToMacroRunWindow(kResumeProgram);
    }
    return NoReply();
}

} // namespace

// --- The call's arguments --------------------------------------------------------------------

short MethodCall::Short(int i) const
{
    return FromBus<short>(args.value(i));
}
std::int32_t MethodCall::Long(int i) const
{
    return FromBus<std::int32_t>(args.value(i));
}
BOOL MethodCall::Bool(int i) const
{
    return FromBus<BOOL>(args.value(i)) != 0 ? TRUE : FALSE;
}
double MethodCall::Double(int i) const
{
    return args.value(i).toDouble();
}
QString MethodCall::String(int i) const
{
    return args.value(i).toString();
}
static QString ObjectPath(const QVariant& v)
{
    return v.canConvert<QDBusObjectPath>() ? v.value<QDBusObjectPath>().path() : v.toString();
}
CAutoParameter* MethodCall::Parameter(int i) const
{
    return bus.ParameterAt(ObjectPath(args.value(i)));
}
CAutoPoint* MethodCall::Point(int i) const
{
    return bus.PointAt(ObjectPath(args.value(i)));
}
CAutoEntity* MethodCall::Entity(int i) const
{
    return bus.EntityAt(ObjectPath(args.value(i)));
}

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

QString PointsPrompt(QString& stored, int count)
{
    QString prompt = stored.isEmpty() ? QStringLiteral("Set %1 points.").arg(count) : stored;
    stored.clear();
    if (prompt.toUtf8().size() > kPromptLimit) {
        // Cut at a character boundary: whole characters only.
        QByteArray bytes = prompt.toUtf8().left(kPromptLimit);
        while (!bytes.isEmpty() && (QString::fromUtf8(bytes).toUtf8() != bytes))
            bytes.chop(1);
        prompt = QString::fromUtf8(bytes);
    }
    return prompt;
}

// --- Running a method's command --------------------------------------------------------------

bool NeedsAPointForAutomation(WORD id)
{
    return IsOneOf(
        id, { 10038, 10039, 10110, 10131, 10171, 10192, 10193, 10209, 10229, 10511, 10855, 57637 });
}

bool RunAutomationCommand(CKrdApp& app, CMainFrame* frame, CKrdDoc& doc, WORD id, bool wait)
{
    doc.SetAutomationDone(0);
    WORD completionId = id;
    int minimum = 0;
    WORD flags = 0;
    int maximum = 0;
    app.ReadCommandRibbon(doc, id, &completionId, &minimum, 0, &flags, &maximum);
    if (NeedsAPointForAutomation(id))
        minimum = 1;
    CViewPort* view = doc.GetActiveView();
    const int n = doc.GetCommandPointCount(0);
    // The command did not start.
    if (n < 0 || doc.GetCommandDepth() == 0)
        return false;
    if (!view) {
        if (n >= minimum) {
            doc.ExecuteCommand(id, flags, 0, nullptr);
            return false;
        }
        // The windows come up for the user's points.
        if (frame) {
            if (QWidget* w = frame->GetWidget()) {
                w->showNormal();
                w->raise();
                w->activateWindow();
            }
        }
        return true;
    }
    view->TakeFocus();
    const bool waits = n < minimum || (wait && n <= maximum);
    if (waits) {
        const bool quiet = doc.GetSilentMode() || doc.IsCursorHidden()
            || IsOneOf(id, { 10167, 10169, 10209, 10341, 10342, 10382, 10388, 10855, 57637 });
        if (!quiet)
            view->DrawRubberBand(id, view->GetCurrentPoint(), -1);
        return true;
    }
    if (!wait)
        flags = WORD(flags & ~kRepeatFlag);
    WORD runId = id;
    if (id == kObjectSelectMode)
        runId = n == 1 ? kSelectAtPoint : kSelectByWindow;
    doc.ExecuteCommand(runId, flags, 0, nullptr);
    return false;
}

void ListenForCommandFailures()
{
    SetCommandFailureListener([](CKrdDoc* document) {
        if (document)
            SetResult(*document, -1);
    });
}

// --- The member list ---------------------------------------------------------------------------

QList<QPair<QString, QString>> MethodArguments(const char* list)
{
    QList<QPair<QString, QString>> out;
    for (const QString& item : QString::fromLatin1(list).split(' ', Qt::SkipEmptyParts)) {
        const int colon = item.indexOf(':');
        out.append({ item.left(colon), item.mid(colon + 1) });
    }
    return out;
}

std::span<const DocMethod> DocMethods()
{
    using A = CKrdApp;
    static const std::vector<DocMethod> methods = {
        { "Command", "name:s parameters:o", "result:n", nullptr },
        { "Box", "parameters:o show:b", "",
            Shown(10029,
                [](A& a, CAutoParameter& p, double) {
                    BOOL b = FALSE;
                    if (p.regularBox.Take(&b))
                        a.SetRegularBox(b);
                }) },
        { "ShowWindow", "", "", &ShowFrames },
        { "SetPoint", "x:d y:d", "",
            [](MethodCall& c) {
                SetUserPoint(c, c.Double(0), c.Double(1));
                return NoReply();
            } },
        { "OrthoLine", "wait:b", "", Waiting(10211) },
        { "Arrow", "parameters:o show:b wait:b", "",
            ShownWaiting(10018,
                [](A& a, CAutoParameter& p, double) {
                    float f = 0.0f;
                    short s = 0;
                    if (p.arrowSize.Take(&f))
                        a.SetArrowSize(f);
                    if (p.arrowType.Take(&s))
                        a.SetArrowType(s);
                }) },
        { "BezierCurve", "wait:b", "", Waiting(10520) },
        { "Curve", "parameters:o show:b wait:b", "", ShownWaiting(10026, &ApplyArcCreateAs) },
        { "Lines", "wait:b", "", Waiting(10025) },
        { "Entity", "value:i", "",
            [](MethodCall& c) {
                StateOf(c.doc).entityArgument = c.Long(0);
                return NoReply();
            } },
        { "Circle1", "parameters:o show:b", "", Shown(10030, &ApplyCircle) },
        { "Circle2", "parameters:o show:b", "", Shown(10074, &ApplyCircle) },
        { "Circle3", "parameters:o show:b", "", Shown(10075, &ApplyCircle) },
        { "Circle4", "parameters:o show:b", "",
            Shown(10306,
                [](A& a, CAutoParameter& p, double unit) {
                    ApplyCircle(a, p, unit);
                    float f = 0.0f;
                    if (p.radius.Take(&f))
                        a.SetCircleRadius(double(f) * unit);
                }) },
        { "Ellipse", "parameters:o show:b", "", Shown(10200, &ApplyCircle) },
        { "Arc", "parameters:o show:b", "",
            Shown(10068,
                [](A& a, CAutoParameter& p, double unit) {
                    ApplyArcCreateAs(a, p, unit);
                    float f = 0.0f;
                    if (p.angle.Take(&f))
                        a.SetArcAngle(f);
                }) },
        { "Arc2", "parameters:o show:b", "",
            Shown(10219,
                [](A& a, CAutoParameter& p, double unit) {
                    ApplyArcCreateAs(a, p, unit);
                    float f = 0.0f;
                    if (p.radius.Take(&f))
                        a.SetArcRadius(double(f) * unit);
                }) },
        { "Arc3", "parameters:o show:b", "", Shown(10076, &ApplyArcCreateAs) },
        { "Arc4", "parameters:o show:b", "", Shown(10220, &ApplyArcCreateAs) },
        { "Arc5", "parameters:o show:b", "", Shown(10221, &ApplyArcCreateAs) },
        { "EllipticalArc", "parameters:o show:b", "", Shown(10305, &ApplyArcCreateAs) },
        { "Polygon", "parameters:o show:b", "",
            Shown(10077,
                [](A& a, CAutoParameter& p, double) {
                    short s = 0;
                    if (p.nSide.Take(&s))
                        a.SetPolygonSides(s);
                }) },
        { "Polygon2", "parameters:o show:b", "",
            Shown(10078,
                [](A& a, CAutoParameter& p, double) {
                    short s = 0;
                    if (p.nSide.Take(&s))
                        a.SetPolygonSides(s);
                    BOOL b = FALSE;
                    if (p.orientation.Take(&b))
                        a.SetPolygonOrientation(BYTE(b & 0xFF));
                }) },
        { "Text", "parameters:o show:b", "",
            Shown(10110,
                [](A& a, CAutoParameter& p, double unit) {
                    TakeWrittenText(a, p);
                    short s = 0;
                    float f = 0.0f;
                    if (p.textSize.Take(&f))
                        a.SetTextSize(double(f) * unit);
                    if (p.textStyle.Take(&s))
                        a.SetDefaultFontStyle(s);
                    if (p.textJust.Take(&s))
                        a.SetTextJustification(s);
                    int v = 0;
                    if (TakeZeroOrOne(p.createAs, &v))
                        a.SetTextCreateAs(v);
                }) },
        { "Attribute", "parameters:o show:b wait:b", "",
            ShownWaiting(10114,
                [](A& a, CAutoParameter& p, double unit) {
                    TakeTextAlways(a, p);
                    ApplyTextOptions(a, p, unit);
                }) },
        { "Dimension", "parameters:o show:b", "", Shown(10120, &ApplyDim<&kLinearDim>) },
        { "DimensionAngle", "parameters:o show:b", "", Shown(10121, &ApplyDim<&kAngleDim>) },
        { "PointMark", "parameters:o show:b", "",
            Shown(10021,
                [](A& a, CAutoParameter& p, double unit) {
                    float f = 0.0f;
                    short s = 0;
                    if (p.pointSize.Take(&f))
                        a.SetPointMarkSize(double(f) * unit);
                    if (p.pointType.Take(&s))
                        a.SetPointMarkType(s);
                }) },
        { "CirCleTangent", "parameters:o show:b", "",
            Shown(10201,
                [](A& a, CAutoParameter& p, double unit) {
                    ApplyCircle(a, p, unit);
                    float f = 0.0f;
                    if (p.radius.Take(&f))
                        a.SetTangentCircleRadius(double(f) * unit);
                    ApplySelectOnly(a, p, unit);
                }) },
        { "PerpendicularTo", "", "", Plain(10203) },
        { "PerpendicularFrom", "parameters:o show:b", "",
            Shown(10204,
                [](A& a, CAutoParameter& p, double unit) {
                    float f = 0.0f;
                    if (p.length.Take(&f))
                        a.SetPerpendicularLength(double(f) * unit);
                }) },
        { "Parallel", "", "", Plain(10328) },
        { "ParallelByDistance", "parameters:o show:b", "",
            Shown(10323,
                [](A& a, CAutoParameter& p, double unit) {
                    float f = 0.0f;
                    if (p.distance.Take(&f))
                        a.SetParallelDistance(double(f) * unit);
                }) },
        { "DimensionArc", "parameters:o show:b", "", Shown(10172, &ApplyDim<&kArcDim>) },
        { "DimensionChamfer", "parameters:o show:b", "", Shown(10178, &ApplyDim<&kChamferDim>) },
        { "DimensionDiameter", "parameters:o show:b", "",
            Shown(10179, &ApplyDim<&kDiameterDim>) },
        { "DimensionRadius", "parameters:o show:b", "", Shown(10180, &ApplyDim<&kRadiusDim>) },
        { "DimensionCoordinate", "parameters:o show:b", "",
            Shown(10181, &ApplyDim<&kCoordinateDim>) },
        { "DimensionBase", "parameters:o show:b", "", Shown(10590, &ApplyDim<&kLinearDim>) },
        { "DimensionExtend", "parameters:o show:b", "", Shown(10069, &ApplyDim<&kLinearDim>) },
        { "DimensionProgress", "parameters:o show:b", "",
            Shown(10161, &ApplyDim<&kProgressiveDim>) },
        { "DimensionRadiusProgress", "parameters:o show:b", "",
            Shown(10162, &ApplyDim<&kRadiusProgressiveDim>) },
        { "Dimension2", "parameters:o show:b", "", Shown(10316, &ApplyDim<&kLinearDim>) },
        { "TextArc", "parameters:o show:b", "",
            Shown(10113,
                [](A& a, CAutoParameter& p, double) {
                    TakeTextAlways(a, p);
                    float f = 0.0f;
                    int v = 0;
                    if (p.textScale.Take(&f))
                        a.SetTextScale(f);
                    if (TakeZeroOrOne(p.createAs, &v))
                        a.SetTextCreateAs(v);
                }) },
        { "PullOut", "parameters:o show:b", "",
            Shown(10015,
                [](A& a, CAutoParameter& p, double unit) {
                    TakeWrittenText(a, p);
                    float f = 0.0f;
                    if (p.textSize.Take(&f))
                        a.SetTextSize(double(f) * unit);
                }) },
        { "TangentToCircle", "", "", Plain(10295) },
        { "TangentFromCircle", "", "", Plain(10296) },
        { "TangentBetweenCircles", "", "", Plain(10297) },
        { "Balloon", "parameters:o show:b", "",
            Shown(10014,
                [](A& a, CAutoParameter& p, double unit) {
                    TakeWrittenText(a, p);
                    float f = 0.0f;
                    if (p.balloonSize.Take(&f))
                        a.SetBalloonSize(double(f) * unit);
                }) },
        { "Erase", "", "", Now(10111) },
        { "EraseLast", "", "", Now(kEraseLast) },
        { "Cut", "", "", Now(57635) },
        { "Copy", "", "", Now(57634) },
        { "CopyImage", "", "", Plain(10131) },
        { "Paste", "", "", Plain(57637) },
        { "EntitySelect", "", "", Now(10413) },
        { "SelectAll", "", "",
            [](MethodCall& c) {
                if (c.doc.GetNextEntityID() != 0)
                    Immediate(c, kSelectAll);
                return NoReply();
            } },
        { "Segment", "parameters:o show:b", "",
            Shown(10052,
                [](A& a, CAutoParameter& p, double) {
                    short s = 0;
                    if (p.nSegment.Take(&s))
                        a.SetSegmentCount(s);
                }) },
        { "PointMove", "", "", Plain(10337) },
        { "JoinEndpoints", "parameters:o show:b", "",
            Shown(10195,
                [](A& a, CAutoParameter& p, double unit) {
                    BOOL b = FALSE;
                    if (p.endpointOnly.Take(&b))
                        a.SetEndpointOnly(b);
                    ApplySelectOnly(a, p, unit);
                }) },
        { "New", "", "", Handler(57600) },
        { "TrimOneLine", "parameters:o show:b", "", Shown(10155, &ApplyTrim) },
        { "TrimTwoLines", "parameters:o show:b", "", Shown(10156, &ApplyTrim) },
        { "TrimBetweenTwoLines", "", "result:n",
            [](MethodCall& c) {
                SetResult(c.doc, 0);
                CKrdDoc* doc = &c.doc;
                return Interactive(
                    c, 10424, false, [doc] { return ShortReply(ResultOf(*doc)); },
                    ShortReply(-1));
            } },
        { "TrimDoubleLines", "", "", Plain(10016) },
        { "Chamfer", "parameters:o show:b", "",
            Shown(10324,
                [](A& a, CAutoParameter& p, double unit) {
                    float f = 0.0f;
                    if (p.depth.Take(&f))
                        a.SetChamferDepth(double(f) * unit);
                }) },
        { "Fillet", "parameters:o show:b", "",
            Shown(10325,
                [](A& a, CAutoParameter& p, double unit) {
                    float f = 0.0f;
                    if (p.radius.Take(&f))
                        a.SetFilletRadius(double(f) * unit);
                }) },
        { "Stretch", "parameters:o show:b", "", Shown(10196, &ApplySelectOnly) },
        { "SectionDelete", "parameters:o show:b", "", Shown(10313, &ApplySelectOnly) },
        { "SectionCutoff", "parameters:o show:b", "", Shown(10312, &ApplySelectOnly) },
        { "Duplicate", "", "", Plain(10167) },
        { "MoveObject", "", "", Plain(10169) },
        { "SmoothLines", "", "", Now(10079) },
        { "CombineLines", "", "", Now(10302) },
        { "CurveToLine", "", "", Now(10064) },
        { "LineToCurve", "", "", Now(10065) },
        { "Explode", "", "", Now(10437) },
        { "VectorConvert", "", "", Now(10438) },
        { "BreakLine", "", "", Now(10067) },
        { "Mirror", "parameters:o show:b", "",
            Shown(10194,
                [](A& a, CAutoParameter& p, double) {
                    short s = 0;
                    BOOL b = FALSE;
                    if (p.mirrorType.Take(&s))
                        a.SetMirrorType(s);
                    if (p.makeCopy.Take(&b))
                        a.SetMirrorCopy(b);
                }) },
        { "Ortho", "", "", Now(10050) },
        { "Rotate", "parameters:o show:b", "",
            Shown(10171,
                [](A& a, CAutoParameter& p, double) {
                    float f = 0.0f;
                    if (p.angle.Take(&f))
                        a.SetRotateAngle(f);
                }) },
        { "ScaleObject", "parameters:o show:b", "",
            Shown(10192,
                [](A& a, CAutoParameter& p, double) {
                    float f = 0.0f;
                    if (p.xScale.Take(&f))
                        a.SetScaleX(f);
                    if (p.yScale.Take(&f))
                        a.SetScaleY(f);
                }) },
        { "ScaleOrtho", "parameters:o show:b", "",
            Shown(10193,
                [](A& a, CAutoParameter& p, double) {
                    float f = 0.0f;
                    if (p.zoomFactor.Take(&f))
                        a.SetScaleOrthoFactor(f);
                }) },
        { "SetHandles", "", "", Plain(10166) },
        { "GroupDefine", "", "", Now(10190) },
        { "GroupExplode", "", "", Now(10188) },
        { "Array", "parameters:o show:b", "result:n",
            [](MethodCall& c) {
                SetResult(c.doc, 0);
                c.doc.SetAutomationInteraction(c.Bool(1) ? 1 : 0);
                if (CAutoParameter* p = c.Parameter(0)) {
                    int first = 0;
                    int second = 0;
                    c.app.GetArrayCopies(&first, &second);
                    short s = 0;
                    const bool one = p->nRepCopy1.Take(&s);
                    if (one)
                        first = s;
                    const bool two = p->nRepCopy2.Take(&s);
                    if (two)
                        second = s;
                    if (one || two)
                        c.app.SetArrayCopies(first, second);
                }
                CKrdDoc* doc = &c.doc;
                return Interactive(
                    c, 10392, false, [doc] { return ShortReply(ResultOf(*doc)); },
                    ShortReply(-1));
            } },
        { "CircularArray", "parameters:o show:b", "",
            Shown(10134,
                [](A& a, CAutoParameter& p, double) {
                    short s = 0;
                    float f = 0.0f;
                    if (p.nCopy.Take(&s))
                        a.SetCircularArrayCopies(s);
                    if (p.angle.Take(&f))
                        a.SetCircularArrayAngle(f);
                    if (p.createAs.Take(&s))
                        a.SetCircularArrayMode(s == 0 ? 1 : 0);
                }) },
        { "Redo", "", "", Now(57644) },
        { "Undo", "", "", Now(57643) },
        { "CustomColor", "", "", Handler(10023) },
        { "LayerOptions", "", "", Handler(10011) },
        { "CursorStepSize", "", "", &NotBuilt },
        { "Crosshair", "", "", Now(10210) },
        { "SnapGrid", "", "", Handler(10212) },
        { "SetSnapGridSize", "", "", Handler(10213) },
        { "DisplayGrid", "", "", Now(10333) },
        { "SetGridCenter", "", "", Plain(10334) },
        { "PointSelectMode", "", "", Handler(10002) },
        { "SetDrawingHandles", "", "", Plain(10010) },
        { "Options", "", "", Handler(10300) },
        { "Regenerate", "", "", Now(10040) },
        { "RegenerateAll", "", "", Now(10350) },
        { "FitToWindow", "", "", Now(10063) },
        { "FitToAllWindows", "", "", Now(10384) },
        { "Zoom", "parameters:o show:b", "",
            Shown(10229,
                [](A& a, CAutoParameter& p, double) {
                    float f = 0.0f;
                    int v = 0;
                    if (p.zoomFactor.Take(&f))
                        a.SetZoomFactor(f);
                    if (TakeZeroOrOne(p.zoomStatic, &v))
                        a.SetZoomStatic(v);
                }) },
        { "ZoomIn", "", "", Plain(10038) },
        { "ZoomOut", "", "", Plain(10039) },
        { "ZoomWindow", "", "", Plain(10080) },
        { "ZoomPrevious", "", "", Now(10081) },
        { "ZoomRedo", "", "", Now(10346) },
        { "Pan", "", "", Plain(10041) },
        { "ShowHide", "", "", &NotBuilt },
        { "InfoBox", "", "", [](MethodCall&) { return NoReply(); } },
        { "NewWindow", "", "",
            [](MethodCall& c) {
                if (c.frame)
                    c.frame->PostMessage(WM_COMMAND, kNewWindow, 0);
                return NoReply();
            } },
        { "Cascade", "", "", Now(57650) },
        { "TileHorizontal", "", "", Now(57651) },
        { "TileVertical", "", "", Now(57652) },
        { "KordalyneTile", "", "", Now(10353) },
        { "ArrangeIcons", "", "", Now(57649) },
        { "Show", "show:b", "", &ShowFrames },
        { "Hide", "", "",
            [](MethodCall& c) {
                if (c.frame)
                    c.frame->ShowWindow(SW_HIDE);
                return NoReply();
            } },
        { "Extend", "parameters:o show:b", "", Shown(10428, &ApplySelectOnly) },
        { "GetEntityCount", "", "result:i",
            [](MethodCall& c) {
                return MethodOutcome { { QVariant::fromValue<qint32>(c.doc.GetNextEntityID()) } };
            } },
        { "GetEntity", "id:i entity:o", "",
            [](MethodCall& c) {
                const int id = c.Long(0);
                CAutoEntity* e = c.Entity(1);
                CEntity* entity = id >= 0 ? c.doc.GetEntity(id) : nullptr;
                if (e && entity && !entity->IsErased())
                    e->Fill(c.doc, id);
                return NoReply();
            } },
        { "GetSelect", "n:i", "result:i",
            [](MethodCall& c) {
                const int n = c.Long(0);
                const int id = n < 0 ? -1 : c.doc.GetNthSelectedId(n + 1) - 1;
                return MethodOutcome { { QVariant::fromValue<qint32>(id) } };
            } },
        { "Quit", "", "",
            [](MethodCall& c) {
                // Answered once the close has been handled.
                if (c.frame)
                    c.frame->SendMessage(WM_CLOSE, 0, 0);
                return NoReply();
            } },
        { "IsAnythingSelected", "", "result:b",
            [](MethodCall& c) { return MethodOutcome { { QVariant(c.doc.HasSelection() != 0) } }; } },
        { "GetPointSetNum", "", "result:n",
            [](MethodCall& c) { return MethodOutcome { ShortReply(c.doc.GetInputPointCount()) }; } },
        { "GetSelectedEntitiesNo", "", "result:i",
            [](MethodCall& c) {
                return MethodOutcome { { QVariant::fromValue<qint32>(c.doc.CountSelected()) } };
            } },
        { "GetMinX", "", "result:d", Extent(0) },
        { "GetMinY", "", "result:d", Extent(1) },
        { "GetMaxX", "", "result:d", Extent(2) },
        { "GetMaxY", "", "result:d", Extent(3) },
        { "SetLayerStatus", "layer:n visible:b editable:b", "result:n", &SetLayerStatus },
        { "SetPoints", "pick:b count:n xs:ad ys:ad", "result:n xs:ad ys:ad", &SetPoints },
        { "SetPointsPrompt", "prompt:s", "",
            [](MethodCall& c) {
                StateOf(c.doc).pointsPrompt = c.String(0);
                return NoReply();
            } },
        { "Open", "parameters:o show:b", "", &Open },
        { "Merge", "parameters:o show:b wait:b", "result:n",
            [](MethodCall& c) {
                // Merge... (10132) is refused until it is built: -1 at once.
                SetResult(c.doc, 0);
                c.doc.SetAutomationInteraction(c.Bool(1) ? 1 : 0);
                return MethodOutcome { ShortReply(-1) };
            } },
        { "LoadSymbol", "parameters:o show:b wait:b", "result:n", &LoadSymbol },
        { "LoadBitmap", "parameters:o show:b", "", &NotBuilt },
        { "RunPlexscript", "parameters:o show:b", "", &RunPlexscript },
        { "SaveSelected", "parameters:o show:b", "", &NotBuilt },
        { "InitializeKrd", "text:s", "result:n",
            [](MethodCall& c) {
                c.bus.Application().InitializeKrd(CString(c.String(0).toUtf8().constData()));
                return MethodOutcome { ShortReply(0) };
            } },
        { "SelectLastEntity", "", "",
            [](MethodCall& c) {
                if (c.doc.GetNextEntityID() != 0)
                    SelectOne(c, c.doc.GetNextEntityID() - 1, false);
                return NoReply();
            } },
        { "SelectEntity", "id:i add:n", "",
            [](MethodCall& c) {
                SelectOne(c, c.Long(0), c.Short(1) != 0);
                return NoReply();
            } },
        { "GetTotalViews", "", "result:n",
            [](MethodCall& c) { return MethodOutcome { ShortReply(int(ViewFrames(c.doc).size())) }; } },
        { "CloseView", "number:n", "", &CloseView },
        { "GetActiveView", "", "result:n", &GetActiveView },
        { "SetActiveView", "number:n", "", &SetActiveView },
        { "BringToTop", "", "", &BringToTop },
        { "ResumePlexscript", "", "", &ResumePlexscript },
        { "AngleBetween2Lines", "parameters:o show:b", "result:n",
            Measuring(10216, Measure::LineAngle) },
        { "Close", "save:b path:s", "", &Close },
        { "SetPointPolar", "parameters:o dialog:b", "", &SetPointPolar },
        { "SetPointRelative", "dx:d dy:d dialog:b", "", &SetPointRelative },
        { "Save", "", "", &Save },
        { "SaveAs", "path:s", "",
            [](MethodCall& c) {
                SaveUnder(c, c.String(0), false);
                return NoReply();
            } },
        { "SaveAsSpecial", "parameters:o show:b", "", &SaveAsSpecial },
        { "Origin", "", "", Plain(10127) },
        { "Bearing", "parameters:o show:b", "result:n", Measuring(10086, Measure::Bearing) },
        { "GetPointFromView", "id:n", "", nullptr },
        { "GetPoint", "point:o prompt:s", "result:n", &GetPoint },
        { "AngleDistance", "parameters:o show:b", "result:n",
            Measuring(10426, Measure::AngleDistance) },
        { "Select2D", "mode:n", "result:n",
            [](MethodCall& c) {
                SetResult(c.doc, 0);
                c.app.SetSelect2DMode(c.Short(0));
                CKrdDoc* doc = &c.doc;
                return Interactive(
                    c, kObjectSelectMode, false, [doc] { return ShortReply(ResultOf(*doc)); },
                    ShortReply(-1));
            } },
        { "ClearSelection", "", "result:n",
            [](MethodCall& c) {
                SetResult(c.doc, 0);
                if (c.doc.HasSelection()) {
                    c.doc.OnSelectionChanged(2, nullptr);
                    c.doc.DeselectAll(1);
                }
                return MethodOutcome { ShortReply(ResultOf(c.doc)) };
            } },
        { "GetNearestSegment", "point:o start:o end:o", "result:i", &GetNearestSegment },
        { "GravitySnap", "point:o setPoint:b", "result:n", Snap(&Gravity) },
        { "LineSnap", "point:o setPoint:b", "result:n", Snap(&Line) },
        { "MidpointSnap", "point:o setPoint:b", "result:n", Snap(&SnapMidpoint) },
        { "Intersect1Snap", "point:o setPoint:b", "result:n", Snap(&SnapIntersection) },
        { "Intersect2Snap", "first:o second:o setPoint:b", "result:n", &Intersect2Snap },
        { "AutoEntity", "id:i", "result:o", nullptr },
    };
    return methods;
}

const DocMethod* FindDocMethod(const QString& name)
{
    for (const DocMethod& m : DocMethods()) {
        if (name == QLatin1String(m.name))
            return &m;
    }
    return nullptr;
}
