// The image export and the colour quantizer, each beside a yardstick doing
// the same work:
// - 100,000 lines exported at 300 pixels per inch to a 24-bit PNG through
//   ExportImageFile (the document's drawing pass into a DIB section, libpng),
//   beside QPainter drawing the same lines with the same pen into a QImage of
//   the same size and QImageWriter writing it as PNG;
// - the octree quantizer (256 colours, and the indexed picture made from its
//   table) on a 4000 x 3000 photo-like picture, beside ImageMagick's
//   `convert -colors 256 +dither` of the same picture (run with QProcess; the
//   benchmark is skipped without it).
#include "context/app_context.h"
#include "document/krd_doc.h"
#include "exchange/export/image_export.h"
#include "platform/dc.h"
#include "raster/color_quantizer.h"
#include "raster/dib_image.h"
#include "raster/picture_export_options.h"
#include "view/krd_view.h"
#include "bench_qt.h"

#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kLines = 100000;
constexpr int kPpi = 300;
constexpr double kSide = 700.0; // world units of the square the lines lie in

struct LineScene {
    CKrdDoc doc;
    CKrdView view { &doc };
    QTemporaryDir dir;
    std::vector<CPoint3D> ends; // two a line

    LineScene()
    {
        BenchApplication();
        view.ResetCamera();
        view.SetDeviceCenter(0.0, 700.0);
        view.UpdateViewTransform();
        doc.SetDrawingUnit(1.0);
        std::mt19937 random(11);
        std::uniform_real_distribution<double> where(0.0, kSide), step(-20.0, 20.0);
        for (int i = 0; i < kLines; ++i) {
            CPoint3D line[2];
            line[0] = CPoint3D(where(random), where(random), 0);
            line[1] = CPoint3D(std::clamp(line[0].x + step(random), 0.0, kSide),
                std::clamp(line[0].y + step(random), 0.0, kSide), 0);
            doc.AddEntity(1, line, 2, "");
            ends.push_back(line[0]);
            ends.push_back(line[1]);
        }
    }
};

LineScene& Scene()
{
    static LineScene scene;
    return scene;
}

void BM_ExportImageFilePng300(benchmark::State& state)
{
    LineScene& scene = Scene();
    const QString path = scene.dir.path() + "/export.png";
    QImage written;
    for (auto _ : state) {
        CPictureExportOptions options;
        options.resolutionMode = 2;
        options.customResolution = kPpi;
        options.antiAliasing = 0;
        options.colorDepth = 3;
        int error = 0;
        if (ExportImageFile(scene.doc, &scene.view, path.toUtf8().constData(), kPictureFormatPng,
                options, nullptr, &error)
            != ImageExportResult::kWritten) {
            state.SkipWithError("the export failed");
            return;
        }
    }
    written.load(path);
    state.counters["width"] = written.width();
    state.counters["height"] = written.height();
    RequireInk(state, written, 100000);
}
BENCHMARK(BM_ExportImageFilePng300)->Unit(benchmark::kMillisecond)->Iterations(3);

// The yardstick: the same lines, mapped as the export maps them (the scale
// of 300 over the screen's pixels per inch, the drawing's box at the
// origin), into a picture of the export's size.
void BM_QPainterQImageWriterPng300(benchmark::State& state)
{
    LineScene& scene = Scene();
    const double screen
        = GetAppContext().screenPixelsPerInch > 0.0 ? GetAppContext().screenPixelsPerInch : 96.0;
    const double scale = kPpi / screen;
    QImage probe(scene.dir.path() + "/export.png");
    const int width = probe.isNull() ? int(kSide * scale) + 4 : probe.width();
    const int height = probe.isNull() ? int(kSide * scale) + 4 : probe.height();
    const QString path = scene.dir.path() + "/yardstick.png";
    for (auto _ : state) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setPen(QPen(Qt::black, 0));
            for (std::size_t i = 0; i + 1 < scene.ends.size(); i += 2) {
                const CPoint3D& a = scene.ends[i];
                const CPoint3D& b = scene.ends[i + 1];
                painter.drawLine(QPointF(a.x * scale + 2, (kSide - a.y) * scale + 2),
                    QPointF(b.x * scale + 2, (kSide - b.y) * scale + 2));
            }
        }
        QImageWriter writer(path, "png");
        if (!writer.write(image)) {
            state.SkipWithError("QImageWriter failed");
            return;
        }
    }
    RequireInk(state, QImage(path), 100000);
}
BENCHMARK(BM_QPainterQImageWriterPng300)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr int kPhotoWidth = 4000;
constexpr int kPhotoHeight = 3000;

