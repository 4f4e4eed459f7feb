// CKdText: the text engine. One object lays out, measures, draws or turns
// into entities one text, from the TrueType outlines of its font: built for
// the text, used for one or a few calls, destroyed.
#pragma once

#include "entities/text_entity.h"
#include "geometry/point3d.h"
#include "platform/gdi_objects.h"
#include "platform/object.h"

#include <utility>
#include <vector>

class CDC;
class CKrdDoc;
class CRgn;
class CViewPort;
struct TextPath;

// A control line a text command makes: its kind (a line or a curve) and
// points.
struct ControlLine {
    int kind;
    std::vector<CPoint3D> points;
};

// The control lines of a two-line Text Art object of gallery style
// `style` on the frame p[0] (start of the base), p[1] (its end), p[2] and
// p[3] (above them): bottom, then top. Styles the gallery does not use get
// the plain shape.
std::vector<ControlLine> TextArtShape(int style, const CPoint3D* p, bool vertical);

// The band of a Text Art object's code that marks vertical text; the code's
// last digit holds the ends its lines were picked at.
inline constexpr int kVerticalTextCode = 10;
// The bands of the outline effects (30, 60, 90) above it.
inline constexpr int kOutlineBand = 30;

// The cubic equal to the quadratic (p0, p1, p2): its two inner control
// points and end point go to `out`; returns 3.
int QuadToCubic(const CPoint3D& p0, const CPoint3D& p1, const CPoint3D& p2, CPoint3D* out);

// Glyph contours by character: each character's closed polylines.
using GlyphContours = std::vector<std::vector<std::vector<CPoint3D>>>;
// The outline (`outside` 1) or inline (0) at `distance` of characters'
// contours (each character's outer contour first), as polylines. The edit
// executor gives it; until it does, texts show no outline effects.
using TextContourBuilder = void (*)(const GlyphContours& characters, double distance, int outside,
    std::vector<std::vector<CPoint3D>>& result);
void SetTextContourBuilder(TextContourBuilder builder);
TextContourBuilder GetTextContourBuilder();
// Whether the drawing's text is being typed on the canvas (the canvas text
// input in its typing state); the editing layer answers it.
using CanvasTypingProbe = bool (*)(const CKrdDoc* document);
void SetCanvasTypingProbe(CanvasTypingProbe probe);

// The outline of the Text Block command's block (the application's block
// text) at the command's points, as the rubber band shows it.
void DrawTextBlockCommandBand(
    CDC* dc, CViewPort* view, CKrdDoc& document, CPoint3D* points, int count);

// The band the Text Arc command's text (the running command's text) will
// fill, on the command's first three points.
void DrawTextArcCommandBand(
    CDC* dc, CViewPort* view, CKrdDoc& document, CPoint3D* points, int count);

class CKdText : public CObject {
    DECLARE_DYNCREATE(CKdText)

public:
    // Only for dynamic creation: unusable until set up.
    CKdText();
    // Set-up for one text (with its font suffix or none). With `source`
    // and `sourceOnly` and a source of more than three points the source
    // alone gives the attributes; otherwise the application's text settings
    // are read too.
    CKdText(CKrdDoc* document, CViewPort* view, const char* text, int entityID, CTextEntity* source,
        int sourceOnly, int measureOnly);
    ~CKdText() override;
    CKdText(const CKdText&) = delete;
    CKdText& operator=(const CKdText&) = delete;

