// The document's hold on the running command's ribbon: the document layer
// only knows the ribbon by name, so the deleter is given here, where the
// class is complete.
#include "commands/dispatch/command_ribbon.h"

#include "document/krd_doc.h"

void CKrdDoc::SetCommandRibbon(CCommandRibbon* ribbon)
{
    // The window closes while the whole ribbon still exists, so that what
    // it does on closing (a floating ribbon keeps its place) is its own.
    m_commandRibbon = { ribbon, [](CCommandRibbon* held) {
                           if (held && held->HasRibbonWindow())
                               held->CloseRibbonWindow();
                           delete held;
                       } };
}
