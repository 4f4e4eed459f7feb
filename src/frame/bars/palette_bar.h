// The frame's tool bars: `CKdToolBar` (the interactive bars' base: a button
// hit test and the right-click "Toolbars" menu), `CPaletteBar` (bars whose
// strip follows the button-size set, wrapped into columns on request), the
// tool palettes and the Standard bar with its zoom box.
#pragma once

#include "platform/control_bar.h"
#include "ui/framework/kd_controls.h"

#include <vector>

class CKrdView;

class CKdToolBar : public CToolBar {
    DECLARE_DYNAMIC(CKdToolBar)

public:
    CKdToolBar();
    ~CKdToolBar() override;

    // The button under a client point: -1 over a separator, no button or a
    // button without a command.
    int ButtonFromPoint(int x, int y) const;
    void InvalidateButton(int index);
    CRect GetBorders() const { return m_borders; }

    // Filled in by the bars that use them.
    virtual void Refresh() { }
    virtual void SetButtonImage(UINT command, const QImage* source, int button, int cell)
    {
        (void)command, (void)source, (void)button, (void)cell;
    }
    virtual void ReleasePressedButton() { }
    virtual void AssignCommand(UINT command, const QImage* source, int button)
    {
        (void)command, (void)source, (void)button;
    }

protected:
    // The buttons stand the border widths in from the bar's edges.
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnRButtonDown(UINT flags, CPoint point) override;

    CRect m_borders { 6, 6, 6, 6 };
    int m_pressedButton = -1;
};

class CPaletteBar : public CToolBar {
    DECLARE_DYNAMIC(CPaletteBar)

public:
    CPaletteBar();
    ~CPaletteBar() override;

    // The strip for the bar's id in the current button-size set, with that
    // set's sizes, and the gripper. FALSE when the set has no strip.
    virtual BOOL LoadBarBitmap();
    // The strip of large id `id` in the current set (a bar whose strip
    // changes with its kind).
    BOOL LoadKindStrip(UINT id) { return LoadStrip(id); }
    // `n` buttons a row: button i is wrapped when (i + 1) is a multiple of n.
    void SetColumns(int n);
    int GetColumns() const { return m_columns; }
    void InvalidateButton(int index);
    BOOL IsShown() const { return m_shown; }
    void SetShown(BOOL shown) { m_shown = shown; }
    // A pop-up palette floats beside the command that asked for it and
    // hides after a pick; dragged out by its caption it is an ordinary
    // floating bar.
    BOOL IsPopup() const { return m_popup; }
    void SetPopup(BOOL popup) { m_popup = popup; }

    // While the main frame is modal a click only beeps.
    BOOL AcceptsClick() override;

protected:
    // Loads strip `id` of the large set in the current set's size.
    BOOL LoadStrip(UINT id);
    void OnRButtonDown(UINT flags, CPoint point) override;

    BOOL m_shown = TRUE;
    BOOL m_popup = FALSE;
    int m_columns = 2;
};

// Viewing, Lines, 2-D Shapes and 3-D Objects.
class CToolPaletteBar : public CPaletteBar {
public:
    CToolPaletteBar();
    CRect GetBorders() const { return m_borders; }

protected:
    // The buttons stand the border widths in from the bar's edges.
    int OnCreate(LPCREATESTRUCT cs) override;
    // A pick from a pop-up palette hides it once the command has gone.
    void OnButtonPicked(int index) override;

private:
    CRect m_borders { 2, 2, 2, 2 };
};

// The Standard bar: file, edit and view buttons and the zoom box.
class CStandardBar : public CPaletteBar {
public:
    static constexpr UINT kZoomCombo = 10900;
    static constexpr int kZoomDefault = 6; // "100%"

    CStandardBar();
    ~CStandardBar() override;

    // The strip of bar 4266 in the current set, the zoom box built again
    // (its list back at "100%"), the title "Standard", docking anywhere.
    BOOL LoadBarBitmap() override;
    CKdComboBox& GetZoomCombo() { return m_zoom; }
    BOOL IsTypedZoomPending() const { return m_typedZoomPending; }
    // Esc while typing in the zoom box: what was typed is dropped (the
    // keyboard then goes back to the frame).
    BOOL IsTypingZoom() const;
    void CancelTypedZoom() { m_typedZoomPending = FALSE; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    BOOL BuildZoomCombo();
    // The box's notifications for the active drawing view.
    void ZoomNotification(UINT code);
    // A typed zoom applied to the view; the box then shows the zoom in force.
    void ShowTypedZoom(CKrdView& view, const CString& text);

    CKdComboBox m_zoom;
    BOOL m_typedZoomPending = FALSE;
    int m_zoomSlot = -1; // the separator that holds the box
};
