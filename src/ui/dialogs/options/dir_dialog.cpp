// The folder chooser and the new folder's name.
#include "ui/dialogs/options/dir_dialog.h"

#include "context/frame_context.h"
#include "platform/cstring_qt.h"
#include "platform/ddx.h"
#include "platform/resources.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Lets the user walk through the folders on disk and returns the one shown when OK is pressed. The
// start folder, a double click, a chosen place and a newly made folder all go through ShowFolder,
// which sets m_folder and refills the list. m_result takes over m_folder only in OnOK, so a
// cancelled dialog still answers with the start folder.
constexpr int kNameText = 7099;
constexpr int kPathText = 7150;
// This is an ordinary row of the list: OnFolderOpened appends it to the path like any name, and
// Cleaned then resolves it.
constexpr const char* kUp = "..";

// Makes the path absolute and resolves "." and ".." in the text alone, without following symbolic
// links: "/data/a/.." becomes "/data".
QString Cleaned(const QString& folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

} // namespace

CKdDirDialog::CKdDirDialog(
    const char* templateName, const CString& startFolder, const CString& title, CWnd* parent)
    : CDialog(templateName, parent)
    , m_templateName(templateName)
    , m_folder(startFolder)
    , m_result(startFolder)
    , m_title(title)
{
    OnNotification(kFolders, LBN_DBLCLK, [this] { OnFolderOpened(); });
    OnNotification(kPlaces, CBN_SELCHANGE, [this] { OnPlaceChosen(); });
    OnClicked(kCreateNew, [this] { OnCreateNew(); });
}

BOOL CKdDirDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_title.IsEmpty())
        SetWindowText(m_title);
    if (auto* places = dynamic_cast<CComboBox*>(GetDlgItem(kPlaces))) {
        places->ResetContent();
        places->AddString("/");
        places->AddString(FromQString(QDir::homePath()));
    }
    // A start folder that is gone shows the nearest folder above it that
    // is there.
    QString start = ToQString(m_folder);
    if (start.isEmpty())
        start = QDir::homePath();
    start = Cleaned(start);
    // With only "/data" present, "/data/a/b" is tried as "/data/a" and then as "/data". The test
    // against the root ends the climb.
    while (!QFileInfo(start).isDir() && start != QDir::rootPath())
        start = Cleaned(start + "/..");
    if (!QFileInfo(start).isDir())
        start = QDir::rootPath();
    ShowFolder(FromQString(start));
    GetFrameContext().CenterWindowOnFrame(this);
    return TRUE;
}

void CKdDirDialog::ShowFolder(const CString& folder)
{
    // Set before the list is looked up, so the folder is right even if the template has no list.
    m_folder = folder;
    SetDlgItemText(kFolderText, folder);
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(kFolders));
    if (!list)
        return;
    list->ResetContent();
    const QDir dir(ToQString(folder));
    if (!dir.isRoot())
        list->AddString(kUp);
    // Qt's own "." and ".." are left out because the up row was added above. Hidden folders are
    // not listed, as the filter does not ask for them.
    const QStringList names
        = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names)
        list->AddString(FromQString(name));
}

void CKdDirDialog::OnFolderOpened()
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(kFolders));
    // A missing list counts as no selection, so one test covers both cases.
    const int row = list ? list->GetCurSel() : LB_ERR;
    if (row == LB_ERR)
        return;
    CString name;
    list->GetText(row, name);
    const QString next = Cleaned(ToQString(m_folder) + "/" + ToQString(name));
    // The folder may have gone since the list was filled; the one shown then stays.
    if (QFileInfo(next).isDir())
        ShowFolder(FromQString(next));
}

void CKdDirDialog::OnPlaceChosen()
{
    auto* places = dynamic_cast<CComboBox*>(GetDlgItem(kPlaces));
    const int row = places ? places->GetCurSel() : CB_ERR;
    if (row == CB_ERR)
        return;
    CString place;
    places->GetLBText(row, place);
    if (QFileInfo(ToQString(place)).isDir())
        ShowFolder(place);
}

// The new folder is made inside the folder shown, named from there, never
// from the program's own working folder (which stays as it was).
void CKdDirDialog::OnCreateNew()
{
    CDirNameDlg names(this);
    names.m_path = GetFolderPath();
    const BOOL modal = GetFrameContext().SetModalActive(TRUE);
    const int answer = names.DoModal();
    GetFrameContext().SetModalActive(modal);
    names.m_name.Trim();
    if (answer != IDOK || names.m_name.IsEmpty())
        return;
    const QDir parent(ToQString(names.m_path));
    // The name is resolved against the folder shown, so "new" inside "/data" gives "/data/new".
    // mkpath makes missing folders in between and also succeeds for a folder that already exists,
    // which is then simply shown.
    const QString made = Cleaned(parent.absoluteFilePath(ToQString(names.m_name)));
    if (!QDir().mkpath(made))
        return;
    m_created = FromQString(made);
    ShowFolder(m_created);
}

CString CKdDirDialog::GetFolderPath() const
{
    // While the window exists the answer follows the browsing; afterwards it is what OnOK
    // recorded.
    if (GetSafeHwnd())
        return m_folder;
    return m_result;
}

void CKdDirDialog::OnOK()
{
    // Recorded before the base call closes the dialog, because GetFolderPath reads m_result once
    // the window is gone.
    m_result = m_folder;
    CDialog::OnOK();
}

CDirNameDlg::CDirNameDlg(CWnd* parent)
    : CDialog(IDD, parent)
{
    // Favorites has nothing to do.
    OnClicked(10681, [] {});
}

void CDirNameDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // The path is for display only: it goes out to the control and is never read back.
    if (!dx->m_bSaveAndValidate)
        SetDlgItemText(kPathText, m_path);
    DDX_Text(dx, kNameText, m_name);
}
