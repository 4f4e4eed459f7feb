// CDC text: LOGFONT to QFont, text output with GDI's alignment and
// escapement, DrawText layout, and text measurement.
#include "platform/dc.h"

#include "platform/cstring_qt.h"
#include "platform/dc_impl.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr int kMaxPixelSize = 16384;

int Saturate(double v)
{
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return int(std::lround(std::clamp(v, lo, hi)));
}

QString FaceName(const LOGFONT& lf)
{
    const char* face = lf.lfFaceName;
    return QString::fromUtf8(face, qsizetype(strnlen(face, LF_FACESIZE)));
}

// Faces GDI would fall back to, by family; fontconfig maps them onto the
// metric-compatible Liberation fonts.
QString FallbackFace(const LOGFONT& lf)
{
    switch (lf.lfPitchAndFamily & 0xF0) {
    case FF_ROMAN:
        return QStringLiteral("Times New Roman");
    case FF_MODERN:
        return QStringLiteral("Courier New");
    }
    return (lf.lfPitchAndFamily & 0x03) == FIXED_PITCH ? QStringLiteral("Courier New")
                                                       : QStringLiteral("Arial");
}

int PixelSize(double v)
{
    return std::clamp(int(std::lround(v)), 1, kMaxPixelSize);
}

QFont BuildFont(const LOGFONT& lf, const gdi::Mapping& map, int charExtra)
{
    QFont font;
    QString face = FaceName(lf);
    font.setFamily(face.isEmpty() ? FallbackFace(lf) : face);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::ForceOutline));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    font.setWeight(QFont::Weight(lf.lfWeight <= 0 ? 400 : std::min<LONG>(lf.lfWeight, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    double sy = std::fabs(map.ScaleY());
    if (lf.lfHeight < 0) {
        font.setPixelSize(PixelSize(-double(lf.lfHeight) * sy));
    } else if (lf.lfHeight > 0) {
        // A cell height: scale the em so that ascent + descent match it.
        font.setPixelSize(256);
        QFontMetricsF m(font);
        double cell = m.ascent() + m.descent();
        font.setPixelSize(PixelSize(double(lf.lfHeight) * sy * 256 / std::max(cell, 1.0)));
    } else {
        font.setPixelSize(MulDiv(12, GetScreenDpi(), 72));
    }
    if (lf.lfWidth != 0) {
        double natural = QFontMetricsF(font).averageCharWidth();
        double wanted = std::fabs(double(lf.lfWidth) * map.ScaleX());
        if (natural > 0)
            font.setStretch(std::clamp(int(std::lround(100 * wanted / natural)), 1, 4000));
    }
    if (charExtra != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, charExtra * std::fabs(map.ScaleX()));
    return font;
}

// Splits UTF-8 text into characters, each with its share of per-byte
// advances (a multi-byte character takes the sum of its bytes').
struct Glyphs {
    QStringList chars;
    std::vector<double> advances;
};

Glyphs SplitWithAdvances(const char* text, int count, const int* dx, double scale)
{
    Glyphs g;
    int i = 0;
    while (i < count) {
        auto lead = static_cast<unsigned char>(text[i]);
        int n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        n = std::min(n, count - i);
        double advance = 0;
        for (int k = 0; k < n; ++k)
            advance += dx[i + k];
        g.chars << QString::fromUtf8(text + i, n);
        g.advances.push_back(advance * scale);
        i += n;
    }
    return g;
}

struct Run {
    QString text;
    const Glyphs* glyphs = nullptr; // explicit advances, when given
    // Printable ASCII in a font that has all of it, no letter spacing and no
    // lines of its own: laid out from the font's cached advances, one glyph
    // a character, as shaping would lay it out (kerning is off).
    const CDC::Impl::FontCache* ascii = nullptr;
    QPoint ref; // device reference point
    UINT align = TA_LEFT | TA_TOP;
    const QRect* clip = nullptr; // device rectangle the text is cut to
};

double RunWidth(const QFontMetricsF& m, const Run& run)
{
    if (run.ascii) {
        double w = 0;
        for (QChar c : run.text)
            w += run.ascii->ascii->advance[c.unicode() - 0x20];
        return w;
    }
    if (!run.glyphs)
        return m.horizontalAdvance(run.text);
    double w = 0;
    for (double a : run.glyphs->advances)
        w += a;
    return w;
}

// Calls f(position, text) for the whole run, or for each character when
// the run has explicit advances.
template <class F> void ForEachGlyphRun(const Run& run, QPointF origin, F f)
{
    if (!run.glyphs) {
        f(origin, run.text);
        return;
    }
    double x = origin.x();
    for (qsizetype i = 0; i < run.glyphs->chars.size(); ++i) {
        f(QPointF(std::round(x), origin.y()), run.glyphs->chars[i]);
        x += run.glyphs->advances[std::size_t(i)];
    }
}

bool IsPrintableAscii(QChar c)
{
    return c.unicode() >= 0x20 && c.unicode() < 0x7F;
}

// Characters that, shaped alone, are the glyph the font's character map
// gives, taken from the font QRawFont::fromFont picks: no contextual forms,
// no marks to place, and the scripts Qt serves from that same font.
bool MapsDirectly(QChar c)
{
    if (IsPrintableAscii(c)) // most text
        return true;
    if (c.isSurrogate() || !c.isPrint() || c.isMark())
        return false;
    QChar::Script script = c.script();
    return script == QChar::Script_Common || script == QChar::Script_Latin;
}

// The characters of a run with explicit advances as one positioned glyph
// run, each glyph where drawing the character alone would put it. Shaping
// every character on its own costs most of the drawing, so this is the
// common path; nothing when a character needs shaping or a fallback font,
// or the font draws lines of its own, and the caller draws them one by one.
std::optional<QGlyphRun> PositionedGlyphs(
    const CDC::Impl& impl, const Run& run, const QFont& font, QPointF origin)
{
    if (run.ascii) {
        QList<quint32> indexes;
        QList<QPointF> positions;
        indexes.reserve(run.text.size());
        positions.reserve(run.text.size());
        double x = origin.x();
        for (QChar c : run.text) {
            const int at = c.unicode() - 0x20;
            indexes.append(run.ascii->ascii->glyph[std::size_t(at)]);
            positions.append(QPointF(x, origin.y()));
            x += run.ascii->ascii->advance[std::size_t(at)];
        }
        QGlyphRun glyphs;
        glyphs.setRawFont(impl.RawFont());
        glyphs.setGlyphIndexes(indexes);
        glyphs.setPositions(positions);
        return glyphs;
    }
    if (!run.glyphs || font.underline() || font.strikeOut()
        || run.text.size() != run.glyphs->chars.size())
        return std::nullopt;
    if (!std::all_of(run.text.cbegin(), run.text.cend(), MapsDirectly))
        return std::nullopt;
    const QRawFont& raw = impl.RawFont();
    if (!raw.isValid())
        return std::nullopt;
    QList<quint32> indexes;
    if (std::all_of(run.text.cbegin(), run.text.cend(), IsPrintableAscii)) {
        const auto& glyph = impl.AsciiMetrics().ascii->glyph;
        indexes.reserve(run.text.size());
        for (QChar c : run.text)
            indexes.append(glyph[c.unicode() - 0x20]);
    } else {
        indexes = raw.glyphIndexesForString(run.text);
    }
    if (indexes.size() != run.text.size()
        || std::find(indexes.cbegin(), indexes.cend(), 0U) != indexes.cend())
        return std::nullopt;
    QList<QPointF> positions;
    positions.reserve(indexes.size());
    double x = origin.x();
    for (double advance : run.glyphs->advances) {
        positions.append(QPointF(std::round(x), origin.y()));
        x += advance;
    }
    QGlyphRun glyphs;
    glyphs.setRawFont(raw);
    glyphs.setGlyphIndexes(indexes);
    glyphs.setPositions(positions);
    return glyphs;
}

// Where a run goes: its frame (origin at the reference point, x along the
// baseline) and its character cells in that frame.
struct Placement {
    QTransform toDevice;
    QPointF origin; // start of the baseline
    QRectF cell;
    double width = 0;
    double ascent = 0;
};

Placement Place(const CDC::Impl& impl, const Run& run, const QFontMetricsF& m)
{
    Placement p;
    p.ascent = std::round(m.ascent());
    double descent = std::round(m.descent());
    p.width = RunWidth(m, run);
    UINT horizontal = run.align & TA_CENTER, vertical = run.align & TA_BASELINE;
    double x = horizontal == TA_CENTER ? -std::round(p.width / 2)
        : horizontal == TA_RIGHT       ? -std::round(p.width)
                                       : 0;
    double baseline = vertical == TA_BASELINE ? 0 : vertical == TA_BOTTOM ? -descent : p.ascent;
    p.origin = QPointF(x, baseline);
    p.cell = QRectF(x, baseline - p.ascent, p.width, p.ascent + descent);
    // Escapement turns the text counter-clockwise (as seen) about the reference point.
    double angle = (impl.s.font ? impl.s.font->logFont.lfEscapement : 0) / 10.0;
    p.toDevice = QTransform().rotate(-angle) * QTransform::fromTranslate(run.ref.x(), run.ref.y());
    return p;
}

// Bit i set where pixel i of the `count` (at most 64) pixels is inked.
std::uint64_t InkedBits(const quint32* pixels, int count)
{
    std::uint64_t bits = 0;
    int i = 0;
#ifdef __SSE2__
    // Sixteen pixels a mask, then four: the glyphs leave most of a box blank.
    const __m128i blank = _mm_setzero_si128();
    const auto zeros = [&](int at) {
        return _mm_cmpeq_epi32(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + at)), blank);
    };
    for (; i + 16 <= count; i += 16) {
        const __m128i low = _mm_packs_epi32(zeros(i), zeros(i + 4));
        const __m128i high = _mm_packs_epi32(zeros(i + 8), zeros(i + 12));
        const int zero = _mm_movemask_epi8(_mm_packs_epi16(low, high));
        bits |= std::uint64_t(~zero & 0xFFFF) << i;
    }
    for (; i + 4 <= count; i += 4) {
        const int zero = _mm_movemask_ps(_mm_castsi128_ps(zeros(i)));
        bits |= std::uint64_t(~zero & 0xF) << i;
    }
#endif
    for (; i < count; ++i)
        bits |= std::uint64_t(pixels[i] != 0) << i;
    return bits;
}

