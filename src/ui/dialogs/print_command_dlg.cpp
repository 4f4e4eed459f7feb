/*
 * Runs the print dialog's live preview, in which the user sees the drawing on the paper, drags it,
 * its corners or the margins, and picks one panel of a print that spans several sheets. The
 * settings in `v` are in paper units and are the lasting state; m_frame, m_drawing, m_markers and
 * m_handles are preview pixels derived from them through v.previewScale, in units per pixel. With
 * panelMode 2 one sheet is shown, otherwise the whole grid of panels. A change goes through
 * LayoutPanels, the scale, the frame and the drawing rectangle, since each step reads what the one
 * before left. Mouse input ends by turning pixels back into units in `v`, and PaintPreview draws
 * from both.
 */
#include "ui/dialogs/print_command_dlg.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "platform/dc.h"
#include "platform/ddx.h"
#include "platform/dialog_controls.h"
#include "platform/gdi_objects.h"
#include "platform/resources.h"
#include "platform/win_app.h"
#include "ui/framework/edit_value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kPrinterLine = 3213;
constexpr int kPrinterSetupButton = 6106;
constexpr int kPrintToFile = 6104;
constexpr int kSelectPanel = 6111;
constexpr int kFitToPaper = 6092;
constexpr int kCopiesEdit = 6096;
constexpr int kCopiesSpin = 7187;
constexpr int kPreviewDrawing = 6105;
constexpr int kPreview = 3513;
constexpr int kDrawingLabel = 6086;
constexpr int kPanelLabel = 3519;
constexpr int kPaperLabel = 6097;
constexpr int kPrintSelection = 6103;

constexpr UINT kIdsOn = 113;
constexpr UINT kIdsPaperSize = 64028;
constexpr UINT kIdsDrawingSize = 64029;
constexpr UINT kIdsPanel = 64392;

// Sent to the main window as WM_COMMAND by OnPrinterSetup.
constexpr int kSetupCommand = 57606;

// Drag kinds.
constexpr int kDragLeft = 1, kDragRight = 2, kDragTop = 3, kDragBottom = 4;
// The numeric order counts: kinds 1 to 4 are tested as a range and index m_markers as kind - 1,
// and PreviewMove takes every kind from 7 up as a corner.
constexpr int kDragMove = 5;
// Not a drag: OnDrawItem passes it to PaintPreview, and m_drag is never set to it.
constexpr int kRepaint = 6;
constexpr int kDragTopLeft = 7, kDragTopRight = 8, kDragBottomLeft = 9, kDragBottomRight = 10;

constexpr COLORREF kWhite = PaletteColor(255, 255, 255);
constexpr COLORREF kBlack = PaletteColor(0, 0, 0);
constexpr COLORREF kDrawingGrey = PaletteColor(127, 127, 127);
constexpr COLORREF kPaperGrey = PaletteColor(191, 191, 191);

// Text beyond 255 characters is cut off instead of overrunning the buffer. The values pass through
// C variable arguments, so a CString has to be given as GetString().
CString Format(const char* format, auto... values)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return CString(buffer);
}

// Turns a fractional panel count into whole panels, at least 1. The small allowance keeps float
// noise from adding a sheet: 2.0000005 gives 2, while 2.1 gives 3. Zero, negative, infinite and
// NaN values give 1.
int Ceiling(float value)
{
    if (!std::isfinite(value) || value <= 0)
        return 1;
    return std::max(1, int(std::ceil(value - 1e-6f)));
}

// The remainder of `value` in [0, size); a size of nothing leaves 0. A
// drawing that starts above or left of the usable area (in the margin)
// starts at its edge: wrapped, it would start a whole panel on.
float Reduce(float value, float size)
{
    // Written as a negation so that a NaN size also ends here and never reaches fmod.
    if (!(size > 0) || !std::isfinite(value) || value < 0)
        return 0.0f;
    // Whole panels in front of the drawing are dropped: an offset of 23 with a usable width of 10
    // becomes 3.
    float r = std::fmod(value, size);
    while (r < 0)
        r += size;
    return r >= size ? 0.0f : r;
}

void FillTriangle(CDC* dc, const POINT (&corners)[3], COLORREF fill, COLORREF border)
{
    CBrush brush(fill);
    CPen pen(PS_SOLID, 1, border);
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&pen);
    dc->Polygon(corners, 3);
    // The old pen and brush go back before the local ones are destroyed, because a GDI object must
    // not be deleted while it is selected into a device context.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

} // namespace

CPrintCommandDlg::CPrintCommandDlg(CWnd* parent)
    : CDialog(IDD, parent)
{
}

CPrintCommandDlg::~CPrintCommandDlg() = default;

CSize CPrintCommandDlg::PreviewSize() const
{
    CRect r;
    if (CWnd* preview = GetDlgItem(kPreview))
        preview->GetClientRect(&r);
    return { r.Width(), r.Height() };
}

// v.panelsAcross keeps its fraction, such as 1.2 for a drawing that runs a fifth into a second
// panel; that counts as 2 here.
int CPrintCommandDlg::PanelsAcrossCount() const
{
    return Ceiling(v.panelsAcross);
}

int CPrintCommandDlg::PanelsDownCount() const
{
    return Ceiling(v.panelsDown);
}

void CPrintCommandDlg::ShowPrinterLine()
{
    SetDlgItemText(
        kPrinterLine, v.deviceName + " " + LoadStringOr(kIdsOn, "on") + " " + v.portName);
}

void CPrintCommandDlg::ShowPaperLabel()
{
    SetDlgItemText(kPaperLabel,
        Format("%s %.2f x %.2f", LoadStringOr(kIdsPaperSize, "Paper Size:").GetString(),
            double(v.paperWidth), double(v.paperHeight)));
}

void CPrintCommandDlg::ShowDrawingLabel()
{
    // One large side switches both numbers to exponent form, which keeps the label short: 125000
    // shows as 1.25e+05.
    const bool large = v.drawingWidth >= 100000 || v.drawingHeight >= 100000;
    SetDlgItemText(kDrawingLabel,
        Format(large ? "%s %.2e x %.2e" : "%s %.2f x %.2f",
            LoadStringOr(kIdsDrawingSize, "Drawing Size:").GetString(), double(v.drawingWidth),
            double(v.drawingHeight)));
}

