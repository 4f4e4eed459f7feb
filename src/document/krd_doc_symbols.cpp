// Symbols: Load Symbol reads a drawing file's header for its extent and
// handle points, drops and the automation start it, and symbol files of the
// sibling product go to the symbol-record reader.
#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "platform/archive.h"
#include "platform/compound_file.h"
#include "platform/file.h"
#include "platform/resources.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

constexpr WORD kLoadSymbolCommand = 10357;
constexpr int kEndCommand = 4;
constexpr int kFinishCommand = 3;
constexpr UINT kOpenTitleString = 61440;
constexpr DWORD kOpenFlags = 0x1041;
constexpr UINT kNotFoundString = 64009;
constexpr UINT kNativeExtensionString = 503;

// One string shared by all documents in the process, handed out by reference so that callers can
// both assign and empty it.
CString& PendingSymbolPath()
{
    static CString path;
    return path;
}

BOOL CanReadFile(const char* path)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return FALSE;
    close(fd);
    return TRUE;
}

// The record made relative to its first corner; z too when asked.
void MakeRelative(CKrdDoc::CSymbolInsertRecord& record, bool withZ)
{
    // The first corner is copied out as the origin and reset to zero last, after the other corner
    // and the counted points have moved. Corners (10,20) and (30,50) become (0,0) and (20,30), and
    // a point at (15,20) becomes (5,0).
    const CPoint3D origin = record.corners[0];
    auto shift = [&](CPoint3D& point) {
        point.x -= origin.x;
        point.y -= origin.y;
        if (withZ)
            point.z -= origin.z;
    };
    shift(record.corners[1]);
    for (int i = 0; i < record.count; ++i)
        shift(record.points[std::size_t(i)]);
    record.corners[0] = CPoint3D();
}

// The command's file path with the native extension when the name has none.
CString CommandPathWithExtension(const CKrdDoc& document)
{
    std::string buffer;
    if (!document.GetCommandFilePath(buffer))
        return CString();
    CString path(buffer.c_str());
    // Only a dot after the last separator counts as an extension, so "a.b/part" still gets one.
    // With no separator both searches give -1 and the search starts at 0.
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    if (path.Find('.', slash + 1) < 0) {
        CString extension;
        if (!LoadString(kNativeExtensionString, extension))
            extension = ".KW2";
        path += extension;
    }
    return path;
}

} // namespace

void CKrdDoc::SetPendingSymbolPath(const char* path)
{
    PendingSymbolPath() = path ? path : "";
}

CString CKrdDoc::GetPendingSymbolPath()
{
    return PendingSymbolPath();
}

// Gives null for a slot out of range. Otherwise the pointer goes into the document's own table, so
// the caller must not free it.
CKrdDoc::CSymbolFileEntry* CKrdDoc::GetSymbolFileEntry(int slot)
{
    return slot >= 0 && slot < kSymbolFileSlots ? &m_symbolFiles[std::size_t(slot)] : nullptr;
}

void CKrdDoc::OnLoadSymbol()
{
    const int code = GetFrameContext().GetLastCommandCode();
    if (code != 1 && code != 2 && code != 64 && GetFrameContext().GetFileCommandSource() == 0) {
        GetAppContext().StartCommand(*this, kLoadSymbolCommand, 8);
        // The command may not have become current, and the steps below act on the current command,
        // so they must not run for another one.
        if (GetCurrentCommand() != kLoadSymbolCommand)
            return;
    }
    // A copy, because the shared string is emptied below while this path is still needed.
    CString path = PendingSymbolPath();
    if (path.IsEmpty()) {
        if (!GetAppContext().PromptOpenDrawing(path, kOpenTitleString, kOpenFlags)) {
            ExecuteCommand(GetCurrentCommand(), kEndCommand);
            return;
        }
        // Only a path from the dialog is stored here; whoever sets a pending path stores the
        // command path itself, as DropSymbolAtPoint does.
        SetCommandFilePath(path);
        UpdateViewWindows();
    } else {
        // A pending path serves one load only; the next Load Symbol asks again.
        PendingSymbolPath().Empty();
    }
    SetFocusHold(0);
    // A file that is no drawing ends the command with a beep.
    if (!ReadSymbolFileHeader(path)) {
        MessageBeep(0);
        ExecuteCommand(GetCurrentCommand(), kEndCommand);
        return;
    }
    MakeRelative(m_symbolInsert, false);
}

