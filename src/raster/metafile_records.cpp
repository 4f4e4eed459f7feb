// Metafile headers and record walks.
#include "raster/metafile_records.h"

#include <cstring>

namespace metafile {

// Going through U32 keeps the value little-endian whatever the machine, and copying the bits
// instead of casting a pointer avoids alignment and aliasing trouble: bytes 00 00 80 3F give
// 0x3F800000, which is 1.0f.
float Bytes::F32(std::size_t at) const
{
    const DWORD bits = U32(at);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool ReadWmfHeader(std::string_view metafile, WmfHeader* header)
{
    const Bytes b(metafile);
    if (!b.Has(0, kWmfHeaderBytes))
        return false;
    // Both sizes are stored in 16-bit words, so a header size of 9 means 18 bytes.
    const std::size_t headerBytes = std::size_t(b.U16(2)) * 2;
    std::size_t totalBytes = std::size_t(b.U32(6)) * 2;
    // With 1000 bytes at hand, a stated total of 1022 is read as 1000; any other total past the
    // end is refused below, while a smaller one leaves the trailing bytes out of the walk.
    if (totalBytes == metafile.size() + kPlaceableBytes)
        totalBytes = metafile.size();
    if (totalBytes > metafile.size() || headerBytes < kWmfHeaderBytes || headerBytes > totalBytes)
        return false;
    if (header) {
        header->headerBytes = headerBytes;
        header->totalBytes = totalBytes;
        header->objects = b.U16(10);
    }
    return true;
}

WalkResult WalkWmfRecords(
    std::string_view metafile, const std::function<bool(WORD, std::string_view)>& visit)
{
    WmfHeader header;
    if (!ReadWmfHeader(metafile, &header))
        return WalkResult::kBadHeader;
    const Bytes b(metafile);
    std::size_t at = header.headerBytes;
    while (at < header.totalBytes) {
        // The size word, the function and the parameters lie inside.
        if (header.totalBytes - at < 6)
            return WalkResult::kBadRecord;
        const std::size_t size = std::size_t(b.U32(at)) * 2;
        // Six bytes is the smallest record, three words. The lower bound also keeps the walk
        // moving, since a size of 0 would leave it on the same record for good.
        if (size < 6 || size > header.totalBytes - at)
            return WalkResult::kBadRecord;
        const WORD function = b.U16(at + 4);
        // The end record is not shown to the visitor. A metafile whose records run exactly to the
        // total without one also counts as done.
        if (function == kWmfEof)
            break;
        if (!visit(function, metafile.substr(at + 6, size - 6)))
            return WalkResult::kStopped;
        at += size;
    }
    return WalkResult::kDone;
}

bool ReadEmfHeader(std::string_view bytes, EmfHeader* header)
{
    const Bytes b(bytes);
    if (!b.Has(0, kEmfHeaderBytes) || b.U32(0) != 1)
        return false;
    const std::size_t size = b.U32(4);
    const std::size_t total = b.U32(48);
    if (size < kEmfHeaderBytes || size > bytes.size() || size % 4 != 0 || b.U32(40) != kEmfSignature
        || total < size || total > bytes.size())
        return false;
    if (header) {
        auto rect = [&](std::size_t at) {
            return RECT { b.S32(at), b.S32(at + 4), b.S32(at + 8), b.S32(at + 12) };
        };
        header->bounds = rect(8);
        header->frame = rect(24);
        header->totalBytes = total;
        header->records = b.U32(52);
        header->handles = b.U16(56);
        header->device = SIZE { b.S32(72), b.S32(76) };
        header->millimetres = SIZE { b.S32(80), b.S32(84) };
        header->micrometres = SIZE {};
        // Shorter headers end before these fields, and what lies there would be the next record,
        // so the size stays zero.
        if (size >= 108)
            header->micrometres = SIZE { b.S32(100), b.S32(104) };
    }
    return true;
}

WalkResult WalkEmfRecords(
    std::string_view bytes, const std::function<bool(DWORD, const Bytes&)>& visit)
{
    EmfHeader header;
    if (!ReadEmfHeader(bytes, &header))
        return WalkResult::kBadHeader;
    const Bytes b(bytes);
    // The first record's own size is used, not the 88-byte minimum, so longer headers are stepped
    // over whole.
    std::size_t at = b.U32(4);
    while (at < header.totalBytes) {
        if (header.totalBytes - at < 8)
            return WalkResult::kBadRecord;
        const DWORD type = b.U32(at);
        const std::size_t size = b.U32(at + 4);
        // The size is compared with the bytes that remain, so the substring handed to the visitor
        // is always the full record.
        if (size < 8 || size % 4 != 0 || size > header.totalBytes - at)
            return WalkResult::kBadRecord;
        if (type == kEmfEof)
            break;
        if (!visit(type, Bytes(bytes.substr(at, size))))
            return WalkResult::kStopped;
        at += size;
    }
    return WalkResult::kDone;
}

const char* HatchName(UINT brushStyle, int hatch)
{
    static constexpr const char* kHatches[] = { "WIN_HORIZONTAL", "WIN_VERTICAL", "WIN_FWDIAGONAL",
        "WIN_BKDIAGONAL", "WIN_CROSS", "WIN_DIAGCROSS" };
    // Style 2 is the hatched brush; the range check keeps the index inside the six names.
    if (brushStyle != 2 || hatch < 0 || hatch > 5)
        return "WIN_SOLID";
    return kHatches[hatch];
}

} // namespace metafile
