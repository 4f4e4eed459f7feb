/*
 * Turns picture files and packed DIBs into TextureImage records, looks up their colours, and works
 * out which point of a picture falls on a screen pixel. A map takes its picture first, because
 * SetupForEntity and SetupRectangle read the picture's size for the aspect and tile counts. A
 * planar face then goes through SetupRectangle and SetupAffine, a grid cell through
 * ChooseCellMode, and Sample turns a pixel into (u, v) and hands that to GetTexel. SetupAffine and
 * SetupQuad write the same m_k array, so setting up one mapping overwrites the other.
 */
#include "shading/texture_map.h"

#include "platform/cstring_qt.h"
#include "platform/dib.h"

#include <QFile>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;

int Trunc(double v)
{
    // Casting a double outside int's range is undefined, so the result is held to these limits.
    // NaN fails both comparisons and comes back as -2147483000.
    if (!(v > -2147483000.0 && v < 2147483000.0))
        return v > 0 ? 2147483000 : -2147483000;
    return int(v);
}

DWORD ReadDword(const BYTE* p)
{
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

// The 8-bit value of a masked colour component.
BYTE MaskedComponent(DWORD pixel, DWORD mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    const DWORD field = mask >> shift;
    const DWORD value = (pixel & mask) >> shift;
    // Scales the field's own range to 0..255: mask 0x7C00 gives a shift of 10 and a field of 31,
    // so a stored 31 becomes 255 and 16 becomes 131.
    return BYTE(value * 255u / field);
}

} // namespace

namespace {

// `rows`: where the pixel rows start (a file's offset), or 0 right after
// the colour table.
bool ReadDib(const BYTE* data, std::size_t size, std::size_t rows, TextureImage& image)
{
    if (!data || size < kInfoHeaderSize)
        return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, data, kInfoHeaderSize);
    // Headers longer than 40 bytes are accepted if they lie within the data. The most negative
    // height is refused before std::abs, which has no positive value to return for it.
    if (h.biSize < kInfoHeaderSize || h.biSize > size || h.biWidth <= 0 || h.biHeight == 0
        || h.biHeight == LONG(0x80000000u) || h.biWidth > 65536 || std::abs(h.biHeight) > 65536)
        return false;
    const WORD bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return false;
    const bool fields = h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32);
    if (h.biCompression != BI_RGB && !fields)
        return false;
    TextureImage result;
    result.width = int(h.biWidth);
    result.height = int(std::abs(h.biHeight));
    result.topDown = h.biHeight < 0;
    result.bitsPerPixel = bpp;
    result.stride = int(DibRowBytes(h.biWidth, bpp));
    std::size_t offset = h.biSize;
    if (fields) {
        // The three masks follow a 40-byte header, or lie in a longer one.
        const std::size_t at = kInfoHeaderSize;
        if (at + 12 > size)
            return false;
        result.redMask = ReadDword(data + at);
        result.greenMask = ReadDword(data + at + 4);
        result.blueMask = ReadDword(data + at + 8);
        // After a 40-byte header the masks push the colour table and rows back by 12 bytes; with a
        // longer header the offset stays at biSize.
        if (h.biSize == kInfoHeaderSize)
            offset += 12;
    } else if (bpp == 16) {
        result.redMask = 0x7C00;
        result.greenMask = 0x03E0;
        result.blueMask = 0x001F;
    } else if (bpp == 32) {
        result.redMask = 0x00FF0000;
        result.greenMask = 0x0000FF00;
        result.blueMask = 0x000000FF;
    }
    if (bpp <= 8) {
        const std::size_t most = std::size_t(1) << bpp;
        // Zero means the full table for the depth, such as 16 colours at 4 bits. A shorter table
        // is accepted, and GetTexel rejects indexes past its end.
        std::size_t count = h.biClrUsed == 0 ? most : std::size_t(h.biClrUsed);
        if (count > 256)
            return false;
        if (offset + 4 * count > size)
            return false;
        result.colors.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            std::memcpy(result.colors[i].data(), data + offset + 4 * i, 4);
        offset += 4 * count;
    }
    if (rows != 0) {
        if (rows < offset)
            return false;
        offset = rows;
    }
    const std::size_t bytes = std::size_t(result.stride) * std::size_t(result.height);
    // Comparing offset with size first keeps the unsigned subtraction from wrapping around.
    if (offset > size || size - offset < bytes)
        return false;
    result.bits.assign(data + offset, data + offset + bytes);
    image = std::move(result);
    return true;
}

} // namespace

