// Writing a category's clip table and preview pages.
#include "clipart/clip_prepare.h"

#include "clipart/clip_catalog.h"
#include "clipart/clip_thumbnails.h"
#include "platform/cstring_qt.h"
#include "platform/dc.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>

// Builds the text table and preview pages that the organizer reads. RefreshCatalogue compares each
// source folder with its stored table and has PrepareCategory redo those that differ;
// PrepareAllCategories redoes them all. PrepareCategory lists the folder once and uses that list
// for both table and pages, which keeps table rows and page cells in step. The category list is
// written last, after the categories it names.
bool WritePreviewPage(const QImage& page, const CString& path)
{
    // QSaveFile replaces the target only on commit, so a failed write leaves the earlier page in
    // place.
    QSaveFile file(ToQString(path));
    if (page.isNull() || !file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "png");
    return writer.write(page) && file.commit();
}

int PreviewPageCount(int count)
{
    // Rounds up: 200 clips give 1 page, 201 give 2. No clips still count as 1.
    return count <= kClipsPerPage ? 1 : (count + kClipsPerPage - 1) / kClipsPerPage;
}

int PreviewPageWidth(int count, int page)
{
    const int pages = PreviewPageCount(count);
    int columns = kClipsPerPage / kClipCellsPerColumn;
    if (page == pages - 1) {
        // For 450 clips, page 2 holds the last 50, which fill 5 columns, or 430 pixels.
        const int left = count - (pages - 1) * kClipsPerPage;
        columns = (left + kClipCellsPerColumn - 1) / kClipCellsPerColumn;
    }
    return columns * kClipCellWidth;
}

PrepareResult PrepareCategory(const CString& category)
{
    PrepareResult result;
    const CString folder = GetClipArtSourceFolder() + category;
    const std::vector<CString> clips = ListCategoryClips(folder);
    if (clips.empty())
        return result;
    result.clips = int(clips.size());
    const CString base = GetClipArtCatalogFolder() + category + "/" + category;
    QDir().mkpath(ToQString(GetClipArtCatalogFolder() + category));
    result.tableWritten = WriteClipTableFile(clips, base + ".tbl");
    const int pages = PreviewPageCount(result.clips);
    for (int page = 0; page < pages; ++page) {
        CString path = base;
        // Page 0 has no number in its name; later pages add theirs before the extension.
        if (page != 0)
            path.AppendFormat("%d", page);
        path += ".prv";
        // The page is drawn whole off the screen and written once.
        QImage image(PreviewPageWidth(result.clips, page), kClipPageHeight, QImage::Format_RGB32);
        CDC dc;
        // A page that cannot be made is skipped, and pagesWritten then stays below the page count.
        if (image.isNull() || !dc.AttachImage(&image))
            continue;
        RECT whole { 0, 0, image.width(), image.height() };
        FillClipCellWhite(&dc, whole);
        DrawPreviewPageCells(&dc, whole.left, whole.top, folder, clips, page);
        // The device context lets go of the image before it is written.
        dc.DetachImage();
        if (WritePreviewPage(image, path))
            ++result.pagesWritten;
    }
    return result;
}

int PrepareAllCategories()
{
    std::vector<CString> prepared;
    for (const CString& category : ListCategoryFolders()) {
        if (PrepareCategory(category).clips > 0)
            prepared.push_back(category);
    }
    // With nothing prepared, an existing list is left alone.
    if (!prepared.empty())
        WriteCategoryListFile(prepared);
    return int(prepared.size());
}

int RefreshCatalogue()
{
    std::vector<CString> listed;
    const bool hadList
        = QFileInfo::exists(ToQString(GetClipArtCatalogFolder() + "(Allcategory).tbl"));
    if (hadList)
        ReadCategoryListFile(listed);
    int prepared = 0;
    bool added = false;
    for (const CString& category : ListCategoryFolders()) {
        const std::vector<CString> clips = ListCategoryClips(GetClipArtSourceFolder() + category);
        if (clips.empty())
            continue;
        std::vector<CString> lines;
        // The table's first line is not a clip name, so the comparison starts at the second. A
        // different order counts as a change too.
        const bool current = ReadTextLines(MakeCategoryFilePath(category, false), lines)
            && !lines.empty()
            && std::equal(clips.begin(), clips.end(), lines.begin() + 1, lines.end());
        if (!current && PrepareCategory(category).clips > 0)
            ++prepared;
        if (std::find(listed.begin(), listed.end(), category) == listed.end()) {
            listed.push_back(category);
            added = true;
        }
    }
    if (added || !hadList)
        WriteCategoryListFile(listed);
    return prepared;
}
