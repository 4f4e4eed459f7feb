// Copy, cut and paste of formatted text, and drag and drop between frames.
#include "platform/clipboard.h"
#include "platform/archive.h"
#include "platform/caret.h"
#include "platform/drop_target.h"
#include "platform/file.h"
#include "platform/global_memory.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/wnd.h"
#include "text/rich/frame.h"
#include "text/rich/selection.h"
#include "text/rich/utf8.h"

#include <algorithm>
#include <cstring>

namespace {

// Carries a frame's selected text out and back in, through the clipboard or a drag. The selection
// is archived to bytes, put in a global memory block under a registered format name, and offered
// with plain text beside it. On the way back the bytes become owned objects, the first of which is
// merged into the paragraph tree at the caret or at the drop point. A move within one frame runs
// nested: OnDrop inserts while DoDragDrop waits, and the two share m_bDragSource, m_nDropEnd and
// the caret's anchor.
HGLOBAL BlockOf(const void* data, std::size_t size, bool terminate)
{
    // GMEM_ZEROINIT makes the extra byte the terminator: three characters of text ask for 4 bytes,
    // and the copy of 3 leaves the last one zero.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size + (terminate ? 1 : 0));
    if (!block)
        return nullptr;
    if (void* p = GlobalLock(block)) {
        if (size)
            std::memcpy(p, data, size);
        GlobalUnlock(block);
    }
    return block;
}

// Copies the block and leaves it to its owner. GlobalSize may exceed the size asked for at
// allocation, so readers must bear extra bytes at the end. A null block, or one that cannot be
// locked, gives an empty vector.
std::vector<BYTE> BytesOf(HGLOBAL block)
{
    std::vector<BYTE> bytes;
    if (!block)
        return bytes;
    if (const void* p = GlobalLock(block)) {
        const auto* b = static_cast<const BYTE*>(p);
        bytes.assign(b, b + GlobalSize(block));
        GlobalUnlock(block);
    }
    return bytes;
}

// For vectors that own their objects. The vector GetSelection fills points at the shared selection
// and must not come here.
void DeleteAll(std::vector<CObject*>& objects)
{
    for (CObject* object : objects)
        delete object;
    objects.clear();
}

} // namespace

// ---- the archive of fragments ----

std::vector<BYTE> WriteFragments(const std::vector<CObject*>& objects)
{
    // The stream is the object count as an int, then the objects in order; ReadFragments expects
    // the same layout.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store, 4096);
        ar << int(objects.size());
        for (const CObject* object : objects)
            ar.WriteObject(object);
        // Closing flushes the archive's buffer into the file; the length read below would
        // otherwise miss what is still buffered.
        ar.Close();
    }
    std::vector<BYTE> bytes(std::size_t(file.GetLength()));
    // Writing left the file position at the end, where a read would give nothing.
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

// All or nothing: `objects` is emptied first and filled only when the whole stream was read. On
// TRUE it holds at least one object, which callers rely on when they take front(), and the caller
// must delete what it holds.
BOOL ReadFragments(const BYTE* data, std::size_t size, std::vector<CObject*>& objects)
{
    objects.clear();
    if (!data || size == 0)
        return FALSE;
    std::vector<CObject*> read;
    try {
        CMemFile file(data, UINT(size));
        CArchive ar(&file, CArchive::load, 4096);
        // With 10 bytes left after the count, a count of 5 passes and 6 is refused before any
        // object is read.
        int count = 0;
        ar >> count;
        // Each object takes at least its two-byte tag.
        if (count < 1 || ULONGLONG(count) > ar.GetRemainingLength() / 2)
            return FALSE;
        for (int i = 0; i < count; ++i) {
            CObject* object = ar.ReadObject(RUNTIME_CLASS(CTSelction));
            // An archive can give the same object again by reference. DeleteAll would then delete
            // it twice, so a repeat fails like a null.
            if (!object || std::find(read.begin(), read.end(), object) != read.end()) {
                DeleteAll(read);
                return FALSE;
            }
            read.push_back(object);
        }
        ar.Close();
    } catch (const CException&) {
        // The objects read before the failure belong to `read` alone and would leak.
        DeleteAll(read);
        return FALSE;
    }
    objects = std::move(read);
    return TRUE;
}

BOOL CacheFragments(
    const std::vector<CObject*>& objects, COleDataSource& source, const char* format)
{
    const UINT id = RegisterClipboardFormat(format);
    if (id == 0)
        return FALSE;
    std::vector<BYTE> bytes;
    try {
        bytes = WriteFragments(objects);
    } catch (const CException&) {
        return FALSE;
    }
    HGLOBAL block = BlockOf(bytes.data(), bytes.size(), false);
    if (!block)
        return FALSE;
    // The data source takes over the block here, so it is not freed in this function.
    source.CacheGlobalData(id, block);
    return source.IsCached(id);
}

