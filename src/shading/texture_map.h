// CKrdTexMap: the texture map of the shading renderer. It holds one texture
// picture (the pixel rows of a device-independent bitmap at 1, 4, 8, 16, 24
// or 32 bits a pixel, with its colour table), the mapping of the object
// being filled (planar over a face's screen rectangle, or along the rows and
// columns of a 3-D grid with inverse bilinear cells) and a per-pixel
// coordinate buffer for the grid cells that are not convex.
#pragma once

#include "geometry/point3d.h"
#include "geometry/texture_info.h"
#include "platform/cstring.h"
#include "platform/types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// A texture picture as its DIB stores it. Rows are kept in their stored
// order: bottom row first unless `topDown`.
struct TextureImage {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    int stride = 0;
    std::vector<BYTE> bits;
    // Blue, green, red, reserved a colour; at most 256.
    std::vector<std::array<BYTE, 4>> colors;
    // The colour masks of 16- and 32-bit pictures.
    DWORD redMask = 0, greenMask = 0, blueMask = 0;
    // Every texel's colour, row by row from the top, 0xFFFFFFFF where the
    // lookup fails: filled by the readers below (DecodeTexels), so that
    // renders on other threads share it.
    std::vector<std::uint32_t> texels;
};

// Fills `image.texels` from its rows.
void DecodeTexels(TextureImage& image);

// Reads a packed DIB (header, colour table, rows) into `image`; false, with
// `image` untouched, when it is not an uncompressed DIB whose sizes fit in
// `size`.
bool TextureFromPackedDib(const BYTE* data, std::size_t size, TextureImage& image);
// Reads a picture file: a BMP file as stored, any other picture Qt reads as
// 24 bits a pixel.
bool LoadTextureFile(const CString& path, TextureImage& image);

class CKrdTexMap {
public:
    // Mapping kinds.
    static constexpr int kNone = -1;
    static constexpr int kGrid = 16;
    static constexpr int kPlanar = 65;
    // Grid cell modes.
    static constexpr int kNoMode = 0;
    static constexpr int kBilinear = 1;
    static constexpr int kTriangle = 2;
    static constexpr int kCoordinates = 3;

    CKrdTexMap() = default;

    // The image of the render; none releases it.
    void SetImage(std::shared_ptr<const TextureImage> image);
    bool LoadFromFile(const CString& path);
    void ReleaseImage();
    bool HasImage() const { return m_image != nullptr; }
    int ImageWidth() const { return m_width; }
    int ImageHeight() const { return m_height; }
    int BitsPerPixel() const { return m_bits; }
    // The drawing unit in device pixels, for the tile counts.
    void SetDrawingUnit(double unit) { m_unit = unit; }

    // The texel at (u, v), tiled; u and v are updated in place. False when
    // the picture's depth is not readable or a palette index has no colour.
    bool GetTexel(COLORREF* color, double* u, double* v) const;

    // The per-pixel coordinate buffer over a window of device pixels.
    void SetWindow(int left, int right, int top, int bottom);
    int WindowWidth() const { return m_winWidth; }
    int WindowHeight() const { return m_winHeight; }
    int WindowCount() const { return m_winCount; }
    bool AllocCoords();
    void FreeCoords() { m_coords.clear(); }
    void SetCoord(int x, int y, DWORD entry);
    bool GetCoord(int x, int y, double* u, double* v) const;

    // Mapping set-up for one object (entity type 31 or 32).
    void SetupForEntity(int typeCode);
    int Kind() const { return m_kind; }
    unsigned TilesU() const { return m_tilesU; }
    unsigned TilesV() const { return m_tilesV; }
    void SetTiles(unsigned u, unsigned v)
    {
        m_tilesU = u;
        m_tilesV = v;
    }
    float Aspect() const { return m_aspect; }
    bool IsGridMapping() const { return m_kind == kGrid || m_kind == kGrid + 1; }

    // Planar mapping of a face.
    void SetupRectangle(const CPoint3D* points, int count, CPoint3D corners[4]);
    bool SetupAffine(const CPoint3D corners[4]);
    int MapAffine(double x, double y, double* u, double* v) const;

    // Grid mapping.
    void SetCellSize(double du, double dv)
    {
        m_du = du;
        m_dv = dv;
    }
    void SetCellOrigin(double u0, double v0)
    {
        m_u0 = u0;
        m_v0 = v0;
    }
    static int ClassifyPolygon(int count, const CPoint3D* points);
    // Five corners (the quad closed); `triangle` with the apex position.
    void SetupQuad(CPoint3D corners[5], bool triangle, int apex);
    int SolveQuad(double px, double py, const CPoint3D corners[5], double* s, double* t) const;
    bool FillQuadCoords(const CPoint3D corners[5]);
    // The cell mode of a grid cell's four device corners; sets up the quad
    // in `quad` (five corners) and for the coordinate buffer the window
    // clipped to the rectangle.
    int ChooseCellMode(
        const CPoint3D cell[4], CPoint3D quad[5], int left, int top, int right, int bottom);

    // (u, v) of one pixel by the current kind, then its texel.
    bool Sample(double x, double y, COLORREF* color, int mode, int startColumn, int endColumn,
        double startX, double endX, const CPoint3D quad[5]);
    double LastU() const { return m_u; }
    double LastV() const { return m_v; }

    // Every texel's colour, row by row from the top (kNoTexel where the
    // lookup fails), decoded once per picture; for fillers that look up
    // many texels in a row.
    static constexpr std::uint32_t kNoTexel = 0xFFFFFFFFu;
    const std::vector<std::uint32_t>& DecodedTexels();
    const std::array<double, 14>& Coefficients() const { return m_k; }

private:
    std::shared_ptr<const TextureImage> m_image;
    int m_width = 0, m_height = 0, m_bits = 0;
    double m_unit = 1.0;
    int m_kind = kNone;
    unsigned m_tilesU = 1, m_tilesV = 1;
    float m_aspect = 1.0f;
    std::array<double, 14> m_k {};
    double m_du = 0, m_dv = 0, m_u0 = 0, m_v0 = 0;
    double m_u = 0, m_v = 0;
    std::vector<std::uint32_t> m_coords;
    std::vector<std::uint32_t> m_decoded;
    int m_winLeft = 0, m_winRight = 0, m_winTop = 0, m_winBottom = 0;
    int m_winWidth = 1, m_winHeight = 1, m_winCount = 1;
};
