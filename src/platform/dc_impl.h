// The state behind a CDC, shared by the sources that implement its calls.
// Private to the drawing layer.
#pragma once

#include "platform/dc.h"
#include "platform/gdi_data.h"
#include "platform/raster.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QRegion>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace gdi {

// Logical to device coordinates.
struct Mapping {
    int mode = MM_TEXT;
    POINT windowOrg {};
    POINT viewportOrg {};
    SIZE windowExt { 1, 1 };
    SIZE viewportExt { 1, 1 };

    QPoint ToDevice(int x, int y) const;
    QPoint ToDevice(POINT p) const { return ToDevice(p.x, p.y); }
    POINT ToLogical(int x, int y) const;
    // Device pixels per logical unit, signed.
    double ScaleX() const { return double(viewportExt.cx) / windowExt.cx; }
    double ScaleY() const { return double(viewportExt.cy) / windowExt.cy; }
    // A logical width or height as device pixels (unsigned), and back.
    int WidthToDevice(double w) const;
    int HeightToDevice(double h) const;
    int WidthToLogical(double w) const;
    int HeightToLogical(double h) const;
    // A logical rectangle in device coordinates, normalised.
    QRect RectToDevice(const RECT& r) const;
    // The same for `count` rectangles into `out`.
    void RectsToDevice(const RECT* rects, int count, QRect* out) const;
    // Whether the mapping only moves coordinates (MM_TEXT and its like),
    // and, when it does, how it moves a rectangle's edges.
    bool OneToOne() const
    {
        return viewportExt.cx == windowExt.cx && viewportExt.cy == windowExt.cy && windowExt.cx != 0
            && windowExt.cy != 0;
    }
    MovedEdges Move() const;

    // Device coordinates are held within -kCoordinateLimit..kCoordinateLimit.
    static constexpr std::int64_t kCoordinateLimit = std::int64_t(1) << 29;
};

struct DcState {
    std::shared_ptr<const PenData> pen;
    std::shared_ptr<ObjectToken> penToken;
    std::shared_ptr<const BrushData> brush;
    std::shared_ptr<ObjectToken> brushToken;
    std::shared_ptr<const FontData> font;
    std::shared_ptr<ObjectToken> fontToken;
    std::shared_ptr<BitmapData> bitmap;
    std::shared_ptr<ObjectToken> bitmapToken;

    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF textColor = RGB(0, 0, 0);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int polyFillMode = ALTERNATE;
    int arcDirection = AD_COUNTERCLOCKWISE;
    int stretchMode = BLACKONWHITE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int charExtra = 0;
    QPoint brushOrg;
    Mapping map;
    std::optional<QRegion> clip; // device coordinates; none = the whole surface
    POINT position {}; // logical
};

enum class PathState { None, Open, Closed };

struct PrintJob;

} // namespace gdi

struct CDC::Impl {
    QImage* attached = nullptr;
    bool memory = false;
    gdi::DcState s;
    std::vector<gdi::DcState> saved;
    // Stand-ins for selected objects destroyed while selected.
    std::vector<std::unique_ptr<CGdiObject>> standIns;
    // The pen the last pen selection took out, kept so that putting it back
    // (and then selecting the other again, as each entity of a drawing pass
    // does) swaps the two instead of copying shared pointers. It only keeps
    // the pen's data alive a little longer.
    std::shared_ptr<const gdi::PenData> parkedPen;
    std::shared_ptr<gdi::ObjectToken> parkedPenToken;
    std::unique_ptr<CBitmap> ownBitmap; // a memory context's first bitmap

    gdi::PathState pathState = gdi::PathState::None;
    QPainterPath path; // device coordinates

    // A printer or preview context: drawing goes to `print`'s painter as
    // shapes while a page is open.
    std::unique_ptr<gdi::PrintJob> print;
    Impl();
    ~Impl();

