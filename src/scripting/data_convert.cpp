#include "scripting/data_convert.h"

#include "geometry/numeric_expression.h"
#include "scripting/plexscript/script_run_dlg.h"

#include <cmath>

namespace {

// The function codes an entry may use: the mathematical functions. AREA,
// ASC, CVS, VAL and the functions of programs (files, strings, settings)
// give no value here.
bool IsEntryFunction(int code)
{
    switch (code) {
    case 1: // ABS
    case 2: // ACOS
    case 5: // ASIN
    case 6: // ATAN
    case 7: // COS
    case 12: // EXP
    case 13: // HCOS
    case 14: // HSIN
    case 15: // HTAN
    case 17: // INT
    case 20: // LN
    case 21: // LOG
    case 22: // ODD
    case 23: // ROUND
    case 26: // SGN
    case 27: // SIN
    case 28: // SQR
    case 29: // SQRT
    case 31: // TAN
    case 32: // TRUNC
    case 34: // ANGLE
        return true;
    default:
        return false;
    }
}

// Operators that only the keywords AND, OR, NOT and MOD give.
bool IsKeywordOperator(char op)
{
    return op == '&' || op == '|' || op == 'X' || op == '%';
}

constexpr int kScanFailed = 27;

} // namespace

void CDataConvert::Evaluate(const std::string& expression, double& number, int mode, int& status)
{
    (void)mode;
    plexscript::CScriptRunDlg evaluator;
    evaluator.SetQuietErrors(true);
    plexscript::TokenList tokens;
    const int scan = evaluator.Tokenize(expression, tokens);
    if (scan != 0) {
        m_lastError = scan == -3 ? 103 : 2;
        status = scan;
        return;
    }
    for (const plexscript::Token& token : tokens) {
        const bool name = token.kind == 1 || token.kind == 2;
        const bool function = token.kind == 16 || token.kind == 17;
        if (name || (function && !IsEntryFunction(int(token.number)))
            || (token.kind == 4 && IsKeywordOperator(token.op))) {
            m_lastError = 2;
            status = kScanFailed;
            return;
        }
    }
    double value = 0.0;
    std::string text;
    const int kind
        = evaluator.EvaluateExpression(expression, value, text, plexscript::kSingleValue);
    if (evaluator.GetLastRaisedError())
        m_lastError = evaluator.GetLastRaisedError();
    if (kind != plexscript::kNumber) {
        status = kind;
        return;
    }
    // Non-finite values are no number a field can take.
    if (!std::isfinite(value)) {
        status = plexscript::kInvalid;
        return;
    }
    number = value;
    status = 0;
}

void CDataConvert::ConvertExpressions(std::string& text, int mode)
{
    const bool bracketed = text.find('[') != std::string::npos;
    std::size_t from = 0;
    for (;;) {
        const std::size_t open = text.find('[', from);
        if (open == std::string::npos)
            break;
        const std::size_t close = text.find(']', open + 1);
        std::string expression;
        if (close == std::string::npos) {
            expression = text.substr(open + 1);
            text.erase(open);
        } else {
            expression = text.substr(open + 1, close - open - 1);
            text.erase(open, close - open + 1);
        }
        double value = 0.0;
        int status = 0;
        Evaluate(expression, value, mode, status);
        const std::string printed = status == 0 ? FormatScientific(value) : std::string();
        // A part without a value makes the whole entry unreadable: the rest
        // alone would read as some other number.
        if (status != 0 || text.size() + printed.size() > kMostText) {
            text.clear();
            return;
        }
        text.insert(open, printed);
        from = open + printed.size();
    }
    if (!bracketed)
        return;
    double whole = 0.0;
    int status = 0;
    Evaluate(text, whole, mode, status);
    if (status == 0)
        text = FormatScientific(whole);
}
