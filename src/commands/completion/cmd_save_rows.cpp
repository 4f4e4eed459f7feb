// The completion rows of the drawing commands CKrdCmdSave creates.
#include "commands/completion/cmd_save_rows.h"

#include "commands/completion/cmd_save_constructions.h"
#include "commands/completion/krd_cmd_save.h"
#include "context/app_context.h"
#include "document/krd_doc.h"
#include "geometry/shape_boxes.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <string>

namespace {

// Line, Ortho Line, Sketch and Smart Sketch.
constexpr WORD kLine = 10025;
constexpr WORD kOrthoLine = 10211;
constexpr WORD kSketch = 10298;
constexpr WORD kSmartSketch = 10998;
constexpr WORD kCircleEllipse = 10200;
constexpr WORD kEllipticalArc = 10305;
constexpr WORD kPolygon = 10077;
constexpr WORD kPolygon2 = 10078;
constexpr WORD kCurve = 10026;
constexpr WORD kBezierCurve = 10028;
constexpr WORD kNewBezierCurve = 10520;
constexpr WORD kRectangle = 10029;
constexpr WORD kCircularArray = 10134;
constexpr WORD kArray = 10392;
constexpr WORD kStar = 10729;
constexpr WORD kMoon = 10731;
constexpr WORD kSun = 10732;
constexpr WORD kCloud = 10752;
constexpr WORD kFourPointStar = 10753;
constexpr WORD kHeart = 10956;
constexpr WORD kFace = 10957;
constexpr WORD kExtrude = 15435;
constexpr WORD kArrow = 10018;
constexpr WORD kPointmark = 10021;
constexpr WORD kConnector = 10151;
constexpr WORD kDimensionObject = 10153;
constexpr WORD kMergeHandles = 10043;
constexpr WORD kTextBox = 10760;

// A dimension command completes here once the engine has its kind.
bool IsDimensionRow(WORD id)
{
    // Zero counts as a valid dimension type; only a negative result means the command is none.
    return DimensionTypeForCommand(id) >= 0 && GetDimensionKindRoutine(id);
}

// Used both to accept a row and to route it, so an id added here reaches SaveCircleArc without a
// case in the switch.
bool IsCircleArcRow(WORD id)
{
    switch (id) {
    case 10030: // Circle
    case 10068: // Arc
    case 10074: // Circle-2
    case 10075: // Circle-3
    case 10076: // Arc-3
    case 10219: // Arc-2
    case 10220: // Arc-4
    case 10221: // Arc-5
    case 10303: // Quarter Circle
    case 10304: // Semi-Circle
    case 10306: // Circle-4
    case 10311: // Arc-6
        return true;
    default:
        return false;
    }
}

// Point 0 becomes (smallest x, largest y) of the first two and point 1
// (largest x, smallest y); z and the point flags stay.
void NormaliseCorners(std::vector<CPoint3D>& points)
{
    if (points.size() < 2)
        return;
    CPoint3D& a = points[0];
    CPoint3D& b = points[1];
    // All four values are read before a and b are written, since both refer into the vector. (3,2)
    // and (8,9) become (3,9) and (8,2).
    const double left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const double top = std::max(a.y, b.y), bottom = std::min(a.y, b.y);
    a.x = left;
    a.y = top;
    b.x = right;
    b.y = bottom;
}

// The box of the first and the last point (square while Shift is held)
// gives the ellipse's centre and its two half-axis ends.
void PrepareEllipsePoints(std::vector<CPoint3D>& points, int count)
{
    if (count < 2)
        return;
    // Copies, not references: the vector may be reallocated and its first points overwritten
    // below.
    const CPoint3D a = points[0], b = points[std::size_t(count - 1)];
    double left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    double bottom = std::min(a.y, b.y), top = std::max(a.y, b.y);
    if (CurrentRegularShapeFlag()) {
        // The square of the mean side grows from the first point.
        const double side = ((right - left) + (top - bottom)) / 2.0;
        // The first point stays a corner and the square extends towards the last one. From (0,0)
        // to (6,-4) the side is 5, the box runs from (0,-5) to (5,0), and the centre is
        // (2.5,-2.5).
        left = a.x <= b.x ? a.x : a.x - side;
        right = left + side;
        bottom = a.y <= b.y ? a.y : a.y - side;
        top = bottom + side;
    }
    const double cx = (left + right) / 2.0, cy = (bottom + top) / 2.0;
    // Two clicks leave no room for the third point, so the vector is widened before it is written.
    points.resize(std::max<std::size_t>(points.size(), 3));
    points[0] = CPoint3D(cx, cy, 0.0);
    points[1] = CPoint3D(right, cy, 0.0);
    points[2] = CPoint3D(cx, bottom, 0.0);
}

} // namespace

// This list and the switch in CallCmdSaveCreator must agree: an id accepted here without a case
// there ends in 0, and one with a case but not listed never gets past RunCmdSaveRow.
bool IsCmdSaveRow(WORD id)
{
    switch (id) {
    case kLine:
    case kOrthoLine:
    case kSketch:
    case kSmartSketch:
    case kCircleEllipse:
    case kEllipticalArc:
    case kPolygon:
    case kPolygon2:
    case kCurve:
    case kBezierCurve:
    case kNewBezierCurve:
    case kRectangle:
    case kCircularArray:
    case kArray:
    case kStar:
    case kMoon:
    case kSun:
    case kCloud:
    case kFourPointStar:
    case kHeart:
    case kFace:
    case kExtrude:
    case kArrow:
    case kPointmark:
    case kConnector:
    case kDimensionObject:
    case kMergeHandles:
    case kTextBox:
        return true;
    default:
        return IsCircleArcRow(id) || IsConstructionRow(id) || IsDimensionRow(id);
    }
}

