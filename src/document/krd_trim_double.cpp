// Trim Double Lines: the four lines of a junction are found in the trim
// area (or picked), sorted into two double lines, and the junction is
// classified and trimmed as a cross, a tee or a corner.
//
// The lines a trim replaces are erased through the command's journal, so
// that Undo brings them back; the new lines carry the current attributes.
// A junction that cannot be trimmed leaves the drawing as it was.
#include "document/krd_trim_double.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "geometry/line_intersection.h"
#include "geometry/type_codes.h"
#include "platform/resources.h"

#include <algorithm>
#include <cmath>
#include <utility>

IMPLEMENT_DYNCREATE(CKrdTrimDouble, CObject)

namespace {

// Failure codes differ in sign across this class: kFailed is 27, while IsPointOnSegment answers
// -27 for a segment without length. Callers compare against the exact value, so the two cannot be
// swapped.
constexpr UINT kCommandFailedString = 64045;
constexpr float kPointTolerance = 0.001f;
constexpr double kAreaEdgeSpan = 0.01;
constexpr float kPolygonEdgeTolerance = 0.05f;
// In radians, about 10 degrees. Lines whose directions differ by more are not taken as one double
// line.
constexpr double kPairingAngle = 0.1745;
constexpr double kBesideDistance = 100000.0;
constexpr double kPi = 3.14159265358979323846;
constexpr int kPickLines = 1;
constexpr int kSelectedOnly = 0x800;
constexpr int kEditableOnly = 0x8000;
constexpr BYTE kEditableLayer = 4;
constexpr BYTE kErased = 1;
constexpr BYTE kCreated = 2;

double Length(const CPoint3D& a, const CPoint3D& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// IntersectLines2D on two segments, no collinear test.
int Intersect(
    const CPoint3D& a1, const CPoint3D& a2, const CPoint3D& b1, const CPoint3D& b2, CPoint3D* out)
{
    CPoint3D p;
    const int res = IntersectLines2D(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y, &p.x, &p.y, 0);
    if (out)
        *out = p;
    return res;
}

// Each axis is compared on its own, so the tolerance is a square rather than a circle. z plays no
// part.
bool Near(const CPoint3D& a, const CPoint3D& b)
{
    return std::fabs(a.x - b.x) < kPointTolerance && std::fabs(a.y - b.y) < kPointTolerance;
}

// Results of IntersectLines2D that put the crossing on an end point of both
// segments.
bool AtBothEnds(int res)
{
    return res == 11 || res == 19 || res == 13 || res == 21;
}

} // namespace

CKrdTrimDouble::CKrdTrimDouble() = default;

CKrdTrimDouble::CKrdTrimDouble(CKrdDoc* document)
    : m_document(document)
{
}

// The order of the tests decides the answer at the ends: A is tried first and gives 2, while B
// reaches the distance test and gives 1. A vertex shared by two segments of a line therefore
// matches both, as 1 on the segment ending there and 2 on the one starting there. CutGap keeps the
// first match, MoveEndTo the last.
int CKrdTrimDouble::IsPointOnSegment(
    const CPoint3D& a, const CPoint3D& b, const CPoint3D& p, double* distance)
{
    double unused = 0.0;
    double& d = distance ? *distance : unused;
    if (Near(p, a)) {
        d = 0.0;
        return 2;
    }
    if (p.x < std::min(a.x, b.x) - kPointTolerance || p.x > std::max(a.x, b.x) + kPointTolerance
        || p.y < std::min(a.y, b.y) - kPointTolerance
        || p.y > std::max(a.y, b.y) + kPointTolerance) {
        d = kBesideDistance;
        return -1;
    }
    const double dx = b.x - a.x, dy = b.y - a.y;
    // Dividing by the larger component avoids a zero divisor and keeps the slope within 1. The
    // distance runs along the other axis, not at right angles: for the segment (0,0)-(10,10) and
    // the point (5,6) it is 1, not 0.71.
    if (std::fabs(dx) > kPointTolerance && std::fabs(dy) <= std::fabs(dx))
        d = std::fabs(p.y - (a.y + (p.x - a.x) * dy / dx));
    else if (std::fabs(dy) > kPointTolerance)
        d = std::fabs(p.x - (a.x + (p.y - a.y) * dx / dy));
    else
        return -27;
    return d < kPointTolerance ? 1 : 0;
}

// Works on the endless line through A and B and uses only the signs of the two offsets. There is
// no tolerance here: a point is on the line only when its offset is exactly zero.
int CKrdTrimDouble::SideOfLine(
    const CPoint3D& a, const CPoint3D& b, const CPoint3D& p, const CPoint3D& q)
{
    const double dx = a.x - b.x, dy = a.y - b.y;
    double op, oq;
    if (std::fabs(dx) > kPointTolerance && std::fabs(dx) >= std::fabs(dy)) {
        op = p.y - (a.y + (p.x - a.x) * dy / dx);
        oq = q.y - (a.y + (q.x - a.x) * dy / dx);
    } else if (std::fabs(dy) > kPointTolerance) {
        op = p.x - (a.x + (p.y - a.y) * dx / dy);
        oq = q.x - (a.x + (q.y - a.y) * dx / dy);
    } else {
        return kFailed;
    }
    if ((op > 0.0 && oq > 0.0) || (op < 0.0 && oq < 0.0))
        return 0;
    if ((op > 0.0 && oq < 0.0) || (op < 0.0 && oq > 0.0))
        return 1;
    // At least one offset is zero here: -2 means that only Q is on the line, -1 that P is, with or
    // without Q.
    return op != 0.0 ? -2 : -1;
}

double CKrdTrimDouble::AcuteAngleBetween(
    const CPoint3D& a1, const CPoint3D& a2, const CPoint3D& b1, const CPoint3D& b2)
{
    const double la = Length(a1, a2), lb = Length(b1, b2);
    if (la < kPointTolerance || lb < kPointTolerance)
        return 0.0;
    const double c = ((a2.x - a1.x) * (b2.x - b1.x) + (a2.y - a1.y) * (b2.y - b1.y)) / (la * lb);
    // Rounding can push the cosine of parallel segments slightly past 1, where acos has no value,
    // hence the clamp.
    double angle = std::acos(std::clamp(c, -1.0, 1.0));
    if (angle > kPi)
        angle -= kPi;
    // The direction in which a line was drawn must not matter: segments 175 degrees apart count as
    // 5 degrees apart.
    if (angle > kPi / 2)
        angle = kPi - angle;
    return angle;
}

// A segment counts when it lies wholly within the box or crosses one of the four edges between its
// corners. The comparisons are strict, so running along an edge or touching it does not count. For
// the box (0,0)-(10,10), the segment (-5,5)-(5,5) passes x = 0 at y = 5 and gives 1.
int CKrdTrimDouble::SegmentMeetsBox(
    const CPoint3D& a, const CPoint3D& b, const CPoint3D& lo, const CPoint3D& hi)
{
    const double sx1 = std::min(a.x, b.x), sx2 = std::max(a.x, b.x);
    const double sy1 = std::min(a.y, b.y), sy2 = std::max(a.y, b.y);
    if (lo.x < sx1 && sx2 < hi.x && lo.y < sy1 && sy2 < hi.y)
        return 1;
    // An almost upright segment is left to the horizontal edges below, since the division by its x
    // span would be useless; the second block does the same for almost level ones.
    if (sx2 - sx1 > kAreaEdgeSpan) {
        for (const double x : { lo.x, hi.x }) {
            if (x > sx1 && x < sx2) {
                const double y = a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x);
                if (y > lo.y && y < hi.y)
                    return 1;
            }
        }
    }
    if (sy2 - sy1 > kAreaEdgeSpan) {
        for (const double y : { lo.y, hi.y }) {
            if (y > sy1 && y < sy2) {
                const double x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
                if (x > lo.x && x < hi.x)
                    return 1;
            }
        }
    }
    return 0;
}

