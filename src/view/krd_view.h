// CKrdView: the drawing view, an MDI child scroll view of one drawing. It
// owns the world/device transform with zoom, the parallel projection and the
// working plane, the camera matrix of 3-D groups, the zoom history and the
// plain accessors; its window side (painting, input, scrolling) works on the
// same object. A view made with no window (the transform tests) answers the
// same questions from its stored client rectangle and scroll position.
#pragma once

#include "context/view_port.h"
#include "geometry/matrix4.h"
#include "geometry/point3d.h"
#include "platform/gdi_objects.h"
#include "platform/types.h"
#include "platform/view.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

class CDrawItemEntity;
class CKrdDoc;
class CTxtBxCtl;
class CTextInput;
struct NMHDR;
struct TabletContextRecord;
struct TabletPacket;

// The number of the window message "TessalyInvalidateEntity", registered
// the first time it is asked for; the drawing posts it to its views to have
// an entity invalidated there.
UINT RegisterInvalidateEntityMessage();

class CRulerBar;

class CKrdView : public CScrollView, public CViewPort {
    DECLARE_DYNCREATE(CKrdView)

public:
    // The most records the zoom history keeps.
    static constexpr int kZoomHistorySize = 200;

    // The document may be null (a view of nothing, as in the transform
    // tests, or a view made by its document template, which joins the
    // document of its creation context when its window is created); the
    // view never owns it.
    explicit CKrdView(CKrdDoc* document = nullptr);
    ~CKrdView() override;
    CKrdView(const CKrdView&) = delete;
    CKrdView& operator=(const CKrdView&) = delete;

    // The camera part of the initial update, which needs no window: aspect
    // and zoom 1, target at the origin, the eye 50 drawing units in front,
    // the working plane through z = 0; then the transform is rebuilt and
    // the view is ready.
    void ResetCamera();
    int IsReady() const { return m_ready; }

    // CViewPort
    double GetZoomFactor() const override { return m_zoom; }
    BOOL ExchangeZoomAndOffset(double* zoom, double* offset) override;
    CPoint3D* GetViewTarget(CPoint3D* out) const override;
    CPoint3D* GetEyeVector(CPoint3D* out) const override;
    void GetDeviceCenter(double* x, double* y) const override;
    double GetDepthScale() const override { return m_depthScale; }
    double GetDepthOffset() const override { return m_depthOffset; }
    void BuildCameraMatrix(CViewCamera camera, CMatrix4& out) const override;
    void WorldToDevice(const CPoint3D* in, CPoint3D* out, int n) const override;
    int WorldToDevicePoints(const CPoint3D* in, POINT* out, int n) const override;
    int WorldToDeviceExact(const CPoint3D* in, CPoint3D* out, int n) const override;
    int WorldToDeviceCached(const CPoint3D* in, CPoint3D* out, int n) const override;
    void DevicePointToWorld(POINT in, CPoint3D* out) const override;
    void DeviceDoubleToWorld(const CPoint3D& in, CPoint3D* out) const override;
    int DeviceToWorld(const CPoint3D* in, CPoint3D* out, int n) const override;
    int DeviceToWorldCached(const CPoint3D* in, CPoint3D* out, int n) const override;
    // A world length of at least 2 device units at the view's zoom.
    BOOL IsVisibleSize(double length) const override;
    // The eye point is the eye vector.
    CPoint3D GetEyePoint() const override { return m_eye; }
    CMatrix4 GetForwardMatrix() const override;
    CMatrix4 GetInverseMatrix() const override;
    void PushMatrices(const CMatrix4& forward, const CMatrix4& inverse) override;
    void PopMatrices() override;
    int GetMatrixStackDepth() const override { return static_cast<int>(m_forward.size()); }
    void TrimMatrixStacks(int depth) override;
    // The window's client rectangle; the stored one while there is no window.
    using CWnd::GetClientRect;
    CRect GetClientRect() const override;
    // Paints what is invalid now; nothing before the view has its window.
    void UpdateWindow() override;
    CViewState GetViewState() const override;
    int GetFillWideLine() const override;
    bool HasUnitAspect() const override { return m_aspect == 1.0; }
    // The document's page, the application's paper colour and the main
    // frame's switch that hides the boundary; the printer margins keep their
    // defaults until the printing answers.
    PageSetup GetPageSetup() const override;
    void SetPageDeviceRect(const RECT& rect) override { m_pageDeviceRect = rect; }
    RECT GetPageDeviceRect() const { return m_pageDeviceRect; }
    // The document's display grid (view_grid.h).
    void DrawGrid(CDC* dc, int gridType) override;
    // The entity's cached screen region, as last built.
    BOOL PointInEntityRegion(CEntity& entity, CPoint point) override;
    BOOL HitTestWideLine(CEntity& entity, CPoint point) override;
    CPoint3D GetCurrentPoint() const override { return m_currentPoint; }
    CRect GetScrollBitmapRect() const override { return m_scrollBitmapRect; }
    CBitmap* GetCacheBitmap() const override { return m_dragImage.get(); }
    void MarkMovedSelectionBox(int dx, int dy) override;
    CPoint3D GetCacheBitmapAnchor() const override { return m_dragImageAnchor; }
    void BuildSelectionImage() override;
    void InvertSelectionImage(int dx, int dy) override;
    // The client rectangle, set by the window when it is sized.
    void SetClientRect(const CRect& rect) { m_clientRect = rect; }
    // Input state: the regular-shape flag and the drag, which the window's
    // input handling sets; the Ctrl key from the keyboard state.
    int GetRegularShapeFlag() const override { return m_regularShape; }
    void SetRegularShapeFlag(int flag) { m_regularShape = flag; }
    BOOL IsControlKeyDown() const override;
    int GetDragCommand() const override { return m_dragCommand; }
    void SetDragCommand(int command) { m_dragCommand = command; }
    MouseDrag GetLastDrag() const override { return m_lastDrag; }
    void SetLastDrag(const MouseDrag& drag) { m_lastDrag = drag; }

