// What the executor's selection, clipboard and handle files share.
#pragma once

#include "platform/types.h"

class CEntity;
class CKrdDoc;
struct CHandleRecord;

// The mouse key state the selection commands receive.
inline constexpr int kShiftKeyState = 4;
inline constexpr int kControlKeyState = 8;
// A layer's visible (2) and editable (4) bits: commands touch only entities
// on layers with both.
inline constexpr BYTE kSelectableLayerBits = 6;
// One byte per entity type code 0 to 99.
inline constexpr int kSelectTypeMaskSize = 100;
// The corners an extent box starts from before it grows.
inline constexpr double kExtentStart = 1e50;

bool IsSelectableLayer(const CKrdDoc& document, const CEntity& entity);

// Where the handle record's marks stand in each view (a square of 11 and
// the crosses of 17 pixels around each point), asked to be drawn again; in
// an open rectangle gathering, only where no waiting rectangle holds them.
void InvalidateRecordMarks(CKrdDoc& doc, const CHandleRecord& record);

// The check boxes of the selection-by-type dialog and the type codes each
// selects; the list ends with a zero code.
struct SelectTypeBox {
    int control;
    int codes[4];
};
extern const SelectTypeBox kSelectTypeBoxes[24];
// The mask the checked boxes make (`checked(control)` nonzero for a checked
// box), zeroed first.
template <typename Checked> void BuildSelectTypeMask(BYTE* mask, Checked checked)
{
    for (int i = 0; i < kSelectTypeMaskSize; ++i)
        mask[i] = 0;
    for (const SelectTypeBox& box : kSelectTypeBoxes) {
        if (!checked(box.control))
            continue;
        for (const int code : box.codes) {
            if (code > 0 && code < kSelectTypeMaskSize)
                mask[code] = 1;
        }
    }
}
