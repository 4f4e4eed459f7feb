// Editing commands in a real drawing window, given as a person gives them:
// a drawing merged from a file and placed with a click,
// a symbol placed with Load Symbol and mirrored with Selection Mirror, an
// ellipse slanted by a side handle of its frame, a line broken with
// Ctrl and a click in point select mode, a long line cut with Section
// Cutoff, and a selection laid along a line with Select Fit.
#include "../../support/drawing_window.h"
#include "../../support/when_shown.h"

#include "entities/entity_types.h"
#include "geometry/entity_tessellation.h"
#include "geometry/type_codes.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kIdle = 10000;
constexpr WORD kLoadSymbol = 10357;
constexpr WORD kMirror = 10194;
constexpr WORD kSlant = 10299;
constexpr WORD kLine = 10025;
constexpr WORD kCircleEllipse = 10200;
constexpr WORD kSectionCutoff = 10312;
constexpr WORD kSelectFit = 10108;
constexpr WORD kUndo = 57643;

// Types the path into the file dialog once it is up, and opens it.
void WhenFileDialogShownOpen(const QString& path)
{
    test_support::WhenShown<QFileDialog>(
        [path](QFileDialog* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(edit);
            edit->setFocus();
            // Set whole, so that no completion list takes the Return.
            edit->setText(path);
            test_support::UserKeyInto(edit, Qt::Key_Return);
        },
        {}, 5000);
}

std::vector<CPoint3D> PointsOf(const CEntity& entity)
{
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    int n = 0;
    if (!points.empty())
        entity.GetAllPoints(points.data(), &n);
    points.resize(std::size_t(std::max(n, 0)));
    return points;
}

class EditWindowTest : public test_support::DrawingWindowTest {
protected:
    // The window's own profile goes with it; the other tests of the program
    // go on with a temporary one, never the user's.
    void TearDown() override
    {
        DrawingWindowTest::TearDown();
        static QTemporaryDir rest;
        SetProfilePath((rest.path() + "/tessaly.ini").toUtf8().constData());
    }
    void Click(QPoint at, Qt::KeyboardModifiers keys = {})
    {
        DrawingWindowTest::Click(at, keys);
        QApplication::processEvents();
    }
    void Drag(QPoint from, QPoint to)
    {
        Move(from);
        QApplication::processEvents();
        MousePress(from);
        QApplication::processEvents();
        for (int i = 1; i <= 4; ++i) {
            Move(from + (to - from) * i / 4);
            QApplication::processEvents();
        }
        MouseRelease(to);
        QApplication::processEvents();
    }
    void Menu(WORD id)
    {
        Command(id);
        QApplication::processEvents();
    }
    // Every entity of the drawing by id, nested ones too.
    std::map<int, CEntity*> AllEntities() const
    {
        std::map<int, CEntity*> all;
        for (int id = 1; id < doc->GetNextEntityID(); ++id)
            if (CEntity* e = doc->GetEntity(id))
                all[id] = e;
        return all;
    }
    // A group's members that are shown: the saved undo copies of its
    // members are listed too, hidden.
    std::vector<int> LiveMembers(const CGroup& group) const
    {
        std::vector<int> ids;
        for (const int id : group.GetMemberIDs())
            if (const CEntity* e = doc->GetEntity(id); e && !e->IsErased())
                ids.push_back(id);
        return ids;
    }
    std::vector<CPoint3D> Points(int id) const
    {
        const CEntity* entity = doc->GetEntity(id);
        return entity ? PointsOf(*entity) : std::vector<CPoint3D> {};
    }
};

// A drawing of a line and a quarter circle, saved as the symbol the test
// places.
std::string SaveSymbol(const QTemporaryDir& dir)
{
    CKrdDoc symbol;
    CPoint3D line[] = { { 10, 10, 0 }, { 30, 10, 0 } };
    CPoint3D arc[] = { { 20, 20, 0 }, { 30, 20, 0 }, { 20, 30, 0 } };
    symbol.AddEntity(kLineType, line, 2, "");
    symbol.AddEntity(kCircleArcType, arc, 3, "");
    const std::string path = (dir.path() + "/symbol.tsy").toStdString();
    EXPECT_TRUE(symbol.SaveDrawingFile(path.c_str()));
    return path;
}

