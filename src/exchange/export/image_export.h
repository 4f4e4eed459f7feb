// Drawing export to image files: the whole drawing, as a view shows it and
// drawn by the drawing pass the view and the print use, rendered into a
// 24-bit DIB section at the export resolution and written as BMP, GIF, JPEG
// or PNG (raster/image_writers.h). ExportImageFile is the service the image
// export commands and later publishing code call; ExportSelectionImage is
// the command's dialog path (file name, format by the real extension,
// options).
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"
#include "raster/picture_export_options.h"

class CDC;
class CKrdDoc;
class CViewPort;
class CRect;

enum class ImageExportResult {
    kWritten,
    kEmptyDrawing, // nothing on a visible layer: no file
    kFailed, // the picture could not be made or written (see osError)
};

// The scale of the export against the view at 100 %: 1 for the screen's
// resolution, the printer's or the chosen pixels per inch over the screen's,
// doubled with anti-aliasing. `printerPixelsPerInch` 0 or less (no printer)
// counts as the screen's.
double ImageExportScale(
    const CPictureExportOptions& options, double screenPixelsPerInch, double printerPixelsPerInch);

// Where a written picture lies: its size in pixels, the zoom of the view at
// which it shows the drawing pixel for pixel (the export's scale, halved
// again with anti-aliasing), and the world point at its top left corner.
struct ImagePlacement {
    int width = 0;
    int height = 0;
    double zoom = 0.0;
    CPoint3D topLeft;
};

// Renders every entity on visible layers of `document` in `view` at the
// options' resolution and writes `path` in `format` (1 BMP, 2 GIF, 4 JPEG,
// 8 PNG). The view's zoom and group transforms and the document's grid
// and paper boundary flags are restored before the file is written.
// `outRect`, when given, receives the drawing's device rectangle at the
// view's own zoom. On kFailed `osError` tells why (an errno value).
// `placement`, when given, receives where the written picture lies.
ImageExportResult ExportImageFile(CKrdDoc& document, CViewPort* view, const char* path, int format,
    CPictureExportOptions& options, CRect* outRect = nullptr, int* osError = nullptr,
    ImagePlacement* placement = nullptr);

// Draws the drawing into `dc` over `rect` (device units of the view): the
// paper colour, or the user's background for GIF and PNG, then every
// entity through the document's drawing pass, without grid or paper
// boundary.
void RenderDrawingForExport(CKrdDoc& document, CDC* dc, CViewPort* view, const CRect& rect,
    const CPictureExportOptions* options);

// The image export of the command: a save dialog ("Save Screen Image File"),
// the format by the chosen file's extension, that format's options dialog,
// then ExportImageFile with the active view. 1 when a file was written; 0
// when the dialog or the options were cancelled (nothing written, the
// command succeeded) or when the export failed (the command's error text
// says why).
int ExportSelectionImage(CKrdDoc& document);
