// String table loading and the message gate.
#include "platform/resources.h"

BOOL LoadString(UINT, CString& out)
{
    out.Empty();
    return FALSE;
}
