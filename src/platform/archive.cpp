// CArchive: the buffer, the value and string encodings, and the object and
// class tags with their store and load maps.
#include "platform/archive.h"

#include "platform/cstring_qt.h"
#include "platform/text_lines.h"

#include <QString>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// Stores and loads values, strings and graphs of objects through one buffer in front of a CFile,
// with numbers in little-endian order. Values pass through put and get, blocks through
// writeBuffered and readBuffered, and both pairs share the same buffer cursors. Classes and
// objects are numbered in one common sequence as they first appear, and later mentions are written
// as tags holding that number. The loader rebuilds the numbering by appending to its load map in
// the same order, so any change to the order on one side must be made on the other. An exception
// inside a guarded step marks the archive as failed, and the destructor then leaves the file
// alone.
constexpr WORD nullTag = 0x0000;
constexpr WORD newClassTag = 0xFFFF;
constexpr WORD classTag = 0x8000;
// Object and class indexes from here up take the long form. As a short class tag this index would
// be 0x8000 | 0x7FFF = 0xFFFF, which already means a new class.
constexpr WORD bigObjectTag = 0x7FFF;
constexpr DWORD bigClassTag = 0x80000000;

// The buffer must hold at least the widest single value, 8 bytes, because get and put never split
// a value over two fills or flushes.
constexpr std::size_t minBufferSize = 128;
// Strings are read in pieces of this size, so that a length field larger
// than the data cannot make the reader allocate more than the data holds.
constexpr std::size_t stringChunk = 64 * 1024;

// The cause serves as the index into the texts, so their order must follow the numbering of the
// causes. A cause outside the list gets the generic text.
std::string archiveMessage(int cause, const char* fileName)
{
    static const char* const texts[] = {
        "no error",
        "unexpected error in archive",
        "tried to write to an archive opened for loading",
        "reached the end of the data while reading",
        "tried to read from an archive opened for storing",
        "archive holds an invalid object index",
        "archive holds an unknown or unexpected class",
        "archive holds an object of an unsupported version",
    };
    std::string text = (cause >= 0 && cause < int(std::size(texts)))
        ? texts[cause]
        : texts[CArchiveException::genericException];
    if (fileName && *fileName)
        return std::string(fileName) + ": " + text;
    return text;
}

// Joins byte pairs with the low byte first, so 41 00 becomes U+0041 whatever the byte order of the
// machine. An odd last byte is dropped by the division.
CString utf16LeToUtf8(const std::string& bytes)
{
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = char16_t(BYTE(bytes[2 * i]) | (BYTE(bytes[2 * i + 1]) << 8));
    return FromQString(QString::fromUtf16(units.data(), qsizetype(units.size())));
}

} // namespace

CArchiveException::CArchiveException(int cause, const char* fileName)
    : CException(archiveMessage(cause, fileName))
    , m_cause(cause)
    , m_strFileName(fileName)
{
}

void AfxThrowArchiveException(int cause, const char* fileName)
{
    throw CArchiveException(cause, fileName);
}

CArchive::CArchive(CFile* file, UINT mode, int bufferSize, void* buffer)
    : m_pFile(file)
    , m_loading((mode & load) != 0)
{
    // The caller's buffer is used only when it has the minimum size, and it must then outlive the
    // archive. Otherwise the archive allocates its own, raising a small or negative size to 128.
    if (buffer && bufferSize >= int(minBufferSize)) {
        m_buffer = static_cast<BYTE*>(buffer);
        m_bufferSize = std::size_t(bufferSize);
    } else {
        m_bufferSize = std::max(std::size_t(std::max(bufferSize, 0)), minBufferSize);
        m_ownBuffer = std::make_unique_for_overwrite<BYTE[]>(m_bufferSize);
        m_buffer = m_ownBuffer.get();
    }
    if (!file)
        return;
    m_strFileName = file->GetFilePath();
    if (!m_loading)
        return;
    // Entry 0 stands for the null object, so the first class loaded gets index 1 and its first
    // object index 2.
    m_loadMap.emplace_back();
    try {
        m_fileLength = file->GetLength();
        m_filePosition = file->GetPosition();
        // Set last, so that it is true only when both the length and the position could be read.
        m_lengthKnown = true;
    } catch (const CFileException&) {
        // A stream without a length; strings are then read piecewise.
    }
}

