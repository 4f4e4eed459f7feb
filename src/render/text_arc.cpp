// Text along a circular arc, a character at a time, in a font fitted so that
// the whole text fills the arc's length on the device.
#include "render/text_output.h"

#include "context/view_port.h"
#include "geometry/arc_definitions.h"
#include "geometry/vector_math.h"
#include "platform/dc.h"
#include "platform/glyph_outline.h"
#include "render/line_settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Lays a text along an arc in three stages. The arc is brought to centre, start, end and a fourth
// point that tells the running direction; a font is then fitted by measuring the text at a
// reference height and scaling it to the arc's device length; last, each character is drawn with
// its own rotated font while a running angle moves along the arc. The font comes from the shared
// text font record and the height factor from the shared line settings. The points are rewritten
// on the way, so the caller's array needs room for seven.
constexpr double kPi = 3.1415926535898;
constexpr double kHalfPi = 1.5707963267949;
constexpr LONG kReferenceHeight = -200;
constexpr double kWidthOverHeight = 0.8;
constexpr double kCellTop = 0.9;
constexpr double kRasterPreAdvance = 0.2;
constexpr double kRasterPostAdvance = 0.8;
constexpr double kSamePoint = 0.001;
constexpr double kMostDevice = 1 << 28;

double AngleAbout(const CPoint3D& centre, const CPoint3D& p)
{
    double a = 0.0;
    VectorAngle(p.x - centre.x, p.y - centre.y, &a);
    return a;
}

double Distance(const CPoint3D& a, const CPoint3D& b)
{
    double dx = 0.0, dy = 0.0, d = 0.0;
    PointDelta2D(a, b, &dx, &dy, &d);
    return d;
}

// Width of `text` in `font` on the device context.
double ExtentIn(CDC* dc, const LOGFONT& font, const char* text, int length)
{
    CFont measured;
    // An extent of 0 also stands for a font that could not be created; the callers then give up or
    // fall back to another width.
    if (!measured.CreateFontIndirect(&font))
        return 0.0;
    CFont* old = dc->SelectObject(&measured);
    const double extent = dc->GetTextExtent(text, length).cx;
    // The former font goes back before the measured one is destroyed at the end of the scope,
    // because a selected GDI font must not be deleted.
    dc->SelectObject(old);
    return extent;
}

} // namespace

void DrawArcText(CDC* dc, CViewPort* view, const CString& text, CPoint3D* pts, int count)
{
    if (text.IsEmpty() || count < 3)
        return;
    CString visible = text;
    // This must come before DrawTextOnArc, which starts from the same font record. The count goes
    // in as a copy, so the caller sees its points change but not its count.
    DecodeFontTag(visible, &TextFontRecord());
    int n = count;
    DrawTextOnArc(dc, view, visible, pts, &n, 1);
}

