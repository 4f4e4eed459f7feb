// Tool bars and the status bar.
#include "platform/control_bar.h"

#include "platform/cstring_qt.h"
#include "platform/dialog_bar.h"
#include "platform/frame_impl.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/sys_colors.h"
#include "platform/toolbar_template.h"
#include "platform/wnd_widget.h"

#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <vector>

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

namespace {

// The place of one status bar pane in the bar's layout, with the pane's label
// filling it. New text in the label asks only this place for a new layout
// (QLabel asks at every change of text); once control is back in the event
// loop, the place passes the request on to the bar, and so to the main
// window, only when the label's size hints differ from those the bar last
// took. A pane of fixed width keeps its hints whatever it shows. The label
// itself takes the pane's text only then: a text shown for a moment and put
// back before the loop runs (the prompt while a drawing is redrawn, the
// count of a click's points) leaves the label, its hints and its pixels as
// they were, since nothing could have shown it in between.
class StatusPanePlace;

// The places of one bar's panes, in the order they were made, and whether a
// check of them is posted. Changes made inside a window handler are checked
// once the handler is done, with nothing posted (platform/wnd_widget.h).
class StatusPaneChecks : public QObject, public LoopTurnWork {
public:
    explicit StatusPaneChecks(QWidget* bar)
        : QObject(bar)
    {
    }

    std::vector<StatusPanePlace*> places;
    bool posted = false;

    // Checks the panes that wait for it.
    void RunAtLoopTurn() override;
};

class StatusPanePlace : public QWidget {
public:
    explicit StatusPanePlace(QWidget* bar)
        : QWidget(bar)
        , label(new QLabel(this))
    {
        setSizePolicy(label->sizePolicy());
        m_hint = sizeHint();
        m_least = minimumSizeHint();
        for (QObject* child : bar->children())
            if (auto* checks = dynamic_cast<StatusPaneChecks*>(child)) {
                m_checks = checks;
                break;
            }
        if (!m_checks)
            m_checks = new StatusPaneChecks(bar);
        m_checks->places.push_back(this);
    }

    ~StatusPanePlace() override
    {
        if (m_checks)
            std::erase(m_checks->places, this);
    }

    // The label's hints held within its least and greatest size, as the
    // layout takes them.
    QSize sizeHint() const override { return Held(label->sizeHint()); }
    QSize minimumSizeHint() const override { return Held(label->minimumSizeHint()); }

    // The text the label is to show once control is back in the loop.
    void SetText(const QString& text)
    {
        m_text = text;
        LabelChanged();
    }

    // The label's text, frame or size changed: its hints are compared with
    // the bar's once control is back in the loop.
    // One check a turn of the loop serves all the bar's panes (a click
    // changes the prompt and the point count).
    void LabelChanged()
    {
        if (m_checkPending)
            return;
        m_checkPending = true;
        // A check queued or posted already takes this pane too.
        if (!m_checks || m_checks->QueueWhileHandling() || m_checks->posted)
            return;
        m_checks->posted = true;
        QMetaObject::invokeMethod(
            parentWidget(),
            [checks = m_checks] {
                if (!checks)
                    return;
                checks->posted = false;
                checks->RunAtLoopTurn();
            },
            Qt::QueuedConnection);
    }

    QLabel* const label;

protected:
    void resizeEvent(QResizeEvent*) override { label->setGeometry(rect()); }
    // What the label asks for itself (its text, a new font), and its hints
    // once it is polished for showing.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Show)
            LabelChanged();
        return QWidget::event(e);
    }

private:
    friend class StatusPaneChecks;

    void Check()
    {
        m_checkPending = false;
        if (label->text() != m_text)
            label->setText(m_text);
        const QSize hint = sizeHint();
        const QSize least = minimumSizeHint();
        if (hint == m_hint && least == m_least)
            return;
        m_hint = hint;
        m_least = least;
        updateGeometry();
    }

    QSize Held(QSize hint) const
    {
        return hint.boundedTo(label->maximumSize()).expandedTo(label->minimumSize());
    }

    QSize m_hint; // the hints the bar's layout last took
    QSize m_least;
    QString m_text; // the pane's text, which the label takes in the loop
    bool m_checkPending = false;
    QPointer<StatusPaneChecks> m_checks;
};

void StatusPaneChecks::RunAtLoopTurn()
{
    const std::vector<StatusPanePlace*> now = places;
    for (StatusPanePlace* place : now)
        if (place->m_checkPending)
            place->Check();
}

// Keeps the holder of a bar (its dock or the status area) shown exactly when
// the bar's window is, and the dock's caption the bar's title. A dock the
// user closes hides the bar's window. A tool bar that refuses a click
// refuses it on its dock's caption too.
class BarFollower : public QObject {
public:
    BarFollower(QWidget* bar, QWidget* holder, HWND barHandle = nullptr)
        : QObject(holder)
        , m_bar(bar)
        , m_holder(holder)
        , m_barHandle(barHandle)
    {
        bar->installEventFilter(this);
        holder->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type t = event->type();
        if (watched == m_bar) {
            if (t == QEvent::ShowToParent)
                m_holder->show();
            else if (t == QEvent::HideToParent)
                m_holder->hide();
            else if (t == QEvent::WindowTitleChange && qobject_cast<QDockWidget*>(m_holder))
                m_holder->setWindowTitle(m_bar->windowTitle());
        } else if (watched == m_holder && t == QEvent::Close && m_bar) {
            m_bar->hide();
        } else if (watched == m_holder
            && (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick)
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (auto* tb = dynamic_cast<CToolBar*>(CWnd::FromHandle(m_barHandle))) {
                HandlerScope scope;
                return !tb->AcceptsClick();
            }
        }
        return false;
    }

private:
    QPointer<QWidget> m_bar;
    QWidget* m_holder;
    HWND m_barHandle;
};

CFrameWnd* topFrame(CWnd* wnd);
void orient(CControlBar* bar, int side);

