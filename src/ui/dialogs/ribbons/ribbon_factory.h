// Which ribbon a starting command shows: each family of ribbons answers for
// its own commands.
#pragma once

#include "commands/dispatch/command_ribbon.h"

#include <memory>

class CWnd;

// The ribbon of `command` (a folded command id) with `parent` as its parent
// window, or null when the command shows none.
std::unique_ptr<CCommandRibbon> CreateCommandRibbon(WORD command, CWnd* parent);

// The families: the drawing commands, the 3-D solids, the edit commands and
// the cookie cutter. Null for a command that is not theirs.
std::unique_ptr<CCommandRibbon> MakeDrawingRibbon(WORD command, CWnd* parent);
std::unique_ptr<CCommandRibbon> MakeSolidRibbon(WORD command, CWnd* parent);
std::unique_ptr<CCommandRibbon> MakeEditRibbon(WORD command, CWnd* parent);
std::unique_ptr<CCommandRibbon> MakeCookieCutterRibbon(WORD command, CWnd* parent);
// The small ribbons of the point, distance, division, bearing and rotate
// commands.
std::unique_ptr<CCommandRibbon> MakeSmallRibbon(WORD command, CWnd* parent);
// The text ribbons of Text Line, Text Arc, Text Art and Text Fit.
std::unique_ptr<CCommandRibbon> MakeTextRibbon(WORD command, CWnd* parent);
// The dimension ribbons (dialogs/dimension/dim_ribbons.cpp).
std::unique_ptr<CCommandRibbon> MakeDimensionRibbon(WORD command, CWnd* parent);
// The fill, 3-D effect and extrusion ribbons (ribbons/fill_ribbons.h).
std::unique_ptr<CCommandRibbon> MakeFillRibbon(WORD command, CWnd* parent);
