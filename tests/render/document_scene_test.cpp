// The document's drawing pass over a few hundred draw entities made by the
// document's own creation routines, judged by the pixels of the picture.
#include "../support/test_app_context.h"
#include "../support/test_view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "geometry/type_codes.h"
#include "render/drawing_pass.h"
#include "render_test_support.h"

#include <map>
#include <vector>

namespace {

using render_test::Canvas;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kHiddenLayer = 3;

// One colour per kind of entity, so that each kind can be counted.
constexpr COLORREF kLineRed = RGB(255, 0, 0);
constexpr COLORREF kDashBlue = RGB(0, 0, 255);
constexpr COLORREF kWideGreen = RGB(0, 160, 0);
constexpr COLORREF kCircleMagenta = RGB(255, 0, 255);
constexpr COLORREF kEllipseCyan = RGB(0, 160, 160);
constexpr COLORREF kBoxNavy = RGB(0, 0, 128);
constexpr COLORREF kBoxYellow = RGB(255, 255, 0);
constexpr COLORREF kRoundBrown = RGB(128, 64, 0);
constexpr COLORREF kRoundOrange = RGB(255, 128, 0);
constexpr COLORREF kHeartPink = RGB(255, 0, 128);
constexpr COLORREF kArrowOlive = RGB(128, 128, 0);
constexpr COLORREF kGroupPurple = RGB(128, 0, 128);
constexpr COLORREF kHiddenGrey = RGB(128, 128, 128);

QRgb Rgb(COLORREF c)
{
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// World to device 1:1; wide-line bands are filled as the document's flag,
// which each entity sets from its own while it draws, says.
class DocumentView : public TestViewPort {
public:
    const CKrdDoc* document = nullptr;
    int GetFillWideLine() const override { return document && document->GetFillWideLine() ? 1 : 0; }
};

struct Ink {
    int count = 0;
    QRect box;
};

std::map<QRgb, Ink> InkByColour(const QImage& image)
{
    std::map<QRgb, Ink> inks;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QRgb c = image.pixel(x, y); c != render_test::kWhite) {
                ++inks[c].count;
                inks[c].box |= QRect(x, y, 1, 1);
            }
    return inks;
}

// The scene, laid out in bands so that no two kinds overlap: thin lines and
// dashed polylines at the top, wide lines, circles, ellipses, filled boxes,
// then shapes, an arrow and a group; one wide line across everything lies on
// a hidden layer.
class DocumentSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CurrentLineSettings() = LineSettings {};
        ThickLineEndCaps() = kStartCap | kEndCap;
        view.document = &doc;
        doc.SetActiveView(&view);
        doc.SetShowPage(0);
        settings.currentFillMode = 0;
        doc.SetCurrentLayer(1);
        AddThinLines();
        AddDashedPolylines();
        AddWideLines();
        AddCirclesAndEllipses();
        AddFilledBoxes();
        AddShapes();
        AddArrowAndGroup();
        AddHiddenLine();
        // Both layers in use; only layer 1 shown.
        doc.SetLayerFlags(1, 3);
        doc.SetLayerFlags(kHiddenLayer, 1);
    }
    void TearDown() override { CurrentLineSettings() = LineSettings {}; }

    CEntity* Newest() { return doc.GetEntity(doc.GetNextEntityID() - 1); }
    static void Prepare(CDrawEntity& params, BYTE type, COLORREF color, int count)
    {
        params.SetTypeCode(type);
        params.SetColor(color);
        params.SetLineScale(32.0f);
        params.SetPointCount(short(count));
        params.SetLayer(1);
        params.SetWideLineFill(0);
    }
    void Keep() { drawn.push_back(Newest()); }

    // 200 lines six units long in cells of 8 in x 0..160, y 0..80, across
    // and down in turn, through AddEntity with the current colour.
    void AddThinLines()
    {
        settings.currentColor = kLineRed;
        for (int i = 0; i < 200; ++i) {
            const double x = i % 20 * 8, y = i / 20 * 8;
            CPoint3D points[2] = { { x + 1, y + 3, 0 }, { x + 7, y + 3, 0 } };
            if ((i % 20 + i / 20) % 2) {
                points[0] = { x + 3, y + 1, 0 };
                points[1] = { x + 3, y + 7, 0 };
            }
            doc.AddEntity(kLineType, points, 2, nullptr);
            Keep();
            if (i % 10 == 0)
                Newest()->SetMark(1);
        }
    }
    // 40 dashed corners in cells of 32 by 10 in x 160..320, y 0..80.
    void AddDashedPolylines()
    {
        for (int i = 0; i < 40; ++i) {
            const double x = 160 + i % 5 * 32, y = i / 5 * 10;
            CDrawEntity params(&doc);
            Prepare(params, 1, kDashBlue, 3);
            params.SetLineType(1);
            params.SetLineScale(11.0f);
            params.SetMark(i == 0 ? 1 : 0);
            const CPoint3D points[]
                = { { x + 2, y + 2, 0 }, { x + 28, y + 2, 0 }, { x + 28, y + 8, 0 } };
            doc.AddEntityFromParams(&params, nullptr, points);
            Keep();
        }
    }
    // 20 vertical lines 6 wide in x 0..320, y 80..120; every other one has
    // its band filled.
    void AddWideLines()
    {
        for (int i = 0; i < 20; ++i) {
            const double x = i * 16 + 8;
            CDrawEntity params(&doc);
            Prepare(params, 1, kWideGreen, 2);
            params.SetLineThickness(6.0f);
            params.SetWideLineFill(BYTE(i % 2 == 0));
            const CPoint3D points[] = { { x, 88, 0 }, { x, 112, 0 } };
            doc.AddEntityFromParams(&params, nullptr, points);
            Keep();
        }
    }
    // 20 circles of radius 6 in y 120..140, 10 ellipses in y 140..160.
    void AddCirclesAndEllipses()
    {
        settings.currentColor = kCircleMagenta;
        for (int i = 0; i < 20; ++i) {
            const double x = i * 16 + 8;
            CPoint3D points[] = { { x, 130, 0 }, { x + 6, 130, 0 }, { x + 6, 130, 0 } };
            doc.AddEntity(kCircleArcType, points, 3, nullptr);
            Keep();
        }
        settings.currentColor = kEllipseCyan;
        for (int i = 0; i < 10; ++i) {
            const double x = i * 32 + 16;
            CPoint3D points[] = { { x, 150, 0 }, { x + 12, 150, 0 }, { x, 156, 0 } };
            doc.AddEntity(kEllipseType, points, 3, nullptr);
            Keep();
        }
    }
    // 30 closed boxes in cells of 16 by 20 in x 0..240, y 160..200, filled
    // in the current fill colour.
    void AddFilledBoxes()
    {
        settings.currentColor = kBoxNavy;
        settings.currentFillColor = kBoxYellow;
        settings.currentFillMode = 1;
        for (int i = 0; i < 30; ++i) {
            const double x = i % 15 * 16, y = 160 + i / 15 * 20;
            CPoint3D points[] = { { x + 2, y + 2, 0 }, { x + 13, y + 2, 0 }, { x + 13, y + 17, 0 },
                { x + 2, y + 17, 0 }, { x + 2, y + 2, 0 } };
            doc.AddEntity(kLineType, points, 5, nullptr);
            Keep();
        }
        settings.currentFillMode = 0;
    }
    // Two filled round boxes and two filled hearts in y 200..240.
    void AddShapes()
    {
        for (const double x : { 2.0, 40.0 }) {
            CDrawEntity params(&doc);
            Prepare(params, 39, kRoundBrown, 6);
            params.SetFillKind(1);
            params.SetFillColor(kRoundOrange, 0);
            const CPoint3D points[] = { { x, 204, 0 }, { x + 30, 204, 0 }, { x + 30, 234, 0 },
                { x, 234, 0 }, { x, 204, 0 }, { x + 6, 210, 0 } };
            doc.AddEntityFromParams(&params, nullptr, points);
            Keep();
        }
        for (const double x : { 100.0, 150.0 }) {
            CDrawEntity params(&doc);
            Prepare(params, 36, kHeartPink, 13);
            params.SetFillKind(1);
            params.SetFillColor(kHeartPink, 0);
            const CPoint3D points[] = { { x, 218, 0 }, { x, 202, 0 }, { x + 20, 202, 0 },
                { x + 20, 218, 0 }, { x + 20, 226, 0 }, { x + 8, 234, 0 }, { x, 238, 0 },
                { x - 8, 234, 0 }, { x - 20, 226, 0 }, { x - 20, 218, 0 }, { x - 20, 202, 0 },
                { x, 202, 0 }, { x, 218, 0 } };
            doc.AddEntityFromParams(&params, nullptr, points);
            Keep();
        }
    }
    // A line ending in a filled arrowhead in x 180..250, and a closed group
    // of four lines, selected, in x 260..320.
    void AddArrowAndGroup()
    {
        CDrawEntity arrow(&doc);
        Prepare(arrow, 24, kArrowOlive, 2);
        arrow.SetArrowheads(kNoArrowhead, 4);
        arrow.SetArrowheadSize(10.0);
        const CPoint3D line[] = { { 182, 220, 0 }, { 240, 220, 0 } };
        doc.AddEntityFromParams(&arrow, nullptr, line);
        Keep();

        CDrawEntity params(&doc);
        Prepare(params, kGroupTypeCode, kGroupPurple, 0);
        group = doc.AddGroup(&params, nullptr);
        const CPoint3D corners[] = { { 264, 204, 0 }, { 314, 204, 0 }, { 314, 234, 0 },
            { 264, 234, 0 }, { 264, 204, 0 } };
        for (int i = 0; i < 4; ++i) {
            doc.AddLineToGroup(&params, corners + i, 2, group);
            Keep();
        }
        group->SetOwnsMembers(1);
        group->SetMark(1);
    }
    void AddHiddenLine()
    {
        doc.SetCurrentLayer(kHiddenLayer);
        settings.currentColor = kHiddenGrey;
        settings.lineThickness = 4.0f;
        CPoint3D points[] = { { 0, 0, 0 }, { 319, 239, 0 } };
        doc.AddEntity(kLineType, points, 2, nullptr);
        settings.lineThickness = 0.0f;
        doc.SetCurrentLayer(1);
    }

    static bool IsSelected(CEntity* entity)
    {
        const CGroup* owner = entity->GetOwnerGroup();
        return (entity->GetMark() & 1) || (owner && owner != entity && owner->GetMark() & 1);
    }
    // What the kept entities ink when each is drawn by itself, by colour.
    std::map<QRgb, Ink> DrawnAlone(bool selectedOnly)
    {
        std::map<QRgb, Ink> inks;
        for (CEntity* entity : drawn) {
            if (selectedOnly && !IsSelected(entity))
                continue;
            Canvas alone(kWidth, kHeight);
            entity->Draw(&alone.dc, view.handle(), 0, 1);
            for (const auto& [colour, part] : InkByColour(alone.image)) {
                inks[colour].count += part.count;
                inks[colour].box |= part.box;
            }
        }
        return inks;
    }
    static void ExpectSameInk(
        const std::map<QRgb, Ink>& actual, const std::map<QRgb, Ink>& expected)
    {
        ASSERT_EQ(actual.size(), expected.size());
        for (const auto& [colour, ink] : expected) {
            SCOPED_TRACE(testing::Message() << std::hex << colour);
            ASSERT_EQ(actual.count(colour), 1u);
            EXPECT_EQ(actual.at(colour).count, ink.count);
            EXPECT_EQ(actual.at(colour).box, ink.box);
        }
    }

    TestAppContext settings;
    // Identity matrices: world to device 1:1.
    DocumentView view;
    CKrdDoc doc;
    CGroup* group = nullptr;
    // Every entity on a visible layer, group members in place of the group.
    std::vector<CEntity*> drawn;
};

