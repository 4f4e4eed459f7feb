#include "ui/framework/edit_value.h"

#include "geometry/app_context.h"
#include "geometry/frame_context.h"
#include "platform/cstring.h"
#include "platform/dialog_controls.h"
#include "platform/resources.h"
#include "platform/wnd.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr UINT kRangeMessageWhole = 64054;
constexpr UINT kRangeMessageDecimals = 64055;
constexpr int kMostInput = 80;

std::string Trimmed(std::string text)
{
    const auto notBlank = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notBlank));
    text.erase(std::find_if(text.rbegin(), text.rend(), notBlank).base(), text.end());
    return text;
}

// The text as the parser sees it: trimmed, upper-cased, without a label up
// to a colon and without a trailing degree or percent sign.
std::string Prepared(std::string text)
{
    if (text.size() > size_t(kMostInput))
        text.resize(kMostInput);
    text = Trimmed(text);
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (const size_t colon = text.find(':'); colon != std::string::npos)
        text = Trimmed(text.substr(colon + 1));
    const std::string degree = "\xC2\xB0";
    if (text.size() >= degree.size()
        && text.compare(text.size() - degree.size(), degree.size(), degree) == 0)
        text.resize(text.size() - degree.size());
    else if (!text.empty() && (text.back() == '%' || text.back() == '\xB0'))
        text.pop_back();
    return Trimmed(text);
}

bool ParseNumber(const std::string& text, double* value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const double parsed = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(parsed))
        return false;
    while (*end && std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    if (*end)
        return false;
    *value = parsed;
    return true;
}

double WrapIntoRange(double value, double minimum, double maximum)
{
    const double turn = 360.0;
    if (value > maximum)
        value -= std::ceil((value - maximum) / turn) * turn;
    if (value < minimum)
        value += std::ceil((minimum - value) / turn) * turn;
    return std::clamp(value, minimum, maximum);
}

CString Formatted(double value, int decimals)
{
    CString text;
    text.Format("%.*lf", decimals, value);
    return text;
}

void WriteField(CWnd* edit, double value, int decimals)
{
    edit->SetWindowText(Formatted(value, decimals));
    if (CWnd::GetFocus() == edit)
        if (auto* field = dynamic_cast<CEdit*>(edit))
            field->SetSel(0, -1);
}

void ShowRangeMessage(CWnd* edit, double minimum, double maximum, int decimals)
{
    CString format;
    LoadString(decimals == 0 ? kRangeMessageWhole : kRangeMessageDecimals, format);
    CString message;
    message.Format(format.GetString(), minimum, maximum);
    CFrameContext& frame = GetFrameContext();
    const BOOL wasModal = frame.SetModalActive(TRUE);
    AfxMessageBox(message.GetString(), MB_OK | MB_ICONEXCLAMATION);
    frame.SetModalActive(wasModal);
    if (edit && edit->GetSafeHwnd())
        edit->SetFocus();
}

} // namespace

int ResolvePrecision(int precision)
{
    if (precision == kLengthPrecision)
        return GetAppContext().GetNumberPrecision();
    if (precision == kAnglePrecision)
        return GetAppContext().GetAnglePrecision();
    return std::clamp(precision, 0, 15);
}

int ReadEditValue(CWnd* edit, double minimum, double maximum, double* result, double current,
    int wrap, double factor, int precision, int flags, char* text)
{
    const int decimals = ResolvePrecision(precision);
    current = std::clamp(current, minimum, maximum);
    if (!result) {
        if (edit)
            WriteField(edit, current, decimals);
        return 1;
    }

    std::string input;
    if (edit) {
        CString held;
        edit->GetWindowText(held);
        input = held.GetString();
    } else if (text) {
        input = text;
    }
    input = Prepared(input);
    if (input == ".")
        return 1;

    double value = 0.0;
    bool valid = !input.empty() && ParseNumber(input, &value);
    if (valid && (value < minimum || value > maximum)) {
        if (wrap == kWrapTurns)
            value = WrapIntoRange(value, minimum, maximum);
        else
            valid = false;
    }
    if (valid) {
        *result = value * factor;
    } else {
        *result = current * factor;
        if ((flags & kEditMessage) && !input.empty())
            ShowRangeMessage(edit, minimum, maximum, decimals);
    }
    const double shown = valid ? value : current;
    if ((flags & kEditWriteBack) && edit)
        WriteField(edit, shown, decimals);
    else if ((flags & kEditToText) && text)
        std::snprintf(text, kMostInput + 1, "%.*lf", decimals, shown);
    return valid ? 1 : 0;
}
