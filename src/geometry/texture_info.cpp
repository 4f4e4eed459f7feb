// Names and bitmap resource ids of the built-in textures.
#include "geometry/texture_info.h"

#include "platform/cstring_qt.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <string>

namespace {

// Runs of consecutive resource ids: textures first..last use firstId onward.
struct TextureRun {
    // Both ends are inclusive, and the runs together cover 1 to 50 without a gap.
    int first, last;
    UINT firstId;
};

constexpr TextureRun kTextureRuns[] = {
    { 1, 4, 4278 },
    { 5, 6, 144 },
    { 7, 7, 5365 },
    { 8, 15, 147 },
    { 16, 16, 5362 },
    { 17, 28, 155 },
    { 29, 30, 5363 },
    { 31, 50, 169 },
};

} // namespace

// The first run holding the number gives the id by its offset: number 10 lies in the run 8 to 15,
// so its id is 147 + 2 = 149.
int GetTextureInfo(int number, TextureInfo* info)
{
    for (const TextureRun& run : kTextureRuns) {
        if (number >= run.first && number <= run.last) {
            info->name = CString("Texture" + std::to_string(number));
            info->bitmapId = run.firstId + UINT(number - run.first);
            return 1;
        }
    }
    return 0;
}

CString UserTextureFolder()
{
    return FromQString(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + "/tessaly/textures/");
}

// Separators and the colon are refused anywhere in the name, and so are two dots in a row, even
// inside a name such as "a..b".
CString BareTextureFileName(const CString& name)
{
    const std::string& text = name.str();
    if (text.empty() || text == "." || text == ".."
        || text.find_first_of("/\\:") != std::string::npos || text.find("..") != std::string::npos)
        return {};
    return name;
}

// The name is checked for bareness before it is joined to a folder, so the search cannot climb out
// of the two folders.
CString FindTextureFile(const CString& name, const CString& programFolder)
{
    const CString bare = BareTextureFileName(name);
    if (bare.IsEmpty())
        return {};
    for (const CString& folder : { UserTextureFolder(), programFolder }) {
        // An empty folder would make the path relative to the current directory.
        if (folder.IsEmpty())
            continue;
        const QString path = QDir(ToQString(folder)).filePath(ToQString(bare));
        if (QFileInfo(path).isFile())
            return FromQString(path);
    }
    return {};
}
