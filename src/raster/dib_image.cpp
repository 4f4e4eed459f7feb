// Picture holders: CDibImage and CDibSection.
#include "raster/dib_image.h"

#include "platform/compound_file.h"
#include "platform/dc.h"
#include "platform/file.h"
#include "platform/resources.h"
#include "raster/dib_utils.h"
#include "raster/pics.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// InitDibData shows this message for every block it refuses, whether a side is negative or
// CheckDibBlock finds another problem.
constexpr UINT kIdsDibTooLarge = 5;

} // namespace

// ---- CDibImage ----

CDibImage::CDibImage(const CString& path)
{
    // The result is dropped here, so a caller learns of a failed load from IsEmpty.
    if (!path.IsEmpty())
        Load(path);
}

CDibImage::~CDibImage()
{
    Free();
}

// Also drops the cached bitmap, so that Bitmap() cannot paint the old picture for a new block.
// Calling it on an empty image does nothing harmful.
void CDibImage::Free()
{
    if (m_hDib)
        GlobalFree(m_hDib);
    m_hDib = nullptr;
    m_size = CSize(0, 0);
    m_bitmap.reset();
}

// A file that cannot be opened, or that the picture library refuses, leaves the image held before
// in place; a BMP file that ReadFromFile refuses empties it.
BOOL CDibImage::Load(const CString& path)
{
    const std::string text = path.GetString();
    // The file's first bytes decide, whatever its name ends in: a BMP file
    // is read as it is stored, any other picture through the picture
    // library.
    {
        CFile file;
        if (!file.Open(text.c_str(), CFile::modeRead | CFile::shareDenyWrite))
            return FALSE;
        BYTE magic[2] {};
        if (file.Read(magic, 2) == 2 && magic[0] == 'B' && magic[1] == 'M') {
            // ReadDibFile expects the file header at the current position, so the two bytes just
            // read must be given back.
            file.SeekToBegin();
            return ReadFromFile(file);
        }
    }
    // The block above has ended, so the CFile is closed before the library opens the same path.
    CPicture* picture = CPics::OpenPicture(text.c_str(), 0);
    if (!picture)
        return FALSE;
    const std::size_t size = CPics::GetDibSize(picture);
    // A size of 0 makes no block, which leaves `copied` FALSE and ends in the failure branch
    // below.
    HGLOBAL block = size ? GlobalAlloc(GHND, size) : nullptr;
    BOOL copied = FALSE;
    if (block) {
        copied = CPics::CopyDib(picture, GlobalLock(block));
        GlobalUnlock(block);
    }
    // The picture is closed before the result is tested, so both outcomes release it.
    CPics::ClosePicture(picture);
    if (!copied) {
        if (block)
            GlobalFree(block);
        return FALSE;
    }
    return TakeDib(block);
}

BOOL CDibImage::ReadFromFile(CFile& file)
{
    HGLOBAL dib = nullptr;
    try {
        dib = ReadDibFile(file);
    } catch (const CFileException&) {
        // Abort closes the file without raising a further exception; the caller gets FALSE and a
        // closed file.
        file.Abort();
        dib = nullptr;
    }
    if (!dib) {
        Free();
        return FALSE;
    }
    return TakeDib(dib);
}

void CDibImage::LoadPreview(const CString& path)
{
    // Emptying first means that each early return below leaves no image.
    Free();
    if (path.IsEmpty())
        return;
    CCompoundFileReader reader;
    if (!reader.Open(path.GetString()))
        return;
    const CString name = LoadStringOr(179, "PREVIEW");
    std::vector<BYTE> bytes;
    if (!reader.HasStream(name) || !reader.ReadStream(name, bytes) || bytes.empty())
        return;
    // The stream is handed on as a file, so it must begin with the BMP file header and not with
    // the DIB header.
    CMemFile file(bytes.data(), UINT(bytes.size()));
    ReadFromFile(file);
}

