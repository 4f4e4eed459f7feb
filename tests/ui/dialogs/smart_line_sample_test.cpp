// The smart line samples of the line-style dialogs, drawn into pictures
// with no display and compared with their expected pictures.
#include "../../support/expected_picture.h"
#include "../../support/test_view_port.h"

#include "platform/dc.h"
#include "render/line_settings.h"
#include "ui/dialogs/styles/smart_line_sample.h"

#include <gtest/gtest.h>

#include <QImage>

#include <string>

namespace {

// Draws the samples of smart line types 1 to 9 into memory pictures and compares each with its
// stored picture. DrawSample sets up the view, clip rectangle, picture and device context afresh
// on each call, so one case leaves no pixels for the next. The last test draws nothing: it asks
// for the types' names and for the colours a type uses.
constexpr int kWidth = 160;
constexpr int kHeight = 40;

struct SampleCase {
    const char* name;
    int type;
};
void PrintTo(const SampleCase& c, std::ostream* os)
{
    *os << c.name;
}

QImage DrawSample(int type, double scale = 1.0)
{
    TestViewPort view;
    view.FlipY(kHeight);
    view.clientRect = CRect(0, 0, kWidth, kHeight);
    // The line clip is reached through a free function, not through view or dc, so it is set on
    // its own, to the picture's full 160 by 40.
    LineClipRect() = { 0.0, 0.0, double(kWidth), double(kHeight) };
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    picture.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&picture);
    SmartLineSampleSettings sample;
    sample.type = type;
    sample.scale = scale;
    sample.background = RGB(128, 128, 128);
    sample.foreground = RGB(0, 0, 255);
    sample.line = RGB(0, 0, 0);
    DrawSmartLineSample(sample, &dc, view.handle(), CPoint3D(4, kHeight / 2, 0),
        CPoint3D(kWidth - 4, kHeight / 2, 0));
    // dc was given the picture's address, so it lets go before the picture is returned.
    dc.DetachImage();
    return picture;
}

class SmartLineSamples : public ::testing::TestWithParam<SampleCase> { };

TEST_P(SmartLineSamples, LookAsExpected)
{
    test_support::ExpectPicture(
        DrawSample(GetParam().type, 16.0), std::string("ui/smart_line_") + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Types, SmartLineSamples,
    ::testing::Values(SampleCase { "road", 1 }, SampleCase { "railroad", 2 },
        SampleCase { "river", 3 }, SampleCase { "film", 4 }, SampleCase { "pulse", 5 },
        SampleCase { "star", 6 }, SampleCase { "chain", 7 }, SampleCase { "lightning", 8 },
        SampleCase { "people", 9 }),
    [](const ::testing::TestParamInfo<SampleCase>& info) { return std::string(info.param.name); });

// The pulse heights come from the run-time generator seeded with 1 each
// time: every repaint is the same picture.
TEST(SmartLineSample, PulseLooksTheSameOnEveryRepaint)
{
    const QImage first = DrawSample(5, 16.0);
    EXPECT_EQ(DrawSample(5, 16.0), first);
}

TEST(SmartLineSample, NamesAndColourUse)
{
    EXPECT_EQ(GetSmartLineTypeName(3), CString("River"));
    // 10 lies just past the last type drawn above and -1 below the first; both get the same
    // fallback name.
    EXPECT_EQ(GetSmartLineTypeName(10), CString("Drawing File"));
    EXPECT_EQ(GetSmartLineTypeName(-1), CString("Drawing File"));
    int b = 0, f = 0, l = 0;
    GetSmartLineColorUse(7, &b, &f, &l);
    // One decimal digit per flag, in the order background, foreground, line: 1 is the line colour
    // alone, 101 background and line, 11 foreground and line.
    EXPECT_EQ(b * 100 + f * 10 + l, 1);
    GetSmartLineColorUse(1, &b, &f, &l);
    EXPECT_EQ(b * 100 + f * 10 + l, 101);
    GetSmartLineColorUse(8, &b, &f, &l);
    EXPECT_EQ(b * 100 + f * 10 + l, 11);
}

} // namespace
