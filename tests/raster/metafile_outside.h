// The outside word on a metafile's picture: libwmf's wmf2svg or libemf2svg's
// emf2svg-conv turns the file into SVG, librsvg's rsvg-convert rasterises it
// at a given size; pictures are compared by the overlap of their inked
// (non-white) pixels.
#pragma once

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <string>

namespace test_support {

// The file rendered by the outside tools at width x height; a null image
// with `why` set when a tool is missing or fails.
inline QImage OutsideRender(
    const std::string& file, bool enhanced, int width, int height, std::string* why)
{
    const QString converter = QStandardPaths::findExecutable(enhanced ? "emf2svg-conv" : "wmf2svg");
    const QString rsvg = QStandardPaths::findExecutable("rsvg-convert");
    if (converter.isEmpty() || rsvg.isEmpty()) {
        *why = "missing emf2svg-conv, wmf2svg or rsvg-convert (tools/install-deps)";
        return QImage();
    }
    const QString in = QString::fromStdString(file);
    const QString svg = in + ".svg";
    const QString png = in + ".png";
    QProcess run;
    if (enhanced)
        run.start(converter, { "-i", in, "-o", svg });
    else
        run.start(converter, { "-o", svg, in });
    if (!run.waitForFinished(60000) || run.exitCode() != 0) {
        *why = "converter failed: " + run.readAllStandardError().toStdString();
        return QImage();
    }
    QProcess raster;
    raster.start(rsvg,
        { "-w", QString::number(width), "-h", QString::number(height), "-b", "white", "-o", png,
            svg });
    if (!raster.waitForFinished(60000) || raster.exitCode() != 0) {
        *why = "rsvg-convert failed: " + raster.readAllStandardError().toStdString();
        return QImage();
    }
    QImage image(png);
    if (image.isNull())
        *why = "no picture from rsvg-convert";
    return image.convertToFormat(QImage::Format_RGB32);
}

inline bool Inked(QRgb c)
{
    return qRed(c) < 160 || qGreen(c) < 160 || qBlue(c) < 160;
}

// Intersection over union of the inked pixels of two pictures of one size
// (1 when neither has any).
inline double InkOverlap(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 0.0;
    long both = 0, either = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const bool ia = Inked(a.pixel(x, y));
            const bool ib = Inked(b.pixel(x, y));
            both += ia && ib;
            either += ia || ib;
        }
    return either == 0 ? 1.0 : double(both) / double(either);
}

} // namespace test_support
