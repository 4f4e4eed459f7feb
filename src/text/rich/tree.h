// The formatted text of a text box as a tree: a root whose children are
// paragraphs, each holding its characters and a paragraph format, with runs
// (leaves) that give consecutive characters a character format.
#pragma once

#include "platform/object.h"
#include "platform/types.h"
#include "text/rich/formats.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CDC;
class CTLineInfo;
class CTLineSegment;
class CTParagraph;
class CTRectList;
class CTTextLeaf;

using CTLineList = std::vector<std::unique_ptr<CTLineInfo>>;
using CTSegmentList = std::vector<std::unique_ptr<CTLineSegment>>;

// The format the next inserted characters take when a format was applied
// with nothing selected; a mask of 0 means there is none. One per process.
CTCharFormat& PendingCharFormat();

class CTNode : public CObject {
    DECLARE_DYNCREATE(CTNode)

public:
    using Children = std::vector<CTNode*>;

    explicit CTNode(CTNode* parent = nullptr);
    ~CTNode() override;
    // Text and children; loading makes this node the children's parent.
    void Serialize(CArchive& ar) override;
    CTNode(const CTNode&) = delete;
    CTNode& operator=(const CTNode&) = delete;

    // Lays out the children in order, each below the one before; on return
    // rect.top lies below the last line.
    virtual void Layout(CTLineList& lines, CTSegmentList& segments, CDC& dc, CRect& rect,
        const CTRectList* obstacles, int zoom, int angle);
    // Inserts UTF-8 characters at character position `pos`.
    virtual void InsertText(std::string_view chars, int pos);
    // Pasting a stored fragment in one piece; nothing uses it yet.
    virtual void InsertFragment(CTNode* fragment, int pos);
    virtual std::string& GetText();
    virtual int GetParagraphLength() const { return 0; }
    // Length in characters.
    virtual int GetLength() const;

    void LayoutChildren(CTLineList& lines, CTSegmentList& segments, CDC& dc, CRect& rect,
        const CTRectList* obstacles, int zoom, int angle);
    void AddChild(CTNode* child);
    Children::iterator FindChild(const CTNode* child);
    // Empties the child list; the children are not deleted.
    void DetachChildren() { m_children.clear(); }
    // Takes this node out of its parent's list and deletes it.
    void RemoveFromParent();

    CTNode* GetParent() const { return m_pParent; }
    const Children& GetChildren() const { return m_children; }
    Children& GetChildren() { return m_children; }
    CTCharFormat* GetCharFormat() const { return m_pCharFormat; }

protected:
    CTCharFormat* m_pCharFormat = nullptr;
    std::string m_text;
    Children m_children;
    CTNode* m_pParent = nullptr;

    friend class CTParagraph;
};

class CTTextLeaf : public CTNode {
    DECLARE_DYNCREATE(CTTextLeaf)

public:
    explicit CTTextLeaf(CTNode* parent = nullptr);
    // The node part, the 84 bytes of the format and the run length.
    void Serialize(CArchive& ar) override;

    std::string& GetText() override;
    int GetLength() const override { return m_nLength; }
    CTCharFormat& Format() const { return *m_pCharFormat; }
    CTParagraph* GetParagraph() const;

    int m_nLength = 0;
};

class CTParagraph : public CTNode {
    DECLARE_DYNCREATE(CTParagraph)

public:
    explicit CTParagraph(CTNode* parent = nullptr);
    ~CTParagraph() override;
    // The node part and the 188 bytes of the format. Loading checks the
    // runs: only runs below, their lengths covering the text (repaired),
    // at least one.
    void Serialize(CArchive& ar) override;

    void Layout(CTLineList& lines, CTSegmentList& segments, CDC& dc, CRect& rect,
        const CTRectList* obstacles, int zoom, int angle) override;
    void InsertText(std::string_view chars, int pos) override;
    int GetParagraphLength() const override { return GetLength(); }
    int GetLength() const override;

    bool IsEmpty() const { return m_text.empty(); }
    CTParaFormat& Format() const { return *m_pParaFormat; }
    const std::string& Text() const { return m_text; }

    // Runs, in order.
    int LeafCount() const { return int(m_children.size()); }
    CTTextLeaf* Leaf(int i) const { return static_cast<CTTextLeaf*>(m_children[std::size_t(i)]); }
    int LeafIndex(const CTTextLeaf* leaf) const;

    // Appends a run of length 0 in the default character format.
    CTTextLeaf* AddLeaf();
    // The run holding position `pos` and the offset inside it; a position on
    // a run boundary lands at offset 0 of the next run, the end of the text
    // at the end of the last run.
    CTTextLeaf* FindLeaf(int pos, int& offset) const;
    CTTextLeaf* LeafAt(int pos) const;
    int LeafStart(const CTTextLeaf* leaf, int base = 0) const;
    void AddToLeafLength(CTTextLeaf* leaf, int count);
    // Splits `leaf`, which has just absorbed `count` characters at `offset`,
    // so that they form a run of their own; returns that run, else the new
    // tail, else the run itself.
    CTTextLeaf* SplitLeaf(CTTextLeaf* leaf, int offset, int count);
    // Deletes characters from..to-1 (one character when they are equal)
    // with their runs. Deleting the whole text deletes the paragraph itself
    // when it has a parent; returns true then.
    bool DeleteRange(int from, int to);
    // Moves the other paragraph's characters and runs in at `pos`; the
    // other keeps its text and format, and no runs.
    void MergeParagraph(CTParagraph* other, int pos);
    // Moves the characters from `pos` on, with their runs, into a new
    // paragraph (default paragraph format) right after this one in the
    // parent. A split at the very end gives the new paragraph one empty run
    // in the format of the run that ends there.
    CTParagraph* SplitAt(int pos);

    // Line layout (layout.cpp). Sizes are pixels of the prepared context.
    // Width and height of characters start..start+count-1, run by run.
    CSize MeasureRange(int zoom, CDC& dc, int start, int count) const;
    // How many of the characters fit `maxExtent`, and their size.
    int FitRange(int zoom, CDC& dc, int start, int count, int maxExtent, CSize& size) const;
    // Places one line at (x, y): a line record and one segment per run
    // part (only measures without a segment list); `justify` extra pixels
    // are spread over the inner blanks. Returns the characters placed.
    int PlaceRange(int zoom, CDC& dc, int start, int count, int maxExtent, int x, int y,
        CTLineList* lines, CTSegmentList* segments, int justify, CSize& size) const;
    // Room the bullet takes before the first line.
    int BulletWidth(CDC& dc, int zoom) const;
    // Breaks the text into lines from rect.top down, flowing around the
    // obstacles when there are any; rect.top ends below the last line.
    void LayoutLines(CTLineList& lines, CTSegmentList& segments, CDC& dc, CRect& rect,
        const CTRectList* obstacles, int zoom) const;

private:
    void LayoutAroundObstacles(CTLineList& lines, CTSegmentList& segments, CDC& dc, CRect& rect,
        const CTRectList& obstacles, int zoom, int bullet) const;
    // The one line of an empty paragraph: a blank in the first run's format.
    void LayoutEmpty(
        CTLineList& lines, CTSegmentList& segments, CDC& dc, CRect& rect, int left, int zoom) const;
    // Where the line from `start` ends when `width` pixels are free, or
    // `start` when nothing fits. A word wider than the width is cut only
    // when `cutWords`. `tallest` receives the height of the tallest part
    // measured.
    int BreakLine(int zoom, CDC& dc, const std::vector<bool>& blanks, int start, int width,
        bool cutWords, int& tallest) const;

    std::unique_ptr<CTParaFormat> m_pParaFormat;
};
