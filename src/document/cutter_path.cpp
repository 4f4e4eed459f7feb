// Optimize Cutter Path: where a cutter enters and leaves each entity, and the
// nearest-neighbour order of the entities.
#include "document/cutter_path.h"

#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/entity_types.h"
#include "entities/text_entity.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"
#include "platform/resources.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

constexpr BYTE kSelectedOnly = 4;
constexpr BYTE kSelected = 1;
constexpr BYTE kLayerVisible = 2;
constexpr UINT kNoMemoryMessage = 64208;

std::vector<CPoint3D> PointsOf(const CEntity& entity)
{
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    int n = 0;
    if (!points.empty())
        entity.GetAllPoints(points.data(), &n);
    points.resize(std::size_t(std::max(n, 0)));
    return points;
}

// Where the cutter enters and leaves the entity, by its kind. An entity that
// lacks a point its kind names (a one-point curve or arc from a file) is
// entered at its first point and left at its last.
void EntryAndExit(CKrdDoc& doc, const CEntity& entity, CPoint3D* start, CPoint3D* end)
{
    std::vector<CPoint3D> points = PointsOf(entity);
    int type = entity.GetTypeCode();
    if (type == kTextArtType) {
        // A text object is cut by its first member.
        const auto* text = dynamic_cast<const CTextEntity*>(&entity);
        const CEntity* member = text ? doc.GetEntity(text->GetChildID(1)) : nullptr;
        if (member && member != &entity) {
            points = PointsOf(*member);
            type = kLineType;
        }
    }
    const int n = int(points.size());
    *start = CPoint3D();
    *end = CPoint3D();
    if (n == 0)
        return;
    int first = 0;
    int last = n - 1;
    switch (type) {
    case kBezierType:
    case kBezierCurveType:
    case kNewBezierType:
        last = n - 2;
        break;
    case kEllipseType:
    case kBackArcType:
    case kEllipseArcType:
    case kCircleArcType:
        first = 1;
        last = 2;
        break;
    case kTextType:
        last = 1;
        break;
    case kAttributeType:
        // FIXME: the baseline's end and the box's last corner once the text
        // box can be computed here; the stored points until then.
        first = 1;
        break;
    case kTextArcType:
        first = 1;
        break;
    case kHatchType: {
        // The middle of the outline's box, left at its rightmost point.
        const int outline = std::max(n - 1, 1);
        double minX = points[0].x;
        double maxX = points[0].x;
        double minY = points[0].y;
        double maxY = points[0].y;
        int right = 0;
        for (int i = 1; i < outline; ++i) {
            const CPoint3D& p = points[std::size_t(i)];
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
            if (p.x > maxX) {
                maxX = p.x;
                right = i;
            }
        }
        *start = CPoint3D((minX + maxX) / 2.0, (minY + maxY) / 2.0, 0.0);
        *end = points[std::size_t(right)];
        return;
    }
    default:
        // The dimension kinds take their stored points until the dimension
        // engine regenerates their geometry here.
        if (type >= kFirstDimensionType && type <= kLastDimensionType)
            last = n - 5;
        break;
    }
    if (first < 0 || first >= n || last < 0 || last >= n) {
        first = 0;
        last = n - 1;
    }
    *start = points[std::size_t(first)];
    *end = points[std::size_t(last)];
}

