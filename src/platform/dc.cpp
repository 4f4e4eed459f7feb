// CDC: the surface, selected objects, attributes, mapping, clipping, saved
// states and device capabilities.
#include "platform/dc.h"

#include "platform/dc_impl.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

using gdi::Mapping;

namespace {

// Read when GetDeviceCaps or SetMapMode runs. Extents that SetMapMode has already derived keep the
// old value until the mode is set again.
std::atomic<int> g_screenDpi { 96 };

constexpr std::int64_t kCoordinateLimit = Mapping::kCoordinateLimit;

// Saturates instead of letting the narrowing cast wrap, so a far-off coordinate stays on its own
// side of the origin.
int ClampCoordinate(std::int64_t v)
{
    return int(std::clamp(v, -kCoordinateLimit, kCoordinateLimit));
}

// v * num / den rounded to nearest, halves away from zero.
std::int64_t ScaleRound(std::int64_t v, std::int64_t num, std::int64_t den)
{
    // A zero divisor gives 0 instead of a division trap.
    if (den == 0)
        return 0;
    std::int64_t p = v * num;
    // The sign is worked out apart and the rounding done on magnitudes, because integer division
    // truncates towards zero. For v = -5, num = 1, den = 2, p is -5 and m is (5 + 1) / 2 = 3, so
    // the result is -3.
    bool negative = (p < 0) != (den < 0);
    std::int64_t m = (std::llabs(p) + std::llabs(den) / 2) / std::llabs(den);
    return negative ? -m : m;
}

int RoundedMagnitude(double v)
{
    // The limit is applied before rounding, since llround has no defined result for a value too
    // large for its type. An infinite quotient thus comes out as the limit. The sign is dropped: a
    // width stays positive under a mapping whose axis runs backwards.
    return ClampCoordinate(std::llround(std::min(std::fabs(v), double(kCoordinateLimit))));
}

} // namespace

void SetScreenDpi(int dpi)
{
    if (dpi > 0)
        g_screenDpi = dpi;
}

int GetScreenDpi()
{
    return g_screenDpi;
}

// ---- Mapping ----

namespace gdi {

QPoint Mapping::ToDevice(int x, int y) const
{
    // One to one (MM_TEXT and its like): the scaling would give the offset
    // coordinate back exactly, without its divisions.
    if (OneToOne())
        return QPoint(ClampCoordinate(std::int64_t(x) - windowOrg.x + viewportOrg.x),
            ClampCoordinate(std::int64_t(y) - windowOrg.y + viewportOrg.y));
    // The origin is added in 64 bits and the sum clamped last. In MM_LOMETRIC at 96 dpi with both
    // origins at 0, logical (254, 254) gives 254 * 96 / 254 = 96 across and -96 down, so y grows
    // upwards.
    return QPoint(
        ClampCoordinate(ScaleRound(std::int64_t(x) - windowOrg.x, viewportExt.cx, windowExt.cx)
            + viewportOrg.x),
        ClampCoordinate(ScaleRound(std::int64_t(y) - windowOrg.y, viewportExt.cy, windowExt.cy)
            + viewportOrg.y));
}

POINT Mapping::ToLogical(int x, int y) const
{
    // The same formula with the extents and origins exchanged. Rounding makes the way back
    // inexact: in MM_LOMETRIC at 96 dpi logical 1 becomes device 0, which comes back as 0.
    return POINT { ClampCoordinate(
                       ScaleRound(std::int64_t(x) - viewportOrg.x, windowExt.cx, viewportExt.cx)
                       + windowOrg.x),
        ClampCoordinate(ScaleRound(std::int64_t(y) - viewportOrg.y, windowExt.cy, viewportExt.cy)
            + windowOrg.y) };
}

int Mapping::WidthToDevice(double w) const
{
    return RoundedMagnitude(w * ScaleX());
}
int Mapping::HeightToDevice(double h) const
{
    return RoundedMagnitude(h * ScaleY());
}
int Mapping::WidthToLogical(double w) const
{
    return RoundedMagnitude(w / ScaleX());
}
int Mapping::HeightToLogical(double h) const
{
    return RoundedMagnitude(h / ScaleY());
}

// Negative extents can swap the corners, hence the minimum and maximum. RECT excludes its right
// and bottom edges while QRect's corner constructor includes them, so 1 is taken off: 0 to 10 in
// MM_TEXT becomes pixels 0 to 9, width 10. A RECT with equal edges gives width 0.
QRect Mapping::RectToDevice(const RECT& r) const
{
    QPoint a = ToDevice(r.left, r.top), b = ToDevice(r.right, r.bottom);
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
        QPoint(std::max(a.x(), b.x()) - 1, std::max(a.y(), b.y()) - 1));
}

void Mapping::RectsToDevice(const RECT* rects, int count, QRect* out) const
{
    for (int i = 0; i < count; ++i)
        out[i] = RectToDevice(rects[i]);
}

// Holds for a one-to-one mapping alone, as the extents are not consulted here.
MovedEdges Mapping::Move() const
{
    // As ToDevice moves each coordinate of a one-to-one mapping.
    return MovedEdges { std::int64_t(viewportOrg.x) - windowOrg.x,
        std::int64_t(viewportOrg.y) - windowOrg.y, kCoordinateLimit };
}

} // namespace gdi

// ---- Impl ----

QImage* CDC::Impl::Image() const
{
    // An attached image takes precedence over a selected bitmap. With neither the result is null,
    // which Bounds turns into an empty rectangle.
    if (attached)
        return attached;
    return s.bitmap ? &s.bitmap->image : nullptr;
}

