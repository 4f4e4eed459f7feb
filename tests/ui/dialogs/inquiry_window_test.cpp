// The Angle and Distance command in a running program: two points clicked in
// the drawing window, and its result dialog shows the measure in the last
// formats the person chose.
#include "dialog_app_fixture.h"
#include "geometry/number_format.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr WORD kAngleDistance = 10426;
constexpr int kResult = 6822;

class InquiryWindowTest : public DialogAppTest { };

TEST_F(InquiryWindowTest, AngleDistanceShowsABearingAndTheDistanceInItsPrecision)
{
    app->SetMathematicalAngle(0);
    app->SetBearingAngleFormat(kAngleBearing);
    app->SetBearingAnglePrecision(0);
    app->SetBearingDistanceFormat(kLengthDecimal);
    app->SetBearingDistancePrecision(3);
    std::string shown;
    int seen = 0;
    WhenDialogShows(
        [&](CDialog& dialog) {
            shown = TextOf(dialog, kResult);
            PressEscape(dialog);
        },
        &seen);
    // Due east: a bearing of north 90 degrees east, never turned by the
    // compass setting.
    Command(kAngleDistance);
    Click(QPoint(200, 300));
    Click(QPoint(520, 300));
    QApplication::processEvents();

    ASSERT_EQ(seen, 1);
    const std::string bearing = "N 90°0'00\" E  ";
    ASSERT_EQ(shown.substr(0, bearing.size()), bearing) << shown;
    const std::string distance = shown.substr(bearing.size());
    // Three decimals of the distance measured, in the drawing's unit.
    ASSERT_EQ(distance.size() - distance.find('.'), 4u) << distance;
    double read = 0.0;
    std::from_chars(distance.data(), distance.data() + distance.size(), read);
    EXPECT_GT(read, 0.0);
    EXPECT_NEAR(read, doc->GetMeasuredDistance() / doc->GetDrawingUnit(), 0.0005);
}

} // namespace
