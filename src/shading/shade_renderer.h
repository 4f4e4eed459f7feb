// CShadeRenderer: the program's software renderer of shaded 3-D objects.
// It rasterises the planar faces and grid cells of one object (a scene,
// shade_scene.h) into a 24-bit bottom-up image against the object's own
// depth buffer, lights them with one directional light and the materials'
// ambient, diffuse and specular terms, and dithers for palette displays.
// It touches no document: a render can run on any thread, and stops, with
// nothing drawn, as soon as its cancel flag is set.
#pragma once

#include "shading/background_zbuffer.h"
#include "shading/scan_convert.h"
#include "shading/shade_scene.h"
#include "shading/texture_map.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <random>
#include <vector>

// A 24-bit bottom-up image of a device rectangle, blue, green, red a pixel,
// rows padded to 4 bytes. White (255, 255, 255) marks pixels where nothing
// was drawn.
struct ShadeImage {
    int left = 0, top = 0, width = 0, height = 0, stride = 0;
    std::vector<BYTE> bits;
    // The blue byte of device pixel (x, y); null outside the image.
    BYTE* Pixel(int x, int y);
    const BYTE* Pixel(int x, int y) const;
};

// One light of the light table, as shading uses it.
struct LightRecord {
    int on = 0;
    float azimuth = 0.0f, elevation = 0.0f, intensity = 0.0f;
    double light[3] = { 0, 0, 0 };
    double half[3] = { 0, 0, 0 };
};

// A material decoded for the lighting formula.
struct MaterialTerms {
    double ambient = 0, diffuse = 0, exponent = 0, specular = 0, threshold = 0;
    double patternStrength = 0;
    int patternKind = 0;
    BYTE contrast = 0;
};

class CShadeRenderer {
public:
    CShadeRenderer();

    // Clears the buffer (sized to the scene's rectangle by the caller) and
    // fills it with the depths of the object's faces and grids.
    void FillDepthBuffer(const ShadeScene& scene, CBackgroundZBuffer& buffer);
    // Shades the scene into `image` against the filled buffer. False, with
    // the image left empty, when nothing is drawn: the rectangle misses the
    // buffer or has no pixels, no light is usable, an entity cannot be
    // shaded, or the render was cancelled.
    bool Render(const ShadeScene& scene, const CBackgroundZBuffer& buffer, ShadeImage& image,
        const std::atomic<bool>* cancel = nullptr);

    // Lights, materials and surface intensity.
    BOOL SetupLights(int preset, float intensity);
    const std::array<LightRecord, 8>& Lights() const { return m_lights; }
    double DiffuseFactor(double x, double y, double z) const;
    BOOL AddSpecular(double t, double k, double e, double x, double y, double z, double& c) const;
    static MaterialTerms DecodeMaterial(const ShadeMaterial& material);
    // The darkness (0 full colour .. 255) of a surface with unit normal N.
    int SurfaceDarkness(const double normal[3], const MaterialTerms& terms) const;
    static BOOL PrepareEntityColor(
        BYTE typeCode, COLORREF color, const ShadeMaterial& material, COLORREF* out);

    // Pixel output.
    void SetRectangle(int left, int top, int right, int bottom);
    void OutputPixel(COLORREF color, BYTE contrast, BYTE darkness, int amplitude, int mode, int x,
        int y, BYTE* red, BYTE* green, BYTE* blue);
    static void QuantizeToPalette332(BYTE red, BYTE green, BYTE blue, BYTE* r, BYTE* g, BYTE* b);
    const std::array<float, 100>& ContrastTable() const { return m_contrast; }
    const std::vector<float>& DitherThreshold() const { return m_ditherThreshold; }
    const std::vector<float>& DitherNoise() const { return m_ditherNoise; }
    const std::vector<short>& DitherOffset() const { return m_ditherOffset; }
    // The dither of the last render: 0 none, -2 error diffusion, 16 random.
    int DitherMode() const { return m_ditherMode; }
    // Error rows for error diffusion over the rectangle's columns.
    void PrepareErrorRows();
    void SwapErrorRows(int y, bool firstScanline);
    void JitterIntensity(int& darkness, double amount);

