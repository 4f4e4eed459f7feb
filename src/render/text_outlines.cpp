// A text as the polylines of its TrueType glyph outlines, fitted into a text
// box or spread along an arc, drawn or added to the document.
#include "render/text_output.h"

#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"
#include "platform/glyph_outline.h"
#include "render/line_settings.h"
#include "render/polyline.h"
#include "render/render_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Turns a text into polylines by reading the native outline of each glyph, flattening its curves
// and mapping the points into the world. DecodeGlyph walks the outline and hands each piece to a
// sink, which decides what becomes of it: box text joins touching pieces into one growing line,
// while arc text emits each piece as it comes. EmitOutline then draws the line, adds it to the
// document, or both, according to the mode bits. A sink that returns false stops the glyph and
// with it the text. Both entry points measure the text first, since their scales follow from the
// summed advances.
constexpr LONG kBoxMeasureHeight = -250;
constexpr LONG kArcHeight = -200;
constexpr BYTE kTrueTypeClipping = 0x20;
// Samples of a curve segment, its ends included.
constexpr int kSegmentSamples = 11;

MAT2 Identity()
{
    MAT2 m {};
    const int one = ToFixed16(1.0);
    // A FIXED holds the fraction in its low word and the whole part in its high word, so 1.0 is
    // split into 0 and 1.
    m.eM11 = FIXED { WORD(one & 0xFFFF), short(one >> 16) };
    m.eM22 = m.eM11;
    return m;
}

// Glyph units to world: scaled, turned by the baseline angle, moved to the
// character's origin.
struct GlyphPlacement {
    // Box text fits the two scales independently; arc text derives sy from sx.
    double sx = 1.0;
    double sy = 1.0;
    double angle = 0.0;
    CPoint3D origin;

    // Scaling comes before the turn, so sx and sy follow the glyph's own axes. With sx 2 and an
    // angle of 90 degrees, the point (3, 0) lands 6 above the origin.
    CPoint3D Apply(const POINTFX& p) const
    {
        const double x = FixedToDouble(p.x) * sx;
        const double y = FixedToDouble(p.y) * sy;
        const double c = std::cos(angle), s = std::sin(angle);
        return CPoint3D(origin.x + c * x - s * y, origin.y + s * x + c * y, 0.0);
    }
};

using PieceSink = std::function<bool(std::vector<CPoint3D>&)>;

// Evaluates the curve from a to e with control point b at 11 even steps of t. For (0, 0), (5, 10)
// and (10, 0) the middle sample is (5, 5). The inputs must not refer into `out`, which is cleared
// first.
void SampleQuadratic(
    const CPoint3D& a, const CPoint3D& b, const CPoint3D& e, std::vector<CPoint3D>& out)
{
    out.clear();
    for (int i = 0; i < kSegmentSamples; ++i) {
        const double t = i / double(kSegmentSamples - 1);
        out.emplace_back(a.x + 2.0 * (b.x - a.x) * t + (a.x - 2.0 * b.x + e.x) * t * t,
            a.y + 2.0 * (b.y - a.y) * t + (a.y - 2.0 * b.y + e.y) * t * t, 0.0);
    }
    // Exact ends, so that the next segment meets this one.
    out.front() = a;
    out.back() = e;
}

// The four weights sum to 1 at each t; halfway they are 1/8, 3/8, 3/8 and 1/8. The ends are set
// exactly for the same reason as in SampleQuadratic.
void SampleCubic(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c, const CPoint3D& e,
    std::vector<CPoint3D>& out)
{
    out.clear();
    for (int i = 0; i < kSegmentSamples; ++i) {
        const double t = i / double(kSegmentSamples - 1);
        const double u = 1.0 - t;
        const double k0 = u * u * u, k1 = 3 * u * u * t, k2 = 3 * u * t * t, k3 = t * t * t;
        out.emplace_back(k0 * a.x + k1 * b.x + k2 * c.x + k3 * e.x,
            k0 * a.y + k1 * b.y + k2 * c.y + k3 * e.y, 0.0);
    }
    out.front() = a;
    out.back() = e;
}

// Copying the bytes avoids reading a structure through a possibly misaligned pointer. The caller
// has to make sure that the whole value lies inside the buffer.
template <class T> T ReadAt(const std::vector<unsigned char>& data, std::size_t at)
{
    T value {};
    std::memcpy(&value, data.data() + at, sizeof value);
    return value;
}

