// Text Block's rubber band: the outline of the block the command will place,
// measured once and then only moved while the pointer moves.
#include "text/kd_text.h"
#include "text/text_block.h"

#include "context/app_context.h"
#include "geometry/vector_math.h"
#include "render/polyline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Turns the one or two points given so far into the five corners of a closed rectangle and draws
// it when there is a device context. DrawTextBlockCommandBand makes a temporary engine for each
// call, so the measured width and height are kept in this function-static cache, shared by all
// callers. DrawRubTextBlock measures again only when the point count or the sizing key differs;
// otherwise it just turns and shifts the stored size. The points array is input and output, and
// needs room for five points whatever the count says.
TextBlockOutlineCache& GetTextBlockCache()
{
    static TextBlockOutlineCache cache;
    return cache;
}

void SetTextBlockCacheCount(int count)
{
    GetTextBlockCache().count = count;
}

// A stored count of zero or less matches nothing, so setting the count to 0 forces the next band
// to be measured again.
bool IsTextBlockCacheValid(int count)
{
    const int stored = GetTextBlockCache().count;
    return stored > 0 && stored == count;
}

void CKdText::DrawRubTextBlock(CDC* dc, CPoint3D* points, int count)
{
    CAppContext& app = GetAppContext();
    m_bVertical = app.GetVerticalText() ? TRUE : FALSE;
    if (!points || count < 1)
        return;
    double g = m_dAngle;
    // Two points that coincide in x and y give no direction, so the engine's own angle stays in
    // use.
    if (count >= 2 && (points[1].x != points[0].x || points[1].y != points[0].y))
        VectorAngle(points[1].x - points[0].x, points[1].y - points[0].y, &g);
    const int align = m_nAlign;
    // Rows are measured unturned and unaligned, which keeps the cached size independent of both;
    // the saved g and align are applied to the corners further down.
    m_dAngle = 0.0;
    m_nAlign = 0;
    const std::string text(app.GetTextBlockText().GetString());
    if (text.empty())
        return;
    // What sizes the block: a change of any of it (the ribbon's text, the
    // text size) is measured again at once.
    const double k = app.GetTextLineSpacing() + 1.0;
    const std::string measuredFrom = text + '\x14' + std::to_string(m_dHeight) + ' '
        + std::to_string(k) + ' ' + std::to_string(int(m_bVertical)) + ' '
        + static_cast<const char*>(m_strText);
    TextBlockOutlineCache& cache = GetTextBlockCache();
    if (!IsTextBlockCacheValid(count) || cache.measuredFrom != measuredFrom) {
        const std::vector<std::string> rows = TextBlockRows(text);
        // Each row is measured as it will be placed: one point, no records.
        double widest = 0.0;
        double rowHeight = 0.0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            m_strText = rows[i].c_str();
            ParseFontSpec(-kEmHeight);
            CPoint3D corners[5];
            int one = 1;
            MeasureText(corners, &one, 0);
            const CPoint3D& up = m_bVertical ? corners[1] : corners[2];
            const CPoint3D& along = m_bVertical ? corners[2] : corners[1];
            if (i == 0)
                rowHeight = std::hypot(up.x - corners[0].x, up.y - corners[0].y);
            widest = std::max(widest, std::hypot(along.x - corners[0].x, along.y - corners[0].y));
        }
        cache.width = widest;
        // The first row's height stands for all rows: with line spacing 0.5, row height 10 and
        // three rows, this gives 1.5 * 10 * 3 = 45.
        cache.height = k * rowHeight * double(rows.size());
        if (m_bVertical)
            std::swap(cache.width, cache.height);
        cache.measuredFrom = measuredFrom;
        SetTextBlockCacheCount(count);
    }
    const double w = cache.width;
    const double h = cache.height;
    const CPoint3D given = points[0];
    const CPoint3D d(std::cos(g), std::sin(g), 0.0);
    const CPoint3D n(std::cos(g + std::numbers::pi / 2), std::sin(g + std::numbers::pi / 2), 0.0);
    // Alignment 1 centres the block on the given point and 2 ends it there: for w = 40 the first
    // corner lies 20 or 40 back along d.
    const double back = align == 1 ? w / 2 : align == 2 ? w : 0.0;
    const CPoint3D c0(given.x - back * d.x, given.y - back * d.y, given.z);
    const CPoint3D c1(c0.x + w * d.x, c0.y + w * d.y, given.z);
    points[0] = c0;
    points[1] = c1;
    points[2] = CPoint3D(c1.x - h * n.x, c1.y - h * n.y, given.z);
    points[3] = CPoint3D(c0.x - h * n.x, c0.y - h * n.y, given.z);
    points[4] = c0;
    if (dc)
        DrawPolyline(dc, m_pView, points, 5);
}

void DrawTextBlockCommandBand(
    CDC* dc, CViewPort* view, CKrdDoc& document, CPoint3D* points, int count)
{
    if (!dc || count < 1)
        return;
    CKdText(&document, view, "", 0, nullptr, 0, 0).DrawRubTextBlock(dc, points, count);
}
