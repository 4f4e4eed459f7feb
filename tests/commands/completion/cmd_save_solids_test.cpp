// The 3-D solids of the completion object: what each makes from the view's
// first-press points and from a drawn box, the tilt of the view direction,
// the donut's mitred sweep (values worked out with numpy) and the chain
// links.
#include "commands/completion/krd_cmd_save.h"

#include "../../support/test_app_context.h"
#include "../../support/test_view_port.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/grid_entity.h"
#include "entities/group.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The document is declared after the view and so destroyed before it, which keeps the active view
// alive for as long as the document can use it.
struct Drawing {
    Drawing()
    {
        view.FlipY(120);
        doc.SetActiveView(view.handle());
    }
    // The direction lives in the shared frame context and would carry over into later tests. Code
    // 2 gives the tilt of -0.1 and 0.1 that the solid and donut tests expect.
    ~Drawing() { GetFrameContext().Set3DDirection(2); }
    TestAppContext app;
    TestViewPort view;
    CKrdDoc doc;
};

// The view's first-press points.
std::vector<CPoint3D> FirstPress()
{
    // A tiny square of side 0.005, so solids made from it are centred on (0.0025, 0.0025), the
    // numbers the cases below check against.
    return { { 0, 0, 0 }, { 0.005, 0.005, 0 } };
}

// The grids a call made, from the id the document gave next before it.
std::vector<C3DGridEntity*> GridsSince(CKrdDoc& doc, int first)
{
    // Profiles and faces made along with a grid take ids of their own in the same range; the cast
    // keeps only the grids.
    std::vector<C3DGridEntity*> made;
    for (int id = first; id < doc.GetNextEntityID(); ++id)
        if (auto* grid = dynamic_cast<C3DGridEntity*>(doc.GetEntity(id)))
            made.push_back(grid);
    return made;
}

std::vector<CPoint3D> PointsOf(const CEntity& entity)
{
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    if (!points.empty())
        entity.GetPoints(points.data(), int(points.size()), 0);
    return points;
}

std::vector<std::vector<CPoint3D>> ProfilesOf(const C3DGridEntity& grid)
{
    std::vector<std::vector<CPoint3D>> out;
    // Profile positions count from 1. A position without an entity is left out, so a missing
    // profile shows as a smaller count in the result.
    for (int position = 1; position <= int(grid.GetProfileIDs().size()); ++position)
        if (CEntity* profile = grid.GetProfile(position))
            out.push_back(PointsOf(*profile));
    return out;
}

