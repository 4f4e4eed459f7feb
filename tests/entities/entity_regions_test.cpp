// Draw entities on the screen: hit tests and handle codes, the region cache,
// circle and shape regions, picture fills and shadows drawn into images,
// invalidation, picture paths, hyperlinks and the HTML image map.
#include "../support/test_app_context.h"
#include "../support/test_view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/group.h"
#include "geometry/type_codes.h"
#include "platform/cstring_qt.h"
#include "platform/dc.h"
#include "platform/file.h"
#include "platform/gdi_objects.h"
#include "raster/dib_image.h"
#include "raster/gradient_renderer.h"
#include "test_entity.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

// Rectangles in failure messages.
void PrintTo(const CRect& r, std::ostream* out)
{
    *out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

constexpr COLORREF kShadowGrey = RGB(128, 128, 128);

std::vector<CPoint3D> Square(double left, double top, double size)
{
    return { { left, top, 0 }, { left + size, top, 0 }, { left + size, top + size, 0 },
        { left, top + size, 0 }, { left, top, 0 } };
}

COLORREF PixelAt(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

// One active view at the identity: device pixels and world units coincide.
class EntityRegionTest : public ::testing::Test {
protected:
    EntityRegionTest()
    {
        doc.SetActiveView(&view);
        doc.AddView(&view);
    }

    CDrawEntity* Add(
        BYTE type, const std::vector<CPoint3D>& points, BYTE fillKind = 0, CGroup* parent = nullptr)
    {
        auto* entity = new CDrawEntity(&doc);
        entity->SetTypeCode(type);
        entity->ReplacePoints(points.data(), int(points.size()));
        entity->SetPointCount(short(points.size()));
        entity->SetFillKind(fillKind);
        CGroup* root = parent ? parent : doc.GetRootGroup();
        const int id = doc.GetNextEntityID();
        entity->SetID(id);
        entity->SetOwnerID(root->GetID());
        doc.RegisterEntity(id, entity);
        root->AddMember(id);
        entity->RecalcExtents(1, 0);
        return entity;
    }

    TestViewPort view;
    CKrdDoc doc;
};

TEST_F(EntityRegionTest, HitTestsInsideOnTheEdgeNearAndOutside)
{
    CDrawEntity* filled = Add(kLineType, Square(10, 10, 40), 1);
    CDrawEntity* hollow = Add(kLineType, Square(110, 10, 40), 0);
    CDrawEntity* diagonal = Add(kLineType, { { 0, 60, 0 }, { 60, 120, 0 } });
    const struct {
        CDrawEntity* entity;
        int x, y;
        double zoom;
        int hit;
    } cases[] = {
        { filled, 30, 30, 1.0, 1 }, // inside
        { filled, 10, 30, 1.0, 1 }, // on the left edge
        { filled, 49, 49, 1.0, 1 }, // last pixel of the region
        { filled, 51, 30, 1.0, 0 }, // within the rectangle, outside the region
        { filled, 70, 30, 1.0, 0 }, // outside the rectangle
        { hollow, 130, 30, 1.0, 0 }, // unfilled: the middle is 20 from the line
        { hollow, 130, 14, 1.0, 1 }, // 4 from the top edge
        { hollow, 130, 17, 1.0, 1 }, // 7 from it
        { hollow, 130, 18, 1.0, 0 }, // 8 is no longer below the tolerance
        { diagonal, 30, 90, 1.0, 1 }, // on the line
        { diagonal, 34, 86, 1.0, 1 }, // 5.7 from it
        { diagonal, 34, 86, 2.0, 0 }, // the tolerance halves at zoom 2
        { diagonal, 40, 84, 1.0, 0 }, // 11.3 from it
        { diagonal, 70, 130, 1.0, 0 }, // beyond the end, outside the extents
    };
    for (const auto& c : cases) {
        view.zoom = c.zoom;
        EXPECT_EQ(c.entity->HitTest(c.x, c.y), c.hit)
            << "entity " << c.entity->GetID() << " at " << c.x << ", " << c.y;
    }
}

TEST_F(EntityRegionTest, HandleCodesAroundTheFrame)
{
    CDrawEntity* box = Add(kLineType, Square(20, 20, 60), 1);
    box->UpdateScreenFrame(view.handle());
    const struct {
        int x, y, code;
    } cases[] = {
        { 20, 20, 7 }, // corner 0
        { 24, 24, 7 }, // 4 pixels away still takes it
        { 80, 80, 11 }, // the opposite corner
        { 80, 20, 9 },
        { 20, 80, 13 },
        { 50, 20, 8 }, // edge midpoints
        { 80, 50, 10 },
        { 50, 84, 12 },
        { 16, 50, 14 },
        { 25, 25, 1 }, // 5 pixels from the corner: inside the region
        { 50, 50, 1 },
        { 85, 85, 0 }, // 5 beyond the corner
        { 200, 50, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(box->HitTestHandles(CPoint3D(c.x, c.y, 0)), c.code) << c.x << ", " << c.y;
}

TEST_F(EntityRegionTest, RegionCacheFollowsViewAndZoom)
{
    CDrawEntity* box = Add(kLineType, Square(10, 10, 20), 1);
    CRect rect;
    ASSERT_NE(box->MakeRegionCurrent(view.handle()), nullptr);
    EXPECT_EQ(box->IsRegionCurrent(view.handle()), 1);
    TestViewPort other;
    EXPECT_EQ(box->IsRegionCurrent(other.handle()), 0);
    EXPECT_EQ(box->IsRegionCurrent(nullptr), 0);

    // Points moved without recalculation: only a rebuild shows them.
    const std::vector<CPoint3D> moved = Square(40, 10, 20);
    box->SetPoints(moved.data(), 5, 0);
    view.zoom = 1.0000005;
    EXPECT_EQ(box->IsRegionCurrent(view.handle()), 1);
    box->MakeRegionCurrent(view.handle())->GetRgnBox(&rect);
    EXPECT_EQ(rect, CRect(10, 10, 30, 30));

    view.zoom = 1.00001;
    EXPECT_EQ(box->IsRegionCurrent(view.handle()), 0);
    box->MakeRegionCurrent(view.handle())->GetRgnBox(&rect);
    EXPECT_EQ(rect, CRect(40, 10, 60, 30));
    EXPECT_EQ(box->IsRegionCurrent(view.handle()), 1);

    box->RecalcExtents(1, 0);
    EXPECT_EQ(box->IsRegionCurrent(view.handle()), 0);
}

TEST_F(EntityRegionTest, OpenEntitiesHaveNoRegion)
{
    CDrawEntity* line = Add(kLineType, { { 0, 0, 0 }, { 30, 30, 0 } }, 1);
    EXPECT_EQ(line->BuildScreenRegion(nullptr, view.handle()), nullptr);
    CRgn region;
    EXPECT_EQ(line->BuildFillRegion(&region, view.handle()), 0);
}

TEST_F(EntityRegionTest, ShadowBoxesByStyle)
{
    const struct {
        int style, size, offset;
        CRect expected;
    } cases[] = {
        { 1, 50, 10, { 5, 5, 55, 55 } }, // moved by a tenth of 50
        { 1, 9, 10, { 0, 0, 9, 9 } }, // d truncates to 0
        { 4, 50, 10, { -5, -5, 45, 45 } },
        { 5, 100, 10, { 10, 20, 90, 100 } }, // 0.8 about the centre, 10 down
        { 2, 50, 10, { -48, 30, 49, 50 } }, // sheared left, 0.4 high
        { 3, 50, 10, { 1, 30, 98, 50 } }, // sheared right
        { 6, 50, 10, { 0, 25, 50, 50 } }, // narrowed to the top, 0.5 high
    };
    for (const auto& c : cases) {
        CDrawEntity* box = Add(kLineType, Square(0, 0, c.size), 1);
        box->SetShadowStyle(c.style);
        box->SetShadowOffset(c.offset);
        box->MakeRegionCurrent(view.handle());
        CRect bounds(0, 0, 0, 0);
        box->RenderShadow(nullptr, view.handle(), 0, &bounds);
        EXPECT_EQ(bounds, c.expected) << "style " << c.style << " size " << c.size;
    }
}

// Shadows of styles 1 to 6 in panels of 80 pixels, each under the black
// frame of its square (20,20)-(50,50), shadow offset 20.
QImage DrawShadowPanels(EntityRegionTest&, const std::vector<CDrawEntity*>& boxes, CViewPort* view)
{
    QImage image(480, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&image);
    CBrush black(RGB(0, 0, 0));
    for (CDrawEntity* box : boxes) {
        box->DrawShadow(&dc, view, 0);
        dc.FrameRgn(box->MakeRegionCurrent(view), &black, 1, 1);
    }
    dc.DetachImage();
    return image;
}

TEST_F(EntityRegionTest, ShadowStylesDrawn)
{
    std::vector<CDrawEntity*> boxes;
    for (int style = 1; style <= 6; ++style) {
        CDrawEntity* box = Add(kLineType, Square(80 * (style - 1) + 20, 20, 30), 1);
        box->SetShadowStyle(style);
        box->SetShadowOffset(20);
        box->SetShadowColor(kShadowGrey);
        boxes.push_back(box);
    }
    const QImage image = DrawShadowPanels(*this, boxes, view.handle());
    // d = 6: style 1 lies right and below, style 4 left and above.
    EXPECT_EQ(PixelAt(image, 55, 55), kShadowGrey);
    EXPECT_EQ(PixelAt(image, 56, 56), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(image, 80 * 3 + 14, 14), kShadowGrey);
    // Style 2 leans left of the square's foot, style 3 right of it, both
    // 0.4 of its height: 12 rows.
    EXPECT_EQ(PixelAt(image, 80 + 25, 48), kShadowGrey);
    EXPECT_EQ(PixelAt(image, 80 + 10, 39), kShadowGrey);
    EXPECT_EQ(PixelAt(image, 80 + 35, 39), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(image, 80 + 35, 37), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(image, 80 * 2 + 51, 48), kShadowGrey);
    EXPECT_EQ(PixelAt(image, 80 * 2 + 70, 38), kShadowGrey);
    EXPECT_EQ(PixelAt(image, 80 * 2 + 22, 38), RGB(255, 255, 255));
    // Style 5: 24 pixels from 29 down, style 6 half the height, narrower at
    // the top.
    EXPECT_EQ(PixelAt(image, 80 * 4 + 35, 27), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(image, 80 * 4 + 35, 52), kShadowGrey);
    EXPECT_EQ(PixelAt(image, 80 * 4 + 35, 53), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(image, 80 * 5 + 35, 36), kShadowGrey);
    EXPECT_EQ(PixelAt(image, 80 * 5 + 35, 33), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(image, 80 * 5 + 22, 36), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(image, 80 * 5 + 22, 48), kShadowGrey);

    const QImage expected(QStringLiteral(TESSALY_TEST_DATA "/entities/shadow_styles.png"));
    if (expected.isNull())
        image.save(QDir::temp().filePath("shadow_styles.png"));
    ASSERT_FALSE(expected.isNull()) << "no expected image";
    EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32),
        expected.convertToFormat(QImage::Format_RGB32));
}

TEST_F(EntityRegionTest, SoftShadowIsBlendedOntoTheDrawing)
{
    CDrawEntity* box = Add(kLineType, Square(100, 100, 50), 1);
    box->SetShadowStyle(2);
    box->SetShadowSoftness(20);
    box->SetShadowColor(kShadowGrey);
    box->MakeRegionCurrent(view.handle());
    CRect bounds(0, 0, 0, 0);
    box->RenderShadow(nullptr, view.handle(), 0, &bounds);
    ASSERT_EQ(bounds, CRect(52, 130, 149, 150)); // blur radius 20 * 20 / 100 = 4

    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(Qt::black);
    CDC dc;
    dc.AttachImage(&image);
    box->DrawShadow(&dc, view.handle(), 0);
    dc.DetachImage();
    // The corner of the shadow's box, far from the shadow, keeps the drawing.
    EXPECT_EQ(PixelAt(image, 147, 132), RGB(0, 0, 0));
    EXPECT_EQ(PixelAt(image, 53, 148), RGB(0, 0, 0));
    // Deep inside, the shadow colour; at its edge, between the two.
    EXPECT_EQ(PixelAt(image, 100, 140), kShadowGrey);
    const int edge = qRed(image.pixel(100, 130));
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 128);
    // Nothing outside the blurred area changes.
    EXPECT_EQ(PixelAt(image, 100, 125), RGB(0, 0, 0));
}

TEST_F(EntityRegionTest, InvalidationGrowsByTheShadow)
{
    CDrawEntity* box = Add(kLineType, Square(10, 10, 40), 1);
    box->InvalidateInViews(nullptr, 1);
    ASSERT_EQ(view.invalidated.size(), 1u);
    EXPECT_EQ(view.invalidated[0], CRect(2, 2, 58, 58));
    EXPECT_EQ(view.updates, 1);

    box->SetShadowStyle(1);
    box->MakeRegionCurrent(view.handle());
    box->InvalidateInViews(nullptr, 0);
    // The shadow (14,14)-(54,54) widens the rectangle to (2,2)-(60,60),
    // which then grows by its larger side.
    ASSERT_EQ(view.invalidated.size(), 2u);
    EXPECT_EQ(view.invalidated[1], CRect(-56, -56, 118, 118));
    EXPECT_EQ(view.updates, 1);
    EXPECT_FALSE(box->IsErased());
}

// The 7-point circle of this centre and radius, its second axis `ratio`
// times the first.
std::vector<CPoint3D> Circle(double x, double y, double r, double ratio = 1.0)
{
    const CPoint3D rim(x + r, y, 0);
    return { { x, y, 0 }, rim, rim, rim, rim, rim, { x, y + r * ratio, 0 } };
}

// A closed circle of four Bezier quarters: 13 control points.
std::vector<CPoint3D> BezierCircle(double x, double y, double r)
{
    const double k = 0.5523 * r;
    return { { x + r, y, 0 }, { x + r, y + k, 0 }, { x + k, y + r, 0 }, { x, y + r, 0 },
        { x - k, y + r, 0 }, { x - r, y + k, 0 }, { x - r, y, 0 }, { x - r, y - k, 0 },
        { x - k, y - r, 0 }, { x, y - r, 0 }, { x + k, y - r, 0 }, { x + r, y - k, 0 },
        { x + r, y, 0 } };
}

bool InRegion(const CRgn* region, double x, double y)
{
    return region && region->PtInRegion(int(std::lround(x)), int(std::lround(y)));
}

TEST_F(EntityRegionTest, CircleRegionOnlyForTrueCirclesOfUsableSize)
{
    const struct {
        double x, y, r, ratio, scale;
        int added;
    } cases[] = {
        { 100, 100, 50, 1.0, 1.0, 1 },
        { 100, 100, 50, 1.00005, 1.0, 1 }, // axes equal within 1 in 10,000
        { 100, 100, 50, 1.0002, 1.0, 0 }, // an ellipse
        { 100, 100, 50, 1.0, 2.0, 1 }, // device radius 100
        { 100, 100, 2.5, 1.0, 1.0, 1 },
        { 100, 100, 2.0, 1.0, 1.0, 0 }, // the device radius must exceed 2
        { 100, 100, 1.5, 1.0, 2.0, 1 }, // 3 on the device
        { 100, 100, 999.5, 1.0, 1.0, 1 }, { 100, 100, 1000, 1.0, 1.0, 0 }, // and stay below 1,000
        { 100, 100, 600, 1.0, 2.0, 0 }, { 1e8, 100, 50, 1.0, 1.0, 0 }, // too far out
    };
    for (const auto& c : cases) {
        view.forward.SetScale(c.scale, c.scale, 1.0);
        CDrawEntity* circle = Add(kEllipseType, Circle(c.x, c.y, c.r, c.ratio), 1);
        CRgn region;
        region.CreateRectRgn(0, 0, 10, 10);
        const std::string label = "r " + std::to_string(c.r) + " ratio " + std::to_string(c.ratio)
            + " scale " + std::to_string(c.scale);
        ASSERT_EQ(circle->AddCircleRegion(&region, view.handle()), c.added) << label;
        EXPECT_TRUE(region.PtInRegion(5, 5)) << label; // united, not replaced
        CRect box;
        region.GetRgnBox(&box);
        if (!c.added) {
            EXPECT_EQ(box, CRect(0, 0, 10, 10)) << label;
            continue;
        }
        // Round all the way: 1.5 pixels inside the rim is in, 2 outside out.
        const double cx = c.x * c.scale, cy = c.y * c.scale, r = c.r * c.scale;
        for (int degrees = 5; degrees < 360; degrees += 30) {
            const double a = degrees * 3.14159265358979 / 180;
            const double inner = std::max(r - 1.5, 0.0);
            EXPECT_TRUE(InRegion(&region, cx + inner * std::cos(a), cy + inner * std::sin(a)))
                << label << " at " << degrees;
            EXPECT_FALSE(InRegion(&region, cx + (r + 2) * std::cos(a), cy + (r + 2) * std::sin(a)))
                << label << " at " << degrees;
        }
    }
    TestViewPort other;
    CDrawEntity* polygon = Add(kLineType, Square(0, 0, 50), 1);
    CRgn region;
    region.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(polygon->AddCircleRegion(&region, other.handle()), 0);
}

TEST_F(EntityRegionTest, FilledCirclesUseTheRoundRegionWhereItFits)
{
    // The 36-sided outline falls 0.4 % short of the rim between its
    // corners (5 degrees past each); the round region does not.
    const struct {
        double r, scale;
        bool round;
    } cases[] = {
        { 400, 1.0, true },
        { 200, 2.0, true },
        { 1000, 1.0, false },
        { 600, 2.0, false },
    };
    for (const auto& c : cases) {
        view.forward.SetScale(c.scale, c.scale, 1.0);
        view.zoom = c.scale;
        CDrawEntity* circle = Add(kEllipseType, Circle(0, 0, c.r), 1);
        const CRgn* region = circle->MakeRegionCurrent(view.handle());
        ASSERT_NE(region, nullptr);
        const double r = c.r * c.scale * 0.998;
        const double a = 5 * 3.14159265358979 / 180;
        EXPECT_EQ(InRegion(region, r * std::cos(a), r * std::sin(a)), c.round)
            << "r " << c.r << " scale " << c.scale;
        EXPECT_TRUE(InRegion(region, r, 0)) << "r " << c.r;
        EXPECT_EQ(circle->HitTest(int(r * 0.99), 0), 1);
    }
}

// A texture folder in a program directory of its own, with a 2 by 2
// checker (red, green / blue, yellow), a 3 by 1 stripe (red, green, blue)
// and a picture beside the folder that fill names must not reach.
class PictureFillTest : public EntityRegionTest {
protected:
    PictureFillTest()
    {
        settings.programDirectory = FromQString(folder.path());
        QDir(folder.path()).mkpath("TEXTURE");
        QImage checker(2, 2, QImage::Format_RGB32);
        checker.setPixel(0, 0, qRgb(255, 0, 0));
        checker.setPixel(1, 0, qRgb(0, 255, 0));
        checker.setPixel(0, 1, qRgb(0, 0, 255));
        checker.setPixel(1, 1, qRgb(255, 255, 0));
        checker.save(folder.filePath("TEXTURE/checker.png"));
        checker.save(folder.filePath("outside.png"));
        QImage stripes(3, 1, QImage::Format_RGB32);
        stripes.setPixel(0, 0, qRgb(255, 0, 0));
        stripes.setPixel(1, 0, qRgb(0, 255, 0));
        stripes.setPixel(2, 0, qRgb(0, 0, 255));
        stripes.save(folder.filePath("TEXTURE/stripes.bmp"));
    }

    QTemporaryDir folder;
    TestAppContext settings;
};

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
                   kYellow = RGB(255, 255, 0), kGround = RGB(90, 90, 90),
                   kPaper = RGB(255, 255, 255);

TEST_F(PictureFillTest, PicturesTileFromTheBoxCornerAtTheZoom)
{
    ASSERT_TRUE(folder.isValid());
    struct Probe {
        int x, y;
        COLORREF color;
    };
    // The square (11,13)-(31,33) at zoom 1, (22,26)-(62,66) at zoom 2.
    const struct {
        BYTE kind;
        const char* name;
        double zoom;
        int erase;
        std::vector<Probe> probes;
    } cases[] = {
        { 101, "checker.png", 1.0, 0,
            { { 11, 13, kRed }, { 12, 13, kGreen }, { 11, 14, kBlue }, { 12, 14, kYellow },
                { 29, 31, kRed }, { 30, 32, kYellow }, { 10, 13, kGround }, { 31, 20, kGround },
                { 20, 33, kGround } } },
        { 102, "checker.png", 1.0, 0, { { 13, 15, kRed }, { 14, 16, kYellow } } },
        { 101, "checker.png", 2.0, 0,
            { { 22, 26, kRed }, { 23, 27, kRed }, { 24, 26, kGreen }, { 25, 27, kGreen },
                { 22, 28, kBlue }, { 24, 28, kYellow }, { 26, 30, kRed }, { 21, 26, kGround },
                { 62, 40, kGround } } },
        { 101, "stripes.bmp", 1.0, 0,
            { { 11, 13, kRed }, { 12, 20, kGreen }, { 13, 30, kBlue }, { 14, 13, kRed } } },
        { 101, "checker.png", 1.0, 1,
            { { 11, 13, kPaper }, { 20, 20, kPaper }, { 10, 13, kGround } } },
        { 101, "missing.png", 1.0, 0, { { 11, 13, kGround }, { 20, 20, kGround } } },
        { 101, "../outside.png", 1.0, 0, { { 11, 13, kGround }, { 20, 20, kGround } } },
        { 1, "checker.png", 1.0, 0, { { 11, 13, kGround } } }, // flat fills draw elsewhere
    };
    for (const auto& c : cases) {
        view.forward.SetScale(c.zoom, c.zoom, 1.0);
        view.zoom = c.zoom;
        CDrawEntity* square = Add(kLineType, Square(11, 13, 20), 1);
        square->SetFill(c.name, c.kind);
        QImage image(80, 80, QImage::Format_RGB32);
        image.fill(QColor(90, 90, 90));
        CDC dc;
        dc.AttachImage(&image);
        square->DrawFill(&dc, view.handle(), c.erase);
        dc.DetachImage();
        for (const Probe& p : c.probes)
            EXPECT_EQ(PixelAt(image, p.x, p.y), p.color)
                << c.name << " kind " << int(c.kind) << " zoom " << c.zoom << " erase " << c.erase
                << " at " << p.x << ", " << p.y;
    }
}

// Gradient fills: the region's box rendered by the gradient renderer, whole
// or in tiles, clipped to the region.
class GradientFillTest : public EntityRegionTest {
protected:
    // The renderer's own picture of a w x h box.
    static QImage Expected(const CFillEffect& f, int w, int h)
    {
        CFillEffect copy = f;
        CDibSection section;
        section.Create(w, h, 24);
        const RECT rect { 0, 0, w, h };
        std::unique_ptr<CGradientRenderer> renderer;
        if (copy.gradientStyle == 6)
            renderer = std::make_unique<CAngleGradientRenderer>(&copy.firstColor, &copy.secondColor,
                &copy.colorMode, &copy.gradientStyle, &copy.variant, &copy.shade, &copy.preset,
                &copy.angle, rect, FALSE);
        else
            renderer = std::make_unique<CGradientRenderer>(&copy.firstColor, &copy.secondColor,
                &copy.colorMode, &copy.gradientStyle, &copy.variant, &copy.shade, &copy.preset,
                rect);
        renderer->CreateForMemoryDC(section.GetDC());
        renderer->Resize(w, h);
        renderer->InitScene();
        renderer->Render();
        QImage out(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            const BYTE* row = section.GetBits() + section.GetStride() * std::size_t(h - 1 - y);
            for (int x = 0; x < w; ++x)
                out.setPixel(x, y, qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]));
        }
        return out;
    }
    // The pixels of `image` inside the entity's region, against `expected`
    // placed at the region's box; the count of pixels that differ.
    static int Mismatches(const QImage& image, const CRgn& region, const QImage& expected)
    {
        CRect box;
        region.GetRgnBox(&box);
        int wrong = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                if (region.PtInRegion(x, y)
                    && image.pixel(x, y) != expected.pixel(x - box.left, y - box.top))
                    ++wrong;
        return wrong;
    }
};

