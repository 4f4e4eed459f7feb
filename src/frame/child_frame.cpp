#include "frame/child_frame.h"

#include "document/krd_doc.h"
#include "geometry/app_context.h"
#include "platform/dc.h"
#include "render/drawing_pass.h"
#include "view/krd_view.h"

#include <QEvent>
#include <QMdiSubWindow>

IMPLEMENT_DYNCREATE(CKrdFrame, CMDIChildWnd)
IMPLEMENT_DYNCREATE(CKrdViewWnd, CView)

namespace {

constexpr DWORD kSplitterStyle
    = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | SPLS_DYNAMIC_SPLIT;

// Hands the drawing window's moves to the frame: Qt reports them on the
// sub-window that holds it.
class MoveWatch : public QObject {
public:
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
            if (auto* frame = dynamic_cast<CKrdFrame*>(CWnd::FromHandle(m_frame))) {
                const QPoint p = static_cast<QWidget*>(watched)->pos();
                frame->OnMove(p.x(), p.y());
            }
        }
        return false;
    }

private:
    HWND m_frame;
};

} // namespace

// --- the drawing window -------------------------------------------------------

CKrdFrame::CKrdFrame() = default;
CKrdFrame::~CKrdFrame() = default;

BOOL CKrdFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* context)
{
    if (!m_splitter.Create(this, kMaxRows, kMaxColumns, CSize(kMinimumPane, kMinimumPane), context,
            kSplitterStyle, AFX_IDW_PANE_FIRST))
        return FALSE;
    if (auto* view = dynamic_cast<CViewBase*>(m_splitter.GetPane(0, 0)))
        SetActiveView(view, FALSE);
    if (QMdiSubWindow* sub = GetSubWindow())
        new MoveWatch(sub, GetSafeHwnd());
    return TRUE;
}

void CKrdFrame::OnMove(int, int)
{
    if (CKrdDoc* current = GetAppContext().GetActiveDocument())
        current->SetAutoTile(0);
}

// --- the view window ----------------------------------------------------------

CKrdViewWnd::CKrdViewWnd() = default;

CKrdViewWnd::~CKrdViewWnd()
{
    if (CKrdDoc* doc = GetDrawing(); doc && m_view)
        doc->RemoveView(m_view.get());
}

CKrdDoc* CKrdViewWnd::GetDrawing() const
{
    return dynamic_cast<CKrdDoc*>(GetDocument());
}

int CKrdViewWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CView::OnCreate(cs) == -1)
        return -1;
    CKrdDoc* doc = GetDrawing();
    m_view = std::make_unique<CKrdView>(doc);
    if (doc)
        doc->AddView(m_view.get());
    return 0;
}

void CKrdViewWnd::OnDestroy()
{
    if (CKrdDoc* doc = GetDrawing(); doc && m_view) {
        if (doc->GetActiveView() == m_view.get())
            doc->SetActiveView(nullptr);
        doc->RemoveView(m_view.get());
    }
    CView::OnDestroy();
}

void CKrdViewWnd::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    if (m_view)
        m_view->SetClientRect(CRect(0, 0, cx, cy));
}

void CKrdViewWnd::OnInitialUpdate()
{
    if (m_view) {
        CRect client;
        GetClientRect(&client);
        m_view->SetClientRect(client);
        m_view->ResetCamera();
    }
    CView::OnInitialUpdate();
}

void CKrdViewWnd::OnActivateView(BOOL activate, CViewBase* activateView, CViewBase* deactiveView)
{
    if (activate && m_view) {
        if (CKrdDoc* doc = GetDrawing())
            doc->SetActiveView(m_view.get());
    }
    CView::OnActivateView(activate, activateView, deactiveView);
}

void CKrdViewWnd::OnDraw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(255, 255, 255));
    CKrdDoc* doc = GetDrawing();
    if (doc && m_view && m_view->IsReady())
        DrawDocumentEntities(*doc, dc, m_view.get(), nullptr, 0, 0, 1);
}