void DrawTextOnArc(CDC* dc, CViewPort* view, const char* text, CPoint3D* pts, int* count, int mode)
{
    if (!dc || *count < 3)
        return;
    if (*count == 3) {
        const CPoint3D first = pts[0];
        std::vector<CPoint3D> arc(pts, pts + 3);
        int n = 3;
        if (!DefineArcByThreePoints(kArc3Command, arc, &n))
            return;
        for (int i = 0; i < 3; ++i)
            pts[i] = arc[std::size_t(i)];
        // The first point entered is kept as the fourth. If it coincides with the arc's end, the
        // text has to start from that end, which the clockwise test below detects.
        pts[3] = first;
        *count = 4;
    }
    const int length = int(std::strlen(text));
    // A tag alone leaves nothing to spread over the arc.
    if (length == 0)
        return;
    const CPoint3D centre = pts[0];
    double r = Distance(centre, pts[1]);
    const double a1 = AngleAbout(centre, pts[1]);
    const double a2 = AngleAbout(centre, pts[2]);
    double sweep = 0.0;
    AngleDifference(a1, a2, &sweep);
    if (sweep == 0.0 || r == 0.0)
        return;

    // Working on a copy keeps the fitted size and rotation out of the shared record.
    LOGFONT font = TextFontRecord();
    font.lfHeight = kReferenceHeight;
    font.lfWidth = 0;
    font.lfEscapement = font.lfOrientation = 0;

    const CViewPort& port = ViewPortOf(view);
    // The arc is unrolled into a straight span of r * sweep along the x axis, so that one
    // conversion gives its length in device units.
    const CPoint3D span[2] = { CPoint3D(0.0, 0.0, 0.0), CPoint3D(r * sweep, 0.0, 0.0) };
    CPoint3D spanDevice[2];
    port.WorldToDevice(span, spanDevice, 2);
    const double deviceLength = Distance(spanDevice[0], spanDevice[1]);
    // An arc longer than any device (zoomed far in) has no font to fit.
    if (!(deviceLength < kMostDevice))
        return;
    int arcLength = int(deviceLength + 0.5);
    // An arc that rounds to no pixels is not drawn, but a length of 1 keeps the divisions below
    // valid and the points are still updated.
    const bool draw = arcLength != 0 && (mode & 1);
    if (arcLength == 0)
        arcLength = 1;

    CFont probe;
    if (!probe.CreateFontIndirect(&font))
        return;
    const bool trueType = GetFontData(font, 0, 0, nullptr, 0) != GDI_ERROR;
    const double extent = ExtentIn(dc, font, text, length);
    if (extent <= 0.0)
        return;
    // A text 400 wide at the reference height of 200 on an arc of 800 gets height 400 with a
    // factor of 1. The width starts at 320; if the text then measures 1600, it is corrected to 320
    // * 800 / 1600 = 160.
    const double height = -kReferenceHeight * arcLength / extent * CurrentLineSettings().dashUnit;
    // A font beyond any device size (a tiny extent, a huge height factor)
    // is not made.
    if (!(std::fabs(height) < kMostDevice))
        return;
    font.lfHeight = -LONG(height + 0.5);
    font.lfWidth = LONG(std::abs(font.lfHeight) * kWidthOverHeight + 0.5);
    const double widened = ExtentIn(dc, font, text, length);
    if (widened > 0.0)
        font.lfWidth = LONG(std::min(font.lfWidth * arcLength / widened + 0.5, kMostDevice));

    const double sx = pts[1].x - centre.x, sy = pts[1].y - centre.y;
    const bool clockwise = std::fabs(pts[3].x - pts[2].x) < kSamePoint
        && std::fabs(pts[3].y - pts[2].y) < kSamePoint;
    // The default handle lies at 1.5 radii for clockwise text and 0.5 otherwise, so neither case
    // sets flip.
    if (*count < 7) {
        const double side = clockwise ? 0.5 : -0.5;
        pts[6] = CPoint3D(pts[1].x + sx * side, pts[1].y + sy * side, 0.0);
        *count = 7;
    }
    const double handle = Distance(centre, pts[6]);
    const bool flip = (clockwise && handle < r) || (!clockwise && handle > r);
    double running = clockwise ? a2 : a1;

    // The caller's start and end go back onto the radius, farther out by two
    // character steps of arc when the text runs over the outside.
    const double out = clockwise ? 2.0 * r * sweep / length : 0.0;
    // Both points use the angles taken before and the radius not yet shifted for raster fonts.
    // They are written ahead of the draw test, so a call that draws nothing still returns them.
    pts[1]
        = CPoint3D(centre.x + (r + out) * std::cos(a1), centre.y + (r + out) * std::sin(a1), 0.0);
    pts[2]
        = CPoint3D(centre.x + (r + out) * std::cos(a2), centre.y + (r + out) * std::sin(a2), 0.0);

    if (!draw)
        return;
    const CPoint3D cell[2] = { CPoint3D(0.0, 0.0, 0.0), CPoint3D(0.0, double(font.lfHeight), 0.0) };
    CPoint3D cellWorld[2];
    port.DeviceToWorld(cell, cellWorld, 2);
    const double cellHeight = std::fabs(cellWorld[1].y - cellWorld[0].y);
    UINT align = 0;
    if (trueType) {
        CurrentLineSettings().dashPattern = 1;
        align = TA_BASELINE | TA_CENTER;
    } else {
        CurrentLineSettings().dashPattern = 0;
        align = TA_LEFT | TA_TOP;
        // Raster characters hang from their top edge, so the radius moves by 0.9 of the cell
        // height to bring the line near their foot onto the arc.
        r += clockwise ? kCellTop * cellHeight : -kCellTop * cellHeight;
    }
    const UINT oldAlign = dc->SetTextAlign(align);
    // Without flip the baseline is square to the radius: a clockwise character at 90 degrees is
    // drawn at 0.
    const double turn = (clockwise ? -kHalfPi : kHalfPi) * (flip ? -1.0 : 1.0);
    const char* p = text;
    const char* end = text + length;
    while (p < end) {
        const char* start = p;
        NextTextCharacter(&p, end);
        const int bytes = int(p - start);
        font.lfEscapement = font.lfOrientation = 0;
        double w = ExtentIn(dc, font, start, bytes);
        if (w <= 0.0)
            w = double(arcLength / length) * bytes;
        // Half the character's share of the sweep: 50 of 500 pixels on a sweep of 1.5 gives 0.075,
        // negative when running clockwise.
        const double half = (w / arcLength) * sweep / 2.0 * (clockwise ? -1.0 : 1.0);
        // TrueType text is centred on its position, so half the step comes before it. Raster text
        // is placed by its left edge and splits that half 0.2 to 0.8 when clockwise; either way a
        // character advances by two halves in total.
        if (trueType)
            running += half;
        else if (clockwise)
            running += kRasterPreAdvance * half;
        const CPoint3D at(centre.x + r * std::cos(running), centre.y + r * std::sin(running), 0.0);
        if (!trueType)
            running += clockwise ? kRasterPostAdvance * half : half;
        LONG tenths = LONG((running + turn) * 1800.0 / kPi);
        if (flip)
            tenths += 1800;
        font.lfEscapement = font.lfOrientation = tenths;
        CFont glyph;
        if (glyph.CreateFontIndirect(&font)) {
            CFont* old = dc->SelectObject(&glyph);
            CPoint3D device;
            port.WorldToDevice(&at, &device, 1);
            if (std::fabs(device.x) < kMostDevice && std::fabs(device.y) < kMostDevice)
                dc->TextOut(int(device.x), int(device.y), start, bytes);
            dc->SelectObject(old);
        }
        // The angle advances even when the glyph font could not be made, so the following
        // characters keep their places.
        running += half;
    }
    dc->SetTextAlign(oldAlign);
}
