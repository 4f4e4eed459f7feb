// The glyph service against fontTools reading the same TrueType file, the
// face fontconfig and Qt pick for a logical font, the native records and
// UTF-8 characters.
#include "platform/glyph_outline.h"

#include "glyph_reference.h"

#include "../support/qt_environment.h"

#include <QFont>
#include <QProcess>
#include <QRawFont>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Set during static initialization, ahead of the tests; GlyphFaceTest checks it before using Qt's
// fonts.
const bool g_qt = test_support::RegisterQtEnvironment();

using text_test::FontLog;
using text_test::NativeContours;
using text_test::ReadGlyphReference;
using text_test::ReferencePoint;

// The same request is written twice, on two scales: weight is the LOGFONT value, while pattern
// uses fontconfig's numbers, where 400 is 80, 700 is 200 and an italic has slant 100.
struct FaceCase {
    const char* name;
    const char* face;
    int weight;
    int italic;
    // What fc-match says of the same request.
    const char* pattern;
};

void PrintTo(const FaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class GlyphFaceTest : public ::testing::TestWithParam<FaceCase> { };

// The format prints the bare path without a line end, so the result can be compared directly. If
// the program cannot be started the string is empty, and the comparison fails because the caller
// has already required a file name that is not empty.
std::string FcMatchFile(const char* pattern)
{
    QProcess process;
    process.start("fc-match", { "--format=%{file}", QString::fromUtf8(pattern) });
    process.waitForFinished(20000);
    return process.readAllStandardOutput().toStdString();
}

// The file is the one fc-match names, and Qt draws the font from a face of
// that family and style: TextOut and the outlines agree.
TEST_P(GlyphFaceTest, FileIsFontconfigsAndQtsChoice)
{
    ASSERT_TRUE(g_qt);
    const FaceCase& c = GetParam();
    const LOGFONT font = FontLog(c.face, c.weight, c.italic);
    const std::string file = GlyphFontFile(font);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file, FcMatchFile(c.pattern));

    QFont qt;
    qt.setFamily(QString::fromUtf8(c.face));
    // The cast holds only while QFont's weights use the same scale as LOGFONT, with 400 for normal
    // and 700 for bold.
    qt.setWeight(QFont::Weight(c.weight));
    qt.setItalic(c.italic != 0);
    qt.setPixelSize(100);
    const QRawFont raw = QRawFont::fromFont(qt);
    // QRawFont names the face Qt settled on, not the one requested. For Arial both sides therefore
    // have to report the same substitute.
    EXPECT_EQ(raw.familyName().toStdString(), GlyphFontFamily(font));
    EXPECT_EQ(raw.styleName().toStdString(), GlyphFontStyle(font));
}

INSTANTIATE_TEST_SUITE_P(Faces, GlyphFaceTest,
    ::testing::Values(
        FaceCase { "LiberationSans", "Liberation Sans", 400, 0, "Liberation Sans:weight=80" },
        FaceCase { "LiberationSansBold", "Liberation Sans", 700, 0, "Liberation Sans:weight=200" },
        FaceCase { "LiberationSerifItalic", "Liberation Serif", 400, 1,
            "Liberation Serif:weight=80:slant=100" },
        FaceCase { "DejaVuSans", "DejaVu Sans", 400, 0, "DejaVu Sans:weight=80" },
        // GDI's name for the metric twin Liberation Sans.
        FaceCase { "Arial", "Arial", 400, 0, "Arial:weight=80" }),
    [](const auto& info) { return std::string(info.param.name); });

struct GlyphCase {
    const char* name;
    const char* face;
    char character;
};

void PrintTo(const GlyphCase& c, std::ostream* os)
{
    *os << c.name;
}

class GlyphOutlineTest : public ::testing::TestWithParam<GlyphCase> { };

