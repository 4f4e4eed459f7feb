/*
 * Remembers, for each document, where its program point list and its automation point block lie,
 * in two independent maps. Neither map owns what it points to, so whoever attached a list or block
 * must detach it with null before it or the document goes away.
 */
#include "document/program_points.h"

#include "document/automation_points.h"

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
    // Uses find rather than indexing, so asking about an unknown or null document adds no entry.
    const auto found = Lists().find(document);
    return found == Lists().end() ? nullptr : found->second;
}

namespace {

std::map<const CKrdDoc*, AutomationPointBlock*>& Blocks()
{
    static std::map<const CKrdDoc*, AutomationPointBlock*> blocks;
    return blocks;
}

} // namespace

void SetAutomationPointBlock(const CKrdDoc* document, AutomationPointBlock* block)
{
    if (!document)
        return;
    if (block)
        Blocks()[document] = block;
    else
        Blocks().erase(document);
}

AutomationPointBlock* GetAutomationPointBlock(const CKrdDoc* document)
{
    const auto found = Blocks().find(document);
    return found == Blocks().end() ? nullptr : found->second;
}
