// CArchive: buffered storing and loading of values, strings and object graphs
// in the framework's persistent-object layout, little-endian throughout.
#pragma once

#include "platform/cstring.h"
#include "platform/file.h"
#include "platform/object.h"
#include "platform/types.h"

#include <concepts>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

class CDocument;

class CArchiveException : public CException {
public:
    enum { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };

    explicit CArchiveException(int cause = none, const char* fileName = nullptr);

    int m_cause;
    CString m_strFileName;
};

[[noreturn]] void AfxThrowArchiveException(int cause, const char* fileName = nullptr);

// Loading trusts nothing it reads: every failure throws CArchiveException
// (endOfFile for short data), an object whose Serialize throws is deleted
// before the exception goes on, and the archive refuses all further use.
class CArchive {
public:
    enum Mode : UINT { store = 0, load = 1 };
    // Nesting of new objects inside one another, refused deeper than this on
    // both sides so that a hostile file cannot exhaust the stack; this deep
    // takes a few hundred KB of stack, a few MB in a sanitizer build.
    static constexpr int maxObjectDepth = 4096;
    // GetRemainingLength when the file cannot tell its length (a pipe).
    static constexpr ULONGLONG unknownLength = ~ULONGLONG(0);

    // The file stays open and owned by the caller. `buffer`, when given and
    // at least 128 bytes, is used instead of a buffer of the archive's own.
    CArchive(CFile* file, UINT mode, int bufferSize = 4096, void* buffer = nullptr);
    // Closes the archive unless that was done; a store that fails here is
    // lost silently, so callers that care call Close themselves.
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return m_loading; }
    BOOL IsStoring() const { return !m_loading; }
    CFile* GetFile() const { return m_pFile; }

    // Storing: writes the buffer out. Loading: moves the file back to where
    // reading has got to, so the file can be read directly.
    void Flush();
    // Flushes and lets go of the file.
    void Close();
    // Lets go of the file without flushing; never throws.
    void Abort();

    // Bytes read: fewer than asked only at the end of the data. What the
    // buffer holds already is taken inline; the rest goes out of line.
    UINT Read(void* buffer, UINT count)
    {
        if (m_loading && !m_failed && m_pFile && count != 0 && m_end - m_cur >= count) [[likely]] {
            std::memcpy(buffer, m_buffer + m_cur, count);
            m_cur += count;
            return count;
        }
        return readBuffered(buffer, count);
    }
    // Bytes that fit the buffer without filling it are copied inline.
    void Write(const void* buffer, UINT count)
    {
        if (!m_loading && !m_failed && m_pFile && count != 0 && m_bufferSize - m_cur > count)
            [[likely]] {
            std::memcpy(m_buffer + m_cur, buffer, count);
            m_cur += count;
            return;
        }
        writeBuffered(buffer, count);
    }
    // A text line without its LF or CRLF; FALSE at the end with nothing read.
    BOOL ReadString(CString& line);
    void WriteString(const char* text);

    // Bytes left to load, or unknownLength; readers check counts against it
    // before allocating.
    ULONGLONG GetRemainingLength();

    DWORD ReadCount();
    void WriteCount(DWORD count);

    // Null, a new object of a class derived from `requested` (any class when
    // null), or an object loaded before.
    CObject* ReadObject(const CRuntimeClass* requested);
    void WriteObject(const CObject* object);
    // A class tag. When the tag refers to an object instead, its index goes
    // to `objectTag` and the result is null (badIndex without `objectTag`).
    CRuntimeClass* ReadClass(const CRuntimeClass* requested = nullptr, UINT* schema = nullptr,
        DWORD* objectTag = nullptr);
    void WriteClass(const CRuntimeClass* runtimeClass);
    // The stored schema of the object being loaded on the first call inside
    // its Serialize, (UINT)-1 on later calls.
    UINT GetObjectSchema();

    CArchive& operator<<(BYTE value);
    CArchive& operator<<(char value);
    CArchive& operator<<(signed char value);
    CArchive& operator<<(WORD value);
    CArchive& operator<<(short value);
    CArchive& operator<<(int value);
    CArchive& operator<<(UINT value);
    CArchive& operator<<(float value);
    CArchive& operator<<(double value);
    CArchive& operator<<(const CString& text);
    CArchive& operator<<(const char* text);
    // One byte, 0 or 1. A template so that pointers never end up here.
    template <std::same_as<bool> B> CArchive& operator<<(B value)
    {
        return *this << BYTE(value ? 1 : 0);
    }

    CArchive& operator>>(BYTE& value);
    CArchive& operator>>(char& value);
    CArchive& operator>>(signed char& value);
    CArchive& operator>>(WORD& value);
    CArchive& operator>>(short& value);
    CArchive& operator>>(int& value);
    CArchive& operator>>(UINT& value);
    CArchive& operator>>(float& value);
    CArchive& operator>>(double& value);
    // An empty string, most of a drawing's, is taken inline.
    CArchive& operator>>(CString& text)
    {
        if (m_loading && !m_failed && m_pFile && m_cur < m_end && m_buffer[m_cur] == 0) [[likely]] {
            ++m_cur;
            text.Empty();
            return *this;
        }
        return readString(text);
    }
    // Any byte other than 0 is true.
    CArchive& operator>>(bool& value);

    CDocument* m_pDocument = nullptr;
    // Set for archives that carry everything in themselves (clipboard, drag
    // and drop, copies in memory); a drawing file's own archive clears it, as
    // the content of its items lives in the file's other storages.
    BOOL m_bForceFlat = TRUE;

