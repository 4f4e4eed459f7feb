// Editing a text frame: typing, deleting, paragraph breaks, formats of the
// selection, keys and mouse selection.
#include "platform/drop_target.h"
#include "platform/messages.h"
#include "platform/wnd.h"
#include "text/rich/frame.h"
#include "text/rich/utf8.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Turns keys, characters and mouse actions into changes of the paragraph tree and the caret. An
// edit finds its paragraph and offset from the caret, changes the tree, then calls TextChanged,
// which counts the change and drops the layout, and usually InvalidateLayout. After that, line and
// column indices taken earlier no longer hold, so the caret is carried over as a text position
// with its line and column set to -1. An anchor of -1 means no selection, and a character format
// set without a selection is kept as pending.
bool SameLine(const CTLineSegment& a, const CTLineSegment& b)
{
    return a.m_pLine == b.m_pLine;
}

// Splits the code into groups of six bits behind a lead byte that tells the length: 0xE9 becomes
// C3 A9, and 0x20AC becomes E2 82 AC.
std::string EncodeUtf8(UINT ch)
{
    std::string out;
    if (ch < 0x80) {
        out += char(ch);
    } else if (ch < 0x800) {
        out += char(0xC0 | (ch >> 6));
        out += char(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += char(0xE0 | (ch >> 12));
        out += char(0x80 | ((ch >> 6) & 0x3F));
        out += char(0x80 | (ch & 0x3F));
    } else {
        out += char(0xF0 | ((ch >> 18) & 0x07));
        out += char(0x80 | ((ch >> 12) & 0x3F));
        out += char(0x80 | ((ch >> 6) & 0x3F));
        out += char(0x80 | (ch & 0x3F));
    }
    return out;
}

// Clears each bit of `result`'s mask whose attribute differs in `run`.
void NarrowCharFormat(CTCharFormat& result, const CTCharFormat& run)
{
    // A bit once cleared stays cleared, so after all runs the mask names what they share. The
    // values stay those of the first run.
    result.dwMask &= run.dwMask;
    for (const DWORD effect : { CFE_BOLD, CFE_ITALIC, CFE_UNDERLINE, CFE_STRIKEOUT })
        if ((result.dwEffects & effect) != (run.dwEffects & effect))
            result.dwMask &= ~effect; // each effect bit is its mask bit
    if (result.bCharSet != run.bCharSet)
        result.dwMask &= ~CFM_CHARSET;
    const bool autoDiffers = (result.dwEffects & CFE_AUTOCOLOR)
        && (result.dwEffects & CFE_AUTOCOLOR) != (run.dwEffects & CFE_AUTOCOLOR);
    if (autoDiffers || result.crTextColor != run.crTextColor)
        result.dwMask &= ~CFM_COLOR;
    if (std::strncmp(result.szFaceName, run.szFaceName, LF_FACESIZE) != 0)
        result.dwMask &= ~CFM_FACE;
    if (result.yOffset != run.yOffset)
        result.dwMask &= ~CFM_OFFSET;
    if (result.yHeight != run.yHeight)
        result.dwMask &= ~CFM_SIZE;
}

void NarrowParaFormat(CTParaFormat& result, const CTParaFormat& other)
{
    result.dwMask &= other.dwMask;
    // Both mask bits speak of the same dxStartIndent, so they fall together.
    if (result.dxStartIndent != other.dxStartIndent)
        result.dwMask &= ~(PFM_STARTINDENT | PFM_OFFSETINDENT);
    if (result.dxRightIndent != other.dxRightIndent)
        result.dwMask &= ~PFM_RIGHTINDENT;
    if (result.dxOffset != other.dxOffset)
        result.dwMask &= ~PFM_OFFSET;
    if (result.wAlignment != other.wAlignment)
        result.dwMask &= ~PFM_ALIGNMENT;
    bool tabsDiffer = result.cTabCount != other.cTabCount;
    // The clamp keeps the index inside rgxTabs whatever the count says. The loop runs only when
    // both counts are equal, so one bound serves both.
    const int count = std::clamp(int(result.cTabCount), 0, MAX_TAB_STOPS);
    for (int i = 0; !tabsDiffer && i < count; ++i)
        tabsDiffer = result.rgxTabs[i] != other.rgxTabs[i];
    if (tabsDiffer)
        result.dwMask &= ~PFM_TABSTOPS;
    if (result.wNumbering != other.wNumbering)
        result.dwMask &= ~PFM_NUMBERING;
}

bool IsDown(int key)
{
    // The high bit of the key state means the key is down, and it makes the SHORT negative.
    return GetKeyState(key) < 0;
}

} // namespace

