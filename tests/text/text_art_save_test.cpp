// Text Art objects made from a typed text and a frame: their control lines
// for one, two (in the gallery's shapes) or four lines, the records that
// carry the character spacing, and the outlines a vertical text saves.
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/text_entity.h"
#include "entities/transformed_feedback.h"
#include "geometry/type_codes.h"
#include "text/editing/text_input.h"
#include "text/kd_text.h"

#include "text_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using text_test::Canvas;
using text_test::TextEngineTest;
using text_test::WithFont;
using Line = std::vector<CPoint3D>;

constexpr int kWidth = 400;
constexpr int kHeight = 200;

class TextArtSaveTest : public TextEngineTest {
protected:
    TextArtSaveTest()
    {
        text_test::SetZoom(view, 1.0, kHeight);
        settings.SetTextSize(20.0);
        settings.SetTextAngle(0.0);
    }
    ~TextArtSaveTest() override { GetFrameContext().SetTextArtStyle(0); }
    // An object on the frame (50, 60) - (350, 60) - (50, 120) - (350, 120).
    CTextEntity* Save(const std::string& text, float spacing = 1.0f)
    {
        Line frame { { 50, 60, 0 }, { 350, 60, 0 }, { 50, 120, 0 }, { 350, 120, 0 }, {} };
        int count = 4;
        const int id = doc.GetNextEntityID();
        CKdText engine(&doc, &view, text.c_str(), id, nullptr, 0, 0);
        engine.SaveTextArt(nullptr, frame.data(), &count, 0, 0, spacing);
        return dynamic_cast<CTextEntity*>(doc.GetEntity(id));
    }
    static Line PointsOf(CEntity* entity)
    {
        Line points(std::size_t(entity ? std::max<int>(entity->GetPointCount(), 0) : 0));
        if (!points.empty())
            entity->GetPoints(points.data(), int(points.size()), 0);
        return points;
    }
    std::vector<Line> Members(CTextEntity& art)
    {
        std::vector<Line> lines;
        for (int i = 1; i <= art.GetMemberPositions(); ++i)
            lines.push_back(PointsOf(art.GetChildEntity(i)));
        return lines;
    }
    QImage Drawn(CTextEntity& art)
    {
        Canvas canvas(kWidth, kHeight);
        art.Draw(&canvas.dc, &view, 0, 1);
        return canvas.image;
    }
};

bool SamePoints(const Line& a, const Line& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i].x - b[i].x) > 1e-9 || std::fabs(a[i].y - b[i].y) > 1e-9)
            return false;
    return true;
}

TEST_F(TextArtSaveTest, StylesOutsideTheGalleryTakeThePlainShape)
{
    const std::string text = WithFont("HAg", "Liberation Sans");
    CTextEntity* plain = Save(text);
    ASSERT_NE(plain, nullptr);
    const std::vector<Line> plainLines = Members(*plain);
    ASSERT_EQ(plainLines.size(), 2u);
    const QImage plainImage = Drawn(*plain);
    for (const int style : { 16, 17, 18, 19, 256, 300, 1 }) {
        SCOPED_TRACE(style);
        GetFrameContext().SetTextArtStyle(style);
        CTextEntity* art = Save(text);
        ASSERT_NE(art, nullptr);
        EXPECT_EQ(art->GetTextArtFlags(), style);
        const std::vector<Line> lines = Members(*art);
        ASSERT_EQ(lines.size(), 2u);
        // Style 1, the arch, is the one that differs.
        const bool plainShape = style != 1;
        EXPECT_EQ(
            SamePoints(lines[0], plainLines[0]) && SamePoints(lines[1], plainLines[1]), plainShape);
        EXPECT_EQ(Drawn(*art) == plainImage, plainShape);
    }
}

struct ShapeCase {
    const char* name;
    int style;
    int line; // 0 bottom, 1 top
    int point;
    double x, y;
    int kind;
};

void PrintTo(const ShapeCase& c, std::ostream* os)
{
    *os << c.name;
}

class GalleryShape : public ::testing::TestWithParam<ShapeCase> { };

