// The input entry of every command that has one, the state-dependent
// entries and the answer for commands without an entry.
#include "commands/dispatch/command_input_spec.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Checks what GetCommandInputSpec answers for a command id, a query and a program state: the
// points for that query, the most points, the flags and the id under which the command completes.
// Constant entries stand in one table and run against a default CommandInputState; the other table
// holds the entries that look at the state, with rows that carry a state of their own, and a few
// folded or absent ids. Both parameterised tests put queries 0, -1 and 1 to each row and expect
// the points to follow the query while the other three answers stay the same.
struct FixedCase {
    // Kept as an int and cast to WORD for the call; it also serves as the name of the test.
    int id;
    // Can be lower than the other two counts: 10480 answers 1 here and 3 to both other queries.
    int complete; // query 0
    // Equals complete in most rows. Where it differs it equals the most points instead, as for
    // 10038 with 0, 1, 1.
    int anyQuery; // query -1, as the command start asks
    // Checked in two ways: as the points that query 1 returns, and as the mostPoints output, which
    // must hold this value for all three queries.
    int most; // query 1, and the most-points output
    // Compared as a whole number, so a single bit too many or too few fails the row: 10630 expects
    // 0x2022 where its neighbour 10629 expects 0x2000.
    int flags;
};

// Lets GoogleTest print the command's id in a failure instead of the raw bytes of the struct.
void PrintTo(const FixedCase& c, std::ostream* os)
{
    *os << "command " << c.id;
}

