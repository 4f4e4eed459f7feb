// The document's spatial index in a real drawing window: after every change a
// person makes (drawing, a drag, Undo, Redo, erasing, grouping, arrowheads)
// the index offers every entity whose screen rectangle meets a point, in the
// order of the whole walk, and the picks and the window select that ask it
// choose what the whole walk chooses.
#include "../support/drawing_window.h"
#include "document/entity_walker.h"
#include "entities/draw_entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kIdle = 10000;
constexpr WORD kUndo = 57643;
constexpr WORD kRedo = 57644;
constexpr WORD kSelectAll = 10133;
constexpr WORD kSlant = 10299;
constexpr WORD kRegenerateAllViews = 10350;

double Planar(const CPoint3D& a, const CPoint3D& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

class SpatialIndex : public test_support::DrawingWindowTest {
protected:
    // The view's own point (client plus scroll) under a widget position.
    CPoint DeviceAt(QPoint at) const
    {
        const CPoint client = ClientAt(at);
        const CPoint scroll = view->GetScrollPosition();
        return CPoint(client.x + scroll.x, client.y + scroll.y);
    }
    // A line between two widget positions.
    int Line(QPoint a, QPoint b)
    {
        CPoint3D points[2] = { WorldAt(a), WorldAt(b) };
        return NewEntity(kLineType, points, 2);
    }

    // Every entity the whole walk gives whose screen rectangle in the view
    // holds the client point, in walk order.
    std::vector<int> Truth(CPoint at)
    {
        std::vector<int> ids;
        CEntityWalker walk(doc, doc->GetRootGroup(), FALSE, CKrdDoc::kWalkSkipClosedGroups, view);
        while (CEntity* entity = doc->NextWalkEntity()) {
            CRect rect(0, 0, 0, 0);
            entity->GetScreenRect(&rect, view, 1);
            if (rect.PtInRect(at))
                ids.push_back(entity->GetID());
        }
        return ids;
    }

    // The same walk narrowed to the index's candidates.
    std::vector<int> Narrowed(CPoint at, bool* narrowed)
    {
        const auto candidates
            = doc->CollectRootCandidates(nullptr, view, CRect(at.x, at.y, at.x, at.y));
        *narrowed = candidates.has_value();
        std::vector<int> ids;
        CEntityWalker walk(
            doc, doc->GetRootGroup(), FALSE, CKrdDoc::kWalkSkipClosedGroups, view, candidates);
        while (CEntity* entity = doc->NextWalkEntity()) {
            CRect rect(0, 0, 0, 0);
            entity->GetScreenRect(&rect, view, 1);
            if (rect.PtInRect(at))
                ids.push_back(entity->GetID());
        }
        return ids;
    }

    // The topmost entity the whole walk hits, as a pick with nothing
    // selected chooses it.
    int TopmostHit(CPoint at)
    {
        doc->BeginEntityWalk(
            doc->GetRootGroup(), FALSE, CKrdDoc::kWalkSkipClosedGroups, nullptr, TRUE);
        int picked = -1;
        while (CEntity* entity = doc->NextWalkEntity()) {
            if (entity->IsOnEditableLayer() && entity->HitTest(at.x, at.y)) {
                picked = entity->GetID();
                break;
            }
        }
        doc->EndEntityWalk(nullptr);
        return picked;
    }

    // Over a grid of the window: the index leaves out nothing and the pick
    // that asks it answers as the whole walk does.
    void ExpectIndexAgrees(const std::string& step)
    {
        SCOPED_TRACE(step);
        doc->DeselectAll(0);
        int looked = 0;
        for (int y = 100; y <= 500; y += 7) {
            for (int x = 100; x <= 700; x += 7) {
                const CPoint at = DeviceAt(QPoint(x, y));
                bool narrowed = false;
                const std::vector<int> truth = Truth(at);
                ASSERT_EQ(Narrowed(at, &narrowed), truth) << "at " << x << ", " << y;
                EXPECT_TRUE(narrowed);
                ASSERT_EQ(doc->PickEntity(at.x, at.y, nullptr, 0), TopmostHit(at))
                    << "at " << x << ", " << y;
                looked += truth.empty() ? 0 : 1;
            }
        }
        EXPECT_GT(looked, 0);
    }

    std::set<int> Selected() const
    {
        std::set<int> ids;
        for (CEntity* entity : Entities())
            if (entity->GetMark() & 1)
                ids.insert(entity->GetID());
        return ids;
    }
};

struct Step {
    const char* name;
    std::function<void(std::vector<int>&)> act;
};

} // namespace

