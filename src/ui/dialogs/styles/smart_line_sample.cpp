/*
 * Draws the preview of a smart line type and supplies the dialogs with type names, colour use and
 * decimal spin controls. A sample is built from back to front: a background band with its edges
 * for the types that have one, then a row of repeated pieces along the line, each stroke of the
 * pattern in turn. Drawing works through the shared line settings and, for some types, the
 * document's wide-line flag, so the order of the assignments matters. The flag, the view's zoom
 * and the selected pen are put back before the sample routine returns.
 */
#include "ui/dialogs/styles/smart_line_sample.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "document/length_text.h"
#include "geometry/offset_polyline.h"
#include "geometry/shape_boxes.h"
#include "geometry/smart_line_pieces.h"
#include "platform/dc.h"
#include "platform/dialog_controls.h"
#include "platform/gdi_objects.h"
#include "render/line_settings.h"
#include "render/polyline.h"
#include "render/smart_line.h"
#include "render/thick_polyline.h"
#include "ui/framework/edit_value.h"
#include "view/krd_view.h"

#include <cmath>
#include <vector>

namespace {

// These numbers are also the positions in the name table of GetSmartLineTypeName, so the two must
// change together.
constexpr int kRoad = 1;
constexpr int kRailroad = 2;
constexpr int kRiver = 3;
constexpr int kFilm = 4;
constexpr int kPulse = 5;
constexpr int kStar = 6;
constexpr int kChain = 7;
constexpr int kLightning = 8;
constexpr int kPeople = 9;
constexpr double kMostSampleZoom = 4.0;
constexpr COLORREF kRoadMarking = 0x0200FFFF;
constexpr COLORREF kFilmEdge = 0x00FFFF00;
constexpr double kFilmDash = 16.0;

// The side of the line at `distance` (to the left of its direction).
std::vector<CPoint3D> Side(const std::vector<CPoint3D>& points, double distance)
{
    std::vector<CPoint3D> side;
    OffsetPolyline(points.data(), int(points.size()), side, 0, distance);
    return side;
}

// The closed band between the two sides, filled in `colour`.
void FillBand(CDC* dc, const CViewPort* view, const std::vector<CPoint3D>& near,
    const std::vector<CPoint3D>& far, COLORREF colour)
{
    // The far side comes from the reversed line, so it runs back from the end to the start.
    // Joining the two lists therefore walks round the band once; two sides in the same direction
    // would cross over.
    std::vector<CPoint3D> outline(near);
    outline.insert(outline.end(), far.begin(), far.end());
    if (outline.size() < 3)
        return;
    std::vector<POINT> device(outline.size());
    view->WorldToDevicePoints(outline.data(), device.data(), int(outline.size()));
    // The pen has the fill colour, so the band shows no outline of its own. The old pen and brush
    // are selected again before these local ones are destroyed.
    CPen pen(PS_SOLID, 1, colour);
    CBrush brush(colour);
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    dc->Polygon(device.data(), int(device.size()));
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

void FillPiece(
    CDC* dc, const CViewPort* view, const std::vector<CPoint3D>& piece, int count, COLORREF colour)
{
    // The buffer is larger than the piece, so `count` and not the vector's size tells how many
    // points are valid.
    if (count < 3)
        return;
    std::vector<POINT> device(static_cast<std::size_t>(count));
    view->WorldToDevicePoints(piece.data(), device.data(), count);
    CBrush brush(colour);
    CPen pen(PS_SOLID, 1, colour);
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    dc->Polygon(device.data(), count);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

// Draws through a copy: the line routines may compact their points.
template <class Draw> void DrawCopy(std::vector<CPoint3D> points, Draw draw)
{
    if (points.size() >= 2)
        draw(points.data(), int(points.size()));
}

// Sets the view's zoom for the sample's drawing and back.
class SampleZoom {
public:
    explicit SampleZoom(CViewPort* view)
        : m_view(dynamic_cast<CKrdView*>(view))
    {
        // Acts only on a CKrdView zoomed in beyond the limit. m_kept stays 0 otherwise, which
        // tells the destructor that there is nothing to restore.
        if (m_view && m_view->GetZoomFactor() > kMostSampleZoom) {
            m_kept = m_view->GetZoomFactor();
            m_view->SetZoomFactor(kMostSampleZoom);
            m_view->UpdateViewTransform();
        }
    }
    ~SampleZoom()
    {
        if (m_view && m_kept > 0.0) {
            m_view->SetZoomFactor(m_kept);
            m_view->UpdateViewTransform();
        }
    }
    SampleZoom(const SampleZoom&) = delete;
    SampleZoom& operator=(const SampleZoom&) = delete;

private:
    CKrdView* m_view;
    double m_kept = 0.0;
};

// The band of Road to Pulse and its edges.
void DrawBand(const SmartLineSampleSettings& sample, CDC* dc, CViewPort* view,
    const std::vector<CPoint3D>& points, double h)
{
    const int t = sample.type;
    LineSettings& line = CurrentLineSettings();
    // Side offsets to the left, and the left of the reversed line is the right of the original, so
    // one routine gives both sides.
    std::vector<CPoint3D> reversed(points);
    ReversePoints(reversed.data(), int(reversed.size()));
    // Half the band's width. With h = 8 the background reaches 6 to each side and the edges lie at
    // 4; for Pulse the background reaches the full 8.
    const double d = t == kPulse ? h : h / 2 + h / 4;
    FillBand(dc, view, Side(points, d), Side(reversed, d), sample.background);
    const std::vector<CPoint3D> near = Side(points, h / 2);
    const std::vector<CPoint3D> far = Side(reversed, h / 2);
    // River's inner band goes over the background, which stays visible as a strip along both
    // sides: from 4 to 6 with h = 8.
    if (t == kRiver)
        FillBand(dc, view, near, far, sample.foreground);
    line.drawColour = GetAppContext().GetPaperColor();
    CKrdDoc* doc = SmartLineDocument(view);
    switch (t) {
    case kRailroad:
        line.lineThickness = 2.0;
        ThickLineEndCaps() = kStartCap | kEndCap;
        // `near` and `far` are used again for each edge, so the drawing works on copies.
        for (const auto* side : { &near, &far })
            DrawCopy(*side, [&](CPoint3D* p, int n) { DrawThickPolyline(dc, view, p, n); });
        break;
    case kFilm: {
        line.lineThickness = 5.0;
        line.dashPattern = 1;
        line.dashUnit = kFilmDash;
        line.drawColour = kFilmEdge;
        // Film's dashes are 5 thick and are drawn with the wide-line flag on; the document's own
        // value is kept and set again right after the two edges.
        const BOOL wide = doc ? doc->GetFillWideLine() : FALSE;
        if (doc)
            doc->SetFillWideLine(TRUE);
        for (const auto* side : { &near, &far })
            DrawCopy(*side, [&](CPoint3D* p, int n) { DrawDashedPolyline(dc, view, p, n); });
        if (doc)
            doc->SetFillWideLine(wide);
        break;
    }
    case kPulse:
        break;
    default:
        for (const auto* side : { &near, &far })
            DrawClippedPolyline(dc, view, side->data(), int(side->size()), kExactTransform);
        break;
    }
    if (t != kRoad)
        return;
    CPen marking(PS_SOLID, 1, kRoadMarking);
    CPen* old = dc->SelectObject(&marking);
    line.drawColour = kRoadMarking;
    line.lineThickness = 0.0;
    // The centre marking is a solid line h/25 to the left and a dashed one h/25 to the right: with
    // h = 25 they are 2 units apart.
    const std::vector<CPoint3D> solid = Side(points, h / 25);
    DrawClippedPolyline(dc, view, solid.data(), int(solid.size()), kExactTransform);
    // The dash position is shared state. Clearing element and carry starts the marking at the
    // beginning of the pattern, whatever was drawn before.
    line.dashElement = 0;
    line.dashCarry = 0.0;
    line.dashPattern = 1;
    line.dashUnit = kFilmDash;
    DrawCopy(
        Side(reversed, h / 25), [&](CPoint3D* p, int n) { DrawDashedPolyline(dc, view, p, n); });
    dc->SelectObject(old);
}

} // namespace

void DrawSmartLineSample(const SmartLineSampleSettings& sample, CDC* dc, CViewPort* view,
    CPoint3D p0, CPoint3D p1, bool exactWidth)
{
    if (!dc || !view)
        return;
    const int t = sample.type;
    // Leaves before the zoom, the line settings or the document's flag are touched, so nothing
    // needs restoring on this path.
    if (IsCustomSmartLineType(t)) {
        const CPoint3D points[2] = { p0, p1 };
        DrawCustomSmartLine(t, 1, points, 2, view, dc);
        return;
    }
    const SampleZoom zoom(view);
    CKrdDoc* doc = SmartLineDocument(view);
    LineSettings& line = CurrentLineSettings();
    // These settings are shared with the other line routines and are not restored on return.
    // Callers that draw afterwards must set their own.
    line.dashPattern = t;
    line.dashElement = 0;
    line.dashCarry = 0.0;
    line.lineThickness = 0.0;
    line.dashUnit = sample.scale;
    line.drawColour = sample.line;
    // Kept here because Railroad needs the flag on for both the band's edges and the pieces; it is
    // reset only after the last piece.
    const BOOL wideBefore = doc ? doc->GetFillWideLine() : FALSE;
    if (t == kRailroad && doc)
        doc->SetFillWideLine(TRUE);
    CPen pen(PS_SOLID, 1, sample.line);
    CPen* oldPen = dc->SelectObject(&pen);

    double w = 0.0, h = 0.0;
    GetSmartLinePatternSize(doc, t, &w, &h, sample.scale);
    const std::vector<CPoint3D> points { p0, p1 };
    if (t >= kRoad && t <= kPulse)
        DrawBand(sample, dc, view, points, h);

    const double dx = p1.x - p0.x, dy = p1.y - p0.y;
    const double length = std::hypot(dx, dy, p1.z - p0.z);
    int strokes = 1;
    GetSmartLineStrokeCount(t, &strokes);
    // A line shorter than one pattern width gets no pieces. The lower limit on `w` keeps the
    // divisions by it below from running on a zero width.
    if (length >= w && t != kRoad && w >= 1e-6) {
        const double a = std::atan2(dy, dx);
        // Only the size of a piece is truncated, not the spacing: with w = 12.7 the pieces are 12
        // wide but start 12.7 apart.
        const double pieceWidth = exactWidth ? w : std::trunc(w);
        const auto& pulse = SmartLinePulseFactors();
        std::vector<CPoint3D> piece(5000);
        for (int s = 0; s < strokes; ++s) {
            if (IsSmartLineStrokeSkipped(t, s))
                continue;
            // For length 100 and w = 30 this gives 4 pieces, starting at 0, 30, 60 and 90, so the
            // last runs past the end point. Lightning takes 3 and stays within the line.
            const int k = int(length / w) + (t == kLightning ? 0 : 1);
            if (k < 1)
                continue;
            // One call draws the links along the entire line, so Chain does not go through the
            // piece loop.
            if (t == kChain) {
                CPoint3D lastEnd;
                DrawChainSegmentLinks(dc, view, CPoint3D(p0.x + w / 4, p0.y, p0.z),
                    CPoint3D(p1.x + w / 4, p1.y, p1.z), w / 4, h / 4, &lastEnd, 0);
                continue;
            }
            for (int j = 0; j < k; ++j) {
                // Each start is worked out from `p0` rather than from the previous piece, so
                // rounding errors do not add up along the row.
                const CPoint3D start(p0.x + j * w * std::cos(a), p0.y + j * w * std::sin(a), p0.z);
                // Pulse varies the height from piece to piece and begins the factors again after
                // the last one.
                const double height
                    = t == kPulse ? h * pulse[std::size_t(j % kPulseFactorCount)] : h;
                int count = 0;
                if (!BuildSmartLinePiece(t, s, piece, &count, start, height, pieceWidth, a)
                    || count < 2)
                    continue;
                if (t == kRailroad || t == kPeople) {
                    line.lineThickness = 2.0;
                    std::vector<CPoint3D> copy(piece.begin(), piece.begin() + count);
                    DrawThickPolyline(dc, view, copy.data(), count);
                } else {
                    // The fill comes first so that the outline drawn next stays visible on top of
                    // it.
                    if (t == kStar || t == kLightning)
                        FillPiece(dc, view, piece, count, sample.foreground);
                    DrawClippedPolyline(dc, view, piece.data(), count, kExactTransform);
                }
            }
        }
    }
    if (t == kRailroad && doc)
        doc->SetFillWideLine(wideBefore);
    dc->SelectObject(oldPen);
}

CString GetSmartLineTypeName(int type)
{
    static const char* const kNames[] = { "Line", "Road", "Railroad", "River", "Film", "Pulse",
        "Star", "Chain", "Lightning", "People" };
    return type >= 0 && type <= 9 ? CString(kNames[type]) : CString("Drawing File");
}

void GetSmartLineColorUse(int type, int* background, int* foreground, int* line)
{
    // A type without a case of its own, such as 0, River or a custom type, uses all three colours.
    // Null outputs are skipped, so a caller may ask for just one.
    int b = 1, f = 1, l = 1;
    switch (type) {
    case kRoad:
    case kRailroad:
    case kFilm:
    case kPulse:
        f = 0;
        break;
    case kStar:
    case kLightning:
    case kPeople:
        b = 0;
        break;
    case kChain:
        b = 0;
        f = 0;
        break;
    default:
        break;
    }
    if (background)
        *background = b;
    if (foreground)
        *foreground = f;
    if (line)
        *line = l;
}

void ApplyLineThickness(double thickness)
{
    GetAppContext().SetLineThickness(float(thickness));
}

void SetupSpin(CSpinButtonCtrl* spin, float value, int lower, int upper, double step)
{
    // Written as a negated test so that a NaN step is refused along with zero and negative ones.
    if (!spin || !(step > 0.0))
        return;
    spin->SetRange32(int(lower / step), int(upper / step));
    // With a step of 0.25, an upper limit of 10 becomes 40 and a value of 2.6 gives 10.4, hence
    // position 10.
    spin->SetPos32(int(value / step));
}

BOOL SyncSpinFromBuddy(
    CSpinButtonCtrl* spin, double* value, double step, double lower, double upper)
{
    if (!spin || !value || !(step > 0.0))
        return FALSE;
    CWnd* buddy = spin->GetBuddy();
    double read = *value;
    const int ok = buddy ? ReadEditValue(buddy, lower, upper, &read, *value, kNoWrap, 1.0,
                       kLengthPrecision, kEditPlainNumber | kEditMessage)
                         : 0;
    if (ok)
        *value = read;
    // Set after a failed read as well, which takes the spin back to the kept value. The position
    // is truncated but the value is not: 7.3 with a step of 0.5 gives position 14 and stays 7.3.
    spin->SetPos32(int(*value / step));
    return ok ? TRUE : FALSE;
}

void ShowLengthInControl(CWnd* control, double length)
{
    if (control)
        control->SetWindowText(FormatLengthWithUnit(length));
}
