// Writes a seed for the drawing-file fuzz target with the program's own
// writer: a few thousand entities of several kinds, some of them in groups,
// so that the "Contents" stream is far larger than the 4,096 bytes a compound
// file keeps in its mini stream and is read from ordinary sectors.
//   make_drawing_seed fuzz/corpus/drawing_file/many_entities.tsy [cells]
// Each cell is one entity, or a group of two lines.
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "geometry/point3d.h"
#include "geometry/type_codes.h"
#include "platform/compound_file.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kDefaultCells = 1500;
constexpr std::size_t kMiniStreamCutoff = 4096;

void AddCell(CKrdDoc& doc, int i)
{
    const double x = i % 60 * 20, y = i / 60 * 20;
    switch (i % 6) {
    case 0: {
        CPoint3D points[] = { { x, y, 0 }, { x + 15, y + 5, 0 } };
        doc.AddEntity(kLineType, points, 2, "");
        break;
    }
    case 1: {
        // A closed polyline, so that it is filled.
        CPoint3D points[] = { { x, y, 0 }, { x + 10, y, 0 }, { x + 10, y + 10, 0 },
            { x, y + 10, 0 }, { x, y, 0 } };
        doc.AddEntity(kLineType, points, 5, "");
        break;
    }
    case 2: {
        CPoint3D points[] = { { x + 8, y + 8, 0 }, { x + 14, y + 8, 0 }, { x + 14, y + 8, 0 } };
        doc.AddEntity(kCircleArcType, points, 3, "");
        break;
    }
    case 3: {
        CPoint3D points[] = { { x + 8, y + 8, 0 }, { x + 16, y + 8, 0 }, { x + 8, y + 12, 0 } };
        doc.AddEntity(kEllipseType, points, 3, "");
        break;
    }
    case 4: {
        CPoint3D points[]
            = { { x, y, 0 }, { x + 5, y + 10, 0 }, { x + 10, y, 0 }, { x + 15, y + 10, 0 } };
        doc.AddEntity(kCurveType, points, 4, "");
        break;
    }
    default: {
        CDrawEntity params;
        params.SetTypeCode(kGroupTypeCode);
        CGroup* group = doc.AddGroup(&params, nullptr);
        const CPoint3D points[] = { { x, y, 0 }, { x + 10, y + 10, 0 }, { x + 10, y, 0 } };
        doc.AddLineToGroup(&params, points, 2, group);
        doc.AddLineToGroup(&params, points + 1, 2, group);
        break;
    }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int cells = argc == 3 ? std::atoi(argv[2]) : kDefaultCells;
    if (argc < 2 || argc > 3 || cells <= 0) {
        std::fprintf(stderr, "usage: %s <drawing.tsy> [cells]\n", argv[0]);
        return 2;
    }
    CKrdDoc doc;
    for (int i = 0; i < cells; ++i)
        AddCell(doc, i);
    if (!doc.SaveDrawingFile(argv[1])) {
        std::fprintf(stderr, "%s: cannot be saved\n", argv[1]);
        return 1;
    }
    CCompoundFileReader storage;
    std::vector<BYTE> contents;
    if (!storage.Open(argv[1]) || !storage.ReadStream("Contents", contents)
        || contents.size() < kMiniStreamCutoff) {
        std::fprintf(stderr, "%s: no \"Contents\" stream beyond the mini stream\n", argv[1]);
        return 1;
    }
    std::printf("%s: %d entities, \"Contents\" %zu bytes\n", argv[1], doc.GetNextEntityID() - 1,
        contents.size());
    return 0;
}
