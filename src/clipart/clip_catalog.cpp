// The clip-art catalogue's folders, names, tables and enumerations.
#include "clipart/clip_catalog.h"

#include "context/app_context.h"
#include "platform/compound_file.h"
#include "platform/cstring_qt.h"
#include "platform/resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace {

CString WithSlash(CString folder)
{
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '/')
        folder += '/';
    return folder;
}

CString ExtensionOf(const CString& name)
{
    const int slash = name.ReverseFind('/');
    const int dot = name.ReverseFind('.');
    if (dot < 0 || dot < slash)
        return CString();
    CString extension = name.Mid(dot + 1);
    extension.MakeLower();
    return extension;
}

bool EndsWithNoCase(const CString& text, const char* tail)
{
    const int length = int(std::strlen(tail));
    return text.GetLength() >= length && text.Right(length).CompareNoCase(tail) == 0;
}

} // namespace

CString GetClipArtSourceFolder()
{
    return WithSlash(GetAppContext().paths[kClipArtDir]);
}

CString GetClipArtCatalogFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return FromQString(data + "/tessaly/Clipart Etc/");
}

CString GetClipArtCatalogFile()
{
    return GetClipArtCatalogFolder() + "ClipArt.stg";
}

CString MakeCategoryFilePath(const CString& category, bool preview)
{
    return GetClipArtCatalogFolder() + category + "/" + category + (preview ? ".prv" : ".tbl");
}

CString MakePreviewPagePath(int page, const CString& category, const CString& folder)
{
    CString path = WithSlash(folder) + category;
    if (page != 0)
        path.AppendFormat("%d", page);
    return path + ".prv";
}

CString GetSearchTablePath()
{
    return MakeCategoryFilePath(kSearchCategory, false);
}

bool IsClipMetafileName(const CString& name)
{
    const CString extension = ExtensionOf(name);
    return extension == "wmf" || extension == "emf";
}

bool IsClipPictureName(const CString& name)
{
    const CString extension = ExtensionOf(name);
    for (const char* kind : { "bmp", "dib", "png", "jpg", "jpeg", "gif" }) {
        if (extension == kind)
            return true;
    }
    return false;
}

bool IsCatalogFileName(const CString& path, bool imported)
{
    if (EndsWithNoCase(path, ".prv") || EndsWithNoCase(path, ".tbl"))
        return true;
    return imported && EndsWithNoCase(path, "IMPORTED");
}

bool CheckClipFileExists(const CString& path)
{
    if (!path.IsEmpty() && QFileInfo(ToQString(path)).isFile())
        return true;
    AfxMessageBox("Could not find file.", MB_OK);
    return false;
}

