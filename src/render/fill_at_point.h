// CHatchFill: Hatch Fill, the hatch of the smallest area around a clicked
// point that the drawn lines, curves, arcs and circles close, with the
// closed lines inside it left out as islands.
#pragma once

#include "geometry/point3d.h"
#include "platform/object.h"

#include <vector>

class CKrdDoc;

// The failure reason of a click that no closed area surrounds.
inline constexpr int kNoHatchAreaString = 64374;
// A region (islands and the returns to the outline included) holds at most
// this many points.
inline constexpr int kMostRegionPoints = 199;

// A drawn line as the search sees it: its points in the drawing, and the id
// of the line entity it is (0 for the outline of a curve, which the search
// never changes).
struct FillBoundary {
    int id = 0;
    std::vector<CPoint3D> points;
};

// The search on plain outlines, without a document: the outline of the
// smallest area around (x, y) closed by the boundaries, its first point
// repeated at its end, followed by each island (closed on itself) and the
// outline's first point again. Two points closer than `tolerance` on both
// axes are one point; a point within it of a boundary is outside. Empty when
// no area surrounds the point, or its outline and islands need more than
// kMostRegionPoints points once thinned by `thinning` (the distance a point
// may leave the line of its neighbours to be dropped).
std::vector<CPoint3D> FindFillRegion(const std::vector<FillBoundary>& boundaries, double x,
    double y, double tolerance, double thinning);

class CHatchFill : public CObject {
    DECLARE_DYNCREATE(CHatchFill)

public:
    CHatchFill() = default;
    explicit CHatchFill(CKrdDoc* document);
    ~CHatchFill() override = default;

    // Creates a hatch entity of the area around the point in the current
    // pattern: 1, or 0 with the failure reason recorded. The drawing is read,
    // never changed, except that a line whose ends miss each other by less
    // than a pixel and whose closing makes the area is closed (journaled).
    int FillAtPoint(CPoint3D point);

private:
    std::vector<FillBoundary> CollectBoundaries() const;

    CKrdDoc* m_document = nullptr;
    double m_zoom = 1.0;
};