// Gives "Panel: 2x1 of 3x2" for a chosen panel, column first, or "Panel: All (3 x 2)". The counts
// come from the last LayoutPanels, so call this after it.
void CPrintCommandDlg::ShowPanelLabel()
{
    const CString panel = LoadStringOr(kIdsPanel, "Panel:");
    if (v.panelMode == 2)
        SetDlgItemText(kPanelLabel,
            Format("%s %dx%d of %dx%d", panel.GetString(), v.chosenColumn, v.chosenRow,
                PanelsAcrossCount(), PanelsDownCount()));
    else
        SetDlgItemText(kPanelLabel,
            Format("%s %s (%d x %d)", panel.GetString(), "All", PanelsAcrossCount(),
                PanelsDownCount()));
}

void CPrintCommandDlg::ComputePreviewScale()
{
    const CSize size = PreviewSize();
    const float w = float(std::max(1L, long(size.cx) - 30));
    const float h = float(std::max(1L, long(size.cy) - 30));
    float scale;
    if (v.panelMode == 2)
        scale = std::max(v.paperWidth / w, v.paperHeight / h);
    else
        scale = std::max(
            PanelsAcrossCount() * v.usableWidth / w, PanelsDownCount() * v.usableHeight / h);
    // A sheet or grid of no size still needs a scale that divides.
    v.previewScale = std::isfinite(scale) && scale > 0 ? scale : 1.0f;
}

// In the one-sheet view the frame is the area inside the margins of a sheet centred in the
// preview. With a preview 230 pixels wide, paper width 8.5, scale 0.05 and a left margin of 0.5,
// the left edge is 115 - (4.25 - 0.5) / 0.05 = 40. In the grid view the frame is the outline of
// all panels together.
void CPrintCommandDlg::ComputeFrameRect()
{
    const CSize size = PreviewSize();
    const double cx = size.cx / 2.0, cy = size.cy / 2.0, s = v.previewScale;
    if (v.panelMode == 2) {
        m_frame.left = int(std::lround(cx - (v.paperWidth / 2 - v.marginLeft) / s));
        m_frame.right = int(std::lround(cx + (v.paperWidth / 2 - v.marginRight) / s));
        m_frame.top = int(std::lround(cy - (v.paperHeight / 2 - v.marginTop) / s));
        m_frame.bottom = int(std::lround(cy + (v.paperHeight / 2 - v.marginBottom) / s));
        // The usable size is derived again from paper and margins here, never below zero, so a
        // call in the one-sheet view changes `v` and not just the frame. Later layouts divide by
        // these values.
        v.usableWidth = std::max(0.0f, v.paperWidth - v.marginLeft - v.marginRight);
        v.usableHeight = std::max(0.0f, v.paperHeight - v.marginTop - v.marginBottom);
        PlaceMarkers();
    } else {
        const double hw = PanelsAcrossCount() * v.usableWidth / 2 / s;
        const double hh = PanelsDownCount() * v.usableHeight / 2 / s;
        m_frame = CRect(int(std::lround(cx - hw)), int(std::lround(cy - hh)),
            int(std::lround(cx + hw)), int(std::lround(cy + hh)));
    }
}

void CPrintCommandDlg::PlaceMarkers()
{
    // A marker being dragged stays where the mouse has taken it.
    if (m_drag >= kDragLeft && m_drag <= kDragBottom)
        return;
    const CSize size = PreviewSize();
    const double cx = size.cx / 2.0, cy = size.cy / 2.0, s = v.previewScale;
    const int xl = int(std::lround(cx - (v.paperWidth / 2 - v.marginLeft) / s));
    const int xr = int(std::lround(cx + (v.paperWidth / 2 - v.marginRight) / s));
    const int yt = int(std::lround(cy - (v.paperHeight / 2 - v.marginTop) / s));
    const int yb = int(std::lround(cy + (v.paperHeight / 2 - v.marginBottom) / s));
    // Left and right markers lie in a strip along the top, top and bottom markers in one along the
    // left side. Each is 8 pixels long around its margin line, so CenterPoint gives the margin
    // position back. The order must match the drag kinds less 1.
    m_markers[0] = CRect(xl - 4, 4, xl + 4, 11);
    m_markers[1] = CRect(xr - 4, 4, xr + 4, 11);
    m_markers[2] = CRect(4, yt - 4, 11, yt + 4);
    m_markers[3] = CRect(4, yb - 4, 11, yb + 4);
}

// Works out how many panels the drawing touches and, in the one-sheet view, which part of the
// sheet the chosen panel's share covers. With an offset of 2, a printed width of 17 and a usable
// width of 7.5 the count is 19 / 7.5 = 2.53, so three columns. The offsets are reduced first
// because the counts are built on them.
void CPrintCommandDlg::LayoutPanels()
{
    v.drawingOffsetX = Reduce(v.drawingOffsetX, v.usableWidth);
    v.drawingOffsetY = Reduce(v.drawingOffsetY, v.usableHeight);
    if (v.fitToPaper) {
        v.panelsAcross = v.panelsDown = 1;
    } else {
        // No usable area leaves one panel: there is nothing to divide by.
        v.panelsAcross
            = v.usableWidth > 0 ? (v.drawingOffsetX + v.printedWidth) / v.usableWidth : 1.0f;
        v.panelsDown
            = v.usableHeight > 0 ? (v.drawingOffsetY + v.printedHeight) / v.usableHeight : 1.0f;
        // The counts drive nested loops in HitTestPanel and PaintPreview and are converted to int,
        // so an absurd or non-finite one falls back to a single panel.
        if (!std::isfinite(v.panelsAcross) || v.panelsAcross > 30000)
            v.panelsAcross = 1;
        if (!std::isfinite(v.panelsDown) || v.panelsDown > 30000)
            v.panelsDown = 1;
    }
    if (v.panelMode == 2) {
        const CSize size = PreviewSize();
        const double s = v.previewScale;
        const double cx = size.cx / 2.0, cy = size.cy / 2.0;
        double left = cx - (v.paperWidth / 2 - v.marginLeft) / s;
        double top = cy - (v.paperHeight / 2 - v.marginTop) / s;
        double right = left + v.usableWidth / s;
        double bottom = top + v.usableHeight / s;
        const int nx = PanelsAcrossCount(), ny = PanelsDownCount();
        // The last column ends where the drawing ends. In the case of 17 wide at offset 2 on three
        // panels of 7.5, that is 17 - 15 + 2 = 4 units in. `left` must still be the frame's edge
        // at this point, since the offset is already in the sum; it is moved in only afterwards.
        if (v.chosenColumn == nx)
            right = std::min(right,
                left + (v.printedWidth - (nx - 1) * v.usableWidth) / s + v.drawingOffsetX / s);
        if (v.chosenRow == ny)
            bottom = std::min(bottom,
                top + (v.printedHeight - (ny - 1) * v.usableHeight) / s + v.drawingOffsetY / s);
        // Just the first column and the first row can start with an empty strip before the
        // drawing, so further panels keep 0 here.
        v.firstPanelOffsetX = 0;
        v.firstPanelOffsetY = 0;
        if (v.chosenColumn == 1 && v.drawingOffsetX > 0) {
            left += v.drawingOffsetX / s;
            v.firstPanelOffsetX = v.drawingOffsetX;
        }
        if (v.chosenRow == 1 && v.drawingOffsetY > 0) {
            top += v.drawingOffsetY / s;
            v.firstPanelOffsetY = v.drawingOffsetY;
        }
        v.visibleRect[0] = left;
        v.visibleRect[1] = top;
        v.visibleRect[2] = right;
        v.visibleRect[3] = bottom;
    }
    // The rectangle above was laid out with the scale as it stood on entry. If this call changes
    // the scale, a second layout is needed to bring the two together, which ChoosePanel makes.
    ComputePreviewScale();
}

