// Writing a document's entities to bytes and reading bytes back, and a
// little-endian reader for checking stored layouts field by field.
#pragma once

#include "document/krd_doc.h"
#include "platform/archive.h"
#include "platform/file.h"

#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Stores a document's entities through an archive over a memory file and loads such bytes back
// into a document. Fixture files arrive as the same kind of byte vector, so either source can feed
// the load. The reader class decodes a vector by hand: each read advances one shared position, so
// fields must be asked for in stored order.
inline std::vector<BYTE> WriteDrawing(CKrdDoc& doc)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    doc.WriteEntities(ar);
    // Closing flushes what the archive still buffers, so it has to come before Detach takes the
    // bytes.
    ar.Close();
    return file.Detach();
}

// Throws what the reader throws.
inline void ReadDrawing(CKrdDoc& doc, const std::vector<BYTE>& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    ar.m_pDocument = &doc;
    doc.ReadEntities(ar);
}

// A file that cannot be opened gives an empty vector and no error, so callers check for that.
inline std::vector<BYTE> ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(TESSALY_TEST_DATA) + "/entities/" + name, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Keeps a reference to the bytes, so the vector must outlive the reader.
class LittleEndianReader {
public:
    explicit LittleEndianReader(const std::vector<BYTE>& bytes)
        : m_bytes(bytes)
    {
    }
    std::size_t position() const { return m_position; }
    void Skip(std::size_t count) { m_position += count; }
    // At most eight bytes.
    std::uint64_t Unsigned(int size)
    {
        std::uint64_t value = 0;
        // The first byte is the lowest: 34 12 gives 0x34 | 0x12 << 8 = 0x1234. Reading past the
        // end throws from at().
        for (int i = 0; i < size; ++i)
            value |= std::uint64_t(m_bytes.at(m_position++)) << (8 * i);
        return value;
    }
    // Four FF bytes come out as -1.
    int Int32() { return int(std::uint32_t(Unsigned(4))); }
    short Int16() { return short(std::uint16_t(Unsigned(2))); }
    int Byte() { return int(Unsigned(1)); }
    float Float() { return std::bit_cast<float>(std::uint32_t(Unsigned(4))); }
    double Double() { return std::bit_cast<double>(Unsigned(8)); }
    // A string with a one-byte length.
    std::string ShortString()
    {
        const int length = Byte();
        std::string text(m_bytes.begin() + std::ptrdiff_t(m_position),
            m_bytes.begin() + std::ptrdiff_t(m_position + std::size_t(length)));
        m_position += std::size_t(length);
        return text;
    }

private:
    const std::vector<BYTE>& m_bytes;
    std::size_t m_position = 0;
};
