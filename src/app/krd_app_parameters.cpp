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
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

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

bool InRange(WORD id, WORD first, WORD last)
{
    return id >= first && id <= last;
}

// A parameter's text as numbers.
struct Numbers {
    explicit Numbers(const CString& text)
        : count(ParseNumberList(text.GetString(), values))
    {
    }
    // The single number of a value parameter; texts with another count are
    // ignored.
    bool One() const { return count == 1; }
    bool Flag() const { return One() && (values[0] == 0.0 || values[0] == 1.0); }
    double n() const { return values[0]; }
    int Int() const { return int(values[0]); }

    std::array<double, kMaxNumberListValues> values {};
    int count = 0;
};

// A palette-relative colour from three numbers.
bool ReadColor(const Numbers& numbers, COLORREF* color)
{
    if (numbers.count != 3)
        return false;
    const auto channel = [&](int i) { return COLORREF(int(numbers.values[size_t(i)]) & 0xFF); };
    *color = 0x02000000u | channel(0) | (channel(1) << 8) | (channel(2) << 16);
    return true;
}

bool IsFileCommand(WORD id)
{
    return IsOneOf(id,
               { 10020, 10037, 10043, 10066, 10083, 10115, 10116, 10123, 10124, 10126, 10132, 10208,
                   10209, 10228, 10335, 10336, 10340, 10354, 10355, 10357, 10359, 10439, 10485,
                   10905, 10912 })
        || InRange(id, 10330, 10332);
}

bool IsTextCommand(WORD id)
{
    return IsOneOf(id, { 10110, 10113, 10114, 10314, 10456, 10457, 10838, 10839 })
        || InRange(id, 10464, 10470);
}

bool IsDimensionCommand(WORD id)
{
    return IsOneOf(id, { 10069, 10120, 10121, 10161, 10162, 10172, 10316, 10590 })
        || InRange(id, 10178, 10181);
}

// Which dimension family's text settings a text parameter of a dimension
// command writes.
DimKind DimensionFamily(WORD command, WORD parameter)
{
    enum Column {
        kAngle,
        kProgressive,
        kRadiusProgressive,
        kArc,
        kChamfer,
        kDiaRadius,
        kCoordinate,
        kOther
    };
    Column column = kOther;
    switch (command) {
    case 10121:
        column = kAngle;
        break;
    case 10161:
        column = kProgressive;
        break;
    case 10162:
        column = kRadiusProgressive;
        break;
    case 10172:
        column = kArc;
        break;
    case 10178:
        column = kChamfer;
        break;
    case 10179:
    case 10180:
        column = kDiaRadius;
        break;
    case 10181:
        column = kCoordinate;
        break;
    default:
        break;
    }
    using Row = std::array<DimKind, 8>;
    static constexpr Row kFormat { kDimAngular, kDimProgressive, kDimRadiusProgressive,
        kDimArcLength, kDimChamfer, kDimLinear, kDimCoordinate, kDimLinear };
    static constexpr Row kPrecision { kDimLinear, kDimProgressive, kDimRadiusProgressive,
        kDimArcLength, kDimChamfer, kDimChamfer, kDimCoordinate, kDimLinear };
    static constexpr Row kLocation { kDimAngular, kDimProgressive, kDimLinear, kDimArcLength,
        kDimChamfer, kDimChamfer, kDimLinear, kDimLinear };
    static constexpr Row kOrientation { kDimLinear, kDimLinear, kDimLinear, kDimLinear, kDimChamfer,
        kDimChamfer, kDimCoordinate, kDimLinear };
    switch (parameter) {
    case 41071:
        return kFormat[column];
    case 41059:
        return kPrecision[column];
    case 41058:
        return kLocation[column];
    default:
        return kOrientation[column];
    }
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

} // namespace

void CKrdApp::SetFaceNameParameter(const CString& name)
{
    const CString face = CutUtf8(name, kFaceNameLimit);
    std::memset(defaultFont.lfFaceName, 0, sizeof defaultFont.lfFaceName);
    std::memcpy(defaultFont.lfFaceName, face.GetString(), size_t(face.GetLength()));
}

void CKrdApp::SetParameterFileName(CKrdDoc& doc, const CString& name)
{
    m_parameterFileName = name;
    std::string path = name.GetString();
    doc.SetCommandFilePathExpanded(path);
}