// Squares of 4 pixels inside the corners, in the order top left, top right, bottom left, bottom
// right. PreviewButtonDown maps the index to a drag kind, so the order must not change. Run it
// after each change of m_drawing.
void CPrintCommandDlg::RebuildHandles()
{
    const CRect& d = m_drawing;
    m_handles[0] = CRect(d.left, d.top, d.left + 4, d.top + 4);
    m_handles[1] = CRect(d.right - 4, d.top, d.right, d.top + 4);
    m_handles[2] = CRect(d.left, d.bottom - 4, d.left + 4, d.bottom);
    m_handles[3] = CRect(d.right - 4, d.bottom - 4, d.right, d.bottom);
}

// With a shift it moves just the pixel rectangle and leaves the offsets in `v` alone. Without one
// it rebuilds the rectangle from `v`: centred, for the chosen panel, or on the grid. Centring also
// writes the drawing offsets, so it can change the panel layout.
void CPrintCommandDlg::PlaceDrawingRect(int dx, int dy)
{
    const CSize size = PreviewSize();
    const double s = v.previewScale;
    const double cx = size.cx / 2.0, cy = size.cy / 2.0;
    if (dx != 0 || dy != 0) {
        m_drawing.OffsetRect(dx, dy);
    } else if (v.centreDrawing) {
        // Centred on the whole grid: placed in all-panels geometry, the
        // offsets follow from where it lands.
        const int mode = v.panelMode;
        // The scale and frame methods branch on panelMode, so it is switched to the grid for the
        // measurement and has to be put back before anything else lays out panels.
        v.panelMode = 1;
        ComputePreviewScale();
        ComputeFrameRect();
        // `gs` is the grid's scale, while `s` keeps the scale from entry. The pixel gap between
        // frame and drawing times `gs` gives units: a drawing 17 wide on three panels of 7.5 gets
        // an offset of (22.5 - 17) / 2 = 2.75, give or take the rounding of the frame to pixels.
        const double gs = v.previewScale;
        const double left = cx - v.printedWidth / gs / 2;
        const double top = cy - v.printedHeight / gs / 2;
        v.drawingOffsetX = float((left - m_frame.left) * gs);
        v.drawingOffsetY = float((top - m_frame.top) * gs);
        v.panelMode = mode;
        if (mode == 2) {
            // Back in the one-sheet view, the new offsets must be laid out again: this sets the
            // first-panel offsets read below and returns the scale to that of the sheet, which the
            // frame then uses.
            LayoutPanels();
            ComputeFrameRect();
            const double l = cx - (v.paperWidth / 2 - v.marginLeft - v.firstPanelOffsetX) / s
                - (v.chosenColumn - 1) * v.usableWidth / s;
            const double t = cy - (v.paperHeight / 2 - v.marginTop - v.firstPanelOffsetY) / s
                - (v.chosenRow - 1) * v.usableHeight / s;
            m_drawing = CRect(int(std::lround(l)), int(std::lround(t)),
                int(std::lround(l + v.printedWidth / s)),
                int(std::lround(t + v.printedHeight / s)));
        } else {
            ComputePreviewScale();
            ComputeFrameRect();
            m_drawing = CRect(int(std::lround(left)), int(std::lround(top)),
                int(std::lround(left + v.printedWidth / gs)),
                int(std::lround(top + v.printedHeight / gs)));
        }
    } else if (v.panelMode == 2) {
        const double l = cx - (v.paperWidth / 2 - v.marginLeft - v.firstPanelOffsetX) / s
            - (v.chosenColumn - 1) * v.usableWidth / s;
        const double t = cy - (v.paperHeight / 2 - v.marginTop - v.firstPanelOffsetY) / s
            - (v.chosenRow - 1) * v.usableHeight / s;
        m_drawing = CRect(int(std::lround(l)), int(std::lround(t)),
            int(std::lround(l + v.printedWidth / s)), int(std::lround(t + v.printedHeight / s)));
    } else {
        // The left edge of the centred grid plus the offset. Three panels of 7.5 at scale 0.1 span
        // 225 pixels, so with an offset of 2 the drawing starts at cx - 112.5 + 20.
        const double l = cx - v.usableWidth / s * PanelsAcrossCount() / 2 + v.drawingOffsetX / s;
        const double t = cy - v.usableHeight / s * PanelsDownCount() / 2 + v.drawingOffsetY / s;
        m_drawing = CRect(int(std::lround(l)), int(std::lround(t)),
            int(std::lround(l + v.printedWidth / s)), int(std::lround(t + v.printedHeight / s)));
    }
    RebuildHandles();
    ShowDrawingLabel();
}

void CPrintCommandDlg::ChoosePanel(int column, int row)
{
    // The label shows the panels as laid out now, the ones that print.
    LayoutPanels();
    // The counts may have shrunk since the panel was chosen, so the choice is clamped to the
    // layout just made: column 3 becomes 2 when two columns remain.
    v.chosenColumn = std::clamp(column, 1, PanelsAcrossCount());
    v.chosenRow = std::clamp(row, 1, PanelsDownCount());
    // Laid out again because the visible rectangle depends on the chosen column and row.
    LayoutPanels();
    ShowPanelLabel();
    if (v.panelMode == 2) {
        // In the one-sheet view m_drawing becomes just this panel's share of the drawing, not its
        // full extent; GetDrawingPlace works the full extent out.
        m_drawing = CRect(int(std::lround(v.visibleRect[0])), int(std::lround(v.visibleRect[1])),
            int(std::lround(v.visibleRect[2])), int(std::lround(v.visibleRect[3])));
        RebuildHandles();
    } else {
        PlaceDrawingRect();
    }
}

