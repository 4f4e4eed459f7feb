// The File Locations page of the Options sheet: four of the program's
// folders, typed or picked with the folder chooser.
#include "context/app_context.h"
#include "context/frame_context.h"
#include "platform/ddx.h"
#include "platform/resources.h"
#include "platform/win_app.h"
#include "ui/dialogs/options/dir_dialog.h"
#include "ui/dialogs/options_dlgs.h"
#include "ui/framework/kd_dialog.h"

namespace {

// Edits copies of four folder settings and writes them to the application context only in Commit.
// The constructor reads them, and the data exchange carries them between members and fields.
// Leaving a field records it in g_lastLocation, which outlives the page and tells the Modify
// button which folder to change.
constexpr int kDrawings = 7213;
constexpr int kSymbols = 6449;
constexpr int kClipArts = 7103;
constexpr int kImages = 7215;
constexpr int kModify = 7207;

// The location field left last; Drawings when the program starts.
int g_lastLocation = kDrawings;

// A null result also marks an id that is none of the four location fields, which OnModify uses to
// turn away whatever SetLastLocationField was given.
const char* ChangeTitle(int id)
{
    switch (id) {
    case kDrawings:
        return "Drawing Location to:";
    case kSymbols:
        return "Symbols Location to:";
    case kClipArts:
        return "ClipArt Location to:";
    case kImages:
        return "Image File Location to:";
    default:
        return nullptr;
    }
}

} // namespace

int CDirectoryPage::GetLastLocationField()
{
    return g_lastLocation;
}

void CDirectoryPage::SetLastLocationField(int id)
{
    g_lastLocation = id;
}

CDirectoryPage::CDirectoryPage()
    : COptionsPage(30758, 2)
{
    const CAppContext& app = GetAppContext();
    m_drawingDir = app.GetFolder(kDrawingDir);
    m_symbolDir = app.GetFolder(kSymbolDir);
    m_clipArtDir = app.GetFolder(kClipArtDir);
    m_imageDir = app.GetFolder(kBmpDir);
    for (int id : { kDrawings, kSymbols, kClipArts, kImages }) {
        // The id is captured by value, as the loop variable is gone by the time the handler runs.
        OnNotification(id, EN_KILLFOCUS, [this, id] { OnLocationKillFocus(id); });
        OnNotification(id, EN_CHANGE, [this] { SetModified(); });
    }
    OnClicked(kModify, [this] { OnModify(); });
}

BOOL CDirectoryPage::OnInitDialog()
{
    COptionsPage::OnInitDialog();
    UpdateData(FALSE);
    // Filling the fields can send EN_CHANGE, which marks the page as modified, so the mark is
    // cleared after the fill.
    SetModified(FALSE);
    return TRUE;
}

void CDirectoryPage::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    COptionsPage::DoDataExchange(dx);
    DDX_Text(dx, kDrawings, m_drawingDir);
    DDX_Text(dx, kSymbols, m_symbolDir);
    DDX_Text(dx, kClipArts, m_clipArtDir);
    DDX_Text(dx, kImages, m_imageDir);
}

void CDirectoryPage::OnLocationKillFocus(int id)
{
    SetModified();
    g_lastLocation = id;
    // Keeps the members in step with the fields each time one is left.
    UpdateData(TRUE);
}

void CDirectoryPage::OnModify()
{
    // Clicking the button takes the focus from the field, so OnLocationKillFocus has already noted
    // the field the user was in.
    const int id = g_lastLocation;
    const char* what = ChangeTitle(id);
    CWnd* edit = GetDlgItem(id);
    if (!what || !edit)
        return;
    const CString title = CString("   Change ") + what;
    CString start;
    // The chooser starts from the text in the field, which may differ from the folder the program
    // still uses.
    edit->GetWindowText(start);
    SetModified();
    CKdDirDialog chooser("DIRECTORY", start, title, AfxGetMainWnd());
    CFrameContext& frame = GetFrameContext();
    const BOOL modal = frame.SetModalActive(TRUE);
    const int answer = chooser.DoModal();
    frame.SetModalActive(modal);
    if (answer != IDOK)
        return;
    // The chosen folder goes into the field first, and the exchange that follows copies it to the
    // member, the same way as typed text.
    edit->SetWindowText(chooser.GetFolderPath());
    UpdateData(TRUE);
    GotoDlgCtrl(edit);
}

bool CDirectoryPage::Commit()
{
    StoreStartPage();
    // A failed exchange stops here, before any of the folders has been written.
    if (!UpdateData(TRUE))
        return false;
    CAppContext& app = GetAppContext();
    // Compared before SetFolder overwrites the old value; afterwards the two would be equal and
    // the change would go unnoticed. The frame is told last, when the new folders are in place.
    const bool symbolsMoved = app.GetFolder(kSymbolDir) != m_symbolDir;
    app.SetFolder(kDrawingDir, m_drawingDir);
    app.SetFolder(kSymbolDir, m_symbolDir);
    app.SetFolder(kClipArtDir, m_clipArtDir);
    app.SetFolder(kBmpDir, m_imageDir);
    if (symbolsMoved)
        GetFrameContext().SymbolFolderChanged();
    return true;
}
