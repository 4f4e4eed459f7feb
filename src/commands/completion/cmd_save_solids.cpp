// The 3-D solids: Box, Sphere, Hemisphere, Cylinder, Cone, Donut and the
// chain links. Each is one 3-D grid whose profiles are the solid's lines,
// tilted by the main frame's view direction so that its depth shows.
#include "commands/completion/krd_cmd_save.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/grid_entity.h"
#include "geometry/arc_definitions.h"
#include "geometry/arc_points.h"
#include "geometry/constants.h"
#include "geometry/point_arrays.h"
#include "geometry/shape_outlines.h"
#include "geometry/solid_frames.h"
#include "geometry/type_codes.h"
#include "geometry/vector3.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>

namespace {

// Type codes written into the shared record before members are added: one for the profile lines,
// the other for the two faces of a box.
constexpr BYTE kMemberLine = 33;
constexpr BYTE kPlaneFace = 31;
// Every box is this deep, whatever its base.
constexpr double kBoxDepth = 25.0;
constexpr WORD kEllipseCommand = 10200;
// The rings of a donut's centre line and of a chain link, per half turn.
constexpr int kDonutSteps = 15;
constexpr int kLinkSteps = 6;
// Below this the two half-sizes of a donut make a circle.
constexpr double kCircleTolerance = 0.01;

// The attribute record every solid starts from: the current colour and
// layer, no line type, group key or mark.
void FillSolidRecord(CDrawEntity& record, CKrdDoc& doc, bool lineSettings, int pointCount)
{
    // The type code is not set here: the record first serves for the grid, and the solids switch
    // it to a member's code before adding lines. Without `lineSettings`, thickness and scale are 0
    // instead of the current settings.
    const CAppContext& app = GetAppContext();
    record.SetColor(app.GetCurrentColor());
    record.SetLineThickness(lineSettings ? app.GetLineThickness() : 0.0f);
    record.SetLineScale(lineSettings ? app.GetLineScale() : 0.0f);
    record.SetLineType(0);
    record.SetGroupKey(0);
    record.SetPointCount(short(pointCount));
    record.SetLayer(BYTE(doc.GetCurrentLayer()));
    record.SetMark(0);
    record.SetFillKind(0);
}

// The fill kind reaches the grid and every profile and face it holds now.
void SetGridFillKind(CKrdDoc& doc, C3DGridEntity& grid, BYTE kind)
{
    // Ids that no longer lead to an entity are passed over. Because only members already in the
    // grid are reached, the callers add their profiles first and call this afterwards.
    grid.SetFillKind(kind);
    for (int id : grid.GetProfileIDs())
        if (CEntity* member = doc.GetEntity(id))
            member->SetFillKind(kind);
    for (int id : grid.GetFaceIDs())
        if (CEntity* member = doc.GetEntity(id))
            member->SetFillKind(kind);
}

// The grid's own points: one at the origin for each profile.
void FinishSolid(C3DGridEntity& grid, int profiles, short kind, const char* name)
{
    // A negative profile count would turn into a huge size in the cast, hence the floor of 0.
    // `profiles` must match the number of lines really added, such as 18 for a turn of 17 steps.
    const std::vector<CPoint3D> origin(std::size_t(std::max(profiles, 0)), CPoint3D(0, 0, 0));
    grid.ReplacePoints(origin.data(), profiles);
    grid.SetPointCount(short(profiles));
    grid.RecalcExtents(1, 0);
    grid.SetSolidKind(kind);
    grid.CenterReferencePoint();
    grid.SetName(name);
}

BYTE FillMode()
{
    return BYTE(GetAppContext().GetCurrentFillMode());
}

// Removes a grid that could not be finished, outright, with its profiles:
// it is in no undo step, so nothing else would take it away.
void DeleteUnfinished(CKrdDoc& doc, C3DGridEntity& grid)
{
    // The bit is ORed in so that the grid's other mark bits survive until the deletion, which
    // works by this bit.
    grid.SetMark(BYTE(grid.GetMark() | 0x80));
    doc.DeleteFlaggedEntities(0x80);
}

double Length3(const double* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

void UnitBetween(const CPoint3D& from, const CPoint3D& to, double* d)
{
    d[0] = to.x - from.x;
    d[1] = to.y - from.y;
    d[2] = to.z - from.z;
    const double length = Length3(d);
    // Coincident points leave the zero vector instead of dividing by zero. SweepTube depends on
    // this: a zero direction shows up there as a zero length or a zero denominator.
    if (length > 0.0) {
        d[0] /= length;
        d[1] /= length;
        d[2] /= length;
    }
}

} // namespace

// Reads the code as a cell of a 3 by 3 pad and turns it into two small rotations, leaving the
// third as it is. Code 0 gives (0.1, 0.1), the middle code 4 gives no tilt, and code 5 gives
// (-0.1, 0). A null entity, one that is no group, or a code outside 0 to 8 changes nothing.
void SetTiltFromDirection(CEntity* entity, int code)
{
    auto* group = dynamic_cast<CGroup*>(entity);
    if (!group || code < 0 || code > 8)
        return;
    constexpr double kStep = 0.1;
    // The column tilts up or down, the row left or right.
    const double x = kStep * double(1 - code % 3);
    const double y = kStep * double(1 - code / 3);
    group->SetRotation(x, y, group->GetRotation(2));
}

// Builds one closed base outline and uses it four times: as a line at height 0, as a line at
// kBoxDepth, and then as a face at each height. Everything that can refuse the input is tested
// before the grid is made, so a refusal leaves no entity behind.
int CKrdCmdSave::SaveBox(std::vector<CPoint3D>& points, int count)
{
    if (GetAppContext().GetRectangleTwoPoint() && count > 2)
        count = 2;
    // The caller's count may exceed the vector; the outline routine gets a bare pointer and must
    // not read past the end.
    count = std::min(count, int(points.size()));
    if (count < 2)
        return 0;
    std::vector<CPoint3D> outline;
    int outlineCount = 0;
    // A box outline is four corners and the first again. atHeight writes indices 0 to 4 and the
    // members are declared with 5 points, so a shorter outline must stop here.
    if (!GenerateBoxOutline(points.data(), count, outline, &outlineCount) || outlineCount < 5)
        return 0;
    CDrawEntity record(nullptr);
    FillSolidRecord(record, *m_document, false, count);
    C3DGridEntity* grid = m_document->AddGridEntity(&record, nullptr);
    if (!grid)
        return 0;
    // Set before the members exist: the outlines and faces keep fill 0.
    grid->SetFillKind(FillMode());
    SetTiltFromDirection(grid, GetFrameContext().Get3DDirection());

    // Moves the one shared outline to a height and clears its point flags. It has to run right
    // before each add, since the previous call has left the points at the other height.
    auto atHeight = [&](double z) {
        for (int i = 0; i < 5; ++i)
            outline[std::size_t(i)].z = z, outline[std::size_t(i)].flag = 0.0;
    };
    record.SetTypeCode(kMemberLine);
    record.SetPointCount(5);
    record.SetFillKind(0);
    atHeight(0.0);
    m_document->AddDrawEntity(&record, outline.data(), grid);
    atHeight(kBoxDepth);
    m_document->AddDrawEntity(&record, outline.data(), grid);

    // The extents can be taken before the faces exist, because the faces reuse the points of the
    // two outlines already added.
    grid->RecalcExtents(1, 0);
    grid->SetSolidKind(kGridBox);
    grid->CenterReferencePoint();
    grid->SetName("Box");

    record.SetTypeCode(kPlaneFace);
    const double up[3] = { 0.0, 0.0, 1.0 };
    const double down[3] = { 0.0, 0.0, -1.0 };
    atHeight(0.0);
    m_document->AddShadeEntity(&record, outline.data(), grid, up);
    atHeight(kBoxDepth);
    m_document->AddShadeEntity(&record, outline.data(), grid, down);
    return 1;
}

// Shared end of the sphere and hemisphere: turns the profile a full circle in 17 steps of about
// 21.2 degrees. The grid is given 18 points, one more than the steps, because both ends of the
// turn carry a profile. `count` must not exceed the profile's size, and `frame` must come from
// BuildSolidFrame for the same profile.
int CKrdCmdSave::SaveRevolvedSolid(std::vector<CPoint3D>& profile, int count,
    const SolidFrame& frame, short kind, const char* name)
{
    CDrawEntity record(nullptr);
    FillSolidRecord(record, *m_document, true, count);
    C3DGridEntity* grid = m_document->AddGridEntity(&record, nullptr);
    if (!grid)
        return 0;
    record.SetTypeCode(kMemberLine);
    constexpr int kSteps = 17;
    m_document->AddRevolvedProfiles(&record, profile.data(), count, frame, kTwoPi, kSteps, grid);
    // Must follow AddRevolvedProfiles, since the fill kind reaches only members the grid already
    // holds.
    SetGridFillKind(*m_document, *grid, FillMode());
    SetTiltFromDirection(grid, GetFrameContext().Get3DDirection());
    FinishSolid(*grid, kSteps + 1, kind, name);
    return 1;
}

int CKrdCmdSave::SaveSphere(std::vector<CPoint3D>& points, int count)
{
    return SaveRound(points, count, false);
}

int CKrdCmdSave::SaveHemisphere(std::vector<CPoint3D>& points, int count)
{
    return SaveRound(points, count, true);
}

// Fits the ball into the box: the smaller side gives the diameter and the box's middle the centre.
// A box from (0, 0) to (40, 20) gives radius 10, centre (20, 10) and equator point (30, 10).
// BuildSolidFrame then turns centre and equator point into the arc that is revolved.
int CKrdCmdSave::SaveRound(std::vector<CPoint3D>& points, int count, bool hemisphere)
{
    if (count < 2 || int(points.size()) < 2)
        return 0;
    // Flattens the caller's own points, not copies, so their heights are lost after the call.
    points[0].z = points[1].z = 0.0;
    const double w = std::fabs(points[1].x - points[0].x);
    const double h = std::fabs(points[1].y - points[0].y);
    const double r = std::min(w, h) / 2.0;
    // A box without width or height has no radius; refused before anything is created.
    if (!(r > 0.0))
        return 0;
    const CPoint3D centre(
        (points[0].x + points[1].x) / 2.0, (points[0].y + points[1].y) / 2.0, 0.0);
    // The frame routine finds its own direction point for the arc (between
    // the equator point and the pole), so the hemisphere's profile is the
    // quarter circle whatever lies beyond the two points.
    std::vector<CPoint3D> profile = { centre, centre.Offset(r, 0.0, 0.0) };
    // Goes in as the number of defining points and comes back as the number of profile points.
    int n = 2;
    SolidFrame frame;
    int sense = 0;
    constexpr int kArcSteps = 17;
    const int command = hemisphere ? kHemisphereCommand : kSphereCommand;
    if (!BuildSolidFrame(profile, &n, frame, command, kArcSteps, kArcSteps, &sense))
        return 0;
    // The clamp lets the resize only shorten the profile, so a count beyond the vector cannot add
    // made-up points to it.
    profile.resize(std::size_t(std::clamp(n, 0, int(profile.size()))));
    if (profile.empty())
        return 0;
    // The extra point closes the flat underside when revolved. With the equator at (30, 10) and
    // the pole at (20, 20) the base is (20, 10), and the profile runs base, equator, pole. The
    // copy `base` keeps the pole itself in place.
    if (hemisphere) {
        // The base centre: the pole brought down to the equator's level.
        CPoint3D base = profile.back();
        base.y = profile.front().y;
        profile.insert(profile.begin(), base);
    }
    return SaveRevolvedSolid(profile, int(profile.size()), frame,
        hemisphere ? kGridHemisphere : kGridSphere, hemisphere ? "Hemisphere" : "Sphere");
}

// Draws the cylinder as 17 turned copies of a three-sided outline around the middle of the box.
// The box is sorted into left, right, top and bottom first, so the drag direction does not change
// the outline's order.
int CKrdCmdSave::SaveCylinder(std::vector<CPoint3D>& points, int count)
{
    if (count < 2 || int(points.size()) < 2)
        return 0;
    const double left = std::min(points[0].x, points[1].x);
    const double right = std::max(points[0].x, points[1].x);
    const double top = std::max(points[0].y, points[1].y);
    const double bottom = std::min(points[0].y, points[1].y);
    const double z0 = points[0].z, z1 = points[1].z;
    const CPoint3D centre((left + right) / 2.0, (top + bottom) / 2.0, 0.0);
    // The box's outline without its left side: bottom, right side, top.
    CPoint3D side[4] = { CPoint3D(left, bottom, z0), CPoint3D(right, bottom, z1),
        CPoint3D(right, top, z1), CPoint3D(left, top, z0) };
    CDrawEntity record(nullptr);
    FillSolidRecord(record, *m_document, true, 4);
    C3DGridEntity* grid = m_document->AddGridEntity(&record, nullptr);
    if (!grid)
        return 0;
    record.SetTypeCode(kMemberLine);
    constexpr int kMembers = 17;
    for (int k = 0; k < kMembers; ++k) {
        // Turns the same array further on each pass, so the angles add up: the first member stands
        // at 11.25 degrees, the sixteenth at 180. Resetting `side` inside the loop would stack all
        // members on one place.
        RotatePointsXY(side, 4, kPi / 16.0, centre);
        m_document->AddDrawEntity(&record, side, grid);
    }
    SetGridFillKind(*m_document, *grid, FillMode());
    SetTiltFromDirection(grid, GetFrameContext().Get3DDirection());
    FinishSolid(*grid, kMembers, kGridCylinder, "Cylinder");
    return 1;
}

// Revolves the half section of a cone standing on the box's lower side. A box from (0, 0) to (20,
// 30) gives half width 10, height 30, base (10, 0), rim (20, 0) and apex (10, 30); the height z is
// the mean of both points.
int CKrdCmdSave::SaveCone(std::vector<CPoint3D>& points, int count)
{
    if (count < 2 || int(points.size()) < 2)
        return 0;
    const double hw = std::fabs(points[1].x - points[0].x) / 2.0;
    const double h = std::fabs(points[1].y - points[0].y);
    const CPoint3D mid((points[0].x + points[1].x) / 2.0, (points[0].y + points[1].y) / 2.0,
        (points[0].z + points[1].z) / 2.0);
    // The middle of the box's lower side.
    const CPoint3D base = mid.Offset(0.0, -h / 2.0, 0.0);
    std::vector<CPoint3D> profile = { base, base.Offset(hw, 0.0, 0.0), base.Offset(0.0, h, 0.0) };
    int n = 3;
    SolidFrame frame;
    int sense = 0;
    constexpr int kSteps = 16;
    // The call rewrites `profile`: base, rim and apex go in, and rim and apex are read back from
    // the first two places. A failure here comes before the grid is made, so nothing has to be
    // removed.
    if (!BuildSolidFrame(profile, &n, frame, kConeCommand, kSteps, 0, &sense))
        return 0;
    // Rim and apex; the base centre lies below the apex on the rim's level.
    const CPoint3D rim = profile[0];
    const CPoint3D apex = profile[1];
    // The base centre is rebuilt from the apex's x and the rim's y, so each member runs along the
    // base radius and then up the slant. 16 steps of 22.5 degrees give the 17 profiles reported to
    // FinishSolid.
    std::vector<CPoint3D> member = { CPoint3D(apex.x, rim.y, apex.z), rim, apex };
    CDrawEntity record(nullptr);
    FillSolidRecord(record, *m_document, true, 3);
    C3DGridEntity* grid = m_document->AddGridEntity(&record, nullptr);
    if (!grid)
        return 0;
    record.SetTypeCode(kMemberLine);
    m_document->AddRevolvedProfiles(&record, member.data(), 3, frame, kTwoPi, kSteps, grid);
    SetGridFillKind(*m_document, *grid, FillMode());
    SetTiltFromDirection(grid, GetFrameContext().Get3DDirection());
    FinishSolid(*grid, kSteps + 1, kGridCone, "Cone");
    return 1;
}

// Accepts the command and adds nothing; the 1 keeps it from counting as refused.
int CKrdCmdSave::SaveNothing(std::vector<CPoint3D>&, int)
{
    return 1;
}

// Sweeps a circular section along a closed centre line by sliding one ring from mitre plane to
// mitre plane. A line of m points gives m rings of m points, the last ring being the first again.
// Returns 1 when finished, 0 when no direction can be found and nothing was added, and -1 when it
// stops midway with rings already in the grid, which the caller then has to deal with.
int SweepTube(CKrdDoc& doc, CDrawEntity& record, C3DGridEntity& grid,
    const std::vector<CPoint3D>& line, double radius)
{
    const int m = int(line.size());
    if (m < 2)
        return 0;
    std::vector<CPoint3D> centre(line);
    for (CPoint3D& p : centre)
        p.flag = 0.0;
    // The end directions, past points that lie on one another.
    constexpr double kSame = 1e-15;
    double start[3] = { 0.0, 0.0, 0.0 }, end[3] = { 0.0, 0.0, 0.0 };
    // Looks for the first point that really lies apart from point 0, so repeated points at the
    // beginning do not produce a zero start direction.
    for (int i = 1; i < m; ++i) {
        double d[3];
        UnitBetween(centre[0], centre[std::size_t(i)], d);
        const CPoint3D& p = centre[std::size_t(i)];
        const double gap[3] = { p.x - centre[0].x, p.y - centre[0].y, p.z - centre[0].z };
        if (Length3(gap) >= kSame) {
            std::copy(d, d + 3, start);
            break;
        }
    }
    for (int i = m - 2; i >= 0; --i) {
        const CPoint3D& p = centre[std::size_t(i)];
        const CPoint3D& last = centre[std::size_t(m - 1)];
        const double gap[3] = { last.x - p.x, last.y - p.y, last.z - p.z };
        if (Length3(gap) >= kSame) {
            UnitBetween(p, last, end);
            break;
        }
    }
    // Both directions are still zero when all points coincide; there is then no plane to set the
    // section in.
    if (Length3(start) == 0.0 || Length3(end) == 0.0)
        return 0;
    // The mean of the first and last directions is the normal of the plane where the line closes.
    // With start (1, 0, 0) and end (0, -1, 0) it is about (0.71, -0.71, 0), halfway round the
    // corner.
    double closing[3] = { start[0], start[1], start[2] };
    AddAndNormalize3(closing, end);

    // The section circle, closed, placed across the start direction.
    std::vector<CPoint3D> ring(std::size_t(m), CPoint3D(0, 0, 0));
    const double z[3] = { 0.0, 0.0, 1.0 };
    double turn[9];
    Mat3RotationBetween(z, start, turn);
    for (int j = 0; j < m; ++j) {
        // Dividing by m - 1 puts the last ring point back on the first: five points stand at 0,
        // 90, 180, 270 and 360 degrees. The check for m < 2 above keeps the divisor from being 0.
        const double a = kTwoPi * j / double(m - 1);
        const double s[3] = { radius * std::cos(a), radius * std::sin(a), 0.0 };
        ring[std::size_t(j)]
            = CPoint3D(centre[0].x + turn[0] * s[0] + turn[1] * s[1] + turn[2] * s[2],
                centre[0].y + turn[3] * s[0] + turn[4] * s[1] + turn[5] * s[2],
                centre[0].z + turn[6] * s[0] + turn[7] * s[1] + turn[8] * s[2]);
    }
    std::vector<CPoint3D> first;
    record.SetTypeCode(kMemberLine);
    record.SetPointCount(short(m));
    double previous[3] = { start[0], start[1], start[2] };
    for (int i = 0; i < m; ++i) {
        // The saved first ring is drawn again rather than a newly slid one, so the tube closes
        // without a gap. It is filled by now, since m is at least 2.
        if (i == m - 1) {
            doc.AddDrawEntity(&record, first.data(), &grid);
            break;
        }
        double normal[3], carry[3];
        const CPoint3D& p = centre[std::size_t(i)];
        if (i == 0) {
            // The first ring is cut by the closing plane instead of a plain cross section, so that
            // it also fits the end of the last stretch.
            std::copy(closing, closing + 3, normal);
            std::copy(start, start + 3, carry);
        } else {
            double next[3];
            UnitBetween(p, centre[std::size_t(i + 1)], next);
            std::copy(next, next + 3, normal);
            AddAndNormalize3(normal, previous);
            // `previous` must be copied to `carry` before it takes the new direction: the ring
            // travels along the stretch just finished, and only the next pass travels along
            // `next`.
            std::copy(previous, previous + 3, carry);
            std::copy(next, next + 3, previous);
        }
        const double den = DotProduct3(normal, carry);
        // Zero when the line turns straight back, because the two directions cancel, or when the
        // step before had no length and left `previous` at zero. Neighbouring points inside the
        // line must therefore be distinct.
        if (den == 0.0)
            return -1;
        // Each ring point slides along the carrying direction into the
        // mitre plane through the centre-line point.
        for (CPoint3D& q : ring) {
            // Distance to travel along `carry` to reach the plane. For p (10, 0, 0), normal and
            // carry (1, 0, 0) and q (4, 2, 0), t is 6 and q lands on (10, 2, 0).
            const double t
                = ((p.x - q.x) * normal[0] + (p.y - q.y) * normal[1] + (p.z - q.z) * normal[2])
                / den;
            q.x += t * carry[0];
            q.y += t * carry[1];
            q.z += t * carry[2];
        }
        if (i == 0)
            first = ring;
        doc.AddDrawEntity(&record, ring.data(), &grid);
    }
    return 1;
}

// Takes the box as the outline of the tube's centre line, so the tube itself reaches beyond the
// box by the cross-section radius. Nearly equal half sizes give a circle of their mean, others an
// ellipse. The grid is made only once the line is known to have at least three points.
int CKrdCmdSave::SaveDonut(std::vector<CPoint3D>& points, int count, CGroup* parent)
{
    if (count < 2 || int(points.size()) < 2)
        return 0;
    const double left = std::min(points[0].x, points[1].x);
    const double right = std::max(points[0].x, points[1].x);
    const double bottom = std::min(points[0].y, points[1].y);
    const double top = std::max(points[0].y, points[1].y);
    const double unit = m_document->GetDrawingUnit();
    const double rx = (right - left) / 2.0 * unit;
    const double ry = (top - bottom) / 2.0 * unit;
    const double r = GetAppContext().GetCrossSectionRadius() * unit;
    const double mean = (rx + ry) / 2.0;
    std::vector<CPoint3D> line;
    int n = 0;
    if (std::fabs(rx - ry) < kCircleTolerance) {
        const CPoint3D c(left + mean, bottom + mean, 0.0);
        line = { c, c.Offset(mean, 0.0, 0.0) };
        n = 2;
        DefineCircleByCenter(line, &n);
        for (CPoint3D& p : line)
            p.z = 0.0;
        GenerateCircleArcPoints(line, &n, kDonutSteps);
    } else {
        const CPoint3D c(left + rx, bottom + ry, 0.0);
        line = { c, c.Offset(rx, 0.0, 0.0), c.Offset(0.0, ry, 0.0) };
        n = 3;
        NormalizeEllipseDefinition(kEllipseCommand, line, &n);
        for (CPoint3D& p : line)
            p.z = 0.0;
        GenerateEllipsePoints(kEllipseType, line, &n, kDonutSteps);
    }
    // The generators report their count through n; it is brought within the vector before the line
    // is cut to it, because SweepTube uses the vector's whole length.
    n = std::clamp(n, 0, int(line.size()));
    line.resize(std::size_t(n));
    for (CPoint3D& p : line)
        p.z = 0.0;
    if (n < 3)
        return 0;
    CDrawEntity record(nullptr);
    FillSolidRecord(record, *m_document, true, n);
    C3DGridEntity* grid = m_document->AddGridEntity(&record, parent);
    if (!grid)
        return 0;
    const int direction = GetFrameContext().Get3DDirection();
    SetTiltFromDirection(grid, direction);
    // Both other results end here: 0 leaves an empty grid and -1 a partly filled one. Either way
    // the grid must go before 0 is returned.
    if (SweepTube(*m_document, record, *grid, line, r) != 1) {
        // A centre line that turns back on itself: nothing half-made stays.
        DeleteUnfinished(*m_document, *grid);
        return 0;
    }
    SetGridFillKind(*m_document, *grid, FillMode());
    SetTiltFromDirection(grid, direction);
    FinishSolid(*grid, n, kGridDonut, "Donut");
    return 1;
}

// Lays equal elliptic links from `start` towards `end`, each second one upright. With half length
// 12 the section radius is 2 and the pitch 20, so neighbouring centre lines overlap by 4, two
// radii, and the tubes just meet. A distance of 65 holds int(3.25) = 3 links, centred at 0, 20 and
// 40; the remainder stays empty.
int CKrdCmdSave::BuildChainLinks(CGroup* parent, CPoint3D start, CPoint3D end, double halfLength,
    double halfWidth, std::vector<CPoint3D>& work, CPoint3D* endOut)
{
    if (!parent)
        return 0;
    CKrdDoc* doc = GetAppContext().GetActiveDocument();
    if (!doc)
        doc = parent->GetDocument();
    if (!doc)
        return 0;
    start.z = end.z = 0.0;
    double theta = 0.0;
    VectorAngle(end.x - start.x, end.y - start.y, &theta);
    const double length = std::hypot(end.x - start.x, end.y - start.y);
    const double section = halfLength / 6.0;
    const double pitch = 2.0 * (halfLength - section);
    // Also keeps the division below from meeting a zero pitch.
    if (!(pitch > 0.0))
        return 0;
    // A distance shorter than one pitch returns 0 before `work` or `endOut` is written.
    const int links = int(length / pitch);
    if (links <= 0)
        return 0;
    const double c = std::cos(theta), s = std::sin(theta);
    // Clears the caller's buffer but never makes it smaller; afterwards it holds the start point
    // and zeros.
    work.assign(std::max<std::size_t>(work.size(), 17), CPoint3D(0, 0, 0));
    work[0] = start;
    const CPoint3D last = start.Offset(pitch * (links - 1) * c, pitch * (links - 1) * s, 0.0);
    if (endOut)
        *endOut = last.Offset(
            (halfLength / 2.0 - 2.0 * section) * c, (halfLength / 2.0 - 2.0 * section) * s, 0.0);
    CDrawEntity record(nullptr);
    FillSolidRecord(record, *doc, true, 13);
    record.SetTypeCode(kMemberLine);
    // Upright links stand on the horizontal across the chain.
    const double across[3] = { -s, c, 0.0 };
    const double z[3] = { 0.0, 0.0, 1.0 };
    double upright[9];
    // The rotation's axis is the chain's own direction, since that is at right angles to both
    // vectors. An upright link thus keeps its length along the chain and only its width swings
    // into the height.
    Mat3RotationBetween(z, across, upright);
    for (int i = 0; i < links; ++i) {
        const CPoint3D centre = start.Offset(pitch * i * c, pitch * i * s, 0.0);
        std::vector<CPoint3D> line = { centre, centre.Offset(halfLength * c, halfLength * s, 0.0),
            centre.Offset(halfWidth * std::cos(theta + kPi / 2.0),
                halfWidth * std::sin(theta + kPi / 2.0), 0.0) };
        int n = 3;
        NormalizeEllipseDefinition(kEllipseCommand, line, &n);
        GenerateEllipsePoints(kEllipseType, line, &n, kLinkSteps);
        n = std::clamp(n, 0, int(line.size()));
        line.resize(std::size_t(n));
        for (CPoint3D& p : line)
            p.z = 0.0, p.flag = 0.0;
        // A link without a usable ring is left out, but i goes on counting, so the flat and
        // upright places of the others do not shift.
        if (n < 3)
            continue;
        if (i % 2 == 1) {
            const CPoint3D pivot = line[0];
            for (CPoint3D& p : line) {
                const double d[3] = { p.x - pivot.x, p.y - pivot.y, p.z - pivot.z };
                p = CPoint3D(pivot.x + upright[0] * d[0] + upright[1] * d[1] + upright[2] * d[2],
                    pivot.y + upright[3] * d[0] + upright[4] * d[1] + upright[5] * d[2],
                    pivot.z + upright[6] * d[0] + upright[7] * d[1] + upright[8] * d[2]);
            }
        }
        // Replaces the 13 set at the start with the real ring size before the grid is made from
        // the record.
        record.SetPointCount(short(n));
        C3DGridEntity* grid = doc->AddGridEntity(&record, parent);
        if (!grid)
            return 0;
        SweepTube(*doc, record, *grid, line, section);
        grid->SetPointCount(short(n));
        grid->RecalcExtents(1, 0);
    }
    // Needs the links' own extents, which the loop has brought up to date one by one.
    parent->RecalcExtents(1, 0);
    return 1;
}

// Gives a drag something to reshape: makes the command's solid at the origin, at most once per
// run. Ids outside the range return 0 before the document is touched; within it, the ones without
// a case of their own make a donut.
int CreateSolidAtOrigin(CKrdDoc& document, WORD command)
{
    if (command < 10673 || command > kDonutCommand)
        return 0;
    // A press that only brought the drawing cursor back has made this run's
    // solid already: a second one would stay behind, never sized.
    const int made = document.GetCommandStartId();
    if (made >= 0 && made >= document.GetCommandStartMark()
        && dynamic_cast<C3DGridEntity*>(document.GetEntity(made)))
        return 1;
    // The band gives the solid its size and place; the solid is born small
    // at the origin so that the band has something to reshape.
    document.SetCommandStartId(document.GetNextEntityID());
    CKrdCmdSave save(&document);
    std::vector<CPoint3D> points(20, CPoint3D(0, 0, 0));
    // Small but not zero, because SaveRound refuses a box without size: here it gets the radius
    // 0.0025.
    points[1] = CPoint3D(0.005, 0.005, 0.0);
    switch (command) {
    case 10673:
        return save.SaveBox(points, 2);
    case kConeCommand:
        return save.SaveCone(points, 2);
    case kCylinderCommand:
        return save.SaveCylinder(points, 2);
    case kSphereCommand:
        return save.SaveSphere(points, 2);
    case kHemisphereCommand:
        return save.SaveHemisphere(points, 2);
    default:
        return save.SaveDonut(points, 2, nullptr);
    }
}
