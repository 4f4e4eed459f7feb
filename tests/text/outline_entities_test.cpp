// Texts exploded into New Bezier curve entities: one per contour, tagged 98
// for an enclosing contour and 99 for a hole, surviving a save and reopen;
// the curves end at the on-curve points fontTools reads from the same file;
// the extruded form of a text with a fill effect.
#include "commands/exec/krd_cmd_exec.h"
#include "text/kd_text.h"

#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/explode_primitives.h"
#include "entities/text_entity.h"
#include "geometry/type_codes.h"
#include "platform/glyph_outline.h"

#include "glyph_reference.h"
#include "text_test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using text_test::TextEngineTest;
using text_test::WithFont;

// The type list of Vector Convert.
const std::string kVectorConvert { char(16), char(4), char(11), char(12), char(2), char(7), char(5),
    char(3), char(22), char(17), char(43), char(91), char(6) };

constexpr WORD kVectorConvertCommand = 10438;
constexpr double kTextHeight = 30.0;
const CPoint3D kBase(5, 7, 0);

// A copy of what a New Bezier entity holds, taken so that it can still be compared after another
// document is opened. The points run end, control, control, end, so each index divisible by 3 is
// the end of a segment.
struct Curve {
    int id;
    BYTE tag;
    std::vector<CPoint3D> points;
};

class ExplodeTextTest : public TextEngineTest {
protected:
    // Returns the id the text will take, which is why the next id is read before the entity is
    // added: that holds only while AddTextEntity creates the text first. The height comes from the
    // settings, not from params, so it is set beforehand.
    int AddText(const std::string& text)
    {
        settings.SetTextSize(kTextHeight);
        CDrawEntity params;
        params.SetTypeCode(BYTE(kTextType));
        params.SetColor(RGB(10, 20, 30));
        const int id = doc.GetNextEntityID();
        CPoint3D point = kBase;
        EXPECT_EQ(doc.AddTextEntity(&params, text.c_str(), &point, 1), 1);
        return id;
    }
    // Walks the ids upward from the given one, so the curves come back in id order, and the tests
    // rely on that order when they compare tags. Callers note the next id just before exploding,
    // which leaves out whatever existed earlier. The document is a parameter so that a reopened
    // one can be read as well.
    static std::vector<Curve> CurvesOf(CKrdDoc& document, int from)
    {
        std::vector<Curve> curves;
        for (int id = from; id < document.GetNextEntityID(); ++id) {
            auto* entity = dynamic_cast<CDrawEntity*>(document.GetEntity(id));
            if (!entity || entity->IsErased() || entity->GetTypeCode() != kNewBezierType)
                continue;
            // One slot more than the reported count, with a negative count taken as zero, so the
            // buffer is never empty. The size is then cut to the count that GetAllPoints reports.
            std::vector<CPoint3D> points(
                std::size_t(std::max<int>(entity->GetPointCount(), 0)) + 1);
            int count = 0;
            entity->GetAllPoints(points.data(), &count);
            points.resize(std::size_t(count));
            curves.push_back({ id, entity->GetFillKind(), points });
        }
        return curves;
    }
};

struct TagCase {
    const char* name;
    const char* text;
    std::vector<BYTE> tags;
};

// GoogleTest finds this by its name and argument type, and prints the case's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const TagCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExplodeTagTest : public ExplodeTextTest, public ::testing::WithParamInterface<TagCase> { };

TEST_P(ExplodeTagTest, EachContourOnceTaggedByContainment)
{
    const TagCase& c = GetParam();
    const int text = AddText(WithFont(c.text, "Liberation Sans"));
    const int first = doc.GetNextEntityID();
    // No character of the type list is zero, so c_str() hands over the list whole.
    ExplodeToPrimitives(kVectorConvert.c_str(), 0, &doc);
    const std::vector<Curve> curves = CurvesOf(doc, first);
    std::vector<BYTE> tags;
    for (const Curve& curve : curves) {
        tags.push_back(curve.tag);
        // An assertion that ends the test, because front() and back() below need a point to exist.
        ASSERT_GE(curve.points.size(), 4u);
        // A chain of n cubic segments shares its inner ends and so has 3n + 1 points: 4 for one
        // segment, 7 for two. Another remainder would mean a segment that is cut short.
        EXPECT_EQ((curve.points.size() - 1) % 3, 0u);
        // Closed: each curve ends where it starts.
        EXPECT_NEAR(curve.points.front().x, curve.points.back().x, 1e-9);
        EXPECT_NEAR(curve.points.front().y, curve.points.back().y, 1e-9);
        // The pieces take the text's colour.
        EXPECT_EQ(doc.GetEntity(curve.id)->GetColor(), RGB(10, 20, 30));
    }
    // Comparing whole vectors checks the number and the order of the contours together with their
    // tags, so a contour written twice fails here too.
    EXPECT_EQ(tags, c.tags);
    // The text stays.
    ASSERT_NE(doc.GetEntity(text), nullptr);
    EXPECT_FALSE(doc.GetEntity(text)->IsErased());
}

