#include "commands/dispatch/program_commands.h"

#include "commands/exec/krd_cmd_exec.h"
#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "platform/cmd_target.h"
#include "platform/cstring_qt.h"
#include "platform/file_dialog.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/win_app.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <string>

namespace {

constexpr int kOrdinary = 0x0008;
constexpr WORD kImmediate = 0x2000;
constexpr WORD kEndOnly = 0x0004;
constexpr WORD kRunPlexscript = 10123;
constexpr WORD kMacroExecute = 10124;
constexpr WORD kStopProgram = 10125;
constexpr WORD kRunExecutable = 10439;
constexpr WORD kMacroRecord = 10362;
constexpr WORD kPauseRecording = 10366;
constexpr WORD kContinueRecording = 10365;
constexpr WORD kLoadSymbol = 10357;
constexpr WORD kPrint = 10017;
constexpr WORD kFileParameter = 41037;
constexpr UINT kFileErrorId = 64012;
// The typed command line's source: its start takes the stored values.
constexpr int kFromTypedLine = 0x20;
// Where a user-file command came from: a menu item bound to a file.
constexpr int kFromFileMenuItem = 99;

int Start(CKrdDoc& document, WORD id)
{
    return GetAppContext().StartCommand(document, id, kOrdinary);
}

CString Ending(const CString& path)
{
    const int length = path.GetLength();
    return length >= 3 ? path.Mid(length - 3) : CString();
}

// A Linux program needs no ending: a file the system may run is one.
bool IsRunnableFile(const CString& path)
{
    const QFileInfo file(ToQString(path));
    return file.isFile() && file.isExecutable();
}

// Gives the record the program's file when nothing gave it one.
void KeepFileInRecord(CKrdDoc& document, const CString& fallback)
{
    std::string path;
    if ((!document.GetCommandFilePath(path) || path.empty()) && !fallback.IsEmpty())
        document.SetCommandFilePath(fallback.GetString());
}

// Runs Plexscript (or the keystroke macro) on the record's file, which
// Repeat runs again.
void RunPlexscriptFile(CKrdDoc& document, WORD command = kRunPlexscript)
{
    std::string path;
    if (document.GetCommandFilePath(path) && !path.empty())
        document.SetRepeatPath(CString(path.c_str()));
    document.ExecuteCommand(command, kImmediate);
}

} // namespace

BOOL OnRunProgramChoice(CKrdDoc& document, UINT, void*)
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY,
        "Tessaly executable Files (exe)|*.exe|Tessaly Macro Files (mac, k2m)|*.mac;*.k2m|"
        "Tessaly Plexscript Files (pxx, pxs)|*.pxx;*.pxs|All Files (*.*)|*.*||",
        AfxGetMainWnd());
    dialog.m_ofn.lpstrTitle = "Run Executable/Macro/Plexscript";
    CFrameContext& frame = GetFrameContext();
    const BOOL wasModal = frame.SetModalActive(TRUE);
    const int answer = dialog.DoModal();
    frame.SetModalActive(wasModal);
    if (answer != IDOK) {
        AfxMessageBox("Error Open File", MB_OK);
        return TRUE;
    }
    const CString path = dialog.GetPathName();
    document.SetRunProgramPath(path);
    // The ending is compared exactly, as it is written.
    const CString ending = Ending(path);
    WORD command = 0;
    if (ending == "exe")
        command = kRunExecutable;
    else if (ending == "mac" || ending.CompareNoCase("k2m") == 0)
        command = kMacroExecute;
    else if (ending == "pxx" || ending == "pxs")
        command = kRunPlexscript;
    else if (IsRunnableFile(path))
        command = kRunExecutable;
    if (!command) {
        AfxMessageBox("File extension must be exe, mac, pxx, or pxs", MB_OK);
        return TRUE;
    }
    frame.PostCommand(command, 0);
    return TRUE;
}

