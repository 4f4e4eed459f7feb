#include "document/view_file.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/resources.h"

#include <algorithm>
#include <string>

namespace {

constexpr UINT kAsciiExtensionString = 536;
constexpr UINT kBinaryExtensionString = 537;

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Where the file name begins: after the path's last folder separator.
std::size_t FileNameStart(const std::string& path)
{
    for (std::size_t i = path.size(); i > 0; --i)
        if (IsSeparator(path[i - 1]))
            return i;
    return 0;
}

} // namespace

CString ViewFilePath(const char* drawingPath, char kind)
{
    const bool ascii = kind == 'A' || kind == 'a';
    CString extension;
    if (!LoadString(ascii ? kAsciiExtensionString : kBinaryExtensionString, extension)
        || extension.IsEmpty())
        extension = ascii ? "A2D" : "B2D";
    std::string path = drawingPath ? drawingPath : "";
    // Only a '.' of the file name starts its extension: one in a folder's
    // name would put the view file in another folder.
    const std::size_t dot = path.rfind('.');
    if (dot != std::string::npos && dot >= FileNameStart(path))
        path.resize(dot + 1);
    path += extension.GetString();
    return CString(path.c_str());
}

int WriteViewFile(CKrdDoc& document, const char* drawingPath, char kind)
{
    const CString path = ViewFilePath(drawingPath, kind);
    const std::string full = path.GetString();
    const std::string name = full.substr(FileNameStart(full));
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeText))
        return 0;
    try {
        CArchive ar(&file, CArchive::store);
        ar.m_pDocument = &document;
        document.WriteViewParameters(ar, drawingPath, CKrdDoc::ViewTextPlace::File, name.c_str());
        ar.Close();
        file.Close();
    } catch (...) {
        file.Abort();
        return 0;
    }
    return 1;
}

CViewPort* ReadViewFile(CKrdDoc& document, const char* drawingPath, char kind, BOOL* defaultsUsed)
{
    CViewPort* const initial = document.GetActiveView();
    if (!initial)
        return nullptr;
    CFile file;
    if (!file.Open(ViewFilePath(drawingPath, kind), CFile::modeRead | CFile::typeText)) {
        const int layout = GetAppContext().defaultTile;
        document.SetAutoTile(0);
        document.PlaceViewsInTiles(layout);
        document.SetAutoTile(layout);
        if (defaultsUsed)
            *defaultsUsed = TRUE;
        return initial;
    }
    CViewPort* result = initial;
    try {
        CArchive ar(&file, CArchive::load);
        ar.m_pDocument = &document;
        result = document.ReadViewParameters(ar, CKrdDoc::ViewTextPlace::File);
    } catch (...) {
        result = nullptr;
    }
    // The text may have closed the window of the view it started from.
    const auto& views = document.GetViews();
    if (!result || std::find(views.begin(), views.end(), result) == views.end())
        result = document.GetActiveView();
    if (result)
        GetFrameContext().ActivateViewWindow(*result);
    return result;
}
