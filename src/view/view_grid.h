// The display grid a view draws over its page: dotted fine lines and solid
// lines (grid type 1), ticks along the area's edges (2) or dots (3), spaced
// by the document's drawing unit divided by a step that grows with the zoom.
#pragma once

class CDC;
class CViewPort;

// Draws the grid of the view's document with the grid colour over the page,
// or over the whole window while the paper boundary is hidden. Nothing
// without a device context or a document.
void DrawGrid(int gridType, CDC* dc, CViewPort* view);

// Multiplies `divisor` by the zoom step: 1 up to 100 %, 2 up to 200 %, 4 up
// to 400 %, 8 up to 800 %, 16 above.
void GetGridSubdivision(const CViewPort* view, int* divisor);

// The dotted lines of the fine grid (grid type 1 only) and the lines, ticks
// or dots of one grid spacing: the drawing unit divided by `divisor`, or for
// grid spacing type 3 the drawing unit times the application's spacing. A
// spacing that is not a positive number, or one so fine that the area would
// hold more than kMostGridLines lines across, draws nothing.
void DrawFineGrid(int gridType, CDC* dc, CViewPort* view, int divisor);
void DrawGridPattern(int gridType, CDC* dc, CViewPort* view, int divisor);

inline constexpr long long kMostGridLines = 100000;
