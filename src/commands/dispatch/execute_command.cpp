// Ending a command. First cut: the record leaves the stack and the idle
// command takes over; completion and the immediate path come next.
#include "document/krd_doc.h"

void CKrdDoc::ExecuteCommand(WORD id, WORD flags, int keyState, WORD* handOver)
{
    (void)id, (void)flags, (void)keyState;
    if (handOver)
        *handOver = 0;
    PopCommandRecord();
    if (GetCommandDepth() == 0)
        PushCommandRecord(0, 0);
    SetCurrentCommand(kIdleCommand);
}
