// Auto Trace of the selected picture.
#include "items/picture_trace.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "geometry/point3d.h"
#include "geometry/type_codes.h"
#include "items/draw_item_entity.h"
#include "items/picture_item.h"
#include "raster/auto_trace.h"
#include "raster/pics.h"

#include <QImage>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Traces the areas of one colour in the selected picture and adds their outlines to the document
// as line entities. The colour is picked under the first point, and the picture is scaled to its
// size on the screen, so raster positions plus the left and top offsets are device coordinates.
// Threshold, edges, contours and polylines follow in that order, each step working on the result
// of the one before. The polylines are then converted to world points; the result is the number of
// lines made, or 0.
constexpr int kColourTolerance = 6;
constexpr int kLineTolerance = 1;
// The most pixels the picture may cover on the screen to be traced.
constexpr std::int64_t kMostPixels = std::int64_t(16) << 20;

// The command fails with the reason, which its failure message adds.
int Refuse(const char* reason)
{
    GetAppContext().SetCommandErrorText(reason);
    return 0;
}

} // namespace

int AutoTracePicture(CKrdDoc& document, const CPoint3D* points, int count)
{
    auto* placed = dynamic_cast<CDrawItemEntity*>(document.GetFirstSelectedEntity());
    auto* item = placed ? dynamic_cast<CPictureItem*>(placed->GetItem()) : nullptr;
    CViewPort* view = document.GetActiveView();
    // Without a selected picture entity `item` is null, so the test stops before `placed` is used.
    if (!item || !view || placed->GetPointCount() < 4)
        return Refuse("Select a picture to trace.");
    if (!item->GetPicture() || item->GetPicture()->image.isNull())
        return Refuse("The picture cannot be read: there is nothing to trace.");
    // The trace colour is the picture's under the first point; a point
    // outside the picture traces nothing.
    const CPoint3D first = points && count > 0 ? points[0] : CPoint3D();
    POINT device {};
    view->WorldToDevicePoints(&first, &device, 1);
    const LONG colour = item->GetPixelAt(placed, CPoint(device.x, device.y), view);
    if (colour < 0)
        return Refuse("The point is not on the picture: nothing is traced.");
    // The picture at its size on the screen.
    const CPoint3D corners[2] = { placed->FramePoint(0), placed->FramePoint(2) };
    CPoint3D exact[2];
    view->WorldToDeviceExact(corners, exact, 2);
    const int width = int(std::fabs(exact[1].x - exact[0].x));
    const int height = int(std::fabs(exact[1].y - exact[0].y));
    const int left = int(std::min(exact[0].x, exact[1].x));
    const int top = int(std::min(exact[0].y, exact[1].y));
    if (width <= 0 || height <= 0)
        return 0;
    // The product is taken in 64 bits. The limit is 16777216 pixels: 4000 by 4000 passes, 5000 by
    // 4000 is refused.
    if (std::int64_t(width) * height > kMostPixels)
        return Refuse("The picture is too large on the screen to trace: zoom out and trace again.");
    // Fast scaling repeats or drops pixels and does not blend them, so no mixed colours arise
    // along edges to upset the colour match.
    const QImage shown = item->GetPicture()->image.scaled(
        width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QRgb trace = qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    TraceRaster raster = ThresholdRaster(shown, trace, kColourTolerance);
    KeepRegionEdges(raster);
    std::vector<TraceContour> contours = TraceContours(raster, left, top);
    // The contours are complete, so the raster's pixels are released before the polylines are
    // built.
    raster = TraceRaster();
    const std::vector<std::vector<TracePoint>> polylines = TracePolylines(contours, kLineTolerance);
    int made = 0;
    for (const std::vector<TracePoint>& polyline : polylines) {
        std::vector<CPoint3D> world(polyline.size());
        for (std::size_t i = 0; i < polyline.size(); ++i)
            view->DevicePointToWorld(POINT { polyline[i].x, polyline[i].y }, &world[i]);
        if (!document.AddEntity(kLineType, world.data(), int(world.size()), ""))
            continue;
        // The new line is looked up as the last id given out: if the next id is 42, it is 41.
        // Nothing else may add an entity between the two calls.
        auto* entity
            = dynamic_cast<CDrawEntity*>(document.GetEntity(document.GetNextEntityID() - 1));
        if (!entity)
            continue;
        // Outline and fill get the picked colour. A polyline that could not be added or found was
        // skipped above and is not counted.
        entity->SetColor(kPaletteRelative | COLORREF(colour));
        entity->SetFillColor(kPaletteRelative | COLORREF(colour), 0);
        entity->InvalidateInViews(nullptr, 1);
        ++made;
    }
    if (made == 0)
        return Refuse("Nothing of the colour under the point is large enough to trace.");
    return made;
}
