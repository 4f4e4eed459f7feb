// The clipboard as the program's code asks for it: opened, emptied and
// filled with memory blocks by format number, over the desktop's clipboard.
// Text is CF_TEXT (UTF-8, NUL-terminated), bitmaps CF_DIB (a packed
// device-independent bitmap), vector pictures CF_ENHMETAFILE or
// CF_METAFILEPICT (one format for both: a PDF document, "application/pdf");
// a format registered by name travels as a MIME type of its own, so another
// copy of the program finds it under the same name.
#pragma once

#include "platform/cstring.h"
#include "platform/global_memory.h"
#include "platform/messages.h"
#include "platform/types.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_METAFILEPICT = 3;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_ENHMETAFILE = 14;
// Windows metafile bytes that other programs offer ("image/x-wmf",
// LibreOffice's "Image WMF"), read only: the program's own pictures stay
// CF_METAFILEPICT, a PDF document.
constexpr UINT kForeignMetafileFormat = 0xBF00;
// Registered formats are numbered from here on.
constexpr UINT kFirstRegisteredFormat = 0xC000;

// The number of the format with this name (names differ only by case are
// the same format); 0 for an empty name.
UINT RegisterClipboardFormat(LPCTSTR name);
// The registered name of `format`, copied into `buffer` (cut to
// `maxCount` - 1 bytes and terminated); its length, or 0 for a format that
// was not registered.
int GetClipboardFormatName(UINT format, LPTSTR buffer, int maxCount);
// The MIME type a registered format travels under: the name itself when it
// is a MIME type ("image/svg+xml", any letter case), else a type made from
// it; empty for formats that were not registered.
CString ClipboardFormatMimeType(UINT format);

// One window at a time has the clipboard open. `owner` may be null.
BOOL OpenClipboard(HWND owner);
// Ends the open clipboard; what was set since EmptyClipboard reaches the
// desktop now. Blocks handed out by GetClipboardData are freed.
BOOL CloseClipboard();
// Takes the clipboard over: what it held is gone once it is closed.
// Needs the clipboard open.
BOOL EmptyClipboard();
// Puts a block under `format`; the clipboard owns the block from now on.
// Needs the clipboard open and emptied by this opening. Returns the block,
// or null when refused (the block is then still the caller's).
HGLOBAL SetClipboardData(UINT format, HGLOBAL block);
// A block with the clipboard's data of `format`, owned by the clipboard
// until it is closed; null when it is not open or has no such data.
HGLOBAL GetClipboardData(UINT format);
// Whether the clipboard holds data of `format` (open or not). The desktop's
// answer is kept until it tells that its clipboard changed.
BOOL IsClipboardFormatAvailable(UINT format);
