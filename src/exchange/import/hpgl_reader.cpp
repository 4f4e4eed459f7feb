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

constexpr std::size_t kParameterLimit = 300;
// The token text holds what a 260-byte field holds.
constexpr std::size_t kTokenLimit = 259;

} // namespace

HpglReader::HpglReader(std::string_view bytes)
    : m_bytes(bytes)
{
    m_params.reserve(kParameterLimit);
}

void HpglReader::ReadChar()
{
    if (m_pos >= m_bytes.size()) {
        m_class = kEnd;
        m_atEnd = true;
        return;
    }
    m_raw = m_bytes[m_pos++];
    m_char = (m_raw >= 'a' && m_raw <= 'z') ? char(m_raw - 'a' + 'A') : m_raw;
    if (m_raw == m_terminator)
        m_class = kTerminator;
    else if (m_char >= 'A' && m_char <= 'Z')
        m_class = kLetter;
    else if ((m_raw >= '0' && m_raw <= '9') || m_raw == '.')
        m_class = kDigit;
    else if (m_raw == ',' || m_raw == ' ' || m_raw == '\t' || m_raw == '\r' || m_raw == '\n')
        m_class = kSeparator;
    else if (m_raw == ';')
        m_class = kSemicolon;
    else if (m_raw == 26)
        m_class = kEnd;
    else if (m_raw == '-')
        m_class = kMinus;
    else if (m_raw == 27)
        m_class = kEscape;
    else
        m_class = kOther;
}

void HpglReader::AppendToken(char c)
{
    // Leading zeros take no room: a long run of them is still a small number.
    const std::size_t sign = !m_token.empty() && m_token[0] == '-' ? 1 : 0;
    if (c >= '0' && c <= '9' && m_token.size() == sign + 1 && m_token[sign] == '0') {
        m_token[sign] = c;
        return;
    }
    if (m_token.size() < kTokenLimit) {
        m_token += c;
        return;
    }
    // Digits past the field still count for the number's size.
    if (c >= '0' && c <= '9' && m_token.find('.') == std::string::npos)
        ++m_tokenLostDigits;
}

bool HpglReader::Read()
{
    m_state = 1;
    Initialize();
    while (m_state != 9 && !m_refused) {
        ReadChar();
        int next = kTransitions[std::size_t(m_class)][std::size_t(m_state)];
        if (next < 0) {
            if (m_state == 2)
                LookupCommand(&next);
            if (m_state == 4)
                AddParameter();
            if (next == -1)
                Dispatch(m_pending);
            if (m_class == kEscape && m_state == 1)
                SkipEscape();
            m_token.clear();
            m_tokenLostDigits = 0;
            if (m_class == kLetter && (m_state == 3 || m_state == 4)) {
                m_token = m_char;
                next = -2;
            }
            if (next == -4)
                m_token = m_char;
            m_state = -next;
        } else {
            if (next == 2 || next == 4)
                AppendToken(m_char);
            m_state = next;
        }
    }
    return !m_refused;
}

void HpglReader::LookupCommand(int* next)
{
    // The letter before this one; characters that fit no command may have
    // left others in the token.
    char mnemonic[3] = { m_token.empty() ? '\0' : m_token.back(), m_char, '\0' };
    if (std::strcmp(mnemonic, "DT") == 0) {
        ReadTerminator();
        *next = -1;
    } else if (std::strcmp(mnemonic, "SM") == 0) {
        ReadSymbolMode();
        *next = -1;
    } else if (std::strcmp(mnemonic, "LB") == 0) {
        ReadLabel();
        *next = -1;
    }
    m_pending = 0;
    for (std::size_t i = 1; i < kMnemonics.size(); ++i)
        if (std::strcmp(kMnemonics[i], mnemonic) == 0)
            m_pending = int(i);
    m_params.clear();
}

void HpglReader::AddParameter()
{
    if (m_params.size() >= kParameterLimit) {
        // Long lists run in pieces of whole coordinate pairs.
        Dispatch(m_pending);
        m_params.clear();
    }
    // Read as "%lf" reads: the leading number; a token that holds none
    // keeps the value before.
    double value = 0.0;
    const char* first = m_token.data();
    const char* last = first + m_token.size();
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
    if (m_tokenLostDigits > 0)
        m_value *= std::pow(10.0, double(m_tokenLostDigits));
    if (!std::isfinite(m_value)) {
        m_refused = true;
        return;
    }
    m_params.push_back(m_value);
}

void HpglReader::SkipEscape()
{
    ReadChar();
    if (m_atEnd || m_raw != '.')
        return;
    ReadChar();
    if (m_atEnd || std::strchr("@HIMNPST", m_raw) == nullptr || m_raw == '\0')
        return;
    for (int i = 0; i < 50; ++i) {
        ReadChar();
        if (m_atEnd || m_raw == ':' || m_raw == 26)
            return;
    }
}

void HpglReader::Dispatch(int command)
{
    ++m_commandsRun;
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
    if (!(points >= 0.0) || points > double(kMaxHpglPoints - m_pointsMade)) {
        m_refused = true;
        return false;
    }
    m_pointsMade += long(points);
    return true;
}

void HpglReader::Emit(int type)
{
    if (!m_penDown || m_polygonMode != 0 || m_pathX.empty() || m_refused)
        return;
    HpglShape shape;
    shape.type = type;
    shape.color = m_color;
    std::vector<double> xs = m_pathX;
    std::vector<double> ys = m_pathY;
    if (type == kTextType) {
        const double x0 = m_penX;
        const double y0 = m_penY;
        const double x1 = x0 + m_labelLength * m_cos;
        const double y1 = y0 + m_labelLength * m_sin;
        const double x2 = x0 + m_height * std::cos(m_labelAngle + m_slantAngle);
        const double y2 = y0 + m_height * std::sin(m_labelAngle + m_slantAngle);
        xs = { x0, x1, x2, x2 + x1 - x0 };
        ys = { y0, y1, y2, y2 + y1 - y0 };
        shape.text = Cp1252ToUtf8(m_text);
    } else if (type == kHatchType) {
        xs.push_back(xs.front());
        ys.push_back(ys.front());
        xs.push_back(xs.front() + std::cos(m_fillAngle));
        ys.push_back(ys.front() + std::sin(m_fillAngle));
        shape.text = m_text;
    }
    if (!Spend(double(xs.size())))
        return;
    shape.points.reserve(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        double x = kFactor * (xs[i] - m_originX) / m_scaleX + kOffsetX;
        double y = kFactor * (ys[i] - m_originY) / m_scaleY + kOffsetY;
        if (m_rotated) {
            const double turned = kFactor * 10259.0 - y;
            y = x;
            x = turned;
        }
        if (!std::isfinite(x) || !std::isfinite(y)) {
            m_refused = true;
            return;
        }
        shape.points.emplace_back(x, y, 0.0);
    }
    m_shapes.push_back(std::move(shape));
}

void HpglReader::EmitForced(int type)
{
    const bool down = m_penDown;
    m_penDown = true;
    Emit(type);
    m_penDown = down;
}