int CKrdTrimDouble::JunctionCode(const std::array<int, 4>& flags, int kind, int* packed)
{
    std::array<int, 4> f {};
    for (std::size_t k = 0; k < 4; ++k)
        f[k] = flags[k] == 3 ? 0 : flags[k];
    if (packed)
        *packed = f[0] | f[1] << 2 | f[2] << 4 | f[3] << 6;
    if (kind == 3) {
        if (f[0] == 0 && f[1] == 0 && f[2] == 0 && f[3] == 0)
            return 3;
        if (f[0] && f[1])
            kind = 1;
        else if (f[2] && f[3])
            kind = 2;
        else
            return 3;
    }
    // When the bar's two lines also end inside the area there is nothing to pass through, so the
    // tee becomes a corner.
    if (kind == 1)
        return f[2] && f[3] ? 0 : 1;
    if (kind == 2)
        return f[0] && f[1] ? 0 : 2;
    return kind;
}

std::vector<CPoint3D> CKrdTrimDouble::Points(int id) const
{
    const int n = m_document->GetEntityPointCount(id);
    std::vector<CPoint3D> points(std::size_t(std::max(n, 0)));
    if (n > 0)
        m_document->GetEntityPoints(id, 0, n, points.data());
    return points;
}

int CKrdTrimDouble::Fail()
{
    CFrameContext& frame = GetFrameContext();
    frame.SetModalActive(TRUE);
    AfxMessageBox(kCommandFailedString, MB_OK);
    frame.SetModalActive(FALSE);
    // The box has been shown: the command's end shows no second one.
    m_document->SetCommandSucceeded(1);
    return 0;
}

