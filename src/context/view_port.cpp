// The view of code that runs with no view.
#include "context/view_port.h"

#include <cmath>

namespace {

CMatrix4 Identity()
{
    CMatrix4 m;
    m.SetIdentity();
    return m;
}

int Round(double v)
{
    // Far-off points are pinned rather than overflowing the int.
    constexpr double kLimit = 1 << 30;
    const double r = std::floor(v + 0.5);
    // The negated test also catches NaN, which fails every comparison: it ends at the lower limit
    // instead of reaching the int cast, whose result would be undefined.
    if (!(r > -kLimit))
        return -(1 << 30);
    return r < kLimit ? int(r) : (1 << 30);
}

// World and device space coincide here: point conversions keep x and y, and both matrices are the
// identity. The class has no data members, so one instance can serve every caller.
class NoViewPort final : public CViewPort {
public:
    double GetZoomFactor() const override { return 1.0; }
    CPoint3D* GetViewTarget(CPoint3D* out) const override
    {
        *out = CPoint3D();
        return out;
    }
    CPoint3D* GetEyeVector(CPoint3D* out) const override
    {
        *out = GetEyePoint();
        return out;
    }
    void GetDeviceCenter(double* x, double* y) const override { *x = *y = 0.0; }
    double GetDepthScale() const override { return 1.0; }
    double GetDepthOffset() const override { return 0.0; }
    void BuildCameraMatrix(CViewCamera, CMatrix4& out) const override { out = Identity(); }
    void WorldToDevice(const CPoint3D* in, CPoint3D* out, int n) const override
    {
        Copy(in, out, n);
    }
    int WorldToDevicePoints(const CPoint3D* in, POINT* out, int n) const override
    {
        // Depth is dropped and each coordinate rounded on its own, so (2.5, -2.5, 7) lands on
        // pixel (3, -2).
        for (int i = 0; i < n; ++i)
            out[i] = POINT { Round(in[i].x), Round(in[i].y) };
        return 1;
    }
    int WorldToDeviceExact(const CPoint3D* in, CPoint3D* out, int n) const override
    {
        Copy(in, out, n);
        return 1;
    }
    int WorldToDeviceCached(const CPoint3D* in, CPoint3D* out, int n) const override
    {
        Copy(in, out, n);
        return 1;
    }
    // Writes the coordinates one by one, so the output point's flag keeps the value the caller
    // left in it.
    void DevicePointToWorld(POINT in, CPoint3D* out) const override
    {
        out->x = in.x;
        out->y = in.y;
        out->z = 0.0;
    }
    void DeviceDoubleToWorld(const CPoint3D& in, CPoint3D* out) const override
    {
        out->x = in.x;
        out->y = in.y;
        out->z = in.z;
    }
    int DeviceToWorld(const CPoint3D* in, CPoint3D* out, int n) const override
    {
        Copy(in, out, n);
        // Returns the number of points converted, with a negative count reported as 0; the cached
        // variant below returns 1 whatever the count.
        return n > 0 ? n : 0;
    }
    int DeviceToWorldCached(const CPoint3D* in, CPoint3D* out, int n) const override
    {
        Copy(in, out, n);
        return 1;
    }
    BOOL IsVisibleSize(double length) const override
    {
        // The sign is ignored and the limit itself counts: -2.0 is visible, 1.9 is not.
        return std::fabs(length) >= 2.0 ? TRUE : FALSE;
    }
    CPoint3D GetEyePoint() const override { return { 0.0, 0.0, 1.0 }; }
    CMatrix4 GetForwardMatrix() const override { return Identity(); }
    CMatrix4 GetInverseMatrix() const override { return Identity(); }
    // Pushed matrices are dropped, so the depth stays 0 and later conversions are still the
    // identity.
    void PushMatrices(const CMatrix4&, const CMatrix4&) override { }
    void PopMatrices() override { }
    int GetMatrixStackDepth() const override { return 0; }
    void TrimMatrixStacks(int) override { }
    CRect* GetPaintRect(CRect* out) const override
    {
        *out = CRect(0, 0, 0, 0);
        return out;
    }
    CRect GetClientRect() const override
    {
        // Every point counts as inside.
        constexpr int kFar = 1 << 28;
        // Width and height come to 1 << 29, which an int still holds; a kFar of 1 << 30 would make
        // them overflow.
        return CRect(-kFar, -kFar, kFar, kFar);
    }
    CPoint GetScrollPosition() const override { return CPoint(0, 0); }
    void UpdateWindow() override { }
    CViewState GetViewState() const override
    {
        CViewState state;
        state.eye = GetEyePoint();
        return state;
    }
    int GetFillWideLine() const override { return 0; }
    bool HasUnitAspect() const override { return true; }
    PageSetup GetPageSetup() const override { return {}; }
    void SetPageDeviceRect(const RECT&) override { }
    void DrawGrid(CDC*, int) override { }

private:
    // Copies front to back, so input and output may be the same array, but an output starting
    // inside the input would overwrite points not yet read. A count of zero or less copies
    // nothing.
    static void Copy(const CPoint3D* in, CPoint3D* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = in[i];
    }
};

NoViewPort g_noView;

} // namespace

