// The metafile player: one GDI state machine behind two record readers (the
// 16-bit records of Windows metafiles and the records of enhanced ones).
#include "raster/metafile_player.h"

#include "platform/dc.h"
#include "platform/dib.h"
#include "platform/global_memory.h"
#include "raster/dib_utils.h"
#include "raster/metafile_records.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>

namespace {

// Coordinates past this are held here, so that no figure overflows the
// device context's integer arithmetic.
constexpr double kMostCoordinate = double(1 << 27);
// The most objects a metafile's table holds.
constexpr std::size_t kMostObjects = 65535;
// The most saved states kept.
constexpr std::size_t kMostSaved = 1024;

// x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;

    void Apply(double x, double y, double* ox, double* oy) const
    {
        *ox = a * x + c * y + e;
        *oy = b * x + d * y + f;
    }
    // This after `first`.
    Affine After(const Affine& first) const
    {
        // The product that maps a point by `first` and then by this one. A doubling after a shift
        // by 3 gives a = 2 and e = 2 * 3 = 6, so x becomes 2x + 6; the other way round it would be
        // 2x + 3.
        Affine r;
        r.a = a * first.a + c * first.b;
        r.b = b * first.a + d * first.b;
        r.c = a * first.c + c * first.d;
        r.d = b * first.c + d * first.d;
        r.e = a * first.e + c * first.f + e;
        r.f = b * first.e + d * first.f + f;
        return r;
    }
    bool Finite() const
    {
        return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d)
            && std::isfinite(e) && std::isfinite(f);
    }
    bool AxisAligned() const { return b == 0.0 && c == 0.0; }
    // How much a length grows, on average over the two axes.
    double Scale() const { return std::sqrt(std::fabs(a * d - b * c)); }
};

COLORREF Colour(DWORD value)
{
    // A palette index has no palette to look in: black.
    if ((value >> 24) == 1)
        return RGB(0, 0, 0);
    // The low three bytes are the colour. The high byte, such as the 2 that marks a
    // palette-relative RGB value, is cut off.
    return value & 0xFFFFFF;
}

// One slot of the metafile's object table. `type` says which members count: kNone marks a free
// slot, kOther one that is taken by something not drawn with, such as a palette or a region.
struct LogObject {
    enum Type { kNone, kPen, kBrush, kFont, kOther } type = kNone;
    MetafilePen pen;
    MetafileBrush brush;
    // A pattern brush's picture (RGB32), shared by the saved states.
    std::shared_ptr<const QImage> pattern;
    LOGFONT font {};
};

// The picture of a pattern brush's packed DIB, or null when the DIB does
// not pass the checks every DIB reader relies on.
std::shared_ptr<const QImage> PatternOf(std::string_view dib)
{
    const auto* bytes = reinterpret_cast<const BYTE*>(dib.data());
    // The check must pass before PackedDibToImage reads the bytes, as the sizes in the DIB header
    // come from the metafile. Pictures of more than 1024 x 1024 pixels' worth of area are turned
    // down as well; the product is formed in 64 bits so that it cannot wrap.
    if (dib.empty() || CheckPackedDib(bytes, dib.size()) != DibProblem::kOk)
        return nullptr;
    QImage image = PackedDibToImage(bytes, dib.size());
    if (image.isNull() || std::int64_t(image.width()) * image.height() > (1 << 20))
        return nullptr;
    return std::make_shared<const QImage>(image.convertToFormat(QImage::Format_RGB32));
}

LOGFONT DefaultFont()
{
    LOGFONT font {};
    font.lfHeight = -12;
    font.lfWeight = 400;
    std::strcpy(font.lfFaceName, "Arial");
    return font;
}

// The state that SaveDC and RestoreDC records copy as a whole. Pen, brush and font are held by
// value and in the metafile's own units, so deleting an object from the table leaves a selected
// one in force, and the GDI objects can be made again when the scale changes. Text and background
// colours, drawing modes and the clip are brought back by the device context's own saved state,
// not from here.
struct State {
    int mapMode = MM_TEXT;
    double winOrgX = 0.0, winOrgY = 0.0, winExtX = 1.0, winExtY = 1.0;
    double vpOrgX = 0.0, vpOrgY = 0.0, vpExtX = 1.0, vpExtY = 1.0;
    Affine world;
    MetafilePen pen;
    MetafileBrush brush;
    std::shared_ptr<const QImage> pattern;
    LOGFONT font = DefaultFont();
    COLORREF textColor = RGB(0, 0, 0);
    UINT textAlign = 0;
    // What the context's SaveDC answered when this state was pushed; 0 means there is no saved
    // context to go back to, as in a measuring run.
    int dcSaved = 0;
};

} // namespace

// Plays one metafile once. PlayEnhanced or PlayWindows sets the starting mapping and walks the
// records; EmfRecord and WmfRecord decode them and pass figures to the shared output methods,
// which map the points by m_total and draw on m_dc. Created objects stay in m_objects as the file
// describes them and become GDI objects when they are selected.
class MetafilePlayer {
public:
    MetafilePlayer(
        const CMetafile& metafile, CDC* dc, const RECT& target, const MetafilePlayOptions& options)
        : m_metafile(metafile)
        , m_dc(dc)
        , m_target(target)
        , m_options(options)
        , m_turned(options.angle != 0.0 && std::isfinite(options.angle))
    {
    }

    // Plays the whole metafile; false when a record ended it early.
    bool PlayEnhanced();
    bool PlayWindows();
    // The box of all points a Windows metafile draws, in its logical units.
    static bool MeasureWindows(const CMetafile& metafile, RECT* box);

private:
    // Enhanced records.
    bool EmfRecord(DWORD type, const metafile::Bytes& r);
    // Windows records (parameters only).
    bool WmfRecord(WORD function, const metafile::Bytes& p);

    void UpdateTransform();
    POINT Map(double x, double y, bool turn = true) const;
    double MapLength(double length) const;
    std::vector<POINT> MapAll(const std::vector<POINT>& logical) const;

    // Outputs (logical points of the metafile).
    bool Poly(MetafileFigure figure, int call, std::vector<POINT> points);
    bool PolyPoly(MetafileFigure figure, std::vector<POINT> points, std::vector<int> counts);
    bool Figure(int call, RECT box, POINT corner, POINT start, POINT end);
    bool Text(double x, double y, UINT options, const RECT* clip, const std::string& utf8);
    bool Dib(RECT dest, RECT source, std::string_view header, std::string_view bits);
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    // The metafile's clip rectangles, within the clip the play began with.
    void ClipRect(const RECT& box, bool exclude);
    MetafileHook::Action Ask(MetafileFigure figure, const std::vector<POINT>& points,
        const std::vector<int>& counts) const;

    void SelectPen();
    void SelectBrush();
    void SelectFont();
    void SelectLogObject(const LogObject& object);
    void SelectStock(DWORD index);
    bool Save();
    bool Restore(int relative);
    int CreateWmfObject(const LogObject& object);

    const CMetafile& m_metafile;
    CDC* m_dc;
    RECT m_target;
    MetafilePlayOptions m_options;
    // False for an angle of zero and for one that is infinite or not a number, which then counts
    // as no turn.
    bool m_turned;
    // Set by MeasureWindows, where m_dc is null: a method that would touch the context has to test
    // this first. The outputs then widen m_box and draw nothing.
    bool m_measure = false;
    RECT m_box { 0, 0, 0, 0 };
    bool m_hasBox = false;

    State m_state;
    std::vector<State> m_saved;
    // Windows metafiles fill the lowest free slot, while enhanced ones name the slot themselves
    // and leave slot 0 unused.
    std::vector<LogObject> m_objects;
    // Metafile logical units to target logical units, before the turn.
    Affine m_total;
    // Metafile device units to target (enhanced metafiles: the frame).
    Affine m_frame;
    // The reference device's pixels a millimetre (enhanced metafiles).
    double m_pixelsPerMmX = 96.0 / 25.4;
    double m_pixelsPerMmY = 96.0 / 25.4;
    // The GDI objects made from m_state, with width and size already in target units. The Select
    // methods delete and remake them, so they last no longer than the next selection of their
    // kind.
    CPen m_pen;
    CBrush m_brush;
    CFont m_font;
};

namespace {

std::vector<POINT> ReadPoints(
    const metafile::Bytes& b, std::size_t at, std::size_t count, bool wide)
{
    // The caller must have checked that `count` points fit in the record, since the vector is
    // allocated before a byte is read. A point takes 8 bytes when wide and 4 when not, x first in
    // both.
    std::vector<POINT> points(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (wide)
            points[i] = POINT { b.S32(at + i * 8), b.S32(at + i * 8 + 4) };
        else
            points[i] = POINT { b.S16(at + i * 4), b.S16(at + i * 4 + 2) };
    }
    return points;
}

std::string Utf16ToUtf8(std::string_view bytes, std::size_t count)
{
    std::u16string text(count, u'\0');
    // Two bytes make a unit, low byte first. Going through BYTE keeps a byte above 0x7F from being
    // sign-extended into the upper half. `bytes` must hold 2 * count bytes.
    for (std::size_t i = 0; i < count; ++i)
        text[i] = char16_t(BYTE(bytes[2 * i]) | BYTE(bytes[2 * i + 1]) << 8);
    return QString::fromUtf16(text.data(), qsizetype(text.size())).toUtf8().toStdString();
}

std::string Latin1ToUtf8(std::string_view bytes)
{
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size())).toUtf8().toStdString();
}

