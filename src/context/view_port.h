// CViewPort: what a view answers to the code that draws, measures and picks
// for it. Every layer that asks a view something takes the CViewPort* it
// works for; CKrdView (view/krd_view.h) is the one real view, tests use a
// plain TestViewPort. Plain types only, so that geometry can include it.
#pragma once

#include "geometry/matrix4.h"
#include "geometry/point3d.h"
#include "platform/types.h"

class CBitmap;
class CDC;
class CEntity;
class CKrdDoc;

// The camera record a camera group hands to its view; the view builds the
// matrix that places the group's members from it. Callers fill every field.
struct CViewCamera {
    int kind = 0; // 1 uses the given device centre, 0 the view's own
    int deviceX = 0; // the given device centre, kind 1 only
    int deviceY = 0;
    int flag = 1; // projection; always parallel
    double zoom = 0.0;
    double distance = 0.0;
    double angles[3] = { 0.0, 0.0, 0.0 }; // rotation about x, y, z
    CPoint3D target;
    CPoint3D eyeVector;
    BYTE unused[16] = {};
};
static_assert(sizeof(CViewCamera) == 136);

// What the view-parameter text keeps of one view, and what a section of a
// text read back sets: each `has` flag says the row was there.
struct CViewState {
    int showState = 0; // 1 maximized, 2 minimized
    CRect frame { 0, 0, 0, 0 }; // left, top, width, height as right, bottom
    CSize totalSize { 0, 0 };
    CPoint scrollPosition { 0, 0 };
    double zoom = 1.0;
    CPoint3D target;
    CPoint3D eye;
    double deviceCenterX = 0.0;
    double deviceCenterY = 0.0;
    int scrollBars = 1;
    int tileIndex = -1;
    bool hasFrame = false, hasScroll = false, hasZoom = false, hasTarget = false, hasEye = false,
         hasDeviceCenter = false, hasScrollBars = false;
};

// What the page drawing reads of the view's document (origin, page size in
// inches, drawing unit, grid, card layout), of the application (paper colour,
// printer margins in inches) and of the main frame (boundary hidden).
struct PageSetup {
    CPoint3D origin;
    double width = 8.5;
    double height = 11.0;
    double drawingUnit = 1.0; // world units per inch
    COLORREF paperColour = RGB(255, 255, 255);
    bool showGrid = false;
    int gridType = 0;
    bool paperBoundaryHidden = false;
    double marginLeft = 0.0;
    double marginRight = 0.0;
    double marginBottom = 0.0;
    double marginTop = 0.0;
    int layoutKind = 0; // 4 and 5 are the folded cards
    int cardPage = 0; // 2 is a card's inside page
};

// The view's last mouse drag, each value the world distance since the drag
// started divided by 10.
struct MouseDrag {
    bool horizontal = false;
    double horizontalValue = 0.0;
    bool vertical = false;
    double verticalValue = 0.0;
};

class CViewPort {
public:
    virtual ~CViewPort() = default;

    // Zoom factor (1.0 = 100 %) and camera.
    virtual double GetZoomFactor() const = 0;
    virtual CPoint3D* GetViewTarget(CPoint3D* out) const = 0;
    virtual CPoint3D* GetEyeVector(CPoint3D* out) const = 0;
    // The zoom history: the views it holds for Zoom Previous, and its redo
    // mark (1 while a Zoom Redo may undo the last Zoom Previous).
    virtual int GetZoomHistoryCount() const { return 0; }
    virtual int GetZoomHistoryMark() const { return 0; }
    // A program's view change: each value given becomes the view's zoom
    // factor, target or eye vector; the view change command then rebuilds
    // the transforms. A view without a window keeps its own.
    virtual void SetViewCamera(const double* zoom, const CPoint3D* target, const CPoint3D* eye)
    {
        (void)zoom, (void)target, (void)eye;
    }
    virtual void GetDeviceCenter(double* x, double* y) const = 0;
    virtual double GetDepthScale() const = 0;
    virtual double GetDepthOffset() const = 0;
    // The matrix that places a camera group's members; the view's own fields
    // stay as they are.
    virtual void BuildCameraMatrix(CViewCamera camera, CMatrix4& out) const = 0;

