// Text Alignment (10623): one Text Art object continues another.
#include "commands/exec/krd_cmd_exec.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/text_entity.h"
#include "geometry/point_arrays.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"

#include <vector>

namespace {

// A curve path of a text: its drawn shape comes from its control points.
constexpr BYTE kTextCurvePathType = 104;
constexpr int kCurveBudget = 200;
constexpr double kPickTolerance = 20.0;
constexpr int kPickMoved = 0x8080;
constexpr int kPickTarget = 0x80;
// The kind string of Text Art: its type code, 43.
constexpr char kTextArtKinds[] = { char(kTextArtType), 0 };
constexpr int kGroupedTypeOffset = 100;

// The Text Art under the point: a picked group stands for the nearest Text
// Art below it. 0 when nothing is there.
CTextEntity* PickTextArt(CKrdDoc& doc, const CPoint3D& point, int flags)
{
    CPoint3D at = point;
    int id = -1, segment = -1;
    if (!doc.PickEntity(
            doc.GetActiveView(), at, &id, &segment, flags, kPickTolerance, kTextArtKinds)
        || id <= 0)
        return nullptr;
    if (doc.GetEntityType(id) > kGroupedTypeOffset) {
        for (int below = id - 1; below > 0; --below) {
            if (doc.GetEntityType(below) == kTextArtType) {
                id = below;
                break;
            }
        }
    }
    return dynamic_cast<CTextEntity*>(doc.GetEntity(id));
}

// The points of an entity as drawn: a curve path gives its curve.
std::vector<CPoint3D> DrawnPoints(CKrdDoc& doc, int id)
{
    int n = doc.GetEntityPointCount(id);
    if (n <= 0)
        return {};
    std::vector<CPoint3D> points(static_cast<std::size_t>(n));
    doc.GetEntityPoints(id, 0, n, points.data());
    if (doc.GetEntityType(id) == kTextCurvePathType) {
        GenerateCurvePoints(points, &n, nullptr, kCurveBudget);
        points.resize(std::size_t(std::max(n, 0)));
    }
    return points;
}

} // namespace

int CKrdCmdExec::AlignText(const CPoint3D* points, int count)
{
    if (!m_document || !points || count < 2)
        return 0;
    CKrdDoc& doc = *m_document;
    CTextEntity* moved = PickTextArt(doc, points[0], kPickMoved);
    if (!moved)
        return 0;
    CTextEntity* target = PickTextArt(doc, points[1], kPickTarget);
    if (!target)
        return 0;
    // The members are the text's own list: its path first, then its glyphs.
    const int movedPath = moved->GetChildID(1);
    const std::vector<CPoint3D> first = DrawnPoints(doc, movedPath);
    const std::vector<CPoint3D> second = DrawnPoints(doc, target->GetChildID(1));
    // A path without a last segment gives no direction to follow.
    if (first.size() < 2 || second.size() < 2)
        return 0;
    CPoint3D e1[2] = { first[first.size() - 2], first.back() };
    CPoint3D e2[2] = { second[second.size() - 2], second.back() };
    double b = 0.0;
    VectorAngle(e2[1].x - e2[0].x, e2[1].y - e2[0].y, &b);
    RotatePointsAboutOrigin(e1, 2, -b);
    RotatePointsAboutOrigin(e2, 2, -b);
    const double gap = GetAppContext().GetTextAlignDistance();
    CPoint3D t(e2[0].x < e2[1].x ? e2[1].x + gap : e2[1].x - gap, e2[0].y, 0.0);
    RotatePointsAboutOrigin(&t, 1, b);
    double c = 0.0;
    VectorAngle(e1[1].x - e1[0].x, e1[1].y - e1[0].y, &c);

    const int n0 = doc.GetEntityPointCount(movedPath);
    if (n0 < 1)
        return 0;
    // Where the text stood is drawn again without it.
    moved->InvalidateInViews(nullptr, 0);
    CPoint3D start;
    doc.GetEntityPoints(movedPath, 0, 1, &start);
    RotatePointsAboutOrigin(&start, 1, -c);
    const double dx = t.x - start.x, dy = t.y - start.y;
    for (int position = 1; position <= moved->GetMemberPositions(); ++position) {
        const int member = moved->GetChildID(position);
        const int n = doc.GetEntityPointCount(member);
        if (n <= 0)
            continue;
        std::vector<CPoint3D> memberPoints(static_cast<std::size_t>(n));
        doc.GetEntityPoints(member, 0, n, memberPoints.data());
        RotatePointsAboutOrigin(memberPoints.data(), n, -c);
        for (CPoint3D& p : memberPoints) {
            p.x += dx;
            p.y += dy;
        }
        doc.SetEntityPoints(memberPoints.data(), n, member, 0, 0);
    }
    // The text follows its lines: its extents, and the glyphs it keeps for
    // drawing and picking, are those of where it now lies.
    moved->RecalcExtents(1, 0);
    moved->InvalidateInViews(nullptr, 0);
    return 1;
}
