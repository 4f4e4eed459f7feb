// Paste of another program's bitmap, as a user gives it: the picture on the
// desktop's clipboard, Edit > Paste, one click in the drawing. The picture
// is placed with its bottom-left corner at the click, one screen pixel a
// pixel, and the drawing keeps it.
#include "../support/drawing_window.h"

#include "items/draw_item_entity.h"
#include "items/picture_item.h"
#include "raster/pics.h"

#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr WORD kPaste = 57637;
constexpr WORD kUndo = 57643;
constexpr WORD kRedo = 57644;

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

QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// How the other program offers its picture.
struct Offer {
    const char* name;
    std::function<void()> put;
    int index;
};

void PrintTo(const Offer& offer, std::ostream* os)
{
    *os << offer.name;
}

void OfferAs(const char* mime, const char* format)
{
    auto* data = new QMimeData;
    data->setData(mime, Encoded(Quarters(), format));
    QGuiApplication::clipboard()->setMimeData(data);
}

class PicturePasteWindow : public test_support::DrawingWindowTest {
protected:
    // The four quarters' colours of a 40 x 30 picture shown at one screen
    // pixel a pixel with its bottom-left corner at the window point, and
    // the colour just right of it.
    std::vector<QRgb> QuartersAt(const QImage& shown, QPoint corner) const
    {
        const CPoint at = ClientAt(corner);
        std::vector<QRgb> colours;
        for (const auto& [fx, fy] : { std::pair(0.25, 0.75), std::pair(0.75, 0.75),
                 std::pair(0.25, 0.25), std::pair(0.75, 0.25), std::pair(1.2, 0.25) })
            colours.push_back(shown.pixel(at.x + int(40 * fx), at.y - int(30 * fy)));
        return colours;
    }
    CPictureItem* PastedPicture()
    {
        const auto entities = Entities();
        EXPECT_EQ(entities.size(), 1u);
        if (entities.size() != 1u)
            return nullptr;
        auto* placed = dynamic_cast<CDrawItemEntity*>(entities.front());
        return placed ? dynamic_cast<CPictureItem*>(placed->GetItem()) : nullptr;
    }
};

class PicturePasteOffers : public PicturePasteWindow,
                           public ::testing::WithParamInterface<Offer> { };

TEST_P(PicturePasteOffers, PastePlacesThePictureAtTheClick)
{
    GetParam().put();
    // A place of its own for each case: a click where the test before
    // clicked would read as a double click.
    const QPoint at = widget->rect().center() + QPoint(-90 + 50 * GetParam().index, 40);
    Command(kPaste);
    QApplication::processEvents();
    EXPECT_TRUE(Entities().empty());
    Click(at);
    QApplication::processEvents();
    CPictureItem* item = PastedPicture();
    ASSERT_TRUE(item && item->GetPicture());
    EXPECT_EQ(item->GetPicture()->image.convertToFormat(QImage::Format_RGB32), Quarters());
    const QImage shown = Shown();
    EXPECT_EQ(QuartersAt(shown, at), kQuarterColours);
    EXPECT_TRUE(messages.requests().empty());

    SaveAndReopen("pasted.tsy");
    ASSERT_EQ(Entities().size(), 1u);
    EXPECT_EQ(QuartersAt(Shown(), at), kQuarterColours);
}

INSTANTIATE_TEST_SUITE_P(Offers, PicturePasteOffers,
    ::testing::Values(
        Offer { "Image", [] { QGuiApplication::clipboard()->setImage(Quarters()); }, 0 },
        Offer { "Png", [] { OfferAs("image/png", "PNG"); }, 1 },
        Offer { "Bmp", [] { OfferAs("image/bmp", "BMP"); }, 2 }),
    [](const ::testing::TestParamInfo<Offer>& info) { return std::string(info.param.name); });

TEST_F(PicturePasteWindow, PastedPictureIsOneUndoStep)
{
    QGuiApplication::clipboard()->setImage(Quarters());
    const QPoint at = widget->rect().center() + QPoint(-60, 80);
    Command(kPaste);
    Click(at);
    QApplication::processEvents();
    ASSERT_TRUE(PastedPicture());
    Command(kUndo);
    EXPECT_TRUE(Entities().empty());
    // The paper again where the picture was (the placement box may follow
    // the cursor).
    const std::vector<QRgb> paper(kQuarterColours.size(), qRgb(255, 255, 255));
    EXPECT_EQ(QuartersAt(Shown(), at), paper);
    Command(kRedo);
    ASSERT_TRUE(PastedPicture());
    EXPECT_EQ(QuartersAt(Shown(), at), kQuarterColours);
}

// A picture whose bytes do not read ends Paste: nothing is made, and the
// click after it makes nothing either.
TEST_F(PicturePasteWindow, UnreadablePictureMakesNothing)
{
    auto* data = new QMimeData;
    data->setData("image/png", QByteArray("\x89PNG\r\n\x1a\n broken", 16));
    QGuiApplication::clipboard()->setMimeData(data);
    Command(kPaste);
    Click(widget->rect().center() + QPoint(70, -50));
    QApplication::processEvents();
    EXPECT_TRUE(Entities().empty());
}

} // namespace
