// The user's toolboxes at the main frame: read from the profile (or the
// defaults file), made with their pictures, shown, hidden, closed and made
// again, written back at close, and the work of their file, macro, program
// and executable buttons.
#include "frame/main_frame.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "geometry/file_names.h"
#include "platform/cstring_qt.h"
#include "platform/dc.h"
#include "platform/file.h"
#include "platform/global_memory.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "raster/dib_utils.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <cstring>

namespace {

constexpr const char* kToolboxesSection = "Hot Toolboxes";
// Toggle command ids count up from here by slot, so 10633 belongs to slot 2.
constexpr UINT kFirstToggle = 10631;
// Used both as the base of the toolbox windows' ids and as the base of the close commands, so
// CreateHotToolbox and OnToolboxClose have to agree on it.
constexpr UINT kFirstClose = 3304;
constexpr WORD kMacroExecute = 10124;
constexpr WORD kRunProgram = 10123;
constexpr WORD kRunExecutable = 10439;
constexpr int kStartFromToolbox = 8;
constexpr WORD kImmediate = 0x2000;
constexpr int kFromToolbox = 2;
constexpr int kFirstMacro = 20000;
constexpr std::size_t kPathLength = 259;
constexpr std::size_t kTextLength = 8;
// Toolbox bitmap files larger than this, or pictures wider or higher than
// kMaxSide, are no button pictures.
constexpr qint64 kMaxBitmapBytes = 4 * 1024 * 1024;
constexpr int kMaxSide = 4096;

// Where a toolbox's keys are read: the profile, or the defaults file.
struct ToolboxSource {
    const CString* defaults; // null: the profile

    int Int(const CString& section, const char* key, int def) const
    {
        return defaults ? int(GetPrivateProfileInt(section, key, def, *defaults))
                        : int(GetProfileInt(section, key, def));
    }
    // A missing key reads as empty text, and a longer value is cut to its first limit characters,
    // so a record never takes more than that from the profile.
    CString Text(const CString& section, const char* key, std::size_t limit) const
    {
        CString text = defaults ? GetPrivateProfileString(section, key, "", *defaults)
                                : GetProfileString(section, key, "");
        if (std::size_t(text.GetLength()) > limit)
            text = text.Left(int(limit));
        return text;
    }
};

// Sections count from 1 while slots count from 0: slot 0 is read from "Hot Tool1".
CString SectionOf(int number)
{
    CString section;
    section.Format("Hot Tool%d", number);
    return section;
}

CString KeyOf(const char* prefix, int button)
{
    CString key;
    key.Format("%s%d", prefix, button);
    return key;
}

// The toolbox image strip of the current button set.
UINT ToolboxStripId()
{
    const CAppContext& app = GetAppContext();
    if (app.largeButtons)
        return app.colorButtons ? 5303 : 5311;
    return app.colorButtons ? 5054 : 5307;
}

// The result is a null image when the strip cannot be loaded; callers test isNull() before they
// use it.
QImage LoadStripImage(UINT id)
{
    return QImage(QStringLiteral(":/tessaly/bitmaps/%1.png").arg(id))
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// On FALSE the picture is left untouched and why holds the end of a sentence, which
// MakeToolboxButtonImage puts after the file's path in its message.
BOOL ReadToolboxBitmap(const CString& path, QSize size, QImage* picture, CString* why)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead)) {
        *why = "cannot be opened";
        return FALSE;
    }
    // Tested before ReadDibFile, so an oversized file is refused without being read into memory.
    if (file.GetLength() > ULONGLONG(kMaxBitmapBytes)) {
        *why = "is too large for a button picture";
        return FALSE;
    }
    // The BMP reader checks the file header and the picture's against the
    // bytes the file holds.
    HGLOBAL dib = ReadDibFile(file);
    if (!dib) {
        *why = "is not a bitmap file";
        return FALSE;
    }
    // Both stay 0 if the lock fails, and the range test below then refuses the picture and frees
    // the handle.
    LONG width = 0;
    LONG height = 0;
    if (const void* header = GlobalLock(dib)) {
        width = GetDibWidth(header);
        height = GetDibHeight(header);
        GlobalUnlock(dib);
    }
    // A BMP stored top row first has a negative height; -16 is taken as 16 rows here.
    height = height < 0 ? -height : height;
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        GlobalFree(dib);
        *why = "is not a bitmap file";
        return FALSE;
    }
    // The whole picture, scaled to the button's image.
    QImage target(size, QImage::Format_RGB32);
    // The same grey that MakeToolboxButtonImage puts behind the text pictures.
    target.fill(QColor(0xC0, 0xC0, 0xC0));
    {
        CDC dc;
        dc.AttachImage(&target);
        const RECT to { 0, 0, size.width(), size.height() };
        const RECT from { 0, 0, width, height };
        // Width and height are scaled separately, so proportions are not kept: a 48 by 30 picture
        // on a 16 by 15 button shrinks to a third across and to half down.
        PaintDib(&dc, &to, dib, &from);
    }
    GlobalFree(dib);
    *picture = target.convertToFormat(QImage::Format_ARGB32);
    return TRUE;
}

