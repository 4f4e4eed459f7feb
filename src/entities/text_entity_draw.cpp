// CTextEntity on the screen: drawing through the installed text drawers,
// the rubber-band outline, the control lines and their handles, the glyph
// region and the screen rectangle.
#include "entities/text_entity.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity_scratch.h"
#include "entities/group.h"
#include "geometry/point_arrays.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "render/line_settings.h"
#include "render/polyline.h"
#include "render/text_output.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kPlotterTechnology = 0;
// Where the Text Art line type starts to ask for the outline effects.
constexpr int kFirstOutlineType = 30;
// The bands are 30 wide, so the remainder by 30 is the line type without its outlines: 65 is band
// 60 with line type 5.
constexpr int kSecondOutlineType = 60;
constexpr int kBothOutlinesType = 90;
// Texts smaller than this many pixels draw as their box.
constexpr double kSmallTextPixels = 3.0;
// Device points farther out than this get no handle.
constexpr double kHandleRange = 3000.0;

// The application's line type and thickness, put back on every way out.
class AppLineGuard {
public:
    // The initialisers read the old values before the body sets both to zero, so everything drawn
    // while the guard lives starts from type 0 and thickness 0.
    AppLineGuard()
        : m_type(GetAppContext().GetLineType())
        , m_thickness(GetAppContext().GetLineThickness())
    {
        GetAppContext().SetLineType(0);
        GetAppContext().SetLineThickness(0.0f);
    }
    ~AppLineGuard()
    {
        GetAppContext().SetLineType(m_type);
        GetAppContext().SetLineThickness(m_thickness);
    }
    AppLineGuard(const AppLineGuard&) = delete;
    AppLineGuard& operator=(const AppLineGuard&) = delete;

private:
    signed char m_type;
    float m_thickness;
};

// The four box points turned so that the first edge runs along x form a
// rectangle.
bool IsUnskewedBox(const std::vector<CPoint3D>& points)
{
    // Needs at least four points. Point 2 must lie over point 0 and point 3 over point 1, with
    // both sides equally high. For (0,0), (3,4), (-4,3), (-1,7) the turn gives (0,0), (5,0),
    // (0,5), (5,5), which passes.
    CPoint3D box[4] = { points[0], points[1], points[2], points[3] };
    const double angle = std::atan2(box[1].y - box[0].y, box[1].x - box[0].x);
    RotatePointsXY(box, 4, -angle, CPoint3D());
    return std::fabs(box[2].x - box[0].x) < 0.01 && std::fabs(box[3].x - box[1].x) < 0.01
        && std::fabs((box[2].y - box[0].y) - (box[3].y - box[1].y)) < 0.01;
}

// Through the owner group, or the view when there is none.
void MembersToDevice(CEntity& text, const CPoint3D* in, CPoint3D* out, int count, CViewPort* view)
{
    // Starting from a copy gives each output point a defined value whatever the mapping writes.
    // The two arrays must not overlap.
    std::copy(in, in + count, out);
    if (CGroup* group = text.GetOwnerGroup())
        group->WorldToDevice(in, out, count, view);
    else
        ViewPortOf(view).WorldToDeviceExact(in, out, count);
}

// Device-context text in the text's colour over what is there, put back
// after.
class GdiTextColour {
public:
    // SetTextColor and SetBkMode return the values they replace, so the initialisers set the new
    // state and save the old one in one step.
    GdiTextColour(CDC* dc, COLORREF colour)
        : m_dc(dc)
        , m_colour(dc->SetTextColor(colour))
        , m_mode(dc->SetBkMode(TRANSPARENT))
    {
    }
    ~GdiTextColour()
    {
        m_dc->SetBkMode(m_mode);
        m_dc->SetTextColor(m_colour);
    }
    GdiTextColour(const GdiTextColour&) = delete;
    GdiTextColour& operator=(const GdiTextColour&) = delete;

private:
    CDC* m_dc;
    COLORREF m_colour;
    int m_mode;
};

// Takes the code as the member stores it, read outside WithMemberKind. DrawPointHandles gives
// these kinds handles for their first three points only.
bool IsThreePointKind(int storedCode)
{
    return storedCode == 102 || storedCode == 105 || storedCode == 107 || storedCode == 116
        || storedCode == 122;
}

} // namespace

