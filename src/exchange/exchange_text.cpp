/*
 * Converts numbers and texts between the forms a DXF file holds and those the drawing uses. The
 * writing side appends locale-free numbers and turns UTF-8 into Windows-1252 with '?' for what
 * does not fit. The reading side first settles the file's encoding with DxfTextEncoding, then
 * passes that name to DxfTextToUtf8, which compares it exactly and in upper case. Both directions
 * of Windows-1252 share the table kHighControls, so a change there alters reading and writing
 * together. Nothing here keeps state between calls.
 */
#include "exchange/exchange_text.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <strings.h>

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

namespace {

// The position in this list is the line-type byte itself: DxfLineTypeName indexes it and
// DxfLineTypeIndex returns the position found. Reordering it would change the line type of what is
// read and written.
constexpr std::array<const char*, kDxfLineTypeCount> kLineTypeNames
    = { "CONTINUOUS", "DASHED", "HIDDEN", "CENTER", "PHANTOM", "DOT", "DASHDOT", "BORDER", "DIVIDE",
          "KDTYPE1", "KDTYPE2", "KDTYPE3", "KDTYPE4" };

// The code points of Windows-1252 bytes 0x80 to 0x9F (0 where undefined).
constexpr std::array<std::uint16_t, 32> kHighControls = { 0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026,
    0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C,
    0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178 };

// Splits the code into six-bit groups behind a lead byte: 0x20AC becomes E2 82 AC. It does not
// check the code, so a caller must replace surrogates first, as DecodeMarkedText does.
void AppendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The UTF-8 sequence at `i` (its length), 0 when it is broken, cut short,
// overlong, a surrogate or beyond U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i)
{
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80)
        return 1;
    const std::size_t length = (c & 0xE0) == 0xC0 ? 2
        : (c & 0xF0) == 0xE0                      ? 3
        : (c & 0xF8) == 0xF0                      ? 4
                                                  : 0;
    if (length == 0 || i + length > text.size())
        return 0;
    // Keeps the payload bits of the lead byte: five for length 2, four for length 3, three for
    // length 4.
    std::uint32_t code = c & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // Indexed by length: the smallest code that needs that many bytes. C0 80 decodes to 0, below
    // 0x80, so it is refused as overlong.
    static constexpr std::uint32_t kLeast[] = { 0, 0, 0x80, 0x800, 0x10000 };
    if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// The result is a view into the caller's text and lives no longer than it. A carriage return is
// taken only from the end, where a CR LF line leaves it.
std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

} // namespace

const char* DxfLineTypeName(int lineType)
{
    return lineType >= 0 && lineType < kDxfLineTypeCount ? kLineTypeNames[std::size_t(lineType)]
                                                         : kLineTypeNames[0];
}

int DxfLineTypeIndex(std::string_view name)
{
    name = TrimBlanks(name);
    for (int i = 0; i < kDxfLineTypeCount; ++i) {
        const std::string_view known = kLineTypeNames[std::size_t(i)];
        // The sizes must match before the comparison, because a view has no terminator and
        // strncasecmp would otherwise accept a mere prefix.
        if (known.size() == name.size()
            && strncasecmp(known.data(), name.data(), known.size()) == 0)
            return i;
    }
    return -1;
}

void AppendFixed4(std::string& out, double x)
{
    // Fixed notation of the largest double needs 309 digits before the point.
    char buffer[400];
    // The longest finite result has a sign, 309 digits, a point and four decimals, 315 characters
    // in all, so the buffer suffices.
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 4);
    out.append(buffer, result.ptr);
}

bool ParseDxfNumber(std::string_view text, double* value)
{
    text = TrimBlanks(text);
    // from_chars accepts a minus sign but no plus sign, so the plus is taken off here.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    // from_chars would take "nan" and "inf": a drawing has no place for them.
    const char first = text.front();
    if (!(first == '-' || first == '.' || (first >= '0' && first <= '9')))
        return false;
    double x = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), x);
    // The whole text must be used up: "12abc" stops at the 'a' and is refused. "1e999" fails as
    // out of range, and "-inf", which passes the first-character test, fails isfinite. On failure
    // `*value` is left as it was.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(x))
        return false;
    *value = x;
    return true;
}

// Goes through the double parser, so "7.0" is accepted and "7.9" gives 7, the fraction cut toward
// zero. The range is that of 32 bits, even where long is wider.
bool ParseDxfInteger(std::string_view text, long* value)
{
    double x = 0.0;
    if (!ParseDxfNumber(text, &x) || x < -2147483648.0 || x > 2147483647.0)
        return false;
    *value = long(x);
    return true;
}

