/*
 * Turns HP-GL bytes into a list of shapes in drawing units. Read classes each byte and steps a
 * state table: the second letter of a mnemonic selects the pending command, each finished number
 * joins its parameter list, and the semicolon, next letter or end of input that closes the list
 * runs it through Dispatch. Commands share the plotter state, and Emit turns the current path or
 * label into a shape after Spend has charged its points. m_refused is the common stop signal: once
 * set, Emit adds nothing and Read ends with false.
 */
#include "exchange/import/hpgl_reader.h"

#include "exchange/exchange_text.h"
#include "geometry/type_codes.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Next state by character class (rows) and state (columns 0-4); a negative
// entry runs the actions of a finished token and then enters -entry.
constexpr std::array<std::array<int, 5>, 10> kTransitions { {
    { 0, 0, 0, 0, 0 }, { 2, 2, -3, -1, -1 }, // letter
    { 0, 0, 0, 4, 4 }, // digit or point
    { 1, 1, 2, 3, -3 }, // separator
    { 1, 1, -1, -1, -1 }, // semicolon
    { 1, 1, 0, 0, 0 }, // label terminator
    { 0, 0, 0, 0, 0 }, // other
    { -9, -9, -9, -1, -1 }, // end of file
    { 0, 0, 0, 4, -4 }, // minus
    { 0, -1, 0, 0, 0 }, // escape
} };

// The mnemonics by command index (0 is none).
constexpr std::array<const char*, 43> kMnemonics { "--", "AA", "AR", "CI", "CP", "DF", "DI", "DR",
    "DT", "EA", "ER", "EW", "FT", "IN", "IP", "IW", "LB", "LT", "PA", "PD", "PR", "PU", "RA", "RO",
    "RR", "SC", "SI", "SL", "SM", "SP", "SR", "TL", "UC", "WG", "XT", "YT", "AP", "PT", "LO", "PM",
    "EP", "FP", "CT" };

// Must stay even: a list cut here then holds 150 whole pairs and never parts an x from its y.
constexpr std::size_t kParameterLimit = 300;
// The token text holds what a 260-byte field holds.
constexpr std::size_t kTokenLimit = 259;

} // namespace

// Only a view is kept, so the caller's bytes must outlive the reading.
HpglReader::HpglReader(std::string_view bytes)
    : m_bytes(bytes)
{
    m_params.reserve(kParameterLimit);
}