// A grid of the entries' start points from which the nearest remaining one
// is found by looking at rings of cells round the query.
class StartGrid {
public:
    StartGrid(const std::vector<CuttingEntry>& entries, std::size_t from)
    {
        double minX = std::numeric_limits<double>::infinity();
        double minY = minX;
        double maxX = -minX;
        double maxY = -minX;
        std::size_t finite = 0;
        for (std::size_t i = from; i < entries.size(); ++i) {
            const CPoint3D& p = entries[i].start;
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                continue;
            ++finite;
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
        const double side = std::max(maxX - minX, maxY - minY);
        m_columns = m_rows = 1;
        if (finite > 1 && side > 0.0) {
            const double cells = std::sqrt(double(finite) / 2.0);
            m_cell = side / std::max(cells, 1.0);
            m_columns = std::clamp(int((maxX - minX) / m_cell) + 1, 1, 4096);
            m_rows = std::clamp(int((maxY - minY) / m_cell) + 1, 1, 4096);
            m_cell = std::max((maxX - minX) / m_columns, (maxY - minY) / m_rows) * (1 + 1e-12);
        }
        if (!(m_cell > 0.0))
            m_cell = 1.0;
        m_minX = finite ? minX : 0.0;
        m_minY = finite ? minY : 0.0;
        m_buckets.resize(std::size_t(m_columns) * std::size_t(m_rows));
        m_slot.assign(entries.size(), 0);
        m_bucketOf.assign(entries.size(), 0);
        for (std::size_t i = from; i < entries.size(); ++i) {
            const CPoint3D& p = entries[i].start;
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
                m_outside.push_back(i);
                continue;
            }
            const std::size_t b = Bucket(Column(p.x), Row(p.y));
            m_bucketOf[i] = b;
            m_slot[i] = m_buckets[b].size();
            m_buckets[b].push_back(i);
        }
    }

    void Remove(std::size_t item, const CPoint3D& start)
    {
        if (!std::isfinite(start.x) || !std::isfinite(start.y)) {
            m_outside.erase(std::find(m_outside.begin(), m_outside.end(), item));
            return;
        }
        std::vector<std::size_t>& bucket = m_buckets[m_bucketOf[item]];
        const std::size_t slot = m_slot[item];
        bucket[slot] = bucket.back();
        m_slot[bucket[slot]] = slot;
        bucket.pop_back();
    }

    // The item whose start is nearest `from`, ties going to the lower
    // position.
    template <typename Visit> void Search(const CPoint3D& from, Visit&& visit, double* best) const
    {
        for (const std::size_t item : m_outside)
            visit(item);
        const int cx = std::isfinite(from.x) ? Column(from.x) : 0;
        const int cy = std::isfinite(from.y) ? Row(from.y) : 0;
        const int reach = std::max(m_columns, m_rows) + 1;
        for (int ring = 0; ring <= reach; ++ring) {
            // Nothing in this ring or beyond lies nearer than this.
            const double bound = (ring - 1) * m_cell;
            if (ring > 0 && *best < bound * (1.0 - 1e-9) - 1e-300)
                return;
            for (int y = cy - ring; y <= cy + ring; ++y) {
                if (y < 0 || y >= m_rows)
                    continue;
                const bool edgeRow = y == cy - ring || y == cy + ring;
                for (int x = cx - ring; x <= cx + ring; x += edgeRow ? 1 : 2 * std::max(ring, 1)) {
                    if (x >= 0 && x < m_columns)
                        for (const std::size_t item : m_buckets[Bucket(x, y)])
                            visit(item);
                    if (ring == 0)
                        break;
                }
            }
        }
    }

private:
    int Column(double x) const
    {
        return std::clamp(int(std::floor((x - m_minX) / m_cell)), 0, m_columns - 1);
    }
    int Row(double y) const
    {
        return std::clamp(int(std::floor((y - m_minY) / m_cell)), 0, m_rows - 1);
    }
    std::size_t Bucket(int x, int y) const
    {
        return std::size_t(y) * std::size_t(m_columns) + std::size_t(x);
    }

    double m_minX = 0.0;
    double m_minY = 0.0;
    double m_cell = 1.0;
    int m_columns = 1;
    int m_rows = 1;
    std::vector<std::vector<std::size_t>> m_buckets;
    std::vector<std::size_t> m_slot;
    std::vector<std::size_t> m_bucketOf;
    std::vector<std::size_t> m_outside;
};

} // namespace

double CuttingDistance(const CPoint3D& from, const CPoint3D& to)
{
    double dx = 0.0;
    double dy = 0.0;
    double distance = 0.0;
    Delta2D(from.x, from.y, to.x, to.y, &dx, &dy, &distance);
    return distance;
}

