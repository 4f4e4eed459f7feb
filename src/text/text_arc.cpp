// Text on an arc (text arc entities): the characters share the arc by their
// advances, each glyph turned to the tangent at its middle by the outline
// service, then filled, outlined or saved as polylines.
#include "text/kd_text.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/arc_definitions.h"
#include "geometry/arc_points.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"
#include "platform/dc.h"
#include "platform/glyph_outline.h"
#include "render/polyline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The line-type byte of a mirrored text arc.
constexpr int kMirroredArc = 100;
// The fineness of the Text Arc command's arcs.
constexpr int kBandSteps = 18;

// Angle in radians, counter-clockwise from the x axis; z is forced to 0, so the layout stays flat.
CPoint3D On(const CPoint3D& centre, double radius, double angle)
{
    return CPoint3D(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), 0);
}

} // namespace

// DefineArcBand fills this, and its values count only when that returned true; a refusal can leave
// it half filled. Start and end keep the counter-clockwise order even when the text runs the other
// way: only `reversed` tells the direction.
struct CKdText::ArcBand {
    // The arc, counter-clockwise from start to end.
    CPoint3D centre;
    CPoint3D start;
    CPoint3D end;
    double radius = 0.0;
    double sweep = 0.0;
    // The radius of the band's other arc.
    double second = 0.0;
    // The user began at the arc's end: the text runs clockwise, its top
    // outwards.
    bool reversed = false;
};

namespace {

// The arc of the band at `radius`, from its start to its end.
std::vector<CPoint3D> BandArc(const CPoint3D& centre, const CPoint3D& start, const CPoint3D& end,
    double radius, double fullRadius)
{
    // Both ends move along their own radii, so the two arcs of a band span the same angle. With a
    // full radius of 100 and a radius of 75, k is 0.75 and a start 100 to the right of the centre
    // comes to lie 75 to the right. Equal radii leave the ends where they are.
    const double k = radius / fullRadius;
    std::vector<CPoint3D> points { centre,
        CPoint3D(centre.x + (start.x - centre.x) * k, centre.y + (start.y - centre.y) * k, 0),
        CPoint3D(centre.x + (end.x - centre.x) * k, centre.y + (end.y - centre.y) * k, 0) };
    // The generator gets centre, start and end in the first three places and works in this same
    // vector, so the room must be there before the call; afterwards the vector is cut to the count
    // it reports, a negative one giving an empty vector.
    points.resize(kBandSteps + 4);
    int count = 3;
    GenerateCircleArcPoints(points, &count, kBandSteps);
    points.resize(std::size_t(std::max(count, 0)));
    return points;
}

} // namespace

// A character whose metrics can't be had adds nothing. OutlineTextArc skips the same characters
// without moving along the arc, so the shares of the rest still add up to the whole sweep. That
// holds only while both measure with the same font.
double CKdText::SumOfAdvances(const LOGFONT& font) const
{
    const MAT2 identity = IdentityMat2();
    const char* const textEnd = m_szText + std::strlen(m_szText);
    double advances = 0;
    for (const char* p = m_szText; p < textEnd;) {
        const UINT code = NextTextCharacter(&p, textEnd);
        GLYPHMETRICS m {};
        if (GetGlyphOutline(font, code, GGO_METRICS, &m, 0, nullptr, &identity) != GDI_ERROR)
            advances += m.gmCellIncX;
    }
    return advances;
}