    // Client POINTs (scrolled by the view's scroll position) to world, z 0.
    int ClientPointsToWorld(const POINT* in, CPoint3D* out, int n) const;
    // The world point under a device point on the working plane.
    void DeviceToWorldOnPlane(POINT in, CPoint3D* out) const;
    // Previews keep the caller's point as it is.
    void MapPreviewPoint(const CPoint3D&, CPoint3D*) const { }

    // Rebuilds both matrices, their cached copies, the current depth, the
    // working-plane axis and the depth scale from the view's parameters.
    void UpdateViewTransform();
    // The transform of the root group and of every group of the document.
    void UpdateGroupTransforms();
    // The head of a matrix list, null before the first rebuild.
    static const CMatrix4* GetHeadMatrix(const std::vector<std::unique_ptr<CMatrix4>>& list);
    const std::vector<std::unique_ptr<CMatrix4>>& GetForwardMatrices() const { return m_forward; }
    const std::vector<std::unique_ptr<CMatrix4>>& GetInverseMatrices() const { return m_inverse; }
    const CMatrix4& GetCachedForwardMatrix() const { return m_cachedForward; }
    const CMatrix4& GetCachedInverseMatrix() const { return m_cachedInverse; }

    // A section of a drawing's view-parameter text read back: section 0
    // goes to the drawing's active view, whose window is restored and
    // becomes the drawing's only one; a later section gets a new window of
    // the drawing; -1 names the view by the state's tile index. The view
    // the section went to, or null when there is none or no window could
    // be made.
    static CViewPort* ApplyViewSection(CKrdDoc& document, int section, const CViewState& state);
    // The window restored and moved onto a tile, then the state applied.
    void PlaceInTile(const CViewState& state);
    // The values the state holds, each only when it is a usable one (a
    // damaged file's infinity or NaN leaves that value as it is); the
    // transform is rebuilt and the result kept as the view's saved state.
    void ApplyViewState(const CViewState& state);

    // Pushes the zoom history (when ready) and keeps the view parameters;
    // SwapSavedViewState exchanges them with the current ones.
    void SaveViewState(int selector);
    CKrdView* SwapSavedViewState();

    // The zoom history: 1 when done, 0 when refused.
    int PushZoomHistory(int selector);
    int ZoomPrevious();
    int ZoomRedo();
    int GetZoomHistoryCount() const override { return m_zoomCount; }
    CKrdView* SetZoomHistoryMark(int mark);
    int GetZoomHistoryMark() const override { return m_zoomMark; }

    // Accessors. Setters store and nothing else: whoever changes zoom,
    // target, centre or eye rebuilds the transform.
    CKrdDoc* GetDocument() const { return m_document; }
    // Whether the view has its window (the window side runs only then).
    bool HasWindow() const { return GetSafeHwnd() != nullptr; }
    CKrdView* SetZoomFactor(double zoom);
    CKrdView* SetDeviceCenter(double x, double y);
    void SetViewTarget(CPoint3D target) { m_target = target; }
    void SetEyeVector(CPoint3D eye) { m_eye = eye; }
    void SetViewCamera(const double* zoom, const CPoint3D* target, const CPoint3D* eye) override;
    CPoint3D* GetViewNormal(CPoint3D* out) const;
    CPoint3D* GetCurrentPoint(CPoint3D* out) const;
    CPoint3D* GetCurrentPoint2(CPoint3D* out) const;
    void SetCurrentPoint(const CPoint3D& point) { m_currentPoint = point; }
    CRect* GetPaintRect(CRect* out) const override;
    void SetPaintRect(int left, int top, int right, int bottom);
    CRect* GetScrollBitmapRect(CRect* out) const;
    void SetScrollBitmapRect(int left, int top, int right, int bottom);
    int GetScrollBarFlag() const { return m_scrollBars; }
    CKrdView* SetScrollBarsShown(int flag);
    CKrdView* SetFocusLostFlag(int flag) override;
    int GetFocusLostFlag() const { return m_focusLost; }
    int GetNoRedraw() const { return m_noRedraw; }
    CKrdView* SetNoRedraw(int flag);
    int IsLockX() const { return m_lock[kLockX]; }
    CKrdView* SetLockX(int flag);
    int IsLockY() const { return m_lock[kLockY]; }
    CKrdView* SetLockY(int flag);
    int IsLockDX() const { return m_lock[kLockDX]; }
    CKrdView* SetLockDX(int flag);
    int IsLockDY() const { return m_lock[kLockDY]; }
    CKrdView* SetLockDY(int flag);
    int IsLockAngle() const { return m_lock[kLockAngle]; }
    CKrdView* SetLockAngle(int flag);
    int IsLockDistance() const { return m_lock[kLockDistance]; }
    CKrdView* SetLockDistance(int flag);
    CKrdView* SetPendingCommand(WORD command) override;
    WORD GetPendingCommand() const { return m_pendingCommand; }
    int GetTileIndex() const { return m_tileIndex; }
    void SetTileIndex(int index) { m_tileIndex = index; }