// Lowers a member's type code by kMemberTypeOffset while the call runs, so that code which tests
// for the plain kinds recognises the member. A code not above the offset stays as it is. The
// stored code is put back after the call, so read it beforehand if the call needs it.
template <class Call> void CTextEntity::WithMemberKind(CEntity& member, Call&& call)
{
    const BYTE stored = member.GetTypeCode();
    if (stored > kMemberTypeOffset)
        member.SetTypeCode(BYTE(stored - kMemberTypeOffset));
    call();
    member.SetTypeCode(stored);
}

// Chooses one of four ways: a cookie-cut member only rebuilds its region, a fill effect or a solid
// fill paints through the glyph region, and the rest goes to DrawText. The selection comes last,
// over whatever was drawn.
void CTextEntity::Draw(CDC* dc, CViewPort* view, int erase, int noSelection)
{
    if (!dc)
        return;
    {
        AppLineGuard appLine;
        if (IsInCookieCut() && !CGroup::IsDrawingCookieCutOutline()) {
            BuildFillRegion(nullptr, view);
        } else if (HasFillEffect()) {
            // The region must belong to this view before the shadow and the fill use it.
            MakeRegionCurrent(view);
            if (m_shadowStyle)
                RenderShadow(dc, view, erase, nullptr);
            // Painted from back to front: shadow, 3-D effect, fill, outlines. Another order would
            // let the effect or the shadow cover the fill.
            DrawTextArtEffect(dc, view, erase);
            if (m_fillKind == 2)
                DrawFillEffect(dc, view, erase);
            else
                DrawPictureFill(dc, view, erase);
            DrawOutlineEffects(dc, view, erase, m_lineScale, GetHatchScale());
        } else if (m_fillKind == 1) {
            CRgn* region = MakeRegionCurrent(view);
            if (m_shadowStyle)
                RenderShadow(dc, view, erase, nullptr);
            DrawTextArtEffect(dc, view, erase);
            if (region && region->GetSafeHandle()) {
                // Erasing fills the same region with the paper colour instead of the fill colour.
                CBrush brush(erase ? GetAppContext().GetPaperColor() : GetFillColor(0));
                // The region is the view's, whose points the context maps.
                dc->FillLogicalRgn(region, &brush);
            }
            DrawOutlineEffects(dc, view, erase, m_lineScale, GetHatchScale());
        } else {
            DrawText(dc, view, erase);
        }
    }
    // The inner block has ended here, so the application's own line type and thickness are back
    // before the selection is drawn. Members of a group that owns them get no selection of their
    // own.
    const CGroup* owner = GetOwnerGroup();
    if ((m_mark & 1) && !noSelection && !(owner && owner->GetOwnsMembers()))
        DrawSelection(dc, view);
}

