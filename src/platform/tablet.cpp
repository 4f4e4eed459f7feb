// Digitizer tablet contexts fed by Qt's tablet events.
#include "platform/tablet.h"

#include "platform/wnd.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTabletEvent>

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

// Keeps the open tablet contexts and turns Qt's pen events into packets for one of them.
// TabletTakeEvent converts the screen point to tablet units, picks the topmost enabled context
// that accepts it, scales the point to that context's output and queues a numbered packet, which
// TabletReadPacket fetches by its serial. The list owns the contexts and its order is their
// overlap. A handle is a context's address, looked up in the list before use. Nothing is locked,
// so the calls belong on one thread.
struct TabletContextTag {
    HWND wnd = nullptr;
    TabletContextRecord record;
    BOOL enabled = FALSE;
    UINT nextSerial = 1;
    struct Queued {
        UINT serial;
        TabletPacket packet;
    };
    std::deque<Queued> queue;
};

namespace {

// The most packets a context keeps unread; older ones are dropped.
constexpr std::size_t kQueueSize = 64;

// Open contexts in their order, the top last (a new one opens on top).
std::vector<std::unique_ptr<TabletContextTag>>& contexts()
{
    static std::vector<std::unique_ptr<TabletContextTag>> list;
    return list;
}

// Compares addresses only, so a handle that is no longer in the list is never followed.
TabletContextTag* find(HTABLETCTX context)
{
    for (auto& c : contexts())
        if (c.get() == context)
            return c.get();
    return nullptr;
}

// A zero input extent would make toOutput divide by zero, so TabletOpen and TabletSetContext both
// ask this before storing a record. Negative extents pass.
bool hasAreas(const TabletContextRecord& r)
{
    return r.inExtX != 0 && r.inExtY != 0 && r.outExtX != 0 && r.outExtY != 0;
}

QRect desktop()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry() : QRect();
}

// A tablet coordinate held inside the input range and scaled to the output.
LONG toOutput(LONG value, LONG inOrg, LONG inExt, LONG outOrg, LONG outExt)
{
    // An extent may be negative, so either end can be the lower one. The sums are made in long
    // long, where they cannot overflow a LONG.
    const long long low = std::min<long long>(inOrg, (long long)inOrg + inExt);
    const long long high = std::max<long long>(inOrg, (long long)inOrg + inExt);
    const long long v = std::clamp<long long>(value, low, high);
    // With input from 100 over 200 and output from 0 over 1000, the value 150 gives 50 * 1000 /
    // 200 = 250. Extents of opposite sign turn the axis round.
    return LONG((v - inOrg) * outExt / inExt + outOrg);
}

WORD buttonNumber(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return 0;
    case Qt::RightButton:
        return 1;
    case Qt::MiddleButton:
        return 2;
    default:
        return 3;
    }
}

} // namespace

// Tablet y grows upwards from the bottom of the desktop: on one 1080 high with its top at 0,
// screen y 1080 gives 0 and screen y 0 the largest value.
void TabletPointFromScreen(double screenX, double screenY, LONG* x, LONG* y)
{
    const QRect d = desktop();
    *x = LONG((screenX - d.left()) * kTabletUnitsPerPixel);
    *y = LONG((d.top() + d.height() - screenY) * kTabletUnitsPerPixel);
}

BOOL TabletGetDefaultContext(TabletContextRecord* record)
{
    const QRect d = desktop();
    if (!record || d.isEmpty())
        return FALSE;
    TabletContextRecord r;
    r.name = "Default";
    r.options = kTabletHeldAtEdges;
    r.packetData = kTabletPacketButtons | kTabletPacketX | kTabletPacketY;
    r.moveMask = r.packetData;
    r.buttonDownMask = r.buttonUpMask = 0xFFFFFFFF;
    // Input and output extents are the same, so toOutput leaves the coordinates unscaled. The
    // system area below is in screen pixels instead.
    r.inExtX = r.outExtX = d.width() * kTabletUnitsPerPixel;
    r.inExtY = r.outExtY = d.height() * kTabletUnitsPerPixel;
    r.sysOrgX = d.left();
    r.sysOrgY = d.top();
    r.sysExtX = d.width();
    r.sysExtY = d.height();
    *record = r;
    return TRUE;
}

HTABLETCTX TabletOpen(HWND wnd, const TabletContextRecord& record, BOOL enable)
{
    if (!IsWindow(wnd) || !hasAreas(record))
        return nullptr;
    auto context = std::make_unique<TabletContextTag>();
    context->wnd = wnd;
    context->record = record;
    context->enabled = enable;
    contexts().push_back(std::move(context));
    // The list may move its pointers as it grows, but not the contexts themselves, so the handle
    // stays good until the context is closed.
    return contexts().back().get();
}

BOOL TabletClose(HTABLETCTX context)
{
    auto& list = contexts();
    const auto it = std::find_if(
        list.begin(), list.end(), [context](const auto& c) { return c.get() == context; });
    if (it == list.end())
        return FALSE;
    list.erase(it);
    return TRUE;
}

