// Entity creation: ids, the root group, cutting long lines, fills from the
// current settings, and reading an entity back into a template.
#include "doc_test_support.h"

#include "../support/test_app_context.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "entities/text_entity.h"
#include "geometry/entity_tessellation.h"

#include "../support/test_view_port.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// Creates entities through the document's different adding calls, then reads them back by id to
// check owners, member lists, point counts and fills. Numbered builds test lists whose i-th point
// is (i, -i, 0), counting from 1, so the x of a stored point tells which input point it came from.
// New documents give ids from 1 upward, which lets the tests name entities by plain numbers. Fills
// and line widths come from the application settings in force when an entity is added, so tests
// change those first.
std::vector<CPoint3D> Numbered(int count)
{
    std::vector<CPoint3D> points;
    for (int i = 1; i <= count; ++i)
        points.emplace_back(double(i), double(-i), 0.0);
    return points;
}

// Returns null both when the id names nothing and when the entity is of another class, so check
// the result where either is possible.
CDrawEntity* DrawAt(CKrdDoc& doc, int id)
{
    return dynamic_cast<CDrawEntity*>(doc.GetEntity(id));
}

// Keeps a test application context alive for the whole test; a test changes its fields before it
// adds entities.
class CurrentSettings : public ::testing::Test {
protected:
    TestAppContext settings;
};

} // namespace

// Whichever reader or command brings them, points that are not finite or lie
// beyond any drawing make no entity, by either way of adding one; the
// farthest usable coordinate is taken.
TEST(Creation, PointsNoDrawingCanHoldAreRefused)
{
    TestAppContext app;
    CKrdDoc doc;
    const double inf = std::numeric_limits<double>::infinity();
    // Not-a-number, infinities of both signs and finite but huge values, spread over x, y and z so
    // that no axis can be skipped.
    const CPoint3D refused[] = { { std::nan(""), 0, 0 }, { 0, inf, 0 }, { 0, 0, -inf },
        { 1e32, 0, 0 }, { 0, -1e300, 0 } };
    for (const CPoint3D& odd : refused) {
        // The first point is good, so a check of that point alone would let the list through.
        CPoint3D points[] = { { 0, 0, 0 }, odd };
        // A refusal must not use up an id either, so the counter is compared afterwards.
        const int next = doc.GetNextEntityID();
        EXPECT_EQ(doc.AddEntity(kLineType, points, 2, ""), 0)
            << odd.x << " " << odd.y << " " << odd.z;
        // On this way in, the type and the point count travel inside the template, not as
        // arguments.
        CDrawEntity params;
        params.SetTypeCode(BYTE(kLineType));
        params.SetPointCount(2);
        EXPECT_EQ(doc.AddEntityFromParams(&params, "", points), 0) << odd.x << " " << odd.y;
        EXPECT_EQ(doc.GetNextEntityID(), next);
    }
    // The root group exists already but is not counted as an entity.
    EXPECT_EQ(doc.GetEntityCount(), 0);
    CPoint3D farthest[] = { { -CKrdDoc::kFarthestCoordinate, 0, 0 },
        { CKrdDoc::kFarthestCoordinate, CKrdDoc::kFarthestCoordinate, 0 } };
    // The limit itself is still accepted, with either sign.
    EXPECT_EQ(doc.AddEntity(kLineType, farthest, 2, ""), 1);
}

TEST(Creation, NewDocumentRootAndFirstLine)
{
    CKrdDoc doc;
    EXPECT_EQ(doc.GetNextEntityID(), 1);
    EXPECT_EQ(doc.GetEntity(-1), doc.GetRootGroup());
    EXPECT_EQ(doc.GetEntity(0), doc.GetRootGroup());
    // The root's owner id is -1, and GetEntity(-1) gives the root again. A loop that climbs by
    // owner ids must therefore stop at the root instead of waiting for null.
    EXPECT_EQ(doc.GetRootGroup()->GetOwnerID(), -1);
    EXPECT_EQ(doc.GetEntity(-2), nullptr);
    EXPECT_EQ(doc.GetEntity(5), nullptr); // above the next id
    // 14 has the lowest bit clear. Adding a line to the layer sets it, which gives the 15 checked
    // below.
    EXPECT_EQ(doc.GetLayerFlags(1), 14);
    EXPECT_FALSE(doc.IsModified());

    const int id = AddLine(doc, { { 0, 0, 0 }, { 10, 5, 0 } });
    EXPECT_EQ(id, 1);
    CDrawEntity* line = DrawAt(doc, id);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetOwnerID(), 0);
    // Ownership is kept on both sides: the line names its owner, and the owner lists the line.
    EXPECT_EQ(doc.GetRootGroup()->GetMemberIDs(), std::vector<int> { 1 });
    EXPECT_EQ(doc.GetLayerFlags(1), 15);
    EXPECT_TRUE(doc.IsModified());
    CPoint3D low, high;
    line->GetExtents(low, high);
    EXPECT_EQ(high.x, 10.0);
    EXPECT_EQ(high.y, 5.0);
}

