// The drawing's methods: the command each runs, the parameter members it
// applies, and the members that read the drawing or act on the windows.
#include "scripting/automation/doc_methods.h"

#include "app/command_failure.h"
#include "app/krd_app.h"
#include "commands/dispatch/auto_parameter.h"
#include "commands/dispatch/picture_commands.h"
#include "commands/exec/krd_cmd_exec.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "frame/main_frame.h"
#include "platform/messages.h"
#include "scripting/automation/auto_member.h"
#include "scripting/automation/auto_objects.h"
#include "scripting/automation/automation_bus.h"
#include "scripting/automation/doc_method_steps.h"
#include "scripting/automation/kd2app.h"

#include <QDBusObjectPath>
#include <QWidget>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>

using namespace method_steps;

namespace {

// Cleared by RunAutomationCommand when the client did not ask to wait, so the command runs once on
// the points already given.
constexpr WORD kRepeatFlag = 0x20;
// Replaces the whole flag word when a pick of points is already satisfied; see the end of
// RunAutomationCommand.
constexpr WORD kEndOnly = 0x0004;
// The client starts this mode, but RunAutomationCommand executes one of the next two ids in its
// place: the first for exactly one input point, the second for other counts.
constexpr WORD kObjectSelectMode = 10000;
constexpr WORD kSelectAtPoint = 10417;
constexpr WORD kSelectByWindow = 10418;
// This id and kPointCommand skip the main frame's availability filter in StartAutomation, so a
// disabled menu state does not stop a client from giving points. The application's start gate
// still applies to both.
constexpr WORD kPickPoints = 10444;
constexpr WORD kPointCommand = 10445;
constexpr WORD kEraseLast = 10371;
constexpr WORD kSelectAll = 10133;
constexpr WORD kNewWindow = 57648;
constexpr WORD kOptionsCommand = 10300;
// The optional Options-sheet pages of the show/hide and cursor settings.
constexpr int kShowHidePage = 0;
// An index for GetOptionPageNumber, not the position of a page in the sheet; OptionsAt turns one
// into the other when the method is called.
constexpr int kCursorPage = 5;


// A linear search, fine for the short literal lists used here. The ids are WORDs, so a value above
// 65535 in a list would not compile inside the braces.
bool IsOneOf(WORD id, std::initializer_list<WORD> ids)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The result the methods that report one keep per drawing: 0 before the
// command, -1 once its completion reported a failure.
std::map<const CKrdDoc*, std::pair<std::weak_ptr<int>, int>>& Results()
{
    // Keyed by the drawing's address, which a later drawing can reuse. The weak pointer beside the
    // value tells the two apart: it belongs to the drawing that stored the result, so a stale
    // entry is not taken for the new drawing's.
    static std::map<const CKrdDoc*, std::pair<std::weak_ptr<int>, int>> results;
    return results;
}

// The drawing's automation state beside its properties: the prompt of the
// next pick of points and the stored entity argument.
struct DocState {
    // A weak copy of the drawing's own token. It does not keep the token alive, so it expires once
    // the drawing's properties let go of it, and that marks the entry as stale.
    std::weak_ptr<int> alive;
    // Handed out by reference through PointsPromptOf, so whoever reads the prompt can also clear
    // or change it in place.
    QString pointsPrompt;
    std::int32_t entityArgument = 0;
};

// Finds the drawing's entry or makes a new one. The reference stays valid while other entries come
// and go, because std::map does not move its nodes, but it dies when this drawing's own entry is
// swept out after closing. Do not keep it beyond the call.
DocState& StateOf(CKrdDoc& doc)
{
    static std::map<const CKrdDoc*, DocState> states;
    const std::shared_ptr<int>& alive = doc.GetAutoProperties().alive;
    auto it = states.find(&doc);
    // Both tests are needed: the address may be unknown, or known from an earlier drawing whose
    // token differs from the one at this address now.
    if (it == states.end() || it->second.alive.lock() != alive) {
        // A drawing made where a closed one was starts afresh.
        for (auto i = states.begin(); i != states.end();)
            i = i->second.alive.expired() ? states.erase(i) : std::next(i);
        DocState fresh;
        fresh.alive = alive;
        // The sweep above may have erased the entry that `it` pointed to, so the iterator is taken
        // anew here. Assigning rather than inserting also replaces a stale entry whose token
        // something still holds.
        it = states.insert_or_assign(&doc, std::move(fresh)).first;
    }
    return it->second;
}

} // namespace

