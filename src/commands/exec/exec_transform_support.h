// What the selection transforms share: the arc direction witness, the test
// for an entity the transforms see as selected, and the copy of the handle
// points.
#pragma once

#include "geometry/point3d.h"

#include <vector>

class CEntity;
class CKrdDoc;
struct CHandleRecord;

namespace exec_transform {

// Arcs step 18 times per half turn when their direction is tested.
inline constexpr int kArcSteps = 18;
// Moved by more than this in x or y, a witness point shows a reversed arc.
inline constexpr double kWitnessTolerance = 0.05;
inline constexpr int kSelectedBit = 1;

// The second point of the circular arc the first `count` points define, the
// arc point one step after its start. False when the definition generates
// nothing (fewer than two points, or the centre on the start).
bool ArcWitness(const CPoint3D* points, int count, CPoint3D* witness);

// Regenerates the arc from `points` and swaps points 1 and 2 when its
// second point lies away from the (transformed) witness: the transform
// turned the arc round.
void KeepArcOnWitness(CPoint3D* points, int count, const CPoint3D& witness);

// Whether the transforms work on the entity: its flag byte has the selected
// bit, and it is not a plain group's shell (type 92).
bool IsTransformedSelected(const CEntity& entity);

// The first selected entity a transform can work on: an embedded item
// (type 93 or above 100) is not one. Null when there is none.
CEntity* FirstTransformableSelected(CKrdDoc& document);

// Up to three valid handle points of the record, and their number.
int CopyHandles(const CHandleRecord& handles, CPoint3D* out);

// Any persistent object snap is on: the application's smart-mouse list
// holds an entry.
bool AnySnapActive();

} // namespace exec_transform
