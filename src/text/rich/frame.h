// The formatted text of one text box: its paragraph tree, laid out into a
// rectangle at a zoom and angle, drawn, and edited through a caret and a
// selection counted in characters over all paragraphs.
#pragma once

#include "platform/object.h"
#include "platform/types.h"
#include "text/rich/layout.h"
#include "text/rich/rect_list.h"
#include "text/rich/tree.h"

#include <memory>
#include <string>
#include <vector>

using DROPEFFECT = DWORD;

class CDC;
class COleDataObject;
class CTFrame;
class CTSelction;
class CWnd;

// Caret moves (CTCaret::Move and CTFrame::UpdateCaret).
enum : int {
    kCaretRight = 4,
    kCaretLeft = 5,
    kCaretWordRight = 6,
    kCaretWordLeft = 7,
    kCaretPreviousEnd = 8,
    kCaretDown = 9,
    kCaretUp = 10,
    kCaretHome = 11,
    kCaretEnd = 12,
    kCaretTextStart = 13,
    kCaretTextEnd = 14,
};

class CTCaret {
public:
    explicit CTCaret(CTFrame* frame)
        : m_pFrame(frame)
    {
    }

    // The paragraph holding `pos` and the offset in it; a position at a
    // paragraph's end belongs to the next paragraph's start.
    CTParagraph* PosToParagraph(int pos, int& offset) const;
    // The segment and column showing `pos` (the remembered ones for the caret).
    void PosToLineCol(int pos, int& segment, int& column);
    int LineColToPos(int segment, int column, bool remember);
    // The selection's paragraphs (indexes in the root; end is one past the
    // last) and the offsets of its ends in them.
    void GetSelParagraphs(int& first, int& end, int& startOffset, int& endOffset) const;
    // The selection's runs: from `firstLeaf` of paragraph `first` at
    // `startOffset` to `lastLeaf` (inclusive) of the last paragraph at
    // `endOffset`, both offsets inside their runs.
    void GetSelLeaves(int& first, int& end, CTTextLeaf*& firstLeaf, CTTextLeaf*& lastLeaf,
        int& startOffset, int& endOffset) const;
    void Move(int code);
    // The segment among first..last (and column) nearest to x; `inside`
    // says whether x lies on the segment's line.
    void FindInLines(int x, int first, int last, int& segment, int& column, bool* inside) const;

    CTFrame* m_pFrame;
    int m_nAnchor = -1;
    int m_nCaret = 0;
    int m_nLine = -1;
    int m_nColumn = -1;

private:
    void ForgetLine()
    {
        m_nLine = -1;
        m_nColumn = -1;
    }
};

class CTFrame : public CObject {
    DECLARE_DYNCREATE(CTFrame)

public:
    explicit CTFrame(CWnd* owner = nullptr);
    ~CTFrame() override;
    CTFrame(const CTFrame&) = delete;
    CTFrame& operator=(const CTFrame&) = delete;

    // Anchor, caret and the tree; a bad tree fails the load and leaves
    // the frame as it was.
    void Serialize(CArchive& ar) override;

    virtual void Layout(
        CDC& dc, const CRect& rect, int zoom, const CTRectList* obstacles, int angle);

    void CreateEmptyTree();
    // A new paragraph (default format, one blank) before `before`, at the
    // end when null.
    CTParagraph* AppendParagraph(CTParagraph* before);
    bool IsTreeEmpty() const;
    void SetOwnerWindow(CWnd* owner) { m_pOwner = owner; }
    CWnd* GetOwnerWindow() const { return m_pOwner; }
    void SetLayoutValid(bool valid) { m_bLayoutValid = valid; }
    // How many times the frame was laid out: a caller tells by it whether a
    // drawing laid the text out anew.
    int LayoutCount() const { return m_nLayouts; }
    bool IsLayoutValid() const { return m_bLayoutValid; }
    // Room kept free inside the rectangle the text is drawn into, on every
    // side, in device pixels at 100 % (scaled by the zoom, at least one
    // pixel when set); 0 by default. Hit tests and the caret see the text
    // where it is drawn.
    void SetInnerMargin(int pixels) { m_nInnerMargin = pixels; }
    int GetInnerMargin() const { return m_nInnerMargin; }
    // How many times the text or a paragraph's format changed: a view that
    // shows the text elsewhere tells by it that it is to be drawn again.
    int ChangeCount() const { return m_nChanges; }
    // Marks the layout stale and repaints the owner at once (its painting
    // lays the frame out again).
    void InvalidateLayout();
    void Relayout();
    // One logical unit a device pixel, text on its base line, no background.
    static void PrepareDC(CDC& dc);
    // Draws into `rect` (device units); obstacles in device units or null.
    void Draw(CDC& dc, const CRect& rect, int zoom, const CTRectList* obstacles, int angle);
    bool IsEditorVisible() const;
    void UpdateCaret(int mode);
    void GetSel(int& start, int& end) const;
    // caret -1: the end of the text.
    void SetSel(int anchor, int caret);
    int GetTextLength() const;
    // The position under a client point, or -1.
    int HitTest(
        CPoint point, bool* inside = nullptr, int* segment = nullptr, int* column = nullptr);
    bool IsPointInSelection(CPoint point);

