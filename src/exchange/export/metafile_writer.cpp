// Export Metafile: the drawing as a picture. Every entity draws itself, as
// in a view, into an enhanced-metafile device context recording in memory,
// with the active view zoomed so that the drawing is about 30000 device
// units across; the output is a 22-byte placeable header followed by that
// metafile, byte for byte.
#include "exchange/export/kd_export.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "exchange/progress_dlg.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "platform/resources.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace {

constexpr UINT kWmfExtensionString = 517;
constexpr UINT kWmfFilterString = 64077;
constexpr UINT kWmfSaveTitleString = 64078;
constexpr UINT kWmfCaptionString = 64079;
constexpr BYTE kLayerVisible = 2;
// The picture's units per inch, in its header and its metafile alike.
constexpr int kUnitsPerInch = 576;
// About this many device units across after the fit.
constexpr double kFitSize = 30000.0;
// The metafile goes into the file in pieces of this size.
constexpr std::size_t kCopyPiece = 30000;

void PutWord(std::array<unsigned char, 22>& out, int at, unsigned value)
{
    out[std::size_t(at)] = static_cast<unsigned char>(value & 0xFF);
    out[std::size_t(at) + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

} // namespace

std::array<unsigned char, 22> CKdExport::PlaceableHeader(int width, int height)
{
    std::array<unsigned char, 22> out {};
    const unsigned words[10] = { 0xCDD7, 0x9AC6, 0, 0, 0, unsigned(std::clamp(width, 0, 32767)),
        unsigned(std::clamp(height, 0, 32767)), kUnitsPerInch, 0, 0 };
    unsigned checksum = 0;
    for (int i = 0; i < 10; ++i) {
        PutWord(out, 2 * i, words[i]);
        checksum ^= words[i];
    }
    PutWord(out, 20, checksum);
    return out;
}

bool CKdExport::DrawMetafileEntities(CDC& dc, CViewPort* view)
{
    CKrdDoc& document = *m_document;
    document.SetOffscreenDrawFlag(1);
    const COLORREF paper = GetAppContext().GetPaperColor();
    const COLORREF substitute
        = RGB(GetRValue(paper) ^ 0xFF, GetGValue(paper) ^ 0xFF, GetBValue(paper) ^ 0xFF)
        | 0x02000000;
    bool ok = true;
    int done = 0;
    document.BeginEntityWalk(document.GetRootGroup(), FALSE,
        CKrdDoc::kWalkSkipClosedGroups | CKrdDoc::kWalkLeaveOutOpenGroups, view, FALSE);
    while (CEntity* entity = document.NextWalkEntityInView(view)) {
        if (!Pump()) {
            ok = false;
            break;
        }
        ++done;
        if (m_progress && m_progress->GetSafeHwnd())
            m_progress->SetPercent(done, std::max(1, document.GetNextEntityID()), 0, 100);
        // A group that does not own its members draws nothing itself; the
        // walk hands out the members. Hidden layers stay hidden, as the fit
        // measures only the visible ones.
        if (entity->IsKindOf(RUNTIME_CLASS(CGroup))
            && !static_cast<const CGroup*>(entity)->GetOwnsMembers())
            continue;
        if (!(document.GetLayerFlags(entity->GetLayer()) & kLayerVisible))
            continue;
        const COLORREF stored = entity->GetColor();
        COLORREF colour = stored;
        bool solidHatch = false;
        if (entity->GetTypeCode() == kHatchType) {
            CString name;
            document.GetEntityText(name, entity->GetID());
            solidHatch = strcasecmp(name, "WIN_SOLID") == 0;
        }
        // What would vanish on the paper is drawn in the paper's opposite.
        const bool swap = !solidHatch && (stored & 0xFFFFFF) == (paper & 0xFFFFFF);
        if (swap)
            colour = substitute;
        CPen pen(PS_SOLID, 1, colour);
        CBrush brush(colour);
        dc.SetTextColor(colour);
        dc.SetBkMode(TRANSPARENT);
        CBrush* oldBrush = dc.SelectObject(&brush);
        CPen* oldPen = dc.SelectObject(&pen);
        if (swap)
            entity->SetColor(colour);
        entity->Draw(&dc, view, 0, 0);
        if (swap)
            entity->SetColor(stored);
        dc.SelectObject(oldBrush);
        dc.SelectObject(oldPen);
    }
    document.EndEntityWalk(view);
    document.SetOffscreenDrawFlag(0);
    return ok;
}

int CKdExport::WriteMetafile(const char* path)
{
    if (!m_document || !path || !*path)
        return 0;
    CViewPort* view = m_document->GetActiveView();
    if (!view)
        return 0;
    m_path = path;
    ShowExportProgress(kWmfCaptionString, "Tessaly Metafile Export", path);
    for (CViewPort* each : m_document->GetViews())
        each->UpdateWindow();

    // The fit: the drawing about 30000 units across in the active view. A
    // drawing with no width or height scales by its other side; one with
    // neither keeps the zoom.
    CPoint3D low, high;
    m_document->GetScreenExtentsPoints(view, &low, &high, FALSE);
    const double dx = std::fabs(high.x - low.x), dy = std::fabs(high.y - low.y);
    double scale = std::min(dx > 0 ? kFitSize / dx : HUGE_VAL, dy > 0 ? kFitSize / dy : HUGE_VAL);
    if (!std::isfinite(scale))
        scale = 1.0;
    double zoom = view->GetZoomFactor() * scale;
    view->ExchangeZoomAndOffset(&zoom, nullptr); // zoom now holds the one before
    m_document->GetScreenExtentsPoints(view, &low, &high, FALSE);
    const int width = int(std::fabs(high.x - low.x));
    const int height = int(std::fabs(high.y - low.y));
    const int margin = int(0.04 * std::max(width, height));
    const CSize picture(std::max(1, width + 2 * margin), std::max(1, height + 2 * margin));

    // The picture is recorded in memory: no temporary file of its own is
    // left behind on any path.
    CDC dc;
    std::string metafile;
    bool ok = dc.CreateEnhMetafile(path, picture, kUnitsPerInch) != FALSE;
    if (ok) {
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowOrg(-margin, -margin);
        dc.SetWindowExt(picture.cx, picture.cy);
        // The picture's own units are the window's: one to one.
        dc.SetViewportExt(picture.cx, picture.cy);
        m_document->SetEmbeddedDrawing(1);
        m_document->SetOffscreenDrawFlag(1);
        double saved[2] = { 0.0, 0.0 };
        view->ExchangeZoomAndOffset(nullptr, saved);
        double shifted[2] = { saved[0] + low.x, saved[1] + low.y };
        view->ExchangeZoomAndOffset(nullptr, shifted);
        ok = DrawMetafileEntities(dc, view);
        view->ExchangeZoomAndOffset(nullptr, saved);
        m_document->SetOffscreenDrawFlag(0);
        m_document->SetEmbeddedDrawing(0);
        ok = dc.CloseEnhMetafile(metafile) && ok;
    }
    view->ExchangeZoomAndOffset(&zoom, nullptr);
    if (!ok) {
        FinishExportFile(0);
        return 0;
    }
    m_document->SetCommandFilePath(path);
    return WriteWholeFile(path, [this, width, height, &metafile] {
        const std::array<unsigned char, 22> header = PlaceableHeader(width, height);
        bool written = std::fwrite(header.data(), 1, header.size(), m_out) == header.size();
        for (std::size_t at = 0; written && at < metafile.size(); at += kCopyPiece) {
            const std::size_t piece = std::min(kCopyPiece, metafile.size() - at);
            written = std::fwrite(metafile.data() + at, 1, piece, m_out) == piece;
        }
        return written;
    });
}

int CKdExport::ExportMetafile()
{
    static const FileFormat wmf { kWmfExtensionString, ".WMF", 0, "EMF", kWmfFilterString,
        "WMF Files (*.wmf)|*.wmf|All Files (*.*)|*.*||", kWmfSaveTitleString,
        "Save Windows Metafile", kWmfDir };
    return ExportTo(wmf, &CKdExport::WriteMetafile);
}
