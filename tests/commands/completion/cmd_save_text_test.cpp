// The completion of the commands that place text: the refusals before
// anything is made, what each command hands to the text engine, and
// Bearing's angle for its own text only.
#include "commands/completion/krd_cmd_save.h"

#include "../../support/test_app_context.h"
#include "../../support/test_view_port.h"
#include "document/krd_doc.h"
#include "entities/group.h"
#include "entities/text_entity.h"
#include "geometry/type_codes.h"

#include "platform/profile.h"
#include "text/kd_text.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct TextDrawing : ::testing::Test {
    TextDrawing()
    {
        view.FlipY(200);
        doc.SetActiveView(view.handle());
        app.activeDocument = &doc;
        app.SetTextSize(10.0);
    }
    int Made(int first) const
    {
        int made = 0;
        for (int id = first; id < doc.GetNextEntityID(); ++id)
            made += doc.GetEntity(id) != nullptr;
        return made;
    }
    CTextEntity* FirstText(int first)
    {
        for (int id = first; id < doc.GetNextEntityID(); ++id)
            if (auto* text = dynamic_cast<CTextEntity*>(doc.GetEntity(id)))
                return text;
        return nullptr;
    }
    TestAppContext app;
    TestViewPort view;
    CKrdDoc doc;
};

