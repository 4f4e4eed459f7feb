// The selection handle under a press: point and segment hits of a selected
// line, the reference point, frame and solid handles, pictures, ellipses,
// Text Art control lines, the walk of a large selection, the commands the
// hits start and the pick outline of Text Art.
#include "doc_test_support.h"
#include "fake_doc_services.h"

#include "../entities/test_entity.h"
#include "../support/test_app_context.h"
#include "../support/test_view_port.h"
#include "document/area_entity.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr int kShift = 4;
constexpr int kCtrl = 8;
constexpr int kLeft = 1;

struct Hit {
    int code = 0;
    int id = -1;
    int index = -1;
    int member = 0;
    CPoint3D point;
};

class HandleHitTest : public ::testing::Test {
protected:
    HandleHitTest() { app.pointSelect = 1; }

    int Add(int type, std::vector<CPoint3D> points)
    {
        const int id = AddLine(doc, std::move(points));
        doc.SetEntityType(id, BYTE(type));
        return id;
    }
    int AddSelected(int type, std::vector<CPoint3D> points)
    {
        const int id = Add(type, std::move(points));
        doc.GetEntity(id)->Select(0);
        return id;
    }
    Hit Press(double x, double y)
    {
        Hit hit;
        hit.point = CPoint3D(x, y, 0.0);
        hit.code
            = doc.HitTestSelectionHandle(nullptr, &hit.point, &hit.id, &hit.index, &hit.member);
        return hit;
    }
    int Track(double x, double y, int keys)
    {
        return doc.TrackSelectionHandle(nullptr, CPoint3D(x, y, 0.0), keys);
    }

    TestAppContext app;
    CKrdDoc doc;
};

void ExpectPoint(const CPoint3D& actual, double x, double y)
{
    EXPECT_NEAR(actual.x, x, 1e-9);
    EXPECT_NEAR(actual.y, y, 1e-9);
}

