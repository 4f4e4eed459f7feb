// Tool-bar scripts: the buttons of a tool bar and their images, in
// resources/toolbars/.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <optional>
#include <string_view>
#include <vector>

struct ToolBarButtonTemplate {
    UINT id = 0; // 0 for a separator
    CString image; // resources/toolbars/images/<image>.png
    int line = 0;
};

struct ToolBarTemplate {
    CString name;
    std::vector<ToolBarButtonTemplate> buttons;
};

// Parses one script:
//   TOOLBAR 4266        # id, or a name starting with a letter
//   BUTTON 57600 new    # command id, image name
//   SEPARATOR
// On failure returns nothing and says in `error` what is wrong, naming
// `source` and the line.
std::optional<ToolBarTemplate> ParseToolBarTemplate(
    std::string_view text, const CString& source, CString& error);

// The embedded script with this name; a missing or broken one shows a
// message naming it and returns nothing.
std::optional<ToolBarTemplate> LoadToolBarTemplate(const char* name);
std::vector<CString> ToolBarTemplateNames();
// The resource path of a button image, or "" when there is no such image.
CString ToolBarImagePath(const CString& image);