void CTextEntity::DrawText(CDC* dc, CViewPort* view, int erase)
{
    // The drawers take their attributes from this copy, so the colours set on it below for erasing
    // or selection leave the entity untouched.
    CTextEntity attributes(m_pDocument);
    // A stand-in that carries attributes: no document knows it.
    attributes.SetDocument(nullptr);
    CopyTo(&attributes, 0);
    // At least one element, so that GetAllPoints gets a real buffer even when the entity has no
    // points.
    std::vector<CPoint3D> points(std::max<std::size_t>(m_points.size(), 1));
    int count = 0;
    GetAllPoints(points.data(), &count);
    const CString& text = GetText();
    if (m_typeCode == kHatchType && dc->IsPrinting()
        && dc->GetDeviceCaps(TECHNOLOGY) == kPlotterTechnology && text.Find("WIN_") >= 0)
        return;
    const TextDrawers* drawers = GetTextDrawers();
    const bool embedded = m_pDocument && m_pDocument->GetEmbeddedDrawing();
    // Erasing draws every outline in the paper's colour.
    const COLORREF paper = GetAppContext().GetPaperColor();
    SolidPenLease pen(1, erase ? paper : GetFillColor(0));
    CPen* oldPen = dc->SelectObject(&pen.Get());
    if (m_typeCode == kTextType) {
        // The distance from point 0 to point 2 is the side of the box, thus the text's height. At
        // zoom 0.5 the limit is 3 / 0.5 = 6 drawing units. A zoom of zero or less skips the test
        // and its division.
        const double zoom = ViewPortOf(view).GetZoomFactor();
        const bool box = count >= 4;
        if (box && zoom > 0.0
            && std::hypot(points[2].x - points[0].x, points[2].y - points[0].y)
                < kSmallTextPixels / zoom) {
            // Points 2 and 3 lie over 0 and 1, so the ring runs 0, 1, 3, 2, 0; in numeric order
            // two of its lines would cross.
            CPoint3D outline[5] = { points[0], points[1], points[3], points[2], points[0] };
            DrawPolyline(dc, view, outline, 5);
        } else if (embedded && box && IsUnskewedBox(points)) {
            // The fitted line writes up to five points: the box and its ring.
            points.resize(std::max<std::size_t>(points.size(), 5));
            const GdiTextColour colour(dc, GetFillColor(0));
            DrawTextLine(dc, view, text, points.data(), attributes, count);
        } else {
            const CAppContext& app = GetAppContext();
            // Erasing comes before the selection colour, since a marked text must also be erased
            // in the colour of the paper.
            if (erase)
                attributes.SetColor(app.GetPaperColor());
            else if (m_mark & 1)
                attributes.SetColor(app.GetSelectionColor());
            if (drawers && drawers->drawPlainText)
                drawers->drawPlainText(
                    dc, view, m_pDocument, m_id, attributes, text, points.data(), count);
        }
    } else if (m_typeCode == kTextArcType) {
        if (embedded) {
            // The arc writes its definition and side handle: seven points.
            points.resize(std::max<std::size_t>(points.size(), 7));
            const GdiTextColour colour(dc, GetFillColor(0));
            // The arc's text fills its length at the font's own proportions.
            CurrentLineSettings().dashUnit = 1.0;
            DrawArcText(dc, view, text, points.data(), count);
        } else if (drawers && drawers->drawTextArc) {
            // Unlike plain text, an arc does not take the selection colour here; only erasing
            // changes the copy.
            if (erase)
                attributes.SetColor(paper);
            drawers->drawTextArc(
                dc, view, m_pDocument, m_id, attributes, text, points.data(), count);
        }
    } else if (m_typeCode == kTextArtType) {
        // DrawTextArt passes the vector's size on as the point count, so the vector is cut to the
        // points really written.
        points.resize(std::size_t(count));
        DrawTextArt(dc, view, erase, attributes, text, points);
    }
    // The old pen goes back before the lease on the selected one ends with the function.
    dc->SelectObject(oldPen);
}

void CTextEntity::DrawTextArt(CDC* dc, CViewPort* view, int erase, CTextEntity& attributes,
    const CString& text, const std::vector<CPoint3D>& points)
{
    LineSettings& settings = CurrentLineSettings();
    settings.dashPattern = 0;
    settings.lineThickness = 0.0;
    const TextDrawers* drawers = GetTextDrawers();
    // Captures the attributes by reference, so each call sees the changes made to them up to that
    // moment.
    auto drawNewText = [&](int shadow) {
        if (drawers && drawers->drawNewText)
            drawers->drawNewText(dc, view, m_pDocument, m_id, attributes, text, points.data(),
                int(points.size()), erase, shadow, nullptr, m_characterSpacing);
    };
    if (m_pDocument && m_pDocument->GetPickingFlag()) {
        // Picking sees the plain glyphs: no fill, effect or outlines.
        const BYTE fill = m_fillKind;
        const BYTE effect = Get3DEffect();
        const signed char lineType = m_lineType;
        // The drawer gets the document and the id as well as the copy, so the entity itself is
        // stripped for the call and restored straight after it.
        m_fillKind = 0;
        Set3DEffect(0);
        // Removes the outline band: 95 becomes 5. The unsigned cast keeps the remainder from going
        // negative.
        m_lineType
            = static_cast<signed char>(static_cast<unsigned char>(lineType) % kFirstOutlineType);
        attributes.SetFill(attributes.GetFillName(), 0);
        attributes.SetLineType(m_lineType);
        drawNewText(0);
        m_fillKind = fill;
        Set3DEffect(effect);
        m_lineType = lineType;
        return;
    }
    // The two widths are the outlines', not the text engine's.
    const float firstWidth = m_lineScale;
    const float secondWidth = GetHatchScale();
    // Both the entity and its copy get zero widths. From here to the end the true widths live only
    // in the two locals.
    m_lineScale = 0.0f;
    SetHatchScale(0.0f);
    attributes.SetLineScale(0.0f);
    attributes.SetHatchScale(0.0f);
    // The shadow goes first, so that the effect and the glyphs cover it.
    if (m_shadowStyle)
        drawNewText(1);
    DrawTextArtEffect(dc, view, erase);
    drawNewText(0);
    // The entity's widths are still zero here, which is why they are passed as arguments.
    DrawOutlineEffects(dc, view, erase, firstWidth, secondWidth);
    m_lineScale = firstWidth;
    SetHatchScale(secondWidth);
}

