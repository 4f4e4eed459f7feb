// Files bound to keys: a Plexscript program, an executable, a keystroke macro
// or a symbol drawing runs as a command of its category's range (25001-25499,
// 25501-25999, 26001-26499, 26501-26999), whose file ZTKEY.INI beside the
// profile names ("Command-File" id = path, "File-Command" file name = id).
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <optional>
#include <vector>

enum class FileCategory { Plexscript, Executable, Macro, Symbol };

struct FileCommandRange {
    WORD first = 0;
    WORD last = 0;
};
FileCommandRange RangeOf(FileCategory category);
// The category whose range holds the id, nothing for another command.
std::optional<FileCategory> CategoryOf(WORD command);
const char* CategoryName(FileCategory category);
// The folder the category's files are listed from (the application's
// Plexscript, program, macro or symbol folder).
const CString& CategoryFolder(FileCategory category);
// The folder setting ("Path Options" key) of that folder.
int CategoryFolderKey(FileCategory category);
constexpr FileCategory kFileCategories[] = { FileCategory::Plexscript, FileCategory::Executable,
    FileCategory::Macro, FileCategory::Symbol };

// The user's ZTKEY.INI.
CString KeyBindingsFile();
// The first id of the range with no file in `section` of `file`; nothing
// when every id is taken (the binding is then refused, never written over an
// earlier one).
std::optional<WORD> NextFreeFileCommand(
    FileCategory category, const char* section, const CString& file);
// The file bound to an id in "Command-File" ("" for none).
CString BoundFile(WORD command);
// The id `path` is bound to already, nothing when none.
std::optional<WORD> FindFileCommand(FileCategory category, const CString& path);
// Binds `path` to a new id of its category; nothing, after a message, when
// the range is full.
std::optional<WORD> BindFile(FileCategory category, const CString& path);
// The id's values go from ZTKEY.INI (its file and the file's name).
void UnbindFile(WORD command);

// Files bound to menu items ("Menu-Command-File"): a new id of the category
// for `path`, nothing after a message when the range is full; and the id's
// value removed with its item.
std::optional<WORD> BindMenuFile(FileCategory category, const CString& path);
void UnbindMenuFile(WORD command);
// Every file of the menus loses its binding (the program's menus are back).
void UnbindAllMenuFiles();

// The files of a category in `folder`: names matched by the category's
// patterns without regard to case, executables by their executable bit;
// full paths, sorted by name.
std::vector<CString> ListBindableFiles(FileCategory category, const CString& folder);
