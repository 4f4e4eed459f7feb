// Rounded and cut-off corners between two lines, a line and an arc or two
// arcs (Fillet, Chamfer), and the rounding of every corner of a line or of
// the corner nearest a point (Round off line, Round off corners).
#pragma once

#include "geometry/point3d.h"
#include "platform/object.h"
#include "platform/types.h"

#include <vector>

class CKrdDoc;
class CViewPort;

class CKrdFillet : public CObject {
    DECLARE_DYNCREATE(CKrdFillet)

public:
    // Only for dynamic creation: works on no document.
    CKrdFillet();
    explicit CKrdFillet(CKrdDoc* document);

    // The corner of the entities under the first two points: 1 built, 0
    // refused with the drawing unchanged. `distance` is the fillet radius
    // (Fillet, Round off) or the chamfer depth (Chamfer, 10324).
    int FilletCorner(WORD command, const CPoint3D* points, int count, double distance);

    // The corner between segment `segmentA` of entity `first` and segment
    // `segmentB` of entity `second` (segment s runs from point s - 1 to
    // point s); the same entity may be given twice.
    struct GivenCorner {
        int first = -1;
        int second = -1;
        int segmentA = 1;
        int segmentB = 2;
    };
    int FilletGivenCorner(WORD command, const GivenCorner& corner, double distance);

    // Round off line (10629): every corner of the line nearest the last
    // point; Round off corners (10630): the corner nearest it, also where
    // the line ends on another line. 1 done, 0 refused.
    int RoundOff(WORD command, const CPoint3D* points, int count, double radius);

    // The first live line (only selected ones with kinds 0x800) that ends at
    // `point`, another than `line`, or `line` itself closed on it when it is
    // picked in its first segment. 1 with its id and the index of its point
    // there.
    int FindLineMeetingAt(
        int line, const CPoint3D& point, int segment, int kinds, int* found, int* index);

    // What the last corner made, for the caller that chains corners: per
    // side (the lower id is side 0) the given entity and segment, the line
    // or arc that replaced its segment and the piece of the line after it.
    struct SideResult {
        int id = -1;
        int segment = 0;
        int replacement = -1;
        int after = -1;
    };
    const SideResult& LastSide(int k) const { return m_last[k]; }

    // Intersections of the infinite line p1-p2 with the circle about `centre`
    // through `rim`: 1 with both points, 0 when the line misses it.
    static int IntersectLineWithCircle(const CPoint3D& p1, const CPoint3D& p2,
        const CPoint3D& centre, const CPoint3D& rim, CPoint3D* first, CPoint3D* second);

private:
    // Six attributes every entity the command adds receives.
    struct Attributes {
        COLORREF color = 0;
        double thickness = 0.0;
        double scale = 1.0;
        WORD groupKey = 0;
        BYTE layer = 0;
        signed char lineType = 0;
    };
    struct Side;

    int Corner(WORD command, int firstId, int firstSegment, int secondId, int secondSegment,
        CPoint3D pick1, CPoint3D pick2, double distance);
    int RoundOffLine(WORD command, CPoint3D pick, int kinds, double radius);
    int AddFromPoints(int type, std::vector<CPoint3D> points);
    void RemoveEntity(int id);

    CKrdDoc* m_document = nullptr;
    CViewPort* m_view = nullptr;
    Attributes m_template;
    SideResult m_last[2];
    std::vector<int> m_made;
};
