/*
 * Builds closed outlines at a set distance around a drawing's objects, and takes them away again.
 * An adding run notes the next entity id and the modified state, picks the objects whose boxes lie
 * in no other object's box, adds one polyline for each and then merges the outlines that overlap.
 * If a border cannot be made, the run deletes what it added. The noted values stay in the object,
 * so a later removal through the same object can also put the id counter and modified state back.
 */
#include "document/krd_weed.h"

#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "geometry/arc_points.h"
#include "geometry/entity_tessellation.h"

#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <vector>

IMPLEMENT_DYNCREATE(CKrdWeed, CObject)

namespace {

constexpr int kWeedLineType = 1;
constexpr int kWeedEllipse = 2;
constexpr int kWeedBackArc = 5;
constexpr int kWeedEllipseArc = 7;
constexpr int kWeedCircleArc = 16;
constexpr int kWeedTextArc = 22;
constexpr BYTE kBorderBit = 0x80;
// Contains kBorderBit, which is how AddBorders skips borders already present and RemoveBorders
// finds the ones to delete.
constexpr BYTE kBorderFlags = 0x81; // selected and border
constexpr int kCircleSteps = 18;

struct Extents {
    CPoint3D lo, hi;
};

std::vector<CPoint3D> PointsOf(const CKrdDoc& doc, int id)
{
    const int n = doc.GetEntityPointCount(id);
    std::vector<CPoint3D> points(static_cast<std::size_t>(std::max(n, 0)));
    if (n > 0)
        doc.GetEntityPoints(id, 0, n, points.data());
    return points;
}

// Gives five points, the first repeated to close the outline. A box from (0,0) to (10,5) with d =
// 2 becomes (-2,-2) to (12,7).
std::vector<CPoint3D> EnlargedBox(const Extents& e, double d)
{
    return { CPoint3D(e.lo.x - d, e.lo.y - d, 0), CPoint3D(e.hi.x + d, e.lo.y - d, 0),
        CPoint3D(e.hi.x + d, e.hi.y + d, 0), CPoint3D(e.lo.x - d, e.hi.y + d, 0),
        CPoint3D(e.lo.x - d, e.lo.y - d, 0) };
}

// The border of one object, or nothing when it cannot have one (a circle
// whose radius would fall below zero): `ok` says which.
std::vector<CPoint3D> BorderOf(
    const CKrdDoc& doc, int id, int type, const Extents& e, double d, double zoom, bool* ok)
{
    *ok = true;
    std::vector<CPoint3D> points = PointsOf(doc, id);
    // The first point is the centre. The radius is measured to the third point of a text arc that
    // has one, otherwise to the last point. With the centre at (0,0), that point at (3,4) and d =
    // 1, the border has radius 6.
    if ((type == kWeedCircleArc || type == kWeedTextArc) && points.size() >= 2) {
        const CPoint3D c = points[0];
        const CPoint3D& on = type == kWeedTextArc && points.size() >= 3 ? points[2] : points.back();
        const double r = std::hypot(on.x - c.x, on.y - c.y) + d;
        // A negative d can shrink the circle past its centre: radius 5 with d = -6 gives -1, which
        // makes the caller undo the whole run.
        if (r < 0.0) {
            *ok = false;
            return {};
        }
        std::vector<CPoint3D> circle = { CPoint3D(c.x, c.y, 0), CPoint3D(c.x + r, c.y, 0) };
        int count = 2;
        GenerateCircleArcPoints(circle, &count, kCircleSteps);
        circle.resize(std::size_t(std::max(count, 0)));
        return circle;
    }
    if ((type == kWeedEllipse || type == kWeedBackArc || type == kWeedEllipseArc)
        && !points.empty()) {
        // The outline of the whole ellipse, each point moved d further out
        // from the centre: the axis ends move by d, as the axes grow.
        const CPoint3D c = points[0];
        int count = int(points.size());
        TessellateEntity(WORD(kWeedEllipse), points, &count, zoom);
        points.resize(std::size_t(std::max(count, 0)));
        for (CPoint3D& p : points) {
            const double r = std::hypot(p.x - c.x, p.y - c.y);
            // Scales the point along its ray from the centre. At a distance of 10 with d = 2, k is
            // 1.2 and the point lands at 12; with d = -12, k is -0.2 and the border is refused. A
            // point on the centre has no direction, so it stays where it is.
            const double k = r > 0.0 ? (r + d) / r : 1.0;
            if (!(k >= 0.0)) {
                *ok = false;
                return {};
            }
            p = CPoint3D(c.x + (p.x - c.x) * k, c.y + (p.y - c.y) * k, 0);
        }
        // The first point is repeated to close the outline. With fewer than three points there is
        // no area, and the enlarged box below is used instead.
        if (points.size() >= 3) {
            points.push_back(points.front());
            return points;
        }
    }
    // Everything else (lines, texts, curves, symbols, groups): its box
    // enlarged by d on every side.
    return EnlargedBox(e, d);
}

QPainterPath AreaOf(const CKrdDoc& doc, int id)
{
    QPolygonF polygon;
    for (const CPoint3D& p : PointsOf(doc, id))
        polygon << QPointF(p.x, p.y);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // Fewer than three points leave the path empty, so it intersects nothing and is not merged.
    if (polygon.size() >= 3) {
        path.addPolygon(polygon);
        path.closeSubpath();
    }
    return path;
}

// The outer ring of a union: its largest piece.
std::vector<CPoint3D> OuterRing(const QPainterPath& path)
{
    const QList<QPolygonF> rings = path.simplified().toSubpathPolygons();
    const QPolygonF* best = nullptr;
    double largest = -1.0;
    for (const QPolygonF& ring : rings) {
        const QRectF box = ring.boundingRect();
        // Size is judged by the bounding box, not the true area. The box of a hole cannot exceed
        // that of the ring around it, so holes lose and are dropped from the joined outline.
        const double a = box.width() * box.height();
        if (a > largest)
            largest = a, best = &ring;
    }
    std::vector<CPoint3D> points;
    if (best)
        for (const QPointF& p : *best)
            points.emplace_back(p.x(), p.y(), 0.0);
    if (!points.empty()
        && (points.front().x != points.back().x || points.front().y != points.back().y))
        points.push_back(points.front());
    return points;
}

} // namespace

