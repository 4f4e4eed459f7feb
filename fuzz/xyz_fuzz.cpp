// Feeds arbitrary bytes to Import XY as a coordinate list held in memory,
// the first byte choosing how the points are made: a refused list must
// leave the drawing empty; an accepted one holds only polylines, curves
// and circles of finite points, at most 200 points each.
#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "exchange/import/kd_import.h"
#include "geometry/type_codes.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > (1u << 16))
        return 0;
    CAppContext& app = GetAppContext();
    app.xyImportCreateAs = 1 + data[0] % 4;
    app.xyImportPointSize = 2.0;
    CKrdDoc doc;
    int result = 0;
    {
        CKdImport importer(&doc);
        result = importer.ImportXyzBytes(
            std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    }
    if (!result) {
        if (doc.GetNextEntityID() != 1)
            __builtin_trap();
        return 0;
    }
    for (int id = 1; id < doc.GetNextEntityID(); ++id) {
        const CEntity* entity = doc.GetEntity(id);
        if (!entity || entity->GetID() != id || entity->GetTypeCode() > kGroupedTypeOffset)
            continue;
        const int type = entity->GetTypeCode();
        if (type != kLineType && type != kCurveType && type != kCircleArcType)
            __builtin_trap();
        if (entity->GetPointCount() > 200)
            __builtin_trap();
        std::vector<CPoint3D> at(std::size_t(entity->GetPointCount()));
        if (!at.empty())
            entity->GetPoints(at.data(), int(at.size()), 0);
        for (const CPoint3D& p : at)
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                __builtin_trap();
    }
    return 0;
}
