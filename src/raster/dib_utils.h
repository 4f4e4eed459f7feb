// Free routines over packed DIBs held in movable memory blocks: header
// queries, painting into a device context (stretched, banded on printers,
// with a transparent key colour), conversion from bitmaps, and BMP files.
// The routines keep no state; callers own every block they pass or receive.
#pragma once

#include "platform/dib.h"
#include "platform/global_memory.h"
#include "platform/types.h"

#include <cstddef>

class CArchive;
class CBitmap;
class CDC;
class CFile;

// Header kinds by their first field.
constexpr DWORD kCoreHeaderBytes = 12;
constexpr DWORD kInfoHeaderBytes = 40;
constexpr DWORD kV4HeaderBytes = 108;
constexpr DWORD kV5HeaderBytes = 124;
// The type field of a BMP file header ("BM").
constexpr WORD kBmpFileType = 0x4D42;
constexpr std::size_t kBmpFileHeaderBytes = 14;
// The most pixels one printer band carries.
constexpr long kPrintBandPixels = 1048576;

// First family: a 40-, 108- or 124-byte header is an info header, anything
// else a core header. `header` points at a locked header.
LONG GetDibWidth(const void* header);
LONG GetDibHeight(const void* header);
WORD GetDibNumColors(const void* header);
WORD GetDibPaletteSize(const void* header);
const BYTE* GetDibBits(const void* header);

// Second family, as DrawDib measures.
DWORD DibHeaderNumColors(const void* header);
WORD DibHeaderBitCount(const void* header);
DWORD DibHeaderSize(const void* header);
DWORD DibHeaderPaletteSize(const void* header);
const BYTE* DibHeaderBits(const void* header);

// Why a packed DIB was refused; kOk when it can be used.
enum class DibProblem {
    kOk,
    kTooShort, // the block ends inside the header
    kHeaderKind, // a header size other than 12, 40, 108 or 124
    kSize, // zero, negative or too large a width or height
    kBitCount, // planes other than 1, or a bit count other than 1/4/8/16/24/32
    kCompression, // a compression the bit count cannot have
    kPalette, // more colours than the bit count holds, or a table past the end
    kImageSize, // the pixel rows (or the coded image) reach past the end
};
// Checks everything a reader of the DIB relies on against `size`, the bytes
// of the block: header kind, width, height (a negative height is a top-down
// DIB), bit count, colour table and image size.
DibProblem CheckPackedDib(const BYTE* data, std::size_t size);
// The same for a block; kTooShort for a null or unknown one.
DibProblem CheckDibBlock(HGLOBAL dib);

// Paints the source rectangle of the DIB (top-down DIB pixels) into the
// destination rectangle (logical units of `dc`): unscaled when both have
// the same size, else stretched. The source is clipped to the DIB. Returns
// the rows painted, 0 for a null or refused block.
int PaintDib(CDC* dc, const RECT* destination, HGLOBAL dib, const RECT* source);
// The whole DIB into `destination`: with `transparent` pixels of `key` leave
// the destination unchanged; on a printing context the DIB goes 1:1 at the
// destination's top-left in bands of at most kPrintBandPixels pixels (never
// reading past the DIB's last row). FALSE for a null or refused block.
BOOL DrawDib(CDC* dc, HGLOBAL dib, const RECT* destination, BOOL transparent, COLORREF key);
// Rows of the printer bands DrawDib uses for a DIB of `width` x `height`.
int DibPrintBandRows(LONG width, LONG height);

// A new packed DIB (40-byte header) of the bitmap's pixels at 1, 4, 8 or
// 24 bits (the bitmap's depth rounded up); null for a bitmap without pixels.
HGLOBAL BitmapToDib(const CBitmap* bitmap);
// A new block of the same size and bytes, or null.
HGLOBAL CopyDibHandle(HGLOBAL block);

// Reads a BMP file from the file's current position: the 14-byte file
// header (type "BM"), then the packed DIB, which must pass CheckPackedDib
// within the bytes the file holds. Null, with nothing allocated that stays,
// for anything else.
HGLOBAL ReadDibFile(CFile& file);
// Writes the DIB (40-byte header only) as a BMP file. FALSE, writing
// nothing, for a null or refused block or another header kind; file
// exceptions pass to the caller.
BOOL WriteDibFile(HGLOBAL dib, CFile& file);
// The bitmap's pixels as a BMP file image written into the archive.
BOOL CopyDcAreaToArchive(const CBitmap* bitmap, CArchive& ar);
