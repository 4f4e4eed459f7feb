// The drawing view's message map and the services it gives the program:
// the command feedback refreshed after something drew over it, and the view
// commands of the immediate run.
#include "view/krd_view.h"

#include "commands/dispatch/command_cursor.h"
#include "context/app_context.h"
#include "document/kept_picture.h"
#include "document/krd_doc.h"
#include "platform/messages.h"
#include "text/editing/format_bar.h"
#include "view/krd_zoom.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr WORD kRefreshFeedbackCommand = 10394;
constexpr WORD kRedrawAllCommand = 10386;
constexpr WORD kScrollBarCommand = 10321;
constexpr WORD kPointXYCommand = 10128;
constexpr WORD kPointPolarCommand = 10130;
// The band's mode that draws it once where it stands, erasing nothing.
constexpr int kDrawOnce = -101;

// Fit to Paper and Center Drawing: the drawing itself is scaled (Fit to
// Paper, to 95 % of the paper on its tighter axis) and moved so that the
// middle of its extents comes to the middle of the paper.
int FitDrawingToPaper(CKrdView& view, CKrdDoc* document, CKrdZoom& zoom, bool fit)
{
    if (!document || HasNeverHeldEntity(*document))
        return 1;
    CKrdDoc& doc = *document;
    CPoint3D low, high;
    // The drawing's own extents: the picture's box on the screen carries
    // its pixels' rounding and the pen's width.
    doc.GetDrawingExtents(&low, &high, FALSE, TRUE, FALSE);
    if (!(high.x >= low.x && high.y >= low.y))
        return 1;
    const double unit = doc.GetDrawingUnit();
    const CPoint3D* origin = doc.GetOriginPoint();
    const CPoint3D points[2] = { CPoint3D((low.x + high.x) / 2.0, (low.y + high.y) / 2.0, 0.0),
        CPoint3D(origin->x + doc.GetPageWidth() * unit / 2.0,
            origin->y + doc.GetPageHeight() * unit / 2.0, 0.0) };
    CAppContext& app = GetAppContext();
    const double kept = app.GetZoomFactorSetting();
    double setting = -1.0; // move only
    if (fit) {
        const double ex = std::fabs(high.x - low.x), ey = std::fabs(high.y - low.y);
        const double rx = ex > 0.0 ? doc.GetPageWidth() * unit / ex * 0.95 : HUGE_VAL;
        const double ry = ey > 0.0 ? doc.GetPageHeight() * unit / ey * 0.95 : HUGE_VAL;
        const double ratio = std::min(rx, ry);
        // A drawing without extents keeps its size.
        if (std::isfinite(ratio) && ratio > 0.0)
            setting = ratio / view.GetZoomFactor();
    }
    app.SetZoomFactor(setting);
    zoom.Zoom(&view, 10329, points, 2);
    app.SetZoomFactor(kept);
    return 1;
}

} // namespace

UINT RegisterInvalidateEntityMessage()
{
    static const UINT message = RegisterWindowMessage("TessalyInvalidateEntity");
    return message;
}

// The two messages no virtual handler takes: the tablet's packets and the
// registered entity invalidation.
LRESULT CKrdView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kTabletPacketMessage)
        return OnTabletPacket(wParam, lParam);
    if (message != 0 && message == RegisterInvalidateEntityMessage())
        return OnInvalidateEntity(wParam, lParam);
    if (message == WM_NOTIFY)
        return OnBarNotify(reinterpret_cast<NMHDR*>(lParam));
    // A selection handle's command posted by a press whose release opened
    // a text box editor first is dropped (krd_view_textbox.cpp).
    if (message == WM_COMMAND && lParam == 0 && m_postedHandle != 0
        && LOWORD(wParam) == m_postedHandle) {
        const int drop = m_dropPostedHandle;
        m_postedHandle = 0;
        m_dropPostedHandle = 0;
        if (drop)
            return 0;
    }
    return CScrollView::WindowProc(message, wParam, lParam);
}

