// CKdDim: the dimension engine. One object serves one operation (a preview,
// the creation of a dimension, drawing, exploding or outlining a stored one):
// the caller builds it, runs one routine and destroys it. The set-up takes a
// snapshot of the application's dimension settings for the document's
// current command and the font of the style string.
#pragma once

#include "dimension/dim_style.h"
#include "entities/draw_entity.h"
#include "geometry/point3d.h"
#include "platform/gdi_objects.h"
#include "platform/object.h"

#include <functional>
#include <string>
#include <vector>

class CDC;
class CKrdDoc;
class CViewPort;

// The dimension commands whose settings the set-up loads.
inline constexpr WORD kDimLinearCommand = 10120;
inline constexpr WORD kDimDistanceOnlyCommand = 10316;
inline constexpr WORD kDimBaselineCommand = 10590;
inline constexpr WORD kDimExtendedCommand = 10069;
inline constexpr WORD kDimAngularCommand = 10121;
inline constexpr WORD kDimArcCommand = 10172;
inline constexpr WORD kDimProgressiveCommand = 10161;
inline constexpr WORD kDimCoordinateCommand = 10181;
inline constexpr WORD kDimRadiusProgressiveCommand = 10162;
inline constexpr WORD kDimChamferCommand = 10178;
inline constexpr WORD kDimDiameterCommand = 10179;
inline constexpr WORD kDimRadiusCommand = 10180;
inline constexpr WORD kDimPulloutCommand = 10015;
inline constexpr WORD kDimBalloonCommand = 10014;

// Where P and Q lie against the line through (x1, y1) and (x2, y2): 0 on
// one side (strictly), 1 on opposite sides, -1 P on the line, -2 Q on it
// (P not), 27 for line points closer than 0.001 in both x and y.
int ClassifyPointsAboutLine(
    double x1, double y1, double x2, double y2, double px, double py, double qx, double qy);

class CKdDim : public CObject {
    DECLARE_DYNCREATE(CKdDim)

public:
    // For dynamic creation only: members constructed, nothing loaded.
    CKdDim();
    // The set-up for one operation. `style` is the stored style string (with
    // or without its font tag; never null, empty for a new dimension);
    // `attributes` gives colour, layer and line style of what is made.
    CKdDim(CKrdDoc* document, CViewPort* view, const char* style, CDrawEntity* attributes);
    ~CKdDim() override;
    CKdDim(const CKdDim&) = delete;
    CKdDim& operator=(const CKdDim&) = delete;

    // The font of the style string's tag (the application's when it has
    // none); the working text is cut before the tag. Returns 1.
    int SetupFont(int height);
    // Appends the font tag to the style unless it has one or is empty;
    // `refresh` first takes the application's current font.
    void AppendFontTag(int refresh);
    // The five-point box of `text` (up to its font tag): on entry points 0
    // and 1 are the base point and the up point; alignment 0 starts, 1
    // centres, 2 ends the box there (8-10 the same).
    void MeasureText(CPoint3D* points, int mode, const char* text, int alignment);

    // The box of a dimension text and its tolerance line between a base and
    // an up point, the tolerance lengthening the measured main text by
    // tolerWidth / mainWidth.
    void FitTextBox(double baseX, double baseY, double upX, double upY, CPoint3D* box,
        const char* text, int alignment, double mainWidth, double tolerWidth);
    // The rubber band of a linear-style dimension: its two outer dimension
    // line pieces (points 6-7 and 8-9) and the box of the text at points
    // 10 and 11, which overwrites points 0-4.
    void DrawLinearPreview(CDC* dc, CPoint3D* points, const char* text, int alignment,
        double mainWidth, double tolerWidth);
    // The rubber band's outline of a text box from its base and up points.
    void DrawTextBoxOutline(CDC* dc, const CPoint3D& base, const CPoint3D& up, const char* text,
        double mainWidth, double tolerWidth);
    // A finished dimension text in its box (five points): the text, or its
    // box when it would be smaller than 3 device pixels.
    void DrawDimensionText(CDC* dc, CPoint3D* box, int* count, const char* text);

