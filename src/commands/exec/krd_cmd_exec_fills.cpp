// Solid, gradient, pattern and texture fills of one picked closed shape, and
// the undo step every attribute change of this part of the executor leaves.
#include "commands/exec/krd_cmd_exec.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr WORD kGradientFillCommand = 10480;
constexpr WORD kPatternFillCommand = 10481;
constexpr WORD kTextureFillCommand = 10701;

enum : BYTE { kSolidFill = 1, kGradientFill = 2, kPatternFill = 3, kTextureFill = 4 };

// The kinds a fill takes: Vector, Curve, Bezier Curve, Circle/Arc, Ellipse,
// Ellipse Arc, Text Art, New Bezier Curve.
constexpr char kFillableKinds[] = { kLineType, kCurveType, kBezierCurveType, kCircleArcType,
    kEllipseType, kEllipseArcType, kTextArtType, kNewBezierType, 0 };
constexpr int kPickKindString = 0x80;
constexpr double kPickTolerance = 20.0;
// Points a curve is expanded to for the area test.
constexpr int kCurveBudget = 40;
constexpr double kCollinear = 0.00001;

// The seven Windows hatch styles, named in the order of their numbers.
constexpr std::array<const char*, 7> kWindowsHatchStyles = { "WIN_SOLID", "WIN_HORIZONTAL",
    "WIN_VERTICAL", "WIN_FWDIAGONAL", "WIN_BKDIAGONAL", "WIN_CROSS", "WIN_DIAGCROSS" };

// The name of pattern `number`. No hatch table is loaded, so the numbers
// name the Windows styles; any other number names the solid one.
const char* PatternNameOf(int number)
{
    if (number < 0 || number >= int(kWindowsHatchStyles.size()))
        return kWindowsHatchStyles[0];
    return kWindowsHatchStyles[std::size_t(number)];
}

// The name as an entity's 20-byte pattern name: at most 19 bytes, cut
// before a character that would not fit whole.
std::array<char, CDrawEntity::kPatternNameSize> PatternNameField(const char* name)
{
    std::array<char, CDrawEntity::kPatternNameSize> field {};
    std::size_t length = std::min(std::strlen(name), field.size() - 1);
    if (length < std::strlen(name)) {
        // Step back over the continuation bytes of a cut character and
        // its lead byte.
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(field.data(), name, length);
    return field;
}

// Whether the outline of a line, curve or Bezier curve bounds an area: at
// least three points of it, once curves are expanded, and not all of them on
// one line.
bool EnclosesArea(CKrdDoc& doc, int id, int type)
{
    int count = doc.GetEntityPointCount(id);
    if (type == kLineType && count < 3)
        return false;
    if (count < 1)
        return false;
    std::vector<CPoint3D> points(static_cast<std::size_t>(count));
    doc.GetEntityPoints(id, 0, count, points.data());
    const double zoom = ViewPortOf(doc.GetActiveView()).GetZoomFactor();
    if (type == kCurveType)
        GenerateCurvePoints(points, &count, nullptr, kCurveBudget);
    else if (type == kBezierCurveType)
        GenerateBezierCurvePoints(zoom, points, &count, kSmoothBezierChain);
    else if (type == kNewBezierType)
        GenerateBezierCurvePoints(zoom, points, &count, kPiecewiseBezier);
    if (count < 3 || std::size_t(count) > points.size())
        return false;
    for (int i = 0; i + 2 < count; ++i) {
        const CPoint3D& a = points[std::size_t(i)];
        const CPoint3D& b = points[std::size_t(i) + 1];
        const CPoint3D& c = points[std::size_t(i) + 2];
        const double twiceArea
            = a.x * b.y - a.y * b.x + b.x * c.y - b.y * c.x + a.y * c.x - a.x * c.y;
        if (std::fabs(twiceArea) > kCollinear)
            return true;
    }
    return false;
}

bool IsFillableKind(int type)
{
    return type > 0 && std::strchr(kFillableKinds, type) != nullptr;
}

// The topmost filled shape of a fillable kind whose inside holds the point,
// -1 when none.
int PickFilledShapeInside(CKrdDoc& doc, const CPoint3D& at)
{
    CViewPort* view = doc.GetActiveView();
    if (!view)
        return -1;
    POINT device {};
    if (!view->WorldToDevicePoints(&at, &device, 1))
        return -1;
    std::vector<int> under;
    doc.CollectEntitiesAtPoint(nullptr, device.x, device.y, under, nullptr);
    for (auto it = under.rbegin(); it != under.rend(); ++it) {
        CEntity* entity = doc.GetEntity(*it);
        if (entity && entity->IsClosed() && entity->GetFillKind() != 0
            && IsFillableKind(entity->GetTypeCode())
            && doc.PointInEntityRegion(entity, device.x, device.y))
            return *it;
    }
    return -1;
}

// The entity the fill goes to: the one whose outline is picked at the
// point, else a filled shape picked by its inside; a grouped kind stands
// for the entity before it. -1 when none.
int PickFillTarget(CKrdDoc& doc, CPoint3D at)
{
    int id = -1;
    int segment = -1;
    if (!doc.PickEntity(doc.GetActiveView(), at, &id, &segment, kPickKindString, kPickTolerance,
            kFillableKinds))
        id = PickFilledShapeInside(doc, at);
    if (id < 0)
        return -1;
    while (id > 0 && doc.GetEntityType(id) > kGroupedTypeOffset)
        --id;
    return id > 0 && doc.GetEntity(id) ? id : -1;
}

} // namespace