// Calls span(y, first, last) for each run of inked pixels of a row of the
// glyph image, `width` pixels long, and blanks them again for the next
// line of text.
template <class Span> void TakeInkedRuns(quint32* row, int width, int y, Span&& span)
{
    int open = -1; // the first pixel of a run that goes on into the next 64
    int inkFrom = width, inkTo = -1; // what to blank
    for (int x0 = 0; x0 < width; x0 += 64) {
        const int n = std::min(64, width - x0);
        const std::uint64_t bits = InkedBits(row + x0, n);
        int at = 0;
        while (at < n) {
            if (open < 0) {
                const std::uint64_t rest = bits >> at;
                if (rest == 0)
                    break;
                at += std::countr_zero(rest);
                open = x0 + at;
            }
            // Bits at and beyond n are blank, so a run stops there at the latest.
            at += std::countr_one(bits >> at);
            if (at == 64)
                break;
            const int last = x0 + at - 1;
            inkFrom = std::min(inkFrom, open);
            inkTo = last;
            span(y, open, last);
            open = -1;
        }
    }
    if (open >= 0) {
        inkFrom = std::min(inkFrom, open);
        inkTo = width - 1;
        span(y, open, width - 1);
    }
    if (inkTo >= 0)
        std::fill(row + inkFrom, row + inkTo + 1, 0U);
}

