// The metafile player: Windows and enhanced metafiles played into a picture
// match what libwmf and libemf2svg draw of the same files; mapping, world
// transforms, saved states and turning; and crafted records that lie about
// their sizes or counts are refused or end the play, never read past.
#include "../support/metafile_builder.h"
#include "metafile_outside.h"

#include "platform/dc.h"
#include "raster/metafile_player.h"
#include "raster/metafile_records.h"
#include "raster/placeable_metafile.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

namespace {

using test_support::Bytes;
using test_support::EmfBuilder;
using test_support::WmfBuilder;

// These are COLORREF values, with red in the lowest byte, so 0x0000D0 is a red of 0xD0. QRgb keeps
// red in the higher bytes, which is why the pixel checks spell the same colours with qRgb().
constexpr std::uint32_t kRed = 0x0000D0;
constexpr std::uint32_t kBlue = 0xD00000;
constexpr std::uint32_t kGreen = 0x00B000;
const QRgb kWhite = qRgb(255, 255, 255);

// Plays onto a fresh white canvas, so a pixel that no record touched reads as kWhite. The target
// rectangle is the whole canvas, and the return value of Play is handed out only when `result` is
// given.
QImage Played(const CMetafile& metafile, int width, int height, BOOL* result = nullptr,
    const MetafilePlayOptions& options = {})
{
    QImage canvas(width, height, QImage::Format_RGB32);
    canvas.fill(kWhite);
    // The context draws into the canvas it is attached to. Being declared after the canvas, it is
    // destroyed before it.
    CDC dc;
    dc.AttachImage(&canvas);
    const BOOL played = metafile.Play(&dc, RECT { 0, 0, width, height }, options);
    if (result)
        *result = played;
    return canvas;
}

// A placeable metafile of 400 x 300 units: a red triangle, a blue
// rectangle and a green ellipse without outlines, reaching the four edges
// of the box (libwmf's page is the box of what is drawn).
WmfBuilder Shapes()
{
    WmfBuilder w;
    w.WindowOrg(0, 0);
    w.WindowExt(400, 300);
    // Objects of a Windows metafile carry no number of their own but take slots in order of
    // creation: the pen is 0, the red brush 1, the blue 2 and the green 3. Adding an object
    // earlier would shift the Select calls below. Pen style 5 is the null pen.
    w.Pen(5, 0, 0x000000);
    w.Brush(0, kRed);
    w.Select(0);
    w.Select(1);
    w.Polygon({ { 0, 0 }, { 180, 40 }, { 60, 300 } });
    w.Brush(0, kBlue);
    w.Select(2);
    w.Rectangle(220, 0, 400, 130);
    w.Brush(0, kGreen);
    w.Select(3);
    w.Ellipse(220, 160, 400, 300);
    return w;
}

// An enhanced metafile of 400 x 300 pixels: a red polygon and a blue
// polyPolygon of three parts, the second a hole in the first (turning the
// other way, so that either filling rule leaves it open).
EmfBuilder PolygonsEmf()
{
    EmfBuilder e;
    // Here each object names its own handle, unlike in the Windows format. Numbering starts at 1
    // because entry 0 of the table stands for the metafile itself.
    e.Pen(1, 0, 1, 0x000000);
    e.Brush(2, 0, kRed);
    e.Brush(3, 0, kBlue);
    e.Select(1);
    e.Select(2);
    // The first argument is the record type: 3 is a closed polygon, and the crafted cases use 4
    // for an open polyline.
    e.Poly(3, { { 20, 20 }, { 180, 30 }, { 100, 180 } });
    e.Select(3);
    // Mode 1 is the alternate rule, under which a point inside both the first and second part is
    // crossed twice and stays open.
    e.PolyFillMode(1);
    e.PolyPolygon({ { { 200, 20 }, { 380, 20 }, { 380, 200 }, { 200, 200 } },
        { { 240, 60 }, { 240, 160 }, { 340, 160 }, { 340, 60 } },
        { { 200, 220 }, { 380, 220 }, { 290, 290 } } });
    // Selecting the red brush again also shows that an earlier handle stays usable after another
    // brush has replaced it.
    e.Select(2);
    e.Ellipse(20, 200, 180, 290);
    return e;
}

class MetafilePlayer : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes to a folder
    // that could not be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
};