QColor SysColour(int index)
{
    const COLORREF c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The strip a bar's dock is dragged by. Docked it is a grip alone, two raised
// lines across the bar's leading end; floating it is a caption with the
// bar's name and, when the bar may be closed, a close button. Mouse presses
// and drags on it go on to the dock, which moves, docks and floats the bar.
class DockTitle : public QWidget {
public:
    static constexpr int kGrip = 8;

    explicit DockTitle(QDockWidget* dock)
        : QWidget(dock)
        , m_dock(dock)
        , m_close(new QToolButton(this))
    {
        m_close->setAutoRaise(true);
        m_close->setFocusPolicy(Qt::NoFocus);
        m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, this));
        m_close->setToolTip(QString());
        connect(m_close, &QToolButton::clicked, dock, [dock] { dock->close(); });
        connect(dock, &QDockWidget::featuresChanged, this, [this] { Follow(); });
        connect(dock, &QDockWidget::topLevelChanged, this, [this] { Follow(); });
        connect(dock, &QDockWidget::windowTitleChanged, this, [this] { update(); });
        Follow();
    }

    bool Floating() const { return m_dock->isFloating(); }
    bool Vertical() const
    {
        return !Floating() && (m_dock->features() & QDockWidget::DockWidgetVerticalTitleBar);
    }
    int CaptionHeight() const { return fontMetrics().height() + 4; }

    QSize sizeHint() const override
    {
        if (!Floating())
            return QSize(kGrip, kGrip);
        const int h = CaptionHeight();
        return QSize(fontMetrics().horizontalAdvance(m_dock->windowTitle()) + h + 8, h);
    }
    QSize minimumSizeHint() const override
    {
        return Floating() ? QSize(CaptionHeight(), CaptionHeight()) : QSize(kGrip, kGrip);
    }

protected:
    void resizeEvent(QResizeEvent*) override { PlaceClose(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect r = rect();
        if (Floating()) {
            p.fillRect(r, SysColour(COLOR_ACTIVECAPTION));
            p.setPen(SysColour(COLOR_CAPTIONTEXT));
            QRect text = r.adjusted(3, 0, -(m_close->isVisible() ? r.height() : 0) - 2, 0);
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                fontMetrics().elidedText(m_dock->windowTitle(), Qt::ElideRight, text.width()));
            return;
        }
        p.fillRect(r, SysColour(COLOR_BTNFACE));
        // Two raised lines, three pixels wide, along the bar.
        const QColor light = SysColour(COLOR_BTNHIGHLIGHT), dark = SysColour(COLOR_BTNSHADOW);
        for (int k = 0; k < 2; ++k) {
            const QRect line = Vertical() ? QRect(1 + 3 * k, 2, 3, r.height() - 4)
                                          : QRect(2, 1 + 3 * k, r.width() - 4, 3);
            p.setPen(light);
            p.drawLine(line.topLeft(), line.topRight());
            p.drawLine(line.topLeft(), line.bottomLeft());
            p.setPen(dark);
            p.drawLine(line.bottomLeft(), line.bottomRight());
            p.drawLine(line.topRight(), line.bottomRight());
        }
    }
    // Presses, drags and double clicks are the dock's.
    void mousePressEvent(QMouseEvent* e) override { e->ignore(); }
    void mouseMoveEvent(QMouseEvent* e) override { e->ignore(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->ignore(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->ignore(); }

private:
    void Follow()
    {
        m_close->setVisible(Floating() && (m_dock->features() & QDockWidget::DockWidgetClosable));
        PlaceClose();
        updateGeometry();
        update();
    }
    void PlaceClose()
    {
        const int h = height() - 2;
        m_close->setGeometry(width() - h - 1, 1, h, h);
    }

    QDockWidget* m_dock;
    QToolButton* m_close;
};

// A dock's title strip for its side (-1 floating): the caption of a
// floating bar lies across its top.
void DressDock(QDockWidget* dock, int side)
{
    if (!dynamic_cast<DockTitle*>(dock->titleBarWidget()))
        dock->setTitleBarWidget(new DockTitle(dock));
    const bool across = side == 0 || side == 3;
    const QDockWidget::DockWidgetFeatures features = across
        ? dock->features() | QDockWidget::DockWidgetVerticalTitleBar
        : dock->features() & ~QDockWidget::DockWidgetVerticalTitleBar;
    if (features != dock->features())
        dock->setFeatures(features);
}

// A floating bar's frame as large as the bar's rows and buttons need.
void FitFloatingFrame(CControlBar* bar)
{
    if (!bar->IsFloating())
        return;
    QWidget* content = bar->GetWidget();
    if (QLayout* rows = content->layout())
        rows->activate();
    for (QWidget* w = content->parentWidget(); w; w = w->parentWidget()) {
        if (auto* dock = qobject_cast<QDockWidget*>(w)) {
            if (QLayout* frame = dock->layout())
                frame->activate();
            dock->adjustSize();
            return;
        }
    }
}

// A bar's buttons show their tips only while the bar has CBRS_TOOLTIPS;
// leaving the bar puts the frame's idle prompt back (CBRS_FLYBY).
class BarTips : public QObject {
public:
    BarTips(HWND bar, QObject* parent)
        : QObject(parent)
        , m_bar(bar)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        m_watched = watched;
        auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandle(m_bar));
        if (!bar)
            return false;
        if (event->type() == QEvent::ToolTip)
            return !(bar->GetBarStyle() & CBRS_TOOLTIPS);
        // A refused left press (or double click) reaches no button.
        if ((event->type() == QEvent::MouseButtonPress
                || event->type() == QEvent::MouseButtonDblClick)
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            if (auto* tb = dynamic_cast<CToolBar*>(bar)) {
                HandlerScope scope;
                if (!tb->AcceptsClick())
                    return true;
            }
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
            || event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const bool left = mouse->button() == Qt::LeftButton
                || (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton));
            if (auto* tb = dynamic_cast<CToolBar*>(bar); tb && left) {
                const UINT message = event->type() == QEvent::MouseButtonPress ? WM_LBUTTONDOWN
                    : event->type() == QEvent::MouseMove                       ? WM_MOUSEMOVE
                                                                               : WM_LBUTTONUP;
                const QPoint global = mouse->globalPosition().toPoint();
                UINT keys = 0;
                if (mouse->modifiers() & Qt::ShiftModifier)
                    keys |= MK_SHIFT;
                if (mouse->modifiers() & Qt::ControlModifier)
                    keys |= MK_CONTROL;
                HandlerScope scope;
                if (tb->OnBarMouse(message, CPoint(global.x(), global.y()), keys,
                        (mouse->modifiers() & Qt::AltModifier) ? TRUE : FALSE))
                    return true;
            }
        }
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            if (auto* tb = dynamic_cast<CToolBar*>(bar); tb && tb->GetWidget()) {
                const auto* source = qobject_cast<QWidget*>(watchedObject());
                const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
                const QPoint client = source ? source->mapTo(tb->GetWidget(), at) : at;
                HandlerScope scope;
                tb->RightButtonPressed(CPoint(client.x(), client.y()));
                return true;
            }
        }
        if (event->type() == QEvent::Leave && (bar->GetBarStyle() & CBRS_FLYBY))
            if (CFrameWnd* frame = topFrame(bar)) {
                HandlerScope scope;
                frame->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
            }
        return false;
    }

