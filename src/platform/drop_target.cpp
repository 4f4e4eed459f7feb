// Drop targets over Qt's drag and drop events on a window's widget, and
// data sources dragged with QDrag.
#include "platform/drop_target.h"

#include "platform/clipboard_mime.h"
#include "platform/cstring_qt.h"
#include "platform/wnd.h"
#include "platform/wnd_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cstring>

// Carries drags both ways between Qt events and handlers that think in clipboard formats. On the
// receiving side a filter on the window's widget wraps the event's data in a COleDataObject,
// checks it with Takes and translates keys, point and effect for the target. On the sending side
// COleDataSource holds blocks by format, turns them into a QMimeData and runs QDrag or a nested
// loop that sends the drag events itself. COleDataObject only borrows the data and the list of
// endings, so both must outlive it; an empty list filters nothing.
COleDataObject::COleDataObject(const QMimeData* data, const std::vector<CString>* fileTypes)
    : m_data(data)
    , m_fileTypes(fileTypes && !fileTypes->empty() ? fileTypes : nullptr)
{
}

// A link, a folder or a name that no longer exists is no file to open, so a
// drag of them is refused before a target's handlers see it.
std::vector<CString> COleDataObject::GetFiles() const
{
    std::vector<CString> files;
    if (!m_data || !m_data->hasFormat(QStringLiteral("text/uri-list")))
        return files;
    for (const QUrl& url : m_data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (!QFileInfo(path).isFile())
            continue;
        // Without a list of endings this test is skipped; with one, a single match is enough and
        // case does not count, so ".abc" lets "/d/X.ABC" through.
        if (m_fileTypes
            && std::none_of(m_fileTypes->begin(), m_fileTypes->end(), [&](const CString& type) {
                   return path.endsWith(ToQString(type), Qt::CaseInsensitive);
               }))
            continue;
        files.push_back(FromQString(path));
    }
    return files;
}

BOOL COleDataObject::IsDataAvailable(UINT format) const
{
    if (!m_data)
        return FALSE;
    // Files count as available only if GetFiles keeps at least one, so a drag of folders alone is
    // refused although it carries a URI list.
    if (format == CF_HDROP)
        return !GetFiles().empty();
    return HasFormatData(m_data, format);
}

HGLOBAL COleDataObject::GetGlobalData(UINT format) const
{
    // A file list is not handed out as a block; handlers get the files from GetFiles.
    if (!IsDataAvailable(format) || format == CF_HDROP)
        return nullptr;
    const std::optional<QByteArray> data = FormatDataOf(m_data, format);
    if (!data)
        return nullptr;
    const QByteArray& bytes = *data;
    // At least one byte is asked for, so that empty data still gets a block of its own; the copy
    // is then skipped. The handle is not kept here, so freeing it falls to the caller.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::max<std::size_t>(1, std::size_t(bytes.size())));
    if (void* p = block ? GlobalLock(block) : nullptr) {
        if (!bytes.isEmpty())
            std::memcpy(p, bytes.constData(), std::size_t(bytes.size()));
        GlobalUnlock(block);
    }
    return block;
}

namespace {

DWORD KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    DWORD state = 0;
    if (buttons & Qt::LeftButton)
        state |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        state |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        state |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        state |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        state |= MK_CONTROL;
    return state;
}

// An effect can have several bits set and the first match wins: copy and move together give
// MoveAction. An effect with none of the three bits gives IgnoreAction.
Qt::DropAction ActionOf(DROPEFFECT effect)
{
    return effect & DROPEFFECT_MOVE ? Qt::MoveAction
        : effect & DROPEFFECT_COPY  ? Qt::CopyAction
        : effect & DROPEFFECT_LINK  ? Qt::LinkAction
                                    : Qt::IgnoreAction;
}

// Actions are compared whole, not bit by bit, so a value other than these three, such as
// TargetMoveAction, counts as no effect.
DROPEFFECT EffectOf(Qt::DropAction action)
{
    return action == Qt::MoveAction ? DROPEFFECT_MOVE
        : action == Qt::CopyAction  ? DROPEFFECT_COPY
        : action == Qt::LinkAction  ? DROPEFFECT_LINK
                                    : DROPEFFECT_NONE;
}

} // namespace

// Turns the widget's drag events into the target's handlers.
class DropFilter : public QObject {
public:
    explicit DropFilter(COleDropTarget* target)
        : m_target(target)
    {
    }

