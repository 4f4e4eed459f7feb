// A change the user makes to the drawing outside any command's run (a colour
// picked from a palette, a line style chosen from a menu, a fill button) as
// one undo step of its own.
#pragma once

#include "platform/types.h"

#include <vector>

class CEntity;
class CKrdDoc;

class DirectChangeStep {
public:
    // The running command's journal is set aside until the step is recorded.
    DirectChangeStep(CKrdDoc& document, WORD command);
    // Records what was journalled as the step (nothing when nothing was) and
    // gives the running command its journal back.
    ~DirectChangeStep();
    DirectChangeStep(const DirectChangeStep&) = delete;
    DirectChangeStep& operator=(const DirectChangeStep&) = delete;

    // Saves the entity as it is now, once a step, before its first change.
    void Changing(CEntity* entity);
    // An entity the step made, and one it erased (hidden until Undo).
    void Created(int id);
    void Erased(int id);
    // Around a change that may replace the entity by new ones (a plain line
    // made a smart line, a shape made lines): KeepCopy keeps its present
    // state aside (hidden, the copy's id; 0 when none could be made); Settle
    // then journals the change in place, or the entity erased and what
    // replaced it (the entities from `firstNewId` on), the copy then gone.
    int KeepCopy(CEntity* entity);
    void Settle(CEntity* entity, int copy, int firstNewId);
    // Whether anything was journalled.
    bool Changed() const { return m_changed; }

private:
    CKrdDoc& m_document;
    WORD m_command;
    std::vector<int> m_kept;
    bool m_changed = false;
};
