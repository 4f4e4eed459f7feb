// The Windows metafile reader: our own walk over the 16-bit records of a
// metafile, with every size, count and offset checked against the bytes,
// turning the records we know into shapes in drawing units.
//
// The whole metafile is read into shapes before the drawing is touched, so
// a metafile cut short, sized past its end or holding a point that is no
// finite number is refused whole and the drawing stays as it was.
#pragma once

#include "geometry/point3d.h"
#include "platform/gdi_objects.h"
#include "platform/types.h"

#include <string>
#include <string_view>
#include <vector>

// The key that opens a placeable metafile.
inline constexpr DWORD kPlaceableMetafileKey = 0x9AC6CDD7;
// The most points one metafile makes; more is refused whole.
inline constexpr long kMaxWmfPoints = 4000000;

struct WmfShape {
    int type = 1;
    std::vector<CPoint3D> points;
    // Text (UTF-8, the font tag appended) or a hatch's pattern name.
    std::string text;
    COLORREF color = 0x02000000;
    // A fill: its line scale becomes the pattern-fill scale.
    bool fill = false;
};

class WmfReader {
public:
    enum Mode { kFile = 1, kClipboard = 2 };

    // `metafile`: the metafile's header and records (no placeable header).
    WmfReader(std::string_view metafile, Mode mode);

    // The pasted picture goes into the box at `origin` (its lower left
    // corner) of the given size, in drawing units.
    void SetPlacement(double x, double y, double width, double height);
    // The active view's zoom factor (extended texts take their height
    // from their clipping box, in device units).
    void SetZoomFactor(double zoom) { m_zoom = zoom > 0.0 ? zoom : 1.0; }

    // Reads every record. false: refused (sizes or counts that do not fit
    // the bytes, a point that is no finite number, too many points).
    bool Read();
    std::vector<WmfShape>& Shapes() { return m_shapes; }
    // The last font the metafile made, if any.
    bool HasFont() const { return m_hasFont; }
    const LOGFONT& LastFont() const { return m_font; }

    // The metafile inside a placeable metafile file; false when the key is
    // missing or the file is shorter than its header.
    static bool SplitPlaceable(std::string_view file, std::string_view* metafile);
    // The fill pattern name of a brush.
    static const char* BrushPatternName(int style, int hatch);

    // Metafile (x, y) in drawing units.
    void MapPoint(double x, double y, double* outX, double* outY) const;

    // The mapping; public for the tests.
    double windowOrgX = 0.0, windowOrgY = 0.0;
    double windowExtX = 100.0, windowExtY = 100.0;
    double viewportOrgX = 0.0, viewportOrgY = 0.0;
    double viewportExtX = 100.0, viewportExtY = 100.0;

private:
    bool Record(WORD function, std::string_view params);
    void EndLineRun();
    bool AddPoint(std::vector<CPoint3D>& to, int x, int y);
    bool Add(WmfShape shape);
    void Text(std::string_view characters, int x, int y, int type);
    std::vector<CPoint3D> Thinned(std::string_view points, int count);

    std::string_view m_bytes;
    Mode m_mode;
    double m_zoom = 1.0;
    std::vector<WmfShape> m_shapes;
    long m_points = 0;
    bool m_bad = false;

    std::vector<CPoint3D> m_run;
    bool m_lineRun = false;
    int m_brushStyle = 0;
    COLORREF m_brushColor = 0x02000000;
    int m_brushHatch = 0;
    COLORREF m_color = 0x02000000;
    double m_textAngle = 0.0;
    double m_textHeight = 0.0;
    int m_textAlign = 0;
    LOGFONT m_font {};
    bool m_hasFont = false;
};