TEST_F(DocumentSceneTest, DrawsEveryEntityOnAVisibleLayerAsItDrawsAlone)
{
    ASSERT_GT(doc.GetEntityCount(), 300);
    Canvas canvas(kWidth, kHeight);
    doc.DrawEntities(&canvas.dc, view.handle(), nullptr, 0, 0, 1);
    const std::map<QRgb, Ink> inks = InkByColour(canvas.image);

    // Worked out by hand: 200 lines of six pixels (the end point is left
    // out), from the first across at (1, 3) to the last down at (155, 78).
    EXPECT_EQ(inks.at(Rgb(kLineRed)).count, 1200);
    EXPECT_EQ(inks.at(Rgb(kLineRed)).box, QRect(1, 1, 158, 78));
    // Each box's fill shows 10 by 14 inside its navy outline.
    EXPECT_EQ(inks.at(Rgb(kBoxYellow)).count, 30 * 10 * 14);
    EXPECT_EQ(inks.at(Rgb(kBoxYellow)).box, QRect(3, 163, 234, 34));
    EXPECT_EQ(canvas.image.pixel(7, 170), Rgb(kBoxYellow));
    EXPECT_EQ(canvas.image.pixel(2, 170), Rgb(kBoxNavy));
    EXPECT_EQ(inks.count(Rgb(kHiddenGrey)), 0u);

    // Each colour inks what the entities ink one by one: no entity is lost
    // and none takes the line style or fill of the one before it.
    ExpectSameInk(inks, DrawnAlone(false));
}

