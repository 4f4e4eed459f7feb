// The document tests' box entity.
#include "fake_doc_services.h"

#include "document/krd_doc.h"
#include "entities/group.h"
#include "geometry/type_codes.h"

#include <cmath>

CBoxEntity::CBoxEntity(CKrdDoc* document)
    : CDrawEntity(document)
{
}

// Tests against the stored extents, so they must be current.
int CBoxEntity::HitTest(int x, int y)
{
    return ExtentsContainPoint(x, y, 0.0);
}

// Drawing units serve directly as pixels, without the view port. A box from 0 to 10 gives edges 0
// and 11; floor also takes -0.5 to -1, where a cast would give 0.
void CBoxEntity::GetScreenRect(CRect* rect, CViewPort*, int)
{
    CPoint3D low;
    CPoint3D high;
    GetExtents(low, high);
    // Right and bottom lie outside a rectangle, hence the one more.
    *rect = CRect(int(std::floor(low.x)), int(std::floor(low.y)), int(std::floor(high.x)) + 1,
        int(std::floor(high.y)) + 1);
}

CBoxEntity* AddBox(CKrdDoc& doc, CGroup* parent, double x0, double y0, double x1, double y1)
{
    if (!parent)
        parent = doc.GetRootGroup();
    auto* box = new CBoxEntity(&doc);
    box->SetTypeCode(kLineType);
    box->SetLayer(1);
    const CPoint3D corners[2] = { { x0, y0, 0.0 }, { x1, y1, 0.0 } };
    box->ReplacePoints(corners, 2);
    box->SetPointCount(2);
    const int id = doc.GetNextEntityID();
    box->SetID(id);
    // The link is made both ways: owner id here, member list below.
    box->SetOwnerID(parent->GetID());
    doc.RegisterEntity(id, box);
    parent->AddMember(id);
    // Must follow the points, as hit testing and the screen rectangle read these extents.
    box->RecalcExtents(1, 0);
    return box;
}
