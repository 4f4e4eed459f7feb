// Load Bitmap and Insert Picture as a user gives them: the menu command,
// the file typed into the Open dialog, one or two clicks in the drawing.
// The picture shows where it was placed, and again after the drawing was
// saved and opened.
#include "../support/drawing_window.h"
#include "../support/expected_picture.h"
#include "../support/file_dialog_answer.h"
#include "../support/metafile_builder.h"

#include "entities/draw_entity.h"
#include "geometry/type_codes.h"
#include "items/draw_item_entity.h"
#include "items/enh_meta_item.h"
#include "items/picture_item.h"
#include "raster/pics.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr WORD kLoadBitmap = 10209;
constexpr WORD kInsertPicture = 10855;
constexpr QPoint kFirst(200, 400);
constexpr QPoint kSecond(520, 180);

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

// Red, blue, green, yellow, then the paper right of the picture.
const std::vector<QRgb> kQuarterColours
    = { qRgb(200, 0, 0), qRgb(0, 0, 210), qRgb(0, 160, 0), qRgb(240, 200, 0), qRgb(255, 255, 255) };

class PicturePlacementWindow : public test_support::DrawingWindowTest {
protected:
    void PrepareApplication() override { app->paths[kBmpDir] = dir.path().toUtf8().constData(); }
    // Writes the quarters as `name` in the test's folder; its full path.
    std::string WriteQuarters(const char* name, const char* format)
    {
        const std::string path = (dir.path() + "/" + name).toStdString();
        EXPECT_TRUE(Quarters().save(QString::fromStdString(path), format));
        return path;
    }
    // The command from the menu, the name typed into its dialog.
    void ChooseFile(WORD command, const char* name)
    {
        int shown = 0;
        test_support::WhenFileDialogShownType(name, &shown);
        Command(command);
        QApplication::processEvents();
        EXPECT_EQ(shown, 1);
    }
    CEntity* OnlyEntity()
    {
        const auto entities = Entities();
        EXPECT_EQ(entities.size(), 1u);
        return entities.empty() ? nullptr : entities.front();
    }
    // The four quarters' colours of a picture shown with its bottom-left
    // corner at the window point, at its pixel size times the view's zoom,
    // and the colour just right of it; 40 x 30 pixels unless given.
    std::vector<QRgb> QuartersAtPixelSize(
        const QImage& shown, QPoint corner, int width = 40, int height = 30) const
    {
        const double zoom = view->GetZoomFactor();
        const CPoint at = ClientAt(corner);
        std::vector<QRgb> colours;
        for (const auto& [fx, fy] : { std::pair(0.25, 0.75), std::pair(0.75, 0.75),
                 std::pair(0.25, 0.25), std::pair(0.75, 0.25), std::pair(1.2, 0.25) })
            colours.push_back(
                shown.pixel(at.x + int(width * zoom * fx), at.y - int(height * zoom * fy)));
        return colours;
    }
    // The colour shown at a client point given as a fraction of the box
    // between two window points.
    QRgb ShownAt(const QImage& shown, QPoint a, QPoint b, double fx, double fy) const
    {
        const QPoint at(int(a.x() + (b.x() - a.x()) * fx), int(a.y() + (b.y() - a.y()) * fy));
        const CPoint client = ClientAt(at);
        return shown.pixel(client.x, client.y);
    }
};

TEST_F(PicturePlacementWindow, LoadBitmapAtOnePointShowsItAtItsPixelSize)
{
    // A mixed-case name with an ending other than ".bmp": kept as chosen.
    const std::string path = WriteQuarters("Quarters.dib", "BMP");
    ChooseFile(kLoadBitmap, "Quarters.dib");
    Click(kFirst);
    Key(Qt::Key_Return);
    QApplication::processEvents();
    CEntity* entity = OnlyEntity();
    ASSERT_TRUE(entity);
    EXPECT_EQ(entity->GetTypeCode(), kPictureType);
    auto* drawn = dynamic_cast<CDrawEntity*>(entity);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(std::string(drawn->GetText().GetString()), path);
    EXPECT_EQ(entity->GetPointCount(), 4);
    const QImage shown = Shown();
    test_support::ExpectPicture(shown, "items/load_bitmap_one_point");
    // The click is the bottom-left corner; the picture is 40 x 30 pixels.
    EXPECT_EQ(QuartersAtPixelSize(shown, kFirst), kQuarterColours);

    SaveAndReopen("one.tsy");
    ASSERT_EQ(Entities().size(), 1u);
    EXPECT_EQ(Entities().front()->GetPointCount(), 4);
    test_support::ExpectPicture(Shown(), "items/load_bitmap_one_point");
    // Painted a second time, it is still there.
    Command(10350);
    test_support::ExpectPicture(Shown(), "items/load_bitmap_one_point");
}

