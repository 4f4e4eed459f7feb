// The clip-art catalogue: the folders and files the Clip Art Organizer reads
// (category list, clip tables, preview pages, the last search's table), the
// small routines that name, test and read them, and the one enumeration of a
// category folder that the clip table and the preview pages both follow.
//
// The clips themselves sit in the clip-art folder ("Path Options" "ClipArtDir",
// the shipped set beside the program by default), one sub-folder a category.
// The catalogue is the user's: "Clipart Etc" under the XDG data home.
#pragma once

class CCompoundFileReader;

#include "platform/cstring.h"

#include <vector>

// Cell of a clip's thumbnail on a preview page and in the organizer's list.
constexpr int kClipCellWidth = 86;
constexpr int kClipCellHeight = 89;
constexpr int kClipCellsPerColumn = 10;
constexpr int kClipsPerPage = 200;
constexpr int kClipPageHeight = kClipCellsPerColumn * kClipCellHeight; // 890
constexpr const char* kSearchCategory = "(Results of Last Find)";
// The most paths a keyword search writes.
constexpr int kMostSearchResults = 100;

// The clip-art folder with a trailing "/".
CString GetClipArtSourceFolder();
// The user's catalogue folder with a trailing "/": "Clipart Etc" in the
// program's folder of the XDG data home.
CString GetClipArtCatalogFolder();
// The catalogue's compound file (optional; the text forms serve without it).
CString GetClipArtCatalogFile();
// catalogue + category + "/" + category + ".prv" (preview) or ".tbl".
CString MakeCategoryFilePath(const CString& category, bool preview);
// folder ("/" added when missing) + category + n (not for page 0) + ".prv".
CString MakePreviewPagePath(int page, const CString& category, const CString& folder);
// The search table: catalogue + "(Results of Last Find)/(Results of Last Find).tbl".
CString GetSearchTablePath();

// True for a name whose extension is "wmf" or "emf", in any letter case.
bool IsClipMetafileName(const CString& name);
// True for a raster picture the organizer takes as a clip (BMP, DIB, PNG,
// JPEG, GIF), by the extension in any letter case.
bool IsClipPictureName(const CString& name);
// True when the path ends in ".prv" or ".tbl" (any letter case), or with
// `imported`, in "IMPORTED".
bool IsCatalogFileName(const CString& path, bool imported);

// True when the file exists; otherwise tells the user "Could not find file."
// once and answers false.
bool CheckClipFileExists(const CString& path);

// The entries of `folder` (names, no folder), sorted by their bytes so that
// every reader of a folder sees them in the same order: folders only, or
// files only; "." and ".." never; catalogue files (IsCatalogFileName with
// `imported`) left out.
enum class FolderEntries { kFiles, kFolders };
std::vector<CString> ListClipFolder(const CString& folder, FolderEntries kind, bool imported);
// The categories of the clip-art folder: its sub-folders, not those whose
// names end in "IMPORTED".
std::vector<CString> ListCategoryFolders();
// The clips a category's preparation takes from its folder: its files that
// are no catalogue files, in the order of ListClipFolder.
std::vector<CString> ListCategoryClips(const CString& categoryFolder);
int CountClipFolderEntries(const CString& folder);

// The lines of a text file (CR LF or LF ends; a last line without one
// counts when it is not empty). False when the file cannot be opened.
bool ReadTextLines(const CString& path, std::vector<CString>& lines);

// The category list "(Allcategory).tbl" of the catalogue, in file order;
// lines with a "/" or "\\", and "." and "..", are left out.
// When it cannot be opened: "Couldn't find Clipart Preview file, ..." and
// false.
bool ReadCategoryListFile(std::vector<CString>& categories);
// Writes the category list (CR LF ends). False when it cannot be written.
bool WriteCategoryListFile(const std::vector<CString>& categories);

struct ClipTable {
    int count = 0; // the count line; 0 for the search table
    std::vector<CString> clips; // names, or full paths in the search table
    bool manyPages = false; // more than one preview page
};
// Reads a clip table (the count line first unless it is the search table).
// When it cannot be opened: the message above, and false.
bool ReadClipTableFile(const CString& path, ClipTable& table);
// The count, then every name, CR LF ends. False, with nothing said, when the
// file cannot be created.
bool WriteClipTableFile(const std::vector<CString>& names, const CString& tablePath);

// The packed catalogue: "ClipArt.stg" holds the category list as stream
// "(Allcategory)", and <category>/<category>.stg the clip table as stream
// "<category>.tbl", in the text forms' lines (LF or CR LF ends). Streams
// larger than this are refused.
constexpr std::size_t kMostCatalogStreamBytes = std::size_t(4) << 20;
// The lines of a stream: LF, CR LF and a lone CR end a line; a last line
// without one counts when it is not empty.
std::vector<CString> SplitCatalogLines(const std::vector<BYTE>& bytes);
// The category list of the packed catalogue, filtered as the text form is.
// False, adding nothing and saying nothing, without the stream or when it is
// too large.
bool ReadCategoryListStream(const CCompoundFileReader& storage, std::vector<CString>& categories);
// The clip table of the category's packed file. A name that would lead out
// of the category's folder (a "/", "\", "." or "..") or holds a NUL byte
// keeps its line, so that later clips keep their cells, but is empty. False,
// with an empty table, without the stream or when it is too large.
bool ReadClipTableStream(
    const CCompoundFileReader& storage, const CString& category, ClipTable& table);

// The user's words for a catalogue file that cannot be read.
constexpr const char* kCatalogMissingMessage
    = "Couldn't find Clipart Preview file, Please contact Tech Supprot.";