TEST_F(DocumentSceneTest, SelectedOnlyDrawsTheSelectedEntitiesAndGroup)
{
    Canvas canvas(kWidth, kHeight);
    doc.DrawEntities(&canvas.dc, view.handle(), nullptr, 0, 1, 1);
    const std::map<QRgb, Ink> inks = InkByColour(canvas.image);
    // Lines 0, 10, ... 190: the first and the eleventh of each row, across
    // in even rows and down in odd ones.
    EXPECT_EQ(inks.at(Rgb(kLineRed)).count, 20 * 6);
    EXPECT_EQ(inks.at(Rgb(kLineRed)).box, QRect(1, 3, 86, 76));
    EXPECT_EQ(inks.at(Rgb(kGroupPurple)).box, QRect(264, 204, 51, 31));
    const std::map<QRgb, Ink> alone = DrawnAlone(true);
    EXPECT_EQ(alone.size(), 3u);
    ExpectSameInk(inks, alone);
}

TEST_F(DocumentSceneTest, ClipDrawsTheWholeOfEveryEntityThatMeetsIt)
{
    Canvas canvas(kWidth, kHeight);
    // Meets the screen boxes (two pixels round the lines) of the first five
    // lines of rows 0 to 2 and of the sixth in row 1, which runs across.
    const double topLeft[] = { 0, 0, 40, 20 };
    doc.DrawEntities(&canvas.dc, view.handle(), topLeft, 0, 0, 1);
    // Meets the group's corner only.
    const double groupCorner[] = { 300, 225, 320, 240 };
    doc.DrawEntities(&canvas.dc, view.handle(), groupCorner, 0, 0, 1);
    const std::map<QRgb, Ink> inks = InkByColour(canvas.image);
    EXPECT_EQ(inks.size(), 2u);
    EXPECT_EQ(inks.at(Rgb(kLineRed)).count, 16 * 6);
    EXPECT_EQ(inks.at(Rgb(kLineRed)).box, QRect(1, 1, 46, 22));
    EXPECT_EQ(inks.at(Rgb(kGroupPurple)).box, QRect(264, 204, 51, 31));
}

TEST_F(DocumentSceneTest, MatchesTheReferencePicture)
{
    Canvas canvas(kWidth, kHeight);
    doc.DrawEntities(&canvas.dc, view.handle(), nullptr, 0, 0, 1);
    const QString path = QString(TESSALY_TEST_DATA) + "/render/document_scene.png";
    const QImage expected(path);
    if (expected.isNull()) {
        canvas.image.save("document_scene.png");
        FAIL() << "no reference image " << path.toStdString();
    }
    EXPECT_EQ(expected.convertToFormat(QImage::Format_RGB32), canvas.image);
}

} // namespace
