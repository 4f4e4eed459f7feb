// CKrdCmdExec: carries out the document's immediate edit commands on the
// selection (transforms, selection commands, clipboard, draw order, undo and
// redo, measuring, fills and effects). Built on the stack for one command and
// destroyed; it works on the document it was made for and owns nothing.
#pragma once

#include "geometry/point3d.h"
#include "platform/object.h"
#include "platform/types.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class CKrdDoc;
class CEntity;
class CGroup;
struct LOGFONT;
class CViewPort;
class CDC;
struct CHandleRecord;

// Every command method returns 1 when it did the command and 0 when it did
// not; the caller reports the failure. The command points are the caller's
// copy and a method may overwrite them.
class CKrdCmdExec : public CObject {
    DECLARE_DYNCREATE(CKrdCmdExec)

public:
    // Dynamic creation sets neither member.
    CKrdCmdExec() = default;
    explicit CKrdCmdExec(CKrdDoc* document);
    ~CKrdCmdExec() override = default;

    CKrdDoc* GetDocument() const { return m_document; }

    // Each part of the executor adds its methods in a block of its own below,
    // named by the file that defines them.

    // Keystroke-macro recording (macro_record.cpp). WriteMacroRecord writes
    // the block of a carried-out command (`keyFlags`: 4 Shift, 8 Ctrl) to
    // the recording's file; OpenMacroRecordFile asks for the file to record
    // into and opens it (null when cancelled or when it cannot be opened,
    // which is said). MacroRecordId is the id a command is recorded under,
    // 0 for the commands that are never recorded.
    void WriteMacroRecord(std::FILE* file, WORD command, int keyFlags);
    std::FILE* OpenMacroRecordFile();
    static WORD MacroRecordId(WORD id);

    // Undo and redo, measuring, section cutoff and contour offset
    // (krd_cmd_exec_undo.cpp, krd_cmd_exec_measure.cpp,
    // krd_cmd_exec_section.cpp, krd_cmd_exec_offset.cpp).
    // Undo takes back the newest step of the undo list and Redo reapplies
    // the newest of the redo list; either does nothing when its list is empty.
    void Undo();
    void Redo();
    // The direction and distance from the first point to the second; 0 with
    // fewer than two points.
    int MeasureAngleDistance(CPoint3D* points, int count);
    // The angle between the two lines picked at the first two points; 0 with
    // fewer points or when a pick finds no line.
    int MeasureLineAngle(CPoint3D* points, int count);
    // The area of the polygon through the points, closed when it is open.
    int MeasureArea(std::vector<CPoint3D>& points, int count);
    // Section Cutoff (10312) and Section Delete (10313) in the box of the
    // first two points; 0 with fewer points or when the document refused a
    // piece (the drawing is then as it was).
    int SectionCutoff(WORD command, const CPoint3D* points, int count);
    // Puts (x, y) into the list, kept in order of distance from (x0, y0),
    // unless an entry lies at a distance within the tolerance of its own.
    void InsertByDistance(
        std::vector<CPoint3D>& list, double x0, double y0, double x, double y, double tolerance);
    // Extend (10428 picks the line at the first point, 10628 takes the last
    // hit): the end moves to the foot of the perpendicular from the second
    // point on the line through the end segment. In feedback mode the
    // points receive the moved end segment and the line stays as it was.
    int Extend(WORD command, CPoint3D* points, int count, int feedback);
    // Point editing at the document's last hit (its entity, index and
    // point): Break (10626) hides the entity and makes the pieces before and
    // after the hit point, Remove a point (10625) takes the hit point out
    // while the entity keeps its fewest points, Add a point (10627) puts the
    // first collected point before the hit index. Text Art members are not
    // handled: 0.
    int BreakAtHitPoint();
    int RemoveHitPoint();
    int AddPointAtHit(const CPoint3D* points, int count);
    // Inserts (x, y) into the list ordered by its angle about (cx, cy),
    // angles running on from the first entry's, unless an entry's angle is
    // within 0.01 of its own; `angles` holds the entries' angles.
    void InsertByAngle(std::vector<CPoint3D>& list, double cx, double cy, double x, double y,
        std::vector<double>& angles);
    // The crossings of segment p1-p2 with the circle, circular arc, ellipse,
    // elliptic or back arc `id`:
    // their number (0, 1 or 2; 27 when the line passes the circle), the first
    // in (x1, y1), which carries a reference point in, a hit and the nearer
    // one to it when there are two.
    int IntersectSegmentWithEntity(
        CPoint3D p1, CPoint3D p2, double& x1, double& y1, double& x2, double& y2, int id);
    // The closed contour `distance` beside a closed contour (its last point
    // repeats the first), made as line objects, the last one's id going to
    // `lastId` and every id to `created`: outside (1) it runs on the left of
    // the points as given, inside (0) the points are reversed first.
    // OffsetContour takes them as given. Where the offset crosses itself
    // (a notch narrower than twice the distance) the loop is left out. 1
    // done, also when nothing is left; 0 when the offset came out too short.
    int OffsetContourSide(std::vector<CPoint3D>& points, int count, int* lastId, int outside,
        double distance, int index, std::vector<int>* created = nullptr);
    int OffsetContour(std::vector<CPoint3D>& points, int count, int* lastId, int outside,
        double distance, int index, std::vector<int>* created = nullptr);
    // The same offset, on the left of the points, into `pieces` only: closed
    // polylines, and open ones where loops were cut away. 1 done, 0 when it
    // came out too short.
    static int OffsetContourGeometry(const CPoint3D* points, int count, double distance,
        std::vector<std::vector<CPoint3D>>& pieces);
    // 1 when the contour runs counter-clockwise (y up), -1 clockwise, 0
    // with no area.
    static int ContourOrientation(const CPoint3D* points, int count);
    // Orders points lying on the ray from `start` through the second point
    // by their distance from `start`.
    static void SortAlongSegment(CPoint3D start, CPoint3D* points, int count);

