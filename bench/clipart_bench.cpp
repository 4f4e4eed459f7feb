// Thumbnails for a clip-art catalogue: 500 drawing files, each one's stored
// preview read from its compound file and fitted into a cell of a preview
// page (DrawClipThumbnail: the picture library's reader and DisplayPicture
// onto a device context), beside Qt doing the same work: the same PREVIEW
// stream read from the same files, decoded by QImageReader at the fitted size
// and drawn into the same cells with QPainter. Compare the two times.
#include "clipart/clip_catalog.h"
#include "clipart/clip_thumbnails.h"
#include "document/krd_doc.h"
#include "exchange/import/kd_import.h"
#include "platform/compound_file.h"
#include "platform/dc.h"

#include "bench_qt.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kDrawings = 500;

// The files both benchmarks read. Up to five clips are imported and saved as drawings, then copied
// in turn until there are 500. A clip that fails to import or save is left out. If none succeeds,
// `paths` stays empty, and the benchmarks report an error because their count is 0, not 500.
struct Drawings {
    Drawings()
    {
        // BENCHMARK_MAIN makes no QApplication, so it is made here, before the documents and
        // before either benchmark's page and painter.
        BenchApplication();
        const char* clips[] = { "Signs/stop.wmf", "Arrows/curved.wmf", "Furniture/sofa.wmf",
            "Flow Chart/decision.wmf", "Electrical/lamp.wmf" };
        std::vector<QString> made;
        for (const char* clip : clips) {
            CKrdDoc document;
            document.OnNewDocument();
            document.SetCreatedNew(FALSE);
            CKdImport importer(&document);
            const std::string source = std::string(TESSALY_RESOURCE_DIR) + "/Clipart/" + clip;
            const QString path = dir.filePath(QString("%1.tsy").arg(made.size()));
            if (importer.ImportWmfPath(source.c_str()) > 0
                && document.SaveDrawingFile(path.toUtf8().constData()))
                made.push_back(path);
        }
        for (int i = 0; i < kDrawings && !made.empty(); ++i) {
            const QString path = dir.filePath(QString("drawing%1.tsy").arg(i, 3, 10, QChar('0')));
            // With all five clips made, drawing007.tsy is a copy of made[2], as 7 % 5 = 2.
            QFile::copy(made[std::size_t(i) % made.size()], path);
            paths.push_back(path.toStdString());
        }
    }
    QTemporaryDir dir;
    std::vector<std::string> paths;
};

const Drawings& TheDrawings()
{
    // Built on the first call, which each benchmark makes before its timed loop, so the imports
    // and copies are not measured.
    static const Drawings drawings;
    return drawings;
}

// Cells fill a column from top to bottom, then the next column to the right. The division comes
// before the multiplication, so position kClipCellsPerColumn starts at x = 1 + kClipCellWidth, y =
// 1. Past kClipsPerPage the positions start over, and later thumbnails land on earlier ones.
QRect CellAt(int j)
{
    const int position = j % kClipsPerPage;
    return QRect(1 + position / kClipCellsPerColumn * kClipCellWidth,
        1 + position % kClipCellsPerColumn * kClipCellHeight, kClipCellWidth, kClipCellHeight);
}

void BM_CatalogueThumbnails(benchmark::State& state)
{
    const Drawings& drawings = TheDrawings();
    QImage page(20 * kClipCellWidth, kClipPageHeight, QImage::Format_RGB32);
    int drawn = 0;
    for (auto _ : state) {
        page.fill(Qt::white);
        CDC dc;
        dc.AttachImage(&page);
        // Reset on each pass, so the check after the loop sees the last pass alone.
        drawn = 0;
        for (std::size_t j = 0; j < drawings.paths.size(); ++j) {
            const QRect cell = CellAt(int(j));
            // QRect::right() and bottom() are the last pixel inside, while a RECT ends one past
            // it, hence the + 1.
            drawn += DrawClipThumbnail(drawings.paths[j].c_str(), &dc,
                RECT { cell.left(), cell.top(), cell.right() + 1, cell.bottom() + 1 });
        }
        dc.DetachImage();
        benchmark::DoNotOptimize(page.constBits());
    }
    if (drawn != kDrawings)
        state.SkipWithError("not every thumbnail was drawn");
    state.counters["inked"] = double(InkedPixels(page.convertToFormat(QImage::Format_RGB32)));
}
BENCHMARK(BM_CatalogueThumbnails)->Unit(benchmark::kMillisecond);

void BM_QImageReaderThumbnails(benchmark::State& state)
{
    const Drawings& drawings = TheDrawings();
    QImage page(20 * kClipCellWidth, kClipPageHeight, QImage::Format_RGB32);
    int drawn = 0;
    for (auto _ : state) {
        page.fill(Qt::white);
        QPainter painter(&page);
        drawn = 0;
        for (std::size_t j = 0; j < drawings.paths.size(); ++j) {
            CCompoundFileReader storage;
            std::vector<BYTE> bytes;
            if (!storage.Open(drawings.paths[j].c_str()) || !storage.ReadStream("PREVIEW", bytes))
                continue;
            // QBuffer keeps a pointer to `data`, so `data` must outlive the reader.
            QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
            QBuffer buffer(&data);
            QImageReader reader(&buffer, "bmp");
            const QRect cell = CellAt(int(j)).adjusted(1, 1, -1, -1);
            // A 200x100 preview in a 50x50 cell would become 50x25. The scaled size must be set
            // before read() to take effect.
            const QSize fitted = reader.size().scaled(cell.size(), Qt::KeepAspectRatio);
            reader.setScaledSize(fitted);
            const QImage image = reader.read();
            if (image.isNull())
                continue;
            // Undoes the one-pixel inset, clearing the whole cell.
            painter.fillRect(cell.adjusted(-1, -1, 1, 1), Qt::white);
            // Left-aligned and centred vertically: 25 rows in a cell of 50 start 12 down.
            painter.drawImage(
                QPoint(cell.left(), cell.top() + (cell.height() - fitted.height()) / 2), image);
            ++drawn;
        }
        painter.end();
        benchmark::DoNotOptimize(page.constBits());
    }
    if (drawn != kDrawings)
        state.SkipWithError("not every thumbnail was drawn");
    state.counters["inked"] = double(InkedPixels(page.convertToFormat(QImage::Format_RGB32)));
}
BENCHMARK(BM_QImageReaderThumbnails)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
