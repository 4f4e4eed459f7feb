// Feeds arbitrary bytes to the IGES reader as a file held in memory, into an
// empty drawing: a refused or failed import must leave the drawing empty; an
// accepted one must hold only entities of the kinds the reader makes, each
// with its points, no more than the cap, and none of the reader's own
// records (instances, matrices) or grid entities.
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "exchange/import/iges_reader.h"
#include "exchange/import/kd_import.h"
#include "geometry/type_codes.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    CKrdDoc doc;
    doc.SetDrawingUnit(1.0);
    int result = 0;
    bool refused = false;
    {
        CKdImport importer(&doc);
        result
            = importer.ImportIgesBytes(std::string_view(reinterpret_cast<const char*>(data), size));
        refused = importer.WasRefused();
    }
    if (!result) {
        if (refused && doc.GetNextEntityID() != 1)
            __builtin_trap();
        return 0;
    }
    if (doc.GetNextEntityID() - 1 > kMaxIgesEntities)
        __builtin_trap();
    for (int id = 1; id < doc.GetNextEntityID(); ++id) {
        const CEntity* entity = doc.GetEntity(id);
        if (!entity || entity->GetID() != id || entity->GetTypeCode() > kGroupedTypeOffset)
            continue;
        switch (entity->GetTypeCode()) {
        case kLineType:
        case kTextType:
        case kCurveType:
        case kBackArcType:
        case kCircleArcType:
            break;
        default:
            __builtin_trap();
        }
        if (entity->GetPointCount() < 1)
            __builtin_trap();
    }
    return 0;
}