// Gives left, top, right and bottom of the entire drawing in preview pixels, even where most of it
// lies outside the sheet shown.
void CPrintCommandDlg::GetDrawingPlace(double place[4]) const
{
    const double s = v.previewScale > 0 ? v.previewScale : 1.0;
    double left = m_drawing.left, top = m_drawing.top;
    if (v.panelMode == 2) {
        // The chosen panel shows the drawing from where the panels before
        // it end; the visible rectangle is where its share lies (and moves
        // with a drag).
        const CSize size = PreviewSize();
        const double overlap = v.panelOverlap ? v.overlapSize : 0.0;
        const double frameLeft = size.cx / 2.0 - (v.paperWidth / 2 - v.marginLeft) / s;
        const double frameTop = size.cy / 2.0 - (v.paperHeight / 2 - v.marginTop) / s;
        // Neighbouring panels advance by the usable width less the overlap: with 7.5 and 0.5,
        // column 2 shows the drawing 7 units further left. visibleRect is rounded just as
        // ChoosePanel rounds it, so right after that call the last term is 0, and during a move it
        // is the distance dragged.
        left = frameLeft + v.drawingOffsetX / s
            - (v.chosenColumn - 1) * (v.usableWidth - overlap) / s
            + (m_drawing.left - std::lround(v.visibleRect[0]));
        top = frameTop + v.drawingOffsetY / s - (v.chosenRow - 1) * (v.usableHeight - overlap) / s
            + (m_drawing.top - std::lround(v.visibleRect[1]));
    }
    place[0] = left;
    place[1] = top;
    place[2] = left + v.printedWidth / s;
    place[3] = top + v.printedHeight / s;
}

// Works outward from m_frame by the margins, so frame and margins must belong together. A margin
// drag changes both at once, which keeps the sheet in place while its margin moves.
CRect CPrintCommandDlg::GetSheetRect() const
{
    const double s = v.previewScale > 0 ? v.previewScale : 1.0;
    const int left = int(std::lround(m_frame.left - v.marginLeft / s));
    const int top = int(std::lround(m_frame.top - v.marginTop / s));
    return CRect(left, top, left + int(std::lround(v.paperWidth / s)),
        top + int(std::lround(v.paperHeight / s)));
}

// Expects the grid view's scale. Columns and rows count from 1, and both outputs stay untouched
// when no panel is hit.
BOOL CPrintCommandDlg::HitTestPanel(CPoint point, int* column, int* row) const
{
    const CSize size = PreviewSize();
    const double s = v.previewScale;
    const int nx = PanelsAcrossCount(), ny = PanelsDownCount();
    const double pw = v.usableWidth / s, ph = v.usableHeight / s;
    for (int c = 0; c < nx; ++c)
        for (int r = 0; r < ny; ++r) {
            // Measured from the centre: with three columns the first starts 1.5 panel widths to
            // the left. The test below includes the left and top edges and excludes the right and
            // bottom ones, so a point on a shared edge belongs to one panel only.
            const double l = size.cx / 2.0 - pw * (nx / 2.0 - c);
            const double t = size.cy / 2.0 - ph * (ny / 2.0 - r);
            if (point.x >= l && point.x < l + pw && point.y >= t && point.y < t + ph) {
                *column = c + 1;
                *row = r + 1;
                return TRUE;
            }
        }
    return FALSE;
}

BOOL CPrintCommandDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    ShowPrinterLine();
    // One panel or more as the drawing lies on them.
    LayoutPanels();
    // A single panel leaves nothing to pick from, so the dialog opens on the sheet itself.
    if (PanelsAcrossCount() <= 1 && PanelsDownCount() <= 1 && v.panelMode != 2) {
        v.chosenColumn = v.chosenRow = 1;
        v.panelMode = 2;
    }
    ShowPaperLabel();
    ShowDrawingLabel();
    ComputePreviewScale();
    ChoosePanel(v.chosenColumn, v.chosenRow);
    PlaceDrawingRect();
    SetDlgItemText(kSelectPanel, v.panelMode == 2 ? "&All Panel..." : "Se&lect Panel...");
    ComputeFrameRect();
    CheckDlgButton(kPreviewDrawing, v.previewDrawing ? 1 : 0);
    v.viewFlag = 1;
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(kCopiesSpin)))
        spin->SetRange32(1, 1000);
    // DoDataExchange reads the copies but never writes them to the edit, so they are put there by
    // hand.
    SetDlgItemInt(kCopiesEdit, UINT(v.copies));
    UpdateData(FALSE);
    SetDlgItemInt(kCopiesEdit, UINT(v.copies));

    OnClicked(kPrinterSetupButton, [this] { OnPrinterSetup(); });
    OnClicked(kFitToPaper, [this] { OnFitToPaper(); });
    OnClicked(kSelectPanel, [this] { OnSelectPanel(); });
    OnClicked(kPrintToFile, [this] { v.printToFile = !v.printToFile; });
    OnClicked(kPreviewDrawing, [this] { OnPreviewDrawing(); });
    // The keyboard starts on OK, so that Enter prints (on the first button,
    // Printer Setup, it would press that).
    GotoDlgCtrl(GetDlgItem(IDOK));
    // FALSE tells the dialog manager that the focus has been set; TRUE would move it to the first
    // control.
    return FALSE;
}

// A bad copy count does not stop the exchange: it only sets m_copiesInvalid and the check boxes
// are still read. Callers that save must therefore test that flag after UpdateData(TRUE).
void CPrintCommandDlg::DoDataExchange(CDataExchange* dx)
{
    CFrameContext& frame = GetFrameContext();
    (void)frame;
    if (dx->m_bSaveAndValidate) {
        double copies = v.copies;
        if (ReadEditValue(GetDlgItem(kCopiesEdit), 1, 32000, &copies, v.copies, kNoWrap, 1.0, 0,
                kEditPlainNumber | kEditMessage | kEditWriteBack)) {
            v.copies = int(std::lround(copies));
            m_copiesInvalid = 0;
        } else {
            m_copiesInvalid = 1;
        }
    }
    DDX_Check(dx, kFitToPaper, v.fitToPaper);
    DDX_Check(dx, kPrintToFile, v.printToFile);
    DDX_Check(dx, kPrintSelection, v.printSelection);
}

