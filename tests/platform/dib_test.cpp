// Blits between contexts, memory contexts and bitmaps, DIB sections, and
// packed DIBs to and from QImage.
#include "gdi_test_support.h"

#include "platform/dib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

using namespace gdi_test;

namespace {

QRgb Grey(int v)
{
    return qRgb(v, v, v);
}

// Writes the low byte first, the order DIB header fields and colour masks use, so 0x00080002 lands
// as 02 00 08 00. Nothing grows or checks the vector: at + 3 must already lie inside it. A write
// covers four bytes even where the field is a 16-bit one, so its neighbour is overwritten too.
void Put32(std::vector<BYTE>& d, std::size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        d[at + i] = BYTE(v >> (8 * i));
}

// A 4x4 8-bit DIB with a four-colour table: pixel value x + y (mod 4).
std::vector<BYTE> SmallIndexedDib()
{
    // 40 bytes of header, 4 colours of 4 bytes and 4 rows of 4 bytes make 72. At 8 bits a row of
    // four pixels fills its 4 bytes exactly, so there is no padding. The tests below cut and patch
    // this layout by offset.
    std::vector<BYTE> d(40 + 16 + 16, 0);
    Put32(d, 0, 40);
    Put32(d, 4, 4);
    Put32(d, 8, 4);
    d[12] = 1;
    d[14] = 8;
    // Offset 32 holds the number of colours used. Left at zero it would mean a full table of 256
    // entries at 8 bits, far more than the 16 bytes that follow the header.
    Put32(d, 32, 4);
    // Entries are stored blue, green, red, reserved, so the four colours read black, red, green,
    // blue.
    const BYTE table[16] = { 0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0 };
    std::memcpy(&d[40], table, 16);
    // Rows are stored bottom first, so stored row 0 is y = 3 and 3 - row is y. Row 0 therefore
    // holds 3, 0, 1, 2 and the last stored row, the top of the picture, holds 0, 1, 2, 3.
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 4; ++x)
            d[56 + 4 * row + x] = BYTE((x + 3 - row) % 4);
    return d;
}

// Red depends on x alone and green on y alone, so no two pixels share a colour and a swapped or
// shifted pixel shows up. Channels stay within 255 up to 7 columns and 5 rows; a 5x5 picture has
// 25 colours, which the 4-bit refusal test relies on.
QImage Pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 40, y * 60, (x + y) * 20));
    return image;
}

} // namespace

// ---- Blits ----

