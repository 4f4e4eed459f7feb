// CGroup's 3-D transform: rebuilding it from the angles or the view's camera,
// composing the chain of owner groups with the view, and converting points
// between world and device through that chain.
#include "entities/group.h"

#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/matrix_point.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kCameraDistance = 1000000.0;

int TruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= double(INT_MIN))
        return INT_MIN;
    if (value >= double(INT_MAX))
        return INT_MAX;
    return int(value);
}

double RoundHalfUp(double value)
{
    return std::floor(value + 0.5);
}

CMatrix4 AxisRotation(int axis, double angle)
{
    CMatrix4 r;
    if (axis == 0)
        r.SetRotationX(angle);
    else if (axis == 1)
        r.SetRotationY(angle);
    else
        r.SetRotationZ(angle);
    return r;
}

// Rz Ry Rx for the angles that are not exactly 0.
CMatrix4 RotationOnly(const double* angles)
{
    CMatrix4 m;
    m.SetIdentity();
    for (int axis = 0; axis < 3; ++axis) {
        if (angles[axis] != 0.0)
            m = AxisRotation(axis, angles[axis]) * m;
    }
    return m;
}

CPoint3D Homogeneous(const CPoint3D& p, double w)
{
    CPoint3D q(p.x, p.y, p.z);
    q.flag = w;
    return q;
}

// Divides by w unless it is 0 or (for `skipOne`) exactly 1.
void DivideByW(CPoint3D& p, bool skipOne)
{
    if (p.flag == 0.0 || (skipOne && p.flag == 1.0))
        return;
    p.x /= p.flag;
    p.y /= p.flag;
    p.z /= p.flag;
}

// Where a view's device space sits: its scroll position and the scale and
// offset of its depth axis.
struct DeviceFrame {
    CPoint scroll;
    double depthScale;
    double depthOffset;
};

DeviceFrame GetDeviceFrame(const CViewPort* view)
{
    return { ViewPortOf(view).GetScrollPosition(), ViewPortOf(view).GetDepthScale(),
        ViewPortOf(view).GetDepthOffset() };
}

bool IsIdentity(const CMatrix4& m)
{
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            if (m(row, col) != (row == col ? 1.0 : 0.0))
                return false;
    return true;
}

// The transform WorldToDevice composed last, kept while a reuse scope is
// open. A drawing pass takes thousands of entities of one group through the
// same matrix, so composing it once per group saves most of the work. It is
// kept by the group whose chain it places: groups that pass their owner's
// chain on share it (see CGroup::ChainSource).
struct KeptDeviceTransform {
    int scopes = 0;
    bool valid = false;
    // The group the transform was composed for (a camera group, or the
    // source of a chain), and the group that asked last.
    const CGroup* key = nullptr;
    const CGroup* group = nullptr;
    const CViewPort* view = nullptr;
    CMatrix4 forward;
    DeviceFrame frame {};
    // The number the chains' sources and the groups that share them carry
    // while they hold; each forgetting of the chains takes a new one.
    std::uint64_t chains = 0;
    // The chains built in the scope, where their sources' slots say.
    struct Chain {
        CMatrix4 product;
        CGroup* stop;
    };
    std::vector<Chain> built;
};

// Chain numbers are unique across threads, so a group never takes another
// thread's chain for its own.
std::uint64_t NextChainNumber()
{
    static std::atomic<std::uint64_t> last { 0 };
    return ++last;
}

KeptDeviceTransform& Kept()
{
    thread_local KeptDeviceTransform kept;
    return kept;
}

bool IsRootGroup(const CGroup& group)
{
    const CKrdDoc* document = group.GetDocument();
    const CGroup* root = document ? document->GetRootGroup() : nullptr;
    return root && group.GetID() == root->GetID();
}

} // namespace

CGroup::DeviceTransformReuse::DeviceTransformReuse()
{
    KeptDeviceTransform& kept = Kept();
    if (kept.scopes++ == 0)
        ForgetDeviceTransform();
}

CGroup::DeviceTransformReuse::~DeviceTransformReuse()
{
    KeptDeviceTransform& kept = Kept();
    if (--kept.scopes == 0)
        ForgetDeviceTransform();
}