TEST_F(MetafilePlayer, APlaceableWmfMatchesLibwmf)
{
    const Bytes file = Shapes().Placeable(0, 0, 400, 300);
    const std::string path = Path("shapes.wmf");
    ASSERT_TRUE(test_support::WriteFile(path, file));
    PlaceableMetafile read;
    ASSERT_TRUE(ReadPlaceableMetafileBytes(file.data(), file.size(), read));
    CMetafile metafile;
    // The placeable header is not part of the standard metafile, so the reader splits it off and
    // it is passed separately from the bits.
    ASSERT_TRUE(metafile.SetWindowsBits(read.bits.data(), read.bits.size(), &read.header));
    BOOL played = FALSE;
    const QImage ours = Played(metafile, 400, 300, &played);
    EXPECT_TRUE(played);
    // The fixed pixels are checked before the outside tools are looked for, so this half of the
    // test still counts on a machine where the rest is skipped.
    EXPECT_EQ(ours.pixel(80, 80), qRgb(0xD0, 0, 0));
    EXPECT_EQ(ours.pixel(300, 60), qRgb(0, 0, 0xD0));
    EXPECT_EQ(ours.pixel(300, 230), qRgb(0, 0xB0, 0));
    EXPECT_EQ(ours.pixel(200, 150), kWhite);
    std::string why;
    const QImage outside = test_support::OutsideRender(path, false, 400, 300, &why);
    if (outside.isNull())
        GTEST_SKIP() << why;
    // The overlap is shared ink over all ink: 96 common pixels out of 100 inked in either picture
    // give 0.96. The margin leaves room for edges that two renderers smooth differently.
    EXPECT_GE(test_support::InkOverlap(ours, outside), 0.95);
}

TEST_F(MetafilePlayer, AnEmfWithPolygonsMatchesLibemf2svg)
{
    const Bytes file = PolygonsEmf().Metafile(400, 300);
    const std::string path = Path("polygons.emf");
    ASSERT_TRUE(test_support::WriteFile(path, file));
    CMetafile metafile;
    // An enhanced metafile carries its frame and size in its own header record, so the file goes
    // in whole.
    ASSERT_TRUE(metafile.SetEnhancedBits(file.data(), file.size()));
    BOOL played = FALSE;
    const QImage ours = Played(metafile, 400, 300, &played);
    EXPECT_TRUE(played);
    // The hole of the polyPolygon stays white; its third part is filled.
    EXPECT_EQ(ours.pixel(290, 40), qRgb(0, 0, 0xD0));
    // (290, 110) lies inside the second part, which spans x 240..340 and y 60..160.
    EXPECT_EQ(ours.pixel(290, 110), kWhite);
    EXPECT_EQ(ours.pixel(290, 240), qRgb(0, 0, 0xD0));
    EXPECT_EQ(ours.pixel(100, 60), qRgb(0xD0, 0, 0));
    std::string why;
    const QImage outside = test_support::OutsideRender(path, true, 400, 300, &why);
    if (outside.isNull())
        GTEST_SKIP() << why;
    EXPECT_GE(test_support::InkOverlap(ours, outside), 0.95);
}

// A red rectangle, the record under test, then a blue rectangle: a play
// that ends at the record shows the red one only.
struct Crafted {
    const char* name;
    std::function<void(EmfBuilder&)> record;
    // Counted from the record's type field, so 4 is its size field. 0 can stand for "no patch"
    // because no case needs to change the type.
    std::size_t patchAt; // bytes after the record's start, 0: none
    std::int64_t patch;
    bool accepted; // the header passes
    bool playsThrough; // the play reaches the end
};

// Builds the whole file with honest sizes first and only then overwrites one dword. The header's
// totals therefore stay right, and the lie sits in the tested record alone.
Bytes CraftedEmf(const Crafted& c)
{
    EmfBuilder e;
    e.Brush(1, 0, kRed);
    e.Brush(2, 0, kBlue);
    e.Select(1);
    e.Rectangle(10, 10, 90, 90);
    // 108 header bytes, two brushes of 24, a selection of 12, a rectangle of 24.
    const std::size_t at = 108 + 24 + 24 + 12 + 24;
    c.record(e);
    e.Select(2);
    e.Rectangle(110, 10, 190, 90);
    Bytes bytes = e.Metafile(200, 100);
    if (c.patchAt)
        test_support::Set32(bytes, at + c.patchAt, c.patch);
    return bytes;
}

// The body follows the eight bytes of type and size, so dword number n of the list, from 0, sits
// at record offset 8 + 4 * n. The patch offsets in the cases are counted that way.
Bytes Body(std::initializer_list<std::int64_t> dwords)
{
    Bytes b;
    for (const std::int64_t d : dwords)
        test_support::Put32(b, d);
    return b;
}