void CPrintCommandDlg::OnOK()
{
    UpdateData(TRUE);
    if (m_copiesInvalid) {
        GotoDlgCtrl(GetDlgItem(kCopiesEdit));
        return;
    }
    // Leaving with one panel on view reports that choice as kind 2; from the grid view the kind
    // stays as it came in.
    if (v.panelMode == 2)
        v.panelSelectionKind = 2;
    EndDialog(IDOK);
}

void CPrintCommandDlg::OnCancel()
{
    // While a panel is being picked, the first Cancel only returns to the normal dialog; a second
    // one closes it.
    if (m_picking) {
        EndPicking();
        return;
    }
    CDialog::OnCancel();
}

void CPrintCommandDlg::InvalidatePreview()
{
    if (CWnd* preview = GetDlgItem(kPreview))
        preview->Invalidate(FALSE);
}

void CPrintCommandDlg::OnPrinterSetup()
{
    UpdateData(TRUE);
    if (m_copiesInvalid) {
        GotoDlgCtrl(GetDlgItem(kCopiesEdit));
        return;
    }
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, kSetupCommand);
    PrinterValues printer;
    if (!m_printerReader || !m_printerReader(printer))
        return;
    // Inches to inches, metres, centimetres or millimetres, by units code: a width of 8.5 becomes
    // 21.59 with code 2. A code out of range takes the nearest end of the table.
    static constexpr float kFactors[] = { 1.0f, 0.0254f, 2.54f, 25.4f };
    const float f = kFactors[std::clamp(v.unitsCode, 0, 3)];
    v.deviceName = printer.device;
    v.portName = printer.port;
    ShowPrinterLine();
    v.paperHeight = printer.paperHeight * f;
    v.paperWidth = printer.paperWidth * f;
    v.printableHeight = printer.printableHeight * f;
    v.printableWidth = printer.printableWidth * f;
    v.printerOffsetX = printer.offsetX * f;
    v.printerOffsetY = printer.offsetY * f;
    v.orientation = printer.orientation == 2 ? 2 : 1;
    v.portIsFile = printer.port == "FILE:";
    v.unprintableLeft = v.printerOffsetX;
    v.unprintableTop = v.printerOffsetY;
    // What remains on the far side after the near strip and the printable length: paper 11,
    // printable 10.5 and offset 0.25 leave 0.25. Inconsistent printer values cannot make it
    // negative.
    v.unprintableBottom = std::max(0.0f, v.paperHeight - v.printableHeight - v.printerOffsetY);
    v.unprintableRight = std::max(0.0f, v.paperWidth - v.printableWidth - v.printerOffsetX);
    // Margins grow where the new printer cannot reach that far out, but are never reduced, so
    // wider ones survive a change of printer.
    v.marginTop = std::max(v.marginTop, v.unprintableTop);
    v.marginLeft = std::max(v.marginLeft, v.unprintableLeft);
    v.marginBottom = std::max(v.marginBottom, v.unprintableBottom);
    v.marginRight = std::max(v.marginRight, v.unprintableRight);
    v.usableHeight = std::min(v.paperHeight - (v.marginTop + v.marginBottom), v.printableHeight);
    v.usableWidth = std::min(v.paperWidth - (v.marginLeft + v.marginRight), v.printableWidth);
    UpdateData(FALSE);
    m_copiesInvalid = 0;
    LayoutPanels();
    if (PanelsAcrossCount() <= 1 && PanelsDownCount() <= 1) {
        v.chosenColumn = v.chosenRow = 1;
        v.panelMode = 2;
    }
    ComputePreviewScale();
    ChoosePanel(v.chosenColumn, v.chosenRow);
    ComputeFrameRect();
    InvalidatePreview();
    ShowPaperLabel();
}

void CPrintCommandDlg::OnFitToPaper()
{
    UpdateData(TRUE);
    if (v.fitToPaper) {
        // A drawing without extent would divide by zero; it keeps its present scale.
        if (v.drawingWidth > 0 && v.drawingHeight > 0) {
            // The tighter direction decides, with one percent to spare. A drawing of 100 x 50 on
            // 7.5 x 10 gives 0.07425 and 0.198, so it prints 7.425 wide and 3.7125 high.
            v.scale = std::min(
                v.usableWidth / v.drawingWidth * 0.99f, v.usableHeight / v.drawingHeight * 0.99f);
            v.printedHeight = v.drawingHeight * v.scale;
            if (v.printedHeight > v.usableHeight) {
                v.printedHeight = v.usableHeight;
                v.scale = v.usableHeight / v.drawingHeight;
            }
            v.printedWidth = v.drawingWidth * v.scale;
            // Checked after the height because it can lower the scale once more; the height is
            // then worked out again to keep the proportions.
            if (v.printedWidth > v.usableWidth) {
                v.printedWidth = v.usableWidth;
                v.scale = v.usableWidth / v.drawingWidth;
                v.printedHeight = v.drawingHeight * v.scale;
            }
        }
        UpdateData(FALSE);
        SetDlgItemText(kSelectPanel, "&All Panel...");
        v.panelMode = 2;
        v.chosenColumn = v.chosenRow = 1;
        v.centreDrawing = 1;
        LayoutPanels();
        ShowPanelLabel();
    } else {
        // Clearing the box only ends the centring; the printed size and scale stay as the fit left
        // them.
        v.centreDrawing = 0;
    }
    // The counts come first, then the scale, the frame and the drawing rectangle that rest on
    // them. Centring may have changed the offsets by then, so ChoosePanel lays the sheet out once
    // more at the end.
    LayoutPanels();
    ComputePreviewScale();
    ComputeFrameRect();
    PlaceDrawingRect();
    if (v.panelMode == 2)
        ChoosePanel(v.chosenColumn, v.chosenRow);
    InvalidatePreview();
}

// The plain 1 in the list is IDOK, so OK cannot be pressed in the middle of picking.
void CPrintCommandDlg::EnablePickControls(BOOL enable)
{
    // Cancel stays: while a panel is picked it (and Esc) ends the picking.
    for (int id : { kPrinterSetupButton, kSelectPanel, 1, kPreviewDrawing, kCopiesEdit })
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(enable);
}

