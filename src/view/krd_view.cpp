// The view's transform: the matrices from zoom, centre, target and camera,
// every world/device conversion, the camera matrix of 3-D groups and the
// saved view state.
#include "view/krd_view.h"

#include "document/krd_doc.h"
#include "geometry/matrix_point.h"
#include "entities/group.h"
#include "platform/gdi_objects.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr double kMaxZoom = 12.0;
// The limit was a single-precision constant; the stored value is its double.
constexpr double kMinZoom = static_cast<double>(0.05f);
constexpr double kMaxEyeLength = 10000.0;
constexpr double kNear = 1000000.0;
// Cancels against kClipUnits in BuildViewMatrix: 2000 * zoom * 2 / 4000 = zoom, so at zoom 1 a
// world unit is one device unit. Changing one of the two alone rescales every view.
constexpr double kDeviceUnits = 2000.0;
constexpr double kClipUnits = 4000.0;
// Floor for both lengths in UpdateDepthScale, so that neither their ratio nor the division by it
// meets a zero.
constexpr double kMinPlanarDistance = 0.001;

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, so shifting a point by whole
// pixels does not change how it rounds.
double Round(double v)
{
    return std::floor(v + 0.5);
}

int RoundToInt(double v)
{
    // Far-off points are pinned rather than overflowing the int.
    constexpr double kLimit = 1073741824.0;
    const double r = Round(v);
    // Written as a negated comparison so that a NaN also lands here and is pinned, instead of
    // reaching the cast, which is undefined for it.
    if (!(r > -kLimit))
        return -static_cast<int>(kLimit);
    if (r > kLimit)
        return static_cast<int>(kLimit);
    return static_cast<int>(r);
}

