// Selection handles: the command each hit and key combination starts, the
// box handle points of a picture and the point-handle test.
#include "../entities/test_entity.h"
#include "document/krd_doc.h"
#include "geometry/type_codes.h"
#include "render/selection_handles.h"
#include "render_test_support.h"

#include <vector>

namespace {

// Checks where the handles of an entity lie and which command a grabbed handle starts. A handle's
// index is turned into a hit code by BoxHandleHitCode, and SelectionHandleCommand combines that
// code with the keys and a HandleHitContext; the first test follows this path from stored points
// to command. Point handles are tested apart, on a bare array of points.
class SelectionHandleTest : public render_test::RenderTest {
protected:
    CKrdDoc doc;
};

TEST_F(SelectionHandleTest, PictureCornerTwoResizes)
{
    CTestEntity* picture = AddTestEntity(doc, nullptr);
    const CPoint3D stored[4] = { { 10, 20, 0 }, { 50, 20, 0 }, { 50, 50, 0 }, { 10, 50, 0 } };
    picture->ReplacePoints(stored, 4);
    picture->SetPointCount(4);
    picture->SetTypeCode(kPictureType);
    CPoint3D handles[8];
    ASSERT_EQ(GetBoxHandlePoints(doc, picture->GetID(), handles), 1);
    EXPECT_EQ(handles[2].x, 50.0);
    EXPECT_EQ(handles[2].y, 50.0);
    // Handle 5 is the middle of the right side, halfway between 20 and 50.
    EXPECT_EQ(handles[5].x, 50.0);
    EXPECT_EQ(handles[5].y, 35.0);
    const int hit = BoxHandleHitCode(2);
    EXPECT_EQ(hit, 11);
    EXPECT_EQ(SelectionHandleCommand(hit, 0, {}), 10489);
    EXPECT_EQ(SelectionHandleCommand(hit, kKeyShift, {}), 10497);
}

TEST_F(SelectionHandleTest, OtherBoxesStoreTheirLastCornersExchanged)
{
    CTestEntity* box = AddTestEntity(doc, nullptr);
    // The third and fourth points run left to right here, not round the outline as in a picture,
    // so the handles need them swapped back.
    const CPoint3D stored[4] = { { 0, 0, 0 }, { 40, 0, 0 }, { 0, 30, 0 }, { 40, 30, 0 } };
    box->ReplacePoints(stored, 4);
    box->SetPointCount(4);
    box->SetTypeCode(kTextType);
    CPoint3D h[8];
    GetBoxHandlePoints(doc, box->GetID(), h);
    // Corners come first, round the outline, then the middle of the side that follows each corner:
    // handle 7 lies between corners 3 and 0.
    const CPoint3D expected[8] = { { 0, 0, 0 }, { 40, 0, 0 }, { 40, 30, 0 }, { 0, 30, 0 },
        { 20, 0, 0 }, { 40, 15, 0 }, { 20, 30, 0 }, { 0, 15, 0 } };
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(h[i].x, expected[i].x) << i;
        EXPECT_EQ(h[i].y, expected[i].y) << i;
    }
}

TEST_F(SelectionHandleTest, CommandsByHitAndKeys)
{
    const int ctrl = kKeyControl, shift = kKeyShift;
    HandleHitContext openDraw;
    openDraw.isDrawEntity = true;
    openDraw.isOpen = true;
    HandleHitContext line;
    line.typeCode = 1;
    HandleHitContext slant;
    slant.slantRunning = true;
    HandleHitContext solids;
    solids.solidHandles = true;
    HandleHitContext textArt;
    textArt.textArtInnerPoint = true;
    struct Case {
        int hit, keys;
        HandleHitContext context;
        int command;
    };
    // Neighbouring rows differ in one thing to show what decides: hit 2 with Control gives 10626
    // for an open draw entity but 10388 otherwise, and hit 17 starts a command only with
    // solidHandles set.
    const Case cases[] = {
        { 1, 0, {}, 10343 },
        { 1, ctrl, {}, 10341 },
        { 2, ctrl | shift, {}, 10625 },
        { 2, ctrl, openDraw, 10626 },
        { 2, ctrl, {}, 10388 },
        { 3, 0, {}, 10627 },
        { 3, ctrl, openDraw, 10626 },
        { 4, shift, line, 10628 },
        { 4, 0, line, 10388 },
        { 5, ctrl, openDraw, 10626 },
        { 5, shift, line, 10628 },
        { 5, 0, {}, 10627 },
        { 6, ctrl | shift, textArt, 10625 },
        { 6, ctrl | shift, {}, 10388 },
        { 7, 0, {}, 10490 },
        { 13, shift, {}, 10495 },
        { 8, 0, slant, 10504 },
        { 8, 0, {}, 10492 },
        { 14, shift, {}, 10501 },
        { 15, 0, {}, 10902 },
        { 17, 0, {}, 0 },
        { 17, 0, solids, 10160 },
        { 21, 0, solids, 10910 },
        { 0, 0, {}, 0 },
        { 22, 0, solids, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectionHandleCommand(c.hit, c.keys, c.context), c.command)
            << "hit " << c.hit << ", keys " << c.keys;
}

// The reach is measured along each axis, not as a distance: 13, 7 is 3 off both ways, about 4.2 in
// all, and still hits, while 54 is 4 off in x and misses.
TEST_F(SelectionHandleTest, PointHandleWithinThreeUnits)
{
    const CPoint3D line[3] = { { 10, 10, 0 }, { 50, 10, 0 }, { 90, 10, 0 } };
    struct Case {
        int x, y, hit, index;
    };
    const Case cases[] = {
        { 13, 7, kHitEndPoint, 0 },
        { 52, 12, kHitInnerPoint, 1 },
        { 87, 10, kHitEndPoint, 2 },
        { 54, 10, kHitNothing, -1 },
    };
    for (const Case& c : cases) {
        // No case expects 99, so a miss has to write -1 itself to pass.
        int index = 99;
        EXPECT_EQ(FindPointHandle(c.x, c.y, nullptr, line, 3, &index), c.hit) << c.x;
        EXPECT_EQ(index, c.index) << c.x;
    }
}

} // namespace