// The button has two jobs. From one sheet it goes straight back to the grid; from the grid it
// starts picking, which lasts until PreviewButtonUp or OnCancel ends it.
void CPrintCommandDlg::OnSelectPanel()
{
    if (v.panelMode == 2) {
        SetDlgItemText(kSelectPanel, "Se&lect Panel...");
        v.panelMode = 1;
        ShowPanelLabel();
        ComputePreviewScale();
        ComputeFrameRect();
        PlaceDrawingRect();
        InvalidatePreview();
        return;
    }
    m_picking = TRUE;
    EnablePickControls(FALSE);
    // The keyboard on Cancel, which (as Esc) ends the picking.
    GotoDlgCtrl(GetDlgItem(IDCANCEL));
}

void CPrintCommandDlg::EndPicking()
{
    m_picking = FALSE;
    // Enabled before the focus moves, since a disabled button cannot take it.
    EnablePickControls(TRUE);
    GotoDlgCtrl(GetDlgItem(IDOK));
}

void CPrintCommandDlg::OnPreviewDrawing()
{
    v.previewDrawing = !v.previewDrawing;
    InvalidatePreview();
}

// PaintPreview shows the box as long as m_valueText holds text; releasing the marker empties it.
void CPrintCommandDlg::ShowValueBox(float value)
{
    m_valueText = Format("%.2f", double(value));
    InvalidatePreview();
}

// Mouse messages arrive in the dialog's client coordinates, while all the rectangles here are in
// the preview's, so the point goes by way of the screen.
CPoint CPrintCommandDlg::ToPreview(CPoint dialogPoint) const
{
    CWnd* preview = GetDlgItem(kPreview);
    if (!preview)
        return dialogPoint;
    CPoint p = dialogPoint;
    ClientToScreen(&p);
    preview->ScreenToClient(&p);
    return p;
}

// The reverse of PlaceDrawingRect: 20 pixels from the frame at scale 0.1 are stored as 2 units.
// After a drag it must run before anything rebuilds m_drawing from the offsets, or the drag would
// be lost.
void CPrintCommandDlg::StoreOffsetsFromRect()
{
    const double s = v.previewScale;
    if (v.panelMode == 2) {
        v.firstPanelOffsetX = float((m_drawing.left - m_frame.left) * s);
        v.firstPanelOffsetY = float((m_drawing.top - m_frame.top) * s);
    } else {
        v.drawingOffsetX = float((m_drawing.left - m_frame.left) * s);
        v.drawingOffsetY = float((m_drawing.top - m_frame.top) * s);
    }
}

void CPrintCommandDlg::OnLButtonDown(UINT flags, CPoint dialogPoint)
{
    PreviewButtonDown(ToPreview(dialogPoint));
    CDialog::OnLButtonDown(flags, dialogPoint);
}

void CPrintCommandDlg::OnMouseMove(UINT flags, CPoint dialogPoint)
{
    PreviewMove(ToPreview(dialogPoint));
    CDialog::OnMouseMove(flags, dialogPoint);
}

void CPrintCommandDlg::OnLButtonUp(UINT flags, CPoint dialogPoint)
{
    PreviewButtonUp(ToPreview(dialogPoint));
    CDialog::OnLButtonUp(flags, dialogPoint);
}

// What lies under the pointer is tried in a fixed order: corner handles in the grid view, then the
// drawing, then the margin markers in the one-sheet view. The first hit sets m_drag, which stays
// in force until the button is released.
void CPrintCommandDlg::PreviewButtonDown(CPoint point)
{
    if (m_picking)
        return;
    m_drag = 0;
    if (v.panelMode != 2) {
        static constexpr int kinds[]
            = { kDragTopLeft, kDragTopRight, kDragBottomLeft, kDragBottomRight };
        for (int i = 0; i < 4; ++i)
            if (m_handles[i].PtInRect(point)) {
                m_drag = kinds[i];
                // The corners are also kept as doubles for the whole drag, so that many small
                // scaling steps do not add up their rounding errors.
                m_drawingD[0] = m_drawing.left;
                m_drawingD[1] = m_drawing.top;
                m_drawingD[2] = m_drawing.right;
                m_drawingD[3] = m_drawing.bottom;
                GetAppContext().UpdateCursor(i == 0 || i == 3 ? 1010 : 1009, 1);
                break;
            }
    }
    if (!m_drag && m_drawing.PtInRect(point) && m_frame.PtInRect(point)) {
        m_drag = kDragMove;
        // Centring has to end here, or the next PlaceDrawingRect would pull the drawing back to
        // the middle.
        if (v.centreDrawing) {
            const CSize size = PreviewSize();
            v.centreDrawing = 0;
            v.drawingOffsetX = float((m_drawing.left - size.cx / 2.0) * v.previewScale
                + v.paperWidth / 2 - v.marginLeft);
            v.drawingOffsetY = float(
                (m_drawing.top - size.cy / 2.0) * v.previewScale + v.paperHeight / 2 - v.marginTop);
        }
        GetAppContext().UpdateCursor(1039, 1);
    }
    if (!m_drag && v.panelMode == 2) {
        for (int kind = kDragLeft; kind <= kDragBottom; ++kind)
            if (m_markers[kind - 1].PtInRect(point)) {
                m_drag = kind;
                const float margins[]
                    = { v.marginLeft, v.marginRight, v.marginTop, v.marginBottom };
                ShowValueBox(margins[kind - 1]);
                break;
            }
    }
    m_last = point;
}

