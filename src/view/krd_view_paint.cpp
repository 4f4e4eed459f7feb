// Painting the drawing view. The view keeps a picture of the drawing for a
// rectangle of scrolled coordinates (the paint rectangle); a paint copies
// from it what it covers and draws entities only where it has nothing, and
// after a scroll the old picture moves inside the new one so that only the
// uncovered strip is drawn.
#include "view/krd_view.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "platform/sys_colors.h"
#include "platform/wnd.h"
#include "render/line_settings.h"

namespace {

// The scrolled rectangle the entity drawing is limited to. The polyline
// routines work in scrolled coordinates; the entities' screen rectangles,
// which the drawing walk compares with its clip, are client coordinates.
void SetPaintClip(const CRect& scrolled, CPoint scroll, double clientClip[4])
{
    DeviceClipRect& lineClip = LineClipRect();
    lineClip = DeviceClipRect { double(scrolled.left), double(scrolled.top), double(scrolled.right),
        double(scrolled.bottom) };
    CRect client = scrolled;
    client.OffsetRect(-scroll.x, -scroll.y);
    CKrdView::RectToDoubles(client, clientClip);
}

} // namespace

void CKrdView::FillBackground(CDC* dc, const CRect& rect)
{
    const COLORREF colour
        = GetFrameContext().GetNoPaperBoundary() ? GetAppContext().GetPaperColor() : kOffPaperColor;
    dc->FillSolidRect(&rect, colour);
}

BOOL CKrdView::AttachCache(CDC& mem, CDC* compatible)
{
    if (!mem.CreateCompatibleDC(compatible) || !m_cache.GetSafeHandle())
        return FALSE;
    mem.SelectObject(&m_cache);
    mem.SetViewportOrg(-m_paintRect.left, -m_paintRect.top);
    return TRUE;
}

BOOL CKrdView::RebuildCache(CDC& mem, CDC* compatible, const CRect& rect)
{
    m_cache.DeleteObject();
    // The window's own context: one compatible with a memory context that
    // holds no picture yet would be monochrome.
    if (!compatible || !compatible->GetImage()
        || !m_cache.CreateCompatibleBitmap(compatible, rect.Width(), rect.Height()))
        return FALSE;
    m_paintRect = rect;
    if (!AttachCache(mem, compatible))
        return FALSE;
    FillBackground(&mem, rect);
    return TRUE;
}

void CKrdView::DrawIntoCache(CDC& mem, const CRect& clip)
{
    if (!m_document)
        return;
    CRgn region;
    CRect device = clip;
    device.OffsetRect(-m_paintRect.left, -m_paintRect.top);
    region.CreateRectRgnIndirect(&device);
    mem.SelectClipRgn(&region);
    double clientClip[4];
    SetPaintClip(clip, GetScrollPosition(), clientClip);
    m_document->SetDrawingInViews(1);
    m_autoScroll = 0;
    m_document->DrawEntities(&mem, this, clientClip, 1, 0, 0);
    mem.SelectClipRgn(nullptr);
    m_document->SetDrawingInViews(0);
    m_document->SetFullRedraw(0);
}

