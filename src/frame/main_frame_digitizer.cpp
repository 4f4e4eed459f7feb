// Digitizer menus: tablet areas whose command areas run commands, made by
// pen presses on the tablet or from points picked in a drawing, kept in
// .DGM files and brought back at the next start.
#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "frame/main_frame.h"
#include "geometry/command_names.h"
#include "platform/dialog.h"
#include "platform/file_dialog.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "scripting/kd_cmd.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

constexpr WORD kCreateCommand = 10446;
constexpr WORD kCloseCommand = 10447;
constexpr WORD kSaveCommand = 10448;
constexpr WORD kAddCommand = 10449;
constexpr WORD kRemoveCommand = 10450;
constexpr WORD kLoadCommand = 10452;
constexpr WORD kItemCommand = 10453;
constexpr WORD kDesktopToTop = 10455;
constexpr int kOrdinaryStart = 0x0008;

constexpr UINT kInvalidCommandMessage = 64298; // "Given command not valid. ..."
constexpr UINT kNotSavedMessage = 64381; // "Digitizer menu not saved. Save it?"
constexpr UINT kNoContextMessage = 64349; // "Could not open digitizer context"
constexpr UINT kUnreadableMenuMessage = 64296; // "... cannot be read ...: %s"
constexpr UINT kUnsavedMenuMessage = 64297; // "... could not be saved ...: %s"

constexpr const char* kSection = "Digitizer Menu";
constexpr const char* kFilter = "Digitizer menu (*.DGM)|*.DGM;*.dgm||";

// The pick modes: what the next tablet press of a menu does.
enum PickMode {
    kRunCommand = 0,
    kDefineMenu = 1,
    kSaveMenu = 2,
    kCloseMenu = 4,
    kPlaceMenu = 5,
    kItemArea = 6,
    kRemoveItem = 7,
    kAddItem = 8,
};

// Cuts toward zero, so 12.9 gives 12 and -12.9 gives -12, where rounding down would give -13.
LONG Trunc(double v)
{
    return LONG(std::trunc(v));
}

// How a new menu is made (template 4076).
class CDigitizerMenuDlg : public CDialog {
public:
    explicit CDigitizerMenuDlg(int mode)
        : CDialog(4076, nullptr)
        , m_mode(mode)
    {
    }
    int m_mode;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        CheckRadioButton(
            CMainFrame::kFromDigitizer, CMainFrame::kFromDrawing, CMainFrame::kFromDigitizer);
        return TRUE;
    }
    void OnOK() override
    {
        const int checked
            = GetCheckedRadioButton(CMainFrame::kFromDigitizer, CMainFrame::kFromDrawing);
        if (checked)
            m_mode = checked;
        CDialog::OnOK();
    }
};

// The command of one command area (template 4100): Continue takes a known
// command's name, Done ends the adding.
class CDigitizerCommandDlg : public CDialog {
public:
    static constexpr int IDC_COMMAND = 6717;
    static constexpr int IDC_CONTINUE = 6718;
    static constexpr int IDC_DONE = 6719;

    CDigitizerCommandDlg()
        : CDialog(4100, nullptr)
    {
        OnClicked(IDC_CONTINUE, [this] { Continue(); });
        OnClicked(IDC_DONE, [this] { EndDialog(IDCANCEL); });
    }
    CString m_command;

protected:
    // Enter is Continue.
    void OnOK() override { Continue(); }

private:
    void Continue()
    {
        CString text;
        GetDlgItemText(IDC_COMMAND, text);
        std::string word(text.GetString());
        if (word.size() > CKdCmd::kMostLine)
            word.resize(CKdCmd::kMostLine);
        const std::size_t first = word.find_first_not_of(" \t");
        word = first == std::string::npos ? std::string() : word.substr(first);
        word = word.substr(0, word.find_first_of(" \t"));
        if (word.empty() || LookupCommandId(word.c_str(), 0) == 0) {
            CMainFrame* frame = GetMainFrame();
            // The old value is put back rather than FALSE, because OnDigitizerMenuCommand has
            // already set the flag for this dialog and still needs it after the message.
            const BOOL was = frame ? frame->SetModalActive(TRUE) : FALSE;
            AfxMessageBox(kInvalidCommandMessage, MB_OK | MB_ICONEXCLAMATION);
            if (frame)
                frame->SetModalActive(was);
            return;
        }
        m_command = word.c_str();
        EndDialog(IDOK);
    }
};

