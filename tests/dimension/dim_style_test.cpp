// The dimension style string: golden strings of the writers' format read
// back, and strings from files that are too long, too short or garbled.
#include "dimension/kd_dim.h"

#include "dim_test_support.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace {

using dim_test::DimTest;
using dim_test::kArialTag;

// One writer row. The engine is set up for the linear command whatever the kind, so rows for other
// kinds supply by hand what the linear set-up does not give them, such as another affix list or
// precision 1.
struct GoldenCase {
    const char* name;
    // Passed to FormatStyle, where it selects the layout: 'K' writes twelve code characters before
    // the size digits, the other kinds here five, and 'O' and 'N' leave out the plus before the
    // digits.
    char kind;
    // Settings changed on a freshly set-up engine (linear command, built-in
    // settings, centred text).
    std::function<void(CKdDim&)> change;
    std::string expected; // with the font tag the create routines append
};

void PrintTo(const GoldenCase& c, std::ostream* os)
{
    *os << c.name;
}

// A code is written as its value added to '(' (40): precision 3 gives '+' and arrow type 4 gives
// ','. The tolerance size 0.5 ends the six digits as 050. The literals are split because a hex
// escape swallows every hex digit after it: "\x05C" in one piece would be the single character
// 0x5C.
const std::string kCentredLinear
    = std::string("+,())(((((((") + "+" + "000050" + "\x05" + "C" + "\x07" + "100" + kArialTag;

