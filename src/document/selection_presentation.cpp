// The selection's pictures for other programs: the document's drawing pass
// through the active view, zoomed and shifted for the call only.
#include "document/selection_presentation.h"

#include "context/view_port.h"
#include "document/krd_doc.h"
#include "platform/dc.h"

#include <QBuffer>
#ifdef TESSALY_HAVE_QT_SVG
#include <QSvgGenerator>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The larger side of the selection's box, in device units, once zoomed.
constexpr double kPresentedSide = 300.0;
constexpr double kMarginShare = 0.04;
// No picture is larger than this a side (a selection whose box does not
// follow the zoom is not made into a huge picture).
constexpr int kLargestSide = 8192;
// The SVG picture's units are the picture's pixels, at the screen's 96 dpi.
constexpr int kPictureDpi = 96;

// What drawing a picture changes of the view and the document, put back
// when the scope ends however it ends: the view's zoom factor and scroll
// origin, the document's embedded-drawing and off-screen flags and its
// page boundary (a picture shows the selection only).
class PresentationScope {
public:
    PresentationScope(CKrdDoc& document, CViewPort& view)
        : m_doc(document)
        , m_view(view)
    {
    }
    ~PresentationScope()
    {
        if (m_shifted)
            m_view.ExchangeZoomAndOffset(nullptr, m_offset);
        if (m_drawing) {
            m_doc.SetShowPage(m_showPage);
            m_doc.SetOffscreenDrawFlag(m_offscreen);
            m_doc.SetEmbeddedDrawing(m_embedded);
        }
        if (m_zoomed)
            m_view.ExchangeZoomAndOffset(&m_zoom, nullptr);
    }
    PresentationScope(const PresentationScope&) = delete;
    PresentationScope& operator=(const PresentationScope&) = delete;

    // FALSE for a view that cannot be zoomed (nothing changed then).
    bool Zoom(double zoom)
    {
        m_zoom = zoom;
        m_zoomed = m_view.ExchangeZoomAndOffset(&m_zoom, nullptr) != FALSE;
        return m_zoomed;
    }
    // The box's top-left corner onto device (0, 0), and the flags of a
    // drawing for another program.
    void Draw(double left, double top)
    {
        m_offset[0] = m_offset[1] = 0.0;
        m_view.ExchangeZoomAndOffset(nullptr, m_offset);
        double shifted[2] = { m_offset[0] + left, m_offset[1] + top };
        m_view.ExchangeZoomAndOffset(nullptr, shifted);
        m_shifted = true;
        m_showPage = m_doc.GetShowPage();
        m_offscreen = m_doc.GetOffscreenDrawFlag();
        m_embedded = m_doc.GetEmbeddedDrawing();
        m_drawing = true;
        m_doc.SetShowPage(0);
        m_doc.SetOffscreenDrawFlag(1);
        m_doc.SetEmbeddedDrawing(1);
    }

private:
    CKrdDoc& m_doc;
    CViewPort& m_view;
    double m_zoom = 0.0;
    double m_offset[2] = { 0.0, 0.0 };
    bool m_zoomed = false;
    bool m_shifted = false;
    bool m_drawing = false;
    int m_showPage = 0;
    WORD m_offscreen = 0;
    int m_embedded = 0;
};

// The selection's box at the presented zoom, and the picture around it.
struct PictureFrame {
    int width = 0;
    int height = 0;
    int margin = 0;
    CSize Size() const { return CSize(width + 2 * margin, height + 2 * margin); }
};

// Draws the selection once for each painter given; FALSE, nothing drawn,
// without a selection or a view that can be zoomed.
template <class... Paint> bool DrawSelection(CKrdDoc& document, Paint&&... paint)
{
    CViewPort* view = document.GetActiveView();
    CRect box;
    if (!view || !document.HasSelection() || !document.GetScreenExtents(&box, TRUE, view, nullptr))
        return false;
    PresentationScope scope(document, *view);
    if (!scope.Zoom(
            PresentationZoom(view->GetZoomFactor(), std::abs(box.Width()), std::abs(box.Height()))))
        return false;
    if (!document.GetScreenExtents(&box, TRUE, view, nullptr))
        return false;
    PictureFrame frame;
    frame.width = std::abs(box.Width());
    frame.height = std::abs(box.Height());
    frame.margin = PresentationMargin(frame.width, frame.height);
    const CSize size = frame.Size();
    if (size.cx <= 0 || size.cy <= 0 || size.cx > kLargestSide || size.cy > kLargestSide)
        return false;
    scope.Draw(std::min(box.left, box.right), std::min(box.top, box.bottom));
    // Every selected entity is drawn: no clip (the entities' screen boxes
    // kept from the view's last paint are not those of the zoomed view). No
    // selection marks: the picture shows the drawing only.
    const auto draw = [&](CDC& dc) { document.DrawEntities(&dc, view, nullptr, 0, TRUE, 1); };
    (paint(frame, draw), ...);
    return true;
}

template <class Draw> QImage PaintImage(const PictureFrame& frame, const Draw& draw)
{
    const CSize size = frame.Size();
    QImage image(size.cx, size.cy, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&image);
    dc.SetViewportOrg(frame.margin, frame.margin);
    draw(dc);
    dc.DetachImage();
    return image;
}

#ifdef TESSALY_HAVE_QT_SVG
template <class Draw> QByteArray PaintSvg(const PictureFrame& frame, const Draw& draw)
{
    const CSize size = frame.Size();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(QSize(size.cx, size.cy));
    svg.setViewBox(QRect(0, 0, size.cx, size.cy));
    svg.setResolution(kPictureDpi);
    svg.setTitle("Tessaly drawing");
    CDC dc;
    if (!dc.CreatePictureDC(&svg, size, kPictureDpi))
        return {};
    // As a metafile's picture: the window's origin at the margin's corner,
    // one picture unit to one device unit.
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(-frame.margin, -frame.margin);
    dc.SetWindowExt(size.cx, size.cy);
    dc.SetViewportExt(size.cx, size.cy);
    draw(dc);
    if (!dc.ClosePicture())
        return {};
    return bytes;
}
#endif

} // namespace

double PresentationZoom(double zoom, double width, double height)
{
    const double w = std::fabs(width), h = std::fabs(height);
    const double scale
        = std::min(w > 0 ? kPresentedSide / w : HUGE_VAL, h > 0 ? kPresentedSide / h : HUGE_VAL);
    return std::isfinite(scale) ? zoom * scale : zoom;
}

int PresentationMargin(int width, int height)
{
    return int(kMarginShare * std::max(std::abs(width), std::abs(height)));
}

bool HasSvgPresentation()
{
#ifdef TESSALY_HAVE_QT_SVG
    return true;
#else
    return false;
#endif
}

SelectionPresentation PresentSelection(CKrdDoc& document)
{
    SelectionPresentation out;
    const auto image = [&out](const PictureFrame& frame, const auto& draw) {
        out.image = PaintImage(frame, draw);
    };
#ifdef TESSALY_HAVE_QT_SVG
    const auto svg
        = [&out](const PictureFrame& frame, const auto& draw) { out.svg = PaintSvg(frame, draw); };
    if (!DrawSelection(document, image, svg))
        return {};
#else
    if (!DrawSelection(document, image))
        return {};
#endif
    QBuffer buffer(&out.png);
    buffer.open(QIODevice::WriteOnly);
    if (!out.image.save(&buffer, "PNG"))
        out.png.clear();
    return out;
}