    // Editing (edit.cpp). Positions are characters over all paragraphs.
    bool HasSelection() const
    {
        return m_caret.m_nAnchor != -1 && m_caret.m_nAnchor != m_caret.m_nCaret;
    }
    // Inserts UTF-8 characters at the caret; the selection stays.
    void InsertText(const char* chars);
    // A typed character (32 and above) replacing the selection.
    void OnChar(UINT ch);
    // The selection, or the character at the caret; no layout, no repaint.
    void DeleteSelection();
    void Clear();
    void InsertParagraphBreak();
    CTParagraph* SplitParagraph(CTParagraph* paragraph, int offset);
    void GetSelCharFormat(CTCharFormat& format) const;
    void SetSelCharFormat(const CTCharFormat& format);
    void GetSelParaFormat(CTParaFormat& format) const;
    void SetSelParaFormat(const CTParaFormat& format);
    void OnKeyDown(UINT key);
    void OnLButtonDown(UINT flags, int x, int y);
    void StartSelecting(int pos);
    void OnMouseMove(UINT flags, int x, int y);
    void OnLButtonUp();

    // Clipboard and drag and drop (clipboard.cpp).
    // Serializes the selection into the shared fragment; `objects` then
    // holds it alone. False without a selection.
    BOOL GetSelection(std::vector<CObject*>& objects);
    // Inserts an owned fragment at the caret (segment -1) or, for a drop,
    // at the segment and column of position `pos`.
    void PasteFragment(CTSelction* fragment, int segment, int column, int pos);
    void Copy();
    void Cut();
    // False when the clipboard held nothing this frame takes or its data
    // was unreadable; the text is then as it was.
    BOOL Paste();
    DROPEFFECT DoDragDrop();
    DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point);
    DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point);
    void OnDragLeave() { }
    BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point);

    CTNode* GetRoot() const { return m_pRoot.get(); }
    // Takes over `root` (its children are paragraphs).
    void SetRoot(std::unique_ptr<CTNode> root);
    CTParagraph* Paragraph(int i) const;
    int ParagraphCount() const;
    const CTSegmentList& Segments() const { return m_segments; }
    const CTLineList& Lines() const { return m_lines; }
    CTCaret& Caret() { return m_caret; }
    const CTCaret& Caret() const { return m_caret; }
    const CRect& LayoutRect() const { return m_rcLayout; }
    int CaretHeight() const { return m_nCaretHeight; }

    int m_bSelecting = 0;
    int m_bDragSource = 0;

private:
    bool IsLayoutCurrent(const CRect& rect, int zoom, const CTRectList* obstacles, int angle) const;
    void ClearLayout();
    // The text changed: the old segments may point at deleted paragraphs.
    // They are kept aside, never drawn or hit, until the next layout takes
    // over those of paragraphs that are still the same.
    void TextChanged();
    // The lines of one paragraph in the last layout, and what they were
    // laid out from: the paragraph and its runs, their formats and text.
    struct ParagraphLines {
        const CTParagraph* paragraph = nullptr;
        std::string text;
        std::string formats;
        std::size_t firstLine = 0;
        std::size_t lineCount = 0;
        std::size_t firstSegment = 0;
        std::size_t segmentCount = 0;
        int top = 0;
        int bottom = 0;
    };
    // What a paragraph's lines depend on besides the layout's width, zoom
    // and context.
    static std::string FormatsOf(const CTParagraph& paragraph);
    // What a layout depends on besides the paragraphs themselves.
    struct LayoutKey {
        int left = 0;
        int right = 0;
        int zoom = 0;
        int dpiX = 0;
        int dpiY = 0;
        bool printing = false;
        bool operator==(const LayoutKey&) const = default;
    };
    // Lays out the root's paragraphs, taking over the lines of those that
    // did not change since the last layout with the same key.
    void LayoutParagraphs(CDC& dc, CRect& area, const CTRectList* obstacles, int zoom, int angle);
    // The caret's paragraph and offset in it, through its segment when the
    // layout is current.
    CTParagraph* CaretParagraph(int& offset, int* segment = nullptr, int* column = nullptr);
    // Moves the caret through the owner's layout; without an owner window
    // by positions alone.
    void MoveCaret(int code, int times = 1);
    void InvalidateOwner();

    CWnd* m_pOwner = nullptr;
    // Where text dropped by a move within this frame ends, until the drag
    // deletes the dragged original; -1 otherwise.
    int m_nDropEnd = -1;
    CTSegmentList m_segments;
    CTLineList m_lines;
    std::vector<ParagraphLines> m_paragraphLines; // of m_lines and m_segments
    // The last layout, kept aside after a change of the text.
    CTSegmentList m_oldSegments;
    CTLineList m_oldLines;
    std::vector<ParagraphLines> m_oldParagraphLines;
    LayoutKey m_layoutKey;
    int m_nLayouts = 0;
    int m_nChanges = 0;
    int m_nInnerMargin = 0;
    int m_nCaretHeight = -1;
    bool m_bLayoutValid = false;
    CRect m_rcLayout;
    int m_nZoom = -1;
    int m_nAngle = 0;
    CTRectList m_obstacles;
    std::unique_ptr<CTNode> m_pRoot;
    CTCaret m_caret { this };
};

// The message the owner window gets after every caret placement.
UINT SelectionChangeMessage();
