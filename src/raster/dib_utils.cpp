// Packed DIB routines: header queries, checks, painting and BMP files.
#include "raster/dib_utils.h"

#include "platform/archive.h"
#include "platform/dc.h"
#include "platform/file.h"
#include "platform/gdi_objects.h"

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Sides past this are refused: no picture the program makes or reads is
// larger, and the products of two sides stay far inside 64 bits.
constexpr std::int64_t kMaxSide = 1 << 16;
// Tighter than the side limit alone: 65536 by 4096 is just allowed, while two sides of 65536 are
// not.
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;

// Put together byte by byte, so the field needs no alignment and is read as little-endian on any
// machine. The caller must know that four bytes are there.
DWORD U32(const BYTE* p)
{
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}
WORD U16(const BYTE* p)
{
    return WORD(p[0] | p[1] << 8);
}
void Put32(BYTE* p, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = BYTE(v >> (8 * i));
}
void Put16(BYTE* p, WORD v)
{
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}

const BYTE* Bytes(const void* header)
{
    return static_cast<const BYTE*>(header);
}

// These three kinds keep the fields read here at the same offsets. The header queries treat any
// other size as a core header; only CheckPackedDib refuses unknown ones.
bool IsInfoKind(DWORD size)
{
    return size == kInfoHeaderBytes || size == kV4HeaderBytes || size == kV5HeaderBytes;
}

// 0 for depths above 8 bits, which need no colour table.
DWORD ColorsFor(WORD bitCount)
{
    switch (bitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    }
    return 0;
}

// Rounds a row up to whole 4-byte units: 10 pixels of 24 bits are 240 bits, and 271 / 32 * 4 gives
// 32 bytes. The 64-bit width keeps the product from overflowing.
std::int64_t Stride(std::int64_t width, WORD bitCount)
{
    return (std::int64_t(bitCount) * width + 31) / 32 * 4;
}

// A locked view of a block that unlocks itself.
class LockedDib {
public:
    // A null handle or a failed lock gives null data and size 0, so users test data() or usable()
    // first.
    explicit LockedDib(HGLOBAL dib)
        : m_dib(dib)
        , m_data(dib ? static_cast<const BYTE*>(GlobalLock(dib)) : nullptr)
        , m_size(m_data ? GlobalSize(dib) : 0)
    {
    }
    ~LockedDib()
    {
        if (m_data)
            GlobalUnlock(m_dib);
    }
    // A copy would unlock the same block a second time.
    LockedDib(const LockedDib&) = delete;
    LockedDib& operator=(const LockedDib&) = delete;
    const BYTE* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    // Runs the complete check at each call; nothing is remembered.
    bool usable() const { return m_data && CheckPackedDib(m_data, m_size) == DibProblem::kOk; }

private:
    HGLOBAL m_dib;
    // Must stay declared between m_dib and m_size: members are initialised in this order, and the
    // size is read only if the lock succeeded.
    const BYTE* m_data;
    std::size_t m_size;
};

// A null image stands for every failure, so callers need a single test.
QImage PictureOf(const LockedDib& dib)
{
    return dib.usable() ? PackedDibToImage(dib.data(), dib.size()) : QImage();
}

