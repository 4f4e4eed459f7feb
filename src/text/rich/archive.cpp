// The archive form of formatted text: nodes, frames and fragments.
#include "platform/archive.h"
#include "text/rich/frame.h"
#include "text/rich/selection.h"
#include "text/rich/utf8.h"

#include <QString>

#include <algorithm>
#include <cstring>

IMPLEMENT_SERIAL(CTSelction, CObject, 5)

namespace {

// Leaves by an exception and never returns, so the code after a check can rely on what was
// checked. What was read up to then may be half filled.
[[noreturn]] void Refuse()
{
    AfxThrowArchiveException(CArchiveException::genericException);
}

// Text stored by this program is UTF-8; anything else came from elsewhere
// and reads as Windows-1252, one character a byte, so run lengths stay right.
std::string DecodeStoredText(const std::string& bytes)
{
    const QByteArray raw(bytes.data(), qsizetype(bytes.size()));
    const QString utf8 = QString::fromUtf8(raw);
    // Bytes that are not valid UTF-8 decode to a replacement character, which encodes to other
    // bytes, so the round trip differs. A lone 0xE9 fails here and is read as a single character
    // below.
    if (utf8.toUtf8() == raw)
        return bytes;
    static const char16_t high[32]
        = { 0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
              0x2039, 0x0152, 0x8D, 0x017D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
              0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178 };
    QString text;
    text.reserve(qsizetype(bytes.size()));
    for (const char c : bytes) {
        // Made unsigned first: where char is signed, bytes from 0x80 up would be negative and miss
        // the range test.
        const auto b = static_cast<unsigned char>(c);
        text += QChar(b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char16_t(b));
    }
    return text.toUtf8().toStdString();
}

// Nodes being loaded, innermost last: a child that is one of them would
// make the tree a cycle.
thread_local std::vector<const CTNode*> g_loading;

// The destructor also runs when Refuse throws, so a failed load leaves no stale pointer in
// g_loading for the next one on this thread.
struct LoadingScope {
    explicit LoadingScope(const CTNode* node) { g_loading.push_back(node); }
    ~LoadingScope() { g_loading.pop_back(); }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;
};

} // namespace

// ---- nodes ----

void CTNode::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << CString(m_text);
        ar.WriteCount(DWORD(m_children.size()));
        for (const CTNode* child : m_children)
            ar.WriteObject(child);
        return;
    }
    LoadingScope scope(this);
    CString text;
    ar >> text;
    m_text = DecodeStoredText(text.str());
    const DWORD count = ar.ReadCount();
    // Every child takes at least its two-byte tag.
    if (count > ar.GetRemainingLength() / 2)
        Refuse();
    for (DWORD i = 0; i < count; ++i) {
        // ReadObject can return an object met earlier in the archive instead of a new one, which
        // is why the checks below look for a child already in use.
        CObject* object = ar.ReadObject(RUNTIME_CLASS(CTNode));
        auto* child = static_cast<CTNode*>(object);
        if (!child)
            Refuse();
        // An object already placed in the tree, or one still being read
        // around this one, cannot be a child a second time.
        if (child->m_pParent
            || std::find(g_loading.begin(), g_loading.end(), child) != g_loading.end()
            || std::find(m_children.begin(), m_children.end(), child) != m_children.end())
            Refuse();
        child->m_pParent = this;
        m_children.push_back(child);
    }
}

void CTTextLeaf::Serialize(CArchive& ar)
{
    CTNode::Serialize(ar);
    m_pCharFormat->Serialize(ar);
    if (ar.IsStoring()) {
        ar << int(m_nLength);
        return;
    }
    int length = 0;
    ar >> length;
    const CTCharFormat& f = *m_pCharFormat;
    // A run is a leaf without children. Its format must have the size this program uses, and the
    // face name must end within its array before it is read as a string.
    if (!m_children.empty() || f.cbSize != sizeof(CTCharFormat)
        || std::memchr(f.szFaceName, 0, sizeof f.szFaceName) == nullptr || length < 0)
        Refuse();
    // The characters belong to the paragraph; a run keeps only how many of them it covers.
    m_text.clear();
    m_nLength = length;
}

