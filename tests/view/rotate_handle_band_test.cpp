// The rotate handle's band tells the command ribbon the angle it turns by,
// snapped to the rotate step, against the clock when angles are shown the
// geographic way.
#include "../support/test_app_context.h"
#include "../support/test_view_port.h"
#include "document/krd_doc.h"
#include "platform/dc.h"
#include "view/handle_bands.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

class RibbonApp : public TestAppContext {
public:
    void SetCommandRibbonAngle(CKrdDoc&, double degrees) override { shown.push_back(degrees); }
    std::vector<double> shown;
};

struct RibbonCase {
    const char* name;
    double degrees; // past the handle's own direction
    int geographic;
    double shown;
};

void PrintTo(const RibbonCase& c, std::ostream* os)
{
    *os << c.name;
}

class RotateHandleRibbon : public ::testing::TestWithParam<RibbonCase> { };

TEST_P(RotateHandleRibbon, ShowsTheSnappedAngle)
{
    const RibbonCase& c = GetParam();
    RibbonApp app;
    app.rotateStepOn = 1;
    app.rotateStep = 15.0;
    app.geographicAngle = c.geographic;
    CKrdDoc doc;
    TestViewPort view;
    view.handleFrame = CRect(0, 0, 40, 20);
    CPoint3D frame[15];
    view.GetHandlePointsWorld(frame);
    // The top-right handle 10508 turns about (top middle x, left middle y).
    const CPoint3D centre(frame[4].x, frame[6].y, 0.0);
    const double own = std::atan2(frame[1].y - centre.y, frame[1].x - centre.x);
    const double a = own + c.degrees * 3.141592653589793 / 180.0;
    const CPoint3D cursor(centre.x + 30 * std::cos(a), centre.y + 30 * std::sin(a), 0.0);
    QImage image(80, 60, QImage::Format_RGB32);
    image.fill(0xFFFFFFFF);
    CDC dc;
    dc.AttachImage(&image);
    DrawRotateHandleFeedback(&dc, &view, doc, 10508, &cursor, 1);
    ASSERT_EQ(app.shown.size(), 1u);
    EXPECT_NEAR(app.shown[0], c.shown, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Steps, RotateHandleRibbon,
    ::testing::Values(RibbonCase { "TwentyTwoShowsFifteen", 22.0, 0, 15.0 },
        RibbonCase { "TwentyThreeShowsThirty", 23.0, 0, 30.0 },
        RibbonCase { "GeographicShowsItClockwise", 22.0, 1, -15.0 }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