// Scales about the opposite corner, which stays fixed. A pointer that reaches or crosses that
// corner's edges is ignored, so the rectangle cannot turn inside out.
void CPrintCommandDlg::ScaleByCorner(CPoint p)
{
    double& L = m_drawingD[0];
    double& T = m_drawingD[1];
    double& R = m_drawingD[2];
    double& B = m_drawingD[3];
    double fx = 1, fy = 1;
    switch (m_drag) {
    case kDragTopLeft:
        if (p.x >= m_drawing.right || p.y >= m_drawing.bottom)
            return;
        fy = (B - p.y) / (B - T);
        fx = (R - p.x) / (R - L);
        break;
    case kDragTopRight:
        if (p.x <= m_drawing.left || p.y >= m_drawing.bottom)
            return;
        fy = (B - p.y) / (B - T);
        fx = (p.x - L) / (R - L);
        break;
    case kDragBottomLeft:
        if (p.x >= m_drawing.right || p.y <= m_drawing.top)
            return;
        fy = (p.y - T) / (B - T);
        fx = (R - p.x) / (R - L);
        break;
    default:
        if (p.x <= m_drawing.left || p.y <= m_drawing.top)
            return;
        fy = (p.y - T) / (B - T);
        fx = (p.x - L) / (R - L);
        break;
    }
    // The smaller factor applies to both directions and keeps the proportions: a rectangle of 100
    // x 50 pulled to 80 x 45 gives 0.8 and 0.9 and becomes 80 x 40. The printed size and the scale
    // shrink by the same 0.8.
    const double m = std::min(fx, fy);
    if (!std::isfinite(m) || m <= 0)
        return;
    v.printedWidth = float(v.printedWidth * m);
    v.printedHeight = float(v.printedHeight * m);
    v.scale = float(v.scale * m);
    if (m_drag == kDragTopLeft || m_drag == kDragBottomLeft)
        L = R - (R - L) * m;
    else
        R = L + (R - L) * m;
    if (m_drag == kDragTopLeft || m_drag == kDragTopRight)
        T = B - (B - T) * m;
    else
        B = T + (B - T) * m;
    m_drawing
        = CRect(int(std::lround(L)), int(std::lround(T)), int(std::lround(R)), int(std::lround(B)));
    RebuildHandles();
    InvalidatePreview();
}

void CPrintCommandDlg::PreviewMove(CPoint point)
{
    const CSize size = PreviewSize();
    const CRect client(0, 0, size.cx, size.cy);
    if (m_picking) {
        if (client.PtInRect(point))
            GetAppContext().UpdateCursor(1024, 1);
        m_last = point;
        return;
    }
    const double cx = size.cx / 2.0, cy = size.cy / 2.0, s = v.previewScale;
    const int dx = point.x - m_last.x, dy = point.y - m_last.y;
    if (m_drag >= kDragLeft && m_drag <= kDragBottom) {
        CRect& marker = m_markers[m_drag - 1];
        const CRect old = marker;
        // The marker is moved on trial; if its new centre breaks the limits below it is put back,
        // and margin and frame stay as they were.
        if (m_drag <= kDragRight)
            marker.OffsetRect(dx, 0);
        else
            marker.OffsetRect(0, dy);
        const double f = m_drag <= kDragRight ? marker.CenterPoint().x : marker.CenterPoint().y;
        const double leftX = m_markers[0].CenterPoint().x, rightX = m_markers[1].CenterPoint().x;
        const double topY = m_markers[2].CenterPoint().y, bottomY = m_markers[3].CenterPoint().y;
        bool accepted = false;
        switch (m_drag) {
        case kDragLeft:
            // The margin may go out to the unprintable strip, with half a pixel allowed for
            // rounding, and in to 8 pixels from the opposite marker, so the two cannot meet.
            if (f >= cx - (v.paperWidth / 2 - v.unprintableLeft) / s - 0.5 && f <= rightX - 8) {
                m_frame.left = int(f);
                // Turns the marker's centre back into a margin: at 45, with the preview's centre
                // at 115, scale 0.05 and paper 8.5 wide, (45 - 115) * 0.05 + 4.25 = 0.75.
                v.marginLeft = float((f - cx) * s + v.paperWidth / 2);
                accepted = true;
                ShowValueBox(v.marginLeft);
            }
            break;
        case kDragRight:
            if (f >= leftX + 8 && f <= cx + (v.paperWidth / 2 - v.unprintableRight) / s + 0.5) {
                m_frame.right = int(f) - 1;
                v.marginRight = float((cx - f) * s + v.paperWidth / 2);
                accepted = true;
                ShowValueBox(v.marginRight);
            }
            break;
        case kDragTop:
            if (f >= cy - (v.paperHeight / 2 - v.unprintableTop) / s - 0.5 && f <= bottomY - 8) {
                m_frame.top = int(f);
                v.marginTop = float((f - cy) * s + v.paperHeight / 2);
                accepted = true;
                ShowValueBox(v.marginTop);
            }
            break;
        default:
            if (f >= topY + 8 && f <= cy + (v.paperHeight / 2 - v.unprintableBottom) / s + 0.5) {
                m_frame.bottom = int(f) - 1;
                v.marginBottom = float((cy - f) * s + v.paperHeight / 2);
                accepted = true;
                ShowValueBox(v.marginBottom);
            }
            break;
        }
        if (!accepted)
            marker = old;
        m_last = point;
        return;
    }
    if (m_drag == kDragMove) {
        // Outside the frame neither the drawing nor m_last moves, so when the pointer comes back
        // the drawing catches up in one step and stays under it.
        if (m_frame.PtInRect(point)) {
            m_drawing.OffsetRect(dx, dy);
            RebuildHandles();
            InvalidatePreview();
            m_last = point;
        }
        return;
    }
    if (m_drag >= kDragTopLeft) {
        if (m_frame.PtInRect(point) || client.PtInRect(point))
            ScaleByCorner(point);
        m_last = point;
        return;
    }
    if (v.panelMode != 2 && (m_handles[0].PtInRect(point) || m_handles[3].PtInRect(point)))
        GetAppContext().UpdateCursor(1010, 1);
    else if (v.panelMode != 2 && (m_handles[1].PtInRect(point) || m_handles[2].PtInRect(point)))
        GetAppContext().UpdateCursor(1009, 1);
    else if (m_drawing.PtInRect(point) && m_frame.PtInRect(point))
        GetAppContext().UpdateCursor(1039, 1);
    m_last = point;
}