CArchive::~CArchive()
{
    // After a failure the buffered bytes are not written, since they may end in the middle of an
    // object.
    if (!m_pFile || m_failed)
        return;
    try {
        Close();
    } catch (...) {
        // A destructor cannot report; see the header.
    }
}

void CArchive::throwUnusable() const
{
    throw CArchiveException(CArchiveException::genericException, m_strFileName);
}

void CArchive::fail(int cause)
{
    m_failed = true;
    throw CArchiveException(cause, m_strFileName);
}

// Runs a step and marks the archive as failed on any exception, including those from the file or
// from an object's Serialize, before passing it on unchanged.
template <class Op> decltype(auto) CArchive::guarded(Op&& op)
{
    try {
        return op();
    } catch (...) {
        m_failed = true;
        throw;
    }
}

void CArchive::Flush()
{
    checkUsable();
    if (!m_loading) {
        flushBuffer();
        return;
    }
    if (m_cur < m_end) {
        const std::size_t unread = m_end - m_cur;
        // Moves the file back over bytes that were read ahead but not used, so that its position
        // matches what the caller has consumed. With 128 bytes buffered and 10 used, it seeks by
        // -118.
        guarded([&] { return m_pFile->Seek(-LONGLONG(unread), CFile::current); });
        m_filePosition -= unread;
    }
    m_cur = m_end = 0;
}

// Only lets go of the file and does not close it. If Flush throws, m_pFile stays set; a second
// call after success does nothing.
void CArchive::Close()
{
    if (!m_pFile)
        return;
    Flush();
    m_pFile = nullptr;
}

// Drops the file together with whatever is buffered: pending output is not written and the file is
// not moved back over unread input.
void CArchive::Abort()
{
    m_pFile = nullptr;
    m_cur = m_end = 0;
}

UINT CArchive::fileRead(void* buffer, UINT count)
{
    UINT got = guarded([&] { return m_pFile->Read(buffer, count); });
    // m_filePosition is the place in the file behind the buffered bytes, not the place the caller
    // has reached; GetRemainingLength depends on this.
    m_filePosition += got;
    return got;
}

void CArchive::fileWrite(const void* buffer, UINT count)
{
    guarded([&] { m_pFile->Write(buffer, count); });
}

// Makes at least `count` unread bytes (no more than the buffer holds)
// available; false when the data ends first.
bool CArchive::fill(std::size_t count)
{
    if (m_end - m_cur >= count)
        return true;
    // Shifts the unread bytes to the front so that the free space lies in one piece behind them.
    std::memmove(m_buffer, m_buffer + m_cur, m_end - m_cur);
    m_end -= m_cur;
    m_cur = 0;
    while (m_end < count) {
        // Asks for all the free space rather than just `count`, so that many small values share
        // one file read. The loop is needed because a read may return less than asked.
        UINT got = fileRead(m_buffer + m_end, UINT(m_bufferSize - m_end));
        if (got == 0)
            return false;
        m_end += got;
    }
    return true;
}

void CArchive::flushBuffer()
{
    // While storing, m_cur is the number of bytes waiting in the buffer and m_end plays no part.
    if (m_cur == 0)
        return;
    fileWrite(m_buffer, UINT(m_cur));
    m_cur = 0;
}

// Builds the value from its lowest byte upwards, so bytes 34 12 give 0x1234 on any machine.
// Running out of data here is an error, unlike in readBuffered, which returns a short count.
template <std::unsigned_integral U> U CArchive::get()
{
    checkLoading();
    if (!fill(sizeof(U)))
        fail(CArchiveException::endOfFile);
    U value = 0;
    for (std::size_t i = 0; i < sizeof(U); ++i)
        value |= U(U(m_buffer[m_cur + i]) << (8 * i));
    m_cur += sizeof(U);
    return value;
}