private:
    QObject* watchedObject() const { return m_watched; }
    HWND m_bar;
    QObject* m_watched = nullptr;
};

// The state handlers give a button.
class ButtonCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override
    {
        CCmdUI::Enable(on);
        UINT style = m_bar->GetButtonStyle(int(m_nIndex)) & ~TBBS_DISABLED;
        m_bar->SetButtonStyle(int(m_nIndex), on ? style : style | TBBS_DISABLED);
    }
    void SetCheck(int check) override
    {
        UINT style = m_bar->GetButtonStyle(int(m_nIndex)) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
        if (check == 1)
            style |= TBBS_CHECKED;
        else if (check == 2)
            style |= TBBS_INDETERMINATE;
        m_bar->SetButtonStyle(int(m_nIndex), style | TBBS_CHECKBOX);
    }
    void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
    void SetText(const char*) override { }

    CToolBar* m_bar = nullptr;
};

// A status pane: a disabled one shows no text; SetText sets its text.
class PaneCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override
    {
        CCmdUI::Enable(on);
        const UINT style = m_bar->GetPaneStyle(int(m_nIndex)) & ~SBPS_DISABLED;
        m_bar->SetPaneStyle(int(m_nIndex), on ? style : style | SBPS_DISABLED);
    }
    void SetCheck(int check) override
    {
        const UINT style = m_bar->GetPaneStyle(int(m_nIndex)) & ~SBPS_POPOUT;
        m_bar->SetPaneStyle(int(m_nIndex), check ? style | SBPS_POPOUT : style);
    }
    void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
    void SetText(const char* text) override { m_bar->SetPaneText(int(m_nIndex), text); }

    CStatusBar* m_bar = nullptr;
};

CFrameWnd* topFrame(CWnd* wnd)
{
    CFrameWnd* found = nullptr;
    for (CWnd* w = wnd; w; w = w->GetParent())
        if (auto* f = dynamic_cast<CFrameWnd*>(w))
            found = f;
    return found;
}

} // namespace

// --- CControlBar ------------------------------------------------------------

CControlBar::CControlBar() = default;

CControlBar::~CControlBar()
{
    if (m_hWnd)
        DestroyWindow();
}

void CControlBar::SetBarStyle(DWORD style)
{
    m_dwStyle = style & CBRS_ALL;
}

BOOL CControlBar::CreateBar(CWnd* parent, DWORD style, UINT id, const char* title)
{
    auto* frame = dynamic_cast<CFrameWnd*>(parent);
    if (!frame || !frame->GetMainWindow())
        return FALSE;
    m_dwStyle = style & CBRS_ALL;
    m_pDockSite = frame;
    const RECT rect = CRect(0, 0, 0, 0);
    if (!CWnd::Create(nullptr, title, (style & ~CBRS_ALL) | WS_CHILD, rect, parent, id))
        return FALSE;
    // The window may have been shown before its holder followed it.
    if (m_container && GetWidget())
        m_container->setVisible(!GetWidget()->isHidden());
    return TRUE;
}

void CControlBar::JoinFrame(bool visible)
{
    if (!m_pDockSite)
        return;
    m_pDockSite->AddControlBar(this);
    if (!visible && m_container)
        m_container->hide();
}

void CControlBar::OnDestroy()
{
    if (m_pDockSite)
        m_pDockSite->RemoveControlBar(this);
    // A dock goes with its bar; the bar's widget is taken out of it first,
    // as the window layer deletes that itself.
    if (auto* dock = qobject_cast<QDockWidget*>(m_container)) {
        GetWidget()->hide();
        GetWidget()->setParent(nullptr);
        DisposeOf(dock);
    }
    m_container = nullptr;
    m_pDockSite = nullptr;
    CWnd::OnDestroy();
}

void CControlBar::EnableDocking(DWORD dockStyle)
{
    m_dwDockStyle = dockStyle & CBRS_ALIGN_ANY;
    auto* dock = qobject_cast<QDockWidget*>(m_container);
    if (!dock)
        return;
    Qt::DockWidgetAreas areas;
    if (m_dwDockStyle & CBRS_ALIGN_TOP)
        areas |= Qt::TopDockWidgetArea;
    if (m_dwDockStyle & CBRS_ALIGN_BOTTOM)
        areas |= Qt::BottomDockWidgetArea;
    if (m_dwDockStyle & CBRS_ALIGN_LEFT)
        areas |= Qt::LeftDockWidgetArea;
    if (m_dwDockStyle & CBRS_ALIGN_RIGHT)
        areas |= Qt::RightDockWidgetArea;
    dock->setAllowedAreas(areas);
    dock->setFeatures(m_dwDockStyle ? QDockWidget::DockWidgetMovable
                | QDockWidget::DockWidgetFloatable | QDockWidget::DockWidgetClosable
                                    : QDockWidget::NoDockWidgetFeatures);
}

BOOL CControlBar::IsFloating() const
{
    auto* dock = qobject_cast<QDockWidget*>(m_container);
    return dock && dock->isFloating();
}

// --- CToolBar ---------------------------------------------------------------

CToolBar::CToolBar() = default;
CToolBar::~CToolBar() = default;

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id)
{
    return CreateEx(parent, TBSTYLE_FLAT, style, RECT {}, id);
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD, DWORD style, const RECT&, UINT id)
{
    return CreateBar(parent, style, id);
}

int CToolBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CControlBar::OnCreate(cs) == -1)
        return -1;
    // The rows of a bar whose buttons wrap lie one under the other.
    auto* layout = new QVBoxLayout(GetWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // What the rows leave of a taller dock stays below them.
    layout->addStretch(1);
    m_rows.clear();
    m_toolBar = Row(0);
    JoinFrame(cs->style & WS_VISIBLE);
    return 0;
}

QToolBar* CToolBar::Row(std::size_t k)
{
    while (m_rows.size() <= k) {
        auto* row = new QToolBar(GetWidget());
        row->setMovable(false);
        row->setFloatable(false);
        row->setIconSize(QSize(m_sizeImage.cx, m_sizeImage.cy));
        row->installEventFilter(new BarTips(m_hWnd, row));
        if (!m_rows.empty()) {
            // The rows of one bar sit flush, each as high as a button.
            row->setContentsMargins(0, 0, 0, 0);
            row->layout()->setContentsMargins(0, 0, 0, 0);
            m_rows.front()->setContentsMargins(0, 0, 0, 0);
            m_rows.front()->layout()->setContentsMargins(0, 0, 0, 0);
        }
        auto* rows = static_cast<QBoxLayout*>(GetWidget()->layout());
        rows->insertWidget(int(m_rows.size()), row);
        m_rows.push_back(row);
    }
    return m_rows[k];
}

