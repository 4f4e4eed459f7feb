// The tiled arrangement of a drawing's views: one large tile for the active
// view and smaller ones for the others, each with its own scale; the
// arrangement made again after the main window changes size; the views
// brought to the front together; and the views addressed by the number in
// their window titles.
#include "view/krd_zoom.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "geometry/view_tiling.h"
#include "platform/cursor.h"
#include "platform/doc_template.h"
#include "platform/mdi.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/win_app.h"
#include "view/default_views_dlg.h"
#include "view/krd_view.h"

#include <QMdiSubWindow>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Command id sent to a view as WM_COMMAND when its scroll bars have to go.
constexpr WORD kScrollBarCommand = 10321;

// Parallel arrays with one slot per tile; only the first `count` slots are filled. Slots 0 to
// count - 2 are the small tiles and slot count - 1 is the active view's: with a count of 4, the
// small tiles are 0, 1 and 2 and the large one is 3.
struct TileLayout {
    CPoint at[kMostTiles];
    int heights[kMostTiles] {};
    int widths[kMostTiles] {};
    double zooms[kMostTiles] {};
    int count = 0;
};

TileLayout LayoutFor(int layout)
{
    TileLayout t;
    t.count = ComputeTileLayout(t.at, t.heights, t.widths, t.zooms, layout);
    return t;
}

// The pointers are copied out, so a walk over the result is not disturbed when windows open or
// close and the drawing's own list changes. The copy does not keep a view alive. A null drawing
// gives an empty list.
std::vector<CKrdView*> ViewsOf(const CKrdDoc* document)
{
    std::vector<CKrdView*> views;
    if (!document)
        return views;
    for (CViewPort* port : document->GetViews())
        if (auto* view = dynamic_cast<CKrdView*>(port))
            views.push_back(view);
    return views;
}

// Accepts null, so callers can pass the result of a failed cast and test only the frame.
CMDIChildWnd* FrameOf(CKrdView* view)
{
    return view ? dynamic_cast<CMDIChildWnd*>(view->GetParentFrame()) : nullptr;
}

void MoveToTile(CMDIChildWnd& frame, const TileLayout& t, int tile)
{
    frame.MoveFrame(t.at[tile].x, t.at[tile].y, t.widths[tile], t.heights[tile]);
}

// A small tile: its scale, no scroll bars, and nothing queued to paint
// until the views are centred.
void SetUpSmallTile(CKrdView& view, const TileLayout& t, int tile)
{
    view.SetTileIndex(tile);
    view.SetZoomFactor(t.zooms[tile]);
    view.UpdateViewTransform();
    // Sent only while the bars are on. SendMessage returns after the command has been handled, so
    // the paint dropped below includes what hiding the bars made invalid.
    if (view.GetScrollBarFlag())
        view.SendMessage(WM_COMMAND, MAKEWPARAM(kScrollBarCommand, 0));
    view.ValidateRect(nullptr);
}

// The number after the last ':' of a view's window title; -1 without one.
int ViewNumber(CKrdView* view)
{
    CMDIChildWnd* frame = FrameOf(view);
    if (!frame)
        return -1;
    CString title;
    frame->GetWindowText(title);
    std::string text = title.GetString();
    if (text.size() > 260)
        text.resize(260);
    // The last colon counts, so "A:1:3" gives 3. Text after the digits is ignored, and a title
    // with no number behind its last colon gives -1.
    const std::size_t colon = text.rfind(':');
    int number = 0;
    if (colon == std::string::npos || std::sscanf(text.c_str() + colon + 1, "%d", &number) != 1)
        return -1;
    return number;
}

void RaiseFrame(CMDIChildWnd& frame)
{
    if (QMdiSubWindow* sub = frame.GetSubWindow())
        sub->raise();
}

} // namespace

