// Packed DIBs to and from QImage, and DIB sections: bitmaps whose pixels
// live in a buffer laid out as a DIB.
#include "platform/dib.h"

#include "platform/gdi_data.h"
#include "platform/gdi_objects.h"

#include <QImage>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

namespace {

// Converts between QImage and packed DIBs, which hold a header, optional masks, a colour table and
// pixel rows in one block, and creates bitmaps whose QImage lies directly over a DIB buffer.
// Reading starts with ReadHeader, which fills a Header and checks it against the block;
// ColorTable, DecodeRows and DecodeRle rely on those checks. Writing picks a pixel format, then
// emits the header, the colours and the rows through PutRow. ValidSize and DibRowBytes serve all
// three paths, so they agree on limits and row padding.
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;
constexpr LONG kMaxSide = 1 << 16;

DWORD U32(const BYTE* p)
{
    // Reading single bytes makes the alignment of p and the machine's byte order irrelevant. The
    // casts come before the shifts because p[3] << 24 could overflow a signed int.
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}
WORD U16(const BYTE* p)
{
    return WORD(p[0] | p[1] << 8);
}
LONG I32(const BYTE* p)
{
    return LONG(U32(p));
}

void Put32(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE(v >> (8 * i)));
}
void Put16(std::vector<BYTE>& out, WORD v)
{
    out.push_back(BYTE(v));
    out.push_back(BYTE(v >> 8));
}

// The defaults matter for the 12-byte header, which has no fields for compression, image size or
// resolution.
struct Header {
    LONG width = 0;
    LONG height = 0; // as stored: positive is bottom-up
    WORD bitCount = 0;
    DWORD compression = BI_RGB;
    DWORD sizeImage = 0;
    LONG xPelsPerMeter = 0;
    LONG yPelsPerMeter = 0;
    std::size_t colors = 0;
    std::size_t colorEntry = 4; // bytes per colour table entry
    DWORD masks[3] = { 0, 0, 0 };
    std::size_t tableOffset = 0; // where the colour table starts
};

bool ValidSize(LONG width, LONG height)
{
    // The smallest LONG is refused because negating it overflows, and later code negates heights
    // without a check of its own.
    if (width <= 0 || height == 0 || height == std::numeric_limits<LONG>::min())
        return false;
    LONG rows = height < 0 ? -height : height;
    return width <= kMaxSide && rows <= kMaxSide && std::int64_t(width) * rows <= kMaxPixels;
}

bool ValidCompression(const Header& h)
{
    switch (h.compression) {
    case BI_RGB:
        return true;
    case BI_RLE8:
        // DecodeRle uses the height directly as its row count, so it has to be positive.
        return h.bitCount == 8 && h.height > 0;
    case BI_RLE4:
        return h.bitCount == 4 && h.height > 0;
    case BI_BITFIELDS:
        return h.bitCount == 16 || h.bitCount == 32;
    }
    return false;
}

// The fields of a core (12-byte) or info (40 bytes or more) header.
bool ReadFields(const BYTE* data, std::size_t size, Header& h, DWORD& clrUsed)
{
    if (size < 4)
        return false;
    DWORD headerSize = U32(data);
    h.tableOffset = headerSize;
    if (headerSize == 12 && size >= 12) {
        h.width = U16(data + 4);
        h.height = U16(data + 6);
        h.bitCount = U16(data + 10);
        // This short header has no colour count either; clrUsed stays 0, which ReadHeader takes as
        // a full table.
        h.colorEntry = 3;
        return U16(data + 8) == 1;
    }
    // A 12-byte header that is cut short also ends here. After this check the fields read below
    // lie inside the block.
    if (headerSize < 40 || headerSize > 4096 || headerSize > size)
        return false;
    h.width = I32(data + 4);
    h.height = I32(data + 8);
    h.bitCount = U16(data + 14);
    h.compression = U32(data + 16);
    h.sizeImage = U32(data + 20);
    h.xPelsPerMeter = I32(data + 24);
    h.yPelsPerMeter = I32(data + 28);
    clrUsed = U32(data + 32);
    return U16(data + 12) == 1;
}

// Channel masks: after a 40-byte header, inside a longer one, or implied.
bool ReadMasks(const BYTE* data, std::size_t size, Header& h)
{
    if (h.compression == BI_BITFIELDS) {
        if (size < 52)
            return false;
        // After a 40-byte header the masks stand before the colour table, which then starts at 52.
        // A longer header has them inside, at the same offset 40, so its table does not move.
        if (h.tableOffset == 40)
            h.tableOffset += 12;
        for (int i = 0; i < 3; ++i)
            h.masks[i] = U32(data + 40 + 4 * i);
    } else if (h.bitCount == 16) {
        h.masks[0] = 0x7C00;
        h.masks[1] = 0x03E0;
        h.masks[2] = 0x001F;
    }
    return true;
}