namespace method_steps {

// Methods that report a result store 0 before they start their command; the failure listener
// stores -1 later. ResultOf then reads whichever came last.
void SetResult(CKrdDoc& doc, int value)
{
    auto& results = Results();
    // Entries of closed drawings are dropped on each store, which keeps the map from growing as
    // drawings open and close. The loop takes the iterator that erase returns, since the erased
    // one may not be advanced.
    for (auto it = results.begin(); it != results.end();)
        it = it->second.first.expired() ? results.erase(it) : std::next(it);
    results[&doc] = { doc.GetAutoProperties().alive, value };
}

// A drawing that has stored nothing answers 0, the same as one whose command reported no failure.
// An entry left by an earlier drawing at the same address counts as nothing stored.
int ResultOf(CKrdDoc& doc)
{
    auto it = Results().find(&doc);
    if (it == Results().end() || it->second.first.lock() != doc.GetAutoProperties().alive)
        return 0;
    return it->second.second;
}

// An empty prompt means none has been set for this drawing since its state was made.
QString& PointsPromptOf(CKrdDoc& doc)
{
    return StateOf(doc).pointsPrompt;
}

// The start of a method's command: through the main frame's availability
// filter as a menu pick would, then the application's start gate.
bool StartAutomation(MethodCall& c, WORD id)
{
    // Without a main frame there is no filter to ask, and the application's start gate decides
    // alone.
    if (c.frame && id != kPointCommand && id != kPickPoints && c.frame->IsCommandDisabled(id))
        return false;
    // The start gate's answer is what callers rely on: on false they must not execute the command.
    // The automation flag goes with the start, while the later execution in Immediate carries
    // kImmediate instead.
    return c.app.StartCommand(c.doc, id, kAutomationStart) != 0;
}

} // namespace method_steps

