// The paragraph tree and its run-aware edits.
#include "text/rich/tree.h"

#include "text/rich/utf8.h"

#include <QString>

#include <algorithm>

// Keeps a paragraph's characters and the runs that format them in step through typing, deleting,
// joining and splitting. The characters live in the paragraph as UTF-8, while a run holds only a
// format and a length in characters, so each edit has to change both the text and the run lengths.
// Positions are counted in characters and turned into byte offsets just before the string is
// touched. Parents own their children, and moving runs between paragraphs therefore means changing
// both child lists and the parent pointers.
IMPLEMENT_SERIAL(CTNode, CObject, 5)
IMPLEMENT_SERIAL(CTTextLeaf, CTNode, 5)
IMPLEMENT_SERIAL(CTParagraph, CTNode, 5)

namespace richtext {

// The round trip through QString replaces malformed sequences with U+FFFD, so that counting
// characters and finding byte offsets work on well-formed text.
std::string ValidUtf8(std::string_view text)
{
    QString decoded = QString::fromUtf8(text.data(), qsizetype(text.size()));
    QByteArray encoded = decoded.toUtf8();
    return std::string(encoded.constData(), std::size_t(encoded.size()));
}

} // namespace richtext

using richtext::ByteOffset;
using richtext::CharCount;

// Callers share the one object by reference; whoever uses the format sets its mask to 0, which
// consumes it for everyone.
CTCharFormat& PendingCharFormat()
{
    static CTCharFormat pending;
    return pending;
}

// ---- CTNode ----

CTNode::CTNode(CTNode* parent)
    : m_pParent(parent)
{
}

// Deletes the whole subtree. Children that are to live on must be out of the list before this
// runs.
CTNode::~CTNode()
{
    delete m_pCharFormat;
    for (CTNode* child : m_children)
        delete child;
}

void CTNode::Layout(CTLineList& lines, CTSegmentList& segments, CDC& dc, CRect& rect,
    const CTRectList* obstacles, int zoom, int angle)
{
    LayoutChildren(lines, segments, dc, rect, obstacles, zoom, angle);
}

void CTNode::LayoutChildren(CTLineList& lines, CTSegmentList& segments, CDC& dc, CRect& rect,
    const CTRectList* obstacles, int zoom, int angle)
{
    for (CTNode* child : m_children)
        child->Layout(lines, segments, dc, rect, obstacles, zoom, angle);
}

void CTNode::InsertText(std::string_view chars, int pos)
{
    std::string& text = GetText();
    text.insert(ByteOffset(text, pos), richtext::ValidUtf8(chars));
}

void CTNode::InsertFragment(CTNode*, int)
{
}

std::string& CTNode::GetText()
{
    return m_text;
}

int CTNode::GetLength() const
{
    return CharCount(m_text);
}

// Takes over ownership but does not remove the child from a former parent's list; left in both, it
// would be deleted twice.
void CTNode::AddChild(CTNode* child)
{
    child->m_pParent = this;
    m_children.push_back(child);
}

CTNode::Children::iterator CTNode::FindChild(const CTNode* child)
{
    return std::find(m_children.begin(), m_children.end(), child);
}

// The node must have been created with new, and neither it nor its subtree may be used afterwards.
// Without a parent it is simply deleted.
void CTNode::RemoveFromParent()
{
    if (m_pParent) {
        auto it = m_pParent->FindChild(this);
        if (it != m_pParent->m_children.end())
            m_pParent->m_children.erase(it);
    }
    delete this;
}

// ---- CTTextLeaf ----

CTTextLeaf::CTTextLeaf(CTNode* parent)
    : CTNode(parent)
{
    m_pCharFormat = new CTCharFormat;
    m_pCharFormat->SetDefault();
}

// Gives the parent's entire text, not just the characters of this run.
std::string& CTTextLeaf::GetText()
{
    return m_pParent ? m_pParent->GetText() : m_text;
}

CTParagraph* CTTextLeaf::GetParagraph() const
{
    for (CTNode* node = m_pParent; node; node = node->GetParent())
        if (node->IsKindOf(RUNTIME_CLASS(CTParagraph)))
            return static_cast<CTParagraph*>(node);
    return nullptr;
}

// ---- CTParagraph ----

CTParagraph::CTParagraph(CTNode* parent)
    : CTNode(parent)
    , m_pParaFormat(std::make_unique<CTParaFormat>())
{
}

CTParagraph::~CTParagraph() = default;

int CTParagraph::GetLength() const
{
    return CharCount(m_text);
}

int CTParagraph::LeafIndex(const CTTextLeaf* leaf) const
{
    auto it = std::find(m_children.begin(), m_children.end(), leaf);
    return it == m_children.end() ? -1 : int(it - m_children.begin());
}

