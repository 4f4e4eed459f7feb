// Clip thumbnails in their cells: pictures fitted, metafiles stretched, the
// raised cell's shadow, and files that draw nothing.
#include "clipart/clip_thumbnails.h"

#include "clipart_fixture.h"
#include "document/krd_doc.h"
#include "exchange/import/kd_import.h"
#include "platform/dc.h"

#include "../support/metafile_builder.h"

using clipart_test::ClipArtTest;

namespace {

// Draws clips with DrawClipThumbnail and cell frames with DrawClipCellFrame into a picture in
// memory, then checks the pixels. Canvas joins a CDC to a QImage filled with one colour: a test
// draws through dc and then measures with BoxOf or reads single pixels, and the fill colour shows
// what the drawing left alone. The dc draws into image through a pointer, so image is declared
// before it and is destroyed after it. FitRectToPicture, which needs no canvas, is checked on its
// numbers alone.
struct Canvas {
    Canvas(int width, int height, QRgb fill)
        : image(width, height, QImage::Format_RGB32)
    {
        image.fill(fill);
        dc.AttachImage(&image);
    }
    // The box of the pixels of `colour`.
    QRect BoxOf(QRgb colour) const
    {
        // Starts as a null rectangle, which |= simply replaces with the first matching pixel. A
        // colour that does not occur gives a null QRect back.
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                    box |= QRect(x, y, 1, 1);
        return box;
    }
    QImage image;
    CDC dc;
};

constexpr QRgb kGrey = 0xFF808080;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;

// A placeable metafile of one green square filling its box (0..100).
test_support::Bytes GreenSquareWmf()
{
    test_support::WmfBuilder wmf;
    wmf.WindowOrg(0, 0);
    wmf.WindowExt(100, 100);
    wmf.Pen(5, 0, 0); // no pen
    // Pure green reads the same in the metafile's blue-green-red order and in QRgb's order, so
    // kGreen matches it without conversion.
    wmf.Brush(0, 0x00FF00);
    // Objects are selected by the order in which they were made: 0 is the pen, 1 the brush.
    wmf.Select(0);
    wmf.Select(1);
    // Goes one unit past the window's 100, because the right and bottom edges of a rectangle are
    // not part of its fill.
    wmf.Rectangle(0, 0, 101, 101);
    return wmf.Placeable(0, 0, 100, 100);
}

} // namespace

TEST(ClipFit, PicturesKeepTheirProportions)
{
    struct Case {
        int width, height;
        RECT expected;
    };
    // The cell of 86 x 89 shrunk by its white frame: (1, 1)-(85, 88), 84 x 87.
    const Case cases[] = {
        { 172, 89, { 1, 23, 85, 66 } }, // 84 x 43, centred vertically
        { 40, 200, { 1, 1, 18, 88 } }, // 17 x 87, from the left edge
        { 84, 87, { 1, 1, 85, 88 } },
        { 10, 10, { 1, 1, 85, 88 } }, // enlarged: 84 wide, 84 high, centred
    };
    for (const Case& c : cases) {
        // The rectangle goes in as the space available and comes back as the space the picture
        // takes. For 172 x 89 the width limits: 84 * 89 / 172 = 43 high, and (87 - 43) / 2 = 22
        // puts the top at 23. For 40 x 200 the height limits: 87 * 40 / 200 = 17 wide, kept at the
        // left edge.
        RECT rect { 1, 1, 85, 88 };
        FitRectToPicture(c.width, c.height, rect);
        // The enlarged picture is checked by its size and its top, not against the rectangle in
        // the table.
        if (c.width == 10) {
            EXPECT_EQ(rect.right - rect.left, 84);
            EXPECT_EQ(rect.bottom - rect.top, 84);
            EXPECT_EQ(rect.top, 2); // (87 - 84) / 2 below the top
            continue;
        }
        EXPECT_EQ(rect.left, c.expected.left) << c.width << "x" << c.height;
        EXPECT_EQ(rect.top, c.expected.top) << c.width << "x" << c.height;
        EXPECT_EQ(rect.right, c.expected.right) << c.width << "x" << c.height;
        EXPECT_EQ(rect.bottom, c.expected.bottom) << c.width << "x" << c.height;
    }
}

