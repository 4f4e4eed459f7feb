// The Print command's dialog (template 4015 "Tessaly Print Command"): the
// printer, the paper, drawing and panel sizes, a preview of one sheet or of
// the whole panel grid in which the margins, the drawing's place and its
// scale are dragged, Fit to Paper, the panel to print and the copies. The
// Print command fills the values before the dialog runs and reads them
// after OK.
#pragma once

#include "platform/dialog.h"

#include <functional>
#include <memory>

class CDC;
class CEdit;

// The dialog's values. Lengths are inches times the units-per-inch factor
// (the dialog's units) unless marked; preview pixels are client
// coordinates of the preview control.
struct PrintDialogValues {
    int centreDrawing = 0;
    int orientation = 2; // 1 portrait, 2 landscape
    int unitsCode = 0; // 0 inches, 1 metres, 2 centimetres, 3 millimetres
    int panelMarkKind = 0;
    float unprintableBottom = 0, unprintableLeft = 0, unprintableRight = 0, unprintableTop = 0;
    float marginBottom = 0, marginLeft = 0, marginRight = 0, marginTop = 0;
    int fitToPaper = 0;
    int considerHiddenLayers = 0;
    float printedHeight = 0, printedWidth = 0;
    int markPanelNumber = 0;
    float scale = 1;
    int printSelection = 0;
    float printableHeight = 0, printableWidth = 0;
    float usableHeight = 0, usableWidth = 0;
    float paperHeight = 0, paperWidth = 0;
    float drawingHeight = 0, drawingWidth = 0;
    float drawingOffsetX = 0, drawingOffsetY = 0;
    float panelsAcross = 1, panelsDown = 1;
    int printQuality = 0;
    float printerOffsetX = 0, printerOffsetY = 0;
    int copies = 1;
    int printToFile = 0;
    int weedBorder = 0;
    double weedDistance = 0;
    int panelOverlap = 0;
    float overlapSize = 0;
    int promptBetweenPanels = 0;
    int portIsFile = 0;
    float firstPanelOffsetX = 0, firstPanelOffsetY = 0;
    double visibleRect[4] = { 0, 0, 0, 0 };
    float previewScale = 1; // dialog units per preview pixel
    int chosenColumn = 1, chosenRow = 1;
    int panelMode = 1; // 1 all panels, 2 one panel
    int panelSelectionKind = 1;
    int previewDrawing = 0;
    int viewFlag = 0;
    CString deviceName;
    CString portName;
};

class CPrintCommandDlg : public CDialog {
public:
    static constexpr UINT IDD = 4015;
    explicit CPrintCommandDlg(CWnd* parent = nullptr);
    ~CPrintCommandDlg() override;

    PrintDialogValues v;
    int m_copiesInvalid = 0;

    // Draws the drawing into the preview's context within the visible
    // rectangle (the program's renderer; none draws nothing).
    using PreviewRenderer = std::function<void(CDC* dc, const CPrintCommandDlg& dialog)>;
    void SetPreviewRenderer(PreviewRenderer renderer) { m_renderer = std::move(renderer); }
    // Asks the printer again after Print Setup: fills the printer's values
    // (paper, printable area, offsets in inches, orientation, port) and
    // answers FALSE when the printer's context cannot be made.
    struct PrinterValues {
        float paperHeight = 0, paperWidth = 0, printableHeight = 0, printableWidth = 0;
        float offsetX = 0, offsetY = 0;
        int orientation = 1;
        CString device, port;
    };
    using PrinterReader = std::function<BOOL(PrinterValues&)>;
    void SetPrinterReader(PrinterReader reader) { m_printerReader = std::move(reader); }

    // The geometry that keeps the panels and the preview in step.
    void ComputePreviewScale();
    void ComputeFrameRect();
    void LayoutPanels();
    void PlaceDrawingRect(int dx = 0, int dy = 0);
    void ChoosePanel(int column, int row);
    // The panel under a preview point, or FALSE.
    BOOL HitTestPanel(CPoint point, int* column, int* row) const;
    int PanelsAcrossCount() const;
    int PanelsDownCount() const;
    CSize PreviewSize() const;
    const CRect& GetFrameRect() const { return m_frame; }
    // Where the whole drawing lies in the preview (left, top, right,
    // bottom): on the panel grid, or in one-panel mode moved back by the
    // panels before the chosen one (less their overlap), as it prints.
    void GetDrawingPlace(double place[4]) const;
    // The paper of the first panel (one-panel mode: the sheet shown).
    CRect GetSheetRect() const;
    const CRect& GetDrawingRect() const { return m_drawing; }
    const CRect& GetMarkerRect(int kind) const { return m_markers[kind - 1]; }
    BOOL IsPickingPanel() const { return m_picking; }
    // The preview as it is painted now (white, the sheet or the grid, the
    // drawing's place, the markers), for its control and for tests.
    void PaintPreview(CDC* dc, int kind);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    // Esc (Cancel) while a panel is picked ends the picking; else it
    // cancels the dialog.
    void OnCancel() override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    void ShowPrinterLine();
    void ShowPaperLabel();
    void ShowDrawingLabel();
    void ShowPanelLabel();
    void OnPrinterSetup();
    void OnFitToPaper();
    void OnSelectPanel();
    void OnPreviewDrawing();
    void EnablePickControls(BOOL enable);
    // Select Panel is over: the controls back, the keyboard on OK.
    void EndPicking();
    void RebuildHandles();
    void PlaceMarkers();
    void InvalidatePreview();
    void ScaleByCorner(CPoint point);
    void StoreOffsetsFromRect();
    void ShowValueBox(float value);
    // Mouse in preview coordinates.
    void PreviewButtonDown(CPoint point);
    void PreviewMove(CPoint point);
    void PreviewButtonUp(CPoint point);
    CPoint ToPreview(CPoint dialogPoint) const;

    PreviewRenderer m_renderer;
    PrinterReader m_printerReader;
    CRect m_drawing;
    CRect m_frame;
    double m_drawingD[4] = { 0, 0, 0, 0 };
    CPoint m_last;
    int m_drag = 0;
    CRect m_markers[4];
    CRect m_handles[4];
    BOOL m_picking = FALSE;
    CString m_valueText;
    CRect m_valueRect;
};