void CTParagraph::Serialize(CArchive& ar)
{
    CTNode::Serialize(ar);
    m_pParaFormat->Serialize(ar);
    if (ar.IsStoring())
        return;
    const CTParaFormat& f = *m_pParaFormat;
    if (f.cbSize != sizeof(CTParaFormat) || f.cTabCount < 0 || f.cTabCount > MAX_TAB_STOPS)
        Refuse();
    // Has to come before the loops below, which treat the children as CTTextLeaf.
    for (const CTNode* child : m_children)
        if (!child->IsKindOf(RUNTIME_CLASS(CTTextLeaf)))
            Refuse();
    // The runs cover the text exactly: the ones past its end shrink or go,
    // the last one takes what none covers.
    int rest = richtext::CharCount(m_text);
    // With 10 characters, runs of 4, 8 and 3 become 4, 6 and 0, and the last is removed. Runs of 4
    // and 3 leave a rest of 3, so the last one grows to 6.
    for (int i = 0; i < LeafCount(); ++i) {
        CTTextLeaf* leaf = Leaf(i);
        leaf->m_nLength = std::min(leaf->m_nLength, rest);
        rest -= leaf->m_nLength;
    }
    // Goes backwards so that a removal does not shift the indices still to come. One run stays
    // even if empty, which keeps a format for an empty paragraph.
    for (int i = LeafCount() - 1; i >= 0 && LeafCount() > 1; --i)
        if (Leaf(i)->m_nLength == 0)
            Leaf(i)->RemoveFromParent();
    if (m_children.empty())
        AddLeaf();
    Leaf(LeafCount() - 1)->m_nLength += rest;
}

// ---- frame ----

void CTFrame::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int(m_caret.m_nAnchor) << int(m_caret.m_nCaret);
        ar.WriteObject(m_pRoot.get());
        return;
    }
    int anchor = 0, caret = 0;
    ar >> anchor >> caret;
    CObject* object = ar.ReadObject(RUNTIME_CLASS(CTNode));
    // Owned from here on, so that a refusal below frees the tree.
    std::unique_ptr<CTNode> root(static_cast<CTNode*>(object));
    if (root) {
        if (root->IsKindOf(RUNTIME_CLASS(CTParagraph)) || root->IsKindOf(RUNTIME_CLASS(CTTextLeaf)))
            Refuse();
        for (const CTNode* child : root->GetChildren())
            if (!child->IsKindOf(RUNTIME_CLASS(CTParagraph)))
                Refuse();
        // Only paragraphs carry text; whatever was stored with the root is dropped.
        root->GetText().clear();
    }
    if (root && !root->GetChildren().empty())
        SetRoot(std::move(root));
    else
        CreateEmptyTree();
    const int length = GetTextLength();
    // Positions can be limited only now that the length of the loaded tree is known. A negative
    // anchor becomes -1, while a negative caret moves to 0.
    m_caret.m_nCaret = std::clamp(caret, 0, length);
    m_caret.m_nAnchor = anchor < 0 ? -1 : std::min(anchor, length);
}

// ---- fragments ----

CTSelction& SharedSelection()
{
    // Created on first use with 0: its paragraphs belong to others and are not freed with it.
    static CTSelction shared(0);
    return shared;
}

CTSelction::CTSelction(int ownsParagraphs)
    : m_pFragment(new CTNode)
    , m_bOwnsParagraphs(ownsParagraphs)
{
}

CTSelction::~CTSelction()
{
    // Paragraphs of others are detached first, so that they do not go with the fragment.
    if (!m_bOwnsParagraphs)
        m_pFragment->DetachChildren();
    delete m_pFragment;
}

int CTSelction::ParagraphCount() const
{
    return int(m_pFragment->GetChildren().size());
}

CTParagraph* CTSelction::Paragraph(int i) const
{
    if (i < 0 || i >= ParagraphCount())
        return nullptr;
    return static_cast<CTParagraph*>(m_pFragment->GetChildren()[std::size_t(i)]);
}

