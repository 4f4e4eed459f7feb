// The text frame of a text box: layout, drawing, positions, caret moves and
// hit tests.
#include "text/rich/frame.h"

#include "platform/caret.h"
#include "platform/dc.h"
#include "platform/messages.h"
#include "platform/sys_colors.h"
#include "platform/wnd.h"
#include "text/rich/utf8.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>

// Lays out a tree of paragraphs as lines and segments, draws them with the selection, and moves
// and places the caret. Layout fills m_lines and m_segments, which drawing, hit tests and caret
// moves then read, so these need a layout that matches the text. A text position counts through
// all paragraphs, while a segment index and column name a place in the layout; PosToLineCol and
// LineColToPos convert between the two. Since one position can be both the end of a segment and
// the start of the next, the caret also remembers its segment and column in m_nLine and m_nColumn.
// Draw lays out again only when the layout is marked invalid or its inputs differ, and paragraphs
// that have not changed can hand over their old lines.
IMPLEMENT_SERIAL(CTFrame, CObject, 5)

UINT SelectionChangeMessage()
{
    // Registered on the first call and kept. Windows gives the same number for the same string, so
    // a receiver can register the string itself to recognise the message.
    static const UINT message = RegisterWindowMessage("TessalySelectionChange");
    return message;
}

namespace {

// White space and punctuation end words.
bool IsSeparator(std::string_view ch)
{
    return IsWordBreakChar(ch);
}

bool SameLine(const CTLineSegment& a, const CTLineSegment& b)
{
    // Segments belong to one line when they share its line record; their rectangles are not
    // compared.
    return a.m_pLine == b.m_pLine;
}

} // namespace

// ---- CTFrame ----

CTFrame::CTFrame(CWnd* owner)
    : m_pOwner(owner)
{
    PendingCharFormat() = CTCharFormat();
}

CTFrame::~CTFrame()
{
    ClearLayout();
}

void CTFrame::ClearLayout()
{
    // The three lists go together: segments point at lines, and m_paragraphLines holds start
    // indices into both lists. m_bLayoutValid is left alone, so a caller that does not refill the
    // lists must clear it.
    m_segments.clear();
    m_lines.clear();
    m_paragraphLines.clear();
}

void CTFrame::SetRoot(std::unique_ptr<CTNode> root)
{
    ClearLayout();
    // The lines kept aside go too. LayoutParagraphs finds them by paragraph address, and a
    // paragraph of the new tree may be allocated at the address of an old one.
    m_oldSegments.clear();
    m_oldLines.clear();
    m_oldParagraphLines.clear();
    m_bLayoutValid = false;
    // This destroys the old tree, so the segments, which refer to its paragraphs, have to be gone
    // by now.
    m_pRoot = std::move(root);
    m_caret.m_nAnchor = -1;
    m_caret.m_nCaret = 0;
    m_caret.m_nLine = m_caret.m_nColumn = -1;
}

void CTFrame::CreateEmptyTree()
{
    SetRoot(std::make_unique<CTNode>());
    AppendParagraph(nullptr);
}

CTParagraph* CTFrame::AppendParagraph(CTParagraph* before)
{
    if (!m_pRoot)
        m_pRoot = std::make_unique<CTNode>();
    auto* paragraph = new CTParagraph(m_pRoot.get());
    auto& children = m_pRoot->GetChildren();
    // The new paragraph goes ahead of `before`, or to the end when that is null, and then starts
    // with one leaf and a single space.
    children.insert(before ? m_pRoot->FindChild(before) : children.end(), paragraph);
    paragraph->AddLeaf();
    paragraph->InsertText(" ", 0);
    return paragraph;
}

bool CTFrame::IsTreeEmpty() const
{
    return !m_pRoot || m_pRoot->GetChildren().empty();
}

int CTFrame::ParagraphCount() const
{
    return m_pRoot ? int(m_pRoot->GetChildren().size()) : 0;
}

CTParagraph* CTFrame::Paragraph(int i) const
{
    // GetSelLeaves counts on null for a bad index, for instance when the frame has no paragraphs.
    if (i < 0 || i >= ParagraphCount())
        return nullptr;
    return static_cast<CTParagraph*>(m_pRoot->GetChildren()[std::size_t(i)]);
}

void CTFrame::InvalidateLayout()
{
    // Only the flag changes; the old lines stay so that the next layout can take over those of
    // unchanged paragraphs. With a window, UpdateWindow paints at once, so Draw may run before
    // this returns.
    m_bLayoutValid = false;
    if (m_pOwner && m_pOwner->GetSafeHwnd()) {
        m_pOwner->Invalidate(TRUE);
        m_pOwner->UpdateWindow();
    }
}

