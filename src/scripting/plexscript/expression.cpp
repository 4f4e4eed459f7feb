// The expression evaluator: a table-driven lexer, a small grammar table and
// an operator-precedence evaluation over three operand stacks (kinds,
// numbers, strings) whose contents after a list evaluation are the
// statements' argument list.
#include "scripting/plexscript/script_run_dlg.h"

#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/number_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace plexscript {

namespace {

// 12 states by 16 character classes; states 0, 8 and 10 are never entered.
constexpr int kLexer[12][16] = {
    {},
    { 0, 2, 4, -13, 3, 1, 11, -11, -7, -11, -12, 11, 0, 7, -6, 2 },
    { 0, 2, -8, -8, 3, -8, 5, -8, -8, -8, -8, -8, 0, -8, -8, -8 },
    { 0, 3, -8, -8, 0, -8, 5, -8, -8, -8, -8, -8, 0, -8, -8, -8 },
    { 4, 4, 9, 4, 4, 4, 4, 4, -9, 4, 4, 4, 4, 4, 4, 4 },
    { 0, 6, -8, -8, 6, -8, 0, 6, -8, -8, -8, -8, 0, -8, -8, -8 },
    { 0, 6, -8, -8, 6, -8, 0, -8, -8, -8, -8, -8, 0, -8, -8, -8 },
    { 0, -3, -3, 0, -3, -3, -3, -3, 0, 0, -3, -3, 0, -5, 0, -3 },
    {},
    { -9, -9, 4, -9, -9, -9, -9, -9, -9, -9, -9, -9, -9, -9, -9, -9 },
    {},
    { -1, 11, -1, -1, -1, -1, 11, -1, -1, -1, -1, 11, -2, -1, -1, -1 },
};

// 5 parser states by 18 token kinds (kinds 0, 10 and 15 are never met).
constexpr int kGrammar[5][18] = {
    {},
    { 0, 4, 4, 0, 3, 0, 0, 0, 2, 2, 0, 3, 1, 1, 2, 0, 4, 4 },
    { 0, 0, 0, 1, 1, 1, 2, -9, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0 },
    { 0, 4, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 4, 4 },
    { 0, 0, 0, 1, 1, 1, 2, -9, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0 },
};

// Gives the column of kLexer for one character. The end of the text and the byte 0xFE share class
// 8, so both finish an expression. Class 0 is a character that is accepted nowhere but inside a
// quoted text; a tab is one.
int LexClass(const std::string& text, std::size_t pos)
{
    if (pos >= text.size())
        return 8;
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c == 0xFE)
        return 8;
    if (c >= '0' && c <= '9')
        return 1;
    switch (c) {
    case '"':
        return 2;
    case ',':
        return 3;
    case '.':
        return 4;
    case ' ':
        return 5;
    // These letters have a class of their own because they can open an exponent as well as belong
    // to a name: in 2E3 the E leads from the digits to the exponent, while in E3 it starts a name.
    case 'D':
    case 'E':
    case 'd':
    case 'e':
        return 6;
    case '+':
    case '-':
        return 7;
    case '*':
    case '/':
    case '\\':
    case '^':
        return 9;
    case '(':
        return 10;
    case '$':
        return 12;
    case '<':
    case '=':
    case '>':
        return 13;
    case ')':
        return 14;
    case '#':
        return 15;
    default:
        break;
    }
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
        return 11;
    return 0;
}

// The binding strength of an operator already waiting on the stack. It is applied when its
// strength is at least that of the arriving one, so equal operators work from left to right: 8-3-2
// is 3 and 2^3^2 is 64. The signs '_' and '@' bind tighter than a power.
int StackPrecedence(char code)
{
    switch (code) {
    case '&':
    case '|':
        return 1;
    case 'X':
        return 2;
    case '<':
    case '=':
    case '>':
    case 'L':
    case 'G':
    case 'N':
        return 3;
    case '+':
    case '-':
        return 4;
    case '*':
    case '/':
    case '\\':
    case '%':
        return 5;
    case '^':
        return 6;
    case '_':
    case '@':
        return 7;
    default:
        return 0;
    }
}

// Only NOT differs between the two tables. Waiting on the stack it has strength 2, below the
// comparisons and above AND: in NOT A = B the comparison is worked first, and in NOT A AND B the
// NOT is.
int ArrivingPrecedence(char code)
{
    return code == 'X' ? 0 : StackPrecedence(code);
}

// The code is the case label in CallFunction. Codes from 50 up return a text and lower ones a
// number, so a new entry must be numbered on the right side of 50.
struct FunctionEntry {
    const char* name;
    int code;
};

constexpr FunctionEntry kFunctions[] = {
    { "ABS", 1 },
    { "ACOS", 2 },
    { "AREA", 3 },
    { "ASC", 4 },
    { "ASIN", 5 },
    { "ATAN", 6 },
    { "COS", 7 },
    { "CVS", 8 },
    { "EOF", 9 },
    { "ERR", 10 },
    { "EXIST", 11 },
    { "EXP", 12 },
    { "HCOS", 13 },
    { "HSIN", 14 },
    { "HTAN", 15 },
    { "INSTR", 16 },
    { "INT", 17 },
    { "LEN", 18 },
    { "LENGTH", 19 },
    { "LN", 20 },
    { "LOG", 21 },
    { "ODD", 22 },
    { "ROUND", 23 },
    { "SCREENX", 24 },
    { "SCREENY", 25 },
    { "SGN", 26 },
    { "SIN", 27 },
    { "SQR", 28 },
    { "SQRT", 29 },
    { "SYS", 30 },
    { "TAN", 31 },
    { "TRUNC", 32 },
    { "VAL", 33 },
    { "ANGLE", 34 },
    { "LAYER", 35 },
    { "CHR$", 50 },
    { "LEFT$", 51 },
    { "MID$", 52 },
    { "MKS$", 53 },
    { "RIGHT$", 54 },
    { "STRING$", 55 },
    { "SYS$", 56 },
};

// Compares the whole name, which Tokenize has already put in capitals. 0 means "not a function",
// so no entry may use it as a code.
int LookupFunction(const std::string& name)
{
    for (const FunctionEntry& entry : kFunctions)
        if (name == entry.name)
            return entry.code;
    return 0;
}