// Metrics at an em of 1000: the advance and the black box are fontTools'
// values times 1000 / unitsPerEm (the box to whole units outward).
TEST_P(GlyphOutlineTest, MetricsMatchTheFile)
{
    const GlyphCase& c = GetParam();
    const LOGFONT font = FontLog(c.face, 400, 0);
    const auto reference = ReadGlyphReference(GlyphFontFile(font), c.character);
    ASSERT_TRUE(reference.valid);
    // Turns font units into the em of 1000 that FontLog asks for. In a font of 2048 units per em
    // the factor is about 0.488, so an advance of 1593 becomes 777.8 and is expected as 778.
    const double scale = 1000.0 / reference.unitsPerEm;
    GLYPHMETRICS m {};
    const MAT2 identity = IdentityMat2();
    ASSERT_EQ(GetGlyphOutline(font, UINT(c.character), GGO_METRICS, &m, 0, nullptr, &identity), 1u);
    EXPECT_EQ(m.gmCellIncX, short(std::lround(reference.advance * scale)));
    EXPECT_EQ(m.gmCellIncY, 0);
    // The origin is the upper left corner of the box, with y pointing up: xMin goes down to a
    // whole unit and yMax goes up.
    EXPECT_EQ(m.gmptGlyphOrigin.x, LONG(std::floor(reference.box[0] * scale)));
    EXPECT_EQ(m.gmptGlyphOrigin.y, LONG(std::ceil(reference.box[3] * scale)));
    // Both edges are rounded before they are subtracted. A glyph from -10.4 to 700.2 gives 701 -
    // (-11) = 712, while rounding the plain difference of 710.6 would give 711.
    EXPECT_EQ(m.gmBlackBoxY,
        UINT(std::ceil(reference.box[3] * scale) - std::floor(reference.box[1] * scale)));
    EXPECT_EQ(m.gmBlackBoxX,
        UINT(std::ceil(reference.box[2] * scale) - std::floor(reference.box[0] * scale)));
}

// The native records hold every point of the file's contours, scaled: the
// on-curve points start or end records, the off-curve points are spline
// controls; the polygons are TrueType polygons.
TEST_P(GlyphOutlineTest, NativeRecordsCarryTheFilesPoints)
{
    const GlyphCase& c = GetParam();
    const LOGFONT font = FontLog(c.face, 400, 0);
    const auto reference = ReadGlyphReference(GlyphFontFile(font), c.character);
    ASSERT_TRUE(reference.valid);
    const double scale = 1000.0 / reference.unitsPerEm;
    const MAT2 identity = IdentityMat2();
    // A call without a buffer returns the number of bytes needed; the second call has to report
    // the same number.
    const DWORD size
        = GetGlyphOutline(font, UINT(c.character), GGO_NATIVE, nullptr, 0, nullptr, &identity);
    ASSERT_GT(size, 0u);
    // GDI_ERROR is the largest DWORD and passes the check for more than 0, so it needs a check of
    // its own.
    ASSERT_NE(size, GDI_ERROR);
    std::vector<unsigned char> buffer(size);
    ASSERT_EQ(GetGlyphOutline(
                  font, UINT(c.character), GGO_NATIVE, nullptr, size, buffer.data(), &identity),
        size);
    const auto contours = NativeContours(buffer);
    ASSERT_EQ(contours.size(), reference.contours.size());
    // Contours are paired by index, but a point may sit anywhere within its contour. The search
    // runs one way: a point of the file that is absent from the records fails, an additional point
    // in the records does not.
    for (std::size_t k = 0; k < contours.size(); ++k) {
        const auto& mine = contours[k];
        for (const auto& point : reference.contours[k]) {
            bool found = false;
            for (const auto& record : mine) {
                const bool onCurveEnd = record.onCurve;
                // A FIXED coordinate has 16 fractional bits, a step of about 0.000015, so 1e-4
                // leaves room for that rounding and for little else.
                if (std::fabs(record.x - point.x * scale) < 1e-4
                    && std::fabs(record.y - point.y * scale) < 1e-4 && onCurveEnd == point.onCurve)
                    found = true;
            }
            EXPECT_TRUE(found) << "contour " << k << " point " << point.x << "," << point.y
                               << (point.onCurve ? " on" : " off");
        }
    }
}