CTTextLeaf* CTParagraph::AddLeaf()
{
    auto* leaf = new CTTextLeaf(this);
    m_children.push_back(leaf);
    return leaf;
}

// Walks the runs, subtracting their lengths. With runs of 3 and 4, position 5 gives the second run
// at offset 2. A position past the end is not limited: 9 gives the second run at offset 6, so
// callers clamp first. Negative positions count as 0.
CTTextLeaf* CTParagraph::FindLeaf(int pos, int& offset) const
{
    offset = 0;
    if (m_children.empty())
        return nullptr;
    int rest = std::max(pos, 0);
    for (int i = 0; i < LeafCount(); ++i) {
        CTTextLeaf* leaf = Leaf(i);
        if (rest < leaf->m_nLength || i == LeafCount() - 1) {
            offset = rest;
            return leaf;
        }
        rest -= leaf->m_nLength;
    }
    return nullptr;
}

CTTextLeaf* CTParagraph::LeafAt(int pos) const
{
    int offset = 0;
    return FindLeaf(pos, offset);
}

// A run that is not in this paragraph yields `base` plus the length of all runs.
int CTParagraph::LeafStart(const CTTextLeaf* leaf, int base) const
{
    for (int i = 0; i < LeafCount() && Leaf(i) != leaf; ++i)
        base += Leaf(i)->m_nLength;
    return base;
}

void CTParagraph::AddToLeafLength(CTTextLeaf* leaf, int count)
{
    if (leaf)
        leaf->m_nLength += count;
}

void CTParagraph::InsertText(std::string_view chars, int pos)
{
    const std::string valid = richtext::ValidUtf8(chars);
    const int n = CharCount(valid);
    if (m_children.empty())
        AddLeaf();
    CTCharFormat& pending = PendingCharFormat();
    bool pendingTaken = false;
    // With no text to keep a format for, the pending format goes straight into the first run
    // instead of a run of its own.
    if (IsEmpty()) {
        m_text.clear();
        CTTextLeaf* first = LeafAt(0);
        first->m_nLength = 0;
        if (pending.dwMask != 0) {
            first->Format().Merge(pending);
            pending.dwMask = 0;
        }
        pendingTaken = true;
        pos = 0;
    }
    pos = std::clamp(pos, 0, GetLength());
    m_text.insert(ByteOffset(m_text, pos), valid);
    // New characters join the run of the character before them: at position 3 between runs of 3
    // and 4 the first run grows. The lookup uses the lengths from before the insertion, which is
    // why it asks for pos - 1.
    AddToLeafLength(LeafAt(pos > 0 ? pos - 1 : 0), n);
    if (pending.dwMask != 0 && !pendingTaken && n > 0) {
        int offset = 0;
        // The run that grew now covers `pos`, so this finds it even where the insertion was on a
        // boundary. That needs n > 0.
        CTTextLeaf* leaf = FindLeaf(pos, offset);
        CTTextLeaf* own = SplitLeaf(leaf, offset, n);
        own->Format().Merge(pending);
        pending.dwMask = 0;
    }
}

// A run of 10 that absorbed 3 characters at offset 4 becomes runs of 4, 3 and 3, and the middle
// one is returned. With a count of 0 it is only cut, into 4 and 6, and the tail is returned. The
// total length stays the same.
CTTextLeaf* CTParagraph::SplitLeaf(CTTextLeaf* leaf, int offset, int count)
{
    auto at = FindChild(leaf);
    if (at == m_children.end())
        return leaf;
    const int length = leaf->m_nLength;
    CTTextLeaf* middle = nullptr;
    if (count > 0) {
        middle = new CTTextLeaf(this);
        middle->m_nLength = count;
    }
    if (offset <= 0) {
        if (!middle)
            return leaf;
        m_children.insert(at, middle);
        leaf->m_nLength -= count;
        // The caller's `leaf` may be deleted here, so only the returned run may be used after a
        // split at offset 0.
        if (leaf->m_nLength <= 0)
            leaf->RemoveFromParent();
        return middle;
    }
    auto next = at + 1;
    // Inserting can move the vector's storage, so the place for the tail comes from the returned
    // iterator.
    if (middle)
        next = m_children.insert(next, middle) + 1;
    CTTextLeaf* tail = nullptr;
    if (offset + count < length) {
        tail = new CTTextLeaf(this);
        tail->Format() = leaf->Format();
        tail->m_nLength = length - offset - count;
        m_children.insert(next, tail);
    }
    leaf->m_nLength = offset;
    return middle ? middle : tail ? tail : leaf;
}

