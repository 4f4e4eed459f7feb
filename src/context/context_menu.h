// The drawing's context menu (menu 4368): its pop-ups, one a kind of
// selection. The view shows one at a right click; the main frame's property
// bar and Property menu take their commands from one of them.
#pragma once

#include "platform/types.h"

constexpr UINT kContextMenuId = 4368;

// The pop-ups of menu 4368 by position.
enum ContextMenuPopup {
    kStandardPopup = 0,
    kTextBoxPopup = 1,
    kTextArtPopup = 2,
    kShapePopup = 3,
    kPicturePopup = 4,
    kMultiplePopup = 5,
    kLinePopup = 6,
    k3DPopup = 7,
    kGroupPopup = 8,
    kNoSelectPopup = 9,
    kWmfPopup = 10,
};
