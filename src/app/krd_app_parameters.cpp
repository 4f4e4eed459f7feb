// Values and points that a macro program or the typed command line gave a
// command before posting it: they go into the settings the command reads
// when it starts, and the points into its record, after which a command
// that has what it needs is finished with Enter.
#include "app/krd_app.h"

#include "commands/dispatch/command_parameters.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/number_lists.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// Bits of the start flags. ApplyCommandParameters works for a macro or a typed start.
// ApplySuppliedPoints works for a macro start, or for an automation start while
// m_automationParameter is set, so a start with the typed bit alone gets its values applied but no
// points.
constexpr int kMacroStart = 0x0800;
constexpr int kAutomationStart = 0x4000;
constexpr int kTypedStart = 0x8000;
constexpr WORD kEnter = 10073;

// A face name holds 31 bytes and its terminator.
constexpr int kFaceNameLimit = LF_FACESIZE - 1;

bool IsOneOf(WORD id, std::initializer_list<WORD> ids)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Both ends belong to the range, so 10330 to 10332 covers three commands.
bool InRange(WORD id, WORD first, WORD last)
{
    return id >= first && id <= last;
}

// A parameter's text as numbers.
struct Numbers {
    // The parse runs while count is being initialised and writes straight into values. Callers
    // look at count, One or Flag before they use a number.
    explicit Numbers(const CString& text)
        : count(ParseNumberList(text.GetString(), values))
    {
    }
    // The single number of a value parameter; texts with another count are
    // ignored.
    bool One() const { return count == 1; }
    // Exactly 0 or 1: a text such as 2 or 0.5 is turned down, not rounded or clipped.
    bool Flag() const { return One() && (values[0] == 0.0 || values[0] == 1.0); }
    // Does not look at count, so the result means something only after One or a test of count has
    // succeeded.
    double n() const { return values[0]; }
    // Drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
    int Int() const { return int(values[0]); }

    // Must stay declared before count. Members are initialised in the order of their declaration,
    // so the array is zeroed first and the parse behind count then fills it; the other way round
    // the zeroing would wipe the parsed numbers.
    std::array<double, kMaxNumberListValues> values {};
    int count = 0;
};

// A palette-relative colour from three numbers.
bool ReadColor(const Numbers& numbers, COLORREF* color)
{
    // With any other count the caller's colour is left as it was, and the callers here then drop
    // the parameter.
    if (numbers.count != 3)
        return false;
    // Takes the whole part and keeps its low eight bits, so 256 wraps to 0 instead of spilling
    // into the next channel. The numbers 255, 128 and 0 give 0x020080FF, the first number landing
    // in the lowest byte.
    const auto channel = [&](int i) { return COLORREF(int(numbers.values[size_t(i)]) & 0xFF); };
    *color = 0x02000000u | channel(0) | (channel(1) << 8) | (channel(2) << 16);
    return true;
}

// A program's view change (command 10009): the active view's zoom factor,
// target and eye vector, each only in a form the view can take.
void ApplyViewChange(CKrdDoc& doc, WORD parameter, const Numbers& values, double u)
{
    CViewPort* view = doc.GetActiveView();
    if (!view)
        return;
    // Scales the three numbers by the drawing unit. It is called only in the branches that have
    // checked for a count of three.
    const auto point = [&] {
        return CPoint3D(values.values[0] * u, values.values[1] * u, values.values[2] * u);
    };
    // Both limits are exclusive, so 0.00001 itself is refused. A number that is not a number fails
    // the comparisons too, and the view keeps its zoom.
    if (parameter == 41035 && values.One() && values.n() > 0.00001 && values.n() < 1e10) {
        const double zoom = values.n();
        view->SetViewCamera(&zoom, nullptr, nullptr);
    } else if (parameter == 41050 && values.count == 3) {
        const CPoint3D target = point();
        // Checked after the scaling, because finite numbers can still overflow when multiplied by
        // the unit.
        if (std::isfinite(target.x) && std::isfinite(target.y) && std::isfinite(target.z))
            view->SetViewCamera(nullptr, &target, nullptr);
    } else if (parameter == 41051 && values.count == 3) {
        const CPoint3D eye = point();
        const double length = std::sqrt(eye.x * eye.x + eye.y * eye.y + eye.z * eye.z);
        // The vector has been multiplied by u, so comparing with u asks for a length of at least 1
        // as the program wrote it: 0, 0, 1 passes and 0, 0, 0.5 does not. This also keeps out the
        // zero vector, which has no direction.
        if (length >= u && length < 1e10)
            view->SetViewCamera(nullptr, nullptr, &eye);
    }
}