// Frame: W = 100, H = 20, so h = 0.3 W = 30 for the flat shapes.
TEST_P(GalleryShape, PutsItsPointsByTheFrame)
{
    const ShapeCase& c = GetParam();
    const CPoint3D frame[4] = { { 0, 0, 0 }, { 100, 0, 0 }, { 0, 20, 0 }, { 100, 20, 0 } };
    const std::vector<ControlLine> lines = TextArtShape(c.style, frame, false);
    ASSERT_EQ(lines.size(), 2u);
    const ControlLine& line = lines[std::size_t(c.line)];
    EXPECT_EQ(line.kind, c.kind);
    ASSERT_LT(std::size_t(c.point), line.points.size());
    EXPECT_NEAR(line.points[std::size_t(c.point)].x, c.x, 1e-9);
    EXPECT_NEAR(line.points[std::size_t(c.point)].y, c.y, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Styles, GalleryShape,
    ::testing::Values(ShapeCase { "ArchUpTopOfTheBottom", 1, 0, 3, 50, 24, kCurveType },
        ShapeCase { "ArchDownOnTheTop", 2, 1, 1, 20, 5, kCurveType },
        ShapeCase { "PeakOfTheTop", 3, 1, 1, 50, 40, kLineType },
        ShapeCase { "ValleyOfTheBottom", 4, 0, 1, 50, -20, kLineType },
        ShapeCase { "PinchedBottom", 5, 0, 2, 50, -8, kCurveType },
        ShapeCase { "BulgedTop", 5, 1, 2, 50, 28, kCurveType },
        ShapeCase { "SaggingTop", 7, 1, 2, 50, 10, kCurveType },
        ShapeCase { "RaisedBottom", 8, 0, 2, 50, 10, kCurveType },
        ShapeCase { "OctagonBottom", 9, 0, 1, 25, -22.5, kLineType },
        ShapeCase { "SlantDownLeft", 10, 0, 0, 0, -30, kLineType },
        ShapeCase { "SlantUpRight", 11, 0, 1, 100, -30, kLineType },
        ShapeCase { "TiltUp", 12, 1, 1, 100, 40, kLineType },
        ShapeCase { "TiltDown", 13, 0, 0, 0, 20, kLineType },
        ShapeCase { "WaveCrest", 14, 0, 2, 25, 7.5, kCurveType },
        ShapeCase { "WaveTrough", 15, 1, 6, 75, 27.5, kCurveType }),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// n characters spaced by s: each record's width factor is ((n - 1) s + 1) / n.
TEST_F(TextArtSaveTest, SpacingGoesIntoTheRecords)
{
    for (const float spacing : { 1.0f, 2.0f }) {
        SCOPED_TRACE(spacing);
        CTextEntity* art = Save(WithFont("abcd", "Liberation Sans"), spacing);
        ASSERT_NE(art, nullptr);
        const Line records = PointsOf(art);
        ASSERT_EQ(records.size(), 4u);
        for (const CPoint3D& r : records) {
            EXPECT_DOUBLE_EQ(r.x, (3.0 * spacing + 1) / 4);
            EXPECT_DOUBLE_EQ(r.y, 1.0);
        }
        EXPECT_FLOAT_EQ(art->GetCharacterSpacing(), spacing);
    }
}

TEST_F(TextArtSaveTest, ControlLineCountGivesTheLines)
{
    struct Case {
        int count;
        float thickness;
        std::vector<Line> lines;
    };
    const CPoint3D p0(50, 60, 0), p1(350, 60, 0), p2(50, 120, 0), p3(350, 120, 0);
    const Case cases[] = {
        { 1, 1.0f, { { p0, p1 } } },
        { 2, 2.0f, { { p0, p1 }, { p2, p3 } } },
        { 4, 4.0f, { { p0, p1 }, { p2, p3 }, { p0, p2 }, { p1, p3 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        settings.SetControlLineCount(c.count);
        CTextEntity* art = Save(WithFont("Hi", "Liberation Sans"));
        ASSERT_NE(art, nullptr);
        EXPECT_FLOAT_EQ(art->GetLineThickness(), c.thickness);
        const std::vector<Line> lines = Members(*art);
        ASSERT_EQ(lines.size(), c.lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_TRUE(SamePoints(lines[i], c.lines[i])) << i;
            EXPECT_EQ(
                doc.GetEntityType(art->GetChildID(int(i) + 1)), kCurveType + kMemberTypeOffset);
        }
        EXPECT_EQ(art->GetFillKind(), 1);
    }
}

// The fraction of the line count turns the text only on one line; two lines
// with the fraction draw as without it.
TEST_F(TextArtSaveTest, OtherSideFractionLeavesTwoLinesAsTheyAre)
{
    // Each object is drawn once: its glyph region is kept after that.
    struct Case {
        int lines;
        float fraction;
        bool turned;
    };
    for (const Case& c : { Case { 2, 2.11f, false }, Case { 1, 1.11f, true } }) {
        SCOPED_TRACE(c.lines);
        settings.SetControlLineCount(c.lines);
        CTextEntity* plain = Save(WithFont("HAg", "Liberation Sans"));
        CTextEntity* other = Save(WithFont("HAg", "Liberation Sans"));
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(other, nullptr);
        other->SetLineThickness(c.fraction);
        const QImage image = Drawn(*plain);
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += image.pixel(x, y) != text_test::kWhite;
        EXPECT_GT(ink, 100);
        EXPECT_EQ(Drawn(*other) == image, !c.turned);
    }
}

// A vertical text saved as outlines has no records to read: it is laid out
// as with records (1, 1) and makes its glyphs.
TEST_F(TextArtSaveTest, VerticalTextSavedAsOutlinesMakesItsGlyphs)
{
    settings.SetVerticalText(1);
    settings.SetTextCreateAs(1);
    const int first = doc.GetNextEntityID();
    Line frame { { 100, 100, 0 }, {}, {}, {}, {} };
    int count = 1;
    const std::string text = WithFont("HI", "Liberation Sans");
    CKdText engine(&doc, &view, text.c_str(), first, nullptr, 0, 0);
    engine.SaveTextArt(nullptr, frame.data(), &count, 0, 0, 1.0f);
    int curves = 0;
    for (int id = first; id < doc.GetNextEntityID(); ++id)
        if (CEntity* e = doc.GetEntity(id); e && e->GetTypeCode() == kNewBezierType)
            ++curves;
    // H and I: one contour each.
    EXPECT_EQ(curves, 2);
}

// A vertical Text Art stands in its column on one, two or four lines: its
// characters one under the other, the first at the top, each upright and
// centred across the column, as the pictures show.
TEST_F(TextArtSaveTest, VerticalTextStandsInItsColumn)
{
    const int savedLines = settings.GetControlLineCount();
    for (const auto& [lines, picture] : { std::pair { 1, "art_vertical_one.png" },
             std::pair { 2, "art_vertical_two.png" }, std::pair { 4, "art_vertical_four.png" } }) {
        SCOPED_TRACE(lines);
        settings.SetVerticalText(1);
        settings.SetControlLineCount(lines);
        Line frame { { 170, 180, 0 }, { 230, 180, 0 }, { 170, 20, 0 }, { 230, 20, 0 }, {} };
        int count = 4;
        const int id = doc.GetNextEntityID();
        {
            CKdText engine(
                &doc, &view, WithFont("HIT", "Liberation Sans").c_str(), id, nullptr, 0, 0);
            engine.SaveTextArt(nullptr, frame.data(), &count, 0, 0, 1.0f);
        }
        settings.SetVerticalText(0);
        auto* art = dynamic_cast<CTextEntity*>(doc.GetEntity(id));
        ASSERT_NE(art, nullptr);
        ASSERT_EQ(art->GetMemberPositions(), lines);
        const QImage image = Drawn(*art);
        // The rows with ink fall into three runs, one a character.
        std::vector<std::pair<int, int>> runs;
        for (int y = 0; y < kHeight; ++y) {
            bool inked = false;
            for (int x = 0; x < kWidth && !inked; ++x)
                inked = image.pixel(x, y) != text_test::kWhite;
            if (inked && (runs.empty() || runs.back().second != y - 1))
                runs.emplace_back(y, y);
            else if (inked)
                runs.back().second = y;
        }
        EXPECT_EQ(runs.size(), 3u);
        text_test::CompareWithPicture(image, picture);
    }
    settings.SetControlLineCount(savedLines);
}

// The outline (band 30) runs at the line scale's distance outside the
// glyphs of the object, the inline (band 60) at the second distance inside
// them, each in its own colour; band 90 draws both.
TEST_F(TextArtSaveTest, OutlineAndInlineFollowTheGlyphs)
{
    ASSERT_NE(GetTextContourBuilder(), nullptr);
    CTextEntity* art = Save(WithFont("O", "Liberation Sans"));
    ASSERT_NE(art, nullptr);
    const QImage plain = Drawn(*art);
    QRect glyph;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != text_test::kWhite)
                glyph |= QRect(x, y, 1, 1);
    ASSERT_GT(glyph.width(), 100);
    const int row = glyph.center().y();
    // The ring's strokes on the middle row.
    int strokeEnd = glyph.left();
    while (strokeEnd < glyph.right() && plain.pixel(strokeEnd + 1, row) != text_test::kWhite)
        ++strokeEnd;
    int rightStroke = glyph.right();
    while (rightStroke > glyph.left() && plain.pixel(rightStroke - 1, row) != text_test::kWhite)
        --rightStroke;
    ASSERT_GT(strokeEnd - glyph.left(), 8);
    ASSERT_GT(rightStroke - strokeEnd, 50);

    CRect plainBox;
    art->GetScreenRect(&plainBox, &view, 1);
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    art->SetLineStyleValue(RGB(255, 0, 0), 0);
    art->SetLineStyleValue(RGB(0, 0, 255), 1);
    art->SetLineScale(5.0f);
    art->SetHatchScale(3.0f);
    auto columns = [&](const QImage& image, QRgb colour) {
        std::vector<int> found;
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, row) == colour)
                found.push_back(x);
        return found;
    };
    auto near = [](const std::vector<int>& found, int x) {
        return std::any_of(found.begin(), found.end(), [&](int f) { return std::abs(f - x) <= 2; });
    };
    struct Case {
        int band;
        bool outline;
        bool inline_;
    };
    for (const Case& c :
        { Case { 30, true, false }, Case { 60, false, true }, Case { 90, true, true } }) {
        SCOPED_TRACE(c.band);
        art->SetLineType(static_cast<signed char>(c.band));
        const QImage image = Drawn(*art);
        const std::vector<int> outside = columns(image, red);
        const std::vector<int> inside = columns(image, blue);
        // Five units outside the ring, and inside its hole five units off
        // the hole's edge; the inline three units within each stroke.
        EXPECT_EQ(near(outside, glyph.left() - 5), c.outline);
        EXPECT_EQ(near(outside, glyph.right() + 5), c.outline);
        EXPECT_EQ(near(outside, strokeEnd + 5), c.outline);
        EXPECT_EQ(near(outside, rightStroke - 5), c.outline);
        EXPECT_EQ(near(inside, glyph.left() + 3), c.inline_);
        EXPECT_EQ(near(inside, strokeEnd - 3), c.inline_);
        EXPECT_EQ(near(inside, rightStroke + 3), c.inline_);
        EXPECT_EQ(near(inside, glyph.right() - 3), c.inline_);
        for (const int x : outside)
            EXPECT_TRUE(x < glyph.left() || x > glyph.right() || (x > strokeEnd && x < rightStroke))
                << x;
        // The screen box, which repaints go by, holds the outline.
        CRect box;
        art->GetScreenRect(&box, &view, 1);
        EXPECT_LE(box.left, c.outline ? glyph.left() - 6 : plainBox.left);
        EXPECT_GE(box.right, c.outline ? glyph.right() + 7 : plainBox.right);
        for (const int x : inside)
            EXPECT_TRUE(
                (x > glyph.left() && x < strokeEnd) || (x > rightStroke && x < glyph.right()))
                << x;
    }
}

// The builder the program installs, counted.
TextContourBuilder g_realBuilder = nullptr;
int g_builds = 0;
void CountingBuilder(const GlyphContours& characters, double distance, int outside,
    std::vector<std::vector<CPoint3D>>& result)
{
    ++g_builds;
    g_realBuilder(characters, distance, outside, result);
}

// A repaint of an object with an outline draws the lines it drew before
// without laying its glyphs out again; a change of the object, of a control
// line or of the view's zoom makes them anew.
TEST_F(TextArtSaveTest, OutlineEffectIsLaidOutOnlyWhenItsObjectChanged)
{
    g_realBuilder = GetTextContourBuilder();
    ASSERT_NE(g_realBuilder, nullptr);
    SetTextContourBuilder(CountingBuilder);
    struct Restore {
        ~Restore() { SetTextContourBuilder(g_realBuilder); }
    } restore;
    CTextEntity* art = Save(WithFont("Ob", "Liberation Sans"));
    ASSERT_NE(art, nullptr);
    art->SetLineStyleValue(RGB(255, 0, 0), 0);
    art->SetLineScale(4.0f);
    art->SetLineType(static_cast<signed char>(30));
    g_builds = 0;
    const QImage first = Drawn(*art);
    EXPECT_EQ(g_builds, 1);
    EXPECT_EQ(Drawn(*art), first);
    EXPECT_EQ(g_builds, 1) << "a repaint laid the glyphs out again";

    struct Change {
        const char* what;
        std::function<void(CTextEntity&)> apply;
    };
    const Change changes[] = {
        { "the effect's width", [](CTextEntity& a) { a.SetLineScale(6.0f); } },
        { "a control line",
            [](CTextEntity& a) {
                CEntity* line = a.GetChildEntity(1);
                ASSERT_NE(line, nullptr);
                CPoint3D p;
                line->GetPoints(&p, 1, 0);
                p.y -= 15;
                line->SetPoints(&p, 1, 0);
            } },
        { "the text", [](CTextEntity& a) { a.SetText(WithFont("Oc", "Liberation Sans").c_str()); } },
        { "the zoom", [this](CTextEntity&) { text_test::SetZoom(view, 1.5, kHeight); } },
    };
    QImage before = first;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        g_builds = 0;
        change.apply(*art);
        const QImage after = Drawn(*art);
        EXPECT_EQ(g_builds, 1);
        EXPECT_NE(after, before);
        EXPECT_EQ(Drawn(*art), after);
        EXPECT_EQ(g_builds, 1);
        before = after;
    }
}

// Made into entities, Text Art between two lines counts the characters it
// laid out and the entities each made; with a gradient 3-D effect pointing
// back the characters are made from the last to the first.
TEST_F(TextArtSaveTest, CharactersAreCountedAndAnEffectBackwardsReversesThem)
{
    CTextEntity* art = Save(WithFont("Ol", "Liberation Sans"));
    ASSERT_NE(art, nullptr);
    ASSERT_EQ(art->GetMemberPositions(), 2);
    settings.SetTextCreateAs(1);
    auto middleX = [](CEntity* entity) {
        const Line points = PointsOf(entity);
        double sum = 0;
        for (const CPoint3D& p : points)
            sum += p.x;
        return points.empty() ? 0.0 : sum / double(points.size());
    };
    struct Case {
        const char* name;
        BYTE effect;
        float dx;
        bool reversed;
    };
    for (const Case& c : { Case { "none", 0, 0.0f, false }, Case { "gradient back", 3, -2.0f, true },
             Case { "gradient on", 3, 2.0f, false }, Case { "solid back", 2, -2.0f, false } }) {
        SCOPED_TRACE(c.name);
        art->Set3DEffect(c.effect);
        art->Set3DEffectOffset(c.dx, 1.0f);
        CTextEntity attributes(nullptr);
        art->CopyTo(&attributes, 1);
        attributes.SetDocument(nullptr);
        CKdText engine(&doc, &view, art->GetText(), art->GetID(), &attributes, 1, 0);
        engine.SetOnScreen(FALSE);
        std::vector<int> counts { 7, 7 };
        engine.SetCharacterCounts(&counts);
        const int first = doc.GetNextEntityID();
        engine.DrawNewText(nullptr, art->GetID(), attributes, 0, 0, 0, art->GetCharacterSpacing());
        const int made = doc.GetNextEntityID() - first;
        ASSERT_EQ(counts.size(), 3u);
        EXPECT_EQ(counts[0], 2);
        EXPECT_EQ(counts[1] + counts[2], made);
        if (c.effect == 0) {
            EXPECT_EQ(counts[1], 2) << "the O's ring and its hole";
            EXPECT_EQ(counts[2], 1);
        }
        ASSERT_GT(made, 2);
        // The O stands left of the l.
        EXPECT_EQ(middleX(doc.GetEntity(first)) > middleX(doc.GetEntity(first + made - 1)),
            c.reversed);
    }
}

// A vertical Text Art typed on the canvas is shown centred on the clicked
// point: made at one point, its column moves left by half its width; made
// otherwise it starts at the point.
TEST_F(TextArtSaveTest, VerticalTextTypedOnTheCanvasIsCentredOnItsPoint)
{
    settings.SetVerticalText(1);
    settings.SetControlLineCount(1);
    auto startOf = [&](bool typed) {
        CTextInput::Of(&doc)->SetState(typed ? CTextInput::kTyping : 0);
        Line point { { 100, 150, 0 }, {}, {}, {}, {} };
        int count = 1;
        const int id = doc.GetNextEntityID();
        CKdText engine(&doc, &view, WithFont("AB", "Liberation Sans").c_str(), id, nullptr, 0, 0);
        engine.SaveTextArt(nullptr, point.data(), &count, 0, 0, 1.0f);
        auto* art = dynamic_cast<CTextEntity*>(doc.GetEntity(id));
        EXPECT_NE(art, nullptr);
        const Line line = art ? PointsOf(art->GetChildEntity(1)) : Line {};
        EXPECT_FALSE(line.empty());
        return line.empty() ? CPoint3D() : line.front();
    };
    const CPoint3D placed = startOf(false);
    const CPoint3D typed = startOf(true);
    CTextInput::Release(&doc);
    settings.SetVerticalText(0);
    EXPECT_NEAR(placed.x, 100, 1e-9);
    EXPECT_NEAR(typed.y, placed.y, 1e-9);
    // Half a column of a 20-unit text: the width of its capital H.
    EXPECT_LT(typed.x, 100 - 5);
    EXPECT_GT(typed.x, 100 - 20);
}

} // namespace