int CKrdCmdExec::FillEntity(WORD command, const CPoint3D* points, int count)
{
    if (!m_document || !points || count < 1)
        return 0;
    CKrdDoc& doc = *m_document;
    const CAppContext& app = GetAppContext();

    CPoint3D direction(0.0, -1.0, 0.0);
    if (count >= 3)
        direction = CPoint3D(points[2].x - points[1].x, points[2].y - points[1].y, 0.0);

    CString textureName;
    if (command == kTextureFillCommand) {
        // Nothing to fill with: the shape stays as it is.
        textureName = app.GetTextureName();
        if (textureName.IsEmpty())
            return 0;
    }

    // A click on nothing fills nothing: the command did not happen.
    const int id = PickFillTarget(doc, points[0]);
    if (id < 0)
        return 0;
    const int type = doc.GetEntityType(id);
    if (type == kTextArtType && (command == kPatternFillCommand || command == kTextureFillCommand))
        return 0;
    if ((type == kLineType || type == kCurveType || type == kBezierCurveType
            || type == kNewBezierType)
        && !EnclosesArea(doc, id, type))
        return 0;

    CEntity* entity = doc.GetEntity(id);
    entity->InvalidateInViews(nullptr, 0);
    SaveForUndo(id);
    switch (command) {
    case kGradientFillCommand:
        doc.SetEntityFillMode(id, kGradientFill);
        doc.SetEntityFillColor(id, app.GetGradientColor1(), 0);
        doc.SetEntityFillColor(id, app.GetGradientColor2(), 1);
        doc.SetEntityGradientPoint(id, direction);
        break;
    case kPatternFillCommand: {
        doc.SetEntityFillMode(id, kPatternFill);
        doc.SetEntityFillColor(id, app.GetCurrentColor(), 0);
        doc.SetEntityHatchScale(id, app.GetPatternScale());
        doc.SetEntityHatchAngle(id, app.GetPatternAngle());
        doc.SetEntityHatchName(id, PatternNameField(PatternNameOf(app.GetPatternNumber())).data());
        break;
    }
    case kTextureFillCommand: {
        doc.SetEntityFillMode(id, kTextureFill);
        doc.SetEntityFillColor(id, app.GetCurrentColor(), 0);
        doc.SetEntityHatchScale(id, app.IsTextureScaleSet() ? app.GetTextureScale() : 0.0);
        doc.SetEntityHatchName(id, PatternNameField(textureName.GetString()).data());
        break;
    }
    default:
        doc.SetEntityFillMode(id, kSolidFill);
        doc.SetEntityFillColor(id, app.GetCurrentColor(), 0);
        break;
    }
    RecordUndoStep(command);
    entity->InvalidateInViews(nullptr, 0);
    ViewPortOf(doc.GetActiveView()).RedrawEntity(id);
    doc.SetModifiedFlag(TRUE);
    return 1;
}

int CKrdCmdExec::TextureFillEntity(WORD command, const CPoint3D* points, int count)
{
    return FillEntity(command, points, count);
}