void Tell(UINT id, const char* fallback, const CString& path, const CString& why)
{
    CString text;
    text.Format(LoadStringOr(id, fallback).GetString(), path.GetString(), why.GetString());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

// The pointer goes into the vector, so it must not be kept across AddDigitizerMenu, whose
// push_back may move the entries.
CMainFrame::DigitizerMenu* CMainFrame::CurrentDigitizerMenu()
{
    if (m_currentMenu < 0 || m_currentMenu >= int(m_digitizerMenus.size()))
        return nullptr;
    return &m_digitizerMenus[std::size_t(m_currentMenu)];
}

// The steps that finish a pick call this before any check of their own, so one that fails leaves
// no half-made pick behind and the next press runs commands again. It empties m_picks, so points
// handed on from there must be copied first.
void CMainFrame::ResetDigitizerPicks()
{
    m_pickMode = kRunCommand;
    m_picks.clear();
}

// Without a document nothing is started and the pick mode stays as it was; callers that need the
// mode even then set it themselves.
BOOL CMainFrame::StartDigitizerCommand(WORD command, int pickMode)
{
    CKrdDoc* doc = GetCurrentDocument();
    if (!doc)
        return FALSE;
    GetAppContext().StartCommand(*doc, command, kOrdinaryStart);
    m_pickMode = pickMode;
    m_picks.clear();
    return TRUE;
}

// Ends the command only while it is still the document's current one, so another command started
// since then is not disturbed.
void CMainFrame::EndDigitizerCommand(WORD command)
{
    CKrdDoc* doc = GetCurrentDocument();
    if (doc && doc->GetCurrentCommand() == command)
        doc->ExecuteCommand(command, 0);
}

// Opens a tablet context of its own for the menu and appends the entry, which becomes the current
// one. The path is only noted here; LoadDigitizerMenu reads the file. A failed open adds nothing.
BOOL CMainFrame::AddDigitizerMenu(const CString& path)
{
    TabletContextRecord r;
    if (!TabletGetDefaultContext(&r))
        return FALSE;
    CString name;
    name.Format("Menu %d", int(m_digitizerMenus.size()));
    r.name = name.GetString();
    r.options = kTabletSendsMessages;
    r.messageBase = kMenuPacketMessage;
    r.packetData = r.moveMask = kTabletPacketButtons | kTabletPacketX | kTabletPacketY;
    // Buttons come as changes, not as a state: OnMenuTabletPacket looks for the press in the high
    // word.
    r.packetMode = kTabletPacketButtons;
    r.buttonUpMask = r.buttonDownMask;
    HTABLETCTX context = TabletOpen(GetSafeHwnd(), r, TRUE);
    if (!context)
        return FALSE;
    DigitizerMenu menu;
    menu.path = path;
    menu.context = context;
    m_digitizerMenus.push_back(std::move(menu));
    m_currentMenu = int(m_digitizerMenus.size()) - 1;
    return TRUE;
}

// Reads the file of the last menu, the one AddDigitizerMenu has just appended. With a point the
// menu is shifted so that its reference point falls there; with null, as in RestoreDigitizerMenus,
// it keeps the place stored in the file.
BOOL CMainFrame::LoadDigitizerMenu(const LONG* point)
{
    ResetDigitizerPicks();
    if (point)
        EndDigitizerCommand(kLoadCommand);
    if (m_digitizerMenus.empty())
        return FALSE;
    m_currentMenu = int(m_digitizerMenus.size()) - 1;
    DigitizerMenu& menu = m_digitizerMenus.back();
    // Read into a local, so an unreadable file leaves the menu's layout unchanged.
    DigitizerMenuLayout read;
    CString why;
    if (!ReadDigitizerMenuFile(menu.path, &read, &why)) {
        const BOOL was = SetModalActive(TRUE);
        Tell(kUnreadableMenuMessage, "The digitizer menu %s cannot be read: %s.", menu.path, why);
        SetModalActive(was);
        return FALSE;
    }
    TabletContextRecord r;
    if (!TabletGetContext(menu.context, &r))
        return FALSE;
    CString name;
    name.Format("Menu %d", m_currentMenu);
    r.name = name.GetString();
    if (point) {
        // With the reference at 500,400 and a press at 700,350 the shift is 200,-50, so an origin
        // of 100,100 becomes 300,50. The items need no shift, since they are measured from the
        // menu's own corner. The wide type keeps the difference of two LONGs from overflowing.
        const long long dx = (long long)point[0] - read.refX;
        const long long dy = (long long)point[1] - read.refY;
        read.inOrgX = LONG(read.inOrgX + dx);
        read.inOrgY = LONG(read.inOrgY + dy);
        read.refX = point[0];
        read.refY = point[1];
    }
    r.inOrgX = read.inOrgX;
    r.inOrgY = read.inOrgY;
    // Equal extents and an output origin of zero give packets in tablet units counted from the
    // menu's corner, the measure the items are kept in.
    r.inExtX = r.outExtX = read.inExtX;
    r.inExtY = r.outExtY = read.inExtY;
    r.outOrgX = r.outOrgY = 0;
    menu.layout = std::move(read);
    return TabletSetContext(menu.context, r);
}

BOOL CMainFrame::SaveDigitizerMenu()
{
    ResetDigitizerPicks();
    EndDigitizerCommand(kSaveCommand);
    DigitizerMenu* menu = CurrentDigitizerMenu();
    TabletContextRecord r;
    if (!menu || !menu->open || !TabletGetContext(menu->context, &r))
        return FALSE;
    // Asked only while the menu has no path. A cancelled dialog leaves it empty, and
    // StoreDigitizerMenus then passes the menu over.
    if (menu->path.IsEmpty()) {
        CFileDialog dialog(FALSE, "DGM", "", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter, this);
        const BOOL was = SetModalActive(TRUE);
        const int answer = dialog.DoModal();
        SetModalActive(was);
        if (answer != IDOK)
            return FALSE;
        menu->path = dialog.GetPathName();
    }
    // The place and size are taken from the live context, because DefineMenuArea puts them there
    // and writes only the reference point to the layout.
    menu->layout.inOrgX = r.inOrgX;
    menu->layout.inOrgY = r.inOrgY;
    menu->layout.inExtX = r.inExtX;
    menu->layout.inExtY = r.inExtY;
    CString why;
    if (!WriteDigitizerMenuFile(menu->path, menu->layout, &why)) {
        const BOOL was = SetModalActive(TRUE);
        Tell(kUnsavedMenuMessage, "The digitizer menu could not be saved to %s: %s.", menu->path,
            why);
        SetModalActive(was);
        return FALSE;
    }
    return TRUE;
}

// The entry stays in the list with open cleared, so the indexes of the other menus keep their
// meaning.
BOOL CMainFrame::CloseDigitizerMenu()
{
    ResetDigitizerPicks();
    EndDigitizerCommand(kCloseCommand);
    DigitizerMenu* menu = CurrentDigitizerMenu();
    if (!menu)
        return FALSE;
    menu->open = FALSE;
    TabletClose(menu->context);
    menu->context = nullptr;
    return TRUE;
}

// Switches off the first used area under the press and keeps its record. A press that hits none
// still gives TRUE; FALSE means there was no menu or it had no items.
BOOL CMainFrame::RemoveDigitizerItem(LONG x, LONG y)
{
    ResetDigitizerPicks();
    EndDigitizerCommand(kRemoveCommand);
    DigitizerMenu* menu = CurrentDigitizerMenu();
    if (!menu || menu->layout.items.empty()) {
        const BOOL was = SetModalActive(TRUE);
        ::MessageBox("Command failed.", "Error", MB_OK | MB_ICONEXCLAMATION);
        SetModalActive(was);
        return FALSE;
    }
    for (DigitizerMenuItem& item : menu->layout.items) {
        if (item.used && item.Holds(x, y)) {
            item.used = FALSE;
            break;
        }
    }
    return TRUE;
}

// Runs the first used area that holds the point, so of two overlapping areas the older wins. The
// answer is FALSE in every case, also after a command has run.
BOOL CMainFrame::RunDigitizerPick(int index, LONG x, LONG y)
{
    if (index < 0 || index >= int(m_digitizerMenus.size()))
        return FALSE;
    for (const DigitizerMenuItem& item : m_digitizerMenus[std::size_t(index)].layout.items) {
        if (!item.used || !item.Holds(x, y))
            continue;
        if (CKrdDoc* doc = GetCurrentDocument()) {
            auto interpreter = std::make_unique<CKdCmd>(doc);
            interpreter->Execute(item.command.c_str());
        }
        break;
    }
    return FALSE;
}

// From-drawing points: device pixels of the active view, scaled by the
// tablet's resolution over the drawing unit, y from the client's bottom.
bool CMainFrame::DrawingPointsToTablet(const CPoint3D* points, int count, bool truncateFirst,
    std::vector<CPoint3D>* out, bool setOffsets)
{
    CKrdDoc* doc = GetCurrentDocument();
    CViewPort* view = doc ? doc->GetActiveView() : nullptr;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!view || !screen || doc->GetDrawingUnit() <= 0.0)
        return false;
    const int resX = int(kTabletUnitsPerPixel * screen->logicalDotsPerInchX());
    const int resY = int(kTabletUnitsPerPixel * screen->logicalDotsPerInchY());
    const double unit = doc->GetDrawingUnit();
    std::vector<POINT> pixels(static_cast<std::size_t>(count));
    view->WorldToDevicePoints(points, pixels.data(), count);
    CRect client;
    GetClientRect(&client);
    const long long height = client.bottom;
    // The lower left of the first two corners becomes the zero point, and only for a new menu:
    // later items subtract the same offsets and so lie relative to it. With resX 960, unit 10 and
    // corners at pixels 100 and 300, m_offsetX is 9600 and the corners come out at 0 and 19200.
    if (setOffsets && count >= 2) {
        m_offsetX
            = int(std::trunc(double((long long)std::min(pixels[0].x, pixels[1].x) * resX) / unit));
        m_offsetY
            = int(std::trunc(double((height - std::max(pixels[0].y, pixels[1].y)) * resY) / unit));
    }
    out->clear();
    for (const POINT& p : pixels) {
        double x = double((long long)p.x * resX) / unit;
        double y = double((height - p.y) * resY) / unit;
        if (truncateFirst) {
            x = std::trunc(x);
            y = std::trunc(y);
        }
        out->push_back(CPoint3D(x - m_offsetX, y - m_offsetY, 0.0));
    }
    return true;
}