void CTFrame::TextChanged()
{
    ++m_nChanges;
    m_bLayoutValid = false;
    // Several edits call this twice in a row. The second call finds no lines and must not replace
    // the kept old layout with an empty one.
    if (!m_paragraphLines.empty()) {
        m_oldLines = std::move(m_lines);
        m_oldSegments = std::move(m_segments);
        m_oldParagraphLines = std::move(m_paragraphLines);
    }
    ClearLayout();
}

void CTFrame::InvalidateOwner()
{
    if (m_pOwner && m_pOwner->GetSafeHwnd())
        m_pOwner->Invalidate(TRUE);
}

// Finds the caret's paragraph through the layout if it is valid, else by position. In the second
// case `segment` and `column` come back as -1, which callers must test before using them as an
// index. The result can be null.
CTParagraph* CTFrame::CaretParagraph(int& offset, int* segment, int* column)
{
    int s = -1, c = -1;
    CTParagraph* paragraph = nullptr;
    if (m_bLayoutValid && !m_segments.empty()) {
        m_caret.PosToLineCol(m_caret.m_nCaret, s, c);
        const CTLineSegment& line = *m_segments[std::size_t(s)];
        paragraph = line.GetParagraph();
        // The column counts from the start of the line, so the line's own start is added to get
        // the offset in the paragraph.
        offset = line.m_nStart + c;
    } else {
        paragraph = m_caret.PosToParagraph(m_caret.m_nCaret, offset);
    }
    if (segment)
        *segment = s;
    if (column)
        *column = c;
    return paragraph;
}

void CTFrame::MoveCaret(int code, int times)
{
    if (m_pOwner && m_pOwner->GetSafeHwnd()) {
        for (int i = 0; i < times; ++i)
            UpdateCaret(code);
        return;
    }
    // Without a window there is no layout: moves go by positions.
    m_caret.m_nLine = m_caret.m_nColumn = -1;
    // Steps stop at the ends of the text: from 4, three to the left give 1 and six give 0. Other
    // codes leave the position as it is.
    if (code == kCaretRight)
        m_caret.m_nCaret = std::min(m_caret.m_nCaret + times, GetTextLength());
    else if (code == kCaretLeft)
        m_caret.m_nCaret = std::max(m_caret.m_nCaret - times, 0);
}

void CTFrame::InsertText(const char* chars)
{
    if (!chars || !*chars)
        return;
    if (IsTreeEmpty())
        CreateEmptyTree();
    const std::string text = richtext::ValidUtf8(chars);
    // The caret moves by characters, not bytes: a letter of two bytes moves it by one.
    const int n = richtext::CharCount(text);
    int offset = 0, segment = -1, column = -1;
    CTParagraph* paragraph = CaretParagraph(offset, &segment, &column);
    if (!paragraph)
        return;
    // A blank typed at the start of a later line would only widen the gap.
    if (text == " " && column == 0 && segment > 0
        && !SameLine(*m_segments[std::size_t(segment - 1)], *m_segments[std::size_t(segment)]))
        return;
    paragraph->InsertText(text, offset);
    TextChanged();
    InvalidateLayout();
    // The text has to be in the tree first, since the move is limited by the text length.
    MoveCaret(kCaretRight, n);
}

