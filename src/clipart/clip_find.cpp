// The keyword search of the clip tables and the keyword history.
#include "clipart/clip_find.h"

#include "clipart/clip_catalog.h"
#include "context/app_context.h"
#include "platform/cstring_qt.h"
#include "platform/resources.h"

#include <QDir>
#include <QSaveFile>

#include <cstring>

namespace {

// Appends the matches of one category's table to `results`; false when the
// table cannot be read.
bool SearchCategoryTable(
    const CString& category, const CString& lowerKeyword, QByteArray& results, int& counter)
{
    const CString prefix = GetClipArtSourceFolder() + category + "/";
    std::vector<CString> lines;
    if (!ReadTextLines(MakeCategoryFilePath(category, false), lines))
        return false;
    for (std::size_t i = 1; i < lines.size() && counter < kMostSearchResults; ++i) {
        CString lower = lines[i];
        lower.MakeLower();
        if (lower.Find(lowerKeyword.GetString()) < 0)
            continue;
        results.append((prefix + lines[i]).GetString()).append("\r\n");
        ++counter;
    }
    return true;
}

} // namespace

FindOutcome FindClips(const CString& keyword, const std::vector<CString>& categories, int* found)
{
    CString lowerKeyword = keyword;
    lowerKeyword.MakeLower();
    const CString folder = GetClipArtCatalogFolder() + kSearchCategory;
    QDir().mkpath(ToQString(folder));
    QSaveFile file(ToQString(GetSearchTablePath()));
    if (!file.open(QIODevice::WriteOnly)) {
        AfxMessageBox("The search results could not be written.", MB_OK | MB_ICONEXCLAMATION);
        return FindOutcome::kNoResultsFile;
    }
    QByteArray results;
    int counter = 0;
    bool missing = false;
    for (const CString& category : categories) {
        if (counter >= kMostSearchResults)
            break;
        if (!SearchCategoryTable(category, lowerKeyword, results, counter))
            missing = true;
    }
    if (missing)
        AfxMessageBox(kCatalogMissingMessage, MB_OK);
    if (file.write(results) != results.size() || !file.commit()) {
        AfxMessageBox("The search results could not be written.", MB_OK | MB_ICONEXCLAMATION);
        return FindOutcome::kNoResultsFile;
    }
    if (found)
        *found = counter;
    return FindOutcome::kSearched;
}

void RememberKeyword(TextListBlock& history, const CString& keyword)
{
    constexpr int kSlots = TextListBlock::kSlots;
    constexpr int kSize = TextListBlock::kSlotSize;
    const CString cut = keyword.Left(kSize - 1);
    int count = std::clamp(int(history.count), 0, kSlots);
    int found = -1;
    for (int i = 0; i < count; ++i) {
        const CString entry(history.texts[i], int(strnlen(history.texts[i], kSize)));
        if (entry.CompareNoCase(cut) == 0) {
            found = i;
            break;
        }
    }
    int from = found;
    if (found < 0) {
        if (count < kSlots) {
            ++count;
            from = count - 1;
        } else {
            from = 0;
        }
    }
    for (int i = from; i + 1 < count; ++i)
        std::memcpy(history.texts[i], history.texts[i + 1], kSize);
    std::memset(history.texts[count - 1], 0, kSize);
    std::memcpy(history.texts[count - 1], cut.GetString(), std::size_t(cut.GetLength()));
    history.count = count;
}

std::vector<CString> KeywordsNewestFirst(const TextListBlock& history)
{
    std::vector<CString> keywords;
    const int count = std::clamp(int(history.count), 0, TextListBlock::kSlots);
    for (int i = count - 1; i >= 0; --i)
        keywords.emplace_back(
            history.texts[i], int(strnlen(history.texts[i], TextListBlock::kSlotSize)));
    return keywords;
}
