// The obstacles text flows around in a text box: a list of rectangles that
// answers, band by band, which horizontal spans of a line are free.
#pragma once

#include "platform/types.h"

#include <cstddef>
#include <vector>

class CDC;
class CRgn;

class CTRectList {
public:
    CTRectList() = default;
    // The region's rectangles in the order the region keeps them (top to
    // bottom, then left to right); an empty region gives an empty list.
    explicit CTRectList(const CRgn& region);

    void Add(const CRect& rect) { m_rects.push_back(rect); }
    void RemoveAll() { m_rects.clear(); }
    std::size_t GetSize() const { return m_rects.size(); }
    bool IsEmpty() const { return m_rects.empty(); }
    const CRect& operator[](std::size_t i) const { return m_rects[i]; }
    const std::vector<CRect>& Rects() const { return m_rects; }
    friend bool operator==(const CTRectList& a, const CTRectList& b) = default;

    void DPtoLP(const CDC& dc);
    void LPtoDP(const CDC& dc);
    void Offset(int dx, int dy);
    // Orders the rectangles by their left edges.
    void Sort();

    // How far a line whose top is at `y` must move down to clear the
    // obstacles that span y; at least 1, so a line always moves.
    int ClearanceBelow(int y) const;
    // The free spans of the band from y to y + h inside `bounds`, left to
    // right. Only their left and right edges count; a span may be empty or
    // inverted where an obstacle reaches past the bounds.
    void GetFreeSpans(int y, int h, const CRect& bounds, CTRectList& spans) const;

private:
    std::vector<CRect> m_rects;
};
