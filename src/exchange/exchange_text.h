// What the DXF reader and writer share: the line-type names, numbers that
// never follow the user's locale, and the Windows-1252 of the file against
// the UTF-8 of the drawing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// DXF colour number 7, the contrasting colour (white on a dark screen, black
// on a light one): in the drawing it is black on the paper, kept apart from
// the palette's black so that an export writes 7 again.
inline constexpr std::uint32_t kDxfContrastColor = 0x01000000;

// The DXF names of an entity's line-type byte (13 of them); a byte outside
// the table gives the first, "CONTINUOUS".
inline constexpr int kDxfLineTypeCount = 13;
const char* DxfLineTypeName(int lineType);
// The line-type byte of a DXF name (case ignored), -1 when the table has none.
int DxfLineTypeIndex(std::string_view name);

// x with four decimals and a point, whatever the locale says ("%2.4f" of
// the C locale).
void AppendFixed4(std::string& out, double x);
// A group's value as a number: blanks around it allowed, nothing else; a
// value that is not a finite number of the C locale's form answers false.
bool ParseDxfNumber(std::string_view text, double* value);
bool ParseDxfInteger(std::string_view text, long* value);

// UTF-8 to Windows-1252: a character the code page lacks becomes '?', as
// does a broken UTF-8 sequence.
std::string Utf8ToCp1252(std::string_view text);
// Windows-1252 to UTF-8; the five bytes the code page leaves undefined are
// kept as the C1 control of the same number.
std::string Cp1252ToUtf8(std::string_view text);

// The encoding of a DXF file's texts: "UTF-8" from release 2007 on
// ($ACADVER AC1021 and later, whatever $DWGCODEPAGE says), else the
// $DWGCODEPAGE it declares ("ANSI_1252" when it declares none).
std::string DxfTextEncoding(std::string_view acadVersion, std::string_view codePage);
// A text of the file in that encoding as UTF-8. UTF-8 is checked (a broken
// sequence becomes '?'); ANSI_1252, and a code page the system does not
// know, are read as Windows-1252; another ANSI_n is read as Windows code
// page n.
std::string DxfTextToUtf8(std::string_view text, std::string_view encoding);

// Whether the path's name ends in a known extension of the kind whose
// default extension is `extension` (".IGS"), in any case: the extension
// itself, and ".iges" for IGES. Such a path keeps its name as it is.
bool HasKnownExtension(std::string_view path, std::string_view extension);

// Text that starts with a byte order mark as UTF-8 without it: UTF-16 (little
// or big endian, surrogate pairs joined; a broken unit becomes '?', an odd
// last byte is dropped) or UTF-8 (the mark taken off). False, and `out`
// untouched, for text without a mark.
bool DecodeMarkedText(std::string_view bytes, std::string* out);