BOOL CMainFrame::DefineDigitizerMenu(const CPoint3D* points, int count)
{
    return DefineMenuArea(points, count, false);
}

BOOL CMainFrame::AddDigitizerItem(const CPoint3D* points, int count)
{
    return AddMenuItemArea(points, count, false);
}

// The first two points are opposite corners and the third is the reference point. From the tablet
// five points must be there, of which the first three are used; from a drawing three are enough.
BOOL CMainFrame::DefineMenuArea(const CPoint3D* given, int count, bool endCommand)
{
    ResetDigitizerPicks();
    if (endCommand)
        EndDigitizerCommand(kCreateCommand);
    const bool drawing = m_createMode == kFromDrawing;
    DigitizerMenu* menu = CurrentDigitizerMenu();
    TabletContextRecord r;
    if (!given || count < (drawing ? 3 : 5) || !menu || !TabletGetContext(menu->context, &r))
        return FALSE;
    std::vector<CPoint3D> points(given, given + 3);
    if (drawing && !DrawingPointsToTablet(given, 3, false, &points, true))
        return FALSE;
    // Corners 900,200 and 300,700 give origin 300,200 and extents 600 and 500, whichever was
    // picked first. From a drawing the origin comes out as 0,0, because the offsets have just been
    // subtracted.
    r.inOrgX = Trunc(std::min(points[0].x, points[1].x));
    r.inOrgY = Trunc(std::min(points[0].y, points[1].y));
    r.inExtX = r.outExtX = Trunc(std::abs(points[0].x - points[1].x));
    r.inExtY = r.outExtY = Trunc(std::abs(points[0].y - points[1].y));
    r.outOrgX = r.outOrgY = 0;
    // Two corners on one row or column make no menu.
    if (!TabletSetContext(menu->context, r)) {
        MessageBeep(MB_ICONEXCLAMATION);
        return FALSE;
    }
    // LoadDigitizerMenu lines this point up with a later press to place the menu.
    menu->layout.refX = Trunc(points[2].x);
    menu->layout.refY = Trunc(points[2].y);
    PostCommand(kItemCommand, 0);
    return TRUE;
}