// Hands each line record and each curve segment of one glyph to `sink`;
// false when the text must stop (a polygon of an unknown type, or the sink
// refused a piece).
bool DecodeGlyph(const LOGFONT& font, UINT code, const GlyphPlacement& place, const PieceSink& sink)
{
    const MAT2 identity = Identity();
    GLYPHMETRICS metrics {};
    // The first call only asks for the buffer size. A glyph without an outline, such as a space,
    // counts as success, so the text goes on after it.
    const DWORD size = GetGlyphOutline(font, code, GGO_NATIVE, &metrics, 0, nullptr, &identity);
    if (size == GDI_ERROR || size == 0)
        return true;
    std::vector<unsigned char> data(size);
    if (GetGlyphOutline(font, code, GGO_NATIVE, &metrics, size, data.data(), &identity)
        == GDI_ERROR)
        return true;
    std::vector<CPoint3D> piece;
    std::size_t at = 0;
    while (at + sizeof(TTPOLYGONHEADER) <= size) {
        const auto header = ReadAt<TTPOLYGONHEADER>(data, at);
        if (header.dwType != TT_POLYGON_TYPE)
            return false;
        // The polygon's stated length is clipped to the buffer, which bounds the record reads
        // below.
        const std::size_t polygonEnd = std::min<std::size_t>(at + header.cb, size);
        // A length below the header size is refused because `at` advances by it; a zero would keep
        // the loop on the same polygon forever.
        if (header.cb < sizeof(TTPOLYGONHEADER))
            return false;
        const CPoint3D start = place.Apply(header.pfxStart);
        CPoint3D current = start;
        std::size_t record = at + sizeof(TTPOLYGONHEADER);
        // Each record opens with two 2-byte words, its type and its point count, hence the 4.
        while (record + 4 <= polygonEnd) {
            const auto type = ReadAt<WORD>(data, record);
            const auto count = ReadAt<WORD>(data, record + 2);
            const std::size_t pointsAt = record + 4;
            const std::size_t next = pointsAt + std::size_t(count) * sizeof(POINTFX);
            // A record reaching past its polygon is dropped together with the rest of that
            // polygon; the next polygon is still read.
            if (next > polygonEnd)
                break;
            std::vector<CPoint3D> points;
            for (WORD i = 0; i < count; ++i)
                points.push_back(
                    place.Apply(ReadAt<POINTFX>(data, pointsAt + i * sizeof(POINTFX))));
            // With fewer than 4 bytes left no further record can follow. The contour's closing
            // line is not stored, so a final line record gets the start point appended.
            const bool last = next + 4 > polygonEnd;
            if (type == TT_PRIM_LINE) {
                piece.assign(1, current);
                piece.insert(piece.end(), points.begin(), points.end());
                if (last)
                    piece.push_back(start);
                if (!sink(piece))
                    return false;
            } else if (type == TT_PRIM_QSPLINE && count >= 2) {
                // Between two control points the curve passes through their midpoint, which is not
                // stored: (2, 4) followed by (6, 8) ends the segment at (4, 6). Only the last
                // point of the record is a real end point, so 3 points make 2 segments.
                for (WORD i = 0; i + 1 < count; ++i) {
                    const CPoint3D& b = points[i];
                    const CPoint3D e = i + 2 == count ? points[i + 1]
                                                      : CPoint3D((b.x + points[i + 1].x) / 2.0,
                                                          (b.y + points[i + 1].y) / 2.0, 0.0);
                    SampleQuadratic(current, b, e, piece);
                    if (!sink(piece))
                        return false;
                    current = e;
                }
            } else if (type == TT_PRIM_CSPLINE) {
                // Points come in threes, two controls and an end; an incomplete group at the end
                // is passed over.
                for (WORD i = 0; i + 2 < count; i = WORD(i + 3)) {
                    SampleCubic(current, points[i], points[i + 1], points[i + 2], piece);
                    if (!sink(piece))
                        return false;
                    current = points[i + 2];
                }
            }
            // The next record continues from the last point of this one; line records rely on
            // this, as they do not move `current` themselves.
            if (!points.empty())
                current = points.back();
            record = next;
        }
        at += header.cb;
    }
    return true;
}

// Draws or adds one polyline; false when an entity could not be added.
bool EmitOutline(CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int mode, COLORREF colour)
{
    // Too few points is not a failure. This also covers the final call for a text that produced no
    // outline at all.
    if (points.size() < 2)
        return true;
    if ((mode & 1) && dc)
        DrawPolyline(dc, view, points.data(), int(points.size()));
    // Each bit of the mask has to be set for entities to be added, and drawing is decided
    // separately by bit 1.
    if ((mode & kOutlineAddEntities) == kOutlineAddEntities) {
        CKrdDoc* document = ViewDocument(view);
        if (!document)
            return false;
        // The id is fetched before the entity is added, because the setters below address the new
        // entity by it.
        const int id = document->GetNextEntityID();
        if (!document->AddEntity(kLineType, points.data(), int(points.size()), ""))
            return false;
        document->SetEntityLineType(id, 0);
        document->SetEntityColor(id, colour);
        document->SetEntityLineThickness(id, 0.0);
    }
    return true;
}