int CKrdApp::AddCommandParameter(WORD id, const char* text)
{
    m_parameters.AddParameter(id, text);
    return 1;
}

void CKrdApp::AddPointParameter(WORD id, const char* text)
{
    const CKrdDoc* doc = GetActiveDocument();
    const double unit = doc ? doc->GetDrawingUnit() : 1.0;
    const std::span<const CPoint3D> points = m_parameters.GetPoints();
    const CPoint3D* last = points.empty() ? nullptr : &points.back();
    int numbers = 0;
    const std::optional<CPoint3D> point
        = BuildParameterPoint(id, text, unit, beginningPoint, last, &numbers);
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

void CKrdApp::FreePointParameters()
{
    m_parameters.FreePoints();
}

void CKrdApp::ApplyCommandParameters(CKrdDoc& doc, WORD id, int flags)
{
    if (!m_parameters.HasParameters() || !(flags & (kMacroStart | kTypedStart))) {
        if (id == 10354) {
            xyImportPointSize = 0.0;
            xyImportCreateAs = 0;
        }
        return;
    }
    m_incomplete = 0;
    const double unit = doc.GetDrawingUnit();
    for (const CommandParameter& parameter : m_parameters.GetParameters())
        ApplyCommandParameter(doc, id, parameter.id, parameter.text, unit);
    m_parameters.FreeParameters();
}

void CKrdApp::ApplyCommandParameter(
    CKrdDoc& doc, WORD id, WORD parameter, const CString& text, double u)
{
    const Numbers values(text);
    const double n = values.n();
    switch (parameter) {
    case 41001: {
        if (id == 10023) {
            doc.SetCommandFilePath(text.GetString());
            return;
        }
        COLORREF color = 0;
        if (!ReadColor(values, &color))
            return;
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
            if (frame.HasLayerCombo())
                frame.SelectLayerComboItem(values.Int() & 0xFF);
        }
        return;
    case 41036:
        if (values.count == 3) {
            SetLineType(static_cast<signed char>(int(values.values[0])));
            SetLineScale(float(values.values[1]));
            SetLineThickness(float(values.values[2]));
        }
        return;
    case kIncompleteParameter:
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

    // Value parameters with more than one number.
    if (id == 10192 && parameter == 41027) {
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
        COLORREF* colors = id == 10480 ? twoColorFill : effectColors;
        colors[parameter == 41083 ? 0 : 1] = color;
        return;
    }

    if (!values.One())
        return;
    const int k = values.Int();
    const int on = n != 0.0 ? 1 : 0;

    if (IsFileCommand(id)) {
        if (id == 10354 && parameter == 41021)
            xyImportPointSize = n * u;
        else if (id == 10354 && parameter == 41010)
            xyImportCreateAs = k;
        else if ((id == 10043 || id == 10132) && parameter == 41010)
            SetSelectLoaded(k);
        else if ((id == 10043 || id == 10132) && parameter == 41027)
            SetScaleMode(k);
        else if (id == 10330 && parameter == 41049 && n >= 0.0 && n < 256.0)
            // Only the 256 layers exist: any other number names none.
            doc.SetLayerFlags(k, BYTE(doc.GetLayerFlags(k) | 0x10));
        return;
    }
    if (IsTextCommand(id)) {
        switch (parameter) {
        case 41019:
            SetDefaultFontStyle(k);
            break;
        case 41020:
            SetTextJustification(k);
            break;
        case 41021:
            SetTextSize(n * u);
            break;
        case 41008:
            if (id != 10114)
                SetTextAngle(n);
            break;
        case 41010:
            if (values.Flag())
                SetTextCreateAs(k);
            break;
        case 41055:
            textLineSpacing = double(k);
            break;
        default:
            break;
        }
        return;
    }
    if (IsDimensionCommand(id)) {
        switch (parameter) {
        case 41064:
            SetDimPreIndex(k);
            break;
        case 41065:
            SetDimSufIndex(k);
            break;
        case 41010:
            if (values.Flag())
                SetStaticDimension(k);
            break;
        case 41061:
            SetDimLinePosition(k);
            break;
        case 41012:
            SetDimLineOffset(n);
            break;
        case 41025:
            SetDimArrowType(k);
            break;
        case 41060:
            SetDimArrowSize(n);
            break;
        case 41023:
            SetDimExtGap(n);
            break;
        case 41013:
            SetDimExtLength(n);
            break;
        case 41024:
            SetDimExtOvershoot(n);
            break;
        case 41021:
            SetDimTextSize(n);
            break;
        case 41071:
            dimText[DimensionFamily(id, parameter)].format = k;
            break;
        case 41059:
            dimText[DimensionFamily(id, parameter)].precision = k;
            break;
        case 41058:
            dimText[DimensionFamily(id, parameter)].location = k;
            break;
        case 41004:
            dimText[DimensionFamily(id, parameter)].orientation = k;
            break;
        default:
            break;
        }
        return;
    }

    switch (id) {
    case 10014:
        if (parameter == 41021)
            SetBalloonSize(n * u);
        break;
    case 10016:
    case 10047:
    case 10196:
    case 10312:
    case 10313:
    case 10428:
        if (parameter == 41030 && values.Flag())
            SetSelectOnly(k);
        break;
    case 10018:
        if (parameter == 41021)
            SetArrowSize(n);
        else if (parameter == 41010)
            SetArrowType(k);
        break;
    case 10021:
        if (parameter == 41010)
            SetPointMarkType(k);
        else if (parameter == 41021)
            SetPointMarkSize(n * u);
        break;
    case 10026:
        if (parameter == 41010)
            SetArcCreateAs(k);
        break;
    case 10029:
        if (parameter == 41010)
            SetRegularBox(on);
        break;
    case 10030:
    case 10074:
    case 10075:
    case 10201:
    case 10202:
    case 10306:
        if (parameter == 41010)
            SetCircleCreateAs(on);
        else if (parameter == 41009 && (id == 10201 || id == 10306))
            SetTangentCircleRadius(n * u);
        break;
    case 10052:
        if (parameter == 41056)
            SetSegmentCount(k);
        break;
    case 10068:
    case 10076:
    case 10219:
    case 10220:
    case 10221:
    case 10303:
    case 10304:
    case 10311:
        if (parameter == 41010)
            m_commandSettings.SetArcCreateAsFlag(on);
        else if (parameter == 41008 && id == 10068)
            SetArcAngle(n);
        else if (parameter == 41009 && (id == 10219 || id == 10311))
            SetArcRadius(n * u);
        else if (parameter == 41013 && id == 10311)
            SetArcLength(n * u);
        break;
    case 10077:
    case 10078:
        if (parameter == 41016)
            SetPolygonSides(k);
        else if (parameter == 41004 && id == 10078)
            SetPolygonOrientation(BYTE(k));
        break;
    case 10086:
        switch (parameter) {
        case 41019:
            SetDefaultFontStyle(k);
            break;
        case 41020:
            SetTextJustification(k);
            break;
        case 41021:
            SetTextSize(n * u);
            break;
        case 41010:
            if (values.Flag())
                SetTextCreateAs(k);
            break;
        case 41078:
            SetBearingDistanceFormat(k);
            break;
        case 41079:
            SetBearingAngleFormat(k);
            break;
        case 41081:
            SetBearingAnglePrecision(k);
            break;
        case 41080:
            SetBearingDistancePrecision(k);
            break;
        default:
            break;
        }
        break;
    case 10122:
        // Only the types 1 to 99 have a place in the mask.
        if (parameter == 41010 && n >= 1.0 && n < 100.0)
            m_commandSettings.SetTypeMaskByte(k, 1);
        break;
    case 10134:
        if (parameter == 41026)
            SetCircularArrayCopies(k);
        else if (parameter == 41008)
            SetCircularArrayAngle(float(n));
        else if (parameter == 41077)
            SetCircularArrayMode(n == 0.0 ? 1 : 0);
        break;
    case 10155:
    case 10156:
        if (parameter == 41010 && values.Flag())
            SetTrimShortEnd(k);
        break;
    case 10167:
    case 10168:
    case 10169:
    case 10170:
    case 57637:
        if (parameter == 41010)
            SetScaleMode(on);
        break;
    case 10171:
        if (parameter == 41008)
            SetRotateAngle(n);
        else if (parameter == 41021)
            rotateStep = n;
        break;
    case 10193:
        if (parameter == 41035)
            SetScaleOrthoFactor(float(n));
        break;
    case 10194:
        if (parameter == 41028)
            SetMirrorType(k);
        else if (parameter == 41010)
            SetMirrorCopy(on);
        break;
    case 10195:
        if (parameter == 41029 && values.Flag())
            SetEndpointOnly(k);
        else if (parameter == 41030 && values.Flag())
            SetSelectOnly(k);
        break;
    case 10200:
        if (parameter == 41010)
            SetEllipseCreateAs(on);
        break;
    case 10204:
        if (parameter == 41013)
            SetPerpendicularLength(n * u);
        break;
    case 10215:
        if (parameter == 41072)
            rulerDivision = k;
        break;
    case 10229:
    case 10329:
        if (parameter == 41021)
            SetZoomFactor(n);
        else if (parameter == 41010 && values.Flag())
            SetZoomStatic(k);
        break;
    case 10299:
        if (parameter == 41010)
            slantMode = k;
        else if (parameter == 41008)
            slantAngle = n;
        break;
    case 10305:
        if (parameter == 41010)
            SetEllipticalArcCreateAs(on);
        break;
    case 10323:
        if (parameter == 41055)
            SetParallelDistance(n * u);
        break;
    case 10324:
        if (parameter == 41011)
            SetChamferDepth(n * u);
        break;
    case 10325:
        if (parameter == 41009)
            SetFilletRadius(n * u);
        break;
    case 10393:
        switch (parameter) {
        case 41056:
            SetTickmarkCount(k);
            break;
        case 41055:
            m_commandSettings.SetTickmarkDistance(n * u);
            break;
        case 41072:
            SetTickmarkFlag(on);
            break;
        case 41074:
            m_commandSettings.SetLargeTickmarkLength(n * u);
            break;
        case 41073:
            m_commandSettings.SetSmallTickmarkLength(n * u);
            break;
        case 41010:
            tickmarkType = on;
            break;
        default:
            break;
        }
        break;
    case 10417:
    case 10418:
        if (parameter == 41010)
            SetSelect2DMode(k);
        break;
    case 10471:
    case 10482:
    case 10483:
    case 10484:
        if (parameter == 41085)
            effectOption = k;
        else if (parameter == 41008)
            effectAngle = n;
        break;
    case 10481:
        if (parameter == 41027) {
            // A scale outside this range would make the pattern vanish or
            // flood: the old one stays.
            if (n > 0.001 && n < 1e8)
                patternScale = n;
        } else if (parameter == 41008) {
            SetPatternAngle(n);
        } else if (parameter == 41010) {
            SetPatternNumber(k);
        }
        break;
    default:
        break;
    }
}

void CKrdApp::ApplySuppliedPoints(CKrdDoc& doc, WORD id, int flags)
{
    const bool macro = (flags & kMacroStart) != 0;
    if (!macro && !((flags & kAutomationStart) && m_automationParameter))
        return;
    int count = 0;
    CPoint3D last;
    if (macro) {
        if (m_parameters.HasPoints()) {
            for (const CPoint3D& point : m_parameters.GetPoints())
                doc.AddCommandPoint(point);
            count = int(m_parameters.GetPoints().size());
            last = m_parameters.GetPoints().back();
            m_parameters.FreePoints();
        }
    } else {
        m_automationParameter = nullptr;
        count = doc.GetInputPointCount();
        if (count > 0)
            doc.GetCommandPoint(&last, count - 1);
    }

    WORD completion = id;
    int minimum = 0;
    WORD completionFlags = 0;
    int most = 0;
    ReadCommandRibbon(doc, id, &completion, &minimum, 0, &completionFlags, &most);

    CViewPort* view = doc.GetActiveView();
    if (view) {
        view->TakeFocus();
        if (!doc.GetSilentMode() && !doc.IsCursorHidden() && !DrawsNoSuppliedBand(id))
            view->DrawRubberBand(id, view->GetCurrentPoint(), -1);
    }
    if (minimum == 0 && NeedsOnePoint(id))
        minimum = 1;
    if ((count >= minimum && !m_incomplete) || count >= most) {
        if (view)
            view->TakeFocus();
        GetFrameContext().PostCommand(kEnter, 0);
    } else if (count > 0 && view) {
        view->MoveCursorToPoint(last);
    }
}
