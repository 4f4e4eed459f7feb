// C3DGridEntity: a 3-D surface or solid held as a grid of profiles. Each
// profile is a polyline entity; profile i is row i, the j-th points of all
// profiles form column j, and the quadrilateral between rows i, i + 1 and
// columns j, j + 1 is cell (i, j). Beside its profiles the grid holds shaded
// faces (the caps of an extrusion or a box) and at most one attached entity.
//
// Profiles, faces and the attached entity live in the document's id map
// with the grid as their owner, but in no group's member list: the grid
// draws, moves, copies, stores and deletes them itself, so the document's
// walks and picks never reach them on their own.
#pragma once

#include "entities/shade_entity.h"

#include <vector>

class CDrawEntity;

// Solid kinds.
inline constexpr short kGridGeneral = 0;
inline constexpr short kGridSphere = 1;
inline constexpr short kGridBox = 2;
inline constexpr short kGridCylinder = 3;
inline constexpr short kGridHemisphere = 4;
inline constexpr short kGridDonut = 5;
inline constexpr short kGridCone = 6;
inline constexpr short kGridCutOutExtrusion = 7;

// Depth handle codes: the top (largest z) and the bottom of a box or an
// extrusion.
inline constexpr int kDepthHandleTop = 15;
inline constexpr int kDepthHandleBottom = 16;

// After a profile is turned about the axis through `a` and `b`: each point
// of `turned` whose original lay on the axis takes the original back, so a
// turn leaves it exactly where it was and a sphere's poles are one point in
// every copy, whatever the rounding of the turn.
void KeepPointsOnAxis(
    const CPoint3D* original, CPoint3D* turned, int count, const CPoint3D& a, const CPoint3D& b);

class C3DGridEntity : public CShadeEntity {
    DECLARE_SERIAL(C3DGridEntity)

public:
    explicit C3DGridEntity(CKrdDoc* document = nullptr);
    // Deletes every profile, face and the attached entity that exist.
    ~C3DGridEntity() override;

    short GetSolidKind() const { return m_solidKind; }
    void SetSolidKind(short kind) { m_solidKind = kind; }
    int GetColumnLines() const { return m_columnLines; }
    void SetColumnLines(int flag) { m_columnLines = flag; }
    int GetAttachedID() const { return m_attachedID; }
    void SetAttachedID(int id) { m_attachedID = id; }

    const std::vector<int>& GetProfileIDs() const { return m_profileIDs; }
    const std::vector<int>& GetFaceIDs() const { return m_faceIDs; }
    // The number of faces.
    int GetElementCount() const { return int(m_faceIDs.size()); }
    // The number of profiles the loops run over: the point count, but never
    // past the list, so that a count beyond it names nothing.
    int GetProfileCount() const;
    // The id at a 1-based position of the profile list, of the face list;
    // -1 for a position below 1 or past the list.
    int GetFirstListID(int position) const;
    int GetSecondListID(int position) const;
    void AddProfileID(int id) { m_profileIDs.push_back(id); }
    void AddFaceID(int id) { m_faceIDs.push_back(id); }
    // The profile or face there; null where the list names nothing, an
    // entity that does not exist, or the grid itself (never the root group).
    CEntity* GetProfile(int position) const;
    CEntity* GetFace(int position) const;
    CEntity* GetAttached() const;
    // The points per profile: those profile 1 holds; 0 without it.
    int GetColumnCount() const;

    // Cell (row, column) between profiles row and row + 1 (from 1) and
    // columns column and column + 1 (from 0): point column and column + 1 of
    // profile row, then column + 1 and column of profile row + 1, each
    // vertex equal to the one kept before it dropped, closed by the first.
    // *count is 0 for a cell the profiles do not hold (a missing or shorter
    // profile, a position outside the grid).
    void GetCellPolygon(std::vector<CPoint3D>& points, int* count, int row, int column) const;
    // Point `column` of profiles 2 to n; *count = n - 1. A profile lacking
    // the point adds none (the count says how many were found).
    void GetCrossSectionPoints(int column, std::vector<CPoint3D>& points, int* count) const;

    // The solid commands' rubber band: reshapes the profiles and faces the
    // command made from two command points (their z set to 0).
    void BuildPrimitive(CPoint3D* points, int count);
    // Moves profile k + 1 (k 0 or 1) and face k + 1 from their undo copies by
    // dz, draws the outline, and does the same to the grids among the
    // members.
    void DragDepthHandle(CDC* dc, CViewPort* view, int profileIndex, double dz);
    // Rebuilds profiles and faces 1 and 2 from the tessellated outline of
    // profile 1, then asks the grids among the members to do the same.
    void ExpandProfiles();
    // The depth handle at a device point in the active view: 15, 16 or 0.
    int HitTestDepthHandles(const CPoint3D& devicePoint);
    // Always 0.
    int QueryZero(int) const { return 0; }

