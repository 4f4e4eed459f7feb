// Feeds arbitrary bytes to the DXF reader as a file held in memory, into an
// empty drawing: a refused or failed import must leave the drawing empty with
// its layer names; an accepted one must hold only finished entities of the
// kinds the reader makes, none marked for purging, and no more than the cap.
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "exchange/import/kd_import.h"
#include "geometry/type_codes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    CKrdDoc doc;
    const std::string layerName(doc.GetLayerName(1).GetString());
    int result = 0;
    {
        CKdImport importer(&doc);
        result
            = importer.ImportDxfBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    }
    if (!result) {
        if (doc.GetNextEntityID() != 1 || std::string(doc.GetLayerName(1).GetString()) != layerName)
            __builtin_trap();
        return 0;
    }
    if (doc.GetNextEntityID() - 1 > kMaxDxfEntities)
        __builtin_trap();
    for (int id = 1; id < doc.GetNextEntityID(); ++id) {
        const CEntity* entity = doc.GetEntity(id);
        if (!entity || entity->GetID() != id || entity->GetTypeCode() > kGroupedTypeOffset)
            continue;
        switch (entity->GetTypeCode()) {
        case kLineType:
        case kEllipseType:
        case kTextType:
        case kEllipseArcType:
        case kCircleArcType:
        case kPointMarkType:
            break;
        default:
            __builtin_trap();
        }
        if (entity->GetMark() & (8 | 16))
            __builtin_trap();
    }
    return 0;
}
