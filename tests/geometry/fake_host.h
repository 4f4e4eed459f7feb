// An application whose current view has settable answers, installed for the
// lifetime of a test.
#pragma once

#include "../support/test_app_context.h"
#include "../support/test_view_port.h"

class FakeCurrentView {
public:
    FakeCurrentView() { app.currentView = &view; }

    TestAppContext app;
    TestViewPort view; // the current view
};