TEST_F(GradientFillTest, AGradientFilledRectangleDrawsAsTheGradient)
{
    CDrawEntity* square = Add(kLineType, Square(10, 20, 60), 2);
    square->SetFillAttributes(RGB(255, 255, 255), RGB(0, 0, 255), 1, 0, 0, 0, 0, 0, 0.5f, 0.5f, 0);
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(QColor(90, 90, 90));
    CDC dc;
    dc.AttachImage(&image);
    square->DrawFill(&dc, view.handle(), 0);
    const CRgn* region = square->GetScreenRegion();
    ASSERT_NE(region, nullptr);
    CRect box;
    region->GetRgnBox(&box);
    EXPECT_EQ(
        Mismatches(image, *region, Expected(square->GetFillEffect(), box.Width(), box.Height())),
        0);
    // White at the top, blue at the bottom, nothing outside the region.
    EXPECT_GT(qRed(image.pixel(40, box.top)), 240);
    EXPECT_LT(qRed(image.pixel(40, box.bottom - 1)), 15);
    EXPECT_EQ(PixelAt(image, 40, box.top - 1), RGB(90, 90, 90));
    EXPECT_EQ(PixelAt(image, box.right, 50), RGB(90, 90, 90));

    // New attributes show at the next paint, though the box kept its size.
    square->SetFillAttributes(RGB(255, 0, 0), RGB(0, 255, 0), 1, 6, 0, 0, 0, 0, 0.5f, 0.5f, 0);
    square->DrawFill(&dc, view.handle(), 0);
    EXPECT_EQ(
        Mismatches(image, *region, Expected(square->GetFillEffect(), box.Width(), box.Height())),
        0);
    EXPECT_GT(qRed(image.pixel(box.left, 50)), 240);
    // Erasing paints the paper.
    square->DrawFill(&dc, view.handle(), 1);
    EXPECT_EQ(PixelAt(image, 40, 50), RGB(255, 255, 255));
    dc.DetachImage();
}