struct RefusalCase {
    const char* name;
    WORD id;
    std::string text;
    int points;
    int result;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextCommandRefusal : public TextDrawing,
                           public ::testing::WithParamInterface<RefusalCase> { };

// Each case has a line under its points, so only the count, the line's
// shape or the missing routine can refuse.
TEST_P(TextCommandRefusal, MakesNothing)
{
    const RefusalCase& c = GetParam();
    std::vector<CPoint3D> line { { 0, 0, 0 }, { 100, 0, 0 } };
    doc.AddEntity(kLineType, line.data(), 2, "");
    const int first = doc.GetNextEntityID();
    std::vector<CPoint3D> points(std::size_t(c.points), CPoint3D(10, 0, 0));
    CKrdCmdSave save(&doc);
    EXPECT_EQ(save.SaveTextCommand(points, c.points, c.text, c.id, 0, 0, 1.0f), c.result);
    EXPECT_EQ(Made(first), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextCommandRefusal,
    ::testing::Values(RefusalCase { "TextArtWithoutTextIsDone", 10110, "", 1, 1 },
        RefusalCase { "LineOneWithoutPoint", 10456, "Hi", 0, 0 },
        RefusalCase { "LineThreeWithoutPoint", 10464, "Hi", 0, 0 },
        RefusalCase { "FitOneWithOnePoint", 10465, "Hi", 1, 0 },
        RefusalCase { "FitTwoWithOnePoint", 10466, "Hi", 1, 0 },
        RefusalCase { "PatchOneWithThreePoints", 10468, "Hi", 3, 0 },
        RefusalCase { "TextArcWithTwoPoints", 10113, "Hi", 2, 0 },
        RefusalCase { "BearingWithTwoPoints", 10086, "N", 2, 0 },
        RefusalCase { "BalloonInAShapeWithoutHeight", 10467, "Hi", 1, 0 },
        RefusalCase { "BalloonWithoutPoint", 10467, "Hi", 0, 0 },
        RefusalCase { "TextBlockWithoutTextMakesNothing", 10314, "", 1, 1 }),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// The commands on picked lines make a Text Art object through the engine.
TEST_F(TextDrawing, LineCommandsMakeTextArt)
{
    struct Case {
        WORD id;
        float thickness;
    };
    for (const Case& c : { Case { 10456, 1.0f }, Case { 10457, 1.0f }, Case { 10464, 1.0f },
             Case { 10465, 2.0f }, Case { 10466, 2.0f } }) {
        SCOPED_TRACE(c.id);
        std::vector<CPoint3D> a { { 0, 0, 0 }, { 100, 0, 0 } };
        std::vector<CPoint3D> b { { 0, 30, 0 }, { 100, 30, 0 } };
        doc.AddEntity(kLineType, a.data(), 2, "");
        doc.AddEntity(kLineType, b.data(), 2, "");
        const int first = doc.GetNextEntityID();
        std::vector<CPoint3D> points { { 10, 0, 0 }, { 10, 30, 0 } };
        CKrdCmdSave save(&doc);
        ASSERT_EQ(save.SaveTextCommand(points, 2, "Hi", c.id, 0, 0, 1.0f), 1);
        CTextEntity* art = FirstText(first);
        ASSERT_NE(art, nullptr);
        EXPECT_EQ(art->GetTypeCode(), kTextArtType);
        EXPECT_FLOAT_EQ(std::floor(art->GetLineThickness()), c.thickness);
        // Clean slate for the next command: the picks must find new lines.
        for (int id = 1; id < doc.GetNextEntityID(); ++id)
            if (CEntity* entity = doc.GetEntity(id); entity && entity->GetTypeCode() == kLineType)
                doc.SetEntityFlags(id, 8);
        doc.DeleteFlaggedEntities(8);
    }
}

TEST_F(TextDrawing, AttributeMakesAnAttributeAtTheTextSize)
{
    const int first = doc.GetNextEntityID();
    std::vector<CPoint3D> points { { 10, 10, 0 } };
    CKrdCmdSave save(&doc);
    ASSERT_EQ(save.SaveTextCommand(points, 1, "Door", 10114, 0, 0, 1.0f), 1);
    auto* made = dynamic_cast<CDrawEntity*>(doc.GetEntity(first));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetTypeCode(), kAttributeType);
    EXPECT_FLOAT_EQ(made->GetLineScale(), 10.0f);
}

// Bearing writes its text along the direction of its first two points
// (reversed with Reverse Text) at the third, and the text angle the user
// had stays for the texts after it.
TEST_F(TextDrawing, BearingWritesAlongItsPointsAndKeepsTheTextAngle)
{
    struct Case {
        const char* name;
        int reverse;
        double angle;
    };
    for (const Case& c : { Case { "Plain", 0, 90.0 }, Case { "ReverseText", 1, 270.0 } }) {
        SCOPED_TRACE(c.name);
        app.SetTextAngle(15.0);
        app.SetBearingReverseText(c.reverse);
        app.SetControlLineCount(1);
        const int first = doc.GetNextEntityID();
        std::vector<CPoint3D> points { { 0, 0, 0 }, { 0, 10, 0 }, { 40, 40, 0 } };
        CKrdCmdSave save(&doc);
        ASSERT_EQ(save.SaveTextCommand(points, 3, "N", 10086, 0, 0, 1.0f), 1);
        EXPECT_DOUBLE_EQ(app.GetTextAngle(), 15.0);
        EXPECT_NEAR(doc.GetMeasuredAngle(), c.angle, 1e-9);
        CTextEntity* art = FirstText(first);
        ASSERT_NE(art, nullptr);
        CEntity* line = art->GetChildEntity(1);
        ASSERT_NE(line, nullptr);
        CPoint3D ends[2];
        line->GetPoints(ends, 2, 0);
        EXPECT_NEAR(ends[0].x, 40, 1e-9);
        EXPECT_NEAR(ends[0].y, 40, 1e-9);
        const double direction = std::atan2(ends[1].y - ends[0].y, ends[1].x - ends[0].x);
        EXPECT_NEAR(std::remainder(direction * 180 / 3.14159265358979 - c.angle, 360.0), 0, 1e-6);
    }
}

// Text Arc on three clicks on a circle of radius 100: one Text Art object
// standing on the arc (code 0, thickness 1), its one control line the arc
// from the first click as a curve; nothing else is made.
TEST_F(TextDrawing, TextArcMakesOneTextArtObjectOnTheArc)
{
    app.SetTextScale(1.0);
    const int first = doc.GetNextEntityID();
    std::vector<CPoint3D> points { { 100, 0, 0 }, { 0, 100, 0 }, { -100, 0, 0 } };
    CKrdCmdSave save(&doc);
    ASSERT_EQ(save.SaveTextCommand(points, 3, "abcdefghij", 10113, 0, 0, 1.0f), 1);
    std::vector<CEntity*> made;
    for (int id : doc.GetRootGroup()->GetMemberIDs())
        if (CEntity* e = doc.GetEntity(id); e && !e->IsErased() && id >= first)
            made.push_back(e);
    ASSERT_EQ(made.size(), 1u);
    auto* art = dynamic_cast<CTextEntity*>(made[0]);
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->GetTypeCode(), kTextArtType);
    EXPECT_EQ(int(static_cast<unsigned char>(art->GetLineType())), 0);
    EXPECT_FLOAT_EQ(art->GetLineThickness(), 1.0f);
    ASSERT_EQ(art->GetMemberCount(), 1);
    CEntity* line = art->GetChildEntity(1);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetTypeCode(), kCurveType + 100);
    std::vector<CPoint3D> p(std::size_t(line->GetPointCount()));
    line->GetPoints(p.data(), int(p.size()), 0);
    ASSERT_EQ(p.size(), 19u);
    for (const CPoint3D& q : p)
        EXPECT_NEAR(std::hypot(q.x, q.y), 100, 1e-6);
    // From the first click's side.
    EXPECT_NEAR(p.front().x, 100, 1e-6);
    EXPECT_NEAR(p.back().x, -100, 1e-6);
    EXPECT_EQ(doc.GetNextEntityID(), first + 2);
}

