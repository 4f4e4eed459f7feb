// Text in a patch of four lines: a bottom, a top and two sides, told apart
// by where they touch the bottom's ends. Patches with straight sides lay the
// text between bottom and top.
#include "text/kd_text.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "document/path_entities.h"
#include "entities/entity.h"
#include "geometry/path_mapping.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"
#include "platform/glyph_outline.h"
#include "render/polyline.h"
#include "text/text_path.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Lines whose ends lie this near (in the XY plane) touch.
constexpr double kTouching = 0.5;
// SaveTextPatch sets this flag on the picked lines and then has the document erase by it.
constexpr BYTE kDeleteMark = 8;
// The height the text is laid flat at before it is carried into a patch.
constexpr double kFlatHeight = 16.0;

// The characters of `text` last to first; a character of several bytes
// stays whole.
std::string ReversedByCharacter(const std::string& text)
{
    std::vector<std::string> characters;
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end) {
        const char* from = p;
        NextTextCharacter(&p, end);
        characters.emplace_back(from, std::size_t(p - from));
    }
    // Only the order changes, so the result has as many bytes as the input. LayoutTextPatch relies
    // on this when it copies the result back over m_szText.
    std::string reversed;
    reversed.reserve(text.size());
    for (auto c = characters.rbegin(); c != characters.rend(); ++c)
        reversed += *c;
    return reversed;
}

// A distance of exactly the limit still counts as touching, and z plays no part.
bool Touches(const CPoint3D& a, const CPoint3D& b)
{
    return std::hypot(a.x - b.x, a.y - b.y) <= kTouching;
}

} // namespace

