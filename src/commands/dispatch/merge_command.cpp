#include "commands/dispatch/merge_command.h"

#include "commands/dispatch/command_map.h"
#include "commands/exec/exec_clipboard.h"
#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "platform/compound_file.h"
#include "platform/file.h"
#include "platform/resources.h"

#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr WORD kMerge = 10132;
constexpr WORD kMergePlacement = 10043;
constexpr int kOrdinary = 0x0008;
constexpr WORD kEndOnly = 0x0004;
// The command was started before the message came (a toolbox button).
constexpr int kStartedByCaller = 2;
constexpr UINT kOpenTitleString = 61440;
constexpr DWORD kOpenFlags = 0x1041;
constexpr UINT kNotFoundString = 64009;
constexpr UINT kNativeExtensionString = 503;

bool CanReadFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

void EndRunningCommand(CKrdDoc& document)
{
    document.ExecuteCommand(document.GetCurrentCommand(), kEndOnly);
}

// The drawing's extents and reference points become the placement record,
// relative to its lower corner; a file whose header does not read leaves
// an empty frame (its entities then fail to read at the placement).
void PreparePlacement(CKrdDoc& document, const std::string& path)
{
    CCompoundFileReader storage;
    std::unique_ptr<CFile> contents;
    if (storage.Open(path.c_str()))
        contents = storage.OpenStream("Contents");
    if (!contents || !PreparePlacementFromDrawing(document, *contents))
        *document.GetPlacementRecord() = CHandleRecord();
}

// Steps shared by the menu command and the automation: check the file,
// hand its path to the placement and wait there for the click.
void PrepareMergePlacement(CKrdDoc& document, const std::string& path)
{
    if (!CanReadFile(path)) {
        CString text;
        text.Format(LoadStringOr(kNotFoundString, "%s was not found!"), path.c_str());
        AfxMessageBox(text, MB_OK);
        EndRunningCommand(document);
        return;
    }
    GetAppContext().SetMergeFilePath(CString(path.c_str()));
    PreparePlacement(document, path);
    document.SetCurrentCommand(kMergePlacement);
    if (CViewPort* view = document.GetActiveView())
        view->SetCommandCursor(view->GetCurrentPoint());
    DrawInitialRubberBand(document, kMergePlacement);
}

// The command's file with the native ending when its name has none.
std::string WithNativeExtension(std::string path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    if (path.find('.', name) == std::string::npos)
        path += LoadStringOr(kNativeExtensionString, ".KW2").GetString();
    return path;
}

} // namespace

BOOL OnMerge(CKrdDoc& document, UINT, void*)
{
    if (GetFrameContext().GetLastCommandCode() != kStartedByCaller) {
        GetAppContext().StartCommand(document, kMerge, kOrdinary);
        if (document.GetCurrentCommand() != kMerge)
            return TRUE;
    }
    std::string path;
    if (document.GetCommandFilePath(path) && !path.empty()) {
        path = WithNativeExtension(path);
        document.SetCommandFilePath(path.c_str());
    } else {
        CString chosen;
        if (!GetAppContext().PromptOpenDrawing(chosen, kOpenTitleString, kOpenFlags)) {
            EndRunningCommand(document);
            return TRUE;
        }
        path = chosen.GetString();
        document.SetCommandFilePath(path.c_str());
        document.UpdateViewWindows();
    }
    PrepareMergePlacement(document, path);
    return TRUE;
}

void MergeFile(CKrdDoc& document, const char* path, BOOL ask)
{
    CString chosen = path ? path : "";
    if (ask && !GetAppContext().PromptOpenDrawing(chosen, kOpenTitleString, kOpenFlags)) {
        EndRunningCommand(document);
        return;
    }
    std::string expanded = chosen.GetString();
    document.SetCommandFilePathExpanded(expanded);
    document.UpdateViewWindows();
    PrepareMergePlacement(document, expanded);
}
