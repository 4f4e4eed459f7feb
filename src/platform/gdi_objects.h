// The drawing objects a device context draws with: pens, brushes, fonts,
// bitmaps and regions, with the structures and constants that describe them.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <cstddef>
#include <memory>

class CDC;
class QImage;
class QRegion;
struct BITMAPINFO;

namespace gdi {
struct ObjectToken;
struct PenData;
struct BrushData;
struct FontData;
struct BitmapData;
} // namespace gdi

using HGDIOBJ = const void*;

// Pen styles; the style word also carries end cap, join and pen type.
constexpr UINT PS_SOLID = 0;
constexpr UINT PS_DASH = 1;
constexpr UINT PS_DOT = 2;
constexpr UINT PS_DASHDOT = 3;
constexpr UINT PS_DASHDOTDOT = 4;
constexpr UINT PS_NULL = 5;
constexpr UINT PS_INSIDEFRAME = 6;
constexpr UINT PS_USERSTYLE = 7;
constexpr UINT PS_ALTERNATE = 8;
constexpr UINT PS_STYLE_MASK = 0x0000000F;
constexpr UINT PS_ENDCAP_ROUND = 0x00000000;
constexpr UINT PS_ENDCAP_SQUARE = 0x00000100;
constexpr UINT PS_ENDCAP_FLAT = 0x00000200;
constexpr UINT PS_ENDCAP_MASK = 0x00000F00;
constexpr UINT PS_JOIN_ROUND = 0x00000000;
constexpr UINT PS_JOIN_BEVEL = 0x00001000;
constexpr UINT PS_JOIN_MITER = 0x00002000;
constexpr UINT PS_JOIN_MASK = 0x0000F000;
constexpr UINT PS_COSMETIC = 0x00000000;
constexpr UINT PS_GEOMETRIC = 0x00010000;
constexpr UINT PS_TYPE_MASK = 0x000F0000;

// Brush styles and hatches.
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_HATCHED = 2;
constexpr UINT BS_PATTERN = 3;
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;

// Object types, as GetObjectType reports them.
constexpr int OBJ_PEN = 1;
constexpr int OBJ_BRUSH = 2;
constexpr int OBJ_FONT = 6;
constexpr int OBJ_BITMAP = 7;
constexpr int OBJ_REGION = 8;

// Font weights, character sets, precisions, qualities, pitches and families.
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_THIN = 100;
constexpr LONG FW_EXTRALIGHT = 200;
constexpr LONG FW_LIGHT = 300;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_MEDIUM = 500;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_EXTRABOLD = 800;
constexpr LONG FW_HEAVY = 900;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE OEM_CHARSET = 255;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DRAFT_QUALITY = 1;
constexpr BYTE PROOF_QUALITY = 2;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE FF_SCRIPT = 0x40;
constexpr BYTE FF_DECORATIVE = 0x50;
constexpr int LF_FACESIZE = 32;

// Region results and combination modes.
constexpr int ERROR = 0;
constexpr int RGN_ERROR = ERROR;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// Polygon fill modes.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

struct LOGPEN {
    UINT lopnStyle = PS_SOLID;
    POINT lopnWidth;
    COLORREF lopnColor = 0;
};

struct LOGBRUSH {
    UINT lbStyle = BS_SOLID;
    COLORREF lbColor = 0;
    std::uintptr_t lbHatch = 0;
};

// Stored byte for byte in drawing files, so the layout is fixed.
struct LOGFONT {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};
using LOGFONTA = LOGFONT;
static_assert(sizeof(LOGFONT) == 60);
static_assert(offsetof(LOGFONT, lfWeight) == 16);
static_assert(offsetof(LOGFONT, lfItalic) == 20);
static_assert(offsetof(LOGFONT, lfPitchAndFamily) == 27);
static_assert(offsetof(LOGFONT, lfFaceName) == 28);

struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 0;
    WORD bmBitsPixel = 0;
    void* bmBits = nullptr;
};

// Base of the drawing objects. An object is empty until one of its Create
// functions succeeds; a device context that selects it keeps its own share of
// the object's (unchangeable) attributes, so deleting or re-creating an
// object never affects a context it is selected into.
class CGdiObject {
public:
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    // Non-null while the object holds a created GDI object; equal handles
    // mean the same underlying object.
    virtual HGDIOBJ GetSafeHandle() const = 0;
    virtual int GetObjectType() const = 0;
    virtual BOOL DeleteObject() = 0;
    // Makes this object share a stock object (of its own kind).
    BOOL CreateStockObject(int index);

protected:
    CGdiObject();
    virtual BOOL AdoptStock(const CGdiObject& stock) = 0;

private:
    friend class CDC;
    std::shared_ptr<gdi::ObjectToken> m_token;
};

// The stock object `index`, shared by the whole program, or nullptr.
CGdiObject* GetStockObject(int index);

class CPen : public CGdiObject {
public:
    CPen();
    CPen(int style, int width, COLORREF color);
    CPen(int style, int width, const LOGBRUSH* brush, int styleCount = 0,
        const DWORD* styles = nullptr);
    ~CPen() override;

    // Width 0 or 1 draws one device pixel; wider pens are in logical units.
    BOOL CreatePen(int style, int width, COLORREF color);
    // Extended pen: the style may name end caps, joins and PS_GEOMETRIC, and
    // PS_USERSTYLE takes up to 16 dash and gap lengths.
    BOOL CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount = 0,
        const DWORD* styles = nullptr);
    BOOL CreatePenIndirect(const LOGPEN* logPen);
    BOOL GetLogPen(LOGPEN* logPen) const;

    HGDIOBJ GetSafeHandle() const override;
    int GetObjectType() const override { return OBJ_PEN; }
    BOOL DeleteObject() override;