    // Returning true ends the event here, so the widget's own drag handlers do not see it. The
    // window is looked up from the handle on each event; when none is found, the event passes on
    // untouched.
    bool eventFilter(QObject*, QEvent* event) override
    {
        CWnd* wnd = CWnd::FromHandle(m_target->m_hWnd);
        if (!wnd)
            return false;
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
            auto* e = static_cast<QDragMoveEvent*>(event);
            COleDataObject data(e->mimeData(), &m_target->m_fileTypes);
            DROPEFFECT effect = DROPEFFECT_NONE;
            if (m_target->Takes(data)) {
                HandlerScope scope;
                const DWORD keys = KeyState(e->buttons(), e->modifiers());
                const CPoint at = ClientPoint(wnd, e->position().toPoint());
                effect = event->type() == QEvent::DragEnter
                    ? m_target->OnDragEnter(wnd, &data, keys, at)
                    : m_target->OnDragOver(wnd, &data, keys, at);
            }
            // Kept for the Drop case, which carries it out. A refusal is stored too, so that an
            // earlier yes does not outlast it.
            m_effect = effect;
            if (effect == DROPEFFECT_NONE) {
                e->ignore();
            } else {
                // The chosen action may differ from the proposed one, so accept() has to follow;
                // acceptProposedAction() would put the proposed action back.
                e->setDropAction(ActionOf(effect));
                e->accept();
            }
            return true;
        }
        case QEvent::DragLeave: {
            // Forgets the answer, so that it does not carry over into the next drag over this
            // window.
            m_effect = DROPEFFECT_NONE;
            HandlerScope scope;
            m_target->OnDragLeave(wnd);
            return true;
        }
        case QEvent::Drop: {
            // The drop takes the effect the target chose over the window
            // last, whatever the windowing system proposes, and the drag is
            // told what the target really did.
            auto* e = static_cast<QDropEvent*>(event);
            COleDataObject data(e->mimeData(), &m_target->m_fileTypes);
            // Read before the field is cleared below. Without a stored effect the event's own
            // action stands in, so such a drop can still reach OnDrop.
            const DROPEFFECT effect
                = m_effect != DROPEFFECT_NONE ? m_effect : EffectOf(e->dropAction());
            m_effect = DROPEFFECT_NONE;
            bool taken = false;
            if (m_target->Takes(data)) {
                HandlerScope scope;
                taken = m_target->OnDrop(
                    wnd, &data, effect, ClientPoint(wnd, e->position().toPoint()));
            }
            if (taken) {
                e->setDropAction(ActionOf(effect));
                e->accept();
            } else {
                // Reports that nothing was done: DoDragDrop then returns DROPEFFECT_NONE, and a
                // source that meant to move its data knows to keep it.
                e->setDropAction(Qt::IgnoreAction);
                e->ignore();
            }
            return true;
        }
        default:
            return false;
        }
    }

private:
    static CPoint ClientPoint(CWnd* wnd, QPoint widgetPoint)
    {
        // The event's point is relative to the widget, the handlers want one relative to the
        // client area. Going through screen coordinates converts it even where the two origins
        // differ.
        const QPoint global = wnd->GetWidget()->mapToGlobal(widgetPoint);
        POINT p { global.x(), global.y() };
        wnd->ScreenToClient(&p);
        return p;
    }

    // Not owned: the target owns this filter and destroys it in Revoke.
    COleDropTarget* m_target;
    // What the target answered to the last drag enter or move.
    DROPEFFECT m_effect = DROPEFFECT_NONE;
};

COleDropTarget::COleDropTarget() = default;

COleDropTarget::~COleDropTarget()
{
    Revoke();
}

// A target serves one window at a time: a second call fails until Revoke has cleared the handle.
// The target owns the filter and the widget merely refers to it, so the target must stay alive or
// be revoked while drags can arrive.
BOOL COleDropTarget::Register(CWnd* wnd)
{
    if (!wnd || !wnd->GetWidget() || m_hWnd)
        return FALSE;
    m_hWnd = wnd->GetSafeHwnd();
    m_filter = std::make_unique<DropFilter>(this);
    wnd->GetWidget()->setAcceptDrops(true);
    wnd->GetWidget()->installEventFilter(m_filter.get());
    return TRUE;
}

// May be called twice or without a Register. The widget is touched only when the handle still
// leads to a window, but the filter and the handle are dropped in either case, after which
// Register works again.
void COleDropTarget::Revoke()
{
    if (CWnd* wnd = CWnd::FromHandle(m_hWnd); wnd && wnd->GetWidget() && m_filter) {
        wnd->GetWidget()->removeEventFilter(m_filter.get());
        wnd->GetWidget()->setAcceptDrops(false);
    }
    m_filter.reset();
    m_hWnd = nullptr;
}

void COleDropTarget::AcceptFormat(UINT format)
{
    if (std::find(m_formats.begin(), m_formats.end(), format) == m_formats.end())
        m_formats.push_back(format);
}

