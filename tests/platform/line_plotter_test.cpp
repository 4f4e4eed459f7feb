// Thin lines plotted straight onto a surface (the device context's line fast
// path) against the same lines covered in a mask and painted through the
// clip: the same pixels for every mix mode, clip and surface, whether a line
// lies inside the clip, runs across its edge or misses it.
#include "gdi_test_support.h"
#include "platform/raster.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 48;
constexpr int kHeight = 40;
constexpr COLORREF kPen = RGB(200, 30, 90);
constexpr COLORREF kBack = RGB(250, 240, 10);

struct LineCase {
    const char* name;
    QPoint a, b;
    std::vector<int> dashes; // empty for a solid pen
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::vector<LineCase>& Lines()
{
    static const std::vector<LineCase> lines = {
        { "Shallow", { 4, 10 }, { 40, 17 }, {} },
        { "ShallowBack", { 40, 17 }, { 4, 10 }, {} },
        { "Steep", { 20, 2 }, { 26, 37 }, {} },
        { "SteepUp", { 26, 37 }, { 19, 2 }, {} },
        { "Diagonal", { 3, 3 }, { 36, 36 }, {} },
        { "HalfSlope", { 5, 30 }, { 25, 20 }, {} },
        { "Horizontal", { 2, 5 }, { 45, 5 }, {} },
        { "HorizontalBack", { 45, 20 }, { 2, 20 }, {} },
        { "HorizontalThroughTheHole", { 0, 15 }, { kWidth - 1, 15 }, {} },
        { "HorizontalFromFarAway", { -300, 30 }, { 400, 30 }, {} },
        { "HorizontalBackFromFarAway", { 400, 9 }, { -300, 9 }, {} },
        { "HorizontalAboveThePicture", { 3, -2 }, { 40, -2 }, {} },
        { "HorizontalBelowThePicture", { -5, kHeight + 3 }, { 40, kHeight + 3 }, {} },
        { "HorizontalOnTheBottomRow", { -5, kHeight - 1 }, { kWidth + 9, kHeight - 1 }, {} },
        { "HorizontalDashed", { 1, 22 }, { 46, 22 }, { 4, 3 } },
        { "HorizontalDashedBackThroughTheHole", { 46, 14 }, { 1, 14 }, { 5, 2, 1, 2 } },
        { "HorizontalDashedFromFarAway", { -301, 18 }, { 400, 18 }, { 4, 3 } },
        { "HorizontalDashedBackFromFarAway", { 399, 26 }, { -300, 26 }, { 2, 5 } },
        { "HorizontalDashedBelowThePicture", { 2, kHeight + 2 }, { 30, kHeight + 2 }, { 3, 3 } },
        { "Vertical", { 44, 1 }, { 44, 38 }, {} },
        { "ZeroLength", { 12, 12 }, { 12, 12 }, {} },
        { "OnePixel", { 30, 8 }, { 31, 8 }, {} },
        { "CornerToCorner", { 0, 0 }, { kWidth - 1, kHeight - 1 }, {} },
        { "AcrossLeftEdge", { -9, 4 }, { 14, 19 }, {} },
        { "AcrossBottomEdge", { 30, 30 }, { 36, 55 }, {} },
        { "ThroughFromFarAway", { -300, -140 }, { 400, 200 }, {} },
        { "EndOnTheEdge", { 10, 20 }, { kWidth, 25 }, {} },
        { "Outside", { -20, -5 }, { -2, -30 }, {} },
        { "Dashed", { 2, 33 }, { 45, 12 }, { 3, 2 } },
        { "DashedSteep", { 8, 1 }, { 14, 38 }, { 5, 1, 1, 1 } },
    };
    return lines;
}

struct ClipCase {
    const char* name;
    QRegion region;
};

std::vector<ClipCase> Clips()
{
    QRegion holed = QRegion(4, 4, 40, 32) - QRegion(16, 12, 12, 12);
    return {
        { "Whole", QRegion(0, 0, kWidth, kHeight) },
        { "InnerRect", QRegion(8, 6, 30, 26) },
        { "Holed", holed },
        // Clips reaching past the picture, or beside it: the plotter keeps
        // to what both hold.
        { "PastThePicture", QRegion(-10, 20, kWidth + 30, 40) },
        { "BesideThePicture", QRegion(kWidth + 5, -3, 10, 10) },
    };
}

QImage Noise(QImage::Format format)
{
    QImage noise = gdi_test::NoiseImage(kWidth, kHeight, 11);
    return format == QImage::Format_RGB32 ? noise : noise.convertToFormat(format);
}

gdi::Ink MakeInk(int rop2, bool opaque)
{
    gdi::Ink ink;
    ink.rop2 = rop2;
    ink.pen = kPen;
    ink.background = kBack;
    ink.opaque = opaque;
    return ink;
}

int Differences(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return count;
}

class LinePlotterTable : public ::testing::TestWithParam<LineCase> { };

TEST_P(LinePlotterTable, PlotsWhatTheMaskPaints)
{
    const LineCase& line = GetParam();
    for (QImage::Format format : { QImage::Format_RGB32, QImage::Format_RGB888 }) {
        const QImage start = Noise(format);
        for (const ClipCase& clip : Clips()) {
            const gdi::ClipSpans spans(clip.region);
            for (int rop2 = R2_BLACK; rop2 <= R2_WHITE; ++rop2)
                for (bool opaque : { false, true })
                    for (bool includeEnd : { false, true }) {
                        SCOPED_TRACE(std::string(format == QImage::Format_RGB32 ? "RGB32" : "RGB888")
                            + ", clip " + clip.name + ", mix mode " + std::to_string(rop2)
                            + (opaque ? ", opaque" : ", transparent")
                            + (includeEnd ? ", with its end" : ""));
                        const gdi::Ink ink = MakeInk(rop2, opaque);

                        QImage expected = start;
                        gdi::Surface expectedSurface = gdi::SurfaceOf(expected);
                        gdi::Mask mask(expected.rect());
                        gdi::LineStyle maskStyle;
                        maskStyle.dashes = line.dashes;
                        maskStyle.opaqueGaps = opaque;
                        gdi::PlotLine(mask, line.a, line.b, maskStyle, includeEnd);
                        gdi::Paint(expectedSurface, mask, spans, ink);

                        QImage actual = start;
                        gdi::Surface actualSurface = gdi::SurfaceOf(actual);
                        gdi::LinePlotter plotter(
                            actualSurface, spans, gdi::LineInk(ink, actualSurface.mono));
                        gdi::LineStyle plotStyle;
                        plotStyle.dashes = line.dashes;
                        plotStyle.opaqueGaps = opaque;
                        plotter.Plot(line.a, line.b, plotStyle, includeEnd);

                        ASSERT_EQ(Differences(actual, expected), 0);
                        // The pattern goes on from where the line left it.
                        EXPECT_EQ(plotStyle.position, maskStyle.position);
                    }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, LinePlotterTable, ::testing::ValuesIn(Lines()),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// A line drawn where the picture already holds something: a line inside the
// clip (straight onto the rows) changes its own pixels and nothing else.
TEST(LinePlotter, ALineInsideTheClipChangesOnlyItsPixels)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    gdi::Surface surface = gdi::SurfaceOf(image);
    const gdi::ClipSpans spans(QRegion(image.rect()));
    ASSERT_TRUE(spans.IsRect());
    gdi::LinePlotter plotter(surface, spans, gdi::LineInk(MakeInk(R2_COPYPEN, false), false));
    gdi::LineStyle style;
    plotter.Plot(QPoint(2, 3), QPoint(12, 7), style);
    // Steps of 10 along x and 4 along y: y at step i is 3 + round(0.4 i),
    // halves up; the last pixel is left out.
    const int rows[] = { 3, 3, 4, 4, 5, 5, 5, 6, 6, 7 };
    int painted = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool onLine = x >= 2 && x < 12 && rows[x - 2] == y;
            const QRgb want = onLine ? qRgb(200, 30, 90) : qRgb(255, 255, 255);
            painted += onLine ? 1 : 0;
            ASSERT_EQ(image.pixel(x, y), want) << "at (" << x << ", " << y << ")";
        }
    EXPECT_EQ(painted, 10);
}

} // namespace

// A row below the picture that the clip still holds: nothing is written past
// the picture's last row (here the rows of a larger image that follow it).
TEST(LinePlotter, ARowBelowThePictureWritesNothingPastIt)
{
    QImage whole(kWidth, kHeight + 8, QImage::Format_RGB32);
    whole.fill(Qt::white);
    QImage picture(whole.bits(), kWidth, kHeight, whole.bytesPerLine(), QImage::Format_RGB32);
    gdi::Surface surface = gdi::SurfaceOf(picture);
    const gdi::ClipSpans spans(QRegion(-10, 20, kWidth + 30, 40) - QRegion(20, 30, 4, 4));
    gdi::LinePlotter plotter(surface, spans, gdi::LineInk(MakeInk(R2_COPYPEN, false), false));
    for (int y : { kHeight, kHeight + 3 }) {
        gdi::LineStyle style;
        plotter.Plot(QPoint(-5, y), QPoint(kWidth + 5, y), style, true);
    }
    for (int y = kHeight; y < whole.height(); ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(whole.pixel(x, y), qRgb(255, 255, 255)) << "at (" << x << ", " << y << ")";
}
