// The vector back end of CDC: printer and preview contexts. Their drawing
// calls paint shapes and text through a QPainter on the page (a PDF file, a
// printer, or a preview image) in device dots, instead of rasterising into
// an image: a printed page is never a page-sized picture, and text stays
// text.
#include "platform/dc.h"

#include "platform/cstring_qt.h"
#include "platform/dc_impl.h"
#include "platform/emf_writer.h"

#include <QFile>
#include <QSaveFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace gdi {

// Where the pages of a printer context go.
struct PrintJob {
    // Paper sizes and margin are in tenths of a millimetre, with the sides as for portrait. A
    // metafile or picture sets only the resolution and margin here and keeps its size in
    // `picture`.
    PrintSetup setup;
    // Belongs to the caller, so the image must stay alive as long as pages are drawn on it.
    QImage* preview = nullptr; // a preview context's page
    // StartDoc fills either this or `printer`, and for a preview neither. EndDoc and AbortDoc free
    // them again.
    std::unique_ptr<QPdfWriter> writer;
    std::unique_ptr<QPagedPaintDevice> printer;
    // An enhanced metafile's recording, one page open from the start.
    std::unique_ptr<EmfDevice> metafile;
    // A picture drawn onto the caller's vector device instead (an SVG
    // generator), one page open from the start; the caller keeps it.
    QPaintDevice* outside = nullptr;
    QSize picture; // the metafile's or picture's size in its units
    QPainter painter; // after the devices: it ends before they go
    CString file; // the PDF being written, removed on abort
    bool inDoc = false;
    bool inPage = false;
    // Pages started in this document. Zero tells StartPage to begin the painter, a higher count to
    // ask the device for a new page.
    int pages = 0;

    bool IsPicture() const { return metafile || outside; }
    // Paper and printable area in device dots, as the paper lies.
    QSize Paper() const
    {
        if (IsPicture())
            return picture;
        // Landscape swaps the sides: a 2100 x 2970 sheet becomes 2970 wide and 2100 high.
        const int w = setup.landscape ? setup.paperHeight : setup.paperWidth;
        const int h = setup.landscape ? setup.paperWidth : setup.paperHeight;
        return QSize(Dots(w), Dots(h));
    }
    int Offset() const { return Dots(setup.margin); }
    QRect Printable() const
    {
        // Starts at 0,0 because the painter's origin is the printable corner, not the paper's. At
        // 300 dpi a 2100 wide sheet is 2480 dots and a margin of 100 is 118, which leaves 2480 -
        // 236 = 2244. Margins that eat up the paper give a width or height of 0, not a negative
        // one.
        const QSize paper = Paper();
        const int m = Offset();
        return QRect(0, 0, std::max(0, paper.width() - 2 * m), std::max(0, paper.height() - 2 * m));
    }
    int Dots(int tenthsOfMm) const
    {
        // An inch is 254 tenths of a millimetre, so 2100 at 300 dpi is 2480.3, rounded to 2480.
        return int(std::lround(tenthsOfMm * setup.resolution / 254.0));
    }
};