// The points of an ellipse's outline in the box, counter-clockwise (y down)
// from angle `from` through `sweep` radians.
std::vector<POINT> EllipsePoints(
    const RECT& box, double from, double sweep, int steps, std::vector<POINT> out = {})
{
    // Gives steps + 1 points with both ends included, so a full ellipse repeats its first point.
    // The sine is subtracted because y grows downward: in the box 0, 0 to 100, 50 angle 0 is (100,
    // 25) and a quarter turn is (50, 0). Points are added behind those already in `out`, which
    // lets Figure put a pie's centre first.
    const double cx = (double(box.left) + box.right) / 2.0;
    const double cy = (double(box.top) + box.bottom) / 2.0;
    const double rx = (double(box.right) - box.left) / 2.0;
    const double ry = (double(box.bottom) - box.top) / 2.0;
    for (int i = 0; i <= steps; ++i) {
        const double t = from + sweep * i / steps;
        out.push_back(POINT {
            LONG(std::lround(cx + rx * std::cos(t))), LONG(std::lround(cy - ry * std::sin(t))) });
    }
    return out;
}

double PointAngle(const RECT& box, POINT p)
{
    // The inverse of EllipsePoints. Offsets are divided by the radii first, so the result is the
    // ellipse's parameter and not the plain direction: in the box 0, 0 to 100, 50 the corner (100,
    // 0) is 1 across and 1 up, which is 45 degrees. The lower bound on the radii keeps a flat box
    // from dividing by zero.
    const double cx = (double(box.left) + box.right) / 2.0;
    const double cy = (double(box.top) + box.bottom) / 2.0;
    const double rx = std::max(1e-9, std::fabs(double(box.right) - box.left) / 2.0);
    const double ry = std::max(1e-9, std::fabs(double(box.bottom) - box.top) / 2.0);
    return std::atan2(-(p.y - cy) / ry, (p.x - cx) / rx);
}

// The drawing call a shape ends in. The first five take a list of points and are carried out by
// Poly. Those from kCallRectangle on are described by a box and go to Figure, which draws them
// itself or turns them into one of the first five.
enum Call {
    kCallPolygon,
    kCallPolyline,
    kCallPolylineTo,
    kCallBezier,
    kCallBezierTo,
    kCallRectangle,
    kCallEllipse,
    kCallRoundRect,
    kCallArc,
    kCallChord,
    kCallPie,
    kCallArcTo,
};

} // namespace

