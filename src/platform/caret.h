// The caret: one blinking mark for the whole program, owned by one window,
// inverted over that window's client image so that it never changes the
// picture under it.
#pragma once

#include "platform/messages.h"
#include "platform/types.h"

class CBitmap;

// Makes `wnd` the caret's owner with a new caret, hidden until ShowCaret. A
// null bitmap gives a solid caret of `width` x `height` (0: one pixel); with a
// bitmap the caret inverts where the bitmap is not black. Any earlier caret
// is destroyed.
BOOL CreateCaret(HWND wnd, const CBitmap* bitmap, int width, int height);
// Hiding nests: the caret shows once every HideCaret has had its ShowCaret.
// Both refuse a window that does not own the caret.
BOOL ShowCaret(HWND wnd);
BOOL HideCaret(HWND wnd);
// Client coordinates of the owner. Moving restarts the blink with the caret on.
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* point);
BOOL DestroyCaret();
// Milliseconds between the caret's on and off phases (530 unless set).
BOOL SetCaretBlinkTime(UINT ms);
UINT GetCaretBlinkTime();