// The old lines must stay in the drawing until the end, because the trim methods read their points
// again while building new ones. These methods only note ids, in m_made for new lines and m_marked
// for replaced ones; the journal calls come once the trim has succeeded.
int CKrdTrimDouble::TrimJunction(const CPoint3D* points, int count)
{
    if (!m_document || !points || count < 2)
        return 0;
    CKrdDoc& doc = *m_document;
    const CAppContext& app = GetAppContext();
    if (points[0].x == points[1].x && points[0].y == points[1].y)
        return 0;
    m_list.clear();
    m_marked.clear();
    m_made.clear();
    const CPoint3D lo(std::min(points[0].x, points[1].x), std::min(points[0].y, points[1].y), 0);
    const CPoint3D hi(std::max(points[0].x, points[1].x), std::max(points[0].y, points[1].y), 0);
    const bool selectedOnly = app.GetUseSelectionOption() != 0;

    // Both ways leave exactly four ids in m_list, which the fixed loops over four lines below rely
    // on.
    if (app.GetTrimAreaOnly()) {
        if (!FindLinesInArea(lo, hi, 4))
            return Fail();
    } else {
        if (count < 6)
            return Fail();
        CViewPort* view = doc.GetActiveView();
        const int kinds = kPickLines | kEditableOnly | (selectedOnly ? kSelectedOnly : 0);
        for (int k = 2; k < 6; ++k) {
            CPoint3D at = points[k];
            int id = -1, segment = -1;
            if (!doc.PickEntity(view, at, &id, &segment, kinds, 0.0, nullptr))
                return Fail();
            m_list.push_back(id);
        }
    }
    // Checked for searched and picked lines alike: the layer must be editable and, unless several
    // layers are allowed, also the current one.
    for (const int id : m_list) {
        const BYTE layer = doc.GetEntityLayer(id);
        if (!(doc.GetLayerFlags(layer) & kEditableLayer)
            || (!doc.GetMultipleLayer() && layer != doc.GetCurrentLayer()))
            return Fail();
    }

    // A line picked twice would be trimmed twice over.
    for (std::size_t k = 1; k < m_list.size(); ++k)
        if (std::find(m_list.begin(), m_list.begin() + std::ptrdiff_t(k), m_list[k])
            != m_list.begin() + std::ptrdiff_t(k))
            return 0;

    // Has to follow the search above, which reads the entities' marks when only selected lines are
    // wanted.
    if (selectedOnly) {
        doc.OnSelectionChanged(2, nullptr);
        doc.DeselectAll(1);
    }
    doc.DeselectAll(0x81);

    // The first corner is repeated at the end, so that each neighbouring pair of points is one
    // edge of the area.
    m_area = { lo, CPoint3D(hi.x, lo.y, 0), hi, CPoint3D(lo.x, hi.y, 0), lo };
    Junction junction;
    for (std::size_t k = 0; k < 4; ++k) {
        junction.lines[k].id = m_list[k];
        if (FindCrossingSegment(junction.lines[k]) == kFailed)
            return 0;
    }
    if (!PairDoubleLines(junction))
        return 0;
    // Must come before the flags are packed, as classifying may move lines to other places in the
    // junction.
    const int code = ClassifyJunction(junction);
    int flags = 0;
    std::array<int, 4> inside {};
    for (std::size_t k = 0; k < 4; ++k)
        inside[k] = junction.lines[k].inside == 3 ? 0 : junction.lines[k].inside;
    flags = inside[0] | inside[1] << 2 | inside[2] << 4 | inside[3] << 6;
    int result = 0;
    switch (code) {
    case -1:
        result = TrimCorner(junction, flags, false);
        break;
    case 0:
        result = TrimCorner(junction, flags, true);
        break;
    case 1:
        result = TrimTee(junction, flags);
        break;
    case 2:
        std::swap(junction.lines[0], junction.lines[2]);
        std::swap(junction.lines[1], junction.lines[3]);
        std::swap(junction.h[1], junction.h[2]);
        result = TrimTee(junction, flags >> 4);
        break;
    case 3:
        result = TrimCross(junction);
        break;
    default:
        return 0;
    }
    if (result == kFailed)
        return 0;

    // The replaced lines go through the journal; the new ones are made.
    for (const int id : m_made) {
        doc.SetEntityDeleted(id, kCreated);
        if (CEntity* entity = doc.GetEntity(id))
            entity->InvalidateInViews(nullptr, 0);
    }
    // All four lines are redrawn, but only the marked ones are erased: in a tee the far line of
    // the bar stays as it is.
    for (const int id : m_list) {
        CEntity* entity = doc.GetEntity(id);
        if (!entity)
            continue;
        entity->InvalidateInViews(nullptr, 0);
        if (std::find(m_marked.begin(), m_marked.end(), id) != m_marked.end()
            && !entity->IsErased())
            doc.SetEntityDeleted(id, kErased);
    }
    doc.SetModifiedFlag(TRUE);
    return 1;
}