void HpglReader::BuildClasses()
{
    for (int b = 0; b < 256; ++b) {
        const char c = char(b);
        int cls = kOther;
        // Bytes from 128 up match no range and stay kOther. kTerminator is not entered in the
        // table, because the terminator is a variable that NextChar compares itself.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            cls = kLetter;
        else if ((c >= '0' && c <= '9') || c == '.')
            cls = kDigit;
        else if (c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n')
            cls = kSeparator;
        else if (c == ';')
            cls = kSemicolon;
        else if (b == 26)
            cls = kEnd;
        else if (c == '-')
            cls = kMinus;
        else if (b == 27)
            cls = kEscape;
        m_classes[std::size_t(b)] = static_cast<unsigned char>(cls);
    }
}

inline void HpglReader::NextChar()
{
    // At the end m_raw and m_char keep their last values, so code that reads characters directly
    // has to test m_atEnd first.
    if (m_pos >= m_bytes.size()) {
        m_class = kEnd;
        m_atEnd = true;
        return;
    }
    m_raw = m_bytes[m_pos++];
    // Mnemonics are matched in upper case through m_char, while m_raw keeps the byte as written.
    m_char = (m_raw >= 'a' && m_raw <= 'z') ? char(m_raw - 'a' + 'A') : m_raw;
    // The terminator is tested first and so overrides the table's class for that byte. The cast
    // keeps bytes above 127 from becoming negative indexes.
    m_class = m_raw == m_terminator ? int(kTerminator)
                                    : int(m_classes[static_cast<unsigned char>(m_raw)]);
}

// Keeps the token's text and its running integer in step, so that AddParameter can skip text
// parsing for plain whole numbers.
void HpglReader::AppendToken(char c)
{
    const bool digit = c >= '0' && c <= '9';
    // Leading zeros take no room: a long run of them is still a small number.
    const std::size_t sign = m_tokenLength > 0 && m_token[0] == '-' ? 1 : 0;
    // A digit after a lone zero replaces it: "007" ends as "7" with one digit counted, and "-05"
    // as "-5".
    if (digit && m_tokenLength == sign + 1 && m_token[sign] == '0') {
        m_token[sign] = c;
        m_tokenInteger = c - '0';
        return;
    }
    if (c == '.')
        m_tokenPoint = true;
    // Eighteen digits always fit a long long. A 19th digit, a point or a letter clears
    // m_tokenSimple; a leading minus does not.
    if (digit && m_tokenDigits < 18) {
        m_tokenInteger = m_tokenInteger * 10 + (c - '0');
        ++m_tokenDigits;
    } else if (c != '-' || m_tokenLength > 0) {
        m_tokenSimple = false;
    }
    if (m_tokenLength < kTokenLimit) {
        m_token[m_tokenLength++] = c;
        return;
    }
    // Digits past the field still count for the number's size.
    if (digit && !m_tokenPoint)
        ++m_tokenLostDigits;
}

void HpglReader::SetToken(char c)
{
    ClearToken();
    AppendToken(c);
}

void HpglReader::ClearToken()
{
    m_tokenLength = 0;
    m_tokenPoint = false;
    m_tokenLostDigits = 0;
    m_tokenInteger = 0;
    m_tokenDigits = 0;
    m_tokenSimple = true;
}

void HpglReader::ReadChar()
{
    NextChar();
}

// States: 1 between commands, 2 after a first letter, 3 command known, 4 inside a number, 9
// finished; 0 follows a character that does not fit. "PD10,20;" goes 2, 3, 4, back to 3 at the
// comma with 10 stored, 4 again, then at the semicolon stores 20, runs PD and returns to 1.
bool HpglReader::Read()
{
    BuildClasses();
    m_state = 1;
    Initialize();
    while (m_state != 9 && !m_refused) {
        NextChar();
        int next = kTransitions[std::size_t(m_class)][std::size_t(m_state)];
        if (next < 0) {
            // The order matters: the lookup may change next, and the last number must be in the
            // list before the command runs.
            if (m_state == 2)
                LookupCommand(&next);
            if (m_state == 4)
                AddParameter();
            if (next == -1)
                Dispatch(m_pending);
            if (m_class == kEscape && m_state == 1)
                SkipEscape();
            ClearToken();
            // A letter that ends one command is also the first of the next, so "PU0,0PD" needs no
            // semicolon; the letter starts the new token and the state becomes 2.
            if (m_class == kLetter && (m_state == 3 || m_state == 4)) {
                SetToken(m_char);
                next = -2;
            }
            // A minus inside a number ends it and begins another: "10-5" gives 10 and -5.
            if (next == -4)
                SetToken(m_char);
            m_state = -next;
        } else {
            if (next == 2 || next == 4)
                AppendToken(m_char);
            m_state = next;
        }
    }
    return !m_refused;
}

// Sets m_pending and empties the parameter list. DT, SM and LB take raw characters the table would
// misread, so they read their operands here and set next to -1, which closes the command at once.
// The mnemonic is copied first because such reading can replace m_char.
void HpglReader::LookupCommand(int* next)
{
    // The letter before this one; characters that fit no command may have
    // left others in the token.
    char mnemonic[3] = { m_tokenLength == 0 ? '\0' : m_token[m_tokenLength - 1], m_char, '\0' };
    if (mnemonic[0] == 'D' && mnemonic[1] == 'T') {
        ReadTerminator();
        *next = -1;
    } else if (mnemonic[0] == 'S' && mnemonic[1] == 'M') {
        ReadSymbolMode();
        *next = -1;
    } else if (mnemonic[0] == 'L' && mnemonic[1] == 'B') {
        ReadLabel();
        *next = -1;
    }
    m_pending = 0;
    // Starts at 1 because index 0 stands for no command; an unknown mnemonic leaves m_pending at 0
    // and Dispatch merely counts it.
    for (std::size_t i = 1; i < kMnemonics.size(); ++i)
        if (kMnemonics[i][0] == mnemonic[0] && kMnemonics[i][1] == mnemonic[1]) {
            m_pending = int(i);
            break;
        }
    // HP-GL/2's drawing commands that this reader does not take: the user
    // learns of them.
    if (m_pending == 0)
        for (const char* unread : { "PE", "BZ", "BR", "AT", "RT" })
            if (unread[0] == mnemonic[0] && unread[1] == mnemonic[1])
                ++m_skipped[mnemonic];
    m_params.clear();
}

void HpglReader::AddParameter()
{
    // A PD with 200 pairs thus runs as 150 pairs and then 50, each piece counted as a command run.
    if (m_params.size() >= kParameterLimit) {
        // Long lists run in pieces of whole coordinate pairs.
        Dispatch(m_pending);
        m_params.clear();
    }
    // A lone minus has no digits and falls through to from_chars, which fails on it, so m_value
    // repeats the previous number.
    if (m_tokenSimple && m_tokenDigits > 0) {
        // Plotter files are mostly whole numbers.
        const double whole = double(m_tokenInteger);
        m_params.push_back(m_tokenLength > 0 && m_token[0] == '-' ? -whole : whole);
        m_value = m_params.back();
        return;
    }
    // Read as "%lf" reads: the leading number; a token that holds none
    // keeps the value before.
    double value = 0.0;
    const char* first = m_token.data();
    const char* last = first + m_tokenLength;
    // Parsing stops at the first character that does not fit, so "1.2.3" yields 1.2.
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc()) {
        m_value = value;
    } else if (error == std::errc::result_out_of_range) {
        // Without an exponent only a long integer part overflows; a long
        // run of zeros after the point is just 0.
        const std::string_view number(first, std::size_t(end - first));
        const std::size_t digit = number.find_first_of("123456789");
        const std::size_t point = number.find('.');
        m_value
            = digit != std::string_view::npos && (point == std::string_view::npos || digit < point)
            ? HUGE_VAL
            : 0.0;
    }
    // A 300-digit integer keeps 259 digits in the text and is multiplied by 10^41 here. One of 310
    // digits becomes infinite and is refused below.
    if (m_tokenLostDigits > 0)
        m_value *= std::pow(10.0, double(m_tokenLostDigits));
    if (!std::isfinite(m_value)) {
        m_refused = true;
        return;
    }
    m_params.push_back(m_value);
}