TEST(Creation, IdsNeverAliasPast65535)
{
    CKrdDoc doc;
    const std::vector<CPoint3D> points { { 0, 0, 0 }, { 1, 1, 0 } };
    // A set drops repeated ids, so a size equal to the number of lines proves that none was given
    // out twice. The largest being 65540 shows that none was skipped.
    std::set<int> ids;
    for (int i = 0; i < 65540; ++i)
        ids.insert(AddLine(doc, points));
    EXPECT_EQ(ids.size(), 65540u);
    EXPECT_EQ(*ids.rbegin(), 65540);
    // 65537 is 65536 + 1, so an id cut to 16 bits would come back as 1.
    EXPECT_EQ(doc.GetEntity(65537)->GetID(), 65537);
    EXPECT_EQ(doc.GetEntity(1)->GetID(), 1);
    EXPECT_EQ(doc.GetEntityCount(), 65540);
}

TEST(Creation, LongLinesAreCutIntoSharedPieces)
{
    // Pieces are listed in the order they are made, which is from the end of the line to its
    // start.
    struct Case {
        int type;
        int count;
        std::vector<std::pair<int, int>> pieces; // first and last point, from 1
    };
    // A line piece holds at most 4998 points and shares its end point with its neighbour, so each
    // further piece adds 4997 new points. Two pieces reach 4998 + 4997 = 9995 points, and 9996
    // needs a third with just points 1 and 2. Type 4 is not cut, even at 5000.
    const Case cases[] = {
        { 1, 4998, { { 1, 4998 } } },
        { 1, 4999, { { 2, 4999 }, { 1, 2 } } },
        { 1, 9995, { { 4998, 9995 }, { 1, 4998 } } },
        { 1, 9996, { { 4999, 9996 }, { 2, 4999 }, { 1, 2 } } },
        { 4, 5000, { { 1, 5000 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        CKrdDoc doc;
        CDrawEntity params;
        params.SetTypeCode(BYTE(c.type));
        params.SetColor(0x02000080);
        const std::vector<CPoint3D> points = Numbered(c.count);
        // The answer is 1 for success, however many pieces were made; it is not a count.
        EXPECT_EQ(doc.AddEntityChunked(&params, "", points.data(), c.count), 1);
        // The document is new, so the last id given out equals the number of pieces.
        ASSERT_EQ(doc.GetNextEntityID() - 1, int(c.pieces.size()));
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            CDrawEntity* piece = DrawAt(doc, int(i) + 1);
            const auto [first, last] = c.pieces[i];
            // Both ends belong to the piece, hence the + 1: points 2 to 4999 are 4998 points.
            ASSERT_EQ(piece->GetPointCount(), last - first + 1);
            CPoint3D ends[2];
            piece->GetPoints(&ends[0], 1, 0);
            piece->GetPoints(&ends[1], 1, piece->GetPointCount() - 1);
            EXPECT_EQ(ends[0].x, first);
            EXPECT_EQ(ends[1].x, last);
            EXPECT_EQ(piece->GetColor(), 0x02000080u);
        }
    }
}

// What no entity can hold (more than 32,767 points, the count being 16
// bits) is refused with 0 and nothing made, never stored cut or empty; a
// long line whose piece is refused takes its earlier pieces away again.
TEST(Creation, WhatNoEntityCanHoldIsRefusedWithNothingMade)
{
    // Above the 32,767 limit, and for a line enough to need several pieces.
    constexpr int kCount = 40000;
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer. Each hands back the
        // answer of the adding call, which has to be 0.
        int (*add)(CKrdDoc& doc, const std::vector<CPoint3D>& points);
    };
    const Case cases[] = {
        { "a curve through AddEntityChunked",
            [](CKrdDoc& doc, const std::vector<CPoint3D>& points) {
                CDrawEntity params;
                params.SetTypeCode(BYTE(kCurveType));
                return doc.AddEntityChunked(&params, "", points.data(), int(points.size()));
            } },
        { "a line in a group",
            [](CKrdDoc& doc, const std::vector<CPoint3D>& points) {
                CDrawEntity params;
                return doc.AddLineToGroup(&params, points.data(), int(points.size()), nullptr);
            } },
        { "a text outline",
            [](CKrdDoc& doc, const std::vector<CPoint3D>& points) {
                CDrawEntity params;
                return doc.AddTextDrawEntity(
                    &params, "A", points.data(), int(points.size()), nullptr);
            } },
        { "a line whose second piece finds its id taken",
            [](CKrdDoc& doc, const std::vector<CPoint3D>& points) {
                // Ids 1 to 3 are made and 2 is given up, so the first piece
                // takes 2 and the second runs into 3.
                for (int i = 0; i < 3; ++i)
                    AddLine(doc, { { 0, 0, 0 }, { 1, 1, 0 } });
                doc.GetEntity(2)->Delete();
                // Sets the counter back below an id still in use, so that the failure comes after
                // one piece has already been stored.
                doc.SetNextEntityID(2);
                CDrawEntity params;
                params.SetTypeCode(BYTE(kLineType));
                return doc.AddEntityChunked(&params, "", points.data(), int(points.size()));
            } },
    };
    const std::vector<CPoint3D> points = Numbered(kCount);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKrdDoc doc;
        const int result = c.add(doc, points);
        EXPECT_EQ(result, 0);
        // Only what the case made before is there.
        for (int id = 1; id < doc.GetNextEntityID(); ++id) {
            if (CEntity* entity = doc.GetEntity(id)) {
                // The lines made beforehand have two points each, so any other count would be a
                // piece left behind.
                EXPECT_EQ(entity->GetPointCount(), 2) << "entity " << id;
            }
        }
        // At most three ids were given out beforehand, so the counter may stand at 4 but no
        // higher.
        EXPECT_LE(doc.GetNextEntityID(), 4);
        EXPECT_LE(doc.GetRootGroup()->GetMemberIDs().size(), 2u);
    }
}

