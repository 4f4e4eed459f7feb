// The coordinate bar: a layer list and the fields where a user types exact
// coordinates while a command collects points (X, Y, DX and DY, or the
// distance D and angle A in the polar form). Leaving a field after typing,
// or Enter in it, locks its coordinate in the current view; the view's
// cursor point then follows the typed values.
#pragma once

#include "platform/dialog_bar.h"
#include "ui/framework/kd_controls.h"

#include <array>

class CViewBase;
class CKrdView;

class CCoordinateBar : public CDialogBar {
public:
    static constexpr UINT kCartesianTemplate = 4039;
    static constexpr UINT kPolarTemplate = 4121;
    static constexpr UINT kFieldX = 3000; // X, or the distance
    static constexpr UINT kFieldY = 3001; // Y, or the angle
    static constexpr UINT kFieldDX = 3002;
    static constexpr UINT kFieldDY = 3003;
    static constexpr UINT kLayerList = 3200;
    static constexpr int kLayers = 256;

    CCoordinateBar();
    ~CCoordinateBar() override;

    // The bar's own fields over the template's places, its font, the layer
    // list and the tab order.
    virtual BOOL CreateFieldControls();
    BOOL IsPolar() const { return m_polar; }
    // Replaces the coordinates locked in the current view by the typed
    // values (absolute X and Y from the drawing's origin, DX and DY from the
    // running command's last point, or a point at distance D and angle A
    // from it when both are locked).
    void ApplyLockedCoordinates(double* x, double* y) const;
    // Enter in a field: the field's pair of coordinates is locked, and the
    // view's cursor follows the typed values.
    void LockFromFocus();
    // A field was left after typing (the field's id).
    void FieldEdited(UINT field);
    // The field with this id (null when the form has none) and the layer
    // list.
    CKdEdit* GetField(UINT id);
    CLayerComboBox& GetLayerList() { return m_layers; }
    // Whether `wnd` is one of the bar's windows.
    BOOL Holds(const CWnd* wnd) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnRButtonDown(UINT flags, CPoint point) override;

private:
    // The view's current point moved to the locked values, when the
    // drawing's cursor shows.
    void MoveToLockedPoint(CKrdView& view) const;
    double ReadLength(UINT field, double minimum) const;
    // The angle field in degrees from the x axis towards y, 0 when it does
    // not read; the field then shows the number read.
    double ReadAngle();

    std::array<CKdEdit, 4> m_fields;
    CLayerComboBox m_layers;
    BOOL m_polar = FALSE;
};
