// Text arcs: the characters share the arc by their advances, stand on it
// turned to its tangent, run backwards from the end when asked, and become
// closed polylines when exploded.
#include "document/krd_doc.h"
#include "entities/explode_primitives.h"
#include "geometry/type_codes.h"
#include "platform/glyph_outline.h"
#include "text/kd_text.h"

#include "glyph_reference.h"
#include "text_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {

using text_test::Canvas;
using text_test::TextEngineTest;
using text_test::WithFont;
using Line = std::vector<CPoint3D>;

class TextArcTest : public TextEngineTest {
protected:
    TextArcTest() { text_test::SetZoom(view, 10.0, 300); }
    // The closed polylines made since `first`, in order.
    std::vector<Line> Polylines(int first)
    {
        std::vector<Line> lines;
        for (int id = first; id < doc.GetNextEntityID(); ++id) {
            CEntity* e = doc.GetEntity(id);
            if (!e || e->GetTypeCode() != kLineType)
                continue;
            Line points(std::size_t(e->GetPointCount()));
            e->GetPoints(points.data(), int(points.size()), 0);
            lines.push_back(points);
        }
        return lines;
    }
    static double Advance(UINT character)
    {
        GLYPHMETRICS m {};
        GetGlyphOutline(text_test::FontLog("Liberation Sans", 400, 0), character, GGO_METRICS, &m,
            0, nullptr, nullptr);
        return m.gmCellIncX;
    }
    // A text arc in black whose glyphs are as wide as they are high, as a
    // text scale of 1 makes them.
    CDrawEntity& Params()
    {
        params.SetTypeCode(BYTE(kTextArcType));
        params.SetColor(RGB(0, 0, 0));
        params.SetLineScale(1.0f);
        return params;
    }
    CDrawEntity params;
    int Save(const std::string& text, Line arc)
    {
        const int first = doc.GetNextEntityID();
        EXPECT_TRUE(doc.AddTextEntity(&Params(), text.c_str(), arc.data(), int(arc.size())));
        const std::string list { char(kTextArcType) };
        ExplodeToPrimitives(list.c_str(), 0, &doc);
        return first;
    }
};

struct DirectionCase {
    const char* name;
    Line arc;
    bool backwards;
};

