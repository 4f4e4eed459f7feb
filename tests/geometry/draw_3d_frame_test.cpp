// Raised, sunken and pressed control edges, read back pixel by pixel.
#include "geometry/draw_3d_frame.h"

#include "platform/dc.h"
#include "platform/sys_colors.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Draws one frame into a small image through a CDC and compares single pixels with system colours.
// A Frame fills its image with the paper colour, draws in its constructor and is afterwards read
// through at(), so no case sees the pixels of another. One test runs through depths of both signs
// with and without the pressed style; the other covers the focus style.
constexpr COLORREF kPaper = RGB(10, 20, 30);

struct Frame {
    QImage image{12, 12, QImage::Format_RGB32};

    Frame(UINT style, int depth)
    {
        image.fill(QColor(GetRValue(kPaper), GetGValue(kPaper), GetBValue(kPaper)));
        CDC dc;
        dc.AttachImage(&image);
        // Right and bottom are exclusive, so drawing ends at pixel 10 and a one-pixel paper margin
        // remains at 0 and 11.
        Draw3DFrame(&dc, 1, 1, 11, 11, style, depth);
        dc.DetachImage();
    }

    COLORREF at(int x, int y) const
    {
        // A QRgb keeps blue in its low byte and a COLORREF keeps red there, so the channels are
        // repacked before comparing.
        QRgb p = image.pixel(x, y);
        return RGB(BYTE(qRed(p)), BYTE(qGreen(p)), BYTE(qBlue(p)));
    }
};

const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
const COLORREF windowFrame = GetSysColor(COLOR_WINDOWFRAME);
const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);

} // namespace

TEST(Draw3DFrame, EdgesTakeTheirColoursByDepthAndStyle)
{
    // The rectangle is (1, 1)-(11, 11): left edge x 1, top y 1, right edge x 10,
    // bottom y 10; the inner shadow runs along x 9 and y 9.
    struct Case {
        const char* name;
        UINT style;
        int depth;
        COLORREF left, top, right, bottom, innerBottom, innerLeft;
    } cases[] = {
        {"raised", 0, 1, highlight, highlight, windowFrame, windowFrame, kPaper, kPaper},
        {"sunken", 0, -1, windowFrame, windowFrame, highlight, highlight, kPaper, kPaper},
        {"raised deep", 0, 2, highlight, highlight, windowFrame, windowFrame, shadow, kPaper},
        {"sunken deep", 0, -2, shadow, shadow, highlight, highlight, shadow, windowFrame},
        {"pressed", kFramePressed, 1, windowFrame, windowFrame, highlight, highlight, kPaper, kPaper},
        {"pressed deep", kFramePressed, 2, windowFrame, windowFrame, highlight, highlight, kPaper,
            shadow},
    };
    for (const Case& c : cases) {
        Frame f(c.style, c.depth);
        EXPECT_EQ(f.at(1, 5), c.left) << c.name;
        EXPECT_EQ(f.at(5, 1), c.top) << c.name;
        EXPECT_EQ(f.at(10, 5), c.right) << c.name;
        EXPECT_EQ(f.at(5, 10), c.bottom) << c.name;
        EXPECT_EQ(f.at(5, 9), c.innerBottom) << c.name;
        EXPECT_EQ(f.at(2, 5), c.innerLeft) << c.name;
        EXPECT_EQ(f.at(0, 0), kPaper) << c.name << ": nothing outside the rectangle";
        EXPECT_EQ(f.at(11, 11), kPaper) << c.name;
    }
}

TEST(Draw3DFrame, FocusStyleBordersAndShrinksTheEdge)
{
    // The text-coloured border takes the outer ring, x 1 and x 10, which leaves x 2 and x 9 for
    // the edge colours.
    Frame f(kFrameFocused, 1);
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    EXPECT_EQ(f.at(1, 5), text);
    EXPECT_EQ(f.at(10, 5), text);
    // The raised edge moves one pixel in.
    EXPECT_EQ(f.at(2, 5), highlight);
    EXPECT_EQ(f.at(9, 5), windowFrame);
}