// Null stands for a slot out of range as well as an empty one, so handlers can pass a slot
// computed from a message or command id and test only the pointer. The frame keeps ownership.
CKdHotToolBar* CMainFrame::GetToolbox(int slot) const
{
    return slot >= 0 && slot < kToolboxSlots ? m_toolboxes[std::size_t(slot)].get() : nullptr;
}

// Removes the toolbox altogether, window first and then the object. The count falls only when the
// slot was filled, so a second call for the same slot changes nothing.
void CMainFrame::DeleteToolbox(int slot)
{
    if (!GetToolbox(slot))
        return;
    CKdHotToolBar* bar = m_toolboxes[std::size_t(slot)].get();
    if (bar->GetSafeHwnd())
        bar->DestroyWindow();
    m_toolboxes[std::size_t(slot)].reset();
    --m_toolboxCount;
}

// Fills slot i from section i + 1 of the chosen source. A count of zero or less leaves the present
// toolboxes alone. The result is TRUE even if a window could not be made; such a toolbox keeps its
// slot and is still saved.
BOOL CMainFrame::LoadToolboxesFrom(CWnd* parent, int toolTips, const CString* defaults)
{
    const ToolboxSource source { defaults };
    const int count = source.Int(kToolboxesSection, "Number", 0);
    if (count <= 0)
        return TRUE;
    for (int i = 0; i < count && i < kToolboxSlots; ++i) {
        // Deleting the old toolbox lowers the count and storing the new one raises it, so reading
        // over a filled slot leaves m_toolboxCount right.
        if (GetToolbox(i))
            DeleteToolbox(i);
        const CString section = SectionOf(i + 1);
        auto bar = std::make_unique<CKdHotToolBar>();
        bar->SetShown(source.Int(section, "Show", 0) ? TRUE : FALSE);
        bar->SetNumber(i + 1);
        CString name = source.Text(section, "Name", kPathLength);
        if (name.IsEmpty())
            name.Format("%d", i + 1);
        bar->SetName(name);
        bar->SetToolCount(source.Int(section, "HotToolNo", 1));
        // The limit comes from the bar and not from the number read, so GetRecord is asked only
        // for tools the bar itself reports.
        for (int j = 0; j < bar->GetToolCount(); ++j) {
            HotToolRecord& r = bar->GetRecord(j);
            // With no key, the first button gets command 10000 and the later ones 0.
            r.command = source.Int(section, KeyOf("HotToolCmd", j + 1), j == 0 ? 10000 : 0);
            CString path = source.Text(section, KeyOf("HotToolPath", j + 1), kPathLength);
            // Expanded in place before it is stored, so the expanded path is also the one
            // SaveToolboxes writes back.
            ExpandProgramPath(path, GetAppContext().GetProgramDirectory());
            r.filePath = path.GetString();
            r.imageType = source.Int(section, KeyOf("HotToolBmpType", j + 1), 0);
            r.imageCell = source.Int(section, KeyOf("HotToolBmpID", j + 1), 0);
            r.imageText
                = source.Text(section, KeyOf("HotToolBmpText", j + 1), kTextLength).GetString();
            CString picture = source.Text(section, KeyOf("HotToolBmpPath", j + 1), kPathLength);
            ExpandProgramPath(picture, GetAppContext().GetProgramDirectory());
            r.imagePath = picture.GetString();
        }
        // The bar must be in its slot before CreateHotToolbox runs, because that method finds it
        // through GetToolbox.
        m_toolboxes[std::size_t(i)] = std::move(bar);
        ++m_toolboxCount;
        CreateHotToolbox(i, parent, toolTips);
    }
    return TRUE;
}

