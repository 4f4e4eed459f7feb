// Files dropped on a drawing view (a `text/uri-list` of existing local
// files, as file managers drag them): a drawing file (".tsy") opens in a
// window of its own; a picture or any other file is embedded as an object
// at the drop point, each further one 10 pixels lower and to the right.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <vector>

class CKrdView;
class COleDataObject;

// Whether the drag carries existing files.
bool HasDroppedFiles(const COleDataObject* data);
// Takes the files at the client point of the view: TRUE when at least one
// was opened or embedded.
BOOL DropFilesOnView(CKrdView* view, const std::vector<CString>& files, CPoint point);
