// A geometry host with settable answers, installed for the lifetime of a test.
#pragma once

#include "geometry/host_services.h"

class FakeGeometryHost : public GeometryHost {
public:
    FakeGeometryHost() { SetGeometryHost(this); }
    ~FakeGeometryHost() override { SetGeometryHost(nullptr); }
    FakeGeometryHost(const FakeGeometryHost&) = delete;
    FakeGeometryHost& operator=(const FakeGeometryHost&) = delete;

    double CurrentZoomFactor() const override { return zoom; }

    double zoom = 1.0;
};
