// Command tables and update requests.
#include "platform/cmd_target.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

namespace {

// A Notification entry matches on its own code alone, so one registered with code 0 also answers
// CN_COMMAND.
bool Answers(const CommandMap::Entry& e, int code)
{
    switch (e.kind) {
    case CommandMap::Kind::Command:
    case CommandMap::Kind::CommandWithResult:
        return code == CN_COMMAND;
    case CommandMap::Kind::Update:
        return code == CN_UPDATE_COMMAND_UI;
    case CommandMap::Kind::Notification:
        return code == e.code;
    }
    return false;
}

} // namespace

CommandMap::CommandMap(const CommandMap* base, std::initializer_list<Entry> entries)
    : m_base(base)
    , m_entries(entries)
{
    BuildIndex();
}

CommandMap::CommandMap(const CommandMap* base, std::vector<Entry> entries)
    : m_base(base)
    , m_entries(std::move(entries))
{
    BuildIndex();
}

void CommandMap::BuildIndex()
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        if (e.firstId > e.lastId)
            continue; // answers no id
        // Indexes go in ascending, so `m_ranges` stays in table order, which lets Find stop early.
        if (e.firstId == e.lastId)
            m_singles.push_back({ e.firstId, i });
        else
            m_ranges.push_back(i);
    }
    // Stable, so entries sharing an id keep their table order and Find meets the earliest first.
    std::stable_sort(m_singles.begin(), m_singles.end(),
        [](const IdSlot& a, const IdSlot& b) { return a.id < b.id; });
}

// The first entry in table order whose ids hold `id` and whose kind answers
// `code`: the first such entry of that one id, unless an entry spanning a
// range comes before it.
const CommandMap::Entry* CommandMap::Find(UINT id, int code) const
{
    // The table size stands for "none found". With id 5 alone at index 3 and a range 1 to 10 at
    // index 1, `best` becomes 3 and then 1, so the range wins; were the range at index 4, the loop
    // below would stop before it.
    std::size_t best = m_entries.size();
    auto it = std::lower_bound(m_singles.begin(), m_singles.end(), id,
        [](const IdSlot& slot, UINT value) { return slot.id < value; });
    for (; it != m_singles.end() && it->id == id; ++it) {
        if (Answers(m_entries[it->index], code)) {
            best = it->index;
            break;
        }
    }
    for (std::size_t index : m_ranges) {
        if (index >= best)
            break;
        const Entry& e = m_entries[index];
        if (id >= e.firstId && id <= e.lastId && Answers(e, code)) {
            best = index;
            break;
        }
    }
    return best < m_entries.size() ? &m_entries[best] : nullptr;
}

const CommandMap* CCmdTarget::GetCommandMap() const
{
    // The end of every chain that leads here: its null base stops the walk in OnCmdMsg.
    static const CommandMap map(nullptr, {});
    return &map;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // Goes from the most derived table to its bases, so a derived class's entry hides a base entry
    // for the same id and code.
    for (const CommandMap* map = GetCommandMap(); map; map = map->base()) {
        const CommandMap::Entry* entry = map->Find(id, code);
        if (!entry)
            continue;
        // A query names this object as the target and returns before any handler runs.
        if (handlerInfo) {
            handlerInfo->pTarget = this;
            return TRUE;
        }
        if (code == CN_UPDATE_COMMAND_UI) {
            auto* ui = static_cast<CCmdUI*>(extra);
            // Cleared first so that only this handler's ContinueRouting counts. If it is called,
            // the result is FALSE and the caller may try another target; the base tables are not
            // searched further.
            ui->m_bContinueRouting = FALSE;
            entry->call(*this, id, extra);
            return !ui->m_bContinueRouting;
        }
        // The handler may destroy this object: nothing of it is used after.
        return entry->call(*this, id, extra);
    }
    return FALSE;
}

void CCmdUI::Enable(BOOL)
{
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int)
{
}

void CCmdUI::SetRadio(BOOL)
{
}

void CCmdUI::SetText(const char*)
{
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler)
{
    if (!target || m_nID == 0)
        return FALSE;
    // Forgets an earlier request's Enable, as one object may be used for several updates.
    m_bEnableChanged = FALSE;
    const BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // No handler decided the state, so a CN_COMMAND query does. The item may end up enabled while
    // the function still returns FALSE, since `handled` covers the update request only.
    if (disableIfNoHandler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info;
        Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return handled;
}

void CTestCmdUI::Enable(BOOL on)
{
    // Does not call the base, so it must set the flag itself; otherwise DoUpdate would overwrite
    // the handler's choice with the result of its query.
    m_bEnabled = on ? TRUE : FALSE;
    m_bEnableChanged = TRUE;
}
