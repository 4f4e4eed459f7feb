// CString: the program's 8-bit text type. Text is UTF-8; lengths and positions
// count bytes, as the drawing code and the archive format expect.
#pragma once

#include "platform/types.h"

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const char* s)
        : m_text(s ? s : "")
    {
    }
    CString(const char* s, int length);
    CString(char c, int repeat = 1);
    CString(std::string s)
        : m_text(std::move(s))
    {
    }
    CString(std::string_view s)
        : m_text(s)
    {
    }

    int GetLength() const { return int(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }

    char GetAt(int index) const;
    void SetAt(int index, char c);
    char operator[](int index) const { return GetAt(index); }

    const char* GetString() const { return m_text.c_str(); }
    operator const char*() const { return m_text.c_str(); }
    const std::string& str() const { return m_text; }
    std::string_view view() const { return m_text; }

    // Extraction. Counts and positions are clamped to the text, so a request
    // past either end yields what exists rather than failing.
    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString SpanIncluding(const char* charSet) const;
    CString SpanExcluding(const char* charSet) const;

    // Searching: byte index of the first match at or after `start`, or -1.
    int Find(char c, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char c) const;
    int FindOneOf(const char* charSet) const;

    // Changing in place.
    void MakeUpper();
    void MakeLower();
    void MakeReverse();
    CString& TrimLeft();
    CString& TrimLeft(char c);
    CString& TrimLeft(const char* charSet);
    CString& TrimRight();
    CString& TrimRight(char c);
    CString& TrimRight(const char* charSet);
    CString& Trim() { return TrimLeft().TrimRight(); }
    int Replace(char from, char to);
    int Replace(const char* from, const char* to);
    int Remove(char c);
    int Insert(int index, char c);
    int Insert(int index, const char* s);
    int Delete(int index, int count = 1);

    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Replaces the text with string `id` of the string table; FALSE (and the
    // text left empty) when the table has no such string.
    BOOL LoadString(UINT id);

    // Direct access to the bytes, for code that fills a buffer. The buffer
    // holds at least `minLength` bytes plus a terminator; ReleaseBuffer(-1)
    // cuts the text at the first NUL.
    char* GetBuffer(int minLength = 0);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    int Compare(const char* s) const;
    int CompareNoCase(const char* s) const;

    CString& operator=(const char* s);
    CString& operator+=(const CString& s);
    CString& operator+=(const char* s);
    CString& operator+=(char c);

    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, const char* b);
    friend CString operator+(const char* a, const CString& b);
    friend CString operator+(const CString& a, char b);
    friend CString operator+(char a, const CString& b);

    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, const char* b) { return a.m_text == (b ? b : ""); }
    friend std::strong_ordering operator<=>(const CString& a, const CString& b)
    {
        return a.m_text <=> b.m_text;
    }
    friend std::strong_ordering operator<=>(const CString& a, const char* b)
    {
        return a.m_text <=> std::string_view(b ? b : "");
    }

private:
    std::string m_text;
};

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates
// or code points beyond U+10FFFF).
bool IsValidUtf8(std::string_view bytes);
// Text read from a file: kept as it is when it is valid UTF-8, the form this
// program writes; otherwise taken as Windows-1252, the code page of drawings
// made on other systems, and converted to UTF-8. The five bytes that code
// page leaves unassigned become the control characters of the same value.
CString DecodeFileText(std::string bytes);

using LPCTSTR = const char*;
using LPCSTR = const char*;
using LPTSTR = char*;
using LPSTR = char*;

template <> struct std::hash<CString> {
    std::size_t operator()(const CString& s) const noexcept
    {
        return std::hash<std::string> {}(s.str());
    }
};
