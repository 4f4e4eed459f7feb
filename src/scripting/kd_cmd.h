// CKdCmd: runs a typed command line, a command name (as ZTCMD.INI lists it),
// a blank and comma-separated parameters. Each parameter is converted and
// range-checked for its command and stored in the application's parameter
// store under its parameter id (the point commands fill their typed-point
// record instead); then the command is posted with the typed-line origin
// 0x20, and when it starts the application applies what was stored.
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

class CKrdDoc;

class CKdCmd {
public:
    // The origin of a command posted by a typed command line.
    static constexpr int kFromTypedLine = 0x20;
    // The longest line, and the most items of one line.
    static constexpr std::size_t kMostLine = 259;
    static constexpr int kMostItems = 65;

    explicit CKdCmd(CKrdDoc* document);

    // 1 when a command was posted; 0 for an empty line, a name the command
    // table does not hold, or no drawing. A parameter that fails stops the
    // storing of it and the later ones; the command is posted all the same.
    int Execute(const char* line);
    // Converts and stores the parameters of `command`; false when an item
    // failed (the items before it are stored).
    bool ParseParameters(WORD command, const std::string& parameters);

    // One parameter: empty items are accepted and store nothing (`stored`
    // false). The written text is "%d" for integers and "%e" (three
    // exponent digits) for reals.
    static bool ParseIntParam(
        const std::string& item, int minimum, int maximum, std::string& written, bool& stored);
    // `kind` 2 a length (feet and inch marks allowed), 4 an angle (compass,
    // bearing and degree-minute-second forms allowed).
    static bool ParseRealParam(const std::string& item, double minimum, double maximum, int kind,
        std::string& written, bool& stored, double* value = nullptr);
    // The items of a parameter text: split at commas; an item starting with
    // a double quote ends only at a comma right after a double quote, or at
    // the end of the text.
    static std::vector<std::string> SplitItems(const std::string& parameters);

private:
    bool StorePoint(WORD command, const std::vector<std::string>& items);

    CKrdDoc* m_document;
};
