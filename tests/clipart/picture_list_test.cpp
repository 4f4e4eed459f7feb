// The picture list controls: items and their pictures, the selected item's
// highlight frame, and the entries that belong to no item.
#include "ui/controls/picture_list.h"

#include "clipart_fixture.h"
#include "raster/dib_image.h"

#include "../support/user_input.h"

#include <QPalette>

using clipart_test::ClipArtTest;

namespace {

// Pixels of `colour` inside `area` of the picture.
int CountIn(const QImage& image, const QRect& area, QRgb colour)
{
    int n = 0;
    // QRect's right and bottom are the last pixels inside, hence <=. Pixels of the area beyond the
    // image are left out by valid(), so an area may reach past it.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.valid(x, y) && (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

} // namespace

TEST_F(ClipArtTest, ThumbnailItemsGetTheirPicturesAndFailedOnesNone)
{
    WritePicture(SourcePath("Pictures/red.png"), QSize(32, 32), 0xFFFF0000);
    CThumbnailListCtrl list(QSize(64, 64));
    const CString folder = FromQString(SourcePath("Pictures"));
    ASSERT_TRUE(list.AddItem("red.png", 0, folder));
    // A picture that cannot be read still gets its item, with an empty image, so the items and
    // entries stay in step.
    ASSERT_TRUE(list.AddItem("missing.png", 1, folder));
    // A position past the end inserts nothing and makes no picture.
    EXPECT_FALSE(list.AddItem("red.png", 5, folder));
    ASSERT_EQ(list.count(), 2);
    ASSERT_EQ(list.Entries().size(), 2u);
    EXPECT_FALSE(list.Entries()[0].image->IsEmpty());
    EXPECT_TRUE(list.Entries()[1].image->IsEmpty());
    EXPECT_EQ(list.Entries()[1].index, 1);
    // Has to clear the items and the stored pictures together; an entry left behind would refer to
    // an item that is gone.
    list.RemoveAll();
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(list.Entries().empty());
}

TEST_F(ClipArtTest, SelectedThumbnailIsFramedInTheHighlightColour)
{
    WritePicture(SourcePath("Pictures/a.png"), QSize(64, 64), 0xFF00FF00);
    WritePicture(SourcePath("Pictures/b.png"), QSize(64, 64), 0xFF0000FF);
    CThumbnailListCtrl list(QSize(64, 64));
    const CString folder = FromQString(SourcePath("Pictures"));
    ASSERT_TRUE(list.AddItem("a.png", 0, folder));
    ASSERT_TRUE(list.AddItem("b.png", 1, folder));
    list.resize(300, 140);
    list.show();
    // Wait for the window before clicking: the items' rectangles and the painted picture depend on
    // the list being laid out and shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const QRgb highlight = list.palette().color(QPalette::Highlight).rgb();
    auto frameOf = [&](int row) {
        const QRect icon = list.IconRect(row);
        // The 2-pixel frame runs one pixel inside the picture's rectangle.
        return CountIn(test_support::ShownPicture(list.viewport()), icon, highlight);
    };
    test_support::UserClick(list.viewport(), list.IconRect(0).center());
    // Four sides of about 64 pixels each give well over 240 highlight pixels, so a frame with a
    // side missing would fall short.
    EXPECT_GT(frameOf(0), 4 * 60);
    EXPECT_EQ(frameOf(1), 0);
    // Choosing the second item must also repaint the first one without its frame.
    test_support::UserClick(list.viewport(), list.IconRect(1).center());
    EXPECT_EQ(frameOf(0), 0);
    EXPECT_GT(frameOf(1), 4 * 60);
    // The picture itself fills the rest.
    EXPECT_GT(CountIn(test_support::ShownPicture(list.viewport()), list.IconRect(0), 0xFF00FF00),
        50 * 50);
}

TEST_F(ClipArtTest, EntriesOfNoItemAreNotPainted)
{
    WritePicture(SourcePath("Pictures/a.png"), QSize(64, 64), 0xFF00FF00);
    CThumbnailListCtrl list(QSize(64, 64));
    // Added through the list's own addItem, so the row exists but has no picture entry.
    list.addItem("a.png");
    auto image = std::make_unique<CDibImage>(FromQString(SourcePath("Pictures/a.png")));
    // Without a loaded picture the count of 0 at the end would prove nothing.
    ASSERT_FALSE(image->IsEmpty());
    // The list takes over the picture. Index -1 names no item, so nothing may be painted for it,
    // not even on the one row that is there.
    list.AddEntry(std::move(image), -1);
    list.resize(200, 120);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    EXPECT_EQ(
        CountIn(test_support::ShownPicture(list.viewport()), list.viewport()->rect(), 0xFF00FF00),
        0);
}