    // An arrowhead from `tail` to `tip` with head size `size`: drawn into
    // the device context, or added as an Arrow entity when emitting. 0 when
    // an emitted arrow could not be added.
    int OutputArrow(CDC* dc, const CPoint3D& tail, const CPoint3D& tip, double size);

    // An arrowhead in the four-point form (tail, tip and a size pair):
    // drawn (unless `skipEqualEnds` and tail and tip lie together) or added
    // as an Arrow entity. 0 when an emitted arrow could not be added.
    int OutputArrowForm(CDC* dc, const CPoint3D* form, bool skipEqualEnds);
    // An arrowhead at the end of a polyline whose last two points are the
    // size pair: drawn, or added as one Arrow entity. 0 when refused.
    int OutputArrowPolyline(CDC* dc, std::vector<CPoint3D>& points);
    // A two-point line drawn or added as a line entity; 0 when refused.
    int OutputLine(CDC* dc, const CPoint3D& from, const CPoint3D& to);
    // A text drawn into its box from the base and up points, or added as a
    // Text entity with the box's corners and the font tag; 0 when refused.
    int OutputText(CDC* dc, const CPoint3D& base, const CPoint3D& up, const char* text);
    // What the create routines share once laid out: the dimension entity of
    // `type` with the style (font tag appended) and the points, or, static,
    // the pieces its draw routine emits. 0 when the document refused one.
    int StoreDimension(CDC* dc, const CString& style, CPoint3D* points, int count, BYTE type,
        int (CKdDim::*draw)(CDC*, CPoint3D*, int));
    // The prefix entry (index not 0, or any with `firstPrefix`), the number
    // and the suffix entry (the same with `firstSuffix`).
    CString AffixNumber(
        const char* number, bool firstPrefix = false, bool firstSuffix = false) const;
    // The width of `text` at `height`, measured from the base point (0, 0).
    double TextWidth(const char* text, double height);

    // A stored dimension's text from its base and up points, moved back to
    // leave room for the deviations of section 3, which stand to its right
    // one above the other; `text` and `tolerance` as composed from the
    // style. 0 when an emitted text was refused.
    int OutputStoredText(
        CDC* dc, CPoint3D base, CPoint3D up, const std::string& text, const DimStyleRead& read);
    // The stored text of a style: the prefix (in the working buffer), the
    // number, the suffix, a symmetric tolerance after a blank (joined
    // without one when `spaceBeforeSymmetric` is clear) and a blank before
    // deviations.
    std::string StoredText(const std::string& number, const DimStyleRead& read,
        bool spaceBeforeSymmetric = true) const;
    // Angular and arc-length layouts share the text placement on the arc.
    void PlaceArcText(const CPoint3D& centre, const CPoint3D& middle, double direction,
        bool arcLength, CPoint3D* base, CPoint3D* up);

    // Linear dimensions. The text and dimension-line pieces from the ends
    // of the dimension line in points 6 and 7 (points 6-11 on return); the
    // ends are put in order for the direction sub-mode first.
    void PlaceLinearText(CPoint3D* points, double width, double height, int* align);
    // The four layouts: the twelve points of a linear dimension from the
    // command's two or three points, drawn as a rubber band when `draw` is
    // set. The array is work space with room for twelve points. 1 when laid
    // out, 0 when there was nothing to lay out.
    int LayoutLinearX(CDC* dc, CPoint3D* points, int count, BOOL draw);
    int LayoutLinearY(CDC* dc, CPoint3D* points, int count, BOOL draw);
    int LayoutLinearFree(CDC* dc, CPoint3D* points, int count, BOOL draw);
    int LayoutLinearAuto(CDC* dc, CPoint3D* points, int count, BOOL draw);
    // The layout of sub-mode `mode` (0 for one that is none of the four).
    int LayoutLinear(WORD mode, CDC* dc, CPoint3D* points, int count, BOOL draw);
    // Lays the points out by the engine's direction and writes the linear
    // style into `style`. A direction that is none of the four linear ones
    // is replaced by the remembered one of the command first.
    int BuildLinearStyle(WORD command, CPoint3D* points, int count, CString& style);
    // Stores the linear dimension of the command's points (or, static, its
    // plain pieces); the count becomes 12. 1 when made or when the layout
    // made nothing; 0 when the document refused an entity.
    int CreateLinear(CDC* dc, CPoint3D* points, int* count);
    // Draws (or emits) a stored linear dimension from a copy of its twelve
    // points; 0 when an emitted piece was refused.
    int DrawLinear(CDC* dc, CPoint3D* points, int count);

