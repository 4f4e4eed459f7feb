// Section Cutoff and Section Delete: lines, curves, arrows, circles, arcs,
// ellipses, elliptic and back arcs and smooth Bezier curves that cross the
// sides of a box are cut into pieces that end on the sides; Section Delete
// then deletes what lies inside the box.
//
// Every piece of the command is planned before the drawing changes, and the
// pieces are made together: when the document refuses one, the pieces made so
// far go again and the drawing stays as it was. An object that is not cut is
// left alone and keeps its id.
#include "commands/exec/krd_cmd_exec.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/group.h"
#include "geometry/ellipse_axes.h"
#include "geometry/line_intersection.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr WORD kSectionDeleteCommand = 10313;
constexpr BYTE kLayerVisible = 2;
constexpr BYTE kLayerEditable = 4;
constexpr BYTE kSelectedMark = 1;
constexpr int kCurveBudget = 200;
constexpr double kSameControlPoint = 1e-8;

bool SamePlanePoint(const CPoint3D& a, const CPoint3D& b)
{
    return a.x == b.x && a.y == b.y;
}

bool NearXY(const CPoint3D& a, const CPoint3D& b, double tolerance)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

struct CutoffBox {
    double xmin;
    double ymin;
    double xmax;
    double ymax;
    double tol;
};

// One planned piece: its points and, for the pieces of an arrow, whether it
// keeps the head.
struct PlannedPiece {
    std::vector<CPoint3D> points;
    bool arrowHead = false;
};

// The pieces of one cut object and what they take over from it.
struct PlannedCut {
    int sourceId = 0;
    std::unique_ptr<CDrawEntity> params;
    BYTE fillMode = 0;
    signed char arrowLineType = 0;
    CPoint3D heads[2];
    std::vector<PlannedPiece> pieces;
};

bool IsEligible(CKrdDoc& doc, const CEntity& entity, bool selectedOnly)
{
    const BYTE layer = doc.GetLayerFlags(entity.GetLayer());
    if ((layer & (kLayerVisible | kLayerEditable)) != (kLayerVisible | kLayerEditable))
        return false;
    return !selectedOnly || (entity.GetMark() & kSelectedMark);
}

// Both ends beyond the same side of the box grown by the tolerance.
bool SegmentMissesBox(const CPoint3D& a, const CPoint3D& b, const CutoffBox& box)
{
    return (a.x + box.tol < box.xmin && b.x + box.tol < box.xmin)
        || (a.x - box.tol > box.xmax && b.x - box.tol > box.xmax)
        || (a.y + box.tol < box.ymin && b.y + box.tol < box.ymin)
        || (a.y - box.tol > box.ymax && b.y - box.tol > box.ymax);
}

// The crossings of segment a-b with the four sides, each side extended by
// the tolerance, in order of distance from a.
void FindSideCrossings(CKrdCmdExec& exec, const CPoint3D& a, const CPoint3D& b,
    const CutoffBox& box, std::vector<CPoint3D>& crossings)
{
    const double t = box.tol;
    struct Side {
        CPoint3D from;
        CPoint3D to;
        CPoint3D corner1;
        CPoint3D corner2;
    };
    const Side sides[] = {
        { { box.xmin - t, box.ymin, 0 }, { box.xmax + t, box.ymin, 0 }, { box.xmin, box.ymin, 0 },
            { box.xmax, box.ymin, 0 } },
        { { box.xmin, box.ymin - t, 0 }, { box.xmin, box.ymax + t, 0 }, { box.xmin, box.ymin, 0 },
            { box.xmin, box.ymax, 0 } },
        { { box.xmax, box.ymax + t, 0 }, { box.xmax, box.ymin - t, 0 }, { box.xmax, box.ymax, 0 },
            { box.xmax, box.ymin, 0 } },
        { { box.xmax + t, box.ymax, 0 }, { box.xmin - t, box.ymax, 0 }, { box.xmax, box.ymax, 0 },
            { box.xmin, box.ymax, 0 } },
    };
    for (const Side& side : sides) {
        double x = 0.0;
        double y = 0.0;
        const int result = IntersectLines2D(
            side.from.x, side.from.y, side.to.x, side.to.y, a.x, a.y, b.x, b.y, &x, &y, 1);
        if (result >= 1) {
            exec.InsertByDistance(crossings, a.x, a.y, x, y, box.tol);
        } else if (result < -1) {
            // A segment lying on the side: the ends of the overlap.
            const int flags = -result;
            const CPoint3D* ends[] = { &side.corner1, &side.corner2, &a, &b };
            const int bits[] = { kIntersectAtPoint1, kIntersectAtPoint2, kIntersectAtPoint3,
                kIntersectAtPoint4 };
            for (int k = 0; k < 4; ++k) {
                if (flags & bits[k])
                    exec.InsertByDistance(crossings, a.x, a.y, ends[k]->x, ends[k]->y, box.tol);
            }
        }
    }
}

