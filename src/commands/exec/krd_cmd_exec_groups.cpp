// Group Define and Group Explode (the selection bound under one group key or
// freed of its keys), Explode and Vector Convert (selected objects replaced
// by plain ones).
#include "commands/exec/exec_lines_support.h"
#include "commands/exec/krd_cmd_exec.h"

#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/explode_primitives.h"
#include "entities/group.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace exec_lines;

namespace {

constexpr WORD kGroupDefineCommand = 10190;
constexpr WORD kGroupExplodeCommand = 10188;
constexpr WORD kExplodeCommand = 10437;

// Dimensions, symbols, points and arrows.
constexpr char kExplodeKinds[] = { 75, 74, 77, 80, 76, 81, 79, 78, 26, 70, 24, 0 };
// The curved kinds, texts, text arcs, hatches, text art and type 6 (a text
// arc stays as it is until its layout is built).
constexpr char kVectorKinds[] = { 16, 4, 11, 12, 2, 7, 5, 3, 22, 17, 43, 91, 6, 0 };

} // namespace

void CKrdCmdExec::GroupDefine()
{
    if (!m_document)
        return;
    CKrdDoc& doc = *m_document;
    const std::vector<int> selected = SelectedIds(doc, true);
    if (selected.empty())
        return;
    // With every key in use the entities get none.
    const WORD key = doc.AllocGroupKey();
    doc.MarkGroupKeyUsed(key);
    for (const int id : selected) {
        // The keys as they were come back with Undo.
        SaveForUndo(id);
        doc.SetEntityGroupKey(id, key);
        if (CEntity* entity = doc.GetEntity(id))
            entity->InvalidateInViews(nullptr, 0);
    }
    RecordUndoStep(kGroupDefineCommand);
}

void CKrdCmdExec::GroupExplode()
{
    if (!m_document)
        return;
    CKrdDoc& doc = *m_document;
    const std::vector<int> selected = SelectedIds(doc, true);
    if (selected.empty())
        return;
    doc.SetReferencePoints(nullptr, 0);
    std::vector<WORD> keys;
    for (const int id : selected) {
        const WORD key = doc.GetEntityGroupKey(id);
        if (key != 0 && std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    }
    if (!keys.empty()) {
        // Every member of each key group loses the key, selected or not:
        // each is saved first so that Undo gives it back.
        std::vector<int> members;
        doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, 0, nullptr, FALSE);
        while (CEntity* entity = doc.NextWalkEntity())
            if (std::find(keys.begin(), keys.end(), WORD(entity->GetGroupKey())) != keys.end())
                members.push_back(entity->GetID());
        doc.EndEntityWalk(nullptr);
        for (const int id : members)
            SaveForUndo(id);
        for (const WORD key : keys)
            doc.FreeGroupKey(key, TRUE);
        for (const int id : members)
            if (CEntity* entity = doc.GetEntity(id))
                entity->InvalidateInViews(nullptr, 0);
    }
    doc.DeselectAll(0);
    if (!keys.empty())
        RecordUndoStep(kGroupExplodeCommand);
}

void CKrdCmdExec::ExplodeOrVectorize(WORD command, bool ownStep)
{
    if (!m_document)
        return;
    CKrdDoc& doc = *m_document;
    const char* kinds = command == kExplodeCommand ? kExplodeKinds : kVectorKinds;
    doc.DeselectAll(8);
    const int firstNew = doc.GetNextEntityID();
    const std::vector<int> selected = SelectedIds(doc, true);
    std::vector<int> candidates;
    for (const int id : selected)
        if (std::strchr(kinds, doc.GetEntityType(id)) && doc.GetEntityType(id) != 0)
            candidates.push_back(id);
    if (candidates.empty())
        return;

    // One entity at a time, so that each one the converter replaced (and
    // only such a one) is erased.
    std::vector<int> converted;
    for (const int id : candidates) {
        for (const int other : selected)
            if (CEntity* entity = doc.GetEntity(other))
                entity->SetMark(BYTE(other == id ? entity->GetMark() | 1 : entity->GetMark() & ~1));
        // What an earlier one was turned into is not converted again.
        for (int made = firstNew; made < doc.GetNextEntityID(); ++made)
            if (CEntity* entity = doc.GetEntity(made))
                entity->SetMark(BYTE(entity->GetMark() & ~1));
        const int before = doc.GetNextEntityID();
        ExplodeToPrimitives(kinds, kExplodeSelectedOnly, &doc);
        if (doc.GetNextEntityID() > before)
            converted.push_back(id);
    }
    // The entities the converter did not replace stay selected.
    for (const int id : selected)
        if (CEntity* entity = doc.GetEntity(id); entity && !entity->IsErased())
            entity->SetMark(BYTE(entity->GetMark() | 1));
    if (doc.GetNextEntityID() == firstNew)
        return;
    for (const int id : converted) {
        CEntity* entity = doc.GetEntity(id);
        if (!entity)
            continue;
        entity->InvalidateInViews(nullptr, 0);
        if (!entity->IsErased())
            doc.SetEntityDeleted(id, kErased);
        entity->SetMark(0);
    }
    for (int id = firstNew; id < doc.GetNextEntityID(); ++id) {
        CEntity* entity = doc.GetEntity(id);
        if (!entity || entity->IsErased())
            continue;
        doc.SetEntityFlags(id, 1);
        doc.SetEntityDeleted(id, kCreated);
        entity->InvalidateInViews(nullptr, 0);
    }
    doc.RebuildSelection();
    if (ownStep)
        RecordUndoStep(command);
    doc.SetModifiedFlag(TRUE);
}