// Passes over an escape, a point, one of the listed letters and then everything up to a colon. The
// character that fails a test is consumed too and never reaches the state table.
void HpglReader::SkipEscape()
{
    ReadChar();
    if (m_atEnd || m_raw != '.')
        return;
    ReadChar();
    // strchr also finds the string's closing NUL, so a NUL byte needs its own test.
    if (m_atEnd || std::strchr("@HIMNPST", m_raw) == nullptr || m_raw == '\0')
        return;
    // The limit of 50 keeps a missing colon from swallowing the rest of the file.
    for (int i = 0; i < 50; ++i) {
        ReadChar();
        if (m_atEnd || m_raw == ':' || m_raw == 26)
            return;
    }
}

// The case numbers are indexes into kMnemonics, 19 being PD, so the two must change together. The
// parameters are left in place; callers clear them.
void HpglReader::Dispatch(int command)
{
    ++m_commandsRun;
    if (command != 0)
        ++m_knownCommandsRun;
    switch (command) {
    case 1:
    case 2:
        Arc(command == 2);
        break;
    case 3:
        Circle();
        break;
    case 4:
        CharacterPlot();
        break;
    case 5:
        Defaults();
        break;
    case 6:
    case 7:
        Direction(command == 7);
        break;
    case 9:
    case 10:
        Rectangle(command == 10, false);
        break;
    case 11:
        Wedge(false);
        break;
    case 12:
        FillType();
        break;
    case 13:
        Initialize();
        break;
    case 14:
        InputP1P2();
        break;
    case 17:
        LineType();
        break;
    case 18:
    case 19:
    case 20:
    case 21:
        Plot(command);
        break;
    case 22:
    case 24:
        Rectangle(command == 24, true);
        break;
    case 23:
        Rotate();
        break;
    case 25:
        Scale();
        break;
    case 26:
    case 30:
        CharacterSize(command == 30);
        break;
    case 27:
        Slant();
        break;
    case 29:
        SelectPen();
        break;
    case 31:
        TickLength();
        break;
    case 32:
        UserCharacter();
        break;
    case 33:
        Wedge(true);
        break;
    case 34:
    case 35:
        Tick(command == 34);
        break;
    case 38:
        LabelOrigin();
        break;
    case 39:
        PolygonMode();
        break;
    case 40:
        EdgePolygon();
        break;
    case 41:
        FillPolygon();
        break;
    default:
        // DT, IW, LB, SM, AP, PT, CT and none: nothing (more) to do.
        break;
    }
}

