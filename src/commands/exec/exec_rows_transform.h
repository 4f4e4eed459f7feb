// The executor's transform commands as the document's command runs call
// them: each builds a CKrdCmdExec on the document for one call.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <vector>

class CKrdDoc;

// Selection Scale, Selection Zoom (10192, 10193).
int RunSelectionZoom(CKrdDoc& document, WORD id, std::vector<CPoint3D>& points, int count);
// Rotate, Freehand rotate (10171, 10185).
int RunRotate(CKrdDoc& document, WORD id, std::vector<CPoint3D>& points, int count);
// Slant (10299).
int RunSlant(CKrdDoc& document, WORD id, std::vector<CPoint3D>& points, int count);
// The slant handles (10503-10506).
int RunSlantByHandle(CKrdDoc& document, WORD id, std::vector<CPoint3D>& points, int count);
// The rotation handles (10507-10510).
int RunRotateByHandle(CKrdDoc& document, WORD id, std::vector<CPoint3D>& points, int count);
// Selection Mirror (10194), from the completion.
int RunMirrorSelection(CKrdDoc& document, WORD id, std::vector<CPoint3D>& points, int count);
// To Front ... Back To... (10617-10622).
int RunChangeDrawOrder(CKrdDoc& document, WORD id, std::vector<CPoint3D>& points, int count);