void CGroup::ForgetDeviceTransform()
{
    KeptDeviceTransform& kept = Kept();
    kept.valid = false;
    kept.chains = NextChainNumber();
    kept.built.clear();
}

void CGroup::ForgetViewTransform()
{
    Kept().valid = false;
}

CViewPort* CGroup::ResolveView(CViewPort* view) const
{
    if (view)
        return view;
    return m_pDocument ? m_pDocument->GetActiveView() : nullptr;
}

void CGroup::SetReferencePoint(const CPoint3D& point)
{
    m_referencePoint = point;
    UpdateTransform(nullptr);
}

void CGroup::UpdateTransform(const CViewCamera* camera)
{
    CViewPort* view = m_pDocument ? m_pDocument->GetActiveView() : nullptr;
    CMatrix4 m;
    m.SetIdentity();
    if (view && m_transformMode == kCameraGroup) {
        if (camera) {
            ViewPortOf(view).BuildCameraMatrix(*camera, m);
        } else {
            CViewCamera record;
            const CGroup* root = m_pDocument->GetRootGroup();
            if (root && root->GetID() == m_id) {
                record.kind = 0;
                view->GetViewTarget(&record.target);
            } else {
                record.kind = 1;
                record.target = CPoint3D((m_extentsMin.x + m_extentsMax.x) / 2,
                    (m_extentsMin.y + m_extentsMax.y) / 2, (m_extentsMin.z + m_extentsMax.z) / 2);
                CPoint3D device;
                ViewPortOf(view).WorldToDeviceCached(&record.target, &device, 1);
                record.deviceX = TruncateToInt(device.x);
                record.deviceY = TruncateToInt(device.y);
            }
            record.flag = 1;
            record.zoom = ViewPortOf(view).GetZoomFactor();
            record.distance = kCameraDistance;
            std::copy(std::begin(m_rotation), std::end(m_rotation), std::begin(record.angles));
            view->GetEyeVector(&record.eyeVector);
            ViewPortOf(view).BuildCameraMatrix(record, m);
        }
    } else if (view && m_transformMode == kRotationGroup) {
        // Each rotation turns about the reference point: T(c) R T(-c).
        const CPoint3D& c = m_referencePoint;
        CMatrix4 toOrigin, back;
        toOrigin.SetTranslation(-c.x, -c.y, -c.z);
        back.SetTranslation(c.x, c.y, c.z);
        for (int axis = 0; axis < 3; ++axis) {
            if (m_rotation[axis] != 0.0)
                m = back * AxisRotation(axis, m_rotation[axis]) * toOrigin * m;
        }
        const CPoint3D z = RotationOnly(m_rotation) * Homogeneous(CPoint3D(0.0, 0.0, 1.0), 0.0);
        m_dominantAxis = 0;
        if (std::fabs(z.y) >= std::fabs(z.x))
            m_dominantAxis = 1;
        if (std::fabs(z.z) >= std::max(std::fabs(z.x), std::fabs(z.y)))
            m_dominantAxis = 2;
    }
    m_forward = m;
    m_forwardIsIdentity = IsIdentity(m);
    m_inverse = m.Inverse();
    ForgetDeviceTransform();
}

void CGroup::BuildOwnerChain(CMatrix4& product, CGroup*& stop) const
{
    product = m_forward;
    stop = nullptr;
    CGroup* owner = GetOwnerGroup();
    for (int links = 0; owner && owner->GetID() != 0 && owner->m_transformMode != kCameraGroup;
         ++links) {
        if (links == kMaxOwnerChain) {
            owner = nullptr;
            break;
        }
        product = owner->m_forward * product;
        owner = owner->GetOwnerGroup();
    }
    // Below a camera group its matrix places the chain; elsewhere the view's.
    if (owner && !IsRootGroup(*owner) && owner->m_transformMode == kCameraGroup)
        stop = owner;
}

