// What the page loop, its Print Preview pages and the Print dialog's preview
// draw alike: the panel marks and number, and a folded card's sheet.
#pragma once

#include "platform/types.h"

class CDC;
class CKrdDoc;
class CViewPort;
struct CPoint3D;

// Kind 1 draws corner marks (arms a quarter of an inch long), kind 2 a
// frame, on `box` (its right and bottom edges as given).
void DrawPanelMarks(CDC* dc, const CRect& box, int kind, int dpiX, int dpiY);
// " (column,row) " in a font an eighth of an inch high, white behind it,
// its bottom at (x, y).
void DrawPanelNumber(CDC* dc, int x, int y, int column, int row, int dpiY);

// A drawing laid out as a folded card (layout kinds 4 and 5).
bool IsFoldedCard(const CKrdDoc& document);
// The card's sheet in the drawing (world units) is the paper centred on
// x = 0 from y = 0 up: the back and front pages below the middle, the
// inside spread above it. Its box for measuring is the inside spread within
// the left and top margins less a tenth of an inch (inches; `unit` world
// units an inch), so that the measured drawing starts a tenth of an inch
// inside the first panel's usable area.
void FoldedCardBox(double paperWidth, double paperHeight, double marginLeft, double marginTop,
    double unit, CPoint3D* topLeft, CPoint3D* bottomRight);
// The part of the card's sheet the printer prints on (world units, as
// above): a card prints on one sheet, so what is measured of its drawing
// ends there, even where a picture on it reaches the margins' edge by a
// pen's width.
void FoldedCardPrintable(double paperWidth, double paperHeight, double marginLeft, double marginTop,
    double marginRight, double marginBottom, double unit, CPoint3D* topLeft, CPoint3D* bottomRight);
// Draws a folded card onto `sheet` (the paper, device units): the back and
// front upright on its lower half, then the inside spread on its upper half
// turned half a turn about that half's middle, so that the sheet folded
// across its middle (upper half behind) and then down its middle reads
// upright everywhere. `clip` (device units) limits both passes; the
// context's clip does the cutting, so every entity is drawn.
void DrawFoldedCard(CKrdDoc& document, CDC* dc, CViewPort* view, const CRect& sheet,
    const CRect& clip, int flags, int selectedOnly);