// Reads as much of the front of the text as forms a number and ignores the rest: "12abc" gives 12,
// and a text that starts with no number gives 0. std::from_chars does not depend on the locale,
// but it knows no D exponent, so D is turned into E first.
double ParseNumber(std::string text)
{
    for (char& c : text)
        if (c == 'D' || c == 'd')
            c = 'E';
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too large is infinite (which no entry takes), too small is 0.
        const std::size_t e = text.find('E');
        // from_chars reports both directions of overflow with the same code and leaves the value
        // alone, so the sign after the E tells them apart: 1D-400 becomes 0 and 1D400 becomes
        // infinite.
        const bool small = e != std::string::npos && e + 1 < text.size() && text[e + 1] == '-';
        value = small ? 0.0 : HUGE_VAL;
    }
    (void)end;
    return value;
}

constexpr double kPi = 3.1415926535898;

double Truncate(double value)
{
    if (!std::isfinite(value))
        return 0.0;
    return std::trunc(value);
}

// Saturates at the limits of int instead of relying on the cast, which is undefined outside them;
// infinities and NaN have already become 0. The lower limit is written as a subtraction because
// 2147483648 does not fit an int literal.
int ToInt(double value)
{
    const double t = Truncate(value);
    if (t > 2147483647.0)
        return 2147483647;
    if (t < -2147483648.0)
        return -2147483647 - 1;
    return int(t);
}

} // namespace

// Splits an expression into tokens by running kLexer from state 1 for each token. Returns 0, -2
// for a character that does not fit, or -3 when there are too many tokens or texts. Text ending
// directly in a name, number or quoted text gets no end token, because the loop stops there;
// EvaluateTokens adds the missing end.
int CScriptRunDlg::Tokenize(const std::string& text, TokenList& tokens)
{
    tokens.clear();
    tokens.compiled = 0;
    tokens.steps.clear();
    tokens.variables.clear();
    std::size_t start = 0;
    std::size_t pos = 0;
    int lastKind = 0;
    int textCount = 0;
    while (lastKind != 7 && pos < text.size()) {
        pos = start;
        int state = 1;
        int entry = 0;
        for (;;) {
            // A positive entry is the next state, 0 an error, and a negative one the finished
            // token's kind with its sign changed. Returning to state 1 happens on a leading blank,
            // so the token's start moves along with it.
            entry = kLexer[state][LexClass(text, pos)];
            if (entry <= 0)
                break;
            if (entry == 1)
                ++start;
            state = entry;
            ++pos;
        }
        if (entry == 0)
            return -2;
        const int kind = -entry;
        if (int(tokens.size()) + 1 > kMostTokens)
            return -3;
        Token token;
        token.kind = kind;
        // These kinds are recognised by the character after them, which must be read again as the
        // start of the next token. For the others, `pos` is on the token's own last character. In
        // A<5 the sign ends on seeing the 5, while in A<=5 the equals sign belongs to it.
        const bool lookAhead
            = kind == 1 || kind == 3 || kind == 4 || kind == 8 || kind == 9 || kind == 14;
        const std::size_t tokenEnd = lookAhead ? pos : std::min(pos + 1, text.size());
        switch (kind) {
        case 9: {
            // The token starts at the opening quote and, for a closed text, `pos` is one past the
            // closing quote: for "abc" at 0, `pos` is 5 and characters 1 to 3 are taken.
            const std::size_t from = start + 1;
            const std::size_t to = pos >= 1 ? pos - 1 : 0;
            std::string literal = to > from ? text.substr(from, to - from) : std::string();
            std::string unquoted;
            for (std::size_t i = 0; i < literal.size(); ++i) {
                // Two quotes in a row stand for one: "a""b" becomes a"b.
                unquoted += literal[i];
                if (literal[i] == '"' && i + 1 < literal.size() && literal[i + 1] == '"')
                    ++i;
            }
            token.text = unquoted.substr(0, kLineLimit);
            if (++textCount > kMostTexts)
                return -3;
            break;
        }
        case 8: {
            std::string number = text.substr(start, pos - start);
            // The lexer treats #3 as a number; here it becomes kind 14, so that statements and
            // joined texts can tell it from a plain 3.
            if (!number.empty() && number[0] == '#') {
                number.erase(0, 1);
                token.kind = 14;
            }
            token.number = ParseNumber(number);
            break;
        }
        case 1:
        case 2: {
            std::string name = text.substr(start, tokenEnd - start);
            // Names do not depend on case. Operator words and functions are looked up before
            // variables, so a variable cannot take one of those names.
            for (char& c : name)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            if (kind == 1 && (name == "AND" || name == "OR" || name == "NOT" || name == "MOD")) {
                token.kind = 4;
                token.op = name == "AND" ? '&' : name == "OR" ? '|' : name == "NOT" ? 'X' : '%';
            } else if (const int code = LookupFunction(name)) {
                token.kind = kind == 1 ? 16 : 17;
                token.number = code;
            } else {
                // Variables are known by eight characters, the same cut ParseVariableRef makes, so
                // that both find the same symbol. LONGNAME1 and LONGNAME2 are therefore one
                // variable.
                token.text = name.substr(0, 8);
                // Variable names and quoted texts share one limit.
                if (++textCount > kMostTexts)
                    return -3;
            }
            break;
        }
        case 3:
        case 6:
        case 11:
        case 12:
        case 13:
            token.op = text[start];
            break;
        case 5: {
            const char a = text[start];
            const char b = start + 1 < text.size() ? text[start + 1] : 0;
            // The pairs <=, <> and >= become one letter each. Other pairs, such as ==, get a
            // blank, which IsBinaryCode refuses, so such an expression is not compiled.
            token.op = a == '<' && b == '=' ? 'L'
                : a == '<' && b == '>'      ? 'N'
                : a == '>' && b == '='      ? 'G'
                                            : ' ';
            break;
        }
        default:
            break;
        }
        // A comparison sign is the character the token began with.
        if (kind == 3)
            token.op = text[start];
        tokens.push_back(std::move(token));
        lastKind = kind;
        start = lookAhead ? pos : pos + 1;
    }
    return 0;
}

// The cached tokens also carry what later evaluations learn: the symbol numbers found and the
// compiled steps. Repeating the same text therefore skips lexing, name lookup and compiling. A
// text that fails is not stored and is split again next time.
TokenList* CScriptRunDlg::CachedTokens(const std::string& text, int& status)
{
    auto found = m_tokenCache.find(text);
    if (found != m_tokenCache.end()) {
        status = 0;
        return &found->second;
    }
    TokenList tokens;
    status = Tokenize(text, tokens);
    if (status != 0)
        return nullptr;
    // The cache holds the expressions of a program; a runaway text of
    // generated expressions must not grow it without end.
    if (m_tokenCache.size() > 4096)
        DropParsedForms();
    // The old entries are dropped before this insertion, not after it, because the caller goes on
    // working with a pointer to the new entry inside the map.
    return &m_tokenCache.emplace(text, std::move(tokens)).first->second;
}