    struct FontCache {
        // Whether the key has been checked against the state since the
        // mapping or the state last changed.
        bool valid = false;
        // Whether the entry holds the font of its key.
        bool built = false;
        LOGFONT logFont {};
        double scaleX = 0, scaleY = 0;
        int charExtra = 0;
        QFont font;
        // Looked up once per font, since every look-up through the font
        // takes a lock: its raw font and, for printable ASCII (most text),
        // each character's glyph (0 when the font has none) and advance.
        bool rawReady = false;
        QRawFont raw;
        // Filled by AsciiMetrics, on the heap: a context without text keeps
        // its state small enough for the allocator's quick sizes (a click
        // makes and drops several contexts).
        struct AsciiTable {
            std::array<quint32, 95> glyph {};
            std::array<double, 95> advance {};
        };
        std::unique_ptr<AsciiTable> ascii;
    };
    mutable FontCache fontCache;
    // Fonts this context made before the current one: labels and fitted
    // texts switch between a few fonts, each costly to make.
    mutable std::vector<FontCache> fontHistory;
    mutable std::size_t fontHistoryNext = 0;

    // Where text output renders its glyphs, kept from one line of text to
    // the next: blank but for the line in hand, with its painter open on it
    // (the painter goes first).
    mutable QImage glyphImage;
    mutable std::unique_ptr<QPainter> glyphPainter;

    // The clip within the surface as row spans, rebuilt only when the clip
    // or the surface's size changes.
    struct ClipCache {
        bool valid = false;
        QRect bounds;
        std::optional<QRegion> clip;
        gdi::ClipSpans spans;
    };
    mutable ClipCache clipCache;

    // How thin lines mix with the surface, worked out again only when the
    // pen's colour, the background or the mix mode changes.
    struct LineInkCache {
        bool valid = false;
        int rop2 = 0;
        COLORREF pen = 0, background = 0;
        bool opaque = false, mono = false;
        gdi::LineInk ink;
    };
    mutable LineInkCache lineInkCache;

    // What a thin solid pen's single segment is plotted with (a drawing
    // pass draws a million of them): the picture's surface, the clip's
    // spans and the part of both a pixel may lie in. Kept while the same
    // picture stays unshared and unchanged in its data (a bitmap's depth
    // comes with its data) and the clip compares equal; anything else
    // builds it again.
    struct SegmentCache {
        bool valid = false;
        const QImage* image = nullptr;
        qint64 imageKey = 0;
        std::optional<QRegion> clip;
        gdi::Surface surface;
        gdi::ClipSpans spans;
        QRect box;
    };
    mutable SegmentCache segmentCache;

    QImage* Image() const;
    // The surface to draw on, anywhere on it; SurfaceFor when the drawing
    // stays within `area` (device pixels). A context drawing on a window's
    // image for a client context notes where its drawing reaches, so that
    // the window shows only that part again.
    gdi::Surface Surface() const;
    gdi::Surface SurfaceFor(const QRect& area) const;
    // The surface of the attached image or the selected bitmap. A drawing
    // pass asks for it at every call: it is kept while the same image stays
    // unshared and unchanged in its data (its cache key moves whenever its
    // pixels are reallocated, detached or converted).
    gdi::Surface PictureSurface() const;
    mutable const QImage* surfaceImage = nullptr;
    mutable qint64 surfaceKey = 0;
    mutable gdi::Surface surface;

    // A paint drawing straight on its window's picture changes only the
    // window's invalid region: the clip narrows drawing within it and can
    // never widen it (a handler may select no clip at all). Queries of the
    // clip do not see it, as they would not on a picture of the paint's own.
    std::optional<QRegion> paintArea;
    void SetPaintArea(std::optional<QRegion> area);
    // The clip within the surface, narrowed to the paint area: where drawing
    // reaches.
    QRegion DrawArea() const;

    // Whether drawing is noted (the attached image is a client context's),
    // and what it reached: everything, or the rectangle.
    bool tracked = false;
    mutable bool touchedAll = false;
    mutable QRect touched;
    QRect Bounds() const;
    // The clip as disjoint device rectangles within the surface.
    std::vector<QRect> ClipRects() const;
    QRect VisibleBox() const;
    QRegion ClipOrBounds() const;
    const gdi::ClipSpans& Clip() const;