// Three points are picks on the arc and go through the arc definition; four or more are taken as
// centre, start, end and a direction mark. The work is done on a copy, so the caller's points stay
// as they were. False means there is no text, no arc or no room for the band.
bool CKdText::DefineArcBand(const CPoint3D* points, int count, ArcBand& band)
{
    if (!m_szText[0] || !points || count < 3)
        return false;
    std::vector<CPoint3D> arc(points, points + std::min(count, 4));
    if (count == 3) {
        int n = 3;
        if (!DefineArcByThreePoints(kArc3Command, arc, &n))
            return false;
        // The definition turns the arc counter-clockwise; the user's
        // beginning may have become its end.
        band.reversed = std::hypot(arc[2].x - points[0].x, arc[2].y - points[0].y)
            < std::hypot(arc[1].x - points[0].x, arc[1].y - points[0].y);
    } else {
        // A fourth point that repeats the end, to within 0.001, means the text begins there.
        // OutlineTextArc reads the same mark.
        band.reversed
            = std::fabs(arc[3].x - arc[2].x) < 0.001 && std::fabs(arc[3].y - arc[2].y) < 0.001;
    }
    band.centre = arc[0];
    band.start = arc[1];
    band.end = arc[2];
    band.radius = std::hypot(band.start.x - band.centre.x, band.start.y - band.centre.y);
    double startAngle = 0, endAngle = 0;
    VectorAngle(band.start.x - band.centre.x, band.start.y - band.centre.y, &startAngle);
    VectorAngle(band.end.x - band.centre.x, band.end.y - band.centre.y, &endAngle);
    AngleDifference(startAngle, endAngle, &band.sweep);
    // Written as a negated comparison so that a radius that is not a number is refused as well.
    if (!(band.radius > 0) || band.sweep == 0)
        return false;
    LOGFONT font = m_logFont;
    // A negative height asks for the em height rather than the cell height, and width 0 keeps the
    // font's own proportions. Only TrueType is asked for, since the outline service needs scalable
    // outlines. Advances measured this way are in units of kEmHeight to the em.
    font.lfHeight = -kEmHeight;
    font.lfWidth = 0;
    font.lfEscapement = 0;
    font.lfOrientation = 0;
    font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    const double advances = SumOfAdvances(font);
    if (!(advances > 0))
        return false;
    double scale = GetAppContext().GetTextScale();
    if (!(scale > 0))
        scale = 1.0;
    // As high as an em is where the advances fill the arc, times the
    // width scale.
    const double height = scale * band.sweep * band.radius * kEmHeight / advances;
    // For radius 150 and sweep 2 the arc is 300 long; if the advances make three ems, an em is 100
    // high at scale 1. The other arc then lies at 250 for reversed text, or at 50 for text with
    // its top towards the centre. Inward, a height that reaches the centre leaves no second arc,
    // so the band is refused.
    if (band.reversed)
        band.second = band.radius + height;
    else if (band.radius <= height)
        return false;
    else
        band.second = band.radius - height;
    return true;
}

void CKdText::DrawTextArcBand(CDC* dc, CPoint3D* points, int* count)
{
    ArcBand band;
    if (!dc || !count || !DefineArcBand(points, *count, band))
        return;
    std::vector<CPoint3D> arc
        = BandArc(band.centre, band.start, band.end, band.radius, band.radius);
    std::vector<CPoint3D> other
        = BandArc(band.centre, band.start, band.end, band.second, band.radius);
    // The sides below take the first and last point of each arc, which an empty vector doesn't
    // have.
    if (arc.size() < 2 || other.size() < 2)
        return;
    DrawPolyline(dc, m_pView, arc.data(), int(arc.size()));
    DrawPolyline(dc, m_pView, other.data(), int(other.size()));
    // Both arcs run from start to end, so their first points belong together, as do their last;
    // joining them closes the band.
    CPoint3D side[2] = { arc.front(), other.front() };
    DrawPolyline(dc, m_pView, side, 2);
    side[0] = arc.back();
    side[1] = other.back();
    DrawPolyline(dc, m_pView, side, 2);
}

void DrawTextArcCommandBand(
    CDC* dc, CViewPort* view, CKrdDoc& document, CPoint3D* points, int count)
{
    std::string text;
    if (count < 3 || !document.GetCommandFilePath(text) || text.empty())
        return;
    // Exactly three points are passed on even if more came in, because a fourth would switch
    // DefineArcBand to reading them as centre, start, end and mark.
    int three = 3;
    CKdText(&document, view, text.c_str(), 0, nullptr, 0, 0).DrawTextArcBand(dc, points, &three);
}