// Each row changes a few fields of the same starting engine, so comparing its text with
// kCentredLinear shows what those fields control.
const std::vector<GoldenCase>& GoldenCases()
{
    static const std::vector<GoldenCase> cases {
        { "LinearCentred", 'K', [](CKdDim&) {}, kCentredLinear },
        { "LinearFixedExtensionLines", 'K', [](CKdDim& d) { d.m_nExtType = 2; },
            "+,())(((((((+000050\x05"
            "C\x06\x07"
            "100"
                + kArialTag },
        { "LinearLocationAndOrientation", 'K',
            [](CKdDim& d) {
                // Against the centred string, the fourth to seventh characters go from "))((" to
                // "+**)": location, orientation and line position are written there. Alignment 0
                // appears later, as the L after \x05.
                d.m_nTextLocation = 7;
                d.m_nTextOrientation = 2;
                d.m_nLinePosition = 1;
                d.m_nTextAlign = 0;
            },
            "+,(+**)(((((+000050\x05"
            "L\x07"
            "100"
                + kArialTag },
        { "LinearUnknownAlignmentIsCentred", 'K', [](CKdDim& d) { d.m_nTextAlign = 7; },
            kCentredLinear },
        { "RadialPrefixZero", 'L',
            [](CKdDim& d) {
                // Entry 0 of this list is a real text, the diameter sign, and 'L' writes it after
                // \x01. The centred linear string has no such section, as entry 0 of the linear
                // list is "None".
                d.m_pPrefixList = GetAppContext().dimAffix[kDimDiameter].prefix.data();
                d.m_nTextAlign = 2;
            },
            "+,(((+000050\x01\xC3\x98\x05"
            "R" + kArialTag },
        { "ChamferSuffixZero", 'P',
            [](CKdDim& d) {
                // Entry 0 of the suffix list is written here too, after \x02, and like the radial
                // text this one has no \x07 section.
                d.m_pSuffixList = GetAppContext().dimAffix[kDimChamfer].suffix.data();
                d.m_nTextAlign = 0;
            },
            "+,(((+000050\x02x45\xC2\xB0\x05"
            "L" + kArialTag },
        { "AngularOtherAlignmentIsLeft", 'J',
            [](CKdDim& d) {
                // Precision 1 turns the first character into ')', since 40 + 1 is 41.
                d.m_nPrecision = 1;
                d.m_nTextLocation = 2;
                // An alignment outside 0 to 2 falls back to L for 'J', whereas 'K' falls back to
                // C.
                d.m_nTextAlign = 5;
            },
            ")\x2C(*(+000050\x05"
            "L\x07"
            "100"
                + kArialTag },
        { "CoordinateHasNoToleranceNorLocation", 'Q',
            [](CKdDim& d) {
                // Neither this type nor the location leaves a trace for 'Q': there is no \x03 or
                // \x04 section, and the fourth character stays '('.
                d.m_nTolerType = 2;
                d.m_nTextLocation = 4;
                d.m_nTextAlign = 0;
            },
            "+,(((+000050\x05"
            "L\x07"
            "100"
                + kArialTag },
        { "CoordinateSymmetricTolerance", 'Q',
            [](CKdDim& d) {
                // Type 1 is ignored in the same way, so the expected text equals that of the row
                // before.
                d.m_nTolerType = 1;
                d.m_nTextAlign = 0;
            },
            "+,(((+000050\x05"
            "L\x07"
            "100"
                + kArialTag },
        { "ProgressiveWithoutPlus", 'O', [](CKdDim& d) { d.m_nTextAlign = 0; },
            "+,(((000050\x05"
            "L\x07"
            "100"
                + kArialTag },
        { "RadiusProgressiveWithoutLocation", 'N',
            [](CKdDim& d) {
                // For 'N' the location is not written, so the fourth character stays '(' instead
                // of becoming '+'.
                d.m_nTextLocation = 3;
                d.m_nTextAlign = 1;
            },
            "+,(((000050\x05"
            "C\x07"
            "100"
                + kArialTag },
        { "SymmetricToleranceAlreadySigned", 'K',
            [](CKdDim& d) {
                d.m_nTolerType = 1;
                // The text already begins with the plus-minus sign and must not get a second one.
                // The next row, without the sign, ends in the same string.
                d.m_strToler1 = "\xC2\xB1"
                                "0.1";
            },
            "+,())(((((((+000050\x04\xC2\xB1"
            "0.1\x05"
            "C\x07"
            "100"
                + kArialTag },
        { "SymmetricToleranceGetsTheSign", 'K',
            [](CKdDim& d) {
                d.m_nTolerType = 1;
                d.m_strToler1 = "0.1";
            },
            "+,())(((((((+000050\x04\xC2\xB1"
            "0.1\x05"
            "C\x07"
            "100"
                + kArialTag },
        { "Deviations", 'K',
            [](CKdDim& d) {
                d.m_nTolerType = 2;
                // 0.7 becomes 070 in hundredths. The upper deviation follows \x03 and the lower
                // one \x04, the mark that carries the symmetric text when the type is 1.
                d.m_dTolerSize = 0.7;
            },
            "+,())(((((((+000070\x03+0.01\x04-0.01\x05"
            "C\x07"
            "100"
                + kArialTag },
        { "PrefixAndSuffix", 'K',
            [](CKdDim& d) {
                d.m_nPrefix = 2;
                d.m_nSuffix = 1;
            },
            "+,())(((((((+000050\x01"
            "Custom2\x02"
            "Custom1\x05"
            "C\x07"
            "100"
                + kArialTag },
        // Indexes from a profile may name no entry of the six.
        { "PrefixIndexPastTheList", 'K', [](CKdDim& d) { d.m_nPrefix = 9; }, kCentredLinear },
        { "NegativeSuffixIndex", 'K', [](CKdDim& d) { d.m_nSuffix = -1; }, kCentredLinear },
        { "MarksInTextsAreDropped", 'K',
            [](CKdDim& d) {
                // A \x05 inside a text would read as the start of the alignment section, so the
                // writer drops it and "AB" remains.
                d.m_nPrefix = 3;
                d.m_pPrefixList[3] = "A\x05"
                                     "B";
            },
            "+,())(((((((+000050\x01"
            "AB\x05"
            "C\x07"
            "100"
                + kArialTag },
        { "ToleranceSizeTwelveIsCapped", 'K', [](CKdDim& d) { d.m_dTolerSize = 12.0; },
            "+,())(((((((+000999\x05"
            "C\x07"
            "100"
                + kArialTag },
        { "HugeToleranceSize", 'K', [](CKdDim& d) { d.m_dTolerSize = 1e10; },
            "+,())(((((((+000999\x05"
            "C\x07"
            "100"
                + kArialTag },
        { "NegativeToleranceSize", 'K', [](CKdDim& d) { d.m_dTolerSize = -3; },
            "+,())(((((((+000000\x05"
            "C\x07"
            "100"
                + kArialTag },
    };
    return cases;
}

class DimGoldenTest : public DimTest, public ::testing::WithParamInterface<GoldenCase> { };

