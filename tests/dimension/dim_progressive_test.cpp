// Progressive and radius progressive dimensions: one entity per measured
// point, consecutive ids, dimension lines end to end, the values from the
// reference, and where a row stops.
#include "dimension/kd_dim.h"

#include "entities/explode_primitives.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"

#include "../text/text_test_support.h"
#include "dim_test_support.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using dim_test::DimTest;

// Each test sets modes on the shared doc and app, lets a CKdDim work, and then reads the entities
// back from the document by id. The engine's return value alone does not show what was made.
class DimProgressiveTest : public DimTest {
protected:
    DimProgressiveTest()
    {
        // Drawing unit 1 with three decimals makes each text the plain coordinate difference, so
        // 12 - 2 is shown as "10.000". Another unit or precision would change the expected strings
        // below.
        doc.SetDrawingUnit(1.0);
        app->SetDimTextSize(2.0);
        app->SetDimExtType(1);
        app->SetDimPrTextPrecision(3);
        app->SetDimRpTextPrecision(3);
        doc.AddView(&view);
    }
    // Pairs with AddView in the constructor. A derived destructor runs before the base's, so the
    // view leaves the document while the base part of the fixture still exists.
    ~DimProgressiveTest() override { doc.RemoveView(&view); }

    // Made as command completion makes them; the ids of the entities made.
    std::vector<int> Make(WORD command, short mode, std::vector<CPoint3D> points)
    {
        // Command and sub-mode are set before the engine is built and run, because the layout
        // depends on them and not just on the points passed in.
        doc.SetCurrentCommand(command);
        app->SetDimDirectionMode(mode);
        CDrawEntity record;
        record.SetTypeCode(command == kDimProgressiveCommand ? 79 : 78);
        CKdDim engine(&doc, &view, "", &record);
        // The count must be taken before the resize: the engine gets the number of real points,
        // while the ten extra slots are room for it to write in.
        int count = int(points.size());
        points.resize(points.size() + 10);
        // Ids are handed out upwards, so reading the next id before and after the call brackets
        // whatever the call made.
        const int first = doc.GetNextEntityID();
        const int done = command == kDimProgressiveCommand
            ? engine.CreateProgressive(nullptr, points.data(), &count)
            : engine.CreateRadiusProgressive(nullptr, points.data(), &count);
        // The result is 1 even when no entity is made, as with a sub-mode that is neither X nor Y.
        // Callers therefore judge success by the returned ids.
        EXPECT_EQ(done, 1);
        std::vector<int> ids;
        for (int id = first; id < doc.GetNextEntityID(); ++id)
            ids.push_back(id);
        return ids;
    }
    // The texts the stored dimensions of `type` explode into, in order.
    std::vector<std::string> ExplodedTexts(char type)
    {
        const int first = doc.GetNextEntityID();
        // The types to explode are passed as characters of a string, so type 79 goes in as the
        // single character with that code.
        ExplodeToPrimitives(std::string { type }.c_str(), 0, &doc);
        std::vector<std::string> texts;
        for (int id = first; id < doc.GetNextEntityID(); ++id) {
            auto* e = dynamic_cast<CDrawEntity*>(doc.GetEntity(id));
            if (e && e->GetTypeCode() == kTextType) {
                const std::string text = e->GetText().GetString();
                // The text proper ends at the first \x14. Without one, find gives npos and substr
                // keeps the whole string.
                texts.push_back(text.substr(0, text.find('\x14')));
            }
        }
        return texts;
    }
    // Counts from `first` up to the newest id, so `first` has to be read before the explosion. Ids
    // without an entity are skipped by the null test; && binds tighter than ?:, so each id adds 1
    // or 0.
    int CountMade(int first, int type)
    {
        int n = 0;
        for (int id = first; id < doc.GetNextEntityID(); ++id)
            n += doc.GetEntity(id) && doc.GetEntity(id)->GetTypeCode() == type ? 1 : 0;
        return n;
    }
};

// Compares x and y to 1e-9 and leaves z out; `what` names the point in the failure message.
void ExpectAt(const CPoint3D& got, double x, double y, const std::string& what)
{
    EXPECT_NEAR(got.x, x, 1e-9) << what;
    EXPECT_NEAR(got.y, y, 1e-9) << what;
}