void CTFrame::OnChar(UINT ch)
{
    // Control characters arrive here too; Backspace and Return do their work in OnKeyDown.
    if (ch < 32)
        return;
    // A plain click leaves the anchor equal to the caret. Unless it is dropped, moving the caret
    // past the typed character would select that character.
    if (HasSelection())
        Clear();
    else
        m_caret.m_nAnchor = -1;
    InsertText(EncodeUtf8(ch).c_str());
}

// Deletes the selection. Without one it removes the caret's paragraph if that is empty, and
// otherwise deletes at the caret. It leaves the layout dropped but does not invalidate it; Clear
// does that.
void CTFrame::DeleteSelection()
{
    CTCaret& caret = m_caret;
    const bool selection = HasSelection();
    bool done = false;
    if (!selection) {
        if (IsTreeEmpty())
            return;
        int offset = 0;
        CTParagraph* paragraph = CaretParagraph(offset);
        if (paragraph && paragraph->IsEmpty()) {
            // The caret leaves while the paragraph is still in the tree, as it could not be placed
            // from a paragraph already removed.
            MoveCaret(kCaretPreviousEnd);
            paragraph->RemoveFromParent();
            TextChanged();
            done = true;
        }
    }
    if (!done) {
        int first = 0, end = 0, startOffset = 0, endOffset = 0;
        caret.GetSelParagraphs(first, end, startOffset, endOffset);
        // Without a selection both offsets are the caret's; the Delete key's request reaches
        // DeleteRange in this form.
        if (!selection)
            endOffset = startOffset;
        // Pointers are gathered first because removing a paragraph shifts the indices of those
        // after it.
        std::vector<CTParagraph*> paragraphs;
        for (int i = first; i < end; ++i)
            if (CTParagraph* p = Paragraph(i))
                paragraphs.push_back(p);
        if (paragraphs.size() == 1) {
            paragraphs[0]->DeleteRange(startOffset, endOffset);
        } else if (paragraphs.size() > 1) {
            for (std::size_t i = 1; i + 1 < paragraphs.size(); ++i)
                paragraphs[i]->RemoveFromParent();
            // With "abc", "x" and "def" selected from offset 1 to offset 2, "a" and "f" remain as
            // two paragraphs. The tests on the offsets keep an empty range away from DeleteRange,
            // where it stands for a deletion at the caret.
            CTParagraph* head = paragraphs.front();
            CTParagraph* tail = paragraphs.back();
            if (startOffset < head->GetLength())
                head->DeleteRange(startOffset, head->GetLength());
            if (endOffset > 0)
                tail->DeleteRange(0, endOffset);
        }
        TextChanged();
        if (IsTreeEmpty())
            AppendParagraph(nullptr);
    }
    // Done last, because the range above was worked out from both ends of the selection.
    if (caret.m_nAnchor != -1) {
        caret.m_nCaret = std::min(caret.m_nAnchor, caret.m_nCaret);
        caret.m_nAnchor = -1;
        caret.m_nLine = caret.m_nColumn = -1;
    }
}

void CTFrame::Clear()
{
    DeleteSelection();
    // DeleteSelection can return early on an empty tree or remove the last empty paragraph; the
    // caret still needs one to stand in.
    if (IsTreeEmpty())
        AppendParagraph(nullptr);
    TextChanged();
    InvalidateLayout();
}

CTParagraph* CTFrame::SplitParagraph(CTParagraph* paragraph, int offset)
{
    return paragraph ? paragraph->SplitAt(offset) : nullptr;
}

