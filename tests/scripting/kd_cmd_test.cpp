// Typed command lines: the records each line stores for its command, the
// command posted with the typed-line origin, and the lines that post
// nothing.
#include "../support/comma_locale.h"
#include "script_support.h"

#include "document/krd_doc.h"
#include "scripting/kd_cmd.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Records = std::vector<std::pair<WORD, std::string>>;

// Keeps the parameters a line stores, in the order they arrive, so that tests can compare the
// whole sequence.
class ParameterApp : public TestAppContext {
public:
    int AddCommandParameter(WORD id, const char* text) override
    {
        // The text is copied into a string, so the record does not depend on the caller's buffer.
        values.emplace_back(id, text);
        return 1;
    }
    Records values;
};

// Members are destroyed in reverse order, so the document goes first, while the application and
// the frame it may use still exist.
class TypedLines : public testing::Test {
protected:
    void SetUp() override
    {
        // The command names are looked up through this file, so the path is set before any line is
        // executed.
        app.configPaths[1] = TESSALY_SOURCE_DIR "/resources/ZTCMD.INI";
        // A fatal failure here makes googletest skip the test body, so no line runs against a
        // document that was not set up.
        ASSERT_TRUE(doc.OnNewDocument());
    }
    // Empties both recorders first, so afterwards they hold the results of this line alone.
    // Returns what the command line returned: 1 for a line that was carried out, 0 for one that
    // posts nothing. The document may be null.
    int Execute(const char* line, CKrdDoc* document)
    {
        app.values.clear();
        frame.posted.clear();
        return CKdCmd(document).Execute(line);
    }

    ParameterApp app;
    script_test::RecordingFrame frame;
    CKrdDoc doc;
};

// The stored records are compared in order and an id may occur twice, as 41010 does for
// SELECTOBJECTSBYTYPE, so they are a list of pairs and not a map.
struct LineCase {
    const char* name;
    const char* line;
    WORD posted;
    Records stored;
};

void PrintTo(const LineCase& c, std::ostream* out)
{
    *out << c.name;
}

// Adds the row parameter to the shared fixture. The fixture itself stays without one, because the
// plain tests below use it too.
class TypedLineRecords : public TypedLines, public testing::WithParamInterface<LineCase> { };

TEST_P(TypedLineRecords, StoreTheirItemsAndPostTheCommand)
{
    const LineCase& c = GetParam();
    // A bad item does not make the line fail: "POLYGON 2" stores nothing, yet returns 1 and posts
    // its command.
    EXPECT_EQ(Execute(c.line, &doc), 1);
    EXPECT_EQ(app.values, c.stored);
    // Has to be an assertion, because the next line reads element 0.
    ASSERT_EQ(frame.posted.size(), 1u);
    EXPECT_EQ(frame.posted[0], std::make_pair(c.posted, CKdCmd::kFromTypedLine));
}