// Hands out the pixels without noting that they may be drawn on; Surface and SurfaceFor add that.
// The surface of an image is cached and reused while the image is the same object, unshared and
// with an unchanged key.
gdi::Surface CDC::Impl::PictureSurface() const
{
    QImage* image = attached;
    if (!image) {
        // A DIB section's image is over its buffer, which the surface
        // writes itself.
        if (!s.bitmap || !s.bitmap->dib.empty())
            return s.bitmap ? gdi::SurfaceOf(*s.bitmap) : gdi::Surface {};
        image = &s.bitmap->image;
    }
    // Shared, the image would have to be detached by the next write.
    if (image != surfaceImage || !image->isDetached() || image->cacheKey() != surfaceKey) {
        surface = gdi::SurfaceOf(*image);
        surfaceImage = image;
        // Read after SurfaceOf, which may detach the image and so change its key. Read earlier,
        // the key would never match and the cache would be rebuilt for nothing.
        surfaceKey = image->cacheKey();
    }
    // The mono flag goes on a copy, as it belongs to the selected bitmap and not to the cached
    // surface.
    gdi::Surface result = surface;
    if (!attached)
        result.mono = s.bitmap->bitsPixel == 1;
    return result;
}

// For drawing whose extent is not given: on a tracked image the whole picture counts as touched,
// until DetachImage clears the mark. Where the area is known, SurfaceFor reports less.
gdi::Surface CDC::Impl::Surface() const
{
    if (attached)
        touchedAll = touchedAll || tracked;
    return PictureSurface();
}

gdi::Surface CDC::Impl::SurfaceFor(const QRect& area) const
{
    // The united QRect is a bounding box, so two small marks in opposite corners report everything
    // between them.
    if (attached && tracked)
        touched |= area;
    return PictureSurface();
}

namespace {

// The window images client contexts are drawing on, with the number of
// contexts and what those that detached reached.
struct NotedImage {
    const QImage* image = nullptr;
    int contexts = 0;
    // Filled by DetachImage and emptied by EndNotingDrawing.
    QRect touched;
};

std::vector<NotedImage>& NotedImages()
{
    static std::vector<NotedImage> images;
    return images;
}

// The pointer leads into the vector and is good only until an entry is added or erased.
NotedImage* FindNoted(const QImage* image)
{
    for (NotedImage& noted : NotedImages())
        if (noted.image == image)
            return &noted;
    return nullptr;
}

// The paints drawing straight on their windows' pictures.
struct PaintArea {
    // Serves as the key: AttachImage and GetImage look up the entry by the context's address, so
    // it has to be ended before that address can belong to another context.
    const CDC* dc = nullptr;
    QRegion area;
    std::function<void()> leave;
};

std::vector<PaintArea>& PaintAreas()
{
    static std::vector<PaintArea> areas;
    return areas;
}

PaintArea* FindPaintArea(const CDC* dc)
{
    for (PaintArea& p : PaintAreas())
        if (p.dc == dc)
            return &p;
    return nullptr;
}

} // namespace

namespace gdi {

// Any earlier entry of the context is dropped first, so a context has at most one. The area takes
// effect when AttachImage finds the entry; registering it does not change a context that already
// has its image.
void BeginPaintArea(const CDC* dc, const QRegion& area, std::function<void()> leave)
{
    EndPaintArea(dc);
    PaintAreas().push_back({ dc, area, std::move(leave) });
}

void EndPaintArea(const CDC* dc)
{
    std::erase_if(PaintAreas(), [dc](const PaintArea& p) { return p.dc == dc; });
}

// Each call needs its own EndNotingDrawing. It has to come before AttachImage, which decides
// there, once, whether the context is tracked.
void BeginNotingDrawing(const QImage* image)
{
    if (!image)
        return;
    if (NotedImage* noted = FindNoted(image))
        ++noted->contexts;
    else
        NotedImages().push_back({ image, 1, QRect() });
}

// Call it after the context has detached, since DetachImage is what adds the drawn area. The area
// is taken out as it is returned: with contexts A and B on one image, A's call returns what was
// reported so far, and B's call returns just what was added since.
QRect EndNotingDrawing(const QImage* image)
{
    NotedImage* noted = FindNoted(image);
    if (!noted)
        return QRect();
    const QRect touched = std::exchange(noted->touched, QRect());
    // The entry may be erased here, which ends the life of what `noted` points to; the area was
    // moved out beforehand.
    if (--noted->contexts <= 0)
        std::erase_if(NotedImages(), [image](const NotedImage& n) { return n.image == image; });
    return touched;
}

} // namespace gdi

QRect CDC::Impl::Bounds() const
{
    if (print)
        return gdi::PrinterBounds(*this);
    QImage* image = Image();
    return image ? image->rect() : QRect();
}

QRegion CDC::Impl::ClipOrBounds() const
{
    // The paint area is left out on purpose: clip queries such as GetClipBox answer from here,
    // while drawing is limited by DrawArea.
    return s.clip ? (*s.clip & Bounds()) : QRegion(Bounds());
}

QRegion CDC::Impl::DrawArea() const
{
    QRegion r = ClipOrBounds();
    if (paintArea)
        r &= *paintArea;
    return r;
}

