// Feeds arbitrary bytes to the metafile reader as a placeable metafile held
// in memory, into an empty drawing: a refused file must leave the drawing empty; an
// accepted one must hold only the kinds the reader makes, with finite
// points, no more than the reader's cap.
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "exchange/import/kd_import.h"
#include "exchange/import/wmf_reader.h"
#include "geometry/type_codes.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// A metafile names any font face; fontconfig keeps what it looked up for
// each new name for the rest of the run, which is no leak of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 16))
        return 0;
    CKrdDoc doc;
    int result = 0;
    {
        CKdImport importer(&doc);
        result
            = importer.ImportWmfBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    }
    if (!result) {
        if (doc.GetNextEntityID() != 1)
            __builtin_trap();
        return 0;
    }
    long points = 0;
    for (int id = 1; id < doc.GetNextEntityID(); ++id) {
        const CEntity* entity = doc.GetEntity(id);
        if (!entity || entity->GetID() != id || entity->GetTypeCode() > kGroupedTypeOffset)
            continue;
        switch (entity->GetTypeCode()) {
        case kLineType:
        case kEllipseType:
        case kTextType:
        case kTextArtType:
        case kBackArcType:
        case kEllipseArcType:
        case kCircleArcType:
        case kHatchType:
            break;
        default:
            __builtin_trap();
        }
        std::vector<CPoint3D> at(std::size_t(entity->GetPointCount()));
        if (!at.empty())
            entity->GetPoints(at.data(), int(at.size()), 0);
        for (const CPoint3D& p : at)
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                __builtin_trap();
        points += long(at.size());
    }
    if (points > kMaxWmfPoints)
        __builtin_trap();
    return 0;
}