void CTFrame::Layout(CDC& dc, const CRect& rect, int zoom, const CTRectList* obstacles, int angle)
{
    // Saved first, because the remembered place is reset below and has to be checked against the
    // new segments.
    const int rememberedLine = m_caret.m_nLine, rememberedColumn = m_caret.m_nColumn;
    // LayoutParagraphs moves the top of the rectangle it is given, so it works on a copy and
    // m_rcLayout keeps the full one.
    CRect area = rect;
    const bool flows = obstacles && !obstacles->IsEmpty();
    LayoutParagraphs(dc, area, flows ? obstacles : nullptr, zoom, angle);
    ++m_nLayouts;
    m_bLayoutValid = true;
    m_rcLayout = rect;
    m_nZoom = zoom;
    m_nAngle = angle;
    m_obstacles = flows ? *obstacles : CTRectList();

    // A caret shown at the end of a line stays there although the same
    // position also starts the next line.
    m_caret.m_nLine = m_caret.m_nColumn = -1;
    int segment = 0, column = 0;
    m_caret.PosToLineCol(m_caret.m_nCaret, segment, column);
    // The remembered place survives only if its segment still exists, still ends at that column
    // and still maps to the caret's position. Passing false keeps this test from storing anything
    // itself.
    if (rememberedLine >= 0 && rememberedLine < int(m_segments.size())
        && m_segments[std::size_t(rememberedLine)]->GetLength() == rememberedColumn
        && m_caret.LineColToPos(rememberedLine, rememberedColumn, false) == m_caret.m_nCaret) {
        m_caret.m_nLine = rememberedLine;
        m_caret.m_nColumn = rememberedColumn;
    }
}

std::string CTFrame::FormatsOf(const CTParagraph& paragraph)
{
    // The records' bytes: a change of padding alone only costs a layout.
    auto append = [](std::string& out, const void* data, std::size_t size) {
        out.append(static_cast<const char*>(data), size);
    };
    // The result is the key by which LayoutParagraphs tells whether a paragraph's old lines still
    // fit: its format, then the address, length and format of its leaves. The addresses make a
    // replaced leaf count as a change even when length and format are the same. The text is not
    // part of the key; the caller compares it separately.
    std::string out;
    out.reserve(sizeof(CTParaFormat)
        + std::size_t(paragraph.LeafCount())
            * (sizeof(CTCharFormat) + sizeof(void*) + sizeof(int)));
    append(out, &paragraph.Format(), sizeof(CTParaFormat));
    for (int i = 0; i < paragraph.LeafCount(); ++i) {
        const CTTextLeaf* leaf = paragraph.Leaf(i);
        append(out, &leaf, sizeof leaf);
        append(out, &leaf->m_nLength, sizeof leaf->m_nLength);
        append(out, &leaf->Format(), sizeof(CTCharFormat));
    }
    return out;
}

