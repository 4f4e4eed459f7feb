// The program-wide material table and the built-in materials it starts with.
#include "document/material_table.h"

#include "platform/cstring.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The built-in "Material" resource: a name and eleven values a line; values
// 5 to 7 are red, green and blue.
constexpr const char* kBuiltInMaterials = "Aluminum 2 100 12 5 246 246 246 96 26 0 20;\r\n"
                                          "Army 2 100 5 20 64 112 80 44 6 0 20;\r\n"
                                          "Black 0 100 50 35 51 51 51 20 3 0 20;\r\n"
                                          "Brass 0 60 23 20 255 226 115 100 29 0 20;\r\n"
                                          "Brick 0 100 0 20 169 73 73 66 14 2 40;\r\n"
                                          "Cherry 2 100 75 22 177 76 51 69 14 3 20;\r\n"
                                          "Chrome 8 40 100 60 255 255 255 100 48 0 20;\r\n"
                                          "Cobalt 2 70 20 20 124 130 140 55 12 0 20;\r\n"
                                          "Concrete 2 100 0 7 177 177 152 69 14 4 20;\r\n"
                                          "CrystalB 16 50 13 20 0 0 255 100 48 0 20;\r\n"
                                          "General 2 100 15 64 0 0 0 100 30 0 20;\r\n"
                                          "Gold 2 100 40 60 255 219 36 100 38 0 20;\r\n"
                                          "Leaves 2 75 3 12 107 255 143 100 38 5 20;\r\n"
                                          "Marble 0 100 100 20 204 204 175 80 19 1 10;\r\n"
                                          "Oak 2 100 100 22 255 182 74 100 22 3 20;\r\n"
                                          "Pearl 37 70 12 20 255 219 182 100 34 0 20;\r\n"
                                          "Roof 2 100 3 13 148 115 0 58 14 5 20;\r\n"
                                          "RoyalB 2 100 12 20 118 47 166 65 12 0 20;\r\n"
                                          "Ruby 12 40 100 60 255 0 0 100 48 0 20;\r\n"
                                          "Steel 2 85 125 25 149 158 173 68 12 0 20;\r\n"
                                          "Turq 12 40 20 20 182 255 255 100 48 0 20;\r\n"
                                          "Walnut 2 100 130 22 177 102 25 69 12 3 20;\r\n"
                                          "White 10 100 15 20 255 255 255 100 10 0 40;\r\n";

// The first block holds 256 records; later growth is by ten.
constexpr std::size_t kFirstCapacity = 256;
constexpr int kValueCount = 11;
constexpr int kNameRoom = MaterialRecord::kNameSize;
constexpr int kTextNameRoom = MaterialRecord::kTextNameSize;
// Where each value of a text line goes in the record (values 1 to 11).
constexpr int kValueByte[kValueCount] = { 0, 1, 3, 2, 6, 7, 8, 9, 10, 5, 4 };

std::vector<MaterialRecord>& Table()
{
    // Created on first use, so the table also works when called while other static objects are
    // being set up.
    static std::vector<MaterialRecord> table;
    return table;
}

// Kept apart from the vector's own capacity, which may round up.
std::size_t& Capacity()
{
    static std::size_t capacity = 0;
    return capacity;
}

std::string NameOf(const MaterialRecord& record)
{
    const auto* start = reinterpret_cast<const char*>(&record.bytes[MaterialRecord::kNameOffset]);
    const std::size_t room = record.bytes.size() - MaterialRecord::kNameOffset;
    // Reads at most 20 characters, even when the record has no NUL. The result plus a NUL
    // therefore fits the 21-byte buffer of GetMaterialName.
    return std::string(start, strnlen(start, std::min<std::size_t>(room, kNameRoom - 1)));
}

void SetName(MaterialRecord& record, const std::string& name, int room = kNameRoom)
{
    // Longer names are cut so that the NUL still fits. With the full room it lands at byte 31 at
    // the latest, the end of the record; with the text room at byte 27, just before the origin
    // byte.
    const std::size_t length = std::min<std::size_t>(name.size(), std::size_t(room) - 1);
    std::memcpy(&record.bytes[MaterialRecord::kNameOffset], name.data(), length);
    record.bytes[MaterialRecord::kNameOffset + length] = 0;
}

bool SameValues(const MaterialRecord& a, const MaterialRecord& b)
{
    // Only the eleven value bytes count; the name and origin byte behind them are left out.
    return std::memcmp(a.bytes.data(), b.bytes.data(), kValueCount) == 0;
}

