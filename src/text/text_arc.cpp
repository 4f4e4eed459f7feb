// Text on an arc (text arc entities): the characters share the arc by their
// advances, each glyph turned to the tangent at its middle by the outline
// service, then filled, outlined or saved as polylines.
#include "text/kd_text.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"
#include "platform/dc.h"
#include "platform/glyph_outline.h"
#include "render/polyline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The line-type byte of a mirrored text arc.
constexpr int kMirroredArc = 100;

CPoint3D On(const CPoint3D& centre, double radius, double angle)
{
    return CPoint3D(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), 0);
}

} // namespace

int CKdText::DrawTextArc(CDC* dc, const CPoint3D* points, int count, int save)
{
    if (!m_szText[0] || count <= 2)
        return 0;
    if (save)
        m_bSaveMode = TRUE;
    else
        m_bDrawMode = TRUE;
    return OutlineTextArc(dc, points, count, 0);
}

int CKdText::OutlineTextArc(CDC* dc, const CPoint3D* points, int count, int outline)
{
    if (count < 3 || !points)
        return 0;
    const CPoint3D& centre = points[0];
    const double radius = std::hypot(points[1].x - centre.x, points[1].y - centre.y);
    double startAngle = 0, endAngle = 0, sweep = 0;
    VectorAngle(points[1].x - centre.x, points[1].y - centre.y, &startAngle);
    VectorAngle(points[2].x - centre.x, points[2].y - centre.y, &endAngle);
    AngleDifference(startAngle, endAngle, &sweep);
    if (sweep == 0)
        return 1;
    const bool backwards = count > 3 && std::fabs(points[3].x - points[2].x) < 0.001
        && std::fabs(points[3].y - points[2].y) < 0.001;

    LOGFONT font = m_logFont;
    font.lfHeight = -kEmHeight;
    font.lfWidth = 0;
    font.lfEscapement = 0;
    font.lfOrientation = 0;
    font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    font.lfClipPrecision = 0x20;
    const MAT2 identity = IdentityMat2();
    const char* const textEnd = m_szText + std::strlen(m_szText);
    double advances = 0;
    for (const char* p = m_szText; p < textEnd;) {
        const UINT code = NextTextCharacter(&p, textEnd);
        GLYPHMETRICS m {};
        if (GetGlyphOutline(font, code, GGO_METRICS, &m, 0, nullptr, &identity) != GDI_ERROR)
            advances += m.gmCellIncX;
    }
    // Nothing has width: nothing to share the arc among.
    if (!(advances > 0))
        return 1;

    const double sx = std::fabs(radius * sweep) / advances;
    double widthScale = m_textEntity.GetLineScale();
    if (m_bSaveMode && m_bSaveAsVector && m_textEntity.GetTypeCode() != kTextArcType)
        widthScale = GetAppContext().GetTextScale();
    if (!(widthScale > 0))
        widthScale = 1.0;
    const double sy = sx * widthScale;
    const bool vector = m_bSaveMode && m_bSaveAsVector;
    const int steps = vector ? 3 : (dc && dc->IsPrinting()) ? 12 : 6;
    const bool mirrored = m_textEntity.GetLineType() == kMirroredArc;

    double theta = backwards ? endAngle : startAngle;
    std::vector<unsigned char> glyph;
    std::vector<std::vector<CPoint3D>> contours;
    for (const char* p = m_szText; p < textEnd;) {
        const UINT code = NextTextCharacter(&p, textEnd);
        GLYPHMETRICS m {};
        if (GetGlyphOutline(font, code, GGO_METRICS, &m, 0, nullptr, &identity) == GDI_ERROR)
            continue;
        const double advance = m.gmCellIncX;
        const double half = (advance * sweep / advances) / 2 * (backwards ? -1 : 1);
        const CPoint3D pa = On(centre, radius, theta);
        theta += half;
        const CPoint3D pm = On(centre, radius, theta);
        theta += half;
        // The glyph's origin lies back along the tangent at the middle, on
        // the side the character starts from.
        double tx = -(pm.y - centre.y), ty = pm.x - centre.x;
        const double length = std::hypot(tx, ty);
        if (length > 0) {
            tx /= length;
            ty /= length;
        }
        if (tx * (pa.x - pm.x) + ty * (pa.y - pm.y) < 0) {
            tx = -tx;
            ty = -ty;
        }
        CPoint3D origin(pm.x + tx * advance * sx / 2, pm.y + ty * advance * sx / 2, 0);
        const double phi = std::atan2(pm.y - origin.y, pm.x - origin.x);
        // The glyph turned to the tangent and scaled: (sx x, sy y) turned
        // by phi, mirrored across the glyph's own upright.
        const double cx = std::cos(phi), cy = std::sin(phi);
        const double flip = mirrored ? -1.0 : 1.0;
        if (mirrored) {
            origin.x += std::fabs(advance * sx) * cx;
            origin.y += std::fabs(advance * sx) * cy;
        }
        const DWORD size = GetGlyphOutline(font, code, GGO_NATIVE, &m, 0, nullptr, &identity);
        if (size == GDI_ERROR || size == 0)
            continue;
        glyph.assign(size, 0);
        if (GetGlyphOutline(font, code, GGO_NATIVE, &m, size, glyph.data(), &identity) != size)
            continue;
        auto place = [&](const POINTFX& point) {
            const double x = flip * sx * FixedToDouble(point.x);
            const double y = sy * FixedToDouble(point.y);
            return CPoint3D(origin.x + x * cx - y * cy, origin.y + x * cy + y * cx, 0);
        };
        contours.clear();
        std::size_t at = 0;
        while (at + sizeof(TTPOLYGONHEADER) <= glyph.size()) {
            TTPOLYGONHEADER header;
            std::memcpy(&header, glyph.data() + at, sizeof header);
            if (header.dwType != TT_POLYGON_TYPE || header.cb < sizeof header
                || at + header.cb > glyph.size())
                break;
            std::vector<CPoint3D> contour { place(header.pfxStart) };
            std::size_t r = at + sizeof header;
            const std::size_t end = at + header.cb;
            while (r + 4 <= end) {
                WORD head[2];
                std::memcpy(head, glyph.data() + r, sizeof head);
                const std::size_t bytes = 4 + sizeof(POINTFX) * head[1];
                if (head[1] == 0 || r + bytes > end)
                    break;
                std::vector<CPoint3D> record(head[1]);
                for (WORD k = 0; k < head[1]; ++k) {
                    POINTFX point;
                    std::memcpy(&point, glyph.data() + r + 4 + k * sizeof(POINTFX), sizeof point);
                    record[k] = place(point);
                }
                if (head[0] == TT_PRIM_QSPLINE) {
                    // Between two control points lies an implied point on
                    // the curve, midway.
                    for (std::size_t k = 0; k + 1 < record.size(); ++k) {
                        const CPoint3D p0 = contour.back();
                        const CPoint3D& p1 = record[k];
                        const CPoint3D p2 = k + 2 == record.size()
                            ? record[k + 1]
                            : CPoint3D((record[k].x + record[k + 1].x) / 2,
                                (record[k].y + record[k + 1].y) / 2, 0);
                        for (int step = 1; step <= steps; ++step) {
                            const double t = double(step) / steps;
                            contour.emplace_back(
                                (p0.x - 2 * p1.x + p2.x) * t * t + 2 * (p1.x - p0.x) * t + p0.x,
                                (p0.y - 2 * p1.y + p2.y) * t * t + 2 * (p1.y - p0.y) * t + p0.y, 0);
                        }
                    }
                } else {
                    contour.insert(contour.end(), record.begin(), record.end());
                }
                r += bytes;
            }
            contour.push_back(contour.front());
            contours.push_back(std::move(contour));
            at = end;
        }
        if (vector) {
            for (std::vector<CPoint3D>& contour : contours) {
                if (m_bDrawMode && dc)
                    DrawPolyline(dc, m_pView, contour.data(), int(contour.size()));
                if (m_pDoc) {
                    CDrawEntity params;
                    m_textEntity.CopyTo(&params, 0);
                    params.SetDocument(nullptr);
                    params.SetTypeCode(BYTE(kLineType));
                    params.SetLineType(0);
                    params.SetLineThickness(0.0f);
                    params.SetLineScale(0.0f);
                    m_pDoc->AddEntityChunked(&params, "", contour.data(), int(contour.size()));
                }
            }
        } else if (dc && outline) {
            for (std::vector<CPoint3D>& contour : contours)
                DrawPolyline(dc, m_pView, contour.data(), int(contour.size()));
        } else if (dc && m_pView && !contours.empty()) {
            std::vector<POINT> device;
            std::vector<int> sizes;
            for (const std::vector<CPoint3D>& contour : contours) {
                const std::size_t from = device.size();
                device.resize(from + contour.size());
                m_pView->WorldToDevicePoints(
                    contour.data(), device.data() + from, int(contour.size()));
                sizes.push_back(int(contour.size()));
            }
            if (sizes.size() == 1)
                dc->Polygon(device.data(), sizes[0]);
            else
                dc->PolyPolygon(device.data(), sizes.data(), int(sizes.size()));
        }
        for (const std::vector<CPoint3D>& contour : contours)
            for (const CPoint3D& point : contour)
                Extend(point);
    }
    return 1;
}