// Calls span(y, first, last) for the device pixels the glyphs cover within
// `box`, rendered without anti-aliasing, row by row from the top.
template <class Span>
void AddGlyphs(const CDC::Impl& impl, const QRect& box, const Run& run, const QFont& font,
    const Placement& place, Span&& span)
{
    const int width = box.width(), height = box.height();
    // The glyphs are either there or not. Qt blits its one-bit glyphs into
    // 32-bit pixels far faster than into one-byte ones, and into 30-bit
    // colour with plain stores: into the 8-bit-channel formats it stores
    // past the cache, and the scan below then waits for every row it reads
    // back. Any pixel not zero is ink. The image is the context's, grown to
    // the largest box yet; the box is its top left.
    QImage& glyphs = impl.glyphImage;
    if (!impl.glyphPainter || glyphs.width() < width || glyphs.height() < height) {
        impl.glyphPainter.reset();
        glyphs = QImage(std::max(glyphs.width(), width), std::max(glyphs.height(), height),
            QImage::Format_A2RGB30_Premultiplied);
        glyphs.fill(0);
        impl.glyphPainter = std::make_unique<QPainter>(&glyphs);
        impl.glyphPainter->setRenderHint(QPainter::Antialiasing, false);
        impl.glyphPainter->setRenderHint(QPainter::TextAntialiasing, false);
        impl.glyphPainter->setPen(Qt::white);
    }
    QPainter& p = *impl.glyphPainter;
    p.resetTransform();
    p.setClipRect(QRect(0, 0, width, height));
    p.setTransform(place.toDevice * QTransform::fromTranslate(-box.left(), -box.top()));
    p.setFont(font);
    if (const auto positioned = PositionedGlyphs(impl, run, font, place.origin))
        p.drawGlyphRun(QPointF(0, 0), *positioned);
    else
        ForEachGlyphRun(
            run, place.origin, [&](QPointF at, const QString& text) { p.drawText(at, text); });
    uchar* bits = glyphs.bits();
    const qsizetype stride = glyphs.bytesPerLine();
    for (int y = 0; y < height; ++y)
        TakeInkedRuns(reinterpret_cast<quint32*>(bits + y * stride), width, y,
            [&](int row, int first, int last) {
                span(box.top() + row, box.left() + first, box.left() + last);
            });
}

