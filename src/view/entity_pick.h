// Entity picking: the entity under a world point and the nearest point on
// its drawn outline, for the clicks, the snaps, the edit commands and the
// previews. The document's search chooses the candidate; these routines
// expand it into the polyline that is drawn and measure on that.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <vector>

class CEntity;
class CKrdDoc;
class CViewPort;

// Flags of PickEntity (combinable; see entity_pick.cpp for the kind flags).
inline constexpr int kPickLines = 0x1;
inline constexpr int kPickArrows = 0x2;
inline constexpr int kPickCurves = 0x4;
inline constexpr int kPickCircles = 0x8;
inline constexpr int kPickPlanes = 0x10;
inline constexpr int kPickKindString = 0x80;
inline constexpr int kPickClearExtra = 0x100;
inline constexpr int kPickSkipMarked = 0x400;
inline constexpr int kPickSelectedOnly = 0x800;
inline constexpr int kPickSegmentEnds = 0x1000;
inline constexpr int kPickAppendToList = 0x2000;
inline constexpr int kPickSkipListed = 0x4000;
inline constexpr int kPickEditableOnly = 0x8000;
inline constexpr int kPickCurveSpans = 0x10000;
inline constexpr int kPickInsideFills = 0x40000;

// The intersection pick list: pairs {entity id, segment index}.
struct PickPair {
    int id = 0;
    int segment = 0;
};
using PickList = std::vector<PickPair>;

// The entity nearest `point` (a buffer of one point, of three with
// kPickSegmentEnds) within `tolerance` device units (0 means 3) of `view`.
// 1 with its id, the segment hit (-1 for a whole-entity hit) and the point
// moved onto the outline; 0 with the id -1 when nothing qualifies.
// `kinds` (type codes, NUL-terminated) is read with kPickKindString;
// `onlyId`, when not negative, restricts the search to that entity.
int PickEntity(CViewPort* view, CPoint3D* point, int* id, int* segment, int* extra, int flags,
    double tolerance, const char* kinds, int onlyId);

// The nearest point of one entity: 0 when it is not on an editable layer,
// else 1; `best` (a world distance, negative for none yet) and `point` are
// lowered and moved when the outline comes nearer.
int HitTestEntity(CViewPort* view, CEntity& entity, int flags, CPoint3D* point, double* best,
    double tolerance, int* segment, int* extra, const PickList* list);

// The segment of the polyline whose nearest point improves `best`, -1 when
// none does. out[0] receives that point; with `ends`, out[1] and out[2]
// the segment's ends. Pairs {key, segment} in `list` are skipped.
int NearestPolylineSegment(CViewPort* view, const CPoint3D* points, int count, CPoint3D point,
    CPoint3D* out, double* best, int ends, const PickList* list, int key);

// The id of a filled entity of the listed kinds that contains the point,
// the point moved onto its outline; -1 when there is none.
int PickInsideEntity(
    CViewPort* view, CPoint3D* point, int* segment, int* extra, int flags, const char* kinds);

// 1 when (x, y) lies inside the closed polygon; a point within 0.05 / zoom
// of an edge is outside.
int IsPointInsidePolygon(CViewPort* view, const CPoint3D* points, int count, double x, double y);

// 1 when one of the entity's key points is nearer than `best`; the point
// becomes that key point.
int NearestEntityKeyPoint(CViewPort* view, CEntity& entity, CPoint3D* point, double* best);

// The outline of a Face (37) or Sun (38) from its defining points, in place.
void GenerateFaceSunOutline(int kind, std::vector<CPoint3D>& points, int* count, CViewPort* view);

// A copy of the document's intersection pick list.
PickList ReadPickList(CKrdDoc& doc);
