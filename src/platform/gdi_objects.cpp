// Pens, brushes, fonts and bitmaps, and the stock objects.
#include "platform/gdi_objects.h"

#include "platform/dc.h"
#include "platform/gdi_data.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

using gdi::BitmapData;
using gdi::BrushData;
using gdi::FontData;
using gdi::PenData;

// ---- CGdiObject ----

CGdiObject::CGdiObject()
    : m_token(std::make_shared<gdi::ObjectToken>(gdi::ObjectToken { this }))
{
}

// The token is held through a shared pointer, so a holder of it can outlive this object; clearing
// the pointer lets that holder see the object is gone instead of following a dangling address.
CGdiObject::~CGdiObject()
{
    m_token->object = nullptr;
}

// An unknown index and a stock object of another kind both give FALSE. The pen, brush and font
// overrides of AdoptStock then leave whatever this object held before untouched.
BOOL CGdiObject::CreateStockObject(int index)
{
    CGdiObject* stock = GetStockObject(index);
    return stock ? AdoptStock(*stock) : FALSE;
}

namespace {

// The structure starts zeroed and at most 31 characters are copied, so the face name keeps its
// terminator. Fields not set here stay 0, which for the character set means ANSI_CHARSET.
LOGFONT StockFont(LONG height, LONG weight, const char* face, BYTE pitchAndFamily)
{
    LOGFONT lf {};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfPitchAndFamily = pitchAndFamily;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// The caller owns the new font; the stock table keeps it for the life of the program.
CGdiObject* MakeFont(const LOGFONT& lf)
{
    auto* font = new CFont;
    font->CreateFontIndirect(&lf);
    return font;
}

} // namespace

// The table is built on the first call and shared afterwards. The pointer returned is the table's
// own object, so calling DeleteObject or a Create function on it would change what later callers
// get; use CreateStockObject for a private share.
CGdiObject* GetStockObject(int index)
{
    // Never destroyed: contexts may refer to them until the very end.
    static const std::array<CGdiObject*, 18> stock = [] {
        // Value-initialised so that slots 9 and 15, which no stock constant names, stay null and
        // come back to the caller as such.
        std::array<CGdiObject*, 18> a {};
        a[WHITE_BRUSH] = new CBrush(RGB(255, 255, 255));
        a[LTGRAY_BRUSH] = new CBrush(RGB(192, 192, 192));
        a[GRAY_BRUSH] = new CBrush(RGB(128, 128, 128));
        a[DKGRAY_BRUSH] = new CBrush(RGB(64, 64, 64));
        a[BLACK_BRUSH] = new CBrush(RGB(0, 0, 0));
        LOGBRUSH hollow { BS_NULL, 0, 0 };
        auto* nullBrush = new CBrush;
        nullBrush->CreateBrushIndirect(&hollow);
        a[NULL_BRUSH] = nullBrush;
        a[WHITE_PEN] = new CPen(PS_SOLID, 0, RGB(255, 255, 255));
        a[BLACK_PEN] = new CPen(PS_SOLID, 0, RGB(0, 0, 0));
        a[NULL_PEN] = new CPen(PS_NULL, 0, RGB(0, 0, 0));
        // In the LOGFONT convention a negative height asks for a character height and a positive
        // one, as for SYSTEM_FONT below, for a cell height.
        const LOGFONT fixed = StockFont(-13, FW_NORMAL, "Courier New", FIXED_PITCH | FF_MODERN);
        const LOGFONT gui = StockFont(-11, FW_NORMAL, "Arial", VARIABLE_PITCH | FF_SWISS);
        a[OEM_FIXED_FONT] = MakeFont(fixed);
        a[ANSI_FIXED_FONT] = MakeFont(fixed);
        a[SYSTEM_FIXED_FONT] = MakeFont(fixed);
        a[ANSI_VAR_FONT] = MakeFont(gui);
        a[DEVICE_DEFAULT_FONT] = MakeFont(gui);
        a[DEFAULT_GUI_FONT] = MakeFont(gui);
        a[SYSTEM_FONT] = MakeFont(StockFont(16, FW_BOLD, "Arial", VARIABLE_PITCH | FF_SWISS));
        return a;
    }();
    if (index < 0 || index >= int(stock.size()))
        return nullptr;
    return stock[std::size_t(index)];
}

// ---- CPen ----

CPen::CPen() = default;
// A constructor cannot report failure: with refused arguments the pen stays empty and
// GetSafeHandle returns null.
CPen::CPen(int style, int width, COLORREF color)
{
    CreatePen(style, width, color);
}
CPen::CPen(int style, int width, const LOGBRUSH* brush, int styleCount, const DWORD* styles)
{
    CreatePen(style, width, brush, styleCount, styles);
}
CPen::~CPen() = default;

// Takes only the plain styles 0 to 6. A cap, join or type bit, as in PS_GEOMETRIC | PS_DASH
// (0x10001), is refused here and needs the overload with a brush. A negative width is stored as 0.
BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    UINT kind = UINT(style) & PS_STYLE_MASK;
    if (style < 0 || kind > PS_INSIDEFRAME || (UINT(style) & ~PS_STYLE_MASK) != 0)
        return FALSE;
    auto data = std::make_shared<PenData>();
    data->style = kind;
    data->width = std::max(width, 0);
    data->color = color;
    // The attributes are replaced as a whole, never edited, since a stock pen or a context may
    // share the old ones. A refused call returns before this point and keeps the previous pen.
    m_data = std::move(data);
    return TRUE;
}

