// The HTML image map: a picture of the drawing (written by ExportImageFile)
// and a page beside it that shows the picture with a client-side image map,
// one clickable area per top-level object that carries a hyperlink. The
// areas are the objects' own lines (CEntity::WriteImageMapArea); the page
// escapes and quotes the text it takes from the drawing.
#pragma once

#include "exchange/export/image_export.h"
#include "platform/cstring.h"
#include "platform/types.h"

#include <string>

class CKrdDoc;
class CViewPort;
class CRect;
struct CPictureExportOptions;

// The picture format of a format text "GIF", "JPG" or "PNG" (any case): 2,
// 4 or 8; 0 for any other text.
int ImageMapFormatCode(const char* formatText);

// The next map number of the program: 201 for the first page written since
// the program started, then 202 and so on (exports and previews share it).
int NextImageMapNumber();

// The page text, lines ended by CR LF: the head with the document's title,
// the picture element (`pictureName`, `extent`'s width and height), the map
// "map<mapNumber>" with one area line per top-level object with a link,
// the topmost first, each relative to `extent`'s top left corner.
std::string BuildHtmlImageMapPage(CKrdDoc& document, CViewPort* view, const CRect& extent,
    const CString& pictureName, int mapNumber);

struct ImageMapOutcome {
    ImageExportResult result = ImageExportResult::kFailed;
    int osError = 0; // with kFailed, why
    CString failedPath; // with kFailed, the file that could not be written
    CString pagePath; // the page, when written
};

// Writes the picture `folder`/<name>img0.<jpg|png|gif> of the format text
// ("JPG", "PNG" or "GIF") with `options`, then, only when the picture was
// written, the page `folder`/<name>.htm (the name cut at its last '.')
// through a temporary, and last copies each file a top-level object's file:
// hyperlink names into the folder, never over a file that is there. The
// map number is taken only for a page that is written.
ImageMapOutcome WriteHtmlImageMap(CKrdDoc& document, CViewPort* view, const char* folder,
    const char* formatText, const char* name, CPictureExportOptions& options);
