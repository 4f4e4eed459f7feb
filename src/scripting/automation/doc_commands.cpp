// The drawing's Command call up to its wait.
#include "scripting/automation/doc_commands.h"

#include "app/krd_app.h"
#include "commands/dispatch/auto_parameter.h"
#include "document/krd_doc.h"
#include "frame/availability.h"
#include "frame/main_frame.h"
#include "geometry/command_names.h"
#include "platform/cmd_target.h"
#include "platform/messages.h"

namespace {

// The automation start flag a command record keeps.
constexpr int kAutomationStart = 0x4000;

} // namespace

WORD CommandIdOfName(const CString& name)
{
    if (name.GetLength() > kCommandNameLimit)
        return 0;
    return LookupCommandId(name.GetString(), 0);
}

int PostNamedCommand(CKrdApp& app, CMainFrame& frame, CKrdDoc& document, const CString& name,
    CAutoParameter* parameter)
{
    const WORD id = CommandIdOfName(name);
    if (id == 0)
        return -1;
    app.SetAutomationParameter(parameter);
    if (parameter && parameter->showCmdLine.set)
        document.SetAutomationInteraction(parameter->showCmdLine.value ? 1 : 0);
    // The gate would drop it: nothing is posted and nothing waits.
    if (frame.IsCustomizeWindowVisible() || frame.IsPrinting()
        || ::IsCommandDisabled(id, frame.GetAvailabilityInputs(kAutomationOrigin)))
        return -1;
    // Nor is a command its update handler disables routed.
    CTestCmdUI state(id);
    frame.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
    if (!state.m_bEnabled)
        return -1;
    document.SetAutomationDone(0);
    frame.SetTimer(kWakeUpTimer, 1000);
    frame.PostMessage(WM_COMMAND, MAKEWPARAM(id, kAutomationOrigin), 0);
    return 0;
}

bool CommandNeedsWait(CKrdDoc& document)
{
    if (document.GetAutomationDone())
        return false;
    return (document.GetTopCommandFlag4000() & kAutomationStart) != 0;
}