    // Procedural surface patterns.
    static double LatticeRandom(int seed);
    // The lattice cell and fractional position of (x, y, z) x frequency.
    void SetNoisePosition(double x, double y, double z, double frequency);
    void NoiseInterpolate(double f[4], int i, int n) const;
    BOOL PerturbNormal(double* x, double* y, double* z, double frequency, int type);
    static void AngleBetween(
        const double a[3], const double b[3], const double c[3], double* result);
    static void WoodGrain(double x, double y, double z, double s, double* result);

    // Textures: the colour of a textured pixel whose sample fails (the
    // object's prepared colour), and the grid spacing tables of the last
    // textured grid.
    COLORREF TextureFallback() const { return m_textureFallback; }
    BOOL MeasureGridSpacing(const ShadeWalkEntry& grid);
    const std::vector<double>& GridColumnLengths() const { return m_gridColumnLengths; }
    const std::vector<double>& GridRowGaps() const { return m_gridRowGaps; }
    CKrdTexMap& TexMap() { return m_texMap; }

private:
    struct ErrorCell {
        short r = 0, g = 0, b = 0;
    };
    bool Cancelled() const { return m_cancel && m_cancel->load(std::memory_order_relaxed); }
    void DepthFill(const ShadePolygon& polygon, bool cut);
    void DepthFillGrid(const ShadeWalkEntry& grid);
    // Shades one polygon; `grid` for a grid cell (its one-pixel spans).
    void ShadePolygonFill(const ShadePolygon& polygon, const MaterialTerms& terms, bool grid);
    void FillCutoutMask(const ShadePolygon& polygon);
    void ShadeTexturedFace(const ShadePolygon& polygon);
    void ShadeTexturedGrid(const ShadeWalkEntry& grid);
    // Fills one polygon from the texture; a grid cell with its mode and
    // quad.
    void TexturedFill(const ShadePolygon& polygon, const MaterialTerms& terms, int mode,
        const CPoint3D* quad, bool textured);
    // The darkness change of a pattern at world point W.
    double PatternAt(const CPoint3D& w, const MaterialTerms& terms, const double normal[3]);
    void DiffuseError(int x, int y, int c, const int error[3]);
    float& Cell(int x, int y) { return m_depth[std::size_t(y - m_depthTop)][x - m_depthLeft]; }

    std::array<LightRecord, 8> m_lights {};
    std::array<float, 100> m_contrast {};
    std::vector<float> m_ditherThreshold;
    std::vector<float> m_ditherNoise;
    std::vector<short> m_ditherOffset;
    std::array<short, 256> m_errRight {}, m_errBelowLeft {}, m_errBelow {}, m_errBelowRight {};
    std::vector<ErrorCell> m_errRowA, m_errRowB;
    ErrorCell* m_errCur = nullptr;
    ErrorCell* m_errNext = nullptr;
    int m_ditherMode = 0;
    int m_left = 0, m_right = -1, m_top = 0, m_bottom = -1;
    std::vector<float*> m_depth;
    int m_depthLeft = 0, m_depthTop = 0;
    ShadeImage* m_image = nullptr;
    COLORREF m_face = 0;
    PolygonScan m_scan;
    std::vector<double> m_attributes;
    std::minstd_rand m_random;
    const std::atomic<bool>* m_cancel = nullptr;
    // Noise lattice state.
    int m_lattice[3][2] {};
    double m_fraction[3] {};
    // Textures.
    CKrdTexMap m_texMap;
    bool m_textured = false;
    double m_unit = 1.0;
    ShadeMaterial m_textureMaterial;
    COLORREF m_textureFallback = 0;
    std::vector<double> m_gridColumnLengths, m_gridRowGaps;
    // The lit colour of every texel (and last of the fallback colour) at
    // one darkness, blue in the low byte.
    std::vector<std::uint32_t> m_lit;
    BYTE m_litDarkness = 0;
    std::vector<int> m_texelColumns;
    COLORREF m_litFallback = 0;
};
