// The table of entity type codes: the default name of each kind and its label
// in the object-selection filter, and the kinds whose points can be edited.
#pragma once

#include <span>

inline constexpr int kGroupTypeCode = 92;

struct EntityTypeInfo {
    int code;
    const char* name; // empty when the kind has no default name
    const char* filterLabel; // empty when the filter has no box for it
};

// Every code the program knows, in ascending order.
std::span<const EntityTypeInfo> GetEntityTypeTable();
// The row of a code, or null for a code the table does not hold.
const EntityTypeInfo* FindEntityTypeInfo(int code);
// 1 for the kinds whose points the user can move one by one: 1, 2, 4, 7, 8,
// 11, 12, 27, 34 to 39 and 91.
int IsPointEditableType(int code);