void CToolBar::Orient(bool vertical)
{
    m_vertical = vertical;
    // Rows stay rows wherever the bar lies.
    for (QToolBar* row : m_rows)
        row->setOrientation(vertical && m_rowsUsed < 2 ? Qt::Vertical : Qt::Horizontal);
}

BOOL CToolBar::LoadToolBar(UINT id)
{
    return LoadToolBar(std::to_string(id).c_str());
}

BOOL CToolBar::LoadToolBar(const char* name)
{
    const auto bar = LoadToolBarTemplate(name);
    if (!bar)
        return FALSE;
    std::vector<UINT> ids;
    m_images.clear();
    for (const auto& b : bar->buttons) {
        ids.push_back(b.id);
        if (b.id)
            m_images.push_back(b.image);
    }
    return SetButtons(ids.data(), int(ids.size()));
}

BOOL CToolBar::SetButtons(const UINT* ids, int count)
{
    if (count < 0 || !m_toolBar)
        return FALSE;
    m_buttons.clear();
    int image = 0;
    for (int i = 0; i < count; ++i) {
        Button b;
        b.id = ids ? ids[i] : 0;
        if (ids && b.id == ID_SEPARATOR) {
            b.style = TBBS_SEPARATOR;
        } else {
            b.image = image++;
        }
        m_buttons.push_back(b);
    }
    Rebuild();
    return TRUE;
}

BOOL CToolBar::SetButtonInfos(const UINT* ids, const UINT* styles, const int* images, int count)
{
    if (count < 0 || !m_toolBar || (count > 0 && (!ids || !styles || !images)))
        return FALSE;
    m_buttons.clear();
    for (int i = 0; i < count; ++i) {
        Button b;
        b.id = ids[i];
        b.style = styles[i];
        b.image = images[i];
        m_buttons.push_back(b);
    }
    Rebuild();
    return TRUE;
}

void CToolBar::Rebuild()
{
    // Child windows the bar holds stay the bar's: taken out before the
    // tool bar lets go of its items.
    for (const Button& b : m_buttons)
        if (b.id && (b.style & TBBS_SEPARATOR))
            if (CWnd* child = GetDlgItem(int(b.id)); child && child->GetWidget())
                if (child->GetWidget()->parentWidget() != GetWidget())
                    child->GetWidget()->setParent(GetWidget());
    for (QToolBar* row : m_rows)
        row->clear();
    // A wrapped button ends its row; the last button's wrap starts none.
    std::size_t rowIndex = 0;
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        Button& b = m_buttons[i];
        QToolBar* row = Row(rowIndex);
        b.row = row;
        if ((b.style & TBBS_WRAPPED) && i + 1 < m_buttons.size())
            ++rowIndex;
        if (b.style & TBBS_SEPARATOR) {
            // A separator with a command id holds the child window of that
            // id; one with a width is a gap that wide.
            CWnd* child = b.id ? GetDlgItem(int(b.id)) : nullptr;
            if (child && child->GetWidget()) {
                // In a holder of the tool bar's, so that the child outlives
                // the tool bar's items.
                auto* holder = new QWidget;
                auto* layout = new QHBoxLayout(holder);
                layout->setContentsMargins(0, 0, 0, 0);
                // The child keeps its own height, centred, and is as wide as
                // the separator.
                QWidget* w = child->GetWidget();
                w->setFixedSize(b.image > 0 ? b.image : w->width(), w->height());
                layout->addWidget(w, 0, Qt::AlignVCenter);
                if (b.image > 0)
                    holder->setFixedWidth(b.image);
                b.action = row->addWidget(holder);
                child->GetWidget()->show();
            } else if (b.image > 0) {
                auto* gap = new QWidget;
                gap->setFixedWidth(b.image);
                b.action = row->addWidget(gap);
            } else {
                b.action = row->addSeparator();
            }
            continue;
        }
        b.action = row->addAction(QString());
        const int index = int(i);
        const HWND self = m_hWnd;
        QObject::connect(b.action, &QAction::triggered, b.action, [self, index] {
            if (auto* bar = dynamic_cast<CToolBar*>(CWnd::FromHandle(self)))
                bar->Pressed(index);
        });
        QObject::connect(b.action, &QAction::hovered, b.action, [self, index] {
            if (auto* bar = dynamic_cast<CToolBar*>(CWnd::FromHandle(self)))
                bar->PointedAt(index);
        });
        if (QWidget* button = row->widgetForAction(b.action))
            button->installEventFilter(new BarTips(m_hWnd, button));
        Apply(b);
        Size(b);
    }
    m_rowsUsed = rowIndex + 1;
    for (std::size_t k = 1; k < m_rows.size(); ++k)
        m_rows[k]->setVisible(k < m_rowsUsed);
    Orient(m_vertical);
    FitFloatingFrame(this);
}

BOOL CToolBar::LoadBitmap(UINT id)
{
    const QImage strip(QStringLiteral(":/tessaly/bitmaps/%1.png").arg(id));
    if (strip.isNull())
        return FALSE;
    return SetBitmapImage(strip);
}

BOOL CToolBar::SetBitmapImage(const QImage& source)
{
    if (source.isNull())
        return FALSE;
    QImage strip = source.convertToFormat(QImage::Format_ARGB32);
    m_strip = std::make_unique<QImage>(strip);
    // The button face of the strip lets the button's own colour through.
    const QRgb face = qRgb(192, 192, 192);
    for (int y = 0; y < strip.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(strip.scanLine(y));
        for (int x = 0; x < strip.width(); ++x)
            if ((row[x] & 0xFFFFFF) == (face & 0xFFFFFF))
                row[x] = 0;
    }
    const int w = std::max<LONG>(1, m_sizeImage.cx);
    m_cells.clear();
    for (int x = 0; x + w <= strip.width(); x += w)
        m_cells.emplace_back(QPixmap::fromImage(strip.copy(x, 0, w, strip.height())));
    if (m_toolBar)
        for (Button& b : m_buttons)
            if (!(b.style & TBBS_SEPARATOR))
                Apply(b);
    return TRUE;
}

const QImage* CToolBar::GetBitmap() const
{
    return m_strip.get();
}