BOOL PutFragmentsOnClipboard(const std::vector<CObject*>& objects, const char* format)
{
    COleDataSource source;
    if (!CacheFragments(objects, source, format))
        return FALSE;
    source.SetClipboard();
    return TRUE;
}

BOOL IsFragmentOnClipboard(const char* format)
{
    // Registering a name again gives back the id it already has, so the copying and the pasting
    // side meet without sharing an id.
    const UINT id = RegisterClipboardFormat(format);
    return id != 0 && IsClipboardFormatAvailable(id);
}

BOOL IsFragmentInDataObject(const COleDataObject& data, const char* format)
{
    const UINT id = RegisterClipboardFormat(format);
    return id != 0 && data.IsDataAvailable(id);
}

BOOL GetFragmentsFromClipboard(std::vector<CObject*>& objects, const char* format)
{
    const UINT id = RegisterClipboardFormat(format);
    if (id == 0 || !OpenClipboard(nullptr))
        return FALSE;
    // The handle stays the clipboard's: its bytes are copied before the clipboard closes, and it
    // is not freed.
    const std::vector<BYTE> bytes = BytesOf(GetClipboardData(id));
    CloseClipboard();
    return ReadFragments(bytes.data(), bytes.size(), objects);
}

BOOL GetFragmentsFromDataObject(
    std::vector<CObject*>& objects, const COleDataObject& data, const char* format)
{
    const UINT id = RegisterClipboardFormat(format);
    if (id == 0)
        return FALSE;
    // Unlike a clipboard handle, this block belongs to the caller and is freed once copied.
    HGLOBAL block = data.GetGlobalData(id);
    const std::vector<BYTE> bytes = BytesOf(block);
    if (block)
        GlobalFree(block);
    return ReadFragments(bytes.data(), bytes.size(), objects);
}

// ---- the frame ----

BOOL CTFrame::GetSelection(std::vector<CObject*>& objects)
{
    if (!SharedSelection().CopyFrom(*this))
        return FALSE;
    // The vector borrows the shared selection, which the next call fills anew, so the objects are
    // archived at once and not deleted.
    objects.clear();
    objects.push_back(&SharedSelection());
    return TRUE;
}

// A `pos` of -1 pastes at the caret and places the caret afterwards. With a real `pos` the caret
// and selection are only shifted, and the caller has to invalidate the layout. The fragment may
// lose its middle paragraphs, but the caller still deletes it.
void CTFrame::PasteFragment(CTSelction* fragment, int segment, int column, int pos)
{
    if (!fragment)
        return;
    if (IsTreeEmpty())
        CreateEmptyTree();
    fragment->TrimToRange();
    const int n = fragment->GetTextLength();
    if (fragment->ParagraphCount() == 0)
        return;
    CTParagraph* target = nullptr;
    int offset = 0;
    // A segment index means something only in a valid layout; otherwise the place is found from
    // the text position.
    if (segment == -1 || !m_bLayoutValid || segment >= int(m_segments.size())) {
        if (pos >= 0)
            target = m_caret.PosToParagraph(pos, offset);
        else
            target = CaretParagraph(offset);
    } else {
        const CTLineSegment& s = *m_segments[std::size_t(segment)];
        target = s.GetParagraph();
        // Turns a column in the line into an offset in the paragraph: start 12, length 8 and
        // column 50 give 20.
        offset = s.m_nStart + std::clamp(column, 0, s.GetLength());
    }
    if (!target)
        return;
    const int insertedAt = pos >= 0 ? pos : m_caret.m_nCaret;
    const int count = fragment->ParagraphCount();
    if (count == 1) {
        target->MergeParagraph(fragment->Paragraph(0), offset);
    } else {
        // Pasting X, Y, Z between "ab" and "cd" gives "abX", "Y", "Zcd": the first and last
        // paragraphs join the two halves, the others go between them.
        CTParagraph* tail = SplitParagraph(target, offset);
        target->MergeParagraph(fragment->Paragraph(0), offset);
        tail->MergeParagraph(fragment->Paragraph(count - 1), 0);
        auto& fragmentChildren = fragment->m_pFragment->GetChildren();
        auto& children = m_pRoot->GetChildren();
        // Kept as an index, since AddChild may reallocate the children and void an iterator.
        std::ptrdiff_t at = m_pRoot->FindChild(target) - children.begin() + 1;
        // AddChild appends, and the rotation brings the new child forward to `at`: A, target,
        // tail, M becomes A, target, M, tail. With two paragraphs the loop and the erase below
        // both do nothing.
        for (int i = 1; i + 1 < count; ++i) {
            m_pRoot->AddChild(fragment->Paragraph(i));
            std::rotate(children.begin() + at, children.end() - 1, children.end());
            ++at;
        }
        // The middle paragraphs belong to the tree now.
        fragmentChildren.erase(fragmentChildren.begin() + 1, fragmentChildren.end() - 1);
    }
    TextChanged();
    CTCaret& caret = m_caret;
    if (pos == -1) {
        InvalidateLayout();
        caret.m_nCaret = std::max(caret.m_nAnchor, caret.m_nCaret);
        caret.m_nAnchor = -1;
        // With no selection, the caret at 7 and 3 characters pasted, it ends at 10.
        caret.m_nCaret = std::min(std::max(caret.m_nCaret, insertedAt) + n, GetTextLength());
        caret.m_nLine = caret.m_nColumn = -1;
        // Text dropped at 5 before a selection from 8 to 12 moves it by its length, so 3
        // characters make it 11 to 15.
        UpdateCaret(1);
    } else if (caret.m_nAnchor != -1 ? std::min(caret.m_nAnchor, caret.m_nCaret) >= pos
                                     : caret.m_nCaret >= pos) {
        // The selection moves with the text in front of it.
        if (caret.m_nAnchor != -1)
            caret.m_nAnchor += n;
        caret.m_nCaret += n;
        caret.m_nLine = caret.m_nColumn = -1;
    }
}

