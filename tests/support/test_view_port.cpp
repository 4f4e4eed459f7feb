// The test view's answers.
#include "test_view_port.h"

#include "entities/entity.h"

#include <cmath>

namespace {

// Maps a position: the input's own flag is ignored and 1 is used as the weight, so translation
// applies. A resulting weight other than 0 or 1 is divided out (x 10 with weight 2 gives 5);
// weight 0 is left undivided.
CPoint3D Apply(const CMatrix4& m, const CPoint3D& in)
{
    CPoint3D p(in.x, in.y, in.z);
    p.flag = 1.0;
    p = m * p;
    if (p.flag != 0.0 && p.flag != 1.0) {
        p.x /= p.flag;
        p.y /= p.flag;
        p.z /= p.flag;
    }
    return p;
}

} // namespace

TestViewPort::TestViewPort()
{
    forward.SetIdentity();
    inverse.SetIdentity();
    cached.SetIdentity();
    cameraMatrix.SetIdentity();
    // Every point counts as inside.
    constexpr int kFar = 1 << 28;
    // The width is twice 2^28, or 536870912, which still fits an int; the full int range would
    // overflow there.
    clientRect = CRect(-kFar, -kFar, kFar, kFar);
}

void TestViewPort::FlipY(double height)
{
    forward = CMatrix4(
        1.0, 0.0, 0.0, 0.0, 0.0, -1.0, 0.0, height, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    // The flip undoes itself, so one matrix serves both ways: with height 100, y 30 goes to 70 and
    // 70 back to 30.
    inverse = forward;
    cached = forward;
}

CPoint3D* TestViewPort::GetViewTarget(CPoint3D* out) const
{
    *out = target;
    return out;
}

CPoint3D* TestViewPort::GetEyeVector(CPoint3D* out) const
{
    *out = eyeVector;
    return out;
}

void TestViewPort::GetDeviceCenter(double* x, double* y) const
{
    *x = centerX;
    *y = centerY;
}

void TestViewPort::BuildCameraMatrix(CViewCamera camera, CMatrix4& out) const
{
    cameras.push_back(camera);
    out = cameraMatrix;
}

void TestViewPort::WorldToDevice(const CPoint3D* in, CPoint3D* out, int n) const
{
    // Rounding comes after the scroll is subtracted. Halves go up for negative values too: -2.5
    // becomes -2, where std::round would give -3.
    WorldToDeviceExact(in, out, n);
    for (int i = 0; i < n; ++i) {
        out[i].x = std::floor(out[i].x + 0.5);
        out[i].y = std::floor(out[i].y + 0.5);
        out[i].z = std::floor(out[i].z + 0.5);
    }
}

int TestViewPort::WorldToDevicePoints(const CPoint3D* in, POINT* out, int n) const
{
    for (int i = 0; i < n; ++i) {
        CPoint3D device;
        WorldToDeviceExact(&in[i], &device, 1);
        out[i] = POINT { int(std::floor(device.x + 0.5)), int(std::floor(device.y + 0.5)) };
    }
    return 1;
}

int TestViewPort::WorldToDeviceExact(const CPoint3D* in, CPoint3D* out, int n) const
{
    for (int i = 0; i < n; ++i) {
        // Read before out[i] is written, so that `in` and `out` may be the same array. The
        // caller's flag is handed through, not the weight from the matrix.
        const double flag = in[i].flag;
        const CPoint3D p = Apply(forward, in[i]);
        out[i] = CPoint3D(p.x - scroll.x, p.y - scroll.y, p.z);
        out[i].flag = flag;
    }
    return 1;
}

int TestViewPort::WorldToDeviceCached(const CPoint3D* in, CPoint3D* out, int n) const
{
    for (int i = 0; i < n; ++i) {
        // Unlike the exact path, this one subtracts no scroll position and does not carry the
        // input's flag over.
        const CPoint3D p = Apply(cached, in[i]);
        out[i] = CPoint3D(p.x, p.y, p.z);
    }
    return 1;
}

void TestViewPort::DevicePointToWorld(POINT in, CPoint3D* out) const
{
    // A device pixel has no depth, so z 0 is assumed. Only x, y and z of `out` are written; its
    // flag stays.
    const CPoint3D p = Apply(inverse, CPoint3D(in.x, in.y, 0.0));
    out->x = p.x;
    out->y = p.y;
    out->z = p.z;
}

void TestViewPort::DeviceDoubleToWorld(const CPoint3D& in, CPoint3D* out) const
{
    const CPoint3D p = Apply(inverse, in);
    out->x = p.x;
    out->y = p.y;
    out->z = p.z;
}

int TestViewPort::DeviceToWorld(const CPoint3D* in, CPoint3D* out, int n) const
{
    for (int i = 0; i < n; ++i)
        DeviceDoubleToWorld(in[i], &out[i]);
    // Answers the number of points converted; a negative n converts none and gives 0.
    return n > 0 ? n : 0;
}

int TestViewPort::DeviceToWorldCached(const CPoint3D* in, CPoint3D* out, int n) const
{
    // Goes through `inverse`, not `cached`, and answers 1 whatever the count.
    DeviceToWorld(in, out, n);
    return 1;
}

BOOL TestViewPort::IsVisibleSize(double length) const
{
    CPoint3D step(length, 0.0, 0.0);
    // Weight 0 makes the step a direction, so translation cannot add to its length. At a scale of
    // 0.5 a length of 4 gives 2 pixels and is visible; 3 gives 1.5 and is not.
    step.flag = 0.0;
    const CPoint3D device = forward * step;
    return std::hypot(device.x, device.y) >= 2.0 ? TRUE : FALSE;
}

void TestViewPort::PushMatrices(const CMatrix4& f, const CMatrix4& i)
{
    // Both stacks grow and shrink together, so the depth of one stands for both. `forward` and
    // `inverse` themselves stay unchanged.
    forwardStack.push_back(f);
    inverseStack.push_back(i);
}

void TestViewPort::PopMatrices()
{
    // A pop without a push is ignored.
    if (!forwardStack.empty()) {
        forwardStack.pop_back();
        inverseStack.pop_back();
    }
}

void TestViewPort::TrimMatrixStacks(int depth)
{
    while (int(forwardStack.size()) > depth) {
        forwardStack.pop_back();
        inverseStack.pop_back();
    }
}

CRect* TestViewPort::GetPaintRect(CRect* out) const
{
    *out = paintRect;
    return out;
}

CViewState TestViewPort::GetViewState() const
{
    CViewState state;
    state.zoom = zoom;
    state.target = target;
    state.eye = eyePoint;
    return state;
}

BOOL TestViewPort::PointInEntityRegion(CEntity& entity, CPoint)
{
    return inRegion.count(entity.GetID()) ? TRUE : FALSE;
}

BOOL TestViewPort::HitTestWideLine(CEntity& entity, CPoint)
{
    return wideLineHit.count(entity.GetID()) ? TRUE : FALSE;
}

BOOL TestViewPort::TakeHandleDragged()
{
    // Reading clears the flag, so a second call answers FALSE until a test sets it again.
    const BOOL was = dragged;
    dragged = FALSE;
    return was;
}

int TestViewPort::PickEntity(const CPoint3D&, const char*, int, double)
{
    ++picks;
    return pickedId;
}

void TestViewPort::DrawEntityInWindow(CEntity& entity, BOOL highlight)
{
    // Recorded before the callback runs, so the callback already finds this entity in the list.
    drawnInWindow.emplace_back(entity.GetID(), highlight != FALSE);
    if (afterWindowDraw)
        afterWindowDraw();
}
