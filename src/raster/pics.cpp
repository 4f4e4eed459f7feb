// The picture library over Qt's image readers and writers.
#include "raster/pics.h"

#include "platform/dc.h"
#include "platform/dib.h"
#include "platform/gdi_objects.h"
#include "raster/dib_utils.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTransform>

#include <cstring>
#include <string>
#include <vector>

namespace {

// CPicture keeps its width and height as short, and this is the largest value that fits.
constexpr int kMaxPictureSide = 32767;
// The most pixels a picture may have: a 16384 x 16384 picture's DIB at
// 24 bits is 768 MiB, under the largest memory block.
constexpr qint64 kMaxPicturePixels = qint64(1) << 28;

// The names are those Qt's readers report. An unrecognised picture has an empty format name and so
// falls through to kPictureNone.
short KindOfFormat(const QByteArray& format)
{
    const QByteArray f = format.toLower();
    if (f == "bmp")
        return kPictureBmp;
    if (f == "jpeg" || f == "jpg")
        return kPictureJpeg;
    if (f == "png")
        return kPicturePng;
    if (f == "gif")
        return kPictureGif;
    if (f == "tif" || f == "tiff")
        return kPictureTiff;
    if (f == "pbm" || f == "pgm" || f == "ppm")
        return kPicturePnm;
    if (f == "ico" || f == "cur")
        return kPictureIcon;
    if (f == "webp")
        return kPictureWebp;
    return kPictureNone;
}

// Gives the depth a picture's DIB is written at. Indexed pictures take the smallest depth that
// holds their colour table: 2 colours give 1 bit, 3 to 16 give 4, 17 or more give 8. Everything
// that is neither mono nor indexed, greyscale and 32-bit images included, is written at 24.
int DibBitCount(const QImage& image)
{
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB)
        return 1;
    if (image.format() == QImage::Format_Indexed8)
        return image.colorCount() <= 2 ? 1 : image.colorCount() <= 16 ? 4 : 8;
    return 24;
}

// The DIB of a picture; pixels that are not opaque are shown over white.
std::vector<BYTE> PackedOf(const CPicture& picture)
{
    QImage image = picture.image;
    // Flattening yields an RGB32 image, so the DIB of a picture with alpha is 24-bit even when its
    // pixels were indexed.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                const int a = qAlpha(c);
                // Blends one channel over white, with 127 added to round to the nearest: v = 0 at
                // a = 128 gives (0 + 32385 + 127) / 255 = 127, and a = 0 gives 255 whatever v is.
                auto mix = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
                flat.setPixel(x, y, qRgb(mix(qRed(c)), mix(qGreen(c)), mix(qBlue(c))));
            }
        image = flat;
    }
    return PackedDibFromImage(image, DibBitCount(image));
}

// The common last step for new pictures: it refuses null images (a failed read or conversion
// arrives here as one) and sides that do not fit a short. The caller owns the result and gives it
// back through ClosePicture.
CPicture* Finish(QImage image, short type)
{
    if (image.isNull() || image.width() > kMaxPictureSide || image.height() > kMaxPictureSide)
        return nullptr;
    auto* picture = new CPicture;
    picture->width = short(image.width());
    picture->height = short(image.height());
    picture->bitsPerPixel = DibBitCount(image);
    picture->type = type;
    // Moved last, because the size and depth above are still read from the image.
    picture->image = std::move(image);
    return picture;
}

// Shared by the file and memory openers. The reader must already be set to decide by content,
// because the format it reports settles the picture's type.
CPicture* Read(QImageReader& reader)
{
    const short type = KindOfFormat(reader.format());
    if (type == kPictureNone)
        return nullptr;
    // The size comes from the picture's header, so an oversized picture is refused before its
    // pixels are decoded: 20000 x 20000 is 400 million pixels, over the limit of 268,435,456. A
    // format that cannot tell its size beforehand gives an invalid one, and only the side check in
    // Finish applies.
    const QSize size = reader.size();
    if (size.isValid()
        && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide
            || qint64(size.width()) * size.height() > kMaxPicturePixels))
        return nullptr;
    // Pixels stay as stored; an orientation tag in the file does not turn them.
    reader.setAutoTransform(false);
    return Finish(reader.read(), type);
}

} // namespace

