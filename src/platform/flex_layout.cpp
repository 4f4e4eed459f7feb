// Resizable windows: moving and sizing the registered controls.
#include "platform/flex_layout.h"

#include "platform/wnd.h"

#include <algorithm>

// Moves and sizes a window's registered controls as its client area grows. Each control is
// registered by id and its rectangle captured, and a resize places it from that rectangle and the
// growth over the base size, not from its last place, so truncation does not add up. A control
// with behaviour (0, 1) captured from 10 to 110 spans 10 to 135 after a growth of 25.
CRect FlexPlace(const CRect& captured, const CQvFlexHorizontal& horz, const CQvFlexVertical& vert,
    int dx, int dy)
{
    dx = std::max(dx, 0);
    dy = std::max(dy, 0);
    // The products are truncated toward zero, as a cast does.
    return CRect(captured.left + int(horz.Leading() * float(dx)),
        captured.top + int(vert.Leading() * float(dy)),
        captured.right + int(horz.Trailing() * float(dx)),
        captured.bottom + int(vert.Trailing() * float(dy)));
}

CQvFlexLayout::CQvFlexLayout(CWnd* owner)
    : m_owner(owner)
{
}

CQvFlexLayout::~CQvFlexLayout() = default;

void CQvFlexLayout::Add(int id, const CQvFlexHorizontal& horz, const CQvFlexVertical& vert)
{
    m_items.push_back({ id, CRect(), horz, vert });
    // The new item has an empty rectangle until CaptureItems fills it, so the next Resize measures
    // every control again, where it then stands.
    m_captured = false;
}

void CQvFlexLayout::SetBaseSize(int cx, int cy)
{
    m_baseWidth = cx;
    m_baseHeight = cy;
}

bool CQvFlexLayout::CaptureItems()
{
    if (!m_owner || !m_owner->GetSafeHwnd())
        return false;
    for (Item& item : m_items) {
        CWnd* control = m_owner->GetDlgItem(item.id);
        if (!control)
            return false;
        CRect r;
        control->GetWindowRect(&r);
        m_owner->ScreenToClient(&r);
        item.captured = r;
    }
    m_captured = true;
    return true;
}

void CQvFlexLayout::Resize(int cx, int cy)
{
    if (m_items.empty())
        return;
    if (!m_captured && !CaptureItems())
        return;
    const int dx = cx - m_baseWidth;
    const int dy = cy - m_baseHeight;
    // Every rectangle is worked out before any control moves, so that all
    // move at once.
    std::vector<std::pair<CWnd*, CRect>> places;
    places.reserve(m_items.size());
    // An id whose control has gone since the capture is passed over.
    for (const Item& item : m_items)
        if (CWnd* control = m_owner->GetDlgItem(item.id))
            places.emplace_back(control, FlexPlace(item.captured, item.horz, item.vert, dx, dy));
    for (auto& [control, r] : places)
        control->MoveWindow(r.left, r.top, r.Width(), r.Height(), TRUE);
}