TEST_F(MetafilePlayer, CraftedEnhancedRecordsAreRefusedOrEndThePlay)
{
    auto nothing = [](EmfBuilder&) {};
    // Offset 4 patches the record size: 0x100000 runs past the file, 22 is no multiple of four,
    // and 4 is less than the eight bytes of type and size. A size below eight could keep a reader
    // from moving on properly.
    const Crafted cases[] = {
        { "sound", nothing, 0, 0, true, true },
        { "record_past_the_end", [](EmfBuilder& e) { e.Rectangle(0, 0, 5, 5); }, 4, 0x100000, true,
            false },
        { "record_size_not_whole_words", [](EmfBuilder& e) { e.Rectangle(0, 0, 5, 5); }, 4, 22,
            true, false },
        { "record_size_below_its_head", [](EmfBuilder& e) { e.Rectangle(0, 0, 5, 5); }, 4, 4, true,
            false },
        { "polygon_count_past_the_record",
            [](EmfBuilder& e) {
                // The point count sits at 24, after type, size and a 16-byte bounds rectangle.
                // Three points are stored and 1000 claimed.
                e.Poly(3, { { 0, 0 }, { 50, 0 }, { 0, 50 } });
            },
            24, 1000, true, false },
        { "polygon_count_huge",
            [](EmfBuilder& e) {
                // At eight bytes a point, 0x7FFFFFFF points need 0x3FFFFFFF8 bytes. Cut to 32 bits
                // that is 0xFFFFFFF8, or -8 when signed, so a check has to compare without letting
                // the product wrap.
                e.Poly(3, { { 0, 0 }, { 50, 0 }, { 0, 50 } });
            },
            24, 0x7FFFFFFF, true, false },
        { "short_polyline_count_past_the_record",
            [](EmfBuilder& e) {
                // The nearest miss: two points stored, three claimed.
                e.Poly(4, { { 0, 0 }, { 50, 0 } }, false);
            },
            24, 3, true, false },
        { "polypolygon_parts_past_the_record",
            [](EmfBuilder& e) {
                // 0x40000000 parts with a four-byte count each make exactly 2^32 bytes, which is 0
                // in 32 bits and would pass a size check done in that width.
                e.PolyPolygon({ { { 0, 0 }, { 5, 0 }, { 0, 5 } } });
            },
            24, 0x40000000, true, false },
        { "polypolygon_counts_above_the_total",
            [](EmfBuilder& e) {
                // The first part's count, at 32, goes from 3 to 5. The parts then add up to 8
                // while the record's total still says 6, so the total alone cannot be relied on as
                // a limit.
                e.PolyPolygon(
                    { { { 0, 0 }, { 5, 0 }, { 0, 5 } }, { { 1, 1 }, { 2, 1 }, { 1, 2 } } });
            },
            32, 5, true, false },
        { "polypolygon_total_past_the_record",
            [](EmfBuilder& e) {
                // Here the part counts are honest and the total at 28 says 900 instead of 3.
                e.PolyPolygon({ { { 0, 0 }, { 5, 0 }, { 0, 5 } } });
            },
            28, 900, true, false },
        { "text_past_the_record",
            [](EmfBuilder& e) {
                // The character count is dword 9, at offset 44, and the text offset dword 10, at
                // 48. The 17 dwords end at 8 + 68 = 76, which is the offset given, and four 16-bit
                // characters follow.
                Bytes b = Body({ 0, 0, 0, 0, 1, 0, 0, 10, 10, 4, 76, 0, 0, 0, 0, 0, 0 });
                test_support::Put32(b, 0x00410041);
                test_support::Put32(b, 0x00410041);
                e.Raw(84, b);
            },
            44, 4000, true, false },
        { "text_offset_past_the_record",
            [](EmfBuilder& e) {
                // The same sound text record, but now the offset at 48 is patched and the count
                // stays right.
                Bytes b = Body({ 0, 0, 0, 0, 1, 0, 0, 10, 10, 4, 76, 0, 0, 0, 0, 0, 0 });
                test_support::Put32(b, 0x00410041);
                test_support::Put32(b, 0x00410041);
                e.Raw(84, b);
            },
            48, 0x7FFFFFF0, true, false },
        { "bitmap_header_past_the_record",
            [](EmfBuilder& e) {
                // The 18 dwords end at 8 + 72 = 80, where the bitmap header of 40 bytes is said to
                // start; the 16 bytes of pixels follow at 120. The patched header offset plus 40
                // is 0x80000018, which no longer fits a signed 32-bit number.
                Bytes b
                    = Body({ 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 80, 40, 120, 16, 0, 0xCC0020, 2, 2 });
                b.resize(b.size() + 56, 0);
                e.Raw(81, b);
            },
            48, 0x7FFFFFF0, true, false },
        { "bitmap_that_is_no_dib",
            [](EmfBuilder& e) {
                Bytes b
                    = Body({ 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 80, 40, 120, 16, 0, 0xCC0020, 2, 2 });
                // Offsets and sizes are all in order and only the contents are nonsense. Such a
                // record is passed over and the play goes on, unlike one whose extents do not fit.
                b.resize(b.size() + 56, 0xFF);
                e.Raw(81, b);
            },
            0, 0, true, true },
        { "object_past_the_table", [](EmfBuilder& e) { e.Select(4000); }, 0, 0, true, true },
        { "restore_of_no_saved_state", [](EmfBuilder& e) { e.Record(34, { -5 }); }, 0, 0, true,
            true },
    };
    for (const Crafted& c : cases) {
        const Bytes bytes = CraftedEmf(c);
        CMetafile metafile;
        const BOOL accepted = metafile.SetEnhancedBits(bytes.data(), bytes.size());
        EXPECT_EQ(accepted != FALSE, c.accepted) << c.name;
        if (!accepted)
            continue;
        BOOL played = FALSE;
        const QImage picture = Played(metafile, 200, 100, &played);
        // The return value and the picture have to agree: a play that reports failure must not
        // have drawn the blue rectangle.
        EXPECT_EQ(played != FALSE, c.playsThrough) << c.name;
        // What was drawn before the bad record stays, so red is expected in both outcomes.
        EXPECT_EQ(picture.pixel(50, 50), qRgb(0xD0, 0, 0)) << c.name;
        EXPECT_EQ(picture.pixel(150, 50), c.playsThrough ? qRgb(0, 0, 0xD0) : kWhite) << c.name;
    }
}

