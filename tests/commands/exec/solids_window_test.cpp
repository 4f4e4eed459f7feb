// The 3-D solids in a real drawing window, drawn as a person draws them:
// the command from the menu, a press, a drag and a release. The solid is
// made at the press and sized by the band; its shaded picture is what the
// window shows; Esc during the drag, Undo and Redo, and a saved and reopened
// drawing.
#include "../../support/drawing_window.h"

#include "entities/grid_entity.h"

#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kUndo = 57643;
constexpr WORD kRedo = 57644;
constexpr WORD kRegenerateAllViews = 10350;

struct SolidCommand {
    const char* name;
    WORD id;
    short kind;
};

void PrintTo(const SolidCommand& c, std::ostream* os)
{
    *os << c.name;
}

class SolidWindowTest : public test_support::DrawingWindowTest,
                        public testing::WithParamInterface<SolidCommand> {
protected:
    // What the window shows once View > Regenerate All Views, chosen from
    // the menu, has drawn everything again: what a full redraw shows.
    QImage Regenerated()
    {
        Command(kRegenerateAllViews);
        return Shown();
    }
    C3DGridEntity* OnlySolid()
    {
        const std::vector<CEntity*> list = Entities();
        if (list.size() != 1)
            return nullptr;
        return dynamic_cast<C3DGridEntity*>(list[0]);
    }
    // The pixels where two pictures differ, and the box round them.
    static int Differences(const QImage& a, const QImage& b, QRect* box = nullptr)
    {
        int n = 0;
        QRect around;
        for (int y = 0; y < std::min(a.height(), b.height()); ++y)
            for (int x = 0; x < std::min(a.width(), b.width()); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    ++n;
                    around |= QRect(x, y, 1, 1);
                }
        if (box)
            *box = around;
        return n;
    }
    std::vector<std::vector<CPoint3D>> Profiles(const C3DGridEntity& grid)
    {
        std::vector<std::vector<CPoint3D>> out;
        for (int position = 1; position <= int(grid.GetProfileIDs().size()); ++position)
            if (CEntity* profile = grid.GetProfile(position)) {
                std::vector<CPoint3D> points(std::size_t(profile->GetPointCount()));
                if (!points.empty())
                    profile->GetPoints(points.data(), int(points.size()), 0);
                out.push_back(points);
            }
        return out;
    }
};

TEST_P(SolidWindowTest, DrawnByPressDragAndRelease)
{
    const SolidCommand& c = GetParam();
    const QImage blank = Regenerated();
    const QPoint from(300, 200), to(460, 340);

    // Esc during the drag: the solid made at the press goes with the band.
    Command(c.id);
    Move(from);
    MousePress(from);
    ASSERT_NE(OnlySolid(), nullptr) << "made at the press";
    EXPECT_EQ(OnlySolid()->GetSolidKind(), c.kind);
    Move((from + to) / 2);
    QApplication::processEvents();
    // The band is drawn so that drawing it again takes it away.
    const QImage banded = Shown();
    EXPECT_GT(Differences(banded, blank), 0) << "the band shows";
    view->DrawRubberBand(c.id, view->GetCurrentPoint(), -1);
    view->DrawRubberBand(c.id, view->GetCurrentPoint(), -1);
    QApplication::processEvents();
    EXPECT_EQ(Differences(Shown(), banded), 0);
    Key(Qt::Key_Escape);
    MouseRelease((from + to) / 2);
    QApplication::processEvents();
    EXPECT_TRUE(Entities().empty());
    EXPECT_EQ(Differences(Shown(), blank), 0) << "the band left a trace";
    EXPECT_EQ(Differences(Regenerated(), blank), 0);

    Command(c.id);
    Drag(from, to, 6);
    QApplication::processEvents();
    C3DGridEntity* solid = OnlySolid();
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->GetSolidKind(), c.kind);
    EXPECT_EQ(solid->GetFillKind(), 1);
    // The band's last outline is gone: what shows is the solid as a full
    // repaint draws it.
    const QImage shown = Shown();
    const QImage wireframe = Regenerated();
    EXPECT_EQ(Differences(shown, wireframe), 0);
    QRect drawn;
    EXPECT_GT(Differences(wireframe, blank, &drawn), 200) << "the wireframe shows";
    // Within the dragged box, grown by the tilt and the box's depth.
    const QRect dragged = QRect(from, to).normalized();
    EXPECT_TRUE(dragged.adjusted(-60, -60, 60, 60).contains(drawn))
        << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x" << drawn.height();
    EXPECT_TRUE(drawn.intersects(dragged));
    const auto made = Profiles(*solid);
    ASSERT_FALSE(made.empty());

    Command(kUndo);
    EXPECT_TRUE(Entities().empty());
    EXPECT_EQ(Differences(Shown(), blank), 0);
    Command(kRedo);
    ASSERT_NE(OnlySolid(), nullptr);
    EXPECT_EQ(Differences(Shown(), wireframe), 0);

    const CString path = CString((dir.path() + "/solid.kd").toUtf8().constData());
    ASSERT_TRUE(doc->OnSaveDocument(path));
    CKrdDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path));
    C3DGridEntity* copy = nullptr;
    for (int id : reopened.GetRootGroup()->GetMemberIDs())
        if (auto* grid = dynamic_cast<C3DGridEntity*>(reopened.GetEntity(id));
            grid && !grid->IsErased())
            copy = grid;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSolidKind(), c.kind);
    EXPECT_EQ(copy->GetFillKind(), 1);
    EXPECT_DOUBLE_EQ(copy->GetRotation(0), OnlySolid()->GetRotation(0));
    EXPECT_DOUBLE_EQ(copy->GetRotation(1), OnlySolid()->GetRotation(1));
    const auto again = Profiles(*copy);
    const auto now = Profiles(*OnlySolid());
    ASSERT_EQ(again.size(), now.size());
    for (std::size_t k = 0; k < now.size(); ++k) {
        ASSERT_EQ(again[k].size(), now[k].size());
        for (std::size_t i = 0; i < now[k].size(); ++i) {
            EXPECT_DOUBLE_EQ(again[k][i].x, now[k][i].x);
            EXPECT_DOUBLE_EQ(again[k][i].y, now[k][i].y);
            EXPECT_DOUBLE_EQ(again[k][i].z, now[k][i].z);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Solids, SolidWindowTest,
    testing::Values(SolidCommand { "Sphere", 10676, kGridSphere },
        SolidCommand { "Box", 10673, kGridBox }, SolidCommand { "Donut", 10678, kGridDonut }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