// Plans the pieces of a line, curve or arrow; false when it is not cut.
bool PlanLineCut(
    CKrdCmdExec& exec, CKrdDoc& doc, CEntity& entity, const CutoffBox& box, PlannedCut& cut)
{
    const int type = entity.GetTypeCode();
    int count = entity.GetPointCount();
    if (count < 2)
        return false;
    cut.sourceId = entity.GetID();
    cut.params = std::make_unique<CDrawEntity>(&doc);
    std::vector<CPoint3D> outline(static_cast<std::size_t>(count));
    doc.GetEntityData(entity.GetID(), cut.params.get(), outline.data(), nullptr, nullptr);
    cut.fillMode = entity.GetFillKind();

    std::vector<CPoint3D> controls;
    CPoint3D tip;
    if (type == kCurveType) {
        controls = outline;
        GenerateCurvePoints(outline, &count, nullptr, kCurveBudget);
        outline.resize(std::size_t(std::max(count, 0)));
    } else if (type == kArrowType) {
        if (count < 4)
            return false;
        cut.arrowLineType = entity.GetLineType();
        cut.params->SetTypeCode(kLineType);
        cut.params->SetLineType(0);
        tip = outline[std::size_t(count - 3)];
        cut.heads[0] = outline[std::size_t(count - 2)];
        cut.heads[1] = outline[std::size_t(count - 1)];
        count -= 2;
        outline.resize(std::size_t(count));
    }
    if (count < 2)
        return false;

    const auto isControlPoint = [&controls](const CPoint3D& p) {
        return std::any_of(controls.begin(), controls.end(),
            [&p](const CPoint3D& c) { return NearXY(p, c, kSameControlPoint); });
    };
    const auto addPiece = [&](std::vector<CPoint3D> points) {
        PlannedPiece piece;
        piece.arrowHead = type == kArrowType && NearXY(points.back(), tip, kSameControlPoint);
        piece.points = std::move(points);
        cut.pieces.push_back(std::move(piece));
    };

    bool wasCut = false;
    std::vector<CPoint3D> output;
    std::vector<CPoint3D> crossings;
    for (int i = 0; i + 1 < count; ++i) {
        const CPoint3D& a = outline[std::size_t(i)];
        const CPoint3D& b = outline[std::size_t(i + 1)];
        if (type == kCurveType ? isControlPoint(a)
                               : (output.empty() || !SamePlanePoint(output.back(), a)))
            output.push_back(a);
        if (SegmentMissesBox(a, b, box))
            continue;
        FindSideCrossings(exec, a, b, box, crossings);
        if (crossings.empty())
            continue;
        if (output.empty() || !SamePlanePoint(output.back(), crossings.front()))
            output.push_back(crossings.front());
        if (output.size() >= 2)
            addPiece(output);
        for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
            if (!SamePlanePoint(crossings[k], crossings[k + 1]))
                addPiece({ crossings[k], crossings[k + 1] });
        }
        output.assign(1, crossings.back());
        crossings.clear();
        wasCut = true;
    }
    if (!wasCut)
        return false;
    const CPoint3D& last = outline[std::size_t(count - 1)];
    if (output.empty() || !SamePlanePoint(output.back(), last))
        output.push_back(last);
    if (output.size() >= 2)
        addPiece(output);
    return true;
}

// Makes one piece; its id, or -1 when the document made nothing.
// Makes one piece and appends the ids it took to `made`: a line longer than
// the document keeps in one entity comes in several, each of which a
// roll-back must take away. False when the document refused it.
bool MakePiece(CKrdDoc& doc, PlannedCut& cut, const PlannedPiece& piece, std::vector<int>& made)
{
    CDrawEntity& params = *cut.params;
    std::vector<CPoint3D> points = piece.points;
    for (CPoint3D& point : points)
        point.z = 0.0;
    if (piece.arrowHead) {
        points.push_back(cut.heads[0]);
        points.push_back(cut.heads[1]);
    }
    // The entities the document makes of it: lines are cut into chunks that
    // share their ends.
    int chunks = 1;
    if (params.GetTypeCode() == kLineType) {
        chunks = 0;
        for (int remaining = int(points.size()); remaining > 1;
             remaining -= std::min(remaining, CKrdDoc::kMaxLinePoints) - 1)
            ++chunks;
    }
    const int id = doc.GetNextEntityID();
    const int added = doc.AddEntityChunked(&params, "", points.data(), int(points.size()));
    const int next = doc.GetNextEntityID();
    bool whole = added && next - id == std::max(chunks, 1);
    for (int chunk = id; chunk < next; ++chunk) {
        if (doc.GetEntity(chunk))
            made.push_back(chunk);
        else
            whole = false;
    }
    if (!whole)
        return false;
    // The chunks are cut from the end backwards: the first holds the tip.
    if (piece.arrowHead) {
        doc.SetEntityType(id, BYTE(kArrowType));
        doc.SetEntityLineType(id, cut.arrowLineType);
    }
    for (int chunk = id; chunk < next; ++chunk)
        doc.SetEntityFillMode(chunk, cut.fillMode);
    return true;
}