    // A stored linear dimension laid out again after its point at (oldX,
    // oldY) was dragged to `moved` (a measured point: free along the new
    // line, the application's sub-mode left as it was; an extension start:
    // both starts slide; anything else: the line, the extension ends and
    // the text slide along the extensions); drawn as a band with `draw`.
    // 0 when a direction it needs is too short.
    int RegenerateLinear(CDC* dc, CPoint3D* points, double oldX, double oldY,
        const CPoint3D& moved, BOOL draw, int count);
    // A stored coordinate dimension after a drag: 0 for a text point; a
    // leader end or start that would pass the other end is not moved.
    int RegenerateCoordinate(CDC* dc, CPoint3D* points, double oldX, double oldY,
        const CPoint3D& moved, BOOL draw, int count);

    // Baseline and extended chains of linear dimensions from the points
    // (the last is the text point): previewed with `draw`, else created.
    int LayoutBaseline(CDC* dc, CPoint3D* points, int count, BOOL draw);
    int LayoutExtended(CDC* dc, CPoint3D* points, int count, BOOL draw);

    // Angular dimensions: the nine stored points (centre, arc ends, two
    // extension lines, text base and up points) from the centre, the
    // beginning and end points and the text point; the text in the working
    // buffer. 0 for a ray too short for the view or coincident rays.
    int PreviewAngular(CDC* dc, CPoint3D* points, int count, BOOL draw);
    int CreateAngular(CDC* dc, CPoint3D* points, int* count);
    int DrawAngular(CDC* dc, CPoint3D* points, int count);
    // Arc-length dimensions of the circle arc picked at point 0, the text
    // at point 1: eleven stored points (centre, dimension arc ends, two
    // extension lines, the measured arc's ends, text base and up points).
    int PreviewArcLength(CDC* dc, CPoint3D* points, int count, BOOL draw);
    int CreateArcLength(CDC* dc, CPoint3D* points, int* count);
    int DrawArcLength(CDC* dc, CPoint3D* points, int count);
    // A stored angular dimension (*count points) laid out again after its
    // point near (oldX, oldY) (within 0.5; the centre when none is) moved
    // to `moved`: an arc end turns onto the new ray at the old radius, an
    // extension end lengthens both lines at that end, a text point moves
    // the arc radially, the centre carries the arc ends at the old radius.
    // With `draw` the rubber band, else the points (text points rewritten);
    // the text in the working buffer. 0 when refused (a direction lost, a
    // sweep under 1 degree).
    int RegenerateAngular(CDC* dc, CPoint3D* points, double oldX, double oldY,
        const CPoint3D& moved, BOOL draw, int* count);
    // A stored arc-length dimension (eleven points) after a drag: a point
    // of the measured arc keeps the dimension arc's offset from the chord
    // and its side, an extension end sets the gap or overshoot, the
    // dimension arc follows its first end. 0 for a text point, no
    // movement or a rebuild that refuses.
    int RegenerateArcLength(CDC* dc, CPoint3D* points, double oldX, double oldY,
        const CPoint3D& moved, BOOL draw, int* count);
    // An arc-length dimension of the arc centre, start and end in points 0
    // to 2 (start equal to end: the full circle) with its dimension arc
    // through (x, y); the array needs room for eleven points, the text is
    // left in the working buffer. 0 when refused (radius or offset under 3,
    // sweep under 1 degree).
    int RebuildArcLength(CDC* dc, CPoint3D* points, int count, double x, double y, BOOL draw);
    // A stored dimension of the attribute's kind ('K', 'Q', 'J', 'M', 'P'
    // or 'L') laid out again after its point at (oldX, oldY) moved to
    // `moved`, by the kind's routine above; 0 for another kind. The array
    // must hold *count + 10 points and never fewer than 12; chamfer and
    // radius dimensions may change *count and `style`.
    int RegenerateDimension(CDC* dc, CPoint3D* points, double oldX, double oldY,
        const CPoint3D& moved, BOOL draw, int* count, CString& style);

