// The client-area image of a window: sizing, invalidation, painting and the
// device contexts that draw into it.
#include "platform/wnd.h"

#include "platform/dc_impl.h"

#include "platform/wnd_widget.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace {

QColor toQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Coordinates are clamped far beyond any client area, which keeps the
// arithmetic of wild rectangles in range.
constexpr LONG kCoordLimit = 1 << 28;

QRect toQRect(const RECT& r)
{
    auto c = [](LONG v) { return std::clamp(v, -kCoordLimit, kCoordLimit); };
    CRect n(c(r.left), c(r.top), c(r.right), c(r.bottom));
    n.NormalizeRect();
    return QRect(QPoint(n.left, n.top), QSize(n.Width(), n.Height()));
}

RECT toRECT(const QRect& r)
{
    return r.isEmpty() ? CRect() : CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

// Row copies rather than a painter: a client DC may hold a painter on `dst`.
void copyRegion(QImage& dst, const QImage& src, const QRegion& region)
{
    const QRect bounds = dst.rect() & src.rect();
    for (QRect r : region) {
        r &= bounds;
        if (r.isEmpty())
            continue;
        const std::size_t offset = std::size_t(r.left()) * 4;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(dst.scanLine(y) + offset, src.constScanLine(y) + offset,
                std::size_t(r.width()) * 4);
    }
}

} // namespace

// The image follows the client size; what was there stays at the top-left
// and only the newly exposed part is invalidated.
void CWnd::SyncClientSize()
{
    Impl& impl = *m_impl;
    WndWidget* widget = impl.widget;
    if (!widget)
        return;
    const QSize size = widget->clientArea().size();
    if (size == impl.clientSize)
        return;
    std::optional<XorMarkHold> hold(std::in_place, m_hWnd);
    const QRect old(QPoint(), impl.clientSize.isValid() ? impl.clientSize : QSize());
    const QRect client(QPoint(), size);
    impl.clientSize = size;

    QImage image;
    if (!size.isEmpty()) {
        image = QImage(size, QImage::Format_RGB32);
        image.fill(toQColor(impl.background));
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, impl.image);
    }
    for (CDC* dc : impl.attachedDCs)
        dc->DetachImage();
    impl.image = image;
    if (!image.isNull())
        for (CDC* dc : impl.attachedDCs)
            dc->AttachImage(&impl.image);

    impl.invalid &= client;
    const QRegion exposed = QRegion(client) - QRegion(old);
    if (!exposed.isEmpty()) {
        impl.invalid += exposed;
        impl.erasePending = true;
        widget->requestPaint();
    }
    hold.reset();
    const UINT type = widget->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
    OnSize(type, size.width(), size.height());
}

void CWnd::SetBackgroundColor(COLORREF color)
{
    m_impl->background = color;
}
COLORREF CWnd::GetBackgroundColor() const
{
    return m_impl->background;
}
const QImage& CWnd::GetClientImage() const
{
    return m_impl->image;
}

void CWnd::Invalidate(BOOL erase)
{
    InvalidateRect(nullptr, erase);
}

void CWnd::InvalidateRect(LPCRECT rect, BOOL erase)
{
    Impl& impl = *m_impl;
    const QRect all(QPoint(), impl.image.size());
    if (rect && impl.widget) {
        // A rectangle within an invalid rectangle changes nothing but the
        // erase flag: a drawing's changed entities ask for the same merged
        // rectangle thousands of times, and each region made cost more than
        // the rest of their invalidation.
        const QRect asked = toQRect(*rect);
        const QRect shown = asked & all;
        if (!asked.isEmpty() && !shown.isEmpty() && impl.invalid.rectCount() == 1
            && impl.invalid.boundingRect().contains(shown)) {
            impl.erasePending = impl.erasePending || erase;
            impl.widget->requestPaint();
            return;
        }
    }
    AddInvalid(rect ? QRegion(toQRect(*rect)) : QRegion(all), erase);
}

void CWnd::InvalidateRgn(CRgn* rgn, BOOL erase)
{
    const QRegion* area = rgn ? rgn->GetRegion() : nullptr;
    if (area)
        AddInvalid(*area, erase);
    else if (!rgn)
        Invalidate(erase);
}

