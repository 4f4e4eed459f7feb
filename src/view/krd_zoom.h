// CKrdZoom: what every command that changes what a drawing's views show goes
// through: zoom in and out, zoom by a factor, zoom window, fits, pan, and
// the repaint and regeneration of all views of a drawing. Built on the
// stack around one call; it holds its drawing and nothing else, so building
// and dropping one has no effect.
#pragma once

#include "geometry/point3d.h"
#include "platform/object.h"
#include "platform/types.h"

class CKrdDoc;
class CKrdView;

// The drawing never held an entity: its next id is still the first after
// the root group's, which takes id 0.
bool HasNeverHeldEntity(const CKrdDoc& document);

class CKrdZoom : public CObject {
    DECLARE_DYNCREATE(CKrdZoom)

public:
    // Only dynamic creation leaves the drawing unset.
    CKrdZoom() = default;
    explicit CKrdZoom(CKrdDoc* document)
        : m_document(document)
    {
    }
    ~CKrdZoom() override = default;
    CKrdZoom(const CKrdZoom&) = delete;
    CKrdZoom& operator=(const CKrdZoom&) = delete;

    CKrdDoc* GetDocument() const { return m_document; }

    // Zoom In and Out (10038, 10054; 10039, 10055), Zoom by the command's
    // factor (10229, 10940) and the drawing's own scaling (10329), about
    // the first point or, without points, about the middle of the window.
    void Zoom(CKrdView* view, WORD id, const CPoint3D* points, int count);
    // Fits the drawing's extents (10063) or the paper (10089, 10090) into
    // the window with a 5 % margin. A drawing that never held an entity is
    // left alone by 10063.
    void FitToWindow(CKrdView* view, WORD id, int regenerate);
    void FitAllViews(WORD id, int regenerate);
    // Shows the world rectangle between the two corners as large as it fits.
    void ZoomWindow(CKrdView* view, const CPoint3D& corner1, const CPoint3D& corner2);
    // Moves the view so that what was under `reference` is shown at
    // `position`.
    void Pan(CKrdView* view, const CPoint3D& reference, const CPoint3D& position);

    // Every view of the drawing paints what is invalid at once.
    void UpdateAllViewsNow();
    // Every view of the drawing draws its picture again.
    void RegenerateAllViews();
    // 1: every view drops its pending paints; 0: every view repaints whole.
    void ValidateAllViews(int flag);
    // Every view of every open drawing repaints.
    void RepaintAllDrawings();

    // --- tiles (krd_zoom_tiles.cpp) --------------------------------------
    // Lays the drawing's views out as tiles of `layout` (-1: the
    // application's default): the active view in the last, large tile at
    // 100 %, the others in the tiles before it at their tile's scale and
    // without scroll bars; views are made for empty tiles and views past the
    // tiles close. Then every view is centred on the drawing.
    void TileViews(int layout);
    // Every view back on its tile of the default layout (the main window
    // changed size); nothing is made or closed.
    void ArrangeTiledViews();
    // Tessaly Tile Settings...: the default-views dialog; on OK its layout
    // becomes the application's default (kept in the profile) and the views
    // are tiled in it.
    void ChooseDefaultTile();
    // Moves the view so that the middle of the drawing's extents is in the
    // middle of its window; `reset` also puts the scroll bars at their start
    // and draws the view again.
    void CenterView(CKrdView* view, int reset);
    void CenterAllViews(int reset);
    // The drawing's other windows come to the top, then the active one.
    void BringViewsToFront();
    // Views by the number after the last ':' of their window titles: how
    // many; the active one's (0 without); activate or close one. Closing
    // answers 1 when a view closed, 0 when none had the number.
    int CountViews() const;
    int GetActiveViewNumber() const;
    void ActivateViewNumber(int number);
    int CloseViewNumber(int number);

    // --- view files (krd_zoom_files.cpp) ---------------------------------
    // View Open... and View Save...: the file the running command names
    // (".B2D" added to a name without extension) or, without one, the file
    // chosen in the file dialog, read or written as it is named. 1 when it
    // was read or written; 0 when the dialog was cancelled, the named file
    // is missing or the write failed (each says so itself), with the
    // command-succeeded mark set.
    int OpenViewFile();
    int SaveViewFile();

    // --- angle and distance locks and display toggles (krd_zoom_locks.cpp) --
    // The fixed angle of the next point (lock-mode bit 2048) from the
    // running command's points: the direction of the line picked at the
    // first point (20 device units around it), or of the second point seen
    // from the first; the Angle Away From forms add the application's angle
    // offset. Nothing changes when no line is picked or points are missing.
    void SameAngleAsLine(const CPoint3D* points, int count);
    void AngleAwayFromLine(const CPoint3D* points, int count);
    void SameAngleAsTwoPoints(const CPoint3D* points, int count);
    void AngleAwayFromTwoPoints(const CPoint3D* points, int count);
    // Command 10210: the crosshair cursor on or off.
    void ToggleCrosshair();
    // Command 10053: wide path entities erased, the drawing's Fill Wide Line
    // flag inverted, and the same entities drawn again.
    void ToggleFillWideLines();
    // Attribute entities erased and hidden, or shown and drawn.
    void ToggleAttributeDisplay();
    // Draws (or with flag 2 erases) the top-level entities on visible layers
    // whose type code is in `types` (a list whose first byte is not used,
    // ended by 0); flag 4 first draws the page boundaries, passing flag 1 on.
    void RedrawEntityTypes(const BYTE* types, int flags);
    // The page boundary drawn into every view's window; bit 1 gives it its
    // own colours.
    void DrawPageBoundaries(int flags);

private:
    void StoreFixedAngle(const CPoint3D* points, int count, BOOL fromLine, double offset);

    CKrdDoc* m_document = nullptr;
    // While the views are laid out the centring waits for all of them.
    bool m_tiling = false;
};
