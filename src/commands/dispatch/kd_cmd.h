// CKdCmd: the typed-command interpreter. A command line is a command name
// (as ZTCMD.INI lists it) and its parameters; the named command runs as if
// chosen from the typed command line (source 0x20). The point commands
// take their two values from the line and set the point without asking.
#pragma once

#include "platform/types.h"

class CKrdDoc;

class CKdCmd {
public:
    // The source code of a command sent by a typed command line.
    static constexpr int kFromTypedLine = 0x20;

    explicit CKdCmd(CKrdDoc* document);

    // Runs one command line. 1 when a command was sent; 0 (with a beep) when
    // the first word names no command or a point command's values do not
    // read as two numbers; nothing is sent then.
    int Execute(const char* line);
    // The words after a point command's name (10128 x y, 10129 dx dy, 10130
    // distance angle) fill that command's pending typed point. Two numbers
    // separated by blanks or a comma; 0 when they are not there. Other
    // commands take no parameters of this interpreter: 1.
    int ParseParameters(WORD command, const char* parameters);

private:
    CKrdDoc* m_document;
};
