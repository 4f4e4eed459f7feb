// Groups on the screen: regions and cookie cuts, screen rectangles,
// invalidation, hit tests and the drawn cookie cut.
#include "../support/test_view_port.h"
#include "document/krd_doc.h"
#include "entities/group.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "test_entity.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

// Checks how a group turns its members into screen shapes: the region of a cookie cut or a plain
// group, the rectangle to repaint, the answer to a hit test and the drawn pixels. The fixture
// joins one document to one test view, and its helpers build the two shapes that several cases
// share. Calls that need a view map the members through it, so changing its scroll or zoom, or
// taking it out of the document, changes what they return. Screen rectangles are expected in
// device pixels with the group's margins included.
constexpr CRect kNoRect { 30000, 30000, -30000, -30000 };

void ExpectRect(const CRect& rect, int left, int top, int right, int bottom)
{
    EXPECT_EQ(rect.left, left);
    EXPECT_EQ(rect.top, top);
    EXPECT_EQ(rect.right, right);
    EXPECT_EQ(rect.bottom, bottom);
}

// A drawing with one active view at the identity, so device pixels and world
// units coincide.
class GroupRegionTest : public ::testing::Test {
protected:
    GroupRegionTest()
    {
        doc.SetActiveView(&view);
        doc.AddView(&view);
    }

    // A closed cookie-cut group: the cut-out (0,0)-(20,20) less a hole
    // (5,5)-(10,10).
    CGroup* AddCookieCut()
    {
        CGroup* group = AddTestGroup(doc, nullptr, 1);
        group->SetCookieCut(1);
        group->SetFillKind(1);
        cutOut = AddTestEntity(doc, group, { { 0, 0, 0 }, { 20, 20, 0 } });
        // Fill kind 98 singles out the cut-out; the other member has no such mark and is taken
        // away from it.
        cutOut->SetFillKind(98);
        hole = AddTestEntity(doc, group, { { 5, 5, 0 }, { 10, 10, 0 } });
        return group;
    }

    // A closed group of two boxes, (0,0)-(4,4) and (10,10)-(14,14), each in a
    // closed group of its own.
    CGroup* AddNestedBoxes()
    {
        CGroup* group = AddTestGroup(doc, nullptr, 1);
        for (double at : { 0.0, 10.0 }) {
            CGroup* inner = AddTestGroup(doc, group, 1);
            AddTestEntity(doc, inner, { { at, at, 0 }, { at + 4, at + 4, 0 } });
            // The inner group is settled first because the outer one gathers its extents from its
            // members.
            inner->RecalcExtents(0, 0);
        }
        group->RecalcExtents(0, 0);
        return group;
    }

    // Declared before the document so that it is destroyed after it; the document is given a
    // pointer to this view.
    TestViewPort view;
    CKrdDoc doc;
    // AddCookieCut sets both pointers anew, so they refer to the members of the latest group it
    // built.
    CTestEntity* cutOut = nullptr;
    CTestEntity* hole = nullptr;
};

} // namespace

TEST_F(GroupRegionTest, CookieCutRegionIsTheCutOutLessTheOthers)
{
    CGroup* group = AddCookieCut();
    const CRgn* region = group->BuildScreenRegion(nullptr, view.handle());
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(region->PtInRegion(2, 2));
    EXPECT_FALSE(region->PtInRegion(7, 7));
    EXPECT_FALSE(region->PtInRegion(25, 2));

    // A built region holds for one view at one zoom. Another view's handle, or a new zoom in the
    // same view, makes it out of date.
    EXPECT_EQ(group->IsRegionCurrent(view.handle()), 1);
    TestViewPort other;
    EXPECT_EQ(group->IsRegionCurrent(other.handle()), 0);
    view.zoom = 2.0;
    EXPECT_EQ(group->IsRegionCurrent(view.handle()), 0);
}

TEST_F(GroupRegionTest, PlainGroupFillRegionUnitesItsMembers)
{
    CGroup* group = AddNestedBoxes();
    CRgn region;
    EXPECT_EQ(group->BuildFillRegion(&region, view.handle()), 1);
    EXPECT_TRUE(region.PtInRegion(2, 2));
    EXPECT_TRUE(region.PtInRegion(12, 12));
    // (7,7) is inside the group's extents, (0,0)-(14,14), but in neither box, so a region made
    // from the extents alone would fail here.
    EXPECT_FALSE(region.PtInRegion(7, 7));
}

