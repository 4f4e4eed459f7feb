// Command names: typed command lines, macros and the customisation pages
// name commands and their parameters, the program runs them by id. The
// translation lives in ZTCMD.INI beside the program, read at every lookup
// (nothing is cached, so an edited file takes effect at once).
//
// Its sections, all matched without regard to case:
//   "Tessaly Command ID Name"     C<id>          → command symbol (ID_...)
//   "Tessaly Macro Command Name"  symbol         → macro name
//   "Tessaly Command Name"        name as typed  → symbol, or the id
//   "Tessaly Command ID"          name or symbol → id
// and the same four for parameters ("P<id>", "IDM_" symbols):
//   "Tessaly Command Parameter ID Name", "Tessaly Macro Command Parameter
//   Name", "Tessaly Command Parameter Name", "Tessaly Command Parameter ID".
// A missing file, section or key reads as empty: no name, id 0.
#pragma once

#include "platform/types.h"

// Names come back in buffers of this size: 49 characters and a terminator.
constexpr int kCommandNameSize = 50;

// The id of the command `name` names, 0 when ZTCMD.INI does not list it or
// lists a value that is no 16-bit number. The name is looked up in "Tessaly
// Command Name" and then in "Tessaly Command ID"; a symbol with "ID_" found
// there is resolved through "Tessaly Command ID". With `noMapping` 0 the
// framework's standard ids and a few retired ones give the program's own
// commands (the customisation pages pass 1 and see the raw ids).
WORD LookupCommandId(const char* name, int noMapping);
// The same in a given ZTCMD.INI.
WORD LookupCommandId(const char* name, int noMapping, const char* file);

// The parameter id `name` names, 0 when it is not listed; as LookupCommandId
// with the parameter sections and the marker "IDM_", and no replacements.
WORD LookupParameterId(const char* name);
WORD LookupParameterId(const char* name, const char* file);

// The name of command `id` in `out` (kCommandNameSize bytes); 1 when it is
// not empty, else 0. Mode 1: the command's symbol. Other modes: its macro
// name; mode 0 falls back to the symbol where there is no macro name, mode 2
// (a keystroke macro being written) does not. Without a symbol `out` is
// left as it was and the answer is 0.
int GetCommandMacroName(WORD id, char* out, int mode);
int GetCommandMacroName(WORD id, char* out, int mode, const char* file);

// The macro name of parameter `id` in `out` (kCommandNameSize bytes), or its
// symbol where it has no macro name; 1 when `out` is not empty. Without a
// symbol `out` is left as it was and the answer is 0.
int GetParameterMacroName(WORD id, char* out);
int GetParameterMacroName(WORD id, char* out, const char* file);