// Works in two modes. With draw at 0 it picks the four lines at the points, writes their ids to
// the caller's array and creates the object; otherwise it takes the ids as given and lays the text
// out. The bottom must come first in both modes, while the other three may come in any order. It
// returns 0 when a line is unusable or the roles cannot be told apart.
int CKdText::LayoutTextPatch(CDC* dc, const CPoint3D* points, int* ids, int draw, int hitRegion)
{
    if (!m_pDoc)
        return 0;
    if (!draw) {
        for (int i = 0; i < 4; ++i) {
            ids[i] = PickPathEntity(*m_pDoc, points[i]);
            if (ids[i] <= 0) {
                GetAppContext().SetCommandErrorId(kNoPathLineMessage);
                return 0;
            }
        }
    }
    // The role tests look at the drawn outline of each line.
    std::vector<CPoint3D> outlines[4];
    for (int i = 0; i < 4; ++i) {
        if (ids[i] <= 0 || !m_pDoc->GetEntity(ids[i]))
            return 0;
        outlines[i] = EntityPathOutline(*m_pDoc, ids[i]);
        if (outlines[i].size() < 2)
            return 0;
    }
    // A picked end of 2 means the text runs from the bottom's last point to its first, so start
    // and end trade places. The roles of the other lines depend on this.
    const bool bottomReversed = m_nPickedEnd1 == 2;
    const CPoint3D start = bottomReversed ? outlines[0].back() : outlines[0].front();
    const CPoint3D end = bottomReversed ? outlines[0].front() : outlines[0].back();
    int top = -1, startSide = -1, endSide = -1;
    bool topReversed = false, startReversed = false, endReversed = false;
    for (int i = 1; i < 4; ++i) {
        const CPoint3D& first = outlines[i].front();
        const CPoint3D& last = outlines[i].back();
        int* role = nullptr;
        bool reversed = false;
        // The start is tested before the end, so a line touching both becomes the start side. A
        // side is reversed when only its last point touches, which makes both sides run upward
        // from the bottom.
        if (Touches(first, start) || Touches(last, start)) {
            role = &startSide;
            reversed = !Touches(first, start);
        } else if (Touches(first, end) || Touches(last, end)) {
            role = &endSide;
            reversed = !Touches(first, end);
        } else {
            // A line touching neither end is the top. It is reversed when its last point is nearer
            // the start, so that it runs the same way as the bottom.
            role = &top;
            reversed = std::hypot(last.x - start.x, last.y - start.y)
                < std::hypot(first.x - start.x, first.y - start.y);
        }
        // Two lines in the same role leave another role without a line, so the patch is refused.
        if (*role >= 0)
            return 0;
        *role = i;
        if (role == &top)
            topReversed = reversed;
        else if (role == &startSide)
            startReversed = reversed;
        else
            endReversed = reversed;
    }
    if (top < 0 || startSide < 0 || endSide < 0)
        return 0;

    // Bottom and top must be readable as paths.
    TextPath bottomPath;
    TextPath topPath;
    // Checked in both modes, so that no object is created on a bottom or top that could not be
    // read when it is drawn.
    if (!LoadLayoutPath(bottomPath, ids[0], bottomReversed ? 1 : 0)
        || !LoadLayoutPath(topPath, ids[top], topReversed ? 1 : 0))
        return 0;

    if (!draw) {
        const std::vector<CPoint3D>& b = outlines[0];
        CPoint3D b0 = bottomReversed ? b.back() : b.front();
        CPoint3D b1 = bottomReversed ? b.front() : b.back();
        const CPoint3D topFirst = topReversed ? outlines[top].back() : outlines[top].front();
        const CPoint3D chord[2] = { b0, b1 };
        // Measured from the bottom's chord in reading direction to the top's first point, and
        // passed on in the thickness as 4.0 plus this value.
        const double side = SideOfLines(chord, 2, topFirst);
        // The ids are rewritten as bottom, top, end side, start side, and that is the order of the
        // object's members. The picked lines are kept here; SaveTextPatch decides about deleting
        // them and uses the same array.
        const int order[4] = { ids[0], ids[top], ids[endSide], ids[startSide] };
        for (int i = 0; i < 4; ++i)
            ids[i] = order[i];
        return CreateOnPickedLines(bottomReversed ? 1 : 0, float(4.0 + side), ids, 4, false);
    }
    // Straight sides: the text fitted between bottom and top.
    if (m_pDoc->GetEntityPointCount(ids[startSide]) == 2
        && m_pDoc->GetEntityPointCount(ids[endSide]) == 2) {
        // The top's direction is passed as the second picked end, in the same 1 or 2 form that
        // SaveTextFit stores.
        m_nPickedEnd2 = topReversed ? 2 : 1;
        return LineTextFit(dc, ids[0], ids[top], 1, hitRegion, 1.0f);
    }
    // A curved side: the whole text laid flat and every outline point
    // carried into the patch.
    TextPath endPath;
    TextPath startPath;
    if (!LoadLayoutPath(endPath, ids[endSide], endReversed ? 1 : 0)
        || !LoadLayoutPath(startPath, ids[startSide], startReversed ? 1 : 0))
        return 0;
    // Saved outlines form one group.
    if (!m_bOnScreen && m_bSaveAsVector)
        m_textEntity.SetGroupKey(m_pDoc->AllocGroupKey());
    m_dHeight = kFlatHeight;
    m_dAngle = 0;
    m_nAlign = 0;
    // The text is measured from the origin, unturned and unaligned. Its absolute size does not
    // matter later, since each point is mapped by its fraction of the box.
    CPoint3D corners[5] = {};
    int count = 1;
    MeasureText(corners, &count, 1);
    m_ptBoxMin = m_ptBoxMax = corners[0];
    for (int i = 1; i < 4; ++i) {
        m_ptBoxMin.x = std::min(m_ptBoxMin.x, corners[i].x);
        m_ptBoxMin.y = std::min(m_ptBoxMin.y, corners[i].y);
        m_ptBoxMax.x = std::max(m_ptBoxMax.x, corners[i].x);
        m_ptBoxMax.y = std::max(m_ptBoxMax.y, corners[i].y);
    }
    // A vertical column is laid from its foot up in reversed order: its box
    // turns so that the column's top maps to the start of the bottom.
    const std::string text(m_szText);
    if (m_bVertical) {
        const CPoint3D low = m_ptBoxMin;
        const CPoint3D high = m_ptBoxMax;
        // The axes are swapped and the column's direction turned. A box from (2, 3) to (10, 50)
        // becomes (50, 2) to (3, 10): a point at y = 50 then has fraction 0 along the bottom and
        // one at y = 3 has fraction 1.
        m_ptBoxMin = CPoint3D(high.y, low.x, 0);
        m_ptBoxMax = CPoint3D(low.y, high.x, 0);
        // Corners 0 and 1 trade places with 2 and 3, which moves the starting edge to the opposite
        // side of the box; corner 4 closes the frame again.
        const CPoint3D c0 = corners[0], c1 = corners[1];
        corners[0] = corners[2];
        corners[1] = corners[3];
        corners[2] = c0;
        corners[3] = c1;
        corners[4] = corners[0];
        const std::string reversed = ReversedByCharacter(text);
        std::memcpy(m_szText, reversed.c_str(), reversed.size() + 1);
    }
    const TextPath* paths[4] = { &bottomPath, &topPath, &endPath, &startPath };
    // MapPointsToPatch reads the paths through these pointers in the order bottom, top, end side,
    // start side. They point to locals of this call, so they must not be used after it returns.
    std::copy(paths, paths + 4, m_pPatchPaths);
    m_ptPatchBottom0 = bottomPath.First();
    m_ptPatchTop0 = topPath.First();
    m_dPatchBottomChord = std::hypot(
        bottomPath.Last().x - bottomPath.First().x, bottomPath.Last().y - bottomPath.First().y);
    m_dPatchTopChord
        = std::hypot(topPath.Last().x - topPath.First().x, topPath.Last().y - topPath.First().y);
    // The chords are divisors in the mapping, and a line that closes on itself has a chord of 0.
    // Written as a negated comparison, the test also refuses a chord that is not a number. The
    // original text goes back first, because a vertical column has reversed it.
    if (!(m_dPatchBottomChord > 0) || !(m_dPatchTopChord > 0)) {
        std::memcpy(m_szText, text.c_str(), text.size() + 1);
        return 0;
    }
    // Patch mode is on just for this one drawing call. Off screen the call saves outlines instead
    // of painting, and a text with fill kind 0 is drawn as outlines.
    m_bPatchMode = TRUE;
    count = 4;
    DrawPlainText(dc, corners, &count, m_bOnScreen ? 0 : 1, m_textEntity.GetFillKind() == 0 ? 1 : 0,
        1, hitRegion);
    m_bPatchMode = FALSE;
    std::fill(m_pPatchPaths, m_pPatchPaths + 4, nullptr);
    std::memcpy(m_szText, text.c_str(), text.size() + 1);
    return 1;
}

