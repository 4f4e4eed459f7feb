/*
 * Turns flat outlines in the document's selection into 3-D grids and, where asked, bends the
 * result onto a curved or folded surface. ExtrudeSelection builds the faces and caps, then hands
 * the result to BendForShape for the bent text shapes. ExtrudeTextOnSolid builds similar grids
 * from a text and lays them on an existing solid, using a frame that ComputeSolidWrapFrame
 * measures from it; WrapAroundGrid finds that solid under a dropped point. Both builders replace
 * the selected text with its outlines first, so they read the selection again afterwards. The warp
 * functions are plain point arithmetic and leave storing the points to their callers.
 */
#include "commands/exec/extrude_depth.h"

#include "commands/exec/exec_lines_support.h"
#include "commands/exec/krd_cmd_exec.h"
#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/grid_entity.h"
#include "entities/text_entity.h"
#include "geometry/point_arrays.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr WORD kVectorConvert = 10438;
// ExtrudeSelection passes over an entity with this code and leaves it in place. ExtrudeTextOnSolid
// makes no grid from one either, but removes it with the outlines.
constexpr int kGroupCode = 92;
// Marks an outline that cuts material away: its grid gets the cut-out solid kind and its bevel
// face is made larger instead of smaller. Like kHoleFill, the value is carried over to the caps.
constexpr BYTE kCutOutFill = 99;
constexpr BYTE kHoleFill = 98;
constexpr int kErasedState = 1;
constexpr int kCreatedState = 2;
constexpr double kPi = 3.14159265358979323846;
// 0.6 pi: the width of the text takes 108 degrees of the bent surfaces.
constexpr double kBentArc = 1.8849555921538799;

// Kinds that are made of lines before they are extruded (the first selected
// entity only).
bool TurnsToLines(int type)
{
    switch (type) {
    case 2:
    case 4:
    case 6:
    case 8:
    case 16:
    case 34:
    case 35:
    case 36:
    case 37:
    case 38:
    case 39:
    case 44:
    case 91:
        return true;
    default:
        return false;
    }
}

std::vector<CPoint3D> PointsOf(const CEntity& entity)
{
    // The count is clamped at zero before the cast, because a negative one would become a huge
    // unsigned size.
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    if (!points.empty())
        entity.GetPoints(points.data(), int(points.size()), 0);
    return points;
}

void AtHeight(std::vector<CPoint3D>& points, double z)
{
    for (CPoint3D& p : points)
        p.z = z, p.flag = 0.0;
}

// The first corner can only lower `low` and the second can only raise `high`. Pass the same point
// twice to add a point, or the two corners of a box to add the box.
void Grow(CPoint3D& low, CPoint3D& high, const CPoint3D& a, const CPoint3D& b)
{
    low = CPoint3D(std::min(low.x, a.x), std::min(low.y, a.y), std::min(low.z, a.z));
    high = CPoint3D(std::max(high.x, b.x), std::max(high.y, b.y), std::max(high.z, b.z));
}

