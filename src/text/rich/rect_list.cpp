// Obstacle rectangles and the free spans of a band between them.
#include "text/rich/rect_list.h"

#include "platform/dc.h"

#include <QRegion>

#include <algorithm>

namespace {

// Turns obstacle rectangles into the free stretches of a text line. A list is filled from a region
// or by hand, converted between device and logical units or shifted in place, and then asked band
// by band. GetFreeSpans clips the obstacles to the band, joins those that overlap sideways and
// returns the gaps, while ClearanceBelow tells how far to move down past the obstacles at a given
// height.
bool Overlap(const CRect& a, const CRect& b)
{
    CRect common;
    return common.IntersectRect(a, b) != FALSE;
}

CRect Union(const CRect& a, const CRect& b)
{
    CRect both;
    both.UnionRect(a, b);
    return both;
}

} // namespace

CTRectList::CTRectList(const CRgn& region)
{
    const QRegion* pixels = region.GetRegion();
    if (!pixels)
        return;
    // QRect's right() and bottom() name the last pixel inside, while CRect's edges lie one past
    // it, hence the + 1.
    for (const QRect& r : *pixels)
        m_rects.emplace_back(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

void CTRectList::DPtoLP(const CDC& dc)
{
    for (CRect& r : m_rects)
        dc.DPtoLP(&r);
}

void CTRectList::LPtoDP(const CDC& dc)
{
    for (CRect& r : m_rects)
        dc.LPtoDP(&r);
}

void CTRectList::Offset(int dx, int dy)
{
    for (CRect& r : m_rects)
        r.OffsetRect(dx, dy);
}

void CTRectList::Sort()
{
    std::stable_sort(m_rects.begin(), m_rects.end(),
        [](const CRect& a, const CRect& b) { return a.left < b.left; });
}

// The bottom edge counts as covered: with y = 10 and a bottom of 14 the answer is 5, which puts
// the line at 15. Obstacles that start below y are not considered, so the new position has to be
// asked about again.
int CTRectList::ClearanceBelow(int y) const
{
    int clearance = 1;
    for (const CRect& r : m_rects)
        if (r.top <= y && y <= r.bottom)
            clearance = std::max(clearance, r.bottom - y + 1);
    return clearance;
}

void CTRectList::GetFreeSpans(int y, int h, const CRect& bounds, CTRectList& spans) const
{
    // The result is emptied before the obstacles are read, so `spans` must not be this list
    // itself.
    spans.RemoveAll();
    const CRect band(bounds.left, y, bounds.right, y + h);

    CTRectList pieces;
    for (const CRect& obstacle : m_rects) {
        CRect piece;
        if (!piece.IntersectRect(obstacle, band))
            continue;
        // Stretched to the full band height, pieces overlap exactly when their horizontal ranges
        // do, wherever the obstacles lie vertically.
        piece.top = band.top;
        piece.bottom = band.bottom;
        bool joined = false;
        for (CRect& collected : pieces.m_rects) {
            if (Overlap(collected, piece)) {
                collected = Union(collected, piece);
                joined = true;
            }
        }
        if (!joined)
            pieces.Add(piece);
    }
    pieces.Sort();

    std::vector<CRect> blocks;
    std::vector<CRect>& rest = pieces.m_rects;
    while (!rest.empty()) {
        blocks.push_back(rest.front());
        rest.erase(rest.begin());
        // Counting down keeps the indexes still to be visited valid when an element is erased.
        for (std::size_t i = rest.size(); i-- > 0;) {
            if (Overlap(blocks.back(), rest[i])) {
                blocks.back() = Union(blocks.back(), rest[i]);
                rest.erase(rest.begin() + std::ptrdiff_t(i));
            }
        }
    }

    auto addSpan
        = [&](int left, int right) { spans.Add(CRect(left, band.top, right, band.bottom)); };
    // With bounds 0..100 and blocks 20..30 and 60..70 this adds 0..20 and 30..60, and the step
    // after the loop adds 70..100. A single block starting at the left bound gets its right-hand
    // span here, so that step leaves it out.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].left > bounds.left)
            addSpan(i == 0 ? bounds.left : blocks[i - 1].right, blocks[i].left);
        else if (blocks.size() == 1)
            addSpan(blocks[i].right, bounds.right);
    }
    if (!blocks.empty() && blocks.back().right < bounds.right && blocks.back().left > bounds.left)
        addSpan(blocks.back().right, bounds.right);
    // Reached without spans when no obstacle touches the band. An obstacle over the whole width
    // has already added an empty span at the right bound, so it is not taken for a free line.
    if (spans.IsEmpty())
        spans.Add(band);
}