TEST_F(MetafilePlayer, CraftedEnhancedHeadersAreRefused)
{
    const Bytes sound = PolygonsEmf().Metafile(400, 300);
    struct Case {
        const char* name;
        std::size_t at;
        std::int64_t value;
        std::size_t keep; // bytes kept, 0: all
    };
    // The offsets are those of the header record: type at 0, its size at 4, the signature at 40
    // and the byte count of the whole file at 48.
    const Case cases[] = {
        { "not_a_header_record", 0, 2, 0 },
        { "header_size_past_the_file", 4, 0x10000, 0 },
        { "header_size_below_its_fields", 4, 40, 0 },
        { "no_signature", 40, 0x20202020, 0 },
        { "total_past_the_file", 48, 0x7FFFFFFF, 0 },
        { "total_below_the_header", 48, 50, 0 },
        { "cut_inside_the_header", 0, 1, 60 },
    };
    for (const Case& c : cases) {
        Bytes bytes = sound;
        // Patching comes before cutting because the offset has to exist. The cut case writes the
        // type 1 that is already there, so the missing bytes are its only fault.
        test_support::Set32(bytes, c.at, c.value);
        if (c.keep)
            bytes.resize(c.keep);
        CMetafile metafile;
        EXPECT_FALSE(metafile.SetEnhancedBits(bytes.data(), bytes.size())) << c.name;
        EXPECT_TRUE(metafile.IsNull()) << c.name;
        // Playing a refused metafile must be harmless and leave the canvas white.
        EXPECT_FALSE(Played(metafile, 40, 30).pixel(0, 0) != kWhite) << c.name;
    }
}