// A contour that neither encloses nor lies in another one keeps tag 0, as both parts of the i do.
// In "lO" the l stays 0 although the O beside it gives 98 and 99, so the tags are worked out for
// each glyph's nesting and not for the whole text. The names become part of the test names, so
// they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Letters, ExplodeTagTest,
    ::testing::Values(TagCase { "O", "O", { 98, 99 } }, TagCase { "l", "l", { 0 } },
        TagCase { "i", "i", { 0, 0 } },
        // Three contours: the outer one and its two holes, each once.
        TagCase { "B", "B", { 98, 99, 99 } }, TagCase { "lO", "lO", { 0, 98, 99 } }),
    [](const auto& info) { return std::string(info.param.name); });

// Vector Convert of a selected text: the outlines of its glyphs take its
// place, selected; the text is erased, not deleted, so Undo can bring it back.
TEST_F(ExplodeTextTest, VectorConvertReplacesASelectedTextByItsOutlines)
{
    const int text = AddText(WithFont("O", "Liberation Sans"));
    // Bit 1 of the flags marks the selection, and the same bit is looked for on the new curves
    // below.
    doc.SetEntityFlags(text, 1);
    const int first = doc.GetNextEntityID();
    CKrdCmdExec(&doc).ExplodeOrVectorize(kVectorConvertCommand);
    const std::vector<Curve> curves = CurvesOf(doc, first);
    ASSERT_EQ(curves.size(), 2u);
    for (const Curve& curve : curves)
        EXPECT_EQ(doc.GetEntityFlags(curve.id) & 1, 1);
    ASSERT_NE(doc.GetEntity(text), nullptr);
    EXPECT_TRUE(doc.GetEntity(text)->IsErased());
}

TEST_F(ExplodeTextTest, TagsSurviveSaveAndReopen)
{
    ASSERT_TRUE(doc.OnNewDocument());
    AddText(WithFont("lO", "Liberation Sans"));
    const int first = doc.GetNextEntityID();
    ExplodeToPrimitives(kVectorConvert.c_str(), 0, &doc);
    const std::vector<Curve> made = CurvesOf(doc, first);
    ASSERT_EQ(made.size(), 3u);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = (dir.path() + "/exploded.tsy").toStdString();
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    CKrdDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path.c_str()));
    // Reads from id 1, since nothing here promises that the ids are the same after reopening. The
    // text is in the file too, but CurvesOf passes over it by its type.
    const std::vector<Curve> read = CurvesOf(reopened, 1);
    ASSERT_EQ(read.size(), made.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].tag, made[i].tag);
        ASSERT_EQ(read[i].points.size(), made[i].points.size());
        // Point 1 is a control point, so this shows that the off-curve points are kept and not
        // only the ends.
        EXPECT_NEAR(read[i].points[1].x, made[i].points[1].x, 1e-9);
    }
}

// Each on-curve point of the file's O, scaled by 1000 / unitsPerEm into the
// text box, ends a segment of an exploded curve.
TEST_F(ExplodeTextTest, CurvesEndAtTheFilesOnCurvePoints)
{
    AddText(WithFont("O", "Liberation Sans"));
    const int first = doc.GetNextEntityID();
    ExplodeToPrimitives(kVectorConvert.c_str(), 0, &doc);
    const std::vector<Curve> curves = CurvesOf(doc, first);
    ASSERT_EQ(curves.size(), 2u);

    const LOGFONT font = text_test::FontLog("Liberation Sans", 400, 0);
    const auto reference = text_test::ReadGlyphReference(GlyphFontFile(font), 'O');
    ASSERT_TRUE(reference.valid);
    // The text box is the capital H high.
    GLYPHMETRICS h {};
    GetGlyphOutline(font, 'H', GGO_METRICS, &h, 0, nullptr, nullptr);
    const auto hReference = text_test::ReadGlyphReference(GlyphFontFile(font), 'H');
    EXPECT_NEAR(double(h.gmBlackBoxY),
        (hReference.box[3] - hReference.box[1]) * 1000.0 / hReference.unitsPerEm, 1.0);
    // Font units go to 1000 per em, then to a box in which the H is kTextHeight high. With 2000
    // units per em and an H of 700, a point 1400 units up would become 700, then 30, and land at y
    // = 37 above the base at 7.
    const double scale = 1000.0 / reference.unitsPerEm * kTextHeight / h.gmBlackBoxY;
    ASSERT_EQ(reference.contours.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        const Curve& curve = curves[k];
        int onCurve = 0;
        for (const auto& point : reference.contours[k]) {
            if (!point.onCurve)
                continue;
            ++onCurve;
            const double x = kBase.x + point.x * scale;
            const double y = kBase.y + point.y * scale;
            bool found = false;
            // Steps by 3 to look at segment ends only, and searches them all, so the curve may
            // start at another point of the contour than the reference does.
            for (std::size_t i = 0; i < curve.points.size(); i += 3)
                found = found
                    || (std::fabs(curve.points[i].x - x) < 1e-6
                        && std::fabs(curve.points[i].y - y) < 1e-6);
            EXPECT_TRUE(found) << "contour " << k << " at " << point.x << "," << point.y;
        }
        // Keeps the loop from passing without having compared anything, should the reference hold
        // no on-curve points.
        EXPECT_GT(onCurve, 3);
    }
}

