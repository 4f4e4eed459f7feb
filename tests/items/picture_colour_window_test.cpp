// Transparent color and Select Color from the menus of the real window: a
// click on the selected picture takes the colour under it, as the picture's
// transparent colour (the paper shows through; Undo brings it back; the
// saved drawing keeps it) or as the current drawing and fill colour.
#include "../support/drawing_window.h"
#include "../support/file_dialog_answer.h"

#include "items/draw_item_entity.h"
#include "items/picture_item.h"
#include "raster/pics.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr WORD kInsertPicture = 10855;
constexpr WORD kSelectAll = 10133;
constexpr WORD kTransparentColor = 10882;
constexpr WORD kSelectColor = 11184;
constexpr WORD kUndo = 57643;
constexpr WORD kRedo = 57644;
constexpr QPoint kCorner(300, 420);
constexpr QRgb kPaper = qRgb(255, 255, 255);

// Four quarters, 40 x 30 pixels: red, blue over green, yellow.
QImage Quarters()
{
    QImage image(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y,
                x < 20 ? (y < 15 ? qRgb(200, 0, 0) : qRgb(0, 160, 0))
                       : (y < 15 ? qRgb(0, 0, 210) : qRgb(240, 200, 0)));
    return image;
}

// The middles of the quarters as fractions of the picture, from its
// bottom-left corner: red, blue, green, yellow.
const std::pair<double, double> kQuarterMiddles[4]
    = { { 0.25, 0.75 }, { 0.75, 0.75 }, { 0.25, 0.25 }, { 0.75, 0.25 } };

class PictureColourWindow : public test_support::DrawingWindowTest {
protected:
    void PrepareApplication() override { app->paths[kBmpDir] = dir.path().toUtf8().constData(); }
    // The quarters inserted with their bottom-left corner at kCorner, and
    // selected.
    void InsertQuarters()
    {
        ASSERT_TRUE(Quarters().save(dir.path() + "/quarters.png", "PNG"));
        int shown = 0;
        test_support::WhenFileDialogShownType("quarters.png", &shown);
        Command(kInsertPicture);
        QApplication::processEvents();
        ASSERT_EQ(shown, 1);
        Click(kCorner);
        QApplication::processEvents();
        ASSERT_EQ(Entities().size(), 1u);
        Command(kSelectAll);
        QApplication::processEvents();
    }
    // The window point of a fraction of the picture.
    QPoint OnPicture(double fx, double fy) const
    {
        const double zoom = view->GetZoomFactor();
        return kCorner + QPoint(int(40 * zoom * fx), -int(30 * zoom * fy));
    }
    // The colours shown at the middles of the quarters.
    std::vector<QRgb> ShownQuarters()
    {
        const QImage shown = Shown();
        std::vector<QRgb> colours;
        for (const auto& [fx, fy] : kQuarterMiddles) {
            const CPoint at = ClientAt(OnPicture(fx, fy));
            colours.push_back(shown.pixel(at.x, at.y));
        }
        return colours;
    }
    CPicture* Picture()
    {
        const auto entities = Entities();
        if (entities.size() != 1u)
            return nullptr;
        auto* placed = dynamic_cast<CDrawItemEntity*>(entities.front());
        auto* item = placed ? dynamic_cast<CPictureItem*>(placed->GetItem()) : nullptr;
        return item ? item->GetPicture() : nullptr;
    }
};

TEST_F(PictureColourWindow, TransparentColorShowsThePaperThroughTheClickedColour)
{
    InsertQuarters();
    const std::vector<QRgb> opaque
        = { qRgb(200, 0, 0), qRgb(0, 0, 210), qRgb(0, 160, 0), qRgb(240, 200, 0) };
    ASSERT_EQ(ShownQuarters(), opaque);
    Command(kTransparentColor);
    Click(OnPicture(0.75, 0.75)); // the blue quarter
    QApplication::processEvents();
    CPicture* picture = Picture();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->transparent);
    EXPECT_EQ(picture->transparentColor, RGB(0, 0, 210));
    const std::vector<QRgb> throughBlue
        = { qRgb(200, 0, 0), kPaper, qRgb(0, 160, 0), qRgb(240, 200, 0) };
    EXPECT_EQ(ShownQuarters(), throughBlue);

    // One undo step: the picture is opaque again, and comes back.
    Command(kUndo);
    ASSERT_TRUE(Picture());
    EXPECT_FALSE(Picture()->transparent);
    EXPECT_EQ(ShownQuarters(), opaque);
    Command(kRedo);
    EXPECT_EQ(ShownQuarters(), throughBlue);

    // The saved drawing keeps the transparent colour.
    SaveAndReopen("transparent.tsy");
    ASSERT_TRUE(Picture());
    EXPECT_TRUE(Picture()->transparent);
    EXPECT_EQ(Picture()->transparentColor, RGB(0, 0, 210));
    EXPECT_EQ(ShownQuarters(), throughBlue);
}

TEST_F(PictureColourWindow, SelectColorMakesTheClickedColourCurrent)
{
    InsertQuarters();
    const std::vector<QRgb> before = ShownQuarters();
    Command(kSelectColor);
    Click(OnPicture(0.75, 0.25)); // the yellow quarter
    QApplication::processEvents();
    EXPECT_EQ(app->GetCurrentColor(), RGB(240, 200, 0));
    EXPECT_EQ(app->GetCurrentFillColor(), RGB(240, 200, 0));
    ASSERT_TRUE(Picture());
    EXPECT_FALSE(Picture()->transparent);
    EXPECT_EQ(ShownQuarters(), before);
}

// A click beside the picture takes no colour.
TEST_F(PictureColourWindow, ClickOutsideThePictureChangesNothing)
{
    InsertQuarters();
    const COLORREF colour = app->GetCurrentColor();
    const COLORREF fill = app->GetCurrentFillColor();
    for (const WORD command : { kTransparentColor, kSelectColor }) {
        Command(command);
        Click(OnPicture(1.5 + (command == kSelectColor ? 0.5 : 0.0), 0.5));
        QApplication::processEvents();
        ASSERT_TRUE(Picture());
        EXPECT_FALSE(Picture()->transparent) << command;
        EXPECT_EQ(app->GetCurrentColor(), colour) << command;
        EXPECT_EQ(app->GetCurrentFillColor(), fill) << command;
    }
}

} // namespace