// A Text Arc the band of which does not fit inside the arc (two letters on
// half a circle make it deeper than the radius) is refused: the drawing is as
// it was.
TEST_F(TextDrawing, RefusedTextArcMakesNothing)
{
    app.SetTextScale(1.0);
    const int first = doc.GetNextEntityID();
    std::vector<CPoint3D> points { { 100, 0, 0 }, { 0, 100, 0 }, { -100, 0, 0 } };
    CKrdCmdSave save(&doc);
    EXPECT_EQ(save.SaveTextCommand(points, 3, "ab", 10113, 0, 0, 1.0f), 0);
    EXPECT_EQ(Made(first), 0);
}

// Balloon on an ellipse about (0, 100), 80 wide and 50 high each side of its
// centre: the cuts lie a twentieth of the height (100) below and above the
// middle, at 95 and 105, whatever the distance from the origin.
class BalloonTest : public TextDrawing {
protected:
    BalloonTest()
    {
        std::vector<CPoint3D> ellipse { { 0, 100, 0 }, { 80, 100, 0 }, { 0, 150, 0 } };
        doc.AddEntity(kEllipseType, ellipse.data(), 3, "");
        shape = doc.GetNextEntityID() - 1;
    }
    std::vector<CPoint3D> PointsOf(int id) const
    {
        std::vector<CPoint3D> points(std::size_t(std::max<int>(doc.GetEntityPointCount(id), 0)));
        if (!points.empty())
            doc.GetEntityPoints(id, 0, int(points.size()), points.data());
        return points;
    }
    // The drawing's entities of a kind that are not erased.
    int CountOf(int type) const
    {
        int n = 0;
        for (int id : doc.GetRootGroup()->GetMemberIDs())
            if (CEntity* e = doc.GetEntity(id); e && !e->IsErased() && e->GetTypeCode() == type)
                ++n;
        return n;
    }
    int shape = 0;
    // A click on the ellipse's outline (its axis end).
    const CPoint3D onShape { 80, 100, 0 };
};