// Exact comparison works because neighbouring pieces share copied end points instead of
// recomputing them.
bool SameEnd(const CPoint3D& a, const CPoint3D& b)
{
    return a.x == b.x && a.y == b.y;
}

} // namespace

// Attaches a piece to either end of the line, reversing it in place when it runs the other way,
// and keeps the shared point once: line A-B with piece C-B becomes A-B-C. False means no ends
// meet, and then both are unchanged. An empty line simply takes the piece over; otherwise the
// piece must hold at least one point.
bool JoinOutlinePiece(std::vector<CPoint3D>& line, std::vector<CPoint3D>& piece)
{
    if (line.empty()) {
        line = piece;
        return true;
    }
    if (SameEnd(line.back(), piece.back()) || SameEnd(line.front(), piece.front()))
        std::reverse(piece.begin(), piece.end());
    if (SameEnd(line.back(), piece.front())) {
        line.insert(line.end(), piece.begin() + 1, piece.end());
        return true;
    }
    if (SameEnd(line.front(), piece.back())) {
        line.insert(line.begin(), piece.begin(), piece.end() - 1);
        return true;
    }
    return false;
}

namespace {

// Sum of the characters' advances and the black-box height of "H".
bool Measure(const LOGFONT& font, const char* text, double* advance, double* capital)
{
    const MAT2 identity = Identity();
    GLYPHMETRICS metrics {};
    if (GetGlyphOutline(font, 'H', GGO_METRICS, &metrics, 0, nullptr, &identity) == GDI_ERROR)
        return false;
    *capital = metrics.gmBlackBoxY;
    // Advances are in units of the font's measuring height. An empty text sums to 0, which both
    // callers reject before dividing by it.
    double sum = 0.0;
    const char* p = text;
    const char* end = text + std::strlen(text);
    while (p < end) {
        GetGlyphOutline(
            font, NextTextCharacter(&p, end), GGO_METRICS, &metrics, 0, nullptr, &identity);
        sum += metrics.gmCellIncX;
    }
    *advance = sum;
    return true;
}

double AngleOf(double dx, double dy)
{
    double a = 0.0;
    VectorAngle(dx, dy, &a);
    return a;
}

} // namespace

void DrawTextOutlinesInBox(
    CDC* dc, CViewPort* view, const char* text, const CPoint3D* pts, int count, int mode)
{
    if (count < 4)
        return;
    // This is a reference, so the measuring height remains in the shared record after the call,
    // unlike the arc variant, which works on a copy.
    LOGFONT& record = TextFontRecord();
    record.lfHeight = kBoxMeasureHeight;
    double advance = 0.0, capital = 0.0;
    if (!Measure(record, text, &advance, &capital) || advance <= 0.0 || capital <= 0.0)
        return;
    double dx = 0.0, dy = 0.0, length = 0.0, height = 0.0;
    PointDelta2D(pts[0], pts[1], &dx, &dy, &length);
    // Only the length is wanted here; dx and dy are overwritten and not used again.
    PointDelta2D(pts[0], pts[2], &dx, &dy, &height);
    GlyphPlacement place;
    // The advances fill the base line and a capital H fills the box height: a base of 100 over an
    // advance of 500 gives sx 0.2, and a height of 36 over a capital of 180 gives sy 0.2.
    place.sx = length / advance;
    place.sy = height / capital;
    place.angle = AngleOf(pts[1].x - pts[0].x, pts[1].y - pts[0].y);
    place.origin = pts[0];
    const MAT2 identity = Identity();
    // Adding an entity draws it, which sets the line settings anew.
    const COLORREF colour = CurrentLineSettings().drawColour;
    // The polyline being collected grows with the glyph: no point limit.
    std::vector<CPoint3D> line;
    // Tells a failed entity apart from an undecodable glyph. Both end the text, but after a bad
    // glyph the line collected so far is still emitted.
    bool failed = false;
    const PieceSink sink = [&](std::vector<CPoint3D>& piece) {
        if (JoinOutlinePiece(line, piece))
            return true;
        // A piece touching neither end finishes the current line, which is emitted before the
        // piece starts a new one.
        if (!EmitOutline(dc, view, line, mode, colour)) {
            failed = true;
            return false;
        }
        line = piece;
        return true;
    };
    const char* p = text;
    const char* end = text + std::strlen(text);
    while (p < end && !failed) {
        const UINT code = NextTextCharacter(&p, end);
        if (!DecodeGlyph(record, code, place, sink))
            break;
        GLYPHMETRICS metrics {};
        GetGlyphOutline(record, code, GGO_METRICS, &metrics, 0, nullptr, &identity);
        // The origin moves along the turned baseline by the scaled advance. This happens after
        // decoding, since the glyph's points are placed from the origin as it stands.
        const double step = metrics.gmCellIncX * place.sx;
        place.origin.x += std::cos(place.angle) * step;
        place.origin.y += std::sin(place.angle) * step;
    }
    // The last line is still being collected when the loop ends, so it has to be emitted here.
    if (!failed)
        EmitOutline(dc, view, line, mode, colour);
}