void CTSelction::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        m_pFragment->Serialize(ar);
        ar << int(m_nStart) << int(m_nEnd);
        return;
    }
    // Reading appends to the children already there, so it expects an empty fragment. The
    // paragraphs read are new objects, which the destructor frees only if m_bOwnsParagraphs is
    // set.
    m_pFragment->Serialize(ar);
    ar >> m_nStart >> m_nEnd;
    if (ParagraphCount() == 0)
        Refuse();
    for (const CTNode* child : m_pFragment->GetChildren())
        if (!child->IsKindOf(RUNTIME_CLASS(CTParagraph)))
            Refuse();
    // The start must lie in the first paragraph. Both positions count characters from the
    // beginning of that paragraph, with nothing added for paragraph ends.
    if (m_nStart < 0 || m_nStart > Paragraph(0)->GetLength() || m_nEnd < m_nStart
        || m_nEnd > GetTextLength())
        Refuse();
}

BOOL CTSelction::CopyFrom(const CTFrame& frame)
{
    if (!frame.HasSelection())
        return FALSE;
    if (m_bOwnsParagraphs) {
        for (CTNode* child : m_pFragment->GetChildren())
            delete child;
    }
    m_pFragment->DetachChildren();
    int first = 0, end = 0, startOffset = 0, endOffset = 0;
    frame.Caret().GetSelParagraphs(first, end, startOffset, endOffset);
    int before = 0;
    for (int i = 0; i < first; ++i)
        before += frame.Paragraph(i)->GetLength();
    // The paragraphs are shared with the frame, not copied, and their parent stays as it was. The
    // selection is usable only as long as the frame keeps them.
    for (int i = first; i < end; ++i)
        if (CTParagraph* p = frame.Paragraph(i))
            m_pFragment->GetChildren().push_back(p);
    const CTCaret& caret = frame.Caret();
    // Positions in the frame become positions in the fragment. With paragraphs of 5, 7 and 4
    // characters and a selection from 8 to 14, `before` is 5 and the range becomes 3 to 9.
    m_nStart = std::min(caret.m_nAnchor, caret.m_nCaret) - before;
    m_nEnd = std::max(caret.m_nAnchor, caret.m_nCaret) - before;
    return TRUE;
}

int CTSelction::GetTextLength() const
{
    int length = 0;
    for (int i = 0; i < ParagraphCount(); ++i)
        length += Paragraph(i)->GetLength();
    return length;
}

void CTSelction::GetRange(int& first, int& end, int& startOffset, int& endOffset) const
{
    first = 0;
    end = ParagraphCount();
    startOffset = m_nStart;
    endOffset = m_nEnd;
    // Takes off all paragraphs but the last, which leaves an offset within that one: an end of 9
    // over lengths 7 and 4 gives 2.
    for (int i = 0; i + 1 < end; ++i)
        endOffset -= Paragraph(i)->GetLength();
}

std::string CTSelction::GetPlainText() const
{
    int first = 0, end = 0, startOffset = 0, endOffset = 0;
    GetRange(first, end, startOffset, endOffset);
    std::string text;
    for (int i = first; i < end; ++i) {
        const CTParagraph* p = Paragraph(i);
        const int length = p->GetLength();
        const int from = std::clamp(i == first ? startOffset : 0, 0, length);
        // Never below `from`, so the slice has no negative length. If one paragraph is both first
        // and last, both offsets apply to it.
        const int to = std::clamp(i == end - 1 ? endOffset : length, from, length);
        text += richtext::CharSlice(p->Text(), from, to - from);
        text += "\r\n";
    }
    return text;
}

// Cuts the paragraphs themselves, so after CopyFrom it would change the text of the frame. Lengths
// 7 and 4 with the range 3 to 9 become 4 and 2, and the range 0 to 6.
void CTSelction::TrimToRange()
{
    if (ParagraphCount() == 0)
        return;
    if (m_nStart > 0) {
        CTParagraph* head = Paragraph(0);
        const int start = std::min(m_nStart, head->GetLength());
        head->DeleteRange(0, start);
        m_nEnd -= m_nStart;
        m_nStart = 0;
    }
    const int length = GetTextLength();
    if (m_nEnd >= length || ParagraphCount() == 0)
        return;
    CTParagraph* tail = Paragraph(ParagraphCount() - 1);
    // The end counted from the start of the last paragraph: 6 - (8 - 4) = 2 in that example. The
    // length is measured after the head was cut, to match the shifted m_nEnd.
    const int cut = std::max(m_nEnd - (length - tail->GetLength()), 0);
    if (cut < tail->GetLength())
        tail->DeleteRange(cut, tail->GetLength());
}