// The first point is the reference, the next three are measured, and the last places the dimension
// line through its y of 20. Five points thus give three entities, with the values 12 - 2, 27 - 2
// and 42 - 2.
TEST_F(DimProgressiveTest, ARowAlongXMakesOneEntityPerPointEndToEnd)
{
    const std::vector<int> ids = Make(kDimProgressiveCommand, 10326,
        { CPoint3D(2, 1, 0), CPoint3D(12, 5, 0), CPoint3D(27, 3, 0), CPoint3D(42, 8, 0),
            CPoint3D(50, 20, 0) });
    ASSERT_EQ(ids.size(), 3u);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(ids[i], ids[0] + int(i)) << "consecutive ids";
        EXPECT_EQ(doc.GetEntity(ids[i])->GetTypeCode(), 79);
        EXPECT_EQ(doc.GetEntity(ids[i])->GetPointCount(), 9);
    }
    // Reference and measured x values in order, so step i runs from xs[i] to xs[i + 1].
    const double xs[4] = { 2, 12, 27, 42 };
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::vector<CPoint3D> p = PointsOf(ids[i]);
        const std::string step = "step " + std::to_string(i);
        // Point 0 is the same in all three entities: the reference's x at the height of the
        // dimension line.
        ExpectAt(p[0], 2, 20, step + " aligned text location");
        ExpectAt(p[1], xs[i], 20, step + " line start");
        ExpectAt(p[2], xs[i + 1], 20, step + " line end");
    }
    // Inner extension lines are stored once, by the step that ends there.
    const std::vector<CPoint3D> second = PointsOf(ids[1]);
    // Points 3 and 4 coincide on the dimension line, which gives the extension line no length.
    // Step 0 already stores the one at x 12.
    ExpectAt(second[3], 12, 20, "no first extension line");
    ExpectAt(second[4], 12, 20, "no first extension line");

    const int first = doc.GetNextEntityID();
    // This call does the exploding, so it has to come before the two counts, which look at the
    // pieces from `first` on.
    EXPECT_EQ(ExplodedTexts(char(79)), (std::vector<std::string> { "10.000", "25.000", "40.000" }));
    EXPECT_EQ(CountMade(first, kCircleArcType), 1) << "the origin mark, on the first only";
    EXPECT_EQ(CountMade(first, kArrowType), 3);
}

// With 10327 the measured value is the y difference, 10 - 0, and the last point's x of 20 places
// the line. The third point sets that position and is not measured itself.
TEST_F(DimProgressiveTest, ARowAlongYMeasuresY)
{
    const std::vector<int> ids = Make(
        kDimProgressiveCommand, 10327, { CPoint3D(0, 0, 0), CPoint3D(5, 10, 0), CPoint3D(20, 30, 0) });
    ASSERT_EQ(ids.size(), 1u);
    const std::vector<CPoint3D> p = PointsOf(ids[0]);
    ExpectAt(p[1], 20, 0, "line start");
    ExpectAt(p[2], 20, 10, "line end");
    EXPECT_EQ(ExplodedTexts(char(79)), (std::vector<std::string> { "10.000" }));
}

TEST_F(DimProgressiveTest, APointAtTheReferenceEndsTheRow)
{
    const std::vector<CPoint3D> row { CPoint3D(0, 0, 0), CPoint3D(10, 5, 0), CPoint3D(0, 7, 0),
        CPoint3D(30, 3, 0), CPoint3D(40, 20, 0) };
    // The third point has x 0, the same as the reference, so its distance is zero. The row stops
    // there with the dimension to x 10; the point at x 30 gets none although it could be measured.
    EXPECT_EQ(Make(kDimProgressiveCommand, 10326, row).size(), 1u);

    // The rubber band leaves that step out and draws the others.
    doc.SetCurrentCommand(kDimProgressiveCommand);
    CKdDim engine(&doc, &view, "", nullptr);
    text_test::Canvas canvas(200, 200);
    // The preview takes a writable pointer, so it works on a copy of the const row.
    std::vector<CPoint3D> work = row;
    EXPECT_EQ(engine.PreviewProgressive(&canvas.dc, work.data(), 5, TRUE), 1);
    EXPECT_GT(canvas.Ink(), 0);
}

// A sub-mode neither X nor Y (none yet, or another kind's) makes no row and
// shows none, whatever the command remembers.
TEST_F(DimProgressiveTest, ASubModeNeitherXNorYMakesAndShowsNothing)
{
    const std::vector<CPoint3D> row { CPoint3D(0, 0, 0), CPoint3D(5, 10, 0), CPoint3D(20, 30, 0) };
    // Two remembered types times three sub-modes give six runs. If the remembered type were used
    // as a fallback, some of them would produce a row.
    for (const int remembered : { 10326, 10327 })
        for (const short mode : { short(0), short(10317), short(10589) }) {
            // Names the failing pair, since all six runs share the same expectations.
            SCOPED_TRACE(::testing::Message() << remembered << " " << mode);
            app->SetDimProgressType(remembered);
            EXPECT_TRUE(Make(kDimProgressiveCommand, mode, row).empty());
            CKdDim engine(&doc, &view, "", nullptr);
            text_test::Canvas canvas(200, 200);
            std::vector<CPoint3D> work = row;
            work.resize(row.size() + 10);
            EXPECT_EQ(engine.PreviewProgressive(&canvas.dc, work.data(), 3, TRUE), 1);
            EXPECT_EQ(canvas.Ink(), 0);
        }
    // Along Y the same row is made.
    EXPECT_EQ(Make(kDimProgressiveCommand, 10327, row).size(), 1u);
}