// Of the brush, only the style BS_NULL and the colour matter; a hatch is not carried into the pen.
BOOL CPen::CreatePen(
    int style, int width, const LOGBRUSH* brush, int styleCount, const DWORD* styles)
{
    UINT s = UINT(style);
    UINT kind = s & PS_STYLE_MASK;
    bool geometric = (s & PS_TYPE_MASK) == PS_GEOMETRIC;
    bool user = kind == PS_USERSTYLE;
    // Each field of the style word is checked against its highest known value. Dash lengths are
    // required for PS_USERSTYLE (1 to 16 of them) and must be absent otherwise. A cosmetic pen may
    // not be wider than 1, and PS_ALTERNATE exists only for cosmetic pens.
    if (!brush || kind > PS_ALTERNATE || (s & PS_TYPE_MASK) > PS_GEOMETRIC
        || (s & PS_ENDCAP_MASK) > PS_ENDCAP_FLAT || (s & PS_JOIN_MASK) > PS_JOIN_MITER
        || (user ? (styleCount < 1 || styleCount > 16 || !styles) : styleCount != 0)
        || (!geometric && width > 1) || width < 0 || (geometric && kind == PS_ALTERNATE))
        return FALSE;
    auto data = std::make_shared<PenData>();
    data->style = s;
    data->width = geometric ? width : 1;
    data->color = brush->lbStyle == BS_NULL ? 0 : brush->lbColor;
    // A null brush makes the pen invisible, but the cap, join and type bits survive: 0x10001
    // (geometric, dashed) becomes 0x10005.
    if (brush->lbStyle == BS_NULL)
        data->style = (s & ~PS_STYLE_MASK) | PS_NULL;
    if (user)
        data->userStyle.assign(styles, styles + styleCount);
    m_data = std::move(data);
    return TRUE;
}

// Only the x part of the width is read, and the limits of the plain CreatePen apply.
BOOL CPen::CreatePenIndirect(const LOGPEN* logPen)
{
    return logPen ? CreatePen(int(logPen->lopnStyle), logPen->lopnWidth.x, logPen->lopnColor)
                  : FALSE;
}

BOOL CPen::GetLogPen(LOGPEN* logPen) const
{
    if (!m_data || !logPen)
        return FALSE;
    // The whole style word goes out, so a geometric pen also shows its cap, join and type bits;
    // user dash lengths have no place in LOGPEN.
    logPen->lopnStyle = m_data->style;
    logPen->lopnWidth = POINT { m_data->width, 0 };
    logPen->lopnColor = m_data->color;
    return TRUE;
}

