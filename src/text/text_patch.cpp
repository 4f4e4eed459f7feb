// Text in a patch of four lines: a bottom, a top and two sides, told apart
// by where they touch the bottom's ends. Patches with straight sides lay the
// text between bottom and top.
#include "text/kd_text.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "document/path_entities.h"
#include "geometry/path_mapping.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"
#include "text/text_path.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Lines whose ends lie this near (in the XY plane) touch.
constexpr double kTouching = 0.5;
constexpr BYTE kDeleteMark = 8;

bool Touches(const CPoint3D& a, const CPoint3D& b)
{
    return std::hypot(a.x - b.x, a.y - b.y) <= kTouching;
}

} // namespace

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
        if (Touches(first, start) || Touches(last, start)) {
            role = &startSide;
            reversed = !Touches(first, start);
        } else if (Touches(first, end) || Touches(last, end)) {
            role = &endSide;
            reversed = !Touches(first, end);
        } else {
            role = &top;
            reversed = std::hypot(last.x - start.x, last.y - start.y)
                < std::hypot(first.x - start.x, first.y - start.y);
        }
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
    (void)startReversed;
    (void)endReversed;

    // Bottom and top must be readable as paths.
    TextPath bottomPath;
    TextPath topPath;
    if (!LoadLayoutPath(bottomPath, ids[0], bottomReversed ? 1 : 0)
        || !LoadLayoutPath(topPath, ids[top], topReversed ? 1 : 0))
        return 0;

    if (!draw) {
        const std::vector<CPoint3D>& b = outlines[0];
        CPoint3D b0 = bottomReversed ? b.back() : b.front();
        CPoint3D b1 = bottomReversed ? b.front() : b.back();
        const CPoint3D topFirst = topReversed ? outlines[top].back() : outlines[top].front();
        const CPoint3D chord[2] = { b0, b1 };
        const double side = SideOfLines(chord, 2, topFirst);
        const int order[4] = { ids[0], ids[top], ids[endSide], ids[startSide] };
        for (int i = 0; i < 4; ++i)
            ids[i] = order[i];
        return CreateOnPickedLines(bottomReversed ? 1 : 0, float(4.0 + side), ids, 4, false);
    }
    // Straight sides: the text fitted between bottom and top.
    if (m_pDoc->GetEntityPointCount(ids[startSide]) == 2
        && m_pDoc->GetEntityPointCount(ids[endSide]) == 2) {
        m_nPickedEnd2 = topReversed ? 2 : 1;
        return LineTextFit(dc, ids[0], ids[top], 1, hitRegion, 1.0f);
    }
    // Curved sides wait for the patch mapping of the glyph outlines.
    return 0;
}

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
    if (!keepLines) {
        m_pDoc->DeselectAll(0);
        for (const int id : ids)
            m_pDoc->SetEntityFlags(id, BYTE(m_pDoc->GetEntityFlags(id) | kDeleteMark));
        m_pDoc->DeleteFlaggedEntities(kDeleteMark);
    }
    return 1;
}