void CTFrame::LayoutParagraphs(
    CDC& dc, CRect& area, const CTRectList* obstacles, int zoom, int angle)
{
    // The lines to take over: the current ones, else those kept aside when
    // the text changed.
    CTLineList oldLines;
    CTSegmentList oldSegments;
    std::vector<ParagraphLines> oldParts;
    if (!m_paragraphLines.empty()) {
        oldLines = std::move(m_lines);
        oldSegments = std::move(m_segments);
        oldParts = std::move(m_paragraphLines);
    } else {
        oldLines = std::move(m_oldLines);
        oldSegments = std::move(m_oldSegments);
        oldParts = std::move(m_oldParagraphLines);
    }
    // Moved-from lists have no promised contents, so they are cleared before being refilled. Lines
    // kept aside are dropped as well, even if the current ones were used instead.
    ClearLayout();
    m_oldLines.clear();
    m_oldSegments.clear();
    m_oldParagraphLines.clear();
    if (!m_pRoot)
        return;

    // The top is left out because old lines can be shifted vertically. Left, right, zoom and the
    // device's resolution affect the line breaks and widths, so a change in one of them rules out
    // reuse.
    const LayoutKey key { area.left, area.right, zoom, dc.GetDeviceCaps(LOGPIXELSX),
        dc.GetDeviceCaps(LOGPIXELSY), dc.IsPrinting() != FALSE };
    // Lines placed around obstacles depend on where they stand: those are
    // always laid out again.
    const bool reuse = !obstacles && key == m_layoutKey;
    m_layoutKey = key;
    std::unordered_map<const CTParagraph*, std::size_t> oldIndex;
    if (reuse)
        for (std::size_t i = 0; i < oldParts.size(); ++i)
            oldIndex.emplace(oldParts[i].paragraph, i);

    for (CTNode* child : m_pRoot->GetChildren()) {
        auto* paragraph = dynamic_cast<CTParagraph*>(child);
        if (!paragraph) {
            // Not a paragraph: nothing to keep track of.
            child->Layout(m_lines, m_segments, dc, area, obstacles, zoom, angle);
            continue;
        }
        ParagraphLines part;
        part.paragraph = paragraph;
        part.firstLine = m_lines.size();
        part.firstSegment = m_segments.size();
        part.top = area.top;
        std::string formats = FormatsOf(*paragraph);
        const auto found = oldIndex.find(paragraph);
        ParagraphLines* old = found == oldIndex.end() ? nullptr : &oldParts[found->second];
        if (old && old->formats == formats && old->text == paragraph->Text()) {
            // If the paragraph used to run from 40 to 100 and now starts at 60, dy is 20: its
            // lines and segments move down by 20 and the next paragraph starts at 120.
            const int dy = area.top - old->top;
            for (std::size_t i = 0; i < old->lineCount; ++i) {
                auto& line = oldLines[old->firstLine + i];
                line->m_ptOrigin.y += dy;
                m_lines.push_back(std::move(line));
            }
            for (std::size_t i = 0; i < old->segmentCount; ++i) {
                auto& segment = oldSegments[old->firstSegment + i];
                segment->m_rect.OffsetRect(0, dy);
                m_segments.push_back(std::move(segment));
            }
            area.top = old->bottom + dy;
            part.text = std::move(old->text);
            oldIndex.erase(found); // a paragraph listed twice takes its lines once
        } else {
            paragraph->Layout(m_lines, m_segments, dc, area, obstacles, zoom, angle);
            part.text = paragraph->Text();
        }
        // Moved only now, since the comparison above still needed the string.
        part.formats = std::move(formats);
        // Counting from the sizes noted at the start works for both ways of filling the lists,
        // taken over or laid out afresh.
        part.lineCount = m_lines.size() - part.firstLine;
        part.segmentCount = m_segments.size() - part.firstSegment;
        part.bottom = area.top;
        m_paragraphLines.push_back(std::move(part));
    }
}

void CTFrame::Relayout()
{
    if (!m_pOwner || !m_pOwner->GetSafeHwnd())
        return;
    CClientDC dc(m_pOwner);
    PrepareDC(dc);
    // Repeats the last layout with its own inputs and paints nothing. Layout copies the obstacle
    // list before assigning m_obstacles, which matters because that very member is passed in.
    Layout(dc, m_rcLayout, m_nZoom, &m_obstacles, m_nAngle);
}

void CTFrame::PrepareDC(CDC& dc)
{
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_BASELINE);
    // The mode has to come before the extents, which GDI ignores in a fixed mode such as MM_TEXT.
    // Equal extents make one logical unit one pixel, and using the same setup for layout, drawing
    // and hit tests keeps their coordinates in agreement.
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(0, 0);
    dc.SetWindowExt(0x7FFF, 0x7FFF);
    dc.SetViewportExt(0x7FFF, 0x7FFF);
}

bool CTFrame::IsLayoutCurrent(
    const CRect& rect, int zoom, const CTRectList* obstacles, int angle) const
{
    const CTRectList none;
    // No obstacles and an empty list count as the same, matching what Layout stores.
    return m_bLayoutValid && m_rcLayout == rect && m_nZoom == zoom && m_nAngle == angle
        && m_obstacles == (obstacles ? *obstacles : none);
}

bool CTFrame::IsEditorVisible() const
{
    return m_pOwner && m_pOwner->GetSafeHwnd() && m_pOwner->IsWindowVisible();
}

