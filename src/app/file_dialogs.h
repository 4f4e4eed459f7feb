// The open and save dialogs of drawings, kept apart from the application's
// headers (the dialog layer names walk positions in its own way).
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <vector>

class CWnd;

struct DrawingFileDialog {
    BOOL open = TRUE;
    CString title;
    CString folder; // where the dialog starts
    CString name; // the name proposed (save)
    CString defaultExtension;
    CString filter; // "Text|*.a|...||"
    DWORD flags = 0;
    CWnd* owner = nullptr;
};

// The chosen paths (several with OFN_ALLOWMULTISELECT); none when cancelled.
std::vector<CString> RunDrawingFileDialog(const DrawingFileDialog& request);