// Mirror mode 0, in place and as a copy, of a placed symbol: the group
// that owns the symbol's entities is mirrored as one.
class MirrorPlacedSymbol : public EditWindowTest, public ::testing::WithParamInterface<bool> { };

TEST_P(MirrorPlacedSymbol, MirrorsTheGroupAsOne)
{
    const bool copy = GetParam();
    const std::string path = SaveSymbol(dir);
    WhenFileDialogShownOpen(QString::fromStdString(path));
    Menu(kLoadSymbol);
    ASSERT_EQ(doc->GetCurrentCommand(), kLoadSymbol);
    const QPoint placeAt(300, 400);
    // Back from the dialog the drawing cursor waits for the mouse; Insert
    // clicks where the mouse is.
    Move(placeAt);
    QApplication::processEvents();
    Key(Qt::Key_Insert);
    ASSERT_EQ(doc->GetCurrentCommand(), kIdle);

    // The placed symbol is one group that owns the line and the arc.
    const std::vector<CEntity*> top = Entities();
    ASSERT_EQ(top.size(), 1u);
    auto* group = dynamic_cast<CGroup*>(top[0]);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->GetTypeCode(), kGroupTypeCode);
    ASSERT_TRUE(group->GetOwnsMembers());
    ASSERT_EQ(group->GetMemberIDs().size(), 2u);
    const int groupId = group->GetID();
    const int lineId = group->GetMemberIDs()[0];
    const int arcId = group->GetMemberIDs()[1];
    const std::vector<CPoint3D> line = Points(lineId);
    const std::vector<CPoint3D> arc = Points(arcId);
    ASSERT_EQ(line.size(), 2u);
    ASSERT_EQ(arc.size(), 3u);

    // Clear the selection, then pick the group by a click on its line.
    Menu(kIdle);
    Click(QPoint(900, 80));
    ASSERT_FALSE(doc->HasSelection());
    const QPoint onLine = WidgetAt(CPoint3D((line[0].x + line[1].x) / 2, line[0].y, 0));
    Click(onLine);
    ASSERT_TRUE(group->GetMark() & 1);
    ASSERT_EQ(doc->GetHandlePoints()->count, 1);
    const CPoint3D a0 = doc->GetHandlePoints()->points[0];

    app->SetMirrorType(0);
    app->SetMirrorCopy(copy ? 1 : 0);
    const std::size_t steps = doc->GetUndoSteps().size();
    const QPoint mirrorAt(600, 300);
    Menu(kMirror);
    ASSERT_EQ(doc->GetCurrentCommand(), kMirror);
    Click(mirrorAt);
    Click(mirrorAt + QPoint(60, 0));
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    EXPECT_TRUE(messages.requests().empty()) << "no failure box";
    const CPoint3D t = WorldAt(mirrorAt);
    const auto image
        = [&](const CPoint3D& p) { return CPoint3D(t.x - (p.x - a0.x), t.y + (p.y - a0.y), 0.0); };

    // No entity of the group type is anything but a group.
    for (const auto& [id, entity] : AllEntities()) {
        const bool groupType = entity->GetTypeCode() == kGroupTypeCode;
        EXPECT_TRUE(!groupType || dynamic_cast<CGroup*>(entity)) << "entity " << id;
    }

    CGroup* mirrored = group;
    if (copy) {
        // The source stays where it was, selected; the copy is a group of
        // its own that owns copies of both members.
        EXPECT_EQ(Points(lineId)[0].x, line[0].x);
        EXPECT_EQ(Points(arcId)[1].y, arc[1].y);
        EXPECT_TRUE(group->GetMark() & 1);
        const std::vector<CEntity*> after = Entities();
        ASSERT_EQ(after.size(), 2u);
        mirrored = dynamic_cast<CGroup*>(after[1]);
        ASSERT_TRUE(mirrored);
        EXPECT_NE(mirrored->GetID(), groupId);
        EXPECT_TRUE(mirrored->GetOwnsMembers());
        EXPECT_FALSE(mirrored->GetMark() & 1);
    } else {
        EXPECT_EQ(Entities().size(), 1u);
    }
    const std::vector<int> members = LiveMembers(*mirrored);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0] == lineId, !copy);
    const std::vector<CPoint3D> newLine = Points(members[0]);
    const std::vector<CPoint3D> newArc = Points(members[1]);
    ASSERT_EQ(newLine.size(), 2u);
    ASSERT_EQ(newArc.size(), 3u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(newLine[i].x, image(line[i]).x, 1e-9) << i;
        EXPECT_NEAR(newLine[i].y, image(line[i]).y, 1e-9) << i;
    }
    // The arc keeps running counter-clockwise over its mirror image: its
    // ends change places.
    EXPECT_NEAR(newArc[0].x, image(arc[0]).x, 1e-9);
    EXPECT_NEAR(newArc[1].x, image(arc[2]).x, 1e-9);
    EXPECT_NEAR(newArc[1].y, image(arc[2]).y, 1e-9);
    EXPECT_NEAR(newArc[2].x, image(arc[1]).x, 1e-9);
    EXPECT_NEAR(newArc[2].y, image(arc[1]).y, 1e-9);
    // The group's extents follow its members.
    CPoint3D low;
    CPoint3D high;
    mirrored->GetExtents(low, high);
    EXPECT_NEAR(low.x, image(line[1]).x, 1e-6);
    EXPECT_NEAR(high.x, image(line[0]).x, 1e-6);

    // One step, and Undo puts the drawing back.
    EXPECT_EQ(doc->GetUndoSteps().size(), steps + 1);
    Menu(kUndo);
    EXPECT_EQ(Entities().size(), 1u);
    EXPECT_EQ(Entities()[0]->GetID(), groupId);
    EXPECT_NEAR(Points(lineId)[0].x, line[0].x, 1e-9);
    EXPECT_NEAR(Points(arcId)[1].x, arc[1].x, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Copy, MirrorPlacedSymbol, ::testing::Bool(),
    [](const auto& info) { return std::string(info.param ? "AsACopy" : "InPlace"); });

