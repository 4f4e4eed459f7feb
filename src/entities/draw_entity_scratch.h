// Work buffers and pens a draw entity borrows while it draws or measures
// itself, kept from entity to entity so that a redraw of a large drawing does
// not allocate for every entity it draws.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <memory>
#include <vector>

class CDC;
class CPen;
struct CRuntimeClass;

// A buffer of points lent for the lifetime of this object and handed back
// afterwards. Each live lease has a buffer of its own, so a call nested in
// another (a group drawing its members) never shares one. A buffer comes
// empty but with the capacity of its last use; very large ones are let go.
class ScratchPoints {
public:
    ScratchPoints();
    ~ScratchPoints();
    ScratchPoints(const ScratchPoints&) = delete;
    ScratchPoints& operator=(const ScratchPoints&) = delete;

    std::vector<CPoint3D>& Get() { return m_points; }

private:
    std::vector<CPoint3D> m_points;
};

// A solid pen of one width and colour lent for the lifetime of this object.
// Pens handed back are kept for the next lease of the same width and colour;
// a pen is never changed or deleted while it is lent, so a lease nested in
// another gets a pen of its own.
class SolidPenLease {
public:
    SolidPenLease(int width, COLORREF color);
    ~SolidPenLease();
    SolidPenLease(const SolidPenLease&) = delete;
    SolidPenLease& operator=(const SolidPenLease&) = delete;

    CPen& Get() { return *m_pen; }

private:
    int m_width;
    COLORREF m_color;
    std::unique_ptr<CPen> m_pen;
};

// A drawing pass's pen: the solid pen, one unit wide, of the colour of the
// plain draw entities it draws, selected into the pass's context for each
// run of entities of one colour. A draw entity of that colour drawn into the
// context while the pen is selected draws with it instead of leasing and
// selecting its own pen of the same kind. The context's pen before the pass
// comes back with Release and at the end.
class PassPen {
public:
    explicit PassPen(CDC* dc);
    ~PassPen();
    PassPen(const PassPen&) = delete;
    PassPen& operator=(const PassPen&) = delete;

    // Selects the pen of `color`, unless it is selected.
    void Use(COLORREF color);
    // Puts the context's pen before the pass back.
    void Release();
    // Whether `dc`'s current pen is the innermost pass's pen of `color`.
    static bool IsSelected(CDC* dc, COLORREF color);

private:
    CDC* m_dc;
    CPen* m_old = nullptr;
    COLORREF m_color = 0;
    std::unique_ptr<SolidPenLease> m_pen;
    PassPen* m_outer;
};

// The drawing items' class, which lives above this layer and is found by
// name; null while no such class is registered.
const CRuntimeClass* DrawItemEntityClass();