// Builds m_total anew from m_state, so it has to run after a change to the window, the viewport,
// the mapping mode or the world transform. SelectPen and SelectFont scale by m_total and must
// therefore come after it.
void MetafilePlayer::UpdateTransform()
{
    const State& s = m_state;
    Affine page;
    if (m_metafile.m_kind == CMetafile::kWindows) {
        // The window fills the target.
        const double w = s.winExtX != 0.0 ? s.winExtX : 1.0;
        const double h = s.winExtY != 0.0 ? s.winExtY : 1.0;
        // With a window from 100 that is 200 wide on a target from 0 to 50, sx is 50 / 200 = 0.25
        // and e is 0 - 100 * 0.25 = -25, so x = 300 lands on 50. A negative extent gives a
        // negative scale and mirrors the picture.
        const double sx = double(m_target.right - m_target.left) / w;
        const double sy = double(m_target.bottom - m_target.top) / h;
        page.a = sx;
        page.d = sy;
        page.e = m_target.left - s.winOrgX * sx;
        page.f = m_target.top - s.winOrgY * sy;
        // A measuring run wants the points in the metafile's own units, hence the identity.
        m_total = m_measure ? Affine() : page;
        return;
    }
    double sx = 1.0, sy = 1.0;
    switch (s.mapMode) {
    case MM_ANISOTROPIC:
    case MM_ISOTROPIC:
        sx = s.vpExtX / (s.winExtX != 0.0 ? s.winExtX : 1.0);
        sy = s.vpExtY / (s.winExtY != 0.0 ? s.winExtY : 1.0);
        if (s.mapMode == MM_ISOTROPIC) {
            // Both axes take the smaller scale and keep their own sign, so that shapes keep their
            // proportions: 2 and -3 become 2 and -2.
            const double m = std::min(std::fabs(sx), std::fabs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
        break;
    case MM_LOMETRIC:
    case MM_HIMETRIC:
    case MM_LOENGLISH:
    case MM_HIENGLISH:
    case MM_TWIPS: {
        // Millimetres per unit, times the reference device's pixels a
        // millimetre (the frame's scale holds them).
        static constexpr double kMm[] = { 0.1, 0.01, 0.254, 0.0254, 25.4 / 1440.0 };
        // kMm is indexed by the distance from MM_LOMETRIC, so its order must follow the GDI
        // constants. At 96 pixels an inch a unit of MM_LOMETRIC is 0.1 * 96 / 25.4 = 0.378 pixels.
        // The y scale is negated because these modes count upward.
        const double mm = kMm[s.mapMode - MM_LOMETRIC];
        sx = mm * m_pixelsPerMmX;
        sy = -mm * m_pixelsPerMmY;
        break;
    }
    default:
        break;
    }
    page.a = sx;
    page.d = sy;
    page.e = s.vpOrgX - s.winOrgX * sx;
    page.f = s.vpOrgY - s.winOrgY * sy;
    // Applied from the inside out: the world transform, then window to viewport, then the frame
    // onto the target.
    m_total = m_frame.After(page.After(s.world));
}

POINT MetafilePlayer::Map(double x, double y, bool turn) const
{
    double tx = 0.0, ty = 0.0;
    m_total.Apply(x, y, &tx, &ty);
    // The turn happens after the mapping, so the centre is in target units. The offset from the
    // centre is rounded, not the sum: a quarter turn takes the offset (10, 0) to (0, 10). Text and
    // Dib pass false for `turn`, so their points stay where the plain mapping puts them.
    if (turn && m_turned) {
        const double cx = m_options.centre.x;
        const double cy = m_options.centre.y;
        const double dx = tx - cx;
        const double dy = ty - cy;
        const double ca = std::cos(m_options.angle);
        const double sa = std::sin(m_options.angle);
        tx = cx + std::floor(dx * ca - dy * sa + 0.5);
        ty = cy + std::floor(dx * sa + dy * ca + 0.5);
    }
    // Clamped before the conversion, as turning a double that is out of range into a LONG is
    // undefined. Infinity and not-a-number are sorted out first, since clamp would let a NaN
    // through.
    auto hold = [](double v) {
        if (!std::isfinite(v))
            return LONG(0);
        return LONG(std::floor(std::clamp(v, -kMostCoordinate, kMostCoordinate) + 0.5));
    };
    return POINT { hold(tx), hold(ty) };
}

// A length has no direction, so it grows by the mean scale of the two axes: scales of 2 and 8 give
// the square root of 16, and a length of 10 becomes 40. A result that is not finite counts as 0.
double MetafilePlayer::MapLength(double length) const
{
    const double scaled = length * m_total.Scale();
    return std::isfinite(scaled) ? std::min(scaled, kMostCoordinate) : 0.0;
}

std::vector<POINT> MetafilePlayer::MapAll(const std::vector<POINT>& logical) const
{
    std::vector<POINT> out;
    out.reserve(logical.size());
    for (const POINT& p : logical)
        out.push_back(Map(p.x, p.y));
    return out;
}

// Without a hook the figure is drawn. The points handed over are already in target units, while
// the pen and brush are those of m_state, so a pen's width is still in the metafile's units.
MetafileHook::Action MetafilePlayer::Ask(
    MetafileFigure figure, const std::vector<POINT>& points, const std::vector<int>& counts) const
{
    if (!m_options.hook)
        return MetafileHook::kDraw;
    return m_options.hook->OnFigure(figure, points, counts, m_state.pen, m_state.brush);
}

// Draws one list of points, or in a measuring run widens m_box by them. The other outputs come
// here with their own points when measuring, so this is the one place where the box grows. The
// answer is false only when the hook says stop, which ends the play.
bool MetafilePlayer::Poly(MetafileFigure figure, int call, std::vector<POINT> points)
{
    if (m_measure) {
        for (const POINT& p : points) {
            // The first point makes a box of no size, so that the zeros m_box starts with do not
            // count as something drawn.
            if (!m_hasBox)
                m_box = RECT { p.x, p.y, p.x, p.y };
            m_box.left = std::min(m_box.left, p.x);
            m_box.top = std::min(m_box.top, p.y);
            m_box.right = std::max(m_box.right, p.x);
            m_box.bottom = std::max(m_box.bottom, p.y);
            m_hasBox = true;
        }
        return true;
    }
    std::vector<POINT> mapped = MapAll(points);
    const int n = int(mapped.size());
    switch (Ask(figure, mapped, { n })) {
    case MetafileHook::kStop:
        return false;
    case MetafileHook::kSkip:
        return true;
    case MetafileHook::kDraw:
        break;
    }
    // The hook has been asked about an empty list too, but there is nothing to draw, and data() of
    // an empty vector may be null.
    if (n == 0)
        return true;
    switch (call) {
    case kCallPolygon:
        m_dc->Polygon(mapped.data(), n);
        break;
    case kCallPolyline:
        m_dc->Polyline(mapped.data(), n);
        break;
    case kCallPolylineTo:
        m_dc->PolylineTo(mapped.data(), n);
        break;
    case kCallBezier:
        m_dc->PolyBezier(mapped.data(), n);
        break;
    case kCallBezierTo:
        m_dc->PolyBezierTo(mapped.data(), n);
        break;
    default:
        break;
    }
    return true;
}

// `counts` must add up to the number of points, which both record readers see to before they call.
// The parts are mapped together and stay one block, as the GDI calls expect them.
bool MetafilePlayer::PolyPoly(
    MetafileFigure figure, std::vector<POINT> points, std::vector<int> counts)
{
    if (m_measure)
        return Poly(figure, kCallPolygon, std::move(points));
    std::vector<POINT> mapped = MapAll(points);
    switch (Ask(figure, mapped, counts)) {
    case MetafileHook::kStop:
        return false;
    case MetafileHook::kSkip:
        return true;
    case MetafileHook::kDraw:
        break;
    }
    if (counts.empty())
        return true;
    if (figure == MetafileFigure::kPolyPolygon) {
        m_dc->PolyPolygon(mapped.data(), counts.data(), int(counts.size()));
    } else {
        // PolyPolyline takes its counts as DWORD where PolyPolygon takes int, hence the copy.
        std::vector<DWORD> sizes(counts.begin(), counts.end());
        m_dc->PolyPolyline(mapped.data(), sizes.data(), int(sizes.size()));
    }
    return true;
}

// Draws a shape given by its box. `corner` matters to the rounded rectangle alone, `start` and
// `end` to the arcs, chords and pies; the callers pass zeros for what a shape does not use.
bool MetafilePlayer::Figure(int call, RECT box, POINT corner, POINT start, POINT end)
{
    if (m_measure)
        return Poly(MetafileFigure::kCurve, kCallPolygon,
            { POINT { box.left, box.top }, POINT { box.right, box.bottom } });
    // Straight onto the context when the mapping keeps the axes; else as
    // the outline's points mapped one by one.
    if (m_total.AxisAligned() && !m_turned) {
        const POINT a = Map(box.left, box.top);
        const POINT b = Map(box.right, box.bottom);
        POINT s = Map(start.x, start.y);
        POINT e = Map(end.x, end.y);
        // One axis turned over turns the arcs' direction with it.
        if ((m_total.a < 0) != (m_total.d < 0))
            std::swap(s, e);
        // A mirrored axis exchanges the mapped corners, so the box is put in order again: (0, 50)
        // and (100, 10) give 0, 10 to 100, 50. The hook sees this box as four points, whatever
        // shape is drawn in it.
        const RECT r { std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
            std::max(a.y, b.y) };
        const std::vector<POINT> outline { POINT { r.left, r.top }, POINT { r.right, r.top },
            POINT { r.right, r.bottom }, POINT { r.left, r.bottom } };
        switch (Ask(MetafileFigure::kCurve, outline, { 4 })) {
        case MetafileHook::kStop:
            return false;
        case MetafileHook::kSkip:
            return true;
        case MetafileHook::kDraw:
            break;
        }
        switch (call) {
        case kCallRectangle:
            m_dc->Rectangle(r.left, r.top, r.right, r.bottom);
            break;
        case kCallEllipse:
            m_dc->Ellipse(r.left, r.top, r.right, r.bottom);
            break;
        case kCallRoundRect:
            m_dc->RoundRect(r.left, r.top, r.right, r.bottom, int(std::lround(MapLength(corner.x))),
                int(std::lround(MapLength(corner.y))));
            break;
        case kCallArc:
            m_dc->Arc(r.left, r.top, r.right, r.bottom, s.x, s.y, e.x, e.y);
            break;
        case kCallArcTo:
            m_dc->ArcTo(r.left, r.top, r.right, r.bottom, s.x, s.y, e.x, e.y);
            break;
        case kCallChord:
            m_dc->Chord(r.left, r.top, r.right, r.bottom, s.x, s.y, e.x, e.y);
            break;
        case kCallPie:
            m_dc->Pie(r.left, r.top, r.right, r.bottom, s.x, s.y, e.x, e.y);
            break;
        default:
            break;
        }
        return true;
    }
    // The outline in the metafile's units, then mapped.
    const int steps = 64;
    std::vector<POINT> outline;
    bool closed = true;
    switch (call) {
    case kCallRectangle:
    case kCallRoundRect:
        outline = { POINT { box.left, box.top }, POINT { box.right, box.top },
            POINT { box.right, box.bottom }, POINT { box.left, box.bottom } };
        break;
    case kCallEllipse:
        outline = EllipsePoints(box, 0.0, 2.0 * std::numbers::pi, steps);
        break;
    default: {
        const double from = PointAngle(box, start);
        // Arcs run counter-clockwise from start to end, so a sweep of zero or less goes once
        // round: from 90 to 0 degrees is -90 and becomes 270. Equal angles give the full ellipse.
        double sweep = PointAngle(box, end) - from;
        if (sweep <= 0.0)
            sweep += 2.0 * std::numbers::pi;
        // A pie's outline begins at the centre, and closing the polygon then draws both straight
        // sides. The sums are formed in 64 bits because two large edges could overflow a LONG.
        if (call == kCallPie) {
            outline.push_back(POINT { LONG((std::int64_t(box.left) + box.right) / 2),
                LONG((std::int64_t(box.top) + box.bottom) / 2) });
        }
        outline = EllipsePoints(box, from, sweep, steps, outline);
        closed = call == kCallChord || call == kCallPie;
        break;
    }
    }
    // Poly maps the points and asks the hook, so a figure taking this way is asked about once, as
    // on the direct way above. An ArcTo has to go on from the current position, which PolylineTo
    // does and Polyline does not.
    if (closed)
        return Poly(MetafileFigure::kCurve, kCallPolygon, std::move(outline));
    return Poly(MetafileFigure::kCurve, call == kCallArcTo ? kCallPolylineTo : kCallPolyline,
        std::move(outline));
}

void MetafilePlayer::MoveTo(double x, double y)
{
    if (m_measure)
        return;
    const POINT p = Map(x, y);
    m_dc->MoveTo(p.x, p.y);
}

void MetafilePlayer::ClipRect(const RECT& box, bool exclude)
{
    // A turned play clips nothing (a rectangle no longer lies on the axes).
    if (m_measure || m_turned || !m_total.AxisAligned())
        return;
    // Mapped corners are sorted, since a mirrored axis exchanges them. The clip itself lives in
    // the context, so a RestoreDC record undoes it, and the RestoreDC at the end of
    // CMetafile::Play gives the caller's clip back.
    const POINT a = Map(box.left, box.top);
    const POINT b = Map(box.right, box.bottom);
    const RECT r { std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y) };
    if (exclude)
        m_dc->ExcludeClipRect(&r);
    else
        m_dc->IntersectClipRect(&r);
}

void MetafilePlayer::LineTo(double x, double y)
{
    if (m_measure) {
        Poly(MetafileFigure::kBezier, kCallPolyline, { POINT { LONG(x), LONG(y) } });
        return;
    }
    // The line starts at the context's current position; the player keeps none of its own. Single
    // lines go out without asking the hook.
    const POINT p = Map(x, y);
    m_dc->LineTo(p.x, p.y);
}

bool MetafilePlayer::Text(
    double x, double y, UINT options, const RECT* clip, const std::string& utf8)
{
    if (m_measure)
        return Poly(MetafileFigure::kText, kCallPolygon, { POINT { LONG(x), LONG(y) } });
    // The anchor is mapped without the turn, and the hook gets this one point, not the extent of
    // the text.
    const POINT at = Map(x, y, false);
    switch (Ask(MetafileFigure::kText, { at }, { 1 })) {
    case MetafileHook::kStop:
        return false;
    case MetafileHook::kSkip:
        return true;
    case MetafileHook::kDraw:
        break;
    }
    RECT box {};
    const RECT* rect = nullptr;
    // The rectangle counts only when the options ask to fill or clip with it. The same two flags
    // are all that is passed on to ExtTextOut, so other option bits of the record have no effect
    // there.
    if (clip && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
        const POINT a = Map(clip->left, clip->top, false);
        const POINT b = Map(clip->right, clip->bottom, false);
        box = RECT { std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
            std::max(a.y, b.y) };
        rect = &box;
    }
    m_dc->ExtTextOut(at.x, at.y, options & (ETO_OPAQUE | ETO_CLIPPED), rect, utf8.data(),
        UINT(utf8.size()), nullptr);
    return true;
}

bool MetafilePlayer::Dib(RECT dest, RECT source, std::string_view header, std::string_view bits)
{
    if (m_measure)
        return Poly(MetafileFigure::kCurve, kCallPolygon,
            { POINT { dest.left, dest.top }, POINT { dest.right, dest.bottom } });
    // The header and the pixels become one packed DIB, checked whole.
    std::vector<BYTE> packed(header.size() + bits.size());
    std::memcpy(packed.data(), header.data(), header.size());
    if (!bits.empty())
        std::memcpy(packed.data() + header.size(), bits.data(), bits.size());
    // A DIB that fails the check is passed over, and the play goes on because the answer is true.
    // Windows records give header and pixels as one piece with `bits` empty, enhanced ones give
    // two pieces; the check sees the same packed form either way.
    if (CheckPackedDib(packed.data(), packed.size()) != DibProblem::kOk)
        return true;
    // PaintDib takes a global memory block, so the DIB is copied once more. Between here and
    // GlobalFree the function must not return, or the block is lost.
    HGLOBAL block = GlobalAlloc(GHND, packed.size());
    if (!block)
        return true;
    std::memcpy(GlobalLock(block), packed.data(), packed.size());
    GlobalUnlock(block);
    const POINT a = Map(dest.left, dest.top, false);
    const POINT b = Map(dest.right, dest.bottom, false);
    const RECT target { std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
        std::max(a.y, b.y) };
    // The source rows count from the bottom of a bottom-up DIB.
    const LONG height = GetDibHeight(packed.data());
    RECT from = source;
    // Rows 10 to 30 of a 100-row DIB become 70 to 90. The differences are formed in 64 bits and
    // held to half the LONG range, so that subtracting one result from another still fits.
    if (height > 0) {
        auto hold = [](std::int64_t v) {
            return LONG(std::clamp<std::int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
        };
        from.top = hold(std::int64_t(height) - source.bottom);
        from.bottom = hold(std::int64_t(height) - source.top);
    }
    // A destination that the mapping has shrunk to no width or height is not painted.
    if (target.right > target.left && target.bottom > target.top)
        PaintDib(m_dc, &target, block, &from);
    GlobalFree(block);
    return true;
}

void MetafilePlayer::SelectPen()
{
    if (m_measure)
        return;
    const MetafilePen& pen = m_state.pen;
    const UINT kind = pen.style & PS_STYLE_MASK;
    // Width 0 stays 0, the thinnest line GDI has. A positive width is scaled but kept at 1 or
    // more: 3 units at a scale of 0.1 give 0.3, which would round to 0, and are drawn 1 wide.
    int width = pen.width <= 0 ? 0 : std::max(1, int(std::lround(MapLength(pen.width))));
    // CreatePen keeps dashes and dots at width 1 and would make a wider pen solid, so the pattern
    // is kept and the width given up.
    if (width > 1 && kind != PS_SOLID && kind != PS_INSIDEFRAME && kind != PS_NULL)
        width = 1;
    m_pen.DeleteObject();
    // CreatePen has no user-defined or alternating styles, which belong to extended pens, so these
    // become solid lines.
    m_pen.CreatePen(
        int(kind == PS_USERSTYLE || kind == PS_ALTERNATE ? PS_SOLID : kind), width, pen.color);
    m_dc->SelectObject(&m_pen);
}

void MetafilePlayer::SelectBrush()
{
    if (m_measure)
        return;
    const MetafileBrush& brush = m_state.brush;
    m_brush.DeleteObject();
    CBitmap pattern;
    // The chain ends at the first step that fails, and the brush then goes on to the plain cases
    // below: a pattern that cannot be made shows as a solid brush in brush.color.
    const bool patterned = m_state.pattern && pattern.CreateFromImage(*m_state.pattern)
        && m_brush.CreatePatternBrush(&pattern);
    if (patterned) {
        // The pattern's picture, copied into the brush.
    } else if (brush.style == BS_NULL) {
        m_brush.CreateStockObject(NULL_BRUSH);
    } else if (brush.style == BS_HATCHED && brush.hatch >= HS_HORIZONTAL
        && brush.hatch <= HS_DIAGCROSS) {
        // A hatch number outside the GDI range does not get here and ends in the solid brush.
        m_brush.CreateHatchBrush(brush.hatch, brush.color);
    } else {
        m_brush.CreateSolidBrush(brush.color);
    }
    m_dc->SelectObject(&m_brush);
}

void MetafilePlayer::SelectFont()
{
    if (m_measure)
        return;
    LOGFONT font = m_state.font;
    // The lengths of the mapped unit vectors, so that a rotating or slanting transform still gives
    // a size: with c = 3 and d = 4 the scale is 5 and a height of -12 becomes -60. The height
    // keeps its sign, as a negative one measures the characters and a positive one the whole cell.
    const double yScale = std::hypot(m_total.c, m_total.d);
    const double xScale = std::hypot(m_total.a, m_total.b);
    auto scaled = [](double v) {
        return LONG(std::isfinite(v) ? std::clamp(std::lround(v), -100000L, 100000L) : 0L);
    };
    font.lfHeight = scaled(font.lfHeight * yScale);
    font.lfWidth = scaled(std::fabs(font.lfWidth * xScale));
    // GDI reads a height of 0 as a request for its default size, which would make tiny text large,
    // so a font scaled down to nothing gets a height of one unit.
    if (font.lfHeight == 0 && m_state.font.lfHeight != 0)
        font.lfHeight = -1;
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&font);
    m_dc->SelectObject(&m_font);
}

// Copies the object into m_state and makes the GDI object from that copy. A free slot or one of
// kOther changes nothing, so selecting a palette or an object that was deleted leaves the current
// ones in force.
void MetafilePlayer::SelectLogObject(const LogObject& object)
{
    switch (object.type) {
    case LogObject::kPen:
        m_state.pen = object.pen;
        SelectPen();
        break;
    case LogObject::kBrush:
        m_state.brush = object.brush;
        m_state.pattern = object.pattern;
        SelectBrush();
        break;
    case LogObject::kFont:
        m_state.font = object.font;
        SelectFont();
        break;
    default:
        break;
    }
}

void MetafilePlayer::SelectStock(DWORD index)
{
    LogObject object;
    switch (index) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH: {
        // Indexed straight by the stock number, as these five brushes are the stock objects 0 to 4
        // in GDI, from white to black.
        static constexpr BYTE kGrey[] = { 255, 192, 128, 64, 0 };
        object.type = LogObject::kBrush;
        object.brush.color = RGB(kGrey[index], kGrey[index], kGrey[index]);
        break;
    }
    case NULL_BRUSH:
        object.type = LogObject::kBrush;
        object.brush.style = BS_NULL;
        break;
    case WHITE_PEN:
    case BLACK_PEN:
        object.type = LogObject::kPen;
        object.pen.color = index == WHITE_PEN ? RGB(255, 255, 255) : RGB(0, 0, 0);
        break;
    case NULL_PEN:
        object.type = LogObject::kPen;
        object.pen.style = PS_NULL;
        break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case 13: // SYSTEM_FONT
    case 14: // DEVICE_DEFAULT_FONT
    case 16: // SYSTEM_FIXED_FONT
    case 17: // DEFAULT_GUI_FONT
        object.type = LogObject::kFont;
        object.font = DefaultFont();
        break;
    default:
        return;
    }
    SelectLogObject(object);
}