// With a fill effect the text is extruded: the front contours, their copies
// through the effect matrix, and edges between them at the corners.
TEST_F(ExplodeTextTest, EffectExtrudesTheContours)
{
    CTextEntity source(nullptr);
    source.SetTypeCode(BYTE(kTextType));
    source.Set3DEffect(1);
    settings.SetTextSize(kTextHeight);
    settings.SetTextCreateAs(1);
    CKdText engine(&doc, &view, WithFont("l", "Liberation Sans").c_str(), 0, &source, 0, 0);
    // The shift stands in the last column of each row, so a point (5, 7) goes to (8, 11).
    const double shift[4][4] = { { 1, 0, 0, 3 }, { 0, 1, 0, 4 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } };
    engine.SetEffectMatrix(shift);
    CPoint3D frame[5] = { kBase };
    int count = 1;
    const int first = doc.GetNextEntityID();
    engine.DrawPlainText(nullptr, frame, &count, 1, 1, 0, 0);
    const std::vector<Curve> curves = CurvesOf(doc, first);
    ASSERT_EQ(curves.size(), 2u);
    ASSERT_EQ(curves[0].points.size(), curves[1].points.size());
    // The front contour has the lower id and is therefore curves[0]; the moved copy follows with
    // its points in the same order, which lets them be compared one by one.
    for (std::size_t i = 0; i < curves[0].points.size(); ++i) {
        EXPECT_NEAR(curves[1].points[i].x, curves[0].points[i].x + 3, 1e-9);
        EXPECT_NEAR(curves[1].points[i].y, curves[0].points[i].y + 4, 1e-9);
    }
    // The l is a rectangle: an edge at each of its four corners.
    int edges = 0;
    for (int id = first; id < doc.GetNextEntityID(); ++id) {
        CEntity* entity = doc.GetEntity(id);
        if (!entity || entity->GetTypeCode() != kLineType)
            continue;
        ++edges;
        auto* line = dynamic_cast<CDrawEntity*>(entity);
        CPoint3D ends[3];
        int n = 0;
        line->GetAllPoints(ends, &n);
        ASSERT_EQ(n, 2);
        // The sign matters: an edge runs from the front corner to its copy, not back.
        EXPECT_NEAR(ends[1].x - ends[0].x, 3, 1e-9);
        EXPECT_NEAR(ends[1].y - ends[0].y, 4, 1e-9);
    }
    EXPECT_EQ(edges, 4);
}

TEST_F(ExplodeTextTest, MeasuringAnEffectCreatesNothingAndWidensTheBox)
{
    CTextEntity source(nullptr);
    source.SetTypeCode(BYTE(kTextType));
    source.Set3DEffect(2);
    settings.SetTextSize(kTextHeight);
    settings.SetTextCreateAs(1);
    // The last argument is 1 here and 0 in the test above. With it DrawPlainText only measures:
    // the next id stays as it was, and the result is read from GetMin and GetMax.
    CKdText engine(&doc, &view, WithFont("l", "Liberation Sans").c_str(), 0, &source, 0, 1);
    CPoint3D frame[5] = { kBase };
    int count = 1;
    const int first = doc.GetNextEntityID();
    engine.DrawPlainText(nullptr, frame, &count, 1, 1, 0, 0);
    EXPECT_EQ(doc.GetNextEntityID(), first);
    EXPECT_GT(engine.GetMax().y, engine.GetMin().y);
    EXPECT_GE(engine.GetMin().x, kBase.x);
    EXPECT_NEAR(engine.GetMin().y, kBase.y, 1e-6);
    // The tolerance is a tenth of the height, 3 units, so the top may lie between 34 and 40,
    // because an l need not be exactly as high as the H that sets the scale.
    EXPECT_NEAR(engine.GetMax().y, kBase.y + kTextHeight * 1.0, kTextHeight * 0.1);
}

} // namespace