    // Trim (krd_cmd_exec_trim.cpp). Trim and Trim Two Lines (10155, 10156)
    // cut the first listed entity where the entity nearest the first point
    // crosses it; the pieces stay, the ones to be removed selected. 0 with
    // nothing listed, no cutting entity or no crossing. Trim between Two
    // Lines (10424) keeps the parts of the entity picked at point 1 outside
    // its crossings with the lines picked at points 2 and 3.
    struct TrimPick {
        int trimmedId = -1;
        int cutterId = -1;
        int trimmedSegment = 0;
        int cutterSegment = 0;
    };
    int Trim(WORD command, CPoint3D* points, int count);
    int TrimAgainstLine(WORD command, CPoint3D* points, int count);
    int TrimBetweenLines(CPoint3D* points, int count);
    // The crossing of the two picked segments (or curves) nearest the point
    // coming in; it goes out there. 1 found, 0 not.
    int IntersectAtPick(CPoint3D& point, const TrimPick& pick);

    // Segment (krd_cmd_exec_segment.cpp, 10052): the line, curve, ellipse,
    // circle or arc picked at the point becomes the application's segment
    // count of pieces of equal length; a selected source gives selected
    // pieces. 0 when nothing is picked, the path has no length or the count
    // is below 1.
    int Segment(CPoint3D point);
    // What the division carries from one stretch of a path to the next: the
    // length since the last cut, the step, the piece being built and the
    // ids made.
    struct DivideState {
        double carried = 0.0;
        double step = 0.0;
        std::vector<CPoint3D> piece;
        std::vector<int> made;
    };
    // Cuts the path (closed: its end meets its start) into pieces of the
    // step's length as lines; a stretch after the first (chunk above 0)
    // continues the piece being built. 1.
    int DivideAlongPath(
        int chunk, int closed, const std::vector<CPoint3D>& path, DivideState& state);
    // A circle (from the direction of the pick) or an arc (counter-clockwise
    // from its start) as `sections` arcs of equal angle; their ids to
    // `made`. 0 for fewer than three points or no sections.
    int DivideCircleArc(
        const std::vector<CPoint3D>& points, CPoint3D pick, int sections, std::vector<int>& made);

    // Join Endpoints (10195) and Stretch (10196) in the section spanned by
    // the first two points (krd_cmd_exec_join.cpp), on the lines of visible,
    // editable layers (only the selected ones when the selected-objects
    // option is set and something is selected). Join moves the line ends
    // (every vertex of lines, curves and arrows with the endpoints-only
    // option off) inside it to their mean, z 0; 0 when none is inside.
    // Stretch moves every point inside by the third point to the fourth; 1.
    // Neither moves an arrow's head.
    int JoinEndpoints(const CPoint3D* points, int count);
    int StretchSection(const CPoint3D* points, int count);