// Adds to m_list without clearing it. With `expected` zero or less, any number of lines is
// accepted.
int CKrdTrimDouble::FindLinesInArea(const CPoint3D& lo, const CPoint3D& hi, int expected)
{
    CKrdDoc& doc = *m_document;
    const bool selectedOnly = GetAppContext().GetUseSelectionOption() != 0;
    const std::vector<int> members = doc.GetRootGroup()->GetMemberIDs();
    for (const int id : members) {
        const CEntity* entity = doc.GetEntity(id);
        if (!entity || entity->IsErased() || entity->GetTypeCode() != kLineType)
            continue;
        if (!(doc.GetLayerFlags(entity->GetLayer()) & kEditableLayer))
            continue;
        if (selectedOnly && !(entity->GetMark() & 1))
            continue;
        const std::vector<CPoint3D> points = Points(id);
        // The id is added once for each segment that meets the box, so a line bent inside the area
        // is listed twice. It then either spoils the count or is refused by TrimJunction's test
        // for repeated ids.
        for (std::size_t k = 1; k < points.size(); ++k)
            if (SegmentMeetsBox(points[k - 1], points[k], lo, hi))
                m_list.push_back(id);
    }
    return expected <= 0 || int(m_list.size()) == expected ? 1 : 0;
}

// Counts the edges above the point; an odd number means inside. In an area from (0,0) to (10,10)
// the point (5,4) has only the top edge above it, so it is in.
bool CKrdTrimDouble::IsPointInArea(const CPoint3D& p) const
{
    int crossings = 0;
    for (std::size_t k = 1; k < m_area.size(); ++k) {
        const CPoint3D& a = m_area[k - 1];
        const CPoint3D& b = m_area[k];
        // Skips upright edges, which would divide by zero below, and counts a corner shared by two
        // edges only once.
        if ((a.x > p.x) == (b.x > p.x))
            continue;
        const double y = a.y + (p.x - a.x) * (b.y - a.y) / (b.x - a.x);
        // A point this close above or below an edge counts as inside: with the top edge at y = 10,
        // the point (5,10.03) is in.
        if (std::fabs(y - p.y) <= kPolygonEdgeTolerance)
            return true;
        if (y > p.y)
            ++crossings;
    }
    return crossings % 2 == 1;
}

