// A drawing's Command call: the named command goes through the main frame's
// command gate as a menu pick of automation origin, and the call waits
// until the drawing marks the command done.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

class CAutoParameter;
class CKrdApp;
class CKrdDoc;
class CMainFrame;

// The origin automation gives the commands it posts.
inline constexpr WORD kAutomationOrigin = 0x80;
// The main frame's wake-up timer: a waiting loop gets a message each second.
inline constexpr UINT kWakeUpTimer = 1002;
// The longest command name a call takes.
inline constexpr int kCommandNameLimit = 259;

// The command a name gives, 0 for a name that is too long or names none.
WORD CommandIdOfName(const CString& name);

// Command's start: registers the parameter object (null: none) and its
// show-ribbon member, and, unless the gate would refuse the command, clears
// the drawing's done mark, sets the wake-up timer and posts the command.
// -1 when the name gives no command or the command is refused (nothing is
// posted), else 0.
int PostNamedCommand(CKrdApp& app, CMainFrame& frame, CKrdDoc& document, const CString& name,
    CAutoParameter* parameter);

// Once the posted command has passed the gate: whether the call must wait
// for it. A command the drawing marked done, or one that ran without a
// command of the drawing, needs no wait.
bool CommandNeedsWait(CKrdDoc& document);
