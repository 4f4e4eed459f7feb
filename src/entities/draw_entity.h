// CDrawEntity: the concrete entity of the common vector kinds. Its data,
// archive part, copies, names and extents are in draw_entity.cpp; drawing,
// screen regions and marks in the draw_entity_*.cpp files beside it.
#pragma once

#include "entities/entity.h"

#include <array>
#include <memory>
#include <span>
#include <vector>

class CGdiObject;

class CDrawEntity : public CEntity {
    DECLARE_SERIAL(CDrawEntity)

public:
    // A null document means the main frame's current document; such an entity
    // serves as a template that carries attributes and is registered nowhere.
    explicit CDrawEntity(CKrdDoc* document = nullptr);
    // Deletes the cached GDI object's handle, then the object.
    ~CDrawEntity() override;

    // The name of built-in smart line types 1 to 9, else `name`.
    static CString GetSmartLineTypeName(int lineType, const char* name);

    void Serialize(CArchive& ar) override;
    void Draw(CDC* dc, CViewPort* view, int erase, int noSelection) override;
    void DrawOutline(CDC* dc, CViewPort* view, int erase) override;
    void DrawReferencePoints(CDC* dc, CViewPort* view, int flag) override;
    void SetColor(COLORREF color) override { m_color = color; }
    // Fill colour `part`; the line colour too when the line has arrowheads.
    void SetPartColor(COLORREF color, int part) override;
    // Drawing items and the closed kinds always; lines and curves when their
    // outline ends within 0.01 of its start in x and y.
    int IsClosed() override;
    // Extents and frame box over the tessellated outline (the wide outline
    // for wide lines); with `propagate` a closed owner grows with them, with
    // `frame` the frame box is taken in the owner group's rotation.
    void RecalcExtents(BYTE propagate, BYTE frame) override;
    // The undo copy: a clone in this document under the owner group.
    int Duplicate(int ownerID) override;
    // A plain CDrawEntity copy registered in `document` under the owner
    // group; null when there is no document or the id is taken.
    CEntity* CloneIntoDocument(int ownerID, CKrdDoc* document) override;
    // Rebuilt on each call: the type name (or smart line name) and the id.
    CString GetName() override;
    // Applies a line style (draw_entity_line_style.cpp). A change between a
    // plain and a smart line type replaces the entity by a new one, erased
    // with journaling, the new one selected; a closed shape given a thickness
    // or a smart type is turned into lines. A clock is left alone.
    void SetLineStyle(signed char lineType, const LineStyleRecord* style, int keepThickness,
        int setFillWide, int fillWide) override;
    void GetText(int* length, char* buffer) override;

    using CEntity::CopyTo;
    // CEntity::CopyTo; with `full` also the shadow style and colour and this
    // class's attributes, of the pattern name only its first byte.
    void CopyTo(CDrawEntity* target, int full);
    // The GDI object a drawing routine keeps with the entity; owned.
    CGdiObject* GetCachedGdiObject() const { return m_cachedGdiObject.get(); }
    void SetCachedGdiObject(std::unique_ptr<CGdiObject> object);

