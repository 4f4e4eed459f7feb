// Placement boxes, fit-to-box and drag transforms and the smart line
// pattern sizes.
#include "geometry/placement.h"
#include "geometry/smart_line_size.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A plain 2-D view: device x = ox + zoom x, device y = oy - zoom y, rounded.
class ZoomView : public DeviceMapping {
public:
    ZoomView(double zoom, double ox, double oy)
        : m_zoom(zoom)
        , m_ox(ox)
        , m_oy(oy)
    {
    }
    double ZoomFactor() const override { return m_zoom; }
    CPoint3D WorldToDevice(const CPoint3D& w) const override
    {
        // Device y grows downwards, hence the minus sign. The rounding puts each mapped point on a
        // whole pixel, while z passes through untouched.
        return CPoint3D(std::round(m_ox + m_zoom * w.x), std::round(m_oy - m_zoom * w.y), w.z);
    }
    CPoint3D DeviceToWorld(const CPoint3D& d) const override
    {
        // Undoes the scaling and the y flip but not the rounding, so a trip through both mappings
        // snaps to a pixel: at zoom 2, x 10.3 becomes 20.6, rounds to 21 and returns as 10.5. The
        // zoom must not be 0.
        return CPoint3D((d.x - m_ox) / m_zoom, (m_oy - d.y) / m_zoom, d.z);
    }

private:
    double m_zoom, m_ox, m_oy;
};

// Leaves the flag unchecked; what names the table row in a failure message.
void ExpectPoint(const CPoint3D& p, double x, double y, double z, const std::string& what)
{
    EXPECT_NEAR(p.x, x, 1e-12) << what;
    EXPECT_NEAR(p.y, y, 1e-12) << what;
    EXPECT_NEAR(p.z, z, 1e-12) << what;
}

// Sets the flag to 1 on its own copy before multiplying, because a newly built point carries 0
// there. The caller's point stays as it was.
CPoint3D Apply(const CMatrix4& m, CPoint3D p)
{
    p.flag = 1.0;
    return m * p;
}

TEST(DragTranslation, MovesTheHandleToTheLastPointInThePlane)
{
    const CPoint3D handle(1.0, 2.0, 3.0);
    // The first point is a decoy. The last one alone sets the shift, (4 - 1, 6 - 2) = (3, 4), and
    // its z of 9 must have no effect.
    const CPoint3D points[] = { { 9.0, 9.0, 9.0 }, { 4.0, 6.0, 9.0 } };
    const CMatrix4 m = MakeDragTranslation(handle, points, 2);
    ExpectPoint(Apply(m, handle), 4.0, 6.0, 3.0, "handle");
    ExpectPoint(Apply(m, CPoint3D(0.0, 0.0, 5.0)), 3.0, 4.0, 5.0, "origin");
    // With a count of 0 the array must be ignored, even though it holds points, and the handle
    // stays put.
    ExpectPoint(Apply(MakeDragTranslation(handle, points, 0), handle), 1.0, 2.0, 3.0, "no points");
}

TEST(PictureBox, FirstCornerSnapsToAPixelAndTheSizeFollowsTheZoom)
{
    PlacementDocument doc;
    doc.pictureWidth = 100;
    doc.pictureHeight = 50;
    // The pixel size grows with the zoom, so in world units the picture measures 100 by 50 in both
    // rows and only the snapped first corner differs. The second corner lies up and to the right
    // of the first.
    const struct {
        double zoom;
        CPoint3D first, second;
    } cases[] = {
        // Device (10, -21) and (110, -71).
        { 1.0, { 10.0, 21.0, 0.0 }, { 110.0, 71.0, 0.0 } },
        // Device (21, -41), size 200 by 100 pixels.
        { 2.0, { 10.5, 20.5, 0.0 }, { 110.5, 70.5, 0.0 } },
    };
    for (const auto& c : cases) {
        CPoint3D first, second;
        GetPictureBoxAtPoint(
            doc, ZoomView(c.zoom, 0, 0), CPoint3D(10.3, 20.6, 0.0), &first, &second);
        const std::string name = "zoom " + std::to_string(c.zoom);
        ExpectPoint(first, c.first.x, c.first.y, 0.0, name);
        ExpectPoint(second, c.second.x, c.second.y, 0.0, name);
    }
}

TEST(PlacementBox, DocumentBoxMovesOntoTheFirstPoint)
{
    PlacementDocument doc;
    doc.placementFirst = CPoint3D(1.0, 1.0, 0.0);
    // The box measures 3 by 2 by 2. Moved onto (10, 20, 5), it must end at (13, 22, 7).
    doc.placementSecond = CPoint3D(4.0, 3.0, 2.0);
    doc.pictureWidth = 10;
    doc.pictureHeight = 10;
    const CPoint3D points[] = { { 10.0, 20.0, 5.0 } };
    CPoint3D first, second;
    GetPlacementBox(doc, ZoomView(1, 0, 0), points, 1, &first, &second, 0);
    ExpectPoint(first, 10.0, 20.0, 5.0, "first");
    ExpectPoint(second, 13.0, 22.0, 7.0, "second");
    // A last argument of 1 takes the size from the picture, 10 by 10, instead of the document's
    // box. The result is flat: both corners keep the point's z of 5.
    GetPlacementBox(doc, ZoomView(1, 0, 0), points, 1, &first, &second, 1);
    ExpectPoint(first, 10.0, 20.0, 5.0, "picture first");
    ExpectPoint(second, 20.0, 30.0, 5.0, "picture second");
}

