// Windows and enhanced metafile records: the headers and the walk over the
// records, every size checked against the bytes before a record is seen.
// The metafile player and the metafile import read their records through
// these.
#pragma once

#include "platform/types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace metafile {

// Little-endian fields of a record; the caller checks `Has` first.
class Bytes {
public:
    Bytes() = default;
    explicit Bytes(std::string_view bytes)
        : m_bytes(bytes)
    {
    }
    std::size_t size() const { return m_bytes.size(); }
    bool Has(std::size_t at, std::size_t count) const
    {
        return at <= m_bytes.size() && count <= m_bytes.size() - at;
    }
    BYTE U8(std::size_t at) const { return BYTE(m_bytes[at]); }
    WORD U16(std::size_t at) const { return WORD(U8(at) | U8(at + 1) << 8); }
    short S16(std::size_t at) const { return short(U16(at)); }
    DWORD U32(std::size_t at) const { return DWORD(U16(at)) | DWORD(U16(at + 2)) << 16; }
    std::int32_t S32(std::size_t at) const { return std::int32_t(U32(at)); }
    float F32(std::size_t at) const;
    std::string_view View() const { return m_bytes; }
    std::string_view Sub(std::size_t at, std::size_t count) const
    {
        return m_bytes.substr(at, count);
    }

private:
    std::string_view m_bytes;
};

inline constexpr std::size_t kWmfHeaderBytes = 18;
inline constexpr std::size_t kPlaceableBytes = 22;
inline constexpr DWORD kPlaceableKey = 0x9AC6CDD7;
inline constexpr WORD kWmfEof = 0x0000;

struct WmfHeader {
    std::size_t headerBytes = 0; // the header's own size
    std::size_t totalBytes = 0; // header and records, within the bytes
    WORD objects = 0; // the size of the object table
};
// The 18-byte header of a Windows metafile (no placeable header in front):
// false when the bytes are too few, or the sizes it gives do not hold its
// header or reach past the bytes. A size that counts a placeable header
// (some writers do) is taken as the bytes there are.
bool ReadWmfHeader(std::string_view metafile, WmfHeader* header);

enum class WalkResult {
    kDone, // the end record or the end of the records reached
    kStopped, // the visitor stopped the walk
    kBadRecord, // a record's size runs past the metafile or is too small
    kBadHeader, // no metafile header
};

// Each record of a Windows metafile up to its end record: its function and
// its parameters (the record less its 6-byte head), always inside the
// metafile. The visitor returns false to stop.
WalkResult WalkWmfRecords(
    std::string_view metafile, const std::function<bool(WORD, std::string_view)>& visit);

inline constexpr DWORD kEmfSignature = 0x464D4520; // " EMF"
inline constexpr std::size_t kEmfHeaderBytes = 88;
inline constexpr DWORD kEmfEof = 14;

struct EmfHeader {
    RECT bounds {}; // device units, inclusive
    RECT frame {}; // hundredths of a millimetre, inclusive
    std::size_t totalBytes = 0;
    DWORD records = 0;
    WORD handles = 0;
    SIZE device {}; // reference device in pixels
    SIZE millimetres {}; // and in millimetres
    SIZE micrometres {}; // and in micrometres, when the header has them (else 0)
};
// The first record of an enhanced metafile: type 1, its size at least 88
// bytes and within the file, the signature, and a total size within the
// bytes.
bool ReadEmfHeader(std::string_view bytes, EmfHeader* header);

// Each record of an enhanced metafile after its header up to the end
// record: its type and the whole record (type and size words included),
// always inside the metafile and a multiple of 4 bytes of at least 8.
WalkResult WalkEmfRecords(
    std::string_view bytes, const std::function<bool(DWORD, const Bytes&)>& visit);

// The fill pattern name of a metafile brush: a hatched brush's by its hatch
// style ("WIN_HORIZONTAL", "WIN_VERTICAL", "WIN_FWDIAGONAL", "WIN_BKDIAGONAL",
// "WIN_CROSS", "WIN_DIAGCROSS"), "WIN_SOLID" for any other.
const char* HatchName(UINT brushStyle, int hatch);

} // namespace metafile