void CDC::Impl::SetPaintArea(std::optional<QRegion> area)
{
    // Clip() compares the bounds and the clip but not the paint area, so it could not notice this
    // change by itself. Both caches hold spans cut to the old area and have to be dropped here.
    paintArea = std::move(area);
    clipCache.valid = false;
    segmentCache.valid = false;
}

std::vector<QRect> CDC::Impl::ClipRects() const
{
    QRegion r = DrawArea();
    return std::vector<QRect>(r.begin(), r.end());
}

const gdi::ClipSpans& CDC::Impl::Clip() const
{
    // Regions share their data when copied, so an unchanged clip compares
    // equal at once.
    QRect bounds = Bounds();
    ClipCache& c = clipCache;
    // Comparing has_value first makes the dereference of s.clip valid: when the cached clip exists
    // and the two agree, the current one exists too. The returned reference shows new contents
    // after the next rebuild, so don't keep it across a change of clip.
    if (!c.valid || c.bounds != bounds || c.clip.has_value() != s.clip.has_value()
        || (c.clip && *c.clip != *s.clip)) {
        c.valid = true;
        c.bounds = bounds;
        c.clip = s.clip;
        c.spans = gdi::ClipSpans(DrawArea());
    }
    return c.spans;
}

QRect CDC::Impl::VisibleBox() const
{
    return Clip().Box();
}

gdi::Ink CDC::Impl::MakeInk() const
{
    gdi::Ink ink;
    ink.rop2 = s.rop2;
    ink.pen = s.pen ? s.pen->color : 0;
    ink.background = s.bkColor;
    ink.opaque = s.bkMode == OPAQUE;
    // Borrowed, not shared: the ink must not outlive the brush's selection in this context.
    ink.brush = s.brush.get();
    ink.textColor = s.textColor;
    ink.brushOrigin = s.brushOrg;
    return ink;
}

const gdi::LineInk& CDC::Impl::RebuildLineInk(bool mono) const
{
    // The values the ink was built from are stored beside it, so that a later change to one of
    // them can be told by comparison. An attribute that starts to affect line ink has to be added
    // here too.
    LineInkCache& c = lineInkCache;
    c.valid = true;
    c.rop2 = s.rop2;
    c.pen = s.pen ? s.pen->color : 0;
    c.background = s.bkColor;
    c.opaque = s.bkMode == OPAQUE;
    c.mono = mono;
    c.ink = gdi::LineInk(MakeInk(), mono);
    return c.ink;
}

CDC::Impl::SegmentCache* CDC::Impl::RebuildSegmentSetup() const
{
    SegmentCache& c = segmentCache;
    // Cleared first, so that an early return leaves no setup from a former image marked as usable.
    c.valid = false;
    // A DIB section has no image to key the cache on, so it gets null, as do a printer context and
    // one with nothing to draw on. Callers have to handle null.
    const QImage* image = attached ? attached
        : s.bitmap && s.bitmap->dib.empty() ? &s.bitmap->image
                                             : nullptr;
    if (!image || print)
        return nullptr;
    // The surface first: taking it may detach the image, which moves its key.
    c.surface = PictureSurface();
    if (!c.surface.IsValid())
        return nullptr;
    c.image = image;
    c.imageKey = image->cacheKey();
    c.clip = s.clip;
    c.spans = Clip();
    c.box = c.spans.Box() & c.surface.Rect();
    c.valid = true;
    return &c;
}

void CDC::Impl::PaintMask(const gdi::Mask& mask, const gdi::Ink& ink)
{
    // The mask's whole box is reported as touched, even where the clip then keeps the ink out.
    gdi::Surface surface = SurfaceFor(mask.Box());
    gdi::Paint(surface, mask, Clip(), ink);
}

bool CDC::Impl::PenIsNull() const
{
    return !s.pen || s.pen->Kind() == PS_NULL;
}

double CDC::Impl::PenDeviceWidth() const
{
    // Widths 0 and 1 mean one device pixel whatever the mapping. Wider pens follow the horizontal
    // scale and never fall below one pixel: width 5 in MM_LOMETRIC at 96 dpi is 5 * 96 / 254 =
    // 1.89, so 2.
    if (!s.pen || s.pen->width <= 1)
        return 1;
    return std::max(1, s.map.WidthToDevice(s.pen->width));
}

bool CDC::Impl::PenIsThin() const
{
    return PenDeviceWidth() <= 1;
}

gdi::LineStyle CDC::Impl::ThinStyle() const
{
    gdi::LineStyle style;
    style.opaqueGaps = s.bkMode == OPAQUE;
    // Wide pens of the plain kind are solid even where they come out thin.
    bool extended = s.pen && (s.pen->style & ~PS_STYLE_MASK) != 0;
    // An empty dash list means a solid line.
    if (!s.pen || (!extended && s.pen->width > 1))
        return style;
    switch (s.pen->Kind()) {
    case PS_DASH:
        style.dashes = { 18, 6 };
        break;
    case PS_DOT:
        style.dashes = { 3, 3 };
        break;
    case PS_DASHDOT:
        style.dashes = { 9, 6, 3, 6 };
        break;
    case PS_DASHDOTDOT:
        style.dashes = { 9, 3, 3, 3, 3, 3 };
        break;
    case PS_ALTERNATE:
        style.dashes = { 1, 1 };
        break;
    case PS_USERSTYLE:
        // Capped at 1 << 20 so that a large DWORD can't turn negative as an int.
        for (DWORD d : s.pen->userStyle)
            style.dashes.push_back(int(std::min<DWORD>(d, 1u << 20)));
        break;
    }
    return style;
}

