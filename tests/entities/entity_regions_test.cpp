// Draw entities on the screen: hit tests and handle codes, the region cache,
// shadows drawn into images, invalidation, picture paths, hyperlinks and the
// HTML image map.
#include "document/doc_services.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/group.h"
#include "fake_views.h"
#include "platform/dc.h"
#include "platform/file.h"
#include "platform/gdi_objects.h"
#include "test_entity.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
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

class RecordingDocumentServices : public DocumentServices {
public:
    RecordingDocumentServices() { SetDocumentServices(this); }
    ~RecordingDocumentServices() override { SetDocumentServices(nullptr); }
    RecordingDocumentServices(const RecordingDocumentServices&) = delete;
    RecordingDocumentServices& operator=(const RecordingDocumentServices&) = delete;

    void InvalidateDrawingRect(CKrdView*, const CRect& rect) const override
    {
        invalidated.push_back(rect);
    }

    mutable std::vector<CRect> invalidated;
};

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
        services.active = &view;
        services.views = { &view };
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

    FakeViewServices services;
    FakeView view;
    RecordingDocumentServices documentServices;
    CKrdDoc doc;
};

TEST_F(EntityRegionTest, HitTestsInsideOnTheEdgeNearAndOutside)
{
    CDrawEntity* filled = Add(1, Square(10, 10, 40), 1);
    CDrawEntity* hollow = Add(1, Square(110, 10, 40), 0);
    CDrawEntity* diagonal = Add(1, { { 0, 60, 0 }, { 60, 120, 0 } });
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
    CDrawEntity* box = Add(1, Square(20, 20, 60), 1);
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
    CDrawEntity* box = Add(1, Square(10, 10, 20), 1);
    CRect rect;
    ASSERT_NE(box->MakeRegionCurrent(view.handle()), nullptr);
    EXPECT_EQ(box->IsRegionCurrent(view.handle()), 1);
    FakeView other;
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
    CDrawEntity* line = Add(1, { { 0, 0, 0 }, { 30, 30, 0 } }, 1);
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
        CDrawEntity* box = Add(1, Square(0, 0, c.size), 1);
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
QImage DrawShadowPanels(EntityRegionTest&, const std::vector<CDrawEntity*>& boxes, CKrdView* view)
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
        CDrawEntity* box = Add(1, Square(80 * (style - 1) + 20, 20, 30), 1);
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
    CDrawEntity* box = Add(1, Square(100, 100, 50), 1);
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
    CDrawEntity* box = Add(1, Square(10, 10, 40), 1);
    box->InvalidateInViews(nullptr, 1);
    ASSERT_EQ(documentServices.invalidated.size(), 1u);
    EXPECT_EQ(documentServices.invalidated[0], CRect(2, 2, 58, 58));
    EXPECT_EQ(view.updates, 1);

    box->SetShadowStyle(1);
    box->MakeRegionCurrent(view.handle());
    box->InvalidateInViews(nullptr, 0);
    // The shadow (14,14)-(54,54) widens the rectangle to (2,2)-(60,60),
    // which then grows by its larger side.
    ASSERT_EQ(documentServices.invalidated.size(), 2u);
    EXPECT_EQ(documentServices.invalidated[1], CRect(-56, -56, 118, 118));
    EXPECT_EQ(view.updates, 1);
    EXPECT_FALSE(box->IsErased());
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

    CDrawEntity* square = Add(1, Square(10, 20, 30), 1);
    square->SetHyperlink("http://example.com/?a=1&b=<2>");
    CDrawEntity* triangle = Add(1, { { 0, 0, 0 }, { 20, 0, 0 }, { 10, 10, 0 }, { 0, 0, 0 } }, 1);
    triangle->SetHyperlink("page.html\" onmouseover=\"alert(1)");
    CGroup* group = AddTestGroup(doc, nullptr, 1);
    Add(1, { { 100, 100, 0 }, { 120, 110, 0 } }, 0, group);
    group->RecalcExtents(0, 0);
    group->SetHyperlink("mailto:ann@example.com");
    // Written nowhere: a script, a hidden script, another server, one point.
    const char* refused[] = { "javascript:alert(1)", " javascript:alert(1)", "//evil.example",
        "java\tscript:alert(1)" };
    for (const char* link : refused)
        Add(1, Square(200, 200, 10), 1)->SetHyperlink(link);
    Add(1, { { 5, 5, 0 } }, 1)->SetHyperlink("http://example.com/point");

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
    EXPECT_NE(raw.find("coords=\" 5, 10,  35, 10,  35, 40,  5, 40\""), std::string::npos) << raw;

    // The group's rectangle is its extents (100,100)-(120,110) grown by 2.
    EXPECT_EQ(ParseAreasWithPython(path),
        "poly| 5, 10,  35, 10,  35, 40,  5, 40|http://example.com/?a=1&b=<2>|['coords', 'href', "
        "'shape']\n"
        "poly| -5, -10,  15, -10,  5, 0|page.html\" onmouseover=\"alert(1)|['coords', 'href', "
        "'shape']\n"
        "rect| 93, 88, 117, 102|mailto:ann@example.com|['coords', 'href', 'shape']\n");
}

} // namespace
