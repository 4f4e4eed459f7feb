// Auto Trace's raster work: the pixels of a picture as painted that are
// close to a trace colour form a region; the region's edge pixels are
// followed into contours, which are joined, thinned and straightened into
// polylines (device points). The document turns them into line entities.
#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <vector>

struct TracePoint {
    int x = 0;
    int y = 0;
    bool operator==(const TracePoint&) const = default;
};

struct TraceContour {
    std::vector<TracePoint> vertices;
    bool active = true;
};

// The raster: one byte a pixel, by columns (pixel (x, y) at x * height + y);
// 0 marks a pixel of the region still to be traced, 1 anything else.
struct TraceRaster {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
    std::uint8_t& At(int x, int y)
    {
        return bytes[std::size_t(x) * std::size_t(height) + std::size_t(y)];
    }
};

// How much one trace may make: contours beyond the first `contours`, and
// vertices of a contour beyond `vertices`, are left out.
struct TraceLimits {
    std::size_t contours = 20000;
    std::size_t vertices = 100000;
};

// The region: a pixel whose red, green or blue differs from the trace
// colour's by more than the tolerance is not in it.
TraceRaster ThresholdRaster(const QImage& picture, QRgb trace, int tolerance);
// Keeps of the region only its edge pixels (and those on the raster's
// border): a region pixel whose eight neighbours are all in the region
// leaves it.
void KeepRegionEdges(TraceRaster& raster);
// Follows the region's pixels, column by column, into contours of device
// points (offset by left and top). `truncated`, when given, tells whether a
// limit left something out.
std::vector<TraceContour> TraceContours(TraceRaster& raster, int left, int top,
    const TraceLimits& limits = {}, bool* truncated = nullptr);
// Appends to contour `index` the later active contours whose ends lie
// within 4 pixels of its ends (they become inactive), and closes it when
// its ends then lie within 4 pixels.
void JoinContours(std::vector<TraceContour>& contours, std::size_t index);
// The sum of the segment lengths, truncated.
int ContourLength(const std::vector<TracePoint>& vertices);
// Thins runs of vertices closer than 4 pixels, drops the vertices within
// `tolerance` of the chord, and cleans corners of nearly equal direction.
// A closed contour stays closed.
void SimplifyContour(TraceContour& contour, int tolerance);
// The whole of it: contours joined, those of 4 pixels or less dropped, the
// rest simplified, in order.
std::vector<std::vector<TracePoint>> TracePolylines(
    std::vector<TraceContour>& contours, int tolerance);