// Window messages reach their handlers through the window's virtual
// handlers; the table holds the commands routed to the view, which win
// over the document's for the same id.
const CommandMap* CKrdView::GetCommandMap() const
{
    using E = CommandEntries<CKrdView>;
    static const CommandMap map(CScrollView::GetCommandMap(),
        {
            E::Command(kScrollBarCommand, &CKrdView::OnToggleScrollBars),
            E::Command(10003, &CKrdView::OnPrintCommand),
            E::Command(57607, &CKrdView::OnFilePrint),
            E::Command(10416, &CKrdView::OnPrintPreviewCommand),
            E::Command(kRedrawAllCommand, &CKrdView::OnRedrawAll),
            E::Command(kRefreshFeedbackCommand, &CKrdView::OnRefreshFeedback),
            E::CommandRange(kPointXYCommand, kPointPolarCommand, &CKrdView::OnPointEntry),
            // Keyboard input and the drawing cursor (krd_view_keys.cpp).
            E::CommandRange(10056, 10059, &CKrdView::OnCursorStep),
            E::CommandRange(10138, 10141, &CKrdView::OnCursorStep),
            E::CommandRange(10143, 10150, &CKrdView::OnCursorStep),
            E::CommandRange(10060, 10060, &CKrdView::OnKeyboardClick),
            E::CommandRange(10182, 10184, &CKrdView::OnKeyboardClick),
            E::CommandRange(10397, 10400, &CKrdView::OnCursorNudge),
            E::Command(15061, &CKrdView::OnCursorRaise),
            E::Command(10339, &CKrdView::OnCursorToStoredPoint),
            E::Command(10383, &CKrdView::OnCursorToKeyboardPoint),
            E::Command(10294, &CKrdView::OnFocusRibbon),
            E::Command(10142, &CKrdView::OnCursorOptions),
            // Text boxes edited in the view (krd_view_textbox.cpp).
            E::CommandRange(9, 9, &CKrdView::OnTextBoxFormatCommand),
            E::CommandRange(23, 23, &CKrdView::OnTextBoxFormatCommand),
            E::CommandRange(10778, 10787, &CKrdView::OnTextBoxFormatCommand),
            E::CommandRange(10840, 10842, &CKrdView::OnTextBoxFormatCommand),
            E::UpdateRange(23, 23, &CKrdView::OnUpdateTextBoxFormat),
            E::UpdateRange(10778, 10787, &CKrdView::OnUpdateTextBoxFormat),
            E::UpdateRange(10793, 10794, &CKrdView::OnUpdateTextBoxFormat),
            E::UpdateRange(10840, 10842, &CKrdView::OnUpdateTextBoxFormat),
            E::CommandRange(10770, 10772, &CKrdView::OnTextBoxInert),
            E::CommandRange(10774, 10775, &CKrdView::OnTextBoxInert),
            E::UpdateRange(10770, 10772, &CKrdView::OnUpdateTextBoxClipboard),
            E::UpdateRange(10774, 10775, &CKrdView::OnUpdateTextBoxClipboard),
            E::CommandRange(10793, 10794, &CKrdView::OnTextBoxFormatCommand),
            E::Command(1091, &CKrdView::OnFontColor),
            E::Command(7017, &CKrdView::OnFillColor),
            E::Command(10547, &CKrdView::OnToggleTextWrapping),
            E::Command(57856, &CKrdView::OnInsertObject),
            E::Command(57639, &CKrdView::OnPasteSpecial),
            // Text typed on the canvas (krd_view_typing.cpp).
            E::Command(10110, &CKrdView::OnTextArt),
            E::Command(10104, &CKrdView::OnTextInputCommit),
            E::Command(10105, &CKrdView::OnEditTextInPlace),
            E::Update(10547, &CKrdView::OnUpdateTextWrapping),
            E::Update(57639, &CKrdView::OnUpdatePasteSpecial),
        });
    return &map;
}

void CKrdView::OnRefreshFeedback()
{
    RefreshCommandFeedback();
}

void CKrdView::OnRedrawAll()
{
    RedrawAllAndFeedback();
}

bool CKrdView::DrawsRunningFeedback() const
{
    return m_document
        && (IsInteractiveCommand(m_document->GetCurrentCommand(), m_document->GetInputPointCount())
            || m_document->GetTabletMode() != 0);
}

void CKrdView::RefreshCommandFeedback()
{
    if (!m_document)
        return;
    const CPoint3D point = m_currentPoint;
    m_document->DrawCommandPointMarkers();
    RefreshRubberBand(point, point, kDrawOnce);
    if (DrawsRunningFeedback()) {
        SetCommandCursor(point);
        GetAppContext().UpdateCursor(0, 0);
    }
    m_document->SetFocusHold(0);
}

// The repaint takes the markers, the band and the drawing cursor off every
// view; they are drawn again at once, and the cursor counts as shown again,
// so that the next press gives the command its point instead of only
// bringing the cursor back.
void CKrdView::RedrawAllAndFeedback()
{
    // Read before any view draws: the first regeneration clears the
    // drawing's full-redraw flag, which concerns every view.
    const bool keep = CKeptPictureScope::Active() && !(m_document && m_document->GetFullRedraw());
    for (CKrdView* view : WindowViews())
        if (!keep || !view->PutBackPicture())
            view->RegenerateView();
    if (!m_document)
        return;
    m_document->SetFocusHold(1);
    if (!DrawsRunningFeedback())
        return;
    const CPoint3D point = m_currentPoint;
    m_document->DrawCommandPointMarkers();
    RefreshRubberBand(point, point, kDrawOnce);
    SetCommandCursor(point);
}

