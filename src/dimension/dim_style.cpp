// The dimension style string: writing and reading.
#include "dimension/dim_style.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The font tag takes the byte 20, ten digits and a face of up to 31 bytes:
// the rest of the buffer is the style's.
constexpr int kFontTagRoom = 1 + 10 + 31;
// The tag takes 42 bytes, and WriteDimStyle fits the whole style into what remains.
constexpr int kStyleRoom = kDimTextBytes - kFontTagRoom;
// Header bytes stay clear of the section marks and the terminator.
constexpr int kLowestCode = -7;
// WriteDimStyle adds 40 to each code, so the stored bytes run from 33 to 255.
constexpr int kHighestCode = 215;

bool IsMark(char c)
{
    return (c >= 1 && c <= 7) || c == kDimFontMark;
}

// The longest start of `text` of at most `room` bytes that ends between
// characters.
std::size_t CutBetweenCharacters(const std::string& text, std::size_t room)
{
    if (text.size() <= room)
        return text.size();
    std::size_t cut = room;
    // UTF-8 continuation bytes have 10 as their top bits. Stepping back over them drops a
    // character that would be split: a one-byte letter followed by a two-byte one, with room for
    // 2, is cut to 1.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

// A value in hundredths, truncated, within what `digits` digits hold.
int Hundredths(double value, int highest)
{
    // Written as a negation so that NaN also gives 0.
    if (!(value > 0.0))
        return 0;
    const double scaled = std::trunc(value * 100.0);
    // Compared as a double, so a huge value is capped before the conversion to int could overflow.
    // With a highest of 999, 0.75 gives 75 and 12.5 gives 999.
    return scaled >= double(highest) ? highest : int(scaled);
}

} // namespace

int ClampDimPrecision(int precision)
{
    return std::clamp(precision, kDimMinPrecision, kDimMaxPrecision);
}

// Writer and reader both take the header length from here, which keeps them in step. An unknown
// kind has no header codes.
int DimHeaderCodes(char kind)
{
    switch (kind) {
    case kDimLinearKind:
        return 12;
    case kDimAngularKind:
    case kDimRadialKind:
    case kDimArcKind:
    case kDimRadiusProgressiveKind:
    case kDimProgressiveKind:
    case kDimChamferKind:
    case kDimCoordinateKind:
        return 5;
    default:
        return 0;
    }
}

// Index of the first tolerance-size digit, which has to match what WriteDimStyle puts before it:
// 12 codes, a plus and three zeros make 16, five codes and three zeros make 8, and with the plus
// 9.
int DimTolerSizeDigits(char kind)
{
    if (kind == kDimLinearKind)
        return 16;
    if (kind == kDimProgressiveKind || kind == kDimRadiusProgressiveKind)
        return 8;
    return 9;
}

CString StripDimMarks(const CString& text)
{
    std::string kept;
    for (const char* p = text.GetString(); *p; ++p) {
        if (!IsMark(*p))
            kept += *p;
    }
    return CString(kept.c_str());
}

