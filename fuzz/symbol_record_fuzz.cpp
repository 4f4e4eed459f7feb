// Feeds arbitrary bytes to the symbol-record reader as a symbol the drawing
// keeps, inserted at a placement and placed as a symbol entity: a refused
// symbol adds nothing; what is added has finite points.
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "exchange/import/symbol_records.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 16))
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const int mode : { -1, 1 }) {
        CKrdDoc doc;
        CPoint3D points[6] = { {}, {}, {}, {}, { 10, 10, 0 }, { 30, 10, 0 } };
        const int result = mode == 1 ? ReadSymbolBytes(doc, bytes, "fuzz", points + 4, 2, mode)
                                     : ReadSymbolBytes(doc, bytes, "fuzz", points, 6, mode);
        if (!result && doc.GetNextEntityID() != 1)
            __builtin_trap();
        for (int id = 1; id < doc.GetNextEntityID(); ++id) {
            const CEntity* entity = doc.GetEntity(id);
            if (!entity || entity->GetID() != id)
                continue;
            std::vector<CPoint3D> at(std::size_t(std::max<int>(entity->GetPointCount(), 0)));
            if (!at.empty())
                entity->GetPoints(at.data(), int(at.size()), 0);
            for (const CPoint3D& p : at)
                if (!std::isfinite(p.x) || !std::isfinite(p.y))
                    __builtin_trap();
        }
    }
    return 0;
}