// Decides which commands take a file name from parameter 41037. Command 10470 is let through
// beside this list where the name is read.
bool IsFileCommand(WORD id)
{
    return IsOneOf(id,
               { 10020, 10037, 10043, 10066, 10083, 10115, 10116, 10123, 10124, 10126, 10132, 10208,
                   10209, 10228, 10335, 10336, 10340, 10354, 10355, 10357, 10359, 10439, 10485,
                   10905, 10912 })
        || InRange(id, 10330, 10332);
}

// Serves both the text branches of ApplyCommandParameter and the rule table, so an id added here
// gains the text, the face name and the number settings together.
bool IsTextCommand(WORD id)
{
    return IsOneOf(id, { 10110, 10113, 10114, 10314, 10456, 10457, 10838, 10839 })
        || InRange(id, 10464, 10470);
}

// An id added here is also passed to DimensionFamily by four of the rules, whose result indexes
// dimText, so that function has to know the id as well.
bool IsDimensionCommand(WORD id)
{
    return IsOneOf(id, { 10069, 10120, 10121, 10161, 10162, 10172, 10316, 10590 })
        || InRange(id, 10178, 10181);
}

// Commands whose supplied points do not draw a first rubber band.
bool DrawsNoSuppliedBand(WORD id)
{
    return IsOneOf(id,
               { 10014, 10015, 10086, 10110, 10113, 10114, 10167, 10169, 10209, 10341, 10342, 10357,
                   10382, 10388, 10456, 10457, 10472, 10627, 10628, 57637 })
        || InRange(id, 10464, 10469);
}

// Commands that, given points, need at least one even where a click alone
// would not.
bool NeedsOnePoint(WORD id)
{
    return IsOneOf(id, { 10010, 10043, 10110, 10114, 10132, 10314, 10357, 10838, 57637 });
}

// A value parameter's single number in the forms the settings take.
struct Value {
    CKrdDoc& doc;
    // Kept for rules that serve a whole family and must still tell its commands apart.
    WORD command;
    double n;
    double inUnits; // times the drawing unit
    int k; // the whole part
    int on; // 1 for any number but 0
};