namespace {

// --- Starting commands --------------------------------------------------------------

// The interactive body: the command starts and runs to its points.
MethodOutcome Interactive(MethodCall& c, WORD id, bool wait,
    std::function<QList<QVariant>()> finish = nullptr, QList<QVariant> closed = {})
{
    // Three endings are possible. A refused start replies with `closed` if there is a `finish`,
    // otherwise with nothing. A command left waiting for the user hands `finish` to the caller to
    // run later. A command that ran at once has its reply made here.
    MethodOutcome out;
    // Set before the start so that it is also there in the waiting case, where the call may end
    // before the command does.
    out.closed = closed;
    if (!StartAutomation(c, id)) {
        out.reply = finish ? closed : QList<QVariant> {};
        return out;
    }
    // True means the command is still open and waiting for points. False covers both a command
    // that has run and one that turned out not to have started; in both cases nothing is left to
    // wait for and the reply is made now.
    if (RunAutomationCommand(c.app, c.frame, c.doc, id, wait)) {
        out.waits = true;
        out.finish = std::move(finish);
        return out;
    }
    // Called after the command has executed, so it sees the values and results that the execution
    // left in the drawing.
    if (finish)
        out.reply = finish();
    return out;
}

// The interactive body of a method that answers the drawing's result (0, or
// -1 once the command's completion reported a failure) when the command has
// run; -1 when the call ends without it.
MethodOutcome InteractiveWithResult(MethodCall& c, WORD id)
{
    // The lambda may run long after this call returns, so it holds the drawing's address and not
    // the MethodCall. The drawing must still exist when it runs.
    CKrdDoc* doc = &c.doc;
    // The result is read when the command ends, not here, so a failure reported in between is
    // seen. Callers must store 0 with SetResult first, or a -1 left by an earlier method would be
    // answered again.
    return Interactive(
        c, id, false, [doc] { return ShortReply(ResultOf(*doc)); }, ShortReply(-1));
}

// The immediate body: started, then run at once.
void Immediate(MethodCall& c, WORD id)
{
    // No points are checked and nothing waits: the command runs with whatever selection and input
    // the drawing has. A refused start is silent, since these methods have no reply.
    if (StartAutomation(c, id))
        c.doc.ExecuteCommand(id, kImmediate, 0, nullptr);
}

// --- Parameter members ---------------------------------------------------------------

using Apply = void (*)(CKrdApp& app, CAutoParameter& p, double unit);

// A member passed on only as 0 or 1; any other value is dropped, its flag
// lowered all the same.
template <class T> bool TakeZeroOrOne(AutoMember<T>& member, int* out)
{
    // `out` is written only on true, so callers can pass a variable and ignore it on false. For
    // example, a written 1 gives true and 1, while a written 2 gives false and leaves the
    // application's setting as it was.
    T value {};
    // False here means that the client has not written the member, so the setting keeps its last
    // value.
    if (!member.Take(&value))
        return false;
    if (value != 0 && value != 1)
        return false;
    *out = int(value);
    return true;
}

// Fills the `apply` place for Plain and Waiting, which have no parameter object. Both pass -1 as
// the parameter index, so Drawing does not call it for them.
void ApplyNothing(CKrdApp&, CAutoParameter&, double)
{
}

// Shared by the first three circle methods and Ellipse, and by the tangent circle through
// ApplyTangentCircle. They all set the same application value, so a choice made for one carries
// over to the next.
void ApplyCircle(CKrdApp& app, CAutoParameter& p, double)
{
    int v = 0;
    if (TakeZeroOrOne(p.createAs, &v))
        app.SetCircleCreateAs(v);
}

// The circle tangent to lines: its kind and the radius its ribbon shows and
// its completion reads.
void ApplyTangentCircle(CKrdApp& app, CAutoParameter& p, double unit)
{
    // The kind goes through the 0 or 1 filter of ApplyCircle; the radius below is independent of
    // it, so a dropped kind does not stop the radius from being applied.
    ApplyCircle(app, p, unit);
    float f = 0.0f;
    // Lengths come from the client in drawing units and are multiplied by the unit before they are
    // stored. With a unit of 10, a radius of 2.5 is stored as 25. The float is widened first so
    // that the product is made in double precision.
    if (p.radius.Take(&f))
        app.SetTangentCircleRadius(double(f) * unit);
}

// Unlike the circle kind, the value is passed on as written, with no limit to 0 or 1.
void ApplyArcCreateAs(CKrdApp& app, CAutoParameter& p, double)
{
    short s = 0;
    if (p.createAs.Take(&s))
        app.SetArcCreateAs(s);
}

// Attribute's size and kind. The text itself is taken separately, by TakeTextAlways, because the
// rule for an unwritten text differs between methods.
void ApplyTextOptions(CKrdApp& app, CAutoParameter& p, double unit)
{
    float f = 0.0f;
    int v = 0;
    if (p.textSize.Take(&f))
        app.SetTextSize(double(f) * unit);
    if (TakeZeroOrOne(p.createAs, &v))
        app.SetTextCreateAs(v);
}

// Shared by the methods that can be limited to the selected entities. A client that leaves the
// member unwritten gets the limit last set.
void ApplySelectOnly(CKrdApp& app, CAutoParameter& p, double)
{
    BOOL b = FALSE;
    if (p.selectOnly.Take(&b))
        app.SetSelectOnly(b);
}

// One setting serves both TrimOneLine and TrimTwoLines.
void ApplyTrim(CKrdApp& app, CAutoParameter& p, double)
{
    int v = 0;
    if (TakeZeroOrOne(p.trimShortEnd, &v))
        app.SetTrimShortEnd(v);
}

// The dimension kinds' text settings.
struct DimSetters {
    // Pointers to setters, so that one routine can serve all dimension kinds while each kind keeps
    // its own values. They are declared on CAppContext and called on the application object, which
    // derives from it.
    void (CAppContext::*orientation)(int);
    void (CAppContext::*precision)(int);
    void (CAppContext::*format)(int);
    void (CAppContext::*location)(int); // null: not applied
};

// Each member is applied only if the client wrote it, so a call that gives just the precision
// leaves the other settings alone. The first four go to the kind's own setters; the gap and
// overshoot below go to setters common to all kinds.
void ApplyDimension(CKrdApp& app, CAutoParameter& p, const DimSetters& s)
{
    BOOL b = FALSE;
    short v = 0;
    float f = 0.0f;
    // The parentheses around the member pointer are required, because a call binds more tightly
    // than `.*`.
    if (p.orientation.Take(&b))
        (app.*s.orientation)(b);
    if (p.precision.Take(&v))
        (app.*s.precision)(v);
    if (p.dimFormat.Take(&v))
        (app.*s.format)(v);
    // The null test comes first, so for a kind without a location setter the member is not taken
    // and its written flag stays up.
    if (s.location && p.textLocation.Take(&v))
        (app.*s.location)(v);
    // Gap and overshoot are passed on as given, without the drawing unit, which is why ApplyDim
    // drops its unit argument.
    if (p.gapSize.Take(&f))
        app.SetDimExtGap(f);
    if (p.overSize.Take(&f))
        app.SetDimExtOvershoot(f);
}

// Turns a setter table into a plain function that fits Apply, which cannot carry captured data.
// The table's address is a template argument, so the tables have to be constants with static
// storage, as they are at namespace scope.
template <DimSetters const* S> void ApplyDim(CKrdApp& app, CAutoParameter& p, double)
{
    ApplyDimension(app, p, *S);
}

// Used by Dimension, DimensionBase, DimensionExtend and Dimension2, so a format set through one of
// them also holds for the other three.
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
// The null location makes ApplyDimension pass over the text location for this kind.
constexpr DimSetters kRadiusProgressiveDim { &CAppContext::SetDimRpTextOrientation,
    &CAppContext::SetDimRpTextPrecision, &CAppContext::SetDimRpTextFormat, nullptr };

// The body of a drawing or edit method: show into the ribbon flag, the
// members applied, the command started and run.
MethodOutcome Drawing(MethodCall& c, WORD id, Apply apply, int showArg, int waitArg, int paramArg)
{
    // A negative index means that the method has no such argument. The interaction flag is then
    // left as an earlier call set it.
    if (showArg >= 0)
        c.doc.SetAutomationInteraction(c.Bool(showArg) ? 1 : 0);
    // The members are applied before the start, because the command takes its settings from the
    // application. They therefore stay changed even when the start is refused.
    if (paramArg >= 0) {
        // A path that leads to no parameter object is not an error: the command runs with the
        // settings already in force.
        if (CAutoParameter* p = c.Parameter(paramArg))
            apply(c.app, *p, c.doc.GetDrawingUnit());
    }
    // The index is tested before the argument is read, so methods without a wait argument run as
    // not waiting.
    return Interactive(c, id, waitArg >= 0 && c.Bool(waitArg));
}

// Load Bitmap: the client's BMP file (or the one the user chooses when the
// call shows the dialog) placed at the client's point.
MethodOutcome LoadBitmap(MethodCall& c)
{
    constexpr WORD kLoadBitmap = 10209;
    const BOOL show = c.Bool(1);
    // Set before the start, as in Drawing, so the flag is already right when the command begins.
    c.doc.SetAutomationInteraction(show ? 1 : 0);
    MethodOutcome out;
    // The command must be started before the file is prepared, because the preparation can end it,
    // and the check below recognises that by the current command having changed.
    if (!StartAutomation(c, kLoadBitmap))
        return out;
    CString name;
    // The prepare step runs for a written file name; the name is taken here, which lowers its
    // flag, so the same object does not bring the file in again unless the client writes it once
    // more.
    if (CAutoParameter* p = c.Parameter(0); p && p->fileName.Take(&name))
        PrepareLoadBitmap(c.doc, name.GetString(), show);
    // A file that is no BMP file, or a cancelled dialog, ended the command.
    if (c.doc.GetCurrentCommand() != kLoadBitmap)
        return out;
    // This id is on the list of NeedsAPointForAutomation, so with no input point the command stays
    // open for the user to place the picture, and with one it runs at once.
    out.waits = RunAutomationCommand(c.app, c.frame, c.doc, kLoadBitmap, false);
    return out;
}

// Method factories.
std::function<MethodOutcome(MethodCall&)> Plain(WORD id)
{
    // The factories differ only in the argument positions they hand to Drawing, and those
    // positions must agree with the argument list of the table entry. Plain is for an empty list.
    return [id](MethodCall& c) { return Drawing(c, id, &ApplyNothing, -1, -1, -1); };
}
std::function<MethodOutcome(MethodCall&)> Waiting(WORD id)
{
    // For the list `wait:b`, with the wait flag as argument 0.
    return [id](MethodCall& c) { return Drawing(c, id, &ApplyNothing, -1, 0, -1); };
}
std::function<MethodOutcome(MethodCall&)> Shown(WORD id, Apply apply)
{
    // For the list `parameters:o show:b`: the object is argument 0 and the show flag argument 1.
    return [id, apply](MethodCall& c) { return Drawing(c, id, apply, 1, -1, 0); };
}
std::function<MethodOutcome(MethodCall&)> ShownWaiting(WORD id, Apply apply)
{
    // For the list `parameters:o show:b wait:b`. The wait flag is argument 2 here, not 0 as in
    // Waiting.
    return [id, apply](MethodCall& c) { return Drawing(c, id, apply, 1, 2, 0); };
}
std::function<MethodOutcome(MethodCall&)> Now(WORD id)
{
    // For commands that need no points from the client. The reply is empty even when the command
    // could not start.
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
        // The message goes out by SendMessage, so the handler has finished, including a modal
        // dialog it may show, before the client gets its reply. Neither StartAutomation nor the
        // automation flag is involved, and a disabled command is passed over silently.
        if (c.frame && !c.frame->IsCommandDisabled(id))
            c.frame->SendMessage(WM_COMMAND, id, 0);
        return NoReply();
    };
}