template <std::unsigned_integral U> void CArchive::put(U value)
{
    checkStoring();
    // With 126 of 128 bytes used, a DWORD does not fit in the remaining 2; the 126 go to the file
    // and the value starts at 0.
    if (m_bufferSize - m_cur < sizeof(U))
        flushBuffer();
    for (std::size_t i = 0; i < sizeof(U); ++i)
        m_buffer[m_cur + i] = BYTE(value >> (8 * i));
    m_cur += sizeof(U);
}

UINT CArchive::readBuffered(void* buffer, UINT count)
{
    checkLoading();
    auto* out = static_cast<BYTE*>(buffer);
    UINT done = 0;
    while (done < count) {
        // Allowed only with an empty buffer, since the buffered bytes come first in the stream.
        if (m_cur == m_end && count - done >= m_bufferSize) {
            // Large reads skip the buffer.
            UINT got = fileRead(out + done, count - done);
            if (got == 0)
                break;
            done += got;
            continue;
        }
        if (!fill(1))
            break;
        UINT take = UINT(std::min<std::size_t>(count - done, m_end - m_cur));
        std::memcpy(out + done, m_buffer + m_cur, take);
        m_cur += take;
        done += take;
    }
    return done;
}

void CArchive::writeBuffered(const void* buffer, UINT count)
{
    checkStoring();
    auto* in = static_cast<const BYTE*>(buffer);
    while (count > 0) {
        // Large blocks go straight to the file, but only when nothing is waiting, to keep the
        // order. With a buffer of 128, 100 bytes waiting and 300 to write, 28 fill the buffer and
        // flush it, and the other 272 are written directly.
        if (m_cur == 0 && count >= m_bufferSize) {
            fileWrite(in, count);
            return;
        }
        UINT take = UINT(std::min<std::size_t>(count, m_bufferSize - m_cur));
        std::memcpy(m_buffer + m_cur, in, take);
        m_cur += take;
        in += take;
        count -= take;
        if (m_cur == m_bufferSize)
            flushBuffer();
    }
}

// Collects a line across as many buffer loads as it spans. An empty line still returns TRUE,
// because its line end was read; FALSE means that no byte was left.
BOOL CArchive::ReadString(CString& line)
{
    checkLoading();
    std::string text;
    bool readAny = false;
    while (fill(1)) {
        readAny = true;
        bool ended = false;
        m_cur += TakeTextLine(text, reinterpret_cast<const char*>(m_buffer + m_cur),
            reinterpret_cast<const char*>(m_buffer + m_end), ended);
        if (ended)
            break;
    }
    // Decoded only once the line is complete, since a character of several bytes may be cut by the
    // end of a buffer load.
    line = DecodeFileText(std::move(text));
    return readAny ? TRUE : FALSE;
}

// Writes the bare characters, with no length, terminator or line end; null writes nothing.
void CArchive::WriteString(const char* text)
{
    if (text)
        Write(text, UINT(std::strlen(text)));
}

ULONGLONG CArchive::GetRemainingLength()
{
    checkLoading();
    if (!m_lengthKnown)
        return unknownLength;
    // Adds what the file still holds to what is buffered: with length 1000, file position 512 and
    // 412 bytes unread in the buffer, 488 + 412 = 900 remain. A position past the recorded length
    // counts as 0 instead of wrapping round.
    ULONGLONG unread = m_fileLength > m_filePosition ? m_fileLength - m_filePosition : 0;
    return unread + (m_end - m_cur);
}

DWORD CArchive::ReadCount()
{
    WORD count = get<WORD>();
    return count != 0xFFFF ? count : get<DWORD>();
}

void CArchive::WriteCount(DWORD count)
{
    // 0xFFFF is the mark for the long form, so a count of 65535 must itself take it: 65534 is
    // written as FE FF, 65535 as FF FF FF FF 00 00.
    if (count < 0xFFFF) {
        put(WORD(count));
        return;
    }
    put(WORD(0xFFFF));
    put(DWORD(count));
}

