// Mapping the drawing-handle frame onto picked points: moving, turning and
// scaling the frame, merging near picks, completing one pick from the
// handles, and slanting the frame with a third and fourth pick.
#include "geometry/handle_transform.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

struct XY {
    double x, y;
};

// The frame (10, 10)-(40, 30) with H1 at its first corner; H2 and H3 as each
// case gives them.
struct Record {
    CPoint3D corners[2] = { { 10, 10, 0 }, { 40, 30, 0 } };
    int count = 1;
    CPoint3D handles[3] = { { 10, 10, 0 }, {}, {} };

    HandleFrame Frame() { return { corners, count, handles }; }
};

struct Result {
    std::vector<CPoint3D> points;
    int count = 0;
};

Result Map(Record& record, std::initializer_list<XY> picks, int handlePoints, int scaleMode = 0)
{
    Result r;
    r.points.assign(8, CPoint3D(0, 0, 7));
    int i = 0;
    for (const XY& p : picks) {
        r.points[std::size_t(i)].x = p.x;
        r.points[std::size_t(i)].y = p.y;
        ++i;
    }
    r.count = i;
    ComputeHandleTransform(record.Frame(), r.points.data(), &r.count, handlePoints, scaleMode);
    return r;
}

void ExpectPoints(const Result& r, std::initializer_list<XY> expected)
{
    ASSERT_EQ(r.count, int(expected.size()));
    int i = 0;
    for (const XY& e : expected) {
        EXPECT_NEAR(r.points[std::size_t(i)].x, e.x, 1e-9) << "point " << i;
        EXPECT_NEAR(r.points[std::size_t(i)].y, e.y, 1e-9) << "point " << i;
        ++i;
    }
}

TEST(HandleTransform, FrameFollowsThePicks)
{
    struct Case {
        const char* name;
        std::initializer_list<XY> picks;
        int scaleMode;
        std::initializer_list<XY> frame;
    };
    // H2 defaults to H1 + (10, 0): the second pick's direction turns the
    // frame, its distance over 10 scales it.
    const Case cases[] = {
        { "one pick moves H1 onto it", { { 50, 40 } }, 0,
            { { 50, 40 }, { 80, 40 }, { 80, 60 }, { 50, 60 }, { 50, 40 } } },
        { "picks 0.05 apart are one", { { 50, 40 }, { 50.05, 40.05 } }, 0,
            { { 50, 40 }, { 80, 40 }, { 80, 60 }, { 50, 60 }, { 50, 40 } } },
        { "a quarter turn at twice the size", { { 50, 40 }, { 50, 60 } }, 0,
            { { 50, 40 }, { 50, 100 }, { 10, 100 }, { 10, 40 }, { 50, 40 } } },
        { "scale mode 1 turns without scaling", { { 50, 40 }, { 50, 60 } }, 1,
            { { 50, 40 }, { 50, 70 }, { 30, 70 }, { 30, 40 }, { 50, 40 } } },
        { "a half turn at the same size", { { 50, 40 }, { 40, 40 } }, 0,
            { { 50, 40 }, { 20, 40 }, { 20, 20 }, { 50, 20 }, { 50, 40 } } },
        // The third pick takes corner 3 and completes the parallelogram.
        { "three picks slant the frame", { { 50, 40 }, { 60, 40 }, { 55, 60 } }, 0,
            { { 50, 40 }, { 80, 40 }, { 85, 60 }, { 55, 60 }, { 50, 40 } } },
        { "a fourth pick places corner 2", { { 50, 40 }, { 60, 40 }, { 55, 60 }, { 90, 70 } }, 0,
            { { 50, 40 }, { 80, 40 }, { 90, 70 }, { 55, 60 }, { 50, 40 } } },
        // A third pick on the second is merged: no slant.
        { "a third pick on the second", { { 50, 40 }, { 60, 40 }, { 60.05, 40 } }, 0,
            { { 50, 40 }, { 80, 40 }, { 80, 60 }, { 50, 60 }, { 50, 40 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record record;
        const Result r = Map(record, c.picks, 0, c.scaleMode);
        ExpectPoints(r, c.frame);
        EXPECT_EQ(r.points[0].z, 7.0) << "only x and y are written";
    }
}

TEST(HandleTransform, MissingHandlesTakeTheirDefaultsInTheRecord)
{
    Record record;
    record.handles[1] = { 99, 99, 0 };
    record.handles[2] = { 99, 99, 0 };
    Map(record, { { 50, 40 } }, 0);
    EXPECT_EQ(record.handles[1].x, 20.0);
    EXPECT_EQ(record.handles[1].y, 10.0);
    EXPECT_EQ(record.handles[2].x, 10.0);
    EXPECT_EQ(record.handles[2].y, 20.0);

    // Valid handles are kept and give the reference direction: H2 straight
    // up from H1, so a pick to the right is a quarter turn clockwise.
    Record upright;
    upright.count = 3;
    upright.handles[1] = { 10, 30, 0 };
    upright.handles[2] = { 0, 30, 0 };
    const Result r = Map(upright, { { 50, 40 }, { 70, 40 } }, 0);
    ExpectPoints(r, { { 50, 40 }, { 50, 10 }, { 70, 10 }, { 70, 40 }, { 50, 40 } });
    EXPECT_EQ(upright.handles[1].y, 30.0);
    EXPECT_EQ(upright.handles[2].x, 0.0);
}

TEST(HandleTransform, HandlePointsAreMovedOrCompleted)
{
    struct Case {
        const char* name;
        int handleCount;
        std::initializer_list<XY> picks;
        std::initializer_list<XY> result;
    };
    // H1 (10, 10), H2 (10, 30), H3 (0, 30).
    const Case cases[] = {
        { "one pick is completed from the handles", 3, { { 50, 40 } },
            { { 50, 40 }, { 50, 60 }, { 40, 60 } } },
        { "with two handles only H2 - H1", 2, { { 50, 40 } }, { { 50, 40 }, { 50, 60 } } },
        { "a near second pick is rebuilt", 2, { { 50, 40 }, { 50.05, 40 } },
            { { 50, 40 }, { 50, 60 } } },
        { "one handle: the pick stays alone", 1, { { 50, 40 } }, { { 50, 40 } } },
        // Two picks: H1 and H2 land on them.
        { "two picks carry H1 and H2", 3, { { 50, 40 }, { 90, 40 } }, { { 50, 40 }, { 90, 40 } } },
        { "with one handle only H1 moves", 1, { { 50, 40 }, { 90, 40 } }, { { 50, 40 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record record;
        record.count = c.handleCount;
        record.handles[1] = { 10, 30, 0 };
        record.handles[2] = { 0, 30, 0 };
        ExpectPoints(Map(record, c.picks, 1), c.result);
    }
}

TEST(HandleTransform, ZeroHandleDistanceDoesNotScale)
{
    Record record;
    record.count = 2;
    record.handles[1] = record.handles[0];
    const Result r = Map(record, { { 50, 40 }, { 70, 40 } }, 0);
    ExpectPoints(r, { { 50, 40 }, { 80, 40 }, { 80, 60 }, { 50, 60 }, { 50, 40 } });
}

} // namespace
