// Accelerator tables: the text form in resources/accelerators/ and the
// entries the frames translate keys with.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <optional>
#include <string_view>
#include <vector>

// ACCEL flags.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
    BYTE fVirt = FVIRTKEY; // the key is a virtual-key code, with these modifiers
    WORD key = 0;
    WORD cmd = 0;
};

// Parses one table:
//   ACCELERATORS IDR_ACCELERATOR2   # its name (or id)
//   Enter            10073          # key, command id
//   Ctrl+Shift+Insert 10184
// Keys are letters, digits, F1-F24, the named keys (Enter, Esc, Space, Tab,
// Backspace, Insert, Delete, Home, End, PageUp, PageDown, Up, Down, Left,
// Right, Pause, Num0-Num9, NumAdd, NumSubtract, NumMultiply, NumDivide,
// NumDecimal) with Ctrl+, Shift+ and Alt+ in front. A key used twice with
// the same modifiers is refused.
std::optional<std::vector<ACCEL>> ParseAcceleratorTable(
    std::string_view text, const CString& source, CString& error);

// The embedded table of this name (resources/accelerators/<name>.acc); a
// missing or broken one shows a message naming it and returns nothing.
std::optional<std::vector<ACCEL>> LoadAcceleratorTable(const char* name);
std::vector<CString> AcceleratorTableNames();

// Accelerator tables as handles, which frames hold and swap.
struct HACCEL__;
using HACCEL = HACCEL__*;

// The embedded table of this name; null (after the message) when it cannot
// be read.
HACCEL LoadAccelerators(const char* name);
// A table of `count` entries; null for a negative count or no entries.
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
// Copies up to `count` entries into `out` and returns how many were copied;
// with a null `out`, returns the table's size. 0 for an unknown table.
int CopyAcceleratorTable(HACCEL table, ACCEL* out, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// The command of the entry for a virtual key and its FSHIFT, FCONTROL and
// FALT modifiers; 0 when the table has none.
WORD FindAccelerator(HACCEL table, UINT vk, BYTE modifiers);
