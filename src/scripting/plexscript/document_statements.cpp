// The statements that read and change the drawing: GETXY, POINTVAL,
// SETPOINT, ENTITY, GETATTR, PUTATTR, GETSELECT, LAYER, SYS and SYS$, and
// the measures AREA and LENGTH of an object's outline.
#include "scripting/plexscript/script_run_dlg.h"

#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/arc_points.h"
#include "geometry/point_arrays.h"
#include "geometry/polygon_area.h"
#include "geometry/spline_points.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>

namespace plexscript {

namespace {

constexpr double kPi = 3.1415926535898;
constexpr WORD kProgramPointCommand = 10370;
// Outlines longer than this are not measured (a generator's output stays
// well below it).
constexpr int kMostOutlinePoints = 1000000;

// Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2. The clamp comes before the cast because
// converting a double outside the int range is undefined in C++. Infinities and NaN give 0, which
// the range checks on the 1-based numbers then refuse.
int WholeNumber(double value)
{
    if (!std::isfinite(value))
        return 0;
    return int(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

std::string TrimBlanks(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The world units in one script unit. Callers divide by the result without testing it, so a
// missing drawing or a unit of 0 is turned into 1.
double Unit(const CKrdDoc* doc)
{
    return doc && doc->GetDrawingUnit() != 0.0 ? doc->GetDrawingUnit() : 1.0;
}

// The object of a live id: null for an id outside the drawing or of an
// erased object.
CEntity* LiveEntity(const CKrdDoc* doc, int id)
{
    // Ids count from 0 while scripts count objects from 1, so callers subtract 1 first; a script's
    // 0 arrives here as -1 and is refused.
    if (!doc || id < 0 || id >= doc->GetNextEntityID())
        return nullptr;
    CEntity* entity = doc->GetEntity(id);
    return entity && !entity->IsErased() ? entity : nullptr;
}

} // namespace

void CScriptRunDlg::SetDocument(CKrdDoc* document)
{
    // The old drawing lets go of the point list only if it still holds this dialog's list; a
    // different list registered there in the meantime is left alone. Passing null detaches without
    // attaching anew.
    if (m_document && GetProgramPointList(m_document) == &m_pointList)
        SetProgramPointList(m_document, nullptr);
    m_document = document;
    if (m_document)
        SetProgramPointList(m_document, &m_pointList);
}

// Takes one variable reference off the front of `text`, together with the comma after it, so that
// repeated calls read successive targets. ParseVariableRef sets the flag to 1 for a string
// variable, which is why such a target is refused here.
bool CScriptRunDlg::ReadNumericTarget(std::string& text, int& symbol, int& subscript)
{
    int flag = 0;
    ParseVariableRef(text, symbol, subscript, flag);
    return flag == 0;
}

int CScriptRunDlg::DoGetXY(const std::string& rest)
{
    std::string text = rest;
    int xSymbol = 0, xSub = 0, ySymbol = 0, ySub = 0;
    if (!ReadNumericTarget(text, xSymbol, xSub)) {
        RaiseError(8);
        return kErrorRaised;
    }
    CViewPort* view = m_document ? m_document->GetActiveView() : nullptr;
    // Without an active view both targets receive 0 rather than an error.
    const CPoint3D point = view ? view->GetCurrentPoint() : CPoint3D {};
    const double unit = Unit(m_document);
    // X is stored before the second target is parsed. A subscript in the y target therefore sees
    // the new x, and x keeps its new value when the y target raises error 8.
    SetNumericVar(xSymbol, xSub, point.x / unit);
    if (!ReadNumericTarget(text, ySymbol, ySub)) {
        RaiseError(8);
        return kErrorRaised;
    }
    SetNumericVar(ySymbol, ySub, point.y / unit);
    // Parsing a subscripted target runs the expression evaluator, which leaves its own result kind
    // behind; it is cleared here.
    m_resultKind = 0;
    return kGoOn;
}

int CScriptRunDlg::DoPointVal(const std::string& rest)
{
    std::string text = rest;
    int xSymbol = 0, xSub = 0, ySymbol = 0, ySub = 0;
    if (!ReadNumericTarget(text, xSymbol, xSub) || !ReadNumericTarget(text, ySymbol, ySub)) {
        RaiseError(8);
        return kErrorRaised;
    }
    int zSymbol = 0;
    int zSub = 0;
    // What follows the two targets decides the form: "X, Y, 3" leaves "3", while "X, Y, Z, 3"
    // leaves "Z, 3", whose comma or blank announces a z target. Without a z target the point
    // number must therefore be written with no blanks or commas.
    const bool hasZ = TrimBlanks(text).find_first_of(" ,") != std::string::npos;
    if (hasZ) {
        if (!ReadNumericTarget(text, zSymbol, zSub)) {
            RaiseError(8);
            return kErrorRaised;
        }
        // The z target receives 0; the z of the stored point is not handed out.
        SetNumericVar(zSymbol, zSub, 0.0);
    }
    double number = 0.0;
    std::string string;
    const int kind = EvaluateExpression(text, number, string, kSingleValue);
    // A result that is not a number becomes 0 and so fails the same range check as a number
    // outside 1 to the stored count. Point n sits at index n - 1.
    const int n = kind == kNumber ? WholeNumber(number) : 0;
    if (n < 1 || n > m_pointList.count) {
        RaiseError(47);
        return kErrorRaised;
    }
    const double unit = Unit(m_document);
    SetNumericVar(xSymbol, xSub, m_pointList.points[std::size_t(n - 1)].x / unit);
    SetNumericVar(ySymbol, ySub, m_pointList.points[std::size_t(n - 1)].y / unit);
    return kGoOn;
}

int CScriptRunDlg::DoSetPoint(const std::string& rest)
{
    double number = 0.0;
    std::string string;
    EvaluateExpression(rest, number, string, kValueList);
    // ListItems hands over the operands the evaluator has just left on its stacks, so it must be
    // called before another expression is evaluated. Kind 9 is a text, here the prompt, and kind 8
    // a number.
    const std::vector<ListItem> items = ListItems();
    if (items.size() < 2 || items[0].kind != 9 || items[1].kind != 8) {
        RaiseError(38);
        return kErrorRaised;
    }
    GetFrameContext().ShowPrompt(kProgramPointCommand, items[0].text.c_str());
    // The count is set before the command is started, since this is the list SetDocument
    // registered with the drawing. A request for 0 or fewer points is raised to 1 and one above
    // the capacity is cut to it.
    m_pointList.count = std::clamp(WholeNumber(items[1].value), 1, kMostProgramPoints);
    if (!RunProgramCommand(std::string(), kProgramPointCommand)) {
        RaiseError(100);
        return kErrorRaised;
    }
    // Differs from kGoOn so that the caller can tell that a command is now under way.
    return kCommandPosted;
}

int CScriptRunDlg::ReadObjectNumber(const std::string& rest)
{
    double number = 0.0;
    std::string string;
    // Single-value mode also accepts a comma list and replaces unsubscripted variables by their
    // values, so an object number held in a variable is read correctly. The first plain number or
    // #n item wins, texts before it are passed over, and 0 means that none was found.
    EvaluateExpression(rest, number, string, kSingleValue);
    const std::vector<ListItem> items = ListItems();
    for (const ListItem& item : items)
        if (item.kind == 8 || item.kind == 14)
            return WholeNumber(item.value);
    return 0;
}

int CScriptRunDlg::DoEntity(const std::string& rest)
{
    double number = 0.0;
    std::string string;
    // An argument that does not evaluate to one number leaves the point list as it was and raises
    // nothing here.
    if (EvaluateExpression(rest, number, string, kSingleValue) != kNumber)
        return kGoOn;
    const int id = WholeNumber(number) - 1;
    const CEntity* entity = LiveEntity(m_document, id);
    // An erased object, or one with more points than the list holds, is
    // refused rather than half copied.
    if (!entity || entity->GetPointCount() > kMostProgramPoints) {
        RaiseError(60);
        return kErrorRaised;
    }
    const int count = std::max<int>(0, entity->GetPointCount());
    // Holds at least one element, so the buffer exists even for an object that reports no points.
    std::vector<CPoint3D> points(std::size_t(std::max(count, 1)));
    if (count > 0)
        entity->GetPoints(points.data(), count, 0);
    for (int i = 0; i < count; ++i)
        m_pointList.points[std::size_t(i)]
            = { points[std::size_t(i)].x, points[std::size_t(i)].y, points[std::size_t(i)].z };
    // Objects of type 32 end with an empty list although their points were copied above; the count
    // is what POINTVAL checks.
    m_pointList.count = entity->GetTypeCode() == 32 ? 0 : count;
    return kGoOn;
}

int CScriptRunDlg::DoGetAttr(const std::string& rest)
{
    const int id = ReadObjectNumber(rest) - 1;
    // Only the range is tested, so unlike ENTITY this statement also answers for an erased object.
    if (!m_document || id < 0 || id >= m_document->GetNextEntityID()) {
        RaiseError(60);
        return kErrorRaised;
    }
    double number = 0.0;
    std::string string;
    // The arguments are evaluated a second time because the object number needs the values of
    // variables while the targets need the variables themselves. In reference mode a name at the
    // outer level keeps its symbol number, which then appears as the item's value.
    EvaluateExpression(rest, number, string, kReferenceList);
    const std::vector<ListItem> items = ListItems();
    const COLORREF color = m_document->GetEntityColor(id);
    // The order is the argument order of the statement. A COLORREF keeps red in its low byte, so
    // 0x00FF8040 is handed out as 64, 128 and 255.
    const double values[] = {
        double(m_document->GetEntityType(id)),
        double(m_document->GetEntityFlags(id)),
        double(m_document->GetEntityLayer(id)),
        double(m_document->GetEntityGroupKey(id)),
        double(color & 0xFF),
        double((color >> 8) & 0xFF),
        double((color >> 16) & 0xFF),
    };
    std::size_t given = 0;
    // Item 0 is the object number. Fewer than seven targets are accepted and further ones are
    // ignored. Targets before one of the wrong kind have already been assigned when error 38 is
    // raised.
    for (std::size_t i = 1; i < items.size() && given < std::size(values); ++i) {
        if (items[i].kind != 1) {
            RaiseError(38);
            return kErrorRaised;
        }
        SetNumericVar(WholeNumber(items[i].value), items[i].subscript, values[given++]);
    }
    return kGoOn;
}

int CScriptRunDlg::DoPutAttr(const std::string& rest)
{
    double number = 0.0;
    std::string string;
    EvaluateExpression(rest, number, string, kValueList);
    const std::vector<ListItem> items = ListItems();
    // An empty list gives -1, so the check below can refuse it without reading item 0.
    const int id = items.empty() ? -1 : WholeNumber(items[0].value) - 1;
    if (!m_document || items.empty() || items[0].kind != 8 || id < 0
        || id >= m_document->GetNextEntityID()) {
        RaiseError(60);
        return kErrorRaised;
    }
    // The kinds are all checked before the first change, so a text among the values leaves the
    // object untouched. Items after the seventh value are neither checked nor used.
    for (std::size_t i = 1; i < items.size() && i <= 7; ++i)
        if (items[i].kind != 8) {
            RaiseError(38);
            return kErrorRaised;
        }
    for (std::size_t i = 1; i < items.size() && i <= 7; ++i) {
        const double v = items[i].value;
        const int n = WholeNumber(v);
        switch (i) {
        case 1:
            m_document->SetEntityType(id, BYTE(n));
            break;
        case 2: {
            // The selection list is changed only when the state really changes, so selecting a
            // selected object does not report it a second time. The test uses the value before
            // truncation: 0.5 selects, although its whole part is 0.
            const bool selected = (m_document->GetEntityFlags(id) & 1) != 0;
            if (v == 0.0 && selected) {
                m_document->UpdateSelectionList(id, 0);
            } else if (v != 0.0 && !selected) {
                m_document->SetEntityFlags(id, 1);
                m_document->UpdateSelectionList(id, 1);
            }
            break;
        }
        case 3:
            m_document->SetEntityLayer(id, BYTE(n));
            break;
        case 4:
            m_document->SetEntityGroupKey(id, WORD(n));
            break;
        default: {
            // Values 5, 6 and 7 are red, green and blue, giving shifts of 0, 8 and 16. The colour
            // is read again for each one so that the component written before is kept. Value 6 set
            // to 16 turns 0x00FF8040 into 0x00FF1040, and the top byte is then set to 02.
            const int shift = 8 * int(i - 5);
            COLORREF color = m_document->GetEntityColor(id);
            color = (color & ~(COLORREF(0xFF) << shift)) | (COLORREF(n & 0xFF) << shift);
            m_document->SetEntityColor(id, (color & 0x00FFFFFF) | 0x02000000);
            break;
        }
        }
    }
    return kGoOn;
}

int CScriptRunDlg::DoGetSelect(const std::string& rest)
{
    const int n = ReadObjectNumber(rest);
    // The selection position counts from 1 and is passed on as it stands, without the subtraction
    // that object numbers get.
    if (!m_document || n < 1 || n > m_document->CountSelected()) {
        RaiseError(60);
        return kErrorRaised;
    }
    double number = 0.0;
    std::string string;
    // Evaluated again in reference mode for the target variable, as in GETATTR.
    EvaluateExpression(rest, number, string, kReferenceList);
    const std::vector<ListItem> items = ListItems();
    if (items.size() < 2 || items[1].kind != 1) {
        RaiseError(38);
        return kErrorRaised;
    }
    SetNumericVar(
        WholeNumber(items[1].value), items[1].subscript, double(m_document->GetNthSelectedId(n)));
    return kGoOn;
}

int CScriptRunDlg::DoLayerStatement(const std::string& rest)
{
    int next = 0;
    int layer = 0;
    ExtractParenthesized(rest, 0, next, layer);
    if (layer < 0 || layer > 255) {
        RaiseError(57);
        return kErrorRaised;
    }
    // The search starts behind the closing bracket, so a comparison inside the brackets is not
    // taken for the assignment. When there is no bracket, `next` is the end of the text and the
    // missing sign raises error 38.
    const std::size_t equals = rest.find('=', std::size_t(next));
    if (equals == std::string::npos) {
        RaiseError(38);
        return kErrorRaised;
    }
    double number = 0.0;
    std::string string;
    EvaluateExpression(rest.substr(equals + 1), number, string, kSingleValue);
    const int value = WholeNumber(number);
    if (value != 0 && value != 2 && value != 6 && value != 14) {
        RaiseError(107);
        return kErrorRaised;
    }
    if (!m_document)
        return kGoOn;
    // The current layer silently keeps its flags when it is asked to take 0 or 2; another layer
    // has to be made current first.
    const bool current = m_document->GetCurrentLayer() == layer;
    BYTE flags = m_document->GetLayerFlags(layer);
    switch (value) {
    case 0:
        if (current)
            return kGoOn;
        // The three cases write bits 2 and 4 and leave the others alone. Starting from flags 7,
        // value 0 gives 1, value 2 gives 3, and values 6 and 14 keep 7.
        flags = BYTE(flags & ~6);
        break;
    case 2:
        if (current)
            return kGoOn;
        flags = BYTE((flags | 2) & ~4);
        break;
    default:
        flags = BYTE(flags | 6);
        break;
    }
    m_document->SetLayerFlags(layer, flags);
    // 14 is 6 plus the 8 that the LAYER function adds for the current layer, so a value read from
    // it can be assigned back. The flags are stored before the layer becomes current.
    if (value == 14) {
        m_document->SetCurrentLayer(layer);
        m_document->SyncLayerCombo();
    }
    return kGoOn;
}

int CScriptRunDlg::DoSysStatement(const std::string& rest, bool text)
{
    int next = 0;
    int number = 0;
    ExtractParenthesized(rest, 0, next, number);
    const std::size_t equals = rest.find('=', std::size_t(next));
    if (equals == std::string::npos) {
        RaiseError(38);
        return kErrorRaised;
    }
    double value = 0.0;
    std::string string;
    const int kind = EvaluateExpression(rest.substr(equals + 1), value, string, kSingleValue);
    if (kind == kInvalid || kind < 0)
        return kErrorRaised;
    // A number assigned to SYS$ stores an empty string, and a text assigned to SYS changes
    // nothing; neither raises an error. A list assigned to SYS$ is stored as its joined text.
    if (text)
        SetSystemString(number, kind == kNumber ? std::string() : string);
    else if (kind == kNumber)
        SetSystemValue(number, value);
    return kGoOn;
}

double CScriptRunDlg::GetEntityArea(int id)
{
    return MeasureEntity(id, true);
}

double CScriptRunDlg::GetEntityLength(int id)
{
    return MeasureEntity(id, false);
}

// Turns the object into a run of points and measures that run: the polygon's area, or the sum of
// the distances between neighbours. Erased objects, unlisted types and those with too few points
// measure 0. Full circles, and the length of arcs, are computed directly from the radius.
double CScriptRunDlg::MeasureEntity(int id, bool area)
{
    const CEntity* entity = LiveEntity(m_document, id);
    if (!entity)
        return 0.0;
    const int type = entity->GetTypeCode();
    int count = std::max<int>(0, entity->GetPointCount());
    // Every point of the object is measured, however many it has.
    std::vector<CPoint3D> points(std::size_t(std::max(count, 8)));
    if (count > 0)
        entity->GetPoints(points.data(), count, 0);
    // The last two points of type 24 and the last one of type 17 do not take part in the
    // measurement.
    if (type == 24)
        count = std::max(0, count - 2);
    else if (type == 17)
        count = std::max(0, count - 1);
    const double unit = Unit(m_document);
    bool outline = false;
    switch (type) {
    case 1:
    case 17:
    case 24:
        outline = true;
        break;
    case 2:
    case 7:
        // The generator replaces the object's points by those of the outline and updates the
        // count; a return of 0 leaves the object unmeasured.
        outline = GenerateEllipsePoints(type, points, &count, 18) != 0;
        break;
    case 5:
        // This type has an area only; its length is 0.
        outline = area && GenerateEllipsePoints(type, points, &count, 18) != 0;
        break;
    case 3:
    case 90:
        if (count == 4) {
            const CPoint3D p0 = points[0], p1 = points[1], p2 = points[2], p3 = points[3];
            // Type 3 is handled as storing its corners row by row, so the last two are exchanged
            // to walk round the shape. (0,0), (4,0), (0,3), (4,3) become a closed loop with area
            // 12 and length 14; without the exchange the path would cross itself and the two
            // halves of the area would cancel.
            if (type == 3) {
                points[2] = p3;
                points[3] = p2;
            }
            // The first corner is repeated so that the length includes the closing side. The
            // buffer's minimum of eight points leaves room for it.
            points[4] = p0;
            (void)p1;
            count = 5;
            outline = true;
        }
        break;
    case 4:
        GenerateCurvePoints(points, &count, nullptr, 200);
        outline = true;
        break;
    case 26:
        if (count >= 3) {
            points.resize(std::max<std::size_t>(points.size(), 8));
            GenerateRectanglePoints(points.data(), &count);
            outline = true;
        }
        break;
    case 16: {
        if (count < 3)
            return 0.0;
        double dx = 0.0, dy = 0.0, r = 0.0;
        // Point 0 is the centre and points 1 and 2 are the two ends, so the radius is the distance
        // from 0 to 1.
        PointDelta2D(points[0], points[1], &dx, &dy, &r);
        // Equal ends mean a full circle, which would otherwise look like an arc with no sweep. A
        // radius of 3 gives an area of about 28.27 and a length of about 18.85 before the unit is
        // applied.
        if (points[1].x == points[2].x && points[1].y == points[2].y) {
            const double value = area ? kPi * r * r : 6.2831853071796 * r;
            return area ? std::fabs(value) / unit / unit : value / unit;
        }
        if (!area) {
            double a1 = 0.0, a2 = 0.0, sweep = 0.0;
            VectorAngle(points[1].x - points[0].x, points[1].y - points[0].y, &a1);
            VectorAngle(points[2].x - points[0].x, points[2].y - points[0].y, &a2);
            AngleDifference(a1, a2, &sweep);
            // Radius times sweep is an arc length only with the angle in radians.
            return r * sweep / unit;
        }
        count = 3;
        GenerateCircleArcPoints(points, &count, 18);
        outline = true;
        break;
    }
    default:
        break;
    }
    // Rejects an unlisted type and a count from a generator that is empty, above the limit or
    // larger than the buffer, before the points are read.
    if (!outline || count <= 0 || count > kMostOutlinePoints || std::size_t(count) > points.size())
        return 0.0;
    if (area) {
        // The sign of the area depends on the direction in which the points run, so it is dropped.
        // An area scales with the square of the unit, hence two divisions: with a unit of 10, 500
        // becomes 5.
        const double value
            = PolygonArea(std::span<const CPoint3D>(points.data(), std::size_t(count)));
        return std::fabs(value) / unit / unit;
    }
    double sum = 0.0;
    // Adds the stretches between successive points only. An open outline is not closed, so n
    // points give n - 1 stretches.
    for (int i = 1; i < count; ++i) {
        double dx = 0.0, dy = 0.0, d = 0.0;
        PointDelta2D(points[std::size_t(i - 1)], points[std::size_t(i)], &dx, &dy, &d);
        sum += d;
    }
    return sum / unit;
}

} // namespace plexscript
