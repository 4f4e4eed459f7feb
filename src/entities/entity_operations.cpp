// What CEntity answers to the virtual operations that a kind does not
// implement itself.
#include "entities/entity.h"

#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/group.h"
#include "geometry/entity_tessellation.h"
#include "geometry/matrix4.h"
#include "geometry/polygon_area.h"
#include "geometry/spline_points.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Gives an entity its fallback behaviour: many operations here do nothing or answer 0 or null, and
// the others work directly on the stored points, reference point, angle and mark. Movement runs
// from MoveAndRedraw through Move to TransformPoints, which shifts the points and the reference
// point together and then calls RecalcExtents, empty here, for a kind's own version to act on.
// SetPoints and SetReferencePoint only store values and neither recalculate nor report the
// extents.
int CEntity::IsRegionCurrent(CViewPort*)
{
    return 0;
}

// Angles smaller than 1e-6 in either direction count as none: 0.0000005 answers 0, -0.5 answers 1.
int CEntity::HasAngle() const
{
    return std::fabs(m_angle) >= 1e-6 ? 1 : 0;
}

void CEntity::SetReferencePoint(const CPoint3D& point)
{
    m_referencePoint = point;
}

// Overwrites existing points from index start and never lengthens the array. An index outside it
// is skipped on its own: with four stored points, start 3 and count 3, only index 3 is written.
void CEntity::SetPoints(const CPoint3D* points, int count, int start, int)
{
    for (int i = 0; i < count; ++i) {
        const int index = start + i;
        if (index < 0 || index >= int(m_points.size()))
            continue;
        CPoint3D& p = m_points[std::size_t(index)];
        p.x = points[i].x;
        p.y = points[i].y;
        p.z = points[i].z;
    }
}

void CEntity::CopyPointsFrom(int id)
{
    const CEntity* source = FindOther(id);
    if (!source)
        return;
    m_pointCount = source->m_pointCount;
    m_points.assign(std::size_t(std::max<int>(m_pointCount, 0)), CPoint3D());
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        const CPoint3D& p = source->PointAt(int(i));
        m_points[i] = CPoint3D(p.x, p.y, p.z);
    }
    // The reference point goes with the points: TransformPoints moves it
    // with them, so each feedback drawn from the copy would move it again.
    m_referencePoint = source->m_referencePoint;
    m_typeCode = source->m_typeCode;
    m_arrowheadSize = source->m_arrowheadSize;
    NoteExtentsChanged();
}

// A null source means the entity's own undo copy; when there is none either, nothing changes.
// Points and angle are not copied.
void CEntity::CopyAttributesFrom(CEntity* source)
{
    if (!source)
        source = GetUndoCopy();
    if (!source)
        return;
    m_fillKind = source->m_fillKind;
    m_lineType = source->m_lineType;
    m_color = source->m_color;
    m_lineThickness = source->m_lineThickness;
    m_shadowStyle = source->m_shadowStyle;
    NoteExtentsChanged();
}

void CEntity::SetLineStyle(signed char, const LineStyleRecord*, int, int, int)
{
}

int CEntity::IsClosed()
{
    return 0;
}

void CEntity::Move(const CPoint3D& offset, int noOwnerUpdate)
{
    CMatrix4 translation;
    translation.SetTranslation(offset.x, offset.y, offset.z);
    TransformPoints(translation, 1, 1);
    // The owner recalculates after the points have moved, so that it sees their new place. A
    // nonzero noOwnerUpdate skips this.
    if (noOwnerUpdate || !m_pDocument)
        return;
    if (CEntity* owner = m_pDocument->GetEntity(m_ownerID))
        owner->RecalcExtents(1, 0);
}

void CEntity::MoveAndRedraw(const CPoint3D& offset, int noOwnerUpdate)
{
    Move(offset, noOwnerUpdate);
    if (CGroup* owner = GetOwnerGroup())
        owner->CenterReferencePoint();
}

int CEntity::BuildFillRegion(CRgn*, CViewPort*)
{
    return 0;
}

void CEntity::SetShadeMode(short, COLORREF)
{
}

void CEntity::SetID(int id)
{
    m_id = id;
}

void CEntity::AddMember(int)
{
}

void CEntity::InvalidateInViews(const CPoint3D*, int)
{
}

void CEntity::GetScreenRect(CRect*, CViewPort*, int)
{
}

void CEntity::EraseFromViews()
{
}