BOOL CPics::DisplayPicture(CPicture* picture, CDC* dc, const RECT& rect)
{
    if (!picture || picture->image.isNull())
        return FALSE;
    return DisplayPicturePart(
        picture, dc, rect, RECT { 0, 0, picture->image.width(), picture->image.height() });
}

// Draws by one of two routes: a picture with a transparent colour is repacked as a DIB on each
// call and drawn by DrawDib with that colour, any other goes through a device bitmap kept with the
// picture. An empty target is refused, but one with right below left is passed on with its
// negative width.
BOOL CPics::DisplayPicturePart(CPicture* picture, CDC* dc, const RECT& rect, const RECT& source)
{
    if (!picture || !dc || picture->image.isNull() || rect.right == rect.left
        || rect.bottom == rect.top)
        return FALSE;
    // QRect's corners are inclusive, hence the -1: a source from 0 to 100 becomes 0 to 99, 100
    // pixels wide. The intersection trims the source to the image while the target keeps its size,
    // so what remains is stretched over the whole target.
    const QRect from = QRect(QPoint(int(source.left), int(source.top)),
                           QPoint(int(source.right) - 1, int(source.bottom) - 1))
        & picture->image.rect();
    if (from.isEmpty())
        return FALSE;
    if (picture->transparent) {
        const QImage part
            = from == picture->image.rect() ? picture->image : picture->image.copy(from);
        // At 24 bits each pixel carries its colour itself, not an index into a table.
        std::vector<BYTE> packed = PackedDibFromImage(part, 24);
        // An empty DIB and a failed allocation both leave the block null, so the early return
        // below has nothing to free.
        HGLOBAL block = packed.empty() ? nullptr : GlobalAlloc(GHND, packed.size());
        if (!block)
            return FALSE;
        std::memcpy(GlobalLock(block), packed.data(), packed.size());
        GlobalUnlock(block);
        const BOOL drawn = DrawDib(dc, block, &rect, TRUE, picture->transparentColor);
        GlobalFree(block);
        return drawn;
    }
    // The device bitmap is made at the first draw and reused afterwards. Code that changes the
    // image must also clear the bitmap, or the old pixels go on being drawn. If creation fails
    // nothing is kept, and the next draw tries again.
    if (!picture->bitmap) {
        auto bitmap = std::make_shared<CBitmap>();
        if (!bitmap->CreateFromImage(picture->image))
            return FALSE;
        picture->bitmap = std::move(bitmap);
    }
    CDC memory;
    if (!memory.CreateCompatibleDC(dc, picture->bitmap.get()))
        return FALSE;
    return dc->StretchBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
        &memory, from.left(), from.top(), from.width(), from.height(), SRCCOPY);
}

// Makes a new picture, owned by the caller, large enough for the whole turned image; corners the
// source does not cover stay white. The source picture is left as it was.
CPicture* CPics::RotatedCopy(const CPicture* picture, double degrees)
{
    if (!picture || picture->image.isNull())
        return nullptr;
    const QImage source = picture->image.convertToFormat(QImage::Format_RGB32);
    QTransform turn;
    turn.rotate(degrees);
    // The box may start at negative coordinates: a 100 x 50 picture turned by 90 degrees covers x
    // from -50 to 0 and y from 0 to 100, giving a 50 x 100 image.
    const QRect bounds = turn.mapRect(QRectF(source.rect())).toAlignedRect();
    if (bounds.width() > kMaxPictureSide || bounds.height() > kMaxPictureSide)
        return nullptr;
    QImage turned(bounds.size(), QImage::Format_RGB32);
    turned.fill(Qt::white);
    {
        QPainter painter(&turned);
        // Without smoothing, no blended colours arise at the edges, so the transparent colour
        // copied below still matches its pixels exactly.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        // The shift must be set before the turn is combined with it: points are then turned first
        // and moved second, which brings the box's corner to (0, 0).
        painter.translate(-bounds.topLeft());
        painter.setTransform(turn, true);
        painter.drawImage(0, 0, source);
    }
    CPicture* copy = Finish(std::move(turned), picture->type);
    if (copy) {
        copy->transparent = picture->transparent;
        copy->transparentColor = picture->transparentColor;
    }
    return copy;
}

