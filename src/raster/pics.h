// The picture library: reads raster pictures through Qt's image readers,
// hands them out as packed DIBs, makes pictures from DIBs and writes JPEG
// and PNG files.
#pragma once

#include "platform/cstring.h"
#include "platform/global_memory.h"
#include "platform/types.h"

#include <QImage>

#include <memory>

class CBitmap;
class CDC;
struct RGBQUAD;

// Kinds of raster picture that CPics::OpenPicture reads (1 to 8); every other
// value (0) sends callers to the metafile readers.
enum PictureKind : short {
    kPictureNone = 0,
    kPictureBmp = 1,
    kPictureJpeg = 2,
    kPicturePng = 3,
    kPictureGif = 4,
    kPictureTiff = 5,
    kPicturePnm = 6,
    kPictureIcon = 7,
    kPictureWebp = 8,
};

// One picture: its pixels, its size as the library reports it and its
// transparency switch, which DisplayPicture honours.
struct CPicture {
    QImage image;
    // The pixels made ready for drawing, once (see CPics::DisplayPicture).
    std::shared_ptr<CBitmap> bitmap;
    short width = -1;
    short height = -1;
    int bitsPerPixel = 0;
    short type = kPictureNone;
    BOOL transparent = FALSE;
    COLORREF transparentColor = 0;
};

struct PicsSaveOptions {
    int interlace = 0;
    int transparentFlag = 0;
    int reserved = 0;
    COLORREF transparentColor = 0;
    COLORREF backgroundColor = 0;
};

class CPics {
public:
    // Draws the picture stretched into the rectangle (logical units of `dc`);
    // with the transparency switch on, pixels of the transparent colour
    // leave the device unchanged. FALSE when nothing was drawn.
    static BOOL DisplayPicture(CPicture* picture, CDC* dc, const RECT& rect);
    // The part `source` (picture pixels, clipped to the picture) stretched
    // into `rect`; FALSE when either is empty.
    static BOOL DisplayPicturePart(
        CPicture* picture, CDC* dc, const RECT& rect, const RECT& source);
    // A copy of the picture at 24 bits, turned clockwise by `degrees`
    // about its centre onto a white ground; null without pixels.
    static CPicture* RotatedCopy(const CPicture* picture, double degrees);
    // The colour at picture coordinates, or -1 outside the picture.
    static LONG GetPixel(const CPicture* picture, int x, int y);
    // The kind of the file's content (not its name); kPictureNone when no
    // reader knows it.
    static short PictureType(const char* path);
    // A new picture read from the file, or null. Sides past 32767 pixels
    // are refused (the size is kept in 16 bits).
    static CPicture* OpenPicture(const char* path, int flags = 0);
    // The same from bytes in memory (a stored picture's content).
    static CPicture* OpenPictureData(const QByteArray& bytes);
    static void ClosePicture(CPicture* picture);
    // Bytes of the picture as one packed DIB: 1, 4 or 8 bits for pictures
    // of that many colours, else 24. 0 for a null picture.
    static std::size_t GetDibSize(const CPicture* picture);
    // Writes that packed DIB to `address` (GetDibSize bytes). FALSE for a
    // null picture.
    static BOOL CopyDib(const CPicture* picture, void* address);
    // A picture made from a block holding a packed DIB; null when the DIB
    // is refused. The block stays the caller's.
    static CPicture* CreatePicture(HGLOBAL dib, int flags = 1, int reserved = 0);
    // Leaves a copy of `source` in `target`.
    static void AssignPicture(const CPicture* source, CPicture* target);
    // Converts a locked packed DIB of at most 8 bits a pixel to 8 bits in
    // place: `*dib` then points at a new block the library owns until the
    // next call. FALSE for anything else.
    static BOOL ConvertTo8BPP(BYTE** dib);
    // Encodes a BMP file as a JPEG file; words: a folder, then options
    // ("-grayscale", "-quality" N, "-progressive"), the input, the output.
    // 0 on success, 1 on a bad command line, 2 when a file fails.
    static int JpegEncoder(int count, const char* const* words);
    // Writes the packed DIB (24-bit, or 8-bit indexed, whose table `table`
    // of `count` entries replaces the DIB's own when given) as a PNG file,
    // with the transparent colour of the options. FALSE when it fails.
    static BOOL SaveDIBSECTIONasPNG(HGLOBAL dib, const char* path, const PicsSaveOptions& options,
        const RGBQUAD* table, int count);
};
