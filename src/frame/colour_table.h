// The main frame's table of user colours (80 RGB entries in 8 rows of 10, of
// which the first 8 of each row are offered as colours 0-63) and the
// application palette (the 3-3-2 ramp of 256 colours) with its RGB copy.
#pragma once

#include "platform/global_memory.h"
#include "platform/types.h"

#include <array>

class ColourTable {
public:
    static constexpr int kEntries = 80;
    static constexpr int kRowLength = 10;
    static constexpr int kColourNumbers = 64;
    static constexpr int kPaletteSize = 256;

    // Allocates the table and the palette copy and fills the defaults; the
    // profile is not read. FALSE when the memory could not be had.
    bool Init();
    bool IsValid() const { return bool(m_table); }

    // Entry `entry` (0-79) as a palette-relative colour; black for an index
    // outside the table.
    COLORREF GetColor(int entry) const;
    // Stores red, green and blue of `colour`; an index outside the table
    // changes nothing.
    void SetColor(int entry, COLORREF colour);
    // Colour number k (0-63) is entry (k / 8) * 10 + k % 8; -1 for a number
    // outside 0-63.
    static int EntryOfColorNumber(int number);
    int GetRowStart(int row) const { return row >= 0 && row < 8 ? row * kRowLength : 0; }

    // "Color Table" / "Color%02d", one key per table entry: read (three
    // numbers, each cut to a byte; anything else keeps the default) and
    // written ("%03d %03d %03d"). All 80 entries are kept, so that colour
    // numbers 52-63 (entries 64 to 77) survive a restart too.
    void ReadProfile();
    void WriteProfile() const;

    // The palette copy: 256 (red, green, blue) triples in palette order.
    HGLOBAL GetPaletteTable() const { return m_palette.handle(); }
    // The palette's entry `index` (0-255) as a palette-relative colour;
    // black for an index outside the palette.
    COLORREF GetPaletteEntry(int index) const;

private:
    GlobalBlock m_table; // kEntries * 3 bytes
    GlobalBlock m_palette; // kPaletteSize * 3 bytes
};
