// CDibImage holds one picture as a packed DIB in a movable block, loaded
// from a BMP, JPEG, PNG or GIF file, and paints it whole, in part, with a
// transparent key colour or tiled. CDibSection is a DIB whose pixels a
// memory device context of its own draws into (24 and 32 bits) or that is
// set by colour index (1, 4 and 8 bits); it is copied to a device, blurred,
// recoloured and turned into a packed DIB.
#pragma once

#include "platform/cstring.h"
#include "platform/dib.h"
#include "platform/gdi_objects.h"
#include "platform/global_memory.h"
#include "platform/types.h"

#include <QImage>

#include <memory>
#include <vector>

class CDC;
class CFile;
class CDibSection;

class CDibImage {
public:
    // Loads the named file when the name is not empty.
    explicit CDibImage(const CString& path = CString());
    ~CDibImage();
    CDibImage(const CDibImage&) = delete;
    CDibImage& operator=(const CDibImage&) = delete;

    // A file that starts as a BMP file does is read as one, any other
    // picture (JPEG, PNG, GIF, ...) through the picture library: the
    // content decides, never the name's ending. FALSE for a file that
    // cannot be read or is no picture.
    BOOL Load(const CString& path);
    // A BMP file image from the file's position; FALSE, with no image,
    // for anything ReadDibFile refuses.
    BOOL ReadFromFile(CFile& file);
    // The preview picture of a drawing file: its "PREVIEW" stream read as a
    // BMP file image. The file is only read; one that is no compound file,
    // has no such stream or whose stream ReadDibFile refuses leaves the
    // image empty (the caller tests it).
    void LoadPreview(const CString& path);
    // A packed DIB copy of the section's pixels.
    BOOL AttachDibSection(const CDibSection& section);
    // Takes `dib` (owned from now on; the one held before is freed) and
    // reads its size. A negative width or height frees it and shows
    // "DIB is too large". TRUE when an image remains.
    BOOL TakeDib(HGLOBAL dib);

    int Draw(CDC* dc, const RECT& destination);
    void DrawPart(CDC* dc, int x, int y, int sx, int sy, int cx, int cy);
    void DrawTransparent(CDC* dc, int x, int y, int sx, int sy, int cx, int cy, COLORREF key);
    int DrawTiled(CDC* dc, const RECT& area, double scale);
    // Tile size DrawTiled uses at `scale`.
    CSize TileSize(double scale) const;

    HGLOBAL GetDib() const { return m_hDib; }
    bool IsEmpty() const { return m_hDib == nullptr; }
    int GetWidth() const { return m_size.cx; }
    int GetHeight() const { return m_size.cy; }
    CSize GetSize() const { return m_size; }

private:
    void Free();
    // Reads the size of the held DIB (see TakeDib).
    void InitDibData();
    // The bitmap of the whole picture, made once for repeated painting.
    CBitmap* Bitmap();

    HGLOBAL m_hDib = nullptr;
    CSize m_size { 0, 0 };
    std::unique_ptr<CBitmap> m_bitmap;
};

class CDibSection {
public:
    CDibSection() = default;
    virtual ~CDibSection();
    CDibSection(const CDibSection&) = delete;
    CDibSection& operator=(const CDibSection&) = delete;

    // Destroys a section held before, then makes a zero-filled section
    // of the size and bit count (1, 4, 8, 24 or 32); 24 and 32 bits get a
    // memory context drawing into them. Nothing is made for other bit
    // counts or a zero or negative size.
    void Create(int width, int height, WORD bitCount, CDC* reference = nullptr,
        UINT usage = DIB_RGB_COLORS);
    void Destroy();
    void Reset();

    bool IsValid() const { return m_pBits != nullptr; }
    CSize GetSize() const { return m_size; }
    WORD GetBitCount() const { return m_bitCount; }
    // The memory context drawing into the section (24 and 32 bits), else null.
    CDC* GetDC() const { return m_dc.get(); }
    // Rows bottom-up, each padded to 4 bytes.
    BYTE* GetBits() const { return m_pBits; }
    std::size_t GetStride() const;

    // bandLimit <= 0: the whole section in one copy; otherwise bands of
    // BandRows(bandLimit) rows from the top down.
    void Draw(CDC* dc, int x, int y, int bandLimit);
    int BandRows(int bandLimit) const;
    void SetColorTable(const RGBQUAD* colors, int count);
    // The colour table of a 1-, 4- or 8-bit section (2^bits entries).
    const std::vector<RGBQUAD>& GetColorTable() const { return m_colors; }
    // Pixel access by colour index (1, 4 and 8 bits); y counts memory rows
    // (0 is the bottom one). Out-of-range pixels are left alone and read -1.
    void SetPixelIndex(int x, int y, int value);
    int GetPixelIndex(int x, int y) const;
    void Blur(int radius);
    // 1: inverse, 2: grey scale; 24-bit sections only.
    void ApplyColorFilter(int kind);

    // The section as a packed DIB (40-byte header, its colour table).
    std::vector<BYTE> ToPackedDib() const;

private:
    CSize m_size { 0, 0 };
    WORD m_bitCount = 0;
    BYTE* m_pBits = nullptr;
    // The pixels of 1-, 4- and 8-bit sections (a bitmap holds the others).
    std::vector<BYTE> m_indexBits;
    std::vector<RGBQUAD> m_colors;
    std::unique_ptr<CBitmap> m_bitmap;
    std::unique_ptr<CDC> m_dc;
    CBitmap* m_previous = nullptr;
};
