// An application context with the built-in settings, installed for the
// lifetime of a test; tests change its fields to the values they need.
#pragma once

#include "geometry/app_context.h"

class TestAppContext : public CAppContext {
public:
    TestAppContext() { SetAppContext(this); }
    ~TestAppContext() override { SetAppContext(nullptr); }
};