protected:
    BOOL AdoptStock(const CGdiObject& stock) override;

private:
    friend class CDC;
    std::shared_ptr<const gdi::PenData> m_data;
};

class CBrush : public CGdiObject {
public:
    CBrush();
    explicit CBrush(COLORREF color);
    CBrush(int hatch, COLORREF color);
    ~CBrush() override;

    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateHatchBrush(int hatch, COLORREF color);
    // The bitmap's picture becomes the pattern (copied now); a monochrome
    // bitmap draws its black pixels in the text colour and white ones in the
    // background colour.
    BOOL CreatePatternBrush(const class CBitmap* bitmap);
    BOOL CreateBrushIndirect(const LOGBRUSH* logBrush);
    BOOL GetLogBrush(LOGBRUSH* logBrush) const;

    HGDIOBJ GetSafeHandle() const override;
    int GetObjectType() const override { return OBJ_BRUSH; }
    BOOL DeleteObject() override;

protected:
    BOOL AdoptStock(const CGdiObject& stock) override;

private:
    friend class CDC;
    std::shared_ptr<const gdi::BrushData> m_data;
};

class CFont : public CGdiObject {
public:
    CFont();
    ~CFont() override;

    BOOL CreateFontIndirect(const LOGFONT* logFont);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
        BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
        BYTE quality, BYTE pitchAndFamily, const char* faceName);
    // Size in tenths of a point; the height becomes logical units of `dc`
    // (the screen at its resolution when null).
    BOOL CreatePointFont(int pointSize, const char* faceName, CDC* dc = nullptr);
    BOOL CreatePointFontIndirect(const LOGFONT* logFont, CDC* dc = nullptr);
    BOOL GetLogFont(LOGFONT* logFont) const;

    HGDIOBJ GetSafeHandle() const override;
    int GetObjectType() const override { return OBJ_FONT; }
    BOOL DeleteObject() override;

protected:
    BOOL AdoptStock(const CGdiObject& stock) override;

private:
    friend class CDC;
    std::shared_ptr<const gdi::FontData> m_data;
};

// A bitmap's pixels are shared, not copied, with the memory context it is
// selected into: drawing there changes the bitmap.
class CBitmap : public CGdiObject {
public:
    CBitmap();
    ~CBitmap() override;

    // Same format as the context's surface: 32 bits, or monochrome when the
    // context is a memory context still holding its monochrome bitmap (as
    // GDI does). Zero width or height gives a 1x1 monochrome bitmap. Black.
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    // Device-dependent bits: rows padded to 16 bits, 1 or 32 bits a pixel
    // (32: blue, green, red, unused); `bits` may be null for a black bitmap.
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    // A bitmap over a buffer in device-independent layout (24 or 32 bits,
    // uncompressed; positive height = bottom-up rows). The buffer lives as
    // long as the bitmap and any context it is selected into.
    BOOL CreateDIBSection(const BITMAPINFO* info, void** bits);
    // A copy of `image` as a 32-bit bitmap.
    BOOL CreateFromImage(const QImage& image);

    BOOL GetBitmap(BITMAP* bitmap) const;
    CSize GetSize() const;
    // The pixels, in the buffer's own row order; null when empty.
    QImage* GetImage() const;
    // A DIB section's own buffer (CreateDIBSection's bits) and whether its
    // rows run bottom row first; null for any other bitmap.
    BYTE* GetDibBits(bool* bottomUp) const;

    HGDIOBJ GetSafeHandle() const override;
    int GetObjectType() const override { return OBJ_BITMAP; }
    BOOL DeleteObject() override;

protected:
    BOOL AdoptStock(const CGdiObject& stock) override;

private:
    friend class CDC;
    friend class CBrush;
    std::shared_ptr<gdi::BitmapData> m_data;
};

// A set of device pixels. Coordinates are device coordinates; like
// rectangles, a region built from (0,0,10,10) holds the points 0..9.
class CRgn : public CGdiObject {
public:
    CRgn();
    ~CRgn() override;

    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(const RECT* rect);
    BOOL CreateEllipticRgn(int left, int top, int right, int bottom);
    BOOL CreateEllipticRgnIndirect(const RECT* rect);
    BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
    BOOL CreatePolyPolygonRgn(const POINT* points, const int* counts, int polyCount, int fillMode);
    BOOL CreateRoundRectRgn(
        int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    // Takes the closed path of `dc` (which is then discarded).
    BOOL CreateFromPath(CDC* dc);
    BOOL CreateFromRegion(const QRegion& region);

    // This region becomes a combination of a and b (b unused for RGN_COPY);
    // it need not exist beforehand. Returns the region type or ERROR.
    int CombineRgn(const CRgn* a, const CRgn* b, int mode);
    int CopyRgn(const CRgn* source);
    void SetRectRgn(int left, int top, int right, int bottom);
    void SetRectRgn(const RECT* rect);
    int OffsetRgn(int dx, int dy);
    int OffsetRgn(POINT offset) { return OffsetRgn(offset.x, offset.y); }
    int GetRgnBox(RECT* rect) const;
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
    BOOL RectInRegion(const RECT* rect) const;
    BOOL EqualRgn(const CRgn* other) const;
    // The pixels, or null when the region does not exist.
    const QRegion* GetRegion() const;

    HGDIOBJ GetSafeHandle() const override;
    int GetObjectType() const override { return OBJ_REGION; }
    BOOL DeleteObject() override;

protected:
    BOOL AdoptStock(const CGdiObject& stock) override;

private:
    std::unique_ptr<QRegion> m_region;
};