// Every style, variant and colour type draws as the renderer's own picture
// of the box (those whose rows are each of one colour are kept narrower
// and stretched across), the colours and the box kept between paints.
TEST_F(GradientFillTest, EveryStyleAndVariantDrawsAsTheRenderersPicture)
{
    CDrawEntity* square = Add(kLineType, Square(10, 20, 37), 2);
    QImage image(100, 100, QImage::Format_RGB32);
    CDC dc;
    dc.AttachImage(&image);
    for (int colorMode : { 0, 1, 2 }) {
        for (int style = 0; style <= 5; ++style) {
            for (int variant = -1; variant <= 3; ++variant) {
                square->SetFillAttributes(RGB(250, 120, 10), RGB(10, 60, 230), colorMode, style,
                    variant, 30, 7, 0, 0.5f, 0.5f, 0);
                for (int paint = 0; paint < 2; ++paint) {
                    image.fill(QColor(90, 90, 90));
                    square->DrawFill(&dc, view.handle(), 0);
                    const CRgn* region = square->GetScreenRegion();
                    ASSERT_NE(region, nullptr);
                    CRect box;
                    region->GetRgnBox(&box);
                    EXPECT_EQ(Mismatches(image, *region,
                                  Expected(square->GetFillEffect(), box.Width(), box.Height())),
                        0)
                        << "colour type " << colorMode << " style " << style << " variant "
                        << variant << " paint " << paint;
                }
            }
        }
    }
    dc.DetachImage();
}