TEST(FitToBox, ScalesAboutTheFirstCornerWithTheLargerFactor)
{
    // Each axis has a factor, the second point's offset from the first over the box's side. The
    // larger magnitude scales both axes, and each axis takes the sign of its own offset. In
    // "mirrored in x" the offsets -4 and 1 over sides 2 and 1 give magnitudes 2 and 1, hence -2
    // and 2. An axis with a zero side is left out, so the 99s have no influence, and when no
    // usable factor remains the scale is 1.
    const struct {
        const char* name;
        CPoint3D boxSecond; // the box's first corner is the origin
        CPoint3D second; // the first point is (10, 10)
        double sx, sy;
    } cases[] = {
        { "smaller factor grows", { 2, 1, 0 }, { 11, 11, 0 }, 1.0, 1.0 },
        { "mirrored in x", { 2, 1, 0 }, { 6, 11, 0 }, -2.0, 2.0 },
        { "larger y", { 2, 1, 0 }, { 14, 10.5, 0 }, 2.0, 2.0 },
        { "mirrored in y", { 2, 1, 0 }, { 11, 9, 0 }, 1.0, -1.0 },
        { "second point on the x axis", { 2, 1, 0 }, { 10, 11, 0 }, 1.0, 1.0 },
        { "zero-width box", { 0, 2, 0 }, { 99, 14, 0 }, 2.0, 2.0 },
        { "zero-width box, no y offset", { 0, 2, 0 }, { 99, 10, 0 }, 1.0, 1.0 },
        { "zero-height box", { 2, 0, 0 }, { 14, 99, 0 }, 2.0, 2.0 },
        { "zero-height box, no x offset", { 2, 0, 0 }, { 10, 99, 0 }, 1.0, 1.0 },
        { "empty box", { 0, 0, 0 }, { 14, 14, 0 }, 1.0, 1.0 },
    };
    for (const auto& c : cases) {
        PlacementDocument doc;
        doc.placementSecond = c.boxSecond;
        const CPoint3D points[] = { { 10, 10, 0 }, c.second };
        const CMatrix4 m = MakeFitToBoxTransform(doc, ZoomView(1, 0, 0), points, 2, 0);
        ExpectPoint(Apply(m, CPoint3D(10, 10, 4)), 10, 10, 4, c.name);
        // A probe one unit from the fixed corner on both axes moves to exactly the two factors,
        // signs included; its z must not scale.
        ExpectPoint(Apply(m, CPoint3D(11, 11, 4)), 10 + c.sx, 10 + c.sy, 4, c.name);
    }
}

TEST(FitToBox, FewerThanTwoPointsGiveTheIdentity)
{
    PlacementDocument doc;
    // The box has a real size, so the identity can only come from the missing second point.
    doc.placementSecond = CPoint3D(2, 1, 0);
    const CPoint3D points[] = { { 10, 10, 0 } };
    const CMatrix4 m = MakeFitToBoxTransform(doc, ZoomView(1, 0, 0), points, 1, 0);
    ExpectPoint(Apply(m, CPoint3D(3, 4, 5)), 3, 4, 5, "identity");
}

TEST(SixPixels, WorldLengthShrinksWithTheZoom)
{
    // The view's offsets are non-zero because a length must not depend on them: the result is 6 /
    // zoom alone.
    EXPECT_DOUBLE_EQ(GetSixPixelWorldLength(ZoomView(1.0, 40, 30)), 6.0);
    EXPECT_DOUBLE_EQ(GetSixPixelWorldLength(ZoomView(4.0, 40, 30)), 1.5);
}

TEST(SmartLineSize, PatternSizeAndHalfWidthByType)
{
    // This box is 4 wide and 7 high. The "custom" row expects those very numbers, multiplied by
    // neither the scale nor the drawing unit.
    const CBox3D pattern { { 1, 2, 0 }, { 5, 9, 0 } };
    const SmartLinePatternSource doc { 1.5, &pattern };
    const SmartLinePatternSource noPatterns { 1.5, nullptr };
    // Scale 2 and drawing unit 1.5 multiply eighths by 0.375.
    const struct {
        const char* name;
        const SmartLinePatternSource* source;
        int type;
        // The half width is three quarters of the height, for example 0.75 * 1.125 = 0.84375,
        // except for "pulse", where it equals the full height.
        double width, height, half;
    } cases[] = {
        { "plain line", &doc, 0, 1.5, 1.125, 0.84375 },
        { "negative type", &doc, -3, 1.5, 1.125, 0.84375 },
        { "road", &doc, 1, 1.5, 1.125, 0.84375 },
        { "railroad", &doc, 2, 0.5625, 1.125, 0.84375 },
        { "film", &doc, 4, 1.5, 1.125, 0.84375 },
        { "pulse", &doc, 5, 0.75, 1.125, 1.125 },
        { "lightning", &doc, 8, 1.5, 2.625, 1.96875 },
        { "people", &doc, 9, 1.5, 1.5, 1.125 },
        { "custom", &doc, 10, 4.0, 7.0, 5.25 },
        { "custom without patterns", &noPatterns, 12, 4.0, 3.0, 2.25 },
    };
    for (const auto& c : cases) {
        // No row expects 0, so an output that is never written fails.
        double width = 0, height = 0;
        GetSmartLinePatternSize(*c.source, c.type, &width, &height, 2.0);
        EXPECT_DOUBLE_EQ(width, c.width) << c.name;
        EXPECT_DOUBLE_EQ(height, c.height) << c.name;
        EXPECT_DOUBLE_EQ(GetSmartLineHalfWidth(*c.source, c.type, 2.0), c.half) << c.name;
    }
}

} // namespace