// The image gets its own block, so later drawing into the section does not change it. An invalid
// section or a failed allocation returns before TakeDib and keeps the old image.
BOOL CDibImage::AttachDibSection(const CDibSection& section)
{
    const std::vector<BYTE> packed = section.ToPackedDib();
    if (packed.empty())
        return FALSE;
    HGLOBAL block = GlobalAlloc(GHND, packed.size());
    if (!block)
        return FALSE;
    std::memcpy(GlobalLock(block), packed.data(), packed.size());
    GlobalUnlock(block);
    return TakeDib(block);
}

// `dib` must not be the block already held: Free would release it before InitDibData reads it.
// Null is allowed and leaves the image empty, with FALSE as the result.
BOOL CDibImage::TakeDib(HGLOBAL dib)
{
    Free();
    m_hDib = dib;
    InitDibData();
    return m_hDib != nullptr;
}

void CDibImage::InitDibData()
{
    m_bitmap.reset();
    if (!m_hDib)
        return;
    const void* header = GlobalLock(m_hDib);
    // A core header's length is enough for both queries, since the width and height of either
    // header kind lie within its first 12 bytes. A block that is shorter or cannot be locked
    // yields -1 and is refused below.
    const LONG width = header && GlobalSize(m_hDib) >= kCoreHeaderBytes ? GetDibWidth(header) : -1;
    const LONG height
        = header && GlobalSize(m_hDib) >= kCoreHeaderBytes ? GetDibHeight(header) : -1;
    GlobalUnlock(m_hDib);
    // CheckPackedDib accepts a negative height, which marks a top-down DIB, but this class does
    // not. An image that is kept therefore has two positive sides.
    if (width < 0 || height < 0 || CheckDibBlock(m_hDib) != DibProblem::kOk) {
        GlobalFree(m_hDib);
        m_hDib = nullptr;
        m_size = CSize(0, 0);
        // The members are emptied before the box opens, because a message box runs its own message
        // loop and a repaint may ask for this image meanwhile.
        AfxMessageBox(kIdsDibTooLarge, MB_OK | MB_ICONINFORMATION);
        return;
    }
    m_size = CSize(width, height);
}

// Converts the DIB on the first call and returns the same bitmap until Free or InitDibData drops
// it. A failed conversion is not remembered, so the next call tries again. The pointer stays owned
// by this object.
CBitmap* CDibImage::Bitmap()
{
    if (m_bitmap || !m_hDib)
        return m_bitmap.get();
    const void* data = GlobalLock(m_hDib);
    const QImage picture = PackedDibToImage(static_cast<const BYTE*>(data), GlobalSize(m_hDib));
    GlobalUnlock(m_hDib);
    auto bitmap = std::make_unique<CBitmap>();
    if (picture.isNull() || !bitmap->CreateFromImage(picture))
        return nullptr;
    m_bitmap = std::move(bitmap);
    return m_bitmap.get();
}

int CDibImage::Draw(CDC* dc, const RECT& destination)
{
    // The whole picture stretched into the destination.
    CBitmap* bitmap = Bitmap();
    // The result is 1 whether or not anything was painted, so it cannot serve as a success test.
    if (!dc || !bitmap)
        return 1;
    CDC memory;
    if (memory.CreateCompatibleDC(dc, bitmap))
        dc->StretchBlt(destination.left, destination.top, destination.right - destination.left,
            destination.bottom - destination.top, &memory, 0, 0, m_size.cx, m_size.cy, SRCCOPY);
    return 1;
}

void CDibImage::DrawPart(CDC* dc, int x, int y, int sx, int sy, int cx, int cy)
{
    CBitmap* bitmap = Bitmap();
    if (!dc || !bitmap || cx <= 0 || cy <= 0)
        return;
    // The source is clipped to the picture.
    const int left = std::max(sx, 0);
    const int top = std::max(sy, 0);
    // The sides are limited to the picture, and a part wholly outside it leaves an empty range and
    // paints nothing.
    const int right = std::min(sx + cx, int(m_size.cx));
    const int bottom = std::min(sy + cy, int(m_size.cy));
    if (right <= left || bottom <= top)
        return;
    CDC memory;
    // The destination moves by as much as was clipped on the left and top. With a picture 8 wide,
    // x = 10, sx = -3 and cx = 20, left is 0 and right is 8, so 8 columns are painted from x = 13.
    if (memory.CreateCompatibleDC(dc, bitmap))
        dc->BitBlt(
            x + left - sx, y + top - sy, right - left, bottom - top, &memory, left, top, SRCCOPY);
}

