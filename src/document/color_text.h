// Colours written in settings files as "red green blue".
#pragma once

#include "platform/cstring.h"

// Reads "red green blue", each 0..255, into a palette-relative colour; the
// colour stays as it was when the text is anything else.
void ParseColorText(const CString& text, COLORREF& color);