// Smooth gradients, a few soft shapes and grain: many near colours, as a
// photograph has.
struct Photo {
    CDibSection section;
    QTemporaryDir dir;
    QString file;
    Photo()
    {
        BenchApplication();
        section.Create(kPhotoWidth, kPhotoHeight, 24);
        QImage image(kPhotoWidth, kPhotoHeight, QImage::Format_RGB888);
        std::mt19937 random(5);
        std::uniform_int_distribution<int> grain(-6, 6);
        for (int y = 0; y < kPhotoHeight; ++y) {
            BYTE* row = section.GetBits() + section.GetStride() * std::size_t(kPhotoHeight - 1 - y);
            uchar* line = image.scanLine(y);
            for (int x = 0; x < kPhotoWidth; ++x) {
                const double u = double(x) / kPhotoWidth, v = double(y) / kPhotoHeight;
                const double blob
                    = std::exp(-((u - 0.6) * (u - 0.6) + (v - 0.4) * (v - 0.4)) * 12.0);
                const int r = int(60 + 150 * v + 40 * blob) + grain(random);
                const int g = int(90 + 100 * u * (1 - v) + 60 * blob) + grain(random);
                const int b = int(200 - 120 * v + 30 * std::sin(u * 20.0)) + grain(random);
                line[3 * x] = uchar(std::clamp(r, 0, 255));
                line[3 * x + 1] = uchar(std::clamp(g, 0, 255));
                line[3 * x + 2] = uchar(std::clamp(b, 0, 255));
                row[3 * x] = line[3 * x + 2];
                row[3 * x + 1] = line[3 * x + 1];
                row[3 * x + 2] = line[3 * x];
            }
        }
        file = dir.path() + "/photo.ppm";
        image.save(file, "PPM");
    }
};

Photo& ThePhoto()
{
    static Photo photo;
    return photo;
}

void BM_OctreeQuantizer256(benchmark::State& state)
{
    Photo& photo = ThePhoto();
    UINT colours = 0;
    for (auto _ : state) {
        CColorQuantizer quantizer(256, 8);
        quantizer.CollectColors(photo.section);
        const std::vector<RGBQUAD> table = quantizer.GetColorTable();
        std::unique_ptr<CDibSection> indexed
            = CreateIndexedSection(photo.section, table.data(), int(table.size()), 8);
        benchmark::DoNotOptimize(indexed.get());
        colours = quantizer.GetColorCount();
    }
    state.counters["colours"] = colours;
}
BENCHMARK(BM_OctreeQuantizer256)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImageMagickColors256(benchmark::State& state)
{
    Photo& photo = ThePhoto();
    const QString convert = QStandardPaths::findExecutable("convert");
    if (convert.isEmpty()) {
        state.SkipWithError("ImageMagick's convert is not installed (imagemagick)");
        return;
    }
    const QString out = photo.dir.path() + "/quantized.bmp";
    for (auto _ : state) {
        QProcess process;
        process.start(convert, { photo.file, "+dither", "-colors", "256", "BMP3:" + out });
        if (!process.waitForFinished(600000) || process.exitCode() != 0) {
            state.SkipWithError("convert failed");
            return;
        }
    }
}
BENCHMARK(BM_ImageMagickColors256)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
