// The Escape test of a long redraw: a watch on the application's key input
// that takes Escape presses and holds every other key back until it ends.
#pragma once

#include "platform/types.h"

#include <memory>

// While a watch lives, an Escape key press is taken from the input and
// remembered; every other key event is held and handed back to its window,
// in order, when the watch ends, so that no command starts mid-redraw and no
// typed key is lost. Watches nest; the innermost one sees the keys.
class CEscapeWatch {
public:
    CEscapeWatch();
    ~CEscapeWatch();
    CEscapeWatch(const CEscapeWatch&) = delete;
    CEscapeWatch& operator=(const CEscapeWatch&) = delete;

private:
    class Filter;
    std::unique_ptr<Filter> m_filter;
    CEscapeWatch* m_outer;
    friend BOOL CheckEscapePressed();
};

// Delivers the waiting events, then reports whether the innermost watch took
// an Escape press since the last call. FALSE without a watch or without an
// application object.
BOOL CheckEscapePressed();
