// The size, place and show state of a resizable window kept in the program
// profile from one run to the next: section "DlgCtrlID:" and the window's key,
// key "WindowPos", ten numbers (flags, show command, minimised x and y,
// maximised x and y, the normal rectangle's left, top, right and bottom).
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <optional>
#include <vector>

class CWnd;
struct WINDOWPLACEMENT;

// Keeps `rect` on the screens: a rectangle that meets none of them is moved
// onto the first, and one larger than its screen is cut to it.
CRect ClampToScreens(const CRect& rect, const std::vector<CRect>& screens);
// The available areas of the screens there are now, the primary first; none
// without a graphical application.
std::vector<CRect> CurrentScreenRectangles();

// The record's text, and back: exactly ten numbers or nothing.
CString FormatWindowPos(const WINDOWPLACEMENT& placement);
std::optional<WINDOWPLACEMENT> ParseWindowPos(const char* text);

class CWindowPosStore {
public:
    // `key` tells the window apart from every other: its template id or
    // name, or its class's.
    explicit CWindowPosStore(const CString& key);
    void SetId(int id);
    CString Section() const;

    // TRUE only when the record exists and holds ten numbers.
    BOOL Load(WINDOWPLACEMENT* placement) const;
    BOOL Save(const WINDOWPLACEMENT& placement) const;
    // Saves (restore FALSE) or restores (TRUE) a top-level window's
    // placement. A restored rectangle is kept on today's screens, and a
    // window saved hidden comes back shown normally.
    void Apply(CWnd* window, BOOL restore) const;

private:
    CString m_key;
};
