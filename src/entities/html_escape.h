// Text made safe to stand in an HTML page, as element text or as a quoted
// attribute value: & < > " and ' written as character references.
#pragma once

#include <string>

std::string EscapeHtml(const std::string& text);