// ShowHide and CursorStepSize: the Options sheet on the page the program
// numbered for them at start-up; nothing when the sheet has no such page.
std::function<MethodOutcome(MethodCall&)> OptionsAt(int optionalPage)
{
    // The page number is asked for at each call rather than when the table is built, because the
    // table may be built before the application has numbered its pages.
    return [optionalPage](MethodCall& c) {
        const int page = c.app.GetOptionPageNumber(optionalPage);
        // Zero and negative numbers both count as no such page.
        if (page > 0 && c.frame) {
            // The page has to be set first: SendMessage does not return until the sheet has been
            // handled.
            c.frame->SetOptionsStartPage(page);
            c.frame->SendMessage(WM_COMMAND, kOptionsCommand, 0);
        }
        return NoReply();
    };
}

// --- Text ---------------------------------------------------------------------------------

// Attribute and Text Arc take the text whenever the object is a parameter
// object; the others only a written one.
void TakeTextAlways(CKrdApp& app, CAutoParameter& p)
{
    // Reads the value directly, so an unwritten text replaces the application's text too, and the
    // written flag is not lowered.
    app.SetTextContent(p.textContent.value);
}
void TakeWrittenText(CKrdApp& app, CAutoParameter& p)
{
    // An unwritten text leaves the application's last text in place, so Text, PullOut and Balloon
    // can repeat it.
    CString text;
    if (p.textContent.Take(&text))
        app.SetTextContent(text);
}

// --- Selection, entities, layers --------------------------------------------------------------

void SelectOne(MethodCall& c, int id, bool add)
{
    // Ids start at 0 and GetNextEntityID is the first one not yet given out, so with 5 given out
    // the valid ids are 0 to 4.
    if (id < 0 || id >= c.doc.GetNextEntityID())
        return;
    // An erased entity (or none under the id) is not selected.
    CEntity* entity = c.doc.GetEntity(id);
    if (!entity || entity->IsErased())
        return;
    CKrdCmdExec exec(&c.doc);
    // Adding to an empty selection is treated as a new selection, so it also gets its reference
    // point further down.
    if (add && c.doc.HasSelection()) {
        // The two notifications enclose the change: the first goes out while the old selection
        // still stands, the second when the new one is in place. Keep both around any step that
        // alters the selection.
        c.doc.OnSelectionChanged(2, nullptr);
        exec.SelectEntity(c.doc.GetActiveView(), id, 1, 0, nullptr);
        c.doc.OnSelectionChanged(0x81, nullptr);
        // Returning here keeps the reference point of the entities selected earlier; the added one
        // does not move it.
        return;
    }
    c.doc.OnSelectionChanged(2, nullptr);
    // Has to come before the new entity is selected, or it would be deselected with the rest.
    c.doc.DeselectAll(1);
    exec.SelectEntity(c.doc.GetActiveView(), id, 1, 0, nullptr);
    CPoint3D first;
    // One point of the entity, its first, becomes the reference point that replaces those of the
    // previous selection.
    c.doc.GetEntityPoints(id, 0, 1, &first);
    c.doc.SetReferencePoints(&first, 1);
    c.doc.OnSelectionChanged(0x81, nullptr);
}

