// Contour offset: the closed contour at a fixed distance beside a closed
// contour, on the left of its direction of travel, made as a line object;
// and the small contour utilities the text outline uses.
#include "commands/exec/krd_cmd_exec.h"

#include "document/krd_doc.h"
#include "geometry/offset_segments.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSamePoint = 1e-5;
constexpr double kNoTurn = 1e-6;

// The turn at b between a and c, with values too small to tell counting as
// none.
double Turn(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c)
{
    const double t = TurnOf(a, b, c);
    return std::fabs(t) < kNoTurn ? 0.0 : t;
}

} // namespace

int CKrdCmdExec::ContourOrientation(const CPoint3D* points, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        const CPoint3D& a = points[i];
        const CPoint3D& b = points[(i + 1) % count];
        sum += (a.x - b.x) * (a.y + b.y);
    }
    return sum > 0.0 ? 1 : (sum < 0.0 ? -1 : 0);
}

void CKrdCmdExec::SortAlongSegment(CPoint3D start, CPoint3D* points, int count)
{
    if (count < 2)
        return;
    const double angle = std::atan2(start.y - points[1].y, start.x - points[1].x);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Turned so that the ray from the start through the second point runs
    // along -x: larger x first is then nearer the start first.
    for (int i = 0; i < count; ++i) {
        const double dx = points[i].x - start.x;
        const double dy = points[i].y - start.y;
        points[i].x = start.x + dx * c + dy * s;
        points[i].y = start.y - dx * s + dy * c;
    }
    std::stable_sort(
        points, points + count, [](const CPoint3D& a, const CPoint3D& b) { return a.x > b.x; });
    for (int i = 0; i < count; ++i) {
        const double dx = points[i].x - start.x;
        const double dy = points[i].y - start.y;
        points[i].x = start.x + dx * c - dy * s;
        points[i].y = start.y + dx * s + dy * c;
    }
}

int CKrdCmdExec::OffsetContourSide(
    std::vector<CPoint3D>& points, int count, int* lastId, int outside, double distance, int index)
{
    count = std::clamp(count, 0, int(points.size()));
    if (!outside)
        std::reverse(points.begin(), points.begin() + count);
    return OffsetContour(points, count, lastId, outside, distance, index);
}

int CKrdCmdExec::OffsetContour(
    std::vector<CPoint3D>& points, int count, int* lastId, int outside, double distance, int index)
{
    (void)outside;
    (void)index;
    if (!m_document)
        return 0;
    // Points that repeat their predecessor would give segments of no length.
    std::vector<CPoint3D> contour(
        points.begin(), points.begin() + std::clamp(count, 0, int(points.size())));
    for (std::size_t i = contour.size(); i-- > 1;) {
        if (std::fabs(contour[i].x - contour[i - 1].x) < kSamePoint
            && std::fabs(contour[i].y - contour[i - 1].y) < kSamePoint)
            contour.erase(contour.begin() + std::ptrdiff_t(i));
    }
    if (!contour.empty()
        && (contour.front().x != contour.back().x || contour.front().y != contour.back().y))
        contour.push_back(contour.front());
    const int n = int(contour.size());

    // Which way the corners turn: left everywhere (trimmed offsets), or not
    // (mitred offsets, which a right turn needs and which agree with the
    // trimmed ones at a left turn whose sides are long enough).
    bool allLeft = n >= 4;
    for (int i = 0; allLeft && i + 1 < n; ++i) {
        const CPoint3D& before = contour[std::size_t(i == 0 ? n - 2 : i - 1)];
        if (Turn(before, contour[std::size_t(i)], contour[std::size_t(i + 1)]) <= 0.0)
            allLeft = false;
    }

    std::vector<CPoint3D> work(std::size_t(std::max(n, 0) + 50) * 2);
    int produced = 0;
    if (n >= 2) {
        if (allLeft)
            OffsetAndTrimSegments(contour.data(), work.data(), n, &produced, distance);
        else
            OffsetSegments(contour.data(), work.data(), n, &produced, distance);
    }
    if (produced < 4)
        return 0;
    const double code = allLeft ? kInnerOffsetCode : kOuterOffsetCode;
    for (int i = 0; i < produced; ++i)
        work[std::size_t(i)].flag = code;
    int start = 0;
    JoinOffsetSegments(contour.data(), n, work.data(), &start, &produced, distance);
    if (produced < 4)
        return 0;

    std::vector<CPoint3D> outline(work.begin() + start, work.begin() + start + produced);
    for (CPoint3D& point : outline)
        point.z = 0.0;
    const int id = m_document->GetNextEntityID();
    m_document->AddEntity(kLineType, outline.data(), int(outline.size()), "");
    if (m_document->GetNextEntityID() == id)
        return 0;
    if (lastId)
        *lastId = id;
    return 1;
}
