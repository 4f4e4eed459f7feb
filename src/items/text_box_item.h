// CTextBoxItem: a rectangle of formatted text on the drawing. It holds the
// text as a CTFrame with a border style and a background colour, draws the
// text into its entity's frame at the view's zoom and rotation, and opens
// the in-place editor (CTxtBxCtl) over the box. Its record lives in the main
// archive with its entity; text boxes have no item number.
#pragma once

#include "items/draw_item.h"
#include "platform/gdi_objects.h"

#include <vector>

class CTFrame;
class CTRectList;
class CTxtBxCtl;
class CWnd;

// The view's text box editing command: started when editing begins (unless
// the Text Box command runs) and ended with the editing.
void EnterTextBoxEditMode(CKrdDoc& document);
void LeaveTextBoxEditMode(CKrdDoc& document);
// Ends the editing of every text box edited in a window of the drawing
// (Undo and Redo end it first: the edit is then the newest undo step).
void EndTextBoxEditing(CKrdDoc& document);
// Whether a text box of the drawing is being edited and has changed since
// its editing began.
bool IsTextBoxEditPending(CKrdDoc& document);

class CTextBoxItem : public CDrawItem {
    DECLARE_SERIAL(CTextBoxItem)

public:
    static constexpr int kBorderSolid = 1;
    static constexpr int kBorderDotted = 2;
    static constexpr int kBorderNone = 1024;
    static constexpr COLORREF kNoFill = 0xFFFFFFFF;
    // The text keeps this far (device pixels at 100 %) inside the frame.
    static constexpr int kTextMargin = 4;

    explicit CTextBoxItem(CKrdDoc* document = nullptr);
    // Closes the editor window and deletes the editor and the frame.
    ~CTextBoxItem() override;

    // Header, shape (from schema 4 on) and frame; a box stored before
    // schema 1 keeps its header and starts with an empty text.
    void Serialize(CArchive& ar) override;
    // Border style and background colour; a style other than 1, 2 or 1024
    // reads as 1.
    void SerializeHeader(CArchive& ar) override;
    // A new frame with one empty paragraph, and the editor over the active
    // view of the active drawing when there is one. 1.
    int CreateContents() override;
    int Draw(CDrawItemEntity* entity, CDC* dc, CViewPort* view) override;
    void OnContentsChanged(CDrawItemEntity* entity, int update) override;

    // Opens the editor for the entity in the view.
    void BeginEdit(CDrawItemEntity* entity, CViewPort* view);
    // Moves the editor window over the box in the view.
    void PositionEditor(CDrawItemEntity* entity, CViewPort* view);
    // Background and border of the frame's four points.
    void DrawFrame(CDrawItemEntity* entity, CDC* dc, CViewPort* view);
    // The frame lays its text out again at the next paint.
    void InvalidateLayout();
    // The editing ends: when it changed the box (its text, formats, border
    // or fill), the box as it was becomes the undo copy of one undo step.
    void RecordEditStep();
    // Whether the box changed since its editing began.
    bool HasEditChanges() const;

    // Text wrapping: the union of the screen regions of the closed entities
    // drawn after the box (in front of it), in the view's client units.
    void BuildWrapRegion(CDrawItemEntity* entity, CViewPort* view);
    // Whether the cached region still holds every closed entity in front
    // of the box; with none in front the region is emptied and valid.
    bool IsWrapRegionValid(CDrawItemEntity* entity, CViewPort* view);
    const CRgn& GetWrapRegion() const { return m_wrapRgn; }

    void SetFillColor(COLORREF color) { m_crFill = color; }
    COLORREF GetFillColor() const { return m_crFill; }
    int GetBorderStyle() const { return m_nBorderStyle; }
    void SetBorderStyle(int style) { m_nBorderStyle = style; }
    void SetShapeEntity(CEntity* shape) { m_pShapeEntity = shape; }
    CEntity* GetShapeEntity() const { return m_pShapeEntity; }
    // Fit to shape: the box keeps its text inside a hidden copy of the
    // closed shape (none: the box is a rectangle again), which also gives
    // it its background and border, and grows to the shape's size. False,
    // with nothing changed, for a shape that is not a closed one.
    bool FitToShape(CDrawItemEntity* entity, CEntity* shape, CViewPort* view);
    CTFrame* GetFrame() const { return m_pFrame; }
    CTxtBxCtl* GetEditor() const { return m_pEditor; }
    CViewPort* GetEditView() const { return m_pEditView; }
    // The editor went to another view of the drawing.
    void SetEditView(CViewPort* view) { m_pEditView = view; }
    int GetEditState() const { return m_nEditState; }
    void SetEditState(int state) { m_nEditState = state; }
    CDrawItemEntity* GetEditEntity() const;

    // Rotation of the frame's top edge in the view, counter-clockwise in
    // tenths of a degree (0 to 3599).
    static int FrameAngle(CDrawItemEntity* entity, CViewPort* view);
    // The frame rectangle in the view's device units, un-rotated.
    CRect FrameRect(CDrawItemEntity* entity, CViewPort* view);

protected:
    bool HasBaseRecord() const override { return false; }

private:
    // The editor window, made once under `parent` or moved there.
    void MakeEditorWindow(CWnd* parent);
    // Calls take(entity) for each closed entity drawn after the box, while
    // it answers true.
    template <class F> void WalkInFront(CDrawItemEntity* entity, CViewPort* view, F take);
    // The rectangles the text keeps out of, in the frame rectangle's units:
    // the wrap region's inside the frame, or the frame's outside the shape
    // (whose background and border this draws). Sets `relayout` when the
    // wrap region had to be built again.
    CTRectList TextObstacles(CDrawItemEntity* entity, CDC* dc, CViewPort* view, const CRect& rect,
        int angle, bool& relayout);

    CTxtBxCtl* m_pEditor = nullptr;
    CViewPort* m_pEditView = nullptr;
    CTFrame* m_pFrame = nullptr;
    int m_nEditState = 0;
    int m_nBorderStyle = kBorderSolid;
    COLORREF m_crFill = RGB(255, 255, 255);
    int m_bWrapValid = 0;
    CRgn m_wrapRgn;
    // A follow-up redraw was asked for after a new layout.
    int m_bRedrawPosted = 0;
    // The stored record of the box when its editing began (empty while it
    // is not edited), with the frame's change count, border and fill then.
    std::vector<BYTE> m_editStart;
    int m_nEditStartChanges = 0;
    int m_nEditStartBorder = 0;
    COLORREF m_crEditStartFill = 0;
};