int CKdText::SaveTextOnArc(CPoint3D* points, int count)
{
    ArcBand band;
    if (!m_pDoc || !DefineArcBand(points, count, band))
        return 0;
    // The arc is stored as a control line of points, which DrawNewText later follows from its
    // first point: the code below carries no picked end, so the order of the points alone decides
    // where the text begins.
    ControlLine arc { kCurveType,
        BandArc(band.centre, band.start, band.end, band.radius, band.radius) };
    if (arc.points.size() < 3)
        return 0;
    // From where the user began.
    if (band.reversed)
        std::reverse(arc.points.begin(), arc.points.end());
    const int code = m_bVertical ? kVerticalTextCode : 0;
    // DrawNewText reads the whole part of the thickness as the number of control lines and a
    // fraction as the other side, so 1.0 means one line with the text on its usual side.
    // CreateTextArt returns an entity id, reduced here to success or failure.
    return CreateTextArt(code, 1.0f, int(std::strlen(m_szText)), { arc }) ? 1 : 0;
}

int CKdText::DrawTextArc(CDC* dc, const CPoint3D* points, int count, int save)
{
    if (!m_szText[0] || count <= 2)
        return 0;
    // The mode flag stays set after the call, and the other one is left as it was; OutlineTextArc
    // reads both.
    if (save)
        m_bSaveMode = TRUE;
    else
        m_bDrawMode = TRUE;
    return OutlineTextArc(dc, points, count, 0);
}