bool TextureFromPackedDib(const BYTE* data, std::size_t size, TextureImage& image)
{
    if (!ReadDib(data, size, 0, image))
        return false;
    DecodeTexels(image);
    return true;
}

// Runs a copy of the picture through a temporary map, so the stored texels follow GetTexel's own
// lookup rule. If SetImage refuses the copy, texels ends up empty.
void DecodeTexels(TextureImage& image)
{
    // Old texels of the right size would be copied along, and DecodedTexels would return them
    // instead of decoding.
    image.texels.clear();
    CKrdTexMap map;
    map.SetImage(std::make_shared<TextureImage>(image));
    image.texels = map.DecodedTexels();
}

bool LoadTextureFile(const CString& path, TextureImage& image)
{
    QFile file(ToQString(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    const auto* data = reinterpret_cast<const BYTE*>(bytes.constData());
    const std::size_t size = std::size_t(bytes.size());
    if (size > kFileHeaderSize && data[0] == 'B' && data[1] == 'M') {
        // The pixel rows start at the file header's offset.
        const std::size_t rows = ReadDword(data + 10);
        // The offset counts from the start of the file, while ReadDib sees the data after the
        // 14-byte file header, so 14 comes off both numbers: an offset of 54 becomes 40. A BMP
        // that ReadDib refuses, such as a compressed one, goes on to Qt below.
        if (rows >= kFileHeaderSize + kInfoHeaderSize && rows <= size
            && ReadDib(
                data + kFileHeaderSize, size - kFileHeaderSize, rows - kFileHeaderSize, image))
            return true;
    }
    QImage picture;
    if (!picture.loadFromData(bytes))
        return false;
    const std::vector<BYTE> dib = PackedDibFromImage(picture, 24);
    return !dib.empty() && TextureFromPackedDib(dib.data(), dib.size(), image);
}

// ---- The image ----

void CKrdTexMap::SetImage(std::shared_ptr<const TextureImage> image)
{
    // Releasing first means that a null or refused picture leaves the map with no image.
    ReleaseImage();
    if (!image || image->width <= 0 || image->height <= 0
        || image->bits.size() < std::size_t(image->stride) * std::size_t(image->height))
        return;
    m_image = std::move(image);
    m_width = m_image->width;
    m_height = m_image->height;
    m_bits = m_image->bitsPerPixel;
}

// A failed read returns before SetImage, so the map keeps the picture it had.
bool CKrdTexMap::LoadFromFile(const CString& path)
{
    auto image = std::make_shared<TextureImage>();
    if (!LoadTextureFile(path, *image))
        return false;
    SetImage(std::move(image));
    return HasImage();
}

// Prefers the texels stored with the picture when their number matches its size, and otherwise
// decodes into m_decoded. The returned reference must not be used after the image is replaced or
// released.
const std::vector<std::uint32_t>& CKrdTexMap::DecodedTexels()
{
    if (!m_decoded.empty() || !m_image)
        return m_decoded;
    if (m_image->texels.size() == std::size_t(m_width) * std::size_t(m_height))
        return m_image->texels;
    // GetTexel applies the tile counts, so they are set to 1 while decoding and put back
    // afterwards; otherwise the pass would run across several repeats.
    const unsigned tilesU = m_tilesU, tilesV = m_tilesV;
    m_tilesU = m_tilesV = 1;
    m_decoded.resize(std::size_t(m_width) * std::size_t(m_height));
    // Aims at the middle of the u range that GetTexel assigns to a column. With width 4, column 1
    // gives u = 2.5 / 4.5, which GetTexel turns into 2.5, truncates to 2, lowers to 1.5 and
    // truncates to 1.
    for (int r = 0; r < m_height; ++r)
        for (int c = 0; c < m_width; ++c) {
            // The centre of the texel's share of the lookup rule.
            double u = (c + 1.5) / (m_width + 0.5);
            double v = (r + 1.5) / (m_height + 0.5);
            if (c == m_width - 1)
                u = 1.0;
            if (r == m_height - 1)
                v = 1.0;
            COLORREF color = 0;
            m_decoded[std::size_t(r) * std::size_t(m_width) + std::size_t(c)]
                = GetTexel(&color, &u, &v) ? std::uint32_t(color) & 0xFFFFFFu : kNoTexel;
        }
    m_tilesU = tilesU;
    m_tilesV = tilesV;
    return m_decoded;
}

void CKrdTexMap::ReleaseImage()
{
    m_decoded.clear();
    m_image.reset();
    m_width = m_height = m_bits = 0;
}

bool CKrdTexMap::GetTexel(COLORREF* color, double* u, double* v) const
{
    if (!m_image)
        return false;
    // Keeps the fraction of the tiled coordinate: 3 tiles at u = 0.5 give 1.5, hence 0.5. Counts
    // of 0 and 1 leave u alone, so u = 1 still reaches the last column.
    if (m_tilesU > 1)
        *u = m_tilesU * *u - std::trunc(m_tilesU * *u);
    if (m_tilesV > 1)
        *v = m_tilesV * *v - std::trunc(m_tilesV * *v);
    // Truncates twice, then clamps. With width 4, u = 0.5 gives 2.25, 2, 1.5 and so column 1; u =
    // 1 gives 4.5, 4, 3.5 and column 3. The clamp catches coordinates outside 0..1.
    const int c = std::clamp(Trunc(Trunc((m_width + 0.5) * *u) - 0.5), 0, m_width - 1);
    const int r = std::clamp(Trunc(Trunc((m_height + 0.5) * *v) - 0.5), 0, m_height - 1);
    const int stored = m_image->topDown ? r : m_height - 1 - r;
    const BYTE* row = m_image->bits.data() + std::size_t(stored) * std::size_t(m_image->stride);
    int index = -1;
    switch (m_bits) {
    case 1:
        // The leftmost pixel is the highest bit: column 10 is tested in byte 1 with 0x20.
        index = (row[c / 8] & (0x80 >> (c % 8))) ? 1 : 0;
        break;
    case 4:
        index = (c % 2) == 0 ? row[c / 2] >> 4 : row[c / 2] & 0x0F;
        break;
    case 8:
        index = row[c];
        break;
    case 24: {
        const BYTE* p = row + 3 * c;
        *color = RGB(p[2], p[1], p[0]);
        return true;
    }
    case 16:
    case 32: {
        const BYTE* p = row + (m_bits / 8) * c;
        const DWORD pixel = m_bits == 16 ? DWORD(p[0] | p[1] << 8) : ReadDword(p);
        *color = RGB(MaskedComponent(pixel, m_image->redMask),
            MaskedComponent(pixel, m_image->greenMask), MaskedComponent(pixel, m_image->blueMask));
        return true;
    }
    default:
        return false;
    }
    // An index past the colour table has no colour.
    if (index < 0 || std::size_t(index) >= m_image->colors.size())
        return false;
    const auto& q = m_image->colors[std::size_t(index)];
    *color = RGB(q[2], q[1], q[0]);
    return true;
}

// ---- The coordinate buffer ----

void CKrdTexMap::SetWindow(int left, int right, int top, int bottom)
{
    m_winLeft = left;
    m_winRight = right;
    m_winTop = top;
    m_winBottom = bottom;
    // Both bounds belong to the window, so columns 10 to 12 make a width of 3. Reversed bounds
    // give a count of 0, which AllocCoords refuses.
    m_winWidth = right - left + 1;
    m_winHeight = bottom - top + 1;
    m_winCount = m_winWidth > 0 && m_winHeight > 0 ? m_winWidth * m_winHeight : 0;
}

bool CKrdTexMap::AllocCoords()
{
    m_coords.clear();
    if (m_winCount <= 0)
        return false;
    // A pixel that SetCoord does not reach keeps 0 and reads back as (0, 0), not as a failure.
    m_coords.assign(std::size_t(m_winCount), 0u);
    return true;
}

void CKrdTexMap::SetCoord(int x, int y, DWORD entry)
{
    if (x < m_winLeft || x > m_winRight || y < m_winTop || y > m_winBottom)
        return;
    const long long n = (long long)(y - m_winTop) * m_winWidth + (x - m_winLeft);
    // The window can change without a new AllocCoords, so the index is checked against the buffer
    // as well.
    if (n < 0 || n >= (long long)m_coords.size())
        return;
    m_coords[std::size_t(n)] = entry;
}

bool CKrdTexMap::GetCoord(int x, int y, double* u, double* v) const
{
    if (x < m_winLeft || x > m_winRight || y < m_winTop || y > m_winBottom)
        return false;
    const long long n = (long long)(y - m_winTop) * m_winWidth + (x - m_winLeft);
    if (n < 0 || n >= (long long)m_coords.size())
        return false;
    const std::uint32_t entry = m_coords[std::size_t(n)];
    *u = (entry & 0xFFFFu) / 65535.0;
    *v = (entry >> 16) / 65535.0;
    return true;
}

// ---- Mapping ----

void CKrdTexMap::SetupForEntity(int typeCode)
{
    m_kind = typeCode == 32 ? kGrid : kPlanar;
    m_aspect = m_height > 0 ? float(double(m_width) / double(m_height)) : 1.0f;
}

// Takes the bounding box of the points, widened by one on each side, so even a single point gives
// SetupAffine a usable determinant. count must be at least 1, since points[0] is read at once.
void CKrdTexMap::SetupRectangle(const CPoint3D* points, int count, CPoint3D corners[4])
{
    double minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (int i = 1; i < count; ++i) {
        minX = std::min(minX, points[i].x);
        maxX = std::max(maxX, points[i].x);
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    corners[0] = CPoint3D(minX - 1, minY - 1, 0);
    corners[1] = CPoint3D(maxX + 1, minY - 1, 0);
    corners[2] = CPoint3D(maxX + 1, maxY + 1, 0);
    corners[3] = CPoint3D(minX - 1, maxY + 1, 0);
    const double unit = m_unit > 0 ? m_unit : 1.0;
    const double l1 = std::hypot(corners[1].x - corners[0].x, corners[1].y - corners[0].y) / unit;
    const double l2 = std::hypot(corners[3].x - corners[0].x, corners[3].y - corners[0].y) / unit;
    if (m_width > 0 && m_aspect > 0) {
        // The count is 8 * side / picture size, rounded: a side of 640 units and a width of 256
        // give 20. m_width / m_aspect stands for the picture's height. A short side may round to
        // 0, which GetTexel treats as untiled.
        m_tilesU = unsigned(std::max(0, Trunc(8 * l1 / m_width + 0.5)));
        m_tilesV = unsigned(std::max(0, Trunc(8 * l2 / (m_width / double(m_aspect)) + 0.5)));
    }
}

// Finds the affine map that sends c[0] to (0, 0), c[1] to (1, 0) and c[2] to (1, 1); c[3] is not
// read. Corners (0, 0), (10, 0), (10, 5) give a determinant of 50, k[0] = 0.1 and k[4] = 0.2, so
// MapAffine takes (5, 2) to (0.5, 0.4).
bool CKrdTexMap::SetupAffine(const CPoint3D c[4])
{
    auto& k = m_k;
    k[0] = c[2].y - c[1].y;
    k[1] = c[1].x - c[2].x;
    k[2] = -(k[1] * c[0].y + k[0] * c[0].x);
    k[3] = c[0].y - c[1].y;
    k[4] = c[1].x - c[0].x;
    k[5] = -(k[3] * c[0].x + k[4] * c[0].y);
    k[6] = k[0] * k[4] - k[1] * k[3];
    // Corners on one line give a zero determinant, and the negated test makes NaN fail too. m_k
    // then holds undivided values that MapAffine must not use.
    if (!(std::fabs(k[6]) >= 1e-15))
        return false;
    for (int i = 0; i < 6; ++i)
        k[std::size_t(i)] /= k[6];
    return true;
}

int CKrdTexMap::MapAffine(double x, double y, double* u, double* v) const
{
    *u = m_k[0] * x + m_k[1] * y + m_k[2];
    *v = m_k[3] * x + m_k[4] * y + m_k[5];
    return *u >= 0 && *u <= 1 && *v >= 0 && *v <= 1 ? 0 : 3;
}

// Returns 0 for no points, 1 for a shape that is not convex, 2 for too many direction changes
// without a turn, 3 or 4 for a convex one with positive or negative cross products, and 5 for four
// points or fewer or no turn at all. count includes a repeated closing point, so a closed quad has
// 5.
int CKrdTexMap::ClassifyPolygon(int count, const CPoint3D* p)
{
    // Schorn and Fisher's convexity test over the points in order, the
    // closing edge and the corner at the first point included.
    if (count <= 0)
        return 0;
    if (count <= 4)
        return 5;
    struct Delta {
        double x, y;
    };
    // Orders directions by x, then y. Round a convex outline the result flips twice: the square
    // (0,0), (1,0), (1,1), (0,1) gives -1, -1, 1, 1 and then -1 again.
    auto compare = [](const Delta& d) {
        if (d.x > 0)
            return -1;
        if (d.x < 0)
            return 1;
        if (d.y > 0)
            return -1;
        if (d.y < 0)
            return 1;
        return 0;
    };
    int read = 1;
    // The next point that differs from `from`; false at the end.
    auto different = [&](const CPoint3D& from, CPoint3D& to, Delta& d) {
        while (read < count) {
            to = p[read++];
            d = { to.x - from.x, to.y - from.y };
            if (d.x != 0 || d.y != 0)
                return true;
        }
        return false;
    };
    const CPoint3D first = p[0];
    CPoint3D second, third;
    Delta previous {}, current {};
    if (!different(first, second, previous))
        return 5;
    const CPoint3D saved = second;
    int direction = compare(previous);
    int changes = 0;
    int sign = 0;
    auto triple = [&]() -> bool {
        const int now = compare(current);
        if (now == -direction)
            ++changes;
        direction = now;
        const double cross = previous.x * current.y - previous.y * current.x;
        if (cross > 0) {
            if (sign == -1)
                return false;
            sign = 1;
        } else if (cross < 0) {
            if (sign == 1)
                return false;
            sign = -1;
        }
        second = third;
        previous = current;
        return true;
    };
    while (different(second, third, current))
        if (!triple())
            return 1;
    third = first;
    current = { first.x - second.x, first.y - second.y };
    // A closing point equal to the first makes this edge zero, and it is skipped.
    if (compare(current) != 0 && !triple())
        return 1;
    third = saved;
    current = { saved.x - second.x, saved.y - second.y };
    if (!triple())
        return 1;
    // Turning one way but flipping more than twice means that the outline winds round more than
    // once, as a five-pointed star does.
    if (changes > 2)
        return sign != 0 ? 1 : 2;
    if (sign > 0)
        return 3;
    if (sign < 0)
        return 4;
    return 5;
}

// Stores the bilinear form x = A*s*t + C*s + E*t + x0, and the same for y with B, D, F and y0;
// q[0] to q[3] lie at (s, t) = (0,0), (1,0), (1,1), (0,1). The entries from m_k[8] on are the
// pixel-independent parts of the quadratics that SolveQuad solves, three for s and three for t.
// For a triangle the caller's q is rewritten.
void CKrdTexMap::SetupQuad(CPoint3D q[5], bool triangle, int apex)
{
    if (triangle) {
        // Gives a point 0.01 from one corner along an edge. Splitting a corner into two such
        // points adds a tiny fourth side, so a triangle can use the four-corner form.
        auto toward = [](const CPoint3D& from, const CPoint3D& to) {
            CPoint3D e(to.x - from.x, to.y - from.y, to.z - from.z);
            const double length = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
            if (length > 0)
                e = CPoint3D(e.x / length, e.y / length, e.z / length);
            return CPoint3D(from.x + 0.01 * e.x, from.y + 0.01 * e.y, from.z + 0.01 * e.z);
        };
        const CPoint3D a = q[0], b = q[1], c = q[2];
        if (apex == 1) {
            q[0] = a;
            q[1] = toward(b, a);
            q[2] = toward(b, c);
            q[3] = c;
        } else if (apex == 2) {
            q[0] = a;
            q[1] = b;
            q[2] = toward(c, b);
            q[3] = toward(c, a);
        } else {
            q[0] = toward(a, b);
            q[1] = b;
            q[2] = c;
            q[3] = toward(a, c);
        }
        q[4] = q[0];
    }
    auto& k = m_k;
    const double x0 = q[0].x, y0 = q[0].y;
    const double A = q[0].x - q[1].x + q[2].x - q[3].x;
    const double B = q[0].y - q[1].y + q[2].y - q[3].y;
    const double C = q[1].x - q[0].x;
    const double D = q[1].y - q[0].y;
    const double E = q[3].x - q[0].x;
    const double F = q[3].y - q[0].y;
    k = { A, B, C, D, E, F, x0, y0, F * x0 - E * y0, B * x0 - A * y0 + F * C - E * D, B * C - A * D,
        D * x0 - C * y0, B * x0 - A * y0 + D * E - C * F, B * E - A * F };
}

// Inverts the bilinear form for one pixel; SetupQuad must have run on the same q. Returns 0 when
// solved, 1 for a vanishing denominator, 2 when both roots lie in range, 3 when neither does, and
// 4 when a linear answer falls outside 0..1. s and t are valid only with 0.
int CKrdTexMap::SolveQuad(double px, double py, const CPoint3D q[5], double* s, double* t) const
{
    const double A = m_k[0], B = m_k[1], C = m_k[2], D = m_k[3], E = m_k[4], F = m_k[5];
    const double Q8 = m_k[8], Q9 = m_k[9], Q10 = m_k[10], Q11 = m_k[11], Q12 = m_k[12],
                 Q13 = m_k[13];
    static constexpr double kCorner[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    bool fixedS = false, fixedT = false;
    for (int k = 0; k < 4 && !fixedS && !fixedT; ++k) {
        const CPoint3D& a = q[k];
        const CPoint3D& b = q[k + 1];
        if (std::fabs(a.x - px) < 1 && std::fabs(a.y - py) < 1) {
            *s = kCorner[k][0];
            *t = kCorner[k][1];
            return 0;
        }
        // The cross product is the distance from the edge's line times the edge's length, so this
        // limit accepts points at most one pixel away. Such a point takes s or t from the edge,
        // and the other one is still solved for.
        const double cross = std::fabs((px - a.x) * (b.y - a.y) - (py - a.y) * (b.x - a.x));
        const bool inBox = px >= std::min(a.x, b.x) && px <= std::max(a.x, b.x)
            && py >= std::min(a.y, b.y) && py <= std::max(a.y, b.y);
        if (cross <= std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y)) && inBox) {
            if (k == 0) {
                *t = 0;
                fixedT = true;
            } else if (k == 1) {
                *s = 1;
                fixedS = true;
            } else if (k == 2) {
                *t = 1;
                fixedT = true;
            } else {
                *s = 0;
                fixedS = true;
            }
        }
    }
    // One root of the quadratic in [0, 1]: 0; 2 both; 3 none.
    auto root = [](double f, double g, double* out) -> int {
        const double d = f * f - g;
        if (!(d >= 0))
            return 3;
        const double r = std::sqrt(d);
        const bool low = f - r >= 0 && f - r <= 1;
        const bool high = f + r >= 0 && f + r <= 1;
        if (low && high)
            return 2;
        if (low) {
            *out = f - r;
            return 0;
        }
        if (high) {
            *out = f + r;
            return 0;
        }
        return 3;
    };
    if (!fixedS) {
        if (std::fabs(Q10) >= 1e-5) {
            const int r = root((px * B - Q9 - py * A) / (2 * Q10), (Q8 - px * F + py * E) / Q10, s);
            if (r != 0)
                return r;
        } else {
            // Without a quadratic term a linear equation remains. For the rectangle (0,0), (10,0),
            // (10,5), (0,5) and pixel (4, 2), h is 50 and s is 20 / 50 = 0.4.
            const double h = Q9 - px * B + py * A;
            if (std::fabs(h) < 1e-15)
                return 1;
            *s = (px * F - py * E - Q8) / h;
            if (!(*s >= 0 && *s <= 1))
                return 4;
        }
    }
    if (fixedT)
        return 0;
    if (std::fabs(Q13) >= 1e-5) {
        const int r = root((px * B - Q12 - py * A) / (2 * Q13), (Q11 - px * D + py * C) / Q13, t);
        if (r != 0)
            return r;
    } else {
        const double h = Q12 - px * B + py * A;
        if (std::fabs(h) < 1e-15)
            return 1;
        *t = (px * D - py * C - Q11) / h;
        if (!(*t >= 0 && *t <= 1))
            return 4;
    }
    return 0;
}

// Walks forward over s and t and records them at the pixel they land on, which avoids the inverse
// where it has two answers. If two steps hit one pixel, the later wins. SetupQuad and AllocCoords
// must come first; SetCoord drops what falls outside the window.
bool CKrdTexMap::FillQuadCoords(const CPoint3D q[5])
{
    if (m_coords.empty())
        return false;
    double length[4];
    for (int k = 0; k < 4; ++k)
        length[k] = std::hypot(q[k + 1].x - q[k].x, q[k + 1].y - q[k].y);
    // Aims at about two steps a pixel: sides averaging 20 in a window 15 wide give 2 * 21 - 1 =
    // 41.
    const int ns = 2 * std::max(Trunc((length[0] + length[2]) / 2 + 1), m_winWidth) - 1;
    const int nt = 2 * std::max(Trunc((length[1] + length[3]) / 2 + 1), m_winHeight) - 1;
    if (ns <= 0 || nt <= 0)
        return false;
    const double A = m_k[0], B = m_k[1], C = m_k[2], D = m_k[3], E = m_k[4], F = m_k[5];
    const double x0 = m_k[6], y0 = m_k[7];
    for (int a = 0; a <= nt; ++a) {
        const double t = double(a) / nt;
        for (int b = 0; b <= ns; ++b) {
            const double s = double(b) / ns;
            const int x = Trunc((A * t + C) * s + E * t + x0 + 0.5);
            const int y = Trunc(s * (B * t + D) + F * t + y0 + 0.5);
            SetCoord(x, y, DWORD(Trunc(s * 65535)) | DWORD(Trunc(t * 65535)) << 16);
        }
    }
    return true;
}

// Merges corners less than a pixel apart in both x and y, then picks the mode from what is left:
// three corners make a triangle, a quad that passes the convexity test is solved pixel by pixel,
// and other quads get the coordinate buffer. With kNoMode, Sample returns false for the cell.
int CKrdTexMap::ChooseCellMode(
    const CPoint3D cell[4], CPoint3D quad[5], int left, int top, int right, int bottom)
{
    m_coords.clear();
    int kept = 0;
    int apex = 3;
    for (int k = 0; k < 4; ++k) {
        bool same = false;
        for (int j = 0; j < kept; ++j)
            if (Trunc(cell[k].x - quad[j].x) == 0 && Trunc(cell[k].y - quad[j].y) == 0)
                same = true;
        if (same) {
            if (k == 1)
                apex = 1;
            else if (k == 2)
                apex = 2;
            continue;
        }
        quad[kept++] = cell[k];
    }
    if (kept < 3)
        return kNoMode;
    quad[kept] = quad[0];
    if (kept == 3) {
        quad[4] = quad[0];
        SetupQuad(quad, true, apex);
        return kTriangle;
    }
    const int code = ClassifyPolygon(5, quad);
    // FillQuadCoords also reads m_k, so the coefficients must be set before the buffer is filled.
    SetupQuad(quad, false, 0);
    if (code != 1 && code != 2)
        return kBilinear;
    double minX = quad[0].x, maxX = quad[0].x, minY = quad[0].y, maxY = quad[0].y;
    for (int k = 1; k < 4; ++k) {
        minX = std::min(minX, quad[k].x);
        maxX = std::max(maxX, quad[k].x);
        minY = std::min(minY, quad[k].y);
        maxY = std::max(maxY, quad[k].y);
    }
    SetWindow(std::max(Trunc(minX), left), std::min(Trunc(maxX), right), std::max(Trunc(minY), top),
        std::min(Trunc(maxY), bottom));
    // A cell wholly outside the given rectangle leaves an empty window, and AllocCoords fails.
    if (!AllocCoords() || !FillQuadCoords(quad)) {
        m_coords.clear();
        return kNoMode;
    }
    return kCoordinates;
}

bool CKrdTexMap::Sample(double x, double y, COLORREF* color, int mode, int startColumn,
    int endColumn, double startX, double endX, const CPoint3D quad[5])
{
    double u = 0, v = 0;
    if (m_kind == kPlanar) {
        if (MapAffine(x, y, &u, &v) != 0)
            return false;
    } else if (IsGridMapping()) {
        double s = 0, t = 0;
        if (mode == kCoordinates) {
            if (!GetCoord(Trunc(x), Trunc(y), &s, &t))
                return false;
        } else if (mode == kBilinear || mode == kTriangle) {
            // In the columns where a span starts and ends, the caller's exact x replaces the pixel
            // position before the inverse is solved.
            if (Trunc(x) == startColumn)
                x = startX;
            else if (Trunc(x) == endColumn)
                x = endX;
            if (SolveQuad(x, y, quad, &s, &t) != 0)
                return false;
        } else {
            return false;
        }
        // Places the cell's 0..1 range within the whole mapping: m_du = 0.25 and m_u0 = 0.5 turn s
        // = 0.5 into u = 0.625.
        u = m_du * s + m_u0;
        v = m_dv * t + m_v0;
    } else {
        return false;
    }
    // Stored before GetTexel tiles u and v in place, so LastU and LastV report untiled values.
    m_u = u;
    m_v = v;
    return GetTexel(color, &u, &v);
}
