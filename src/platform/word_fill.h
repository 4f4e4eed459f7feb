// A run of 32-bit pixels set to one value, the row fill of the 32-bit
// drawing surfaces.
#pragma once

#include <algorithm>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// `count` words from `to` on set to `value` (nothing for a count below 1):
// eight words a pass where the machine can, the last pass ending at the last
// word (it may overlap the one before), so that a row of any length from 4
// on takes no word-by-word tail.
inline void FillWords(std::uint32_t* to, int count, std::uint32_t value)
{
#ifdef __SSE2__
    if (count >= 4) {
        const __m128i four = _mm_set1_epi32(int(value));
        const auto put
            = [four](std::uint32_t* at) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), four); };
        if (count < 8) {
            put(to);
            put(to + (count - 4));
            return;
        }
        std::uint32_t* const lastEight = to + (count - 8);
        for (; to < lastEight; to += 8) {
            put(to);
            put(to + 4);
        }
        put(lastEight);
        put(lastEight + 4);
        return;
    }
#endif
    std::fill_n(to, std::max(count, 0), value);
}