    // Smooth Line (10079), Selection Ortho (10050), Break Line (10067) and
    // Curve to Line / Line to Curve (10064, 10065) on the selected lines
    // (krd_cmd_exec_smooth.cpp); lines of line type 0xFF are left to
    // themselves by all but Smooth. Smooth keeps the ends and the mean of
    // every run of five inner points (a last run of two to four too) and
    // makes the line a curve; 0 without a selected line or curve. Ortho
    // puts the segments within the ortho tolerance (+0.25 degree) of an axis
    // on it. Break replaces each selected polyline by its two-point lines,
    // selected. The others return 1.
    int SmoothLine();
    int SelectionOrtho();
    int BreakLine();
    int ChangeLineCurve(int from, int to);
    // The angle at b between b->a and b->c in degrees; 0 when either has no
    // length.
    static double SegmentAngle(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c);

    // Group keys, Explode and Vector Convert (krd_cmd_exec_groups.cpp), on
    // every selected entity (not only the 200 the list names). Group Define
    // (10190) gives them the lowest free key; Group Explode (10188) frees
    // each key they carry from every entity that has it and deselects all.
    // Explode (10437: dimensions, symbols, points, arrows) and Vector
    // Convert (10438: curved kinds, hatches) replace each selected entity of
    // their kinds that the converter makes plain entities of; the new ones
    // are selected, only the replaced ones erased. Each leaves one undo step,
    // or, with `ownStep` false, leaves what it did in the journal of the
    // command that called it, whose step it is part of.
    void GroupDefine();
    void GroupExplode();
    void ExplodeOrVectorize(WORD command, bool ownStep = true);

    // Align Drawing (10624, krd_cmd_exec_align.cpp): the drawing moved from
    // the first point to the second; with four points also scaled by the
    // second distance over the first (the drawing unit too) and turned from
    // the first direction to the second about the new location, z 0. Text
    // Art objects stay (their members move). Points 0 and 2 equal, or fewer
    // than two points, change nothing. 1.
    int AlignDrawing(const CPoint3D* points, int count);

    // Text Alignment (10623, exec_align_text.cpp): the Text Art at the first
    // point is turned and moved so that its path starts the alignment gap
    // beyond the last point of the path of the Text Art at the second point,
    // running on in the direction that path ends in (a curve path's last
    // drawn segment). 0 when either pick finds no Text Art.
    int AlignText(const CPoint3D* points, int count);
    // Text to Left, Right, Center (10459-10461): every Text Art object whose
    // control lines lie inside the box of points 1 and 2 moves along x so
    // that its left edge, right edge or middle stands at the x of the last
    // point (of point 1 with two points). 0 for fewer than two points.
    int AlignTextArt(WORD id, const CPoint3D* points, int count);
    // Zoom text and Scale text (10462, 10463): the Text Art inside the box
    // of points 1 and 2 scaled about point 3 so that the corner of the
    // text's box farthest from its origin (P1) goes to point 4; Zoom text
    // keeps the proportions. With three points the factors of the last run
    // are used. Mode 1 is the preview: at the third point it keeps the
    // text's box in the command's first two picks; with four it writes
    // after the cursor point the new box (two corners) and the line from
    // point 3 to point 4, and answers 1. Mode 0 answers 1 when a text
    // changed. Changed text ends unselected.
    int ScaleTextArt(WORD id, std::vector<CPoint3D>& points, int count, int mode);
    // Units (10137, exec_tools.cpp): the true length of the distance between
    // the first two points, typed with the command or asked in the Units
    // dialog, sets the drawing unit. 0, with nothing changed, for two points
    // together or a length that is not above 0; 1 otherwise (also Cancel).
    int SetUnits(const CPoint3D* points, int count);
    // Erase Last (10371): the newest top-level object, or every top-level
    // object going down from it under its nonzero group key, erased with an
    // undo record.
    void EraseLast();
    // Options (10300) and Align && Distribute (10761), through the dialogs
    // of exec_dialogs.h.
    void ShowOptions();
    void AlignAndDistribute();

