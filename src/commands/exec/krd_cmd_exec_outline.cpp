// Text outline and inline: the contour at a distance outside (outline) or
// inside (inline) the characters of a text, built from the characters' glyph
// contours. Every contour is offset (krd_cmd_exec_offset.cpp); an inline
// keeps of the body's offset what lies outside the holes' offsets and of the
// holes' offsets what lies inside the body's, and the outlines of
// neighbouring characters are merged. All of it happens in private buffers:
// painting a text's contour never puts anything into the document.
#include "commands/exec/krd_cmd_exec.h"

#include "commands/exec/contour_pieces.h"
#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/polygon_tests.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "platform/resources.h"
#include "text/kd_text.h"

#include <algorithm>
#include <cmath>

namespace {

// Text Art draws its outline and inline effects with this geometry.
const bool g_textContours = (SetTextContourBuilder(&CKrdCmdExec::BuildTextContourGeometry), true);

using contour_pieces::CrossParameters;
using contour_pieces::kSameEnd;
using contour_pieces::Polyline;
using ContourList = CKrdCmdExec::ContourList;

constexpr double kOnEdge = 1e-9;
constexpr UINT kNoTextMessage = 64403;
constexpr int kGroupTypes = 100;

struct Box {
    double x0 = 1e300;
    double y0 = 1e300;
    double x1 = -1e300;
    double y1 = -1e300;
};

Box BoxOf(const Polyline& points)
{
    Box box;
    for (const CPoint3D& p : points) {
        box.x0 = std::min(box.x0, p.x);
        box.y0 = std::min(box.y0, p.y);
        box.x1 = std::max(box.x1, p.x);
        box.y1 = std::max(box.y1, p.y);
    }
    return box;
}

bool Overlap(const Box& a, const Box& b)
{
    return a.x0 <= b.x1 + kSameEnd && b.x0 <= a.x1 + kSameEnd && a.y0 <= b.y1 + kSameEnd
        && b.y0 <= a.y1 + kSameEnd;
}

bool Inside(const Polyline& polygon, const CPoint3D& p)
{
    return polygon.size() > 2
        && !IsPointOutsidePolygon(polygon.data(), int(polygon.size()), p.x, p.y);
}

// Joins pieces whose ends meet, at either end, into longer polylines.
ContourList Chain(ContourList pieces)
{
    return contour_pieces::Chain(std::move(pieces), true);
}

// One offset piece of the text and whether it was cut or dropped.
struct Piece {
    Polyline points;
    bool dropped = false;
};

// The pieces the offset of one contour gave, appended to `all`; their
// indices go to each list.
std::vector<int> OffsetInto(
    const Polyline& contour, int outside, double distance, std::vector<Piece>& all)
{
    Polyline points = contour;
    if (!outside)
        std::reverse(points.begin(), points.end());
    ContourList pieces;
    std::vector<int> indices;
    if (!CKrdCmdExec::OffsetContourGeometry(points.data(), int(points.size()), distance, pieces))
        return indices;
    for (Polyline& piece : pieces) {
        if (piece.size() < 2)
            continue;
        indices.push_back(int(all.size()));
        all.push_back({ std::move(piece), false });
    }
    return indices;
}

// Clips piece `index` against the listed pieces (as they were before any
// clipping, from `original`); the parts it keeps are appended to `all`.
// With `dropWhole` an outline that is never cut and fails goes.
void ClipPiece(std::vector<Piece>& all, const std::vector<Polyline>& original, int index,
    const std::vector<int>& against, int inside, bool dropWhole)
{
    // Others after this one first: along an edge they share, the earlier
    // outline keeps it.
    ContourList others;
    ContourList earlier;
    const Box box = BoxOf(original[std::size_t(index)]);
    for (const int other : against) {
        if (other == index || !Overlap(box, BoxOf(original[std::size_t(other)])))
            continue;
        (other > index ? others : earlier).push_back(original[std::size_t(other)]);
    }
    const int edgeKeeps = int(others.size());
    others.insert(others.end(), earlier.begin(), earlier.end());
    if (inside && others.empty()) {
        // Nothing to lie inside of: the piece goes.
        all[std::size_t(index)].dropped = true;
        return;
    }
    ContourList kept;
    const int cut
        = CKrdCmdExec::ClipOutline(original[std::size_t(index)], others, inside, kept, edgeKeeps);
    if (!cut) {
        if (kept.empty() && dropWhole)
            all[std::size_t(index)].dropped = true;
        return;
    }
    all[std::size_t(index)].dropped = true;
    for (Polyline& piece : kept)
        all.push_back({ std::move(piece), false });
}

} // namespace