void CWnd::AddInvalid(const QRegion& area, BOOL erase)
{
    Impl& impl = *m_impl;
    const QRegion clipped = area & QRect(QPoint(), impl.image.size());
    if (!impl.widget || clipped.isEmpty())
        return;
    impl.invalid += clipped;
    impl.erasePending = impl.erasePending || erase;
    impl.widget->requestPaint();
}

void CWnd::ValidateRect(LPCRECT rect)
{
    RemoveInvalid(rect ? QRegion(toQRect(*rect)) : m_impl->invalid);
}

void CWnd::ValidateRgn(CRgn* rgn)
{
    const QRegion* area = rgn ? rgn->GetRegion() : nullptr;
    if (area)
        RemoveInvalid(*area);
    else if (!rgn)
        ValidateRect(nullptr);
}

void CWnd::RemoveInvalid(const QRegion& area)
{
    Impl& impl = *m_impl;
    impl.invalid -= area;
    if (impl.invalid.isEmpty())
        impl.erasePending = false;
}

BOOL CWnd::GetUpdateRect(LPRECT rect) const
{
    const QRect box = m_impl->invalid.boundingRect();
    if (rect)
        *rect = toRECT(box);
    return !box.isEmpty();
}

int CWnd::GetUpdateRgn(CRgn* rgn) const
{
    if (!rgn || !rgn->CreateFromRegion(m_impl->invalid))
        return ERROR;
    const int rects = m_impl->invalid.rectCount();
    return rects == 0 ? NULLREGION : rects == 1 ? SIMPLEREGION : COMPLEXREGION;
}

void CWnd::UpdateWindow()
{
    DeliverPaint();
}

BOOL CWnd::RedrawWindow(LPCRECT rect, CRgn* rgn, UINT flags)
{
    if (!m_hWnd)
        return FALSE;
    const BOOL erase = (flags & RDW_ERASE) != 0;
    if (flags & RDW_INVALIDATE)
        rgn ? InvalidateRgn(rgn, erase) : InvalidateRect(rect, erase);
    if (flags & RDW_VALIDATE)
        rgn ? ValidateRgn(rgn) : ValidateRect(rect);
    if (flags & RDW_UPDATENOW)
        UpdateWindow();
    return TRUE;
}

// Hidden windows are not painted; showing them asks for the paint again. A
// WM_PAINT handler that never began painting gets its region validated, or
// it would be called forever.
void CWnd::DeliverPaint()
{
    if (!m_hWnd || m_impl->invalid.isEmpty() || !m_impl->widget->isVisible())
        return;
    HWND self = m_hWnd;
    const int begun = m_impl->paintsBegun;
    WindowProc(WM_PAINT, 0, 0);
    if (FromHandle(self) == this && m_impl->paintsBegun == begun)
        ValidateRect(nullptr);
}

void CWnd::OnPaint()
{
    CPaintDC dc(this);
}

BOOL CWnd::OnEraseBkgnd(CDC* dc)
{
    CRect box;
    if (!dc || dc->GetClipBox(&box) == ERROR)
        return FALSE;
    CBrush background(m_impl->background);
    dc->FillRect(&box, &background);
    return TRUE;
}

CDC* CWnd::GetDC()
{
    if (!m_hWnd)
        return nullptr;
    return m_impl->issuedDCs.emplace_back(std::make_unique<CClientDC>(this)).get();
}

int CWnd::ReleaseDC(CDC* dc)
{
    auto& issued = m_impl->issuedDCs;
    auto it = std::find_if(issued.begin(), issued.end(), [dc](auto& p) { return p.get() == dc; });
    if (it == issued.end())
        return 0;
    issued.erase(it);
    return 1;
}

CClientDC::CClientDC(CWnd* wnd)
{
    if (!wnd || !wnd->m_hWnd)
        return;
    m_hWnd = wnd->m_hWnd;
    XorMark::Hold(m_hWnd);
    wnd->m_impl->attachedDCs.push_back(this);
    // The window shows again only what the drawing reaches.
    gdi::BeginNotingDrawing(&wnd->m_impl->image);
    if (!wnd->m_impl->image.isNull())
        AttachImage(&wnd->m_impl->image);
}

