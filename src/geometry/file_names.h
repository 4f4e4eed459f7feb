// Small file-name and text helpers of the command file paths, the file
// dialogs' filters and the typed command names. A path may separate its
// folders with '/' or '\' (paths stored by other systems keep their '\').
#pragma once

#include "platform/cstring.h"

// Appends `extension` (with its dot) to `path` unless the path is empty or
// its file name already ends in a dot and at most three characters: PLAN
// and PLAN.BACKUP get it, PLAN.TSY does not, nor does a dot in a folder's
// name count.
void AppendDefaultExtension(CString& path, const char* extension);

// A leading '*' of `path` stands for the program's folder: "*NAME" and
// "*/NAME" (or "*\NAME") both become the folder, '/' and NAME. Other paths
// are left as they are.
void ExpandProgramPath(CString& path);
// The same with a given program folder.
void ExpandProgramPath(CString& path, const char* programFolder);

// Adds `text` to the multi-string list whose end is at `position` (the
// list of a file dialog's filter: strings each ended by a NUL, the list by
// one more) and answers the new end, the place of the list's last NUL. An
// empty text adds nothing but the NUL, which ends the list early. `end` is
// one past the buffer: a text that would not fit writes nothing and the
// answer is null. A new list starts at a buffer's first byte.
char* AppendFilterString(char* position, const char* end, const char* text);

// Keeps the file title: the part after the last folder separator, without
// the part from its last '.' on.
void StripPathAndExtension(CString& text);
void StripPathAndExtension(char* text);

// Where `suffix` stands in `text` so that it ends `k` characters before the
// text's end: ABCDEF with DE and k 1 gives the D. Null when it does not
// stand there, when k is negative or not below the text's length, or for a
// null pointer. An empty suffix stands at length - k.
const char* MatchSuffix(const char* text, const char* suffix, int k);