// Draws (or records) one line of text; returns its advance in device pixels.
double DrawRun(CDC::Impl& impl, const Run& run)
{
    const QFont& font = impl.Font();
    const Placement place = Place(impl, run, QFontMetricsF(font));
    if (impl.Recording()) {
        QPainterPath outlines;
        ForEachGlyphRun(run, place.origin,
            [&](QPointF at, const QString& text) { outlines.addText(at, font, text); });
        impl.path.addPath(place.toDevice.map(outlines));
        return place.width;
    }
    if (impl.Vector()) {
        // Text stays text on a page: the painter writes the glyph runs.
        QPainter& p = impl.VectorPainter();
        p.save();
        p.setTransform(place.toDevice, true);
        if (run.clip)
            p.setClipRect(place.toDevice.inverted().mapRect(QRectF(*run.clip)), Qt::IntersectClip);
        if (impl.s.bkMode == OPAQUE)
            p.fillRect(place.cell,
                QColor(GetRValue(impl.s.bkColor), GetGValue(impl.s.bkColor),
                    GetBValue(impl.s.bkColor)));
        p.setFont(font);
        p.setPen(QColor(
            GetRValue(impl.s.textColor), GetGValue(impl.s.textColor), GetBValue(impl.s.textColor)));
        ForEachGlyphRun(
            run, place.origin, [&](QPointF at, const QString& text) { p.drawText(at, text); });
        p.restore();
        return place.width;
    }
    // Room for italic overhangs and underlines beyond the cell.
    double margin = place.ascent / 2 + 2;
    QRectF reach = place.cell.adjusted(-margin, -2, margin, 2);
    QRect box = place.toDevice.mapRect(reach).toAlignedRect() & impl.VisibleBox();
    if (run.clip)
        box &= *run.clip;
    if (box.isEmpty())
        return place.width;
    // Glyphs alone on a plain 32-bit picture clipped to one rectangle are
    // stored in the text colour as they are found, without a mask.
    gdi::Surface surface = impl.Surface();
    if (impl.s.bkMode != OPAQUE && surface.IsValid() && surface.kind == gdi::Surface::Kind::Xrgb32
        && !surface.mono && impl.Clip().IsRect()) {
        const QRect area = box & surface.Rect();
        const COLORREF c = impl.s.textColor;
        const QRgb value = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        AddGlyphs(impl, box, run, font, place, [&](int y, int first, int last) {
            first = std::max(first, area.left());
            last = std::min(last, area.right());
            if (y < area.top() || y > area.bottom() || first > last)
                return;
            auto* row = reinterpret_cast<QRgb*>(surface.top + y * surface.stride);
            std::fill(row + first, row + last + 1, value);
        });
        return place.width;
    }
    gdi::Mask mask(box);
    if (impl.s.bkMode == OPAQUE)
        gdi::FillPolygons(mask, { place.toDevice.map(QPolygonF(place.cell)) }, false);
    AddGlyphs(impl, box, run, font, place,
        [&](int y, int first, int last) { mask.SetSpan(y, first, last, gdi::kPen); });

    gdi::BrushData background;
    background.color = impl.s.bkColor;
    gdi::Ink ink = impl.MakeInk();
    ink.rop2 = R2_COPYPEN;
    ink.pen = impl.s.textColor;
    ink.brush = &background;
    impl.PaintMask(mask, ink);
    return place.width;
}

// Text output at a logical point, or at and moving the current position.
BOOL TextAt(CDC::Impl& impl, int x, int y, Run run)
{
    bool updateCp = (impl.s.textAlign & TA_UPDATECP) != 0;
    run.ref = impl.s.map.ToDevice(updateCp ? impl.s.position : POINT { x, y });
    run.align = impl.s.textAlign;
    double width = DrawRun(impl, run);
    if (updateCp) {
        UINT horizontal = run.align & TA_CENTER;
        double advance = horizontal == TA_CENTER ? 0 : horizontal == TA_RIGHT ? -width : width;
        double angle
            = (impl.s.font ? impl.s.font->logFont.lfEscapement : 0) / 10.0 * std::numbers::pi / 180;
        impl.s.position = impl.s.map.ToLogical(Saturate(run.ref.x() + advance * std::cos(angle)),
            Saturate(run.ref.y() - advance * std::sin(angle)));
    }
    return TRUE;
}

} // namespace