bool MetafilePlayer::Save()
{
    if (m_saved.size() >= kMostSaved)
        return true;
    m_saved.push_back(m_state);
    // The context is saved along with the state, and its number goes into the pushed copy, where
    // Restore finds it to bring back the colours, modes and clip that State does not restore.
    if (!m_measure)
        m_saved.back().dcSaved = m_dc->SaveDC();
    return true;
}

bool MetafilePlayer::Restore(int relative)
{
    // -n goes back n states; a positive number names the n-th saved.
    std::size_t keep = 0;
    if (relative < 0) {
        // With three saved states, -1 keeps two and takes the third, while 1 keeps none and takes
        // the first. The number is widened before its sign changes, because the most negative int
        // has no positive counterpart. One that names no saved state leaves everything as it is.
        const std::size_t back = std::size_t(-std::int64_t(relative));
        if (back > m_saved.size())
            return true;
        keep = m_saved.size() - back;
    } else {
        if (relative == 0 || std::size_t(relative) > m_saved.size())
            return true;
        keep = std::size_t(relative) - 1;
    }
    // Copied out before the resize, which destroys this entry together with the ones saved after
    // it.
    const State state = m_saved[keep];
    m_saved.resize(keep);
    if (!m_measure && state.dcSaved != 0)
        m_dc->RestoreDC(state.dcSaved);
    m_state = state;
    m_state.dcSaved = 0;
    // m_pen, m_brush and m_font may have been remade since the save, so what the context got back
    // need not match the state any more. The transform comes first because pen and font are scaled
    // by it.
    UpdateTransform();
    SelectPen();
    SelectBrush();
    SelectFont();
    return true;
}

int MetafilePlayer::CreateWmfObject(const LogObject& object)
{
    // Creation records of Windows metafiles carry no index: the object goes to the lowest free
    // slot, and later select and delete records count on that. With slots 0 and 2 taken the next
    // object gets 1. When the table is full the object is dropped.
    for (std::size_t i = 0; i < m_objects.size(); ++i)
        if (m_objects[i].type == LogObject::kNone) {
            m_objects[i] = object;
            return int(i);
        }
    return -1;
}