// An empty item is skipped and the next one still read, so "ARC , 45" stores the angle. A failed
// item ends the reading: in "TICKMARK 5,0,0.5,2" the 0 is refused and only the 5 is stored.
// Integers are cut toward zero, 2.9 to 2 and -0.5 to 0. An item may depend on an earlier one:
// SLANT takes its angle after 2 but not after 1. SELECTIONSCALE fills its missing second value
// with 1.
INSTANTIATE_TEST_SUITE_P(Lines, TypedLineRecords,
    testing::Values(LineCase { "ArcTypeAndAngle", "ARC 1,90", 10068,
                        { { 41010, "1" }, { 41008, "9.000000e+001" } } },
        LineCase { "IntegerIsTruncated", "CIRCLE 2.9", 10030, { { 41010, "2" } } },
        LineCase { "IntegerTowardZero", "ARC -0.5", 10068, { { 41010, "0" } } },
        LineCase { "AngleAfterALabel", "ARC 1, X:45", 10068,
            { { 41010, "1" }, { 41008, "4.500000e+001" } } },
        LineCase { "AngleWithADegreeSign", "ARC 0, 30\xC2\xB0", 10068,
            { { 41010, "0" }, { 41008, "3.000000e+001" } } },
        LineCase { "AngleOfAFullStopFails", "ARC 1, .", 10068, { { 41010, "1" } } },
        LineCase { "AngleOutOfRangeFails", "ARC 1, 400", 10068, { { 41010, "1" } } },
        LineCase { "EmptyItemStoresNothing", "ARC , 45", 10068, { { 41008, "4.500000e+001" } } },
        LineCase { "BracketedLength", "FILLET [2*3]", 10325, { { 41009, "6.000000e+000" } } },
        LineCase { "LengthArithmetic", "FILLET 2*3", 10325, { { 41009, "6.000000e+000" } } },
        LineCase { "IntegerBracket", "SEGMENT [2*3]", 10052, { { 41056, "6" } } },
        LineCase { "PolygonOutOfRange", "POLYGON 2", 10077, {} },
        LineCase { "QuotedNameWithAComma", "SAVEAS \"a,b.tsy\",1", 10020,
            { { 41037, "a,b.tsy" }, { 41054, "1" } } },
        // A quote left open ends its item at the end of the line.
        LineCase { "QuoteLeftOpen", "SAVEAS \"a,b.tsy", 10020, { { 41037, "a,b.tsy" } } },
        LineCase { "Tickmark", "TICKMARK 5,4,0.5,2", 10393,
            { { 41056, "5" }, { 41072, "4" }, { 41073, "5.000000e-001" },
                { 41074, "2.000000e+000" } } },
        LineCase { "AFailedItemStopsTheRest", "TICKMARK 5,0,0.5,2", 10393, { { 41056, "5" } } },
        LineCase { "SlantAngleOnlyInItsMode", "SLANT 1,30", 10299, { { 41010, "1" } } },
        LineCase {
            "SlantAngle", "SLANT 2,30", 10299, { { 41010, "2" }, { 41008, "3.000000e+001" } } },
        LineCase { "ScaleJoinsTwoValues", "SELECTIONSCALE 2,", 10192,
            { { 41027, "2.000000e+000,1.000000e+000" } } },
        LineCase { "ArrayJoinsTwoCounts", "ARRAY 3,4", 10392, { { 41026, "3,4" } } },
        LineCase { "SelectByTypeRunsItsCommand", "SELECTOBJECTSBYTYPE 1,16", 10122,
            { { 41010, "1" }, { 41010, "16" } } },
        LineCase { "NoParameters", "ARC", 10068, {} }),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST_F(TypedLines, ExponentsHaveThreeDigitsUnderADecimalComma)
{
    test_support::CommaLocale comma;
    EXPECT_EQ(Execute("ARC 1,90", &doc), 1);
    // The outer parentheses keep the preprocessor from splitting the braced list at its commas.
    EXPECT_EQ(app.values, (Records { { 41010, "1" }, { 41008, "9.000000e+001" } }));
}

TEST_F(TypedLines, NothingIsPostedForAnEmptyLineAnUnknownNameOrNoDrawing)
{
    EXPECT_EQ(Execute("", &doc), 0);
    EXPECT_EQ(Execute("   ", &doc), 0);
    EXPECT_EQ(Execute("NOSUCHCOMMAND 1,2", &doc), 0);
    EXPECT_EQ(Execute("ARC 1,90", nullptr), 0);
    EXPECT_TRUE(frame.posted.empty());
    EXPECT_TRUE(app.values.empty());
}

TEST_F(TypedLines, PointLinesFillTheTypedPointRecord)
{
    // With a unit of 10 a converted point would differ from the typed one; the record must hold 3
    // and 4 as typed.
    doc.SetDrawingUnit(10.0);
    EXPECT_EQ(Execute("POINTXY 3, 4", &doc), 1);
    // A reference to the application's own record, so the resets and the later reads below act on
    // what the next line fills.
    TypedPoint& absolute = app.GetPendingTypedPoint(TypedPointKind::Absolute);
    EXPECT_EQ(absolute.pending, 1);
    EXPECT_EQ(absolute.moveCursorOnly, 0);
    EXPECT_DOUBLE_EQ(absolute.first, 3.0);
    EXPECT_DOUBLE_EQ(absolute.second, 4.0);
    // Cleared so that the next checks cannot pass on values left by the line before.
    absolute = TypedPoint {};
    EXPECT_EQ(Execute("POINTXY 3, 4, 0", &doc), 1);
    // The third item turns this on by being present; its value here is 0.
    EXPECT_EQ(absolute.moveCursorOnly, 1);
    absolute = TypedPoint {};
    // Without a distance the polar record is left alone.
    TypedPoint& polar = app.GetPendingTypedPoint(TypedPointKind::Polar);
    // The line still returns 1 although its distance is missing.
    EXPECT_EQ(Execute("POINTPOLAR , 45", &doc), 1);
    EXPECT_EQ(polar.pending, 0);
    EXPECT_EQ(Execute("POINTPOLAR 5", &doc), 1);
    EXPECT_EQ(polar.pending, 1);
    EXPECT_DOUBLE_EQ(polar.first, 5.0);
    // An angle that is not typed counts as 0.
    EXPECT_DOUBLE_EQ(polar.second, 0.0);
    polar = TypedPoint {};
    EXPECT_EQ(frame.posted.back(), std::make_pair(WORD(10130), CKdCmd::kFromTypedLine));
}

// The splitter never reads past the line, whatever its quotes.
TEST(TypedLineItems, SplitAtCommasOutsideQuotedItems)
{
    using Items = std::vector<std::string>;
    // An empty item keeps its place, so the items after it still match their parameters by
    // position.
    EXPECT_EQ(CKdCmd::SplitItems("1,2,,3"), (Items { "1", "2", "", "3" }));
    // The quotes stay on the item; the splitter only uses them to tell which commas separate.
    EXPECT_EQ(CKdCmd::SplitItems("\"a,b\",c"), (Items { "\"a,b\"", "c" }));
    EXPECT_EQ(CKdCmd::SplitItems("\"a,b"), (Items { "\"a,b" }));
    // A quote as the last character opens an item with nothing after it, the case where reading on
    // would leave the line.
    EXPECT_EQ(CKdCmd::SplitItems("x,\""), (Items { "x", "\"" }));
    // A hundred commas part 101 empty items, and the result stops at the limit.
    EXPECT_EQ(CKdCmd::SplitItems(std::string(100, ',')).size(), std::size_t(CKdCmd::kMostItems));
}

} // namespace
