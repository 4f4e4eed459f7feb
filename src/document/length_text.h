// Lengths shown with the unit of the current document.
#pragma once

#include "platform/cstring.h"

// The length printed with three decimals and, with no space between, the
// suffix of the application's active document's length unit: "cm", "mm",
// else (and with no document) the inch mark. The value is not converted.
CString FormatLengthWithUnit(double length);