// The commands a rule serves: up to eight ids, or a family of commands.
struct Commands {
    // Unused places stay 0, which Serve relies on. More than eight ids would run past the array;
    // in the constexpr table that stops the build.
    constexpr Commands(std::initializer_list<WORD> list)
    {
        std::copy(list.begin(), list.end(), ids.begin());
    }
    // Not explicit, so that a table row can name a test function where another row lists ids.
    constexpr Commands(bool (*test)(WORD))
        : family(test)
    {
    }
    bool Serve(WORD id) const
    {
        // A family test takes the place of the id list. Without the check for 0, an id of 0 would
        // match the unused places of a short list.
        return family ? family(id) : id != 0 && std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    std::array<WORD, 8> ids {};
    // Null when the rule lists its ids.
    bool (*family)(WORD) = nullptr;
};

// Whether a rule takes any number or only 0 and 1.
enum class Takes { kAny, kZeroOrOne };

// One parameter of some commands and the setting its number goes into.
// No two rules serve the same command and parameter.
struct ValueRule {
    Commands commands;
    WORD parameter;
    Takes takes;
    // A plain function pointer, so the lambdas in the table cannot capture anything; all they need
    // comes through the application and the Value.
    void (*apply)(CKrdApp& app, const Value& v);
};

bool IsTextOrBearing(WORD id)
{
    return IsTextCommand(id) || id == 10086;
}

using App = CKrdApp&;
using V = const Value&;
constexpr Takes kAny = Takes::kAny;
constexpr Takes kZeroOrOne = Takes::kZeroOrOne;

// The last stop of ApplyCommandParameter: a pair of command and parameter handled in one of its
// earlier branches never gets here. As no pair occurs twice, the order of the rows does not
// matter. Each rule picks the form it needs: n as given, inUnits for lengths in drawing units, k
// for whole numbers, on for switches.
constexpr ValueRule kValueRules[] = {
    // File commands.
    { { 10354 }, 41021, kAny, [](App a, V v) { a.xyImportPointSize = v.inUnits; } },
    { { 10354 }, 41010, kAny, [](App a, V v) { a.xyImportCreateAs = v.k; } },
    { { 10043, 10132 }, 41010, kAny, [](App a, V v) { a.SetSelectLoaded(v.k); } },
    { { 10043, 10132 }, 41027, kAny, [](App a, V v) { a.SetScaleMode(v.k); } },
    { { 10330 }, 41049, kAny,
        [](App, V v) {
            // Only the 256 layers exist: any other number names none.
            if (v.n >= 0.0 && v.n < 256.0)
                v.doc.SetLayerFlags(v.k, BYTE(v.doc.GetLayerFlags(v.k) | 0x10));
        } },

    // Text commands, Bearing sharing the first four.
    { IsTextOrBearing, 41019, kAny, [](App a, V v) { a.SetDefaultFontStyle(v.k); } },
    { IsTextOrBearing, 41020, kAny, [](App a, V v) { a.SetTextJustification(v.k); } },
    { IsTextOrBearing, 41021, kAny, [](App a, V v) { a.SetTextSize(v.inUnits); } },
    { IsTextOrBearing, 41010, kZeroOrOne, [](App a, V v) { a.SetTextCreateAs(v.k); } },
    { IsTextCommand, 41008, kAny,
        [](App a, V v) {
            // Command 10114 belongs to the text family but takes no angle from this parameter, so
            // the number is dropped and the current text angle stays.
            if (v.command != 10114)
                a.SetTextAngle(v.n);
        } },
    { IsTextCommand, 41055, kAny, [](App a, V v) { a.textLineSpacing = double(v.k); } },
    { { 10086 }, 41078, kAny, [](App a, V v) { a.SetBearingDistanceFormat(v.k); } },
    { { 10086 }, 41079, kAny, [](App a, V v) { a.SetBearingAngleFormat(v.k); } },
    { { 10086 }, 41081, kAny, [](App a, V v) { a.SetBearingAnglePrecision(v.k); } },
    { { 10086 }, 41080, kAny, [](App a, V v) { a.SetBearingDistancePrecision(v.k); } },

    // Dimension commands.
    { IsDimensionCommand, 41064, kAny, [](App a, V v) { a.SetDimPreIndex(v.k); } },
    { IsDimensionCommand, 41065, kAny, [](App a, V v) { a.SetDimSufIndex(v.k); } },
    { IsDimensionCommand, 41010, kZeroOrOne, [](App a, V v) { a.SetStaticDimension(v.k); } },
    { IsDimensionCommand, 41061, kAny, [](App a, V v) { a.SetDimLinePosition(v.k); } },
    { IsDimensionCommand, 41012, kAny, [](App a, V v) { a.SetDimLineOffset(v.n); } },
    { IsDimensionCommand, 41025, kAny, [](App a, V v) { a.SetDimArrowType(v.k); } },
    { IsDimensionCommand, 41060, kAny, [](App a, V v) { a.SetDimArrowSize(v.n); } },
    { IsDimensionCommand, 41023, kAny, [](App a, V v) { a.SetDimExtGap(v.n); } },
    { IsDimensionCommand, 41013, kAny, [](App a, V v) { a.SetDimExtLength(v.n); } },
    { IsDimensionCommand, 41024, kAny, [](App a, V v) { a.SetDimExtOvershoot(v.n); } },
    { IsDimensionCommand, 41021, kAny, [](App a, V v) { a.SetDimTextSize(v.n); } },
    { IsDimensionCommand, 41071, kAny,
        [](App a, V v) { a.dimText[DimensionFamily(v.command, 41071)].format = v.k; } },
    { IsDimensionCommand, 41059, kAny,
        [](App a, V v) { a.dimText[DimensionFamily(v.command, 41059)].precision = v.k; } },
    { IsDimensionCommand, 41058, kAny,
        [](App a, V v) { a.dimText[DimensionFamily(v.command, 41058)].location = v.k; } },
    { IsDimensionCommand, 41004, kAny,
        [](App a, V v) { a.dimText[DimensionFamily(v.command, 41004)].orientation = v.k; } },

    // Drawing and editing commands.
    { { 10014 }, 41021, kAny, [](App a, V v) { a.SetBalloonSize(v.inUnits); } },
    { { 10016, 10047, 10196, 10312, 10313, 10428 }, 41030, kZeroOrOne,
        [](App a, V v) { a.SetSelectOnly(v.k); } },
    { { 10018 }, 41021, kAny, [](App a, V v) { a.SetArrowSize(v.n); } },
    { { 10018 }, 41010, kAny, [](App a, V v) { a.SetArrowType(v.k); } },
    { { 10021 }, 41010, kAny, [](App a, V v) { a.SetPointMarkType(v.k); } },
    { { 10021 }, 41021, kAny, [](App a, V v) { a.SetPointMarkSize(v.inUnits); } },
    { { 10026 }, 41010, kAny, [](App a, V v) { a.SetArcCreateAs(v.k); } },
    { { 10029 }, 41010, kAny, [](App a, V v) { a.SetRegularBox(v.on); } },
    { { 10030, 10074, 10075, 10201, 10202, 10306 }, 41010, kAny,
        [](App a, V v) { a.SetCircleCreateAs(v.on); } },
    { { 10201, 10306 }, 41009, kAny, [](App a, V v) { a.SetTangentCircleRadius(v.inUnits); } },
    { { 10052 }, 41056, kAny, [](App a, V v) { a.SetSegmentCount(v.k); } },
    { { 10068, 10076, 10219, 10220, 10221, 10303, 10304, 10311 }, 41010, kAny,
        [](App a, V v) { a.GetCommandSettings().SetArcCreateAsFlag(v.on); } },
    { { 10068 }, 41008, kAny, [](App a, V v) { a.SetArcAngle(v.n); } },
    { { 10219, 10311 }, 41009, kAny, [](App a, V v) { a.SetArcRadius(v.inUnits); } },
    { { 10311 }, 41013, kAny, [](App a, V v) { a.SetArcLength(v.inUnits); } },
    { { 10077, 10078 }, 41016, kAny, [](App a, V v) { a.SetPolygonSides(v.k); } },
    { { 10078 }, 41004, kAny, [](App a, V v) { a.SetPolygonOrientation(BYTE(v.k)); } },
    { { 10122 }, 41010, kAny,
        [](App a, V v) {
            // Only the types 1 to 99 have a place in the mask.
            if (v.n >= 1.0 && v.n < 100.0)
                a.GetCommandSettings().SetTypeMaskByte(v.k, 1);
        } },
    { { 10134 }, 41026, kAny, [](App a, V v) { a.SetCircularArrayCopies(v.k); } },
    { { 10134 }, 41008, kAny, [](App a, V v) { a.SetCircularArrayAngle(float(v.n)); } },
    { { 10134 }, 41077, kAny, [](App a, V v) { a.SetCircularArrayMode(v.n == 0.0 ? 1 : 0); } },
    { { 10155, 10156 }, 41010, kZeroOrOne, [](App a, V v) { a.SetTrimShortEnd(v.k); } },
    { { 10167, 10168, 10169, 10170, 57637 }, 41010, kAny,
        [](App a, V v) { a.SetScaleMode(v.on); } },
    { { 10171 }, 41008, kAny, [](App a, V v) { a.SetRotateAngle(v.n); } },
    { { 10171 }, 41021, kAny, [](App a, V v) { a.rotateStep = v.n; } },
    { { 10193 }, 41035, kAny, [](App a, V v) { a.SetScaleOrthoFactor(float(v.n)); } },
    { { 10194 }, 41028, kAny, [](App a, V v) { a.SetMirrorType(v.k); } },
    { { 10194 }, 41010, kAny, [](App a, V v) { a.SetMirrorCopy(v.on); } },
    { { 10195 }, 41029, kZeroOrOne, [](App a, V v) { a.SetEndpointOnly(v.k); } },
    { { 10195 }, 41030, kZeroOrOne, [](App a, V v) { a.SetSelectOnly(v.k); } },
    { { 10200 }, 41010, kAny, [](App a, V v) { a.SetEllipseCreateAs(v.on); } },
    { { 10204 }, 41013, kAny, [](App a, V v) { a.SetPerpendicularLength(v.inUnits); } },
    { { 10215 }, 41072, kAny, [](App a, V v) { a.rulerDivision = v.k; } },
    { { 10229, 10329 }, 41021, kAny, [](App a, V v) { a.SetZoomFactor(v.n); } },
    { { 10229, 10329 }, 41010, kZeroOrOne, [](App a, V v) { a.SetZoomStatic(v.k); } },
    { { 10299 }, 41010, kAny, [](App a, V v) { a.slantMode = v.k; } },
    { { 10299 }, 41008, kAny, [](App a, V v) { a.slantAngle = v.n; } },
    { { 10305 }, 41010, kAny, [](App a, V v) { a.SetEllipticalArcCreateAs(v.on); } },
    { { 10323 }, 41055, kAny, [](App a, V v) { a.SetParallelDistance(v.inUnits); } },
    { { 10324 }, 41011, kAny, [](App a, V v) { a.SetChamferDepth(v.inUnits); } },
    { { 10325 }, 41009, kAny, [](App a, V v) { a.SetFilletRadius(v.inUnits); } },
    { { 10393 }, 41056, kAny, [](App a, V v) { a.SetTickmarkCount(v.k); } },
    { { 10393 }, 41055, kAny, [](App a, V v) { a.SetTickmarkDistance(v.inUnits); } },
    { { 10393 }, 41072, kAny, [](App a, V v) { a.SetTickmarkDivisions(v.k); } },
    { { 10393 }, 41073, kAny, [](App a, V v) { a.SetLargeTickmarkSize(v.inUnits); } },
    { { 10393 }, 41074, kAny, [](App a, V v) { a.SetSmallTickmarkSize(v.inUnits); } },
    { { 10393 }, 41010, kAny, [](App a, V v) { a.tickmarkType = v.on; } },
    { { 10417, 10418 }, 41010, kAny, [](App a, V v) { a.SetSelect2DMode(v.k); } },
    { { 10471, 10482, 10483, 10484 }, 41085, kAny, [](App a, V v) { a.effectOption = v.k; } },
    { { 10471, 10482, 10483, 10484 }, 41008, kAny, [](App a, V v) { a.effectAngle = v.n; } },
    { { 10481 }, 41027, kAny,
        [](App a, V v) {
            // A scale outside this range would make the pattern vanish or
            // flood: the old one stays.
            if (v.n > 0.001 && v.n < 1e8)
                a.patternScale = v.n;
        } },
    { { 10481 }, 41008, kAny, [](App a, V v) { a.SetPatternAngle(v.n); } },
    { { 10481 }, 41010, kAny, [](App a, V v) { a.SetPatternNumber(v.k); } },
};

} // namespace

