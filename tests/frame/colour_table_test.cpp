// The colour table: its defaults, the profile values it takes and leaves,
// and the colours that survive a restart.
#include "context/app_context.h"
#include "frame/colour_table.h"
#include "platform/profile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs a colour table against a profile file in a temporary folder. Googletest builds a new
// fixture for each test, so neither a changed colour nor a written profile value carries over. The
// profile path is set before Init, and the tests then move colours between table and file with
// ReadProfile and WriteProfile.
class ColourTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SetProfilePath((dir.path() + "/tessaly.ini").toUtf8().constData());
        ASSERT_TRUE(table.Init());
    }
    // Runs before the members are destroyed, so the path is replaced while the temporary folder
    // still exists.
    void TearDown() override { SetProfilePath(nullptr); }

    QTemporaryDir dir;
    ColourTable table;
};

TEST_F(ColourTableTest, DefaultsAreTheEightRowsAndColourNumbersSkipTwoEntriesARow)
{
    EXPECT_EQ(table.GetColor(0), PaletteColor(255, 255, 255));
    EXPECT_EQ(table.GetColor(8), PaletteColor(0, 0, 0));
    EXPECT_EQ(table.GetColor(63), PaletteColor(170, 0, 0));
    EXPECT_EQ(table.GetColor(77), PaletteColor(185, 255, 0));
    // A row has ten entries but eight colour numbers, so the entry is number + 2 * (number / 8):
    // 39 + 2 * 4 = 47.
    EXPECT_EQ(ColourTable::EntryOfColorNumber(39), 47);
    EXPECT_EQ(ColourTable::EntryOfColorNumber(60), 74);
    EXPECT_EQ(ColourTable::EntryOfColorNumber(64), -1);
}

TEST_F(ColourTableTest, ProfileValuesAreCutToBytesAndBadOnesKeepTheDefault)
{
    WriteProfileString("Color Table", "Color05", "300 10 20");
    WriteProfileString("Color Table", "Color06", "1 2");
    WriteProfileString("Color Table", "Color07", "");
    table.ReadProfile();
    // Only the low byte of 300 is kept: 300 - 256 = 44.
    EXPECT_EQ(table.GetColor(5), PaletteColor(44, 10, 20));
    // Two numbers don't make a colour, so the whole default stays, not just its blue part.
    EXPECT_EQ(table.GetColor(6), PaletteColor(36, 36, 0));
    EXPECT_EQ(table.GetColor(7), PaletteColor(0, 0, 0));
}

TEST_F(ColourTableTest, TheProfileHoldsEveryEntryInThreeDigitForm)
{
    table.WriteProfile();
    EXPECT_EQ(GetProfileString("Color Table", "Color00", ""), "255 255 255");
    // Keys count entries, not colour numbers: entry 9 is one of the two that colour numbers skip
    // in the first row.
    EXPECT_EQ(GetProfileString("Color Table", "Color09", ""), "000 000 000");
    EXPECT_EQ(GetProfileString("Color Table", "Color63", ""), "170 000 000");
}

// Colour numbers 52 to 63 live in entries 64 to 77, past the first 64
// entries: they are saved and come back like the others.
TEST_F(ColourTableTest, TheLastTwelveColourNumbersSurviveARestart)
{
    // Red carries the colour number, so a value that came back in the wrong entry would show.
    for (int number = 52; number < 64; ++number)
        table.SetColor(ColourTable::EntryOfColorNumber(number), RGB(number, 1, 2));
    table.WriteProfile();
    ColourTable next;
    ASSERT_TRUE(next.Init());
    next.ReadProfile();
    for (int number = 52; number < 64; ++number)
        EXPECT_EQ(next.GetColor(ColourTable::EntryOfColorNumber(number)),
            PaletteColor(BYTE(number), 1, 2))
            << "colour number " << number;
}

// Indexes outside the table read black and write nothing: the table block
// holds 80 entries and nothing past them.
TEST_F(ColourTableTest, IndexesOutsideTheTablesAreRefused)
{
    // 80 is the first index past the end, as the last entry is 79.
    for (int entry : { -1, 80, 1000 }) {
        table.SetColor(entry, RGB(1, 2, 3));
        EXPECT_EQ(table.GetColor(entry), kPaletteRelative) << entry;
    }
    EXPECT_EQ(table.GetPaletteEntry(256), kPaletteRelative);
    EXPECT_EQ(table.GetPaletteEntry(-1), kPaletteRelative);
}

TEST_F(ColourTableTest, ThePaletteIsTheThreeThreeTwoRamp)
{
    EXPECT_EQ(table.GetPaletteEntry(0), PaletteColor(0, 0, 0));
    EXPECT_EQ(table.GetPaletteEntry(255), PaletteColor(255, 255, 255));
    EXPECT_EQ(table.GetPaletteEntry(7), PaletteColor(255, 0, 0));
    EXPECT_EQ(table.GetPaletteEntry(7 << 3), PaletteColor(0, 255, 0));
    // Red takes bits 0 to 2, green 3 to 5 and blue 6 to 7. Two bits give blue three steps above
    // zero, so one step is 255 / 3 = 85.
    EXPECT_EQ(table.GetPaletteEntry(1 << 6), PaletteColor(0, 0, 85));
}

} // namespace
