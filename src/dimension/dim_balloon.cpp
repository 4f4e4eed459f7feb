// Balloons: a leader from the first clicked point to a circle about the
// last one, with a short text centred in the circle. The result is plain
// entities: an Arrow, a Circle and a Text.
#include "dimension/kd_dim.h"
#include "dimension/dim_shared.h"

#include "geometry/vector_math.h"
#include "render/polyline.h"

#include <cmath>
#include <utility>
#include <vector>

using dim_shared::DistinctPoints;
using dim_shared::SamePlace;

void CKdDim::FitBalloonText(const CPoint3D& centre, CPoint3D* box)
{
    const auto measure = [&](double h) {
        box[0] = CPoint3D(centre.x, centre.y - h / 2, 0);
        box[1] = CPoint3D(centre.x, centre.y + h / 2, 0);
        MeasureText(box, 2, m_szText, 9);
        return box[1].x - box[0].x;
    };
    const double h = m_dTextHeight;
    const double width = measure(h);
    // The text keeps at most (size - 0.5) heights of width; an empty text
    // (no width) or a balloon too small for any (size 0.5 or less) keeps
    // the text height as it is.
    const double limit = (m_dBalloonSize - 0.5) * h;
    if (width > 0.0 && limit > 0.0 && limit < width) {
        m_dTextHeight = limit * h / width;
        measure(m_dTextHeight);
    }
}

BOOL CKdDim::PreviewBalloon(CDC* dc, CPoint3D* points, int count, BOOL preview)
{
    if (!preview && m_szText[0] == '\0')
        return FALSE;
    if (count < 1)
        return FALSE;
    std::vector<CPoint3D> kept { points[0] };
    for (int i = 1; i < count; ++i)
        if (!SamePlace(points[i], points[i - 1]))
            kept.push_back(points[i]);
    const int n = int(kept.size());
    if (n < 2)
        return FALSE;
    const CPoint3D centre = kept[std::size_t(n - 1)];
    const CPoint3D& before = kept[std::size_t(n - 2)];
    double a = 0.0;
    VectorAngle(centre.x - before.x, centre.y - before.y, &a);
    const double r = m_dBalloonSize * m_dTextHeight / 2;
    const CPoint3D edge(centre.x - r * std::cos(a), centre.y - r * std::sin(a), 0);
    kept[std::size_t(n - 1)] = edge;
    const double head = m_dArrowSize * m_dTextHeight;
    CPoint3D box[5];

    if (preview) {
        DrawPolyline(dc, m_pView, kept.data(), n);
        OutputCircleArc(dc, centre, edge, edge);
        FitBalloonText(centre, box);
        DrawPolyline(dc, m_pView, box, 5);
        return TRUE;
    }
    std::vector<CPoint3D> arrow(kept.rbegin(), kept.rend());
    arrow.emplace_back(0, 0, 0);
    arrow.emplace_back(0, head, 0);
    if (!OutputArrowPolyline(dc, arrow))
        return FALSE;
    if (!OutputCircleArc(dc, centre, edge, edge))
        return FALSE;
    m_nTextAlign = 1;
    FitBalloonText(centre, box);
    const double h = m_dTextHeight;
    return OutputText(dc, CPoint3D(centre.x, centre.y - h / 2, 0),
               CPoint3D(centre.x, centre.y + h / 2, 0), m_szText)
        ? TRUE
        : FALSE;
}

int CKdDim::CreateBalloon(CDC* dc, CPoint3D* points, int* count)
{
    // Too few points or no text make nothing; a refused entity fails.
    if (DistinctPoints(points, *count) < 2 || m_szText[0] == '\0')
        return 1;
    m_bEmit = 1;
    m_attr.SetLineThickness(0.0f);
    m_attr.SetLineType(0);
    return PreviewBalloon(dc, points, *count, FALSE) ? 1 : 0;
}
