// The application's line-style table: one record for each line type from
// -12 to 9, kept in the profile sections "Smartline%4d" of their types.
#pragma once

#include "geometry/line_style_record.h"
#include "platform/cstring.h"

#include <vector>

inline constexpr int kFirstLineStyle = -12;
inline constexpr int kLastLineStyle = 9;

// The record a type starts with when the profile holds none for it; a dash
// type's pattern length is `dashScale`.
LineStyleRecord DefaultLineStyle(int type, double dashScale);
// The profile section of a type: "Smartline" and the type in four places.
CString LineStyleSection(int type);
// All 22 records, each from its section when the section has a "type" key,
// else the default.
std::vector<LineStyleRecord> ReadLineStyles(double dashScale);
// Every record into the section of its type, in the profile's own format.
void WriteLineStyles(const std::vector<LineStyleRecord>& styles);
