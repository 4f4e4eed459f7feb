// Text to Left, Right and Center (10459-10461), Zoom text and Scale text
// (10462, 10463): the Text Art objects inside a box moved or resized by
// their control lines.
#include "commands/exec/krd_cmd_exec.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/text_entity.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kTextArtCode = 43;
constexpr WORD kTextToLeft = 10459;
constexpr WORD kTextToRight = 10460;
constexpr WORD kZoomText = 10462;
constexpr BYTE kVisibleLayer = 2;
constexpr BYTE kEditableLayer = 4;
constexpr BYTE kNoTextArtCommands = 0x10;
constexpr double kEmpty = 1e20;

struct Box {
    double x1 = kEmpty, y1 = kEmpty, x2 = -kEmpty, y2 = -kEmpty;
    void Add(const CPoint3D& lo, const CPoint3D& hi)
    {
        x1 = std::min(x1, lo.x), y1 = std::min(y1, lo.y);
        x2 = std::max(x2, hi.x), y2 = std::max(y2, hi.y);
    }
    bool Empty() const { return x1 > x2 || y1 > y2; }
    bool Holds(const CPoint3D& lo, const CPoint3D& hi) const
    {
        return lo.x >= x1 && lo.y >= y1 && hi.x <= x2 && hi.y <= y2;
    }
};

struct Found {
    CTextEntity* art;
    Box box; // device
};

// The Text Art objects, on visible and editable layers and open to these
// commands, whose control lines all lie inside the device box of the two
// world corners, each with the device box of its lines. A text on one path
// is boxed with its characters: the object's own outline as drawn.
std::vector<Found> TextArtInside(
    CKrdCmdExec& exec, CKrdDoc& doc, CViewPort* view, const CPoint3D& c1, const CPoint3D& c2)
{
    std::vector<Found> found;
    const CPoint3D world[2] = { c1, c2 };
    CPoint3D device[2];
    view->WorldToDeviceExact(world, device, 2);
    Box area;
    area.Add(device[0], device[0]);
    area.Add(device[1], device[1]);
    std::vector<CPoint3D> buffer;
    for (int id = 1; id < doc.GetNextEntityID(); ++id) {
        auto* art = dynamic_cast<CTextEntity*>(doc.GetEntity(id));
        if (!art || art->GetID() != id || art->IsErased() || art->GetTypeCode() != kTextArtCode
            || (art->GetMark() & kNoTextArtCommands))
            continue;
        const BYTE layer = doc.GetLayerFlags(art->GetLayer());
        if (!(layer & kVisibleLayer) || !(layer & kEditableLayer))
            continue;
        const int lines = art->GetMemberPositions();
        if (lines < 1)
            continue;
        Box box;
        bool inside = true;
        for (int position = 1; position <= lines && inside; ++position) {
            const int member = art->GetChildID(position);
            CPoint3D lo, hi;
            if (member > 0)
                exec.GetEntityExtent(view, member, buffer, &lo, &hi);
            inside = member > 0 && area.Holds(lo, hi);
            if (inside)
                box.Add(lo, hi);
        }
        if (inside && lines == 1) {
            CPoint3D lo, hi;
            exec.GetEntityExtent(view, id, buffer, &lo, &hi);
            if (lo.x <= hi.x && lo.y <= hi.y)
                box.Add(lo, hi);
        }
        if (inside && !box.Empty())
            found.push_back({ art, box });
    }
    return found;
}

// The world corners of a device box: minimum and maximum in x and y.
void WorldBox(CViewPort* view, const Box& box, CPoint3D* minimum, CPoint3D* maximum)
{
    const CPoint3D device[2] = { CPoint3D(box.x1, box.y1, 0.0), CPoint3D(box.x2, box.y2, 0.0) };
    CPoint3D world[2];
    view->DeviceToWorld(device, world, 2);
    *minimum = CPoint3D(std::min(world[0].x, world[1].x), std::min(world[0].y, world[1].y), 0.0);
    *maximum = CPoint3D(std::max(world[0].x, world[1].x), std::max(world[0].y, world[1].y), 0.0);
}

// Every point of every control line of the object through `change`; the
// object is drawn again where it was and where it now is, and ends
// unselected.
template <class Change> void ChangeLines(CKrdDoc& doc, CTextEntity& art, Change change)
{
    art.InvalidateInViews(nullptr, 0);
    for (int position = 1; position <= art.GetMemberPositions(); ++position) {
        const int member = art.GetChildID(position);
        const int n = member > 0 ? doc.GetEntityPointCount(member) : 0;
        if (n <= 0)
            continue;
        std::vector<CPoint3D> points(static_cast<std::size_t>(n));
        doc.GetEntityPoints(member, 0, n, points.data());
        for (CPoint3D& p : points)
            change(p);
        doc.SetEntityPoints(points.data(), n, member, 0, 0);
    }
    art.SetMark(BYTE(art.GetMark() & ~1));
    art.RecalcExtents(1, 0);
    art.InvalidateInViews(nullptr, 0);
}

} // namespace