TEST_F(MetafilePlayer, CraftedWindowsRecordsAreRefusedOrEndThePlay)
{
    struct Case {
        const char* name;
        std::function<void(WmfBuilder&)> record;
        bool accepted;
        bool playsThrough;
        // With 0 the header announces no object slots although the records still create two
        // brushes.
        int objects; // the header's object count, -1: as made
    };
    const Case cases[] = {
        { "sound", [](WmfBuilder&) {}, true, true, -1 },
        { "polygon_count_past_the_record",
            [](WmfBuilder& w) {
                // The count says 40 points while six words, three points, follow.
                w.Record(0x0324, { 40, 0, 0, 5, 0, 0, 5 });
            },
            true, false, -1 },
        { "polypolygon_counts_past_the_record",
            [](WmfBuilder& w) {
                // Two parts, of which the first fits its three points and the second claims 900. A
                // player that checks only the first count would go on reading.
                w.Record(0x0538, { 2, 3, 900, 0, 0, 5, 0, 0, 5 });
            },
            true, false, -1 },
        { "polypolygon_parts_past_the_record",
            [](WmfBuilder& w) {
                // 60000 parts are claimed and one count is stored. Read as a signed 16-bit number
                // the claim would be -5536, so a test for "too large" alone would miss it.
                w.Record(0x0538, { 60000, 3 });
            },
            true, false, -1 },
        { "text_past_the_record",
            [](WmfBuilder& w) {
                // 200 characters are claimed and a single word, two characters, is stored.
                w.Record(0x0521, { 200, 0x4141 });
            },
            true, false, -1 },
        { "extended_text_past_the_record",
            [](WmfBuilder& w) {
                // The third word is the character count, 300, again with only two characters
                // behind it.
                w.Record(0x0A32, { 10, 10, 300, 0, 0x4141 });
            },
            true, false, -1 },
        { "pen_record_cut_short",
            [](WmfBuilder& w) {
                // A pen needs a style, a two-word width and a two-word colour. Only two of the
                // five words are there.
                w.Record(0x02FA, { 0, 1 });
            },
            true, false, -1 },
        { "record_past_the_end",
            [](WmfBuilder& w) {
                // Sound as built; its size field is overwritten once the file is complete.
                w.Record(0x041B, { 1, 2, 3, 4 });
            },
            true, false, -1 },
        { "object_past_the_table", [](WmfBuilder& w) { w.Select(900); }, true, true, -1 },
        { "objects_without_a_table", [](WmfBuilder&) {}, true, true, 0 },
    };
    for (const Case& c : cases) {
        WmfBuilder w;
        w.WindowOrg(0, 0);
        w.WindowExt(200, 100);
        // Both brushes are made before the tested record, red in slot 0 and blue in slot 1, so
        // nothing that record does to the object table can shift them.
        w.Brush(0, kRed);
        w.Brush(0, kBlue);
        w.Select(0);
        w.Rectangle(10, 10, 90, 90);
        c.record(w);
        w.Select(1);
        w.Rectangle(110, 10, 190, 90);
        Bytes bytes = w.Metafile(c.objects);
        if (std::string(c.name) == "record_past_the_end") {
            // The record's size word, 18 + 3 * 14 + 2 * 8 bytes in: beyond the file.
            const std::size_t at = 18 + 10 + 10 + 14 + 14 + 8 + 14;
            // The offset is 88, where the record after the first rectangle begins with its size.
            // Sizes count 16-bit words, so 0x8000 claims 65536 bytes.
            test_support::Set32(bytes, at, 0x8000);
        }
        CMetafile metafile;
        const BOOL accepted = metafile.SetWindowsBits(bytes.data(), bytes.size());
        EXPECT_EQ(accepted != FALSE, c.accepted) << c.name;
        if (!accepted)
            continue;
        BOOL played = FALSE;
        const QImage picture = Played(metafile, 200, 100, &played);
        EXPECT_EQ(played != FALSE, c.playsThrough) << c.name;
        // Without slots neither brush can be kept or selected, so neither colour may appear, yet
        // the rectangles are played and the play still ends well.
        const QRgb first = c.objects == 0 ? kWhite : qRgb(0xD0, 0, 0);
        EXPECT_EQ(picture.pixel(50, 50), first) << c.name;
        const QRgb second = !c.playsThrough ? kWhite : c.objects == 0 ? kWhite : qRgb(0, 0, 0xD0);
        EXPECT_EQ(picture.pixel(150, 50), second) << c.name;
    }
}

TEST_F(MetafilePlayer, CraftedWindowsHeadersAreRefused)
{
    const Bytes sound = Shapes().Metafile();
    struct Case {
        const char* name;
        std::size_t at;
        int value;
        std::size_t keep;
    };
    // Both sizes are in words: a sound header has 9 at offset 2, and the file size starts at
    // offset 6. 0x7FFF words are 65534 bytes.
    const Case cases[] = {
        { "header_of_no_size", 2, 0, 0 },
        { "header_past_the_size", 2, 200, 0 },
        { "size_past_the_file", 6, 0x7FFF, 0 },
        { "cut_inside_the_header", 0, 1, 12 },
    };
    for (const Case& c : cases) {
        Bytes bytes = sound;
        // Writes the low byte first, two bytes only, so of the 32-bit size at offset 6 just the
        // lower half changes.
        bytes[c.at] = std::uint8_t(c.value & 0xFF);
        bytes[c.at + 1] = std::uint8_t(c.value >> 8);
        if (c.keep)
            bytes.resize(c.keep);
        CMetafile metafile;
        EXPECT_FALSE(metafile.SetWindowsBits(bytes.data(), bytes.size())) << c.name;
        EXPECT_TRUE(metafile.IsNull()) << c.name;
    }
}

