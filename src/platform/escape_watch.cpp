// The Escape watch: an application-wide event filter for the length of a
// redraw.
#include "platform/escape_watch.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

#include <utility>
#include <vector>

namespace {

// The top of a stack of living watches, linked through m_outer; null when there is none.
CEscapeWatch* g_innermost = nullptr;

} // namespace

class CEscapeWatch::Filter : public QObject {
public:
    Filter()
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(this);
    }

    // The held keys go back to the end of the queue, before anything typed
    // after the watch.
    ~Filter() override
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(this);
        // A target deleted meanwhile has turned its QPointer null; its event is freed with m_held.
        for (auto& [target, event] : m_held)
            if (target)
                QCoreApplication::postEvent(target, event.release());
    }

    bool TakeEscape() { return std::exchange(m_escape, false); }

protected:
    // Returning true stops the event here. The queue's own event does not outlive its delivery, so
    // a clone is held. An Escape release is held like other keys.
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && event->type() == QEvent::KeyPress) {
            m_escape = true;
            return true;
        }
        m_held.emplace_back(target, std::unique_ptr<QEvent>(key->clone()));
        return true;
    }

private:
    bool m_escape = false;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> m_held;
};

// Qt asks the filter installed last first, which is why the innermost watch gets the keys.
CEscapeWatch::CEscapeWatch()
    : m_filter(std::make_unique<Filter>())
    , m_outer(g_innermost)
{
    g_innermost = this;
}

// Watches must end in reverse order of their start, or g_innermost would point to a dead one.
CEscapeWatch::~CEscapeWatch()
{
    g_innermost = m_outer;
}

BOOL CheckEscapePressed()
{
    if (!g_innermost || !QCoreApplication::instance())
        return FALSE;
    QCoreApplication::processEvents();
    return g_innermost->m_filter->TakeEscape() ? TRUE : FALSE;
}
