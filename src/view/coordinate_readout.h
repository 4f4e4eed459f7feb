// The coordinate bar's read-out: where the cursor stands, written into the
// bar's fields as the mouse moves and as points are set. Fields the user
// locked keep what was typed.
#pragma once

struct CPoint3D;
class CKrdView;

// X and Y from the drawing's origin (or, in the polar form, the distance D
// and angle A from the command's last point, from the origin before the
// first), in drawing units.
void ShowCoordinateReadout(const CKrdView& view, const CPoint3D& point);
// DX and DY from the command's last point, else from the view's last click
// (the Cartesian form only).
void ShowRelativeReadout(const CKrdView& view, const CPoint3D& point);
