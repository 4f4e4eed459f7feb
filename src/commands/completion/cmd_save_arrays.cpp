// CKrdCmdSave: circular and rectangular arrays of the selected entities.
#include "commands/completion/krd_cmd_save.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/group.h"
#include "geometry/shape_boxes.h"
#include "geometry/vector_math.h"

#include <cmath>

namespace {

// Copies the selected top-level entities into a ring, a row or a grid. Each array method works out
// one position per step, asks DuplicateSelected for a fresh set of copies and moves or turns them.
// The copies come out unselected, and the row method selects its new entities at the end, so that
// a grid is simply a row copied by a second row. SaveArray clears the flags of all new entities
// once the passes are over.
constexpr double kDegree = 3.1415926535898 / 180.0;
constexpr int kGroupTypeCode = 92;

} // namespace

std::vector<CEntity*> CKrdCmdSave::DuplicateSelected(BOOL skipGroups)
{
    // The selected top-level entities are taken before the first copy, so
    // that copies are never copied again in the same pass.
    std::vector<int> ids;
    for (int id : m_document->GetRootGroup()->GetMemberIDs()) {
        const CEntity* entity = m_document->GetEntity(id);
        if (!entity || entity->IsErased() || !(entity->GetMark() & 1))
            continue;
        // Circular arrays pass TRUE and leave groups out; rows and grids pass FALSE and copy them
        // too.
        if (skipGroups && entity->GetTypeCode() == kGroupTypeCode)
            continue;
        ids.push_back(id);
    }
    std::vector<CEntity*> copies;
    for (int id : ids) {
        CEntity* entity = m_document->GetEntity(id);
        if (!entity)
            continue;
        if (CEntity* copy = m_document->GetEntity(entity->Duplicate(entity->GetOwnerID()))) {
            // A fresh copy is not selected.
            copy->SetMark(0);
            copies.push_back(copy);
        }
    }
    return copies;
}

// Rewrites the points as reference, reference, centre, centre, the reference being the document's
// first handle point. As the first two then coincide, CircularArray counts the selection itself as
// the first element.
int CKrdCmdSave::SaveCircularArray(std::vector<CPoint3D>& points, int count)
{
    if (!m_document || count < 1 || points.empty())
        return 0;
    const CHandleRecord* handles = m_document->GetHandlePoints();
    const CPoint3D reference = handles->points[0];
    const CPoint3D centre = points[0];
    points.resize(std::max<std::size_t>(points.size(), 4));
    points[0] = reference;
    points[1] = reference;
    points[2] = centre;
    points[3] = centre;
    return CircularArray(points, 4);
}

int CKrdCmdSave::CircularArray(std::vector<CPoint3D>& points, int count)
{
    if (!m_document || count < 1 || count > int(points.size()))
        return 0;
    // Three points become four by repeating the last one, 1 higher in y. One or two points still
    // end below four and are refused.
    if (count < 4) {
        CPoint3D repeated = points[std::size_t(count - 1)];
        repeated.y += 1.0;
        if (points.size() <= std::size_t(count))
            points.resize(std::size_t(count) + 1);
        points[std::size_t(count++)] = repeated;
    }
    if (count < 4)
        return 0;
    const CPoint3D p0 = points[0], p1 = points[1], p2 = points[2];
    const double dx = p1.x - p2.x, dy = p1.y - p2.y;
    const double distance = std::sqrt(dx * dx + dy * dy);
    double angle = 0.0;
    VectorAngle(dx, dy, &angle);

    const CAppContext& app = GetAppContext();
    const int copies = app.GetCircularArrayCount();
    const double total = app.GetCircularArrayAngle();
    // A partial sweep has an element at both ends, so 4 copies over 90 degrees take 3 steps of 30.
    // A full turn has no separate end, so 4 copies over 360 take 4 steps of 90 and the last does
    // not land on the first.
    const int steps = std::fabs(total) < 360.0 && copies > 1 ? copies - 1 : copies;
    const double step = steps != 0 ? total * kDegree / steps : 0.0;
    const bool rotate = !app.GetCircularArrayNoRotate();
    // Equal first points mean that the selection already stands at the first position, so copying
    // begins with the second.
    const int first = SameXY(p1, p0) ? 2 : 1;
    // The clicked centre, as the command collected it.
    CPoint3D clicked = p2;
    if (m_document->GetCommandPointCount(0) > 0)
        m_document->GetCommandPoint(&clicked, 0);

    for (int i = 1; i <= copies; ++i) {
        if (i >= first) {
            const CPoint3D target(
                p2.x + distance * std::cos(angle), p2.y + distance * std::sin(angle), 0.0);
            // The copies are unselected, so each step duplicates the original selection and not
            // the earlier copies.
            for (CEntity* copy : DuplicateSelected(TRUE)) {
                if (rotate)
                    copy->TransformPoints(RotationZAboutPoint(clicked, (i - 1) * step), 1, 1);
                else
                    copy->Move(CPoint3D(target.x - p0.x, target.y - p0.y, -p0.z), 0);
            }
        }
        // The angle also advances over a skipped first step, which keeps the second element one
        // step away from the selection.
        angle += step;
    }
    return 1;
}

