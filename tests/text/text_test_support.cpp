/*
 * Builds the drawing surface, the view and the reference pictures that the text engine tests
 * compare against. A test draws through a canvas whose device context writes straight into its
 * image, then counts ink, meaning pixels that are not white. Reference outlines come from the same
 * font file by way of Qt and are painted without antialiasing. The comparisons therefore work on
 * plain pixel colours, either exactly or with a one-pixel tolerance.
 */
#include "text_test_support.h"

#include "glyph_reference.h"
#include "platform/glyph_outline.h"

#include <QPainter>
#include <QRawFont>

#include <cstdio>

namespace text_test {

std::string WithFont(
    const std::string& text, const char* face, int weight, int italic, const char* tail)
{
    char digits[16];
    // Weight 400 upright gives "4000000034": three digits of weight, one for italic, then six
    // fixed characters. The face name follows directly, with no separator.
    std::snprintf(digits, sizeof digits, "%03d%d000034", weight, italic);
    return text + '\x14' + digits + face + tail;
}

Canvas::Canvas(int width, int height)
    : image(width, height, QImage::Format_RGB32)
{
    // QImage leaves new pixels uninitialised, and the ink counts need a white ground.
    image.fill(kWhite);
    dc.AttachImage(&image);
}

int Canvas::Ink() const
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != kWhite;
    return count;
}

QRect Canvas::InkBox() const
{
    // A null rectangle united with a pixel is that pixel, so a blank canvas returns a null box.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kWhite)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Device y is height - zoom * y: at zoom 1 and height 200, world y 40 lands on row 160. The
// inverse divides by zoom, which must not be zero.
void SetZoom(TestViewPort& view, double zoom, double height)
{
    view.zoom = zoom;
    view.forward = CMatrix4(
        zoom, 0.0, 0.0, 0.0, 0.0, -zoom, 0.0, height, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    view.inverse = CMatrix4(1 / zoom, 0.0, 0.0, 0.0, 0.0, -1 / zoom, 0.0, height / zoom, 0.0, 0.0,
        1.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    view.cached = view.forward;
}

QPainterPath ExpectedTextPath(
    const char* face, const std::string& text, double scale, double x, double y)
{
    const LOGFONT font = FontLog(face, 400, 0);
    const QRawFont raw(QString::fromStdString(GlyphFontFile(font)), 1000);
    QPainterPath result;
    double pen = 0;
    const QString string = QString::fromStdString(text);
    for (const QChar c : string) {
        const QList<quint32> glyphs = raw.glyphIndexesForString(QString(c));
        if (glyphs.isEmpty())
            continue;
        QPainterPath glyph = raw.pathForGlyph(glyphs[0]);
        // Qt applies the later call first, so the glyph is scaled and then moved. With x 100, pen
        // 500 and scale 0.04 it starts at 120.
        QTransform t;
        t.translate(x + pen * scale, y);
        t.scale(scale, scale);
        result.addPath(t.map(glyph));
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
        // Advances are rounded to whole font units before scaling, so the rounding does not depend
        // on the zoom.
        pen += std::round(advances[0].x());
    }
    // With the default odd-even rule, overlapping contours would cancel out into holes.
    result.setFillRule(Qt::WindingFill);
    return result;
}

void CompareWithPicture(const QImage& image, const char* name)
{
    const QString path = QString(TESSALY_TEST_DATA) + "/text/" + name;
    const QImage expected(path);
    if (expected.isNull()) {
        image.save(name);
        ADD_FAILURE() << "no picture " << path.toStdString();
        return;
    }
    // Both sides are converted so that the stored file's pixel format does not count; a single
    // differing pixel still fails.
    if (expected.convertToFormat(QImage::Format_RGB32) != image.convertToFormat(QImage::Format_RGB32)) {
        image.save(name);
        ADD_FAILURE() << "differs from " << path.toStdString() << ", written to " << name;
    }
}

bool GlyphsOnTop(const QImage& plain, const QImage& drawn)
{
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != kWhite && plain.pixel(x, y) != drawn.pixel(x, y))
                return false;
    return true;
}

int CountColour(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour ? 1 : 0;
    return n;
}

QImage ExpectedImage(const QPainterPath& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kWhite);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(path, Qt::black);
    // The outline is drawn over the fill with a one-pixel pen.
    painter.strokePath(path, QPen(Qt::black, 0));
    return image;
}

double Mismatch(const QImage& a, const QImage& b)
{
    // A pixel of one image matches when the other has ink at it or at one of
    // its eight neighbours: the two rasterisers put pixel centres half a
    // pixel apart.
    auto near = [](const QImage& image, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.valid(x + dx, y + dy) && image.pixel(x + dx, y + dy) != kWhite)
                    return true;
        return false;
    };
    int either = 0;
    int differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const bool inA = a.pixel(x, y) != kWhite;
            const bool inB = b.pixel(x, y) != kWhite;
            either += inA || inB;
            // A pixel adds at most one here, since ink in both images always matches. With 200
            // pixels inked in either and 3 unmatched, the result is 0.015.
            differ += (inA && !near(b, x, y)) || (inB && !near(a, x, y));
        }
    }
    // Two blank images give 0, a perfect match, so callers also need to check that there is ink.
    return either ? double(differ) / either : 0.0;
}

double ReferenceCapitalHeight(const char* face)
{
    const GlyphReference h = ReadGlyphReference(GlyphFontFile(FontLog(face, 400, 0)), 'H');
    return h.valid ? (h.box[3] - h.box[1]) * 1000.0 / h.unitsPerEm : 0.0;
}

TextEngineTest::TextEngineTest()
{
    settings.activeDocument = &doc;
    view.document = &doc;
}

} // namespace text_test