TEST_F(CurrentSettings, NewEntitiesTakeTheCurrentFillWhenClosed)
{
    settings.currentFillMode = 1;
    settings.currentFillColor = 0x02123456;
    settings.currentColor = 0x02000011;
    struct Case {
        int type;
        std::vector<CPoint3D> points;
        BYTE fill;
    };
    // The open line stays unfilled. The second line is closed by x and y alone, its last z of 7
    // making no difference. Type 27 is filled from two points without returning to its start,
    // while type 3 is not filled although its two points coincide.
    const Case cases[] = {
        { 1, { { 0, 0, 0 }, { 5, 0, 0 }, { 5, 5, 0 } }, 0 },
        { 1, { { 0, 0, 0 }, { 5, 0, 0 }, { 5, 5, 0 }, { 0, 0, 7 } }, 1 },
        { 27, { { 0, 0, 0 }, { 5, 0, 0 } }, 1 },
        { 3, { { 0, 0, 0 }, { 0, 0, 0 } }, 0 },
    };
    CKrdDoc doc;
    for (const Case& c : cases) {
        std::vector<CPoint3D> points = c.points;
        // Read before the entity is added, because the counter then still holds the id it will
        // get. One document serves the whole table, so the ids run from 1 to 4.
        const int id = doc.GetNextEntityID();
        doc.AddEntity(c.type, points.data(), int(points.size()), "");
        EXPECT_EQ(doc.GetEntityFillMode(id), c.fill) << c.type << " " << points.size();
        // The second argument picks the first or second fill colour. Without a fill the current
        // fill colour is not copied and 0 is read.
        EXPECT_EQ(doc.GetFillColor(id, 0), c.fill ? 0x02123456u : 0u);
        EXPECT_EQ(doc.GetEntityColor(id), 0x02000011u);
    }
}