const QFont& CDC::Impl::Font() const
{
    static const LOGFONT kNoFont {};
    const LOGFONT& lf = s.font ? s.font->logFont : kNoFont;
    const double sx = s.map.ScaleX(), sy = s.map.ScaleY();
    const auto matches = [&](const FontCache& c) {
        return c.built && std::memcmp(&c.logFont, &lf, sizeof lf) == 0 && c.scaleX == sx
            && c.scaleY == sy && c.charExtra == s.charExtra;
    };
    FontCache& c = fontCache;
    if (matches(c)) {
        c.valid = true;
        return c.font;
    }
    for (FontCache& earlier : fontHistory) {
        if (matches(earlier)) {
            std::swap(earlier, c);
            c.valid = true;
            return c.font;
        }
    }
    constexpr std::size_t kKeptFonts = 16;
    if (c.built) {
        if (fontHistory.size() < kKeptFonts)
            fontHistory.push_back(std::move(c));
        else
            fontHistory[fontHistoryNext++ % kKeptFonts] = std::move(c);
    }
    c = FontCache {};
    c.font = BuildFont(lf, s.map, s.charExtra);
    c.logFont = lf;
    c.scaleX = sx;
    c.scaleY = sy;
    c.charExtra = s.charExtra;
    c.valid = true;
    c.built = true;
    return c.font;
}

const QRawFont& CDC::Impl::RawFont() const
{
    const QFont& font = Font();
    FontCache& c = fontCache;
    if (!c.rawReady) {
        c.raw = QRawFont::fromFont(font);
        c.rawReady = true;
    }
    return c.raw;
}

const CDC::Impl::FontCache& CDC::Impl::AsciiMetrics() const
{
    const QFont& font = Font();
    const QRawFont& raw = RawFont();
    FontCache& c = fontCache;
    if (c.ascii)
        return c;
    QString chars;
    for (ushort code = 0x20; code < 0x7F; ++code)
        chars.append(QChar(code));
    QList<quint32> glyphs;
    QList<QPointF> advances;
    if (raw.isValid()) {
        glyphs = raw.glyphIndexesForString(chars);
        if (glyphs.size() == chars.size())
            advances = raw.advancesForGlyphIndexes(glyphs);
    }
    const bool own = advances.size() == chars.size();
    const QFontMetricsF m(font);
    auto table = std::make_unique<FontCache::AsciiTable>();
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const std::size_t at = std::size_t(i);
        table->glyph[at] = own ? glyphs[i] : 0;
        // A character the font lacks takes the advance of what Qt draws for it.
        table->advance[at]
            = own && glyphs[i] != 0 ? advances[i].x() : m.horizontalAdvance(chars[i]);
    }
    c.ascii = std::move(table);
    return c;
}

namespace {

// The cached metrics when `text` can be laid out from them, else null.
const CDC::Impl::FontCache* AsciiLayout(const CDC::Impl& impl, const char* text, int count)
{
    if (impl.s.charExtra != 0 || count == 0)
        return nullptr;
    for (int i = 0; i < count; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c >= 0x7F)
            return nullptr;
    }
    const QFont& font = impl.Font();
    if (font.underline() || font.strikeOut())
        return nullptr;
    const CDC::Impl::FontCache& metrics = impl.AsciiMetrics();
    if (!metrics.raw.isValid())
        return nullptr;
    for (int i = 0; i < count; ++i)
        if (metrics.ascii->glyph[std::size_t(static_cast<unsigned char>(text[i]) - 0x20)] == 0)
            return nullptr;
    return &metrics;
}

} // namespace

BOOL CDC::TextOut(int x, int y, const char* text, int count)
{
    if (!text || count < 0)
        return FALSE;
    Run run;
    run.text = QString::fromUtf8(text, count);
    run.ascii = AsciiLayout(*m_impl, text, count);
    return TextAt(*m_impl, x, y, run);
}

BOOL CDC::TextOut(int x, int y, const CString& text)
{
    return TextOut(x, y, text.GetString(), text.GetLength());
}