TEST_F(GroupRegionTest, CookieCutExtentsAreTheRegionsBox)
{
    CGroup* group = AddCookieCut();
    group->RecalcExtents(0, 0);
    CPoint3D minimum, maximum;
    group->GetExtents(minimum, maximum);
    EXPECT_DOUBLE_EQ(minimum.x, 0.0);
    EXPECT_DOUBLE_EQ(minimum.y, 0.0);
    EXPECT_DOUBLE_EQ(maximum.x, 20.0);
    EXPECT_DOUBLE_EQ(maximum.y, 20.0);

    doc.RemoveView(&view); // a drawing without a view has no active view
    group->RecalcExtents(0, 0);
    group->GetExtents(minimum, maximum);
    // The box comes from the region, which takes a view to build. Without one the extents are left
    // inverted, minimum above maximum, which stands for no extents.
    EXPECT_GT(minimum.x, maximum.x);
}

TEST_F(GroupRegionTest, HitTestAsksTheRegionOrTheMembers)
{
    CGroup* cookie = AddCookieCut();
    cookie->RecalcExtents(0, 0);
    CGroup* boxes = AddNestedBoxes();
    CGroup* open = AddTestGroup(doc, nullptr, 0);
    AddTestEntity(doc, open, { { 0, 0, 0 }, { 4, 4, 0 } });
    open->RecalcExtents(0, 0);
    const struct {
        const char* name;
        CGroup* group;
        int x, y, hit;
    } cases[] = {
        { "cut-out", cookie, 2, 2, 1 },
        { "hole", cookie, 7, 7, 0 },
        { "outside the cookie cut", cookie, 30, 30, 0 },
        { "a member", boxes, 12, 12, 1 },
        { "between the members", boxes, 7, 7, 0 },
        { "an open group's member", open, 2, 2, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.group->HitTest(c.x, c.y), c.hit);
    }
    doc.RemoveView(&view); // a drawing without a view has no active view
    // The same point hit a member in the table above; with no active view the answer is 0.
    EXPECT_EQ(boxes->HitTest(12, 12), 0);
}

TEST_F(GroupRegionTest, HandlesComeFromClosedGroupsOnly)
{
    CGroup* open = AddTestGroup(doc, nullptr, 0);
    CGroup* closed = AddTestGroup(doc, nullptr, 1);
    for (CGroup* group : { open, closed }) {
        AddTestEntity(doc, group, { { 0, 0, 0 } });
        // Code 7 is set on the second member only, so a 7 returned by the group must have come
        // from that member.
        AddTestEntity(doc, group, { { 1, 1, 0 } })->handleCode = 7;
    }
    EXPECT_EQ(open->HitTestHandles(CPoint3D(1, 1, 0)), 0);
    EXPECT_EQ(closed->HitTestHandles(CPoint3D(1, 1, 0)), 7);

    CGroup* cookie = AddCookieCut();
    // No handle code was set on these members: the 1 is the cookie cut's own answer for a point in
    // its region, here in the cut-out and clear of the hole.
    EXPECT_EQ(cookie->HitTestHandles(CPoint3D(15.2, 3.1, 0)), 1);
    EXPECT_EQ(cookie->HitTestHandles(CPoint3D(30, 30, 0)), 0);
}

TEST_F(GroupRegionTest, ComputedScreenRectFromExtentsAndFrame)
{
    CGroup* group = AddTestGroup(doc, nullptr, 1);
    group->SetExtents(CPoint3D(0, 0, 0), CPoint3D(10, 5, 0));
    view.scroll = CPoint(3, 4);

    CRect rect = kNoRect;
    group->GetScreenRect(&rect, view.handle(), 1);
    // The extents (0,0)-(10,5) less the scroll (3,4) give (-3,-4)-(7,1), and a margin of 2 on each
    // side makes (-5,-6)-(9,3).
    ExpectRect(rect, -5, -6, 9, 3);
    // Without a view the active one maps the corners, with no scroll.
    group->GetScreenRect(&rect, nullptr, 1);
    ExpectRect(rect, -2, -2, 12, 7);

    // A quarter turn about the origin turns the frame (10,2) to (2,-10).
    group->SetFrameBox(CPoint3D(0, 0, 0), CPoint3D(10, 2, 0));
    group->SetAngle(std::numbers::pi / 2);
    view.scroll = CPoint();
    group->GetScreenRect(&rect, nullptr, 1);
    // Only the top changes, from -2 to -10: the turned corner joins the rectangle after the margin
    // was added and gets no margin itself.
    ExpectRect(rect, -2, -10, 12, 7);

    doc.RemoveView(&view); // a drawing without a view has no active view
    // Distinct values show that without a view the caller's rectangle is left untouched, so the
    // caller must set it beforehand.
    rect = CRect(1, 2, 3, 4);
    group->GetScreenRect(&rect, nullptr, 1);
    ExpectRect(rect, 1, 2, 3, 4);
}