// ---- 3-D effects and shadows of Text Art --------------------------------

using text_test::CountColour;
using text_test::GlyphsOnTop;

struct EffectCase {
    const char* name;
    BYTE kind;
    BYTE fill; // the object's fill kind: 1 filled, 0 drawn by the text engine
    const char* picture;
};

void PrintTo(const EffectCase& c, std::ostream* os) { *os << c.name; }

class TextArtEffectTest : public TextArtSaveTest,
                          public ::testing::WithParamInterface<EffectCase> {
protected:
    static constexpr COLORREF kRed = RGB(255, 0, 0);
    static constexpr COLORREF kBlue = RGB(0, 0, 255);
    // "Ol" between the frame's lines, its effect pushed 12 right and 9 up.
    CTextEntity* Styled(BYTE kind, BYTE fill, const char* text = "Ol")
    {
        CTextEntity* art = Save(WithFont(text, "Liberation Sans"));
        if (!art)
            return nullptr;
        art->SetFillKind(fill);
        art->Set3DEffect(kind);
        art->Set3DEffectColor(kRed, 0);
        art->Set3DEffectColor(kBlue, 1);
        art->Set3DEffectOffset(12.0f, 9.0f);
        return art;
    }
};

TEST_P(TextArtEffectTest, DrawsBehindTheGlyphsAsThePicture)
{
    const EffectCase& c = GetParam();
    CTextEntity* art = Styled(0, c.fill);
    ASSERT_NE(art, nullptr);
    const QImage plain = Drawn(*art);
    art->Set3DEffect(c.kind);
    const QImage drawn = Drawn(*art);
    text_test::CompareWithPicture(drawn, c.picture);
    EXPECT_TRUE(GlyphsOnTop(plain, drawn));
    // The effect lies right of and above the glyphs; the far face of the
    // solid kind is the effect's first colour, the gradient's runs into its
    // second, the shadow's copy is grey.
    int beyond = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (plain.pixel(x, y) == text_test::kWhite && drawn.pixel(x, y) != text_test::kWhite)
                ++beyond;
    EXPECT_GT(beyond, 100) << "the effect shows beside the glyphs";
    switch (c.kind) {
    case 2:
        EXPECT_GT(CountColour(drawn, qRgb(255, 0, 0)), 100);
        break;
    case 3:
        EXPECT_GT(CountColour(drawn, qRgb(0, 0, 255)), 20) << "the far end in the second colour";
        break;
    case 4:
        EXPECT_GT(CountColour(drawn, qRgb(0x80, 0x80, 0x80)), 100);
        break;
    default:
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TextArtEffectTest,
    ::testing::Values(EffectCase { "wireframe", 1, 0, "art_effect_wireframe.png" },
        EffectCase { "solid", 2, 1, "art_effect_solid.png" },
        EffectCase { "gradient", 3, 1, "art_effect_gradient.png" },
        EffectCase { "shadow", 4, 0, "art_effect_shadow.png" },
        EffectCase { "solid unfilled", 2, 0, "art_effect_solid_unfilled.png" }),
    [](const auto& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// The effect pass draws nothing without an effect or into a region; erasing
// an unfilled object with an effect leaves the paper as it was.
TEST_F(TextArtEffectTest, EffectPassAloneAndErasing)
{
    CTextEntity* art = Styled(0, 0);
    ASSERT_NE(art, nullptr);
    auto effectOnly = [&](CTextEntity& a) {
        Canvas canvas(kWidth, kHeight);
        CTextEntity attributes(nullptr);
        a.CopyTo(&attributes, 1);
        attributes.SetDocument(nullptr);
        CKdText engine(&doc, &view, a.GetText(), a.GetID(), &attributes, 1, 0);
        CRgn scratch;
        engine.SetTargetRegion(&scratch);
        engine.DrawNewTextEffect(&canvas.dc, a.GetID(), attributes, 0, a.GetCharacterSpacing());
        return canvas.Ink();
    };
    EXPECT_EQ(effectOnly(*art), 0) << "no effect, nothing";
    auto drawnAndErased = [&](CTextEntity& a) {
        Canvas canvas(kWidth, kHeight);
        a.Draw(&canvas.dc, &view, 0, 1);
        a.Draw(&canvas.dc, &view, 1, 1);
        return canvas.image;
    };
    const QImage erasedPlain = drawnAndErased(*art);
    for (BYTE kind = 1; kind <= 4; ++kind) {
        SCOPED_TRACE(int(kind));
        art->Set3DEffect(kind);
        EXPECT_GT(effectOnly(*art), 0);
        EXPECT_EQ(drawnAndErased(*art), erasedPlain) << "the effect leaves nothing behind";
    }
    // The glyph region (hit tests, fills) is the glyphs' alone.
    art->Set3DEffect(0);
    CRgn plain;
    art->BuildFillRegion(&plain, &view);
    art->Set3DEffect(2);
    CRgn withEffect;
    art->BuildFillRegion(&withEffect, &view);
    EXPECT_TRUE(withEffect.EqualRgn(&plain));
}

// Exploded, an object with an effect is extruded toward its effect offset:
// the far contours are the front ones moved by it.
TEST_F(TextArtEffectTest, ExplodedEffectGoesToItsOffset)
{
    CTextEntity* art = Save(WithFont("l", "Liberation Sans"));
    ASSERT_NE(art, nullptr);
    art->Set3DEffect(1);
    art->Set3DEffectOffset(3.0f, 4.0f);
    settings.SetTextCreateAs(1);
    CTextEntity attributes(nullptr);
    art->CopyTo(&attributes, 1);
    attributes.SetDocument(nullptr);
    CKdText engine(&doc, &view, art->GetText(), art->GetID(), &attributes, 1, 0);
    engine.SetOnScreen(FALSE);
    const int first = doc.GetNextEntityID();
    engine.DrawNewText(nullptr, art->GetID(), attributes, 0, 0, 0, art->GetCharacterSpacing());
    std::vector<Line> curves;
    for (int id = first; id < doc.GetNextEntityID(); ++id)
        if (CEntity* e = doc.GetEntity(id); e && e->GetTypeCode() == kNewBezierType)
            curves.push_back(PointsOf(e));
    ASSERT_EQ(curves.size(), 2u) << "the l and its far copy";
    ASSERT_EQ(curves[0].size(), curves[1].size());
    for (std::size_t i = 0; i < curves[0].size(); ++i) {
        EXPECT_NEAR(curves[1][i].x, curves[0][i].x + 3, 1e-6);
        EXPECT_NEAR(curves[1][i].y, curves[0][i].y + 4, 1e-6);
    }
}

// The shadow of an unfilled object is drawn in its shadow pass, behind the
// glyphs, on one line as on two; without a shadow style nothing changes.
TEST_F(TextArtEffectTest, ShadowPassOfUnfilledText)
{
    constexpr COLORREF kGreen = RGB(0, 160, 0);
    const int savedLines = settings.GetControlLineCount();
    struct Case {
        const char* name;
        int lines;
        int style;
        const char* picture;
    };
    for (const Case& c : { Case { "two lines", 2, 1, "art_shadow_two.png" },
             Case { "one line", 1, 1, "art_shadow_one.png" },
             Case { "no style", 2, 0, nullptr } }) {
        SCOPED_TRACE(c.name);
        settings.SetControlLineCount(c.lines);
        CTextEntity* art = Save(WithFont("Ol", "Liberation Sans"));
        ASSERT_NE(art, nullptr);
        ASSERT_EQ(art->GetMemberPositions(), c.lines);
        art->SetFillKind(0);
        const QImage plain = Drawn(*art);
        art->SetShadowColor(kGreen);
        art->SetShadowOffset(10);
        art->SetShadowStyle(c.style);
        const QImage drawn = Drawn(*art);
        EXPECT_TRUE(GlyphsOnTop(plain, drawn));
        if (!c.picture) {
            EXPECT_EQ(drawn, plain);
            continue;
        }
        EXPECT_GT(CountColour(drawn, qRgb(0, 160, 0)), 100);
        text_test::CompareWithPicture(drawn, c.picture);
    }
    settings.SetControlLineCount(savedLines);
}

// Whether a canvas pixel and its four neighbours all pass `test`.
template <class Test>
bool WithNeighbours(int x, int y, Test test)
{
    for (const auto& [ox, oy] : { std::pair { 0, 0 }, std::pair { 1, 0 }, std::pair { -1, 0 },
             std::pair { 0, 1 }, std::pair { 0, -1 } }) {
        const int px = x + ox, py = y + oy;
        if (px < 0 || py < 0 || px >= kWidth || py >= kHeight || !test(px, py))
            return false;
    }
    return true;
}

// A gradient effect pushed straight away covers all it sweeps: every pixel
// the glyphs pass over on their way from the far copy to the front is
// painted (none left white where an outline runs along the offset), and
// the far end is the second colour.
TEST_F(TextArtEffectTest, GradientSweepLeavesNoGaps)
{
    for (const auto& [text, dx, dy] : { std::tuple { "Ol", 12.0f, 9.0f },
             std::tuple { "O", 20.0f, -6.0f }, std::tuple { "VA", -7.0f, 15.0f } }) {
        SCOPED_TRACE(text);
        CTextEntity* art = Styled(0, 1, text);
        ASSERT_NE(art, nullptr);
        art->Set3DEffectOffset(dx, dy);
        const QImage plain = Drawn(*art);
        art->Set3DEffect(3);
        const QImage drawn = Drawn(*art);
        EXPECT_TRUE(GlyphsOnTop(plain, drawn));
        // Pixels well inside the glyphs, moved along the offset (device y
        // runs down).
        auto inside = [&](int x, int y) {
            return WithNeighbours(
                x, y, [&](int px, int py) { return plain.pixel(px, py) != text_test::kWhite; });
        };
        int swept = 0;
        int gaps = 0;
        constexpr int kSteps = 40;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                bool covered = false;
                for (int k = 1; k <= kSteps && !covered; ++k) {
                    const double t = double(k) / kSteps;
                    covered = inside(int(std::lround(x - dx * t)), int(std::lround(y + dy * t)));
                }
                if (!covered)
                    continue;
                ++swept;
                gaps += drawn.pixel(x, y) == text_test::kWhite ? 1 : 0;
            }
        }
        EXPECT_GT(swept, 200);
        EXPECT_EQ(gaps, 0);
        EXPECT_GT(CountColour(drawn, qRgb(0, 0, 255)), 10);
    }
}

// With the perspective option the far copy is smaller: a solid or gradient
// effect still covers every pixel the glyphs pass over on their way to it,
// moved and shrunk in proportion.
TEST_F(TextArtEffectTest, PerspectiveSweepLeavesNoGaps)
{
    // A drawing unit of ten: an offset of 15 makes the copy two thirds the
    // size.
    doc.SetDrawingUnit(10.0);
    for (const auto& [kind, text, dx, dy] : { std::tuple { BYTE(3), "Ol", 12.0f, 9.0f },
             std::tuple { BYTE(3), "VA", -10.0f, 14.0f }, std::tuple { BYTE(2), "Ol", 12.0f, 9.0f },
             std::tuple { BYTE(2), "O", -18.0f, -8.0f } }) {
        SCOPED_TRACE(testing::Message() << int(kind) << " " << text);
        CTextEntity* art = Styled(0, 1, text);
        ASSERT_NE(art, nullptr);
        art->Set3DEffectOffset(dx, dy);
        art->Set3DEffectOption(1);
        const QImage plain = Drawn(*art);
        art->Set3DEffect(kind);
        const QImage drawn = Drawn(*art);
        EXPECT_TRUE(GlyphsOnTop(plain, drawn));
        CPoint3D low, high;
        doc.GetEntityExtents(art->GetID(), &low, &high);
        double m[4][4];
        MakeEntityOffsetTransform(*art,
            CPoint3D((low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2), m);
        // Device y runs down from the canvas's foot at zoom 1.
        auto far = [&m](double x, double y) {
            const double wx = x, wy = kHeight - y;
            return std::pair { m[0][0] * wx + m[0][1] * wy + m[0][3],
                kHeight - (m[1][0] * wx + m[1][1] * wy + m[1][3]) };
        };
        auto inside = [&](int x, int y) {
            return WithNeighbours(
                x, y, [&](int px, int py) { return plain.pixel(px, py) != text_test::kWhite; });
        };
        std::vector<bool> swept(std::size_t(kWidth * kHeight), false);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (!inside(x, y))
                    continue;
                const auto [fx, fy] = far(x, y);
                for (int k = 1; k <= 40; ++k) {
                    const double t = k / 40.0;
                    const int px = int(std::lround(x + t * (fx - x)));
                    const int py = int(std::lround(y + t * (fy - y)));
                    if (px >= 0 && py >= 0 && px < kWidth && py < kHeight)
                        swept[std::size_t(py * kWidth + px)] = true;
                }
            }
        // Within the sweep, not at its edge.
        auto within = [&](int x, int y) {
            return WithNeighbours(
                x, y, [&](int px, int py) { return bool(swept[std::size_t(py * kWidth + px)]); });
        };
        int count = 0;
        int gaps = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (within(x, y) && plain.pixel(x, y) == text_test::kWhite) {
                    ++count;
                    gaps += drawn.pixel(x, y) == text_test::kWhite ? 1 : 0;
                }
        EXPECT_GT(count, 200);
        EXPECT_EQ(gaps, 0);
        if (kind == 2) {
            EXPECT_GT(CountColour(drawn, qRgb(255, 0, 0)), count / 2);
        }
    }
}

// Drawing with a clip box leaves out the characters whose frames lie off
// it: what shows inside the box is what a full drawing shows there, and
// fewer characters are counted. The glyph region always takes them all.
TEST_F(TextArtEffectTest, CharactersOffTheClipBoxAreLeftOut)
{
    CTextEntity* art = Save(WithFont("ABCDEFGH", "Liberation Sans"));
    ASSERT_NE(art, nullptr);
    auto draw = [&](const QRect& clip, int hitRegion, QImage* image) {
        Canvas canvas(kWidth, kHeight);
        if (!clip.isNull())
            canvas.dc.IntersectClipRect(
                clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1);
        CTextEntity attributes(nullptr);
        art->CopyTo(&attributes, 1);
        attributes.SetDocument(nullptr);
        CKdText engine(&doc, &view, art->GetText(), art->GetID(), &attributes, 1, 0);
        engine.SetOnScreen(TRUE);
        CRgn region;
        engine.SetTargetRegion(&region);
        std::vector<int> counts;
        engine.SetCharacterCounts(&counts);
        engine.DrawNewText(hitRegion ? nullptr : &canvas.dc, art->GetID(), attributes, 0, 0,
            hitRegion, art->GetCharacterSpacing());
        if (image)
            *image = canvas.image;
        return counts.empty() ? -1 : counts[0];
    };
    QImage full;
    ASSERT_EQ(draw(QRect(), 0, &full), 8);
    struct Case {
        const char* name;
        QRect clip;
        int least;
        int most;
    };
    for (const Case& c : { Case { "left", QRect(0, 0, 110, kHeight), 1, 4 },
             Case { "right", QRect(300, 0, 100, kHeight), 1, 4 },
             Case { "middle", QRect(180, 60, 40, 40), 1, 5 },
             Case { "below", QRect(0, 190, kWidth, 10), 0, 0 },
             Case { "all", QRect(0, 0, kWidth, kHeight), 8, 8 } }) {
        SCOPED_TRACE(c.name);
        QImage clipped;
        const int drawn = draw(c.clip, 0, &clipped);
        EXPECT_GE(drawn, c.least);
        EXPECT_LE(drawn, c.most);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (c.clip.contains(x, y) && clipped.pixel(x, y) != full.pixel(x, y)) {
                    ADD_FAILURE() << "differs at " << x << ", " << y;
                    return;
                }
        EXPECT_EQ(draw(c.clip, 1, nullptr), 8) << "the region takes every character";
    }
}

// Erasing an object paints it in the paper's colour whether it is filled or
// not, with or without an effect: nothing of it stays.
TEST_F(TextArtEffectTest, ErasingLeavesThePaperWhateverTheFill)
{
    CTextEntity* art = Styled(0, 0);
    ASSERT_NE(art, nullptr);
    for (const BYTE fill : { 0, 1 }) {
        for (const BYTE effect : { 0, 2, 3, 4 }) {
            SCOPED_TRACE(testing::Message() << "fill " << int(fill) << " effect " << int(effect));
            art->SetFillKind(fill);
            art->Set3DEffect(effect);
            Canvas canvas(kWidth, kHeight);
            art->Draw(&canvas.dc, &view, 0, 1);
            EXPECT_GT(canvas.Ink(), 500);
            art->Draw(&canvas.dc, &view, 1, 1);
            EXPECT_EQ(canvas.Ink(), 0);
        }
    }
}

// On a printer the effect goes straight onto the page, as on the screen:
// no bitmap in between to be masked.
class PrintingCanvasDC : public CDC {
public:
    BOOL IsPrinting() const override { return TRUE; }
};

TEST_F(TextArtEffectTest, PrintedEffectIsTheScreensEffect)
{
    CTextEntity* art = Styled(0, 1);
    ASSERT_NE(art, nullptr);
    for (const BYTE effect : { 1, 2, 3, 4 }) {
        SCOPED_TRACE(int(effect));
        art->Set3DEffect(effect);
        const QImage screen = Drawn(*art);
        QImage page(kWidth, kHeight, QImage::Format_RGB32);
        page.fill(text_test::kWhite);
        {
            PrintingCanvasDC dc;
            dc.AttachImage(&page);
            art->Draw(&dc, &view, 0, 1);
        }
        EXPECT_GT(CountColour(page, text_test::kWhite), 1000);
        EXPECT_LT(text_test::Mismatch(page, screen), 0.02);
    }
}

// On a printer the effect's outlines are flattened finer than on the screen:
// a large round "O"'s shadow copy (pushed nowhere) keeps closer to the
// glyph's own region there.
TEST_F(TextArtEffectTest, PrintedEffectFollowsTheCurvesCloser)
{
    constexpr double kZoom = 20.0;
    constexpr int kSide = 1300;
    text_test::SetZoom(view, kZoom, kSide);
    Line frame { { 2, 2, 0 }, { 62, 2, 0 }, { 2, 62, 0 }, { 62, 62, 0 }, {} };
    int count = 4;
    const int id = doc.GetNextEntityID();
    const std::string text = WithFont("O", "Liberation Sans");
    CKdText maker(&doc, &view, text.c_str(), id, nullptr, 0, 0);
    maker.SaveTextArt(nullptr, frame.data(), &count, 0, 0, 1.0f);
    auto* art = dynamic_cast<CTextEntity*>(doc.GetEntity(id));
    ASSERT_NE(art, nullptr);
    art->SetFillKind(1);
    art->Set3DEffect(4);
    art->Set3DEffectOffset(0.0f, 0.0f);
    QImage glyph(kSide, kSide, QImage::Format_RGB32);
    glyph.fill(text_test::kWhite);
    {
        CRgn region;
        art->BuildFillRegion(&region, &view);
        CDC dc;
        dc.AttachImage(&glyph);
        CBrush black(RGB(0, 0, 0));
        dc.FillRgn(&region, &black);
    }
    // The pixels the glyph region and its shadow copy do not share.
    auto apart = [&](bool printing) {
        QImage image(kSide, kSide, QImage::Format_RGB32);
        image.fill(text_test::kWhite);
        {
            PrintingCanvasDC page;
            CDC screen;
            CDC& dc = printing ? page : screen;
            dc.AttachImage(&image);
            CTextEntity attributes(nullptr);
            art->CopyTo(&attributes, 1);
            attributes.SetDocument(nullptr);
            CKdText engine(&doc, &view, art->GetText(), art->GetID(), &attributes, 1, 0);
            CRgn scratch;
            engine.SetTargetRegion(&scratch);
            engine.DrawNewTextEffect(
                &dc, art->GetID(), attributes, 0, art->GetCharacterSpacing());
        }
        int shadow = 0;
        int outside = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const bool grey = image.pixel(x, y) != text_test::kWhite;
                shadow += grey ? 1 : 0;
                outside += grey != (glyph.pixel(x, y) != text_test::kWhite) ? 1 : 0;
            }
        EXPECT_GT(shadow, 100000);
        return outside;
    };
    const int onScreen = apart(false);
    const int onPage = apart(true);
    text_test::SetZoom(view, 1.0, kHeight);
    // Both carry the rounding of their corners to whole pixels (about
    // 1,400 pixels here); the screen's coarser steps (12 a curve against
    // 24) miss some 250 more.
    EXPECT_GT(onScreen, 1000);
    EXPECT_GT(onScreen - onPage, 150) << "on the page the copy keeps to the glyph";
}