// Open files are not locked on this system, so a symbol that is open as a
// document is read from its file like any other.
BOOL CKrdDoc::ReadSymbolFileHeader(const char* path)
{
    CCompoundFileReader storage;
    std::vector<BYTE> contents;
    if (!path || !storage.Open(path) || !storage.ReadStream("Contents", contents))
        return FALSE;
    storage.Close();
    // The archive works on this memory file, so it is declared first and outlives the archive.
    CMemFile file(std::move(contents));
    CArchive ar(&file, CArchive::load);
    ReadSymbolHeader(ar, m_symbolInsert);
    return TRUE;
}

int CKrdDoc::ReadSymbolHeader(CArchive& ar, CSymbolInsertRecord& record)
{
    // The header readers fill the document's header members; the drawing
    // unit stays the document's own.
    const double unit = GetDrawingUnit();
    try {
        // The three parts are read from one stream, each starting where the last one stopped, so
        // their order must match the file.
        SerializeHeader(ar);
        SerializeScale(ar);
        SerializeReferencePoints(ar);
    } catch (const CException&) {
        // The unit is put back on this path too, and the record has not been touched yet.
        SetDrawingUnit(unit);
        return 0;
    }
    SetDrawingUnit(unit);

    std::array<CPoint3D, 5> points {};
    // The count is held to the array's five places before it is used as a loop limit.
    int count = std::clamp(GetLoadedReferencePoints(points.data()), 0, 5);
    // A point that repeats the one before it ends the list. If the second equals the first, one
    // point is left and the next test no longer applies; if the third equals the second, two are
    // left.
    if (count > 1 && SameXY(points[0], points[1]))
        count = 1;
    if (count > 2 && SameXY(points[2], points[1]))
        count = 2;
    record.points = points;
    record.count = count;
    GetHeaderCorners(&record.corners[0], &record.corners[1]);
    const CPoint3D& low = record.corners[0];
    const CPoint3D& high = record.corners[1];
    // Without reference points the corners of the extent serve as handles, row by row and not
    // around the edge: an extent from (0,0) to (10,5) gives (0,0), (10,0), (0,5), (10,5).
    if (count == 0) {
        record.count = 4;
        record.points = { CPoint3D(low.x, low.y, 0.0), CPoint3D(high.x, low.y, 0.0),
            CPoint3D(low.x, high.y, 0.0), CPoint3D(high.x, high.y, 0.0), CPoint3D() };
    }
    // A file without a sound drawing unit is taken at the document's.
    const double fileUnit = GetLoadedScale();
    const double ratio = fileUnit > 0.0 && std::isfinite(fileUnit) ? unit / fileUnit : 1.0;
    if (ratio != 1.0) {
        // Scaling keeps the first point fixed, so the loop below starts at 1. With the pivot at
        // (10,10) and a ratio of 2, (15,10) moves to (20,10). Heights are not scaled.
        const CPoint3D pivot = record.points[0];
        auto scale = [&](CPoint3D& v) {
            v.x = (v.x - pivot.x) * ratio + pivot.x;
            v.y = (v.y - pivot.y) * ratio + pivot.y;
        };
        scale(record.corners[0]);
        scale(record.corners[1]);
        for (int i = 1; i < record.count; ++i)
            scale(record.points[std::size_t(i)]);
    }
    return 1;
}

// Runs Load Symbol without its dialog by leaving the path pending, then finishes the command at
// the dropped point. Without a name, Load Symbol uses a path already pending or asks for one.
int CKrdDoc::DropSymbolAtPoint(const char* path, CPoint point)
{
    const bool named = path && *path;
    if (named) {
        SetCommandFilePath(path);
        SetPendingSymbolPath(path);
    }
    const CViewPort& view = ViewPortOf(GetActiveView());
    const CPoint logical = view.DeviceToLogical(point);
    const CPoint3D world = view.DeviceToWorldPoint(CPoint3D(logical.x, logical.y, 0.0));
    OnLoadSymbol();
    // Load Symbol ends the command when the file can't be read, and then there is nothing to
    // place.
    if (GetCurrentCommand() != kLoadSymbolCommand)
        return 1;
    if (named)
        SetCommandFilePath(path);
    // The point must be stored before the finish command is executed, since it is the one point
    // the command is given.
    SetCommandPoints(&world, 1);
    ExecuteCommand(GetCurrentCommand(), kFinishCommand);
    return 1;
}

