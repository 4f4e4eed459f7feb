// Ellipse and spline drawing.
#include "render/curves.h"

#include "geometry/arc_points.h"
#include "geometry/ellipse_axes.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"
#include "render/arcs.h"
#include "render/polyline.h"
#include "render/smart_line.h"

#include <cmath>
#include <utility>

namespace {

constexpr int kEllipseSteps = 18;
constexpr double kCircleRatio = 1e-4;
// Samples the spline spreads over the whole curve, 1 to 12 per span.
constexpr int kCurveBudget = 4998;
// The most points one drawing call of a curve takes.
constexpr int kCurvePiece = 4998;

void DrawLine(CDC* dc, const CViewPort* view, int typeCode, std::vector<CPoint3D>& points,
    int count, const LineTypeChoice& line)
{
    if (line.patterned)
        DrawPatternedLine(line, typeCode, points.data(), count, view, dc);
    else
        DrawPolyline(dc, view, points.data(), count);
}

void DrawCircle(CDC* dc, const CViewPort* view, std::vector<CPoint3D>& points, int count,
    const LineTypeChoice& line)
{
    if (line.patterned)
        DrawLine(dc, view, kCircleArcType, points, count, line);
    else
        DrawCircleArc(dc, view, points, count);
}

// The axis fit of the ellipse, read on a copy so that the outline generator
// sees the caller's points as they were.
bool FitAxes(const std::vector<CPoint3D>& points, int count, EllipseAxes* axes)
{
    std::vector<CPoint3D> copy(points.begin(), points.begin() + count);
    copy.resize(7);
    if (count == 4) {
        copy[5] = copy[3];
        count = 6;
    }
    return FitEllipseAxes(copy, count, axes) == EllipseFit::kFitted;
}

} // namespace

void DrawEllipseEntity(CDC* dc, const CViewPort* view, int typeCode, std::vector<CPoint3D>& points,
    int count, const LineTypeChoice& line)
{
    if (!dc || count > int(points.size()) || count > 7)
        return;
    if (count == 2) {
        DrawCircle(dc, view, points, 2, line);
        return;
    }
    if (count < 3 || (count < 7 && typeCode != kEllipseType && SameXY(points[1], points[2])))
        return;
    EllipseAxes axes;
    if (!FitAxes(points, count, &axes))
        return;
    if (std::fabs(axes.ratio - 1.0) < kCircleRatio) {
        if (typeCode == kEllipseType)
            points[2] = points[1];
        else if (typeCode == kBackArcType)
            std::swap(points[1], points[2]);
        DrawCircle(dc, view, points, 3, line);
        return;
    }
    int n = count;
    if (GenerateEllipsePoints(typeCode, points, &n, kEllipseSteps))
        DrawLine(dc, view, kLineType, points, n, line);
}

void DrawCurve(CDC* dc, const CViewPort* view, std::vector<CPoint3D>& points, int count,
    const LineTypeChoice& line)
{
    if (!dc || count < 2 || count > int(points.size()))
        return;
    int n = count;
    if (count >= 3)
        GenerateCurvePoints(points, &n, nullptr, kCurveBudget);
    if (n <= kCurvePiece) {
        DrawLine(dc, view, kCurveType, points, n, line);
        return;
    }
    // A long curve goes out in pieces, each starting at the last point of
    // the one before. The drawing may rewrite a piece, so each is a copy.
    std::vector<CPoint3D> piece;
    int start = 0;
    for (; n - start > kCurvePiece; start += kCurvePiece - 1) {
        piece.assign(points.begin() + start, points.begin() + start + kCurvePiece);
        DrawLine(dc, view, kCurveType, piece, kCurvePiece, line);
    }
    piece.assign(points.begin() + start, points.begin() + n);
    DrawLine(dc, view, kCurveType, piece, n - start, line);
}