    // World to device: rounded with depth (floor(v + 0.5)), rounded to
    // POINTs, exact (matrix depth), and exact through the cached matrix.
    virtual void WorldToDevice(const CPoint3D* in, CPoint3D* out, int n) const = 0;
    virtual int WorldToDevicePoints(const CPoint3D* in, POINT* out, int n) const = 0;
    virtual int WorldToDeviceExact(const CPoint3D* in, CPoint3D* out, int n) const = 0;
    virtual int WorldToDeviceCached(const CPoint3D* in, CPoint3D* out, int n) const = 0;
    // Device to world: a POINT at the current depth, a device point whose z
    // is a matrix depth, device points with device depth (as WorldToDevice
    // gives), the cached inverse at the current depth. Each writes x, y, z.
    virtual void DevicePointToWorld(POINT in, CPoint3D* out) const = 0;
    virtual void DeviceDoubleToWorld(const CPoint3D& in, CPoint3D* out) const = 0;
    virtual int DeviceToWorld(const CPoint3D* in, CPoint3D* out, int n) const = 0;
    virtual int DeviceToWorldCached(const CPoint3D* in, CPoint3D* out, int n) const = 0;
    // One device point with device depth, as DeviceToWorld takes it.
    CPoint3D DeviceToWorldPoint(const CPoint3D& device) const
    {
        CPoint3D world;
        DeviceToWorld(&device, &world, 1);
        return world;
    }

    // Puts in the zoom factor (kept within the view's limits) and the device
    // offset (x and y, what the view subtracts from device coordinates),
    // each when given, and rebuilds the transform; each given value takes
    // the one before, so a second call with them puts the view back. FALSE,
    // nothing changed, for a view that has neither.
    virtual BOOL ExchangeZoomAndOffset(double* zoom, double* offset)
    {
        (void)zoom, (void)offset;
        return FALSE;
    }

    // A world length that spans at least 2 device units.
    virtual BOOL IsVisibleSize(double length) const = 0;
    // The camera's eye point, as the view-parameter text keeps it.
    virtual CPoint3D GetEyePoint() const = 0;

    // The heads of the forward and inverse matrix stacks: the transforms in
    // force while drawing. Groups push their own above the view's; both
    // stacks always hold as many matrices.
    virtual CMatrix4 GetForwardMatrix() const = 0;
    virtual CMatrix4 GetInverseMatrix() const = 0;
    virtual void PushMatrices(const CMatrix4& forward, const CMatrix4& inverse) = 0;
    virtual void PopMatrices() = 0;
    virtual int GetMatrixStackDepth() const = 0;
    // Pops both stacks until each holds at most `depth` matrices.
    virtual void TrimMatrixStacks(int depth) = 0;

    // Rectangles and scrolling: the rectangle being painted (its top-left
    // corner keys the entities' region caches), the client rectangle in
    // device units and the device scroll position.
    virtual CRect* GetPaintRect(CRect* out) const = 0;
    virtual CRect GetClientRect() const = 0;
    virtual CPoint GetScrollPosition() const = 0;
    // Repaints the invalid area at once.
    virtual void UpdateWindow() = 0;
    // The rulers of the view's drawing window: whether they show, and
    // showing or hiding both. A view without rulers shows none.
    virtual BOOL AreRulersShown() const { return FALSE; }
    virtual void ShowRulers(BOOL show) { (void)show; }
    // Repaints the rulers that show (a new origin, zoom or scroll).
    virtual void UpdateRulers() { }
    // What the view-parameter text keeps of this view.
    virtual CViewState GetViewState() const = 0;

    // Page set-up: the document's wide-line fill flag (nonzero fills the
    // band of a thick line as one polygon), whether a circle stays a circle
    // on the device, the page the view shows, where that page lies on the
    // device, and the document's grid.
    virtual int GetFillWideLine() const = 0;
    virtual bool HasUnitAspect() const = 0;
    virtual PageSetup GetPageSetup() const = 0;
    virtual void SetPageDeviceRect(const RECT& rect) = 0;
    virtual void DrawGrid(CDC* dc, int gridType) = 0;