void CToolBar::RightButtonPressed(CPoint client)
{
    OnRButtonDown(0, client);
}

void CToolBar::Size(const Button& b)
{
    QWidget* button = b.action && b.row ? b.row->widgetForAction(b.action) : nullptr;
    if (!button || (b.style & TBBS_SEPARATOR))
        return;
    if (m_sizeButton.cx > 0 && m_sizeButton.cy > 0)
        button->setFixedSize(m_sizeButton.cx, m_sizeButton.cy);
}

void CToolBar::SetSizes(SIZE button, SIZE image)
{
    m_sizeButton = CSize(std::max<LONG>(0, button.cx), std::max<LONG>(0, button.cy));
    m_sizeImage = CSize(std::max<LONG>(1, image.cx), std::max<LONG>(1, image.cy));
    if (!m_toolBar)
        return;
    for (QToolBar* row : m_rows)
        row->setIconSize(QSize(m_sizeImage.cx, m_sizeImage.cy));
    for (const Button& b : m_buttons)
        Size(b);
}

BOOL CToolBar::GetItemRect(int index, LPRECT rect) const
{
    if (!rect || !m_toolBar || index < 0 || std::size_t(index) >= m_buttons.size())
        return FALSE;
    QWidget* item = GetButtonWidget(index);
    if (!item)
        return FALSE;
    const QPoint at = item->mapTo(GetWidget(), QPoint(0, 0));
    *rect = CRect(at.x(), at.y(), at.x() + item->width(), at.y() + item->height());
    return TRUE;
}

void CToolBar::PointedAt(int index)
{
    if (!(m_dwStyle & CBRS_FLYBY) || index < 0 || std::size_t(index) >= m_buttons.size())
        return;
    const UINT id = m_buttons[std::size_t(index)].id;
    CFrameWnd* frame = topFrame(this);
    if (!frame || !id)
        return;
    HandlerScope scope;
    frame->SendMessage(WM_SETMESSAGESTRING, id, 0);
}

void CToolBar::Apply(Button& b)
{
    QAction* a = b.action;
    if (!a || (b.style & TBBS_SEPARATOR))
        return;
    CString tip;
    if (b.id && LoadString(b.id, tip)) {
        // "prompt\ntip": the tip is the part after the line break.
        const int nl = tip.Find('\n');
        tip = nl >= 0 ? tip.Mid(nl + 1) : tip;
    }
    a->setText(ToQString(tip));
    a->setToolTip(ToQString(tip));
    if (!m_cells.empty()) {
        a->setIcon(b.image >= 0 && std::size_t(b.image) < m_cells.size()
                ? m_cells[std::size_t(b.image)]
                : QIcon());
    } else if (b.image >= 0 && std::size_t(b.image) < m_images.size()) {
        const CString path = ToolBarImagePath(m_images[std::size_t(b.image)]);
        a->setIcon(path.IsEmpty() ? QIcon() : QIcon(ToQString(path)));
    }
    ApplyState(b);
}

void CToolBar::ApplyState(const Button& b)
{
    // Only what differs is set: each change of an action relayouts and
    // repaints its button.
    QAction* a = b.action;
    if (!a || (b.style & TBBS_SEPARATOR))
        return;
    const bool enabled = !(b.style & TBBS_DISABLED);
    const bool checkable = (b.style & TBBS_CHECKBOX) || (b.style & TBBS_CHECKED);
    const bool checked = b.style & TBBS_CHECKED;
    if (a->isEnabled() != enabled)
        a->setEnabled(enabled);
    if (a->isCheckable() != checkable)
        a->setCheckable(checkable);
    if (a->isChecked() != checked)
        a->setChecked(checked);
}

void CToolBar::Pressed(int index)
{
    if (index < 0 || std::size_t(index) >= m_buttons.size())
        return;
    Button& b = m_buttons[std::size_t(index)];
    // The button's check follows its update handler, not the click.
    ApplyState(b);
    const UINT id = b.id;
    CFrameWnd* frame = topFrame(this);
    if (!frame || !id)
        return;
    CTestCmdUI state(id);
    frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
    if (!state.m_bEnabled)
        return;
    HandlerScope scope;
    const HWND self = m_hWnd;
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(id), kCommandFromBar), 0);
    // The command may have taken the bar away.
    if (CWnd::FromHandle(self) == this)
        OnButtonPicked(index);
}

int CToolBar::GetCount() const
{
    return int(m_buttons.size());
}

UINT CToolBar::GetItemID(int index) const
{
    if (index < 0 || std::size_t(index) >= m_buttons.size())
        return ID_SEPARATOR;
    const Button& b = m_buttons[std::size_t(index)];
    return (b.style & TBBS_SEPARATOR) ? ID_SEPARATOR : b.id;
}

int CToolBar::CommandToIndex(UINT id) const
{
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        if (!(m_buttons[i].style & TBBS_SEPARATOR) && m_buttons[i].id == id)
            return int(i);
    return -1;
}

UINT CToolBar::GetButtonStyle(int index) const
{
    if (index < 0 || std::size_t(index) >= m_buttons.size())
        return 0;
    return m_buttons[std::size_t(index)].style;
}

void CToolBar::SetButtonStyle(int index, UINT style)
{
    if (index < 0 || std::size_t(index) >= m_buttons.size())
        return;
    Button& b = m_buttons[std::size_t(index)];
    if (b.style == style)
        return;
    // A separator or a row's end lays the bar out again.
    const UINT layout = (b.style ^ style) & (TBBS_SEPARATOR | TBBS_WRAPPED);
    b.style = style;
    if (layout)
        Rebuild();
    else
        ApplyState(b);
}

void CToolBar::GetButtonInfo(int index, UINT& id, UINT& style, int& image) const
{
    id = GetItemID(index);
    style = GetButtonStyle(index);
    image = index >= 0 && std::size_t(index) < m_buttons.size()
        ? m_buttons[std::size_t(index)].image
        : -1;
}

void CToolBar::SetButtonInfo(int index, UINT id, UINT style, int image)
{
    if (index < 0 || std::size_t(index) >= m_buttons.size())
        return;
    Button& b = m_buttons[std::size_t(index)];
    b.id = id;
    b.style = style;
    b.image = image;
    Rebuild();
}

QWidget* CToolBar::GetButtonWidget(int index) const
{
    if (index < 0 || std::size_t(index) >= m_buttons.size())
        return nullptr;
    const Button& b = m_buttons[std::size_t(index)];
    return b.action && b.row ? b.row->widgetForAction(b.action) : nullptr;
}