// Shared by the walk and the compiled form, so both give the same results and errors. Comparisons
// and logic give 1 or 0. Where an error is raised the left operand is returned, so evaluation can
// continue with a finite substitute.
double CScriptRunDlg::NumericResult(char code, double lv, double r)
{
    double result = 0.0;
    switch (code) {
    case '+':
        result = lv + r;
        break;
    case '-':
        result = lv - r;
        break;
    case '*':
        result = lv * r;
        break;
    case '/':
        if (r == 0.0) {
            RaiseError(58);
            result = lv;
        } else {
            result = lv / r;
        }
        break;
    case '\\':
    case '%': {
        const double a = Truncate(lv);
        const double b = Truncate(r);
        if (b == 0.0) {
            RaiseError(58);
            result = lv;
        } else {
            result = code == '\\' ? Truncate(a / b) : std::fmod(a, b);
        }
        break;
    }
    case '^':
        // A negative base is refused even for a whole exponent. Because a sign binds tighter than
        // ^, -2^2 arrives here with base -2 and raises error 59.
        if (lv < 0.0) {
            RaiseError(59);
            result = lv;
        } else {
            result = std::pow(lv, r);
        }
        break;
    case '=':
        result = lv == r;
        break;
    case 'N':
        result = lv != r;
        break;
    case '<':
        result = lv < r;
        break;
    case 'L':
        result = lv <= r;
        break;
    case '>':
        result = lv > r;
        break;
    case 'G':
        result = lv >= r;
        break;
    case '&':
        // AND and OR count only values above 0 as true, whereas NOT tests for exactly 0. So -1 AND
        // 1 gives 0, and NOT -1 also gives 0.
        result = lv > 0.0 && r > 0.0;
        break;
    case '|':
        result = lv > 0.0 || r > 0.0;
        break;
    default:
        result = 0.0;
        break;
    }
    return result;
}

// Applies the top operator to the operands on the stacks. The top entry of m_kinds is the token
// that has just arrived; it is taken off and put back above the result. Entry 0 of each operand
// stack is a filler. For 2+3*4 the kinds 0,8,11,8,11,8,7 shrink to 0,8,11,8,7, and the values
// 0,2,3,4 to 0,2,12.
bool CScriptRunDlg::ApplyOperator()
{
    if (m_ops.empty())
        return false;
    const char code = m_ops.back();
    const int top = int(m_kinds.size()) - 1;
    const bool prefix = code == '_' || code == '@' || code == 'X';
    // Kind 15 marks a subscripted reference, so the type is that of the name directly below it.
    auto isNumeric = [&](int at) {
        const int kind = m_kinds[std::size_t(at)];
        if (kind == 15)
            return at >= 2 && m_kinds[std::size_t(at - 1)] == 1;
        return kind == 1 || kind == 8;
    };
    auto isString = [&](int at) {
        const int kind = m_kinds[std::size_t(at)];
        if (kind == 15)
            return at >= 2 && m_kinds[std::size_t(at - 1)] == 2;
        return kind == 2 || kind == 9;
    };
    if (top < 2)
        goto mismatch;
    if (prefix) {
        // [operator, operand, arriving]
        if (top < 3 || !isNumeric(top - 1) || m_values.size() < 2)
            goto mismatch;
        double& r = m_values.back();
        // Works on the value in place: '_' changes the sign, 'X' turns 0 into 1 and everything
        // else into 0, and '@' leaves it alone.
        r = code == '_' ? -r : code == 'X' ? (r == 0.0 ? 1.0 : 0.0) : r;
        const int arriving = m_kinds[std::size_t(top)];
        // Drops the operator, its operand and the arriving token, then puts back a number and the
        // arriving token.
        m_kinds.resize(std::size_t(top - 2));
        m_kinds.push_back(8);
        m_kinds.push_back(arriving);
        m_ops.pop_back();
        return true;
    }
    {
        // These variables sit in a block of their own because a goto may not jump into the scope
        // of an initialised variable, and the jumps above go past this point.
        const int right = top - 1;
        // The layout is left, operator, right, arriving. A right operand ending in kind 15 takes
        // two entries, which moves the left one down by one more.
        const int left = m_kinds[std::size_t(right)] == 15 ? top - 4 : top - 3;
        if (left < 1)
            goto mismatch;
        const int arriving = m_kinds[std::size_t(top)];
        if (isNumeric(left) && isNumeric(right)) {
            const std::size_t rightValues = m_kinds[std::size_t(right)] == 15 ? 2 : 1;
            // Needs the filler, the left value and the one or two entries of the right operand.
            if (m_values.size() < rightValues + 2)
                goto mismatch;
            const double r = m_values.back();
            double& l = m_values[m_values.size() - rightValues - 1];
            const double lv = l;
            const double result = NumericResult(code, lv, r);
            l = result;
            m_values.resize(m_values.size() - rightValues);
            m_kinds.resize(std::size_t(left));
            m_kinds.push_back(8);
            m_kinds.push_back(arriving);
            m_ops.pop_back();
            return true;
        }
        // Three entries are the filler and both operands. A number paired with a text matches
        // neither branch and ends at the mismatch.
        if (isString(left) && isString(right) && m_strings.size() >= 3) {
            const std::string r = m_strings.back();
            std::string& l = m_strings[m_strings.size() - 2];
            const int order = CompareCountedStrings(l, r);
            bool isText = false;
            double result = 0.0;
            switch (code) {
            case '+':
                AppendCountedString(l, r);
                isText = true;
                break;
            case '=':
                result = order == 0;
                break;
            case 'N':
                result = order != 0;
                break;
            case '<':
                result = order < 0;
                break;
            case 'L':
                result = order <= 0;
                break;
            case '>':
                result = order > 0;
                break;
            case 'G':
                result = order >= 0;
                break;
            default:
                break;
            }
            m_strings.pop_back();
            // A join keeps its result in the left string. A comparison yields a number, so the
            // left string goes as well and the result moves to the value stack; otherwise kinds
            // and stacks would no longer match.
            if (!isText) {
                m_strings.pop_back();
                m_values.push_back(result);
            }
            m_kinds.resize(std::size_t(left));
            m_kinds.push_back(isText ? 9 : 8);
            m_kinds.push_back(arriving);
            m_ops.pop_back();
            return true;
        }
    }
mismatch:
    // The stacks stay as they were. No error is raised here; that is left to the caller.
    m_resultKind = kInvalid;
    return false;
}