TEST_F(GroupRegionTest, GatheredScreenRectUnitesLiveMembers)
{
    CGroup* group = AddNestedBoxes();
    CRect rect = kNoRect;
    group->GetScreenRect(&rect, view.handle(), 0);
    ExpectRect(rect, -2, -2, 16, 16);

    doc.GetEntity(group->GetMemberIDs()[1])->SetErased(TRUE);
    // The rectangle still holds the larger result, so the smaller one shows that the call starts
    // afresh instead of growing what it is handed.
    group->GetScreenRect(&rect, view.handle(), 0);
    ExpectRect(rect, -2, -2, 6, 6);

    CGroup* empty = AddTestGroup(doc, nullptr, 1);
    empty->GetScreenRect(&rect, view.handle(), 0);
    ExpectRect(rect, 30000, 30000, -30000, -30000);

    CGroup* cookie = AddCookieCut();
    cookie->GetScreenRect(&rect, view.handle(), 0);
    ExpectRect(rect, -2, -2, 22, 22);
}

TEST_F(GroupRegionTest, InvalidationCoversRectAndBoxInEveryView)
{
    TestViewPort scrolled;
    scrolled.scroll = CPoint(5, 5);
    doc.AddView(&scrolled);
    CGroup* group = AddTestGroup(doc, nullptr, 1);
    group->SetExtents(CPoint3D(0, 0, 0), CPoint3D(10, 10, 0));

    const CPoint3D box[2] = { CPoint3D(20, 20, 0), CPoint3D(30, 30, 0) };
    group->InvalidateInViews(box, 1);
    ASSERT_EQ(view.invalidated.size(), 1u);
    // The extents with their margin of 2 are (-2,-2)-(12,12). United with the box they reach
    // (30,30), and a further 6 on each side gives (-8,-8)-(36,36).
    ExpectRect(view.invalidated[0], -8, -8, 36, 36);
    ASSERT_EQ(scrolled.invalidated.size(), 1u);
    // The same rectangle less this view's own scroll of 5.
    ExpectRect(scrolled.invalidated[0], -13, -13, 31, 31);
    EXPECT_EQ(view.updates, 1);
    EXPECT_EQ(scrolled.updates, 1);
    EXPECT_EQ(doc.GetUpdatingViews(), 0);

    // A shadow grows the rectangle by its larger side, and without the update
    // flag nothing is repainted at once.
    view.invalidated.clear();
    // The local view is destroyed before the fixture's document, so it must leave the view list
    // before the test ends.
    doc.RemoveView(&scrolled);
    group->SetShadowStyle(1);
    group->InvalidateInViews(nullptr, 0);
    ASSERT_EQ(view.invalidated.size(), 1u);
    // Without a box the rectangle is (-8,-8)-(18,18), 26 on a side, and growing it by 26 gives
    // (-34,-34)-(44,44). The shadow's share is thus measured after the margins.
    ExpectRect(view.invalidated[0], -34, -34, 44, 44);
    EXPECT_EQ(scrolled.invalidated.size(), 1u); // removed, so not asked again
    EXPECT_EQ(view.updates, 1);
}

TEST_F(GroupRegionTest, DrawnCookieCutFillsAndFramesTheRegion)
{
    constexpr COLORREF kInk = RGB(200, 0, 0);
    const struct {
        const char* name;
        BYTE fillKind;
        signed char lineType;
        int erase;
        QRgb inside, edge;
    } cases[] = {
        { "filled and framed", 1, 0, 0, qRgb(200, 0, 0), qRgb(200, 0, 0) },
        { "framed only", 0, 0, 0, qRgb(0, 0, 255), qRgb(200, 0, 0) },
        { "invisible frame", 0, 99, 0, qRgb(0, 0, 255), qRgb(0, 0, 255) },
        { "erased in the paper colour", 1, 0, 1, qRgb(255, 255, 255), qRgb(255, 255, 255) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CGroup* group = AddCookieCut();
        // Colour and line type are taken from the cut-out, but the fill kind from the group.
        cutOut->SetColor(kInk);
        cutOut->SetLineType(c.lineType);
        group->SetFillKind(c.fillKind);
        QImage image(24, 24, QImage::Format_RGB32);
        image.fill(qRgb(0, 0, 255));
        CDC dc;
        dc.AttachImage(&image);
        group->Draw(&dc, view.handle(), c.erase, 1);
        EXPECT_EQ(image.pixel(3, 3), c.inside);
        // (0,10) is on the cut-out's left edge, where only the frame tells "framed only" from
        // "invisible frame".
        EXPECT_EQ(image.pixel(0, 10), c.edge);
        EXPECT_EQ(image.pixel(7, 7), qRgb(0, 0, 255)) << "the hole stays open";
        EXPECT_EQ(image.pixel(22, 22), qRgb(0, 0, 255));
    }
}
