// Baseline and extended dimensions: a row of points dimensioned by a chain
// of linear dimensions, stacked from the first point or following each
// other on one dimension line.
#include "dimension/kd_dim.h"

#include "context/app_context.h"

#include <algorithm>
#include <vector>

namespace {

constexpr WORD kAlongX = 10326;
constexpr WORD kAlongY = 10327;
constexpr int kChainPoints = 200;

// The chain's direction: the application's current one while previewing
// (only X and Y preview), the engine's while creating, with the remembered
// direction standing in for one that is no linear sub-mode.
WORD ChainMode(const CKdDim& dim, BOOL draw, short remembered)
{
    if (draw)
        return WORD(GetAppContext().GetDimDirectionMode());
    switch (dim.m_wDirection) {
    case 10317:
    case kAlongX:
    case kAlongY:
    case 10589:
        return dim.m_wDirection;
    default:
        return remembered == kAlongY ? kAlongY : kAlongX;
    }
}

} // namespace

int CKdDim::LayoutBaseline(CDC* dc, CPoint3D* points, int count, BOOL draw)
{
    if (count < 3)
        return 0;
    count = std::min(count, kChainPoints);
    const WORD mode = ChainMode(*this, draw, GetAppContext().GetDimBaseType());
    if (draw && mode != kAlongX && mode != kAlongY)
        return 1;
    if (!draw)
        m_wDirection = mode;
    std::vector<CPoint3D> copy(points, points + count);
    CPoint3D& text = copy[std::size_t(count - 1)];
    const bool acrossY = mode == kAlongX;
    const auto coordinate = [acrossY](CPoint3D& p) -> double& { return acrossY ? p.y : p.x; };
    double spacing = m_dLineOffset * m_dTextHeight;
    if (!(coordinate(text) >= coordinate(copy[0]) && coordinate(text) >= coordinate(copy[1])))
        spacing = -spacing;
    coordinate(text) += (count - 3) * spacing;
    bool refused = false;
    for (int r = count - 2; r >= 1; --r) {
        CPoint3D work[12] = { copy[0], copy[std::size_t(r)], text };
        // Only the outermost dimension repeats no extension line at the base.
        if (r < count - 2)
            m_wLayoutFlags = 1;
        if (draw) {
            LayoutLinear(mode, dc, work, 3, TRUE);
        } else {
            int three = 3;
            refused |= !CreateLinear(dc, work, &three);
        }
        coordinate(text) -= spacing;
    }
    m_wLayoutFlags = 0;
    return refused ? 0 : 1;
}

int CKdDim::LayoutExtended(CDC* dc, CPoint3D* points, int count, BOOL draw)
{
    if (count < 3)
        return 0;
    count = std::min(count, kChainPoints);
    const WORD mode = ChainMode(*this, draw, GetAppContext().GetDimExtendType());
    if (draw && mode != kAlongX && mode != kAlongY)
        return 1;
    if (!draw)
        m_wDirection = mode;
    std::vector<CPoint3D> copy(points, points + count);
    CPoint3D& text = copy[std::size_t(count - 1)];
    if (m_nExtType == 2 && (mode == kAlongX || mode == kAlongY)) {
        // The dimension line keeps (gap + length) clear of every point.
        const bool acrossY = mode == kAlongX;
        const auto across = [acrossY](const CPoint3D& p) { return acrossY ? p.y : p.x; };
        double lowest = across(copy[0]), highest = lowest;
        for (int i = 1; i <= count - 2; ++i) {
            lowest = std::min(lowest, across(copy[std::size_t(i)]));
            highest = std::max(highest, across(copy[std::size_t(i)]));
        }
        const double reach = (m_dExtGap + m_dExtLength) * m_dTextHeight;
        double& t = acrossY ? text.y : text.x;
        if (t >= highest && t - highest < reach)
            t = highest + reach;
        if (t < lowest && lowest - t < reach)
            t = lowest - reach;
    }
    bool refused = false;
    for (int i = 0; i <= count - 3; ++i) {
        CPoint3D work[12] = { copy[std::size_t(i)], copy[std::size_t(i + 1)], text };
        // A later dimension's first extension line is the one before's second.
        if (i > 0)
            m_wLayoutFlags = 1;
        if (draw) {
            LayoutLinear(mode, dc, work, 3, TRUE);
        } else {
            int three = 3;
            refused |= !CreateLinear(dc, work, &three);
        }
    }
    m_wLayoutFlags = 0;
    return refused ? 0 : 1;
}
