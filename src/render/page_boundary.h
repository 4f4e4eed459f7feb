// The drawing page under the entities: paper, border, shadow, printer margins
// and the fold line of a folded card.
#pragma once

class CDC;
class CViewPort;

// With `decorate` (the drawing pass) the border, shadow and margins take their
// own colours, and a hidden paper boundary leaves only the grid; without it
// everything is drawn in the paper colour. Selects its own pens and brush and
// restores the previous ones.
void DrawPageBoundary(CDC* dc, CViewPort* view, int decorate);
