/*
 * Builds the MDI window of a drawing: a splitter with the views, a ruler along the top, another
 * along the left, and a filter that reports moves of the window. OnCreateClient makes the splitter
 * first and the rulers next, then RecalcLayout sets aside margins for the rulers that are shown
 * and places them. The rulers get their figures from a Rulers object, which looks up the active
 * view afresh on each call and converts between screen and world through it. Showing or hiding the
 * rulers by message runs the layout again, and a move ends the automatic tiling of the
 * application's active document.
 */
#include "frame/child_frame.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "frame/bars/bar_support.h"
#include "platform/bar_styles.h"
#include "platform/dc.h"
#include "platform/profile.h"
#include "render/drawing_pass.h"
#include "view/krd_view.h"

#include <QEvent>
#include <QMainWindow>
#include <QMdiSubWindow>

#include <algorithm>

IMPLEMENT_DYNCREATE(CKrdFrame, CMDIChildWnd)

namespace {

constexpr DWORD kSplitterStyle
    = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | SPLS_DYNAMIC_SPLIT;

// Hands the drawing window's moves to the frame: Qt reports them on the
// sub-window that holds it.
class MoveWatch : public QObject {
public:
    // The sub-window is the parent, so Qt deletes the filter with it and nobody else needs to keep
    // the pointer.
    MoveWatch(QMdiSubWindow* sub, HWND frame)
        : QObject(sub)
        , m_frame(frame)
    {
        sub->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Move) {
            // The frame is looked up by handle at each move instead of being held by pointer; if
            // the handle no longer leads to a CKrdFrame, the move is ignored.
            if (auto* frame = dynamic_cast<CKrdFrame*>(CWnd::FromHandle(m_frame))) {
                const QPoint p = static_cast<QWidget*>(watched)->pos();
                frame->OnMove(p.x(), p.y());
            }
        }
        // False lets the event go on to the sub-window, which still has to handle its own move.
        return false;
    }

private:
    HWND m_frame;
};

} // namespace

// --- the rulers ----------------------------------------------------------------

// The rulers measure the drawing window's active view.
class CKrdFrame::Rulers : public RulerSource {
public:
    explicit Rulers(CKrdFrame& frame)
        : m_frame(frame)
    {
    }

    // False means there is nothing to measure: no view, no document, a document still marked as
    // newly created, or no usable zoom. A drawing unit that is not positive is replaced by 1.
    bool GetRulerMetrics(bool vertical, RulerMetrics& m) override
    {
        CKrdView* view = View();
        CKrdDoc* doc = view ? dynamic_cast<CKrdDoc*>(view->GetDocument()) : nullptr;
        // Written as a negated comparison so that a NaN zoom is refused along with zero and
        // negative ones.
        if (!doc || doc->IsCreatedNew() || !(view->GetZoomFactor() > 0))
            return false;
        const CPoint3D* origin = doc->GetOriginPoint();
        m.origin = vertical ? origin->y : origin->x;
        m.unit = doc->GetDrawingUnit() > 0 ? doc->GetDrawingUnit() : 1;
        m.zoom = view->GetZoomFactor();
        m.division = GetAppContext().GetRulerDivision();
        return true;
    }
    // Screen to device takes off the view's client origin and adds the scroll position: with the
    // origin at 200 and a scroll of 50, screen 320 is device 170. The other axis is passed as 0
    // and its result ignored.
    double ScreenToWorld(bool vertical, double screen) override
    {
        CKrdView* view = View();
        if (!view)
            return 0;
        const CPoint at = ClientOrigin(*view);
        const CPoint scroll = view->GetScrollPosition();
        const CPoint3D device(
            vertical ? 0 : screen - at.x + scroll.x, vertical ? screen - at.y + scroll.y : 0, 0);
        CPoint3D world;
        view->DeviceDoubleToWorld(device, &world);
        return vertical ? world.y : world.x;
    }
    // The inverse of ScreenToWorld, with the same two offsets undone: device 170 less scroll 50
    // plus origin 200 is screen 320 again.
    double WorldToScreen(bool vertical, double w) override
    {
        CKrdView* view = View();
        if (!view)
            return 0;
        const CPoint3D world(vertical ? 0 : w, vertical ? w : 0, 0);
        CPoint3D device;
        view->WorldToDeviceExact(&world, &device, 1);
        const CPoint at = ClientOrigin(*view);
        const CPoint scroll = view->GetScrollPosition();
        return vertical ? device.y - scroll.y + at.y : device.x - scroll.x + at.x;
    }
    // A point outside the view's client area leaves the origin alone. Only x and y are set; z
    // keeps its value.
    void MoveOriginTo(CPoint screen) override
    {
        CKrdView* view = View();
        CKrdDoc* doc = view ? dynamic_cast<CKrdDoc*>(view->GetDocument()) : nullptr;
        if (!doc || doc->IsCreatedNew())
            return;
        CPoint client = screen;
        view->ScreenToClient(&client);
        CRect area;
        view->CWnd::GetClientRect(&area);
        if (!area.PtInRect(client))
            return;
        const CPoint3D world = view->ClientToWorld(client);
        CPoint3D* origin = doc->GetOriginPoint();
        origin->x = world.x;
        origin->y = world.y;
        // The origin belongs to the document, so the rulers of all its drawing views have to
        // follow, not just those of this window.
        for (CViewPort* each : doc->GetViews())
            if (auto* drawing = dynamic_cast<CKrdView*>(each))
                drawing->UpdateRulers();
    }
    // The menu is opened on the top ruler whichever ruler asked for it, so the point is converted
    // to that ruler's coordinates.
    void ShowRulerMenu(CPoint screen) override
    {
        CRulerBar& ruler = m_frame.m_topRuler;
        CPoint client = screen;
        ruler.ScreenToClient(&client);
        ShowToolbarsMenu(&ruler, client);
    }

private:
    CKrdView* View() const { return dynamic_cast<CKrdView*>(m_frame.GetActiveView()); }
    static CPoint ClientOrigin(CKrdView& view)
    {
        CPoint at(0, 0);
        view.ClientToScreen(&at);
        return at;
    }