// Radii 5, 10 and 15 on the ray along +x: each ray segment starts at the
// radius before; a smaller radius starts again at the centre.
TEST_F(DimProgressiveTest, RadiusProgressiveSegmentsStartAtThePreviousRadius)
{
    // Centre first, then four measured points, then the point giving the ray. Their distances from
    // the centre are 5, 10, 15 and 2, whatever direction they lie in.
    const std::vector<int> ids = Make(kDimRadiusProgressiveCommand, 0,
        { CPoint3D(0, 0, 0), CPoint3D(3, 4, 0), CPoint3D(6, -8, 0), CPoint3D(0, 15, 0),
            CPoint3D(2, 0, 0), CPoint3D(20, 0, 0) });
    ASSERT_EQ(ids.size(), 4u);
    // The first three segments chain along the ray, 0 to 5, 5 to 10 and 10 to 15. Radius 2 is less
    // than 15, so the fourth runs from 0 to 2 instead of backwards.
    const double starts[4] = { 0, 5, 10, 0 }, ends[4] = { 5, 10, 15, 2 };
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(doc.GetEntity(ids[i])->GetTypeCode(), 78);
        const std::vector<CPoint3D> p = PointsOf(ids[i]);
        ASSERT_EQ(p.size(), 7u);
        ExpectAt(p[0], 0, 0, "centre");
        ExpectAt(p[3], starts[i], 0, "segment start " + std::to_string(i));
        ExpectAt(p[4], ends[i], 0, "segment end " + std::to_string(i));
    }
    const int first = doc.GetNextEntityID();
    EXPECT_EQ(ExplodedTexts(char(78)),
        (std::vector<std::string> { "5.000", "10.000", "15.000", "2.000" }));
    // Four extension arcs, and origin marks on the two from the centre.
    EXPECT_EQ(CountMade(first, kCircleArcType), 6);
}

// The ray frame: a text location straight up turns the layout a quarter.
TEST_F(DimProgressiveTest, RadiusProgressiveFollowsTheRay)
{
    // (4, 5) lies (3, 4) from the centre (1, 1), so the radius is 5. The ray to (1, 21) points
    // straight up, which puts the segment end at (1, 1 + 5).
    const std::vector<int> ids = Make(
        kDimRadiusProgressiveCommand, 0, { CPoint3D(1, 1, 0), CPoint3D(4, 5, 0), CPoint3D(1, 21, 0) });
    ASSERT_EQ(ids.size(), 1u);
    const std::vector<CPoint3D> p = PointsOf(ids[0]);
    ExpectAt(p[3], 1, 1, "from the centre");
    ExpectAt(p[4], 1, 6, "to radius 5 on the ray");
}

// ---- Rows laid out again after a point moved ----

class DimRowMoveTest : public DimProgressiveTest {
protected:
    // A stored dimension keeps its style in the entity's text. An id that holds no CDrawEntity
    // gives an empty string.
    std::string StyleOf(int id) const
    {
        auto* e = dynamic_cast<CDrawEntity*>(doc.GetEntity(id));
        return e ? e->GetText().GetString() : "";
    }
    // The moved point is named by its old coordinates, not by an index, so `from` has to come from
    // the stored points. `edited` replaces the points handed to the engine without changing the
    // stored entity.
    int Regenerate(int id, const CPoint3D& from, const CPoint3D& to, bool radius,
        const std::vector<CPoint3D>* edited = nullptr)
    {
        auto* entity = dynamic_cast<CDrawEntity*>(doc.GetEntity(id));
        CKdDim engine(&doc, &view, StyleOf(id).c_str(), entity);
        const std::vector<CPoint3D> points = edited ? *edited : PointsOf(id);
        CString style;
        return radius
            ? engine.RegenerateRadiusProgressive(nullptr, id, points.data(), from.x, from.y, to, FALSE, style)
            : engine.RegenerateProgressive(nullptr, id, points.data(), from.x, from.y, to, FALSE, style);
    }
};