    // The font suffix: cuts the text at it and builds the logical font
    // with this height. Always 1.
    int ParseFontSpec(int height);
    // Gives the stored text the application's current font when it has no
    // suffix.
    void BuildFontSpec();
    // Angle, width and (with fewer than three points) the text frame into
    // `points` (at least five). The count is not changed.
    void MeasureText(CPoint3D* points, int* count, int perCharacter);
    // One text in its frame: drawn, or with `save` turned into entities.
    void DrawPlainText(CDC* dc, CPoint3D* points, int* count, int save, int outline,
        int perCharacter, int hitRegion);
    // An attribute at points[0]: an attribute entity (type 15) keeping its
    // field codes, or with save-as-vector (and no group key) the outlines of
    // its text with {LENGTH} and {AREA} worked out from the points after
    // the first. 0 when there is no text or no point.
    int SaveAttribute(CDC* dc, CPoint3D* points, int* count);
    // The frame of the text being placed, as a rubber band.
    void DrawTextFrame(CDC* dc, CPoint3D* points, int* count);

    // The renderer. PrepareBaseline returns 1 when the text is too small to
    // draw, else sets the pen and the base-line direction and returns 0.
    int PrepareBaseline(CDC* dc, CPoint3D* corners, int count);
    void DrawText(CDC* dc, CPoint3D* corners, int outline, int perCharacter, int hitRegion);
    // The eight coefficients (x row then y row: u, v, uv, constant) of the
    // bilinear map from the rectangle at source[0] spanning source[1] -
    // source[0] in x and source[2] - source[0] in y onto the destination
    // corners; 0 when the rectangle is degenerate.
    static int FitBilinear(
        const CPoint3D* source, const CPoint3D* destination, double* coefficients);

    // The outputs of one character (closed cubic contours, one after the
    // other, with their sizes).
    void BuildOutlineRegion(CDC* dc, CViewPort* view, int contourCount, const int* sizes,
        const CPoint3D* contours, CRgn* result);
    void FillOutline(
        CDC* dc, CViewPort* view, int contourCount, const int* sizes, const CPoint3D* contours);
    // Closed polylines (`lengths` points each) filled row by row, flat or
    // with the template's gradient. Open pieces are closed in `points`,
    // whose count grows.
    void GradientFillOutline(CDC* dc, std::vector<CPoint3D>& points, std::vector<int>& lengths,
        int* pointCount, int pieceCount);
    // The 3-D effect of one character's contours: each flattened, its copy
    // through the effect transform, painted as the template's effect kind.
    void DrawGlyphEffect(CDC* dc, CViewPort* view, const std::vector<CPoint3D>& contours,
        const std::vector<int>& sizes);
    // The same for the character's closed polylines (`counts` points each).
    void DrawFlatGlyphEffect(CDC* dc, CViewPort* view, const std::vector<CPoint3D>& flat,
        const std::vector<int>& counts);
    // New Bezier curve entities (type 91) of one character, tagged 98 for an
    // enclosing contour, 99 for an enclosed one and 0 otherwise; with a
    // fill effect the extruded form.
    void SaveOutlineAsBeziers(CDC* dc, CTextEntity& params, std::vector<CPoint3D>& contours,
        std::vector<int>& sizes, int* total, int contourCount);

    // Text Art drawing: the object `entityID` along its control lines, one
    // (LineText, the text fitted to the line), two (LineTextFit, between
    // them) or four (the patch); `data` is the caller's copy of its
    // attributes.
    void DrawNewText(CDC* dc, int entityID, CTextEntity& data, int paperColor, int shadow,
        int hitRegion, float spacing);
    // Only the 3-D effect of the object's characters (its kinds 1 to 4),
    // each glyph's outline and its copy through the effect transform;
    // nothing without an effect. `data` is a full copy of its attributes.
    void DrawNewTextEffect(CDC* dc, int entityID, CTextEntity& data, int paperColor, float spacing);
    // The layouts along one path and between two. With `draw` 0 they make
    // the Text Art object and its control lines (LineText with `keepSize`
    // at the text's size along the path, else fitted to it), with 1 they
    // draw the object's characters. 1 done, 0 no path or nothing to lay.
    int LineText(CDC* dc, int pathID, int keepSize, int draw, int hitRegion);
    int LineTextFit(CDC* dc, int firstID, int secondID, int draw, int hitRegion, float spacing);

