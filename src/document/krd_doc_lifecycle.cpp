// CKrdDoc's part in the new / open / save / close sequence: the file lock,
// the save dialog's proposed name, copy saves, the save commands and the
// smart-line style drawings merged into every drawing.
#include "document/krd_doc.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/entity_walker.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "platform/atomic_file.h"
#include "platform/compound_file.h"
#include "platform/file.h"
#include "platform/resources.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr WORD kSaveCommand = 10019;
constexpr WORD kSaveAsCommand = 10020;
constexpr WORD kSaveSelectedCommand = 10186;
constexpr WORD kSaveLayersCommand = 10330;
constexpr WORD kAutomationSaveFirst = 10440;
constexpr WORD kAutomationSaveLast = 10442;
constexpr WORD kAutoSaveCommand = 10454;
constexpr WORD kOpenedCommand = 10027;
constexpr UINT kIdsNotADrawing = 29;
constexpr UINT kIdsNoPermission = 590;
constexpr UINT kIdsFolder = 591;
constexpr UINT kIdsNotAFile = 592;
constexpr UINT kIdsUnreadable = 593;
constexpr UINT kIdsNotFound = 64009;
constexpr UINT kIdsSaveNoRoom = 594;
constexpr UINT kIdsSaveNoPermission = 595;
constexpr UINT kIdsSaveHeldElsewhere = 596;
constexpr UINT kIdsSaveFailed = 597;
constexpr UINT kIdsSaveReadOnly = 612;
constexpr UINT kIdsNativeExtension = 503;
constexpr UINT kIdsSaveAs = 61441;
constexpr UINT kIdsSaveCopyAs = 61444;
constexpr DWORD kSaveAsFlags = 0x4864;
constexpr DWORD kSaveCopyAsFlags = 0x864;
constexpr BYTE kLayerSaveMark = 16;
// What the document template's filter offers as the extension of a new file.
constexpr const char* kFilterExtension = ".tsy";
constexpr int kMaxOwnerLinks = 4096;

// A message of the string table about `path`, which takes the place of its
// "%s".
void ShowPathMessage(UINT id, const char* fallback, const CString& path, UINT type = MB_OK)
{
    CString format;
    if (!LoadString(id, format))
        format = fallback;
    std::string text = format.GetString();
    if (const std::size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, path.GetString());
    AfxMessageBox(text.c_str(), type);
}

// Tells the user why `path` cannot be opened as a drawing; the path takes
// the place of "%s" in the message.
void ShowOpenRefusal(FileReadProblem problem, const CString& path)
{
    struct Message {
        UINT id;
        const char* fallback;
    };
    Message message { kIdsUnreadable, "%s cannot be read.  Please try another one." };
    switch (problem) {
    case FileReadProblem::NotFound:
        message = { kIdsNotFound, "%s was not found!" };
        break;
    case FileReadProblem::AccessDenied:
        message = { kIdsNoPermission, "You have no permission to read %s." };
        break;
    case FileReadProblem::Folder:
        message
            = { kIdsFolder, "%s is a folder, not a Tessaly drawing.  Please choose a file in it." };
        break;
    case FileReadProblem::NotAFile:
        message = { kIdsNotAFile,
            "%s is a device or a pipe, not a Tessaly drawing.  Please try another one." };
        break;
    case FileReadProblem::None:
    case FileReadProblem::Unreadable:
        break;
    }
    ShowPathMessage(message.id, message.fallback, path);
}

// Why a save did not write its file, from the errno of the write; another
// window of the program holding the file is told apart before any write.
enum class SaveProblem { NoRoom, NoPermission, ReadOnly, HeldElsewhere, Other };

SaveProblem SaveProblemOf(int osError)
{
    switch (osError) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return SaveProblem::NoRoom;
    case EACCES:
    case EPERM:
        return SaveProblem::NoPermission;
    case EROFS:
        return SaveProblem::ReadOnly;
    default:
        return SaveProblem::Other;
    }
}

