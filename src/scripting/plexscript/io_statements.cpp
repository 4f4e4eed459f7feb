// The statements that talk to the user and to files: INPUT and INPUT #,
// PRINT # and the line end of PRINT, OPEN, CLOSE, GET and PUT over the four
// file slots of the run.
//
// File names come from the program the user runs: they are opened as plain
// paths (a leading "*" is the program's folder), never through a shell.
#include "scripting/plexscript/script_input_dlg.h"
#include "scripting/plexscript/script_output_dlg.h"
#include "scripting/plexscript/script_run_dlg.h"

#include "context/frame_context.h"
#include "geometry/file_names.h"
#include "geometry/number_format.h"
#include "platform/cstring.h"
#include "platform/resources.h"
#include "platform/win_app.h"

#include "platform/wnd_widget.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace plexscript {

namespace {

// Only the space character counts as a blank here, so tabs stay. A text of blanks alone comes back
// empty, which DoClose reads as CLOSE without a slot and GiveInputText as an empty answer.
std::string TrimBlanks(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2. The clamp must come before the cast, since
// converting a double outside the range of int is undefined; infinities and NaN become 0, which
// the slot checks then refuse.
int WholeNumber(double value)
{
    if (!std::isfinite(value))
        return 0;
    return int(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

// OPEN, GET and PUT take a slot number, record number or record length in either of these two
// kinds; ListItems fills the value field for both.
bool IsNumberItem(const ListItem& item)
{
    return item.kind == 8 || item.kind == 14;
}

// The sixteen colours of COLOR.
constexpr BYTE kOutputColors[16][3] = {
    { 255, 255, 255 },
    { 0, 0, 0 },
    { 128, 0, 0 },
    { 0, 128, 0 },
    { 0, 0, 128 },
    { 128, 128, 0 },
    { 0, 128, 128 },
    { 128, 0, 128 },
    { 128, 128, 128 },
    { 192, 192, 192 },
    { 255, 0, 0 },
    { 0, 255, 0 },
    { 0, 0, 255 },
    { 255, 255, 0 },
    { 0, 255, 255 },
    { 255, 0, 255 },
};

// The colour of a COLOR number; false for a negative remainder, which leaves
// the colour as it was.
bool OutputColor(double value, COLORREF& color)
{
    // The remainder keeps the sign of the number: 17 picks row 1 and -16 picks row 0, while -1
    // stays -1 and would index before the table without the next check.
    const int number = WholeNumber(value) % 16;
    if (number < 0)
        return false;
    const BYTE* rgb = kOutputColors[number];
    color = RGB(rgb[0], rgb[1], rgb[2]) | 0x02000000;
    return true;
}

// Takes the first key press or mouse button press while it lives; the
// moves of the mouse pass.
class AnyKeyCatcher : public QObject {
public:
    AnyKeyCatcher()
    {
        // A filter on the application object sees the events of all its widgets before they do, so
        // the key is caught whichever window has the focus.
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(this);
    }
    ~AnyKeyCatcher() override
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(this);
    }
    bool done = false;
    int key = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returning true swallows the event, so the key or click that ends the wait does not also
        // work a button or menu underneath.
        switch (event->type()) {
        case QEvent::KeyPress: {
            // Later presses are swallowed too but do not replace the first key, which may still be
            // waiting to be picked up when several events are handled in one go.
            if (done)
                return true;
            const auto* press = static_cast<QKeyEvent*>(event);
            // The mask keeps the code within 0 to 255, so DoAnyKey can store it as a single
            // character.
            key = int(VirtualKeyFromQtKey(
                      press->key(), press->modifiers().testFlag(Qt::KeypadModifier)))
                & 0xFF;
            done = true;
            return true;
        }
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            // Only the left, right and middle buttons end the wait. Presses of other buttons are
            // swallowed without any effect.
            const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
            if (button == Qt::LeftButton || button == Qt::RightButton
                || button == Qt::MiddleButton) {
                // A click reports key 0, but not when a key press was already taken in the same
                // round of events.
                if (!done)
                    key = 0;
                done = true;
            }
            return true;
        }
        default:
            return false;
        }
    }
};

} // namespace