    // The text commands on picked lines; points[0] (and points[1]) pick
    // them. 1 when the object was made.
    int SaveTextLine(CDC* dc, CPoint3D* points, int* count, int keepSize);
    int SaveTextOnBaseLine(CDC* dc, CPoint3D* points, int count);
    int SaveTextFit(CDC* dc, CPoint3D* points, int count);
    int SaveTextOnTwoLines(CDC* dc, CPoint3D* points, int count);
    // Text in a patch of four lines picked at points[0..3]: the bottom
    // under the first, the sides touching its ends (within 0.5), the top
    // touching neither. The picked lines stay with `keepLines`. 1 made.
    int SaveTextPatch(CDC* dc, CPoint3D* points, int count, int keepLines);
    // The patch layout: with `draw` 0 it picks the lines (their ids into
    // `ids`, in the object's order bottom, top, end side, start side) and
    // makes the object; with 1 it draws the object whose control lines
    // `ids` names. 1 done; 0 for a missing or doubled role, or sides that
    // are not straight when drawing.
    int LayoutTextPatch(CDC* dc, const CPoint3D* points, int* ids, int draw, int hitRegion);
    // The flattened outline of one character of a text laid flat, carried
    // into the patch: its polygons (`counts` points each, `total` in all)
    // are closed and cut into pieces of about a device unit, then mapped.
    // With `draw` 0 they become lines of the template; with 1 they are
    // outlined (`outline`), filled, or with `hitRegion` added to the
    // glyph region.
    void WarpOutlineToPatch(CDC* dc, std::vector<CPoint3D>& points, std::vector<int>& counts,
        int* total, int polygons, int draw, int outline, int hitRegion = 0);
    void MapPointsToPatch(CDC* dc, std::vector<CPoint3D>& points, std::vector<int>& counts,
        int* total, int polygons, int draw, int outline, int hitRegion = 0);
    // A text arc (centre, start, end and, equal to the end, the direction
    // point that runs the text backwards): drawn, or with `save` turned
    // into closed polylines. 0 without text or with fewer than three
    // points. OutlineTextArc fills (`outline` 0) or outlines the glyphs;
    // an arc without sweep, or a text without advance, draws nothing.
    int DrawTextArc(CDC* dc, const CPoint3D* points, int count, int save);
    int OutlineTextArc(CDC* dc, const CPoint3D* points, int count, int outline);
    // The Text Arc command on its beginning, a point on the arc and its end
    // (or centre, start, end and direction point). The text's band: the arc
    // and a second arc as far from it as the text, whose advances fill the
    // arc, is high; inside the arc, outside when the arc runs from the end
    // the user began at. DrawTextArcBand draws it while the arc is placed.
    // SaveTextOnArc makes one Text Art object (code 0, 10 for vertical text;
    // thickness 1, one scale record per byte) whose control line is the arc
    // in 18 segments, running from the user's beginning, as a curve: the
    // text stands on the arc, fitted to it. 1 when made; 0 without text,
    // with fewer than three points, an arc without sweep or a band as deep
    // as the radius.
    void DrawTextArcBand(CDC* dc, CPoint3D* points, int* count);
    int SaveTextOnArc(CPoint3D* points, int count);
    // Text Block's rubber band: the outline of the application's block text
    // from points[0] (turned toward points[1] when given), as wide as its
    // widest row and as high as its rows at the line spacing, moved back by
    // half or all its width for centred or right-aligned text; drawn, and
    // left in points[0..4] (the array holds five). Measured once for a
    // point count and then only moved (TextBlockOutlineCache).
    void DrawRubTextBlock(CDC* dc, CPoint3D* points, int count);
    // Balloon: the text fitted into the closed shape picked at points[0]
    // (a line, curve, Bezier curve, circle or arc, ellipse, elliptic or back
    // arc, New Bezier Curve). FindBalloonGuides cuts the shape's outline at
    // its middle height less and more a twentieth of its height and makes
    // two temporary lines: the outline below the lower cut and the outline
    // above the upper one, each from its cut's leftmost crossing to its
    // rightmost; 1 when both were made (their ids out), 0 otherwise with
    // none left in the drawing. SaveBalloonText fits the text between them
    // (the lower as the bottom), deletes them and, when the fit succeeded and
    // the application's text-art line mode is 0, the shape; 1 when fitted.
    int FindBalloonGuides(const CPoint3D* points, int count, int* picked, int* lower, int* upper);
    int SaveBalloonText(CDC* dc, CPoint3D* points, int count);
    // A Text Art object from up to four points (at least five in the
    // array): one, two or four control lines as the application says; two
    // lines in the shape of the frame's style, or the two given entities.
    // The records' width factor carries the character spacing. With
    // save-as-vector the outlines become entities instead.
    void SaveTextArt(
        CDC* dc, CPoint3D* points, int* count, int firstLine, int secondLine, float spacing);

