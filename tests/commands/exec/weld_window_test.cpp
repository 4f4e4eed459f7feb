// Weld Two in a real drawing window: the command from the menu, a click on
// each of two overlapping squares, and the picture before and after, and
// after Undo.
#include "../../support/drawing_window.h"

#include "geometry/type_codes.h"

#include <QTemporaryDir>

#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kIdle = 10000;
constexpr WORD kWeldTwo = 10473;
constexpr WORD kUndo = 57643;
constexpr WORD kRegenerateAllViews = 10350;

class WeldWindowTest : public test_support::DrawingWindowTest {
protected:
    void TearDown() override
    {
        DrawingWindowTest::TearDown();
        static QTemporaryDir rest;
        SetProfilePath((rest.path() + "/tessaly.ini").toUtf8().constData());
    }
    // What the window shows once View > Regenerate All Views, chosen from
    // the menu, has drawn everything again: what a full redraw shows.
    QImage Regenerated()
    {
        Command(kRegenerateAllViews);
        return Shown();
    }
    int Square(QPoint from, QPoint to)
    {
        const CPoint3D a = WorldAt(from);
        const CPoint3D b = WorldAt(to);
        std::vector<CPoint3D> points { { a.x, a.y, 0 }, { b.x, a.y, 0 }, { b.x, b.y, 0 },
            { a.x, b.y, 0 }, { a.x, a.y, 0 } };
        const int id = NewEntity(kLineType, points.data(), int(points.size()));
        // Outlines only, so that the picture shows which sides are left.
        doc->SetEntityFillMode(id, 0);
        return id;
    }
    // Whether anything is drawn within two pixels of the point.
    static bool Inked(const QImage& picture, QPoint at)
    {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (qGray(picture.pixel(at + QPoint(dx, dy))) < 128)
                    return true;
        return false;
    }
};

TEST_F(WeldWindowTest, TwoClicksWeldTwoSquaresAndUndoBringsThemBack)
{
    const int first = Square(QPoint(200, 200), QPoint(400, 400));
    const int second = Square(QPoint(300, 300), QPoint(500, 500));
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    // Inside the union: a side of each square that the weld takes away.
    const QPoint innerA(400, 350);
    const QPoint innerB(350, 300);
    // On the outline that stays.
    const QPoint outer(200, 300);
    const QImage before = Regenerated();
    ASSERT_TRUE(Inked(before, innerA));
    ASSERT_TRUE(Inked(before, innerB));
    ASSERT_TRUE(Inked(before, outer));

    Command(kWeldTwo);
    QApplication::processEvents();
    ASSERT_EQ(doc->GetCurrentCommand(), kWeldTwo);
    Click(QPoint(200, 250));
    QApplication::processEvents();
    Click(QPoint(500, 450));
    QApplication::processEvents();
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);

    const std::vector<CEntity*> welded = Entities();
    ASSERT_EQ(welded.size(), 1u);
    EXPECT_GT(welded.front()->GetID(), second);
    const QImage after = Shown();
    EXPECT_FALSE(Inked(after, innerA));
    EXPECT_FALSE(Inked(after, innerB));
    EXPECT_TRUE(Inked(after, outer));
    EXPECT_TRUE(Inked(after, QPoint(500, 400)));
    EXPECT_TRUE(messages.requests().empty());

    Command(kUndo);
    QApplication::processEvents();
    const std::vector<CEntity*> back = Entities();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]->GetID(), first);
    EXPECT_EQ(back[1]->GetID(), second);
    const QImage undone = Shown();
    EXPECT_TRUE(Inked(undone, innerA));
    EXPECT_TRUE(Inked(undone, innerB));
}

} // namespace