CGroup* CGroup::ChainSource()
{
    KeptDeviceTransform& kept = Kept();
    const std::uint64_t number = kept.chains;
    if (m_chainNumber == number)
        return m_chainSource;
    // Climb through the groups that only pass their owner's chain on (an
    // identity matrix below an ordinary group: the owner's chain times the
    // identity is exactly the owner's chain) to one whose source is known,
    // or that builds its own chain; then climb again, handing that source
    // to each group passed on the way.
    CGroup* reached = this;
    for (int links = 0; reached->m_chainNumber != number; ++links) {
        CGroup* owner = reached->GetOwnerGroup();
        const bool passes = links < kMaxOwnerChain && reached->m_forwardIsIdentity && owner
            && owner->GetID() != 0 && owner->m_transformMode != kCameraGroup;
        if (!passes) {
            KeptDeviceTransform::Chain chain;
            reached->BuildOwnerChain(chain.product, chain.stop);
            reached->m_chainSlot = int(kept.built.size());
            kept.built.push_back(chain);
            reached->m_chainSource = reached;
            reached->m_chainNumber = number;
            break;
        }
        reached = owner;
    }
    CGroup* source = reached->m_chainSource;
    for (CGroup* group = this; group != reached && group->m_chainNumber != number;
         group = group->GetOwnerGroup()) {
        group->m_chainSource = source;
        group->m_chainNumber = number;
    }
    return source;
}

void CGroup::ComposeTransform(CViewPort* view, CMatrix4& forward, CMatrix4* inverse)
{
    if (m_transformMode == kCameraGroup) {
        const bool root = IsRootGroup(*this);
        forward = root ? ViewPortOf(view).GetForwardMatrix() : m_forward;
        if (inverse)
            *inverse = root ? ViewPortOf(view).GetInverseMatrix() : m_inverse;
        return;
    }
    CMatrix4 built;
    CGroup* stop = nullptr;
    const CMatrix4* product = &built;
    if (const KeptDeviceTransform& kept = Kept(); kept.scopes > 0) {
        const int slot = ChainSource()->m_chainSlot;
        const KeptDeviceTransform::Chain& chain = kept.built[std::size_t(slot)];
        product = &chain.product;
        stop = chain.stop;
    } else {
        BuildOwnerChain(built, stop);
    }
    forward = (stop ? stop->m_forward : ViewPortOf(view).GetForwardMatrix()) * *product;
    if (inverse)
        *inverse = forward.Inverse();
}

void CGroup::WorldToDevice(const CPoint3D* in, CPoint3D* out, int count, CViewPort* view)
{
    view = ResolveView(view);
    if (!view)
        return;
    KeptDeviceTransform& kept = Kept();
    // A group whose chain is another's (its owner passes it on) uses the
    // transform kept for that chain.
    const bool same = kept.scopes > 0 && kept.valid && kept.view == view
        && (kept.group == this
            || kept.key == (m_transformMode == kCameraGroup ? this : ChainSource()));
    if (!same) {
        ComposeTransform(view, kept.forward, nullptr);
        kept.frame = GetDeviceFrame(view);
        kept.key = m_transformMode == kCameraGroup || kept.scopes == 0 ? this : ChainSource();
        kept.view = view;
        kept.valid = kept.scopes > 0;
    }
    kept.group = this;
    const auto [scroll, depthScale, depthOffset] = kept.frame;
    // A copy of its own, so that the points written cannot be taken to
    // change it: the matrix is read once for all points.
    const CMatrix4 forward = kept.forward;
    for (int i = 0; i < count; ++i) {
        const double flag = in[i].flag;
        CPoint3D p = MultiplyPoint(forward, in[i].x, in[i].y, in[i].z, 1.0);
        DivideByW(p, true);
        out[i] = CPoint3D(RoundHalfUp(p.x - scroll.x), RoundHalfUp(p.y - scroll.y),
            RoundHalfUp(depthScale * -(p.z - depthOffset)));
        out[i].flag = flag;
    }
}

void CGroup::DeviceToWorld(const CPoint3D* in, CPoint3D* out, int count, CViewPort* view)
{
    view = ResolveView(view);
    if (!view)
        return;
    CMatrix4 forward, inverse;
    ComposeTransform(view, forward, &inverse);
    const auto [scroll, depthScale, depthOffset] = GetDeviceFrame(view);
    for (int i = 0; i < count; ++i) {
        const double flag = in[i].flag;
        const double depth = depthScale != 0.0 ? -in[i].z / depthScale : 0.0;
        CPoint3D p = inverse
            * Homogeneous(
                CPoint3D(in[i].x + scroll.x, in[i].y + scroll.y, depthOffset + depth), 1.0);
        DivideByW(p, false);
        out[i] = CPoint3D(p.x, p.y, p.z);
        out[i].flag = flag;
    }
}

