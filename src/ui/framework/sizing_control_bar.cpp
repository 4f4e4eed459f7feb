// The sizing control bar: its three sizes, applied as it docks and floats,
// taken from the user's sizing, and kept in the profile.
#include "ui/framework/sizing_control_bar.h"

#include "platform/profile.h"

#include <QDockWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <cstdio>

// Follows the bar's dock: a new side or floating applies that place's size
// (once the main window has laid the dock out there), a resize by the user
// records it.
class CSizingControlBar2::Watch : public QObject {
public:
    Watch(CSizingControlBar2& bar, QDockWidget* dock)
        : QObject(dock)
        , m_bar(bar.GetSafeHwnd())
        , m_dock(dock)
    {
        dock->installEventFilter(this);
        connect(dock, &QDockWidget::dockLocationChanged, this, [this] { ApplySoon(); });
        connect(dock, &QDockWidget::topLevelChanged, this, [this] { ApplySoon(); });
    }

    void ApplySoon()
    {
        if (m_pending)
            return;
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            if (CSizingControlBar2* bar = Bar())
                bar->ApplySize();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A hidden bar takes no room: its size is applied as it shows.
        if (watched == m_dock && event->type() == QEvent::Show)
            ApplySoon();
        // Only the user's sizing is kept: the drag of the sizing edge or of
        // the floating frame, with the button held. The main window's own
        // layout (docking, its own resizing) changes nothing kept.
        if (watched == m_dock && event->type() == QEvent::Resize && !m_pending
            && (QGuiApplication::mouseButtons() & Qt::LeftButton))
            if (CSizingControlBar2* bar = Bar())
                bar->NoteSize(m_dock->width(), m_dock->height());
        return false;
    }

private:
    CSizingControlBar2* Bar() const
    {
        return dynamic_cast<CSizingControlBar2*>(CWnd::FromHandle(m_bar));
    }

    HWND m_bar;
    // Held as the widget it stays to the end: the filter still sees the
    // events of the dock window's own destruction, when it is a QDockWidget
    // no more.
    QPointer<QWidget> m_dock;
    bool m_pending = false;
};

CSizingControlBar2::CSizingControlBar2(BOOL)
{
}

CSizingControlBar2::~CSizingControlBar2() = default;

BOOL CSizingControlBar2::Create(CWnd* parent, const char* title, UINT id, DWORD style)
{
    if (!CreateBar(parent, style, id, title))
        return FALSE;
    LoadSizes();
    return TRUE;
}

int CSizingControlBar2::OnCreate(LPCREATESTRUCT cs)
{
    if (CControlBar::OnCreate(cs) == -1)
        return -1;
    JoinFrame(cs->style & WS_VISIBLE);
    if (auto* dock = qobject_cast<QDockWidget*>(m_container))
        m_watch = new Watch(*this, dock);
    return 0;
}

void CSizingControlBar2::OnDestroy()
{
    SaveState();
    m_watch = nullptr;
    CControlBar::OnDestroy();
}

CString CSizingControlBar2::Section() const
{
    CString section;
    section.Format("%s:%d", "DlgCtrlID", GetDlgCtrlID());
    return section;
}

BOOL CSizingControlBar2::LoadState()
{
    const CString text = GetProfileString(Section(), "TsControlBarSize", "");
    int v[6];
    int used = 0;
    char end = 0;
    if (std::sscanf(text.GetString(), "%d,%d,%d,%d,%d,%d%n%c", &v[0], &v[1], &v[2], &v[3], &v[4],
            &v[5], &used, &end)
        != 6)
        return FALSE;
    // Nothing may follow the six.
    if (text.GetString()[used] != '\0')
        return FALSE;
    m_horz = CSize(v[0], v[1]);
    m_vert = CSize(v[2], v[3]);
    m_float = CSize(v[4], v[5]);
    return TRUE;
}

BOOL CSizingControlBar2::SaveState() const
{
    if (!GetSafeHwnd())
        return FALSE;
    CString text;
    text.Format("%d,%d,%d,%d,%d,%d", int(m_horz.cx), int(m_horz.cy), int(m_vert.cx), int(m_vert.cy),
        int(m_float.cx), int(m_float.cy));
    return WriteProfileString(Section(), "TsControlBarSize", text);
}

void CSizingControlBar2::LoadSizes()
{
    if (LoadState())
        return;
    m_horz = m_vert = m_float = kFirstSize;
    m_horz.cy += kEdge + kBorder;
    m_vert.cx += kEdge + kBorder;
}

int CSizingControlBar2::Side() const
{
    auto* dock = qobject_cast<QDockWidget*>(m_container);
    QMainWindow* main = m_pDockSite ? m_pDockSite->GetMainWindow() : nullptr;
    if (!dock || !main || dock->isFloating())
        return -1;
    switch (main->dockWidgetArea(dock)) {
    case Qt::TopDockWidgetArea:
        return 0;
    case Qt::LeftDockWidgetArea:
        return 1;
    case Qt::RightDockWidgetArea:
        return 2;
    case Qt::BottomDockWidgetArea:
        return 3;
    default:
        return -1;
    }
}

bool CSizingControlBar2::IsHorzDocked() const
{
    const int side = Side();
    return side == 0 || side == 3;
}

bool CSizingControlBar2::IsFloatingBar() const
{
    return Side() < 0 || (m_dwStyle & CBRS_FLOATING);
}

void CSizingControlBar2::ApplySize()
{
    auto* dock = qobject_cast<QDockWidget*>(m_container);
    QMainWindow* main = m_pDockSite ? m_pDockSite->GetMainWindow() : nullptr;
    if (!dock || !main || !dock->isVisible())
        return;
    m_applying = true;
    const int side = Side();
    if (side < 0)
        dock->resize(std::max(m_float.cx, kMinimum.cx), std::max(m_float.cy, kMinimum.cy));
    else if (side == 0 || side == 3)
        main->resizeDocks({ dock }, { std::max(int(m_horz.cy), int(kMinimum.cy)) }, Qt::Vertical);
    else
        main->resizeDocks({ dock }, { std::max(int(m_vert.cx), int(kMinimum.cx)) }, Qt::Horizontal);
    m_applying = false;
    OnSizedOrDocked(dock->width(), dock->height(), side < 0, 0);
}

void CSizingControlBar2::NoteSize(int cx, int cy)
{
    if (m_applying)
        return;
    const int side = Side();
    if (side < 0) {
        m_float = CSize(std::max(cx, int(kMinimum.cx)), std::max(cy, int(kMinimum.cy)));
    } else if (side == 0 || side == 3) {
        m_horz.cy = std::max(cy, int(kMinimum.cy));
    } else {
        m_vert.cx = std::max(cx, int(kMinimum.cx));
    }
    OnSizedOrDocked(cx, cy, side < 0, 0);
}

void CSizingControlBar2::OnSizedOrDocked(int, int, BOOL, int)
{
}

void CSizingControlBar2::OnUpdateCmdUI(CFrameWnd*, BOOL)
{
}