// The mapping moves points only, so a long straight edge would stay straight in a curved patch.
// Each edge is therefore cut into pieces of about one device unit before it is mapped. The work is
// done on copies: the caller's points and counts stay as they were, and only the total reports the
// denser set.
void CKdText::WarpOutlineToPatch(CDC* dc, std::vector<CPoint3D>& points, std::vector<int>& counts,
    int* total, int polygons, int draw, int outline, int hitRegion)
{
    polygons = std::clamp(polygons, 0, int(counts.size()));
    const double zoom = ViewPortOf(m_pView).GetZoomFactor();
    // A zoom that is not positive is replaced by 1, since it is used as a divisor below.
    const double z = zoom > 0 ? zoom : 1.0;
    std::vector<CPoint3D> dense;
    std::vector<int> denseCounts;
    int at = 0;
    for (int k = 0; k < polygons; ++k) {
        const int n = counts[std::size_t(k)];
        // The first count that is not positive, or that reaches past the points, ends the loop;
        // polygons gathered before it are still mapped.
        if (n <= 0 || at + n > int(points.size()))
            break;
        const std::size_t from = dense.size();
        const CPoint3D* polygon = points.data() + at;
        std::vector<CPoint3D> closed(polygon, polygon + n);
        // The closing edge has to be cut up and bent like the others, so an open polygon gets its
        // first point again at the end.
        if (std::fabs(closed.front().x - closed.back().x) > 1e-6
            || std::fabs(closed.front().y - closed.back().y) > 1e-6)
            closed.push_back(closed.front());
        dense.push_back(closed.front());
        for (std::size_t i = 1; i < closed.size(); ++i) {
            const CPoint3D& a = closed[i - 1];
            const CPoint3D& b = closed[i];
            const double d = std::hypot(b.x - a.x, b.y - a.y);
            // At zoom 2 an edge of length 0.5 stays whole, while one of length 5 gives trunc(10.5)
            // + 1 = 11 pieces, each just under one device unit.
            const int pieces = d <= 1.0 / z ? 1 : int(std::trunc(d * z + 0.5)) + 1;
            for (int j = 1; j < pieces; ++j) {
                const double t = double(j) / pieces;
                dense.emplace_back(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z);
            }
            dense.push_back(b);
        }
        denseCounts.push_back(int(dense.size() - from));
        at += n;
    }
    int denseTotal = int(dense.size());
    if (denseTotal > 1)
        MapPointsToPatch(
            dc, dense, denseCounts, &denseTotal, int(denseCounts.size()), draw, outline, hitRegion);
    if (total)
        *total = denseTotal;
}

