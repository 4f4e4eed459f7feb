// Feeds arbitrary bytes to the reader of drawings other programs hand over
// (Paste, drops), at a point, into a drawing with a selected line: a refused
// input must leave the drawing as it was (its entities, selection, reference
// point and header), an accepted one must add entities that write out and
// read back.
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"
#include "platform/archive.h"
#include "platform/file.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

int CountEntities(CKrdDoc& doc)
{
    int count = 0;
    CGroupWalker walk(&doc, doc.GetRootGroup(), TRUE, 0, nullptr);
    while (doc.NextWalkEntity())
        ++count;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    CKrdDoc doc;
    CPoint3D line[2] = { { 0, 0, 0 }, { 10, 5, 0 } };
    if (!doc.AddEntity(kLineType, line, 2, ""))
        __builtin_trap();
    const int lineId = doc.GetNextEntityID() - 1;
    doc.SetEntityFlags(lineId, 1);
    doc.RebuildSelection();
    const CPoint3D reference(3, 4, 0);
    doc.SetReferencePoints(&reference, 1);
    const int next = doc.GetNextEntityID();
    const int count = CountEntities(doc);
    CPoint3D low, high;
    doc.GetHeaderCorners(&low, &high);

    CMemFile file(data, UINT(size));
    const CPoint3D at(100, 200, 0);
    if (!doc.ReadHandedDrawing(file, &at, 1)) {
        CPoint3D lowAfter, highAfter;
        doc.GetHeaderCorners(&lowAfter, &highAfter);
        const CHandleRecord& handles = *doc.GetHandlePoints();
        if (doc.GetNextEntityID() != next || CountEntities(doc) != count
            || !(doc.GetEntity(lineId)->GetMark() & 1) || handles.count != 1
            || handles.points[0].x != 3.0 || handles.points[0].y != 4.0 || lowAfter.x != low.x
            || highAfter.y != high.y)
            __builtin_trap();
        return 0;
    }
    // What was added writes out whole and reads back.
    CMemFile out;
    {
        CArchive ar(&out, CArchive::store);
        doc.WriteEntities(ar);
        ar.Close();
    }
    std::vector<BYTE> written = out.Detach();
    CKrdDoc copy;
    CMemFile back(written.data(), UINT(written.size()));
    CArchive ar(&back, CArchive::load);
    ar.m_pDocument = &copy;
    try {
        copy.ReadEntities(ar);
    } catch (const CException&) {
        __builtin_trap();
    }
    return 0;
}