// Looks for the two points that bound the line's stretch in the area, each either a crossing with
// an edge or a vertex inside. Segment k runs from points[k-1] to points[k], so numbers start at 1.
// A line passing through gets two crossings and inside 0; one that ends in the area gets one
// crossing and a flag of 1 or 2.
int CKrdTrimDouble::FindCrossingSegment(JunctionLine& line)
{
    const std::vector<CPoint3D> points = Points(line.id);
    const int n = int(points.size());
    struct Met {
        CPoint3D p;
        int segment;
        int flag;
    };
    std::vector<Met> met;
    // false when a third distinct point comes.
    const auto collect = [&](const CPoint3D& p, int segment, int flag) {
        // The walk is repeated for each area edge and meets the same inside vertex again, so a
        // point already held is accepted without being added. The flag it was first stored with
        // stays.
        for (const Met& m : met)
            if (Near(m.p, p))
                return true;
        if (met.size() == 2)
            return false;
        met.push_back({ p, segment, flag });
        return true;
    };
    const auto collected = [&](const CPoint3D& p) {
        return std::any_of(met.begin(), met.end(), [&](const Met& m) { return Near(m.p, p); });
    };
    for (std::size_t e = 1; e < m_area.size(); ++e) {
        for (int k = 1; k < n; ++k) {
            const CPoint3D& a = points[std::size_t(k - 1)];
            const CPoint3D& b = points[std::size_t(k)];
            CPoint3D p;
            if (Intersect(m_area[e - 1], m_area[e], a, b, &p) >= 1) {
                if (!collect(p, k, 0))
                    return kFailed;
                break;
            }
            const bool firstIn = IsPointInArea(a);
            if (firstIn && !collect(a, k, 1))
                return kFailed;
            if (IsPointInArea(b)) {
                if (collected(b))
                    continue;
                if (!collect(b, k, 2))
                    return kFailed;
                break;
            }
            if (firstIn)
                break;
        }
    }
    // The two points must lie on the same segment or on neighbouring ones; of two neighbours the
    // earlier is used.
    if (met.size() < 2 || std::abs(met[0].segment - met[1].segment) > 1)
        return kFailed;
    const int segment = std::min(met[0].segment, met[1].segment);
    line.a = points[std::size_t(segment - 1)];
    line.b = points[std::size_t(segment)];
    line.inside = met[0].flag | met[1].flag;
    return 0;
}

// Reorders the lines so that 0 and 1 form one double line and 2 and 3 the other, which all later
// steps rely on. The first pair is the one running most alongside each other; the remaining two
// only have to be nearly parallel.
int CKrdTrimDouble::PairDoubleLines(Junction& junction)
{
    auto& lines = junction.lines;
    // Keeps the divisions by length in the share below away from zero.
    for (const JunctionLine& line : lines)
        if (Length(line.a, line.b) < kPointTolerance)
            return 0;
    // How much of s lies alongside b, as a share of s.
    const auto ratio = [](const JunctionLine& s, const JunctionLine& b) {
        const double dx = b.b.x - b.a.x, dy = b.b.y - b.a.y;
        const double ll = dx * dx + dy * dy;
        // t1 and t2 place the ends of s along b, with 0 at b.a and 1 at b.b, and are then clipped
        // to b. For s from (2,1) to (6,1) and b from (0,0) to (10,0) they are 0.2 and 0.6, giving
        // 0.4 * 10 / 4 = 1. With the roles exchanged the share is 0.4, which is why both orders
        // are tried.
        const double t1 = ((s.a.x - b.a.x) * dx + (s.a.y - b.a.y) * dy) / ll;
        const double t2 = ((s.b.x - b.a.x) * dx + (s.b.y - b.a.y) * dy) / ll;
        const double lo = std::max(std::min(t1, t2), 0.0);
        const double hi = std::min(std::max(t1, t2), 1.0);
        return hi > lo ? (hi - lo) * std::sqrt(ll) / Length(s.a, s.b) : 0.0;
    };
    double best = 0.0;
    int first = -1, second = -1;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (i == j)
                continue;
            const JunctionLine& s = lines[std::size_t(i)];
            const JunctionLine& b = lines[std::size_t(j)];
            if (AcuteAngleBetween(s.a, s.b, b.a, b.b) > kPairingAngle)
                continue;
            const double r = ratio(s, b);
            // Starting from 0 with a strict test, lines that do not overlap never pair, and on a
            // tie the pair found first stays.
            if (r > best) {
                best = r;
                first = std::min(i, j);
                second = std::max(i, j);
            }
        }
    }
    if (first < 0)
        return 0;
    std::array<JunctionLine, 4> ordered;
    ordered[0] = lines[std::size_t(first)];
    ordered[1] = lines[std::size_t(second)];
    std::size_t next = 2;
    for (int k = 0; k < 4; ++k)
        if (k != first && k != second)
            ordered[next++] = lines[std::size_t(k)];
    lines = ordered;
    return AcuteAngleBetween(lines[2].a, lines[2].b, lines[3].a, lines[3].b) <= kPairingAngle ? 1
                                                                                              : 0;
}