// Dash lengths here are multiples of the pen width, unlike the absolute lengths in ThinStyle. Pens
// that are not geometric return early with just the width set, and so are solid.
gdi::WideStroke CDC::Impl::Wide() const
{
    gdi::WideStroke wide;
    wide.width = PenDeviceWidth();
    if (!s.pen || (s.pen->style & PS_TYPE_MASK) != PS_GEOMETRIC)
        return wide;
    wide.endCap = s.pen->style & PS_ENDCAP_MASK;
    wide.join = s.pen->style & PS_JOIN_MASK;
    switch (s.pen->Kind()) {
    case PS_DASH:
        wide.dashes = { 3, 1 };
        break;
    case PS_DOT:
        wide.dashes = { 1, 1 };
        break;
    case PS_DASHDOT:
        wide.dashes = { 3, 1, 1, 1 };
        break;
    case PS_DASHDOTDOT:
        wide.dashes = { 3, 1, 1, 1, 1, 1 };
        break;
    case PS_USERSTYLE:
        // User lengths are divided by the pen width to fit that unit: length 8 on a pen of width 4
        // gives 2. Raising both to at least 1 avoids an empty dash and a division by zero.
        for (DWORD d : s.pen->userStyle)
            wide.dashes.push_back(std::max(d, 1u) / double(std::max(s.pen->width, 1)));
        break;
    }
    return wide;
}

bool CDC::Impl::HasBrush() const
{
    return s.brush && s.brush->style != BS_NULL;
}

// ---- Construction and surface ----

CDC::CDC()
    : m_impl(std::make_unique<Impl>())
{
    SelectDefaults();
}

CDC::CDC(CBitmap* bitmap)
    : m_impl(std::make_unique<Impl>())
{
    SelectDefaults();
    if (!bitmap || !bitmap->m_data) {
        CreateCompatibleDC(nullptr);
        return;
    }
    // Has to precede SelectObject, which refuses a bitmap while the context is not a memory
    // context.
    m_impl->memory = true;
    SelectObject(bitmap);
}

CDC::~CDC() = default;

// Runs right after a new Impl is made, so that drawing code finds a pen, a brush and a font
// selected.
void CDC::SelectDefaults()
{
    SelectStockObject(BLACK_PEN);
    SelectStockObject(WHITE_BRUSH);
    SelectStockObject(SYSTEM_FONT);
}

BOOL CDC::AttachImage(QImage* image)
{
    // A null image (a window of no size) is accepted and simply drawn nowhere.
    if (!image || (!image->isNull() && !gdi::SurfaceOf(*image).IsValid()))
        return FALSE;
    // The former image is detached first, so that its drawn area is reported before the tracking
    // fields are set for the new one.
    DetachImage();
    m_impl->attached = image;
    m_impl->tracked = FindNoted(image) != nullptr;
    if (const PaintArea* paint = FindPaintArea(this))
        m_impl->SetPaintArea(paint->area);
    return TRUE;
}

// The image must still exist when this is called, as its rectangle may be read. The drawn area is
// reported before the fields are reset; done the other way round, it would be lost.
void CDC::DetachImage()
{
    Impl& impl = *m_impl;
    if (impl.tracked && impl.attached) {
        // What the drawing reached goes to the image's client contexts.
        if (NotedImage* noted = FindNoted(impl.attached))
            noted->touched |= impl.touchedAll ? impl.attached->rect() : impl.touched;
    }
    impl.tracked = false;
    impl.touchedAll = false;
    impl.touched = QRect();
    impl.attached = nullptr;
    if (impl.paintArea)
        impl.SetPaintArea(std::nullopt);
}

QImage* CDC::GetImage() const
{
    // Whoever takes the picture may draw anywhere on it: a paint moves off
    // its window's picture first.
    if (m_impl->paintArea) {
        if (const PaintArea* paint = FindPaintArea(this)) {
            // Copied before the call, because leaving may end the paint area, which erases the
            // entry along with the function stored in it.
            const std::function<void()> leave = paint->leave;
            if (leave)
                leave();
        }
    }
    if (m_impl->attached)
        m_impl->touchedAll = m_impl->touchedAll || m_impl->tracked;
    // Looked up after `leave` has run, which may have changed what is attached.
    return m_impl->Image();
}

// The argument is not used. Replacing the Impl drops the old attributes, saved states and attached
// image. A one-pixel monochrome bitmap owned by the context stands selected until the caller
// selects a real one.
BOOL CDC::CreateCompatibleDC(CDC*)
{
    m_impl = std::make_unique<Impl>();
    SelectDefaults();
    m_impl->memory = true;
    m_impl->ownBitmap = std::make_unique<CBitmap>();
    m_impl->ownBitmap->CreateBitmap(1, 1, 1, 1, nullptr);
    SelectObject(m_impl->ownBitmap.get());
    return TRUE;
}

BOOL CDC::CreateCompatibleDC(CDC* dc, CBitmap* bitmap)
{
    if (!bitmap || !bitmap->m_data)
        return CreateCompatibleDC(dc);
    m_impl = std::make_unique<Impl>();
    SelectDefaults();
    m_impl->memory = true;
    SelectObject(bitmap);
    return TRUE;
}

// Leaves the object as the default constructor does: usable, but with no surface, and refusing
// bitmaps until CreateCompatibleDC is called.
BOOL CDC::DeleteDC()
{
    m_impl = std::make_unique<Impl>();
    SelectDefaults();
    return TRUE;
}

