// CKrdDoc: the creation of shaded faces, the faces of a 3-D solid.
#include "document/krd_doc.h"

#include "entities/draw_entity.h"
#include "entities/grid_entity.h"
#include "entities/group.h"
#include "entities/shade_entity.h"

#include <memory>

// Builds a shaded face from the attributes of a parameter entity plus separate points and a
// normal, then hands it to a grid, a given group or, without an owner, the root group.
int CKrdDoc::AddShadeEntity(
    CDrawEntity* params, const CPoint3D* points, CGroup* owner, const double normal[3])
{
    if (!params || !normal)
        return 0;
    const int count = params->GetPointCount();
    // An empty face may come without points, but a positive count needs them.
    if (count < 0 || (count > 0 && !points))
        return 0;
    auto entity = std::make_unique<CShadeEntity>(this);
    entity->SetTypeCode(kShadedFaceType);
    entity->SetColor(params->GetColor());
    entity->SetLineThickness(params->GetLineThickness());
    entity->SetLineScale(params->GetLineScale());
    entity->SetLineType(params->GetLineType());
    entity->SetGroupKey(params->GetGroupKey());
    entity->SetPointCount(short(count));
    entity->SetLayer(params->GetLayer());
    entity->SetMark(params->GetMark());
    entity->SetFillKind(params->GetFillKind());
    entity->ReplacePoints(points, count);
    entity->SetFaceNormal(normal[0], normal[1], normal[2]);
    if (auto* grid = dynamic_cast<C3DGridEntity*>(owner)) {
        // A grid's face is drawn, moved and stored by the grid alone.
        const int id = m_nextEntityID;
        entity->SetID(id);
        // Registration comes before AddFaceID, so a failure leaves the grid without an ID for a
        // face that is about to be deleted.
        if (!RegisterEntity(id, entity.get()))
            return 0;
        entity->SetOwnerID(grid->GetID());
        grid->AddFaceID(id);
    } else if (!EnterEntity(entity.get(), owner ? owner : m_rootGroup.get())) {
        return 0;
    }
    // Until here each failing return deletes the face; now that it is entered in the document, the
    // local pointer must let go.
    entity.release();
    SetModifiedFlag();
    return 1;
}