// An ellipse drawn with Circle/Ellipse, picked, and slanted by dragging the
// top side of its frame to the right: it stays an ellipse,
// centred where the slant takes its centre (half the drag, as the bottom
// side stays).
TEST_F(EditWindowTest, SlantingAnEllipseByItsTopSideKeepsItAnEllipse)
{
    Menu(kCircleEllipse);
    Click(QPoint(300, 250));
    Click(QPoint(500, 350));
    ASSERT_EQ(doc->GetCurrentCommand(), kIdle);
    ASSERT_EQ(Entities().size(), 1u);
    CEntity* ellipse = Entities()[0];
    ASSERT_EQ(ellipse->GetTypeCode(), kEllipseType);
    const int id = ellipse->GetID();
    const CPoint3D centre = Points(id)[0];

    // Clear the selection, then pick the ellipse on its right end.
    Menu(kIdle);
    Click(QPoint(900, 80));
    ASSERT_FALSE(doc->HasSelection());
    std::vector<CPoint3D> outline = Points(id);
    int n = int(outline.size());
    TessellateEntity(kEllipseType, outline, &n, view->GetZoomFactor());
    ASSERT_GT(n, 4);
    Click(WidgetAt(outline[std::size_t(n / 4)]));
    ASSERT_TRUE(ellipse->GetMark() & 1);
    // Slant's menu item waits for its handler, so Slant is started as its
    // item is to start it; a press on the top side's handle while it runs
    // gives the handle's command (10503), the drag its point.
    app->StartCommand(*doc, kSlant, 8);
    ASSERT_EQ(doc->GetCurrentCommand(), kSlant);
    CPoint3D frame[15];
    view->GetHandlePointsWorld(frame);
    const QPoint top = WidgetAt(frame[4]);
    const QPoint to = top + QPoint(80, 0);
    Drag(top, to);
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    EXPECT_TRUE(messages.requests().empty()) << "no failure box";

    ellipse = doc->GetEntity(id);
    ASSERT_TRUE(ellipse);
    EXPECT_EQ(ellipse->GetTypeCode(), kEllipseType);
    const std::vector<CPoint3D> refit = Points(id);
    ASSERT_EQ(refit.size(), 7u);
    const double moved = WorldAt(to).x - frame[4].x;
    EXPECT_GT(moved, 1.0);
    const double share = (centre.y - frame[5].y) / (frame[4].y - frame[5].y);
    EXPECT_NEAR(refit[0].x, centre.x + moved * share, 1e-6);
    EXPECT_NEAR(refit[0].y, centre.y, 1e-6);
}