BOOL OnRepeatProgram(CKrdDoc& document, UINT, void*)
{
    const WORD last = document.GetLastCommand();
    if (last == 0)
        return TRUE;
    int code = 0;
    const bool program = last == kRunPlexscript || last == kMacroExecute || last == kRunExecutable;
    if (program && !document.GetRepeatPath().IsEmpty()) {
        // The path as it was given, however long.
        const CString path = document.GetRepeatPath();
        GetAppContext().AddCommandParameter(kFileParameter, path.GetString());
        document.SetRepeatPath(CString());
        // Posted as a typed line is: its start takes the file value.
        code = kFromTypedLine;
    }
    GetFrameContext().PostCommand(last, code);
    return TRUE;
}

BOOL OnRunPlexscript(CKrdDoc& document, UINT id, void*)
{
    const WORD command = id == kMacroExecute ? kMacroExecute : kRunPlexscript;
    const CFrameContext& frame = GetFrameContext();
    if (frame.GetLastCommandCode() == 1 || frame.GetFileCommandSource() != 0
        || Start(document, command)) {
        KeepFileInRecord(document, document.GetRunProgramPath());
        RunPlexscriptFile(document, command);
    }
    return TRUE;
}

BOOL OnRunExecutable(CKrdDoc& document, UINT, void*)
{
    if (!Start(document, kRunExecutable))
        return TRUE;
    KeepFileInRecord(document, document.GetRunProgramPath());
    document.ExecuteCommand(kRunExecutable, kImmediate);
    return TRUE;
}

int RunExecutableFileCommand(CKrdDoc& document)
{
    std::string path;
    document.GetCommandFilePath(path);
    // Told to the user already when it does not start.
    if (GetAppContext().RunExecutableFile(CString(path.c_str())))
        document.SetRepeatPath(CString(path.c_str()));
    document.SetCommandSucceeded(1);
    return 1;
}

BOOL OnStopProgram(CKrdDoc& document, UINT, void*)
{
    // The run ends whatever the start says: its window must not outlive it.
    GetAppContext().EndProgramRun();
    if (!Start(document, kStopProgram))
        return TRUE;
    document.ExecuteCommand(kStopProgram, kImmediate);
    return TRUE;
}

BOOL OnResumeProgram(CKrdDoc&, UINT id, void*)
{
    CAppContext& app = GetAppContext();
    if (app.HasMacroRunWindow())
        app.PostToMacroRunWindow(WORD(id));
    return TRUE;
}

namespace {

// A program's file in any case of its name, as the systems programs were
// written for had it; empty when there is none.
CString FindAnyCase(const CString& path)
{
    const QFileInfo info(ToQString(path));
    if (info.isFile())
        return path;
    const QDir folder = info.dir();
    const QStringList names = folder.entryList(QDir::Files);
    for (const QString& name : names)
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return FromQString(folder.filePath(name));
    return CString();
}

int RunProgramFile(CKrdDoc& document, bool macro)
{
    // The record's file (a program, a typed line or a client gave it)
    // comes before the file chosen with Run....
    std::string recorded;
    const CString path = document.GetCommandFilePath(recorded) && !recorded.empty()
        ? CString(recorded.c_str())
        : document.GetRunProgramPath();
    CString found = path.IsEmpty() ? CString() : FindAnyCase(path);
    if (found.IsEmpty() && !macro && !path.IsEmpty()
        && QFileInfo(ToQString(path)).suffix().isEmpty()) {
        found = FindAnyCase(path + ".PXX");
        if (found.IsEmpty())
            found = FindAnyCase(path + ".PXS");
    }
    if (found.IsEmpty()) {
        CString format;
        if (!LoadString(kFileErrorId, format))
            format = "Error opening file %s.\nCheck the path and try it again.";
        std::string text(std::size_t(format.GetLength() + path.GetLength() + 8), '\0');
        std::snprintf(text.data(), text.size(), format.GetString(), path.GetString());
        CFrameContext& frame = GetFrameContext();
        const BOOL wasModal = frame.SetModalActive(TRUE);
        AfxMessageBox(text.c_str(), MB_OK);
        frame.SetModalActive(wasModal);
        // The macro's failure was told: no second warning.
        if (macro)
            document.SetCommandSucceeded(1);
        return 0;
    }
    if (!GetAppContext().StartProgramRun(document, found, macro ? TRUE : FALSE))
        return 0;
    document.SetRepeatPath(found);
    document.SetCommandSucceeded(1);
    return 1;
}

} // namespace