CArchive& CArchive::operator<<(BYTE value)
{
    put(value);
    return *this;
}
CArchive& CArchive::operator<<(char value)
{
    return *this << BYTE(value);
}
CArchive& CArchive::operator<<(signed char value)
{
    return *this << BYTE(value);
}
CArchive& CArchive::operator<<(WORD value)
{
    put(value);
    return *this;
}
CArchive& CArchive::operator<<(short value)
{
    return *this << WORD(value);
}
CArchive& CArchive::operator<<(UINT value)
{
    put(DWORD(value));
    return *this;
}
CArchive& CArchive::operator<<(int value)
{
    return *this << UINT(value);
}
CArchive& CArchive::operator<<(float value)
{
    // Floating-point values travel as their bit patterns, so they come back exactly, NaN and
    // negative zero included.
    return *this << std::bit_cast<UINT>(value);
}
CArchive& CArchive::operator<<(double value)
{
    put(std::bit_cast<std::uint64_t>(value));
    return *this;
}

CArchive& CArchive::operator>>(BYTE& value)
{
    value = get<BYTE>();
    return *this;
}
CArchive& CArchive::operator>>(char& value)
{
    value = char(get<BYTE>());
    return *this;
}
CArchive& CArchive::operator>>(signed char& value)
{
    value = static_cast<signed char>(get<BYTE>());
    return *this;
}
CArchive& CArchive::operator>>(WORD& value)
{
    value = get<WORD>();
    return *this;
}
CArchive& CArchive::operator>>(short& value)
{
    value = short(get<WORD>());
    return *this;
}
CArchive& CArchive::operator>>(int& value)
{
    value = int(get<DWORD>());
    return *this;
}
CArchive& CArchive::operator>>(UINT& value)
{
    value = get<DWORD>();
    return *this;
}
CArchive& CArchive::operator>>(float& value)
{
    value = std::bit_cast<float>(get<DWORD>());
    return *this;
}
CArchive& CArchive::operator>>(double& value)
{
    value = std::bit_cast<double>(get<std::uint64_t>());
    return *this;
}
CArchive& CArchive::operator>>(bool& value)
{
    value = get<BYTE>() != 0;
    return *this;
}

// BYTE; or 0xFF then WORD; or 0xFF, 0xFFFF then DWORD. In the first prefix
// of a string, 0xFF 0xFFFE announces UTF-16 text counted by a second prefix.
DWORD CArchive::readStringLength(bool& wide)
{
    BYTE shortLength = get<BYTE>();
    if (shortLength < 0xFF)
        return shortLength;
    WORD length = get<WORD>();
    // The flag lets the mark count only once: in the second prefix 0xFFFE is an ordinary length of
    // 65534, so the recursion goes one level deep at most.
    if (length == 0xFFFE && !wide) {
        wide = true;
        return readStringLength(wide);
    }
    return length != 0xFFFF ? length : get<DWORD>();
}

// A length of 0xFFFE must take the longest form, because after 0xFF that word would be read as the
// UTF-16 mark. So 200 is written as C8, 300 as FF 2C 01 and 65534 as FF FF FF FE FF 00 00.
void CArchive::writeStringLength(DWORD length)
{
    if (length < 0xFF) {
        put(BYTE(length));
    } else if (length < 0xFFFE) {
        put(BYTE(0xFF));
        put(WORD(length));
    } else {
        put(BYTE(0xFF));
        put(WORD(0xFFFF));
        put(DWORD(length));
    }
}

std::string CArchive::readBytes(ULONGLONG count)
{
    // A length beyond the data is refused before anything is allocated. When the length of the
    // stream is unknown, the piecewise reading below does that work.
    if (count > GetRemainingLength())
        fail(CArchiveException::endOfFile);
    if (count > ULONGLONG(INT_MAX))
        fail(CArchiveException::genericException);
    std::string bytes;
    while (bytes.size() < count) {
        const std::size_t done = bytes.size();
        // 150000 bytes are read as 65536, 65536 and 18928.
        const std::size_t take = std::min<std::size_t>(count - done, stringChunk);
        bytes.resize(done + take);
        if (Read(bytes.data() + done, UINT(take)) != take)
            fail(CArchiveException::endOfFile);
    }
    return bytes;
}

