// The glyph service over FreeType. Faces are found through fontconfig with
// the family, weight and slant Qt asks it for when it draws the same logical
// font, so that what the text engine outlines and what TextOut paints come
// from one file. Outlines are read in font units and scaled here, so no
// hinting and no 26.6 rounding touches them.
#include "platform/glyph_outline.h"

#include "platform/dc.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

namespace {

// Turns a logical font and a character into GDI-style glyph metrics and native outline records,
// and also serves raw font tables, font names and UTF-8 decoding. A request takes the cache's
// lock, has FindFace match the font to a file once, and then either reads a stored glyph or runs
// Outline, which loads the glyph in font units, scales it and packs its contours. The lock is held
// throughout because the FreeType faces and their single glyph slot are shared. It is not
// recursive, so the public functions take it once and the helpers expect it held.
struct Face {
    FT_Face face = nullptr;
    std::string file;
    int index = 0;
    bool embolden = false;
};

// What an unturned glyph of one face at one scale gives: the text engine
// asks for the same few glyphs at an em of 1000 over and over (measuring,
// then laying out, then outlining), and loading one from the file is most
// of the cost.
struct GlyphEntry {
    DWORD metricsResult = GDI_ERROR;
    GLYPHMETRICS metrics {};
    DWORD nativeSize = GDI_ERROR;
    std::vector<unsigned char> native;
};

// One library and one face per logical font for the life of the program.
struct FaceCache {
    std::mutex mutex;
    FT_Library library = nullptr;
    bool tried = false;
    // Keyed by face name, weight, italic and the TrueType-only wish. Entries are not erased, so
    // the raw Face pointers used as glyph keys stay valid.
    std::map<std::tuple<std::string, int, int, int>, std::shared_ptr<Face>> faces;
    // Keyed by path and index, so logical fonts that resolve to the same file share one FT_Face
    // while each keeps its own embolden flag.
    std::map<std::pair<std::string, int>, FT_Face> files;
    std::map<std::tuple<const Face*, UINT, double>, GlyphEntry> glyphs;
};

// Enough for the characters of many faces; beyond it the cache starts
// again.
constexpr std::size_t kMostCachedGlyphs = 20000;

FaceCache& Cache()
{
    static FaceCache cache;
    return cache;
}

// The face GDI would fall back to for a font without a name, by family; the
// device context asks Qt for the same.
const char* FallbackFace(const LOGFONT& lf)
{
    // The high four bits hold the family and the low two the pitch. The family decides first;
    // pitch counts only when it is neither roman nor modern.
    switch (lf.lfPitchAndFamily & 0xF0) {
    case FF_ROMAN:
        return "Times New Roman";
    case FF_MODERN:
        return "Courier New";
    }
    return (lf.lfPitchAndFamily & 0x03) == FIXED_PITCH ? "Courier New" : "Arial";
}

std::string FaceNameOf(const LOGFONT& lf)
{
    // The name may fill the whole array with no terminator, so the length is bounded.
    std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    return face.empty() ? std::string(FallbackFace(lf)) : face;
}

int WeightOf(const LOGFONT& lf)
{
    // Zero means the caller does not care and becomes normal weight; 1000 is the top of the scale
    // passed to FcWeightFromOpenType.
    return lf.lfWeight <= 0 ? 400 : std::min<int>(lf.lfWeight, 1000);
}

// Caller holds the cache's lock.
std::shared_ptr<Face> FindFace(const LOGFONT& lf)
{
    FaceCache& cache = Cache();
    if (!cache.tried) {
        // Set before the attempt, so a failed start of FreeType is not repeated and each later
        // lookup returns null at once.
        cache.tried = true;
        if (FT_Init_FreeType(&cache.library))
            cache.library = nullptr;
    }
    if (!cache.library)
        return nullptr;
    const std::string name = FaceNameOf(lf);
    const int weight = WeightOf(lf);
    const int italic = lf.lfItalic ? 1 : 0;
    const int trueType = lf.lfOutPrecision == OUT_TT_ONLY_PRECIS ? 1 : 0;
    const auto key = std::make_tuple(name, weight, italic, trueType);
    // A stored null counts as found too: a font that matched nothing is not searched for again.
    if (auto found = cache.faces.find(key); found != cache.faces.end())
        return found->second;

    std::shared_ptr<Face> result;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (trueType)
        FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
    // Fontconfig needs both substitutions before matching: the first applies the configured
    // aliases, the second fills in what the pattern still leaves open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult matchResult = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &matchResult);
    FcPatternDestroy(pattern);
    if (match) {
        FcChar8* file = nullptr;
        int index = 0;
        FcBool embolden = FcFalse;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
            // The file string belongs to `match`, so it is copied before the pattern is destroyed.
            const std::string path(reinterpret_cast<const char*>(file));
            // The reference points into the map, so opening the face fills the entry directly. A
            // failed open leaves null there, and another logical font that leads to this file
            // tries again.
            FT_Face& face = cache.files[{ path, index }];
            if (!face && FT_New_Face(cache.library, path.c_str(), index, &face))
                face = nullptr;
            // Bitmap-only faces are turned down, since the outline code needs font units and a
            // usable units_per_EM.
            if (face && FT_IS_SCALABLE(face)) {
                result = std::make_shared<Face>();
                result->face = face;
                result->file = path;
                result->index = index;
                result->embolden = embolden == FcTrue;
            }
        }
        FcPatternDestroy(match);
    }
    cache.faces[key] = result;
    return result;
}

