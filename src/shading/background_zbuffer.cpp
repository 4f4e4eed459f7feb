/*
 * Keeps one block of depths for a rectangle plus a table of pointers to its rows. Allocate either
 * reuses both or builds both anew, and Free empties both, so the row pointers match the block they
 * point into.
 */
#include "shading/background_zbuffer.h"

#include <cstdint>
#include <new>

namespace {

// No larger than the image the object's picture is kept in can be.
constexpr std::uint64_t kMaxBytes = 0x7FFFFFFF;

} // namespace

BOOL CBackgroundZBuffer::Allocate(int left, int top, int right, int bottom)
{
    const std::int64_t width = std::int64_t(right) - left + 1;
    const std::int64_t height = std::int64_t(bottom) - top + 1;
    // An unchanged size keeps the old depths as they are, so whoever fills the buffer has to reset
    // them first.
    if (HasBlocks() && width == m_width && height == m_height) {
        m_left = left;
        m_top = top;
        return TRUE;
    }
    Free();
    if (width <= 0 || height <= 0 || std::uint64_t(width * height) * 4 > kMaxBytes)
        return FALSE;
    try {
        m_values.assign(std::size_t(width * height), 0.0f);
        m_rows.resize(std::size_t(height));
    } catch (const std::bad_alloc&) {
        Free();
        return FALSE;
    }
    for (std::int64_t j = 0; j < height; ++j)
        m_rows[std::size_t(j)] = m_values.data() + j * width;
    m_left = left;
    m_top = top;
    m_width = int(width);
    m_height = int(height);
    return TRUE;
}

void CBackgroundZBuffer::Free()
{
    std::vector<float>().swap(m_values);
    std::vector<float*>().swap(m_rows);
    m_width = 0;
    m_height = 0;
}