// Returns without drawing for other kinds of text, without an effect or a drawer, and while
// picking, so callers need not test for these.
void CTextEntity::DrawTextArtEffect(CDC* dc, CViewPort* view, int erase)
{
    const TextDrawers* drawers = GetTextDrawers();
    if (m_typeCode != kTextArtType || !Get3DEffect() || !drawers || !drawers->drawTextArtEffect
        || (m_pDocument && m_pDocument->GetPickingFlag()))
        return;
    CTextEntity attributes(m_pDocument);
    CopyTo(&attributes, 1);
    attributes.SetDocument(nullptr);
    attributes.SetMark(m_mark);
    drawers->drawTextArtEffect(
        dc, view, m_pDocument, m_id, attributes, GetText(), erase, m_characterSpacing);
}

void CTextEntity::DrawOutlineEffects(
    CDC* dc, CViewPort* view, int erase, float firstWidth, float secondWidth)
{
    const TextDrawers* drawers = GetTextDrawers();
    if (m_typeCode != kTextArtType || !drawers || !drawers->drawTextOutline)
        return;
    // Types 30 to 59 draw the first outline, 60 to 89 the second, and 90 or more both. So 45 gives
    // the first, 70 the second and 95 both; below 30 there is none.
    const int type = m_lineType;
    const bool first
        = (type >= kFirstOutlineType && type < kSecondOutlineType) || type >= kBothOutlinesType;
    const bool second = type >= kSecondOutlineType;
    if (first)
        drawers->drawTextOutline(
            m_pDocument, m_id, double(firstWidth), 1, GetLineStyleValue(0), view, dc, erase);
    if (second)
        drawers->drawTextOutline(
            m_pDocument, m_id, double(secondWidth), 0, GetLineStyleValue(1), view, dc, erase);
}

void CTextEntity::DrawOutline(CDC* dc, CViewPort* view, int erase)
{
    // Saved for the case without an undo copy, because the lines below overwrite all four in the
    // entity itself.
    const BYTE fill = m_fillKind;
    const signed char lineType = m_lineType;
    const int shadow = m_shadowStyle;
    const COLORREF color = m_color;
    m_fillKind = 0;
    m_lineType = 0;
    m_shadowStyle = 0;
    SetColor(GetAppContext().GetRubberColor());
    m_inProgress = TRUE;
    if (GetAppContext().GetPointSelectMode()) {
        // In point select mode only the member hit last is drawn. The hit record's kind serves as
        // its child position, and without a document or such a member nothing is drawn.
        CEntity* member
            = m_pDocument ? GetChildEntity(m_pDocument->GetLastHitRecord()->kind) : nullptr;
        if (member)
            WithMemberKind(*member, [&] { member->DrawOutline(dc, view, erase); });
    } else {
        // The last argument keeps the selection marks out of the rubber band.
        Draw(dc, view, erase, 1);
    }
    // An undo copy that is gone puts nothing back: the attributes of before
    // do.
    if (CEntity* undo = GetUndoCopy()) {
        CopyAttributesFrom(undo);
    } else {
        m_fillKind = fill;
        m_lineType = lineType;
        m_shadowStyle = shadow;
        m_color = color;
    }
    m_inProgress = FALSE;
}

