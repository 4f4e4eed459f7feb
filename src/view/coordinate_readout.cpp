// The coordinate bar's read-out of the cursor position.
#include "view/coordinate_readout.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "geometry/number_format.h"
#include "geometry/point3d.h"
#include "geometry/vector_math.h"
#include "view/krd_view.h"

#include <cmath>
#include <string>

namespace {

constexpr unsigned kFieldX = 3000; // X, or the distance
constexpr unsigned kFieldY = 3001; // Y, or the angle
constexpr unsigned kFieldDX = 3002;
constexpr unsigned kFieldDY = 3003;
constexpr int kCentimetres = 1;
constexpr int kMillimetres = 2;
constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

// Whether the bar is there to show anything at all.
bool BarShown()
{
    const CFrameContext& frame = GetFrameContext();
    return frame.HasCoordinateBar() && frame.IsCoordinateBarVisible();
}

// A length in drawing units in the application's coordinate notation, with
// the mark of the drawing's length unit ("cm", "mm", else inches). Feet and
// inches carry their own marks.
std::string LengthText(const CKrdDoc& doc, double length)
{
    const CAppContext& app = GetAppContext();
    std::string text
        = FormatDimensionNumber(length, app.GetCoordFormat(), app.GetNumberPrecision());
    switch (doc.GetLengthUnit()) {
    case kCentimetres:
        return text + "cm";
    case kMillimetres:
        return text + "mm";
    default:
        if (!text.empty() && (text.back() == '"' || text.back() == '\''))
            return text;
        return text + "\"";
    }
}

void Show(const CKrdDoc& doc, unsigned field, const std::string& text)
{
    GetFrameContext().ShowCoordinateText(doc, field, text.c_str());
}

double UnitOf(const CKrdDoc& doc)
{
    const double unit = doc.GetDrawingUnit();
    return unit != 0.0 ? unit : 1.0;
}

} // namespace

void ShowCoordinateReadout(const CKrdView& view, const CPoint3D& point)
{
    CKrdDoc* doc = view.GetDocument();
    if (!doc || !BarShown())
        return;
    const double u = UnitOf(*doc);
    const CPoint3D origin = *doc->GetOriginPoint();
    if (!GetFrameContext().IsPolarCoordinates()) {
        if (!view.IsLockX())
            Show(*doc, kFieldX, LengthText(*doc, (point.x - origin.x) / u));
        if (!view.IsLockY())
            Show(*doc, kFieldY, LengthText(*doc, (point.y - origin.y) / u));
        return;
    }
    // Distance and angle from the command's last point, from the origin
    // before the first.
    CPoint3D base = origin;
    if (CPoint3D last; doc->GetCommandLastPoint(&last))
        base = last;
    const double dx = point.x - base.x;
    const double dy = point.y - base.y;
    if (!view.IsLockDistance())
        Show(*doc, kFieldX,
            FormatDimensionNumber(std::hypot(dx, dy) / u, GetAppContext().GetCoordFormat(),
                GetAppContext().GetNumberPrecision()));
    if (!view.IsLockAngle()) {
        double angle = 0.0;
        VectorAngle(dx, dy, &angle);
        const CAppContext& app = GetAppContext();
        Show(*doc, kFieldY,
            FormatAngle(angle * kDegreesPerRadian, app.angleFormat, app.GetAnglePrecision()));
    }
}

void ShowRelativeReadout(const CKrdView& view, const CPoint3D& point)
{
    CKrdDoc* doc = view.GetDocument();
    if (!doc || !BarShown() || GetFrameContext().IsPolarCoordinates())
        return;
    const double u = UnitOf(*doc);
    CPoint3D reference;
    if (!doc->GetCommandLastPoint(&reference))
        reference = view.GetLastClickPoint();
    if (!view.IsLockDX())
        Show(*doc, kFieldDX, LengthText(*doc, (point.x - reference.x) / u));
    if (!view.IsLockDY())
        Show(*doc, kFieldDY, LengthText(*doc, (point.y - reference.y) / u));
}