// `r` is the whole record with its type and size, so the fields start at byte 8. The answer false
// ends the play: it is given for a record too short for its fields or counts and for a stop from
// the hook. A value out of range, an unusable index or an unknown record is passed over with true.
bool MetafilePlayer::EmfRecord(DWORD type, const metafile::Bytes& r)
{
    const std::size_t n = r.size();
    auto need = [&](std::size_t bytes) { return n >= bytes; };
    switch (type) {
    case 2: // polyBezier, polygon, polyline, polyBezierTo, polylineTo
    case 3:
    case 4:
    case 5:
    case 6:
    case 85: // and their 16-bit forms
    case 86:
    case 87:
    case 88:
    case 89: {
        if (!need(28))
            return false;
        const bool wide = type < 85;
        const std::size_t count = r.U32(24);
        // Tested by division, since count * 8 could wrap for a very large count. A record of 60
        // bytes has room for (60 - 28) / 8 = 4 wide points.
        if (count > (n - 28) / (wide ? 8 : 4))
            return false;
        // The 16-bit forms 85 to 89 follow the order of 2 to 6, so taking off 83 lets them share
        // kCalls: 86 becomes 3, a polygon. The first two entries of the table only fill it up to
        // index 2.
        const DWORD kind = wide ? type : type - 83;
        static constexpr int kCalls[]
            = { 0, 0, kCallBezier, kCallPolygon, kCallPolyline, kCallBezierTo, kCallPolylineTo };
        const MetafileFigure figure = kind == 3 ? MetafileFigure::kPolygon
            : kind == 4                         ? MetafileFigure::kPolyline
                                                : MetafileFigure::kBezier;
        return Poly(figure, kCalls[kind], ReadPoints(r, 28, count, wide));
    }
    case 7: // polyPolyline, polyPolygon and their 16-bit forms
    case 8:
    case 90:
    case 91: {
        if (!need(32))
            return false;
        const bool wide = type < 90;
        const std::size_t parts = r.U32(24);
        const std::size_t total = r.U32(28);
        if (parts > (n - 32) / 4)
            return false;
        const std::size_t at = 32 + parts * 4;
        if (total > (n - at) / (wide ? 8 : 4))
            return false;
        std::vector<int> counts;
        std::size_t sum = 0;
        for (std::size_t i = 0; i < parts; ++i) {
            const DWORD count = r.U32(32 + i * 4);
            // `sum` has stayed within `total` so far, so this difference cannot go below zero,
            // whereas sum + count might wrap. Together with the test after the loop it makes the
            // parts cover the points exactly.
            if (count > total - sum)
                return false;
            sum += count;
            counts.push_back(int(count));
        }
        if (sum != total)
            return false;
        const bool polygon = type == 8 || type == 91;
        return PolyPoly(polygon ? MetafileFigure::kPolyPolygon : MetafileFigure::kPolyPolyline,
            ReadPoints(r, at, total, wide), std::move(counts));
    }
    case 9: // SetWindowExtEx
    case 11: // SetViewportExtEx
        if (!need(16))
            return false;
        // An extent of zero has no scale, so the record is ignored and the old extents stay, both
        // axes together.
        if (r.S32(8) == 0 || r.S32(12) == 0)
            return true;
        if (type == 9) {
            m_state.winExtX = r.S32(8);
            m_state.winExtY = r.S32(12);
        } else {
            m_state.vpExtX = r.S32(8);
            m_state.vpExtY = r.S32(12);
        }
        UpdateTransform();
        return true;
    case 10: // SetWindowOrgEx
    case 12: // SetViewportOrgEx
        if (!need(16))
            return false;
        if (type == 10) {
            m_state.winOrgX = r.S32(8);
            m_state.winOrgY = r.S32(12);
        } else {
            m_state.vpOrgX = r.S32(8);
            m_state.vpOrgY = r.S32(12);
        }
        UpdateTransform();
        return true;
    case 31: // ScaleViewportExtEx
    case 32: // ScaleWindowExtEx
        if (!need(24))
            return false;
        // A zero factor or divisor voids the record. Otherwise an extent is multiplied by the
        // first number of its pair and divided by the second: 100 with 3 and 2 becomes 150. The
        // extents are doubles, so repeated scaling loses no whole units.
        if (r.S32(12) == 0 || r.S32(20) == 0 || r.S32(8) == 0 || r.S32(16) == 0)
            return true;
        if (type == 31) {
            m_state.vpExtX = m_state.vpExtX * r.S32(8) / r.S32(12);
            m_state.vpExtY = m_state.vpExtY * r.S32(16) / r.S32(20);
        } else {
            m_state.winExtX = m_state.winExtX * r.S32(8) / r.S32(12);
            m_state.winExtY = m_state.winExtY * r.S32(16) / r.S32(20);
        }
        UpdateTransform();
        return true;
    case 17: // SetMapMode
        if (!need(12))
            return false;
        if (r.U32(8) >= MM_TEXT && r.U32(8) <= MM_ANISOTROPIC)
            m_state.mapMode = int(r.U32(8));
        UpdateTransform();
        return true;
    case 18: // SetBkMode
    case 19: // SetPolyFillMode
    case 20: // SetROP2
    case 22: // SetTextAlign
    case 24: // SetTextColor
    case 25: // SetBkColor
        if (!need(12))
            return false;
        if (m_measure)
            return true;
        // Modes outside what GDI defines are ignored. The alignment is masked instead: TA_CENTER
        // includes the bit of TA_RIGHT and TA_BASELINE that of TA_BOTTOM, so the three names let
        // left, right, centre, top, bottom and baseline through.
        if (type == 18 && (r.U32(8) == TRANSPARENT || r.U32(8) == OPAQUE))
            m_dc->SetBkMode(int(r.U32(8)));
        else if (type == 19 && (r.U32(8) == ALTERNATE || r.U32(8) == WINDING))
            m_dc->SetPolyFillMode(int(r.U32(8)));
        else if (type == 20 && r.U32(8) >= R2_BLACK && r.U32(8) <= R2_WHITE)
            m_dc->SetROP2(int(r.U32(8)));
        else if (type == 22)
            m_dc->SetTextAlign(r.U32(8) & (TA_UPDATECP | TA_CENTER | TA_BASELINE));
        else if (type == 24)
            m_dc->SetTextColor(Colour(r.U32(8)));
        else if (type == 25)
            m_dc->SetBkColor(Colour(r.U32(8)));
        return true;
    case 27: // MoveToEx
    case 54: // LineTo
        if (!need(16))
            return false;
        if (type == 27)
            MoveTo(r.S32(8), r.S32(12));
        else
            LineTo(r.S32(8), r.S32(12));
        return true;
    case 29: // ExcludeClipRect
    case 30: // IntersectClipRect
        if (!need(24))
            return false;
        ClipRect(RECT { r.S32(8), r.S32(12), r.S32(16), r.S32(20) }, type == 29);
        return true;
    case 33: // SaveDC
        return Save();
    case 34: // RestoreDC
        if (!need(12))
            return false;
        return Restore(r.S32(8));
    case 35: // SetWorldTransform
    case 36: { // ModifyWorldTransform
        if (!need(type == 35 ? 32 : 36))
            return false;
        Affine x;
        x.a = r.F32(8);
        x.b = r.F32(12);
        x.c = r.F32(16);
        x.d = r.F32(20);
        x.e = r.F32(24);
        x.f = r.F32(28);
        if (!x.Finite())
            return true;
        // The setting record is treated as mode 4. Mode 2 applies the new transform before the one
        // in force and mode 3 after it: with a doubling in force, a shift by 3 gives 2x + 6 in
        // mode 2 and 2x + 3 in mode 3. Other modes change nothing.
        const DWORD mode = type == 35 ? 4 : r.U32(32);
        if (mode == 1)
            m_state.world = Affine();
        else if (mode == 2)
            m_state.world = m_state.world.After(x);
        else if (mode == 3)
            m_state.world = x.After(m_state.world);
        else if (mode == 4)
            m_state.world = x;
        UpdateTransform();
        // The pen's width and the font's size were worked out for the old scale, so both are made
        // again; the brush does not depend on it.
        SelectPen();
        SelectFont();
        return true;
    }
    case 37: // SelectObject
    case 40: { // DeleteObject
        if (!need(12))
            return false;
        const DWORD index = r.U32(8);
        // The high bit marks a stock object, whose number is in the other bits; such objects are
        // not in m_objects.
        if (type == 37 && (index & 0x80000000u)) {
            SelectStock(index & 0x7FFFFFFFu);
            return true;
        }
        // Slot 0 stands for the metafile itself in enhanced files, so it is not selected, filled
        // or deleted here.
        if (index == 0 || index >= m_objects.size())
            return true;
        if (type == 37)
            SelectLogObject(m_objects[index]);
        else
            m_objects[index] = LogObject();
        return true;
    }
    case 38: { // CreatePen
        if (!need(28))
            return false;
        const DWORD index = r.U32(8);
        if (index == 0 || index >= m_objects.size())
            return true;
        LogObject& object = m_objects[index];
        // Emptied first, so that nothing of an earlier object in this slot survives, such as the
        // picture of a pattern brush.
        object = LogObject();
        object.type = LogObject::kPen;
        object.pen.style = r.U32(12);
        object.pen.width = r.S32(16);
        object.pen.color = Colour(r.U32(24));
        return true;
    }
    case 95: { // ExtCreatePen
        if (!need(52))
            return false;
        const DWORD index = r.U32(8);
        if (index == 0 || index >= m_objects.size())
            return true;
        LogObject& object = m_objects[index];
        object = LogObject();
        object.type = LogObject::kPen;
        const DWORD style = r.U32(28);
        object.pen.style = style;
        // A cosmetic pen is one pixel wide whatever the mapping.
        object.pen.width = (style & PS_TYPE_MASK) == PS_GEOMETRIC ? r.S32(32) : 0;
        object.pen.color = Colour(r.U32(40));
        // An extended pen draws with a brush of its own. A null brush leaves no mark, which a null
        // pen expresses here.
        if (r.U32(36) == BS_NULL)
            object.pen.style = PS_NULL;
        return true;
    }
    case 39: { // CreateBrushIndirect
        if (!need(24))
            return false;
        const DWORD index = r.U32(8);
        if (index == 0 || index >= m_objects.size())
            return true;
        LogObject& object = m_objects[index];
        object = LogObject();
        object.type = LogObject::kBrush;
        // Styles other than null and hatched are drawn solid in the record's colour; pattern
        // brushes have the records 93 and 94.
        object.brush.style = r.U32(12) == BS_NULL || r.U32(12) == BS_HATCHED ? r.U32(12) : BS_SOLID;
        object.brush.color = Colour(r.U32(16));
        object.brush.hatch = int(r.U32(20));
        return true;
    }
    case 93: // CreateMonoBrush
    case 94: { // CreateDIBPatternBrushPt
        if (!need(32))
            return false;
        const DWORD index = r.U32(8);
        const std::size_t offBmi = r.U32(16), cbBmi = r.U32(20);
        const std::size_t offBits = r.U32(24), cbBits = r.U32(28);
        if (!r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits))
            return false;
        if (index == 0 || index >= m_objects.size())
            return true;
        LogObject& object = m_objects[index];
        object = LogObject();
        object.type = LogObject::kBrush;
        object.brush.style = BS_PATTERN;
        // The colour that shows when PatternOf finds no usable picture, since SelectBrush then has
        // no pattern and makes a solid brush.
        object.brush.color = RGB(0, 0, 0);
        // The header and the pixels as one packed DIB.
        std::string dib(r.Sub(offBmi, cbBmi));
        dib.append(r.Sub(offBits, cbBits));
        object.pattern = PatternOf(dib);
        return true;
    }
    case 82: { // ExtCreateFontIndirectW
        if (!need(104))
            return false;
        const DWORD index = r.U32(8);
        if (index == 0 || index >= m_objects.size())
            return true;
        LogObject& object = m_objects[index];
        object = LogObject();
        object.type = LogObject::kFont;
        LOGFONT& font = object.font;
        font.lfHeight = r.S32(12);
        font.lfWidth = r.S32(16);
        font.lfEscapement = r.S32(20);
        font.lfOrientation = r.S32(24);
        font.lfWeight = r.S32(28);
        font.lfItalic = r.U8(32);
        font.lfUnderline = r.U8(33);
        font.lfStrikeOut = r.U8(34);
        font.lfCharSet = r.U8(35);
        font.lfOutPrecision = r.U8(36);
        font.lfClipPrecision = r.U8(37);
        font.lfQuality = r.U8(38);
        font.lfPitchAndFamily = r.U8(39);
        std::size_t length = 0;
        // The face name has 32 UTF-16 units from byte 40 on and may fill them without a
        // terminator, so the count stops at that limit. The 104 bytes asked for above are just 40
        // + 64.
        while (length < 32 && r.U16(40 + 2 * length) != 0)
            ++length;
        const std::string face = Utf16ToUtf8(r.Sub(40, 64), length);
        std::strncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
        font.lfFaceName[LF_FACESIZE - 1] = '\0';
        return true;
    }
    case 42: // Ellipse
    case 43: // Rectangle
    case 44: { // RoundRect
        if (!need(type == 44 ? 32 : 24))
            return false;
        const RECT box { r.S32(8), r.S32(12), r.S32(16), r.S32(20) };
        const POINT corner = type == 44 ? POINT { r.S32(24), r.S32(28) } : POINT {};
        return Figure(type == 42 ? kCallEllipse
                : type == 43     ? kCallRectangle
                                 : kCallRoundRect,
            box, corner, {}, {});
    }
    case 45: // Arc, Chord, Pie, ArcTo
    case 46:
    case 47:
    case 55: {
        if (!need(40))
            return false;
        const RECT box { r.S32(8), r.S32(12), r.S32(16), r.S32(20) };
        const POINT start { r.S32(24), r.S32(28) };
        const POINT end { r.S32(32), r.S32(36) };
        const int call = type == 45 ? kCallArc
            : type == 46            ? kCallChord
            : type == 47            ? kCallPie
                                    : kCallArcTo;
        return Figure(call, box, {}, start, end);
    }
    case 59: // BeginPath ... StrokePath, FlattenPath, WidenPath, AbortPath
    case 60:
    case 61:
    case 62:
    case 63:
    case 64:
    case 65:
    case 66:
    case 68:
        // The player keeps no path of its own: between BeginPath and EndPath the other records
        // draw on the same context, which gathers their figures into its path. A measuring run has
        // no context, so there is nothing to do.
        if (m_measure)
            return true;
        switch (type) {
        case 59:
            m_dc->BeginPath();
            break;
        case 60:
            m_dc->EndPath();
            break;
        case 61:
            m_dc->CloseFigure();
            break;
        case 62:
            m_dc->FillPath();
            break;
        case 63:
            m_dc->StrokeAndFillPath();
            break;
        case 64:
            m_dc->StrokePath();
            break;
        case 65:
            m_dc->FlattenPath();
            break;
        case 66:
            m_dc->WidenPath();
            break;
        default:
            m_dc->AbortPath();
            break;
        }
        return true;
    case 83: // ExtTextOutA
    case 84: { // ExtTextOutW
        if (!need(76))
            return false;
        const double x = r.S32(36);
        const double y = r.S32(40);
        const std::size_t count = r.U32(44);
        const std::size_t offset = r.U32(48);
        const UINT options = r.U32(52);
        const RECT clip { r.S32(56), r.S32(60), r.S32(64), r.S32(68) };
        const std::size_t unit = type == 84 ? 2 : 1;
        // The count is held to the record's size before it is multiplied, so that count * unit
        // stays small. The offset counts from the start of the record.
        if (count > n / unit || !r.Has(offset, count * unit))
            return false;
        const std::string text = type == 84 ? Utf16ToUtf8(r.Sub(offset, count * 2), count)
                                            : Latin1ToUtf8(r.Sub(offset, count));
        return Text(x, y, options, &clip, text);
    }
    case 81: { // StretchDIBits
        if (!need(80))
            return false;
        const std::size_t offBmi = r.U32(48), cbBmi = r.U32(52);
        const std::size_t offBits = r.U32(56), cbBits = r.U32(60);
        // Unlike the blits below, this record must bring a DIB header: an empty one ends the play.
        if (!r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits) || cbBmi == 0)
            return false;
        const LONG xDest = r.S32(24), yDest = r.S32(28);
        const LONG xSrc = r.S32(32), ySrc = r.S32(36), cxSrc = r.S32(40), cySrc = r.S32(44);
        const LONG cxDest = r.S32(72), cyDest = r.S32(76);
        // The edges are added in 64 bits and then narrowed, so that a large origin plus a size is
        // no signed overflow. A negative size gives a reversed destination, which Dib sorts after
        // mapping.
        return Dib(RECT { xDest, yDest, LONG(std::int64_t(xDest) + cxDest),
                       LONG(std::int64_t(yDest) + cyDest) },
            RECT { xSrc, ySrc, LONG(std::int64_t(xSrc) + cxSrc), LONG(std::int64_t(ySrc) + cySrc) },
            r.Sub(offBmi, cbBmi), r.Sub(offBits, cbBits));
    }
    case 76: // BitBlt, StretchBlt
    case 77: {
        if (!need(type == 76 ? 100 : 108))
            return false;
        const LONG xDest = r.S32(24), yDest = r.S32(28), cx = r.S32(32), cy = r.S32(36);
        const std::size_t offBmi = r.U32(84), cbBmi = r.U32(88);
        const std::size_t offBits = r.U32(92), cbBits = r.U32(96);
        const RECT dest { xDest, yDest, LONG(std::int64_t(xDest) + cx),
            LONG(std::int64_t(yDest) + cy) };
        if (cbBmi == 0) {
            // No source: the brush fills the rectangle.
            const MetafilePen pen = m_state.pen;
            // The fill is to have no outline, so the pen is put aside for this one figure and
            // selected again whatever Figure answers. Without an outline GDI leaves out the last
            // column and row of a rectangle, which the 1 added to right and bottom makes up for.
            m_state.pen.style = PS_NULL;
            SelectPen();
            const bool ok = Figure(kCallRectangle,
                RECT { dest.left, dest.top, dest.right + 1, dest.bottom + 1 }, {}, {}, {});
            m_state.pen = pen;
            SelectPen();
            return ok;
        }
        if (!r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits))
            return false;
        const LONG xSrc = r.S32(44), ySrc = r.S32(48);
        // StretchBlt carries a source size of its own, while BitBlt uses the destination's size
        // for both.
        const LONG cxSrc = type == 77 ? r.S32(100) : cx;
        const LONG cySrc = type == 77 ? r.S32(104) : cy;
        return Dib(dest,
            RECT { xSrc, ySrc, LONG(std::int64_t(xSrc) + cxSrc), LONG(std::int64_t(ySrc) + cySrc) },
            r.Sub(offBmi, cbBmi), r.Sub(offBits, cbBits));
    }
    default:
        // Clipping regions and paths, palettes, colour management,
        // comments and the rest change nothing that is drawn here.
        return true;
    }
}