// A fill larger than one tile is painted in tiles that add up to the
// whole picture; a partly visible one paints what the clip shows.
TEST_F(GradientFillTest, LargeAndPartlyVisibleFillsAreTheWholePicture)
{
    CDrawEntity* wide = Add(kLineType,
        { { 20, 30, 0 }, { 1320, 30, 0 }, { 1320, 730, 0 }, { 20, 730, 0 }, { 20, 30, 0 } }, 2);
    wide->SetFillAttributes(RGB(250, 200, 10), RGB(10, 40, 200), 1, 2, 1, 0, 0, 0, 0.5f, 0.5f, 0);
    QImage image(1400, 800, QImage::Format_RGB32);
    image.fill(QColor(90, 90, 90));
    CDC dc;
    dc.AttachImage(&image);
    wide->DrawFill(&dc, view.handle(), 0);
    const CRgn* region = wide->GetScreenRegion();
    ASSERT_NE(region, nullptr);
    CRect box;
    region->GetRgnBox(&box);
    ASSERT_GT(box.Width(), 512);
    const QImage expected = Expected(wide->GetFillEffect(), box.Width(), box.Height());
    EXPECT_EQ(Mismatches(image, *region, expected), 0);

    image.fill(QColor(90, 90, 90));
    dc.IntersectClipRect(600, 300, 900, 500);
    wide->DrawFill(&dc, view.handle(), 0);
    dc.DetachImage();
    EXPECT_EQ(image.pixel(700, 400), expected.pixel(700 - box.left, 400 - box.top));
    EXPECT_EQ(image.pixel(899, 499), expected.pixel(899 - box.left, 499 - box.top));
    EXPECT_EQ(PixelAt(image, 599, 400), RGB(90, 90, 90));
    EXPECT_EQ(PixelAt(image, 100, 100), RGB(90, 90, 90));
}