// Works in three steps: existing views are dealt to tiles, surplus windows close, and missing
// views are made. `pos` is the next free small tile and carries over from the first step to the
// last. With 4 tiles and 2 views, the active view takes tile 3, the other takes tile 0, and the
// loop at the end makes views for tiles 1 and 2.
void CKrdZoom::TileViews(int layout)
{
    if (!m_document)
        return;
    auto* active = dynamic_cast<CKrdView*>(m_document->GetActiveView());
    CMDIChildWnd* activeFrame = FrameOf(active);
    if (!active || !activeFrame)
        return;
    for (CKrdView* view : ViewsOf(m_document))
        view->SetScrollBarsShown(1);
    // The fits and centrings of the views made for the tiles wait until
    // every tile has its view.
    m_tiling = true;
    // A maximized child window would cover the tiles, so it returns to its normal size before
    // frames are moved.
    activeFrame->MDIRestore();
    if (layout < 0)
        layout = GetAppContext().defaultTile;
    const TileLayout t = LayoutFor(layout);
    const int n = t.count;

    int pos = 0;
    std::vector<CMDIChildWnd*> extra;
    for (CKrdView* view : ViewsOf(m_document)) {
        CMDIChildWnd* frame = FrameOf(view);
        if (!frame)
            continue;
        if (view == active) {
            view->SaveViewState(0);
            // A layout of one tile has no small tiles: the active view fills the main window and
            // the drawing's other windows all go to `extra`.
            if (n == 1)
                frame->MDIMaximize();
            else
                MoveToTile(*frame, t, n - 1);
            view->SetTileIndex(n - 1);
            view->SetZoomFactor(1.0);
            view->UpdateViewTransform();
        } else if (pos < n - 1) {
            view->SaveViewState(0);
            MoveToTile(*frame, t, pos);
            SetUpSmallTile(*view, t, pos);
            ++pos;
        } else {
            extra.push_back(frame);
        }
    }
    // Closing a window changes the drawing's list of views: the windows past
    // the tiles close after the walk.
    for (CMDIChildWnd* frame : extra)
        frame->DestroyWindow();

    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    while (pos < n - 1) {
        // The new frame is modelled on the MDI window active at this moment. Without one, or
        // without a template, the remaining tiles stay empty.
        CMDIChildWnd* based = main ? main->MDIGetActive() : nullptr;
        CDocTemplate* docTemplate = m_document->GetDocTemplate();
        if (!based || !docTemplate)
            break;
        CFrameWnd* made = docTemplate->CreateNewFrame(m_document, based);
        auto* frame = dynamic_cast<CMDIChildWnd*>(made);
        // A frame of another kind cannot be tiled, so it is destroyed rather than left behind as a
        // stray window.
        if (!frame) {
            if (made)
                made->DestroyWindow();
            break;
        }
        // Placed before its initial update, so that the update already finds the window at its
        // tile's size.
        MoveToTile(*frame, t, pos);
        docTemplate->InitialUpdateFrame(frame, m_document, TRUE);
        auto* view = dynamic_cast<CKrdView*>(frame->GetActiveView());
        if (!view)
            break;
        m_document->SetActiveView(view);
        SetUpSmallTile(*view, t, pos);
        ++pos;
    }
    // Making views moved the activation to them; the window and the drawing's active view both go
    // back to the one the user had.
    if (main)
        main->MDIActivate(activeFrame);
    m_document->SetActiveView(active);
    // Must be cleared before the call below, because CenterView returns at once while it is set.
    m_tiling = false;
    CenterAllViews(1);
}

void CKrdZoom::ChooseDefaultTile()
{
    CDefaultViewsDlg dialog(AfxGetMainWnd());
    CAppContext& app = GetAppContext();
    dialog.m_layout = app.defaultTile;
    CFrameContext& frame = GetFrameContext();
    const BOOL wasModal = frame.SetModalActive(TRUE);
    const int answer = int(dialog.DoModal());
    frame.SetModalActive(wasModal);
    if (answer != IDOK)
        return;
    app.defaultTile = dialog.m_layout;
    WriteProfileInt("Default Tile", "Tile", dialog.m_layout);
    // -1 makes TileViews read the default that was just stored.
    TileViews(-1);
}

// Relies on the tile indices left by TileViews and changes only window positions and sizes, not
// scales or centres.
void CKrdZoom::ArrangeTiledViews()
{
    auto* active = m_document ? dynamic_cast<CKrdView*>(m_document->GetActiveView()) : nullptr;
    CMDIChildWnd* activeFrame = FrameOf(active);
    if (!activeFrame)
        return;
    activeFrame->MDIRestore();
    const TileLayout t = LayoutFor(GetAppContext().defaultTile);
    for (CKrdView* view : ViewsOf(m_document)) {
        CMDIChildWnd* frame = FrameOf(view);
        const int tile = view->GetTileIndex();
        // A view whose index lies outside the current default layout, such as index 5 with 4
        // tiles, keeps its place.
        if (!frame || tile < 0 || tile >= t.count)
            continue;
        frame->ShowWindow(SW_SHOWNORMAL);
        MoveToTile(*frame, t, tile);
    }
}