BOOL CDC::ExtTextOut(
    int x, int y, UINT options, const RECT* rect, const char* text, UINT count, const int* dx)
{
    if ((!text && count > 0) || count > 0x7FFFFFFF)
        return FALSE;
    QRect area;
    if (rect)
        area = m_impl->s.map.RectToDevice(*rect);
    if (rect && (options & ETO_OPAQUE) && m_impl->Vector()) {
        gdi::BrushData background;
        background.color = m_impl->s.bkColor;
        gdi::FillVectorRegion(*m_impl, QRegion(area), &background);
    } else if (rect && (options & ETO_OPAQUE) && !m_impl->Recording()) {
        gdi::Mask mask(area & m_impl->VisibleBox());
        for (int row = mask.Box().top(); row <= mask.Box().bottom(); ++row)
            mask.SetSpan(row, mask.Box().left(), mask.Box().right(), gdi::kPen);
        gdi::Ink ink = m_impl->MakeInk();
        ink.rop2 = R2_COPYPEN;
        ink.pen = m_impl->s.bkColor;
        m_impl->PaintMask(mask, ink);
    }
    if (count == 0)
        return TRUE;
    Run run;
    run.text = QString::fromUtf8(text, int(count));
    Glyphs glyphs;
    if (dx) {
        glyphs = SplitWithAdvances(text, int(count), dx, std::fabs(m_impl->s.map.ScaleX()));
        run.glyphs = &glyphs;
    }
    if (rect && (options & ETO_CLIPPED))
        run.clip = &area;
    return TextAt(*m_impl, x, y, run);
}

BOOL CDC::ExtTextOut(
    int x, int y, UINT options, const RECT* rect, const CString& text, const int* dx)
{
    return ExtTextOut(x, y, options, rect, text.GetString(), UINT(text.GetLength()), dx);
}

// ---- DrawText ----

namespace {

struct Line {
    QString text;
    qsizetype mnemonic = -1; // index of the underlined character
};

// Removes single ampersands, keeping the last prefixed character's index.
Line StripPrefix(const QString& s)
{
    Line line;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != u'&')
                line.mnemonic = line.text.size();
        }
        line.text += s[i];
    }
    return line;
}

QString ExpandTabs(const QString& s)
{
    QString out;
    for (QChar c : s) {
        if (c != u'\t')
            out += c;
        else
            out += QString(8 - out.size() % 8, u' ');
    }
    return out;
}

std::vector<Line> LayOut(const QString& text, UINT format, const QFontMetricsF& m, int width)
{
    QString t = text;
    if (format & DT_EXPANDTABS)
        t = ExpandTabs(t);
    QStringList paragraphs;
    if (format & DT_SINGLELINE)
        paragraphs << QString(t).remove(u'\r').replace(u'\n', u' ');
    else
        paragraphs = QString(t).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    std::vector<Line> lines;
    for (const QString& para : paragraphs) {
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
            lines.push_back({ para });
            continue;
        }
        // Greedy word wrap; a word wider than the box keeps a line to itself.
        QString current;
        for (const QString& word : para.split(u' ')) {
            QString candidate = current.isEmpty() ? word : current + u' ' + word;
            if (!current.isEmpty() && m.horizontalAdvance(StripPrefix(candidate).text) > width) {
                lines.push_back({ current });
                current = word;
            } else {
                current = candidate;
            }
        }
        lines.push_back({ current });
    }
    for (Line& line : lines)
        line = (format & DT_NOPREFIX) ? Line { line.text } : StripPrefix(line.text);
    return lines;
}

void Underline(CDC::Impl& impl, const QFontMetricsF& m, const Line& line, QPoint origin)
{
    if (line.mnemonic < 0)
        return;
    int x0 = origin.x() + int(std::lround(m.horizontalAdvance(line.text.left(line.mnemonic))));
    int w = int(std::lround(m.horizontalAdvance(line.text.mid(line.mnemonic, 1))));
    int y = origin.y() + int(std::round(m.ascent())) + 1;
    gdi::Mask mask(QRect(x0, y, std::max(w, 1), 1) & impl.VisibleBox());
    mask.SetSpan(y, x0, x0 + w - 1, gdi::kPen);
    gdi::Ink ink = impl.MakeInk();
    ink.rop2 = R2_COPYPEN;
    ink.pen = impl.s.textColor;
    impl.PaintMask(mask, ink);
}

} // namespace

