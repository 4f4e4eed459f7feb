// Marks drawn in XOR over a window's client image (the caret, the stand-in
// mouse pointer), kept off the image while anything else draws into it.
#include "platform/wnd_widget.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// Keeps the live marks in one list and a hold count for each held window, both shared by the
// methods below. A mark tells what is wanted (m_wanted) from what is on the image now (m_drawn).
// Show and Release compare the two, and Invert changes the pixels and m_drawn together.
std::vector<XorMark*>& marks()
{
    static std::vector<XorMark*> all;
    return all;
}

std::unordered_map<HWND, int>& holds()
{
    static std::unordered_map<HWND, int> counts;
    return counts;
}

bool held(HWND wnd)
{
    auto it = holds().find(wnd);
    return it != holds().end() && it->second > 0;
}

} // namespace

XorMark::XorMark()
{
    marks().push_back(this);
}

XorMark::~XorMark()
{
    Show(false);
    std::erase(marks(), this);
}

// The old mark comes off before the fields change, because Invert works out its pixels from them;
// with new ones it would leave the old spot inverted. Show(false) also clears m_wanted, hence the
// saved copy.
void XorMark::Place(HWND wnd, QPoint at, const QImage& mask)
{
    const bool wanted = m_wanted;
    Show(false);
    m_wnd = wnd;
    m_at = at;
    m_mask = mask.convertToFormat(QImage::Format_ARGB32);
    Show(wanted);
}

void XorMark::Show(bool on)
{
    m_wanted = on;
    if (!CWnd::FromHandle(m_wnd)) {
        // The window went, and its image with it.
        m_drawn = false;
        return;
    }
    // On a held window only the wish is recorded; the last Release draws the mark.
    if (m_drawn != on && !held(m_wnd))
        Invert();
}

void XorMark::Invert()
{
    m_drawn = !m_drawn;
    CWnd* wnd = CWnd::FromHandle(m_wnd);
    QImage& image = WndWidget::clientImage(*wnd);
    const QRect area = Rect() & image.rect();
    if (area.isEmpty())
        return;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const auto* mask = reinterpret_cast<const QRgb*>(m_mask.constScanLine(y - m_at.y()));
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(mask[x - m_at.x()]) != 0)
                row[x] ^= 0x00FFFFFF;
    }
    auto* widget = static_cast<WndWidget*>(wnd->GetWidget());
    widget->update(area.translated(widget->clientArea().topLeft()));
}

void XorMark::Hold(HWND wnd)
{
    // Holds nest: the step from 0 to 1 takes the marks off, and later ones only count.
    if (!wnd || ++holds()[wnd] != 1)
        return;
    for (XorMark* mark : marks())
        if (mark->m_wnd == wnd && mark->m_drawn && CWnd::FromHandle(wnd))
            mark->Invert();
}

void XorMark::Release(HWND wnd)
{
    auto it = holds().find(wnd);
    if (!wnd || it == holds().end())
        return;
    if (--it->second > 0)
        return;
    holds().erase(it);
    // The window may have been destroyed while it was held, so the count is dropped before this
    // test.
    if (!CWnd::FromHandle(wnd))
        return;
    for (XorMark* mark : marks())
        if (mark->m_wnd == wnd && mark->m_wanted && !mark->m_drawn)
            mark->Invert();
}
