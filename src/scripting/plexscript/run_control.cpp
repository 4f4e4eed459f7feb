// The run loop, program commands and their parameters, and errors: how a
// program runs lines until it posts a command, goes on when the command has
// ended, and stops, shows or hands an error to its handler.
#include "scripting/plexscript/script_run_dlg.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "geometry/command_names.h"
#include "geometry/number_format.h"
#include "platform/cstring.h"
#include "platform/resources.h"

#include <QProcess>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>

namespace plexscript {

namespace {

// String ids for the boxes and descriptions below; each LoadStringOr call also passes an English
// text with the same placeholders.
constexpr UINT kErrorWithLine = 64007;
constexpr UINT kErrorPlain = 64013;
constexpr UINT kCommandFailed = 64000;
constexpr UINT kTerminateQuestion = 64001;
constexpr UINT kDescriptionId = 64201;
constexpr UINT kDescriptionNameId = 64202;
constexpr UINT kProductName = 101;
constexpr WORD kNewCommand = 57600;
constexpr WORD kNewDrawing = 10227;
// Lines run between two looks at the clock, and the time between two turns
// of the event loop.
constexpr int kLinesPerCheck = 64;
constexpr auto kPumpPeriod = std::chrono::milliseconds(5);
constexpr std::size_t kExpandedLimit = 200;

// printf with one argument, into a string of any length.
template <typename... Args> std::string Formatted(const std::string& format, Args... args)
{
    // The first call writes nothing and returns the length without the terminator, so the buffer
    // gets one byte more and the last resize drops that byte again. An empty result or a
    // formatting error gives the format back unchanged.
    const int size = std::snprintf(nullptr, 0, format.c_str(), args...);
    if (size <= 0)
        return format;
    std::string out(std::size_t(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), format.c_str(), args...);
    out.resize(std::size_t(size));
    return out;
}

bool IsPointParameter(WORD id)
{
    // The ids lie in a range with gaps: 41044 and 41046 are point parameters, 41045 is not. The
    // answer travels only as the flag of AddParameter.
    return id == 41000 || (id >= 41038 && id <= 41044) || id == 41046 || id == 41047;
}

} // namespace

bool CScriptRunDlg::EscapePending()
{
    // A budget of 0 switches the count off. With a budget of 3 the first three calls pass and the
    // fourth ends the run, before its line is executed.
    if (m_lineBudget > 0 && ++m_linesRun > m_lineBudget)
        return true;
    // Reading the clock costs more than a short line, so it is read once in 64 calls, and events
    // get a turn only if 5 ms have passed since the last one.
    if (++m_linesSincePump >= kLinesPerCheck) {
        m_linesSincePump = 0;
        const auto now = std::chrono::steady_clock::now();
        if (now - m_lastPump >= kPumpPeriod) {
            m_lastPump = now;
            PumpEvents();
        }
    }
    // Tested after the pump, so an Esc that arrives during it stops the run before the next line.
    // Clearing the flag makes one request end one run.
    if (m_escape) {
        m_escape = false;
        return true;
    }
    return false;
}

// Entered anew after each command: m_nextLine holds the place, so the loop picks up where the last
// posted command or pause left it. Only the path through EndRun gives up the program's lines and
// variables.
void CScriptRunDlg::RunProgram()
{
    // A turn of the event loop inside the lines must not start them again.
    if (m_runMode != 2 || m_runningLines)
        return;
    m_runningLines = true;
    // Holds a reference to the member and clears it on whichever return is taken. If the flag
    // stayed set after a posted command, the next RunProgram would refuse to go on.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done { m_runningLines };
    m_lastPump = std::chrono::steady_clock::now();
    // A program a client on the bus started says so as its lines begin.
    if (m_forAnotherProgram && !m_announced) {
        m_announced = true;
        ShowPromptText(RunningForAnotherProgram(m_programName));
    }
    bool escaped = false;
    for (;;) {
        bool leftByError = false;
        while (m_nextLine < int(m_lines.size()) && !m_stop) {
            if (EscapePending()) {
                escaped = true;
                break;
            }
            // Moved on before the line runs, so a jump only has to assign m_nextLine, and
            // RaiseError finds it already past the failing line.
            const int index = m_nextLine++;
            m_cacheIndex = index;
            const int result = ExecuteLine(m_lines[std::size_t(index)]);
            m_cacheIndex = -1;
            // Leaves without EndRun: the variables and lines must still be there when
            // OnStopOrResume calls again.
            if (result == kCommandPosted)
                return;
            if (result == kPauseUntilActive || result == kPauseUntilResumed) {
                SetWaitMode(result);
                return;
            }
            // Unlike the two pauses, this code only records the mode, and the next line follows at
            // once.
            if (result == kRunGoesOn) {
                SetWaitMode(result);
                continue;
            }
            if (result == kProgramEnds)
                break;
            // RaiseError has already decided by now: either m_nextLine is at the handler, or
            // m_stop is set and the test below fails.
            if (result == kErrorRaised) {
                leftByError = true;
                break;
            }
        }
        // An error taken by the handler goes on there. A handler that runs
        // off the end of the program ends the run: it started again forever.
        if (!escaped && leftByError && m_inHandler && m_onErrorLine && !m_stop) {
            m_nextLine = m_onErrorLine;
            continue;
        }
        break;
    }
    // EndRun comes before PostStop, so whoever receives the stop finds HasEnded true and the run
    // mode 0.
    EndRun();
    EnsureDrawing();
    PostStop();
}

// An error ends in one of three ways: recorded only (quiet), stopping the program (no handler, or
// an error inside the handler), or sending the run to the handler line. The number stays readable
// through GetLastRaisedError in each case.
void CScriptRunDlg::RaiseError(int number)
{
    if (m_quietErrors) {
        // The first error of a quiet evaluation is kept; those that follow from it do not replace
        // it.
        if (!m_lastRaised)
            m_lastRaised = number;
        return;
    }
    // An error inside the handler is not handed to it again, which would loop. It clears
    // m_inHandler and stops the program like an error without a handler.
    if (!m_onErrorLine || m_inHandler) {
        m_inHandler = 0;
        // One fault can raise several errors before the loop sees m_stop. Only the first is kept
        // and shown, so the user gets one box.
        const bool first = !m_stop;
        m_stop = 1;
        m_lastRaised = first ? number : m_lastRaised;
        if (!first)
            return;
        // A long label at the first load is told too: the program stops
        // before its first line, and a beep alone says nothing of why.
        if (m_runMode == 2 || number == -55)
            ShowError(number);
        else
            MessageBeep(MB_OK);
        return;
    }
    m_lastRaised = number;
    m_inHandler = 1;
    // Saved before m_nextLine is overwritten. If the line at index 9 fails, m_nextLine is 10, so
    // the resume line is 10, the line after it.
    m_resumeLine = m_nextLine;
    m_lastError = number;
    m_nextLine = m_onErrorLine;
}

// A positive number in a program that is not compiled is shown with its line number and text. A
// negative number, or an error in a compiled program, gets the number alone, so no line of a
// compiled program is displayed.
void CScriptRunDlg::ShowError(int number)
{
    const int magnitude = number < 0 ? -number : number;
    std::string text;
    if (number > 0 && !m_compiled) {
        text = Formatted(
            LoadStringOr(kErrorWithLine, "Error %d (Line %d):\n\n").str(), number, m_nextLine);
        const int index = m_nextLine - 1;
        if (index >= 0 && index < int(m_lines.size())) {
            const std::string& line = m_lines[std::size_t(index)];
            // Heading and program line together stay within 255 bytes: after a heading of 20
            // bytes, at most 235 bytes of the line are added. The test comes first because the
            // subtraction is unsigned and would wrap.
            const std::size_t room
                = text.size() < std::size_t(kLineLimit) ? std::size_t(kLineLimit) - text.size() : 0;
            text += line.substr(0, room);
        }
    } else {
        text = Formatted(LoadStringOr(kErrorPlain, "Error %d.").str(), magnitude);
    }
    text += "\n\n";
    // The message's string id is the base plus the number without its sign: error 37 reads string
    // 50037, error -55 reads 50055.
    text += LoadStringOr(UINT(kErrorMessageBase + magnitude), "").str();
    MessageBeep(MB_ICONEXCLAMATION);
    CFrameContext& frame = GetFrameContext();
    // The earlier state is kept and put back after the box, so a box opened while another modal
    // state holds does not end that state.
    const BOOL wasModal = frame.SetModalActive(TRUE);
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
    frame.SetModalActive(wasModal);
}

// Safe to call twice: m_runEnded turns the second call into nothing. Run mode 0 together with
// m_runEnded means finished, while mode 0 alone means paused; OnStopOrResume relies on that
// difference.
void CScriptRunDlg::EndRun()
{
    if (m_runEnded)
        return;
    if (m_waiting)
        KillCommandTimer();
    m_waiting = false;
    ClearVariables(false);
    m_lines.clear();
    m_lineCodes.clear();
    m_lineLengths.clear();
    m_sourceLines.clear();
    // ClearVariables has already set the capacity to 0, so GetNumericVar answers 0 and does not
    // index the emptied vector.
    m_numeric.clear();
    m_numeric.shrink_to_fit();
    DropParsedForms();
    CloseAllFiles();
    CloseOutputWindow();
    m_runMode = 0;
    m_runEnded = true;
}

// Ends the wait for the command's start only. m_commandRunning stays true until OnStopOrResume or
// OnTimer clears it.
void CScriptRunDlg::OnCommandDone()
{
    KillCommandTimer();
    m_waiting = false;
}

// Reached when the timer fires before OnCommandDone has stopped it. The failed command is named in
// a box and the program goes on with its next line; it does not end.
void CScriptRunDlg::OnTimer()
{
    m_commandRunning = false;
    KillCommandTimer();
    m_waiting = false;
    const std::string text
        = Formatted(LoadStringOr(kCommandFailed, "Error executing Tessaly command - %s").str(),
            m_commandDescription.c_str());
    CFrameContext& frame = GetFrameContext();
    const BOOL wasModal = frame.SetModalActive(TRUE);
    AfxMessageBox(text.c_str(), MB_OK);
    frame.SetModalActive(wasModal);
    RunProgram();
}

// Serves three states: a run in progress goes on, an ended one only posts its stop again, and one
// paused by CancelProgramCommand asks the user whether to end.
void CScriptRunDlg::OnStopOrResume()
{
    m_commandRunning = false;
    if (m_runMode != 0) {
        RunProgram();
        return;
    }
    if (m_runEnded) {
        EnsureDrawing();
        PostStop();
        return;
    }
    const std::string caption = LoadStringOr(kProductName, "Tessaly").str();
    const std::string question
        = LoadStringOr(kTerminateQuestion, "Terminate the Plexscript/Macro now?").str();
    CFrameContext& frame = GetFrameContext();
    const BOOL wasModal = frame.SetModalActive(TRUE);
    const int answer = MessageBox(question.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION);
    frame.SetModalActive(wasModal);
    if (answer == IDYES) {
        EndRun();
        PostStop();
        return;
    }
    // After No the mode must be 2 again, since RunProgram does nothing in any other; the lines go
    // on from the unchanged m_nextLine.
    m_runMode = 2;
    RunProgram();
}

// A nonzero id is posted directly. Otherwise the name is looked up and the block in braces on the
// following lines supplies the parameters. Returns 1 when the run should wait or be resumed, 0
// when nothing was posted.
int CScriptRunDlg::RunProgramCommand(const std::string& macroName, WORD command)
{
    if (command != 0) {
        EnsureDrawing();
        // These two ids are not posted. EnsureDrawing has run, so the run only asks to be resumed,
        // with no timer and no wait flag.
        if (command == kNewCommand || command == kNewDrawing) {
            PostResume();
            return 1;
        }
        m_commandDescription
            = Formatted(LoadStringOr(kDescriptionId, "ID:%u").str(), unsigned(command));
        // Timer and flags are set before the post, so whatever the post sets off finds the run
        // already waiting.
        StartCommandTimer();
        m_waiting = true;
        m_commandRunning = true;
        PostProgramCommand(command);
        return 1;
    }
    const WORD id = LookupCommandId(macroName.c_str(), 0);
    if (id == 0)
        return 0;
    // The brace must open the very next line. Bounds and emptiness are tested before the first
    // character is read.
    if (m_nextLine >= int(m_lines.size()) || m_lines[std::size_t(m_nextLine)].empty()
        || m_lines[std::size_t(m_nextLine)][0] != '{')
        return 0;
    ++m_nextLine;
    FreeParameters();
    bool ended = false;
    // A block may mix parameter lines, which begin with '<', with ordinary statements, so values
    // can be computed between them. Each line moves m_nextLine on, so a jump inside the block
    // works as in the main loop.
    while (m_nextLine < int(m_lines.size()) && !m_stop) {
        const std::string line = m_lines[std::size_t(m_nextLine++)];
        if (!line.empty() && line[0] == '}') {
            ended = true;
            break;
        }
        if (!line.empty() && line[0] == '<') {
            if (!SetCommandParameter(line))
                return 0;
            continue;
        }
        const int result = ExecuteLine(line);
        if (result == kProgramEnds || result == kErrorRaised)
            return 0;
        if (result == kPauseUntilActive || result == kPauseUntilResumed) {
            SetWaitMode(result);
            return 1;
        }
        if (result == kRunGoesOn)
            SetWaitMode(result);
    }
    // A block that ran off the end of the program, or was left through m_stop, posts no command.
    if (!ended)
        return 0;
    EnsureDrawing();
    // Kept whole: a long macro name must not run past a fixed buffer.
    m_commandDescription = Formatted(
        LoadStringOr(kDescriptionNameId, "%s  ID:%u").str(), macroName.c_str(), unsigned(id));
    StartCommandTimer();
    m_waiting = true;
    m_commandRunning = true;
    PostProgramCommand(id);
    return 1;
}

// Splits at the first blank; later blanks belong to the value. With A equal to 2, a line <Size
// "[A]" gives the name Size and the value 2.000000e+00.
int CScriptRunDlg::SetCommandParameter(const std::string& line)
{
    std::string text = line.substr(1);
    const std::size_t blank = text.find(' ');
    const std::string name = text.substr(0, blank);
    std::string value = blank == std::string::npos ? std::string() : text.substr(blank + 1);
    const WORD id = LookupParameterId(name.c_str());
    if (id == 0)
        return 0;
    // Quotes go before the brackets are expanded, so a quote in the text of an evaluated string is
    // kept.
    value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
    ExpandBracketValues(value);
    AddParameter(id, value, IsPointParameter(id));
    return 1;
}

// Replaces each [expression] in place by its value. With X equal to 0.25, "[X],5" becomes
// "2.500000e-01,5"; a last byte of 0xFF asks for the run's precision instead and is removed first.
void CScriptRunDlg::ExpandBracketValues(std::string& value)
{
    const bool withPrecision = !value.empty() && static_cast<unsigned char>(value.back()) == 0xFF;
    if (withPrecision)
        value.pop_back();
    std::size_t from = 0;
    for (;;) {
        const std::size_t open = value.find('[', from);
        if (open == std::string::npos)
            break;
        const std::size_t close = value.find(']', open);
        const std::string expression = close == std::string::npos
            ? value.substr(open + 1)
            : value.substr(open + 1, close - open - 1);
        // Without a closing bracket the rest of the value counts as the expression and is removed
        // with it.
        value.erase(open, close == std::string::npos ? std::string::npos : close - open + 1);
        double number = 0.0;
        std::string string;
        const int kind = EvaluateExpression(expression, number, string, kSingleValue);
        std::string text;
        // A result that is neither number nor string leaves the text empty, so the bracket
        // vanishes from the value.
        if (kind == kNumber) {
            if (withPrecision) {
                text = FormatNumber(number, 1, m_precision);
            } else {
                // "%e" without the locale's decimal comma.
                char buffer[64];
                const auto result = std::to_chars(
                    buffer, buffer + sizeof buffer, number, std::chars_format::scientific, 6);
                text.assign(buffer, result.ptr);
                const std::size_t e = text.find('e');
                if (e != std::string::npos && e + 2 < text.size() + 1) {
                    // Two exponent digits at least, as printf writes them.
                    std::string exponent = text.substr(e + 2);
                    const char sign = text[e + 1];
                    if (exponent.size() < 2)
                        exponent.insert(0, "0");
                    text = text.substr(0, e) + "e" + sign + exponent;
                }
            }
        } else if (kind == kString || kind == kJoined) {
            text = string;
        }
        // Room is measured with the bracket already taken out: if 195 bytes remain, 5 bytes of the
        // result fit in.
        const std::size_t room = value.size() < kExpandedLimit ? kExpandedLimit - value.size() : 0;
        text.resize(std::min(text.size(), room));
        value.insert(open, text);
        // The search goes on behind the inserted text. A '[' inside a string result is therefore
        // not evaluated, and the loop cannot feed on its own output.
        from = open + text.size();
    }
}

// The outside, as a program without a window sees it: commands go to the
// main frame through the frame context, no timer runs, nothing pumps.
void CScriptRunDlg::PostProgramCommand(WORD command)
{
    GetFrameContext().PostCommand(command, 4);
}

void CScriptRunDlg::StartCommandTimer()
{
}

// OnCommandDone calls this without asking whether a timer runs, so an override must bear a call
// with none.
void CScriptRunDlg::KillCommandTimer()
{
}

void CScriptRunDlg::PostStop()
{
}

// With this empty version, a run that RunProgramCommand left for a resume waits until its owner
// calls OnStopOrResume.
void CScriptRunDlg::PostResume()
{
}

void CScriptRunDlg::PumpEvents()
{
}

// The started program is detached: the run does not wait for it, and the result tells only whether
// it could be started.
bool CScriptRunDlg::StartExecutable(const std::string& path)
{
    // The program itself, with no shell to read its name.
    return QProcess::startDetached(QString::fromStdString(path), {});
}

void CScriptRunDlg::EnsureDrawing()
{
}

// Here a point goes to the store as text like any other value; an override can use the flag to
// treat it apart.
void CScriptRunDlg::AddParameter(WORD id, const std::string& value, bool point)
{
    (void)point;
    GetAppContext().AddCommandParameter(id, value.c_str());
}

void CScriptRunDlg::FreeParameters()
{
}

std::string RunningForAnotherProgram(const std::string& name)
{
    return "Running " + name + " for another program";
}

void CScriptRunDlg::ShowPromptText(const std::string& text)
{
    GetFrameContext().ShowPrompt(0, text.c_str());
}

} // namespace plexscript