int CKrdTrimDouble::ClassifyJunction(Junction& junction)
{
    auto& l = junction.lines;
    auto& h = junction.h;
    const int res[4] = { Intersect(l[0].a, l[0].b, l[2].a, l[2].b, &h[0]),
        Intersect(l[0].a, l[0].b, l[3].a, l[3].b, &h[1]),
        Intersect(l[1].a, l[1].b, l[2].a, l[2].b, &h[2]),
        Intersect(l[1].a, l[1].b, l[3].a, l[3].b, &h[3]) };
    std::array<int, 4> inside {};
    for (std::size_t k = 0; k < 4; ++k)
        inside[k] = l[k].inside;
    if (res[0] == 1 && res[1] == 1 && res[2] == 1 && res[3] == 1)
        return JunctionCode(inside, 3, nullptr);
    for (const int r : res)
        if (r < 0)
            return kFailed;
    int joined = 0;
    for (int k = 0; k < 4; ++k)
        if (AtBothEnds(res[k]))
            joined |= 1 << k;
    // Two lines already meet end to end: the other two are joined, as
    // lines 0 and 1 at h0.
    const auto join = [&](std::size_t x, std::size_t y, const CPoint3D& at) {
        const JunctionLine first = l[x], second = l[y];
        l[0] = first;
        l[1] = second;
        h[0] = at;
        return -1;
    };
    if (joined & 1)
        return joined & (4 | 8) ? -2 : join(1, 3, h[3]);
    if (joined & 2)
        return joined & (4 | 8) ? kFailed : join(1, 2, h[2]);
    if (joined & 4)
        return joined & (1 | 2) ? kFailed : join(0, 3, h[1]);
    if (joined & 8)
        return joined & (1 | 2) ? kFailed : join(0, 2, h[0]);

    const auto on = [](const JunctionLine& line, const CPoint3D& p) {
        return IsPointOnSegment(line.a, line.b, p, nullptr) == 1;
    };
    int kind = 0;
    // The double line that holds all four crossing points is the bar, the other one the stem. If
    // neither does, kind stays 0 and the junction is a corner.
    if (on(l[2], h[0]) && on(l[2], h[2]) && on(l[3], h[1]) && on(l[3], h[3]))
        kind = 1;
    else if (on(l[0], h[0]) && on(l[0], h[1]) && on(l[1], h[2]) && on(l[1], h[3]))
        kind = 2;
    return JunctionCode(inside, kind, nullptr);
}