void OrderCuttingEntriesFast(std::vector<CuttingEntry>& entries)
{
    const std::size_t n = entries.size();
    if (n == 0)
        return;
    // Items keep their original index; positions change as entries are
    // pulled forward, and a tie goes to the lower position.
    std::vector<std::size_t> itemAt(n);
    std::vector<std::size_t> positionOf(n);
    for (std::size_t i = 0; i < n; ++i)
        itemAt[i] = positionOf[i] = i;
    const std::vector<CuttingEntry> items = entries;
    StartGrid grid(items, 1);
    std::vector<double> distances(n, 1e20);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const CPoint3D from = items[itemAt[i]].end;
        double best = std::numeric_limits<double>::infinity();
        std::size_t bestItem = itemAt[i + 1];
        std::size_t bestPosition = i + 1;
        best = CuttingDistance(from, items[bestItem].start);
        if (std::isnan(best))
            best = std::numeric_limits<double>::infinity();
        grid.Search(
            from,
            [&](std::size_t item) {
                const double d = CuttingDistance(from, items[item].start);
                const std::size_t position = positionOf[item];
                if (d < best || (d == best && position < bestPosition)) {
                    best = d;
                    bestItem = item;
                    bestPosition = position;
                }
            },
            &best);
        distances[i] = CuttingDistance(from, items[bestItem].start);
        // The chosen entry and the one after the current change places.
        const std::size_t displaced = itemAt[i + 1];
        std::swap(itemAt[i + 1], itemAt[bestPosition]);
        positionOf[displaced] = bestPosition;
        positionOf[bestItem] = i + 1;
        grid.Remove(bestItem, items[bestItem].start);
    }
    for (std::size_t p = 0; p < n; ++p) {
        const CuttingEntry& item = items[itemAt[p]];
        entries[p].start = item.start;
        entries[p].end = item.end;
        entries[p].id = item.id;
        entries[p].distance = p + 1 < n ? distances[p] : item.distance;
        entries[p].order = int(p + 1);
    }
}

void CKrdDoc::InsertCuttingEntry(int id, const CPoint3D& start, const CPoint3D& end)
{
    CuttingEntry entry;
    entry.start = start;
    entry.end = end;
    entry.id = id;
    entry.order = int(m_cuttingOrder.size() + 1);
    m_cuttingOrder.push_back(entry);
}

int CKrdDoc::PullNearestEntry(std::size_t index)
{
    if (index + 1 >= m_cuttingOrder.size())
        return 0;
    CuttingEntry& e = m_cuttingOrder[index];
    std::size_t best = index + 1;
    double d = CuttingDistance(e.end, m_cuttingOrder[best].start);
    for (std::size_t c = index + 2; c < m_cuttingOrder.size(); ++c) {
        const double candidate = CuttingDistance(e.end, m_cuttingOrder[c].start);
        if (candidate < d) {
            d = candidate;
            best = c;
        }
    }
    e.distance = d;
    if (best != index + 1) {
        CuttingEntry& s = m_cuttingOrder[index + 1];
        CuttingEntry& b = m_cuttingOrder[best];
        std::swap(s.start, b.start);
        std::swap(s.end, b.end);
        std::swap(s.id, b.id);
        std::swap(s.distance, b.distance);
    }
    return 1;
}

void CKrdDoc::OrderCuttingEntries()
{
    OrderCuttingEntriesFast(m_cuttingOrder);
}

int CKrdDoc::OptimizeCutterPath(const BYTE* filter)
{
    if (GetEntityCount() < 2)
        return 0;
    const bool selectedOnly = filter && (*filter & kSelectedOnly);
    m_cuttingOrder.clear();
    try {
        BeginEntityWalk(GetRootGroup(), FALSE, 0, nullptr, FALSE);
        while (CEntity* entity = NextWalkEntity()) {
            if (entity->GetTypeCode() == kGroupTypeCode)
                continue;
            if (selectedOnly
                && (!(entity->GetMark() & kSelected)
                    || !(GetLayerFlags(entity->GetLayer()) & kLayerVisible)))
                continue;
            CPoint3D start;
            CPoint3D end;
            EntryAndExit(*this, *entity, &start, &end);
            InsertCuttingEntry(entity->GetID(), start, end);
        }
        EndEntityWalk(nullptr);
        OrderCuttingEntries();
    } catch (const std::bad_alloc&) {
        EndEntityWalk(nullptr);
        m_cuttingOrder.clear();
        AfxMessageBox(kNoMemoryMessage, MB_OK);
        return 0;
    }
    return 1;
}