// Endings narrow down which files count but do not make the target take files: CF_HDROP must also
// be added with AcceptFormat, since Takes goes through m_formats.
void COleDropTarget::AcceptFileType(const char* ending)
{
    if (ending && *ending
        && std::find(m_fileTypes.begin(), m_fileTypes.end(), CString(ending)) == m_fileTypes.end())
        m_fileTypes.push_back(ending);
}

// With no accepted format this is false, and the filter then refuses the drag without calling
// OnDragEnter, OnDragOver or OnDrop.
bool COleDropTarget::Takes(const COleDataObject& data) const
{
    return std::any_of(
        m_formats.begin(), m_formats.end(), [&](UINT f) { return data.IsDataAvailable(f); });
}

// Entering is answered like moving, so a derived target that overrides only OnDragOver gives one
// answer for both.
DROPEFFECT COleDropTarget::OnDragEnter(
    CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point)
{
    return OnDragOver(wnd, data, keyState, point);
}

DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

void COleDropTarget::OnDragLeave(CWnd*)
{
}

BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint)
{
    return FALSE;
}

// --- The drag side ----------------------------------------------------------

namespace {

// Platforms whose drag does nothing (offscreen, minimal): the drag runs in
// this program, among its own windows, with the same Qt drag events a
// system drag delivers, so that drop targets see no difference.
class InProcessDrag : public QObject {
public:
    InProcessDrag(const QMimeData* data, Qt::DropActions actions)
        : m_data(data)
        , m_actions(actions)
    {
    }

    // The filter sits on the application, so it sees mouse and key events before the widgets they
    // are meant for. The nested loop blocks the caller until Finish quits it; should it end some
    // other way, the result is still IgnoreAction.
    Qt::DropAction Run()
    {
        qApp->installEventFilter(this);
        m_loop.exec();
        qApp->removeEventFilter(this);
        return m_result;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            MoveTo(e->globalPosition().toPoint(), e->buttons(), e->modifiers());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            // In a release event buttons() no longer holds the released button. It is added for
            // this last move, so that the target sees the drag as still held, while the drop gets
            // the state after the release.
            MoveTo(e->globalPosition().toPoint(), e->buttons() | e->button(), e->modifiers());
            Drop(e->buttons(), e->modifiers());
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        case QEvent::KeyPress:
            // Escape cancels the drag; other keys are swallowed, so that no widget acts on them
            // meanwhile.
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                Leave();
                Finish(Qt::IgnoreAction);
            }
            return true;
        // The drag events sent by this class pass through this filter as well and must go on to
        // their widgets.
        default:
            return false;
        }
    }

private:
    // The widget that takes drops under a screen point, if any.
    static QWidget* TargetAt(QPoint global)
    {
        QWidget* w = QApplication::widgetAt(global);
        if (!w) {
            // Platforms that do not report windows under a point: the
            // program's own windows, the one shown last on top.
            const auto tops = QApplication::topLevelWidgets();
            for (auto it = tops.rbegin(); it != tops.rend() && !w; ++it) {
                QWidget* top = *it;
                if (!top->isVisible() || !top->geometry().contains(global))
                    continue;
                QWidget* child = top->childAt(top->mapFromGlobal(global));
                w = child ? child : top;
            }
        }
        // Climbs from the innermost widget to the nearest one that accepts drops, but stops at the
        // window, so that a dialog does not pass the drag on to its parent.
        while (w && !w->acceptDrops() && !w->isWindow())
            w = w->parentWidget();
        return w && w->acceptDrops() ? w : nullptr;
    }

    void MoveTo(QPoint global, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
    {
        if (m_done)
            return;
        m_at = global;
        QWidget* target = TargetAt(global);
        // Moving onto another widget is a leave for the old one and an enter for the new one, with
        // no move event until the pointer moves again. A destroyed target reads as null here,
        // because m_target is a QPointer.
        if (target != m_target) {
            Leave();
            m_target = target;
            m_accepted = false;
            if (!target)
                return;
            QDragEnterEvent enter(
                target->mapFromGlobal(global), m_actions, m_data, buttons, modifiers);
            QApplication::sendEvent(target, &enter);
            m_entered = true;
            m_accepted = enter.isAccepted();
            m_action = enter.dropAction();
            return;
        }
        if (!target || !m_entered)
            return;
        QDragMoveEvent move(target->mapFromGlobal(global), m_actions, m_data, buttons, modifiers);
        // Starts from the action agreed on last, so that a handler which accepts without choosing
        // an action keeps it.
        move.setDropAction(m_action);
        QApplication::sendEvent(target, &move);
        m_accepted = move.isAccepted();
        m_action = move.dropAction();
    }

    void Leave()
    {
        // A leave goes only to a widget that was sent an enter, whether it accepted or not, so the
        // two stay paired.
        if (m_target && m_entered) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(m_target, &leave);
        }
        m_target = nullptr;
        m_entered = false;
        m_accepted = false;
    }

    void Drop(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
    {
        if (m_done)
            return;
        // The release handler calls MoveTo first, so m_accepted is the answer for the very spot of
        // the drop. A target that refused gets a leave instead of a drop.
        if (!m_target || !m_accepted) {
            Leave();
            Finish(Qt::IgnoreAction);
            return;
        }
        QWidget* target = m_target;
        QDropEvent drop(
            QPointF(target->mapFromGlobal(m_at)), m_actions, m_data, buttons, modifiers);
        drop.setDropAction(m_action);
        QApplication::sendEvent(target, &drop);
        m_target = nullptr;
        Finish(drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction);
    }

    void Finish(Qt::DropAction result)
    {
        // Makes later calls of MoveTo and Drop return at once, since mouse events can still arrive
        // before Run removes the filter.
        m_done = true;
        m_result = result;
        m_loop.quit();
    }

    // Borrowed from DoDragDrop, which keeps the data alive until Run has returned.
    const QMimeData* m_data;
    Qt::DropActions m_actions;
    QPointer<QWidget> m_target;
    bool m_entered = false;
    bool m_accepted = false;
    bool m_done = false;
    Qt::DropAction m_action = Qt::IgnoreAction;
    Qt::DropAction m_result = Qt::IgnoreAction;
    QPoint m_at; // where the pointer is, on the screen
    QEventLoop m_loop;
};