// Pumps the event loop until the catcher has a key or click, a cancel is requested or m_escape is
// set. The catcher is a local object, so its filter is gone again on each way out. Both cancel and
// escape answer 32, the code of a blank, unless a key came first.
int CScriptRunDlg::WaitForAnyKey()
{
    CFrameContext& frame = GetFrameContext();
    AnyKeyCatcher catcher;
    while (!catcher.done && !frame.GetCancelRequest() && !m_escape)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    // The cancel request is used up here, so it ends this wait and nothing after it. If a key
    // arrived as well, the key wins and the request stays set for whoever checks it next.
    if (!catcher.done && frame.GetCancelRequest()) {
        frame.SetCancelRequest(FALSE);
        return 32;
    }
    return catcher.done ? catcher.key : 32;
}

// Clears an old cancel request first, since WaitForAnyKey would otherwise return at once. The wait
// happens even when no variable is named; the key is then dropped.
int CScriptRunDlg::DoAnyKey(const std::string& rest)
{
    CFrameContext& frame = GetFrameContext();
    frame.SetCancelRequest(FALSE);
    frame.UseRedrawAccelerators(TRUE);
    frame.FocusMainFrame();
    const int key = WaitForAnyKey();
    // Switched back before the variable is looked at, so the early return for an empty name leaves
    // the accelerators off as well.
    frame.UseRedrawAccelerators(FALSE);
    std::string name;
    for (char c : rest)
        if (c != ' ')
            name += c;
    if (name.empty())
        return kGoOn;
    int symbol = 0;
    int subscript = 0;
    int flag = 0;
    ParseVariableRef(name, symbol, subscript, flag);
    // A string variable gets the key as one character, a numeric one gets its code: key 65 is
    // stored as "A" or as 65. With any other flag nothing is stored and the program goes on.
    if (flag == 1)
        SetStringVar(symbol, subscript, std::string(1, char(key)));
    else if (flag == 0)
        SetNumericVar(symbol, subscript, key);
    return kGoOn;
}

void CScriptRunDlg::CloseOutputWindow()
{
    if (!m_output)
        return;
    // The window has to go before the object that owns it is deleted. The object can exist without
    // a window, as when CreateOutput fails, hence the check of the handle.
    if (m_output->GetSafeHwnd())
        m_output->DestroyWindow();
    m_output.reset();
}

// CLOSE and CLEAR are settled first because they take no arguments. The other codes evaluate their
// list and check it before anything changes, so a wrong argument leaves window, position and
// colours as they were.
int CScriptRunDlg::DoWindowStatement(int code, const std::string& rest)
{
    constexpr int kWindow = 41, kClose = 42, kLocate = 43, kTab = 44, kClear = 45;
    if (code == kClose) {
        CloseOutputWindow();
        return kGoOn;
    }
    if (code == kClear) {
        if (m_output)
            m_output->ClearArea();
        return kGoOn;
    }
    double number = 0.0;
    std::string string;
    EvaluateExpression(rest, number, string, kValueList);
    const std::vector<ListItem> items = ListItems();
    const std::size_t needed = code == kTab ? 1 : code == kWindow || code == kLocate ? 2 : 1;
    // COLOR's background, when given, is a number too.
    const std::size_t checked = code == kTab ? 1 : std::min<std::size_t>(items.size(), 2);
    // The count is tested first, then the kinds of the leading items. COLOR needs one number but
    // has two checked when two are given, so a text as background raises error 38 instead of being
    // ignored. Items beyond those checked are not looked at.
    bool numbers = items.size() >= needed;
    for (std::size_t i = 0; i < checked && numbers; ++i)
        numbers = items[i].kind == 8;
    if (!numbers) {
        RaiseError(38);
        return kErrorRaised;
    }
    switch (code) {
    case kWindow: {
        // The old window is closed and the print position returns to row 1, column 1 before the
        // new one is made. If creation fails, m_output stays empty and the program goes on; CLEAR
        // then does nothing.
        CloseOutputWindow();
        m_outColumn = 1;
        m_outRow = 1;
        const int rows = std::clamp(WholeNumber(items[0].value), 0, 1000);
        const int columns = std::clamp(WholeNumber(items[1].value), 0, 1000);
        m_output = std::make_unique<CScriptOutputDlg>(rows, columns);
        if (!m_output->CreateOutput(AfxGetMainWnd()))
            m_output.reset();
        break;
    }
    case kLocate:
        m_outRow = WholeNumber(items[0].value);
        m_outColumn = WholeNumber(items[1].value);
        break;
    case kTab:
        m_outColumn = WholeNumber(items[0].value);
        break;
    default:
        OutputColor(items[0].value, m_textColor);
        if (items.size() > 1)
            OutputColor(items[1].value, m_backColor);
        break;
    }
    return kGoOn;
}

