// CTextInput: the text typed straight onto the drawing (Text Art, 10110) or
// an existing Text Art object opened for editing in place (10105), before
// any entity holds it. One per document. It keeps the text and the place
// where the next character goes, draws and erases the text in every view of
// the drawing, measures it, finds the character under a point and
// invalidates what the text covered; the view edits it and commits it.
//
// The text is UTF-8: the insertion index is a byte index that always stands
// on a character boundary, and every step (Left, Right, Backspace, Delete)
// moves over one whole character.
#pragma once

#include "geometry/point3d.h"
#include "platform/gdi_objects.h"
#include "platform/object.h"
#include "platform/types.h"

#include <string>

class CDC;
class CKrdDoc;
class CView;
class CViewPort;
struct HACCEL__;
using HACCEL = HACCEL__*;

class CTextInput : public CObject {
    DECLARE_DYNAMIC(CTextInput)

public:
    // The states. Characters are taken while the state has bit 1 or bit 4.
    static constexpr int kIdle = 0;
    static constexpr int kTyping = 1;
    static constexpr int kLineEnded = 2;
    static constexpr int kEditing = 4;
    // The screen font's cell is this many times the text size on screen.
    static constexpr double kCellFactor = 1.54;
    // A text opened for editing is at least this many pixels high on screen.
    static constexpr int kMinimumEditPixels = 12;

    explicit CTextInput(CKrdDoc* document);
    ~CTextInput() override;
    CTextInput(const CTextInput&) = delete;
    CTextInput& operator=(const CTextInput&) = delete;

    // The document's text input, made the first time it is asked for. The
    // inputs are kept here, not by the document, which lies below the
    // editing layer; the last view of a drawing releases its input.
    static CTextInput* Of(CKrdDoc* document);
    // The document's text input when it has one; null otherwise.
    static CTextInput* Find(const CKrdDoc* document);
    static void Release(const CKrdDoc* document);

    // Draws (1) or erases (0) the text in every view of the drawing and
    // places the caret in the caret view. Drawn in the current colour, or
    // in the paper's inverse when that colour is the paper's; erased in the
    // paper colour.
    void DrawInViews(int draw);
    // The same in one view (after it repainted); the caret view also gets
    // its caret placed.
    void DrawInView(CViewPort* view, int draw);
    // The width of the whole text, in pixels, in the screen font of the
    // caret view; 0 without a caret view that has a window.
    int GetTextWidth();
    // Whether the world point lies on the text in the caret view: the text's
    // extent, from 6 pixels above the font's cell to 12 below the extent's
    // height.
    BOOL HitTest(const CPoint3D& point);
    // The insertion index nearest to the world point: 0 left of the text,
    // the text's length right of it, else before or after the character
    // under it, whichever edge is nearer.
    int CharPosFromPoint(const CPoint3D& point);
    // Loads Text Art entity `id` for editing in `view` (state 4): its text
    // and font, its base line's start as the anchor, its height from its
    // members' points (at least 12 pixels on screen), the width it starts
    // with. FALSE, with nothing changed, when `id` is no entity.
    BOOL BeginEditEntity(CViewPort* view, int id);
    // Invalidates the band the text covered in every view and repaints it.
    void InvalidateInViews();

    // The screen font for a view (its zoom): the edited entity's font and
    // height while editing, else the application's current font and text
    // size; lfHeight = -(int)(zoom x height x 1.54).
    LOGFONT ScreenFont(const CViewPort* view);
    // The text height in drawing units the screen font is made from.
    double ScreenTextHeight() const;

    // The main frame's keys become the typing table (saving its own and
    // the active drawing frame's, which is cleared, the first time); and
    // both saved tables given back.
    void UseTypingAccelerators();
    void GiveBackAccelerators();
    BOOL HasSavedAccelerators() const { return m_savedFrameAccelerators != nullptr; }

    // Typing ends: state 0, no text, index 0, no caret, the saved key
    // tables given back.
    void EndTyping();

    // Editing steps, each a whole character. FALSE when the step cannot act.
    // Inserts the character of code point `code` (UTF-8 encoded) and moves
    // the index past it; FALSE for a code that is no character.
    BOOL InsertCharacter(UINT code);
    BOOL DeleteBefore();
    BOOL DeleteAfter();
    BOOL MoveLeft();
    BOOL MoveRight();

    // The caret: made in the caret view as high as the text on screen, and
    // placed at the insertion index.
    void CreateCaret();
    void PlaceCaret();
    // The caret's client position (device units of the caret view).
    CPoint CaretPosition();

    CKrdDoc* GetDocument() const { return m_document; }
    CViewPort* GetCaretView() const { return m_caretView; }
    void SetCaretView(CViewPort* view) { m_caretView = view; }
    const LOGFONT& GetFont() const { return m_font; }
    double GetTextHeight() const { return m_textHeight; }
    int GetStartWidth() const { return m_startWidth; }
    const std::string& GetText() const { return m_text; }
    void SetText(const std::string& text);
    // The edited entity's font suffix (from the byte 0x14 on); empty for a
    // text that had none.
    const std::string& GetFontSpec() const { return m_fontSpec; }
    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }
    BOOL IsTyping() const { return (m_state & (kTyping | kEditing)) != 0; }
    int GetInsertIndex() const { return m_index; }
    void SetInsertIndex(int index);
    const CPoint3D& GetAnchor() const { return m_anchor; }
    const CPoint3D& GetExtent() const { return m_extent; }
    // Both the anchor and the extent point.
    void SetAnchor(const CPoint3D& point);
    int GetEntityID() const { return m_entityId; }
    int GetUnderline() const { return m_underline; }
    void SetUnderline(int underline) { m_underline = underline; }
    int GetVertical() const { return m_vertical; }
    void SetVertical(int vertical) { m_vertical = vertical; }

private:
    // The view's window, prepared for drawing; null without one.
    static CView* WindowOf(const CViewPort* view);
    // The width of the first `bytes` bytes of the text in the DC's font.
    int ExtentOf(CDC& dc, int bytes) const;

    CKrdDoc* m_document;
    CViewPort* m_caretView = nullptr;
    LOGFONT m_font {};
    double m_textHeight = 3.0;
    int m_startWidth = 0;
    HACCEL m_savedFrameAccelerators = nullptr;
    HACCEL m_savedChildAccelerators = nullptr;
    std::string m_text;
    std::string m_fontSpec;
    int m_state = kIdle;
    int m_index = 0;
    CPoint3D m_anchor;
    CPoint3D m_extent;
    int m_entityId = 0;
    int m_underline = 0;
    int m_vertical = 0;
};
