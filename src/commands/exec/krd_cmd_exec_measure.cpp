// Measuring: direction and distance of two points, the angle between two
// lines, the area of a polygon. The results go to the document (automation
// reads them there) and, unless the document says not to, into the result
// dialogs, which the application shows.
#include "commands/exec/krd_cmd_exec.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/line_intersection.h"
#include "geometry/polygon_area.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.1415926535898;
constexpr double kDegreesPerRadian = 57.295779513082195;
constexpr int kLinesOnlyReason = 64368;
constexpr double kPickTolerance = 20.0;
constexpr int kPickLines = 1;
// The pick hands back the hit segment's two ends.
constexpr int kPickSegmentEnds = 0x1000;

// The result dialogs run modally, with the main frame's modal flag set.
template <class Show> void ShowModal(Show show)
{
    CFrameContext& frame = GetFrameContext();
    const BOOL previous = frame.SetModalActive(TRUE);
    show(GetAppContext());
    frame.SetModalActive(previous);
}

// The two ends of the segment of a line found near the point, as the pick
// hands them back; the point moves onto the line. FALSE when no line is
// there.
BOOL PickLineSegment(CKrdDoc& doc, CPoint3D& point, CPoint3D ends[2])
{
    CViewPort* view = doc.GetActiveView();
    int id = -1;
    int segment = -1;
    return doc.PickEntity(view, point, &id, &segment, kPickLines | kPickSegmentEnds, kPickTolerance,
               nullptr, ends)
        && segment >= 0;
}

} // namespace

int CKrdCmdExec::MeasureAngleDistance(CPoint3D* points, int count)
{
    if (!m_document || count < 2)
        return 0;
    double dx = 0.0;
    double dy = 0.0;
    double distance = 0.0;
    double angle = 0.0;
    Delta2D(points[0].x, points[0].y, points[1].x, points[1].y, &dx, &dy, &distance);
    VectorAngle(dx, dy, &angle);
    m_document->SetMeasuredAngle(angle);
    m_document->SetMeasuredDistance(distance);
    if (m_document->GetShowMeasureResults()) {
        const double unit = m_document->GetDrawingUnit();
        const double shown = unit != 0.0 ? distance / unit : distance;
        ShowModal(
            [&](CAppContext& app) { app.ShowAngleDistanceResult(angle * 180.0 / kPi, shown); });
    }
    return 1;
}

int CKrdCmdExec::MeasureLineAngle(CPoint3D* points, int count)
{
    if (!m_document || count < 2)
        return 0;
    CPoint3D first[2];
    CPoint3D second[2];
    if (!PickLineSegment(*m_document, points[0], first)
        || !PickLineSegment(*m_document, points[1], second)) {
        GetAppContext().SetCommandErrorId(kLinesOnlyReason);
        return 0;
    }
    double degrees = 0.0;
    double x = 0.0;
    double y = 0.0;
    // Parallel or degenerate lines meet nowhere: their angle is 0.
    if (IntersectLines2D(first[0].x, first[0].y, first[1].x, first[1].y, second[0].x, second[0].y,
            second[1].x, second[1].y, &x, &y, 0)
        >= 0) {
        double a1 = 0.0;
        double a2 = 0.0;
        double sweep = 0.0;
        VectorAngle(points[0].x - x, points[0].y - y, &a1);
        VectorAngle(points[1].x - x, points[1].y - y, &a2);
        AngleDifference(a1, a2, &sweep);
        degrees = sweep * kDegreesPerRadian;
        if (degrees > 180.0)
            degrees = 360.0 - degrees;
    }
    m_document->SetMeasuredAngle(degrees);
    if (m_document->GetShowMeasureResults())
        ShowModal([&](CAppContext& app) { app.ShowLineAngleResult(degrees); });
    return 1;
}

int CKrdCmdExec::MeasureArea(std::vector<CPoint3D>& points, int count)
{
    if (!m_document)
        return 0;
    count = std::clamp(count, 0, int(points.size()));
    if (count > 0 && (points[0].x != points[count - 1].x || points[0].y != points[count - 1].y)) {
        points.resize(std::size_t(count));
        points.push_back(points[0]);
        ++count;
    }
    double area = 0.0;
    double x = 0.0;
    double y = 0.0;
    PolygonAreaCentroid(points.data(), count, &area, &x, &y);
    area = std::fabs(area);
    const double unit = m_document->GetDrawingUnit();
    if (unit != 0.0)
        area /= unit * unit;
    ShowModal([&](CAppContext& app) { app.ShowAreaResult(area); });
    return 1;
}