HGDIOBJ CPen::GetSafeHandle() const
{
    // The handle is the address of the shared attributes, so a pen that adopted a stock pen
    // reports the same handle, and re-creating a pen changes it.
    return m_data.get();
}

BOOL CPen::DeleteObject()
{
    BOOL had = m_data != nullptr;
    // Drops only this pen's share; the attributes are freed when the last holder lets go. A second
    // call finds nothing and returns FALSE.
    m_data.reset();
    return had;
}

BOOL CPen::AdoptStock(const CGdiObject& stock)
{
    // The cast is the check of kind: a stock brush or font fails here before anything is changed.
    auto* pen = dynamic_cast<const CPen*>(&stock);
    if (!pen)
        return FALSE;
    m_data = pen->m_data;
    return TRUE;
}

// ---- CBrush ----

CBrush::CBrush() = default;
CBrush::CBrush(COLORREF color)
{
    CreateSolidBrush(color);
}
CBrush::CBrush(int hatch, COLORREF color)
{
    CreateHatchBrush(hatch, color);
}
CBrush::~CBrush() = default;

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    auto data = std::make_shared<BrushData>();
    // Keeps the three colour bytes and clears the top byte of the COLORREF.
    data->color = color & 0xFFFFFF;
    m_data = std::move(data);
    return TRUE;
}

BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color)
{
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return FALSE;
    auto data = std::make_shared<BrushData>();
    data->style = BS_HATCHED;
    data->hatch = hatch;
    data->color = color & 0xFFFFFF;
    m_data = std::move(data);
    return TRUE;
}

BOOL CBrush::CreatePatternBrush(const CBitmap* bitmap)
{
    if (!bitmap || !bitmap->m_data || bitmap->m_data->image.isNull())
        return FALSE;
    const BitmapData& source = *bitmap->m_data;
    auto data = std::make_shared<BrushData>();
    data->style = BS_PATTERN;
    // Pattern brushes hold RGB32 whatever the bitmap's own format, so the depth has to be
    // remembered separately in monoPattern.
    data->pattern = source.image.convertToFormat(QImage::Format_RGB32);
    // A bottom-up DIB section stores its last row first; flipping makes row 0 of the pattern the
    // top row.
    if (source.bottomUp)
        data->pattern.mirror(false, true);
    data->monoPattern = source.bitsPixel == 1;
    m_data = std::move(data);
    return TRUE;
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* logBrush)
{
    if (!logBrush)
        return FALSE;
    // BS_PATTERN falls through to FALSE, because a LOGBRUSH here carries no bitmap;
    // CreatePatternBrush is the way to such a brush.
    switch (logBrush->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(logBrush->lbColor);
    case BS_HATCHED:
        return CreateHatchBrush(int(logBrush->lbHatch), logBrush->lbColor);
    case BS_NULL: {
        auto data = std::make_shared<BrushData>();
        data->style = BS_NULL;
        m_data = std::move(data);
        return TRUE;
    }
    }
    return FALSE;
}

// A pattern brush reports its style with colour and hatch 0; the picture itself is not available
// from here.
BOOL CBrush::GetLogBrush(LOGBRUSH* logBrush) const
{
    if (!m_data || !logBrush)
        return FALSE;
    logBrush->lbStyle = m_data->style;
    logBrush->lbColor = m_data->color;
    logBrush->lbHatch = std::uintptr_t(m_data->hatch);
    return TRUE;
}

HGDIOBJ CBrush::GetSafeHandle() const
{
    return m_data.get();
}

BOOL CBrush::DeleteObject()
{
    BOOL had = m_data != nullptr;
    m_data.reset();
    return had;
}

BOOL CBrush::AdoptStock(const CGdiObject& stock)
{
    auto* brush = dynamic_cast<const CBrush*>(&stock);
    if (!brush)
        return FALSE;
    m_data = brush->m_data;
    return TRUE;
}

// ---- CFont ----