TEST_F(BalloonTest, GuidesAreTheOutlineBelowAndAboveTheCuts)
{
    CTextEntity params(nullptr);
    CKdText engine(&doc, &view, "Hi", doc.GetNextEntityID(), &params, 0, 0);
    int picked = 0, lower = 0, upper = 0;
    CPoint3D click = onShape;
    ASSERT_EQ(engine.FindBalloonGuides(&click, 1, &picked, &lower, &upper), 1);
    EXPECT_EQ(picked, shape);
    const std::vector<CPoint3D> below = PointsOf(lower);
    const std::vector<CPoint3D> above = PointsOf(upper);
    ASSERT_GE(below.size(), 3u);
    ASSERT_GE(above.size(), 3u);
    EXPECT_EQ(doc.GetEntityType(lower), kLineType);
    EXPECT_EQ(doc.GetEntityType(upper), kLineType);
    // Each from its cut's left crossing to its right one, on its side.
    EXPECT_DOUBLE_EQ(below.front().y, 95.0);
    EXPECT_DOUBLE_EQ(below.back().y, 95.0);
    EXPECT_DOUBLE_EQ(above.front().y, 105.0);
    EXPECT_DOUBLE_EQ(above.back().y, 105.0);
    EXPECT_LT(below.front().x, below.back().x);
    EXPECT_LT(above.front().x, above.back().x);
    for (const CPoint3D& p : below)
        EXPECT_LE(p.y, 95.0);
    for (const CPoint3D& p : above)
        EXPECT_GE(p.y, 105.0);
    EXPECT_NEAR(
        std::min_element(below.begin(), below.end(), [](auto& a, auto& b) { return a.y < b.y; })->y,
        50.0, 1e-9);
    EXPECT_NEAR(
        std::max_element(above.begin(), above.end(), [](auto& a, auto& b) { return a.y < b.y; })->y,
        150.0, 1e-9);

    // An outside program cuts the same outline (the ellipse every 10
    // degrees) at both heights: its crossings are the guides' ends and the
    // parts beyond them as long as the guides.
    auto length = [](const std::vector<CPoint3D>& p) {
        double sum = 0;
        for (std::size_t i = 1; i < p.size(); ++i)
            sum += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
        return sum;
    };
    const QString script = QString(R"(
import math
from shapely.geometry import LinearRing, LineString, box
ring = LinearRing([(80 * math.cos(math.radians(10 * k)), 100 + 50 * math.sin(math.radians(10 * k)))
                   for k in range(36)])
for y, part in ((95, box(-1e3, -1e3, 1e3, 95)), (105, box(-1e3, 105, 1e3, 1e3))):
    xs = sorted(p.x for p in ring.intersection(LineString([(-1e3, y), (1e3, y)])).geoms)
    print("%.9f %.9f %.9f" % (xs[0], xs[-1], ring.intersection(part).length))
)");
    QProcess python;
    python.start("/usr/bin/python3", { "-c", script });
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        if (python.readAllStandardError().contains("No module named"))
            GTEST_SKIP() << "shapely for /usr/bin/python3 is missing";
        FAIL() << "python3 did not answer";
    }
    const QStringList lines = QString(python.readAllStandardOutput()).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    const std::vector<CPoint3D>* guides[2] = { &below, &above };
    for (int k = 0; k < 2; ++k) {
        const QStringList v = lines[k].split(' ');
        ASSERT_EQ(v.size(), 3);
        const std::vector<CPoint3D>& g = *guides[k];
        EXPECT_NEAR(g.front().x, v[0].toDouble(), 1e-6) << k;
        EXPECT_NEAR(g.back().x, v[1].toDouble(), 1e-6) << k;
        EXPECT_NEAR(length(g), v[2].toDouble(), 1e-6) << k;
    }
}

// The text between the guides; the guides go, the shape stays in line mode
// 1 (the mode at start) and goes in mode 0.
TEST_F(BalloonTest, FitsTheTextAndLeavesNoGuides)
{
    for (const int mode : { 1, 0 }) {
        SCOPED_TRACE(mode);
        app.SetTextArtLineMode(mode);
        const int first = doc.GetNextEntityID();
        std::vector<CPoint3D> points { onShape };
        CKrdCmdSave save(&doc);
        ASSERT_EQ(save.SaveTextCommand(points, 1, "Hello", 10467, 0, 0, 1.0f), 1);
        CTextEntity* art = FirstText(first);
        ASSERT_NE(art, nullptr);
        EXPECT_EQ(art->GetTypeCode(), kTextArtType);
        ASSERT_EQ(art->GetMemberCount(), 2);
        // Its lines run along the guides: the bottom through the ellipse's
        // lowest point, the top through its highest.
        const std::vector<CPoint3D> bottom = PointsOf(art->GetChildID(1));
        const std::vector<CPoint3D> top = PointsOf(art->GetChildID(2));
        ASSERT_FALSE(bottom.empty());
        ASSERT_FALSE(top.empty());
        EXPECT_NEAR(bottom.front().y, 95.0, 1e-6);
        EXPECT_NEAR(top.front().y, 105.0, 1e-6);
        EXPECT_LT(std::min_element(
                      bottom.begin(), bottom.end(), [](auto& a, auto& b) { return a.y < b.y; })
                      ->y,
            60.0);
        EXPECT_GT(
            std::max_element(top.begin(), top.end(), [](auto& a, auto& b) { return a.y < b.y; })->y,
            140.0);
        EXPECT_EQ(CountOf(kLineType), 0) << "no guide is left";
        const bool kept = doc.GetEntity(shape) && !doc.GetEntity(shape)->IsErased();
        EXPECT_EQ(kept, mode == 1);
        doc.SetEntityFlags(art->GetID(), 8);
        doc.DeleteFlaggedEntities(8);
    }
}