bool CTParagraph::DeleteRange(int from, int to)
{
    const int length = GetLength();
    from = std::max(from, 0);
    if (from >= length)
        return false;
    if (to == from)
        to = from + 1;
    to = std::clamp(to, from, length);
    // The object is gone after this; the result true tells the caller to drop its pointer.
    if (to - from == length && m_pParent) {
        RemoveFromParent();
        return true;
    }
    int a = 0, b = 0;
    CTTextLeaf* first = FindLeaf(from, a);
    CTTextLeaf* last = FindLeaf(to, b);
    int firstIndex = LeafIndex(first), lastIndex = LeafIndex(last);
    // An end on a run boundary is found as offset 0 of the following run; step back to the run
    // that really loses characters.
    if (b == 0 && lastIndex > firstIndex) {
        --lastIndex;
        last = Leaf(lastIndex);
        b = last->m_nLength;
    }
    if (first == last) {
        first->m_nLength -= to - from;
    } else {
        // Deleting 1..9 from runs of 3, 4 and 5 leaves lengths 1, 0 and 3, which matches the 4
        // characters that remain.
        first->m_nLength = a;
        last->m_nLength -= b;
        for (int i = firstIndex + 1; i < lastIndex; ++i)
            Leaf(i)->m_nLength = 0;
    }
    // Backwards, because each removal shortens the list being walked.
    for (int i = LeafCount() - 1; i >= 0; --i)
        if (Leaf(i)->m_nLength <= 0)
            Leaf(i)->RemoveFromParent();
    // Both byte offsets are taken from the text before the erase, as they depend on the characters
    // in front of them.
    const std::size_t begin = ByteOffset(m_text, from);
    m_text.erase(begin, ByteOffset(m_text, to) - begin);
    if (m_children.empty())
        AddLeaf(); // the whole text of a paragraph without a parent
    return false;
}

// Only text and runs move; `other` itself stays in its parent and is left for the caller to
// remove.
void CTParagraph::MergeParagraph(CTParagraph* other, int pos)
{
    if (!other || other == this)
        return;
    if (IsEmpty()) {
        m_text.clear();
        pos = 0;
    }
    pos = std::clamp(pos, 0, GetLength());
    m_text.insert(ByteOffset(m_text, pos), other->m_text);

    Children::iterator where = m_children.end();
    int offset = 0;
    if (CTTextLeaf* leaf = FindLeaf(pos, offset)) {
        if (offset <= 0) {
            where = FindChild(leaf);
        } else if (offset >= leaf->m_nLength) {
            where = FindChild(leaf) + 1;
        } else {
            // The cut may insert into the child list and invalidate iterators, so the insertion
            // point is looked up afterwards.
            CTTextLeaf* tail = SplitLeaf(leaf, offset, 0);
            where = FindChild(tail);
        }
    }
    // Runs reach their text through the parent, so they must point to the paragraph that now holds
    // it.
    for (CTNode* run : other->m_children)
        run->m_pParent = this;
    m_children.insert(where, other->m_children.begin(), other->m_children.end());
    // Without this the other paragraph's destructor would delete the runs that now belong here.
    other->m_children.clear();
}

// Splitting runs of 3 and 4 at 5 leaves 3 and 2 here and moves a run of 2. The caller owns the
// returned paragraph only when this one has no parent.
CTParagraph* CTParagraph::SplitAt(int pos)
{
    pos = std::clamp(pos, 0, GetLength());
    auto* tail = new CTParagraph(m_pParent);
    int offset = 0;
    CTTextLeaf* leaf = FindLeaf(pos, offset);
    Children::iterator from = m_children.end();
    if (leaf) {
        if (offset <= 0)
            from = FindChild(leaf);
        else if (offset < leaf->m_nLength)
            from = FindChild(SplitLeaf(leaf, offset, 0));
    }
    for (auto it = from; it != m_children.end(); ++it) {
        (*it)->m_pParent = tail;
        tail->m_children.push_back(*it);
    }
    m_children.erase(from, m_children.end());
    if (tail->m_children.empty()) {
        // Nothing moved: the new paragraph still needs a run to be typed
        // into, in the format the text before it ends with.
        CTTextLeaf* run = tail->AddLeaf();
        if (!m_children.empty())
            run->Format() = Leaf(LeafCount() - 1)->Format();
    }
    // A split at 0 moves every run away; this paragraph gets an empty one in the format of the
    // first that left.
    if (m_children.empty())
        AddLeaf()->Format() = tail->Leaf(0)->Format();
    const std::size_t begin = ByteOffset(m_text, pos);
    tail->m_text = m_text.substr(begin);
    m_text.erase(begin);
    if (m_pParent) {
        auto at = m_pParent->FindChild(this);
        // The constructor only set the parent pointer; the new paragraph joins the tree, and gets
        // its owner, here.
        m_pParent->m_children.insert(at == m_pParent->m_children.end() ? at : at + 1, tail);
    }
    return tail;
}