// The two unnamed source offsets are ignored: the whole picture is stretched to cx by cy. DrawDib
// works from the block itself and not from the cached bitmap.
void CDibImage::DrawTransparent(CDC* dc, int x, int y, int, int, int cx, int cy, COLORREF key)
{
    const RECT destination { x, y, x + cx, y + cy };
    DrawDib(dc, m_hDib, &destination, TRUE, key);
}

CSize CDibImage::TileSize(double scale) const
{
    // Rounds up, so 5 pixels at scale 0.3 give 2. Results below 1 and those that are not finite
    // become 2, and large ones stop at a million. A side is thus at least 1, which DrawTiled needs
    // to advance.
    auto side = [scale](LONG n) {
        const double v = std::ceil(double(n) * scale);
        return v < 1.0 || !std::isfinite(v) ? 2 : int(std::min(v, 1.0e6));
    };
    return CSize(side(m_size.cx), side(m_size.cy));
}

int CDibImage::DrawTiled(CDC* dc, const RECT& area, double scale)
{
    if (!m_hDib || !dc)
        return 1;
    const CSize tile = TileSize(scale);
    // Tiling starts at the area's top left corner and the last tiles may reach past its right and
    // bottom edges: an area 100 wide with tiles of 30 gets them at 0, 30, 60 and 90, ending at
    // 120. Clipping is left to the caller's context.
    for (LONG y = area.top; y < area.bottom; y += tile.cy)
        for (LONG x = area.left; x < area.right; x += tile.cx)
            Draw(dc, RECT { x, y, x + tile.cx, y + tile.cy });
    return 1;
}

// ---- CDibSection ----

CDibSection::~CDibSection()
{
    Destroy();
}

// The reference context and the usage are ignored. Nothing is returned, so callers test IsValid
// afterwards.
void CDibSection::Create(int width, int height, WORD bitCount, CDC*, UINT)
{
    if (m_dc || m_bitmap || m_pBits)
        Reset();
    if (width <= 0 || height <= 0
        || (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32))
        return;
    // These are set before the pixels exist, so a failure below leaves a size with no section.
    // IsValid tells the two apart, GetSize does not.
    m_size = CSize(width, height);
    m_bitCount = bitCount;
    if (bitCount <= 8) {
        const std::size_t bytes = DibRowBytes(width, bitCount) * std::size_t(height);
        if (bytes > kGlobalMaxBytes)
            return;
        m_indexBits.assign(bytes, 0);
        // One entry for each possible index: 2, 16 or 256, all zero until SetColorTable fills
        // them.
        m_colors.assign(std::size_t(1) << bitCount, RGBQUAD {});
        // Points into the vector, so m_indexBits must not be resized while the section is in use.
        m_pBits = m_indexBits.data();
        return;
    }
    BITMAPINFO info {};
    info.bmiHeader.biWidth = width;
    // A positive height makes the rows bottom-up, the order GetBits promises.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biBitCount = bitCount;
    auto bitmap = std::make_unique<CBitmap>();
    void* bits = nullptr;
    if (!bitmap->CreateDIBSection(&info, &bits))
        return;
    // The context starts on the section's bitmap: no bitmap of its own is
    // made for it to give back.
    auto dc = std::make_unique<CDC>(bitmap.get());
    m_previous = nullptr;
    // Members are taken over only after both objects have been made; the bitmap owns the memory
    // that m_pBits points to.
    m_bitmap = std::move(bitmap);
    m_dc = std::move(dc);
    m_pBits = static_cast<BYTE*>(bits);
}