double Distance(const CPoint3D& a, const CPoint3D& b)
{
    return std::sqrt(
        (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

void ExpectNear(const CPoint3D& p, double x, double y, double z, double tolerance = 1e-9)
{
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_NEAR(p.z, z, tolerance);
}

void ExpectSamePoints(const std::vector<CPoint3D>& a, const std::vector<CPoint3D>& b)
{
    // Ends just this helper when the sizes differ, which keeps the loop inside both vectors; the
    // calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        ExpectNear(a[i], b[i].x, b[i].y, b[i].z, 1e-9);
}

using Creator = std::function<int(CKrdCmdSave&, std::vector<CPoint3D>&)>;

// One row of the table: the call that makes the solid, the box corners given to it, and the checks
// that apply to that solid alone. What holds for all of them is checked in the test body.
struct SolidCase {
    std::string name;
    Creator create;
    std::vector<CPoint3D> points;
    // Checks the one grid made.
    std::function<void(CKrdDoc&, C3DGridEntity&)> check;
};

void PrintTo(const SolidCase& c, std::ostream* os)
{
    *os << c.name;
}

// This and the functions after it wrap one Save call each in a common signature, so the tables can
// hold them side by side. They pass the vector's size as the number of points.
Creator Box()
{
    return [](CKrdCmdSave& s, std::vector<CPoint3D>& p) { return s.SaveBox(p, int(p.size())); };
}
Creator Sphere()
{
    return [](CKrdCmdSave& s, std::vector<CPoint3D>& p) { return s.SaveSphere(p, int(p.size())); };
}
Creator Hemisphere()
{
    return
        [](CKrdCmdSave& s, std::vector<CPoint3D>& p) { return s.SaveHemisphere(p, int(p.size())); };
}
Creator Cylinder()
{
    return
        [](CKrdCmdSave& s, std::vector<CPoint3D>& p) { return s.SaveCylinder(p, int(p.size())); };
}
Creator Cone()
{
    return [](CKrdCmdSave& s, std::vector<CPoint3D>& p) { return s.SaveCone(p, int(p.size())); };
}
Creator Donut()
{
    return [](CKrdCmdSave& s, std::vector<CPoint3D>& p) {
        // The donut call has a third argument, passed as null here to fit the common signature.
        return s.SaveDonut(p, int(p.size()), nullptr);
    };
}

std::vector<SolidCase> SolidCases()
{
    return {
        { "BoxFromFirstPress", Box(), FirstPress(),
            [](CKrdDoc& doc, C3DGridEntity& grid) {
                EXPECT_EQ(grid.GetSolidKind(), kGridBox);
                EXPECT_EQ(std::string(grid.GetStoredName()), "Box");
                // The grid's own point count equals its number of profiles, here two, as with the
                // 18 of the sphere and the 17 of the cylinder.
                EXPECT_EQ(grid.GetPointCount(), 2);
                const auto profiles = ProfilesOf(grid);
                ASSERT_EQ(profiles.size(), 2u);
                for (std::size_t k = 0; k < 2; ++k) {
                    // Four corners and the first one again, which closes the outline. The first
                    // profile lies at z = 0 and the second at 25, a depth that does not come from
                    // the box, whose sides are only 0.005.
                    ASSERT_EQ(profiles[k].size(), 5u);
                    for (const CPoint3D& p : profiles[k])
                        EXPECT_DOUBLE_EQ(p.z, k == 0 ? 0.0 : 25.0);
                    ExpectNear(
                        profiles[k].back(), profiles[k][0].x, profiles[k][0].y, profiles[k][0].z);
                }
                ASSERT_EQ(grid.GetFaceIDs().size(), 2u);
                auto* bottom = dynamic_cast<CShadeEntity*>(grid.GetFace(1));
                auto* top = dynamic_cast<CShadeEntity*>(grid.GetFace(2));
                ASSERT_TRUE(bottom && top);
                // The two normals face each other: the face at z = 25 has the normal pointing
                // down, the other one pointing up.
                ExpectNear(bottom->GetFaceNormal(), 0, 0, 1);
                ExpectNear(top->GetFaceNormal(), 0, 0, -1);
                EXPECT_EQ(bottom->GetTypeCode(), 31);
                EXPECT_DOUBLE_EQ(PointsOf(*top)[0].z, 25.0);
                // The members keep fill 0 whatever the fill mode.
                for (int id : grid.GetProfileIDs())
                    EXPECT_EQ(doc.GetEntity(id)->GetFillKind(), 0);
                for (int id : grid.GetFaceIDs())
                    EXPECT_EQ(doc.GetEntity(id)->GetFillKind(), 0);
                // The grid itself does follow the fill mode, unlike its members; the wireframe
                // test further down sees the same call give 0.
                EXPECT_EQ(grid.GetFillKind(), 1);
            } },
        { "SphereFromFirstPress", Sphere(), FirstPress(),
            [](CKrdDoc&, C3DGridEntity& grid) {
                EXPECT_EQ(grid.GetSolidKind(), kGridSphere);
                EXPECT_EQ(std::string(grid.GetStoredName()), "Sphere");
                EXPECT_EQ(grid.GetPointCount(), 18);
                const auto profiles = ProfilesOf(grid);
                ASSERT_EQ(profiles.size(), 18u);
                // The half circle every pi/17 and the pole, at this size
                // too.
                for (const auto& profile : profiles)
                    EXPECT_EQ(profile.size(), 18u);
                // Going once around, the last profile lands on the first, so 18 profiles make 17
                // strips.
                ExpectSamePoints(profiles[17], profiles[0]);
                // Poles on the vertical axis through the centre.
                for (const auto& profile : profiles) {
                    EXPECT_NEAR(profile.front().x, 0.0025, 1e-9);
                    EXPECT_NEAR(profile.back().x, 0.0025, 1e-9);
                    // The tolerance is wide on purpose. The points lie at r / cos(pi/17) from the
                    // centre, so the poles are 0.005 / 0.98297 = 0.0050866 apart, about 0.000087
                    // more than the box is high.
                    EXPECT_NEAR(std::fabs(profile.back().y - profile.front().y), 0.005, 1e-4);
                }
                EXPECT_EQ(grid.GetFillKind(), 1);
                EXPECT_EQ(grid.GetProfile(1)->GetFillKind(), 1);
            } },
        { "HemisphereFromBaseCentreByRimToPole", Hemisphere(), FirstPress(),
            [](CKrdDoc&, C3DGridEntity& grid) {
                EXPECT_EQ(grid.GetSolidKind(), kGridHemisphere);
                EXPECT_EQ(std::string(grid.GetStoredName()), "Hemisphere");
                const auto profiles = ProfilesOf(grid);
                ASSERT_EQ(profiles.size(), 18u);
                const CPoint3D centre(0.0025, 0.0025, 0.0);
                for (const auto& profile : profiles) {
                    // Base centre, then the quarter circle from the rim up
                    // to the pole every pi/17, and the pole.
                    ASSERT_EQ(profile.size(), 11u);
                    // The ten points after the centre come from a quarter circle being 8.5 steps
                    // of pi/17: the steps 0 to 8 give nine points and the pole, half a step
                    // further, is added as the tenth.
                    ExpectNear(profile[0], 0.0025, 0.0025, 0.0, 1e-9);
                    EXPECT_NEAR(profile[1].y, 0.0025, 1e-9);
                    ExpectNear(profile.back(), 0.0025, profile.back().y, 0.0, 1e-9);
                    EXPECT_GT(profile.back().y, 0.0025);
                    // The radius is taken from the profile's own rim point, so the loop checks
                    // that all points of the arc are equally far from the centre, whatever that
                    // distance is.
                    const double r = Distance(profile[1], centre);
                    for (std::size_t k = 1; k < profile.size(); ++k) {
                        EXPECT_NEAR(Distance(profile[k], centre), r, 1e-9);
                        EXPECT_GE(profile[k].y, 0.0025 - 1e-12);
                    }
                }
            } },
        { "CylinderOf17By4", Cylinder(), FirstPress(),
            [](CKrdDoc&, C3DGridEntity& grid) {
                EXPECT_EQ(grid.GetSolidKind(), kGridCylinder);
                EXPECT_EQ(std::string(grid.GetStoredName()), "Cylinder");
                EXPECT_EQ(grid.GetPointCount(), 17);
                const auto profiles = ProfilesOf(grid);
                ASSERT_EQ(profiles.size(), 17u);
                // The last is the unturned bottom left corner turned by
                // 17π/16 about the centre in the drawing's plane.
                const double a = 17.0 * kPi / 16.0;
                // The corner relative to the centre. Turned by 17π/16, which is 191.25 degrees,
                // and moved back it comes to about (0.00446, 0.00544). The last profile therefore
                // does not repeat the first, and no such check is made as for the sphere and the
                // cone.
                const double x = -0.0025, y = -0.0025;
                ExpectNear(profiles[16][0], 0.0025 + x * std::cos(a) - y * std::sin(a),
                    0.0025 + x * std::sin(a) + y * std::cos(a), 0.0);
                for (const auto& profile : profiles)
                    EXPECT_EQ(profile.size(), 4u);
            } },
        { "ConeOf17By3", Cone(), FirstPress(),
            [](CKrdDoc&, C3DGridEntity& grid) {
                EXPECT_EQ(grid.GetSolidKind(), kGridCone);
                EXPECT_EQ(std::string(grid.GetStoredName()), "Cone");
                const auto profiles = ProfilesOf(grid);
                ASSERT_EQ(profiles.size(), 17u);
                for (const auto& profile : profiles) {
                    // Base centre, rim point and tip. The axis stands along y, so the rim point
                    // has to stay at y = 0 however far the profile is turned.
                    ASSERT_EQ(profile.size(), 3u);
                    ExpectNear(profile[0], 0.0025, 0.0, 0.0);
                    ExpectNear(profile[2], 0.0025, 0.005, 0.0);
                    EXPECT_NEAR(profile[1].y, 0.0, 1e-12);
                }
                // The seventeenth profile repeats the first, which leaves 16 steps around the
                // cone.
                ExpectSamePoints(profiles[16], profiles[0]);
            } },
        { "SphereOfTheSmallerSide", Sphere(), { { 0, 0, 0 }, { 10, 4, 0 } },
            [](CKrdDoc&, C3DGridEntity& grid) {
                const auto profiles = ProfilesOf(grid);
                ASSERT_EQ(profiles.size(), 18u);
                // Radius 2: the facets enclose the sphere of radius 2 about
                // (5, 2), their corners r / cos(pi/17) from the centre.
                const double corner = 2.0 / std::cos(kPi / 17.0);
                // A box of 10 by 4 holds a sphere of radius 2, half its smaller side. With
                // cos(pi/17) = 0.98297 each point, the poles included, lies about 2.0346 from (5,
                // 2), just outside the sphere.
                for (const auto& profile : profiles) {
                    ASSERT_EQ(profile.size(), 18u);
                    for (const CPoint3D& p : profile)
                        EXPECT_NEAR(Distance(p, CPoint3D(5, 2, 0)), corner, 1e-9);
                }
                ExpectSamePoints(profiles[17], profiles[0]);
            } },
    };
}

class SolidTest : public ::testing::TestWithParam<SolidCase> { };

TEST_P(SolidTest, MakesOneGridFromItsBox)
{
    const SolidCase& c = GetParam();
    Drawing d;
    const int first = d.doc.GetNextEntityID();
    std::vector<CPoint3D> points = c.points;
    // Growing and then shrinking leaves the size as given, but a vector keeps its capacity when it
    // shrinks, so the creator gets storage for at least 20 points.
    points.resize(20, CPoint3D(0, 0, 0));
    points.resize(c.points.size());
    CKrdCmdSave save(&d.doc);
    ASSERT_EQ(c.create(save, points), 1);
    const auto grids = GridsSince(d.doc, first);
    ASSERT_EQ(grids.size(), 1u);
    // The grid takes the first id, ahead of the profiles and faces that belong to it.
    EXPECT_EQ(grids[0]->GetID(), first);
    // The tilt that belongs to direction code 2 in the tilt test below.
    EXPECT_DOUBLE_EQ(grids[0]->GetRotation(0), -0.1);
    EXPECT_DOUBLE_EQ(grids[0]->GetRotation(1), 0.1);
    c.check(d.doc, *grids[0]);
}

INSTANTIATE_TEST_SUITE_P(Solids, SolidTest, ::testing::ValuesIn(SolidCases()),
    [](const auto& info) { return info.param.name; });

// The same box as in the table but with fill mode 0: now the grid has fill 0 as well, and the
// profiles are no different from before.
TEST(SolidTest, BoxMembersKeepFillZeroInWireframeMode)
{
    Drawing d;
    d.app.currentFillMode = 0;
    std::vector<CPoint3D> points = FirstPress();
    CKrdCmdSave save(&d.doc);
    ASSERT_EQ(save.SaveBox(points, 2), 1);
    // In an empty drawing the first entity made has id 1, and for a solid that is its grid.
    auto* grid = dynamic_cast<C3DGridEntity*>(d.doc.GetEntity(1));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetFillKind(), 0);
    for (int id : grid->GetProfileIDs())
        EXPECT_EQ(d.doc.GetEntity(id)->GetFillKind(), 0);
}

// The hemisphere's arc takes its direction point from the frame it builds,
// never from what lies in the caller's array beyond the two corners.
TEST(SolidTest, HemisphereIgnoresWhatLiesBeyondItsPoints)
{
    std::vector<std::vector<CPoint3D>> firstProfiles;
    // Three runs differ just in what fills the array from the third point on; the profile made
    // with zeros there is the one the other two are compared with.
    for (double junk : { 0.0, -7.0e5, 3.0 }) {
        Drawing d;
        std::vector<CPoint3D> points(20, CPoint3D(junk, junk, junk));
        points[0] = CPoint3D(0, 0, 0);
        points[1] = CPoint3D(8, 8, 0);
        CKrdCmdSave save(&d.doc);
        // Called directly with a count of 2, because the wrapper above would pass the vector's
        // size of 20 and make the filler part of the input.
        ASSERT_EQ(save.SaveHemisphere(points, 2), 1);
        auto* grid = dynamic_cast<C3DGridEntity*>(d.doc.GetEntity(1));
        ASSERT_NE(grid, nullptr);
        firstProfiles.push_back(PointsOf(*grid->GetProfile(1)));
        // The base centre and the quarter circle every pi/17: 10 points.
        EXPECT_EQ(firstProfiles.back().size(), 11u);
    }
    ExpectSamePoints(firstProfiles[1], firstProfiles[0]);
    ExpectSamePoints(firstProfiles[2], firstProfiles[0]);
}

// A box without width or height is refused just like too few points. The next free id must be
// unchanged, so the refusal has to come before anything is added to the drawing.
TEST(SolidTest, RefusesTooFewPointsOrNoArea)
{
    struct Refusal {
        const char* name;
        Creator create;
        std::vector<CPoint3D> points;
    };
    const Refusal refusals[] = {
        { "BoxOfOnePoint", Box(), { { 1, 1, 0 } } },
        { "SphereOfNoHeight", Sphere(), { { 0, 0, 0 }, { 10, 0, 0 } } },
        { "HemisphereOfNoWidth", Hemisphere(), { { 0, 0, 0 }, { 0, 10, 0 } } },
        { "CylinderOfOnePoint", Cylinder(), { { 1, 1, 0 } } },
        { "ConeOnOnePoint", Cone(), { { 3, 3, 0 }, { 3, 3, 0 } } },
        { "DonutOfOnePoint", Donut(), { { 1, 1, 0 } } },
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        Drawing d;
        const int next = d.doc.GetNextEntityID();
        std::vector<CPoint3D> points = r.points;
        CKrdCmdSave save(&d.doc);
        EXPECT_EQ(r.create(save, points), 0);
        EXPECT_EQ(d.doc.GetNextEntityID(), next);
    }
}

TEST(SolidTest, TiltFollowsTheDirectionCode)
{
    struct Tilt {
        int code;
        double x, y;
    };
    // Code 9 is no cell of the picker: the angles stay as they were.
    const Tilt tilts[] = { { 0, 0.1, 0.1 }, { 2, -0.1, 0.1 }, { 4, 0, 0 }, { 6, 0.1, -0.1 },
        { 8, -0.1, -0.1 }, { 9, 0.3, 0.4 } };
    // The codes fit a picker of 3 by 3 cells: the remainder by 3 goes with the first angle and the
    // quotient with the second. Code 6 has remainder 0 and quotient 2, which gives 0.1 and -0.1;
    // code 4 is the middle cell and gives no tilt.
    for (const Tilt& t : tilts) {
        SCOPED_TRACE(t.code);
        CGroup group;
        // Starting angles that no code produces, so an angle left alone can be told from one that
        // was set. The third is never changed, whatever the code.
        group.SetRotation(0.3, 0.4, 0.5);
        SetTiltFromDirection(&group, t.code);
        EXPECT_DOUBLE_EQ(group.GetRotation(0), t.x);
        EXPECT_DOUBLE_EQ(group.GetRotation(1), t.y);
        EXPECT_DOUBLE_EQ(group.GetRotation(2), 0.5);
    }
}

// The first press makes the run's solid once: a press that only brought
// the drawing cursor back leaves the next press nothing to make.
TEST(SolidTest, FirstPressMakesOneSolidARun)
{
    Drawing d;
    ASSERT_EQ(CreateSolidAtOrigin(d.doc, 10676), 1);
    // The id of the run's solid is kept in the document, and that is what tells the second press
    // that there is nothing left to make. It still answers 1, so the press counts as done.
    EXPECT_EQ(d.doc.GetCommandStartId(), 1);
    ASSERT_EQ(CreateSolidAtOrigin(d.doc, 10676), 1);
    EXPECT_EQ(GridsSince(d.doc, 1).size(), 1u);
    // A finished run forgets its solid: the next run makes its own.
    d.doc.SetCommandStartId(-1);
    // With the start id back at -1 the next call makes a solid again, which brings the drawing to
    // two grids.
    ASSERT_EQ(CreateSolidAtOrigin(d.doc, 10673), 1);
    EXPECT_EQ(GridsSince(d.doc, 1).size(), 2u);
    // A command that makes no solid gets 0, even though the run already has a solid on record by
    // now.
    EXPECT_EQ(CreateSolidAtOrigin(d.doc, 10025), 0);
}

TEST(SolidTest, NewSolidTakesTheFramesDirection)
{
    Drawing d;
    // Code 4 means no tilt, so both angles must be exactly 0 and not the -0.1 and 0.1 of the usual
    // code. The drawing's destructor sets the usual code again.
    GetFrameContext().Set3DDirection(4);
    std::vector<CPoint3D> points = FirstPress();
    CKrdCmdSave save(&d.doc);
    ASSERT_EQ(save.SaveSphere(points, 2), 1);
    auto* grid = dynamic_cast<C3DGridEntity*>(d.doc.GetEntity(1));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetRotation(0), 0.0);
    EXPECT_EQ(grid->GetRotation(1), 0.0);
}

// The donut's rings: each ring's points average to its centre-line point
// (the ring is the section carried along without turning), lie in the
// plane that halves the turn there and keep the section radius from both
// segment lines beside it.
struct RingCheck {
    // Centres and rings run in step: the centre at an index belongs to the ring at that index.
    std::vector<CPoint3D> centres;
    std::vector<std::vector<CPoint3D>> rings;
};

RingCheck RingsOf(const C3DGridEntity& grid)
{
    RingCheck out;
    out.rings = ProfilesOf(grid);
    for (const auto& ring : out.rings) {
        CPoint3D c(0, 0, 0);
        // The repeated point would pull the average towards itself, so it is left out. A ring
        // needs at least two points here, as the size is unsigned and taking 1 from an empty ring
        // would wrap around.
        const std::size_t n = ring.size() - 1; // the last repeats the first
        for (std::size_t k = 0; k < n; ++k)
            c = c.Offset(ring[k].x / double(n), ring[k].y / double(n), ring[k].z / double(n));
        out.centres.push_back(c);
    }
    return out;
}

// The length of the cross product of the line's direction and the way from a to the point, divided
// by the length of the direction. The two points of the line must differ, or the division is by
// zero.
double DistanceFromLine(const CPoint3D& q, const CPoint3D& a, const CPoint3D& b)
{
    const double d[3] = { b.x - a.x, b.y - a.y, b.z - a.z };
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const double w[3] = { q.x - a.x, q.y - a.y, q.z - a.z };
    const double c[3]
        = { w[1] * d[2] - w[2] * d[1], w[2] * d[0] - w[0] * d[2], w[0] * d[1] - w[1] * d[0] };
    return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / length;
}

void ExpectMitredTube(const RingCheck& tube, double radius)
{
    const std::size_t m = tube.rings.size();
    // The first and the last ring have a neighbour on one side only, so there is no turn to halve
    // and they are skipped.
    for (std::size_t i = 1; i + 1 < m; ++i) {
        const CPoint3D& before = tube.centres[i - 1];
        const CPoint3D& at = tube.centres[i];
        const CPoint3D& after = tube.centres[i + 1];
        double in[3] = { at.x - before.x, at.y - before.y, at.z - before.z };
        double out[3] = { after.x - at.x, after.y - at.y, after.z - at.z };
        const double li = std::sqrt(in[0] * in[0] + in[1] * in[1] + in[2] * in[2]);
        const double lo = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
        // The sum of the two unit directions is normal to the plane that halves the turn. Going
        // along x and then along y it is (1, 1, 0), the normal of a 45 degree mitre. Without the
        // division by the lengths the longer segment would tilt the plane.
        double n[3]
            = { in[0] / li + out[0] / lo, in[1] / li + out[1] / lo, in[2] / li + out[2] / lo };
        for (const CPoint3D& q : tube.rings[i]) {
            // Zero when the point lies in the mitre plane through the centre. The normal is not of
            // unit length, so this is a scaled distance, which matters only for the tolerance.
            const double off = (q.x - at.x) * n[0] + (q.y - at.y) * n[1] + (q.z - at.z) * n[2];
            EXPECT_NEAR(off, 0.0, 1e-9) << "ring " << i + 1;
            EXPECT_NEAR(DistanceFromLine(q, before, at), radius, 1e-9) << "ring " << i + 1;
            EXPECT_NEAR(DistanceFromLine(q, at, after), radius, 1e-9) << "ring " << i + 1;
        }
    }
}

double LargestXYOffset(const std::vector<CPoint3D>& ring, const CPoint3D& centre)
{
    double most = 0.0;
    for (const CPoint3D& q : ring)
        most = std::max(most, std::hypot(q.x - centre.x, q.y - centre.y));
    return most;
}

// A box and a drawing unit, with the centre line and section radius the donut must have. The
// centre line is given as an ellipse about (cx, cy), a circle when both half-axes are equal.
struct DonutCase {
    std::string name;
    std::vector<CPoint3D> box;
    double unit;
    // Half-axes of the centre line about (cx, cy).
    double cx, cy, rx, ry;
    double section;
};

void PrintTo(const DonutCase& c, std::ostream* os)
{
    *os << c.name;
}

class DonutTest : public ::testing::TestWithParam<DonutCase> { };

TEST_P(DonutTest, SweepsTheSectionAlongItsCentreLine)
{
    const DonutCase& c = GetParam();
    Drawing d;
    // Set before the donut is made, as the unit scales both its size and its section.
    d.doc.SetDrawingUnit(c.unit);
    std::vector<CPoint3D> points = c.box;
    CKrdCmdSave save(&d.doc);
    ASSERT_EQ(save.SaveDonut(points, 2, nullptr), 1);
    const auto grids = GridsSince(d.doc, 1);
    ASSERT_EQ(grids.size(), 1u);
    const C3DGridEntity& grid = *grids[0];
    EXPECT_EQ(grid.GetSolidKind(), kGridDonut);
    // The name can only be read from a grid that is not const, hence the cast; nothing is changed
    // through it.
    EXPECT_EQ(std::string(const_cast<C3DGridEntity&>(grid).GetStoredName()), "Donut");
    EXPECT_EQ(grid.GetPointCount(), 31);
    const RingCheck tube = RingsOf(grid);
    ASSERT_EQ(tube.rings.size(), 31u);
    for (const auto& ring : tube.rings)
        ASSERT_EQ(ring.size(), 31u);
    // Ring 31 repeats ring 1, so the tube closes after 30 steps.
    ExpectSamePoints(tube.rings[30], tube.rings[0]);
    for (const CPoint3D& centre : tube.centres) {
        // Put into the ellipse equation, each ring's centre has to give 1, which holds for points
        // on the centre line wherever along it they lie.
        const double u = (centre.x - c.cx) / c.rx, v = (centre.y - c.cy) / c.ry;
        EXPECT_NEAR(u * u + v * v, 1.0, 1e-9);
        EXPECT_NEAR(centre.z, 0.0, 1e-12);
    }
    ExpectMitredTube(tube, c.section);
    EXPECT_DOUBLE_EQ(grid.GetRotation(0), -0.1);
    EXPECT_DOUBLE_EQ(grid.GetRotation(1), 0.1);
}

// A unit of 2 doubles the lot: the box of 10 gives a centre and half-axes of 10 and a section of
// 0.5. The box of 10 by 9.995 is taken as a circle with the mean radius, (10 + 9.995) / 4 =
// 4.99875. One box is given with its corners swapped, and in the last the section is far larger
// than the centre line.
INSTANTIATE_TEST_SUITE_P(Donuts, DonutTest,
    ::testing::Values(
        DonutCase { "TenByTenCircle", { { 0, 0, 0 }, { 10, 10, 0 } }, 1.0, 5, 5, 5, 5, 0.25 },
        DonutCase { "AlmostSquareStillACircle", { { 0, 0, 0 }, { 10, 9.995, 0 } }, 1.0, 4.99875,
            4.99875, 4.99875, 4.99875, 0.25 },
        DonutCase { "TenBySixEllipse", { { 10, 6, 0 }, { 0, 0, 0 } }, 1.0, 5, 3, 5, 3, 0.25 },
        DonutCase {
            "DrawingUnitTwoDoubles", { { 0, 0, 0 }, { 10, 10, 0 } }, 2.0, 10, 10, 10, 10, 0.5 },
        DonutCase { "FirstPress", { { 0, 0, 0 }, { 0.005, 0.005, 0 } }, 1.0, 0.0025, 0.0025, 0.0025,
            0.0025, 0.25 }),
    [](const auto& info) { return info.param.name; });

// Values of the same sweep worked out with numpy: the section's 31 points
// reach exactly r (0.25) from the 10 by 10 donut's centre line in the
// drawing's plane (none lies where the mitre stretches the ring most); the
// 10 by 6 donut's rings 2, 8 and 16 reach 0.2531297860982497,
// 0.2503411419845096 and 0.2536420665443662, and every ring reaches
// 0.24941036565658214 above the plane.
TEST(DonutTest, RingsMatchTheWorkedSweep)
{
    Drawing d;
    d.doc.SetDrawingUnit(1.0);
    // Both donuts are made in one drawing, and the grids come back in the order of their ids: the
    // circle first, then the ellipse.
    std::vector<CPoint3D> circle { { 0, 0, 0 }, { 10, 10, 0 } };
    CKrdCmdSave save(&d.doc);
    ASSERT_EQ(save.SaveDonut(circle, 2, nullptr), 1);
    std::vector<CPoint3D> ellipse { { 0, 0, 0 }, { 10, 6, 0 } };
    ASSERT_EQ(save.SaveDonut(ellipse, 2, nullptr), 1);
    const auto grids = GridsSince(d.doc, 1);
    ASSERT_EQ(grids.size(), 2u);
    const RingCheck round = RingsOf(*grids[0]);
    for (std::size_t i = 1; i + 1 < round.rings.size(); ++i)
        EXPECT_NEAR(LargestXYOffset(round.rings[i], round.centres[i]), 0.25, 1e-9);
    const RingCheck oval = RingsOf(*grids[1]);
    ASSERT_EQ(oval.rings.size(), 31u);
    // Pairs of ring index and reach. The index counts from 0, so 1, 7 and 15 stand for rings 2, 8
    // and 16, and the failure message adds the 1 back.
    const std::pair<int, double> worked[]
        = { { 1, 0.2531297860982497 }, { 7, 0.2503411419845096 }, { 15, 0.2536420665443662 } };
    for (const auto& [ring, reach] : worked)
        EXPECT_NEAR(LargestXYOffset(oval.rings[std::size_t(ring)], oval.centres[std::size_t(ring)]),
            reach, 1e-9)
            << "ring " << ring + 1;
    for (const auto& ring : oval.rings) {
        double top = 0.0;
        for (const CPoint3D& q : ring)
            top = std::max(top, q.z);
        EXPECT_NEAR(top, 0.24941036565658214, 1e-9);
    }
}

// Two lengths of chain with the same link measures: 100 gives ten links, while 9.99 is too short
// for even one, so the call answers 0 and adds no grid.
TEST(ChainTest, LinksInterlockAlongTheChain)
{
    struct Chain {
        double distance;
        int links;
    };
    for (const Chain& chain : { Chain { 100.0, 10 }, Chain { 9.99, 0 } }) {
        SCOPED_TRACE(chain.distance);
        Drawing d;
        std::vector<CPoint3D> work(17);
        CPoint3D end;
        const int result = CKrdCmdSave::BuildChainLinks(d.doc.GetRootGroup(), CPoint3D(0, 0, 0),
            CPoint3D(chain.distance, 0, 0), 6.0, 3.0, work, &end);
        EXPECT_EQ(result, chain.links > 0 ? 1 : 0);
        const auto grids = GridsSince(d.doc, 1);
        ASSERT_EQ(int(grids.size()), chain.links);
        for (int i = 0; i < chain.links; ++i) {
            // Starts beyond any real height, so the first point read sets both limits. What is
            // wanted is the z range of the whole link, over all its rings.
            double low = 1e9, high = -1e9;
            for (const auto& ring : ProfilesOf(*grids[std::size_t(i)]))
                for (const CPoint3D& q : ring)
                    low = std::min(low, q.z), high = std::max(high, q.z);
            // Flat links stay within the section (1) of the plane; upright
            // ones stand half their width (3) and the section above it.
            if (i % 2 == 0)
                EXPECT_LE(high - low, 2.0 + 1e-9) << "link " << i;
            else
                EXPECT_NEAR(high, 4.0, 0.2) << "link " << i;
        }
        // For the chain of 100 the end point comes back at x = 90 + 3 - 2 = 91, short of the 100
        // asked for. The short chain has no such point to check.
        if (chain.links > 0)
            ExpectNear(end, 90.0 + 3.0 - 2.0, 0.0, 0.0);
    }
}

// The line goes out along x and straight back. The two unit directions (1, 0, 0) and (-1, 0, 0)
// add up to nothing, so no plane halves the turn, and the sweep has to answer -1 instead of making
// a ring there.
TEST(DonutTest, SweepStopsWhereTheLineTurnsBack)
{
    Drawing d;
    CDrawEntity record(nullptr);
    // The grid is made for as many rings as the centre line has points, five of each.
    record.SetPointCount(5);
    C3DGridEntity* grid = d.doc.AddGridEntity(&record, nullptr);
    ASSERT_NE(grid, nullptr);
    const std::vector<CPoint3D> back { { 0, 0, 0 }, { 10, 0, 0 }, { 0, 0, 0 }, { 10, 0, 0 },
        { 0, 0, 0 } };
    EXPECT_EQ(SweepTube(d.doc, record, *grid, back, 1.0), -1);
}

TEST(DonutTest, TurningBackLeavesNothing)
{
    // A degenerate box gives a centre line the tube cannot follow: the
    // grid made for it goes again, and nothing is left in the drawing.
    Drawing d;
    std::vector<CPoint3D> points { { 3, 3, 0 }, { 3, 3, 0 } };
    CKrdCmdSave save(&d.doc);
    // The result is not looked at; what counts is the state of the drawing afterwards.
    save.SaveDonut(points, 2, nullptr);
    EXPECT_TRUE(GridsSince(d.doc, 1).empty());
    // Ids may have been used up on the way, so the next free id can have moved on. What must hold
    // is that none of the ids given out still leads to an entity.
    for (int id = 1; id < d.doc.GetNextEntityID(); ++id)
        EXPECT_EQ(d.doc.GetEntity(id), nullptr) << id;
}

} // namespace