// `p` starts after the record's size and function words, so offsets count from 0. The answers mean
// the same as in EmfRecord: false ends the play, true goes on, also after a record that is passed
// over.
bool MetafilePlayer::WmfRecord(WORD function, const metafile::Bytes& p)
{
    const std::size_t n = p.size();
    auto need = [&](std::size_t bytes) { return n >= bytes; };
    // The 16-bit records give their arguments last first.
    auto box = [&](std::size_t at) {
        // Stored as bottom, right, top, left: the words 50, 100, 10, 20 give the rectangle 20, 10
        // to 100, 50.
        return RECT { p.S16(at + 6), p.S16(at + 4), p.S16(at + 2), p.S16(at) };
    };
    switch (function) {
    case 0x0201: // SetBkColor
    case 0x0209: // SetTextColor
        if (!need(4))
            return false;
        if (!m_measure) {
            if (function == 0x0201)
                m_dc->SetBkColor(Colour(p.U32(0)));
            else
                m_dc->SetTextColor(Colour(p.U32(0)));
        }
        return true;
    case 0x0102: // SetBkMode
    case 0x0104: // SetROP2
    case 0x0106: // SetPolyFillMode
    case 0x012E: // SetTextAlign
        if (!need(2))
            return false;
        if (m_measure)
            return true;
        if (function == 0x0102 && (p.U16(0) == TRANSPARENT || p.U16(0) == OPAQUE))
            m_dc->SetBkMode(p.U16(0));
        else if (function == 0x0104 && p.U16(0) >= R2_BLACK && p.U16(0) <= R2_WHITE)
            m_dc->SetROP2(p.U16(0));
        else if (function == 0x0106 && (p.U16(0) == ALTERNATE || p.U16(0) == WINDING))
            m_dc->SetPolyFillMode(p.U16(0));
        else if (function == 0x012E)
            m_dc->SetTextAlign(p.U16(0) & (TA_UPDATECP | TA_CENTER | TA_BASELINE));
        return true;
    case 0x020B: // SetWindowOrg
    case 0x020C: // SetWindowExt
    case 0x020F: // OffsetWindowOrg
        if (!need(4))
            return false;
        if (function == 0x020B) {
            m_state.winOrgY = p.S16(0);
            m_state.winOrgX = p.S16(2);
        } else if (function == 0x020F) {
            m_state.winOrgY += p.S16(0);
            m_state.winOrgX += p.S16(2);
        } else {
            // An extent of no size keeps the one before.
            if (p.S16(0) != 0)
                m_state.winExtY = p.S16(0);
            if (p.S16(2) != 0)
                m_state.winExtX = p.S16(2);
        }
        UpdateTransform();
        // A new window changes the scale, so the pen's width and the font's size are worked out
        // again, after the transform they depend on.
        SelectPen();
        SelectFont();
        return true;
    case 0x0410: // ScaleWindowExt
        if (!need(8))
            return false;
        // The words are the divisor and factor for y, then the divisor and factor for x. One zero
        // among them voids the whole record.
        if (p.S16(0) != 0 && p.S16(2) != 0 && p.S16(4) != 0 && p.S16(6) != 0) {
            m_state.winExtY = m_state.winExtY * p.S16(2) / p.S16(0);
            m_state.winExtX = m_state.winExtX * p.S16(6) / p.S16(4);
            UpdateTransform();
        }
        return true;
    case 0x0214: // MoveTo
    case 0x0213: // LineTo
        if (!need(4))
            return false;
        if (function == 0x0214)
            MoveTo(p.S16(2), p.S16(0));
        else
            LineTo(p.S16(2), p.S16(0));
        return true;
    case 0x0324: // Polygon
    case 0x0325: { // Polyline
        if (!need(2))
            return false;
        const std::size_t count = p.U16(0);
        if (count > (n - 2) / 4)
            return false;
        const bool polygon = function == 0x0324;
        return Poly(polygon ? MetafileFigure::kPolygon : MetafileFigure::kPolyline,
            polygon ? kCallPolygon : kCallPolyline, ReadPoints(p, 2, count, false));
    }
    case 0x0538: { // PolyPolygon
        if (!need(2))
            return false;
        const std::size_t parts = p.U16(0);
        if (parts > (n - 2) / 2)
            return false;
        std::vector<int> counts;
        std::size_t total = 0;
        for (std::size_t i = 0; i < parts; ++i) {
            counts.push_back(p.U16(2 + i * 2));
            total += p.U16(2 + i * 2);
        }
        const std::size_t at = 2 + parts * 2;
        // One test after the loop is enough: at most 65535 counts of at most 65535 points add up
        // to less than 2 to the 32nd, so the sum cannot have wrapped.
        if (total > (n - at) / 4)
            return false;
        return PolyPoly(
            MetafileFigure::kPolyPolygon, ReadPoints(p, at, total, false), std::move(counts));
    }
    case 0x041B: // Rectangle
    case 0x0418: // Ellipse
        if (!need(8))
            return false;
        return Figure(function == 0x041B ? kCallRectangle : kCallEllipse, box(0), {}, {}, {});
    case 0x061C: // RoundRect
        if (!need(12))
            return false;
        return Figure(kCallRoundRect, box(4), POINT { p.S16(2), p.S16(0) }, {}, {});
    case 0x0817: // Arc, Pie, Chord
    case 0x081A:
    case 0x0830: {
        if (!need(16))
            return false;
        // The end point comes first in the record, then the start, then the box at byte 8, each
        // with y before x.
        const POINT end { p.S16(2), p.S16(0) };
        const POINT start { p.S16(6), p.S16(4) };
        const int call = function == 0x0817 ? kCallArc : function == 0x081A ? kCallPie : kCallChord;
        return Figure(call, box(8), {}, start, end);
    }
    case 0x0521: { // TextOut
        if (!need(2))
            return false;
        const std::size_t count = p.U16(0);
        // The characters are padded to a whole word, and y and x follow: with 5 characters the
        // text takes bytes 2 to 7, y is at 8 and x at 10. The padded length is tested against n -
        // 2 first, so that the second subtraction cannot wrap.
        const std::size_t padded = count + (count & 1);
        if (padded > n - 2 || n - 2 - padded < 4)
            return false;
        const std::string_view characters = p.Sub(2, count);
        return Text(p.S16(4 + padded), p.S16(2 + padded), 0, nullptr,
            Latin1ToUtf8(characters.substr(0, characters.find('\0'))));
    }
    case 0x0A32: { // ExtTextOut
        if (!need(8))
            return false;
        const int y = p.S16(0);
        const int x = p.S16(2);
        const std::size_t count = p.U16(4);
        const UINT options = p.U16(6);
        std::size_t at = 8;
        RECT clip {};
        // The rectangle is in the record only when one of these flags is set, and it moves the
        // characters from byte 8 to byte 16. Its words run left, top, right, bottom, unlike the
        // reversed boxes of the shape records.
        if (options & (ETO_OPAQUE | ETO_CLIPPED)) {
            if (!need(16))
                return false;
            clip = RECT { p.S16(8), p.S16(10), p.S16(12), p.S16(14) };
            at = 16;
        }
        if (count > n - at)
            return false;
        // The text ends at its first zero byte; without one, find answers npos and the whole count
        // is kept.
        const std::string_view characters = p.Sub(at, count);
        return Text(
            x, y, options, &clip, Latin1ToUtf8(characters.substr(0, characters.find('\0'))));
    }
    case 0x02FA: { // CreatePenIndirect
        if (!need(10))
            return false;
        LogObject object;
        object.type = LogObject::kPen;
        object.pen.style = p.U16(0);
        object.pen.width = p.S16(2);
        object.pen.color = Colour(p.U32(6));
        CreateWmfObject(object);
        return true;
    }
    case 0x02FC: { // CreateBrushIndirect
        if (!need(8))
            return false;
        LogObject object;
        object.type = LogObject::kBrush;
        const WORD style = p.U16(0);
        object.brush.style = style == BS_NULL || style == BS_HATCHED ? style : BS_SOLID;
        object.brush.color = Colour(p.U32(2));
        object.brush.hatch = p.U16(6);
        CreateWmfObject(object);
        return true;
    }
    case 0x0142: // DibCreatePatternBrush
    case 0x01F9: { // CreatePatternBrush
        LogObject object;
        object.type = LogObject::kBrush;
        object.brush.style = BS_PATTERN;
        object.brush.color = RGB(0, 0, 0);
        // A packed DIB after the style and colour-use words (not in the
        // old bitmap form of a BS_PATTERN style, which stands in as black).
        if (function == 0x0142 && need(4) && p.U16(0) != BS_PATTERN)
            object.pattern = PatternOf(p.Sub(4, n - 4));
        // The slot is taken even when no picture could be read; otherwise the indexes of the
        // objects created later would shift.
        CreateWmfObject(object);
        return true;
    }
    case 0x02FB: { // CreateFontIndirect
        if (!need(18))
            return false;
        LogObject object;
        object.type = LogObject::kFont;
        LOGFONT& font = object.font;
        font.lfHeight = p.S16(0);
        font.lfWidth = p.S16(2);
        font.lfEscapement = p.S16(4);
        font.lfOrientation = p.S16(6);
        font.lfWeight = p.S16(8);
        font.lfItalic = p.U8(10);
        font.lfUnderline = p.U8(11);
        font.lfStrikeOut = p.U8(12);
        font.lfCharSet = p.U8(13);
        font.lfOutPrecision = p.U8(14);
        font.lfClipPrecision = p.U8(15);
        font.lfQuality = p.U8(16);
        font.lfPitchAndFamily = p.U8(17);
        // The face name is what follows byte 18, at most 31 bytes of it, and may lack its
        // terminator. Characters above 0x7F take two bytes in UTF-8, so the name can grow and is
        // cut again to fit lfFaceName.
        const std::string_view face = p.Sub(18, std::min<std::size_t>(n - 18, LF_FACESIZE - 1));
        const std::string name = Latin1ToUtf8(face.substr(0, face.find('\0')));
        std::strncpy(font.lfFaceName, name.c_str(), LF_FACESIZE - 1);
        font.lfFaceName[LF_FACESIZE - 1] = '\0';
        CreateWmfObject(object);
        return true;
    }
    case 0x00F7: // CreatePalette
    case 0x06FF: { // CreateRegion: they take a place in the table
        LogObject object;
        object.type = LogObject::kOther;
        CreateWmfObject(object);
        return true;
    }
    case 0x012D: // SelectObject
    case 0x01F0: { // DeleteObject
        if (!need(2))
            return false;
        const std::size_t index = p.U16(0);
        // Slot 0 is an ordinary slot here, unlike in enhanced metafiles. An index past the table
        // is ignored.
        if (index >= m_objects.size())
            return true;
        if (function == 0x012D)
            SelectLogObject(m_objects[index]);
        else
            m_objects[index] = LogObject();
        return true;
    }
    case 0x0415: // ExcludeClipRect
    case 0x0416: // IntersectClipRect
        if (!need(8))
            return false;
        ClipRect(box(0), function == 0x0415);
        return true;
    case 0x001E: // SaveDC
        return Save();
    case 0x0127: // RestoreDC
        if (!need(2))
            return false;
        return Restore(p.S16(0));
    case 0x0F43: { // StretchDIB
        if (!need(22))
            return false;
        // Arguments last first: height, width, y and x of the source from byte 6, the same for the
        // destination from byte 14, then the packed DIB from byte 22. Dib takes it whole as
        // `header`.
        const RECT source { p.S16(12), p.S16(10), LONG(p.S16(12) + p.S16(8)),
            LONG(p.S16(10) + p.S16(6)) };
        const RECT dest { p.S16(20), p.S16(18), LONG(p.S16(20) + p.S16(16)),
            LONG(p.S16(18) + p.S16(14)) };
        return Dib(dest, source, p.Sub(22, n - 22), {});
    }
    case 0x0B41: { // DibStretchBlt
        if (!need(20))
            return false;
        // The same fields as in StretchDIB, each two bytes earlier, as this record has no
        // colour-use word.
        const RECT source { p.S16(10), p.S16(8), LONG(p.S16(10) + p.S16(6)),
            LONG(p.S16(8) + p.S16(4)) };
        const RECT dest { p.S16(18), p.S16(16), LONG(p.S16(18) + p.S16(14)),
            LONG(p.S16(16) + p.S16(12)) };
        return Dib(dest, source, p.Sub(20, n - 20), {});
    }
    case 0x0940: { // DibBitBlt
        if (!need(16))
            return false;
        const RECT dest { p.S16(14), p.S16(12), LONG(p.S16(14) + p.S16(10)),
            LONG(p.S16(12) + p.S16(8)) };
        // The record has a single size, so source and destination share the width at byte 10 and
        // the height at byte 8.
        const RECT source { p.S16(6), p.S16(4), LONG(p.S16(6) + p.S16(10)),
            LONG(p.S16(4) + p.S16(8)) };
        return Dib(dest, source, p.Sub(16, n - 16), {});
    }
    default:
        return true;
    }
}

