// tessaly-thumbnailer: the picture a file manager shows of a drawing. It
// reads the drawing's "PREVIEW" stream (the BMP file image the program saves
// with every drawing, read by the same checked reader as the program's open
// dialog) and writes it as a PNG file, scaled down to fit SIZE pixels when it
// is larger.
//
//   tessaly-thumbnailer -s SIZE INPUT OUTPUT
//
// Exit status 0 when OUTPUT was written; otherwise 1 with a message, and no
// OUTPUT is left behind.
#include "platform/cstring.h"
#include "platform/dib.h"
#include "platform/global_memory.h"
#include "raster/dib_image.h"

#include <QImage>
#include <QSaveFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Fail(const char* what, const char* path)
{
    std::fprintf(stderr, "tessaly-thumbnailer: %s: %s\n", what, path);
    return 1;
}

bool ReadSize(const char* text, int* size)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!end || *end || value < 1 || value > 4096)
        return false;
    *size = int(value);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int size = 0;
    if (argc != 5 || std::strcmp(argv[1], "-s") != 0 || !ReadSize(argv[2], &size)) {
        std::fprintf(stderr, "usage: tessaly-thumbnailer -s SIZE INPUT OUTPUT\n");
        return 2;
    }
    const char* input = argv[3];
    const char* output = argv[4];
    CDibImage preview;
    preview.LoadPreview(CString(input));
    QImage image;
    if (HGLOBAL dib = preview.GetDib()) {
        // The image keeps the picture; the lock only reads it.
        const GlobalBlock::Guard lock(dib);
        image = PackedDibToImage(static_cast<const BYTE*>(lock.data()), lock.size());
    }
    if (image.isNull())
        return Fail("no preview picture in the drawing", input);
    if (image.width() > size || image.height() > size)
        image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QSaveFile file(QString::fromLocal8Bit(output));
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
        return Fail("cannot write the picture", output);
    return 0;
}