int CDC::DrawText(const char* text, int count, RECT* rect, UINT format)
{
    if (!text || !rect)
        return 0;
    if (count < 0)
        count = int(std::strlen(text));
    const gdi::Mapping& map = m_impl->s.map;
    QRect area = map.RectToDevice(*rect);
    QFontMetricsF m(m_impl->Font());
    int lineHeight = int(std::round(m.ascent()) + std::round(m.descent()));
    std::vector<Line> lines = LayOut(QString::fromUtf8(text, count), format, m, area.width());
    int height = lineHeight * int(lines.size());
    if (format & DT_CALCRECT) {
        double widest = 0;
        for (const Line& line : lines)
            widest = std::max(widest, m.horizontalAdvance(line.text));
        // Grow the rectangle the way the axes run on the device.
        std::int64_t w = map.WidthToLogical(widest), h = map.HeightToLogical(height);
        rect->right = Saturate(rect->left + (map.ScaleX() < 0 ? -w : w));
        rect->bottom = Saturate(rect->top + (map.ScaleY() < 0 ? -h : h));
        return map.HeightToLogical(height);
    }
    int top = area.top();
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        top = area.top() + (area.height() - lineHeight) / 2;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        top = area.top() + area.height() - lineHeight;
    for (const Line& line : lines) {
        Run run;
        run.text = line.text;
        run.clip = (format & DT_NOCLIP) ? nullptr : &area;
        double w = m.horizontalAdvance(line.text);
        int x = area.left();
        if (format & DT_CENTER)
            x = area.left() + int(std::lround((area.width() - w) / 2));
        else if (format & DT_RIGHT)
            x = area.left() + area.width() - int(std::lround(w));
        run.ref = QPoint(x, top);
        DrawRun(*m_impl, run);
        if (!m_impl->Recording())
            Underline(*m_impl, m, line, run.ref);
        top += lineHeight;
    }
    return map.HeightToLogical(height);
}

int CDC::DrawText(const CString& text, RECT* rect, UINT format)
{
    return DrawText(text.GetString(), text.GetLength(), rect, format);
}

// ---- Measuring ----

CSize CDC::GetTextExtent(const char* text, int count) const
{
    if (!text || count < 0)
        return CSize();
    QFontMetricsF m(m_impl->Font());
    double width = 0;
    // Measured as TextOut lays it out.
    if (const auto* ascii = AsciiLayout(*m_impl, text, count)) {
        for (int i = 0; i < count; ++i)
            width += ascii->ascii->advance[std::size_t(static_cast<unsigned char>(text[i]) - 0x20)];
    } else {
        width = m.horizontalAdvance(QString::fromUtf8(text, count));
    }
    double height = std::round(m.ascent()) + std::round(m.descent());
    return CSize(m_impl->s.map.WidthToLogical(width), m_impl->s.map.HeightToLogical(height));
}

CSize CDC::GetTextExtent(const CString& text) const
{
    return GetTextExtent(text.GetString(), text.GetLength());
}

BOOL CDC::GetTextExtentExPoint(
    const char* text, int count, int maxExtent, int* fit, int* extents, SIZE* size) const
{
    if ((!text && count > 0) || count < 0)
        return FALSE;
    const QFontMetricsF m(m_impl->Font());
    const gdi::Mapping& map = m_impl->s.map;
    const QString chars = QString::fromUtf8(text, count);
    // Most text is printable ASCII, whose advances the context keeps per
    // font; other text looks the font's own glyphs up at once.
    const bool ascii = std::all_of(chars.cbegin(), chars.cend(), IsPrintableAscii);
    QList<quint32> glyphs;
    QList<QPointF> glyphAdvances;
    if (!ascii) {
        const QRawFont& raw = m_impl->RawFont();
        if (raw.isValid()) {
            glyphs = raw.glyphIndexesForString(chars);
            if (glyphs.size() == chars.size())
                glyphAdvances = raw.advancesForGlyphIndexes(glyphs);
        }
    }
    const bool ownGlyphs = glyphAdvances.size() == chars.size();
    const auto* asciiAdvance = ascii ? m_impl->AsciiMetrics().ascii->advance.data() : nullptr;
    // Each character alone, so that no ligature or kerning makes the sum
    // differ from the parts.
    double advance = 0;
    int n = 0, fitting = 0, last = 0;
    for (qsizetype i = 0; i < chars.size(); ++i) {
        if (asciiAdvance) {
            advance += asciiAdvance[chars[i].unicode() - 0x20];
        } else if (chars[i].isHighSurrogate() && i + 1 < chars.size()) {
            advance += m.horizontalAdvance(chars.mid(i, 2));
            ++i;
        } else if (ownGlyphs && glyphs[i] != 0 && MapsDirectly(chars[i])) {
            advance += glyphAdvances[i].x();
        } else {
            advance += m.horizontalAdvance(chars[i]); // a glyph's advance, without shaping
        }
        last = map.WidthToLogical(advance);
        if (fitting == n && last <= maxExtent)
            ++fitting;
        if (extents && (!fit || n < fitting))
            extents[n] = last;
        ++n;
    }
    if (fit)
        *fit = fitting;
    if (size) {
        size->cx = last;
        size->cy = map.HeightToLogical(std::round(m.ascent()) + std::round(m.descent()));
    }
    return TRUE;
}

