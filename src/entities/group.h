// CGroup: the entity that lists other entities by id, in drawing order. The
// document's root group holds the top-level entities. A closed group (one
// that owns its members) acts as one object; every group also carries the
// 3-D rotation or camera transform that places its members.
#pragma once

#include "entities/entity.h"
#include "geometry/matrix4.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

struct CViewCamera;

class CGroup : public CEntity {
    DECLARE_SERIAL(CGroup)

public:
    // Transform modes.
    static constexpr int kRotationGroup = 1;
    static constexpr int kCameraGroup = 2;
    // The fill kind that marks the cut-out member of a cookie cut.
    static constexpr BYTE kCutOutFillKind = 98;

    // A null document means the main frame's current document.
    explicit CGroup(CKrdDoc* document = nullptr);
    // A closed group deletes its members first.
    ~CGroup() override;

    // The member list. Member ids are positive; ids of 0 and below in a list
    // are skipped by every operation.
    const std::vector<int>& GetMemberIDs() const { return m_memberIDs; }
    void RemoveAllMembers()
    {
        BeforeWalkedChange();
        m_memberIDs.clear();
        ++m_memberReorders;
    }
    // Counts the changes of the member list other than appending at its
    // end, so that what keeps positions in it knows when they moved.
    std::uint64_t GetMemberReorders() const { return m_memberReorders; }
    // The map of this group's chain from world x and y to device x and y in
    // the view, when it is one: out = { a, b, c, d, e, f } with device x =
    // a x + b y + c and device y = d x + e y + f, before rounding. False when
    // depth or perspective take part (a 3-D view or group) or there is no view.
    bool GetPlainDeviceMap(CViewPort* view, double out[6]);
    void AddChildID(int id);
    // Removes the first occurrence; nothing when absent.
    void RemoveChildID(int id);
    // While removals are held, RemoveChildID only notes the id, and the
    // release takes every noted id out (the first occurrence of each, as
    // often as it was noted) in one pass over the list: deleting many members of a long list then
    // costs one pass, not a search of the list for each. Holds nest.
    void HoldMemberRemovals();
    void ReleaseMemberRemovals();
    // The member before or after the given one; -1 when there is none or the
    // given one is absent.
    int GetChildIDBefore(int id) const;
    int GetChildIDAfter(int id) const;
    // 0 when `id` is absent, else 1.
    int InsertChildIDBefore(int id, int newID);
    int InsertChildIDAfter(int id, int newID);
    void AppendMemberIDs(const std::vector<int>& ids);
    // The next member, from list index `position` on, with a positive id that
    // is not erased and is of the class; advances `position` past it. Null
    // at the end.
    CEntity* GetNextMemberOfClass(int& position, const CRuntimeClass* runtimeClass) const;
    // The first live member with fill kind 98, the cut-out of a cookie cut.
    CEntity* FindCookieCutMember() const;
    void UpdateMemberOwnerIDs();

    int GetOwnsMembers() const { return m_ownsMembers; }
    void SetOwnsMembers(int owns)
    {
        if (owns != m_ownsMembers)
            BeforeWalkedChange();
        m_ownsMembers = owns;
    }
    // The user group flag: 1 for a group the user made (Group, the welds),
    // which selection takes as one object.
    int GetUserGroup() const { return m_userGroup; }
    void SetUserGroup(int value) { m_userGroup = value; }
    int GetCookieCut() const { return m_cookieCut; }
    void SetCookieCut(int cookieCut) { m_cookieCut = cookieCut; }

