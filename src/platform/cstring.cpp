// CString members. Case mapping goes through Qt so that letters outside ASCII
// change case too; everything else works on bytes.
#include "platform/cstring.h"

#include "platform/cstring_qt.h"
#include "platform/resources.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <strings.h>

namespace {

// Qt takes the user's locale at start-up; a decimal comma in the texts built
// here would put "12,5" into fields that read "12.5", and into files. The
// numbers are written as the C library's own locale writes them.
locale_t ClassicLocale()
{
    // Built on the first call and kept for the life of the program, so every scope shares one
    // locale object and nothing frees it.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

// Switches the calling thread to the classic locale and puts the previous one back on leaving the
// block, whichever way it is left. uselocale acts on one thread alone, so other threads and Qt's
// own number formatting are undisturbed.
class ClassicLocaleScope {
public:
    ClassicLocaleScope()
        : m_previous(uselocale(ClassicLocale()))
    {
    }
    ~ClassicLocaleScope() { uselocale(m_previous); }
    // A copy would restore the saved locale a second time, perhaps in the middle of another scope.
    ClassicLocaleScope(const ClassicLocaleScope&) = delete;
    ClassicLocaleScope& operator=(const ClassicLocaleScope&) = delete;

private:
    locale_t m_previous;
};

// Formats in two passes: the first only measures, the second writes into a string of exactly that
// size. Format and AppendFormat both get their text here.
std::string formatV(const char* format, va_list args)
{
    const ClassicLocaleScope classic;
    va_list copy;
    // vsnprintf uses up the va_list it is given, so the measuring pass runs on a copy and leaves
    // args intact for the writing pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // Zero means an empty result and a negative value a formatting error; both give an empty
    // string.
    if (n <= 0)
        return {};
    // The extra byte takes the terminator vsnprintf writes, and the resize below drops it again.
    // Formatting 125 with "%d" measures 3, writes into 4 bytes and keeps 3.
    std::string out(std::size_t(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(std::size_t(n));
    return out;
}

bool inSet(char c, const char* set)
{
    // strchr also matches the terminator of the set, so a zero byte is ruled out first. A null set
    // contains nothing.
    return set && c != '\0' && std::strchr(set, c) != nullptr;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

// Copies exactly length bytes, zero bytes included, so s must have that many to read. A null
// pointer or a length of zero or less leaves the string empty.
CString::CString(const char* s, int length)
{
    if (s && length > 0)
        m_text.assign(s, std::size_t(length));
}

CString::CString(char c, int repeat)
{
    if (repeat > 0)
        m_text.assign(std::size_t(repeat), c);
}

char CString::GetAt(int index) const
{
    if (index < 0 || index >= GetLength())
        return '\0';
    return m_text[std::size_t(index)];
}

void CString::SetAt(int index, char c)
{
    if (index >= 0 && index < GetLength())
        m_text[std::size_t(index)] = c;
}

CString CString::Left(int count) const
{
    count = std::clamp(count, 0, GetLength());
    return CString(m_text.substr(0, std::size_t(count)));
}

CString CString::Right(int count) const
{
    count = std::clamp(count, 0, GetLength());
    return CString(m_text.substr(m_text.size() - std::size_t(count)));
}

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    // The start is clamped before the count, because the count's upper limit depends on it and
    // must not turn negative. On "hello", Mid(3, 10) becomes start 3, count 2 and gives "lo".
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(m_text.substr(std::size_t(first), std::size_t(count)));
}

CString CString::SpanIncluding(const char* charSet) const
{
    int n = 0;
    while (n < GetLength() && inSet(m_text[std::size_t(n)], charSet))
        ++n;
    return Left(n);
}

// With a null set no byte stops the scan, so the whole string comes back; SpanIncluding gives an
// empty string in that case.
CString CString::SpanExcluding(const char* charSet) const
{
    int n = 0;
    while (n < GetLength() && !inSet(m_text[std::size_t(n)], charSet))
        ++n;
    return Left(n);
}

int CString::Find(char c, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    auto pos = m_text.find(c, std::size_t(start));
    return pos == std::string::npos ? -1 : int(pos);
}

int CString::Find(const char* sub, int start) const
{
    // A start equal to the length is accepted here, unlike in the search for a single character,
    // so an empty sub is found at the very end.
    if (!sub || start < 0 || start > GetLength())
        return -1;
    auto pos = m_text.find(sub, std::size_t(start));
    return pos == std::string::npos ? -1 : int(pos);
}

int CString::ReverseFind(char c) const
{
    auto pos = m_text.rfind(c);
    return pos == std::string::npos ? -1 : int(pos);
}

int CString::FindOneOf(const char* charSet) const
{
    if (!charSet)
        return -1;
    auto pos = m_text.find_first_of(charSet);
    return pos == std::string::npos ? -1 : int(pos);
}

void CString::MakeUpper()
{
    *this = FromQString(ToQString(*this).toUpper());
}

void CString::MakeLower()
{
    *this = FromQString(ToQString(*this).toLower());
}

void CString::MakeReverse()
{
    std::reverse(m_text.begin(), m_text.end());
}

CString& CString::TrimLeft()
{
    auto it = std::find_if(m_text.begin(), m_text.end(), [](char c) { return !isSpace(c); });
    m_text.erase(m_text.begin(), it);
    return *this;
}

CString& CString::TrimLeft(char c)
{
    auto pos = m_text.find_first_not_of(c);
    // When nothing but c is left the search gives npos, and the whole text goes.
    m_text.erase(0, pos == std::string::npos ? m_text.size() : pos);
    return *this;
}

CString& CString::TrimLeft(const char* charSet)
{
    if (!charSet || !*charSet)
        return *this;
    auto pos = m_text.find_first_not_of(charSet);
    m_text.erase(0, pos == std::string::npos ? m_text.size() : pos);
    return *this;
}

CString& CString::TrimRight()
{
    while (!m_text.empty() && isSpace(m_text.back()))
        m_text.pop_back();
    return *this;
}

CString& CString::TrimRight(char c)
{
    while (!m_text.empty() && m_text.back() == c)
        m_text.pop_back();
    return *this;
}

CString& CString::TrimRight(const char* charSet)
{
    while (!m_text.empty() && inSet(m_text.back(), charSet))
        m_text.pop_back();
    return *this;
}

int CString::Replace(char from, char to)
{
    int n = 0;
    for (char& c : m_text) {
        if (c == from) {
            c = to;
            ++n;
        }
    }
    return n;
}

// Scans once from left to right and returns the number of replacements. Text just inserted is not
// searched again: replacing "aa" with "a" in "aaa" gives "aa" and returns 1. An empty from is
// refused, since it would match at every position without moving on.
int CString::Replace(const char* from, const char* to)
{
    if (!from || !*from)
        return 0;
    // These views may point into this string's own text, which is why the result is built in out
    // and m_text stays untouched until the swap. A null to deletes the matches.
    std::string_view f(from), t(to ? to : "");
    std::string out;
    int n = 0;
    std::size_t pos = 0;
    for (;;) {
        auto hit = m_text.find(f, pos);
        if (hit == std::string::npos)
            break;
        out.append(m_text, pos, hit - pos);
        out.append(t);
        pos = hit + f.size();
        ++n;
    }
    if (n) {
        out.append(m_text, pos, std::string::npos);
        m_text.swap(out);
    }
    return n;
}

int CString::Remove(char c)
{
    auto before = m_text.size();
    m_text.erase(std::remove(m_text.begin(), m_text.end(), c), m_text.end());
    return int(before - m_text.size());
}

int CString::Insert(int index, char c)
{
    index = std::clamp(index, 0, GetLength());
    m_text.insert(std::size_t(index), 1, c);
    return GetLength();
}

int CString::Insert(int index, const char* s)
{
    index = std::clamp(index, 0, GetLength());
    if (s)
        m_text.insert(std::size_t(index), s);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    if (index >= 0 && index < GetLength() && count > 0)
        m_text.erase(std::size_t(index), std::size_t(std::min(count, GetLength() - index)));
    return GetLength();
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The new text is complete before it replaces the old, so an argument may point into this
    // string.
    m_text = formatV(format, args);
    va_end(args);
}

void CString::AppendFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    m_text += formatV(format, args);
    va_end(args);
}

BOOL CString::LoadString(UINT id)
{
    // The leading :: picks the global function; without it the name would resolve to this member.
    return ::LoadString(id, *this);
}

// Hands out the string's own storage, grown with zero bytes if it is shorter than minLength and
// never shrunk. The pointer holds only until the string next changes, and ReleaseBuffer sets the
// length once the caller has written.
char* CString::GetBuffer(int minLength)
{
    if (minLength > GetLength())
        m_text.resize(std::size_t(minLength));
    return m_text.data();
}

char* CString::GetBufferSetLength(int length)
{
    m_text.resize(std::size_t(std::max(length, 0)));
    return m_text.data();
}

void CString::ReleaseBuffer(int newLength)
{
    // A negative length means the text ends at the first zero byte, which drops the unused zero
    // padding from GetBuffer. An explicit length can only shorten the string; a larger one is
    // ignored.
    if (newLength < 0)
        m_text.resize(std::strlen(m_text.c_str()));
    else if (newLength <= GetLength())
        m_text.resize(std::size_t(newLength));
}

int CString::Compare(const char* s) const
{
    int r = std::strcmp(m_text.c_str(), s ? s : "");
    // Reduces strcmp's result to -1, 0 or 1. Null compares as an empty string, and the comparison
    // ends at the first zero byte.
    return (r > 0) - (r < 0);
}

// Folds case one byte at a time, so unlike MakeUpper it does not match the two cases of a letter
// that takes several UTF-8 bytes.
int CString::CompareNoCase(const char* s) const
{
    int r = ::strcasecmp(m_text.c_str(), s ? s : "");
    return (r > 0) - (r < 0);
}

CString& CString::operator=(const char* s)
{
    m_text = s ? s : "";
    return *this;
}

CString& CString::operator+=(const CString& s)
{
    m_text += s.m_text;
    return *this;
}

CString& CString::operator+=(const char* s)
{
    if (s)
        m_text += s;
    return *this;
}

CString& CString::operator+=(char c)
{
    m_text += c;
    return *this;
}

CString operator+(const CString& a, const CString& b)
{
    return CString(a.m_text + b.m_text);
}

CString operator+(const CString& a, const char* b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const char* a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, char b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(char a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

namespace {

// Bytes 0x80 to 0x9F of Windows-1252; the rest of the upper half is Latin-1.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, //
};

// Writes one to three bytes, which is enough for DecodeFileText, whose largest code point is
// 0x2122. For example 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

bool IsValidUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    // The bounds test comes before the read, so a sequence cut off by the end of the text fails
    // without reading past it.
    auto continuation = [&end](const unsigned char* q, unsigned char low, unsigned char high) {
        return q < end && *q >= low && *q <= high;
    };
    while (p < end) {
        const unsigned char lead = *p;
        std::size_t length = 0;
        // Only the second byte has a range that depends on the lead byte; later ones take the full
        // 0x80 to 0xBF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80; // no overlong forms
            high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF; // nothing beyond U+10FFFF
        } else {
            // Reached by stray continuation bytes, by C0 and C1, which could only start overlong
            // forms, and by F5 and above.
            return false;
        }
        if (length > 1) {
            if (!continuation(p + 1, low, high))
                return false;
            for (std::size_t i = 2; i < length; ++i) {
                if (!continuation(p + i, 0x80, 0xBF))
                    return false;
            }
        }
        p += length;
    }
    return true;
}

// The choice is made for the whole text: one invalid sequence makes every byte be read as
// Windows-1252. Empty and plain ASCII text count as valid UTF-8 and pass through unchanged.
CString DecodeFileText(std::string bytes)
{
    if (IsValidUtf8(bytes))
        return CString(std::move(bytes));
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        // A plain char may be signed, and a negative value would spoil both the range test and the
        // table index.
        const auto b = static_cast<unsigned char>(byte);
        // Byte 0x80 takes table entry 0 and becomes 0x20AC, while 0xE9 lies outside the table and
        // keeps its value, written as C3 A9.
        AppendUtf8(text, b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : char32_t(b));
    }
    return CString(std::move(text));
}
