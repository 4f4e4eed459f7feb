// Picture adjustments over the picture's QImage.
#include "raster/picture_adjust.h"

#include "raster/pics.h"

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>

namespace {

// Results are limited here before they reach qRgb, which keeps just the low 8 bits of each
// channel: 260 would otherwise come out as 4, a near black.
int Clamp(int value)
{
    return std::clamp(value, 0, 255);
}

// The picture at 32 bits, ready to be changed.
bool Prepare(CPicture* picture)
{
    // False also covers a null picture and one without pixels, so callers may touch the image only
    // after true.
    if (!picture || picture->image.isNull())
        return false;
    // The pixel loops cast scan lines to QRgb, which holds only for 32-bit rows; indexed or 24-bit
    // pictures must be converted first.
    if (picture->image.format() != QImage::Format_RGB32)
        picture->image = picture->image.convertToFormat(QImage::Format_RGB32);
    // Tested again because a conversion that runs out of memory yields a null image.
    return !picture->image.isNull();
}

// Runs last, once the pixels are written. The depth is set to 24, the colour bits of an RGB32
// pixel, although each takes 32 bits in memory.
void Finish(CPicture* picture)
{
    picture->bitsPerPixel = 24;
    picture->bitmap.reset();
}

// A 3 x 3 kernel in the middle of a 5 x 5 one.
ImageFilter5x5 Centre(std::initializer_list<int> nine, int divisor, int offset)
{
    ImageFilter5x5 filter {};
    int i = 0;
    for (const int c : nine) {
        // Entry i lands one row and one column in: 0 goes to index 6, the middle entry 4 to 12,
        // and 8 to 18. The outer ring stays 0 and is skipped when the filter runs.
        filter.coefficients[(1 + i / 3) * 5 + 1 + i % 3] = c;
        ++i;
    }
    filter.divisor = divisor;
    filter.offset = offset;
    return filter;
}

// Coefficients that add up to the divisor keep flat areas as they are (Sharpen: 5 - 4 = 1; Detail:
// 10 - 4 = 6). Those that add up to 0 leave only the offset there. An unknown kind leaves the
// filter untouched.
bool FilterOfKind(int kind, ImageFilter5x5& filter)
{
    switch (kind) {
    case 1: // Smooth
        filter = Centre({ 1, 1, 1, 1, 1, 1, 1, 1, 1 }, 9, 0);
        return true;
    case 2: // Smooth+
        filter = {};
        std::fill(std::begin(filter.coefficients), std::end(filter.coefficients), 1);
        filter.divisor = 25;
        return true;
    case 3: { // Blur: the binomial 1 4 6 4 1 in both directions
        const int row[5] = { 1, 4, 6, 4, 1 };
        filter = {};
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                filter.coefficients[y * 5 + x] = row[y] * row[x];
        // The row adds up to 16, so the products add up to 16 * 16 = 256.
        filter.divisor = 256;
        return true;
    }
    case 4: // Sharpen
        filter = Centre({ 0, -1, 0, -1, 5, -1, 0, -1, 0 }, 1, 0);
        return true;
    case 5: // Detail
        filter = Centre({ 0, -1, 0, -1, 10, -1, 0, -1, 0 }, 6, 0);
        return true;
    case 6: // Edge Enhance
        filter = Centre({ -1, -1, -1, -1, 10, -1, -1, -1, -1 }, 2, 0);
        return true;
    case 7: // Edge Enhance+
        filter = Centre({ -1, -1, -1, -1, 9, -1, -1, -1, -1 }, 1, 0);
        return true;
    case 8: // Find Edges
        filter = Centre({ -1, -1, -1, -1, 8, -1, -1, -1, -1 }, 1, 0);
        return true;
    case 9: // Contour: dark edges on white
        // Flat areas give 0 + 255, white. A pixel of 100 among neighbours of 110 gives 800 - 880 =
        // -80, so 175.
        filter = Centre({ -1, -1, -1, -1, 8, -1, -1, -1, -1 }, 1, 255);
        return true;
    case 10: // Emboss
        // The pixel minus its upper left neighbour, about a middle grey: 120 beside 100 gives 20 +
        // 128 = 148.
        filter = Centre({ -1, 0, 0, 0, 1, 0, 0, 0, 0 }, 1, 128);
        return true;
    default:
        return false;
    }
}

} // namespace

void AdjustBrightnessContrast(CPicture* picture, int brightness, int contrast)
{
    if (!Prepare(picture))
        return;
    QImage& image = picture->image;
    // A contrast below -100 counts as -100, since a negative scale would invert the picture.
    const int scale = std::max(0, 100 + contrast);
    // Brightness comes after the stretch, so contrast does not scale it. With contrast 50 and
    // brightness 10, 200 becomes 72 * 150 / 100 + 128 + 10 = 246.
    auto map = [&](int v) { return Clamp((v - 128) * scale / 100 + 128 + brightness); };
    int table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = map(v);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb(table[qRed(row[x])], table[qGreen(row[x])], table[qBlue(row[x])]);
    }
    Finish(picture);
}

// The filter is settled before the picture is prepared, so a refused request leaves even its pixel
// format alone.
bool ApplyImageFilter(CPicture* picture, int kind, const ImageFilter5x5* custom)
{
    ImageFilter5x5 filter {};
    if (kind == 0) {
        if (!custom)
            return false;
        filter = *custom;
    } else if (!FilterOfKind(kind, filter)) {
        return false;
    }
    if (!Prepare(picture))
        return false;
    const int divisor = filter.divisor == 0 ? 1 : filter.divisor;
    // Sums read from this copy; reading the target would mix in pixels already filtered above and
    // to the left.
    const QImage source = picture->image.copy();
    QImage& target = picture->image;
    const int w = source.width(), h = source.height();
    for (int y = 0; y < h; ++y) {
        auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Custom coefficients may take the full int range, so the 25 products are summed in 64
            // bits.
            std::int64_t sum[3] = { 0, 0, 0 };
            for (int j = 0; j < 5; ++j) {
                // The edge pixels repeat beyond the picture.
                const auto* in = reinterpret_cast<const QRgb*>(
                    source.constScanLine(std::clamp(y + j - 2, 0, h - 1)));
                for (int i = 0; i < 5; ++i) {
                    const int c = filter.coefficients[j * 5 + i];
                    if (c == 0)
                        continue;
                    const QRgb p = in[std::clamp(x + i - 2, 0, w - 1)];
                    sum[0] += std::int64_t(c) * qRed(p);
                    sum[1] += std::int64_t(c) * qGreen(p);
                    sum[2] += std::int64_t(c) * qBlue(p);
                }
            }
            // The offset is added before the limit, so negative sums still count; limiting first
            // would turn them all into 0 and lose Contour's dark lines.
            out[x] = qRgb(Clamp(int(sum[0] / divisor) + filter.offset),
                Clamp(int(sum[1] / divisor) + filter.offset),
                Clamp(int(sum[2] / divisor) + filter.offset));
        }
    }
    Finish(picture);
    return true;
}

void ConvertPictureToGray(CPicture* picture)
{
    if (!Prepare(picture))
        return;
    QImage& image = picture->image;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The weights add up to 1000 and the 500 rounds to nearest, so white stays 255 and no
            // limit is needed. Pure red gives (76245 + 500) / 1000 = 76.
            const int g
                = (qRed(row[x]) * 299 + qGreen(row[x]) * 587 + qBlue(row[x]) * 114 + 500) / 1000;
            row[x] = qRgb(g, g, g);
        }
    }
    Finish(picture);
}