// Ctrl and a click on the picked line break it there: two pieces that meet
// at the click, the second not marked.
TEST_F(EditWindowTest, BreakingALineAtAClickGivesTwoPiecesThatMeetThere)
{
    const QPoint a(200, 400), b(600, 300);
    Menu(kLine);
    Click(a);
    Click(b);
    Key(Qt::Key_Return);
    ASSERT_EQ(doc->GetCurrentCommand(), kIdle);
    ASSERT_EQ(Entities().size(), 1u);
    const int line = Entities()[0]->GetID();
    const std::vector<CPoint3D> before = Points(line);
    ASSERT_EQ(before.size(), 2u);

    // Picking the line alone opens its points.
    Menu(kIdle);
    Click(QPoint(900, 80));
    ASSERT_FALSE(doc->HasSelection());
    Click((3 * a + b) / 4);
    ASSERT_TRUE(doc->GetEntity(line)->GetMark() & 1);
    ASSERT_TRUE(app->GetPointSelectMode());
    const QPoint at = (a + b) / 2;
    Click(at, Qt::ControlModifier);

    EXPECT_TRUE(doc->GetEntity(line)->IsErased());
    const std::vector<CEntity*> pieces = Entities();
    ASSERT_EQ(pieces.size(), 2u);
    const std::vector<CPoint3D> first = Points(pieces[0]->GetID());
    const std::vector<CPoint3D> second = Points(pieces[1]->GetID());
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    // The cut is the click's foot on the line.
    const CPoint3D cut = WorldAt(at);
    EXPECT_NEAR(first[1].x, cut.x, 0.5);
    EXPECT_NEAR(first[1].y, cut.y, 0.5);
    EXPECT_EQ(first[0].x, before[0].x);
    EXPECT_EQ(second[0].x, first[1].x);
    EXPECT_EQ(second[0].y, first[1].y);
    EXPECT_EQ(second[1].x, before[1].x);
    EXPECT_EQ(second[1].y, before[1].y);
    EXPECT_EQ(pieces[1]->GetMark(), 0);
}

// Section Cutoff from the menu and two clicks, on a line longer than one
// line entity holds: the part beyond the box comes in several entities
// that continue one another, and Undo brings the line back whole.
TEST_F(EditWindowTest, SectionCutoffCutsALongLineAndUndoBringsItBack)
{
    const CPoint3D from = WorldAt(QPoint(100, 300));
    const CPoint3D to = WorldAt(QPoint(900, 300));
    std::vector<CPoint3D> points;
    constexpr int kPoints = 12001;
    for (int i = 0; i < kPoints; ++i)
        points.push_back(CPoint3D(from.x + (to.x - from.x) * i / (kPoints - 1), from.y, 0));
    const int line = NewEntity(kLineType, points.data(), kPoints);
    ASSERT_GT(line, 0);
    const int next = doc->GetNextEntityID();

    Menu(kSectionCutoff);
    ASSERT_EQ(doc->GetCurrentCommand(), kSectionCutoff);
    Click(QPoint(150, 250));
    Click(QPoint(200, 350));
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);

    EXPECT_TRUE(doc->GetEntity(line)->IsErased());
    // Every point of the line is on one of the pieces, which run on from
    // one another.
    const std::vector<CEntity*> pieces = Entities();
    ASSERT_GE(pieces.size(), 4u);
    int total = 0;
    for (CEntity* piece : pieces) {
        EXPECT_GE(piece->GetID(), next);
        total += piece->GetPointCount();
    }
    EXPECT_GE(total, kPoints);

    Menu(kUndo);
    const std::vector<CEntity*> back = Entities();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->GetID(), line);
    EXPECT_EQ(back[0]->GetPointCount(), kPoints);
}

} // namespace