    // State the callers and the layouts read and set.
    const char* GetText() const { return m_szText; }
    const CString& GetFullText() const { return m_strText; }
    const LOGFONT& GetLogFont() const { return m_logFont; }
    const char* GetFaceName() const { return m_szFaceName; }
    CTextEntity& GetTemplate() { return m_textEntity; }
    double GetHeight() const { return m_dHeight; }
    void SetHeight(double height) { m_dHeight = height; }
    double GetWidth() const { return m_dWidth; }
    double GetAngle() const { return m_dAngle; }
    void SetAngle(double angle) { m_dAngle = angle; }
    int GetAlign() const { return m_nAlign; }
    void SetAlign(int align) { m_nAlign = align; }
    BOOL IsBold() const { return m_bBold; }
    BOOL IsItalic() const { return m_bItalic; }
    void SetVertical(BOOL vertical) { m_bVertical = vertical; }
    void SetSaveAsVector(BOOL on) { m_bSaveAsVector = on; }
    void SetPaperColor(int on) { m_nPaperColor = on; }
    // Off: Text Art outlines become entities instead of being drawn.
    void SetOnScreen(BOOL on) { m_bOnScreen = on; }
    // The region the outlines go to instead of the entity's own in
    // hit-region mode.
    void SetTargetRegion(CRgn* region) { m_pTargetRegion = region; }
    const CPoint3D& GetPen() const { return m_ptPen; }
    CPoint3D GetMin() const { return m_ptMin; }
    CPoint3D GetMax() const { return m_ptMax; }
    void SetEffectMatrix(const double matrix[4][4]);
    // Instead of drawing, each character's glyph contours (flattened, in
    // drawing units, its largest contour first) go to `into`.
    void CollectGlyphContours(GlyphContours* into) { m_pCollect = into; }
    // Text Art between two lines records into `counts` how many characters
    // it drew (element 0) and, from element 1 on, how many entities each
    // of them made.
    void SetCharacterCounts(std::vector<int>* counts) { m_pCounts = counts; }
    // The units per em of the outlines the renderer asks for.
    static constexpr int kEmHeight = 1000;

private:
    // The per-character record (width factor, spacing factor) of character
    // `index`; (1, 1) when the entity has none.
    CPoint3D CharacterRecord(int index) const;
    // The message of a failed routine, only when the outlines become
    // entities: a box inside a paint would come back with every repaint.
    void Report(const char* text) const;
    void Report(UINT stringId) const;
    // A path of a layout; a refusal's message shown as Report does.
    int LoadLayoutPath(TextPath& path, int id, int reverse);
    // 0.11 when `secondStart` lies to the right of the first line, seen
    // from its first to its last point.
    // Whether a character's frame (`corners`, four) lies off the clip box
    // `clip` (device units), even counting what of its glyph may lie
    // outside the frame.
    bool FrameOffClip(const CPoint3D* corners, const RECT& clip) const;
    static double SideOfLines(const CPoint3D* first, int firstCount, const CPoint3D& secondStart);
    // The Text Art object (type 43) with the template's attributes, the
    // text, `records` scale records (1, 1) and these control lines as its
    // members; its id, or 0.
    int CreateTextArt(
        int code, float thickness, int records, const std::vector<ControlLine>& lines);
    // The picked lines as the object's control lines (their kinds raised
    // by 100), then (with `deletePicked`) the picked lines deleted.
    int CreateOnPickedLines(
        int code, float thickness, const int* ids, int lineCount, bool deletePicked = true);
    // DrawText's work; DrawText reports running out of memory.
    void RenderGlyphs(CDC* dc, CPoint3D* corners, int outline, int perCharacter, int hitRegion);
    // The base of each character (start and end along the layout), each
    // measured alone.
    std::vector<std::pair<double, double>> CharacterBases(double spacing);
    // Extends the measured box.
    void Extend(const CPoint3D& point);
    // The Text Arc command's arc and band (text_arc.cpp).
    struct ArcBand;
    bool DefineArcBand(const CPoint3D* points, int count, ArcBand& band);
    // The sum of the text's advances at an em of 1000 in `font`.
    double SumOfAdvances(const LOGFONT& font) const;

