// The text commands that lay a typed text along lines the user has drawn:
// along one line (at its size or fitted to it), on a line as its base, and
// between two lines, fitted or on them as base lines.
#include "text/kd_text.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "document/path_entities.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The flag that marks entities for deletion.
constexpr BYTE kDeleteMark = 8;

// The stored points of entity `id`.
std::vector<CPoint3D> StoredPoints(CKrdDoc& document, int id)
{
    // A negative count is treated as no points. The count is passed by address and may come back
    // changed, so the vector is cut to the reported number, limited to what was allocated.
    int count = std::max(int(document.GetEntityPointCount(id)), 0);
    std::vector<CPoint3D> points(static_cast<std::size_t>(count));
    if (count > 0)
        document.GetAllEntityPoints(id, points.data(), &count);
    points.resize(std::size_t(std::clamp(count, 0, int(points.size()))));
    return points;
}

} // namespace

// A pick result of 0 means there is no line to use and ends the command before any member changes.
// Otherwise the picked end and the save mode are set before LineText runs.
int CKdText::SaveTextLine(CDC* dc, CPoint3D* points, int* count, int keepSize)
{
    if (!m_szText[0] || !points || !count || *count < 1 || !m_pDoc)
        return 0;
    std::vector<CPoint3D> picked { points[0] };
    int id = -1;
    const int end = PickPathEntityEnd(picked, &id, m_pDoc);
    if (end == 0)
        return 0;
    m_nPickedEnd1 = end;
    m_bSaveMode = TRUE;
    return LineText(dc, id, keepSize, 0, 0);
}

int CKdText::SaveTextFit(CDC* dc, CPoint3D* points, int count)
{
    if (!m_szText[0] || !points || count < 2 || !m_pDoc)
        return 0;
    std::vector<CPoint3D> picked { points[0], points[1] };
    int first = -1;
    int second = -1;
    int end = 0;
    int pairing = 0;
    if (!GetPickedPathPoints(picked, &first, &second, &end, &pairing, m_pDoc))
        return 0;
    m_nPickedEnd1 = end;
    m_nPickedEnd2 = pairing;
    m_bSaveMode = TRUE;
    return LineTextFit(dc, first, second, 0, 0, 1.0f);
}

// Makes one Text Art object and gives it a copy of each picked line as a member. The lines' types
// and points are read before the object is created; if creation fails, 0 is returned and the
// picked lines are left as they were.
int CKdText::CreateOnPickedLines(
    int code, float thickness, const int* ids, int lineCount, bool deletePicked)
{
    std::vector<ControlLine> lines;
    for (int i = 0; i < lineCount; ++i) {
        const int kind = m_pDoc->GetEntityType(ids[i]);
        // The remainder strips the member offset from a type that already has it, so adding the
        // offset to the member below applies it exactly once.
        lines.push_back({ kind % kMemberTypeOffset, StoredPoints(*m_pDoc, ids[i]) });
    }
    // The members keep the picked lines' own attributes.
    const int art = CreateTextArt(code, thickness, int(std::strlen(m_szText)), {});
    if (!art)
        return 0;
    auto* entity = dynamic_cast<CTextEntity*>(m_pDoc->GetEntity(art));
    for (int i = 0; i < lineCount; ++i) {
        CDrawEntity member;
        // The spare element keeps the buffer non-empty for a line without points. Only the
        // attributes from this read are used; the member's points are the ones stored in the first
        // loop.
        std::vector<CPoint3D> points(lines[std::size_t(i)].points.size() + 1);
        m_pDoc->GetEntityData(ids[i], &member, points.data(), nullptr, nullptr);
        member.SetDocument(nullptr);
        member.SetTypeCode(BYTE(lines[std::size_t(i)].kind + kMemberTypeOffset));
        const std::vector<CPoint3D>& stored = lines[std::size_t(i)].points;
        m_pDoc->AddTextDrawEntity(&member, "", stored.data(), int(stored.size()), entity);
    }
    entity->SetLineThickness(thickness);
    // Comes after the loop so that the members are in place when the extents are recalculated.
    entity->RecalcExtents(1, 0);
    if (deletePicked) {
        // Deleting comes last because the loop above still reads the picked entities by id. The
        // mark is OR-ed in, which leaves their other flags as they were.
        m_pDoc->DeselectAll(0);
        for (int i = 0; i < lineCount; ++i)
            m_pDoc->SetEntityFlags(ids[i], BYTE(m_pDoc->GetEntityFlags(ids[i]) | kDeleteMark));
        m_pDoc->EraseReplacedEntities(kDeleteMark);
    }
    if (m_pView)
        m_pView->RedrawEntity(art);
    return 1;
}

int CKdText::SaveTextOnBaseLine(CDC* dc, CPoint3D* points, int count)
{
    (void)dc;
    if (!m_szText[0] || !points || count < 1 || !m_pDoc)
        return 0;
    std::vector<CPoint3D> picked { points[0] };
    int id = -1;
    const int end = PickPathEntityEnd(picked, &id, m_pDoc);
    if (end == 0)
        return 0;
    m_nPickedEnd1 = end;
    m_bSaveMode = TRUE;
    // End 1 gives 0 and end 2 gives 1, and line mode adds 2: end 2 in line mode makes code 3.
    const int code = (end - 1) + (GetAppContext().GetTextArtLineMode() ? 2 : 0);
    return CreateOnPickedLines(code, 1.0f, &id, 1);
}

int CKdText::SaveTextOnTwoLines(CDC* dc, CPoint3D* points, int count)
{
    (void)dc;
    if (!m_szText[0] || !points || count < 2 || !m_pDoc)
        return 0;
    std::vector<CPoint3D> picked { points[0], points[1] };
    int ids[2] = { -1, -1 };
    int end = 0;
    int pairing = 0;
    if (!GetPickedPathPoints(picked, &ids[0], &ids[1], &end, &pairing, m_pDoc))
        return 0;
    m_nPickedEnd1 = end;
    m_nPickedEnd2 = pairing;
    m_bSaveMode = TRUE;
    // The pairing goes in bit 0, the end in bit 1 and line mode in bit 2: end 2 with pairing 1 in
    // line mode gives 2 + 0 + 4 = 6.
    const int code
        = ((end - 1) << 1) + (pairing - 1) + (GetAppContext().GetTextArtLineMode() ? 4 : 0);
    const std::vector<CPoint3D> first = StoredPoints(*m_pDoc, ids[0]);
    const std::vector<CPoint3D> second = StoredPoints(*m_pDoc, ids[1]);
    // Tells on which side of the first line the second one begins. The result travels in the
    // thickness argument on top of 2.0, where a single base line passes 1.0 and a patch 4.0 plus
    // its side. The empty test keeps front() off a line without points.
    const double side
        = second.empty() ? 0.0 : SideOfLines(first.data(), int(first.size()), second.front());
    return CreateOnPickedLines(code, float(2.0 + side), ids, 2);
}
