// Digitizer tablet input: the view calibrates the tablet to its client area
// with two presses of the pen, then turns every packet into a position in
// the view and gives it to the view's own mouse handlers.
#include "view/krd_view.h"

#include "document/krd_doc.h"
#include "platform/cursor.h"
#include "platform/dc.h"
#include "platform/resources.h"
#include "platform/tablet.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr WORD kDigitizerTracingCommand = 10600;
constexpr WORD kImmediateFlag = 0x2000;

// The handler state kept between packets, one for the program.
struct TabletInput {
    double firstX = 0.0;
    double firstY = 0.0;
    int presses = 0;
    int packets = 0;
};
TabletInput s_tablet;

bool IsLeftButton(WORD button)
{
    return button == 0 || button == 2;
}

} // namespace

int CKrdView::GetTabletPressCount()
{
    return s_tablet.presses;
}

int CKrdView::GetTabletPacketCount()
{
    return s_tablet.packets;
}

bool CKrdView::NextTabletPacketIsFifth()
{
    if (s_tablet.packets == 4) {
        s_tablet.packets = 0;
        return true;
    }
    ++s_tablet.packets;
    return false;
}

CPoint CKrdView::TabletTracingPosition(const TabletPacket& packet) const
{
    const double scale = m_document->GetTabletScale();
    const CPoint3D origin = m_document->GetTabletOrigin();
    const CPoint3D world(packet.x * scale + origin.x, packet.y * scale + origin.y, 0.0);
    CPoint3D device;
    WorldToDeviceExact(&world, &device, 1);
    POINT p { LONG(device.x), LONG(device.y) };
    CClientDC dc(const_cast<CKrdView*>(this));
    const_cast<CKrdView*>(this)->OnPrepareDC(&dc);
    dc.LPtoDP(&p);
    return CPoint(p.x, p.y);
}

// The system position of the packet, as the context maps its input area
// onto the screen. Every packet gets it as its client position, so that
// the mouse handlers always see the view's own coordinates; the screen
// cursor follows at every fifth packet only.
CPoint CKrdView::TabletScreenPosition(
    const TabletPacket& packet, const TabletContextRecord& r, bool moveCursor)
{
    CPoint screen(r.sysOrgX, r.sysOrgY);
    if (r.inExtX != 0 && r.inExtY != 0) {
        screen.x = LONG((long long)(packet.x - r.inOrgX) * r.sysExtX / r.inExtX + r.sysOrgX);
        screen.y
            = LONG(r.sysExtY - (long long)(packet.y - r.inOrgY) * r.sysExtY / r.inExtY + r.sysOrgY);
    }
    if (moveCursor)
        SetCursorPos(screen.x, screen.y);
    ScreenToClient(&screen);
    return screen;
}

LRESULT CKrdView::OnTabletPacket(WPARAM serial, LPARAM contextParam)
{
    const auto context = reinterpret_cast<HTABLETCTX>(contextParam);
    TabletPacket packet;
    if (!TabletReadPacket(context, UINT(serial), &packet))
        return 0;
    TabletContextRecord record;
    if (!TabletGetContext(context, &record))
        return 0;
    CKrdDoc* doc = m_document;
    if (!doc)
        return 0;

    const WORD button = LOWORD(packet.buttons);
    const WORD change = HIWORD(packet.buttons);
    const int mode = doc->GetTabletMode();

    if (mode == CKrdDoc::kTabletCalibrating && change == kTabletButtonPressed) {
        if (++s_tablet.presses == 1) {
            s_tablet.firstX = packet.x;
            s_tablet.firstY = packet.y;
            return 0;
        }
        // The second corner: the input area is the rectangle between the
        // two presses, the output area the client height in both axes.
        const double dx = std::abs(packet.x - s_tablet.firstX);
        const double dy = std::abs(packet.y - s_tablet.firstY);
        CRect client;
        GetClientRect(&client);
        const int height = client.bottom - client.top;
        // A corner on the first one's row or column spans no area (nor does
        // an output too narrow for one unit): the press is refused and the
        // next one is taken as the second corner again.
        const long long outWidth
            = height > 0 && LONG(dy) != 0 ? (long long)LONG(dx) * height / LONG(dy) : 0;
        if (LONG(dx) == 0 || LONG(dy) == 0 || height <= 0 || outWidth == 0) {
            MessageBeep(0);
            s_tablet.presses = 1;
            return 0;
        }
        record.inOrgX = LONG(std::min<double>(packet.x, s_tablet.firstX));
        record.inOrgY = LONG(std::min<double>(packet.y, s_tablet.firstY));
        record.inExtX = LONG(dx);
        record.inExtY = LONG(dy);

        {
            CClientDC dc(this);
            OnPrepareDC(&dc);
            dc.DPtoLP(&client);
        }
        CPoint3D bottom, top;
        DeviceToWorldOnPlane(POINT { client.left, client.bottom }, &bottom);
        DeviceToWorldOnPlane(POINT { client.right, client.top }, &top);
        doc->SetTabletCalibration((top.y - bottom.y) / height, bottom);
        doc->SetTabletMode(CKrdDoc::kTabletTracing);

        record.outOrgX = record.outOrgY = 0;
        record.outExtY = height;
        record.outExtX = LONG(outWidth);
        TabletSetContext(context, record);
        s_tablet.presses = 0;
        doc->ExecuteCommand(kDigitizerTracingCommand, kImmediateFlag);
        return 0;
    }

    const bool tracing = mode == CKrdDoc::kTabletTracing;
    bool fifth = false;
    CPoint position;
    if (tracing) {
        position = TabletTracingPosition(packet);
    } else {
        fifth = NextTabletPacketIsFifth();
        position = TabletScreenPosition(packet, record, fifth);
    }

    switch (change) {
    case kTabletButtonReleased:
        // Other buttons' releases mean nothing to the view.
        if (IsLeftButton(button))
            OnLButtonUp(0, position);
        break;
    case kTabletButtonPressed:
        if (IsLeftButton(button))
            OnLButtonDown(0, position);
        else
            OnRButtonDown(0, position);
        break;
    default:
        if (tracing)
            fifth = NextTabletPacketIsFifth();
        if (fifth)
            OnMouseMove(0, position);
        break;
    }
    return 0;
}
