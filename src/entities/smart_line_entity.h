// CSmartLineEntity: a draw entity whose outline is drawn with a smart-line
// pattern (its line type 1 to 9, or a custom pattern from 10 up) instead of
// a plain pen. It stores exactly what a CDrawEntity stores; only its class
// record tells a reader to build one.
#pragma once

#include "entities/draw_entity.h"

class CSmartLineEntity : public CDrawEntity {
    DECLARE_SERIAL(CSmartLineEntity)

public:
    explicit CSmartLineEntity(CKrdDoc* document = nullptr);

    // Draws by type code; outlines with a line type go through DrawPattern.
    void Draw(CDC* dc, CViewPort* view, int erase, int noSelection) override;
    // The plain outline in the rubber-band colour.
    void DrawOutline(CDC* dc, CViewPort* view, int erase) override;
    void DrawReferencePoints(CDC* dc, CViewPort* view, int flag) override;
    void SetLineStyle(signed char lineType, const LineStyleRecord* style, int keepThickness,
        int setFillWide, int fillWide) override;
    // With `compute`, the extents box plus 2 pixels, widened by the rotated
    // frame; nothing otherwise.
    void GetScreenRect(CRect* rect, CViewPort* view, int compute) override;
    // The undo copy as a smart line that keeps the pattern entity id.
    int Duplicate(int ownerID) override;
    // "Road 12", "Film12", ...: a name from the line type and the current
    // id while none is set.
    CString GetName() override;

    // The band, centre lines and pieces of the entity's built-in type along
    // its own points, or the custom pattern along `points`. 1 when drawn.
    int DrawPattern(
        int typeCode, const CPoint3D* points, int count, CViewPort* view, CDC* dc, int erase);
    // The interior of a closed smart line, by its fill kind.
    void FillInterior(CViewPort* view, CDC* dc, int erase);
    // The device box of the wide-line outline; unchanged when there is none.
    void GetOutlineScreenBox(CRect* rect, CViewPort* view);

    int GetPatternEntityID() const { return m_patternEntityID; }
    void SetPatternEntityID(int id) { m_patternEntityID = id; }

private:
    void DrawBands(CDC* dc, CViewPort* view, const std::vector<CPoint3D>& path, int count,
        bool closed, double height);
    void DrawPieces(CDC* dc, CViewPort* view, std::vector<CPoint3D>& path, int count, bool closed,
        double width, double height, int strokes);

    int m_patternEntityID = -1;
};

// A circle from its centre and a point on it (or a full definition) filled
// with the selected brush as one GDI ellipse when it fits the device, else
// drawn as its arc.
void FillCircleEntity(
    CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int count, int fillKind);
