// The rulers of a drawing window: one along the top (with the origin box at
// its left end) and one along the left of the view. They show the drawing's
// coordinates in drawing units from the drawing's origin, with ticks and
// labels spaced for the view's zoom, and the mouse cursor and a rectangle's
// extent as marks that move with them.
#pragma once

#include "platform/wnd.h"
#include "ui/framework/ruler_scale.h"

#include <memory>

class CDC;

// What a ruler measures: the owner (the drawing window) answers for its
// current view.
class RulerSource {
public:
    virtual ~RulerSource() = default;
    // False when there is no drawing view to measure.
    virtual bool GetRulerMetrics(bool vertical, RulerMetrics& metrics) = 0;
    // The world coordinate along the ruler's axis at a screen coordinate (x
    // for the top ruler, y for the left one), and back.
    virtual double ScreenToWorld(bool vertical, double screen) = 0;
    virtual double WorldToScreen(bool vertical, double world) = 0;
    // A drag from the origin box let go at a screen point: the drawing's
    // origin goes there when the point lies on the drawing.
    virtual void MoveOriginTo(CPoint screen) { (void)screen; }
    // The right button on a ruler, at a screen point.
    virtual void ShowRulerMenu(CPoint screen) { (void)screen; }
};

class CRulerBar : public CWnd {
public:
    static constexpr int kThickness = 29;
    // The origin box at the left end of the top ruler, and the room it
    // takes.
    static constexpr int kOriginRoom = 28;
    static constexpr RECT kOriginBox { 6, 6, 28, 28 };
    // Posted to the main frame when the origin box is clicked.
    static constexpr WORD kSetOriginCommand = 10127;
    // Sent to a drawing window to show (wParam 1) or hide (0) its rulers.
    static constexpr UINT kShowRulersMessage = 0x8000 + 0x0104; // WM_APP + 0x104

    CRulerBar();
    ~CRulerBar() override;

    // `style` says the side: CBRS_ALIGN_LEFT or CBRS_ALIGN_RIGHT make a
    // vertical ruler, anything else a horizontal one.
    BOOL Create(CWnd* parent, DWORD style, UINT id, RulerSource* source);
    bool IsVertical() const { return m_vertical; }
    // Whether the ruler is to show (even while its window is not on the
    // screen yet).
    bool IsShown() const;

    // The cursor's place (a screen point) as the ruler's mark.
    void MarkCursor(CPoint screen);
    // The rectangle between two screen points as the ruler's two range
    // marks; `first` when no marks of an earlier rectangle are to go.
    void MarkRange(CPoint from, CPoint to, BOOL first);
    // Repaints the ruler now (a new zoom, scroll or origin).
    void Refresh();

    // Paints the whole ruler into `dc`, as its window shows it.
    void Draw(CDC* dc);

    // Where the cursor mark is, in ruler client coordinates along the
    // ruler; -1 while none shows.
    int CursorMarkAt() const { return m_cursorShown ? m_cursorAt : -1; }
    // Where the two range marks are, in ruler client coordinates along the
    // ruler; -1 while none shows.
    int RangeMarkAt(int which) const { return m_rangeShown ? m_rangeAt[which & 1] : -1; }

protected:
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;

private:
    void DrawFace(CDC* dc, const CRect& client);
    void DrawScale(CDC* dc, const CRect& client);
    void DrawOriginBox(CDC* dc);
    void DrawMark(CDC* dc, int at, COLORREF colour);
    int ToRuler(CPoint screen) const;
    bool InOriginBox(CPoint client) const;

    RulerSource* m_source = nullptr;
    bool m_vertical = false;
    bool m_cursorShown = false;
    int m_cursorAt = 0;
    bool m_rangeShown = false;
    int m_rangeAt[2] = { 0, 0 };
    bool m_pressed = false;
};