    // The cookie cutter (10965, krd_cmd_exec_cookie.cpp): the first listed
    // entity, a closed shape, stamped at the first point (moved by the
    // point less handle 0) cuts what the stamp touches: a closed shape
    // becomes a cookie-cut group of its copy (fill kind 98) and a copy of
    // the cutter (99), or a cookie-cut group takes one more cutter; an open
    // shape keeps its pieces outside the stamp. With Keep Cookie a copy of
    // the stamp stays, in the last cut group's fill and selected. 0 without
    // a point, a listed closed cutter or a shape under the stamp.
    int CookieCut(WORD command, const CPoint3D* points, int count);
    // Wrap around grid (10952, extrude_depth.cpp): the selection's first
    // text, dropped on a 3-D solid (the nearest entity under the first point
    // other than the selection; a cookie-cut solid gives its first 3-D
    // member), becomes extruded lettering on it. 0 when nothing there wraps.
    int WrapAroundGrid(const CPoint3D* points, int count);
    static int CanBeCookieCut(CEntity* entity);
    // The outline of a cookie-cut group as one new closed polyline (type 1,
    // the current attributes): its material less every cutter that overlaps
    // it, a cutter wholly inside kept as a hole the outline reaches along a
    // bridge; the largest piece when the cutters part the material. Its id,
    // or 0 for anything but a cookie-cut group or when nothing is left. The
    // group is not changed.
    int BuildOutlineEntity(CEntity* group);
    int MakeCutterCopy(CEntity& cutter, const CPoint3D& offset);
    int CutOpenShape(CEntity& shape, const std::vector<CPoint3D>& cutter);
    CGroup* MakeCookieGroup(CEntity& shape, int cutterCopy);
    void AddCutterToCookieGroup(int cutterCopy, CGroup& group);

    // Selection commands, clipboard, handle and point moves, resize by
    // handle (exec_select.cpp, exec_select_window.cpp, exec_clipboard.cpp,
    // exec_handles.cpp). Mouse key state: 4 Shift, 8 Control.
    //
    // The object under the first command point: selected alone, or toggled
    // with Shift; a pick on nothing deselects everything.
    void PickAtPoint(int keyState);
    // A window dragged between the first two points: entities wholly inside
    // (enclosure), or touching it with Control (crossing), become selected,
    // or toggle with Shift. Fewer than two points do nothing.
    void SelectByWindow(CPoint3D* points, int count, int keyState);
    void SelectInWindow(CViewPort* view, CPoint3D* points, int count, int keyState);
    // The search of a window select: every entity on a selectable layer
    // whose screen rectangle in the view lies within the device box (meets
    // `window`, when crossing) is handed to `take`, in the walk's order.
    static void FindInWindow(CKrdDoc& doc, CViewPort* view, const CPoint3D (&box)[2],
        const CRect& window, bool crossing, const std::function<void(CEntity&)>& take);
    // In point-select mode: the vertices of the opened line inside the
    // window become its selected vertices (with Shift they toggle). Nonzero
    // when the window was taken that way.
    int SelectPointsInWindow(
        CKrdDoc* document, const CPoint3D* corners, const CRect& window, int keyState);
    // Sets one entity's selected state (flag 0 or 1) with extra flag bits
    // (-1 for none); 1 when its state changed. With a device point a group
    // that owns its members is taken only when the point falls on a member.
    int SelectEntity(CViewPort* view, int id, int select, int extraBits, const CPoint* point);
    // The selection dialog; 1 after selecting, 0 when cancelled.
    int SelectByType();
    // The application's type mask when it holds any type (then cleared),
    // else the dialog.
    int RepeatSelectByType();
    // Selects the visible, editable entities whose type code has a nonzero
    // byte in the 100-byte mask, with the rest of their group key's group.
    void SelectByTypeMask(const BYTE* mask);
    // The outline of an entity in world points (replacing `outline`); 1 for
    // the kinds with an outline of their own, 0 when it is the stored points.
    int GetEntityOutline(int id, std::vector<CPoint3D>& outline);
    // The device box of the entity's outline in the view.
    void GetEntityExtent(CViewPort* view, int id, std::vector<CPoint3D>& buffer, CPoint3D* minimum,
        CPoint3D* maximum);

    void SelectAll();
    // The selection onto the clipboard in the drawing's own format, with a
    // picture of it; nothing without a selection.
    void CopySelection();
    // Erases the selected entities with an undo record each.
    void EraseSelection();

    // 1 always: the handles follow a moved point.
    int FinishPointMove(WORD id, CPoint3D* points, int count);
    // Moves the grabbed box handle of the last-hit entity to the first point.
    int MoveBoxHandle(CPoint3D* points, int count);
    // The resize handles (10487-10502) and the 3-D grid handle moves; 0
    // without a point. A click on a handle resizes the handle entity; after
    // a drag only handle 0 follows.
    int ResizeByHandle(WORD id, CPoint3D* points, int count);

