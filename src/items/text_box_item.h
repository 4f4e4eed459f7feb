// CTextBoxItem: a rectangle of formatted text on the drawing. It holds the
// text as a CTFrame with a border style and a background colour, draws the
// text into its entity's frame at the view's zoom and rotation, and opens
// the in-place editor (CTxtBxCtl) over the box. Its record lives in the main
// archive with its entity; text boxes have no item number.
#pragma once

#include "items/draw_item.h"

class CTFrame;
class CTxtBxCtl;
class CWnd;

// The view's text box editing command: started when editing begins (unless
// the Text Box command runs) and ended with the editing.
void EnterTextBoxEditMode(CKrdDoc& document);
void LeaveTextBoxEditMode(CKrdDoc& document);

class CTextBoxItem : public CDrawItem {
    DECLARE_SERIAL(CTextBoxItem)

public:
    static constexpr int kBorderSolid = 1;
    static constexpr int kBorderDotted = 2;
    static constexpr int kBorderNone = 1024;
    static constexpr COLORREF kNoFill = 0xFFFFFFFF;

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

    void SetFillColor(COLORREF color) { m_crFill = color; }
    COLORREF GetFillColor() const { return m_crFill; }
    int GetBorderStyle() const { return m_nBorderStyle; }
    void SetBorderStyle(int style) { m_nBorderStyle = style; }
    void SetShapeEntity(CEntity* shape) { m_pShapeEntity = shape; }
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

    CTxtBxCtl* m_pEditor = nullptr;
    CViewPort* m_pEditView = nullptr;
    CTFrame* m_pFrame = nullptr;
    int m_nEditState = 0;
    int m_nBorderStyle = kBorderSolid;
    COLORREF m_crFill = RGB(255, 255, 255);
};