CKrdWeed::CKrdWeed(CKrdDoc* document)
    : m_document(document)
{
}

int CKrdWeed::Run(int mode, double distance)
{
    if (!m_document)
        return 0;
    if (mode == 0) {
        RemoveBorders();
        return 1;
    }
    return AddBorders(distance);
}

int CKrdWeed::AddBorders(double d)
{
    CKrdDoc& doc = *m_document;
    const int start = doc.GetNextEntityID();
    CViewPort* view = doc.GetActiveView();
    if (start <= 1 || !view || !std::isfinite(d))
        return 0;
    // Noted only once the checks above have passed, so a refused call keeps what an earlier run
    // noted for its removal.
    m_startId = start;
    m_wasModified = doc.IsModified() ? 1 : 0;

    // The top-level objects and their boxes, before any border is made.
    std::vector<int> objects;
    std::vector<Extents> boxes;
    for (int id : doc.GetRootGroup()->GetMemberIDs()) {
        CEntity* entity = id > 0 ? doc.GetEntity(id) : nullptr;
        if (!entity || entity->IsErased() || (entity->GetMark() & kBorderBit))
            continue;
        Extents e;
        if (!doc.GetEntityExtents(id, &e.lo, &e.hi))
            continue;
        // The two lists grow together: boxes[i] belongs to objects[i], and the loops below rely on
        // that.
        objects.push_back(id);
        boxes.push_back(e);
    }
    const auto insideOther = [&](std::size_t i) {
        for (std::size_t j = 0; j < objects.size(); ++j)
            if (j != i && boxes[i].lo.x >= boxes[j].lo.x && boxes[i].lo.y >= boxes[j].lo.y
                && boxes[i].hi.x <= boxes[j].hi.x
                && boxes[i].hi.y <= boxes[j].hi.y
                // Of two objects with the same box the first keeps its border.
                && !(boxes[i].lo.x == boxes[j].lo.x && boxes[i].lo.y == boxes[j].lo.y
                    && boxes[i].hi.x == boxes[j].hi.x && boxes[i].hi.y == boxes[j].hi.y && i < j))
                return true;
        return false;
    };

    std::vector<int> borders;
    const auto add = [&](std::vector<CPoint3D>& points) {
        if (points.size() < 2
            || !doc.AddEntity(kWeedLineType, points.data(), int(points.size()), ""))
            return false;
        // AddEntity does not hand back an id here. The new entity is taken to have the id just
        // below the counter, so this must be read before something else is added.
        const int id = doc.GetNextEntityID() - 1;
        // Marked as it is made, so that nothing can leave it unmarked.
        doc.SetEntityFlags(id, kBorderFlags);
        borders.push_back(id);
        return true;
    };
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (insideOther(i))
            continue;
        bool ok = true;
        std::vector<CPoint3D> border = BorderOf(doc, objects[i], doc.GetEntityType(objects[i]),
            boxes[i], d, view->GetZoomFactor(), &ok);
        if (!ok || !add(border)) {
            RollBack(borders);
            return 0;
        }
    }

    // Borders that cross become one outline.
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t a = 0; a < borders.size() && !joined; ++a)
            for (std::size_t b = a + 1; b < borders.size() && !joined; ++b) {
                const QPainterPath pa = AreaOf(doc, borders[a]);
                const QPainterPath pb = AreaOf(doc, borders[b]);
                if (!pa.intersects(pb))
                    continue;
                std::vector<CPoint3D> outline = OuterRing(pa.united(pb));
                // A closed ring needs at least four points, a triangle with its first point
                // repeated. A pair giving less stays as two borders.
                if (outline.size() < 4)
                    continue;
                const int first = borders[a], second = borders[b];
                // The joined outline is added before the two old ones are deleted, so on failure
                // both are still listed for RollBack.
                if (!add(outline)) {
                    RollBack(borders);
                    return 0;
                }
                for (int gone : { first, second })
                    if (CEntity* entity = doc.GetEntity(gone))
                        entity->Delete();
                // b is greater than a, so erasing b first keeps a valid. From [A,B,C] with A and C
                // crossing, the list becomes [A,B,C,D], then [A,B,D], then [B,D].
                borders.erase(borders.begin() + std::ptrdiff_t(b));
                borders.erase(borders.begin() + std::ptrdiff_t(a));
                joined = true;
            }
    }
    return borders.empty() ? 0 : 1;
}