// Puts the part `from` of the picture into `to` (logical units of `dc`).
// A part reaching past the picture is clipped, and the destination with it
// at the same scale.
BOOL BlitPicture(CDC* dc, const QImage& picture, const RECT& to, const QRect& from, DWORD rop)
{
    // Only this part is copied into the bitmap, which is why both blits below read from 0, 0.
    const QRect inside = from & picture.rect();
    const int w = to.right - to.left;
    const int h = to.bottom - to.top;
    if (inside.isEmpty() || from.width() <= 0 || from.height() <= 0 || w == 0 || h == 0)
        return FALSE;
    // Maps a source offset to the destination. For a part 20 wide starting at -10 and a
    // destination 100 wide from 0, the picture's left edge has offset 10 and lands at 100 * 10 /
    // 20 = 50. The product is 64 bits wide.
    auto scaled = [](LONG start, int extent, int offset, int sourceExtent) {
        return LONG(start + std::int64_t(extent) * offset / sourceExtent);
    };
    // QRect's right and bottom name the last pixel inside, while a RECT ends one past it, hence
    // the + 1.
    const RECT target { scaled(to.left, w, inside.left() - from.left(), from.width()),
        scaled(to.top, h, inside.top() - from.top(), from.height()),
        scaled(to.left, w, inside.right() + 1 - from.left(), from.width()),
        scaled(to.top, h, inside.bottom() + 1 - from.top(), from.height()) };
    CBitmap bitmap;
    if (!bitmap.CreateFromImage(inside == picture.rect() ? picture : picture.copy(inside)))
        return FALSE;
    CDC memory;
    if (!memory.CreateCompatibleDC(dc, &bitmap))
        return FALSE;
    const int tw = target.right - target.left;
    const int th = target.bottom - target.top;
    // Equal sizes are copied pixel for pixel, without any stretching.
    if (tw == inside.width() && th == inside.height())
        return dc->BitBlt(target.left, target.top, tw, th, &memory, 0, 0, rop);
    return dc->StretchBlt(
        target.left, target.top, tw, th, &memory, 0, 0, inside.width(), inside.height(), rop);
}

} // namespace

// Needs a readable header of at least 12 bytes. Core headers hold unsigned 16-bit sides, the
// others signed 32-bit ones.
LONG GetDibWidth(const void* header)
{
    const BYTE* h = Bytes(header);
    return IsInfoKind(U32(h)) ? LONG(U32(h + 4)) : LONG(U16(h + 4));
}

// Negative for a top-down DIB with an info header; callers that need a row count must take the
// absolute value.
LONG GetDibHeight(const void* header)
{
    const BYTE* h = Bytes(header);
    return IsInfoKind(U32(h)) ? LONG(U32(h + 8)) : LONG(U16(h + 6));
}

// Narrowed to 16 bits; DibHeaderNumColors gives the full count.
WORD GetDibNumColors(const void* header)
{
    return WORD(DibHeaderNumColors(header));
}

WORD GetDibPaletteSize(const void* header)
{
    return WORD(DibHeaderPaletteSize(header));
}

const BYTE* GetDibBits(const void* header)
{
    return DibHeaderBits(header);
}

DWORD DibHeaderNumColors(const void* header)
{
    const BYTE* h = Bytes(header);
    // A count of 0 in the header means the full table for the depth: an 8-bit DIB has 256 colours
    // with 0 there and 20 with 20.
    if (IsInfoKind(U32(h)) && U32(h + 32) != 0)
        return U32(h + 32);
    return ColorsFor(DibHeaderBitCount(header));
}

WORD DibHeaderBitCount(const void* header)
{
    const BYTE* h = Bytes(header);
    return IsInfoKind(U32(h)) ? U16(h + 14) : U16(h + 10);
}

DWORD DibHeaderSize(const void* header)
{
    const DWORD size = U32(Bytes(header));
    return IsInfoKind(size) ? size : kCoreHeaderBytes;
}

// Entries take 4 bytes after an info header and 3 after a core header, so 256 colours take 1024 or
// 768 bytes.
DWORD DibHeaderPaletteSize(const void* header)
{
    return DibHeaderNumColors(header) * (IsInfoKind(U32(Bytes(header))) ? 4 : 3);
}

// The colour count is taken from the header without a bound, so the result is meaningful only for
// a DIB that CheckPackedDib has accepted.
const BYTE* DibHeaderBits(const void* header)
{
    return Bytes(header) + DibHeaderSize(header) + DibHeaderPaletteSize(header);
}