void CTFrame::Draw(CDC& dc, const CRect& rect, int zoom, const CTRectList* obstacles, int angle)
{
    const COLORREF oldColour = dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    PrepareDC(dc);
    CRect area = rect;
    dc.DPtoLP(&area);
    if (area.Width() < 1 || area.Height() < 1) {
        dc.SetTextColor(oldColour);
        return;
    }
    CTRectList moved;
    if (obstacles) {
        moved = *obstacles;
        moved.DPtoLP(dc);
        // Obstacles are made relative to the area's corner because the layout starts at 0,0.
        // Moving the box together with its obstacles therefore leaves the layout current; only
        // `origin` changes.
        moved.Offset(-area.left, -area.top);
    }
    CRect layout(0, 0, area.Width(), area.Height());
    if (m_nInnerMargin > 0) {
        // A margin of 5 at zoom 50 gives 2.5, rounded to 3. In a box 6 wide it is then limited to
        // (6 - 1) / 2 = 2 on either side, which leaves 2 for text.
        const int margin = std::max(1, int(std::lround(m_nInnerMargin * zoom / 100.0)));
        // A box too small for the margin keeps at least a pixel of text room.
        const int across = std::min(margin, std::max(0, (layout.Width() - 1) / 2));
        const int down = std::min(margin, std::max(0, (layout.Height() - 1) / 2));
        layout.DeflateRect(across, down);
    }
    if (!IsLayoutCurrent(layout, zoom, &moved, angle)) {
        Layout(dc, layout, zoom, &moved, angle);
        // A new layout may have moved the caret's segment, so the system caret is placed again.
        // That caret is shared by the windows of a thread, so it is touched only while the owner
        // has the focus.
        if (m_pOwner && m_pOwner->GetSafeHwnd() && CWnd::GetFocus() == m_pOwner)
            UpdateCaret(1);
    }
    const CPoint origin = area.TopLeft();
    auto inside = [&](const CTLineSegment& s) {
        // A segment that sticks out of the layout rectangle is left out whole, not clipped.
        return s.m_rect.left >= layout.left && s.m_rect.top >= layout.top
            && s.m_rect.right <= layout.right && s.m_rect.bottom <= layout.bottom;
    };
    // Unturned, only the lines near the context's clip box are drawn: a long
    // text's editor shows a screenful of it. Glyphs may stand out of their
    // segment by a line's height (accents, italic overhang, the bullet).
    CRect clip;
    // Angles are in tenths of a degree, so 3600 is a full turn. If the clip box can't be read,
    // culling is off and position on the page no longer matters.
    const bool cull = angle % 3600 == 0 && dc.GetClipBox(&clip) != ERROR;
    auto visible = [&](const CTLineSegment& s) {
        if (!cull)
            return true;
        CRect near = s.m_rect;
        near.OffsetRect(origin);
        const int margin = std::max(s.Height(), 1);
        // Adding m_rect.left carries the left edge back to the frame's own edge: a segment at x 50
        // with a height of 20 is tested from origin.x - 20 on.
        near.InflateRect(margin + s.m_rect.left, margin, margin, margin);
        return near.top < clip.bottom && near.bottom > clip.top && near.left < clip.right
            && near.right > clip.left;
    };
    for (const auto& segment : m_segments)
        if (inside(*segment) && visible(*segment))
            segment->Draw(dc, origin, zoom, angle);

    const CTCaret& caret = m_caret;
    if (caret.m_nAnchor != -1 && caret.m_nAnchor != caret.m_nCaret && IsEditorVisible()
        && !m_segments.empty()) {
        int s1 = 0, c1 = 0, s2 = 0, c2 = 0;
        m_caret.PosToLineCol(std::min(caret.m_nAnchor, caret.m_nCaret), s1, c1);
        m_caret.PosToLineCol(std::max(caret.m_nAnchor, caret.m_nCaret), s2, c2);
        // The caret's end may come from its remembered segment and the anchor's from a search, so
        // the pair is put in order before use.
        if (s1 > s2) {
            std::swap(s1, s2);
            std::swap(c1, c2);
        }
        if (s1 == s2) {
            m_segments[std::size_t(s1)]->InvertRange(dc, origin, c1, c2);
        } else {
            // Across several segments, the first is inverted from c1, those between as a whole and
            // the last up to c2.
            m_segments[std::size_t(s1)]->InvertRange(dc, origin, c1, -1);
            for (int i = s1 + 1; i < s2; ++i)
                if (inside(*m_segments[std::size_t(i)]))
                    m_segments[std::size_t(i)]->InvertRange(dc, origin, 0, -1);
            m_segments[std::size_t(s2)]->InvertRange(dc, origin, 0, c2);
        }
    }
    dc.SetTextColor(oldColour);
}