// Region mode: each outline is united into the entity's cached region.
class ShapeRegionTest : public EntityRegionTest {
protected:
    ShapeRegionTest() { dc.CreateCompatibleDC(nullptr); }

    CDC dc;
};

TEST_F(ShapeRegionTest, OutlinesAreUnitedIntoTheCachedRegion)
{
    CDrawEntity* shape = Add(kCloudType, BezierCircle(200, 200, 20), 1);
    ASSERT_NE(shape->MakeRegionCurrent(view.handle()), nullptr);
    // A pentagram: the winding rule fills its middle too.
    const std::vector<CPoint3D> star = { { 50, 10, 0 }, { 74, 82, 0 }, { 12, 37, 0 }, { 88, 37, 0 },
        { 26, 82, 0 }, { 50, 10, 0 } };
    shape->DrawShapePoints(&dc, view.handle(), star.data(), int(star.size()), 0, 1);
    const std::vector<CPoint3D> square = Square(120, 10, 20);
    shape->DrawShapePoints(&dc, view.handle(), square.data(), 5, 0, 1);
    const CRgn* region = shape->GetScreenRegion();
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(region->PtInRegion(50, 50)); // the middle
    EXPECT_TRUE(region->PtInRegion(50, 20)); // the top point
    EXPECT_FALSE(region->PtInRegion(20, 70)); // between two points
    EXPECT_TRUE(region->PtInRegion(125, 15)); // the second outline
    EXPECT_TRUE(region->PtInRegion(200, 200)); // what the region held before
    EXPECT_FALSE(region->PtInRegion(160, 60));

    // Bezier outlines follow the curve, not the polygon of its controls.
    const std::vector<CPoint3D> round = BezierCircle(300, 100, 40);
    shape->DrawShapePoints(&dc, view.handle(), round.data(), 13, 1, 1);
    EXPECT_TRUE(region->PtInRegion(300 + 37, 100));
    EXPECT_TRUE(region->PtInRegion(300 + 27, 100 + 27)); // 38 from the centre
    EXPECT_FALSE(region->PtInRegion(300 + 31, 100 + 31)); // 43.8: out of the circle

    // An entity whose region was never built still keeps the outline.
    CDrawEntity* fresh = Add(kCloudType, BezierCircle(200, 200, 20), 1);
    fresh->DrawShapePoints(&dc, view.handle(), square.data(), 5, 0, 1);
    ASSERT_NE(fresh->GetScreenRegion(), nullptr);
    EXPECT_TRUE(fresh->GetScreenRegion()->PtInRegion(125, 15));
}

