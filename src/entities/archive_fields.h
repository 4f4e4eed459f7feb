// Runs of fixed-size fields read from or written to an archive with one call
// to it: the bytes are the archive's own (each field little-endian, in its
// own size), so what is read or written is what going field by field gives.
#pragma once

#include "platform/archive.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace archive_fields {

template <class T>
concept Fixed = std::is_arithmetic_v<T> && !std::is_same_v<T,
                    bool> && (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);

template <std::size_t N> struct UnsignedOf;
template <> struct UnsignedOf<1> {
    using Type = std::uint8_t;
};
template <> struct UnsignedOf<2> {
    using Type = std::uint16_t;
};
template <> struct UnsignedOf<4> {
    using Type = std::uint32_t;
};
template <> struct UnsignedOf<8> {
    using Type = std::uint64_t;
};

template <Fixed T> T Decode(const BYTE* bytes)
{
    using U = typename UnsignedOf<sizeof(T)>::Type;
    U value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value = U(value | U(U(bytes[i]) << (8 * i)));
    if constexpr (std::is_floating_point_v<T>)
        return std::bit_cast<T>(value);
    else
        return static_cast<T>(value);
}

template <Fixed T> void Encode(BYTE* bytes, T field)
{
    using U = typename UnsignedOf<sizeof(T)>::Type;
    U value;
    if constexpr (std::is_floating_point_v<T>)
        value = std::bit_cast<U>(field);
    else
        value = static_cast<U>(field);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = BYTE(value >> (8 * i));
}

template <Fixed... T> void Write(CArchive& ar, const T&... fields)
{
    constexpr std::size_t kSize = (sizeof(T) + ...);
    BYTE bytes[kSize];
    std::size_t at = 0;
    ((Encode<T>(bytes + at, fields), at += sizeof(T)), ...);
    ar.Write(bytes, UINT(kSize));
}

// Reads the bytes of all the fields at once; a stream that ends first is
// refused as the field that found its end would be.
inline void ReadBytes(CArchive& ar, BYTE* bytes, std::size_t count)
{
    if (ar.Read(bytes, UINT(count)) != count)
        AfxThrowArchiveException(CArchiveException::endOfFile);
}

template <Fixed... T> void Read(CArchive& ar, T&... fields)
{
    constexpr std::size_t kSize = (sizeof(T) + ...);
    BYTE bytes[kSize];
    ReadBytes(ar, bytes, kSize);
    std::size_t at = 0;
    ((fields = Decode<T>(bytes + at), at += sizeof(T)), ...);
}

} // namespace archive_fields