// Pixels per em of the logical height: a negative height is the em, a
// positive one the cell (ascent plus descent).
double EmPixels(const LOGFONT& lf, FT_Face face)
{
    if (lf.lfHeight < 0)
        return -double(lf.lfHeight);
    if (lf.lfHeight > 0) {
        // FreeType's descender is normally negative, so subtracting it adds the two parts. With
        // ascender 1900, descender -500 and 2000 units per em, a height of 20 gives 20 * 2000 /
        // 2400, about 16.7 pixels per em.
        const double cell = double(face->ascender) - double(face->descender);
        return cell > 0 ? lf.lfHeight * double(face->units_per_EM) / cell : lf.lfHeight;
    }
    // A height of zero asks for a default size.
    return 16.0;
}

struct Transform {
    double scale;
    double m11, m12, m21, m22;
    void Apply(double x, double y, double* outX, double* outY) const
    {
        // Scaling comes before the matrix, so the matrix works on pixels. The point is treated as
        // a row vector: m21 feeds y into the x result.
        x *= scale;
        y *= scale;
        *outX = m11 * x + m21 * y;
        *outY = m12 * x + m22 * y;
    }
};

POINTFX ToPointFx(double x, double y)
{
    return POINTFX { DoubleToFixed(x), DoubleToFixed(y) };
}

struct Record {
    WORD type;
    std::vector<POINTFX> points;
};