TEST_F(ShapeRegionTest, SunRegionIsItsRaysAndDisc)
{
    // Eight triangular rays around a disc of radius 20 at (100, 100).
    std::vector<CPoint3D> sun;
    for (int ray = 0; ray < 8; ++ray) {
        const double a = ray * 3.14159265358979 / 4, side = 0.2;
        auto at = [&](double r, double angle) {
            return CPoint3D(100 + r * std::cos(angle), 100 + r * std::sin(angle), 0);
        };
        sun.push_back(at(24, a - side));
        sun.push_back(at(45, a));
        sun.push_back(at(24, a + side));
        sun.push_back(at(24, a - side));
    }
    const std::vector<CPoint3D> disc = BezierCircle(100, 100, 20);
    sun.insert(sun.end(), disc.begin(), disc.end());
    CDrawEntity* entity = Add(kSunType, sun, 1);
    const CRgn* region = entity->MakeRegionCurrent(view.handle());
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(region->PtInRegion(100, 100)); // the disc
    EXPECT_TRUE(region->PtInRegion(141, 100)); // the tip of the first ray
    EXPECT_TRUE(region->PtInRegion(100, 141)); // of the third
    EXPECT_FALSE(region->PtInRegion(100 + 22, 100 + 9)); // between two rays
    EXPECT_FALSE(region->PtInRegion(147, 100));
}

