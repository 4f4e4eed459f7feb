#include "ui/dialogs/ribbons/ribbon_factory.h"

std::unique_ptr<CCommandRibbon> MakeEditRibbon(WORD command, CWnd* parent)
{
    (void)command, (void)parent;
    return nullptr;
}
