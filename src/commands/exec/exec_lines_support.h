// What the line-editing commands of the executor share (trim, segment, join,
// stretch, smooth, break, cookie cutter, group keys, explode, alignment):
// reading an entity's points whole, making pieces with a source's attributes
// and the journal of the commands that record their own undo step.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <vector>

class CKrdDoc;
class CEntity;
class CDrawEntity;

namespace exec_lines {

// The undo states a command journals its entities with (`SetEntityDeleted`).
inline constexpr int kErased = 1;
inline constexpr int kCreated = 2;

// The selected entities, in the drawing's order; groups only `withGroups`.
std::vector<int> SelectedIds(CKrdDoc& doc, bool withGroups);

// Every stored point of the entity (as many as it has: no fixed block).
std::vector<CPoint3D> ReadPoints(const CEntity& entity);
// The distance of two points in the plane.
double PlaneDistance(const CPoint3D& a, const CPoint3D& b);
// Sum of the plane distances of consecutive points.
double PolylineLength(const CPoint3D* points, int count);
// The active view's zoom factor, or the no-view density.
double ZoomOf(CKrdDoc& doc);
// The entity's outline as it is drawn, tessellated in the active view's
// density; the stored points for lines.
std::vector<CPoint3D> OutlineOf(CKrdDoc& doc, const CEntity& entity);
// Makes a line of `type` from the template's attributes (flag byte cleared)
// through the points; a line longer than one entity holds continues in
// further ones. The ids made are appended to `made`; false when the document
// refused it.
bool AddPiece(CKrdDoc& doc, CDrawEntity& params, int type, std::vector<CPoint3D> points,
    std::vector<int>* made);
// The source's colour, line type, line-style scale and thickness (and its
// group key with `withKey`) given to the entity.
void TakeAttributes(CKrdDoc& doc, int id, int source, bool withKey);

} // namespace exec_lines