// Expects points already arranged for the command, as RunCmdSaveRow does; here they are only
// routed to a creator, whose result is returned.
int CallCmdSaveCreator(CKrdDoc& document, WORD id, std::vector<CPoint3D>& points, int count)
{
    // Callers may pass a count larger than the vector, and RunCmdSaveRow does so for short input;
    // the creators get no more than exists.
    count = std::clamp(count, 0, int(points.size()));
    CKrdCmdSave save(&document);
    // The three families are tested ahead of the switch, which therefore has no cases for their
    // ids.
    if (IsCircleArcRow(id))
        return save.SaveCircleArc(id, points, count, 0);
    if (IsConstructionRow(id))
        return CallConstructionCreator(save, id, points, count);
    if (IsDimensionRow(id))
        return save.SaveDimension(id, points, count);
    switch (id) {
    case kLine:
    case kOrthoLine:
    case kSketch:
    case kSmartSketch: {
        // Only Smart Sketch is stored as a sketch; the other three become lines.
        const int kind = id == kSmartSketch ? kSketchType : kLineType;
        // A patterned line type goes through the command object's CreateEntity; otherwise the
        // points are added to the document directly.
        if (CKrdDoc::IsPatternedLineType(GetAppContext().GetLineType()))
            return save.CreateEntity(kind, points.data(), count);
        return document.AddEntity(kind, points.data(), count, "");
    }
    case kCircleEllipse:
    case kEllipticalArc:
        return save.SaveEllipse(id, points, count);
    case kPolygon:
    case kPolygon2:
        return save.SavePolygon(id, points, count);
    case kCurve:
        return save.SaveCurve(points, count);
    case kBezierCurve:
        return save.SaveBezierCurve(points, count);
    case kNewBezierCurve:
        return save.SaveNewBezierCurve(points, count);
    case kRectangle:
        return save.SaveRectangle(points, count);
    case kCircularArray:
        return save.SaveCircularArray(points, count);
    case kArray:
        return save.SaveArray(id, points, count);
    case kStar:
        return save.SaveStar(points, count);
    case kMoon:
        return save.SaveMoon(points, count);
    case kSun:
        return save.SaveSun(points, count);
    case kCloud:
        return save.SaveCloud(points, count);
    case kFourPointStar:
        return save.SaveFourPointStar(points, count);
    case kHeart:
        return save.SaveHeart(points, count);
    case kFace:
        return save.SaveFace(points, count);
    case kExtrude:
        // The same command id serves both extrusions; the application setting at completion time
        // decides.
        return GetAppContext().GetExtrudeAlongCurve()
            ? save.SaveExtrusionAlongCurve(id, points, count)
            : save.SaveExtrusion(id, points, count);
    case kArrow:
        return save.SaveArrow(id, points, count);
    case kPointmark:
        // Nothing is made, and nothing fails, without a point.
        return count < 1 ? 1 : save.SavePointMark(points[0]);
    case kConnector:
        return save.SaveConnector(points, count);
    case kDimensionObject:
        return save.SaveDimensionObject(points, count);
    case kMergeHandles:
        return save.CompleteMerge(id, points, count);
    case kTextBox:
        return save.SaveTextBox(points, count, std::string(), nullptr);
    default:
        return 0;
    }
}

// The points are rearranged in place, so the caller's vector changes. An id that is no row here
// returns 1, the same as a completed one, not a failure.
int RunCmdSaveRow(CKrdDoc& document, WORD id, std::vector<CPoint3D>& points, int count)
{
    if (!IsCmdSaveRow(id))
        return 1;
    count = std::clamp(count, 0, int(points.size()));
    switch (id) {
    case kCircleEllipse:
        PrepareEllipsePoints(points, count);
        // Matches the centre and two axis ends just written. With fewer than two points nothing
        // was prepared, and the clamp in CallCmdSaveCreator brings the count back to what the
        // vector holds.
        count = 3;
        break;
    case kArray: {
        // The reference point twice in front of the clicked points.
        const CPoint3D reference = document.GetHandlePoints()->points[0];
        // The clicked points start at index 2 afterwards, so the count must grow with them: two
        // clicks become four points.
        points.insert(points.begin(), 2, reference);
        count += 2;
        break;
    }
    case kMoon:
    case kHeart:
        // Asks for three points whatever was clicked; with only two in the vector the later clamp
        // makes it two.
        count = 3;
        NormaliseCorners(points);
        break;
    case kStar:
    case kSun:
    case kCloud:
    case kFourPointStar:
        // These shapes keep the clicked count; only their first two points are put in corner
        // order.
        NormaliseCorners(points);
        break;
    // The remaining commands take their points exactly as clicked.
    default:
        break;
    }
    return CallCmdSaveCreator(document, id, points, count);
}