    CViewPort* m_pView = nullptr;
    CKrdDoc* m_pDoc = nullptr;
    char m_szText[256] = {};
    CString m_strText;
    int m_nTextLength = 0;
    char m_szFaceName[36] = {};
    LOGFONT m_logFont {};
    BOOL m_bSaveMode = FALSE;
    BOOL m_bDrawMode = FALSE;
    CTextEntity m_textEntity;
    int m_nEntityId = 0;
    double m_dUnitsPerGdi = 0.0;
    double m_dBaseDirX = 1.0;
    double m_dBaseDirY = 0.0;
    CPoint3D m_ptPen;
    double m_dAngle = 0.0;
    double m_dHeight = 0.0;
    BOOL m_bBold = FALSE;
    BOOL m_bItalic = FALSE;
    int m_nAlign = 0;
    double m_dWidth = 0.0;
    BOOL m_bSaveAsVector = FALSE;
    BOOL m_bMeasureOnly = FALSE;
    CPoint3D m_ptMin;
    CPoint3D m_ptMax;
    BOOL m_bVertical = FALSE;
    BOOL m_bPatchMode = FALSE;
    BOOL m_bContourEffect = FALSE;
    BOOL m_bFrameEffect = FALSE;
    int m_nPaperColor = 0;
    BOOL m_bBitmapEffects = FALSE;
    // The pass that draws the 3-D effect alone.
    BOOL m_bEffectPass = FALSE;
    double m_matEffect[4][4] = { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } };
    BOOL m_bOnScreen = FALSE;
    CRgn* m_pTargetRegion = nullptr;
    int m_nPickedEnd1 = 1;
    int m_nPickedEnd2 = 1;
    BOOL m_bOtherSide = FALSE;
    // Text Art with a gradient 3-D effect pointing back: its characters are
    // drawn from the last to the first.
    BOOL m_bReverse = FALSE;
    std::vector<int>* m_pCounts = nullptr;
    // The patch the flat text is carried into (set while a patch with a
    // curved side draws): bottom, top, end side, start side, each from the
    // bottom's start side upwards; the first points and chords of bottom
    // and top; the flat text's box.
    const TextPath* m_pPatchPaths[4] = {};
    CPoint3D m_ptPatchBottom0;
    CPoint3D m_ptPatchTop0;
    double m_dPatchBottomChord = 0.0;
    double m_dPatchTopChord = 0.0;
    CPoint3D m_ptBoxMin;
    CPoint3D m_ptBoxMax;
    GlyphContours* m_pCollect = nullptr;
    // Hands one character's closed contours to the collection.
    void CollectCharacter(const std::vector<CPoint3D>& points, const std::vector<int>& counts);
};