TEST_F(MetafilePlayer, MappingWorldTransformsAndSavedStates)
{
    // A rectangle of 0..100 logical units in an anisotropic window of 200 x
    // 100 over a viewport of 400 x 300 pixels, then moved by a world
    // transform inside a saved state; the restored state draws unmoved.
    EmfBuilder e;
    e.Brush(1, 0, kRed);
    e.Brush(2, 0, kBlue);
    e.Select(1);
    // The mapping mode comes before the extents, because in a fixed mode GDI ignores them. With
    // 200 x 100 units over 400 x 300 pixels a unit is 2 pixels wide and 3 high.
    e.Record(17, { MM_ANISOTROPIC });
    e.Record(9, { 200, 100 });
    e.Record(11, { 400, 300 });
    e.Record(33, {});
    // The record holds floats bit for bit. A plain conversion would store 1 for 1.0f, where the
    // file needs 0x3F800000.
    auto f = [](float v) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        return std::int64_t(bits);
    };
    // Four matrix entries of the identity, then a shift of 100 along x. The shift is in logical
    // units and is scaled afterwards, so it moves the figure by 200 pixels.
    e.Record(35, { f(1.0f), f(0.0f), f(0.0f), f(1.0f), f(100.0f), f(0.0f) });
    e.Rectangle(0, 0, 50, 50);
    // A negative number counts back from the top of the stack, so -1 restores the state saved
    // last.
    e.Record(34, { -1 });
    e.Select(2);
    e.Rectangle(0, 60, 50, 100);
    CMetafile metafile;
    const Bytes bytes = e.Metafile(400, 300);
    ASSERT_TRUE(metafile.SetEnhancedBits(bytes.data(), bytes.size()));
    BOOL played = FALSE;
    const QImage picture = Played(metafile, 400, 300, &played);
    EXPECT_TRUE(played);
    // Moved: x 100..150 logical is 200..300 pixels, y 0..50 is 0..150.
    EXPECT_EQ(picture.pixel(250, 75), qRgb(0xD0, 0, 0));
    EXPECT_EQ(picture.pixel(50, 75), kWhite);
    // Restored: the blue one at x 0..100 pixels, y 180..300.
    EXPECT_EQ(picture.pixel(50, 240), qRgb(0, 0, 0xD0));
    // This is where the blue rectangle would land if the shift had outlived the restored state.
    EXPECT_EQ(picture.pixel(250, 240), kWhite);
}