// Changing an object's effect repaints where the effect lies: the area its
// views are told to repaint holds every pixel the object with its effect
// inks, wherever the offset points (its extents leave the effect out).
TEST_F(TextArtEffectTest, RepaintedAreaHoldsTheEffect)
{
    doc.AddView(&view);
    for (const auto& [dx, dy] :
        { std::pair { 40.0f, 30.0f }, std::pair { -30.0f, -25.0f }, std::pair { 0.0f, 45.0f } }) {
        SCOPED_TRACE(testing::Message() << dx << ", " << dy);
        CTextEntity* art = Styled(2, 1);
        ASSERT_NE(art, nullptr);
        art->Set3DEffectOffset(dx, dy);
        Canvas canvas(kWidth, kHeight);
        art->Draw(&canvas.dc, &view, 0, 1);
        const QRect inked = canvas.InkBox();
        ASSERT_FALSE(inked.isEmpty());
        view.invalidated.clear();
        art->InvalidateInViews(nullptr, 0);
        CRect area(0, 0, 0, 0);
        for (const CRect& rect : view.invalidated)
            area.UnionRect(area, rect);
        EXPECT_LE(area.left, inked.left());
        EXPECT_LE(area.top, inked.top());
        EXPECT_GE(area.right, inked.right() + 1);
        EXPECT_GE(area.bottom, inked.bottom() + 1);
    }
    doc.RemoveView(&view);
}