CFont::CFont() = default;
CFont::~CFont() = default;

BOOL CFont::CreateFontIndirect(const LOGFONT* logFont)
{
    if (!logFont)
        return FALSE;
    auto data = std::make_shared<FontData>();
    data->logFont = *logFont;
    // The caller's name may fill all 32 characters without a terminator; forcing one keeps later
    // reads of the name inside the array.
    data->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
    m_data = std::move(data);
    return TRUE;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight,
    BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
    BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, const char* faceName)
{
    // Zeroing first leaves an empty name when `faceName` is null, and a terminator when a name
    // longer than 31 characters is cut.
    LOGFONT lf {};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int pointSize, const char* faceName, CDC* dc)
{
    LOGFONT lf {};
    // The height holds tenths of a point only until CreatePointFontIndirect converts it, so this
    // structure must not go straight to CreateFontIndirect.
    lf.lfHeight = pointSize;
    lf.lfCharSet = DEFAULT_CHARSET;
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* logFont, CDC* dc)
{
    if (!logFont)
        return FALSE;
    LOGFONT lf = *logFont;
    // Tenths of a point to device pixels, then to the context's logical units.
    int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSY) : GetScreenDpi();
    // 720 is 72 points to the inch times ten: 120 (12 points) at 96 dpi gives 96 * 120 / 720 = 16
    // pixels. The second point is the origin, needed because DPtoLP may also shift: if the points
    // become 116 and 100, their difference is still 16.
    POINT p[2] = { { 0, MulDiv(dpi, lf.lfHeight, 720) }, { 0, 0 } };
    if (dc)
        dc->DPtoLP(p, 2);
    // The absolute value removes the direction of the y axis, and the sign is then made negative
    // to ask for a character height, -16 in the example. The subtraction is done in 64 bits and
    // capped at 1 << 29 so that the result fits a LONG.
    lf.lfHeight = LONG(-std::min<std::int64_t>(std::llabs(std::int64_t(p[0].y) - p[1].y), 1 << 29));
    return CreateFontIndirect(&lf);
}

BOOL CFont::GetLogFont(LOGFONT* logFont) const
{
    if (!m_data || !logFont)
        return FALSE;
    *logFont = m_data->logFont;
    return TRUE;
}

HGDIOBJ CFont::GetSafeHandle() const
{
    return m_data.get();
}

BOOL CFont::DeleteObject()
{
    BOOL had = m_data != nullptr;
    m_data.reset();
    return had;
}

BOOL CFont::AdoptStock(const CGdiObject& stock)
{
    auto* font = dynamic_cast<const CFont*>(&stock);
    if (!font)
        return FALSE;
    m_data = font->m_data;
    return TRUE;
}

// ---- CBitmap ----

namespace {

// Bitmaps larger than this are refused rather than risking the memory.
constexpr qint64 kMaxPixels = qint64(1) << 28;

// Storage is RGB32 even for a monochrome bitmap; `bitsPixel` only records the nominal depth. The
// size is multiplied in 64 bits so that it cannot overflow before the check: 16384 x 16384 is
// exactly the limit and passes.
std::shared_ptr<BitmapData> BlackBitmap(int width, int height, int bitsPixel)
{
    if (width <= 0 || height <= 0 || qint64(width) * height > kMaxPixels)
        return nullptr;
    auto data = std::make_shared<BitmapData>();
    data->image = QImage(width, height, QImage::Format_RGB32);
    if (data->image.isNull())
        return nullptr;
    // A new QImage has undefined contents, so the black has to be written.
    data->image.fill(Qt::black);
    data->bitsPixel = bitsPixel;
    return data;
}

} // namespace

