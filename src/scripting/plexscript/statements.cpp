// Running one line: program-command lines, the keyword table, the skipping
// of block IF parts, and the statements that steer the flow of a program.
#include "scripting/plexscript/script_run_dlg.h"

#include "context/frame_context.h"
#include "geometry/file_names.h"
#include "geometry/number_format.h"
#include "platform/cstring.h"
#include "platform/resources.h"
#include "scripting/plexscript/script_output_dlg.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

namespace plexscript {

namespace {

// Maps a statement word to the code that ExecuteStatement switches on. Words may share a code, as
// GETXY and GETXYZ do with 8. Codes 2 (assignment) and 9 (END) have no entry, because
// LookupStatement sets them itself.
struct Keyword {
    const char* word;
    int code;
};

constexpr Keyword kKeywords[] = {
    { "INPUT", 1 },
    { "FOR", 3 },
    { "NEXT", 4 },
    { "GOTO", 5 },
    { "LABEL", 6 },
    { "IF", 7 },
    { "GETXY", 8 },
    { "GETXYZ", 8 },
    { "POINTVAL", 10 },
    { "SETPOINT", 11 },
    { "PRINT", 12 },
    { "ANYKEY", 13 },
    { "OPEN", 14 },
    { "CLOSE", 17 },
    { "STR", 18 },
    { "DIM", 19 },
    { "ELSE", 20 },
    { "ENDIF", 21 },
    { "DO", 24 },
    { "LOOP", 25 },
    { "EXIT", 26 },
    { "GOSUB", 27 },
    { "RETURN", 28 },
    { "SYS", 29 },
    { "LAYER", 30 },
    { "REGEN", 31 },
    { "ENTITY", 32 },
    { "GET", 33 },
    { "PUT", 34 },
    { "GETATTR", 35 },
    { "PUTATTR", 36 },
    { "CLEAR", 37 },
    { "CHAIN", 38 },
    { "RUN", 39 },
    { "PRECISION", 40 },
    { "WINDOW", 41 },
    { "WCLOSE", 42 },
    { "LOCATE", 43 },
    { "TAB", 44 },
    { "CLS", 45 },
    { "COLOR", 46 },
    { "ON", 49 },
    { "RESUME", 50 },
    { "STOP", 51 },
    { "SYS$", 52 },
    { "MESSAGE", 53 },
    { "GETSELECT", 54 },
};

// A longer leading word cannot be a keyword, so its line counts as an assignment. Raise this if a
// longer keyword joins the table.
constexpr int kKeywordLimit = 10;
constexpr WORD kRedrawCommand = 10040;

// Strips blanks only; tabs stay. Text of nothing but blanks gives an empty string.
std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string WithoutBlanks(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

std::string Upper(std::string text)
{
    // toupper is undefined for negative values, which a plain char above 127 may have.
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A program's file: names match in any case, as on the systems programs
// were written for.
QString FindFileAnyCase(const QString& path)
{
    // The path as spelled wins; only then is the folder searched. The folder part itself must
    // exist as written, since just the file name is compared without case. An empty result means
    // not found.
    const QFileInfo info(path);
    if (info.exists())
        return info.filePath();
    const QDir folder = info.dir();
    if (!folder.exists())
        return {};
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    return {};
}

} // namespace

// Classifies a line by its leading run of word characters. Whatever is no keyword stays code 2
// with length 0, so the whole line goes to DoAssignment. Otherwise length tells how many
// characters ExecuteStatement cuts off before it passes on the rest.
void CScriptRunDlg::LookupStatement(const std::string& line, int& code, int& length)
{
    std::size_t run = 0;
    while (run < line.size() && (GetCharClass(static_cast<unsigned char>(line[run])) & 0x0F))
        ++run;
    code = 2;
    length = 0;
    if (run == 0 || run > std::size_t(kKeywordLimit))
        return;
    const std::string word = Upper(line.substr(0, run));
    // END and END IF differ only in what follows the word: "END IF" leaves "IF" without blanks and
    // gives code 21 like ENDIF, a bare "END" gives 9. Lines of more than ten characters stay
    // assignments.
    if (word == "END") {
        if (line.size() > std::size_t(kKeywordLimit))
            return;
        if (WithoutBlanks(line.substr(3)) == "IF") {
            code = 21;
            length = 6;
        } else {
            code = 9;
            length = 3;
        }
        return;
    }
    for (const Keyword& keyword : kKeywords) {
        if (word == keyword.word) {
            code = keyword.code;
            length = int(run);
            return;
        }
    }
}

// A block IF has nothing but blanks after THEN: "IF A=1 THEN" qualifies, "IF A=1 THEN GOTO X" does
// not. Only the block form owns an ENDIF, so DoIf needs this test to count nesting correctly.
bool CScriptRunDlg::IsBlockIfLine(int index) const
{
    const std::string& line = m_lines[std::size_t(index)];
    int code = 0;
    int length = 0;
    LookupStatement(line, code, length);
    if (code != 7)
        return false;
    const std::size_t then = line.find("THEN");
    return then != std::string::npos && Trimmed(line.substr(then + 4)).empty();
}

// Finds the line that closes a loop whose opening line lies before `from`, which is why nesting
// starts at 1. For the lines FOR, NEXT, NEXT the count goes 2, 1, 0 and the third index is
// returned; -1 means no match.
int CScriptRunDlg::ScanForward(int from, int openCode, int closeCode)
{
    int nesting = 1;
    for (int j = from; j < int(m_lines.size()); ++j) {
        int code = 0;
        int length = 0;
        LookupStatement(m_lines[std::size_t(j)], code, length);
        if (code == openCode)
            ++nesting;
        else if (code == closeCode && --nesting == 0)
            return j;
    }
    return -1;
}

int CScriptRunDlg::ExecuteLine(const std::string& line)
{
    if (line.empty())
        return kGoOn;
    // Part 1 runs when the condition is 1, part 2 when it is 0. Checking the innermost level is
    // enough, because an IF inside a skipped part is never executed and so never opens a level.
    const bool notTaken = m_ifDepth > 0
        && ((m_if[std::size_t(m_ifDepth)].part == 1 && m_if[std::size_t(m_ifDepth)].condition != 1)
            || (m_if[std::size_t(m_ifDepth)].part == 2
                && m_if[std::size_t(m_ifDepth)].condition != 0));
    if (line[0] == '>' || line[0] == '<') {
        if (notTaken)
            return kGoOn;
        // A command line closes the output window and then suspends the run with kCommandPosted; a
        // '<' line only supplies a parameter, and the run goes straight on.
        if (line[0] == '>') {
            CloseOutputWindow();
            if (RunProgramCommand(Trimmed(line.substr(1)), 0))
                return kCommandPosted;
            RaiseError(100);
            return kErrorRaised;
        }
        return SetCommandParameter(line) ? kGoOn : kErrorRaised;
    }
    int code = 0;
    int length = 0;
    // m_nextLine already points past the line being run, so the line itself is one before it.
    const int index = m_nextLine - 1;
    // The run loop hands over its stored lines: their keyword is looked up
    // once.
    const int cached = m_cacheIndex;
    // The index is used up at once. DoIf calls this method again for the text after THEN, and that
    // text must not be taken for the stored line.
    m_cacheIndex = -1;
    if (cached >= 0 && m_lineCodes[std::size_t(cached)] >= 0) {
        code = m_lineCodes[std::size_t(cached)];
        length = m_lineLengths[std::size_t(cached)];
    } else {
        LookupStatement(line, code, length);
        if (cached >= 0) {
            m_lineCodes[std::size_t(cached)] = code;
            m_lineLengths[std::size_t(cached)] = length;
        }
    }
    // ELSE and ENDIF are handled before the skip test, since they have to take effect from within
    // a skipped part too.
    if (code == 20) {
        if (m_ifDepth == 0) {
            RaiseError(6);
            return kErrorRaised;
        }
        // The index comparison ignores an ELSE that belongs to an IF nested in a skipped part, for
        // which no level was opened.
        if (m_if[std::size_t(m_ifDepth)].elseLine == index)
            m_if[std::size_t(m_ifDepth)].part = 2;
        return kGoOn;
    }
    if (code == 21) {
        if (m_ifDepth == 0) {
            RaiseError(7);
            return kErrorRaised;
        }
        // Likewise, only the ENDIF found by DoIf for this level closes it.
        if (m_if[std::size_t(m_ifDepth)].endifLine == index)
            --m_ifDepth;
        return kGoOn;
    }
    if (notTaken)
        return kGoOn;
    // Tells DoAssignment which stored line it is working for; -1 for text after THEN, which has no
    // parsed form to keep.
    m_currentForm = cached;
    return ExecuteStatement(code, length, line);
}

int CScriptRunDlg::ExecuteStatement(int code, int length, const std::string& line)
{
    // The two statements of every loop's pass take no copy of the line.
    if (code == 2)
        return DoAssignment(line);
    if (code == 4)
        return DoNext();
    const std::string rest = line.substr(std::size_t(length));
    switch (code) {
    case 3:
        return DoFor(rest);
    case 5:
        return DoGoto(rest, false);
    case 27:
        return DoGoto(rest, true);
    case 28:
        return DoReturn();
    // A label does nothing when reached. Jumps find it through a numeric variable that holds its
    // line, see LabelValue.
    case 6:
    case 18:
        return kGoOn;
    case 7:
        return DoIf(rest);
    case 9:
    case 51:
        m_inHandler = 0;
        return kProgramEnds;
    case 12:
        return DoPrint(rest);
    case 1:
        return DoInput(rest);
    case 13:
        return DoAnyKey(rest);
    case 14:
        return DoOpen(rest);
    case 17:
        return DoClose(rest);
    case 33:
        return DoGetPut(rest, false);
    case 34:
        return DoGetPut(rest, true);
    case 8:
        return DoGetXY(rest);
    case 10:
        return DoPointVal(rest);
    case 11:
        return DoSetPoint(rest);
    case 29:
        return DoSysStatement(rest, false);
    case 52:
        return DoSysStatement(rest, true);
    case 30:
        return DoLayerStatement(rest);
    // Here the command goes out by number with empty text, where a '>' line sends text with number
    // 0. The run waits for it in the same way.
    case 31:
        if (RunProgramCommand(std::string(), kRedrawCommand))
            return kCommandPosted;
        RaiseError(100);
        return kErrorRaised;
    case 32:
        return DoEntity(rest);
    case 35:
        return DoGetAttr(rest);
    case 36:
        return DoPutAttr(rest);
    case 54:
        return DoGetSelect(rest);
    case 19: {
        double number = 0.0;
        std::string string;
        EvaluateExpression(rest, number, string, kDimensionList);
        // The evaluator's return value is not used for DIM; m_stop alone tells whether it failed.
        return m_stop ? kErrorRaised : kGoOn;
    }
    case 24:
        return DoDo(rest);
    case 25:
        return DoLoop();
    case 26:
        return DoExit(rest);
    case 37:
        ClearVariables(true);
        return kGoOn;
    case 38:
        return DoChainOrRun(rest, false);
    case 39:
        return DoChainOrRun(rest, true);
    case 40: {
        double number = 0.0;
        std::string string;
        if (EvaluateExpression(rest, number, string, kSingleValue) != kNumber) {
            RaiseError(38);
            return kErrorRaised;
        }
        // Clamping keeps the conversion to int in range, as a double beyond it would be undefined
        // behaviour. Infinity and NaN give 0.
        m_precision = std::isfinite(number) ? int(std::clamp(number, -1e9, 1e9)) : 0;
        return kGoOn;
    }
    case 41:
    case 42:
    case 43:
    case 44:
    case 45:
    case 46:
        return DoWindowStatement(code, rest);
    case 49:
        return DoOnError(rest);
    case 50:
        return DoResume(rest);
    case 53: {
        double number = 0.0;
        std::string string;
        std::string said = Trimmed(rest);
        // One trailing ';' or ',' is dropped, as in PRINT, because it is not part of the
        // expression.
        if (!said.empty() && (said.back() == ';' || said.back() == ','))
            said.pop_back();
        const int kind = EvaluateExpression(said, number, string, kSingleValue);
        if (kind == kInvalid || kind < 0)
            return kErrorRaised;
        const std::string text = kind == kNumber ? FormatNumber(number, 1, m_precision) : string;
        CFrameContext& frame = GetFrameContext();
        // The frame is marked modal while the box is open. The previous state is put back rather
        // than FALSE, in case the frame was already modal.
        const BOOL wasModal = frame.SetModalActive(TRUE);
        MessageBox(text.c_str(), " ", MB_OK);
        frame.SetModalActive(wasModal);
        return kGoOn;
    }
    default:
        RaiseError(38);
        return kErrorRaised;
    }
}

// Handles both forms of IF. With text after THEN, that text runs at once as a line of its own and
// no level is opened. Otherwise a level is pushed for either outcome, and ExecuteLine skips the
// untaken part line by line.
int CScriptRunDlg::DoIf(const std::string& rest)
{
    const std::size_t then = rest.find("THEN");
    if (then == std::string::npos) {
        RaiseError(15);
        return kErrorRaised;
    }
    double number = 0.0;
    std::string string;
    if (EvaluateExpression(rest.substr(0, then), number, string, kSingleValue) != kNumber) {
        RaiseError(15);
        return kErrorRaised;
    }
    // Only exactly 1 counts as true, so IF 5 THEN is not taken. DO WHILE differs: there, anything
    // but 0 holds.
    const bool holds = number == 1.0;
    const std::string after = Trimmed(rest.substr(then + 4));
    if (!after.empty())
        return holds ? ExecuteLine(after) : kGoOn;
    // The tables hold eight levels.
    if (m_ifDepth >= kMostNesting) {
        RaiseError(103);
        return kErrorRaised;
    }
    const int ifLine = m_nextLine - 1;
    int nesting = 1;
    int elseLine = -1;
    int endifLine = -1;
    // The ELSE and ENDIF lines are located up front, so ExecuteLine can recognise them later by
    // index. An ELSE counts only at nesting 1; inside an inner block it belongs to that block.
    for (int j = ifLine + 1; j < int(m_lines.size()); ++j) {
        int code = 0;
        int length = 0;
        LookupStatement(m_lines[std::size_t(j)], code, length);
        if (code == 7 && IsBlockIfLine(j)) {
            ++nesting;
        } else if (code == 20 && nesting == 1) {
            elseLine = j;
        } else if (code == 21 && --nesting == 0) {
            endifLine = j;
            break;
        }
    }
    if (endifLine < 0) {
        RaiseError(16);
        return kErrorRaised;
    }
    // Levels are numbered from 1 and slot 0 stays unused, because depth 0 means that no block is
    // open.
    IfLevel& level = m_if[std::size_t(++m_ifDepth)];
    level.ifLine = ifLine;
    level.endifLine = endifLine;
    // Without an ELSE the field takes the ENDIF line, which no ELSE statement can match, so the
    // part stays 1 to the end.
    level.elseLine = elseLine < 0 ? endifLine : elseLine;
    level.part = 1;
    level.condition = holds ? 1 : 0;
    return kGoOn;
}

// Assigns in two ways. A stored line with a valid parsed form goes straight to its tokens; any
// other line has its target and value evaluated from text. The result is then converted to the
// variable's type.
int CScriptRunDlg::DoAssignment(const std::string& line)
{
    const int formIndex = std::exchange(m_currentForm, -1);
    LineForm* form = formIndex >= 0 && std::size_t(formIndex) < m_forms.size()
        ? &m_forms[std::size_t(formIndex)]
        : nullptr;
    double number = 0.0;
    std::string string;
    int kind = 0;
    int symbol = 0;
    int subscript = 0;
    int result = 0;
    // The form holds only while its generation is the current one. Its value points into
    // m_tokenCache, so dropping cached tokens must go together with a new generation.
    if (form && form->generation == m_formGeneration && form->value) {
        kind = form->kind;
        symbol = form->symbol;
        result = EvaluateTokens(*form->value, number, string, kSingleValue);
    } else {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            RaiseError(38);
            return kErrorRaised;
        }
        const std::string target = line.substr(0, equals);
        // The evaluator leaves its findings in m_kinds and m_values: entry 1 gives the type (2 for
        // string, 1 for numeric) and the symbol. They are read out here, before the value goes
        // through the same evaluator.
        EvaluateExpression(target, number, string, kReferenceList);
        if (m_kinds.size() < 2 || (m_kinds[1] != 1 && m_kinds[1] != 2) || m_values.size() < 2) {
            RaiseError(8);
            return kErrorRaised;
        }
        kind = m_kinds[1];
        symbol = int(m_values[1]);
        // Only a target with nothing after the variable qualifies for a parsed form. A subscript
        // has to be worked out on each run, and the form has no place for one.
        const bool plain = m_kinds.size() == 3 && m_kinds[2] == 7 && m_stop == 0;
        if (m_kinds.size() > 2 && m_kinds[2] == 15) {
            int next = 0;
            if (!ExtractParenthesized(target, 0, next, subscript)) {
                RaiseError(2);
                if (m_stop)
                    return kErrorRaised;
            }
        }
        const std::string valueText = line.substr(equals + 1);
        result = EvaluateExpression(valueText, number, string, kSingleValue);
        // A plain variable keeps its parsed form: the next run of the line
        // skips the target and the value's text.
        if (form && plain && result >= 0) {
            const auto found = m_tokenCache.find(valueText);
            if (found != m_tokenCache.end()) {
                form->generation = m_formGeneration;
                form->symbol = symbol;
                form->kind = kind;
                form->value = &found->second;
            }
        }
    }
    if (result != kNumber && result != kString && result != kJoined)
        return kErrorRaised;
    if (kind == 2) {
        SetStringVar(
            symbol, subscript, result == kNumber ? FormatNumber(number, 1, m_precision) : string);
        return kGoOn;
    }
    // Text assigned to a numeric variable is evaluated as an expression: the string "2+3" stores
    // 5. The copy is needed because `string` is also an output of the call.
    if (result != kNumber) {
        const std::string text = string;
        if (EvaluateExpression(text, number, string, kSingleValue) != kNumber) {
            RaiseError(2);
            return kErrorRaised;
        }
    }
    // StoredElement gives 0 when the symbol has no slot to write directly; then, and for
    // subscripted variables, SetNumericVar does the work.
    if (const int element = subscript == 0 ? StoredElement(symbol) : 0) {
        m_numeric[std::size_t(element)] = number;
        return kGoOn;
    }
    SetNumericVar(symbol, subscript, number);
    return kGoOn;
}

int CScriptRunDlg::DoFor(const std::string& rest)
{
    if (m_forDepth >= kMostNesting) {
        RaiseError(11);
        return kErrorRaised;
    }
    ForLevel& level = m_for[std::size_t(++m_forDepth)];
    // The loop body starts at the line after FOR, and DoNext jumps back to it without evaluating
    // FOR again. Limit and step are therefore fixed on entry.
    level.bodyLine = m_nextLine;
    const std::size_t equals = rest.find('=');
    std::string variable = rest.substr(0, equals == std::string::npos ? rest.size() : equals);
    int symbol = 0;
    int subscript = 0;
    int flag = 0;
    ParseVariableRef(variable, symbol, subscript, flag);
    if (flag != 0) {
        RaiseError(8);
        return kErrorRaised;
    }
    level.symbol = symbol;
    level.subscript = subscript;
    // The search starts at '=', so a variable such as TOTAL is not split at its own "TO".
    const std::size_t to = equals == std::string::npos ? equals : rest.find("TO", equals);
    if (equals == std::string::npos || to == std::string::npos) {
        RaiseError(13);
        return kErrorRaised;
    }
    const std::size_t step = rest.find("STEP", to + 2);
    double start = 0.0;
    double limit = 0.0;
    double stepValue = 1.0;
    std::string string;
    if (EvaluateExpression(rest.substr(equals + 1, to - equals - 1), start, string, kSingleValue)
        != kNumber) {
        RaiseError(13);
        return kErrorRaised;
    }
    // The variable is set before the limit is evaluated, so FOR I=3 TO I+2 runs up to 5. It also
    // keeps the start value when the body is skipped.
    SetNumericVar(symbol, subscript, start);
    const std::string limitText
        = step == std::string::npos ? rest.substr(to + 2) : rest.substr(to + 2, step - to - 2);
    if (EvaluateExpression(limitText, limit, string, kSingleValue) != kNumber) {
        RaiseError(13);
        return kErrorRaised;
    }
    if (step != std::string::npos
        && EvaluateExpression(rest.substr(step + 4), stepValue, string, kSingleValue) != kNumber) {
        RaiseError(13);
        return kErrorRaised;
    }
    level.limit = limit;
    level.step = stepValue;
    // A loop that starts beyond its limit, such as 5 TO 1 with step 1, runs no pass: its level is
    // dropped and the run goes on after the matching NEXT. Equal start and limit give one pass.
    if ((start > limit && stepValue > 0.0) || (start < limit && stepValue < 0.0)) {
        const int next = ScanForward(m_nextLine, 3, 4);
        --m_forDepth;
        if (next < 0) {
            RaiseError(40);
            return kErrorRaised;
        }
        m_nextLine = next + 1;
    }
    return kGoOn;
}

int CScriptRunDlg::DoNext()
{
    // No loop is open: nothing to step.
    if (m_forDepth == 0) {
        RaiseError(38);
        return kErrorRaised;
    }
    // NEXT takes no notice of a variable name after it; it steps the innermost open FOR.
    const ForLevel& level = m_for[std::size_t(m_forDepth)];
    double value = 0.0;
    if (const int element = level.subscript == 0 ? StoredElement(level.symbol) : 0) {
        double& stored = m_numeric[std::size_t(element)];
        value = stored + level.step;
        stored = value;
    } else {
        value = GetNumericVar(level.symbol, level.subscript) + level.step;
        SetNumericVar(level.symbol, level.subscript, value);
    }
    if ((level.step > 0.0 && value > level.limit) || (level.step < 0.0 && value < level.limit))
        --m_forDepth;
    else
        m_nextLine = level.bodyLine;
    return kGoOn;
}

int CScriptRunDlg::DoDo(const std::string& rest)
{
    if (m_doDepth >= kMostNesting) {
        RaiseError(11);
        return kErrorRaised;
    }
    const std::size_t whilePos = rest.find("WHILE");
    if (whilePos == std::string::npos) {
        RaiseError(32);
        return kErrorRaised;
    }
    double number = 0.0;
    std::string string;
    if (EvaluateExpression(rest.substr(whilePos + 5), number, string, kSingleValue) != kNumber) {
        RaiseError(15);
        return kErrorRaised;
    }
    if (number != 0.0) {
        // The line of DO itself is saved, not the one after it, so that LOOP comes back to
        // evaluate the condition again.
        m_do[std::size_t(++m_doDepth)] = m_nextLine - 1;
        return kGoOn;
    }
    // A false condition has opened no level, so there is nothing to pop before jumping past LOOP.
    const int loop = ScanForward(m_nextLine, 24, 25);
    if (loop < 0) {
        RaiseError(33);
        return kErrorRaised;
    }
    m_nextLine = loop + 1;
    return kGoOn;
}

int CScriptRunDlg::DoLoop()
{
    if (m_doDepth == 0) {
        RaiseError(38);
        return kErrorRaised;
    }
    // The level is popped on the way back because DO pushes it again if the condition still holds.
    // Keeping it would add one level per pass.
    m_nextLine = m_do[std::size_t(m_doDepth--)];
    return kGoOn;
}

int CScriptRunDlg::DoExit(const std::string& rest)
{
    const std::string what = WithoutBlanks(rest);
    const bool isFor = what == "FOR";
    if (!isFor && what != "DO") {
        RaiseError(34);
        return kErrorRaised;
    }
    const int old = m_nextLine;
    // The scan begins inside the loop being left. Loops of the same kind that open and close
    // further down balance out, so the match is the end of the enclosing one.
    const int match = isFor ? ScanForward(m_nextLine, 3, 4) : ScanForward(m_nextLine, 24, 25);
    if (match < 0) {
        RaiseError(35);
        return kErrorRaised;
    }
    m_nextLine = match + 1;
    int& depth = isFor ? m_forDepth : m_doDepth;
    if (depth > 0)
        --depth;
    // EXIT often stands in a block IF within the loop. Its ENDIF is jumped over, so the level has
    // to be closed here.
    LeaveIfLevels(old);
    return kGoOn;
}

// Turns a label into a line index, or -1 if it is unknown or not set. Names count without blanks
// and to seven characters: "STARTPOINT" is looked up as "STARTPO:", so labels must differ within
// those seven.
int CScriptRunDlg::LabelValue(const std::string& rest)
{
    std::string name = WithoutBlanks(rest).substr(0, 7) + ":";
    const int symbol = LookupSymbol(name);
    if (symbol <= 0)
        return -1;
    const double value = GetNumericVar(symbol, 0);
    return value < 0.0 ? -1 : int(value);
}

// Closes the block IFs that a jump has left. m_nextLine must already hold the new position, and
// oldPosition is its value before the jump.
void CScriptRunDlg::LeaveIfLevels(int oldPosition)
{
    while (m_ifDepth > 0) {
        const IfLevel& level = m_if[std::size_t(m_ifDepth)];
        // The ENDIF line counts as inside, since it closes its level when it runs. With IF at 4
        // and ENDIF at 9, a jump from inside to 12 pops the level, while one to 9 leaves that to
        // ENDIF.
        auto inside = [&](int p) { return p > level.ifLine && p <= level.endifLine; };
        // A level that did not contain the old position stays open. That keeps the caller's IF
        // alive while a subroutine jumps about in its own lines.
        if (inside(m_nextLine) || !inside(oldPosition))
            return;
        --m_ifDepth;
    }
}

int CScriptRunDlg::DoGoto(const std::string& rest, bool gosub)
{
    if (gosub) {
        if (m_gosubDepth >= kMostNesting) {
            RaiseError(51);
            return kErrorRaised;
        }
        // The return position is the line after GOSUB. It is taken back below if the label is not
        // found.
        m_gosub[std::size_t(++m_gosubDepth)] = m_nextLine;
    }
    const int target = LabelValue(rest);
    if (target < 0) {
        if (gosub)
            --m_gosubDepth;
        RaiseError(50);
        return kErrorRaised;
    }
    const int old = m_nextLine;
    m_nextLine = target;
    // GOSUB keeps its IF levels because RETURN comes back into them; a plain GOTO leaves them for
    // good.
    if (!gosub)
        LeaveIfLevels(old);
    return kGoOn;
}

int CScriptRunDlg::DoReturn()
{
    if (m_gosubDepth == 0) {
        RaiseError(52);
        return kErrorRaised;
    }
    const int old = m_nextLine;
    m_nextLine = m_gosub[std::size_t(m_gosubDepth--)];
    // Closes the blocks opened within the subroutine that RETURN jumps out of.
    LeaveIfLevels(old);
    return kGoOn;
}

int CScriptRunDlg::DoOnError(const std::string& rest)
{
    // Any earlier handler is switched off first, so a malformed line or an unknown label leaves
    // none set.
    m_onErrorLine = 0;
    std::string text = Trimmed(rest);
    if (text.rfind("ERROR ", 0) != 0) {
        RaiseError(38);
        return kErrorRaised;
    }
    text = Trimmed(text.substr(6));
    if (text.rfind("GOTO ", 0) != 0) {
        RaiseError(38);
        return kErrorRaised;
    }
    const std::string label = text.substr(5);
    const int symbol = LookupSymbol(WithoutBlanks(label).substr(0, 7) + ":");
    if (symbol <= 0)
        return kGoOn;
    const double value = GetNumericVar(symbol, 0);
    // A label that only a program left by CHAIN defined: no line to go to.
    if (value < 0.0) {
        RaiseError(50);
        return kErrorRaised;
    }
    m_onErrorLine = int(value);
    return kGoOn;
}

int CScriptRunDlg::DoResume(const std::string& rest)
{
    m_inHandler = 0;
    m_lastError = 0;
    const int old = m_nextLine;
    if (!WithoutBlanks(rest).empty()) {
        const int target = LabelValue(rest);
        if (target < 0) {
            RaiseError(50);
            return kErrorRaised;
        }
        m_nextLine = target;
    } else {
        // Without a label the run goes on at the line kept in m_resumeLine.
        m_nextLine = m_resumeLine;
    }
    LeaveIfLevels(old);
    return kGoOn;
}

// Finds the first comma outside quotes and brackets: for #F(1,2),X that is index 7, not the one at
// 4. Returns npos if there is none.
std::size_t CScriptRunDlg::TopLevelComma(const std::string& text)
{
    int depth = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else if (c == ',' && depth == 0)
            return i;
    }
    return std::string::npos;
}

int CScriptRunDlg::DoPrint(std::string rest)
{
    rest = Trimmed(rest);
    bool lineEnd = true;
    if (!rest.empty() && (rest.back() == ';' || rest.back() == ',')) {
        rest.pop_back();
        lineEnd = false;
    }
    double number = 0.0;
    std::string string;
    // PRINT #n, expression: the file number is read from the tokens before
    // the first comma outside strings and brackets, then the expression
    // alone is evaluated.
    if (!rest.empty() && rest.front() == '#') {
        const std::size_t comma = TopLevelComma(rest);
        // "#1, A" is split into "1" and " A". Without such a comma the text falls through and is
        // evaluated as an ordinary expression.
        if (comma != std::string::npos)
            return DoFilePrint(rest.substr(1, comma - 1), rest.substr(comma + 1), lineEnd);
    }
    const int kind = EvaluateExpression(rest, number, string, kSingleValue);
    if (kind != kNumber && kind != kString && kind != kJoined)
        return kErrorRaised;
    const std::string text = kind == kNumber ? FormatNumber(number, 1, m_precision) : string;
    // With no output window open the text goes to the prompt, where a trailing ';' or ',' makes no
    // difference.
    if (!m_output) {
        ShowPromptText(text);
        return kGoOn;
    }
    m_output->WriteAt(m_outColumn, m_outRow, text, m_textColor, m_backColor);
    if (lineEnd) {
        m_outColumn = 1;
        ++m_outRow;
    }
    return kGoOn;
}

// CHAIN and RUN share the search for the file. CHAIN takes a single string and keeps the
// variables; RUN also accepts a wait number, clears the variables and resets the run state. An
// executable is started instead of loaded, and the current program stays in place.
int CScriptRunDlg::DoChainOrRun(const std::string& rest, bool run)
{
    double number = 0.0;
    std::string string;
    std::string name;
    int wait = 0;
    if (run) {
        EvaluateExpression(rest, number, string, kValueList);
        // Strings and numbers are stored in separate lists whose entries count from 1, so the wait
        // number is m_values[1] although it comes second in the statement.
        if (m_kinds.size() >= 2 && m_kinds[1] == 9 && m_strings.size() >= 2) {
            name = m_strings[1];
            // Clamping keeps the conversion defined and folds large values onto the ends: 7
            // becomes 2 and waits for a resume, -5 becomes -2 and does not wait.
            if (m_kinds.size() >= 3 && m_kinds[2] == 8 && m_values.size() >= 2)
                wait = int(std::clamp(m_values[1], -2.0, 2.0));
        }
    } else if (EvaluateExpression(rest, number, string, kSingleValue) == kString) {
        name = string;
    }
    if (name.empty()) {
        RaiseError(22);
        return kErrorRaised;
    }
    CString path(name.c_str());
    ExpandProgramPath(path);
    QString file = QString::fromUtf8(path.GetString());
    // A relative name is resolved against the folder of the program now loaded, not the working
    // directory of the process.
    if (QFileInfo(file).isRelative() && !m_programFolder.empty())
        file = QDir(QString::fromStdString(m_programFolder)).filePath(file);
    QString found;
    // A name without a dot is tried with .PXS, then .PXX, and last as it stands. A name with a dot
    // is taken only as written.
    if (!QFileInfo(file).fileName().contains('.')) {
        found = FindFileAnyCase(file + ".PXS");
        if (found.isEmpty())
            found = FindFileAnyCase(file + ".PXX");
    }
    if (found.isEmpty())
        found = FindFileAnyCase(file);
    if (found.isEmpty()) {
        RaiseError(-56);
        return kErrorRaised;
    }
    const QString suffix = QFileInfo(found).suffix().toUpper();
    // A file the system does not consider executable is loaded as a program whatever its suffix;
    // the two program suffixes win even if it is marked executable.
    const bool program = suffix == "PXS" || suffix == "PXX" || !QFileInfo(found).isExecutable();
    if (m_forAnotherProgram)
        ShowPromptText(RunningForAnotherProgram(QFileInfo(found).fileName().toStdString()));
    if (!program) {
        if (!StartExecutable(found.toStdString())) {
            RaiseError(-56);
            return kErrorRaised;
        }
        // The code returned sets the kind of pause: 1 waits until the application is active again,
        // 2 until the run is resumed, -1 runs on, and the rest continue as after any statement.
        return wait == 1 ? kPauseUntilActive
            : wait == 2  ? kPauseUntilResumed
            : wait == -1 ? kRunGoesOn
                         : kGoOn;
    }
    if (run)
        ClearVariables(false);
    // Labels hold line indexes of the old text, so they are reset for CHAIN as well, although its
    // variables survive.
    ResetLabels();
    if (run)
        ResetRunState();
    // The folder changes along with the program, so that relative names in the new one are found
    // beside it.
    m_programFolder = QFileInfo(found).absolutePath().toStdString();
    if (!LoadProgram(found.toStdString())) {
        RaiseError(-56);
        return kErrorRaised;
    }
    return kGoOn;
}

} // namespace plexscript
