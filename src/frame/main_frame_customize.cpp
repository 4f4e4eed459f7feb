// The user's own tool bars, made, named, deleted and brought back at the next
// start, and the Customize window that edits them.
#include "frame/main_frame.h"
#include "platform/doc_template.h"
#include "platform/menu.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/win_app.h"
#include "ui/dialogs/customize/customize_window.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace {

constexpr const char* kUserBarsSection = "User Defined ToolBars";
constexpr const char* kStateSection = "CustTool-State";
// More bars than this are not the program's: the count is cut there.
constexpr int kMaxUserBars = 100;

void RefuseEmptyName()
{
    AfxMessageBox("A tool bar needs a name.", MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

void CMainFrame::OnCustomize()
{
    // A closed window can leave its object behind, so the handle is tested as well as the pointer,
    // and the window is made anew when either is missing.
    if (!m_customizeWindow || !m_customizeWindow->GetSafeHwnd()) {
        m_customizeWindow = nullptr;
        m_customizeWindow = CreateCustomizeWindow(*this);
        if (!m_customizeWindow)
            return;
    }
    ShowCustomizeWindow(*m_customizeWindow);
}

void CMainFrame::LoadUserToolBars()
{
    m_nextUserBarName = std::max(1, int(GetProfileInt(kUserBarsSection, "Next Name", 1)));
    // A negative count gives no bars and 250 gives 100.
    const int count
        = std::clamp(int(GetProfileInt(kUserBarsSection, "Bar Count", 0)), 0, kMaxUserBars);
    for (int i = 0; i < count; ++i) {
        auto bar = std::make_unique<CUserDefinedToolBar>();
        // The id comes from the bars already held, not from i, so a bar that cannot be made leaves
        // no gap: if the second of three fails, the third takes kFirstId + 1. DeleteUserToolBar
        // keeps index and id in step the same way.
        if (!bar->CreateBar(this, CUserDefinedToolBar::kFirstId + UINT(m_userBars.size()), nullptr))
            continue;
        FloatControlBar(bar.get(), CPoint(0, 0));
        ShowControlBar(bar.get(), FALSE, FALSE);
        m_userBars.push_back(std::move(bar));
    }
}

void CMainFrame::SaveUserToolBars() const
{
    ProfileWriteBatch batch;
    WriteProfileInt(kUserBarsSection, "Bar Count", int(m_userBars.size()));
    WriteProfileInt(kUserBarsSection, "Next Name", m_nextUserBarName);
}

// Hands out the name and moves the counter on at once, so 4 gives Custom 4 and leaves 5. The
// number is not given back when the bar is refused or deleted, and it reaches the profile only
// through SaveUserToolBars.
CString CMainFrame::TakeUserToolBarName()
{
    CString name;
    name.Format("Custom %d", m_nextUserBarName++);
    return name;
}

// The frame owns the bar through m_userBars; the pointer returned is only lent and ends with
// DeleteUserToolBar. An empty name or a failed creation gives null and leaves the list and the
// stored count as they were.
CUserDefinedToolBar* CMainFrame::NewUserToolBar(const CString& name, CPoint at)
{
    if (name.IsEmpty()) {
        RefuseEmptyName();
        return nullptr;
    }
    auto bar = std::make_unique<CUserDefinedToolBar>();
    // A new bar starts with the placeholder alone, whatever an earlier bar
    // of its id left in the profile.
    bar->SetRestoreFlag(FALSE);
    if (!bar->CreateBar(this, CUserDefinedToolBar::kFirstId + UINT(m_userBars.size()), name))
        return nullptr;
    bar->SetRestoreFlag(TRUE);
    FloatControlBar(bar.get(), at);
    ShowControlBar(bar.get(), TRUE, FALSE);
    // Taken before the move, which leaves bar empty.
    CUserDefinedToolBar* made = bar.get();
    m_userBars.push_back(std::move(bar));
    {
        ProfileWriteBatch batch;
        made->RecalcBarLayout();
        made->OnToolbarChange();
        // Counted once it is there.
        WriteProfileInt(kUserBarsSection, "Bar Count", int(m_userBars.size()));
    }
    return made;
}

BOOL CMainFrame::RenameUserToolBar(CUserDefinedToolBar& bar, const CString& name)
{
    if (name.IsEmpty()) {
        RefuseEmptyName();
        return FALSE;
    }
    bar.SetWindowText(name);
    bar.SaveState(bar.GetStateSection());
    return TRUE;
}

// Bars are found by address, so null or a bar not in the list changes nothing. With four bars,
// deleting the second wipes the stored state of the fourth id, then the third and fourth bars take
// the second and third ids.
void CMainFrame::DeleteUserToolBar(CUserDefinedToolBar* bar)
{
    const auto it = std::find_if(m_userBars.begin(), m_userBars.end(),
        [bar](const std::unique_ptr<CUserDefinedToolBar>& b) { return b.get() == bar; });
    if (it == m_userBars.end())
        return;
    ProfileWriteBatch batch;
    // The keys of the last id go: the bars after this one move down onto
    // the ids before them and save their buttons there.
    m_userBars.back()->DeleteState(kStateSection);
    std::unique_ptr<CUserDefinedToolBar> gone = std::move(*it);
    m_userBars.erase(it);
    // The bar must be gone before the renumbering, because the next one takes over its id.
    gone.reset();
    // Going upward, each bar moves onto an id just freed by the one before it, so two live bars
    // never share one. Bars ahead of the deleted one keep their id and are not saved again.
    for (std::size_t i = 0; i < m_userBars.size(); ++i) {
        CUserDefinedToolBar& b = *m_userBars[i];
        const UINT id = CUserDefinedToolBar::kFirstId + UINT(i);
        if (UINT(b.GetDlgCtrlID()) != id) {
            b.SetDlgCtrlID(int(id));
            b.OnToolbarChange();
        }
    }
    WriteProfileInt(kUserBarsSection, "Bar Count", int(m_userBars.size()));
    RecalcLayout();
}

// --- Menus ---------------------------------------------------------------------------

CMenu* CMainFrame::GetDrawingMenuBar() const
{
    // The first multi-document template with a live shared menu wins; the menu stays the
    // template's.
    if (CWinApp* app = AfxGetApp()) {
        POSITION pos = app->GetFirstDocTemplatePosition();
        while (pos)
            if (auto* tmpl = dynamic_cast<CMultiDocTemplate*>(app->GetNextDocTemplate(pos));
                tmpl && IsMenu(tmpl->m_hMenuShared))
                return CMenu::FromHandle(tmpl->m_hMenuShared);
    }
    return nullptr;
}

void CMainFrame::LoadMenuFile()
{
    CMenu* bar = GetDrawingMenuBar();
    if (!bar)
        return;
    // The menus as the program makes them, from their template: what Reset
    // gives back (the live menus may hold what an earlier file made).
    UINT resource = 0;
    if (CWinApp* app = AfxGetApp()) {
        POSITION pos = app->GetFirstDocTemplatePosition();
        while (pos && !resource)
            if (auto* tmpl = dynamic_cast<CMultiDocTemplate*>(app->GetNextDocTemplate(pos)))
                resource = tmpl->GetResourceId();
    }
    CMenu shipped;
    if (!resource || !shipped.LoadMenu(resource))
        return;
    // Taken before the file is opened, so ResetMenus has its menus even when there is no file or
    // it cannot be parsed.
    m_menuSnapshot = SnapshotMenuBar(shipped);
    QFile file(QString::fromUtf8(ProfileFolderFile("ZTMENU.SYS").GetString()));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    CString error;
    const std::optional<std::vector<MenuRecord>> records = ParseMenuScript(
        std::string(bytes.constData(), std::size_t(bytes.size())), ProgramCommandNames(), &error);
    if (!records) {
        AfxMessageBox(
            error + "\nThe menus stay as the program made them.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A file without records leaves the menus alone instead of emptying the bar.
    if (records->empty())
        return;
    RebuildMenuBar(*bar, *records);
    UpdateMenuShortcuts();
}

BOOL CMainFrame::SaveMenuFile() const
{
    CMenu* bar = GetDrawingMenuBar();
    if (!bar)
        return FALSE;
    const std::string text = MenuScriptText(SnapshotMenuBar(*bar), ProgramCommandNames());
    // QSaveFile writes beside the target and replaces it only in commit, which fails if a write
    // failed; the earlier file then stays whole.
    QSaveFile file(QString::fromUtf8(UserConfigFile("ZTMENU.SYS").GetString()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return FALSE;
    file.write(text.data(), qint64(text.size()));
    return file.commit();
}

BOOL CMainFrame::ResetMenus()
{
    CMenu* bar = GetDrawingMenuBar();
    if (!bar || m_menuSnapshot.empty())
        return FALSE;
    RebuildMenuBar(*bar, m_menuSnapshot);
    // Without this the next start would read the file and bring the changed menus back.
    QFile::remove(QString::fromUtf8(ProfileFolderFile("ZTMENU.SYS").GetString()));
    UpdateMenuShortcuts();
    return TRUE;
}
