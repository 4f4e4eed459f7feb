// The selection frame of an entity: stored corners, handle codes (plain,
// rotated and while Slant runs), frame and distance hit tests, and the
// handles drawn into an image.
#include "../support/test_app_context.h"
#include "../support/test_view_port.h"
#include "document/krd_doc.h"
#include "entities/group.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"
#include "test_entity.h"

#include <gtest/gtest.h>

#include <QImage>

#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Checks where an entity's selection handles lie, which code a point on them yields and which
// pixels they paint. AddFrame puts a FrameEntity into a document whose view maps world units one
// to one to pixels, so expected values are plain coordinates. Hit tests on handles come after
// UpdateScreenFrame, while the drawing tests call DrawSelection on a QImage and read pixels back.
// Handle codes depend on the document's current command as well, and this value stands for Slant
// there.
constexpr WORD kSlant = 10299;
constexpr QRgb kWhite = qRgb(255, 255, 255);
// This and kPaper repeat the two colours ColourHost sets and must change with them. QRgb and
// COLORREF hold red and blue in opposite order, so one constant cannot serve both.
constexpr QRgb kHandleInk = qRgb(255, 0, 0);
constexpr QRgb kPaper = qRgb(255, 255, 0);

// A test entity that keeps CEntity's own frame tests.
class FrameEntity : public CTestEntity {
public:
    using CTestEntity::CTestEntity;
    // The qualified calls go straight to CEntity, past whatever CTestEntity puts in between.
    int HitTest(int x, int y) override { return CEntity::HitTest(x, y); }
    int HitTestHandles(const CPoint3D& p) override { return CEntity::HitTestHandles(p); }
    // Counts the calls and paints nothing, so the pixels that tests read come from the handles
    // alone.
    void DrawReferencePoints(CDC*, CViewPort*, int) override { ++referenceDraws; }
    int referenceDraws = 0;
};

class ColourHost : public TestAppContext {
public:
    ColourHost()
    {
        paperColor = RGB(255, 255, 0);
        selectPointColor = RGB(255, 0, 0);
    }
};

// One active view at the identity: device pixels and world units coincide.
class SelectionFrameTest : public ::testing::Test {
protected:
    SelectionFrameTest()
    {
        doc.SetActiveView(&view);
        doc.AddView(&view);
    }

    // Does the registration by hand, because the entity in the document has to be a FrameEntity.
    FrameEntity* AddFrame(std::vector<CPoint3D> points)
    {
        auto* entity = new FrameEntity(&doc);
        entity->SetTypeCode(kLineType);
        entity->ReplacePoints(points.data(), int(points.size()));
        entity->SetPointCount(short(points.size()));
        CGroup* root = doc.GetRootGroup();
        // One id ties three places together: the entity itself, the document's table and the root
        // group's member list. It is read before RegisterEntity and must be the same in all three.
        const int id = doc.GetNextEntityID();
        entity->SetID(id);
        entity->SetOwnerID(root->GetID());
        doc.RegisterEntity(id, entity);
        root->AddMember(id);
        // The extents are worked out from the points, so this has to follow ReplacePoints.
        entity->RecalcExtents(0, 0);
        entity->SetLayer(BYTE(doc.GetCurrentLayer()));
        return entity;
    }

    // view and host come before doc, so they exist when the document is constructed and are
    // destroyed after it; the document is handed the view's address.
    TestViewPort view;
    ColourHost host;
    CKrdDoc doc;
};

TEST_F(SelectionFrameTest, ScreenFrameHoldsTheBoxCornersInOrder)
{
    FrameEntity* entity = AddFrame({ { 10, 20, 0 }, { 50, 60, 0 } });
    entity->UpdateScreenFrame(view.handle());
    // The order runs round the box from the corner with the smallest x and y, along x first.
    // Handle codes 7, 9, 11 and 13 belong to the corners in this same order.
    const CPoint expected[4] = { { 10, 20 }, { 50, 20 }, { 50, 60 }, { 10, 60 } };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(entity->GetScreenFrame()[i].x, expected[i].x) << i;
        EXPECT_EQ(entity->GetScreenFrame()[i].y, expected[i].y) << i;
    }
}

