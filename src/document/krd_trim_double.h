// Trim Double Lines: where two double lines (pairs of nearly parallel lines,
// such as the faces of a wall) meet in a small area, the junction is made a
// cross, a tee or a closed corner.
#pragma once

#include "geometry/point3d.h"
#include "platform/object.h"
#include "platform/types.h"

#include <array>
#include <vector>

class CKrdDoc;

class CKrdTrimDouble : public CObject {
    DECLARE_DYNCREATE(CKrdTrimDouble)

public:
    static constexpr int kFailed = 27;

    // Only for dynamic creation: works on no document.
    CKrdTrimDouble();
    explicit CKrdTrimDouble(CKrdDoc* document);

    // The command: points 1 and 2 are opposite corners of the trim area; in
    // the lines mode points 3 to 6 pick the four lines. 1 done; 0 refused
    // (the drawing unchanged), also after "Command failed!" was shown.
    int TrimJunction(const CPoint3D* points, int count);

    // Point against the segment a-b: 2 at a, 1 on it, 0 beside it, -1
    // outside its box, -27 for a segment of no length; `distance` the
    // distance across the segment's main direction.
    static int IsPointOnSegment(
        const CPoint3D& a, const CPoint3D& b, const CPoint3D& p, double* distance);
    // Sides of P and Q against the line a-b: 0 the same, 1 opposite, -2 or
    // -1 a point on the line, 27 a line of no length.
    static int SideOfLine(
        const CPoint3D& a, const CPoint3D& b, const CPoint3D& p, const CPoint3D& q);
    // The angle between two segments brought into [0, pi/2]; 0 when either
    // is shorter than the point tolerance.
    static double AcuteAngleBetween(
        const CPoint3D& a1, const CPoint3D& a2, const CPoint3D& b1, const CPoint3D& b2);
    // 1 when the segment passes inside the box lo-hi.
    static int SegmentMeetsBox(
        const CPoint3D& a, const CPoint3D& b, const CPoint3D& lo, const CPoint3D& hi);
    // The junction code from the kind and the four lines' inside flags;
    // `packed` receives the flags two bits a line.
    static int JunctionCode(const std::array<int, 4>& flags, int kind, int* packed);

private:
    struct JunctionLine {
        int id = -1;
        CPoint3D a, b; // the segment crossing the area
        int inside = 0; // 1 first point inside, 2 second, 3 both
    };
    struct Junction {
        std::array<JunctionLine, 4> lines;
        std::array<CPoint3D, 4> h;
    };

    int Fail();
    int FindLinesInArea(const CPoint3D& lo, const CPoint3D& hi, int expected);
    int FindCrossingSegment(JunctionLine& line);
    bool IsPointInArea(const CPoint3D& p) const;
    int PairDoubleLines(Junction& junction);
    int ClassifyJunction(Junction& junction);
    int TrimCorner(Junction& junction, int flags, bool fourLines);
    int TrimTee(Junction& junction, int flags);
    int TrimCross(Junction& junction);
    // The line's points with one end moved to `q`; `segment` receives the
    // segment number the move was worked out from.
    std::vector<CPoint3D> MoveEndTo(int id, const CPoint3D& q, bool keep, int flags, int* segment);
    bool CutGap(int id, const CPoint3D& first, const CPoint3D& second);
    int AddLine(std::vector<CPoint3D> points);
    std::vector<CPoint3D> Points(int id) const;

    CKrdDoc* m_document = nullptr;
    std::vector<int> m_list;
    std::vector<int> m_marked;
    std::vector<int> m_made;
    std::array<CPoint3D, 5> m_area;
};