// Select Fit from the menu and a click on a guide line: the selected box is
// laid along the guide from its start to its end. A guide of more points
// than a path may have is refused, the failure report says why, and the box
// stays where it was.
TEST_F(EditWindowTest, SelectFitLaysTheSelectionAlongThePickedLine)
{
    const struct {
        const char* name;
        int guidePoints;
        bool fits;
    } cases[]
        = { { "a guide of two points", 2, true }, { "a guide of 1,250 points", 1250, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (CEntity* e : Entities())
            e->SetErased(TRUE);
        const CPoint3D from = WorldAt(QPoint(100, 600));
        const CPoint3D to = WorldAt(QPoint(900, 600));
        std::vector<CPoint3D> guide;
        for (int i = 0; i < c.guidePoints; ++i)
            guide.emplace_back(from.x + (to.x - from.x) * i / (c.guidePoints - 1), from.y, 0);
        ASSERT_GT(NewEntity(kLineType, guide.data(), int(guide.size())), 0);
        std::vector<CPoint3D> box { WorldAt(QPoint(300, 200)), WorldAt(QPoint(500, 200)),
            WorldAt(QPoint(500, 350)), WorldAt(QPoint(300, 350)), WorldAt(QPoint(300, 200)) };
        const int id = NewEntity(kLineType, box.data(), int(box.size()));
        ASSERT_GT(id, 0);

        Menu(kIdle);
        Click(QPoint(950, 80));
        ASSERT_FALSE(doc->HasSelection());
        Click(QPoint(400, 200));
        ASSERT_TRUE(doc->GetEntity(id)->GetMark() & 1);
        const std::size_t boxesBefore = messages.requests().size();
        Menu(kSelectFit);
        ASSERT_EQ(doc->GetCurrentCommand(), kSelectFit);
        // One guide picked, and Enter: a second pick would fit the
        // selection between two lines.
        Click(QPoint(150, 600));
        ASSERT_EQ(doc->GetCurrentCommand(), kSelectFit);
        Key(Qt::Key_Return);

        const std::vector<CPoint3D> after = Points(id);
        ASSERT_EQ(after.size(), box.size());
        double lowX = after[0].x, highX = after[0].x, lowY = after[0].y, highY = after[0].y;
        for (const CPoint3D& p : after) {
            lowX = std::min(lowX, p.x);
            highX = std::max(highX, p.x);
            lowY = std::min(lowY, p.y);
            highY = std::max(highY, p.y);
        }
        if (c.fits) {
            EXPECT_EQ(messages.requests().size(), boxesBefore);
            EXPECT_NEAR(lowX, from.x, 1e-6);
            EXPECT_NEAR(highX, to.x, 1e-6);
            EXPECT_NEAR(lowY, from.y, 1e-6);
        } else {
            // The failure report says why, once.
            ASSERT_EQ(messages.requests().size(), boxesBefore + 1);
            EXPECT_EQ(std::string(messages.requests().back().text.GetString()),
                "Command failed!\nExceed maximum number of points on a line");
            for (std::size_t i = 0; i < box.size(); ++i) {
                EXPECT_EQ(after[i].x, box[i].x);
                EXPECT_EQ(after[i].y, box[i].y);
            }
        }
    }
}

// File > Merge: the drawing chosen in the open dialog follows the cursor
// and lands with its lower corner at the click, as one new group; Undo
// takes it away again.
TEST_F(EditWindowTest, MergePlacesTheChosenDrawingAtTheClickAndUndoRemovesIt)
{
    constexpr WORD kMergeMenu = 10132;
    constexpr WORD kMergePlacement = 10043;
    CPoint3D own[] = { { 0, 0, 0 }, { 5, 5, 0 } };
    ASSERT_NE(NewEntity(kLineType, own, 2), 0);
    const std::string path = SaveSymbol(dir);
    WhenFileDialogShownOpen(QString::fromStdString(path));
    Menu(kMergeMenu);
    ASSERT_EQ(doc->GetCurrentCommand(), kMergePlacement);
    EXPECT_EQ(std::string(app->mergeFilePath.GetString()), path);
    // The frame that follows the cursor is the merged drawing's extent.
    const CHandleRecord& box = *doc->GetPlacementRecord();
    EXPECT_DOUBLE_EQ(box.corners[0].x, 0.0);
    EXPECT_DOUBLE_EQ(box.corners[1].x, 20.0);
    EXPECT_DOUBLE_EQ(box.corners[1].y, 20.0);

    const QPoint placeAt(400, 300);
    Click(placeAt);
    ASSERT_EQ(doc->GetCurrentCommand(), kIdle);
    EXPECT_TRUE(messages.requests().empty()) << "no failure box";
    const std::vector<CEntity*> top = Entities();
    ASSERT_EQ(top.size(), 2u);
    auto* group = dynamic_cast<CGroup*>(top[1]);
    ASSERT_TRUE(group);
    ASSERT_EQ(LiveMembers(*group).size(), 2u);
    // The line started at the drawing's lower corner (10, 10).
    const std::vector<CPoint3D> line = Points(LiveMembers(*group)[0]);
    ASSERT_EQ(line.size(), 2u);
    const CPoint3D at = WorldAt(placeAt);
    EXPECT_NEAR(line[0].x, at.x, 1e-6);
    EXPECT_NEAR(line[0].y, at.y, 1e-6);
    EXPECT_NEAR(line[1].x - line[0].x, 20.0, 1e-6);
    EXPECT_TRUE(group->GetMark() & 1) << "the merged drawing is selected";

    Menu(kUndo);
    const std::vector<CEntity*> left = Entities();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], top[0]);
}