// Each test makes the next reads possible, so their order matters: first the header's size, then
// its fields, then the table and the pixels. ReadDibFile relies on an unknown header kind being
// reported before a short block.
DibProblem CheckPackedDib(const BYTE* data, std::size_t size)
{
    if (!data || size < 4)
        return DibProblem::kTooShort;
    const DWORD headerSize = U32(data);
    if (headerSize != kCoreHeaderBytes && !IsInfoKind(headerSize))
        return DibProblem::kHeaderKind;
    if (size < headerSize)
        return DibProblem::kTooShort;
    const bool core = headerSize == kCoreHeaderBytes;
    const std::int64_t width = core ? U16(data + 4) : std::int32_t(U32(data + 4));
    const std::int64_t height = core ? U16(data + 6) : std::int32_t(U32(data + 8));
    // Held in 64 bits, so even the most negative 32-bit height can be negated.
    const std::int64_t rows = height < 0 ? -height : height;
    if (width <= 0 || rows == 0 || width > kMaxSide || rows > kMaxSide || width * rows > kMaxPixels)
        return DibProblem::kSize;
    const WORD planes = U16(data + (core ? 8 : 12));
    const WORD bits = U16(data + (core ? 10 : 14));
    if (planes != 1
        || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return DibProblem::kBitCount;
    const DWORD compression = core ? BI_RGB : U32(data + 16);
    const bool rle = compression == BI_RLE8 || compression == BI_RLE4;
    // Each run-length coding fits one depth and only bottom-up rows, and bit fields need 16 or 32
    // bits. Values past BI_BITFIELDS, such as embedded JPEG or PNG data, are refused.
    if ((compression == BI_RLE8 && bits != 8) || (compression == BI_RLE4 && bits != 4)
        || (rle && height < 0) || (compression == BI_BITFIELDS && bits != 16 && bits != 32)
        || compression > BI_BITFIELDS)
        return DibProblem::kCompression;
    // The colour table, and the three channel masks that follow a 40-byte
    // header of a bit-field DIB.
    const DWORD used = core ? 0 : U32(data + 32);
    // Deeper pictures need no table but may carry one, here of up to 65536 entries.
    const std::uint64_t maxColors = bits <= 8 ? ColorsFor(bits) : 1u << 16;
    if (used > maxColors)
        return DibProblem::kPalette;
    const std::uint64_t colors = used ? used : ColorsFor(bits);
    // Where the pixels start: 12 + 256 * 3 = 780 for a full 8-bit table after a core header, 40 +
    // 256 * 4 = 1064 after a 40-byte one.
    std::uint64_t bitsOffset = headerSize + colors * (core ? 3 : 4);
    // The longer headers hold the masks within themselves, so nothing is added for them.
    if (compression == BI_BITFIELDS && headerSize == kInfoHeaderBytes)
        bitsOffset += 12;
    // Must come before the subtraction below, which is unsigned and would wrap to a huge
    // remainder.
    if (bitsOffset > size)
        return DibProblem::kPalette;
    const std::uint64_t remaining = size - bitsOffset;
    if (rle) {
        // The length of run-length data does not follow from the sides, so the header has to state
        // it.
        const DWORD coded = U32(data + 20);
        if (coded == 0 || coded > remaining)
            return DibProblem::kImageSize;
        return DibProblem::kOk;
    }
    // Extra bytes after the pixels are accepted; only too few are refused.
    if (std::uint64_t(Stride(width, bits)) * std::uint64_t(rows) > remaining)
        return DibProblem::kImageSize;
    return DibProblem::kOk;
}

DibProblem CheckDibBlock(HGLOBAL dib)
{
    LockedDib locked(dib);
    return locked.data() ? CheckPackedDib(locked.data(), locked.size()) : DibProblem::kTooShort;
}

// Returns the number of picture rows used after clipping, not the height painted on the device; 0
// means that nothing was painted. Source rows count from the picture's top.
int PaintDib(CDC* dc, const RECT* destination, HGLOBAL dib, const RECT* source)
{
    if (!dc || !destination || !source || !dib)
        return 0;
    LockedDib locked(dib);
    const QImage picture = PictureOf(locked);
    if (picture.isNull())
        return 0;
    const QRect from(int(source->left), int(source->top), int(source->right - source->left),
        int(source->bottom - source->top));
    if (!BlitPicture(dc, picture, *destination, from, SRCCOPY))
        return 0;
    return (from & picture.rect()).height();
}

// A picture within kPrintBandPixels goes in one band. Otherwise a band holds as many full rows as
// fit, and 2 when not even one does, so that DrawDib's loop advances.
int DibPrintBandRows(LONG width, LONG height)
{
    if (width <= 0 || height <= 0)
        return 2;
    if (std::int64_t(width) * height <= kPrintBandPixels)
        return int(height);
    const long rows = kPrintBandPixels / width;
    return rows == 0 ? 2 : int(rows);
}

BOOL DrawDib(CDC* dc, HGLOBAL dib, const RECT* destination, BOOL transparent, COLORREF key)
{
    if (!dc || !dib || !destination)
        return FALSE;
    LockedDib locked(dib);
    const QImage picture = PictureOf(locked);
    if (picture.isNull())
        return FALSE;
    const int w = picture.width();
    const int h = picture.height();
    if (transparent) {
        // The mask is white where the key colour is and black elsewhere:
        // ANDed in it keeps the destination under the key colour and clears
        // the rest, where the picture (its key pixels made black) is ORed in.
        QImage opaque = picture.convertToFormat(QImage::Format_RGB32);
        QImage mask(w, h, QImage::Format_RGB32);
        // The top byte is masked off here and in the comparison, because qRgb sets it and it is no
        // part of the colour.
        const QRgb keyRgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key)) & 0xFFFFFF;
        for (int y = 0; y < h; ++y) {
            auto* from = reinterpret_cast<QRgb*>(opaque.scanLine(y));
            auto* to = reinterpret_cast<QRgb*>(mask.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const bool clear = (from[x] & 0xFFFFFF) == keyRgb;
                to[x] = clear ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
                if (clear)
                    from[x] = qRgb(0, 0, 0);
            }
        }
        const COLORREF text = dc->SetTextColor(RGB(0, 0, 0));
        const COLORREF back = dc->SetBkColor(RGB(255, 255, 255));
        dc->SetBkMode(OPAQUE);
        // The AND has to come first. Under the key colour, white and then black leave the
        // destination as it was; elsewhere black clears it and the OR puts the picture there. If
        // the first step fails the second is skipped, but the text and background colours are
        // still put back.
        BOOL done = BlitPicture(dc, mask, *destination, mask.rect(), SRCAND)
            && BlitPicture(dc, opaque, *destination, opaque.rect(), SRCPAINT);
        dc->SetTextColor(text);
        dc->SetBkColor(back);
        return done;
    }
    // Only the destination's left and top count when printing: a picture pixel becomes one logical
    // unit, whatever size was asked for.
    if (dc->IsPrinting()) {
        // 1:1 bands from the top down; the last one stops at the DIB's last row.
        const int band = DibPrintBandRows(w, h);
        for (int top = 0; top < h; top += band) {
            const int rows = std::min(band, h - top);
            const RECT to { destination->left, destination->top + top, destination->left + w,
                destination->top + top + rows };
            if (!BlitPicture(dc, picture, to, QRect(0, top, w, rows), SRCCOPY))
                return FALSE;
        }
        return TRUE;
    }
    return BlitPicture(dc, picture, *destination, picture.rect(), SRCCOPY);
}

