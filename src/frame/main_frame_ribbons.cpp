// What the main frame does for the command ribbons and dialogs: a docked
// ribbon follows the frame when it moves or is resized, a drawing laid out
// in tiles is tiled again when the drawing area changes size, and utility
// dialogs are centred over it.
#include "frame/main_frame.h"

#include "document/krd_doc.h"
#include "platform/view.h"
#include "ui/framework/kd_dialog.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>

namespace {

// Qt reports a top-level window's moves on its widget only.
class FrameMoveWatch : public QObject {
public:
    FrameMoveWatch(QWidget* widget, HWND frame)
        : QObject(widget)
        , m_frame(frame)
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Move)
            if (auto* frame = dynamic_cast<CMainFrame*>(CWnd::FromHandle(m_frame))) {
                const QPoint p = static_cast<QWidget*>(watched)->pos();
                frame->OnMove(p.x(), p.y());
            }
        return false;
    }

private:
    HWND m_frame;
};

// The drawing area changed size while the main window shows: a drawing laid
// out in tiles is tiled again (10049, posted: it runs once the resize is
// done). A size the area already had is no change.
class WorkspaceSizeWatch : public QObject {
public:
    WorkspaceSizeWatch(QWidget* area, HWND frame)
        : QObject(area)
        , m_frame(frame)
    {
        area->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Resize)
            return false;
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->oldSize() == resize->size() || !resize->oldSize().isValid())
            return false;
        auto* frame = dynamic_cast<CMainFrame*>(CWnd::FromHandle(m_frame));
        if (!frame || !frame->IsWindowVisible())
            return false;
        const CKrdDoc* doc = frame->GetCurrentDocument();
        if (doc && doc->IsAutoTiled())
            frame->PostMessage(WM_COMMAND, kArrangeTiles, 0);
        return false;
    }

private:
    static constexpr WORD kArrangeTiles = 10049;
    HWND m_frame;
};

} // namespace

void CMainFrame::WatchFrameMoves()
{
    if (QWidget* widget = GetWidget())
        new FrameMoveWatch(widget, m_hWnd);
    if (QWidget* area = GetMdiArea())
        new WorkspaceSizeWatch(area, m_hWnd);
}

void CMainFrame::OnMove(int, int)
{
    PositionCommandRibbon();
}

void CMainFrame::OnSize(UINT type, int cx, int cy)
{
    CMDIFrameWnd::OnSize(type, cx, cy);
    PositionCommandRibbon();
}

void CMainFrame::CenterWindowOnFrame(CWnd* window)
{
    if (!window || !window->GetSafeHwnd())
        return;
    CRect own;
    window->GetWindowRect(&own);
    CRect over;
    GetWindowRect(&over);
    if (own.Width() > over.Width() || own.Height() > over.Height() || over.IsRectEmpty()) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QRect area = screen->availableGeometry();
        over = CRect(
            area.left(), area.top(), area.left() + area.width(), area.top() + area.height());
    }
    const int x = over.left + (over.Width() - own.Width()) / 2;
    const int y = over.top + (over.Height() - own.Height()) / 2;
    window->MoveWindow(x, y, own.Width(), own.Height());
}

CFrameContext::FocusPlace CMainFrame::GetFocusPlace() const
{
    CWnd* focus = CWnd::GetFocus();
    if (!focus)
        return FocusPlace::None;
    if (HasCoordinateBar() && m_coordinateBar.Holds(focus))
        return FocusPlace::CoordinateBar;
    for (CWnd* w = focus; w; w = w->GetParent()) {
        if (dynamic_cast<CView*>(w))
            return FocusPlace::View;
        if (dynamic_cast<CCommandRibbonDialog*>(w))
            return FocusPlace::Ribbon;
    }
    return FocusPlace::Elsewhere;
}

void CMainFrame::FocusMainFrame()
{
    SetFocus();
}

void CMainFrame::FocusRibbon()
{
    CCommandRibbonDialog* ribbon = GetActiveRibbonWindow();
    QWidget* widget = ribbon ? ribbon->GetWidget() : nullptr;
    if (!widget)
        return;
    // The field the ribbon chose when it opened, else the ribbon itself.
    widget->activateWindow();
    if (QWidget* field = widget->focusWidget())
        field->setFocus(Qt::OtherFocusReason);
    else
        ribbon->SetFocus();
}

BOOL CMainFrame::IsRibbonVisible() const
{
    const CCommandRibbonDialog* ribbon = GetActiveRibbonWindow();
    return ribbon && ribbon->IsWindowVisible() ? TRUE : FALSE;
}
