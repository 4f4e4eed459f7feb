// Resizable windows: each registered control carries a horizontal and a
// vertical behaviour, the part of the window's growth added to its leading
// (left or top) and trailing (right or bottom) edges.
#pragma once

#include "platform/types.h"

#include <memory>
#include <vector>

class CWnd;

// The two axes are separate classes so that a horizontal behaviour can only
// be given where one is expected.
template <int Axis> class CQvFlexBehaviour {
public:
    constexpr CQvFlexBehaviour(float leading, float trailing)
        : m_leading(leading)
        , m_trailing(trailing)
    {
    }
    float Leading() const { return m_leading; }
    float Trailing() const { return m_trailing; }

private:
    float m_leading;
    float m_trailing;
};

using CQvFlexHorizontal = CQvFlexBehaviour<0>;
using CQvFlexVertical = CQvFlexBehaviour<1>;

inline constexpr CQvFlexHorizontal FlexHorzFixed(0, 0);
inline constexpr CQvFlexHorizontal FlexHorzMove(1, 1);
inline constexpr CQvFlexHorizontal FlexHorzStretch(0, 1);
inline constexpr CQvFlexVertical FlexVertFixed(0, 0);
inline constexpr CQvFlexVertical FlexVertMove(1, 1);
inline constexpr CQvFlexVertical FlexVertStretch(0, 1);

// One control's new rectangle for a growth of (dx, dy); each product is
// truncated toward zero, and a negative growth counts as none (a window
// smaller than its base puts the control back at its captured place).
CRect FlexPlace(const CRect& captured, const CQvFlexHorizontal& horz, const CQvFlexVertical& vert,
    int dx, int dy);

class CQvFlexLayout {
public:
    explicit CQvFlexLayout(CWnd* owner);
    virtual ~CQvFlexLayout();

    // May be called before the owner's window exists.
    void Add(int id, const CQvFlexHorizontal& horz, const CQvFlexVertical& vert);
    void SetBaseSize(int cx, int cy);
    // Takes each control's rectangle (owner client coordinates); stops at the
    // first id without a control, leaving the layout uncaptured.
    bool CaptureItems();
    // Places every control for the client size (cx, cy), capturing first
    // when that has not been done.
    void Resize(int cx, int cy);
    bool IsEmpty() const { return m_items.empty(); }
    bool IsCaptured() const { return m_captured; }
    // Forgets the captured rectangles (the owner's window went).
    void Reset() { m_captured = false; }

private:
    struct Item {
        int id;
        CRect captured;
        CQvFlexHorizontal horz;
        CQvFlexVertical vert;
    };
    CWnd* m_owner;
    int m_baseWidth = 0;
    int m_baseHeight = 0;
    std::vector<Item> m_items;
    bool m_captured = false;
};