// Whichever end is moved, `q` comes out as the last point, so callers find its neighbour just
// before it; the new line may run opposite to the old one. Flag 1 moves the first end, 2 the last,
// and otherwise the place of `q` decides. Without `keep` the points are never reversed. A line of
// fewer than two points gives an empty result and leaves `segment` untouched.
std::vector<CPoint3D> CKrdTrimDouble::MoveEndTo(
    int id, const CPoint3D& q, bool keep, int flags, int* segment)
{
    std::vector<CPoint3D> points = Points(id);
    const int n = int(points.size());
    if (n < 2)
        return {};
    bool reverse = false;
    int r = n - 1;
    if (flags == 1) {
        reverse = keep;
    } else if (flags == 2) {
        reverse = false;
    } else {
        int s = 0;
        for (int k = 1; k < n; ++k) {
            const int on
                = IsPointOnSegment(points[std::size_t(k - 1)], points[std::size_t(k)], q, nullptr);
            if (on == 1 || on == 2)
                s = k;
        }
        if (s > 0) {
            r = s;
            // `q` cuts the line, and the part whose far end is farther from `q` is kept. Reversed,
            // segment s ends at index n - s: with 4 points and s = 1, r is 3 and only the old
            // first point is replaced.
            if (keep && Length(points.back(), q) > Length(points.front(), q)) {
                reverse = true;
                r = n - s;
            }
        } else {
            // Beyond an end: that end moves out to the point.
            const CPoint3D& last = points.back();
            const CPoint3D& before = points[std::size_t(n - 2)];
            // A positive product means that `q` lies ahead of the last segment's direction, so the
            // last end is extended; otherwise the first one is.
            const bool lastEnd
                = (last.x - before.x) * (q.x - last.x) + (last.y - before.y) * (q.y - last.y)
                >= 0.0;
            reverse = !lastEnd && keep;
        }
    }
    if (segment)
        *segment = r;
    if (reverse)
        std::reverse(points.begin(), points.end());
    points.resize(std::size_t(r + 1));
    points[std::size_t(r)] = q;
    return points;
}

int CKrdTrimDouble::AddLine(std::vector<CPoint3D> points)
{
    CKrdDoc& doc = *m_document;
    if (points.size() < 2)
        return -1;
    // The id is read before the entity is added, and looked up afterwards to make sure that the
    // entity really exists under it.
    const int id = doc.GetNextEntityID();
    if (!doc.AddEntity(kLineType, points.data(), int(points.size()), "") || !doc.GetEntity(id))
        return -1;
    m_made.push_back(id);
    return id;
}

// Adds the two pieces left outside the cut points but does not touch the original; true tells the
// caller to mark it as replaced.
bool CKrdTrimDouble::CutGap(int id, const CPoint3D& first, const CPoint3D& second)
{
    const std::vector<CPoint3D> points = Points(id);
    const int n = int(points.size());
    int i1 = 0, i2 = 0;
    for (int k = 1; k < n && (!i1 || !i2); ++k) {
        const CPoint3D& a = points[std::size_t(k - 1)];
        const CPoint3D& b = points[std::size_t(k)];
        const int on1 = IsPointOnSegment(a, b, first, nullptr);
        const int on2 = IsPointOnSegment(a, b, second, nullptr);
        if (!i1 && (on1 == 1 || on1 == 2))
            i1 = k;
        if (!i2 && (on2 == 1 || on2 == 2))
            i2 = k;
    }
    // A line neither cut point lies on is left whole.
    if (!i1 && !i2)
        return false;
    // A cut point that is not on the line borrows the segment of the other one.
    if (!i1)
        i1 = i2;
    if (!i2)
        i2 = i1;
    CPoint3D nearCut = first, farCut = second;
    int nearSegment = i1, farSegment = i2;
    // Puts the cuts in the line's own order. For (0,0)-(10,0) with cuts at (6,0) and (4,0), both
    // on segment 1, 6 > 4 swaps them, and the pieces are (0,0)-(4,0) and (6,0)-(10,0).
    if (i2 < i1
        || (i1 == i2
            && Length(points[std::size_t(i1 - 1)], first)
                > Length(points[std::size_t(i1 - 1)], second))) {
        std::swap(nearCut, farCut);
        std::swap(nearSegment, farSegment);
    }
    std::vector<CPoint3D> head(points.begin(), points.begin() + nearSegment);
    head.push_back(nearCut);
    std::vector<CPoint3D> tail { farCut };
    tail.insert(tail.end(), points.begin() + farSegment, points.end());
    AddLine(std::move(head));
    AddLine(std::move(tail));
    return true;
}