int CDC::GetDeviceCaps(int index) const
{
    if (m_impl->print)
        return gdi::PrinterDeviceCaps(*m_impl, index);
    int dpi = GetScreenDpi();
    QRect bounds = m_impl->Bounds();
    int bits = 32;
    if (m_impl->attached)
        bits = m_impl->attached->depth();
    else if (m_impl->s.bitmap)
        bits = m_impl->s.bitmap->bitsPixel;
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return dpi;
    case HORZRES:
        return bounds.width();
    case VERTRES:
        return bounds.height();
    case HORZSIZE:
        // Millimetres are pixels * 25.4 / dpi, with both factors multiplied by 10 to stay in
        // integers: 960 pixels at 96 dpi give 960 * 254 / 960 = 254.
        return MulDiv(bounds.width(), 254, dpi * 10);
    case VERTSIZE:
        return MulDiv(bounds.height(), 254, dpi * 10);
    case BITSPIXEL:
        return bits;
    case PLANES:
        return 1;
    case NUMCOLORS:
        // 1 bit gives 2 and 8 bits give 256; deeper surfaces report -1.
        return bits <= 8 ? 1 << bits : -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    }
    return 0;
}

// ---- Objects ----

template <class T, class D>
T* CDC::Current(std::shared_ptr<gdi::ObjectToken>& token, const std::shared_ptr<D>& data) const
{
    if (!data)
        return nullptr;
    if (token && token->object)
        return static_cast<T*>(token->object);
    // Kept out of line: every entity of a drawing pass selects a pen and
    // puts the old one back, and the object is nearly always there.
    return [&]() __attribute__((noinline)) {
        auto standIn = std::make_unique<T>();
        standIn->m_data = data;
        token = standIn->m_token;
        T* result = standIn.get();
        m_impl->standIns.push_back(std::move(standIn));
        return result;
    }();
}

CPen* CDC::SelectObject(CPen* pen)
{
    if (!pen || !pen->m_data)
        return nullptr;
    CPen* old = Current<CPen>(m_impl->s.penToken, m_impl->s.pen);
    gdi::DcState& s = m_impl->s;
    // The pen last replaced stays parked. Selecting P over B parks B; putting B back then just
    // swaps pointers, with no reference counts touched. Data and token must both match, or the
    // slot would name the wrong object.
    if (pen->m_data == m_impl->parkedPen && pen->m_token == m_impl->parkedPenToken) {
        s.pen.swap(m_impl->parkedPen);
        s.penToken.swap(m_impl->parkedPenToken);
    } else {
        m_impl->parkedPen = std::exchange(s.pen, pen->m_data);
        m_impl->parkedPenToken = std::exchange(s.penToken, pen->m_token);
    }
    return old;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    if (!brush || !brush->m_data)
        return nullptr;
    CBrush* old = Current<CBrush>(m_impl->s.brushToken, m_impl->s.brush);
    m_impl->s.brush = brush->m_data;
    m_impl->s.brushToken = brush->m_token;
    return old;
}

CFont* CDC::SelectObject(CFont* font)
{
    if (!font || !font->m_data)
        return nullptr;
    CFont* old = Current<CFont>(m_impl->s.fontToken, m_impl->s.font);
    m_impl->s.font = font->m_data;
    m_impl->s.fontToken = font->m_token;
    return old;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    // Without the memory flag nothing is selected and null is returned, so a context drawing on an
    // attached image keeps its surface.
    if (!m_impl->memory || !bitmap || !bitmap->m_data)
        return nullptr;
    CBitmap* old = Current<CBitmap>(m_impl->s.bitmapToken, m_impl->s.bitmap);
    m_impl->s.bitmap = bitmap->m_data;
    m_impl->s.bitmapToken = bitmap->m_token;
    return old;
}

int CDC::SelectObject(CRgn* rgn)
{
    // Copies the region in as the clip and returns the kind of region that results, not a previous
    // object.
    return SelectClipRgn(rgn);
}

CGdiObject* CDC::SelectObject(CGdiObject* object)
{
    if (!object)
        return nullptr;
    switch (object->GetObjectType()) {
    case OBJ_PEN:
        return SelectObject(static_cast<CPen*>(object));
    case OBJ_BRUSH:
        return SelectObject(static_cast<CBrush*>(object));
    case OBJ_FONT:
        return SelectObject(static_cast<CFont*>(object));
    case OBJ_BITMAP:
        return SelectObject(static_cast<CBitmap*>(object));
    case OBJ_REGION:
        SelectClipRgn(static_cast<CRgn*>(object));
        // Null here does not mean failure: a region has no former object to hand back.
        return nullptr;
    }
    return nullptr;
}

CGdiObject* CDC::SelectStockObject(int index)
{
    return SelectObject(GetStockObject(index));
}

CPen* CDC::GetCurrentPen() const
{
    return Current<CPen>(m_impl->s.penToken, m_impl->s.pen);
}

CBrush* CDC::GetCurrentBrush() const
{
    return Current<CBrush>(m_impl->s.brushToken, m_impl->s.brush);
}

CFont* CDC::GetCurrentFont() const
{
    return Current<CFont>(m_impl->s.fontToken, m_impl->s.font);
}

CBitmap* CDC::GetCurrentBitmap() const
{
    return Current<CBitmap>(m_impl->s.bitmapToken, m_impl->s.bitmap);
}

// ---- Attributes ----