BOOL CMainFrame::LoadHotToolboxes(CWnd* parent, int toolTips)
{
    // Set before anything is read, and even if no toolbox is found: from here on SaveToolboxes may
    // write.
    m_toolboxesLoaded = TRUE;
    // A saved count of 0 is treated like a missing one, so a user who ended with no toolboxes gets
    // the defaults at the next load.
    if (int(GetProfileInt(kToolboxesSection, "Number", 0)) <= 0)
        return LoadHotToolboxDefaults(parent, toolTips);
    return LoadToolboxesFrom(parent, toolTips, nullptr);
}

BOOL CMainFrame::LoadHotToolboxDefaults(CWnd* parent, int toolTips)
{
    const CString defaults = GetAppContext().GetDefaultsPath();
    if (defaults.IsEmpty())
        return TRUE;
    return LoadToolboxesFrom(parent, toolTips, &defaults);
}

// TRUE does not promise a picture: an image type not handled below leaves the image as it was
// passed in, so the caller must also test it for null. The cell is the picture's place in a strip,
// and stays 0 for a picture made for one button.
BOOL CMainFrame::MakeToolboxButtonImage(
    UINT command, int slot, int button, QImage* image, int* cell, const CString* text)
{
    const CKdHotToolBar* bar = GetToolbox(slot);
    const bool large = GetAppContext().largeButtons != 0;
    // These sizes must match the image sizes CreateHotToolbox gives to SetSizes.
    const QSize size = large ? QSize(24, 23) : QSize(16, 15);
    *cell = 0;
    // Commands from 20000 up and buttons bound to a file take their picture from the toolbox
    // record; other commands look theirs up in the button tables further down.
    if (bar && button >= 0 && (command >= UINT(kFirstMacro) || bar->IsFileBound(button))) {
        const HotToolRecord& r = bar->GetRecord(button);
        switch (r.imageType) {
        case 1:
            if (r.imageCell < 0)
                return FALSE;
            *image = LoadStripImage(ToolboxStripId());
            *cell = r.imageCell;
            return !image->isNull();
        case 2: {
            *image = QImage(size, QImage::Format_ARGB32);
            image->fill(QColor(0xC0, 0xC0, 0xC0));
            // Without a text the picture stays plain grey.
            if (text) {
                QPainter p(image);
                QFont font(QString::fromUtf8(GetAppContext().defaultFont.lfFaceName));
                font.setPixelSize(12);
                font.setWeight(QFont::Medium);
                p.setFont(font);
                p.setPen(Qt::black);
                p.drawText(
                    QRect(QPoint(0, 0), size), Qt::AlignLeft | Qt::AlignVCenter, ToQString(*text));
            }
            return TRUE;
        }
        case 3: {
            QImage picture;
            CString why;
            if (!ReadToolboxBitmap(CString(r.imagePath.c_str()), size, &picture, &why)) {
                // Told, and the strip's first cell stands in.
                CString message;
                message.Format("The button picture %s %s.", r.imagePath.c_str(), why.GetString());
                AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
                *image = LoadStripImage(ToolboxStripId());
                return !image->isNull();
            }
            *image = picture;
            return TRUE;
        }
        case 4:
            if (!QFile::exists(QString::fromStdString(r.filePath)) || !GetCurrentDocument())
                return FALSE;
            *image = QImage(size, QImage::Format_ARGB32);
            image->fill(QColor(0xC0, 0xC0, 0xC0));
            return TRUE;
        default:
            return TRUE;
        }
    }
    // Reached by such a command only without a toolbox or with a negative button number; then
    // there is no record to take a picture from.
    if (command >= UINT(kFirstMacro))
        return FALSE;
    int strip = 0;
    int row = 0;
    if (!m_buttonTables.FindCommandImage(command, &strip, &row, cell))
        return FALSE;
    *image = LoadStripImage(UINT(strip));
    return !image->isNull();
}

