// Import Metafile and Paste's metafile pictures: the file choice, the
// progress window, and making the shapes the metafile reader read.
#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "exchange/import/kd_import.h"
#include "exchange/import/wmf_reader.h"
#include "exchange/progress_dlg.h"
#include "geometry/type_codes.h"
#include "platform/clipboard.h"
#include "platform/dc.h"
#include "platform/global_memory.h"
#include "platform/resources.h"
#include "platform/win_app.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr UINT kWmfDefaultExtString = 547;
constexpr UINT kWmfFilterString = 64077;
constexpr UINT kWmfTitleString = 64215;
constexpr UINT kWmfCaptionString = 64216;
constexpr UINT kWmfRecordsString = 64217;

// A document without an active view yields 1.0, a neutral factor for the reader, which divides a
// text height by the zoom.
double ActiveZoom(CKrdDoc* document)
{
    CViewPort* view = document->GetActiveView();
    return view ? ViewPortOf(view).GetZoomFactor() : 1.0;
}

} // namespace

int CKdImport::ImportWmfFile()
{
    if (!m_document)
        return 0;
    std::string path;
    if (!ChooseExistingFile(LoadStringOr(kWmfDefaultExtString, "WMF"),
            LoadStringOr(kWmfFilterString, "WMF Files (*.wmf)|*.wmf|All Files (*.*)|*.*||"),
            LoadStringOr(kWmfTitleString, "Import Windows Metafile"), kWmfDir, &path))
        return 0;
    return ImportWmfPath(path.c_str());
}

// The progress window opens before the file does, so a path that cannot be opened returns 0 with
// the window already started.
int CKdImport::ImportWmfPath(const char* path)
{
    if (!m_document || !path)
        return 0;
    StartProgress(LoadStringOr(kWmfCaptionString, "Tessaly Metafile Import"), path);
    ShowProgressText(6444, LoadStringOr(kWmfRecordsString, "Processing Metafile Records"));
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return 0;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad())
        return 0;
    // The temporary string lives until ImportWmfBytes returns, so the view that SplitPlaceable
    // cuts from it stays valid for the whole import.
    return ImportWmfBytes(buffer.str());
}

// The three result members are reset first, so they describe this call alone. Bytes without a
// placeable header return 0 with m_refused still false; a failed reading in RunWmf returns 0 with
// it true.
int CKdImport::ImportWmfBytes(std::string_view bytes)
{
    m_refused = false;
    m_cancelled = false;
    m_created = 0;
    std::string_view metafile;
    // Other metafiles than placeable ones are not imported.
    if (!m_document || !WmfReader::SplitPlaceable(bytes, &metafile))
        return 0;
    const int result = RunWmf(metafile);
    // A cancelled import still marks the command as succeeded, although 0 is returned.
    if (!result && m_cancelled)
        m_document->SetCommandSucceeded(1);
    return result;
}

// The metafile is read completely before the first AddEntity, so a bad record leaves the document
// without new entities. Once the loop runs, entities made before Pump returns false are not
// removed here, and m_created counts them.
int CKdImport::RunWmf(std::string_view metafile)
{
    WmfReader reader(metafile, WmfReader::kFile);
    reader.SetZoomFactor(ActiveZoom(m_document));
    if (!reader.Read()) {
        m_refused = true;
        return 0;
    }
    // The file's last font stays the application's font.
    if (reader.HasFont())
        GetAppContext().SetDefaultFont(reader.LastFont());
    // A scale of zero or less is replaced by 1.0 before it is given to the fills.
    const double patternScale
        = GetAppContext().GetPatternScale() > 0.0 ? GetAppContext().GetPatternScale() : 1.0;
    std::vector<WmfShape>& shapes = reader.Shapes();
    if (!AllowEntities(double(shapes.size())))
        return 0;
    // Progress moves every total / 100 shapes: 250 shapes give a step of 2. Below 100 shapes the
    // quotient is 0, and std::max keeps the modulo from dividing by zero.
    const int total = int(std::min<std::size_t>(shapes.size(), 1000000000));
    int done = 0;
    for (WmfShape& shape : shapes) {
        if (!Pump())
            return 0;
        if (m_document->AddEntity(
                shape.type, shape.points.data(), int(shape.points.size()), shape.text.c_str())) {
            // The entity just added is taken to have the id before the next free one, so this must
            // run straight after a successful AddEntity, before anything else creates an entity.
            const int id = m_document->GetNextEntityID() - 1;
            m_document->SetEntityColor(id, shape.color);
            if (shape.fill)
                m_document->SetEntityLineScale(id, patternScale);
            ++m_created;
        }
        // The percentage follows every hundredth of the work.
        if (++done % std::max(1, total / 100) == 0 && m_progress && m_progress->GetSafeHwnd())
            m_progress->SetPercent(done, total, 100, 0);
    }
    return 1;
}