TEST_F(CurrentSettings, GradientFillTakesTheDrawingColourTwice)
{
    settings.currentFillMode = 2;
    settings.currentColor = 0x02000022;
    CKrdDoc doc;
    // The last point equals the first, so the line is closed and can take a fill.
    std::vector<CPoint3D> points { { 0, 0, 0 }, { 4, 0, 0 }, { 0, 0, 0 } };
    doc.AddEntity(kLineType, points.data(), 3, "");
    EXPECT_EQ(doc.GetEntityFillMode(1), 2);
    EXPECT_EQ(doc.GetFillColor(1, 0), 0x02000022u);
    EXPECT_EQ(doc.GetFillColor(1, 1), 0x02000022u);
}

// The application's gradient lands in the entity by name: Color1 as the
// first colour, ColorType as the colour mode, and so on.
TEST_F(CurrentSettings, GradientFillTakesTheApplicationsGradient)
{
    settings.currentFillMode = 2;
    // The seven values all differ, so two fields swapped on the way into the entity would fail a
    // check below.
    settings.gradient = { 7, 1, 0x00FFFFFF, 0x00FF0000, 3, 2, 40 };
    CKrdDoc doc;
    std::vector<CPoint3D> points { { 0, 0, 0 }, { 4, 0, 0 }, { 0, 0, 0 } };
    doc.AddEntity(kLineType, points.data(), 3, "");
    CDrawEntity params;
    params.SetTypeCode(kLineType);
    // The second entity asks for the gradient through its template, while the first took fill mode
    // 2 from the settings. Both must end up with the same gradient.
    params.SetFill("", 2);
    params.SetPointCount(3);
    doc.AddEntityFromParams(&params, "", points.data());
    for (const int id : { 1, 2 }) {
        SCOPED_TRACE(id);
        const CFillEffect& fill = doc.GetEntity(id)->GetFillEffect();
        EXPECT_EQ(fill.gradientStyle, 7);
        EXPECT_EQ(fill.colorMode, 1);
        EXPECT_EQ(fill.firstColor, 0x00FFFFFFu);
        EXPECT_EQ(fill.secondColor, 0x00FF0000u);
        EXPECT_EQ(fill.preset, 3);
        EXPECT_EQ(fill.variant, 2);
        EXPECT_EQ(fill.shade, 40);
        // Angle and radial values are not among the seven given above, so these are what a fill
        // has when the gradient does not supply them.
        EXPECT_EQ(fill.angle, 0);
        EXPECT_EQ(fill.radialX, 0.5f);
        EXPECT_EQ(fill.radialY, 0.0f);
        EXPECT_EQ(fill.radialParameter, 0);
    }
}