    // The entity on the screen (draw_entity_regions.cpp). Rectangles and
    // regions are in the view's client device coordinates.
    int IsRegionCurrent(CViewPort* view) override;
    void WriteImageMapArea(CStdioFile* file, int xOrigin, int yOrigin, CViewPort* view) override;
    int HitTest(int x, int y) override;
    CRgn* BuildScreenRegion(CDC* dc, CViewPort* view) override;
    int BuildFillRegion(CRgn* region, CViewPort* view) override;
    int HitTestHandles(const CPoint3D& devicePoint) override;
    void InvalidateInViews(const CPoint3D* box, int update) override;
    // `extents` takes the extents box instead of the tessellated outline.
    void GetScreenRect(CRect* rect, CViewPort* view, int extents) override;
    void EraseFromViews() override;
    void ComputeScreenRect(CRect* rect, CViewPort* view, int extents);
    // Unchanged when the entity has no arrowheads.
    void GetArrowheadScreenRect(CRect* rect, CViewPort* view, int extents);
    void BuildShapeRegion(CViewPort* view, CRgn* region);
    // 1 when the entity is a circle drawn as an elliptic region (device
    // radius between 2 and 1,000).
    int AddCircleRegion(CRgn* region, CViewPort* view);

private:
    // The rotated frame and the shadow widen a screen rectangle.
    void FinishScreenRect(CRect& rect, CViewPort* view);
    void IncludeShadowRect(CRect& rect, CViewPort* view);

public:
    // Arrowheads, control points and point handles (draw_entity_marks.cpp).
    // `end` is 1 for the head at the last point, 0 for the one at the first.
    void DrawPointHandles(CDC* dc, CViewPort* view) override;
    // The last point when the end has a head, else the first when the start
    // has one, else the origin.
    void GetArrowTipPoint(CPoint3D* tip) const;
    // The last segment of the tessellated line at that end, ending in the tip:
    // out[0], out[1]. Both are the origin for fewer than two points.
    void GetEndSegment(CPoint3D* out, int end) const;
    // Replaces `points` with the head's outline and returns its count (2 for
    // no head: the end segment). With `circle` the round heads come as their
    // full circle, else as centre and two radius points.
    int GetArrowheadPoints(std::vector<CPoint3D>& points, int end, int circle) const;
    // The size handle: the last point of the end head's outline, or of the
    // start head's when the end has none.
    void GetArrowheadHandlePoint(CPoint3D* point) const;
    void DrawArrowhead(CDC* dc, CViewPort* view, int end);
    void DrawArrowheads(CDC* dc, CViewPort* view);
    // The size becomes the distance in x and y from the tip to (x, y).
    void SetArrowheadSizeFromPoint(CDC* dc, CViewPort* view, double x, double y);
    void TransformArrowheadSize(const CMatrix4& matrix);
    // 6, with the document's control-point drag record set, when the device
    // point lies within 4 units of the handle; else 0.
    int HitTestArrowheadHandle(int x, int y);
    int HitTestControlPoints(const CPoint3D& devicePoint);
    // No control point and no arrowhead handle: the handle test answers only
    // within the screen rectangle (with extents) grown by a handle's reach.
    bool HandlesStayNearScreenRect() const;

    // Line work by the current line settings (draw_entity_paint.cpp). Each
    // draws world points with the selected pen; `mode` is the erase mode.
    // Dashed, wide or thin, with the interior of a closed line filled.
    void DrawLinePoints(CDC* dc, CViewPort* view, CPoint3D* points, int count, int mode);
    // The band; a closed line with fill kind 1 gets its interior filled
    // first. Duplicate points are dropped from `points` itself.
    void DrawWideLine(CDC* dc, CViewPort* view, CPoint3D* points, int count, int mode);
    // The dash phase runs on across segments and calls until Draw resets it.
    void DrawDashedLine(CDC* dc, CViewPort* view, CPoint3D* points, int count, int mode);
    void DrawThinPolyline(CDC* dc, CViewPort* view, const CPoint3D* points, int count, int cached);
    void FillClosedLine(CDC* dc, CViewPort* view, const CPoint3D* points, int count);