// A colour has its top byte zero and is never negative, so -1 can only mean no picture or a point
// outside it.
LONG CPics::GetPixel(const CPicture* picture, int x, int y)
{
    if (!picture || !picture->image.valid(x, y))
        return -1;
    const QRgb c = picture->image.pixel(x, y);
    return LONG(RGB(qRed(c), qGreen(c), qBlue(c)));
}

// Judges by the file's content, not its extension, and does not decode the pixels.
short CPics::PictureType(const char* path)
{
    if (!path || !*path)
        return kPictureNone;
    QImageReader reader(QString::fromLocal8Bit(path));
    reader.setDecideFormatFromContent(true);
    return KindOfFormat(reader.format());
}

CPicture* CPics::OpenPicture(const char* path, int)
{
    if (!path || !*path)
        return nullptr;
    QImageReader reader(QString::fromLocal8Bit(path));
    reader.setDecideFormatFromContent(true);
    return Read(reader);
}

CPicture* CPics::OpenPictureData(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return nullptr;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return Read(reader);
}

void CPics::ClosePicture(CPicture* picture)
{
    delete picture;
}

// Builds the whole DIB just to measure it. CopyDib packs the picture the same way, so this is the
// number of bytes its address must have room for.
std::size_t CPics::GetDibSize(const CPicture* picture)
{
    return picture ? PackedOf(*picture).size() : 0;
}

BOOL CPics::CopyDib(const CPicture* picture, void* address)
{
    if (!picture || !address)
        return FALSE;
    const std::vector<BYTE> packed = PackedOf(*picture);
    if (packed.empty())
        return FALSE;
    std::memcpy(address, packed.data(), packed.size());
    return TRUE;
}

// The block is only locked and read; it stays the caller's to free. The two integers are ignored.
CPicture* CPics::CreatePicture(HGLOBAL dib, int, int)
{
    if (CheckDibBlock(dib) != DibProblem::kOk)
        return nullptr;
    const void* data = GlobalLock(dib);
    QImage image = PackedDibToImage(static_cast<const BYTE*>(data), GlobalSize(dib));
    GlobalUnlock(dib);
    return Finish(std::move(image), kPictureBmp);
}

void CPics::AssignPicture(const CPicture* source, CPicture* target)
{
    if (source && target && source != target)
        *target = *source;
}

// Replaces the caller's pointer with one into a buffer that all calls share. The caller must not
// free it, and it holds only until the next successful call. On FALSE the pointer is unchanged.
BOOL CPics::ConvertTo8BPP(BYTE** dib)
{
    static std::vector<BYTE> converted;
    if (!dib || !*dib)
        return FALSE;
    const BYTE* data = *dib;
    const DWORD headerSize = DibHeaderSize(data);
    const WORD bits = DibHeaderBitCount(data);
    if (bits > 8 || headerSize < kCoreHeaderBytes)
        return FALSE;
    // The caller's block is locked and sized by its header: measure it.
    const LONG w = GetDibWidth(data);
    const LONG h = GetDibHeight(data);
    // The bits' offset covers the header and colour table; the rows follow. The height is negative
    // in a top-down DIB, so its magnitude is used.
    const std::size_t size = std::size_t(DibHeaderBits(data) - data)
        + DibRowBytes(w, bits) * std::size_t(h < 0 ? -h : h);
    if (CheckPackedDib(data, size) != DibProblem::kOk)
        return FALSE;
    const QImage image = PackedDibToImage(data, size);
    std::vector<BYTE> out = PackedDibFromImage(image, 8);
    if (out.empty())
        return FALSE;
    // Replaced only once the new DIB is complete, so a caller may pass the previous result back
    // in.
    converted = std::move(out);
    *dib = converted.data();
    return TRUE;
}

