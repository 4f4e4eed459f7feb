// CKrdDoc: the creation of text objects, a text entity in the root group and
// the draw entities a text is made of, in a group or a text entity.
#include "document/krd_doc.h"

#include "entities/draw_entity.h"
#include "entities/group.h"
#include "entities/text_entity.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// Both kinds take the template's attributes without fill, effect,
// arrowheads or angle.
void TakeTextTemplate(
    CDrawEntity& entity, CDrawEntity& params, const char* text, const CPoint3D* points, int count)
{
    params.SetFill(params.GetFillName(), 0);
    params.Set3DEffect(0);
    params.SetPointCount(short(count));
    entity.CopyTemplateFrom(params);
    entity.SetArrowheads(kNoArrowhead, kNoArrowhead);
    entity.SetArrowheadSize(0.0);
    entity.SetAngle(0.0);
    entity.SetText(text ? text : "");
    entity.ReplacePoints(points, count);
    entity.SetPointCount(short(count));
}

} // namespace

int CKrdDoc::AddTextEntity(CDrawEntity* params, const char* text, const CPoint3D* points, int count)
{
    // The point count is 16 bits, as in the file.
    if (!params || count < 0 || count > SHRT_MAX || (count > 0 && !points))
        return 0;
    auto entity = std::make_unique<CTextEntity>(this);
    TakeTextTemplate(*entity, *params, text, points, count);
    if (!EnterEntity(entity.get(), m_rootGroup.get()))
        return 0;
    entity.release();
    SetModifiedFlag();
    return 1;
}

int CKrdDoc::AddTextDrawEntity(
    CDrawEntity* params, const char* text, const CPoint3D* points, int count, CEntity* parent)
{
    if (!params || count < 0 || count > SHRT_MAX || (count > 0 && !points))
        return 0;
    auto entity = std::make_unique<CDrawEntity>(this);
    TakeTextTemplate(*entity, *params, text, points, count);
    if (!EnterEntity(entity.get(), parent ? parent : m_rootGroup.get()))
        return 0;
    entity.release();
    SetModifiedFlag();
    return 1;
}