bool HpglReader::Spend(double points)
{
    // Written as a negated test so that NaN is refused as well. The comparison is in double,
    // before the cast, so a huge count cannot overflow long; with 10 points left, 10 pass and 11
    // refuse the file.
    if (!(points >= 0.0) || points > double(kMaxHpglPoints - m_pointsMade)) {
        m_refused = true;
        return false;
    }
    m_pointsMade += long(points);
    return true;
}

// Does nothing with the pen up, in polygon mode, on an empty path or after a refusal. Text is
// placed from the pen position, yet it too needs a non-empty path. The path itself is left for the
// caller to reset.
void HpglReader::Emit(int type)
{
    if (!m_penDown || m_polygonMode != 0 || m_pathX.empty() || m_refused)
        return;
    const std::size_t n = type == kTextType ? 4 : m_pathX.size() + (type == kHatchType ? 2 : 0);
    if (!Spend(double(n)))
        return;
    HpglShape& shape = m_shapes.emplace_back();
    shape.type = type;
    shape.color = m_color;
    shape.points.reserve(n);
    bool finite = true;
    // With no scaling the default P1 (522, 596) lands on (0, 0) and P2's x of 15722 on 620.
    const auto put = [&](double ux, double uy) {
        double x = kFactor * (ux - m_originX) / m_scaleX + kOffsetX;
        double y = kFactor * (uy - m_originY) / m_scaleY + kOffsetY;
        if (m_rotated) {
            // A quarter turn: (x, y) becomes (418.46 - y, x), and turned holds the new x until the
            // old one has been used.
            const double turned = kFactor * 10259.0 - y;
            y = x;
            x = turned;
        }
        finite = finite && std::isfinite(x) && std::isfinite(y);
        shape.points.emplace_back(x, y, 0.0);
    };
    // A label is four corners: baseline start, baseline end, then the tops above each in the same
    // order, not around the outline. m_labelLength, m_height and the angles must be current.
    if (type == kTextType) {
        const double x0 = m_penX;
        const double y0 = m_penY;
        const double x1 = x0 + m_labelLength * m_cos;
        const double y1 = y0 + m_labelLength * m_sin;
        const double x2 = x0 + m_height * std::cos(m_labelAngle + m_slantAngle);
        const double y2 = y0 + m_height * std::sin(m_labelAngle + m_slantAngle);
        put(x0, y0);
        put(x1, y1);
        put(x2, y2);
        put(x2 + x1 - x0, y2 + y1 - y0);
        shape.text = Cp1252ToUtf8(m_text);
    } else {
        for (std::size_t i = 0; i < m_pathX.size(); ++i)
            put(m_pathX[i], m_pathY[i]);
        if (type == kHatchType) {
            // Closed, then the point that gives the hatch its angle.
            put(m_pathX.front(), m_pathY.front());
            put(m_pathX.front() + std::cos(m_fillAngle), m_pathY.front() + std::sin(m_fillAngle));
            shape.text = m_text;
        }
    }
    // Overflow or a zero scale shows up here; the unfinished shape is removed and the whole file
    // refused.
    if (!finite) {
        m_shapes.pop_back();
        m_refused = true;
    }
}

// Lends Emit a lowered pen and restores the real one; polygon mode, an empty path and a refusal
// still block the shape.
void HpglReader::EmitForced(int type)
{
    const bool down = m_penDown;
    m_penDown = true;
    Emit(type);
    m_penDown = down;
}
