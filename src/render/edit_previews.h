// Rubber-band previews of the arrangement commands: slant, circular and
// rectangular arrays over the drawing-handle box, the Rotate angle's snap,
// and the stretching of a box entity by one of its handles.
#pragma once

#include "geometry/point3d.h"

class CDC;
class CKrdDoc;
class CKrdView;

// The application's settings the previews read. The defaults: horizontal
// slant at 0 degrees, six copies over a full turn rotated with the array,
// and a 2 x 2 array.
class EditPreviewServices {
public:
    virtual ~EditPreviewServices() = default;

    virtual int GetSlantMode() const; // 0 horizontal, 1 vertical, 2 along the slant angle
    virtual double GetSlantAngle() const; // degrees
    virtual int GetCircularArrayCount() const;
    virtual double GetCircularArrayAngle() const; // degrees
    virtual bool GetKeepUnrotated() const;
    virtual void GetArrayCopies(int* first, int* second) const;
};

void SetEditPreviewServices(const EditPreviewServices* services);
const EditPreviewServices& GetEditPreviewServices();

// Each draws over the document's handle box (its frame corners and first
// drawing handle R) and nothing when too few points are given.

// Points 0 (on the object) and 1 (its new place) shear the box about R;
// the caller's points change in slant mode 2.
void DrawSlantFeedback(CDC* dc, CKrdView* view, CKrdDoc& document, CPoint3D* points, int count);
// Point 0 is the centre of revolution: one box per copy.
void DrawCircularArrayFeedback(
    CDC* dc, CKrdView* view, CKrdDoc& document, const CPoint3D* points, int count);
// Point 0 fixes the first step, point 1 (when given) the second: one box per
// copy, never the handle box itself.
void DrawArrayFeedback(
    CDC* dc, CKrdView* view, CKrdDoc& document, const CPoint3D* points, int count);

// The Rotate drag's angle snapped to 5 degrees, the half added before
// truncation towards zero.
double SnapRotateAngle(double angle);

// The box entity and handle of the last hit, stretched to the cursor
// points[0]. With `draw` the box is drawn; without it the stretched corners
// go to points[0..3] in the order the entity stores them.
void StretchBoxByHandle(CDC* dc, CKrdView* view, CKrdDoc& document, CPoint3D* points, int draw);
