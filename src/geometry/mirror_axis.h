// Where Mirror and Flip put their axis, and the extreme points of an
// outline that Pulse and Film join to their mirror images.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

// Mirror right 10932, left 10933, down 10934, up 10935 and Flip right 10936,
// left 10937, down 10938, up 10939.
bool IsMirrorFlipCommand(WORD id);
// True for the commands whose copy stays where it was (the Mirror ones).
bool MirrorKeepsCopy(WORD id);
// The axis of the mirror image: the right and left commands turn about the
// vertical line (axis 1) and the others about the horizontal one (axis 0).
int MirrorAxisOf(WORD id);
// The point the axis passes through: halfway between the object's centre
// `centre` and the cursor, across the axis (z 0).
CPoint3D MirrorAxisPoint(WORD id, const CPoint3D& centre, const CPoint3D& cursor);

struct OutlineExtremes {
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
};

// Among the outline points on each side of the box (minimum, maximum), the
// one nearest to the reference point across that side; the earlier point on
// a tie, index 0 when no point lies on a side.
OutlineExtremes FindOutlineExtremePoints(const CPoint3D& reference, const CPoint3D& minimum,
    const CPoint3D& maximum, const CPoint3D* outline, int count);