TEST_F(SpatialIndex, OffersWhatTheWholeWalkFindsAfterEveryChange)
{
    std::vector<int> lines;
    for (int i = 0; i < 8; ++i)
        lines.push_back(Line(QPoint(150 + 60 * i, 150 + 20 * i), QPoint(190 + 60 * i, 420)));
    Command(kIdle);
    ExpectIndexAgrees("drawn");

    const Step steps[] = {
        { "a line dragged away",
            [this](std::vector<int>& ids) {
                Click(QPoint(170, 285));
                QApplication::processEvents();
                ASSERT_TRUE(doc->HasSelection());
                ASSERT_EQ(doc->GetFirstSelectedEntity()->GetID(), ids[0]);
                Drag(QPoint(180, 352), QPoint(620, 160));
                QApplication::processEvents();
            } },
        { "the drag undone",
            [this](std::vector<int>&) {
                Command(kUndo);
                QApplication::processEvents();
            } },
        { "the drag redone",
            [this](std::vector<int>&) {
                Command(kRedo);
                QApplication::processEvents();
            } },
        { "a line moved by the document",
            [this](std::vector<int>& ids) {
                doc->GetEntity(ids[3])->Move(CPoint3D(-40.0, 25.0, 0.0), 0);
            } },
        { "a line erased",
            [this](std::vector<int>& ids) { doc->GetEntity(ids[4])->SetErased(TRUE); } },
        { "a line added over the others",
            [this](std::vector<int>& ids) {
                ids.push_back(Line(QPoint(120, 300), QPoint(680, 310)));
            } },
        { "arrowheads on a line",
            [this](std::vector<int>& ids) {
                CEntity* line = doc->GetEntity(ids[5]);
                line->SetArrowheadSize(60.0);
                line->SetArrowheads(1, 1);
            } },
        { "two lines grouped",
            [this](std::vector<int>& ids) {
                CDrawEntity params;
                params.SetTypeCode(kGroupTypeCode);
                CGroup* group = doc->AddGroup(&params, nullptr);
                ASSERT_TRUE(group);
                for (int id : { ids[6], ids[7] }) {
                    doc->GetRootGroup()->RemoveChildID(id);
                    doc->GetEntity(id)->SetOwnerID(group->GetID());
                    group->AddChildID(id);
                }
                group->RecalcExtents(1, 0);
            } },
    };
    for (const Step& step : steps) {
        step.act(lines);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
        ExpectIndexAgrees(step.name);
        if (HasFatalFailure())
            return;
    }
}

TEST_F(SpatialIndex, ClickAndWindowSelectChooseWhatTheWholeWalkChooses)
{
    std::vector<int> lines;
    for (int i = 0; i < 6; ++i)
        lines.push_back(Line(QPoint(150 + 70 * i, 200), QPoint(200 + 70 * i, 260)));
    Command(kIdle);
    // A click on the third line selects it alone.
    Click(QPoint(325, 230));
    QApplication::processEvents();
    EXPECT_EQ(Selected(), (std::set<int> { lines[2] }));

    // A window around the second to the fourth selects exactly those whose
    // rectangles lie inside it.
    Click(QPoint(600, 600));
    QApplication::processEvents();
    EXPECT_TRUE(Selected().empty());
    const QPoint from(205, 150);
    const QPoint to(420, 320);
    std::set<int> inside;
    const CPoint a = DeviceAt(from);
    const CPoint b = DeviceAt(to);
    for (CEntity* entity : Entities()) {
        CRect rect(0, 0, 0, 0);
        entity->GetScreenRect(&rect, view, 1);
        if (rect.left >= std::min(a.x, b.x) && rect.right <= std::max(a.x, b.x)
            && rect.top >= std::min(a.y, b.y) && rect.bottom <= std::max(a.y, b.y))
            inside.insert(entity->GetID());
    }
    EXPECT_EQ(inside, (std::set<int> { lines[1], lines[2], lines[3] }));
    Drag(from, to);
    QApplication::processEvents();
    EXPECT_EQ(Selected(), inside);
}