void CTFrame::UpdateCaret(int mode)
{
    // Mode 0 always creates the system caret and 1 places it, creating it only for a new height; 2
    // removes it. Modes above 2 first get a valid layout by painting, and those above 3 are also
    // move codes for CTCaret::Move.
    if (!m_pOwner || !m_pOwner->GetSafeHwnd())
        return;
    if (mode > 2 && !m_bLayoutValid) {
        // The owner's painting lays the frame out again.
        m_pOwner->Invalidate(TRUE);
        m_pOwner->UpdateWindow();
        // Painting may not have reached Draw, for example in a hidden window; without segments
        // that match the text the caret can't be moved.
        if (!m_bLayoutValid)
            return;
    }
    if (mode > 3)
        m_caret.Move(mode);
    if (!m_bLayoutValid)
        return;
    const HWND owner = m_pOwner->GetSafeHwnd();
    if (mode == 2) {
        ::HideCaret(owner);
        ::DestroyCaret();
        // Real heights are at least 1, so -1 makes the next call create the caret again.
        m_nCaretHeight = -1;
        return;
    }
    int height = 1;
    CPoint point(0, 0);
    if (!m_segments.empty()) {
        int segment = 0, column = 0;
        m_caret.PosToLineCol(m_caret.m_nCaret, segment, column);
        const CTLineSegment& s = *m_segments[std::size_t(segment)];
        height = s.Height();
        point = s.CaretPoint(column);
    }
    {
        CClientDC dc(m_pOwner);
        PrepareDC(dc);
        dc.LPtoDP(&point);
        CSize size(0, height);
        dc.LPtoDP(&size);
        height = std::max(1, int(size.cy));
    }
    // A system caret keeps the height it was created with, so a line of another height needs a new
    // one, and a new one starts hidden.
    if (mode == 0 || height != m_nCaretHeight) {
        ::CreateCaret(owner, nullptr, 1, height);
        m_nCaretHeight = height;
        ::ShowCaret(owner);
    }
    ::SetCaretPos(point.x, point.y);
    m_pOwner->SendMessage(SelectionChangeMessage(), 0, 0);
}

void CTFrame::GetSel(int& start, int& end) const
{
    if (m_caret.m_nAnchor != -1) {
        // The anchor comes first as it stands, so `start` is greater than `end` when the selection
        // was made backwards.
        start = m_caret.m_nAnchor;
        end = m_caret.m_nCaret;
    } else {
        start = end = m_caret.m_nCaret;
    }
}

void CTFrame::SetSel(int anchor, int caret)
{
    // Only the caret takes -1 as the end of the text; for the anchor it means no selection.
    // SetSel(0, -1) thus selects everything. Values are not checked against the text length, and
    // nothing is redrawn here.
    m_caret.m_nAnchor = anchor;
    m_caret.m_nCaret = caret == -1 ? GetTextLength() : caret;
    m_caret.m_nLine = m_caret.m_nColumn = -1;
}

int CTFrame::GetTextLength() const
{
    int length = 0;
    for (int i = 0; i < ParagraphCount(); ++i)
        length += Paragraph(i)->GetParagraphLength();
    return length;
}