std::string Utf8ToCp1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::uint32_t code = 0;
        std::size_t length = 1;
        if (c < 0x80) {
            code = c;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
        } else {
            // A stray continuation byte, or one that can start no sequence, costs one '?' and the
            // scan goes on at the next byte.
            out += '?';
            ++i;
            continue;
        }
        if (length > 1) {
            // A sequence cut short by the end of the text gives a single '?' for all its remaining
            // bytes.
            if (i + length > text.size()) {
                out += '?';
                break;
            }
            code = c & (0x7F >> length);
            bool broken = false;
            for (std::size_t k = 1; k < length; ++k) {
                const auto next = static_cast<unsigned char>(text[i + k]);
                broken = broken || (next & 0xC0) != 0x80;
                code = (code << 6) | (next & 0x3F);
            }
            if (broken) {
                out += '?';
                // Skips only the lead byte, so a valid character right after a broken one is still
                // read.
                ++i;
                continue;
            }
        }
        i += length;
        // From 0xA0 to 0xFF the code page and Unicode agree, so the code is the byte: C3 A9
        // decodes to 0xE9.
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            out += char(code);
            continue;
        }
        char mapped = '?';
        // The table position plus 0x80 is the byte: 0x2019 stands at position 18 and gives 0x92.
        for (std::size_t k = 0; k < kHighControls.size(); ++k)
            if (kHighControls[k] == code && code != 0)
                mapped = char(0x80 + k);
        out += mapped;
    }
    return out;
}

std::string Cp1252ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out += ch;
        else if (c < 0xA0 && kHighControls[c - 0x80] != 0)
            AppendUtf8(out, kHighControls[c - 0x80]);
        else
            AppendUtf8(out, c);
    }
    return out;
}

std::string DxfTextEncoding(std::string_view acadVersion, std::string_view codePage)
{
    acadVersion = TrimBlanks(acadVersion);
    // AC1021 is release 2007; the versions compare as their numbers.
    if (acadVersion.size() == 6 && strncasecmp(acadVersion.data(), "AC", 2) == 0) {
        long number = 0;
        // All four characters after "AC" must be digits, which the end pointer proves. Anything
        // else falls through to the declared code page.
        const auto result = std::from_chars(acadVersion.data() + 2, acadVersion.data() + 6, number);
        if (result.ec == std::errc() && result.ptr == acadVersion.data() + 6 && number >= 1021)
            return "UTF-8";
    }
    codePage = TrimBlanks(codePage);
    if (codePage.empty())
        return "ANSI_1252";
    std::string name(codePage);
    // Upper case is needed because DxfTextToUtf8 compares the name exactly.
    for (char& c : name)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::string DxfTextToUtf8(std::string_view text, std::string_view encoding)
{
    if (encoding == "UTF-8") {
        std::string out;
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size();) {
            const std::size_t length = Utf8SequenceLength(text, i);
            if (length == 0) {
                out += '?';
                ++i;
                continue;
            }
            out.append(text.substr(i, length));
            i += length;
        }
        return out;
    }
    if (encoding.size() > 5 && encoding.substr(0, 5) == "ANSI_" && encoding != "ANSI_1252") {
        // "ANSI_1251" asks Qt for "windows-1251".
        QStringDecoder decoder(("windows-" + std::string(encoding.substr(5))).c_str());
        if (decoder.isValid()) {
            // The decoding happens on conversion to QString, so hasError may only be asked
            // afterwards. One error sends the whole text to the Windows-1252 reading below.
            const QString decoded = decoder(QByteArrayView(text.data(), qsizetype(text.size())));
            if (!decoder.hasError()) {
                const QByteArray utf8 = decoded.toUtf8();
                return std::string(utf8.constData(), std::size_t(utf8.size()));
            }
        }
    }
    return Cp1252ToUtf8(text);
}

bool HasKnownExtension(std::string_view path, std::string_view extension)
{
    // The path must be longer than the ending, so a name that is only ".IGS" does not count.
    const auto endsWith = [path](std::string_view ending) {
        return !ending.empty() && path.size() > ending.size()
            && strncasecmp(path.data() + path.size() - ending.size(), ending.data(), ending.size())
            == 0;
    };
    if (endsWith(extension))
        return true;
    return (extension.size() == 4 && strncasecmp(extension.data(), ".IGS", 4) == 0
        && endsWith(".IGES"));
}

bool DecodeMarkedText(std::string_view bytes, std::string* out)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        out->assign(bytes.substr(3));
        return true;
    }
    const bool little = bytes.substr(0, 2) == "\xFF\xFE";
    const bool big = bytes.substr(0, 2) == "\xFE\xFF";
    if (!little && !big)
        return false;
    // Reads two bytes in the order the mark gave; callers must make sure that i + 1 is inside the
    // text.
    const auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return std::uint32_t(little ? a | (b << 8) : (a << 8) | b);
    };
    std::string text;
    text.reserve(bytes.size() / 2);
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        std::uint32_t code = unit(i);
        if (code >= 0xD800 && code <= 0xDBFF && i + 3 < bytes.size()) {
            const std::uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of 2 below
                // then passes the low half.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        // What is still a surrogate here had no partner. A unit that followed it is decoded on its
        // own in the next round.
        if (code >= 0xD800 && code <= 0xDFFF)
            code = '?';
        AppendUtf8(text, code);
    }
    *out = std::move(text);
    return true;
}