void CKrdApp::SetFaceNameParameter(const CString& name)
{
    const CString face = CutUtf8(name, kFaceNameLimit);
    // Clearing the whole field first supplies the terminator, since the copy below brings only the
    // bytes of the name. It also leaves nothing of a longer old name behind; an empty name leaves
    // the field empty.
    std::memset(defaultFont.lfFaceName, 0, sizeof defaultFont.lfFaceName);
    std::memcpy(defaultFont.lfFaceName, face.GetString(), size_t(face.GetLength()));
}

void CKrdApp::SetParameterFileName(CKrdDoc& doc, const CString& name)
{
    // The application keeps the name as it was given, while the document gets a separate copy to
    // work on.
    m_parameterFileName = name;
    std::string path = name.GetString();
    doc.SetCommandFilePathExpanded(path);
}

// Only collects the text. Nothing is interpreted until ApplyCommandParameters runs for the
// command, and the answer is 1 whatever the text holds.
int CKrdApp::AddCommandParameter(WORD id, const char* text)
{
    m_parameters.AddParameter(id, text);
    return 1;
}

void CKrdApp::AddPointParameter(WORD id, const char* text)
{
    const CKrdDoc* doc = GetActiveDocument();
    // Without an active document there is no drawing unit, and the factor 1 leaves the numbers as
    // they are.
    const double unit = doc ? doc->GetDrawingUnit() : 1.0;
    const std::span<const CPoint3D> points = m_parameters.GetPoints();
    // The point supplied before this one, or null for the first, handed over with beginningPoint
    // as a reference for the new point. It points into the stored list, so it must not be used
    // once AddPoint has changed that list.
    const CPoint3D* last = points.empty() ? nullptr : &points.back();
    int numbers = 0;
    const std::optional<CPoint3D> point
        = BuildParameterPoint(id, text, unit, beginningPoint, last, &numbers);
    // A text that yields no point adds nothing, so the list holds only usable points and their
    // number can be compared with what the command needs.
    if (!point)
        return;
    // The two-pick intersection names both picks.
    if (id == kTwoPickIntersectionPoint && numbers < 4)
        return;
    // The snapped forms are taken where they were given: the view answers
    // no snap at a point it did not click.
    m_parameters.AddPoint(*point);
}