bool MetafilePlayer::PlayEnhanced()
{
    const std::string_view bytes(
        reinterpret_cast<const char*>(m_metafile.m_bits.data()), m_metafile.m_bits.size());
    metafile::EmfHeader header;
    if (!metafile::ReadEmfHeader(bytes, &header))
        return false;
    // The reference device's pixels a millimetre.
    double ppmX = 0.0, ppmY = 0.0;
    // The size in micrometres is finer and is preferred to the one in millimetres. A device 1920
    // pixels and 508 millimetres wide gives 1920 / 508 = 3.78 pixels a millimetre either way.
    if (header.micrometres.cx > 0 && header.micrometres.cy > 0) {
        ppmX = header.device.cx * 1000.0 / header.micrometres.cx;
        ppmY = header.device.cy * 1000.0 / header.micrometres.cy;
    } else if (header.millimetres.cx > 0 && header.millimetres.cy > 0) {
        ppmX = double(header.device.cx) / header.millimetres.cx;
        ppmY = double(header.device.cy) / header.millimetres.cy;
    }
    // Written as a negated test, so that zero, infinity and not-a-number all end in the default of
    // 96 pixels an inch.
    if (!(ppmX > 0.0 && ppmY > 0.0 && std::isfinite(ppmX) && std::isfinite(ppmY))) {
        ppmX = 96.0 / 25.4;
        ppmY = 96.0 / 25.4;
    }
    m_pixelsPerMmX = ppmX;
    m_pixelsPerMmY = ppmY;
    // The frame (hundredths of a millimetre) fills the target; without one
    // the bounds do.
    double x0 = header.frame.left * ppmX / 100.0;
    double y0 = header.frame.top * ppmY / 100.0;
    // At 3.78 pixels a millimetre a frame 2540 hundredths wide comes to 96 device pixels.
    double w = (double(header.frame.right) - header.frame.left) * ppmX / 100.0;
    double h = (double(header.frame.bottom) - header.frame.top) * ppmY / 100.0;
    if (!(w > 0.0 && h > 0.0)) {
        x0 = header.bounds.left;
        y0 = header.bounds.top;
        // The bounds include their last pixel, hence the 1: bounds from 0 to 99 are 100 wide.
        w = double(header.bounds.right) - header.bounds.left + 1.0;
        h = double(header.bounds.bottom) - header.bounds.top + 1.0;
    }
    if (!(w > 0.0 && h > 0.0))
        return false;
    // Takes device pixels to the target, with (x0, y0) landing on its top left corner. m_frame and
    // the pixels a millimetre must be in place before the first UpdateTransform, which uses both.
    m_frame.a = (double(m_target.right) - m_target.left) / w;
    m_frame.d = (double(m_target.bottom) - m_target.top) / h;
    m_frame.e = m_target.left - x0 * m_frame.a;
    m_frame.f = m_target.top - y0 * m_frame.d;
    m_objects.assign(
        std::min<std::size_t>(std::max<WORD>(header.handles, 1), kMostObjects), LogObject());
    UpdateTransform();
    // The play starts with the pen, brush and font of a fresh State, so what the caller had
    // selected does not show in the figures.
    SelectPen();
    SelectBrush();
    SelectFont();
    const metafile::WalkResult walked = metafile::WalkEmfRecords(bytes,
        [this](DWORD type, const metafile::Bytes& record) { return EmfRecord(type, record); });
    // Ending in any other way counts as a failure, but what was drawn up to that point stays on
    // the context.
    return walked == metafile::WalkResult::kDone;
}