// A clock at (100, 100) with rim radius 60, one hand up to y 60 and one
// right to x 140.
std::vector<CPoint3D> Clock()
{
    return { { 100, 100, 0 }, { 160, 100, 0 }, { 100, 160, 0 }, { 97, 100, 0 }, { 100, 60, 0 },
        { 103, 100, 0 }, { 100, 104, 0 }, { 97, 100, 0 }, { 100, 97, 0 }, { 140, 100, 0 },
        { 100, 103, 0 }, { 96, 100, 0 }, { 100, 97, 0 } };
}

TEST_F(ShapeRegionTest, ClockRegionInAndOutOfACookieCut)
{
    CGroup* cut = AddTestGroup(doc, nullptr, 1);
    cut->SetCookieCut(1);
    ASSERT_TRUE(cut->IsCookieCut());
    CDrawEntity* inCut = Add(kClockType, Clock(), 1, cut);
    ASSERT_TRUE(inCut->IsInCookieCut());
    CDrawEntity* plain = Add(kClockType, Clock(), 1);
    const CRgn* cutRegion = inCut->MakeRegionCurrent(view.handle());
    const CRgn* plainRegion = plain->MakeRegionCurrent(view.handle());
    ASSERT_NE(cutRegion, nullptr);
    ASSERT_NE(plainRegion, nullptr);
    const struct {
        int x, y;
        bool inCut, plain;
    } cases[] = {
        { 162, 101, true, false }, // the 3 o'clock mark, outside the rim
        { 100, 38, true, false }, // the mark at (100, 40)
        { 47, 68, true, false }, // the mark at (48, 70), 4 pixels half side
        { 43, 70, false, false }, // just left of that mark
        { 130, 130, false, true }, // the face between hands and marks
        { 60, 140, false, true }, { 100, 70, true, true }, // on the first hand
        { 120, 100, true, true }, // on the second
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InRegion(cutRegion, c.x, c.y), c.inCut) << c.x << ", " << c.y;
        EXPECT_EQ(InRegion(plainRegion, c.x, c.y), c.plain) << c.x << ", " << c.y;
    }

    // Built for a caller, the region is the same and the cache stays.
    CRect cached, built;
    cutRegion->GetRgnBox(&cached);
    CRgn other;
    other.CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(inCut->BuildFillRegion(&other, view.handle()), 1);
    other.GetRgnBox(&built);
    EXPECT_EQ(built, cached);
    EXPECT_TRUE(other.PtInRegion(162, 101));
    EXPECT_FALSE(other.PtInRegion(130, 130));
    CRect after;
    inCut->GetScreenRegion()->GetRgnBox(&after);
    EXPECT_EQ(after, cached);
    EXPECT_TRUE(inCut->GetScreenRegion()->PtInRegion(100, 38));
}

TEST_F(ShapeRegionTest, ScrolledShapeRegionsStayWithTheirOutline)
{
    // Every region is in client coordinates: scrolling moves curved shapes
    // and polygons alike.
    CDrawEntity* cloud = Add(kCloudType, BezierCircle(100, 100, 30), 1);
    CDrawEntity* box = Add(kLineType, Square(200, 50, 40), 1);
    CDrawEntity* clock = Add(kClockType, Clock(), 1);
    CGroup* cut = AddTestGroup(doc, nullptr, 1);
    cut->SetCookieCut(1);
    CDrawEntity* cutClock = Add(kClockType, Clock(), 1, cut);
    CRect before[4], after[4];
    CDrawEntity* entities[4] = { cloud, box, clock, cutClock };
    for (int i = 0; i < 4; ++i)
        entities[i]->MakeRegionCurrent(view.handle())->GetRgnBox(&before[i]);
    view.scroll = CPoint(8, 6);
    for (int i = 0; i < 4; ++i) {
        entities[i]->InvalidateRegionCache();
        entities[i]->MakeRegionCurrent(view.handle())->GetRgnBox(&after[i]);
        before[i].OffsetRect(-8, -6);
        EXPECT_EQ(after[i], before[i]) << "type " << int(entities[i]->GetTypeCode());
    }
    EXPECT_EQ(cloud->HitTest(100 - 8, 100 - 6), 1);
}