// Every command with a constant entry, one line per id: a range in the
// program's table is written out here id by id.
constexpr FixedCase kFixedCases[] = {
    { 10000, 1, 1, 2, 0x2000 },
    { 10009, 0, 0, 0, 0x2000 },
    { 10010, 0, 0, 2, 0x2000 },
    { 10014, 2, 2, 200, 11 },
    { 10015, 2, 2, 200, 11 },
    { 10018, 2, 2, 4998, 35 },
    { 10021, 0, 0, 1, 35 },
    { 10022, 1, 1, 1, 0x2000 },
    { 10025, 2, 2, 4998, 35 },
    { 10026, 2, 2, 4998, 35 },
    { 10028, 4, 4, 200, 35 },
    { 10030, 2, 2, 2, 11 },
    { 10032, 1, 1, 1, 0x2000 },
    { 10038, 0, 1, 1, 0x2000 },
    { 10039, 0, 1, 1, 0x2000 },
    { 10041, 2, 2, 2, 0x2000 },
    { 10045, 3, 3, 4998, 11 },
    { 10046, 1, 1, 4998, 11 },
    { 10047, 1, 1, 1, 11 },
    { 10052, 1, 1, 1, 0x2000 },
    { 10061, 1, 1, 1, 0x2000 },
    { 10063, 0, 0, 0, 11 },
    { 10068, 2, 2, 2, 11 },
    { 10069, 2, 2, 200, 11 },
    { 10074, 2, 2, 2, 11 },
    { 10075, 3, 3, 3, 11 },
    { 10076, 3, 3, 3, 11 },
    { 10077, 2, 2, 2, 11 },
    { 10078, 2, 2, 2, 11 },
    { 10080, 2, 2, 2, 0x2000 },
    { 10085, 1, 1, 1, 0x2000 },
    { 10086, 3, 3, 3, 11 },
    { 10089, 0, 0, 0, 11 },
    { 10090, 0, 0, 0, 11 },
    { 10091, 0, 0, 0, 11 },
    { 10092, 0, 0, 0, 11 },
    { 10094, 1, 1, 1, 0x2000 },
    { 10095, 2, 2, 2, 0x2000 },
    { 10096, 1, 1, 1, 0x2000 },
    { 10097, 2, 2, 2, 0x2000 },
    { 10108, 1, 1, 2, 0x2000 },
    { 10109, 4, 4, 4, 0x2000 },
    { 10110, 0, 0, 2, 11 },
    { 10113, 3, 3, 3, 0x2000 },
    { 10121, 3, 3, 4, 11 },
    { 10127, 1, 1, 1, 0x2000 },
    { 10131, 0, 2, 2, 0x2000 },
    { 10134, 1, 1, 1, 11 },
    { 10137, 2, 2, 2, 0x2000 },
    { 10151, 2, 2, 2, 3 },
    { 10153, 2, 2, 2, 3 },
    { 10155, 0, 0, 1, 0x2000 },
    { 10156, 2, 2, 2, 0x2000 },
    { 10160, 0, 0, 1, 0x2000 },
    { 10161, 2, 2, 200, 11 },
    { 10162, 2, 2, 200, 11 },
    { 10166, 1, 1, 2, 0x2000 },
    { 10167, 2, 2, 2, 11 },
    { 10169, 2, 2, 2, 0x2000 },
    { 10171, 0, 0, 2, 0x2000 },
    { 10172, 2, 2, 2, 11 },
    { 10178, 2, 2, 200, 11 },
    { 10181, 3, 3, 3, 35 },
    { 10185, 0, 0, 2, 0x2000 },
    { 10192, 0, 0, 0, 0x2000 },
    { 10193, 0, 0, 0, 0x2000 },
    { 10195, 2, 2, 2, 0x2000 },
    { 10196, 4, 4, 4, 0x2000 },
    { 10200, 2, 2, 2, 11 },
    { 10201, 2, 2, 2, 11 },
    { 10202, 3, 3, 3, 11 },
    { 10203, 2, 2, 2, 11 },
    { 10204, 2, 2, 2, 11 },
    { 10208, 0, 2, 2, 0x2000 },
    { 10209, 0, 0, 2, 11 },
    { 10211, 2, 2, 4998, 35 },
    { 10216, 2, 2, 2, 0x2000 },
    { 10219, 2, 2, 2, 11 },
    { 10220, 3, 3, 3, 11 },
    { 10221, 3, 3, 3, 11 },
    { 10295, 2, 2, 2, 11 },
    { 10296, 2, 2, 2, 11 },
    { 10297, 2, 2, 2, 11 },
    { 10298, 2, 2, 4998, 35 },
    { 10299, 2, 2, 2, 0x2000 },
    { 10302, 2, 2, 2, 0x2000 },
    { 10303, 2, 2, 2, 11 },
    { 10304, 2, 2, 2, 11 },
    { 10306, 1, 1, 1, 11 },
    { 10307, 1, 1, 1, 0x2000 },
    { 10311, 3, 3, 3, 11 },
    { 10312, 2, 2, 2, 0x2000 },
    { 10313, 2, 2, 2, 0x2000 },
    { 10314, 0, 0, 2, 11 },
    { 10319, 1, 1, 1, 0x2000 },
    { 10323, 2, 2, 2, 11 },
    { 10324, 2, 2, 2, 0x2000 },
    { 10325, 2, 2, 2, 0x2000 },
    { 10328, 2, 2, 2, 11 },
    { 10334, 1, 1, 1, 0x2000 },
    { 10337, 2, 2, 2, 0x2000 },
    { 10338, 1, 1, 1, 0x2000 },
    { 10344, 0, 0, 2, 0x2000 },
    { 10357, 1, 1, 2, 11 },
    { 10373, 1, 1, 1, 0x2000 },
    { 10382, 0, 0, 1, 0x2000 },
    { 10384, 0, 0, 0, 11 },
    { 10388, 1, 1, 1, 0x2000 },
    { 10393, 1, 1, 2, 11 },
    { 10417, 1, 1, 1, 0x2000 },
    { 10418, 2, 2, 2, 0x2000 },
    { 10424, 3, 3, 3, 0x2000 },
    { 10425, 3, 3, 200, 0x2000 },
    { 10426, 2, 2, 2, 0x2000 },
    { 10428, 2, 2, 2, 0x2000 },
    { 10453, 2, 2, 2, 0x2000 },
    { 10456, 1, 1, 1, 0x2000 },
    { 10457, 1, 1, 1, 0x2000 },
    { 10458, 2, 2, 2, 0x2000 },
    { 10459, 2, 2, 3, 0x2000 },
    { 10460, 2, 2, 3, 0x2000 },
    { 10461, 2, 2, 3, 0x2000 },
    { 10462, 3, 3, 4, 0x2000 },
    { 10463, 3, 3, 4, 0x2000 },
    { 10464, 1, 1, 1, 0x2000 },
    { 10465, 2, 2, 2, 0x2000 },
    { 10466, 2, 2, 2, 0x2000 },
    { 10467, 1, 1, 1, 0x2000 },
    { 10468, 4, 4, 4, 0x2000 },
    { 10469, 4, 4, 4, 0x2000 },
    { 10470, 0, 0, 2, 11 },
    { 10471, 2, 2, 2, 0x2000 },
    { 10473, 2, 2, 2, 0x2000 },
    { 10479, 1, 1, 1, 0x2000 },
    { 10480, 1, 3, 3, 0x2000 },
    { 10481, 1, 1, 1, 0x2000 },
    { 10482, 2, 2, 2, 0x2000 },
    { 10483, 2, 2, 2, 0x2000 },
    { 10484, 2, 2, 2, 0x2000 },
    { 10485, 0, 0, 1, 0x2000 },
    { 10487, 0, 0, 1, 0x2000 },
    { 10488, 0, 0, 1, 0x2000 },
    { 10489, 0, 0, 1, 0x2000 },
    { 10490, 0, 0, 1, 0x2000 },
    { 10491, 0, 0, 1, 0x2000 },
    { 10492, 0, 0, 1, 0x2000 },
    { 10493, 0, 0, 1, 0x2000 },
    { 10494, 0, 0, 1, 0x2000 },
    { 10495, 0, 0, 1, 0x2000 },
    { 10496, 0, 0, 1, 0x2000 },
    { 10497, 0, 0, 1, 0x2000 },
    { 10498, 0, 0, 1, 0x2000 },
    { 10499, 0, 0, 1, 0x2000 },
    { 10500, 0, 0, 1, 0x2000 },
    { 10501, 0, 0, 1, 0x2000 },
    { 10502, 0, 0, 1, 0x2000 },
    { 10503, 0, 0, 1, 0x2000 },
    { 10504, 0, 0, 1, 0x2000 },
    { 10505, 0, 0, 1, 0x2000 },
    { 10506, 0, 0, 1, 0x2000 },
    { 10507, 0, 0, 1, 0x2000 },
    { 10508, 0, 0, 1, 0x2000 },
    { 10509, 0, 0, 1, 0x2000 },
    { 10510, 0, 0, 1, 0x2000 },
    { 10511, 0, 0, 1, 11 },
    { 10520, 4, 4, 4998, 35 },
    { 10531, 1, 1, 1, 0x2000 },
    { 10543, 0, 0, 1, 0x2000 },
    { 10544, 0, 0, 1, 0x2000 },
    { 10545, 0, 0, 1, 0x2000 },
    { 10590, 2, 2, 200, 11 },
    { 10591, 1, 1, 1, 0x2000 },
    { 10592, 1, 1, 1, 0x2000 },
    { 10593, 1, 1, 1, 0x2000 },
    { 10594, 1, 1, 1, 0x2000 },
    { 10595, 1, 1, 1, 0x2000 },
    { 10596, 1, 1, 1, 0x2000 },
    { 10621, 1, 1, 1, 0x2000 },
    { 10622, 1, 1, 1, 0x2000 },
    { 10623, 2, 2, 2, 0x2000 },
    { 10624, 2, 2, 4, 0x2000 },
    { 10627, 1, 1, 1, 0x2000 },
    { 10628, 1, 1, 1, 0x2000 },
    { 10629, 1, 1, 1, 0x2000 },
    { 10630, 1, 1, 1, 0x2022 },
    { 10671, 2, 2, 2, 0x2000 },
    { 10673, 2, 2, 2, 3 },
    { 10674, 2, 2, 2, 3 },
    { 10675, 2, 2, 2, 3 },
    { 10676, 2, 2, 2, 3 },
    { 10677, 2, 2, 2, 3 },
    { 10678, 2, 2, 2, 3 },
    { 10679, 1, 1, 1, 3 },
    { 10701, 1, 1, 1, 0x2000 },
    { 10729, 2, 2, 2, 3 },
    { 10730, 2, 2, 2, 3 },
    { 10731, 2, 2, 2, 3 },
    { 10732, 2, 2, 2, 3 },
    { 10752, 2, 2, 2, 3 },
    { 10753, 2, 2, 2, 3 },
    { 10760, 2, 2, 2, 3 },
    { 10791, 0, 0, 0, 11 },
    { 10792, 0, 0, 0, 11 },
    { 10795, 0, 0, 0, 11 },
    { 10796, 0, 0, 0, 11 },
    { 10838, 1, 1, 2, 11 },
    { 10839, 0, 0, 0, 2 },
    { 10855, 1, 1, 2, 11 },
    { 10856, 1, 1, 2, 11 },
    { 10882, 1, 1, 1, 0x2000 },
    { 10902, 0, 0, 1, 0x2000 },
    { 10903, 0, 0, 1, 0x2000 },
    { 10907, 0, 0, 1, 0x2000 },
    { 10908, 0, 0, 1, 0x2000 },
    { 10909, 0, 0, 1, 0x2000 },
    { 10910, 0, 0, 1, 0x2000 },
    { 10912, 0, 2, 2, 0x2000 },
    { 10927, 0, 0, 0, 2 },
    { 10932, 0, 0, 1, 0x2000 },
    { 10933, 0, 0, 1, 0x2000 },
    { 10934, 0, 0, 1, 0x2000 },
    { 10935, 0, 0, 1, 0x2000 },
    { 10936, 0, 0, 1, 0x2000 },
    { 10937, 0, 0, 1, 0x2000 },
    { 10938, 0, 0, 1, 0x2000 },
    { 10939, 0, 0, 1, 0x2000 },
    { 10940, 0, 1, 1, 0x2000 },
    { 10944, 2, 2, 2, 0x2000 },
    { 10952, 0, 0, 1, 0x2000 },
    { 10956, 2, 2, 2, 3 },
    { 10957, 2, 2, 2, 3 },
    { 10965, 0, 0, 1, 0x2000 },
    { 10993, 0, 0, 0, 2 },
    { 10996, 0, 0, 1, 0x2000 },
    { 10997, 0, 0, 1, 0x2000 },
    { 10998, 2, 2, 4998, 35 },
    { 11172, 0, 0, 1, 0x2000 },
    { 11173, 0, 0, 1, 0x2000 },
    { 11174, 0, 0, 1, 0x2000 },
    { 11175, 0, 0, 1, 0x2000 },
    { 11176, 0, 0, 1, 0x2000 },
    { 11178, 0, 0, 1, 0x2000 },
    { 11179, 0, 0, 1, 0x2000 },
    { 11180, 0, 0, 1, 0x2000 },
    { 11181, 0, 0, 1, 0x2000 },
    { 11182, 0, 0, 1, 0x2000 },
    { 11183, 0, 0, 1, 0x2000 },
    { 11184, 1, 1, 1, 0x2000 },
    { 11195, 2, 2, 2, 3 },
    { 11206, 1, 1, 1, 0x2000 },
    { 11215, 1, 1, 1, 0x2000 },
    { 15448, 0, 0, 0, 11 },
    { 57637, 1, 1, 2, 11 },
};