TEST_P(DimGoldenTest, WritesTheFormat)
{
    const GoldenCase& c = GetParam();
    // The command and the justification come before the constructor, because the rows count on an
    // engine already set up as linear and centred.
    doc.SetCurrentCommand(10120);
    app->SetTextJustification(1);
    CKdDim dim(&doc, &view, "", nullptr);
    // Runs after the set-up, so that the row's values replace those the engine took from the
    // settings.
    c.change(dim);
    // The result is stored before the tag is added, because AppendFontTag extends m_strStyle
    // itself.
    dim.m_strStyle = dim.FormatStyle(c.kind);
    dim.AppendFontTag(1);
    EXPECT_EQ(std::string(dim.m_strStyle), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Strings, DimGoldenTest, ::testing::ValuesIn(GoldenCases()),
    [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

// What a reader takes back from strings the writers made and from strings
// a file may hold.
struct ReadCase {
    const char* name;
    char kind;
    std::string style;
    // The first character less '(': '%' is 37 and gives -3, while 0x7F would give 87 and is
    // limited to 15.
    int precision;
    int arrowType;
    int format;
    // Taken from the last three of the six digits as hundredths: 000123 gives 1.23.
    double tolerSize;
    // 0 for L, 1 for C and 2 for R. A lower-case c counts as C, and a missing letter gives 0.
    int align;
    const char* prefix;
    const char* suffix;
    const char* upper;
    const char* tolerance;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

// Needs no application or drawing, since ReadDimStyle works from the kind and the text alone.
class DimReadTest : public ::testing::TestWithParam<ReadCase> { };

TEST_P(DimReadTest, ReadsBack)
{
    const ReadCase& c = GetParam();
    const DimStyleRead read = ReadDimStyle(c.kind, c.style.c_str());
    EXPECT_EQ(read.precision, c.precision);
    EXPECT_EQ(read.arrowType, c.arrowType);
    EXPECT_EQ(read.format, c.format);
    EXPECT_NEAR(read.tolerSize, c.tolerSize, 1e-12);
    EXPECT_EQ(read.align, c.align);
    EXPECT_STREQ(read.prefix, c.prefix);
    EXPECT_STREQ(read.suffix, c.suffix);
    EXPECT_STREQ(read.upper, c.upper);
    EXPECT_STREQ(read.tolerance, c.tolerance);
}

// The damaged strings fix what the reader falls back to. In "000x5y" the characters that are no
// digits count as 0, leaving 050 and so 0.5. A string that ends before its size digits gives size
// 0. In "+\x05C" the codes stop at the mark, so the arrow type is 0 while the alignment is still
// read as 1. A string that starts with the font tag yields no codes at all.
INSTANTIATE_TEST_SUITE_P(Strings, DimReadTest,
    ::testing::Values(
        ReadCase { "LinearCentred", 'K', kCentredLinear, 3, 4, 0, 0.5, 1, "", "", "", "" },
        ReadCase { "Deviations", 'K',
            "+,())(((((((+000070\x03+0.01\x04-0.01\x05"
            "c\x07"
            "100"
                + kArialTag,
            3, 4, 0, 0.7, 1, "", "", "+0.01", "-0.01" },
        ReadCase { "Radial", 'L',
            "+,(((+000050\x01\xC3\x98\x02mm\x05"
            "R",
            3, 4, 0, 0.5, 2, "\xC3\x98", "mm", "", "" },
        ReadCase { "ProgressiveDigitsOneEarlier", 'O',
            "+,(((000123\x05"
            "L\x07"
            "100",
            3, 4, 0, 1.23, 0, "", "", "", "" },
        ReadCase { "AngularDigits", 'J',
            ")\x2C(*(+000250\x05"
            "L",
            1, 4, 0, 2.5, 0, "", "", "", "" },
        ReadCase { "SignedTolerance", 'K',
            "+,())(((((((+000050\x04\xC2\xB1"
            "0.1\x05"
            "C" + kArialTag,
            3, 4, 0, 0.5, 1, "", "", "",
            "\xC2\xB1"
            "0.1" },
        ReadCase { "NegativePrecision", 'K', "%,()", -3, 4, 0, 0.0, 0, "", "", "", "" },
        ReadCase { "PrecisionOutOfRange", 'K', "\x7F,()", 15, 4, 0, 0.0, 0, "", "", "", "" },
        ReadCase { "Empty", 'K', "", 0, 0, 0, 0.0, 0, "", "", "", "" },
        ReadCase { "HeaderOnly", 'K', "+", 3, 0, 0, 0.0, 0, "", "", "", "" },
        ReadCase { "NoPlusShortDigits", 'K', "+,())((((((((00", 3, 4, 0, 0.0, 0, "", "", "", "" },
        ReadCase { "GarbledDigits", 'J', "+,(((+000x5y\x05R", 3, 4, 0, 0.5, 2, "", "", "", "" },
        ReadCase { "SectionsWithoutAlignment", 'K',
            "+,())(((((((+000050\x01pre\x02suf\x07"
            "100",
            3, 4, 0, 0.5, 0, "pre", "suf", "", "" },
        ReadCase { "AlignmentMarkAtTheEnd", 'K', "+,())(((((((+000050\x05", 3, 4, 0, 0.5, 0, "", "",
            "", "" },
        ReadCase { "MarksInTheHeader", 'K',
            "+\x05"
            "C",
            3, 0, 0, 0.0, 1, "", "", "", "" },
        ReadCase { "TagOnly", 'K', kArialTag, 0, 0, 0, 0.0, 0, "", "", "", "" }),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST_F(DimTest, LongSectionTextsKeepTheStyleWithinTheBuffer)
{
    doc.SetCurrentCommand(10120);
    CKdDim dim(&doc, &view, "", nullptr);
    const std::string e = "\xC3\xA9";
    std::string longText;
    // Two bytes times 200 makes 400 bytes for each text, so prefix and suffix together far exceed
    // the 255 allowed for the whole style.
    for (int i = 0; i < 200; ++i)
        longText += e;
    dim.m_nPrefix = 1;
    dim.m_pPrefixList[1] = longText.c_str();
    dim.m_nSuffix = 1;
    dim.m_pSuffixList[1] = longText.c_str();
    dim.m_nTextAlign = 2;
    dim.m_strStyle = dim.FormatStyle('K');
    dim.AppendFontTag(1);
    const std::string style(dim.m_strStyle);
    // Measured after the font tag is appended, so the tag has to fit within the limit as well.
    EXPECT_LE(style.size(), 255u);
    // Whole characters, and the alignment and gap still there to read.
    const QByteArray bytes(style.c_str());
    // A character cut in half would decode to the replacement character and come back as different
    // bytes, so an unchanged round trip proves that the cut fell between characters.
    EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes);
    const DimStyleRead read = ReadDimStyle('K', style.c_str());
    EXPECT_EQ(read.align, 2);
    EXPECT_GT(read.prefix.GetLength(), 100);
    // Every character of the prefix takes two bytes, so an odd length would mean a split one.
    EXPECT_EQ(read.prefix.GetLength() % 2, 0);
}

TEST_F(DimTest, EngineReadsItsStoredStyle)
{
    CKdDim dim(&doc, &view,
        ("+,())(((((((+000070\x01pre\x05R\x07"
         "100"
            + kArialTag)
            .c_str(),
        nullptr);
    // Besides returning the parts, the reading leaves them in the engine's own fields, with the
    // prefix in m_szText.
    const DimStyleRead read = dim.ReadStyle('K');
    EXPECT_EQ(dim.m_nTextAlign, 2);
    EXPECT_DOUBLE_EQ(dim.m_dTolerSize, 0.7);
    EXPECT_EQ(dim.m_nArrowType, 4);
    EXPECT_STREQ(dim.m_szText, "pre");
    // The fourth character is ')', 41 less 40.
    EXPECT_EQ(read.codes[3], 1);
}

} // namespace

namespace {

// Taking the tolerance over from a picked dimension reads the size digits
// where that dimension's kind writes them.
struct PickUpCase {
    // One picked dimension: its kind, its style text, and the size and type the application should
    // hold afterwards.
    const char* name;
    char kind;
    std::string style;
    double tolerSize;
    int tolerType;
};

void PrintTo(const PickUpCase& c, std::ostream* os)
{
    *os << c.name;
}

class DimPickUpTest : public DimTest, public ::testing::WithParamInterface<PickUpCase> { };

TEST_P(DimPickUpTest, TakesTheToleranceOfTheKind)
{
    const PickUpCase& c = GetParam();
    CDrawEntity dimension(&doc);
    // The kind letter doubles as the entity's type code: 'K' is 75, the code of a linear
    // dimension.
    dimension.SetTypeCode(BYTE(c.kind));
    dimension.SetDocument(nullptr);
    CString style = c.style.c_str();
    // The result goes into the application's settings, so it is read back through the accessors
    // below.
    app->TakeDimTolerance(dimension, style);
    EXPECT_DOUBLE_EQ(app->GetDimTolerSize(), c.tolerSize);
    EXPECT_EQ(app->GetDimTolerType(), c.tolerType);
}

// The type follows from the text after \x04: a leading plus-minus sign gives 1, another text such
// as "-0.2" gives 2, and no section gives 0. The progressive digits start right after the five
// codes, where the angular string has its plus. The short string ends before the size digits, so
// the built-in 0.5 stays.
INSTANTIATE_TEST_SUITE_P(Kinds, DimPickUpTest,
    ::testing::Values(PickUpCase { "Angular", 'J',
                          ")\x2C(*(+000070\x04-0.2\x05L\x07"
                          "100"
                              + dim_test::kArialTag,
                          0.7, 2 },
        PickUpCase { "Progressive", 'O',
            "+,(((000120\x04\xC2\xB1"
            "1\x05L\x07"
            "100",
            1.2, 1 },
        PickUpCase { "Linear", 'K',
            "+,())(((((((+000250\x05"
            "C\x07"
            "100",
            2.5, 0 },
        PickUpCase { "ShortKeepsTheSize", 'J', ")\x2C(*(+00", 0.5, 0 }),
    [](const ::testing::TestParamInfo<PickUpCase>& info) { return std::string(info.param.name); });

} // namespace