int CKrdCmdExec::ClipOutline(const std::vector<CPoint3D>& outline, const ContourList& others,
    int inside, ContourList& out, int edgeKeeps)
{
    edgeKeeps = std::clamp(edgeKeeps < 0 ? int(others.size()) : edgeKeeps, 0, int(others.size()));
    // A point on another's edge counts as outside the first `edgeKeeps`
    // others and as inside the rest, so that of two outlines running along
    // one line exactly one keeps it.
    const auto within = [&](std::size_t k, const CPoint3D& p) {
        const Polyline& other = others[k];
        for (std::size_t j = 0; j + 1 < other.size(); ++j) {
            if (contour_pieces::SegmentDistance(p, other[j], other[j + 1]) <= kOnEdge)
                return int(k) >= edgeKeeps;
        }
        return Inside(other, p);
    };
    const auto keep = [&](const CPoint3D& p) {
        bool any = false;
        for (std::size_t k = 0; k < others.size() && !any; ++k)
            any = within(k, p);
        return inside ? any : !any;
    };
    ContourList pieces;
    Polyline current;
    bool crossed = false;
    bool dropped = false;
    for (std::size_t k = 0; k + 1 < outline.size(); ++k) {
        const CPoint3D& a = outline[k];
        const CPoint3D& b = outline[k + 1];
        std::vector<double> at { 0.0, 1.0 };
        for (const Polyline& other : others) {
            for (std::size_t j = 0; j + 1 < other.size(); ++j) {
                double t = 0.0;
                double u = 0.0;
                if (CrossParameters(a, b, other[j], other[j + 1], t, u) && t > 1e-12
                    && t < 1.0 - 1e-12 && u >= 0.0 && u <= 1.0)
                    at.push_back(t);
            }
        }
        std::sort(at.begin(), at.end());
        crossed = crossed || at.size() > 2;
        if (contour_pieces::KeepParts(a, b, at, keep, current, pieces))
            dropped = true;
    }
    if (!current.empty())
        pieces.push_back(std::move(current));
    if (!dropped || pieces.empty()) {
        // All of it passed, or none: the outline stays whole or goes whole.
        if (!pieces.empty())
            out.push_back(outline);
        return 0;
    }
    (void)crossed;
    for (Polyline& piece : Chain(std::move(pieces)))
        out.push_back(std::move(piece));
    return 1;
}

int CKrdCmdExec::OutlinesTouch(const std::vector<CPoint3D>& a, const std::vector<CPoint3D>& b)
{
    if (a.size() < 2 || b.size() < 2 || !Overlap(BoxOf(a), BoxOf(b)))
        return 0;
    for (std::size_t i = 0; i + 1 < a.size(); ++i) {
        for (std::size_t j = 0; j + 1 < b.size(); ++j) {
            double t = 0.0;
            double u = 0.0;
            if (!CrossParameters(a[i], a[i + 1], b[j], b[j + 1], t, u)) {
                if (Inside(b, a[i]) || Inside(a, b[j]))
                    return 1;
                continue;
            }
            if (t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0)
                return 1;
        }
    }
    // One wholly inside the other touches it too.
    return Inside(b, a.front()) || Inside(a, b.front()) ? 1 : 0;
}