QAction* CToolBar::GetButtonAction(int index) const
{
    if (index < 0 || std::size_t(index) >= m_buttons.size())
        return nullptr;
    return m_buttons[std::size_t(index)].action;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    ButtonCmdUI state;
    state.m_bar = this;
    state.m_pOther = this;
    state.m_nIndexMax = UINT(m_buttons.size());
    for (UINT i = 0; i < state.m_nIndexMax; ++i) {
        if (m_buttons[i].style & TBBS_SEPARATOR)
            continue;
        state.m_nIndex = i;
        state.m_nID = m_buttons[i].id;
        state.DoUpdate(target, disableIfNoHandler);
        state.m_nIndexMax = UINT(m_buttons.size());
    }
}

// --- CStatusBar -------------------------------------------------------------

CStatusBar::CStatusBar() = default;
CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    return CreateBar(parent, style, id);
}

int CStatusBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CControlBar::OnCreate(cs) == -1)
        return -1;
    auto* layout = new QHBoxLayout(GetWidget());
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(4);
    JoinFrame(cs->style & WS_VISIBLE);
    return 0;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count)
{
    if (count < 0 || (count > 0 && !ids) || !GetWidget())
        return FALSE;
    for (Pane& p : m_panes)
        delete p.label->parentWidget();
    m_panes.clear();
    auto* layout = static_cast<QHBoxLayout*>(GetWidget()->layout());
    for (int i = 0; i < count; ++i) {
        Pane p;
        p.id = ids[i];
        if (p.id != ID_SEPARATOR)
            LoadString(p.id, p.text);
        auto* place = new StatusPanePlace(GetWidget());
        p.label = place->label;
        p.label->setFrameShape(QFrame::Panel);
        p.label->setFrameShadow(QFrame::Sunken);
        // A pane is as wide as the text it starts with.
        p.width = p.label->fontMetrics().horizontalAdvance(ToQString(p.text));
        layout->addWidget(place);
        m_panes.push_back(p);
        Show(m_panes.back());
    }
    return TRUE;
}

void CStatusBar::Show(Pane& p)
{
    if (!p.label)
        return;
    auto* place = static_cast<StatusPanePlace*>(p.label->parentWidget());
    place->SetText((p.style & SBPS_DISABLED) ? QString() : ToQString(p.text));
    const QFrame::Shape shape = (p.style & SBPS_NOBORDERS) ? QFrame::NoFrame : QFrame::Panel;
    if (p.label->frameShape() != shape)
        p.label->setFrameShape(shape);
    const QFrame::Shadow shadow = (p.style & SBPS_POPOUT) ? QFrame::Raised : QFrame::Sunken;
    if (p.label->frameShadow() != shadow)
        p.label->setFrameShadow(shadow);
    const bool stretch = p.style & SBPS_STRETCH;
    if (stretch) {
        p.label->setMinimumWidth(0);
        p.label->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        const int margins = 2 * p.label->frameWidth() + 4;
        p.label->setFixedWidth(std::max(0, p.width) + margins);
    }
    place->setMinimumSize(p.label->minimumSize());
    place->setMaximumSize(p.label->maximumSize());
    auto* layout = static_cast<QHBoxLayout*>(GetWidget()->layout());
    const int index = layout->indexOf(place);
    if (layout->stretch(index) != (stretch ? 1 : 0))
        layout->setStretchFactor(place, stretch ? 1 : 0);
    place->LabelChanged();
}

int CStatusBar::CommandToIndex(UINT id) const
{
    for (std::size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].id == id)
            return int(i);
    return -1;
}