TEST(TexturePicturePath, StaysInsideTheTextureFolder)
{
    const struct {
        const char* name;
        bool kept;
    } cases[] = {
        { "wood.bmp", true },
        { "stone\\granite.bmp", true },
        { "", false },
        { "../secret.bmp", false },
        { "sub/../../secret.bmp", false },
        { "..\\..\\secret.bmp", false },
        { "/etc/passwd", false },
        { "\\\\server\\share\\x.bmp", false },
        { "C:\\pictures\\x.bmp", false },
        { "a//b.bmp", false },
    };
    for (const auto& c : cases) {
        const CString path = GetTexturePicturePath(c.name);
        EXPECT_EQ(!path.IsEmpty(), c.kept) << c.name;
        if (c.kept) {
            EXPECT_NE(path.Find("/TEXTURE/"), -1) << path.GetString();
            EXPECT_EQ(path.Find(".."), -1);
        }
    }
    EXPECT_EQ(CString(GetTexturePicturePath("stone\\granite.bmp")).Right(25),
        CString("/TEXTURE/stone/granite.bmp").Right(25));
}

TEST(Hyperlinks, NormalizeAndTarget)
{
    const struct {
        const char* in;
        const char* out;
        int result;
    } cases[] = {
        { "www.example.com", "http://www.example.com", 1 },
        { "http://example.com/a", "http://example.com/a", 1 },
        { "mailto:someone@example.com", "mailto:someone@example.com", 1 },
        { "", "http://", 0 },
    };
    for (const auto& c : cases) {
        CString text(c.in);
        EXPECT_EQ(NormalizeHyperlink(text), c.result) << c.in;
        EXPECT_STREQ(text.GetString(), c.out);
    }
    CTestEntity entity;
    entity.SetHyperlink("file:///home/ann/docs/report.pdf");
    EXPECT_EQ(entity.IsFileHyperlink(), 1);
    EXPECT_STREQ(entity.GetHyperlinkTarget().GetString(), "report.pdf");
    entity.SetHyperlink("http://example.com/report.pdf");
    EXPECT_EQ(entity.IsFileHyperlink(), 0);
    EXPECT_STREQ(entity.GetHyperlinkTarget().GetString(), "http://example.com/report.pdf");
}

std::string ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// The areas of an HTML file as the browser's parser sees them: one line of
// shape|coords|href each.
std::string ParseAreasWithPython(const QString& path)
{
    const std::string command
        = "/usr/bin/python3 -c '"
          "import sys, html.parser\n"
          "class P(html.parser.HTMLParser):\n"
          "  def handle_starttag(self, tag, attrs):\n"
          "    a = dict(attrs)\n"
          "    if tag == \"area\": print(a.get(\"shape\"), a.get(\"coords\"), "
          "a.get(\"href\"), sorted(a), sep=\"|\")\n"
          "P().feed(open(sys.argv[1]).read())' "
        + path.toStdString();
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

TEST_F(EntityRegionTest, ImageMapAreasParseAsHtml)
{
    if (access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/python3";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("map.html");

    CDrawEntity* square = Add(kLineType, Square(10, 20, 30), 1);
    square->SetHyperlink("http://example.com/?a=1&b=<2>");
    CDrawEntity* triangle
        = Add(kLineType, { { 0, 0, 0 }, { 20, 0, 0 }, { 10, 10, 0 }, { 0, 0, 0 } }, 1);
    triangle->SetHyperlink("page.html\" onmouseover=\"alert(1)");
    CGroup* group = AddTestGroup(doc, nullptr, 1);
    Add(kLineType, { { 100, 100, 0 }, { 120, 110, 0 } }, 0, group);
    group->RecalcExtents(0, 0);
    group->SetHyperlink("mailto:ann@example.com");
    // Written nowhere: a script, a hidden script, another server, one point.
    const char* refused[] = { "javascript:alert(1)", " javascript:alert(1)", "//evil.example",
        "java\tscript:alert(1)" };
    for (const char* link : refused)
        Add(kLineType, Square(200, 200, 10), 1)->SetHyperlink(link);
    Add(kLineType, { { 5, 5, 0 } }, 1)->SetHyperlink("http://example.com/point");

    {
        CStdioFile file;
        ASSERT_TRUE(file.Open(path.toUtf8().constData(), CFile::modeCreate | CFile::modeWrite));
        file.WriteString("<map name=\"m\">\n");
        doc.BeginEntityWalk(
            doc.GetRootGroup(), FALSE, CKrdDoc::kWalkSkipClosedGroups, nullptr, FALSE);
        std::vector<CEntity*> entities;
        while (CEntity* entity = doc.NextWalkEntity())
            entities.push_back(entity);
        doc.EndEntityWalk(nullptr);
        for (CEntity* entity : entities)
            entity->WriteImageMapArea(&file, 5, 10, view.handle());
        file.WriteString("</map>\n");
        file.Close();
    }
    const std::string raw = ReadAll(path);
    EXPECT_NE(raw.find("coords=\" 5, 10,  35, 10,  35, 40,  5, 40 \" href = \""), std::string::npos)
        << raw;

    // The group's rectangle is its extents (100,100)-(120,110) grown by 2.
    EXPECT_EQ(ParseAreasWithPython(path),
        "poly| 5, 10,  35, 10,  35, 40,  5, 40 |http://example.com/?a=1&b=<2>|['coords', 'href', "
        "'shape']\n"
        "poly| -5, -10,  15, -10,  5, 0 |page.html\" onmouseover=\"alert(1)|['coords', 'href', "
        "'shape']\n"
        "rect| 93, 88, 117, 102 |mailto:ann@example.com|['coords', 'href', 'shape']\n");
}

} // namespace
