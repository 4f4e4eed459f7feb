// Makes the symbol library that ships with the program: every placeable
// metafile of the clip-art folder given first (one sub-folder a category)
// becomes a drawing of the same name in the folder given second, its
// figures imported as entities, its preview stored as drawings store theirs.
// Run by the build (see src/CMakeLists.txt); prints what it could not make.
#include "document/krd_doc.h"
#include "exchange/import/kd_import.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_symbols CLIPART-FOLDER SYMBOL-FOLDER\n");
        return 2;
    }
    const QDir clipArt(QString::fromLocal8Bit(argv[1]));
    const QDir symbols(QString::fromLocal8Bit(argv[2]));
    int failed = 0;
    int made = 0;
    for (const QString& category :
        clipArt.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir from(clipArt.filePath(category));
        const QString to = symbols.filePath(category);
        QDir().mkpath(to);
        for (const QFileInfo& clip : from.entryInfoList({ "*.wmf" }, QDir::Files, QDir::Name)) {
            CKrdDoc document;
            document.OnNewDocument();
            // A drawing with content of its own keeps a preview picture.
            document.SetCreatedNew(FALSE);
            CKdImport importer(&document);
            const QString target = to + "/" + clip.completeBaseName() + ".tsy";
            if (importer.ImportWmfPath(clip.filePath().toUtf8().constData()) <= 0
                || !document.SaveDrawingFile(target.toUtf8().constData())) {
                std::fprintf(
                    stderr, "make_symbols: %s was not made\n", target.toUtf8().constData());
                ++failed;
                continue;
            }
            ++made;
        }
    }
    std::printf("make_symbols: %d drawings in %s\n", made, argv[2]);
    return failed == 0 && made > 0 ? 0 : 1;
}
