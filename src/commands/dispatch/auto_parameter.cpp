/*
 * Turns a string of digits into marks in a byte table, one per entity type.
 */
#include "commands/dispatch/auto_parameter.h"

void MarkTypeList(const CString& list, BYTE* mask)
{
    const int length = list.GetLength();
    if (length < 1 || length >= 300)
        return;
    const char* text = list.GetString();
    for (int i = 0; i + 3 <= length; i += 3) {
        // "007042" sets bytes 7 and 42; "100" is out of range and skipped.
        const int k = 100 * (text[i] - '0') + 10 * (text[i + 1] - '0') + (text[i + 2] - '0');
        if (k > 0 && k < 100)
            mask[k] = 1;
    }
}