TEST_F(ClipArtTest, PictureClipIsFittedIntoAWhiteCell)
{
    const QString path = SourcePath("Signs/wide.png");
    // The same proportions as the first case of the fitting test, so the numbers worked out there
    // apply here.
    WritePicture(path, QSize(172, 89), kRed);
    Canvas canvas(100, 100, kGrey);
    ASSERT_TRUE(DrawClipThumbnail(FromQString(path), &canvas.dc, RECT { 0, 0, 86, 89 }));
    // QRect takes a width and a height: the fitted rectangle (1, 23)-(85, 66) is 84 x 43.
    EXPECT_EQ(canvas.BoxOf(kRed), QRect(1, 23, 84, 43));
    EXPECT_EQ(canvas.image.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    // (85, 88) is the last pixel of the 86 x 89 cell and (86, 89) the first one diagonally outside
    // it, which has to keep the canvas colour.
    EXPECT_EQ(canvas.image.pixel(85, 88) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(canvas.image.pixel(86, 89) & 0xFFFFFF, kGrey & 0xFFFFFF);
}

TEST_F(ClipArtTest, WindowsAndEnhancedMetafileClipsAreStretchedOverTheCell)
{
    // The extension is in capitals on purpose: the kind of clip must be recognised in either case.
    const QString wmf = SourcePath("Shapes/square.WMF");
    // The pointer and the length come from two calls that build the same bytes. Both temporaries
    // live to the end of the statement, and QByteArray makes its own copy.
    WriteBytes(wmf,
        QByteArray(reinterpret_cast<const char*>(GreenSquareWmf().data()),
            qsizetype(GreenSquareWmf().size())));
    test_support::EmfBuilder builder;
    builder.Brush(1, 0, 0x00FF00);
    builder.Select(1);
    // Without a pen there is no outline, so the green box measured below is that of the fill
    // alone.
    builder.Select(0x80000008); // NULL_PEN
    builder.Rectangle(0, 0, 200, 50);
    const test_support::Bytes emfBytes = builder.Metafile(200, 50);
    const QString emf = SourcePath("Shapes/bar.emf");
    WriteBytes(emf,
        QByteArray(reinterpret_cast<const char*>(emfBytes.data()), qsizetype(emfBytes.size())));
    for (const QString& path : { wmf, emf }) {
        Canvas canvas(100, 100, kGrey);
        // The cell is again 86 x 89 but away from the origin, so a drawing that ignored the cell's
        // position would miss the corner checked below.
        ASSERT_TRUE(DrawClipThumbnail(FromQString(path), &canvas.dc, RECT { 10, 5, 96, 94 }))
            << path.toStdString();
        const QRect green = canvas.BoxOf(kGreen);
        // The whole cell from its top-left corner to the white frame's inside,
        // whatever the clip's proportions.
        EXPECT_EQ(green.topLeft(), QPoint(10, 5)) << path.toStdString();
        // At least the 84 x 87 inside of the frame has to be covered. The upper limits leave a
        // little room for rounding but keep the green within the cell, whose last pixel is (95,
        // 93).
        EXPECT_GE(green.width(), 84) << path.toStdString();
        EXPECT_GE(green.height(), 87) << path.toStdString();
        EXPECT_LE(green.right(), 94) << path.toStdString();
        EXPECT_LE(green.bottom(), 93) << path.toStdString();
    }
}

TEST_F(ClipArtTest, ClipsThatDoNotReadLeaveTheCellAsItWas)
{
    const test_support::Bytes good = GreenSquareWmf();
    // The metafile header claims more words than the file holds.
    test_support::Bytes overlong = good;
    // The placeable header takes 22 bytes, and the file size in words stands 6 bytes into the
    // standard metafile header behind it.
    test_support::Set32(overlong, 22 + 6, 100000);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        { "Bad/missing.png", QByteArray() },
        { "Bad/text.png", "not a picture" },
        { "Bad/text.wmf", "not a metafile at all, not even close" },
        { "Bad/text.TSY", "not a drawing" },
        { "Bad/long.wmf",
            QByteArray(
                reinterpret_cast<const char*>(overlong.data()), qsizetype(overlong.size())) },
    };
    for (const Case& c : cases) {
        const QString path = SourcePath(c.name);
        // A case without bytes is never written, which is how "missing.png" comes to name no file.
        if (!c.bytes.isEmpty())
            WriteBytes(path, c.bytes);
        Canvas canvas(100, 100, kGrey);
        EXPECT_FALSE(DrawClipThumbnail(FromQString(path), &canvas.dc, RECT { 0, 0, 86, 89 }))
            << c.name;
        EXPECT_EQ(canvas.BoxOf(kGrey), QRect(0, 0, 100, 100)) << c.name;
    }
}

TEST_F(ClipArtTest, DrawingClipShowsItsStoredPreview)
{
    CKrdDoc document;
    document.OnNewDocument();
    document.SetCreatedNew(FALSE);
    CKdImport importer(&document);
    const QString shipped = QString(TESSALY_TEST_DATA) + "/../../resources/Clipart/Signs/stop.wmf";
    // A real clip is imported so that the saved drawing has something to show in its preview; an
    // import that brings in nothing ends the test here.
    ASSERT_GT(importer.ImportWmfPath(shipped.toUtf8().constData()), 0);
    const QString path = SourcePath("Drawings/stop.TSY");
    // SourcePath only builds a name, and the drawing is not saved through the fixture's writers,
    // which make the folder themselves.
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(document.SaveDrawingFile(path.toUtf8().constData()));
    Canvas canvas(100, 100, kGrey);
    ASSERT_TRUE(DrawClipThumbnail(FromQString(path), &canvas.dc, RECT { 0, 0, 86, 89 }));
    // The 120-pixel square preview fitted into the cell's inside, 84 pixels
    // square, centred from top to bottom; the stop sign's red fills much of it.
    const QRect red = canvas.BoxOf(0xFFC81E1E);
    // The inside of the cell is 84 x 87, so the square has 3 rows to spare. (87 - 84) / 2 = 1 of
    // them lies above it, which puts its top at y = 2.
    EXPECT_TRUE(QRect(1, 2, 84, 84).contains(red))
        << red.x() << "," << red.y() << " " << red.width() << "x" << red.height();
    EXPECT_GT(red.width(), 70);
    // Row 1 is that spare row: inside the cell but above the preview, so it has to be white.
    EXPECT_EQ(canvas.image.pixel(40, 1) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(ClipCellFrame, RaisedCellHasAShadowFourPixelsWide)
{
    // This is a plain TEST without the fixture's SetUp, so it has to check for the application
    // itself.
    clipart_test::EnsureApplication();
    Canvas canvas(100, 100, kGrey);
    RECT rect { 0, 0, 86, 89 };
    // DrawClipCellFrame changes the rectangle it is given to the space inside the frame: the face
    // covers columns 0 to 81, and the inside left after a one-pixel frame is 1 to 81, the right
    // end not included.
    DrawClipCellFrame(&canvas.dc, rect, false, CellLook::kRaised);
    // The face, framed in blue, ends 4 pixels short of the right and the bottom.
    EXPECT_EQ(canvas.BoxOf(0xFF0000FF), QRect(0, 0, 82, 85));
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.right, 81);
    for (int x = 82; x < 86; ++x)
        EXPECT_EQ(canvas.image.pixel(x, 40) & 0xFFFFFF, 0u) << x;
    EXPECT_EQ(canvas.image.pixel(86, 40) & 0xFFFFFF, kGrey & 0xFFFFFF);
    for (int y = 85; y < 89; ++y)
        EXPECT_EQ(canvas.image.pixel(40, y) & 0xFFFFFF, 0u) << y;
    // The shadow starts 4 pixels in from the top and the left.
    EXPECT_EQ(canvas.image.pixel(84, 3) & 0xFFFFFF, kGrey & 0xFFFFFF);
    EXPECT_EQ(canvas.image.pixel(84, 4) & 0xFFFFFF, 0u);
    EXPECT_EQ(canvas.image.pixel(3, 87) & 0xFFFFFF, kGrey & 0xFFFFFF);

    Canvas selected(100, 100, kGrey);
    RECT cell { 0, 0, 86, 89 };
    // A selected raised cell is framed at its full size: the blue reaches all of 86 x 89, and the
    // inside ends at 89 - 1 = 88.
    DrawClipCellFrame(&selected.dc, cell, true, CellLook::kRaised);
    EXPECT_EQ(selected.BoxOf(0xFF0000FF), QRect(0, 0, 86, 89));
    EXPECT_EQ(cell.left, 1);
    EXPECT_EQ(cell.bottom, 88);
}
