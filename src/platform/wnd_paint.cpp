// The client-area image of a window: sizing, invalidation, painting and the
// device contexts that draw into it.
#include "platform/wnd.h"

#include "platform/dc_impl.h"

#include "platform/wnd_widget.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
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

// A paint drawing straight on the window's picture moves onto a picture of
// its own. (A template, as the window's state is the window layer's.)
template <class WindowState> void LeavePicture(WindowState& impl)
{
    if (std::function<void()> leave = std::exchange(impl.leavePicture, nullptr))
        leave();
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
    LeavePicture(*wnd->m_impl);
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
    QImage image; // the paint's own picture, once it has one
    QRegion region;
    bool onWindow = false; // drawing straight on the window's picture
    // The paint, for the window's way off its picture; null once it is gone.
    std::shared_ptr<CPaintDC*> self;
};

namespace {

// The paint's own picture, of which only the invalid region goes back to
// the window: the part being repainted is current in it.
template <class WindowState> QImage OwnPicture(WindowState& impl, const QRegion& region)
{
    QImage scratch = std::move(impl.paintScratch);
    if (scratch.isNull() || scratch.size() != impl.image.size()
        || scratch.format() != impl.image.format())
        scratch = impl.image.copy();
    else
        copyRegion(scratch, impl.image, QRegion(region.boundingRect()));
    return scratch;
}

} // namespace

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
    if (impl.attachedDCs.empty() && !impl.image.isNull()) {
        // The paint draws straight on the window's picture, only ever inside
        // the region, whatever clip the handler selects; a resize attaches
        // it to the new picture as it does client DCs. A client DC made, a
        // scroll or a hand-out of the picture while it paints moves it onto
        // a picture of its own first, which gives back only its region, as
        // below. (A scroll then moves what the paint drew so far along with
        // the rest of the picture.)
        m_canvas->onWindow = true;
        impl.attachedDCs.push_back(this);
        m_canvas->self = std::make_shared<CPaintDC*>(this);
        auto leave = [self = m_canvas->self] {
            CPaintDC* dc = *self;
            if (!dc || !dc->m_canvas->onWindow)
                return;
            Canvas& canvas = *dc->m_canvas;
            gdi::EndPaintArea(dc);
            canvas.onWindow = false;
            CWnd* owner = CWnd::FromHandle(dc->m_hWnd);
            if (!owner) {
                dc->DetachImage();
                return;
            }
            CWnd::Impl& window = *owner->m_impl;
            std::erase(window.attachedDCs, dc);
            canvas.image = OwnPicture(window, canvas.region);
            dc->AttachImage(&canvas.image);
        };
        gdi::BeginPaintArea(this, m_canvas->region, leave);
        impl.leavePicture = leave;
        AttachImage(&impl.image);
    } else {
        // Client DCs draw on the window's picture meanwhile: the paint draws
        // on a picture of its own, since the drawing code may reset the clip.
        m_canvas->image = OwnPicture(impl, m_canvas->region);
        if (!m_canvas->image.isNull())
            AttachImage(&m_canvas->image);
    }
    CRgn clip;
    clip.CreateFromRegion(m_canvas->region);
    SelectClipRgn(&clip);
    if (erase && !m_canvas->region.isEmpty())
        m_ps.fErase = !wnd->OnEraseBkgnd(this);
}

CPaintDC::~CPaintDC()
{
    if (m_canvas->self)
        *m_canvas->self = nullptr;
    gdi::EndPaintArea(this);
    DetachImage();
    XorMarkHold hold(m_hWnd);
    XorMark::Release(m_hWnd); // the constructor's hold; `hold` keeps the marks off
    CWnd* wnd = CWnd::FromHandle(m_hWnd);
    if (!wnd)
        return;
    CWnd::Impl& impl = *wnd->m_impl;
    if (m_canvas->onWindow) {
        impl.leavePicture = nullptr;
        std::erase(impl.attachedDCs, this);
    } else {
        if (!m_canvas->region.isEmpty())
            copyRegion(impl.image, m_canvas->image, m_canvas->region);
        impl.paintScratch = std::move(m_canvas->image);
    }
    if (!m_canvas->region.isEmpty()) {
        WndWidget* widget = impl.widget;
        widget->update(m_canvas->region.translated(widget->clientArea().topLeft()));
    }
}

// The window's content moves; what the move uncovers becomes invalid, and so
// does the part of the invalid region that moves with it.
void CWnd::ScrollWindow(int dx, int dy, LPCRECT rect, LPCRECT clip)
{
    Impl& impl = *m_impl;
    if (!impl.widget || impl.image.isNull() || (dx == 0 && dy == 0))
        return;
    XorMarkHold hold(m_hWnd);
    LeavePicture(impl);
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