// Joins two corners to the command name left by OnDigitizerMenuCommand, and refuses when there is
// none. The name is cleared once used, so each area needs a new one.
BOOL CMainFrame::AddMenuItemArea(const CPoint3D* given, int count, bool endCommand)
{
    ResetDigitizerPicks();
    if (endCommand)
        EndDigitizerCommand(kItemCommand);
    DigitizerMenu* menu = CurrentDigitizerMenu();
    if (!given || count < 2 || !menu || m_digitizerCommandText.IsEmpty())
        return FALSE;
    std::vector<CPoint3D> points(given, given + 2);
    if (m_createMode == kFromDrawing && !DrawingPointsToTablet(given, 2, true, &points, false))
        return FALSE;
    DigitizerMenuItem item;
    item.left = Trunc(std::min(points[0].x, points[1].x));
    item.right = Trunc(std::max(points[0].x, points[1].x));
    item.top = Trunc(std::max(points[0].y, points[1].y));
    item.bottom = Trunc(std::min(points[0].y, points[1].y));
    item.command = m_digitizerCommandText.GetString();
    menu->layout.items.push_back(std::move(item));
    m_digitizerCommandText = CString();
    PostCommand(kItemCommand, 0);
    return TRUE;
}

LRESULT CMainFrame::OnMenuTabletPacket(WPARAM serial, LPARAM contextParam)
{
    const auto context = reinterpret_cast<HTABLETCTX>(contextParam);
    TabletPacket packet;
    TabletContextRecord record;
    if (!TabletReadPacket(context, UINT(serial), &packet) || !TabletGetContext(context, &record))
        return 0;
    const auto found = std::find_if(m_digitizerMenus.begin(), m_digitizerMenus.end(),
        [context](const DigitizerMenu& m) { return m.context == context; });
    // Releases, and packets of contexts that belong to no menu, are left unhandled.
    if (found == m_digitizerMenus.end() || HIWORD(packet.buttons) != kTabletButtonPressed)
        return 0;
    const int index = int(found - m_digitizerMenus.begin());
    const CPoint3D point(packet.x, packet.y, 0.0);
    switch (m_pickMode) {
    case kDefineMenu: {
        m_picks.push_back(point);
        const std::size_t wanted = m_createMode == kFromDrawing ? 3 : 5;
        if (m_picks.size() >= wanted) {
            // A copy, because DefineMenuArea clears m_picks before it reads its points.
            const std::vector<CPoint3D> picks = m_picks;
            DefineMenuArea(picks.data(), int(picks.size()), true);
        }
        return 1;
    }
    case kSaveMenu:
        m_currentMenu = index;
        SaveDigitizerMenu();
        return 1;
    case kCloseMenu:
        m_currentMenu = index;
        CloseDigitizerMenu();
        return 1;
    case kPlaceMenu: {
        const LONG at[2] = { packet.x, packet.y };
        return LoadDigitizerMenu(at);
    }
    case kItemArea:
        // Both corners must come from the current menu; a press on another one is ignored and the
        // corner already picked stays.
        if (index != m_currentMenu)
            return 0;
        m_picks.push_back(point);
        if (m_picks.size() >= 2) {
            const std::vector<CPoint3D> picks = m_picks;
            AddMenuItemArea(picks.data(), int(picks.size()), true);
        }
        return 1;
    case kRemoveItem:
        m_currentMenu = index;
        RemoveDigitizerItem(packet.x, packet.y);
        return 1;
    case kAddItem:
        // This press only chooses the menu and is not a corner of the new area.
        m_currentMenu = index;
        ResetDigitizerPicks();
        EndDigitizerCommand(kAddCommand);
        PostCommand(kItemCommand, 0);
        return 1;
    default:
        m_currentMenu = index;
        return RunDigitizerPick(index, packet.x, packet.y);
    }
}