// The context goes before the bitmap it has selected. A section object that lives on needs Reset
// instead, which also clears m_pBits, the member IsValid tests.
void CDibSection::Destroy()
{
    if (m_dc && m_previous)
        m_dc->SelectObject(m_previous);
    m_previous = nullptr;
    m_dc.reset();
    m_bitmap.reset();
}

void CDibSection::Reset()
{
    Destroy();
    m_pBits = nullptr;
    m_indexBits.clear();
    m_colors.clear();
    m_size = CSize(0, 0);
    m_bitCount = 0;
}

std::size_t CDibSection::GetStride() const
{
    return m_pBits ? DibRowBytes(m_size.cx, m_bitCount) : 0;
}

// The limit only decides whether to split. If the section has more pixels than that, the band
// height comes from kPrintBandPixels and the width; otherwise the limit itself is returned, which
// is at least the height. A width above kPrintBandPixels would give 0 rows, so 2 keeps Draw's loop
// moving.
int CDibSection::BandRows(int bandLimit) const
{
    long rows = bandLimit;
    if (std::int64_t(m_size.cx) * m_size.cy > bandLimit && m_size.cx > 0)
        rows = kPrintBandPixels / m_size.cx;
    return rows == 0 ? 2 : int(rows);
}

std::vector<BYTE> CDibSection::ToPackedDib() const
{
    if (!m_pBits)
        return {};
    const std::size_t table = m_bitCount <= 8 ? m_colors.size() : 0;
    const std::size_t image = GetStride() * std::size_t(m_size.cy);
    // Header, colour table and pixels follow each other without gaps. A 4-bit section of 10 by 2
    // takes 40 + 4 * 16 + 2 * 8 = 120 bytes.
    std::vector<BYTE> out(40 + 4 * table + image);
    BITMAPINFOHEADER header;
    header.biWidth = m_size.cx;
    header.biHeight = m_size.cy;
    header.biBitCount = m_bitCount;
    header.biSizeImage = DWORD(image);
    header.biClrUsed = DWORD(table);
    std::memcpy(out.data(), &header, 40);
    if (table)
        std::memcpy(out.data() + 40, m_colors.data(), 4 * table);
    // Rows are copied in their stored bottom-up order, which the positive height in the header
    // describes.
    std::memcpy(out.data() + 40 + 4 * table, m_pBits, image);
    return out;
}

void CDibSection::Draw(CDC* dc, int x, int y, int bandLimit)
{
    if (!dc || !m_pBits)
        return;
    // Index sections have no context, so they take the packed path below even when no banding is
    // asked for.
    if (bandLimit <= 0 && m_dc) {
        dc->BitBlt(x, y, m_size.cx, m_size.cy, m_dc.get(), 0, 0, SRCCOPY);
        return;
    }
    const std::vector<BYTE> packed = ToPackedDib();
    HGLOBAL block = GlobalAlloc(GHND, packed.size());
    if (!block)
        return;
    std::memcpy(GlobalLock(block), packed.data(), packed.size());
    GlobalUnlock(block);
    const int band = bandLimit <= 0 ? int(m_size.cy) : BandRows(bandLimit);
    for (int top = 0; top < m_size.cy; top += band) {
        // The last band is cut to what is left: a height of 10 in bands of 4 gives 4, 4 and 2
        // rows.
        const int rows = std::min<int>(band, int(m_size.cy) - top);
        const RECT to { x, y + top, x + m_size.cx, y + top + rows };
        // Source rows count from the top of the picture, although the section stores its bottom
        // row first.
        const RECT from { 0, top, m_size.cx, top + rows };
        PaintDib(dc, &to, block, &from);
    }
    GlobalFree(block);
}

// Surplus colours are dropped, and entries past `count` keep their values. Before Create the table
// is empty, so nothing is stored.
void CDibSection::SetColorTable(const RGBQUAD* colors, int count)
{
    if (!colors || m_bitCount > 8)
        return;
    for (int i = 0; i < count && std::size_t(i) < m_colors.size(); ++i)
        m_colors[std::size_t(i)] = colors[i];
}