void CEntity::SetMark(BYTE mark)
{
    // The bits the entity had are already noted by the document (a
    // deselection that leaves the previously selected bit adds nothing).
    const BYTE before = m_mark;
    m_mark = mark;
    NoteMarked(before);
}

// The test reads the new mark, so SetMark must store it first. Going from 3 to 2 is reported, with
// before as 3; going from 1 to 0 is not.
void CEntity::NoteMarked(BYTE before) const
{
    // The selected and the previously selected bits.
    if ((m_mark & 3) && m_pDocument)
        m_pDocument->NoteEntityMarked(*this, before);
}

void CEntity::SetFillKind(BYTE kind)
{
    m_fillKind = kind;
}

void CEntity::TransformPoints(const CMatrix4& matrix, BYTE recalcArgument, BYTE recalculate)
{
    auto transform = [&matrix](CPoint3D& p) {
        CPoint3D homogeneous(p.x, p.y, p.z);
        // With 1 here the matrix's translation takes effect; with 0 a move would leave the point
        // where it was. The stored point keeps its own flag, since only x, y and z are copied
        // back.
        homogeneous.flag = 1.0;
        const CPoint3D q = matrix * homogeneous;
        p.x = q.x;
        p.y = q.y;
        p.z = q.z;
    };
    for (CPoint3D& p : m_points)
        transform(p);
    transform(m_referencePoint);
    if (recalculate)
        RecalcExtents(recalcArgument, 0);
}

void CEntity::SetPartColor(COLORREF, int)
{
}

void CEntity::SetColor(COLORREF)
{
}

void CEntity::SetAngle(double angle)
{
    m_angle = angle;
    NoteExtentsChanged();
}

void CEntity::RecalcExtents(BYTE, BYTE)
{
}

int CEntity::Duplicate(int)
{
    return 0;
}

CEntity* CEntity::CloneIntoDocument(int, CKrdDoc*)
{
    return nullptr;
}

CString CEntity::GetName()
{
    if (!m_name.IsEmpty())
        return m_name;
    CString name;
    name.Format("Entity %d", m_id);
    return name;
}

void CEntity::GetText(int*, char*)
{
}

void CEntity::Delete()
{
    delete this;
}

// The centre is the origin when no points remain, the point itself for one, the midpoint for two
// and the centroid of the closed outline for more. Its z is 0 except for shaded solids, which
// answer with their reference point.
void CEntity::GetCenterOfGravity(CPoint3D* centre, CViewPort* view) const
{
    if (!centre)
        return;
    // Shaded solids are looked up by name: their class lives above this one.
    const CRuntimeClass* shaded = CRuntimeClass::FromName("CShadeEntity");
    if (shaded && IsKindOf(shaded)) {
        *centre = CPoint3D(m_referencePoint.x, m_referencePoint.y, m_referencePoint.z);
        return;
    }
    int count = 0;
    std::vector<CPoint3D> points(std::size_t(std::max<int>(m_pointCount, 0)) + 1);
    GetAllPoints(points.data(), &count);
    const double zoom = view ? ViewPortOf(view).GetZoomFactor() : kNoView;
    TessellateEntity(m_typeCode, points, &count, zoom);

    // Repeated points (same x and y as the one before) add nothing.
    int kept = 0;
    // Compacts in place: kept never passes i, so no unread point is overwritten. (0,0), (0,0),
    // (4,0) leaves two points and a centre of (2,0).
    for (int i = 0; i < count; ++i) {
        if (kept > 0 && points[i].x == points[kept - 1].x && points[i].y == points[kept - 1].y)
            continue;
        points[std::size_t(kept++)] = points[std::size_t(i)];
    }

    *centre = CPoint3D();
    if (kept == 1) {
        *centre = CPoint3D(points[0].x, points[0].y, 0.0);
    } else if (kept == 2) {
        *centre = CPoint3D((points[0].x + points[1].x) / 2, (points[0].y + points[1].y) / 2, 0.0);
    } else if (kept > 2) {
        // The outline is closed by repeating its first point, so a triangle is passed on as four
        // points. The kept points may already fill the vector, hence the growth before the write.
        if (points[std::size_t(kept - 1)].x != points[0].x
            || points[std::size_t(kept - 1)].y != points[0].y) {
            if (std::size_t(kept) >= points.size())
                points.resize(std::size_t(kept) + 1);
            points[std::size_t(kept++)] = points[0];
        }
        double area = 0.0;
        PolygonAreaCentroid(points.data(), kept, &area, &centre->x, &centre->y);
    }
}