std::vector<CString> ListClipFolder(const CString& folder, FolderEntries kind, bool imported)
{
    const QDir::Filters filters = (kind == FolderEntries::kFolders ? QDir::Dirs : QDir::Files)
        | QDir::NoDotAndDotDot | QDir::Hidden;
    std::vector<CString> names;
    for (const QFileInfo& entry : QDir(ToQString(folder)).entryInfoList(filters, QDir::Unsorted)) {
        const CString name = FromQString(entry.fileName());
        if (!IsCatalogFileName(FromQString(entry.filePath()), imported))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<CString> ListCategoryFolders()
{
    return ListClipFolder(GetClipArtSourceFolder(), FolderEntries::kFolders, true);
}

std::vector<CString> ListCategoryClips(const CString& categoryFolder)
{
    return ListClipFolder(categoryFolder, FolderEntries::kFiles, false);
}

int CountClipFolderEntries(const CString& folder)
{
    return int(ListCategoryClips(folder).size());
}

bool ReadTextLines(const CString& path, std::vector<CString>& lines)
{
    QFile file(ToQString(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n' && bytes[i] != '\r')
            continue;
        lines.emplace_back(std::string(bytes.constData() + start, std::size_t(i - start)));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.emplace_back(
            std::string(bytes.constData() + start, std::size_t(bytes.size() - start)));
    return true;
}

bool ReadCategoryListFile(std::vector<CString>& categories)
{
    std::vector<CString> lines;
    if (ReadTextLines(GetClipArtCatalogFolder() + "(Allcategory).tbl", lines)) {
        // A category names a folder inside the catalogue and the clip-art
        // folder: a line that would lead out of them is no category.
        for (const CString& line : lines) {
            if (line.Find('/') < 0 && line.Find('\\') < 0 && line != "." && line != "..")
                categories.push_back(line);
        }
        return true;
    }
    AfxMessageBox(kCatalogMissingMessage, MB_OK);
    return false;
}

namespace {

bool WriteLines(const CString& path, const CString& first, const std::vector<CString>& lines)
{
    QSaveFile file(ToQString(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes;
    if (!first.IsEmpty())
        bytes.append(first.GetString()).append("\r\n");
    for (const CString& line : lines)
        bytes.append(line.GetString()).append("\r\n");
    return file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

bool WriteCategoryListFile(const std::vector<CString>& categories)
{
    QDir().mkpath(ToQString(GetClipArtCatalogFolder()));
    return WriteLines(GetClipArtCatalogFolder() + "(Allcategory).tbl", CString(), categories);
}

bool ReadClipTableFile(const CString& path, ClipTable& table)
{
    table = ClipTable();
    std::vector<CString> lines;
    if (!ReadTextLines(path, lines)) {
        AfxMessageBox(kCatalogMissingMessage, MB_OK);
        return false;
    }
    std::size_t first = 0;
    if (path.Find(kSearchCategory) < 0 && !lines.empty()) {
        // A count line that is no number counts 0 (atoi's reading).
        table.count = std::atoi(lines[0].GetString());
        first = 1;
    }
    table.clips.assign(lines.begin() + std::ptrdiff_t(first), lines.end());
    table.manyPages = table.count > kClipsPerPage;
    return true;
}

std::vector<CString> SplitCatalogLines(const std::vector<BYTE>& bytes)
{
    std::vector<CString> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n' && bytes[i] != '\r')
            continue;
        lines.emplace_back(
            std::string(reinterpret_cast<const char*>(bytes.data()) + start, i - start));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.emplace_back(
            std::string(reinterpret_cast<const char*>(bytes.data()) + start, bytes.size() - start));
    return lines;
}

namespace {

// A name that stays inside its folder.
bool IsPlainEntryName(const CString& name)
{
    return name.Find('/') < 0 && name.Find('\\') < 0 && name != "." && name != ".."
        && name.str().find('\0') == std::string::npos;
}

bool ReadCatalogStream(
    const CCompoundFileReader& storage, const CString& name, std::vector<CString>& lines)
{
    if (!storage.IsOpen() || !storage.HasStream(name))
        return false;
    const std::unique_ptr<CFile> stream = storage.OpenStream(name);
    if (!stream || stream->GetLength() > kMostCatalogStreamBytes)
        return false;
    std::vector<BYTE> bytes;
    if (!storage.ReadStream(name, bytes))
        return false;
    lines = SplitCatalogLines(bytes);
    return true;
}

} // namespace

bool ReadCategoryListStream(const CCompoundFileReader& storage, std::vector<CString>& categories)
{
    std::vector<CString> lines;
    if (!ReadCatalogStream(storage, "(Allcategory)", lines))
        return false;
    for (const CString& line : lines) {
        if (!line.IsEmpty() && IsPlainEntryName(line))
            categories.push_back(line);
    }
    return true;
}

bool ReadClipTableStream(
    const CCompoundFileReader& storage, const CString& category, ClipTable& table)
{
    table = ClipTable();
    std::vector<CString> lines;
    if (!IsPlainEntryName(category) || !ReadCatalogStream(storage, category + ".tbl", lines))
        return false;
    if (!lines.empty())
        table.count = std::atoi(lines[0].GetString());
    for (std::size_t i = 1; i < lines.size(); ++i)
        table.clips.push_back(IsPlainEntryName(lines[i]) ? lines[i] : CString());
    table.manyPages = table.count > kClipsPerPage;
    return true;
}

bool WriteClipTableFile(const std::vector<CString>& names, const CString& tablePath)
{
    CString count;
    count.Format("%d", int(names.size()));
    return WriteLines(tablePath, count, names);
}
