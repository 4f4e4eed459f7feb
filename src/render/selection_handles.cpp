// Selection handles: commands by hit and keys, box handle points.
#include "render/selection_handles.h"

#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"
#include "render/render_view.h"

#include <cstdlib>
#include <utility>

namespace {

// Turns a press on a selection handle into a command id and supplies the geometry for such
// presses. FindPointHandle and BoxHandleHitCode produce hit codes, the first from a device
// position and the second from a box handle number in the order of GetBoxHandlePoints.
// SelectionHandleCommand takes a hit code with the mouse keys and the facts in HandleHitContext
// and looks up the command. The functions keep no state between calls.
constexpr int kHandleReach = 3;

// Resize by corner and edge handle, hits 7 to 14 in order; Shift keeps the
// proportions, Slant turns edges into slants.
constexpr int kResize[8] = { 10490, 10492, 10488, 10494, 10489, 10491, 10487, 10493 };
constexpr int kResizeShift[8] = { 10498, 10500, 10496, 10502, 10497, 10499, 10495, 10501 };
constexpr int kSlant[4] = { 10504, 10506, 10503, 10505 };
constexpr int kSolid[7] = { 10902, 10903, 10160, 10907, 10908, 10909, 10910 };

constexpr int kSelectionMove = 10343;
constexpr int kSelectionMoveCtrl = 10341;
constexpr int kMovePoint = 10388;
constexpr int kRemovePoint = 10625;
constexpr int kOpenPointEdit = 10626;
constexpr int kAddPoint = 10627;
constexpr int kLineSplit = 10628;

int FrameCommand(int hit, bool shift, bool slant)
{
    const int k = hit - kHitFirstFrameHandle;
    // Odd k are the edge handles. For hit 10, k is 3: a running Slant gives kSlant[1], 10506,
    // whether or not Shift is down, and otherwise kResize[3] gives 10494. Corners resize even
    // during Slant.
    if (k % 2 == 1 && slant)
        return kSlant[k / 2];
    return shift ? kResizeShift[k] : kResize[k];
}

} // namespace

int SelectionHandleCommand(int hit, int keyFlags, const HandleHitContext& c)
{
    const bool shift = keyFlags & kKeyShift, ctrl = keyFlags & kKeyControl;
    const bool plainLine = shift && c.typeCode == kLineType;
    switch (hit) {
    case kHitReference:
        return ctrl ? kSelectionMoveCtrl : kSelectionMove;
    case kHitInnerPoint:
        if (ctrl && shift)
            return kRemovePoint;
        return ctrl && c.isDrawEntity && c.isOpen ? kOpenPointEdit : kMovePoint;
    case kHitInnerSegment:
        return ctrl ? (c.isDrawEntity ? kOpenPointEdit : kAddPoint) : kAddPoint;
    case kHitEndPoint:
        // Tested before plainLine, which is also true for a line with Ctrl and Shift down and
        // would split it instead.
        if (ctrl && shift)
            return kRemovePoint;
        return plainLine ? kLineSplit : kMovePoint;
    case kHitEndSegment:
        if (ctrl && c.isDrawEntity && c.isOpen)
            return kOpenPointEdit;
        return plainLine ? kLineSplit : kAddPoint;
    case kHitEntityPoint:
        return ctrl && shift && c.textArtInnerPoint ? kRemovePoint : kMovePoint;
    default:
        break;
    }
    if (hit >= kHitFirstFrameHandle && hit < kHitFirstSolidHandle)
        return FrameCommand(hit, shift, c.slantRunning);
    if (hit == 15 || hit == 16)
        return kSolid[hit - 15];
    // These hits name a handle only while the document's flag is on; 15 and 16 above do not depend
    // on it.
    if (hit >= 17 && hit <= 21)
        return c.solidHandles ? kSolid[hit - 15] : 0;
    return 0;
}

int BoxHandleHitCode(int handle)
{
    if (handle < 0 || handle > 7)
        return kHitNothing;
    // Corners and edges alternate in the hit codes: corners 0 to 3 give 7, 9, 11, 13 and edges 4
    // to 7 give 8, 10, 12, 14.
    return handle < 4 ? kHitFirstFrameHandle + 2 * handle
                      : kHitFirstFrameHandle + 1 + 2 * (handle - 4);
}

int GetBoxHandlePoints(const CKrdDoc& document, int id, CPoint3D out[8])
{
    CPoint3D p[4];
    document.GetEntityPointRange(id, 0, p, 4);
    const CEntity* entity = document.GetEntity(id);
    if (entity && entity->GetTypeCode() == kPictureType) {
        double dx = 0.0, dy = 0.0, width = 0.0, height = 0.0;
        // Both lengths are measured before p[1] and p[2] are overwritten; dx and dy are not used
        // further.
        PointDelta2D(p[0], p[1], &dx, &dy, &width);
        PointDelta2D(p[1], p[2], &dx, &dy, &height);
        p[1] = { p[0].x + width, p[0].y, 0.0 };
        p[2] = { p[0].x + width, p[0].y + height, 0.0 };
        p[3] = { p[0].x, p[0].y + height, 0.0 };
    } else {
        // The other entities' third and fourth points come in the opposite order. Exchanged,
        // neighbours in p share a side, which the middles below rely on.
        std::swap(p[2], p[3]);
    }
    for (int i = 0; i < 4; ++i) {
        out[i] = { p[i].x, p[i].y, 0.0 };
        const CPoint3D& next = p[(i + 1) % 4];
        // The fourth middle is of sides 0 and 3, the same side as 3 and 0.
        out[4 + i] = { (p[i].x + next.x) / 2.0, (p[i].y + next.y) / 2.0, 0.0 };
    }
    return 1;
}

int FindPointHandle(int x, int y, const CViewPort* view, const CPoint3D* points, int n, int* index)
{
    for (int i = 0; i < n; ++i) {
        POINT device;
        ViewPortOf(view).WorldToDevicePoints(&points[i], &device, 1);
        // Device points reach 2^30 either way: their differences need more
        // than an int.
        if (std::llabs(static_cast<long long>(device.x) - x) <= kHandleReach
            && std::llabs(static_cast<long long>(device.y) - y) <= kHandleReach) {
            *index = i;
            // With a single point, index 0 counts as an end.
            return i == 0 || i == n - 1 ? kHitEndPoint : kHitInnerPoint;
        }
    }
    *index = -1;
    return kHitNothing;
}