// Rebuilds the argument list from the arrays the last EvaluateExpression left behind, so it must
// be called before the next evaluation. Kinds, numbers and texts are all read from index 1, with
// separate cursors for numbers and texts. Kinds 14, 2, 15, 7 with the numbers 1, 12, 3 give two
// items: value 1, then value 12 with subscript 3.
std::vector<ListItem> CScriptRunDlg::ListItems() const
{
    std::vector<ListItem> items;
    std::size_t value = 1;
    std::size_t text = 1;
    for (std::size_t i = 1; i < m_kinds.size(); ++i) {
        const int kind = m_kinds[i];
        if (kind == 7)
            break;
        ListItem item;
        item.kind = kind;
        switch (kind) {
        case 1:
        case 2:
            if (value < m_values.size())
                item.value = m_values[value++];
            // A kind 15 right behind a variable is its subscript. It takes the next number and is
            // skipped, so it does not show up as an item of its own.
            if (i + 1 < m_kinds.size() && m_kinds[i + 1] == 15) {
                if (value < m_values.size())
                    item.subscript = WholeNumber(m_values[value++]);
                ++i;
            }
            break;
        case 8:
        case 14:
        case 16:
        case 17:
            if (value < m_values.size())
                item.value = m_values[value++];
            break;
        case 9:
            if (text < m_strings.size())
                item.text = m_strings[text++];
            break;
        default:
            break;
        }
        items.push_back(std::move(item));
    }
    return items;
}

void CScriptRunDlg::CloseAllFiles()
{
    for (FileSlot& slot : m_files) {
        if (slot.stream)
            std::fclose(slot.stream);
        // Resetting the slot drops the closed stream pointer, so it cannot be closed twice, and
        // puts the mode back to 0, which DoOpen requires.
        slot = FileSlot {};
    }
}

int CScriptRunDlg::GetFileEndFlag(int slot) const
{
    // Slots count from 1 and index m_files directly, so entry 0 is not used. A slot outside the
    // range answers 0 instead of raising an error.
    if (slot < 1 || slot > kFileSlots)
        return 0;
    return m_files[std::size_t(slot)].atEnd ? 1 : 0;
}

int CScriptRunDlg::AskInput(const std::string& prompt, std::string& answer)
{
    CScriptInputDlg dialog(prompt);
    CFrameContext& frame = GetFrameContext();
    // The earlier modal state is kept and put back, so a dialog opened while another is active
    // does not clear the outer one's flag. The answer is left alone unless the dialog ends with
    // OK.
    const BOOL wasModal = frame.SetModalActive(TRUE);
    const int result = dialog.DoModal();
    frame.SetModalActive(wasModal);
    if (result != IDOK)
        return 0;
    answer = dialog.GetAnswer();
    return 1;
}