// The shapes 16-19 of Text Art bend every face and cap of the result.
void BendForShape(CKrdDoc& doc, C3DGridEntity& result, int shape)
{
    CPoint3D m;
    CPoint3D M;
    result.GetExtents(m, M);
    // The width is the divisor in the warps, so a result without width stays flat. Written as a
    // negated comparison, the test also stops on NaN.
    if (!(M.x > m.x))
        return;
    // The bend spans 0.6 pi, so dividing the width by kBentArc gives the radius whose arc is as
    // long as the text; the 5 makes it slightly wider. A width of 188.5 gives about 105, whose arc
    // is about 198 long.
    const double R = (M.x - m.x) / kBentArc + 5.0;
    const double H = (M.y - m.y) + 10.0;
    // The longitudes run from 216 to 324 degrees, where the sine is negative. With this centre the
    // middle of the text, at 270 degrees, gets the lowest z, a full radius below C.z, while both
    // ends stay about 0.59 radii below it.
    const CPoint3D C(m.x + 1.25 * R, m.y, m.z);
    const double lon0 = 1.2 * kPi;
    const double lon1 = 1.8 * kPi;
    const double lat0 = 0.375 * kPi;
    const double lat1 = 0.625 * kPi;
    auto bend = [&](CEntity* member) {
        if (!member)
            return;
        std::vector<CPoint3D> points = PointsOf(*member);
        if (points.empty())
            return;
        std::vector<CPoint3D> out(points.size() + 10);
        const int n = int(points.size());
        switch (shape) {
        case 16:
            WarpPointsToCylinder(points.data(), n, m, M, C, R, H, lon0, lon1, m.y, out.data());
            break;
        case 17:
            WarpPointsToSphere(points.data(), n, m, M, C, R, lon0, lon1, lat0, lat1, out.data());
            break;
        case 18:
            FoldPointsAtQuarters(points.data(), n, m, M, out.data());
            break;
        default:
            WarpPointsToCone(points.data(), n, m, M, C, R, H, lon0, lon1, m.y, out.data());
            break;
        }
        doc.SetEntityPoints(out.data(), n, member->GetID(), 0, 0);
    };
    // The result and its direct grid members are bent with the one box measured above. Measuring
    // each grid by itself would stretch every letter over the whole arc.
    std::vector<C3DGridEntity*> grids { &result };
    for (int id : result.GetMemberIDs())
        if (auto* grid = dynamic_cast<C3DGridEntity*>(doc.GetEntity(id)))
            grids.push_back(grid);
    for (C3DGridEntity* grid : grids) {
        for (int i = 1; i <= grid->GetProfileCount(); ++i)
            bend(grid->GetProfile(i));
        for (int i = 1; i <= grid->GetElementCount(); ++i)
            bend(grid->GetFace(i));
        grid->RecalcExtents(1, 0);
    }
}

} // namespace