void CTFrame::InsertParagraphBreak()
{
    if (IsTreeEmpty())
        CreateEmptyTree();
    // Both formats are read before the break, while the caret still stands in the text they
    // describe.
    CTCharFormat charFormat;
    GetSelCharFormat(charFormat);
    CTParaFormat paraFormat;
    GetSelParaFormat(paraFormat);
    int offset = 0, segment = -1, column = -1;
    CTParagraph* paragraph = CaretParagraph(offset, &segment, &column);
    if (!paragraph)
        return;
    // With a layout the end is the last column of the last line. Without one, `segment` is -1 and
    // the offset in the last paragraph decides.
    const bool atEnd = segment >= 0
        ? segment == int(m_segments.size()) - 1
            && column == m_segments[std::size_t(segment)]->GetLength()
        : paragraph == Paragraph(ParagraphCount() - 1) && offset >= paragraph->GetLength();
    if (atEnd) {
        CTParagraph* added = AppendParagraph(nullptr);
        added->Leaf(0)->Format().Merge(charFormat);
        added->Format().Merge(paraFormat);
        TextChanged();
        // The caret steps through the lines, so the new paragraph must be laid out before it can
        // move there.
        Relayout();
        MoveCaret(kCaretRight);
    } else {
        // The caret stays before the characters it stood before, which now
        // start a paragraph: by position, not at the end of the line above
        // that shows the same position.
        const int pos = m_caret.m_nCaret;
        // A split leaves the positions as they are. A paragraph put in front pushes the text on by
        // its own length, and the caret has to follow.
        int added = 0;
        if (offset == 0 || paragraph->IsEmpty())
            added = AppendParagraph(paragraph)->GetLength();
        else
            SplitParagraph(paragraph, offset);
        m_caret.m_nCaret = pos + added;
        m_caret.m_nLine = m_caret.m_nColumn = -1;
        TextChanged();
        InvalidateLayout();
        UpdateCaret(1);
    }
    // With no selection this sets the pending format, so typing goes on in the format used before
    // the break.
    SetSelCharFormat(charFormat);
    TextChanged();
    InvalidateLayout();
}

void CTFrame::GetSelCharFormat(CTCharFormat& format) const
{
    // A pending format hides what the text itself has, until SetSelCharFormat clears its mask.
    if (PendingCharFormat().dwMask != 0) {
        format = PendingCharFormat();
        return;
    }
    int first = 0, end = 0, startOffset = 0, endOffset = 0;
    CTTextLeaf* firstLeaf = nullptr;
    CTTextLeaf* lastLeaf = nullptr;
    m_caret.GetSelLeaves(first, end, firstLeaf, lastLeaf, startOffset, endOffset);
    if (!firstLeaf || !lastLeaf) {
        format = CTCharFormat();
        format.SetDefault();
        return;
    }
    format = firstLeaf->Format();
    for (int i = first; i < end; ++i) {
        const CTParagraph* p = Paragraph(i);
        // Only the first and last paragraphs are cut to the selected leaves; those between count
        // whole. LeafIndex may give -1, which the max turns into 0.
        const int from = i == first ? std::max(p->LeafIndex(firstLeaf), 0) : 0;
        const int to = i == end - 1 ? p->LeafIndex(lastLeaf) : p->LeafCount() - 1;
        for (int j = from; j <= to; ++j)
            NarrowCharFormat(format, p->Leaf(j)->Format());
    }
}

