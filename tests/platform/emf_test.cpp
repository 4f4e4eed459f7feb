// The enhanced-metafile context: what it records for lines, fills, mapping
// and text, read back record by record, and what it refuses.
#include "../support/emf_records.h"
#include "platform/dc.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

using test_support::emf::Metafile;
using test_support::emf::Read;
using test_support::emf::Stroke;

// Draws through a CDC that records an enhanced metafile, then reads the written file back and
// checks what it holds. The recording tests share one order: create the context, draw, put the old
// objects back, close, and only then read, since the closed file is what FileBytes hands to Read.
// The shapes come back in drawing order, so a test can pick them by index once it has asserted the
// file's frame and the number of shapes. The remaining tests cover creation with bad arguments,
// which fails at once, and a path that cannot be written, which fails only on closing.
QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(EnhMetafileDC, RecordsLinesAndFillsWithTheirPenAndBrush)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("picture.emf");
    CDC dc;
    ASSERT_TRUE(dc.CreateEnhMetafile(file.toUtf8().constData(), CSize(400, 200), 576));
    EXPECT_FALSE(dc.IsPrinting()) << "a metafile is no print job";
    // The resolution and size given at creation come back as the device's own, so drawing code can
    // scale to the picture as it would to a printer.
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 576);
    EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 400);
    EXPECT_EQ(dc.GetDeviceCaps(VERTRES), 200);
    // A metafile context takes drawing without StartDoc; asking for a print job on it is an error.
    EXPECT_EQ(dc.StartDoc("picture"), SP_ERROR);

    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* oldPen = dc.SelectObject(&red);
    dc.MoveTo(10, 20);
    dc.LineTo(300, 150);
    CBrush blue(RGB(0, 0, 255));
    CBrush* oldBrush = dc.SelectObject(&blue);
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    // The returned red pen is not kept: oldPen already holds the context's first pen, and that is
    // the one to put back. The pens and the brush are destroyed before dc, so they must be out of
    // the context by then.
    dc.SelectObject(&black);
    dc.Rectangle(50, 60, 150, 110);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    ASSERT_TRUE(dc.CloseEnhMetafile());
    EXPECT_FALSE(dc.CloseEnhMetafile()) << "closed once";

    const Metafile m = Read(FileBytes(file));
    ASSERT_TRUE(m.framed);
    EXPECT_EQ(m.handles, 5u);
    // The line, then the rectangle filled and outlined.
    ASSERT_EQ(m.shapes.size(), 3u);
    const Stroke& line = m.shapes[0];
    // A colour keeps red in its lowest byte, so RGB(255, 0, 0) reads as 0x0000FF and the blue
    // brush below as 0xFF0000.
    EXPECT_EQ(line.pen, 0x0000FFu);
    EXPECT_EQ(line.brush, 0xFFFFFFFFu) << "a line fills nothing";
    ASSERT_GE(line.points.size(), 2u);
    EXPECT_EQ(line.points.front(), QPoint(10, 20));
    EXPECT_EQ(line.points.back(), QPoint(300, 150));
    const Stroke& fill = m.shapes[1];
    EXPECT_EQ(fill.paint, 62u);
    EXPECT_EQ(fill.brush, 0xFF0000u);
    const Stroke& outline = m.shapes[2];
    EXPECT_EQ(outline.paint, 64u);
    EXPECT_EQ(outline.pen, 0x000000u);
    for (const Stroke* box : { &fill, &outline }) {
        // Starts as a null rectangle, which a union ignores, and grows by a one-unit square per
        // point, so the result is the box around the points with both edges included.
        QRect around;
        for (QPoint p : box->points)
            around |= QRect(p, QSize(1, 1));
        // The right and bottom edges are left out, as on the screen.
        EXPECT_EQ(around, QRect(QPoint(50, 60), QPoint(149, 109)));
    }
    // The line alone sets these bounds: it runs from (10, 20) to (300, 150), and the rectangle
    // lies inside that.
    EXPECT_EQ(m.bounds, QRect(QPoint(10, 20), QPoint(300, 150)));
}

