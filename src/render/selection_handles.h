// The handles of the selection: the command a press on a handle starts, the
// eight handle points of a box-shaped entity and the point-handle test.
#pragma once

#include "geometry/point3d.h"

class CKrdDoc;
class CViewPort;

// Hit codes of the handle test.
inline constexpr int kHitNothing = 0;
inline constexpr int kHitReference = 1; // or inside the entity, for a frame test
inline constexpr int kHitInnerPoint = 2;
inline constexpr int kHitInnerSegment = 3;
inline constexpr int kHitEndPoint = 4;
inline constexpr int kHitEndSegment = 5;
inline constexpr int kHitEntityPoint = 6;
inline constexpr int kHitFirstFrameHandle = 7; // 7 to 14: box handles 0, 4, 1, 5, 2, 6, 3, 7
inline constexpr int kHitFirstSolidHandle = 15; // to 21

// Mouse key flags.
inline constexpr int kKeyShift = 4;
inline constexpr int kKeyControl = 8;

// What the command choice needs to know of the hit entity and the document.
struct HandleHitContext {
    int typeCode = 0;
    bool isDrawEntity = false; // a CDrawEntity
    bool isOpen = false; // its IsClosed answers 0
    bool textArtInnerPoint = false; // a Text Art control point, not an end
    bool slantRunning = false; // the current command is Slant (10299)
    bool solidHandles = false; // the document's 3-D handle flag
};

// The command a press with `keyFlags` on the handle `hit` starts, 0 for none.
int SelectionHandleCommand(int hit, int keyFlags, const HandleHitContext& context);

// The frame hit code of box handle 0 to 7.
int BoxHandleHitCode(int handle);

// The 8 handle points of the four-point box entity `id`: corners 0 to 3
// around the box, then the middles of sides 0-1, 1-2, 2-3 and 0-3; z 0.
// A picture (type 90) is squared up from its point 0. Returns 1.
int GetBoxHandlePoints(const CKrdDoc& document, int id, CPoint3D out[8]);

// The first of the n points within 3 device units (in x and in y) of the
// device point: 2 for an inner point, 4 for the first or last, with its
// index; else 0 and index -1.
int FindPointHandle(int x, int y, const CViewPort* view, const CPoint3D* points, int n, int* index);