namespace {

// One row: a shape at a given width, and whether it is stored as a polyline of its outline or
// keeps its own type and points.
struct WideCurveCase {
    const char* what;
    int type;
    float thickness;
    std::vector<CPoint3D> points;
    bool tessellated;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside the struct.
// Failure messages then name the row instead of dumping its bytes.
void PrintTo(const WideCurveCase& c, std::ostream* os)
{
    *os << c.what;
}

// CurrentSettings is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class WideCurves : public CurrentSettings, public ::testing::WithParamInterface<WideCurveCase> { };

// The cloud, Bezier and heart rows share this list, so the heart's different outcome comes from
// its type alone.
const std::vector<CPoint3D> kPiecewise = { { 0, 0, 0 }, { 10, 20, 0 }, { 30, 20, 0 }, { 40, 0, 0 },
    { 50, -20, 0 }, { 70, -20, 0 }, { 80, 0, 0 } };
// Used for the elliptic arc as well as the ellipse, where again only the type decides.
const std::vector<CPoint3D> kEllipse = { { 0, 0, 0 }, { 20, 0, 0 }, { 0, 10, 0 }, { 5, 5, 0 },
    { 5, 5, 0 }, { 20, 0, 0 }, { 0, 10, 0 } };
const std::vector<CPoint3D> kMoon = { { 20, -20, 0 }, { 0, 0, 0 }, { 40, -20, 0 }, { 0, -40, 0 } };
const std::vector<CPoint3D> kCurve = { { 0, 0, 0 }, { 10, 10, 0 }, { 20, 0, 0 } };

} // namespace

// At zoom 2 a line is wider than 3 pixels from 1.5 drawing units on.
TEST_P(WideCurves, BecomePolylinesOfTheirOutline)
{
    const WideCurveCase& c = GetParam();
    TestViewPort view;
    view.zoom = 2.0;
    // The width on screen is thickness times zoom: 1.6 * 2 = 3.2 pixels is replaced by the
    // outline, while 1.5 * 2 = 3 is not yet wide enough.
    settings.lineThickness = c.thickness;
    settings.currentFillMode = 0;
    CKrdDoc doc;
    // The zoom comes from the active view, so the view has to be set before the entity is added.
    doc.SetActiveView(&view);
    std::vector<CPoint3D> points = c.points;
    ASSERT_EQ(doc.AddEntity(c.type, points.data(), int(points.size()), ""), 1);

    // Starts from the row's own points, not from the array that was passed to AddEntity.
    std::vector<CPoint3D> outline = c.points;
    int n = int(outline.size());
    // Works in place: the list becomes the outline and n its point count, which is why n and not
    // the vector's size is used from here on.
    TessellateEntity(WORD(c.type), outline, &n, view.zoom);
    // If the outline had no more points than the input, the point count could not tell the two
    // outcomes apart.
    ASSERT_GT(n, int(c.points.size()));
    const std::vector<CPoint3D>& expected = c.tessellated ? outline : c.points;
    const int count = c.tessellated ? n : int(c.points.size());
    EXPECT_EQ(doc.GetEntityType(1), c.tessellated ? 1 : c.type);
    ASSERT_EQ(doc.GetEntityPointCount(1), count);
    std::vector<CPoint3D> stored(static_cast<std::size_t>(count));
    doc.GetEntityPoints(1, 0, count, stored.data());
    for (int i = 0; i < count; ++i) {
        // Exact comparison works because the expected points come from the same calculation at the
        // same zoom.
        EXPECT_EQ(stored[std::size_t(i)].x, expected[std::size_t(i)].x) << "point " << i;
        EXPECT_EQ(stored[std::size_t(i)].y, expected[std::size_t(i)].y) << "point " << i;
    }
    // The thickness survives the change to a polyline. It is widened from the same float, since
    // 1.6f does not equal the double 1.6.
    EXPECT_EQ(doc.GetEntityLineThickness(1), double(c.thickness));
}

// The first two rows sit on either side of the width limit. The others are 4 * 2 = 8 pixels wide,
// well past it, so there only the type decides: 7, 34, 35 and 91 become polylines, while 2 and 36
// do not.
INSTANTIATE_TEST_SUITE_P(Creation, WideCurves,
    ::testing::Values(WideCurveCase { "curve 1.6 wide", 4, 1.6f, kCurve, true },
        WideCurveCase { "curve 1.5 wide stays a curve", 4, 1.5f, kCurve, false },
        WideCurveCase { "elliptic arc", 7, 4.0f, kEllipse, true },
        WideCurveCase { "moon", 34, 4.0f, kMoon, true },
        WideCurveCase { "cloud", 35, 4.0f, kPiecewise, true },
        WideCurveCase { "new Bezier curve", 91, 4.0f, kPiecewise, true },
        WideCurveCase { "ellipse stays an ellipse", 2, 4.0f, kEllipse, false },
        WideCurveCase { "heart stays a heart", 36, 4.0f, kPiecewise, false }));

// A text object is a text entity in the root group; the draw entities of a
// text go into the group or text entity given, a text entity listing them
// as its members and owning them. Neither takes the template's fill,
// effect, arrowheads or angle.
TEST(Creation, TextEntitiesAndTheirDrawEntities)
{
    CKrdDoc doc;
    CDrawEntity params;
    params.SetTypeCode(BYTE(kTextArtType));
    params.SetColor(0x00123456);
    // This and the next three settings are there to be dropped: the checks below expect the text
    // to have none of them, while the colour is taken over.
    params.SetFill("", 1);
    params.Set3DEffect(2);
    params.SetArrowheads(1, 2);
    params.SetAngle(0.5);
    const std::vector<CPoint3D> points = Numbered(3);
    ASSERT_EQ(doc.AddTextEntity(&params, "Abc", points.data(), 3), 1);
    auto* text = dynamic_cast<CTextEntity*>(doc.GetEntity(1));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetOwnerID(), 0);
    EXPECT_EQ(doc.GetRootGroup()->GetMemberIDs(), (std::vector<int> { 1 }));
    EXPECT_EQ(std::string(text->GetText()), "Abc");
    EXPECT_EQ(text->GetPointCount(), 3);
    EXPECT_EQ(text->GetColor(), 0x00123456u);
    EXPECT_EQ(text->GetFillKind(), 0);
    EXPECT_EQ(text->Get3DEffect(), 0);
    EXPECT_EQ(text->GetStartArrowhead(), kNoArrowhead);
    EXPECT_EQ(text->GetAngle(), 0.0);

