// CRgn: sets of device pixels over QRegion, built with the same pixel rules
// as the figures a context fills.
#include "platform/dc.h"
#include "platform/raster.h"

#include <QRegion>

#include <algorithm>
#include <cmath>

using gdi::RegionLimit;
using gdi::RegionType;

namespace {

// Takes the edges in either order and returns a QRect whose right and bottom edges are exclusive:
// left 10 and right 4 give l = 4, r = 10, so width 6 and pixels 4..9. Equal edges give an empty
// rectangle.
QRect NormalRect(int left, int top, int right, int bottom)
{
    QRect limit = RegionLimit();
    // QRect::right() is the last pixel inside, so the furthest exclusive edge is one beyond it;
    // without the + 1 the limit's last column would be lost.
    auto clampX = [&](int v) { return std::clamp(v, limit.left(), limit.right() + 1); };
    auto clampY = [&](int v) { return std::clamp(v, limit.top(), limit.bottom() + 1); };
    int l = clampX(std::min(left, right)), r = clampX(std::max(left, right));
    int t = clampY(std::min(top, bottom)), b = clampY(std::max(top, bottom));
    return QRect(l, t, r - l, b - t);
}

// Walks the rows from top to bottom because RegionBuilder needs them in increasing order. A box
// outside the limit leaves no rows, and the result is an empty region.
QRegion RoundBoxRegion(const gdi::RoundBox& box)
{
    gdi::RegionBuilder builder;
    QRect rows = box.Bounds() & RegionLimit();
    int first, last;
    for (int y = rows.top(); y <= rows.bottom(); ++y)
        if (box.Row(y, first, last))
            builder.Add(y, first, last);
    return builder.Finish();
}

// A box with corners; the corner size may be the whole box (an ellipse).
gdi::RoundBox BoxOf(
    int left, int top, int right, int bottom, double cornerWidth, double cornerHeight)
{
    QRect r = NormalRect(left, top, right, bottom);
    double l = r.left(), t = r.top(), w = r.width(), h = r.height();
    // The sign of a corner size is dropped, and a corner never exceeds the box: a width of 30 on a
    // box 20 wide becomes 20.
    return { l, t, l + w, t + h, std::min(std::fabs(cornerWidth), w),
        std::min(std::fabs(cornerHeight), h) };
}

} // namespace

CRgn::CRgn() = default;
CRgn::~CRgn() = default;

BOOL CRgn::CreateFromRegion(const QRegion& region)
{
    // The new region is allocated before the old one is released, so `region` may be the one
    // already held here. Pointers handed out by GetRegion earlier are dead afterwards.
    m_region = std::make_unique<QRegion>(region);
    return TRUE;
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    return CreateFromRegion(QRegion(NormalRect(left, top, right, bottom)));
}