// GDI's native records of one contour: the start is an on-curve point (the
// midpoint of the last and first point when there is none); straight runs
// are line records, runs of off-curve points end, with the on-curve point
// after them, a quadratic spline record. A line record leaves the way back
// to the start implicit.
void ContourRecords(const std::vector<POINTFX>& points, const std::vector<char>& tags,
    POINTFX* start, std::vector<Record>& records)
{
    // Needs at least one point, since the all-off-curve case reads points[n - 1]; the caller
    // passes two or more.
    const std::size_t n = points.size();
    std::size_t first = n;
    for (std::size_t i = 0; i < n; ++i) {
        if (tags[i] == FT_CURVE_TAG_ON) {
            first = i;
            break;
        }
    }
    std::vector<std::size_t> order;
    if (first == n) {
        const double x = (FixedToDouble(points[n - 1].x) + FixedToDouble(points[0].x)) / 2;
        const double y = (FixedToDouble(points[n - 1].y) + FixedToDouble(points[0].y)) / 2;
        *start = ToPointFx(x, y);
        // The midpoint is not one of the contour's points, so all n of them still have to be
        // emitted.
        for (std::size_t i = 0; i < n; ++i)
            order.push_back(i);
    } else {
        *start = points[first];
        // The start is left out because it goes into the header. With four points and the first
        // on-curve one at index 2, the order is 3, 0, 1.
        for (std::size_t k = 1; k < n; ++k)
            order.push_back((first + k) % n);
    }
    // Points into `records`, where a push_back may move the elements, so it is set again right
    // after each one.
    Record* open = nullptr;
    for (std::size_t i : order) {
        const char tag = tags[i];
        if (tag == FT_CURVE_TAG_ON) {
            // An on-curve point ends a spline record and belongs to it. With tags on, off, off,
            // on, on, points 1, 2 and 3 form one spline, and point 4 opens a line record.
            if (open && open->type != TT_PRIM_LINE) {
                open->points.push_back(points[i]);
                open = nullptr;
                continue;
            }
            if (!open) {
                records.push_back({ TT_PRIM_LINE, {} });
                open = &records.back();
            }
            open->points.push_back(points[i]);
            continue;
        }
        // Cubic control points come from PostScript-flavoured outlines, quadratic ones from
        // TrueType.
        const WORD type = tag == FT_CURVE_TAG_CUBIC ? TT_PRIM_CSPLINE : TT_PRIM_QSPLINE;
        if (!open || open->type != type) {
            records.push_back({ type, {} });
            open = &records.back();
        }
        open->points.push_back(points[i]);
    }
    // A spline has to name its end point, so one that runs to the end of the contour is closed
    // with the start.
    if (open && open->type != TT_PRIM_LINE)
        open->points.push_back(*start);
}