// The loop draws each member's control line and gathers its points. The points are then mapped
// together, and the squares are drawn last so that they lie over the lines.
void CTextEntity::DrawPointHandles(CDC* dc, CViewPort* view)
{
    if (!dc)
        return;
    const CAppContext& app = GetAppContext();
    CPen pen(PS_SOLID, 1, app.GetSelectPointColor());
    CBrush paper(app.GetPaperColor());
    CBrush marked(app.GetSelectPointColor());
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&paper);
    LineSettings& settings = CurrentLineSettings();
    settings.dashPattern = 0;
    settings.lineThickness = 0.0;

    std::vector<CPoint3D> handles;
    const int positions = GetMemberPositions();
    // Child positions count from 1. A missing child, or one that is no CDrawEntity, is passed over
    // before the cast.
    for (int position = 1; position <= positions; ++position) {
        CEntity* found = GetChildEntity(position);
        if (!found || !found->IsKindOf(RUNTIME_CLASS(CDrawEntity)))
            continue;
        auto* member = static_cast<CDrawEntity*>(found);
        const int stored = member->GetTypeCode();
        // A negative point count is taken as 0, and the extra element keeps the buffer from being
        // empty.
        std::vector<CPoint3D> points(std::size_t(std::max<int>(member->GetPointCount(), 0)) + 1);
        int count = 0;
        member->GetAllPoints(points.data(), &count);
        // Limits the handles only; the line below is still drawn from the full count.
        const int kept = IsThreePointKind(stored) ? std::min(count, 3) : count;
        for (int i = 0; i < kept; ++i) {
            CPoint3D handle = points[std::size_t(i)];
            handle.flag = member->GetPointFlags(i) == 1 ? 1.0 : 0.0;
            handles.push_back(handle);
        }
        // The case labels are plain kinds, so the switch must run inside WithMemberKind, where
        // GetTypeCode gives the lowered code.
        WithMemberKind(*member, [&] {
            switch (member->GetTypeCode()) {
            case kCurveType:
                member->DrawCurveEntity(dc, view, points, count);
                break;
            case kLineType:
                DrawPolyline(dc, view, points.data(), count);
                break;
            case kBezierCurveType:
                member->DrawBezierCurveEntity(dc, view, points, count);
                break;
            case kNewBezierType:
                member->DrawNewBezierCurve(dc, view, points, count);
                break;
            case kEllipseType:
            case kBackArcType:
            case kEllipseArcType:
                member->DrawEllipseEntity(dc, view, member->GetTypeCode(), points, count);
                break;
            case kCircleArcType:
                member->DrawCircleArcEntity(dc, view, points, count, 0);
                break;
            default:
                break;
            }
        });
    }
    std::vector<CPoint3D> device(handles.size());
    if (!handles.empty())
        MembersToDevice(*this, handles.data(), device.data(), int(handles.size()), view);
    for (std::size_t i = 0; i < device.size(); ++i) {
        const CPoint3D& p = device[i];
        // Written as a negated test so that a coordinate that is not a number is skipped too. It
        // also keeps the conversions to int below in range.
        if (!(std::fabs(p.x) < kHandleRange && std::fabs(p.y) < kHandleRange))
            continue;
        // The flag is read from the unmapped handle with the same index, so it does not depend on
        // what the mapping leaves in the device point.
        dc->SelectObject(handles[i].flag == 1.0 ? &marked : &paper);
        const int x = int(p.x);
        const int y = int(p.y);
        // Rectangle leaves out its right and bottom edges, so the handle is five pixels wide
        // around the point: for x = 100 it covers 98 to 102.
        dc->Rectangle(x - 2, y - 2, x + 3, y + 3);
    }
    // The local pen and brushes must be out of the context before they are destroyed at the end of
    // the function.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    CEntity::DrawPointHandles(dc, view);
}