void CGroup::WorldToDeviceRounded(const CPoint3D* in, CPoint3D* out, int count, CViewPort* view)
{
    view = ResolveView(view);
    if (!view)
        return;
    CMatrix4 forward;
    ComposeTransform(view, forward, nullptr);
    for (int i = 0; i < count; ++i) {
        const double flag = in[i].flag;
        CPoint3D p = forward * Homogeneous(in[i], 1.0);
        DivideByW(p, true);
        out[i] = CPoint3D(RoundHalfUp(p.x), RoundHalfUp(p.y), RoundHalfUp(p.z));
        out[i].flag = flag;
    }
}

bool CGroup::GetDeviceScale(CViewPort* view, double scale[2], double shift[2])
{
    view = ResolveView(view);
    if (!view)
        return false;
    CMatrix4 forward;
    ComposeTransform(view, forward, nullptr);
    // x' takes x alone, y' y alone, and w stays exactly 1 (so that nothing
    // is divided): the products with y, z and the other zeros add nothing.
    const bool plain = forward(0, 1) == 0.0 && forward(0, 2) == 0.0 && forward(1, 0) == 0.0
        && forward(1, 2) == 0.0 && forward(3, 0) == 0.0 && forward(3, 1) == 0.0
        && forward(3, 2) == 0.0 && forward(3, 3) == 1.0;
    // Shifts this small keep every term and sum below 2^41, where a rounding
    // is at most 2^-13: the two ways of summing differ by less than a
    // thousandth of a device unit.
    constexpr double kShiftLimit = 1099511627776.0; // 2^40
    const CPoint scroll = ViewPortOf(view).GetScrollPosition();
    const double shiftX = forward(0, 3) - scroll.x;
    const double shiftY = forward(1, 3) - scroll.y;
    if (!plain || !(std::fabs(forward(0, 3)) <= kShiftLimit)
        || !(std::fabs(forward(1, 3)) <= kShiftLimit) || !std::isfinite(forward(0, 0))
        || !std::isfinite(forward(1, 1)))
        return false;
    scale[0] = forward(0, 0);
    scale[1] = forward(1, 1);
    shift[0] = shiftX;
    shift[1] = shiftY;
    return true;
}

void CGroup::PushViewTransform(CViewPort* view)
{
    view = ResolveView(view);
    if (!view)
        return;
    CMatrix4 forward, inverse;
    ComposeTransform(view, forward, &inverse);
    ViewPortOf(view).PushMatrices(forward, inverse);
    ForgetViewTransform();
}

void CGroup::PopViewTransform(CViewPort* view)
{
    view = ResolveView(view);
    if (view)
        ViewPortOf(view).PopMatrices();
    ForgetViewTransform();
}

void CGroup::RotateVector(CPoint3D& vector) const
{
    const CPoint3D rotated = RotationOnly(m_rotation) * Homogeneous(vector, 0.0);
    vector.x = rotated.x;
    vector.y = rotated.y;
    vector.z = rotated.z;
}

void CGroup::RotateViewVector(CPoint3D& vector) const
{
    CViewPort* view = m_pDocument ? m_pDocument->GetActiveView() : nullptr;
    if (!view)
        return;
    vector = ViewPortOf(view).GetEyePoint();
    RotateVector(vector);
}

bool CGroup::GetPlainDeviceMap(CViewPort* view, double out[6])
{
    view = ResolveView(view);
    if (!view)
        return false;
    CMatrix4 forward;
    ComposeTransform(view, forward, nullptr);
    if (forward(3, 0) != 0.0 || forward(3, 1) != 0.0 || forward(3, 2) != 0.0 || forward(3, 3) != 1.0
        || forward(0, 2) != 0.0 || forward(1, 2) != 0.0)
        return false;
    const CPoint scroll = GetDeviceFrame(view).scroll;
    out[0] = forward(0, 0);
    out[1] = forward(0, 1);
    out[2] = forward(0, 3) - scroll.x;
    out[3] = forward(1, 0);
    out[4] = forward(1, 1);
    out[5] = forward(1, 3) - scroll.y;
    return true;
}
