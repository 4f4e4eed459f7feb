// Byte blocks in the profile's text form.
#include "frame/customize/profile_bytes.h"

#include "platform/profile.h"

#include <cstring>
#include <string>

CString EncodeProfileBytes(const std::vector<BYTE>& bytes)
{
    std::string text;
    text.reserve(bytes.size() * 2);
    for (BYTE b : bytes) {
        text += char('A' + (b & 0x0F));
        text += char('A' + (b >> 4));
    }
    return CString(text.c_str());
}

std::optional<std::vector<BYTE>> DecodeProfileBytes(const CString& text)
{
    const char* s = text.GetString();
    const std::size_t length = std::strlen(s);
    if (length == 0 || length % 2 != 0)
        return std::nullopt;
    std::vector<BYTE> bytes(length / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int low = s[2 * i] - 'A';
        const int high = s[2 * i + 1] - 'A';
        if (low < 0 || low > 15 || high < 0 || high > 15)
            return std::nullopt;
        bytes[i] = BYTE(low | (high << 4));
    }
    return bytes;
}

BOOL WriteProfileBytes(const char* section, const char* key, const std::vector<BYTE>& bytes)
{
    return WriteProfileString(section, key, EncodeProfileBytes(bytes));
}

std::optional<std::vector<BYTE>> ReadProfileBytes(const char* section, const char* key)
{
    return DecodeProfileBytes(GetProfileString(section, key, ""));
}