void CMainFrame::FillToolboxImages(int slot)
{
    CKdHotToolBar* bar = GetToolbox(slot);
    if (!bar || !bar->GetSafeHwnd())
        return;
    // Bounded by both the records and the buttons really on the bar, as the two counts can differ.
    for (int j = 0; j < bar->GetToolCount() && j < bar->GetCount(); ++j) {
        const HotToolRecord& r = bar->GetRecord(j);
        const UINT command = UINT(r.command);
        const CString text(r.imageText.c_str());
        // The same test by which MakeToolboxButtonImage turns to the record; of the record's image
        // types only type 2 draws the text.
        const bool withText = command >= UINT(kFirstMacro) || bar->IsFileBound(j);
        QImage image;
        int cell = 0;
        // A button whose picture cannot be made is passed over and the rest still get theirs.
        if (MakeToolboxButtonImage(command, slot, j, &image, &cell, withText ? &text : nullptr)
            && !image.isNull())
            bar->CopyButtonImage(image, cell, j);
    }
}

// Makes the window for a toolbox already in its slot. The order matters: FillToolboxImages needs
// the window and its buttons, so it comes after CreateEx and SetButtons.
BOOL CMainFrame::CreateHotToolbox(int slot, CWnd* parent, int toolTips)
{
    CKdHotToolBar* bar = GetToolbox(slot);
    if (!bar)
        return FALSE;
    std::vector<UINT> commands;
    for (int j = 0; j < bar->GetToolCount(); ++j)
        commands.push_back(UINT(bar->GetRecord(j).command));
    const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT | CBRS_FLYBY
        | CBRS_SIZE_DYNAMIC | (toolTips ? CBRS_TOOLTIPS : 0);
    // The window id tells the slot: slot 2 gets 3306, and OnToolboxClose subtracts the same base
    // to get back to 2.
    if (!bar->CreateEx(
            parent ? parent : this, TBSTYLE_FLAT, style, RECT {}, kFirstClose + UINT(slot)))
        return FALSE;
    const bool large = GetAppContext().largeButtons != 0;
    bar->SetSizes(large ? CSize(31, 30) : CSize(23, 22), large ? CSize(24, 23) : CSize(16, 15));
    bar->LoadBitmap(ToolboxStripId());
    bar->SetButtons(commands.data(), int(commands.size()));
    bar->SetWindowText(bar->GetName());
    bar->PressButton(0);
    FillToolboxImages(slot);
    bar->WatchDoubleClicks();
    bar->EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(bar, AFX_IDW_DOCKBAR_LEFT);
    // The window is created visible, so a toolbox saved as hidden is hidden here, once it is
    // docked.
    ShowControlBar(bar, bar->IsShown(), FALSE);
    return TRUE;
}

// Puts the records on the existing window again after they change. A toolbox without a window
// counts as done, since CreateHotToolbox reads the records when it makes one.
BOOL CMainFrame::RebuildToolbox(int slot)
{
    CKdHotToolBar* bar = GetToolbox(slot);
    if (!bar || !bar->GetSafeHwnd())
        return TRUE;
    std::vector<UINT> commands;
    for (int j = 0; j < bar->GetToolCount(); ++j)
        commands.push_back(UINT(bar->GetRecord(j).command));
    bar->SetButtons(commands.data(), int(commands.size()));
    FillToolboxImages(slot);
    bar->WatchDoubleClicks();
    bar->PressButton(0);
    // The bar may have grown or shrunk with its buttons, so the frame lays out its bars again.
    RecalcLayout();
    return TRUE;
}