TEST_F(DimRowMoveTest, AnExtensionEndSetsTheOvershootForTheWholeRow)
{
    const std::vector<int> ids = Make(kDimProgressiveCommand, 10326,
        { CPoint3D(2, 1, 0), CPoint3D(12, 5, 0), CPoint3D(27, 3, 0), CPoint3D(42, 8, 0),
            CPoint3D(50, 20, 0) });
    ASSERT_EQ(ids.size(), 3u);
    // Set to a value that is neither X nor Y, so the rebuild has to find the row's direction
    // without it. The last check expects the same value back.
    app->SetDimDirectionMode(10589);
    const CPoint3D end = PointsOf(ids[1])[6];
    // The dimension line is at y 20, so an extension end at y 25 means an overshoot of 5. One
    // entity is moved, but all three are checked.
    ASSERT_EQ(Regenerate(ids[1], end, CPoint3D(end.x, 25, 0), false), 1);
    for (const int id : ids) {
        const std::vector<CPoint3D> p = PointsOf(id);
        EXPECT_NEAR(p[6].y, 25.0, 1e-9) << id;
        EXPECT_NEAR(p[1].y, 20.0, 1e-9) << "the dimension line stays";
        EXPECT_TRUE(doc.GetEntityFlags(id) & 8) << "marked rewritten";
    }
    // Point 4 is checked on the first entity alone, because the later steps store no first
    // extension line.
    EXPECT_NEAR(PointsOf(ids[0])[4].y, 25.0, 1e-9) << "the first extension line too";
    EXPECT_EQ(app->GetDimDirectionMode(), 10589) << "the sub-mode is left as found";
}

TEST_F(DimRowMoveTest, TextPointsAndObliqueLinesAreRefused)
{
    const std::vector<int> ids = Make(
        kDimProgressiveCommand, 10326, { CPoint3D(0, 0, 0), CPoint3D(10, 5, 0), CPoint3D(30, 20, 0) });
    ASSERT_EQ(ids.size(), 1u);
    const std::vector<CPoint3D> before = PointsOf(ids[0]);
    EXPECT_EQ(Regenerate(ids[0], before[7], CPoint3D(40, 40, 0), false), 0);
    // Raising one end by 1 tilts the dimension line, from (0, 20) to (10, 21), so it no longer
    // runs along x. The move is refused for that reason.
    std::vector<CPoint3D> oblique = before;
    oblique[2].y += 1;
    EXPECT_EQ(Regenerate(ids[0], before[5], CPoint3D(12, 5, 0), false, &oblique), 0);
    const std::vector<CPoint3D> after = PointsOf(ids[0]);
    for (std::size_t i = 0; i < after.size(); ++i)
        ExpectAt(after[i], before[i].x, before[i].y, "point " + std::to_string(i));
    // Bit 8 marks a rewritten entity, so it must still be clear after two refusals, just as the
    // points must be unchanged.
    EXPECT_FALSE(doc.GetEntityFlags(ids[0]) & 8);
}

// The centre moved onto the first measured point's arc start: that point
// makes no dimension and its entity stays; the others get their own.
TEST_F(DimRowMoveTest, ARadiusRowKeepsEachEntityItsOwnPoint)
{
    const std::vector<int> ids = Make(kDimRadiusProgressiveCommand, 0,
        { CPoint3D(0, 0, 0), CPoint3D(3, 4, 0), CPoint3D(6, -8, 0), CPoint3D(0, 15, 0),
            CPoint3D(20, 0, 0) });
    ASSERT_EQ(ids.size(), 3u);
    // These points are read before the move, because the rebuild rewrites the entities they come
    // from.
    const std::vector<CPoint3D> first = PointsOf(ids[0]);
    const CPoint3D second = PointsOf(ids[1])[1], third = PointsOf(ids[2])[1];
    const CPoint3D centre = first[1];
    ASSERT_EQ(Regenerate(ids[0], CPoint3D(0, 0, 0), centre, true), 1);
    // The first point now has distance zero and makes no dimension. Its entity must not be filled
    // with the next point's result, which would shift the whole row by one.
    const std::vector<CPoint3D> kept = PointsOf(ids[0]);
    for (std::size_t i = 0; i < kept.size(); ++i)
        ExpectAt(kept[i], first[i].x, first[i].y, "untouched point " + std::to_string(i));
    // Measured from the centre to the segment end, points 0 to 4. Point 3 would not do, since a
    // segment may start at the radius before.
    const auto radius = [&](int id) {
        const std::vector<CPoint3D> p = PointsOf(id);
        ExpectAt(p[0], centre.x, centre.y, "new centre");
        return std::hypot(p[4].x - p[0].x, p[4].y - p[0].y);
    };
    EXPECT_NEAR(radius(ids[1]), std::hypot(second.x - centre.x, second.y - centre.y), 1e-9);
    EXPECT_NEAR(radius(ids[2]), std::hypot(third.x - centre.x, third.y - centre.y), 1e-9);
}

} // namespace