// Builds the fixed head and tail first and fits the free texts between them, so long texts are
// shortened while the alignment and gap sections stay whole.
CString WriteDimStyle(char kind, const DimStyleFields& fields)
{
    const int codes = DimHeaderCodes(kind);
    std::string head;
    for (int i = 0; i < codes; ++i)
        head += char(std::clamp(fields.codes[size_t(i)], kLowestCode, kHighestCode) + 40);
    if (kind != kDimProgressiveKind && kind != kDimRadiusProgressiveKind)
        head += '+';
    char numbers[8];
    // The cap of 999 holds the size to three digits, so it stays at the position the reader
    // expects; 0.75 is written as 000075.
    std::snprintf(numbers, sizeof numbers, "%03d%03d", 0, Hundredths(fields.tolerSize, 999));
    head += numbers;

    // The closing sections: alignment, fixed extension lines, gap.
    std::string tail(1, '\x05');
    const int align = fields.align;
    if (align == 0)
        tail += 'L';
    else if (align == 1)
        tail += 'C';
    else if (align == 2)
        tail += 'R';
    else
        tail += kind == kDimLinearKind ? 'C' : 'L';
    if (kind != kDimChamferKind && kind != kDimRadialKind) {
        if (fields.extType == 2)
            tail += '\x06';
        char gap[16];
        // Hundredths with at least three digits: a gap of 1.5 becomes 150.
        std::snprintf(gap, sizeof gap, "%03d", Hundredths(fields.extGap, 9999999));
        tail += '\x07';
        tail += gap;
    }

    // The free texts take what room is left, in the order they are read.
    std::size_t room
        = std::size_t(kStyleRoom) - std::min<std::size_t>(kStyleRoom, head.size() + tail.size());
    std::string sections;
    const auto add = [&](char mark, const CString& text) {
        if (room == 0)
            return;
        const std::string clean(StripDimMarks(text).GetString());
        // One byte is set aside for the mark. Marks inside the text were removed above, since the
        // reader would take them for a new section.
        const std::size_t length = CutBetweenCharacters(clean, room - 1);
        sections += mark;
        sections.append(clean, 0, length);
        room -= length + 1;
    };
    // The radial kind gets its prefix mark, and the chamfer kind its suffix mark, even when the
    // text is empty.
    if (!fields.prefix.IsEmpty() || kind == kDimRadialKind)
        add('\x01', fields.prefix);
    if (!fields.suffix.IsEmpty() || kind == kDimChamferKind)
        add('\x02', fields.suffix);
    if (kind != kDimCoordinateKind) {
        if (fields.tolerType == 1) {
            const std::string sign(fields.plusMinus.GetString());
            const std::string text(fields.toler1.GetString());
            // Keeps the sign from being doubled when the tolerance text already begins with it.
            const bool alreadySigned = !sign.empty() && text.compare(0, sign.size(), sign) == 0;
            add('\x04', alreadySigned ? fields.toler1 : fields.plusMinus + fields.toler1);
        } else if (fields.tolerType == 2) {
            // Sections go out in rising order of their marks, because the reader cuts them off
            // from the end.
            add('\x03', fields.tolerUpper);
            add('\x04', fields.tolerLower);
        }
    }
    return CString((head + sections + tail).c_str());
}

// Undoes WriteDimStyle by position for the header and by mark for the rest. A null style reads as
// an empty one, and the font tag is cut off first so that no search runs into it.
DimStyleRead ReadDimStyle(char kind, const char* style)
{
    DimStyleRead read;
    std::string text(style ? style : "");
    const std::size_t tag = text.find(kDimFontMark);
    if (tag != std::string::npos)
        text.resize(tag);

    // Header codes run to the first mark; a short header leaves zeros.
    read.codeCount = DimHeaderCodes(kind);
    for (int i = 0; i < read.codeCount; ++i) {
        if (size_t(i) >= text.size() || IsMark(text[size_t(i)]))
            break;
        // Going through unsigned char keeps high bytes positive: 255 reads as 215.
        read.codes[size_t(i)] = static_cast<unsigned char>(text[size_t(i)]) - 40;
    }
    read.precision = ClampDimPrecision(read.codes[0]);
    read.arrowType = read.codes[1];
    read.format = read.codes[2];

    // The digits 0, 7 and 5 add up to 0.75. A missing digit adds nothing and clears hasTolerSize,
    // while the others still count.
    const std::size_t at = std::size_t(DimTolerSizeDigits(kind));
    const double weights[3] = { 1.0, 0.1, 0.01 };
    read.hasTolerSize = true;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t position = at + i;
        if (position < text.size() && text[position] >= '0' && text[position] <= '9')
            read.tolerSize += (text[position] - '0') * weights[i];
        else
            read.hasTolerSize = false;
    }

    const std::size_t five = text.find('\x05');
    if (five != std::string::npos) {
        // A mark at the very end reads as left. Lower case is accepted, and anything other than L
        // or C reads as right.
        const char letter = five + 1 < text.size() ? text[five + 1] : 'L';
        const char upper = (letter >= 'a' && letter <= 'z') ? char(letter - 'a' + 'A') : letter;
        read.align = upper == 'L' ? 0 : upper == 'C' ? 1 : 2;
        read.found |= 1 << 5;
        text.resize(five);
    }
    // Without an alignment the extension sections still end the texts.
    for (const char mark : { '\x06', '\x07' }) {
        const std::size_t found = text.find(mark);
        if (found != std::string::npos)
            text.resize(found);
    }
    // Takes everything from the mark to the end, then cuts it off. The calls below therefore run
    // from the highest mark to the lowest; in the other order, the prefix would swallow the suffix
    // and the deviations.
    const auto section = [&text, &read](char mark, CString& out) {
        const std::size_t found = text.find(mark);
        if (found == std::string::npos)
            return;
        // The bit number is the mark's own byte, so mark 4 sets bit 4.
        read.found |= 1 << mark;
        out = CString(text.substr(found + 1).c_str());
        text.resize(found);
    };
    section('\x04', read.tolerance);
    section('\x03', read.upper);
    section('\x02', read.suffix);
    section('\x01', read.prefix);
    return read;
}
