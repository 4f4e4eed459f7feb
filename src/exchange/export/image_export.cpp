// Drawing export to image files and the image export command's dialogs.
#include "exchange/export/image_export.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/shade_entity.h"
#include "platform/atomic_file.h"
#include "platform/dc.h"
#include "platform/file_dialog.h"
#include "platform/resources.h"
#include "platform/win_app.h"
#include "raster/dib_image.h"
#include "raster/image_writers.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace {

// The largest picture an export renders: 2^28 pixels (as a packed DIB may
// hold) and 65,536 a side.
constexpr double kMostPixels = double(1 << 28);
constexpr double kLongestSide = 65536.0;

constexpr UINT kSaveImageTitleString = 38;
constexpr UINT kSaveImageExtensionString = 53;
constexpr UINT kJpegFilterString = 54;
constexpr UINT kBmpFilterString = 60125;
constexpr UINT kPngFilterString = 60107;
constexpr UINT kGifFilterString = 60124;
constexpr UINT kAllFilterString = 60121;

// Saves a value and puts it back when the scope ends.
template <typename Get, typename Set> struct Restore {
    // The old value is read here, so the guard has to be built before the flag is changed; built
    // afterwards, it would save and put back the new value.
    Restore(Get get, Set set)
        : set(set)
        , saved(get())
    {
    }
    // This also runs when an exception leaves the scope, so a failed drawing pass cannot leave the
    // flag switched.
    ~Restore() { set(saved); }
    Set set;
    BOOL saved;
};

} // namespace

// With 96 pixels per inch on the screen, a custom resolution of 300 gives 300 / 96 = 3.125, and
// anti-aliasing doubles that to 6.25. A mode whose resolution is zero or less matches neither
// branch and keeps the factor 1.
double ImageExportScale(
    const CPictureExportOptions& options, double screenPixelsPerInch, double printerPixelsPerInch)
{
    // A screen resolution of zero or less is replaced so that the divisions below stay defined.
    const double screen = screenPixelsPerInch > 0.0 ? screenPixelsPerInch : 96.0;
    double scale = 1.0;
    if (options.resolutionMode == 1 && printerPixelsPerInch > 0.0)
        scale = printerPixelsPerInch / screen;
    else if (options.resolutionMode == 2 && options.customResolution > 0)
        scale = options.customResolution / screen;
    // ExportImageFile divides by the same 2 when it fills the placement, so the two places must
    // change together.
    if (options.antiAliasing)
        scale *= 2.0;
    return scale;
}

void RenderDrawingForExport(CKrdDoc& document, CDC* dc, CViewPort* view, const CRect& rect,
    const CPictureExportOptions* options)
{
    CFrameContext& frame = GetFrameContext();
    Restore boundary([&frame] { return frame.GetNoPaperBoundary(); },
        [&frame](BOOL v) { frame.SetNoPaperBoundary(v); });
    frame.SetNoPaperBoundary(TRUE);
    Restore grid([&document] { return document.GetShowGrid(); },
        [&document](BOOL v) { document.SetShowGrid(v); });
    document.SetShowGrid(FALSE);

    COLORREF ground = GetAppContext().GetPaperColor() & 0xFFFFFF;
    // ExportImageFile stores the format in the options before it calls here, because this test
    // decides by it. Null options mean the paper colour.
    if (options && options->backgroundUserDefined
        && (options->format == kPictureFormatGif || options->format == kPictureFormatPng))
        ground = options->BackgroundColor();
    // The ground covers the whole rectangle, so it must be laid before the entities are drawn.
    dc->FillSolidRect(&rect, ground);
    // Shaded objects come in rendered: no later paint completes the picture.
    ShadeRenderNow renderNow;
    document.DrawEntities(dc, view, nullptr, 0, FALSE, 0);
}

