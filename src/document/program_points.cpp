#include "document/program_points.h"

#include <map>

namespace {

std::map<const CKrdDoc*, ProgramPointList*>& Lists()
{
    static std::map<const CKrdDoc*, ProgramPointList*> lists;
    return lists;
}

} // namespace

void SetProgramPointList(const CKrdDoc* document, ProgramPointList* list)
{
    if (!document)
        return;
    if (list)
        Lists()[document] = list;
    else
        Lists().erase(document);
}

ProgramPointList* GetProgramPointList(const CKrdDoc* document)
{
    const auto found = Lists().find(document);
    return found == Lists().end() ? nullptr : found->second;
}