// Works in three stages: the list is split into source and targets, one line of text is fetched
// from the dialog or the file, and GiveInputText hands it to the variables. The target list is
// checked before any text is fetched, so a bad statement neither asks the user nor uses up a line
// of the file.
int CScriptRunDlg::DoInput(const std::string& rest)
{
    double number = 0.0;
    std::string string;
    // Kept so that only a stop raised by this statement is reported as its error, not one that was
    // already set when it began.
    const int stopBefore = m_stop;
    EvaluateExpression(rest, number, string, kReferenceList);
    if (m_stop && !stopBefore)
        return kErrorRaised;
    const std::vector<ListItem> items = ListItems();
    std::size_t next = 0;
    int slot = 0;
    std::string prompt;
    // A leading kind 14 names the file slot and a leading text is the prompt. Slot 0 means the
    // dialog, so a slot number of 0 asks the user too, with an empty prompt.
    if (!items.empty() && items[0].kind == 14) {
        slot = WholeNumber(items[0].value);
        next = 1;
    } else if (!items.empty() && items[0].kind == 9) {
        prompt = items[0].text;
        next = 1;
    }
    std::vector<std::pair<int, int>> targets;
    std::vector<int> kinds;
    for (; next < items.size(); ++next) {
        const ListItem& item = items[next];
        // One item that is not a variable voids the whole list, which then raises error 8 below;
        // the targets before it get no value.
        if (item.kind != 1 && item.kind != 2) {
            targets.clear();
            break;
        }
        targets.emplace_back(WholeNumber(item.value), item.subscript);
        kinds.push_back(item.kind);
    }
    if (targets.empty()) {
        RaiseError(8);
        return kErrorRaised;
    }
    // The statement holds 29 targets; a longer list is refused whole.
    if (targets.size() > std::size_t(kMostInputTargets)) {
        RaiseError(103);
        return kErrorRaised;
    }
    std::string text;
    if (slot == 0) {
        // Cancelling is not an error: the variables keep their values, the program goes on, and
        // m_inputCancelled tells it what happened.
        m_inputCancelled = 0;
        if (!AskInput(prompt, text)) {
            m_inputCancelled = 1;
            return kGoOn;
        }
    } else {
        FileSlot* file = slot >= 1 && slot <= kFileSlots ? &m_files[std::size_t(slot)] : nullptr;
        if (!file || file->mode != 1 || !file->stream) {
            RaiseError(44);
            return kErrorRaised;
        }
        if (file->atEnd) {
            RaiseError(43);
            return kErrorRaised;
        }
        char buffer[256] = {};
        // At most 254 characters are taken, and the rest of a longer line comes with the next
        // INPUT #. No data without a stream error means an empty file, which counts as one empty
        // line.
        if (!std::fgets(buffer, 255, file->stream)) {
            if (std::ferror(file->stream)) {
                RaiseError(42);
                return kErrorRaised;
            }
            buffer[0] = 0;
        }
        text = buffer;
        // Lines end in LF or in CR LF.
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        // Looks one character ahead so that atEnd is set together with the last line, before a
        // read fails. A character 26 after the line is skipped: in a file holding "A", LF and 26,
        // the first INPUT # already reaches the end. Anything else is pushed back for the next
        // read.
        int after = std::fgetc(file->stream);
        if (after == 26)
            after = std::fgetc(file->stream);
        if (after == EOF) {
            if (std::ferror(file->stream)) {
                RaiseError(42);
                return kErrorRaised;
            }
            file->atEnd = true;
        } else {
            std::ungetc(after, file->stream);
        }
    }
    GiveInputText(text, targets, kinds);
    return m_stop && !stopBefore ? kErrorRaised : kGoOn;
}

void CScriptRunDlg::GiveInputText(const std::string& text,
    const std::vector<std::pair<int, int>>& targets, const std::vector<int>& kinds)
{
    // A single string variable takes the line as typed, commas and quotes included, cut to
    // kLineLimit; an empty line empties it. All other target lists go through the evaluator, where
    // an empty or faulty line leaves each variable unchanged.
    if (targets.size() == 1 && kinds[0] == 2) {
        SetStringVar(targets[0].first, targets[0].second, text.substr(0, kLineLimit));
        return;
    }
    if (TrimBlanks(text).empty())
        return;
    double number = 0.0;
    std::string string;
    const int result = EvaluateExpression(text, number, string, kValueList);
    if (result == kInvalid || result < 0)
        return;
    const std::vector<ListItem> values = ListItems();
    std::size_t given = 0;
    // Values and targets are paired in order. Three targets with two values leave the third as it
    // was, and surplus values are ignored. Items that are neither number nor text are passed over
    // without using up a target.
    for (const ListItem& value : values) {
        if (given >= targets.size())
            break;
        if (value.kind != 8 && value.kind != 9)
            continue;
        const auto [symbol, subscript] = targets[given];
        // The target decides the type: a number for a string variable is formatted with the
        // current precision, and a text for a numeric variable stores 0.
        if (kinds[given] == 2)
            SetStringVar(symbol, subscript,
                value.kind == 8 ? FormatNumber(value.value, 1, m_precision) : value.text);
        else
            SetNumericVar(symbol, subscript, value.kind == 8 ? value.value : 0.0);
        ++given;
    }
}