    // Transforms of the selection (exec_transform.cpp, exec_rotate.cpp,
    // exec_mirror.cpp, exec_draw_order.cpp). Point buffers are the caller's
    // growable vectors: no entity is too long for them.
    static void TransformPoints2D(CPoint3D* points, int count, CPoint3D centre, double scaleX,
        double scaleY, double sine, double cosine, int mirrorMode);
    // The entity's defining points, transformed, into `out` (grown to fit);
    // *count becomes their number. A negative id transforms the first
    // *count points already in `out`.
    void TransformEntity(int id, std::vector<CPoint3D>& out, int* count, CPoint3D offset,
        CPoint3D centre, double scaleX, double scaleY, double sine, double cosine, int mirrorMode,
        double preRotation);
    int MoveSelection(CPoint3D from, CPoint3D to);
    int ScaleSelection(WORD id, const CPoint3D* points, int count);
    int SelectionZoom(WORD id, const CPoint3D* points, int count);
    int SelectionMoveByPoints(WORD id, const CPoint3D* points, int count);

    static void RotatePoints2D(
        CPoint3D* points, int count, CPoint3D centre, double sine, double cosine);
    int RotateEntity(int id, CPoint3D centre, double sine, double cosine);
    int Rotate(const CPoint3D* points, int count);
    int Slant(const CPoint3D* points, int count);
    int SlantByHandle(WORD id, const CPoint3D* points, int count);
    int RotateByHandle(WORD id, const CPoint3D* points, int count);

    int MirrorSelection(WORD id, const CPoint3D* points, int count);
    // `points` holds at least three points and may be rewritten.
    int TransformSelectionWithCopy(WORD id, CPoint3D* points, int count);
    int DuplicateSelection(CPoint3D from, CPoint3D to);

    int ChangeDrawOrder(WORD id, const CPoint3D* points, int count);

    // Text outline and inline, Text Contour (krd_cmd_exec_outline.cpp).
    // The characters come as their glyph contours, each character's outer
    // contour first, then its holes and islands.
    using ContourList = std::vector<std::vector<CPoint3D>>;
    // The outline (outside 1) or inline (0) of the characters at the
    // distance, into `result`: every contour offset, the outlines of
    // touching characters merged, an inline cut where the offsets of body
    // and holes cross. Works in its own buffers; the document is not used.
    static void BuildTextContourGeometry(const std::vector<ContourList>& characters,
        double distance, int outside, ContourList& result);
    // Builds the contour and draws it into the device context in the colour
    // (the paper colour with `paper` set); with `keep` set it is also made
    // as line objects of that colour. Without `keep` the document is left
    // exactly as it was. The geometry goes to `result` when given. 1.
    int DrawTextOutlineEntities(const std::vector<ContourList>& characters, double distance,
        int outside, COLORREF colour, int keep, CViewPort* view, CDC* dc, int paper,
        ContourList* result = nullptr);
    // Keeps the parts of `outline` outside every one of `others` (inside
    // any one of them with `inside` set), cut where they cross; the parts go
    // to `out`. 1 when it was cut, 0 when it stays whole (then it goes to
    // `out` when all of it passes). A point on the edge of one of the first
    // `edgeKeeps` others (-1: all) counts as outside it, on the edge of the
    // rest as inside.
    static int ClipOutline(const std::vector<CPoint3D>& outline, const ContourList& others,
        int inside, ContourList& out, int edgeKeeps = -1);
    // 1 when the two outlines cross or touch.
    static int OutlinesTouch(const std::vector<CPoint3D>& a, const std::vector<CPoint3D>& b);
    // Text Contour (10472): without a selected text art object, the empty
    // message 64403. Always 1.
    int TextContour(WORD command, const CPoint3D* points, int count);

private:
    // The first three command points carried through the selection's handle
    // frame (the merge of close picks writes up to five); the count of the
    // points it gave.
    int PointsThroughHandles(const CPoint3D* points, int count, CPoint3D (&out)[5]) const;

