// The HTML image map's page and picture.
#include "exchange/export/html_image_map.h"

#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "platform/atomic_file.h"
#include "platform/cstring_qt.h"
#include "platform/file.h"
#include "platform/types.h"
#include "raster/picture_export_options.h"

#include <QByteArray>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A file that keeps what is written to it in memory, each line end as
// CR LF: the page's text, the objects' area lines among it.
class PageText : public CStdioFile {
public:
    void Write(const void* buffer, UINT count) override
    {
        const char* bytes = static_cast<const char*>(buffer);
        for (UINT i = 0; i < count; ++i) {
            if (bytes[i] == '\n')
                text += '\r';
            text += bytes[i];
        }
    }
    std::string text;
};

std::string EscapeText(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The picture's file name as the src attribute's value: bare when it is
// letters, digits, '.', '-' and '_' only, else percent-encoded as a URL,
// escaped and quoted.
std::string SourceAttribute(const CString& pictureName)
{
    const std::string name = pictureName.str();
    bool plain = !name.empty();
    for (const unsigned char c : name)
        plain = plain
            && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || c == '.' || c == '-' || c == '_');
    if (plain)
        return name;
    const QByteArray encoded = QUrl::toPercentEncoding(QString::fromUtf8(name.c_str()));
    return "\"" + EscapeText(encoded.toStdString()) + "\"";
}

// The top-level objects, the last drawn first, erased ones left out.
std::vector<CEntity*> TopLevelObjects(CKrdDoc& document)
{
    std::vector<CEntity*> objects;
    const CGroup* root = document.GetRootGroup();
    if (!root)
        return objects;
    const std::vector<int>& ids = root->GetMemberIDs();
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        if (CEntity* entity = document.GetEntity(*it); entity && !entity->IsErased())
            objects.push_back(entity);
    return objects;
}

// The local file a file: hyperlink names and the name it takes beside the
// page; empty when there is none to copy (not a plain file, or a name that
// would leave the folder).
struct LinkedFile {
    QString source;
    QString name;
};

LinkedFile LinkedFileOf(const CEntity& entity)
{
    if (!entity.IsFileHyperlink())
        return {};
    const QString source = QUrl(ToQString(entity.GetHyperlink())).toLocalFile();
    const QFileInfo info(source);
    QString name = source.mid(std::max(source.lastIndexOf('/'), source.lastIndexOf('\\')) + 1);
    if (source.isEmpty() || !info.isFile() || name.isEmpty() || name == "." || name == "..")
        return {};
    return { source, name };
}

} // namespace

int ImageMapFormatCode(const char* formatText)
{
    const CString text(formatText ? formatText : "");
    if (text.CompareNoCase("JPG") == 0)
        return kPictureFormatJpeg;
    if (text.CompareNoCase("PNG") == 0)
        return kPictureFormatPng;
    if (text.CompareNoCase("GIF") == 0)
        return kPictureFormatGif;
    return 0;
}

int NextImageMapNumber()
{
    static short counter = 200;
    return ++counter;
}

std::string BuildHtmlImageMapPage(CKrdDoc& document, CViewPort* view, const CRect& extent,
    const CString& pictureName, int mapNumber)
{
    PageText page;
    page.WriteString("<!doctype html public \"-//IETF//DTD HTML//EN//2.0\">\n<html>\n<head>\n"
                     "<meta name=\"Generator\" content=\"Tessaly\">");
    page.WriteString("<title> (");
    page.WriteString(EscapeText(document.GetTitle().str()).c_str());
    page.WriteString(") </title>\n");
    page.WriteString("</head>\n<body bgcolor=\"#ffffff\" link=\"#0000ff\" text=\"#000000\">\n"
                     "<a name=Page1> </a>\n");
    char number[64];
    std::snprintf(number, sizeof number, "map%d", mapNumber);
    const std::string map = number;
    std::snprintf(number, sizeof number, "<img width=%d height=%d border=0 src=", extent.Width(),
        extent.Height());
    page.WriteString(number);
    page.WriteString(SourceAttribute(pictureName).c_str());
    page.WriteString((" usemap=\"#" + map + "\">\n").c_str());
    page.WriteString(("<map name =\"" + map + "\">\n").c_str());
    for (CEntity* entity : TopLevelObjects(document))
        entity->WriteImageMapArea(&page, extent.left, extent.top, view);
    page.WriteString("</map>\n");
    page.WriteString("</body>\n</html>");
    return page.text;
}

ImageMapOutcome WriteHtmlImageMap(CKrdDoc& document, CViewPort* view, const char* folder,
    const char* formatText, const char* name, CPictureExportOptions& options)
{
    ImageMapOutcome outcome;
    const int format = ImageMapFormatCode(formatText);
    CString title(name ? name : "");
    if (const int dot = title.ReverseFind('.'); dot >= 0)
        title = title.Left(dot);
    if (format == 0 || !folder || title.IsEmpty()) {
        outcome.osError = EINVAL;
        return outcome;
    }
    const char* extension = format == kPictureFormatJpeg ? "img0.jpg"
        : format == kPictureFormatPng                    ? "img0.png"
                                                         : "img0.gif";
    const CString pictureName = title + extension;
    const CString base = CString(folder) + "/";
    const CString picturePath = base + pictureName;
    const CString pagePath = base + title + ".htm";

    // The picture first: a page is written only for a picture that is there.
    ImagePlacement placement;
    outcome.result = ExportImageFile(
        document, view, picturePath, format, options, nullptr, &outcome.osError, &placement);
    if (outcome.result != ImageExportResult::kWritten) {
        outcome.failedPath = picturePath;
        return outcome;
    }

    // The areas are measured at the zoom the picture shows the drawing at,
    // from the picture's top left corner.
    double zoom = placement.zoom;
    const BOOL zoomed = view->ExchangeZoomAndOffset(&zoom, nullptr);
    CPoint3D corner;
    view->WorldToDevice(&placement.topLeft, &corner, 1);
    const int left = int(std::lround(corner.x));
    const int top = int(std::lround(corner.y));
    const CRect extent(left, top, left + placement.width, top + placement.height);
    const std::string text
        = BuildHtmlImageMapPage(document, view, extent, pictureName, NextImageMapNumber());
    if (zoomed)
        view->ExchangeZoomAndOffset(&zoom, nullptr);
    const BOOL written = WriteFileAtomically(
        pagePath,
        [&text](const char* temporary) {
            CFile file;
            if (!file.Open(temporary, CFile::modeCreate | CFile::modeWrite))
                return FALSE;
            try {
                file.Write(text.data(), UINT(text.size()));
                file.Close();
            } catch (const CFileException& error) {
                errno = error.m_lOsError > 0 ? int(error.m_lOsError) : EIO;
                file.Abort();
                return FALSE;
            }
            return TRUE;
        },
        &outcome.osError);
    if (!written) {
        outcome.result = ImageExportResult::kFailed;
        outcome.failedPath = pagePath;
        return outcome;
    }
    outcome.pagePath = pagePath;

    // Linked files go beside the page; a file already there stays, and a
    // copy that fails leaves its link dangling.
    for (CEntity* entity : TopLevelObjects(document)) {
        const LinkedFile linked = LinkedFileOf(*entity);
        if (linked.source.isEmpty())
            continue;
        const QString target = ToQString(base) + linked.name;
        if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink())
            entity->CopyHyperlinkFile(target.toUtf8().constData());
    }
    return outcome;
}
