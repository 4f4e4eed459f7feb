// Byte blocks kept in the profile as text: two capital letters a byte, 'A'
// plus the low four bits, then 'A' plus the high four bits.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <optional>
#include <vector>

CString EncodeProfileBytes(const std::vector<BYTE>& bytes);
// Nothing when the text is empty, of odd length or holds another letter.
std::optional<std::vector<BYTE>> DecodeProfileBytes(const CString& text);

BOOL WriteProfileBytes(const char* section, const char* key, const std::vector<BYTE>& bytes);
// Nothing when the key is missing or does not hold such a block.
std::optional<std::vector<BYTE>> ReadProfileBytes(const char* section, const char* key);

// Little-endian fields of a block.
inline void PutInt32(std::vector<BYTE>& out, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE((std::uint32_t(value) >> (8 * i)) & 0xFF));
}
inline void PutInt16(std::vector<BYTE>& out, std::uint16_t value)
{
    out.push_back(BYTE(value & 0xFF));
    out.push_back(BYTE(value >> 8));
}
inline std::int32_t GetInt32(const BYTE* at)
{
    return std::int32_t(std::uint32_t(at[0]) | (std::uint32_t(at[1]) << 8)
        | (std::uint32_t(at[2]) << 16) | (std::uint32_t(at[3]) << 24));
}
inline std::uint16_t GetInt16(const BYTE* at)
{
    return std::uint16_t(at[0] | (at[1] << 8));
}
