// Lists of command ids: fixed tables of ranges, and lists written as in the
// program's tables ("10487-10502 10543"), read into sorted ranges.
#pragma once

#include "platform/types.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

struct IdRange {
    int first;
    int last;
};

template <std::size_t N> bool InIdRanges(const IdRange (&ranges)[N], int id)
{
    return std::any_of(std::begin(ranges), std::end(ranges),
        [id](const IdRange& r) { return id >= r.first && id <= r.last; });
}

// Calls f(first, last) for each id or range of a written list.
template <typename F> void ForEachIdRange(const char* ids, F&& f)
{
    const char* cursor = ids;
    while (*cursor) {
        char* end = nullptr;
        const long first = std::strtol(cursor, &end, 10);
        long last = first;
        if (*end == '-')
            last = std::strtol(end + 1, &end, 10);
        f(first, last);
        cursor = end;
        while (*cursor == ' ')
            ++cursor;
    }
}

// A written list read once; membership by binary search.
class IdList {
public:
    explicit IdList(const char* ids)
    {
        ForEachIdRange(ids, [this](long first, long last) {
            m_ranges.push_back({ WORD(first), WORD(last) });
        });
        std::sort(m_ranges.begin(), m_ranges.end(),
            [](const Range& a, const Range& b) { return a.first < b.first; });
    }
    bool Contains(WORD id) const
    {
        auto it = std::upper_bound(m_ranges.begin(), m_ranges.end(), id,
            [](WORD value, const Range& r) { return value < r.first; });
        return it != m_ranges.begin() && id <= std::prev(it)->last;
    }

private:
    struct Range {
        WORD first, last;
    };
    std::vector<Range> m_ranges;
};