void ShowSaveFailure(SaveProblem problem, const CString& path)
{
    switch (problem) {
    case SaveProblem::NoRoom:
        ShowPathMessage(kIdsSaveNoRoom,
            "%s could not be saved: there is no room left on the disk.\n"
            "The drawing is still open with its changes.",
            path, MB_OK | MB_ICONEXCLAMATION);
        break;
    case SaveProblem::NoPermission:
        ShowPathMessage(kIdsSaveNoPermission,
            "%s could not be saved: you have no permission to write in its folder.\n"
            "The drawing is still open with its changes.",
            path, MB_OK | MB_ICONEXCLAMATION);
        break;
    case SaveProblem::ReadOnly:
        ShowPathMessage(kIdsSaveReadOnly,
            "%s could not be saved: the file system it is on is read-only.\n"
            "The drawing is still open with its changes.",
            path, MB_OK | MB_ICONEXCLAMATION);
        break;
    case SaveProblem::HeldElsewhere:
        ShowPathMessage(kIdsSaveHeldElsewhere,
            "%s could not be saved: it is open in another window of Tessaly.\n"
            "The drawing is still open with its changes.",
            path, MB_OK | MB_ICONEXCLAMATION);
        break;
    case SaveProblem::Other:
        ShowPathMessage(kIdsSaveFailed,
            "%s could not be saved.\nThe drawing is still open with its changes.", path,
            MB_OK | MB_ICONEXCLAMATION);
        break;
    }
}

CString NativeExtension()
{
    CString extension;
    if (!LoadString(kIdsNativeExtension, extension))
        extension = ".KW2";
    return extension;
}

// A name without an extension in its last part gets the native one, in
// lower case as file names here are written.
CString WithDefaultExtension(const CString& path)
{
    const int slash = path.ReverseFind('/');
    if (path.Mid(slash + 1).Find('.') >= 0)
        return path;
    CString extension = NativeExtension();
    extension.MakeLower();
    return path + extension;
}

// The file can be read, written and replaced: its folder takes the new file
// a save writes beside it.
bool CanReadAndWrite(const CString& path)
{
    return !path.IsEmpty() && faccessat(AT_FDCWD, path.GetString(), R_OK, AT_EACCESS) == 0
        && CanReplaceFileAtomically(path);
}

// The name the save dialog proposes for a drawing that has no file: the
// title cut to 8 characters and before any character that makes a poor file
// name, then the filter's extension.
CString ProposedName(const CString& title)
{
    CString name = title.Left(8);
    for (int i = 0; i < name.GetLength(); ++i) {
        if (std::strchr(" #%;/\\", name[i])) {
            name = name.Left(i);
            break;
        }
    }
    return name + kFilterExtension;
}

CEntity* TopLevelOf(CEntity* entity)
{
    for (int links = 0; links < kMaxOwnerLinks && entity->GetOwnerID() > 0; ++links) {
        CGroup* owner = entity->GetOwnerGroup();
        if (!owner)
            break;
        entity = owner;
    }
    return entity;
}

// For a copy of the selection: every entity of each top-level entity that
// holds a selected one is marked selected for the length of the save, so
// that groups are written whole and the copy reads back as it was drawn.
class WholeGroupSelection {
public:
    explicit WholeGroupSelection(CKrdDoc& document)
    {
        std::vector<CEntity*> tops;
        {
            CGroupWalker walk(&document, document.GetRootGroup(), FALSE, 0, nullptr);
            while (CEntity* entity = document.NextWalkEntity()) {
                if (!(entity->GetMark() & 1))
                    continue;
                CEntity* top = TopLevelOf(entity);
                if (std::find(tops.begin(), tops.end(), top) == tops.end())
                    tops.push_back(top);
            }
        }
        for (CEntity* top : tops)
            Widen(document, top);
    }
    ~WholeGroupSelection()
    {
        SetMarks([](BYTE saved) { return saved; });
    }
    WholeGroupSelection(const WholeGroupSelection&) = delete;
    WholeGroupSelection& operator=(const WholeGroupSelection&) = delete;

private:
    void Widen(CKrdDoc& document, CEntity* top)
    {
        m_saved.emplace_back(top, top->GetMark());
        if (top->IsKindOf(RUNTIME_CLASS(CGroup))) {
            CGroupWalker walk(&document, static_cast<CGroup*>(top), FALSE, 0, nullptr);
            while (CEntity* member = document.NextWalkEntity())
                m_saved.emplace_back(member, member->GetMark());
        }
        SetMarks([](BYTE saved) { return BYTE(saved | 1); });
    }
    // Groups first, outer before inner, as a group passes its mark on to the
    // members it owns; then every other entity takes its own.
    template <typename MarkOf> void SetMarks(MarkOf markOf)
    {
        for (const auto& [entity, mark] : m_saved) {
            if (entity->IsKindOf(RUNTIME_CLASS(CGroup)))
                entity->SetMark(markOf(mark));
        }
        for (const auto& [entity, mark] : m_saved) {
            if (!entity->IsKindOf(RUNTIME_CLASS(CGroup)))
                entity->SetMark(markOf(mark));
        }
    }