// Appends a button to the toolbox whose slot is in the low word. The result is 0 whether or not
// there was room, so the sender cannot tell from it.
LRESULT CMainFrame::AddToolboxCommand(WPARAM command, LPARAM slot)
{
    CKdHotToolBar* bar = GetToolbox(int(LOWORD(slot)));
    if (!bar || bar->GetToolCount() >= CKdHotToolBar::kMaxButtons)
        return 0;
    const int index = bar->GetToolCount();
    // With 3 tools the new one has index 3. Its record is cleared first, so no path or picture
    // from an earlier tool at that index remains.
    bar->GetRecord(index) = HotToolRecord {};
    bar->GetRecord(index).command = int(command);
    bar->SetToolCount(index + 1);
    RebuildToolbox(int(LOWORD(slot)));
    FocusMainFrame();
    return 0;
}

void CMainFrame::MarkCommandInToolboxes(int command)
{
    for (int slot = 0; slot < kToolboxSlots; ++slot)
        if (CKdHotToolBar* bar = GetToolbox(slot);
            bar && bar->GetSafeHwnd() && bar->IsWindowVisible())
            bar->PressButtonForCommand(UINT(command));
}

// Ends the lock on the first visible toolbox that holds a locked button, and returns TRUE only
// then. Bit 2 must be set in flags: 3 passes, 4 does not.
BOOL CMainFrame::EndLockedToolboxTool(int flags)
{
    if (!(flags & 2) || !m_toolLocked)
        return FALSE;
    for (int slot = 0; slot < kToolboxSlots; ++slot) {
        CKdHotToolBar* bar = GetToolbox(slot);
        if (bar && bar->GetSafeHwnd() && bar->IsWindowVisible() && bar->GetLockedButton() >= 0) {
            bar->EndToolLock();
            return TRUE;
        }
    }
    return FALSE;
}

void CMainFrame::SaveToolboxes() const
{
    // Before they were first read, the profile's toolboxes are the only
    // ones: writing none would lose them.
    if (!m_toolboxesLoaded)
        return;
    ProfileWriteBatch batch;
    // This must equal the number of filled slots, since loading reads exactly the sections 1 to
    // Number, up to the slot limit. Loading and DeleteToolbox keep the count in step.
    WriteProfileInt(kToolboxesSection, "Number", m_toolboxCount);
    // Every toolbox there is, one closed by its command too (its window
    // gone), numbered again from 1.
    int number = 0;
    for (int slot = 0; slot < kToolboxSlots; ++slot) {
        const CKdHotToolBar* bar = GetToolbox(slot);
        if (!bar)
            continue;
        // Numbers close up over empty slots: toolboxes in slots 0 and 2 are written as "Hot Tool1"
        // and "Hot Tool2", and come back in slots 0 and 1.
        const CString section = SectionOf(++number);
        WriteProfileString(section, "Name", bar->GetName());
        WriteProfileInt(section, "Show", bar->IsShown() ? 1 : 0);
        WriteProfileInt(section, "HotToolNo", bar->GetToolCount());
        for (int j = 0; j < bar->GetToolCount(); ++j) {
            const HotToolRecord& r = bar->GetRecord(j);
            CString value;
            WriteProfileInt(section, KeyOf("HotToolCmd", j + 1), r.command);
            WriteProfileString(section, KeyOf("HotToolPath", j + 1), r.filePath.c_str());
            value.Format("%d", r.imageType);
            WriteProfileString(section, KeyOf("HotToolBmpType", j + 1), value);
            value.Format("%d", r.imageCell);
            WriteProfileString(section, KeyOf("HotToolBmpID", j + 1), value);
            WriteProfileString(section, KeyOf("HotToolBmpText", j + 1), r.imageText.c_str());
            WriteProfileString(section, KeyOf("HotToolBmpPath", j + 1), r.imagePath.c_str());
        }
    }
}