namespace {

template <class T> T Exchange(T& slot, T value)
{
    T old = slot;
    slot = value;
    return old;
}

} // namespace

COLORREF CDC::SetBkColor(COLORREF color)
{
    // The top byte is dropped, so stored colours compare by their 24 colour bits.
    return Exchange(m_impl->s.bkColor, color & 0xFFFFFF);
}
COLORREF CDC::GetBkColor() const
{
    return m_impl->s.bkColor;
}

int CDC::SetBkMode(int mode)
{
    // An unknown mode changes nothing and returns 0; the other mode setters below treat bad values
    // the same way.
    return mode == TRANSPARENT || mode == OPAQUE ? Exchange(m_impl->s.bkMode, mode) : 0;
}
int CDC::GetBkMode() const
{
    return m_impl->s.bkMode;
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    return Exchange(m_impl->s.textColor, color & 0xFFFFFF);
}
COLORREF CDC::GetTextColor() const
{
    return m_impl->s.textColor;
}

int CDC::SetROP2(int mode)
{
    return mode >= R2_BLACK && mode <= R2_WHITE ? Exchange(m_impl->s.rop2, mode) : 0;
}
int CDC::GetROP2() const
{
    return m_impl->s.rop2;
}

int CDC::SetPolyFillMode(int mode)
{
    return mode == ALTERNATE || mode == WINDING ? Exchange(m_impl->s.polyFillMode, mode) : 0;
}
int CDC::GetPolyFillMode() const
{
    return m_impl->s.polyFillMode;
}

int CDC::SetArcDirection(int direction)
{
    return direction == AD_COUNTERCLOCKWISE || direction == AD_CLOCKWISE
        ? Exchange(m_impl->s.arcDirection, direction)
        : 0;
}
int CDC::GetArcDirection() const
{
    return m_impl->s.arcDirection;
}

int CDC::SetStretchBltMode(int mode)
{
    return mode >= BLACKONWHITE && mode <= HALFTONE ? Exchange(m_impl->s.stretchMode, mode) : 0;
}
int CDC::GetStretchBltMode() const
{
    return m_impl->s.stretchMode;
}

CPoint CDC::SetBrushOrg(int x, int y)
{
    QPoint old = Exchange(m_impl->s.brushOrg, QPoint(x, y));
    return CPoint(old.x(), old.y());
}
CPoint CDC::GetBrushOrg() const
{
    return CPoint(m_impl->s.brushOrg.x(), m_impl->s.brushOrg.y());
}

// ---- Mapping ----

namespace {

// Logical units per inch of the fixed mapping modes.
int UnitsPerInch(int mode)
{
    // An inch is 25.4 mm, so tenths of a millimetre give 254 units. MM_TEXT and the two scalable
    // modes fall through to 0, which SetMapMode tests for.
    switch (mode) {
    case MM_LOMETRIC:
        return 254;
    case MM_HIMETRIC:
        return 2540;
    case MM_LOENGLISH:
        return 100;
    case MM_HIENGLISH:
        return 1000;
    case MM_TWIPS:
        return 1440;
    }
    return 0;
}

bool Scalable(const Mapping& m)
{
    return m.mode == MM_ISOTROPIC || m.mode == MM_ANISOTROPIC;
}

// Keeps one logical unit the same size on both axes by shrinking the
// viewport extent of the axis with the larger scale.
void MakeIsotropic(Mapping& m)
{
    if (m.mode != MM_ISOTROPIC)
        return;
    std::int64_t wx = std::llabs(m.windowExt.cx), wy = std::llabs(m.windowExt.cy);
    std::int64_t vx = std::llabs(m.viewportExt.cx), vy = std::llabs(m.viewportExt.cy);
    // Compares the scales vx / wx and vy / wy by cross-multiplying, which avoids division. Window
    // 100 x 100 with viewport 200 x 100 gives 20000 against 10000, so the x extent shrinks to 100
    // * 100 / 100 = 100.
    if (vx * wy < vy * wx) {
        // At least 1, as a zero extent would later be a divisor; the axis keeps its direction
        // through the sign.
        std::int64_t y = std::max<std::int64_t>(1, ScaleRound(wy, vx, wx));
        m.viewportExt.cy = ClampCoordinate(m.viewportExt.cy < 0 ? -y : y);
    } else {
        std::int64_t x = std::max<std::int64_t>(1, ScaleRound(wx, vy, wy));
        m.viewportExt.cx = ClampCoordinate(m.viewportExt.cx < 0 ? -x : x);
    }
}

} // namespace

int CDC::SetMapMode(int mode)
{
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    Mapping& m = m_impl->s.map;
    int old = Exchange(m.mode, mode);
    // MM_ISOTROPIC starts from the MM_LOMETRIC extents. MM_ANISOTROPIC gets 0 units and so keeps
    // the extents of the mode before it. The origins are kept in all modes.
    int units = UnitsPerInch(mode == MM_ISOTROPIC ? MM_LOMETRIC : mode);
    int dpi = GetScreenDpi();
    if (mode == MM_TEXT) {
        m.windowExt = m.viewportExt = SIZE { 1, 1 };
    } else if (units) {
        m.windowExt = SIZE { units, units };
        // One inch of units spans dpi pixels; the minus sign makes y grow upwards.
        m.viewportExt = SIZE { dpi, -dpi };
    }
    // The cached font depends on the scale. Moving an origin leaves the scale alone, so the origin
    // setters don't do this.
    m_impl->fontCache.valid = false;
    return old;
}

