// CZoxtKerning: Character Spacing, which splits a line of text at the
// character under the first point and moves the characters from there on
// along the text's baseline to the second point.
#pragma once

#include "geometry/point3d.h"
#include "platform/object.h"

class CKrdDoc;

class CZoxtKerning : public CObject {
    DECLARE_DYNCREATE(CZoxtKerning)

public:
    // Dynamic creation: no document; Kern then refuses.
    CZoxtKerning() = default;
    explicit CZoxtKerning(CKrdDoc* document)
        : m_document(document)
    {
    }

    // Point 1 picks a text (type 3) and the character it splits before;
    // point 2 is the new place, projected onto the text's baseline. The
    // characters before the split stay where they were, those from it on
    // become a text of their own moved along the baseline by the distance
    // from the split to the projected point, in drawing units as they are.
    // Both keep the picked text's attributes and any trailer after
    // character 20. The picked text is erased through the journal and the
    // pieces are made new, so one Undo puts it back. 1 when a text was
    // split; 0 when point 1 picks no text, with nothing changed.
    int Kern(const CPoint3D* points, int count);

private:
    CKrdDoc* m_document = nullptr;
};
