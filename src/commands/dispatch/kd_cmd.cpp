// The typed-command interpreter: the command name, the point commands'
// values and the send of the command to the main frame.
#include "commands/dispatch/kd_cmd.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "geometry/command_names.h"
#include "geometry/numeric_expression.h"
#include "platform/resources.h"

#include <cctype>
#include <string>

namespace {

constexpr WORD kPointAbsolute = 10128;
constexpr WORD kPointRelative = 10129;
constexpr WORD kPointPolar = 10130;
// Command names are at most this long (the tables' value size).
constexpr size_t kMostNameLength = 49;

bool IsBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Reads one number at `*text`, then the blanks and at most one comma after
// it. The number has a decimal point whatever the user's locale: under a
// decimal comma "10,20" would otherwise read as one number.
bool ReadNumber(const char** text, double* value)
{
    double read = 0.0;
    size_t used = 0;
    if (!ScanNumber(*text, &read, &used))
        return false;
    const char* end = *text + used;
    while (IsBlank(*end))
        ++end;
    if (*end == ',') {
        ++end;
        while (IsBlank(*end))
            ++end;
    }
    *text = end;
    *value = read;
    return true;
}

} // namespace

CKdCmd::CKdCmd(CKrdDoc* document)
    : m_document(document)
{
}

int CKdCmd::ParseParameters(WORD command, const char* parameters)
{
    TypedPointKind kind;
    switch (command) {
    case kPointAbsolute:
        kind = TypedPointKind::Absolute;
        break;
    case kPointRelative:
        kind = TypedPointKind::Relative;
        break;
    case kPointPolar:
        kind = TypedPointKind::Polar;
        break;
    default:
        return 1;
    }
    const char* text = parameters ? parameters : "";
    while (IsBlank(*text))
        ++text;
    double first = 0.0;
    double second = 0.0;
    if (!ReadNumber(&text, &first) || !ReadNumber(&text, &second) || *text)
        return 0;
    TypedPoint& pending = GetAppContext().GetPendingTypedPoint(kind);
    pending.pending = 1;
    pending.moveCursorOnly = 0;
    pending.first = first;
    pending.second = second;
    return 1;
}

int CKdCmd::Execute(const char* line)
{
    const char* text = line ? line : "";
    while (IsBlank(*text))
        ++text;
    const char* nameEnd = text;
    while (*nameEnd && !IsBlank(*nameEnd))
        ++nameEnd;
    const std::string name(text, nameEnd);
    const WORD command = name.empty() || name.size() > kMostNameLength
        ? WORD(0)
        : LookupCommandId(name.c_str(), 0);
    if (command == 0 || !m_document || !ParseParameters(command, nameEnd)) {
        MessageBeep(0);
        return 0;
    }
    GetFrameContext().PostCommand(command, kFromTypedLine);
    return 1;
}