// Takes words as on a command line: the first is skipped, the last two are the input BMP and the
// output file, and options stand between. Returns 0 on success, 1 for bad arguments and 2 when
// reading or writing fails.
int CPics::JpegEncoder(int count, const char* const* words)
{
    if (count < 3 || !words)
        return 1;
    bool grey = false;
    bool progressive = false;
    int quality = 75;
    int i = 1;
    for (; i < count - 2; ++i) {
        const std::string word = words[i] ? words[i] : "";
        if (word == "-grayscale") {
            grey = true;
        } else if (word == "-progressive") {
            // The value must come before the two file names. With 5 words, "-quality" at 1 passes
            // (2 < 3) and the value at 2 is consumed; with 4 words, 2 < 2 fails and the call
            // returns 1.
            progressive = true;
        } else if (word == "-quality" && i + 1 < count - 2) {
            char* end = nullptr;
            const long q = std::strtol(words[++i], &end, 10);
            // The end pointer must reach the end of the word, so "80x" is refused rather than read
            // as 80.
            if (!end || *end || q < 0 || q > 100)
                return 1;
            quality = int(q);
        } else {
            return 1;
        }
    }
    const char* input = words[count - 2];
    const char* output = words[count - 1];
    if (!input || !output)
        return 1;
    QImageReader reader(QString::fromLocal8Bit(input), "bmp");
    QImage image = reader.read();
    if (image.isNull())
        return 2;
    if (grey)
        image = image.convertToFormat(QImage::Format_Grayscale8);
    QImageWriter writer(QString::fromLocal8Bit(output), "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    return writer.write(image) ? 0 : 2;
}

BOOL CPics::SaveDIBSECTIONasPNG(
    HGLOBAL dib, const char* path, const PicsSaveOptions& options, const RGBQUAD* table, int count)
{
    if (!path || CheckDibBlock(dib) != DibProblem::kOk)
        return FALSE;
    const void* data = GlobalLock(dib);
    QImage image = PackedDibToImage(static_cast<const BYTE*>(data), GlobalSize(dib));
    GlobalUnlock(dib);
    if (image.isNull())
        return FALSE;
    // The caller's table takes the place of the DIB's own only for 8-bit indexed images. If it is
    // shorter than the old one, black fills the rest so that no pixel's index falls outside it.
    if (table && count > 0 && image.format() == QImage::Format_Indexed8) {
        QList<QRgb> colours;
        for (int i = 0; i < count && i < 256; ++i)
            colours << qRgb(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
        while (colours.size() < image.colorCount())
            colours << qRgb(0, 0, 0);
        image.setColorTable(colours);
    }
    if (options.transparentFlag) {
        const QRgb key = qRgb(GetRValue(options.transparentColor),
            GetGValue(options.transparentColor), GetBValue(options.transparentColor));
        // An indexed image only needs its matching table entries made transparent, which keeps it
        // indexed. This runs after the table was replaced, so the key is compared with the new
        // colours.
        if (image.format() == QImage::Format_Indexed8) {
            QList<QRgb> colours = image.colorTable();
            for (QRgb& c : colours)
                if ((c & 0xFFFFFF) == (key & 0xFFFFFF))
                    c = qRgba(qRed(c), qGreen(c), qBlue(c), 0);
            image.setColorTable(colours);
        } else {
            // Other formats need an alpha channel first. The comparison masks alpha out, and a
            // matching pixel becomes 0, fully transparent black.
            image = image.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < image.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    if ((row[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                        row[x] = 0;
            }
        }
    }
    QImageWriter writer(QString::fromLocal8Bit(path), "png");
    writer.setProgressiveScanWrite(options.interlace != 0);
    return writer.write(image) ? TRUE : FALSE;
}