bool MetafilePlayer::PlayWindows()
{
    const std::string_view bytes(
        reinterpret_cast<const char*>(m_metafile.m_bits.data()), m_metafile.m_bits.size());
    metafile::WmfHeader header;
    if (!metafile::ReadWmfHeader(bytes, &header))
        return false;
    const RECT& frame = m_metafile.m_frame;
    // The window starts as the frame that SetWindowsBits worked out and holds until window records
    // of the metafile replace it. An extent may be negative, which mirrors the picture, but not
    // zero, since the target's size is divided by it.
    m_state.winOrgX = frame.left;
    m_state.winOrgY = frame.top;
    m_state.winExtX = double(frame.right) - frame.left;
    m_state.winExtY = double(frame.bottom) - frame.top;
    if (m_state.winExtX == 0.0 || m_state.winExtY == 0.0)
        return false;
    m_objects.assign(header.objects, LogObject());
    UpdateTransform();
    SelectPen();
    SelectBrush();
    SelectFont();
    const metafile::WalkResult walked
        = metafile::WalkWmfRecords(bytes, [this](WORD function, std::string_view params) {
              return WmfRecord(function, metafile::Bytes(params));
          });
    return walked == metafile::WalkResult::kDone;
}

bool MetafilePlayer::MeasureWindows(const CMetafile& metafile, RECT* box)
{
    // The 1 x 1 target does not matter, because m_measure makes m_total the identity. The flag has
    // to be set before a record is played, as there is no context to draw on.
    MetafilePlayer player(metafile, nullptr, RECT { 0, 0, 1, 1 }, {});
    player.m_measure = true;
    const std::string_view bytes(
        reinterpret_cast<const char*>(metafile.m_bits.data()), metafile.m_bits.size());
    metafile::WmfHeader header;
    if (!metafile::ReadWmfHeader(bytes, &header))
        return false;
    player.m_objects.assign(header.objects, LogObject());
    player.UpdateTransform();
    // The result of the walk is left aside, so a metafile that breaks off still gives the box of
    // what came before. When nothing was drawn the box is all zeros and the answer false.
    metafile::WalkWmfRecords(bytes, [&player](WORD function, std::string_view params) {
        return player.WmfRecord(function, metafile::Bytes(params));
    });
    *box = player.m_box;
    return player.m_hasBox;
}

BOOL CMetafile::SetEnhancedBits(const BYTE* bits, std::size_t size)
{
    // Emptied before the checks, so that a failed call leaves no metafile behind, not the previous
    // one.
    Reset();
    if (!bits || size == 0)
        return FALSE;
    const std::string_view bytes(reinterpret_cast<const char*>(bits), size);
    metafile::EmfHeader header;
    if (!metafile::ReadEmfHeader(bytes, &header))
        return FALSE;
    // The length the header states is what is kept; bytes after the end of the metafile are
    // dropped.
    m_bits.assign(bits, bits + header.totalBytes);
    m_kind = kEnhanced;
    return TRUE;
}

BOOL CMetafile::SetWindowsBits(
    const BYTE* bits, std::size_t size, const PlaceableMetaHeader* placeable)
{
    Reset();
    if (!bits || size == 0)
        return FALSE;
    const std::string_view bytes(reinterpret_cast<const char*>(bits), size);
    metafile::WmfHeader header;
    if (!metafile::ReadWmfHeader(bytes, &header))
        return FALSE;
    m_bits.assign(bits, bits + header.totalBytes);
    m_kind = kWindows;
    // The corners may come in either order, as a reversed side just mirrors the picture, but a
    // side of no size cannot serve as a window.
    if (placeable && placeable->right != placeable->left && placeable->bottom != placeable->top) {
        m_frame = RECT { placeable->left, placeable->top, placeable->right, placeable->bottom };
        return TRUE;
    }
    // The window the metafile sets, else the box of what it draws.
    bool hasOrg = false, hasExt = false;
    RECT frame {};
    metafile::WalkWmfRecords(bytes, [&](WORD function, std::string_view params) {
        const metafile::Bytes p(params);
        // The first origin and the first usable extent count, and the walk ends once both are
        // known. Until then frame.right and frame.bottom hold the extents, not edges; the sum
        // below makes edges of them: origin 10, 20 and extent 100, 50 give 10, 20 to 110, 70.
        if (function == 0x020B && !hasOrg && p.Has(0, 4)) {
            hasOrg = true;
            frame.top = p.S16(0);
            frame.left = p.S16(2);
        } else if (function == 0x020C && !hasExt && p.Has(0, 4) && p.S16(0) != 0 && p.S16(2) != 0) {
            hasExt = true;
            frame.bottom = p.S16(0);
            frame.right = p.S16(2);
        }
        return !(hasOrg && hasExt);
    });
    // An extent without an origin starts at 0, 0. An origin without an extent says nothing about
    // the size and leads on to measuring.
    if (hasExt) {
        m_frame
            = RECT { frame.left, frame.top, frame.left + frame.right, frame.top + frame.bottom };
        return TRUE;
    }
    RECT box {};
    // Measuring relies on m_bits and m_kind being set above: the records are read from the first,
    // and the second picks the branch of UpdateTransform for Windows metafiles.
    if (MetafilePlayer::MeasureWindows(*this, &box) && box.right > box.left
        && box.bottom > box.top) {
        m_frame = box;
        return TRUE;
    }
    // A metafile that gives no hint of its size still gets a frame with sides, so that PlayWindows
    // does not refuse it.
    m_frame = RECT { 0, 0, 1, 1 };
    return TRUE;
}

void CMetafile::Reset()
{
    m_bits.clear();
    m_kind = kEnhanced;
    m_frame = RECT {};
}

BOOL CMetafile::Play(CDC* dc, const RECT& target, const MetafilePlayOptions& options) const
{
    // The target's sides are compared for equality only, so a reversed target is accepted and
    // mirrors the picture.
    if (!dc || IsNull() || target.right == target.left || target.bottom == target.top)
        return FALSE;
    // Changes to the context stay between this SaveDC and the RestoreDC below. The settings that
    // follow are the defaults of a fresh GDI context, which a metafile's records build on,
    // whatever the caller had set.
    const int saved = dc->SaveDC();
    dc->SetBkMode(OPAQUE);
    dc->SetBkColor(RGB(255, 255, 255));
    dc->SetTextColor(RGB(0, 0, 0));
    dc->SetTextAlign(TA_LEFT | TA_TOP);
    dc->SetPolyFillMode(ALTERNATE);
    dc->SetROP2(R2_COPYPEN);
    MetafilePlayer player(*this, dc, target, options);
    const bool played = m_kind == kEnhanced ? player.PlayEnhanced() : player.PlayWindows();
    // Going back to the first level also drops those that SaveDC records of the metafile left
    // open. It takes the player's pen, brush and font out of the context before `player` destroys
    // them at the end of this function.
    dc->RestoreDC(saved);
    return played ? TRUE : FALSE;
}