void CKrdApp::FreeCommandParameters()
{
    m_parameters.FreeParameters();
}

// Points are freed apart from the values because they are used later: ApplyCommandParameters drops
// the values when it is done, while the points wait for ApplySuppliedPoints.
void CKrdApp::FreePointParameters()
{
    m_parameters.FreePoints();
}

// Has to run before ApplySuppliedPoints for the same command, because it settles m_incomplete,
// which that method reads to decide about Enter.
void CKrdApp::ApplyCommandParameters(CKrdDoc& doc, WORD id, int flags)
{
    if (!m_parameters.HasParameters() || !(flags & (kMacroStart | kTypedStart))) {
        // Started without supplied values, this command goes back to 0 for both settings, so those
        // of an earlier run do not carry over. Other commands keep their current settings.
        if (id == 10354) {
            xyImportPointSize = 0.0;
            xyImportCreateAs = 0;
        }
        return;
    }
    // Cleared before the loop, since one of the parameters may set it again.
    m_incomplete = 0;
    const double unit = doc.GetDrawingUnit();
    // Parameters are applied one after another, so when two set the same thing the later valid one
    // stays.
    for (const CommandParameter& parameter : m_parameters.GetParameters())
        ApplyCommandParameter(doc, id, parameter.id, parameter.text, unit);
    // Values serve one command only; left in the list they would also be applied to the next one.
    m_parameters.FreeParameters();
}