// A Merge whose file is gone, given the way a toolbox button gives it (the
// command started with its file, then the command with source 2), or typed
// without its ending: the box names the path and the command ends with
// nothing added.
TEST_F(EditWindowTest, MergeOfAMissingFileSaysSoAndEndsTheCommand)
{
    constexpr WORD kMergeMenu = 10132;
    struct Case {
        const char* name;
        const char* said;
    };
    const Case cases[] = { { "gone.tsy", "gone.tsy" }, { "gone", "gone.TSY" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = messages.requests().size();
        const std::string path = (dir.path() + "/" + c.name).toStdString();
        ASSERT_TRUE(app->StartCommand(*doc, kMergeMenu, 8));
        doc->SetCommandFilePath(path.c_str());
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(kMergeMenu, 2));
        QApplication::processEvents();
        ASSERT_EQ(messages.requests().size(), before + 1);
        const std::string expected = (dir.path() + "/" + c.said).toStdString() + " was not found!";
        EXPECT_EQ(std::string(messages.requests().back().text.GetString()), expected);
        EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
        EXPECT_TRUE(Entities().empty());
    }
}

// Cancel in Merge's open dialog ends the command quietly.
TEST_F(EditWindowTest, MergeCancelledInTheOpenDialogEndsQuietly)
{
    test_support::WhenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); }, {}, 5000);
    Menu(10132);
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    EXPECT_TRUE(messages.requests().empty());
    EXPECT_TRUE(Entities().empty());
}