void CKrdView::ClearCoordinateLocks()
{
    for (int& lock : m_lock)
        lock = 0;
    TakeFocus();
}

// The zoom, pan and fit commands: a zoom object for this view's drawing
// carries each out on this view, or on all views of the drawing.
int CKrdView::RunViewCommand(WORD id, const CPoint3D* points, int count)
{
    CKrdZoom zoom(m_document);
    const CPoint3D* second = count >= 2 ? points + 1 : points;
    switch (id) {
    case 10063: // Fit to Window
    case 10089: // Fit Paper to Window
        zoom.FitToWindow(this, id, 1);
        return 1;
    case 10090: // Fit Paper to All Windows
    case 10384: // Fit to All Windows
        zoom.FitAllViews(id, 1);
        return 1;
    case 10009: // a program's view change: its values are in
        UpdateViewTransform();
        UpdateGroupTransforms();
        RegenerateView();
        return 1;
    case 10350: // Regenerate All Views
        zoom.RegenerateAllViews();
        return 1;
    case 10214: // repaint every drawing
        zoom.RepaintAllDrawings();
        return 1;
    case 10081: // Zoom Previous
    case 10346: // Zoom Redo
        if (id == 10081 ? ZoomPrevious() : ZoomRedo()) {
            RegenerateView();
            UpdateRulers();
        }
        return 1;
    case 10080: // Zoom Window
        if (count >= 1)
            zoom.ZoomWindow(this, points[0], *second);
        return 1;
    case 10041: // Pan
        if (count >= 1)
            zoom.Pan(this, points[0], *second);
        return 1;
    case 10038: // Zoom In, Zoom Out at a point
    case 10039:
    case 10054: // Zoom In, Zoom Out
    case 10055:
    case 10229: // Zoom by the command's factor
    case 10329: // the drawing scaled and moved
        zoom.Zoom(this, id, points, count);
        return 1;
    // The angle of the next point and the display switches
    // (krd_zoom_locks.cpp).
    case 10094: // Same Angle As A Line
        zoom.SameAngleAsLine(points, count);
        return 1;
    case 10095: // Same Angle As Two Points
        zoom.SameAngleAsTwoPoints(points, count);
        return 1;
    case 10096: // Angle Away From A Line
        zoom.AngleAwayFromLine(points, count);
        return 1;
    case 10097: // Angle Away From Two Points
        zoom.AngleAwayFromTwoPoints(points, count);
        return 1;
    case 10210: // Crosshair
        zoom.ToggleCrosshair();
        return 1;
    case 10053: // filled wide lines on or off
        zoom.ToggleFillWideLines();
        return 1;
    // Tiles (krd_zoom_tiles.cpp): automatic tiling waits while the views
    // are laid out.
    case 10353: // Tessaly Tile
    case 10049: // the tiles again after the main window changed size
    {
        const int autoTile = m_document ? m_document->GetAutoTile() : 0;
        if (m_document)
            m_document->SetAutoTile(0);
        if (id == 10353)
            zoom.TileViews(-1);
        else
            zoom.ArrangeTiledViews();
        if (m_document)
            m_document->SetAutoTile(autoTile);
        return 1;
    }
    case 10477: // Fit to Paper
    case 10478: // Center Drawing
        return FitDrawingToPaper(*this, m_document, zoom, id == 10477);
    case 10533: // Left Page
    case 10534: // Right Page
    case 10535: // Top Page
    case 10536: // Bottom Page
        if (m_document) {
            // The origin moves one page; the window follows it.
            CPoint3D* origin = m_document->GetOriginPoint();
            const CPoint3D old = *origin;
            const double unit = m_document->GetDrawingUnit();
            if (id == 10533 || id == 10534)
                origin->x += (id == 10533 ? -1.0 : 1.0) * m_document->GetPageWidth() * unit;
            else
                origin->y += (id == 10535 ? 1.0 : -1.0) * m_document->GetPageHeight() * unit;
            zoom.Pan(this, *origin, old);
            UpdateRulers();
        }
        return 1;
    case 10335: // View Open...
        return zoom.OpenViewFile();
    case 10336: // View Save...
        return zoom.SaveViewFile();
    case 10048: // Tessaly Tile Settings...
        if (m_document)
            m_document->SetAutoTile(0);
        zoom.ChooseDefaultTile();
        if (m_document)
            m_document->SetAutoTile(GetAppContext().defaultTile);
        return 1;
    case 10027: // the drawing's windows to the front
        zoom.BringViewsToFront();
        return 1;
    default:
        return -1;
    }
}
