// Rotation and slant of the selection: Rotate and Freehand rotate, Slant,
// the rotation handles and the ellipse repair after a slant handle.
#include "commands/exec/exec_handles.h"
#include "commands/exec/exec_transform_support.h"
#include "commands/exec/krd_cmd_exec.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/entity_types.h"
#include "entities/text_entity.h"
#include "geometry/arc_definitions.h"
#include "geometry/entity_tessellation.h"
#include "geometry/matrix4.h"
#include "geometry/point_arrays.h"
#include "geometry/shape_boxes.h"
#include "geometry/sketch_geometry.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>

using namespace exec_transform;

namespace {

// Angle settings are kept in degrees; multiplying by this turns them into the radians that the
// rotation helpers, std::sin and std::cos take.
constexpr double kDegrees = 3.1415926535898 / 180.0;
constexpr WORD kRotateCommand = 10171;
constexpr WORD kFirstRotateHandle = 10507;
constexpr WORD kEllipseCommand = 10200;
constexpr int kCoordinateDimensionType = 81;
constexpr BYTE kSelectedFilter[] = { 4, 0 };
constexpr int kOwnColors = 1;

// The slant direction of the mode: 0 along x, 1 along y, 2 the slant angle
// setting. False for any other mode.
bool SlantAngle(int mode, double* angle)
{
    // An unknown mode leaves *angle untouched, so a caller must test the result before using it.
    switch (mode) {
    case 0:
        *angle = 0.0;
        return true;
    case 1:
        *angle = 1.5707963267948966;
        return true;
    case 2:
        *angle = GetAppContext().GetSlantAngle() * kDegrees;
        return true;
    default:
        return false;
    }
}

// Turns by -angle about h, shifts x by (y - h.y) * dx / dy, turns back.
void Shear(CPoint3D* points, int count, const CPoint3D& h, double angle, double dx, double dy)
{
    // Turning by -angle first lays the slant direction along x, so the shear needs to shift x
    // alone. Points level with h in that turned frame stay where they are, and the rest move in
    // proportion to their height above it. dy must not be zero; Slant checks this before it calls.
    RotatePointsXY(points, count, -angle, h);
    for (int i = 0; i < count; ++i)
        points[i].x += (points[i].y - h.y) * dx / dy;
    RotatePointsXY(points, count, angle, h);
}

// The arc of the rotation witness: Circle/Arc and Arrows with line type 3
// over their points (an Arrow less its two head points), Dimension Angle
// over three.
bool HasRotationWitness(const CEntity& entity, int count, int* arcCount)
{
    // An arrow gets its arcCount even when the result is false, and other types leave it as it
    // was, so the count means something only after true.
    switch (entity.GetTypeCode()) {
    case kCircleArcType:
        *arcCount = count;
        return true;
    case kFirstDimensionType:
        *arcCount = std::min(count, 3);
        return true;
    case kArrowType:
        *arcCount = count - 2;
        return entity.GetLineType() == 3;
    default:
        return false;
    }
}

// Finds the outline points farthest from and nearest to the centre and overwrites the front of the
// array with an ellipse definition: centre, end of the long axis, end of the short axis. With
// fewer than three points only the slots that exist are written.
void FitEllipseToSlantedPoints(CPoint3D centre, CPoint3D* points, int count)
{
    if (count < 1)
        return;
    const auto distance
        = [&](int i) { return std::hypot(points[i].x - centre.x, points[i].y - centre.y); };
    int far = 0;
    int near = 0;
    double largest = distance(0);
    double smallest = largest;
    for (int i = 1; i < count; ++i) {
        const double d = distance(i);
        // With >= and <= a tie goes to the later point, so on an outline closed by repeating its
        // first point the farthest index can be the last one.
        if (d >= largest)
            far = i, largest = d;
        if (d <= smallest)
            near = i, smallest = d;
    }
    // The other end of the long axis lies elsewhere: an outline closed by
    // repeating its first point holds the farthest point twice.
    int second = far;
    for (int i = 0; i < count; ++i) {
        // The other end must be as far out as the first to within 0.001, yet lie at least 0.001
        // away from it, which rules out a repeat of the same point. The first match wins.
        if (std::fabs(distance(i) - largest) < 0.001
            && std::hypot(points[i].x - points[far].x, points[i].y - points[far].y) >= 0.001) {
            second = i;
            break;
        }
    }
    // The three points are copied before anything is written, because any of them may itself sit
    // in slots 0 to 2.
    const CPoint3D farPoint = points[far];
    const CPoint3D nearPoint = points[near];
    const CPoint3D secondPoint = points[second];
    if (count > 1)
        points[1] = farPoint;
    if (count > 2)
        points[2] = nearPoint;
    // The stored centre is the midpoint of the long axis, for example (0, 0) for ends (5, 0) and
    // (-5, 0). The centre passed in serves only to measure distances.
    points[0] = MidPoint(farPoint, secondPoint);
}

// A slant handle has sheared an ellipse into an outline, which is stored as
// an ellipse again: the slant takes the centre of the undo copy where the
// refit centres it. An entity that is still the ellipse (no drag feedback
// slanted it) is slanted from its undo copy first, as the feedback does.
void RebuildSlantedEllipse(
    CKrdDoc& document, WORD id, CEntity& entity, const CEntity& undoCopy, const CPoint3D& to)
{
    CPoint3D frame[15];
    ViewPortOf(document.GetActiveView()).GetHandlePointsWorld(frame);
    const CMatrix4 slant = SlantByHandleMatrix(id, frame, to);
    if (undoCopy.GetPointCount() < 1)
        return;
    std::vector<CPoint3D> definition(std::size_t(undoCopy.GetPointCount()));
    int defined = 0;
    undoCopy.GetAllPoints(definition.data(), &defined);
    if (defined < 1)
        return;
    // Point 0 of the definition is the ellipse's centre; slanted like the outline, it becomes the
    // point the fit measures from.
    CPoint3D centre = definition[0];
    TransformPointInPlace(&centre, slant);

    std::vector<CPoint3D> points;
    int count = 0;
    if (entity.GetTypeCode() == kEllipseType) {
        points.assign(definition.begin(), definition.begin() + defined);
        count = defined;
        TessellateEntity(WORD(kEllipseType), points, &count, kNoView);
        count = std::clamp(count, 0, int(points.size()));
        for (int i = 0; i < count; ++i)
            TransformPointInPlace(&points[std::size_t(i)], slant);
    } else {
        count = std::max<int>(entity.GetPointCount(), 0);
        points.resize(std::size_t(count));
        if (count > 0)
            entity.GetAllPoints(points.data(), &count);
    }
    // The fit fills three slots, so a shorter outline is left as it is.
    if (count < 3)
        return;
    points.resize(std::max<std::size_t>(points.size(), std::size_t(count) + 7));
    FitEllipseToSlantedPoints(centre, points.data(), count);
    // Only the three fitted points go on from here; the rest of the outline is dropped.
    int n = 3;
    // Nothing has been written to the entity yet, so a refusal leaves its points and type as they
    // were.
    if (!NormalizeEllipseDefinition(kEllipseCommand, points, &n))
        return;
    entity.ReplacePoints(points.data(), n);
    entity.SetPointCount(short(n));
    entity.SetTypeCode(BYTE(kEllipseType));
    // The extents come last, when points, count and type describe the ellipse again.
    entity.RecalcExtents(1, 1);
}

} // namespace

