// CKrdMerge: Weld, which joins two closed outlines that overlap into the
// outline of their union and puts it in place of the two.
#pragma once

#include "geometry/point3d.h"
#include "platform/object.h"

#include <list>
#include <vector>

class CKrdDoc;
class CEntity;
class CViewPort;

// One point of an outline's node list: a vertex of the outline, or a place
// where the two outlines meet (or an extra point between two such places).
struct WeldNode {
    int dropped = 0; // belongs to no kept piece
    int crossing = 0;
    int taken = 0; // already copied into the piece that wraps round the end
    int vertex = 0; // index in its outline; 0 for crossing nodes
    CPoint3D point;
};
using WeldNodeList = std::list<WeldNode>;

// 1 when (x, y) lies on the ray from `first` through `second`, nearer to
// `first` than `second` is.
int IsPointBetween(const CPoint3D& first, const CPoint3D& second, double x, double y);

// Inserts `node` just before `at`, after the crossing nodes of the same
// segment that lie nearer its start.
void InsertCrossingNode(WeldNodeList& list, WeldNodeList::iterator at, const WeldNode& node);

class CKrdMerge : public CObject {
    DECLARE_DYNCREATE(CKrdMerge)

public:
    // Dynamic creation: no document; every weld then refuses.
    CKrdMerge();
    explicit CKrdMerge(CKrdDoc* document);
    ~CKrdMerge() override;
    CKrdMerge(const CKrdMerge&) = delete;
    CKrdMerge& operator=(const CKrdMerge&) = delete;

    // Weld Two (10473) picks at the two points; Weld Group (10671) and the
    // weed (10476) name the two ids. 1 when welded: the result replaces the
    // two sources (erased through the journal); 0 when nothing was welded,
    // with the drawing as it was. `feedback` shows messages (Weld Two) and
    // draws the pieces as they come.
    int Weld(WORD command, const CPoint3D* points, const int* count, int feedback, int id1 = 0,
        int id2 = 0);
    // Welds every pair of entities that lie inside the rectangle of the two
    // points, the result of a weld taking the place of both its sources. 0
    // for another command or count.
    int WeldGroup(WORD command, const CPoint3D* points, const int* count, int feedback);
    // The id of the last weld's result (0 when it failed).
    int GetResultId() const { return m_resultId; }

    // Closed polylines (ends within 0.1 and their product below 0.001),
    // ellipses and full circles.
    static int IsClosedOutline(int type, const std::vector<CPoint3D>& points);
    // Even-odd test; a point on an edge counts as inside.
    static int PointInOutline(const std::vector<CPoint3D>& outline, const CPoint3D& point);
    static void Midpoint2D(const CPoint3D& p, const CPoint3D& q, CPoint3D* out);
    // The polyline of a Bezier span fitted through the piece's points 0,
    // k/3, 2k/3 and k.
    static void FitBezierSpan(const CPoint3D* points, int last, CPoint3D* out);

protected:
    virtual void ShowMessage(UINT id);

private:
    struct Outline {
        int id = 0;
        CEntity* entity = nullptr;
        int type = 0;
        WORD key = 0;
        int curveType = 0; // the curve this outline is a polyline copy of
        int curveId = 0;
        std::vector<CPoint3D> points;
    };

    int PrepareKeyGroup(Outline& outline, int feedback);
    int PrepareCurve(Outline& outline);
    void ReadOutline(Outline& outline);
    // The merges: 1 with the result made and its sources weld-marked, 0
    // when the outlines do not meet.
    int MergePolylines(WORD command, int feedback);
    // A polyline with a circle or an ellipse.
    int MergePolylineConic(WORD command, int feedback);
    int MergeCircles(WORD command, int feedback);
    // An ellipse with an ellipse or a circle.
    int MergeEllipse(WORD command, int feedback);
    void MarkSources(const Outline& outline, int feedback);
    void MarkInside(
        WeldNodeList& list, const std::vector<CPoint3D>& other, bool circle, bool insertBreaks);
    // The kept stretches of the list as pieces of the outline; their ids.
    void MakePieces(WeldNodeList& list, const Outline& outline, int feedback);
    int AddPiece(const Outline& outline, const std::vector<CPoint3D>& piece, int feedback);
    int RebuildCurvePiece(const Outline& outline, const std::vector<CPoint3D>& piece);
    int RebuildBezierPiece(const Outline& outline, const std::vector<CPoint3D>& piece);
    int AddArc(const Outline& circle, const CPoint3D& start, const CPoint3D& end, int feedback);
    // The counter-clockwise elliptic arc of the ellipse from start to end.
    int AddEllipticArc(const Outline& ellipse, const CPoint3D& start, const CPoint3D& end);
    // The arc of a circle or an ellipse.
    int AddConicArc(
        const Outline& outline, const CPoint3D& start, const CPoint3D& end, int feedback);
    // The pieces joined end to end into polylines; one polyline is the
    // result, several are gathered in a welded group.
    int JoinPieces(int feedback);
    int GroupResult();
    void Finish(WORD command);
    void Fail(WORD command, int startId);
    double Tolerance() const;
    // Part `start` grown end to end with every unused part whose end meets
    // one of its ends within the tolerance (turned as needed); the parts
    // taken, `start` among them, are marked used.
    std::vector<CPoint3D> GrowChain(const std::vector<std::vector<CPoint3D>>& parts,
        std::size_t start, std::vector<bool>& used) const;

    CKrdDoc* m_document = nullptr;
    CViewPort* m_view = nullptr;
    Outline m_first;
    Outline m_second;
    std::vector<int> m_pieces;
    int m_startId = 0;
    int m_resultId = 0;
    // The results of this object's welds: one that a later weld of the same
    // run takes in goes for good, as it never was in the drawing before.
    std::vector<int> m_made;
};