CBitmap::CBitmap() = default;
CBitmap::~CBitmap() = default;

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    if (!dc || width < 0 || height < 0)
        return FALSE;
    // A zero size is settled before the context is asked for its depth.
    bool mono = width == 0 || height == 0 || dc->GetDeviceCaps(BITSPIXEL) == 1;
    auto data = BlackBitmap(std::max(width, 1), std::max(height, 1), mono ? 1 : 32);
    if (!data)
        return FALSE;
    m_data = std::move(data);
    return TRUE;
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32))
        return FALSE;
    // Also rejects sizes of zero or less, which the row arithmetic below relies on.
    auto data = BlackBitmap(width, height, int(bitsPerPixel));
    if (!data)
        return FALSE;
    if (bits) {
        const auto* src = static_cast<const BYTE*>(bits);
        // Rounds each row up to whole 16-bit words: 17 monochrome pixels take (17 + 15) / 16 * 2 =
        // 4 bytes, 3 pixels of 32 bits take 12. `bits` must hold `height` such rows, top row
        // first.
        std::size_t rowBytes = (std::size_t(width) * bitsPerPixel + 15) / 16 * 2;
        for (int y = 0; y < height; ++y, src += rowBytes) {
            auto* row = reinterpret_cast<QRgb*>(data->image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                // The leftmost pixel is the highest bit of its byte: pixel 10 is bit 5 of byte 1.
                // A set bit is white.
                if (bitsPerPixel == 1)
                    row[x] = (src[x / 8] >> (7 - x % 8)) & 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
                else
                    row[x] = qRgb(src[4 * x + 2], src[4 * x + 1], src[4 * x]);
            }
        }
    }
    m_data = std::move(data);
    return TRUE;
}

// The depth stays at the default 32, even when the source image is monochrome.
BOOL CBitmap::CreateFromImage(const QImage& image)
{
    if (image.isNull() || qint64(image.width()) * image.height() > kMaxPixels)
        return FALSE;
    auto data = std::make_shared<BitmapData>();
    data->image = image.convertToFormat(QImage::Format_RGB32);
    if (data->image.isNull())
        return FALSE;
    m_data = std::move(data);
    return TRUE;
}

BOOL CBitmap::GetBitmap(BITMAP* bitmap) const
{
    if (!m_data || !bitmap)
        return FALSE;
    const BitmapData& d = *m_data;
    bitmap->bmType = 0;
    bitmap->bmWidth = d.image.width();
    bitmap->bmHeight = d.image.height();
    bitmap->bmPlanes = 1;
    bitmap->bmBitsPixel = WORD(d.bitsPixel);
    // Without a DIB buffer the stride describes the packed 16-bit-aligned layout CreateBitmap
    // reads, not the RGB32 storage, and no bits are exposed. With one, the stride and pointer are
    // those of the live buffer.
    if (d.dib.empty()) {
        bitmap->bmWidthBytes = LONG((qint64(d.image.width()) * d.bitsPixel + 15) / 16 * 2);
        bitmap->bmBits = nullptr;
    } else {
        bitmap->bmWidthBytes = LONG(d.image.bytesPerLine());
        // Goes through m_data because `d` is const and bmBits needs a writable pointer.
        bitmap->bmBits = m_data->dib.data();
    }
    return TRUE;
}

CSize CBitmap::GetSize() const
{
    return m_data ? CSize(m_data->image.width(), m_data->image.height()) : CSize();
}

// The image belongs to the shared bitmap data, so the pointer is good only while some holder keeps
// that data; writing through it changes the picture for every holder.
QImage* CBitmap::GetImage() const
{
    return m_data ? &m_data->image : nullptr;
}

BYTE* CBitmap::GetDibBits(bool* bottomUp) const
{
    if (!m_data || m_data->dib.empty())
        return nullptr;
    // Written only when a buffer is returned; on null the caller's flag keeps its old value.
    if (bottomUp)
        *bottomUp = m_data->bottomUp;
    return m_data->dib.data();
}

HGDIOBJ CBitmap::GetSafeHandle() const
{
    return m_data.get();
}

BOOL CBitmap::DeleteObject()
{
    BOOL had = m_data != nullptr;
    m_data.reset();
    return had;
}

// The stock table has no bitmaps, so CreateStockObject fails on a bitmap for every index.
BOOL CBitmap::AdoptStock(const CGdiObject&)
{
    return FALSE;
}