private:
    struct LoadEntry {
        CRuntimeClass* runtimeClass = nullptr; // set for a class
        CObject* object = nullptr; // set for an object
        UINT schema = 0; // as stored, for a class
    };

    // Asked at every field: inline, what they throw out of line.
    void checkUsable() const
    {
        if (m_failed || !m_pFile) [[unlikely]]
            throwUnusable();
    }
    void checkLoading()
    {
        checkUsable();
        if (!m_loading) [[unlikely]]
            fail(CArchiveException::writeOnly);
    }
    void checkStoring()
    {
        checkUsable();
        if (m_loading) [[unlikely]]
            fail(CArchiveException::readOnly);
    }
    [[noreturn]] void throwUnusable() const;
    [[noreturn]] void fail(int cause);
    // Runs `op`; any exception leaves the archive unusable.
    template <class Op> decltype(auto) guarded(Op&& op);

    CArchive& readString(CString& text);
    UINT readBuffered(void* buffer, UINT count);
    void writeBuffered(const void* buffer, UINT count);
    UINT fileRead(void* buffer, UINT count);
    void fileWrite(const void* buffer, UINT count);
    bool fill(std::size_t count);
    void flushBuffer();
    template <std::unsigned_integral U> U get();
    template <std::unsigned_integral U> void put(U value);

    DWORD readStringLength(bool& wide);
    void writeStringLength(DWORD length);
    std::string readBytes(ULONGLONG count);
    void writeTag(DWORD index, bool isClass);
    CRuntimeClass* readClassTag(const CRuntimeClass* requested, UINT* schema, DWORD* objectTag);
    CRuntimeClass* loadNewClass(UINT& schema);
    CObject* loadNewObject(const CRuntimeClass& runtimeClass, UINT schema);
    CObject* loadedObject(DWORD index, const CRuntimeClass* requested);

    CFile* m_pFile;
    bool m_loading;
    bool m_failed = false;
    CString m_strFileName;

    std::unique_ptr<BYTE[]> m_ownBuffer;
    BYTE* m_buffer = nullptr;
    std::size_t m_bufferSize = 0;
    std::size_t m_cur = 0; // loading: next unread byte; storing: bytes waiting
    std::size_t m_end = 0; // loading: end of the bytes read in

    bool m_lengthKnown = false;
    ULONGLONG m_fileLength = 0;
    ULONGLONG m_filePosition = 0; // just past the bytes read into the buffer

    // The indices of the classes and objects stored so far, by address: an
    // open-addressed table, as a drawing stores one object per entity and
    // each is looked up once.
    class StoreMap {
    public:
        // The index stored for `key`, or null.
        const DWORD* find(const void* key) const;
        // Enters `key`, which must be absent.
        void insert(const void* key, DWORD index);

    private:
        struct Slot {
            const void* key = nullptr;
            DWORD index = 0;
        };
        std::size_t slotOf(const void* key) const;
        void grow();

        std::vector<Slot> m_slots;
        std::size_t m_count = 0;
    };
    // Classes and objects share one index space; their addresses never meet.
    StoreMap m_storeMap;
    DWORD m_nextIndex = 1;
    std::vector<LoadEntry> m_loadMap; // index 0 is the null object
    UINT m_objectSchema = UINT(-1);
    int m_depth = 0;
};

CArchive& operator<<(CArchive& ar, const CObject* object);
CArchive& operator>>(CArchive& ar, CObject*& object);

// Reads an object that must be a T (badClass otherwise).
template <class T>
requires(std::derived_from<T, CObject> && !std::same_as<T, CObject>) CArchive& operator>>(
    CArchive& ar, T*& object)
{
    static_assert(std::is_same_v<decltype(&T::GetRuntimeClass), CRuntimeClass* (T::*)() const>,
        "reading a T* needs DECLARE_DYNAMIC, DECLARE_DYNCREATE or DECLARE_SERIAL in T");
    object = static_cast<T*>(ar.ReadObject(T::GetThisClass()));
    return ar;
}

// Points, sizes and rectangles as their LONG members in declaration order.
CArchive& operator<<(CArchive& ar, POINT point);
CArchive& operator<<(CArchive& ar, SIZE size);
CArchive& operator<<(CArchive& ar, const RECT& rect);
CArchive& operator>>(CArchive& ar, POINT& point);
CArchive& operator>>(CArchive& ar, SIZE& size);
CArchive& operator>>(CArchive& ar, RECT& rect);