// Adds nothing to its base; it exists to tie the fixed table to tests of its own, apart from the
// state table with its different row type.
class FixedEntries : public ::testing::TestWithParam<FixedCase> { };

TEST_P(FixedEntries, AnswerEveryQuery)
{
    const FixedCase& c = GetParam();
    // The fixed entries are held to the table for the default state only. An entry that begins to
    // depend on the state needs rows in kStateCases, one for each outcome.
    const CommandInputState state;
    const WORD id = WORD(c.id);
    // Pairs each query with the points it must give. For 10480 that is 0 with 1, -1 with 3 and 1
    // with 3, while the most points are 3 each time.
    for (const auto& [query, points] :
        { std::pair { 0, c.complete }, std::pair { -1, c.anyQuery }, std::pair { 1, c.most } }) {
        // Adds the query to every failure in this pass; the test's name gives only the id and
        // would not tell which of the three calls went wrong.
        SCOPED_TRACE(query);
        const CommandInputSpec spec = GetCommandInputSpec(id, query, state);
        // A constant entry completes under the id that was asked; ids that are folded into another
        // belong in the state table, which has a field for that.
        EXPECT_EQ(spec.completionId, id);
        EXPECT_EQ(spec.points, points);
        EXPECT_EQ(spec.mostPoints, c.most);
        EXPECT_EQ(spec.flags, c.flags);
    }
}