void CTFrame::Copy()
{
    std::vector<CObject*> objects;
    if (!GetSelection(objects))
        return;
    COleDataSource source;
    const UINT id = RegisterClipboardFormat(kRichTextFormatName);
    if (!CacheFragments(objects, source, kRichTextFormatName) || id == 0) {
        AfxMessageBox("Clipboard copy failed", MB_OK);
        return;
    }
    // The plain text goes with the private format, never in its place.
    const std::string text = SharedSelection().GetPlainText();
    // CF_TEXT data ends at a zero byte, so the terminator is asked for here, while the fragments
    // carry their own count.
    source.CacheGlobalData(CF_TEXT, BlockOf(text.data(), text.size(), true));
    source.SetClipboard();
}

void CTFrame::Cut()
{
    // Clear edits the text even without a selection, as the Delete key uses it, so this test has
    // to come first.
    if (!HasSelection())
        return;
    Copy();
    Clear();
}

BOOL CTFrame::Paste()
{
    if (IsFragmentOnClipboard(kRichTextFormatName)) {
        std::vector<CObject*> objects;
        // Once the private format is present, data that cannot be read fails the paste; the plain
        // text is not tried instead.
        if (!GetFragmentsFromClipboard(objects, kRichTextFormatName))
            return FALSE;
        auto* fragment = static_cast<CTSelction*>(objects.front());
        // The two -1 arguments choose the caret as the place. Just the first object is pasted; the
        // rest are deleted with it.
        PasteFragment(fragment, -1, 0, -1);
        DeleteAll(objects);
        TextChanged();
        InvalidateLayout();
        return TRUE;
    }
    if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(nullptr))
        return FALSE;
    const std::vector<BYTE> bytes = BytesOf(GetClipboardData(CF_TEXT));
    CloseClipboard();
    // The block may be longer than its text, so the text stops at the first zero byte, or at the
    // end of the block if there is none.
    std::string text(bytes.begin(), std::find(bytes.begin(), bytes.end(), BYTE(0)));
    // Runs of line ends separate lines; blank lines and edge blanks go.
    std::vector<std::string> lines;
    // "a\r\n\r\n b " gives the lines "a" and "b": the empty pieces between line ends are dropped
    // and the blanks around "b" are cut.
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t stop = std::min(text.find_first_of("\r\n", start), text.size());
        std::string line = text.substr(start, stop - start);
        const auto first = line.find_first_not_of(" \t\v\f");
        if (first != std::string::npos) {
            const auto last = line.find_last_not_of(" \t\v\f");
            lines.push_back(line.substr(first, last - first + 1));
        }
        start = stop + 1;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        InsertText(lines[i].c_str());
        if (i + 1 < lines.size())
            InsertParagraphBreak();
    }
    // Text of nothing but blanks and line ends inserts nothing and reports FALSE.
    return !lines.empty();
}

