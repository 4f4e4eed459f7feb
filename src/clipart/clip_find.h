// Keyword search of the clip-art catalogue: a keyword is a piece of a clip's
// file name, found without regard to case in the categories' clip tables and
// written as full paths into the table of "(Results of Last Find)"; and the
// history of the last 20 keywords.
#pragma once

#include "platform/cstring.h"

#include <vector>

struct TextListBlock;

enum class FindOutcome {
    kSearched, // the results table is new
    kNoResultsFile, // the results table could not be made (the user was told)
};
// Searches `categories` (one, or all but "(All Categories)") for `keyword`
// and rewrites the results table with at most 100 paths (source folder +
// category + "/" + clip name, in the name's own case). A table that cannot be
// read is reported and passed over.
FindOutcome FindClips(
    const CString& keyword, const std::vector<CString>& categories, int* found = nullptr);

// The history, oldest first: `keyword` becomes the most recent entry (moved
// there when it is in already, compared without regard to case; the oldest
// leaves when all 20 are taken); cut to 255 bytes.
void RememberKeyword(TextListBlock& history, const CString& keyword);
// The entries, the most recent first.
std::vector<CString> KeywordsNewestFirst(const TextListBlock& history);
