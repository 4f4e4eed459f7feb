// The drawing cursor's two shapes and where they draw nothing, on a canvas
// through a view whose device and world units coincide.
#include "../support/test_app_context.h"
#include "../support/test_view_port.h"
#include "document/krd_doc.h"
#include "platform/dc.h"
#include "view/command_feedback.h"

#include <QImage>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

// The canvas is 120 by 90 but the client area only 100 by 80, so ink that strays past the right or
// bottom edge still lands on pixels the tests can count. `dc` is declared after `image` and so is
// destroyed before it.
class CursorShapes : public ::testing::Test {
protected:
    void SetUp() override
    {
        image.fill(kWhite);
        dc.AttachImage(&image);
        view.clientRect = CRect(0, 0, 100, 80);
        view.document = &doc;
        app.SetCursorColor(RGB(0, 0, 0));
        app.SetPaperColor(RGB(255, 255, 255));
    }
    int Ink() const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) != kWhite ? 1 : 0;
        return n;
    }
    QRect InkBox() const
    {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != kWhite)
                    box |= QRect(x, y, 1, 1);
        return box;
    }
    bool Inked(int x, int y) const { return image.pixel(x, y) != kWhite; }

    TestAppContext app;
    CKrdDoc doc;
    TestViewPort view;
    QImage image { 120, 90, QImage::Format_RGB32 };
    CDC dc;
};

// The box corners are inclusive: 43 to 57 is 15 pixels, seven on each side of the centre at 50.
// The two strokes of 15 share the centre pixel, hence 15 + 14.
TEST_F(CursorShapes, PlusReachesSevenUpAndLeftAndEightDownAndRight)
{
    DrawCursorPlus(&dc, &view, CPoint3D(50, 40, 0));
    EXPECT_EQ(InkBox(), QRect(QPoint(43, 33), QPoint(57, 47)));
    EXPECT_EQ(Ink(), 15 + 14); // the centre pixel once
    EXPECT_TRUE(Inked(50, 40));
}

// Each stroke covers the offsets 2 to 8 from the centre, which is 7 pixels; offsets 0 and 1 stay
// clear.
TEST_F(CursorShapes, XHasFourDiagonalStrokesAndAClearCentre)
{
    DrawCursorX(&dc, &view, CPoint3D(50, 40, 0));
    EXPECT_EQ(InkBox(), QRect(QPoint(42, 32), QPoint(58, 48)));
    EXPECT_EQ(Ink(), 4 * 7);
    for (const int d : { 2, 8 }) {
        EXPECT_TRUE(Inked(50 - d, 40 - d)) << d;
        EXPECT_TRUE(Inked(50 + d, 40 - d)) << d;
        EXPECT_TRUE(Inked(50 - d, 40 + d)) << d;
        EXPECT_TRUE(Inked(50 + d, 40 + d)) << d;
    }
    EXPECT_FALSE(Inked(50, 40));
    EXPECT_FALSE(Inked(49, 39));
}

TEST_F(CursorShapes, CrossHairSpansTheClientArea)
{
    app.SetCrosshair(1);
    for (const auto& draw : { &DrawCursorPlus, &DrawCursorX }) {
        // Both shapes give the same box here, so ink left from the first would hide a second that
        // drew nothing.
        image.fill(kWhite);
        draw(&dc, &view, CPoint3D(50, 40, 0));
        EXPECT_EQ(InkBox(), QRect(QPoint(0, 0), QPoint(100, 80)));
        EXPECT_TRUE(Inked(0, 40));
        EXPECT_TRUE(Inked(99, 40));
        EXPECT_TRUE(Inked(50, 0));
        EXPECT_TRUE(Inked(50, 79));
    }
}

struct Silence {
    const char* name;
    std::function<void(CKrdDoc&)> set;
    CPoint3D point;
};
void PrintTo(const Silence& c, std::ostream* os)
{
    *os << c.name;
}

class CursorSilence : public CursorShapes, public ::testing::WithParamInterface<Silence> { };

// The canvas is not refilled between the shapes: the count must still be 0 after both.
TEST_P(CursorSilence, DrawsNothing)
{
    GetParam().set(doc);
    for (const auto& draw : { &DrawCursorPlus, &DrawCursorX }) {
        draw(&dc, &view, GetParam().point);
        EXPECT_EQ(Ink(), 0);
    }
}

// The first two cases use a point where the shape tests do find ink, so the document's state alone
// silences the cursor. The other two lie just outside the client area: a plus at x 105 would start
// at column 98, and one at y -3 would reach down to row 4, so either would leave countable ink.
INSTANTIATE_TEST_SUITE_P(CursorShapes, CursorSilence,
    ::testing::Values(
        Silence { "CursorHidden", [](CKrdDoc& d) { d.SetFocusHold(0); }, CPoint3D(50, 40, 0) },
        Silence {
            "TabletTracing", [](CKrdDoc& d) { d.SetCurrentCommand(10600); }, CPoint3D(50, 40, 0) },
        Silence { "RightOfTheClientArea", [](CKrdDoc&) {}, CPoint3D(105, 40, 0) },
        Silence { "AboveTheClientArea", [](CKrdDoc&) {}, CPoint3D(50, -3, 0) }),
    [](const ::testing::TestParamInfo<Silence>& info) { return std::string(info.param.name); });

} // namespace
