// The immediate run's entries into the executor's selection, clipboard and
// handle commands (exec_rows_select.cpp).
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <vector>

class CKrdDoc;

// Pick at a point (10157) and select by window (10158) with the mouse key
// state of the click, with the selection bookkeeping around them.
int RunPickOrWindowSelect(
    CKrdDoc& doc, WORD id, std::vector<CPoint3D>& points, int count, int keyState);
// Select Objects By Type (10413) and its repeat with the application's mask
// (10122).
int RunSelectByType(CKrdDoc& doc, WORD id);
int RunSelectAll(CKrdDoc& doc);
int RunCopySelection(CKrdDoc& doc);
int RunEraseSelection(CKrdDoc& doc);
// Point Move (10337) and the box-handle move (10382).
int RunPointMove(CKrdDoc& doc, WORD id, std::vector<CPoint3D>& points, int count);
// The resize handles (10487-10502) and the 3-D grid handle moves (10160,
// 10907-10910).
int RunResizeByHandle(CKrdDoc& doc, WORD id, std::vector<CPoint3D>& points, int count);
