// Catalogue preparation: a category's clip table and its preview pages (200
// thumbnails a page, ten a column), made from one enumeration of the
// category's folder so that table line k + 2 and page cell k name one clip.
#pragma once

#include "platform/cstring.h"

#include <vector>

class QImage;

// Writes a preview page picture. PNG through Qt's image writer for now (the
// organizer reads pages by their content, not their name).
bool WritePreviewPage(const QImage& page, const CString& path);

// The width of page `page` of a category of `count` clips: 20 columns, the
// last page as many as its clips fill (86 pixels each).
int PreviewPageWidth(int count, int page);
// The number of preview pages of `count` clips (1 for up to 200).
int PreviewPageCount(int count);

struct PrepareResult {
    int clips = 0;
    bool tableWritten = false;
    int pagesWritten = 0;
};
// Prepares category `category` of the clip-art folder: its table and pages in
// the catalogue. An empty category folder writes nothing.
PrepareResult PrepareCategory(const CString& category);
// Prepares every category of the clip-art folder and writes the category
// list: what a fresh catalogue is made from.
int PrepareAllCategories();
// Brings the catalogue up to date with the clip-art folder: a category whose
// table is missing or names other clips than its folder holds is prepared
// again, and categories new to the list are added after the others (the
// list's own entries keep their order). Returns the categories prepared.
int RefreshCatalogue();