BOOL CRgn::CreateRectRgnIndirect(const RECT* rect)
{
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

BOOL CRgn::CreateEllipticRgn(int left, int top, int right, int bottom)
{
    constexpr double whole = 1e12; // clipped to the box: the corners meet
    return CreateFromRegion(RoundBoxRegion(BoxOf(left, top, right, bottom, whole, whole)));
}

BOOL CRgn::CreateEllipticRgnIndirect(const RECT* rect)
{
    return rect ? CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

BOOL CRgn::CreateRoundRectRgn(
    int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    return CreateFromRegion(
        RoundBoxRegion(BoxOf(left, top, right, bottom, ellipseWidth, ellipseHeight)));
}

BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    return CreatePolyPolygonRgn(points, &count, 1, fillMode);
}

BOOL CRgn::CreatePolyPolygonRgn(const POINT* points, const int* counts, int polyCount, int fillMode)
{
    if (!points || !counts || polyCount < 1 || (fillMode != ALTERNATE && fillMode != WINDING))
        return FALSE;
    std::vector<QPolygonF> polygons;
    for (int i = 0; i < polyCount; ++i) {
        // One short polygon rejects the whole call, and the region held so far stays as it was.
        if (counts[i] < 2)
            return FALSE;
        QPolygonF poly;
        // `points` runs on from one polygon to the next: counts of 3 and 4 read points 0..2, then
        // 3..6.
        for (int k = 0; k < counts[i]; ++k, ++points)
            poly << QPointF(points->x, points->y);
        polygons.push_back(std::move(poly));
    }
    gdi::RegionBuilder builder;
    // ScanPolygons reports rows from the top, the order the builder needs. Pixels count by their
    // centres, so a square with corners at 0 and 4 covers pixels 0..3.
    gdi::ScanPolygons(polygons, fillMode == WINDING, RegionLimit(),
        [&](int y, int first, int last) { builder.Add(y, first, last); });
    return CreateFromRegion(builder.Finish());
}

BOOL CRgn::CreateFromPath(CDC* dc)
{
    return dc ? dc->PathToRegion(this) : FALSE;
}

int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode)
{
    // On ERROR this object keeps its region. The range test also means that only RGN_COPY can
    // reach the default case below, where `b` is not read and may be null.
    if (!a || !a->m_region || mode < RGN_AND || mode > RGN_COPY)
        return ERROR;
    if (mode != RGN_COPY && (!b || !b->m_region))
        return ERROR;
    // Built apart from m_region, so this object may itself be `a` or `b`.
    QRegion result;
    switch (mode) {
    case RGN_AND:
        result = *a->m_region & *b->m_region;
        break;
    case RGN_OR:
        result = *a->m_region | *b->m_region;
        break;
    case RGN_XOR:
        result = *a->m_region ^ *b->m_region;
        break;
    case RGN_DIFF:
        result = *a->m_region - *b->m_region;
        break;
    default:
        result = *a->m_region;
        break;
    }
    CreateFromRegion(result);
    return RegionType(result);
}

int CRgn::CopyRgn(const CRgn* source)
{
    return CombineRgn(source, nullptr, RGN_COPY);
}

void CRgn::SetRectRgn(int left, int top, int right, int bottom)
{
    CreateRectRgn(left, top, right, bottom);
}

void CRgn::SetRectRgn(const RECT* rect)
{
    if (rect)
        SetRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

int CRgn::OffsetRgn(int dx, int dy)
{
    if (!m_region)
        return ERROR;
    // Moves the held region in place, so a pointer from GetRegion stays valid here, unlike after a
    // Create call.
    m_region->translate(dx, dy);
    return RegionType(*m_region);
}

int CRgn::GetRgnBox(RECT* rect) const
{
    if (!m_region || !rect)
        return ERROR;
    // A RECT's right and bottom are exclusive, hence the + 1: pixels 4..9 are reported as 4 and
    // 10. An empty region gives a zeroed RECT.
    QRect box = m_region->boundingRect();
    *rect = box.isEmpty() ? RECT {}
                          : RECT { box.left(), box.top(), box.right() + 1, box.bottom() + 1 };
    return RegionType(*m_region);
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    return m_region && m_region->contains(QPoint(x, y));
}

BOOL CRgn::RectInRegion(const RECT* rect) const
{
    if (!m_region || !rect)
        return FALSE;
    QRect r = NormalRect(rect->left, rect->top, rect->right, rect->bottom);
    // One shared pixel is enough; an empty rectangle never matches.
    return !r.isEmpty() && m_region->intersects(r);
}

BOOL CRgn::EqualRgn(const CRgn* other) const
{
    // Regions are equal when no pixel lies in just one of them. Two empty regions are equal, but
    // an object that holds no region equals nothing, not even itself.
    return m_region && other && other->m_region && (*m_region ^ *other->m_region).isEmpty();
}

const QRegion* CRgn::GetRegion() const
{
    // Null until a region is created. This object keeps ownership, and the next Create call or
    // DeleteObject ends the pointer's life.
    return m_region.get();
}

HGDIOBJ CRgn::GetSafeHandle() const
{
    return m_region.get();
}

BOOL CRgn::DeleteObject()
{
    // Read before the reset, so a second call in a row returns FALSE.
    BOOL had = m_region != nullptr;
    m_region.reset();
    return had;
}

BOOL CRgn::AdoptStock(const CGdiObject&)
{
    return FALSE;
}