TEST_F(BalloonTest, NothingUnderTheClickMakesNothing)
{
    app.SetCommandErrorId(0);
    const int first = doc.GetNextEntityID();
    std::vector<CPoint3D> points { { 500, 500, 0 } };
    CKrdCmdSave save(&doc);
    EXPECT_EQ(save.SaveTextCommand(points, 1, "Hello", 10467, 0, 0, 1.0f), 0);
    EXPECT_EQ(Made(first), 0);
    EXPECT_EQ(app.GetCommandErrorId(), 64383);
    EXPECT_TRUE(doc.GetEntity(shape) && !doc.GetEntity(shape)->IsErased());
}

// The drawing options give texts and attributes colours and layers of
// their own: an Attribute takes the attribute colour and layer (and the
// text size as its scale), Text Art in the same drawing the text colour and
// layer; with the options' "current" on, both take the current ones.
TEST(TextCommandAttributes, TextAndAttributeTakeTheirOwnColourAndLayer)
{
    QTemporaryDir dir;
    SetProfilePath((dir.path() + "/tessaly.ini").toUtf8().constData());
    struct Case {
        const char* name;
        const char* current;
        COLORREF text;
        int textLayer;
        COLORREF attribute;
        int attributeLayer;
    };
    TestAppContext app;
    app.SetCurrentColor(RGB(1, 2, 3));
    for (const Case& c : { Case { "OwnColours", "0", 0x02000000 | RGB(10, 20, 30), 5,
                               0x02000000 | RGB(40, 50, 60), 7 },
             Case { "CurrentColours", "1", RGB(1, 2, 3), 1, RGB(1, 2, 3), 1 } }) {
        SCOPED_TRACE(c.name);
        for (const char* kind : { "Text", "Attr" }) {
            const std::string k(kind);
            WriteProfileString("Drawing Options", (k + "ColorCurrent").c_str(), c.current);
            WriteProfileString("Drawing Options", (k + "LayerCurrent").c_str(), c.current);
        }
        WriteProfileString("Drawing Options", "TextColor", "10 20 30");
        WriteProfileString("Drawing Options", "TextLayer", "5");
        WriteProfileString("Drawing Options", "AttrColor", "40 50 60");
        WriteProfileString("Drawing Options", "AttrLayer", "7");
        TestViewPort view;
        CKrdDoc doc;
        doc.SetActiveView(view.handle());
        app.activeDocument = &doc;
        app.SetTextSize(12.0);
        app.SetControlLineCount(1);
        struct Made {
            WORD id;
            COLORREF colour;
            int layer;
        };
        for (const Made& m : { Made { 10114, c.attribute, c.attributeLayer },
                 Made { 10110, c.text, c.textLayer } }) {
            SCOPED_TRACE(m.id);
            const int first = doc.GetNextEntityID();
            std::vector<CPoint3D> points { { 10, 10, 0 } };
            ASSERT_EQ(CKrdCmdSave(&doc).SaveTextCommand(points, 1, "Door", m.id, 0, 0, 1.0f), 1);
            auto* made = dynamic_cast<CDrawEntity*>(doc.GetEntity(first));
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->GetColor() & 0xFFFFFF, m.colour & 0xFFFFFF);
            EXPECT_EQ(made->GetLayer(), m.layer);
            if (m.id == 10114) {
                EXPECT_FLOAT_EQ(made->GetLineScale(), 12.0f);
            }
        }
        app.activeDocument = nullptr;
    }
    SetProfilePath(nullptr);
}

} // namespace
