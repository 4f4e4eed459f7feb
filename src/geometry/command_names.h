// Command names: typed command lines, macros and the customisation pages
// name commands, the program runs them by id. The translation lives in
// ZTCMD.INI beside the program, read at every lookup.
#pragma once

#include "platform/types.h"

// The id of the command `name` names, 0 when ZTCMD.INI does not list it.
// The name is looked up in "Tessaly Command Name" and then in "Tessaly
// Command ID" (case does not matter); a symbol with "ID_" found there is
// resolved through "Tessaly Command ID". With `noMapping` 0 the framework's
// standard ids and a few retired ones give the program's own commands.
WORD LookupCommandId(const char* name, int noMapping);
// The same in a given ZTCMD.INI.
WORD LookupCommandId(const char* name, int noMapping, const char* file);