    std::vector<std::pair<CEntity*, BYTE>> m_saved;
};

} // namespace

BOOL CKrdDoc::OnNewDocument()
{
    if (!GetFileCommandState().fileOpening)
        m_createdNew = TRUE;
    GetFrameContext().LeaveNoDocumentMode();
    return CDocument::OnNewDocument() && m_memoryReady != 0;
}

BOOL CKrdDoc::OnOpenDocument(const char* path)
{
    const CString target = path ? path : "";
    if (!target.IsEmpty())
        SetWorkPath(target, 0);
    GetFrameContext().LeaveNoDocumentMode();
    if (!m_createdNew) {
        // Only a plain file can be a drawing; anything else is refused before
        // it is opened, with what is wrong with it.
        if (const FileReadProblem problem = CheckFileForReading(target);
            problem != FileReadProblem::None) {
            ShowOpenRefusal(problem, target);
            return FALSE;
        }
        CCompoundFileReader storage;
        if (!storage.Open(target) || !storage.HasStream("Contents")) {
            AfxMessageBox(kIdsNotADrawing);
            return FALSE;
        }
    }
    if (!CDocument::OnOpenDocument(target)) {
        // A drawing whose data is damaged: the document is as it was.
        ShowPathMessage(kIdsUnreadable, "%s cannot be read.  Please try another one.", target);
        return FALSE;
    }
    GetFrameContext().PostCommand(kOpenedCommand, 0);
    if (m_memoryReady == 0)
        return FALSE;
    SetWorkPath(target, 0);
    m_fileLock.Open(target);
    return TRUE;
}

BOOL CKrdDoc::OnSaveDocument(const char* path)
{
    SetWorkPath(path ? path : "", 0);
    const BOOL saved = CDocument::OnSaveDocument(path);
    SetWorkPath("", 0);
    return saved;
}

BOOL CKrdDoc::SaveModified()
{
    m_fileLock.Close();
    if (m_createdNew)
        return TRUE;
    BOOL result = TRUE;
    if (IsModified() && m_nextEntityID != 0) {
        switch (AskSaveChanges()) {
        case IDCANCEL:
            result = FALSE;
            break;
        case IDYES:
            result = DoFileSave();
            SetRestoreBackup(FALSE);
            break;
        default:
            SetRestoreBackup(TRUE);
            break;
        }
    }
    // The document stays open after Cancel, so it takes its file again then
    // too.
    if (!GetPathName().IsEmpty())
        m_fileLock.Open(GetPathName());
    return result;
}

BOOL CKrdDoc::AskForSavePath(CString& target, BOOL replace, BOOL hadLock)
{
    CAppContext& app = GetAppContext();
    target = GetPathName();
    if (!replace)
        return app.PromptSaveDrawing(target, kIdsSaveCopyAs, kSaveCopyAsFlags);
    if (target.IsEmpty())
        target = ProposedName(GetTitle());
    m_fileLock.Close();
    if (!app.IsFileDialogOpen() && app.PromptSaveDrawing(target, kIdsSaveAs, kSaveAsFlags))
        return TRUE;
    if (hadLock)
        m_fileLock.Open(GetPathName());
    return FALSE;
}

BOOL CKrdDoc::WriteCopy(const CString& target, BOOL report)
{
    m_saveError = 0;
    BOOL copied = FALSE;
    SaveProblem problem = SaveProblem::Other;
    {
        CDocSaveLock hold;
        if (!hold.Take(target))
            problem = SaveProblem::HeldElsewhere;
        else if (IsNativeFileName(target))
            copied = SaveNativeCopy(target);
        else
            copied = SaveForeignCopy(target);
    }
    if (!copied && report) {
        if (problem != SaveProblem::HeldElsewhere)
            problem = SaveProblemOf(m_saveError);
        ShowSaveFailure(problem, target);
    }
    return copied;
}

