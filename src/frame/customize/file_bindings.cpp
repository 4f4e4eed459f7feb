// The numbering of file commands and their bindings in ZTKEY.INI.
#include "frame/customize/file_bindings.h"

#include "context/app_context.h"

#include "platform/profile.h"
#include "platform/resources.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

// The first two sections mirror each other and are written and cleared together by BindFile and
// UnbindFile. The menu section has no mirror and is numbered by itself, so 25001 may stand in both
// "Command-File" and "Menu-Command-File" for different files.
constexpr const char* kCommandFile = "Command-File";
constexpr const char* kFileCommand = "File-Command";
constexpr const char* kMenuCommandFile = "Menu-Command-File";

void RefuseFullRange(FileCategory category)
{
    CString text;
    text.Format("Every number of the %s files is taken (%u to %u): remove a binding before "
                "making another.",
        CategoryName(category), unsigned(RangeOf(category).first),
        unsigned(RangeOf(category).last));
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// Plain decimal without padding. The same text serves as key in the id sections and as value in
// "File-Command", which lets UnbindFile compare the two directly.
CString Key(WORD command)
{
    char key[16];
    std::snprintf(key, sizeof key, "%d", int(command));
    return CString(key);
}

QStringList PatternsOf(FileCategory category)
{
    // Executables have no patterns because ListBindableFiles selects them by file permission
    // instead.
    switch (category) {
    case FileCategory::Plexscript:
        return { "*.pxs", "*.pxx" };
    case FileCategory::Executable:
        return {};
    case FileCategory::Macro:
        return { "*.k2m" };
    case FileCategory::Symbol:
        return { "*.tsy", "*.kw3" };
    }
    return {};
}

} // namespace

FileCommandRange RangeOf(FileCategory category)
{
    // Each range holds 499 ids, and the ranges must stay disjoint because CategoryOf returns the
    // first that fits. The numbers between them, such as 25500, belong to no category.
    switch (category) {
    case FileCategory::Plexscript:
        return { 25001, 25499 };
    case FileCategory::Executable:
        return { 25501, 25999 };
    case FileCategory::Macro:
        return { 26001, 26499 };
    case FileCategory::Symbol:
        return { 26501, 26999 };
    }
    return {};
}

std::optional<FileCategory> CategoryOf(WORD command)
{
    for (FileCategory c : kFileCategories)
        if (command >= RangeOf(c).first && command <= RangeOf(c).last)
            return c;
    return std::nullopt;
}

const char* CategoryName(FileCategory category)
{
    switch (category) {
    case FileCategory::Plexscript:
        return "Plexscript";
    case FileCategory::Executable:
        return "Executable";
    case FileCategory::Macro:
        return "Macro";
    case FileCategory::Symbol:
        return "Symbol";
    }
    return "";
}

CString KeyBindingsFile()
{
    return ProfileFolderFile("ZTKEY.INI");
}

std::optional<WORD> NextFreeFileCommand(
    FileCategory category, const char* section, const CString& file)
{
    const FileCommandRange range = RangeOf(category);
    // The lowest free id is taken, so a number given up by an unbound file is used again. Whatever
    // still refers to that number then means the new file.
    for (UINT id = range.first; id <= range.last; ++id)
        if (GetPrivateProfileString(section, Key(WORD(id)), "", file).IsEmpty())
            return WORD(id);
    return std::nullopt;
}

CString BoundFile(WORD command)
{
    return GetPrivateProfileString(kCommandFile, Key(command), "", KeyBindingsFile());
}

std::optional<WORD> FindFileCommand(FileCategory category, const CString& path)
{
    const CString file = KeyBindingsFile();
    const FileCommandRange range = RangeOf(category);
    // The stored text is compared with `path` as given, without resolving either. `path` must not
    // be empty, since an unbound id reads as "" and would match.
    for (UINT id = range.first; id <= range.last; ++id)
        if (GetPrivateProfileString(kCommandFile, Key(WORD(id)), "", file) == path)
            return WORD(id);
    return std::nullopt;
}