void PrintTo(const DirectionCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextArcDirection : public TextArcTest,
                         public ::testing::WithParamInterface<DirectionCase> { };

// "ab" on a half circle of radius 10: the characters follow each other
// along the arc in their order, or from its end with a direction point on
// the end point.
TEST_P(TextArcDirection, CharactersFollowEachOtherAlongTheArc)
{
    const DirectionCase& c = GetParam();
    const double a = Advance('a');
    const double b = Advance('b');
    const double split = std::numbers::pi * a / (a + b);
    const int first = Save(WithFont("ab", "Liberation Sans"), c.arc);
    const std::vector<Line> lines = Polylines(first);
    // a and b have two contours each, closed.
    ASSERT_EQ(lines.size(), 4u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NEAR(lines[i].front().x, lines[i].back().x, 1e-9);
        EXPECT_NEAR(lines[i].front().y, lines[i].back().y, 1e-9);
        double x = 0, y = 0;
        for (const CPoint3D& p : lines[i]) {
            x += p.x;
            y += p.y;
        }
        const double angle = std::atan2(y, x);
        const bool isA = i < 2;
        if (isA != c.backwards) {
            EXPECT_LT(angle, split) << i;
        } else {
            EXPECT_GT(angle, std::numbers::pi - split) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, TextArcDirection,
    ::testing::Values(
        DirectionCase { "FromTheStart", { { 0, 0, 0 }, { 10, 0, 0 }, { -10, 0, 0 } }, false },
        DirectionCase {
            "FromTheEnd", { { 0, 0, 0 }, { 10, 0, 0 }, { -10, 0, 0 }, { -10, 0, 0 } }, true }),
    [](const ::testing::TestParamInfo<DirectionCase>& info) {
        return std::string(info.param.name);
    });

// One character on a half circle of radius 10 takes the whole arc: its
// advance spans 10 pi along the tangent at the top, (0, 10), and the glyph
// hangs from there toward the centre, as tall as that scale makes it.
TEST_F(TextArcTest, OneCharacterSpansTheArcAlongItsMiddleTangent)
{
    GLYPHMETRICS m {};
    GetGlyphOutline(
        text_test::FontLog("Liberation Sans", 400, 0), 'H', GGO_METRICS, &m, 0, nullptr, nullptr);
    const double scale = 10 * std::numbers::pi / m.gmCellIncX;
    const int first
        = Save(WithFont("H", "Liberation Sans"), { { 0, 0, 0 }, { 10, 0, 0 }, { -10, 0, 0 } });
    const std::vector<Line> lines = Polylines(first);
    ASSERT_EQ(lines.size(), 1u);
    double left = 1e300, right = -1e300, low = 1e300, high = -1e300;
    for (const CPoint3D& p : lines[0]) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        low = std::min(low, p.y);
        high = std::max(high, p.y);
    }
    const double origin = 5 * std::numbers::pi;
    // The metrics are whole units of the 1000 em.
    EXPECT_NEAR(right, origin - scale * m.gmptGlyphOrigin.x, scale);
    EXPECT_NEAR(left, origin - scale * (m.gmptGlyphOrigin.x + m.gmBlackBoxX), scale);
    EXPECT_NEAR(high, 10, 1e-6);
    EXPECT_NEAR(low, 10 - scale * m.gmBlackBoxY, scale);
}

// The line-scale float stretches the glyphs across the arc only: 'H' on
// top of a half circle is twice as tall with 2.0 and as wide. Mirrored
// (line type 100) a glyph is turned over along the arc.
TEST_F(TextArcTest, LineScaleStretchesAndMirroringTurnsOverTheGlyphs)
{
    const Line arc { { 0, 0, 0 }, { 10, 0, 0 }, { -10, 0, 0 } };
    struct Box {
        double left = 1e300, right = -1e300, low = 1e300, high = -1e300;
    };
    auto box = [&](const std::string& text, float scale, int lineType) {
        const int first = doc.GetNextEntityID();
        Params().SetLineScale(scale);
        params.SetLineType(static_cast<signed char>(lineType));
        Line points = arc;
        EXPECT_TRUE(doc.AddTextEntity(
            &params, WithFont(text, "Liberation Sans").c_str(), points.data(), int(points.size())));
        const std::string list { char(kTextArcType) };
        ExplodeToPrimitives(list.c_str(), 0, &doc);
        Box b;
        for (const Line& line : Polylines(first))
            for (const CPoint3D& p : line) {
                b.left = std::min(b.left, p.x);
                b.right = std::max(b.right, p.x);
                b.low = std::min(b.low, p.y);
                b.high = std::max(b.high, p.y);
            }
        // The next explode sees only its own arc.
        for (int id = first; id < doc.GetNextEntityID(); ++id)
            if (doc.GetEntity(id))
                doc.SetEntityFlags(id, 8);
        doc.DeleteFlaggedEntities(8);
        return b;
    };
    const Box one = box("H", 1.0f, 0);
    const Box two = box("H", 2.0f, 0);
    EXPECT_NEAR(two.right - two.left, one.right - one.left, 1e-3);
    EXPECT_NEAR(two.high - two.low, 2 * (one.high - one.low), 1e-3);
    EXPECT_NEAR(two.high, 10, 1e-6);
    // One character spans the arc, so mirrored it lies turned over about
    // the arc's middle, x = 0; 'L' is not symmetric, so that is no
    // coincidence.
    const Box plain = box("L", 1.0f, 0);
    const Box mirrored = box("L", 1.0f, 100);
    EXPECT_GT(std::fabs(plain.left + plain.right), 0.5);
    EXPECT_NEAR(mirrored.left, -plain.right, 1e-3);
    EXPECT_NEAR(mirrored.right, -plain.left, 1e-3);
    EXPECT_NEAR(mirrored.high - mirrored.low, plain.high - plain.low, 1e-3);
}

// Characters without advance leave nothing to share the arc by: nothing is
// drawn or made, and nothing divides by zero.
TEST_F(TextArcTest, TextWithoutAdvanceMakesNothing)
{
    ASSERT_EQ(Advance(0x301), 0.0);
    const int first = Save(
        WithFont("\xCC\x81", "Liberation Sans"), { { 0, 0, 0 }, { 10, 0, 0 }, { -10, 0, 0 } });
    EXPECT_TRUE(Polylines(first).empty());
    CEntity* arc = doc.GetEntity(first);
    ASSERT_NE(arc, nullptr);
    Canvas canvas(300, 300);
    arc->Draw(&canvas.dc, &view, 0, 1);
    EXPECT_EQ(canvas.Ink(), 0);
}

TEST_F(TextArcTest, ArcIsDrawnFilledInsideItsBand)
{
    Line arc { { 15, 15, 0 }, { 25, 15, 0 }, { 5, 15, 0 } };
    const int id = doc.GetNextEntityID();
    ASSERT_TRUE(
        doc.AddTextEntity(&Params(), WithFont("HHH", "Liberation Sans").c_str(), arc.data(), 3));
    Canvas canvas(300, 300);
    doc.GetEntity(id)->Draw(&canvas.dc, &view, 0, 1);
    const QRect box = canvas.InkBox();
    ASSERT_FALSE(box.isEmpty());
    // Centre at device (150, 150), radius 100 pixels: the middle H stands
    // with its foot on the top of the arc, its head toward the centre; the
    // outer ones lean along the arc on either side.
    EXPECT_NEAR(box.top(), 50, 3);
    EXPECT_NEAR(box.left() + box.right(), 300, 4);
    EXPECT_GT(box.width(), 150);
    bool footAtTheTop = false;
    for (int x = 110; x < 190; ++x)
        footAtTheTop = footAtTheTop || canvas.Inked(x, 52);
    EXPECT_TRUE(footAtTheTop);
    // Erased, it leaves the paper as it was.
    doc.GetEntity(id)->Draw(&canvas.dc, &view, 1, 1);
    EXPECT_EQ(canvas.Ink(), 0);
}

// The Text Arc command's arc and band.
struct BandCase {
    const char* name;
    // Beginning, a point on the arc, end.
    Line clicks;
    // The band's other arc lies outside the arc.
    bool outside;
};

void PrintTo(const BandCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextArcBand : public TextArcTest, public ::testing::WithParamInterface<BandCase> {
protected:
    static double Radius(const CPoint3D& p) { return std::hypot(p.x, p.y); }
    Line Points(int id)
    {
        CEntity* e = doc.GetEntity(id);
        if (!e)
            return {};
        Line points(std::size_t(e->GetPointCount()));
        e->GetPoints(points.data(), int(points.size()), 0);
        return points;
    }
};

// Three clicks on a circle of radius 100 about the origin: one Text Art
// object (code 0, thickness 1, a (1, 1) record per byte) whose control line
// is that arc in 18 segments as a curve, running from where the user
// began (clockwise when that was the arc's end).
TEST_P(TextArcBand, OneTextArtObjectStandsOnTheArcFromTheBeginning)
{
    const BandCase& c = GetParam();
    const std::string text = "abcdefghij";
    double advances = 0;
    for (char ch : text)
        advances += Advance(UINT(ch));
    ASSERT_LT(std::numbers::pi * 100 * CKdText::kEmHeight / advances, 100) << "a band inside fits";
    settings.SetTextScale(1.0);
    const int first = doc.GetNextEntityID();
    Line points = c.clicks;
    points.resize(5);
    const std::string spec = WithFont(text, "Liberation Sans");
    CKdText engine(&doc, &view, spec.c_str(), first, nullptr, 0, 0);
    ASSERT_EQ(engine.SaveTextOnArc(points.data(), 3), 1);
    auto* art = dynamic_cast<CTextEntity*>(doc.GetEntity(first));
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->GetTypeCode(), kTextArtType);
    EXPECT_EQ(int(static_cast<unsigned char>(art->GetLineType())), 0);
    EXPECT_FLOAT_EQ(art->GetLineThickness(), 1.0f);
    const Line records = Points(first);
    ASSERT_EQ(records.size(), text.size()) << "one record per byte of the text";
    for (const CPoint3D& r : records) {
        EXPECT_DOUBLE_EQ(r.x, 1.0);
        EXPECT_DOUBLE_EQ(r.y, 1.0);
    }
    ASSERT_EQ(art->GetMemberCount(), 1);
    CEntity* curve = art->GetChildEntity(1);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetTypeCode(), kCurveType + 100);
    Line line(std::size_t(curve->GetPointCount()));
    curve->GetPoints(line.data(), int(line.size()), 0);
    ASSERT_EQ(line.size(), 19u);
    for (const CPoint3D& p : line)
        EXPECT_NEAR(Radius(p), 100, 1e-6);
    EXPECT_NEAR(line.front().x, c.clicks[0].x, 1e-6);
    EXPECT_NEAR(line.front().y, c.clicks[0].y, 1e-6);
    EXPECT_NEAR(line.back().x, c.clicks[2].x, 1e-6);
    EXPECT_NEAR(line.back().y, c.clicks[2].y, 1e-6);
    EXPECT_EQ(doc.GetNextEntityID(), first + 2);
}

INSTANTIATE_TEST_SUITE_P(Arcs, TextArcBand,
    ::testing::Values(
        BandCase { "CounterClockwise", { { 100, 0, 0 }, { 0, 100, 0 }, { -100, 0, 0 } }, false },
        BandCase { "Clockwise", { { -100, 0, 0 }, { 0, 100, 0 }, { 100, 0, 0 } }, true }),
    [](const ::testing::TestParamInfo<BandCase>& info) { return std::string(info.param.name); });

// A band as deep as the radius has no inside: refused, nothing made. The
// same text outside the arc fits.
TEST_F(TextArcTest, BandDeeperThanTheRadiusIsRefused)
{
    const std::string text = WithFont("ab", "Liberation Sans");
    ASSERT_GT(std::numbers::pi * 100 * CKdText::kEmHeight / (Advance('a') + Advance('b')), 100);
    const int first = doc.GetNextEntityID();
    Line inside { { 100, 0, 0 }, { 0, 100, 0 }, { -100, 0, 0 }, {}, {} };
    EXPECT_EQ(
        CKdText(&doc, &view, text.c_str(), first, nullptr, 0, 0).SaveTextOnArc(inside.data(), 3),
        0);
    EXPECT_EQ(doc.GetNextEntityID(), first);
    Line outside { { -100, 0, 0 }, { 0, 100, 0 }, { 100, 0, 0 }, {}, {} };
    EXPECT_EQ(
        CKdText(&doc, &view, text.c_str(), first, nullptr, 0, 0).SaveTextOnArc(outside.data(), 3),
        1);
    // No text, or points on one line: nothing.
    Line straight { { 0, 0, 0 }, { 50, 0, 0 }, { 100, 0, 0 }, {}, {} };
    const int after = doc.GetNextEntityID();
    EXPECT_EQ(
        CKdText(&doc, &view, text.c_str(), after, nullptr, 0, 0).SaveTextOnArc(straight.data(), 3),
        0);
    EXPECT_EQ(CKdText(&doc, &view, "", after, nullptr, 0, 0).SaveTextOnArc(outside.data(), 3), 0);
    EXPECT_EQ(doc.GetNextEntityID(), after);
}

// The band while the arc is placed: both arcs and the two radial ends, on
// the view; nothing inside the band or at the centre.
TEST_F(TextArcTest, BandShowsBothArcsAndTheirEnds)
{
    settings.SetTextScale(1.0);
    const std::string text = WithFont("abcdefghij", "Liberation Sans");
    double advances = 0;
    for (char ch : std::string("abcdefghij"))
        advances += Advance(UINT(ch));
    // Radius 10 at zoom 10 about device (150, 150): 100 pixels.
    const double depth = 100 * std::numbers::pi * CKdText::kEmHeight / advances;
    Line clicks { { 25, 15, 0 }, { 15, 25, 0 }, { 5, 15, 0 }, {}, {} };
    Canvas canvas(300, 300);
    int count = 3;
    const int first = doc.GetNextEntityID();
    CKdText(&doc, &view, text.c_str(), first, nullptr, 0, 0)
        .DrawTextArcBand(&canvas.dc, clicks.data(), &count);
    EXPECT_EQ(doc.GetNextEntityID(), first);
    const auto inkNear = [&](double radius, double angle) {
        const int x = int(std::lround(150 + radius * std::cos(angle)));
        const int y = int(std::lround(150 - radius * std::sin(angle)));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (canvas.Inked(x + dx, y + dy))
                    return true;
        return false;
    };
    for (const double angle : { 0.3, 1.0, std::numbers::pi / 2, 2.5 }) {
        SCOPED_TRACE(angle);
        EXPECT_TRUE(inkNear(100, angle));
        EXPECT_TRUE(inkNear(100 - depth, angle));
        EXPECT_FALSE(inkNear(100 - depth / 2, angle));
    }
    // The radial ends.
    EXPECT_TRUE(inkNear(100 - depth / 2, 0));
    EXPECT_TRUE(inkNear(100 - depth / 2, std::numbers::pi));
    EXPECT_FALSE(inkNear(0, 0));
}

} // namespace
