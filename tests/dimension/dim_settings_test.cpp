// The dimension settings as the application loads them: built-in values,
// the defaults file, the profile and the run-time values no file holds,
// each read through the accessor named after its key.
#include "dim_test_support.h"

#include <cctype>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using dim_test::DimTest;

// One row of the settings table. The reader returns text, so numbers, affixes and tolerance
// strings can share one table and one comparison.
struct SettingCase {
    // Becomes part of the test's name, with each character other than a letter or digit turned
    // into an underscore. Two rows whose names differ only in such characters would clash.
    const char* name;
    std::string defaults; // ZTDEF.INI, "" for none
    std::string profile; // the profile, "" for none
    // Called after the row's files are loaded. It takes the application as an argument because the
    // table is built without a fixture at hand.
    std::function<std::string(CKrdApp&)> value;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of the raw
// bytes of the struct.
void PrintTo(const SettingCase& c, std::ostream* os)
{
    *os << c.name;
}

// Turns a value into the shortest %g text, so 2.0 gives "2" and 0.5 gives "0.5". %g keeps six
// significant digits: 10326 stays whole, but 1234567 would become "1.23457e+06", so longer numbers
// cannot be told apart here.
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The table is a function-local static, built on the first call, so it does not depend on the
// order in which namespace-scope objects are initialised.
const std::vector<SettingCase>& Cases()
{
    // The layer rows use different values in each layer, so the result shows which one won. For
    // the gap, the built-in value is 1, the defaults file says 1.75 and the profile has the key
    // with nothing after it: 1.75 is expected, not 0 or 1. For the chamfer deviations the profile
    // holds only the lower one, so the upper one must still come from the defaults file as +0.2.
    static const std::vector<SettingCase> cases {
        // Neither file: the built-in values.
        { "arrow type 4", "", "", [](CKrdApp& a) { return Number(a.GetDimArrowType()); }, "4" },
        { "arrow size 1", "", "", [](CKrdApp& a) { return Number(a.GetDimArrowSize()); }, "1" },
        { "line offset 2", "", "", [](CKrdApp& a) { return Number(a.GetDimLineOffset()); }, "2" },
        { "extension type 1", "", "", [](CKrdApp& a) { return Number(a.GetDimExtType()); }, "1" },
        { "overshoot 0.5", "", "", [](CKrdApp& a) { return Number(a.GetDimExtOvershoot()); },
            "0.5" },
        { "gap 1", "", "", [](CKrdApp& a) { return Number(a.GetDimExtGap()); }, "1" },
        { "extension length 2", "", "", [](CKrdApp& a) { return Number(a.GetDimExtLength()); },
            "2" },
        { "tolerance size 0.5", "", "", [](CKrdApp& a) { return Number(a.GetDimTolerSize()); },
            "0.5" },
        { "text size 0", "", "", [](CKrdApp& a) { return Number(a.GetDimTextSize()); }, "0" },
        { "linear precision 3", "", "", [](CKrdApp& a) { return Number(a.GetDimTextPrecision()); },
            "3" },
        { "angular precision 1", "", "",
            [](CKrdApp& a) { return Number(a.GetDimATextPrecision()); }, "1" },
        { "arc precision 3", "", "", [](CKrdApp& a) { return Number(a.GetDimArTextPrecision()); },
            "3" },
        { "radius progressive precision 3", "", "",
            [](CKrdApp& a) { return Number(a.GetDimRpTextPrecision()); }, "3" },
        { "radius precision 3", "", "",
            [](CKrdApp& a) { return Number(a.GetDimRaTextPrecision()); }, "3" },
        { "baseline type 10326", "", "", [](CKrdApp& a) { return Number(a.GetDimBaseType()); },
            "10326" },
        { "extended type 10326", "", "", [](CKrdApp& a) { return Number(a.GetDimExtendType()); },
            "10326" },
        { "progressive type 10326", "", "",
            [](CKrdApp& a) { return Number(a.GetDimProgressType()); }, "10326" },
        { "diameter type 10317", "", "", [](CKrdApp& a) { return Number(a.GetDimDiameterType()); },
            "10317" },
        { "radius type 10317", "", "", [](CKrdApp& a) { return Number(a.GetDimRadiusType()); },
            "10317" },
        { "line type 10589", "", "", [](CKrdApp& a) { return Number(a.GetDimLineType()); },
            "10589" },
        { "diameter prefix 0", "", "",
            [](CKrdApp& a) { return std::string(a.GetDimDPrefixList()[0]); }, "\xC3\x98" },
        { "diameter prefix 1", "", "",
            [](CKrdApp& a) { return std::string(a.GetDimDPrefixList()[1]); }, "S\xC3\x98" },
        { "diameter prefix 2", "", "",
            [](CKrdApp& a) { return std::string(a.GetDimDPrefixList()[2]); }, "Custom2" },
        { "radius prefix 1", "", "",
            [](CKrdApp& a) { return std::string(a.GetDimRPrefixList()[1]); }, "SR" },
        { "chamfer suffix 0", "", "",
            [](CKrdApp& a) { return std::string(a.GetDimCHSuffixList()[0]); }, "x45\xC2\xB0" },
        { "linear prefix 0", "", "",
            [](CKrdApp& a) { return std::string(a.GetDimPrefixList()[0]); }, "None" },
        { "coordinate suffix 5", "", "",
            [](CKrdApp& a) { return std::string(a.GetDimCOSuffixList()[5]); }, "Custom5" },
        { "symmetric tolerance", "", "", [](CKrdApp& a) { return std::string(a.GetDimPRToler1()); },
            "0.01" },
        { "upper deviation", "", "", [](CKrdApp& a) { return std::string(a.GetDimAToler2U()); },
            "+0.01" },
        { "lower deviation", "", "", [](CKrdApp& a) { return std::string(a.GetDimRToler2D()); },
            "-0.01" },
        // Run-time values.
        { "static off", "", "", [](CKrdApp& a) { return Number(a.GetStaticDimension()); }, "0" },
        { "direction sub-mode 0", "", "",
            [](CKrdApp& a) { return Number(a.GetDimDirectionMode()); }, "0" },
        { "balloon size 2", "", "", [](CKrdApp& a) { return Number(a.GetBalloonSize()); }, "2" },
        { "pullout spacing 1", "", "", [](CKrdApp& a) { return Number(a.GetPulloutLineSpace()); },
            "1" },
        { "pullout text empty", "", "", [](CKrdApp& a) { return std::string(a.GetPulloutText()); },
            "" },
        // The layers.
        { "defaults file over built-in", "[Dimension]\nDimArrowType=7\n", "",
            [](CKrdApp& a) { return Number(a.GetDimArrowType()); }, "7" },
        { "profile over both", "[Dimension]\nDimArrowType=7\n", "[Dimension]\nDimArrowType=9\n",
            [](CKrdApp& a) { return Number(a.GetDimArrowType()); }, "9" },
        { "empty profile real keeps the defaults-file value", "[Dimension]\nDimExtGap=1.75\n",
            "[Dimension]\nDimExtGap=\n", [](CKrdApp& a) { return Number(a.GetDimExtGap()); },
            "1.75" },
        { "missing profile key takes the defaults-file value of that key",
            "[Dimension]\nDimCHToler2U=+0.2\nDimCHToler2D=-0.3\n",
            "[Dimension]\nDimCHToler2D=-0.4\n",
            [](CKrdApp& a) { return std::string(a.GetDimCHToler2U()); }, "+0.2" },
        { "profile tolerance text", "[Dimension]\nDimCHToler2D=-0.3\n",
            "[Dimension]\nDimCHToler2D=-0.4\n",
            [](CKrdApp& a) { return std::string(a.GetDimCHToler2D()); }, "-0.4" },
        { "pull-out location", "", "[Dimension]\nDimPuTextLocation=4\n",
            [](CKrdApp& a) { return Number(a.GetDimPuTextLocation()); }, "4" },
        { "coordinate prefix index", "", "[Dimension]\nDimCOPreIndex=3\n",
            [](CKrdApp& a) { return Number(a.GetDimCoordPrefixIndex()); }, "3" },
        { "radius progressive suffix index", "[Dimension]\nDimRPSufIndex=2\n", "",
            [](CKrdApp& a) { return Number(a.GetDimRPSufIndex()); }, "2" },
        { "diameter prefix from the profile", "", "[Dimension]\nDimDPrefix3=M\n",
            [](CKrdApp& a) { return std::string(a.GetDimDPrefixList()[3]); }, "M" },
    };
    return cases;
}

// Joins the dimension fixture with a parameter through WithParamInterface, because DimTest already
// brings the GoogleTest base class and TestWithParam would add a second one.
class DimSettingTest : public DimTest, public ::testing::WithParamInterface<SettingCase> { };

TEST_P(DimSettingTest, LoadsAsTheKeysSay)
{
    const SettingCase& c = GetParam();
    // The fixture's constructor has already loaded the settings once without the row's files, so
    // this second load must replace those values. When both texts are empty it writes nothing and
    // simply loads again.
    Load(c.defaults, c.profile);
    EXPECT_EQ(c.value(*app), c.expected);
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique
// within the suite. "overshoot 0.5" becomes "overshoot_0_5".
INSTANTIATE_TEST_SUITE_P(Keys, DimSettingTest, ::testing::ValuesIn(Cases()),
    [](const ::testing::TestParamInfo<SettingCase>& info) {
        std::string name;
        // The cast matters because isalnum has undefined behaviour for a negative char other than
        // EOF.
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(DimTest, ListsAreHandedOutToChangeInPlace)
{
    // Writes through the returned list, so the next call of the accessor must show the new entry.
    app->GetDimARPrefixList()[4] = "Arc";
    EXPECT_STREQ(app->GetDimARPrefixList()[4], "Arc");
    // The same index in another kind's list keeps its built-in text, which shows that the two
    // lists do not share their entries.
    EXPECT_STREQ(app->GetDimAPrefixList()[4], "Custom4");
    // Tolerance texts are copies.
    CString copy = app->GetDimToler1();
    // Changing the copy must leave the setting at its built-in "0.01"; only the setter below
    // changes it.
    copy = "9";
    EXPECT_STREQ(app->GetDimToler1(), "0.01");
    app->SetDimToler1("0.2");
    EXPECT_STREQ(app->GetDimToler1(), "0.2");
    // The value starts at 0 after loading, so reading 10327 back proves that the setter stored it.
    app->SetDimDirectionMode(10327);
    EXPECT_EQ(app->GetDimDirectionMode(), 10327);
}

} // namespace