CSize CDC::GetOutputTextExtent(const char* text, int count) const
{
    return GetTextExtent(text, count);
}

CSize CDC::GetOutputTextExtent(const CString& text) const
{
    return GetTextExtent(text);
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const
{
    if (!tm)
        return FALSE;
    const QFont& font = m_impl->Font();
    const LOGFONT lf = m_impl->s.font ? m_impl->s.font->logFont : LOGFONT {};
    const gdi::Mapping& map = m_impl->s.map;
    QFontMetricsF m(font);
    QFontInfo info(font);
    double ascent = std::round(m.ascent()), descent = std::round(m.descent());
    *tm = TEXTMETRIC {};
    tm->tmAscent = map.HeightToLogical(ascent);
    tm->tmDescent = map.HeightToLogical(descent);
    tm->tmHeight = map.HeightToLogical(ascent + descent);
    tm->tmInternalLeading = map.HeightToLogical(std::max(0.0, ascent + descent - info.pixelSize()));
    tm->tmExternalLeading = map.HeightToLogical(std::max(0.0, m.leading()));
    tm->tmAveCharWidth = map.WidthToLogical(m.averageCharWidth());
    tm->tmMaxCharWidth = map.WidthToLogical(m.maxWidth());
    tm->tmWeight = lf.lfWeight <= 0 ? FW_NORMAL : lf.lfWeight;
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = GetScreenDpi();
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = lf.lfItalic ? 1 : 0;
    tm->tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm->tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    tm->tmPitchAndFamily = BYTE((lf.lfPitchAndFamily & 0xF0) | TMPF_VECTOR | TMPF_TRUETYPE
        | (info.fixedPitch() ? 0 : TMPF_FIXED_PITCH));
    tm->tmCharSet = lf.lfCharSet;
    return TRUE;
}

BOOL CDC::GetOutputTextMetrics(TEXTMETRIC* metrics) const
{
    return GetTextMetrics(metrics);
}

UINT CDC::SetTextAlign(UINT flags)
{
    UINT old = m_impl->s.textAlign;
    m_impl->s.textAlign = flags & (TA_UPDATECP | TA_CENTER | TA_BASELINE);
    return old;
}

UINT CDC::GetTextAlign() const
{
    return m_impl->s.textAlign;
}

int CDC::SetTextCharacterExtra(int extra)
{
    int old = m_impl->s.charExtra;
    m_impl->s.charExtra = std::clamp(extra, -kMaxPixelSize, kMaxPixelSize);
    return old;
}

int CDC::GetTextCharacterExtra() const
{
    return m_impl->s.charExtra;
}

int CDC::GetTextFace(CString& face) const
{
    QString name = m_impl->s.font ? FaceName(m_impl->s.font->logFont) : QString();
    if (name.isEmpty())
        name = QFontInfo(m_impl->Font()).family();
    face = FromQString(name);
    return face.GetLength();
}

BOOL CDC::GetCharWidth(UINT first, UINT last, int* widths) const
{
    if (!widths || last < first || last - first > 0xFFFF || last > 0x10FFFF)
        return FALSE;
    QFontMetricsF m(m_impl->Font());
    for (UINT c = first; c <= last; ++c) {
        char32_t code = char32_t(c);
        widths[c - first]
            = m_impl->s.map.WidthToLogical(m.horizontalAdvance(QString::fromUcs4(&code, 1)));
    }
    return TRUE;
}

CString InstalledFaceName(const char* face)
{
    if (!face || !*face)
        return CString();
    const QString name = QString::fromUtf8(face);
    const QStringList families = QFontDatabase::families();
    if (families.contains(name, Qt::CaseInsensitive))
        return CString(face);
    struct Alias {
        const char* face;
        const char* installed;
    };
    static constexpr Alias kAliases[] = {
        { "Times New Roman", "Liberation Serif" },
        { "Arial", "Liberation Sans" },
        { "Courier New", "Liberation Mono" },
    };
    for (const Alias& alias : kAliases)
        if (name.compare(QLatin1String(alias.face), Qt::CaseInsensitive) == 0
            && families.contains(QLatin1String(alias.installed)))
            return CString(alias.installed);
    return CString(face);
}