void CKrdCmdExec::BuildTextContourGeometry(
    const std::vector<ContourList>& characters, double distance, int outside, ContourList& result)
{
    result.clear();
    std::vector<Piece> all;
    std::vector<int> outlines; // the outer offsets of all characters and their islands
    for (const ContourList& glyph : characters) {
        if (glyph.empty())
            continue;
        // The outer contour runs clockwise, so that its outside lies on the
        // left; the other contours turn with it.
        const bool reverse
            = ContourOrientation(glyph.front().data(), int(glyph.front().size())) > 0;
        std::vector<int> body;
        std::vector<int> holes;
        int outerOrientation = 0;
        for (std::size_t j = 0; j < glyph.size(); ++j) {
            Polyline contour = glyph[j];
            if (contour.size() < 3)
                continue;
            if (reverse)
                std::reverse(contour.begin(), contour.end());
            const int orientation = ContourOrientation(contour.data(), int(contour.size()));
            const std::vector<int> made = OffsetInto(contour, outside, distance, all);
            if (j == 0) {
                outerOrientation = orientation;
                body = made;
                outlines.insert(outlines.end(), made.begin(), made.end());
            } else if (orientation == outerOrientation) {
                outlines.insert(outlines.end(), made.begin(), made.end());
            } else {
                holes.insert(holes.end(), made.begin(), made.end());
            }
        }
        if (outside)
            continue;
        // Inline: the body keeps what lies outside the holes, the holes what
        // lies inside the body; two holes whose inlines touch leave no room
        // for an inline at all.
        std::vector<Polyline> original;
        for (const Piece& piece : all)
            original.push_back(piece.points);
        if (holes.size() >= 2
            && OutlinesTouch(original[std::size_t(holes[0])], original[std::size_t(holes[1])])) {
            for (const int index : body)
                all[std::size_t(index)].dropped = true;
            for (const int index : holes)
                all[std::size_t(index)].dropped = true;
            continue;
        }
        for (const int index : body)
            ClipPiece(all, original, index, holes, 0, true);
        for (const int index : holes)
            ClipPiece(all, original, index, body, 1, true);
    }
    if (outside && outlines.size() > 1) {
        std::vector<Polyline> original;
        for (const Piece& piece : all)
            original.push_back(piece.points);
        for (const int index : outlines)
            ClipPiece(all, original, index, outlines, 0, false);
    }
    ContourList kept;
    for (Piece& piece : all) {
        if (!piece.dropped)
            kept.push_back(std::move(piece.points));
    }
    result = Chain(std::move(kept));
}

int CKrdCmdExec::DrawTextOutlineEntities(const std::vector<ContourList>& characters,
    double distance, int outside, COLORREF colour, int keep, CViewPort* view, CDC* dc, int paper,
    ContourList* result)
{
    ContourList contour;
    BuildTextContourGeometry(characters, distance, outside, contour);
    if (!view && m_document)
        view = m_document->GetActiveView();
    if (dc && view) {
        const COLORREF ink = paper ? GetAppContext().GetPaperColor() : colour;
        CPen pen(PS_INSIDEFRAME, 1, ink);
        CPen* previous = dc->SelectObject(&pen);
        for (const Polyline& line : contour) {
            std::vector<POINT> device(line.size());
            view->WorldToDevicePoints(line.data(), device.data(), int(line.size()));
            dc->Polyline(device.data(), int(device.size()));
        }
        dc->SelectObject(previous);
    }
    if (keep && m_document) {
        for (Polyline& line : contour) {
            const int id = m_document->GetNextEntityID();
            m_document->AddEntity(kLineType, line.data(), int(line.size()), "");
            if (m_document->GetNextEntityID() == id)
                continue;
            m_document->SetEntityColor(id, colour);
            m_document->SetEntityLineThickness(id, 0.0);
            m_document->SetEntityLineScale(id, 1.0);
            m_document->SetEntityLineType(id, 0);
            if (!dc && !paper) {
                if (CEntity* entity = m_document->GetEntity(id))
                    entity->InvalidateInViews(nullptr, 0);
            }
        }
    }
    if (result)
        *result = std::move(contour);
    return 1;
}

int CKrdCmdExec::TextContour(WORD command, const CPoint3D* points, int count)
{
    (void)command;
    (void)points;
    (void)count;
    if (!m_document)
        return 1;
    CKrdDoc& doc = *m_document;
    const CEntity* found = nullptr;
    if (doc.HasSelection()) {
        const int* list = doc.LockSelectionList();
        const int first = list[0] > 0 ? list[1] : -1;
        doc.UnlockSelectionList();
        found = first > 0 ? doc.GetEntity(first) : nullptr;
        if (found && found->GetTypeCode() > kGroupTypes) {
            // A group: the text art object is the nearest member below it.
            const CEntity* member = nullptr;
            for (int id = first - 1; id > 0 && !member; --id) {
                const CEntity* entity = doc.GetEntity(id);
                if (entity
                    && (entity->GetTypeCode() == kTextArtType
                        || entity->GetTypeCode() < kGroupTypes))
                    member = entity;
            }
            found = member;
        }
    }
    if (!found || found->GetTypeCode() != kTextArtType)
        AfxMessageBox(kNoTextMessage, MB_OK);
    return 1;
}