// One selected line in point-select mode: its points, its inner and end
// segments, and the commands with each key combination.
TEST_F(HandleHitTest, SingleLinePointsAndSegments)
{
    const int id = AddSelected(1, { { 0, 0, 0 }, { 50, 0, 0 }, { 100, 0, 0 }, { 150, 0, 0 } });
    struct Case {
        double x, y;
        int code, index;
        CPoint3D point; // where the press lands
        int keys, command;
    };
    const Case cases[] = {
        { 51, 2, 2, 1, { 50, 0, 0 }, kCtrl | kShift, 10625 },
        { 49, -1, 2, 1, { 50, 0, 0 }, 0, 10388 },
        { 1, 1, 4, 0, { 0, 0, 0 }, kShift, 10628 },
        { 75, 2, 3, 2, { 75, 0, 0 }, 0, 10627 },
        { 20, -2, 5, 0, { 20, 0, 0 }, 0, 10627 },
        { 130, 1, 5, 3, { 130, 0, 0 }, kShift, 10628 },
        { 75, 10, 0, -1, { 75, 10, 0 }, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const Hit hit = Press(c.x, c.y);
        EXPECT_EQ(hit.code, c.code);
        EXPECT_EQ(hit.index, c.index);
        EXPECT_EQ(hit.id, id);
        ExpectPoint(hit.point, c.point.x, c.point.y);
        EXPECT_EQ(Track(c.x, c.y, c.keys), c.command);
        const CHitRecord& record = *doc.GetLastHitRecord();
        EXPECT_EQ(record.id, id);
        EXPECT_EQ(record.index, c.index);
        ExpectPoint(record.points[0], c.point.x, c.point.y);
    }
}

// A press near a single selected line is on it where the pick takes the
// line, and on none of its segments where the pick does not: across it and
// past its end, up to the pick's reach and beyond, for a level and a slanted
// line and at three zooms.
TEST_F(HandleHitTest, OnTheSingleLineWhereThePickTakesIt)
{
    struct Line {
        const char* name;
        CPoint3D a, b;
        CPoint3D across; // a unit step away from the line's middle
        CPoint3D beyond; // a unit step past its end b
    };
    const Line lines[] = {
        { "level", { 0, 0, 0 }, { 150, 0, 0 }, { 0, 1, 0 }, { 1, 0, 0 } },
        { "slanted", { 0, 0, 0 }, { 90, 120, 0 }, { -0.8, 0.6, 0 }, { 0.6, 0.8, 0 } },
    };
    for (const double zoom : { 0.5, 1.0, 4.0 }) {
        TestViewPort view;
        view.zoom = zoom;
        for (const Line& line : lines) {
            CKrdDoc drawing;
            const int id = AddLine(drawing, { line.a, line.b });
            drawing.GetEntity(id)->Select(0);
            int taken = 0;
            int missed = 0;
            for (const double pixels : { 0.0, 1.0, 2.5, 2.9, 3.1, 3.5, 5.0, 9.0 }) {
                const double d = pixels / zoom;
                const CPoint3D middle((line.a.x + line.b.x) / 2, (line.a.y + line.b.y) / 2, 0);
                for (const CPoint3D& at :
                    { CPoint3D(middle.x + d * line.across.x, middle.y + d * line.across.y, 0),
                        CPoint3D(middle.x - d * line.across.x, middle.y - d * line.across.y, 0),
                        CPoint3D(line.b.x + d * line.beyond.x, line.b.y + d * line.beyond.y, 0) }) {
                    SCOPED_TRACE(testing::Message() << line.name << " zoom " << zoom << " at "
                                                    << at.x << "," << at.y);
                    CPoint3D picked = at;
                    int pickedId = -1;
                    int segment = -1;
                    const bool takes = drawing.PickEntity(
                                           &view, picked, &pickedId, &segment, 0x10800, 3.0, nullptr)
                        && pickedId == id;
                    (takes ? taken : missed) += 1;
                    CPoint3D pressed = at;
                    int hitId = -1, index = -1, member = 0;
                    const int code
                        = drawing.HitTestSelectionHandle(&view, &pressed, &hitId, &index, &member);
                    // Past the end a point's handle answers beyond the pick.
                    if (takes)
                        EXPECT_NE(code, 0);
                    else
                        EXPECT_TRUE(code != 3 && code != 5) << code;
                }
            }
            // Both sides of the reach are met.
            EXPECT_GT(taken, 0) << line.name;
            EXPECT_GT(missed, 0) << line.name;
        }
    }
}

// A line of two points has one segment, first and last at once; the index
// says which end is nearer.
TEST_F(HandleHitTest, TwoPointLineSegmentIndexByNearerEnd)
{
    AddSelected(1, { { 0, 0, 0 }, { 100, 0, 0 } });
    EXPECT_EQ(Press(70, 1).code, 5);
    EXPECT_EQ(Press(70, 1).index, 1);
    EXPECT_EQ(Press(30, 1).index, 0);
}

// The midpoint snap moves the recorded drag point of Add a point.
TEST_F(HandleHitTest, AddPointSnapsToMidpointWhenThatSnapRuns)
{
    AddSelected(1, { { 0, 0, 0 }, { 50, 0, 0 }, { 100, 0, 0 }, { 150, 0, 0 } });
    EXPECT_EQ(Track(60, 1, 0), 10627);
    ExpectPoint(doc.GetLastHitRecord()->points[0], 60, 0);
    app.currentSnapCommand = 15438;
    EXPECT_EQ(Track(60, 1, 0), 10627);
    ExpectPoint(doc.GetLastHitRecord()->points[0], 75, 0);
}

// The reference point answers before any entity, and a left press on it
// records the selection box for Selection Move.
TEST_F(HandleHitTest, ReferencePointFirstAndSelectionMoveBox)
{
    AddSelected(1, { { 10, 20, 0 }, { 50, 20, 0 }, { 110, 60, 0 } });
    const CPoint3D reference[2] = { { 54, 20, 0 }, { 30, 40, 0 } };
    doc.SetReferencePoints(reference, 2);
    // Within 3 units of the line's middle point too.
    EXPECT_EQ(Press(52, 22).code, 1);
    EXPECT_EQ(Press(47, 20).code, 2);

    EXPECT_EQ(Track(52, 22, kLeft | kCtrl), 10341);
    EXPECT_EQ(Track(52, 22, kLeft), 10343);
    // The record Selection Move works from (the fourth handle record): the
    // box size, and the reference points from the box's lower corner.
    const CHandleRecord& move = doc.GetHandlePoints()[3];
    EXPECT_EQ(move.count, 2);
    ExpectPoint(move.corners[0], 0, 0);
    ExpectPoint(move.corners[1], 100, 40);
    ExpectPoint(move.points[0], 44, 0);
    ExpectPoint(move.points[1], 20, 20);
}

// Without a reference point there is nothing to hit at the origin.
TEST_F(HandleHitTest, NoReferencePointNoReferenceHit)
{
    AddSelected(1, { { 100, 100, 0 }, { 200, 100, 0 } });
    EXPECT_EQ(Press(0, 0).code, 0);
}

// A picture's handles are its squared-up box: corners and edge middles give
// the resize handles.
TEST_F(HandleHitTest, PictureBoxHandles)
{
    const int id = AddSelected(90, { { 10, 20, 0 }, { 50, 20, 0 }, { 50, 50, 0 }, { 10, 50, 0 } });
    const Hit corner = Press(51, 49);
    EXPECT_EQ(corner.code, 11);
    EXPECT_EQ(corner.index, 2);
    EXPECT_EQ(corner.id, id);
    ExpectPoint(corner.point, 50, 50);
    EXPECT_EQ(Track(51, 49, 0), 10489);
    EXPECT_EQ(doc.GetLastHitRecord()->index, 2);
    EXPECT_EQ(Track(51, 49, kShift), 10497);
    EXPECT_EQ(Press(50, 35).code, 10); // middle of the right edge, handle 5
    EXPECT_EQ(Press(30, 35).code, 0);

    // Selection Move of a single picture takes its box.
    const CPoint3D reference { 30, 35, 0 };
    doc.SetReferencePoints(&reference, 1);
    EXPECT_EQ(Track(30, 35, kLeft), 10343);
    const CHandleRecord& move = doc.GetHandlePoints()[3];
    ExpectPoint(move.corners[1], 40, 30);
    ExpectPoint(move.points[0], 20, 15);
}

// A listed ellipse is handled at two middles of its selection frame.
TEST_F(HandleHitTest, ListedEllipseAxisHandles)
{
    const int id = AddSelected(2, { { 100, 100, 0 }, { 150, 100, 0 }, { 100, 130, 0 } });
    CEntity* ellipse = doc.GetEntity(id);
    ellipse->SetFrameBox({ 50, 70, 0 }, { 150, 130, 0 });
    ellipse->UpdateScreenFrame(nullptr);
    EXPECT_EQ(Press(101, 71).code, 8);
    EXPECT_EQ(Press(149, 99).code, 10);
    // Its defining points are no handles in the listed pass.
    EXPECT_EQ(Press(100, 130).code, 0);
}

// 250 selected entities: the list holds 200 ids, so the handles come from a
// walk that reaches the others too.
TEST_F(HandleHitTest, LargeSelectionWalksEveryEntity)
{
    std::vector<int> ids;
    for (int i = 0; i < 250; ++i)
        ids.push_back(AddSelected(1, { { 10.0 * i, 0, 0 }, { 10.0 * i, 5, 0 } }));
    ASSERT_EQ(doc.LockSelectionList()[0], 250);
    const Hit last = Press(2490, 6);
    EXPECT_EQ(last.code, 6);
    EXPECT_EQ(last.id, ids.back());
    EXPECT_EQ(last.index, 1);
    EXPECT_EQ(Track(2490, 6, 0), 10388);
    EXPECT_EQ(doc.GetLastHitRecord()->id, ids.back());
}

// Text Art: control points of each control line, then its outline within
// 8 device units; Remove a point only for inner control points.
TEST_F(HandleHitTest, TextArtControlLines)
{
    const int art = AddSelected(43, { { 0, 0, 0 } });
    doc.SetEntityLineThickness(art, 2.0);
    Add(101, { { 0, 0, 0 }, { 50, 0, 0 }, { 100, 0, 0 } });
    Add(101, { { 0, 40, 0 }, { 50, 40, 0 }, { 100, 40, 0 } });
    struct Case {
        double x, y;
        int code, index, member, keys, command;
    };
    const Case cases[] = {
        { 51, 1, 6, 1, 1, kCtrl | kShift, 10625 },
        { 1, 41, 6, 0, 2, kCtrl | kShift, 10388 },
        { 75, 6, 3, 2, 1, 0, 10627 },
        { 25, 33, 3, 1, 2, 0, 10627 },
        { 75, 20, 0, -1, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const Hit hit = Press(c.x, c.y);
        EXPECT_EQ(hit.code, c.code);
        EXPECT_EQ(hit.index, c.index);
        EXPECT_EQ(hit.member, c.member);
        if (c.code != 0) {
            EXPECT_EQ(hit.id, art);
        }
        EXPECT_EQ(Track(c.x, c.y, c.keys), c.command);
    }
    // The control lines keep their codes after the outline test.
    EXPECT_EQ(doc.GetEntityType(art + 1), 101);
}

// A text entity's control lines are its listed members, wherever their ids
// are: the entity right after it here is another line, not a control line.
TEST_F(HandleHitTest, TextEntityControlLinesComeFromItsList)
{
    CDrawEntity params;
    params.SetTypeCode(43);
    const CPoint3D origin[1] = { { 0, 0, 0 } };
    const int art = doc.GetNextEntityID();
    ASSERT_EQ(doc.AddTextEntity(&params, "Text", origin, 1), 1);
    CEntity* text = doc.GetEntity(art);
    const int between = Add(1, { { 0, 200, 0 }, { 50, 200, 0 }, { 100, 200, 0 } });
    for (const double y : { 0.0, 40.0 }) {
        CDrawEntity line;
        line.SetTypeCode(101);
        const CPoint3D points[3] = { { 0, y, 0 }, { 50, y, 0 }, { 100, y, 0 } };
        ASSERT_EQ(doc.AddTextDrawEntity(&line, "", points, 3, text), 1);
    }
    text->SetLineThickness(2.0f);
    text->Select(0);
    ASSERT_EQ(between, art + 1);
    struct Case {
        double x, y;
        int code, index, member;
    };
    const Case cases[] = {
        { 51, 41, 6, 1, 2 },
        { 25, 1, 3, 1, 1 },
        { 51, 201, 0, -1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const Hit hit = Press(c.x, c.y);
        EXPECT_EQ(hit.code, c.code);
        EXPECT_EQ(hit.index, c.index);
        EXPECT_EQ(hit.member, c.member);
    }
    // The pick outline runs along both listed control lines.
    std::vector<CPoint3D> outline;
    int n = 0;
    doc.GetGroupOutlinePath(art, outline, &n);
    ASSERT_EQ(n, 6);
    ExpectPoint(outline[0], 100, 0);
    ExpectPoint(outline[5], 100, 40);
}

// A member count that names no control lines is no count.
TEST_F(HandleHitTest, TextArtWithBrokenMemberCount)
{
    const int art = AddSelected(43, { { 0, 0, 0 } });
    Add(101, { { 0, 0, 0 }, { 50, 0, 0 }, { 100, 0, 0 } });
    for (const double count : { std::numeric_limits<double>::quiet_NaN(), -3.0, 1e9 }) {
        doc.SetEntityLineThickness(art, count);
        EXPECT_EQ(Press(51, 1).code, 0) << count;
        std::vector<CPoint3D> outline;
        int n = -1;
        doc.GetGroupOutlinePath(art, outline, &n);
        EXPECT_EQ(n, 0) << count;
    }
}

// The arrowhead size handle answers before the line's points, and Move
// Point keeps the record its test wrote.
TEST_F(HandleHitTest, ArrowheadSizeHandle)
{
    const int id = AddSelected(1, { { 0, 0, 0 }, { 100, 0, 0 }, { 200, 0, 0 } });
    auto* line = static_cast<CDrawEntity*>(doc.GetEntity(id));
    line->SetArrowheads(6, 4);
    line->SetArrowheadSize(20.0);
    ASSERT_TRUE(line->HasArrowheads());
    CPoint3D handle;
    line->GetArrowheadHandlePoint(&handle);
    ASSERT_GT(std::hypot(handle.x - 200, handle.y), 8.0);

    const Hit hit = Press(handle.x + 3, handle.y - 3);
    EXPECT_EQ(hit.code, 6);
    EXPECT_EQ(hit.index, 3);
    EXPECT_EQ(Track(handle.x + 3, handle.y - 3, 0), 10388);
    const CHitRecord& record = *doc.GetLastHitRecord();
    EXPECT_EQ(record.id, id);
    EXPECT_EQ(record.index, 3);
    EXPECT_EQ(record.kind, 0);

    // A later press on a point is recorded as that point.
    EXPECT_EQ(Track(101, 1, 0), 10388);
    EXPECT_EQ(record.index, 1);
}

// Outside point-select mode the frame handles answer: of the one selected
// entity, or of the first of several that answers.
TEST_F(HandleHitTest, FrameAndSolidHandles)
{
    app.pointSelect = 0;
    CTestEntity* entity = AddTestEntity(doc, nullptr, { { 0, 0, 0 }, { 10, 10, 0 } });
    entity->Select(0);
    struct Case {
        int handle;
        bool slant, solids;
        int keys, command;
    };
    const Case cases[] = {
        { 8, true, false, 0, 10504 },
        { 8, false, false, 0, 10492 },
        { 8, false, false, kShift, 10500 },
        { 11, false, false, 0, 10489 },
        { 1, false, false, 0, 10343 },
        { 15, false, false, 0, 10902 },
        { 17, false, false, 0, 0 },
        { 19, false, false, 0, 0 },
        { 21, false, false, 0, 0 },
        { 17, false, true, 0, 10160 },
        { 21, false, true, 0, 10910 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "handle " << c.handle);
        entity->handleCode = c.handle;
        doc.SetCurrentCommand(c.slant ? 10299 : CKrdDoc::kIdleCommand);
        doc.SetSolidHandles(c.solids);
        EXPECT_EQ(Track(5, 5, c.keys), c.command);
        EXPECT_EQ(doc.GetHitEntity(), entity);
    }
}

TEST_F(HandleHitTest, FirstOfSeveralSelectedThatAnswers)
{
    app.pointSelect = 0;
    CTestEntity* quiet = AddTestEntity(doc, nullptr, { { 0, 0, 0 } });
    CTestEntity* answering = AddTestEntity(doc, nullptr, { { 0, 0, 0 } });
    quiet->Select(0);
    answering->Select(0);
    answering->handleCode = 12;
    EXPECT_EQ(Press(0, 0).code, 12);
    EXPECT_EQ(doc.GetHitEntity(), answering);
    answering->handleCode = 0;
    EXPECT_EQ(Press(0, 0).code, 0);
    EXPECT_EQ(doc.GetHitEntity(), nullptr);
}

TEST_F(HandleHitTest, NothingSelectedNothingHit)
{
    Add(1, { { 0, 0, 0 }, { 100, 0, 0 } });
    const Hit hit = Press(0, 0);
    EXPECT_EQ(hit.code, 0);
    EXPECT_EQ(hit.id, -1);
    EXPECT_EQ(Track(0, 0, kLeft), 0);
}

// Two control lines make a band, four a ring (1, 3, 2, 4), one a band that
// widens to the line's left by a tenth from point to point.
TEST_F(HandleHitTest, GroupOutlinePath)
{
    app.textSize = 10.0;
    const std::vector<std::vector<CPoint3D>> lines {
        { { 0, 0, 0 }, { 10, 0, 0 }, { 20, 0, 0 } },
        { { 0, 5, 0 }, { 20, 5, 0 } },
        { { 1, 1, 0 } },
        { { 2, 2, 0 }, { 3, 3, 0 } },
    };
    struct Case {
        int members;
        std::vector<CPoint3D> outline;
    };
    const Case cases[] = {
        { 2, { { 20, 0, 0 }, { 10, 0, 0 }, { 0, 0, 0 }, { 0, 5, 0 }, { 20, 5, 0 } } },
        { 4,
            { { 0, 0, 0 }, { 10, 0, 0 }, { 20, 0, 0 }, { 1, 1, 0 }, { 0, 5, 0 }, { 20, 5, 0 },
                { 2, 2, 0 }, { 3, 3, 0 } } },
        { 1,
            { { 0, 0, 0 }, { 10, 0, 0 }, { 20, 0, 0 }, { 20, 13.31, 0 }, { 10, 12.1, 0 },
                { 0, 11, 0 } } },
        { 3, {} },
        { 0, {} },
    };
    const int art = Add(43, { { 0, 0, 0 } });
    for (const auto& line : lines)
        Add(101, line);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.members << " members");
        doc.SetEntityLineThickness(art, c.members);
        std::vector<CPoint3D> outline;
        int count = -1;
        doc.GetGroupOutlinePath(art, outline, &count);
        ASSERT_EQ(count, int(c.outline.size()));
        for (int i = 0; i < count; ++i)
            ExpectPoint(
                outline[std::size_t(i)], c.outline[std::size_t(i)].x, c.outline[std::size_t(i)].y);
    }
}

TEST_F(HandleHitTest, OutlinePathNeedsEveryControlLine)
{
    const int art = Add(43, { { 0, 0, 0 } });
    Add(101, { { 0, 0, 0 }, { 10, 0, 0 } });
    doc.SetEntityLineThickness(art, 2.0);
    std::vector<CPoint3D> outline;
    int count = -1;
    doc.GetGroupOutlinePath(art, outline, &count);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(outline.empty());
}

TEST(AreaEntity, InsideCountsForAreasAndFilledClosedLines)
{
    CKrdDoc doc;
    struct Case {
        int type, closed, fill;
        bool area;
    };
    const Case cases[] = {
        { 1, 0, 1, false },
        { 1, 1, 0, false },
        { 1, 1, 1, true },
        { 3, 0, 0, true },
        { 31, 0, 0, true },
        { 93, 0, 0, true },
    };
    for (const Case& c : cases) {
        CBoxEntity* box = AddBox(doc, nullptr, 0, 0, 10, 10);
        box->SetTypeCode(BYTE(c.type));
        box->closed = c.closed;
        box->SetFill("", BYTE(c.fill));
        EXPECT_EQ(IsAreaEntity(*box), c.area) << c.type << " " << c.closed << " " << c.fill;
    }
}

} // namespace
