/*
 * Builds the line-style table from built-in defaults and profile text, and writes it back as text.
 * ReadLineStyles walks the types in ascending order, so the record at index i belongs to type i -
 * 12, and WriteLineStyles names its sections by that same position. Colours travel as three
 * decimal numbers without their high byte, and reading them adds the palette flag again. Both
 * directions must therefore keep the same section names, key names and order.
 */
#include "app/line_style_table.h"

#include "platform/cstring.h"
#include "platform/profile.h"

#include <cstdio>
#include <cstdlib>

namespace {

// A high byte of 2 marks a COLORREF as palette-relative, as the PALETTERGB macro does.
constexpr COLORREF kPaletteFlag = 0x02000000;

// "%d %d %d" of red, green and blue; three numbers of 0 to 255 give the
// palette-relative colour, anything else keeps `fallback`.
COLORREF ReadColour(const CString& text, COLORREF fallback)
{
    // sscanf stops at the first part that is no number, so "10 20" yields 2 and the fallback,
    // while text after the third number is ignored.
    int r = -1, g = -1, b = -1;
    if (std::sscanf(text.GetString(), "%d %d %d", &r, &g, &b) != 3)
        return fallback;
    for (const int c : { r, g, b })
        if (c < 0 || c > 255)
            return fallback;
    // Red is the low byte: "255 128 0" gives 0x000080FF, and with the flag 0x020080FF.
    return COLORREF(r + 256 * g + 65536 * b) + kPaletteFlag;
}

CString FormatColour(COLORREF colour)
{
    CString text;
    // The masks drop the flag byte, so 0x02808080 becomes "128 128 128".
    text.Format(
        "%d %d %d", int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
    return text;
}

double ReadNumber(const CString& text)
{
    // Text without a leading number, empty text included, reads as 0.
    return std::strtod(text.GetString(), nullptr);
}

} // namespace

CString LineStyleSection(int type)
{
    CString section;
    // The padding is part of the name: type 3 is preceded by three blanks, type -12 by one.
    section.Format("Smartline%4d", type);
    return section;
}

LineStyleRecord DefaultLineStyle(int type, double dashScale)
{
    LineStyleRecord r;
    r.styleID = type;
    r.reserved1 = 0;
    r.lineScale = 1.0;
    r.lineThickness = 1.0;
    r.reserved2 = 0;
    r.backgroundColor = 0x02FFFFFF;
    r.foregroundColor = 0x02FFFFFF;
    r.color = 0x02000000;
    // Each case changes only what differs from the common values above; type 7, for example, keeps
    // all three colours.
    switch (type) {
    case 0:
        r.lineThickness = 0.0;
        break;
    case 1:
        r.backgroundColor = 0x02808080;
        r.color = 0x02FFFFFF;
        break;
    case 2:
        r.reserved2 = 1;
        break;
    case 3:
        r.backgroundColor = 0x02008000;
        r.foregroundColor = 0x00FFFF00;
        break;
    case 4:
        r.backgroundColor = 0x00000082;
        r.color = 0x02FFFFFF;
        break;
    case 5:
        r.backgroundColor = 0x02000000;
        r.color = 0x00FFFF00;
        break;
    case 6:
        r.lineThickness = 0.8;
        r.foregroundColor = 0x000000FF;
        r.color = 0x000000FF;
        break;
    case 7:
        r.lineThickness = 1.2;
        break;
    case 8:
        r.lineThickness = 1.2;
        r.foregroundColor = 0x000000FF;
        r.color = 0x00FFFF00;
        break;
    case 9:
        r.lineThickness = 1.2;
        r.foregroundColor = 0x02000000;
        r.color = 0x02000000;
        break;
    default:
        if (type < 0) {
            r.lineThickness = 0.0;
            r.lineScale = dashScale;
        }
        break;
    }
    return r;
}

std::vector<LineStyleRecord> ReadLineStyles(double dashScale)
{
    std::vector<LineStyleRecord> styles;
    const ProfileSnapshot profile(GetProfilePath());
    for (int type = kFirstLineStyle; type <= kLastLineStyle; ++type) {
        const CString section = LineStyleSection(type);
        // Only the presence of "type" counts here; the record's styleID comes from the loop, not
        // from the stored number.
        if (profile.GetString(section, "type", "").IsEmpty()) {
            styles.push_back(DefaultLineStyle(type, dashScale));
            continue;
        }
        // The defaults remain only as colour fallbacks, since every numeric field is overwritten
        // below.
        LineStyleRecord r = DefaultLineStyle(type, dashScale);
        r.styleID = type;
        r.reserved1 = int(ReadNumber(profile.GetString(section, "type0", "")));
        r.lineScale = ReadNumber(profile.GetString(section, "scale", ""));
        r.lineThickness = ReadNumber(profile.GetString(section, "width", ""));
        r.reserved2 = int(ReadNumber(profile.GetString(section, "bFillWideLine", "")));
        r.backgroundColor
            = ReadColour(profile.GetString(section, "bkcolor", ""), r.backgroundColor);
        r.foregroundColor
            = ReadColour(profile.GetString(section, "fillcolor", ""), r.foregroundColor);
        r.color = ReadColour(profile.GetString(section, "linecolor", ""), r.color);
        styles.push_back(r);
    }
    return styles;
}

void WriteLineStyles(const std::vector<LineStyleRecord>& styles)
{
    ProfileWriteBatch batch;
    int type = kFirstLineStyle;
    for (const LineStyleRecord& r : styles) {
        // The position picks the section, not styleID, so a reordered vector would store records
        // under other types.
        const CString section = LineStyleSection(type++);
        CString text;
        text.Format("%2d", r.styleID);
        WriteProfileString(section, "type", text);
        text.Format("%2d", r.reserved1);
        WriteProfileString(section, "type0", text);
        // The 2 is only a minimum width; six decimals are written, so 0.8 becomes "0.800000".
        text.Format("%2f", r.lineScale);
        WriteProfileString(section, "scale", text);
        text.Format("%2f", r.lineThickness);
        WriteProfileString(section, "width", text);
        text.Format("%2d", r.reserved2);
        WriteProfileString(section, "bFillWideLine", text);
        WriteProfileString(section, "bkcolor", FormatColour(r.backgroundColor));
        WriteProfileString(section, "fillcolor", FormatColour(r.foregroundColor));
        WriteProfileString(section, "linecolor", FormatColour(r.color));
    }
}