int CScriptRunDlg::DoFilePrint(const std::string& slotText, const std::string& text, bool lineEnd)
{
    double number = 0.0;
    std::string string;
    const int slotKind = EvaluateExpression(slotText, number, string, kSingleValue);
    // The range is tested on the number itself, before it is cut. With four slots, 2.7 means slot
    // 2, while 4.5 and 0.5 are refused.
    const int slot = slotKind == kNumber && number >= 1.0 && number <= double(kFileSlots)
        ? WholeNumber(number)
        : 0;
    FileSlot* file = slot >= 1 && slot <= kFileSlots ? &m_files[std::size_t(slot)] : nullptr;
    if (!file || file->mode != 2 || !file->stream) {
        RaiseError(45);
        return kErrorRaised;
    }
    // Reuses number and string, which is possible because the slot was already worked out. The
    // slot is checked first, so a PRINT # to a slot not open for output raises error 45 before its
    // text is evaluated.
    const int kind = EvaluateExpression(text, number, string, kSingleValue);
    if (kind != kNumber && kind != kString && kind != kJoined)
        return kErrorRaised;
    std::string line = kind == kNumber ? FormatNumber(number, 1, m_precision) : string;
    if (lineEnd)
        line += '\n';
    std::fwrite(line.data(), 1, line.size(), file->stream);
    return kGoOn;
}

// The list is a mode text, an optional slot, the file name and, for mode R, the record length.
// "R", 2, "DATA", 40 opens DATA in slot 2 with records of 40 bytes; without the number the slot is
// 1 and the name comes second.
int CScriptRunDlg::DoOpen(const std::string& rest)
{
    double number = 0.0;
    std::string string;
    EvaluateExpression(rest, number, string, kValueList);
    const std::vector<ListItem> items = ListItems();
    if (items.empty() || items[0].kind != 9) {
        RaiseError(21);
        return kErrorRaised;
    }
    int slot = 1;
    std::size_t nameAt = 1;
    if (items.size() > 1 && IsNumberItem(items[1])) {
        slot = WholeNumber(items[1].value);
        nameAt = 2;
    }
    if (items.size() <= nameAt || items[nameAt].kind != 9 || slot < 1 || slot > kFileSlots) {
        RaiseError(21);
        return kErrorRaised;
    }
    FileSlot& file = m_files[std::size_t(slot)];
    // A slot in use is refused with error 65, not closed silently, so its stream cannot be lost.
    if (file.mode != 0) {
        RaiseError(65);
        return kErrorRaised;
    }
    // Only the first letter counts, in either case. An empty text gives 0, which ends in the
    // default branch with error 21.
    const char letter = char(
        std::toupper(static_cast<unsigned char>(items[0].text.empty() ? 0 : items[0].text[0])));
    int mode = 0;
    const char* streamMode = nullptr;
    switch (letter) {
    case 'A':
        mode = 2;
        streamMode = "a";
        break;
    case 'I':
        mode = 1;
        streamMode = "r";
        break;
    case 'O':
        mode = 2;
        streamMode = "w";
        break;
    case 'R':
        mode = 3;
        break;
    default:
        RaiseError(21);
        return kErrorRaised;
    }
    int recordLength = 0;
    if (mode == 3) {
        // The record length follows the name.
        const std::size_t at = nameAt + 1;
        const double length = items.size() > at && IsNumberItem(items[at]) ? items[at].value : 0.0;
        // Written as a negated range so that NaN fails as well. A length of 80.9 passes and is cut
        // to 80, while 255.5 is refused.
        if (!(length >= 1.0 && length <= 255.0)) {
            RaiseError(63);
            return kErrorRaised;
        }
        recordLength = WholeNumber(length);
    }
    CString path(items[nameAt].text.c_str());
    if (!m_programFolder.empty())
        ExpandProgramPath(path, m_programFolder.c_str());
    else
        ExpandProgramPath(path);
    const std::string name = path.GetString();
    std::FILE* stream = nullptr;
    if (!name.empty()) {
        if (mode == 3) {
            // Opening for update keeps the records of an existing file. "wb+" would empty it, so
            // it is tried only after that fails. Binary mode keeps line ends untranslated, so the
            // byte offsets of GET and PUT hold.
            stream = std::fopen(name.c_str(), "rb+");
            if (!stream)
                stream = std::fopen(name.c_str(), "wb+");
        } else {
            stream = std::fopen(name.c_str(), streamMode);
        }
    }
    if (!stream) {
        RaiseError(46);
        return kErrorRaised;
    }
    // The slot is filled only now, once the file is open, so each failure above leaves it free for
    // another OPEN.
    file.stream = stream;
    file.mode = mode;
    file.atEnd = false;
    file.recordLength = recordLength;
    return kGoOn;
}