    // Transform parameters the printing and the view files set.
    double GetAspect() const { return m_aspect; }
    void SetAspect(double aspect) { m_aspect = aspect; }
    void GetDeviceOriginOffset(double* x, double* y) const;
    void SetDeviceOriginOffset(double x, double y);
    double GetCurrentDepth() const { return m_currentDepth; }
    void SetCurrentDepth(double depth) { m_currentDepth = depth; }
    int GetWorkingPlaneAxis() const { return m_planeAxis; }
    double GetWorkingPlaneCoordinate() const { return m_planeCoordinate; }
    void SetWorkingPlaneCoordinate(double c) { m_planeCoordinate = c; }
    void SetRotationAngles(double x, double y, double z);
    double GetCameraFarDistance() const { return m_cameraFar; }
    // The window's scroll position; the stored one while there is no window.
    CPoint GetScrollPosition() const override;
    void SetScrollPosition(CPoint position) { m_scrollPosition = position; }
    double GetSavedZoomFactor() const { return m_saved.zoom; }

    // --- the window side ------------------------------------------------------
    // Painting (krd_view_paint.cpp): regenerate the off-screen picture and
    // repaint; invalidate a rectangle of the drawing.
    void RegenerateView();
    void InvalidateDrawingRect(const CRect& rect) override;
    void InvalidateDrawingRects(const CRect* rects, int count) override;

    // Command feedback (krd_view_feedback.cpp).
    void StorePointInAllViews(CPoint3D point);
    void DrawRubberBand(WORD command, const CPoint3D& point, int mode) override;
    void DrawPointMarker(const CPoint3D& point) override;
    void RedrawAllAndFeedback() override;
    void SetCommandCursor(const CPoint3D& point) override;
    void MoveCursorToPoint(const CPoint3D& point) override;
    void RestartSketchStroke(const CPoint3D* seed) override;
    void TakeFocus() override;
    void RedrawEntity(int id) override;
    BOOL IsScreenCursorInWindow() const override;
    void DrawEntityInWindow(CEntity& entity, BOOL highlight) override;
    void UpdateRulers() override;
    BOOL AreRulersShown() const override;
    void ShowRulers(BOOL show) override;

    // Painting and command feedback, beyond the calls above. The background
    // off the paper is light cyan; with the paper boundary hidden it is the
    // paper colour all over.
    static constexpr COLORREF kOffPaperColor = 0x02000000 | RGB(192, 255, 255);
    void FillBackground(CDC* dc, const CRect& rect);
    // The off-screen picture of the drawing and the paint state.
    CBitmap* GetOffscreenBitmap() { return &m_cache; }
    int IsPainting() const { return m_painting; }
    // The bounding box of the drawing areas invalidated since the last paint,
    // scrolled.
    CRect GetPendingInvalidRect() const;
    // The scrolled rectangles the last paint drew again from the drawing, in
    // the order drawn (the whole client area after a full redraw).
    const std::vector<CRect>& GetRepaintedRects() const { return m_repainted; }
    // After a pan of the camera by whole pixels: the picture moves in the
    // window and only the strips it uncovers are drawn; FALSE when there is
    // no picture to move (the view is to be regenerated instead).
    BOOL ShiftPicture(int dx, int dy);
    // Puts the kept off-screen picture back on the window when it is
    // current (nothing damaged or flagged for a full redraw since it was
    // drawn, and it covers the visible area); FALSE when the view is to be
    // regenerated instead.
    BOOL PutBackPicture();
    // The scrolled visible rectangle in `visible`; TRUE when the kept picture
    // covers exactly it and nothing has been damaged or flagged for a full
    // redraw since it was drawn.
    BOOL CurrentPictureRect(CRect* visible) const;
    // Makes a point the current point without moving the screen cursor.
    void PlacePointWithoutCursor(const CPoint3D* point, int flags);
    // Moves the cursor to the point and sends the view a press and release
    // that take the point instead of the mouse position.
    void SimulateClick(CPoint3D point, UINT keyFlags);
    // Flags 1 left, 2 right, 4 down, 8 up by `step`, then the cursor goes there.
    void StepCursor(int flags, double step, CPoint3D start, CPoint3D* out);
    // Erases the band at the old point and draws it at the new one; a mode
    // below -10 draws once, for the old point, with mode + 100.
    void RefreshRubberBand(CPoint3D oldPoint, CPoint3D newPoint, int mode) override;
    void DrawDrawingCursor(CDC* dc, CPoint3D point);
    // Draws the entity into every view (its picture and its window), or
    // paints it over in the paper colour.
    void RedrawEntity(int id, int erase);
    void DrawLineInAllViews(COLORREF color, CPoint3D a, CPoint3D b);
    // The handler of the registered message "TessalyInvalidateEntity"
    // (RegisterInvalidateEntityMessage): lParam is the entity, wParam the
    // update flag; an entity the drawing no longer holds is left alone.
    LRESULT OnInvalidateEntity(WPARAM wParam, LPARAM lParam);
    // The device rectangle of a world box given by its minimum and maximum
    // corner.
    void WorldBoxToDeviceRect(const CPoint3D* corners, CRect* out) const;
    static void RectToDoubles(const CRect& rect, double* out);
    void MarkRulers(CRect rect);
    // The selection's box moved by the drag from m_dragStart to `cursor`
    // (client points), as range marks on the rulers.
    void MarkDraggedBox(CPoint cursor);
    void MarkRulerCursor(CPoint point);
    std::array<CRulerBar*, 2> Rulers() const;
    // The feedback shares the click source, the keyboard-click point and the
    // auto-scroll and drag-started flags with the button handlers (below).
    void SetAutoScrollFlag(int flag) { m_autoScroll = flag; }

    // Scrolling and fitting (krd_view_scroll.cpp).
    void FitPaperToView(double width, double height);
    void UpdateScrollSizes();
    // Shifts the cached screen regions this view built by (dx, dy).
    void OffsetEntityRegions(int dx, int dy);
    // Command 10321: the view's own scroll bars on or off.
    void OnToggleScrollBars();