// `which` picks from the order low x, low y, high x, high y, so it must be 0 to 3; it is not
// checked here. The table builds four members from it.
std::function<MethodOutcome(MethodCall&)> Extent(int which)
{
    return [which](MethodCall& c) {
        // With no ids given out there are no extents to read, and the answer is 0 for all four
        // members.
        if (c.doc.GetNextEntityID() <= 0)
            return MethodOutcome { { QVariant(0.0) } };
        CPoint3D lo;
        CPoint3D hi;
        c.doc.GetDrawingExtents(&lo, &hi, FALSE, FALSE, FALSE);
        const double values[4] = { lo.x, lo.y, hi.x, hi.y };
        // The opposite of the conversion for incoming lengths: with a unit of 10, an internal 250
        // is answered as 25.
        return MethodOutcome { { QVariant(values[which] / c.doc.GetDrawingUnit()) } };
    };
}

MethodOutcome SetLayerStatus(MethodCall& c)
{
    const int layer = c.Short(0);
    // The current layer cannot be changed this way, and layers run from 0 to 255. Both cases
    // answer -1 and leave the flags alone.
    if (layer == c.doc.GetCurrentLayer() || layer < 0 || layer > 255)
        return { ShortReply(-1) };
    // Bit 2 stands for visible and bit 4 for editable; the other bits are kept. Starting from 1,
    // hidden gives 1, visible and editable gives 7, and visible alone gives 3.
    BYTE flags = c.doc.GetLayerFlags(layer);
    // A hidden layer loses the editable bit as well, whatever the third argument says, so a layer
    // set here is not left editable but hidden.
    if (!c.Bool(1))
        flags = BYTE(flags & ~6);
    else if (c.Bool(2))
        flags = BYTE(flags | 6);
    else
        flags = BYTE((flags | 2) & ~4);
    c.doc.SetLayerFlags(layer, flags);
    // Follows the flag change, so the usage is worked out from the new flags.
    c.doc.UpdateLayerUsage();
    return { ShortReply(0) };
}

// --- Measuring -------------------------------------------------------------------------------

enum class Measure { LineAngle, AngleDistance, Bearing };

// Makes the three measuring methods. The values go back through the client's parameter object, not
// in the reply, which is 0 when the command has run and -1 when there is no object, the start is
// refused or the call ends early.
std::function<MethodOutcome(MethodCall&)> Measuring(WORD id, Measure kind)
{
    return [id, kind](MethodCall& c) {
        const BOOL show = c.Bool(1);
        c.doc.SetShowMeasureResults(show ? 1 : 0);
        CAutoParameter* p = c.Parameter(0);
        // Checked before the start, since without the object there is nowhere to put the measured
        // values.
        if (!p)
            return MethodOutcome { ShortReply(-1) };
        // The path is kept instead of the pointer, because the client may release the object while
        // the user is still picking points. It is looked up again at the end, and the values are
        // dropped if it is gone.
        const QString path = c.args.value(0).value<QDBusObjectPath>().path();
        // These addresses are copied out because the closure may run after the MethodCall is gone.
        // What they point to must outlive the command.
        CAutomationBus* bus = &c.bus;
        CKrdDoc* doc = &c.doc;
        CKrdApp* app = &c.app;
        CMainFrame* frame = c.frame;
        const auto finish = [bus, doc, app, frame, path, kind, show] {
            if (CAutoParameter* param = bus->ParameterAt(path)) {
                const double angle = doc->GetMeasuredAngle();
                // Only this kind converts the angle to degrees, and only it fills in the distance:
                // half of pi becomes 90, and the length is divided by the drawing unit. The other
                // two pass the measured angle on as it is.
                if (kind == Measure::AngleDistance) {
                    param->angle.value = float(angle * 180.0 / kPi);
                    param->distance.value
                        = float(doc->GetMeasuredDistance() / doc->GetDrawingUnit());
                } else {
                    param->angle.value = float(angle);
                }
            }
            // Runs after the angle has been read. The availability filter and start gate are
            // repeated here by hand, since StartAutomation needs a MethodCall and the closure has
            // none. If either refuses, the erase is skipped and the reply stays 0.
            if (kind == Measure::Bearing && !show
                && (!frame || !frame->IsCommandDisabled(kEraseLast))
                && app->StartCommand(*doc, kEraseLast, kAutomationStart))
                doc->ExecuteCommand(kEraseLast, kImmediate, 0, nullptr);
            // Turns the display of results back on once the measurement is done, so a client's
            // hidden one does not hide the user's next.
            doc->SetShowMeasureResults(1);
            return ShortReply(0);
        };
        return Interactive(c, id, false, finish, ShortReply(-1));
    };
}

} // namespace


// --- The call's arguments --------------------------------------------------------------------