int CScriptRunDlg::DoClose(const std::string& rest)
{
    const std::string text = TrimBlanks(rest);
    double number = 0.0;
    std::string string;
    const int kind
        = text.empty() ? kString : EvaluateExpression(text, number, string, kSingleValue);
    // CLOSE without a slot closes all files, and so does an argument that does not evaluate to a
    // number.
    if (kind != kNumber) {
        CloseAllFiles();
        return kGoOn;
    }
    const int slot = WholeNumber(number);
    if (slot < 1 || slot > kFileSlots) {
        RaiseError(23);
        return kErrorRaised;
    }
    FileSlot& file = m_files[std::size_t(slot)];
    if (file.stream)
        std::fclose(file.stream);
    // Closing a slot that is not open is no error; it is simply reset again.
    file = FileSlot {};
    return kGoOn;
}

// Evaluates the list twice: first for values, to get slot and record number, then for references,
// to learn which variable is meant. Each ListItems call must directly follow its own evaluation.
int CScriptRunDlg::DoGetPut(const std::string& rest, bool put)
{
    double number = 0.0;
    std::string string;
    EvaluateExpression(rest, number, string, kValueList);
    std::vector<ListItem> items = ListItems();
    if (items.size() < 2 || !IsNumberItem(items[0]) || !IsNumberItem(items[1])) {
        RaiseError(61);
        return kErrorRaised;
    }
    const int slot = WholeNumber(items[0].value);
    const double record = items[1].value;
    if (slot < 1 || slot > kFileSlots) {
        RaiseError(61);
        return kErrorRaised;
    }
    FileSlot& file = m_files[std::size_t(slot)];
    if (file.mode != 3 || !file.stream) {
        RaiseError(106);
        return kErrorRaised;
    }
    // Records count from 1: record 3 at a length of 40 starts at byte 80. Record 0 and below raise
    // error 64; NaN or an offset past 2e9 raises 62. That limit also keeps the cast to long in
    // range where long has 32 bits.
    const double offset = (std::trunc(record) - 1.0) * file.recordLength;
    if (!(offset >= 0.0) || offset > 2e9) {
        RaiseError(offset < 0.0 ? 64 : 62);
        return kErrorRaised;
    }
    // Seeking before each transfer is also what C demands between a read and a write on a stream
    // opened for update, so GET and PUT can be mixed freely.
    if (std::fseek(file.stream, long(offset), SEEK_SET) != 0) {
        RaiseError(62);
        return kErrorRaised;
    }
    EvaluateExpression(rest, number, string, kReferenceList);
    items = ListItems();
    if (items.size() < 3 || items[2].kind != 2) {
        RaiseError(61);
        return kErrorRaised;
    }
    const int symbol = WholeNumber(items[2].value);
    const int subscript = items[2].subscript;
    std::string bytes(std::size_t(file.recordLength), ' ');
    if (put) {
        // A shorter text is padded with blanks to the record's length.
        const std::string value = GetStringVar(symbol, subscript);
        // A longer text is cut to the record: at length 5, "ABCDEFG" is written as "ABCDE". A
        // record therefore cannot run into the next one.
        std::copy_n(value.begin(), std::min(value.size(), bytes.size()), bytes.begin());
        if (std::fwrite(bytes.data(), 1, bytes.size(), file.stream) != bytes.size()) {
            RaiseError(62);
            return kErrorRaised;
        }
        std::fflush(file.stream);
        return kGoOn;
    }
    if (std::fread(bytes.data(), 1, bytes.size(), file.stream) != bytes.size()) {
        // A record that is missing or incomplete raises error 62 and leaves the variable as it
        // was. The end-of-file state is cleared so that it does not linger on the slot's stream.
        std::clearerr(file.stream);
        RaiseError(62);
        return kErrorRaised;
    }
    // The string has the full record length, including the blanks PUT added; they are not trimmed
    // here.
    SetStringVar(symbol, subscript, bytes);
    return kGoOn;
}

} // namespace plexscript