UINT CStatusBar::GetItemID(int index) const
{
    return index >= 0 && std::size_t(index) < m_panes.size() ? m_panes[std::size_t(index)].id
                                                             : ID_SEPARATOR;
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const
{
    id = 0;
    style = 0;
    width = 0;
    if (index < 0 || std::size_t(index) >= m_panes.size())
        return;
    const Pane& p = m_panes[std::size_t(index)];
    id = p.id;
    style = p.style;
    width = p.width;
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width)
{
    if (index < 0 || std::size_t(index) >= m_panes.size())
        return;
    Pane& p = m_panes[std::size_t(index)];
    p.id = id;
    p.style = style;
    p.width = std::max(0, width);
    Show(p);
}

UINT CStatusBar::GetPaneStyle(int index) const
{
    return index >= 0 && std::size_t(index) < m_panes.size() ? m_panes[std::size_t(index)].style
                                                             : 0;
}

void CStatusBar::SetPaneStyle(int index, UINT style)
{
    if (index < 0 || std::size_t(index) >= m_panes.size())
        return;
    Pane& p = m_panes[std::size_t(index)];
    if (p.style == style)
        return;
    p.style = style;
    Show(p);
}

BOOL CStatusBar::SetPaneText(int index, const char* text, BOOL)
{
    if (index < 0 || std::size_t(index) >= m_panes.size())
        return FALSE;
    Pane& p = m_panes[std::size_t(index)];
    const char* now = text ? text : "";
    if (p.text == now)
        return TRUE;
    p.text = now;
    // The pane's frame and width follow its style and width alone, which
    // the last Show set: a new text changes only what the label is to show
    // (the prompt and the point count change several times a click).
    if (p.label && !(p.style & SBPS_DISABLED))
        static_cast<StatusPanePlace*>(p.label->parentWidget())->SetText(ToQString(p.text));
    return TRUE;
}

CString CStatusBar::GetPaneText(int index) const
{
    return index >= 0 && std::size_t(index) < m_panes.size() ? m_panes[std::size_t(index)].text
                                                             : CString();
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL)
{
    PaneCmdUI state;
    state.m_bar = this;
    state.m_pOther = this;
    state.m_nIndexMax = UINT(m_panes.size());
    for (UINT i = 0; i < state.m_nIndexMax; ++i) {
        state.m_nIndex = i;
        state.m_nID = m_panes[i].id;
        // The panes without a handler keep their state.
        state.DoUpdate(target, FALSE);
        state.m_nIndexMax = UINT(m_panes.size());
    }
}

// --- The frame's bars -------------------------------------------------------

void CFrameWnd::AddControlBar(CControlBar* bar)
{
    QMainWindow* main = m_frame->main;
    QWidget* w = bar->GetWidget();
    if (!main || !w)
        return;
    m_listControlBars.push_back(bar);
    if (dynamic_cast<CStatusBar*>(bar)) {
        QStatusBar* area = main->statusBar();
        area->setSizeGripEnabled(false);
        area->addWidget(w, 1);
        bar->m_container = area;
        new BarFollower(w, area);
        return;
    }
    auto* dock = new QDockWidget(main);
    // The separators between docks show their cursor on hover (CFrameWnd::OnCreate).
    main->setAttribute(Qt::WA_Hover, true);
    dock->setObjectName(QString("Bar%1").arg(bar->GetDlgCtrlID()));
    dock->setWindowTitle(w->windowTitle());
    dock->setWidget(w);
    DressDock(dock, -1);
    bar->m_container = dock;
    new BarFollower(w, dock, bar->GetSafeHwnd());
    // A bar the user drags to another side or floats is recorded there.
    const HWND barHandle = bar->GetSafeHwnd();
    const HWND frameHandle = m_hWnd;
    auto noteDocked = [barHandle, frameHandle](int side) {
        auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(frameHandle));
        if (!frame)
            return;
        auto& rows = frame->m_frame->rows;
        if (side >= 0)
            for (const auto& row : rows[std::size_t(side)])
                if (std::find(row.begin(), row.end(), barHandle) != row.end())
                    return;
        for (auto& sideRows : rows) {
            for (auto& row : sideRows)
                std::erase(row, barHandle);
            std::erase_if(sideRows, [](const auto& row) { return row.empty(); });
        }
        if (side >= 0)
            rows[std::size_t(side)].push_back({ barHandle });
    };
    QObject::connect(dock, &QDockWidget::dockLocationChanged, dock,
        [noteDocked, barHandle](Qt::DockWidgetArea area) {
            const int side = area == Qt::TopDockWidgetArea ? 0
                : area == Qt::LeftDockWidgetArea           ? 1
                : area == Qt::RightDockWidgetArea          ? 2
                : area == Qt::BottomDockWidgetArea         ? 3
                                                           : -1;
            noteDocked(side);
            if (auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandle(barHandle))) {
                if (auto* dock = qobject_cast<QDockWidget*>(bar->m_container); dock && side >= 0)
                    DressDock(dock, side);
                orient(bar, side);
            }
        });
    QObject::connect(
        dock, &QDockWidget::topLevelChanged, dock, [noteDocked, barHandle](bool floating) {
            if (!floating)
                return;
            noteDocked(-1);
            if (auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandle(barHandle))) {
                if (auto* dock = qobject_cast<QDockWidget*>(bar->m_container))
                    DressDock(dock, -1);
                orient(bar, -1);
            }
        });
    bar->EnableDocking(0);
    // A bar stays at its side until it may dock elsewhere.
    const DWORD align = bar->m_dwStyle & CBRS_ALIGN_ANY;
    const UINT site = (align & CBRS_ALIGN_BOTTOM) ? AFX_IDW_DOCKBAR_BOTTOM
        : (align & CBRS_ALIGN_LEFT)               ? AFX_IDW_DOCKBAR_LEFT
        : (align & CBRS_ALIGN_RIGHT)              ? AFX_IDW_DOCKBAR_RIGHT
                                                  : AFX_IDW_DOCKBAR_TOP;
    DockControlBar(bar, site);
}

void CFrameWnd::RemoveControlBar(CControlBar* bar)
{
    std::erase(m_listControlBars, bar);
    const HWND h = bar->GetSafeHwnd();
    for (auto& side : m_frame->rows) {
        for (auto& row : side)
            std::erase(row, h);
        std::erase_if(side, [](const auto& row) { return row.empty(); });
    }
}

CControlBar* CFrameWnd::GetControlBar(UINT id) const
{
    for (CControlBar* bar : m_listControlBars)
        if (UINT(bar->GetDlgCtrlID()) == id)
            return bar;
    return nullptr;
}

void CFrameWnd::EnableDocking(DWORD dockStyle)
{
    m_dockStyle = dockStyle & CBRS_ALIGN_ANY;
}

int DockSideOfId(UINT dockBarId)
{
    switch (dockBarId) {
    case AFX_IDW_DOCKBAR_TOP:
        return 0;
    case AFX_IDW_DOCKBAR_LEFT:
        return 1;
    case AFX_IDW_DOCKBAR_RIGHT:
        return 2;
    case AFX_IDW_DOCKBAR_BOTTOM:
        return 3;
    default:
        return -1;
    }
}

namespace {

constexpr Qt::DockWidgetArea kAreas[4] = { Qt::TopDockWidgetArea, Qt::LeftDockWidgetArea,
    Qt::RightDockWidgetArea, Qt::BottomDockWidgetArea };
constexpr UINT kSiteIds[4]
    = { AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT, AFX_IDW_DOCKBAR_BOTTOM };
constexpr DWORD kSiteAlign[4]
    = { CBRS_ALIGN_TOP, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT, CBRS_ALIGN_BOTTOM };

void orient(CControlBar* bar, int side)
{
    if (auto* tb = dynamic_cast<CToolBar*>(bar))
        tb->Orient(side == 1 || side == 2);
    // A dialog bar keeps its template's height along the top or bottom and
    // its width at a side, and is as long as its side; floating, its size.
    if (auto* db = dynamic_cast<CDialogBar*>(bar)) {
        QWidget* w = db->GetWidget();
        const CSize size = db->m_sizeDefault;
        w->setMinimumSize(size.cx, size.cy);
        w->setMaximumSize(side == 1 || side == 2 ? size.cx : QWIDGETSIZE_MAX,
            side == 0 || side == 3 ? size.cy : QWIDGETSIZE_MAX);
        if (side < 0)
            w->setMaximumSize(size.cx, size.cy);
    }
}

} // namespace

void CFrameWnd::DockControlBar(CControlBar* bar, UINT dockBarId, LPCRECT)
{
    QMainWindow* main = m_frame->main;
    auto* dock = bar ? qobject_cast<QDockWidget*>(bar->m_container) : nullptr;
    if (!main || !dock)
        return;
    int side = DockSideOfId(dockBarId);
    if (side < 0) {
        // The first side, in the order top, bottom, left, right, that both
        // the bar and the frame allow.
        const DWORD allowed = bar->m_dwDockStyle & (m_dockStyle ? m_dockStyle : CBRS_ALIGN_ANY);
        for (int s : { 0, 3, 1, 2 })
            if (allowed & kSiteAlign[s]) {
                side = s;
                break;
            }
        if (side < 0)
            return;
    }
    RemoveControlBar(bar);
    m_listControlBars.push_back(bar);
    // Each docking without a place starts a new row of its side.
    m_frame->rows[std::size_t(side)].push_back({ bar->GetSafeHwnd() });
    const bool wasHidden = dock->isHidden();
    dock->setFloating(false);
    main->removeDockWidget(dock);
    main->addDockWidget(kAreas[side], dock, side == 0 || side == 3 ? Qt::Vertical : Qt::Horizontal);
    DressDock(dock, side);
    dock->setVisible(!wasHidden && !bar->GetWidget()->isHidden());
    orient(bar, side);
}

