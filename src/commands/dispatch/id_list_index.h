// Command tables written as rows of id lists ("10487-10502 10543"), indexed
// once by id: each id maps to the first row that lists it.
#pragma once

#include "geometry/id_ranges.h"
#include "platform/types.h"

#include <cstdlib>
#include <unordered_map>

template <typename Row> using IdRowIndex = std::unordered_map<WORD, const Row*>;

// `Row` has a `const char* ids` member.
template <typename Row, std::size_t N> IdRowIndex<Row> IndexRowsByIds(const Row (&rows)[N])
{
    IdRowIndex<Row> index;
    for (const Row& row : rows) {
        ForEachIdRange(row.ids, [&index, &row](long first, long last) {
            for (long id = first; id <= last; ++id)
                index.emplace(WORD(id), &row);
        });
    }
    return index;
}