int RunPlexscriptProgram(CKrdDoc& document)
{
    return RunProgramFile(document, false);
}

int RunKeystrokeMacro(CKrdDoc& document)
{
    return RunProgramFile(document, true);
}

BOOL OnFileCommand(CKrdDoc& document, UINT id, void*)
{
    CFrameContext& frame = GetFrameContext();
    const WORD number = frame.GetFileCommandId();
    const WORD command = id == 25000 ? kRunPlexscript : id == 26500 ? kLoadSymbol : WORD(id);
    if (!Start(document, command))
        return TRUE;
    const char* section
        = frame.GetFileCommandSource() == kFromFileMenuItem ? "Menu-Command-File" : "Command-File";
    char key[16];
    std::snprintf(key, sizeof key, "%d", int(number));
    // The user's bindings lie beside the profile, never in the program's
    // folder.
    const CString path
        = GetPrivateProfileString(section, key, "", ProfileFolderFile("ZTKEY.INI")).Left(256);
    // A number bound to no file: the started command ends rather than wait
    // for a file that never comes.
    if (path.IsEmpty()) {
        document.ExecuteCommand(command, kEndOnly);
        return TRUE;
    }
    std::string expanded = path.GetString();
    document.SetCommandFilePathExpanded(expanded);
    if (id == 25000) {
        RunPlexscriptFile(document);
    } else if (id == 25500) {
        // A file bound as an executable starts as Run Executable does.
        RunExecutableFileCommand(document);
        document.ExecuteCommand(WORD(id), kImmediate);
    } else {
        document.OnLoadSymbol();
    }
    return TRUE;
}

BOOL OnPrint(CKrdDoc& document, UINT, void*)
{
    CAppContext& app = GetAppContext();
    // One Print dialog at a time, and none while a job prints.
    if (app.IsPrinting() || app.IsPrintDialogOpen())
        return TRUE;
    if (!Start(document, kPrint))
        return TRUE;
    // The application measures, runs the Print dialog and, on OK, leaves
    // Print (10003) as the next command, which the ending posts.
    app.RunPrintCommand(document);
    document.ExecuteCommand(kPrint, kImmediate);
    return TRUE;
}

BOOL OnMacroRecord(CKrdDoc& document, UINT, void*)
{
    CAppContext& app = GetAppContext();
    if (app.macroRecording.file)
        return TRUE;
    if (std::FILE* file = CKrdCmdExec(&document).OpenMacroRecordFile())
        app.StartMacroRecording(file);
    return TRUE;
}

BOOL OnMacroRecordingState(CKrdDoc&, UINT id, void*)
{
    CAppContext& app = GetAppContext();
    if (!app.macroRecording.file)
        return TRUE;
    switch (id) {
    case kPauseRecording:
        app.macroRecording.paused = 1;
        break;
    case kContinueRecording:
        app.macroRecording.paused = 0;
        break;
    default:
        app.StopMacroRecording();
        break;
    }
    return TRUE;
}

BOOL OnUpdateMacroRecording(CKrdDoc&, UINT id, void* extra)
{
    const CAppContext::MacroRecording& state = GetAppContext().macroRecording;
    const bool open = state.file != nullptr;
    bool enable = false;
    switch (id) {
    case kMacroRecord:
        enable = !open && !GetAppContext().HasMacroRunWindow();
        break;
    case kPauseRecording:
        enable = open && !state.paused;
        break;
    case kContinueRecording:
        enable = open && state.paused;
        break;
    default:
        enable = open;
        break;
    }
    static_cast<CCmdUI*>(extra)->Enable(enable);
    return TRUE;
}

BOOL OnSendDocument(CKrdDoc& document, UINT, void*)
{
    GetAppContext().SendDrawingsByMail({ &document });
    return TRUE;
}

BOOL OnUpdateSendDocument(CKrdDoc& document, UINT, void* extra)
{
    static_cast<CCmdUI*>(extra)->Enable(
        document.GetNextEntityID() != 0 && GetAppContext().CanSendMail());
    return TRUE;
}