void DeleteEntity(CKrdDoc& doc, int id)
{
    if (CEntity* entity = doc.GetEntity(id)) {
        entity->EraseFromViews();
        entity->Delete();
    }
}

// Takes a cut or deleted object out of the drawing so that Undo brings it
// back.
void EraseEntity(CKrdDoc& doc, int id)
{
    if (CEntity* entity = doc.GetEntity(id)) {
        entity->EraseFromViews();
        entity->Erase(1);
    }
}

// Plans the arcs of a circle or circular arc between its crossings with the
// box sides, counter-clockwise from the first crossing found (an arc from its
// start); false when it crosses fewer than twice.
bool PlanArcCut(
    CKrdCmdExec& exec, CKrdDoc& doc, CEntity& entity, const CutoffBox& box, PlannedCut& cut)
{
    const int count = entity.GetPointCount();
    if (count < 3)
        return false;
    cut.sourceId = entity.GetID();
    cut.params = std::make_unique<CDrawEntity>(&doc);
    std::vector<CPoint3D> points(static_cast<std::size_t>(count));
    doc.GetEntityData(entity.GetID(), cut.params.get(), points.data(), nullptr, nullptr);
    cut.fillMode = entity.GetFillKind();
    const CPoint3D centre = points[0];
    const bool full = NearXY(points[1], points[2], kSameControlPoint);

    std::vector<CPoint3D> list;
    std::vector<double> angles;
    if (!full)
        exec.InsertByAngle(list, centre.x, centre.y, points[1].x, points[1].y, angles);
    struct Side {
        CPoint3D from;
        CPoint3D to;
        bool vertical;
    };
    const Side sides[] = {
        { { box.xmin, box.ymin, 0 }, { box.xmin, box.ymax, 0 }, true },
        { { box.xmin, box.ymax, 0 }, { box.xmax, box.ymax, 0 }, false },
        { { box.xmax, box.ymax, 0 }, { box.xmax, box.ymin, 0 }, true },
        { { box.xmax, box.ymin, 0 }, { box.xmin, box.ymin, 0 }, false },
    };
    for (const Side& side : sides) {
        double x[2] = { (side.from.x + side.to.x) / 2, 0.0 };
        double y[2] = { (side.from.y + side.to.y) / 2, 0.0 };
        const int hits = exec.IntersectSegmentWithEntity(
            side.from, side.to, x[0], y[0], x[1], y[1], cut.sourceId);
        if (hits != 1 && hits != 2)
            continue;
        for (int k = 0; k < hits; ++k) {
            if (side.vertical && y[k] >= box.ymin && y[k] <= box.ymax)
                exec.InsertByAngle(list, centre.x, centre.y, side.from.x, y[k], angles);
            else if (!side.vertical && x[k] >= box.xmin && x[k] <= box.xmax)
                exec.InsertByAngle(list, centre.x, centre.y, x[k], side.from.y, angles);
        }
    }
    if (list.size() <= 1)
        return false;
    const CPoint3D closing = full ? list.front() : points[2];
    if (!NearXY(list.back(), closing, 0.01))
        list.push_back(closing);
    for (std::size_t k = 0; k + 1 < list.size(); ++k) {
        PlannedPiece piece;
        piece.points = { CPoint3D(centre.x, centre.y, 0), list[k], list[k + 1],
            CPoint3D(centre.x, centre.y, 0) };
        cut.pieces.push_back(std::move(piece));
    }
    return true;
}

// An ellipse, elliptic arc or back arc about its centre: first semi-axis a
// along u, second b along v (u turned a quarter counter-clockwise), and the
// parameter range of the arc, counter-clockwise from start to end (a back
// arc runs clockwise and is taken from its end to its start).
struct EllipseShape {
    CPoint3D centre;
    double a = 0.0;
    double b = 0.0;
    double ux = 1.0;
    double uy = 0.0;
    bool full = true;
    double start = 0.0;
    double end = 0.0;
    std::vector<CPoint3D> definition; // seven points: centre, ends, ..., axis ends