// Unlike Load Symbol this does not rely on the record a previous Load
// Symbol left: the chosen file's header is read first.
void CKrdDoc::LoadSymbolFromPath(const char* path, BOOL ask)
{
    CString chosen = path ? path : "";
    if (ask && !GetAppContext().PromptOpenDrawing(chosen, kOpenTitleString, kOpenFlags)) {
        ExecuteCommand(GetCurrentCommand(), kEndCommand);
        return;
    }
    std::string buffer = chosen.GetString();
    SetCommandFilePathExpanded(buffer);
    UpdateViewWindows();
    SetFocusHold(0);
    // Tested apart from the header, so that an unreadable path gets a message with its name while
    // a file that is no drawing only gets a beep.
    if (!CanReadFile(buffer.c_str())) {
        CString format;
        if (!LoadString(kNotFoundString, format))
            format = "%s was not found!";
        std::string text = format.GetString();
        // The name is put in by plain replacement, so a percent sign in the path is left alone. A
        // text without the placeholder is shown as it is.
        if (const std::size_t at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, buffer);
        AfxMessageBox(text.c_str(), MB_OK);
        ExecuteCommand(GetCurrentCommand(), kEndCommand);
        return;
    }
    if (!ReadSymbolFileHeader(buffer.c_str())) {
        MessageBeep(0);
        ExecuteCommand(GetCurrentCommand(), kEndCommand);
        return;
    }
    MakeRelative(m_symbolInsert, true);
}

// Turns a relative name into a full path inside the folder. The text is checked first, then the
// real location; the result is written only on success.
BOOL CKrdDoc::ResolveSymbolPath(const char* name, const char* folder, CString& resolved)
{
    if (!name || !*name || !folder || !*folder)
        return FALSE;
    std::string relative(name);
    // Backslashes become slashes first, so that the checks below see one kind of separator.
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const bool drive = relative.size() >= 2 && relative[1] == ':';
    if (relative.front() == '/' || relative.front() == '~' || drive)
        return FALSE;
    std::size_t start = 0;
    // The limit includes the size so that the last part is checked too. Whole parts are compared:
    // "a/../b" is refused, "a..b" is not.
    while (start <= relative.size()) {
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        if (relative.compare(start, end - start, "..") == 0)
            return FALSE;
        start = end + 1;
    }
    char base[PATH_MAX];
    char target[PATH_MAX];
    // Both paths have their links resolved, so they can be compared as text. A file that does not
    // exist fails here as well.
    if (!realpath(folder, base) || !realpath((std::string(base) + "/" + relative).c_str(), target))
        return FALSE;
    // The closing slash keeps a folder "/sym" from matching "/symbols/x". The root already ends in
    // one, and a second would match nothing.
    const std::string inside = std::string(base) == "/" ? "/" : std::string(base) + "/";
    if (std::strncmp(target, inside.c_str(), inside.size()) != 0)
        return FALSE;
    resolved = target;
    return TRUE;
}

// Takes the name from the drawing if one is given, else from the command path, and hands the file
// to the record reader. Returns 0 without calling the reader if there is no name or the file can't
// be resolved or read.
int CKrdDoc::InsertSymbolFile(
    CDC* dc, CViewPort* view, CPoint3D* points, int count, int mode, const char* fileName)
{
    const bool fromDrawing = fileName && *fileName;
    CString name = fromDrawing ? CString(fileName) : CommandPathWithExtension(*this);
    if (name.IsEmpty())
        return 0;
    // Stays -1 for a file already listed, which skips the lookup and the read test.
    std::intptr_t handle = -1;
    if (!IsSymbolFileListed(name)) {
        // Names written in drawings are only looked up in the symbol folder.
        CString resolved = name;
        if (fromDrawing && !ResolveSymbolPath(name, GetAppContext().GetSymbolDir(), resolved))
            return 0;
        if (!CanReadFile(resolved))
            return 0;
        name = resolved;
        handle = reinterpret_cast<std::intptr_t>(OpenSymbolFileHandle(name));
    }
    return GetAppContext().ReadSymbolRecords(dc, view, handle, name, points, count, mode);
}

BOOL CKrdDoc::IsSymbolFileListed(const char* fileName) const
{
    if (!fileName || !*fileName)
        return FALSE;
    for (const CSymbolFileEntry& entry : m_symbolFiles) {
        // Empty names mark unused slots and are passed over; letter case is ignored.
        if (!entry.name.IsEmpty() && entry.name.CompareNoCase(fileName) == 0)
            return TRUE;
    }
    return FALSE;
}

void* CKrdDoc::OpenSymbolFileHandle(const char*)
{
    return nullptr;
}