    // Virtual operations.
    void Serialize(CArchive& ar) override;
    // The cached region counts while drawing is in progress, or when it was
    // built for this view at this zoom.
    int IsRegionCurrent(CViewPort* view) override;
    void SetReferencePoint(const CPoint3D& point) override;
    void CopyPointsFrom(int id) override;
    void CopyAttributesFrom(CEntity* source) override;
    void SetLineStyle(signed char lineType, const LineStyleRecord* style, int keepThickness,
        int setFillWide, int fillWide) override;
    int IsClosed() override;
    // Within the group's screen rectangle in the active view: a cookie cut
    // asks its region, other groups their members from the last drawn.
    int HitTest(int x, int y) override;
    // Fills the group's own region from BuildFillRegion and records the cache.
    CRgn* BuildScreenRegion(CDC* dc, CViewPort* view) override;
    void Draw(CDC* dc, CViewPort* view, int erase, int noSelection) override;
    void DrawOutline(CDC* dc, CViewPort* view, int erase) override;
    void DrawPointHandles(CDC* dc, CViewPort* view) override;
    void DrawReferencePoints(CDC* dc, CViewPort* view, int flag) override;
    void Move(const CPoint3D& offset, int noOwnerUpdate) override;
    void MoveAndRedraw(const CPoint3D& offset, int noOwnerUpdate) override;
    // A cookie cut: the cut-out's region less the others'; other groups the
    // union of their members' fill regions. Returns 1.
    int BuildFillRegion(CRgn* region, CViewPort* view) override;
    int HitTestHandles(const CPoint3D& devicePoint) override;
    void SetID(int id) override;
    void AddMember(int id) override;
    void InvalidateInViews(const CPoint3D* box, int update) override;
    // With `compute` from the extents (and the rotated frame); without, the
    // cookie cut's region box or the union of the members' rectangles.
    void GetScreenRect(CRect* rect, CViewPort* view, int compute) override;
    void EraseFromViews() override;
    void SetMark(BYTE mark) override;
    void SetFillKind(BYTE kind) override;
    void TransformPoints(const CMatrix4& matrix, BYTE recalcArgument, BYTE recalculate) override;
    void SetPartColor(COLORREF color, int part) override;
    void SetColor(COLORREF color) override;
    void SetAngle(double angle) override;
    void RecalcExtents(BYTE propagate, BYTE frame) override;
    int Duplicate(int ownerID) override;
    CEntity* CloneIntoDocument(int ownerID, CKrdDoc* document) override;
    CString GetName() override;
    void GetText(int* length, char* buffer) override;

    using CEntity::CopyTo;
    // Copies what CEntity::CopyTo copies and, with `full`, the group's own
    // fields, both matrices and the shadow style and colour; never members.
    void CopyTo(CGroup* target, int full);
    // Widens this group's extents and frame box by a member's, and its
    // owners' in turn while their ids are positive.
    void GrowExtentsBy(const CEntity* member);
    // Draw without the transform push and the cookie-cut branch.
    void DrawMembers(CDC* dc, CViewPort* view, int erase, int noSelection);
    // The device point lies in the cached cookie-cut region.
    BOOL RegionContainsPoint(int x, int y) const;
    // Set while a cookie cut draws its cut-out's outline; the drawing entity
    // reads it.
    static int IsDrawingCookieCutOutline() { return s_drawingCookieCutOutline; }

    // The 3-D transform.
    int GetTransformMode() const { return m_transformMode; }
    void SetTransformMode(int mode)
    {
        m_transformMode = mode;
        ForgetDeviceTransform();
    }
    double GetRotation(int axis) const { return m_rotation[axis]; }
    void SetRotation(double x, double y, double z);
    double GetRotationStep() const { return m_rotationStep; }
    void SetRotationStep(double step) { m_rotationStep = step; }
    int GetDominantAxis() const { return m_dominantAxis; }
    const CMatrix4& GetForwardMatrix() const { return m_forward; }
    const CMatrix4& GetInverseMatrix() const { return m_inverse; }
    // Rebuilds both matrices from the angles about the reference point, or
    // for a camera group through the view's camera (from `camera` when
    // given). Without an active view both become the identity.
    void UpdateTransform(const CViewCamera* camera);
    // World points through the chain of owner groups and the view to device
    // x, y and depth, each rounded half up; a null view means the active
    // view. Nothing is written without a view.
    void WorldToDevice(const CPoint3D* in, CPoint3D* out, int count, CViewPort* view);
    void DeviceToWorld(const CPoint3D* in, CPoint3D* out, int count, CViewPort* view);
    // Through the chain only, no scroll or depth mapping, rounded half up.
    void WorldToDeviceRounded(const CPoint3D* in, CPoint3D* out, int count, CViewPort* view);
    // WorldToDevice's x and y before they are rounded, as a plain scale and
    // shift: x' = scale[0] x + shift[0], y' = scale[1] y + shift[1] (the
    // scroll position taken off), to within a thousandth of a device unit for
    // finite points whose x' and y' lie within 2^30. False, leaving both
    // arrays alone, when the transform turns, shears, takes in z or divides,
    // or without a view.
    bool GetDeviceScale(CViewPort* view, double scale[2], double shift[2]);
    // Pushes the composed matrix and its inverse on the view's stacks; the
    // pop removes both heads again.
    void PushViewTransform(CViewPort* view);
    void PopViewTransform(CViewPort* view);

