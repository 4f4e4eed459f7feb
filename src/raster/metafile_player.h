// CMetafile: a Windows metafile (plain or from a placeable file) or an
// enhanced metafile, kept as its bytes once its header has been checked, and
// played record by record into a device context by the program's own player.
//
// The player keeps the metafile's GDI state itself (object table, mapping,
// world transform, saved states) and draws every figure through the device
// context's ordinary calls in the context's logical units, so the same play
// serves the view, the printer and exported pictures. Every record's sizes,
// counts and offsets are checked against the record before they are read:
// a record that does not hold what it claims ends the play there (what came
// before stays drawn).
#pragma once

#include "platform/gdi_objects.h"
#include "platform/types.h"
#include "raster/placeable_metafile.h"

#include <cstddef>
#include <vector>

class CDC;

// The pen and brush a drawing record is drawn with, as the metafile made
// them (width in the metafile's logical units).
struct MetafilePen {
    UINT style = PS_SOLID;
    int width = 0;
    COLORREF color = RGB(0, 0, 0);
};
struct MetafileBrush {
    UINT style = BS_SOLID;
    COLORREF color = RGB(255, 255, 255);
    int hatch = 0;
};

enum class MetafileFigure {
    kPolygon,
    kPolyline,
    kPolyPolygon,
    kPolyPolyline,
    kBezier, // a Bezier curve, or a polyline or curve from the current position
    kCurve, // rectangles, ellipses, arcs, chords, pies
    kText,
};

// Sees each drawing record before it is drawn and decides what becomes of it.
class MetafileHook {
public:
    enum Action { kDraw, kSkip, kStop };
    virtual ~MetafileHook() = default;
    // `points` in the target's logical units, turned when the play turns;
    // `counts` gives the parts of the poly-figures (one part otherwise).
    virtual Action OnFigure(MetafileFigure figure, const std::vector<POINT>& points,
        const std::vector<int>& counts, const MetafilePen& pen, const MetafileBrush& brush)
        = 0;
};

struct MetafilePlayOptions {
    // Figures are turned by `angle` (radians) about `centre` (target logical
    // units): (x, y) from the centre becomes (x cos a - y sin a, x sin a +
    // y cos a), each coordinate rounded. Text and bitmaps keep their place.
    double angle = 0.0;
    POINT centre {};
    MetafileHook* hook = nullptr;
};

class CMetafile {
public:
    enum Kind { kEnhanced = 0, kWindows = 1 };

    // An enhanced metafile's bytes; FALSE (and empty) when its header is not
    // one or gives sizes past the bytes.
    BOOL SetEnhancedBits(const BYTE* bits, std::size_t size);
    // A Windows metafile's bytes (its 18-byte header and records); with the
    // header of the placeable file it came from, that header's box is the
    // picture's frame. FALSE (and empty) when the header is not one.
    BOOL SetWindowsBits(
        const BYTE* bits, std::size_t size, const PlaceableMetaHeader* placeable = nullptr);
    void Reset();
    bool IsNull() const { return m_bits.empty(); }
    Kind GetKind() const { return m_kind; }
    const std::vector<BYTE>& GetBits() const { return m_bits; }

    // Plays the metafile so that its frame fills `target` (logical units of
    // `dc`). The context's state is saved before and restored after. FALSE
    // when nothing could be played (no metafile, an empty target or frame)
    // or when the play ended at a record that does not hold what it claims.
    BOOL Play(CDC* dc, const RECT& target, const MetafilePlayOptions& options = {}) const;

private:
    friend class MetafilePlayer;
    std::vector<BYTE> m_bits;
    Kind m_kind = kEnhanced;
    // A Windows metafile's frame in its logical units, from the placeable
    // header, else from its window records, else from what it draws.
    RECT m_frame {};
};
