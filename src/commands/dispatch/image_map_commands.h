// The HTML image map commands of the drawing: HTML image map (10966) asks
// where the page goes, Preview HTML image map (10964) writes it into a
// temporary folder and shows it in the desktop's web browser. The page and
// its picture are written by exchange/export/html_image_map.h.
#pragma once

#include "platform/cstring.h"

class CKrdDoc;

// The page's proposed file name: the drawing's title cut before its last
// '.', then ".htm".
CString ImageMapPageName(const CKrdDoc& document);

// The Graphics Format dialog, then the page and its picture in `folder`
// under `name` (cut at its last '.'). 1 when they were written (`pagePath`,
// when given, receives the page's path); 0 when the dialog was cancelled
// (nothing written, the command succeeded, nothing said) or when the
// writing failed (the command's error text says which file and why).
int ExportHtmlImageMap(
    CKrdDoc& document, const char* folder, const char* name, CString* pagePath = nullptr);

// 10966: a save dialog for the page, opened in the HTML folder setting with
// the proposed name; OK makes the chosen folder the setting, and a chosen
// name exports there. Cancel changes nothing and says nothing.
int ExportHtmlImageMapCommand(CKrdDoc& document);

// 10964: the page and its picture in a new temporary folder, opened in the
// desktop's web browser. The folder is kept until the program ends (the
// browser may read it at any time); the browser is never ended by us. A
// cancelled format dialog says nothing and keeps no folder; a desktop with
// no program for the page says so.
int PreviewHtmlImageMap(CKrdDoc& document);

// The temporary folders of the previews kept so far (for the exit and the
// tests): their paths, oldest first.
int KeptPreviewFolderCount();
CString KeptPreviewFolder(int index);