namespace {

// Makes the device a document on a printer is drawn on; the PDF writer
// unless the print module has put in its own.
PrinterDeviceFactory g_printerFactory = nullptr;

// A COLORREF keeps red in its low byte while Qt's packed colour keeps blue there, so the channels
// are passed one by one.
QColor Colour(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QPen VectorPen(const CDC::Impl& impl)
{
    if (impl.PenIsNull())
        return Qt::NoPen;
    const PenData& pen = *impl.s.pen;
    QPen q(Colour(pen.color));
    // A thin pen gets a width of one dot, not 0: Qt draws a zero-width pen one pixel wide whatever
    // the scale, and the line would not shrink with a scaled preview.
    q.setWidthF(impl.PenIsThin() ? 1.0 : impl.PenDeviceWidth());
    switch (pen.Kind()) {
    case PS_DASH:
        q.setStyle(Qt::DashLine);
        break;
    case PS_DOT:
    case PS_ALTERNATE:
        q.setStyle(Qt::DotLine);
        break;
    case PS_DASHDOT:
        q.setStyle(Qt::DashDotLine);
        break;
    case PS_DASHDOTDOT:
        q.setStyle(Qt::DashDotDotLine);
        break;
    // Other kinds keep the solid line that QPen starts with.
    default:
        break;
    }
    // Cap and join bits count only for a geometric pen; any other pen gets round ends and corners.
    const bool geometric = (pen.style & PS_TYPE_MASK) == PS_GEOMETRIC;
    const UINT cap = pen.style & PS_ENDCAP_MASK, join = pen.style & PS_JOIN_MASK;
    q.setCapStyle(!geometric || cap == PS_ENDCAP_ROUND ? Qt::RoundCap
            : cap == PS_ENDCAP_SQUARE                  ? Qt::SquareCap
                                                       : Qt::FlatCap);
    q.setJoinStyle(!geometric || join == PS_JOIN_ROUND ? Qt::RoundJoin
            : join == PS_JOIN_BEVEL                    ? Qt::BevelJoin
                                                       : Qt::MiterJoin);
    return q;
}

// A pattern brush whose image is null falls through to the last line and paints its plain colour.
QBrush VectorBrush(const BrushData* brush)
{
    if (!brush || brush->style == BS_NULL)
        return Qt::NoBrush;
    if (brush->style == BS_PATTERN && !brush->pattern.isNull())
        return QBrush(brush->pattern);
    if (brush->style == BS_HATCHED) {
        // Indexed by the HS_ hatch constants, HS_HORIZONTAL (0) to HS_DIAGCROSS (5), so the order
        // must stay.
        static constexpr Qt::BrushStyle kHatches[] = { Qt::HorPattern, Qt::VerPattern,
            Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern };
        // Keeps the index inside the table: a hatch of 9 is drawn as 5, the diagonal cross.
        const int h = std::clamp(brush->hatch, 0, 5);
        return QBrush(Colour(brush->color), kHatches[h]);
    }
    return QBrush(Colour(brush->color));
}

// Paints `path` with `brush`, a hatch on its background colour when the
// background mode is opaque.
void FillWith(const CDC::Impl& impl, QPainter& p, const QPainterPath& path, const BrushData* brush)
{
    if (!brush || brush->style == BS_NULL)
        return;
    // Qt paints only the lines of a hatch, so the gaps have to be filled first. In transparent
    // mode they show what is already on the page.
    if (brush->style == BS_HATCHED && impl.s.bkMode == OPAQUE)
        p.fillPath(path, Colour(impl.s.bkColor));
    p.fillPath(path, VectorBrush(brush));
}

} // namespace

void PaintVectorPath(const CDC::Impl& impl, const QPainterPath& path, bool fill, bool stroke)
{
    // R2_NOP is the one raster operation honoured here; under any other the shape is painted in
    // its plain colours.
    if (impl.s.rop2 == R2_NOP || path.isEmpty())
        return;
    QPainter& p = impl.VectorPainter();
    // Device coordinates name pixels; shapes run through their centres. A
    // metafile keeps the coordinates as they are: its units are no pixels.
    QPainterPath centred = impl.print->IsPicture() ? path : path.translated(0.5, 0.5);
    centred.setFillRule(impl.s.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    // The fill goes first: the stroke straddles the outline, and a later fill would cover its
    // inner half.
    if (fill && impl.HasBrush())
        FillWith(impl, p, centred, impl.s.brush.get());
    if (stroke && !impl.PenIsNull())
        p.strokePath(centred, VectorPen(impl));
}

// Unlike PaintVectorPath this adds no half-dot shift, since a region's rectangles already run
// along pixel edges: a 10-pixel-wide one at 0 covers 0 to 10.
void FillVectorRegion(const CDC::Impl& impl, const QRegion& region, const BrushData* brush)
{
    if (!brush)
        return;
    QPainterPath path;
    for (const QRect& r : region)
        path.addRect(QRectF(r));
    FillWith(impl, impl.VectorPainter(), path, brush);
}

} // namespace gdi

// One factory serves all contexts. StartDoc consults it only when the setup names a printer; with
// a null factory such a document is written as a PDF instead.
void SetPrinterDeviceFactory(PrinterDeviceFactory factory)
{
    gdi::g_printerFactory = factory;
}

// Constructor and destructor are defined in this file because PrintJob, which the state owns, is a
// complete type only here.
CDC::Impl::Impl() = default;

// Contexts are made and dropped by the handful on every repaint: their state
// stays within the allocator's small sizes, since a larger request makes the
// allocator gather all its recently freed small blocks each time.
static_assert(sizeof(CDC::Impl) <= 1000, "a device context's state outgrew the allocator's small sizes");
CDC::Impl::~Impl() = default;

// True only while a page is open. During path recording it is false, so that figures collect in
// the path; Render resets the path state before asking, and so paints the finished path on the
// page.
bool CDC::Impl::Vector() const
{
    return print && print->inPage && !Recording();
}

// Needs an open page, so callers test Vector() first. The clip is set anew on each call, since the
// painter outlives changes to the context's clip and would otherwise keep the previous one.
QPainter& CDC::Impl::VectorPainter() const
{
    QPainter& p = print->painter;
    if (s.clip)
        p.setClipRegion(*s.clip);
    else
        p.setClipping(false);
    return p;
}

// Opens no device yet; StartDoc does that. The resolution must be positive because
// PrinterDeviceCaps divides by it.
BOOL CDC::CreatePrinterDC(const PrintSetup& setup)
{
    if (setup.paperWidth <= 0 || setup.paperHeight <= 0 || setup.resolution <= 0
        || setup.margin < 0)
        return FALSE;
    m_impl = std::make_unique<Impl>();
    SelectDefaults();
    m_impl->print = std::make_unique<gdi::PrintJob>();
    m_impl->print->setup = setup;
    return TRUE;
}

BOOL CDC::CreatePreviewDC(const PrintSetup& setup, QImage* page)
{
    // The page is checked before CreatePrinterDC runs, so a missing image leaves the context as it
    // was.
    if (!page || page->isNull() || !CreatePrinterDC(setup))
        return FALSE;
    m_impl->print->preview = page;
    return TRUE;
}

int CDC::StartDoc(LPCTSTR docName)
{
    DOCINFO info;
    info.lpszDocName = docName;
    return StartDoc(&info);
}

// Chooses where the pages go: the preview image, a device from the factory, or a PDF file. The
// painter is not begun until StartPage. Metafile and picture contexts count as in a document from
// creation, so they are refused here.
int CDC::StartDoc(const DOCINFO* info)
{
    gdi::PrintJob* job = m_impl->print.get();
    if (!job || job->inDoc)
        return SP_ERROR;
    job->pages = 0;
    // Forgets the previous document's file, which AbortDoc would otherwise delete.
    job->file.Empty();
    if (!job->preview) {
        const CString title = info && info->lpszDocName ? info->lpszDocName : "";
        if (!job->setup.printerName.IsEmpty() && gdi::g_printerFactory) {
            job->printer = gdi::g_printerFactory(job->setup, title);
            if (!job->printer)
                return SP_ERROR;
        } else {
            // An output name in `info` wins over the setup's; with neither there is nowhere to
            // write and the call fails.
            job->file
                = info && info->lpszOutput ? CString(info->lpszOutput) : job->setup.outputFile;
            if (job->file.IsEmpty())
                return SP_ERROR;
            job->writer = std::make_unique<QPdfWriter>(ToQString(job->file));
            job->writer->setTitle(ToQString(title));
            job->writer->setCreator("Tessaly");
            // Makes one painter unit one device dot, in step with PrintJob::Dots.
            job->writer->setResolution(job->setup.resolution);
            const PrintSetup& s = job->setup;
            // The sides go in unswapped, in millimetres (2100 becomes 210.0), because the
            // landscape orientation below turns them. ExactMatch stops Qt from replacing the size
            // with a similar standard one.
            const QPageSize size(QSizeF(s.paperWidth / 10.0, s.paperHeight / 10.0),
                QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
            const double m = s.margin / 10.0;
            job->writer->setPageLayout(
                QPageLayout(size, s.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                    QMarginsF(m, m, m, m), QPageLayout::Millimeter));
        }
    }
    // Set only once the target is ready, so a failed StartDoc can be tried again.
    job->inDoc = true;
    return 1;
}

int CDC::StartPage()
{
    gdi::PrintJob* job = m_impl->print.get();
    if (!job || !job->inDoc || job->inPage)
        return SP_ERROR;
    bool ok = true;
    if (job->preview) {
        // Every preview page reuses the same image, so the previous page is wiped first.
        job->preview->fill(Qt::white);
        ok = job->painter.begin(job->preview);
        if (ok) {
            // The whole paper fills the picture; drawing starts at the
            // printable area's corner.
            const QSize paper = job->Paper();
            job->painter.setRenderHint(QPainter::Antialiasing);
            // With paper 2480 dots wide and an image of 620 pixels the factor is 0.25.
            job->painter.scale(double(job->preview->width()) / paper.width(),
                double(job->preview->height()) / paper.height());
            // Follows the scaling so that the offset counts in dots: 118 dots move the origin 29.5
            // pixels at a factor of 0.25.
            job->painter.translate(job->Offset(), job->Offset());
        }
    } else if (job->pages == 0) {
        // Beginning the painter opens the first page by itself; a newPage call here would leave a
        // blank sheet in front.
        QPaintDevice* device = job->writer ? static_cast<QPaintDevice*>(job->writer.get())
                                           : static_cast<QPaintDevice*>(job->printer.get());
        ok = device && job->painter.begin(device);
    } else {
        QPagedPaintDevice* device
            = job->writer ? static_cast<QPagedPaintDevice*>(job->writer.get()) : job->printer.get();
        ok = device && device->newPage();
    }
    if (!ok)
        return SP_ERROR;
    job->inPage = true;
    ++job->pages;
    return 1;
}

// Only a preview ends its painter here, as StartPage begins it again for each page. On a paged
// device it stays active, and the page break waits for the next StartPage, so no empty page trails
// the last one.
int CDC::EndPage()
{
    gdi::PrintJob* job = m_impl->print.get();
    if (!job || !job->inPage)
        return SP_ERROR;
    job->inPage = false;
    if (job->preview)
        job->painter.end();
    return 1;
}

int CDC::EndDoc()
{
    gdi::PrintJob* job = m_impl->print.get();
    if (!job || !job->inDoc)
        return SP_ERROR;
    if (job->inPage)
        EndPage();
    bool ok = true;
    // The painter is inactive when no page was started, or after a preview's page has ended; that
    // counts as success.
    if (job->painter.isActive())
        ok = job->painter.end();
    // The devices go only after the painter has ended, since it still draws on them until then.
    job->writer.reset();
    job->printer.reset();
    job->inDoc = false;
    return ok ? 1 : SP_ERROR;
}

int CDC::AbortDoc()
{
    gdi::PrintJob* job = m_impl->print.get();
    if (!job || !job->inDoc)
        return SP_ERROR;
    job->inPage = false;
    if (job->painter.isActive())
        job->painter.end();
    // Releases the PDF before its file is removed below.
    job->writer.reset();
    job->printer.reset();
    if (!job->file.IsEmpty())
        QFile::remove(ToQString(job->file));
    job->inDoc = false;
    return 1;
}

BOOL CDC::IsPrinting() const
{
    // True for a preview as well, and already before StartDoc.
    return m_impl->print != nullptr && !m_impl->print->IsPicture();
}

// The new state is built aside and moved in only after the painter has begun, so a failure leaves
// the context as it was. Nothing is written to `path` until CloseEnhMetafile.
BOOL CDC::CreateEnhMetafile(const CString& path, CSize size, int dpi)
{
    if (path.IsEmpty() || size.cx <= 0 || size.cy <= 0 || dpi <= 0)
        return FALSE;
    auto impl = std::make_unique<Impl>();
    auto job = std::make_unique<gdi::PrintJob>();
    job->setup.resolution = dpi;
    job->setup.margin = 0;
    job->picture = QSize(size.cx, size.cy);
    job->file = path;
    job->metafile = std::make_unique<gdi::EmfDevice>(QSize(size.cx, size.cy), dpi);
    if (!job->painter.begin(job->metafile.get()))
        return FALSE;
    // Lets drawing start at once: Vector() needs an open page, and no StartPage call comes first.
    job->inDoc = job->inPage = true;
    m_impl = std::move(impl);
    SelectDefaults();
    m_impl->print = std::move(job);
    return TRUE;
}

BOOL CDC::CloseEnhMetafile()
{
    gdi::PrintJob* job = m_impl->print.get();
    if (!job || !job->metafile)
        return FALSE;
    // Ends the painting before Finish collects the recording.
    job->painter.end();
    const QByteArray bytes = job->metafile->Finish();
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file
    // untouched.
    QSaveFile file(ToQString(job->file));
    const bool ok = file.open(QIODevice::WriteOnly)
        && file.write(bytes) == bytes.size() && file.commit();
    DeleteDC();
    return ok ? TRUE : FALSE;
}

// Hands the recording to the caller and leaves the path given at creation unwritten.
BOOL CDC::CloseEnhMetafile(std::string& bytes)
{
    gdi::PrintJob* job = m_impl->print.get();
    if (!job || !job->metafile)
        return FALSE;
    job->painter.end();
    const QByteArray recorded = job->metafile->Finish();
    bytes.assign(recorded.constData(), std::size_t(recorded.size()));
    DeleteDC();
    return TRUE;
}

// Works like CreateEnhMetafile, but the device stays the caller's and must live until ClosePicture
// has ended the painter on it.
BOOL CDC::CreatePictureDC(QPaintDevice* device, CSize size, int dpi)
{
    if (!device || size.cx <= 0 || size.cy <= 0 || dpi <= 0)
        return FALSE;
    auto impl = std::make_unique<Impl>();
    auto job = std::make_unique<gdi::PrintJob>();
    job->setup.resolution = dpi;
    job->setup.margin = 0;
    job->picture = QSize(size.cx, size.cy);
    job->outside = device;
    if (!job->painter.begin(device))
        return FALSE;
    job->inDoc = job->inPage = true;
    m_impl = std::move(impl);
    SelectDefaults();
    m_impl->print = std::move(job);
    return TRUE;
}

BOOL CDC::ClosePicture()
{
    gdi::PrintJob* job = m_impl->print.get();
    if (!job || !job->outside)
        return FALSE;
    // The result is kept in a local because DeleteDC comes before the return.
    const bool ended = job->painter.end();
    DeleteDC();
    return ended ? TRUE : FALSE;
}

int gdi::PrinterDeviceCaps(const CDC::Impl& impl, int index)
{
    const gdi::PrintJob& job = *impl.print;
    const QSize paper = job.Paper();
    const QRect printable = job.Printable();
    const int dpi = job.setup.resolution;
    // Overrides the few answers that differ for a picture, which has no paper around it; every
    // other index goes on to the shared switch below.
    if (job.IsPicture()) {
        // The picture is its own reference device.
        switch (index) {
        case PHYSICALWIDTH:
        case PHYSICALHEIGHT:
        case PHYSICALOFFSETX:
        case PHYSICALOFFSETY:
            return 0;
        case TECHNOLOGY:
            return DT_RASDISPLAY;
        default:
            break;
        }
    }
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return dpi;
    case HORZRES:
        return printable.width();
    case VERTRES:
        return printable.height();
    case HORZSIZE:
        // Dots to millimetres, as 25.4 / dpi in whole numbers: 2244 dots at 300 dpi give 2244 *
        // 254 / 3000, rounded to 190.
        return MulDiv(printable.width(), 254, dpi * 10);
    case VERTSIZE:
        return MulDiv(printable.height(), 254, dpi * 10);
    case PHYSICALWIDTH:
        return paper.width();
    case PHYSICALHEIGHT:
        return paper.height();
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY:
        return job.Offset();
    case BITSPIXEL:
        return 24;
    case PLANES:
        return 1;
    case NUMCOLORS:
        // The usual answer of a device with more than 8 bits a pixel.
        return -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case TECHNOLOGY:
        return DT_RASPRINTER;
    }
    // An index not listed above reports 0.
    return 0;
}

QRect gdi::PrinterBounds(const CDC::Impl& impl)
{
    // Outside a page there is nothing to draw on.
    return impl.print->inPage ? impl.print->Printable() : QRect();
}
