// The check shared by the fuzz targets of the picture imports (HP-GL,
// metafiles): arbitrary bytes go into an empty drawing; a refused file must
// leave the drawing empty, an accepted one must hold only the kinds the
// reader makes, with finite points, no more than the reader's cap.
#pragma once

#include "document/krd_doc.h"
#include "entities/entity.h"
#include "exchange/import/kd_import.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

// `import` is the importer's member taking the bytes; `kinds` the entity
// types it may make.
inline int FuzzPictureImport(const std::uint8_t* data, std::size_t size,
    int (CKdImport::*import)(std::string_view), std::initializer_list<int> kinds, long maxPoints)
{
    if (size > (1u << 16))
        return 0;
    CKrdDoc doc;
    int result = 0;
    {
        CKdImport importer(&doc);
        result = (importer.*import)(std::string_view(reinterpret_cast<const char*>(data), size));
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
        if (std::find(kinds.begin(), kinds.end(), entity->GetTypeCode()) == kinds.end())
            __builtin_trap();
        std::vector<CPoint3D> at(std::size_t(entity->GetPointCount()));
        if (!at.empty())
            entity->GetPoints(at.data(), int(at.size()), 0);
        for (const CPoint3D& p : at)
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                __builtin_trap();
        points += long(at.size());
    }
    if (points > maxPoints)
        __builtin_trap();
    return 0;
}
