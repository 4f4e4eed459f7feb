// The message with which a drawing's Line Style (10406) and Line Width
// (10189) commands ask the main window to pop up its Line Type or Line Width
// menu (wParam the command) by the command's button, or at the drawing
// cursor where no such button shows.
#pragma once

#include "platform/messages.h"

inline constexpr UINT kAttributePopupMessage = WM_USER + 9601;