    // Curves, ellipses, circles and shapes (draw_entity_shapes.cpp). The
    // point vectors are work copies: the routines write outlines over them.
    void DrawCurveEntity(CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int count);
    void DrawBezierCurveEntity(CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int count);
    void DrawNewBezierCurve(CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int count);
    // Type 7 stores the drawn ends as points 1 and 2; a circular ellipse
    // snaps its arc end (SnapArcEnd).
    void DrawEllipseEntity(
        CDC* dc, CViewPort* view, int typeCode, std::vector<CPoint3D>& points, int count);
    // points: centre, start, end (equal to the start for a full circle).
    void DrawCircleArcEntity(
        CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int count, int fillKind);
    void DrawFullCircle(CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int count);
    // Moves stored point `index` onto the circle of centre points[0] through
    // points[1], at the angle of points[2].
    void SnapArcEnd(const CPoint3D* points, int index);
    void DrawSketchShape(CDC* dc, CViewPort* view, int mode);
    void DrawShapeOutlines(CDC* dc, CViewPort* view, int mode);
    // One closed outline drawn (region 0) or added to the cached screen
    // region (region 1); Bezier control points when `bezier` is set.
    void DrawShapePoints(
        CDC* dc, CViewPort* view, const CPoint3D* points, int count, int bezier, int region);

protected:
    // Gives a full copy made for `document` the next id there and enters it
    // in the owner group; null, the copy deleted, when the id is taken.
    static CDrawEntity* EnterClone(
        std::unique_ptr<CDrawEntity> copy, int ownerID, CKrdDoc& document);
    // The line work of Draw by type code.
    void DrawByType(CDC* dc, CViewPort* view, int erase);
    bool DrawOpenKinds(CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int count);
    void DrawOtherKinds(
        CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int count, int erase);

private:
    void FillClosedKind(CDC* dc, CViewPort* view, std::vector<CPoint3D> points, int count);
    // The face's mouth: the arc through its last three points.
    void DrawFaceMouth(CDC* dc, CViewPort* view, const CPoint3D* points);
    // The moon's points normalised and stored back.
    void NormalizeMoonPoints(std::vector<CPoint3D>& points, int count);
    // DrawShapePoints in region mode: `device` holds the rounded points of
    // `world`.
    void ShapeToDevice(CViewPort* view, const CPoint3D* in, CPoint3D* out, int count);
    void AddShapeRegion(CDC* dc, CViewPort* view, const std::vector<POINT>& device,
        const CPoint3D* world, bool bezier);
    void AddClockCutFigures(
        CDC* dc, CViewPort* view, const std::vector<POINT>& device, const CPoint3D* world);

public:
    COLORREF GetFillColor(int index) const { return m_fillColors[index & 1]; }
    void SetFillColor(COLORREF color, int index) { m_fillColors[index & 1] = color; }
    // The hatch pattern name; its first byte is also the wide-line fill flag.
    const std::array<char, kPatternNameSize>& GetPatternName() const { return m_patternName; }
    // Copies the name up to its terminator, at most 20 bytes (a full field
    // has none); the rest of the field is 0.
    void SetPatternName(const char* name);
    BYTE GetWideLineFill() const { return BYTE(m_patternName[0]); }
    void SetWideLineFill(BYTE flag) { m_patternName[0] = char(flag); }
    float GetHatchScale() const { return m_hatchScale; }
    void SetHatchScale(float scale) { m_hatchScale = scale; }
    float GetHatchAngle() const { return m_hatchAngle; }
    void SetHatchAngle(float angle) { m_hatchAngle = angle; }
    float GetGradientX() const { return m_gradientX; }
    float GetGradientY() const { return m_gradientY; }
    void SetGradientPoint(float x, float y)
    {
        m_gradientX = x;
        m_gradientY = y;
    }
    BYTE Get3DEffect() const { return m_effectKind; }
    void Set3DEffect(BYTE kind) { m_effectKind = kind; }
    COLORREF Get3DEffectColor(int index) const { return m_effectColors[index & 1]; }
    void Set3DEffectColor(COLORREF color, int index) { m_effectColors[index & 1] = color; }
    float Get3DEffectValue() const { return m_effectValue; }
    void Set3DEffectValue(float value) { m_effectValue = value; }
    float Get3DEffectOffsetX() const { return m_effectOffsetX; }
    float Get3DEffectOffsetY() const { return m_effectOffsetY; }
    void Set3DEffectOffset(float x, float y)
    {
        m_effectOffsetX = x;
        m_effectOffsetY = y;
    }
    int Get3DEffectOption() const { return m_effectOption; }
    void Set3DEffectOption(int option) { m_effectOption = option; }
    // The two words a line type's style record gives the entity: the
    // background and foreground colours of a smart line.
    COLORREF GetLineStyleValue(int index) const { return m_smartLineColors[index & 1]; }
    void SetLineStyleValue(COLORREF value, int index) { m_smartLineColors[index & 1] = value; }
    // The point flags of point `index` (its fourth value as an int); 0 for a
    // point the array lacks, which the setter leaves alone.
    int GetPointFlags(int index) const;
    void SetPointFlags(int index, int flags);
    const CString& GetText() const { return m_text; }
    void SetText(const char* text) { m_text = text; }