// Numbers and texts arrive in two lists, each in the order of the arguments: MID$("abcdef",3,2)
// brings the text abcdef and the numbers 3 and 2. The argument count is not checked: a missing
// number reads as 0, a missing text as empty, and extra arguments are ignored. Angles are in
// degrees.
void CScriptRunDlg::CallFunction(int code, std::vector<double>& numbers,
    std::vector<std::string>& strings, double& number, std::string& string, bool& isString)
{
    auto num = [&](std::size_t i) { return i < numbers.size() ? numbers[i] : 0.0; };
    auto str = [&](std::size_t i) { return i < strings.size() ? strings[i] : std::string(); };
    const double x = num(0);
    const double toRadians = kPi / 180.0;
    isString = code >= 50;
    number = 0.0;
    string.clear();
    switch (code) {
    case 1:
        number = std::fabs(x);
        break;
    case 2:
    case 5: {
        double v = x;
        // After error 104 the calculation goes on with 0, so ACOS(2) yields 90 and ASIN(2) yields
        // 0.
        if (std::fabs(v) > 1.0) {
            RaiseError(104);
            v = 0.0;
        }
        number = (code == 2 ? std::acos(v) : std::asin(v)) * 180.0 / kPi;
        break;
    }
    case 4:
        // Read as an unsigned character, so codes above 127 stay positive.
        number = str(0).empty() ? 0.0 : double(static_cast<unsigned char>(str(0)[0]));
        break;
    case 6:
        number = std::atan(x) * 180.0 / kPi;
        break;
    case 7:
        number = std::cos(x * toRadians);
        break;
    case 10:
        number = m_lastError;
        break;
    case 12:
        number = std::exp(x);
        break;
    case 13:
        number = std::cosh(x * toRadians);
        break;
    case 14:
        number = std::sinh(x * toRadians);
        break;
    case 15:
        number = std::tanh(x * toRadians);
        break;
    case 16: {
        const std::string& a = str(0);
        const std::string& b = str(1);
        const std::size_t at = a.find(b);
        // Positions count from 1 and 0 means not found: INSTR("abcabc","ca") is 3. An empty search
        // text gives 1.
        number = b.empty() ? 1.0 : at == std::string::npos ? 0.0 : double(at + 1);
        break;
    }
    case 17:
        // Cuts toward zero like TRUNC but also saturates at the int range: INT(3E9) is 2147483647,
        // while TRUNC(3E9) stays 3000000000.
        number = ToInt(x);
        break;
    case 18:
        number = double(str(0).size());
        break;
    case 20:
    case 21:
        if (x <= 0.0) {
            RaiseError(104);
            number = 0.0;
        } else {
            number = code == 20 ? std::log(x) : std::log10(x);
        }
        break;
    case 22: {
        // Reduces the number to its last decimal digit before converting it, so a value beyond the
        // int range does not saturate. 37.5 leaves 7.5, then 7, which is odd.
        const double a = std::fabs(x);
        const double d = a - std::floor(a / 10.0) * 10.0;
        number = ToInt(d) % 2;
        break;
    }
    case 23:
        // Halves go upward: 2.5 becomes 3 and -2.5 becomes -2.
        number = std::floor(x + 0.5);
        break;
    case 26:
        // Zero counts as positive and gives 1.
        number = x < 0.0 ? -1.0 : 1.0;
        break;
    case 27:
        number = std::sin(x * toRadians);
        break;
    case 28:
        // SQR is the square; the root is SQRT below.
        number = x * x;
        break;
    case 29:
        if (x < 0.0) {
            RaiseError(104);
            number = 0.0;
        } else {
            number = std::sqrt(x);
        }
        break;
    case 31:
        number = std::tan(x * toRadians);
        break;
    case 32:
        number = Truncate(x);
        break;
    case 33: {
        number = ParseNumber(str(0));
        // Limits the result to the range from -1E30 to 1E30, so the infinite value ParseNumber
        // returns for 1D400 becomes 1E30.
        number = std::fmax(-1e30, std::fmin(1e30, number));
        break;
    }
    case 34: {
        const double dx = num(0);
        const double dy = num(1);
        // The direction of the vector from 0 up to but not including 360: ANGLE(0,-1) is 270. The
        // zero vector has no direction and gives 0.
        if (dx != 0.0 || dy != 0.0) {
            double angle = std::atan2(dy, dx);
            if (angle < 0.0)
                angle += 6.283185307179586;
            number = angle * 57.295779513082195;
            // A tiny negative angle can round to a full turn when 2 pi is added, and this brings
            // it back to 0.
            if (number >= 360.0)
                number = 0.0;
        }
        break;
    }
    case 50: {
        const int n = ToInt(x);
        // A code outside 0 to 255 gives the character 0, so the result is still one character
        // long.
        string.assign(1, char(n < 0 || n > 255 ? 0 : n));
        break;
    }
    case 51: {
        const int n = std::max(0, ToInt(x));
        string = str(0);
        if (std::size_t(n) < string.size())
            string.resize(std::size_t(n));
        break;
    }
    case 52: {
        const std::string& s = str(0);
        const int start = ToInt(num(0));
        const int count = ToInt(num(1));
        // The start counts from 1. A start below 1 or behind the end, or a count below 1, leaves
        // the text empty; too large a count stops at the end of the text.
        if (start >= 1 && std::size_t(start) <= s.size() && count > 0)
            string = s.substr(std::size_t(start - 1), std::size_t(count));
        break;
    }
    case 54: {
        const std::string& s = str(0);
        const int n = ToInt(x);
        // RIGHT$("abcdef",2) is "ef"; a count beyond the length returns the whole text and a
        // negative one an empty text.
        if (n >= 0)
            string = std::size_t(n) >= s.size() ? s : s.substr(s.size() - std::size_t(n));
        break;
    }
    case 55: {
        // An empty text would never reach the length limit, so the loop also tests for it instead
        // of running through a huge count.
        const std::string& s = str(0);
        const int n = ToInt(x);
        // Repeating stops at the length limit, so a huge count costs nothing.
        for (int i = 0; i < n && string.size() < std::size_t(kLineLimit) && !s.empty(); ++i)
            AppendCountedString(string, s);
        break;
    }
    case 3:
        // Scripts number objects from 1, ids start at 0.
        number = GetEntityArea(ToInt(x) - 1);
        break;
    case 19:
        number = GetEntityLength(ToInt(x) - 1);
        break;
    case 8: {
        // The four characters are the low half of the double; the upper
        // half is zero.
        std::uint64_t bits = 0;
        const std::string& s = str(0);
        for (std::size_t i = 0; i < 4 && i < s.size(); ++i)
            bits |= std::uint64_t(static_cast<unsigned char>(s[i])) << (8 * i);
        std::memcpy(&number, &bits, sizeof number);
        break;
    }
    case 53: {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &x, sizeof bits);
        for (int i = 0; i < 4; ++i)
            string += char((bits >> (8 * i)) & 0xFF);
        break;
    }
    case 9:
        number = GetFileEndFlag(ToInt(x));
        break;
    case 11: {
        // With an error code passed in, the call reports a failure as "not there" instead of
        // throwing.
        std::error_code error;
        number = !str(0).empty() && std::filesystem::exists(str(0), error) ? 1.0 : 0.0;
        break;
    }
    case 24:
    case 25: {
        CViewPort* view = m_document ? m_document->GetActiveView() : nullptr;
        if (view) {
            // Script coordinates are in drawing units and are scaled up to world units before the
            // conversion, the reverse of the division in GETXY. Without an active view the result
            // stays 0.
            const double unit = m_document->GetDrawingUnit();
            const CPoint3D world { num(0) * unit, num(1) * unit, num(2) * unit };
            CPoint3D device;
            view->WorldToDevice(&world, &device, 1);
            number = code == 24 ? device.x : device.y;
        }
        break;
    }
    case 30:
        number = GetSystemValue(ToInt(x));
        break;
    case 56:
        string = GetSystemString(ToInt(x)).substr(0, kLineLimit);
        break;
    case 35: {
        if (x < 0.0 || x > 255.0) {
            RaiseError(104);
            break;
        }
        if (m_document) {
            const int layer = ToInt(x);
            // Adds 8 to the stored flags for the current layer, which matches the 14 that the
            // LAYER statement takes to make a layer current.
            number = m_document->GetLayerFlags(layer)
                | (m_document->GetCurrentLayer() == layer ? 8 : 0);
        }
        break;
    }
    default:
        break;
    }
}

