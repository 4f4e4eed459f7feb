// Picture adjustments: brightness and contrast steps, the 5 x 5 filters
// and gray, on small pictures whose result is worked out by hand.
#include "raster_fixture.h"

#include "raster/pics.h"
#include "raster/picture_adjust.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using namespace raster_test;

namespace {

// A picture of one colour, at 8 bits a pixel when it is grey (as the
// library gives few-colour pictures).
std::unique_ptr<CPicture> Flat(QRgb colour, int w = 5, int h = 4)
{
    auto picture = std::make_unique<CPicture>();
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    picture->image = image.convertToFormat(QImage::Format_Indexed8);
    picture->width = short(w);
    picture->height = short(h);
    picture->bitsPerPixel = 8;
    return picture;
}

QRgb At(const CPicture& picture, int x, int y)
{
    return picture.image.pixel(x, y) | 0xFF000000u;
}

struct StepCase {
    int brightness;
    int contrast;
    QRgb before;
    QRgb after;
};

void PrintTo(const StepCase& c, std::ostream* out)
{
    *out << "brightness " << c.brightness << " contrast " << c.contrast;
}

class BrightnessContrast : public ::testing::TestWithParam<StepCase> { };

TEST_P(BrightnessContrast, ChangesEveryChannel)
{
    EnsureApplication();
    const StepCase& c = GetParam();
    auto picture = Flat(c.before);
    AdjustBrightnessContrast(picture.get(), c.brightness, c.contrast);
    EXPECT_EQ(At(*picture, 2, 1), c.after);
    // The picture is true colour now, and is drawn anew.
    EXPECT_EQ(picture->bitsPerPixel, 24);
    EXPECT_FALSE(picture->bitmap);
}

INSTANTIATE_TEST_SUITE_P(Steps, BrightnessContrast,
    ::testing::Values(StepCase { 60, 0, qRgb(100, 100, 100), qRgb(160, 160, 160) },
        StepCase { -60, 0, qRgb(40, 100, 250), qRgb(0, 40, 190) },
        StepCase { 60, 0, qRgb(220, 0, 0), qRgb(255, 60, 60) },
        // (v - 128) x 1.2 + 128
        StepCase { 0, 20, qRgb(228, 28, 128), qRgb(248, 8, 128) },
        StepCase { 0, -20, qRgb(228, 28, 128), qRgb(208, 48, 128) }));

TEST(PictureFilters, AFlatPictureStaysFlatUnderTheSmoothingFilters)
{
    EnsureApplication();
    for (int kind : { 1, 2, 3 }) {
        auto picture = Flat(qRgb(90, 120, 200));
        ASSERT_TRUE(ApplyImageFilter(picture.get(), kind, nullptr)) << kind;
        EXPECT_EQ(At(*picture, 0, 0), qRgb(90, 120, 200)) << kind;
        EXPECT_EQ(At(*picture, 4, 3), qRgb(90, 120, 200)) << kind;
    }
}

TEST(PictureFilters, FindEdgesMarksOnlyTheEdgeOfAPatch)
{
    EnsureApplication();
    QImage image(9, 9, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 0));
    for (int y = 3; y < 6; ++y)
        for (int x = 3; x < 6; ++x)
            image.setPixel(x, y, qRgb(100, 100, 100));
    CPicture picture;
    picture.image = image;
    picture.width = picture.height = 9;
    ASSERT_TRUE(ApplyImageFilter(&picture, 8, nullptr));
    EXPECT_EQ(At(picture, 0, 0), qRgb(0, 0, 0)); // far from the patch
    EXPECT_EQ(At(picture, 4, 4), qRgb(0, 0, 0)); // inside: flat around it
    EXPECT_EQ(At(picture, 3, 3), qRgb(255, 255, 255)); // a corner: 8 x 100 - 3 x 100
    EXPECT_EQ(At(picture, 2, 2), qRgb(0, 0, 0)); // outside: negative, clamped
}

TEST(PictureFilters, EmbossPlusOfAFlatPictureIsItsOffset)
{
    EnsureApplication();
    // The custom filter's coefficients add up to 0: only the offset stays.
    const ImageFilter5x5 custom
        = { { 0, 0, 0, 0, 0, 0, 1, -1, -1, 0, 0, 1, -2, -1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0 }, 1,
              160 };
    auto picture = Flat(qRgb(30, 60, 90));
    ASSERT_TRUE(ApplyImageFilter(picture.get(), 0, &custom));
    EXPECT_EQ(At(*picture, 2, 2), qRgb(160, 160, 160));
}

TEST(PictureFilters, AnUnknownKindOrAMissingFilterChangesNothing)
{
    EnsureApplication();
    auto picture = Flat(qRgb(10, 20, 30));
    EXPECT_FALSE(ApplyImageFilter(picture.get(), 11, nullptr));
    EXPECT_FALSE(ApplyImageFilter(picture.get(), 0, nullptr));
    EXPECT_FALSE(ApplyImageFilter(nullptr, 1, nullptr));
    EXPECT_EQ(At(*picture, 1, 1), qRgb(10, 20, 30));
    EXPECT_EQ(picture->bitsPerPixel, 8);
}

TEST(PictureFilters, GrayIsTheLuminance)
{
    EnsureApplication();
    auto picture = Flat(qRgb(255, 0, 0));
    ConvertPictureToGray(picture.get());
    EXPECT_EQ(At(*picture, 0, 0), qRgb(76, 76, 76));
    picture = Flat(qRgb(0, 0, 255));
    ConvertPictureToGray(picture.get());
    EXPECT_EQ(At(*picture, 0, 0), qRgb(29, 29, 29));
}

} // namespace