// The test name ends in the id, such as 10025, so an id may stand in the table only once:
// GoogleTest refuses a repeated name.
INSTANTIATE_TEST_SUITE_P(CommandInputSpec, FixedEntries, ::testing::ValuesIn(kFixedCases),
    [](const ::testing::TestParamInfo<FixedCase>& info) { return std::to_string(info.param.id); });

// State-dependent entries: the state, the id and what queries 0, -1 and 1
// give, the most points, the flags and the completion id.
struct StateCase {
    // Names the test, because the id cannot: 10114 alone has three rows. It must be unique and
    // made of letters, digits or underscores.
    const char* name;
    // Held by value, so no row can affect another; {} in the table gives the default state.
    CommandInputState state;
    int id;
    int complete;
    // Differs from complete in the zoom, macro and automation rows, where it equals the most
    // points: MacroPoints has 1, 7, 7.
    int anyQuery;
    // In some rows this repeats a count set in the state: 7 macro points give 7, and 2 reference
    // points give 2 for command 10168. Change both numbers together.
    int most;
    int flags;
    // Not always the id that was asked: 11777 completes as 10123 and 12499 as 10357.
    int completionId;
};

void PrintTo(const StateCase& c, std::ostream* os)
{
    *os << c.name;
}

// Starts from the default state and lets the row's lambda set just the fields it is about, so a
// new field in CommandInputState leaves the table as it is. The parameter is a plain function
// pointer, so only lambdas without captures fit and their values have to be written inside them.
CommandInputState With(void (*change)(CommandInputState&))
{
    CommandInputState state;
    change(state);
    return state;
}