int CKrdCmdSave::SaveArray(WORD, std::vector<CPoint3D>& points, int count)
{
    if (!m_document || count > int(points.size()))
        return 0;
    int first = 1, second = 1;
    GetAppContext().GetArrayCopies(&first, &second);
    // Ids from here on belong to this array; the loop at the end clears their flags, which the
    // rows had set for the next pass.
    const int start = m_document->GetNextEntityID();
    int result = 0;
    if (count == 3) {
        // Either count can give the length of a row: counts of 1 and 5 make a row of 5.
        const int copies = first > 1 ? first : second > 1 ? second : 1;
        result = LinearArray(points[0], points[1], points[2], copies);
    } else if (count == 4) {
        int m1 = 1, m2 = 1;
        if (first > 1 && second > 1) {
            m1 = first;
            m2 = second;
        } else if (first > 1) {
            m1 = first;
        } else if (second > 1) {
            m1 = second;
        }
        result = GridArray(points[0], points[1], points[2], points[3], m1, m2);
    } else {
        return 0;
    }
    for (int id = start; id < m_document->GetNextEntityID(); ++id)
        m_document->SetEntityFlags(id, 0);
    return result;
}

// Counts the elements of the row, the selection included when it stands at the start. With 4
// copies and start equal to reference, 3 sets are made at 1, 2 and 3 steps; with a separate start,
// 4 sets are made from the start on.
int CKrdCmdSave::LinearArray(CPoint3D reference, CPoint3D start, CPoint3D step, int copies)
{
    if (!m_document)
        return 0;
    const double sx = step.x - start.x, sy = step.y - start.y;
    CPoint3D position = start;
    if (SameXY(start, reference)) {
        // The selection itself is the row's first element.
        position.x += sx;
        position.y += sy;
        --copies;
    }
    const int firstNew = m_document->GetNextEntityID();
    for (int k = 0; k < copies; ++k) {
        const CPoint3D offset(
            position.x - reference.x, position.y - reference.y, position.z - reference.z);
        for (CEntity* copy : DuplicateSelected(FALSE))
            copy->Move(offset, 0);
        position.x += sx;
        position.y += sy;
    }
    // Selected, so that a second pass copies them too.
    for (int id = firstNew; id < m_document->GetNextEntityID(); ++id)
        m_document->SetEntityFlags(id, 1);
    return 1;
}

int CKrdCmdSave::GridArray(CPoint3D reference, CPoint3D start, CPoint3D firstStep,
    CPoint3D secondStep, int firstCopies, int secondCopies)
{
    // The first row stays selected, so the second pass copies it whole. For 3 by 2 from the
    // reference, 2 new sets and the original make 3, and copying these once gives 6.
    LinearArray(reference, start, firstStep, firstCopies);
    if (SameXY(start, reference))
        LinearArray(reference, start, secondStep, secondCopies);
    else
        LinearArray(start, start, secondStep, secondCopies);
    return 1;
}