void CTFrame::SetSelCharFormat(const CTCharFormat& format)
{
    if (!HasSelection() || !IsEditorVisible()) {
        CTCharFormat current;
        GetSelCharFormat(current);
        current.Merge(format);
        PendingCharFormat() = current;
        return;
    }
    // Left in place, the pending format would be reported by GetSelCharFormat instead of the
    // selection's own.
    PendingCharFormat().dwMask = 0;
    int first = 0, end = 0, startOffset = 0, endOffset = 0;
    CTTextLeaf* firstLeaf = nullptr;
    CTTextLeaf* lastLeaf = nullptr;
    m_caret.GetSelLeaves(first, end, firstLeaf, lastLeaf, startOffset, endOffset);
    if (!firstLeaf || !lastLeaf)
        return;
    // Formats belong to whole leaves, so the edges are split off first: "abcdef" with 2 to 4
    // selected becomes "ab", "cd", "ef". Each split makes the leaves and offsets found before it
    // stale, so they are fetched again.
    if (startOffset > 0 && startOffset < firstLeaf->m_nLength) {
        firstLeaf->GetParagraph()->SplitLeaf(firstLeaf, startOffset, 0);
        m_caret.GetSelLeaves(first, end, firstLeaf, lastLeaf, startOffset, endOffset);
    }
    if (endOffset > 0 && endOffset < lastLeaf->m_nLength) {
        lastLeaf->GetParagraph()->SplitLeaf(lastLeaf, endOffset, 0);
        m_caret.GetSelLeaves(first, end, firstLeaf, lastLeaf, startOffset, endOffset);
    }
    for (int i = first; i < end; ++i) {
        CTParagraph* p = Paragraph(i);
        const int from = i == first ? std::max(p->LeafIndex(firstLeaf), 0) : 0;
        const int to = i == end - 1 ? p->LeafIndex(lastLeaf) : p->LeafCount() - 1;
        for (int j = from; j <= to; ++j)
            p->Leaf(j)->Format().Merge(format);
    }
    TextChanged();
    InvalidateLayout();
}

void CTFrame::GetSelParaFormat(CTParaFormat& format) const
{
    int first = 0, end = 0, startOffset = 0, endOffset = 0;
    m_caret.GetSelParagraphs(first, end, startOffset, endOffset);
    const CTParagraph* head = Paragraph(first);
    if (!head) {
        format = CTParaFormat();
        return;
    }
    // Starts from the first paragraph and clears the mask bit of whatever a later one has
    // different.
    format = head->Format();
    for (int i = first + 1; i < end; ++i)
        if (const CTParagraph* p = Paragraph(i))
            NarrowParaFormat(format, p->Format());
}

void CTFrame::SetSelParaFormat(const CTParaFormat& format)
{
    CTParaFormat current;
    GetSelParaFormat(current);
    // Setting the format already there does not count as a change.
    if (current.IsEqual(format))
        return;
    int first = 0, end = 0, startOffset = 0, endOffset = 0;
    m_caret.GetSelParagraphs(first, end, startOffset, endOffset);
    for (int i = first; i < end; ++i)
        if (CTParagraph* p = Paragraph(i))
            p->Format().Merge(format);
    ++m_nChanges;
    m_bLayoutValid = false;
}