    double ParameterOf(const CPoint3D& p) const
    {
        const double dx = p.x - centre.x;
        const double dy = p.y - centre.y;
        return std::atan2((-dx * uy + dy * ux) / b, (dx * ux + dy * uy) / a);
    }
    CPoint3D At(double t) const
    {
        const double c = a * std::cos(t);
        const double s = b * std::sin(t);
        return CPoint3D(centre.x + c * ux - s * uy, centre.y + c * uy + s * ux, 0.0);
    }
    // Whether parameter t lies on the arc.
    bool Covers(double t) const
    {
        if (full)
            return true;
        constexpr double kTurn = 2 * 3.1415926535898;
        double span = end - start;
        while (span <= 0.0)
            span += kTurn;
        double along = t - start;
        while (along < 0.0)
            along += kTurn;
        while (along >= kTurn)
            along -= kTurn;
        return along <= span + 1e-12;
    }
};

bool ReadEllipse(const CEntity& entity, EllipseShape& shape)
{
    const int type = entity.GetTypeCode();
    int count = entity.GetPointCount();
    if (count < 3)
        return false;
    std::vector<CPoint3D> points(static_cast<std::size_t>(std::max(count, 7)));
    entity.GetPoints(points.data(), count, 0);
    if (count == 4) {
        points[5] = points[3];
        count = 6;
    }
    EllipseAxes axes;
    if (FitEllipseAxes(points, std::min(count, 7), &axes) != EllipseFit::kFitted || axes.a <= 0.0
        || axes.ratio <= 0.0)
        return false;
    if (type == kBackArcType)
        std::swap(points[1], points[2]);
    shape.centre = points[0];
    shape.a = axes.a;
    shape.b = axes.a * axes.ratio;
    shape.ux = axes.cosine;
    shape.uy = axes.sine;
    shape.full = type == kEllipseType;
    shape.start = shape.ParameterOf(points[1]);
    shape.end = shape.ParameterOf(points[2]);
    if (!shape.full && shape.start == shape.end)
        shape.full = true;
    shape.definition.assign(points.begin(), points.begin() + 7);
    // The axis ends the pieces keep.
    shape.definition[5] = shape.At(0.0);
    shape.definition[6] = shape.At(3.1415926535898 / 2);
    return true;
}

// The points where segment p-q meets the ellipse (on the arc), at most two,
// in order along the segment.
std::vector<CPoint3D> EllipseHits(
    const EllipseShape& shape, const CPoint3D& p, const CPoint3D& q, bool* lineMisses = nullptr)
{
    const auto toUnit = [&shape](const CPoint3D& w, double& x, double& y) {
        const double dx = w.x - shape.centre.x;
        const double dy = w.y - shape.centre.y;
        x = (dx * shape.ux + dy * shape.uy) / shape.a;
        y = (-dx * shape.uy + dy * shape.ux) / shape.b;
    };
    double x0, y0, x1, y1;
    toUnit(p, x0, y0);
    toUnit(q, x1, y1);
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double qa = dx * dx + dy * dy;
    const double qb = 2 * (x0 * dx + y0 * dy);
    const double qc = x0 * x0 + y0 * y0 - 1.0;
    const double disc = qb * qb - 4 * qa * qc;
    std::vector<CPoint3D> hits;
    if (lineMisses)
        *lineMisses = qa <= 0.0 || disc < 0.0;
    if (qa <= 0.0 || disc < 0.0)
        return hits;
    const double root = std::sqrt(disc);
    const double ts[] = { (-qb - root) / (2 * qa), (-qb + root) / (2 * qa) };
    for (int k = 0; k < (disc == 0.0 ? 1 : 2); ++k) {
        const double t = ts[k];
        if (t < -1e-12 || t > 1.0 + 1e-12)
            continue;
        const double angle = std::atan2(y0 + t * dy, x0 + t * dx);
        if (shape.Covers(angle))
            hits.push_back(shape.At(angle));
    }
    return hits;
}