void ScalePointsAboutCenter(const CPoint3D* points, int count, float factor, CPoint3D* out)
{
    if (count <= 0)
        return;
    CPoint3D low = points[0];
    CPoint3D high = points[0];
    for (int i = 1; i < count; ++i)
        Grow(low, high, points[i], points[i]);
    // This is the middle of the bounding box, not the average of the points, so an uneven spread
    // of points does not shift it. With x from 0 to 100, a factor of 0.85 gives 7.5 to 92.5 and
    // 1.1 gives -5 to 105.
    const CPoint3D c((low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2);
    const double f = double(factor);
    for (int i = 0; i < count; ++i) {
        out[i] = points[i];
        out[i].x = c.x + f * (points[i].x - c.x);
        out[i].y = c.y + f * (points[i].y - c.y);
        out[i].z = points[i].z - c.z;
    }
}

void WarpPointsToCylinder(const CPoint3D* points, int count, const CPoint3D& minCorner,
    const CPoint3D& maxCorner, const CPoint3D& centre, double radius, double, double longitude0,
    double longitude1, double baseY, CPoint3D* out)
{
    const double width = maxCorner.x - minCorner.x;
    for (int i = 0; i < count; ++i) {
        // Maps x linearly to an angle: the left edge of the box goes to longitude0 and the right
        // edge to longitude1. The box must have a width; BendForShape and WrapGridOntoSolid both
        // check that before they call.
        const double t = longitude0 + (points[i].x - minCorner.x) * (longitude1 - longitude0) / width;
        out[i].x = centre.x + radius * std::cos(t);
        // Shifts the text so that the bottom of its box sits at baseY. BendForShape passes the
        // box's own bottom, which leaves y as it was.
        out[i].y = points[i].y + (baseY - minCorner.y);
        out[i].z = centre.z + radius * std::sin(t);
    }
}

void WarpPointsToCone(const CPoint3D* points, int count, const CPoint3D& minCorner,
    const CPoint3D& maxCorner, const CPoint3D& centre, double radius, double height,
    double longitude0, double longitude1, double baseY, CPoint3D* out)
{
    const double width = maxCorner.x - minCorner.x;
    for (int i = 0; i < count; ++i) {
        const double t = longitude0 + (points[i].x - minCorner.x) * (longitude1 - longitude0) / width;
        const double y = points[i].y + (baseY - minCorner.y);
        // The radius is full at centre.y and shrinks evenly to zero at `height` above it. With
        // radius 50 and height 100, a point 25 above the base gets 37.5. A point higher than the
        // tip would get a negative radius and land on the opposite side, so the text has to end
        // below it.
        const double r = radius * (height - (y - centre.y)) / height;
        out[i].x = centre.x + r * std::cos(t);
        out[i].y = y;
        out[i].z = centre.z + r * std::sin(t);
    }
}

void WarpPointsToSphere(const CPoint3D* points, int count, const CPoint3D& minCorner,
    const CPoint3D& maxCorner, const CPoint3D& centre, double radius, double longitude0,
    double longitude1, double latitude0, double latitude1, CPoint3D* out)
{
    const double width = maxCorner.x - minCorner.x;
    const double tall = maxCorner.y - minCorner.y;
    for (int i = 0; i < count; ++i) {
        const double u = longitude0 + (points[i].x - minCorner.x) * (longitude1 - longitude0) / width;
        // The angle is measured from the top pole, since y follows its cosine. Subtracting from pi
        // keeps the text upright: with latitudes of 67.5 and 112.5 degrees the bottom edge gets
        // 112.5, about 0.38 radii below the centre, and the top edge gets 67.5, as far above it.
        // Points without any height between them take latitude0 instead of dividing by zero.
        const double v = kPi
            - (latitude0
                + (tall != 0 ? (points[i].y - minCorner.y) * (latitude1 - latitude0) / tall : 0));
        out[i].x = centre.x + radius * std::sin(v) * std::cos(u);
        out[i].y = centre.y + radius * std::cos(v);
        out[i].z = centre.z + radius * std::sin(v) * std::sin(u);
    }
}

void FoldPointsAtQuarters(const CPoint3D* points, int count, const CPoint3D& minCorner,
    const CPoint3D& maxCorner, CPoint3D* out)
{
    // The middle half stays flat at z 0 and the outer quarters turn straight back at the fold
    // lines. For a box from 0 to 100, a point at x 10 moves to x 25 and z -15, and one at x 90 to
    // x 75 and z -15, so the distance along the surface is kept.
    const double W = maxCorner.x - minCorner.x;
    const double left = minCorner.x + W / 4;
    const double right = minCorner.x + 3 * W / 4;
    for (int i = 0; i < count; ++i) {
        out[i] = points[i];
        out[i].z = 0.0;
        if (points[i].x < left) {
            out[i].z -= left - points[i].x;
            out[i].x = left;
        } else if (points[i].x > right) {
            out[i].z -= points[i].x - right;
            out[i].x = right;
        }
    }
}

void ExtrudeSelection(CKrdDoc& doc, float depth, int bevel, bool sample)
{
    std::vector<int> selection = exec_lines::SelectedIds(doc, true);
    if (selection.empty())
        return;
    CEntity* first = doc.GetEntity(selection.front());
    if (!first)
        return;
    // Read before the text or outline is converted, because `first` may be replaced by then. The
    // first new grid goes into this group.
    CGroup* owner = first->GetOwnerGroup();

    // A text is extruded through its outlines; a copy of it stays, named by
    // the result, so that the object can be edited as text again.
    CTextEntity* text = dynamic_cast<CTextEntity*>(first);
    int textCopy = 0;
    if (text) {
        // The copy has to be made before the conversion, which puts outlines in the text's place
        // in the selection. `text` itself is still used further down, so its object must outlive
        // the conversion.
        textCopy = text->Duplicate(0);
        if (textCopy > 0)
            doc.SetEntityDeleted(textCopy, kCreatedState);
        CKrdCmdExec(&doc).ExplodeOrVectorize(kVectorConvert, false);
        selection = exec_lines::SelectedIds(doc, true);
        first = selection.empty() ? nullptr : doc.GetEntity(selection.front());
    }
    if (first && TurnsToLines(first->GetTypeCode()))
        if (auto* outline = dynamic_cast<CDrawEntity*>(first)) {
            // The lines take the outline's place in the list.
            const int firstNew = doc.GetNextEntityID();
            outline->ConvertToLines();
            // The new lines are recognised by their ids, which run from the next free id noted
            // before the conversion up to the next free id after it.
            std::vector<int> lines;
            for (int id = firstNew; id < doc.GetNextEntityID(); ++id)
                if (CEntity* made = doc.GetEntity(id); made && !made->IsErased())
                    lines.push_back(id);
            // When the conversion yields no lines, the original outline stays in the list and is
            // extruded from its own points.
            if (!lines.empty()) {
                selection.erase(selection.begin());
                selection.insert(selection.begin(), lines.begin(), lines.end());
            }
        }

    CAppContext& app = GetAppContext();
    bool anyGrid = false;
    CPoint3D gridsLow(1e30, 1e30, 1e30);
    CPoint3D gridsHigh(-1e30, -1e30, -1e30);
    C3DGridEntity* result = nullptr;
    bool textErased = false;
    for (const int id : selection) {
        CEntity* entity = doc.GetEntity(id);
        if (!entity || entity->IsErased())
            continue;
        if (auto* grid = dynamic_cast<C3DGridEntity*>(entity)) {
            CPoint3D low;
            CPoint3D high;
            grid->GetExtents(low, high);
            Grow(gridsLow, gridsHigh, low, high);
            anyGrid = true;
            // A grid that is already selected is not extruded again. Its second profile is moved
            // to the new depth with x and y unchanged, and the `continue` below keeps the grid
            // from being erased like an outline.
            if (CEntity* back = grid->GetProfile(2)) {
                std::vector<CPoint3D> points = PointsOf(*back);
                AtHeight(points, double(depth));
                doc.SetEntityPoints(points.data(), int(points.size()), back->GetID(), 0, 0);
            }
            if (!sample)
                grid->InvalidateInViews(nullptr, 1);
            continue;
        }
        if (entity->GetTypeCode() == kGroupCode)
            continue;
        std::vector<CPoint3D> P = PointsOf(*entity);
        const int n = int(P.size());
        if (n < 2)
            continue;
        const BYTE fill = entity->GetFillKind();

        // A template that is reused for the grid, its faces and its caps. Type, point count and
        // fill are changed between the calls, so the order of the setters and Add calls matters.
        CDrawEntity record(nullptr);
        record.SetColor(app.GetCurrentColor());
        record.SetLineThickness(app.GetLineThickness());
        record.SetLineScale(app.GetLineScale());
        record.SetLineType(0);
        record.SetGroupKey(0);
        record.SetAngle(entity->GetAngle());
        record.SetLayer(BYTE(doc.GetCurrentLayer()));
        record.SetMark(1);
        record.SetFillKind(0);
        // For the grid itself the point count is the number of faces, three with a bevel and two
        // without. It is set to the number of outline points before the faces are added.
        record.SetPointCount(short(bevel ? 3 : 2));
        C3DGridEntity* grid = doc.AddGridEntity(&record, result ? result : owner);
        if (!grid)
            continue;
        // The first grid that can be made becomes the parent of the later ones, so a whole text
        // ends up as one object. If an outline gets no grid, the `continue` above leaves it
        // unerased.
        if (!result) {
            result = grid;
            result->SetUserGroup(1);
        }
        grid->SetSolidKind(fill == kCutOutFill ? kGridCutOutExtrusion : kGridGeneral);
        if (text)
            grid->SetColumnLines(0);

        double normal[3] = { 0, 0, 0 };
        // Brings the outlines to one winding, whichever way they were drawn. This must come before
        // the bevel face is derived, so that point i of each face belongs to the same corner of
        // the outline.
        if (PolygonNormal(P.data(), n, normal, 1) && normal[2] > 0)
            std::reverse(P.begin(), P.end());
        record.SetTypeCode(entity->GetTypeCode());
        record.SetPointCount(short(n));
        record.SetFillKind(0);
        std::vector<CPoint3D> S;
        if (bevel) {
            S.resize(P.size());
            // The bevel face of a solid outline is drawn in to 85 percent, while that of a cut-out
            // is widened to 110 percent so that the opening flares towards the front. The z values
            // this call computes are replaced by the next step.
            ScalePointsAboutCenter(P.data(), n, fill == kCutOutFill ? 1.1f : 0.85f, S.data());
            AtHeight(S, -2.0);
            doc.AddDrawEntity(&record, S.data(), grid);
        }
        AtHeight(P, 0.0);
        doc.AddDrawEntity(&record, P.data(), grid);
        AtHeight(P, double(depth));
        doc.AddDrawEntity(&record, P.data(), grid);
        grid->RecalcExtents(1, 0);

        // The faces were added with fill 0; the two special fills return for the caps. Any other
        // fill stays 0 here and merely decides, just below, whether there are caps at all.
        if (fill == kCutOutFill || fill == kHoleFill)
            record.SetFillKind(fill);
        // Outlines that come from a text are capped even when their own fill is 0.
        if (fill != 0 || text) {
            record.SetTypeCode(BYTE(kPlaneType));
            const double front[3] = { 0.0, 0.0, 1.0 };
            const double back[3] = { 0.0, 0.0, -1.0 };
            // The front cap lies on the foremost face, which is the scaled one when there is a
            // bevel. Otherwise P has to be brought back to z 0, since adding the back face left it
            // at the full depth.
            if (bevel) {
                doc.AddShadeEntity(&record, S.data(), grid, front);
            } else {
                AtHeight(P, 0.0);
                doc.AddShadeEntity(&record, P.data(), grid, front);
            }
            AtHeight(P, double(depth));
            doc.AddShadeEntity(&record, P.data(), grid, back);
        }

        if (text) {
            // The text is erased once, and not before a grid has been made from one of its
            // outlines.
            if (!textErased && !text->IsErased())
                doc.SetEntityDeleted(text->GetID(), kErasedState);
            textErased = true;
            // The outline stood in for the text only: it goes for good.
            if (CGroup* from = entity->GetOwnerGroup())
                from->RemoveChildID(id);
            doc.SetEntityDeleted(id, kErasedState);
        } else {
            doc.SetEntityDeleted(id, kErasedState);
        }
    }
    // Reached when the selection held just grids, groups or outlines too short to extrude. Grids
    // that were given a new depth keep it.
    if (!result) {
        doc.RebuildSelection();
        return;
    }
    // BendForShape takes its box from the extents, so they have to cover the grids added in the
    // loop before it runs.
    result->RecalcExtents(1, 0);
    result->CenterReferencePoint();
    const int shape = GetFrameContext().GetTextArtStyle();
    if (shape >= 16 && shape <= 19)
        BendForShape(doc, *result, shape);
    CPoint3D low;
    CPoint3D high;
    result->GetExtents(low, high);
    if (sample && anyGrid)
        Grow(low, high, gridsLow, gridsHigh);
    if (text && textCopy > 0) {
        // The copy leaves its old group before its owner changes, because GetOwnerGroup would no
        // longer lead to that group afterwards.
        if (CEntity* copy = doc.GetEntity(textCopy)) {
            if (CGroup* from = copy->GetOwnerGroup())
                from->RemoveChildID(textCopy);
            copy->SetOwnerID(result->GetID());
            result->SetAttachedID(textCopy);
        }
    }
    // The mark is cleared before the selection is rebuilt, so that the sample does not count as
    // selected.
    if (sample)
        result->SetMark(0);
    doc.RebuildSelection();
    if (!sample)
        result->InvalidateInViews(nullptr, 1);
}

// ---- Extruded text on a solid ----

namespace {

double PlanarDistance(const CPoint3D& a, const CPoint3D& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

bool ComputeSolidWrapFrame(const C3DGridEntity& solid, const CPoint3D& m, const CPoint3D& M,
    double h, SolidWrapFrame* frame)
{
    // The frame is built in a local and copied out at the end, so the caller's frame is untouched
    // when the function returns false.
    SolidWrapFrame f;
    f.longitude0 = 1.2 * kPi;
    f.longitude1 = 1.8 * kPi;
    f.latitude0 = 0.375 * kPi;
    f.latitude1 = 0.625 * kPi;
    f.radius = (M.x - m.x) / kBentArc + 5.0;
    f.height = (M.y - m.y) + 10.0;
    f.centre = CPoint3D(m.x + 1.25 * f.radius, m.y, m.z);
    f.baseY = m.y;
    const short kind = solid.GetSolidKind();
    const CEntity* first = solid.GetProfile(1);
    const std::vector<CPoint3D> p = first ? PointsOf(*first) : std::vector<CPoint3D> {};
    switch (kind) {
    case kGridSphere:
        if (p.size() < 2)
            return false;
        // The first and last profile points are taken as the ends of a diameter. Points 200 apart
        // give a radius of 100, which becomes 120 after the common enlargement below.
        f.centre = CPoint3D((p.front().x + p.back().x) / 2, (p.front().y + p.back().y) / 2,
            (p.front().z + p.back().z) / 2);
        f.radius = PlanarDistance(p.front(), p.back()) / 2;
        f.height = 2 * f.radius;
        f.baseY = (2 * f.radius - h) / 2 + f.centre.y;
        break;
    case kGridBox: {
        CPoint3D b0;
        CPoint3D b1;
        solid.GetExtents(b0, b1);
        f.boxWidth = b1.x - b0.x;
        f.height = b1.y - b0.y;
        f.boxDepth = b1.z - b0.z;
        // For a box this is not the middle but the left edge of the front face, at the bottom.
        f.centre = CPoint3D(b0.x, b0.y, b1.z);
        f.baseY = (f.height - h) / 2 + f.centre.y;
        // The left edge moves out by a tenth of the width before the width grows by a fifth, which
        // keeps the wider front centred. A box from x 0 to 100 gives a front from -10 to 110.
        // Swapping the steps would shift it off centre.
        f.centre.x -= f.boxWidth / 10;
        f.centre.z += f.boxDepth / 5;
        f.boxWidth *= 1.2;
        break;
    }
    case kGridCylinder:
        if (p.size() < 4)
            return false;
        // The profile may run up or down, so the lower of the two ends serves as the base.
        f.centre = CPoint3D(p[0].x, std::min(p[0].y, p[3].y), p[0].z);
        f.radius = PlanarDistance(p[0], p[1]);
        f.height = PlanarDistance(p[2], p[1]);
        // Centres the text vertically: on a solid 200 high, a text 40 high starts 80 above the
        // base.
        f.baseY = (f.height - h) / 2 + f.centre.y;
        break;
    case kGridCone:
        if (p.size() < 3)
            return false;
        f.centre = CPoint3D(p[0].x, std::min(p[0].y, p[2].y), p[0].z);
        f.radius = PlanarDistance(p[0], p[1]);
        f.height = PlanarDistance(p[2], p[0]);
        f.baseY = (f.height - h) / 2 + f.centre.y;
        break;
    default:
        return false;
    }
    // Puts the lettering a fifth of the radius outside the curved solids, so that it is not buried
    // in them. The box has already had its own enlargement above.
    f.radius *= 1.2;
    if (!(std::isfinite(f.radius) && std::isfinite(f.height) && std::isfinite(f.baseY)))
        return false;
    *frame = f;
    return true;
}

void WrapPointsAroundBox(const CPoint3D* points, int count, const CPoint3D& m, const CPoint3D& M,
    CPoint3D* out, double baseY, double boxWidth, double x0, double z0)
{
    const double Wt = M.x - m.x;
    // s0 and s1 are the text positions that meet the left and right edges of the front. With a
    // text from 0 to 200 and a box 120 wide they are 40 and 160: a point at 10 goes to the left
    // edge and 30 back, one at 100 to the middle of the front, and one at 190 to the right edge
    // and 30 back.
    const double s0 = m.x + (Wt - boxWidth) / 2;
    const double s1 = s0 + boxWidth;
    for (int i = 0; i < count; ++i) {
        const double x = points[i].x;
        out[i] = CPoint3D(x, points[i].y + (baseY - m.y), z0);
        // A text no wider than the box stays on the front, with half of the spare width on each
        // side.
        if (boxWidth >= Wt) {
            out[i].x = x + x0 + (boxWidth - Wt) / 2 - m.x;
        } else if (x < s0) {
            out[i].x = x0;
            out[i].z -= s0 - x;
        } else if (x > s1) {
            out[i].x = x0 + boxWidth;
            out[i].z -= x - s1;
        } else {
            out[i].x = x0 + (x - s0);
        }
    }
}

void WrapGridOntoSolid(CKrdDoc& doc, C3DGridEntity& grid, const SolidWrapFrame& f,
    const CPoint3D& m, const CPoint3D& M, int kind)
{
    if (!(M.x > m.x))
        return;
    // The distance between successive faces. With a frame radius of 120 it is 24; for a box it
    // equals the distance the frame stands out, so the second face meets the solid's front.
    const double step = kind == kGridBox ? f.boxDepth / 5 : f.radius / 5;
    auto wrap = [&](CEntity* member, int k) {
        if (!member)
            return;
        std::vector<CPoint3D> points = PointsOf(*member);
        if (points.empty())
            return;
        const int n = int(points.size());
        std::vector<CPoint3D> out(points.size() + 10);
        switch (kind) {
        case kGridSphere:
            WarpPointsToSphere(points.data(), n, m, M, f.centre, f.radius, f.longitude0,
                f.longitude1, f.latitude0, f.latitude1, out.data());
            break;
        case kGridBox:
            WrapPointsAroundBox(
                points.data(), n, m, M, out.data(), f.baseY, f.boxWidth, f.centre.x, f.centre.z);
            break;
        case kGridCylinder:
            WarpPointsToCylinder(points.data(), n, m, M, f.centre, f.radius, f.height, f.longitude0,
                f.longitude1, f.baseY, out.data());
            break;
        default:
            WarpPointsToCone(points.data(), n, m, M, f.centre, f.radius, f.height, f.longitude0,
                f.longitude1, f.baseY, out.data());
            break;
        }
        // The warps ignore the z of their input, so the front and back face would coincide without
        // this step. The push goes straight back along z, not towards the axis of the solid.
        for (int i = 0; i < n && k > 0; ++i)
            out[std::size_t(i)].z -= k * step;
        doc.SetEntityPoints(out.data(), n, member->GetID(), 0, 0);
    };
    for (int k = 0; k < grid.GetProfileCount(); ++k)
        wrap(grid.GetProfile(k + 1), k);
    // The count starts again for the caps. Without a bevel there are two faces and two caps, so
    // each cap is pushed back as far as its face.
    for (int k = 0; k < grid.GetElementCount(); ++k)
        wrap(grid.GetFace(k + 1), k);
    grid.RecalcExtents(1, 0);
}

int ExtrudeTextOnSolid(CKrdDoc& doc, C3DGridEntity& solid, float depth, int bevel)
{
    const short kind = solid.GetSolidKind();
    if (kind != kGridSphere && kind != kGridBox && kind != kGridCylinder && kind != kGridCone)
        return 0;
    std::vector<int> selection = exec_lines::SelectedIds(doc, true);
    CTextEntity* text = selection.empty()
        ? nullptr
        : dynamic_cast<CTextEntity*>(doc.GetEntity(selection.front()));
    if (!text)
        return 0;
    // The box, frame, colour and fill are taken from the text before it is converted. These checks
    // also come first so that a return of 0 leaves the document as it was.
    CPoint3D m;
    CPoint3D M;
    text->GetExtents(m, M);
    SolidWrapFrame frame;
    if (!ComputeSolidWrapFrame(solid, m, M, M.y - m.y, &frame))
        return 0;
    const COLORREF colour = text->GetColor();
    const BYTE textFill = text->GetFillKind();

    CKrdCmdExec(&doc).ExplodeOrVectorize(kVectorConvert, false);
    selection = exec_lines::SelectedIds(doc, true);
    C3DGridEntity* result = nullptr;
    for (const int id : selection) {
        CEntity* outline = doc.GetEntity(id);
        if (!outline || outline == text)
            continue;
        // Groups and outlines with fewer than two points yield no grid, but still reach the
        // removal at the end of the loop.
        if (outline->GetTypeCode() != kGroupCode) {
            std::vector<CPoint3D> P = PointsOf(*outline);
            const int n = int(P.size());
            const BYTE fill = outline->GetFillKind();
            if (n >= 2) {
                CDrawEntity record(nullptr);
                record.SetColor(colour);
                record.SetFillKind(textFill);
                record.SetLayer(BYTE(doc.GetCurrentLayer()));
                record.SetGroupKey(0);
                record.SetMark(1);
                record.SetPointCount(short(bevel ? 3 : 2));
                C3DGridEntity* grid = doc.AddGridEntity(&record, result);
                if (grid) {
                    if (!result) {
                        result = grid;
                        result->SetUserGroup(1);
                    }
                    grid->SetSolidKind(fill == kCutOutFill ? kGridCutOutExtrusion : kGridGeneral);
                    grid->SetColumnLines(0);
                    double normal[3] = { 0, 0, 0 };
                    if (PolygonNormal(P.data(), n, normal, 1) && normal[2] > 0)
                        std::reverse(P.begin(), P.end());
                    record.SetTypeCode(outline->GetTypeCode());
                    record.SetPointCount(short(n));
                    record.SetFillKind(0);
                    std::vector<CPoint3D> S;
                    if (bevel) {
                        S.resize(P.size());
                        ScalePointsAboutCenter(
                            P.data(), n, fill == kCutOutFill ? 1.1f : 0.85f, S.data());
                        AtHeight(S, -2.0);
                        doc.AddDrawEntity(&record, S.data(), grid);
                    }
                    AtHeight(P, 0.0);
                    doc.AddDrawEntity(&record, P.data(), grid);
                    // The back lies at negative z here, unlike in ExtrudeSelection, in the same
                    // direction in which WrapGridOntoSolid pushes further faces.
                    AtHeight(P, -double(depth));
                    doc.AddDrawEntity(&record, P.data(), grid);
                    grid->RecalcExtents(1, 0);
                    if (fill == kCutOutFill || fill == kHoleFill)
                        record.SetFillKind(fill);
                    record.SetTypeCode(BYTE(kPlaneType));
                    const double front[3] = { 0.0, 0.0, 1.0 };
                    const double back[3] = { 0.0, 0.0, -1.0 };
                    if (bevel) {
                        doc.AddShadeEntity(&record, S.data(), grid, front);
                    } else {
                        AtHeight(P, 0.0);
                        doc.AddShadeEntity(&record, P.data(), grid, front);
                    }
                    AtHeight(P, -double(depth));
                    doc.AddShadeEntity(&record, P.data(), grid, back);
                }
            }
        }
        // The outline stood in for the text only: it goes for good.
        if (CGroup* from = outline->GetOwnerGroup())
            from->RemoveChildID(id);
        doc.SetEntityDeleted(id, kErasedState);
    }
    // The outlines have already been removed by now, so the answer is 1; 0 is kept for the returns
    // that change nothing. The text is not erased on this path.
    if (!result) {
        doc.RebuildSelection();
        return 1;
    }
    // Each grid is bent with the box of the whole text, so the letters keep their places relative
    // to one another.
    WrapGridOntoSolid(doc, *result, frame, m, M, kind);
    for (int id : result->GetMemberIDs())
        if (auto* grid = dynamic_cast<C3DGridEntity*>(doc.GetEntity(id));
            grid && grid->GetSolidKind() != kind)
            WrapGridOntoSolid(doc, *grid, frame, m, M, kind);
    if (!text->IsErased())
        doc.SetEntityDeleted(text->GetID(), kErasedState);
    // The extents were computed when the result itself was wrapped, before its members moved, so
    // they are needed again here.
    result->RecalcExtents(1, 0);
    result->SetFillKind(1);
    result->SetColor(colour);
    result->SetMark(1);
    doc.RebuildSelection();
    result->InvalidateInViews(nullptr, 0);
    doc.UpdateViewWindows();
    std::vector<CPoint3D> points;
    if (doc.GetCommandPoints(points) > 0)
        doc.SetReferencePoints(points.data(), 1);
    return 1;
}

int CKrdCmdExec::WrapAroundGrid(const CPoint3D* points, int count)
{
    if (!m_document || !points || count < 1)
        return 0;
    CKrdDoc& doc = *m_document;
    CViewPort* view = doc.GetActiveView();
    if (!view)
        return 0;
    CPoint3D device;
    // Picking works in device coordinates, so the world point is converted first. Just the first
    // of the given points is used.
    ViewPortOf(view).WorldToDevice(&points[0], &device, 1);
    const int x = int(device.x);
    const int y = int(device.y);
    std::vector<int> hits;
    doc.CollectEntitiesAtPoint(nullptr, x, y, hits, nullptr);
    // The dragged selection is not where it goes.
    const int listed = doc.CountSelected();
    // The selection list counts from 1, and its values are lowered by one to match the entity ids
    // in `hits`. Without this the dragged text could be picked as its own target.
    for (int n = 1; n <= listed; ++n)
        std::erase(hits, doc.GetNthSelectedId(n) - 1);
    int picked = -1;
    doc.PickNearestInList(x, y, hits, &picked);
    CEntity* entity = picked > 0 ? doc.GetEntity(picked) : nullptr;
    if (!entity)
        return 0;
    // A cookie-cut solid wraps on its first 3-D member.
    if (entity->IsCookieCut()) {
        auto* group = static_cast<CGroup*>(entity);
        entity = nullptr;
        for (int id : group->GetMemberIDs()) {
            if (auto* grid = dynamic_cast<C3DGridEntity*>(doc.GetEntity(id))) {
                entity = grid;
                break;
            }
        }
    }
    // A cookie-cut group without a 3-D member leaves `entity` null; the cast passes null through
    // and the result is 0.
    auto* solid = dynamic_cast<C3DGridEntity*>(entity);
    return solid ? ExtrudeTextOnSolid(doc, *solid, 40.0f, 0) : 0;
}
