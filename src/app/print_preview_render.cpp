// The drawing inside the Print dialog's preview: the view's zoom and device
// offset put its extents onto the drawing's place in the preview for one
// pass, then back.
#include "app/print_command.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "document/print_drawing.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"

#include <algorithm>
#include <cmath>

void RenderPrintPreview(CKrdDoc& document, CViewPort& view, CDC* dc, const CPrintCommandDlg& dialog)
{
    const PrintDialogValues& v = dialog.v;
    double place[4];
    dialog.GetDrawingPlace(place);
    const double width = place[2] - place[0], height = place[3] - place[1];
    CRect e;
    if (!dc || !(width > 0 || height > 0)
        || !document.GetScreenExtents(&e, v.printSelection, &view, nullptr))
        return;
    const bool card = IsFoldedCard(document);
    CAppContext& app = GetAppContext();
    // The extents fill the drawing's place; a side of no length scales by
    // the other.
    const double byWidth = e.Width() > 0 ? width / e.Width() : 0;
    const double byHeight = e.Height() > 0 ? height / e.Height() : 0;
    const double scale
        = byWidth > 0 && byHeight > 0 ? std::min(byWidth, byHeight) : std::max(byWidth, byHeight);
    if (!(scale > 0) || !std::isfinite(scale))
        return;
    const COLORREF paper = app.GetPaperColor();
    app.SetPaperColor(PaletteColor(255, 255, 255));
    double zoom = view.GetZoomFactor() * scale;
    view.ExchangeZoomAndOffset(&zoom, nullptr); // zoom now holds the one before
    double saved[2] = { 0.0, 0.0 };
    view.ExchangeZoomAndOffset(nullptr, saved);
    if (document.GetScreenExtents(&e, v.printSelection, &view, nullptr)) {
        double shifted[2] = { e.left - place[0], e.top - place[1] };
        view.ExchangeZoomAndOffset(nullptr, shifted);
        const CRect frame = dialog.GetFrameRect();
        CRect visible;
        visible.IntersectRect(dialog.GetDrawingRect(), frame);
        const int flags = 1 | (v.printSelection ? 4 : 0);
        // The paper is white under the drawing.
        CBrush white(PaletteColor(255, 255, 255));
        CRect inner = visible;
        inner.DeflateRect(1, 1);
        dc->FillRect(inner, &white);
        // Drawn as on paper (no page boundary); the context's clip keeps it
        // to the visible part.
        const BOOL wasPrinting = app.IsPrinting();
        app.SetPrinting(1);
        document.SetOffscreenDrawFlag(1);
        if (card)
            DrawFoldedCard(
                document, dc, &view, dialog.GetSheetRect(), visible, flags, v.printSelection);
        else
            document.DrawEntities(dc, &view, nullptr, flags, v.printSelection, 0);
        document.SetOffscreenDrawFlag(0);
        app.SetPrinting(wasPrinting);
        const int dpiX = std::max(1, dc->GetDeviceCaps(LOGPIXELSX));
        const int dpiY = std::max(1, dc->GetDeviceCaps(LOGPIXELSY));
        DrawPanelMarks(dc, CRect(frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1),
            v.panelMarkKind, dpiX, dpiY);
        if (v.markPanelNumber)
            DrawPanelNumber(
                dc, frame.left + 2, frame.bottom - 4, v.chosenColumn, v.chosenRow, dpiY);
        view.ExchangeZoomAndOffset(nullptr, saved);
    } else {
        view.ExchangeZoomAndOffset(nullptr, saved);
    }
    view.ExchangeZoomAndOffset(&zoom, nullptr);
    app.SetPaperColor(paper);
}