BOOL CMainFrame::OnToolboxToggle(UINT id)
{
    // An id below the base wraps round in the unsigned subtraction and becomes negative as an int,
    // so GetToolbox returns null for it.
    CKdHotToolBar* bar = GetToolbox(int(id - kFirstToggle));
    // A toolbox closed by its command has no window, so the toggle does nothing for it until the
    // window is made again.
    if (bar && bar->GetSafeHwnd()) {
        const BOOL show = !bar->IsWindowVisible();
        if (show)
            FitFloatingBarToScreen(bar);
        ShowControlBar(bar, show, FALSE);
        // Kept apart from the window's own state because this flag is what SaveToolboxes writes as
        // "Show".
        bar->SetShown(show);
    }
    FocusMainFrame();
    return TRUE;
}

void CMainFrame::OnUpdateToolboxToggle(CCmdUI* ui)
{
    const CKdHotToolBar* bar = GetToolbox(int(ui->m_nID - kFirstToggle));
    ui->SetCheck(bar && bar->GetSafeHwnd() && bar->IsWindowVisible() ? 1 : 0);
}

// Unlike DeleteToolbox, this keeps the object in its slot and in the count, so the toolbox is
// still saved, with "Show" 0.
BOOL CMainFrame::OnToolboxClose(UINT id)
{
    CKdHotToolBar* bar = GetToolbox(int(id - kFirstClose));
    if (bar) {
        if (bar->GetSafeHwnd())
            bar->DestroyWindow();
        bar->SetShown(FALSE);
    }
    FocusMainFrame();
    return TRUE;
}

void CMainFrame::OnReloadToolboxes()
{
    // Has to come before the deletion, which discards the records; the toolboxes are then read
    // back from what was written here.
    SaveToolboxes();
    for (int slot = 0; slot < kToolboxSlots; ++slot)
        DeleteToolbox(slot);
    m_toolboxCount = 0;
    LoadHotToolboxes(this, m_toolTips);
}

// The low word of lParam is the slot and wParam the button. For a message other than the three
// special ones, the high word is the command to run.
LRESULT CMainFrame::OnToolboxButton(UINT message, WPARAM button, LPARAM lParam)
{
    CKdHotToolBar* bar = GetToolbox(int(LOWORD(lParam)));
    CKrdDoc* document = GetAppContext().GetActiveDocument();
    if (!bar || !document || int(button) >= bar->GetToolCount())
        return 0;
    // A copy, so the path stays valid even if the toolbox changes while the command starts.
    std::string path = bar->GetRecord(int(button)).filePath;
    WORD command = 0;
    bool runAtOnce = true;
    CAppContext& app = GetAppContext();
    if (message == CKdHotToolBar::kMacroMessage) {
        command = kMacroExecute;
    } else if (message == CKdHotToolBar::kProgramMessage) {
        if (app.IsMacroRecording() || app.HasMacroRunWindow())
            return 0;
        command = kRunProgram;
    } else if (message == CKdHotToolBar::kExecutableMessage) {
        m_commandSource = kFromToolbox;
        command = kRunExecutable;
        if (IsCommandDisabled(command))
            return 0;
    } else {
        m_commandSource = kFromToolbox;
        command = HIWORD(lParam);
        if (IsCommandDisabled(command))
            return 0;
        // Only the commands listed here run from such a button: the first group through
        // ExecuteCommand, the second through WM_COMMAND. Any other returns before a command is
        // started.
        switch (command) {
        case 10340:
        case 10354:
        case 10359:
        case 10332:
        case 10066:
            break;
        case 10043:
        case 10132:
        case 10357:
        case 10209:
            runAtOnce = false;
            break;
        default:
            return 0;
        }
    }
    // The start can succeed and still leave another command current; going on would then hand this
    // button's file to the wrong one.
    if (!app.StartCommand(*document, command, kStartFromToolbox)
        || document->GetCurrentCommand() != command)
        return 0;
    // The file must be set before the command runs. A button without a path leaves the document's
    // command file alone.
    if (!path.empty())
        document->SetCommandFilePathExpanded(path);
    // The other way is SendMessage, not PostMessage, so in both cases the command has been handled
    // before this method returns.
    if (runAtOnce)
        document->ExecuteCommand(command, kImmediate);
    else
        SendMessage(WM_COMMAND, MAKEWPARAM(command, kFromToolbox), 0);
    return 0;
}