TEST_F(SelectionFrameTest, HandleCodesOfANarrowFrame)
{
    // 10 wide, 40 high: no top and bottom edge handles.
    FrameEntity* entity = AddFrame({ { 100, 100, 0 }, { 110, 140, 0 } });
    entity->UpdateScreenFrame(view.handle());
    // plain is the code with no command running, slant the one during Slant. A result of 1 means
    // inside the frame but on no handle, 0 a miss. Slant answers just for edge midpoints, here 14
    // on the left and 10 on the right, and reaches further: (104, 112) is 4 across and 8 up from
    // the midpoint (100, 120), which is a plain 1 but a 14 under Slant.
    const struct {
        double x, y;
        int plain, slant;
    } cases[] = {
        { 96, 96, 7, 0 }, // 4 pixels off a corner
        { 95, 96, 0, 0 }, // 5 pixels off
        { 110, 100, 9, 0 },
        { 114, 144, 11, 0 },
        { 100, 140, 13, 0 },
        { 100, 120, 14, 14 },
        { 110, 120, 10, 10 },
        { 104, 112, 1, 14 }, // 8 pixels off the left midpoint
        { 105, 100, 1, 0 }, // the top midpoint of a short edge
        { 105, 140, 1, 0 },
        { 105, 110, 1, 0 }, // inside the frame
        { 120, 120, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        // Set anew for each point, since the case before has left Slant as the current command.
        doc.SetCurrentCommand(0);
        EXPECT_EQ(entity->HitTestHandles(CPoint3D(c.x, c.y, 0)), c.plain);
        doc.SetCurrentCommand(kSlant);
        EXPECT_EQ(entity->HitTestHandles(CPoint3D(c.x, c.y, 0)), c.slant);
    }
}

TEST_F(SelectionFrameTest, RotatedFrameHandlesFollowTheDrawnFrame)
{
    FrameEntity* entity = AddFrame({ { 0, 0, 0 }, { 40, 20, 0 } });
    entity->SetReferencePoint(CPoint3D(20, 10, 0));
    entity->SetAngle(std::numbers::pi / 2);
    entity->UpdateScreenFrame(view.handle());

    // Entries 0 to 3 are the turned corners, 4 repeats the first to close the outline, and 5 to 8
    // are the edge handles.
    CPoint3D frame[9];
    entity->GetSelectionFrame(view.handle(), frame, 9);
    // Corner (0, 0) lies at (-20, -10) from the reference point (20, 10). The quarter turn makes
    // that (-10, 20), so the corner arrives at (10, 30): counter-clockwise as seen on a screen
    // whose y runs down.
    EXPECT_NEAR(frame[0].x, 10.0, 1e-9);
    EXPECT_NEAR(frame[0].y, 30.0, 1e-9);
    EXPECT_EQ(frame[4].x, frame[0].x);
    EXPECT_EQ(frame[4].y, frame[0].y);

    // Codes go round the frame with corners odd and edges even. They stay with the entity's own
    // corners, so the first corner still answers 7 although it has moved.
    const int corners[4] = { 7, 9, 11, 13 };
    const int edges[4] = { 8, 10, 12, 14 };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(entity->HitTestHandles(frame[i]), corners[i]) << "corner " << i;
        EXPECT_EQ(entity->HitTestHandles(frame[5 + i]), edges[i]) << "edge " << i;
    }
    EXPECT_EQ(entity->HitTestHandles(CPoint3D(20, 10, 0)), 1) << "the centre";
    // The unrotated corner lies outside the turned frame.
    EXPECT_EQ(entity->HitTestHandles(CPoint3D(0, 0, 0)), 0);
    // The turned frame covers x 10 to 30 and y -10 to 30. (12, 1) is inside it; (35, 10) is
    // outside, though the unturned box of 40 by 20 would hold it.
    EXPECT_EQ(entity->HitTest(12, 1), 1);
    EXPECT_EQ(entity->HitTest(35, 10), 0);
}