void DrawTextOutlinesOnArc(
    CDC* dc, CViewPort* view, const char* text, const CPoint3D* pts, int count, int mode)
{
    if (count < 3)
        return;
    const CPoint3D centre = pts[0];
    double dx = 0.0, dy = 0.0, r = 0.0;
    PointDelta2D(centre, pts[1], &dx, &dy, &r);
    const double a1 = AngleOf(pts[1].x - centre.x, pts[1].y - centre.y);
    const double a2 = AngleOf(pts[2].x - centre.x, pts[2].y - centre.y);
    double sweep = 0.0;
    AngleDifference(a1, a2, &sweep);
    if (sweep == 0.0)
        return;
    LOGFONT font = TextFontRecord();
    font.lfHeight = kArcHeight;
    font.lfWidth = font.lfEscapement = font.lfOrientation = 0;
    // Restricts font matching to TrueType fonts, since a raster font has no outline to return.
    font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    font.lfClipPrecision = kTrueTypeClipping;
    double advance = 0.0, capital = 0.0;
    if (!Measure(font, text, &advance, &capital) || advance <= 0.0)
        return;
    GlyphPlacement place;
    // The advances are spread over the arc length: radius 10 with a sweep of 1.5 and an advance of
    // 300 gives 15 / 300 = 0.05. The height follows from this scale and the shared height factor,
    // not from the measured capital.
    place.sx = std::fabs(r * sweep) / advance;
    place.sy = place.sx * CurrentLineSettings().dashUnit;
    // Text runs back from the arc's end when the fourth point coincides with it. With three points
    // it starts at the first angle.
    const bool clockwise = count >= 4 && std::fabs(pts[3].x - pts[2].x) < 0.001
        && std::fabs(pts[3].y - pts[2].y) < 0.001;
    double running = clockwise ? a2 : a1;
    const MAT2 identity = Identity();
    const COLORREF colour = CurrentLineSettings().drawColour;
    bool failed = false;
    // Pieces are emitted singly here, so in entity mode each line record or curve segment becomes
    // an entity of its own.
    const PieceSink sink = [&](std::vector<CPoint3D>& piece) {
        if (!EmitOutline(dc, view, piece, mode, colour)) {
            failed = true;
            return false;
        }
        return true;
    };
    const char* p = text;
    const char* end = text + std::strlen(text);
    while (p < end && !failed) {
        const UINT code = NextTextCharacter(&p, end);
        GLYPHMETRICS metrics {};
        GetGlyphOutline(font, code, GGO_METRICS, &metrics, 0, nullptr, &identity);
        const double increment = metrics.gmCellIncX;
        // Half the character's share of the sweep: an advance of 60 out of 300 on a sweep of 1.5
        // gives 0.15.
        double half = std::fabs(increment * sweep / advance) / 2.0;
        if (clockwise)
            half = -half;
        const CPoint3D before(
            centre.x + r * std::cos(running), centre.y + r * std::sin(running), 0.0);
        running += half;
        const CPoint3D middle(
            centre.x + r * std::cos(running), centre.y + r * std::sin(running), 0.0);
        running += half;
        // Back along the tangent at the middle, towards where the character
        // starts, by half its advance.
        double tx = -std::sin(running - half), ty = std::cos(running - half);
        // A tangent has two directions; a negative dot product means this one points away from the
        // character's start, so it is reversed.
        if (tx * (before.x - middle.x) + ty * (before.y - middle.y) < 0.0) {
            tx = -tx;
            ty = -ty;
        }
        // The glyph's baseline touches the arc at the middle of its advance: with an advance of 60
        // and a scale of 0.05 the origin lies 1.5 back from there.
        const double back = increment * place.sx / 2.0;
        place.origin = CPoint3D(middle.x + tx * back, middle.y + ty * back, 0.0);
        place.angle = AngleOf(middle.x - place.origin.x, middle.y - place.origin.y);
        if (!DecodeGlyph(font, code, place, sink))
            break;
    }
}