    // Message map and view services (krd_view_messages.cpp). The refresh
    // puts the running command's feedback back and leaves the cursor
    // counted as hidden; the redraw repaints every view, counts the cursor
    // as shown and draws the feedback again.
    void RefreshCommandFeedback();
    void ClearCoordinateLocks() override;
    void OnRefreshFeedback();
    void OnRedrawAll();
    int RunViewCommand(WORD id, const CPoint3D* points, int count) override;

    // Typed points (krd_view_point_entry.cpp): commands 10128 Point XY, 10129
    // Point Relative and 10130 Point Polar. The point typed (or left pending
    // by a typed command line) becomes a keyboard-made click of the running
    // command; 0 when the command could not start.
    void OnPointEntry(UINT id);
    int EnterTypedPoint(WORD command);
    // The active flag: 1 while this is the active view.
    int IsActiveView() const { return m_active; }

    // Mouse input (krd_view_mouse_*.cpp): what a press, a move and a release
    // leave for the next one. Click sources of the next press.
    static constexpr int kMouseClick = 4;
    static constexpr int kKeyboardClick = 1;
    static constexpr int kSimulatedClick = 2;
    int GetClickSource() const { return m_clickSource; }
    void SetClickSource(int source) { m_clickSource = source; }
    CPoint3D GetKeyboardClickPoint() const { return m_keyboardClickPoint; }
    void SetKeyboardClickPoint(const CPoint3D& point) { m_keyboardClickPoint = point; }
    CPoint3D GetLastClickPoint() const { return m_lastClickPoint; }
    void SetLastClickPoint(const CPoint3D& point) { m_lastClickPoint = point; }
    CPoint3D GetAnchorPoint() const { return m_anchorPoint; }
    int GetReleaseMode() const { return m_releaseMode; }
    void SetReleaseMode(int mode) override { m_releaseMode = mode; }
    int GetDragStartedFlag() const { return m_dragStarted; }
    void SetDragStartedFlag(int flag) override { m_dragStarted = flag; }
    int GetShiftState() const { return m_shiftState; }
    int IsAutoScrolling() const { return m_autoScroll; }
    // The device position of the last left press in any view.
    static CPoint GetPressPosition() { return s_pressPosition; }
    // A press that may become a quick drag starts the timing; the first move
    // after it ends it: less than half a second of wall time is quick.
    void StartPressTiming();
    void EndPressTiming();
    int GetPressTimingFlag() const { return m_pressTiming; }
    int GetMeasuredPressTime() const { return m_measuredPressTime; }
    int IsQuickDrag() const { return m_quickDrag; }
    // The world point under a client position, on the working plane.
    CPoint3D ClientToWorld(CPoint point) const;
    // More than 1 device unit from the last click point in x or in y.
    BOOL HasCursorMoved(const CPoint3D& point) const;
    void UpdateDragDirection(const CPoint3D& point);
    // Scrolls one line when the logical point lies in the 20-pixel border.
    // True when the step's own mouse move (the cursor put back after the
    // scroll) has moved the band and the point to the new transform: the
    // move that scrolled has nothing left to draw.
    bool AutoScroll(int x, int y);
    // The pop-up of menu 4368 that suits the selection under the position.
    void OnContextMenu(CWnd* wnd, CPoint screenPoint);

    void OnDraw(CDC* dc) override;
    void OnInitialUpdate() override;
    void OnActivateView(BOOL activate, CViewBase* activateView, CViewBase* deactiveView) override;
    void OnUpdate(CViewBase* sender, LPARAM hint, CObject* hintObject) override;

    // Draws panel (column, row), 1-based, of the settled print job into a
    // printer or preview context (krd_view_print.cpp).
    void DrawPrintPanel(CDC* dc, int column, int row);

protected:
    // Mouse input (krd_view_mouse_*.cpp).
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnMButtonDown(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    // Every command the mouse ends or runs goes through here to the document.
    virtual void ExecuteMouseCommand(WORD id, WORD flags, int keyFlags);

    // Printing (krd_view_print.cpp). Print (10003, which the Print command
    // chains to) starts and sends the framework's print (57607): the job the
    // Print command settled, panel by panel and copy by copy, in the
    // printing window. Print Preview (10416) starts and asks the main frame
    // for its preview window (57609).
    void OnPrintCommand();
    void OnFilePrint();
    void OnPrintPreviewCommand();
    // Draws panel (column, row), 1-based, of the settled job into a printer
    // or preview context whose device units are dots from the printable
    // area's top-left corner: the drawing clipped to the panel, its marks
    // and its label. The view's own picture is as it was afterwards.

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* scrollBar) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* scrollBar) override;
    const CommandMap* GetCommandMap() const override;