int CDC::GetMapMode() const
{
    return m_impl->s.map.mode;
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    return Exchange(m_impl->s.map.viewportOrg, POINT { x, y });
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    POINT o = m_impl->s.map.viewportOrg;
    return SetViewportOrg(
        ClampCoordinate(std::int64_t(o.x) + dx), ClampCoordinate(std::int64_t(o.y) + dy));
}

CSize CDC::SetViewportExt(int cx, int cy)
{
    Mapping& m = m_impl->s.map;
    // Fixed modes refuse new extents, and so does a zero, which would become a divisor in
    // ToLogical.
    if (!Scalable(m) || cx == 0 || cy == 0)
        return CSize();
    SIZE old = Exchange(m.viewportExt, SIZE { cx, cy });
    MakeIsotropic(m);
    m_impl->fontCache.valid = false;
    return old;
}

CSize CDC::ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom)
{
    const SIZE e = m_impl->s.map.viewportExt;
    if (!Scalable(m_impl->s.map) || xDenom == 0 || yDenom == 0)
        return CSize();
    // Passes through SetViewportExt and its checks: an extent of 1 scaled by 1/3 rounds to 0 and
    // is refused, leaving the mapping as it was.
    return SetViewportExt(ClampCoordinate(ScaleRound(e.cx, xNum, xDenom)),
        ClampCoordinate(ScaleRound(e.cy, yNum, yDenom)));
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    return Exchange(m_impl->s.map.windowOrg, POINT { x, y });
}

CPoint CDC::OffsetWindowOrg(int dx, int dy)
{
    POINT o = m_impl->s.map.windowOrg;
    return SetWindowOrg(
        ClampCoordinate(std::int64_t(o.x) + dx), ClampCoordinate(std::int64_t(o.y) + dy));
}

CSize CDC::SetWindowExt(int cx, int cy)
{
    Mapping& m = m_impl->s.map;
    if (!Scalable(m) || cx == 0 || cy == 0)
        return CSize();
    // In MM_ISOTROPIC set the window extent before the viewport extent. MakeIsotropic shrinks the
    // viewport to fit and does not remember the size first asked for, so a later window extent
    // works from the shrunken one.
    SIZE old = Exchange(m.windowExt, SIZE { cx, cy });
    MakeIsotropic(m);
    m_impl->fontCache.valid = false;
    return old;
}

CSize CDC::ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom)
{
    const SIZE e = m_impl->s.map.windowExt;
    if (!Scalable(m_impl->s.map) || xDenom == 0 || yDenom == 0)
        return CSize();
    return SetWindowExt(ClampCoordinate(ScaleRound(e.cx, xNum, xDenom)),
        ClampCoordinate(ScaleRound(e.cy, yNum, yDenom)));
}

CPoint CDC::GetViewportOrg() const
{
    return m_impl->s.map.viewportOrg;
}
CSize CDC::GetViewportExt() const
{
    return m_impl->s.map.viewportExt;
}
CPoint CDC::GetWindowOrg() const
{
    return m_impl->s.map.windowOrg;
}
CSize CDC::GetWindowExt() const
{
    return m_impl->s.map.windowExt;
}

void CDC::DPtoLP(POINT* points, int count) const
{
    for (int i = 0; points && i < count; ++i)
        points[i] = m_impl->s.map.ToLogical(points[i].x, points[i].y);
}

void CDC::DPtoLP(RECT* rect) const
{
    // Treats the RECT as two adjacent POINTs, left-top and right-bottom, so its four fields must
    // keep that order. A null rectangle does nothing. The corners are not reordered, and a
    // negative extent can leave top greater than bottom.
    DPtoLP(reinterpret_cast<POINT*>(rect), 2);
}

void CDC::DPtoLP(SIZE* size) const
{
    if (!size)
        return;
    // A size has no position, so the origins are left out; the magnitudes of the extents are used
    // so that a flipped axis does not change its sign.
    const Mapping& m = m_impl->s.map;
    size->cx = ClampCoordinate(
        ScaleRound(size->cx, std::llabs(m.windowExt.cx), std::llabs(m.viewportExt.cx)));
    size->cy = ClampCoordinate(
        ScaleRound(size->cy, std::llabs(m.windowExt.cy), std::llabs(m.viewportExt.cy)));
}

void CDC::LPtoDP(POINT* points, int count) const
{
    for (int i = 0; points && i < count; ++i) {
        QPoint d = m_impl->s.map.ToDevice(points[i]);
        points[i] = POINT { d.x(), d.y() };
    }
}

void CDC::LPtoDP(RECT* rect) const
{
    LPtoDP(reinterpret_cast<POINT*>(rect), 2);
}

void CDC::LPtoDP(SIZE* size) const
{
    if (!size)
        return;
    const Mapping& m = m_impl->s.map;
    size->cx = ClampCoordinate(
        ScaleRound(size->cx, std::llabs(m.viewportExt.cx), std::llabs(m.windowExt.cx)));
    size->cy = ClampCoordinate(
        ScaleRound(size->cy, std::llabs(m.viewportExt.cy), std::llabs(m.windowExt.cy)));
}

// ---- Clipping ----

int CDC::SelectClipRgn(CRgn* rgn)
{
    if (!rgn) {
        m_impl->s.clip.reset();
        return gdi::RegionType(m_impl->ClipOrBounds());
    }
    if (!rgn->GetRegion())
        return ERROR;
    // A copy in device coordinates: the mapping is not applied, and later changes to the CRgn do
    // not reach the context.
    m_impl->s.clip = *rgn->GetRegion();
    return gdi::RegionType(m_impl->ClipOrBounds());
}