    // While one of these lives, WorldToDevice composes a group's transform
    // in a view once and uses it again for the same group's next calls,
    // until a transform is pushed, popped or rebuilt or the view's stacks
    // are trimmed. A drawing pass holds one around its entities: drawing
    // moves no entity to another group and changes no matrix otherwise.
    class DeviceTransformReuse {
    public:
        DeviceTransformReuse();
        ~DeviceTransformReuse();
        DeviceTransformReuse(const DeviceTransformReuse&) = delete;
        DeviceTransformReuse& operator=(const DeviceTransformReuse&) = delete;
    };
    // Drops the kept transform; whatever changes a group's matrices or
    // owners, or a view's matrices, calls it.
    static void ForgetDeviceTransform();
    // Drops only what depends on the view (its matrix stacks changed): the
    // groups' own chains of owner matrices are kept for the scope.
    static void ForgetViewTransform();
    // Rotates a direction about x, then y, then z by the group's angles.
    void RotateVector(CPoint3D& vector) const;
    // The active view's eye point rotated the same way.
    void RotateViewVector(CPoint3D& vector) const;

    // The number of the innermost document walk inside this group, so that a
    // group listed inside itself is not entered again (a mark on the group
    // answers at once however deep the walk is). A walk puts back the number
    // it found when it leaves the group, so walks nest.
    std::uint64_t GetWalkMark() const { return m_walkMark; }
    void SetWalkMark(std::uint64_t mark) const { m_walkMark = mark; }

protected:
    // Each direct member duplicates itself with `copy` as its owner.
    void DuplicateMembers(CGroup* copy);
    // Enters `copy`, which the caller's CopyTo filled, as this group's undo
    // copy under the owner group, with copies of the members; its id, 0
    // when the id is taken (the copy is then deleted).
    int EnterUndoCopy(std::unique_ptr<CGroup> copy, int ownerID);

private:
    // Owner chains are short; this many links means a cycle.
    static constexpr int kMaxOwnerChain = 4096;

    // The members a walk with these flags visits, gathered before any of
    // them is asked to do something.
    std::vector<CEntity*> CollectMembers(BOOL includeErased, int flags) const;
    void DrawCookieCut(CDC* dc, CViewPort* view, int erase);
    void DrawSelectionIfMarked(CDC* dc, CViewPort* view, int noSelection);
    // Widens the rectangle by the frame box corners taken to the device and
    // turned back by the angle about the device reference point.
    void IncludeRotatedFrame(
        CRect& rect, const CPoint3D& minimum, const CPoint3D& maximum, CViewPort* view);
    // The composed matrix of this group's chain in the view and, when asked
    // for (the per-call inversion is the costly part), its inverse.
    void ComposeTransform(CViewPort* view, CMatrix4& forward, CMatrix4* inverse);
    // This group's matrix with its owners' multiplied on in turn, up to what
    // places the chain: a camera group, or the view (a null stop).
    void BuildOwnerChain(CMatrix4& product, CGroup*& stop) const;
    // In a reuse scope: the group whose chain is this group's, its own or
    // the one its owner passes on, with the chain built once for the scope
    // (group_transform.cpp).
    CGroup* ChainSource();
    CViewPort* ResolveView(CViewPort* view) const;
    void RecalcCookieCutExtents(BYTE frame);

    static int s_drawingCookieCutOutline;

    int m_ownsMembers = 0;
    int m_userGroup = 0;
    int m_cookieCut = 0;
    int m_transformMode = kRotationGroup;
    // What a walk and a drawing pass ask of every group they pass, next to
    // what they read anyway: the walk's mark, whether m_forward is the
    // identity, and the chain's source kept for a reuse scope, valid while
    // m_chainNumber is the scope's number.
    mutable std::uint64_t m_walkMark = 0;
    bool m_forwardIsIdentity = true;
    // Where the scope keeps the chain, when this group is its source.
    int m_chainSlot = 0;
    std::uint64_t m_chainNumber = 0;
    CGroup* m_chainSource = nullptr;
    std::vector<int> m_memberIDs;
    std::uint64_t m_memberReorders = 0;
    // The ids noted while removals are held, each with how often, and how
    // many holds are open.
    std::unique_ptr<std::unordered_map<int, int>> m_heldRemovals;
    int m_removalHolds = 0;
    CMatrix4 m_forward;
    CMatrix4 m_inverse;
    double m_rotation[3] = { 0.0, 0.0, 0.0 };
    double m_rotationStep = 0.1;
    int m_dominantAxis = 2;
};