// --- Commands -------------------------------------------------------------------

void CMainFrame::OnDigitizerMenuCreate()
{
    m_createMode = kFromDigitizer;
    CDigitizerMenuDlg dialog(m_createMode);
    const BOOL was = SetModalActive(TRUE);
    const int answer = dialog.DoModal();
    SetModalActive(was);
    if (answer != IDOK)
        return;
    // Kept after the dialog: the define and item steps read it to tell tablet points from drawing
    // points.
    m_createMode = dialog.m_mode;
    if (!AddDigitizerMenu(CString())) {
        const BOOL wasBox = SetModalActive(TRUE);
        AfxMessageBox(kNoContextMessage, MB_OK | MB_ICONEXCLAMATION);
        SetModalActive(wasBox);
        return;
    }
    // Set before the start, because StartDigitizerCommand leaves the mode alone when no document
    // is open.
    m_pickMode = kDefineMenu;
    m_picks.clear();
    StartDigitizerCommand(kCreateCommand, kDefineMenu);
    if (m_createMode == kFromDrawing) {
        TabletEnable(m_digitizerMenus.back().context, FALSE);
        TabletOverlap(m_digitizerMenus.back().context, TRUE);
    }
}

void CMainFrame::OnDigitizerMenuLoad()
{
    CFileDialog dialog(TRUE, "DGM", "", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter, this);
    const BOOL was = SetModalActive(TRUE);
    const int answer = dialog.DoModal();
    SetModalActive(was);
    if (answer != IDOK)
        return;
    // Only the context is opened here. The file is read when the next press places the menu, so an
    // unreadable file is reported then.
    if (!AddDigitizerMenu(dialog.GetPathName())) {
        const BOOL wasBox = SetModalActive(TRUE);
        AfxMessageBox(kNoContextMessage, MB_OK | MB_ICONEXCLAMATION);
        SetModalActive(wasBox);
        return;
    }
    m_pickMode = kPlaceMenu;
    m_picks.clear();
    StartDigitizerCommand(kLoadCommand, kPlaceMenu);
}