// Always builds in the entity's own region and then copies to the caller's, if that is another
// one. The own region is therefore replaced on each call.
int CTextEntity::BuildFillRegion(CRgn* region, CViewPort* view)
{
    CRgn& own = EnsureRegion();
    own.DeleteObject();
    // Starting from an empty region means that without a drawer the result is empty, not the
    // glyphs of an earlier call.
    own.CreateRectRgn(0, 0, 0, 0);
    std::vector<CPoint3D> points(std::max<std::size_t>(m_points.size(), 1));
    int count = 0;
    GetAllPoints(points.data(), &count);
    const BYTE effect = Get3DEffect();
    const signed char lineType = m_lineType;
    const float lineScale = m_lineScale;
    // Effect, line type and width are cleared before CopyTo, so that the copy carries the plain
    // values too. All three return after the drawer has run.
    Set3DEffect(0);
    // Text Art keeps its vertical band and picked ends; the outline bands
    // are no business of the glyphs.
    m_lineType = static_cast<signed char>(
        m_typeCode == kTextArtType ? static_cast<unsigned char>(lineType) % kFirstOutlineType : 0);
    m_lineScale = 0.0f;
    CTextEntity attributes(m_pDocument);
    attributes.SetDocument(nullptr);
    CopyTo(&attributes, 0);
    // The drawer leaves the glyphs in client coordinates, as every region
    // of an entity is.
    const TextDrawers* drawers = GetTextDrawers();
    if (m_typeCode == kTextType) {
        if (drawers && drawers->buildPlainTextRegion)
            drawers->buildPlainTextRegion(
                view, m_pDocument, m_id, attributes, GetText(), points.data(), count, &own);
    } else if (drawers && drawers->drawNewText) {
        // No device context but a region to fill: the drawer that paints Text Art serves here for
        // every kind other than plain text.
        drawers->drawNewText(nullptr, view, m_pDocument, m_id, attributes, GetText(), points.data(),
            count, 0, 0, &own, m_characterSpacing);
    }
    Set3DEffect(effect);
    m_lineType = lineType;
    m_lineScale = lineScale;
    // When the caller passed the own region the work is done; going on would delete the glyphs
    // just built.
    if (!region || region == &own)
        return 1;
    region->DeleteObject();
    // CopyRgn needs a destination that already exists, hence the empty rectangle first.
    region->CreateRectRgn(0, 0, 0, 0);
    region->CopyRgn(&own);
    return own.GetSafeHandle() ? 1 : 0;
}

CRgn* CTextEntity::BuildScreenRegion(CDC*, CViewPort* view)
{
    CRgn& region = EnsureRegion();
    BuildFillRegion(&region, view);
    // Recorded only after the build, so that IsRegionCurrent can spare the next caller a rebuild.
    // The returned region stays the entity's and changes with its next build.
    RecordRegionCache(view);
    return &region;
}

void CTextEntity::GetScreenRect(CRect* rect, CViewPort* view, int)
{
    if (!rect)
        return;
    // The glyph box read below must come from this view's region, so a stale one is rebuilt first.
    if (view && !IsRegionCurrent(view))
        BuildScreenRegion(nullptr, view);
    CDrawEntity::GetScreenRect(rect, view, 1);
    CRect box;
    if (view && m_region && m_region->GetSafeHandle() && m_region->GetRgnBox(&box) != ERROR
        && !box.IsRectEmpty()) {
        // An outline effect runs its distance outside the glyphs.
        const int band = static_cast<unsigned char>(m_lineType);
        // The same ranges for which DrawOutlineEffects draws the first outline, whose width is
        // m_lineScale.
        const bool outline = m_typeCode == kTextArtType
            && ((band >= kFirstOutlineType && band < kSecondOutlineType)
                || band >= kBothOutlinesType);
        const double reach
            = outline ? std::max(double(m_lineScale), 0.0) * view->GetZoomFactor() : 0.0;
        // Two spare pixels plus the reach rounded up: width 1.2 at zoom 2 reaches 2.4, so the box
        // grows by 2 + 3 = 5 on each side. The cap keeps a huge reach within an int.
        const int widen = 2 + (reach < 1e6 ? int(std::ceil(reach)) : 1000000);
        box.InflateRect(widen, widen);
        rect->UnionRect(*rect, box);
    }
}

int CTextEntity::HitTest(int x, int y)
{
    return CEntity::HitTest(x, y);
}

// A handle wins over the text under it. Only when no handle is hit does the test go on with the
// point cut to whole pixels.
int CTextEntity::HitTestHandles(const CPoint3D& devicePoint)
{
    CViewPort* view = m_pDocument ? m_pDocument->GetActiveView() : nullptr;
    if (const int code = HandleAtPoint(devicePoint, view))
        return code;
    return HitTest(int(devicePoint.x), int(devicePoint.y));
}