TEST_F(MetafilePlayer, ShortRecordsKeepTheirSignAndFiguresTurn)
{
    // A 16-bit polygon with negative coordinates in a window from (-100,
    // -50): the left half of the picture.
    WmfBuilder w;
    // A unit is one pixel here, and x -100..-10 falls on pixels 0..90. Read without its sign, -100
    // would be 65436 and the figure would leave the picture.
    w.WindowOrg(-100, -50);
    w.WindowExt(200, 100);
    w.Pen(5, 0, 0);
    w.Brush(0, kRed);
    w.Select(0);
    w.Select(1);
    w.Polygon({ { -100, -50 }, { -10, -50 }, { -10, 50 }, { -100, 50 } });
    const Bytes bytes = w.Metafile();
    CMetafile metafile;
    ASSERT_TRUE(metafile.SetWindowsBits(bytes.data(), bytes.size()));
    const QImage plain = Played(metafile, 200, 100);
    EXPECT_EQ(plain.pixel(40, 50), qRgb(0xD0, 0, 0));
    EXPECT_EQ(plain.pixel(160, 50), kWhite);
    // Turned a quarter about the centre: the left half goes to the top.
    MetafilePlayOptions turn;
    turn.angle = std::numbers::pi / 2.0;
    // The centre is given in pixels of the target, not in the metafile's own units, which start at
    // -100.
    turn.centre = POINT { 100, 50 };
    const QImage turned = Played(metafile, 200, 100, nullptr, turn);
    // From the centre (x, y) goes to (-y, x). The half at -100..-10 by -50..50 becomes pixels
    // 50..150 across and down to row 40, so (100, 20) is inside and (40, 50) is not.
    EXPECT_EQ(turned.pixel(100, 20), qRgb(0xD0, 0, 0));
    EXPECT_EQ(turned.pixel(100, 80), kWhite);
    EXPECT_EQ(turned.pixel(40, 50), kWhite);

    // A rectangle and a line drawn from a move turn the same way: the
    // rectangle's right part goes to the bottom, the line across the
    // middle stands upright.
    EmfBuilder e;
    e.Brush(1, 0, kBlue);
    e.Pen(2, 0, 1, 0x00B000);
    e.Select(1);
    e.Select(2);
    e.Rectangle(120, 30, 180, 70);
    // Record 27 moves the current position and 54 draws a line from there, so the start point
    // reaches the line only through the player's state and has to be turned with it.
    e.Record(27, { 20, 50 });
    e.Record(54, { 100, 50 });
    const Bytes emf = e.Metafile(200, 100);
    CMetafile enhanced;
    ASSERT_TRUE(enhanced.SetEnhancedBits(emf.data(), emf.size()));
    const QImage flat = Played(enhanced, 200, 100);
    EXPECT_EQ(flat.pixel(150, 50), qRgb(0, 0, 0xD0));
    EXPECT_EQ(flat.pixel(60, 50), qRgb(0, 0xB0, 0));
    // The turned rectangle spans x 80..120 and starts at row 70. (150, 50) itself would land on
    // row 100, just below the canvas, so a row near the bottom edge is read instead.
    const QImage upright = Played(enhanced, 200, 100, nullptr, turn);
    // (150, 50) from the centre (100, 50) is (50, 0): turned, (0, 50).
    EXPECT_EQ(upright.pixel(100, 99 - 1), qRgb(0, 0, 0xD0));
    // An unturned rectangle would still cover this pixel.
    EXPECT_EQ(upright.pixel(150, 50), kWhite);
    // (60, 50) is (-40, 0): turned, (0, -40).
    EXPECT_EQ(upright.pixel(100, 10), qRgb(0, 0xB0, 0));
    EXPECT_EQ(upright.pixel(60, 50), kWhite);
}

TEST_F(MetafilePlayer, ClipRectanglesClipWithinTheSavedState)
{
    // Enhanced: a red rectangle over the whole picture clipped to its left
    // half, then, the state restored, a blue one over the right half.
    EmfBuilder e;
    e.Brush(1, 0, kRed);
    e.Brush(2, 0, kBlue);
    e.Record(33, {});
    // Record 30 narrows the clip to the left half and 29 then takes a square out of it, so the two
    // have to combine and not replace one another.
    e.Record(30, { 0, 0, 100, 100 });
    e.Record(29, { 20, 20, 40, 40 });
    e.Select(1);
    e.Rectangle(0, 0, 200, 100);
    // Both clip changes belong to the saved state. If either survived the restore, the blue
    // rectangle at x 150 would stay invisible.
    e.Record(34, { -1 });
    e.Select(2);
    e.Rectangle(150, 0, 200, 100);
    const Bytes bytes = e.Metafile(200, 100);
    CMetafile metafile;
    ASSERT_TRUE(metafile.SetEnhancedBits(bytes.data(), bytes.size()));
    const QImage picture = Played(metafile, 200, 100);
    EXPECT_EQ(picture.pixel(50, 60), qRgb(0xD0, 0, 0));
    EXPECT_EQ(picture.pixel(30, 30), kWhite); // excluded
    EXPECT_EQ(picture.pixel(120, 50), kWhite);
    EXPECT_EQ(picture.pixel(170, 50), qRgb(0, 0, 0xD0));
    // Windows: the same clip, given last argument first.
    WmfBuilder w;
    w.WindowOrg(0, 0);
    w.WindowExt(200, 100);
    w.Brush(0, kRed);
    w.Select(0);
    // The words are bottom, right, top, left.
    w.Record(0x0416, { 100, 100, 0, 0 });
    w.Rectangle(0, 0, 200, 100);
    const Bytes wmf = w.Metafile();
    CMetafile windows;
    ASSERT_TRUE(windows.SetWindowsBits(wmf.data(), wmf.size()));
    const QImage clipped = Played(windows, 200, 100);
    EXPECT_EQ(clipped.pixel(50, 50), qRgb(0xD0, 0, 0));
    EXPECT_EQ(clipped.pixel(150, 50), kWhite);
    // The clip ends with the play: the context draws everywhere again.
    QImage canvas(200, 100, QImage::Format_RGB32);
    canvas.fill(kWhite);
    // Played() would throw its context away, so this part keeps its own in order to draw with it
    // after the play.
    CDC dc;
    dc.AttachImage(&canvas);
    windows.Play(&dc, RECT { 0, 0, 200, 100 });
    CBrush green(RGB(0, 0xB0, 0));
    const RECT all { 0, 0, 200, 100 };
    dc.FillRect(&all, &green);
    // (150, 50) lay outside the metafile's clip, so green appears here only if the context got its
    // old clip back.
    EXPECT_EQ(canvas.pixel(150, 50), qRgb(0, 0xB0, 0));
}