    // Coordinate dimensions: the six points (leader start and end, the
    // reference and measured points, the text base and up points) from the
    // reference, the measured point and the text point; drawn as a rubber
    // band with `draw`. 0 with fewer than three points.
    int LayoutCoordinate(CDC* dc, CPoint3D* points, int count, BOOL draw);
    // Stores one coordinate dimension (or its plain pieces); the count
    // becomes 6. 0 only when the document refused an entity.
    int CreateCoordinate(CDC* dc, CPoint3D* points, int* count);
    // Draws or emits a stored coordinate dimension; 0 when refused.
    int DrawCoordinate(CDC* dc, CPoint3D* points, int count);

    // Refits the text of a stored linear (or radius and diameter) dimension
    // of the engine's attribute type, from a copy of its points and its
    // style in the working buffer. To a new text height: the height vector
    // is scaled and, for centred text on a dimension line between the
    // extension lines, the inner piece ends keep one text height clear of
    // the text (or go to the line's ends when it does not fit). To a new
    // precision and format: with the text centred above or below such a
    // line, the inner piece ends move by half the change of the text width
    // each. 0 for another kind or too few points.
    int RefitTextForHeight(CPoint3D* points, int count, double height);
    int RefitTextForFormat(CPoint3D* points, int count, int precision, int format);

    // Chamfer dimensions: the length of the line segment picked at point
    // 0, on a leader from its middle through the following points to the
    // text point. The layout leaves n + 4 points (the segment's ends, the
    // leader from the text end back to the middle, the text base and up
    // points) in the array, which must hold count + 4 points; with `draw`
    // it draws the rubber band. 1 when laid out, 0 when nothing was picked.
    int LayoutChamfer(CDC* dc, CPoint3D* points, int count, BOOL draw);
    int CreateChamfer(CDC* dc, CPoint3D* points, int* count);
    int DrawChamfer(CDC* dc, CPoint3D* points, int count);
    // A stored chamfer (`count` points) rebuilt after its point at (oldX,
    // oldY) moved to `moved`: moving the arrowhead point drags the segment
    // along, moving a segment end changes the length; the text points and
    // a position that matches no point change nothing (0). With `preview`
    // the rubber band; else the points, count and `style` (alignment
    // letter updated) are rewritten. The array must hold count + 4 points.
    int RegenerateChamfer(CDC* dc, CPoint3D* points, double oldX, double oldY,
        const CPoint3D& moved, BOOL preview, int* count, CString& style);
    // The chamfer laid out again from the command points (the middle, the
    // leader, the text end), the segment's ends and its length, the text
    // from the stored style; above and below, a last leg shorter than the
    // text's lead is pushed out to it.
    int RebuildChamfer(CDC* dc, CPoint3D* points, int* count, const CPoint3D& s0,
        const CPoint3D& s1, double length, BOOL preview);
    // Pullouts: an Arrow with its head at point 0 along the points, and the
    // pullout text's lines (Text entities) placed at the last point as a
    // chamfer's text is. The array must hold count + 2 points. With `draw`
    // the rubber band (leader and the block's box), else the entities; 0
    // when nothing was made or drawn.
    int LayoutPullout(CDC* dc, CPoint3D* points, int count, BOOL draw);
    int CreatePullout(CDC* dc, CPoint3D* points, int* count);