private:
    enum { kLockX, kLockY, kLockDX, kLockDY, kLockAngle, kLockDistance, kLockCount };

    // The page loop's printer state: set for one context, then the screen's
    // back (krd_view_print.cpp).
    struct PrintPlacement;
    bool BeginPrintPlacement(CDC* dc, PrintPlacement& keep);
    void EndPrintPlacement(const PrintPlacement& keep);
    void DrawPanelContents(CDC* dc, int column, int row, const PrintPlacement& placement);

    // What the saved view state and the zoom history keep of the camera.
    struct Camera {
        double zoom = 1.0;
        int projection = 1;
        CPoint3D target, normal, up, eye;
    };
    struct ZoomRecord {
        short age = 0;
        double zoom = 0.0;
        CPoint3D target;
        CPoint3D eye;
    };

    void UpdateCameraVectors();
    void UpdateDepthScale();
    void RestoreZoomRecord(const ZoomRecord& record);
    // M p with the forward or the inverse divide.
    static CPoint3D Forward(const CMatrix4& m, double x, double y, double z);
    static CPoint3D Inverse(const CMatrix4& m, double x, double y, double z);

    CKrdDoc* m_document;
    std::vector<std::unique_ptr<CMatrix4>> m_forward;
    std::vector<std::unique_ptr<CMatrix4>> m_inverse;
    CMatrix4 m_cachedForward;
    CMatrix4 m_cachedInverse;

    double m_centerX = 0.0, m_centerY = 0.0;
    double m_zoom = 1.0;
    double m_aspect = 1.0;
    int m_projection = 1;
    CPoint3D m_target, m_normal, m_up, m_eye;
    Camera m_saved;
    double m_cameraFar = 100.0;
    double m_currentDepth = 0.0, m_depthScale = 1.0, m_depthOffset = 1.0;
    double m_planeCoordinate = 0.0;
    double m_rotation[3] = { 0.0, 0.0, 0.0 };
    int m_planeAxis = 2;
    double m_originX = 0.0, m_originY = 0.0;
    int m_ready = 0;

    CPoint3D m_currentPoint;
    CRect m_paintRect { 0, 0, 0, 0 };
    CRect m_clientRect { 0, 0, 0, 0 };
    RECT m_pageDeviceRect {};
    CRect m_scrollBitmapRect { 0, 0, 0, 0 };
    std::unique_ptr<CBitmap> m_dragImage;
    CPoint3D m_dragImageAnchor;
    CPoint m_scrollPosition { 0, 0 };
    int m_scrollBars = 1;
    int m_focusLost = 0;
    int m_noRedraw = 0;
    int m_lock[kLockCount] = {};
    WORD m_pendingCommand = 0;
    int m_tileIndex = -1;
    int m_regularShape = 0;
    int m_dragCommand = 0;
    MouseDrag m_lastDrag;
    // The window side's object state (krd_view_window.cpp).
    int m_active = 0;

    // Whether the running command shows markers, a band and its cursor
    // (or the tablet traces).
    bool DrawsRunningFeedback() const;

    // Painting and command feedback (krd_view_paint.cpp, krd_view_feedback.cpp).
    // Draws the document's entities into the picture through `mem`, inside
    // the scrolled rectangle `clip`, and within it the `parts` alone when given.
    void DrawIntoCache(CDC& mem, const CRect& clip, const std::vector<CRect>* parts = nullptr);
    // A memory context on the picture whose logical coordinates are the
    // view's scrolled ones.
    BOOL AttachCache(CDC& mem, CDC* compatible);
    // A new picture for the scrolled rectangle, filled with the background.
    BOOL RebuildCache(CDC& mem, CDC* compatible, const CRect& rect);
    // The views of the document that have their window (this view alone
    // without a document).
    std::vector<CKrdView*> WindowViews() const;
    int m_painting = 0;
    CBitmap m_cache;
    // The drawing areas invalidated since the last paint (scrolled, within
    // the window): a short list, rectangles that overlap or lie near merged,
    // their bounding box once there are too many.
    std::vector<CRect> m_damage;
    std::vector<CRect> m_repainted;
    CRect AddDamage(const CRect& scrolled);
    // The damaged rectangles a paint can draw instead of its clip box: none
    // when they do not cover all the paint must draw.
    std::vector<CRect> DamageToDraw(CDC* dc, const CRect& clip);
    // Whether the kept picture lies at the scroll position and covers the
    // scrolled rectangle `clip`, so that a paint can draw the damage into it.
    BOOL PictureHolds(const CRect& clip, CPoint scroll) const;
    // Draws the scrolled rectangles again from the drawing in the picture and
    // shows them through `dc` (when given).
    void RedrawCacheRects(CDC& mem, CDC* dc, const std::vector<CRect>& rects);

    // Mouse input (krd_view_mouse_*.cpp).
    // What the ribbon transfer gives: the command to run, the fewest points
    // that complete it (what Enter needs), the most it takes (where a click
    // completes it), its completion flags.
    struct RibbonAnswer {
        WORD id = 0;
        int points = 0;
        int most = 0;
        WORD flags = 0;
    };
    bool ReadMouseRibbon(WORD command, RibbonAnswer& answer);
    void ApplyPointConstraint(CPoint3D& point);
    void CollectPoint(WORD command, CPoint3D point);
    void CollectCurvePoint(WORD command, CPoint3D point);
    void PressInSelectMode(UINT flags, CPoint point, CPoint3D p);
    void ReleaseDrag(WORD command, const CPoint3D& point, UINT flags);
    void ReleaseInSelectMode(const CPoint3D& point, UINT flags);
    void MoveRubberBand(WORD command, const CPoint3D& point, int mode);
    void ClickAt(const CPoint3D& point, UINT flags);
    int ChooseContextPopup(CPoint client);

    static CPoint s_pressPosition;
    static int s_rightPressSkipsMenu;
    int m_clickSource = kMouseClick;
    CPoint3D m_keyboardClickPoint;
    CPoint3D m_lastClickPoint;
    // The press put its point where a lock holds it, away from the pointer.
    int m_pressLocked = 0;
    CPoint3D m_anchorPoint;
    CPoint m_dragStart { 0, 0 };
    // A press on a selection handle (or its body) is being dragged: the
    // rulers mark the selection's box where the drag takes it.
    int m_handleDrag = 0;
    int m_releaseMode = 0;
    int m_dragStarted = 0;
    // The press added a point to the selected stroke (Add a point): a drag
    // before the release moves that point (Move Point) to the release.
    int m_pointAddedAtPress = 0;
    // The press ended a nested command (a Zoom In given its point) and the
    // command below resumed: the release is the nested command's, not a
    // drag of the resumed one.
    int m_pressEndedNested = 0;
    int m_shiftState = 0;
    int m_autoScroll = 0;
    int m_autoScrollCommand = -1;
    // Set while an auto-scroll step runs: the cursor the scroll puts back
    // makes a mouse move of its own, which must not scroll again from
    // inside the step (on Qt that move can arrive at once, not queued).
    bool m_inAutoScrollStep = false;
    // The mouse moves that came while the step ran.
    int m_movesInAutoScrollStep = 0;
    int m_dragHorizontal = 0, m_dragVertical = 0;
    double m_dragStepX = 0.0, m_dragStepY = 0.0;
    int m_pressTiming = 0;
    long long m_pressTime = 0;
    int m_measuredPressTime = 0;
    int m_quickDrag = 0;
    double m_selectionBoxOffsets[4] = { 0.0, 0.0, 0.0, 0.0 };

    // Record 0 holds the view the last Zoom Previous replaced; 1..count
    // the history, the newest at count.
    std::vector<ZoomRecord> m_zoomHistory;
    int m_zoomCount = 0;
    int m_zoomMark = 0;

    // Entity picking and the view's snap routines (krd_view_pick.cpp).