// A 2 x 2 24-bit DIB: red and blue in a checker.
Bytes CheckerDib()
{
    Bytes dib;
    // The 40-byte header is made of three dwords, two words and six zero dwords. With two rows of
    // 8 bytes the bitmap has 56 bytes.
    for (const std::int64_t d : { 40, 2, 2 })
        test_support::Put32(dib, d);
    test_support::Put16(dib, 1);
    test_support::Put16(dib, 24);
    for (int i = 0; i < 6; ++i)
        test_support::Put32(dib, 0);
    // Rows of 8 bytes (6 and 2 of padding), blue-green-red.
    const std::uint8_t rows[2][8]
        = { { 0, 0, 0xD0, 0xD0, 0, 0, 0, 0 }, { 0xD0, 0, 0, 0, 0, 0xD0, 0, 0 } };
    for (const auto& row : rows)
        dib.insert(dib.end(), row, row + 8);
    return dib;
}

TEST_F(MetafilePlayer, PatternBrushesFillWithTheirPicture)
{
    const Bytes dib = CheckerDib();
    EmfBuilder e;
    e.Brush(1, 0, 0); // replaced by the pattern brush below
    Bytes body;
    // Handle 1, colour use 0, then offset and size of the header and of the pixels. The six dwords
    // end at 8 + 24 = 32, and 32 + 40 = 72 is where the 16 bytes of pixels start.
    for (const std::int64_t d : { 1, 0, 32, 40, 72, 16 })
        test_support::Put32(body, d);
    body.insert(body.end(), dib.begin(), dib.end());
    e.Raw(94, body);
    e.Record(37, { 0x80000008 }); // the null pen
    e.Select(1);
    e.Rectangle(0, 0, 40, 40);
    const Bytes emf = e.Metafile(40, 40);
    CMetafile enhanced;
    ASSERT_TRUE(enhanced.SetEnhancedBits(emf.data(), emf.size()));
    WmfBuilder w;
    w.WindowOrg(0, 0);
    w.WindowExt(40, 40);
    std::vector<int> words { 5, 0 }; // BS_DIBPATTERNPT, DIB_RGB_COLORS
    // The DIB is packed into little-endian words so that it comes out byte for byte as it was. Its
    // 56 bytes are an even number, so i + 1 stays in range.
    for (std::size_t i = 0; i < dib.size(); i += 2)
        words.push_back(dib[i] | dib[i + 1] << 8);
    w.Record(0x0142, words);
    w.Pen(5, 0, 0);
    w.Select(0);
    w.Select(1);
    w.Rectangle(0, 0, 40, 40);
    // Two slots are asked for: the pattern brush takes 0 and the pen 1, in the order of their
    // records.
    const Bytes wmf = w.Metafile(2);
    CMetafile windows;
    ASSERT_TRUE(windows.SetWindowsBits(wmf.data(), wmf.size()));
    for (const CMetafile* metafile : { &enhanced, &windows }) {
        SCOPED_TRACE(metafile == &enhanced ? "enhanced" : "windows");
        const QImage picture = Played(*metafile, 40, 40);
        const QRgb red = qRgb(0xD0, 0, 0);
        const QRgb blue = qRgb(0, 0, 0xD0);
        // Where the pattern starts is left open, so either colour will do at the first pixel. The
        // neighbours to the right and below must then differ and the diagonal one agree, which
        // only a checker one pixel wide satisfies.
        for (const QPoint at : { QPoint(10, 10), QPoint(21, 30) }) {
            const QRgb here = picture.pixel(at);
            EXPECT_TRUE(here == red || here == blue) << at.x() << "," << at.y();
            EXPECT_NE(picture.pixel(at + QPoint(1, 0)), here);
            EXPECT_NE(picture.pixel(at + QPoint(0, 1)), here);
            EXPECT_EQ(picture.pixel(at + QPoint(1, 1)), here);
        }
    }
}

} // namespace