void CKrdView::OnDraw(CDC* dc)
{
    if (m_painting || !m_ready || m_noRedraw || !m_document || GetAppContext().IsPrinting())
        return;
    m_painting = 1;
    CKrdDoc& document = *m_document;
    const CPoint scroll = GetScrollPosition();
    CRect clip;
    dc->GetClipBox(&clip);
    if (!m_pendingInvalid.IsRectNull()) {
        clip.UnionRect(clip, m_pendingInvalid);
        m_pendingInvalid.SetRectEmpty();
        // An entity that spans everything (the drawing's own group) invalidates
        // far more than the window shows: nothing beyond the window is drawn,
        // and the width of a rectangle that wide overflows.
        CRect visible = GetClientRect();
        visible.OffsetRect(scroll.x, scroll.y);
        clip.IntersectRect(clip, visible);
    }

    CDC mem;
    bool draw = true;
    if (document.GetFullRedraw()) {
        // The whole client area, whatever was invalid.
        clip = GetClientRect();
        clip.OffsetRect(scroll.x, scroll.y);
        draw = RebuildCache(mem, dc, clip) != FALSE;
    } else if (document.GetUpdatingViews()) {
        // An entity's area changes: the picture is drawn again there.
        draw = AttachCache(mem, dc) != FALSE;
        if (draw)
            FillBackground(&mem, clip);
    } else if (m_cache.GetSafeHandle() && m_paintRect.TopLeft() != scroll) {
        // Scrolled: the old picture moves along and only what it does not
        // cover is drawn.
        const CRect old = m_paintRect;
        CBitmap previous;
        previous.CreateCompatibleBitmap(dc, old.Width(), old.Height());
        {
            CDC from, to;
            from.CreateCompatibleDC(dc);
            to.CreateCompatibleDC(dc);
            from.SelectObject(&m_cache);
            to.SelectObject(&previous);
            to.BitBlt(0, 0, old.Width(), old.Height(), &from, 0, 0, SRCCOPY);
        }
        m_paintRect = old;
        m_paintRect.OffsetRect(scroll.x - old.left, scroll.y - old.top);
        draw = AttachCache(mem, dc) != FALSE;
        if (draw) {
            FillBackground(&mem, m_paintRect);
            CDC from;
            from.CreateCompatibleDC(dc);
            from.SelectObject(&previous);
            from.SetViewportOrg(-old.left, -old.top);
            mem.BitBlt(
                old.left, old.top, old.Width(), old.Height(), &from, old.left, old.top, SRCCOPY);
        }
    } else {
        bool covered = false;
        if (m_cache.GetSafeHandle() && !m_paintRect.IsRectEmpty()) {
            CDC from;
            AttachCache(from, dc);
            dc->BitBlt(clip.left, clip.top, clip.Width(), clip.Height(), &from, clip.left, clip.top,
                SRCCOPY);
            const int left = dc->ExcludeClipRect(&m_paintRect);
            covered = left == NULLREGION || left == ERROR;
        }
        if (covered) {
            dc->SelectClipRgn(nullptr);
            DrawDrawingCursor(dc, m_currentPoint);
            draw = false;
        } else {
            // No picture yet (a further view of a drawing whose first view
            // took the full redraw) or one that does not reach here.
            draw = RebuildCache(mem, dc, clip) != FALSE;
        }
    }

    if (draw) {
        DrawIntoCache(mem, clip);
        mem.DeleteDC();
        if (m_cache.GetSafeHandle() && !m_paintRect.IsRectEmpty()) {
            CDC from;
            AttachCache(from, dc);
            dc->BitBlt(clip.left, clip.top, clip.Width(), clip.Height(), &from, clip.left, clip.top,
                SRCCOPY);
        }
        dc->SelectClipRgn(nullptr);
    }
    m_painting = 0;
    ValidateRect(nullptr);
}

void CKrdView::RegenerateView()
{
    if (!m_ready || !HasWindow())
        return;
    CClientDC target(this);
    target.SelectClipRgn(nullptr);
    const CRect client = GetClientRect();
    const CPoint scroll = GetScrollPosition();
    CRect rect = client;
    rect.OffsetRect(scroll.x, scroll.y);
    CDC mem;
    if (!RebuildCache(mem, &target, rect))
        return;
    if (m_noRedraw) {
        // Panning keeps the window's own image; the picture is the face colour
        // until the next full redraw.
        mem.FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    }
    DrawIntoCache(mem, rect);
    mem.DeleteDC();
    CDC from;
    AttachCache(from, &target);
    OnPrepareDC(&target);
    target.BitBlt(
        rect.left, rect.top, rect.Width(), rect.Height(), &from, rect.left, rect.top, SRCCOPY);
    ValidateRect(nullptr);
    if (m_document && !m_document->IsCursorHidden())
        DrawDrawingCursor(&target, m_currentPoint);
}

void CKrdView::InvalidateDrawingRect(const CRect& rect)
{
    if (!HasWindow())
        return;
    InvalidateRect(&rect, TRUE);
    CRect scrolled = rect;
    const CPoint scroll = GetScrollPosition();
    scrolled.OffsetRect(scroll.x, scroll.y);
    if (m_pendingInvalid.IsRectEmpty())
        m_pendingInvalid = scrolled;
    else
        m_pendingInvalid.UnionRect(m_pendingInvalid, scrolled);
}