    gdi::Ink MakeInk() const;
    // The thin-line mix of MakeInk() on a surface (monochrome or not).
    const gdi::LineInk& ThinLineInk(bool mono) const
    {
        const LineInkCache& c = lineInkCache;
        const COLORREF pen = s.pen ? s.pen->color : 0;
        if (c.valid && c.rop2 == s.rop2 && c.pen == pen && c.background == s.bkColor
            && c.opaque == (s.bkMode == OPAQUE) && c.mono == mono)
            return c.ink;
        return RebuildLineInk(mono);
    }
    const gdi::LineInk& RebuildLineInk(bool mono) const;
    // The segment set-up for the current picture and clip; null where the
    // context draws elsewhere (a page, a DIB section's buffer, nothing).
    SegmentCache* SegmentSetup() const
    {
        SegmentCache& c = segmentCache;
        const QImage* image = attached ? attached
            : s.bitmap && s.bitmap->dib.empty() ? &s.bitmap->image
                                                 : nullptr;
        if (c.valid && image == c.image && !print && image->isDetached()
            && image->cacheKey() == c.imageKey
            && c.clip.has_value() == s.clip.has_value() && (!c.clip || *c.clip == *s.clip))
            return &c;
        return RebuildSegmentSetup();
    }
    SegmentCache* RebuildSegmentSetup() const;
    void PaintMask(const gdi::Mask& mask, const gdi::Ink& ink);
    void PaintMask(const gdi::Mask& mask) { PaintMask(mask, MakeInk()); }
    // A thin pen draws single pixels; otherwise the pen's device width.
    bool PenIsNull() const;
    bool PenIsThin() const;
    double PenDeviceWidth() const;
    gdi::LineStyle ThinStyle() const;
    gdi::WideStroke Wide() const;
    bool HasBrush() const;

    // The font as Qt draws it, for the selected LOGFONT and the mapping.
    const QFont& Font() const;
    // The current font's raw font (invalid when Qt has none for it).
    const QRawFont& RawFont() const;
    // The current font's cache with its printable ASCII metrics filled in.
    const FontCache& AsciiMetrics() const;
    bool Recording() const { return pathState == gdi::PathState::Open; }
    // Whether drawing calls paint shapes on a page rather than pixels.
    bool Vector() const;
    // The page's painter, clipped to the DC's clip (only while Vector()).
    QPainter& VectorPainter() const;
};

namespace gdi {

// A client context's drawing on a window's image: the context begins noting
// before it attaches the image and ends after it detaches it. The end gives
// the part of the image its drawing may have changed (the whole image when
// a drawing call does not say where it reaches), and what contexts nested
// on the same image ended with since.
void BeginNotingDrawing(const QImage* image);
QRect EndNotingDrawing(const QImage* image);

// A paint on a window's picture: while `dc` is registered, attaching it to
// an image limits its drawing to `area`, and taking its picture (GetImage,
// for drawing of one's own that no clip limits) runs `leave` first, which
// moves the paint onto a picture of its own.
void BeginPaintArea(const CDC* dc, const QRegion& area, std::function<void()> leave);
void EndPaintArea(const CDC* dc);

// A printer context's answers and drawing area.
int PrinterDeviceCaps(const CDC::Impl& impl, int index);
QRect PrinterBounds(const CDC::Impl& impl);

// Paints a device-coordinate path with the DC's brush and pen on the page.
void PaintVectorPath(const CDC::Impl& impl, const QPainterPath& path, bool fill, bool stroke);
// Fills device rectangles with `brush`; a null brush inverts, which paper
// cannot show, so nothing is drawn.
void FillVectorRegion(const CDC::Impl& impl, const QRegion& region, const BrushData* brush);

// Runs `record` (the same drawing call) with the DC recording into a fresh
// path, then paints what it recorded on the page.
template <class F> BOOL DrawAsVector(CDC::Impl& impl, bool fill, F&& record)
{
    QPainterPath saved;
    saved.swap(impl.path);
    const PathState state = impl.pathState;
    impl.pathState = PathState::Open;
    const BOOL ok = record();
    QPainterPath figure;
    figure.swap(impl.path);
    impl.path.swap(saved);
    impl.pathState = state;
    if (ok)
        PaintVectorPath(impl, figure, fill, true);
    return ok;
}

} // namespace gdi
