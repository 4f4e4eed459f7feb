// Placeable Windows metafile files: the 22-byte header that gives the
// picture's bounding box and resolution in front of the metafile proper.
#pragma once

#include "platform/types.h"

#include <cstddef>
#include <string>
#include <vector>

class CDC;

constexpr DWORD kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableHeaderBytes = 22;
constexpr std::size_t kMetafileHeaderBytes = 18;

struct PlaceableMetaHeader {
    DWORD key = 0;
    WORD handle = 0;
    short left = 0;
    short top = 0;
    short right = 0;
    short bottom = 0;
    WORD inch = 0;
    DWORD reserved = 0;
    WORD checksum = 0;
};

// The header's fields from its 22 bytes (little-endian, no gaps).
PlaceableMetaHeader ParsePlaceableHeader(const BYTE* bytes);
// XOR of the ten 16-bit words before the checksum.
WORD PlaceableChecksum(const BYTE* bytes);

// TRUE when at least 22 bytes can be read and the first word is the key.
BOOL IsPlaceableMetafileFile(const char* path);

// What ReadPlaceableMetafile gives: the metafile's bytes (its 18-byte
// header and records) and the header's size data.
struct PlaceableMetafile {
    std::vector<BYTE> bits;
    PlaceableMetaHeader header;
    int width = 0; // right - left
    int height = 0; // bottom - top
    int inch = 0;
};
// Reads the metafile behind the placeable header. FALSE, with nothing kept,
// when the file cannot be read, its metafile header is not one (type 1 or 2,
// 9 words), or the size it gives is below the header or past the file's end.
// Neither the key nor the checksum is verified.
BOOL ReadPlaceableMetafile(const char* path, PlaceableMetafile& out);
// The same over the bytes of a placeable file in memory.
BOOL ReadPlaceableMetafileBytes(const BYTE* data, std::size_t size, PlaceableMetafile& out);

// MM_ANISOTROPIC mapping of the header's bounding box onto (0, 0)-(cx, cy).
void SetPlaceableMetafileMapping(CDC* dc, const PlaceableMetaHeader& header, int cx, int cy);