// Works from the general to the particular: parameters that mean the same for nearly every
// command, then texts, then the view command, then parameters with several numbers, and last the
// rule table for single numbers. A parameter that fits nowhere, or has the wrong count of numbers,
// is ignored without a message.
void CKrdApp::ApplyCommandParameter(
    CKrdDoc& doc, WORD id, WORD parameter, const CString& text, double u)
{
    // Parsed at once even for texts and names; the branches that take the text itself do not look
    // at the result.
    const Numbers values(text);
    const double n = values.n();
    switch (parameter) {
    case 41001: {
        // For this command the parameter is a text, so it has to be caught before the text is read
        // as a colour.
        if (id == 10023) {
            doc.SetCommandFilePath(text.GetString());
            return;
        }
        COLORREF color = 0;
        if (!ReadColor(values, &color))
            return;
        // The grid has a colour of its own; going on to the other branch would change the current
        // drawing colour instead.
        if (id == 10333) {
            SetGridColor(color);
        } else {
            SetCurrentColor(color);
            doc.NotifyColorChanged();
        }
        return;
    }
    case 41002:
        if (values.One()) {
            doc.SetCurrentLayer(values.Int());
            CFrameContext& frame = GetFrameContext();
            // The combo gets the low eight bits, which keeps the item within 0 to 255.
            if (frame.HasLayerCombo())
                frame.SelectLayerComboItem(values.Int() & 0xFF);
        }
        return;
    case 41036:
        if (values.count == 3) {
            // The cast to signed char lets a type written as an unsigned byte come out negative:
            // 255 becomes -1.
            SetLineType(static_cast<signed char>(int(values.values[0])));
            SetLineScale(float(values.values[1]));
            SetLineThickness(float(values.values[2]));
        }
        return;
    case kIncompleteParameter:
        // Carries no value of its own. It holds back the Enter that ApplySuppliedPoints would post
        // at the minimum of points.
        m_incomplete = 1;
        return;
    default:
        break;
    }

    // Texts first: they need no number.
    if ((id == 10014 || id == 10015) && parameter == 41018) {
        SetTextContent(text);
        doc.SetCommandFilePath(text.GetString());
        return;
    }
    // Command 10470 is a text command, yet it takes a file name too.
    if (parameter == 41037 && (IsFileCommand(id) || id == 10470)) {
        SetParameterFileName(doc, text);
        return;
    }
    if (id == 10137 && parameter == 41013) {
        doc.SetCommandFilePath(text.GetString());
        return;
    }
    if ((IsTextCommand(id) || id == 10086) && parameter == 41022) {
        SetFaceNameParameter(text);
        return;
    }
    if (IsTextCommand(id) && (parameter == 41018 || parameter == 41075)) {
        // Text Block and Auto Sign build their text line by line on the
        // text block's own current text, which is not kept yet.
        if (id == 10314 || id == 10470)
            return;
        SetTextContent(text);
        doc.SetCommandFilePath(text.GetString());
        return;
    }

    if (id == 10009) {
        // Every parameter of this command ends here, including those ApplyViewChange does not
        // know.
        ApplyViewChange(doc, parameter, values, u);
        return;
    }
    // Value parameters with more than one number.
    if (id == 10192 && parameter == 41027) {
        // Pairs have to be handled before the check for a single number further down, which would
        // throw them away.
        if (values.count == 2) {
            SetScaleX(float(values.values[0]));
            SetScaleY(float(values.values[1]));
        }
        return;
    }
    if (id == 10392 && parameter == 41026) {
        if (values.count == 2)
            SetArrayCopies(int(values.values[0]), int(values.values[1]));
        return;
    }
    if ((parameter == 41083 || parameter == 41084) && (id == 10480 || id == 10484)) {
        COLORREF color = 0;
        if (!ReadColor(values, &color))
            return;
        // Each of the two commands has its own pair of colours: 41083 fills the first and 41084
        // the second, so either can be given without touching the other.
        COLORREF* colors = id == 10480 ? twoColorFill : effectColors;
        colors[parameter == 41083 ? 0 : 1] = color;
        return;
    }

    // From here on the parameter must be exactly one number; an empty text or a list ends here and
    // changes nothing.
    if (!values.One())
        return;
    // With the text 2.5 and a drawing unit of 10 this gives n 2.5, inUnits 25, k 2 and on 1. The
    // text 0.5 gives k 0 but on 1, so a switch rule using k and one using on differ for fractions.
    const Value value { doc, id, n, n * u, values.Int(), n != 0.0 ? 1 : 0 };
    for (const ValueRule& rule : kValueRules) {
        if (rule.parameter != parameter || !rule.commands.Serve(id))
            continue;
        // A number the rule does not accept leaves the setting alone, and the search still ends,
        // as no other rule can serve this pair.
        if (rule.takes == kAny || values.Flag())
            rule.apply(*this, value);
        return;
    }
}

