// Stored dimensions by kind: the outline that extents and picking see, and
// the engine's routines installed where the drawing, the rubber band, the
// explode step and command completion reach them.
#include "dimension/kd_dim.h"

#include "commands/completion/krd_cmd_save.h"
#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "geometry/arc_points.h"
#include "geometry/number_format.h"
#include "geometry/type_codes.h"
#include "render/dimension_previews.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int kLinearPoints = 12;
// Added to the caller's count when work arrays are sized, so a routine may append this many points
// without reallocating.
constexpr std::size_t kRadialExtra = 10;
// An estimate of the text of kinds whose value the outline does not work out.
constexpr double kEstimatedValue = 10.0;
constexpr int kArcSteps = 10;

double Distance(const CPoint3D& a, const CPoint3D& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// The work array of a kind routine: a copy with room for twelve points and
// for the ten a radius or diameter layout adds to the command's points.
std::vector<CPoint3D> WorkCopy(const CPoint3D* points, int count)
{
    // A negative count is taken as 0. The size is the larger of count + 10 and 12: one point gives
    // 12 entries, three give 13. Callers still pass the original count on, so the spare entries
    // are room and not input.
    std::vector<CPoint3D> work(points, points + std::max(count, 0));
    work.resize(std::max<std::size_t>(work.size() + kRadialExtra, kLinearPoints));
    return work;
}

// The view's document wins, then the entity's. The active document serves only when there is no
// entity, as in a preview whose view has no document.
CKrdDoc* DocumentFor(CViewPort* view, CEntity* entity)
{
    if (view && view->GetDocument())
        return view->GetDocument();
    return entity ? entity->GetDocument() : GetAppContext().GetActiveDocument();
}

// The kind's draw routine, for the draw kinds in type code order.
int DrawKind(CKdDim& dim, int kind, CDC* dc, CPoint3D* points, int count)
{
    switch (DimensionDrawKind(kind)) {
    case DimensionDrawKind::Linear:
        return dim.DrawLinear(dc, points, count);
    case DimensionDrawKind::Coordinate:
        return dim.DrawCoordinate(dc, points, count);
    case DimensionDrawKind::Angular:
        return dim.DrawAngular(dc, points, count);
    case DimensionDrawKind::ArcLength:
        return dim.DrawArcLength(dc, points, count);
    case DimensionDrawKind::DiameterRadius:
        return dim.DrawDiameterRadius(dc, points, count);
    case DimensionDrawKind::Chamfer:
        return dim.DrawChamfer(dc, points, count);
    case DimensionDrawKind::Progressive:
        return dim.DrawProgressive(dc, points, count);
    case DimensionDrawKind::RadiusProgressive:
        return dim.DrawRadiusProgressive(dc, points, count);
    default:
        return 0;
    }
}

// The draw routine works on a copy, so the caller's points stay as they were whatever the routine
// writes. The engine lives for this one call, and the routine's result is dropped.
void DrawStored(DimensionDrawKind kind, CDC* dc, CViewPort* view, CPoint3D* points, int count,
    const char* style, CEntity* entity)
{
    CKdDim dim(DocumentFor(view, entity), view, style, dynamic_cast<CDrawEntity*>(entity));
    std::vector<CPoint3D> work = WorkCopy(points, count);
    DrawKind(dim, int(kind), dc, work.data(), count);
}

// Rubber band drawing starts from an engine with no entity behind it. TRUE asks each layout to
// paint instead of preparing points to store, and the work copy is thrown away afterwards.
void Preview(DimensionPreviewKind kind, CDC* dc, CViewPort* view, CPoint3D* points, int count)
{
    CKdDim dim(DocumentFor(view, nullptr), view, "", nullptr);
    std::vector<CPoint3D> work = WorkCopy(points, count);
    switch (kind) {
    // The four linear modes share one layout call. The direction comes from the engine itself, not
    // from the mode.
    case DimensionPreviewKind::LinearMode10317:
    case DimensionPreviewKind::LinearMode10326:
    case DimensionPreviewKind::LinearMode10327:
    case DimensionPreviewKind::LinearMode10589:
        dim.LayoutLinear(dim.m_wDirection, dc, work.data(), count, TRUE);
        break;
    case DimensionPreviewKind::Baseline:
        dim.LayoutBaseline(dc, work.data(), count, TRUE);
        break;
    case DimensionPreviewKind::Extended:
        dim.LayoutExtended(dc, work.data(), count, TRUE);
        break;
    case DimensionPreviewKind::Coordinates:
        dim.LayoutCoordinate(dc, work.data(), count, TRUE);
        break;
    case DimensionPreviewKind::Angular:
        dim.PreviewAngular(dc, work.data(), count, TRUE);
        break;
    case DimensionPreviewKind::ArcLength:
        dim.PreviewArcLength(dc, work.data(), count, TRUE);
        break;
    case DimensionPreviewKind::Progressive:
        dim.PreviewProgressive(dc, work.data(), count, TRUE);
        break;
    case DimensionPreviewKind::RadiusProgressive:
        dim.BuildRadiusProgressive(dc, work.data(), count, TRUE);
        break;
    case DimensionPreviewKind::Chamfer:
        dim.LayoutChamfer(dc, work.data(), count, TRUE);
        break;
    case DimensionPreviewKind::Balloon:
        dim.PreviewBalloon(dc, work.data(), count, TRUE);
        break;
    case DimensionPreviewKind::Pullout:
        dim.LayoutPullout(dc, work.data(), count, TRUE);
        break;
    case DimensionPreviewKind::Diameter:
        dim.LayoutDiameter(dc, work.data(), count, TRUE);
        break;
    case DimensionPreviewKind::Radius:
        dim.LayoutRadius(dc, work.data(), count, TRUE);
        break;
    default:
        break;
    }
}

void Outline(CKrdDoc* doc, CViewPort* view, int typeCode, const char* style,
    std::vector<CPoint3D>& points, int* count)
{
    // The entity is null here, so the outline rests on the type code, style and points passed in.
    // Both points and count are replaced on success and left alone when the kind or the point
    // count does not fit.
    CKdDim dim(doc, view, style, nullptr);
    dim.BuildOutlinePoints(typeCode, points, count);
}

// The static setting is on while a dimension explodes, and restored
// however the explode ends.
class StaticForExplode {
public:
    StaticForExplode()
        : m_kept(GetAppContext().GetStaticDimension())
    {
        GetAppContext().SetStaticDimension(1);
    }
    // Restoring in the destructor covers early returns and exceptions alike. Copying is deleted
    // because a second object would write the kept value back once more.
    ~StaticForExplode() { GetAppContext().SetStaticDimension(m_kept); }
    StaticForExplode(const StaticForExplode&) = delete;
    StaticForExplode& operator=(const StaticForExplode&) = delete;

private:
    int m_kept;
};

int Explode(CKrdDoc* doc, CViewPort* view, CEntity* entity)
{
    auto* stored = dynamic_cast<CDrawEntity*>(entity);
    // An entity of another class gives -1 and fails the range test below. From here on kind counts
    // from the first dimension type, which is the numbering DrawKind expects.
    const int kind = stored ? stored->GetTypeCode() - kFirstDimensionType : -1;
    if (kind < 0 || kind > kLastDimensionType - kFirstDimensionType)
        return 0;
    // The object needs a name: an unnamed temporary would end with this statement and put the
    // setting back before anything is drawn.
    const StaticForExplode flag;
    const int count = std::max<int>(stored->GetPointCount(), 0);
    std::vector<CPoint3D> points(static_cast<std::size_t>(count));
    CDrawEntity params(doc);
    doc->GetEntityData(stored->GetID(), &params, points.data(), nullptr, nullptr);
    auto dim = std::make_unique<CKdDim>(doc, view, stored->GetText().GetString(), stored);
    // There is no dc in an explode, and a routine such as DrawCoordinate does nothing without one
    // unless this flag is set. It has to be set before DrawKind runs.
    dim->m_bEmit = 1;
    std::vector<CPoint3D> work = WorkCopy(points.data(), count);
    // A draw routine can report 1 without output, as DrawCoordinate does for too few points, so
    // success also needs the next entity ID to grow. If it goes from 120 to 124 the explode counts
    // as done; if it stays at 120 the result is 0.
    const int before = doc->GetNextEntityID();
    const int done = DrawKind(*dim, kind, nullptr, work.data(), count);
    return done && doc->GetNextEntityID() > before ? 1 : 0;
}

// LayoutBaseline takes its count by value and needs a draw flag, so it does not fit CreateKind and
// has its own wrapper. Fewer than three points end quietly with 1.
int CreateBaselineKind(CKdDim& dim, std::vector<CPoint3D>& points, int& count)
{
    if (count < 3)
        return 1;
    std::vector<CPoint3D> work = WorkCopy(points.data(), count);
    return dim.LayoutBaseline(nullptr, work.data(), count, FALSE);
}

// Same arrangement as CreateBaselineKind, for the same reason: the layout call has a different
// signature from the create routines.
int CreateExtendedKind(CKdDim& dim, std::vector<CPoint3D>& points, int& count)
{
    if (count < 3)
        return 1;
    std::vector<CPoint3D> work = WorkCopy(points.data(), count);
    return dim.LayoutExtended(nullptr, work.data(), count, FALSE);
}

// A kind whose create routine takes the points and a count in and out.
template <int (CKdDim::*Create)(CDC*, CPoint3D*, int*)>
int CreateKind(CKdDim& dim, std::vector<CPoint3D>& points, int& count)
{
    // The create routine may overwrite both points and count; CreateCoordinate, for one, turns
    // three points into six. Both are local here, so the command's own points and count do not
    // change.
    std::vector<CPoint3D> work = WorkCopy(points.data(), count);
    int n = count;
    return (dim.*Create)(nullptr, work.data(), &n);
}

// The engine built from the entity rebuilds the stored dimension on a copy
// with the room every kind needs.
int Regenerate(CDC* dc, CViewPort* view, const char* style, CEntity* entity,
    std::vector<CPoint3D>& points, int* count, const CPoint3D& from, const CPoint3D& to, int draw,
    std::string* styleOut)
{
    CKdDim dim(DocumentFor(view, entity), view, style, dynamic_cast<CDrawEntity*>(entity));
    // The caller's vector is enlarged and then rebuilt in place. It is not trimmed afterwards, so
    // *count and not size() tells how many points are valid.
    points.resize(std::max<std::size_t>(std::size_t(*count) + kRadialExtra, kLinearPoints));
    // Starts as the incoming style because only some kinds rewrite it. For the others styleOut
    // receives the style unchanged, and it is filled even when the rebuild returns 0.
    CString written(style);
    const int done
        = dim.RegenerateDimension(dc, points.data(), from.x, from.y, to, draw, count, written);
    if (styleOut)
        *styleOut = written.GetString();
    return done;
}

// The installers receive the addresses of these tables, so they sit at namespace scope, and above
// g_installed so that they are initialised before it.
const DimensionDrawers kDrawers { &DrawStored, &Preview };
const DimensionOutliners kOutliners { &Outline, &Explode };
const DimensionRegenerator kRegenerator { &Regenerate };

// Runs during static initialisation; the variable exists only to trigger the calls. The order
// against other source files is not defined, so the setters must not depend on objects that
// another file constructs dynamically.
const bool g_installed = [] {
    SetDimensionDrawers(&kDrawers);
    SetDimensionOutliners(&kOutliners);
    SetDimensionRegenerator(&kRegenerator);
    // The plain linear and the distance-only command share one create routine, as diameter and
    // radius do further down.
    SetDimensionKindRoutine(kDimLinearCommand, &CreateKind<&CKdDim::CreateLinear>);
    SetDimensionKindRoutine(kDimDistanceOnlyCommand, &CreateKind<&CKdDim::CreateLinear>);
    SetDimensionKindRoutine(kDimBaselineCommand, &CreateBaselineKind);
    SetDimensionKindRoutine(kDimExtendedCommand, &CreateExtendedKind);
    SetDimensionKindRoutine(kDimCoordinateCommand, &CreateKind<&CKdDim::CreateCoordinate>);
    SetDimensionKindRoutine(kDimAngularCommand, &CreateKind<&CKdDim::CreateAngular>);
    SetDimensionKindRoutine(kDimArcCommand, &CreateKind<&CKdDim::CreateArcLength>);
    SetDimensionKindRoutine(kDimProgressiveCommand, &CreateKind<&CKdDim::CreateProgressive>);
    SetDimensionKindRoutine(
        kDimRadiusProgressiveCommand, &CreateKind<&CKdDim::CreateRadiusProgressive>);
    SetDimensionKindRoutine(kDimChamferCommand, &CreateKind<&CKdDim::CreateChamfer>);
    SetDimensionKindRoutine(kDimPulloutCommand, &CreateKind<&CKdDim::CreatePullout>);
    SetDimensionKindRoutine(kDimBalloonCommand, &CreateKind<&CKdDim::CreateBalloon>);
    SetDimensionKindRoutine(kDimDiameterCommand, &CreateKind<&CKdDim::CreateDiameterRadius>);
    SetDimensionKindRoutine(kDimRadiusCommand, &CreateKind<&CKdDim::CreateDiameterRadius>);
    return true;
}();

} // namespace