CViewPort& ViewPortOf(CViewPort* view)
{
    return view ? *view : g_noView;
}

const CViewPort& ViewPortOf(const CViewPort* view)
{
    return view ? *view : g_noView;
}

BOOL CViewPort::PointInEntityRegion(CEntity&, CPoint)
{
    return FALSE;
}

BOOL CViewPort::HitTestWideLine(CEntity&, CPoint)
{
    return FALSE;
}

void CViewPort::DrawPointMarker(const CPoint3D&)
{
}

CRect CViewPort::GetHandleFrame() const
{
    return CRect(0, 0, 0, 0);
}

// The caller must provide room for 15 points. The four corners come first, then the four edge
// midpoints, and the remaining seven slots all hold the centre. A frame from (0, 0) to (10, 20)
// gives midpoints such as (5, 0) and (0, 10), and (5, 10) for slots 8 to 14, before conversion to
// world coordinates.
void CViewPort::GetHandlePointsWorld(CPoint3D* points) const
{
    const CRect frame = GetHandleFrame();
    // Taken as doubles before halving, so edges at 0 and 5 give a middle of 2.5 rather than 2.
    const double left = frame.left, right = frame.right;
    const double top = frame.top, bottom = frame.bottom;
    const double midX = (left + right) / 2.0, midY = (top + bottom) / 2.0;
    const CPoint3D device[8]
        = { { left, top, 0 }, { right, top, 0 }, { left, bottom, 0 }, { right, bottom, 0 },
              { midX, top, 0 }, { midX, bottom, 0 }, { left, midY, 0 }, { right, midY, 0 } };
    CPoint3D all[15];
    for (int i = 0; i < 15; ++i) {
        all[i] = i < 8 ? device[i] : CPoint3D(midX, midY, 0);
        all[i].flag = 1.0;
    }
    DeviceToWorld(all, points, 15);
}

BOOL CViewPort::TakeHandleDragged()
{
    return FALSE;
}

void CViewPort::InvalidateDrawingRect(const CRect&)
{
}

// Each rectangle goes through the virtual single-rectangle call, so a view that overrides only
// that one handles batches too.
void CViewPort::InvalidateDrawingRects(const CRect* rects, int count)
{
    for (int i = 0; i < count; ++i)
        InvalidateDrawingRect(rects[i]);
}

void CViewPort::RecalcHandleFrame()
{
}

int CViewPort::PickEntity(const CPoint3D&, const char*, int, double)
{
    return 0;
}

CPoint3D CViewPort::GetCurrentPoint() const
{
    return CPoint3D();
}

CBitmap* CViewPort::GetCacheBitmap() const
{
    return nullptr;
}

CRect CViewPort::GetScrollBitmapRect() const
{
    return CRect(0, 0, 0, 0);
}