// Reads and checks the header, bit masks and colour table size.
bool ReadHeader(const BYTE* data, std::size_t size, Header& h)
{
    DWORD clrUsed = 0;
    if (!ReadFields(data, size, h, clrUsed))
        return false;
    WORD bpp = h.bitCount;
    // The order counts: ReadMasks may move tableOffset, and the last check below needs its final
    // value.
    if (!ValidSize(h.width, h.height)
        || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        || !ValidCompression(h) || !ReadMasks(data, size, h))
        return false;
    std::size_t maxColors = bpp <= 8 ? std::size_t(1) << bpp : 1 << 16;
    // A count of 0 means a full table up to 8 bits a pixel (16 entries at 4 bits) and no table
    // above that.
    h.colors = bpp <= 8 && clrUsed == 0 ? maxColors : clrUsed;
    if (h.colors > maxColors)
        return false;
    // Keeps the pixel offset within the block, so that size - offset in PackedDibToImage cannot
    // wrap around.
    return h.tableOffset + h.colors * h.colorEntry <= size;
}

QList<QRgb> ColorTable(const BYTE* data, const Header& h)
{
    QList<QRgb> table;
    const BYTE* p = data + h.tableOffset;
    for (std::size_t i = 0; i < h.colors && h.bitCount <= 8; ++i, p += h.colorEntry)
        table << qRgb(p[2], p[1], p[0]);
    return table;
}

// A channel of a 16- or 32-bit pixel, widened to 8 bits.
struct Channel {
    DWORD mask = 0;
    int shift = 0;
    std::uint64_t max = 0;

    explicit Channel(DWORD m)
        : mask(m)
    {
        // A mask of 0x7C00 gives shift 10 and max 31. An empty mask leaves max at 0, which Get()
        // tests before dividing.
        if (mask) {
            shift = std::countr_zero(mask);
            max = mask >> shift;
        }
    }
    // Scales so that a full channel stays full: with max 31, a value of 31 becomes 255 and 16
    // becomes 16 * 255 / 31 = 131.
    int Get(DWORD v) const { return max ? int(((v & mask) >> shift) * 255 / max) : 0; }
};

// Indices of a row of 1, 4 or 8 bits a pixel.
int IndexAt(const BYTE* row, int x, WORD bpp)
{
    // The leftmost pixel has the highest bits: at 4 bits, x = 3 is the low half of byte 1; at 1
    // bit, x = 10 is bit 5 of byte 1.
    switch (bpp) {
    case 1:
        return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:
        return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
    }
    return row[x];
}

QRgb ColorAt(const BYTE* row, int x, const Header& h, const Channel* channels)
{
    switch (h.bitCount) {
    case 16: {
        DWORD v = U16(row + 2 * x);
        return qRgb(channels[0].Get(v), channels[1].Get(v), channels[2].Get(v));
    }
    case 24:
        return qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    }
    // What remains here is 32 bits a pixel. Without masks the bytes are blue, green, red and one
    // that is ignored.
    if (h.compression == BI_BITFIELDS) {
        DWORD v = U32(row + 4 * x);
        return qRgb(channels[0].Get(v), channels[1].Get(v), channels[2].Get(v));
    }
    return qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
}

// Indices beyond the table draw black, as they would on a palette device.
void CoverIndices(QImage& image, int highest)
{
    QList<QRgb> table = image.colorTable();
    while (table.size() <= highest)
        table << qRgb(0, 0, 0);
    image.setColorTable(table);
}

QImage DecodeRows(const BYTE* pixels, const Header& h, QList<QRgb> table)
{
    // The caller must have checked that all rows fit in the block; the loops below read without
    // knowing its size.
    int width = h.width, rows = h.height < 0 ? -h.height : h.height;
    std::size_t rowBytes = DibRowBytes(h.width, h.bitCount);
    bool indexed = h.bitCount <= 8;
    QImage image(width, rows, indexed ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (image.isNull())
        return image;
    Channel channels[3] = { Channel(h.masks[0]), Channel(h.masks[1]), Channel(h.masks[2]) };
    int highest = -1;
    for (int y = 0; y < rows; ++y) {
        // QImage counts rows from the top, so with a stored height of 3, row 0 comes from stored
        // row 2.
        const BYTE* row = pixels + rowBytes * std::size_t(h.height > 0 ? rows - 1 - y : y);
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            if (indexed) {
                line[x] = uchar(IndexAt(row, x, h.bitCount));
                highest = std::max<int>(highest, line[x]);
            } else {
                reinterpret_cast<QRgb*>(line)[x] = ColorAt(row, x, h, channels);
            }
        }
    }
    if (indexed) {
        image.setColorTable(table);
        if (highest >= table.size())
            CoverIndices(image, highest);
    }
    return image;
}

