// ReadEditValue: the one reader of the numeric fields of dialogs and ribbons.
// The text is cleaned, the length and angle forms are read, arithmetic is
// evaluated, the range is checked (or the value wrapped by whole turns),
// and the value is written back in the field's precision.
#include "ui/framework/edit_value.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "geometry/numeric_expression.h"
#include "geometry/unit_parsing.h"
#include "platform/cstring.h"
#include "platform/dialog_controls.h"
#include "platform/resources.h"
#include "platform/wnd.h"
#include "scripting/data_convert.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr UINT kRangeMessageWhole = 64054;
constexpr UINT kRangeMessageDecimals = 64055;
constexpr size_t kMostInput = 80;

std::string Trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

bool EndsWith(const std::string& text, std::string_view end)
{
    return text.size() >= end.size()
        && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Upper case, only what follows a label's colon, no trailing degree sign
// (UTF-8 or a Latin-1 byte), then no trailing percent sign.
std::string Prepared(std::string text)
{
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (const size_t colon = text.find(':'); colon != std::string::npos)
        text.erase(0, colon + 1);
    if (EndsWith(text, "\xC2\xB0"))
        text.resize(text.size() - 2);
    else if (EndsWith(text, "\xB0"))
        text.pop_back();
    if (!text.empty() && text.back() == '%')
        text.pop_back();
    return text;
}

// Brings a value into [minimum, maximum] by whole turns of the bound it
// passed: above the maximum it drops to the largest value not above it that
// differs by whole multiples of |maximum|, below the minimum it rises
// likewise by |minimum|. The remainders are taken with fmod, which is exact,
// so that a value far out (80 typed digits) comes back in one step where a
// subtraction of its multiple would leave rounding noise. False when no
// value fits (a range upside down) or the turn it needs is 0.
bool WrapIntoRange(double& value, double minimum, double maximum)
{
    if (minimum > maximum)
        return false;
    if ((minimum == 0.0 && value < 0.0) || (maximum == 0.0 && value > 0.0)) {
        value = 0.0;
        return true;
    }
    if (value > maximum) {
        const double turn = std::fabs(maximum);
        if (turn == 0.0)
            return false;
        // value = maximum + offset (mod turn), offset in (-turn, turn).
        const double offset = std::fmod(value, turn) - std::fmod(maximum, turn);
        value = maximum + (offset > 0.0 ? offset - turn : offset);
    }
    if (value < minimum) {
        const double turn = std::fabs(minimum);
        if (turn == 0.0)
            return false;
        const double offset = std::fmod(value, turn) - std::fmod(minimum, turn);
        value = minimum + (offset < 0.0 ? offset + turn : offset);
    }
    // A range that whole turns cannot reach keeps the nearest bound.
    value = std::clamp(value, minimum, maximum);
    return true;
}

void SelectAll(CWnd* edit)
{
    if (auto* field = dynamic_cast<CEdit*>(edit))
        field->SetSel(0, -1);
}

void WriteField(CWnd* edit, double value, int decimals)
{
    edit->SetWindowText(FormatNumber(value, 0, decimals).c_str());
    if (CWnd::GetFocus() == edit) {
        edit->SetFocus();
        SelectAll(edit);
    }
}

void ShowRangeMessage(double minimum, double maximum, int decimals, CWnd* hadFocus)
{
    CString format;
    LoadString(decimals == 0 ? kRangeMessageWhole : kRangeMessageDecimals, format);
    CString message;
    message.Format(format.GetString(), minimum, maximum);
    CFrameContext& frame = GetFrameContext();
    const BOOL wasModal = frame.SetModalActive(TRUE);
    AfxMessageBox(message.GetString(), MB_OK | MB_ICONEXCLAMATION);
    frame.SetModalActive(wasModal);
    if (hadFocus && IsWindow(hadFocus->GetSafeHwnd()))
        hadFocus->SetFocus();
}

// Reads the cleaned text as the flags ask; false when it is not a value.
bool ReadValue(std::string text, int flags, double* value)
{
    if (flags & kEditFeetInches) {
        ExpandFeetInches(text);
    } else if (flags & (kEditBearing | kEditAngle)) {
        if (ParseAngle(text, value, flags))
            return true;
    }
    if (text.find('[') == std::string::npos)
        text = "[" + text + "]";
    CDataConvert(GetAppContext().GetActiveDocument()).ConvertExpressions(text, 0);
    if (flags & kEditPlainNumber)
        return ScanNumber(text, value);
    return ParseAngle(text, value, flags);
}

} // namespace

int ResolvePrecision(int precision)
{
    return std::max(PrecisionDecimals(precision), 0);
}

int ReadEditValue(CWnd* edit, double minimum, double maximum, double* result, double current,
    int wrap, double factor, int precision, int flags, char* text)
{
    const int decimals = ResolvePrecision(precision);
    // The field shows the value without the factor; a zero factor shows it
    // as it is.
    const double shownFactor = factor != 0.0 ? factor : 1.0;
    if (minimum <= maximum)
        current = std::clamp(current, minimum, maximum);
    CWnd* const hadFocus = CWnd::GetFocus();
    if (edit && !edit->GetSafeHwnd())
        edit = nullptr;

    if ((flags & kEditWriteBack) && !edit && !text) {
        if (result)
            *result = current;
        return 1;
    }
    if (!result) {
        if (edit)
            WriteField(edit, current / shownFactor, decimals);
        return 1;
    }

    std::string input;
    if (edit) {
        CString held;
        edit->GetWindowText(held);
        input = held.GetString();
        if (input.size() > kMostInput)
            input.resize(kMostInput);
    } else if (text) {
        input = std::string(text, strnlen(text, kMostInput));
        flags &= ~kEditWriteBack;
    } else {
        *result = current;
        return 0;
    }

    input = Trimmed(input);
    if (input.empty())
        flags &= ~kEditMessage;
    input = Trimmed(Prepared(input));
    if (input == ".")
        return 1;

    double value = 0.0;
    bool valid = !input.empty() && ReadValue(input, flags, &value) && std::isfinite(value);
    if (valid && (value < minimum || value > maximum)) {
        valid = wrap == kWrapTurns && WrapIntoRange(value, minimum, maximum);
    }
    if (valid) {
        value *= factor;
    } else {
        value = current;
        if (flags & kEditMessage)
            ShowRangeMessage(minimum, maximum, decimals, hadFocus);
    }

    if (edit && (flags & kEditWriteBack))
        WriteField(edit, value / shownFactor, decimals);
    else if (text && (flags & kEditToText)) {
        const std::string shown = FormatNumber(value, 0, decimals);
        const size_t length = std::min(shown.size(), kMostInput);
        std::memcpy(text, shown.data(), length);
        text[length] = '\0';
    }
    *result = value;
    return valid ? 1 : 0;
}