int CKrdTrimDouble::TrimCorner(Junction& junction, int flags, bool fourLines)
{
    auto& l = junction.lines;
    auto& h = junction.h;
    if (!fourLines) {
        for (std::size_t k = 0; k < 2; ++k) {
            AddLine(MoveEndTo(l[k].id, h[0], true, 0, nullptr));
            m_marked.push_back(l[k].id);
        }
        return 0;
    }
    CKrdDoc& doc = *m_document;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::size_t start = m_made.size();
        const auto flag = [flags](int k) { return (flags >> (2 * k)) & 3; };
        std::vector<CPoint3D> last[4];
        for (int k = 0; k < 4; ++k) {
            const CPoint3D& at = (k == 0 || k == 2) ? h[0] : h[3];
            last[k] = MoveEndTo(l[std::size_t(k)].id, at, true, flag(k), nullptr);
            AddLine(last[k]);
        }
        const auto lastSegmentsCross = [&](int x, int y) {
            if (last[x].size() < 2 || last[y].size() < 2)
                return false;
            const std::size_t nx = last[x].size(), ny = last[y].size();
            return Intersect(
                       last[x][nx - 2], last[x][nx - 1], last[y][ny - 2], last[y][ny - 1], nullptr)
                == 1;
        };
        if (!lastSegmentsCross(0, 3) && !lastSegmentsCross(1, 2)) {
            for (const JunctionLine& line : l)
                m_marked.push_back(line.id);
            return 0;
        }
        // Built the wrong way round: the lines made go, and the second
        // double line's lines change places.
        for (std::size_t k = start; k < m_made.size(); ++k)
            if (CEntity* entity = doc.GetEntity(m_made[k]))
                entity->Delete();
        m_made.resize(start);
        std::swap(l[2], l[3]);
        std::swap(h[0], h[1]);
        std::swap(h[2], h[3]);
        // The flags follow their lines: {1,2,0,1}, packed as 73, becomes {1,2,1,0}, packed as 25.
        flags = (flags & 0x0F) | ((flags >> 6) & 3) << 4 | ((flags >> 4) & 3) << 6;
    }
    return kFailed;
}

int CKrdTrimDouble::TrimTee(Junction& junction, int flags)
{
    auto& l = junction.lines;
    auto& h = junction.h;
    int f0 = flags & 3, f1 = (flags >> 2) & 3;
    if (f0 == 0) {
        std::swap(l[0], l[1]);
        std::swap(h[0], h[2]);
        std::swap(h[1], h[3]);
        f0 = f1;
        f1 = 0;
    }
    // Halfway between the bar's two lines. The stem is cut here first, and the bar line it passes
    // on the way is the near one. With bar lines at y = 10 and y = 12 and a stem from below, the
    // cut is at y = 11 and the stem finally ends at y = 10.
    const CPoint3D mid((h[0].x + h[1].x) / 2, (h[0].y + h[1].y) / 2, 0);
    std::vector<CPoint3D> stem = MoveEndTo(l[0].id, mid, true, f0, nullptr);
    if (stem.size() < 2)
        return kFailed;
    const CPoint3D& before = stem[stem.size() - 2];
    const int on = IsPointOnSegment(before, mid, h[0], nullptr);
    const int near = on == 1 || on == 2 ? 0 : 1;
    stem.back() = h[std::size_t(near)];
    // Passed as a copy, since `before` still refers into `stem` further down.
    AddLine(stem);

    const CPoint3D& other = h[std::size_t(2 + near)];
    if (f1 == 0) {
        int s = 0;
        // Called only for the segment number; the points it returns are not used.
        MoveEndTo(l[1].id, other, false, 0, &s);
        const std::vector<CPoint3D> points = Points(l[1].id);
        const CPoint3D& p = points[std::size_t(std::clamp(s - 1, 0, int(points.size()) - 1))];
        f1 = SideOfLine(h[std::size_t(near)], other, p, before) == 0 ? 2 : 1;
    }
    AddLine(MoveEndTo(l[1].id, other, true, f1, nullptr));

    // Only the near bar line is opened, between the two stem lines; the far one runs on unbroken.
    const JunctionLine& bar = l[std::size_t(2 + near)];
    if (CutGap(bar.id, h[std::size_t(near)], other))
        m_marked.push_back(bar.id);
    m_marked.push_back(l[0].id);
    m_marked.push_back(l[1].id);
    return 0;
}

int CKrdTrimDouble::TrimCross(Junction& junction)
{
    auto& l = junction.lines;
    auto& h = junction.h;
    const std::pair<std::size_t, std::size_t> gaps[4] = { { 0, 1 }, { 2, 3 }, { 0, 2 }, { 1, 3 } };
    for (std::size_t k = 0; k < 4; ++k)
        if (CutGap(l[k].id, h[gaps[k].first], h[gaps[k].second]))
            m_marked.push_back(l[k].id);
    return 0;
}
