// The frame a symbol of the sibling product's drawings is placed in: the
// missing frame points completed from the symbol's size, and the numbers
// that map the symbol's coordinates into the frame.
#pragma once

#include "geometry/point3d.h"

// What the record reader maps with, in this order.
struct SymbolFrameResult {
    double originX = 0.0;
    double originY = 0.0;
    double baseLength = 0.0;
    double scale = 0.0;
    // The base direction, dy / length first.
    double baseSin = 0.0;
    double baseCos = 0.0;
    // The left side, from P2 towards P0 in x and from P0 towards P2 in y,
    // over the frame height; the right side likewise from P3 to P1.
    double leftX = 0.0;
    double leftY = 0.0;
    double rightX = 0.0;
    double rightY = 0.0;
};

// `points` holds four frame points: insertion point, end of the base line,
// upper left and upper right corner; those from index `count` on are
// completed in place. With scale mode 1 and two or more points entered the
// symbol keeps its size and the base line is pulled to its width. Widths
// and heights not above 0 count as 0.001.
void ComputeSymbolFrame(double width, double height, CPoint3D* points, int count, int scaleMode,
    SymbolFrameResult& result);