int CDC::SelectClipRgn(CRgn* rgn, int mode)
{
    if (mode == RGN_COPY)
        return SelectClipRgn(rgn);
    if (!rgn || !rgn->GetRegion() || mode < RGN_AND || mode > RGN_DIFF)
        return ERROR;
    // With no clip set, OR, XOR and DIFF start from the surface's present bounds, which thereby
    // become part of the stored clip. AND does without them and stores the other region whole.
    QRegion current = m_impl->ClipOrBounds(), other = *rgn->GetRegion();
    switch (mode) {
    case RGN_AND:
        m_impl->s.clip = m_impl->s.clip ? (*m_impl->s.clip & other) : other;
        break;
    case RGN_OR:
        m_impl->s.clip = current | other;
        break;
    case RGN_XOR:
        m_impl->s.clip = current ^ other;
        break;
    default:
        m_impl->s.clip = current - other;
        break;
    }
    return gdi::RegionType(m_impl->ClipOrBounds());
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom)
{
    // Without a clip the rectangle is the clip: the surface may change later
    // (a memory context's bitmap), and drawing always stays within it.
    QRect r = m_impl->s.map.RectToDevice(RECT { left, top, right, bottom });
    m_impl->s.clip = m_impl->s.clip ? (*m_impl->s.clip & r) : QRegion(r);
    return gdi::RegionType(m_impl->ClipOrBounds());
}

int CDC::IntersectClipRect(const RECT* rect)
{
    return rect ? IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom) : ERROR;
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom)
{
    QRect r = m_impl->s.map.RectToDevice(RECT { left, top, right, bottom });
    // Something has to be subtracted from, so without a clip the present bounds are used. The
    // stored clip then stays at that size even if a larger bitmap is selected later.
    m_impl->s.clip = m_impl->ClipOrBounds() - r;
    return gdi::RegionType(m_impl->ClipOrBounds());
}

int CDC::ExcludeClipRect(const RECT* rect)
{
    return rect ? ExcludeClipRect(rect->left, rect->top, rect->right, rect->bottom) : ERROR;
}

bool CDC::ClipCoveredBy(const RECT* rects, int count) const
{
    // Takes each rectangle away from the clip and stops once nothing is left. An empty clip counts
    // as covered even with no rectangles.
    QRegion left = m_impl->ClipOrBounds();
    for (int i = 0; i < count && rects && !left.isEmpty(); ++i)
        left -= m_impl->s.map.RectToDevice(rects[i]);
    return left.isEmpty();
}

int CDC::OffsetClipRgn(int dx, int dy)
{
    const Mapping& m = m_impl->s.map;
    // The offset keeps its sign here, so a flipped axis moves the clip the other way. It is
    // limited before rounding to stay within llround's range. With no clip set there is nothing to
    // move.
    if (m_impl->s.clip)
        m_impl->s.clip->translate(
            ClampCoordinate(std::llround(std::clamp(dx * m.ScaleX(), -1e9, 1e9))),
            ClampCoordinate(std::llround(std::clamp(dy * m.ScaleY(), -1e9, 1e9))));
    return gdi::RegionType(m_impl->ClipOrBounds());
}

int CDC::GetClipBox(RECT* rect) const
{
    if (!rect)
        return ERROR;
    QRegion clip = m_impl->ClipOrBounds();
    QRect box = clip.boundingRect();
    if (box.isEmpty()) {
        *rect = RECT {};
        return NULLREGION;
    }
    // QRect's right and bottom are the last pixels inside, so 1 is added to get RECT's excluded
    // edges before converting.
    CRect r(box.left(), box.top(), box.right() + 1, box.bottom() + 1);
    DPtoLP(&r);
    // Converting through a negative extent swaps top and bottom; callers get an ordered rectangle.
    r.NormalizeRect();
    *rect = r;
    return gdi::RegionType(clip);
}

BOOL CDC::PtVisible(int x, int y) const
{
    return m_impl->ClipOrBounds().contains(m_impl->s.map.ToDevice(x, y));
}

BOOL CDC::RectVisible(const RECT* rect) const
{
    return rect && m_impl->ClipOrBounds().intersects(m_impl->s.map.RectToDevice(*rect));
}

// ---- Saved states ----

int CDC::SaveDC()
{
    // Saves the selected objects, attributes, mapping and clip held in `s`. The attached image and
    // the paint area lie outside it and are not restored. The returned number counts from 1.
    m_impl->saved.push_back(m_impl->s);
    return int(m_impl->saved.size());
}

BOOL CDC::RestoreDC(int savedDC)
{
    auto& saved = m_impl->saved;
    // Negative numbers count back from the newest state. With three saved, -1 gives index 2 and 1
    // gives index 0; 0 and anything outside the stack are refused.
    std::int64_t index = savedDC < 0 ? std::int64_t(saved.size()) + savedDC : savedDC - 1;
    if (savedDC == 0 || index < 0 || index >= std::int64_t(saved.size()))
        return FALSE;
    m_impl->s = saved[std::size_t(index)];
    // Drops the restored state as well as those saved after it, so each can be restored once.
    saved.resize(std::size_t(index));
    // The mapping and font may both have changed. The clip cache needs no reset, since Clip()
    // compares the clip itself.
    m_impl->fontCache.valid = false;
    return TRUE;
}