std::optional<WORD> BindFile(FileCategory category, const CString& path)
{
    const CString file = KeyBindingsFile();
    // No search for an earlier binding is made here. A caller that wants one id per file asks
    // FindFileCommand first, or the file gets a second id.
    const std::optional<WORD> id = NextFreeFileCommand(category, kCommandFile, file);
    if (!id) {
        RefuseFullRange(category);
        return std::nullopt;
    }
    ProfileWriteBatch batch(file);
    WritePrivateProfileString(kCommandFile, Key(*id), path, file);
    // The mirror is keyed by the file name without its folder. If a/x.pxs is bound to 25001 and
    // then b/x.pxs to 25002, x.pxs ends up naming 25002.
    const QString name = QFileInfo(QString::fromUtf8(path.GetString())).fileName();
    WritePrivateProfileString(kFileCommand, name.toUtf8().constData(), Key(*id), file);
    return id;
}

void UnbindFile(WORD command)
{
    const CString file = KeyBindingsFile();
    // Read before the entry is deleted, because the key of the mirror entry is derived from this
    // path.
    const CString path = GetPrivateProfileString(kCommandFile, Key(command), "", file);
    ProfileWriteBatch batch(file);
    WritePrivateProfileString(kCommandFile, Key(command), nullptr, file);
    if (!path.IsEmpty()) {
        const QString name = QFileInfo(QString::fromUtf8(path.GetString())).fileName();
        const QByteArray key = name.toUtf8();
        // The name may by now belong to a file of the same name bound later. In the x.pxs case,
        // unbinding 25001 leaves the mirror entry alone because it holds 25002.
        if (GetPrivateProfileString(kFileCommand, key.constData(), "", file) == Key(command))
            WritePrivateProfileString(kFileCommand, key.constData(), nullptr, file);
    }
}

std::optional<WORD> BindMenuFile(FileCategory category, const CString& path)
{
    const CString file = KeyBindingsFile();
    const std::optional<WORD> id = NextFreeFileCommand(category, kMenuCommandFile, file);
    if (!id) {
        RefuseFullRange(category);
        return std::nullopt;
    }
    WritePrivateProfileString(kMenuCommandFile, Key(*id), path, file);
    return id;
}

void UnbindMenuFile(WORD command)
{
    WritePrivateProfileString(kMenuCommandFile, Key(command), nullptr, KeyBindingsFile());
}

void UnbindAllMenuFiles()
{
    // A null key removes the whole section, so the menu bindings of all categories go at once
    // while the key bindings in "Command-File" stay.
    WritePrivateProfileString(kMenuCommandFile, nullptr, nullptr, KeyBindingsFile());
}

std::vector<CString> ListBindableFiles(FileCategory category, const CString& folder)
{
    std::vector<CString> files;
    // An empty path would make QDir list the current directory.
    if (folder.IsEmpty())
        return files;
    const QDir dir(QString::fromUtf8(folder.GetString()));
    QFileInfoList found;
    if (category == FileCategory::Executable) {
        // Without QDir::IgnoreCase the order is case-sensitive, so "Zip" comes before "awk"; the
        // other categories sort without regard to case.
        for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Executable, QDir::Name))
            found.push_back(info);
    } else {
        // Names are matched without regard to case; paths are kept as given.
        found = dir.entryInfoList(PatternsOf(category), QDir::Files, QDir::Name | QDir::IgnoreCase);
    }
    for (const QFileInfo& info : found)
        files.push_back(CString(info.absoluteFilePath().toUtf8().constData()));
    return files;
}

int CategoryFolderKey(FileCategory category)
{
    switch (category) {
    case FileCategory::Plexscript:
        return kPlexscriptDir;
    case FileCategory::Executable:
        return kExecutableDir;
    case FileCategory::Macro:
        return kMacroDir;
    case FileCategory::Symbol:
        // Symbol shares the final return, which also answers for a value outside the enumeration.
        break;
    }
    return kSymbolDir;
}

const CString& CategoryFolder(FileCategory category)
{
    // The cases must pair with those of CategoryFolderKey, or the folder listed would not be the
    // one its setting changes.
    const CAppContext& app = GetAppContext();
    switch (category) {
    case FileCategory::Plexscript:
        return app.GetPlexscriptDir();
    case FileCategory::Executable:
        return app.GetProgramPath();
    case FileCategory::Macro:
        return app.GetMacroDir();
    case FileCategory::Symbol:
        break;
    }
    return app.GetSymbolDir();
}