CClientDC::~CClientDC()
{
    DetachImage();
    CWnd* wnd = CWnd::FromHandle(m_hWnd);
    if (wnd)
        std::erase(wnd->m_impl->attachedDCs, this);
    XorMark::Release(m_hWnd);
    if (!wnd)
        return;
    const QRect drawn = gdi::EndNotingDrawing(&wnd->m_impl->image) & wnd->m_impl->image.rect();
    WndWidget* widget = wnd->m_impl->widget;
    if (!drawn.isEmpty())
        widget->update(drawn.translated(widget->clientArea().topLeft()));
}

struct CPaintDC::Canvas {
    QImage image;
    QRegion region;
};

// Painting takes the invalid region at once, so what the handler invalidates
// while painting is painted next time.
CPaintDC::CPaintDC(CWnd* wnd)
    : m_canvas(std::make_unique<Canvas>())
{
    if (!wnd || !wnd->m_hWnd)
        return;
    CWnd::Impl& impl = *wnd->m_impl;
    m_hWnd = wnd->m_hWnd;
    XorMark::Hold(m_hWnd);
    ++impl.paintsBegun;
    m_canvas->region = std::exchange(impl.invalid, QRegion());
    const bool erase = std::exchange(impl.erasePending, false);
    m_ps.rcPaint = toRECT(m_canvas->region.boundingRect());
    // The paint draws on a picture of its own, of which only the invalid
    // region goes back to the window: the drawing code may reset the clip.
    // Only the part being repainted needs to be current in it.
    QImage scratch = std::move(impl.paintScratch);
    if (scratch.isNull() || scratch.size() != impl.image.size()
        || scratch.format() != impl.image.format())
        scratch = impl.image.copy();
    else
        copyRegion(scratch, impl.image, QRegion(m_canvas->region.boundingRect()));
    m_canvas->image = std::move(scratch);
    if (!m_canvas->image.isNull())
        AttachImage(&m_canvas->image);
    CRgn clip;
    clip.CreateFromRegion(m_canvas->region);
    SelectClipRgn(&clip);
    if (erase && !m_canvas->region.isEmpty())
        m_ps.fErase = !wnd->OnEraseBkgnd(this);
}

CPaintDC::~CPaintDC()
{
    DetachImage();
    XorMarkHold hold(m_hWnd);
    XorMark::Release(m_hWnd); // the constructor's hold; `hold` keeps the marks off
    CWnd* wnd = CWnd::FromHandle(m_hWnd);
    if (!wnd)
        return;
    CWnd::Impl& impl = *wnd->m_impl;
    if (!m_canvas->region.isEmpty()) {
        copyRegion(impl.image, m_canvas->image, m_canvas->region);
        WndWidget* widget = impl.widget;
        widget->update(m_canvas->region.translated(widget->clientArea().topLeft()));
    }
    impl.paintScratch = std::move(m_canvas->image);
}

// The window's content moves; what the move uncovers becomes invalid, and so
// does the part of the invalid region that moves with it.
void CWnd::ScrollWindow(int dx, int dy, LPCRECT rect, LPCRECT clip)
{
    Impl& impl = *m_impl;
    if (!impl.widget || impl.image.isNull() || (dx == 0 && dy == 0))
        return;
    XorMarkHold hold(m_hWnd);
    const QRect client = impl.image.rect();
    const QRect area = rect ? toQRect(*rect) & client : client;
    const QRect limit = clip ? toQRect(*clip) & client : client;
    const QRect target = area.translated(dx, dy) & limit;
    if (!target.isEmpty()) {
        // Through a copy, since source and target overlap; row copies, since
        // a client DC may hold a painter on the image.
        const QImage moved = impl.image.copy(target.translated(-dx, -dy));
        const std::size_t offset = std::size_t(target.left()) * 4;
        for (int y = 0; y < moved.height(); ++y)
            std::memcpy(impl.image.scanLine(target.top() + y) + offset, moved.constScanLine(y),
                std::size_t(moved.width()) * 4);
    }
    if (!rect) {
        const QRegion carried = (impl.invalid & area).translated(dx, dy) & limit;
        impl.invalid = (impl.invalid - area) + carried;
    }
    AddInvalid((QRegion(area) & limit) - target, TRUE);
    impl.widget->update(impl.widget->clientArea());
}
