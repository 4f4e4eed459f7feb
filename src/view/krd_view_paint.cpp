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

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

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

// Damaged rectangles closer than this merge into one; past this many the
// paint draws their bounding box.
constexpr int kDamageNear = 16;
constexpr std::size_t kMaxDamage = 4;

CRect BoundingBox(const std::vector<CRect>& rects)
{
    CRect box(0, 0, 0, 0);
    for (const CRect& r : rects) {
        if (box.IsRectEmpty())
            box = r;
        else
            box.UnionRect(box, r);
    }
    return box;
}

} // namespace

BOOL CKrdView::PictureHolds(const CRect& clip, CPoint scroll) const
{
    if (!m_cache.GetSafeHandle() || m_paintRect.TopLeft() != scroll)
        return FALSE;
    CRect both;
    both.UnionRect(m_paintRect, clip);
    return both == m_paintRect;
}

CRect CKrdView::GetPendingInvalidRect() const
{
    return BoundingBox(m_damage);
}

CRect CKrdView::AddDamage(const CRect& scrolled)
{
    CRect rect = scrolled;
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = m_damage.begin(); it != m_damage.end(); ++it) {
            CRect near = *it;
            near.InflateRect(kDamageNear, kDamageNear);
            CRect common;
            if (common.IntersectRect(near, rect)) {
                rect.UnionRect(rect, *it);
                m_damage.erase(it);
                merged = true;
                break;
            }
        }
    }
    m_damage.push_back(rect);
    if (m_damage.size() > kMaxDamage) {
        rect = BoundingBox(m_damage);
        m_damage.assign(1, rect);
    }
    return rect;
}

std::vector<CRect> CKrdView::DamageToDraw(CDC* dc, const CRect& clip)
{
    std::vector<CRect> rects;
    for (const CRect& r : m_damage) {
        CRect inside;
        if (inside.IntersectRect(r, clip))
            rects.push_back(inside);
    }
    if (rects.empty())
        return rects;
    // What else was invalidated (an exposed or scrolled part) is drawn with
    // the clip box as before.
    if (!dc->ClipCoveredBy(rects.data(), int(rects.size())))
        rects.clear();
    return rects;
}

void CKrdView::RedrawCacheRects(CDC& mem, CDC* dc, const std::vector<CRect>& rects)
{
    // One walk over their bounding box, clipped to the rectangles: an
    // entity that meets two of them is drawn once, as in a full redraw.
    for (const CRect& rect : rects)
        FillBackground(&mem, rect);
    DrawIntoCache(mem, BoundingBox(rects), &rects);
    m_repainted = rects;
    if (!dc)
        return;
    // The blits read the cache through the context that drew it while it
    // still maps the cache as AttachCache does (the drawing leaves it so).
    CDC* source = &mem;
    std::optional<CDC> from;
    if (mem.GetCurrentBitmap() != &m_cache || mem.GetMapMode() != MM_TEXT
        || mem.GetWindowOrg() != CPoint(0, 0)
        || mem.GetViewportOrg() != CPoint(-m_paintRect.left, -m_paintRect.top)) {
        AttachCache(from.emplace(), dc);
        source = &*from;
    }
    // One blit of their bounding box: the window's clip lies within the
    // rectangles (DamageToDraw gives them only then), so it copies the
    // pixels that a blit of each would.
    const CRect box = BoundingBox(rects);
    dc->BitBlt(box.left, box.top, box.Width(), box.Height(), source, box.left, box.top, SRCCOPY);
}

void CKrdView::FillBackground(CDC* dc, const CRect& rect)
{
    const COLORREF colour
        = GetFrameContext().GetNoPaperBoundary() ? GetAppContext().GetPaperColor() : kOffPaperColor;
    dc->FillSolidRect(&rect, colour);
}