BOOL CKrdDoc::SaveMailCopy(const CString& path)
{
    const BOOL modified = IsModified();
    const BOOL written = WriteCopy(path, TRUE);
    SetModifiedFlag(modified);
    return written;
}

BOOL CKrdDoc::DoSave(const char* path, BOOL replace)
{
    CKrdFileCommandState& state = GetFileCommandState();
    CString target = path ? path : "";
    const BOOL hadLock = m_fileLock.IsOpen();
    // Writing the file makes the idle command current again.
    const WORD command = GetCurrentCommand();
    // The user's own saves say why they failed; an auto-save runs unasked.
    const BOOL report = command != kAutoSaveCommand;
    const BOOL selectionBefore = state.saveSelectedOnly;
    if (!path && !AskForSavePath(target, replace, hadLock))
        return FALSE;
    // The selection chosen in the save dialog is written as a copy: the
    // drawing keeps its own file and stays modified.
    const BOOL selectionChosen = state.saveSelectedOnly && !selectionBefore;
    if (path && replace)
        m_fileLock.Close();
    if (state.saveOption != 0 || command == kSaveLayersCommand || selectionChosen)
        replace = FALSE;
    SetCommandFilePath(target);

    if (!replace) {
        const BOOL copied = WriteCopy(target, report);
        if (selectionChosen)
            state.saveSelectedOnly = FALSE;
        if (hadLock && !m_fileLock.IsOpen())
            m_fileLock.Open(GetPathName());
        return copied;
    }

    // Held alone from before the write to after the rename: a file that
    // another window of the program holds is not written over.
    CDocSaveLock hold;
    BOOL saved = FALSE;
    SaveProblem problem = SaveProblem::HeldElsewhere;
    if (hold.Take(target)) {
        m_saveError = 0;
        SetSaveSelection(state.saveSelectedOnly);
        saved = OnSaveDocument(target);
        SetSaveSelection(FALSE);
        problem = SaveProblemOf(m_saveError);
    }
    hold.Release();
    state.saveSelectedOnly = FALSE;
    if (!saved) {
        // The file was replaced whole or not at all, so there is nothing to
        // delete: a file the user chose keeps what it held.
        if (!GetPathName().IsEmpty())
            m_fileLock.Open(GetPathName());
        if (report)
            ShowSaveFailure(problem, target);
        return FALSE;
    }
    SetPathName(target);
    GetFrameContext().DrawingSavedOrClosed(*this);
    GetAppContext().AddToRecentFileList(target);
    const BOOL locked = m_fileLock.Open(target);
    m_backup.NoteFileWritten(target);
    if (command != kAutoSaveCommand) {
        // A backup that no longer holds the file as last saved must never
        // be put back.
        if (GetFrameContext().IsAutoSaveActive()) {
            WriteBackupCopy();
        } else {
            SetRestoreBackup(FALSE);
            m_backup.Settle();
        }
    }
    return locked;
}

void CKrdDoc::OnCloseDocument()
{
    GetFrameContext().DrawingSavedOrClosed(*this);
    const CString path = GetPathName();
    CDocument::OnCloseDocument();
    CFrameContext& frame = GetFrameContext();
    if (!frame.HasCurrentDocument())
        frame.EnterNoDocumentMode();
    if (!path.IsEmpty() && frame.GetStorageCompression())
        CopyToTempDocfile(path);
}

void CKrdDoc::SaveDrawing(WORD command, BOOL replace)
{
    if (command < kAutomationSaveFirst || command > kAutomationSaveLast)
        GetAppContext().StartCommand(*this, command, 8);
    if (command == kSaveCommand || command == kAutomationSaveFirst || command == kAutoSaveCommand) {
        const CString path = GetPathName();
        DoSave(CanReadAndWrite(path) ? path.GetString() : nullptr, replace);
    } else {
        std::string buffer;
        GetCommandFilePath(buffer);
        // A command without a file path asks for one rather than writing a
        // file named only by the extension.
        const CString path = buffer.c_str();
        if (path.IsEmpty())
            DoSave(nullptr, replace);
        else
            DoSave(WithDefaultExtension(path), replace);
    }
    ExecuteCommand(command, 0x2000);
}