void CKrdWeed::RollBack(const std::vector<int>& borders)
{
    CKrdDoc& doc = *m_document;
    for (int id : borders)
        if (CEntity* entity = doc.GetEntity(id)) {
            // The redraw is asked for while the entity still exists; after Delete its area could
            // no longer be taken from it.
            entity->InvalidateInViews(nullptr, 0);
            entity->Delete();
        }
    Restore();
}

void CKrdWeed::Restore()
{
    CKrdDoc& doc = *m_document;
    if (m_startId > 0) {
        bool laterLeft = false;
        // The counter goes back only if no entity is found from the noted id upwards, since
        // otherwise an id in use would be given out again. With 41 noted and borders 41 to 43 gone
        // it returns to 41; if 44 still exists it stays.
        for (int id = m_startId; id < doc.GetNextEntityID() && !laterLeft; ++id)
            laterLeft = doc.GetEntity(id) != nullptr;
        if (!laterLeft)
            doc.SetNextEntityID(m_startId);
        doc.SetModifiedFlag(m_wasModified ? TRUE : FALSE);
        // One run is restored once. Further removals leave the id counter and modified state alone
        // until borders are added again.
        m_startId = -1;
    }
    doc.UpdateLayerUsage();
}

void CKrdWeed::RemoveBorders()
{
    CKrdDoc& doc = *m_document;
    // Collected first and deleted afterwards, so that deleting cannot disturb the member list
    // while it is walked. Every marked entity goes, including borders from earlier runs.
    std::vector<CEntity*> gone;
    for (int id : doc.GetRootGroup()->GetMemberIDs())
        if (CEntity* entity = id > 0 ? doc.GetEntity(id) : nullptr;
            entity && (entity->GetMark() & kBorderBit))
            gone.push_back(entity);
    for (CEntity* entity : gone) {
        if (!entity->IsErased())
            entity->InvalidateInViews(nullptr, 0);
        entity->Delete();
    }
    Restore();
}
