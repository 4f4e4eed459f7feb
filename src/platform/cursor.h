// The mouse cursor: its shape (the program's cursor resources and the
// standard shapes), showing and hiding it, and its position.
#pragma once

#include "platform/messages.h"
#include "platform/types.h"

struct HCURSOR__;
using HCURSOR = HCURSOR__*;

// Standard shapes (LoadStandardCursor).
constexpr UINT IDC_ARROW = 32512;
constexpr UINT IDC_IBEAM = 32513;
constexpr UINT IDC_WAIT = 32514;
constexpr UINT IDC_CROSS = 32515;
constexpr UINT IDC_UPARROW = 32516;
constexpr UINT IDC_SIZENWSE = 32642;
constexpr UINT IDC_SIZENESW = 32643;
constexpr UINT IDC_SIZEWE = 32644;
constexpr UINT IDC_SIZENS = 32645;
constexpr UINT IDC_SIZEALL = 32646;
constexpr UINT IDC_NO = 32648;
constexpr UINT IDC_HAND = 32649;
constexpr UINT IDC_APPSTARTING = 32650;

// The program's cursor `resourceId` (resources/cursors/<id>.png, hot spot
// from resources/cursors/hotspots.txt); null when there is no such cursor.
// Loading one id twice gives the same handle.
HCURSOR LoadCursor(UINT resourceId);
// Null for an id that is not a standard shape.
HCURSOR LoadStandardCursor(UINT id);
// Makes `cursor` the shape of the pointer (null: no pointer is shown) and
// returns the one before.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Counts up (show) or down (hide); the pointer shows while the count is at
// least 0. Returns the new count.
int ShowCursor(BOOL show);

// Screen coordinates. Where the windowing system lets a program move the
// pointer (X11) SetCursorPos moves it; elsewhere (Wayland, no display) the
// position is kept and the window under it draws a stand-in pointer there
// until the real one moves. Either way the window under the new position (or
// the one with the capture) gets a mouse move.
BOOL SetCursorPos(int x, int y);
BOOL GetCursorPos(POINT* point);
// Whether SetCursorPos moves the real pointer.
bool CanMovePointer();
// The window showing the stand-in pointer, or null when none is shown.
HWND GetStandInPointerWindow();
