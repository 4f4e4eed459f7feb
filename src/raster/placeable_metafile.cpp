// Placeable metafile files: the key test, the reader and the mapping.
#include "raster/placeable_metafile.h"

#include "platform/dc.h"

#include <QFile>

#include <cstdint>

namespace {

// Built byte by byte, so the result depends neither on the machine's byte order nor on alignment:
// D7 CD gives 0xCDD7.
WORD U16(const BYTE* p)
{
    return WORD(p[0] | p[1] << 8);
}
// Each byte is widened before its shift; a byte of 0x80 or more moved up by 24 would overflow a
// signed int.
DWORD U32(const BYTE* p)
{
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

} // namespace

// Fields are read at fixed offsets because the struct in memory may have padding the file lacks.
// The caller must supply all 22 bytes.
PlaceableMetaHeader ParsePlaceableHeader(const BYTE* bytes)
{
    PlaceableMetaHeader h;
    h.key = U32(bytes);
    h.handle = U16(bytes + 4);
    // Box edges are signed: 0xFFFF is read as -1.
    h.left = short(U16(bytes + 6));
    h.top = short(U16(bytes + 8));
    h.right = short(U16(bytes + 10));
    h.bottom = short(U16(bytes + 12));
    h.inch = U16(bytes + 14);
    h.reserved = U32(bytes + 16);
    h.checksum = U16(bytes + 20);
    return h;
}

// Covers bytes 0 to 19. Comparing the result with the header's checksum field is up to the caller.
WORD PlaceableChecksum(const BYTE* bytes)
{
    WORD sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= U16(bytes + 2 * i);
    return sum;
}

BOOL IsPlaceableMetafileFile(const char* path)
{
    if (!path)
        return FALSE;
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return FALSE;
    // A short read, as from a tiny file, fails the size test below before the key is looked at.
    const QByteArray head = file.read(qint64(kPlaceableHeaderBytes));
    if (head.size() < qsizetype(kPlaceableHeaderBytes))
        return FALSE;
    return U32(reinterpret_cast<const BYTE*>(head.constData())) == kPlaceableKey;
}

// The output is emptied first and filled only after every check, so a failure leaves it empty. The
// data must therefore not point into the output's own bytes.
BOOL ReadPlaceableMetafileBytes(const BYTE* data, std::size_t size, PlaceableMetafile& out)
{
    out = PlaceableMetafile();
    // At least 22 + 18 = 40 bytes keep the header reads in range and the size subtraction below
    // from wrapping.
    if (!data || size < kPlaceableHeaderBytes + kMetafileHeaderBytes)
        return FALSE;
    const BYTE* metafile = data + kPlaceableHeaderBytes;
    const WORD type = U16(metafile);
    const WORD headerWords = U16(metafile + 2);
    // The size is given in 16-bit words. Doubling it in 64 bits keeps a huge count from wrapping
    // to a small one that would pass the test.
    const std::uint64_t bytes = std::uint64_t(U32(metafile + 6)) * 2;
    // The size the metafile gives must hold its header and lie within the file.
    if ((type != 1 && type != 2) || headerWords != kMetafileHeaderBytes / 2
        || bytes < kMetafileHeaderBytes || bytes > size - kPlaceableHeaderBytes)
        return FALSE;
    PlaceableMetafile read;
    read.header = ParsePlaceableHeader(data);
    // Bytes beyond the size the metafile gives are left out.
    read.bits.assign(metafile, metafile + bytes);
    // Widened to int first, as the difference of two shorts can reach 65535. It is negative when
    // the edges are swapped.
    read.width = int(read.header.right) - int(read.header.left);
    read.height = int(read.header.bottom) - int(read.header.top);
    read.inch = read.header.inch;
    out = std::move(read);
    return TRUE;
}

BOOL ReadPlaceableMetafile(const char* path, PlaceableMetafile& out)
{
    out = PlaceableMetafile();
    if (!path)
        return FALSE;
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return FALSE;
    // Metafiles give their size in 32 bits of words: at most 8 GiB, and the
    // file's own length bounds what is read.
    const qint64 length = file.size();
    // Checked before reading, because readAll brings the whole file into memory.
    if (length < qint64(kPlaceableHeaderBytes + kMetafileHeaderBytes) || length > (qint64(1) << 31))
        return FALSE;
    const QByteArray bytes = file.readAll();
    // readAll reports an error only through missing bytes.
    if (bytes.size() != length)
        return FALSE;
    return ReadPlaceableMetafileBytes(
        reinterpret_cast<const BYTE*>(bytes.constData()), std::size_t(bytes.size()), out);
}

// A box from 100 to 1100 drawn with cx 500 puts x = 600 at (600 - 100) * 500 / 1000 = 250.
void SetPlaceableMetafileMapping(CDC* dc, const PlaceableMetaHeader& header, int cx, int cy)
{
    if (!dc)
        return;
    // The mode comes first: GDI ignores extents set while a fixed-scale mode is on.
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowOrg(header.left, header.top);
    dc->SetWindowExt(int(header.right) - int(header.left), int(header.bottom) - int(header.top));
    dc->SetViewportOrg(0, 0);
    dc->SetViewportExt(cx, cy);
}