public:
    // The previews' pick: the id of the entity of the listed kinds near the
    // point, 0 when none.
    int PickEntity(const CPoint3D& point, const char* kinds, int flags, double tolerance) override;
    BOOL MeasureEntityOutline(CEntity& entity, const CPoint3D& point, double* distance) override;
    // The document's pick answered by PickEntity of entity_pick.h.
    int PickEntityAsDrawn(CPoint3D* point, int* id, int* segment, int* extra, int flags,
        double tolerance, const char* kinds, int onlyId) override;
    // The snaps of the smart mouse, on world points, measured in device
    // units: 1 with the point moved, 0 with it left alone (the edge snap
    // moves it only with `apply`).
    int SnapToEntityEdge(CPoint3D& point, int apply);
    int SnapToEntityCenter(CPoint3D& point);
    int SnapToSelectionHandle(CPoint3D& point);
    int StoreDeviceSnap(const CPoint3D& device, CPoint3D& point);
    // Moves the screen cursor to the snapped point when the unsnapped one is
    // no farther from it than the current point; always 1.
    int AcceptSmartMouseSnap(const CPoint3D& snapped, const CPoint3D& unsnapped);
    // Nonzero for a corner of the dragged selection box that lies behind
    // the movement.
    int IsCornerInDragDirection(int corner) const;
    // The grid snaps of the mouse move and the click (krd_view_grid_snap.cpp):
    // the point itself, or the dragged selection box whose nearest corner
    // ahead of the movement meets a grid point. 1 with the point moved.
    int GridSnapPoint(CPoint3D& point);
    int GridSnapMovingSelection(CPoint3D& point);
    // Test access to the drag direction the mouse move keeps.
    void SetDragDirection(int horizontal, double stepX, int vertical, double stepY)
    {
        m_dragHorizontal = horizontal, m_dragStepX = stepX;
        m_dragVertical = vertical, m_dragStepY = stepY;
    }

    // --- Smart mouse and Smart Sketch (krd_view_smart.cpp) ----------------------
public:
    // Smart mouse: the snap modes of the application's list, in its order.
    // A guide is a thin line from the aligned point to what it lines up with.
    struct Guide {
        CPoint3D first;
        CPoint3D second;
    };
    BOOL AnySnapActive() const;
    int ShowSnapFeedback(CPoint3D point, WORD command);
    int TrySnapsAtCursor(CPoint3D point);
    // The hover test while the selection is moved (Duplicate, Selection
    // Move): the first selected entity follows the cursor and its box is
    // lined up with the other shapes by the guides of list B.
    void SnapMovingSelection(CPoint3D point);
    int ApplySnapOnClick(CPoint3D& point, WORD command);
    static BOOL IsAngleSnapMode(int id);
    int AngleSnap(int mode, CPoint3D& point, int atClick);
    int TryAngleSnap(int mode, CPoint3D point);
    void SetAngleCursor(int step);
    int SnapToExtentsEdges(CPoint3D& point);
    int SnapToExtentsCentre(CPoint3D& point);
    int SnapSelectionPointToPoint(CPoint3D& point, int apply);
    // List A holds the guides of ordinary commands, list B those drawn while
    // the selection moves. Drawing a guide twice removes it; erase-all draws
    // every recorded guide once more and empties the list.
    void DrawAlignmentGuide(CPoint3D first, CPoint3D second, int eraseAll);
    void DrawMoveGuide(CPoint3D first, CPoint3D second, int eraseAll);
    const std::vector<Guide>& GetAlignmentGuides() const { return m_guidesA; }
    const std::vector<Guide>& GetMoveGuides() const { return m_guidesB; }
    // List B erased: at the drop and when the move is cancelled.
    void TakeMoveGuidesOff() override;

    // Smart Sketch (command 10998): each stroke between two clicks is a line
    // (10025) or a three-point arc (10076), decided from its first stretch.
    static constexpr WORD kSketchUndecided = 10298;
    // 1 when the points lie within `tolerance` device units in x and in y.
    int ArePointsClose(const CPoint3D& a, const CPoint3D& b, double tolerance) const;
    // 1 when the middle of three points lies within 1.5 device units of the
    // line through the other two.
    int IsThreePointArcFlat(const CPoint3D* points, int count) const;
    // Class 0..4 of the device distance of two points.
    int ClassifySketchDistance(const CPoint3D& a, const CPoint3D& b) const;
    void DecideSketchShape(const CPoint3D& sample, const CPoint3D& cursor);
    void ResetSmartSketch();
    int SmartSketchMouseMove(CPoint3D point);
    void SmartSketchClick(CPoint3D point);
    WORD GetSketchShape() const { return m_sketchShape; }
    int IsSketchShapeDecided() const { return m_sketchDecided; }
    const std::vector<CPoint3D>& GetSketchSamples() const { return m_sketchSamples; }

