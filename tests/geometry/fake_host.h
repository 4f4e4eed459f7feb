// A geometry host with settable answers, installed for the lifetime of a test.
#pragma once

#include "geometry/host_services.h"

#include "../support/test_view_port.h"

class FakeGeometryHost : public GeometryHost {
public:
    FakeGeometryHost() { SetGeometryHost(this); }
    ~FakeGeometryHost() override { SetGeometryHost(nullptr); }
    FakeGeometryHost(const FakeGeometryHost&) = delete;
    FakeGeometryHost& operator=(const FakeGeometryHost&) = delete;

    const CViewPort* CurrentView() const override { return &view; }

    TestViewPort view; // the current view
};
