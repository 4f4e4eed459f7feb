// Auto Trace: the colour region of the selected picture under the command's
// first point, traced into closed or open line entities of that colour at
// the picture's size on the screen.
#pragma once

class CKrdDoc;
struct CPoint3D;

// The number of line entities made; 0, with the reason given to the
// command's failure message, without a selected picture, for a point
// outside the picture, for a picture whose pixels cannot be read or that is
// too large on the screen, and when nothing was large enough to trace.
int AutoTracePicture(CKrdDoc& document, const CPoint3D* points, int count);
