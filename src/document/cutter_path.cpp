// Optimize Cutter Path: where a cutter enters and leaves each entity, and the
// nearest-neighbour order of the entities.
#include "document/cutter_path.h"

#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "entities/entity_types.h"
#include "entities/text_entity.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"
#include "platform/resources.h"
#include "render/dimension_previews.h"
#include "render/line_settings.h"
#include "render/text_output.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

namespace {

constexpr BYTE kSelectedOnly = 4;
constexpr BYTE kSelected = 1;
constexpr BYTE kLayerVisible = 2;
constexpr UINT kNoMemoryMessage = 64208;

// The entity's points into `points` (a buffer kept from one entity to the
// next).
void ReadPoints(const CEntity& entity, std::vector<CPoint3D>& points)
{
    points.resize(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    int n = 0;
    if (!points.empty())
        entity.GetAllPoints(points.data(), &n);
    points.resize(std::size_t(std::max(n, 0)));
}

// An attribute of fewer than four points is cut along the text box it is
// drawn in: in at the baseline's end, out at the box's last corner.
void AttributeBox(CKrdDoc& doc, const CEntity& entity, const std::vector<CPoint3D>& points,
    CPoint3D* start, CPoint3D* end)
{
    const auto* drawn = dynamic_cast<const CDrawEntity*>(&entity);
    CString text = drawn ? drawn->GetText() : CString();
    DecodeFontTag(text, &TextFontRecord());
    // The box follows the attribute's own justification, height and angle,
    // which the line settings carry while it is drawn.
    LineSettings& settings = CurrentLineSettings();
    const LineSettings saved = settings;
    settings.dashPattern = std::abs(int(entity.GetLineType()));
    settings.dashUnit = entity.GetLineScale();
    settings.lineThickness = entity.GetLineThickness();
    CPoint3D box[5];
    std::copy(points.begin(), points.end(), box);
    int count = int(points.size());
    ComputeTextBox(doc.GetActiveView(), kAttributeType, text, box, &count);
    settings = saved;
    *start = box[1];
    *end = box[3];
}

// Where the cutter enters and leaves the entity, by its kind. An entity that
// lacks a point its kind names (a one-point curve or arc from a file) is
// entered at its first point and left at its last.
void EntryAndExit(CKrdDoc& doc, const CEntity& entity, std::vector<CPoint3D>& points,
    CPoint3D* start, CPoint3D* end)
{
    ReadPoints(entity, points);
    int type = entity.GetTypeCode();
    if (type == kTextArtType) {
        // A text object is cut by its first member.
        const auto* text = dynamic_cast<const CTextEntity*>(&entity);
        const CEntity* member = text ? doc.GetEntity(text->GetChildID(1)) : nullptr;
        if (member && member != &entity) {
            ReadPoints(*member, points);
            type = kLineType;
        }
    }
    if (type >= kFirstDimensionType && type <= kLastDimensionType) {
        // A dimension is cut along what it draws, its text box last.
        const auto* stored = dynamic_cast<const CDrawEntity*>(&entity);
        int count = int(points.size());
        DimensionOutline(&doc, doc.GetActiveView(), type,
            stored ? stored->GetText().GetString() : "", points, &count);
        points.resize(std::size_t(std::max(count, 0)));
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
        if (n < 4) {
            AttributeBox(doc, entity, points, start, end);
            return;
        }
        // A box given whole: its stored points.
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
        // A dimension leaves before its text box.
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

struct GridSlot {
    double x;
    double y;
    std::size_t item;
};

// What the order works in: kept from one run to the next (a vector by entry
// and the grid's arrays), so that a run over a large drawing does not ask
// the system for fresh memory each time.
struct OrderScratch {
    std::vector<std::size_t> itemAt;
    std::vector<std::size_t> positionOf;
    std::vector<double> distances;
    std::vector<std::size_t> remaining;
    std::vector<CuttingEntry> ordered;
    std::vector<std::size_t> originalOf;
    std::vector<double> sx;
    std::vector<double> sy;
    std::vector<double> ex;
    std::vector<double> ey;
    // The grid's.
    std::vector<GridSlot> slots;
    std::vector<std::size_t> begin;
    std::vector<std::size_t> count;
    std::vector<std::size_t> slot;
    std::vector<std::size_t> bucketOf;
    std::vector<std::size_t> outside;
};

// A grid of the entries' start points from which the nearest remaining one
// is found by looking at rings of cells round the query.
class StartGrid {
public:
    explicit StartGrid(OrderScratch& store)
        : m(store)
    {
    }

    // The start points of the listed items: one array of slots, bucket after
    // bucket, a bucket's live slots the first `count` of its part.
    void Build(const std::vector<double>& sx, const std::vector<double>& sy,
        const std::vector<std::size_t>& items)
    {
        double minX = std::numeric_limits<double>::infinity();
        double minY = minX;
        double maxX = -minX;
        double maxY = -minX;
        std::size_t finite = 0;
        for (const std::size_t i : items) {
            const CPoint3D p(sx[i], sy[i], 0.0);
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
        m_cell = 1.0;
        if (finite > 1 && side > 0.0) {
            const double cells = std::sqrt(double(finite));
            m_cell = side / std::max(cells, 1.0);
            m_columns = std::clamp(int((maxX - minX) / m_cell) + 1, 1, 4096);
            m_rows = std::clamp(int((maxY - minY) / m_cell) + 1, 1, 4096);
            m_cell = std::max((maxX - minX) / m_columns, (maxY - minY) / m_rows) * (1 + 1e-12);
        }
        if (!(m_cell > 0.0))
            m_cell = 1.0;
        m_minX = finite ? minX : 0.0;
        m_minY = finite ? minY : 0.0;
        const std::size_t buckets = std::size_t(m_columns) * std::size_t(m_rows);
        m.begin.assign(buckets + 1, 0);
        m.count.assign(buckets, 0);
        m.slot.resize(sx.size());
        m.bucketOf.resize(sx.size());
        m.outside.clear();
        for (const std::size_t i : items) {
            const CPoint3D p(sx[i], sy[i], 0.0);
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
                m.outside.push_back(i);
                continue;
            }
            const std::size_t b = Bucket(Column(p.x), Row(p.y));
            m.bucketOf[i] = b;
            ++m.begin[b + 1];
        }
        for (std::size_t b = 0; b < buckets; ++b)
            m.begin[b + 1] += m.begin[b];
        m.slots.resize(m.begin[buckets]);
        for (const std::size_t i : items) {
            const CPoint3D p(sx[i], sy[i], 0.0);
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                continue;
            const std::size_t b = m.bucketOf[i];
            const std::size_t at = m.begin[b] + m.count[b]++;
            m.slot[i] = at;
            m.slots[at] = { p.x, p.y, i };
        }
    }

    void Remove(std::size_t item, double x, double y)
    {
        if (!std::isfinite(x) || !std::isfinite(y)) {
            m.outside.erase(std::find(m.outside.begin(), m.outside.end(), item));
            return;
        }
        const std::size_t b = m.bucketOf[item];
        const std::size_t at = m.slot[item];
        const std::size_t last = m.begin[b] + --m.count[b];
        m.slots[at] = m.slots[last];
        m.slot[m.slots[at].item] = at;
    }

    // Visits every item that may lie nearer `from` than *best, which the
    // visits lower.
    template <typename Visit> void Search(const CPoint3D& from, Visit&& visit, double* best) const
    {
        for (const std::size_t item : m.outside)
            visit(item, std::numeric_limits<double>::quiet_NaN(), 0.0);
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
                    // An empty cell (most, once the order is under way) is
                    // passed before its distance is worked out.
                    const std::size_t b = Bucket(x, y);
                    if (x >= 0 && x < m_columns && m.count[b] != 0
                        && NearEnough(x, y, from, *best)) {
                        const GridSlot* at = m.slots.data() + m.begin[b];
                        for (const GridSlot* end = at + m.count[b]; at != end; ++at)
                            visit(at->item, at->x, at->y);
                    }
                    if (ring == 0)
                        break;
                }
            }
        }
    }

private:
    // Whether the cell may hold a point no farther than `best`.
    bool NearEnough(int x, int y, const CPoint3D& from, double best) const
    {
        const double left = m_minX + x * m_cell;
        const double bottom = m_minY + y * m_cell;
        const double dx = std::max({ 0.0, left - from.x, from.x - (left + m_cell) });
        const double dy = std::max({ 0.0, bottom - from.y, from.y - (bottom + m_cell) });
        return !(dx * dx + dy * dy > best * best * (1.0 + 1e-9));
    }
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

    OrderScratch& m;
    double m_minX = 0.0;
    double m_minY = 0.0;
    double m_cell = 1.0;
    int m_columns = 1;
    int m_rows = 1;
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
    static thread_local OrderScratch scratch;
    StartGrid grid(scratch);
    // The entries are numbered afresh in the order of the grid's cells, so
    // that what one search reads lies together; they stay where they are
    // until the order is known.
    std::vector<double>& sx = scratch.sx;
    std::vector<double>& sy = scratch.sy;
    std::vector<double>& ex = scratch.ex;
    std::vector<double>& ey = scratch.ey;
    std::vector<std::size_t>& originalOf = scratch.originalOf;
    sx.resize(n);
    sy.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        sx[i] = entries[i].start.x;
        sy[i] = entries[i].start.y;
    }
    scratch.remaining.resize(n - 1);
    for (std::size_t i = 1; i < n; ++i)
        scratch.remaining[i - 1] = i;
    grid.Build(sx, sy, scratch.remaining);
    originalOf.clear();
    originalOf.push_back(0);
    for (const GridSlot& slot : scratch.slots)
        originalOf.push_back(slot.item);
    for (const std::size_t item : scratch.outside)
        originalOf.push_back(item);
    // Items keep their new number; positions change as entries are pulled
    // forward, and a tie goes to the lower position.
    std::vector<std::size_t>& itemAt = scratch.itemAt;
    std::vector<std::size_t>& positionOf = scratch.positionOf;
    itemAt.resize(n);
    positionOf.resize(n);
    ex.resize(n);
    ey.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        const CuttingEntry& entry = entries[originalOf[k]];
        sx[k] = entry.start.x;
        sy[k] = entry.start.y;
        ex[k] = entry.end.x;
        ey[k] = entry.end.y;
        // Positions are the list's: the entry first in the list is first.
        positionOf[k] = originalOf[k];
        itemAt[originalOf[k]] = k;
    }
    // As the entries are taken the grid thins out, and a search would cross
    // ever more empty cells: it is built again for what is left whenever
    // half of it has gone.
    const auto build = [&](std::size_t position) {
        scratch.remaining.assign(itemAt.begin() + std::ptrdiff_t(position), itemAt.end());
        grid.Build(sx, sy, scratch.remaining);
    };
    build(1);
    std::size_t gridSize = n - 1;
    std::vector<double>& distances = scratch.distances;
    distances.assign(n, 1e20);
    const auto distance = [&](std::size_t from, std::size_t to) {
        double dx = 0.0;
        double dy = 0.0;
        double d = 0.0;
        Delta2D(ex[from], ey[from], sx[to], sy[to], &dx, &dy, &d);
        return d;
    };
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const std::size_t remaining = n - 1 - i;
        if (remaining >= 64 && remaining * 2 < gridSize) {
            build(i + 1);
            gridSize = remaining;
        }
        const std::size_t current = itemAt[i];
        const CPoint3D from(ex[current], ey[current], 0.0);
        std::size_t bestItem = itemAt[i + 1];
        std::size_t bestPosition = i + 1;
        double best = distance(current, bestItem);
        if (std::isnan(best))
            best = std::numeric_limits<double>::infinity();
        double bestSquare = best * best;
        grid.Search(
            from,
            [&](std::size_t item, double x, double y) {
                double d = 0.0;
                if (std::isnan(x)) {
                    d = distance(current, item);
                } else {
                    // As Delta2D measures, so that equal distances tie; the
                    // square is only a quick way past the far ones.
                    const double dx = x - from.x;
                    const double dy = y - from.y;
                    const double square = dx * dx + dy * dy;
                    if (square > bestSquare * (1.0 + 1e-9))
                        return;
                    d = square > 0.0 ? std::sqrt(square) : 0.0;
                }
                if (d < best) {
                    best = d;
                    bestSquare = d * d;
                    bestItem = item;
                    bestPosition = positionOf[item];
                } else if (d == best && positionOf[item] < bestPosition) {
                    bestItem = item;
                    bestPosition = positionOf[item];
                }
            },
            &best);
        distances[i] = distance(current, bestItem);
        // The chosen entry and the one after the current change places.
        const std::size_t displaced = itemAt[i + 1];
        std::swap(itemAt[i + 1], itemAt[bestPosition]);
        positionOf[displaced] = bestPosition;
        positionOf[bestItem] = i + 1;
        grid.Remove(bestItem, sx[bestItem], sy[bestItem]);
    }
    std::vector<CuttingEntry>& ordered = scratch.ordered;
    ordered.resize(n);
    for (std::size_t p = 0; p < n; ++p) {
        ordered[p] = entries[originalOf[itemAt[p]]];
        if (p + 1 < n)
            ordered[p].distance = distances[p];
        ordered[p].order = int(p + 1);
    }
    std::copy(ordered.begin(), ordered.end(), entries.begin());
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
    // Fewer than two entities leave the order as it was; the walk stops at
    // the second.
    int entities = 0;
    BeginEntityWalk(GetRootGroup(), FALSE, 0, nullptr, FALSE);
    while (entities < 2 && NextWalkEntity())
        ++entities;
    EndEntityWalk(nullptr);
    if (entities < 2)
        return 0;
    const bool selectedOnly = filter && (*filter & kSelectedOnly);
    m_cuttingOrder.clear();
    try {
        std::vector<CPoint3D> points;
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
            EntryAndExit(*this, *entity, points, &start, &end);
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