// Built at program start, since With runs code, which is why it is not constexpr like the fixed
// table. Rows that share an id show what one state field changes: 10016 takes 2 points in area
// mode and 6 otherwise, and 10305 takes 3, 4 or 5 at stages 0, 1 and 2. For 10114 a text with both
// an area and a length key gives the 200 points of the area, not the 3 of the length. The two zoom
// ids swap: 10229 completes as 10329 when static, and 10329 as 10229 when not.
const StateCase kStateCases[] = {
    { "TrimDoubleLinesArea", With([](CommandInputState& s) { s.trimAreaMode = TRUE; }), 10016, 2, 2,
        2, 0x2000, 10016 },
    { "TrimDoubleLines", {}, 10016, 6, 6, 6, 0x2000, 10016 },
    { "RectangleTwoPoint", With([](CommandInputState& s) { s.rectangleTwoPoint = TRUE; }), 10029, 2,
        2, 2, 3, 10029 },
    { "RoundBoxThreePoint", {}, 11146, 2, 2, 3, 3, 11146 },
    { "MergePlacing", With([](CommandInputState& s) { s.pendingPlacement = 1; }), 10132, 0, 0, 1,
        11, 10132 },
    { "MergeContinuation", {}, 10043, 0, 0, 0, 11, 10043 },
    { "SelectionMovePlacing", With([](CommandInputState& s) { s.pendingPlacement = 1; }), 10342, 0,
        0, 1, 0x2000, 10342 },
    { "SelectionMove10341", {}, 10341, 0, 0, 0, 0x2000, 10341 },
    { "AttributeArea",
        With([](CommandInputState& s) { s.attributeText = "Room {area} and {LENGTH}"; }), 10114, 0,
        0, 200, 11, 10114 },
    { "AttributeLength", With([](CommandInputState& s) { s.attributeText = "Wall {Length}"; }),
        10114, 0, 0, 3, 11, 10114 },
    { "AttributePlain", With([](CommandInputState& s) { s.attributeText = "Door"; }), 10114, 0, 0,
        1, 11, 10114 },
    { "DimensionThreePoint", With([](CommandInputState& s) { s.dimDirectionMode = 10589; }), 10120,
        3, 3, 3, 11, 10120 },
    { "DimensionDistanceOnly", With([](CommandInputState& s) { s.dimDirectionMode = 10326; }),
        10316, 2, 2, 3, 11, 10316 },
    { "DuplicateByReference", With([](CommandInputState& s) { s.referencePointCount = 2; }), 10168,
        0, 0, 2, 11, 10168 },
    { "SelectionMoveByReference", With([](CommandInputState& s) { s.referencePointCount = 1; }),
        10170, 0, 0, 1, 0x2000, 10170 },
    { "DiameterDirect", With([](CommandInputState& s) { s.dimDirectionMode = 10599; }), 10179, 2, 2,
        2, 11, 10179 },
    { "RadiusFree", With([](CommandInputState& s) { s.dimDirectionMode = 10589; }), 10180, 2, 2,
        200, 11, 10180 },
    { "MirrorOnePoint", With([](CommandInputState& s) { s.mirrorMode = 2; }), 10194, 1, 1, 1, 11,
        10194 },
    { "MirrorTwoPoints", {}, 10194, 2, 2, 2, 11, 10194 },
    { "ZoomStatic", With([](CommandInputState& s) { s.zoomStatic = TRUE; }), 10229, 0, 2, 2, 0x2000,
        10329 },
    { "ZoomAtPoint", {}, 10229, 0, 1, 1, 0x2000, 10229 },
    { "Zoom10329Dynamic", {}, 10329, 0, 1, 1, 0x2000, 10229 },
    { "EllipticalArcStage0", {}, 10305, 3, 3, 3, 11, 10305 },
    { "EllipticalArcStage1", With([](CommandInputState& s) { s.ellipticalArcStage = 1; }), 10305, 4,
        4, 4, 11, 10305 },
    { "EllipticalArcStage2", With([](CommandInputState& s) { s.ellipticalArcStage = 2; }), 10305, 5,
        5, 5, 11, 10305 },
    { "MacroPoints", With([](CommandInputState& s) { s.macroPointCount = 7; }), 10370, 1, 7, 7,
        0x2000, 10370 },
    { "ArrayTwoWays", With([](CommandInputState& s) {
         // Copies both ways need two points. The next row sets only the X count, leaves Y at its
         // default and needs one.
         s.arrayCopiesX = 3;
         s.arrayCopiesY = 2;
     }),
        10392, 2, 2, 2, 11, 10392 },
    { "ArrayOneWay", With([](CommandInputState& s) { s.arrayCopiesX = 3; }), 10392, 1, 1, 1, 11,
        10392 },
    { "AutomationPoints", With([](CommandInputState& s) { s.automationPointCount = 5; }), 10444, 1,
        5, 5, 11, 10444 },
    { "DigitizerMenuOn", With([](CommandInputState& s) { s.digitizerMenu = TRUE; }), 10446, 1, 1, 1,
        0x2000, 10446 },
    { "DigitizerMenuOff", {}, 10446, 3, 3, 3, 0x2000, 10446 },
    { "TracingOn", With([](CommandInputState& s) { s.digitizerTracing = TRUE; }), 10600, 0, 0, 0,
        0x2000, 10600 },
    { "TracingOff", {}, 10600, 2, 2, 2, 0x2000, 10600 },
    { "ExtrudeAlongCurve", With([](CommandInputState& s) { s.extrudeAlongCurve = TRUE; }), 15435, 1,
        1, 1, 11, 15435 },
    { "ExtrudeVaryingAlongCurve", With([](CommandInputState& s) {
         // Both switches together give 2, 2, 200, which neither gives alone: along a curve only is
         // 1, 1, 1 and varying scale only is 2, 2, 2. All three combinations need their own row.
         s.extrudeAlongCurve = TRUE;
         s.extrudeVaryingScale = TRUE;
     }),
        15435, 2, 2, 200, 11, 15435 },
    { "ExtrudeStraight", With([](CommandInputState& s) { s.extrudeVaryingScale = TRUE; }), 15435, 2,
        2, 2, 11, 15435 },
    // Folded ids and ids without an entry.
    { "UserProgramMenu", {}, 11777, 200, 200, 200, 11, 10123 },
    { "SymbolMenu", {}, 12499, 1, 1, 2, 11, 10357 },
    { "ImmediateCommand", {}, 10111, 200, 200, 200, 11, 10111 },
};