TEST(EnhMetafileDC, TheMappingPlacesTheWindowInThePicture)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("mapped.emf");
    CDC dc;
    ASSERT_TRUE(dc.CreateEnhMetafile(file.toUtf8().constData(), CSize(120, 40), 576));
    // The extents count only in a mode that leaves them free. Both are 120 by 40, so the scale is
    // 1 and only the origin moves things: x = 0 lands at 0 - (-10) = 10, and x = 100 at 110.
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(-10, -10);
    dc.SetWindowExt(120, 40);
    dc.SetViewportExt(120, 40);
    dc.MoveTo(0, 0);
    dc.LineTo(100, 0);
    ASSERT_TRUE(dc.CloseEnhMetafile());
    const Metafile m = Read(FileBytes(file));
    ASSERT_TRUE(m.framed);
    ASSERT_EQ(m.shapes.size(), 1u);
    EXPECT_EQ(m.shapes[0].points.front(), QPoint(10, 10));
    EXPECT_EQ(m.shapes[0].points.back(), QPoint(110, 10));
}

TEST(EnhMetafileDC, TextIsRecordedAsFilledGlyphsInTheTextColour)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("text.emf");
    CDC dc;
    ASSERT_TRUE(dc.CreateEnhMetafile(file.toUtf8().constData(), CSize(600, 200), 576));
    CFont font;
    // A negative height asks for letters of 80 units, not for a line cell of that height.
    font.CreateFont(-80, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    CFont* oldFont = dc.SelectObject(&font);
    // With a transparent background no box is painted behind the text, so each recorded shape can
    // be expected in the text colour.
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 128, 0));
    dc.TextOut(20, 40, "Tessaly");
    // Measured while the font is still selected; after the old font is back the extent would be
    // that of another font.
    const CSize cell = dc.GetTextExtent("Tessaly");
    dc.SelectObject(oldFont);
    ASSERT_TRUE(dc.CloseEnhMetafile());
    const Metafile m = Read(FileBytes(file));
    ASSERT_TRUE(m.framed);
    ASSERT_FALSE(m.shapes.empty());
    QRect around;
    for (const Stroke& s : m.shapes) {
        EXPECT_EQ(s.brush, 0x008000u);
        for (QPoint p : s.points)
            around |= QRect(p, QSize(1, 1));
    }
    // The glyphs fill the text's cell from (20, 40) on, 80 units a letter.
    EXPECT_GE(around.left(), 20);
    EXPECT_GE(around.top(), 40);
    EXPECT_LE(around.right(), 20 + cell.cx);
    EXPECT_LE(around.bottom(), 40 + cell.cy);
    EXPECT_GT(around.width(), cell.cx * 8 / 10);
    // The word has a capital and a descender, so its glyphs span most of the 80 units.
    EXPECT_GT(around.height(), 60);
}

// One set of arguments for CreateEnhMetafile, with a single thing wrong in each case.
struct RefusalCase {
    const char* name;
    bool emptyPath;
    CSize size;
    int dpi;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class EnhMetafileRefusal : public ::testing::TestWithParam<RefusalCase> { };

TEST_P(EnhMetafileRefusal, MakesNoContextAndNoFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("refused.emf");
    CDC dc;
    EXPECT_FALSE(dc.CreateEnhMetafile(
        GetParam().emptyPath ? "" : file.toUtf8().constData(), GetParam().size, GetParam().dpi));
    // A refused creation leaves nothing open, so closing fails too.
    EXPECT_FALSE(dc.CloseEnhMetafile());
    EXPECT_FALSE(QFile::exists(file));
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, EnhMetafileRefusal,
    ::testing::Values(RefusalCase { "NoPath", true, CSize(10, 10), 576 },
        RefusalCase { "NoWidth", false, CSize(0, 10), 576 },
        RefusalCase { "NegativeHeight", false, CSize(10, -1), 576 },
        RefusalCase { "NoResolution", false, CSize(10, 10), 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EnhMetafileDC, AFileThatCannotBeWrittenIsReported)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("no/such/folder/picture.emf");
    CDC dc;
    // The missing folder does not stop creation; the failure shows only when the file is closed.
    ASSERT_TRUE(dc.CreateEnhMetafile(file.toUtf8().constData(), CSize(10, 10), 576));
    dc.MoveTo(0, 0);
    dc.LineTo(5, 5);
    EXPECT_FALSE(dc.CloseEnhMetafile());
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