// Handles one round of the adding: a command name starts the picking of its area, and
// AddMenuItemArea posts kItemCommand again once the area is in. Any other answer ends the adding,
// drops the waiting name and saves the menu.
void CMainFrame::OnDigitizerMenuCommand()
{
    CDigitizerCommandDlg dialog;
    const BOOL was = SetModalActive(TRUE);
    const int answer = dialog.DoModal();
    SetModalActive(was);
    if (answer == IDOK) {
        if (!CurrentDigitizerMenu())
            return;
        m_digitizerCommandText = dialog.m_command;
        StartDigitizerCommand(kItemCommand, kItemArea);
        m_pickMode = kItemArea;
        return;
    }
    ResetDigitizerPicks();
    m_digitizerCommandText = CString();
    EndDigitizerCommand(kItemCommand);
    SaveDigitizerMenu();
    // A menu designed from a drawing is used by loading it again.
    if (m_createMode == kFromDrawing) {
        if (DigitizerMenu* menu = CurrentDigitizerMenu()) {
            // The open flag stays set although the context is closed, so StoreDigitizerMenus still
            // writes the menu's path for the next start.
            TabletClose(menu->context);
            menu->context = nullptr;
        }
    }
}

// Mode 0 makes AddMenuItemArea take the corners as tablet points, even when the last menu was
// designed from a drawing.
void CMainFrame::OnDigitizerAddCommand()
{
    if (StartDigitizerCommand(kAddCommand, kAddItem))
        m_createMode = 0;
}