short MethodCall::Short(int i) const
{
    // This and the other readers use QList::value, which gives an empty variant for a position
    // outside the list, so a short argument list does not read out of bounds.
    return FromBus<short>(args.value(i));
}
std::int32_t MethodCall::Long(int i) const
{
    return FromBus<std::int32_t>(args.value(i));
}
BOOL MethodCall::Bool(int i) const
{
    // Any nonzero number becomes exactly TRUE, so callers can compare or pass on the result as 0
    // or 1.
    return FromBus<BOOL>(args.value(i)) != 0 ? TRUE : FALSE;
}
double MethodCall::Double(int i) const
{
    // A missing argument or one that is not a number reads as 0.
    return args.value(i).toDouble();
}
QString MethodCall::String(int i) const
{
    return args.value(i).toString();
}
static QString ObjectPath(const QVariant& v)
{
    // Accepts an object path or its text, since some clients send the path as a plain string. A
    // missing argument becomes an empty path.
    return v.canConvert<QDBusObjectPath>() ? v.value<QDBusObjectPath>().path() : v.toString();
}
CAutoParameter* MethodCall::Parameter(int i) const
{
    // The bus owns the objects and finds them by path. Callers must test the pointer, because the
    // path may name nothing or an object of another kind.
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

// --- Running a method's command --------------------------------------------------------------

bool NeedsAPointForAutomation(WORD id)
{
    // Commands whose minimum is set to 1 here whatever their ribbon says, among them zooming,
    // Text, Rotate, the two scalings, Paste, CopyImage and LoadBitmap. Without this, a ribbon
    // minimum of 0 would run them at once with no point.
    return IsOneOf(
        id, { 10038, 10039, 10110, 10131, 10171, 10192, 10193, 10209, 10229, 10511, 10855, 57637 });
}

// Runs a command that has already been started, or leaves it open. True means that it waits for
// the user's points; false means that there is nothing to wait for, because it has run or was not
// started. Call it after StartAutomation, as the point count and depth it reads belong to the
// started command.
bool RunAutomationCommand(CKrdApp& app, CMainFrame* frame, CKrdDoc& doc, WORD id, bool wait)
{
    // Cleared before anything can finish, so a mark left by the previous command is not taken for
    // this one's end.
    doc.SetAutomationDone(0);
    WORD completionId = id;
    int minimum = 0;
    WORD flags = 0;
    int maximum = 0;
    // Gives the least and greatest number of points and the flags to run with. The variables start
    // at 0, so whatever the ribbon leaves unset counts as no points and no flags.
    app.ReadCommandRibbon(doc, id, &completionId, &minimum, 0, &flags, &maximum);
    if (NeedsAPointForAutomation(id))
        minimum = 1;
    CViewPort* view = doc.GetActiveView();
    // Points the client gave beforehand count here, which is how SetPoint and the like feed a
    // later method.
    const int n = doc.GetCommandPointCount(0);
    // The command did not start.
    if (n < 0 || doc.GetCommandDepth() == 0)
        return false;
    if (!view) {
        // With no view there is nothing to draw in, but enough points still let the command run.
        // The wait flag plays no part in this branch.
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
    // The view takes the focus whether the command waits or runs, so the user's next keys and
    // clicks go to it.
    view->TakeFocus();
    // Too few points make it wait in any case. With the wait flag it also waits until the count
    // passes the maximum: with a minimum and maximum of 2 and 2 points given, it waits if asked to
    // and runs if not; with 3 points it runs either way.
    const bool waits = n < minimum || (wait && n <= maximum);
    if (waits) {
        // Silent mode, a hidden cursor and the listed commands, such as Duplicate, MoveObject,
        // LoadBitmap and Paste, wait without this first rubber band. It affects the drawing on
        // screen only; the command waits all the same.
        const bool quiet = doc.GetSilentMode() || doc.IsCursorHidden()
            || IsOneOf(id, { 10167, 10169, 10209, 10341, 10342, 10382, 10388, 10855, 57637 });
        if (!quiet)
            view->DrawRubberBand(id, view->GetCurrentPoint(), -1);
        return true;
    }
    // A client that did not ask to wait gets one run, not a command that starts over for the next
    // points.
    if (!wait)
        flags = WORD(flags & ~kRepeatFlag);
    // A pick of points that the client's own points already satisfy only
    // ends: the points are its input, there is nothing to make.
    if (id == kPickPoints)
        flags = kEndOnly;
    // The started command keeps its own id; only the execution may go under another one.
    WORD runId = id;
    // One point selects what lies at it; two are the corners of a window. A minimum of 0 would
    // send an empty input to the window kind as well.
    if (id == kObjectSelectMode)
        runId = n == 1 ? kSelectAtPoint : kSelectByWindow;
    doc.ExecuteCommand(runId, flags, 0, nullptr);
    return false;
}

void ListenForCommandFailures()
{
    // Connects a command's failure to the method's reply: the listener stores -1, and
    // InteractiveWithResult reads it when the command ends. It must be installed before the first
    // such method runs, since the methods here store nothing but 0 themselves. A failure without a
    // drawing is ignored.
    SetCommandFailureListener([](CKrdDoc* document) {
        if (document)
            SetResult(*document, -1);
    });
}

// --- The member list ---------------------------------------------------------------------------

QList<QPair<QString, QString>> MethodArguments(const char* list)
{
    // Splits a member's argument list into names and types, in order: `parameters:o show:b` gives
    // (parameters, o) and (show, b). An empty list gives no pairs, and repeated spaces are
    // skipped. Every item needs its colon.
    QList<QPair<QString, QString>> out;
    for (const QString& item : QString::fromLatin1(list).split(' ', Qt::SkipEmptyParts)) {
        const int colon = item.indexOf(':');
        out.append({ item.left(colon), item.mid(colon + 1) });
    }
    return out;
}

// The single list of the drawing's members: name, arguments, results and body. It is built on the
// first call and not changed afterwards, so the span and pointers into it stay valid while the
// program runs.
std::span<const DocMethod> DocMethods()
{
    using A = CKrdApp;
    // The types are D-Bus signatures: n is a 16-bit and i a 32-bit integer, d a double, b a
    // boolean, s a string, o an object path and ad an array of doubles. A body's reply must hold
    // exactly the declared type, hence ShortReply for n. Command, GetPointFromView and AutoEntity
    // have a null body, so a caller must test it before calling.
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
        { "SetPoint", "x:d y:d", "", &SetPoint },
        { "OrthoLine", "wait:b", "", Waiting(10211) },
        { "Arrow", "parameters:o show:b wait:b", "",
            ShownWaiting(10018,
                [](A& a, CAutoParameter& p, double) {
                    // The arrow size goes on as written, without the drawing unit that the text
                    // and point sizes get.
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
        { "Circle4", "parameters:o show:b", "", Shown(10306, &ApplyTangentCircle) },
        { "Ellipse", "parameters:o show:b", "", Shown(10200, &ApplyCircle) },
        { "Arc", "parameters:o show:b", "",
            Shown(10068,
                [](A& a, CAutoParameter& p, double unit) {
                    // The kind comes from the shared step; the angle is passed on unscaled, since
                    // the drawing unit applies to lengths only.
                    ApplyArcCreateAs(a, p, unit);
                    float f = 0.0f;
                    if (p.angle.Take(&f))
                        a.SetArcAngle(f);
                }) },
        { "Arc2", "parameters:o show:b", "",
            Shown(10219,
                [](A& a, CAutoParameter& p, double unit) {
                    // Same kind as Arc, but a radius in place of the angle, so here the drawing
                    // unit does apply.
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
                    // The setter takes a byte, so only the low 8 bits of the flag go through; a
                    // plain TRUE stays 1.
                    if (p.orientation.Take(&b))
                        a.SetPolygonOrientation(BYTE(b & 0xFF));
                }) },
        { "Text", "parameters:o show:b", "",
            Shown(10110,
                [](A& a, CAutoParameter& p, double unit) {
                    // Size, style, justification and kind are each optional too, so a client can
                    // change one and keep the rest from its last call.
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
                    // The text is replaced even if the client did not write it, so an Attribute
                    // does not repeat the text of an earlier method.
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
                    // Adds the selection limit to the kind and radius that Circle4 takes through
                    // the same step.
                    ApplyTangentCircle(a, p, unit);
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
        { "DimensionDiameter", "parameters:o show:b", "", Shown(10179, &ApplyDim<&kDiameterDim>) },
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
                    // As with Attribute, the text is taken unconditionally, while scale and kind
                    // need to be written.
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
                // With no ids given out the command is not even started, so an empty drawing sees
                // no selection change.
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
                    // The two limits are separate settings; writing one leaves the other as it
                    // was.
                    ApplySelectOnly(a, p, unit);
                }) },
        { "New", "", "", Handler(57600) },
        { "TrimOneLine", "parameters:o show:b", "", Shown(10155, &ApplyTrim) },
        { "TrimTwoLines", "parameters:o show:b", "", Shown(10156, &ApplyTrim) },
        { "TrimBetweenTwoLines", "", "result:n",
            [](MethodCall& c) {
                // Needed before the start: a failure left by an earlier method would otherwise
                // come back as this one's result.
                SetResult(c.doc, 0);
                return InteractiveWithResult(c, 10424);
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
                // Array cannot use Shown because it reports a result and its two counts are set
                // together, so it repeats the steps of Drawing here.
                SetResult(c.doc, 0);
                c.doc.SetAutomationInteraction(c.Bool(1) ? 1 : 0);
                if (CAutoParameter* p = c.Parameter(0)) {
                    int first = 0;
                    int second = 0;
                    // The counts in force are read first because the setter takes both. With 3 and
                    // 4 in force and only the second written as 6, the result is 3 and 6.
                    c.app.GetArrayCopies(&first, &second);
                    short s = 0;
                    // Both takes are kept in variables so that both run. Joined directly with
                    // `||`, a written first count would leave the second untaken.
                    const bool one = p->nRepCopy1.Take(&s);
                    if (one)
                        first = s;
                    const bool two = p->nRepCopy2.Take(&s);
                    if (two)
                        second = s;
                    if (one || two)
                        c.app.SetArrayCopies(first, second);
                }
                return InteractiveWithResult(c, 10392);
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
                    // The mode is the reverse of the client's value: 0 becomes 1, and any other
                    // value becomes 0.
                    if (p.createAs.Take(&s))
                        a.SetCircularArrayMode(s == 0 ? 1 : 0);
                }) },
        { "Redo", "", "", Now(57644) },
        { "Undo", "", "", Now(57643) },
        { "CustomColor", "", "", Handler(10023) },
        { "LayerOptions", "", "", Handler(10011) },
        { "CursorStepSize", "", "", OptionsAt(kCursorPage) },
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
                    // The zoom factor is passed on as written; the static flag counts only as 0 or
                    // 1.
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
        { "ShowHide", "", "", OptionsAt(kShowHidePage) },
        { "InfoBox", "", "", [](MethodCall&) { return NoReply(); } },
        { "NewWindow", "", "",
            [](MethodCall& c) {
                // Posted, not sent, so the client is answered before the new window exists. A
                // client that needs the window has to check for it, for example with
                // GetTotalViews.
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
                // The first id not yet given out, so erased entities are counted too. A client can
                // walk the ids from 0 to one below this number and skip the erased ones.
                return MethodOutcome { { QVariant::fromValue<qint32>(c.doc.GetNextEntityID()) } };
            } },
        { "GetEntity", "id:i entity:o", "",
            [](MethodCall& c) {
                const int id = c.Long(0);
                CAutoEntity* e = c.Entity(1);
                // A negative id is stopped before the lookup. For an unknown or erased entity the
                // client's object keeps its old contents, and nothing in the reply says so.
                CEntity* entity = id >= 0 ? c.doc.GetEntity(id) : nullptr;
                if (e && entity && !entity->IsErased())
                    e->Fill(c.doc, id);
                return NoReply();
            } },
        { "GetSelect", "n:i", "result:i",
            [](MethodCall& c) {
                const int n = c.Long(0);
                // The client counts from 0 and the drawing from 1, for both the position and the
                // id. Position 0 asks for the first selected entity, and a 0 from the lookup comes
                // back as -1, the same answer as for a negative position.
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
            [](MethodCall& c) {
                // Compared with 0 so that the variant holds a real boolean, as the declared type b
                // requires, and not an integer.
                return MethodOutcome { { QVariant(c.doc.HasSelection() != 0) } };
            } },
        { "GetPointSetNum", "", "result:n",
            [](MethodCall& c) {
                return MethodOutcome { ShortReply(c.doc.GetInputPointCount()) };
            } },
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
                // Kept with the drawing, not with the call, so it is there when a later method
                // picks points.
                StateOf(c.doc).pointsPrompt = c.String(0);
                return NoReply();
            } },
        { "Open", "parameters:o show:b", "", &Open },
        { "Merge", "parameters:o show:b wait:b", "result:n", &Merge },
        { "LoadSymbol", "parameters:o show:b wait:b", "result:n", &LoadSymbol },
        { "LoadBitmap", "parameters:o show:b", "", &LoadBitmap },
        { "RunPlexscript", "parameters:o show:b", "", &RunPlexscript },
        { "SaveSelected", "parameters:o show:b", "", &SaveSelected },
        { "InitializeKrd", "text:s", "result:n",
            [](MethodCall& c) {
                // The text is passed on as UTF-8 bytes. The reply is 0 whatever the call does with
                // it.
                c.bus.Application().InitializeKrd(CString(c.String(0).toUtf8().constData()));
                return MethodOutcome { ShortReply(0) };
            } },
        { "SelectLastEntity", "", "",
            [](MethodCall& c) {
                // Takes the highest id given out. If that entity has been erased, SelectOne leaves
                // the selection as it is and no earlier entity is tried.
                if (c.doc.GetNextEntityID() != 0)
                    SelectOne(c, c.doc.GetNextEntityID() - 1, false);
                return NoReply();
            } },
        { "SelectEntity", "id:i add:n", "",
            [](MethodCall& c) {
                // Any nonzero second argument adds to the selection; 0 replaces it.
                SelectOne(c, c.Long(0), c.Short(1) != 0);
                return NoReply();
            } },
        { "GetTotalViews", "", "result:n", &GetTotalViews },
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
        { "SaveAs", "path:s", "", &SaveAs },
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
                // The mode has to be set before the command starts. With points already given, the
                // command then runs at once, as a selection at a point for one and by window for
                // two.
                c.app.SetSelect2DMode(c.Short(0));
                return InteractiveWithResult(c, kObjectSelectMode);
            } },
        { "ClearSelection", "", "result:n",
            [](MethodCall& c) {
                // Reset first, so the reply is -1 only if a failure is reported while the
                // selection is being cleared. An empty selection answers 0 without any
                // notification.
                SetResult(c.doc, 0);
                if (c.doc.HasSelection()) {
                    c.doc.OnSelectionChanged(2, nullptr);
                    c.doc.DeselectAll(1);
                }
                return MethodOutcome { ShortReply(ResultOf(c.doc)) };
            } },
        { "GetNearestSegment", "point:o start:o end:o", "result:i", &GetNearestSegment },
        { "GravitySnap", "point:o setPoint:b", "result:n", &GravitySnap },
        { "LineSnap", "point:o setPoint:b", "result:n", &LineSnap },
        { "MidpointSnap", "point:o setPoint:b", "result:n", &MidpointSnap },
        { "Intersect1Snap", "point:o setPoint:b", "result:n", &Intersect1Snap },
        { "Intersect2Snap", "first:o second:o setPoint:b", "result:n", &Intersect2Snap },
        { "AutoEntity", "id:i", "result:o", nullptr },
    };
    return methods;
}

// Names are matched exactly, including case, so CirCleTangent has to be written as the table has
// it. The first match wins, null means no such member, and the pointer may be kept because the
// table does not change.
const DocMethod* FindDocMethod(const QString& name)
{
    for (const DocMethod& m : DocMethods()) {
        if (name == QLatin1String(m.name))
            return &m;
    }
    return nullptr;
}
