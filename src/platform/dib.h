// Device-independent bitmaps: the Windows headers, and packed DIBs (a header,
// a colour table and the pixel rows in one block) to and from QImage.
#pragma once

#include "platform/types.h"

#include <cstddef>
#include <vector>

class QImage;

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;

struct BITMAPINFOHEADER {
    DWORD biSize = 40;
    LONG biWidth = 0;
    LONG biHeight = 0; // positive: rows stored bottom row first
    WORD biPlanes = 1;
    WORD biBitCount = 0;
    DWORD biCompression = BI_RGB;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
};
static_assert(sizeof(RGBQUAD) == 4);

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

// Bytes in one row of pixels: rows are padded to 4 bytes.
std::size_t DibRowBytes(LONG width, WORD bitCount);

// The picture of a packed DIB: 1, 4 and 8 bits a pixel (uncompressed or
// run-length encoded) become an indexed image, 16, 24 and 32 bits an RGB32
// image. Every size, count and offset is checked against `size`; anything
// that does not fit gives a null image.
QImage PackedDibToImage(const BYTE* data, std::size_t size);
QImage PackedDibToImage(const std::vector<BYTE>& dib);

// A packed DIB (40-byte header, bottom-up rows) of `image` at 1, 4, 8, 24
// or 32 bits a pixel; empty when the image is null or has more colours than
// the bit count holds (1 bit reduces to black and white).
std::vector<BYTE> PackedDibFromImage(const QImage& image, int bitCount = 24);