void CKrdDoc::OnFileSave()
{
    if (m_nextEntityID == 0)
        return;
    RunSaveCommand(kSaveCommand, FALSE, TRUE);
}

void CKrdDoc::OnFileSaveAs()
{
    if (m_nextEntityID == 0)
        return;
    RunSaveCommand(kSaveAsCommand, FALSE, TRUE);
}

void CKrdDoc::OnSaveSelected()
{
    if (!HasSelection())
        return;
    RunSaveCommand(kSaveSelectedCommand, TRUE, FALSE);
}

void CKrdDoc::RunSaveCommand(WORD command, BOOL selectedOnly, BOOL replace)
{
    CKrdFileCommandState& state = GetFileCommandState();
    state.saveOption = 0;
    state.saveDouble = 1;
    state.saveSelectedOnly = selectedOnly;
    SaveDrawing(command, replace);
    // Left set, the next save (an auto-save of the whole drawing among
    // them) would write only the selection over the user's file.
    state.saveSelectedOnly = FALSE;
    state.saveDouble = 1;
    state.saveOption = 0;
}

void CKrdDoc::OnSaveLayers()
{
    CKrdFileCommandState& state = GetFileCommandState();
    state.saveOption = 0;
    GetAppContext().StartCommand(*this, kSaveLayersCommand, 8);
    std::string buffer;
    GetCommandFilePath(buffer);
    const CString path = buffer.c_str();
    state.saveSelectedOnly = FALSE;
    if (path.IsEmpty())
        DoSave(nullptr, FALSE);
    else
        DoSave(WithDefaultExtension(path), FALSE);
    for (BYTE& flags : m_layerFlags)
        flags = BYTE(flags & ~kLayerSaveMark);
    ExecuteCommand(kSaveLayersCommand, 0x2000);
}

BOOL CKrdDoc::IsNativeFileName(const char* path)
{
    CString upper = path ? path : "";
    upper.MakeUpper();
    const CString extension = NativeExtension();
    return upper.GetLength() >= extension.GetLength()
        && upper.Right(extension.GetLength()) == extension;
}

BOOL CKrdDoc::SaveNativeCopy(const char* path)
{
    if (!path || !*path)
        return FALSE;
    const CString target = path;
    SetWorkPath(target, 0);
    SetSaveSelection(GetFileCommandState().saveSelectedOnly);
    BOOL saved = FALSE;
    if (GetSaveSelection()) {
        WholeGroupSelection whole(*this);
        saved = SaveDrawingFile(target);
    } else {
        saved = SaveDrawingFile(target);
    }
    SetSaveSelection(FALSE);
    SetWorkPath("", 0);
    return saved;
}

BOOL CKrdDoc::SaveForeignCopy(const char* path)
{
    if (!path || !*path)
        return FALSE;
    return GetAppContext().SaveForeignCopy(*this, path);
}

void CKrdDoc::MergeApplicationFileList()
{
    const std::vector<CString>& styles = GetAppContext().GetSmartLineStyles();
    if (styles.empty())
        return;
    m_smartLinePatternIDs.clear();
    // The merge reads the running command's file path; an idle document
    // lends it a record for the while.
    const bool ownRecord = GetCommandDepth() == 0;
    if (ownRecord)
        PushCommandRecord(GetCurrentCommand(), 0);
    const CPoint3D origin(0.0, 0.0, 0.0);
    for (const CString& style : styles) {
        const int next = m_nextEntityID;
        SetCommandFilePath(style);
        std::string buffer;
        if (!GetCommandFilePath(buffer) || style != buffer.c_str())
            continue;
        const BOOL merged = MergeDrawingFile(&origin, 0);
        ReleaseMergeStorage();
        CEntity* wrapper = merged ? GetEntity(next + 1) : nullptr;
        if (!wrapper)
            continue;
        wrapper->SetErased(TRUE);
        wrapper->SetMark(0);
        RebuildSelection();
        m_smartLinePatternIDs.push_back(next + 1);
    }
    if (ownRecord)
        PopCommandRecord();
}
