// The font suffix of entity texts: written after the byte 0x14 as weight,
// italic, character set and pitch digits and the face name.
#include "entities/text_entity.h"

#include "context/app_context.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Digits of the suffix before the face name.
constexpr std::size_t kFontDigits = 10;
// What a stored text keeps: 260 bytes with the terminator.
constexpr std::size_t kTextBuffer = 259;
constexpr BYTE kOutputPrecision = 7;
constexpr BYTE kClipPrecision = 0x30;
constexpr BYTE kPitchAndFamily = 4;

// The length of the first `bytes` of the text that ends on a character
// boundary.
std::size_t Utf8Prefix(const std::string& text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return text.size();
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

// A field of digits; what is not a digit counts as 0.
int Digits(const std::string& suffix, std::size_t from, std::size_t width)
{
    int value = 0;
    for (std::size_t i = from; i < from + width && i < suffix.size(); ++i) {
        const char c = suffix[i];
        value = value * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
    }
    return value;
}

} // namespace

void EncodeTextFont(std::string& text, const LOGFONT& font)
{
    if (text.find(kTextFontMark) != std::string::npos)
        return;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%03d%d%03d%03d", std::clamp(int(font.lfWeight), 0, 999),
        font.lfItalic ? 1 : 0, int(font.lfCharSet), int(font.lfPitchAndFamily));
    std::string suffix(1, kTextFontMark);
    suffix += digits;
    suffix.append(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName));
    const std::size_t room
        = suffix.size() < std::size_t(kMaxFontText) ? kMaxFontText - suffix.size() : 0;
    text.resize(Utf8Prefix(text, room));
    text += suffix;
}

void DecodeTextFont(LOGFONT* font, std::string& text, int height)
{
    if (text.find(kTextFontMark) == std::string::npos) {
        LOGFONT current {};
        GetAppContext().GetCurrentFont(current);
        EncodeTextFont(text, current);
    }
    const std::size_t mark = text.find(kTextFontMark);
    std::string suffix = mark == std::string::npos ? std::string() : text.substr(mark + 1);
    if (mark != std::string::npos)
        text.resize(mark);
    while (!suffix.empty() && (suffix.back() == '\r' || suffix.back() == '\n'))
        suffix.pop_back();
    *font = LOGFONT {};
    font->lfHeight = height;
    font->lfWidth = 0;
    font->lfWeight = Digits(suffix, 0, 3);
    font->lfItalic = BYTE(Digits(suffix, 3, 1));
    font->lfCharSet = BYTE(Digits(suffix, 4, 3));
    font->lfOutPrecision = kOutputPrecision;
    font->lfClipPrecision = kClipPrecision;
    font->lfQuality = 0;
    // The stored pitch and family are not used.
    font->lfPitchAndFamily = kPitchAndFamily;
    const std::string face = suffix.size() > kFontDigits ? suffix.substr(kFontDigits) : "";
    // The name field holds 31 bytes and its terminator; a name cut inside a
    // character would name no font.
    const std::size_t length = Utf8Prefix(face, sizeof font->lfFaceName - 1);
    std::memcpy(font->lfFaceName, face.data(), length);
    font->lfFaceName[length] = '\0';
}

LOGFONT GetTextFont(const CDrawEntity& entity)
{
    const CString& stored = entity.GetText();
    std::string text(stored.GetString(), std::min<std::size_t>(stored.GetLength(), kTextBuffer));
    LOGFONT font {};
    DecodeTextFont(&font, text, -1000);
    return font;
}

void SetTextFont(CDrawEntity& entity, const LOGFONT& font)
{
    std::string text(entity.GetText().GetString(), std::size_t(entity.GetText().GetLength()));
    if (const std::size_t mark = text.find(kTextFontMark); mark != std::string::npos)
        text.resize(mark);
    EncodeTextFont(text, font);
    entity.SetText(text.c_str());
}