int CKrdCmdExec::AlignTextArt(WORD id, const CPoint3D* points, int count)
{
    if (!m_document || !points || count < 2)
        return 0;
    CKrdDoc& doc = *m_document;
    CViewPort* view = doc.GetActiveView();
    if (!view)
        return 0;
    const CPoint3D reference = count >= 3 ? points[count - 1] : points[0];
    bool changed = false;
    for (const Found& f : TextArtInside(*this, doc, view, points[0], points[1])) {
        CPoint3D lo, hi;
        WorldBox(view, f.box, &lo, &hi);
        const double dx = id == kTextToLeft ? reference.x - lo.x
            : id == kTextToRight            ? reference.x - hi.x
                                            : reference.x - (lo.x + hi.x) / 2.0;
        ChangeLines(doc, *f.art, [dx](CPoint3D& p) { p.x += dx; });
        changed = true;
    }
    if (changed)
        doc.RebuildSelection();
    return 1;
}

int CKrdCmdExec::ScaleTextArt(WORD id, std::vector<CPoint3D>& points, int count, int mode)
{
    if (!m_document || count < 2 || int(points.size()) < count)
        return 0;
    CKrdDoc& doc = *m_document;
    CViewPort* view = doc.GetActiveView();
    if (!view)
        return 0;
    CAppContext& app = GetAppContext();
    CommandPick picks[CCommandRecord::kPickCount];
    const int pickCount = doc.GetCommandPicks(picks);

    if (mode == 1) {
        // The third point set: the box of the text inside is kept in the
        // running command's first two picks, for the preview and the end.
        if (count == 3 && pickCount < 2) {
            Box all;
            for (const Found& f : TextArtInside(*this, doc, view, points[0], points[1]))
                all.Add(CPoint3D(f.box.x1, f.box.y1, 0.0), CPoint3D(f.box.x2, f.box.y2, 0.0));
            if (!all.Empty()) {
                CommandPick low, high;
                WorldBox(view, all, &low.pickPoint, &high.pickPoint);
                doc.SetCommandPick(-1, low);
                doc.SetCommandPick(-1, high);
            }
            return 0;
        }
        if (count < 4 || pickCount < 2)
            return 0;
    }

    // The box: kept from the preview, or found now.
    CPoint3D p0, p1;
    if (pickCount >= 2) {
        p0 = picks[0].pickPoint;
        p1 = picks[1].pickPoint;
    } else {
        Box all;
        for (const Found& f : TextArtInside(*this, doc, view, points[0], points[1]))
            all.Add(CPoint3D(f.box.x1, f.box.y1, 0.0), CPoint3D(f.box.x2, f.box.y2, 0.0));
        if (all.Empty()) {
            if (mode == 0)
                doc.SetCommandSucceeded(1);
            return 0;
        }
        WorldBox(view, all, &p0, &p1);
    }

    double sx = 1.0, sy = 1.0;
    CPoint3D r2;
    if (count >= 4) {
        const CPoint3D r1 = points[2];
        r2 = points[3];
        const CPoint3D world[3] = { r1, p1, r2 };
        CPoint3D d[3];
        view->WorldToDeviceExact(world, d, 3);
        const double wx = d[1].x - d[0].x, wy = d[1].y - d[0].y;
        const double rx = wx != 0.0 ? std::fabs((d[2].x - d[0].x) / wx) : 1.0;
        const double ry = wy != 0.0 ? std::fabs((d[2].y - d[0].y) / wy) : 1.0;
        if (id == kZoomText)
            sx = sy = rx != 1.0 ? rx : ry;
        else
            sx = rx, sy = ry;
        if (!std::isfinite(sx) || !std::isfinite(sy) || !(sx > 0.0) || !(sy > 0.0))
            return 0;
        app.SetTextScaleX(float(sx));
        app.SetTextScaleY(float(sy));
    } else {
        sx = app.GetTextScaleX();
        sy = app.GetTextScaleY();
        r2 = CPoint3D(p0.x + (p1.x - p0.x) * sx, p0.y + (p1.y - p0.y) * sy, 0.0);
    }

    if (mode == 1) {
        // After the cursor point: the new box, then the line from the first
        // reference point to the second.
        const std::size_t n = std::size_t(count);
        if (points.size() < n + 5)
            points.resize(n + 5);
        points[n + 1] = CPoint3D(r2.x - (p1.x - p0.x) * sx, r2.y - (p1.y - p0.y) * sy, 0.0);
        points[n + 2] = r2;
        points[n + 3] = points[2];
        points[n + 4] = r2;
        return 1;
    }

    bool changed = false;
    for (const Found& f : TextArtInside(*this, doc, view, points[0], points[1])) {
        ChangeLines(doc, *f.art, [&](CPoint3D& p) {
            p.x = r2.x + (p.x - p1.x) * sx;
            p.y = r2.y + (p.y - p1.y) * sy;
        });
        changed = true;
    }
    if (changed)
        doc.RebuildSelection();
    // No text in the box is no failure to report.
    if (!changed)
        doc.SetCommandSucceeded(1);
    return changed ? 1 : 0;
}