void CKrdCmdExec::RotatePoints2D(
    CPoint3D* points, int count, CPoint3D centre, double sine, double cosine)
{
    // dx and dy are both taken before the point is overwritten, since each new coordinate needs
    // both old ones. With centre (1, 1), sine 1 and cosine 0, (3, 1) goes to (1, 3). z is
    // flattened to 0.
    for (int i = 0; i < count; ++i) {
        const double dx = points[i].x - centre.x;
        const double dy = points[i].y - centre.y;
        points[i].x = centre.x + cosine * dx - sine * dy;
        points[i].y = centre.y + sine * dx + cosine * dy;
        points[i].z = 0.0;
    }
}

// Reads the entity's points, turns them in a buffer, repairs the shapes a plain turn would upset
// and stores the result. It does not recalculate extents; RotateByHandle does that after each
// call. A missing entity also gives 1.
int CKrdCmdExec::RotateEntity(int id, CPoint3D centre, double sine, double cosine)
{
    CEntity* entity = m_document ? m_document->GetEntity(id) : nullptr;
    if (!entity)
        return 1;
    const int count = std::max<int>(entity->GetPointCount(), 0);
    // The spare element keeps data() pointing at real storage when the entity has no points.
    std::vector<CPoint3D> buffer(std::size_t(count) + 1);
    m_document->GetEntityPoints(id, 0, count, buffer.data());

    int arcCount = 0;
    CPoint3D witness;
    // The witness has to come from the unturned points; it is then turned like them, to show
    // KeepArcOnWitness where the turned arc belongs.
    const bool hasWitness = HasRotationWitness(*entity, count, &arcCount)
        && ArcWitness(buffer.data(), arcCount, &witness);
    if (hasWitness)
        RotatePoints2D(&witness, 1, centre, sine, cosine);

    const bool coordinate = entity->GetTypeCode() == kCoordinateDimensionType && count >= 6;
    // This must be tested before the turn, which destroys the evidence. Six points are required
    // because indexes up to 5 are used below.
    const bool horizontal = coordinate && std::fabs(buffer[3].y - buffer[0].y) <= 0.0001;
    RotatePoints2D(buffer.data(), count, centre, sine, cosine);
    if (coordinate) {
        double a = 0.0;
        VectorAngle(buffer[0].x - buffer[3].x, buffer[0].y - buffer[3].y, &a);
        // Undoes the turn for the pairs 0-1 and 4-5, pivoting on the already turned point 3, so
        // the line from 3 to 0 is axis-parallel again. After a 30 degree turn, a line that pointed
        // right has a = 30 and is turned by -30; one that pointed up has a = 120 and gets 90 - 120
        // = -30.
        const double turn = horizontal ? -a : 1.5707963267949 - a;
        RotatePointsXY(&buffer[0], 2, turn, buffer[3]);
        RotatePointsXY(&buffer[4], 2, turn, buffer[3]);
    }
    if (hasWitness)
        KeepArcOnWitness(buffer.data(), arcCount, witness);

    // Text art is turned through its members, each by its own points; the buffer turned above is
    // stored only for other types. Member positions start at 1.
    if (entity->GetTypeCode() == kTextArtType) {
        const int members = GetTextArtMemberCount(*m_document, *entity);
        for (int position = 1; position <= members; ++position) {
            CEntity* child = GetTextArtMember(*m_document, *entity, position);
            if (!child)
                continue;
            int n = std::max<int>(child->GetPointCount(), 0);
            std::vector<CPoint3D> points(std::size_t(n) + 1);
            child->GetAllPoints(points.data(), &n);
            RotatePoints2D(points.data(), n, centre, sine, cosine);
            child->ReplacePoints(points.data(), n);
        }
    } else {
        m_document->SetEntityPoints(buffer.data(), count, id, 0, 0);
    }
    return 1;
}