// Plans the elliptic arcs of an ellipse, elliptic arc or back arc between
// its crossings with the box sides (a back arc's pieces are elliptic arcs
// running the other way); false when it crosses fewer than twice.
bool PlanEllipseCut(
    CKrdCmdExec& exec, CKrdDoc& doc, CEntity& entity, const CutoffBox& box, PlannedCut& cut)
{
    EllipseShape shape;
    if (!ReadEllipse(entity, shape))
        return false;
    const CPoint3D& centre = shape.centre;
    std::vector<CPoint3D> list;
    std::vector<double> angles;
    if (!shape.full) {
        const CPoint3D first = shape.At(shape.start);
        exec.InsertByAngle(list, centre.x, centre.y, first.x, first.y, angles);
    }
    struct Side {
        CPoint3D from;
        CPoint3D to;
        bool vertical;
    };
    const Side sides[] = {
        { { box.xmin, box.ymin, 0 }, { box.xmin, box.ymax, 0 }, true },
        { { box.xmin, box.ymax, 0 }, { box.xmax, box.ymax, 0 }, false },
        { { box.xmax, box.ymax, 0 }, { box.xmax, box.ymin, 0 }, true },
        { { box.xmax, box.ymin, 0 }, { box.xmin, box.ymin, 0 }, false },
    };
    for (const Side& side : sides) {
        for (const CPoint3D& hit : EllipseHits(shape, side.from, side.to)) {
            if (side.vertical)
                exec.InsertByAngle(list, centre.x, centre.y, side.from.x, hit.y, angles);
            else
                exec.InsertByAngle(list, centre.x, centre.y, hit.x, side.from.y, angles);
        }
    }
    if (list.size() <= 1)
        return false;
    const CPoint3D closing = shape.full ? list.front() : shape.At(shape.end);
    if (!NearXY(list.back(), closing, 0.01))
        list.push_back(closing);
    if (list.size() <= 2 && !shape.full && NearXY(list.front(), shape.At(shape.start), 0.01)
        && NearXY(list.back(), closing, 0.01))
        return false; // only its own ends lie on the sides
    cut.sourceId = entity.GetID();
    cut.params = std::make_unique<CDrawEntity>(&doc);
    std::vector<CPoint3D> read(static_cast<std::size_t>(std::max(int(entity.GetPointCount()), 7)));
    doc.GetEntityData(entity.GetID(), cut.params.get(), read.data(), nullptr, nullptr);
    cut.params->SetTypeCode(kEllipseArcType);
    cut.fillMode = entity.GetFillKind();
    const CPoint3D c(centre.x, centre.y, 0);
    for (std::size_t k = 0; k + 1 < list.size(); ++k) {
        PlannedPiece piece;
        piece.points = { c, list[k], list[k + 1], c, shape.definition[4], shape.definition[5],
            shape.definition[6] };
        cut.pieces.push_back(std::move(piece));
    }
    return true;
}

// A cubic Bezier segment.
struct Cubic {
    CPoint3D p[4];

    CPoint3D At(double t) const
    {
        const double s = 1.0 - t;
        const double w[] = { s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t };
        CPoint3D out(0, 0, 0);
        for (int i = 0; i < 4; ++i) {
            out.x += w[i] * p[i].x;
            out.y += w[i] * p[i].y;
        }
        return out;
    }
    // The part from 0 to t and the part from t to 1.
    void Split(double t, Cubic& head, Cubic& tail) const
    {
        const auto mix = [](const CPoint3D& a, const CPoint3D& b, double t) {
            return CPoint3D(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 0.0);
        };
        const CPoint3D a = mix(p[0], p[1], t);
        const CPoint3D b = mix(p[1], p[2], t);
        const CPoint3D c = mix(p[2], p[3], t);
        const CPoint3D d = mix(a, b, t);
        const CPoint3D e = mix(b, c, t);
        const CPoint3D f = mix(d, e, t);
        head = { { CPoint3D(p[0].x, p[0].y, 0), a, d, f } };
        tail = { { f, e, c, CPoint3D(p[3].x, p[3].y, 0) } };
    }
};

// The first parameter past the start where the cubic crosses a box side,
// sampled in steps of 1/200 and refined to the side; 1.0 when none.
double FindBoxCrossing(const Cubic& cubic, const CutoffBox& box)
{
    constexpr int kSamples = 200;
    const auto crossesAt = [&box](const CPoint3D& a, const CPoint3D& b, double& fraction) {
        struct Line {
            bool vertical;
            double at;
        };
        const Line lines[]
            = { { true, box.xmin }, { true, box.xmax }, { false, box.ymin }, { false, box.ymax } };
        for (const Line& line : lines) {
            const double va = line.vertical ? a.x : a.y;
            const double vb = line.vertical ? b.x : b.y;
            const double other = line.vertical ? b.y : b.x;
            const double low = line.vertical ? box.ymin : box.xmin;
            const double high = line.vertical ? box.ymax : box.xmax;
            if (std::fabs(vb - line.at) <= 1e-8 && other >= low && other <= high) {
                fraction = 1.0;
                return &line - lines;
            }
            if ((va < line.at && line.at < vb) || (vb < line.at && line.at < va)) {
                const double f = (line.at - va) / (vb - va);
                const double across = line.vertical ? a.y + f * (b.y - a.y) : a.x + f * (b.x - a.x);
                if (across >= low && across <= high) {
                    fraction = f;
                    return &line - lines;
                }
            }
        }
        return std::ptrdiff_t(-1);
    };
    CPoint3D previous = cubic.At(1.0 / kSamples);
    for (int i = 2; i <= kSamples; ++i) {
        const double t = i == kSamples ? 1.0 : double(i) / kSamples;
        const CPoint3D current = cubic.At(t);
        double fraction = 0.0;
        const std::ptrdiff_t side = crossesAt(previous, current, fraction);
        if (side >= 0) {
            if (fraction >= 1.0)
                return t;
            // Refine between the samples to the side itself.
            const bool vertical = side < 2;
            const double at = side == 0 ? box.xmin
                : side == 1             ? box.xmax
                : side == 2             ? box.ymin
                                        : box.ymax;
            double lo = t - 1.0 / kSamples;
            double hi = t;
            const double startValue = vertical ? previous.x : previous.y;
            for (int k = 0; k < 60; ++k) {
                const double mid = (lo + hi) / 2;
                const CPoint3D m = cubic.At(mid);
                const double value = vertical ? m.x : m.y;
                if ((value < at) == (startValue < at))
                    lo = mid;
                else
                    hi = mid;
            }
            return (lo + hi) / 2;
        }
        previous = current;
    }
    return 1.0;
}