void CPrintCommandDlg::PreviewButtonUp(CPoint point)
{
    if (m_picking) {
        // The click ends the picking: on a panel it picks that one.
        int column = 0, row = 0;
        // A click beside the panels gives up the picking and leaves the grid view as it was.
        if (!HitTestPanel(point, &column, &row)) {
            EndPicking();
            return;
        }
        m_picking = FALSE;
        SetDlgItemText(kSelectPanel, "All Panels");
        v.panelMode = 2;
        // The hit test needed the grid's scale; the sheet's scale has to be in place before
        // ChoosePanel works out the visible rectangle with it.
        ComputePreviewScale();
        ChoosePanel(column, row);
        ComputeFrameRect();
        EndPicking();
        InvalidatePreview();
        return;
    }
    if (m_drag == 0)
        return;
    if (m_drag >= kDragLeft && m_drag <= kDragBottom) {
        // A margin set by hand ends both the fit and the centring; the exchange after it clears
        // the check box on screen.
        v.fitToPaper = 0;
        v.centreDrawing = 0;
        UpdateData(FALSE);
        m_valueText.Empty();
        ChoosePanel(v.chosenColumn, v.chosenRow);
        ComputePreviewScale();
        PlaceDrawingRect();
        ComputeFrameRect();
    } else if (m_drag == kDragMove) {
        StoreOffsetsFromRect();
        if (v.panelMode == 2) {
            v.visibleRect[0] = m_drawing.left;
            v.visibleRect[1] = m_drawing.top;
            v.visibleRect[2] = m_drawing.right;
            v.visibleRect[3] = m_drawing.bottom;
        } else {
            // A move can change the number of panels: a drawing 7 wide on panels of 7.5 needs one
            // at offset 0, but two at offset 1, since 8 / 7.5 is above 1. Everything derived from
            // the counts is therefore renewed.
            LayoutPanels();
            ComputePreviewScale();
            PlaceDrawingRect();
            ComputeFrameRect();
            ShowPanelLabel();
        }
    } else {
        v.fitToPaper = 0;
        v.centreDrawing = 0;
        UpdateData(FALSE);
        // Dragging a left or top corner moves the drawing's origin as well, so the offsets are
        // taken from the rectangle before the layout uses them.
        StoreOffsetsFromRect();
        LayoutPanels();
        ComputePreviewScale();
        PlaceDrawingRect();
        ComputeFrameRect();
        ShowPanelLabel();
    }
    InvalidatePreview();
    // Cleared last: while a marker drag is on, PlaceMarkers leaves the markers alone. Once it is
    // 0, the next paint sets them from the margins.
    m_drag = 0;
}

void CPrintCommandDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (id != kPreview || !dis || !dis->pDC) {
        CDialog::OnDrawItem(id, dis);
        return;
    }
    PaintPreview(dis->pDC, kRepaint);
}

// Paints in layers from back to front: background, sheet, markers, usable area, drawing, panel
// lines and the value box. Moving a step would let a later fill cover it.
void CPrintCommandDlg::PaintPreview(CDC* dc, int kind)
{
    const CSize size = PreviewSize();
    const double cx = size.cx / 2.0, cy = size.cy / 2.0, s = v.previewScale;
    CBrush white(kWhite);
    dc->FillRect(CRect(0, 0, size.cx, size.cy), &white);
    CBrush black(kBlack);
    // The whole preview is drawn each time (the platform's owner-drawn
    // control asks for all of it), so every kind shows the sheet.
    (void)kind;
    if (v.panelMode == 2) {
        const int w = int(std::lround(v.paperWidth / s)), h = int(std::lround(v.paperHeight / s));
        CRect sheet(int(std::lround(cx - w / 2.0)), int(std::lround(cy - h / 2.0)), 0, 0);
        sheet.right = sheet.left + w;
        sheet.bottom = sheet.top + h;
        CBrush grey(kPaperGrey);
        dc->FillRect(sheet, &grey);
        dc->FrameRect(sheet, &black);
    }
    // The markers stand where the margins are (their rectangles are what
    // the mouse grabs).
    if (v.panelMode == 2) {
        PlaceMarkers();
        for (int i = 0; i < 2; ++i) {
            const int x = m_markers[i].CenterPoint().x;
            // The triangle points at the sheet and fills the marker's grab rectangle, 8 pixels
            // wide and from 4 to 11 down.
            const POINT t[3] = { { x - 4, 4 }, { x + 4, 4 }, { x, 11 } };
            FillTriangle(dc, t, kPaperGrey, kBlack);
        }
        for (int i = 2; i < 4; ++i) {
            const int y = m_markers[i].CenterPoint().y;
            const POINT t[3] = { { 4, y - 4 }, { 11, y }, { 4, y + 4 } };
            FillTriangle(dc, t, kPaperGrey, kBlack);
        }
    }
    // The usable area white, then the drawing's visible part grey.
    dc->FillRect(m_frame, &white);
    CRect visible;
    visible.IntersectRect(m_drawing, m_frame);
    if (!visible.IsRectEmpty()) {
        CBrush grey(kDrawingGrey);
        dc->FillRect(visible, &grey);
        dc->FrameRect(visible, &black);
        // Handles appear only where they can be grabbed, in the grid view outside picking, and
        // only if two of 4 pixels fit side by side.
        if (v.panelMode != 2 && !m_picking && visible.Width() >= 8 && visible.Height() >= 8)
            for (const CRect& handle : m_handles) {
                CRect shown;
                if (shown.IntersectRect(handle, m_frame))
                    dc->FillRect(shown, &black);
            }
    }
    if ((v.previewDrawing || m_picking) && m_renderer) {
        // Saving and restoring the device context takes off the clip region and whatever settings
        // the renderer changed, so the lines below are drawn normally. The clip keeps the drawing
        // inside the usable area. During picking it is rendered even with the preview switched
        // off.
        const int saved = dc->SaveDC();
        CRgn clip;
        clip.CreateRectRgnIndirect(&visible);
        dc->SelectClipRgn(&clip);
        m_renderer(dc, *this);
        dc->RestoreDC(saved);
    }
    if (v.panelMode != 2) {
        // Drawn after the renderer so that the panel borders stay visible on top of the drawing.
        const int nx = PanelsAcrossCount(), ny = PanelsDownCount();
        const double pw = v.usableWidth / s, ph = v.usableHeight / s;
        for (int c = 0; c < nx; ++c)
            for (int r = 0; r < ny; ++r) {
                CRect panel(int(std::lround(cx - pw * (nx / 2.0 - c))),
                    int(std::lround(cy - ph * (ny / 2.0 - r))), 0, 0);
                panel.right = panel.left + int(std::lround(pw));
                panel.bottom = panel.top + int(std::lround(ph));
                CRect shown;
                if (shown.IntersectRect(panel, m_frame))
                    dc->FrameRect(shown, &black);
            }
    }
    if (!m_valueText.IsEmpty()) {
        CBrush yellow(PaletteColor(255, 255, 0));
        const CRect box(2, 2, 52, 27);
        dc->FillRect(box, &yellow);
        dc->FrameRect(box, &black);
        dc->SetBkMode(TRANSPARENT);
        dc->TextOut(5, 6, m_valueText);
    }
}