// Measures the drawing twice: at the view's own zoom for outRect and the empty test, then at the
// export zoom for the bitmap's size. No return may be added between the two zoom exchanges, or the
// view would stay at the export zoom. When the result is kEmptyDrawing, osError is left as the
// caller set it.
ImageExportResult ExportImageFile(CKrdDoc& document, CViewPort* view, const char* path, int format,
    CPictureExportOptions& options, CRect* outRect, int* osError, ImagePlacement* placement)
{
    auto fail = [osError](int reason) {
        if (osError)
            *osError = reason;
        return ImageExportResult::kFailed;
    };
    if (!view || !path || !*path)
        return fail(EINVAL);
    CRect extent;
    if (!document.GetScreenExtents(&extent, FALSE, view, nullptr))
        return ImageExportResult::kEmptyDrawing;
    extent.NormalizeRect();
    if (outRect)
        *outRect = extent;
    // A rectangle lacking either width or height counts as empty, not just one lacking both.
    if (extent.Width() == 0 || extent.Height() == 0)
        return ImageExportResult::kEmptyDrawing;

    CAppContext& app = GetAppContext();
    double printer = 0.0;
    // The printer is asked only when its resolution is wanted. If no context can be made, printer
    // stays 0 and ImageExportScale falls back to the screen's resolution.
    if (options.resolutionMode == 1) {
        CDC printerDc;
        if (app.CreateCurrentPrinterDC(printerDc, CString()))
            printer = printerDc.GetDeviceCaps(LOGPIXELSX);
    }
    double zoom = ImageExportScale(options, app.screenPixelsPerInch, printer);
    // The options describe the format written (the background is a GIF and
    // PNG choice).
    options.format = format;

    // The drawing at the export zoom, its top left corner at the picture's
    // origin (the context's viewport origin); the view is put back before the
    // file is written.
    const double renderZoom = zoom;
    // The exchange leaves the view's former zoom in zoom, which the second exchange below hands
    // back. That is why the export's own zoom was copied to renderZoom first.
    view->ExchangeZoomAndOffset(&zoom, nullptr);
    CRect rect;
    const BOOL counted = document.GetScreenExtents(&rect, FALSE, view, nullptr);
    rect.NormalizeRect();
    // Held as doubles so that the product below cannot overflow an int: 65,536 x 65,536 is already
    // 2^32.
    const double width = rect.Width();
    const double height = rect.Height();
    CDibSection section;
    // Both limits are needed: 20,000 x 20,000 passes the side limit, but its 400,000,000 pixels
    // exceed 268,435,456, so no section is created.
    if (counted && width > 0 && height > 0 && width <= kLongestSide && height <= kLongestSide
        && width * height <= kMostPixels)
        section.Create(rect.Width(), rect.Height(), 24);
    if (section.IsValid() && section.GetDC()) {
        CDC* dc = section.GetDC();
        // With a rectangle starting at (40, -10) the origin becomes (-40, 10), and the drawing's
        // corner lands on pixel (0, 0).
        dc->SetViewportOrg(-rect.left, -rect.top);
        RenderDrawingForExport(document, dc, view, rect, &options);
        dc->SetViewportOrg(0, 0);
    }
    CPoint3D topLeft;
    const CPoint3D corner(rect.left, rect.top, 0.0);
    // The corner is in device units of the export zoom, so it must be converted before that zoom
    // is taken off the view.
    view->DeviceToWorld(&corner, &topLeft, 1);
    view->ExchangeZoomAndOffset(&zoom, nullptr);
    // The failed measurement is acted on only here, once the view has its zoom back.
    if (!counted)
        return ImageExportResult::kEmptyDrawing;
    if (!section.IsValid())
        return fail(width * height > kMostPixels || width > kLongestSide ? EFBIG : ENOMEM);

    // The filter works on the finished pixels, so it comes after the drawing pass and before the
    // file is written.
    section.ApplyColorFilter(options.colorTranslation);
    int error = 0;
    // A writer that fails without giving a reason is reported as EIO, so this failure does not
    // reach the caller with reason 0.
    if (!ExportSectionImage(section, path, format, options, &error))
        return fail(error ? error : EIO);
    if (placement) {
        // A 3000 x 2000 section rendered at zoom 6.25 with anti-aliasing is reported as 1500 x
        // 1000 at 3.125. An odd size is rounded down.
        const int divisor = options.antiAliasing ? 2 : 1;
        placement->width = section.GetSize().cx / divisor;
        placement->height = section.GetSize().cy / divisor;
        placement->zoom = renderZoom / divisor;
        placement->topLeft = topLeft;
    }
    if (osError)
        *osError = 0;
    return ImageExportResult::kWritten;
}

int ExportSelectionImage(CKrdDoc& document)
{
    CAppContext& app = GetAppContext();
    CFrameContext& frame = GetFrameContext();
    CString name = document.GetTitle();
    // Cuts at the last dot only, so "plan.v2.krd" is offered as "plan.v2".
    const int dot = name.ReverseFind('.');
    if (dot >= 0)
        name = name.Left(dot);
    // Each entry is a label and a pattern separated by bars, and the double bar after the last one
    // ends the list.
    CString filter = LoadStringOr(kJpegFilterString, "JPEG files (*.jpg)") + "|*.jpg|";
    filter += LoadStringOr(kBmpFilterString, "Windows Bitmap (*.bmp)") + "|*.bmp|";
    filter += LoadStringOr(kPngFilterString, "Portable Network Graphics(*.png)") + "|*.png|";
    filter += LoadStringOr(kGifFilterString, "CompServe GIF (*.gif)") + "|*.gif|";
    filter += LoadStringOr(kAllFilterString, "All File (*.*)") + "|*.*||";
    const CString extension = LoadStringOr(kSaveImageExtensionString, "*.jpg");
    const CString title = LoadStringOr(kSaveImageTitleString, "Save Screen Image File");
    CFileDialog dialog(
        FALSE, extension, name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, AfxGetMainWnd());
    dialog.m_ofn.lpstrTitle = title;
    dialog.m_ofn.lpstrInitialDir = app.paths[kBmpDir];
    const BOOL wasModal = frame.SetModalActive(TRUE);
    const int answer = dialog.DoModal();
    frame.SetModalActive(wasModal);
    CString path = dialog.GetPathName();
    // Trimming comes before the test, so a name made of blanks is treated like a cancelled dialog.
    path.Trim();
    if (answer != IDOK || path.IsEmpty()) {
        document.SetCommandSucceeded(1);
        return 0;
    }
    const int format = PictureFormatForPath(path);
    CPictureExportOptions options;
    if (app.RunPictureOptionsDialog(UINT(format), options) != IDOK) {
        // Cancelled options write nothing.
        document.SetCommandSucceeded(1);
        return 0;
    }
    int osError = 0;
    const ImageExportResult result = ExportImageFile(
        document, document.GetActiveView(), path, format, options, nullptr, &osError);
    if (result == ImageExportResult::kWritten) {
        // The folder is remembered only after a successful write. Either kind of slash may end it,
        // and a bare file name stores an empty folder.
        const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
        app.paths[kBmpDir] = slash < 0 ? CString() : path.Left(slash);
        return 1;
    }
    document.SetCommandSucceeded(0);
    if (result == ImageExportResult::kFailed)
        app.SetCommandErrorText(SaveFailureText(osError, path));
    return 0;
}