TEST_F(SelectionFrameTest, ClosedGroupAnswersItsFrameHandleFirst)
{
    CGroup* group = AddTestGroup(doc, nullptr, 1);
    // The member is set to answer 5, a code the frame tests here never give, so the result tells
    // who replied. At the corner (40, 40) the group's own 11 wins; in the middle, away from its
    // handles, the member is asked.
    AddTestEntity(doc, group, { { 0, 0, 0 }, { 40, 40, 0 } })->handleCode = 5;
    group->RecalcExtents(0, 0);
    group->UpdateScreenFrame(view.handle());
    EXPECT_EQ(group->HitTestHandles(CPoint3D(40, 40, 0)), 11);
    EXPECT_EQ(group->HitTestHandles(CPoint3D(20, 20, 0)), 5);
}

TEST_F(SelectionFrameTest, DistanceTestsOfThinWideAndInvisibleLines)
{
    FrameEntity* line = AddFrame({ { 0, 0, 0 }, { 100, 0, 0 } });
    // The line runs along y = 0, so y is the distance from it, and the tolerance passed is 5. At
    // thickness 20 the half width is 10, so a point 8 away is on the line and its distance counts
    // as 0. A thin miss reports -1, and line type 99 is never hit and reports 100000.
    const struct {
        const char* name;
        signed char lineType;
        float thickness;
        double y;
        int hit;
        double distance;
    } cases[] = {
        { "thin, within the tolerance", 0, 0.0f, 3, 1, 3.0 },
        { "thin, beyond it", 0, 0.0f, 8, 0, -1.0 },
        { "wide, within half the width", 0, 20.0f, 8, 1, 0.0 },
        { "invisible", 99, 20.0f, 0, 0, 100000.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        line->SetLineType(c.lineType);
        line->SetLineThickness(c.thickness);
        CPoint3D point(50, c.y, 0);
        // Starts at a value that no case expects, so a call that leaves the distance unwritten
        // fails.
        double distance = -2.0;
        EXPECT_EQ(line->HitTestDistance(view.handle(), point, &distance, 5.0), c.hit);
        EXPECT_NEAR(distance, c.distance, 1e-9);
    }
    // The last case left the line invisible, so its type is reset first. Half the width is 10
    // again: 9 hits and 12 misses.
    line->SetLineType(0);
    line->SetLineThickness(20.0f);
    EXPECT_EQ(line->HitTestWideLine(CPoint3D(50, 9, 0), view.handle()), 1);
    EXPECT_EQ(line->HitTestWideLine(CPoint3D(50, 12, 0), view.handle()), 0);
}

TEST_F(SelectionFrameTest, ArrowheadsNeedPointsAStyleAndASize)
{
    FrameEntity* line = AddFrame({ { 0, 0, 0 }, { 10, 0, 0 } });
    // An arrowhead point at either end is enough. A size of 0.01 still counts while 0.005 does
    // not, even with both ends set, and type code 33 has no arrowheads whatever the rest says.
    const struct {
        short start, end;
        double size;
        BYTE type;
        BOOL expected;
    } cases[] = {
        { 1, kNoArrowhead, 1.0, 1, TRUE },
        { kNoArrowhead, 2, 0.01, 1, TRUE },
        { kNoArrowhead, kNoArrowhead, 1.0, 1, FALSE },
        { 1, 1, 0.005, 1, FALSE },
        { 1, 1, 1.0, 33, FALSE },
    };
    for (const auto& c : cases) {
        line->SetArrowheads(c.start, c.end);
        line->SetArrowheadSize(c.size);
        line->SetTypeCode(c.type);
        EXPECT_EQ(line->HasArrowheads(), c.expected) << c.start << " " << c.end << " " << c.size;
    }
}

TEST_F(SelectionFrameTest, DrawnHandlesSitOnCornersAndLongEdges)
{
    // The second frame is 12 wide and 40 high: its top edge is too short for a midpoint handle,
    // its left edge is not, and the reference points are left out as well.
    const struct {
        const char* name;
        int right, bottom;
        bool topMidpoint;
        int referenceDraws;
    } cases[] = {
        { "large frame", 50, 40, true, 1 },
        { "narrow frame", 22, 50, false, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameEntity* entity = AddFrame({ { 10, 10, 0 }, { double(c.right), double(c.bottom), 0 } });
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(kWhite);
        CDC dc;
        dc.AttachImage(&image);
        entity->DrawSelection(&dc, view.handle());

        // The square spans x - 4 .. x + 2 with the pen on its border.
        EXPECT_EQ(image.pixel(6, 6), kHandleInk);
        // For the corner at 10 the square covers 6 to 12: ink at both ends, paper at 10 between
        // them, and 13 already outside.
        EXPECT_EQ(image.pixel(12, 12), kHandleInk);
        EXPECT_EQ(image.pixel(10, 10), kPaper);
        EXPECT_EQ(image.pixel(13, 13), kWhite);
        EXPECT_EQ(image.pixel(c.right, c.bottom), kPaper);
        EXPECT_EQ(image.pixel(6, (10 + c.bottom) / 2), kHandleInk) << "left midpoint";
        // Looks at the top border of a midpoint square. In the narrow frame this is x = 15,
        // between the corner squares at 6 to 12 and 18 to 24, so ink there could come from a
        // midpoint handle alone.
        const int middle = (10 + c.right) / 2;
        EXPECT_EQ(image.pixel(middle - 1, 6) == kHandleInk, c.topMidpoint);
        EXPECT_EQ(entity->referenceDraws, c.referenceDraws);
    }
}

// The handles come out the same whether the context takes them as solid
// rectangles (one to one, copying colours onto a picture) or as outlined
// squares drawn with a pen and a brush (here under a mapping that only
// moves, which keeps the squares): across the picture's and the clip's
// edges, for the first selected entity and the others, and under a mix
// that keeps the outlined squares on both.
struct HandlesCase {
    const char* name;
    CPoint3D from, to;
    bool first;
    int clipRects; // 0: no clip
    int rop2;
};

void PrintTo(const HandlesCase& c, std::ostream* os)
{
    *os << c.name;
}

class HandleSquares : public SelectionFrameTest, public ::testing::WithParamInterface<HandlesCase> {
protected:
    QImage Draw(FrameEntity* entity, bool scalable)
    {
        const HandlesCase& c = GetParam();
        QImage image(64, 64, QImage::Format_RGB32);
        // A gradient gives each pixel a colour of its own, at most 252 per channel, so a mix that
        // depends on the background shows up as well. The test body repeats this formula to count
        // changed pixels, and the two must agree.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                image.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
        CDC dc;
        dc.AttachImage(&image);
        if (scalable) {
            dc.SetMapMode(MM_ANISOTROPIC);
            // Equal window and viewport extents give a scale of 1, so the squares keep their size
            // although the mapping mode is a scalable one.
            dc.SetWindowExt(3, 3);
            dc.SetViewportExt(3, 3);
        }
        CRgn clip;
        if (c.clipRects > 0) {
            // Right and bottom are exclusive: the clip covers x 8 to 29 and y 5 to 43. With the
            // frame corner at (6, 6), whose square spans 2 to 8, a single column of that handle is
            // left.
            clip.CreateRectRgn(8, 5, 30, 44);
            if (c.clipRects > 1) {
                CRgn second;
                second.CreateRectRgn(20, 30, 60, 62);
                // The two rectangles overlap in part, so the union is not itself a rectangle and
                // painting has to respect a clip made of several pieces.
                clip.CombineRgn(&clip, &second, RGN_OR);
            }
            dc.SelectClipRgn(&clip);
        }
        dc.SetROP2(c.rop2);
        entity->DrawSelection(&dc, view.handle());
        dc.SetROP2(R2_COPYPEN);
        // The context's pen and brush are as they were.
        EXPECT_EQ(dc.GetCurrentPen(), dc.SelectStockObject(BLACK_PEN));
        EXPECT_EQ(dc.GetCurrentBrush(), dc.SelectStockObject(WHITE_BRUSH));
        return image;
    }
};

TEST_P(HandleSquares, SolidRectanglesPaintWhatOutlinedSquaresPaint)
{
    const HandlesCase& c = GetParam();
    FrameEntity* entity = AddFrame({ c.from, c.to });
    if (c.first)
        doc.SetFirstSelectedEntity(entity);
    const QImage solid = Draw(entity, false);
    const QImage outlined = Draw(entity, true);
    int changed = 0, differ = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            changed += solid.pixel(x, y) != qRgb(x * 4, y * 4, (x + y) * 2);
            differ += solid.pixel(x, y) != outlined.pixel(x, y);
        }
    // Without this, two pictures on which nothing was painted would count as equal and pass.
    EXPECT_GT(changed, 20);
    EXPECT_EQ(differ, 0);
}

// Tiny is 3 by 1, so its handle squares lie on top of each other, and HalfOutsideThePicture has
// corners at x -2 and y 66 of a 64-pixel image. R2_NOTXORPEN combines with the pixel already
// there, and painting a pixel twice undoes the first pass, so that case also shows how often each
// pixel is touched.
INSTANTIATE_TEST_SUITE_P(Frames, HandleSquares,
    ::testing::Values(
        HandlesCase { "LargeFirst", { 10, 10, 0 }, { 50, 40, 0 }, true, 0, R2_COPYPEN },
        HandlesCase { "LargeOther", { 10, 10, 0 }, { 50, 40, 0 }, false, 0, R2_COPYPEN },
        HandlesCase { "Narrow", { 10, 10, 0 }, { 22, 50, 0 }, false, 0, R2_COPYPEN },
        HandlesCase { "Tiny", { 30, 30, 0 }, { 33, 31, 0 }, false, 0, R2_COPYPEN },
        HandlesCase { "HalfOutsideThePicture", { -2, 1, 0 }, { 62, 66, 0 }, true, 0, R2_COPYPEN },
        HandlesCase { "ClipRect", { 6, 6, 0 }, { 44, 42, 0 }, false, 1, R2_COPYPEN },
        HandlesCase { "TwoClipRects", { 6, 6, 0 }, { 44, 42, 0 }, true, 2, R2_COPYPEN },
        HandlesCase { "NotXorMix", { 10, 10, 0 }, { 50, 40, 0 }, false, 1, R2_NOTXORPEN }),
    [](const ::testing::TestParamInfo<HandlesCase>& info) { return std::string(info.param.name); });

TEST_F(SelectionFrameTest, PointSelectModeMarksTheReferencePoints)
{
    host.pointSelect = 1;
    // A reference into the document's own record, so the two points set here are what
    // DrawSelection finds.
    CHandleRecord& record = *doc.GetHandlePoints();
    record.count = 2;
    record.points[0] = CPoint3D(20, 20, 0);
    record.points[1] = CPoint3D(40, 40, 0);
    FrameEntity* line = AddFrame({ { 0, 0, 0 }, { 60, 60, 0 } });
    line->SetArrowheads(1, kNoArrowhead);
    line->SetArrowheadSize(2.0);
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(kWhite);
    CDC dc;
    dc.AttachImage(&image);
    line->DrawSelection(&dc, view.handle());

    // The border is 5 pixels out from the point (20, 20), with paper just inside it and a smaller
    // inked square at the centre. The second point, (40, 40), is told apart by a cross reaching 7
    // pixels out, past its square.
    EXPECT_EQ(image.pixel(15, 15), kHandleInk);
    EXPECT_EQ(image.pixel(16, 16), kPaper);
    EXPECT_EQ(image.pixel(20, 20), kHandleInk) << "the first point's inner square";
    EXPECT_EQ(image.pixel(36, 36), kPaper);
    EXPECT_EQ(image.pixel(40, 33), kHandleInk) << "the second point's cross";
    EXPECT_EQ(image.pixel(33, 40), kHandleInk);
    // (0, 0) is a corner of the line's box, where an ordinary frame handle would have left paper
    // colour.
    EXPECT_EQ(image.pixel(0, 0), kWhite) << "no frame handles";
    EXPECT_EQ(line->referenceDraws, 1);
}

} // namespace