    // Conversion to lines (draw_entity_lines.cpp). Ellipses, curves, smart
    // sketches, circles and arcs, new Bezier curves and the shapes 34 to 39
    // and 44 become line entities of their outline with this object's
    // colour, line settings and fill; the new lines are the ids from the
    // document's next id before the call to the one after, and the
    // selection. The object is left erased but not journaled: the caller
    // erases it with journaling or leaves it so. Other kinds are untouched.
    void ConvertToLines();
    // Elliptic arcs (7) and stars (27) get a counter-clockwise point order;
    // the extents are not recomputed. Other kinds are left alone.
    void MakeCounterClockwise();

    // The attributes a creation routine copies from a template entity: those
    // CEntity::CopyTo copies (the flag byte included) plus the angle and the
    // fill, hatch, 3-D effect, gradient and line-style fields of this class.
    void CopyTemplateFrom(CEntity& source);

private:
    std::array<COLORREF, 2> m_fillColors { 0, 0 };
    float m_hatchScale = 0.0f;
    float m_hatchAngle = 0.0f;
    std::array<COLORREF, 2> m_effectColors { 0, 0 };
    float m_effectValue = 0.0f;
    float m_effectOffsetX = 0.0f;
    float m_effectOffsetY = 0.0f;
    int m_effectOption = 0;
    std::array<COLORREF, 2> m_smartLineColors { 0, 0 };
    CString m_text;
    std::unique_ptr<CGdiObject> m_cachedGdiObject;
    float m_gradientX = 0.0f;
    float m_gradientY = 0.0f;
};

// Shape pieces drawn in world points with the selected pen and brush
// (draw_entity_shapes.cpp).
void DrawWorldPolygon(CDC* dc, CViewPort* view, const CPoint3D* points, int count);
// The square of half side `half` about (x, y).
void DrawWorldSquare(CDC* dc, CViewPort* view, double x, double y, double half);
// Point 0 the centre, point 1 on the rim, points 3-7 and 8-12 the hands.
void DrawClockFace(CDC* dc, CViewPort* view, const CPoint3D* points, int count, int fillKind,
    COLORREF color, COLORREF fillColor);
void DrawBackArcGdi(CDC* dc, CViewPort* view, const CEntity& entity);
// The colour a face's mouth or a clock's hands take on a fill of the same
// colour: inverted, green and blue exchanged, palette-relative.
COLORREF ContrastColor(COLORREF color);
// A smart sketch that is closed, and the shapes 34 to 39 and 44: the kinds
// a line style with a thickness or a pattern turns into lines.
int IsClosedShapeType(CDrawEntity& entity);
// Replaces a circle (point 0 the centre, point 5 on the rim) by one closed,
// solid-filled line per percentage, slice i in colours[i] from where slice
// i - 1 ended, the first starting where the last ends; the circle is erased
// with journaling. 0, with nothing changed, without a document or circle,
// slices or a colour for each, or with fewer than six points.
int MakePieChart(CKrdDoc* document, CEntity* circle, std::span<const double> percentages,
    std::span<const COLORREF> colors);

// The closed outline of a `typeCode` entity's defining points filled solid in
// `fillColor` (the paper colour with `erase`), without an edge. `points` is
// overwritten with the outline.
void FillInteriorFlat(CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int count,
    int typeCode, COLORREF fillColor, int erase);