    // Picking on the screen. The defaults are those of a view with no
    // window: logical and device units coincide, no entity has a screen
    // region or draws as a wide line, no marker is drawn.
    // A device point in logical units through a client device context the
    // view prepared.
    virtual CPoint DeviceToLogical(CPoint point) const { return point; }
    // The device point lies in the entity's cached screen region.
    virtual BOOL PointInEntityRegion(CEntity& entity, CPoint point);
    // The entity draws as a wide line and the device point lies within half
    // its width.
    virtual BOOL HitTestWideLine(CEntity& entity, CPoint point);
    // The marker of a collected point.
    virtual void DrawPointMarker(const CPoint3D& point);

    // The selection handles: the handle frame (the corners of the handle
    // record, rounded), the handle-dragged flag, which the call clears, the
    // invalidation of a drawing rectangle and the recalculation of the
    // frame. Without a window there is no frame and nothing to invalidate.
    virtual CRect GetHandleFrame() const;
    virtual BOOL TakeHandleDragged();
    virtual void InvalidateDrawingRect(const CRect& rect);
    // The same for many rectangles, in their order: the window's invalid
    // area and the damage kept are those the rectangles one by one leave.
    virtual void InvalidateDrawingRects(const CRect* rects, int count);
    virtual void RecalcHandleFrame();

    // The selection frame in world terms (rotation and slant handles): the
    // fifteen handle points of the frame, corners top-left, top-right,
    // bottom-left, bottom-right, then the middles of the top, bottom, left
    // and right sides, then seven more (here the centre), converted from
    // device units. Without a window the frame is empty: every point is
    // the world point of the device origin.
    virtual void GetHandlePointsWorld(CPoint3D* points) const;

    // What the edit previews read: the view's pick of an entity of the
    // listed type codes near `point` (its id, 0 when none), the view's
    // current point, its cached off-screen picture and the rectangle kept
    // with its second off-screen bitmap. Without a window: no pick, the
    // origin, no picture, an empty rectangle.
    virtual int PickEntity(const CPoint3D& point, const char* kinds, int flags, double tolerance);
    // The distance from the point to the entity's drawn outline, for the
    // document's search; FALSE when the view does not measure it, and the
    // document measures the entity's own points.
    virtual BOOL MeasureEntityOutline(CEntity& entity, const CPoint3D& point, double* distance)
    {
        (void)entity, (void)point, (void)distance;
        return FALSE;
    }
    // The view's full pick on the outlines as drawn, for the document's own
    // pick: `point` is a buffer of three (the query point in, the nearest
    // outline point out, then the hit segment's two ends with flag 0x1000),
    // with the id, the segment of the drawn outline (of the defining points
    // for curves with 0x10000), the extra output, the pick flags, the
    // tolerance in device units, the kind string (with 0x80) and the id
    // restriction (-1 for none). 1 for a hit, 0 for none; -1 when the view
    // does not pick, and the document measures the entity's own points.
    virtual int PickEntityAsDrawn(CPoint3D* point, int* id, int* segment, int* extra, int flags,
        double tolerance, const char* kinds, int onlyId)
    {
        (void)point, (void)id, (void)segment, (void)extra, (void)flags, (void)tolerance,
            (void)kinds, (void)onlyId;
        return -1;
    }
    virtual CPoint3D GetCurrentPoint() const;
    // The drag image: the selected entities drawn on white over the
    // selection's device rectangle (widened by 2 pixels, within the client
    // area), stored inverted, and that rectangle. Built by
    // BuildSelectionImage; none in a view without a window.
    virtual CBitmap* GetCacheBitmap() const;
    virtual CRect GetScrollBitmapRect() const;
    virtual void BuildSelectionImage() { }
    // The first drawing handle when the drag image was built: the world
    // point the image moves from, whatever the command does to the handles.
    virtual CPoint3D GetCacheBitmapAnchor() const { return CPoint3D(); }
    // Combines the drag image into the window moved by (dx, dy) pixels in
    // SRCINVERT: done twice at the same offset, the screen is as it was.
    virtual void InvertSelectionImage(int dx, int dy) { (void)dx, (void)dy; }
    // The selection's box moved by (dx, dy) pixels, as range marks on the
    // rulers of the view's window.
    virtual void MarkMovedSelectionBox(int dx, int dy) { (void)dx, (void)dy; }

