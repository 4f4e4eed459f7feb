// The small evaluator behind the numeric fields: recursive descent over
// numbers, the four operators, signs and parentheses.
#include "geometry/numeric_expression.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace {

// Deep nesting is refused rather than allowed to exhaust the stack.
constexpr int kMostNesting = 64;

bool IsBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

class Parser {
public:
    explicit Parser(std::string_view text)
        : m_text(text)
    {
    }

    bool Parse(double* value)
    {
        double result = 0.0;
        if (!Sum(&result, 0))
            return false;
        SkipBlanks();
        // Overflow (1e308*10, or what it leads to) is no value.
        if (m_pos != m_text.size() || !std::isfinite(result))
            return false;
        *value = result;
        return true;
    }

private:
    void SkipBlanks()
    {
        while (m_pos < m_text.size() && IsBlank(m_text[m_pos]))
            ++m_pos;
    }
    bool Take(char c)
    {
        SkipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    bool Sum(double* value, int depth)
    {
        if (!Product(value, depth))
            return false;
        for (;;) {
            if (Take('+')) {
                double right = 0.0;
                if (!Product(&right, depth))
                    return false;
                *value += right;
            } else if (Take('-')) {
                double right = 0.0;
                if (!Product(&right, depth))
                    return false;
                *value -= right;
            } else {
                return true;
            }
        }
    }

    bool Product(double* value, int depth)
    {
        if (!Factor(value, depth))
            return false;
        for (;;) {
            if (Take('*')) {
                double right = 0.0;
                if (!Factor(&right, depth))
                    return false;
                *value *= right;
            } else if (Take('/')) {
                double right = 0.0;
                if (!Factor(&right, depth))
                    return false;
                if (right != 0.0)
                    *value /= right;
            } else {
                return true;
            }
        }
    }

    bool Factor(double* value, int depth)
    {
        if (depth > kMostNesting)
            return false;
        if (Take('-')) {
            if (!Factor(value, depth + 1))
                return false;
            *value = -*value;
            return true;
        }
        if (Take('+'))
            return Factor(value, depth + 1);
        if (Take('(')) {
            if (!Sum(value, depth + 1))
                return false;
            return Take(')');
        }
        SkipBlanks();
        size_t used = 0;
        // A sign belongs to the operators here, not to the number.
        if (m_pos >= m_text.size() || m_text[m_pos] == '+' || m_text[m_pos] == '-')
            return false;
        if (!ScanNumber(m_text.substr(m_pos), value, &used))
            return false;
        m_pos += used;
        return true;
    }

    std::string_view m_text;
    size_t m_pos = 0;
};

} // namespace

bool ScanNumber(std::string_view text, double* value, size_t* used)
{
    size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // from_chars would also take "inf" and "nan"; a field wants digits.
    if (pos >= text.size()
        || !(std::isdigit(static_cast<unsigned char>(text[pos])) || text[pos] == '.'))
        return false;
    double parsed = 0.0;
    const char* first = text.data() + pos;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), parsed);
    if (error != std::errc() || !std::isfinite(parsed))
        return false;
    *value = negative ? -parsed : parsed;
    if (used)
        *used = size_t(end - text.data());
    return true;
}

bool EvaluateNumericExpression(std::string_view text, double* value)
{
    return Parser(text).Parse(value);
}

std::string FormatScientific(double value, int decimals)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(
        buffer, buffer + sizeof buffer, value, std::chars_format::scientific, decimals);
    if (error != std::errc())
        return "0";
    return std::string(buffer, end);
}

void ConvertExpressions(std::string& text, size_t maxLength)
{
    const bool bracketed = text.find('[') != std::string::npos;
    size_t from = 0;
    for (;;) {
        const size_t open = text.find('[', from);
        if (open == std::string::npos)
            break;
        const size_t close = text.find(']', open + 1);
        std::string expression;
        if (close == std::string::npos) {
            expression = text.substr(open + 1);
            text.erase(open);
        } else {
            expression = text.substr(open + 1, close - open - 1);
            text.erase(open, close - open + 1);
        }
        double value = 0.0;
        if (!EvaluateNumericExpression(expression, &value))
            return;
        const std::string printed = FormatScientific(value);
        if (text.size() + printed.size() <= maxLength)
            text.insert(open, printed);
        from = open + printed.size();
    }
    if (!bracketed)
        return;
    double whole = 0.0;
    if (EvaluateNumericExpression(text, &whole))
        text = FormatScientific(whole);
}