// A press or a move over a large selection asks the index for the entities
// near the point: over a grid of the window and around the handles, the
// frame handle it finds (its code and entity) is the one testing every
// selected entity in turn finds, with turned, shadowed, wide, filled and
// arrowed entities among them.
TEST_F(SpatialIndex, AHandleOfALargeSelectionIsTheOneEveryEntityTestedInTurnGives)
{
    std::vector<int> lines;
    for (int i = 0; i < 90; ++i)
        lines.push_back(
            Line(QPoint(120 + 6 * i, 140 + (i % 9) * 30), QPoint(150 + 6 * i, 160 + (i % 7) * 40)));
    CEntity* turned = doc->GetEntity(lines[10]);
    turned->SetReferencePoint(WorldAt(QPoint(200, 200)));
    turned->SetAngle(0.6);
    doc->GetEntity(lines[20])->SetShadowStyle(1);
    doc->GetEntity(lines[30])->SetLineThickness(
        float(Planar(WorldAt(QPoint(0, 0)), WorldAt(QPoint(12, 0)))));
    CEntity* arrowed = doc->GetEntity(lines[40]);
    arrowed->SetArrowheadSize(60.0);
    arrowed->SetArrowheads(1, 1);
    CPoint3D square[5] = { WorldAt(QPoint(500, 420)), WorldAt(QPoint(640, 420)),
        WorldAt(QPoint(640, 520)), WorldAt(QPoint(500, 520)), WorldAt(QPoint(500, 420)) };
    const int filled = NewEntity(kLineType, square, 5);
    ASSERT_GT(filled, 0);
    doc->GetEntity(filled)->SetFillKind(1);
    Command(kIdle);
    // The entities were changed behind the window's back: the user has the
    // drawing drawn (View > Regenerate All Views).
    Command(kRegenerateAllViews);
    const QImage before = Shown();
    // Select All by its key shows every handle at once: the picture is a
    // full redraw's, and not the one before.
    KeyCommand(kSelectAll);
    QApplication::processEvents();
    ASSERT_EQ(int(Selected().size()), int(lines.size()) + 1);
    ASSERT_EQ(app->GetPointSelectMode(), 0);
    const QImage shown = Shown();
    EXPECT_NE(shown, before);
    Command(kRegenerateAllViews);
    EXPECT_EQ(shown, Shown());
    // A coarse grid of the window, and rings around the handles of the
    // unusual entities and of a few plain lines, out to past their reach.
    std::vector<POINT> points;
    for (int y = 110; y <= 560; y += 7) {
        for (int x = 100; x <= 700; x += 7) {
            const CPoint3D world = WorldAt(QPoint(x, y));
            POINT device {};
            view->WorldToDevicePoints(&world, &device, 1);
            points.push_back(device);
        }
    }
    const auto ring = [&](const CPoint3D& world) {
        POINT centre {};
        view->WorldToDevicePoints(&world, &centre, 1);
        for (int dy = -13; dy <= 13; dy += 2)
            for (int dx = -13; dx <= 13; dx += 2)
                points.push_back(POINT { centre.x + dx, centre.y + dy });
    };
    for (const int id :
        { lines[10], lines[20], lines[30], lines[40], filled, lines[0], lines[55] }) {
        CEntity* entity = doc->GetEntity(id);
        ASSERT_TRUE(entity) << id;
        // The four corners, the first again, and the middles of the edges.
        CPoint3D frame[9];
        entity->GetSelectionFrame(view, frame, 9);
        for (const CPoint3D& handle : frame)
            ring(handle);
    }
    CPoint3D arrowHandle;
    static_cast<CDrawEntity*>(arrowed)->GetArrowheadHandlePoint(&arrowHandle);
    ring(arrowHandle);

    const auto expectSame = [&](const char* step) {
        int answered = 0;
        for (const POINT& at : points) {
            // The device point the test takes the world point back to.
            CPoint3D world = view->DeviceToWorldPoint(CPoint3D(at.x, at.y, 0.0));
            POINT device {};
            view->WorldToDevicePoints(&world, &device, 1);
            int expected = 0;
            CEntity* expectedEntity = nullptr;
            for (CEntity* entity : Entities()) {
                if (!(entity->GetMark() & 1))
                    continue;
                if (const int code = entity->HitTestWorld(CPoint3D(device.x, device.y, 0.0))) {
                    expected = code;
                    expectedEntity = entity;
                    break;
                }
            }
            int id = -1, index = -1, member = 0;
            const int code = doc->HitTestSelectionHandle(view, &world, &id, &index, &member);
            if (code != expected || doc->GetHitEntity() != expectedEntity) {
                ADD_FAILURE() << step << " at " << device.x << ", " << device.y << ": code " << code
                              << " for " << expected;
                return -1;
            }
            answered += code != 0 ? 1 : 0;
        }
        return answered;
    };
    EXPECT_GT(expectSame("idle"), 100);
    // Slant widens every handle's reach to 8 units, turned with its entity.
    Command(kSlant);
    QApplication::processEvents();
    ASSERT_EQ(doc->GetCurrentCommand(), kSlant);
    EXPECT_GT(expectSame("slant"), 100);
}