DWORD Outline(const Face& face, const Transform& t, UINT character, UINT format,
    GLYPHMETRICS* metrics, DWORD bufferSize, void* buffer)
{
    FT_Face ft = face.face;
    // A character the font does not map gives index 0, the missing-glyph shape, and is drawn like
    // any other rather than reported as an error.
    const FT_UInt glyph = FT_Get_Char_Index(ft, FT_ULong(character));
    if (FT_Load_Glyph(ft, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP))
        return GDI_ERROR;
    FT_GlyphSlot slot = ft->glyph;
    double advance = double(slot->metrics.horiAdvance);
    FT_Outline* outline = slot->format == FT_GLYPH_FORMAT_OUTLINE ? &slot->outline : nullptr;
    // A blank glyph such as a space goes on without an outline: it still has an advance, but no
    // native data.
    if (outline && outline->n_points == 0)
        outline = nullptr;
    if (outline && face.embolden) {
        // A synthetic bold widens the outline by a 24th of the em, 85 units for an em of 2048, and
        // the advance grows by the same amount. This changes the slot in place, which does not add
        // up over calls because each one loads the glyph afresh.
        const FT_Pos strength = FT_Pos(ft->units_per_EM / 24);
        FT_Outline_EmboldenXY(outline, strength, strength);
        advance += double(strength);
    }

    if (format == GGO_METRICS || metrics) {
        GLYPHMETRICS m {};
        double incX = 0;
        double incY = 0;
        // The advance goes through the matrix as a vector, so a rotated glyph gets a vertical
        // increment as well.
        t.Apply(advance, 0, &incX, &incY);
        m.gmCellIncX = short(std::lround(incX));
        m.gmCellIncY = short(std::lround(incY));
        if (outline) {
            // The limits start inside out, so the first point sets all four.
            double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
            auto extend = [&](double fx, double fy) {
                double x = 0, y = 0;
                t.Apply(fx, fy, &x, &y);
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            };
            // Unturned, the exact box of the curves is taken and its corners scaled. Otherwise the
            // box covers the transformed control points, which enclose the curves but may reach
            // beyond the ink.
            if (t.m11 == 1 && t.m22 == 1 && t.m12 == 0 && t.m21 == 0) {
                FT_BBox box;
                FT_Outline_Get_BBox(outline, &box);
                extend(double(box.xMin), double(box.yMin));
                extend(double(box.xMax), double(box.yMax));
            } else {
                for (int i = 0; i < outline->n_points; ++i)
                    extend(double(outline->points[i].x), double(outline->points[i].y));
            }
            // Rounded outwards to whole pixels: an extent from 1.3 to 7.2 gives left 1, right 8
            // and a box 7 wide. The y axis points up, so the origin takes the top edge.
            const long left = std::lround(std::floor(x0));
            const long bottom = std::lround(std::floor(y0));
            const long right = std::lround(std::ceil(x1));
            const long top = std::lround(std::ceil(y1));
            m.gmBlackBoxX = UINT(std::max(1L, right - left));
            m.gmBlackBoxY = UINT(std::max(1L, top - bottom));
            m.gmptGlyphOrigin.x = LONG(left);
            m.gmptGlyphOrigin.y = LONG(top);
        } else {
            // Blank glyphs report a box of 1 by 1, matching the minimum applied above.
            m.gmBlackBoxX = 1;
            m.gmBlackBoxY = 1;
        }
        if (metrics)
            *metrics = m;
        if (format == GGO_METRICS)
            return 1;
    }
    if (format != GGO_NATIVE)
        return GDI_ERROR;
    // Zero means success with nothing to draw, unlike GDI_ERROR.
    if (!outline)
        return 0;

    std::vector<unsigned char> bytes;
    int from = 0;
    for (int c = 0; c < outline->n_contours; ++c) {
        // FreeType stores the index of each contour's last point, so the loop below includes `to`.
        const int to = outline->contours[c];
        std::vector<POINTFX> points;
        std::vector<char> tags;
        for (int i = from; i <= to; ++i) {
            double x = 0, y = 0;
            t.Apply(double(outline->points[i].x), double(outline->points[i].y), &x, &y);
            points.push_back(ToPointFx(x, y));
            tags.push_back(char(FT_CURVE_TAG(outline->tags[i])));
        }
        // Advanced before the skip, or the points of a dropped contour would be taken into the
        // next one.
        from = to + 1;
        if (points.size() < 2)
            continue;
        TTPOLYGONHEADER header {};
        std::vector<Record> records;
        ContourRecords(points, tags, &header.pfxStart, records);
        header.dwType = TT_POLYGON_TYPE;
        // Counts the header and all records of this contour, since a reader uses it to step to the
        // next polygon. Each record adds 4 bytes for its type and count, then its points.
        header.cb = DWORD(sizeof(TTPOLYGONHEADER));
        for (const Record& r : records)
            header.cb += DWORD(4 + sizeof(POINTFX) * r.points.size());
        const std::size_t at = bytes.size();
        bytes.resize(at + header.cb);
        unsigned char* p = bytes.data() + at;
        // Copied bytewise because the byte buffer promises no alignment for these structures.
        std::memcpy(p, &header, sizeof header);
        p += sizeof header;
        for (const Record& r : records) {
            const WORD head[2] = { r.type, WORD(r.points.size()) };
            std::memcpy(p, head, sizeof head);
            p += sizeof head;
            std::memcpy(p, r.points.data(), sizeof(POINTFX) * r.points.size());
            p += sizeof(POINTFX) * r.points.size();
        }
    }
    const DWORD size = DWORD(bytes.size());
    // A call without a buffer asks for the size; a buffer that is too small is refused below with
    // nothing written to it.
    if (!buffer || bufferSize == 0)
        return size;
    if (bufferSize < size)
        return GDI_ERROR;
    std::memcpy(buffer, bytes.data(), size);
    return size;
}

} // namespace

FIXED DoubleToFixed(double value)
{
    // 16.16 fixed point, where the fraction counts upwards from the floor. -0.25 gives raw -16384,
    // which splits into value -1 and fract 49152, that is -1 + 0.75.
    const long long raw = std::llround(value * 65536.0);
    FIXED f;
    f.value = short(raw >> 16);
    f.fract = WORD(raw & 0xFFFF);
    return f;
}

