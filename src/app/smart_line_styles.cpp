// The application's smart-line styles (-12 to 9) and its smart-line
// drawings, kept in the program profile one section a style.
#include "app/krd_app.h"

#include "platform/profile.h"

#include <cstdio>

namespace {

// Both ends are included, so the loader builds 22 styles, and style n lies at position n + 12 of
// lineStyles: -12 at 0, 0 at 12 and 9 at 21.
constexpr int kFirstStyle = -12;
constexpr int kLastStyle = 9;
constexpr COLORREF kPaletteFlag = 0x02000000;
constexpr const char* kDrawingSection = "Smartline Drawing";
constexpr const char* kDrawingCount = "nSmartLineFile";

// The number is padded to four places, so style 9 lives in "Smartline   9" and -12 in "Smartline
// -12". Reading and saving both go through here, because another spacing would name another
// section.
CString SectionOf(int number)
{
    CString name;
    name.Format("Smartline%4d", number);
    return name;
}

// "r g b" with each number from 0 to 255, palette-relative; `fallback` for
// a text that is not three such numbers.
COLORREF ReadColour(const CString& text, COLORREF fallback)
{
    int r = -1;
    int g = -1;
    int b = -1;
    if (std::sscanf(text.GetString(), "%d %d %d", &r, &g, &b) != 3 || r < 0 || r > 255 || g < 0
        || g > 255 || b < 0 || b > 255)
        return fallback;
    // Red is the lowest byte: "255 128 0" gives 255 + 32768 = 0x80FF, and with the flag
    // 0x020080FF.
    return COLORREF(r + 256 * g + 65536 * b) + kPaletteFlag;
}

// Writes the three colour bytes and drops the flag byte, which ReadColour puts back as 0x02. A
// built-in 0x00FFFF00 is saved as "0 255 255" and so loads as 0x02FFFF00.
CString ColourText(COLORREF colour)
{
    CString text;
    text.Format("%d %d %d", int(GetRValue(colour)), int(GetGValue(colour)), int(GetBValue(colour)));
    return text;
}

// Expects a section whose "type" is filled, which the loader checks first. A missing colour takes
// the built-in one, while a missing number reads as 0, since atof gives 0 for an empty text.
LineStyleRecord ReadSmartLineStyle(const ProfileSnapshot& profile, int number)
{
    const CString section = SectionOf(number);
    const LineStyleRecord builtIn = CKrdApp::GetDefaultSmartLineStyle(number);
    LineStyleRecord record;
    record.styleID = number;
    const auto real = [&](const char* key) {
        return std::atof(profile.GetString(section, key, "").GetString());
    };
    record.reserved1 = int(real("type0"));
    record.lineScale = real("scale");
    record.lineThickness = real("width");
    record.reserved2 = int(real("bFillWideLine"));
    record.backgroundColor
        = ReadColour(profile.GetString(section, "bkcolor", ""), builtIn.backgroundColor);
    record.foregroundColor
        = ReadColour(profile.GetString(section, "fillcolor", ""), builtIn.foregroundColor);
    record.color = ReadColour(profile.GetString(section, "linecolor", ""), builtIn.color);
    return record;
}

} // namespace

// Sets the common values first, then lets the switch replace those that differ. A negative number
// has no case there and gets its width and scale at the end.
LineStyleRecord CKrdApp::GetDefaultSmartLineStyle(int number)
{
    LineStyleRecord record;
    record.styleID = number;
    record.reserved1 = 0;
    record.lineScale = 1.0;
    record.lineThickness = 1.0;
    record.reserved2 = 0;
    record.backgroundColor = 0x02FFFFFF;
    record.foregroundColor = 0x02FFFFFF;
    record.color = 0x02000000;
    switch (number) {
    case 0:
        record.lineThickness = 0.0;
        break;
    case 1:
        record.backgroundColor = 0x02808080;
        record.color = 0x02FFFFFF;
        break;
    case 2:
        record.reserved2 = 1;
        break;
    case 3:
        record.backgroundColor = 0x02008000;
        record.foregroundColor = 0x00FFFF00;
        break;
    case 4:
        record.backgroundColor = 0x00000082;
        record.color = 0x02FFFFFF;
        break;
    case 5:
        record.backgroundColor = 0x02000000;
        record.color = 0x00FFFF00;
        break;
    case 6:
        record.lineThickness = 0.8;
        record.foregroundColor = 0x000000FF;
        record.color = 0x000000FF;
        break;
    case 7:
        record.lineThickness = 1.2;
        break;
    case 8:
        record.lineThickness = 1.2;
        record.foregroundColor = 0x000000FF;
        record.color = 0x00FFFF00;
        break;
    case 9:
        record.lineThickness = 1.2;
        record.foregroundColor = 0x02000000;
        record.color = 0x02000000;
        break;
    default:
        break;
    }
    if (number < 0) {
        record.lineThickness = 0.0;
        record.lineScale = double(GetAppContext().GetLineScale());
    }
    return record;
}

// Rebuilds both lists from one snapshot. An empty "type" means that the style was not saved, and
// it gets its built-in values.
void CKrdApp::LoadSmartLineStyles()
{
    const ProfileSnapshot profile(GetProfilePath());
    lineStyles.clear();
    for (int number = kFirstStyle; number <= kLastStyle; ++number)
        lineStyles.push_back(profile.GetString(SectionOf(number), "type", "").IsEmpty()
                ? GetDefaultSmartLineStyle(number)
                : ReadSmartLineStyle(profile, number));
    smartLineStyles.clear();
    // An absent count reads as 0 and leaves the list empty. The cap of 10000 bounds the loop when
    // the stored count is damaged.
    const int count = std::atoi(profile.GetString(kDrawingSection, kDrawingCount, "").GetString());
    for (int index = 0; index < count && index < 10000; ++index)
        smartLineStyles.push_back(profile.GetString(SectionOf(10 + index), "Filename", ""));
}

// The section comes from a record's position in lineStyles, not from its styleID, so the list must
// keep the order the loader gave it, starting at -12.
void CKrdApp::SaveSmartLineStyles() const
{
    ProfileWriteBatch batch;
    int number = kFirstStyle;
    for (const LineStyleRecord& record : lineStyles) {
        const CString section = SectionOf(number++);
        CString text;
        // This text must not be empty, or the loader would pass over the section; even style 0 is
        // written as " 0".
        text.Format("%2d", record.styleID);
        WriteProfileString(section, "type", text);
        text.Format("%2d", record.reserved1);
        WriteProfileString(section, "type0", text);
        text.Format("%2f", record.lineScale);
        WriteProfileString(section, "scale", text);
        text.Format("%2f", record.lineThickness);
        WriteProfileString(section, "width", text);
        text.Format("%2d", record.reserved2);
        WriteProfileString(section, "bFillWideLine", text);
        WriteProfileString(section, "bkcolor", ColourText(record.backgroundColor));
        WriteProfileString(section, "fillcolor", ColourText(record.foregroundColor));
        WriteProfileString(section, "linecolor", ColourText(record.color));
    }
    CString count;
    count.Format("%2d", int(smartLineStyles.size()));
    WriteProfileString(kDrawingSection, kDrawingCount, count);
    // The paths continue the sections' numbers: 10 for the first one when
    // the list holds its 22 styles.
    for (const CString& path : smartLineStyles)
        WriteProfileString(SectionOf(number++), "Filename", path);
}