void CFrameWnd::FloatControlBar(CControlBar* bar, CPoint point, DWORD)
{
    auto* dock = bar ? qobject_cast<QDockWidget*>(bar->m_container) : nullptr;
    if (!dock)
        return;
    RemoveControlBar(bar);
    m_listControlBars.push_back(bar);
    const bool hidden = bar->GetWidget()->isHidden();
    dock->setFloating(true);
    DressDock(dock, -1);
    dock->move(point.x, point.y);
    dock->setVisible(!hidden);
    orient(bar, -1);
    FitFloatingFrame(bar);
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL)
{
    if (!bar || !bar->GetSafeHwnd())
        return;
    bar->ShowWindow(show ? SW_SHOW : SW_HIDE);
    if (bar->m_container)
        bar->m_container->setVisible(show);
    if (show)
        FitFloatingFrame(bar);
    RecalcLayout();
}

void CFrameWnd::SaveBarState(const char* profileName) const
{
    if (!profileName || !*profileName)
        return;
    const CString name(profileName);
    int entry = 0;
    auto section = [&name](int i) {
        CString s;
        s.Format("%s-Bar%d", name.GetString(), i);
        return s;
    };
    // The sides first, with their rows of bars (each row ends with a 0),
    // then every bar.
    for (int side = 0; side < 4; ++side) {
        const auto& rows = m_frame->rows[std::size_t(side)];
        if (rows.empty())
            continue;
        const CString s = section(entry++);
        WriteProfileString(s, nullptr, nullptr);
        WriteProfileInt(s, "BarID", int(kSiteIds[side]));
        int n = 0;
        for (const auto& row : rows) {
            for (HWND h : row) {
                CString key;
                key.Format("Bar#%d", n++);
                const CWnd* bar = CWnd::FromHandle(h);
                WriteProfileInt(s, key, bar ? bar->GetDlgCtrlID() : 0);
            }
            CString key;
            key.Format("Bar#%d", n++);
            WriteProfileInt(s, key, 0);
        }
        WriteProfileInt(s, "Bars", n);
    }
    for (CControlBar* bar : m_listControlBars) {
        if (!qobject_cast<QDockWidget*>(bar->m_container) && !dynamic_cast<CStatusBar*>(bar))
            continue;
        const CString s = section(entry++);
        WriteProfileString(s, nullptr, nullptr);
        WriteProfileInt(s, "BarID", bar->GetDlgCtrlID());
        WriteProfileInt(
            s, "Visible", bar->GetWidget()->isHidden() || bar->m_container->isHidden() ? 0 : 1);
        if (bar->IsFloating()) {
            const QPoint at = bar->m_container->pos();
            WriteProfileInt(s, "Floating", 1);
            WriteProfileInt(s, "XPos", at.x());
            WriteProfileInt(s, "YPos", at.y());
        }
    }
    // Entries left from a longer layout saved before go.
    for (int i = entry; GetProfileInt(section(i), "BarID", 0) != 0; ++i)
        WriteProfileString(section(i), nullptr, nullptr);
    CString summary;
    summary.Format("%s-Summary", name.GetString());
    WriteProfileInt(summary, "Bars", entry);
}

void CFrameWnd::LoadBarState(const char* profileName)
{
    if (!profileName || !*profileName)
        return;
    const CString name(profileName);
    CString summary;
    summary.Format("%s-Summary", name.GetString());
    // Entries name bars and sides; a count beyond what a frame can hold is
    // cut, and an entry that names nothing known is passed over.
    constexpr int kMaxEntries = 1024;
    const int count = std::clamp(int(GetProfileInt(summary, "Bars", 0)), 0, kMaxEntries);
    auto section = [&name](int i) {
        CString s;
        s.Format("%s-Bar%d", name.GetString(), i);
        return s;
    };
    struct BarEntry {
        CControlBar* bar;
        bool visible;
        bool floating;
        CPoint at;
    };
    std::vector<BarEntry> bars;
    for (int i = 0; i < count; ++i) {
        const CString s = section(i);
        const UINT id = GetProfileInt(s, "BarID", 0);
        const int side = DockSideOfId(id);
        if (side >= 0) {
            const int n = std::clamp(int(GetProfileInt(s, "Bars", 0)), 0, kMaxEntries);
            bool newRow = true;
            for (int k = 0; k < n; ++k) {
                CString key;
                key.Format("Bar#%d", k);
                const UINT barId = GetProfileInt(s, key, 0);
                CControlBar* bar = barId ? GetControlBar(barId) : nullptr;
                if (!barId) {
                    newRow = true;
                    continue;
                }
                if (!bar || !qobject_cast<QDockWidget*>(bar->m_container))
                    continue;
                if (newRow) {
                    DockControlBar(bar, kSiteIds[side]);
                    newRow = false;
                    continue;
                }
                // Further bars of a row go beside the row's last one.
                auto& rows = m_frame->rows[std::size_t(side)];
                HWND last = rows.back().back();
                RemoveControlBar(bar);
                m_listControlBars.push_back(bar);
                rows.back().push_back(bar->GetSafeHwnd());
                auto* dock = static_cast<QDockWidget*>(bar->m_container);
                auto* beside = CWnd::FromHandle(last);
                auto* besideBar = dynamic_cast<CControlBar*>(beside);
                dock->setFloating(false);
                if (besideBar && qobject_cast<QDockWidget*>(besideBar->m_container))
                    m_frame->main->splitDockWidget(
                        static_cast<QDockWidget*>(besideBar->m_container), dock,
                        side == 0 || side == 3 ? Qt::Horizontal : Qt::Vertical);
                orient(bar, side);
            }
        } else if (CControlBar* bar = id ? GetControlBar(id) : nullptr) {
            bars.push_back(
                { bar, GetProfileInt(s, "Visible", 1) != 0, GetProfileInt(s, "Floating", 0) != 0,
                    CPoint(int(GetProfileInt(s, "XPos", 0)), int(GetProfileInt(s, "YPos", 0))) });
        }
    }
    for (const BarEntry& e : bars) {
        if (e.floating)
            FloatControlBar(e.bar, e.at);
        ShowControlBar(e.bar, e.visible, FALSE);
    }
}