// The caller owns the returned block. Null stands for every failure, including a bitmap without a
// handle.
HGLOBAL BitmapToDib(const CBitmap* bitmap)
{
    if (!bitmap || !bitmap->GetSafeHandle())
        return nullptr;
    BITMAP info {};
    if (!bitmap->GetBitmap(&info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return nullptr;
    // The pixels as the screen shows them, top row first.
    const CSize size = bitmap->GetSize();
    QImage pixels(size.cx, size.cy, QImage::Format_RGB32);
    pixels.fill(Qt::black);
    {
        CBitmap target;
        if (!target.CreateFromImage(pixels))
            return nullptr;
        CDC from;
        CDC to;
        if (!from.CreateCompatibleDC(nullptr, const_cast<CBitmap*>(bitmap))
            || !to.CreateCompatibleDC(nullptr, &target))
            return nullptr;
        to.BitBlt(0, 0, size.cx, size.cy, &from, 0, 0, SRCCOPY);
        // The target is released from its context before its image is read.
        to.DeleteDC();
        // A deep copy, because `target` is destroyed at the end of this scope.
        pixels = target.GetImage() ? target.GetImage()->copy() : QImage();
    }
    const int depth = info.bmPlanes * info.bmBitsPixel;
    // Rounds up to a depth the DIB is made in: 2 bits become 4, while 16 and 32 become 24.
    const int bitCount = depth <= 1 ? 1 : depth <= 4 ? 4 : depth <= 8 ? 8 : 24;
    std::vector<BYTE> packed = PackedDibFromImage(pixels, bitCount);
    // When the low depth yields nothing, 24 bits are tried, which need no colour table.
    if (packed.empty() && bitCount < 24)
        packed = PackedDibFromImage(pixels, 24);
    if (packed.empty())
        return nullptr;
    HGLOBAL block = GlobalAlloc(GHND, packed.size());
    if (!block)
        return nullptr;
    std::memcpy(GlobalLock(block), packed.data(), packed.size());
    GlobalUnlock(block);
    return block;
}

// Copies the block's bytes without looking at them, so any movable block will do. The caller owns
// the copy; an empty or null block gives null.
HGLOBAL CopyDibHandle(HGLOBAL block)
{
    const std::size_t size = block ? GlobalSize(block) : 0;
    if (size == 0)
        return nullptr;
    HGLOBAL copy = GlobalAlloc(GHND, size);
    if (!copy)
        return nullptr;
    const void* from = GlobalLock(block);
    std::memcpy(GlobalLock(copy), from, size);
    GlobalUnlock(copy);
    GlobalUnlock(block);
    return copy;
}

HGLOBAL ReadDibFile(CFile& file)
{
    const ULONGLONG length = file.GetLength();
    const ULONGLONG start = file.GetPosition();
    if (length < start + kBmpFileHeaderBytes)
        return nullptr;
    BYTE header[kBmpFileHeaderBytes];
    if (file.Read(header, UINT(kBmpFileHeaderBytes)) < kBmpFileHeaderBytes
        || U16(header) != kBmpFileType)
        return nullptr;
    // Everything up to the file's end counts as the DIB. Of the file header only the type is
    // looked at, not its size or offset fields.
    const ULONGLONG dibBytes = length - start - kBmpFileHeaderBytes;
    if (dibBytes == 0 || dibBytes > kGlobalMaxBytes)
        return nullptr;
    // The header is checked before any block of the file's size is made.
    BYTE first[kV5HeaderBytes] = {};
    const UINT peek = UINT(std::min<ULONGLONG>(dibBytes, sizeof first));
    // The peek holds little more than a header, so a report of missing pixels is expected here and
    // ignored. Only an unknown header kind or a header longer than the data ends the read.
    if (file.Read(first, peek) < peek || CheckPackedDib(first, peek) == DibProblem::kHeaderKind
        || (peek >= 4 && U32(first) > peek))
        return nullptr;
    HGLOBAL block = GlobalAlloc(GHND, std::size_t(dibBytes));
    if (!block)
        return nullptr;
    BYTE* data = static_cast<BYTE*>(GlobalLock(block));
    // The bytes already read are placed first, and reading goes on after them without a seek.
    std::memcpy(data, first, peek);
    const UINT rest = UINT(dibBytes - peek);
    const bool complete = rest == 0 || file.Read(data + peek, rest) == rest;
    // The complete check, now that the pixels are there; a read that came up short fails before
    // it.
    const bool usable = complete && CheckPackedDib(data, std::size_t(dibBytes)) == DibProblem::kOk;
    GlobalUnlock(block);
    if (!usable) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

// Accepts only DIBs with a 40-byte header. The file is put together in memory, so the block is
// unlocked before anything is written.
BOOL WriteDibFile(HGLOBAL dib, CFile& file)
{
    if (!dib)
        return FALSE;
    std::vector<BYTE> bytes;
    {
        LockedDib locked(dib);
        if (!locked.data() || locked.size() < kInfoHeaderBytes
            || U32(locked.data()) != kInfoHeaderBytes || !locked.usable())
            return FALSE;
        const BYTE* h = locked.data();
        const DWORD compression = U32(h + 16);
        // DibHeaderPaletteSize leaves out the three channel masks, so their 12 bytes are added
        // here.
        const DWORD palette = DibHeaderPaletteSize(h) + (compression == BI_BITFIELDS ? 12 : 0);
        std::uint64_t image = U32(h + 20);
        if (compression != BI_RLE8 && compression != BI_RLE4) {
            const std::int64_t height = std::int32_t(U32(h + 8));
            // Uncoded images get their size from the sides, since the header's own field may be 0;
            // run-length ones keep the stated size.
            image = std::uint64_t(Stride(std::int32_t(U32(h + 4)), U16(h + 14)))
                * std::uint64_t(height < 0 ? -height : height);
        }
        const std::uint64_t dibSize = kInfoHeaderBytes + palette + image;
        // A 24-bit picture of 10 by 2 makes 14 + 40 + 2 * 32 = 118 bytes. The new bytes are zero,
        // which leaves the reserved fields of the file header at 0.
        bytes.resize(kBmpFileHeaderBytes + dibSize);
        Put16(bytes.data(), kBmpFileType);
        Put32(bytes.data() + 2, DWORD(bytes.size()));
        // The offset of the pixels from the file's start, 14 + 40 + 1024 = 1078 for a full 8-bit
        // table.
        Put32(bytes.data() + 10, DWORD(kBmpFileHeaderBytes + kInfoHeaderBytes + palette));
        // The check in usable() covered the same header, table and pixels, so this stays within
        // the block. Bytes after the pixels are left out.
        std::memcpy(bytes.data() + kBmpFileHeaderBytes, h, std::size_t(dibSize));
        // Stores the computed size in the copy's header; the caller's block stays unchanged.
        Put32(bytes.data() + kBmpFileHeaderBytes + 20, DWORD(image));
    }
    file.Write(bytes.data(), UINT(bytes.size()));
    return TRUE;
}

BOOL CopyDcAreaToArchive(const CBitmap* bitmap, CArchive& ar)
{
    HGLOBAL dib = BitmapToDib(bitmap);
    if (!dib)
        return FALSE;
    // The picture is written to memory first, so the archive receives nothing when the DIB cannot
    // be made or written.
    CMemFile memory;
    const BOOL written = WriteDibFile(dib, memory);
    GlobalFree(dib);
    if (!written)
        return FALSE;
    const std::size_t size = std::size_t(memory.GetLength());
    std::vector<BYTE> bytes(size);
    // Writing left the position at the end, and reading has to start from the first byte.
    memory.SeekToBegin();
    memory.Read(bytes.data(), UINT(size));
    // No length goes in front of the bytes, so a reader must find the end of the picture by other
    // means.
    ar.Write(bytes.data(), UINT(size));
    return TRUE;
}