// The length counts bytes, not characters, and no terminator follows. The UTF-16 form is only read
// here, never written.
CArchive& CArchive::operator<<(const CString& text)
{
    writeStringLength(DWORD(text.GetLength()));
    Write(text.GetString(), UINT(text.GetLength()));
    return *this;
}

CArchive& CArchive::operator<<(const char* text)
{
    return *this << CString(text);
}

CArchive& CArchive::readString(CString& text)
{
    checkLoading();
    text = guarded([&] {
        bool wide = false;
        // Held in 64 bits so that doubling it for UTF-16 cannot overflow: 0x80000000 units become
        // 0x100000000 bytes.
        ULONGLONG units = readStringLength(wide);
        // Most strings of a drawing are empty.
        if (units == 0)
            return CString();
        std::string bytes = readBytes(wide ? units * 2 : units);
        return wide ? utf16LeToUtf8(bytes) : DecodeFileText(std::move(bytes));
    });
    return *this;
}

// Index 5 is written as 0x0005 for an object and 0x8005 for a class. Index 40000 (0x9C40) needs
// the escape 0x7FFF, followed by 0x00009C40 or 0x80009C40.
void CArchive::writeTag(DWORD index, bool isClass)
{
    if (index < bigObjectTag) {
        put(WORD(isClass ? (classTag | index) : index));
        return;
    }
    put(bigObjectTag);
    put(DWORD(isClass ? (bigClassTag | index) : index));
}

// Writes schema and name the first time a class appears and just its index after that.
// loadNewClass reads the same fields in the same order.
void CArchive::WriteClass(const CRuntimeClass* runtimeClass)
{
    checkStoring();
    if (!runtimeClass || runtimeClass->m_wSchema == NOT_SERIALIZABLE_SCHEMA)
        fail(CArchiveException::badClass);
    guarded([&] {
        if (const DWORD* index = m_storeMap.find(runtimeClass)) {
            writeTag(*index, true);
            return;
        }
        const std::size_t nameLength = std::strlen(runtimeClass->m_lpszClassName);
        if (nameLength > 0xFFFF)
            fail(CArchiveException::badClass);
        m_storeMap.insert(runtimeClass, m_nextIndex++);
        put(newClassTag);
        put(WORD(runtimeClass->m_wSchema));
        put(WORD(nameLength));
        Write(runtimeClass->m_lpszClassName, UINT(nameLength));
    });
}

// Linear probing in a power-of-two table kept at most half full. Objects
// made one after another lie close together and are mostly stored in that
// order: an address's place within its 64 KB keeps its order among the
// slots, so that the table is walked rather than jumped about, while the
// 64 KB blocks are scattered by a multiply.
std::size_t CArchive::StoreMap::slotOf(const void* key) const
{
    const auto bits = std::uint64_t(reinterpret_cast<std::uintptr_t>(key));
    // The shifts split the address: the upper part picks a scattered start, and the lower 16 bits,
    // in steps of 16 bytes, give an offset from 0 to 4095. The mask then works only because the
    // number of slots is a power of two.
    const std::uint64_t block = ((bits >> 16) * 0x9E3779B97F4A7C15ull) >> 24;
    return std::size_t(block + ((bits >> 4) & 0xFFF)) & (m_slots.size() - 1);
}

// The search ends at an empty slot, which exists because the table is at most half full. The
// result points into the slots and is invalid after the next insert.
const DWORD* CArchive::StoreMap::find(const void* key) const
{
    if (m_slots.empty())
        return nullptr;
    for (std::size_t at = slotOf(key);; at = (at + 1) & (m_slots.size() - 1)) {
        const Slot& slot = m_slots[at];
        if (slot.key == key)
            return &slot.index;
        if (!slot.key)
            return nullptr;
    }
}