// Plans the pieces of a smooth Bezier curve (anchors at even indices, each
// followed by its control point; a segment's second control point is the
// mirror of the next anchor's): every segment is split where it crosses a
// side, and the runs of parts that lie inside or outside the box become one
// curve each. False when no segment crosses a side.
bool PlanBezierCut(CKrdDoc& doc, CEntity& entity, const CutoffBox& box, PlannedCut& cut)
{
    const int count = entity.GetPointCount();
    if (count < 4)
        return false;
    std::vector<CPoint3D> s(static_cast<std::size_t>(count));
    entity.GetPoints(s.data(), count, 0);
    std::vector<Cubic> parts;
    bool crossed = false;
    for (int k = 0; k + 3 < count; k += 2) {
        const CPoint3D& next = s[std::size_t(k + 2)];
        const CPoint3D& nextControl = s[std::size_t(k + 3)];
        Cubic rest { { s[std::size_t(k)], s[std::size_t(k + 1)],
            CPoint3D(2 * next.x - nextControl.x, 2 * next.y - nextControl.y, 0.0), next } };
        for (int guard = 0; guard < 400; ++guard) {
            const double t = FindBoxCrossing(rest, box);
            if (t >= 1.0)
                break;
            Cubic head;
            Cubic tail;
            rest.Split(t, head, tail);
            parts.push_back(head);
            rest = tail;
            crossed = true;
        }
        parts.push_back(rest);
    }
    if (!crossed)
        return false;
    const auto inside = [&box](const Cubic& c) {
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (int i = 0; i <= 20; ++i) {
            const CPoint3D p = c.At(i / 20.0);
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        return box.xmin - box.tol < x0 && box.ymin - box.tol < y0 && box.xmax + box.tol > x1
            && box.ymax + box.tol > y1;
    };
    cut.sourceId = entity.GetID();
    cut.params = std::make_unique<CDrawEntity>(&doc);
    doc.GetEntityData(entity.GetID(), cut.params.get(), s.data(), nullptr, nullptr);
    cut.fillMode = entity.GetFillKind();
    for (std::size_t i = 0; i < parts.size();) {
        const bool in = inside(parts[i]);
        PlannedPiece piece;
        std::size_t j = i;
        for (; j < parts.size() && inside(parts[j]) == in; ++j) {
            piece.points.push_back(parts[j].p[0]);
            piece.points.push_back(parts[j].p[1]);
        }
        const Cubic& last = parts[j - 1];
        piece.points.push_back(last.p[3]);
        piece.points.push_back(
            CPoint3D(2 * last.p[3].x - last.p[2].x, 2 * last.p[3].y - last.p[2].y, 0.0));
        cut.pieces.push_back(std::move(piece));
        i = j;
    }
    return true;
}

} // namespace

void CKrdCmdExec::InsertByDistance(
    std::vector<CPoint3D>& list, double x0, double y0, double x, double y, double tolerance)
{
    const double d = std::hypot(x - x0, y - y0);
    std::size_t at = list.size();
    while (at > 0) {
        const CPoint3D& entry = list[at - 1];
        const double dk = std::hypot(entry.x - x0, entry.y - y0);
        if (std::fabs(d - dk) < tolerance)
            return;
        if (dk < d)
            break;
        --at;
    }
    list.insert(list.begin() + std::ptrdiff_t(at), CPoint3D(x, y, 0.0));
}