TEST(GdiBlit, RasterOperationsOnKnownPixels)
{
    // Pattern F0, source CC and destination AA: each operation's result is
    // the middle byte of its code.
    const DWORD rops[] = { SRCCOPY, SRCINVERT, SRCAND, SRCPAINT, NOTSRCCOPY, SRCERASE, NOTSRCERASE,
        MERGECOPY, MERGEPAINT, PATCOPY, PATINVERT, PATPAINT, DSTINVERT, BLACKNESS, WHITENESS };
    // The bits of F0, CC and AA together run through all eight combinations of pattern, source and
    // destination, so one pixel exercises the whole truth table of an operation.
    Canvas src(4, 4, Grey(0xCC));
    CBrush pattern(RGB(0xF0, 0xF0, 0xF0));
    for (DWORD rop : rops) {
        Canvas dst(4, 4, Grey(0xAA));
        dst.dc.SelectObject(&pattern);
        ASSERT_TRUE(dst.dc.BitBlt(0, 0, 2, 2, &src.dc, 1, 1, rop));
        // SRCINVERT is 0x00660046: its middle byte is 0x66, and 0xCC ^ 0xAA gives 0x66 as well.
        // MERGECOPY is 0x00C000CA, and 0xF0 & 0xCC gives 0xC0.
        int expected = int((rop >> 16) & 0xFF);
        EXPECT_EQ(dst.image.pixel(1, 1), Grey(expected)) << std::hex << rop;
        // The blit covers x and y of 0 and 1, so (2, 2) is the first pixel past its corner and
        // must keep the destination grey.
        EXPECT_EQ(dst.image.pixel(2, 2), Grey(0xAA)) << std::hex << rop;
    }
    Canvas dst(4, 4);
    // An operation that reads a source fails when there is none. PatBlt has no source to offer, so
    // it takes BLACKNESS but refuses SRCCOPY.
    EXPECT_FALSE(dst.dc.BitBlt(0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
    EXPECT_TRUE(dst.dc.PatBlt(0, 0, 2, 2, BLACKNESS));
    EXPECT_FALSE(dst.dc.PatBlt(0, 0, 2, 2, SRCCOPY));
}

TEST(GdiBlit, MemoryContextDrawsIntoTheSelectedBitmap)
{
    Canvas window(40, 30);
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&window.dc));
    EXPECT_EQ(mem.GetDeviceCaps(BITSPIXEL), 1) << "starts with a monochrome bitmap";
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&window.dc, 20, 10));
    BITMAP bm;
    ASSERT_TRUE(bitmap.GetBitmap(&bm));
    EXPECT_EQ(bm.bmWidth, 20);
    EXPECT_EQ(bm.bmHeight, 10);
    EXPECT_EQ(bm.bmBitsPixel, 32);

    // Selecting returns the bitmap that was selected before, here the context's initial 1x1 one.
    // It is kept so that it can be put back further down.
    CBitmap* first = mem.SelectObject(&bitmap);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSize(), CSize(1, 1));
    mem.FillSolidRect(0, 0, 20, 10, RGB(0, 128, 0));
    mem.SetPixel(3, 4, RGB(255, 0, 0));
    // The bitmap's origin lands on (5, 5), so its red pixel at (3, 4) must appear at (8, 9), and
    // the ink must be exactly the 20x10 area copied.
    window.dc.BitBlt(5, 5, 20, 10, &mem, 0, 0, SRCCOPY);
    EXPECT_EQ(window.image.pixel(8, 9), qRgb(255, 0, 0));
    EXPECT_EQ(window.image.pixel(5, 5), qRgb(0, 128, 0));
    EXPECT_EQ(InkBox(window.image), QRect(5, 5, 20, 10));

    // Putting the first bitmap back hands over the drawn one, whose own image must still hold the
    // pixels drawn while it was selected.
    EXPECT_EQ(mem.SelectObject(first), &bitmap);
    EXPECT_EQ(bitmap.GetImage()->pixel(3, 4), qRgb(255, 0, 0));

    // A clip set before the bitmap is selected still applies to it.
    CDC clipped;
    clipped.CreateCompatibleDC(nullptr);
    // At this point the context still holds its 1x1 bitmap. The clip must be kept as given and not
    // cut down to that size, or only one pixel of the later 10x10 bitmap would be painted.
    clipped.IntersectClipRect(0, 0, 5, 5);
    CBitmap target;
    target.CreateCompatibleBitmap(&window.dc, 10, 10);
    clipped.SelectObject(&target);
    clipped.PatBlt(0, 0, 10, 10, WHITENESS);
    EXPECT_EQ(InkBox(*target.GetImage(), kBlack), QRect(0, 0, 5, 5));

    CDC fresh;
    fresh.CreateCompatibleDC(nullptr);
    CBitmap mono;
    // The depth comes from the bitmap selected in the reference context, and `fresh` still has its
    // initial monochrome one. That is why the earlier bitmaps are made compatible with the window
    // instead.
    mono.CreateCompatibleBitmap(&fresh, 8, 8);
    mono.GetBitmap(&bm);
    EXPECT_EQ(bm.bmBitsPixel, 1) << "compatible with the monochrome bitmap, as GDI does";
}