    // Progressive dimensions: from the reference (point 0) to each of the
    // following points but the last (the text location), measured along X
    // or Y by the direction sub-mode, one dimension of nine points per
    // point, their dimension lines end to end through the text location.
    // The step builders lay out one step (previous point, measured point,
    // aligned text location) into `step` (room for nine points); 0 when
    // the point lies at the reference along the axis.
    int BuildProgressiveStepX(CDC* dc, CPoint3D* step, int count, BOOL draw);
    int BuildProgressiveStepY(CDC* dc, CPoint3D* step, int count, BOOL draw);
    int PreviewProgressive(CDC* dc, CPoint3D* points, int count, BOOL draw);
    // One entity per point with consecutive ids; the row stops at a point
    // at the reference. 0 when the document refused an entity.
    int CreateProgressive(CDC* dc, CPoint3D* points, int* count);
    int DrawProgressive(CDC* dc, CPoint3D* points, int count);
    // Radius progressive dimensions: the distances of the points from the
    // centre (point 0) on the ray through the text location (the last
    // point); seven points per measured point. Previewed with `draw`, else
    // created.
    int BuildRadiusProgressive(CDC* dc, CPoint3D* points, int count, BOOL draw);
    int PreviewRadiusProgressiveStep(CDC* dc, CPoint3D* points, int count);
    int CreateRadiusProgressive(CDC* dc, CPoint3D* points, int* count);
    int DrawRadiusProgressive(CDC* dc, CPoint3D* points, int count);
    // A progressive row (or radius progressive row) laid out again after
    // the point at (gx, gy) of entity `id` (its stored points `edited`)
    // moved to `moved`; the row is the run of entities of consecutive ids
    // with the same point 0. With `preview` the rubber band; else the
    // row's entities are rewritten and marked (flag bit 8). 0 for a text
    // point, no movement or (progressive) an oblique dimension line. The
    // application's sub-mode is left as found.
    int RegenerateProgressive(CDC* dc, int id, const CPoint3D* edited, double gx, double gy,
        const CPoint3D& moved, BOOL preview, CString& style);
    int RegenerateRadiusProgressive(CDC* dc, int id, const CPoint3D* edited, double gx, double gy,
        const CPoint3D& moved, BOOL preview, CString& style);
    // The row's entities from *id on rewritten from the command points
    // (reference, measured points, text location); *id ends at the last
    // written. 0 with fewer than two points (or a step that fails).
    int UpdateProgressiveEntities(CDC* dc, int* id, CPoint3D* points, int count, CString& style);
    int UpdateRadiusProgressiveEntities(
        CDC* dc, int* id, CPoint3D* points, int count, CString& style);
    // A circle or arc (centre, start, end) drawn, or added as an entity; 0
    // when refused.
    int OutputCircleArc(CDC* dc, const CPoint3D& centre, const CPoint3D& start, const CPoint3D& end);
    // The full circle of `size` across about the start of a row's first
    // dimension line; 0 when refused.
    int OutputOriginMark(CDC* dc, const CPoint3D& at, double size);

    // Balloons: the leader through the points to a circle about the last
    // one (balloon size text heights across) with the text centred in it.
    // With `preview` the rubber band, else the Arrow, Circle and Text are
    // added (TRUE when all three were).
    BOOL PreviewBalloon(CDC* dc, CPoint3D* points, int count, BOOL preview);
    int CreateBalloon(CDC* dc, CPoint3D* points, int* count);
    // The box of the balloon text centred at `centre`, its height reduced
    // so that it is at most (balloon size - 0.5) heights wide.
    void FitBalloonText(const CPoint3D& centre, CPoint3D* box);

