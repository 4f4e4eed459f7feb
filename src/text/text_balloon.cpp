// Balloon text: the ribbon's text fitted into a closed shape between two
// guides cut from its outline a little below and above its middle.
#include "text/kd_text.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/arc_points.h"
#include "geometry/path_mapping.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// The shapes a balloon may be: line, curve, Bezier curve, circle or arc,
// ellipse, elliptic arc, back arc, New Bezier Curve.
constexpr char kBalloonKinds[]
    = { char(kLineType), char(kCurveType), char(kBezierCurveType), char(kCircleArcType),
          char(kEllipseType), char(kEllipseArcType), char(kBackArcType), char(kNewBezierType), 0 };
constexpr int kPickKindString = 0x80;
constexpr double kBalloonPickTolerance = 20.0;
constexpr int kArcSteps = 18;
constexpr int kCurveBudget = 200;
// The most outline points the cut walks (the closing point not counted).
constexpr std::size_t kMostBalloonPoints = 401;
// The mark of entities about to be deleted.
constexpr BYTE kDeleteMark = 8;
constexpr double kNoCrossing = 1e30;

// The outline of entity `id` as it is drawn, by its kind.
std::vector<CPoint3D> BalloonOutline(CKrdDoc& doc, int id, int kind)
{
    int count = std::max(int(doc.GetEntityPointCount(id)), 0);
    std::vector<CPoint3D> points(std::size_t(count) + 8);
    if (count > 0)
        doc.GetAllEntityPoints(id, points.data(), &count);
    count = std::clamp(count, 0, int(points.size()));
    CViewPort* view = doc.GetActiveView();
    const double zoom = view && view->GetZoomFactor() > 0.0 ? view->GetZoomFactor() : 1.0;
    switch (kind) {
    case kEllipseType:
    case kBackArcType:
    case kEllipseArcType:
        if (!GenerateEllipsePoints(kind, points, &count, kArcSteps))
            count = 0;
        break;
    case kCurveType:
        GenerateCurvePoints(points, &count, nullptr, kCurveBudget);
        break;
    case kBezierCurveType:
        GenerateBezierCurvePoints(zoom, points, &count, kSmoothBezierChain);
        break;
    case kNewBezierType:
        GenerateBezierCurvePoints(zoom, points, &count, kPiecewiseBezier);
        break;
    case kCircleArcType:
        GenerateCircleArcPoints(points, &count, kArcSteps);
        break;
    default:
        break;
    }
    points.resize(std::size_t(std::clamp(count, 0, int(points.size()))));
    return points;
}

// Where a horizontal line crosses the outline: the leftmost and rightmost
// x, each with the index of the end point of the edge it lies on.
struct Cut {
    double y = 0.0;
    double left = kNoCrossing;
    double right = -kNoCrossing;
    std::size_t leftIndex = 0;
    std::size_t rightIndex = 0;

    void Offer(double x, std::size_t end)
    {
        if (x < left) {
            left = x;
            leftIndex = end;
        }
        if (x > right) {
            right = x;
            rightIndex = end;
        }
    }
    bool Crossed() const { return left <= right; }
};

// A guide: the cut's left crossing, the stored outline points from `from`
// on, stepping by `step` with wrapping until `stop` (not taken), the cut's
// right crossing. Empty when it would hold more points than the outline
// plus one.
std::vector<CPoint3D> WalkGuide(const std::vector<CPoint3D>& stored, const Cut& cut,
    std::size_t from, std::size_t stop, int step, bool twice)
{
    const std::size_t m = stored.size();
    std::vector<CPoint3D> guide { CPoint3D(cut.left, cut.y, 0.0) };
    if (twice)
        guide.push_back(guide.front());
    const auto append = [&](const CPoint3D& p) {
        const CPoint3D& last = guide.back();
        if (p.x != last.x || p.y != last.y)
            guide.push_back(p);
    };
    for (std::size_t i = from % m, walked = 0; i != stop % m; ++walked) {
        if (walked > m)
            return {};
        append(stored[i]);
        i = step > 0 ? (i + 1) % m : (i + m - 1) % m;
    }
    append(CPoint3D(cut.right, cut.y, 0.0));
    if (guide.size() > m + 1)
        return {};
    return guide;
}

// A line entity of the current attributes; its id, 0 when not made.
int AddGuide(CKrdDoc& doc, std::vector<CPoint3D>& points)
{
    if (points.size() < 2 || !doc.AddEntity(kLineType, points.data(), int(points.size()), ""))
        return 0;
    return doc.GetNextEntityID() - 1;
}

} // namespace

