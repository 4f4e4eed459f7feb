// The depth buffer a shaded object is rendered against: one float a pixel
// of the object's device rectangle, the depth of the nearest of the
// object's own surfaces (smaller is nearer), kEmptyDepth where none is.
#pragma once

#include "platform/types.h"

#include <vector>

inline constexpr float kEmptyDepth = 1.0e30f;

class CBackgroundZBuffer {
public:
    // Sizes the buffer to the rectangle (edges inclusive). The blocks are
    // kept, and only the origin moves, while the size is unchanged; else
    // they are made anew, zero-filled. FALSE, with no blocks, when they
    // cannot be had (or would be larger than a picture can be).
    BOOL Allocate(int left, int top, int right, int bottom);
    void Free();

    bool HasBlocks() const { return !m_values.empty(); }
    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Row j (0 is the top row); row j starts at value j x width.
    float* Row(int j) { return m_rows[std::size_t(j)]; }
    const float* Row(int j) const { return m_rows[std::size_t(j)]; }
    const float* Values() const { return m_values.data(); }

private:
    std::vector<float> m_values;
    std::vector<float*> m_rows;
    int m_left = 0, m_top = 0, m_width = 0, m_height = 0;
};