// A context made on a bitmap draws into it as one made and then given the
// bitmap does; made on a bitmap with no picture, it starts on a 1x1
// monochrome bitmap of its own.
TEST(GdiBlit, AContextMadeOnABitmapDrawsIntoIt)
{
    BITMAPINFO info {};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = 6;
    info.bmiHeader.biHeight = -4; // top row first, as the image holds it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    CBitmap made, given;
    ASSERT_TRUE(made.CreateDIBSection(&info, nullptr));
    ASSERT_TRUE(given.CreateDIBSection(&info, nullptr));
    CDC on(&made);
    CDC later;
    ASSERT_TRUE(later.CreateCompatibleDC(nullptr, &given));
    // Both contexts get the same strokes, so comparing the two whole images shows any difference
    // between the two ways of attaching a bitmap. The single pixel at (5, 3) is the last corner of
    // the 6x4 picture, which also shows that the full size is in reach.
    for (CDC* dc : { &on, &later }) {
        dc->FillSolidRect(1, 1, 3, 2, RGB(200, 30, 40));
        dc->SetPixel(5, 3, RGB(0, 0, 255));
    }
    EXPECT_EQ(on.GetCurrentBitmap(), &made);
    EXPECT_EQ(*made.GetImage(), *given.GetImage());
    EXPECT_EQ(made.GetImage()->pixel(2, 2), qRgb(200, 30, 40));
    EXPECT_EQ(made.GetImage()->pixel(5, 3), qRgb(0, 0, 255));

    CBitmap empty;
    CDC plain(&empty);
    CBitmap* own = plain.GetCurrentBitmap();
    ASSERT_NE(own, nullptr);
    // The context must not report the empty bitmap as selected; it falls back to the same kind of
    // 1x1 monochrome bitmap that a new memory context starts with.
    EXPECT_NE(own, &empty);
    EXPECT_EQ(own->GetSize(), CSize(1, 1));
    BITMAP bm {};
    own->GetBitmap(&bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
}

TEST(GdiBlit, MonochromeConversionsUseTheContextColours)
{
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap mono;
    // The high bit is the leftmost pixel, so 0xF0 sets pixels 0 to 3 and clears 4 to 7.
    // CreateBitmap takes rows padded to 16 bits, hence the second byte for a row only 8 pixels
    // wide.
    const BYTE bits[] = { 0xF0, 0x00 };
    ASSERT_TRUE(mono.CreateBitmap(8, 1, 1, 1, bits));
    mem.SelectObject(&mono);

    Canvas colour(8, 1);
    colour.dc.SetTextColor(RGB(255, 0, 0));
    colour.dc.SetBkColor(RGB(0, 0, 255));
    // From monochrome to colour, set bits take the destination's background colour and clear bits
    // its text colour: pixels 0 to 3 turn blue and 4 to 7 red.
    colour.dc.BitBlt(0, 0, 8, 1, &mem, 0, 0, SRCCOPY);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(colour.image.pixel(x, 0), x < 4 ? qRgb(0, 0, 255) : qRgb(255, 0, 0)) << x;

    // Colour to monochrome: the source's background colour becomes white.
    colour.dc.SetBkColor(RGB(255, 0, 0));
    // The row now holds four blue and four red pixels, and red is the source context's background.
    // Red pixels become white and the rest black, the reverse of the bits `mono` started with, so
    // a copy that did nothing would fail.
    mem.BitBlt(0, 0, 8, 1, &colour.dc, 0, 0, SRCCOPY);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(mono.GetImage()->pixel(x, 0), x < 4 ? kBlack : kWhite) << x;
}

TEST(GdiBlit, StretchingMirroringAndMapping)
{
    Canvas src(2, 2);
    src.image.setPixel(0, 0, qRgb(255, 0, 0));
    src.image.setPixel(1, 0, qRgb(0, 255, 0));
    src.image.setPixel(0, 1, qRgb(0, 0, 255));
    src.image.setPixel(1, 1, qRgb(0, 0, 0));

    Canvas stretched(4, 4);
    stretched.dc.StretchBlt(0, 0, 4, 4, &src.dc, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(stretched.image, src.image.scaled(4, 4));

    Canvas mirrored(2, 2);
    // A negative width runs leftwards from x = 2 and covers columns 1 and 0, so the first source
    // column ends up on the right.
    mirrored.dc.StretchBlt(2, 0, -2, 2, &src.dc, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(mirrored.image, src.image.mirrored(true, false));

    Canvas mapped(4, 4);
    mapped.dc.SetMapMode(MM_ANISOTROPIC);
    // With the window extent left at its default of 1 by 1, one logical unit becomes two device
    // pixels. The 2x2 copy thus fills 4x4 pixels, while the source context still reads 2x2, and a
    // plain BitBlt has to stretch.
    mapped.dc.SetViewportExt(2, 2);
    mapped.dc.BitBlt(0, 0, 2, 2, &src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(mapped.image, src.image.scaled(4, 4));
}

TEST(GdiBlit, AStretchFarWiderThanTheSurfaceShowsItsVisibleColumns)
{
    // Four source columns stretched over 2^24 pixels from x = -2^23: the
    // image shows the middle of the stretch, where the third column starts,
    // and a clip that leaves its left part out.
    Canvas src(4, 1);
    const QRgb colours[4]
        = { qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0) };
    for (int x = 0; x < 4; ++x)
        src.image.setPixel(x, 0, colours[x]);
    Canvas wide(40, 4);
    // Each source column covers 2^22 pixels. Starting at -2^23, two columns end exactly at x = 0,
    // so all 40 visible pixels belong to the third one, blue.
    const int width = 1 << 24;
    wide.dc.IntersectClipRect(10, 0, 40, 4);
    wide.dc.StretchBlt(-width / 2, 0, width, 4, &src.dc, 0, 0, 4, 1, SRCCOPY);
    // Columns 0 to 9 lie outside the clip and are compared with an untouched pixel of the same row
    // of columns; from column 10 on the blue must show.
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(wide.image.pixel(x, 2), x < 10 ? wide.image.pixel(0, 0) : colours[2]) << x;
    // Ending left of the image: the second column's end shows at its left.
    Canvas left(40, 4);
    // The stretch ends just before x = 20. Columns 0 to 19 are inside its last 2^22 pixels and so
    // show the fourth source colour, while column 20 onwards stays as the canvas began.
    left.dc.StretchBlt(-width + 20, 0, width, 4, &src.dc, 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(left.image.pixel(0, 1), colours[3]);
    EXPECT_EQ(left.image.pixel(19, 1), colours[3]);
    EXPECT_EQ(left.image.pixel(20, 1), left.image.pixel(39, 3));
}

// One source column stretched across paints what the same stretch of a
// source whose columns are all that column paints: each row the pixel of
// its source row, mirrored or not, through the clip.
TEST(GdiBlit, OneColumnStretchedAcrossPaintsItsRows)
{
    // The tests stretch the middle column of `narrow`. Its neighbours differ in green and blue, so
    // reading the wrong column changes the result; `doubled` holds that middle column twice and
    // serves as the reference.
    Canvas narrow(3, 5), doubled(2, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 3; ++x)
            narrow.image.setPixel(x, y, qRgb(40 * y, 100 + 50 * x, 7 * y + x));
        for (int x = 0; x < 2; ++x)
            doubled.image.setPixel(x, y, narrow.image.pixel(1, y));
    }
    const struct {
        int x, y, width, height; // destination
        int sourceX, sourceY, sourceWidth, sourceHeight;
    } cases[] = {
        { 2, 1, 9, 7, 1, 0, 1, 5 }, // taller
        { 11, 1, -9, 7, 1, 0, 1, 5 }, // mirrored across
        { 2, 8, 9, -7, 1, 0, 1, 5 }, // upside down
        { 2, 1, 9, 7, 2, 0, -1, 5 }, // the column read right to left
        { 0, 0, 12, 3, 1, 1, 1, 3 }, // part of the column, shorter
        { 1, 1, 10, 7, 1, -2, 1, 5 }, // rows above the source
    };
    for (const auto& c : cases) {
        Canvas one(12, 10), two(12, 10);
        for (Canvas* canvas : { &one, &two }) {
            canvas->image.fill(qRgb(9, 9, 9));
            // The clip keeps x from 1 to 9 and y from 2 to 8, which cuts into the destinations
            // below, so the rows must be chosen from the unclipped stretch and not from the
            // clipped part.
            canvas->dc.IntersectClipRect(1, 2, 10, 9);
        }
        one.dc.StretchBlt(c.x, c.y, c.width, c.height, &narrow.dc, c.sourceX, c.sourceY,
            c.sourceWidth, c.sourceHeight, SRCCOPY);
        // The reference uses twice the source width. A negative width starts at the far edge and
        // reads back: -1 from x = 2 takes column 1 of `narrow`, and -2 from x = 2 takes columns 1
        // and 0 of `doubled`.
        two.dc.StretchBlt(c.x, c.y, c.width, c.height, &doubled.dc, c.sourceWidth > 0 ? 0 : 2,
            c.sourceY, 2 * c.sourceWidth, c.sourceHeight, SRCCOPY);
        EXPECT_EQ(one.image, two.image)
            << c.x << ", " << c.y << " " << c.width << " x " << c.height;
        EXPECT_EQ(one.image.pixel(0, 5), qRgb(9, 9, 9)) << "outside the clip";
    }
    // A column beside the source paints nothing.
    Canvas beside(12, 10);
    // `narrow` has columns 0 to 2, so a source starting at x = 3 is the first one wholly outside,
    // and the fill must survive.
    beside.image.fill(qRgb(9, 9, 9));
    beside.dc.StretchBlt(0, 0, 12, 10, &narrow.dc, 3, 0, 1, 5, SRCCOPY);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(beside.image.pixel(6, y), qRgb(9, 9, 9)) << y;
}

TEST(GdiBlit, OverlappingCopyWithinOneImage)
{
    Canvas c(10, 1);
    for (int x = 0; x < 10; ++x)
        c.image.setPixel(x, 0, Grey(x * 20));
    // A deep copy is needed, since the blit changes the image it reads from.
    const QImage before = c.image.copy();
    // Copying left to right in place would read pixels already overwritten: pixel 1 takes the 0 of
    // pixel 0, pixel 2 then takes that 0, and the whole row ends up black. The result must be as
    // if the source had been read first.
    c.dc.BitBlt(1, 0, 9, 1, &c.dc, 0, 0, SRCCOPY);
    for (int x = 1; x < 10; ++x)
        EXPECT_EQ(c.image.pixel(x, 0), before.pixel(x - 1, 0)) << x;
}

// A plain copy, pixel by pixel as the rule says: every destination pixel of
// `dest` inside `clip` whose source pixel lies in `source` takes it, made
// opaque; every other pixel stays.
QImage ExpectedCopy(
    const QImage& before, const QImage& source, QRect dest, QPoint from, const QRegion& clip)
{
    QImage out = before.copy();
    // QRect's right() and bottom() are the last column and row inside it, so the loops include
    // them. For dest at (2, 3) and from (4, 1), pixel (2, 3) reads source (4, 1) and (3, 3) reads
    // (5, 1).
    for (int y = dest.top(); y <= dest.bottom(); ++y)
        for (int x = dest.left(); x <= dest.right(); ++x) {
            const QPoint s(x - dest.left() + from.x(), y - dest.top() + from.y());
            if (clip.contains(QPoint(x, y)) && out.rect().contains(x, y)
                && source.rect().contains(s))
                out.setPixel(x, y, source.pixel(s) | 0xFF000000u);
        }
    return out;
}

// One row of the table below, run as a test of its own. The name becomes part of the test's name,
// so it must be unique and made of letters, digits and underscores.
struct PlainCopyCase {
    const char* name;
    QRect dest; // in the 24x16 destination
    QPoint from; // the source corner
    bool sameImage; // source and destination are one picture
    // Several rectangles are joined into one region. They are QRects, with inclusive right and
    // bottom edges.
    std::vector<QRect> clip; // none: the whole picture
    bool opaque = false; // both pictures opaque (Format_RGB32), not translucent
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of PlainCopyCase.
// Failures then print the case's name instead of its raw bytes.
void PrintTo(const PlainCopyCase& c, std::ostream* os)
{
    *os << c.name;
}

class GdiPlainCopy : public ::testing::TestWithParam<PlainCopyCase> { };

TEST_P(GdiPlainCopy, MatchesThePixelRule)
{
    const PlainCopyCase& c = GetParam();
    const QImage::Format format = c.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32;
    // A translucent source: the copy must still write opaque pixels.
    QImage source = NoiseImage(20, 12, 7).convertToFormat(format);
    // Alpha runs from 0 in column 0 to 228 in column 19 and never reaches 255, so a copy that
    // passes alpha through differs from the expected opaque pixels. For opaque cases the condition
    // ends the loop before its first row.
    for (int y = 0; y < source.height() && !c.opaque; ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, (source.pixel(x, y) & 0xFFFFFF) | (QRgb(x * 12) << 24));
    // A translucent destination too: what the copy does not reach keeps its
    // alpha.
    Canvas dst(24, 16);
    dst.image = NoiseImage(24, 16, 3).convertToFormat(format);
    for (int y = 0; y < dst.image.height() && !c.opaque; ++y)
        for (int x = 0; x < dst.image.width(); ++x)
            dst.image.setPixel(x, y, (dst.image.pixel(x, y) & 0xFFFFFF) | (QRgb(y * 9) << 24));
    // The assignment above gave the image another buffer and perhaps another format, so the
    // context is attached again once the pixels are in place.
    dst.dc.AttachImage(&dst.image);
    CDC sourceDc;
    sourceDc.AttachImage(&source);
    // The same clip is built twice: as a QRegion for the expected picture and as a CRgn for the
    // context under test.
    QRegion clip(dst.image.rect());
    if (!c.clip.empty()) {
        clip = QRegion();
        for (const QRect& r : c.clip)
            clip += r;
        CRgn region;
        // CreateRectRgn leaves out its right and bottom edges while QRect's are inclusive, hence
        // the + 1: QRect(1, 1, 5, 4) becomes the corners (1, 1) and (6, 5).
        region.CreateRectRgn(
            c.clip[0].left(), c.clip[0].top(), c.clip[0].right() + 1, c.clip[0].bottom() + 1);
        // The first rectangle replaces the clip and the others are added with RGN_OR. Adding the
        // first one as well would leave the whole surface in the clip.
        dst.dc.SelectClipRgn(&region);
        for (std::size_t i = 1; i < c.clip.size(); ++i) {
            CRgn more;
            more.CreateRectRgn(
                c.clip[i].left(), c.clip[i].top(), c.clip[i].right() + 1, c.clip[i].bottom() + 1);
            dst.dc.SelectClipRgn(&more, RGN_OR);
        }
    }
    // Taken after all the setup and just before the blit. For a copy within one image it also
    // serves as the source, so the expected result never depends on the order in which pixels are
    // moved.
    const QImage before = dst.image.copy();
    const QImage& from = c.sameImage ? before : source;
    ASSERT_TRUE(dst.dc.BitBlt(c.dest.left(), c.dest.top(), c.dest.width(), c.dest.height(),
        c.sameImage ? &dst.dc : &sourceDc, c.from.x(), c.from.y(), SRCCOPY));
    const QImage expected = ExpectedCopy(before, from, c.dest, c.from, clip);
    EXPECT_EQ(CountChanged(dst.image, expected), 0);
    EXPECT_EQ(dst.image, expected);
}

// The source is 20x12 and the destination 24x16. In SourceRunsOffItsPicture, x reads column x - 3
// and y reads row y + 5, so only columns 3 to 22 and rows 0 to 6 change. The same-image rows move
// in each direction, as the safe order of copying depends on it. The function at the end names
// each test after its case.
INSTANTIATE_TEST_SUITE_P(Rows, GdiPlainCopy,
    ::testing::Values(PlainCopyCase { "Inside", QRect(2, 3, 10, 6), QPoint(4, 1), false, {} },
        PlainCopyCase { "SourceRunsOffItsPicture", QRect(0, 0, 24, 16), QPoint(-3, 5), false, {} },
        PlainCopyCase {
            "DestinationRunsOffItsPicture", QRect(18, 12, 10, 9), QPoint(0, 0), false, {} },
        PlainCopyCase { "ThroughSeveralClipRectangles", QRect(0, 0, 20, 12), QPoint(0, 0), false,
            { QRect(1, 1, 5, 4), QRect(10, 2, 8, 9), QRect(3, 8, 4, 3) } },
        PlainCopyCase { "NarrowerThanFourPixels", QRect(5, 5, 3, 7), QPoint(9, 2), false, {} },
        PlainCopyCase { "OddWidthFromAnOddColumn", QRect(7, 1, 13, 9), QPoint(3, 2), false, {} },
        PlainCopyCase { "SixteenWide", QRect(4, 4, 16, 3), QPoint(2, 1), false, {} },
        PlainCopyCase { "SixteenAndThreeWide", QRect(1, 2, 19, 5), QPoint(0, 3), false, {} },
        PlainCopyCase { "SixteenAndFourWide", QRect(2, 7, 20, 4), QPoint(0, 0), false, {} },
        PlainCopyCase { "SameImageDownRight", QRect(3, 2, 18, 12), QPoint(0, 0), true,
            { QRect(0, 0, 12, 16), QRect(12, 5, 12, 11) } },
        PlainCopyCase { "SameImageUpLeft", QRect(0, 0, 18, 12), QPoint(4, 3), true,
            { QRect(0, 0, 9, 7), QRect(9, 0, 15, 16) } },
        // A scroll of an opaque picture: its rows move in place.
        PlainCopyCase { "OpaqueImageRight", QRect(5, 0, 19, 16), QPoint(0, 0), true, {}, true },
        PlainCopyCase { "OpaqueImageLeft", QRect(0, 0, 19, 16), QPoint(5, 0), true, {}, true },
        PlainCopyCase { "OpaqueImageDown", QRect(0, 3, 24, 13), QPoint(0, 0), true, {}, true },
        PlainCopyCase { "OpaqueImageUp", QRect(0, 0, 24, 13), QPoint(0, 3), true, {}, true },
        PlainCopyCase { "OpaqueImageDownLeftClipped", QRect(0, 2, 20, 14), QPoint(4, 0), true,
            { QRect(1, 3, 17, 10) }, true },
        PlainCopyCase { "OpaqueImageUpRightOffThePicture", QRect(6, -2, 22, 15), QPoint(0, 1), true,
            {}, true }),
    [](const ::testing::TestParamInfo<PlainCopyCase>& info) { return info.param.name; });

TEST(GdiBlit, PlainCopyOf24BitRowsKeepsTheirBytes)
{
    // A bottom-up 24-bit DIB section copied into another: the rows land
    // upright and the bytes are the source's.
    BITMAPINFO info {};
    info.bmiHeader.biWidth = 5;
    info.bmiHeader.biHeight = 3;
    info.bmiHeader.biBitCount = 24;
    CBitmap from, to;
    void* fromBits = nullptr;
    void* toBits = nullptr;
    ASSERT_TRUE(from.CreateDIBSection(&info, &fromBits));
    // The source is stored bottom row first and the target top row first, so the copy has to
    // reverse the order of rows in memory to keep the picture upright. Both have 15 bytes of
    // pixels in rows padded to 16.
    info.bmiHeader.biHeight = -3;
    ASSERT_TRUE(to.CreateDIBSection(&info, &toBits));
    CDC a, b;
    a.CreateCompatibleDC(nullptr);
    b.CreateCompatibleDC(nullptr);
    a.SelectObject(&from);
    b.SelectObject(&to);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            a.SetPixel(x, y, RGB(x * 50, y * 80, 7));
    ASSERT_TRUE(b.BitBlt(1, 0, 4, 3, &a, 0, 0, SRCCOPY));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(b.GetPixel(x, y), x == 0 ? RGB(0, 0, 0) : RGB((x - 1) * 50, y * 80, 7))
                << x << "," << y;
}

// ---- DIB sections ----

TEST(GdiDib, DibSectionRowsRunBottomUpForPositiveHeight)
{
    // A negative height means the top row comes first in memory. Both orders must look the same
    // through the context and differ only in the bytes.
    for (LONG height : { 2, -2 }) {
        BITMAPINFO info {};
        info.bmiHeader.biWidth = 3;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biBitCount = 24;
        void* bits = nullptr;
        CBitmap dib;
        ASSERT_TRUE(dib.CreateDIBSection(&info, &bits));
        BITMAP bm;
        dib.GetBitmap(&bm);
        EXPECT_EQ(bm.bmWidthBytes, 12) << "rows padded to 4 bytes";
        EXPECT_EQ(bm.bmBits, bits);
        EXPECT_EQ(bm.bmBitsPixel, 24);

        CDC mem;
        mem.CreateCompatibleDC(nullptr);
        mem.SelectObject(&dib);
        mem.SetPixel(0, 0, RGB(255, 0, 0));
        mem.SetPixel(2, 1, RGB(0, 255, 0));
        const auto* b = static_cast<const BYTE*>(bits);
        // Rows are 9 bytes of pixels padded to 12. With two rows stored bottom up, the top one
        // starts at byte 12; stored top down, it starts at byte 0.
        std::size_t topRow = height > 0 ? 12 : 0, bottomRow = height > 0 ? 0 : 12;
        // Pixels are stored blue, green, red, so red reads 0, 0, 255. The pixel at x = 2 starts 6
        // bytes into its row. Drawing through the context must show in the memory `bits` points
        // to.
        EXPECT_EQ((std::vector<BYTE> { b[topRow], b[topRow + 1], b[topRow + 2] }),
            (std::vector<BYTE> { 0, 0, 255 }))
            << height;
        EXPECT_EQ((std::vector<BYTE> { b[bottomRow + 6], b[bottomRow + 7], b[bottomRow + 8] }),
            (std::vector<BYTE> { 0, 255, 0 }))
            << height;
        EXPECT_EQ(mem.GetPixel(0, 0), RGB(255, 0, 0));

        Canvas screen(3, 2);
        screen.dc.BitBlt(0, 0, 3, 2, &mem, 0, 0, SRCCOPY);
        EXPECT_EQ(screen.image.pixel(0, 0), qRgb(255, 0, 0)) << "upright on the screen";
    }
}

TEST(GdiDib, DibSectionRefusesUnsupportedLayouts)
{
    BITMAPINFO info {};
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = 4;
    CBitmap dib;
    for (WORD bits : { 1, 8, 16 }) {
        info.bmiHeader.biBitCount = bits;
        EXPECT_FALSE(dib.CreateDIBSection(&info, nullptr)) << bits;
    }
    info.bmiHeader.biBitCount = 32;
    EXPECT_TRUE(dib.CreateDIBSection(&info, nullptr));
    // The depth is still the 32 bits just accepted, so the zero width is the only reason left to
    // refuse.
    info.bmiHeader.biWidth = 0;
    EXPECT_FALSE(dib.CreateDIBSection(&info, nullptr));
}

// ---- Packed DIBs ----

TEST(GdiDib, PackedDibRoundTrips)
{
    QImage colourful = Pattern(5, 3);
    for (int bits : { 24, 32 }) {
        std::vector<BYTE> dib = PackedDibFromImage(colourful, bits);
        // At 24 bits a row of 5 pixels takes 15 bytes, padded to 16, for 88 bytes in all; at 32
        // bits it takes 20, for 100. Neither has a colour table.
        ASSERT_EQ(dib.size(), 40 + DibRowBytes(5, WORD(bits)) * 3) << bits;
        EXPECT_EQ(PackedDibToImage(dib), colourful) << bits;
    }

    QImage few(6, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            few.setPixel(x, y, (x + y) % 3 == 0 ? qRgb(10, 20, 30) : qRgb(200, 100, 0));
    // Nine pixels need a second byte at one bit each, so the row crosses a byte boundary and is
    // then padded to 4 bytes.
    QImage blackAndWhite(9, 3, QImage::Format_RGB32);
    blackAndWhite.fill(kWhite);
    blackAndWhite.setPixel(2, 1, kBlack);
    for (auto [bits, image] : { std::pair { 1, blackAndWhite }, { 4, few }, { 8, few } }) {
        std::vector<BYTE> dib = PackedDibFromImage(image, bits);
        ASSERT_FALSE(dib.empty()) << bits;
        QImage back = PackedDibToImage(dib);
        // QImage's comparison counts pictures of different formats as unequal, so the result is
        // brought to the original's format first.
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), image) << bits;
        EXPECT_EQ(PackedDibFromImage(back, bits), dib) << "stable on a second trip";
    }
    EXPECT_TRUE(PackedDibFromImage(Pattern(5, 5), 4).empty()) << "more than 16 colours";
}

TEST(GdiDib, ReadsHandMadeDibs)
{
    // 2x2, one bit a pixel, bottom row first: 10 / 01.
    std::vector<BYTE> mono(40 + 8 + 8, 0);
    Put32(mono, 0, 40);
    Put32(mono, 4, 2);
    Put32(mono, 8, 2);
    mono[12] = 1;
    mono[14] = 1;
    const BYTE table[8] = { 0, 0, 0, 0, 255, 255, 255, 0 };
    std::memcpy(&mono[40], table, 8);
    // The colour table follows the header and each row takes 4 bytes, so the bottom row is at 48
    // and the top at 52. 0x80 gives indices 1, 0 and 0x40 gives 0, 1, which makes the top row
    // black, white.
    mono[48] = 0x80;
    mono[52] = 0x40;
    QImage image = PackedDibToImage(mono).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixel(0, 0), kBlack);
    EXPECT_EQ(image.pixel(1, 0), kWhite);
    EXPECT_EQ(image.pixel(0, 1), kWhite);
    EXPECT_EQ(image.pixel(1, 1), kBlack);

    // Run-length encoded: bottom row two 1s, two 2s; top row 0 1 2 as a literal run.
    std::vector<BYTE> rle = SmallIndexedDib();
    // Keeps the header and colour table and drops the raw pixels, so the encoded bytes can follow
    // at offset 56.
    rle.resize(56);
    Put32(rle, 8, 2);
    Put32(rle, 16, BI_RLE8);
    // A pair is a count and a value: 2 1 and 2 2 fill the bottom row with 1 1 2 2. 0 0 ends the
    // line. 0 3 starts three literal pixels, 0 1 2, followed by a filler byte because literal runs
    // take an even number of bytes. 0 1 ends the picture, leaving the top row's fourth pixel
    // unwritten.
    const BYTE runs[] = { 2, 1, 2, 2, 0, 0, 0, 3, 0, 1, 2, 0, 0, 1 };
    rle.insert(rle.end(), std::begin(runs), std::end(runs));
    Put32(rle, 20, sizeof runs);
    QImage decoded = PackedDibToImage(rle);
    ASSERT_EQ(decoded.size(), QSize(4, 2));
    EXPECT_EQ(decoded.pixelIndex(0, 1), 1);
    EXPECT_EQ(decoded.pixelIndex(3, 1), 2);
    EXPECT_EQ(decoded.pixelIndex(1, 0), 1);
    EXPECT_EQ(decoded.pixelIndex(2, 0), 2);

    // 16 bits with 5-6-5 masks.
    std::vector<BYTE> bitfields(40 + 12 + 4, 0);
    Put32(bitfields, 0, 40);
    Put32(bitfields, 4, 1);
    Put32(bitfields, 8, 1);
    bitfields[12] = 1;
    bitfields[14] = 16;
    Put32(bitfields, 16, BI_BITFIELDS);
    // The red, green and blue masks sit between the header and the pixels, which start at 52. The
    // pixel's bytes 00 F8 read as 0xF800, all five red bits, and 31 of 31 must widen to 255 rather
    // than 248.
    Put32(bitfields, 40, 0xF800);
    Put32(bitfields, 44, 0x07E0);
    Put32(bitfields, 48, 0x001F);
    bitfields[52] = 0x00;
    bitfields[53] = 0xF8;
    EXPECT_EQ(PackedDibToImage(bitfields).pixel(0, 0), qRgb(255, 0, 0));
}

TEST(GdiDib, TruncatedOrLyingDibsAreRefused)
{
    // The unchanged DIB must decode, so that in each case below the one change made to it is what
    // causes the refusal.
    ASSERT_FALSE(PackedDibToImage(SmallIndexedDib()).isNull());
    struct Case {
        const char* what;
        std::size_t at; // where to write `value` (or the size to cut to)
        // Each value is written as four bytes. The planes case uses 0x00080002 to set 2 planes and
        // keep 8 bits, which share those bytes. 0x80000000 is the lowest 32-bit height, which has
        // no positive counterpart. The image size of 17 is one more than the 16 bytes of pixels
        // present.
        DWORD value;
        bool cut;
    } cases[] = {
        { "one byte short", 71, 0, true },
        { "header only", 40, 0, true },
        { "three bytes", 3, 0, true },
        { "header size beyond the data", 0, 1000, false },
        { "header size too small", 0, 39, false },
        { "no width", 4, 0, false },
        { "negative width", 4, 0xFFFFFFFF, false },
        { "no height", 8, 0, false },
        { "very wide", 4, 1u << 20, false },
        { "very tall", 8, 0x80000000, false },
        { "two planes", 12, 0x00080002, false },
        { "seven bits", 14, 7, false },
        { "unknown compression", 16, 9, false },
        { "bit fields at 8 bits", 16, BI_BITFIELDS, false },
        { "image size beyond the data", 20, 17, false },
        { "more colours than the bits index", 32, 300, false },
        { "colour table beyond the data", 32, 200, false },
    };
    for (const Case& k : cases) {
        std::vector<BYTE> dib = SmallIndexedDib();
        if (k.cut)
            dib.resize(k.at);
        else
            Put32(dib, k.at, k.value);
        EXPECT_TRUE(PackedDibToImage(dib).isNull()) << k.what;
    }
    std::vector<BYTE> topDownRle = SmallIndexedDib();
    // A height of -4 asks for top-down rows, which is valid for plain pixels but not for
    // run-length encoding.
    Put32(topDownRle, 8, DWORD(-4));
    Put32(topDownRle, 16, BI_RLE8);
    EXPECT_TRUE(PackedDibToImage(topDownRle).isNull()) << "compressed rows must be bottom-up";
    // The length claims 100 bytes, so the null pointer itself must be checked before the header is
    // read.
    EXPECT_TRUE(PackedDibToImage(nullptr, 100).isNull());
}