// Separate from FixedEntries because a test suite takes one parameter type, and these rows also
// carry a state and a completion id.
class StateEntries : public ::testing::TestWithParam<StateCase> { };

TEST_P(StateEntries, FollowTheState)
{
    const StateCase& c = GetParam();
    // For ZoomAtPoint this runs 0 with 0, -1 with 1 and 1 with 1. Query 0 is the one that can fall
    // below the most points while -1 does not.
    for (const auto& [query, points] :
        { std::pair { 0, c.complete }, std::pair { -1, c.anyQuery }, std::pair { 1, c.most } }) {
        // Names the query in failures, since all three calls run within one test.
        SCOPED_TRACE(query);
        // The state is the row's own, the same for all three queries, so a difference in the
        // points can only come from the query.
        const CommandInputSpec spec = GetCommandInputSpec(WORD(c.id), query, c.state);
        // Compared with the row's completion id and not with the id asked, as the folded ids
        // answer with another one.
        EXPECT_EQ(spec.completionId, c.completionId);
        EXPECT_EQ(spec.points, points);
        // Asked with every query, not just 1: the most points must not depend on which query was
        // put.
        EXPECT_EQ(spec.mostPoints, c.most);
        EXPECT_EQ(spec.flags, c.flags);
    }
}

// Uses the row's name, not the id as the fixed table does, because ids repeat here. A failing row
// can be run alone by that name, such as MirrorOnePoint.
INSTANTIATE_TEST_SUITE_P(CommandInputSpec, StateEntries, ::testing::ValuesIn(kStateCases),
    [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

} // namespace