private:
    void DrawGuide(std::vector<Guide>& list, CPoint3D first, CPoint3D second, int eraseAll);
    // The extents (lower, upper corner) of the entities the alignment modes
    // line up with, and the drawing of the guides they found.
    std::vector<std::pair<CPoint3D, CPoint3D>> AlignmentBoxes() const;
    void DrawFoundGuides(const std::vector<Guide>& found);
    void DrawGuideLine(const Guide& guide);
    void RefreshGuides(std::vector<Guide>& list);
    std::vector<Guide> m_guidesA;
    std::vector<Guide> m_guidesB;
    WORD m_sketchShape = kSketchUndecided;
    std::vector<CPoint3D> m_sketchSamples;
    int m_sketchDecided = 0;

    // Point snapping (krd_view_snap.cpp; the routines are in point_snap.h).
public:
    int ApplySnapCommand(WORD command) override;

    // --- the one-shot snap of a press (krd_view_oneshot_snap.cpp) -------------
protected:
    // What the snap waiting for a press did with its point: nothing, caught
    // it (the point moved there, and the cursor with it), or ended the press
    // (the Move variants, and the first press of Intersect-2).
    enum class OneShotSnap { None, Snapped, Stop };
    // The document's pending snap applied to a press's point and dropped;
    // with none pending, Point Move's first point goes to the nearest key
    // point.
    OneShotSnap ApplyOneShotSnap(WORD command, CPoint3D& point);

    // --- keyboard input and the drawing cursor (krd_view_keys.cpp) ----------
public:
    // Commands 10056-10059, 10138-10141 and 10143-10150: the drawing cursor
    // steps by the large or small step (a screen distance with step mode 1).
    void OnCursorStep(UINT id);
    // Commands 10060 and 10182-10184: a click at the current point, made with
    // no key, Ctrl, Shift, or both.
    void OnKeyboardClick(UINT id);
    // Commands 10397-10400: a step by the nudge step; 15061 raises the
    // current point by it along z.
    void OnCursorNudge(UINT id);
    void OnCursorRaise();
    // Command 10339: the cursor goes to the stored cursor point; 10383: to
    // the keyboard-click point.
    void OnCursorToStoredPoint();
    void OnCursorToKeyboardPoint();
    // Command 10294: the running command's ribbon takes the keyboard focus
    // when it is shown, else the view does.
    void OnFocusRibbon();
    // Command 10142: the Options sheet opens on its Cursor page (when the
    // sheet offers it); a macro program that sent the command is told it
    // was taken and resumes.
    void OnCursorOptions();
    // The direction flags (1 x-, 2 x+, 4 y-, 8 y+) and the step of a cursor
    // step command: 1 large, 0 small; FALSE for another command.
    static BOOL GetCursorStepKey(UINT id, int* flags, int* large);
    // The box-shaped commands whose rubber band Shift squares.
    static BOOL IsSquareConstraintCommand(WORD command);
    int GetCtrlState() const { return m_ctrlState; }
    void OnKeyDown(UINT nChar, UINT repCnt, UINT flags) override;
    void OnKeyUp(UINT nChar, UINT repCnt, UINT flags) override;
    void OnChar(UINT nChar, UINT repCnt, UINT flags) override;
    void OnSetFocus(CWnd* oldWnd) override;
    void OnKillFocus(CWnd* newWnd) override;

    // `MoveCursorToPoint` notes the client point it puts the pointer on; the
    // mouse move that this causes arrives later from the event loop and is
    // discarded, so that it does not round the current point to a pixel.
    void NoteProgramMove(CPoint client);
    BOOL DiscardProgramMove(CPoint client);

public:
    // --- text boxes edited in the view (krd_view_textbox.cpp) ------------------
    // The editor of the text box edited in this view, or null.
    CTxtBxCtl* GetTextBoxEditor() const;