// Turns the entity only when the last command is kRotateCommand; after another command it just
// refreshes the handles and reports the change. Without points, or with the click flag set, the
// document's rotation centre is used in place of the first point.
int CKrdCmdExec::Rotate(const CPoint3D* points, int count)
{
    if (!m_document || !m_handles)
        return 0;
    const bool fromStoredCentre = count < 1 || m_document->GetClickFlag();
    const CPoint3D centre = fromStoredCentre ? m_document->GetRotationCenter() : points[0];
    if (m_document->GetLastCommand() == kRotateCommand) {
        // Only an embedded item selected: there is nothing to turn.
        CEntity* entity = FirstTransformableSelected(*m_document);
        if (!entity)
            return 0;
        const double angle = GetAppContext().GetRotateAngle() * kDegrees;
        CMatrix4 matrix = RotationZAboutPoint(centre, angle);
        if (fromStoredCentre) {
            // The angle setting is absolute, so the entity turns only by the difference: with a
            // setting of 30 degrees and an entity at 10, by 20. GetAngle must therefore be read
            // before SetAngle below stores the new value.
            matrix = RotationZAboutPoint(centre, angle - entity->GetAngle());
            entity->TransformPoints(matrix, 1, 1);
        }
        entity->SetReferencePoint(m_document->GetRotationCenter());
        entity->SetAngle(angle);
        // The first handle follows by the same matrix; when the centre came from a point, this is
        // the only thing the matrix moves.
        TransformPointInPlace(&m_handles->points[0], matrix);
    }
    m_document->RefreshSelectionHandles();
    m_document->OnSelectionChanged(0x81, nullptr);
    return 1;
}