    using CShadeEntity::CopyTo;
    // CShadeEntity::CopyTo, the column-lines flag and the solid kind; never
    // the profiles, faces or attached entity.
    void CopyTo(C3DGridEntity* target, int full);

    // Virtual operations.
    void Serialize(CArchive& ar) override;
    int IsRegionCurrent(CViewPort* view) override;
    void WriteImageMapArea(CStdioFile* file, int xOrigin, int yOrigin, CViewPort* view) override;
    void DrawShadow(CDC* dc, CViewPort* view, int erase) override;
    int HasAngle() const override { return 0; }
    void CopyPointsFrom(int id) override;
    void CopyAttributesFrom(CEntity* source) override;
    void SetLineStyle(signed char, const LineStyleRecord*, int, int, int) override { }
    int HitTest(int x, int y) override;
    CRgn* BuildScreenRegion(CDC* dc, CViewPort* view) override;
    void Draw(CDC* dc, CViewPort* view, int erase, int noSelection) override;
    void DrawOutline(CDC* dc, CViewPort* view, int erase) override;
    void UpdateScreenFrame(CViewPort* view) override;
    void DrawSelection(CDC* dc, CViewPort* view) override;
    void DrawPointHandles(CDC*, CViewPort*) override { }
    void DrawReferencePoints(CDC* dc, CViewPort* view, int erase) override;
    void Move(const CPoint3D& offset, int noOwnerUpdate) override;
    int BuildFillRegion(CRgn* region, CViewPort* view) override;
    int HitTestHandles(const CPoint3D& devicePoint) override;
    void SetShadeMode(short mode, COLORREF color) override;
    void SetID(int id) override;
    void InvalidateInViews(const CPoint3D* box, int update) override;
    void GetScreenRect(CRect* rect, CViewPort* view, int compute) override;
    void EraseFromViews() override;
    void TransformPoints(const CMatrix4& matrix, BYTE recalcArgument, BYTE recalculate) override;
    void SetColor(COLORREF color) override;
    void RecalcExtents(BYTE propagate, BYTE frame) override;
    int Duplicate(int ownerID) override;
    CEntity* CloneIntoDocument(int ownerID, CKrdDoc* document) override;
    CString GetName() override;
    void GetText(int* length, char* buffer) override { CShadeEntity::GetText(length, buffer); }
    void Delete() override { delete this; }

private:
    // The points of profile `position`, never more than it holds; empty for
    // a missing one.
    std::vector<CPoint3D> ProfilePoints(int position) const;
    // Transforms the profiles and faces (not the members or the attached
    // entity).
    void TransformOwnedObjects(const CMatrix4& matrix, BYTE recalculate);
    // Replaces the points (and the point count) of a profile or face.
    static void SetEntityPoints(CEntity* entity, const std::vector<CPoint3D>& points);
    // The grid's points through its own transform to the device, whole
    // pixels.
    std::vector<POINT> ToDevicePolygon(const CPoint3D* points, int count, CViewPort* view);
    void ReadObjects(CArchive& ar, int profiles, int faces);
    CEntity* ReadOwnedObject(CArchive& ar, int expected);
    // The two depth handles (top, bottom) in world coordinates.
    void GetDepthHandles(CPoint3D handles[2]) const;
    bool HasDepthHandles() const { return m_solidKind == kGridGeneral || m_solidKind == kGridBox; }
    // Profile and face `position` take these points, when they exist.
    void SetProfileAndFace(int position, const std::vector<CPoint3D>& points);
    void BuildBox(const CPoint3D* points);
    void BuildRevolved(const CPoint3D* points);
    void BuildDonut(const CPoint3D* points);
    // Fills every profile with the meridian turned about the frame's axis by
    // its position's share of a full turn.
    void RevolveMeridian(std::vector<CPoint3D> meridian, const CPoint3D* frame);
    template <class Copy>
    C3DGridEntity* CopyInto(CKrdDoc& document, int ownerID, Copy&& copyMember);

    int m_columnLines = 1;
    short m_solidKind = kGridGeneral;
    int m_attachedID = 0;
    std::vector<int> m_profileIDs;
    std::vector<int> m_faceIDs;
};
