// The sibling product's binary drawing records, the form in which a drawing
// keeps the symbols it uses (its symbol-file table): read to place a symbol
// entity, or to insert (explode) a symbol's entities at a placement.
//
// A symbol's records are read whole and checked before the drawing is
// touched: a record that cannot be read in full, a negative length, a text
// block over 259 bytes, a body over 252 bytes or more points than
// kMostSymbolPoints refuse the symbol and nothing of it is made.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <cstdint>
#include <string_view>

class CDC;
class CKrdDoc;
class CViewPort;

inline constexpr int kMostSymbolPoints = 10000;

// Modes: 1 places one symbol entity standing for the file; -1 inserts the
// symbol's entities; 0 draws them on `dc` without making them (a symbol
// entity being drawn); -2 and 2 are the nested forms of -1 and 0. `handle` -1 reads the
// document's symbol-file table entry of `fileName`; any other handle reads
// nothing. The first four points of modes other than 1 are the symbol
// entity's frame; the rest place the symbol. 1 when the symbol was read,
// 0 when it was not in the table, was refused, or is already being read
// (a symbol never reads inside itself).
int ReadSymbolRecords(CKrdDoc& document, CDC* dc, CViewPort* view, std::intptr_t handle,
    const char* fileName, CPoint3D* points, int count, int mode);

// The same from the bytes of a symbol file (the fuzz target).
int ReadSymbolBytes(CKrdDoc& document, std::string_view bytes, const char* fileName,
    CPoint3D* points, int count, int mode);

// A record's colour: a negative red field is a colour number.
COLORREF SymbolColorToColorRef(int red, int green, int blue, COLORREF paper);
