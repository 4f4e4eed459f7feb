// Digitizer menu files (.DGM): a text file that holds one tablet menu, the
// menu's input area on the tablet, its reference point and its command
// areas, each line in a fixed form:
//
//   In <inOrgX>, <inOrgY>, <inExtX>, <inExtY>
//   m_itemCount <n>
//   m_refPoint x <x>, y <y>
//   then n times:
//   m_itemList.m_bound top <t>, left <l>, bottom <b>, right <r>
//   m_itemList.m_command <one word>
//
// Areas are in tablet counts relative to the menu's lower-left corner; y
// grows upward, so top >= bottom. The reader takes only what the writer
// writes: a file that does not hold the items it announces, a number out of
// range, a line in another form, or a command name of more than 255
// characters is refused with the reason.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <string>
#include <vector>

struct DigitizerMenuItem {
    BOOL used = TRUE; // FALSE once removed; its slot stays
    LONG left = 0, top = 0, right = 0, bottom = 0;
    std::string command;

    // The area holds the point, its edges included.
    bool Holds(LONG x, LONG y) const { return left <= x && x <= right && bottom <= y && y <= top; }
};

struct DigitizerMenuLayout {
    LONG inOrgX = 0, inOrgY = 0, inExtX = 0, inExtY = 0;
    LONG refX = 0, refY = 0;
    std::vector<DigitizerMenuItem> items; // the slots, removed ones included
};

// The longest command name of an item.
constexpr std::size_t kDigitizerCommandMost = 255;
// The largest menu file the reader takes.
constexpr std::size_t kDigitizerFileMost = 1 << 20;

// The file's text: the items in use, in slot order.
std::string FormatDigitizerMenu(const DigitizerMenuLayout& menu);
// FALSE with the reason when the text is not a menu file.
BOOL ParseDigitizerMenu(const std::string& text, DigitizerMenuLayout* menu, CString* why);

// The file written or read; FALSE with the reason (the file cannot be made
// or written, cannot be opened, is too large, or is no menu file).
BOOL WriteDigitizerMenuFile(const CString& path, const DigitizerMenuLayout& menu, CString* why);
BOOL ReadDigitizerMenuFile(const CString& path, DigitizerMenuLayout* menu, CString* why);