void CMainFrame::OnDigitizerRemoveCommand()
{
    StartDigitizerCommand(kRemoveCommand, kRemoveItem);
}

// Only arms the pick: the menu that gets the next press is the one closed.
void CMainFrame::OnDigitizerMenuClose()
{
    StartDigitizerCommand(kCloseCommand, kCloseMenu);
}

void CMainFrame::OnDigitizerMenuSave()
{
    StartDigitizerCommand(kSaveCommand, kSaveMenu);
}

void CMainFrame::OnBringDesktopToTop()
{
    m_desktopOnTop = !m_desktopOnTop;
    // The desktop and the menus take opposite places: a call that turns the flag on passes FALSE,
    // which takes the contexts down.
    const BOOL toTop = !m_desktopOnTop;
    for (const DigitizerMenu& menu : m_digitizerMenus)
        if (menu.open && menu.context)
            TabletOverlap(menu.context, toTop);
    if (CKrdDoc* doc = GetCurrentDocument();
        doc && doc->GetTabletMode() != 0 && doc->GetTabletContext())
        TabletOverlap(doc->GetTabletContext(), toTop);
}

void CMainFrame::OnUpdateDigitizerMenu(CCmdUI* ui)
{
    ui->Enable(!m_digitizerMenus.empty());
}

void CMainFrame::OnUpdateBringDesktopToTop(CCmdUI* ui)
{
    ui->SetCheck(m_desktopOnTop ? 1 : 0);
}

// --- The menus of the last run -----------------------------------------------------

void CMainFrame::RestoreDigitizerMenus()
{
    const int count = int(GetProfileInt(kSection, "Count", 0));
    for (int n = 1; n <= count; ++n) {
        CString key;
        key.Format("Menu%d", n);
        const CString path = GetProfileString(kSection, key, "");
        // A missing key or a context that cannot be opened skips that menu alone.
        if (path.IsEmpty() || !AddDigitizerMenu(path))
            continue;
        LoadDigitizerMenu(nullptr);
    }
}

// Open menus with a path are numbered without gaps, so entries 0 and 2 of three become Menu1 and
// Menu2 with Count 2. Keys left from a longer list are not removed, but RestoreDigitizerMenus does
// not read beyond Count.
void CMainFrame::StoreDigitizerMenus()
{
    int number = 0;
    for (std::size_t i = 0; i < m_digitizerMenus.size(); ++i) {
        if (!m_digitizerMenus[i].open)
            continue;
        if (m_digitizerMenus[i].path.IsEmpty()) {
            const BOOL was = SetModalActive(TRUE);
            const int answer = AfxMessageBox(kNotSavedMessage, MB_YESNO | MB_ICONQUESTION);
            SetModalActive(was);
            if (answer == IDYES) {
                // SaveDigitizerMenu works on the current menu, so the index is set first.
                m_currentMenu = int(i);
                SaveDigitizerMenu();
            }
        }
        if (m_digitizerMenus[i].path.IsEmpty())
            continue;
        CString key;
        key.Format("Menu%d", ++number);
        WriteProfileString(kSection, key, m_digitizerMenus[i].path);
    }
    WriteProfileInt(kSection, "Count", number);
}