    CKrdFrame& m_frame;
};

// --- the drawing window -------------------------------------------------------

CKrdFrame::CKrdFrame()
    : m_rulerSource(std::make_unique<Rulers>(*this))
{
}

// The body runs before any member is destroyed, so m_rulerSource and the splitter still exist
// while the ruler windows go. The handle tests cover a frame whose creation stopped before the
// rulers were made.
CKrdFrame::~CKrdFrame()
{
    // The rulers go before what they measure.
    if (m_topRuler.GetSafeHwnd())
        m_topRuler.DestroyWindow();
    if (m_leftRuler.GetSafeHwnd())
        m_leftRuler.DestroyWindow();
}

BOOL CKrdFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* context)
{
    if (!m_splitter.Create(this, kMaxRows, kMaxColumns, CSize(kMinimumPane, kMinimumPane), context,
            kSplitterStyle, AFX_IDW_PANE_FIRST))
        return FALSE;
    // Rulers asks the frame for its active view, so without this the rulers would have nothing to
    // measure at first.
    if (auto* view = dynamic_cast<CViewBase*>(m_splitter.GetPane(0, 0)))
        SetActiveView(view, FALSE);
    const DWORD shown = GetProfileInt("Ruler", "Show", 1) ? WS_VISIBLE : 0;
    if (!m_topRuler.Create(
            this, shown | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM, kTopRuler, m_rulerSource.get())
        || !m_leftRuler.Create(
            this, shown | CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT, kLeftRuler, m_rulerSource.get()))
        return FALSE;
    // Needed once both rulers exist: RecalcLayout leaves them unplaced as long as either has no
    // window.
    RecalcLayout();
    if (QMdiSubWindow* sub = GetSubWindow())
        new MoveWatch(sub, GetSafeHwnd());
    return TRUE;
}

// May run before the rulers are created; then only the base class's layout is done.
void CKrdFrame::RecalcLayout(BOOL notify)
{
    CMDIChildWnd::RecalcLayout(notify);
    QMainWindow* main = GetMainWindow();
    if (!main || !m_topRuler.GetSafeHwnd() || !m_leftRuler.GetSafeHwnd())
        return;
    // The drawing lies below the top ruler and right of the left one.
    const int top = m_topRuler.IsShown() ? CRulerBar::kThickness : 0;
    // A hidden ruler takes no margin, so the drawing moves into its place.
    const int left = m_leftRuler.IsShown() ? CRulerBar::kThickness : 0;
    main->setContentsMargins(left, top, 0, 0);
    CRect client;
    GetClientRect(&client);
    m_topRuler.MoveWindow(0, 0, client.Width(), CRulerBar::kThickness);
    // The left ruler starts below the top one, which keeps the corner, and is shorter by the same
    // amount. The lower bound of 0 prevents a negative height in a very low window.
    m_leftRuler.MoveWindow(0, top, CRulerBar::kThickness, std::max(0, client.Height() - top));
    // Both are raised so that the window's other child widgets do not cover them.
    m_topRuler.GetWidget()->raise();
    m_leftRuler.GetWidget()->raise();
}

// A nonzero wParam shows both rulers and zero hides them. The layout follows at once because the
// margins depend on which are shown.
LRESULT CKrdFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CRulerBar::kShowRulersMessage) {
        for (CRulerBar* ruler : { &m_topRuler, &m_leftRuler })
            if (ruler->GetSafeHwnd())
                ruler->ShowWindow(wParam ? SW_SHOW : SW_HIDE);
        RecalcLayout();
        return 0;
    }
    return CMDIChildWnd::WindowProc(message, wParam, lParam);
}

void CKrdFrame::OnMove(int, int)
{
    if (CKrdDoc* current = GetAppContext().GetActiveDocument())
        current->SetAutoTile(0);
}
