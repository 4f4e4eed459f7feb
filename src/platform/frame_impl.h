// Inside of the frames: what a CFrameWnd keeps of its Qt side. Not for code
// above the platform layer.
#pragma once

#include "platform/frame.h"

#include <QPointer>

#include <array>
#include <vector>

class QMainWindow;
class QObject;
class QTimer;

struct CFrameWnd::Impl {
    QPointer<QMainWindow> main;
    HMENU menu = nullptr; // shown as the menu bar
    QPointer<QObject> keyFilter;
    // A top-level frame's bar updates: the periodic one, and the one asked
    // for after a command (single shot, so that a burst of commands costs
    // one update).
    QPointer<QTimer> barTimer;
    QPointer<QTimer> barSoon;
    // The docked bars of each side (top, left, right, bottom), row by row,
    // by window handle; what SaveBarState writes.
    std::array<std::vector<std::vector<HWND>>, 4> rows;
};

// The side index (0 top, 1 left, 2 right, 3 bottom) of a dock site id, or -1.
int DockSideOfId(UINT dockBarId);