int CTFrame::HitTest(CPoint point, bool* inside, int* segment, int* column)
{
    if (m_pOwner && m_pOwner->GetSafeHwnd()) {
        CClientDC dc(m_pOwner);
        PrepareDC(dc);
        dc.DPtoLP(&point);
    }
    // Collects the range of segments whose line covers the point's height. If there is none, the
    // result is -1 and the output arguments stay as they were.
    int first = -1, last = -1;
    for (int i = 0; i < int(m_segments.size()); ++i) {
        const CTLineInfo& line = *m_segments[std::size_t(i)]->m_pLine;
        if (line.m_ptOrigin.y <= point.y && point.y <= line.m_ptOrigin.y + line.m_size.cy) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return -1;
    int s = 0, c = 0;
    bool onText = false;
    m_caret.FindInLines(point.x, first, last, s, c, &onText);
    if (inside)
        *inside = onText;
    if (segment)
        *segment = s;
    if (column)
        *column = c;
    // A caller that passes no `inside` is placing the caret, so the segment is remembered; it
    // should then store the returned position as the caret. With `inside` the call is a query and
    // leaves the remembered place alone.
    return m_caret.LineColToPos(s, c, inside == nullptr);
}

bool CTFrame::IsPointInSelection(CPoint point)
{
    const CTCaret& caret = m_caret;
    if (caret.m_nAnchor == -1 || caret.m_nAnchor == caret.m_nCaret)
        return false;
    bool inside = false;
    const int pos = HitTest(point, &inside);
    // Both ends of the selection count as inside, but the point must also lie on the text of a
    // line.
    return pos != -1 && inside && pos >= std::min(caret.m_nAnchor, caret.m_nCaret)
        && pos <= std::max(caret.m_nAnchor, caret.m_nCaret);
}

// ---- CTCaret ----

CTParagraph* CTCaret::PosToParagraph(int pos, int& offset) const
{
    offset = 0;
    const int count = m_pFrame->ParagraphCount();
    if (count == 0)
        return nullptr;
    int rest = std::max(pos, 0);
    for (int i = 0; i < count; ++i) {
        CTParagraph* p = m_pFrame->Paragraph(i);
        // A position at a paragraph's end belongs to the start of the next: with lengths 5 and 7,
        // position 5 gives the second paragraph at offset 0. Past the last paragraph the result is
        // that paragraph's end.
        if (rest < p->GetParagraphLength()) {
            offset = rest;
            return p;
        }
        rest -= p->GetParagraphLength();
    }
    CTParagraph* last = m_pFrame->Paragraph(count - 1);
    offset = last->GetParagraphLength();
    return last;
}

void CTCaret::PosToLineCol(int pos, int& segment, int& column)
{
    const CTSegmentList& segments = m_pFrame->Segments();
    // After a new layout the remembered segment may be gone or too short for its column; it is
    // then dropped before it can be used as an index.
    if (m_nLine >= 0
        && (m_nLine >= int(segments.size())
            || segments[std::size_t(m_nLine)]->GetLength() < m_nColumn))
        ForgetLine();
    // The remembered place speaks only for the caret's own position; other positions, such as the
    // anchor, are searched for.
    if (m_nLine >= 0 && pos == m_nCaret) {
        segment = m_nLine;
        column = m_nColumn;
        return;
    }
    int offset = 0;
    CTParagraph* paragraph = PosToParagraph(pos, offset);
    for (int i = 0; i < int(segments.size()); ++i) {
        const CTLineSegment& s = *segments[std::size_t(i)];
        // Both ends of a segment match and the first hit wins. With segments 0 to 10 and 10 to 20
        // in one paragraph, offset 10 gives the end of the first, so the start of the second is
        // reached only through the remembered place.
        if (s.GetParagraph() == paragraph && s.m_nStart <= offset && offset <= s.m_nEnd) {
            segment = i;
            column = paragraph->IsEmpty() ? 0 : std::min(offset - s.m_nStart, s.GetLength());
            return;
        }
    }
    // Segment 0 is returned even when there are no segments, so callers have to check for an empty
    // list before indexing.
    segment = segments.size() < 2 ? 0 : int(segments.size()) - 1;
    column = 0;
}

int CTCaret::LineColToPos(int segment, int column, bool remember)
{
    const CTSegmentList& segments = m_pFrame->Segments();
    if (segments.empty())
        return 0;
    if (segment < 0)
        segment = 0;
    if (segment >= int(segments.size())) {
        segment = int(segments.size()) - 1;
        column = segments[std::size_t(segment)]->GetLength();
    }
    const CTLineSegment& s = *segments[std::size_t(segment)];
    column = std::clamp(column, 0, s.GetLength());
    int pos = column + s.m_nStart;
    const CTParagraph* paragraph = s.GetParagraph();
    // The lengths of the paragraphs before are added: column 3 of a segment starting at 8, after
    // one paragraph of length 12, is position 23.
    for (int i = 0; i < m_pFrame->ParagraphCount() && m_pFrame->Paragraph(i) != paragraph; ++i)
        pos += m_pFrame->Paragraph(i)->GetParagraphLength();
    if (remember) {
        m_nLine = segment;
        m_nColumn = column;
    }
    return pos;
}

void CTCaret::GetSelParagraphs(int& first, int& end, int& startOffset, int& endOffset) const
{
    const int count = m_pFrame->ParagraphCount();
    // A position at a paragraph's end stays at that end here.
    auto locate = [&](int pos, int& offset) {
        int rest = std::max(pos, 0);
        for (int i = 0; i < count; ++i) {
            const int length = m_pFrame->Paragraph(i)->GetParagraphLength();
            // Unlike PosToParagraph, this accepts the paragraph's full length: with lengths 5 and
            // 7, position 5 stays in the first at offset 5. A selection ending there does not draw
            // in the next paragraph.
            if (rest <= length || i == count - 1) {
                offset = std::min(rest, length);
                return i;
            }
            rest -= length;
        }
        offset = 0;
        return 0;
    };
    const bool selection = m_nAnchor != -1 && m_nAnchor != m_nCaret;
    const int low = selection ? std::min(m_nAnchor, m_nCaret) : m_nCaret;
    const int high = selection ? std::max(m_nAnchor, m_nCaret) : m_nCaret;
    first = locate(low, startOffset);
    int last = locate(high, endOffset);
    const CTSegmentList& segments = m_pFrame->Segments();
    // The number alone can't tell a paragraph's end from the start of the next, so the remembered
    // segment decides for the caret's end. Without a selection, low and high both equal the caret
    // and both are corrected.
    if (m_nLine >= 0 && m_nLine < int(segments.size())) {
        const CTLineSegment& s = *segments[std::size_t(m_nLine)];
        int index = 0;
        while (index < count && m_pFrame->Paragraph(index) != s.GetParagraph())
            ++index;
        if (index < count) {
            if (low == m_nCaret) {
                first = index;
                startOffset = s.m_nStart + m_nColumn;
            }
            if (high == m_nCaret) {
                last = index;
                endOffset = s.m_nStart + m_nColumn;
            }
        }
    }
    // `end` is one past the last paragraph. For an empty frame it is still 1, so the caller has to
    // check the paragraph it gets.
    end = last + 1;
}

void CTCaret::GetSelLeaves(int& first, int& end, CTTextLeaf*& firstLeaf, CTTextLeaf*& lastLeaf,
    int& startOffset, int& endOffset) const
{
    int startInParagraph = 0, endInParagraph = 0;
    GetSelParagraphs(first, end, startInParagraph, endInParagraph);
    firstLeaf = lastLeaf = nullptr;
    startOffset = endOffset = 0;
    CTParagraph* head = m_pFrame->Paragraph(first);
    CTParagraph* tail = m_pFrame->Paragraph(end - 1);
    if (!head || !tail)
        return;
    firstLeaf = head->FindLeaf(startInParagraph, startOffset);
    lastLeaf = tail->FindLeaf(endInParagraph, endOffset);
    if (!firstLeaf || !lastLeaf)
        return;
    const int lastIndex = tail->LeafIndex(lastLeaf);
    // An end at offset 0 covers nothing of its leaf, so it moves back to the end of the leaf
    // before. A bare caret at that boundary would then start after its end, so the first leaf
    // follows it back.
    if (endOffset == 0 && lastIndex > 0) {
        lastLeaf = tail->Leaf(lastIndex - 1);
        endOffset = lastLeaf->m_nLength;
        if (head == tail && tail->LeafIndex(lastLeaf) < head->LeafIndex(firstLeaf)) {
            firstLeaf = lastLeaf;
            startOffset = lastLeaf->m_nLength;
        }
    }
    const bool selection = m_nAnchor != -1 && m_nAnchor != m_nCaret;
    // In the same way, a start at its leaf's end covers nothing there and moves to the next leaf,
    // or to the first leaf of the next paragraph if the selection reaches that far.
    if (selection && startOffset >= firstLeaf->m_nLength && firstLeaf != lastLeaf) {
        const int index = head->LeafIndex(firstLeaf);
        if (index + 1 < head->LeafCount()) {
            firstLeaf = head->Leaf(index + 1);
        } else if (CTParagraph* next = m_pFrame->Paragraph(first + 1); next && first + 1 < end) {
            ++first;
            firstLeaf = next->Leaf(0);
        }
        startOffset = 0;
    }
}

void CTCaret::FindInLines(int x, int first, int last, int& segment, int& column, bool* inside) const
{
    const CTSegmentList& segments = m_pFrame->Segments();
    const CTLineSegment& head = *segments[std::size_t(first)];
    const CTLineSegment& tail = *segments[std::size_t(last)];
    if (x <= head.m_rect.left) {
        segment = first;
        column = 0;
    } else if (x >= tail.m_rect.right) {
        segment = last;
        column = tail.GetLength();
    } else {
        segment = first;
        // The last segment starting at or before x wins, so a point in a gap between two segments
        // goes to the one before the gap.
        for (int i = first; i <= last; ++i)
            if (segments[std::size_t(i)]->m_rect.left <= x)
                segment = i;
        const CTLineSegment& s = *segments[std::size_t(segment)];
        column = s.ColumnAt(x - s.m_rect.left);
    }
    if (inside) {
        const CTLineSegment& s = *segments[std::size_t(segment)];
        const int dx = x - s.m_rect.left;
        *inside = dx >= 0 && dx <= s.m_pLine->m_size.cx;
    }
}

void CTCaret::Move(int code)
{
    const CTSegmentList& segments = m_pFrame->Segments();
    if (segments.empty())
        return;
    const int count = int(segments.size());
    int segment = 0, column = 0;
    PosToLineCol(m_nCaret, segment, column);
    segment = std::clamp(segment, 0, count - 1);
    auto at = [&](int i) -> const CTLineSegment& { return *segments[std::size_t(i)]; };
    auto isEmpty = [&](int i) { return at(i).GetParagraph()->IsEmpty(); };
    auto lineRange = [&](int i, int& first, int& last) {
        first = last = i;
        while (first > 0 && SameLine(at(first - 1), at(i)))
            --first;
        while (last + 1 < count && SameLine(at(last + 1), at(i)))
            ++last;
    };
    // Word moves work on positions inside the caret's paragraph.
    auto moveToPos = [&](int pos) {
        // Without this, a target equal to the present caret position would return the remembered
        // place instead of being searched for.
        ForgetLine();
        PosToLineCol(pos, segment, column);
    };
    // This stays the segment the move started from, even after `segment` changes below.
    const CTLineSegment& current = at(segment);
    CTParagraph* paragraph = current.GetParagraph();
    const std::string& text = paragraph->Text();
    // Column 0 of the segment lies m_nStart into the paragraph, so subtracting that gives the
    // paragraph's first position.
    const int paragraphStart = LineColToPos(segment, 0, false) - current.m_nStart;
    const int length = paragraph->GetLength();
    auto charAt = [&](int i) { return richtext::CharAt(text, i); };

    switch (code) {
    case kCaretRight:
        if (isEmpty(segment)) {
            if (segment + 1 < count) {
                ++segment;
                column = 0;
            }
        } else if (column < current.GetLength()) {
            ++column;
        } else if (segment + 1 < count) {
            const int next = segment + 1;
            const std::string_view after
                = current.m_nEnd < length ? charAt(current.m_nEnd) : std::string_view(" ");
            const bool nextEmpty = at(next).GetLength() == 0;
            // The end of one segment and the start of the next can be the same position. With
            // "abcdef" broken after "abc", moving right from column 3 must land on column 1 of
            // "def", or the caret would not advance. Where a space follows on another line, or the
            // paragraph ends, column 0 is already the next stop.
            column = !nextEmpty && (after != " " || SameLine(current, at(next))) ? 1 : 0;
            segment = next;
        }
        break;
    case kCaretLeft:
        if (column == 0) {
            if (segment > 0) {
                const int previous = segment - 1;
                const int previousLength = at(previous).GetLength();
                // Within one line the previous segment's end is the place just left, so the caret
                // goes one character further; on another line it stops at that end. An empty
                // segment would give -1, hence the limit to 0.
                column = SameLine(at(previous), current) ? previousLength - 1 : previousLength;
                column = std::max(column, 0);
                segment = previous;
            }
        } else {
            --column;
        }
        break;
    case kCaretWordRight: {
        int i = current.m_nStart + column;
        // Passes the rest of the word, then the separators after it: from the start of "one, two"
        // i goes to 3 and then to 5, where "two" begins. The search does not leave the paragraph.
        while (i < length && !IsSeparator(charAt(i)))
            ++i;
        while (i < length && IsSeparator(charAt(i)))
            ++i;
        moveToPos(paragraphStart + i);
        break;
    }
    case kCaretWordLeft: {
        int i = current.m_nStart + column;
        // From a segment's start the search goes on from the end of the segment before. If that
        // belongs to another paragraph, the caret stays at the start of its own.
        if (column == 0 && segment > 0) {
            const CTLineSegment& previous = at(segment - 1);
            i = previous.m_nEnd;
            if (previous.GetParagraph() != paragraph) {
                moveToPos(paragraphStart);
                break;
            }
        }
        while (i > 0 && IsSeparator(charAt(i - 1)))
            --i;
        while (i > 0 && !IsSeparator(charAt(i - 1)))
            --i;
        moveToPos(paragraphStart + i);
        break;
    }
    case kCaretPreviousEnd:
        if (segment > 0) {
            --segment;
            column = at(segment).GetLength();
        }
        break;
    case kCaretDown:
    case kCaretUp: {
        int first = 0, last = 0;
        lineRange(segment, first, last);
        // An extent is read as the width up to and including its character, so column 3 uses entry
        // 2 and column 0 the segment's left edge. The x is worked out afresh for each move, so
        // passing through a short line does not keep the wider one.
        const int x = current.m_rect.left
            + (column > 0 ? current.m_extents[std::size_t(
                   std::min(column, int(current.m_extents.size())) - 1)]
                          : 0);
        // This is the neighbouring segment just outside the whole line, not just beside the
        // current segment. On the first or last line there is none and the caret stays.
        int target = code == kCaretDown ? last + 1 : first - 1;
        if (target < 0 || target >= count)
            break;
        int targetFirst = 0, targetLast = 0;
        lineRange(target, targetFirst, targetLast);
        FindInLines(x, targetFirst, targetLast, segment, column, nullptr);
        break;
    }
    case kCaretHome: {
        int first = 0, last = 0;
        lineRange(segment, first, last);
        segment = first;
        column = 0;
        break;
    }
    case kCaretEnd: {
        int first = 0, last = 0;
        lineRange(segment, first, last);
        segment = last;
        column = at(last).GetLength();
        break;
    }
    case kCaretTextStart:
        segment = 0;
        column = 0;
        break;
    case kCaretTextEnd:
        segment = count - 1;
        column = at(segment).GetLength();
        break;
    default:
        // An unknown code leaves both the caret and its remembered place as they were.
        return;
    }
    if (isEmpty(segment))
        column = 0;
    // Remembering the segment is what lets Home work on a wrapped line: with "abc" and "def" the
    // start of the second is position 3, which a plain search would show at the end of the first.
    // The anchor is not touched, so extending or dropping a selection is up to the caller.
    m_nCaret = LineColToPos(segment, column, true);
}