DROPEFFECT CTFrame::DoDragDrop()
{
    std::vector<CObject*> objects;
    if (!GetSelection(objects))
        return DROPEFFECT_NONE;
    COleDataSource source;
    if (!CacheFragments(objects, source, kRichTextFormatName))
        return DROPEFFECT_NONE;
    const std::string text = SharedSelection().GetPlainText();
    source.CacheGlobalData(CF_TEXT, BlockOf(text.data(), text.size(), true));
    // Stays set while the drag loop runs, so that OnDrop can tell a drop that began in this same
    // frame.
    m_bDragSource = 1;
    m_nDropEnd = -1;
    const DROPEFFECT effect = source.DoDragDrop(DROPEFFECT_MOVE | DROPEFFECT_COPY);
    m_bDragSource = 0;
    // A move takes the text away from where it came from, here alone.
    if (effect == DROPEFFECT_MOVE && HasSelection()) {
        // Read after the drag, since a drop further up has shifted the selection, and before
        // Clear, which resets the anchor.
        const int low = std::min(m_caret.m_nAnchor, m_caret.m_nCaret);
        const int high = std::max(m_caret.m_nAnchor, m_caret.m_nCaret);
        Relayout();
        Clear();
        // Dropped in this frame: the caret goes after the dropped text.
        if (m_nDropEnd >= 0) {
            // With 2 to 5 selected, a drop at 10 ends at 13, and deleting the 3 characters in
            // front brings it to 10. A drop at 0 ends at 3, before the selection now at 5 to 8,
            // and stays.
            const int end = m_nDropEnd > low ? m_nDropEnd - (high - low) : m_nDropEnd;
            m_caret.m_nCaret = std::clamp(end, 0, GetTextLength());
            m_caret.m_nLine = m_caret.m_nColumn = -1;
            UpdateCaret(1);
        }
    }
    m_nDropEnd = -1;
    return effect;
}

DROPEFFECT CTFrame::OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point)
{
    return OnDragOver(data, keyState, point);
}

DROPEFFECT CTFrame::OnDragOver(COleDataObject* data, DWORD keyState, CPoint point)
{
    bool inside = false;
    int segment = -1, column = -1;
    if (!data || HitTest(point, &inside, &segment, &column) == -1
        || !IsFragmentInDataObject(*data, kRichTextFormatName))
        return DROPEFFECT_NONE;
    if (m_pOwner && m_pOwner->GetSafeHwnd() && segment >= 0 && segment < int(m_segments.size())) {
        const CTLineSegment& s = *m_segments[std::size_t(segment)];
        CPoint at = s.CaretPoint(column);
        // CreateCaret replaces the window's caret with a hidden one, so it runs only on a change
        // of height and ShowCaret must follow.
        if (s.Height() != m_nCaretHeight) {
            ::CreateCaret(m_pOwner->GetSafeHwnd(), nullptr, 1, s.Height());
            m_nCaretHeight = s.Height();
            ::ShowCaret(m_pOwner->GetSafeHwnd());
        }
        ::SetCaretPos(at.x, at.y);
    }
    return (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

BOOL CTFrame::OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point)
{
    if (!data || !IsFragmentInDataObject(*data, kRichTextFormatName))
        return FALSE;
    std::vector<CObject*> objects;
    // Data that cannot be read is no drop.
    if (!GetFragmentsFromDataObject(objects, *data, kRichTextFormatName))
        return FALSE;
    bool inside = false;
    int segment = -1, column = -1;
    const int pos = HitTest(point, &inside, &segment, &column);
    const CTCaret& caret = m_caret;
    // A drop strictly inside the selection is refused: with 2 to 5 selected, 3 and 4 fail while 2
    // and 5 are accepted.
    if (pos == -1
        || (HasSelection() && pos > std::min(caret.m_nAnchor, caret.m_nCaret)
            && pos < std::max(caret.m_nAnchor, caret.m_nCaret))) {
        DeleteAll(objects);
        return FALSE;
    }
    auto* fragment = static_cast<CTSelction*>(objects.front());
    PasteFragment(fragment, segment, column, pos);
    const int n = fragment->GetTextLength();
    // The dragged text leaves its old place only in the frame it came from,
    // once the drag there learns it was a move: that frame keeps its
    // selection, moved along with the text, for it to delete.
    if (!(effect == DROPEFFECT_MOVE && m_bDragSource)) {
        m_caret.m_nAnchor = -1;
        m_caret.m_nCaret = pos + n;
    } else {
        // DoDragDrop is still waiting for this drop to return; it reads the value after deleting
        // the old text.
        m_nDropEnd = pos + n;
    }
    m_caret.m_nLine = m_caret.m_nColumn = -1;
    DeleteAll(objects);
    TextChanged();
    InvalidateLayout();
    return TRUE;
}
