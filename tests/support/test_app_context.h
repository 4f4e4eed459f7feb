// An application context with the built-in settings, installed for the
// lifetime of a test; tests change its fields to the values they need,
// and name the active document and view where the code asks for them.
#pragma once

#include "context/app_context.h"

class TestAppContext : public CAppContext {
public:
    TestAppContext() { SetAppContext(this); }
    ~TestAppContext() override { SetAppContext(nullptr); }

    CKrdDoc* GetActiveDocument() const override { return activeDocument; }
    CViewPort* GetCurrentView() const override { return currentView; }

    CKrdDoc* activeDocument = nullptr;
    CViewPort* currentView = nullptr;
};
