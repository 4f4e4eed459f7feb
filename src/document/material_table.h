// The program-wide material table of shaded 3-D objects: 32-byte material
// records addressed by a 16-bit index, filled from the built-in materials.
#pragma once

#include "platform/types.h"

#include <array>

// A material record: eleven value bytes (6, 7 and 8 are red, green and
// blue) and the name from byte 11, NUL-terminated, at most 20 characters.
// Records made from a text line keep their names to 16 characters and mark
// their origin with 255 in byte 28.
struct MaterialRecord {
    static constexpr int kNameOffset = 11;
    static constexpr int kNameSize = 21; // 20 characters and the NUL
    static constexpr int kTextNameSize = 17; // names from a text line
    static constexpr int kOriginByte = 28;
    std::array<BYTE, 32> bytes {};
};

inline constexpr WORD kNoMaterial = 0xFFFF;
inline constexpr int kMaxMaterials = 65530;

// Empties the table and fills it with the built-in materials.
void LoadMaterialTable();
// Empties the table and fills it from text in the built-in form: a name and
// eleven decimal values a line, each line ending in ";" and a line break.
// Reading stops at the first line that does not give all twelve fields.
void LoadMaterialTableFromText(const char* text);
void FreeMaterialTable();

int GetMaterialCount();
// The records the table holds before it grows: 256 once loaded, then ten
// more each time it is full.
int GetMaterialCapacity();
// FALSE, with `record` untouched, for an index outside the table.
BOOL GetMaterialRecord(int index, MaterialRecord& record);
// The record's name, at most 20 characters.
const char* GetMaterialName(
    const MaterialRecord& record, char (&buffer)[MaterialRecord::kNameSize]);

// Appends the record; a duplicate (FindDuplicateMaterial 0) is stored under
// the name "Mat_<index>". 0 when the table is full.
int AddMaterial(MaterialRecord record);
// 0 when the table holds a material of the record's name (compared without
// regard to case) or, for an unnamed record, one equal in the eleven value
// bytes; else 1.
int FindDuplicateMaterial(const MaterialRecord& record);
// The loader's name for the same test.
inline int IsNewMaterial(const MaterialRecord& record)
{
    return FindDuplicateMaterial(record);
}
// The index of the first material of that name without regard to case, or
// kNoMaterial.
WORD FindMaterialByName(const char* name);
// Palette-relative: 0x02000000 | blue << 16 | green << 8 | red. An index
// outside the table gives palette-relative black.
COLORREF GetMaterialColor(int index);