int CKdText::FindBalloonGuides(
    const CPoint3D* points, int count, int* picked, int* lower, int* upper)
{
    *picked = -1;
    *lower = 0;
    *upper = 0;
    if (!m_pDoc || !points || count < 1)
        return 0;
    CKrdDoc& doc = *m_pDoc;
    CPoint3D at = points[0];
    int id = -1;
    int segment = -1;
    if (!doc.PickEntity(doc.GetActiveView(), at, &id, &segment, kPickKindString,
            kBalloonPickTolerance, kBalloonKinds)
        || id <= 0) {
        GetAppContext().SetCommandErrorId(kNoPathLineMessage);
        return 0;
    }
    *picked = id;
    const int kind = doc.GetEntityType(id);
    std::vector<CPoint3D> outline = BalloonOutline(doc, id, kind);
    if (outline.size() < 2)
        return 0;
    double minY = outline[0].y;
    double maxY = outline[0].y;
    for (const CPoint3D& p : outline) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // A shape without height has no room for a text.
    if (!(maxY > minY))
        return 0;
    // The cuts lie a twentieth of the height below and above the middle.
    const double middle = (minY + maxY) / 2.0;
    const double reach = (maxY - minY) / 20.0;
    std::array<Cut, 2> cuts;
    cuts[0].y = middle - reach;
    cuts[1].y = middle + reach;
    for (Cut& cut : cuts) {
        while (cut.y > maxY)
            cut.y -= 2.0;
        while (cut.y < minY)
            cut.y += 2.0;
    }
    if (outline.back().x != outline.front().x || outline.back().y != outline.front().y)
        outline.push_back(outline.front());
    if (outline.size() - 1 > kMostBalloonPoints) {
        Report(kTooManyPathPointsMessage);
        return 0;
    }
    for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
        const CPoint3D& a = outline[i];
        const CPoint3D& b = outline[i + 1];
        for (Cut& cut : cuts) {
            if (cut.y < std::min(a.y, b.y) || cut.y > std::max(a.y, b.y))
                continue;
            if (a.y == b.y) {
                cut.Offer(a.x, i + 1);
                cut.Offer(b.x, i + 1);
            } else {
                cut.Offer(a.x + (cut.y - a.y) * (b.x - a.x) / (b.y - a.y), i + 1);
            }
        }
    }
    if (!cuts[0].Crossed() || !cuts[1].Crossed())
        return 0;
    // The stored points: the closed outline without its closing point.
    const std::vector<CPoint3D> stored(outline.begin(), outline.end() - 1);
    const std::size_t m = stored.size();
    const bool twice = kind == kCurveType;
    std::vector<CPoint3D> below
        = WalkGuide(stored, cuts[0], cuts[0].leftIndex, cuts[0].rightIndex, 1, twice);
    std::vector<CPoint3D> above = WalkGuide(
        stored, cuts[1], cuts[1].leftIndex + m - 1, cuts[1].rightIndex + m - 1, -1, twice);
    // Half a pair of guides is of no use: both are laid out before either
    // is made, and the lower goes again when the upper cannot be made.
    if (below.empty() || above.empty())
        return 0;
    const int lowerId = AddGuide(doc, below);
    if (!lowerId)
        return 0;
    const int upperId = AddGuide(doc, above);
    if (!upperId) {
        doc.SetEntityFlags(lowerId, BYTE(doc.GetEntityFlags(lowerId) | kDeleteMark));
        doc.DeleteFlaggedEntities(kDeleteMark);
        return 0;
    }
    *lower = lowerId;
    *upper = upperId;
    return 1;
}

int CKdText::SaveBalloonText(CDC* dc, CPoint3D* points, int count)
{
    if (!m_szText[0] || !points || count < 1 || !m_pDoc || !ParseFontSpec(-kEmHeight))
        return 0;
    CKrdDoc& doc = *m_pDoc;
    m_bSaveMode = TRUE;
    int picked = -1;
    int guides[2] = { 0, 0 };
    if (!FindBalloonGuides(points, count, &picked, &guides[0], &guides[1]))
        return 0;
    // Both guides run from their left crossing to their right one.
    m_nPickedEnd1 = 1;
    m_nPickedEnd2 = 1;
    const int result = LineTextFit(dc, guides[0], guides[1], 0, 0, 1.0f);
    doc.DeselectAll(0);
    std::vector<int> gone { guides[0], guides[1] };
    if (result && GetAppContext().GetTextArtLineMode() == 0 && picked > 0)
        gone.push_back(picked);
    for (const int id : gone) {
        if (m_pView)
            m_pView->RedrawEntity(id);
        doc.SetEntityFlags(id, BYTE(doc.GetEntityFlags(id) | kDeleteMark));
    }
    doc.EraseReplacedEntities(kDeleteMark);
    return result;
}