void CDibSection::SetPixelIndex(int x, int y, int value)
{
    if (!m_pBits || x < 0 || y < 0 || x >= m_size.cx || y >= m_size.cy)
        return;
    BYTE* row = m_pBits + GetStride() * std::size_t(y);
    switch (m_bitCount) {
    case 1: {
        // The leftmost pixel is the highest bit: x = 10 is in byte 1 under the mask 0x20.
        const BYTE bit = BYTE(0x80 >> (x % 8));
        row[x / 8] = value ? BYTE(row[x / 8] | bit) : BYTE(row[x / 8] & ~bit);
        break;
    }
    case 4:
        // An even x is the high half of its byte, an odd one the low half; the neighbour's half is
        // kept.
        if (x % 2 == 0)
            row[x / 2] = BYTE((row[x / 2] & 0x0F) | (value & 0x0F) << 4);
        else
            row[x / 2] = BYTE((row[x / 2] & 0xF0) | (value & 0x0F));
        break;
    case 8:
        row[x] = BYTE(value);
        break;
    }
}

int CDibSection::GetPixelIndex(int x, int y) const
{
    if (!m_pBits || x < 0 || y < 0 || x >= m_size.cx || y >= m_size.cy)
        return -1;
    const BYTE* row = m_pBits + GetStride() * std::size_t(y);
    switch (m_bitCount) {
    case 1:
        return row[x / 8] & (0x80 >> (x % 8));
    case 4:
        return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
    case 8:
        return row[x];
    }
    return -1;
}

// Sets each pixel to the mean of the square of side 2 * radius + 1 around it. Only the first byte
// of a pixel, its blue, is read, and the mean goes to all three channels, so the result is grey.
// The work grows with the square of the radius.
void CDibSection::Blur(int radius)
{
    if (!m_pBits || m_bitCount != 24 || radius < 0)
        return;
    const std::size_t stride = GetStride();
    // Means are taken from this copy, since pixels already blurred would otherwise feed into their
    // neighbours.
    const std::vector<BYTE> copy(m_pBits, m_pBits + stride * std::size_t(m_size.cy));
    const int n = 2 * radius + 1;
    const long area = long(n) * n;
    for (int i = 0; i < m_size.cy; ++i)
        for (int j = 0; j < m_size.cx; ++j) {
            long sum = 0;
            // Places outside the section count as white and the divisor stays the full square, so
            // edges fade towards white. In an all-black section with radius 1, a corner has 5
            // places outside and becomes 5 * 255 / 9 = 141.
            for (int r = i - radius; r <= i + radius; ++r)
                for (int c = j - radius; c <= j + radius; ++c)
                    sum += r < 0 || c < 0 || r >= m_size.cy || c >= m_size.cx
                        ? 255
                        : copy[std::size_t(r) * stride + std::size_t(c) * 3];
            const BYTE grey = BYTE(sum / area);
            BYTE* p = m_pBits + std::size_t(i) * stride + std::size_t(j) * 3;
            p[0] = p[1] = p[2] = grey;
        }
}

void CDibSection::ApplyColorFilter(int kind)
{
    if (!m_pBits || m_bitCount != 24 || (kind != 1 && kind != 2))
        return;
    const std::size_t stride = GetStride();
    for (int i = 0; i < m_size.cy; ++i) {
        // Each row starts from the stride, because padding may follow its last pixel.
        BYTE* p = m_pBits + std::size_t(i) * stride;
        for (int j = 0; j < m_size.cx; ++j, p += 3) {
            if (kind == 1) {
                p[0] = BYTE(255 - p[0]);
                p[1] = BYTE(255 - p[1]);
                p[2] = BYTE(255 - p[2]);
            } else {
                // Bytes are stored blue, green, red. The weights add up to 100, so the result
                // stays within a byte; pure red gives 255 * 30 / 100 = 76.
                const BYTE grey = BYTE((p[2] * 30 + p[1] * 59 + p[0] * 11) / 100);
                p[0] = p[1] = p[2] = grey;
            }
        }
    }
}