// The key must not be null, which marks an empty slot, and must not be present already, since no
// check is made for duplicates. With 64 slots the 33rd entry makes the table grow, as 2 * 33 > 64.
void CArchive::StoreMap::insert(const void* key, DWORD index)
{
    if (2 * (m_count + 1) > m_slots.size())
        grow();
    std::size_t at = slotOf(key);
    while (m_slots[at].key)
        at = (at + 1) & (m_slots.size() - 1);
    m_slots[at] = { key, index };
    ++m_count;
}

// Starts at 64 slots and doubles, which keeps the size a power of two. Each entry is placed anew
// because its slot depends on the size; m_count does not change.
void CArchive::StoreMap::grow()
{
    std::vector<Slot> old(std::max<std::size_t>(64, 2 * m_slots.size()));
    old.swap(m_slots);
    for (const Slot& slot : old) {
        if (!slot.key)
            continue;
        std::size_t at = slotOf(slot.key);
        while (m_slots[at].key)
            at = (at + 1) & (m_slots.size() - 1);
        m_slots[at] = slot;
    }
}

void CArchive::WriteObject(const CObject* object)
{
    checkStoring();
    guarded([&] {
        if (!object) {
            put(nullTag);
            return;
        }
        if (const DWORD* index = m_storeMap.find(object)) {
            writeTag(*index, false);
            return;
        }
        // Each nested object takes a level of recursion, so a limit on depth ends the save with an
        // exception before the stack runs out.
        if (m_depth >= maxObjectDepth)
            fail(CArchiveException::genericException);
        WriteClass(object->GetRuntimeClass());
        // Numbered after its class and before Serialize runs. A part that points back to this
        // object then finds it in the map and writes a tag instead of recursing without end.
        m_storeMap.insert(object, m_nextIndex++);
        ++m_depth;
        const_cast<CObject*>(object)->Serialize(*this);
        --m_depth;
    });
}

CRuntimeClass* CArchive::loadNewClass(UINT& schema)
{
    schema = get<WORD>();
    const std::string name = readBytes(get<WORD>());
    CRuntimeClass* runtimeClass = CRuntimeClass::FromName(name.c_str());
    // A name with a NUL inside must not match the part before it.
    if (!runtimeClass || std::strlen(runtimeClass->m_lpszClassName) != name.size()
        || runtimeClass->m_wSchema == NOT_SERIALIZABLE_SCHEMA)
        fail(CArchiveException::badClass);
    const UINT declared = runtimeClass->m_wSchema;
    // A versionable class accepts any stored schema and can ask for it through GetObjectSchema;
    // any other class must match exactly, so schema 2 in the data against a declared 3 fails.
    if ((declared & ~VERSIONABLE_SCHEMA) != schema && !(declared & VERSIONABLE_SCHEMA))
        fail(CArchiveException::badSchema);
    m_loadMap.push_back({ runtimeClass, nullptr, schema });
    return runtimeClass;
}

CRuntimeClass* CArchive::readClassTag(
    const CRuntimeClass* requested, UINT* schema, DWORD* objectTag)
{
    const WORD tag = get<WORD>();
    CRuntimeClass* runtimeClass;
    UINT storedSchema;
    // Tested first, because 0xFFFF also has the class bit set and would otherwise be taken for an
    // index.
    if (tag == newClassTag) {
        runtimeClass = loadNewClass(storedSchema);
    } else {
        bool isClass = (tag & classTag) != 0;
        DWORD index = tag & ~classTag;
        if (tag == bigObjectTag) {
            const DWORD bigTag = get<DWORD>();
            isClass = (bigTag & bigClassTag) != 0;
            index = bigTag & ~bigClassTag;
            // The writer escapes only indexes the short tag cannot hold.
            if (index < bigObjectTag)
                fail(CArchiveException::badIndex);
        }
        if (!isClass) {
            // An object's index is useful only to a caller that passed somewhere to put it; one
            // asking for a class alone gets an error.
            if (!objectTag)
                fail(CArchiveException::badIndex);
            *objectTag = index;
            return nullptr;
        }
        // Classes and objects share the map, so an index within range may still name an object,
        // whose entry has no class.
        if (index >= m_loadMap.size() || !m_loadMap[index].runtimeClass)
            fail(CArchiveException::badIndex);
        runtimeClass = m_loadMap[index].runtimeClass;
        storedSchema = m_loadMap[index].schema;
    }
    if (requested && !runtimeClass->IsDerivedFrom(requested))
        fail(CArchiveException::badClass);
    if (schema)
        *schema = storedSchema;
    return runtimeClass;
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* requested, UINT* schema, DWORD* objectTag)
{
    checkLoading();
    return guarded([&] { return readClassTag(requested, schema, objectTag); });
}