int CKrdCmdExec::Slant(const CPoint3D* points, int count)
{
    if (!m_document || !m_handles || count < 2)
        return 0;
    double angle = 0.0;
    if (!SlantAngle(GetAppContext().GetSlantMode(), &angle))
        return 0;
    CPoint3D q[2] = { points[0], points[1] };
    CPoint3D handles[3];
    const int handleCount = CopyHandles(*m_handles, handles);
    const CPoint3D h = m_handles->points[0];
    // In the frame of the slant direction, dx is the travel along it and dy the height of the
    // first point above h. From (2, 10) to (7, 10) with h at the origin and angle 0, dx is 5 and
    // dy 10: a point at height 10 shifts by 5, one at height 4 by 2.
    RotatePointsXY(q, 2, -angle, h);
    const double dx = q[1].x - q[0].x;
    const double dy = q[0].y - h.y;
    // A first point level with h gives no usable ratio, and Shear would divide by almost zero.
    // Nothing has been changed at this stage.
    if (std::fabs(dy) < 0.0001)
        return 0;

    // The ids are gathered first and the entities changed only after the walk has ended, so no
    // entity is altered while it is being walked.
    std::vector<int> ids;
    m_document->BeginEntityWalk(m_document->GetRootGroup(), FALSE, 0, nullptr, FALSE);
    while (CEntity* entity = m_document->NextWalkEntity()) {
        if (IsTransformedSelected(*entity))
            ids.push_back(entity->GetID());
    }
    m_document->EndEntityWalk(nullptr);
    std::vector<CPoint3D> buffer;
    for (const int id : ids) {
        CEntity* entity = m_document->GetEntity(id);
        if (!entity)
            continue;
        // Invalidated before the points move, while the entity still has its old place.
        entity->InvalidateInViews(nullptr, 0);
        int n = std::max<int>(entity->GetPointCount(), 0);
        buffer.resize(std::size_t(n) + 1);
        m_document->GetAllEntityPoints(id, buffer.data(), &n);
        Shear(buffer.data(), n, h, angle, dx, dy);
        m_document->SetEntityPoints(buffer.data(), n, id, 0, 0);
        entity->RecalcExtents(1, 1);
    }
    // The handles take the same shear as the entities, so they stay in step with the selection.
    Shear(handles, handleCount, h, angle, dx, dy);
    std::copy(handles, handles + handleCount, m_handles->points);
    m_document->UpdateViewWindows();
    return 1;
}