TEST_F(PicturePlacementWindow, LoadBitmapBetweenTwoPointsStretchesIt)
{
    WriteQuarters("quarters.bmp", "BMP");
    ChooseFile(kLoadBitmap, "quarters.bmp");
    Click(kFirst);
    Click(kSecond);
    QApplication::processEvents();
    ASSERT_TRUE(OnlyEntity());
    const QImage shown = Shown();
    test_support::ExpectPicture(shown, "items/load_bitmap_two_points");
    // kSecond is the top right: the red quarter is at the top left.
    EXPECT_EQ(ShownAt(shown, kFirst, kSecond, 0.25, 0.75), qRgb(200, 0, 0));
    EXPECT_EQ(ShownAt(shown, kFirst, kSecond, 0.75, 0.75), qRgb(0, 0, 210));
    EXPECT_EQ(ShownAt(shown, kFirst, kSecond, 0.25, 0.25), qRgb(0, 160, 0));
    EXPECT_EQ(ShownAt(shown, kFirst, kSecond, 0.75, 0.25), qRgb(240, 200, 0));

    SaveAndReopen("two.tsy");
    test_support::ExpectPicture(Shown(), "items/load_bitmap_two_points");
}

TEST_F(PicturePlacementWindow, CancelledLoadBitmapMakesNothing)
{
    test_support::WhenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); }, {}, 5000);
    Command(kLoadBitmap);
    QApplication::processEvents();
    Click(kFirst);
    Click(kSecond);
    QApplication::processEvents();
    EXPECT_TRUE(Entities().empty());
}

TEST_F(PicturePlacementWindow, InsertPictureHoldsThePictureItself)
{
    const std::string path = WriteQuarters("quarters.png", "PNG");
    ChooseFile(kInsertPicture, "quarters.png");
    Click(kFirst);
    QApplication::processEvents();
    CEntity* entity = OnlyEntity();
    ASSERT_TRUE(entity);
    auto* placed = dynamic_cast<CDrawItemEntity*>(entity);
    ASSERT_TRUE(placed);
    auto* item = dynamic_cast<CPictureItem*>(placed->GetItem());
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->GetPicture());
    EXPECT_EQ(item->GetPicture()->width, 40);
    const QImage shown = Shown();
    EXPECT_EQ(QuartersAtPixelSize(shown, kFirst), kQuarterColours);
    // The drawing keeps the picture: the file may go.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(path)));
    SaveAndReopen("inserted.tsy");
    EXPECT_EQ(Shown(), shown);
}

TEST_F(PicturePlacementWindow, UndoTakesAPlacedPictureAwayAndRedoBringsItBack)
{
    constexpr WORD kUndo = 57643;
    constexpr WORD kRedo = 57644;
    WriteQuarters("quarters.bmp", "BMP");
    ChooseFile(kLoadBitmap, "quarters.bmp");
    Click(kFirst);
    Click(kSecond);
    WriteQuarters("quarters.png", "PNG");
    ChooseFile(kInsertPicture, "quarters.png");
    Click(kSecond);
    QApplication::processEvents();
    ASSERT_EQ(Entities().size(), 2u);
    Command(kUndo);
    EXPECT_EQ(Entities().size(), 1u);
    Command(kUndo);
    EXPECT_TRUE(Entities().empty());
    Command(kRedo);
    Command(kRedo);
    ASSERT_EQ(Entities().size(), 2u);
    EXPECT_EQ(QuartersAtPixelSize(Shown(), kSecond), kQuarterColours);
}

// The quarters as an enhanced metafile of 400 x 300 pixels.
test_support::Bytes QuarterEmf()
{
    test_support::EmfBuilder e;
    e.Pen(1, 5, 0, 0);
    e.Select(1);
    const std::uint32_t colours[4] = { 0x0000C8, 0xD20000, 0x00A000, 0x00C8F0 };
    const int boxes[4][4] = { { 0, 0, 200, 150 }, { 200, 0, 400, 150 }, { 0, 150, 200, 300 },
        { 200, 150, 400, 300 } };
    for (int i = 0; i < 4; ++i) {
        e.Brush(2 + i, 0, colours[i]);
        e.Select(2 + i);
        e.Poly(3,
            { { boxes[i][0], boxes[i][1] }, { boxes[i][2], boxes[i][1] },
                { boxes[i][2], boxes[i][3] }, { boxes[i][0], boxes[i][3] } });
    }
    return e.Metafile(400, 300);
}

TEST_F(PicturePlacementWindow, InsertPictureTakesAnEnhancedMetafileAtItsSize)
{
    ASSERT_TRUE(
        test_support::WriteFile((dir.path() + "/quarters.emf").toStdString(), QuarterEmf()));
    ChooseFile(kInsertPicture, "quarters.emf");
    Click(kFirst);
    QApplication::processEvents();
    CEntity* entity = OnlyEntity();
    ASSERT_TRUE(entity);
    auto* placed = dynamic_cast<CDrawItemEntity*>(entity);
    ASSERT_TRUE(placed);
    EXPECT_TRUE(dynamic_cast<CEnhMetaItem*>(placed->GetItem()));
    EXPECT_EQ(QuartersAtPixelSize(Shown(), kFirst, 400, 300), kQuarterColours);
}

} // namespace