BOOL TabletEnable(HTABLETCTX context, BOOL enable)
{
    TabletContextTag* c = find(context);
    if (!c)
        return FALSE;
    c->enabled = enable;
    return TRUE;
}

BOOL TabletOverlap(HTABLETCTX context, BOOL toTop)
{
    auto& list = contexts();
    const auto it = std::find_if(
        list.begin(), list.end(), [context](const auto& c) { return c.get() == context; });
    if (it == list.end())
        return FALSE;
    // Moved out before the erase, which would otherwise delete the context. Its address does not
    // change, so the handle remains valid.
    std::unique_ptr<TabletContextTag> moved = std::move(*it);
    list.erase(it);
    if (toTop)
        list.push_back(std::move(moved));
    else
        list.insert(list.begin(), std::move(moved));
    return TRUE;
}

BOOL TabletGetContext(HTABLETCTX context, TabletContextRecord* record)
{
    const TabletContextTag* c = find(context);
    if (!c || !record)
        return FALSE;
    *record = c->record;
    return TRUE;
}

BOOL TabletSetContext(HTABLETCTX context, const TabletContextRecord& record)
{
    TabletContextTag* c = find(context);
    if (!c || !hasAreas(record))
        return FALSE;
    // Packets already queued keep the coordinates scaled by the old record, and the serials run
    // on.
    c->record = record;
    return TRUE;
}

BOOL TabletReadPacket(HTABLETCTX context, UINT serial, TabletPacket* packet)
{
    TabletContextTag* c = find(context);
    if (!c)
        return FALSE;
    auto& q = c->queue;
    const auto it
        = std::find_if(q.begin(), q.end(), [serial](const auto& p) { return p.serial == serial; });
    if (it == q.end())
        return FALSE;
    if (packet)
        *packet = it->packet;
    // Older packets go together with the one read: with 5, 6 and 7 queued, reading 6 leaves only
    // 7, and asking for 5 then fails. A null packet just discards them.
    q.erase(q.begin(), it + 1);
    return TRUE;
}

BOOL TabletTakeEvent(const QTabletEvent& event)
{
    WORD change = kTabletButtonNone;
    switch (event.type()) {
    case QEvent::TabletPress:
        change = kTabletButtonPressed;
        break;
    case QEvent::TabletRelease:
        change = kTabletButtonReleased;
        break;
    case QEvent::TabletMove:
        break;
    default:
        return FALSE;
    }
    // Contexts of windows that are gone are closed first.
    auto& list = contexts();
    // Done before the search, so that a dead window's context cannot claim the event.
    std::erase_if(list, [](const auto& c) { return !IsWindow(c->wnd); });
    LONG x = 0, y = 0;
    const QPointF screen = event.globalPosition();
    TabletPointFromScreen(screen.x(), screen.y(), &x, &y);
    const auto takes = [x, y](const auto& c) {
        if (!c->enabled)
            return false;
        const TabletContextRecord& r = c->record;
        // Such a context takes the pen wherever it is, and toOutput holds the point at the edge.
        // While it is enabled, contexts below it get nothing.
        if (r.options & kTabletHeldAtEdges)
            return true;
        const auto inside = [](LONG v, LONG org, LONG ext) {
            const long long low = std::min<long long>(org, (long long)org + ext);
            const long long high = std::max<long long>(org, (long long)org + ext);
            return v >= low && v <= high;
        };
        return inside(x, r.inOrgX, r.inExtX) && inside(y, r.inOrgY, r.inExtY);
    };
    // Searched from the back, where the top context lies.
    const auto it = std::find_if(list.rbegin(), list.rend(), takes);
    if (it == list.rend())
        return FALSE;
    TabletContextTag& c = **it;
    const TabletContextRecord& r = c.record;

    const WORD button = change == kTabletButtonNone ? 0 : buttonNumber(event.button());
    // A move is wanted if moveMask is not 0; a press or release needs the bit of its button, so a
    // right button press, number 1, tests the value 2 in buttonDownMask.
    if (change == kTabletButtonNone
            ? r.moveMask == 0
            : !((change == kTabletButtonPressed ? r.buttonDownMask : r.buttonUpMask)
                & (1u << button)))
        return TRUE; // the context owns the pen, but wants no packet for this
    TabletPacket packet;
    // The button number is in the low word and what happened to it in the high word.
    packet.buttons = MAKELONG(button, change);
    packet.x = toOutput(x, r.inOrgX, r.inExtX, r.outOrgX, r.outExtX);
    packet.y = toOutput(y, r.inOrgY, r.inExtY, r.outOrgY, r.outExtY);
    const UINT serial = c.nextSerial++;
    c.queue.push_back({ serial, packet });
    // The 65th unread packet pushes out the oldest, and TabletReadPacket then returns FALSE for
    // that serial.
    if (c.queue.size() > kQueueSize)
        c.queue.pop_front();
    // Posted after the packet is queued, so the window finds it by the serial in the message. The
    // last parameter is the context's handle.
    if (r.options & kTabletSendsMessages)
        PostMessage(c.wnd, r.messageBase, serial, reinterpret_cast<LPARAM>(&c));
    return TRUE;
}
