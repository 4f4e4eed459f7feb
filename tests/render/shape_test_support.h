// A shape-drawing service stand-in for the rendering tests: it records what
// reaches the smart-line drawer and answers the command builders.
#pragma once

#include "render/line_settings.h"
#include "render/shape_services.h"

#include <vector>

namespace render_test {

struct SmartLineCall {
    int lineType = 0;
    int typeCode = 0;
    int count = 0;
    double thickness = 0.0;
    int caps = 0; // ThickLineEndCaps at the call
};

class TestShapeServices : public ShapeDrawServices {
public:
    LineTypeChoice current;
    int command = 0;
    mutable std::vector<SmartLineCall> smartLines;
    mutable std::vector<std::pair<int, CPoint3D>> commandPoints;

    LineTypeChoice GetCurrentLineType() const override { return current; }
    int DrawSmartLine(int lineType, int typeCode, CPoint3D*, int count, const CViewPort*, CDC*,
        double thickness) const override
    {
        smartLines.push_back({ lineType, typeCode, count, thickness, ThickLineEndCaps() });
        return 1;
    }
    int GetCurrentCommand() const override { return command; }
    void SetCommandPoint(int index, const CPoint3D& point) const override
    {
        commandPoints.emplace_back(index, point);
    }
};

} // namespace render_test