// Finishes a bracket: applies the operators waiting inside it, then lets the entry before the
// bracket decide what it was, a subscript, a function call or plain grouping. `depth` has already
// been lowered by the caller, so 0 means that the outermost bracket has just closed.
void CScriptRunDlg::CloseParenthesis(int mode, int depth, bool& failed)
{
    while (!m_ops.empty() && m_ops.back() != '(') {
        if (!ApplyOperator()) {
            RaiseError(102);
            failed = true;
            return;
        }
    }
    const int top = int(m_kinds.size()) - 1;
    int numeric = 0;
    int strings = 0;
    int open = 0;
    // Counts the items back to the opening bracket, starting below the closing one. Entry 0 is the
    // filler, so a bracket is found at 1 or higher and 0 can mean "none".
    for (int i = top - 1; i >= 1; --i) {
        const int kind = m_kinds[std::size_t(i)];
        if (kind == 12) {
            open = i;
            break;
        }
        // A file number (#n) holds its value as a number does.
        if (kind == 1 || kind == 8 || kind == 14)
            ++numeric;
        else if (kind == 2 || kind == 9)
            ++strings;
    }
    if (open == 0)
        return;
    // Removes both brackets and leaves the items between them in place, so (2+3) is reduced from
    // 0,12,8,6 to 0,8. From here on `open` is the index of the group's first item.
    m_kinds.pop_back();
    m_kinds.erase(m_kinds.begin() + open);
    if (!m_ops.empty())
        m_ops.pop_back();
    if (open == 1)
        return;
    const int before = m_kinds[std::size_t(open - 1)];
    const std::size_t values = m_values.size() - 1;
    if (before == 1 || before == 2) {
        // The symbol number and at least one subscript must be on the value stack, besides the
        // filler.
        if (values < std::size_t(numeric) + 1 || numeric < 1) {
            m_resultKind = kInvalid;
            return;
        }
        // The symbol number was pushed when the name was read and so lies just under the group's
        // values. The last number of the group is the subscript.
        const int symbol = int(m_values[m_values.size() - 1 - std::size_t(numeric)]);
        const int subscript = ToInt(m_values.back());
        // The group's items go; one subscript value stays.
        m_values.resize(m_values.size() - std::size_t(numeric) + 1);
        m_values.back() = subscript;
        m_kinds.resize(std::size_t(open));
        if (strings > 0 && m_strings.size() > std::size_t(strings))
            m_strings.resize(m_strings.size() - std::size_t(strings));
        // In a reference list the outermost variable is a target. Its symbol and subscript stay on
        // the value stack, marked by kinds 1 or 2 and 15, so the statement can assign to it.
        if ((mode == kReferenceList) && depth == 0) {
            m_kinds.push_back(15);
            return;
        }
        if (mode == kDimensionList && depth == 0) {
            // Only the symbol at the end of the table can be dimensioned; another one raises error
            // 39.
            if (symbol != m_symbolCount) {
                RaiseError(39);
                failed = true;
                return;
            }
            DimVariable(symbol, subscript, before);
            m_kinds.push_back(15);
            return;
        }
        // The subscript goes. A numeric variable then replaces its symbol number by its value,
        // while for a string variable the symbol number goes too, as its value belongs on the
        // string stack.
        m_values.pop_back();
        if (before == 2) {
            m_values.pop_back();
            m_strings.push_back(GetStringVar(symbol, subscript));
            m_kinds.back() = 9;
        } else {
            m_values.back() = GetNumericVar(symbol, subscript);
            m_kinds.back() = 8;
        }
        return;
    }
    if (before == 16 || before == 17) {
        // The function's code must lie under its numeric arguments, and the string stack must hold
        // its texts above the filler.
        if (values < std::size_t(numeric) + 1 || m_strings.size() - 1 < std::size_t(strings)) {
            m_resultKind = kInvalid;
            return;
        }
        const int code = int(m_values[m_values.size() - 1 - std::size_t(numeric)]);
        // The arguments are copied out before the stacks are cut back, since CallFunction works on
        // these copies.
        std::vector<double> numbers(m_values.end() - numeric, m_values.end());
        std::vector<std::string> texts(m_strings.end() - strings, m_strings.end());
        m_values.resize(m_values.size() - std::size_t(numeric));
        m_strings.resize(m_strings.size() - std::size_t(strings));
        m_kinds.resize(std::size_t(open));
        double number = 0.0;
        std::string string;
        bool isString = false;
        CallFunction(code, numbers, texts, number, string, isString);
        // A reference list keeps the code as the item's value and discards the result; kind 16
        // marks the item as a function rather than a target.
        if (mode == kReferenceList) {
            m_kinds.back() = 16;
            return;
        }
        if (isString) {
            // A text result moves to the string stack, so the function's code must leave the value
            // stack.
            m_values.pop_back();
            if (m_strings.size() > std::size_t(kMostTexts)) {
                RaiseError(103);
                failed = true;
                return;
            }
            m_strings.push_back(string);
            m_kinds.back() = 9;
        } else {
            m_values.back() = number;
            m_kinds.back() = 8;
        }
    }
}

