// The outline of a cookie-cut group as one polyline: its material (the
// member of fill 98) less every cutter (fill 99) that overlaps it. A cutter
// wholly inside leaves a hole, which the outline keeps by running in to it
// and back along one bridge, so that the one polyline encloses what the
// group shows.
#include "commands/exec/exec_lines_support.h"
#include "commands/exec/krd_cmd_exec.h"

#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"

#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr BYTE kCutterFill = 99;
constexpr int kLineType = 1;

QPainterPath AreaOf(const std::vector<CPoint3D>& outline)
{
    QPolygonF polygon;
    for (const CPoint3D& p : outline)
        polygon << QPointF(p.x, p.y);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (polygon.size() >= 3) {
        path.addPolygon(polygon);
        path.closeSubpath();
    }
    return path;
}

// Twice the signed area: above 0 counter-clockwise.
double SignedArea2(const QPolygonF& ring)
{
    double sum = 0.0;
    for (int i = 0; i + 1 < ring.size(); ++i)
        sum += ring[i].x() * ring[i + 1].y() - ring[i + 1].x() * ring[i].y();
    if (!ring.isEmpty() && ring.first() != ring.last())
        sum += ring.last().x() * ring.first().y() - ring.first().x() * ring.last().y();
    return sum;
}

QPolygonF Open(QPolygonF ring)
{
    if (ring.size() > 1 && ring.first() == ring.last())
        ring.removeLast();
    return ring;
}

// The outer ring with the hole joined in at their nearest vertices: out to
// the hole, round it the other way, and back along the same bridge.
QPolygonF Bridge(const QPolygonF& outer, QPolygonF hole)
{
    if ((SignedArea2(outer) > 0.0) == (SignedArea2(hole) > 0.0))
        std::reverse(hole.begin(), hole.end());
    int bi = 0, bj = 0;
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < outer.size(); ++i)
        for (int j = 0; j < hole.size(); ++j) {
            const QPointF d = outer[i] - hole[j];
            const double dd = d.x() * d.x() + d.y() * d.y();
            if (dd < best)
                best = dd, bi = i, bj = j;
        }
    QPolygonF joined;
    for (int i = 0; i <= bi; ++i)
        joined << outer[i];
    for (int k = 0; k <= hole.size(); ++k)
        joined << hole[(bj + k) % hole.size()];
    for (int i = bi; i < outer.size(); ++i)
        joined << outer[i];
    return joined;
}

} // namespace

int CKrdCmdExec::BuildOutlineEntity(CEntity* group)
{
    if (!m_document || !group || !group->IsCookieCut())
        return 0;
    CKrdDoc& doc = *m_document;
    auto& cut = static_cast<CGroup&>(*group);
    CEntity* material = cut.FindCookieCutMember();
    if (!material)
        return 0;
    QPainterPath area = AreaOf(exec_lines::OutlineOf(doc, *material));
    for (int id : cut.GetMemberIDs()) {
        CEntity* member = doc.GetEntity(id);
        if (!member || member->IsErased() || member == material
            || (member->GetFillKind() != kCutterFill && !member->IsCookieCut()))
            continue;
        std::vector<CPoint3D> stamp;
        if (member->IsCookieCut()) {
            if (CEntity* base = static_cast<CGroup&>(*member).FindCookieCutMember())
                stamp = exec_lines::OutlineOf(doc, *base);
        } else {
            stamp = exec_lines::OutlineOf(doc, *member);
        }
        area = area.subtracted(AreaOf(stamp));
    }
    area = area.simplified();
    // The largest piece is the outline; the rings inside it are its holes.
    const QList<QPolygonF> rings = area.toSubpathPolygons();
    int outerIndex = -1;
    double largest = 0.0;
    for (int i = 0; i < rings.size(); ++i) {
        const double a = std::fabs(SignedArea2(rings[i]));
        if (a > largest)
            largest = a, outerIndex = i;
    }
    if (outerIndex < 0)
        return 0;
    QPolygonF outline = Open(rings[outerIndex]);
    for (int i = 0; i < rings.size(); ++i) {
        const QPolygonF ring = Open(rings[i]);
        if (i == outerIndex || ring.size() < 3
            || !rings[outerIndex].containsPoint(ring.first(), Qt::OddEvenFill))
            continue;
        outline = Bridge(outline, ring);
    }
    if (outline.size() < 3)
        return 0;
    std::vector<CPoint3D> points;
    points.reserve(std::size_t(outline.size()) + 1);
    for (const QPointF& p : outline)
        points.emplace_back(p.x(), p.y(), 0.0);
    points.push_back(points.front());
    const int n = int(points.size());
    if (!doc.AddEntity(kLineType, points.data(), n, ""))
        return 0;
    return doc.GetNextEntityID() - 1;
}