void CTFrame::OnKeyDown(UINT key)
{
    const bool ctrl = IsDown(VK_CONTROL);
    const bool shift = IsDown(VK_SHIFT);
    if (ctrl && !shift && key != VK_LEFT && key != VK_RIGHT)
        return;
    const bool moves = key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_UP
        || key == VK_RIGHT || key == VK_DOWN;
    CTCaret& caret = m_caret;
    // The anchor is set before the switch moves the caret, so the selection starts where the caret
    // stood.
    if (shift && caret.m_nAnchor == -1 && moves) {
        caret.m_nAnchor = caret.m_nCaret;
        InvalidateOwner();
    } else if (!shift && caret.m_nAnchor != -1 && (moves || key == VK_RETURN || key == VK_ESCAPE)) {
        caret.m_nAnchor = -1;
        InvalidateOwner();
    }
    switch (key) {
    case VK_BACK:
        if (HasSelection()) {
            Clear();
        } else {
            int offset = 0;
            CTParagraph* paragraph = CaretParagraph(offset);
            if (paragraph && !paragraph->IsEmpty()) {
                const int before = caret.m_nCaret;
                // One position can show at the end of a line and at the start of the next, so a
                // move may change just the line and column.
                const int line = caret.m_nLine, column = caret.m_nColumn;
                UpdateCaret(kCaretLeft);
                // At the very start there is nothing before the caret to
                // delete; the character after it is not the one meant.
                if (caret.m_nCaret == before && caret.m_nLine == line && caret.m_nColumn == column)
                    break;
                // At the end of the paragraph above nothing follows the
                // caret; the character meant is its last one.
                int first = 0, end = 0, startOffset = 0, endOffset = 0;
                caret.GetSelParagraphs(first, end, startOffset, endOffset);
                const CTParagraph* above = Paragraph(first);
                if (above && startOffset > 0 && startOffset >= above->GetLength()) {
                    // With "abc" above, the caret at its end has offset 3; stepping back to 2
                    // makes Clear delete the "c".
                    caret.m_nCaret -= 1;
                    caret.m_nLine = caret.m_nColumn = -1;
                }
            }
            Clear();
        }
        break;
    case VK_DELETE:
        // Serves both cases: DeleteSelection itself tells a selection from a bare caret.
        Clear();
        break;
    case VK_RETURN:
        InsertParagraphBreak();
        break;
    case VK_END:
        UpdateCaret(ctrl ? kCaretTextEnd : kCaretEnd);
        break;
    case VK_HOME:
        UpdateCaret(ctrl ? kCaretTextStart : kCaretHome);
        break;
    case VK_LEFT:
        UpdateCaret(ctrl ? kCaretWordLeft : kCaretLeft);
        break;
    case VK_RIGHT:
        UpdateCaret(ctrl ? kCaretWordRight : kCaretRight);
        break;
    case VK_UP:
        UpdateCaret(kCaretUp);
        break;
    case VK_DOWN:
        UpdateCaret(kCaretDown);
        break;
    default:
        break;
    }
    if (HasSelection())
        InvalidateOwner();
}

void CTFrame::OnLButtonDown(UINT /*flags*/, int x, int y)
{
    if (m_bSelecting)
        return;
    // A press inside the selection may begin a drag, so the selection is kept until the drag loop
    // returns. With no effect the press is handled as a click.
    if (IsPointInSelection(CPoint(x, y))) {
        if (DoDragDrop() != DROPEFFECT_NONE)
            return;
        // The drag loop took the button's release; a click it was.
        if (m_pOwner && m_pOwner->GetSafeHwnd())
            m_pOwner->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(WORD(x), WORD(y)));
    }
    // The button release above is posted, not sent, so it is handled after this call, when
    // OnLButtonUp finds m_bSelecting set and ends the selecting.
    StartSelecting(HitTest(CPoint(x, y)));
}

void CTFrame::StartSelecting(int pos)
{
    if (pos == -1)
        return;
    if (m_pOwner && m_pOwner->GetSafeHwnd()) {
        // With the capture, moves and the release reach the window even when the mouse has left
        // it.
        m_pOwner->SetCapture();
        m_pOwner->SetFocus();
        m_pOwner->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW);
    }
    m_bSelecting = 1;
    m_caret.m_nAnchor = pos;
    m_caret.m_nCaret = pos;
    InvalidateOwner();
    UpdateCaret(1);
}

void CTFrame::OnMouseMove(UINT /*flags*/, int x, int y)
{
    if (!m_bSelecting)
        return;
    const int pos = HitTest(CPoint(x, y));
    // Only the caret end follows the mouse, and the anchor stays. An unchanged position is skipped
    // to spare a repaint.
    if (pos == -1 || pos == m_caret.m_nCaret)
        return;
    m_caret.m_nCaret = pos;
    UpdateCaret(1);
    if (m_pOwner && m_pOwner->GetSafeHwnd()) {
        m_pOwner->Invalidate(TRUE);
        m_pOwner->UpdateWindow();
    }
}

void CTFrame::OnLButtonUp()
{
    if (!m_bSelecting)
        return;
    ReleaseCapture();
    // The anchor is left alone, so the selection outlives the release.
    m_bSelecting = 0;
}