bool PlatformDrags()
{
    const QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}

} // namespace

COleDataSource::COleDataSource() = default;
COleDataSource::~COleDataSource() = default;

void COleDataSource::CacheGlobalData(UINT format, HGLOBAL block)
{
    if (!block)
        return;
    // Adopted before the checks, so the block has passed to the source even when its format or
    // bytes are refused below; the caller must not go on using the handle.
    GlobalBlock owned = GlobalBlock::Adopt(block);
    QByteArray bytes;
    if (GlobalBlock::Guard lock = owned.Lock())
        bytes = QByteArray(static_cast<const char*>(lock.data()), qsizetype(lock.size()));
    if (!IsCarriedFormat(format) || !IsReadableFormatData(format, bytes))
        return;
    // A block cached earlier for the same format is replaced.
    m_data[format] = std::move(owned);
}

void COleDataSource::Empty()
{
    m_data.clear();
}

BOOL COleDataSource::IsCached(UINT format) const
{
    return m_data.count(format) != 0;
}

QMimeData* COleDataSource::MakeMimeData() const
{
    // Made without a parent, so the receiver has to own it: the clipboard and QDrag take it over,
    // and the in-process drag holds it in a unique_ptr. The bytes are copied, so the cached blocks
    // stay usable for another call.
    auto* data = new QMimeData;
    for (const auto& [format, block] : m_data)
        if (GlobalBlock::Guard lock = block.Lock())
            PutFormatData(data, format,
                QByteArray(static_cast<const char*>(lock.data()), qsizetype(lock.size())));
    return data;
}

void COleDataSource::SetClipboard()
{
    // A program with only a QCoreApplication has no clipboard; the cast then gives null and no
    // data object is made.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        app->clipboard()->setMimeData(MakeMimeData());
}

DROPEFFECT COleDataSource::DoDragDrop(DWORD okEffects)
{
    Qt::DropActions actions;
    if (okEffects & DROPEFFECT_COPY)
        actions |= Qt::CopyAction;
    if (okEffects & DROPEFFECT_MOVE)
        actions |= Qt::MoveAction;
    if (okEffects & DROPEFFECT_LINK)
        actions |= Qt::LinkAction;
    // Both ways of dragging look up widgets, so a QApplication is required; a drag with no allowed
    // effect or no data ends before it starts.
    if (!actions || m_data.empty() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return DROPEFFECT_NONE;
    Qt::DropAction result = Qt::IgnoreAction;
    if (PlatformDrags()) {
        // The source is the widget holding the mouse, else the one under the pointer, else the
        // application, so that QDrag always gets an object.
        QObject* source = QWidget::mouseGrabber();
        if (!source)
            source = QApplication::widgetAt(QCursor::pos());
        if (!source)
            source = qApp;
        // Created on the heap and not deleted here, because Qt disposes of a QDrag itself once the
        // drag is over.
        auto* drag = new QDrag(source);
        drag->setMimeData(MakeMimeData());
        result = drag->exec(actions);
    } else {
        std::unique_ptr<QMimeData> data(MakeMimeData());
        InProcessDrag drag(data.get(), actions);
        result = drag.Run();
    }
    // Masks out an effect the caller did not allow: if only copying is permitted and a target
    // reports a move, the result is DROPEFFECT_NONE, and the caller does not delete data it only
    // offered for copying.
    return EffectOf(result) & okEffects;
}
