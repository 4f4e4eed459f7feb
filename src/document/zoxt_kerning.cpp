#include "document/zoxt_kerning.h"

#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

IMPLEMENT_DYNCREATE(CZoxtKerning, CObject)

namespace {

constexpr int kTextType = 3;
constexpr char kTextKinds[] = { char(kTextType), 0 };
constexpr int kPickKindsFlag = 0x80;
// How near the text the click must be, in device units.
constexpr double kPickTolerance = 20.0;
constexpr char kTrailerMark = 20;
constexpr int kErased = 1;

// Where each character of a UTF-8 text begins, and the text's end: a
// character is a lead byte with the continuation bytes after it.
std::vector<std::size_t> CharacterStarts(const std::string& text)
{
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    starts.push_back(text.size());
    return starts;
}

CPoint3D Along(const CPoint3D& p, double ux, double uy, double distance)
{
    return CPoint3D(p.x + ux * distance, p.y + uy * distance, p.z);
}

} // namespace

int CZoxtKerning::Kern(const CPoint3D* points, int count)
{
    if (!m_document || !points || count < 2)
        return 0;
    CKrdDoc& doc = *m_document;
    CPoint3D at = points[0];
    int id = -1, segment = -1;
    if (!doc.PickEntity(
            doc.GetActiveView(), at, &id, &segment, kPickKindsFlag, kPickTolerance, kTextKinds)
        || id <= 0 || doc.GetEntityType(id) != kTextType || doc.GetEntityPointCount(id) < 4)
        return 0;

    CDrawEntity params(&doc);
    std::array<CPoint3D, 4> box;
    doc.GetEntityData(id, &params, box.data(), nullptr, nullptr);
    if (params.GetPointCount() != 4)
        return 0;
    CString whole;
    doc.GetEntityText(whole, id);
    std::string text = whole.GetString();
    std::string trailer;
    if (const std::size_t mark = text.find(kTrailerMark); mark != std::string::npos) {
        trailer = text.substr(mark);
        text.resize(mark);
    }
    const std::vector<std::size_t> starts = CharacterStarts(text);
    const int characters = int(starts.size()) - 1;

    // The baseline from point 0 to point 1, its direction u and length.
    const CPoint3D p0 = box[0], p1 = box[1];
    const double bx = p1.x - p0.x, by = p1.y - p0.y;
    const double length = std::sqrt(bx * bx + by * by);
    if (!(length > 0.0) || !std::isfinite(length) || characters < 1)
        return 0;
    const double ux = bx / length, uy = by / length;
    // The pick and the new place as distances along the baseline.
    const double picked = (points[0].x - p0.x) * ux + (points[0].y - p0.y) * uy;
    const double placed = (points[1].x - p0.x) * ux + (points[1].y - p0.y) * uy;
    int split = int(std::floor(characters * picked / length));
    split = split < 0 ? 0 : (split > characters ? characters : split);
    const double at_split = length * split / characters;
    // The tail moves along the baseline from the pick to the new place.
    const double shift = placed - picked;

    const CPoint3D s4 = Along(p0, ux, uy, at_split);
    const CPoint3D s5 = Along(box[2], ux, uy, at_split);
    std::string head = text.substr(0, starts[std::size_t(split)]);
    std::string tail = text.substr(starts[std::size_t(split)]);
    if (!head.empty())
        head += trailer;
    if (!tail.empty())
        tail += trailer;
    const std::array<CPoint3D, 4> headBox = { box[0], s4, box[2], s5 };
    std::array<CPoint3D, 4> tailBox = { s4, box[1], s5, box[3] };
    for (CPoint3D& p : tailBox)
        p = Along(p, ux, uy, shift);
    if (!CKrdDoc::ArePointsUsable(tailBox.data(), 4))
        return 0;

    // The picked text goes through the journal; the pieces are new.
    CEntity* picked_entity = doc.GetEntity(id);
    const bool selected = picked_entity && (picked_entity->GetMark() & 1) != 0;
    if (picked_entity)
        picked_entity->InvalidateInViews(nullptr, 0);
    doc.SetEntityDeleted(id, kErased);
    const int first = doc.GetNextEntityID();
    if (!head.empty())
        doc.AddEntityFromParams(&params, head.c_str(), headBox.data());
    if (!tail.empty())
        doc.AddEntityFromParams(&params, tail.c_str(), tailBox.data());
    for (int made = first; made < doc.GetNextEntityID(); ++made)
        if (CEntity* entity = doc.GetEntity(made)) {
            entity->SetMark(BYTE(entity->GetMark() & ~1));
            entity->InvalidateInViews(nullptr, 0);
        }
    if (selected)
        doc.RebuildSelection();
    return 1;
}