namespace {

// Prefix codes and the blank given to unknown pairs are not listed, so CompileNumeric hands
// expressions that use them here to the walk.
bool IsBinaryCode(char code)
{
    switch (code) {
    case '+':
    case '-':
    case '*':
    case '/':
    case '\\':
    case '%':
    case '^':
    case '=':
    case 'N':
    case '<':
    case 'L':
    case '>':
    case 'G':
    case '&':
    case '|':
        return true;
    default:
        return false;
    }
}

// The deepest value stack a compiled expression may use.
constexpr int kMostCompiledDepth = 64;

} // namespace

// The tokens are walked as EvaluateTokens walks them (the same grammar, the
// same precedences), but operators are written out in the order they would
// be applied; anything the walk would treat otherwise than as arithmetic
// (texts, functions, subscripts, file numbers, lists, a walk that would stop
// early or end unbalanced) is left to the walk.
bool CScriptRunDlg::CompileNumeric(TokenList& tokens)
{
    // For 2+3*4 the steps come out as 2, 3, 4, *, +, with a depth of 3. Returning false is no
    // error: the caller notes it, and the walk does the work and raises the errors.
    tokens.steps.clear();
    tokens.variables.clear();
    tokens.stackDepth = 0;
    std::vector<char> ops;
    int state = 1;
    int depth = 0; // values on the stack
    int most = 0;
    // Records an operator and keeps count of the values that would be on the stack; a binary
    // operator uses two and leaves one. False means that operands are missing.
    const auto emit = [&](char code) {
        const bool prefix = code == '_' || code == '@' || code == 'X';
        if (depth < (prefix ? 1 : 2))
            return false;
        if (!prefix)
            --depth;
        tokens.steps.push_back({ code, 0, 0.0 });
        return true;
    };
    const std::size_t count = tokens.size();
    for (std::size_t t = 0; t < count; ++t) {
        const Token& token = tokens[t];
        if (state < 0 || state == 0)
            return false;
        if (token.kind < 0 || token.kind >= 18)
            return false;
        state = kGrammar[state][token.kind];
        // A negative state is the end of the expression, so a token after it is refused.
        if (state == 0 || (state < 0 && t + 1 < count))
            return false;
        switch (token.kind) {
        case 8:
            tokens.steps.push_back({ 'n', int(t), token.number });
            most = std::max(most, ++depth);
            break;
        case 1:
            // A name followed by a bracket is a subscripted variable, which the steps cannot
            // express.
            if (t + 1 < count && tokens[t + 1].kind == 12)
                return false;
            // Stores the token's index, not a value: the variable is read each time the steps run,
            // and its symbol may not be known yet.
            tokens.steps.push_back({ 'v', int(t), 0.0 });
            tokens.variables.push_back(int(t));
            most = std::max(most, ++depth);
            break;
        case 12:
            // A bracket after a name is a subscript or a call: those are
            // refused above and by their kinds.
            if (ops.size() >= 80)
                return false;
            ops.push_back('(');
            break;
        case 3:
        case 4:
        case 5:
        case 11: {
            char code = token.op;
            // State 3 means that the operator stands where an operand is expected. The sign codes
            // are renamed so that they are not confused with subtraction and addition.
            if (state == 3) {
                code = code == '-' ? '_' : code == '+' ? '@' : code;
                if (code != '_' && code != '@' && code != 'X')
                    return false;
            } else {
                if (!IsBinaryCode(code))
                    return false;
                const int arriving = ArrivingPrecedence(code);
                while (!ops.empty() && ops.back() != '('
                    && StackPrecedence(ops.back()) >= arriving) {
                    if (!emit(ops.back()))
                        return false;
                    ops.pop_back();
                }
            }
            if (ops.size() >= 80)
                return false;
            ops.push_back(code);
            break;
        }
        case 6: {
            while (!ops.empty() && ops.back() != '(') {
                if (!emit(ops.back()))
                    return false;
                ops.pop_back();
            }
            // A closing bracket without its opening one.
            if (ops.empty())
                return false;
            ops.pop_back();
            break;
        }
        case 7:
            break;
        default:
            return false;
        }
        // RunCompiled uses a stack of fixed size without checking it, so this limit is what keeps
        // it within bounds.
        if (most > kMostCompiledDepth)
            return false;
    }
    if (state == 0)
        return false;
    // A bracket left open keeps its place among the values: no one number.
    while (!ops.empty()) {
        if (ops.back() == '(' || !emit(ops.back()))
            return false;
        ops.pop_back();
    }
    if (depth != 1)
        return false;
    tokens.stackDepth = most;
    return true;
}