    // Radius and diameter dimensions of the circle or arc picked at point
    // 0, the text reached through the following points (the last is the
    // text point). The layouts write n >= 12 points (arrows 0-1 and 2-3,
    // the measured pair 4-5, a line 6-7, the leader 8..n-3, the text base
    // and up points) into the array, which must hold count + 10 points and
    // never fewer than 12; with `draw` they draw the rubber band instead.
    // 1 when laid out, 0 when there is nothing to dimension.
    int LayoutDiameter(CDC* dc, CPoint3D* points, int count, BOOL draw);
    int LayoutRadius(CDC* dc, CPoint3D* points, int count, BOOL draw);
    // The layout of `command` (diameter or radius) without drawing, and
    // the style it leaves; a sub-mode that is none of the four is replaced
    // by the one the command remembers first.
    int BuildRadiusStyle(WORD command, CPoint3D* points, int count, CString& style);
    // Stores the dimension (or, static, its plain pieces); the count
    // becomes n. 1 when made or when the layout made nothing; 0 when the
    // document refused an entity.
    int CreateDiameterRadius(CDC* dc, CPoint3D* points, int* count);
    // Draws (or emits) a stored radius or diameter dimension of any number
    // of points; 0 when an emitted piece was refused.
    int DrawDiameterRadius(CDC* dc, CPoint3D* points, int count);
    // A stored radius or diameter (`count` points) rebuilt after its point
    // at (oldX, oldY) moved to `moved`, by what the move means: the text
    // point, the arrowhead point on the circle, the centre, a leader point.
    // 0 for a text point, no movement, a point the layout cannot move, or
    // a text point ending inside the circle. With `preview` the rubber
    // band; else the points (room for count + 10), count and `style`.
    int RegenerateDiameterRadius(CDC* dc, CPoint3D* points, double oldX, double oldY,
        const CPoint3D& moved, BOOL preview, int* count, CString& style);
    // The layouts about a given centre and arc point, the text from the
    // stored style: code 1 outside, 2 leader, 3 leader and line.
    int RebuildRadius(CDC* dc, CPoint3D* points, int count, double cx, double cy, double ax,
        double ay, int code, BOOL draw);
    int RebuildDiameter(CDC* dc, CPoint3D* points, int count, double cx, double cy, double ax,
        double ay, int code, BOOL draw);
    // The point (px, py) against the segment (x1, y1)-(x2, y2): 2 at the
    // first end, -1 outside the segment's box (grown by 0.001), -27 for a
    // segment too short to tell (distance not written), else 1 on the line
    // (offset under 0.001) or 0; the distance is the horizontal or vertical
    // offset from the line.
    static int TestPointOnSegment(
        double x1, double y1, double x2, double y2, double px, double py, double* distance);

    // The outline of a stored dimension (its kind's points and text box)
    // in place of its points. `points` must hold the outline.
    void BuildOutlinePoints(int typeCode, std::vector<CPoint3D>& points, int* count);

    // The style of `kind` from the engine's members (without font tag).
    CString FormatStyle(char kind) const;
    // Reads a style (the working text) back into the members; returns what
    // was read.
    DimStyleRead ReadStyle(char kind);

