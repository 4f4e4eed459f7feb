// Digitizer Tracing Mode: the tablet context "CAD Trace" of the active view.
#include "commands/dispatch/digitizer_tracing.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "platform/resources.h"
#include "platform/tablet.h"
#include "platform/wnd.h"

namespace {

constexpr WORD kDigitizerTracing = 10600;
constexpr int kOrdinaryStart = 0x0008;

// The window of the document's active view; null without one.
HWND ActiveViewWindow(const CKrdDoc& document)
{
    auto* window = dynamic_cast<CWnd*>(document.GetActiveView());
    return window ? window->GetSafeHwnd() : nullptr;
}

// The tablet's default context as tracing wants it: packet messages to the
// view, the buttons (as press and release events) and the pen position in
// every packet, moves reported, releases of the buttons whose presses are.
HTABLETCTX OpenTracingContext(const CKrdDoc& document)
{
    TabletContextRecord record;
    if (!TabletGetDefaultContext(&record))
        return nullptr;
    record.name = "CAD Trace";
    record.options |= kTabletSendsMessages;
    record.messageBase = kTracingPacketMessage;
    record.packetData = kTabletPacketButtons | kTabletPacketX | kTabletPacketY;
    record.packetMode = kTabletPacketButtons;
    record.moveMask = record.packetData;
    record.buttonUpMask = record.buttonDownMask;
    return TabletOpen(ActiveViewWindow(document), record, TRUE);
}

} // namespace

BOOL OnDigitizerTracing(CKrdDoc& document, UINT, void*)
{
    GetAppContext().StartCommand(document, kDigitizerTracing, kOrdinaryStart);
    if (document.GetTabletMode() == CKrdDoc::kTabletTracing) {
        TabletClose(document.GetTabletContext());
        document.SetTabletContext(nullptr);
        document.SetTabletMode(CKrdDoc::kTabletOff);
        return TRUE;
    }
    // Used again while the tablet is being calibrated, the command opens a
    // further context; the one it replaces is closed first, so that no
    // context is left open that the document no longer knows of.
    if (HTABLETCTX previous = document.GetTabletContext()) {
        TabletClose(previous);
        document.SetTabletContext(nullptr);
    }
    document.SetTabletMode(CKrdDoc::kTabletCalibrating);
    HTABLETCTX context = OpenTracingContext(document);
    if (!context) {
        AfxMessageBox(kNoDigitizerContextMessage, MB_OK);
        document.SetTabletMode(CKrdDoc::kTabletOff);
        return TRUE;
    }
    document.SetTabletContext(context);
    return TRUE;
}