MAT2 IdentityMat2()
{
    // FIXED holds the fraction first, so { 0, 1 } is 1.0; the ones sit at eM11 and eM22.
    return MAT2 { { 0, 1 }, { 0, 0 }, { 0, 0 }, { 0, 1 } };
}

DWORD GetGlyphOutline(const LOGFONT& font, UINT character, UINT format, GLYPHMETRICS* metrics,
    DWORD bufferSize, void* buffer, const MAT2* matrix)
{
    FaceCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    const std::shared_ptr<Face> face = FindFace(font);
    if (!face)
        return GDI_ERROR;
    const MAT2 m = matrix ? *matrix : IdentityMat2();
    const Transform t { EmPixels(font, face->face) / double(face->face->units_per_EM),
        FixedToDouble(m.eM11), FixedToDouble(m.eM12), FixedToDouble(m.eM21),
        FixedToDouble(m.eM22) };
    // The exact comparison holds for the identity matrix, whose entries convert to double without
    // rounding.
    const bool unturned = t.m11 == 1 && t.m22 == 1 && t.m12 == 0 && t.m21 == 0;
    // Turned glyphs and other formats bypass the glyph cache but still run under the lock, because
    // Outline loads into the shared face.
    if (!unturned || (format != GGO_METRICS && format != GGO_NATIVE))
        return Outline(*face, t, character, format, metrics, bufferSize, buffer);
    // The Face pointer stands for the whole logical font, including emboldening, so a bold and a
    // regular font from one file do not mix. The scale matches only when it is the same double.
    const auto key = std::make_tuple(face.get(), character, t.scale);
    auto found = cache.glyphs.find(key);
    if (found == cache.glyphs.end()) {
        // Clearing invalidates `found`, which is set again by the emplace below.
        if (cache.glyphs.size() >= kMostCachedGlyphs)
            cache.glyphs.clear();
        GlyphEntry entry;
        // Metrics and outline are stored together, so measuring a glyph also pays for the later
        // request for its shape. Failures are stored as well and are not retried until the cache
        // is cleared.
        entry.metricsResult = Outline(*face, t, character, GGO_METRICS, &entry.metrics, 0, nullptr);
        entry.nativeSize = Outline(*face, t, character, GGO_NATIVE, nullptr, 0, nullptr);
        if (entry.nativeSize != GDI_ERROR && entry.nativeSize > 0) {
            entry.native.resize(entry.nativeSize);
            if (Outline(
                    *face, t, character, GGO_NATIVE, nullptr, entry.nativeSize, entry.native.data())
                != entry.nativeSize)
                entry.nativeSize = GDI_ERROR;
        }
        found = cache.glyphs.emplace(key, std::move(entry)).first;
    }
    const GlyphEntry& entry = found->second;
    // A glyph that cannot be loaded has neither metrics nor outline.
    if (entry.metricsResult == GDI_ERROR)
        return GDI_ERROR;
    if (metrics)
        *metrics = entry.metrics;
    if (format == GGO_METRICS)
        return entry.metricsResult;
    // From here the answers follow Outline's: the size when there is no buffer, 0 for a blank
    // glyph, GDI_ERROR when the buffer is too small.
    if (entry.nativeSize == GDI_ERROR || !buffer || bufferSize == 0)
        return entry.nativeSize;
    if (bufferSize < entry.nativeSize)
        return GDI_ERROR;
    std::memcpy(buffer, entry.native.data(), entry.nativeSize);
    return entry.nativeSize;
}

DWORD GetGlyphOutline(CDC* dc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD bufferSize,
    void* buffer, const MAT2* matrix)
{
    LOGFONT font {};
    CFont* selected = dc ? dc->GetCurrentFont() : nullptr;
    if (!selected || !selected->GetLogFont(&font))
        return GDI_ERROR;
    // The lock is taken inside this call, so it must not be held here.
    return GetGlyphOutline(font, character, format, metrics, bufferSize, buffer, matrix);
}