    // Command feedback: what starting and ending a command asks of the view
    // that takes input. Without a window there is nothing to draw, focus or
    // move, and the screen cursor is never inside.
    // The running command's rubber band at `point`, in XOR (drawn twice it
    // is gone); `mode` -1 draws it from the collected points as they are.
    virtual void DrawRubberBand(WORD command, const CPoint3D& point, int mode)
    {
        (void)command, (void)point, (void)mode;
    }
    // Erases the band at the old point and draws it at the new one (the
    // running command's ribbon read first); a mode below -10 draws once, for
    // the old point, with mode + 100.
    virtual void RefreshRubberBand(CPoint3D oldPoint, CPoint3D newPoint, int mode)
    {
        (void)oldPoint, (void)newPoint, (void)mode;
    }
    // Every view of the document repaints, feedback included.
    virtual void RedrawAllAndFeedback() { }
    // The smart mouse's guides drawn while the selection moves come off.
    virtual void TakeMoveGuidesOff() { }
    // The drawing cursor of the running command at a world point.
    virtual void SetCommandCursor(const CPoint3D& point) { (void)point; }
    // Moves the screen cursor onto a world point.
    virtual void MoveCursorToPoint(const CPoint3D& point) { (void)point; }
    // Smart Sketch's stroke begins again, with `seed` (if any) as its one
    // sample.
    virtual void RestartSketchStroke(const CPoint3D* seed) { (void)seed; }
    // Takes the keyboard focus.
    virtual void TakeFocus() { }
    // Set when the view lost the focus to a ribbon or bar; returns the view.
    virtual CViewPort* SetFocusLostFlag(int flag)
    {
        (void)flag;
        return this;
    }
    // Draws one entity again at once.
    virtual void RedrawEntity(int id) { (void)id; }
    // The screen cursor lies in the view's window.
    virtual BOOL IsScreenCursorInWindow() const { return FALSE; }
    // The command the next click stands for instead of the running one (a
    // snap or handle command), 0 for none; returns the view.
    virtual CViewPort* SetPendingCommand(WORD command)
    {
        (void)command;
        return this;
    }
    // Drops the coordinates locked from the coordinate bar and takes the
    // keyboard focus.
    virtual void ClearCoordinateLocks() { }
    // Input state. Without a window no key is held and nothing is dragged.
    // The regular-shape flag, set while Shift is held during a shape
    // command: 1 keeps shapes square, 0 stretches them to their box.
    virtual int GetRegularShapeFlag() const { return 0; }
    // The Ctrl key as of the input the view is handling.
    virtual BOOL IsControlKeyDown() const { return FALSE; }
    // The command whose feedback the view drags, 0 while it does not drag.
    virtual int GetDragCommand() const { return 0; }
    virtual MouseDrag GetLastDrag() const { return {}; }
    // The mouse's one-shot states that the end of a command resets: the
    // release mode (1: the next idle release only clears it) and the flag of
    // a selection drag that has begun. A view with no window has neither.
    virtual void SetReleaseMode(int mode) { (void)mode; }
    virtual void SetDragStartedFlag(int flag) { (void)flag; }
    // Draws the entity at once into the view's window and its off-screen
    // picture, in the highlight colour when asked; nothing without a window.
    virtual void DrawEntityInWindow(CEntity& entity, BOOL highlight)
    {
        (void)entity, (void)highlight;
    }

    // View commands: the zoom, pan and fit commands of the immediate run,
    // carried out on this view and its drawing with the collected points.
    // 1 when done; -1 when there is no view to carry them out.
    virtual int RunViewCommand(WORD id, const CPoint3D* points, int count)
    {
        (void)id, (void)points, (void)count;
        return -1;
    }
    // A snap command given from a key (Gravity, Line Snap, the intersections,
    // Midpoint, Center of Gravity and their Move forms): the snap at the
    // view's current point, then a click or a cursor move there. 1 when it
    // snapped; a view with no window has nothing to snap in and answers 0.
    virtual int ApplySnapCommand(WORD command)
    {
        (void)command;
        return 0;
    }
    // The document: the drawing the view shows (CKrdView's own GetDocument
    // answers); none for a view that shows no document.
    virtual CKrdDoc* GetDocument() const { return nullptr; }
};

// The view that code running with no view at all (a drawing measured
// without a window, a file read by a tool) works through: zoom 1.0, world
// and device coincide, nothing is painted, stacks stay empty.
CViewPort& ViewPortOf(CViewPort* view);
const CViewPort& ViewPortOf(const CViewPort* view);
