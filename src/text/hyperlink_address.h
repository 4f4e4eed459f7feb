// The addresses of the Insert Hyperlink dialog: the history it offers,
// kept in the profile, the address made into a URL, and the address of an
// Internet shortcut file.
#pragma once

#include "platform/cstring.h"

#include <vector>

inline constexpr unsigned kHyperlinkTemplate = 4372;
inline constexpr int kMostHyperlinkAddresses = 15;

// The profile section of the history: "DlgCtrlID:4372".
CString HyperlinkHistorySection();
// The addresses used before, shared by every opening of the dialog.
std::vector<CString>& HyperlinkHistory();
// Appends the non-empty values of keys String1 to String15, in order.
void LoadHyperlinkHistory(std::vector<CString>& history);
// Rewrites the section: the first 15 non-empty addresses under their
// places' keys.
void SaveHyperlinkHistory(const std::vector<CString>& history);
// `address` at the top of `list`, trimmed, listed once.
void PromoteAddress(std::vector<CString>& list, const CString& address);

// The address as a URL: a local path (from the root, or the home folder's
// "~/") becomes a file:// URL; anything else is taken as a URL, with
// "http://" put in front when it does not parse as one. 0 when even that
// does not parse (the address then keeps the prefix).
int NormalizeAddress(CString& address);

// The address an Internet shortcut file holds: the value of its URL= key
// (in its [InternetShortcut] section when it has one); empty when the file
// cannot be read or has none.
CString ReadShortcutAddress(const char* path);
