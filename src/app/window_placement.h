// The main window's placement saved in the profile, as the window takes it.
#pragma once

#include "platform/frame.h"

class CKrdApp;

// The saved rectangle on today's screens, and the saved show state.
WINDOWPLACEMENT SavedWindowPlacement(const CKrdApp& app);