protected:
    // A press outside the visible editor ends the editing.
    void EndTextBoxEditOnPress();
    // A click that ends where it began on the selected text box opens it.
    BOOL OpenTextBoxAtRelease(CPoint point);
    // A double click in Object Select Mode opens the selected text box.
    void OpenSelectedTextBox();
    // The view's editor takes the editing up again when the view is
    // activated, and the focus when the view gets it.
    void ResumeTextBoxEdit();
    BOOL FocusTextBoxEditor();
    // The edited box's editor is painted after the view.
    void RefreshTextBoxEditor();
    // The format commands go to the editor; without one they are disabled.
    void OnTextBoxFormatCommand(UINT id);
    void OnUpdateTextBoxFormat(CCmdUI* cmdUI);
    void OnUpdateTextBoxClipboard(CCmdUI* cmdUI);
    void OnTextBoxInert(UINT id);
    // 1091 and 7017: the format bar opens its text or fill colour popup.
    void OnFontColor();
    void OnFillColor();
    // The text format bar's and the property bar's notifications: the
    // edited selection's character format, the target box's border style
    // and fill colour. 1 when answered.
    LRESULT OnBarNotify(NMHDR* header);
    // Date/Time: the chosen line of the date and time dialog is typed.
    void InsertDateTime(CTxtBxCtl& editor);
    // Embedded objects (krd_view_objects.cpp). 57856: Insert Object.
    void OnInsertObject();
    // Opens the selected embedded object; FALSE when none is selected.
    BOOL OpenSelectedObject();
    // The rectangle items, on top of the drawing.
    void DrawRectItems(CDC* dc);
    // 57639: Paste Special. The clipboard's drawing, or its picture or text
    // as an object (a rectangle item), goes to the view's current point.
    void OnPasteSpecial();
    void OnUpdatePasteSpecial(CCmdUI* cmdUI);
    // 10547: the target text box's wrap switch.
    void OnToggleTextWrapping();
    void OnUpdateTextWrapping(CCmdUI* cmdUI);
    // The edited text box's entity, else the selected text box's, or null.
    CDrawItemEntity* TargetTextBoxEntity() const;
    // A press while a field of the format or property bar held the focus
    // only takes the focus back: true when it is eaten (and its release
    // with it).
    BOOL EatPressAfterBarField(UINT button);
    // Whether the release of an eaten press of `button` is to be eaten too.
    BOOL EatReleaseAfterBarField(UINT button);
    // The focus goes back to the view from a bar field.
    void TakeFocusFromBar();
    // 1 while a field of one of the two bars holds the keyboard focus, and
    // after one lost it to a press on this view that is still to come.
    int m_barFocus = 0;
    // Set while this view takes the focus back from a bar itself.
    int m_takingFocusFromBar = 0;
    // The button whose press was eaten, until its release.
    UINT m_eatenButton = 0;
    // The double click whose first release opened an editor: its second
    // press (and the double click and release that follow) is the opening's,
    // wherever the format bar shown meanwhile has moved the drawing. TRUE
    // when the press is eaten.
    BOOL EatSecondClickOfOpening(CPoint point);
    // Whether a press or double click at the point is that second click
    // (the second press may have gone to the editor); asked once.
    BOOL IsSecondClickOfOpening(CPoint point);
    // A double click in Object Select Mode opens the text box whose frame
    // holds the point (the one in front); TRUE then.
    BOOL OpenTextBoxUnder(CPoint point);
    // The selection handle's command a press posted, until it arrives; it
    // is dropped when the press's release opened an editor first.
    UINT m_postedHandle = 0;
    int m_dropPostedHandle = 0;
    // The last left press (message time, screen point) and the one whose
    // release opened the editor.
    LONG m_lastPressTime = 0;
    CPoint m_lastPressScreen;
    int m_openingPressValid = 0;
    LONG m_openingPressTime = 0;
    CPoint m_openingPressScreen;
    int m_eatDoubleClick = 0;

    // --- text typed on the canvas (krd_view_typing.cpp) -----------------------
public:
    // 10110: Text Art starts; the main frame's keys become the typing table.
    void OnTextArt();
    // 10104: the typed line becomes a Text Art object (after Enter the
    // command goes on at the next line), or the edited object is rebuilt.
    void OnTextInputCommit();
    // 10105: the selected Text Art object is opened for typing in place.
    void OnEditTextInPlace();
    // The caret goes to the insertion index.
    void UpdateTypingCaret();

protected:
    // The document's text input while typing runs; null otherwise (a typing
    // whose command has ended is ended here).
    CTextInput* ActiveTextInput() const;
    // A press while Text Art or in-place editing runs: starts the typing,
    // moves the insertion index, or commits. FALSE when not taken.
    BOOL TypingPress(WORD command, const CPoint3D& point);
    // Characters and keys of the typing; TRUE when taken.
    BOOL TypingChar(UINT nChar);
    BOOL TypingKey(UINT nChar);
    // After a repaint of this view.
    void DrawTypedText();
    // The caret follows the activated view.
    void MoveTypingCaretHere();
    // The view goes: the typing's caret moves to another view of the
    // drawing, and the drawing's last view releases its text input.
    void LeaveTyping();
    void RebuildEditedText(CTextInput& input);

private:
    void TrackModifierKey(UINT nChar, int down);
    int m_ctrlState = 0;
    std::vector<CPoint> m_programMoves;

    // --- digitizer tablet input (krd_view_tablet.cpp) ---------------------------
public:
    // The packet message of the tracing context: its message base.
    static constexpr UINT kTabletPacketMessage = 0x7FF0;
    // One tablet packet (wParam its serial number, lParam the context):
    // calibrates the tablet to the view with two presses, then feeds the
    // packets to the mouse handlers. Always 0.
    LRESULT OnTabletPacket(WPARAM serial, LPARAM context);
    // The handler state all views share: presses of the calibration so far
    // and the counter that passes on every fifth movement.
    static int GetTabletPressCount();
    static int GetTabletPacketCount();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The client position of a packet outside tracing: where the pen points
    // on the screen; `moveCursor` also moves the screen cursor there.
    CPoint TabletScreenPosition(
        const TabletPacket& packet, const TabletContextRecord& record, bool moveCursor);
    // The client position of a packet while tracing.
    CPoint TabletTracingPosition(const TabletPacket& packet) const;
    // Advances the packet counter; true at every fifth packet.
    static bool NextTabletPacketIsFifth();

    // --- the selection's handle frame (krd_view_handles.cpp) ---------------------
public:
    // The selection's screen box in this view (scrolled device units), from
    // which the eight box handles and the world handle points are taken;
    // empty without a selection. Recalculated, with the document's
    // selection box, when the document refreshes its handle frames.
    CRect GetHandleFrame() const override { return m_handleFrame; }
    void RecalcHandleFrame() override;

private:
    CRect m_handleFrame { 0, 0, 0, 0 };
};
