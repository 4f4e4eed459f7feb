// The colour table, its defaults and its profile section, and the 3-3-2
// application palette.
#include "frame/colour_table.h"

#include "context/app_context.h"
#include "platform/profile.h"

#include <cstdio>

namespace {

constexpr const char* kSection = "Color Table";

// Entries 0-7 of each row; entries 8 and 9 stay black.
constexpr BYTE kDefaults[8][8][3] = {
    { { 255, 255, 255 }, { 219, 219, 255 }, { 182, 182, 170 }, { 146, 146, 170 }, { 109, 109, 85 },
        { 73, 73, 85 }, { 36, 36, 0 }, { 0, 0, 0 } },
    { { 255, 0, 255 }, { 219, 36, 255 }, { 219, 0, 255 }, { 182, 0, 255 }, { 182, 0, 170 },
        { 146, 0, 170 }, { 109, 0, 170 }, { 109, 0, 85 } },
    { { 0, 0, 255 }, { 73, 0, 255 }, { 0, 0, 170 }, { 73, 0, 170 }, { 73, 73, 170 }, { 0, 0, 85 },
        { 73, 0, 85 }, { 73, 36, 85 } },
    { { 0, 255, 255 }, { 36, 255, 255 }, { 0, 219, 255 }, { 0, 182, 170 }, { 0, 146, 170 },
        { 36, 146, 170 }, { 36, 109, 85 }, { 0, 73, 85 } },
    { { 0, 255, 0 }, { 0, 219, 0 }, { 0, 182, 0 }, { 0, 170, 0 }, { 0, 146, 0 }, { 0, 109, 0 },
        { 0, 73, 0 }, { 0, 36, 0 } },
    { { 255, 255, 0 }, { 219, 255, 0 }, { 219, 219, 0 }, { 182, 219, 0 }, { 182, 182, 0 },
        { 146, 146, 0 }, { 109, 109, 0 }, { 73, 73, 0 } },
    { { 255, 0, 0 }, { 219, 0, 0 }, { 182, 0, 0 }, { 170, 0, 0 }, { 146, 0, 0 }, { 109, 0, 0 },
        { 73, 0, 0 }, { 36, 0, 0 } },
    { { 255, 130, 0 }, { 240, 0, 130 }, { 200, 0, 200 }, { 130, 0, 255 }, { 0, 130, 255 },
        { 0, 200, 185 }, { 0, 255, 130 }, { 185, 255, 0 } },
};

// Level i of n spread over 0-255, as the 3-3-2 ramp does.
BYTE RampLevel(int i, int n)
{
    // Adding half the divisor rounds to the nearest level: for i = 4 and n = 8, (1020 + 3) / 7
    // gives 146, where plain division would give 145. n must be at least 2, or the divisor is
    // zero.
    return BYTE((i * 255 + (n - 1) / 2) / (n - 1));
}

} // namespace

// All or nothing: if either block cannot be had, both are given up, and the accessors then find no
// block and fall back. It has to run before ReadProfile, as SetColor does nothing without a table.
bool ColourTable::Init()
{
    m_table = GlobalBlock(kEntries * 3);
    m_palette = GlobalBlock(kPaletteSize * 3);
    if (!m_table || !m_palette) {
        m_table = GlobalBlock();
        m_palette = GlobalBlock();
        return false;
    }
    {
        // This block scope releases the table's lock before the palette is locked.
        const GlobalBlock::Guard lock = m_table.Lock();
        auto* bytes = static_cast<BYTE*>(lock.data());
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
                for (int c = 0; c < 3; ++c)
                    bytes[(row * kRowLength + col) * 3 + c] = kDefaults[row][col][c];
    }
    const GlobalBlock::Guard lock = m_palette.Lock();
    auto* bytes = static_cast<BYTE*>(lock.data());
    // The index packs three bits of red lowest, then three of green, then two of blue. Index 83
    // has red 3, green 2 and blue 1, which gives the colour 109, 73, 85.
    for (int i = 0; i < kPaletteSize; ++i) {
        bytes[i * 3] = RampLevel(i & 7, 8);
        bytes[i * 3 + 1] = RampLevel((i >> 3) & 7, 8);
        bytes[i * 3 + 2] = RampLevel((i >> 6) & 3, 4);
    }
    return true;
}

// Without a table, or for an entry out of range, the result is kPaletteRelative with no colour
// added.
COLORREF ColourTable::GetColor(int entry) const
{
    if (!m_table || entry < 0 || entry >= kEntries)
        return kPaletteRelative;
    const GlobalBlock::Guard lock = m_table.Lock();
    const auto* bytes = static_cast<const BYTE*>(lock.data()) + entry * 3;
    return PaletteColor(bytes[0], bytes[1], bytes[2]);
}

// Only the red, green and blue bytes are kept; whatever the top byte of the COLORREF holds is not
// stored.
void ColourTable::SetColor(int entry, COLORREF colour)
{
    if (!m_table || entry < 0 || entry >= kEntries)
        return;
    const GlobalBlock::Guard lock = m_table.Lock();
    auto* bytes = static_cast<BYTE*>(lock.data()) + entry * 3;
    bytes[0] = GetRValue(colour);
    bytes[1] = GetGValue(colour);
    bytes[2] = GetBValue(colour);
}

// Colour numbers run eight to a row while table rows are kRowLength long, so the entries past the
// eighth are skipped. Number 19 is row 2, column 3: entry 2 * kRowLength + 3.
int ColourTable::EntryOfColorNumber(int number)
{
    if (number < 0 || number >= kColourNumbers)
        return -1;
    return number / 8 * kRowLength + number % 8;
}

// An entry whose value is absent or does not begin with three numbers keeps its present colour, so
// after Init the defaults show through a partly filled section.
void ColourTable::ReadProfile()
{
    for (int e = 0; e < kEntries; ++e) {
        char key[16];
        std::snprintf(key, sizeof key, "Color%02d", e);
        const CString value = GetProfileString(kSection, key, "");
        int red = 0;
        int green = 0;
        int blue = 0;
        if (value.IsEmpty() || std::sscanf(value.GetString(), "%d %d %d", &red, &green, &blue) != 3)
            continue;
        SetColor(e, RGB(BYTE(red), BYTE(green), BYTE(blue)));
    }
}

void ColourTable::WriteProfile() const
{
    for (int e = 0; e < kEntries; ++e) {
        const COLORREF colour = GetColor(e);
        char key[16];
        char value[16];
        std::snprintf(key, sizeof key, "Color%02d", e);
        // Three padded numbers and two spaces make 11 characters, which fit the buffer with the
        // terminator. The padding does no harm on reading, since %d takes "036" as decimal 36.
        std::snprintf(value, sizeof value, "%03d %03d %03d", GetRValue(colour), GetGValue(colour),
            GetBValue(colour));
        WriteProfileString(kSection, key, value);
    }
}

// Unlike the colour table, the palette has no setter here: its entries stay as Init computed them.
// An index out of range, or no palette, gives kPaletteRelative.
COLORREF ColourTable::GetPaletteEntry(int index) const
{
    if (!m_palette || index < 0 || index >= kPaletteSize)
        return kPaletteRelative;
    const GlobalBlock::Guard lock = m_palette.Lock();
    const auto* bytes = static_cast<const BYTE*>(lock.data()) + index * 3;
    return PaletteColor(bytes[0], bytes[1], bytes[2]);
}
