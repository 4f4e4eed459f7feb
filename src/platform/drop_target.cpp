// Drop targets over Qt's drag and drop events on a window's widget.
#include "platform/drop_target.h"

#include "platform/cstring_qt.h"
#include "platform/wnd.h"
#include "platform/wnd_widget.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cstring>

COleDataObject::COleDataObject(const QMimeData* data)
    : m_data(data)
{
}

std::vector<CString> COleDataObject::GetFiles() const
{
    std::vector<CString> files;
    if (!m_data || !m_data->hasUrls())
        return files;
    for (const QUrl& url : m_data->urls())
        if (url.isLocalFile())
            files.push_back(FromQString(url.toLocalFile()));
    return files;
}

BOOL COleDataObject::IsDataAvailable(UINT format) const
{
    if (!m_data)
        return FALSE;
    if (format == CF_HDROP)
        return !GetFiles().empty();
    if (format == CF_TEXT)
        return m_data->hasText();
    const CString mime = ClipboardFormatMimeType(format);
    return !mime.IsEmpty() && m_data->hasFormat(ToQString(mime));
}

HGLOBAL COleDataObject::GetGlobalData(UINT format) const
{
    if (!IsDataAvailable(format) || format == CF_HDROP)
        return nullptr;
    QByteArray bytes;
    if (format == CF_TEXT) {
        bytes = m_data->text().toUtf8();
        bytes.append('\0');
    } else {
        bytes = m_data->data(ToQString(ClipboardFormatMimeType(format)));
    }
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

Qt::DropAction ActionOf(DROPEFFECT effect)
{
    return effect & DROPEFFECT_MOVE ? Qt::MoveAction
        : effect & DROPEFFECT_COPY  ? Qt::CopyAction
        : effect & DROPEFFECT_LINK  ? Qt::LinkAction
                                    : Qt::IgnoreAction;
}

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

    bool eventFilter(QObject*, QEvent* event) override
    {
        CWnd* wnd = CWnd::FromHandle(m_target->m_hWnd);
        if (!wnd)
            return false;
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* e = static_cast<QDragMoveEvent*>(event);
            COleDataObject data(e->mimeData());
            DROPEFFECT effect = DROPEFFECT_NONE;
            if (m_target->Takes(data)) {
                HandlerScope scope;
                const DWORD keys = KeyState(e->buttons(), e->modifiers());
                const CPoint at = ClientPoint(wnd, e->position().toPoint());
                effect = event->type() == QEvent::DragEnter
                    ? m_target->OnDragEnter(wnd, &data, keys, at)
                    : m_target->OnDragOver(wnd, &data, keys, at);
            }
            if (effect == DROPEFFECT_NONE) {
                e->ignore();
            } else {
                e->setDropAction(ActionOf(effect));
                e->accept();
            }
            return true;
        }
        case QEvent::DragLeave: {
            HandlerScope scope;
            m_target->OnDragLeave(wnd);
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            COleDataObject data(e->mimeData());
            bool taken = false;
            if (m_target->Takes(data)) {
                HandlerScope scope;
                taken = m_target->OnDrop(wnd, &data, EffectOf(e->dropAction()),
                    ClientPoint(wnd, e->position().toPoint()));
            }
            if (taken)
                e->accept();
            else
                e->ignore();
            return true;
        }
        default:
            return false;
        }
    }

private:
    static CPoint ClientPoint(CWnd* wnd, QPoint widgetPoint)
    {
        const QPoint global = wnd->GetWidget()->mapToGlobal(widgetPoint);
        POINT p { global.x(), global.y() };
        wnd->ScreenToClient(&p);
        return p;
    }

    COleDropTarget* m_target;
};

COleDropTarget::COleDropTarget() = default;

COleDropTarget::~COleDropTarget()
{
    Revoke();
}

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

bool COleDropTarget::Takes(const COleDataObject& data) const
{
    return std::any_of(
        m_formats.begin(), m_formats.end(), [&](UINT f) { return data.IsDataAvailable(f); });
}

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