// Overwrites the points with their places in the patch and then passes them to a single outlet.
// The tests below set the precedence: measuring, collecting, saving, hit region, effect, outline,
// fill. Without all four patch paths nothing is touched.
void CKdText::MapPointsToPatch(CDC* dc, std::vector<CPoint3D>& points, std::vector<int>& counts,
    int* total, int polygons, int draw, int outline, int hitRegion)
{
    if (!m_pPatchPaths[0] || !m_pPatchPaths[1] || !m_pPatchPaths[2] || !m_pPatchPaths[3])
        return;
    const TextPath& bottom = *m_pPatchPaths[0];
    const TextPath& top = *m_pPatchPaths[1];
    const TextPath& endSide = *m_pPatchPaths[2];
    const TextPath& startSide = *m_pPatchPaths[3];
    const int n = std::clamp(total ? *total : int(points.size()), 0, int(points.size()));
    for (int i = 0; i < n; ++i) {
        CPoint3D& p = points[std::size_t(i)];
        double u = 0;
        double v = 0;
        // The box of a vertical text has its axes swapped, so y is passed first to match it.
        if (m_bVertical)
            BoxRelativeCoords(p.y, p.x, m_ptBoxMin.x, m_ptBoxMin.y, m_ptBoxMax.x, m_ptBoxMax.y, &u,
                &v, kMapByFraction);
        else
            BoxRelativeCoords(p.x, p.y, m_ptBoxMin.x, m_ptBoxMin.y, m_ptBoxMax.x, m_ptBoxMax.y, &u,
                &v, kMapByFraction);
        // The bottom's and the top's shapes, each from its first point and
        // in units of its chord, blended by the height in the box and
        // stretched between the sides at that height.
        const CPoint3D b = bottom.At(u);
        const CPoint3D t = top.At(u);
        // Take a bottom from (0, 0) to (10, 0) with sides starting at its ends. If the bottom's
        // point at u is (5, 0), bx is 0.5; at v = 0 the width w is 10 and the result is (5, 0),
        // exactly on the bottom.
        const double bx = (b.x - m_ptPatchBottom0.x) / m_dPatchBottomChord;
        const double by = (b.y - m_ptPatchBottom0.y) / m_dPatchBottomChord;
        const double tx = (t.x - m_ptPatchTop0.x) / m_dPatchTopChord;
        const double ty = (t.y - m_ptPatchTop0.y) / m_dPatchTopChord;
        const CPoint3D se = endSide.At(v);
        const CPoint3D ss = startSide.At(v);
        const double w = std::hypot(se.x - ss.x, se.y - ss.y);
        // At v = 0 only the bottom's shape counts and at v = 1 only the top's; v = 0.25 takes a
        // quarter of the top and three quarters of the bottom. The point's z is left alone.
        p.x = ss.x + w * (v * tx + (1 - v) * bx);
        p.y = ss.y + w * (v * ty + (1 - v) * by);
    }
    // A measuring run only passes the mapped points to Extend; it saves and draws nothing,
    // whatever the other arguments ask for.
    if (m_bMeasureOnly) {
        for (int i = 0; i < n; ++i)
            Extend(points[std::size_t(i)]);
        return;
    }
    polygons = std::clamp(polygons, 0, int(counts.size()));
    if (m_pCollect) {
        CollectCharacter(points, std::vector<int>(counts.begin(), counts.begin() + polygons));
        return;
    }
    if (!draw) {
        if (!m_pDoc)
            return;
        // The outlines take the text's attributes from a copy that is then made a line, so the
        // text entity itself keeps its type.
        CDrawEntity params;
        m_textEntity.CopyTo(&params, 0);
        params.SetDocument(nullptr);
        params.SetTypeCode(BYTE(kLineType));
        params.SetLineType(0);
        int at = 0;
        for (int k = 0; k < polygons; ++k) {
            const int count = counts[std::size_t(k)];
            // A polygon of one point is not saved, but the offset still moves past it so that the
            // next polygon starts at its own points.
            if (count > 1 && at + count <= n)
                m_pDoc->AddEntityChunked(&params, "", points.data() + at, count);
            at += count;
        }
        return;
    }
    if (hitRegion) {
        const CViewPort& port = ViewPortOf(m_pView);
        std::vector<POINT> device(static_cast<std::size_t>(n));
        port.WorldToDevicePoints(points.data(), device.data(), n);
        CRgn glyph;
        // The alternate fill rule leaves the inside of a contour within a contour empty, such as
        // the hole of an "o".
        glyph.CreatePolyPolygonRgn(device.data(), counts.data(), polygons, ALTERNATE);
        // A region set on the engine goes before the entity's own screen region. With neither, the
        // glyph adds to nothing.
        CRgn* target = m_pTargetRegion;
        if (!target) {
            if (CEntity* entity = m_pDoc ? m_pDoc->GetEntity(m_nEntityId) : nullptr)
                target = entity->GetScreenRegion();
        }
        if (target) {
            // CombineRgn needs an existing region as its destination, so an empty one is made
            // first. Combining by OR lets the glyphs of successive calls add up in it.
            if (!target->GetSafeHandle())
                target->CreateRectRgn(0, 0, 0, 0);
            target->CombineRgn(target, &glyph, RGN_OR);
        }
        return;
    }
    if (!dc)
        return;
    // The effect pass draws the mapped glyph's 3-D effect alone.
    if (m_bBitmapEffects) {
        DrawFlatGlyphEffect(dc, m_pView, points, counts);
        return;
    }
    if (outline) {
        int at = 0;
        for (int k = 0; k < polygons; ++k) {
            const int count = counts[std::size_t(k)];
            if (count > 1 && at + count <= n)
                DrawPolyline(dc, m_pView, points.data() + at, count);
            at += count;
        }
        return;
    }
    // The fill gets its own copy of the count, so a change to it does not reach the caller's
    // total.
    int filled = n;
    GradientFillOutline(dc, points, counts, &filled, polygons);
}

