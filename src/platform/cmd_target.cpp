// Command tables and update requests.
#include "platform/cmd_target.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const CommandMap::Entry* CommandMap::Find(UINT id, int code) const
{
    for (const Entry& e : m_entries) {
        if (id < e.firstId || id > e.lastId)
            continue;
        switch (e.kind) {
        case Kind::Command:
        case Kind::CommandWithResult:
            if (code == CN_COMMAND)
                return &e;
            break;
        case Kind::Update:
            if (code == CN_UPDATE_COMMAND_UI)
                return &e;
            break;
        case Kind::Notification:
            if (code == e.code)
                return &e;
            break;
        }
    }
    return nullptr;
}

const CommandMap* CCmdTarget::GetCommandMap() const
{
    static const CommandMap map(nullptr, {});
    return &map;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    for (const CommandMap* map = GetCommandMap(); map; map = map->base()) {
        const CommandMap::Entry* entry = map->Find(id, code);
        if (!entry)
            continue;
        if (handlerInfo) {
            handlerInfo->pTarget = this;
            return TRUE;
        }
        if (code == CN_UPDATE_COMMAND_UI) {
            auto* ui = static_cast<CCmdUI*>(extra);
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
    m_bEnableChanged = FALSE;
    const BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (disableIfNoHandler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info;
        Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return handled;
}

void CTestCmdUI::Enable(BOOL on)
{
    m_bEnabled = on ? TRUE : FALSE;
    m_bEnableChanged = TRUE;
}