    CViewPort* m_pView = nullptr;
    CKrdDoc* m_pDoc = nullptr;
    char m_szText[256] = {};
    CString m_strStyle;
    char m_szFaceName[36] = {};
    LOGFONT m_logFont {};
    CDrawEntity m_attr;
    WORD m_nCommand = 0;
    int m_nPrecision = 0;
    int m_nFormat = 0;
    int m_nPrefix = 0;
    int m_nSuffix = 0;
    CString* m_pPrefixList = nullptr;
    CString* m_pSuffixList = nullptr;
    CString m_strToler1;
    CString m_strTolerUpper;
    CString m_strTolerLower;
    int m_nTolerType = 0;
    double m_dTolerSize = 0.0;
    int m_nExtType = 0;
    double m_dExtLength = 0.0;
    double m_dExtGap = 0.0;
    double m_dExtOvershoot = 0.0;
    int m_nTextOrientation = 0;
    int m_nTextLocation = 0;
    int m_nLinePosition = 0;
    WORD m_wLayoutFlags = 0;
    WORD m_wDirection = 0;
    int m_nReserved[3] = {};
    int m_nExtraArrow = 0;
    int m_nArrowType = 0;
    double m_dArrowSize = 0.0;
    double m_dLineOffset = 0.0;
    int m_bStatic = 0;
    int m_nOutPoints = 0;
    double m_dBalloonSize = 0.0;
    char m_szPlusMinus[8] = {};
    double m_dTextHeight = 0.0;
    int m_nTextAlign = 0;
    int m_bEmit = 0;
    // The coordinate layout's leader runs along x: recorded in the style,
    // so drawing need not guess it from the points.
    int m_bHorizontalLeader = 0;
    // The pullout command's whole text (the working buffer holds at most
    // 255 bytes of it).
    std::string m_strPullout;

private:
    // The start the linear layouts share: too short for the view (0), else
    // the text composed for `distance` and its widths (1).
    int StartLinearLayout(double distance, double* width, double* mainWidth, double* tolerWidth);
    // X (vertical clear) and Y (set) layouts share one routine.
    int LayoutLinearAxis(CDC* dc, CPoint3D* points, int count, BOOL draw, bool vertical);
    // The text of a new dimension in the working buffer: the number with
    // its prefix and suffix and, by the tolerance type, the symmetric
    // tolerance; the longer deviation widens the box. Returns the text's
    // width plus the deviation's (at the tolerance size).
    // `firstPrefix` puts prefix entry 0 in front as well, `firstSuffix`
    // suffix entry 0 behind.
    double ComposeText(const std::string& number, double height, double* mainWidth,
        double* tolerWidth, bool firstPrefix = false, bool firstSuffix = false);
    // Whether the sub-mode measures a progressive row along X (10326) or Y
    // (10327); with any other the row is neither previewed nor made.
    bool HasProgressiveAxis() const;
    // One progressive step along X or (alongY) Y.
    int BuildProgressiveStep(CDC* dc, CPoint3D* step, BOOL draw, bool alongY);
    // The seven points of each measured point of a radius progressive row
    // handed to `each` with the point's index (none for one at the centre).
    void LayRadiusProgressive(
        const CPoint3D* points, int count, const std::function<void(int, CPoint3D*)>& each);
    // A stored row's location, orientation and extension type from the
    // working style.
    int ReadRowStyle(char kind);
    // The end of a chamfer layout: the band drawn (0), or the stored points
    // written from the segment's ends, the leader and the text points
    // (their count).
    int EndChamferLayout(CDC* dc, CPoint3D* points, const std::vector<CPoint3D>& leader,
        CPoint3D a, CPoint3D b, const CPoint3D& s0, const CPoint3D& s1, const char* text,
        double textWidth, double tolerWidth, BOOL draw);
    // The radius and diameter layouts share one routine: the circle picked,
    // then laid out about its centre (`rebuild` 0), or, rebuilding a stored
    // one, about a given centre in layout code `rebuild`.
    int LayoutRadial(CDC* dc, CPoint3D* points, int count, BOOL draw, bool diameter);
    int LayoutRadialAbout(CDC* dc, CPoint3D* points, int count, BOOL draw, bool diameter,
        const CPoint3D& c, double r, int rebuild);

    // Step 8 of the set-up: the settings of the current command's kind.
    void LoadKindSettings();
    // The width of `text` in world units at the text height given by the
    // device length of the box's height.
    double MeasureWidth(const char* text, double deviceHeight) const;
};
