// The application's command tables: the attribute lines of recorded
// commands, the 2-D select key flags and the select-by-type mask.
#include "commands/dispatch/command_tables.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>

namespace {

struct RecordCase {
    int command;
    // Each element is 1 when that attribute is recorded for the command and 0 when not; kind k is
    // compared with element k - 1.
    std::array<int, 3> recorded; // colour, layer, line style
};

// GoogleTest finds this by argument-dependent lookup, so a failing case shows its command number
// instead of raw bytes.
void PrintTo(const RecordCase& c, std::ostream* os)
{
    *os << "command " << c.command;
}

// Members of each group, the ends of the ranges and neighbours outside them.
constexpr RecordCase kRecordCases[] = {
    { 0, { 1, 1, 1 } },
    { 10025, { 1, 1, 1 } },
    { 10027, { 0, 0, 0 } },
    { 10074, { 1, 1, 1 } },
    { 10078, { 1, 1, 1 } },
    { 10202, { 1, 1, 1 } },
    { 10306, { 1, 1, 1 } },
    { 11146, { 1, 1, 1 } },
    { 10014, { 1, 1, 0 } },
    { 10018, { 1, 1, 0 } },
    { 10046, { 1, 1, 0 } },
    { 10110, { 1, 1, 0 } },
    { 10114, { 1, 1, 0 } },
    { 10181, { 1, 1, 0 } },
    { 10468, { 1, 1, 0 } },
    { 10471, { 0, 0, 0 } },
    { 10472, { 1, 1, 0 } },
    { 10965, { 1, 1, 0 } },
    { 10066, { 0, 1, 0 } },
    { 10357, { 0, 1, 0 } },
    { 57637, { 0, 1, 0 } },
    { 10111, { 0, 0, 0 } },
};

class MacroAttributes : public ::testing::TestWithParam<RecordCase> { };

TEST_P(MacroAttributes, FollowTheCommandGroup)
{
    const CCommandSettings settings;
    const RecordCase& c = GetParam();
    for (int kind = 1; kind <= 3; ++kind)
        EXPECT_EQ(settings.IsMacroAttributeRecorded(kind, c.command), c.recorded[kind - 1]) << kind;
    // Kind 4 lies past the three attributes and must give 0 even for a command such as 10025,
    // which records all three.
    EXPECT_EQ(settings.IsMacroAttributeRecorded(4, c.command), 0);
}

INSTANTIATE_TEST_SUITE_P(CommandTables, MacroAttributes, ::testing::ValuesIn(kRecordCases),
    [](const ::testing::TestParamInfo<RecordCase>& info) {
        // The number becomes the test's name suffix, and GoogleTest requires unique names, so a
        // command may appear only once in the table.
        return std::to_string(info.param.command);
    });

TEST(CommandTables, Select2DKeyFlags)
{
    CCommandSettings settings;
    // Modes 1 to 3 give four times the mode, so mode 2 gives 8; modes 0 and 4 give no flags. As
    // the settings object is reused, the last 0 also shows that the 12 of mode 3 does not linger.
    const int expected[] = { 0, 4, 8, 12, 0 };
    for (int mode = 0; mode < 5; ++mode) {
        settings.SetSelect2DMode(mode);
        EXPECT_EQ(settings.GetSelect2DKeyFlags(), expected[mode]) << mode;
    }
}

TEST(CommandTables, TypeMaskClearsAndIgnoresOutsideTypes)
{
    CCommandSettings settings;
    settings.SetTypeMaskByte(1, 1);
    settings.SetTypeMaskByte(99, 1);
    // 99 is the highest type that keeps its byte; writes to 100 and -1 must leave types 1 and 99
    // as set.
    settings.SetTypeMaskByte(100, 1);
    settings.SetTypeMaskByte(-1, 1);
    EXPECT_EQ(settings.GetTypeMaskByte(1), 1);
    EXPECT_EQ(settings.GetTypeMaskByte(99), 1);
    EXPECT_EQ(settings.GetTypeMaskByte(100), 0);
    settings.ClearTypeMask();
    EXPECT_EQ(settings.GetTypeMaskByte(1), 0);
    EXPECT_EQ(settings.GetTypeMaskByte(99), 0);
}

} // namespace