// Run-length encoded rows (bottom-up); runs past the picture are cut off.
QImage DecodeRle(const BYTE* data, std::size_t size, const Header& h, QList<QRgb> table)
{
    QImage image(h.width, h.height, QImage::Format_Indexed8);
    if (image.isNull())
        return image;
    // Line ends, jumps and an early end can leave pixels unwritten, and a new QImage is not
    // cleared.
    image.fill(0);
    // The highest index starts at 0 because the fill already uses index 0, so the table must cover
    // it.
    int x = 0, y = 0, highest = 0; // y counts rows from the bottom
    auto put = [&](int index) {
        if (x < h.width && y < h.height) {
            image.scanLine(h.height - 1 - y)[x] = uchar(index);
            highest = std::max(highest, index);
        }
        ++x;
    };
    bool four = h.compression == BI_RLE4;
    std::size_t i = 0;
    while (i + 1 < size && y < h.height) {
        int count = data[i], value = data[i + 1];
        i += 2;
        if (count > 0) {
            // In RLE4 a run alternates the two halves of the value: count 5 with 0x12 draws 1 2 1
            // 2 1.
            for (int k = 0; k < count; ++k)
                put(four ? (k % 2 ? value & 0x0F : value >> 4) : value);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            // A jump: the next two bytes move the position right and up, and the pixels passed
            // over keep index 0.
            if (i + 1 >= size)
                break;
            x += data[i];
            y += data[i + 1];
            i += 2;
        } else {
            // An absolute run of `value` pixels, padded to a 16-bit boundary.
            std::size_t bytes = four ? std::size_t(value + 1) / 2 : std::size_t(value);
            // A run that the data cuts short is not drawn at all; what was decoded before it is
            // kept.
            if (i + bytes > size)
                break;
            for (int k = 0; k < value; ++k)
                put(four ? (k % 2 ? data[i + k / 2] & 0x0F : data[i + k / 2] >> 4) : data[i + k]);
            // Five RLE4 pixels take 3 bytes, so i moves on by 4.
            i += (bytes + 1) & ~std::size_t(1);
        }
    }
    image.setColorTable(table);
    if (highest >= table.size())
        CoverIndices(image, highest);
    return image;
}

} // namespace

std::size_t DibRowBytes(LONG width, WORD bitCount)
{
    if (width <= 0)
        return 0;
    // Rounds up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 units
    // or 16 bytes.
    return (std::size_t(width) * bitCount + 31) / 32 * 4;
}

QImage PackedDibToImage(const BYTE* data, std::size_t size)
{
    Header h;
    if (!data || !ReadHeader(data, size, h))
        return QImage();
    std::size_t offset = h.tableOffset + h.colors * h.colorEntry;
    std::size_t available = size - offset;
    if (h.sizeImage > available)
        return QImage();
    QList<QRgb> table = ColorTable(data, h);
    QImage image;
    if (h.compression == BI_RLE8 || h.compression == BI_RLE4) {
        // A stated size of 0 lets the decoder read up to the end of the block.
        image = DecodeRle(data + offset, h.sizeImage ? h.sizeImage : available, h, table);
    } else {
        std::size_t rows = std::size_t(h.height < 0 ? -std::int64_t(h.height) : h.height);
        // Computed from the rows because sizeImage may be 0; DecodeRows depends on this check.
        if (DibRowBytes(h.width, h.bitCount) * rows > available)
            return QImage();
        image = DecodeRows(data + offset, h, table);
    }
    if (!image.isNull() && h.xPelsPerMeter > 0 && h.yPelsPerMeter > 0) {
        image.setDotsPerMeterX(h.xPelsPerMeter);
        image.setDotsPerMeterY(h.yPelsPerMeter);
    }
    return image;
}

QImage PackedDibToImage(const std::vector<BYTE>& dib)
{
    return PackedDibToImage(dib.data(), dib.size());
}