// Runs the compiled steps. False means that nothing has been changed and the walk must evaluate
// the expression instead.
bool CScriptRunDlg::RunCompiled(TokenList& tokens, double& number)
{
    if (!tokens.variables.empty()) {
        // Variables can be read only in run mode 2; outside it the walk raises the error.
        if (m_runMode != 2)
            return false;
        for (int index : tokens.variables) {
            // On the first evaluation the symbol is not yet known. The walk looks it up and notes
            // it in the cached token, so the steps can be used from the next evaluation on.
            const int symbol = tokens[std::size_t(index)].symbol;
            if (symbol <= 0 || symbol > m_symbolCount)
                return false;
        }
    }
    std::array<double, kMostCompiledDepth + 1> stack;
    int top = -1;
    for (const NumericStep& step : tokens.steps) {
        switch (step.op) {
        case 'n':
            stack[std::size_t(++top)] = step.number;
            break;
        case 'v': {
            const int symbol = tokens[std::size_t(step.token)].symbol;
            // StoredElement gives the position of the value in m_numeric, which saves the slower
            // call; for 0 the variable is read through GetNumericVar.
            const int element = StoredElement(symbol);
            stack[std::size_t(++top)]
                = element ? m_numeric[std::size_t(element)] : GetNumericVar(symbol, 0);
            break;
        }
        // The operators that can raise nothing are worked here.
        case '+':
            stack[std::size_t(top - 1)] += stack[std::size_t(top)];
            --top;
            break;
        case '-':
            stack[std::size_t(top - 1)] -= stack[std::size_t(top)];
            --top;
            break;
        case '*':
            stack[std::size_t(top - 1)] *= stack[std::size_t(top)];
            --top;
            break;
        case '_':
            stack[std::size_t(top)] = -stack[std::size_t(top)];
            break;
        case '@':
            break;
        case 'X':
            stack[std::size_t(top)] = stack[std::size_t(top)] == 0.0 ? 1.0 : 0.0;
            break;
        default: {
            // The right operand is on top. Division, power, comparisons and logic go through
            // NumericResult, so their errors match those of the walk.
            const double r = stack[std::size_t(top--)];
            double& l = stack[std::size_t(top)];
            l = NumericResult(step.op, l, r);
            break;
        }
        }
    }
    // The stacks as the walk leaves them after one number.
    m_kinds.resize(3);
    m_kinds[0] = 0;
    m_kinds[1] = 8;
    m_kinds[2] = 7;
    m_values.resize(2);
    m_values[0] = 0.0;
    m_values[1] = stack[0];
    m_strings.resize(1);
    m_strings[0].clear();
    m_ops.clear();
    m_resultKind = kNumber;
    number = stack[0];
    return true;
}

// Evaluates a text and returns the kind of its result: a number, a string, a joined text or a
// failure. In the list modes the stacks are the real result, and ListItems reads them.
int CScriptRunDlg::EvaluateExpression(
    const std::string& text, double& number, std::string& string, int mode)
{
    // The stacks are cleared before the text is split, so after a lexing error a statement finds
    // no arguments instead of those of the previous expression.
    m_resultKind = 0;
    m_kinds.assign(1, 0);
    m_values.assign(1, 0.0);
    m_strings.assign(1, std::string());
    m_ops.clear();
    int status = 0;
    TokenList* tokens = CachedTokens(text, status);
    if (!tokens) {
        m_resultKind = status;
        // -3 is a text with too many parts and raises 103; -2 is a character that does not fit and
        // raises 2.
        RaiseError(status == -3 ? 103 : 2);
        return m_resultKind;
    }
    return EvaluateTokens(*tokens, number, string, mode);
}

int CScriptRunDlg::EvaluateTokens(
    TokenList& tokenList, double& number, std::string& string, int mode)
{
    if (mode == kSingleValue) {
        // 0 means not tried yet, 1 compiled and -1 unsuitable, so compiling is attempted once for
        // each token list.
        if (tokenList.compiled == 0)
            tokenList.compiled = CompileNumeric(tokenList) ? 1 : -1;
        if (tokenList.compiled == 1 && RunCompiled(tokenList, number))
            return m_resultKind;
    }
    m_resultKind = 0;
    m_kinds.assign(1, 0);
    m_values.assign(1, 0.0);
    m_strings.assign(1, std::string());
    m_ops.clear();
    int depth = 0;
    int state = 1;
    TokenList* tokens = &tokenList;
    const std::size_t count = tokens->size();
    for (std::size_t t = 0; t < count; ++t) {
        Token& token = (*tokens)[t];
        // A grammar error stops a single value, or anything within brackets. In the list modes
        // outside brackets the walk goes on, with the grammar no longer checked, and collects the
        // remaining items.
        if (state < 0 || (state == 0 && (mode == kSingleValue || depth > 0)))
            break;
        if (state != 0)
            state = kGrammar[state][token.kind];
        // The kind is pushed before the token is handled, because ApplyOperator and
        // CloseParenthesis expect the arriving token on top.
        m_kinds.push_back(token.kind);
        switch (token.kind) {
        case 8:
        case 14:
        case 16:
        case 17:
            // For a function this pushes its code, which then lies beneath the arguments until the
            // bracket closes.
            m_values.push_back(token.number);
            break;
        case 9:
            if (m_strings.size() > std::size_t(kMostTexts)) {
                RaiseError(103);
                return m_resultKind;
            }
            m_strings.push_back(token.text);
            break;
        case 1:
        case 2: {
            // Outside run mode 2 a variable raises error 2.
            if (m_runMode != 2) {
                m_resultKind = kInvalid;
                RaiseError(2);
                number = 0.0;
                return m_resultKind;
            }
            int symbol = token.symbol;
            if (symbol <= 0 || symbol > m_symbolCount) {
                symbol = FindSymbol(token.text, token.kind);
                if (symbol <= 0)
                    return m_resultKind;
                // Remembered in the cached token, which saves the lookup next time and lets
                // RunCompiled take over.
                token.symbol = symbol;
            }
            m_values.push_back(symbol);
            const bool keepReference
                = (mode == kReferenceList || mode == kDimensionList) && depth == 0;
            const bool subscripted = t + 1 < count && (*tokens)[t + 1].kind == 12;
            // The value replaces the symbol number at once unless the name is a target or a
            // bracket follows; in that case CloseParenthesis still needs the symbol.
            if (!keepReference && !subscripted) {
                if (token.kind == 1) {
                    m_values.back() = GetNumericVar(symbol, 0);
                    m_kinds.back() = 8;
                } else {
                    m_values.pop_back();
                    if (m_strings.size() > std::size_t(kMostTexts)) {
                        RaiseError(103);
                        return m_resultKind;
                    }
                    m_strings.push_back(GetStringVar(symbol, 0));
                    m_kinds.back() = 9;
                }
            }
            break;
        }
        case 12:
            if (m_ops.size() >= 80) {
                RaiseError(103);
                return m_resultKind;
            }
            m_ops.push_back('(');
            ++depth;
            break;
        case 3:
        case 4:
        case 5:
        case 11: {
            char code = token.op;
            if (state == 3) {
                // A sign has no left operand, so it is pushed without applying anything first: in
                // 2*-3 the multiplication has to wait for it.
                code = code == '-' ? '_' : code == '+' ? '@' : code;
            } else {
                const int arriving = ArrivingPrecedence(code);
                while (!m_ops.empty() && m_ops.back() != '('
                    && StackPrecedence(m_ops.back()) >= arriving) {
                    if (!ApplyOperator()) {
                        RaiseError(102);
                        return m_resultKind;
                    }
                }
            }
            if (m_ops.size() >= 80) {
                RaiseError(103);
                return m_resultKind;
            }
            m_ops.push_back(code);
            break;
        }
        case 13:
            // A comma finishes the item before it. Its own kind is then removed, so the items lie
            // next to each other without separators.
            while (!m_ops.empty() && m_ops.back() != '(') {
                if (!ApplyOperator()) {
                    RaiseError(102);
                    return m_resultKind;
                }
            }
            m_kinds.pop_back();
            break;
        case 6: {
            // Lowered before the call, so that CloseParenthesis sees 0 for a bracket at the outer
            // level.
            --depth;
            bool failed = false;
            CloseParenthesis(mode, depth, failed);
            if (failed)
                return m_resultKind;
            break;
        }
        default:
            break;
        }
    }
    if (state == 0 && mode == kSingleValue) {
        m_resultKind = kInvalid;
        RaiseError(2);
        number = 0.0;
        return m_resultKind;
    }
    // ApplyOperator needs an arriving token on top, so the end mark is added when Tokenize stopped
    // without one.
    if (m_kinds.back() != 7)
        m_kinds.push_back(7);
    while (!m_ops.empty()) {
        if (m_ops.back() == '(') {
            m_ops.pop_back();
            continue;
        }
        if (!ApplyOperator()) {
            // A failing operator at the end empties the list, so the statement finds no items.
            m_kinds.assign(1, 0);
            m_kinds.push_back(7);
            break;
        }
    }
    // The caller takes its targets from the stacks; `number` and `string` are left as they were.
    if (mode == kReferenceList || mode == kDimensionList)
        return m_resultKind;
    // Filler, one item and end mark: a single result. The stack with two entries tells whether it
    // is a number or a string.
    if (m_kinds.size() == 3 && m_kinds[2] == 7) {
        if (m_values.size() == 2) {
            m_resultKind = kNumber;
            number = m_values[1];
            return m_resultKind;
        }
        if (m_strings.size() == 2) {
            m_resultKind = kString;
            string = m_strings[1];
            return m_resultKind;
        }
    }
    // Several items are joined into one text with a blank between them, numbers being formatted
    // first. The kinds give the order, and a separate index runs along each operand stack.
    std::string joined;
    std::size_t nextValue = 1;
    std::size_t nextString = 1;
    const std::size_t last = m_kinds.size() - 2;
    for (std::size_t i = 1; i + 1 < m_kinds.size(); ++i) {
        const int kind = m_kinds[i];
        std::string item;
        bool appended = false;
        if (kind == 1 || kind == 8) {
            if (nextValue < m_values.size())
                item = FormatNumber(m_values[nextValue++], 1, m_precision);
            // An item that would pass the line limit is left out whole, and a shorter one after it
            // may still fit.
            appended = joined.size() + item.size() <= std::size_t(kLineLimit);
        } else if (kind == 2 || kind == 9) {
            if (nextString < m_strings.size())
                item = m_strings[nextString++];
            appended = joined.size() + item.size() <= std::size_t(kLineLimit);
        } else if (kind == 14) {
            // A #n item adds no text, but its value must be stepped over or the numbers after it
            // would be off by one.
            ++nextValue;
        }
        if (appended) {
            joined += item;
            if (i != last && joined.size() < std::size_t(kLineLimit))
                joined += ' ';
        }
    }
    m_resultKind = kJoined;
    number = 0.0;
    string = joined;
    return m_resultKind;
}