// Needs four points, the first of them on the bottom line. The end picked there must be stored
// before LayoutTextPatch runs, because it takes the reading direction from m_nPickedEnd1.
int CKdText::SaveTextPatch(CDC* dc, CPoint3D* points, int count, int keepLines)
{
    if (!m_szText[0] || !points || count < 4 || !m_pDoc)
        return 0;
    ParseFontSpec(-kEmHeight);
    std::vector<CPoint3D> picked { points[0] };
    int bottom = -1;
    const int end = PickPathEntityEnd(picked, &bottom, m_pDoc);
    if (end == 0)
        return 0;
    m_nPickedEnd1 = end;
    m_bSaveMode = TRUE;
    int ids[4] = { -1, -1, -1, -1 };
    if (!LayoutTextPatch(dc, points, ids, 0, 0))
        return 0;
    // LayoutTextPatch has filled the ids by now, and the new object holds its own copies of the
    // lines, so the picked ones can go. When the layout fails, the return above leaves them in the
    // drawing.
    if (!keepLines) {
        m_pDoc->DeselectAll(0);
        for (const int id : ids)
            m_pDoc->SetEntityFlags(id, BYTE(m_pDoc->GetEntityFlags(id) | kDeleteMark));
        m_pDoc->EraseReplacedEntities(kDeleteMark);
    }
    return 1;
}
