// CRectItem: position, sizes, record and extent.
#include "items/rect_item.h"

#include "document/krd_doc.h"
#include "platform/archive.h"

#include <cmath>

// Keeps an embedded object's place and size in the view's own coordinates, with one pair of size
// and base extent for the icon aspect and another for the content aspect. The size accessors pick
// the pair by the current draw aspect, and GetRect, SetRect and UpdateExtent go through them.
// UpdateExtent turns the object's extent into a size once and later scales that size, remembering
// the extent it last followed. The free function at the end shifts an item off others with the
// same rectangle.
IMPLEMENT_SERIAL(CRectItem, COleClientItem, 0)

namespace {

// a * b / c rounded half away from zero; 0 for c == 0.
LONG MulDivRound(LONG a, LONG b, LONG c)
{
    if (c == 0)
        return 0;
    return LONG(std::llround(double(a) * double(b) / double(c)));
}

} // namespace

CRectItem::CRectItem(CKrdDoc* document, CPoint scroll, CPoint clientCentre)
    : COleClientItem(document)
{
    if (document)
        m_ptPos = CPoint(10 + scroll.x, clientCentre.y - scroll.y);
}

void CRectItem::Serialize(CArchive& ar)
{
    COleClientItem::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kRecordMarker << int(m_ptPos.x) << int(m_ptPos.y) << int(m_sizeIcon.cx)
           << int(m_sizeIcon.cy) << int(m_sizeIconExtent.cx) << int(m_sizeIconExtent.cy)
           << int(m_sizeContent.cx) << int(m_sizeContent.cy) << int(m_sizeContentExtent.cx)
           << int(m_sizeContentExtent.cy);
        return;
    }
    WORD marker = 0;
    ar >> marker;
    if (marker != kRecordMarker)
        AfxThrowArchiveException(CArchiveException::genericException);
    // All ten values are read before any member is set, so a record that ends early throws with
    // the position and sizes unchanged.
    int v[10] {};
    for (int& value : v)
        ar >> value;
    m_ptPos = CPoint(v[0], v[1]);
    m_sizeIcon = CSize(v[2], v[3]);
    m_sizeIconExtent = CSize(v[4], v[5]);
    m_sizeContent = CSize(v[6], v[7]);
    m_sizeContentExtent = CSize(v[8], v[9]);
}

CSize CRectItem::GetSize() const
{
    return GetDrawAspect() == DVASPECT_ICON ? m_sizeIcon : m_sizeContent;
}

void CRectItem::SetSize(CSize size)
{
    (GetDrawAspect() == DVASPECT_ICON ? m_sizeIcon : m_sizeContent) = size;
}

CSize CRectItem::GetBaseSize() const
{
    return GetDrawAspect() == DVASPECT_ICON ? m_sizeIconExtent : m_sizeContentExtent;
}

void CRectItem::SetBaseSize(CSize size)
{
    (GetDrawAspect() == DVASPECT_ICON ? m_sizeIconExtent : m_sizeContentExtent) = size;
}

CRect CRectItem::GetRect() const
{
    const CSize size = GetSize();
    return CRect(m_ptPos.x, m_ptPos.y, m_ptPos.x + size.cx, m_ptPos.y + size.cy);
}

void CRectItem::SetRect(const CRect& rect)
{
    m_ptPos = CPoint(rect.left, rect.top);
    SetSize(CSize(rect.right - rect.left, rect.bottom - rect.top));
}

BOOL CRectItem::UpdateExtent()
{
    const CSize extent = GetExtent();
    if (extent.cx == 0 && extent.cy == 0)
        return FALSE;
    const CSize base = GetBaseSize();
    if (extent == base)
        return FALSE;
    if (base.cx == 0 && base.cy == 0) {
        // HIMETRIC has 2540 units to the inch, so 10/254 gives 1/100 inch: an extent of (2540,
        // 1270) becomes the size (100, -50).
        SetSize(CSize(MulDivRound(extent.cx, 10, 254), -MulDivRound(extent.cy, 10, 254)));
    } else {
        // The size keeps its ratio to the extent: (200, -100) with base (2540, 1270) and a new
        // extent (5080, 1270) becomes (400, -100). A base side of 0 makes that side 0.
        const CSize size = GetSize();
        SetSize(CSize(
            MulDivRound(size.cx, extent.cx, base.cx), -MulDivRound(-size.cy, extent.cy, base.cy)));
    }
    SetBaseSize(extent);
    return TRUE;
}

void AvoidItemOverlap(CKrdDoc& document, CRectItem& item)
{
    bool moved = true;
    // Each move leaves one rectangle behind; the list bounds the moves.
    for (int guard = 0; moved && guard < 100000; ++guard) {
        moved = false;
        for (std::size_t position = document.GetFirstDrawItemPosition(); position != 0;) {
            const auto* other = dynamic_cast<const CRectItem*>(document.GetNextDrawItem(position));
            if (other && other != &item && other->GetRect() == item.GetRect()) {
                item.m_ptPos.Offset(10, -10);
                moved = true;
                // The walk starts again at the first item, since the new place may match one
                // already passed.
                break;
            }
        }
    }
}
