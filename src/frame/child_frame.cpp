#include "frame/child_frame.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "platform/dc.h"
#include "render/drawing_pass.h"
#include "view/krd_view.h"

#include <QEvent>
#include <QMdiSubWindow>

IMPLEMENT_DYNCREATE(CKrdFrame, CMDIChildWnd)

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