    CKrdDoc* m_document = nullptr;
    // The selection's drawing-handles record, owned by the document.
    CHandleRecord* m_handles = nullptr;

public:
    // Fills, attribute pick-up, line-style apply and Copy Image
    // (krd_cmd_exec_fills.cpp, krd_cmd_exec_pickup.cpp). Every entity these
    // commands change is saved for undo first, and the command leaves one
    // undo step behind.
    //
    // Solid (10479), Gradient (10480) and Pattern Fill (10481) of the closed
    // shape picked at the first point; the gradient runs along the third
    // point minus the second, else straight down. 1 filled; 0 without a
    // point, when nothing fillable is picked, or when the shape encloses no
    // area or cannot take the fill (no pattern on Text Art).
    int FillEntity(WORD command, const CPoint3D* points, int count);
    // Texture Fill (10701) with the current texture; 0 also without one.
    int TextureFillEntity(WORD command, const CPoint3D* points, int count);
    // The pick-up commands: an attribute of the entity nearest the point
    // becomes the current setting (10338 colour, 10061 line style, 10022
    // point mark, 10032 and 10085 text style, 10319 tangent-circle radius,
    // 10591-10596 dimension settings). 0 when nothing is picked or the
    // command needs a kind the picked entity is not.
    int PickUpAttributes(WORD command, CPoint3D point);
    // 10062: the current line type, scale and width, as the apply toggles
    // choose, go to every selected path entity. 0 without a selection or
    // with every toggle off.
    int ApplyLineStyleToSelection();
    // Copy Image (10131): the rectangle of the active view spanned by the
    // first two points (the whole client area with fewer) goes to the
    // clipboard as a picture of its size. 0 without a view, or when the
    // rectangle is empty or larger than 8,192 pixels a side.
    int CopyImageToClipboard(const CPoint3D* points, int count);

    // Shadow and 3-D effects, fit and patch warping
    // (krd_cmd_exec_effects.cpp, krd_cmd_exec_warp.cpp). Each change is
    // journaled and left as one undo step of the command.
public:
    // Shadow (10471), Wireframe (10482), Solid (10483) and Gradient (10484)
    // 3D Effect on the entity picked at the first point; the offset runs
    // from that point to the active view's mouse point. 0 with fewer than
    // two points or when nothing is picked there.
    int ApplyEffect(WORD command, const CPoint3D* points, int count);

    // A picked guide line: its id and the end the pick lay nearer (1 its
    // start, 2 its end: the line is then taken reversed).
    struct WarpLine {
        int id = -1;
        int end = 1;
    };
    // The box of the taken entities' extents.
    struct WarpBox {
        double minX = 1e10;
        double minY = 1e10;
        double maxX = -1e10;
        double maxY = -1e10;
    };
    // Select Fit (10108): one point lays the selection along the line picked
    // there, two stretch it between the two lines picked at them. 0 without
    // a point, when a pick fails or when nothing besides the lines is
    // selected.
    int FitSelection(const CPoint3D* points, int count);
    int FitSelectionToLine(const WarpLine& line, const std::vector<int>& taken, const WarpBox& box);
    int FitSelectionBetweenLines(
        const WarpLine (&lines)[2], const std::vector<int>& taken, const WarpBox& box);
    // Select Patch (10109): the selection mapped into the area of the four
    // lines picked at the first four points; each entity is replaced by a
    // finely divided copy. 0 with fewer points, a failed pick or lines that
    // do not close the area.
    int FitSelectionToPatch(const CPoint3D* points, int count);

private:
    // The selected entities of type 100 or less besides `exclude`, with the
    // box of their extents; empty when there is none.
    std::vector<int> TakeSelection(const std::vector<int>& exclude, WarpBox& box);

private:
    // The journal of the commands that record their own undo step (fills,
    // line-style apply, effects, warping): the entity's present state is
    // saved as its undo copy once per command, and the changes saved since
    // the command started become its undo step.
    void SaveForUndo(int id);
    void RecordUndoStep(WORD command);

public:
    // Text size and font (krd_cmd_exec_text.cpp). The text they change is
    // the first entity of the drawing whose flag byte is exactly 1 (selected
    // and nothing else) and that is a Text Art object (type 43); its members
    // are the entities whose ids follow its own, as many as its line width
    // holds. Without such a text both do nothing and return 1.
    CEntity* FindSelectedText() const;
    // Decrease size (10791), Increase size (10792) and the size command
    // 10796 (the application's text scale) scale the text and its members
    // by 0.85, 1.15 or that scale about the first point of its second
    // member; handle 0 follows. They take no points. A text scale that is
    // not a number above 0 changes nothing. Returns 1.
    int ResizeSelectedText(WORD command);
    // 10795: the text takes the application's current font (its font
    // description after character 20 is rewritten). Returns 1.
    int ApplyCurrentFont(WORD command, const CPoint3D* points, int count);
    // The text with its font description (after character 20) replaced by
    // that of `font`: weight (3 digits), italic (1), character set (3),
    // pitch and family (3), face name; the text is cut so that the whole
    // stays within 254 bytes.
    static std::string EncodeTextFont(const std::string& text, const LOGFONT& font);
};
