// Text Art > Wrap Around Grid in a real drawing window: a shaded box drawn
// with Draw > 3-D Objects > Box and a Text Art word beside it; the word is
// selected with a click on its letters, the command chosen from the menu and
// the box clicked. The word becomes extruded lettering lying on the box's
// front (the screen shows it on the box) and Undo gives the word back in one
// step. A click beside every solid leaves the drawing as it was.
#include "../../support/drawing_window.h"

#include "commands/completion/krd_cmd_save.h"
#include "entities/grid_entity.h"
#include "entities/text_entity.h"
#include "geometry/type_codes.h"

#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kCreateAsWireframe = 10864;
constexpr WORD kCreateShaded = 10866;
constexpr WORD kBox = 10673;
constexpr WORD kEsc = 10070;
constexpr WORD kTextArt = 10110;
constexpr WORD kWrapAroundGrid = 10952;
constexpr WORD kUndo = 57643;

class WrapAroundGridWindow : public test_support::DrawingWindowTest {
protected:
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        Command(kCreateAsWireframe);
        Command(kCreateShaded);
        Command(kBox);
        Drag(QPoint(340, 240), QPoint(560, 360), 6);
        Command(kEsc);
        QApplication::processEvents();
        for (CEntity* entity : Entities())
            if (auto* grid = dynamic_cast<C3DGridEntity*>(entity))
                box = grid;
        ASSERT_TRUE(box);
        // The word, as the Text Art command leaves it, above the box.
        std::vector<CPoint3D> corner { WorldAt(QPoint(360, 100)) };
        const int first = doc->GetNextEntityID();
        ASSERT_EQ(CKrdCmdSave(doc).SaveTextCommand(corner, 1, "HI", kTextArt, 0, 0, 1.0f), 1);
        for (int id = first; id < doc->GetNextEntityID() && !word; ++id)
            if (auto* art = dynamic_cast<CTextEntity*>(doc->GetEntity(id));
                art && art->GetTypeCode() == kTextArtType)
                word = art;
        ASSERT_TRUE(word);
        Command(kEsc);
        CPoint3D low, high;
        word->GetExtents(low, high);
        Click(WidgetAt(CPoint3D((low.x + high.x) / 2, (low.y + high.y) / 2, 0)));
        ASSERT_EQ(doc->GetFirstSelectedEntity(), word);
    }
    // The live 3-D objects other than the box: the lettering.
    std::vector<C3DGridEntity*> Lettering() const
    {
        std::vector<C3DGridEntity*> made;
        for (CEntity* entity : Entities())
            if (auto* grid = dynamic_cast<C3DGridEntity*>(entity); grid && grid != box
                && !grid->IsErased() && grid->GetOwnerGroup() == doc->GetRootGroup())
                made.push_back(grid);
        return made;
    }
    // The live Text Art words.
    int LiveWords() const
    {
        int live = 0;
        for (CEntity* entity : Entities())
            if (auto* art = dynamic_cast<CTextEntity*>(entity);
                art && art->GetTypeCode() == kTextArtType && !art->IsErased())
                ++live;
        return live;
    }
    QImage BoxArea(const QImage& shown) const { return shown.copy(QRect(300, 200, 300, 200)); }

    C3DGridEntity* box = nullptr;
    CTextEntity* word = nullptr;
};

TEST_F(WrapAroundGridWindow, TheWordDroppedOnTheBoxLiesOnItAndUndoGivesItBack)
{
    const QImage plain = BoxArea(Shown());
    Command(kWrapAroundGrid);
    ASSERT_EQ(doc->GetCurrentCommand(), kWrapAroundGrid);
    Click(QPoint(450, 300));
    QApplication::processEvents();
    EXPECT_TRUE(word->IsErased());
    EXPECT_EQ(LiveWords(), 0);
    const std::vector<C3DGridEntity*> lettering = Lettering();
    ASSERT_EQ(lettering.size(), 1u);
    EXPECT_EQ(lettering[0]->GetUserGroup(), 1);
    // The letters stand in front of the box's front face.
    CPoint3D low, high, boxLow, boxHigh;
    lettering[0]->GetExtents(low, high);
    box->GetExtents(boxLow, boxHigh);
    EXPECT_GE(low.z, boxHigh.z - 1e-6);
    WaitForShadedRenders();
    EXPECT_NE(BoxArea(Shown()), plain);

    Command(kUndo);
    EXPECT_EQ(LiveWords(), 1);
    EXPECT_TRUE(Lettering().empty());
    WaitForShadedRenders();
    EXPECT_EQ(BoxArea(Shown()), plain);
}

TEST_F(WrapAroundGridWindow, AClickBesideEverySolidChangesNothing)
{
    const int next = doc->GetNextEntityID();
    Command(kWrapAroundGrid);
    Click(QPoint(760, 500));
    QApplication::processEvents();
    EXPECT_FALSE(word->IsErased());
    EXPECT_TRUE(Lettering().empty());
    for (int id = next; id < doc->GetNextEntityID(); ++id) {
        const CEntity* entity = doc->GetEntity(id);
        EXPECT_TRUE(!entity || entity->IsErased()) << "entity " << id << " left behind";
    }
}

// Extrusion > Depth on the selected word makes extruded lettering of it;
// one Undo gives the word back (the outlines the lettering is made from are
// part of the same step).
TEST_F(WrapAroundGridWindow, ADepthGivenToTheWordIsOneUndoStep)
{
    constexpr WORD kDepth3 = 10724;
    Command(kDepth3);
    QApplication::processEvents();
    ASSERT_EQ(LiveWords(), 0);
    const std::vector<C3DGridEntity*> lettering = Lettering();
    ASSERT_EQ(lettering.size(), 1u);
    // The lettering is one object the user ungroups as a group of their own.
    EXPECT_EQ(lettering[0]->GetUserGroup(), 1);
    Command(kUndo);
    EXPECT_EQ(LiveWords(), 1);
    EXPECT_TRUE(Lettering().empty());
}

} // namespace