void CKrdApp::ApplySuppliedPoints(CKrdDoc& doc, WORD id, int flags)
{
    // The macro bit decides first: when both bits are set, the points come from the parameter list
    // and m_automationParameter is left untouched.
    const bool macro = (flags & kMacroStart) != 0;
    if (!macro && !((flags & kAutomationStart) && m_automationParameter))
        return;
    int count = 0;
    CPoint3D last;
    if (macro) {
        if (m_parameters.HasPoints()) {
            for (const CPoint3D& point : m_parameters.GetPoints())
                doc.AddCommandPoint(point);
            // The count and the last point are copied out here because FreePoints, called next,
            // gives up the list they come from.
            count = int(m_parameters.GetPoints().size());
            last = m_parameters.GetPoints().back();
            m_parameters.FreePoints();
        }
    } else {
        // Cleared on use, so a later automation start does nothing here until it is set again. The
        // points of this kind of start are already in the document's record and are only counted.
        m_automationParameter = nullptr;
        count = doc.GetInputPointCount();
        if (count > 0)
            doc.GetCommandPoint(&last, count - 1);
    }

    WORD completion = id;
    int minimum = 0;
    WORD completionFlags = 0;
    int most = 0;
    // Fills in how many points the command needs at least and takes at most; both start at 0 in
    // case they are not set.
    ReadCommandRibbon(doc, id, &completion, &minimum, 0, &completionFlags, &most);

    CViewPort* view = doc.GetActiveView();
    if (view) {
        view->TakeFocus();
        // The first band is skipped in silent mode, with a hidden cursor, and for commands whose
        // points call for none.
        if (!doc.GetSilentMode() && !doc.IsCursorHidden() && !DrawsNoSuppliedBand(id))
            view->DrawRubberBand(id, view->GetCurrentPoint(), -1);
    }
    // Raises only a minimum of 0; a larger one from the ribbon stands.
    if (minimum == 0 && NeedsOnePoint(id))
        minimum = 1;
    // With a minimum of 2 and a maximum of 4, two points are enough for Enter. If the parameters
    // were marked incomplete, two or three points leave the command waiting and four finish it. A
    // maximum of 0 is met even without points.
    if ((count >= minimum && !m_incomplete) || count >= most) {
        if (view)
            view->TakeFocus();
        // Goes through the frame, so the command is finished even when there is no active view.
        GetFrameContext().PostCommand(kEnter, 0);
    } else if (count > 0 && view) {
        // The command still needs input, so the cursor goes to the last supplied point and the
        // user carries on from there. Without any points last holds nothing useful, hence the
        // check of count.
        view->MoveCursorToPoint(last);
    }
}
