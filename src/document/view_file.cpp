#include "document/view_file.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "geometry/number_lists.h"
#include "platform/archive.h"
#include "platform/atomic_file.h"
#include "platform/file.h"
#include "platform/resources.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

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

constexpr UINT kRefusedViewFileString = 613;
// A view file names at most this many views: a drawing's windows, with room
// to spare over the six tiles of the tiling.
constexpr int kMostViews = 16;
// A file of that many views is a few kilobytes; one far larger is no view
// file.
constexpr std::streamsize kMostViewFileBytes = 1 << 20;

// Why the text of a view file cannot be used, or nothing when it can: a
// file of more views than a drawing shows, or of a view number, zoom, size
// or number no view can have.
std::optional<std::string> ViewFileProblem(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line); // the title line
    int views = 0;
    while (std::getline(lines, line)) {
        std::string upper = line;
        for (char& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        const std::size_t view = upper.find("VIEW");
        if (view != std::string::npos) {
            if (++views > kMostViews)
                return "it names more than 16 views";
            // "View<n>=": n from 1 to the most views.
            std::size_t at = view + 4;
            long long number = 0;
            bool digits = false;
            while (at < upper.size() && std::isdigit(static_cast<unsigned char>(upper[at]))) {
                number = std::min(number * 10 + (upper[at++] - '0'), 1000000000LL);
                digits = true;
            }
            if (digits && (number < 1 || number > kMostViews))
                return "it names a view number no drawing has";
            continue;
        }
        std::array<double, kMaxNumberListValues> values {};
        const int count = ParseNumberList(line.c_str(), values);
        for (int i = 0; i < count; ++i)
            if (!std::isfinite(values[std::size_t(i)]))
                return "it holds a number that is not finite";
        if (count < 1)
            continue;
        const double tag = values[0];
        if (tag == 10004 && count >= 2 && !(values[1] > 0.0))
            return "it holds a zoom that is not above zero";
        if (tag == 10011 && count >= 3 && !(values[2] > 0.0))
            return "it holds a zoom that is not above zero";
        if (tag == 10001 && count >= 7 && (values[5] < 0.0 || values[6] < 0.0))
            return "it holds a window of a negative size";
    }
    return std::nullopt;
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

namespace {

// The text of the document's views into `viewFilePath`, naming the drawing
// `drawingPath` in its first line.
int WriteViewText(CKrdDoc& document, const std::string& full, const char* drawingPath, int* osError)
{
    const std::string name = full.substr(FileNameStart(full));
    const std::string drawing = drawingPath ? drawingPath : "";
    // The new text goes to a file beside the old one, which it replaces
    // only when it is whole: a failed write leaves the old file as it was.
    const BOOL written = WriteFileAtomically(
        full.c_str(),
        [&](const char* temporary) -> BOOL {
            CFile file;
            if (!file.Open(temporary, CFile::modeCreate | CFile::modeWrite | CFile::typeText))
                return FALSE;
            try {
                CArchive ar(&file, CArchive::store);
                ar.m_pDocument = &document;
                document.WriteViewParameters(
                    ar, drawing.c_str(), CKrdDoc::ViewTextPlace::File, name.c_str());
                ar.Close();
                file.Close();
            } catch (...) {
                file.Abort();
                return FALSE;
            }
            return TRUE;
        },
        osError);
    return written ? 1 : 0;
}

} // namespace

int WriteViewFile(CKrdDoc& document, const char* drawingPath, char kind, int* osError)
{
    return WriteViewText(
        document, ViewFilePath(drawingPath, kind).GetString(), drawingPath, osError);
}

int WriteViewFileTo(CKrdDoc& document, const char* viewFilePath, int* osError)
{
    return WriteViewText(
        document, viewFilePath ? viewFilePath : "", document.GetPathName().GetString(), osError);
}

CViewPort* ReadViewFile(CKrdDoc& document, const char* drawingPath, char kind, BOOL* defaultsUsed)
{
    return ReadViewFileFrom(document, ViewFilePath(drawingPath, kind).GetString(), defaultsUsed);
}

CViewPort* ReadViewFileFrom(CKrdDoc& document, const char* viewFilePath, BOOL* defaultsUsed)
{
    CViewPort* const initial = document.GetActiveView();
    if (!initial)
        return nullptr;
    const CString path(viewFilePath ? viewFilePath : "");
    // A file no view can come from is refused whole, with a word of why;
    // the views are then tiled as without a file.
    bool refused = false;
    {
        std::ifstream in(path.GetString(), std::ios::binary);
        if (in) {
            std::string text(std::size_t(kMostViewFileBytes) + 1, '\0');
            in.read(text.data(), std::streamsize(text.size()));
            text.resize(std::size_t(in.gcount()));
            std::optional<std::string> problem;
            if (std::streamsize(text.size()) > kMostViewFileBytes)
                problem = "it is far too large to be one";
            else
                problem = ViewFileProblem(text);
            if (problem) {
                refused = true;
                std::string message
                    = LoadStringOr(kRefusedViewFileString, "The view file %s was not used: %s.")
                          .str();
                if (const std::size_t at = message.find("%s"); at != std::string::npos) {
                    message.replace(at, 2, path.GetString());
                    if (const std::size_t next = message.find("%s", at + path.GetLength());
                        next != std::string::npos)
                        message.replace(next, 2, *problem);
                }
                AfxMessageBox(message.c_str(), MB_OK | MB_ICONEXCLAMATION);
            }
        }
    }
    CFile file;
    if (refused || !file.Open(path, CFile::modeRead | CFile::typeText)) {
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
