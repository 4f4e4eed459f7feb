// The drawing window's splitter: the tool bar beside its horizontal scroll
// bar.
#include "frame/krd_splitter.h"

#include "platform/cmd_target.h"
#include "platform/frame.h"
#include "platform/messages.h"
#include "platform/wnd_widget.h"
#include "view/krd_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

namespace {

// The buttons' pictures, drawn small: the paper's corner, a grid of dots and
// the three pages of a folded card.
QIcon ButtonPicture(int index, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    const int s = size - 1;
    switch (index) {
    case 0: // Paper Boundary: a sheet with a dashed edge
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawRect(1, 1, s - 3, s - 2);
        break;
    case 1: // Display Grid
        for (int x = 1; x < s; x += 3)
            for (int y = 1; y < s; y += 3)
                p.drawPoint(x, y);
        break;
    default: { // the card's pages, the one meant filled
        const int page = index - 2;
        for (int k = 0; k < 3; ++k) {
            const QRect r(1 + k * (s / 3), 2, s / 3 - 1, s - 4);
            if (k == page)
                p.fillRect(r, Qt::black);
            else
                p.drawRect(r);
        }
        break;
    }
    }
    return QIcon(pixmap);
}

} // namespace

// Lays the tool bar out again whenever the scroll bar beside it is shown,
// hidden, moved or sized by the splitter or the view.
class CKrdSplitterWnd::Follow : public QObject {
public:
    Follow(CKrdSplitterWnd& splitter, QObject* parent)
        : QObject(parent)
        , m_splitter(splitter)
    {
    }
    void Watch(QScrollBar* bar)
    {
        if (m_bar == bar)
            return;
        if (m_bar)
            m_bar->removeEventFilter(this);
        m_bar = bar;
        if (bar)
            bar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::EnabledChange:
            m_splitter.LayoutHorzBar();
            break;
        default:
            break;
        }
        return false;
    }

private:
    CKrdSplitterWnd& m_splitter;
    QPointer<QScrollBar> m_bar;
};

CKrdSplitterWnd::CKrdSplitterWnd() = default;
CKrdSplitterWnd::~CKrdSplitterWnd() = default;

int CKrdSplitterWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CSplitterWnd::OnCreate(cs) == -1)
        return -1;
    QWidget* host = GetWidget();
    const int extent = host->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, host);
    auto* bar = new QWidget(host);
    bar->setObjectName("ScrollBarToolBar");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Small pictures where the scroll bars are thin.
    const int image = extent >= 20 ? 13 : 9;
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        auto* button = new QToolButton(bar);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(extent, extent);
        button->setIconSize(QSize(image, image));
        button->setIcon(ButtonPicture(int(i), image));
        button->setCheckable(i < 2);
        const WORD id = kButtons[i];
        const HWND self = m_hWnd;
        QObject::connect(button, &QToolButton::clicked, bar, [self, id] {
            if (auto* splitter = dynamic_cast<CKrdSplitterWnd*>(CWnd::FromHandle(self)))
                splitter->Pressed(id);
        });
        row->addWidget(button);
        m_buttons[i] = button;
    }
    bar->setFixedSize(int(kButtons.size()) * extent, extent);
    m_toolBar = bar;
    m_follow = new Follow(*this, bar);
    bar->show();
    return 0;
}

void CKrdSplitterWnd::OnDestroy()
{
    m_follow = nullptr;
    m_toolBar = nullptr;
    m_buttons = {};
    CSplitterWnd::OnDestroy();
}

QWidget* CKrdSplitterWnd::GetToolBar() const
{
    return m_toolBar;
}

int CKrdSplitterWnd::ToolBarWidth() const
{
    return m_toolBar ? m_toolBar->width() : 0;
}

void CKrdSplitterWnd::Pressed(WORD id)
{
    // The splitter passes its bar's commands on to its drawing window.
    HandlerScope scope;
    const HWND self = m_hWnd;
    if (CWnd* frame = GetParent())
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    if (CWnd::FromHandle(self) == this)
        UpdateToolBar();
}

void CKrdSplitterWnd::UpdateToolBar()
{
    auto* frame = dynamic_cast<CFrameWnd*>(GetParent());
    if (!frame || !m_toolBar)
        return;
    // A button's state as its update handler leaves it.
    struct ButtonState : CCmdUI {
        void Enable(BOOL on) override { enabled = on != FALSE; }
        void SetCheck(int c) override { check = c; }
        bool enabled = true;
        int check = 0;
    };
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        ButtonState state;
        state.m_nID = kButtons[i];
        state.DoUpdate(frame, FALSE);
        m_buttons[i]->setEnabled(state.enabled);
        m_buttons[i]->setChecked(state.check != 0);
    }
}

void CKrdSplitterWnd::RecalcLayout()
{
    CSplitterWnd::RecalcLayout();
    LayoutHorzBar();
}

void CKrdSplitterWnd::LayoutHorzBar()
{
    if (m_laying || !m_toolBar || !GetSafeHwnd())
        return;
    ScrollBarState* state = GetSharedScrollBar(GetPane(0, 0), SB_HORZ);
    QScrollBar* bar = state ? state->widget : nullptr;
    if (!bar) {
        m_toolBar->hide();
        return;
    }
    m_laying = true;
    m_follow->Watch(bar);
    // The splitter gave the scroll bar the whole width below the panes;
    // the tool bar takes its left end when there is room.
    QRect r = bar->geometry();
    if (m_toolBar->isVisible() && m_toolBar->geometry().right() + 1 == r.left())
        r.setLeft(m_toolBar->x());
    const int width = m_toolBar->width();
    // The view's Scroll Bar command hides its bars: the tool bar goes with
    // them.
    auto* view = dynamic_cast<CKrdView*>(GetPane(0, 0));
    const bool barsShown = !bar->isHidden() && (!view || view->GetScrollBarFlag());
    if (!barsShown || r.width() < 2 * width) {
        m_toolBar->hide();
        bar->setGeometry(r);
    } else {
        m_toolBar->setGeometry(r.left(), r.top(), width, r.height());
        bar->setGeometry(r.left() + width, r.top(), r.width() - width, r.height());
        m_toolBar->show();
        m_toolBar->raise();
    }
    m_laying = false;
}
