// The running command's rubber band, point markers and the drawing cursor.
#include "view/command_feedback.h"

#include "document/krd_doc.h"
#include "geometry/view_port.h"
#include "platform/dc.h"
#include "render/command_previews.h"
#include "render/line_settings.h"
#include "render/polyline.h"

#include <cmath>
#include <vector>

namespace {

// The commands whose band is a thin polyline through all points: Line,
// Arrow, Hatch, Area and Dimension.
bool IsPolylineBand(WORD command)
{
    switch (command) {
    case 10025:
    case 10018:
    case 10045:
    case 10425:
    case 10153:
        return true;
    default:
        return false;
    }
}

// The commands that span a window with two points: Object Select Mode, Zoom
// Window (two ids), Copy Image, Join Endpoints, Save Bitmap, Combine Lines,
// Section Cutoff, Section Delete, Auto Trace and the weld window.
bool IsBoxBand(WORD command)
{
    switch (command) {
    case 10000:
    case 10080:
    case 10944:
    case 10131:
    case 10195:
    case 10208:
    case 10302:
    case 10312:
    case 10313:
    case 10485:
    case 10671:
    case 10912:
        return true;
    default:
        return false;
    }
}

int RoundToPixel(double value)
{
    return int(std::floor(value + 0.5));
}

} // namespace

COLORREF FeedbackPenColour(COLORREF wanted, COLORREF paper)
{
    const COLORREF ground = paper & 0xFFFFFF;
    COLORREF shown = wanted & 0xFFFFFF;
    if (shown == ground)
        shown = ~ground & 0xFFFFFF;
    return 0x02000000 | (~(shown ^ ground) & 0xFFFFFF);
}

void DrawCommandFeedback(CDC* dc, CViewPort* view, CKrdDoc& document, WORD command,
    const CPoint3D* cursor, int minimumCount)
{
    if (!dc)
        return;
    std::vector<CPoint3D> points;
    const int count = document.GetCommandPoints(points);
    if (count <= minimumCount)
        return;
    LineSettings& settings = CurrentLineSettings();
    settings.dashPattern = 0;
    settings.lineThickness = 0.0;
    if (cursor && (points.empty() || points.back().x != cursor->x || points.back().y != cursor->y))
        points.push_back(*cursor);
    const int n = int(points.size());
    // Previews may write past the points they are given.
    points.resize(std::max<std::size_t>(points.size() + 8, 16));
    if (IsPolylineBand(command)) {
        if (n >= 2)
            DrawPolyline(dc, view, points.data(), n);
    } else if (IsBoxBand(command)) {
        DrawBoxFeedback(dc, view, points, n);
    } else {
        DrawDrawingCommandPreview(dc, view, command, points, n);
    }
}

void DrawPointCross(CDC* dc, CViewPort* view, const CPoint3D& point)
{
    CPoint3D device;
    ViewPortOf(view).WorldToDeviceExact(&point, &device, 1);
    const int x = RoundToPixel(device.x);
    const int y = RoundToPixel(device.y);
    const CPoint scroll = ViewPortOf(view).GetScrollPosition();
    if (!ViewPortOf(view).GetClientRect().PtInRect(CPoint(x - scroll.x, y - scroll.y)))
        return;
    dc->MoveTo(x - 3, y);
    dc->LineTo(x + 4, y);
    dc->MoveTo(x, y - 3);
    dc->LineTo(x, y);
    dc->MoveTo(x, y + 1);
    dc->LineTo(x, y + 4);
}

void DrawCursorCross(CDC* dc, CViewPort* view, const CPoint3D& point, bool crossHair)
{
    CPoint3D device;
    ViewPortOf(view).WorldToDeviceExact(&point, &device, 1);
    const int x = RoundToPixel(device.x);
    const int y = RoundToPixel(device.y);
    if (crossHair) {
        const CPoint scroll = ViewPortOf(view).GetScrollPosition();
        CRect client = ViewPortOf(view).GetClientRect();
        client.OffsetRect(scroll.x, scroll.y);
        dc->MoveTo(client.left, y);
        dc->LineTo(client.right, y);
        // The centre pixel is drawn once, as in the small cross.
        dc->MoveTo(x, client.top);
        dc->LineTo(x, y);
        dc->MoveTo(x, y + 1);
        dc->LineTo(x, client.bottom);
        return;
    }
    dc->MoveTo(x - 7, y);
    dc->LineTo(x + 8, y);
    dc->MoveTo(x, y - 7);
    dc->LineTo(x, y);
    dc->MoveTo(x, y + 1);
    dc->LineTo(x, y + 8);
}