DWORD GetFontData(const LOGFONT& font, DWORD table, DWORD offset, void* buffer, DWORD size)
{
    FaceCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    const std::shared_ptr<Face> face = FindFace(font);
    if (!face)
        return GDI_ERROR;
    // GDI's tag has the first letter in the lowest byte, FreeType's in the
    // highest.
    const FT_ULong tag = ((table & 0xFF) << 24) | ((table & 0xFF00) << 8) | ((table >> 8) & 0xFF00)
        | ((table >> 24) & 0xFF);
    FT_ULong length = 0;
    // A length of zero makes FreeType report the table's size without copying.
    if (FT_Load_Sfnt_Table(face->face, tag, 0, nullptr, &length))
        return GDI_ERROR;
    // Keeps the unsigned subtractions below from wrapping; an offset equal to the length is
    // allowed and leaves zero bytes.
    if (offset > length)
        return GDI_ERROR;
    if (!buffer)
        return DWORD(length - offset);
    // Clamped to what is left: a 100-byte table read from offset 90 with size 32 gives 10 bytes.
    FT_ULong count = std::min<FT_ULong>(size, length - offset);
    // A zero count passed on would be taken as a size query and come back as the length of the
    // table.
    if (count == 0)
        return 0;
    if (FT_Load_Sfnt_Table(face->face, tag, FT_Long(offset), static_cast<FT_Byte*>(buffer), &count))
        return GDI_ERROR;
    return DWORD(count);
}

std::string GlyphFontFile(const LOGFONT& font, int* faceIndex)
{
    FaceCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    const std::shared_ptr<Face> face = FindFace(font);
    if (faceIndex)
        *faceIndex = face ? face->index : 0;
    // The path is copied into the result while the lock is still held.
    return face ? face->file : std::string();
}

std::string GlyphFontFamily(const LOGFONT& font)
{
    FaceCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    const std::shared_ptr<Face> face = FindFace(font);
    // This is the name in the matched file, which may differ from the one asked for when
    // fontconfig substitutes another family. FreeType leaves it null when the font has none.
    return face && face->face->family_name ? std::string(face->face->family_name) : std::string();
}

std::string GlyphFontStyle(const LOGFONT& font)
{
    FaceCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    const std::shared_ptr<Face> face = FindFace(font);
    return face && face->face->style_name ? std::string(face->face->style_name) : std::string();
}

UINT NextTextCharacter(const char** p, const char* end)
{
    const auto* s = reinterpret_cast<const unsigned char*>(*p);
    const auto* e = reinterpret_cast<const unsigned char*>(end);
    // Read without a check, so the caller must make sure that *p is before `end`.
    const unsigned lead = s[0];
    int extra = 0;
    UINT code = lead;
    // 0xC0 and 0xC1 could only start overlong forms, so they count as single bytes, as do stray
    // continuation bytes and anything above 0xF4.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        code = lead & 0x07;
    }
    // The whole sequence must lie before `end`; a character cut off there is returned byte by
    // byte.
    if (extra && e - s > extra) {
        bool valid = true;
        UINT value = code;
        for (int i = 1; i <= extra; ++i) {
            if ((s[i] & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x02 to 0x82 to 0x20AC, and
            // *p moves on by 3.
            value = (value << 6) | (s[i] & 0x3F);
        }
        // Overlong three- and four-byte forms, surrogates and values past
        // the last code point stand for themselves byte by byte.
        if (valid && !(extra == 2 && value < 0x800) && !(extra == 3 && value < 0x10000)
            && !(value >= 0xD800 && value <= 0xDFFF) && value <= 0x10FFFF) {
            *p += extra + 1;
            return value;
        }
    }
    *p += 1;
    // Bytes that are not valid UTF-8 are returned as their own value, so 0xE9 before a plain
    // letter gives 0xE9. At least one byte is consumed, so a loop over the text always ends.
    return lead;
}