// Unlike the file import, this takes metafiles with or without the placeable header, shows no
// progress and does not make the metafile's last font the application's. It returns the number of
// entities made; on a 0, m_refused tells a failed reading from a picture that gave none.
int CKdImport::ImportClipboardMetafile(
    std::string_view bytes, const CPoint3D& point, double width, double height)
{
    m_refused = false;
    m_cancelled = false;
    m_created = 0;
    if (!m_document)
        return 0;
    std::string_view metafile = bytes;
    // The result may be ignored: SplitPlaceable writes its output only on success, so without a
    // header `metafile` still covers all the bytes.
    WmfReader::SplitPlaceable(bytes, &metafile);
    WmfReader reader(metafile, WmfReader::kClipboard);
    // Placement and zoom must be set before Read, because points are mapped while the records are
    // walked.
    reader.SetPlacement(point.x, point.y, width, height);
    reader.SetZoomFactor(ActiveZoom(m_document));
    if (!reader.Read()) {
        m_refused = true;
        return 0;
    }
    const double patternScale
        = GetAppContext().GetPatternScale() > 0.0 ? GetAppContext().GetPatternScale() : 1.0;
    for (WmfShape& shape : reader.Shapes()) {
        if (!m_document->AddEntity(
                shape.type, shape.points.data(), int(shape.points.size()), shape.text.c_str()))
            continue;
        const int id = m_document->GetNextEntityID() - 1;
        m_document->SetEntityColor(id, shape.color);
        if (shape.fill)
            m_document->SetEntityLineScale(id, patternScale);
        ++m_created;
    }
    return int(m_created);
}

// An empty string stands for every failure: format absent, clipboard not opened, no block, or a
// block that cannot be locked.
std::string CKdImport::ReadClipboardMetafile()
{
    std::string bytes;
    if (!IsClipboardFormatAvailable(kForeignMetafileFormat) || !OpenClipboard(nullptr))
        return bytes;
    if (HGLOBAL block = GetClipboardData(kForeignMetafileFormat)) {
        // The clipboard keeps ownership of the block, so its bytes are copied before
        // CloseClipboard and the block is not freed. GlobalSize may exceed the size first asked
        // for, so bytes can trail the metafile.
        const std::size_t size = GlobalSize(block);
        if (const char* data = static_cast<const char*>(GlobalLock(block))) {
            bytes.assign(data, data + size);
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return bytes;
}

// Works out the picture's size in drawing units and stores it in the document's placement record.
// The record is written only after the checks have passed, so a return of 0 leaves it as it was.
int CKdImport::PrepareClipboardMetafile(std::string_view bytes)
{
    if (!m_document)
        return 0;
    std::string_view metafile = bytes;
    const bool placeable = WmfReader::SplitPlaceable(bytes, &metafile);
    // A metafile that would be refused is not offered for placing.
    WmfReader probe(metafile, WmfReader::kClipboard);
    if (!probe.Read())
        return 0;
    // The screen's pixels per millimetre.
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    const int res = screen.GetDeviceCaps(HORZRES);
    const int size = screen.GetDeviceCaps(HORZSIZE);
    const int vres = screen.GetDeviceCaps(VERTRES);
    const int vsize = screen.GetDeviceCaps(VERTSIZE);
    // If the device reports no size, 96 pixels per inch is assumed, about 3.78 per millimetre.
    const double perMmX = res > 0 && size > 0 ? double(res) / size : 96.0 / 25.4;
    const double perMmY = vres > 0 && vsize > 0 ? double(vres) / vsize : 96.0 / 25.4;
    // Extents in hundredths of a millimetre; none gives 300 x 300 pixels.
    double width = 300.0;
    double height = 300.0;
    if (placeable) {
        // Reads the header from the original bytes, not from `metafile`, which starts after it.
        // SplitPlaceable has proved 22 bytes, so offsets up to 15 are in range.
        const auto word
            = [&](std::size_t at) { return short(BYTE(bytes[at]) | (BYTE(bytes[at + 1]) << 8)); };
        const int inch = WORD(word(14));
        // A box 1440 units wide at 1440 units per inch gives 2540 hundredths of a millimetre,
        // which at 96 / 25.4 pixels per millimetre becomes 96 pixels. std::abs accepts a box with
        // swapped edges.
        const double xExt = inch > 0 ? std::abs(word(10) - word(6)) * 2540.0 / inch : 0.0;
        const double yExt = inch > 0 ? std::abs(word(12) - word(8)) * 2540.0 / inch : 0.0;
        if (xExt > 0.0 && yExt > 0.0) {
            width = xExt * perMmX / 100.0;
            height = yExt * perMmY / 100.0;
        }
    }
    // Device units per world unit in the active view.
    double perUnit = 1.0;
    if (CViewPort* view = m_document->GetActiveView()) {
        const CPoint3D world[2] = { { 0.0, 0.0, 0.0 }, { 1.0, 0.0, 0.0 } };
        CPoint3D device[2];
        ViewPortOf(view).WorldToDevice(world, device, 2);
        // The length of one mapped world unit turns pixels into drawing units: at 2 pixels per
        // unit, 300 pixels become 150 units. A zero or infinite length leaves 1.0, so the
        // divisions below stay finite.
        const double d = std::hypot(device[1].x - device[0].x, device[1].y - device[0].y);
        if (d > 0.0 && std::isfinite(d))
            perUnit = d;
    }
    CHandleRecord& placement = *m_document->GetPlacementRecord();
    placement.corners[0] = CPoint3D(0.0, 0.0, 0.0);
    placement.corners[1] = CPoint3D(width / perUnit, height / perUnit, 0.0);
    placement.count = 1;
    placement.points[0] = CPoint3D(0.0, 0.0, 0.0);
    return 1;
}