double Length(const CPoint3D& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

CPoint3D Unit(const CPoint3D& v)
{
    // Vectors too short to divide keep their value.
    const double length = Length(v);
    if (length <= 1e-10)
        return v;
    return { v.x / length, v.y / length, v.z / length };
}

CPoint3D Cross(const CPoint3D& a, const CPoint3D& b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

double Component(const CPoint3D& p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// Turns about x first, then about y. The flag is the homogeneous coordinate: 0 while the vector is
// multiplied as a direction, 1 again in the result.
CPoint3D Rotated(const CPoint3D& v, double aboutX, double aboutY)
{
    CMatrix4 rx, ry;
    rx.SetRotationX(aboutX);
    ry.SetRotationY(aboutY);
    CPoint3D p = v;
    p.flag = 0.0;
    p = ry * (rx * p);
    p.flag = 1.0;
    return p;
}

CMatrix4 Translation(double x, double y, double z)
{
    CMatrix4 m;
    m.SetTranslation(x, y, z);
    return m;
}

CMatrix4 Scaling(double x, double y, double z)
{
    CMatrix4 m;
    m.SetScale(x, y, z);
    return m;
}

CMatrix4 RotationZ(double angle)
{
    CMatrix4 m;
    m.SetRotationZ(angle);
    return m;
}

// The parallel view matrix shared by the view's own rebuild and the camera
// records of 3-D groups.
struct ViewMatrixInput {
    // UpdateViewTransform fills this struct by position, so reordering the fields would silently
    // swap its values.
    double cx, cy, angleZ, zoom, aspect, far;
    CPoint3D normal, up, target;
};

// Each factor is multiplied on the right, so a point meets them from the last to the first: target
// to the origin, turn into the view's axes, depth, zoom, rotation, centre. With zoom 2, aspect 1,
// centre (100, 100), no rotation and the target at the origin, world (10, 10, 0) lands on device
// (120, 80).
CMatrix4 BuildViewMatrix(const ViewMatrixInput& in)
{
    CMatrix4 m;
    m.SetIdentity();
    m = m * Translation(in.cx, in.cy, 0.0);
    m = m * RotationZ(in.angleZ);
    // The minus sign turns y over, since device y grows downwards.
    m = m * Scaling(kDeviceUnits * in.zoom, -in.aspect * kDeviceUnits * in.zoom, 1.0);
    // Depth becomes (z + near) / (-near - far), so it falls as z rises; WorldToDevice turns that
    // sign back.
    m = m * Scaling(2.0 / kClipUnits, 2.0 / kClipUnits, 1.0 / (-kNear - in.far));
    m = m * Translation(0.0, 0.0, kNear);
    const CPoint3D n = Unit(in.normal);
    // The up vector must not be parallel to the normal: their cross product would be zero, Unit
    // would return it unchanged, and the matrix would have no inverse.
    const CPoint3D r = Unit(Cross(in.up, n));
    const CPoint3D v = Cross(n, r);
    const CMatrix4 basis(
        r.x, r.y, r.z, 0.0, v.x, v.y, v.z, 0.0, n.x, n.y, n.z, 0.0, 0.0, 0.0, 0.0, 1.0);
    m = m * basis;
    m = m * Translation(-in.target.x, -in.target.y, -in.target.z);
    return m;
}

// An eye farther than the limit shows the drawing smaller: the zoom the
// matrix uses is divided as the eye is shortened.
double EyeLimitedZoom(CPoint3D& eye, double zoom)
{
    // Shortens the caller's eye in place, so a caller that needs the full vector must keep a copy.
    // An eye 20000 long at zoom 2 gives d = 2: the eye becomes 10000 long and the result is 1.
    const double length = Length(eye);
    if (length > kMaxEyeLength) {
        const double d = length / kMaxEyeLength;
        eye.x /= d;
        eye.y /= d;
        eye.z /= d;
        return zoom / d;
    }
    return zoom;
}

} // namespace

CKrdView::CKrdView(CKrdDoc* document)
    : m_document(document)
    , m_zoomHistory(kZoomHistorySize + 1)
{
}

CKrdView::~CKrdView() = default;

// The device centre and the origin offset keep their values. The camera fields must be set before
// the rebuild, which reads them.
void CKrdView::ResetCamera()
{
    const double unit = m_document ? m_document->GetDrawingUnit() : 1.0;
    m_aspect = 1.0;
    m_zoom = 1.0;
    m_paintRect = CRect(0, 0, 0, 0);
    m_planeCoordinate = 0.0;
    m_target = CPoint3D();
    m_eye = CPoint3D(0.0, 0.0, -50.0 * unit);
    m_cameraFar = 100.0 * unit;
    UpdateViewTransform();
    m_ready = 1;
}

namespace {

// m times (x, y, z, 1), inline: the same bits as the matrix product,
// without a call for every point the drawing pass takes to the device.
inline CPoint3D ForwardProduct(const CMatrix4& m, double x, double y, double z)
{
    CPoint3D p = MultiplyPoint(m, x, y, z, 1.0);
    // Dividing by 1 changes nothing and is skipped; a zero has no quotient, so such a point keeps
    // its undivided coordinates.
    if (p.flag != 1.0 && p.flag != 0.0) {
        p.x /= p.flag;
        p.y /= p.flag;
        p.z /= p.flag;
    }
    return p;
}

} // namespace

// The two names tell the divide apart, not the direction of the mapping: DeviceToWorldCached and
// ClientPointsToWorld pass an inverse matrix to this one.
CPoint3D CKrdView::Forward(const CMatrix4& m, double x, double y, double z)
{
    return ForwardProduct(m, x, y, z);
}

CPoint3D CKrdView::Inverse(const CMatrix4& m, double x, double y, double z)
{
    CPoint3D p(x, y, z);
    p.flag = 1.0;
    p = m * p;
    if (p.flag != 0.0) {
        p.x /= p.flag;
        p.y /= p.flag;
        p.z /= p.flag;
    }
    return p;
}

// The head is the back of the vector, the entry added last.
const CMatrix4* CKrdView::GetHeadMatrix(const std::vector<std::unique_ptr<CMatrix4>>& list)
{
    return list.empty() ? nullptr : list.back().get();
}

// Must run after m_rotation is set. UpdateViewTransform clears the angles first, so there the up
// vector comes out as (0, 1, 0).
void CKrdView::UpdateCameraVectors()
{
    m_normal = CPoint3D(0.0, 0.0, 1.0);
    m_normal.flag = 1.0;
    m_up = Rotated(CPoint3D(0.0, 1.0, 0.0), m_rotation[0], m_rotation[1]);
}

// Rebuilds everything derived from the camera, in a fixed order: camera vectors, matrices, current
// depth, plane axis, depth scale. The later steps convert points through the matrices stored by
// the earlier ones.
void CKrdView::UpdateViewTransform()
{
    std::fill(std::begin(m_rotation), std::end(m_rotation), 0.0);
    m_projection = 1;
    const double unit = m_document ? m_document->GetDrawingUnit() : 1.0;
    const double far = 10000.0 * unit;
    UpdateCameraVectors();

    // EyeLimitedZoom shortens m_eye in place, so the full eye is put back after the matrix is
    // built. The reduced zoom goes into the matrix alone: with an eye 20000 long and zoom 2 the
    // drawing is scaled by 1 while GetZoomFactor still answers 2.
    const CPoint3D keptEye = m_eye;
    if (m_zoom > kMaxZoom)
        m_zoom = kMaxZoom;
    // The clamped zoom stays in the view. As the limit is the double of 0.05f, slightly above
    // 0.05, a zoom of exactly 0.05 is raised to it.
    if (m_zoom < kMinZoom)
        m_zoom = kMinZoom;
    const double keptZoom = m_zoom;
    const double zoom = EyeLimitedZoom(m_eye, m_zoom);

    const CMatrix4 m = BuildViewMatrix(
        { m_centerX, m_centerY, m_rotation[2], zoom, m_aspect, far, m_normal, m_up, m_target });
    m_eye = keptEye;
    m_zoom = keptZoom;

    const CMatrix4 inverse = m.Inverse();
    // Replaces the top entry of each stack: an empty stack gets its first matrix, a filled one
    // keeps its depth and the entries below. Both stacks must change together so that their heads
    // stay inverses of each other.
    if (!m_forward.empty())
        m_forward.pop_back();
    if (!m_inverse.empty())
        m_inverse.pop_back();
    // The cached conversions read these copies, while the other conversions read the stack heads.
    m_cachedForward = m;
    m_cachedInverse = inverse;
    m_forward.push_back(std::make_unique<CMatrix4>(m));
    m_inverse.push_back(std::make_unique<CMatrix4>(inverse));

    // The depth of the world origin is what DevicePointToWorld gives to points that have none,
    // which puts them on z = 0 in this straight-down view.
    CPoint3D origin, device;
    WorldToDeviceExact(&origin, &device, 1);
    m_currentDepth = device.z;

    // Picks the axis with the largest normal component, a tie going to the later axis. For (0, 0,
    // 1) x does not exceed y, so y is taken, and y does not exceed z, so the result is 2.
    int axis = 0;
    double largest = std::fabs(m_normal.x);
    if (!(largest > std::fabs(m_normal.y))) {
        axis = 1;
        largest = std::fabs(m_normal.y);
    }
    if (!(largest > std::fabs(m_normal.z)))
        axis = 2;
    m_planeAxis = axis;

    m_depthScale = 1.0;
    m_depthOffset = 1.0;
    UpdateDepthScale();
}

// Finds the factor that gives device z the same unit as device x and y. At zoom 2, with drawing
// unit 1 and an eye within the limit, 100 device units span 50 world units, so ratio is 0.5; one
// unit of raw depth spans 1010000 world units, so the scale is 2020000. A point 1 above the target
// then gets device z 2. The conversions used here must not depend on m_depthScale, which is still
// being worked out.
void CKrdView::UpdateDepthScale()
{
    CPoint3D a, b;
    DeviceDoubleToWorld(CPoint3D(0.0, 0.0, 0.0), &a);
    DeviceDoubleToWorld(CPoint3D(100.0, 100.0, 0.0), &b);
    const double d1 = std::max(100.0 * std::sqrt(2.0), kMinPlanarDistance);
    double u = 0.0, v = 0.0;
    // The distance is measured within the working plane, so the coordinate along the plane's axis
    // is left out.
    switch (m_planeAxis) {
    case 0:
        u = b.y - a.y;
        v = b.z - a.z;
        break;
    case 1:
        u = b.x - a.x;
        v = b.z - a.z;
        break;
    default:
        u = b.x - a.x;
        v = b.y - a.y;
        break;
    }
    const double d2 = std::max(std::sqrt(u * u + v * v), kMinPlanarDistance);
    const double ratio = d2 / d1;

    CPoint3D p, q;
    WorldToDeviceExact(&m_target, &p, 1);
    DeviceDoubleToWorld(CPoint3D(p.x, p.y, p.z + 1.0), &q);
    m_depthScale = std::fabs(Component(q, m_planeAxis) - Component(m_target, m_planeAxis)) / ratio;
    m_depthOffset = p.z;
}

namespace {

// The root members a walk for groups or screen regions must visit: the
// spatial index offers every entity whose outline can reach past the image
// of its box (groups, closed entities, curves, whatever it does not hold)
// to every question about outlines, so a question about a rectangle far
// beyond the window leaves out only open lines, which have neither. None
// (the whole walk) when the index cannot tell.
std::optional<std::vector<int>> MembersBeyondOpenLines(CKrdDoc& document, CViewPort* view)
{
    constexpr int kFar = 1 << 28;
    return document.CollectRootCandidates(
        document.GetRootGroup(), view, CRect(kFar, kFar, kFar + 1, kFar + 1), true);
}

} // namespace

void CKrdView::UpdateGroupTransforms()
{
    if (!m_document)
        return;
    CGroup* root = m_document->GetRootGroup();
    if (root)
        root->UpdateTransform(nullptr);
    // After the root's transform, which the index reads the view's map from.
    const std::optional<std::vector<int>> members = MembersBeyondOpenLines(*m_document, this);
    // The begin and end calls bracket the walk for this view, so the loop must not be left by a
    // return between them.
    m_document->BeginEntityWalk(root, FALSE, 0, this, FALSE, members);
    while (CEntity* entity = m_document->NextWalkEntity()) {
        if (entity->IsKindOf(RUNTIME_CLASS(CGroup)))
            static_cast<CGroup*>(entity)->UpdateTransform(nullptr);
    }
    m_document->EndEntityWalk(this);
}

void CKrdView::OffsetEntityRegions(int dx, int dy)
{
    if (!m_document)
        return;
    const std::optional<std::vector<int>> members = MembersBeyondOpenLines(*m_document, this);
    m_document->BeginEntityWalk(m_document->GetRootGroup(), FALSE, 0, this, FALSE, members);
    // A region that is not current for this view does not match its present picture, so it is left
    // unshifted, and entities without a region are passed over.
    while (CEntity* entity = m_document->NextWalkEntityInView(this))
        if (CRgn* region = entity->GetScreenRegion(); region && entity->IsRegionCurrent(this))
            region->OffsetRgn(dx, dy);
    m_document->EndEntityWalk(this);
}

// The camera is taken by value, so shortening its eye does not reach the caller. Unlike the view's
// own rebuild, this one turns the normal and the up vector by the camera's angles, takes the zoom
// without clamping it, and uses m_cameraFar as the far distance.
void CKrdView::BuildCameraMatrix(CViewCamera camera, CMatrix4& out) const
{
    camera.flag = 1;
    ViewMatrixInput in {};
    in.normal = Rotated(CPoint3D(0.0, 0.0, 1.0), camera.angles[0], camera.angles[1]);
    in.up = Rotated(CPoint3D(0.0, 1.0, 0.0), camera.angles[0], camera.angles[1]);
    in.zoom = EyeLimitedZoom(camera.eyeVector, camera.zoom);
    in.aspect = 1.0;
    in.far = m_cameraFar;
    // A nonzero kind centres the image on the camera's own device point; otherwise the view's
    // centre is used.
    in.cx = camera.kind ? static_cast<double>(camera.deviceX) : m_centerX;
    in.cy = camera.kind ? static_cast<double>(camera.deviceY) : m_centerY;
    in.angleZ = camera.angles[2];
    in.target = camera.target;
    out.SetIdentity();
    out = out * BuildViewMatrix(in);
}

// Gives whole numbers, with z counted from the target's depth and growing towards higher world z.
// Without a matrix the output is left as it was, and nothing tells the caller.
void CKrdView::WorldToDevice(const CPoint3D* in, CPoint3D* out, int n) const
{
    const CMatrix4* m = GetHeadMatrix(m_forward);
    if (!m)
        return;
    for (int i = 0; i < n; ++i) {
        const CPoint3D p = ForwardProduct(*m, in[i].x, in[i].y, in[i].z);
        out[i].x = Round(p.x - m_originX);
        out[i].y = Round(p.y - m_originY);
        out[i].z = Round(-(p.z - m_depthOffset) * m_depthScale);
    }
}

int CKrdView::WorldToDevicePoints(const CPoint3D* in, POINT* out, int n) const
{
    const CMatrix4* m = GetHeadMatrix(m_forward);
    if (!m)
        return 0;
    for (int i = 0; i < n; ++i) {
        const CPoint3D p = ForwardProduct(*m, in[i].x, in[i].y, in[i].z);
        out[i].x = RoundToInt(p.x - m_originX);
        out[i].y = RoundToInt(p.y - m_originY);
    }
    return 1;
}

// Leaves x and y unrounded and z as the raw matrix depth, which is the form DeviceDoubleToWorld
// takes back. UpdateDepthScale relies on this, as the scaled z does not exist yet.
int CKrdView::WorldToDeviceExact(const CPoint3D* in, CPoint3D* out, int n) const
{
    const CMatrix4* m = GetHeadMatrix(m_forward);
    if (!m)
        return 0;
    for (int i = 0; i < n; ++i) {
        const CPoint3D p = ForwardProduct(*m, in[i].x, in[i].y, in[i].z);
        out[i].x = p.x - m_originX;
        out[i].y = p.y - m_originY;
        out[i].z = p.z;
    }
    return 1;
}

// Reads the matrix of the last rebuild instead of the stack head, so there is no missing matrix to
// report and the answer is 1.
int CKrdView::WorldToDeviceCached(const CPoint3D* in, CPoint3D* out, int n) const
{
    for (int i = 0; i < n; ++i) {
        const CPoint3D p = ForwardProduct(m_cachedForward, in[i].x, in[i].y, in[i].z);
        out[i].x = p.x - m_originX;
        out[i].y = p.y - m_originY;
        out[i].z = p.z;
    }
    return 1;
}

void CKrdView::DevicePointToWorld(POINT in, CPoint3D* out) const
{
    const CMatrix4* m = GetHeadMatrix(m_inverse);
    if (!m)
        return;
    const CPoint3D p = Inverse(*m, in.x + m_originX, in.y + m_originY, m_currentDepth);
    out->x = p.x;
    out->y = p.y;
    out->z = p.z;
}

// Expects the raw depth of WorldToDeviceExact in z; the scaled z of WorldToDevice belongs to
// DeviceToWorld.
void CKrdView::DeviceDoubleToWorld(const CPoint3D& in, CPoint3D* out) const
{
    const CMatrix4* m = GetHeadMatrix(m_inverse);
    if (!m)
        return;
    const CPoint3D p = Inverse(*m, in.x + m_originX, in.y + m_originY, in.z);
    out->x = p.x;
    out->y = p.y;
    out->z = p.z;
}

// Undoes WorldToDevice up to its rounding: z is divided by the depth scale, negated and shifted
// back by the offset. Success returns n, not 1 as in the neighbouring conversions.
int CKrdView::DeviceToWorld(const CPoint3D* in, CPoint3D* out, int n) const
{
    const CMatrix4* m = GetHeadMatrix(m_inverse);
    if (n <= 0 || !m)
        return 0;
    for (int i = 0; i < n; ++i) {
        const CPoint3D p = Inverse(
            *m, in[i].x + m_originX, in[i].y + m_originY, -in[i].z / m_depthScale + m_depthOffset);
        out[i].x = p.x;
        out[i].y = p.y;
        out[i].z = p.z;
    }
    return n;
}

// The z of the input is ignored; each point is placed at the view's current depth.
int CKrdView::DeviceToWorldCached(const CPoint3D* in, CPoint3D* out, int n) const
{
    for (int i = 0; i < n; ++i) {
        const CPoint3D p
            = Forward(m_cachedInverse, in[i].x + m_originX, in[i].y + m_originY, m_currentDepth);
        out[i].x = p.x;
        out[i].y = p.y;
        out[i].z = p.z;
    }
    return 1;
}

// The scroll position is added because client points count from the window's corner. World z is
// set to 0 whatever the matrix gives.
int CKrdView::ClientPointsToWorld(const POINT* in, CPoint3D* out, int n) const
{
    const CMatrix4* m = GetHeadMatrix(m_inverse);
    if (!m)
        return 0;
    for (int i = 0; i < n; ++i) {
        const CPoint3D p = Forward(*m, in[i].x + m_originX + m_scrollPosition.x,
            in[i].y + m_originY + m_scrollPosition.y, 0.0);
        out[i].x = p.x;
        out[i].y = p.y;
        out[i].z = 0.0;
    }
    return 1;
}

void CKrdView::DeviceToWorldOnPlane(POINT in, CPoint3D* out) const
{
    // Two points under the cursor at different depths span the line of
    // sight, which is cut with the working plane.
    CPoint3D p0, p1;
    // Without a matrix both points keep their equal default values, so the test for a == b below
    // ends the call.
    if (const CMatrix4* m = GetHeadMatrix(m_inverse)) {
        const CPoint3D a = Inverse(*m, in.x + m_originX, in.y + m_originY, 0.0);
        const CPoint3D b = Inverse(*m, in.x + m_originX, in.y + m_originY, -1.0);
        p0 = CPoint3D(a.x, a.y, a.z);
        p1 = CPoint3D(b.x, b.y, b.z);
    }

    const int k = m_planeAxis;
    const double c = m_planeCoordinate;
    double a = Component(p0, k), b = Component(p1, k);
    // Equal coordinates mean that the line of sight runs parallel to the plane and cannot be cut,
    // so the first point is the answer; this also avoids a division by zero.
    if (a == b) {
        *out = p0;
        return;
    }
    if (a > b) {
        std::swap(p0, p1);
        std::swap(a, b);
    }
    if (c == a) {
        *out = p0;
        return;
    }
    if (c == b) {
        *out = p1;
        return;
    }
    // With drawing unit 1 and the target at z = 0, depths 0 and -1 lie at world z -1000000 and
    // 10000; for the plane z = 0, t is 1000000 / 1010000, about 0.99. A plane outside that span
    // gives t below 0 or above 1 and the line is extended.
    const double t = (c - a) / (b - a);
    const CPoint3D along(
        p0.x + (p1.x - p0.x) * t, p0.y + (p1.y - p0.y) * t, p0.z + (p1.z - p0.z) * t);
    // The coordinate along the plane's axis is set to c itself, so rounding in the interpolation
    // cannot lift the point off the plane.
    out->x = k == 0 ? c : along.x;
    out->y = k == 1 ? c : along.y;
    out->z = k == 2 ? c : along.z;
}

void CKrdView::SaveViewState(int selector)
{
    // The result of the push is not looked at, so a refused history entry does not stop the state
    // from being saved.
    if (m_ready == 1)
        PushZoomHistory(selector);
    // Filled by position, so the values must follow the field order of Camera.
    m_saved = { m_zoom, m_projection, m_target, m_normal, m_up, m_eye };
    if (m_document && m_document->IsCreatedNew())
        m_document->SetModifiedFlag();
}

// Calling it twice brings the first state back. The matrices are not rebuilt here, so they still
// show the old camera until UpdateViewTransform runs.
CKrdView* CKrdView::SwapSavedViewState()
{
    std::swap(m_zoom, m_saved.zoom);
    std::swap(m_projection, m_saved.projection);
    std::swap(m_target, m_saved.target);
    std::swap(m_normal, m_saved.normal);
    std::swap(m_up, m_saved.up);
    std::swap(m_eye, m_saved.eye);
    return this;
}
