// The document tests' profile and drawing helpers.
#include "doc_test_support.h"

#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

// Adds lines and collects walked ids through the document's own calls, leaving nothing behind but
// the new line.
int AddLine(CKrdDoc& doc, std::vector<CPoint3D> points)
{
    const int id = doc.GetNextEntityID();
    doc.AddEntity(kLineType, points.data(), int(points.size()), "");
    return id;
}

std::vector<int> WalkIds(CKrdDoc& doc, int flags, bool backward)
{
    std::vector<int> ids;
    doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, flags, nullptr, backward ? TRUE : FALSE);
    while (CEntity* entity = doc.NextWalkEntity())
        ids.push_back(entity->GetID());
    // Ends the walk even though it ran out, since begun walks stack up in the document.
    doc.EndEntityWalk(nullptr);
    return ids;
}