void CKrdCmdExec::InsertByAngle(std::vector<CPoint3D>& list, double cx, double cy, double x,
    double y, std::vector<double>& angles)
{
    constexpr double kTurn = 2 * 3.1415926535898;
    // The single-precision 0.001 the angles are compared with.
    constexpr double kBefore = 0.0010000000474974513;
    constexpr double kSameAngle = 0.01;
    double a = std::atan2(y - cy, x - cx);
    if (a < 0.0)
        a += kTurn;
    if (!angles.empty() && angles.front() - kBefore > a)
        a += kTurn;
    if (std::any_of(angles.begin(), angles.end(),
            [a](double other) { return std::fabs(other - a) < kSameAngle; }))
        return;
    const auto at = std::upper_bound(angles.begin(), angles.end(), a);
    list.insert(list.begin() + (at - angles.begin()), CPoint3D(x, y, 0.0));
    angles.insert(at, a);
}

int CKrdCmdExec::IntersectSegmentWithEntity(
    CPoint3D p1, CPoint3D p2, double& x1, double& y1, double& x2, double& y2, int id)
{
    constexpr double kOnSegment = 0.001;
    constexpr double kMiss = 27;
    const CEntity* entity = m_document ? m_document->GetEntity(id) : nullptr;
    if (!entity)
        return 0;
    const int type = entity->GetTypeCode();
    if (type == kEllipseType || type == kBackArcType || type == kEllipseArcType) {
        // Hits on the ellipse (on the arc), the nearer one to the reference
        // point first; two within 0.001 count as one.
        EllipseShape shape;
        if (!ReadEllipse(*entity, shape))
            return 0;
        bool misses = false;
        std::vector<CPoint3D> hits = EllipseHits(shape, p1, p2, &misses);
        if (misses)
            return int(kMiss);
        const double refX = x1;
        const double refY = y1;
        if (hits.size() == 2) {
            if (NearXY(hits[0], hits[1], kOnSegment))
                hits.pop_back();
            else if (std::hypot(hits[1].x - refX, hits[1].y - refY)
                < std::hypot(hits[0].x - refX, hits[0].y - refY))
                std::swap(hits[0], hits[1]);
        }
        if (!hits.empty()) {
            x1 = hits[0].x;
            y1 = hits[0].y;
        }
        if (hits.size() == 2) {
            x2 = hits[1].x;
            y2 = hits[1].y;
        }
        return int(hits.size());
    }
    if (type != kCircleArcType || entity->GetPointCount() < 3)
        return 0;
    CPoint3D q[3];
    entity->GetPoints(q, 3, 0);
    const CPoint3D& c = q[0];
    const double r = std::hypot(q[1].x - c.x, q[1].y - c.y);
    // The foot of the perpendicular from the centre on the line, and the
    // half chord either side of it.
    const double dx = p2.x - p1.x;
    const double dy = p2.y - p1.y;
    const double length = std::hypot(dx, dy);
    if (length == 0.0 || r <= 0.0)
        return int(kMiss);
    const double ux = dx / length;
    const double uy = dy / length;
    const double along = (c.x - p1.x) * ux + (c.y - p1.y) * uy;
    const double fx = p1.x + along * ux;
    const double fy = p1.y + along * uy;
    const double h = std::hypot(fx - c.x, fy - c.y);
    if (h > r)
        return int(kMiss);
    const double half = std::sqrt(std::max(r * r - h * h, 0.0));
    CPoint3D hits[2] = { CPoint3D(fx - half * ux, fy - half * uy, 0),
        CPoint3D(fx + half * ux, fy + half * uy, 0) };

    const bool arc = !NearXY(q[1], q[2], kSameControlPoint);
    double start = std::atan2(q[1].y - c.y, q[1].x - c.x);
    double end = std::atan2(q[2].y - c.y, q[2].x - c.x);
    constexpr double kTurn = 2 * 3.1415926535898;
    if (start < 0.0)
        start += kTurn;
    if (end < start)
        end += kTurn;
    bool found[2];
    for (int k = 0; k < 2; ++k) {
        const CPoint3D& p = hits[k];
        found[k] = p.x >= std::min(p1.x, p2.x) - kOnSegment
            && p.x <= std::max(p1.x, p2.x) + kOnSegment && p.y >= std::min(p1.y, p2.y) - kOnSegment
            && p.y <= std::max(p1.y, p2.y) + kOnSegment;
        if (found[k] && arc && !NearXY(p, q[1], kOnSegment) && !NearXY(p, q[2], kOnSegment)) {
            double angle = std::atan2(p.y - c.y, p.x - c.x);
            if (angle < start)
                angle += kTurn;
            found[k] = angle <= end;
        }
    }
    // The first pair holds a hit when there is one, the nearer one to the
    // reference point when both are.
    const double refX = x1;
    const double refY = y1;
    const auto distance = [&](const CPoint3D& p) { return std::hypot(p.x - refX, p.y - refY); };
    if (found[1] && (!found[0] || distance(hits[1]) < distance(hits[0]))) {
        std::swap(hits[0], hits[1]);
        std::swap(found[0], found[1]);
    }
    x1 = hits[0].x;
    y1 = hits[0].y;
    x2 = hits[1].x;
    y2 = hits[1].y;
    int count = int(found[0]) + int(found[1]);
    if (count == 2 && NearXY(hits[0], hits[1], kOnSegment))
        count = 1;
    return count;
}

