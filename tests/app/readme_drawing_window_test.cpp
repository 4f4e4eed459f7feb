// The drawing the README's picture shows, made in the real window as a user
// makes it: lines, a cross hatch inside four of them, a linear dimension
// along the top one, Text Art typed on the canvas and a 3-D box, then
// saved and opened again. tools/make-screenshot runs this test with
// TESSALY_README_DRAWING naming where the drawing goes, and opens it in the
// program to take the picture.
#include "../support/drawing_window.h"
#include "geometry/dimension_points.h"
#include "geometry/type_codes.h"

#include <QFile>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kLine = 10025;
constexpr WORD kHatchFill = 10047;
constexpr WORD kLinearDimension = 10120;
constexpr WORD kTextArt = 10110;
constexpr WORD kBox = 10673;
constexpr WORD kEsc = 10070;
constexpr int kDiagonalCross = 6;

class ReadmeDrawing : public test_support::DrawingWindowTest {
protected:
    // The shipped string table withholds Hatch Fill (its availability entry
    // reads "1"); the picture shows what an edition that offers it draws.
    void SetUp() override
    {
        AddStringTableText("15047\t\n");
        DrawingWindowTest::SetUp();
    }
    void TearDown() override
    {
        DrawingWindowTest::TearDown();
        AddStringTableText("15047\t1\n");
    }

    void Line(const std::vector<QPoint>& clicks)
    {
        Command(kLine);
        for (const QPoint& at : clicks)
            Click(at);
        Key(Qt::Key_Return);
        QApplication::processEvents();
    }
    // How many entities of each type code the drawing holds.
    std::map<int, int> Kinds() const
    {
        std::map<int, int> kinds;
        for (CEntity* e : Entities())
            if (!e->IsErased())
                ++kinds[e->GetTypeCode()];
        return kinds;
    }
};

TEST_F(ReadmeDrawing, LinesAHatchADimensionTextAndASolid)
{
    // Four lines around an area (a closed polyline would be filled), and two
    // lines crossing beside them.
    Line({ { 120, 260 }, { 420, 260 } });
    Line({ { 420, 260 }, { 420, 520 } });
    Line({ { 420, 520 }, { 120, 520 } });
    Line({ { 120, 520 }, { 120, 260 } });
    Line({ { 470, 300 }, { 640, 520 } });
    Line({ { 470, 520 }, { 640, 300 } });

    // Crossed diagonal lines, as the hatch pattern setting names them.
    app->SetPatternNumber(kDiagonalCross);
    Command(kHatchFill);
    Click({ 270, 400 });
    QApplication::processEvents();
    ASSERT_EQ(Kinds()[kHatchType], 1) << "no hatch inside the lines";

    // The outline's width, dimensioned above it.
    app->SetDimTextLocation(1);
    app->SetDimTextSize(14.0 / view->GetZoomFactor() / doc->GetDrawingUnit());
    Move({ 120, 260 });
    Command(kLinearDimension);
    Click({ 120, 260 });
    QApplication::processEvents();
    Click({ 420, 260 });
    QApplication::processEvents();
    Click({ 270, 200 });
    QApplication::processEvents();
    if (doc->GetCurrentCommand() == kLinearDimension)
        Key(Qt::Key_Return);
    ASSERT_EQ(Kinds()[kLinearDimensionType], 1) << "no dimension";

    // Text Art typed where the user clicks, ended by a click elsewhere.
    app->SetTextSize(36.0);
    Command(kTextArt);
    QApplication::processEvents();
    Click({ 130, 130 });
    QApplication::processEvents();
    TypeText("Tessaly");
    QApplication::processEvents();
    Click({ 640, 600 });
    QApplication::processEvents();
    if (doc->GetCurrentCommand() == kTextArt)
        Command(kEsc);
    QApplication::processEvents();
    ASSERT_EQ(Kinds()[kTextArtType], 1) << "no text";

    // A box, dragged out as its corners.
    Command(kBox);
    Drag({ 680, 280 }, { 840, 440 }, 6);
    Command(kEsc);
    QApplication::processEvents();
    ASSERT_EQ(Kinds()[kGridType], 1) << "no 3-D solid";

    const std::map<int, int> drawn = Kinds();
    EXPECT_EQ(drawn.at(kLineType), 6);
    SaveAndReopen("readme.tsy");
    EXPECT_EQ(Kinds(), drawn);

    if (const char* target = std::getenv("TESSALY_README_DRAWING")) {
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(dir.path() + "/readme.tsy", target)) << target;
    }
}

} // namespace