int CKdDim::RegenerateDimension(CDC* dc, CPoint3D* points, double oldX, double oldY,
    const CPoint3D& moved, BOOL draw, int* count, CString& style)
{
    const int typeCode = m_attr.GetTypeCode();
    if (!points || !count || *count < DimensionMinimumPoints(typeCode))
        return 0;
    // Linear and coordinate dimensions pass the count by value, so their number of points cannot
    // change here. The other kinds get the pointer and may alter it, and chamfer and radial may
    // also rewrite the style. The progressive kinds are not listed and return 0.
    switch (char(typeCode)) {
    case kDimLinearKind:
        return RegenerateLinear(dc, points, oldX, oldY, moved, draw, *count);
    case kDimCoordinateKind:
        return RegenerateCoordinate(dc, points, oldX, oldY, moved, draw, *count);
    case kDimAngularKind:
        return RegenerateAngular(dc, points, oldX, oldY, moved, draw, count);
    case kDimArcKind:
        return RegenerateArcLength(dc, points, oldX, oldY, moved, draw, count);
    case kDimChamferKind:
        return RegenerateChamfer(dc, points, oldX, oldY, moved, draw, count, style);
    case kDimRadialKind:
        return RegenerateDiameterRadius(dc, points, oldX, oldY, moved, draw, count, style);
    default:
        return 0;
    }
}