namespace {

// The image as indexed pixels for a bit count of 8 or less; null when its
// colours do not fit.
QImage Indexed(const QImage& image, int bitCount)
{
    // One bit goes through Mono to get down to two colours, then back to Indexed8 because PutRow
    // expects one byte a pixel.
    QImage indexed = bitCount == 1 ? image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                                         .convertToFormat(QImage::Format_Indexed8)
                                   : image.convertToFormat(QImage::Format_Indexed8);
    // At 4 bits, an image that needs more than 16 colours is refused, not reduced.
    if (indexed.colorCount() > (1 << bitCount))
        return QImage();
    return indexed;
}

void PutRow(std::vector<BYTE>& out, const QImage& image, int y, int bitCount)
{
    std::size_t start = out.size();
    const uchar* line = image.constScanLine(y);
    for (int x = 0; x < image.width(); ++x) {
        if (bitCount == 24 || bitCount == 32) {
            QRgb v = reinterpret_cast<const QRgb*>(line)[x];
            out.insert(out.end(), { BYTE(qBlue(v)), BYTE(qGreen(v)), BYTE(qRed(v)) });
            if (bitCount == 32)
                out.push_back(0);
        } else if (x % (8 / bitCount) == 0) {
            out.push_back(0);
        }
        if (bitCount <= 8) {
            // The leftmost pixel goes highest: at 4 bits, x = 0 shifts by 4 and x = 1 by 0.
            int shift = 8 - bitCount - (x % (8 / bitCount)) * bitCount;
            out.back() |= BYTE(line[x] << shift);
        }
    }
    // Pads the row with zeros: 5 pixels of 24 bits fill 15 bytes and get one more.
    out.resize(start + DibRowBytes(image.width(), WORD(bitCount)), 0);
}

} // namespace

std::vector<BYTE> PackedDibFromImage(const QImage& image, int bitCount)
{
    if (image.isNull()
        || (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        || !ValidSize(image.width(), image.height()))
        return {};
    QImage source
        = bitCount <= 8 ? Indexed(image, bitCount) : image.convertToFormat(QImage::Format_RGB32);
    if (source.isNull())
        return {};
    std::size_t imageBytes = DibRowBytes(source.width(), WORD(bitCount)) * source.height();
    std::vector<BYTE> out;
    out.reserve(40 + 4 * std::size_t(source.colorCount()) + imageBytes);
    Put32(out, 40);
    Put32(out, DWORD(source.width()));
    // A positive height declares the rows bottom-up, which is why the last loop runs from the
    // bottom row.
    Put32(out, DWORD(source.height()));
    Put16(out, 1);
    Put16(out, WORD(bitCount));
    Put32(out, BI_RGB);
    Put32(out, DWORD(imageBytes));
    Put32(out, DWORD(image.dotsPerMeterX()));
    Put32(out, DWORD(image.dotsPerMeterY()));
    // An RGB32 image has no colour table, so this is 0 and the colour loop adds nothing.
    Put32(out, DWORD(source.colorCount()));
    Put32(out, 0);
    for (QRgb c : source.colorTable())
        out.insert(out.end(), { BYTE(qBlue(c)), BYTE(qGreen(c)), BYTE(qRed(c)), 0 });
    for (int y = source.height() - 1; y >= 0; --y)
        PutRow(out, source, y, bitCount);
    return out;
}

// ---- DIB sections ----

BOOL CBitmap::CreateDIBSection(const BITMAPINFO* info, void** bits)
{
    if (!info)
        return FALSE;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < 40 || h.biPlanes != 1 || (h.biBitCount != 24 && h.biBitCount != 32)
        || h.biCompression != BI_RGB || !ValidSize(h.biWidth, h.biHeight))
        return FALSE;
    int rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    std::size_t rowBytes = DibRowBytes(h.biWidth, h.biBitCount);
    auto data = std::make_shared<gdi::BitmapData>();
    data->dib.assign(rowBytes * std::size_t(rows), 0);
    // The QImage uses the vector's memory without a copy, so dib must not be resized while the
    // image is in use. Rows keep their stored order: with a positive height, image row 0 is the
    // bottom of the picture, which bottomUp records.
    data->image = QImage(data->dib.data(), h.biWidth, rows, qsizetype(rowBytes),
        h.biBitCount == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32);
    if (data->image.isNull())
        return FALSE;
    data->bitsPixel = h.biBitCount;
    data->bottomUp = h.biHeight > 0;
    // Comes after the last failure exit, so a failed call leaves the bitmap as it was.
    m_data = std::move(data);
    // The caller gets a pointer into the bitmap's own buffer, not memory to free; it is good for
    // as long as that buffer exists.
    if (bits)
        *bits = m_data->dib.data();
    return TRUE;
}
