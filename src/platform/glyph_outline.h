// The glyph service: character metrics, TrueType outlines and font tables
// of a logical font, read with FreeType from the file fontconfig picks for
// it (the file Qt draws the same font from). Outlines are unhinted, at the
// font's em height in pixels (1000 for -1000), in 16.16 fixed point.
#pragma once

#include "platform/gdi_objects.h"
#include "platform/types.h"

#include <string>

struct FIXED {
    WORD fract;
    short value;
};
struct POINTFX {
    FIXED x;
    FIXED y;
};
struct MAT2 {
    FIXED eM11;
    FIXED eM12;
    FIXED eM21;
    FIXED eM22;
};
struct GLYPHMETRICS {
    UINT gmBlackBoxX;
    UINT gmBlackBoxY;
    POINT gmptGlyphOrigin;
    short gmCellIncX;
    short gmCellIncY;
};
// The native outline: polygons one after the other, each a header followed
// by its records, up to `cb` bytes from the header.
struct TTPOLYGONHEADER {
    DWORD cb;
    DWORD dwType;
    POINTFX pfxStart;
};
struct TTPOLYCURVE {
    WORD wType;
    WORD cpfx;
    POINTFX apfx[1];
};
static_assert(sizeof(TTPOLYGONHEADER) == 16);
static_assert(sizeof(TTPOLYCURVE) == 12);

inline constexpr UINT GGO_METRICS = 0;
inline constexpr UINT GGO_NATIVE = 2;
inline constexpr DWORD TT_POLYGON_TYPE = 24;
inline constexpr WORD TT_PRIM_LINE = 1;
inline constexpr WORD TT_PRIM_QSPLINE = 2;
inline constexpr WORD TT_PRIM_CSPLINE = 3;
inline constexpr DWORD GDI_ERROR = 0xFFFFFFFF;
// lfOutPrecision that asks for a TrueType face.
inline constexpr BYTE OUT_TT_ONLY_PRECIS = 7;

inline double FixedToDouble(FIXED f)
{
    return f.value + f.fract / 65536.0;
}
FIXED DoubleToFixed(double value);
// The identity matrix, in 16.16.
MAT2 IdentityMat2();

// `character` is a Unicode code point. With GGO_METRICS fills `metrics` and
// returns 1 (GDI_ERROR when the font has no file); with GGO_NATIVE and no
// buffer returns the size of the outline, with a buffer of at least that
// size fills it and returns the size (0 for a glyph without outline such as
// a space). The matrix (identity when null) applies to the outline and the
// metrics.
DWORD GetGlyphOutline(const LOGFONT& font, UINT character, UINT format, GLYPHMETRICS* metrics,
    DWORD bufferSize, void* buffer, const MAT2* matrix);
// The same for the font selected into `dc`.
DWORD GetGlyphOutline(CDC* dc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD bufferSize,
    void* buffer, const MAT2* matrix);
// Bytes of the font table `table` (its four letters, first in the lowest
// byte, as GDI takes them; 0 for the whole file) from `offset`: with no
// buffer the size available, else the bytes copied. GDI_ERROR for a table the
// font lacks or an offset past it.
DWORD GetFontData(const LOGFONT& font, DWORD table, DWORD offset, void* buffer, DWORD size);

// The file (and face index) that answers for `font`; empty when fontconfig
// finds none.
std::string GlyphFontFile(const LOGFONT& font, int* faceIndex = nullptr);
// Family and style name of that face, as the file names them.
std::string GlyphFontFamily(const LOGFONT& font);
std::string GlyphFontStyle(const LOGFONT& font);

// The next character of UTF-8 text from `*p` (a byte that starts no valid
// sequence counts as itself); `*p` moves past it.
UINT NextTextCharacter(const char** p, const char* end);