// Replaces the stored points with the outline: the lines and arcs of the kind first, then four
// points of the text box. The outline is collected separately and assigned at the very end, so
// every early return leaves points and count untouched.
void CKdDim::BuildOutlinePoints(int typeCode, std::vector<CPoint3D>& points, int* count)
{
    const char kind = char(typeCode);
    const int n = *count;
    if (kind < kDimAngularKind || kind > kDimCoordinateKind || n < 2 || int(points.size()) < n)
        return;
    const auto P = [&points](int i) { return points[std::size_t(i)]; };
    // Where each kind keeps its text base and up points.
    int textAt = n - 2;
    if (kind == kDimLinearKind)
        textAt = 10;
    else if (kind == kDimAngularKind)
        textAt = 7;
    else if (kind == kDimArcKind)
        textAt = 9;
    else if (kind == kDimCoordinateKind)
        textAt = 4;
    if (textAt + 1 >= n || (kind == kDimLinearKind && n < kLinearPoints))
        return;
    // The two text points are one text height apart, so their distance gives the height without
    // asking the style.
    const CPoint3D base = P(textAt), up = P(textAt + 1);
    const double height = Distance(base, up);

    const DimStyleRead read = ReadStyle(kind);
    const double unit = m_pDoc ? m_pDoc->GetDrawingUnit() : 1.0;
    // The value matters here only for the width of its text, so a fixed estimate is enough for
    // kinds not worked out below. For a linear dimension whose points 7 and 9 are 250 apart, a
    // unit of 10 gives 25.
    double value = kEstimatedValue;
    if (kind == kDimLinearKind)
        value = Distance(P(7), P(9)) / unit;
    else if (kind == kDimRadialKind && n >= kLinearPoints)
        value = Distance(P(4), P(5)) / unit;
    std::string text(m_szText);
    // A unit of 0 makes the division infinite or not a number; 0.0 is formatted in that case.
    text += FormatDimensionNumber(std::isfinite(value) ? value : 0.0, read.format, read.precision);
    text += read.suffix.GetString();
    if (!read.tolerance.IsEmpty()
        && std::strncmp(read.tolerance.GetString(), m_szPlusMinus, std::strlen(m_szPlusMinus)) == 0)
        text += std::string(" ") + read.tolerance.GetString();
    std::string tolerance;
    // Of the two tolerance strings the one with more characters is measured, and a tie takes
    // read.tolerance. Its width is kept apart from the main text because it is scaled by
    // m_dTolerSize: a width of 20 at a factor of 0.5 counts as 10.
    if (read.found & (1 << 3)) {
        text += ' ';
        tolerance = read.upper.GetLength() > read.tolerance.GetLength()
            ? read.upper.GetString()
            : read.tolerance.GetString();
    }
    const double mainWidth = TextWidth(text.c_str(), height);
    const double tolerWidth
        = tolerance.empty() ? 0.0 : TextWidth(tolerance.c_str(), height) * m_dTolerSize;
    CPoint3D box[5];
    FitTextBox(base.x, base.y, up.x, up.y, box, text.c_str(), m_nTextAlign, mainWidth, tolerWidth);

    std::vector<CPoint3D> outline;
    // The three points go in as centre, start and end, and m comes back as the number of curve
    // points to append. A negative m is treated as none.
    const auto arc = [&](const CPoint3D& centre, const CPoint3D& from, const CPoint3D& to) {
        std::vector<CPoint3D> curve { centre, from, to };
        int m = 3;
        GenerateCircleArcPoints(curve, &m, kArcSteps);
        outline.insert(outline.end(), curve.begin(), curve.begin() + std::max(m, 0));
    };
    // Indices are appended in the order given, which sets the order of the points in the outline.
    const auto add = [&](std::initializer_list<int> indices) {
        for (const int i : indices)
            outline.push_back(P(i));
    };
    switch (kind) {
    case kDimLinearKind:
        // All points but the text pair 10 and 11 are used; that pair is represented by the box.
        add({ 0, 2, 3, 7, 6, 8, 9, 5, 4, 1 });
        break;
    case kDimAngularKind:
        if (n < 9)
            return;
        add({ 0, 3, 4 });
        arc(P(0), P(1), P(2));
        add({ 6, 5, 0 });
        break;
    case kDimArcKind:
        if (n < 11)
            return;
        add({ 3, 4 });
        arc(P(0), P(1), P(2));
        add({ 5, 6 });
        break;
    case kDimChamferKind:
        // Leaves out the first two points and the text pair at the end. With n = 8 it adds points
        // 2 to 5; with n = 4 it adds none and only the box remains.
        for (int i = 2; i <= n - 3; ++i)
            outline.push_back(P(i));
        break;
    case kDimRadialKind:
        if (n < 10)
            return;
        // Points 4 and 5 serve for the value above and are not outlined. Points from 8 up to the
        // text pair are optional: n = 12 adds 8 and 9, n = 10 adds nothing more.
        add({ 6, 7, 1, 0, 2, 3 });
        for (int i = 8; i <= n - 3; ++i)
            outline.push_back(P(i));
        break;
    case kDimCoordinateKind:
        // Only the leader is outlined. The reference and measured points at 2 and 3 stay out, so
        // the outline does not stretch back to a distant reference point.
        add({ 0, 1 });
        break;
    case kDimProgressiveKind:
        if (n < 9)
            return;
        // This kind keeps its text in the last two points, so the general test above does not
        // ensure that index 6 exists or lies before the text; nine points do.
        add({ 3, 4, 1, 2, 5, 6 });
        break;
    case kDimRadiusProgressiveKind:
        if (n < 7)
            return;
        add({ 0, 3, 4 });
        arc(P(0), P(1), P(2));
        break;
    default:
        return;
    }
    // Only the first four of the five box entries are appended, and they are always the last four
    // points of the outline.
    outline.insert(outline.end(), box, box + 4);
    points = std::move(outline);
    *count = int(points.size());
}
