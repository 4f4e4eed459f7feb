// Small helpers the dimension kinds share inside the engine: plane vectors,
// point comparisons, the drawing unit, alignment flips, and the arrowhead
// size of a stored dimension kept for one draw.
#pragma once

#include "dimension/kd_dim.h"
#include "document/krd_doc.h"
#include "geometry/point3d.h"

#include <string>

namespace dim_shared {

struct Vec {
    double x, y;
};

inline CPoint3D At(const CPoint3D& p, Vec v, double k)
{
    return CPoint3D(p.x + v.x * k, p.y + v.y * k, 0);
}

// Equal in x and y, compared exactly.
inline bool SamePlace(const CPoint3D& a, const CPoint3D& b)
{
    return a.x == b.x && a.y == b.y;
}

// Points that differ in x or y from the point before them, the first one
// counted.
inline int DistinctPoints(const CPoint3D* points, int count)
{
    int distinct = count > 0 ? 1 : 0;
    for (int i = 1; i < count; ++i)
        distinct += SamePlace(points[i], points[i - 1]) ? 0 : 1;
    return distinct;
}

inline double UnitOf(const CKrdDoc* doc)
{
    const double unit = doc ? doc->GetDrawingUnit() : 1.0;
    return unit != 0.0 ? unit : 1.0;
}

// Left and right alignment exchanged (centred stays).
inline int Flip(int align)
{
    return align == 0 ? 2 : align == 2 ? 0 : align;
}

// The style with the letter after its section 5 mark set for `align`
// ('L', 'C' or 'R'; put in when the mark has none).
inline CString WithAlignmentLetter(const CString& style, int align)
{
    std::string text = style.GetString();
    const std::size_t five = text.find('\x05');
    if (five != std::string::npos) {
        const char letter = align == 0 ? 'L' : align == 1 ? 'C' : 'R';
        const bool hasLetter = five + 1 < text.size() && text[five + 1] != '\x06'
            && text[five + 1] != '\x07' && text[five + 1] != kDimFontMark;
        if (hasLetter)
            text[five + 1] = letter;
        else
            text.insert(five + 1, 1, letter);
    }
    return CString(text.c_str());
}

// The widths of a stored dimension's text at height `h`: the main text, and
// the longer deviation (the lower one on a tie) times the tolerance size
// when the style has an upper deviation, else 0.
inline void StoredTextWidths(CKdDim& dim, const std::string& text, const DimStyleRead& read,
    double h, double* mainWidth, double* tolerWidth)
{
    const CString& wider
        = read.upper.GetLength() > read.tolerance.GetLength() ? read.upper : read.tolerance;
    *mainWidth = dim.TextWidth(text.c_str(), h);
    *tolerWidth = read.upper.IsEmpty() ? 0.0 : dim.TextWidth(wider, h) * read.tolerSize;
}

// While a stored dimension draws, the arrowhead size: the stored ratio
// times the stored text height `height` when drawing, the current ratio
// times the current text height when emitting. The engine's ratio comes
// back when the draw ends.
class StoredHeadSize {
public:
    StoredHeadSize(CKdDim& dim, double height)
        : m_dim(dim)
        , m_kept(dim.m_dArrowSize)
    {
        dim.m_dArrowSize = dim.m_bEmit ? dim.m_dArrowSize * dim.m_dTextHeight
                                       : double(dim.m_attr.GetLineScale()) * height;
    }
    ~StoredHeadSize() { m_dim.m_dArrowSize = m_kept; }
    StoredHeadSize(const StoredHeadSize&) = delete;
    StoredHeadSize& operator=(const StoredHeadSize&) = delete;
    double Size() const { return m_dim.m_dArrowSize; }

private:
    CKdDim& m_dim;
    double m_kept;
};

} // namespace dim_shared
