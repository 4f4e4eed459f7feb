// Feeds arbitrary bytes to the document's entity reader. A refused input must
// leave the document empty; an accepted drawing must write out and read back.
// The first round trip may drop plain groups that received no members; after
// it the number of entities must hold.
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/group.h"
#include "platform/archive.h"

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

// Reads the bytes into the document; false when they were refused.
bool Read(CKrdDoc& doc, const std::uint8_t* data, std::size_t size)
{
    CMemFile file(data, UINT(size));
    CArchive ar(&file, CArchive::load);
    ar.m_pDocument = &doc;
    try {
        doc.ReadEntities(ar);
    } catch (const CException&) {
        return false;
    }
    return true;
}

std::vector<BYTE> Write(CKrdDoc& doc)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    doc.WriteEntities(ar);
    ar.Close();
    return file.Detach();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    CKrdDoc doc;
    if (!Read(doc, data, size)) {
        if (doc.GetNextEntityID() != 1 || !doc.GetRootGroup()->GetMemberIDs().empty())
            __builtin_trap();
        return 0;
    }
    CKrdDoc copy;
    std::vector<BYTE> written = Write(doc);
    if (!Read(copy, written.data(), written.size()))
        __builtin_trap();
    CKrdDoc second;
    written = Write(copy);
    if (!Read(second, written.data(), written.size())
        || CountEntities(second) != CountEntities(copy))
        __builtin_trap();
    return 0;
}