BOOL CKrdView::AttachCache(CDC& mem, CDC* compatible)
{
    if (!m_cache.GetSafeHandle() || !mem.CreateCompatibleDC(compatible, &m_cache))
        return FALSE;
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

void CKrdView::DrawIntoCache(CDC& mem, const CRect& clip, const std::vector<CRect>* parts)
{
    if (!m_document)
        return;
    CRgn region;
    CRect device = clip;
    device.OffsetRect(-m_paintRect.left, -m_paintRect.top);
    region.CreateRectRgnIndirect(&device);
    mem.SelectClipRgn(&region);
    if (parts && parts->size() > 1) {
        for (std::size_t i = 0; i < parts->size(); ++i) {
            CRect part = (*parts)[i];
            part.OffsetRect(-m_paintRect.left, -m_paintRect.top);
            CRgn piece;
            piece.CreateRectRgnIndirect(&part);
            mem.SelectClipRgn(&piece, i == 0 ? RGN_COPY : RGN_OR);
        }
    }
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
    m_repainted.clear();
    if (!m_damage.empty()) {
        clip.UnionRect(clip, BoundingBox(m_damage));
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
    } else if (document.GetUpdatingViews() || (!m_damage.empty() && PictureHolds(clip, scroll))) {
        // Entities' areas changed: the picture is drawn again there, in the
        // damaged rectangles alone when they are all that was invalidated.
        // Whether the change asked for this paint at once or left it to the
        // event loop, the damage is what makes the picture stale there; a
        // copy of it would show the drawing as it was, and put back later
        // (Redraw, the mouse back from a menu) would show it again.
        draw = AttachCache(mem, dc) != FALSE;
        if (draw) {
            const std::vector<CRect> rects = DamageToDraw(dc, clip);
            if (!rects.empty())
                RedrawCacheRects(mem, dc, rects);
            else
                FillBackground(&mem, clip);
            draw = rects.empty();
        }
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

    m_damage.clear();
    if (draw) {
        DrawIntoCache(mem, clip);
        m_repainted.push_back(clip);
        mem.DeleteDC();
        if (m_cache.GetSafeHandle() && !m_paintRect.IsRectEmpty()) {
            CDC from;
            AttachCache(from, dc);
            dc->BitBlt(clip.left, clip.top, clip.Width(), clip.Height(), &from, clip.left, clip.top,
                SRCCOPY);
        }
    }
    dc->SelectClipRgn(nullptr);
    DrawRectItems(dc);
    m_painting = 0;
    ValidateRect(nullptr);
    RefreshTextBoxEditor();
    DrawTypedText();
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
    m_damage.clear();
    m_repainted.assign(1, rect);
    mem.DeleteDC();
    CDC from;
    AttachCache(from, &target);
    OnPrepareDC(&target);
    target.BitBlt(
        rect.left, rect.top, rect.Width(), rect.Height(), &from, rect.left, rect.top, SRCCOPY);
    ValidateRect(nullptr);
    if (m_document && !m_document->IsCursorHidden())
        DrawDrawingCursor(&target, m_currentPoint);
    RefreshTextBoxEditor();
}

BOOL CKrdView::CurrentPictureRect(CRect* visible) const
{
    if (!m_ready || !HasWindow() || m_noRedraw || !m_document || m_document->GetFullRedraw()
        || !m_damage.empty() || !m_cache.GetSafeHandle() || GetAppContext().IsPrinting())
        return FALSE;
    const CPoint scroll = GetScrollPosition();
    *visible = GetClientRect();
    visible->OffsetRect(scroll.x, scroll.y);
    return m_paintRect == *visible;
}

BOOL CKrdView::PutBackPicture()
{
    CRect visible;
    if (!CurrentPictureRect(&visible) || m_document->GetUpdatingViews())
        return FALSE;
    CClientDC target(this);
    target.SelectClipRgn(nullptr);
    CDC from;
    if (!AttachCache(from, &target))
        return FALSE;
    OnPrepareDC(&target);
    target.BitBlt(visible.left, visible.top, visible.Width(), visible.Height(), &from, visible.left,
        visible.top, SRCCOPY);
    m_repainted.clear();
    ValidateRect(nullptr);
    if (!m_document->IsCursorHidden())
        DrawDrawingCursor(&target, m_currentPoint);
    return TRUE;
}

void CKrdView::InvalidateDrawingRect(const CRect& rect)
{
    InvalidateDrawingRects(&rect, 1);
}

void CKrdView::InvalidateDrawingRects(const CRect* rects, int count)
{
    if (!HasWindow() || count <= 0)
        return;
    const CRect client = GetClientRect();
    const CPoint scroll = GetScrollPosition();
    // The merged rectangles, in scrolled coordinates.
    std::vector<CRect> merged;
    for (int i = 0; i < count; ++i) {
        // Nothing beyond the window is drawn: an entity that spans everything
        // (the drawing's own group) invalidates a rectangle whose width would
        // overflow.
        CRect shown;
        if (!shown.IntersectRect(rects[i], client))
            continue;
        shown.OffsetRect(scroll.x, scroll.y);
        const CRect rect = AddDamage(shown);
        if (merged.empty() || merged.back() != rect)
            merged.push_back(rect);
    }
    // The window is given merged rectangles, so that its invalid area stays a
    // few rectangles however many entities change. Each merged rectangle lies
    // within one the damage keeps now, and each kept one these rectangles
    // changed is a merged one: those alone leave the window the invalid area
    // that all of them would.
    for (const CRect& kept : m_damage) {
        if (std::find(merged.begin(), merged.end(), kept) == merged.end())
            continue;
        CRect given = kept;
        given.OffsetRect(-scroll.x, -scroll.y);
        InvalidateRect(&given, TRUE);
    }
}

BOOL CKrdView::ShiftPicture(int dx, int dy)
{
    CRect visible;
    if (!CurrentPictureRect(&visible) || std::abs(dx) >= visible.Width()
        || std::abs(dy) >= visible.Height())
        return FALSE;
    CClientDC target(this);
    target.SelectClipRgn(nullptr);
    CDC mem;
    if (!AttachCache(mem, &target))
        return FALSE;
    mem.BitBlt(visible.left + dx, visible.top + dy, visible.Width(), visible.Height(), &mem,
        visible.left, visible.top, SRCCOPY);
    // The rows the move uncovers and the columns beside the rows that moved.
    m_repainted.clear();
    CRect rows = visible;
    if (dy > 0)
        rows.bottom = rows.top + dy;
    else if (dy < 0)
        rows.top = rows.bottom + dy;
    CRect columns = visible;
    if (dy > 0)
        columns.top += dy;
    else
        columns.bottom += dy;
    if (dx > 0)
        columns.right = columns.left + dx;
    else if (dx < 0)
        columns.left = columns.right + dx;
    std::vector<CRect> strips;
    if (dy != 0 && !rows.IsRectEmpty())
        strips.push_back(rows);
    if (dx != 0 && !columns.IsRectEmpty())
        strips.push_back(columns);
    if (!strips.empty())
        RedrawCacheRects(mem, nullptr, strips);
    mem.DeleteDC();
    CDC from;
    AttachCache(from, &target);
    OnPrepareDC(&target);
    target.BitBlt(visible.left, visible.top, visible.Width(), visible.Height(), &from, visible.left,
        visible.top, SRCCOPY);
    ValidateRect(nullptr);
    if (!m_document->IsCursorHidden())
        DrawDrawingCursor(&target, m_currentPoint);
    return TRUE;
}