// Expects centre, start and end, plus an optional fourth point that repeats the end for text
// running backwards. Missing points give 0; an arc without sweep or text without width gives 1, as
// there is simply nothing to draw.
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
    const double advances = SumOfAdvances(font);
    // Nothing has width: nothing to share the arc among.
    if (!(advances > 0))
        return 1;

    // World units per font unit along the arc. Radius 100 and sweep 1.5 give a length of 150; with
    // advances of 3000 in all, sx is 0.05 and a character of advance 600 takes up 30.
    const double sx = std::fabs(radius * sweep) / advances;
    // The entity's own line scale holds the width scale, except when saving as polylines from an
    // entity that is not a text arc: then the application's text scale is used.
    double widthScale = m_textEntity.GetLineScale();
    if (m_bSaveMode && m_bSaveAsVector && m_textEntity.GetTypeCode() != kTextArcType)
        widthScale = GetAppContext().GetTextScale();
    if (!(widthScale > 0))
        widthScale = 1.0;
    // The advances must fill the arc, so sx is fixed and the width scale acts on the height.
    // Taking the smaller of the two as s keeps sx / s and sy / s at 1 or more, so the glyph isn't
    // shrunk in the fixed-point matrix and loses no detail there: a width scale of 0.5 gives sy
    // 0.025, s 0.025 and ratios of 2 and 1.
    const double sy = sx * widthScale;
    const double s = std::min(sx, sy);
    const bool vector = m_bSaveMode && m_bSaveAsVector;
    // Straight pieces for each quadratic curve. Saving is tested first, so saved polylines stay
    // coarse even when the dc is a printer.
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
        // Half the character's share of the sweep, added once to reach its middle and once more to
        // reach its end. Advance 600 of 3000 on a sweep of 1.5 gets 0.3, so half is 0.15, negative
        // when running backwards from the end.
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
        // The tangent must point back to where the character starts; a negative product with the
        // way from middle to start shows that it points forward. This one test serves both
        // directions of travel.
        if (tx * (pa.x - pm.x) + ty * (pa.y - pm.y) < 0) {
            tx = -tx;
            ty = -ty;
        }
        CPoint3D origin(pm.x + tx * advance * sx / 2, pm.y + ty * advance * sx / 2, 0);
        const double phi = std::atan2(pm.y - origin.y, pm.x - origin.x);
        // The outline service turns the glyph to the tangent and gives it
        // its width and height over the common scale s, mirrored across
        // its own upright on request; only s and the origin are left.
        const double cx = std::cos(phi), cy = std::sin(phi);
        const double flip = mirrored ? -1.0 : 1.0;
        // Mirroring makes the glyph run back from its origin, so the origin moves on by the full
        // advance to keep the glyph in its own place: with an advance of 30, what stood at 0 lands
        // at 30 and the reverse.
        if (mirrored) {
            origin.x += std::fabs(advance * sx) * cx;
            origin.y += std::fabs(advance * sx) * cy;
        }
        // The first row is where the glyph's x axis goes, the second where its upright goes. At
        // phi 90 degrees with equal scales, the rows are (0, 1) and (-1, 0): the baseline points
        // up and the top to the left.
        MAT2 turn {};
        turn.eM11 = DoubleToFixed(flip * sx * cx / s);
        turn.eM12 = DoubleToFixed(flip * sx * cy / s);
        turn.eM21 = DoubleToFixed(-sy * cy / s);
        turn.eM22 = DoubleToFixed(sy * cx / s);
        GLYPHMETRICS turned {};
        const DWORD size = GetGlyphOutline(font, code, GGO_NATIVE, &turned, 0, nullptr, &turn);
        // A blank such as a space has no outline and size 0. The angle has already moved past it,
        // so its gap remains.
        if (size == GDI_ERROR || size == 0)
            continue;
        glyph.assign(size, 0);
        if (GetGlyphOutline(font, code, GGO_NATIVE, &turned, size, glyph.data(), &turn) != size)
            continue;
        auto place = [&](const POINTFX& point) {
            return CPoint3D(
                origin.x + s * FixedToDouble(point.x), origin.y + s * FixedToDouble(point.y), 0);
        };
        contours.clear();
        std::size_t at = 0;
        while (at + sizeof(TTPOLYGONHEADER) <= glyph.size()) {
            TTPOLYGONHEADER header;
            std::memcpy(&header, glyph.data() + at, sizeof header);
            // A length shorter than the header would keep `at` from moving on properly, and one
            // past the buffer would read beyond it; either ends the glyph with the contours found
            // so far.
            if (header.dwType != TT_POLYGON_TYPE || header.cb < sizeof header
                || at + header.cb > glyph.size())
                break;
            std::vector<CPoint3D> contour { place(header.pfxStart) };
            std::size_t r = at + sizeof header;
            const std::size_t end = at + header.cb;
            while (r + 4 <= end) {
                WORD head[2];
                std::memcpy(head, glyph.data() + r, sizeof head);
                // A curve record is two words, type and point count, followed by its points of 8
                // bytes each: three points make 4 + 24 = 28 bytes.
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
                        // Copied rather than referenced, because adding points to the contour may
                        // move its storage.
                        const CPoint3D p0 = contour.back();
                        const CPoint3D& p1 = record[k];
                        // The last point of the record is a real end point. For controls A and B
                        // and end C, the first piece runs by A to the middle of AB, the second by
                        // B to C.
                        const CPoint3D p2 = k + 2 == record.size()
                            ? record[k + 1]
                            : CPoint3D((record[k].x + record[k + 1].x) / 2,
                                (record[k].y + record[k + 1].y) / 2, 0);
                        // Starts at 1 because the piece's first point is already in the contour;
                        // the last step has t = 1 and lands on p2, where the next piece begins.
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
            // The outline format leaves the closing edge unsaid, but a polyline needs its first
            // point repeated.
            contour.push_back(contour.front());
            contours.push_back(std::move(contour));
            at = end;
        }
        if (vector) {
            for (std::vector<CPoint3D>& contour : contours) {
                if (m_bDrawMode && dc)
                    DrawPolyline(dc, m_pView, contour.data(), int(contour.size()));
                if (m_pDoc) {
                    // Each contour becomes a line entity of its own with the text's other
                    // attributes. Line type and line scale are cleared because on a text arc they
                    // carry the mirroring and the width scale.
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
            // All contours of a glyph go out in one call, so that inner ones can cut holes; filled
            // one by one, the inside of an "o" would be painted over.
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
        // Runs in every mode, so a call without a dc that isn't saving polylines still reports the
        // glyphs' reach through Extend and draws nothing.
        for (const std::vector<CPoint3D>& contour : contours)
            for (const CPoint3D& point : contour)
                Extend(point);
    }
    return 1;
}
