// CRectItem: an embedded object that sits in a rectangle of the view's own
// coordinates and is no entity (what Paste Special makes of data other
// than the program's own). Positions are in 1/100 inch with y growing
// upwards, so display sizes have a negative height; the item's rectangle is
// (x, y, x + cx, y + cy). The view draws these items on top of the drawing.
#pragma once

#include "items/ole_client_item.h"

class CRectItem : public COleClientItem {
    DECLARE_SERIAL(CRectItem)

public:
    // The marker word of the record.
    static constexpr WORD kRecordMarker = 0x5500;

    // Starts at (10, -10); with a view at (10 + scroll x, centre y - scroll
    // y), the centre being that of the view's client rectangle in pixels.
    explicit CRectItem(CKrdDoc* document = nullptr, CPoint scroll = CPoint(0, 0),
        CPoint clientCentre = CPoint(0, 20));

    // The object's record, then the marker and position and the four sizes
    // (icon, icon extent, content, content extent) as 32-bit ints; a marker
    // other than 0x5500 is a generic archive error.
    void Serialize(CArchive& ar) override;

    // The sizes of the draw aspect: the icon's for the icon aspect, else the
    // content's.
    CSize GetSize() const;
    void SetSize(CSize size);
    CSize GetBaseSize() const;
    void SetBaseSize(CSize size);
    CRect GetRect() const;
    void SetRect(const CRect& rect);
    // Follows the object's extent (HIMETRIC): the first one sets the size,
    // a later one scales it. TRUE when the size data changed.
    BOOL UpdateExtent();

    CPoint m_ptPos { 10, -10 };
    CSize m_sizeIcon { 0, 0 };
    CSize m_sizeContent { 0, 0 };
    CSize m_sizeIconExtent { 0, 0 };
    CSize m_sizeContentExtent { 0, 0 };
};

// Moves the item by (10, -10) as long as another rectangle item of the
// document has exactly its rectangle, comparing again after each move.
void AvoidItemOverlap(CKrdDoc& document, CRectItem& item);