// Answers a repeated mention with the pointer already loaded, so shared references stay shared.
// Index 0 is the null object, and an index that names a class fails.
CObject* CArchive::loadedObject(DWORD index, const CRuntimeClass* requested)
{
    if (index == 0)
        return nullptr;
    if (index >= m_loadMap.size() || !m_loadMap[index].object)
        fail(CArchiveException::badIndex);
    CObject* object = m_loadMap[index].object;
    if (requested && !object->IsKindOf(requested))
        fail(CArchiveException::badClass);
    return object;
}

CObject* CArchive::loadNewObject(const CRuntimeClass& runtimeClass, UINT schema)
{
    if (m_depth >= maxObjectDepth)
        fail(CArchiveException::genericException);
    // The smart pointer deletes the object if Serialize throws; on success release hands it to the
    // caller, while the load map keeps a plain pointer that owns nothing.
    std::unique_ptr<CObject> object(runtimeClass.CreateObject());
    if (!object)
        fail(CArchiveException::badClass);
    // Entered before Serialize runs, so that the object's parts can refer
    // back to it.
    m_loadMap.push_back({ nullptr, object.get(), 0 });
    ++m_depth;
    // Parts loaded inside Serialize set their own schema, so the outer one is saved and put back;
    // an object may load parts first and still ask for its own schema afterwards.
    const UINT outerSchema = std::exchange(m_objectSchema, schema);
    object->Serialize(*this);
    m_objectSchema = outerSchema;
    --m_depth;
    return object.release();
}

CObject* CArchive::ReadObject(const CRuntimeClass* requested)
{
    checkLoading();
    return guarded([&] {
        UINT schema = 0;
        DWORD index = 0;
        CRuntimeClass* runtimeClass = readClassTag(requested, &schema, &index);
        return runtimeClass ? loadNewObject(*runtimeClass, schema) : loadedObject(index, requested);
    });
}

UINT CArchive::GetObjectSchema()
{
    checkLoading();
    // The schema can be fetched once for each object; a second call gets UINT(-1).
    return std::exchange(m_objectSchema, UINT(-1));
}

CArchive& operator<<(CArchive& ar, const CObject* object)
{
    ar.WriteObject(object);
    return ar;
}

CArchive& operator>>(CArchive& ar, CObject*& object)
{
    // No class is requested, so an object of any loadable class is accepted and the caller has to
    // check the type.
    object = ar.ReadObject(nullptr);
    return ar;
}

// The order of the members here is the stored format; the matching operator>> must read them in
// the same order.
CArchive& operator<<(CArchive& ar, POINT point)
{
    return ar << point.x << point.y;
}

CArchive& operator<<(CArchive& ar, SIZE size)
{
    return ar << size.cx << size.cy;
}

CArchive& operator<<(CArchive& ar, const RECT& rect)
{
    return ar << rect.left << rect.top << rect.right << rect.bottom;
}

CArchive& operator>>(CArchive& ar, POINT& point)
{
    return ar >> point.x >> point.y;
}

CArchive& operator>>(CArchive& ar, SIZE& size)
{
    return ar >> size.cx >> size.cy;
}

CArchive& operator>>(CArchive& ar, RECT& rect)
{
    return ar >> rect.left >> rect.top >> rect.right >> rect.bottom;
}