// 'O' brings curves and an inner contour, 'H' straight edges only, and 'g' reaches below the
// baseline, where yMin is negative and rounding down moves away from zero.
INSTANTIATE_TEST_SUITE_P(Glyphs, GlyphOutlineTest,
    ::testing::Values(GlyphCase { "LiberationSans_O", "Liberation Sans", 'O' },
        GlyphCase { "LiberationSans_H", "Liberation Sans", 'H' },
        GlyphCase { "LiberationSans_g", "Liberation Sans", 'g' },
        GlyphCase { "DejaVuSans_O", "DejaVu Sans", 'O' },
        GlyphCase { "DejaVuSans_a", "DejaVu Sans", 'a' }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GlyphOutline, SpaceHasMetricsButNoOutline)
{
    const LOGFONT font = FontLog("Liberation Sans", 400, 0);
    GLYPHMETRICS m {};
    EXPECT_EQ(GetGlyphOutline(font, ' ', GGO_METRICS, &m, 0, nullptr, nullptr), 1u);
    EXPECT_GT(m.gmCellIncX, 0);
    // 0 means an empty outline and differs from GDI_ERROR: a caller must not take a blank glyph
    // for a failed call.
    EXPECT_EQ(GetGlyphOutline(font, ' ', GGO_NATIVE, nullptr, 0, nullptr, nullptr), 0u);
}

TEST(GlyphOutline, MatrixScalesTheOutline)
{
    const LOGFONT font = FontLog("Liberation Sans", 400, 0);
    GLYPHMETRICS plain {};
    GLYPHMETRICS doubled {};
    MAT2 twice = IdentityMat2();
    twice.eM11 = DoubleToFixed(2.0);
    twice.eM22 = DoubleToFixed(2.0);
    ASSERT_EQ(GetGlyphOutline(font, 'H', GGO_METRICS, &plain, 0, nullptr, nullptr), 1u);
    ASSERT_EQ(GetGlyphOutline(font, 'H', GGO_METRICS, &doubled, 0, nullptr, &twice), 1u);
    // Doubling a rounded advance and rounding a doubled one can differ by 1: 5.4 gives 2 * 5 = 10
    // one way and 11 the other.
    EXPECT_NEAR(doubled.gmCellIncX, 2 * plain.gmCellIncX, 1);
    // Each of the two edges is rounded outward and can be off by 1 in the same way, which makes 2
    // for the height.
    EXPECT_NEAR(double(doubled.gmBlackBoxY), 2.0 * plain.gmBlackBoxY, 2.0);
}

// Under a matrix that turns and stretches, every contour of the glyph (the
// counter of 'a' and the dot of 'i' as much as the first) is the outline
// of the identity matrix with each point turned by hand, record for
// record.
TEST(GlyphOutline, TurningMatrixTurnsEveryContour)
{
    // Upright, bold italic and heavy requests from three families, so that the turning is also
    // checked on outlines that differ from the regular face.
    for (const LOGFONT& font : { FontLog("Liberation Sans", 400, 0), FontLog("DejaVu Sans", 700, 1),
             FontLog("Liberation Serif", 900, 0) })
        for (const char character : { 'a', 'i', 'B', '%' }) {
            for (const double degrees : { 30.0, 135.0, 250.0 }) {
                SCOPED_TRACE(std::string(1, character) + " " + std::to_string(degrees));
                const double phi = degrees * 3.14159265358979 / 180;
                const double sx = 0.8;
                const double sy = 1.3;
                // The first row is where (1, 0) lands and the second where (0, 1) lands: the point
                // is stretched by sx and sy, then turned counterclockwise. At 30 degrees the rows
                // are about (0.693, 0.4) and (-0.65, 1.126). Swapping eM12 and eM21 would turn the
                // other way.
                MAT2 turn {};
                turn.eM11 = DoubleToFixed(sx * std::cos(phi));
                turn.eM12 = DoubleToFixed(sx * std::sin(phi));
                turn.eM21 = DoubleToFixed(-sy * std::sin(phi));
                turn.eM22 = DoubleToFixed(sy * std::cos(phi));
                const MAT2 identity = IdentityMat2();
                const auto native = [&](const MAT2& m) {
                    const DWORD size = GetGlyphOutline(
                        font, UINT(character), GGO_NATIVE, nullptr, 0, nullptr, &m);
                    // GDI_ERROR taken as a size would ask for about 4 GB. An empty buffer decodes
                    // to no contours instead, and the size checks below report that.
                    std::vector<unsigned char> buffer(size == GDI_ERROR ? 0 : size);
                    if (!buffer.empty())
                        GetGlyphOutline(
                            font, UINT(character), GGO_NATIVE, nullptr, size, buffer.data(), &m);
                    return NativeContours(buffer);
                };
                const auto plain = native(identity);
                const auto turned = native(turn);
                // Each of the four characters has at least two contours; with only one, the claim
                // about the later contours would go untested.
                ASSERT_GE(plain.size(), 2u);
                ASSERT_EQ(turned.size(), plain.size());
                // Read back from the matrix because FIXED keeps 16 fractional bits. An error of up
                // to 1/65536 in a factor, times a coordinate of 1000, is 0.015 and would already
                // exceed the 0.01 allowed below.
                const double m11 = FixedToDouble(turn.eM11), m12 = FixedToDouble(turn.eM12);
                const double m21 = FixedToDouble(turn.eM21), m22 = FixedToDouble(turn.eM22);
                for (std::size_t c = 0; c < plain.size(); ++c) {
                    // Has to stop the test on a mismatch, since the loop below indexes both
                    // contours with the same i.
                    ASSERT_EQ(turned[c].size(), plain[c].size()) << "contour " << c;
                    for (std::size_t i = 0; i < plain[c].size(); ++i) {
                        const ReferencePoint& p = plain[c][i];
                        EXPECT_NEAR(turned[c][i].x, m11 * p.x + m21 * p.y, 0.01) << c << ":" << i;
                        EXPECT_NEAR(turned[c][i].y, m12 * p.x + m22 * p.y, 0.01) << c << ":" << i;
                        EXPECT_EQ(turned[c][i].onCurve, p.onCurve) << c << ":" << i;
                    }
                }
            }
        }
}

// Asked again, after other glyphs and other sizes, a glyph gives the same
// metrics and records; a buffer one byte short is refused and left alone.
TEST(GlyphOutline, GlyphAskedAgainIsTheSame)
{
    const LOGFONT font = FontLog("Liberation Sans", 400, 0);
    LOGFONT larger = font;
    // A negative height is the em size, so -1000 becomes -2000 and the glyph doubles.
    larger.lfHeight *= 2;
    // Takes the metrics from the size query and the records from a second call. The check inside
    // is an EXPECT because gtest's ASSERT macros work only in functions that return void.
    auto ask = [](const LOGFONT& f, UINT character, GLYPHMETRICS* m) {
        const DWORD size = GetGlyphOutline(f, character, GGO_NATIVE, m, 0, nullptr, nullptr);
        std::vector<unsigned char> bytes(size == GDI_ERROR ? 0 : size);
        if (!bytes.empty()) {
            EXPECT_EQ(
                GetGlyphOutline(f, character, GGO_NATIVE, nullptr, size, bytes.data(), nullptr),
                size);
        }
        return bytes;
    };
    GLYPHMETRICS first {};
    const std::vector<unsigned char> a = ask(font, 'a', &first);
    ASSERT_FALSE(a.empty());
    GLYPHMETRICS other {};
    const std::vector<unsigned char> big = ask(larger, 'a', &other);
    EXPECT_NEAR(double(other.gmCellIncX), 2.0 * first.gmCellIncX, 1.0);
    EXPECT_NE(big, a);
    // The result is not used: the call puts another character between the two requests for 'a',
    // after the other size above.
    ask(font, 'b', &other);
    GLYPHMETRICS again {};
    EXPECT_EQ(ask(font, 'a', &again), a);
    EXPECT_EQ(std::memcmp(&again, &first, sizeof first), 0);
    // Filled with a fixed pattern so that even a partial write before the refusal would show.
    std::vector<unsigned char> shortBuffer(a.size() - 1, 0xAB);
    EXPECT_EQ(GetGlyphOutline(font, 'a', GGO_NATIVE, nullptr, DWORD(shortBuffer.size()),
                  shortBuffer.data(), nullptr),
        GDI_ERROR);
    EXPECT_EQ(shortBuffer, std::vector<unsigned char>(a.size() - 1, 0xAB));
    GLYPHMETRICS metricsOnly {};
    EXPECT_EQ(GetGlyphOutline(font, 'a', GGO_METRICS, &metricsOnly, 0, nullptr, nullptr), 1u);
    // The metrics must not depend on the format: here they come from GGO_METRICS, while first was
    // filled by a GGO_NATIVE call.
    EXPECT_EQ(std::memcmp(&metricsOnly, &first, sizeof first), 0);
}

TEST(GlyphOutline, FontDataIsTheFilesTables)
{
    const LOGFONT font = FontLog("Liberation Sans", 400, 0);
    const auto reference = ReadGlyphReference(GlyphFontFile(font), 'H');
    ASSERT_TRUE(reference.valid);
    // 'head', first letter in the lowest byte.
    const DWORD head = DWORD('h') | DWORD('e') << 8 | DWORD('a') << 16 | DWORD('d') << 24;
    // Without a buffer the call returns the length of the table, and 'head' has a fixed length of
    // 54 bytes.
    EXPECT_EQ(GetFontData(font, head, 0, nullptr, 0), 54u);
    unsigned char units[2] = {};
    ASSERT_EQ(GetFontData(font, head, 18, units, 2), 2u);
    // TrueType stores numbers with the high byte first, and unitsPerEm sits at offset 18 of
    // 'head': bytes 08 00 make 2048.
    EXPECT_EQ(units[0] << 8 | units[1], reference.unitsPerEm);
    // Offset 55 lies past the end of the 54 bytes, which is an error and not a length of 0.
    EXPECT_EQ(GetFontData(font, head, 55, nullptr, 0), GDI_ERROR);
    const DWORD missing = DWORD('z') | DWORD('z') << 8 | DWORD('z') << 16 | DWORD('z') << 24;
    EXPECT_EQ(GetFontData(font, missing, 0, nullptr, 0), GDI_ERROR);
}

struct Utf8Case {
    const char* name;
    const char* text;
    std::vector<UINT> codes;
};

void PrintTo(const Utf8Case& c, std::ostream* os)
{
    *os << c.name;
}

class TextCharacterTest : public ::testing::TestWithParam<Utf8Case> { };

TEST_P(TextCharacterTest, WalksWholeCharacters)
{
    const Utf8Case& c = GetParam();
    const char* p = c.text;
    const char* end = p + std::strlen(p);
    std::vector<UINT> codes;
    // NextTextCharacter moves p itself, so the loop ends only because every call consumes at least
    // one byte.
    while (p < end)
        codes.push_back(NextTextCharacter(&p, end));
    EXPECT_EQ(codes, c.codes);
    // A cut sequence must not carry p beyond the end, even though its lead byte announces more
    // bytes.
    EXPECT_EQ(p, end);
}

// E2 82 AC carries the bits 2, 02 and 2C, which join to 0x20AC. Without its last byte, E2 and 82
// come out as two characters with their own byte values. The literal in Stray is split because a
// hex escape would otherwise take the 'a' as another digit.
INSTANTIATE_TEST_SUITE_P(Texts, TextCharacterTest,
    ::testing::Values(Utf8Case { "Ascii", "Ab", { 'A', 'b' } },
        Utf8Case { "TwoByte", "\xC3\xA9x", { 0xE9, 'x' } },
        Utf8Case { "ThreeByte", "\xE2\x82\xAC", { 0x20AC } },
        Utf8Case { "FourByte", "\xF0\x9F\x98\x80", { 0x1F600 } },
        // A lone continuation byte or a cut sequence counts byte by byte.
        Utf8Case { "Stray",
            "\x80"
            "a",
            { 0x80, 'a' } },
        Utf8Case { "CutAtEnd", "a\xE2\x82", { 'a', 0xE2, 0x82 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GlyphOutline, MultiByteCharacterHasItsOwnGlyph)
{
    const LOGFONT font = FontLog("DejaVu Sans", 400, 0);
    GLYPHMETRICS euro {};
    GLYPHMETRICS lead {};
    ASSERT_EQ(GetGlyphOutline(font, 0x20AC, GGO_METRICS, &euro, 0, nullptr, nullptr), 1u);
    // 0xE2 is the first byte of the euro sign in UTF-8 and also a character of its own, so equal
    // widths would suggest that only the lead byte was looked up.
    ASSERT_EQ(GetGlyphOutline(font, 0xE2, GGO_METRICS, &lead, 0, nullptr, nullptr), 1u);
    EXPECT_GT(GetGlyphOutline(font, 0x20AC, GGO_NATIVE, nullptr, 0, nullptr, nullptr), 0u);
    EXPECT_NE(euro.gmBlackBoxX, lead.gmBlackBoxX);
}

} // namespace