// One text line into a record; false when it does not give twelve fields.
bool ParseMaterialLine(const char* line, MaterialRecord& record)
{
    char name[256] = {};
    int v[kValueCount] = {};
    if (std::sscanf(line, "%255s %d %d %d %d %d %d %d %d %d %d %d", name, &v[0], &v[1], &v[2],
            &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10])
        != kValueCount + 1)
        return false;
    // Cleared only after all twelve fields were read, so a bad line leaves the caller's record as
    // it was. Clearing also zeroes the bytes that no field fills.
    record = MaterialRecord {};
    for (int i = 0; i < kValueCount; ++i)
        record.bytes[std::size_t(kValueByte[i])] = BYTE(v[i]);
    SetName(record, name, kTextNameRoom);
    record.bytes[MaterialRecord::kOriginByte] = 255;
    return true;
}

} // namespace

void LoadMaterialTable()
{
    LoadMaterialTableFromText(kBuiltInMaterials);
}

void LoadMaterialTableFromText(const char* text)
{
    FreeMaterialTable();
    Table().reserve(kFirstCapacity);
    // Set even when the text is null, which leaves an empty table with room for 256 records.
    Capacity() = kFirstCapacity;
    if (!text)
        return;
    const std::string copy(text); // the reader needs the terminating NUL
    std::size_t position = 0;
    MaterialRecord record;
    while (position < copy.size() && ParseMaterialLine(copy.c_str() + position, record)) {
        // A repeated name is dropped here, so the first line with it wins. AddMaterial alone would
        // store the repeat under a generated name.
        if (IsNewMaterial(record))
            AddMaterial(record);
        const std::size_t end = copy.find(';', position);
        if (end == std::string::npos)
            break;
        // Counts on exactly two characters after the semicolon, as in the built-in text. A
        // one-character line break would cost the next name its first letter. After the last line
        // the position reaches or passes the end and the loop stops.
        position = end + 3; // past ";" and the line break
    }
}

void FreeMaterialTable()
{
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<MaterialRecord>().swap(Table());
    Capacity() = 0;
}

int GetMaterialCount()
{
    return int(Table().size());
}

int GetMaterialCapacity()
{
    return int(Capacity());
}

BOOL GetMaterialRecord(int index, MaterialRecord& record)
{
    if (index < 0 || index >= GetMaterialCount())
        return FALSE;
    // Hands out a copy, so changing it does not change the table.
    record = Table()[std::size_t(index)];
    return TRUE;
}

const char* GetMaterialName(const MaterialRecord& record, char (&buffer)[MaterialRecord::kNameSize])
{
    const std::string name = NameOf(record);
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return buffer;
}

int AddMaterial(MaterialRecord record)
{
    std::vector<MaterialRecord>& table = Table();
    if (table.size() >= std::size_t(kMaxMaterials))
        return 0;
    if (table.size() >= Capacity()) {
        // A full table of 256 grows to 266. Near the limit the step is shorter: 65526 goes to
        // 65530, not 65536.
        Capacity() = std::min<std::size_t>(table.size() + 10, kMaxMaterials);
        table.reserve(Capacity());
    }
    // The test answers 0 for a duplicate, hence the negation. The size before the append is the
    // index the record is about to get, so a duplicate added as the 24th record becomes Mat_23.
    // The record is passed by value, so the caller's keeps its own name.
    if (!FindDuplicateMaterial(record))
        SetName(record, "Mat_" + std::to_string(table.size()));
    table.push_back(record);
    return 1;
}

int FindDuplicateMaterial(const MaterialRecord& record)
{
    const std::string name = NameOf(record);
    for (const MaterialRecord& stored : Table()) {
        // An unnamed record is compared by values with every stored record, named ones included; a
        // named one is compared by name only, whatever its values.
        if (name.empty() ? SameValues(stored, record)
                         : CString(NameOf(stored).c_str()).CompareNoCase(name.c_str()) == 0)
            return 0;
    }
    return 1;
}

WORD FindMaterialByName(const char* name)
{
    if (!name)
        return kNoMaterial;
    const std::vector<MaterialRecord>& table = Table();
    // The bound keeps each index within a WORD and distinct from kNoMaterial, which is the answer
    // for not found.
    for (std::size_t i = 0; i < table.size() && i < kNoMaterial; ++i) {
        if (CString(NameOf(table[i]).c_str()).CompareNoCase(name) == 0)
            return WORD(i);
    }
    return kNoMaterial;
}

COLORREF GetMaterialColor(int index)
{
    MaterialRecord record;
    if (!GetMaterialRecord(index, record))
        return 0x02000000;
    // The record holds red first, while a COLORREF has red in its lowest byte. Brass, with 255,
    // 226 and 115, gives 0x0273E2FF.
    return 0x02000000 | COLORREF(record.bytes[8]) << 16 | COLORREF(record.bytes[7]) << 8
        | record.bytes[6];
}
