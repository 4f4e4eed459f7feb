/*
 * Asks the family makers in a fixed order and returns the first ribbon one of them builds, so an
 * earlier family wins a shared command.
 */
#include "ui/dialogs/ribbons/ribbon_factory.h"

std::unique_ptr<CCommandRibbon> CreateCommandRibbon(WORD command, CWnd* parent)
{
    using Maker = std::unique_ptr<CCommandRibbon> (*)(WORD, CWnd*);
    for (Maker make :
        { &MakeDrawingRibbon, &MakeSolidRibbon, &MakeEditRibbon, &MakeCookieCutterRibbon,
            &MakeSmallRibbon, &MakeTextRibbon, &MakeDimensionRibbon, &MakeFillRibbon })
        if (auto ribbon = make(command, parent))
            return ribbon;
    return nullptr;
}