// Evaluates the first bracketed group from `start` on, and sets `next` to the position behind it.
// Returns 0 with a value of 0 when there is no bracket or its content is not one number. It uses
// the shared evaluation stacks, so a list from an earlier evaluation must be read before this
// call.
int CScriptRunDlg::ExtractParenthesized(const std::string& text, int start, int& next, int& value)
{
    const std::size_t open = text.find('(', std::size_t(std::max(0, start)));
    if (open == std::string::npos) {
        next = int(text.size());
        value = 0;
        m_resultKind = kInvalid;
        return 0;
    }
    // Inner brackets are counted, and the one that takes the count below 0 closes the group: for
    // (A(2)+1) the inside is A(2)+1. Without a closing bracket the rest of the text is taken.
    int nesting = 0;
    std::size_t i = open + 1;
    for (; i < text.size(); ++i) {
        if (text[i] == '(')
            ++nesting;
        else if (text[i] == ')' && --nesting < 0)
            break;
    }
    const std::string inside = text.substr(open + 1, i - open - 1);
    next = int(std::min(i + 1, text.size()));
    double number = 0.0;
    std::string string;
    const int kind = EvaluateExpression(inside, number, string, kSingleValue);
    if (kind != kNumber) {
        value = 0;
        m_resultKind = kInvalid;
        return 0;
    }
    value = ToInt(number);
    return 1;
}

// Takes one variable off the front of `text` along with the commas around it. From "a(2), b" it
// yields the symbol of A, subscript 2 and flag 0, and leaves "b", ready for the next call. A
// string variable gives flag 1.
void CScriptRunDlg::ParseVariableRef(std::string& text, int& symbol, int& subscript, int& kindFlag)
{
    auto trim = [](std::string& s) {
        const std::size_t first = s.find_first_not_of(' ');
        if (first == std::string::npos) {
            s.clear();
            return;
        }
        s.erase(0, first);
        s.erase(s.find_last_not_of(' ') + 1);
    };
    trim(text);
    if (!text.empty() && text[0] == ',') {
        text.erase(0, 1);
        trim(text);
    }
    if (text.empty() || !(GetCharClass(static_cast<unsigned char>(text[0])) & 0x03)) {
        kindFlag = kInvalid;
        return;
    }
    // The first character must belong to a narrower set than those that follow. The scan covers
    // the whole name although eight characters are kept, so the surplus is removed from the text
    // as well.
    std::size_t end = 1;
    while (end < text.size() && (GetCharClass(static_cast<unsigned char>(text[end])) & 0x0F))
        ++end;
    std::string name = text.substr(0, std::min<std::size_t>(end, 8));
    for (char& c : name)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    const bool isString = name.find('$') != std::string::npos;
    symbol = FindSymbol(name, isString ? 2 : 1);
    if (symbol <= 0) {
        kindFlag = kInvalid;
        return;
    }
    // A plain variable is element 0. The bracket of a subscript must follow the name directly,
    // with no blank between.
    subscript = 0;
    if (end < text.size() && text[end] == '(') {
        int next = 0;
        ExtractParenthesized(text, 0, next, subscript);
        end = std::size_t(next);
    }
    text.erase(0, end);
    trim(text);
    if (!text.empty() && text[0] == ',') {
        text.erase(0, 1);
        trim(text);
    }
    kindFlag = isString ? 1 : 0;
}

} // namespace plexscript
