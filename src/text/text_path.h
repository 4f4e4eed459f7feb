// A path a text is laid along: its points and length table in a buffer of
// its own, and the points at fractions or distances along it.
#pragma once

#include "geometry/path_mapping.h"
#include "geometry/point3d.h"

#include <vector>

class CKrdDoc;

struct TextPath {
    std::vector<CPoint3D> buffer;
    int count = 0;
    int start = 0;
    int table = 0;
    // 1 when entity `id` gave a path of two points or more; `message` gets
    // the reason of a refusal the caller may show.
    int Load(CKrdDoc* document, int id, int reverse, int* message);
    double Length() const { return count > 0 ? buffer[std::size_t(table + count - 1)].x : 0.0; }
    CPoint3D At(double fraction) const;
    // At a distance along and across (to the left); past either end the
    // end segment goes on.
    CPoint3D AtLength(double distance, double across = 0.0) const;
    const CPoint3D& First() const { return buffer[std::size_t(start)]; }
    const CPoint3D& Last() const { return buffer[std::size_t(start + count - 1)]; }
};
