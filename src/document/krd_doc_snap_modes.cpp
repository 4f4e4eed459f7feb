// The document's snap-mode switches kept together with the application's
// active-snap list, the no-snap switch, and the view the snap keys use.
#include "context/app_context.h"
#include "document/krd_doc.h"
#include "platform/cmd_target.h"

#include <algorithm>

// Keeps each snap switch in step with the application-wide list of active snap commands. Toggling
// adds or removes the command without duplicates, the UI update takes the switch back from a
// non-empty list, and the no-snap switch empties both.
void CKrdDoc::ToggleSnapMode(int command, int slot)
{
    if (slot < 0 || slot >= kSnapModes)
        return;
    int& mode = m_snapModes[std::size_t(slot)];
    mode = mode ? 0 : 1;
    std::vector<int>& list = GetAppContext().smartMousePriority;
    const auto listed = std::find(list.begin(), list.end(), command);
    if (mode && listed == list.end())
        list.push_back(command);
    else if (!mode && listed != list.end())
        list.erase(listed);
}

void CKrdDoc::UpdateSnapModeUI(CCmdUI* cmdUI, int slot)
{
    if (!cmdUI || slot < 0 || slot >= kSnapModes)
        return;
    std::vector<int>& list = GetAppContext().smartMousePriority;
    int& mode = m_snapModes[std::size_t(slot)];
    // ToggleSnapMode does not test the no-snap switch, so a mode turned on meanwhile is cleared
    // again here.
    if (m_snapModesCleared) {
        mode = 0;
        list.clear();
    }
    if (!list.empty())
        mode = std::find(list.begin(), list.end(), int(cmdUI->m_nID)) != list.end() ? 1 : 0;
    cmdUI->SetCheck(mode ? 1 : 0);
    cmdUI->Enable(m_snapModesCleared ? FALSE : TRUE);
}

void CKrdDoc::ToggleNoSnap()
{
    m_snapModesCleared = m_snapModesCleared ? FALSE : TRUE;
    // Turning no-snap off restores nothing: the modes it cleared stay off until they are chosen
    // again.
    if (!m_snapModesCleared)
        return;
    m_snapModes.fill(0);
    GetAppContext().smartMousePriority.clear();
}

CViewPort* CKrdDoc::GetSnapView() const
{
    return m_lastPointView ? m_lastPointView : GetActiveView();
}