int CKrdCmdExec::SectionCutoff(WORD command, const CPoint3D* points, int count)
{
    if (!m_document || count < 2)
        return 0;
    CKrdDoc& doc = *m_document;
    CutoffBox box { std::min(points[0].x, points[1].x), std::min(points[0].y, points[1].y),
        std::max(points[0].x, points[1].x), std::max(points[0].y, points[1].y), 0.5 };
    const double zoom = ViewPortOf(doc.GetActiveView()).GetZoomFactor();
    if (zoom > 0.0)
        box.tol = 0.5 / zoom;
    const bool selectedOnly = doc.HasSelection() && GetAppContext().GetUseSelectionOption();

    // Plan the line pass over what the drawing holds now.
    const int end = doc.GetNextEntityID();
    std::vector<PlannedCut> lineCuts;
    std::vector<PlannedCut> arcCuts;
    for (int id = 1; id < end; ++id) {
        CEntity* entity = doc.GetEntity(id);
        if (!entity || entity->IsErased() || !IsEligible(doc, *entity, selectedOnly))
            continue;
        const int type = entity->GetTypeCode();
        PlannedCut cut;
        if (type == kLineType || type == kCurveType || type == kArrowType) {
            if (entity->GetLineType() != -1 && PlanLineCut(*this, doc, *entity, box, cut))
                lineCuts.push_back(std::move(cut));
        } else if (type == kCircleArcType) {
            // Wholly beyond one side: nothing to cut.
            CPoint3D minimum;
            CPoint3D maximum;
            entity->GetExtents(minimum, maximum);
            if (maximum.x < box.xmin || minimum.x > box.xmax || maximum.y < box.ymin
                || minimum.y > box.ymax)
                continue;
            if (PlanArcCut(*this, doc, *entity, box, cut))
                arcCuts.push_back(std::move(cut));
        } else if (type == kEllipseType || type == kBackArcType || type == kEllipseArcType) {
            CPoint3D minimum;
            CPoint3D maximum;
            entity->GetExtents(minimum, maximum);
            if (maximum.x < box.xmin || minimum.x > box.xmax || maximum.y < box.ymin
                || minimum.y > box.ymax)
                continue;
            if (PlanEllipseCut(*this, doc, *entity, box, cut))
                arcCuts.push_back(std::move(cut));
        } else if (type == kBezierCurveType) {
            if (PlanBezierCut(doc, *entity, box, cut))
                arcCuts.push_back(std::move(cut));
        }
    }

    // Make every piece, the lines' first; a refusal takes back what was made.
    std::vector<PlannedCut> cuts = std::move(lineCuts);
    for (PlannedCut& cut : arcCuts)
        cuts.push_back(std::move(cut));
    std::vector<int> made;
    for (PlannedCut& cut : cuts) {
        for (const PlannedPiece& piece : cut.pieces) {
            if (!MakePiece(doc, cut, piece, made)) {
                for (const int id : made)
                    DeleteEntity(doc, id);
                doc.SetNextEntityID(end);
                return 0;
            }
        }
    }
    for (const PlannedCut& cut : cuts)
        EraseEntity(doc, cut.sourceId);
    for (const int id : made) {
        if (CEntity* piece = doc.GetEntity(id))
            piece->InvalidateInViews(nullptr, 0);
    }

    if (command == kSectionDeleteCommand) {
        // Top-level objects inside the box go whole, whatever their layer.
        std::vector<int> inside;
        for (const int id : doc.GetRootGroup()->GetMemberIDs()) {
            const CEntity* entity = id > 0 ? doc.GetEntity(id) : nullptr;
            if (!entity || entity->IsErased())
                continue;
            CPoint3D minimum;
            CPoint3D maximum;
            entity->GetExtents(minimum, maximum);
            if (box.xmin - box.tol <= minimum.x && box.ymin - box.tol <= minimum.y
                && maximum.x <= box.xmax + box.tol && maximum.y <= box.ymax + box.tol)
                inside.push_back(id);
        }
        // A piece made by this run goes for good; what was there before
        // comes back with Undo.
        for (const int id : inside) {
            if (id >= end)
                DeleteEntity(doc, id);
            else
                EraseEntity(doc, id);
        }
    }
    if (!cuts.empty() || command == kSectionDeleteCommand) {
        doc.SetModifiedFlag(TRUE);
        doc.RebuildSelection();
    }
    return 1;
}
