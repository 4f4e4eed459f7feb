// Digitizer tablet contexts over Qt's tablet events. A context belongs to a
// window; while it is open and enabled every tablet event of the program
// becomes a packet in the context's queue and, with the message option, a
// packet message (message base + 0; wParam the packet's serial number,
// lParam the context handle) posted to the window, which reads the packet
// by its serial number.
//
// Tablet coordinates: the tablet covers the screens' virtual desktop at
// kTabletUnitsPerPixel units a pixel, its origin at the bottom-left with y
// up. A context maps its input area onto its output area (points outside the
// input area are held at its edges when the context has kTabletHeldAtEdges,
// else they go to the next context below) and its input area onto the
// system area, the screen rectangle the pen points at.
#pragma once

#include "platform/messages.h"
#include "platform/types.h"

#include <string>

class QTabletEvent;

struct TabletContextTag;
using HTABLETCTX = TabletContextTag*;

constexpr int kTabletUnitsPerPixel = 10;

// Options of a context.
constexpr UINT kTabletSendsMessages = 0x0004;
// Pen positions outside the input area are held at its edges and taken;
// without it the context takes only positions inside its input area.
constexpr UINT kTabletHeldAtEdges = 0x8000;
// Packet fields of a context (what it reports; this driver always fills all).
constexpr DWORD kTabletPacketButtons = 0x0040;
constexpr DWORD kTabletPacketX = 0x0080;
constexpr DWORD kTabletPacketY = 0x0100;
// Button events in the high word of a packet's buttons (relative buttons);
// the low word is the button number: 0 the tip, 1 the barrel (right)
// button, 2 the second barrel (middle) button, 3 and up further buttons.
constexpr WORD kTabletButtonNone = 0;
constexpr WORD kTabletButtonReleased = 1;
constexpr WORD kTabletButtonPressed = 2;

struct TabletContextRecord {
    std::string name;
    UINT options = 0;
    UINT messageBase = 0;
    DWORD packetData = 0;
    DWORD packetMode = 0;
    DWORD moveMask = 0;
    DWORD buttonDownMask = 0;
    DWORD buttonUpMask = 0;
    LONG inOrgX = 0, inOrgY = 0, inExtX = 0, inExtY = 0;
    LONG outOrgX = 0, outOrgY = 0, outExtX = 0, outExtY = 0;
    int sysOrgX = 0, sysOrgY = 0, sysExtX = 0, sysExtY = 0;
};

struct TabletPacket {
    DWORD buttons = 0;
    LONG x = 0;
    LONG y = 0;
};

// The default context: the whole tablet in and out, the virtual desktop as
// the system area, all buttons, no messages, positions held at the edges.
// FALSE with no screen.
BOOL TabletGetDefaultContext(TabletContextRecord* record);
// Opens a context for `wnd`; null when the window is not one or the record
// has an empty input or output area.
HTABLETCTX TabletOpen(HWND wnd, const TabletContextRecord& record, BOOL enable);
BOOL TabletClose(HTABLETCTX context);
// A disabled context takes no events; FALSE for a context that is not open.
BOOL TabletEnable(HTABLETCTX context, BOOL enable);
// The context to the top of the order (TRUE), where it is asked first, or
// to the bottom (FALSE).
BOOL TabletOverlap(HTABLETCTX context, BOOL toTop);
BOOL TabletGetContext(HTABLETCTX context, TabletContextRecord* record);
// Refuses a record with an empty input or output area.
BOOL TabletSetContext(HTABLETCTX context, const TabletContextRecord& record);
// Takes the packet with `serial` out of the queue, with the older ones;
// FALSE when it is not there (read already, or pushed out of the queue).
BOOL TabletReadPacket(HTABLETCTX context, UINT serial, TabletPacket* packet);

// A tablet event reached a window: TRUE when an open context took it (the
// event is then not to become a mouse event). The enabled contexts are
// asked from the top of the order; the first whose input area holds the
// position, or that holds positions at its edges, takes it.
BOOL TabletTakeEvent(const QTabletEvent& event);
// The tablet point under a screen point (for tests and the event intake).
void TabletPointFromScreen(double screenX, double screenY, LONG* x, LONG* y);