    CDrawEntity member;
    member.SetTypeCode(BYTE(kCurveType + kMemberTypeOffset));
    ASSERT_EQ(doc.AddTextDrawEntity(&member, "", points.data(), 3, text), 1);
    EXPECT_EQ(text->GetMemberIDs(), (std::vector<int> { 2 }));
    EXPECT_EQ(doc.GetEntity(2)->GetOwnerID(), 1);
    // The member hangs under the text only; listing it in the root as well would give it two
    // owners.
    EXPECT_EQ(doc.GetRootGroup()->GetMemberIDs(), (std::vector<int> { 1 }));
    // Into a group, and the root group without one.
    params.SetTypeCode(BYTE(kGroupTypeCode));
    // Ids so far are 1 for the text and 2 for its member. The group takes 3, and the two draw
    // entities after it take 4 and 5.
    CGroup* group = doc.AddGroup(&params, nullptr);
    ASSERT_EQ(doc.AddTextDrawEntity(&member, "x", points.data(), 3, group), 1);
    EXPECT_EQ(group->GetMemberIDs(), (std::vector<int> { 4 }));
    ASSERT_EQ(doc.AddTextDrawEntity(&member, "y", points.data(), 3, nullptr), 1);
    EXPECT_EQ(doc.GetRootGroup()->GetMemberIDs(), (std::vector<int> { 1, 3, 5 }));
    // Deleting the text takes its member with it.
    text->SetLineThickness(1.0f);
    text->Delete();
    EXPECT_EQ(doc.GetEntity(2), nullptr);
    // Entity 5 belongs to the root group, not to the text, so it outlives the deletion.
    EXPECT_NE(doc.GetEntity(5), nullptr);
    // No points where some are promised is refused.
    EXPECT_EQ(doc.AddTextEntity(&params, "A", nullptr, 2), 0);
}

// An arrow type in the template is stored as type 1, a plain line; the arrow lives on in the
// arrowhead fields.
TEST(Creation, ArrowTemplatesBecomeLines)
{
    CKrdDoc doc;
    CDrawEntity params;
    params.SetTypeCode(kArrowType);
    params.SetArrowheads(6, 2);
    const std::vector<CPoint3D> points = Numbered(2);
    // AddEntityFromParams has no count argument, so the template must carry the number of points.
    params.SetPointCount(2);
    doc.AddEntityFromParams(&params, "", points.data());
    EXPECT_EQ(doc.GetEntityType(1), 1);
    EXPECT_EQ(doc.GetEntity(1)->GetEndArrowhead(), 2);
}

TEST(Creation, GetEntityDataCopiesWithinTheBuffer)
{
    CKrdDoc doc;
    CDrawEntity params;
    params.SetTypeCode(kTextType);
    params.SetLayer(9);
    params.SetMark(1);
    const std::vector<CPoint3D> points = Numbered(2);
    params.SetPointCount(2);
    doc.AddEntityFromParams(&params, "Hello world", points.data());
    EXPECT_EQ(doc.GetEntityFlags(1), 1); // the template's flags are copied

    CDrawEntity read;
    // Set beforehand to show that reading overwrites it: the mark comes back as 0, although the
    // entity's flags are 1.
    read.SetMark(1);
    CPoint3D out[2];
    char text[8] = "xxxxxxx";
    // On the way in this is the most characters to copy, on the way out the number copied. The
    // terminator comes on top, so a buffer needs one byte more: 5 characters of the text and a
    // zero at index 5.
    int length = 5;
    doc.GetEntityData(1, &read, out, text, &length);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(std::string(text), "Hello");
    EXPECT_EQ(read.GetLayer(), 9);
    EXPECT_EQ(read.GetMark(), 0);
    EXPECT_EQ(out[1].x, 2.0);

    // A kind without text reports none.
    doc.SetEntityType(1, 1);
    // Set again because the last call wrote its own result here; the 0 below is then the call's
    // answer.
    length = 7;
    doc.GetEntityData(1, &read, out, text, &length);
    EXPECT_EQ(length, 0);
    // The buffer still held "Hello" from the first read, so the empty string shows that it was
    // cleared.
    EXPECT_EQ(std::string(text), "");
}