void CKrdZoom::CenterView(CKrdView* view, int reset)
{
    if (!view || !m_document || m_tiling || HasNeverHeldEntity(*m_document))
        return;
    CPoint3D minimum, maximum;
    m_document->GetScreenExtentsPoints(view, &minimum, &maximum, FALSE);
    const CPoint3D middle((minimum.x + maximum.x) / 2.0, (minimum.y + maximum.y) / 2.0, 0.0);
    CPoint3D c;
    view->DeviceToWorld(&middle, &c, 1);
    // Shifted by the scroll position to match the transform's device units: an 800 by 600 client
    // area scrolled by (100, 50) has its middle at (500, 350).
    CRect rect = view->GetClientRect();
    rect.OffsetRect(view->GetScrollPosition());
    const CPoint3D centre((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, 0.0);
    CPoint3D d;
    view->DeviceToWorld(&centre, &d, 1);
    CPoint3D target;
    view->GetViewTarget(&target);
    // Both middles were converted with the same, still unchanged transform, so their difference is
    // the move needed. With the drawing's middle at (50, 20) and the window's at (30, 25), the
    // target moves by (20, -5).
    target.x += c.x - d.x;
    target.y += c.y - d.y;
    target.z = 0.0;
    view->SetViewTarget(target);
    view->UpdateViewTransform();
    if (reset) {
        if (view->GetScrollBarFlag() && view->HasWindow()) {
            for (int bar : { SB_HORZ, SB_VERT }) {
                int low = 0, high = 0;
                view->GetScrollRange(bar, &low, &high);
                // An empty range leaves nothing to scroll.
                if (high > low)
                    view->SetScrollPos(bar, 0, TRUE);
            }
        }
        view->UpdateGroupTransforms();
        view->RegenerateView();
    }
    view->UpdateRulers();
}

void CKrdZoom::CenterAllViews(int reset)
{
    // A cancel request left from an earlier operation would otherwise end the walk after its first
    // view.
    GetFrameContext().SetCancelRequest(FALSE);
    for (CKrdView* view : ViewsOf(m_document)) {
        CenterView(view, reset);
        if (GetFrameContext().GetCancelRequest())
            break;
    }
    GetFrameContext().SetCancelRequest(FALSE);
}

void CKrdZoom::BringViewsToFront()
{
    auto* active = m_document ? dynamic_cast<CKrdView*>(m_document->GetActiveView()) : nullptr;
    CMDIChildWnd* activeFrame = FrameOf(active);
    if (!activeFrame || activeFrame->IsZoomed())
        return;
    bool moved = false;
    for (CKrdView* view : ViewsOf(m_document)) {
        CMDIChildWnd* frame = FrameOf(view);
        if (view == active || !frame)
            continue;
        RaiseFrame(*frame);
        moved = true;
    }
    // Raised last, so the active window ends above the others just raised.
    if (moved)
        RaiseFrame(*activeFrame);
}

int CKrdZoom::CountViews() const
{
    // Counts every entry in the drawing's view list, without the type filter of ViewsOf.
    return m_document ? int(m_document->GetViews().size()) : 0;
}

int CKrdZoom::GetActiveViewNumber() const
{
    auto* active = m_document ? dynamic_cast<CKrdView*>(m_document->GetActiveView()) : nullptr;
    const int number = ViewNumber(active);
    return number < 0 ? 0 : number;
}

void CKrdZoom::ActivateViewNumber(int number)
{
    auto* active = m_document ? dynamic_cast<CKrdView*>(m_document->GetActiveView()) : nullptr;
    for (CKrdView* view : ViewsOf(m_document)) {
        // The active view is passed over, so asking for its own number normally changes nothing.
        if (view != active && ViewNumber(view) == number) {
            if (auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd()))
                main->MDIActivate(FrameOf(view));
            return;
        }
    }
}

int CKrdZoom::CloseViewNumber(int number)
{
    for (CKrdView* view : ViewsOf(m_document)) {
        if (ViewNumber(view) == number) {
            FrameOf(view)->MDIDestroy();
            // Returns right after the first match, so the walk does not go on once a window has
            // been closed.
            return 1;
        }
    }
    return 0;
}