// The handle was dragged to the last point: a command given before the
// press takes the press as its first.
int CKrdCmdExec::SlantByHandle(WORD id, const CPoint3D* points, int count)
{
    if (!m_document || count < 1)
        return 0;
    CEntity* entity = FirstTransformableSelected(*m_document);
    if (!entity)
        return 0;
    // The test looks at the undo copy because the drag may already have turned the entity into an
    // outline of another type. For other shapes only the handles are refreshed.
    if (const CEntity* undoCopy = entity->GetUndoCopyID() > 0 ? entity->GetUndoCopy() : nullptr;
        undoCopy && undoCopy->GetTypeCode() == kEllipseType)
        RebuildSlantedEllipse(*m_document, id, *entity, *undoCopy, points[count - 1]);
    m_document->RefreshSelectionHandles();
    return 1;
}

int CKrdCmdExec::RotateByHandle(WORD id, const CPoint3D* points, int count)
{
    if (!m_document || !m_handles)
        return 1;
    CPoint3D frame[15];
    ViewPortOf(m_document->GetActiveView()).GetHandlePointsWorld(frame);
    const CPoint3D centre(frame[4].x, frame[6].y, 0.0);
    const CAppContext& app = GetAppContext();
    // Without points the angle setting is used as it stands, and the step rounding below does not
    // apply.
    double angle = app.GetRotateAngle() * kDegrees;
    if (count > 0) {
        // Handle ids count up from kFirstRotateHandle, so 10509 means frame corner 2; ids outside
        // the four corners are clamped to the nearest.
        const int corner = std::clamp(int(id) - kFirstRotateHandle, 0, 3);
        double cornerAngle = 0.0;
        VectorAngle(frame[corner].x - centre.x, frame[corner].y - centre.y, &cornerAngle);
        CPoint3D turned = points[0];
        // Taking the corner's own angle off the pointer's leaves the turn since the press: a
        // corner at 45 degrees dragged to 80 gives 35.
        RotatePointsXY(&turned, 1, -cornerAngle, centre);
        VectorAngle(turned.x - centre.x, turned.y - centre.y, &angle);
        if (app.IsRotateStepOn() && app.GetRotateStep() > 0.0) {
            const double step = app.GetRotateStep();
            // Rounds to the nearest multiple of the step, in degrees: 35 with a step of 15 gives
            // floor(2.33 + 0.5) = 2 steps, so 30.
            angle = std::floor(angle / kDegrees / step + 0.5) * step * kDegrees;
        }
    }
    const double sine = std::sin(angle);
    const double cosine = std::cos(angle);

    m_document->OnSelectionChanged(2, nullptr);
    CPoint3D handles[3];
    const int handleCount = CopyHandles(*m_handles, handles);
    std::vector<int> ids;
    m_document->BeginEntityWalk(m_document->GetRootGroup(), FALSE, 0, nullptr, FALSE);
    while (CEntity* entity = m_document->NextWalkEntity()) {
        // Entities of the grid type are left out of this turn.
        if (IsTransformedSelected(*entity) && entity->GetTypeCode() != kGridType)
            ids.push_back(entity->GetID());
    }
    m_document->EndEntityWalk(nullptr);
    for (const int entityId : ids) {
        RotateEntity(entityId, centre, sine, cosine);
        // The entity is fetched again by id, and its extents are brought up to date before the
        // redraw.
        if (CEntity* entity = m_document->GetEntity(entityId))
            entity->RecalcExtents(1, 1);
    }
    RotatePoints2D(handles, handleCount, centre, sine, cosine);
    m_document->RedrawVisibleEntities(kOwnColors, kSelectedFilter, int(sizeof kSelectedFilter));
    m_document->OnSelectionChanged(2, nullptr);
    // The turned handles are stored before the 0x81 call, so that notification finds them in their
    // new place.
    std::copy(handles, handles + handleCount, m_handles->points);
    m_document->OnSelectionChanged(0x81, nullptr);
    return 1;
}
